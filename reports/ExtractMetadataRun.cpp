/*
 * Turns a set of wizard choices into a database script through the extractor and reports progress
 * by callback. Run takes the sync count, connects, sets up a new extractor through Hook, FillLists
 * and Configure, then lets it write to the opened output. The hooks poll the stop request and
 * record errors and interruption in FErrors and FInterrupted, from which Run picks its closing
 * message. Each return of Run comes after the same release step, which closes the output, drops
 * the extractor and disconnects. The thread class wraps one run, forwards its messages to the
 * progress frame and keeps the results.
 */
#include "reports/ExtractMetadataRun.h"

#include "platform/RuntimeDir.h"

#include "ddl/IBExtractMetadata.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/locale/VersionInfo.h"
#include "foundation/util/CompressedFileStream.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBQueryBrackets.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibCancelWatch.h"
#include "shell/wizards/ProgressFm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace harlock {

namespace {

// FillLists copies chosen names for these kinds only; a kind absent here is skipped even when
// Selected holds names for it.
constexpr TIFDBObject kSelectableKinds[] = {
    ifobTable,     ifobUDF,       ifobProcedure,  ifobFunction, ifobPackage,
    ifobView,      ifobDomain,    ifobTrigger,    ifobDBTrigger, ifobRole,
    ifobException, ifobGenerator, ifobBlobFilter, ifobEmbeddedUser, ifobCollation,
};

// Restricts a file to its owner before anything is written into it.
bool CreatePrivateFile(const QString& name)
{
    QFile file(name);
    // Truncate empties an existing file, so the permissions below are set while it has no content.
    // The later plain open truncates the same file again and keeps those permissions.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString ExtractScriptHeader(const QString& product, const QString& host, const QString& database)
{
    QStringList lines{product, QStringLiteral("Host     : ") + host,
                      QStringLiteral("Database : ") + database};
    // The width is that of the longest line. With "Tool 1.0" (8), "Host     : srv" (14) and
    // "Database : db" (13) it is 14, so the product line gets six spaces of padding.
    qsizetype width = 0;
    for (const QString& line : lines)
        width = std::max(width, line.size());
    // Inserted only after the width is known, so the dashes fill the line exactly and the closing
    // comment marks stay aligned.
    lines.insert(1, QString(width, QLatin1Char('-')));
    QString text;
    for (const QString& line : lines)
        text += QStringLiteral("/* ") + line.leftJustified(width) + QStringLiteral(" */\n");
    return text + QStringLiteral("\n\n");
}

QString CompressedScriptName(const QString& fileName)
{
    // The suffix is what follows the last dot of the file name itself, so a dot in a folder name
    // does not count. "dump.sql" loses four characters, the dot included, and gives "dump.ZSQL";
    // "dump" just gains the extension.
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return base + QStringLiteral(".ZSQL");
}

constexpr int32_t kMegabyte = 1024 * 1024;
constexpr int32_t kMaxSplitMb = 4000;

std::unique_ptr<QIODevice> OpenScriptOutput(const QString& fileName, bool compress, uint8_t level,
                                            int32_t splitMb, TCharsetType charset)
{
    if (compress) {
        // The product is taken in 64 bits: 4000 MB is 4,194,304,000 bytes, more than an int32_t
        // can hold. The clamp turns a split size of zero or less into 1 MB.
        auto stream = std::make_unique<TCompressedFileStream>(
            fileName, level, static_cast<int64_t>(std::clamp(splitMb, 1, kMaxSplitMb)) * kMegabyte);
        stream->Recode = false;
        stream->CharsetId = static_cast<uint8_t>(charset);
        return stream;
    }
    // A plain script is one file: the level, the split size and the charset have no effect on this
    // branch.
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(file->errorString());
    return file;
}

void CloseScriptOutput(std::unique_ptr<QIODevice>& output, std::unique_ptr<TIFMetaData>& extractor)
{
    // Either pointer may be null, because Run also comes here when connecting failed and neither
    // object had been made. Both are null afterwards, so a second call does nothing.
    if (output)
        output->close();
    output.reset();
    if (extractor)
        extractor->BlobFile.reset();
    extractor.reset();
}

QStringList LeftOutColumns(TIFDatabase& database, const TExtractRunChoices& choices)
{
    // Nothing is left out when the run writes no data, or when it writes both BLOB and array
    // values. Without a connection the catalogue cannot be read, so the result is empty then too.
    if (!choices.WithData() || (!choices.BlobNone && choices.Arrays) || !database.GetConnected())
        return {};
    // With DataSame the data tables are those of the structure part, so AllMeta then stands for
    // all tables as well.
    const bool allTables = choices.ExtractAll || choices.AllData || (choices.DataSame && choices.AllMeta);
    QSet<QString> tables;
    if (!allTables) {
        const auto selected = choices.Selected.find(ifobTable);
        // DataSame takes the tables picked for the structure, otherwise the separate data list
        // counts. No entry for tables gives an empty list and ends the call without a query.
        const QStringList chosen = !choices.DataSame ? choices.DataTables
                                   : selected != choices.Selected.end() ? selected->second
                                                                        : QStringList();
        if (chosen.isEmpty())
            return {};
        tables = QSet<QString>(chosen.begin(), chosen.end());
    }
    IServerKind* kind = GetServerKind();
    QStringList columns;
    // The two flags put into the SQL switch its conditions on and off: with BlobNone and Arrays
    // both set they are 1 and 0, so only BLOB columns (field type 261) are found. Computed
    // columns, views and system tables are filtered out. The catalogue pads its names with blanks,
    // so they are trimmed to match the names in the set.
    WithInternalQuery(&database, [&](TFIBQuery& query) {
        // The server scans the domains and looks up the columns of the few BLOB and array
        // ones: "|| ''" keeps it from starting at the tables and looking up the domain of
        // every column (a fifth of the reads at 500 tables).
        query.SetSQLText(
            QStringLiteral(
                "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name) "
                "from rdb$fields f "
                "join rdb$relation_fields rf on rf.rdb$field_source = f.rdb$field_name || '' "
                "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                "where ((f.rdb$field_type = 261 and %1 = 1) or "
                "(coalesce(f.rdb$dimensions, 0) > 0 and %2 = 1)) "
                "and f.rdb$computed_source is null "
                "and r.rdb$view_blr is null and coalesce(r.rdb$system_flag, 0) = 0 "
                "order by rf.rdb$relation_name, rf.rdb$field_position")
                .arg(choices.BlobNone ? 1 : 0)
                .arg(choices.Arrays ? 0 : 1));
        query.ExecQuery();
        while (!query.Eof()) {
            const QString table = query.Fields(0).AsString();
            // For all tables the server's own service tables are dropped, as FillLists does;
            // without a server kind none are. For chosen tables the name must match exactly,
            // letter case included.
            if (allTables ? !(kind && kind->IsServiceObjectName(table)) : tables.contains(table))
                columns << table + QLatin1Char('.') + query.Fields(1).AsString();
            query.Next();
        }
        query.Close();
    });
    return columns;
}

QString LeftOutColumnsText(const QStringList& columns)
{
    // The names replace the placeholder of the translated sentence, for example "DOC.BODY,
    // DOC.TAGS".
    return Loc("sFieldsLeftOut", "These fields are not extracted, their values are written as NULL: %s")
        .replace(QStringLiteral("%s"), columns.join(QStringLiteral(", ")));
}

// Without a Post callback the messages are dropped and the run works the same. Post is called
// directly, so a callback that blocks holds up the extraction.
void TExtractMetadataRun::Send(int32_t code, intptr_t value, const QString& text)
{
    if (Post)
        Post(code, value, text);
}

// The structure lists must be filled first, because the data part may read the table list they
// leave. The lists belong to the extractor and are changed in place; a kind for which CreateList
// gives null is skipped.
void TExtractMetadataRun::FillLists(TIFMetaData& extractor, TIFDatabase& database,
                                    const TExtractRunChoices& choices)
{
    IServerKind* kind = GetServerKind();
    // False for any name when there is no server kind, so nothing is filtered then.
    auto ownObject = [kind](const QString& name) { return kind && kind->IsServiceObjectName(name); };
    if (choices.WithStructure()) {
        if (choices.ExtractAll || choices.AllMeta) {
            extractor.ExtractAll = true;
            // The selection brings in the server's service objects too, so they are taken out of
            // the table, generator and trigger lists right after it.
            extractor.SelectAllObjects(false);
            for (TIFDBObject k : {ifobTable, ifobGenerator, ifobTrigger})
                if (QStringList* list = extractor.CreateList(k))
                    list->removeIf(ownObject);
        } else {
            for (TIFDBObject k : kSelectableKinds) {
                // A kind with no entry in Selected keeps its list untouched, and chosen names are
                // copied without the service object filter.
                auto found = choices.Selected.find(k);
                if (QStringList* list = extractor.CreateList(k); list && found != choices.Selected.end())
                    *list = found->second;
            }
        }
    }
    if (!choices.WithData())
        return;
    QStringList tables;
    // Reuses the table list prepared above, already filtered in a complete run. DataSame therefore
    // depends on the structure part having filled that list.
    if (choices.ExtractAll || choices.DataSame) {
        if (const QStringList* list = extractor.CreateList(ifobTable))
            tables = *list;
    } else if (choices.AllData) {
        // A second extractor lists the tables, so that asking for all data does not add tables to
        // the structure lists of the real one. The names are copied out before it goes away.
        TIFMetaData lister;
        lister.SetDatabase(&database);
        lister.SelectAllObjects(false);
        if (const QStringList* list = lister.CreateList(ifobTable))
            tables = *list;
        tables.removeIf(ownObject);
    } else {
        tables = choices.DataTables;
    }
    // Table names are handed over as UTF-8 bytes, one item for each table whose rows are to be
    // written.
    for (const QString& table : tables)
        extractor.DataTables.Add()->TableName = table.toUtf8();
}

void TExtractMetadataRun::Configure(TIFMetaData& extractor, const TExtractRunChoices& c)
{
    extractor.AddCreateDatabase = c.AddCreate;
    extractor.IncludePassword = c.AddPassword;
    extractor.AddClientLibrary = c.AddClient;
    extractor.AddTunneling = c.AddTunneling;
    // CREATE DATABASE excludes both CONNECT and the DROP statements. ApplyExtractOptionRules
    // clears the same two choices, but the rule is kept here too for choices that did not pass
    // through it.
    extractor.AddConnect = c.AddConnect && !c.AddCreate;
    extractor.UseDropObjects = c.UseDrop && !c.AddCreate;
    extractor.IncludeDescriptions = c.IncludeDescriptions;
    extractor.IncludeTriggerMessages = c.IncludeTriggerMessages;
    extractor.SetIncludePrivileges(c.IncludePrivileges);
    extractor.SetGenerators = c.SetGenerators;
    extractor.AddJournal = c.AddJournal;
    extractor.AddSetAutoDDL = c.AddSetAutoDDL;
    extractor.AutoDDLOn = c.AutoDDLOn;
    extractor.WithDependencies = c.WithDependencies;
    // Zero or a negative number becomes 1, the same lower bound that Hook uses for its progress
    // messages.
    extractor.RecordsInBlock = std::max(1, c.RecordsInBlock);
    extractor.CommitAfterBlock = c.InsertCommit;
    extractor.AddComments = true;
    extractor.ExtractBlobs = !c.BlobNone;
    extractor.BlobsToFile = c.BlobToFile;
    extractor.BlobFileCompressed = c.CompressBlob;
    extractor.BlobFileCompressionLevel = c.BlobCompressionLevel;
    // Arrays have no file name of their own: they share the BLOB file, so choosing arrays alone is
    // enough to need it.
    extractor.ArraysToFile = c.Arrays;
    // The file is opened (its folder made) here: the values go into it.
    if (c.BlobToFile || c.Arrays)
        extractor.SetBlobFileName(c.BlobFileName);
    extractor.Charset = c.Charset;
    // isql reads no byte-order mark.
    extractor.WriteByteOrderMark = false;
    extractor.AddToScript = true;
    extractor.AddToSequence = false;
}

// The callbacks keep references to this object, the database and the choices, so all three must
// outlive the extractor. Run ensures this by dropping the extractor before it returns.
void TExtractMetadataRun::Hook(TIFMetaData& extractor, TIFDatabase& database,
                               const TExtractRunChoices& choices)
{
    // At least 1, since the record callback divides by it.
    const int32_t block = std::max(1, choices.RecordsInBlock);
    extractor.OnBeforeTableData = [this](TAbstractMetaData*, const QString& table) {
        Send(pmStatusAndLog, 0, Loc("sExtractingDataFor", "Extracting data for %s...").replace(QStringLiteral("%s"), table));
    };
    extractor.OnRecord = [this, block](TAbstractMetaData*, const QString& table, int64_t n, bool& abort) {
        // With a block of 500 the status changes at records 500, 1000 and so on, which keeps the
        // message count low. The stop request is still checked on each call, not just at block
        // ends.
        if (n != 0 && n % block == 0)
            Send(pmStatus, 0,
                 Loc("sCopyingDataFor", "Copying data for table %s...").replace(QStringLiteral("%s"), table) +
                     QStringLiteral(" (") +
                     Loc("sRecordNumber", "Record %d").replace(QStringLiteral("%d"), QString::number(n)) +
                     QStringLiteral(")"));
        if (Stopping()) {
            // Set together with abort, so that Run can tell a requested stop from an abort caused
            // by an error.
            FInterrupted = true;
            abort = true;
        }
    };
    extractor.OnAfterTableData = [this](TAbstractMetaData*, const QString&) {
        Send(pmStatusAndLog, 0, Loc("sCompleted", "Completed"));
        Send(pmStep, -1);
    };
    extractor.OnBeforeObject = [this](TMetaData*, const QString& name, QObject*, bool& abort) {
        Send(pmStatusAndLog, 0, Loc("sExtractingDefFor", "Extracting definition for %s...").replace(QStringLiteral("%s"), name));
        // A structure run has no records to poll on, so the stop is checked before each object as
        // well.
        if (Stopping()) {
            FInterrupted = true;
            abort = true;
        }
    };
    extractor.OnAfterObject = [this](TMetaData*, const QString&, int32_t) {
        Send(pmStep, -1);
        Send(pmStatusAndLog, 0, Loc("sCompleted", "Completed"));
    };
    extractor.OnDataError = [this, &choices](TMetaData*, const QString&,
                                             const std::exception& error, bool& abort) {
        // After a Stop the failing call is the one the Stop ended (its attachment dropped
        // on a silent server): the run is interrupted, not failed.
        if (Stopping()) {
            FInterrupted = true;
            abort = true;
            return;
        }
        // The error is counted and shown, and the progress still moves on by one step.
        ++FErrors;
        Send(pmError, 0, QString::fromUtf8(error.what()));
        Send(pmStep, -1);
        // With AbortOnError, Run finds the extractor aborted without FInterrupted and reports a
        // failure. Otherwise the extraction goes on and the run can still end as completed, with
        // the count in FErrors.
        if (choices.AbortOnError)
            abort = true;
    };
    extractor.OnProgressTotal = [this](TMetaData*, int64_t total) { Send(pmMaximum, static_cast<intptr_t>(total)); };
    // The header is written from the start callback, so it precedes the extracted statements. A
    // Product set by the caller replaces the program's name and version; trimming removes the
    // joining blank when one of those is empty.
    extractor.OnStart = [this, &database](TMetaData* sender, QIODevice* stream) {
        const QString product =
            Product.isEmpty() ? (GetVersionString(QStringLiteral("ProductName")) + QLatin1Char(' ') + GetAppFileVersion()).trimmed()
                              : Product;
        sender->WriteText(ExtractScriptHeader(product, QString::fromUtf8(database.GetHost()),
                                              QString::fromUtf8(database.GetName())),
                          stream);
    };
}

QString TExtractMetadataRun::PrepareOutputName(const TExtractRunChoices& choices)
{
    if (choices.ToScriptEditor) {
        // A fresh owner-only file: a fixed name in the shared folder could be planted or
        // overwritten by another run.
        QTemporaryFile temp(ProgramTempDir() + QStringLiteral("/extract-XXXXXX.sql"));
        // The file must survive this local object, because Run opens it again by name.
        temp.setAutoRemove(false);
        if (!temp.open())
            throw Exception(Loc("sFileWriteError", "File write error!"));
        // The random part of the name is only known after the open. This branch ignores the
        // compression choice, and Run likewise opens the script for the editor as plain text.
        return temp.fileName();
    }
    return choices.Compress ? CompressedScriptName(choices.FileName) : choices.FileName;
}

bool TExtractMetadataRun::Run(TIFDatabase& database, const TExtractRunChoices& choices)
{
    // The results of an earlier run are cleared, so one object can be used again.
    FErrors = 0;
    FInterrupted = false;
    FOutputFileName.clear();
    Send(pmStart, 0);
    Send(pmStatusAndLog, 0, Loc("sPreparing", "Preparing..."));
    // The result is kept so that release gives the count back only if it was taken here.
    const bool synced = database.AcquireSync();
    std::unique_ptr<QIODevice> output;
    std::unique_ptr<TIFMetaData> extractor;
    // Captures both pointers by reference, so it works at whatever stage the run has reached. The
    // script is closed before the connection goes.
    auto release = [&] {
        CloseScriptOutput(output, extractor);
        if (synced)
            database.ReleaseSync();
        if (database.GetConnected()) {
            // A failing disconnect is swallowed: it must not replace the outcome of the run, and
            // release is also called inside the handlers below, from where a new exception would
            // leave Run.
            try {
                database.Disconnect();
            } catch (...) {
            }
        }
    };
    // A Stop the server leaves unanswered for the cancel bound (a silent network) ends the
    // attachment, so the call that waits fails and the run ends.
    std::optional<TFIBCancelWatch> bound;
    try {
        // A refused connection gives no reason, so the failure message carries an empty text. A
        // connection attempt that throws ends in the handlers below, with its text if it is a
        // std::exception.
        if (!database.GetConnected() && !database.Connect()) {
            release();
            Send(pmStatusAndLog, 0, Loc("sFailedEx", "Failed: %s").replace(QStringLiteral("%s"), QString()));
            Send(pmFailed);
            return false;
        }
        // Started only once connected, so it stays empty when connecting fails; that is why bound
        // is tested before Dropped is asked. It is declared outside the try block so that the
        // handler can still read it.
        bound.emplace(
            database.GetFIBDatabase(), [this] { return StopRequested && StopRequested(); },
            std::chrono::milliseconds(10), std::chrono::milliseconds(CancelBoundMs));
        extractor = std::make_unique<TIFMetaData>();
        extractor->SetDatabase(&database);
        // The extractor must be fully set up before ExtractMetadata. FillLists also needs the open
        // connection when it has to list tables itself.
        Hook(*extractor, database, choices);
        FillLists(*extractor, database, choices);
        Configure(*extractor, choices);
        // What the run leaves out is said before it starts.
        if (const QStringList columns = LeftOutColumns(database, choices); !columns.isEmpty())
            Send(pmLog, 0, LeftOutColumnsText(columns));
        // Stored before the file is opened, so the name can be read even if a later step fails.
        FOutputFileName = PrepareOutputName(choices);
        // The password choice matters only with a CREATE DATABASE or CONNECT statement. In that
        // case, and for the editor's temporary file, the file is limited to its owner before the
        // script is opened for writing.
        const bool secret = choices.AddPassword && (choices.AddCreate || choices.AddConnect);
        if ((secret || choices.ToScriptEditor) && !CreatePrivateFile(FOutputFileName))
            throw Exception(Loc("sFileWriteError", "File write error!"));
        output = OpenScriptOutput(FOutputFileName, choices.Compress && !choices.ToScriptEditor,
                                  choices.CompressionLevel, choices.SplitMb, choices.Charset);
        extractor->ExtractMetadata(output.get());
        // Read before release, which destroys the extractor.
        const bool aborted = extractor->Aborted.load();
        // Released before the closing message, so whoever receives that message finds the script
        // already closed.
        release();
        // The extraction can return normally although the watch ended the attachment; that still
        // counts as interrupted.
        if (bound && bound->Dropped())
            FInterrupted = true;
        // An abort without a stop comes from an error, so the run has failed.
        if (aborted && !FInterrupted) {
            Send(pmStatusAndLog, 0, Loc("sFailedEx", "Failed: %s").replace(QStringLiteral("%s"), QString()));
            Send(pmFailed);
            return false;
        }
        Send(FInterrupted ? pmInterrupted : pmCompleted);
        return true;
    } catch (const EExtractionAbort&) {
        release();
        // A stop is a normal end and returns true. An abort for another reason is counted as an
        // error and reported without a text.
        if (FInterrupted) {
            Send(pmInterrupted);
            return true;
        }
        ++FErrors;
        Send(pmStatusAndLog, 0, Loc("sFailedEx", "Failed: %s").replace(QStringLiteral("%s"), QString()));
        Send(pmFailed);
        return false;
    } catch (const std::exception& error) {
        release();
        // The attachment ended by a Stop the server did not answer.
        if (bound && bound->Dropped()) {
            FInterrupted = true;
            Send(pmInterrupted);
            return true;
        }
        // Counted here as well, so a run that failed by an exception has an error count above
        // zero.
        ++FErrors;
        Send(pmStatusAndLog, 0,
             Loc("sFailedEx", "Failed: %s").replace(QStringLiteral("%s"), QString::fromUtf8(error.what())));
        Send(pmFailed);
        return false;
    }
}

// The choices are copied, so the thread works on its own set whatever the wizard changes later.
TExtractMetadataThread::TExtractMetadataThread(TfmThreadedWizard* wizard, TProgressFrame* frame,
                                               const TExtractRunChoices& choices)
    : TWizardThread(wizard, nullptr), FFrame(frame), FChoices(choices)
{
}

void TExtractMetadataThread::run()
{
    // Null when there is no copy or it is of another type; the frame then gets a start and a
    // failed message and nothing is extracted.
    auto* database = dynamic_cast<TIFDatabase*>(DatabaseCopy.get());
    TExtractMetadataRun extraction;
    // Called on this thread, so a pause takes effect at the next message: the extraction waits
    // here until it is resumed.
    extraction.Post = [this](int32_t code, intptr_t value, const QString& text) {
        WaitWhilePaused();
        Progress(FFrame, code, value, text);
    };
    // A wizard that has gone away also stops the run, since nobody is left to receive its result.
    extraction.StopRequested = [this] { return isInterruptionRequested() || !WizardAlive(); };
    bool ended = false;
    if (database)
        ended = extraction.Run(*database, FChoices);
    else {
        Progress(FFrame, pmStart, 0);
        Progress(FFrame, pmFailed);
    }
    // Copied out because the run object is local and ends with this method.
    FOutputFileName = extraction.OutputFileName();
    FErrors = extraction.ErrorCount();
    // Back to the thread that frees it.
    if (DatabaseCopy && DatabaseCopy->thread() == this)
        DatabaseCopy->moveToThread(QCoreApplication::instance()->thread());
    // Errors mark the wizard's run as failed even if it reached its end, while an interruption
    // without errors does not. The flag is only raised here, not cleared.
    if (Wizard && (!ended || FErrors > 0))
        Wizard->RunFailed = true;
}

} // namespace harlock
