/*
 * Exports the rows of a copied dataset or of a query as an INSERT script, on a worker thread, and
 * holds the naming, BLOB and progress rules that go with it. The thread's run() wires its messages
 * and stop test into the run object, then calls Run(), which opens the source and the output, sets
 * up a metadata extractor and lets its callbacks report each stage. Cancel() reaches a working
 * Run() through two atomic pointers, the extractor and the database, which are set only while they
 * are in use. Both ways out of Run() go through one release step before the closing message is
 * sent.
 */
#include "reports/sqlscript/ExportSQLScriptRun.h"

#include "ddl/DataSetExtractSource.h"
#include "ddl/IBExtractMetadata.h"
#include "ddl/TargetDialects.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CompressedFileStream.h"
#include "foundation/util/Exception.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBQueryBrackets.h"
#include "platform/db/DataSet.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "reports/ExtractMetadataRun.h"
#include "shell/wizards/ProgressFm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace harlock {

namespace {

// Replaces each "%s" in the format, not just the first; the format is taken by value because
// replace() changes it in place.
QString WithArgument(QString format, const QString& argument)
{
    return format.replace(QStringLiteral("%s"), argument);
}

// Row counts up to which the progress moves on every row, and then on every tenth row.
constexpr int32_t kUpToOne = 100;
constexpr int32_t kUpToTen = 1000;

// The text without its trailing terminators, as a derived table takes it.
QString WithoutTerminator(QString sql)
{
    sql = sql.trimmed();
    // Trims again after each cut, so terminators with blanks between them go too: "select 1 ; ;"
    // becomes "select 1".
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    return sql;
}

} // namespace

// The index in the destination list is itself the dialect code; an index outside the known range,
// such as -1 for no choice, falls back to MySQL.
uint8_t DialectOfDestination(int index)
{
    return index >= tdcDB2 && index <= tdcPostgreSQL ? uint8_t(index) : uint8_t(tdcMySQL);
}

QString TableSourceSQL(const QString& quotedTable)
{
    // Both arguments go into one arg() call, so a "%2" inside the table name is not taken for a
    // placeholder. The empty second one leaves just a blank before the semicolon.
    return QStringLiteral("SELECT * FROM %1 %2;").arg(quotedTable, QString());
}

// Searches an upper-case copy and cuts the original at the position found. For "select * from T
// limit 10;" the FROM match is at 8 and the LIMIT match at 15, which leaves "select * from T".
// Text without both SELECT and FROM comes back unchanged, terminator included.
QString StripSourceLimit(const QString& sql)
{
    QString upper = sql.toUpper();
    // Line breaks become single blanks, so a keyword at the start or end of a line still matches
    // the blank-delimited search and this step shifts no position.
    upper.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const qsizetype select = upper.indexOf(QLatin1String("SELECT "));
    if (select < 0)
        return sql;
    const qsizetype from = upper.indexOf(QLatin1String(" FROM "), select);
    if (from < 0)
        return sql;
    const qsizetype limit = upper.indexOf(QLatin1String(" LIMIT "), from);
    if (limit >= 0)
        return sql.left(limit);
    // With no LIMIT to cut at, only the trailing blanks, line breaks and semicolons are dropped.
    qsizetype end = sql.size();
    while (end > 0) {
        const QChar c = sql.at(end - 1);
        if (c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n') &&
            c != QLatin1Char(' ') && c != QLatin1Char(';'))
            break;
        --end;
    }
    return sql.left(end);
}

bool DialectHasSchema(uint8_t dialect)
{
    return TargetDialectRules(dialect).Schemas;
}

// Cuts at the first dot: "dbo.Orders" gives "Orders" where the dialect has schemas. Elsewhere the
// name is kept whole, dots included, as it is when nothing follows the dot.
QString DestTableNameOf(uint8_t dialect, const QString& fullName)
{
    if (!DialectHasSchema(dialect))
        return fullName;
    const qsizetype dot = fullName.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot + 1 >= fullName.size())
        return fullName;
    return fullName.mid(dot + 1);
}

// The other half of DestTableNameOf(): "dbo.Orders" gives "dbo", and a name without a dot gives an
// empty schema.
QString DestSchemaNameOf(uint8_t dialect, const QString& fullName)
{
    if (!DialectHasSchema(dialect))
        return {};
    const qsizetype dot = fullName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fullName.left(dot);
}

// Joins what the two functions above split. A blank schema adds no dot, and a dialect without
// schemas ignores the schema even when one is filled in.
QString DestFullNameOf(uint8_t dialect, const QString& table, const QString& schema)
{
    const QString name = table.trimmed();
    if (!DialectHasSchema(dialect))
        return name;
    const QString owner = schema.trimmed();
    return owner.isEmpty() ? name : owner + QLatin1Char('.') + name;
}

QString BlobStringsCaptionFor(uint8_t dialect, uint8_t defaultDialect, const QString& frameCaption)
{
    switch (dialect) {
    case tdcInterBase:
    case tdcOracle:
        return Loc("sBlobAsStrings", "&Extract BLOB fields as strings (may corrupt your data)");
    case tdcMySQL:
    case tdcPostgreSQL:
        return frameCaption;
    default:
        // The remaining dialects share one branch, and the wording here depends on the wizard's
        // default dialect, not on the chosen destination.
        return defaultDialect == tdcMSSQL
                   ? Loc("sBlobAndBinaryAsStringsNR", "&Extract BLOB and binary fields as strings")
                   : Loc("sBlobAsStringsNR", "&Extract BLOB fields as strings (not recommended)");
    }
}

bool MultiInsertAllowed(uint8_t dialect)
{
    return TargetDialectRules(dialect).MultiRowValues;
}

bool BlobFileAllowed(uint8_t dialect)
{
    return dialect != tdcMySQL && dialect != tdcPostgreSQL;
}

// Only a file choice carries over from the current setting, and it is tested before the dialect.
// An earlier choice between strings and none is replaced by the destination's default.
TBlobChoice InitialBlobChoice(uint8_t dialect, TBlobChoice current)
{
    if (current == bcFile)
        return bcFile;
    return dialect == tdcMSSQL || dialect == tdcMySQL || dialect == tdcPostgreSQL ? bcStrings : bcNone;
}

// Keeps the number of progress messages small: 100 rows give divisor 1 and maximum 101, 250 rows
// give 10 and 26, 5000 rows give 100 and 51. A negative count is taken as 0, and the added one
// keeps the maximum above zero.
TProgressScale ProgressScaleFor(int64_t recordCount)
{
    TProgressScale scale;
    const int64_t count = std::max<int64_t>(recordCount, 0);
    scale.Divisor = count <= kUpToOne ? 1 : count <= kUpToTen ? 10 : 100;
    scale.Maximum = count / scale.Divisor + 1;
    return scale;
}

QString DefaultScriptFileName(const QString& folder, const QString& table, const QString& schema)
{
    // The stem is cleaned before the folder is joined on, so the folder's own separators are not
    // touched. Schema "dbo" and table "Orders" make "dbo_Orders.sql".
    const QString stem = CleanFileName(schema.isEmpty() ? table : schema + QLatin1Char('_') + table);
    const QString name = stem + QStringLiteral(".sql");
    if (folder.isEmpty())
        return name;
    return QDir(folder).filePath(name);
}

QString CreateTablePrologue(const QString& createTableText, uint8_t dialect)
{
    // No CREATE TABLE text means no prologue at all, not even the blank line.
    if (createTableText.isEmpty())
        return {};
    QString text = createTableText;
    const TSqlDialectRules& rules = TargetDialectRules(dialect);
    if (rules.CommitAfterCreate)
        text += QString::fromLatin1(rules.Commit) + QLatin1Char(';');
    // Trailing white space is cut first, so that exactly one blank line separates the prologue
    // from the INSERT statements, however the text ended.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end) + QStringLiteral("\r\n\r\n");
}

// ---------------------------------------------------------------------------------------

void TExportSQLScriptRun::Send(int32_t code, intptr_t value, const QString& text)
{
    if (Post)
        Post(code, value, text);
}

// Meant to be called while Run() is working on another thread. The flag is set first; then the
// extractor is told to abort, and a server call in progress is cancelled so that Run() need not
// wait for its end.
void TExportSQLScriptRun::Cancel()
{
    FCancelled = true;
    if (TIFMetaData* extractor = FExtractor.load())
        extractor->Aborted = true;
    if (TpFIBDatabase* target = FCancelTarget.load())
        target->CancelOperation();
}

// Returns true for a completed and for an interrupted run, and false only for a failure, so
// callers must look at the interrupted state to tell the first two apart. With a copied dataset
// the database may be null, and no connection or transaction is opened here.
bool TExportSQLScriptRun::Run(TIFDatabase* database, TDataSet* copied, const TSQLScriptRunChoices& c)
{
    FInterrupted = false;
    FCancelled = false;
    FRecords = 0;
    FOutputFileName = c.ScriptFileName.trimmed();
    const bool query = copied == nullptr;
    bool synced = false;
    bool transaction = false;
    std::unique_ptr<QIODevice> output;
    std::unique_ptr<TIFMetaData> extractor;
    std::unique_ptr<TExtractDataSource> source;
    // Undoes what the run has reached, in reverse: the pointers Cancel() reads are cleared before
    // their objects go, and the source is dropped before the transaction it reads in. Rollback
    // errors are swallowed so that the sync is still released.
    auto release = [&] {
        FExtractor = nullptr;
        FCancelTarget = nullptr;
        source.reset();
        CloseScriptOutput(output, extractor);
        if (transaction) {
            // The export writes nothing: whatever the source statement changed is undone.
            try {
                database->RollbackTransaction(false);
                database->ReleaseConnection();
            } catch (...) {
            }
        }
        if (synced)
            database->ReleaseSync();
        // A query run disconnects even when the connection was already open at its start; a run on
        // copied rows leaves the connection as it was.
        if (query && database && database->GetConnected()) {
            try {
                database->Disconnect();
            } catch (...) {
            }
        }
    };
    try {
        Send(pmStart, 0);
        Send(pmStatusAndLog, 0, Loc("sPreparing", "Preparing..."));
        const QString sql = !c.SourceSQL.isEmpty() ? c.SourceSQL : QString();
        if (query) {
            if (!database)
                throw Exception(DatabaseNotSpecifiedText());
            if (sql.trimmed().isEmpty())
                throw Exception(Loc("sEmptySQL", "The source query is empty."));
            database->RaiseConnectErrors = true;
            if (!database->GetConnected() && !database->Connect())
                throw Exception(Loc("sNotConnected", "Cannot connect to the database."));
            synced = database->AcquireSync();
            // Published before the first statement runs, so that Cancel() can break off the count
            // as well as the export.
            FCancelTarget = database->GetFIBDatabase();
            database->AcquireConnection();
            database->StartTransaction(false);
            transaction = true;
        }

        // The row count for the progress: the copy's own, or the query's counted.
        int64_t count = c.KnownRecordCount;
        if (copied) {
            count = std::max<int64_t>(count, copied->RecordCount());
        } else if (!Stopping()) {
            try {
                TFIBQuery counter;
                counter.SetDatabase(database->GetFIBDatabase());
                counter.SetTransaction(database->GetInternalTransaction());
                // A terminator inside the brackets would be a syntax error. A query that runs on
                // its own can still be refused as a derived table, for instance with two columns
                // of the same name; only the progress range suffers then.
                counter.SetSQLText(QStringLiteral("select count(*) from (") + WithoutTerminator(sql) +
                                   QLatin1Char(')'));
                counter.ExecQuery();
                count = std::max(count, counter.Fields(0).AsInt64());
                counter.Close();
            } catch (const std::exception&) {
                // An unknown count leaves the caller's.
            }
        }
        const TProgressScale scale = ProgressScaleFor(count);
        Send(pmMaximum, static_cast<intptr_t>(scale.Maximum));

        const QString folder = QFileInfo(FOutputFileName).absolutePath().trimmed();
        if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            throw Exception(WithArgument(Loc("sCannotCreateDir", "Cannot create the folder '%s'."), folder));

        // Renamed before the file is opened, so that the name reported afterwards is that of the
        // file really written.
        if (c.Compress)
            FOutputFileName = CompressedScriptName(FOutputFileName);
        output =
            OpenScriptOutput(FOutputFileName, c.Compress, c.CompressionLevel, c.SplitMb, c.Charset);

        extractor = std::make_unique<TIFMetaData>();
        // Published before the stop test: an earlier stop is caught by the test, a later Cancel()
        // finds the pointer.
        FExtractor = extractor.get();
        if (Stopping())
            extractor->Aborted = true;
        extractor->SetDatabase(database);
        extractor->SetTargetDialect(c.Dialect);
        extractor->MultiRowInsert = c.MultiInsert && MultiInsertAllowed(c.Dialect);
        extractor->Charset = c.Charset;
        // isql reads no UTF-8 byte-order mark: a Firebird script starts without one.
        extractor->WriteByteOrderMark = false;
        // With the extractor's own mark switched off, the mark for the other combinations is
        // written here, ahead of any script text.
        if (!(c.Dialect == tdcInterBase && c.Charset == ctUtf8))
            WriteCharsetBOM(output.get(), c.Charset);

        extractor->RecordsInBlock = std::max(1, c.RecordsInBlock);
        extractor->CommitAfterBlock = c.InsertCommit;
        extractor->ReplaceControlChars = c.ReplaceNonPrint;
        extractor->QuoteIdentifiers = c.QuoteIdentifiers;
        extractor->ExtractBlobs = c.ExtractBlobs;
        extractor->AddComments = true;
        extractor->BlobsToFile = c.BlobsToFile && c.ExtractBlobs;
        extractor->BlobFileCompressed = c.CompressBlob;
        extractor->BlobFileCompressionLevel = c.BlobCompressionLevel;
        extractor->ArraysToFile = c.Arrays && c.BlobsToFile;
        extractor->AddToScript = true;
        extractor->AddToSequence = false;
        // Arrays follow the file choice alone, without ExtractBlobs, so either flag can call for
        // the file name.
        if (extractor->BlobsToFile || extractor->ArraysToFile)
            extractor->SetBlobFileName(c.BlobFileName.trimmed());

        QIODevice* stream = output.get();
        const QString prologue = CreateTablePrologue(c.CreateTableText, c.Dialect);
        TIFMetaData* writer = extractor.get();
        // Writing the prologue from this callback puts the CREATE TABLE text ahead of the table's
        // rows. The locals captured by reference outlive the ExtractData() call below.
        extractor->OnBeforeTableData = [&, writer, stream](TAbstractMetaData*, const QString& name) {
            writer->WriteText(prologue, stream);
            Send(pmStatusAndLog, 0, WithArgument(Loc("sExtractingDataFor", "Extracting data for %s..."), name));
        };
        const int32_t divisor = scale.Divisor;
        bool rowSeen = false;
        // The row number n counts from zero, so one row and no rows both leave FRecords at 0;
        // rowSeen tells them apart. With divisor 10 a step is sent at n = 10, 20 and so on.
        extractor->OnRecord = [this, divisor, &rowSeen](TAbstractMetaData*, const QString&, int64_t n, bool& abort) {
            FRecords = n;
            rowSeen = true;
            if (n != 0 && n % divisor == 0)
                Send(pmStep, -1);
            if (Stopping()) {
                FInterrupted = true;
                abort = true;
            }
        };
        extractor->OnAfterTableData = [this](TAbstractMetaData*, const QString&) {
            Send(pmStatusAndLog, 0, Loc("sCompleted", "Completed"));
            Send(pmStep, -1);
        };

        Send(pmStatusAndLog, 0, Loc("sCompleted", "Completed"));
        Send(pmStep, -1);
        if (copied)
            source = std::make_unique<TDataSetExtractSource>(copied);
        else
            source = std::make_unique<TFIBQueryExtractSource>(database, sql);
        // A query has no source table name, so the destination's name stands in for it.
        const QString table = c.SourceTableName.isEmpty() ? c.DestName : c.SourceTableName;
        if (!Stopping())
            extractor->ExtractData(stream, source.get(), table, table, c.SelectedFields, c.DestName);
        const bool stopped = extractor->Aborted.load() || Stopping();
        // Turns the last row number into a count: three rows end at n = 2 and give 3. An
        // interrupted run keeps the last number as it is.
        if (stopped)
            FInterrupted = true;
        else if (rowSeen)
            ++FRecords;
        // Released before the closing message, so whoever reacts to it finds the script closed and
        // the transaction over.
        release();
        if (FInterrupted)
            Send(pmInterrupted, 0, Loc("sInterrupted", "Interrupted by user!"));
        else
            Send(pmCompleted);
        return true;
    } catch (const std::exception& error) {
        // Read before the release, so a stop that arrives during the clean-up does not hide a real
        // failure. An error raised by a cancelled server call is reported as an interruption.
        const bool stopped = Stopping();
        release();
        if (stopped) {
            FInterrupted = true;
            Send(pmInterrupted, 0, Loc("sInterrupted", "Interrupted by user!"));
            return true;
        }
        const auto* own = dynamic_cast<const Exception*>(&error);
        Send(pmError, 0,
             WithArgument(Loc("sFailedEx", "Failed: %s"), own ? own->Message() : QString::fromUtf8(error.what())));
        Send(pmFailed);
        return false;
    }
}

// ---------------------------------------------------------------------------------------

TBaseExportSQLScriptThread::TBaseExportSQLScriptThread(TfmThreadedWizard* wizard, TProgressFrame* frame,
                                                       const TSQLScriptRunChoices& choices, TDataSet* copied)
    : TWizardThread(wizard, nullptr), FFrame(frame), FChoices(choices), FCopied(copied)
{
}

void TBaseExportSQLScriptThread::run()
{
    auto* database = dynamic_cast<TIFDatabase*>(DatabaseCopy.get());
    // Each message passes the pause check first, so a pause takes hold at the next message, which
    // on a large table can be up to 100 rows away.
    FRun.Post = [this](int32_t code, intptr_t value, const QString& text) {
        WaitWhilePaused();
        Progress(FFrame, code, value, text);
    };
    FRun.StopRequested = [this] { return isInterruptionRequested() || !WizardAlive(); };
    bool ended = false;
    // Copied rows are enough on their own; only a run with neither source is refused, with the
    // same start, error and failed messages as Run() sends.
    if (database || FCopied) {
        ended = FRun.Run(database, FCopied, FChoices);
    } else {
        Progress(FFrame, pmStart, 0);
        Progress(FFrame, pmError, 0,
                 WithArgument(Loc("sFailedEx", "Failed: %s"), DatabaseNotSpecifiedText()));
        Progress(FFrame, pmFailed);
    }
    FOutputFileName = FRun.OutputFileName();
    // Qt lets an object be pushed to another thread only from the one it lives in, so the copy
    // must be handed back here, before this thread ends.
    if (DatabaseCopy && DatabaseCopy->thread() == this)
        DatabaseCopy->moveToThread(QCoreApplication::instance()->thread());
    // An interrupted run counts as ended, so only a failure sets the flag.
    if (Wizard && !ended)
        Wizard->RunFailed = true;
}

} // namespace harlock
