#pragma once

// One Export as SQL Script run without its window: the rows of a table, a query or a copy of
// a grid's rows as INSERT statements for a destination dialect, into a plain file or
// compressed volumes, reported as progress-frame messages. The rules of the wizard's pages
// that need no window are here too.

#include "foundation/charsets/Charsets.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace harlock {

class TDataSet;
class TIFDatabase;
class TIFMetaData;
class TProgressFrame;
class TpFIBDatabase;

// The destination list's entries are the extractor's dialect codes (tdcDB2 … tdcPostgreSQL);
// no entry chosen counts as MySQL.
uint8_t DialectOfDestination(int index);

// "SELECT * FROM <quoted table> ;" for a table source.
QString TableSourceSQL(const QString& quotedTable);
// The query without a LIMIT clause after its FROM, or without trailing blanks, line breaks
// and semicolons; a text without SELECT … FROM unchanged.
QString StripSourceLimit(const QString& sql);

// The destination table of an explorer path: the whole for InterBase/Firebird and MySQL, else
// the part after the first "." (the whole when there is none or nothing follows it).
QString DestTableNameOf(uint8_t dialect, const QString& fullName);
// The schema part of an explorer path (before the first "."; none for InterBase/Firebird and
// MySQL).
QString DestSchemaNameOf(uint8_t dialect, const QString& fullName);
// The name the statements write: the trimmed table, after the trimmed schema and "." for the
// dialects with schemas.
QString DestFullNameOf(uint8_t dialect, const QString& table, const QString& schema);
// Whether the dialect shows the schema fields.
bool DialectHasSchema(uint8_t dialect);
// The caption of the BLOB page's as-strings choice; frameCaption is the frame's own.
QString BlobStringsCaptionFor(uint8_t dialect, uint8_t defaultDialect, const QString& frameCaption);
bool MultiInsertAllowed(uint8_t dialect);
bool BlobFileAllowed(uint8_t dialect);
// The BLOB option a destination starts with while the wizard is new.
enum TBlobChoice { bcNone, bcStrings, bcFile };
TBlobChoice InitialBlobChoice(uint8_t dialect, TBlobChoice current);

// Progress steps: one per Divisor rows.
struct TProgressScale {
    int32_t Divisor = 1;
    int64_t Maximum = 1;
};
TProgressScale ProgressScaleFor(int64_t recordCount);

// The default script file name of a destination table.
QString DefaultScriptFileName(const QString& folder, const QString& table, const QString& schema);

// Everything a run takes from the wizard, copied on the main thread.
struct TSQLScriptRunChoices {
    uint8_t Dialect = 1;
    bool MultiInsert = false;
    // The CREATE TABLE text (lines ended with CR LF), empty without one.
    QString CreateTableText;
    QString ScriptFileName;
    // The source: a table (its name), or a query text run as it stands.
    QString SourceTableName;
    QString SourceSQL;
    QString SourcePath;
    QString DestName;
    QStringList SelectedFields;
    int64_t KnownRecordCount = 0;
    int32_t RecordLimit = 0;
    TCharsetType Charset = ctUtf8;
    bool Compress = false;
    uint8_t CompressionLevel = 0;
    int32_t SplitMb = 100;
    int32_t RecordsInBlock = 500;
    bool InsertCommit = false;
    bool ReplaceNonPrint = false;
    bool QuoteIdentifiers = true;
    bool ExtractBlobs = false;
    bool BlobsToFile = false;
    bool CompressBlob = false;
    uint8_t BlobCompressionLevel = 0;
    bool Arrays = false;
    QString BlobFileName;
};

// The statement a table start writes: the CREATE TABLE text, then the commit for the
// dialects that need one before the data, then an empty line.
QString CreateTablePrologue(const QString& createTableText, uint8_t dialect);

class TExportSQLScriptRun {
public:
    // Progress-frame messages (pm… codes) and the stop request; called on the running thread.
    std::function<void(int32_t code, intptr_t value, const QString& text)> Post;
    std::function<bool()> StopRequested;

    // Exports copied rows (database may be nullptr) or, without them, the query of the
    // choices on database (a private registration, connected here and disconnected at the
    // end). True when the run ended normally, stopped or not.
    bool Run(TIFDatabase* database, TDataSet* copied, const TSQLScriptRunChoices& choices);

    // Stops the run, and a running server call on the server (any thread).
    void Cancel();

    QString OutputFileName() const { return FOutputFileName; }
    bool Interrupted() const { return FInterrupted; }
    // The rows written; for a stopped run, those read before the stop.
    int64_t RecordsWritten() const { return FRecords; }

private:
    void Send(int32_t code, intptr_t value = 0, const QString& text = {});
    bool Stopping() const { return FCancelled.load() || (StopRequested && StopRequested()); }

    QString FOutputFileName;
    bool FInterrupted = false;
    int64_t FRecords = 0;
    // Set by Cancel before the server call is stopped, so that its error reads as the stop.
    std::atomic<bool> FCancelled{false};
    std::atomic<TpFIBDatabase*> FCancelTarget{nullptr};
    std::atomic<TIFMetaData*> FExtractor{nullptr};
};

// The worker of the wizard: the run above reporting to the progress frame. The copied rows
// (when given) stay the wizard's.
class TBaseExportSQLScriptThread : public TWizardThread {
    Q_OBJECT
public:
    TBaseExportSQLScriptThread(TfmThreadedWizard* wizard, TProgressFrame* frame,
                               const TSQLScriptRunChoices& choices, TDataSet* copied);

    bool UseCopiedData() const { return FCopied != nullptr; }
    const TSQLScriptRunChoices& Choices() const { return FChoices; }
    QString OutputFileName() const { return FOutputFileName; }
    // Stops a long first fetch on the server too.
    void CancelOnServer() { FRun.Cancel(); }

protected:
    void run() override;

private:
    TProgressFrame* FFrame;
    TSQLScriptRunChoices FChoices;
    TDataSet* FCopied;
    TExportSQLScriptRun FRun;
    QString FOutputFileName;
};

// The InterBase/Firebird worker, with script compression.
class TIBExportSQLScriptThread : public TBaseExportSQLScriptThread {
    Q_OBJECT
public:
    using TBaseExportSQLScriptThread::TBaseExportSQLScriptThread;
};

} // namespace harlock
