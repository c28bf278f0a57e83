#pragma once

#include "foundation/charsets/Charsets.h"
#include "foundation/util/Exception.h"
#include "platform/Thread.h"

#include <QPointer>
#include <QString>
#include <QTemporaryFile>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace harlock {

// A file of the editor that cannot be written or read.
class EEditorFileError : public Exception {
public:
    using Exception::Exception;
};

// Volume size of a compressed script saved under a new name.
inline constexpr int64_t DefaultCompressedVolumeSize = 4294967295LL;

// Compression level and volume size of the last compressed script saved.
struct TCompressedSaveHeader {
    uint8_t Level = 1;
    int64_t VolumeSize = 0;
};

// The name's extension, upper-cased, is ".ZSQL".
bool IsCompressedScriptName(const QString& fileName);

// -1 when the charset can write every character of the text, else the offset of the first
// character it cannot write. ctUndefined and ctUnicode write everything.
qsizetype FirstUnwritableChar(const QString& text, TCharsetType charset);

// The message for a text holding a character the charset cannot write.
QString UnwritableCharMessage(const QString& text, qsizetype offset, TCharsetType charset);

// The bytes of a plain editor file: UTF-16LE with FF FE for ctUndefined and ctUnicode,
// UTF-8 with EF BB BF, any other charset without a byte-order mark. Raises
// EEditorFileError when the charset cannot write a character of the text.
QByteArray EditorFileBytes(const QString& text, TCharsetType charset, bool byteOrderMark);

// Writes a plain editor file through a temporary file of its folder that replaces the old
// file only when complete; a failure leaves the old file and raises EEditorFileError.
void SaveEditorFile(const QString& fileName, const QString& text, TCharsetType charset,
                    bool byteOrderMark);

// Writes a compressed script (every line followed by CR LF, UTF-16LE after FF FE, or recoded
// into the charset) as a volume chain named after fileName, built in a temporary folder
// beside it and moved into place when complete; volumes of an older, longer chain go.
void SaveCompressedEditorFile(const QString& fileName, const QString& text, TCharsetType charset,
                              uint8_t level, int64_t volumeSize);

// Decodes a whole file's bytes of the charset into text (a leading byte-order mark of the
// charset is skipped; ctUnicode also reads big-endian text after FE FF).
QString DecodeEditorFile(const QByteArray& bytes, TCharsetType charset);

// Counts read bytes and answers when a progress report is due: the step is
// size div trunc(log10(size)), the size itself below 10.
class TProgressThrottle {
public:
    void Reset(int64_t size);
    // Adds the bytes up to position; true when a report of position is due.
    bool Advance(int64_t position);
    int64_t Step() const { return FStep; }

private:
    int64_t FStep = 10;
    int64_t FAccumulated = 0;
    int64_t FLast = 0;
};

// Codes of the loader's reports (message WM_WORKERPROGRESS, code in wParam).
enum TLoaderReport : int {
    lrStart = 1,
    lrPosition = 2,
    lrStatus = 3,
    lrRange = 7,
    lrEnd = 8,
};

// Loads an editor file on a worker: decompresses a ".ZSQL" chain into a temporary file,
// finds or asks for the charset and converts the whole file into Text. Reports to the
// receiver by posted WM_WORKERPROGRESS events when it has progress; never touches widgets.
class TEncodeThread : public TThread {
    Q_OBJECT
public:
    // Bytes read between two stop checks.
    static constexpr int64_t BlockSize = int64_t(1) << 20;

    TEncodeThread(QObject* receiver, TCharsetType charset, bool manualChoice,
                  const QString& fileName, bool hasProgress);
    ~TEncodeThread() override;

    // Main thread, through Synchronize: the user's choice for a manual load; false cancels.
    std::function<bool(QIODevice* stream, TCharsetType& charset)> OnSelectCharset;

    const QString& FileName() const { return FFileName; }
    TCharsetType Charset() const { return FCharset; }
    bool CharsetChosen() const { return FCharsetChosen; }
    bool Failed() const { return FFailed; }
    // The text arrived (not failed, not cancelled, not stopped).
    bool Loaded() const { return FLoaded; }
    const QString& ErrorText() const { return FErrorText; }
    // The loaded text; moved out by the owner.
    QString TakeText() { return std::move(FText); }
    // The decompressed copy of a compressed script, for the owner to keep and remove.
    std::unique_ptr<QTemporaryFile> TakeTempFile() { return std::move(FTempFile); }

protected:
    void Execute() override;

private:
    void Report(int code, intptr_t value = 0, const QString& text = {});
    void Load();
    QString Decompress(const QString& fileName);

    QObject* FReceiver; // outlives the thread: its owner waits for the end
    TCharsetType FCharset;
    bool FManualChoice;
    QString FFileName;
    bool FHasProgress;
    bool FCharsetChosen = false;
    bool FFailed = false;
    bool FLoaded = false;
    QString FErrorText;
    QString FText;
    std::unique_ptr<QTemporaryFile> FTempFile;
    TProgressThrottle FThrottle;
};

} // namespace harlock
