/*
 * Turns editor text into file bytes and back, for plain files and for compressed volume chains.
 * Before any byte reaches the disk, a save checks by an encode and decode round trip that the
 * charset can hold the text, and then builds the result aside and swaps it in. On the loading side
 * Execute runs Load, which decompresses if needed, settles the charset, reads the file in blocks
 * and decodes it in one go. Errors travel as exceptions up to Execute, which turns them into
 * members the owner reads after the run.
 */
#include "sqleditor/EncodeThread.h"

#include "platform/RuntimeDir.h"

#include "foundation/charsets/EncoderStream.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/CompressedFileStream.h"
#include "platform/Messages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>

namespace harlock {

namespace {

// An undefined charset is handled as Unicode throughout, so for both values the round trip check
// is skipped and UTF-16 is written.
bool WritesEverything(TCharsetType charset)
{
    return charset == ctUndefined || charset == ctUnicode;
}

// The low byte goes first whatever the byte order of the machine: U+0416 becomes 16 04. The
// reserve covers two bytes per code unit plus the mark.
QByteArray Utf16Bytes(const QString& text, bool byteOrderMark)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2 + 2);
    if (byteOrderMark)
        bytes.append("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

QString FileError(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Cannot write file \"%1\": %2").arg(QDir::toNativeSeparators(fileName), reason);
}

} // namespace

bool IsCompressedScriptName(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toUpper() == QLatin1String("ZSQL");
}

qsizetype FirstUnwritableChar(const QString& text, TCharsetType charset)
{
    if (WritesEverything(charset) || text.isEmpty())
        return -1;
    // The whole text is tried first, so text that fits costs a single round trip and the search
    // below runs only after a failure.
    if (DecodeText(EncodeText(text, charset), charset) == text)
        return -1;
    // Narrow down line by line, then character by character (surrogate pairs kept whole).
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        end = end < 0 ? text.size() : end + 1;
        const QString line = text.mid(start, end - start);
        if (DecodeText(EncodeText(line, charset), charset) != line) {
            for (qsizetype i = 0; i < line.size();) {
                // A high surrogate takes the next unit with it, because half a pair could not
                // survive the round trip. One at the very end of the line is tested alone.
                const qsizetype n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
                const QString one = line.mid(i, n);
                // The offset counts from the start of the text: in a line starting at 10, a bad
                // second character gives 11.
                if (DecodeText(EncodeText(one, charset), charset) != one)
                    return start + i;
                i += n;
            }
            // The line fails as a whole although each of its characters passes alone, so its start
            // is the closest position that can be named.
            return start;
        }
        start = end;
    }
    // Every line passed alone but the whole text did not. An offset is still returned, since -1
    // would let the callers save.
    return 0;
}

QString UnwritableCharMessage(const QString& text, qsizetype offset, TCharsetType charset)
{
    const qsizetype lineNumber = text.left(offset).count(QLatin1Char('\n')) + 1;
    QString symbol = text.mid(offset, text.at(offset).isHighSurrogate() ? 2 : 1);
    return LocalizeFormat(QStringLiteral("sUnwritableCharFmt"),
                          QStringLiteral("The character \"%s\" (U+%s) in line %d cannot be "
                                         "written in the character set %s. The file was not saved."),
                          {symbol, QString::number(symbol.toUcs4().value(0), 16).toUpper(),
                           qlonglong(lineNumber), GetCharsetTypeCaption(charset)});
}

QByteArray EditorFileBytes(const QString& text, TCharsetType charset, bool byteOrderMark)
{
    if (WritesEverything(charset))
        return Utf16Bytes(text, byteOrderMark);
    const qsizetype bad = FirstUnwritableChar(text, charset);
    if (bad >= 0)
        throw EEditorFileError(UnwritableCharMessage(text, bad, charset));
    QByteArray bytes;
    if (charset == ctUtf8 && byteOrderMark)
        bytes.append("\xEF\xBB\xBF", 3);
    bytes.append(EncodeText(text, charset));
    return bytes;
}

void SaveEditorFile(const QString& fileName, const QString& text, TCharsetType charset,
                    bool byteOrderMark)
{
    // The bytes are made before the file is opened, so an unwritable character raises its error
    // with the disk untouched.
    const QByteArray bytes = EditorFileBytes(text, charset, byteOrderMark);
    QSaveFile file(fileName);
    // With the fallback on, Qt could write straight into the target when no temporary file can be
    // created beside it, and a failed write would then damage the old file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw EEditorFileError(FileError(fileName, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        // The reason is fetched first because cancelWriting sets an error of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EEditorFileError(FileError(fileName, reason));
    }
    if (!file.commit())
        throw EEditorFileError(FileError(fileName, file.errorString()));
}

void SaveCompressedEditorFile(const QString& fileName, const QString& text, TCharsetType charset,
                              uint8_t level, int64_t volumeSize)
{
    const bool recode = !WritesEverything(charset);
    if (recode) {
        const qsizetype bad = FirstUnwritableChar(text, charset);
        if (bad >= 0)
            throw EEditorFileError(UnwritableCharMessage(text, bad, charset));
    }
    const QFileInfo target(fileName);
    // The work folder sits in the target's own folder, so that the moves at the end are plain
    // renames within one place. Its destructor removes whatever is left in it on every way out,
    // including exceptions.
    QTemporaryDir work(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
    if (!work.isValid())
        throw EEditorFileError(FileError(fileName, work.errorString()));
    const QString first = QDir(work.path()).filePath(target.fileName());
    int32_t volumes = 1;
    try {
        TCompressedFileStream stream(first, level, volumeSize);
        // The text is recoded here, with the program's own tables, into the bytes the stream
        // compresses; the stream only records the charset.
        stream.CharsetId = uint8_t(charset);
        stream.Recode = false;
        if (!recode)
            stream.write("\xFF\xFE", 2);
        qsizetype start = 0;
        const QString lineBreak = QStringLiteral("\r\n");
        // Line ends are unified: "a\nb\r\nc" is written as "a\r\nb\r\nc\r\n", so a last line
        // without a break gets one too. Empty text writes no line at all.
        while (start < text.size()) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            // The start of the next line is kept apart, because end may step back over a carriage
            // return below.
            const qsizetype next = end < 0 ? text.size() : end + 1;
            if (end < 0)
                end = text.size();
            if (end > start && text.at(end - 1) == QLatin1Char('\r'))
                --end;
            const QString line = text.mid(start, end - start) + lineBreak;
            const QByteArray bytes = recode ? EncodeText(line, charset)
                                            : QByteArray(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
            if (stream.write(bytes) != bytes.size())
                throw EEditorFileError(FileError(fileName, stream.errorString()));
            start = next;
        }
        // The stream is closed before its files are renamed below, and the volume count it gives
        // then drives both loops.
        stream.close();
        volumes = stream.VolumeNumber();
    } catch (const EEditorFileError&) {
        // These errors already carry a finished message. Other exceptions are converted below, so
        // that callers have one type to catch.
        throw;
    } catch (const std::exception& e) {
        throw EEditorFileError(QString::fromUtf8(e.what()));
    }
    // Move the chain into place, first volume last, so that a reader never finds a new
    // first volume beside old later ones.
    const auto moveOver = [&](const QString& from, const QString& to) {
        // QFile::rename does not overwrite, so the old file has to go first. If the removal fails,
        // the rename fails too and raises the error.
        QFile::remove(to);
        if (!QFile::rename(from, to))
            throw EEditorFileError(FileError(to, QStringLiteral("the file cannot be replaced")));
    };
    // The count includes the first volume: with 3 volumes, numbers 1 and 2 are moved here, the
    // clean-up starts at 3 and the first file follows at the end.
    for (int32_t n = 1; n < volumes; ++n)
        moveOver(CompressedVolumeName(first, n), CompressedVolumeName(fileName, n));
    // Volumes of an older chain beyond the new last one would be read as part of it.
    for (int32_t n = volumes;; ++n) {
        const QString stale = CompressedVolumeName(fileName, n);
        // The clean-up ends at the first number that has no file.
        if (!QFile::exists(stale))
            break;
        QFile::remove(stale);
    }
    moveOver(first, fileName);
}

QString DecodeEditorFile(const QByteArray& bytes, TCharsetType charset)
{
    return DecodeText(bytes, charset == ctUndefined ? ctUnicode : charset);
}

// For 1,000,000 bytes the logarithm is 6 and the step 166,666. Sizes below 10 are kept out of the
// division because their truncated logarithm is 0, and an empty file gets step 1.
void TProgressThrottle::Reset(int64_t size)
{
    if (size < 10)
        FStep = std::max<int64_t>(size, 1);
    else
        FStep = size / int64_t(std::trunc(std::log10(double(size))));
    FAccumulated = 0;
    FLast = 0;
}

// The position is absolute, and the difference to the last one is added up. With step 100,
// position 60 gives false and 120 gives true, after which the count starts again from 0.
bool TProgressThrottle::Advance(int64_t position)
{
    FAccumulated += position - FLast;
    FLast = position;
    if (FAccumulated < FStep)
        return false;
    FAccumulated = 0;
    return true;
}

TEncodeThread::TEncodeThread(QObject* receiver, TCharsetType charset, bool manualChoice,
                             const QString& fileName, bool hasProgress)
    : TThread(true), FReceiver(receiver), FCharset(charset), FManualChoice(manualChoice),
      FFileName(fileName), FHasProgress(hasProgress)
{
}

TEncodeThread::~TEncodeThread() = default;

void TEncodeThread::Report(int code, intptr_t value, const QString& text)
{
    if (FHasProgress && FReceiver)
        PostMessageEvent(FReceiver, WM_WORKERPROGRESS, code, value, text);
}

// No standard exception leaves the thread; it becomes FFailed and FErrorText. A stopped or
// cancelled load returns normally, so there both FFailed and FLoaded stay false.
void TEncodeThread::Execute()
{
    Report(lrStart);
    try {
        Load();
    } catch (const std::exception& e) {
        FFailed = true;
        FLoaded = false;
        FText.clear();
        FErrorText = QString::fromUtf8(e.what());
    }
}

QString TEncodeThread::Decompress(const QString& fileName)
{
    // Opening creates the file and fixes its name; it is then closed so that the decompressor can
    // write to it by name. The object stays in FTempFile, as destroying it would delete the file.
    FTempFile = std::make_unique<QTemporaryFile>(
        QDir(ProgramTempDir()).filePath(QStringLiteral("script-XXXXXX.sql")));
    if (!FTempFile->open())
        throw EEditorFileError(QStringLiteral("Cannot create a temporary file: ") + FTempFile->errorString());
    FTempFile->close();
    // The object was made on the worker but can be taken by the owner and outlive it, so it is
    // handed to the application's thread. Qt allows this only from the thread the object belongs
    // to now.
    FTempFile->moveToThread(QCoreApplication::instance()->thread());
    TCompressedFileHeader header;
    TDecompressor decompressor(fileName, [this] { return Terminated(); }, FTempFile->fileName(), header);
    decompressor.OnProgress = [this](TDecompressor*, const QString&, int64_t volumeSize, int64_t position) {
        if (!FHasProgress)
            return;
        // A negative position announces a start: the range is sent and the throttle set to the
        // size. Later calls only report when the throttle says so.
        if (position < 0) {
            Report(lrStatus, 1, LocalizeString(QStringLiteral("sDecompressScript"),
                                               QStringLiteral("Decompessing script file...")));
            Report(lrRange, intptr_t(volumeSize & 0xFFFFFFFF));
            FThrottle.Reset(volumeSize);
        } else if (FThrottle.Advance(position)) {
            Report(lrPosition, intptr_t(position));
        }
    };
    return decompressor.Decompress();
}

// Each early return leaves FLoaded false without an error: a blank name, a stop request, a
// cancelled choice or a charset that was not detected.
void TEncodeThread::Load()
{
    if (FFileName.trimmed().isEmpty())
        return;
    QString readName = FFileName;
    if (IsCompressedScriptName(FFileName))
        readName = Decompress(FFileName);
    Report(lrStatus, 0);
    if (Terminated())
        return;
    QFile file(readName);
    if (!file.open(QIODevice::ReadOnly))
        throw EEditorFileError(QStringLiteral("Cannot open file \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(FFileName), file.errorString()));
    if (FCharset == ctUndefined) {
        if (FManualChoice && OnSelectCharset) {
            bool taken = false;
            TCharsetType chosen = ctUndefined;
            // The lambda writes to locals of this function, which are read as soon as the call
            // returns.
            Synchronize([&] { taken = OnSelectCharset(&file, chosen); });
            if (!taken || chosen == ctUndefined)
                return;
            FCharset = chosen;
            FCharsetChosen = true;
        } else {
            TCharsetType detected = ctUndefined;
            if (!DetectStreamCharset(&file, detected) || detected == ctUndefined)
                return;
            FCharset = detected;
        }
        // The chooser or the detection was given the open file and may have moved its position.
        file.seek(0);
    }
    const int64_t size = file.size();
    if (FHasProgress) {
        Report(lrStatus, 1, LocalizeString(QStringLiteral("sConvertScript"),
                                           QStringLiteral("Converting script charset...")));
        Report(lrRange, intptr_t(size & 0xFFFFFFFF));
    }
    FThrottle.Reset(size);
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    // A block is never larger than one step. For 1,000,000 bytes it is 166,666, so each full block
    // brings a report; for 100 MiB it is 1 MiB against a step of 13,107,200, so every 13th block
    // does.
    const int64_t block = std::min(BlockSize, std::max<int64_t>(FThrottle.Step(), 1));
    while (!file.atEnd()) {
        if (Terminated())
            return;
        const QByteArray part = file.read(qint64(block));
        // An empty read before the end is either an error or a file that gives no more data, and
        // only the error is raised.
        if (part.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw EEditorFileError(QStringLiteral("Cannot read file \"%1\": %2")
                                           .arg(QDir::toNativeSeparators(FFileName), file.errorString()));
            break;
        }
        // The blocks are gathered and decoded together, so a character of several bytes may lie
        // across two blocks.
        bytes.append(part);
        if (FThrottle.Advance(bytes.size()))
            Report(lrPosition, intptr_t(bytes.size()));
    }
    file.close();
    FText = DecodeEditorFile(bytes, FCharset);
    // Set last, so that a true value means the text is complete.
    FLoaded = true;
}

} // namespace harlock
