#pragma once

// One run of the Extract Database wizard without its window: a database's structure and
// data through the InterBase/Firebird extractor into a plain or compressed, split script,
// reported as progress-frame messages.

#include "foundation/charsets/Charsets.h"
#include "ibmodel/IBGlobal.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QIODevice;

namespace harlock {

class TIFDatabase;
class TIFMetaData;
class TProgressFrame;

enum class TExtractComponents { Both, Structure, Data };

// The wizard's choices, taken on the main thread before a run.
struct TExtractRunChoices {
    bool ExtractAll = false;
    TExtractComponents Components = TExtractComponents::Both;
    bool AllMeta = false;
    bool DataSame = false;
    bool AllData = false;
    bool AbortOnError = true;

    // Destination: a file, or a private temporary file for the Script window.
    bool ToScriptEditor = false;
    QString FileName;
    TCharsetType Charset = ctUtf8;
    bool Compress = false;
    uint8_t CompressionLevel = 0;
    int32_t SplitMb = 100;

    // Script options (a control's state as it counts: unchecked when disabled).
    bool AddCreate = true;
    bool AddPassword = false;
    bool AddClient = false;
    bool AddTunneling = false;
    bool AddConnect = false;
    bool UseDrop = false;
    bool IncludeDescriptions = false;
    bool IncludeTriggerMessages = false;
    bool IncludePrivileges = true;
    bool SetGenerators = false;
    bool AddJournal = false;
    bool AddSetAutoDDL = false;
    bool AutoDDLOn = true;
    bool WithDependencies = false;
    int32_t RecordsInBlock = 500;
    bool InsertCommit = false;

    // BLOB and array values.
    bool BlobNone = true;
    bool BlobToFile = false;
    bool CompressBlob = false;
    uint8_t BlobCompressionLevel = 0;
    bool Arrays = false;
    QString BlobFileName;

    // Chosen objects by kind and chosen data tables (when not everything).
    std::map<TIFDBObject, QStringList> Selected;
    QStringList DataTables;

    bool WithStructure() const { return ExtractAll || Components != TExtractComponents::Data; }
    bool WithData() const { return ExtractAll || Components != TExtractComponents::Structure; }
};

// The comment block that starts a script: the three lines padded to the longest, with a
// dash line after the first, each as "/* … */", then two empty lines.
QString ExtractScriptHeader(const QString& product, const QString& host, const QString& database);

// The script name of a compressed run: the extension becomes ".ZSQL".
QString CompressedScriptName(const QString& fileName);

// The script file opened for writing: compressed (at the level, in parts of splitMb MB, 1 to
// 4,000, the text already in the charset) or plain. Raises when the file does not open.
std::unique_ptr<QIODevice> OpenScriptOutput(const QString& fileName, bool compress, uint8_t level,
                                            int32_t splitMb, TCharsetType charset);
// The end of a run's writing: the script closed, the extractor's BLOB file and then the
// extractor dropped.
void CloseScriptOutput(std::unique_ptr<QIODevice>& output, std::unique_ptr<TIFMetaData>& extractor);

// The columns ("TABLE.COLUMN", in table and column order) of the tables whose data a run
// writes whose values it leaves out (written as NULL): BLOB columns when it writes no BLOB
// values, array columns when it writes no arrays. Empty when the run writes no data. One read
// of the catalogue on the database's connection.
QStringList LeftOutColumns(TIFDatabase& database, const TExtractRunChoices& choices);
// The sentence that names them.
QString LeftOutColumnsText(const QStringList& columns);

class TExtractMetadataRun {
public:
    // Progress-frame messages (pm… codes) and the stop request; both called on the
    // running thread.
    std::function<void(int32_t code, intptr_t value, const QString& text)> Post;
    std::function<bool()> StopRequested;
    // The product line of the header (name and version); the program's by default.
    QString Product;

    // Runs on database (a private registration; connected here under its
    // synchronisation count and disconnected at the end). True when the run ended
    // normally, with or without errors.
    bool Run(TIFDatabase& database, const TExtractRunChoices& choices);

    QString OutputFileName() const { return FOutputFileName; }
    int32_t ErrorCount() const { return FErrors; }
    bool Interrupted() const { return FInterrupted; }

private:
    void Send(int32_t code, intptr_t value = 0, const QString& text = {});
    bool Stopping() const { return StopRequested && StopRequested(); }
    void FillLists(TIFMetaData& extractor, TIFDatabase& database, const TExtractRunChoices& choices);
    void Configure(TIFMetaData& extractor, const TExtractRunChoices& choices);
    void Hook(TIFMetaData& extractor, TIFDatabase& database, const TExtractRunChoices& choices);
    QString PrepareOutputName(const TExtractRunChoices& choices);

    QString FOutputFileName;
    int32_t FErrors = 0;
    bool FInterrupted = false;
};

// The wizard's worker: the run above with its messages sent to the progress frame.
class TExtractMetadataThread : public TWizardThread {
    Q_OBJECT
public:
    TExtractMetadataThread(TfmThreadedWizard* wizard, TProgressFrame* frame,
                           const TExtractRunChoices& choices);

    QString OutputFileName() const { return FOutputFileName; }
    int32_t ErrorCount() const { return FErrors; }

protected:
    void run() override;

private:
    TProgressFrame* FFrame;
    TExtractRunChoices FChoices;
    QString FOutputFileName;
    int32_t FErrors = 0;
};

} // namespace harlock
