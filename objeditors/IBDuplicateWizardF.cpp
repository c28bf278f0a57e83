/*
 * Duplicates a database object under a new name, in its own database or in another one. Accepting
 * a source collects the constraints, indices, triggers and autoincrement parts of a table or view
 * into lists; a tree then shows them with ticks and proposed names, and later steps ask that tree
 * for the new names. The definition step loads the source into temporary model items of the
 * target, writes their DDL into a compile sequence and removes the items again. A run executes
 * that sequence first and copies a table's rows afterwards, since the rows need the new table. The
 * entry points at the end put the wizard behind the form creators.
 */
#include "objeditors/IBDuplicateWizardF.h"

#include "platform/RuntimeDir.h"

#include "foundation/locale/LanguageSource.h"
#include "ddl/IBExtractMetadata.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibQuery.h"
#include "servers/BaseServer.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "shell/BaseDBDependF.h"
#include "shell/ModelRead.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/ObjectKindImages.h"
#include "sqleditor/EditFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Each part replaces the first mark still left, so "Object '%s' not found in database '%s'" with
// T1 and Main gives "Object 'T1' not found in database 'Main'". Surplus parts are dropped and
// surplus marks stay in the text.
QString Format(QString text, const QStringList& parts)
{
    for (const QString& part : parts)
        if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
            text.replace(at, 2, part);
    return text;
}

QString KindCaption(int32_t kind, bool plural)
{
    TBaseServer* server = GetBaseServer();
    // Without a server object there are no captions, so the bare number of the kind stands in.
    if (!server)
        return QString::number(kind);
    return plural ? server->GetKindPluralCaption(kind) : server->GetKindCaption(kind);
}

// Column indices follow the order in which the constructor creates the columns: tick 0, name 1,
// source name 2, group 3, group flag 4, definition 5. Moving a CreateColumn call means changing
// these too.
constexpr int IsGroupColumn = 4;
constexpr int DefinitionColumn = 5;
// The statement kind of SET GENERATOR.
constexpr int SettingGenerator = 94;

// The group codes of constraints share their values with the model's constraint types, which is
// why CollectDetails can cast one into the other. The default answers for unique constraints.
int32_t ConstraintNodeKind(int group)
{
    switch (group) {
    case ddgPrimary:
        return nkPrimaryKey;
    case ddgForeign:
        return nkForeignKey;
    case ddgCheck:
        return nkCheck;
    default:
        return nkUnique;
    }
}

// The image kind of a group node.
int32_t GroupNodeKind(int group)
{
    switch (group) {
    case ddgPrimary:
    case ddgForeign:
    case ddgCheck:
    case ddgUnique:
        return ConstraintNodeKind(group);
    case ddgIndices:
        return nkIndex;
    case ddgAutoincs:
    case ddgGenerators:
        return nkGenerator;
    case ddgAutoProcedures:
        return nkProcedure;
    // Ordinary triggers and those of autoincrement columns both end here.
    default:
        return nkTrigger;
    }
}

// Asks gen_id with a step of 0, which reads the generator without moving it; a step of 1 would use
// up a value of the source. The result stays 0 when the query gives no row.
int64_t ReadGeneratorValue(TIFDatabase* database, const QString& name)
{
    int64_t value = 0;
    WithInternalQuery(database, [&](TFIBQuery& query) {
        query.SetSQLText(
            QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(QuoteName(database, name)));
        query.ExecQuery();
        if (!query.Eof())
            value = query.Fields(0).AsInt64();
        query.Close();
    });
    return value;
}

// Removes the copies from the target's collections whatever happens.
class TCopies {
public:
    // Deletes in reverse order of adding. An item that has died since, or that no longer sits in a
    // collection, is passed over. The index is looked up at the moment of deletion, because
    // earlier deletions may have shifted it.
    ~TCopies()
    {
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
            if (TMetaCollection* collection = it->data() ? it->data()->GetCollection() : nullptr)
                collection->DeleteItem(collection->IndexOfObject(it->data()), false);
    }
    // Returns its argument, so that an Add call can be wrapped in place and no item is left
    // unregistered between its creation and a later exception.
    template <class T> T* Keep(T* item)
    {
        FItems.push_back(QPointer<TMetaObject>(item));
        return item;
    }

private:
    // Guarded pointers: an entry turns null when its item is destroyed elsewhere, so the
    // destructor never touches a dead item.
    std::vector<QPointer<TMetaObject>> FItems;
};

} // namespace

// Within one database the copy needs another name: "Orders" becomes "Orders_new", or "ORDERS_NEW"
// where names are capitalized. A name that already has "_NEW" anywhere, in any case, gets no
// second suffix, and FillDetails then tells it apart by a number. For another database the name
// stays, apart from its case.
QString DefaultDetailName(const QString& name, bool sameDatabase, bool capitalize)
{
    QString result = name;
    if (sameDatabase && !name.toUpper().contains(QStringLiteral("_NEW")))
        result += QStringLiteral("_new");
    return capitalize ? result.toUpper() : result;
}

// Keeps two sequences, one for the DDL and one for the rows, because they run apart: the rows are
// only prepared once the DDL has made the table.
TfmIBDuplicateWizard::TfmIBDuplicateWizard(QWidget* parent)
    : TfmDuplicateWizard(parent), FDefinition(std::make_unique<TIFCompileSequence>(nullptr)),
      FData(std::make_unique<TIFCompileSequence>(nullptr))
{
    setObjectName(QStringLiteral("fmIBDuplicateWizard"));
    auto* tableOptions = static_cast<QVBoxLayout*>(paTableOptions->layout());
    chDeactivateTriggers =
        new QCheckBox(Loc("sDeactivateTriggersWhileCopying", "Deactivate triggers while data copying"), paTableOptions);
    chDeactivateTriggers->setObjectName(QStringLiteral("chDeactivateTriggers"));
    chDeactivateTriggers->setEnabled(false);
    tableOptions->addWidget(chDeactivateTriggers);
    auto* params = static_cast<QVBoxLayout*>(tsNewObjectParam->layout());
    paPrivileges = Named("paPrivileges", new QWidget(tsNewObjectParam));
    auto* privileges = Unpadded(new QVBoxLayout(paPrivileges));
    chCopyPrivs = Named("chCopyPrivs",
                        new QCheckBox(Loc("sCopyPrivileges", "Copy privilegies"), paPrivileges));
    chCopyPrivs->setEnabled(false);
    privileges->addWidget(chCopyPrivs);
    // Goes in before the last item of the page's layout, which has to stay last.
    params->insertWidget(params->count() - 1, paPrivileges);

    tsObjectDetails = new QWidget;
    tsObjectDetails->setObjectName(QStringLiteral("tsObjectDetails"));
    auto* details = new QVBoxLayout(tsObjectDetails);
    tlDetails = new TcxTreeList(tsObjectDetails, QStringLiteral("tlDetails"));
    tlDetails->SetShowHeader(false);
    tlDetails->SetEditing(true);
    tlDetails->SetIncSearch(true);
    // The columns are addressed by index all over this class, so their order here is part of the
    // contract. The four after the name hold working data: three are hidden from the user and
    // serve the lookups, the last feeds the hint.
    TcxTreeListColumn* selected = tlDetails->CreateColumn({}, QStringLiteral("tlDetailsSelected"));
    selected->Properties.Kind = ekCheckBox;
    // The grayed state marks a group whose children are partly ticked; UpdateGroupTicks writes it
    // as a null value.
    selected->Properties.AllowGrayed = true;
    selected->Properties.ImmediatePost = true;
    selected->SetWidth(90);
    tlDetails->CreateColumn({}, QStringLiteral("tlDetailsName"))->SetWidth(300);
    tlDetails->CreateColumn({}, QStringLiteral("tlDetailsOrgName"))->SetVisible(false);
    tlDetails->CreateColumn({}, QStringLiteral("tlDetailsGroup"))->SetVisible(false);
    tlDetails->CreateColumn({}, QStringLiteral("tlDetailsIsGroup"))->SetVisible(false);
    tlDetails->CreateColumn({}, QStringLiteral("tlDetailsDefinition"))->SetVisible(false);
    for (int column : {OrgNameColumn, GroupColumn, IsGroupColumn, DefinitionColumn})
        tlDetails->Columns(column)->Properties.ReadOnly = true;
    tlDetails->header()->setStretchLastSection(false);
    if (TdmImages* images = dmImages())
        tlDetails->SetImages(images->ImageList);
    details->addWidget(tlDetails);
    InsertPage(tsObjectDetails, Loc("sDuplSpecifyDetails", "Specify object details"));
    // The finish page moved one place on.
    SetPageComment(PageCount() - 1, FinishPageComment());
    SetPageHelpContext(PageCount() - 1, 5240);
    // The page stays hidden until AcceptSourceObject finds a table or view that has details to
    // show.
    SetTabVisible(pcWizard->indexOf(tsObjectDetails), false);

    tlDetails->OnEditing = [](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn* column, bool& allow) {
        // Group names stay; their ticks change.
        if (column && column->ItemIndex() == NameColumn && node && node->Values(IsGroupColumn).toBool())
            allow = false;
    };
    // Edits by the user and changes through SetNodeTick and SetNodeName end in the same
    // DetailEdited, so both follow the same rules.
    tlDetails->OnEdited = [this](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn* column, const QString&,
                                 const QString&) {
        if (column)
            DetailEdited(node, column->ItemIndex());
    };
    tlDetails->OnGetNodeHint = [](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn*) -> QString {
        if (!node || node->Values(IsGroupColumn).toBool())
            return {};
        return Format(Loc("sSourceObjectDefinitionFmt", "Source object definition: %s"),
                      {QStringLiteral("\r\n") + node->Values(DefinitionColumn).toString()});
    };
    connect(chCopyData, &QCheckBox::toggled, this, [this] { UpdateTableOptions(); });
    connect(chDeactivateTriggers, &QCheckBox::toggled, this, [this] { MarkDirty(); });
    connect(chCopyPrivs, &QCheckBox::toggled, this, [this] { MarkDirty(); });
    // Listens to textEdited, which Qt emits for typing but not for setText, so writing the
    // upper-case text back does not call this handler again.
    connect(edName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A capitalizing target takes upper-case names as they are typed.
        if (TIFDatabase* target = TargetDatabase(); target && target->IsCapitalizingNames() && text != text.toUpper()) {
            // QLineEdit::setText moves the cursor to the end; without putting it back, typing in
            // the middle of a name would jump after each letter.
            const int cursor = edName->cursorPosition();
            edName->setText(text.toUpper());
            edName->setCursorPosition(cursor);
        }
    });
}

TfmIBDuplicateWizard::~TfmIBDuplicateWizard() = default;

// Triggers can only get in the way of copied rows, so their option is open just while the data
// option is ticked. The tick itself is kept when the box is disabled, which is why CopyData asks
// for both states.
void TfmIBDuplicateWizard::UpdateTableOptions()
{
    chDeactivateTriggers->setEnabled(chCopyData->isChecked());
    MarkDirty();
}

// The proposed names depend on the target: the "_new" suffix, the capitals and the names already
// taken. The tree is therefore built anew, and ticks and names the user had set in it give way to
// fresh proposals.
void TfmIBDuplicateWizard::TargetDatabaseChanged()
{
    TfmDuplicateWizard::TargetDatabaseChanged();
    UpdateTableOptions();
    if (tsObjectDetails && TabVisible(pcWizard->indexOf(tsObjectDetails)) && !FDetails.isEmpty())
        FillDetails();
}

// Runs when the user leaves the source choice. After the base class has accepted the object, it
// rereads what belongs to it: the grantees, then the details, then the tree. Returns false only
// when the base class refuses.
bool TfmIBDuplicateWizard::AcceptSourceObject()
{
    // Remembered before the base call, which may put another object in its place; the comparison
    // below needs the earlier one.
    const QString identity = FIdentity;
    const int32_t kind = ObjectKind();
    if (!TfmDuplicateWizard::AcceptSourceObject())
        return false;
    // The same object accepted again keeps the tree as it is, so going back and forth in the
    // wizard does not lose ticks or typed names.
    if (identity == FIdentity && kind == ObjectKind())
        return true;
    chCopyPrivs->setEnabled(false);
    chCopyPrivs->setChecked(false);
    TIFDatabase* source = SourceDatabase();
    const TIFDBObject type = KtOTypeToIFDBObj(GetObjectKindGroup(ObjectKind()));
    const int grantKind = ObjectTypeToGrantObjectKind(type);
    auto* grants = qobject_cast<TIBGrants*>(source->GetObjectCollection(ifobGrant));
    QList<QPair<QString, int>> grantees;
    // Kinds that cannot be granted on give a negative code. These, and an offline source, leave
    // the list empty and so the privileges option disabled.
    if (grants && grantKind >= 0 && !source->IsOffline())
        RunModelWork(source, [&] {
            grants->CheckRefreshLong();
            grants->GetObjectGrantees(SourceName(), grantKind, grantees);
        }, {}, this);
    FHasPrivileges = !grantees.isEmpty();
    chCopyPrivs->setEnabled(FHasPrivileges);
    if (ObjectKind() == nkRole)
        cbOpenObject->setChecked(false);
    const bool details = ObjectKind() == nkTable || ObjectKind() == nkView;
    // The four lists describe one source together and must be emptied together; CollectDetails
    // only appends, so leftovers would mix two objects.
    FDetails.clear();
    FGenerators.clear();
    FAutoTriggers.clear();
    FAutoProcedures.clear();
    if (details)
        CollectDetails();
    const bool shown = details && !FDetails.isEmpty();
    SetTabVisible(pcWizard->indexOf(tsObjectDetails), shown);
    FillDetails();
    UpdateTableOptions();
    return true;
}

// Fills FDetails, and for tables the lists of generators, triggers and procedures behind
// autoincrement columns. Expects the lists to be empty. The order of appending sets the order of
// the groups in the tree: constraints, indices, generators, autoincrement triggers and procedures,
// then the other triggers. Throws when the object is not in the source.
void TfmIBDuplicateWizard::CollectDetails()
{
    TIFDatabase* source = SourceDatabase();
    const QByteArray name = SourceName().toUtf8();
    const bool table = ObjectKind() == nkTable;
    // An offline database answers from its model.
    const bool live = !source->IsOffline();
    // Carries the outcome out of the model work, so that the exception is raised after that work
    // has ended.
    bool found = false;
    RunModelWork(source, [&] {
        TMetaItemsCollection* triggers = nullptr;
        if (table) {
            TIFTable* object = source->FindTable(name, live);
            if (!object)
                return;
            found = true;
            for (int32_t i = 0; i < object->GetConstraints()->Count(); ++i) {
                TIFConstraint* constraint = object->GetConstraints()->GetItem(i);
                const int group = int(constraint->GetConstraintType());
                // Constraint types outside this range get no node; on copying, DetailNewName then
                // hands their own name back and they go along unchanged.
                if (group >= ddgPrimary && group <= ddgUnique)
                    FDetails.append({group, QString::fromUtf8(constraint->GetName()), ConstraintNodeKind(group),
                                     constraint->GetCreateSQL()});
            }
            for (int32_t i = 0; i < object->GetIndices()->Count(); ++i) {
                TIFIndex* index = object->GetIndices()->GetItem(i);
                if (index->GetSystem())
                    continue;
                FDetails.append({ddgIndices, QString::fromUtf8(index->GetName()), nkIndex, index->GetCreateSQL()});
            }
            // Skipped for an offline source, because reading a generator's value takes a query on
            // a live connection.
            for (int32_t i = 0; live && i < object->GetFields()->Count(); ++i) {
                TIFAutoincrement autoinc(object);
                object->FindAutoincrement(object->GetFields()->GetItem(i), autoinc);
                if (autoinc.GeneratorName.isEmpty())
                    continue;
                const QString generator = QString::fromUtf8(autoinc.GeneratorName);
                // Several columns may draw from one generator; it is listed and read once. Its
                // value is kept too, since CopyData may set the new generator to it.
                if (std::none_of(FGenerators.begin(), FGenerators.end(),
                                 [&](const TDuplicateGenerator& g) { return g.Name == generator; }))
                    FGenerators.append({generator, ReadGeneratorValue(source, generator)});
                if (!autoinc.TriggerName.isEmpty() && !FAutoTriggers.contains(QString::fromUtf8(autoinc.TriggerName)))
                    FAutoTriggers << QString::fromUtf8(autoinc.TriggerName);
                if (!autoinc.ProcedureName.isEmpty() &&
                    !FAutoProcedures.contains(QString::fromUtf8(autoinc.ProcedureName)))
                    FAutoProcedures << QString::fromUtf8(autoinc.ProcedureName);
            }
            triggers = source->GetTableTriggers(name, live);
        } else {
            found = source->FindView(name, live) != nullptr;
            triggers = found ? source->GetViewTriggers(name, live) : nullptr;
        }
        // The value goes into a comment behind the statement. This text is only the hint of the
        // node and is not executed.
        for (const TDuplicateGenerator& generator : FGenerators)
            FDetails.append({ddgGenerators, generator.Name, nkGenerator,
                             QStringLiteral("CREATE GENERATOR %1; /* %2 */").arg(generator.Name).arg(generator.Value)});
        // Gives an empty text for an item that was not found, so the detail still appears in the
        // tree, with nothing in its hint.
        auto definition = [](TIFMetaItem* item) {
            QString text;
            if (item)
                item->GetDefinitionText(text);
            return text;
        };
        for (const QString& trigger : FAutoTriggers)
            FDetails.append({ddgAutoTriggers, trigger, nkTrigger,
                             definition(qobject_cast<TIFMetaItem*>(source->FindTableTrigger(name, trigger.toUtf8(), false)))});
        for (const QString& procedure : FAutoProcedures)
            FDetails.append({ddgAutoProcedures, procedure, nkProcedure,
                             definition(source->FindProcedure(procedure.toUtf8(), live))});
        if (triggers)
            for (int32_t i = 0; i < triggers->Count(); ++i) {
                auto* trigger = qobject_cast<TIFTrigger*>(triggers->GetItem(i));
                if (!trigger || trigger->GetSystem())
                    continue;
                const QString triggerName = QString::fromUtf8(trigger->GetName());
                // Autoincrement triggers already have a node in their own group; listing them here
                // as well would give one trigger two ticks and two names.
                if (!FAutoTriggers.contains(triggerName))
                    FDetails.append({ddgTriggers, triggerName,
                                     trigger->GetInactive() ? int32_t(nkTriggerInactive) : int32_t(nkTrigger),
                                     definition(trigger)});
            }
    }, {}, this);
    if (!found)
        throw Exception(Format(Loc("sObjectNotFoundInDatabase", "Object '%s' not found in database '%s'"),
                               {SourceName(), QString::fromUtf8(source->GetAlias())}));
}

// Rebuilds the tree from FDetails, with everything ticked and a name proposed for each detail that
// is free in the target. Can be called with an empty list, which just clears the tree.
void TfmIBDuplicateWizard::FillDetails()
{
    // While this is set DetailEdited returns at once, so values written here neither recount the
    // ticks nor mark the wizard dirty.
    FFillingDetails = true;
    tlDetails->BeginUpdate();
    tlDetails->Clear();
    TIFDatabase* target = TargetDatabase();
    const bool same = target == SourceDatabase();
    const bool capitalize = target && target->IsCapitalizingNames();
    QHash<int, TcxTreeListNode*> groups;
    // Makes a group node on its first use, so groups without details do not show up, and finds it
    // again by its code afterwards.
    auto group = [&](int code) {
        if (TcxTreeListNode* node = groups.value(code))
            return node;
        TcxTreeListNode* node = nullptr;
        // These three hang below one common Autoincrements node, made with the first of them. The
        // tree is thus three levels deep there and two elsewhere, and a tick on the common node
        // reaches all its parts.
        if (code == ddgGenerators || code == ddgAutoTriggers || code == ddgAutoProcedures) {
            TcxTreeListNode* autoincs = groups.value(ddgAutoincs);
            if (!autoincs) {
                autoincs = tlDetails->Add();
                autoincs->SetValues(NameColumn, Loc("sAutoIncs", "Autoincrements"));
                autoincs->SetValues(GroupColumn, int(ddgAutoincs));
                autoincs->SetValues(IsGroupColumn, true);
                autoincs->SetValues(SelectedColumn, true);
                autoincs->SetImageIndex(int32_t(nkGenerator));
                groups.insert(ddgAutoincs, autoincs);
            }
            node = autoincs->AddChild();
        } else {
            node = tlDetails->Add();
        }
        const int32_t kind = GroupNodeKind(code);
        // A table has a single primary key, so only this group takes the singular caption.
        node->SetValues(NameColumn, KindCaption(kind, code != ddgPrimary));
        node->SetValues(GroupColumn, code);
        node->SetValues(IsGroupColumn, true);
        node->SetValues(SelectedColumn, true);
        node->SetImageIndex(int32_t(kind));
        groups.insert(code, node);
        return node;
    };
    // Names proposed in one pass stay apart from each other.
    QSet<QString> proposed;
    // Adds 1, 2 and so on to the base name until neither the target nor this pass has it. With
    // IDX_A taken, the result is IDX_A1, and with that taken too IDX_A2, not IDX_A12, as the
    // number always goes on the original name.
    auto unique = [&](const QString& name, int code) {
        QString candidate = name;
        TIFServer* server = GetIFServer();
        const int32_t kind = code == ddgGenerators      ? nkGenerator
                             : code == ddgAutoProcedures ? nkProcedure
                             : code == ddgAutoTriggers || code == ddgTriggers ? nkTrigger
                             : code == ddgIndices                              ? nkIndex
                                                                               : nkConstraint;
        TRefreshableMetaCollection* collection =
            server && target && kind != nkConstraint ? server->GetAnyCollection(GetObjectKindGroup(kind), target, false)
                                                     : nullptr;
        // Constraints, and kinds whose own collection is not available, are checked against this
        // collection. If it is missing too, only the names proposed in this pass are compared.
        if (!collection && server && target)
            collection = server->GetAnyCollection(ogChecks, target, false);
        auto taken = [&](const QString& text) {
            return proposed.contains(text.toUpper()) ||
                   (collection && collection->FindByName(text.toUtf8(), -1));
        };
        for (int i = 1; taken(candidate); ++i)
            candidate = name + QString::number(i);
        // Stored in upper case, as the test above compares that way; names that differ only in
        // case count as equal.
        proposed.insert(candidate.toUpper());
        return candidate;
    };
    // Brings the name lists up to date before the loop below asks them which names are taken. An
    // offline target is asked with what its model already holds.
    if (target && !target->IsOffline())
        RunModelRead(target, [&] {
            if (TIFServer* server = GetIFServer())
                for (int32_t kind : {nkGenerator, nkProcedure, nkTrigger, nkIndex})
                    if (auto* collection = server->GetAnyCollection(GetObjectKindGroup(kind), target, false))
                        collection->CheckRefreshNames();
        }, this);
    for (const TDuplicateDetail& detail : FDetails) {
        TcxTreeListNode* node = group(detail.Group)->AddChild();
        node->SetValues(SelectedColumn, true);
        node->SetValues(NameColumn, unique(DefaultDetailName(detail.Name, same, capitalize), detail.Group));
        // The source name with the group code is the key by which later steps find this node; the
        // visible name may be edited freely.
        node->SetValues(OrgNameColumn, detail.Name);
        node->SetValues(GroupColumn, detail.Group);
        node->SetValues(IsGroupColumn, false);
        node->SetValues(DefinitionColumn, detail.Definition);
        node->SetImageIndex(int32_t(detail.NodeKind));
    }
    tlDetails->FullExpand();
    tlDetails->EndUpdate();
    FFillingDetails = false;
}

// Finds the node that heads a group, or null when the source has no detail of that group. The walk
// has to descend into children, since the autoincrement groups are not at the top level.
TcxTreeListNode* TfmIBDuplicateWizard::GroupNode(int group) const
{
    for (TcxTreeListNode* node = tlDetails->Items(0); node; node = node->GetNext())
        if (node->Values(IsGroupColumn).toBool() && node->Values(GroupColumn).toInt() == group)
            return node;
    return nullptr;
}

// Looks at the source name alone, whatever the group, and returns the first match. Where an index
// and a trigger could share a name, use the lookups that take a group.
TcxTreeListNode* TfmIBDuplicateWizard::DetailNode(const QString& sourceName) const
{
    for (TcxTreeListNode* node = tlDetails->Items(0); node; node = node->GetNext())
        if (!node->Values(IsGroupColumn).toBool() && node->Values(OrgNameColumn).toString() == sourceName)
            return node;
    return nullptr;
}

// Does what a click on the tick does, including the passing down and the recount. A null node is
// ignored, so the result of GroupNode or DetailNode can be passed straight in.
void TfmIBDuplicateWizard::SetNodeTick(TcxTreeListNode* node, bool ticked)
{
    if (!node)
        return;
    node->SetValues(SelectedColumn, ticked);
    DetailEdited(node, SelectedColumn);
}

void TfmIBDuplicateWizard::SetNodeName(TcxTreeListNode* node, const QString& name)
{
    if (!node)
        return;
    node->SetValues(NameColumn, name);
    DetailEdited(node, NameColumn);
}

// Central place for changes in the tree. A changed tick is first settled for the node, then passed
// to the children of a group, then counted up into the parents; any change marks the script as
// outdated.
void TfmIBDuplicateWizard::DetailEdited(TcxTreeListNode* node, int column)
{
    if (FFillingDetails || !node)
        return;
    if (column == SelectedColumn) {
        // A grayed group becomes ticked; a group passes its tick down.
        if (node->Values(SelectedColumn).isNull())
            node->SetValues(SelectedColumn, true);
        if (node->Values(IsGroupColumn).toBool()) {
            const QVariant value = node->Values(SelectedColumn);
            // Works through all levels, so that unticking Autoincrements also unticks the
            // generators two levels below it.
            std::function<void(TcxTreeListNode*)> down = [&](TcxTreeListNode* parent) {
                for (int i = 0; i < parent->Count(); ++i) {
                    parent->Items(i)->SetValues(SelectedColumn, value);
                    down(parent->Items(i));
                }
            };
            down(node);
        }
        // Runs after the passing down, because the parents are counted from their children's final
        // ticks.
        UpdateGroupTicks();
    }
    MarkDirty();
}

// Recounts the ticks of the groups from the bottom up: all children ticked gives ticked, none
// gives unticked, a mixture gives null, shown grayed. One of three indices unticked turns the
// Indices group grayed.
void TfmIBDuplicateWizard::UpdateGroupTicks()
{
    std::function<QVariant(TcxTreeListNode*)> count = [&](TcxTreeListNode* node) -> QVariant {
        // Details, and groups without children, keep their own tick; the count only reads it.
        if (!node->Values(IsGroupColumn).toBool() || node->Count() == 0)
            return node->Values(SelectedColumn);
        bool all = true, none = true;
        for (int i = 0; i < node->Count(); ++i) {
            const QVariant child = count(node->Items(i));
            // A grayed child is itself a mixture, so the parent can be neither fully ticked nor
            // fully unticked.
            if (child.isNull()) {
                all = none = false;
            } else if (child.toBool()) {
                none = false;
            } else {
                all = false;
            }
        }
        const QVariant value = all ? QVariant(true) : none ? QVariant(false) : QVariant();
        node->SetValues(SelectedColumn, value);
        return value;
    };
    for (int i = 0; i < tlDetails->Count(); ++i)
        count(tlDetails->Items(i));
    tlDetails->viewport()->update();
}

// A detail that is not in the tree counts as ticked, matching DetailNewName, which keeps such a
// part under its own name.
bool TfmIBDuplicateWizard::DetailTicked(const QString& sourceName, int group) const
{
    for (TcxTreeListNode* node = tlDetails->Items(0); node; node = node->GetNext())
        if (!node->Values(IsGroupColumn).toBool() && node->Values(GroupColumn).toInt() == group &&
            node->Values(OrgNameColumn).toString() == sourceName)
            return node->Values(SelectedColumn).toBool();
    return true;
}

// Gives one of three answers, and callers rely on the difference: an empty text for an unticked
// detail, which means leave it out; the edited name for a ticked one; the source name itself for a
// part the tree does not list. A name that is blank after trimming therefore also leaves the
// detail out.
QString TfmIBDuplicateWizard::DetailNewName(const QString& sourceName, int group) const
{
    for (TcxTreeListNode* node = tlDetails->Items(0); node; node = node->GetNext())
        if (!node->Values(IsGroupColumn).toBool() && node->Values(GroupColumn).toInt() == group &&
            node->Values(OrgNameColumn).toString() == sourceName) {
            if (!node->Values(SelectedColumn).toBool())
                return {};
            QString name = node->Values(NameColumn).toString().trimmed();
            if (TIFDatabase* target = TargetDatabase(); target && target->IsCapitalizingNames())
                name = name.toUpper();
            return name;
        }
    return sourceName;
}

QString TfmIBDuplicateWizard::QuotedTarget(const QString& name) const
{
    return QuoteName(TargetDatabase(), name);
}

// Puts the new generator names into the body of a trigger or procedure, so that the copy draws
// from the copied generators and not from those of the source. Positions are collected first and
// the text is changed afterwards, in a copy; the callback's empty result is not used here.
QString TfmIBDuplicateWizard::RewriteGenerators(const QString& body) const
{
    struct TFound {
        qsizetype Start;
        qsizetype End;
        QString Name;
    };
    QList<TFound> found;
    FindGenIdGenerator(
        body,
        [&](const QString& generator, const QString&, qsizetype start, qsizetype end, void*, const QString&) {
            found.append({start, end, generator});
            return QString();
        },
        SourceDatabase(), false, nullptr, {});
    QString text = body;
    // From the end, so that earlier positions stay valid.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        TcxTreeListNode* node = nullptr;
        // Compared without regard to case, since a body may spell a generator otherwise than its
        // stored name.
        for (TcxTreeListNode* n = tlDetails->Items(0); n; n = n->GetNext())
            if (!n->Values(IsGroupColumn).toBool() && n->Values(GroupColumn).toInt() == ddgGenerators &&
                n->Values(OrgNameColumn).toString().compare(it->Name, Qt::CaseInsensitive) == 0)
                node = n;
        // A generator that is not copied stays in the body under its old name.
        if (!node || !node->Values(SelectedColumn).toBool())
            continue;
        text.replace(it->Start, it->End - it->Start, QuotedTarget(DetailNewName(node->Values(OrgNameColumn).toString(),
                                                                                ddgGenerators)));
    }
    return text;
}

// Builds the text and FDefinition side by side: generators, the object, its triggers, its
// procedures, then grants. Both are emptied first, so with a source or target missing they stay
// empty. Leaves FGeneratorsCopied, FHasTriggers and FProceduresCopied set for AfterSuccess. Throws
// when the source object, or the collection to copy into, cannot be found.
void TfmIBDuplicateWizard::GetDefinitionText(QString& text)
{
    text.clear();
    FDefinition->Clear();
    FData->Clear();
    TIFDatabase* source = SourceDatabase();
    TIFDatabase* target = TargetDatabase();
    if (!source || !target)
        return;
    const QString newName = NewName();
    const QByteArray name = SourceName().toUtf8();
    const int32_t kind = ObjectKind();
    const TIFDBObject type = KtOTypeToIFDBObj(GetObjectKindGroup(kind));
    const bool table = kind == nkTable;
    const bool view = kind == nkView;

    // The source objects, read on the source's model.
    TIFMetaItem* object = nullptr;
    QList<TIFTrigger*> triggers;
    QList<TIFMetaItem*> procedures;
    const bool live = !source->IsOffline();
    // First of two phases: the source's model is only read here, and the items found are carried
    // over into the second phase, which works on the target's model.
    RunModelWork(source, [&] {
        if (table)
            object = source->FindTable(name, live);
        else if (view)
            object = source->FindView(name, live);
        else if (kind == nkTrigger || kind == nkTriggerInactive)
            object = qobject_cast<TIFMetaItem*>(source->FindTableTrigger(OwnerName().toUtf8(), name, live));
        else if (TIFServer* server = GetIFServer())
            object = qobject_cast<TIFMetaItem*>(
                server->FindItemByPath(GetObjectKindGroup(kind), source, SourceName(), OwnerName(), {}, {}));
        // The owner of a trigger may be a view as well as a table, so views are tried when no
        // table has it.
        if (kind == nkTrigger && !object)
            object = qobject_cast<TIFMetaItem*>(source->FindViewTrigger(OwnerName().toUtf8(), name, live));
        if (object && !table && !view && live)
            object->RefreshIfOutdated();
        if (table || view)
            if (TMetaItemsCollection* list =
                    table ? source->GetTableTriggers(name, live) : source->GetViewTriggers(name, live))
                for (int32_t i = 0; i < list->Count(); ++i)
                    if (auto* trigger = qobject_cast<TIFTrigger*>(list->GetItem(i)); trigger && !trigger->GetSystem())
                        triggers << trigger;
        for (const QString& procedure : FAutoProcedures)
            if (TIFMetaItem* item = source->FindProcedure(procedure.toUtf8(), live))
                procedures << item;
    }, {}, this);
    if (!object)
        throw Exception(Format(Loc("sObjectNotFoundInDatabase", "Object '%s' not found in database '%s'"),
                               {SourceName(), QString::fromUtf8(source->GetAlias())}));

    QStringList copiedTriggers;
    RunModelWork(target, [&] {
        // Declared before the option guard, and so destroyed after it: the options are put back
        // first, then the temporary copies leave the target's collections. Both happen on an
        // exception too, so no copy remains visible in the target's model.
        TCopies copies;
        target->PushDefinitionOptions();
        struct TPop {
            TIFDatabase* Db;
            ~TPop() { Db->PopDefinitionOptions(); }
        } pop{target};
        // The options are those of the target database, and the copies below are added to its
        // collections, so the DDL is written by the target's settings. What this duplicates
        // separately, or not at all, is then switched off.
        target->SetCompileDefinitionOptions();
        for (TObjectDefinitionOption option : {odoShowAutoincs, odoRefreshGrants, odoShowPrivileges, odoSkipTriggers})
            target->SetDefinitionOption(option, false);
        target->SetDefinitionOption(odoSetGenerators, false);
        // Triggers of a table or view are written one by one further down with their new names;
        // leaving them in the object's own DDL would add them a second time.
        target->SetDefinitionOption(odoSkipTriggers, table || view);
        target->SetDefinitionOption(odoDisableSetTerm, true);

        // The generators that feed the columns come first.
        FGeneratorsCopied = false;
        if (table) {
            TIFGenerators* generators = target->GetGenerators(false);
            for (const TDuplicateGenerator& generator : FGenerators) {
                const QString generatorName = DetailNewName(generator.Name, ddgGenerators);
                // An empty name means the generator was unticked; the column's trigger then goes
                // on using the old one.
                if (generatorName.isEmpty() || !generators)
                    continue;
                TIFGenerator* copy = copies.Keep(generators->Add());
                copy->SetStateFlag(mstRefreshing, true);
                copy->SetName(generatorName.toUtf8());
                copy->SetStateFlag(mstRefreshing, false);
                copy->ClearModifications(false);
                AppendObjectDDL(text, FDefinition.get(), copy, true, true);
                FGeneratorsCopied = true;
            }
        }

        auto* collection = qobject_cast<TMetaItemsCollection*>(target->GetObjectCollection(type));
        if (kind == nkTrigger || kind == nkTriggerInactive) {
            // A trigger goes into the collection of its table or view, which has to exist in the
            // target under the same name as in the source.
            collection = target->GetRelationTriggers(OwnerName().toUtf8(), !target->IsOffline());
            if (!collection)
                throw Exception(Format(Loc("sObjectNotFoundInDatabase", "Object '%s' not found in database '%s'"),
                                       {OwnerName(), QString::fromUtf8(target->GetAlias())}));
        }
        if (!collection)
            throw Exception(Format(Loc("sObjectNotFoundInDatabase", "Object '%s' not found in database '%s'"),
                                   {SourceName(), QString::fromUtf8(target->GetAlias())}));
        auto* copy = qobject_cast<TIFMetaItem*>(copies.Keep(collection->Add()));
        // The source's state is loaded first and the new name set after it, as loading would
        // otherwise bring the old name back.
        copy->LoadFrom(object);
        copy->SetName(newName.toUtf8());
        if (auto* tableCopy = qobject_cast<TIFTable*>(copy)) {
            TIFConstraints* constraints = tableCopy->GetConstraints();
            // Counts down, because deleting an item shifts those behind it; counting up would skip
            // the one after each deletion.
            for (int32_t i = constraints->Count() - 1; i >= 0; --i) {
                TIFConstraint* constraint = constraints->GetItem(i);
                const QString oldName = QString::fromUtf8(constraint->GetName());
                // Unticked constraints come back empty and are dropped from the copy. Constraints
                // without a node come back with their own name and stay.
                const QString renamed = DetailNewName(oldName, int(constraint->GetConstraintType()));
                if (renamed.isEmpty()) {
                    constraints->DeleteItem(i, false);
                    continue;
                }
                constraint->SetName(renamed.toUtf8());
                // Done while the key still holds the old index name, which is needed to find the
                // index. After both changes key and index agree again.
                if (auto* key = qobject_cast<TIFKey*>(constraint)) {
                    // The key's index takes the key's name.
                    if (TIFIndex* index = tableCopy->GetIndices()->FindByName(key->IndexName()))
                        index->SetName(renamed.toUtf8());
                    key->SetIndexName(renamed.toUtf8());
                }
            }
            TIFIndices* indices = tableCopy->GetIndices();
            for (int32_t i = indices->Count() - 1; i >= 0; --i) {
                TIFIndex* index = indices->GetItem(i);
                if (index->GetSystem())
                    continue;
                const QString oldName = QString::fromUtf8(index->GetName());
                // An index without a node is left alone. That covers an index just renamed along
                // with its key when the new name matches no source detail.
                if (!DetailNode(oldName))
                    continue;
                const QString renamed = DetailNewName(oldName, ddgIndices);
                if (renamed.isEmpty())
                    indices->DeleteItem(i, false);
                else
                    index->SetName(renamed.toUtf8());
            }
        }
        AppendObjectDDL(text, FDefinition.get(), copy, true, true);

        // The triggers of a table or view, renamed and bound to the copy.
        FHasTriggers = false;
        // A collection of its own, tied to the target but not part of its model. The trigger
        // copies live and die with it, so they need no entry in the list of copies.
        TIFTriggers standalone(nullptr, target);
        for (TIFTrigger* trigger : triggers) {
            const QString oldName = QString::fromUtf8(trigger->GetName());
            const bool autoinc = FAutoTriggers.contains(oldName);
            // The same trigger name is looked up in the group under which CollectDetails filed it;
            // with the wrong group the lookup would miss the node and return the old name.
            const QString renamed = DetailNewName(oldName, autoinc ? ddgAutoTriggers : ddgTriggers);
            if (renamed.isEmpty())
                continue;
            TIFTrigger* triggerCopy = standalone.Add();
            triggerCopy->LoadFrom(trigger);
            triggerCopy->SetName(renamed.toUtf8());
            triggerCopy->SetRelationName(newName);
            // Only these triggers are known to draw from the listed generators; the bodies of
            // other triggers are taken over as they are.
            if (autoinc)
                triggerCopy->SetBody(RewriteGenerators(trigger->GetBody().join(QStringLiteral("\n")))
                                         .split(QLatin1Char('\n')));
            AppendObjectDDL(text, FDefinition.get(), triggerCopy, true, true);
            copiedTriggers << renamed;
            FHasTriggers = true;
        }
        // The procedures that draw from the generators.
        FProceduresCopied = false;
        if (auto* procs = qobject_cast<TMetaItemsCollection*>(target->GetObjectCollection(ifobProcedure)))
            for (TIFMetaItem* procedure : procedures) {
                const QString renamed = DetailNewName(QString::fromUtf8(procedure->GetName()), ddgAutoProcedures);
                if (renamed.isEmpty())
                    continue;
                auto* procCopy = qobject_cast<TIFExecutiveMetaItem*>(copies.Keep(procs->Add()));
                if (!procCopy)
                    continue;
                procCopy->LoadFrom(procedure);
                procCopy->SetName(renamed.toUtf8());
                procCopy->SetBody(RewriteGenerators(procCopy->GetBody().join(QStringLiteral("\n")))
                                      .split(QLatin1Char('\n')));
                AppendObjectDDL(text, FDefinition.get(), procCopy, true, true);
                FProceduresCopied = true;
            }
    }, {}, this);
    // Comes last, as a grant needs the new object, and its grantee may be one of the copied
    // triggers.
    if (chCopyPrivs->isChecked())
        BuildGrantStatements(text, copiedTriggers);
}

// Repeats the source's grants for the new object, one statement for each grantee and grant state.
// copiedTriggers has to hold the new trigger names in the order in which they were written.
// Returns without adding anything when the kind cannot be granted on.
void TfmIBDuplicateWizard::BuildGrantStatements(QString& text, const QStringList& copiedTriggers)
{
    TIFDatabase* source = SourceDatabase();
    TIFDatabase* target = TargetDatabase();
    const TIFDBObject type = KtOTypeToIFDBObj(GetObjectKindGroup(ObjectKind()));
    const int grantKind = ObjectTypeToGrantObjectKind(type);
    auto* grants = qobject_cast<TIBGrants*>(source->GetObjectCollection(ifobGrant));
    if (!grants || grantKind < 0)
        return;
    struct TGrantee {
        QString Name;
        int Kind;
        TIBPrivilegeRecord States;
    };
    QList<TGrantee> grantees;
    // Reads everything needed into plain records, so that the statements can be built afterwards
    // without holding on to grant items.
    RunModelWork(source, [&] {
        grants->RefreshNames();
        grants->CheckRefreshLong();
        QList<QPair<QString, int>> list;
        grants->GetObjectGrantees(SourceName(), grantKind, list);
        for (const auto& [name, kind] : list)
            if (TIBGrant* grant = grants->FindGrant(name.toUtf8(), kind))
                grantees.append({name, kind, grant->GetObjectPrivileges(SourceName(), QString(), grantKind)});
    }, {}, this);
    const int userKind = ObjectTypeToGranteeKind(ifobUser);
    const int triggerKind = ObjectTypeToGranteeKind(ifobTrigger);
    // In another database a grantee object must exist there; users need not.
    QSet<QString> missing;
    // Within one database the grantees are known to exist, so the set stays empty and no names are
    // refreshed.
    if (target != source)
        RunModelRead(target, [&] {
            for (const TGrantee& grantee : grantees)
                for (TIFDBObject kind : {ifobRole, ifobProcedure, ifobView, ifobTable, ifobFunction, ifobPackage})
                    if (grantee.Kind == ObjectTypeToGranteeKind(kind))
                        if (TRefreshableMetaCollection* collection = target->GetObjectCollection(kind)) {
                            collection->CheckRefreshNames();
                            if (!collection->FindByName(grantee.Name.toUtf8(), -1))
                                missing.insert(grantee.Name);
                        }
        }, this);
    int nextTrigger = 0;
    const QString object = PrivilegeObjectText(grantKind, QuotedTarget(NewName()));
    for (const TGrantee& grantee : grantees) {
        QString name = grantee.Name;
        // SYSDBA holds every privilege already.
        if ((grantee.Kind == userKind && name.compare(QStringLiteral("SYSDBA"), Qt::CaseInsensitive) == 0) ||
            missing.contains(name))
            continue;
        // A trigger of the source passes its privileges to the next copied trigger.
        if (grantee.Kind == triggerKind) {
            if (nextTrigger >= copiedTriggers.size())
                continue;
            name = copiedTriggers.at(nextTrigger++);
        }
        QString to = QuotedTarget(name);
        // Users are named without a keyword; other grantees get the word for their kind in front,
        // such as a role or procedure, where there is one.
        if (grantee.Kind != userKind)
            if (const QString word = GranteeKindToText(grantee.Kind); !word.isEmpty())
                to = word + QLatin1Char(' ') + to;
        // State 1 is a plain grant and state 2 one with the grant option. SQL allows the option
        // only for a whole statement, so a grantee with SELECT in state 1 and UPDATE in state 2
        // gets two statements, the second ending in WITH GRANT OPTION.
        for (uint8_t state : {uint8_t(1), uint8_t(2)}) {
            QStringList privileges;
            for (int p = 0; p < IBPrivilegeKindCount; ++p)
                if (grantee.States[size_t(p)] == state && IsPrivilegeApplicable(p, grantKind))
                    if (const QString word = PrivilegeToText(p); !word.isEmpty())
                        privileges << word;
            if (privileges.isEmpty())
                continue;
            AddScriptStatement(text, FDefinition.get(), sGrantingPrivileges, false, {}, true, true, name,
                               QStringLiteral("GRANT %1 ON %2 TO %3%4;")
                                   .arg(privileges.join(QStringLiteral(", ")), object, to,
                                        state == 2 ? QStringLiteral(" WITH GRANT OPTION") : QString()));
        }
    }
}

// Hands a sequence to the installed compile executor, bound to the target database. The result is
// true only when the executor reports success, so false covers a failed run as well as a missing
// executor.
bool TfmIBDuplicateWizard::RunSequence(TIFCompileSequence* sequence, bool showDialog)
{
    // Nothing to do counts as success and opens no dialog. CopyData relies on this when no trigger
    // has to be switched off.
    if (sequence->Count() == 0)
        return true;
    const TCompileExecutorHook& hook = CompileExecutorHook();
    return hook && hook(this, sequence, TargetDatabase(), showDialog, 0, 0, true);
}

// Reads the rows of the source table into FData, for a target in another database. Large values go
// to a file in the given folder, so that folder has to live until FData has been executed. Returns
// false when the reading was cancelled; throws when the script file cannot be opened.
bool TfmIBDuplicateWizard::ExtractTableData(const QString& folder)
{
    TIFDatabase* source = SourceDatabase();
    TIFMetaData extractor;
    extractor.SetDatabase(source);
    extractor.Charset = ctUtf8;
    extractor.WriteByteOrderMark = false;
    extractor.IncludeDescriptions = false;
    extractor.SetGenerators = false;
    extractor.AddComments = false;
    extractor.BlobsToFile = true;
    extractor.ArraysToFile = true;
    extractor.RecordsInBlock = 500;
    // No commits between blocks of rows, so the extractor adds none to the sequence.
    extractor.CommitAfterBlock = false;
    extractor.AddToSequence = true;
    extractor.DataTables.Add()->TableName = SourceName().toUtf8();
    // The pair "old=new" makes the INSERT statements name the new table: for ORDERS copied to
    // ORDERS_COPY it reads ORDERS=ORDERS_COPY.
    extractor.TargetTableNames << SourceName() + QLatin1Char('=') + NewName();
    extractor.SetBlobFileName(QDir(folder).filePath(QStringLiteral("data.blob")));
    QFile script(QDir(folder).filePath(QStringLiteral("data.sql")));
    if (!script.open(QIODevice::WriteOnly))
        throw Exception(script.errorString());
    const bool done = RunModelWork(
        source,
        [&] {
            // An abort inside the extractor arrives as an exception; it is turned into the flag
            // here, so that it ends as a cancelled run and not as an error message.
            try {
                extractor.ExtractMetadata(&script);
            } catch (const EExtractionAbort&) {
                extractor.Aborted = true;
            }
        },
        [&] { extractor.Aborted = true; }, this, 300,
        Loc("sDuplExtractingData", "Reading the rows of %1...").arg(SourceName()));
    script.close();
    if (!done || extractor.Aborted)
        return false;
    // The extractor lets go of the BLOB file here, before the statements that read it are
    // executed.
    extractor.BlobFile.reset();
    // Only the rows travel: the statements that write them and their BLOB file.
    for (int64_t i = 0; i < extractor.CompileSequence->Count(); ++i) {
        // The extractor's other statements are left behind, since the connection and the table are
        // already there on the target's side.
        TIFCompileStatement* statement = extractor.CompileSequence->GetStatement(i);
        if (statement->Kind == sInsertingData || statement->Kind == skSetBlobFile)
            FData->AddStatement(statement);
    }
    return true;
}

// Fills the new table after the DDL has run: finds it, prepares the rows, switches the triggers
// off if asked, inserts, and switches them on again. dataFailed tells the caller that the object
// exists without its rows; the return value is its opposite. A missing table or an unusable folder
// throws instead.
bool TfmIBDuplicateWizard::CopyData(bool& dataFailed)
{
    dataFailed = false;
    TIFDatabase* target = TargetDatabase();
    const QByteArray newName = NewName().toUtf8();
    // The new table, after a refresh of the target's table names.
    bool found = false;
    QStringList active;
    RunModelWork(target, [&] {
        // The table was made moments ago by the executor, so the model's list of names does not
        // have to know it yet.
        if (TIFTables* tables = target->GetTables())
            tables->RefreshNames();
        found = target->FindTable(newName, true) != nullptr;
        if (!found)
            return;
        if (TMetaItemsCollection* triggers = target->GetTableTriggers(newName, true))
            for (int32_t i = 0; i < triggers->Count(); ++i)
                if (auto* trigger = qobject_cast<TIFTrigger*>(triggers->GetItem(i));
                    trigger && !trigger->GetSystem() && !trigger->GetInactive())
                    active << QString::fromUtf8(trigger->GetName());
    }, {}, this);
    if (!found)
        throw Exception(Format(Loc("sObjectNotFoundInDatabase", "Object '%s' not found in database '%s'"),
                               {NewName(), QString::fromUtf8(target->GetAlias())}));
    // Drops the rows of an earlier attempt, which would otherwise be inserted a second time.
    FData->Clear();
    QString script;
    // The rows for another database are written by the source's extractor into a private
    // folder that goes with every way out of here.
    std::unique_ptr<QTemporaryDir> folder;
    // Within one database the server can move the rows itself by statements on both tables;
    // between two databases they have to be read out and written in.
    if (target == SourceDatabase()) {
        // The columns are read on the model, beside the explorer's own reads.
        RunModelWork(target, [&] { BuildCopyDataStatements(target, SourceName().toUtf8(), newName, script, FData.get()); },
                     {}, this);
    } else {
        // QTemporaryDir replaces the X marks with random letters and deletes the folder with its
        // files when destroyed. Held at function level, it outlives the run of the rows, which
        // still reads the BLOB file.
        folder = std::make_unique<QTemporaryDir>(ProgramTempDir() + QStringLiteral("/duplicate-XXXXXX"));
        if (!folder->isValid())
            throw Exception(folder->errorString());
        // The folder holds table rows in plain files, so access is limited to its owner.
        QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        if (!ExtractTableData(folder->path())) {
            dataFailed = true;
            return false;
        }
    }
    // Returns before the triggers are touched, as without rows there is nothing to guard them
    // from.
    if (FData->Count() == 0)
        return true;
    TIFCompileSequence deactivation(nullptr);
    TIFCompileSequence reactivation(nullptr);
    const bool deactivate = chDeactivateTriggers->isEnabled() && chDeactivateTriggers->isChecked();
    // Both lists are written together, so that each trigger switched off has its counterpart for
    // switching on.
    if (deactivate) {
        for (const QString& trigger : active) {
            AddScriptStatement(script, &deactivation, sAlteringTrigger, false, {}, true, false, trigger,
                               QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QuotedTarget(trigger)));
            AddScriptStatement(script, &reactivation, sAlteringTrigger, false, {}, true, false, trigger,
                               QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QuotedTarget(trigger)));
        }
        // With its trigger off, a copied generator is not moved by the inserted rows. Set to the
        // source's value it carries on from there: with 120 in the source, the next step of 1
        // gives 121 and does not meet a copied key.
        for (const TDuplicateGenerator& generator : FGenerators) {
            const QString generatorName = DetailNewName(generator.Name, ddgGenerators);
            if (generatorName.isEmpty())
                continue;
            AddScriptStatement(script, &reactivation, SettingGenerator, false, {}, true, false,
                               generatorName,
                               QStringLiteral("SET GENERATOR %1 TO %2").arg(QuotedTarget(generatorName)).arg(generator.Value));
        }
    }
    // Copying with the triggers still active would change the copied rows.
    const bool deactivated = RunSequence(&deactivation, true);
    // The insert is not started when the triggers could not be switched off.
    if (!deactivated) {
        dataFailed = true;
        return false;
    }
    dataFailed = !RunSequence(FData.get(), false);
    // Runs whatever became of the rows, so that a failed insert does not leave the table with its
    // triggers off. Its own result does not change the outcome.
    if (deactivate)
        RunSequence(&reactivation, true);
    return !dataFailed;
}

// The Run command. Rebuilds the script if anything changed, executes the DDL, then copies the rows
// of a table. Up to the end of the DDL a failure leaves the wizard open for another try; after
// that the object exists, and a failure of the rows is reported but still counts as success.
void TfmIBDuplicateWizard::aReadyExecute()
{
    SetSuccess(false);
    // The executor gets FDefinition through a pointer it may change. The saved statements are put
    // back on every way out, so that a second Run without edits starts again from the full list.
    const std::unique_ptr<TIFCompileSequence> saved = std::make_unique<TIFCompileSequence>(nullptr);
    saved->Assign(*FDefinition);
    struct TRestore {
        TIFCompileSequence* Saved;
        TIFCompileSequence* Target;
        ~TRestore()
        {
            Target->Clear();
            Target->Assign(*Saved);
        }
    } restore{saved.get(), FDefinition.get()};
    try {
        if (Dirty()) {
            QString text;
            // If this throws, the dirty mark is still set and the next Run builds the script anew.
            GetDefinitionText(text);
            EditFrame->SetText(text);
            ClearDirty();
            // The saved list was taken before the rebuild; without renewing it, the guard would
            // bring back the old script on leaving.
            saved->Assign(*FDefinition);
        }
        if (!RunSequence(FDefinition.get(), true))
            return;
    } catch (const std::exception& error) {
        ErrorMessage(QString::fromUtf8(error.what()));
        return;
    }
    bool dataFailed = false;
    // The enabled state is tested as well, because a disabled box may still be ticked.
    if (ObjectKind() == nkTable && chCopyData->isEnabled() && chCopyData->isChecked()) {
        try {
            CopyData(dataFailed);
        } catch (const std::exception& error) {
            ErrorMessage(QString::fromUtf8(error.what()));
            // An exception from the copying is treated like a reported failure, since the table
            // has already been made.
            dataFailed = true;
        }
    }
    SetSuccess(true);
    if (dataFailed) {
        // The object exists; a second Run could only fail on its name.
        ErrorMessage(Format(Loc("sDuplicatedWithoutData", "The object '%s' has been created without its data."),
                            {NewName()}));
        Finished = true;
        done(1);
        return;
    }
    if (cbCloseWizard->isChecked()) {
        Finished = true;
        done(1);
    } else {
        InformationMessage(Loc("sSuccessDuplicating", "New object has been successfully created "));
    }
}

// Brings the explorer up to date for what came along with the object. The three flags were set
// while the script was built, so only kinds that really got a copy are refreshed.
void TfmIBDuplicateWizard::AfterSuccess()
{
    TfmDuplicateWizard::AfterSuccess();
    IExplorerWindow* explorer = GetExplorerWindow();
    if (!explorer || !TargetDatabase())
        return;
    if (FHasTriggers)
        explorer->RefreshObjects(ogTriggers, TargetDatabase(), false, false, true, true);
    if (FGeneratorsCopied)
        explorer->RefreshObjects(ogGenerators, TargetDatabase(), false, false, true, true);
    if (FProceduresCopied)
        explorer->RefreshObjects(ogProcedures, TargetDatabase(), false, false, true, true);
}

// ---- Entry points

namespace {

// The wizard of the installed server kind, shown modally.
bool RunDuplicateWizard(TIFDatabase* source, TIFDatabase* target, int32_t kind, const QString& name,
                        const QString& ownerName)
{
    TOwnerRequest request{GetMainForm()};
    QObject* object = nullptr;
    CallCreator(creators::kDuplicateObject, request, &object);
    // Takes ownership at once, so the form is destroyed on every way out, even if the creator
    // delivered something other than a duplicate wizard.
    std::unique_ptr<QObject> made(object);
    auto* wizard = qobject_cast<TfmDuplicateWizard*>(made.get());
    // Covers both no creator result and a form of another class; either way the caller is told
    // that nothing was changed.
    if (!wizard)
        return false;
    return wizard->RunWizard(source, kind, target, name, ownerName);
}

} // namespace

// Passes no target, which leaves the choice of the target database to the wizard.
bool DuplicateObject(TIFDatabase* source, int32_t kind, const QString& name, const QString& ownerName)
{
    return RunDuplicateWizard(source, nullptr, kind, name, ownerName);
}

bool DuplicateObjectTo(TIFDatabase* source, TIFDatabase* target, int32_t kind, const QString& name,
                       const QString& ownerName)
{
    return RunDuplicateWizard(source, target, kind, name, ownerName);
}

// Starts with tables as the kind and no name, so the user picks the object in the wizard.
bool DuplicateObjectInDatabase(TIFDatabase* database)
{
    return RunDuplicateWizard(database, nullptr, nkTable, {}, {});
}

// Registers the wizard and the three commands that open it. Call it before any of these commands
// is used, as the functions above reach the wizard only through its registered creator.
void InstallDuplicateWizard()
{
    // The main window's command gets the wizard to show.
    RegisterFormCreator(creators::kDuplicateObject, [](TOwnerRequest& request) -> QObject* {
        return CreateForm<TfmIBDuplicateWizard>(qobject_cast<QWidget*>(request.Owner));
    });
    // Shared by the two commands below. Errors end here in a message, and request.Changed keeps
    // the value it came with. The later lambdas hold this one by value, because they outlive this
    // function.
    auto run = [](TDuplicateRequest& request, bool to) {
        try {
            auto* source = qobject_cast<TIFDatabase*>(request.Database);
            auto* target = to ? qobject_cast<TIFDatabase*>(request.Target) : nullptr;
            request.Changed = to ? DuplicateObjectTo(source, target, request.Kind, request.Name, request.TableName)
                                 : DuplicateObject(source, request.Kind, request.Name, request.TableName);
        } catch (const std::exception& error) {
            ErrorMessage(QString::fromUtf8(error.what()));
        }
    };
    RegisterFormCreator(creators::kDuplicateObjectOf, [run](TDuplicateRequest& request) -> QObject* {
        run(request, false);
        // These creators serve as commands: they show the wizard themselves and answer through
        // request.Changed, so there is no form to hand back.
        return nullptr;
    });
    RegisterFormCreator(creators::kDuplicateObjectTo, [run](TDuplicateRequest& request) -> QObject* {
        run(request, true);
        return nullptr;
    });
    RegisterFormCreator(creators::kDuplicateObjectInDatabase, [](TDuplicateRequest& request) -> QObject* {
        request.Changed = DuplicateObjectInDatabase(qobject_cast<TIFDatabase*>(request.Database));
        return nullptr;
    });
}

} // namespace harlock
