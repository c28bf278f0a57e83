/*
 * Feeds the diagram with column lists and carries a query from parameter entry through the run to
 * its plan and performance figures. For columns, PrepareObjectFields reads many objects at once,
 * and GetObjectFields answers from that batch or reads one object alone. For a run,
 * PrepareParameters must fill FCurrent before ExecuteQuery, which remembers the values in FEntered
 * and passes them to the result grid. The grid's counters then reach the performance page once per
 * run. Slow server calls go through cancellable worker runs, and the widgets are updated after
 * those return.
 */
#include "querybuilder/IBQueryBuilderFm.h"

#include "dataview/run/IBDataFm.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBRefreshRunner.h"
#include "metamodel/core/RefreshableCollection.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/MemData.h"
#include "platform/fib/FibDatabase.h"
#include "querybuilder/IBObjectFields.h"
#include "querybuilder/IBQueryBuilder.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/PlanTree.h"
#include "sqleditor/execution/IBInputParamsF.h"
#include "sqleditor/execution/PerformanceFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QPointer>
#include <QVBoxLayout>

#include <atomic>

namespace harlock {

namespace {

// The procedure lookup gets the bare name in UTF-8, while its caller holds the name in the form
// that goes into statements.
QByteArray Dequoted(const QString& name)
{
    return IsQuotedName(name) ? DequoteName(name).toUtf8() : name.toUtf8();
}

} // namespace

QString TIBQueryBuilderFrame::FieldSourceName(const QString& name, TIFDatabase* database)
{
    // One identifier in double quotes with its inner quotes doubled is taken as written.
    if (name.size() >= 3 && name.startsWith(u'"') && name.endsWith(u'"')) {
        const QString inner = name.mid(1, name.size() - 2);
        bool single = true;
        // A doubled quote is skipped as a pair; a lone one shows that the text is more than one
        // identifier. "A""B" has the inner text A""B and passes. "A"."B" has the inner text A"."B,
        // whose first quote is followed by a dot, so the whole name goes on to QuoteName.
        for (qsizetype i = 0; i < inner.size(); ++i)
            if (inner[i] == u'"') {
                if (i + 1 < inner.size() && inner[i + 1] == u'"')
                    ++i;
                else
                    single = false;
            }
        if (single)
            return name;
    }
    return QuoteName(database, name);
}

TIBQueryBuilderFrame::TIBQueryBuilderFrame(QWidget* parent) : TThreadedQueryBuilderFrame(parent)
{
    // Done in this constructor's body, where virtual calls already reach this class's
    // CreateBuilder; from the base constructor they would not.
    InstallBuilder();
    tsPerformance = Pages->AddPage(QStringLiteral("tsPerformance"), tr("&Performance Analysis"));
    tsPerformance->SetTabVisible(false);
    frmPerformance = new TfrmPerformance(tsPerformance);
    auto* layout = Unpadded(new QVBoxLayout(tsPerformance));
    layout->addWidget(frmPerformance);
    FEntered.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
    FCurrent.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
}

TIBQueryBuilderFrame::~TIBQueryBuilderFrame()
{
    // The wait has to happen in this body: the parameter lists and the field source are destroyed
    // right after it, before the base destructor runs, and a run still going could be using them.
    CancelRunAndWait();
}

TFullQueryBuilder* TIBQueryBuilderFrame::CreateBuilder()
{
    auto* builder = Named("Builder", new TInterBaseQueryBuilder(this));
    builder->OnDragOver = [this](QObject* source) { return QueryBuilderDragOver(source); };
    builder->OnDragDrop = [this](QObject* source, const QPoint& point) {
        QueryBuilderDragDrop(source, point.x(), point.y());
    };
    builder->OnEnterProcParameter = [this](TQBFloatBox* box, TQBListItem* row) { EnterProcParameter(box, row); };
    return builder;
}

TIFDatabase* TIBQueryBuilderFrame::IBDatabase() const
{
    return qobject_cast<TIFDatabase*>(Database());
}

bool TIBQueryBuilderFrame::IsConnected() const
{
    TIFDatabase* db = IBDatabase();
    return db && db->GetConnected();
}

void TIBQueryBuilderFrame::SetDatabase(TMetaDatabase* database)
{
    // A database of another kind is refused and the present one stays, while null passes and
    // detaches the frame. Remembered parameter values are dropped for a new database but survive a
    // detach.
    if (database && !qobject_cast<TIFDatabase*>(database))
        return;
    TThreadedQueryBuilderFrame::SetDatabase(database);
    if (database) {
        FEntered.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
        FCurrent.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
    }
}

void TIBQueryBuilderFrame::DatabaseChanged()
{
    auto* builder = static_cast<TInterBaseQueryBuilder*>(Builder());
    TIFDatabase* db = IBDatabase();
    if (!db || !builder)
        return;
    // Column lists kept so far may describe another database. Without a live connection the kind
    // is taken as 0, which sets qssDontCare; each dialect other than 1 is parsed as dialect 3.
    FKept.clear();
    builder->SetSQLDialect(db->GetSQLDialect() == 1 ? qibDialect1 : qibDialect3);
    const int kind = db->IsOffline() || !db->GetConnected() ? 0 : db->ServerKind();
    builder->SetSQLServer(kind == 1 ? qssInterBase : kind == 2 ? qssFireBird : qssDontCare);
}

bool TIBQueryBuilderFrame::RunInWorker(const std::function<void()>& work)
{
    return RunCancellableModelWork(IBDatabase(), work, this, WaitDelayMs);
}

bool TIBQueryBuilderFrame::ReadProcedure(TIFDatabase* db, const QString& name,
                                         TObjectFields& fields, QString& arguments)
{
    // The procedure names are read once; a name the list lacks is no procedure.
    if (TRefreshableMetaCollection* procedures = db->GetObjectCollection(ifobProcedure))
        procedures->CheckRefreshNames();
    auto* procedure = qobject_cast<TIFProcedure*>(db->FindProcedure(Dequoted(name), true));
    if (!procedure)
        return false;
    fields.Procedure = true;
    procedure->RefreshIfOutdated();
    // Both lists are brought up to date before the result set flag and the parameters are read.
    // The cast gives null for a missing list or one of another type, which is then skipped.
    for (TIFParameters* list : {procedure->GetInputParameters(), procedure->GetOutputParameters()})
        if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(list))
            refreshable->CheckRefreshLong();
    fields.Selectable = procedure->GetHasResultset();
    // A procedure without a result set still counts as found: true with Selectable off lets
    // callers tell it from a table or view, for which the method returns false.
    if (!fields.Selectable)
        return true;
    auto add = [&](TIFParameters* list, uint8_t direction) {
        for (int32_t i = 0; list && i < list->Count(); ++i) {
            TIFParameter* p = list->GetItem(i);
            const TIFFieldData* type = p->GetDataType();
            fields.Params.append({QString::fromUtf8(p->GetName()),
                                  uint8_t(type ? DataTypeToFieldType(type->DataType()) : ftUnknown),
                                  direction});
            // One NULL per input: two inputs give "NULL, NULL", a full argument list that needs no
            // values from the user.
            if (direction == qptInput)
                arguments += (arguments.isEmpty() ? QString() : QStringLiteral(", ")) +
                             QStringLiteral("NULL");
        }
    };
    add(procedure->GetOutputParameters(), qptOutput);
    add(procedure->GetInputParameters(), qptInput);
    return true;
}

void TIBQueryBuilderFrame::PrepareObjectFields(const QStringList& names)
{
    // A call with no names ends the batch: the prepared lists go, but the usage count stays
    // readable. For a dialect other than 3 the batch stays empty too, and GetObjectFields then
    // reads object by object.
    FPrepared.clear();
    FPreparedCancelled = false;
    if (!names.isEmpty())
        FPreparedUsed = 0;
    TIFDatabase* db = IBDatabase();
    // Dialect 1 describes some types otherwise than the catalogue holds them.
    if (names.isEmpty() || !db || !db->GetConnected() || db->GetSQLDialect() != 3)
        return;
    // Lists read before stay on the same attachment while no attachment of the program has
    // changed definitions.
    TpFIBDatabase* connection = db->GetFIBDatabase();
    const uint64_t serial = connection ? connection->DefinitionSerial() : 0;
    const uint64_t programSerial = TpFIBDatabase::ProgramDefinitionSerial();
    // FKeptConnection is a QPointer and turns null when its attachment is deleted, so a new
    // attachment at the same address cannot pass for the old one. The two serials cover definition
    // changes made on this attachment and on others in the program.
    if (!connection || connection != FKeptConnection || serial != FKeptSerial ||
        programSerial != FKeptProgramSerial) {
        FKept.clear();
        FKeptConnection = connection;
        FKeptSerial = serial;
        FKeptProgramSerial = programSerial;
    }
    QStringList sources;
    QHash<QString, TObjectFields> read;
    for (const QString& name : names) {
        // Duplicates are judged by the statement form, so two spellings that quote to the same
        // text are read once.
        const QString source = FieldSourceName(name, db);
        if (read.contains(source) || sources.contains(source))
            continue;
        if (const auto kept = FKept.constFind(source); kept != FKept.cend())
            read.insert(source, *kept);
        else
            sources << source;
    }
    if (sources.isEmpty()) {
        FPrepared = std::move(read);
        return;
    }
    auto work = [&] {
        QStringList relations, procedures;
        for (const QString& source : sources) {
            TObjectFields fields;
            QString arguments;
            // Whatever is not a procedure is taken for a table or view. A procedure that returns
            // no rows joins neither list but stays in read, so GetObjectFields can report it
            // without asking the server again.
            if (!ReadProcedure(db, source, fields, arguments))
                relations << StoredNameOf(source);
            else if (fields.Selectable)
                procedures << StoredNameOf(source);
            read.insert(source, fields);
        }
        const QHash<QString, TFieldDefs> lists = ReadCatalogFieldLists(db, relations, procedures);
        // A name the catalogue did not answer is read alone, as before.
        for (auto it = read.begin(); it != read.end();) {
            if (!it->Selectable) {
                ++it;
                continue;
            }
            const auto found = lists.constFind(StoredNameOf(it.key()));
            if (found == lists.cend()) {
                it = read.erase(it);
                continue;
            }
            it->Fields = *found;
            ++it;
        }
    };
    try {
        if (!RunInWorker(work)) {
            // Cancelling counts for the whole batch: GetObjectFields then returns no columns until
            // the next PrepareObjectFields, instead of bringing up the waiting panel again for
            // each object.
            FPreparedCancelled = true;
            return;
        }
    } catch (const Exception&) {
        // Each object is read alone then and shows its own error.
        return;
    }
    // Kept under the serial from before the read: a change made meanwhile drops them.
    for (const QString& source : sources)
        if (const auto found = read.constFind(source); found != read.cend())
            FKept.insert(source, *found);
    FPrepared = std::move(read);
}

void TIBQueryBuilderFrame::GetObjectFields(const QString& qualifiedName, const QString& objectName,
                                           TQBProcParams& params, TDataSet*& fieldSource, int,
                                           const QString&)
{
    params.clear();
    fieldSource = nullptr;
    TIFDatabase* db = IBDatabase();
    if (!db || !db->GetConnected() || FPreparedCancelled)
        return;
    QString name = qualifiedName.isEmpty() ? objectName : qualifiedName;
    name = FieldSourceName(name, db);
    TObjectFields fields;
    if (const auto prepared = FPrepared.constFind(name); prepared != FPrepared.cend()) {
        fields = *prepared;
        ++FPreparedUsed;
    } else {
        auto work = [&] {
            QString arguments;
            if (ReadProcedure(db, name, fields, arguments) && !fields.Selectable)
                return;
            // With two inputs the source becomes NAME(NULL, NULL). The condition 1=2 holds for no
            // row, so the statement serves to describe the columns and brings no data.
            const QString from =
                arguments.isEmpty() ? name : name + QStringLiteral("(%1)").arg(arguments);
            InDatabaseBrackets(db, [&] {
                TpFIBDataSet data;
                data.SetDatabase(db->GetFIBDatabase());
                data.SetTransaction(db->GetInternalTransaction());
                data.SetSelectSQLText(
                    QStringLiteral("SELECT %1 FROM %2").arg(QStringLiteral("*"), from) +
                    QStringLiteral(" WHERE 1=2"));
                data.SetPrepareOptions(TpFIBPrepareOptions(psUseLargeIntField));
                data.DescribeFields(fields.Fields);
            });
        };
        if (!RunInWorker(work))
            return;
    }
    // Raised here, after the worker has ended, so that prepared and freshly read objects fail
    // alike. At this point params is still empty and fieldSource still null.
    if (fields.Procedure && !fields.Selectable)
        throw Exception(tr("Procedure '%1' does not return recordset.").arg(DequoteName(name)));
    // An unchanged procedure keeps the same parameter list.
    if (fields.Params != FProcedureParams)
        FProcedureParams = fields.Params;
    params = FProcedureParams;
    // The hidden DB_KEY column is no column of the diagram.
    auto columns = std::make_unique<TdxMemData>();
    for (int i = 0; i < fields.Fields.Count(); ++i)
        if (fields.Fields[i].Name != QLatin1String("DB_KEY"))
            columns->FieldDefs().Add(fields.Fields[i]);
    // This assignment deletes the source given out by the previous call, so a caller must be done
    // with that pointer before it asks for the next object. The new one carries column definitions
    // and no rows.
    FFieldSource = std::move(columns);
    fieldSource = FFieldSource.get();
}

bool TIBQueryBuilderFrame::PrepareParameters(const QString& text)
{
    TIFDatabase* db = IBDatabase();
    if (!db)
        return true;
    // Emptied before any step that can return early, because ExecuteQuery reads FCurrent and
    // parameters of the former text must not reach the new run.
    FCurrent.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
    // A text without parameter markers has nothing to ask: no round trip before the run.
    if (!HasParameterMarkers(text)) {
        FProcedureParams.clear();
        FEntered.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
        return true;
    }
    TIFParameters* current = FCurrent.get();
    auto work = [&] {
        WithInternalQuery(db, [&](TFIBQuery& query) {
            query.SetSQLText(text);
            query.Prepare();
            FillStatementParams(query, current, TIFTypeServer::Of(db));
        });
    };
    if (!RunInWorker(work))
        return false;
    if (current->Count() == 0) {
        FEntered.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
        return true;
    }
    // Values carry over by name. If ID was entered as 5 and the new text asks for ID and NAME, ID
    // starts at 5 and NAME keeps what the prepare gave it.
    for (int32_t i = 0; i < current->Count(); ++i) {
        TIFParameter* p = current->GetItem(i);
        if (TIFParameter* remembered = FEntered->FindByName(p->GetName()))
            p->SetValue(remembered->GetValue());
    }
    return OnEditParams ? OnEditParams(current, text)
                        : EditInputParams(current, true, text, QString::fromUtf8(db->GetAlias()), this);
}

bool TIBQueryBuilderFrame::ExecuteQuery()
{
    // The values are remembered here and not when they are edited, so a refused dialog leaves
    // those of the last run in place.
    FEntered->Assign(FCurrent.get());
    auto* grid = qobject_cast<TIBDataFrame*>(ResultGrid());
    if (grid && FCurrent->Count() > 0) {
        if (TpFIBDataSet* data = grid->qData()) {
            // The grid's prepare waits behind the waiting frame too, on the attachment the
            // grid reads through; a cancelled one ends the run.
            TIFParameters* current = FCurrent.get();
            TIFDatabase* attachment =
                grid->SeparateDatabase() ? grid->SeparateDatabase() : IBDatabase();
            if (!RunCancellableModelWork(
                    attachment,
                    [data, current] {
                        // The statement has to be prepared before binding, since its parameters
                        // are known from then on.
                        data->Prepare();
                        BindStatementParams(current, *data->SelectQuery());
                    },
                    this, WaitDelayMs))
                return false;
        }
        grid->PrepareQueryParams();
        TQueryParams* params = grid->GetQueryParams();
        for (int32_t i = 0; i < FCurrent->Count(); ++i) {
            TIFParameter* p = FCurrent->GetItem(i);
            // A parameter without a data type is passed on with -1 in place of a type.
            const int type = p->GetDataType() ? int(p->GetDataType()->DataType()) : -1;
            params->Add(QString::fromUtf8(p->GetName()), p->GetValue(), type);
        }
    }
    tsPerformance->SetTabVisible(false);
    return TThreadedQueryBuilderFrame::ExecuteQuery();
}

void TIBQueryBuilderFrame::CreateResultGrid()
{
    // A grid whose connect failed or was cancelled is set up for the next run all the same.
    std::exception_ptr failure;
    try {
        TThreadedQueryBuilderFrame::CreateResultGrid();
    } catch (...) {
        failure = std::current_exception();
    }
    if (auto* grid = qobject_cast<TIBDataFrame*>(ResultGrid())) {
        if (StatusBar)
            grid->SetStatusBar(StatusBar);
        // Dropping this frame's earlier connection first keeps it at one when the same grid passes
        // through here again; otherwise each run would add another call per signal.
        disconnect(grid, &TThreadedDataFrame::PerformanceReady, this, nullptr);
        connect(grid, &TThreadedDataFrame::PerformanceReady, this,
                [this] { BuildPerformanceText(); });
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TIBQueryBuilderFrame::BeforeExecute()
{
    PerformanceText.clear();
    FPerformanceShown = false;
}

void TIBQueryBuilderFrame::AfterExecute(bool failed)
{
    TThreadedQueryBuilderFrame::AfterExecute(failed);
    if (failed)
        tsPerformance->SetTabVisible(false);
}

void TIBQueryBuilderFrame::AfterSuccessfulExecute()
{
    if (!FPerformanceShown)
        BuildPerformanceText();
}

// Reached both from the grid's PerformanceReady signal and from AfterSuccessfulExecute. Counters
// that are not available yet leave FPerformanceShown off, so the other path can still deliver
// them. Once shown, further calls do nothing until BeforeExecute clears the flag.
void TIBQueryBuilderFrame::BuildPerformanceText()
{
    auto* grid = qobject_cast<TIBDataFrame*>(ResultGrid());
    if (!grid || !grid->qData() || FPerformanceShown)
        return;
    const TFIBPerformance& counters = grid->qData()->Performance();
    if (!counters.Available)
        return;
    FPerformanceShown = true;
    frmPerformance->ShowPerformance(&counters);
    tsPerformance->SetTabVisible(true);
    const QString text = QStringLiteral("------------ PLAN -------------\n") + counters.PlanText.trimmed() +
                         QStringLiteral("\n\n") + PerformanceReportText(counters);
    PerformanceText = PerformanceText.isEmpty() ? text.trimmed() : PerformanceText + QStringLiteral("\r\n") + text.trimmed();
}

// Ending the transaction hides the figures page but leaves PerformanceText filled; the next run
// clears it. Rollback does the same.
void TIBQueryBuilderFrame::Commit()
{
    TThreadedQueryBuilderFrame::Commit();
    tsPerformance->SetTabVisible(false);
}

void TIBQueryBuilderFrame::Rollback()
{
    TThreadedQueryBuilderFrame::Rollback();
    tsPerformance->SetTabVisible(false);
}

// False means that there is no database or that the read was cancelled. True with an empty plan
// means the server gave none, and the plan page is then not brought up.
bool TIBQueryBuilderFrame::FetchPlan(const QString& text, QString& plan)
{
    plan.clear();
    ClearPlan();
    TIFDatabase* db = IBDatabase();
    if (!db)
        return false;
    std::vector<TQBPlanRow> rows;
    QString error;
    const QHash<QString, QString> aliases = StatementAliases(text);
    auto work = [&] {
        WithInternalQuery(db, [&](TFIBQuery& query) {
            query.SetSQLText(text);
            query.Prepare();
            plan = query.Plan().trimmed();
        });
        if (plan.isEmpty())
            return;
        TQBPlanLookup lookup;
        // The object name is put in upper case before the search; one without an alias gives an
        // empty string.
        lookup.Relation = [&aliases](int, const QString& object) {
            return aliases.value(object.toUpper());
        };
        // Asks the server once per call, which is possible here because ReadQueryPlan calls it
        // inside the worker. An index over LAST_NAME and then FIRST_NAME gives "LAST_NAME,
        // FIRST_NAME".
        lookup.IndexFields = [db](const QString&, const QString& index) {
            const QList<QStringList> fields = QueryRows(
                db, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = :P0 "
                                   "ORDER BY RDB$FIELD_POSITION"),
                {index});
            QStringList names;
            for (const QStringList& row : fields)
                if (!row.isEmpty())
                    names << row.first();
            return names.join(QStringLiteral(", "));
        };
        try {
            ReadQueryPlan(plan, lookup, rows);
        } catch (const EExplainQueryError& e) {
            // The failure leaves the worker as text, so the plan page can still be shown before
            // the exception is raised below.
            error = e.Message();
        }
    };
    if (!RunInWorker(work))
        return false;
    if (!plan.isEmpty()) {
        // Widgets are touched after the worker has returned, as Qt allows that in the GUI thread
        // alone.
        tsPlan->SetTabVisible(true);
        ptPlan->show();
        ShowPlanRows(rows);
    }
    if (!error.isEmpty())
        throw EExplainQueryError();
    return true;
}

} // namespace harlock
