/*
 * Colours and folds SQL in an editor, marks links and breakpoints, and formats the text. Edits are
 * queued for a worker thread that keeps its own analyser; a zero timer then schedules a pass,
 * whose result comes back through the event loop to ApplyAnalysis and is dropped if the text has
 * changed since. Lines the worker has not reached are styled on the GUI thread before they are
 * painted. Long texts are formatted on a second thread, whose result is likewise used only for an
 * unchanged text. Both threads have to end before the memo does.
 */
#include "sqleditor/control/SQLUniMemo.h"

#include "platform/SanitizerSync.h"
#include "servers/SQLEditorAids.h"
#include "sqlparse/format/SQLFormat.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>

namespace harlock {

// Brings a name, qualified or not, to the form used for comparing: quotes go, and unquoted parts
// take the case of the server. On PostgreSQL the text "My".Tab becomes My.tab. Malformed text is
// returned unchanged, not partly converted.
QString NormalizeIdentifier(const QString& text, TServerType t, int dialect, bool linuxServer)
{
    QChar open, close;
    switch (t) {
    case TServerTypes::sqlOracle:
    case TServerTypes::sqlPostgreSQL:
    case TServerTypes::sqlDB2:
        open = close = QLatin1Char('"');
        break;
    case TServerTypes::sqlMySQL:
    case TServerTypes::sqlMySQL5:
        open = close = QLatin1Char('`');
        break;
    case TServerTypes::sqlMSSQL7:
    case TServerTypes::sqlMSSQL2K:
    case TServerTypes::sqlMSSQL_CS:
    case TServerTypes::sqlMSSQL_CI:
        // The first character decides the quotes for the whole text, so in [a]."b" the second part
        // keeps its double quotes as ordinary characters.
        if (text.startsWith(QLatin1Char('"'))) {
            open = close = QLatin1Char('"');
        } else {
            open = QLatin1Char('[');
            close = QLatin1Char(']');
        }
        break;
    default:
        // With a dialect below 2 such a server has no quoted names here, and the text is returned
        // without folding.
        if (IsInterbaseServer(t) && dialect >= 2) {
            open = close = QLatin1Char('"');
            break;
        }
        return text;
    }
    // Two characters cannot hold a quoted name; such short texts come back as they are, case
    // included. The tests for a "." at either end rule out empty outer parts.
    if (text.size() <= 2 || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')))
        return text;

    // Applied to unquoted parts alone. MySQL names keep their case when linuxServer is set and are
    // lowered otherwise; SQL Server names are left as they are.
    auto fold = [&](const QString& part) {
        if (IsInterbaseServer(t) || t == TServerTypes::sqlOracle || t == TServerTypes::sqlDB2)
            return part.toUpper();
        if (t == TServerTypes::sqlPostgreSQL)
            return part.toLower();
        if (t == TServerTypes::sqlMySQL || t == TServerTypes::sqlMySQL5)
            return linuxServer ? part : part.toLower();
        return part;
    };

    QString result, part;
    bool quotedPart = false, inQuotes = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != close) {
                part += c;
                continue;
            }
            // A doubled closing quote stands for one such character inside the name: "a""b" gives
            // a"b. This has to be tested before the quote is taken as the end of the part.
            if (i + 1 < n && text[i + 1] == close) {
                part += c;
                ++i;
            } else if (i + 1 == n) {
                inQuotes = false;
            } else if (text[i + 1] == QLatin1Char('.') && i + 2 < n) {
                // A closing quote is accepted at the end of the text or before a "." with more
                // text behind it; anything else after it makes the whole text malformed.
                inQuotes = false;
            } else {
                return text;
            }
            continue;
        }
        if (c == QLatin1Char('.')) {
            result += quotedPart ? part : fold(part);
            result += c;
            part.clear();
            quotedPart = false;
        } else if (c == open && part.isEmpty() && !quotedPart) {
            quotedPart = inQuotes = true;
        } else if (c == open || c == close) {
            return text;
        } else if (quotedPart) {
            return text; // text after a closed quote
        } else {
            part += c;
        }
    }
    // A quote that was opened but not closed also returns the text unchanged, throwing away what
    // was gathered so far.
    if (inQuotes)
        return text;
    result += quotedPart ? part : fold(part);
    return result;
}

// Refuses the shortcuts listed for the layouts 1050 and 1045, which IsShortCutAllowed uses for
// Croatian and Polish. The comparison is on the exact 16-bit value, and other layouts refuse
// nothing.
bool IsShortCutAllowedOnLayout(uint16_t shortCut, int layout)
{
    static const uint16_t croatian[] = {0xC045, 0xC057, 0xC0DB, 0xC051, 0xC0DD, 0xC046, 0xC047, 0xC04B,
                                        0xC04C, 0xC0DE, 0xC056, 0xC042, 0xC04E, 0xC0BC, 0xC0BE, 0xC031,
                                        0xC032, 0xC034, 0xC036, 0xC037, 0xC039, 0xC0DC};
    static const uint16_t polish[] = {0xC045, 0xC055, 0xC04F, 0xC041, 0xC043,
                                      0xC053, 0xC04C, 0xC05A, 0xC058, 0xC04E};
    if (layout == 1050)
        return std::find(std::begin(croatian), std::end(croatian), shortCut) == std::end(croatian);
    if (layout == 1045)
        return std::find(std::begin(polish), std::end(polish), shortCut) == std::end(polish);
    return true;
}

namespace {

// The result of a window analysis, in the memo's styles; `base` is the byte position of the
// analysed text in the memo's text.
TSQLHighlighterThread::TAnalysis BuildAnalysis(const TSQLClientSyntAnalyzer& client, uint64_t revision,
                                               const TSQLUniMemo* memo, int64_t base = 0)
{
    using TAnalysis = TSQLHighlighterThread::TAnalysis;
    const QByteArray& bytes = client.Text();
    const auto& tokens = client.Tokens();
    TAnalysis a;
    a.Revision = revision;
    a.Start = client.WindowStart();
    a.End = client.WindowEnd();
    // Without tokens the span is the whole analysed text, so that ApplyAnalysis renews the styles
    // of a text that has become empty of SQL.
    if (tokens.empty()) {
        a.Start = 0;
        a.End = bytes.size();
    }
    a.Runs.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TSQLSyntToken& t = tokens[i];
        if (t.Style > ssNone)
            a.Runs.push_back({t.StartPos, t.EndPos - t.StartPos, memo->SQLStyle(TSQLStyle(t.Style))});
        // The text's very first token is never marked as a link.
        if (t.TokenType == ttIdentifier && t.StartPos + base > 0) {
            a.Names.push_back({t.StartPos, t.EndPos - t.StartPos, 0});
            QString name = QString::fromUtf8(bytes.constData() + t.StartPos, int(t.EndPos - t.StartPos));
            // A name behind "." takes the identifier before it along: in S.T the entry for T has
            // the text S.T, while S has an entry of its own. One level is joined, so C in A.B.C
            // gives B.C.
            if (i >= 2 && tokens[i - 1].EndPos - tokens[i - 1].StartPos == 1 && bytes[qsizetype(tokens[i - 1].StartPos)] == '.'
                && tokens[i - 2].TokenType == ttIdentifier) {
                const TSQLSyntToken& q = tokens[i - 2];
                name = QString::fromUtf8(bytes.constData() + q.StartPos, int(q.EndPos - q.StartPos))
                    + QLatin1Char('.') + name;
            }
            // Names and NameTexts grow together, as ApplyAnalysis pairs them by index.
            a.NameTexts << name;
        }
    }
    // Ranges refer to token indexes; here they become byte positions, with the end just behind the
    // last token.
    for (const TSQLTextRange& r : client.Ranges()) {
        const int64_t from = tokens[size_t(r.StartToken)].StartPos;
        const int64_t to = tokens[size_t(r.EndToken)].EndPos;
        if (r.Kind <= rkReturns || r.Kind == rkNested)
            a.Backgrounds.push_back({from, to - from, int(r.Kind)});
        if (r.Foldable())
            a.Folds.emplace_back(from, to);
    }
    // Analyses of a piece of the text count from the start of that piece. The shift is made once
    // at the end, because the code above still reads the piece's bytes at the unshifted positions.
    if (base != 0) {
        a.Start += base;
        a.End += base;
        for (TStyleRun& r : a.Runs)
            r.Offset += base;
        for (TStyledRange& r : a.Backgrounds)
            r.Offset += base;
        for (TStyledRange& r : a.Names)
            r.Offset += base;
        for (auto& [from, to] : a.Folds) {
            from += base;
            to += base;
        }
    }
    return a;
}

} // namespace

// ---- TSQLHighlighterThread

TSQLHighlighterThread::TSQLHighlighterThread(TSQLUniMemo* memo, TSQLUniSyn* syn)
    : FMemo(memo)
    , FClient(std::make_unique<TSQLClientSyntAnalyzer>(syn))
{
}

// Ends the thread before the members it uses are destroyed. After an earlier Stop this returns at
// once, as waiting for a finished thread does not block.
TSQLHighlighterThread::~TSQLHighlighterThread()
{
    Stop();
}

// Queues an edit without waking the worker; the job that follows brings it into use. FPending
// makes a pass or an indexing step that is running give up early, since its text is out of date.
void TSQLHighlighterThread::AddEdit(TEdit edit)
{
    std::lock_guard lock(FMutex);
    FEdits.push_back(std::move(edit));
    FPending = true;
    SanitizerRelease(&FHandOver);
}

// Replaces a job that has not been taken yet, so just the latest view is analysed. Force is
// carried over: if a forced job is waiting and a scroll schedules the next one, the new view is
// still analysed even though the revision is the same.
void TSQLHighlighterThread::Schedule(TJob job)
{
    {
        std::lock_guard lock(FMutex);
        const bool force = FHasJob && FJob.Force;
        FJob = job;
        FJob.Force |= force;
        FHasJob = true;
        FPending = true;
        SanitizerRelease(&FHandOver);
    }
    FWake.notify_one();
}

// FIndexResumed is there to wake the worker, which may be asleep with no job; run then goes round
// its loop and indexes on.
void TSQLHighlighterThread::SetIndexPaused(bool paused)
{
    {
        std::lock_guard lock(FMutex);
        if (FIndexPaused == paused)
            return;
        FIndexPaused = paused;
        FIndexResumed = !paused;
        SanitizerRelease(&FHandOver);
    }
    FWake.notify_one();
}

// Setting FPending along with FStop lets a running pass or indexing step break off, so the wait is
// short. It has to be called from another thread, as it waits for this one to end.
void TSQLHighlighterThread::Stop()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        FPending = true;
        SanitizerRelease(&FHandOver);
    }
    FWake.notify_one();
    wait();
}

// The worker's loop: index while idle, sleep until there is a job, bring the analyser's text up to
// date with the queued edits, then analyse. The analyser is used on this thread alone, which is
// why edits are handed over as data.
void TSQLHighlighterThread::run()
{
    TSQLClientSyntAnalyzer& client = *FClient;
    uint64_t revision = 0;
    for (;;) {
        TJob job;
        std::vector<TEdit> edits;
        {
            std::unique_lock lock(FMutex);
            // Between passes the rest of the text is indexed, a piece at a time.
            SanitizerAcquire(&FHandOver);
            // The lock is released during each step of up to 1048576 bytes, so AddEdit and
            // Schedule on the GUI thread do not have to wait for it. WorkPending lets a step end
            // before its goal.
            while (!FHasJob && !FStop && FEdits.empty() && !FIndexPaused && !client.IndexComplete()) {
                lock.unlock();
                client.IndexTo(client.IndexedTo() + (1 << 20), [this] { return WorkPending(); });
                FIndexComplete = client.IndexComplete();
                lock.lock();
                SanitizerAcquire(&FHandOver);
            }
            // Queued edits are not part of the condition: they end the indexing above, but wait
            // for the next job before they are applied.
            FWake.wait(lock, [this] {
                SanitizerAcquire(&FHandOver);
                return FHasJob || FStop || FIndexResumed;
            });
            if (FStop)
                return;
            // A wake-up from SetIndexPaused without a job goes back to the indexing loop.
            FIndexResumed = false;
            if (!FHasJob)
                continue;
            job = FJob;
            FHasJob = false;
            // Job and edits are taken and FPending is cleared under one lock. An edit arriving
            // later sets FPending again, and the pass about to start notices it; cleared outside
            // the lock, that signal could be lost.
            edits.swap(FEdits);
            FWorking = true;
            FPending = false;
        }
        // The order must be kept, as the position of an edit refers to the text left by the edits
        // before it.
        for (const TEdit& e : edits) {
            client.ApplyEdit(e.Pos, e.Removed, e.Inserted);
            revision = e.Revision;
        }
        edits.clear();
        FIndexComplete = client.IndexComplete();
        // Edits may be reported before the memo has counted the change, so the job's revision can
        // be the newer one. ApplyAnalysis accepts a result with the memo's current count only.
        revision = std::max(revision, job.Revision);
        // A view change inside the span already styled at this revision needs no pass.
        if (job.Force || revision != FDoneRevision || job.VisibleStart < FDoneStart || job.VisibleEnd > FDoneEnd)
            Process(job, revision);
        FIndexComplete = client.IndexComplete();
        ++FPasses;
        FWorking = false;
    }
}

void TSQLHighlighterThread::Process(const TJob& job, uint64_t revision)
{
    // The visible lines first, then the span around them.
    if (!Pass(job.VisibleStart, job.VisibleEnd, revision))
        return;
    // Kept because the second pass overwrites the span done. When it completes, the two spans are
    // joined; when it is broken off, the visible lines still count as done.
    const int64_t visibleStart = FDoneStart, visibleEnd = FDoneEnd;
    if (Pass(job.ViewStart, job.ViewEnd, revision)) {
        FDoneStart = std::min(FDoneStart, visibleStart);
        FDoneEnd = std::max(FDoneEnd, visibleEnd);
    }
}

// Analyses one span and posts the result to the memo. It returns false when newer work is waiting;
// nothing is sent then and the span done stays as it was.
bool TSQLHighlighterThread::Pass(int64_t start, int64_t end, uint64_t revision)
{
    TSQLClientSyntAnalyzer& client = *FClient;
    client.AnalyseWindow(start, end);
    if (WorkPending())
        return false; // the text or the view moved on: the next pass does it
    TAnalysis a = BuildAnalysis(client, revision, FMemo);
    // The span is taken from the analysis and not from the request, since the analyser chooses its
    // own window.
    FDoneRevision = revision;
    FDoneStart = a.Start;
    FDoneEnd = a.End;
    // The call runs later on the memo's thread. The guarded pointer turns null if the memo is
    // destroyed in the meantime.
    QPointer<TSQLUniMemo> memo(FMemo);
    QMetaObject::invokeMethod(
        FMemo,
        [memo, a = std::move(a)] {
            if (memo)
                memo->ApplyAnalysis(a);
        },
        Qt::QueuedConnection);
    return true;
}

// ---- TSQLUniMemo

TSQLUniMemo::TSQLUniMemo(TSQLUniSyn* syn, QWidget* parent)
    : TSyntaxMemo(parent)
    , FSyn(syn)
{
    FStyleIndex[ssDefault] = 0;
    for (int s = 1; s < ssCount; ++s) {
        TMemoStyle style;
        style.Name = SQLStyleNames()[s];
        // A style that exists under this name is used again, so it is not added twice.
        const int existing = IndexOfStyle(style.Name);
        FStyleIndex[s] = existing >= 0 ? existing : AddStyle(style);
    }
    // Works on a copy of the present style, so attributes other than colour and bold stay.
    auto set = [this](TSQLStyle s, QColor color, bool bold = false) {
        TMemoStyle style = Style(FStyleIndex[s]);
        style.Color = color;
        style.Bold = bold;
        SetStyle(FStyleIndex[s], style);
    };
    for (const TSQLStyleLook& look : DefaultSQLStyleLooks())
        set(look.Style, look.Color, look.Bold);
    TMemoStyle link;
    link.Name = SQLStyleNames()[ssIdentifierLink];
    link.Color = QColor(Qt::darkCyan);
    link.Underline = true;
    FLinkStyle = AddRangeStyle(link);

    TMemoStyle hover;
    hover.Name = SQLStyleNames()[ssHighlightedLink];
    hover.Color = QColor(Qt::darkCyan);
    hover.Underline = true;
    hover.Bold = true;
    FHoverStyle = AddRangeStyle(hover);
    static const struct {
        const char* Name;
        QColor Color;
    } backgrounds[4] = {{"bS", QColor(0xf0, 0xf4, 0xff)},
                        {"bA", QColor(0xff, 0xf8, 0xdc)},
                        {"bL", QColor(0xe6, 0xf6, 0xe6)},
                        {"bY", QColor(0xf8, 0xe8, 0xf8)}};
    // The index is also the range kind: BackgroundRangeStyle reads this array with the values of
    // rkStatement, rkFieldList, rkTableList and rkReturns, which must therefore be 0 to 3.
    for (int k = 0; k < 4; ++k) {
        TMemoStyle style;
        style.Name = QLatin1String(backgrounds[k].Name);
        style.BgColor = backgrounds[k].Color;
        FBackgroundStyle[k] = AddRangeStyle(style);
    }
    // Links light up under the pointer while no button is held, and Qt sends such moves only with
    // tracking on.
    setMouseTracking(true);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int linesAdded, int, int, int, int, int) {
                TextModified(position, type, text, length, linesAdded);
            });
    // Scrolling shows other lines: they are analysed when the span done does not cover them.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & SC_UPDATE_V_SCROLL)
            FReanalyseTimer.start();
    });

    // Without a syntax there is no worker, and Reanalyse and paintEvent do no analysis.
    if (FSyn) {
        FThread = new TSQLHighlighterThread(this, FSyn);
        FThread->start();
        // The text has not changed in this case, so without the force flag the worker would find
        // the revision already done and skip the pass.
        connect(FSyn, &TSQLUniSyn::AnalyserChanged, this, [this] {
            FForceAnalysis = true;
            FReanalyseTimer.start();
        });
    }
    // textChanged comes before the memo counts the change: the pass is scheduled after it,
    // which also folds a burst of changes into one pass.
    FReanalyseTimer.setSingleShot(true);
    // An interval of 0 fires once the pending events have been handled.
    FReanalyseTimer.setInterval(0);
    connect(&FReanalyseTimer, &QTimer::timeout, this, &TSQLUniMemo::Reanalyse);
    connect(this, &QsciScintilla::textChanged, &FReanalyseTimer, qOverload<>(&QTimer::start));
    // An edit while a worker formats makes its result stale.
    connect(this, &QsciScintilla::textChanged, this, [this] {
        ++FTextRevision;
        CancelFormat();
    });
}

void TSQLUniMemo::SetEditorLook()
{
    setFrameShape(QFrame::NoFrame);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setTabWidth(4);
    SetRightEdge(80);
    SetRightEdgeColor(palette().color(QPalette::Button));
    SetMaxUndo(1000);
}

// Both threads are ended first, as they would otherwise reach into a memo that is being destroyed.
// A running format is cancelled and waited for, because its thread object may not be deleted while
// it runs. The breakpoint list is told, so that it does not call back.
TSQLUniMemo::~TSQLUniMemo()
{
    if (FFormatThread) {
        CancelFormat();
        FFormatThread->wait();
        delete FFormatThread;
    }
    if (FBreakpoints)
        FBreakpoints->MemoGone();
    if (FThread) {
        FThread->requestInterruption();
        FThread->Stop();
        delete FThread;
    }
}

QString TSQLUniMemo::NormalizeIdentifier(const QString& text) const
{
    return FSyn ? harlock::NormalizeIdentifier(text, FSyn->ServerType(), FSyn->SQLDialect()) : text;
}

// Nested queries share the look of RETURNS ranges; -1 stands for a kind without a background.
int TSQLUniMemo::BackgroundRangeStyle(TSQLRangeKind kind) const
{
    switch (kind) {
    case rkStatement:
    case rkFieldList:
    case rkTableList:
    case rkReturns:
        return FBackgroundStyle[kind];
    case rkNested:
        return FBackgroundStyle[rkReturns];
    default:
        return -1;
    }
}

// Turns the visible lines into a job for the worker. It runs from the timer, after the memo has
// counted the change, so the revision is the current one.
void TSQLUniMemo::Reanalyse()
{
    if (!FThread)
        return;
    const int count = lines();
    // A line past the end gives the length of the text, so the view may be widened below without a
    // check.
    auto lineStart = [this, count](int line) {
        return line >= count ? int64_t(SendScintilla(SCI_GETLENGTH)) : int64_t(SendScintilla(SCI_POSITIONFROMLINE, line));
    };
    const int top = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, firstVisibleLine()));
    const int bottom = top + std::max(int(SendScintilla(SCI_LINESONSCREEN)), 1);
    const int w = std::max(bottom - top, 50);
    TSQLHighlighterThread::TJob job;
    job.Revision = ChangeCount();
    job.ViewStart = lineStart(std::max(0, top - w - 500));
    job.ViewEnd = lineStart(top + 2 * w);
    job.VisibleStart = lineStart(top);
    job.VisibleEnd = lineStart(bottom + 1);
    job.Force = FForceAnalysis;
    // The flag is used up by this job; should a later job replace it, Schedule carries the force
    // over.
    FForceAnalysis = false;
    // Lines shown for the first time do not wait for the worker.
    if (job.VisibleStart < FAnalysedStart || job.VisibleEnd > FAnalysedEnd)
        StyleVisibleLines(top, job.VisibleEnd);
    FThread->Schedule(job);
}

void TSQLUniMemo::paintEvent(QPaintEvent* event)
{
    // Lines outside the analysed span are styled before the base class draws them, so they do not
    // appear plain first. A provisional result leaves that span as it is, so this repeats with
    // each paint until the worker's result arrives.
    if (FThread) {
        const int top = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, firstVisibleLine()));
        const int bottom = top + std::max(int(SendScintilla(SCI_LINESONSCREEN)), 1);
        const int64_t from = SendScintilla(SCI_POSITIONFROMLINE, top);
        const int64_t to = bottom + 1 < lines() ? int64_t(SendScintilla(SCI_POSITIONFROMLINE, bottom + 1))
                                                : int64_t(SendScintilla(SCI_GETLENGTH));
        if (from < FAnalysedStart || to > FAnalysedEnd)
            StyleVisibleLines(top, to);
    }
    TSyntaxMemo::paintEvent(event);
}

// Analyses the visible text at once on the GUI thread, with an analyser of its own, since the
// worker's one may be in use. An exact result counts as analysed; a provisional one just fills the
// screen.
void TSQLUniMemo::StyleVisibleLines(int top, int64_t visibleEnd)
{
    // From the start of the text when it is near (the styles are then those of the worker),
    // else from a line start above the view: provisional until the worker's pass comes.
    constexpr int64_t ExactReach = 256 * 1024;
    // Up to 262144 bytes the text is read from its beginning, so a comment or string opened far
    // above is known. Beyond that the cost is limited by starting 50 lines above the view, where
    // such a state is not known.
    const bool exact = visibleEnd <= ExactReach;
    const int64_t from = exact ? 0 : int64_t(SendScintilla(SCI_POSITIONFROMLINE, std::max(0, top - 50)));
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, long(from), long(visibleEnd - from)));
    if (!bytes || visibleEnd <= from)
        return;
    if (!FSyncClient)
        FSyncClient = std::make_unique<TSQLClientSyntAnalyzer>(FSyn);
    // The bytes are copied, as the pointer refers to the editor's own buffer and does not outlast
    // further changes.
    FSyncClient->SetText(QByteArray(bytes, qsizetype(visibleEnd - from)));
    FSyncClient->AnalyseWindow(0, visibleEnd - from);
    ApplyAnalysis(BuildAnalysis(*FSyncClient, ChangeCount(), this, from), exact);
    // Emptied so that no copy of the text is kept between calls.
    FSyncClient->SetText({});
}

// Brings an analysis into the memo: styles, backgrounds, links and folds for its span. Positions
// fit one state of the text, so a result for another revision is dropped; the pass scheduled by
// that change replaces it.
void TSQLUniMemo::ApplyAnalysis(const TSQLHighlighterThread::TAnalysis& a, bool exact)
{
    if (a.Revision != ChangeCount() || !FSyn)
        return;
    ApplyStylePositions(a.Start, a.End, a.Runs);
    for (int k = 0; k < 4; ++k) {
        std::vector<TStyledRange> ranges;
        for (const TStyledRange& r : a.Backgrounds)
            if (BackgroundRangeStyle(TSQLRangeKind(r.Style)) == FBackgroundStyle[k])
                ranges.push_back(r);
        // Called for an empty list too, so that backgrounds found earlier in the span are replaced
        // and not left behind.
        SetRangeStylePositions(FBackgroundStyle[k], a.Start, a.End, ranges);
    }
    const bool caseSensitive = FSyn->ServerType() != TServerTypes::sqlMSSQL_CI;
    std::vector<TStyledRange> links;
    // The parts are normalised one by one, and the full name or its last part alone may match. On
    // PostgreSQL Hrm.Emp is tried as hrm.emp and then as emp.
    for (size_t i = 0; i < a.Names.size(); ++i) {
        const QStringList parts = a.NameTexts[qsizetype(i)].split(QLatin1Char('.'));
        QString name;
        for (const QString& p : parts)
            name += (name.isEmpty() ? QString() : QStringLiteral(".")) + NormalizeIdentifier(p);
        if (FSyn->IsLinkName(name, caseSensitive) || FSyn->IsLinkName(NormalizeIdentifier(parts.last()), caseSensitive))
            links.push_back(a.Names[i]);
    }
    SetRangeStylePositions(FLinkStyle, a.Start, a.End, links);
    const int firstLine = int(SendScintilla(SCI_LINEFROMPOSITION, long(a.Start)));
    // The end lies behind the last byte, so 1 is taken off; a span ending at a line start would
    // otherwise include the next line. The fold ends below are treated alike, and the maximum
    // covers an empty span.
    const int lastLine = int(SendScintilla(SCI_LINEFROMPOSITION, long(std::max(a.End - 1, a.Start))));
    std::vector<std::pair<int, int>> folds;
    folds.reserve(a.Folds.size());
    for (const auto& [from, to] : a.Folds)
        folds.emplace_back(int(SendScintilla(SCI_LINEFROMPOSITION, long(from))),
                           int(SendScintilla(SCI_LINEFROMPOSITION, long(std::max(to - 1, from)))));
    SetFoldRanges(firstLine, lastLine, folds);
    // Provisional styles do not count as analysed, so Reanalyse and paintEvent go on treating
    // these lines as not done.
    if (!exact)
        return;
    FAnalysedRevision = a.Revision;
    FAnalysedStart = a.Start;
    FAnalysedEnd = a.End;
    emit Analysed();
}

// ---- Error and debug lines

void TSQLUniMemo::ShowErrorLine(int line, int column)
{
    if (line >= 0)
        SetCaretPos(QPoint(column, line));
    FErrorLine = line;
    FErrorLineVisible = line >= 0;
    SetLineMark(lmError, FErrorLineVisible ? line : -1);
}

void TSQLUniMemo::ClearErrorLine()
{
    // With no error line set this returns before touching the marks, which matters because
    // TextModified calls it for each edit.
    if (FErrorLine == -1)
        return;
    FErrorLine = -1;
    SetLineMark(lmError, -1);
}

void TSQLUniMemo::ShowDebugLine(int line, int column)
{
    // A negative column leaves the caret in place while the mark still moves, and a negative line
    // removes the mark.
    if (line >= 0 && column >= 0)
        SetCaretPos(QPoint(column, line));
    FDebugLine = line;
    SetLineMark(lmDebug, line);
}

// Follows each insertion and deletion: it passes the edit to the worker and moves what is
// remembered by position, namely the analysed span, the debug line and, in debug mode, the
// breakpoints. Other notifications, such as style changes, are ignored; the memo's own styling
// would otherwise come back as edits.
void TSQLUniMemo::TextModified(int position, int type, const char* text, int length, int linesAdded)
{
    if (!(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    if (FThread) {
        TSQLHighlighterThread::TEdit edit;
        edit.Revision = ChangeCount();
        edit.Pos = position;
        if (type & SC_MOD_INSERTTEXT)
            edit.Inserted = QByteArray(text, length);
        else
            edit.Removed = length;
        // A text loaded whole has nothing analysed yet; else the span done moves with the text.
        const int64_t delta = edit.Inserted.size() - edit.Removed;
        if (position == 0 && length >= SendScintilla(SCI_GETLENGTH)) {
            FAnalysedStart = FAnalysedEnd = 0;
        } else {
            // With a span of 1000 to 5000, inserting 10 bytes at 200 gives 1010 to 5010. Deleting
            // 300 bytes at 900 gives 900 to 4700: the start would fall to 700, before the change,
            // and is held at its position.
            if (position < FAnalysedStart)
                FAnalysedStart = std::max<int64_t>(position, FAnalysedStart + delta);
            if (position <= FAnalysedEnd)
                FAnalysedEnd = std::max<int64_t>(position, FAnalysedEnd + delta);
        }
        FThread->AddEdit(std::move(edit));
    }
    const int c = int(SendScintilla(SCI_LINEFROMPOSITION, long(position)));
    // Lines after the change move with it; a line inside a removed span joins line c.
    auto shift = [&](int line) {
        if (line < 0 || c > line || (c == line && linesAdded < 0))
            return line;
        if (linesAdded < 0 && line <= c - linesAdded)
            return c;
        return line + linesAdded;
    };
    if (linesAdded != 0) {
        // Clearing a mark walks every line: only a mark that is set is placed again.
        const int debugLine = FDebugLine;
        FDebugLine = shift(FDebugLine);
        FErrorLine = shift(FErrorLine);
        if (FDebugMode && FBreakpoints)
            for (int i = FBreakpoints->Count() - 1; i >= 0; --i) {
                TBreakpoint& b = FBreakpoints->Item(i);
                b.Line = shift(b.Line);
            }
        if (debugLine >= 0)
            SetLineMark(lmDebug, FDebugLine);
    }
    if (FDebugMode && FBreakpoints && linesAdded != 0)
        RefreshBreakpointMarks();
    // Any edit removes the error mark.
    ClearErrorLine();
    // The hover mark is removed with any edit, as its offsets belong to the text before it.
    if (FHover.Style >= 0) {
        ApplyStyledRanges({}, {FHover});
        FHover.Style = -1;
    }
    FLinkText.clear();
}

// ---- Breakpoints

void TBreakpoint::Reset()
{
    Break = 1;
    Condition.clear();
    EvalExpression.clear();
    PassCount = 0;
    HitCount = 0;
}

// Going back to bsNone or bsAvailable drops condition, expression and counters. Switching between
// enabled and disabled keeps them.
void TBreakpoint::SetState(TBreakpointState value)
{
    if (value == State)
        return;
    State = value;
    if (value == bsNone || value == bsAvailable)
        Reset();
}

TBreakpoints::TBreakpoints(TSQLUniMemo* memo)
    : FMemo(memo)
{
    if (memo)
        memo->SetBreakpoints(this);
}

TBreakpoints::~TBreakpoints()
{
    // Detaches only if the memo still uses this list; another one may have taken its place.
    if (FMemo && FMemo->Breakpoints() == this)
        FMemo->SetBreakpoints(nullptr);
}

TBreakpoint* TBreakpoints::Add(int line, TBreakpointState state)
{
    auto b = std::make_unique<TBreakpoint>();
    b->Line = FMemo ? line : 0;
    b->SetState(state);
    // The items are held by pointer, so the address returned stays valid while the list grows.
    FItems.push_back(std::move(b));
    return FItems.back().get();
}

TBreakpoint* TBreakpoints::FindByLine(int line)
{
    for (auto& b : FItems)
        if (b->Line == line)
            return b.get();
    return nullptr;
}

TBreakpoint* TSQLUniMemo::GetBreakpointAt(int line) const
{
    return FDebugMode && FBreakpoints ? FBreakpoints->FindByLine(line) : nullptr;
}

TBreakpoint* TSQLUniMemo::AddBreakpoint(int line, TBreakpointState state)
{
    if (!FDebugMode || !FBreakpoints)
        return nullptr;
    // One breakpoint per line: an existing one is returned with the state it has, and the state
    // passed in is ignored.
    if (TBreakpoint* b = FBreakpoints->FindByLine(line))
        return b;
    TBreakpoint* b = FBreakpoints->Add(line, state);
    RefreshBreakpointMarks();
    return b;
}

void TSQLUniMemo::ClearBreakpoints()
{
    if (!FDebugMode || !FBreakpoints)
        return;
    FBreakpoints->Clear();
    RefreshBreakpointMarks();
}

// Switches a line between available and set; a line without a breakpoint entry is ignored. The
// handler runs first, still sees the old state, and can refuse through accept. A disabled
// breakpoint becomes available too, which clears its condition.
void TSQLUniMemo::ToggleBreakpoint(int line)
{
    TBreakpoint* b = GetBreakpointAt(line);
    if (!b)
        return;
    bool accept = true;
    if (b->State == bsAvailable) {
        if (OnSetBreakpoint)
            OnSetBreakpoint(this, b, accept);
    } else if (OnDeleteBreakpoint) {
        OnDeleteBreakpoint(this, b, accept);
    }
    if (!accept)
        return;
    b->SetState(b->State == bsAvailable ? bsEnabled : bsAvailable);
    RefreshBreakpointMarks();
    if (OnSetBreakpointStyle)
        OnSetBreakpointStyle(this, b);
}

void TSQLUniMemo::ToggleBreakpointEnabled(int line)
{
    TBreakpoint* b = GetBreakpointAt(line);
    // Available breakpoints are left alone here; ToggleBreakpoint has to set them first.
    if (!b || (b->State != bsEnabled && b->State != bsDisabled))
        return;
    b->SetState(b->State == bsEnabled ? bsDisabled : bsEnabled);
    RefreshBreakpointMarks();
    if (OnSetBreakpointStyle)
        OnSetBreakpointStyle(this, b);
}

// Rebuilds both kinds of marks from the list, so callers change the list first. Available
// breakpoints get no mark.
void TSQLUniMemo::RefreshBreakpointMarks()
{
    SetLineMark(lmBreakpoint, -1);
    SetLineMark(lmDisabledBreakpoint, -1);
    if (!FBreakpoints)
        return;
    for (int i = 0; i < FBreakpoints->Count(); ++i) {
        const TBreakpoint& b = FBreakpoints->Item(i);
        if (b.State == bsEnabled)
            AddLineMark(lmBreakpoint, b.Line);
        else if (b.State == bsDisabled)
            AddLineMark(lmDisabledBreakpoint, b.Line);
    }
}

// ---- Links

QString TSQLUniMemo::LinkAt(int64_t offset, int64_t* start, int64_t* end) const
{
    // The link style set by ApplyAnalysis decides first, so text not yet analysed has no links. On
    // an empty result start and end are left untouched.
    if (!FSyn || offset < 0 || !HasRangeStyle(offset, FLinkStyle))
        return {};
    auto* self = const_cast<TSQLUniMemo*>(this);
    const long pos = long(OffsetToPosition(offset));
    const long ws = long(self->SendScintilla(SCI_WORDSTARTPOSITION, pos, 1L));
    const long we = long(self->SendScintilla(SCI_WORDENDPOSITION, pos, 1L));
    if (we <= ws)
        return {};
    const int64_t from = PositionToOffset(ws), to = PositionToOffset(we);
    QString name = NormalizeIdentifier(TextRange(from, to));
    // A qualifier directly before a ".".
    if (from >= 2 && TextRange(from - 1, from) == QLatin1String(".")) {
        const long qe = long(OffsetToPosition(from - 1));
        const long qs = long(self->SendScintilla(SCI_WORDSTARTPOSITION, qe, 1L));
        if (qs < qe)
            name = NormalizeIdentifier(TextRange(PositionToOffset(qs), from - 1)) + QLatin1Char('.') + name;
    }
    const bool caseSensitive = FSyn->ServerType() != TServerTypes::sqlMSSQL_CI;
    if (!FSyn->IsLinkName(name, caseSensitive)) {
        const QString last = NormalizeIdentifier(TextRange(from, to));
        if (!FSyn->IsLinkName(last, caseSensitive))
            return {};
        name = last;
    }
    if (start)
        *start = from;
    if (end)
        *end = to;
    return name;
}

void TSQLUniMemo::SetHoverLink(int64_t offset)
{
    int64_t from = 0, to = 0;
    FLinkText = offset >= 0 ? LinkAt(offset, &from, &to) : QString();
    const TStyledRange hover = FLinkText.isEmpty() ? TStyledRange{0, 0, -1} : TStyledRange{from, to - from, FHoverStyle};
    // Mouse moves come in quickly; nothing is restyled while the pointer stays on the same link.
    if (hover.Offset == FHover.Offset && hover.Length == FHover.Length && hover.Style == FHover.Style)
        return;
    std::vector<TStyledRange> add, remove;
    if (FHover.Style >= 0)
        remove.push_back(FHover);
    if (hover.Style >= 0)
        add.push_back(hover);
    FHover = hover;
    ApplyStyledRanges(add, remove);
}

void TSQLUniMemo::mouseMoveEvent(QMouseEvent* event)
{
    // With the left button down the move is a selection and goes to the base class.
    if (event->modifiers() & Qt::ControlModifier && !(event->buttons() & Qt::LeftButton)) {
        const QPoint p = event->position().toPoint();
        const long pos = long(SendScintilla(SCI_POSITIONFROMPOINTCLOSE, long(p.x()), long(p.y())));
        SetHoverLink(pos >= 0 ? PositionToOffset(pos) : -1);
        viewport()->setCursor(FLinkText.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
        return;
    }
    SetHoverLink(-1);
    TSyntaxMemo::mouseMoveEvent(event);
}

void TSQLUniMemo::mousePressEvent(QMouseEvent* event)
{
    // A click with Ctrl is used up here even when it hits no link, so the base class does not see
    // it.
    if (FSyn && event->modifiers() & Qt::ControlModifier) {
        const QPoint p = event->position().toPoint();
        const long pos = long(SendScintilla(SCI_POSITIONFROMPOINTCLOSE, long(p.x()), long(p.y())));
        const int64_t offset = pos >= 0 ? PositionToOffset(pos) : -1;
        SetHoverLink(offset);
        // The caret stays where it was.
        if (!FLinkText.isEmpty() && OnLink)
            OnLink(this, FLinkText, offset);
        return;
    }
    TSyntaxMemo::mousePressEvent(event);
}

void TSQLUniMemo::keyPressEvent(QKeyEvent* event)
{
    // The base class handles the key first; the link is then looked up at the caret position that
    // results.
    TSyntaxMemo::keyPressEvent(event);
    if (event->modifiers() == Qt::ControlModifier
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        const int64_t offset = CaretOffset();
        SetHoverLink(offset);
        if (!FLinkText.isEmpty() && OnLink)
            OnLink(this, FLinkText, offset);
    }
}

void TSQLUniMemo::enterEvent(QEnterEvent* event)
{
    SetHoverLink(-1);
    TSyntaxMemo::enterEvent(event);
}

// ---- Bookmarks and keys

void TSQLUniMemo::GotoNextBookmark()
{
    const int n = NextBookmark(true);
    if (n >= 0)
        GotoBookmark(n);
}

void TSQLUniMemo::GotoPrevBookmark()
{
    // With no bookmark before the caret, the set bookmark with the highest number is taken, from 9
    // down to 0. The loop stops at the first hit, as n is then no longer negative.
    int n = NextBookmark(false);
    for (int k = 9; n < 0 && k >= 0; --k)
        if (HasBookmark(k))
            n = k;
    if (n >= 0)
        GotoBookmark(n);
}

bool TSQLUniMemo::IsShortCutAllowed(uint16_t shortCut) const
{
    int layout = FKeyboardLayout;
    // A layout of 0 means none was set, and it is taken from the input method's language.
    if (!layout) {
        const QLocale::Language language = QGuiApplication::inputMethod()->locale().language();
        layout = language == QLocale::Croatian ? 1050 : language == QLocale::Polish ? 1045 : 0;
    }
    return IsShortCutAllowedOnLayout(shortCut, layout);
}

int32_t TSQLUniMemo::KeyToCommand(uint32_t pair) const
{
    // The base class is asked first in any case, as it keeps the state of a chord. The test that
    // follows looks at the low 16 bits of the pair.
    const int32_t command = TSyntaxMemo::KeyToCommand(pair);
    // A refused shortcut types its letter instead; a pending chord is dropped either way.
    if (command > 0 && !IsShortCutAllowed(uint16_t(pair & 0xFFFF)))
        return 0;
    return command;
}

// What a background format needs, shared by the memo and the thread so that it lives until both
// let go. The GUI thread only sets Cancel while the thread runs, and reads Result after waiting
// for it.
struct TSQLUniMemo::TFormatRun {
    std::atomic<bool> Cancel{false};
    std::unique_ptr<TSQLFormat> Format;
    QString Text;
    QString Result;
    bool Selection = false;
    int Column = 0;
    int64_t Start = 0;
    int64_t End = 0;
    uint64_t Revision = 0;
};

TSQLFormat* TSQLUniMemo::SQLFormat()
{
    const int type = FSyn ? int(FSyn->ServerType()) : 0;
    // One formatter is kept per server type. The type is stored even if no formatter exists for
    // it, so creation is not tried again until the type changes.
    if (type != FFormatType) {
        FFormatType = type;
        FFormat = CreateSQLFormat(type);
        if (FFormat && OnReadFormatterParams)
            OnReadFormatterParams(this, FFormat.get());
    }
    return FFormat.get();
}

// Formats the selection or, without one, the whole text. True means formatted or, for a long text,
// started; the change then comes later through FormatRunDone. A second format is refused while one
// runs.
bool TSQLUniMemo::FormatSQL()
{
    if (FFormatThread || isReadOnly())
        return false;
    TSQLFormat* format = SQLFormat();
    if (!format)
        return false;
    if (OnReadFormatterParams)
        OnReadFormatterParams(this, format);
    format->Options.ServerType = FFormatType & 0x7F;
    auto run = std::make_shared<TFormatRun>();
    run->Selection = hasSelectedText();
    if (run->Selection) {
        int lineFrom, indexFrom, lineTo, indexTo;
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        run->Text = selectedText();
        run->Column = indexFrom;
        // Start and End are byte positions for replacing the text later, while Column is the
        // selection's place within its line, which FormatSelection gets.
        run->Start = SendScintilla(SCI_GETSELECTIONSTART);
        run->End = SendScintilla(SCI_GETSELECTIONEND);
    } else {
        run->Text = text();
        run->End = SendScintilla(SCI_GETLENGTH);
    }
    if (run->Text.count(u'\n') < FormatInBackgroundLines) {
        // A short text is laid out right here, so no flag is needed to cancel it.
        format->SetCancelFlag(nullptr);
        format->SetSQLText(run->Text);
        const QString result = run->Selection ? format->FormatSelection(run->Column) : format->FormatText();
        format->SetSQLText(QString());
        ApplyFormatted(result, run->Start, run->End);
        return true;
    }
    // A worker lays out a copy with a formatter of its own.
    run->Format = CreateSQLFormat(FFormatType);
    run->Format->Options = format->Options;
    // The flag lies in the run itself, which the thread's function keeps alive through its own
    // shared pointer.
    run->Format->SetCancelFlag(&run->Cancel);
    run->Revision = FTextRevision;
    FFormatRun = run;
    FFormatThread = QThread::create([run] {
        run->Format->SetSQLText(run->Text);
        run->Result = run->Selection ? run->Format->FormatSelection(run->Column) : run->Format->FormatText();
    });
    // Connected before the start so that a quick finish is not missed, and queued so that
    // FormatRunDone runs on the memo's thread.
    connect(FFormatThread, &QThread::finished, this, &TSQLUniMemo::FormatRunDone, Qt::QueuedConnection);
    FFormatThread->start();
    if (OnFormatRunning)
        OnFormatRunning(this, true);
    return true;
}

// Only asks the worker to stop. The thread object stays until FormatRunDone removes it, so a new
// format is not possible before that.
void TSQLUniMemo::CancelFormat()
{
    if (FFormatRun)
        FFormatRun->Cancel = true;
}

void TSQLUniMemo::FormatRunDone()
{
    if (!FFormatThread)
        return;
    // The finished signal comes shortly before the thread has really ended, so it is waited for
    // before it is deleted.
    FFormatThread->wait();
    delete FFormatThread;
    FFormatThread = nullptr;
    // Moved out before the result is applied: the replacement changes the text, and the
    // CancelFormat this triggers then finds no run.
    const std::shared_ptr<TFormatRun> run = std::move(FFormatRun);
    // A result for a text that has been edited since would overwrite those edits, so it is
    // dropped; the handler below is told of the end in either case.
    if (run && !run->Cancel && !run->Format->Cancelled() && run->Revision == FTextRevision)
        ApplyFormatted(run->Result, run->Start, run->End);
    if (OnFormatRunning)
        OnFormatRunning(this, false);
}

void TSQLUniMemo::ApplyFormatted(QString text, int64_t start, int64_t end)
{
    // The formatter writes CR LF; the text keeps the document's line ends.
    if (eolMode() == EolUnix)
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    else if (eolMode() == EolMac)
        text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    // Replacing the text can lose or shift the bookmarks, so the start of each bookmarked line is
    // noted first. Afterwards a bookmark goes to the line now holding that position: one at 900 in
    // a text shortened to 700 goes to the last line.
    int64_t offsets[10];
    for (int n = 0; n < 10; ++n) {
        const int line = BookmarkLine(n);
        offsets[n] = line < 0 ? -1 : int64_t(SendScintilla(SCI_POSITIONFROMLINE, long(line)));
    }
    SendScintilla(SCI_SETSEL, long(start), long(end));
    ReplaceSelText(text);
    const int64_t length = SendScintilla(SCI_GETLENGTH);
    for (int n = 0; n < 10; ++n)
        if (offsets[n] >= 0)
            SetBookmark(n, int(SendScintilla(SCI_LINEFROMPOSITION, long(std::min(offsets[n], length)))));
}

// Formatting needs a syntax with a formatter, a writable text and no run in progress.
// OnCheckCommand can refuse both commands handled here, and without it they are allowed; other
// commands are left to the base class.
bool TSQLUniMemo::IsCommandEnabled(int commandId) const
{
    if (commandId == ecFormat)
        return FSyn && HasSQLFormat(int(FSyn->ServerType())) && !isReadOnly() && !FFormatThread &&
               (!OnCheckCommand || OnCheckCommand(commandId, nullptr));
    if (commandId != ecSelectCharacter)
        return TSyntaxMemo::IsCommandEnabled(commandId);
    return OnExtraCommand && !isReadOnly() && (!OnCheckCommand || OnCheckCommand(commandId, nullptr));
}

bool TSQLUniMemo::ExecCommand(int commandId)
{
    if (commandId == ecFormat)
        return IsCommandEnabled(commandId) && FormatSQL();
    if (commandId != ecSelectCharacter)
        return TSyntaxMemo::ExecCommand(commandId);
    // The test before the call also makes sure that OnExtraCommand is set.
    return IsCommandEnabled(commandId) && OnExtraCommand(commandId, nullptr);
}

} // namespace harlock
