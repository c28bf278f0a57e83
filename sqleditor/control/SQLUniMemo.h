#pragma once

#include "sqleditor/control/SQLUniSyn.h"
#include "widgets/memo/SyntaxMemo.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace harlock {

// `Text` as the server stores the name: quotes removed, unquoted parts case-folded by the
// server type; the text unchanged when it is not a valid name of that server.
QString NormalizeIdentifier(const QString& text, TServerType serverType, int dialect, bool linuxServer = false);

// False for the Ctrl+Alt shortcuts that type national letters on the given keyboard layout
// (1050 Croatian, 1045 Polish); shortcut values as in the key mapping (Ctrl 0x4000, Alt 0x8000).
bool IsShortCutAllowedOnLayout(uint16_t shortCut, int layout);

class TSQLUniMemo;
class TSQLFormat;

enum TBreakpointState : uint8_t { bsNone = 0, bsAvailable = 1, bsEnabled = 2, bsDisabled = 3 };

// A breakpoint line of the PSQL debugger; the debugger owns the meaning of its counters.
struct TBreakpoint {
    int Line = 0;
    int32_t Break = 1;
    QString Condition;
    QString EvalExpression;
    int32_t ID = 0;
    int32_t HitCount = 0;
    int32_t PassCount = 0;
    const void* Data = nullptr; // the debugger's statement record, not owned
    TBreakpointState State = bsNone;

    void Reset();
    void SetState(TBreakpointState value);
};

// The breakpoints of one memo, owned by whoever created them.
class TBreakpoints {
public:
    explicit TBreakpoints(TSQLUniMemo* memo = nullptr);
    ~TBreakpoints();
    TBreakpoint* Add(int line, TBreakpointState state);
    TBreakpoint* FindByLine(int line);
    int Count() const { return int(FItems.size()); }
    TBreakpoint& Item(int index) { return *FItems[size_t(index)]; }
    void Clear() { FItems.clear(); }
    TSQLUniMemo* Memo() const { return FMemo; }
    void MemoGone() { FMemo = nullptr; }

private:
    TSQLUniMemo* FMemo;
    std::vector<std::unique_ptr<TBreakpoint>> FItems;
};

// Background analysis of a memo's text. The thread keeps its own copy of the text, follows
// the memo's changes (AddEdit, in text order) and analyses whole statements around the view
// (Schedule); results are applied by the memo only while its text is at their revision.
// Between passes it indexes the rest of the text, so that any part of it can be analysed
// from a nearby statement start.
class TSQLHighlighterThread : public QThread {
    Q_OBJECT
public:
    // A change of the memo's text, in QScintilla byte positions.
    struct TEdit {
        uint64_t Revision = 0;
        int64_t Pos = 0;
        int64_t Removed = 0;
        QByteArray Inserted;
    };
    struct TJob {
        uint64_t Revision = 0;
        int64_t ViewStart = 0; // bytes to analyse around the view
        int64_t ViewEnd = 0;
        int64_t VisibleStart = 0; // bytes of the visible lines
        int64_t VisibleEnd = 0;
        bool Force = false; // analyse even when the span done covers the view
    };
    // What one pass found over the bytes Start..End.
    struct TAnalysis {
        uint64_t Revision = 0;
        int64_t Start = 0;
        int64_t End = 0;
        std::vector<TStyleRun> Runs;           // byte positions, style indexes of the memo
        std::vector<TStyledRange> Backgrounds; // byte positions, Style: TSQLRangeKind
        std::vector<std::pair<int64_t, int64_t>> Folds;
        std::vector<TStyledRange> Names; // identifier tokens that may be links
        QStringList NameTexts;           // their names, qualified where a "." comes before
    };

    TSQLHighlighterThread(TSQLUniMemo* memo, TSQLUniSyn* syn);
    ~TSQLHighlighterThread() override;

    void AddEdit(TEdit edit);
    // Replaces any job not yet started.
    void Schedule(TJob job);
    // Paused, the rest of the text is not indexed between passes (a pass still indexes
    // what it needs); a busy caller's CPU goes to its own work.
    void SetIndexPaused(bool paused);
    void Stop();
    // Passes finished, for tests.
    int Passes() const { return FPasses.load(); }
    // Nothing handed over waits and no pass runs (their results may still be queued), for tests.
    bool Idle() const { return !FPending.load() && !FWorking.load(); }
    // The whole text has been indexed at the revision of the last pass.
    bool IndexComplete() const { return FIndexComplete.load(); }

protected:
    void run() override;

private:
    void Process(const TJob& job, uint64_t revision);
    // Analyses whole statements around start..end and posts the result; false when newer
    // work came in meanwhile.
    bool Pass(int64_t start, int64_t end, uint64_t revision);
    bool WorkPending() const { return FPending.load(); }

    TSQLUniMemo* FMemo;
    std::unique_ptr<TSQLClientSyntAnalyzer> FClient;
    std::mutex FMutex;
    // What the memo hands over under FMutex, told to ThreadSanitizer, which loses track
    // of that mutex in the program's runs (see README.md, "Sanitizer builds").
    char FHandOver = 0;
    std::condition_variable FWake;
    bool FHasJob = false;
    bool FStop = false;
    bool FIndexPaused = false;
    // The pause ended: the worker goes back to indexing.
    bool FIndexResumed = false;
    TJob FJob;
    std::vector<TEdit> FEdits;
    std::atomic<bool> FPending{false};
    std::atomic<int> FPasses{0};
    std::atomic<bool> FWorking{false};
    std::atomic<bool> FIndexComplete{false};
    // Worker only: the span styled by the last pass and its revision.
    uint64_t FDoneRevision = ~uint64_t(0);
    int64_t FDoneStart = 0;
    int64_t FDoneEnd = 0;
};

// The program's SQL editor: a syntax memo highlighted by the SQL analyser it is attached to.
class TSQLUniMemo : public TSyntaxMemo {
    Q_OBJECT
public:
    explicit TSQLUniMemo(TSQLUniSyn* syn, QWidget* parent = nullptr);
    ~TSQLUniMemo() override;

    TSQLUniSyn* SyntAnalyzer() const { return FSyn; }
    // The look of an editor page: no frame, Courier New 10, tabs of 4, the right edge at
    // column 80 in the button colour, 1,000 undo steps.
    void SetEditorLook();
    // `Text` as the server of the attached analyser stores the name.
    QString NormalizeIdentifier(const QString& text) const;
    // Style index of a style name of the analyser.
    int SQLStyle(TSQLStyle style) const { return FStyleIndex[style]; }
    int LinkRangeStyle() const { return FLinkStyle; }
    int HoverRangeStyle() const { return FHoverStyle; }
    TSQLHighlighterThread* Highlighter() const { return FThread; }
    // A pass is still to be handed to the worker (after the current burst of changes).
    bool ReanalysePending() const { return FReanalyseTimer.isActive(); }
    // Range style of a background ("bS", "bA", "bL", "bY"); -1 for kinds without one.
    int BackgroundRangeStyle(TSQLRangeKind kind) const;
    // Restarts the analysis of the text near the view.
    void Reanalyse();
    // Revision and byte span of the last analysis applied to the text.
    uint64_t AnalysedRevision() const { return FAnalysedRevision; }
    int64_t AnalysedStart() const { return FAnalysedStart; }
    int64_t AnalysedEnd() const { return FAnalysedEnd; }

    // Error and debug lines (0-based, -1 none) follow edits; any edit removes the error mark.
    int ErrorLine() const { return FErrorLine; }
    bool ErrorLineVisible() const { return FErrorLineVisible; }
    void ShowErrorLine(int line, int column);
    void ClearErrorLine();
    int DebugLine() const { return FDebugLine; }
    void ShowDebugLine(int line, int column);

    // Breakpoints: only in debug mode with a breakpoint collection attached.
    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool value) { FDebugMode = value; }
    TBreakpoints* Breakpoints() const { return FBreakpoints; }
    void SetBreakpoints(TBreakpoints* value) { FBreakpoints = value; RefreshBreakpointMarks(); }
    TBreakpoint* GetBreakpointAt(int line) const;
    TBreakpoint* AddBreakpoint(int line, TBreakpointState state);
    void ClearBreakpoints();
    void ToggleBreakpoint(int line);
    void ToggleBreakpointEnabled(int line);
    std::function<void(TSQLUniMemo*, TBreakpoint*, bool& accept)> OnSetBreakpoint;
    std::function<void(TSQLUniMemo*, TBreakpoint*, bool& accept)> OnDeleteBreakpoint;
    std::function<void(TSQLUniMemo*, TBreakpoint*)> OnSetBreakpointStyle;

    // Links: Ctrl+hover highlights the link under the mouse, Ctrl+click follows it.
    std::function<void(TSQLUniMemo*, const QString& linkName, int64_t offset)> OnLink;
    QString LinkText() const { return FLinkText; }
    // The link name at a text offset when it is a drawn link, empty otherwise; the word's span.
    QString LinkAt(int64_t offset, int64_t* start = nullptr, int64_t* end = nullptr) const;
    void SetHoverLink(int64_t offset);

    // Bookmark navigation; with none before the caret, "previous" goes to the set bookmark
    // with the highest number.
    void GotoNextBookmark();
    void GotoPrevBookmark();

    // False for shortcuts that type national letters on the input method's keyboard layout.
    bool IsShortCutAllowed(uint16_t shortCut) const;
    // Layout code the guard uses (1050 Croatian, 1045 Polish); 0 follows the input method.
    void SetKeyboardLayout(int layout) { FKeyboardLayout = layout; }
    int32_t KeyToCommand(uint32_t pair) const override;
    // Format SQL (1008): the selection, or the whole text, by the formatter of the
    // analyser's server type. A text of more than FormatInBackgroundLines lines is laid out
    // on a worker; its result goes in only when the text has not changed meanwhile.
    static constexpr int FormatInBackgroundLines = 2000;
    // Made again when the server type changes; null for a type without a formatter.
    TSQLFormat* SQLFormat();
    // After a formatter is made and before each run: the owner fills its options.
    std::function<void(TSQLUniMemo*, TSQLFormat*)> OnReadFormatterParams;
    // A worker run started (true) or ended (false).
    std::function<void(TSQLUniMemo*, bool running)> OnFormatRunning;
    bool FormatSQL();
    void CancelFormat();
    bool FormatRunning() const { return FFormatThread != nullptr; }

    // 703 (select character) goes to the owner like the commands above 1000; 1008 is
    // handled here.
    bool ExecCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) const override;

signals:
    // An analysis of the text near the view was applied.
    void Analysed();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TSQLHighlighterThread;
    // On the memo's thread: styles, backgrounds, folds and links of a pass, when the text is
    // still at the revision it was found in.
    // A provisional (not exact) result styles the lines without counting as analysed.
    void ApplyAnalysis(const TSQLHighlighterThread::TAnalysis& analysis, bool exact = true);
    // Styles the visible lines on the spot, for lines the worker has not analysed yet.
    void StyleVisibleLines(int top, int64_t visibleEnd);

    TSQLUniSyn* FSyn;
    TSQLHighlighterThread* FThread = nullptr;
    std::unique_ptr<TSQLClientSyntAnalyzer> FSyncClient;
    int FStyleIndex[ssCount] = {};
    int FLinkStyle = -1;
    void TextModified(int position, int type, const char* text, int length, int linesAdded);
    void RefreshBreakpointMarks();

    int FBackgroundStyle[4] = {-1, -1, -1, -1};
    uint64_t FAnalysedRevision = ~uint64_t(0);
    int64_t FAnalysedStart = 0;
    int64_t FAnalysedEnd = 0;
    QTimer FReanalyseTimer;
    bool FForceAnalysis = false;
    int FErrorLine = -1;
    bool FErrorLineVisible = false;
    int FDebugLine = -1;
    bool FDebugMode = false;
    TBreakpoints* FBreakpoints = nullptr;
    QString FLinkText;
    TStyledRange FHover{0, 0, -1};
    int FHoverStyle = -1;
    int FKeyboardLayout = 0;

    struct TFormatRun;
    // Replaces bytes start..end with a formatted text as one undo step; bookmarks keep
    // their offsets.
    void ApplyFormatted(QString text, int64_t start, int64_t end);
    void FormatRunDone();
    std::unique_ptr<TSQLFormat> FFormat;
    int FFormatType = -1;
    QThread* FFormatThread = nullptr;
    std::shared_ptr<TFormatRun> FFormatRun;
    uint64_t FTextRevision = 0;
};

} // namespace harlock
