/*
 * Edits triggers in two windows, one for table and view triggers and one for database and DDL
 * triggers, over a shared base that holds position, active flag, event set, variables and
 * messages. Data goes both ways: the controls are formatted into header and declaration lines for
 * the definition text, and edited text is parsed into a TParsedTrigger that is shown in the
 * controls again. Controls set from code are covered by FEventLock, the change-handler lock or
 * blocked signals, so that they do not count as user edits. The functions at the end find or
 * create the windows and register them as openers.
 */
#include "objeditors/TriggerViewF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggerParsing.h"
#include "ibmodel/IBTriggerTexts.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "objeditors/ExplorerFm.h"
#include "objeditors/OperationsFm.h"
#include "objeditors/SmallObjectEditors.h"
#include "servers/BaseServer.h"
#include "servers/DBToolWindows.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFExplorerActions.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/BaseCompileF.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Together with DatabaseEvents this splits the event set in three: row events, database events,
// and whatever lies outside both masks, which TfmDBTriggerView::ValidateHeader takes as DDL
// events.
constexpr TTriggerEvents RowEvents =
    TriggerEventBit(teInsert) | TriggerEventBit(teUpdate) | TriggerEventBit(teDelete);
constexpr TTriggerEvents DatabaseEvents =
    TriggerEventBit(teConnect) | TriggerEventBit(teDisconnect) | TriggerEventBit(teTransactionStart) |
    TriggerEventBit(teTransactionCommit) | TriggerEventBit(teTransactionRollback);
constexpr int MessageImage = 265;

// The editor's names stand in their stored form; a quoted one is dequoted.
QString StoredName(const QString& typed)
{
    const QString name = typed.trimmed();
    return IsQuotedName(name) ? DequoteName(name) : name;
}

// The database's light list entry of a table or view trigger, the list read again once when
// the name is missing.
TIFListItem* FindTriggerItem(TIFDatabase* database, const QString& name)
{
    // Only triggers with a table name are answered, so a database or DDL trigger of that name
    // gives nullptr, as do an empty name and a missing list.
    auto* list = database ? qobject_cast<TIFList*>(database->GetObjectCollection(ifobTrigger)) : nullptr;
    if (!list || name.isEmpty())
        return nullptr;
    // A list never read is not searched. Without a connection it cannot be read either, and the
    // result is nullptr. The search right after RunModelWork needs the refresh to be complete by
    // the time that call returns.
    TIFListItem* item = list->IsRefreshed() ? list->FindItem(name.toUtf8(), {}, -1) : nullptr;
    if (!item && database->GetConnected()) {
        RunModelWork(database, [list] { list->Refresh(); }, {}, nullptr, 300);
        item = list->FindItem(name.toUtf8(), {}, -1);
    }
    return item && !item->GetTableName().isEmpty() ? item : nullptr;
}

QStringList CollectionNames(TIFDatabase* database, int kind)
{
    QStringList names;
    auto* items = database ? qobject_cast<TMetaItemsCollection*>(database->GetObjectCollection(kind)) : nullptr;
    if (!items)
        return names;
    // System objects are left out, so they are neither offered as a relation for a new trigger nor
    // picked as the default one by NewTrigger.
    for (int32_t i = 0; i < items->Count(); ++i)
        if (auto* item = qobject_cast<TMetaObject*>(items->GetItem(i)); item && !item->GetSystem())
            names << QString::fromUtf8(item->GetName());
    return names;
}

// The collections a new trigger's name must be unique in, their names read first.
QList<TMetaNamedItemCollection*> TriggerNameCollections(TIFDatabase* database)
{
    QList<TMetaNamedItemCollection*> collections;
    // Both kinds are searched because Firebird keeps table triggers and database triggers in one
    // namespace: a table trigger may not take the name of a database trigger.
    for (int kind : {ifobTrigger, ifobDBTrigger})
        if (auto* all = qobject_cast<TMetaNamedItemCollection*>(database->GetObjectCollection(kind))) {
            auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(all);
            if (refreshable && !refreshable->IsNamesRefreshed() && database->GetConnected())
                RunModelWork(database, [refreshable] { refreshable->RefreshNames(); }, {}, nullptr, 300);
            // Names that could not be read take no part (no server round trip here).
            if (!refreshable || refreshable->IsNamesRefreshed())
                collections.append(all);
        }
    return collections;
}

// The trigger text from its header, the body template's declarations and its body.
QString AssembleTriggerText(TIFDatabase* database, const QString& createLine, const QStringList& header,
                            const QString& bodyTemplate)
{
    // SplitSourceAtAs works on this copy: it hands back the part before the body and leaves the
    // rest in it. When that part is blank, a bare AS line is written instead, so the header is
    // always followed by something before the body.
    QString body = bodyTemplate;
    const QString declarations = SplitSourceAtAs(body, database);
    RemoveDbKeyColumn(body, false);
    QString text = createLine + QStringLiteral("\r\n") + LinesText(header);
    if (!declarations.trimmed().isEmpty())
        text += declarations.trimmed() + QStringLiteral("\r\n");
    else
        text += QStringLiteral("AS\r\n");
    return text + body.trimmed() + QLatin1Char(';');
}

// The tag carries the event to the click handler. The row event boxes use it as the event number
// itself, the database event boxes as an offset from teConnect, so the tags must follow the order
// of the event constants.
QCheckBox* MakeBox(QWidget* parent, const char* name, const char* id, const char* caption, int tag)
{
    auto* box = Named(name, new QCheckBox(Loc(id, caption), parent));
    box->setProperty("Tag", tag);
    return box;
}

// A parse of the visual editor's parts on copies, in a worker.
class TTriggerParseJob : public TPsqlParseJob {
public:
    // Deletes only the database copy; Variables was created on that copy in CreateParseJob and
    // must not be used after the job is gone.
    ~TTriggerParseJob() override { delete Database; }
    void Run() override
    {
        // The kind decides the parser: a database or DDL trigger has no relation to read, so
        // Relation and Relations play no part in that branch.
        if (DatabaseTrigger) {
            Success = ParseDBTriggerSource(Database, Header, Declarations, Error, Parsed, Name, Variables, Body);
            return;
        }
        Success = ParseTriggerSource(Database, Header, Declarations, Error, Parsed, Name, Relation, Variables, Body);
        // The relation is known only after a successful parse, so the check comes second and turns
        // the success into an error at position 0, 0. With Relations holding ORDERS and ITEMS, a
        // text for CUSTOMERS fails here.
        if (Success && !Relations.isEmpty() && !Relations.contains(Parsed.TableName)) {
            Success = false;
            Error = TPrecompilerError{UnknownRelationText(Parsed.TableName), 0, 0};
        }
    }
    static QString UnknownRelationText(const QString& relation)
    {
        return Loc("idsPrecompilerError", "Precompiler Error: %s")
            .replace(QStringLiteral("%s"), Loc("sUnknownTrigTable", "Unknown trigger table - %s.")
                                               .replace(QStringLiteral("%s"), relation));
    }
    TIFDatabase* Database = nullptr;
    TIFParameters* Variables = nullptr;
    QStringList Header, Body, Declarations;
    // The relations a new table trigger may name; empty for no check.
    QStringList Relations;
    QString Name, Relation;
    bool DatabaseTrigger = false;
    TParsedTrigger Parsed;
};

} // namespace

// ---- the texts

const QList<TDDLEventItem>& DDLEventItems()
{
    // The index in this list is also the index of the check box in gbDDLEvent, because the
    // captions are filled from it and the checked flags are read by position. The tags have a gap:
    // 13 to 15 are not used, which DDLItemEventBit closes.
    static const QList<TDDLEventItem> items = {
        {1, "CREATE TABLE"},      {2, "ALTER TABLE"},       {3, "DROP TABLE"},
        {4, "CREATE PROCEDURE"},  {5, "ALTER PROCEDURE"},   {6, "DROP PROCEDURE"},
        {7, "CREATE FUNCTION"},   {8, "ALTER FUNCTION"},    {9, "DROP FUNCTION"},
        {10, "CREATE TRIGGER"},   {11, "ALTER TRIGGER"},    {12, "DROP TRIGGER"},
        {16, "CREATE EXCEPTION"}, {17, "ALTER EXCEPTION"},  {18, "DROP EXCEPTION"},
        {19, "CREATE VIEW"},      {20, "ALTER VIEW"},       {21, "DROP VIEW"},
        {22, "CREATE DOMAIN"},    {23, "ALTER DOMAIN"},     {24, "DROP DOMAIN"},
        {25, "CREATE ROLE"},      {26, "ALTER ROLE"},       {27, "DROP ROLE"},
        {28, "CREATE INDEX"},     {29, "ALTER INDEX"},      {30, "DROP INDEX"},
        {31, "CREATE SEQUENCE"},  {32, "ALTER SEQUENCE"},   {33, "DROP SEQUENCE"},
        {34, "CREATE USER"},      {35, "ALTER USER"},       {36, "DROP USER"},
        {37, "CREATE COLLATION"}, {38, "DROP COLLATION"},   {39, "ALTER CHARACTER SET"},
        {40, "CREATE PACKAGE"},   {41, "ALTER PACKAGE"},    {42, "DROP PACKAGE"},
        {43, "CREATE PACKAGE BODY"}, {44, "DROP PACKAGE BODY"}, {45, "CREATE MAPPING"},
        {46, "ALTER MAPPING"},    {47, "DROP MAPPING"},
    };
    return items;
}

// Maps a tag to its event number by closing the gap after 12: tag 12 gives teAnyDDLStatement + 12,
// tag 16 gives teAnyDDLStatement + 13, and the last tag, 47, gives teAnyDDLStatement + 44. A new
// item must keep these numbers free of overlap.
int DDLItemEventBit(int tag)
{
    return (tag <= 12 ? tag : tag - 3) + teAnyDDLStatement;
}

// Collects the checked items by their index; an index missing from the list counts as unchecked.
// When every item is checked, the result is the single "any DDL statement" bit instead of the
// separate ones, the form that DDLItemChecked recognises.
TTriggerEvents DDLEventsFromItems(const QList<bool>& checked)
{
    const QList<TDDLEventItem>& items = DDLEventItems();
    TTriggerEvents events = 0;
    bool all = !items.isEmpty();
    for (int i = 0; i < items.size(); ++i) {
        if (checked.value(i))
            events |= TriggerEventBit(DDLItemEventBit(items[i].Tag));
        else
            all = false;
    }
    return all ? TriggerEventBit(teAnyDDLStatement) : events;
}

// Reverses DDLEventsFromItems for one box. The "any" bit standing alone checks each box; otherwise
// the item's own bit decides, so an empty set leaves the boxes unchecked.
bool DDLItemChecked(TTriggerEvents events, int tag)
{
    return events == TriggerEventBit(teAnyDDLStatement) || (events & TriggerEventBit(DDLItemEventBit(tag)));
}

// Proposes a name and returns the position after the last trigger that fires at the same time for
// a shared event. It returns 0 and leaves the name as it was when the relation is empty or is
// neither table nor view. Callers must have read the relation's triggers before, since this counts
// only those already loaded.
int ProposeTriggerNameAndPosition(TIFDatabase* database, const QString& relation, bool before,
                                  QString& name, TTriggerEvents events, bool* isView)
{
    // Cleared before the early returns, so the caller never keeps the answer for an earlier
    // relation.
    if (isView)
        *isView = false;
    if (!database || relation.isEmpty())
        return 0;
    TIFTable* table = database->FindTable(relation.toUtf8(), false);
    TIFMetaItem* view = table ? nullptr : database->FindView(relation.toUtf8(), false);
    if (!table && !view)
        return 0;
    if (isView)
        *isView = view != nullptr;
    const int64_t type = EncodeTriggerType(before, events);
    // Types 1 to 6 are the single-event ones, and the settings hold a name for each at index type
    // - 1, so 0 to 5. For another type, such as one that combines events, the name passed in is
    // the starting point.
    if (type >= 1 && type <= 6)
        if (TIBAppSettings* settings = GetAppSettings()) {
            const QByteArray proposal =
                view ? settings->GetViewTriggerName(int32_t(type - 1)) : settings->GetTableSubItemName(int32_t(type - 1));
            if (!proposal.isEmpty())
                name = QString::fromUtf8(proposal);
        }
    // The order matters: the owner's name is put in first, then the case is changed, and
    // uniqueness is tested last, on the very name that will be used. Changing the case after the
    // test could bring back a collision.
    name = ReplaceOwnerName(name, relation);
    if (database->IsCapitalizingNames())
        name = name.toUpper();
    name = MakeNameUniqueInCollections(TriggerNameCollections(database), name);
    // Starting at -1 makes the first trigger land on 0. One shared event is enough to count: with
    // BEFORE INSERT triggers at 0 and 5, a new BEFORE INSERT OR UPDATE trigger gets 6, while AFTER
    // INSERT triggers are ignored.
    int position = -1;
    if (TIFTriggers* triggers = TableOrViewTriggers(table ? static_cast<QObject*>(table) : view))
        for (int32_t i = 0; i < triggers->Count(); ++i) {
            TIFTrigger* trigger = triggers->GetItem(i);
            if (trigger->GetBefore() == before && (trigger->GetEvents() & events))
                position = std::max(position, int(trigger->GetPosition()));
        }
    return position + 1;
}

QString BuildNewTriggerText(TIFDatabase* database, const QString& name, const QString& relation,
                            int position, bool before, TTriggerEvents events, bool isView)
{
    QStringList header;
    FormatTriggerTypeClause(false, before, events, header, position);
    // Views and tables have separate body templates. A blank template, or no settings at all,
    // falls back to an empty BEGIN ... END block, so the text always has a body.
    TIBAppSettings* settings = GetAppSettings();
    QString body = settings ? settings->GetBodyTemplate(isView ? ogViews : ogTables) : QString();
    if (body.trimmed().isEmpty())
        body = QStringLiteral("BEGIN\r\n  /* Trigger body */\r\nEND");
    return AssembleTriggerText(database,
                               QStringLiteral("CREATE TRIGGER %1 FOR %2")
                                   .arg(QuoteName(database, name), QuoteName(database, relation)),
                               header, body);
}

QString BuildTriggerDescriptionStatement(TIFDatabase* database, const QString& name,
                                         const QString& relation, const QString& description)
{
    // Callers pass the names as they stand in the edit fields, perhaps quoted, so both go through
    // StoredName first. A database trigger passes an empty relation.
    return TriggerCommentStatement(database, StoredName(name), StoredName(relation), description, false);
}

// ---- the common base

TfmTriggerObject::TfmTriggerObject(QWidget* parent) : TfmDBObjectWithError(parent)
{
    edName->setMaxLength(63);
    Pages->setTabText(Pages->indexOf(tsParameters), Loc("sVariablesTab", "&Variables"));
    // The trigger's controls between the name row and the variables.
    paTrigger = Named("paTrigger", new QWidget(paObject));
    // Index 1 puts the panel under the name row. It is still empty here: the derived constructors
    // create rgType, fill gbEvent and place the shared controls in the grid.
    if (auto* header = qobject_cast<QVBoxLayout*>(paObject->layout()))
        header->insertWidget(1, paTrigger);
    auto* grid = new QGridLayout(paTrigger);
    grid->setContentsMargins(0, 2, 0, 2);
    gbEvent = Named("gbEvent", new QGroupBox(Loc("sOnEvent", " On event "), paTrigger));
    laPos = Named("laPos", new QLabel(Loc("sPosition", "Position"), paTrigger));
    edPos = Named("edPos", new QSpinBox(paTrigger));
    // Below 0 too, so that a typed negative position is reported rather than clamped.
    edPos->setRange(-32768, 32767);
    laPos->setBuddy(edPos);
    chActive = Named("chActive", new QCheckBox(Loc("sIsActive", "Is &active"), paTrigger));
    chActive->setChecked(true);

    tsMessages = new QWidget;
    tsMessages->setObjectName(QStringLiteral("tsMessages"));
    auto* messages = Unpadded(new QVBoxLayout(tsMessages));
    tlMessages = new TcxTreeList(tsMessages, QStringLiteral("tlMessages"));
    tlMessagesMessage = tlMessages->CreateColumn(Loc("sMessage", "Message"), QStringLiteral("tlMessagesMessage"));
    tlMessagesMessage->SetWidth(600);
    tlMessages->SetShowHeader(false);
    tlMessages->SetEditing(false);
    if (TdmImages* images = dmImages())
        tlMessages->SetImages(images->ImageList);
    messages->addWidget(tlMessages);
    Pages->insertTab(Pages->indexOf(tsParameters) + 1, tsMessages, Loc("sMessagesTab", "&Messages"));
    // Hidden until UpdateMessagesTab finds an existing system trigger.
    Pages->setTabVisible(Pages->indexOf(tsMessages), false);

    InsertPanelTab(Pages->indexOf(tsDDL) + 1, tsOperations, "tsOperations", paOperations,
                   "paOperations", Loc("sOperationsTab", "Op&erations"));

    aCompile = ObjectActions()->Find(QStringLiteral("aCompile"));
    if (aCompile)
        aCompile->SetHint(Loc("sCompileTrigger", "Compile Trigger"));
    aDebug->SetCaption(Loc("sDebugTrigger", "Debug Trigger"));
    aDebug->SetHint(Loc("sDebugTrigger", "Debug Trigger"));
    // Messages and operations are filled when their tab is opened, not when the object loads.
    // LoadMessages keeps its own flag and reads once per load, while the operations are refreshed
    // at each visit.
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
        if (Pages->currentWidget() == tsMessages)
            LoadMessages();
        else if (Pages->currentWidget() == tsOperations && GetDatabase())
            RefreshOperations();
    });
    // Neither this connection nor the next one looks at FEventLock. Code that sets the position or
    // the active box must therefore block their signals, as BeginLoad does, or lock the change
    // handlers, as ShowParsedTrigger does.
    connect(edPos, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
    connect(chActive, &QCheckBox::toggled, this, [this] { ControlChanged(); });
}

TfmTriggerObject::~TfmTriggerObject()
{
    // The callback is cut first, so the parameter frame cannot call into this window while its
    // variables are being deleted.
    if (ParameterFrame())
        ParameterFrame()->OnParamsChanged = nullptr;
    delete FOperations;
    FOperations = nullptr;
    FreeVariables();
}

void TfmTriggerObject::FreeVariables()
{
    // Called from the destructor and before each new collection is made; deleting a null pointer
    // does nothing, so a window that never had variables is fine.
    delete FVariables.data();
}

void TfmTriggerObject::InitHelpContext()
{
    TfmDBObjectWithError::InitHelpContext();
    tsOperations->setProperty("HelpContext", 35);
}

bool TfmTriggerObject::IsObjectTabActive() const
{
    return TfmDBObjectWithError::IsObjectTabActive() || Pages->currentWidget() == tsOperations;
}

void TfmTriggerObject::SetDatabase(TMetaDatabase* database)
{
    TfmDBObjectWithError::SetDatabase(database);
    TIFDatabase* db = GetTargetDatabase();
    TBaseServer* server = GetBaseServer();
    QString caption = server ? server->GetKindPluralCaption(nkVariable) : QString();
    if (caption.isEmpty())
        caption = Loc("sVariables", "Variables");
    // From Firebird 2 on the tab also covers cursors, and its title becomes, for example,
    // "Variables / Cursors". The ampersand set below makes the first letter the access key, so the
    // server's caption is used without one.
    if (db && db->IsFirebird2OrLater())
        caption += QStringLiteral(" / ") + Loc("sCursors", "Cursors");
    Pages->setTabText(Pages->indexOf(tsParameters), QLatin1Char('&') + caption);
}

bool TfmTriggerObject::ValidateHeader(QString& fieldCaption, bool focus)
{
    if (!TfmDBObjectWithError::ValidateHeader(fieldCaption, focus))
        return false;
    // The spin box accepts negative values on purpose, and this is where they are refused: -1
    // makes the check fail with the label's text as the field name, and the focus goes to the
    // field if the caller asks for it.
    if (edPos->value() >= 0)
        return true;
    fieldCaption = laPos->text();
    if (focus) {
        Pages->setCurrentWidget(tsObject);
        edPos->setFocus();
    }
    return false;
}

void TfmTriggerObject::ClearDeclarations()
{
    TfmDBObjectWithError::ClearDeclarations();
    FDeclarations.clear();
}

void TfmTriggerObject::BuildDeclarations()
{
    // Header and declarations are rebuilt from the controls, so earlier header lines are dropped
    // first. FormatHeader comes from the derived class, and GetParameterList is called for its
    // side effect: it creates the variables when there are none yet.
    HeaderText().clear();
    FormatHeader(HeaderText());
    GetParameterList(2);
    BuildVariableDeclarations(FVariables.data(), FDeclarations);
}

void TfmTriggerObject::UpdateEditorIdentifiers()
{
    QStringList& names = frmEdit->ExtraNames();
    // Cleared before the check, so that leaving the visual editor also takes the variable names
    // away from the text editor; there the declarations are part of the text itself.
    names.clear();
    if (!IsVisualEditor() || !FVariables)
        return;
    for (int32_t i = 0; i < FVariables->Count(); ++i)
        names << QString::fromUtf8(FVariables->GetItem(i)->GetName());
}

void TfmTriggerObject::StartDebugger(const QString& text)
{
    TDebugRequest request;
    request.Owner = this;
    request.Database = GetTargetDatabase();
    request.Kind = GetObjectKind();
    request.Name = GetObjectName();
    request.Text = text;
    CallCreator(creators::kDebugWindow, request);
}

bool TfmTriggerObject::SplitSourceText(QString& name, QString& description, TPrecompilerError& error)
{
    Q_UNUSED(description);
    // The parser fills the variable collection, so it has to exist before the derived
    // ParseTriggerText runs.
    GetParameterList(2);
    TParsedTrigger parsed;
    if (!ParseTriggerText(parsed, name, error))
        return false;
    // The parsed name replaces the caller's only on success. After a failed parse the controls
    // keep their last values.
    name = parsed.TriggerName;
    ShowParsedTrigger(parsed);
    UpdateEditorIdentifiers();
    return true;
}

void TfmTriggerObject::ShowParsedTrigger(const TParsedTrigger& parsed)
{
    // Three controls are set in a row, and each would otherwise report a user change. The guard
    // unlocks on every way out, after ShowParsedFiring has shown the firing time and, for a table
    // trigger, the relation.
    LockChangeHandlers();
    const auto unlock = qScopeGuard([this] { UnlockChangeHandlers(); });
    SetEventSet(parsed.Events);
    chActive->setChecked(parsed.Active);
    edPos->setValue(parsed.Position);
    ShowParsedFiring(parsed);
}

// Packs the visual editor's parts into a job that a worker can parse without touching this window.
// It returns nullptr without a database or project. Whatever the worker needs from the controls
// must be copied here, while still in the window's thread.
std::shared_ptr<TPsqlParseJob> TfmTriggerObject::CreateParseJob()
{
    TIFDatabase* source = GetTargetDatabase();
    if (!source || !Project())
        return nullptr;
    BuildDeclarations();
    auto job = std::make_shared<TTriggerParseJob>();
    job->Database = CreateParseDatabaseCopy(source);
    // The job gets its own collection on the copied database, filled from FVariables; the parser
    // writes its variables there, and ApplyParseJob brings them back.
    job->Variables = TIFParameters::Create<TIFContextVariable>(job->Database);
    job->Variables->Assign(FVariables.data());
    job->Header = HeaderText();
    job->Declarations = FDeclarations;
    SetLinesText(job->Body, frmEdit->GetText());
    job->Name = edName->text().trimmed();
    job->DatabaseTrigger = GetObjectKind() == ogDBTriggers;
    PrepareParseJob(job->Relation, job->Relations);
    // The worker owns the copies from here on.
    job->Database->moveToThread(nullptr);
    return job;
}

void TfmTriggerObject::ApplyParseJob(TPsqlParseJob* base)
{
    // The cast is unchecked: it relies on the job having been made by this class's CreateParseJob.
    auto* job = static_cast<TTriggerParseJob*>(base);
    HeaderText() = job->Header;
    FDeclarations = job->Declarations;
    BodyText() = job->Body;
    // The contents are assigned rather than the pointer taken, because the job's collection lives
    // on the database copy that the job deletes.
    FVariables->Assign(job->Variables);
    ShowParsedTrigger(job->Parsed);
}

QString TfmTriggerObject::GetBodyCaption() const
{
    return Loc("sTriggerBody", "Trigger body");
}

int TfmTriggerObject::GetParameterFrameKind() const
{
    return TParameterFrame::pfVariables;
}

int TfmTriggerObject::GetHeaderLineCount() const
{
    // HeaderText has no const form, hence the cast; nothing is changed. Two header lines and three
    // declaration lines give 5.
    auto* self = const_cast<TfmTriggerObject*>(this);
    return int(self->HeaderText().size() + FDeclarations.size());
}

void TfmTriggerObject::CreateParameterCollections()
{
    TIFDatabase* db = Project();
    if (!db)
        return;
    // The old collection goes before the new one is made for the current project. Without a
    // project the method has returned already and the old one stays.
    FreeVariables();
    FVariables = TIFParameters::Create<TIFContextVariable>(db);
}

TIFParameters* TfmTriggerObject::GetParameterList(int index)
{
    // Creates the collection on first use, which is why other methods call this before touching
    // FVariables. Only index 2, the variables, exists for a trigger; other indexes give nullptr,
    // and so does index 2 while there is no project to create them for.
    if (!FVariables)
        CreateParameterCollections();
    return index == 2 ? FVariables.data() : nullptr;
}

QString TfmTriggerObject::GetParameterGroupCaption() const
{
    if (ParameterFrame() && ParameterFrame()->ActivePageIndex() == TParameterFrame::ppVariables)
        return Loc("sVariable", "Variable");
    return Loc("sCursors", "Cursors");
}

void TfmTriggerObject::ApplyToMetaItem(TMetaObject* object)
{
    // The firing time is set before the base class applies its part; the rest of the trigger's
    // fields follow after it.
    if (auto* trigger = qobject_cast<TIFContextTrigger*>(object))
        trigger->SetBefore(CurrentBefore());
    TfmDBObjectWithError::ApplyToMetaItem(object);
    auto* trigger = qobject_cast<TIFContextTrigger*>(object);
    if (!trigger)
        return;
    GetParameterList(2);
    trigger->SetEvents(FEvents);
    trigger->SetPosition(edPos->value());
    trigger->SetInactive(!chActive->isChecked());
    trigger->SetParameters(0, FVariables);
    // The declarations are made again from the variables, so an edit in the grid reaches the
    // object even if no text was built since. RebuildHeader stays last, after events, position,
    // active state and declarations have been set.
    BuildVariableDeclarations(FVariables.data(), FDeclarations);
    trigger->SetDeclare(FDeclarations);
    trigger->RebuildHeader();
}

bool TfmTriggerObject::IsSystemTrigger(TMetaObject* object) const
{
    return object && (object->GetSystem() || IsSystemObjectName(object->GetName()));
}

void TfmTriggerObject::UpdateMessagesTab(TMetaObject* object)
{
    Pages->setTabVisible(Pages->indexOf(tsMessages), IsExistingObject() && IsSystemTrigger(object));
}

void TfmTriggerObject::LoadFromObject(TMetaObject* object)
{
    if (auto* trigger = qobject_cast<TIFContextTrigger*>(object)) {
        // Changing rgType would run its OnChange and mark the trigger as modified; the lock turns
        // that into nothing.
        ++FEventLock;
        rgType->SetItemIndex(trigger->GetBefore() ? 0 : 1);
        --FEventLock;
        SetEventSet(trigger->GetEvents());
        chActive->setChecked(!trigger->GetInactive());
        edPos->setValue(trigger->GetPosition());
        GetParameterList(2);
        // A trigger can have declaration lines but no variable objects yet. Analyze is run in that
        // case, before the variables are copied; otherwise the variables grid could stay empty for
        // a trigger that declares some.
        if (trigger->GetVariables()->Count() == 0 && !trigger->GetDeclare().isEmpty())
            trigger->Analyze();
        FVariables->Assign(trigger->GetVariables());
        FDeclarations = trigger->GetDeclare();
        // The messages shown belong to the previous object, so the flag is cleared. If their tab
        // is already in front, no tab change will come to load them, which is why LoadMessages is
        // called at the end.
        FMessagesLoaded = false;
        UpdateMessagesTab(object);
    }
    TfmDBObjectWithError::LoadFromObject(object);
    if (Pages->currentWidget() == tsMessages)
        LoadMessages();
}

void TfmTriggerObject::LoadMessages()
{
    if (FMessagesLoaded || !IsExistingObject())
        return;
    auto* trigger = qobject_cast<TIFContextTrigger*>(FindProjectObject(GetObjectName()));
    if (!trigger)
        return;
    // The flag is set only after the texts were shown. When the trigger is not found in the
    // project, it stays clear and the next visit to the tab tries again.
    ShowMessages(trigger->GetMessageTexts());
    FMessagesLoaded = true;
}

void TfmTriggerObject::ShowMessages(const QStringList& texts)
{
    tlMessages->BeginUpdate();
    tlMessages->Clear();
    for (const QString& text : texts) {
        TcxTreeListNode* node = tlMessages->Add();
        // A row shows at most the first 78 characters. DefinitionMessages reads the rows back, so
        // the definition text gets the same shortened form.
        node->SetTexts(0, text.left(78));
        node->SetImageIndex(MessageImage);
    }
    tlMessages->EndUpdate();
    if (tlMessages->Count() > 0)
        tlMessages->SetFocusedNode(tlMessages->Items(0));
}

void TfmTriggerObject::RefreshObjectTab()
{
    FMessagesLoaded = false;
    TfmDBObjectWithError::RefreshObjectTab();
    if (Pages->currentWidget() == tsMessages)
        LoadMessages();
}

bool TfmTriggerObject::CurrentBefore() const
{
    return rgType->ItemIndex() == 0;
}

// The base part sets only the firing time. The lock is a counter, so TfmViewTrigger can hold it
// around this call and keep it after this guard has released its own share.
void TfmTriggerObject::ShowParsedFiring(const TParsedTrigger& parsed)
{
    ++FEventLock;
    const auto unlock = qScopeGuard([this] { --FEventLock; });
    rgType->SetItemIndex(parsed.Before ? 0 : 1);
}

// Two kinds of "none" are kept apart: no value means that the option is off, and the DDL builder
// gets a null pointer; an empty list means that the option is on but the Messages tab holds no
// rows.
std::optional<QStringList> TfmTriggerObject::DefinitionMessages(const TIFDatabase* db) const
{
    if (!db->HasDefinitionOption(odoShowTriggerMessages))
        return std::nullopt;
    QStringList messages;
    for (int i = 0; i < tlMessages->Count(); ++i)
        if (const QString text = tlMessages->Items(i)->Texts(0); !text.isEmpty())
            messages << text;
    return messages;
}

// Must be paired with EndLoad. The position and active controls are silenced by blocking their
// signals, since their connections do not check FEventLock; the lock covers the event boxes, the
// type group and the relation list.
void TfmTriggerObject::BeginLoad()
{
    TfmDBObjectWithError::BeginLoad();
    edPos->blockSignals(true);
    chActive->blockSignals(true);
    ++FEventLock;
}

void TfmTriggerObject::EndLoad()
{
    // Never goes below 0: the handlers run only at exactly 0, so a count of -1 after an unpaired
    // call would silence them for good.
    if (FEventLock > 0)
        --FEventLock;
    edPos->blockSignals(false);
    chActive->blockSignals(false);
    TfmDBObjectWithError::EndLoad();
}

void TfmTriggerObject::AfterObjectSaved(const QString& oldName)
{
    TfmDBObjectWithError::AfterObjectSaved(oldName);
    if (ObjectEditorExplorerHooks().RefreshObjectNode)
        ObjectEditorExplorerHooks().RefreshObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
}

void TfmTriggerObject::RefreshOperations()
{
    RefreshOperationsFrame(FOperations, paOperations);
}

void TfmTriggerObject::FillExplorerNodes(int32_t kind, TcxTreeList* tree)
{
    // Fills only the folders that hold variables or cursors. A negative kind fills them all,
    // another value only the folder whose image index equals it.
    for (int i = 0; i < tree->Count(); ++i) {
        TcxTreeListNode* folder = tree->Items(i);
        const int folderKind = folder->ImageIndex();
        if ((kind < 0 || folderKind == kind) &&
            (folderKind == nkVariable || folderKind == nkVariablesOther || folderKind == nkCursor))
            FillParameterNodes(folder, FVariables.data(), folderKind);
    }
}

uint32_t TfmTriggerObject::GetExplorerObjectTypes() const
{
    return 0;
}

// ---- the table and view trigger editor

TfmViewTrigger::TfmViewTrigger(QWidget* parent) : TfmTriggerObject(parent)
{
    setObjectName(QStringLiteral("fmViewTrigger"));
    setWindowTitle(Loc("sTrigger", "Trigger"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sTriggerTab", "Tri&gger"));
    auto* grid = qobject_cast<QGridLayout*>(paTrigger->layout());
    laTable = Named("laTable", new QLabel(Loc("sForTable", "For table"), paTrigger));
    tlcTable = new TcxImageComboBox(paTrigger, QStringLiteral("tlcTable"));
    if (TdmImages* images = dmImages())
        tlcTable->SetImages(images->ImageList);
    tlcTable->setMinimumWidth(220);
    laTable->setBuddy(tlcTable);
    auto* events = new QHBoxLayout(gbEvent);
    chInsert = MakeBox(gbEvent, "chInsert", "sInsertEvent", "&Insert", 0);
    chUpdate = MakeBox(gbEvent, "chUpdate", "sUpdateEvent", "&Update", 1);
    chDelete = MakeBox(gbEvent, "chDelete", "sDeleteEvent", "D&elete", 2);
    for (QCheckBox* box : {chInsert, chUpdate, chDelete}) {
        events->addWidget(box);
        // The toggled signal also comes from setChecked, so without the lock test ShowEvents would
        // run the handler again for each box it sets.
        connect(box, &QCheckBox::toggled, this, [this, box] {
            if (FEventLock == 0)
                chInsertPropertiesChange(box);
        });
    }
    rgType = new TcxRadioGroup(paTrigger, QStringLiteral("rgType"), Loc("sTriggerType", " Type "));
    rgType->SetItems({Loc("sBefore", "&Before"), Loc("sAfter", "&After")});
    rgType->SetColumns(2);
    rgType->SetItemIndex(0);
    rgType->OnChange = [this](TcxRadioGroup*) {
        if (FEventLock == 0)
            ControlChanged();
    };
    grid->addWidget(laTable, 0, 0);
    grid->addWidget(tlcTable, 0, 1, 1, 2);
    grid->addWidget(rgType, 1, 0, 1, 2);
    grid->addWidget(gbEvent, 1, 2);
    grid->addWidget(laPos, 2, 0);
    grid->addWidget(edPos, 2, 1);
    grid->addWidget(chActive, 2, 2);
    grid->setColumnStretch(3, 1);
    // The handler proposes a new name and position, so it must run only for the user's own choice,
    // not while the list is filled or a loaded trigger's relation is selected.
    connect(tlcTable, &QComboBox::currentIndexChanged, this, [this] {
        if (FEventLock == 0)
            cbTablePropertiesEditValueChanged();
    });
    // The header keeps room for the trigger's controls above the variables.
    paTrigger->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    paObject->setMinimumHeight(paTrigger->sizeHint().height() + 200);
}

const TEditedKind* TfmViewTrigger::EditedKind() const
{
    static const TEditedKind kind{ogTriggers, ifobTrigger, "sTrigger",
                                  "Trigger",  nkTrigger,   "triggers"};
    return &kind;
}

void TfmViewTrigger::InitHelpContext()
{
    TfmTriggerObject::InitHelpContext();
    HelpContext = 5611;
    tsObject->setProperty("HelpContext", 5613);
    tsParameters->setProperty("HelpContext", 5613);
    tsMessages->setProperty("HelpContext", 5614);
}

void TfmViewTrigger::ShowSQLHelp()
{
    ShowSqlHelpTopic(5);
}

TRefreshableMetaCollection* TfmViewTrigger::GetKindCollection() const
{
    // Looks in the window's project, while GetObjectCollection below looks in the registered
    // database. Both depend on FRelation, so the relation must be known before the trigger itself
    // can be found.
    return TableOrViewTriggers(FindTableOrView(Project(), FRelation));
}

uint32_t TfmViewTrigger::GetRelatedObjectTypes() const
{
    return TfmTriggerObject::GetRelatedObjectTypes() | (1u << ifobTable) | (1u << ifobView);
}

TMetaItemsCollection* TfmViewTrigger::GetObjectCollection()
{
    TIFDatabase* db = GetTargetDatabase();
    TIFTriggers* triggers = TableOrViewTriggers(FindTableOrView(db, FRelation));
    if (triggers && db->GetConnected() && !triggers->IsNamesRefreshed())
        RunWindowWork([triggers] { triggers->RefreshNames(); });
    return triggers;
}

bool TfmViewTrigger::FindObjectInDatabase(const QString& name)
{
    // Besides answering whether the trigger exists, this takes its relation from the list. A
    // missing trigger leaves FRelation as it was.
    TIFListItem* item = FindTriggerItem(GetTargetDatabase(), name);
    if (item)
        FRelation = QString::fromUtf8(item->GetTableName());
    return item != nullptr;
}

void TfmViewTrigger::FillRelations()
{
    TIFDatabase* db = GetTargetDatabase();
    if (!db)
        return;
    for (int kind : {ifobTable, ifobView})
        if (auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(kind));
            items && !items->IsNamesRefreshed() && db->GetConnected())
            RunWindowWork([items] { items->RefreshNames(); });
    const QStringList tables = CollectionNames(db, ifobTable);
    const QStringList views = CollectionNames(db, ifobView);
    // Filling the list changes its current index several times. Without the lock each change would
    // overwrite FRelation with whatever entry is current; instead the former relation is selected
    // again at the end.
    ++FEventLock;
    const auto unlock = qScopeGuard([this] { --FEventLock; });
    FillImageComboBox(tlcTable, tables, nkTable);
    FillImageComboBox(tlcTable, views, nkView, false);
    SelectRelation(FRelation);
}

void TfmViewTrigger::SelectRelation(const QString& name)
{
    ++FEventLock;
    const auto unlock = qScopeGuard([this] { --FEventLock; });
    // The search is exact and case-sensitive. A name not in the list gives -1, which clears the
    // selection but leaves FRelation; BuildDefinitionText then falls back to that field.
    tlcTable->setCurrentIndex(tlcTable->findText(name));
}

bool TfmViewTrigger::IsListedRelation(const QString& name) const
{
    return tlcTable->findText(name) >= 0;
}

void TfmViewTrigger::SetDatabase(TMetaDatabase* database)
{
    // Compared before the base call, which switches the database; afterwards the two would be
    // equal and the relations of the new database would not be listed.
    const bool changed = database != GetDatabase();
    TfmTriggerObject::SetDatabase(database);
    if (changed)
        FillRelations();
}

// Makes sure that the project holds the trigger's table or view with its triggers read. It does
// nothing without a relation or a connection, or when the triggers are there already, so calling
// it before each compile costs little.
void TfmViewTrigger::LoadProjectRelation()
{
    TIFDatabase* project = Project();
    TIFDatabase* db = GetTargetDatabase();
    if (!project || !db)
        return;
    if (FRelation.isEmpty() || !db->GetConnected())
        return;
    TIFTriggers* triggers = TableOrViewTriggers(FindTableOrView(project, FRelation));
    if (triggers && triggers->IsRefreshed())
        return;
    // The worker gets its own copy of the name and does not read the window's field.
    const QString relation = FRelation;
    RunWindowWork([project, relation] {
        // If the relation is not in the project, tables and views are loaded first; it is then
        // looked up a second time, because the first search found nothing to refresh.
        if (!FindTableOrView(project, relation))
            if (auto* copy = qobject_cast<TIFProject*>(project))
                copy->LoadObjects(0, (1u << ifobTable) | (1u << ifobView), 0);
        if (TIFTriggers* loaded = TableOrViewTriggers(FindTableOrView(project, relation)))
            loaded->Refresh();
    });
}

void TfmViewTrigger::LoadObjectState()
{
    // With unsaved changes in the window, the project is not read again here. Compile calls
    // LoadProjectRelation itself, whatever the state.
    if (!GetModifiedState())
        LoadProjectRelation();
    TfmTriggerObject::LoadObjectState();
}

bool TfmViewTrigger::Compile()
{
    LoadProjectRelation();
    return TfmTriggerObject::Compile();
}

void TfmViewTrigger::ShowEvents()
{
    ++FEventLock;
    const auto unlock = qScopeGuard([this] { --FEventLock; });
    chInsert->setChecked(EventSet() & TriggerEventBit(teInsert));
    chUpdate->setChecked(EventSet() & TriggerEventBit(teUpdate));
    chDelete->setChecked(EventSet() & TriggerEventBit(teDelete));
}

void TfmViewTrigger::SetEventSet(TTriggerEvents events)
{
    if (events == EventSet())
        return;
    StoreEvents(events);
    ShowEvents();
}

void TfmViewTrigger::chInsertPropertiesChange(QCheckBox* box)
{
    // The tag is the event number, so it must match teInsert, teUpdate and teDelete.
    const int event = box->property("Tag").toInt();
    TTriggerEvents events = EventSet();
    if (box->isChecked())
        events |= TriggerEventBit(event);
    else
        events &= ~TriggerEventBit(event);
    // A missing database is treated like an old server. There, checking Update while Insert is
    // checked leaves Update alone, and ShowEvents below unchecks Insert. Unchecking is not
    // restricted, so the set can become empty; ValidateHeader refuses that later.
    TIFDatabase* db = GetTargetDatabase();
    if (box->isChecked() && (!db || !db->IsFirebird15OrLater()))
        // One event per trigger before Firebird 1.5.
        events = TriggerEventBit(event);
    StoreEvents(events);
    ShowEvents();
    ControlChanged();
}

void TfmViewTrigger::cbTablePropertiesEditValueChanged()
{
    FRelation = tlcTable->currentText();
    frmEdit->setProperty("CurrentTable", FRelation);
    QString name = edName->text();
    // Uses the current firing time and events. With a single event the name from the settings
    // replaces the one typed; with several, the typed name is kept and only made unique. It also
    // records whether the relation is a view.
    const int position = ProposeTriggerNameAndPosition(GetTargetDatabase(), FRelation, CurrentBefore(), name,
                                                       EventSet(), &FRelationIsView);
    // Position and name are set under the lock, so the whole choice of a relation counts as one
    // change, reported once below.
    LockChangeHandlers();
    edPos->setValue(position);
    edName->setText(name);
    UnlockChangeHandlers();
    ControlChanged();
}

void TfmViewTrigger::FormatHeader(QStringList& header) const
{
    FormatTriggerTypeClause(!chActive->isChecked(), CurrentBefore(), EventSet(), header, edPos->value());
}

bool TfmViewTrigger::ParseTriggerText(TParsedTrigger& parsed, QString& name, TPrecompilerError& error)
{
    if (!ParseTriggerSource(Project(), HeaderText(), Declarations(), error, parsed, name, FRelation, Variables(),
                            BodyText()))
        return false;
    // The list is enabled only for a new trigger. There the text may name any relation, so it has
    // to be one of those listed; an existing trigger keeps its own and is not checked.
    if (tlcTable->isEnabled() && !IsListedRelation(parsed.TableName)) {
        FHasError = true;
        error = TPrecompilerError{TTriggerParseJob::UnknownRelationText(parsed.TableName), 0, 0};
        return false;
    }
    return true;
}

void TfmViewTrigger::PrepareParseJob(QString& relation, QStringList& relations) const
{
    relation = FRelation;
    // The same rule as in ParseTriggerText: for an existing trigger the list stays empty, and the
    // job then skips its check. The entries are read here because the worker must not touch the
    // combo box.
    if (tlcTable->isEnabled())
        for (int i = 0; i < tlcTable->count(); ++i)
            relations << tlcTable->itemText(i);
}

void TfmViewTrigger::ShowParsedFiring(const TParsedTrigger& parsed)
{
    ++FEventLock;
    const auto unlock = qScopeGuard([this] { --FEventLock; });
    TfmTriggerObject::ShowParsedFiring(parsed);
    // For a new trigger the relation written in the text wins over the one selected. The lock
    // keeps this selection from proposing another name and position over those just parsed.
    if (tlcTable->isEnabled() && !parsed.TableName.isEmpty() && parsed.TableName != FRelation) {
        FRelation = parsed.TableName;
        SelectRelation(FRelation);
    }
}

bool TfmViewTrigger::ValidateHeader(QString& fieldCaption, bool focus)
{
    if (!TfmTriggerObject::ValidateHeader(fieldCaption, focus))
        return false;
    QWidget* failed = nullptr;
    // The relation is checked before the events, and only the first missing entry is reported.
    // When both are present, failed stays null and EntryValid has nothing to point at.
    if (tlcTable->currentText().trimmed().isEmpty()) {
        fieldCaption = laTable->text();
        failed = tlcTable;
    } else if (!(EventSet() & RowEvents)) {
        fieldCaption = gbEvent->title();
        failed = gbEvent;
    }
    return EntryValid(failed, focus);
}

bool TfmViewTrigger::IsSystemTrigger(TMetaObject* object) const
{
    if (TfmTriggerObject::IsSystemTrigger(object))
        return true;
    auto* trigger = qobject_cast<TIFTrigger*>(object);
    // A trigger whose body starts with CHECK, in either case and after leading blanks, such as
    // "check (PRICE > 0)", comes from a table constraint. It counts as a system trigger here, so
    // its Messages tab is shown.
    return trigger && LinesText(trigger->GetBody()).trimmed().startsWith(QStringLiteral("CHECK"), Qt::CaseInsensitive);
}

void TfmViewTrigger::LoadFromObject(TMetaObject* object)
{
    if (auto* trigger = qobject_cast<TIFTrigger*>(object)) {
        // A trigger without a relation name does not clear the relation set when the window was
        // opened.
        if (!trigger->RelationName().isEmpty())
            FRelation = trigger->RelationName();
        SelectRelation(FRelation);
    }
    TfmTriggerObject::LoadFromObject(object);
}

void TfmViewTrigger::ObjectActionsUpdate()
{
    TfmTriggerObject::ObjectActionsUpdate();
    // An existing trigger keeps its relation.
    tlcTable->setEnabled(!IsExistingObject());
    laTable->setEnabled(!IsExistingObject());
}

void TfmViewTrigger::GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name,
                                          QString& text)
{
    TfmTriggerObject::GetNewObjectDefaults(database, source, name, text);
    // Text that the base class already supplied is kept. Otherwise a BEFORE INSERT trigger is
    // proposed: with positions 0 and 1 taken for that event, the text gets position 2.
    if (!text.isEmpty())
        return;
    const int position = ProposeTriggerNameAndPosition(database, FRelation, true, name, TriggerEventBit(teInsert),
                                                       &FRelationIsView);
    text = BuildNewTriggerText(database, name, FRelation, position, true, TriggerEventBit(teInsert),
                               FRelationIsView);
}

QString TfmViewTrigger::BuildDefinitionText() const
{
    auto* self = const_cast<TfmViewTrigger*>(this);
    TIFDatabase* db = Project();
    if (!db)
        return {};
    self->GetParameterList(2);
    std::optional<QStringList> messages = DefinitionMessages(db);
    // The list's choice comes first. FRelation steps in when nothing is selected, for example when
    // the relation is not among the listed ones.
    const QString relation = tlcTable->currentText().trimmed().isEmpty() ? FRelation : tlcTable->currentText();
    // The active flag comes before the firing time here, while BuildDBTriggerDDL takes them the
    // other way round. Both are bool, so a mix-up would compile without a warning.
    QString text = BuildTriggerDDL(db, edName->text().trimmed(), relation.trimmed(), &self->Declarations(),
                                   &self->HeaderText(), !IsBuildingSourceText(), Variables(), edPos->value(),
                                   chActive->isChecked(), CurrentBefore(), EventSet(),
                                   messages ? &*messages : nullptr, DescriptionText(),
                                   LinesText(self->BodyText()));
    const QString description = DescriptionText();
    // The comment statement is added only to the shown definition, not to the source text that is
    // edited, and only while the description has not been saved and is not blank.
    if (!IsBuildingSourceText() && db->HasDefinitionOption(odoShowDescriptions) && !self->IsDescriptionSaved() &&
        !description.trimmed().isEmpty())
        text += QStringLiteral("\r\n\r\n") +
                BuildTriggerDescriptionStatement(db, edName->text(), relation, description);
    return text;
}

void TfmViewTrigger::AfterObjectSaved(const QString& oldName)
{
    // Taken before the base class runs, so the notifications at the end name the relation this
    // save was for.
    const QString relation = FRelation;
    // The registered database's list of triggers and the relation's triggers know the change.
    if (TIFDatabase* db = GetTargetDatabase(); db && db->GetConnected()) {
        // Both collections are read again before the base class refreshes the trigger's explorer
        // node. Either may be missing, hence the tests inside the worker.
        auto* list = qobject_cast<TIFList*>(db->GetObjectCollection(ifobTrigger));
        TIFTriggers* triggers = TableOrViewTriggers(FindTableOrView(db, relation));
        RunWindowWork([list, triggers] {
            if (list)
                list->Refresh();
            if (triggers)
                triggers->Refresh();
        });
    }
    TfmTriggerObject::AfterObjectSaved(oldName);
    if (relation.isEmpty())
        return;
    const TObjectEditorExplorerHooks& hooks = ObjectEditorExplorerHooks();
    const int kind = FRelationIsView ? ogViews : ogTables;
    // The relation changed in its triggers: the explorer and the open windows follow.
    if (ExplorerActionHooks().NotifyObjectChanged)
        ExplorerActionHooks().NotifyObjectChanged(relation, kind, ogTriggers, GetDatabase());
    if (hooks.RefreshObjectNode)
        hooks.RefreshObjectNode(relation, kind, GetDatabase());
}

// ---- the database trigger editor

TfmDBTriggerView::TfmDBTriggerView(QWidget* parent) : TfmTriggerObject(parent)
{
    setObjectName(QStringLiteral("fmDBTriggerView"));
    setWindowTitle(Loc("sDBTrigger", "Database Trigger"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sDBTriggerTab", "Database Tri&gger"));
    auto* grid = qobject_cast<QGridLayout*>(paTrigger->layout());
    auto* events = new QGridLayout(gbEvent);
    chConnect = MakeBox(gbEvent, "chConnect", "sConnectEvent", "&Connect", 0);
    chDisconnect = MakeBox(gbEvent, "chDisconnect", "sDisconnectEvent", "&Disconnect", 1);
    chTransactionStart = MakeBox(gbEvent, "chTransactionStart", "sTransactionStart", "Transaction &Start", 2);
    chTransactionCommit = MakeBox(gbEvent, "chTransactionCommit", "sTransactionCommit", "Transaction C&ommit", 3);
    chTransactionRollback =
        MakeBox(gbEvent, "chTransactionRollback", "sTransactionRollback", "Transaction &Rollback", 4);
    int at = 0;
    for (QCheckBox* box : EventBoxes()) {
        // Fills the grid by columns, three boxes each: Connect, Disconnect and Transaction Start
        // go in the first, and the fourth box starts the second at row 0.
        events->addWidget(box, at % 3, at / 3);
        ++at;
        // The clicked signal comes only from the user, not from setChecked, so setting the other
        // boxes in the handler does not run it again.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            if (FEventLock == 0)
                chConnectPropertiesChange(box);
        });
    }
    gbDDLEvent = new TcxCheckGroup(paTrigger, QStringLiteral("gbDDLEvent"), Loc("sOnEvent", " On event "));
    QStringList captions;
    for (const TDDLEventItem& item : DDLEventItems())
        captions << QString::fromLatin1(item.Caption);
    gbDDLEvent->SetItems(captions);
    gbDDLEvent->SetColumns(4);
    gbDDLEvent->hide();
    gbDDLEvent->OnChange = [this](TcxRadioGroup*) {
        if (FEventLock == 0)
            gbDDLEventPropertiesChange();
    };
    rgType = new TcxRadioGroup(paTrigger, QStringLiteral("rgType"), Loc("sTriggerType", " Type "));
    rgType->SetItems({Loc("sBefore", "&Before"), Loc("sAfter", "&After")});
    // A new database trigger starts as "After" with the choice disabled; ArrangeEventControls
    // enables it for DDL triggers, which can fire before or after the statement.
    rgType->SetItemIndex(1);
    rgType->setEnabled(false);
    rgType->OnChange = [this](TcxRadioGroup*) {
        if (FEventLock == 0)
            ControlChanged();
    };
    rgTriggerType =
        new TcxRadioGroup(paTrigger, QStringLiteral("rgTriggerType"), Loc("sTriggerKind", " Trigger type "));
    rgTriggerType->SetItems({Loc("sDatabaseTriggerType", "Database"), Loc("sDDLTriggerType", "DDL")});
    rgTriggerType->SetItemIndex(0);
    rgTriggerType->OnChange = [this](TcxRadioGroup*) {
        if (FEventLock == 0)
            rgTriggerTypePropertiesChange();
    };
    grid->addWidget(rgTriggerType, 0, 0);
    grid->addWidget(rgType, 0, 1);
    grid->addWidget(laPos, 0, 2);
    grid->addWidget(edPos, 0, 3);
    grid->addWidget(chActive, 0, 4);
    grid->addWidget(gbEvent, 1, 0, 1, 6);
    grid->addWidget(gbDDLEvent, 2, 0, 1, 6);
    grid->setColumnStretch(5, 1);
}

QList<QCheckBox*> TfmDBTriggerView::EventBoxes() const
{
    // The order is a rule: the index must equal the box's tag and its event's distance from
    // teConnect, because SetEventSet maps by index and the click handler by tag.
    return {chConnect, chDisconnect, chTransactionStart, chTransactionCommit, chTransactionRollback};
}

const TEditedKind* TfmDBTriggerView::EditedKind() const
{
    static const TEditedKind kind{ogDBTriggers,       ifobDBTrigger, "sDBTrigger",
                                  "Database Trigger", nkDBTrigger,   "database triggers"};
    return &kind;
}

void TfmDBTriggerView::InitHelpContext()
{
    TfmTriggerObject::InitHelpContext();
    HelpContext = 5821;
    for (QWidget* page : {tsObject, tsParameters, tsMessages})
        page->setProperty("HelpContext", 5823);
}

void TfmDBTriggerView::ShowSQLHelp()
{
    ShowSqlHelpTopic(22);
}

bool TfmDBTriggerView::IsDDLTrigger() const
{
    return rgTriggerType->ItemIndex() == 1;
}

void TfmDBTriggerView::ArrangeEventControls()
{
    // Shows the event group of the chosen type and hides the other. The minimum height is taken
    // afterwards, since the panel's size hint depends on which group is visible.
    const bool ddl = IsDDLTrigger();
    gbDDLEvent->setVisible(ddl);
    gbEvent->setVisible(!ddl);
    rgType->setEnabled(ddl);
    paTrigger->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    paObject->setMinimumHeight(paTrigger->sizeHint().height() + 150);
}

void TfmDBTriggerView::chConnectPropertiesChange(QCheckBox* box)
{
    // The five boxes are one choice: the clicked one stays checked.
    StoreEvents(TriggerEventBit(teConnect + box->property("Tag").toInt()));
    ++FEventLock;
    for (QCheckBox* each : EventBoxes())
        each->setChecked(each == box);
    --FEventLock;
    ControlChanged();
}

void TfmDBTriggerView::gbDDLEventPropertiesChange()
{
    QList<bool> checked;
    for (int i = 0; i < DDLEventItems().size(); ++i)
        checked << gbDDLEvent->Checked(i);
    StoreEvents(DDLEventsFromItems(checked));
    ControlChanged();
}

void TfmDBTriggerView::rgTriggerTypePropertiesChange()
{
    ArrangeEventControls();
    // After a switch to DDL the set still holds a database event, so it is rebuilt from the DDL
    // boxes. That set can be empty if none is checked yet; ValidateHeader asks for one then.
    if (IsDDLTrigger() && (EventSet() & DatabaseEvents)) {
        gbDDLEventPropertiesChange();
        return;
    }
    if (!IsDDLTrigger() && !(EventSet() & DatabaseEvents)) {
        // After a switch back to database events the box still checked is used, or the first,
        // Connect, when none is. The click handler stores the event and reports the change, hence
        // the return.
        int chosen = 0;
        for (int i = 0; i < EventBoxes().size(); ++i)
            if (EventBoxes()[i]->isChecked())
                chosen = i;
        chConnectPropertiesChange(EventBoxes()[chosen]);
        return;
    }
    ControlChanged();
}

void TfmDBTriggerView::SetEventSet(TTriggerEvents events)
{
    // An empty set is not skipped even when nothing changed. It goes to the second branch below,
    // which selects the DDL type and unchecks its items.
    if (events == EventSet() && events != 0)
        return;
    StoreEvents(events);
    ++FEventLock;
    const auto unlock = qScopeGuard([this] { --FEventLock; });
    if (events & DatabaseEvents) {
        rgTriggerType->SetItemIndex(0);
        const QList<QCheckBox*> boxes = EventBoxes();
        for (int i = 0; i < boxes.size(); ++i)
            boxes[i]->setChecked(events & TriggerEventBit(teConnect + i));
    } else {
        rgTriggerType->SetItemIndex(1);
        const QList<TDDLEventItem>& items = DDLEventItems();
        for (int i = 0; i < items.size(); ++i)
            gbDDLEvent->SetChecked(i, DDLItemChecked(events, items[i].Tag));
    }
    ArrangeEventControls();
}

void TfmDBTriggerView::FormatHeader(QStringList& header) const
{
    FormatTriggerTypeClauseEx(!chActive->isChecked(), CurrentBefore(), EventSet(), header, edPos->value());
}

bool TfmDBTriggerView::ParseTriggerText(TParsedTrigger& parsed, QString& name, TPrecompilerError& error)
{
    return ParseDBTriggerSource(Project(), HeaderText(), Declarations(), error, parsed, name, Variables(), BodyText());
}

bool TfmDBTriggerView::ValidateHeader(QString& fieldCaption, bool focus)
{
    if (!TfmTriggerObject::ValidateHeader(fieldCaption, focus))
        return false;
    QWidget* failed = nullptr;
    if (IsDDLTrigger()) {
        // Anything outside row and database events counts as a DDL event, including the single
        // "any" bit. A set that holds nothing else is reported at the DDL group.
        if (!(EventSet() & ~(RowEvents | DatabaseEvents))) {
            fieldCaption = gbDDLEvent->title();
            failed = gbDDLEvent;
        }
    } else if (!(EventSet() & DatabaseEvents)) {
        fieldCaption = gbEvent->title();
        failed = gbEvent;
    }
    return EntryValid(failed, focus);
}

void TfmDBTriggerView::ObjectActionsUpdate()
{
    TfmTriggerObject::ObjectActionsUpdate();
    TIFDatabase* db = GetTargetDatabase();
    // Before Firebird 2.5 an existing database trigger keeps its event.
    const bool fixed = IsExistingObject() && db && !db->IsFirebird25Capable();
    gbEvent->setEnabled(!fixed);
}

void TfmDBTriggerView::GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name,
                                            QString& text)
{
    TfmTriggerObject::GetNewObjectDefaults(database, source, name, text);
    TTemplates* templates = AppObjectTemplates();
    // A name given by the caller is kept. Otherwise it comes from the template, or is
    // NEW_DBTRIGGER_C, and only such a default is put in upper case when the database capitalizes
    // names.
    if (name.trimmed().isEmpty()) {
        name = templates ? QString::fromUtf8(templates->DBTrigger.ConnectName) : QString();
        if (name.isEmpty())
            name = QStringLiteral("NEW_DBTRIGGER_C");
        if (database && database->IsCapitalizingNames())
            name = name.toUpper();
    }
    // Without a database there is nothing to check the name against or to count positions in, so
    // only the name is returned.
    if (!text.isEmpty() || !database)
        return;
    name = MakeNameUniqueInCollections(TriggerNameCollections(database), name);
    // Only triggers on connect are counted, since the proposed one fires on connect: existing
    // positions 0 and 3 give 4, none gives 0. The triggers are read first, because an unread
    // collection would look empty.
    int position = -1;
    if (auto* triggers = qobject_cast<TIFDBTriggers*>(database->GetObjectCollection(ifobDBTrigger))) {
        if (!triggers->IsRefreshed() && database->GetConnected())
            RunModelWork(database, [triggers] { triggers->Refresh(); }, {}, nullptr, 300);
        for (int32_t i = 0; i < triggers->Count(); ++i)
            if (TIFDBTrigger* trigger = triggers->GetItem(i); trigger->GetEvents() & TriggerEventBit(teConnect))
                position = std::max(position, int(trigger->GetPosition()));
    }
    QStringList header;
    FormatTriggerTypeClauseEx(false, false, TriggerEventBit(teConnect), header, position + 1);
    QString body = templates ? templates->DBTrigger.Body : QString();
    if (body.trimmed().isEmpty())
        body = QStringLiteral("BEGIN\r\n  /* Database Trigger body */\r\nEND");
    text = AssembleTriggerText(database, QStringLiteral("CREATE TRIGGER %1").arg(QuoteName(database, name)), header,
                               body);
}

QString TfmDBTriggerView::BuildDefinitionText() const
{
    auto* self = const_cast<TfmDBTriggerView*>(this);
    TIFDatabase* db = Project();
    if (!db)
        return {};
    self->GetParameterList(2);
    std::optional<QStringList> messages = DefinitionMessages(db);
    // The firing time comes before the active flag here, unlike in BuildTriggerDDL. The message
    // list is passed as a pointer that is null when the option is off.
    QString text = BuildDBTriggerDDL(db, edName->text().trimmed(), LinesText(self->BodyText()), &self->Declarations(),
                                     &self->HeaderText(), !IsBuildingSourceText(), Variables(), edPos->value(),
                                     CurrentBefore(), chActive->isChecked(), EventSet(),
                                     messages ? &*messages : nullptr, DescriptionText());
    const QString description = DescriptionText();
    if (!IsBuildingSourceText() && db->HasDefinitionOption(odoShowDescriptions) && !description.trimmed().isEmpty())
        text += QStringLiteral("\r\n\r\n") + BuildTriggerDescriptionStatement(db, edName->text(), {}, description);
    return text;
}

// ---- the openers

namespace {

TMetaDatabase* DatabaseOf(TMetaDatabase* database)
{
    // A window's project is a working copy, so its source database is used for finding and opening
    // windows. A project without a source is returned as it is.
    if (auto* project = qobject_cast<TIFProject*>(database))
        if (TIFDatabase* source = project->Source())
            return source;
    return database;
}

// "NAME on RELATION" as the explorer captions a trigger.
void SplitTriggerCaption(QString& name, QString& relation)
{
    const QString separator = Loc("sTableDlm", " on ");
    // The last separator is taken, and the translated one is tried before the English one. "TRG_BI
    // on ORDERS" is cut at 6 into TRG_BI and ORDERS. Without a separator, or with nothing before
    // it, the name stays whole.
    qsizetype at = separator.isEmpty() ? -1 : name.lastIndexOf(separator);
    qsizetype length = separator.size();
    if (at < 0) {
        at = name.lastIndexOf(QStringLiteral(" on "));
        length = 4;
    }
    if (at <= 0)
        return;
    // A relation given by the caller is not overwritten by the one in the caption.
    if (relation.isEmpty())
        relation = name.mid(at + length).trimmed();
    name = name.left(at).trimmed();
}

TfmDBObject* ShowNew(TfmTriggerObject* editor, TMetaDatabase* database, const QString& name, const QString& text)
{
    return StartEditorWindow(editor, [&] {
        editor->NewObjectFromText(database, name, text);
        return true;
    });
}

} // namespace

TfmDBObject* EditTrigger(const QString& name, TMetaDatabase* database, const QString& relation)
{
    QString trigger = name;
    QString owner = relation;
    SplitTriggerCaption(trigger, owner);
    database = DatabaseOf(database);
    TIFListItem* item = FindTriggerItem(qobject_cast<TIFDatabase*>(database), trigger);
    if (!item)
        return nullptr;
    // From here on the name and relation are those of the list entry, so the search for an open
    // window and the new window use the stored spelling, whatever the caption said.
    trigger = QString::fromUtf8(item->GetName());
    owner = QString::fromUtf8(item->GetTableName());
    if (TfmBaseChild* found = FindObjectWindow(trigger, ogTriggers, database, false))
        if (auto* open = qobject_cast<TfmViewTrigger*>(found)) {
            open->raise();
            open->activateWindow();
            return open;
        }
    auto* editor = CreateForm<TfmViewTrigger>();
    // The relation has to be set before OpenObject, since the trigger's collection is found
    // through it.
    editor->SetRelationName(owner);
    return StartEditorWindow(editor, [&] { return editor->OpenObject(trigger, database); });
}

TfmDBObject* NewTrigger(const QString& relation, TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(DatabaseOf(database));
    if (!db)
        return nullptr;
    // Without a relation the first table that is not a system object is taken, and a view only if
    // there is no such table. With neither there is nothing to put a trigger on, and no window
    // opens.
    QString name = relation;
    if (name.isEmpty()) {
        for (int kind : {ifobTable, ifobView}) {
            auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(kind));
            if (items && !items->IsNamesRefreshed() && db->GetConnected())
                RunModelWork(db, [items] { items->RefreshNames(); }, {}, nullptr, 300);
            const QStringList names = CollectionNames(db, kind);
            if (!names.isEmpty()) {
                name = names.first();
                break;
            }
        }
        if (name.isEmpty())
            return nullptr;
    }
    return NewTriggerForTable(true, TriggerEventBit(teInsert), name, db);
}

TfmDBObject* NewTriggerForTable(bool before, TTriggerEvents events, const QString& relation,
                                TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(DatabaseOf(database));
    if (!db || relation.isEmpty())
        return nullptr;
    if (db->GetConnected()) {
        // The names of tables and views are read only when the relation is not found. Its triggers
        // are refreshed in any case, so that the position proposed below takes account of triggers
        // made elsewhere.
        QObject* owner = FindTableOrView(db, relation);
        if (!owner)
            RunModelWork(db, [db] {
                for (int kind : {ifobTable, ifobView})
                    if (TRefreshableMetaCollection* all = db->GetObjectCollection(kind); all && !all->IsNamesRefreshed())
                        all->RefreshNames();
            }, {}, nullptr, 300);
        if (TIFTriggers* triggers = TableOrViewTriggers(FindTableOrView(db, relation)))
            RunModelWork(db, [triggers] { triggers->Refresh(); }, {}, nullptr, 300);
    }
    if (events == 0)
        events = TriggerEventBit(teInsert);
    QString name;
    bool isView = false;
    const int position = ProposeTriggerNameAndPosition(db, relation, before, name, events, &isView);
    // The name starts empty, and for several events at once the settings offer none, so it can
    // still be empty here.
    if (name.isEmpty())
        name = MakeNameUniqueInCollections(TriggerNameCollections(db), QStringLiteral("NEW_TRIGGER"));
    const QString text = BuildNewTriggerText(db, name, relation, position, before, events, isView);
    auto* editor = CreateForm<TfmViewTrigger>();
    editor->SetRelationName(relation);
    editor->Pages->setTabVisible(editor->Pages->indexOf(editor->tsMessages), false);
    return ShowNew(editor, db, name, text);
}

TfmDBObject* EditDBTrigger(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmDBTriggerView>(ogDBTriggers, ifobDBTrigger, name, DatabaseOf(database));
}

TfmDBObject* NewDBTrigger(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(DatabaseOf(database));
    if (!db)
        return nullptr;
    // Empty name and text leave both to the window's GetNewObjectDefaults.
    return ShowNew(CreateForm<TfmDBTriggerView>(), db, QString(), QString());
}

void InstallTriggerEditors()
{
    RegisterFormCreator(creators::kEditTrigger, [](TObjectRequest& request) -> QObject* {
        return AnswerOpener(request, EditTrigger(request.Name, request.Database, request.TableName));
    });
    RegisterFormCreator(creators::kNewTrigger, [](TNewTriggerRequest& request) -> QObject* {
        // A request with events comes with its own firing time; one without them leaves the choice
        // to NewTrigger, which uses BEFORE INSERT and may pick the relation itself.
        if (request.HasEvents)
            return AnswerOpener(request, NewTriggerForTable(request.Before, TTriggerEvents(request.Events),
                                                            request.TableName, request.Database));
        return AnswerOpener(request, NewTrigger(request.TableName, request.Database));
    });
    RegisterEditOpener(creators::kEditDBTrigger, EditDBTrigger);
    RegisterNewOpener(creators::kNewDBTrigger, NewDBTrigger);
    // EditTrigger takes a relation as third parameter, and a default argument is not part of a
    // function's type, so a lambda adapts it to the hook. EditDBTrigger fits as it is.
    ChainEditObjectHook(ogTriggers, [](const QString& name, TMetaDatabase* database) {
        return EditTrigger(name, database);
    });
    ChainEditObjectHook(ogDBTriggers, EditDBTrigger);
}

void RemoveTriggerEditors()
{
    for (const QString* name : {&creators::kEditTrigger.Name, &creators::kNewTrigger.Name, &creators::kEditDBTrigger.Name,
                                &creators::kNewDBTrigger.Name})
        UnregisterFormCreator(*name);
}

} // namespace harlock
