/*
 * Edits one primary, unique or foreign key or check constraint of a table, with the kind fixed
 * when the form is made. The openers at the end find a name or the existing constraint, set up the
 * form and start it. The kind's row in kKinds and a frame made by CreateKindFrame supply what
 * differs between kinds. Values go from the constraint into the frame in LoadFromObject and back
 * in ApplyToObject. For a primary key, CheckName gathers the columns that allow NULL, and the
 * answer given there steers ApplyToObject and CancelObject.
 */
#include "subeditors/ConstrF.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerTree.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/BaseDBDependF.h"
#include "shell/ModelRead.h"
#include "shell/ImagesDm.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "sqleditor/EditFm.h"
#include "subeditors/CheckFm.h"
#include "subeditors/ForeignFm.h"
#include "subeditors/PrimaryFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

// What differs per kind: constraint type, node kind, model kind, page caption, help
// context, name template default.
struct TKindRow {
    int Kind;
    TIFConstraintType Type;
    int NodeKind;
    TIFDBObject ObjectType;
    const char* CaptionId;
    const char* Caption;
    int HelpContext;
    const char* Template;
};

// FindKind looks the rows up by Kind, and a kind without a row is refused by both openers. A
// further kind needs its row here and also its own cases in KindTemplate, KindImage and
// CreateKindFrame, which switch on the constraint type.
const TKindRow kKinds[] = {
    {ogPrimaryKeys, ibctPrimary, nkPrimaryKey, ifobPrimary, "sPrimaryKey", "Primary Key", 16050,
     "PK_[OwnerName]"},
    {ogUniqueKeys, ibctUnique, nkUnique, ifobUnique, "sUnique", "Unique", 16080, "UQ_[OwnerName]"},
    {ogForeignKeys, ibctForeign, nkForeignKey, ifobForeign, "sForeignKey", "Foreign Key", 920,
     "FK_[OwnerName]"},
    {ogChecks, ibctCheck, nkCheck, ifobCheck, "sCheck", "Check", 20040, "CHK_[OwnerName]"},
};

const TKindRow* FindKind(int kind)
{
    for (const TKindRow& row : kKinds)
        if (row.Kind == kind)
            return &row;
    return nullptr;
}

// The template from the settings wins; the row's built-in one serves when there are no settings or
// the text there is empty. The default branch stands for checks, the one remaining type in the
// table.
QString KindTemplate(const TKindRow& row)
{
    TTableSubItemTemplates* templates = AppTableSubItemTemplates();
    QByteArray text;
    if (templates) {
        switch (row.Type) {
        case ibctPrimary:
            text = templates->PrimaryName;
            break;
        case ibctForeign:
            text = templates->ForeignName;
            break;
        case ibctUnique:
            text = templates->UniqueName;
            break;
        default:
            text = templates->CheckName;
            break;
        }
    }
    return text.isEmpty() ? QString::fromLatin1(row.Template) : QString::fromUtf8(text);
}

// Gives null for a null collection and for one whose owner is not a table, so callers test the
// result.
TIFTable* OwnerTableOf(TMetaItemsCollection* collection)
{
    return collection ? qobject_cast<TIFTable*>(collection->GetOwner()) : nullptr;
}

// Blanks around names and empty pieces are dropped: "A, ,B " is cut into "A", " " and "B ", and
// gives A and B. SkipEmptyParts alone would let the blank piece through.
QStringList SplitNames(const QString& text)
{
    QStringList names;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString name = part.trimmed(); !name.isEmpty())
            names << name;
    return names;
}

// The constraint and table names of an explorer caption ("PK_T on T").
void SplitConstraintCaption(TIFDatabase* database, int nodeKind, const QString& caption,
                            QString& name, QString& table)
{
    if (TIFServer* server = GetIFServer()) {
        const TBaseServer::TCaptionParts parts =
            server->SplitCaption(database, nodeKind, caption, false);
        name = parts.Name;
        table = parts.ParentName;
        return;
    }
    // Without a server the last " on " divides the caption, so a name that contains " on " itself
    // stays whole. In "PK_T on T" it is found at 4: the first four characters give PK_T, and the
    // text from 8 gives T. A caption without it is all name and leaves the table empty, which
    // EditConstraint refuses.
    const qsizetype at = caption.lastIndexOf(QStringLiteral(" on "));
    name = at < 0 ? caption : caption.left(at).trimmed();
    table = at < 0 ? QString() : caption.mid(at + 4).trimmed();
}

} // namespace

// ---------------------------------------------------------------------------------------

bool TfmConstraint::IsConstraintKind(int kind)
{
    return FindKind(kind) != nullptr;
}

TfmConstraint::TfmConstraint(int kind, QWidget* parent) : TfmIBSubObjEditor(parent), FKind(kind)
{
    setObjectName(QStringLiteral("fmConstraint"));
    setWindowTitle(QStringLiteral("Constraints"));
    // The window's own pictures of the four kinds, in the order of KindImage.
    const int nodeKinds[] = {nkPrimaryKey, nkUnique, nkForeignKey, nkCheck};
    TdmImages* images = dmImages();
    // The node kind serves as the picture's index in the shared image list. An entry of -1 stands
    // for no picture, the same value KindImage gives for an unknown kind.
    for (int i = 0; i < 4; ++i)
        FImages[i] = images && images->ImageList
                         ? Images->Add(images->ImageList->Pixmap(nodeKinds[i]))
                         : -1;
}

TfmConstraint::~TfmConstraint()
{
    FreeKindFrame();
}

int TfmConstraint::ConstraintType() const
{
    const TKindRow* row = FindKind(FKind);
    return row ? row->Type : ibctUnknown;
}

int TfmConstraint::KindImage() const
{
    switch (ConstraintType()) {
    case ibctPrimary:
        return FImages[0];
    case ibctUnique:
        return FImages[1];
    case ibctForeign:
        return FImages[2];
    case ibctCheck:
        return FImages[3];
    default:
        return -1;
    }
}

// Call this before NewObject: the values are read when CreateKindFrame runs without a constraint.
// Both field lists are comma-separated names. A primary or unique key uses only keyFields, a
// foreign key all three, and a check none.
void TfmConstraint::SetNewConstraintParts(const QString& refFields, const QString& keyFields,
                                          const QString& refTableName)
{
    FRefFields = refFields;
    FKeyFields = keyFields;
    FRefTableName = refTableName;
}

void TfmConstraint::InitHelpContext()
{
    TfmIBSubObjEditor::InitHelpContext();
    // Runs after the base version so that the kind's own help context is the one that remains.
    if (const TKindRow* row = FindKind(FKind)) {
        HelpContext = row->HelpContext;
        if (tsObject)
            tsObject->setProperty("HelpContext", row->HelpContext);
    }
}

void TfmConstraint::CreateEditorControls()
{
    laOrder = Named("laOrder", new QLabel(QStringLiteral("Order"), paObject));
    laOrder->move(320, 4);
    cbOrder = new TcxComboBox(paObject, QStringLiteral("cbOrder"));
    // The order of the entries matters: index 0 is ascending and 1 descending, and LoadFromObject
    // and ApplyToObject translate by these numbers.
    cbOrder->addItems({QStringLiteral("Ascending"), QStringLiteral("Descending")});
    cbOrder->setCurrentIndex(0);
    cbOrder->setGeometry(320, 20, 130, 21);
    laOrder->setBuddy(cbOrder);

    // An empty holder for the frame of the kind. CreateKindFrame hands it to the frame, so it must
    // exist before PrepareEditing or LoadFromObject runs.
    paConstraint = Named("paConstraint", new QWidget(tsObject));
    auto* frameBox = new QVBoxLayout(paConstraint);
    frameBox->setContentsMargins(0, 4, 0, 0);
    if (auto* box = qobject_cast<QVBoxLayout*>(tsObject->layout()))
        box->addWidget(paConstraint, 1);
    InitHelpContext();
}

TMetaItemsCollection* TfmConstraint::GetSubCollection(QObject* table) const
{
    auto* relation = qobject_cast<TIFTable*>(table);
    return relation ? relation->GetConstraints() : nullptr;
}

TMetaObject* TfmConstraint::AddSubItem(TMetaItemsCollection* collection, const QString& name)
{
    TIFTable* table = OwnerTableOf(collection);
    if (!table)
        return nullptr;
    TIFConstraint* constraint =
        table->NewConstraint(TIFConstraintType(ConstraintType()), name.toUtf8());
    if (!constraint)
        return nullptr;
    // Its place in name order among the table's constraints.
    TIFConstraints* constraints = table->GetConstraints();
    // The place is one past the last other constraint with a smaller name. With A and C present
    // and B added at the end, A sets the place to 1, C leaves it and B is skipped as itself, so B
    // moves from index 2 to 1. The comparison is case-sensitive.
    int32_t place = 0;
    for (int32_t i = 0; i < constraints->Count(); ++i) {
        TIFConstraint* other = constraints->GetItem(i);
        if (other != constraint && QString::fromUtf8(other->GetName()) < name)
            place = i + 1;
    }
    if (place < constraints->Count() && constraint->Index() != place)
        constraint->SetIndex(place);
    return constraint;
}

int TfmConstraint::GetObjectKind() const
{
    const TKindRow* row = FindKind(FKind);
    return row ? row->NodeKind : -1;
}

int TfmConstraint::GetObjectType() const
{
    const TKindRow* row = FindKind(FKind);
    return row ? row->ObjectType : -1;
}

QString TfmConstraint::GetKindCaption() const
{
    const TKindRow* row = FindKind(FKind);
    return row ? Loc(row->CaptionId, row->Caption) : QString();
}

uint32_t TfmConstraint::GetRefreshKinds() const
{
    // The result is a bit mask with one bit per object type: tables for a standalone editor,
    // nothing otherwise.
    return IsStandalone() ? 1u << ifobTable : 0;
}

void TfmConstraint::GetDisplayName(QString& name)
{
    QString table;
    SplitConstraintCaption(Database(), GetObjectKind(), name, name, table);
}

void TfmConstraint::GetItemChangesText(TMetaObject* item, QString& text)
{
    ChangesTextOf(item, text, &TIFConstraint::GetCreateSQL);
}

void TfmConstraint::GetStoredDefinition(TMetaObject* object, QString& text)
{
    StoredDefinitionOf<TIFConstraint>(object, text);
}

void TfmConstraint::FreeKindFrame()
{
    // Deleting a null pointer does nothing, and a deleted widget leaves its Qt parent, so the
    // holder panel will not delete it again. The pointer is cleared because other methods take
    // null to mean that no frame exists.
    delete FFrame;
    FFrame = nullptr;
}

// Builds a fresh frame for the kind and fills it from the constraint or, when that is null, from
// the parts kept for a new one. Casting a null constraint gives null too, so each case needs only
// the test of its cast. An unknown kind leaves no frame behind.
void TfmConstraint::CreateKindFrame(TIFConstraint* constraint)
{
    FreeKindFrame();
    TIFDatabase* db = Database();
    QWidget* focus = nullptr;
    switch (ConstraintType()) {
    case ibctForeign: {
        auto* frame = CreateForm<TForeignFrame>(this);
        FFrame = frame;
        if (auto* foreign = qobject_cast<TIFForeign*>(constraint))
            frame->Init(paConstraint, db, foreign->KeyFields(), foreign->RefFields(), OwnerName,
                        QString::fromUtf8(foreign->RefTableName()), foreign->DeleteRule(),
                        foreign->UpdateRule());
        else
            frame->Init(paConstraint, db, SplitNames(FKeyFields), SplitNames(FRefFields),
                        OwnerName, FRefTableName, ibriNone, ibriNone);
        focus = frame->frmFields->dlFieldsList;
        break;
    }
    case ibctCheck: {
        auto* frame = CreateForm<TCheckFrame>(this);
        FFrame = frame;
        auto* check = qobject_cast<TIFCheck*>(constraint);
        // The check frame works with the source database, while the key frames get the one from
        // Database().
        frame->Init(paConstraint, GetSourceDatabase(), OwnerName,
                    check ? check->GetCheckSource() : QString());
        focus = frame->frmSource;
        break;
    }
    case ibctPrimary:
    case ibctUnique: {
        TPrimaryFrame* frame = nullptr;
        auto* key = qobject_cast<TIFKey*>(constraint);
        const QStringList fields = key ? key->KeyFields() : SplitNames(FKeyFields);
        // The frame comes back through the first argument, which is why it is declared empty above
        // and used directly afterwards.
        CreatePrimaryFrame(frame, this, paConstraint, &fields, OwnerName, db);
        FFrame = frame;
        focus = frame->frmFields->dlFieldsList;
        break;
    }
    default:
        return;
    }
    ApplyCurrentAppearance(FFrame);
    if (IServerKind* kind = GetServerKind())
        kind->ApplyControlStyle(FFrame, GetSourceDatabase(), false);
    // A control that is not visible yet, as before the window is first shown, does not get the
    // focus here.
    if (focus && focus->isVisible())
        focus->setFocus();
}

void TfmConstraint::PrepareEditing()
{
    const bool check = ConstraintType() == ibctCheck;
    // Checks have neither a description page nor a sort order, so these are hidden for them and
    // shown for the three key kinds.
    tsDescription->SetTabVisible(!check);
    tsObject->SetImageIndex(KindImage());
    tsObject->SetCaption(GetKindCaption());
    InitHelpContext();
    laOrder->setVisible(!check);
    cbOrder->setVisible(!check);
    GetOwnerTable(false);
    // Only a new constraint gets its frame here; the frame of an existing one is built in
    // LoadFromObject, where its values are at hand.
    if (!EditingExisting()) {
        cbOrder->setCurrentIndex(0);
        CreateKindFrame(nullptr);
    }
    BuildCategoryTree();
    TfmIBSubObjEditor::PrepareEditing();
}

void TfmConstraint::LoadFromObject(TMetaObject* item)
{
    auto* constraint = qobject_cast<TIFConstraint*>(item);
    if (!constraint)
        return;
    // The frame is rebuilt on each load, so nothing typed for an earlier state remains in it.
    FreeKindFrame();
    // A name given by the system cannot be edited. The order is locked with it, and ApplyToObject
    // reads this same enabled state to decide whether to write the index name.
    edName->setEnabled(!constraint->HasSystemName());
    if (auto* key = qobject_cast<TIFKey*>(constraint))
        cbOrder->setCurrentIndex(key->Desc() ? 1 : 0);
    cbOrder->setEnabled(edName->isEnabled());
    laOrder->setEnabled(edName->isEnabled());
    CreateKindFrame(constraint);
    // The new frame stays silent until EnableChangeEvents gives it a handler, so loading does not
    // count as an edit.
    if (FFrame)
        FFrame->OnChange = nullptr;
}

void TfmConstraint::ApplyToObject(TMetaObject* item)
{
    if (auto* check = qobject_cast<TIFCheck*>(item)) {
        if (auto* frame = qobject_cast<TCheckFrame*>(FFrame)) {
            const QString condition = frame->GetCondition();
            // The condition is written only when it differs, so applying an untouched check leaves
            // its source alone.
            if (condition != check->GetCheckSource())
                check->SetCheckSource(condition);
        }
        return;
    }
    auto* key = qobject_cast<TIFKey*>(item);
    // Whatever is neither a check nor a key ends here with an exception, a null item included.
    if (!key)
        throw ENoItem(QStringLiteral("Not a key"));
    key->SetDesc(cbOrder->currentIndex() == 1);
    // The index takes the constraint's name. With a system name the field is disabled, and the
    // index name stays as it is.
    if (edName->isEnabled())
        key->SetIndexName(edName->text().trimmed().toUtf8());
    if (auto* frame = qobject_cast<TKeyEditFrame*>(FFrame))
        key->SetKeyFields(frame->GetSelectedFields());
    // Runs only after a yes to the question in CollectNullableKeyColumns, so CheckName has to come
    // before this. Columns no longer found in the table are passed over.
    if (qobject_cast<TIFPrimary*>(key) && FSetNotNull) {
        TIFTable* table = OwnerTableOf(qobject_cast<TMetaItemsCollection*>(key->GetCollection()));
        for (const QString& name : FNullable)
            if (TIFField* field = table ? table->FindField(name.toUtf8()) : nullptr)
                field->SetNotNull(true);
    }
    // A foreign key has had its own columns and order written above as a key; what is left is the
    // referenced side and its two rules.
    if (auto* foreign = qobject_cast<TIFForeign*>(key)) {
        if (auto* frame = qobject_cast<TForeignFrame*>(FFrame)) {
            foreign->SetRefFields(frame->GetRefFields());
            foreign->SetRefTableName(frame->GetRefTableName().toUtf8());
            foreign->SetUpdateRule(frame->GetUpdateRule());
            foreign->SetDeleteRule(frame->GetDeleteRule());
        }
    }
}

// Adds one condition to the base's name check: a check needs a condition that is not blank, and a
// key at least one column. The control to focus doubles as the sign that the entry is missing, and
// message then names that entry. Without a frame there is nothing more to test.
bool TfmConstraint::ValidateName(QString& message, bool focus)
{
    if (!TfmIBSubObjEditor::ValidateName(message, focus))
        return false;
    if (!FFrame)
        return true;
    QWidget* control = nullptr;
    if (auto* check = qobject_cast<TCheckFrame*>(FFrame)) {
        if (check->GetCondition().isEmpty()) {
            message = Loc("sCondition", "Condition");
            control = check->frmSource;
        }
    } else if (auto* key = qobject_cast<TKeyEditFrame*>(FFrame)) {
        if (key->GetSelectedFields().isEmpty()) {
            message = Loc("sFields", "Fields");
            control = key->frmFields->dlFieldsList;
        }
    }
    return EntryValid(control != nullptr, focus, tsObject, control);
}

void TfmConstraint::CheckName()
{
    TfmIBSubObjEditor::CheckName();
    // The earlier answer is dropped on each check, because the user may have chosen other key
    // columns since. Only primary keys ask again.
    FNullable.clear();
    FSetNotNull = false;
    if (ConstraintType() == ibctPrimary)
        CollectNullableKeyColumns();
}

// Finds the chosen key columns that still allow NULL and asks whether to mark them NOT NULL. For a
// key on A and B where only B allows NULL, the question names B, and a yes lets ApplyToObject mark
// it. After a no the list stays filled, but FSetNotNull is false and no column is touched.
void TfmConstraint::CollectNullableKeyColumns()
{
    auto* frame = qobject_cast<TKeyEditFrame*>(FFrame);
    TIFDatabase* db = Database();
    if (!frame || !db)
        return;
    const QStringList keyColumns = frame->GetSelectedFields();
    const QByteArray table = OwnerName.toUtf8();
    QStringList nullable;
    RunModelRead(GetSourceDatabase(), [&] {
        TIFFields* fields = db->GetTableFields(table, IsStandalone());
        if (!fields)
            return;
        if (IsStandalone())
            fields->CheckRefreshNames();
        for (const QString& name : keyColumns) {
            TIFField* field = fields->FindByName(name.toUtf8());
            if (!field)
                continue;
            // Only a standalone editor reads a column anew, and not one with pending changes: its
            // flag is taken as it stands in the model.
            if (IsStandalone() && !field->IsModified())
                field->CheckRefresh();
            if (!field->NotNull())
                nullable << name;
        }
    }, this);
    // The question comes after the model read has ended, so the read does not wait for the user's
    // answer.
    if (nullable.isEmpty())
        return;
    FNullable = nullable;
    const QString text = LocalizeFormat(
        QStringLiteral("sSetNotNull"),
        QStringLiteral("Column(s) %s  not defined as NOT NULL and cannot be used in Primary Key "
                       "constraint definition.\r\nApply NOT NULL flag automatically?"),
        {nullable.join(QLatin1Char(','))});
    FSetNotNull = AskYesNo(text);
}

void TfmConstraint::AfterApply(const QString& oldCaption)
{
    // The NOT NULL marks are now part of the applied change. Forgetting them keeps a later
    // CancelObject from taking them off again.
    FNullable.clear();
    FSetNotNull = false;
    TfmIBSubObjEditor::AfterApply(oldCaption);
}

void TfmConstraint::CancelObject(TMetaObject*& item, bool missing)
{
    // The NOT NULL marks set with the key go with it.
    if (FSetNotNull) {
        // FNullable holds only columns that allowed NULL when the question was asked, so switching
        // the flag off gives them back the state they had.
        TIFTable* table = qobject_cast<TIFTable*>(GetOwnerTable(false));
        for (const QString& name : FNullable)
            if (TIFField* field = table ? table->FindField(name.toUtf8()) : nullptr)
                field->SetNotNull(false);
    }
    FNullable.clear();
    FSetNotNull = false;
    TfmIBSubObjEditor::CancelObject(item, missing);
}

void TfmConstraint::DisableChangeEvents()
{
    TfmIBSubObjEditor::DisableChangeEvents();
    // Removes each connection from the order box to this form, which includes the lambda made in
    // EnableChangeEvents, since that one is connected with this form as its context.
    disconnect(cbOrder, nullptr, this, nullptr);
    if (FFrame)
        FFrame->OnChange = nullptr;
}

void TfmConstraint::EnableChangeEvents()
{
    TfmIBSubObjEditor::EnableChangeEvents();
    // Disconnecting first keeps repeated calls from leaving several connections, with which one
    // change of the order would be reported more than once.
    disconnect(cbOrder, nullptr, this, nullptr);
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this] { ObjectChanged(); });
    if (FFrame)
        FFrame->OnChange = [this](QObject*) { ObjectChanged(); };
}

// Brings the table's node in the explorer up to date after a change. It works on the source
// database, the one the tree is searched with. It does nothing without an explorer, a database, a
// server or an owner name, and a table node without children is left alone.
void TfmConstraint::NotifyExplorer()
{
    TfmIBSubObjEditor::NotifyExplorer();
    auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
    TIFDatabase* source = GetSourceDatabase();
    TIFServer* server = GetIFServer();
    if (!explorer || !source || !server || OwnerName.isEmpty())
        return;
    TExplorerTree& tree = explorer->Tree();
    TcxTreeListNode* tables = tree.FindObjectNode(source, ogTables);
    TcxTreeListNode* tableNode = tables ? tree.FindChildNode(tables, -1, OwnerName) : nullptr;
    TIFTable* table = source->FindTable(OwnerName.toUtf8(), false);
    // An opened table node fills its folders again from the table read anew.
    if (tableNode && table && tableNode->Count() > 0)
        RunModelWork(source, [&] { server->ExpandExplorerNode(ExplorerNode(tableNode), table); });
}

// ---------------------------------------------------------------------------------------
// Openers

QString MakeNewConstraintName(const QString& tableName, TIFDatabase* database, int kind,
                              bool refresh)
{
    const TKindRow* row = FindKind(kind);
    if (!row)
        return {};
    QString name = ReplaceOwnerName(KindTemplate(*row), tableName);
    if (database && database->IsCapitalizingNames())
        name = name.toUpper();
    if (!database)
        return name;
    // The same collection is used whatever the kind, so the new name is compared beyond its own
    // kind. Its names are refreshed only while the database is connected.
    auto* all = database->GetObjectCollection(ifobPrimary);
    if (all && database->GetConnected())
        all->CheckRefreshNames();
    QList<TMetaNamedItemCollection*> collections{all};
    // The table is looked up first, so that its constraints are asked for only when the model
    // knows the table.
    if (database->FindTable(tableName.toUtf8(), false))
        if (TIFConstraints* own = database->GetTableConstraints(tableName.toUtf8(), refresh))
            collections.append(own);
    return MakeNameUniqueInCollections(collections, name);
}

// Here applyNow has two uses: it makes the name search refresh the table's constraints, and it
// makes the editor standalone. A name read that fails ends the call before a form is made.
bool NewConstraint(const QString& tableName, TIFDatabase* database, int kind, bool applyNow,
                   const QString& refFields, const QString& keyFields, const QString& refTableName)
{
    if (!database || !TfmConstraint::IsConstraintKind(kind))
        return false;
    QString name;
    if (!RunModelRead(database, [&] { name = MakeNewConstraintName(tableName, database, kind, applyNow); }))
        return false;
    std::unique_ptr<TfmConstraint> form(CreateForm<TfmConstraint>(kind, GetMainForm()));
    // These values must be set before NewObject, which runs the editor and builds the frame from
    // them.
    form->SetStandalone(applyNow);
    form->OwnerName = tableName;
    form->SetNewConstraintParts(refFields, keyFields, refTableName);
    return form->NewObject(name, database);
}

// Takes two forms of input. With a table name, constraintName is the bare name, and the caption
// for the editor is made from it as an explorer path. With an empty table name, constraintName is
// a whole caption such as "PK_T on T", which is split into its parts and passed on unchanged.
bool EditConstraint(const QString& constraintName, const QString& tableName,
                    TIFDatabase* database, bool applyNow, int kind)
{
    const TKindRow* row = FindKind(kind);
    if (!database || !row)
        return false;
    QString table = tableName;
    QString name = constraintName;
    QString caption = constraintName;
    if (table.isEmpty())
        SplitConstraintCaption(database, row->NodeKind, constraintName, name, table);
    if (table.isEmpty() || name.isEmpty())
        return false;
    TIFConstraint* constraint = nullptr;
    RunModelRead(database, [&] {
        constraint =
            database->FindTableConstraint(table.toUtf8(), name.toUtf8(), applyNow, row->Type);
    });
    // The constraint is looked up by name, table and type before the form is made, so a missing
    // one gives false and no window.
    if (!constraint)
        return false;
    if (!tableName.isEmpty())
        caption = GetObjectExplorerPath(database, name, row->ObjectType);
    std::unique_ptr<TfmConstraint> form(CreateForm<TfmConstraint>(kind, GetMainForm()));
    form->SetStandalone(applyNow);
    form->OwnerName = table;
    return form->EditObject(caption, database);
}

// Lets other code open these editors by creator name without knowing this form. Both handlers
// return null because no form is left to hand over; the outcome travels back in Changed. A request
// whose database is null or of another class becomes null in the cast, and the openers then answer
// false.
void InstallConstraintEditorCreators()
{
    RegisterFormCreator(creators::kNewConstraint, [](TNewConstraintRequest& request) -> QObject* {
        request.Changed = NewConstraint(request.TableName, qobject_cast<TIFDatabase*>(request.Database),
                                        request.Kind, request.Standalone, request.RefFields,
                                        request.KeyFields, request.RefTableName);
        return nullptr;
    });
    RegisterFormCreator(creators::kEditConstraint, [](TObjectRequest& request) -> QObject* {
        request.Changed = EditConstraint(request.Name, request.TableName,
                                         qobject_cast<TIFDatabase*>(request.Database),
                                         request.Standalone, request.Kind);
        return nullptr;
    });
}

// The counterpart of InstallConstraintEditorCreators; a creator added there needs its line here
// too.
void RemoveConstraintEditorCreators()
{
    UnregisterFormCreator(creators::kNewConstraint);
    UnregisterFormCreator(creators::kEditConstraint);
}

} // namespace harlock
