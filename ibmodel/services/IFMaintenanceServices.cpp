/*
 * Runs maintenance jobs on a Firebird or InterBase database: validation and repair, statistics,
 * index rebuilding and emptying tables. Validation and statistics turn an option mask into a gfix
 * or gstat command line or into a service start, and the base class decides which of the two is
 * used. Index rebuilding sends its own SQL over the bound database's connection; the purge does
 * the same and can then hand a sweep to the base class. In both SQL jobs a stop leaves Execute as
 * an exception, so a stopped run does not look like a completed one. Failures are also written to
 * the service monitor.
 */
#include "ibmodel/services/IFMaintenanceServices.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBTables.h"
#include "platform/fib/FibCancelWatch.h"

#include <QScopeGuard>

namespace harlock {

namespace {

QString Wide(const QByteArray& text)
{
    return QString::fromUtf8(text);
}

// Reads the alias through the service's Database, so a service without one gets a pair of empty
// quotes instead of a crash.
QString QuotedAlias(const TCoreService& service)
{
    const QString alias = service.Database ? Wide(service.Database->GetAlias()) : QString();
    return QLatin1Char('"') + alias + QLatin1Char('"');
}

// Connects the database for a job and disconnects it afterwards when it was
// not connected before, also on a failure.
class TConnectedForJob {
public:
    // Needs a non-null database, because the initializers already call it. A connection that is
    // open on entry is left as it is, and the destructor then leaves it open too.
    explicit TConnectedForJob(TIFDatabase* database)
        : FDatabase(database), FWasConnected(database->GetConnected())
    {
        if (FWasConnected)
            return;
        // A worker shows no login or error window: failures travel as exceptions.
        const bool raise = FDatabase->RaiseConnectErrors;
        FDatabase->RaiseConnectErrors = true;
        // The guard puts the old flag back when the constructor is left, including when Connect
        // throws.
        const auto restore = qScopeGuard([this, raise] { FDatabase->RaiseConnectErrors = raise; });
        FDatabase->Connect();
    }
    ~TConnectedForJob()
    {
        // Asks for the connected state again, because the job itself may have lost or closed the
        // connection in the meantime.
        if (!FWasConnected && FDatabase->GetConnected())
            FDatabase->Disconnect();
    }
    TConnectedForJob(const TConnectedForJob&) = delete;
    TConnectedForJob& operator=(const TConnectedForJob&) = delete;

private:
    TIFDatabase* FDatabase;
    bool FWasConnected;
};

} // namespace

// ---------------------------------------------------------------- validation

TIFValidationService::TIFValidationService()
    : FComponent(std::make_unique<TpFIBValidationService>())
{
}


// Walks the mask from bit 0 to bit 7, so the position of a switch in the table must equal its bit.
// With bits 6 and 7 set, -validate is written first, bit 6 is cleared, and the loop adds -full,
// giving "-validate -full" and not a second -validate.
QStringList TIFValidationService::GetCommandLine()
{
    static const char* const switches[] = {"-list", "-no_update", "-ignore", "-kill",
                                           "-mend", "-sweep",     "-validate", "-full"};
    QStringList args{BuildDatabaseArg()};
    uint8_t options = Options();
    // Checking, ignoring checksums and full validation are validations: -validate
    // comes first, once.
    if (options & (OptionBit(voCheckDB) | OptionBit(voIgnoreChecksum) | OptionBit(voValidateFull))) {
        args << QStringLiteral("-validate");
        options &= uint8_t(~OptionBit(voValidateDB));
    }
    for (int bit = 0; bit < 8; ++bit)
        if (options & OptionBit(bit))
            args << QLatin1String(switches[bit]);
    args << BuildAuthArgs(false);
    return args;
}

QString TIFValidationService::GetResultMessage()
{
    return LookupText(QStringLiteral("sValidateComplete"), QStringLiteral("Validate complete"));
}

void TIFValidationService::SetDatabase(TMetaDatabase* database)
{
    TIFDBBasedService::SetDatabase(database);
    // The base call has to come first: it binds Database, from which QuotedAlias takes the name
    // for the title.
    SetTitle(LookupText(QStringLiteral("sValidatingTitle"), QStringLiteral("Validating ")) +
             QuotedAlias(*this));
}

void TIFValidationService::DoError(const Exception& error)
{
    TIFDBBasedService::DoError(error);
    WriteServiceFailureToMonitor(this, error);
}

bool TIFValidationService::JobHoldsDatabaseShared() const
{
    // True when no bit besides the limbo listing and the sweep is set. One further bit, such as
    // -mend next to -sweep, makes the job exclusive.
    return (Options() & ~(OptionBit(voLimboTransactions) | OptionBit(voSweepDB))) == 0;
}

void TIFValidationService::StartService()
{
    // The mark opens a second attachment and keeps it open. Next to a job that needs the database
    // alone it would be in the way, so those jobs start without it, and a Stop then just waits for
    // their end.
    if (JobHoldsDatabaseShared())
        MarkBeforeStart();
    FComponent->ServiceStart();
}

// ---------------------------------------------------------------- statistics

TIFStatisticalService::TIFStatisticalService()
    : FComponent(std::make_unique<TpFIBStatisticalService>())
{
}


QStringList TIFStatisticalService::GetCommandLine()
{
    static const char* const switches[] = {"-data",   "-log", "-header", "-index",
                                           "-system", "-r",   "-t"};
    QStringList args{DatabaseName()};
    for (int bit = 0; bit < 7; ++bit)
        if (Options() & OptionBit(bit))
            args << QLatin1String(switches[bit]);
    // The table names must directly follow -t, which is the last entry of the switch table, so
    // they are added before the login arguments.
    if (Options() & OptionBit(stoStatTables))
        args << TableNames();
    args << BuildAuthArgs(true);
    return args;
}

QString TIFStatisticalService::GetResultMessage()
{
    return LookupText(QStringLiteral("sStatisticComplete"),
                      QStringLiteral("Statistic collecting complete"));
}

void TIFStatisticalService::SetDatabase(TMetaDatabase* database)
{
    TIFDBBasedService::SetDatabase(database);
    SetTitle(LookupText(QStringLiteral("sStatisticsTitle"), QStringLiteral("Statistics for ")) +
             QuotedAlias(*this));
}

void TIFStatisticalService::DoError(const Exception& error)
{
    TIFDBBasedService::DoError(error);
    WriteServiceFailureToMonitor(this, error);
}

// Prefers the IsFirebirdServer callback. Without it, a separate service object with the same
// connection settings asks the server, so FComponent's own attachment is not touched. Finding
// "Firebird" in either the version or the implementation text, in any letter case, is enough.
bool TIFStatisticalService::ServerIsFirebird()
{
    if (IsFirebirdServer)
        return IsFirebirdServer();
    TpFIBServerProperties props;
    props.SetServerName(FComponent->ServerName());
    props.SetProtocol(FComponent->Protocol());
    props.SetLibraryName(FComponent->LibraryName());
    props.SetParams(FComponent->Params());
    props.Attach();
    props.Fetch();
    props.Detach();
    return props.ServerVersion.contains(QLatin1String("Firebird"), Qt::CaseInsensitive) ||
           props.ServerImplementation.contains(QLatin1String("Firebird"), Qt::CaseInsensitive);
}

void TIFStatisticalService::Execute()
{
    // The option is tested first, so the server is not asked unless log pages were requested.
    // Throwing here keeps the job from being started at all.
    if ((Options() & OptionBit(stoDbLog)) && ServerIsFirebird())
        throw EServiceError(LookupText(
            QStringLiteral("sNoLogPages"),
            QStringLiteral("Firebird databases have no log pages: clear the log pages option")));
    TIFDBBasedService::Execute();
}

void TIFStatisticalService::StartService()
{
    // The mark must be taken before the start: the job's attachment is recognised later by an id
    // above it.
    MarkBeforeStart();
    FComponent->ServiceStart();
}

// ---------------------------------------------------------------- indices

TIBRebuildIndexService::TIBRebuildIndexService() : FComponent(std::make_unique<TpFIBConfigService>())
{
}


// Builds the same statements that Execute runs, in the same order, so both must be changed
// together. With Rebuild set, but neither Activate nor Deactivate, the list is empty; without
// Rebuild there is one SET STATISTICS per index.
QStringList TIBRebuildIndexService::Statements() const
{
    auto* db = dynamic_cast<TIFDatabase*>(Database);
    QStringList statements;
    for (const QString& index : Indices) {
        const QString name = QuoteName(db, index.trimmed());
        if (Rebuild) {
            if (Deactivate)
                statements << QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" INACTIVE");
            if (Activate)
                statements << QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" ACTIVE");
        } else {
            statements << QStringLiteral("SET STATISTICS INDEX ") + name;
        }
    }
    return statements;
}

int32_t TIBRebuildIndexService::GetProgressRange()
{
    // Execute posts one finished step per statement. Two indices that are deactivated and
    // activated make 4 steps, and a shutdown before and bringing online after raise that to 6.
    return int32_t(Statements().size()) + (ShutdownBefore ? 1 : 0) + (BringOnlineAfter ? 1 : 0);
}

void TIBRebuildIndexService::Execute()
{
    auto* db = dynamic_cast<TIFDatabase*>(Database);
    if (!db)
        throw EServiceError(QStringLiteral("No database is bound"));
    // Declared before the watch, so that the watch is destroyed first, while the connection is
    // still open.
    TConnectedForJob connection(db);
    // A Stop during a statement cancels it on the server.
    TFIBCancelWatch watch(db->GetFIBDatabase(), [this] { return IsAborted(); });
    auto run = [&](const QString& sql, const char* id, const char* text, const QString& index) {
        try {
            TFIBCancelWindow window(&watch);
            db->ExecuteSQL(sql);
        } catch (const Exception&) {
            // A cancelled statement comes back as an ordinary database error. It is turned into
            // the stop exception here, while an error without a stop travels on unchanged.
            if (watch.Cancelled() || IsAborted())
                RaiseStopped();
            throw;
        }
        PostMessage(LookupText(QLatin1String(id), QLatin1String(text)) + index, smStepDone);
    };
    for (const QString& raw : Indices) {
        // A stopped run fails as the other stopped operations do.
        if (IsAborted())
            RaiseStopped();
        const QString index = raw.trimmed();
        const QString name = QuoteName(db, index);
        if (Rebuild) {
            if (Deactivate)
                run(QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" INACTIVE"),
                    "sIndexDeactivateComplete", "Complete deactivating index ", index);
            if (Activate) {
                try {
                    run(QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" ACTIVE"),
                        "sIndexActivateComplete", "Complete activating index ", index);
                } catch (const EServiceStopped&) {
                    // The deactivation has already succeeded at this point, so a stop during the
                    // activation leaves the index switched off. The user is told which one before
                    // the stop travels on.
                    if (Deactivate)
                        PostMessage(LookupText(QStringLiteral("sIndexLeftInactive"),
                                               QStringLiteral("The stop leaves index %s inactive"))
                                        .replace(QLatin1String("%s"), index),
                                    smError);
                    throw;
                }
            }
        } else {
            run(QStringLiteral("SET STATISTICS INDEX ") + name, "sIndexRecomputeComplete",
                "Complete recomputing index ", index);
        }
    }
}

void TIBRebuildIndexService::DoBeforeExecute()
{
    TIFBaseService::DoBeforeExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Rebuild: [Attach] Starting rebuild indices for ") +
                            QuotedAlias(*this));
}

void TIBRebuildIndexService::DoAfterExecute()
{
    TIFBaseService::DoAfterExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Rebuild: [Detach] Rebuilding indices for ") +
                            QuotedAlias(*this) + QStringLiteral(" complete"));
}

void TIBRebuildIndexService::DoError(const Exception& error)
{
    TIFBaseService::DoError(error);
    WriteServiceErrorToMonitor(QStringLiteral("-- Rebuild: [Service] Rebuilding indices for ") +
                                   QuotedAlias(*this),
                               error);
}

// ---------------------------------------------------------------- purge

TIBPurgeService::TIBPurgeService() : FComponent(std::make_unique<TpFIBValidationService>())
{
    // The component's job is fixed to a sweep; the deletion of rows runs by SQL and does not use
    // it.
    FComponent->Options = OptionBit(voSweepDB);
}


QStringList TIBPurgeService::GetCommandLine()
{
    return QStringList{QStringLiteral("-sweep"), BuildDatabaseArg()} + BuildAuthArgs(false);
}

QString TIBPurgeService::GetResultMessage()
{
    return LookupText(QStringLiteral("sSweepComplete"), QStringLiteral("Sweep complete"));
}

int32_t TIBPurgeService::GetProgressRange()
{
    return int32_t(Tables.size()) + 2 + (SweepAfter ? 1 : 0);
}

void TIBPurgeService::StartService()
{
    MarkBeforeStart();
    FComponent->ServiceStart();
}

void TIBPurgeService::Execute()
{
    auto* db = dynamic_cast<TIFDatabase*>(Database);
    if (!db)
        throw EServiceError(QStringLiteral("No database is bound"));
    bool aborted = false;
    {
        // The inner block ends the job's connection before the sweep starts or the stop is raised.
        TConnectedForJob connection(db);
        db->GetTables()->RefreshNames();
        // A Stop while a table's rows go cancels the deletion on the server; the table
        // keeps its rows and gets its triggers and rules back.
        TFIBCancelWatch watch(db->GetFIBDatabase(), [this] { return IsAborted(); });
        for (const QString& name : Tables) {
            // A name that is not found is skipped without a message or a finished step.
            TIFTable* table = db->FindTable(name.trimmed().toUtf8(), false);
            if (!table)
                continue;
            // The foreign key action counts just when the flag for changing delete rules is set;
            // otherwise ibriNone is passed, whatever FKAction holds.
            table->SetPurgeOptions(Flags, (Flags & TIFTable::poChangeDeleteRule)
                                              ? TIFRIAction(FKAction)
                                              : ibriNone);
            try {
                table->BuildPurgeSequence();
                table->RunPurgeSequence({}, StopInsideStatements ? &watch : nullptr);
            } catch (const Exception&) {
                // The sequence belongs to the table object, which outlives this loop, so it is
                // emptied after a failure as well as after success. Leftover statements would
                // otherwise stay with the table.
                table->GetCompileSequence()->Clear();
                if (watch.Cancelled() || IsAborted()) {
                    aborted = true;
                    break;
                }
                throw;
            }
            table->GetCompileSequence()->Clear();
            PostMessage(LookupText(QStringLiteral("sDeletionComplete"),
                                   QStringLiteral("Complete data deletion for table ")) +
                            name.trimmed(),
                        smStepDone);
            // Catches a stop that did not interrupt the table, for instance with
            // StopInsideStatements off. The finished table has been reported by then, and the next
            // one is not begun.
            if (IsAborted()) {
                aborted = true;
                break;
            }
        }
    }
    // A stopped purge fails as the other stopped operations do: no sweep, no closing line.
    if (aborted)
        RaiseStopped();
    // The base class runs the sweep through gfix or the service manager and posts its result as a
    // step of its own.
    if (SweepAfter)
        TIFDBBasedService::Execute();
    PostMessage(LookupText(QStringLiteral("sPurgeComplete"), QStringLiteral("Purge complete")),
                smStepDone);
}

void TIBPurgeService::DoBeforeExecute()
{
    TIFDBBasedService::DoBeforeExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Purge: [Attach] Starting data deletion for ") +
                            QuotedAlias(*this));
}

void TIBPurgeService::DoAfterExecute()
{
    TIFDBBasedService::DoAfterExecute();
    WriteServiceMonitorLine(QStringLiteral("-- Purge: [Detach] Data deletion for ") +
                            QuotedAlias(*this) + QStringLiteral(" complete"));
}

void TIBPurgeService::DoError(const Exception& error)
{
    TIFDBBasedService::DoError(error);
    WriteServiceErrorToMonitor(
        QStringLiteral("-- Purge: [Service] Data deletion for ") + QuotedAlias(*this), error);
}

} // namespace harlock
