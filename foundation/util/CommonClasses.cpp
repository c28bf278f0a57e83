/*
 * Groups four kinds of support code: a size-limited log with a background flusher, search and
 * replace over an editor or a tree, settings groups, and the restoring of compressed texts kept in
 * numbered volumes. A log write goes into the file's buffer and wakes the thread, which runs the
 * flush through Synchronize. The engines search with settings shared by the whole program, working
 * with 1-based positions and turning them into 0-based ones for the editor. Settings groups set
 * their defaults in place, copy themselves through Assign, and keep some lists in the registry
 * under one branch that is read under a mutex. The decompressor inflates one volume after another
 * into a single output file and removes that file on an error.
 */
#include "foundation/util/CommonClasses.h"
#include "foundation/util/PublishedProperties.h"

#include "platform/RuntimeDir.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/storing/PropInfo.h"
#include "foundation/util/CompressedFileStream.h"
#include "foundation/util/ItemIndex.h"
#include "foundation/util/TolvCommonFunx.h"
#include "platform/Registry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>
// Must stand before the include. With the value 0, pcre2.h gives no unsuffixed function names, so
// the calls below carry the _16 ending that fits the UTF-16 units of QString.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <unistd.h>
#include <zlib.h>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function of its own and cannot
// be used inside a named namespace. defaultsResource calls it before it opens a resource file.
static void initCommonClassesResource()
{
    Q_INIT_RESOURCE(CommonClasses);
}

namespace harlock {

// ---- TLogFileThread

TLogFileThread::TLogFileThread(TLogFile* logFile) : TSafeThread(true), LogFile(logFile)
{
    // Flushing gives way to other work at this priority. Stop raises the priority before it waits,
    // since a starved thread would hold up the caller.
    start(QThread::IdlePriority);
}

// Merges requests: only the caller that turns FlushPending from 0 to 1 wakes the thread. Ten
// writes made before the flush has run lead to one wake and one flush, and the other nine calls
// take no lock.
void TLogFileThread::RequestFlush()
{
    if (FlushPending.testAndSetOrdered(0, 1)) {
        QMutexLocker lock(&FWakeMutex);
        // The flag is set under the mutex and stays set until Execute reads it, so a wake that
        // comes while the thread is not waiting is not lost.
        FWakeSignalled = true;
        FWake.wakeOne();
    }
}

// Ends the thread and waits for it. Terminate comes before the wake, because Execute looks at
// Terminated right after waking and would otherwise go back to waiting. A flush still pending is
// dropped here; the destructor of TLogFile flushes the stream afterwards in CloseStreams.
void TLogFileThread::Stop()
{
    Terminate();
    {
        QMutexLocker lock(&FWakeMutex);
        FWakeSignalled = true;
        FWake.wakeOne();
    }
    setPriority(QThread::NormalPriority);
    WaitFor();
}

void TLogFileThread::Execute()
{
    try {
        while (!Terminated()) {
            {
                QMutexLocker lock(&FWakeMutex);
                // A loop rather than a single test, since a wait condition may return without a
                // wake having been sent.
                while (!FWakeSignalled)
                    if (!FWake.wait(&FWakeMutex))
                        throw ELogFileException(QStringLiteral("Log file thread waiting error"));
                FWakeSignalled = false;
            }
            // Stop uses the same signal as RequestFlush, so the reason for the wake has to be
            // sorted out here.
            if (Terminated())
                break;
            if (FlushPending.loadAcquire())
                Synchronize([this] {
                    // Runs inside Synchronize, so the worker does not touch WriteStream from its
                    // own thread. The pending mark is cleared after the flush, and until then
                    // further requests wake nobody.
                    LogFile->Flush();
                    FlushPending.storeRelease(0);
                });
        }
    } catch (const Exception& e) {
        // The lambda takes copies of the text and the log pointer and so refers neither to the
        // exception nor to the thread object. By this point the waiting loop has been left, and
        // Execute ends after the report.
        const QString message = e.Message();
        TLogFile* log = LogFile;
        // Shown on the main thread unless the log is quiet.
        try {
            Synchronize([log, message] {
                if (!log->QuietErrors)
                    throw ELogFileException(message);
            });
        } catch (const Exception&) {
        }
    }
}

// ---- TLogFile

TLogFile::TLogFile(const QString& fileName, int32_t maxSize)
{
    // Set before SetFileName, so a file that cannot be opened during construction leaves a log
    // without a stream instead of raising.
    QuietErrors = true;
    Thread = std::make_unique<TLogFileThread>(this);
    // No stream is open yet, so this only stores the limits. An existing file that is already too
    // long is shortened by the first write, because SetFileName does not check the size.
    SetMaxSize(maxSize);
    SetFileName(fileName);
}

TLogFile::~TLogFile()
{
    // The thread calls Flush on this object, so it has to be finished before the streams and the
    // object go away.
    if (Thread)
        Thread->Stop();
    Thread.reset();
    CloseStreams();
}

void TLogFile::CloseStreams()
{
    ReadStream.reset();
    if (WriteStream)
        WriteStream->flush();
    WriteStream.reset();
}

// Switches the log to another file. The same name is ignored only while a stream is open, so
// calling again with the same name retries a failed open. An empty name closes the log, and later
// writes then do nothing.
void TLogFile::SetFileName(const QString& fileName)
{
    if (fileName == FFileName && WriteStream)
        return;
    CloseStreams();
    FFileName = fileName;
    if (fileName.isEmpty())
        return;
    auto file = std::make_unique<QFile>(fileName);
    // Append puts each write at the end of the file, also after Cut has shortened it through the
    // same handle.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append)) {
        // In quiet mode the failure leaves WriteStream empty, which WriteBuffer and WriteLine take
        // as "no log" and return.
        if (!QuietErrors)
            throw ELogFileException(QStringLiteral("Cannot open the log file %1: %2")
                                        .arg(fileName, file->errorString()));
        return;
    }
    WriteStream = std::move(file);
}

void TLogFile::SetMaxSize(int32_t maxSize)
{
    // Rounds up to whole KiB: 1 becomes 1024 and 5000 becomes 5120. Zero or less means no limit.
    // The sum is made in 64 bits so that adding 1023 cannot overflow.
    const int32_t rounded = maxSize <= 0 ? 0 : int32_t((int64_t(maxSize) + 1023) / 1024 * 1024);
    if (rounded == FMaxSize)
        return;
    FMaxSize = rounded;
    // The spare room that Cut leaves, so that not every write near the limit rewrites the file.
    // Limits up to 7168 give 128 bytes, 8192 gives 8192 / 64 = 128 as well, and 1 MiB gives 16384.
    FCutSize = FMaxSize <= 0 ? 0 : (FMaxSize <= 8191 ? 128 : FMaxSize / 64);
    // Applies a lowered limit to a file that is already open.
    CheckSize(0);
}

// Takes the number of bytes about to be written, so room is made before the write and not after
// it.
void TLogFile::CheckSize(int64_t extra)
{
    if (WriteStream && FMaxSize > 0 && WriteStream->size() + extra > FMaxSize)
        Cut(extra);
}

// Keeps MaxSize - CutSize bytes, or less when the coming write needs the room,
// so that the file never passes MaxSize.
void TLogFile::Cut(int64_t extra)
{
    const int64_t size = WriteStream->size();
    // With a limit of 1024, a CutSize of 128 and a size of 1000, a write of 100 keeps min(896,
    // 924) = 896 bytes and cuts 104. A write of 500 keeps min(896, 524) = 524, and the file then
    // ends at exactly 1024.
    const int64_t keep = std::min<int64_t>(FMaxSize - FCutSize, FMaxSize - extra);
    // WriteLine may announce more than the limit: 2002 bytes against 1024 give a keep of -978,
    // which counts as 0 and drops the whole old content.
    int64_t cut = size - std::max<int64_t>(keep, 0);
    if (cut <= 0)
        return;
    // The cut is rounded up to a multiple of 4, which may pass the end of the file: a cut of 1001
    // from a size of 1001 becomes 1004 and is brought back to 1001.
    cut = (cut + 3) / 4 * 4;
    if (cut > size)
        cut = size;
    // The reading handle is opened at the first cut and kept for the later ones; CloseStreams
    // drops it when the file changes.
    if (!ReadStream) {
        ReadStream = std::make_unique<QFile>(FFileName);
        if (!ReadStream->open(QIODevice::ReadOnly)) {
            ReadStream.reset();
            throw ELogFileException(QStringLiteral("Cannot read the log file %1").arg(FFileName));
        }
    }
    // Bytes still in the buffer of WriteStream are invisible to the second handle, so they must
    // reach the file before the tail is read. The tail is held in memory before the file is
    // emptied.
    WriteStream->flush();
    ReadStream->seek(cut);
    const QByteArray rest = ReadStream->read(size - cut);
    // Rewrite in place: the file stays open for appending by the same handle.
    WriteStream->resize(0);
    WriteStream->write(rest);
    WriteStream->flush();
}

// Writes raw bytes and asks for a flush in the background. It raises on a failed write whatever
// QuietErrors says; the quiet handling is in WriteLine.
void TLogFile::WriteBuffer(const void* buffer, int32_t count)
{
    if (!WriteStream || count <= 0)
        return;
    const char* data = static_cast<const char*>(buffer);
    if (FMaxSize > 0 && count > FMaxSize) {
        // Only the newest MaxSize bytes of an oversized write can be kept.
        data += count - FMaxSize;
        // For 3000 bytes and a limit of 1024 the pointer has moved on by 1976 and the last 1024
        // bytes are written.
        count = FMaxSize;
    }
    CheckSize(count);
    if (WriteStream->write(data, count) != count)
        throw ELogFileException(QStringLiteral("Cannot write the log file %1: %2")
                                    .arg(FFileName, WriteStream->errorString()));
    if (Thread)
        Thread->RequestFlush();
}

// Writes the text and a CR LF as two buffers. In quiet mode errors end here, so a failing log does
// not disturb the caller.
void TLogFile::WriteLine(const QByteArray& text)
{
    if (!WriteStream)
        return;
    try {
        // Makes room for the text and its line end together. Otherwise the text could just fit and
        // the two bytes of the line end would cause a second cut.
        CheckSize(text.size() + 2);
        if (!text.isEmpty())
            WriteBuffer(text.constData(), int32_t(text.size()));
        WriteBuffer("\r\n", 2);
    } catch (const Exception&) {
        if (!QuietErrors)
            throw;
    }
}

void TLogFile::Flush()
{
    if (WriteStream) {
        // Both steps are needed in this order: flush hands the buffer to the system, and fsync
        // then waits until the system has put it on the disk.
        WriteStream->flush();
        ::fsync(WriteStream->handle());
    }
}

// ---- search

bool SameSearchInfo(const TSearchInfo& a, const TSearchInfo& b)
{
    // Action is not compared, so two searches that differ only in finding one match or all of them
    // count as the same.
    return a.Reserved == b.Reserved && a.Backward == b.Backward && a.Reserved2 == b.Reserved2 &&
           a.Options == b.Options && a.EntireScope == b.EntireScope &&
           a.SelectedOnly == b.SelectedOnly && a.Reserved3 == b.Reserved3 &&
           a.ReplaceText == b.ReplaceText && a.FindText == b.FindText;
}

// One object for the whole program. New engines point to it, so the text and options of the last
// find dialog are what the next engine starts with. ReplaceInfo keeps a separate set for
// replacing.
TSearchInfo& FindInfo()
{
    static TSearchInfo info;
    return info;
}

TSearchInfo& ReplaceInfo()
{
    static TSearchInfo info;
    return info;
}

// The five signs count as parts of a word, so a whole-word search for "id" does not stop inside
// "@id".
bool IsSearchWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$') || c == QLatin1Char('%') || c == QLatin1Char('_');
}

namespace {

// Whole-word rule for a match of len characters at the 0-based index p.
bool wholeWordAt(const QString& text, qsizetype p, qsizetype len)
{
    // A boundary is broken only when word characters stand on both sides of it. A match that
    // begins with "(" may therefore directly follow a letter.
    if (p > 0 && IsSearchWordChar(text[p - 1]) && p < text.size() && IsSearchWordChar(text[p]))
        return false;
    const qsizetype after = p + len;
    if (after >= text.size())
        return true;
    // The same rule at the right end: "abc" in "abc1" is refused, while "f(" in "f(x" is accepted
    // because its last character is no word character. An empty match needs a non-word character
    // or the text end behind it.
    return !IsSearchWordChar(text[after]) || (len > 0 && !IsSearchWordChar(text[after - 1]));
}

} // namespace

namespace {

// Steps of one attempt at one position: "(a+)+$" on a long text gives up in
// milliseconds, an ordinary pattern never comes near.
constexpr uint32_t kRegexMatchLimit = 1000000;

// Frees the PCRE2 objects on each return path of SearchText. The free functions accept null, so a
// half-built set is no problem.
struct TPcreCode {
    pcre2_code_16* Code = nullptr;
    pcre2_match_data_16* Data = nullptr;
    pcre2_match_context_16* Context = nullptr;
    ~TPcreCode()
    {
        pcre2_match_context_free_16(Context);
        pcre2_match_data_free_16(Data);
        pcre2_code_free_16(Code);
    }
};

} // namespace

// Looks for one match. Positions are 1-based, and start and end carry values both ways: on entry
// they bound the search, on success start is the first character of the match and end the one just
// past it. "b" in "abcb" searched forward gives 2 and 3. An end of 0 or beyond the text means the
// text end. After a failure both may have been changed, so callers pass copies.
bool SearchText(const QString& text, int32_t& start, const TSearchInfo& info, bool backward,
                int32_t& end, QString* matched, const std::atomic<bool>* stop)
{
    const int32_t length = int32_t(text.size());
    if (end <= 0 || end > length)
        end = length;
    if (start <= 0)
        start = 1;
    // Also ends the search in an empty text, where the length is 0 and start has become 1.
    if (start > length)
        return false;
    const bool caseSensitive = info.Options & TSearchInfo::soCaseSensitive;
    const bool wholeWords = info.Options & TSearchInfo::soWholeWords;

    if (info.Options & TSearchInfo::soRegularExpression) {
        TPcreCode re;
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        re.Code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(info.FindText.utf16()),
                                   PCRE2_SIZE(info.FindText.size()),
                                   PCRE2_UTF | (caseSensitive ? 0u : PCRE2_CASELESS), &error,
                                   &errorOffset, nullptr);
        // A pattern that does not compile looks to the caller like one that was not found.
        if (!re.Code)
            return false;
        re.Data = pcre2_match_data_create_from_pattern_16(re.Code, nullptr);
        re.Context = pcre2_match_context_create_16(nullptr);
        if (!re.Data || !re.Context)
            return false;
        pcre2_set_match_limit_16(re.Context, kRegexMatchLimit);
        const auto* subject = reinterpret_cast<PCRE2_SPTR16>(text.utf16());
        const auto subjectLength = PCRE2_SIZE(text.size());
        // The subject's encoding is checked once, by the first attempt.
        uint32_t checked = 0;
        // Each attempt is anchored at p, which lets one loop serve both directions. The whole text
        // is the subject, so lookbehind and \b see what stands before p. Here end limits only
        // where a match may begin, and the match itself may run past it.
        for (int32_t p = backward ? end : start; backward ? p >= start : p <= end;
             backward ? --p : ++p) {
            // Asked at each position, so a long search can be given up early. The flag carries no
            // other data, so relaxed order is enough.
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            // Needed because the later attempts tell PCRE2 to skip its encoding check, and an
            // offset between the two halves of a surrogate pair must then not reach it.
            if (text[p - 1].isLowSurrogate() && p > 1 && text[p - 2].isHighSurrogate())
                continue; // inside a character
            const int rc = pcre2_match_16(re.Code, subject, subjectLength, PCRE2_SIZE(p - 1),
                                          PCRE2_ANCHORED | checked, re.Data, re.Context);
            // The error codes are negative and count downwards, so ERR1 is the upper bound of the
            // range and ERR3 the lower.
            if (rc <= PCRE2_ERROR_UTF16_ERR1 && rc >= PCRE2_ERROR_UTF16_ERR3)
                return false; // not a text PCRE2 can read
            checked = PCRE2_NO_UTF_CHECK;
            if (rc < 0)
                continue; // no match here, or the attempt's steps ran out
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(re.Data);
            // Taken from the result and not from p, because \K in a pattern can move the reported
            // start to the right.
            const qsizetype matchStart = qsizetype(ovector[0]);
            const qsizetype matchLength = qsizetype(ovector[1] - ovector[0]);
            // A match refused by the word rule is not tried again with a shorter length at the
            // same place; the search moves on.
            if (wholeWords && !wholeWordAt(text, matchStart, matchLength))
                continue;
            start = int32_t(matchStart) + 1;
            end = start + int32_t(matchLength);
            if (matched)
                *matched = text.mid(matchStart, matchLength);
            return true;
        }
        return false;
    }

    const int32_t n = int32_t(info.FindText.size());
    if (n == 0 || end - start + 1 < n)
        return false;
    // Turns the end of the range into the last place where a match can begin and still fit. With
    // the range 1 to 10 and three characters, end becomes 8 and a match there covers 8 to 10.
    if (n > 1)
        end = end + 1 - n;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int32_t p = backward ? end : start; backward ? p >= start : p <= end;
         backward ? --p : ++p) {
        if (QStringView(text).mid(p - 1, n).compare(info.FindText, cs) != 0)
            continue;
        if (wholeWords && !wholeWordAt(text, p - 1, n))
            continue;
        start = p;
        // One past the match, as in the regular expression branch: three characters found at 8
        // give 8 and 11.
        end = p + n;
        if (matched)
            *matched = text.mid(p - 1, n);
        return true;
    }
    return false;
}

// ---- TSearchingEngine

TSearchingEngine::TSearchingEngine(ISearchMemo* memo) : Info(&FindInfo()), FMemo(memo) {}

// An engine is made for either a memo or a tree, and the methods tell the two cases apart by which
// pointer is set.
TSearchingEngine::TSearchingEngine(ISearchTree* tree) : Info(&FindInfo()), FTree(tree) {}

// Takes a private copy of the settings, so later dialogs that change the shared ones do not affect
// FindNext here. The place of the last tree match is not copied. Find and Replace point Info back
// to the shared settings.
void TSearchingEngine::CopyFrom(const TSearchingEngine& other)
{
    OwnInfo = *other.Info;
    Info = &OwnInfo;
    Column = other.Column;
}

bool TSearchingEngine::SearchText(const QString& text, int32_t& start, const TSearchInfo& info,
                                  bool backward, int32_t& end, QString* matched) const
{
    // The namespace must be written out, since the plain name would find this method again. No
    // stop flag is passed, so searches made through the engine run to their end.
    return harlock::SearchText(text, start, info, backward, end, matched);
}

void TSearchingEngine::Inform(const QString& text) const
{
    if (OnInformation)
        OnInformation(text);
}

// Prepares the settings before a dialog opens, from the selection or else from the word at the
// caret. When both give nothing, the text of the previous search stays.
void TSearchingEngine::PresetFromMemo(TSearchInfo& info) const
{
    const int32_t selLength = FMemo->SelLength();
    QString preset;
    if (selLength > 0) {
        preset = FMemo->Text().mid(FMemo->SelStart(), selLength);
        const bool multiLine = preset.contains(QLatin1Char('\n')) || preset.contains(QLatin1Char('\r'));
        const qsizetype blank = preset.indexOf(QLatin1Char(' '));
        // Only a selection over several lines is shortened, and only when it holds a blank: "ab
        // cd", a line break and "ef" give "ab".
        if (multiLine && blank >= 0)
            preset = preset.left(blank);
    } else {
        preset = FMemo->WordAtCaret();
    }
    if (!preset.isEmpty())
        info.FindText = preset;
    const QString selected = FMemo->Text().mid(FMemo->SelStart(), selLength);
    // A selection with a blank in it is taken as the area to search. A single selected word is
    // taken as just the text to look for.
    info.SelectedOnly = selLength > 0 && selected.contains(QLatin1Char(' ')) ? 1 : 0;
}

// The 1-based range to search in the editor.
void TSearchingEngine::SearchRange(const TSearchInfo& info, int32_t& start, int32_t& end) const
{
    const int32_t length = int32_t(FMemo->Text().size());
    // The selection comes first, then the entire scope; the direction and the caret matter only
    // when neither is set. The caret is 0-based, so a forward search from caret 4 begins with
    // character 5.
    if (info.SelectedOnly) {
        start = FMemo->SelStart() + 1;
        end = FMemo->SelStart() + FMemo->SelLength() + 1;
    } else if (info.EntireScope) {
        start = 1;
        end = length;
    } else if (info.Backward) {
        start = 1;
        end = FMemo->CaretPos() + 1;
    } else {
        start = FMemo->CaretPos() + 1;
        end = length;
    }
}

// Takes the positions as SearchText returns them: 5 and 8 become offset 4 and length 3 for the
// editor.
void TSearchingEngine::ShowMatch(int32_t start, int32_t end, bool backward)
{
    const int32_t from = start - 1, length = end - start;
    // In a forward search the caret goes behind the match, so that FindNext begins with the
    // character that follows it.
    FMemo->SetCaretPos(backward ? from : from + length);
    if (FMemo->SelectSearchResult())
        FMemo->Select(from, length);
    else
        FMemo->MarkSearchResult(from, length);
    if (Info->Options & TSearchInfo::soMarkLines)
        FMemo->MarkLine(from);
    FMemo->SetFocus();
}

void TSearchingEngine::Find()
{
    if (FTree) {
        FindInTree(true);
        return;
    }
    // Replace may have left Info on its own settings, so it is set back before the preset is
    // written.
    Info = &FindInfo();
    PresetFromMemo(*Info);
    // The handler may edit Info. Without a handler, after a cancel or with an empty text there is
    // no search.
    if (!OnFindDialog || !OnFindDialog(this) || Info->FindText.isEmpty())
        return;
    FindInMemo(true);
}

// Repeats the last search without a dialog, using whatever settings Info points to; after Replace
// these are the replace settings.
void TSearchingEngine::FindNext()
{
    if (FTree) {
        FindInTree(false);
        return;
    }
    if (Info->FindText.isEmpty())
        return;
    FindInMemo(false);
}

void TSearchingEngine::FindInMemo(bool fromDialog)
{
    const QString text = FMemo->Text();
    const bool backward = Info->Backward;
    int32_t rangeStart, rangeEnd;
    // The scope chosen in the dialog applies to the first search only. A repeated one goes from
    // the caret to the end of the text in its direction and ignores the selection and entire scope
    // settings.
    if (fromDialog) {
        SearchRange(*Info, rangeStart, rangeEnd);
    } else if (backward) {
        rangeStart = 1;
        rangeEnd = FMemo->CaretPos() + 1;
    } else {
        rangeStart = FMemo->CaretPos() + 1;
        rangeEnd = int32_t(text.size());
    }
    // SearchText overwrites its bounds, and the range is still needed by the loop below.
    int32_t start = rangeStart, end = rangeEnd;
    if (!SearchText(text, start, *Info, backward, end)) {
        Inform(CommonLocalizeFormat(QStringLiteral("sStringNotFound"),
                                   QStringLiteral("String '%s' not found!"), {Info->FindText}));
        return;
    }
    FMemo->ClearSearchMarks();
    ShowMatch(start, end, backward);
    int matches = 1;
    // The first match has already moved the caret. The further ones are only marked, and the
    // screen is repainted once after the loop.
    if (fromDialog && Info->Action == TSearchInfo::ActionAll) {
        for (;;) {
            int32_t s, e;
            if (backward) {
                s = rangeStart;
                e = start - 1;
            } else {
                s = end;
                e = rangeEnd;
            }
            // The test of e against s must come first: after a backward match at character 1, e is
            // 0, which SearchText would read as the end of the text.
            if (e < s || !SearchText(text, s, *Info, backward, e))
                break;
            FMemo->MarkSearchResult(s - 1, e - s);
            if (Info->Options & TSearchInfo::soMarkLines)
                FMemo->MarkLine(s - 1);
            start = s;
            end = e;
            ++matches;
        }
    }
    if (matches > 1)
        FMemo->Repaint();
}

// Replaces one match or all of them in the editor, with or without asking; it does nothing for a
// tree. The range shrinks as matches are handled, and the text is searched afresh after each
// change.
void TSearchingEngine::Replace()
{
    if (!FMemo)
        return;
    Info = &ReplaceInfo();
    PresetFromMemo(*Info);
    if (!OnReplaceDialog || !OnReplaceDialog(this, Info->FindText, Info->SelectedOnly) ||
        Info->FindText.isEmpty())
        return;
    bool replaceAll = Info->Action == TSearchInfo::ActionAll;
    bool prompt = Info->Options & TSearchInfo::soPrompt;
    const bool backward = Info->Backward;
    const bool substitute = (Info->Options & TSearchInfo::soRegularExpression) &&
                            (Info->Options & TSearchInfo::soRegExSubstitution);
    bool updating = false;
    // Without questions the whole run is one editor update. With questions the user has to see
    // each match, so the update begins only on a "yes to all" answer.
    if (!prompt) {
        FMemo->BeginUpdate();
        updating = true;
    }
    int32_t rangeStart, rangeEnd;
    SearchRange(*Info, rangeStart, rangeEnd);
    // rangeStart moves on during a forward run, and the first value is needed for the caret at the
    // end.
    const int32_t firstRangeStart = rangeStart;
    int replaced = 0;
    for (;;) {
        // Read again each round, since the last replacement has changed the text and its length.
        const QString text = FMemo->Text();
        int32_t start = rangeStart, end = rangeEnd;
        QString matched;
        // An empty range must not reach SearchText, which would take an end of 0 as the end of the
        // text.
        if (rangeEnd < rangeStart || !SearchText(text, start, *Info, backward, end, &matched))
            break;
        QString replacement = Info->ReplaceText;
        if (substitute) {
            QRegularExpression re(Info->FindText, (Info->Options & TSearchInfo::soCaseSensitive)
                                                       ? QRegularExpression::NoPatternOption
                                                       : QRegularExpression::CaseInsensitiveOption);
            // The pattern runs once more on the matched text alone, to fill in references such as
            // \1. With "(\w+)=(\w+)" and "\2=\1", a match "a=b" becomes "b=a". Text around the
            // match is not visible to this second run.
            replacement = matched;
            replacement.replace(re, Info->ReplaceText);
        }
        if (prompt) {
            ShowMatch(start, end, backward);
            const QString question = CommonLocalizeFormat(
                QStringLiteral("sReplaceThisOccurence"),
                QStringLiteral("Replace this occurence of '%s' with '%s'?"),
                {Info->FindText, replacement});
            // Without a handler the answer counts as yes.
            const TReplaceAnswer answer = OnAskReplace ? OnAskReplace(question) : raYes;
            if (answer == raCancel)
                break;
            // The refused match is stepped over on the side where the search goes on. This happens
            // for a single replacement too, so "no" leads to the next match, while "yes" replaces
            // and stops.
            if (answer == raNo) {
                if (backward)
                    rangeEnd = start - 1;
                else
                    rangeStart = end;
                continue;
            }
            if (answer == raYesToAll) {
                prompt = false;
                replaceAll = true;
                if (!updating) {
                    FMemo->BeginUpdate();
                    updating = true;
                }
            }
        }
        const int32_t matchLength = end - start;
        FMemo->ReplaceRange(start - 1, matchLength, replacement);
        if (Info->Options & TSearchInfo::soMarkLines)
            FMemo->MarkLine(start - 1);
        ++replaced;
        if (!replaceAll)
            break;
        // Going backward, the text before the match is untouched, so the earlier positions still
        // hold and only the end moves.
        if (backward) {
            rangeEnd = start - 1;
        } else {
            // Go on right after the replacement; after an empty one the next
            // character now stands at the match start.
            rangeStart = start + int32_t(replacement.size());
            // Replacing "ab" at 5 to 6 by "xyz" in a range of 1 to 20 moves the start to 8 and the
            // end to 21. Because the search starts behind the new text, replacing "a" by "aa" does
            // not find its own result again.
            rangeEnd += int32_t(replacement.size()) - matchLength;
        }
    }
    if (replaced > 0)
        Inform(CommonLocalizeFormat(QStringLiteral("sReplacementsDone"),
                                    QStringLiteral("Replacements have been done: %d"),
                                    {QString::number(replaced)}));
    else
        Inform(CommonLocalizeFormat(QStringLiteral("sStringNotFound"),
                                   QStringLiteral("String '%s' not found!"), {Info->FindText}));
    if (updating)
        FMemo->EndUpdate();
    // Both directions leave the caret at the start of the range first searched, turned to 0-based;
    // a backward run does not move rangeStart.
    if (replaced > 0)
        FMemo->SetCaretPos(std::max(0, (backward ? rangeStart : firstRangeStart) - 1));
}

// Walks the nodes from the focused one in the search direction and stops at the first match that
// the handler accepts. There is no wrap at the end of the tree.
void TSearchingEngine::FindInTree(bool fromDialog)
{
    ISearchTree::Node node = FTree->FocusedNode();
    if (fromDialog) {
        Info = &FindInfo();
        if (node)
            Info->FindText = FTree->NodeText(node, Column);
        // Two or more selected nodes preset a search within the selection; a single one is just
        // the starting point.
        Info->SelectedOnly = FTree->SelectedCount() >= 2 ? 1 : 0;
        if (!OnFindDialog || !OnFindDialog(this) || Info->FindText.isEmpty())
            return;
        if (Info->EntireScope)
            node = Info->Backward ? FTree->LastNode() : FTree->FirstNode();
    }
    const bool backward = Info->Backward;
    if (!node)
        node = backward ? FTree->LastNode() : FTree->FirstNode();
    // Continue inside the node of the last match.
    int32_t from = 1, to = 0;
    // Only a repeated search whose focused node is the one found last goes on inside that node's
    // text. If the focus has moved, the node is searched from its beginning.
    bool continuing = !fromDialog && node == LastNode && MatchStart > 0;
    if (continuing) {
        if (backward)
            to = MatchStart - 1;
        else
            from = MatchEnd;
    }
    // The answers that accept a node. Any other value set by OnCanSelectNode makes the search go
    // on with the next node; without a handler the answer stays 0, which accepts.
    static const uint8_t accepted[] = {0, 2, 4, 6, 8, 9, 10, 12};
    for (; node; node = backward ? FTree->PrevNode(node) : FTree->NextNode(node)) {
        if (Info->SelectedOnly && !FTree->InSelection(node)) {
            continuing = false;
            continue;
        }
        const QString text = FTree->NodeText(node, Column);
        int32_t start = continuing ? from : 1, end = continuing ? to : 0;
        // The last match began at the first character, so nothing is left in this node. An end of
        // 0 passed on would mean the whole text and find the same node again.
        if (continuing && backward && end < 1) {
            continuing = false;
            continue;
        }
        // The remembered place holds for the first node only; the following ones are searched
        // whole.
        continuing = false;
        if (!SearchText(text, start, *Info, backward, end))
            continue;
        uint8_t answer = 0;
        if (OnCanSelectNode)
            OnCanSelectNode(this, node, answer);
        if (std::find(std::begin(accepted), std::end(accepted), answer) == std::end(accepted))
            continue;
        FTree->ShowNode(node);
        LastNode = node;
        MatchStart = start;
        MatchEnd = end;
        FTree->SetFocus();
        return;
    }
    // Clears the place but not LastNode. With MatchStart at 0 the next repeat searches the focused
    // node from its beginning.
    MatchStart = MatchEnd = 0;
    Inform(CommonLocalizeMessage(QStringLiteral("sObjNotFound"), QStringLiteral("Object not found!")));
}

// ---- TActionsList

// ---------------------------------------------------------------------------
// Settings groups

namespace {

const QString kDefaultBranch = QStringLiteral("\\Software\\Tolv\\Fenwold4");

QMutex& branchMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& branchValue()
{
    static QString branch = kDefaultBranch;
    return branch;
}

// The resource text with the product branch of this run.
QByteArray defaultsResource(const QString& name)
{
    initCommonClassesResource();
    QFile file(QStringLiteral(":/foundation/") + name);
    // An empty result tells the installing methods that there is nothing to import.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    const QString branch = SettingsRegistryBranch();
    // The resource names the default branch in its keys, so another branch has to be written into
    // the text before the import. The closing backslash in the pattern keeps keys whose names
    // merely begin alike from being changed.
    if (branch.compare(kDefaultBranch, Qt::CaseInsensitive) != 0)
        data.replace(QByteArray("HKEY_CURRENT_USER") + kDefaultBranch.toUtf8() + '\\',
                     QByteArray("HKEY_CURRENT_USER") + branch.toUtf8() + '\\');
    return data;
}

} // namespace

QString SettingsRegistryBranch()
{
    // Returns a copy made under the lock, so callers hold no reference into the shared value. The
    // mutex is not recursive, and a caller must not hold it already.
    QMutexLocker lock(&branchMutex());
    return branchValue();
}

// Brings the branch into the form that the registry keys are built from, with one leading
// backslash added where needed and none at the end: "Software\X\" becomes "\Software\X". The keys
// append their own part with its backslash.
void SetSettingsRegistryBranch(const QString& branch)
{
    QMutexLocker lock(&branchMutex());
    QString b = branch;
    while (b.endsWith(QLatin1Char('\\')))
        b.chop(1);
    if (!b.startsWith(QLatin1Char('\\')))
        b.prepend(QLatin1Char('\\'));
    branchValue() = b;
}

void TFont::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TFont*>(source)) {
        Color = other->Color;
        Name = other->Name;
        Size = other->Size;
        Style = other->Style;
        return;
    }
    TPersistent::Assign(source);
}

bool TFont::operator==(const TFont& other) const
{
    return Color == other.Color && Name == other.Name && Size == other.Size && Style == other.Style;
}

// The last step of Assign in the derived groups, after they have copied their own values. It
// accepts any settings group silently, so assigning a group of another class copies nothing and
// raises nothing. Other sources go on to TPersistent.
void TSettingsGroup::Assign(TPersistent* source)
{
    if (qobject_cast<TSettingsGroup*>(source))
        return;
    TPersistent::Assign(source);
}

void TSettingsGroup::AssignPublished(const QObject* source)
{
    CopyPublishedProperties(this, source);
}

// Compares the simple published values by name. Nested objects, string lists and methods are
// passed over, so a change inside a nested group does not show here. A null group or one without a
// property of this group counts as different.
bool TSettingsGroup::DiffersFrom(const TSettingsGroup* other) const
{
    if (!other)
        return true;
    for (const TPropInfo& info : GetPropList(this)) {
        if (info.Kind == TPropKind::pkClass || info.Kind == TPropKind::pkStringList ||
            info.Kind == TPropKind::pkMethod)
            continue;
        const QVariant mine = info.Property.read(this);
        const QVariant theirs = other->property(info.Name.constData());
        if (!theirs.isValid())
            return true;
        // Values are equal only when both their texts and the variants themselves agree.
        if (mine.toString() != theirs.toString() || !(mine == theirs))
            return true;
    }
    return false;
}

void TAppFonts::SetDefaults()
{
    SysFontName = GetPreferredFont().toUtf8();
    SysFontSize = 8;
    // The grid takes over the system font, so these lines must follow the two above.
    GridFontName = SysFontName;
    GridFontSize = SysFontSize;
}

void TAppFonts::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TAppFonts*>(source))
        AssignPublished(other);
    TSettingsGroup::Assign(source);
}

void TAppLanguage::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TAppLanguage*>(source)) {
        Name = other->Name;
        FileName = other->FileName;
        Translator = other->Translator;
        return;
    }
    TCollectionItem::Assign(source);
}

int32_t TAppLanguages::IndexOfFileName(const QByteArray& text) const
{
    return IndexOfItemWith(*this, &TAppLanguage::FileName, text);
}

int32_t TAppLanguages::IndexOfName(const QByteArray& text) const
{
    return IndexOfItemWith(*this, &TAppLanguage::Name, text);
}

TAppLocalization::TAppLocalization(QObject* parent) : TSettingsGroup(parent)
{
    // Makes this object the owner of a member. As a member it is destroyed before the QObject base
    // and leaves the child list then, so it is not freed a second time. The same holds for the
    // other member objects given a parent in this way.
    Languages.setParent(this);
}

void TAppLocalization::SetDefaults()
{
    ActiveLanguage = -1;
    Languages.Clear();
    AutoScanLangs = true;
}

void TAppLocalization::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TAppLocalization*>(source))
        AssignPublished(other);
    TSettingsGroup::Assign(source);
}

// Keeps the rule that a directory ends with a slash, since ScanLanguages joins it to the file
// names without adding one: "/opt/lang" becomes "/opt/lang/". An empty value stays empty and does
// not turn into the root.
void TAppLocalization::SetDefaultDir(const QByteArray& value)
{
    FDefaultDir = value;
    if (!FDefaultDir.isEmpty() && !FDefaultDir.endsWith('/'))
        FDefaultDir += '/';
}

// Adds the language files of the default directory in name order. Without clear, the known entries
// stay and only files whose full name is not yet listed are read.
void TAppLocalization::ScanLanguages(bool clear)
{
    if (clear)
        Languages.Clear();
    const QDir dir(AnsiToWide(FDefaultDir));
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.lng")},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& file : files) {
        const QByteArray full = FDefaultDir + WideToAnsi(file);
        if (Languages.IndexOfFileName(full) < 0)
            AddLanguageFile(full);
    }
}

// Adds or updates the entry for a language file. An entry with the same language name is taken
// over, getting the new file name and translator. A file that does not exist or cannot be read
// still gets an entry, named after the file.
TAppLanguage* TAppLocalization::AddLanguageFile(const QByteArray& fileName)
{
    const QString path = AnsiToWide(fileName);
    QByteArray name;
    QByteArray translator;
    if (QFileInfo::exists(path)) {
        try {
            TMemIniFile ini(path);
            name = ini.ReadString("General Settings", "LanguageName", QByteArray());
            translator = ini.ReadString("General Settings", "Translator", QByteArray());
        } catch (const std::exception&) {
            name.clear();
        }
    }
    // An unnamed file matches no entry: the empty name would take over another unnamed file's
    // entry.
    const int32_t at = name.isEmpty() ? -1 : Languages.IndexOfName(name);
    TAppLanguage* entry = at >= 0 ? Languages.GetItem(at) : Languages.Add();
    if (name.isEmpty()) {
        // The fallback name is the lower-case file name up to its first dot, with a capital first
        // letter: "GERMAN.utf8.lng" gives "German".
        QString base = QFileInfo(path).fileName().toLower();
        const qsizetype dot = base.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            base.truncate(dot);
        if (!base.isEmpty())
            base[0] = base[0].toUpper();
        name = WideToAnsi(base);
    }
    entry->Name = name;
    entry->FileName = fileName;
    entry->Translator = translator;
    return entry;
}

void TKeyTemplate::Assign(TPersistent* source)
{
    if (!AssignPublishedFrom(this, source))
        TCollectionItem::Assign(source);
}

// From another set of templates only TemplateCase is taken; the items of this collection stay as
// they are.
void TKeyTemplates::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TKeyTemplates*>(source)) {
        TemplateCase = other->TemplateCase;
        return;
    }
    TCollection::Assign(source);
}

QString TKeyTemplates::RegistryKey()
{
    return SettingsRegistryBranch() + QStringLiteral("\\KeyTemplates");
}

// Writes the built-in templates only when the key does not exist, so templates already stored are
// not overwritten. Errors stay inside.
void TKeyTemplates::InstallDefaults()
{
    try {
        TRegistry reg;
        if (reg.KeyExists(RegistryKey()))
            return;
        const QByteArray data = defaultsResource(QStringLiteral("KEY_TEMPLATES"));
        if (!data.isEmpty())
            ImportRegText(data, &reg);
    } catch (const std::exception&) {
        // The templates stay as far as they were written.
    }
}

// Deletes the stored templates, after which InstallDefaults writes the built-in ones again. Unlike
// InstallDefaults it lets registry errors through.
void TKeyTemplates::RemoveStored()
{
    TRegistry reg;
    if (reg.KeyExists(RegistryKey()))
        reg.DeleteKey(RegistryKey());
}

void TSyntaxBorder::Assign(TPersistent* source)
{
    if (!AssignPublishedFrom(this, source))
        TPersistent::Assign(source);
}

TSyntaxFormat::TSyntaxFormat(TCollection* collection) : TCollectionItem(collection)
{
    Font.setParent(this);
    for (int i = 0; i < 4; ++i)
        Border(i)->setParent(this);
}

// Lets the borders be handled in a loop from 0 to 3. Any index other than 0, 1 or 2 gives the
// bottom border, so the result is never null.
TSyntaxBorder* TSyntaxFormat::Border(int index)
{
    switch (index) {
    case 0:
        return &BorderLeft;
    case 1:
        return &BorderTop;
    case 2:
        return &BorderRight;
    default:
        return &BorderBottom;
    }
}

void TSyntaxFormat::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TSyntaxFormat*>(source)) {
        FDisplayName = other->FDisplayName;
        // Font and the borders are QObjects, which cannot be copied with "=", so each copies
        // itself through Assign.
        Font.Assign(&other->Font);
        BgColor = other->BgColor;
        VertAlignment = other->VertAlignment;
        FormatType = other->FormatType;
        Hidden = other->Hidden;
        for (int i = 0; i < 4; ++i)
            Border(i)->Assign(other->Border(i));
        MultiLineBorder = other->MultiLineBorder;
        ReadOnly = other->ReadOnly;
        ChangeCase = other->ChangeCase;
        FormatFlags = other->FormatFlags;
        Enabled = other->Enabled;
        return;
    }
    TCollectionItem::Assign(source);
}

void TEditorColorAttribute::Assign(TPersistent* source)
{
    // The base comes first and also accepts a plain TSyntaxFormat. In that case the three fields
    // below keep their values, which ResetToLexerDefaults counts on. FCaption is not copied.
    TSyntaxFormat::Assign(source);
    if (auto* other = qobject_cast<TEditorColorAttribute*>(source)) {
        UseDefBackground = other->UseDefBackground;
        UseDefForeground = other->UseDefForeground;
        Tag = other->Tag;
    }
}

QByteArray TEditorColorAttribute::Caption() const
{
    return FCaption.isEmpty() ? GetDisplayName() : FCaption;
}

// Stores a caption only when it differs from the display name. An empty FCaption therefore means
// that Caption follows the display name, also when that changes later.
void TEditorColorAttribute::SetCaption(const QByteArray& value)
{
    if (value != GetDisplayName())
        FCaption = value;
    else
        FCaption.clear();
}

// Adds copies of the attributes whose Tag is not here yet and leaves the present ones alone. The
// inner loop sees the items just added, so a tag that occurs twice in the other collection is
// added once.
void TEditorColorCollection::MergeMissing(const TEditorColorCollection* other)
{
    if (!other)
        return;
    for (int32_t i = 0; i < other->Count(); ++i) {
        TEditorColorAttribute* attr = other->GetItem(i);
        bool found = false;
        for (int32_t j = 0; j < Count() && !found; ++j)
            found = GetItem(j)->Tag == attr->Tag;
        if (!found)
            Add()->Assign(attr);
    }
}

void TEditorGeneral::SetDefaults()
{
    TabStops = "4";
    UndoLimit = 50;
    // The flags are joined as integers, so the sum has to be cast back to the option type.
    Options = TSyntaxMemoOptions(soOverwriteBlocks | soEnableBlockSel | soKeepCaretInText |
                                 soHideDynamic | soAutoIndentMode | soBackUnindent | soGroupUndo |
                                 soGroupRedo | soDragText | soKeepTrailingBlanks |
                                 soAlwaysShowCaret | soScrollLastLine);
    AdditionalOptions = TSynMemoExOptions(smeoFindTextAtCursor | smeoShowHyperlinks);
    TabMode = tmTabChar;
    CommentIndex = 0;
    BlockIndent = 2;
    CollapseLevel = 0;
    ShowLineNumbers = true;
    CodeFolding = true;
    OptionsEx = TSyntaxMemoOptionsEx(soSmartPaste | soAutoLineNumGutter);
    SelectSearchResult = true;
    ReplaceMode = false;
    WordWrap = false;
    ResolveAliases = true;
    SeekVariables = true;
    DontAddBOM = false;
}

void TEditorGeneral::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TEditorGeneral*>(source))
        AssignPublished(other);
    TSettingsGroup::Assign(source);
}

TEditorDisplay::TEditorDisplay(QObject* parent) : TSettingsGroup(parent)
{
    EditorFont.setParent(this);
    NumberFont.setParent(this);
}

void TEditorDisplay::SetDefaults()
{
    VisibleRightMargin = true;
    VisibleGutter = true;
    RightMargin = 80;
    GutterWidth = 30;
    EditorFont.Name = "Courier New";
    EditorFont.Size = 10;
    EditorFont.Style = {};
    EditorFont.Color = clWindowText;
    NumberFont.Name = "Courier New";
    NumberFont.Size = 8;
    NumberFont.Style = {};
    NumberFont.Color = clWindowText;
    GutterColor = clBtnFace;
    BGColor = clWindow;
    NumberingStyle = lsDefault;
    RightMarginColor = 0x808080;
    DisplayLineState = true;
    StaplesColor = 0x808080;
    StaplesOffset = 2;
    VisibleStaples = true;
    RandomStapleColors = true;
    DisableLexer = false;
}

void TEditorDisplay::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TEditorDisplay*>(source))
        AssignPublished(other);
    TSettingsGroup::Assign(source);
}

namespace {

// Empty until SetSyntaxAnalyserFactory is called. As a local static it is built at first use,
// whatever the order of start-up.
TEditorColors::TAnalyserFactory& analyserFactory()
{
    static TEditorColors::TAnalyserFactory factory;
    return factory;
}

} // namespace

TEditorColors::TEditorColors(QObject* parent) : TSettingsGroup(parent)
{
    // The names are also keys: ResetToLexerDefaults looks up the format of each attribute by its
    // display name, so renaming one here cuts it off from its defaults. Raising AttributeCount
    // without adding a name would leave a null pointer in the array.
    static const char* const names[AttributeCount] = {"Default",
                                                      "String",
                                                      "Number",
                                                      "SQL keyword",
                                                      "Symbol",
                                                      "Comment",
                                                      "Identifier link",
                                                      "Highlighted link",
                                                      "Table alias",
                                                      "SQL datatype",
                                                      "SQL variable",
                                                      "SQL function",
                                                      "Wrong symbol",
                                                      "Exception",
                                                      "Parenthesis matching",
                                                      "Current line",
                                                      "Selected text",
                                                      "Search mark",
                                                      "Breakpoint",
                                                      "Disabled breakpoint",
                                                      "Available breakpoint",
                                                      "Debug line",
                                                      "Conditional directive",
                                                      "Collation"};
    Attributes.setParent(this);
    for (const char* name : names)
        Attributes.Add()->SetDisplayName(name);
}

void TEditorColors::SetSyntaxAnalyserFactory(TAnalyserFactory factory)
{
    analyserFactory() = std::move(factory);
}

void TEditorColors::SetDefaults()
{
    ResetToLexerDefaults(nullptr);
}

void TEditorColors::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TEditorColors*>(source)) {
        Attributes.Assign(&other->Attributes);
        ServerType = other->ServerType;
        SQLDialect = other->SQLDialect;
        return;
    }
    TSettingsGroup::Assign(source);
}

// Sets one attribute, or all of them for nullptr, to the format of the same name in a temporary
// analyser. Without a factory or an analyser the colours stay as they are, so SetDefaults has an
// effect only after the factory has been set.
void TEditorColors::ResetToLexerDefaults(TEditorColorAttribute* attribute)
{
    if (!analyserFactory())
        return;
    // Without a set-up handler the analyser keeps the editor's own styles.
    const TInitLexerEvent noSetup = [](ISQLSyntaxAnalyser*) {};
    std::unique_ptr<ISQLSyntaxAnalyser> analyser = analyserFactory()(OnInitLexer ? OnInitLexer : noSetup);
    if (!analyser)
        return;
    // Server type and dialect are set before the first FindFormat, so the formats come from an
    // analyser already prepared for them.
    analyser->SetServerType(int32_t(ServerType));
    analyser->SetSQLDialect(SQLDialect);
    auto reset = [&](TEditorColorAttribute* attr) {
        // An attribute without a format of its name keeps its present look.
        if (TSyntaxFormat* format = analyser->FindFormat(attr->DisplayName())) {
            attr->Assign(format);
            attr->UseDefForeground = false;
            attr->UseDefBackground = false;
        }
    };
    if (attribute) {
        reset(attribute);
        return;
    }
    for (int32_t i = 0; i < Attributes.Count(); ++i)
        reset(Attributes.GetItem(i));
}

TEditorQuickCode::TEditorQuickCode(QObject* parent) : TSettingsGroup(parent)
{
    AttrCollection.setParent(this);
}

void TEditorQuickCode::SetDefaults()
{
    CodeParameters = true;
    CodeCompletion = true;
    Width = 200;
    Height = 100;
    CodeComplSortFields = true;
    CodeDelay = 1000;
    CodeSensitivity = 2;
    UseKeyboardTemplate = false;
    ListSort = qsByName;
    ShowInfoHint = true;
    RefreshCodeComplitionsNames = true;
    AcceptBySpace = false;
    // Called last, so the handler can replace any of the values set above.
    if (OnSetDefaults)
        OnSetDefaults(this);
}

void TEditorQuickCode::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TEditorQuickCode*>(source))
        AssignPublished(other);
    TSettingsGroup::Assign(source);
}

// Gives the first attribute with this tag, or nullptr when there is none.
TEditorColorAttribute* TEditorQuickCode::FindAttrByTag(int32_t tag) const
{
    for (int32_t i = 0; i < AttrCollection.Count(); ++i)
        if (AttrCollection.GetItem(i)->Tag == tag)
            return AttrCollection.GetItem(i);
    return nullptr;
}

void TEditorQuickCode::NotifyAttributeChanged(TEditorColorAttribute* attribute)
{
    if (OnAttributeChanged)
        OnAttributeChanged(this, attribute);
}

void TMisprint::Assign(TPersistent* source)
{
    if (!AssignPublishedFrom(this, source))
        TCollectionItem::Assign(source);
}

int32_t TMisprints::IndexOfName(const QByteArray& text) const
{
    return IndexOfItemWith(*this, &TMisprint::Name, text);
}

TSubstitution::TSubstitution(TCollection* collection) : TCollectionItem(collection)
{
    Misprints.setParent(this);
}

void TSubstitution::Assign(TPersistent* source)
{
    if (!AssignPublishedFrom(this, source))
        TCollectionItem::Assign(source);
}

int32_t TSubstitutions::IndexOfName(const QByteArray& text) const
{
    // Both names are widened and put into lower case, so the search ignores case. With duplicates
    // the first one wins, and -1 means none.
    const QString wanted = AnsiToWide(text).toLower();
    for (int32_t i = 0; i < Count(); ++i)
        if (AnsiToWide(GetItem(i)->Name).toLower() == wanted)
            return i;
    return -1;
}

QString TSubstitutions::RegistryKey()
{
    return SettingsRegistryBranch() + TEditorProperties::RegistrySubKey() +
           QStringLiteral("\\AutoCorrection");
}

// Writes the built-in list into the registry and loads its names. With makeBranch false it does
// nothing while the settings branch does not exist yet, so it does not create the branch by
// itself.
void TSubstitutions::InstallDefaults(bool makeBranch)
{
    try {
        TRegistry reg;
        // An existing key is left alone, which keeps a stored list. LoadNames is then not run
        // either, and the items in memory stay as they are.
        if ((!makeBranch && !reg.KeyExists(SettingsRegistryBranch())) || reg.KeyExists(RegistryKey()))
            return;
        const QByteArray data = defaultsResource(QStringLiteral("SUBSTITUTIONS"));
        if (data.isEmpty())
            return;
        try {
            ImportRegText(data, &reg);
        } catch (const std::exception&) {
            // The list stays as far as it was written.
        }
        LoadNames();
    } catch (const std::exception&) {
    }
}

// Replaces the items by those stored as Item0, Item1 and so on. The first number without a key
// ends the list, so items behind a gap are not read. Only the names are loaded, not the misprints.
void TSubstitutions::LoadNames()
{
    Clear();
    TRegistry reg;
    for (int32_t n = 0;; ++n) {
        const QString key = RegistryKey() + QStringLiteral("\\Substitutions\\Item%1").arg(n);
        if (!reg.OpenKeyReadOnly(key))
            break;
        Add()->Name = reg.ReadString(QStringLiteral("Name"));
        reg.CloseKey();
    }
}

TEditorAutoCorrection::TEditorAutoCorrection(QObject* parent) : TSettingsGroup(parent)
{
    Substitutions.setParent(this);
}

void TEditorAutoCorrection::SetDefaults()
{
    MaintainCase = true;
    CaseConsistancy = false;
    Mode = scmdHighlight;
    IgnoreCase = true;
    Separator = "=";
    Substitutions.InstallDefaults();
}

// Brings back the built-in list. The key must be deleted first, because InstallDefaults does
// nothing while it exists. SetDefaults already installs the list when the branch is there; the
// last call covers the case where the branch itself has to be made.
void TEditorAutoCorrection::ResetStoredDefaults()
{
    try {
        TRegistry reg;
        if (reg.KeyExists(TSubstitutions::RegistryKey()))
            reg.DeleteKey(TSubstitutions::RegistryKey());
    } catch (const std::exception&) {
    }
    Substitutions.Clear();
    SetDefaults();
    Substitutions.InstallDefaults(true);
}

void TEditorAutoCorrection::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TEditorAutoCorrection*>(source))
        AssignPublished(other);
    TSettingsGroup::Assign(source);
}

// Builds one line for each misprint that is not ignored: the misprint "selct" of "select" with the
// separator "=" gives "selct = select". A substitution without misprints gives its word alone, and
// one whose misprints are all ignored gives nothing.
void TEditorAutoCorrection::GetReplaceList(QStringList& list) const
{
    list.clear();
    const QString separator = AnsiToWide(Separator);
    for (int32_t i = 0; i < Substitutions.Count(); ++i) {
        TSubstitution* subst = Substitutions.GetItem(i);
        const QString word = AnsiToWide(subst->Name);
        if (subst->Misprints.Count() == 0) {
            list.append(word);
            continue;
        }
        for (int32_t j = 0; j < subst->Misprints.Count(); ++j) {
            TMisprint* misprint = subst->Misprints.GetItem(j);
            if (!misprint->Ignore)
                list.append(AnsiToWide(misprint->Name) + QLatin1Char(' ') + separator +
                            QLatin1Char(' ') + word);
        }
    }
    // The sort ignores case and is stable, so lines that are equal in this sense keep the order of
    // the collection.
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

TSubstitution* TEditorAutoCorrection::GetSubstitution(int32_t index) const
{
    if (index < 0 || index >= Substitutions.Count())
        return nullptr;
    return Substitutions.GetItem(index);
}

TEditorProperties::TEditorProperties(QObject* parent) : TSettingsGroup(parent)
{
    General.setParent(this);
    Display.setParent(this);
    Colors.setParent(this);
    QuickCode.setParent(this);
    AutoCorrection.setParent(this);
}

// Not limited to memory: the defaults of AutoCorrection may write their list into the registry.
void TEditorProperties::SetDefaults()
{
    General.SetDefaults();
    Display.SetDefaults();
    Colors.SetDefaults();
    QuickCode.SetDefaults();
    AutoCorrection.SetDefaults();
    Ver4BeenRun = false;
    FLastOpenFileCharsetName = AutodetectCharset;
    FLastSaveFileCharsetName.clear();
    LastSaveByteOrderMark = true;
}

void TEditorProperties::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TEditorProperties*>(source))
        AssignPublished(other);
    TSettingsGroup::Assign(source);
}

// An empty name falls back to the charset of the last save.
QByteArray TEditorProperties::GetLastOpenFileCharsetName() const
{
    return FLastOpenFileCharsetName.isEmpty() ? FLastSaveFileCharsetName : FLastOpenFileCharsetName;
}

QByteArray TEditorProperties::GetLastSaveFileCharsetName() const
{
    if (!FLastSaveFileCharsetName.isEmpty())
        return FLastSaveFileCharsetName;
    // These two values stand for a way of choosing a charset and are not usable for saving. After
    // SetDefaults the result is therefore empty, until a file has been opened or saved with a
    // named charset.
    if (FLastOpenFileCharsetName == AutodetectCharset ||
        FLastOpenFileCharsetName == SelectCharsetManually)
        return {};
    return FLastOpenFileCharsetName;
}

// A source of another class is ignored without an error, since the base method is not called.
void TExtTool::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TExtTool*>(source))
        CopyPublishedProperties(this, other);
}

TExternalTools::TExternalTools(QObject* parent) : TSettingsGroup(parent)
{
    Items.setParent(this);
}

void TExternalTools::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TExternalTools*>(source))
        Items.Assign(&other->Items);
    TSettingsGroup::Assign(source);
}

void TPluginTools::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TPluginTools*>(source))
        ActivePluginName = other->ActivePluginName;
    TSettingsGroup::Assign(source);
}

// Each entry is a text plus an object at the same index in FObjects, so the two lists must grow
// together. The text holds the kind: "-" at the front for a separator, then "M" and the caption
// for a submenu. The object is held by QPointer and becomes null when it is deleted elsewhere.
int TActionsList::AddAction(QAction* action, bool separatorBefore)
{
    append(separatorBefore ? QStringLiteral("-") : QString());
    FObjects.append(QPointer<QObject>(action));
    return int(size()) - 1;
}

int TActionsList::AddMenu(const QString& caption, bool separatorBefore, QObject* subItem)
{
    // The caption "Edit" with a separator is stored as "-MEdit".
    append((separatorBefore ? QStringLiteral("-M") : QStringLiteral("M")) + caption);
    FObjects.append(QPointer<QObject>(subItem));
    return int(size()) - 1;
}

// Gives nullptr for an index outside the list, for a deleted action and for an entry whose object
// is not an action.
QAction* TActionsList::GetAction(int index) const
{
    return index >= 0 && index < FObjects.size() ? qobject_cast<QAction*>(FObjects[index].data())
                                                 : nullptr;
}

bool TActionsList::HasSeparatorBefore(int index) const
{
    return at(index).startsWith(QLatin1Char('-'));
}

bool TActionsList::IsSubMenu(int index) const
{
    QStringView s(at(index));
    if (s.startsWith(QLatin1Char('-')))
        s = s.mid(1);
    return s.startsWith(QLatin1Char('M'));
}

// A submenu's caption is cut out of the stored text, "-MEdit" giving "Edit". An action is asked
// for its present text, so later changes of it show up. A deleted action gives an empty caption.
QString TActionsList::GetCaption(int index) const
{
    if (IsSubMenu(index)) {
        QString s = at(index);
        if (s.startsWith(QLatin1Char('-')))
            s.remove(0, 1);
        return s.mid(1);
    }
    if (QAction* action = GetAction(index))
        return action->text();
    return {};
}

QObject* TActionsList::GetSubItem(int index) const
{
    if (index < 0 || index >= FObjects.size())
        return nullptr;
    QObject* o = FObjects[index].data();
    return qobject_cast<QAction*>(o) ? nullptr : o;
}

// ---- TDecompressor


TDecompressor::TDecompressor(const QString& fileName, std::function<bool()> terminated,
                             const QString& outputFileName, const TCompressedFileHeader& header)
    : FFileName(fileName), FHeaderRecord(header), FOutputFileName(outputFileName),
      FOwner(std::move(terminated))
{
}

// Finds the highest volume number beside the first file, or 0 when there is none; Restore uses it
// to notice gaps. The stem is the name of volume 1 without its last character, so that name has to
// end in its number. If the stem is "x.", the files "x.2" and "x.10" give 10. Numbers with a
// leading zero are not counted.
int32_t TDecompressor::LastVolumeNumber() const
{
    const QFileInfo first(FFileName);
    const QString stem = QFileInfo(CompressedVolumeName(FFileName, 1)).fileName().chopped(1);
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(stem) +
                                     QStringLiteral("([1-9][0-9]*)$"));
    int32_t last = 0;
    const QStringList names = first.dir().entryList(QDir::Files);
    for (const QString& name : names) {
        const auto m = pattern.match(name);
        if (m.hasMatch())
            last = std::max(last, m.captured(1).toInt());
    }
    return last;
}

// Restores the text and returns the name of the file that holds it; removing that file later is up
// to the caller. An error removes it here. A stop request is no error: what was written so far
// stays and its name is returned.
QString TDecompressor::Decompress()
{
    QString outputName = FOutputFileName;
    if (outputName.isEmpty()) {
        QTemporaryFile temporary(QDir(ProgramTempDir()).filePath(QStringLiteral("zsqXXXXXX.tmp")));
        // The temporary object only reserves a unique name. Its file must outlive it, as it is
        // opened again by name below.
        temporary.setAutoRemove(false);
        if (!temporary.open())
            throw ECompressedFileError(QStringLiteral("Cannot create a temporary file: ") +
                                       temporary.errorString());
        outputName = temporary.fileName();
    }
    QFile output(outputName);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ECompressedFileError(
            QStringLiteral("Cannot create file \"%1\": %2").arg(outputName, output.errorString()));
    FHeaderRecord.SourceName = FFileName;
    FHeaderRecord.OutputName = outputName;
    try {
        Restore(output);
    } catch (...) {
        // A text that cannot be restored whole leaves no part of it behind.
        output.close();
        QFile::remove(outputName);
        throw;
    }
    output.close();
    return outputName;
}

void TDecompressor::Restore(QFile& output)
{
    const QString outputName = output.fileName();
    int64_t written = 0;
    // Free space is asked again after every DiskCheckStep bytes.
    constexpr int64_t DiskCheckStep = int64_t(64) << 20;
    constexpr int64_t DiskReserve = int64_t(16) << 20;
    // Zero makes the first block ask for the free space.
    int64_t roomUntil = 0;
    const auto put = [&](const char* data, qint64 size) {
        if (written + size > MaxTextSize)
            throw ECompressedFileError(
                QStringLiteral("The compressed file \"%1\" holds more than %2 bytes of text.")
                    .arg(FFileName)
                    .arg(MaxTextSize));
        if (written + size > roomUntil) {
            QStorageInfo storage(QFileInfo(outputName).absolutePath());
            storage.refresh();
            const int64_t available = storage.isValid() ? storage.bytesAvailable() : -1;
            if (available >= 0 && available < size + DiskReserve)
                throw ECompressedFileError(
                    QStringLiteral("Not enough disk space to restore the compressed file "
                                   "\"%1\" into \"%2\".")
                        .arg(FFileName, outputName));
            // With 1 GiB free the next question comes after 64 MiB, with 40 MiB free after 40.
            // When the free space is unknown, available is -1: nothing is refused and the question
            // is asked again for the next block.
            roomUntil = written + std::min(DiskCheckStep, std::max<int64_t>(available, 0));
        }
        if (output.write(data, size) != size)
            throw ECompressedFileError(QStringLiteral("Cannot write file \"%1\": %2")
                                           .arg(outputName, output.errorString()));
        written += size;
        FHeaderRecord.Counter += size;
    };

    const int32_t lastVolume = LastVolumeNumber();
    QString name = FFileName;
    // The number of the next volume; the first file is FFileName itself and carries none.
    int32_t number = 1;
    for (;;) {
        QFile volume(name);
        if (!volume.open(QIODevice::ReadOnly))
            throw ECompressedFileError(
                QStringLiteral("Cannot open file \"%1\": %2").arg(name, volume.errorString()));
        FVolumeSize = volume.size();
        // Each volume begins with 9 bytes of header, which also moves the read position to the
        // start of its zlib stream. FHeaderRecord ends up with the header of the last volume read.
        const QByteArray header = volume.read(9);
        std::copy_n(header.constData(), header.size(), FHeaderRecord.Bytes);
        // Header plus at least one byte of data. A shorter volume adds no text and the loop goes
        // on to the next one.
        if (FVolumeSize >= 10) {
            if (OnProgress)
                OnProgress(this, FFileName, FVolumeSize, -1);
            z_stream z{};
            if (inflateInit(&z) != Z_OK)
                throw ECompressedFileError(QStringLiteral("Cannot start decompression."));
            // Releases the inflate state on each way out, including the errors raised by put.
            struct TEnd {
                z_stream* Stream;
                ~TEnd() { inflateEnd(Stream); }
            } end{&z};
            char in[65536];
            char out[1024];
            int rc = Z_OK;
            bool stopped = false;
            bool inputLeft = true;
            while (rc != Z_STREAM_END && !stopped) {
                // New input is read only when the last has been used up, since one input block can
                // fill the small output buffer many times.
                if (z.avail_in == 0 && inputLeft) {
                    const qint64 n = volume.read(in, sizeof in);
                    if (n <= 0) {
                        inputLeft = false;
                    } else {
                        z.next_in = reinterpret_cast<Bytef*>(in);
                        z.avail_in = uInt(n);
                    }
                }
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = sizeof out;
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc == Z_BUF_ERROR && !inputLeft && z.avail_in == 0)
                    break; // the stream ends before its end mark
                // A buffer error only means that no progress was possible in this call. While
                // there is more input, the next round supplies it.
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    throw ECompressedFileError(
                        QStringLiteral("The compressed file \"%1\" is damaged.").arg(name));
                const qint64 produced = qint64(sizeof out) - z.avail_out;
                if (produced > 0)
                    put(out, produced);
                // A stop request ends the copy at the next full block.
                if (produced == qint64(sizeof out) && Terminated())
                    stopped = true;
                if (z.avail_in == 0 && OnProgress)
                    OnProgress(this, FFileName, FVolumeSize, volume.pos());
            }
            // The input has run out before the end mark of the stream. A stopped run gets here too
            // and must not be reported as damaged.
            if (rc != Z_STREAM_END && !stopped)
                throw ECompressedFileError(
                    QStringLiteral("The compressed file \"%1\" is incomplete.").arg(name));
            if (stopped)
                break;
        }
        volume.close();
        // The name is built before the count goes up, so from here on the volume in question is
        // number - 1.
        name = CompressedVolumeName(FFileName, number);
        ++number;
        if (Terminated())
            break;
        if (!QFileInfo::exists(name)) {
            // A later volume without this one: the set has a gap.
            if (number - 1 <= lastVolume)
                throw ECompressedFileError(
                    QStringLiteral("The volume \"%1\" of the compressed file \"%2\" is missing.")
                        .arg(name, FFileName));
            break;
        }
    }
}

} // namespace harlock
