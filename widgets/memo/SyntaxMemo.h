#pragma once

#include "foundation/util/ShortCuts.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QsciMacro;

namespace harlock {

// Selection modes of the memo.
enum TSelectMode { msNone, msNormal, msColumn, msLine };

// Memo options that change behaviour (the rest is stored and shown by the options pages).
enum TSyntaxMemoOption {
    soKeepCaretInText = 0x1,
    soHideSelection = 0x2,
    soScrollLastLine = 0x4,
    soAutoIndent = 0x8,
};
Q_DECLARE_FLAGS(TSyntaxMemoOptions, TSyntaxMemoOption)

// What a gutter band shows; each band is one margin of the control.
enum TGutterBandKind { gbLineNumbers, gbBookmarks, gbLineState, gbObjects, gbFolding };
// Numbers of the line-number band: every line, every fifth line (and the first), the caret line only.
enum TLineNumberStyle { lnEvery, lnEveryFifth, lnCurrentOnly };

struct TGutterBand {
    TGutterBandKind Kind = gbLineNumbers;
    int Width = 16; // pixels; line numbers size themselves to the line count
    bool Visible = true;
};

// A named style of the memo: highlighting of style runs, or the look of a styled range.
struct TMemoStyle {
    QString Name;
    QString FontName; // empty: the memo's font
    int FontSize = 0; // points; 0: the memo's
    QColor Color;     // invalid: the memo's text colour
    QColor BgColor;   // invalid: the memo's background
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false; // stored; Scintilla has no strike-out
    bool Hidden = false;
    bool ReadOnly = false;
};

// One styled stretch of a line: text offset, length (UTF-16 units) and style index.
struct TStyleRun {
    int64_t Offset = 0;
    int64_t Length = 0;
    int Style = 0;
};

// A range styled by a caller (links and marks); Style is a range style index.
struct TStyledRange {
    int64_t Offset = 0;
    int64_t Length = 0;
    int Style = 0;
};

// A picture with a hint on one line of a gutter band.
struct TGutterObject {
    int Line = 0;
    int ImageIndex = -1;
    int Band = 0;
    QString Hint;
};

// Special line marks drawn as line backgrounds with a picture in the bookmark band.
enum TLineMark { lmError, lmDebug, lmBreakpoint, lmDisabledBreakpoint };

// The syntax memo every text editor of the program stands on.
//
// Positions are text offsets: 0-based UTF-16 code unit indexes into the whole text, a
// character outside the BMP counting 2; lines and columns are 0-based, columns in UTF-16
// units. The control keeps a line index of UTF-16 line starts up to date on every change,
// so conversions to QScintilla's UTF-8 byte positions read one line only.
//
// Keys: every key press that is not a lone modifier goes to KeyToCommand; the command ids
// 1-999 are the memo's own (ExecCommand), 1001-2000 go to OnExtraCommand. QScintilla's
// own key table is emptied.
//
// GUI thread only. Workers compute style runs and ranges; ApplyStyleRuns and
// ApplyStyledRanges put them in place in one repaint of the span.
class TSyntaxMemo : public QsciScintilla {
    Q_OBJECT
    Q_PROPERTY(int MaxUndo READ MaxUndo WRITE SetMaxUndo)
    Q_PROPERTY(int RightEdge READ RightEdge WRITE SetRightEdge)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TSyntaxMemo(QWidget* parent = nullptr);
    ~TSyntaxMemo() override;

    // The line-number band is sized again for the new font.
    void setMarginsFont(const QFont& font) override;

    // Text and offsets.
    QString Text() const { return text(); }
    // The document's bytes as stored (UTF-8 when isUtf8()): a copy without the conversion
    // that Text() makes.
    QByteArray TextBytes() const;
    void SetText(const QString& value);
    // Adds text at the end as QsciScintilla::append does. Without an active accessibility
    // client it holds back the widget's insert notice, which counts every character
    // before the end (a long document made each append slower), and hands the insert to
    // the same handlers itself.
    void AppendText(const QString& text);
    int64_t TextLength() const;
    int LineCount() const { return lines(); }
    QString LineText(int line) const; // without the line break
    int64_t LineOffset(int line) const;
    int LineLength(int line) const; // without the line break, UTF-16 units
    int OffsetToLine(int64_t offset) const;
    // Text point (column, line) <-> offset; both clamp to the text.
    QPoint StrPosToCaretPos(int64_t offset) const;
    int64_t CaretPosToStrPos(QPoint pos) const;
    // Offset <-> QScintilla byte position.
    int64_t OffsetToPosition(int64_t offset) const;
    int64_t PositionToOffset(int64_t position) const;
    // The text between two offsets.
    QString TextRange(int64_t start, int64_t end) const;

    // Caret and selection.
    QPoint CaretPos() const;
    virtual void SetCaretPos(QPoint pos);
    int CaretLine() const { return CaretPos().y(); }
    int CaretColumn() const { return CaretPos().x(); }
    int64_t CaretOffset() const;
    int64_t SelStart() const;
    int64_t SelLength() const;
    int64_t GetSelEnd() const { return SelStart() + SelLength(); }
    void SetSelStart(int64_t offset); // empty selection there
    void SetSelLength(int64_t length);
    void SetSelEnd(int64_t offset) { SetSelLength(offset - SelStart()); }
    void SelectRange(int64_t start, int64_t end);
    QString SelText() const { return selectedText(); }
    void ReplaceSelText(const QString& text); // one undo step
    TSelectMode SelectMode() const { return FSelectMode; }
    void SetSelectMode(TSelectMode mode);
    TSyntaxMemoOptions Options() const { return FOptions; }
    void SetOptions(TSyntaxMemoOptions options);
    // The text point under a client point of the viewport.
    QPoint MouseToCaretPos(QPoint client) const;
    void MoveCaretToMouse(QPoint client) { SetCaretPos(MouseToCaretPos(client)); }

    // Editing state.
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }
    bool Modified() const { return isModified(); }
    void SetModified(bool value) { setModified(value); }
    int RightEdge() const { return edgeColumn(); }
    void SetRightEdge(int column);
    void SetRightEdgeColor(const QColor& color) { setEdgeColor(color); }
    void BeginUpdate();
    void EndUpdate();

    // Undo: at most MaxUndo steps can be taken back (0: no limit).
    int MaxUndo() const { return FMaxUndo; }
    void SetMaxUndo(int value);
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    void ClearUndo();

    // Gutter bands.
    int AddGutterBand(const TGutterBand& band);
    int GutterBandCount() const { return int(FBands.size()); }
    const TGutterBand& GutterBand(int index) const { return FBands.at(size_t(index)); }
    void SetGutterBandVisible(int index, bool visible);
    // The band at an x of the viewport's left edge area; -1 right of the gutter.
    int GutterBandAt(int x) const;
    TLineNumberStyle LineNumberStyle() const { return FLineNumberStyle; }
    void SetLineNumberStyle(TLineNumberStyle style);
    // The number printed for a 0-based line; -1 prints none. By default line + 1, shaped by
    // the line-number style; OnGetLineNumber may change it (answering false prints none).
    virtual int GetLineNumber(int line) const;
    std::function<bool(int& number, int lineCount)> OnGetLineNumber;
    // The text the line-number band shows for a line (the visible lines are kept current).
    QString LineNumberText(int line) const;
    // Line state band: lines changed since the last reset.
    bool LineModified(int line) const;
    // A log memo keeps no undo history and marks no changed lines, so long appends stay cheap.
    void SetLogOnly(bool value);
    void ResetLineStates();

    // Bookmarks 0-9 move with the text.
    void SetBookmark(int number, int line);
    void ToggleBookmark(int number);
    void RemoveBookmark(int number);
    bool HasBookmark(int number) const;
    int BookmarkLine(int number) const; // -1 when not set
    void GotoBookmark(int number);
    // The next (or previous) set bookmark after (before) the caret line, by line; -1 when none.
    int NextBookmark(bool forward) const;

    // Marker stack (drop, collect, swap).
    void DropMarker();
    void CollectMarker();
    void SwapMarker();
    int MarkerStackCount() const { return int(FMarkerStack.size()); }

    // Line marks and gutter objects.
    void SetLineMark(TLineMark mark, int line); // -1 clears
    int LineMarkLine(TLineMark mark) const;
    void AddLineMark(TLineMark mark, int line); // several lines (breakpoints)
    void RemoveLineMark(TLineMark mark, int line);
    bool HasLineMark(TLineMark mark, int line) const;
    void SetLineMarkImage(TLineMark mark, const QPixmap& picture);
    // The background of the lines a mark is on; an invalid colour gives the built-in one.
    void SetLineMarkBackground(TLineMark mark, const QColor& color);
    QColor LineMarkBackground(TLineMark mark) const { return FMarkBackgrounds[mark]; }
    // The picture of bookmark number (0-9) in the bookmark band.
    void SetBookmarkImage(int number, const QPixmap& picture);
    void SetGutterObjects(const std::vector<TGutterObject>& objects);
    const std::vector<TGutterObject>& GutterObjects() const { return FGutterObjects; }
    // Pictures of gutter objects by image index (the shared image list's pictures).
    std::function<QPixmap(int imageIndex)> OnGetGutterImage;
    QString GutterHintAt(QPoint client) const;

    // Named styles of style runs (index 0 is the default text) and of styled ranges.
    int AddStyle(const TMemoStyle& style);
    void SetStyle(int index, const TMemoStyle& style);
    int StyleCount() const { return int(FStyles.size()); }
    const TMemoStyle& Style(int index) const { return FStyles.at(size_t(index)); }
    int IndexOfStyle(const QString& name) const;
    int AddRangeStyle(const TMemoStyle& style);
    int RangeStyleCount() const { return int(FRangeStyles.size()); }
    // Styles lines first..last with runs sorted by offset; gaps get style 0.
    void ApplyStyleRuns(int firstLine, int lastLine, const std::vector<TStyleRun>& runs);
    int StyleAt(int64_t offset) const;
    // Adds and removes styled ranges in one repaint of their span.
    void ApplyStyledRanges(const std::vector<TStyledRange>& add, const std::vector<TStyledRange>& remove);
    void AddStyledRange(const TStyledRange& range) { ApplyStyledRanges({range}, {}); }
    void RemoveStyledRange(const TStyledRange& range) { ApplyStyledRanges({}, {range}); }
    virtual void ClearUserRanges();
    // A count of text changes: work computed on a copy of the text carries the count it saw.
    uint64_t ChangeCount() const { return FChangeCount.load(); }
    // Callable from any thread while the memo lives: the work is queued to the memo's thread
    // and applied there, unless the text changed after changeCount.
    void PostStyleRuns(uint64_t changeCount, int firstLine, int lastLine, std::vector<TStyleRun> runs);
    void PostStyledRanges(uint64_t changeCount, std::vector<TStyledRange> add, std::vector<TStyledRange> remove);
    bool HasRangeStyle(int64_t offset, int style) const;
    // The same in QScintilla byte positions, for workers that analyse the UTF-8 text: styles
    // the bytes startPos..endPos with runs of byte positions (gaps get style 0), and makes a
    // range style cover exactly the given ranges inside startPos..endPos.
    void ApplyStylePositions(int64_t startPos, int64_t endPos, const std::vector<TStyleRun>& runs);
    void SetRangeStylePositions(int style, int64_t startPos, int64_t endPos,
                                const std::vector<TStyledRange>& ranges);

    // Commands: ids 1-999 are the memo's own.
    virtual bool ExecCommand(int commandId);
    virtual bool IsCommandEnabled(int commandId) const;
    // The command of a shortcut pair (first shortcut low, pending second high):
    // -1 while a chord is pending, 0 for none.
    virtual int32_t KeyToCommand(uint32_t pair) const;
    // The lookup KeyToCommand uses when a memo has no key mapping of its own.
    static void SetDefaultKeyToCommand(std::function<int32_t(uint32_t)> lookup);
    std::function<int32_t(uint32_t)> OnKeyToCommand;
    std::function<bool(int commandId, void* data)> OnExtraCommand;
    std::function<bool(int commandId, void* data)> OnCheckCommand;
    bool ChordPending() const { return FPendingKey != 0; }
    // Whether the memo handles the key itself, so that no window shortcut takes it.
    bool ClaimsKey(const QKeyEvent* event) const;

    // Macros.
    void StartMacroRecording();
    void StopMacroRecording();
    bool MacroRecording() const { return FRecording; }
    void PlayMacro();
    bool HasMacro() const;

    // Incremental search: typed characters extend the searched text.
    void StartIncrementalSearch();
    void StopIncrementalSearch();
    bool IncrementalSearchActive() const { return FIncSearch; }
    QString IncrementalSearchText() const { return FIncSearchText; }
    bool IncrementalSearchFound() const { return FIncSearchFound; }
    // Asked as an incremental search starts: its direction and case (forward, ignoring case
    // unless the hook says otherwise).
    std::function<void(TSyntaxMemo* memo, bool& backward, bool& caseSensitive)> OnIncrementalSearchStart;
    bool IncrementalSearchBackward() const { return FIncSearchBackward; }
    bool IncrementalSearchCaseSensitive() const { return FIncSearchCaseSensitive; }

    // Folding over ranges the caller marks.
    void SetFoldRanges(const std::vector<std::pair<int, int>>& ranges);
    // Fold levels of lines firstLine..lastLine only, from the ranges that touch them.
    void SetFoldRanges(int firstLine, int lastLine, const std::vector<std::pair<int, int>>& ranges);
    bool IsLineVisible(int line) const;
    void Collapse(int line);
    void Expand(int line);
    void FullCollapse();
    void FullExpand();

    // Printing through QsciPrinter with a header and a footer line; answers the pages printed.
    QString PrintHeader;
    QString PrintFooter; // "%page%" is replaced by the page number
    int Print(QPrinter& printer, bool selectionOnly = false);

signals:
    // Offset of the change, UTF-16 units removed and inserted, lines added (negative when removed).
    void TextChanged(qint64 offset, qint64 removed, qint64 inserted, int lineDelta);
    void CaretMoved(QPoint pos);
    void GutterClick(int band, int line, Qt::KeyboardModifiers modifiers);
    void GutterDblClick(int band, int line, Qt::KeyboardModifiers modifiers);
    void IncrementalSearchChanged();
    // One of the memo's own commands (1-999) ran, from a key, an action or a caller.
    void CommandExecuted(int commandId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Impl;
    // An edit the memo makes from a key or a command. On a long text, while no accessibility
    // client listens, Scintilla's notices after a change are held back (QScintilla counts the
    // characters from the start of the text for each of them) and the memo sends them itself,
    // built from the notices before the change.
    class TQuietEdit {
    public:
        explicit TQuietEdit(TSyntaxMemo& memo);
        ~TQuietEdit();
        TQuietEdit(const TQuietEdit&) = delete;
        TQuietEdit& operator=(const TQuietEdit&) = delete;

    private:
        TSyntaxMemo& FMemo;
    };
    static constexpr long kQuietEditBytes = 256 * 1024;
    // Gives every memo its own accessibility interface (MemoAccessible); once per process.
    static void installAccessibleFactory();
    long noticeMask() const;
    void flushQuietChange();
    void onModified(int position, int type, const char* text, int length, int linesAdded, int line);
    void onMarginClick(int position, int modifiers, int margin);
    void updateLineNumberWidth();
    void updateLineNumbers();
    QString marginTextOf(int line) const;
    bool customLineNumbers() const { return FLineNumberStyle != lnEvery || bool(OnGetLineNumber); }
    void applyStyle(int scintillaStyle, const TMemoStyle& style);
    void applyRangeStyle(int indicator, const TMemoStyle& style);
    int64_t lineUnits(int line) const; // UTF-16 units of a line with its break
    bool startsFromInsertedText(int position, int line, const char* text, int length, int linesAdded);
    void updateChangedMarks();
    void extendIncrementalSearch(const QString& text);
    void changeCase(bool word, int mode);
    void sortLines(bool ascending);
    void indentSelection(bool indent);
    void moveCaretKeepInText();
    int bandMargin(int band) const;

    std::unique_ptr<Impl> FImpl;
    std::vector<int64_t> FLineStarts; // UTF-16 start of every line, then the text length
    std::vector<TGutterBand> FBands;
    std::vector<TMemoStyle> FStyles;
    std::vector<TMemoStyle> FRangeStyles;
    std::vector<TGutterObject> FGutterObjects;
    QColor FMarkBackgrounds[4];
    std::vector<int> FMarkerStack; // marker handles
    int FBookmarks[10];
    int FMaxUndo = 0;
    int FUndoDepth = 0;
    int FRedoDepth = 0;
    bool FUndoing = false;
    int FUpdateCount = 0;
    TSelectMode FSelectMode = msNormal;
    TLineNumberStyle FLineNumberStyle = lnEvery;
    TSyntaxMemoOptions FOptions;
    uint16_t FPendingKey = 0;
    bool FRecording = false;
    bool FIncSearch = false;
    bool FIncSearchFound = false;
    QString FIncSearchText;
    int64_t FIncSearchStart = 0;
    bool FIncSearchBackward = false;
    bool FIncSearchCaseSensitive = false;
    std::vector<uint8_t> FLineChanged;
    int FTag = 0;
    std::atomic<uint64_t> FChangeCount{0};

public:
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TSyntaxMemoOptions)

} // namespace harlock
