/*
 * Edits one index of a table, built either on a list of fields or on an expression, and registers
 * the functions that open the dialog. The type radio group decides which of the two pages shows,
 * what ApplyToObject writes and what ValidateName asks for. LoadFromObject copies an index into
 * the controls and ApplyToObject copies them back. The openers set the standalone mode and
 * OwnerName before NewObject or EditObject, since the key frame and the scratch index are made
 * from OwnerName.
 */
#include "subeditors/IndexF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "shell/BaseDBDependF.h"
#include "shell/PageHelp.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "sqleditor/EditFm.h"
#include "subeditors/PrimaryFm.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

constexpr int NameRowHeight = 46;

// Null for a missing collection or one owned by something other than a TIFTable; AddSubItem then
// adds nothing and returns null.
TIFTable* OwnerTableOf(TMetaItemsCollection* collection)
{
    return collection ? qobject_cast<TIFTable*>(collection->GetOwner()) : nullptr;
}

} // namespace

TfmIndex::TfmIndex(QWidget* parent) : TfmIBSubObjEditor(parent)
{
    setObjectName(QStringLiteral("fmIndex"));
    setWindowTitle(QStringLiteral("Index"));
}

TfmIndex::~TfmIndex()
{
    // Deleted before the base destructor runs, while the page that holds the frame still exists.
    delete FKeyFrame;
    FKeyFrame = nullptr;
}

void TfmIndex::InitHelpContext()
{
    TfmIBSubObjEditor::InitHelpContext();
    HelpContext = 5451;
    SetPageHelpContexts({{tsObject, 1801}, {tsFields, 1802}});
}

void TfmIndex::CreateEditorControls()
{
    tsObject->SetCaption(QStringLiteral("Index"));
    QWidget* page = tsObject;
    auto* box = qobject_cast<QVBoxLayout*>(page->layout());

    auto* settings = Named("paSettings", new QWidget(page));

    rgIndexType = new TcxRadioGroup(settings, QStringLiteral("rgIndexType"),
                                    QStringLiteral(" Index Type "));
    rgIndexType->SetColumns(2);
    rgIndexType->SetItems({QStringLiteral("Index"), QStringLiteral("Expression index")});
    rgIndexType->SetItemIndex(0);
    rgIndexType->setGeometry(8, 0, 330, 52);
    paOrder = Named("paOrder", new QWidget(settings));
    // Only a starting place, which overlaps the 52 pixel high type group; LayoutObjectPanel moves
    // the panel below it.
    paOrder->setGeometry(8, 46, 420, 26);
    auto* order = Named("laOrder", new QLabel(QStringLiteral("Order"), paOrder));
    order->move(0, 4);
    cbOrder = new TcxComboBox(paOrder, QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("Ascending"), QStringLiteral("Descending")});
    cbOrder->setGeometry(48, 0, 120, 22);
    order->setBuddy(cbOrder);
    chActive = new TcxCheckBox(paOrder, QStringLiteral("chActive"), QStringLiteral("&Index Active"));
    chActive->setGeometry(184, 2, 120, 20);
    chUnique = new TcxCheckBox(paOrder, QStringLiteral("chUnique"), QStringLiteral("&Unique"));
    chUnique->setGeometry(310, 2, 100, 20);
    if (box) {
        box->addWidget(settings);
        box->addStretch(1);
    }

    tsFields = AddPage(QStringLiteral("tsFields"), QStringLiteral("Fields"), 1100);
    auto* fieldsBox = Unpadded(new QVBoxLayout(tsFields));
    paIndex = Named("paIndex", new QWidget(tsFields));
    Unpadded(new QVBoxLayout(paIndex));
    fieldsBox->addWidget(paIndex);

    tsExpression = AddPage(QStringLiteral("tsExpression"), QStringLiteral("Expression Value"), 1200);
    auto* expressionBox = Unpadded(new QVBoxLayout(tsExpression));
    frmExpressionValue = Named("frmExpressionValue", CreateForm<TEditFrame>(tsExpression));
    expressionBox->addWidget(frmExpressionValue);
    // Matches the type group's first choice, set above; the two pages are shown in turn, not
    // together.
    tsExpression->SetTabVisible(false);

    // Attached after the first SetItemIndex, so building the form does not run the handler and
    // report a change.
    rgIndexType->OnChange = [this](TcxRadioGroup*) { rgIndexTypePropertiesEditValueChanged(); };
    InitHelpContext();
}

TMetaItemsCollection* TfmIndex::GetSubCollection(QObject* table) const
{
    auto* relation = qobject_cast<TIFTable*>(table);
    return relation ? relation->GetIndices() : nullptr;
}

TMetaObject* TfmIndex::AddSubItem(TMetaItemsCollection* collection, const QString& name)
{
    if (TIFTable* table = OwnerTableOf(collection))
        return table->NewIndex(name.toUtf8());
    return nullptr;
}

const TEditedKind* TfmIndex::EditedKind() const
{
    static const TEditedKind kind{ogIndices, ifobIndex, "sIndex", "Index"};
    return &kind;
}

uint32_t TfmIndex::GetRefreshKinds() const
{
    // One bit for each object type to refresh. A standalone editor asks for fields and indices, an
    // embedded one for nothing.
    return IsStandalone() ? (1u << ifobField) | (1u << ifobIndex) : 0;
}

TMetaObject* TfmIndex::NewScratchObject()
{
    // This index is in no table's collection, so the database and the owner's name have to be
    // handed to it directly.
    auto* index = new TIFIndex;
    index->SetStandaloneDatabase(Database());
    index->SetStandaloneOwnerName(OwnerName.toUtf8());
    return index;
}

void TfmIndex::GetItemChangesText(TMetaObject* item, QString& text)
{
    ChangesTextOf(item, text, &TIFIndex::GetCreateSQL);
}

void TfmIndex::GetStoredDefinition(TMetaObject* object, QString& text)
{
    StoredDefinitionOf<TIFIndex>(object, text);
}

// Places the order panel by whether the type group is shown. isVisibleTo answers for the group's
// own setting even before the dialog is on screen, when isVisible would still be false.
void TfmIndex::LayoutObjectPanel()
{
    // The order panel sits 2 pixels below the type group, or in its place without it.
    const bool typed = rgIndexType->isVisibleTo(this);
    // With the group at 0 and 52 high, top is 0 + 2 + 52 + 2 = 56, and the 26 high panel gives a
    // parent height of 86. Without the group, top is 0 and the height 30.
    const int top = typed ? rgIndexType->y() + 2 + rgIndexType->height() + 2 : rgIndexType->y();
    paOrder->move(paOrder->x(), top);
    paOrder->parentWidget()->setFixedHeight(top + paOrder->height() + 4);
    paObject->setFixedHeight(NameRowHeight);
}

void TfmIndex::SetDatabase(TIFDatabase* database)
{
    TfmIBSubObjEditor::SetDatabase(database);
    rgIndexType->SetItemIndex(0);
    tsExpression->SetTabVisible(false);
    tsFields->SetTabVisible(true);
    frmExpressionValue->SetDatabase(GetSourceDatabase());
    TIFDatabase* source = GetSourceDatabase();
    // The choice of an expression index is offered from Firebird 2 on. The layout call has to
    // follow, because it reads this visibility.
    rgIndexType->setVisible(source && source->IsFirebird2OrLater());
    LayoutObjectPanel();
    BuildCategoryTree();
}

void TfmIndex::CreateKeyFrame(const QStringList* fields)
{
    // The frame is rebuilt, not refilled, so the old one goes first. Null fields mean that no
    // selection is handed over. Other methods test FKeyFrame before they use it.
    delete FKeyFrame;
    FKeyFrame = nullptr;
    CreatePrimaryFrame(FKeyFrame, this, paIndex, fields, OwnerName, Database());
}

void TfmIndex::PrepareEditing()
{
    frmExpressionValue->OnChange = [this](TBaseEditFrame*) { ObjectChanged(); };
    GetOwnerTable(false);
    CreateKeyFrame(nullptr);
    // These defaults are for a new index only: active and ascending. For an existing one
    // LoadFromObject sets the boxes from the index.
    if (!EditingExisting()) {
        chActive->setChecked(true);
        cbOrder->setCurrentIndex(0);
    }
    TfmIBSubObjEditor::PrepareEditing();
}

void TfmIndex::rgIndexTypePropertiesEditValueChanged()
{
    // Switching hides the other page but does not clear it, so its entries are back when the user
    // switches again. Only the chosen page is applied.
    const bool expression = rgIndexType->ItemIndex() == 1;
    tsExpression->SetTabVisible(expression);
    tsFields->SetTabVisible(!expression);
    BuildCategoryTree();
    ObjectChanged();
}

void TfmIndex::LoadFromObject(TMetaObject* item)
{
    auto* index = qobject_cast<TIFIndex*>(item);
    if (!index)
        return;
    const QStringList fields = index->FieldList();
    // Replaces the frame that PrepareEditing made without fields by one that starts with the
    // index's own fields.
    CreateKeyFrame(&fields);
    // The new frame must not report changes while the controls are being filled;
    // EnableChangeEvents attaches the handler again.
    if (FKeyFrame)
        FKeyFrame->OnChange = nullptr;
    chActive->setChecked(!index->Inactive());
    cbOrder->setCurrentIndex(index->Desc() ? 1 : 0);
    chUnique->setChecked(index->IsUnique());
    frmExpressionValue->SetText(index->ExpressionValue());
    frmExpressionValue->update();
    frmExpressionValue->SetModified(false);
    // The kind is told by the expression text alone: "UPPER(NAME)" selects the expression page,
    // while an empty or blank text selects the field list.
    const bool expression = !index->ExpressionValue().trimmed().isEmpty();
    rgIndexType->SetItemIndex(expression ? 1 : 0);
    tsExpression->SetTabVisible(expression);
    tsFields->SetTabVisible(!expression);
    // The type of a loaded index is fixed, so applying it writes the same kind of definition that
    // was read.
    rgIndexType->setEnabled(false);
    BuildCategoryTree();
}

void TfmIndex::ApplyToObject(TMetaObject* item)
{
    auto* index = qobject_cast<TIFIndex*>(item);
    if (!index)
        return;
    // Only the chosen kind is written. Apart from the expression, a property is set only when it
    // differs, so unchanged ones are left untouched.
    if (rgIndexType->ItemIndex() == 1) {
        index->SetExpressionValue(frmExpressionValue->GetText().trimmed());
    } else if (FKeyFrame) {
        const QStringList fields = FKeyFrame->GetSelectedFields();
        // The comparison includes the order: A, B against B, A counts as a change, as it should
        // for an index key.
        if (fields != index->FieldList())
            index->SetFieldList(fields);
    }
    if (index->IsUnique() != chUnique->isChecked())
        index->SetUnique(chUnique->isChecked());
    // The box says active and the model says inactive, so the value is inverted both here and in
    // LoadFromObject.
    if (index->Inactive() != !chActive->isChecked())
        index->SetInactive(!chActive->isChecked());
    const bool desc = cbOrder->currentIndex() == 1;
    if (index->Desc() != desc)
        index->SetDesc(desc);
}

bool TfmIndex::ValidateName(QString& message, bool focus)
{
    // The base's name check comes first, and when it fails its message stands and the definition
    // is not looked at.
    if (!TfmIBSubObjEditor::ValidateName(message, focus))
        return false;
    // Stays null while the entry is complete. A page set below both marks the failure and tells
    // where the missing entry is, and message then names it.
    TTabSheet* page = nullptr;
    QWidget* control = nullptr;
    if (rgIndexType->ItemIndex() == 1) {
        if (frmExpressionValue->GetText().trimmed().isEmpty()) {
            message = Loc("sExpressionValue", "Expression Value");
            page = tsExpression;
            control = frmExpressionValue;
        }
    } else if (!FKeyFrame || FKeyFrame->GetSelectedFields().isEmpty()) {
        message = Loc("sFields", "Fields");
        page = tsFields;
        // Without a key frame there is no list to focus, but the page is still given.
        control = FKeyFrame ? static_cast<QWidget*>(FKeyFrame->frmFields->dlFieldsList) : nullptr;
    }
    return EntryValid(page != nullptr, focus, page, control);
}

void TfmIndex::DisableChangeEvents()
{
    TfmIBSubObjEditor::DisableChangeEvents();
    // Null for signal and slot cuts every connection from the box to this form, whichever method
    // made it.
    for (QObject* box : {static_cast<QObject*>(chActive), static_cast<QObject*>(chUnique),
                         static_cast<QObject*>(cbOrder)})
        disconnect(box, nullptr, this, nullptr);
    if (FKeyFrame)
        FKeyFrame->OnChange = nullptr;
    frmExpressionValue->OnChange = nullptr;
}

void TfmIndex::EnableChangeEvents()
{
    TfmIBSubObjEditor::EnableChangeEvents();
    // Cut before connecting, so that repeated calls do not stack handlers and report one click
    // several times.
    for (QObject* box : {static_cast<QObject*>(chActive), static_cast<QObject*>(chUnique),
                         static_cast<QObject*>(cbOrder)})
        disconnect(box, nullptr, this, nullptr);
    connect(chActive, &QCheckBox::toggled, this, [this] { ObjectChanged(); });
    connect(chUnique, &QCheckBox::toggled, this, [this] { ObjectChanged(); });
    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this] { ObjectChanged(); });
    // The frame may have been rebuilt since the last call, so the handler goes to the one that is
    // current now.
    if (FKeyFrame)
        FKeyFrame->OnChange = [this](QObject*) { ObjectChanged(); };
    frmExpressionValue->OnChange = [this](TBaseEditFrame*) { ObjectChanged(); };
}

// ---------------------------------------------------------------------------------------
// Openers

bool NewIndex(const QString& tableName, TIFDatabase* database, bool standalone)
{
    if (!database)
        return false;
    std::unique_ptr<TfmIndex> form(CreateForm<TfmIndex>(GetMainForm()));
    form->SetStandalone(standalone);
    form->OwnerName = tableName;
    // The database's and the table's index names are read for the proposal when needed.
    QString name;
    // The work fills name by reference, and the next step uses it as the proposed name.
    RunModelWork(database, [&] { name = MakeNewIndexName(tableName, database); });
    return form->NewObject(name, database);
}

bool EditIndex(const QString& tableName, QString& indexName, TIFDatabase* database,
               bool standalone)
{
    if (!database)
        return false;
    QString table = tableName;
    QString name = indexName;
    // Without a table name, indexName must have the form table.index and is split at its last dot:
    // "ORDERS.IX_DATE" gives ORDERS and IX_DATE. With no dot there is no table to search, and the
    // result is false.
    if (table.isEmpty()) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            return false;
        table = name.left(dot);
        name = name.mid(dot + 1);
    }
    TIFIndex* index = nullptr;
    // Looked up before the form is made, so an unknown index returns false without a dialog.
    RunModelWork(database, [&] { index = database->FindTableIndex(table.toUtf8(), name.toUtf8(), true); });
    if (!index)
        return false;
    std::unique_ptr<TfmIndex> form(CreateForm<TfmIndex>(GetMainForm()));
    form->SetStandalone(standalone);
    form->OwnerName = table;
    const bool changed = form->EditObject(name, database);
    // The user may have renamed the index, so the caller gets the name from the edit box, without
    // a table prefix. It is left as it was when nothing changed.
    if (changed)
        indexName = form->edName->text();
    return changed;
}

void InstallIndexEditorCreators()
{
    // The form is already freed when the opener returns, so the creator gives back null and
    // reports through request.Changed. A database of another class becomes null in the cast, and
    // the opener then answers false.
    RegisterFormCreator(creators::kNewIndex, [](TObjectRequest& request) -> QObject* {
        request.Changed = NewIndex(request.TableName, qobject_cast<TIFDatabase*>(request.Database),
                                   request.Standalone);
        return nullptr;
    });
    RegisterFormCreator(creators::kEditIndex, [](TObjectRequest& request) -> QObject* {
        // request.Name goes in by reference and holds the new name after an accepted rename.
        request.Changed = EditIndex(request.TableName, request.Name,
                                    qobject_cast<TIFDatabase*>(request.Database), request.Standalone);
        return nullptr;
    });
}

void RemoveIndexEditorCreators()
{
    UnregisterFormCreator(creators::kNewIndex);
    UnregisterFormCreator(creators::kEditIndex);
}

} // namespace harlock
