/*
 * Runs one SQL text editor: its control, actions, menus, completion list, parameter hint,
 * templates, misprint marks, search, macros and file loading. Text changes flow from the control
 * through TextChanged into EditMChange, which updates the modified state and decides about
 * completion, templates and corrections. Commands are allowed by CheckCommand, carried out by
 * ExtraCommand and followed up by CommandExecuted. Files are read by a worker thread that reports
 * to LoaderReport and ends in LoaderFinished. Editors may share one status bar, whose tag names
 * the one that may write to it. AfterConstruction must follow the constructor, since it builds the
 * menus and applies the settings.
 */
#include "sqleditor/BaseEditFm.h"

#include "platform/Clock.h"
#include "settings/SQLFormatterSettings.h"
#include "sqleditor/EditorLook.h"

#include "foundation/charsets/EncoderStream.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Messages.h"
#include "shell/dialogs/TOLVDialogs.h"
#include "shell/dialogs/BgAnimate.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "servers/SQLEditorAids.h"
#include "sqleditor/BaseFindTextF.h"
#include "sqleditor/BaseReplaceTextF.h"
#include "sqleditor/BaseSelectCodePageF.h"
#include "sqleditor/SQLActns.h"
#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/core/StatusBar.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

namespace harlock {

namespace {

// The completion word that ends at end on its line: its start and its text.
struct TWordBefore {
    // An offset in the whole text, not in the line, so it can go straight into SelectRange.
    int64_t Start = 0;
    QString Word;
};
// Walks back from end within its line while the characters belong to a completion word. The dot is
// not one of them, so before the end of "dbo.cust" the word is "cust" and Start lies just after
// the dot. With no word there, Word is empty and Start equals end.
TWordBefore WordBefore(const TSQLUniMemo* memo, int64_t end)
{
    const int64_t lineStart = memo->LineOffset(memo->OffsetToLine(end));
    const QString head = memo->TextRange(lineStart, end);
    qsizetype begin = head.size();
    while (begin > 0 && IsCompletionWordChar(head.at(begin - 1), false))
        --begin;
    return {lineStart + begin, head.mid(begin)};
}

// The tag is a dynamic property of the bar; a bar that has not been given one reads as 0.
int barTag(const TStatusBar* bar)
{
    return bar->property("Tag").toInt();
}

void setBarTag(TStatusBar* bar, int tag)
{
    bar->setProperty("Tag", tag);
}

bool IsBlank(QChar c)
{
    return c.isSpace();
}

// Calls fn with the bounds of every word (search word characters) of the text.
template <class Fn>
void ForEachWord(const QString& text, Fn fn)
{
    // The end passed to fn is exclusive: "a, bc" gives the calls (0, 1) and (3, 5). The scan goes
    // on from end, so words don't overlap and the text is passed over once.
    for (qsizetype i = 0; i < text.size();) {
        if (!IsSearchWordChar(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && IsSearchWordChar(text.at(end)))
            ++end;
        fn(i, end);
        i = end;
    }
}

// The bounds of the word around an offset.
void WordBounds(const QString& text, qsizetype offset, qsizetype& start, qsizetype& end)
{
    // Start and end begin at the same clamped offset and move apart over word characters, so an
    // offset at either edge of a word still finds it. With no word character on either side the
    // bounds stay equal and the word is empty.
    start = end = std::clamp<qsizetype>(offset, 0, text.size());
    while (start > 0 && IsSearchWordChar(text.at(start - 1)))
        --start;
    while (end < text.size() && IsSearchWordChar(text.at(end)))
        ++end;
}

} // namespace

// -- helpers ---------------------------------------------------------------------------------

bool IsCompletionWordChar(QChar c, bool withDot)
{
    // The dot is the one character that depends on the caller: it belongs to a name when the
    // trigger checks a qualified one such as "dbo.", but not when the word to be replaced is
    // looked for.
    if (c.isLetterOrNumber())
        return true;
    switch (c.unicode()) {
    case u'@':
    case u'#':
    case u'$':
    case u'%':
    case u'_':
        return true;
    case u'.':
        return withDot;
    default:
        return false;
    }
}

TCompletionTrigger CompletionTrigger(const QString& text, int64_t position, int64_t count,
                                     const TCompletionState& state)
{
    // The whole text serves as a window that starts at offset 0, so both overloads follow the same
    // rules.
    return CompletionTrigger(text, 0, text.size(), position, count, state);
}

TCompletionTrigger CompletionTrigger(const QString& window, int64_t windowStart, int64_t length, int64_t position,
                                     int64_t count, const TCompletionState& state)
{
    // Offsets are those of the whole text. One outside the window reads as a blank, so the caller
    // must supply the characters around the change, or a word would seem to end there.
    const auto at = [&](int64_t i) {
        const int64_t local = i - windowStart;
        return local >= 0 && local < window.size() ? window.at(qsizetype(local)) : QChar(u' ');
    };
    // A negative position is how SetText reports a replaced text, and a deletion at offset 0
    // leaves nothing before the caret to complete. Both close the list.
    if (position < 0 || (position == 0 && count < 0))
        return ctCloseList;
    if (position >= 1 && position <= length) {
        // A deletion looks at the character that now stands before the caret, an insertion at the
        // first inserted character. In both cases a dot counts as part of the word, so typing one
        // doesn't close the list here.
        const bool closeByDeletion =
            count < 0 && (IsBlank(at(position - 1)) || !IsCompletionWordChar(at(position - 1), true));
        const bool closeByInsertion =
            count >= 1 && position < length && (IsBlank(at(position)) || !IsCompletionWordChar(at(position), true));
        if (closeByDeletion || closeByInsertion) {
            // A single typed blank may also expand a template: after "sel" at offsets 0 to 2, a
            // blank reported as position 3 and count 1 gives ctCloseAndTemplate when the keyboard
            // template setting is on. Other separators, and blanks inserted several at once, just
            // close the list.
            if (count == 1 && IsBlank(at(position)) && state.UseKeyboardTemplate)
                return ctCloseAndTemplate;
            return ctCloseList;
        }
    }
    // A change that ends a word opens the list, inside the text and at its end (where
    // nothing follows: `at` reads a blank there).
    if (!state.CodeCompletion || state.TypedCount < state.CodeSensitivity || state.ListShowing)
        return ctNone;
    // The inserted text must begin with a word character or dot and be followed by something that
    // ends the word. Typing "l" after "se" comes as position 2, count 1, length 3: offset 2 holds
    // "l", offset 3 reads as a blank, so the delay starts. In the middle of a word the next letter
    // prevents it.
    if (count > 0 && position >= 1 && position + count <= length) {
        if (IsCompletionWordChar(at(position), true) && !IsCompletionWordChar(at(position + count), false))
            return ctStartDelay;
    } else if (count < 0 && position >= 1 && position <= length) {
        // After a deletion position is the place where text was removed, so the word's last
        // character is at position - 1 and position itself must not continue the word.
        if (IsCompletionWordChar(at(position - 1), true) && !IsCompletionWordChar(at(position), false))
            return ctStartDelay;
    }
    return ctNone;
}

QString ToggleCommentText(const QString& text, const TCommentSyntax& syntax)
{
    // Style 0 encloses the text in a begin and an end marker, while other styles put the begin
    // marker before each line. With just one of the two markers present the text goes back
    // unchanged, as neither adding nor removing would leave a balanced comment.
    if (syntax.Style == 0) {
        const bool hasBegin = text.contains(syntax.BeginMarker);
        const bool hasEnd = text.contains(syntax.EndMarker);
        if (hasBegin && hasEnd) {
            // Removes the markers wherever they occur, not just at the ends, so a selection with
            // several comments loses the markers of them all.
            QString result = text;
            result.remove(syntax.BeginMarker);
            result.remove(syntax.EndMarker);
            return result;
        }
        if (!hasBegin && !hasEnd)
            return syntax.BeginMarker + text + syntax.EndMarker;
        return text;
    }
    // A line counts as commented when nothing but spaces stands before its first marker. With "--"
    // as the marker, "  --a" becomes "  a", while "x --a" becomes "--x --a". One marker is removed
    // per call, so a line commented twice keeps the other one.
    const auto toggleLine = [&](const QString& line) {
        const qsizetype at = line.indexOf(syntax.BeginMarker);
        bool commented = at >= 0;
        for (qsizetype i = 0; commented && i < at; ++i)
            commented = line.at(i) == QLatin1Char(' ');
        if (commented)
            return QString(line).remove(at, syntax.BeginMarker.size());
        return syntax.BeginMarker + line;
    };
    if (!text.contains(QLatin1Char('\n')))
        return toggleLine(text);
    QString body = text;
    const bool crlf = body.contains(QStringLiteral("\r\n"));
    const QString lineBreak = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // The last break comes off first, since split would otherwise yield an empty line after it
    // that gets a marker too. The loop puts a break behind each line, so "a\nb\n" becomes
    // "--a\n--b\n".
    if (body.endsWith(lineBreak))
        body.chop(lineBreak.size());
    QString result;
    for (const QString& line : body.split(lineBreak))
        result += toggleLine(line) + lineBreak;
    return result;
}

bool ClampLineNumber(const QString& answer, int lineCount, int& line)
{
    bool ok = false;
    // An answer that is no number, or one too large for an int, fails and leaves line untouched. A
    // number outside the text is moved to the nearest line: with 20 lines, 0 gives 1 and 999 gives
    // 20. The inner max keeps the range valid for a line count of 0.
    const int value = answer.trimmed().toInt(&ok);
    if (!ok)
        return false;
    line = std::clamp(value, 1, std::max(lineCount, 1));
    return true;
}

QString ChangeSaveFileType(const QString& fileName, const QString& pattern)
{
    // The search for the dot starts after the last slash, so dots in folder names are left alone.
    // With the pattern "*.txt;*.log", "/a.b/q.old.sql" becomes "/a.b/q.txt": the name ends at its
    // first dot and the first pattern gives the extension. The pattern "*.*" adds no extension.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'), slash + 1);
    QString result = dot < 0 ? fileName : fileName.left(dot);
    QString extension = pattern.section(QLatin1Char(';'), 0, 0).trimmed();
    if (extension.startsWith(QLatin1Char('*')))
        extension.remove(0, 1);
    if (extension != QLatin1String(".*") && extension.startsWith(QLatin1Char('.')))
        result += extension;
    return result;
}

QString TemplateInsertText(const QString& code, bool advanced, const QString& login)
{
    if (advanced)
        return login;
    QString result = code;
    // Line breaks at the end of the stored code are dropped, so the text after the insertion stays
    // on the same line. Breaks inside the code remain.
    while (result.endsWith(QLatin1Char('\n')) || result.endsWith(QLatin1Char('\r')))
        result.chop(1);
    return result;
}

QString ExpandTemplateMarkers(const QString& text, const QString& clipboard, const QString& author, int* caret)
{
    // Numbered markers such as "<marker1>" are removed without a value being asked for. The
    // pattern is static so that it is built once.
    static const QRegularExpression inputMarker(QStringLiteral("<marker\\d+>"), QRegularExpression::CaseInsensitiveOption);
    auto expand = [&](QString part) {
        const QLocale locale;
        part.replace(QStringLiteral("<paste>"), clipboard, Qt::CaseInsensitive);
        part.replace(QStringLiteral("<date>"), locale.toString(CurrentDate(), QLocale::ShortFormat),
                     Qt::CaseInsensitive);
        part.replace(QStringLiteral("<time>"), locale.toString(CurrentTime(), QLocale::ShortFormat),
                     Qt::CaseInsensitive);
        part.replace(QStringLiteral("<author>"), author, Qt::CaseInsensitive);
        part.remove(inputMarker);
        return part;
    };
    // The text is split at the caret marker before the parts are expanded, because the caret
    // offset must count the expanded text. With "xy" on the clipboard, "a <paste>(<caret>)" gives
    // "a xy(" before the caret, so *caret is 5 and the result is "a xy()". Without a marker *caret
    // becomes -1, and the caller leaves the caret alone.
    const qsizetype at = text.indexOf(QStringLiteral("<caret>"), 0, Qt::CaseInsensitive);
    if (at < 0) {
        if (caret)
            *caret = -1;
        return expand(text);
    }
    const QString before = expand(text.left(at));
    if (caret)
        *caret = int(before.size());
    // 7 is the length of "<caret>". The first marker sets the position; later ones in the template
    // are just removed.
    return before + expand(text.mid(at + 7).remove(QStringLiteral("<caret>"), Qt::CaseInsensitive));
}

QString TemplateMarkerText(TTemplateMarker marker, bool oldStyle)
{
    // The marker value is the row index, so the rows must stay in the order of TTemplateMarker.
    // The second column holds the old style.
    static const char* const texts[5][2] = {
        {"<author>", "#Author"}, {"<time>", "#Time"}, {"<date>", "#Date"}, {"<caret>", "|"}, {"<paste>", "#"}};
    return QString::fromLatin1(texts[marker][oldStyle ? 1 : 0]);
}

QString ConvertTemplateMarkers(const QString& text, bool toOldStyle)
{
    QString result = text;
    // The paste marker comes last because its old form "#" also begins "#Time", "#Date" and
    // "#Author". Replaced earlier, it would turn "#Date" into "<paste>Date".
    const TTemplateMarker order[5] = {tmTime, tmDate, tmAuthor, tmCaret, tmPaste};
    for (TTemplateMarker marker : order) {
        const QString from = TemplateMarkerText(marker, !toOldStyle);
        const QString to = TemplateMarkerText(marker, toOldStyle);
        if (toOldStyle || (marker != tmCaret && marker != tmPaste)) {
            result.replace(from, to, Qt::CaseInsensitive);
            continue;
        }
        // "|" and "#" alone: the "#Time", "#Date" and "#Author" already went back.
        result.replace(from, to);
    }
    return result;
}

QString ApplyTemplateCase(const QString& text, int templateCase)
{
    // A value other than the three known ones leaves the text as it is. Quoted parts keep their
    // case in all three modes: with tcFirstUpper, "select 'aB' FROM" becomes "Select 'aB' From".
    if (templateCase != tcUpperCase && templateCase != tcLowerCase && templateCase != tcFirstUpper)
        return text;
    // Markers are found without regard to case, so they need no care here.
    QString result = text;
    // Holds the character that opened the current quoted part; null means outside. A doubled quote
    // closes and reopens the part at once, so 'it''s' stays untouched as a whole. A quote without
    // its end protects the rest of the text.
    QChar quote;
    bool wordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            wordStart = true;
            continue;
        }
        // An underscore or dollar sign continues a word, so tcFirstUpper turns "my_tab" into
        // "My_tab" and not "My_Tab".
        const bool wordChar = c.isLetterOrNumber() || c == u'_' || c == u'$';
        if (templateCase == tcUpperCase || (templateCase == tcFirstUpper && wordChar && wordStart))
            result[i] = c.toUpper();
        else
            result[i] = c.toLower();
        wordStart = !wordChar;
    }
    return result;
}

QString CurrentUserName()
{
    // Asks the system's user table by the effective user id. The USER variable is the fallback
    // when the table has no entry or no name. Either result is cut to 511 characters.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name).left(511);
    return QString::fromLocal8Bit(qgetenv("USER")).left(511);
}

// -- the search engine's view of the editor --------------------------------------------------

class TFrameSearchMemo : public ISearchMemo {
public:
    // Lets the search engine work on the control through ISearchMemo. The control is not owned
    // here and must outlive the use of this object.
    explicit TFrameSearchMemo(TSQLUniMemo* memo) : FMemo(memo) {}
    QString Text() const override { return FMemo->Text(); }
    int32_t CaretPos() const override { return int32_t(FMemo->CaretOffset()); }
    void SetCaretPos(int32_t pos) override { FMemo->SetSelStart(pos); }
    int32_t SelStart() const override { return int32_t(FMemo->SelStart()); }
    int32_t SelLength() const override { return int32_t(FMemo->SelLength()); }
    // The engine speaks of a start and a length, the control of a start and an end, hence the sum.
    void Select(int32_t start, int32_t length) override { FMemo->SelectRange(start, start + length); }
    QString WordAtCaret() const override
    {
        // The word is looked for in the caret's line alone, so the column serves as the offset.
        // The result is empty when the caret touches no word character.
        const QPoint caret = FMemo->CaretPos();
        const QString text = FMemo->LineText(caret.y());
        qsizetype start = 0;
        qsizetype end = 0;
        WordBounds(text, caret.x(), start, end);
        return text.mid(start, end - start);
    }
    // A hit is shown as the plain selection, which is why there are no separate marks for
    // ClearSearchMarks to remove.
    void MarkSearchResult(int32_t start, int32_t length) override { Select(start, length); }
    void ClearSearchMarks() override {}
    void MarkLine(int32_t pos) override
    {
        // The marker is dropped where the caret stands, so the caret has to go to pos first.
        FMemo->SetSelStart(pos);
        FMemo->DropMarker();
    }
    void ReplaceRange(int32_t start, int32_t length, const QString& text) override
    {
        // The replacement goes through the selection, so the caller's selection is lost.
        FMemo->SelectRange(start, start + length);
        FMemo->ReplaceSelText(text);
    }
    void BeginUpdate() override { FMemo->BeginUpdate(); }
    void EndUpdate() override { FMemo->EndUpdate(); }
    void Repaint() override { FMemo->viewport()->update(); }
    void SetFocus() override { FMemo->setFocus(); }
    bool SelectSearchResult() const override { return false; }

private:
    TSQLUniMemo* FMemo;
};

// Gives the same adapter for a control outside this class. The caller owns the adapter and has to
// drop it before the control goes.
std::unique_ptr<ISearchMemo> CreateMemoSearch(TSQLUniMemo* memo)
{
    return std::make_unique<TFrameSearchMemo>(memo);
}

// -- construction ----------------------------------------------------------------------------

TBaseEditFrame::TBaseEditFrame(QWidget* parent, TSQLUniSyn* syn) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("BaseEditFrame"));
    // Without an analyser from the caller the frame makes its own and keeps it in FOwnSyn. A
    // passed one stays with its owner.
    if (!syn) {
        FOwnSyn = std::make_unique<TSQLUniSyn>();
        FOwnSyn->Loaded();
        syn = FOwnSyn.get();
    }
    FMemo = Named("smmEdit", new TSQLUniMemo(syn, this));
    // Focusing the frame (a window shown with it as its focus) gives the keyboard to the text.
    setFocusProxy(FMemo);
    // Runs after the control exists, since ApplyServerType reaches the analyser through it. An
    // analyser passed in keeps the server settings it came with until SetDatabase is called.
    if (FOwnSyn)
        ApplyServerType();
    NoParamStr = Loc("sTTNoParamsExpected", "** No parameters expected **");
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    layout->addWidget(FMemo);
    FMemo->SetEditorLook();
    // Band 0 breakpoints, 1 line numbers, 2 line state, 3 folding.
    FMemo->AddGutterBand({gbBookmarks, 16, true});
    FMemo->AddGutterBand({gbLineNumbers, 26, true});
    FMemo->AddGutterBand({gbLineState, 3, true});
    FMemo->AddGutterBand({gbFolding, 14, true});
    // Both objects need the filter: keys and focus changes go to the control, while the mouse
    // arrives at its viewport.
    FMemo->installEventFilter(this);
    FMemo->viewport()->installEventFilter(this);

    connect(FMemo, &TSyntaxMemo::TextChanged, this,
            [this](qint64 offset, qint64 removed, qint64 inserted, int) { TextChanged(offset, removed, inserted); });
    connect(FMemo, &TSyntaxMemo::CaretMoved, this, [this](QPoint pos) {
        // The caret leaving the error line clears its mark (the report of the move that put
        // the caret there can come later).
        if (pos.y() != FMemo->ErrorLine())
            FMemo->ClearErrorLine();
        if (FStatusBar && barTag(FStatusBar) != FMemo->Tag())
            return; // another editor owns the shared bar
        SetEditStatusPanel(1, QString::asprintf("%5d:%5d", pos.x() + 1, pos.y() + 1), false);
        CaretPosChanged(pos);
    });
    // A connection of its own, because the handler above returns early when another editor owns
    // the status bar, and the hint has to follow the caret even then.
    connect(FMemo, &TSyntaxMemo::CaretMoved, this, [this] { RefreshParameterHint(); });
    connect(FMemo, &TSyntaxMemo::GutterClick, this,
            [this](int band, int line, Qt::KeyboardModifiers) { GutterClicked(band, line); });
    connect(FMemo, &TSyntaxMemo::GutterDblClick, this, [this](int band, int line, Qt::KeyboardModifiers) {
        if (IsDebugMode() && band == 0)
            FMemo->ToggleBreakpoint(line);
    });
    // Incremental search follows the shared find options' direction and case.
    FMemo->OnIncrementalSearchStart = [](TSyntaxMemo*, bool& backward, bool& caseSensitive) {
        // Read when the search starts, so a change in the find dialog counts from the next
        // incremental search on.
        backward = FindInfo().Backward != 0;
        caseSensitive = (FindInfo().Options & TSearchInfo::soCaseSensitive) != 0;
    };
    connect(FMemo, &TSyntaxMemo::IncrementalSearchChanged, this, [this] {
        // The same signal comes for a changed text and for the end of the search. The end writes
        // an empty text and so clears the message panel.
        if (FMemo->IncrementalSearchActive())
            SetEditStatusPanel(FMessagePanel,
                               Loc("sSearch", "Search") + QStringLiteral(": ") + FMemo->IncrementalSearchText(), true);
        else
            SetEditStatusPanel(FMessagePanel, QString(), true);
    });
    connect(FMemo, &TSyntaxMemo::CommandExecuted, this, &TBaseEditFrame::CommandExecuted);
    FMemo->OnCheckCommand = [this](int command, void*) { return CheckCommand(command); };
    FMemo->OnExtraCommand = [this](int command, void*) { return ExtraCommand(command); };
    FMemo->OnReadFormatterParams = [this](TSQLUniMemo*, TSQLFormat* format) { ReadFormatterParams(format); };
    FMemo->OnFormatRunning = [this](TSQLUniMemo*, bool running) {
        // Formatting borrows the waiting panel that file loading uses too. Its cancel button asks
        // FormatRunning to tell the two apart.
        if (running) {
            FWaiting->SetCancelVisible(true);
            FWaiting->ShowWaiting(Loc("sFormattingSQL", "Formatting SQL..."));
        } else {
            FWaiting->HideWaiting();
        }
    };

    FSkippedMisprints.clear();
    // The engine gets a plain pointer to the adapter, so the adapter has to be made first.
    FSearchMemo = std::make_unique<TFrameSearchMemo>(FMemo);
    FSearchEngine = std::make_unique<TSearchingEngine>(FSearchMemo.get());
    FSearchEngine->Info = &FindInfo();
    // The engine decides when a dialog is needed, and the frame supplies it. The bool result tells
    // the engine whether to go on.
    FSearchEngine->OnFindDialog = [this](TSearchingEngine*) { return ShowFindDialog(); };
    FSearchEngine->OnReplaceDialog = [this](TSearchingEngine*, const QString& text, bool selectedOnly) {
        return ShowReplaceDialog(text, selectedOnly);
    };
    FSearchEngine->OnInformation = [](const QString& text) { ShowMessageDialog(text, mtInformation, MsgButton(mbOK)); };

    // AddRangeStyle returns the number under which the control knows the style. HighlightWords
    // puts these numbers into its ranges.
    TMemoStyle misprint;
    misprint.Name = QStringLiteral("Misprint");
    misprint.Bold = true;
    misprint.Underline = true;
    FMisprintStyle = FMemo->AddRangeStyle(misprint);
    TMemoStyle variable;
    variable.Name = QStringLiteral("Variable");
    variable.Color = QColor(Qt::red);
    variable.Underline = true;
    FVariableStyle = FMemo->AddRangeStyle(variable);
    TMemoStyle alias;
    alias.Name = QStringLiteral("Alias");
    alias.Bold = true;
    alias.Color = palette().color(QPalette::Active, QPalette::Highlight);
    FAliasStyle = FMemo->AddRangeStyle(alias);
    // EditMChange restarts this timer with each change, so while someone types quickly the words
    // are not marked anew; the marking runs 300 ms after the last change.
    FHighlightTimer.setSingleShot(true);
    FHighlightTimer.setInterval(300);
    connect(&FHighlightTimer, &QTimer::timeout, this, [this] { HighlightWords(); });

    FCompletionTimer.setSingleShot(true);
    // A list still due when the text has been hidden (a run shows its results) stays away.
    connect(&FCompletionTimer, &QTimer::timeout, this, [this] {
        if (FMemo && FMemo->isVisible())
            ShowCompletionList();
    });

    FWaiting = Named("frmWaiting", new TWaitingFrame(this));
    FWaiting->hide();
    // A running format is cancelled before anything else. Otherwise the load is told to stop
    // without waiting for it, so the window stays responsive, and OnStop lets the owner stop work
    // of its own.
    FWaiting->OnCancel = [this](TWaitingFrame*) {
        if (FMemo->FormatRunning()) {
            FMemo->CancelFormat();
            return;
        }
        StopLoading(false);
        if (OnStop)
            OnStop(this);
    };

    // Comes after the control, the search engine and the waiting panel, because the actions are
    // bound to the control here.
    CreateActions();
    FrameActions()->OnUpdate = [this](QAction*, bool& handled) {
        FrameActionsUpdate();
        handled = false;
    };
}

TBaseEditFrame::~TBaseEditFrame()
{
    // A load that ends now reports to nobody.
    OnChange = nullptr;
    OnChanging = nullptr;
    OnLoadFinished = nullptr;
    OnCaretPosChanged = nullptr;
    FCompletionTimer.stop();
    FHighlightTimer.stop();
    // The macro bar may sit in the status bar, which belongs to someone else. Taking it back makes
    // it go with this frame and leaves no buttons there that call into a deleted editor.
    if (FStatusBar && FMacroBar && FMacroBar->parentWidget() != this) {
        FMacroBar->hide();
        FMacroBar->setParent(this);
    }
    // Waits for the worker here, before the thread object and the temporary file are released, so
    // the worker can't use either of them afterwards.
    StopLoading(true);
    FEncodeThread.reset();
    FTempFile.reset();
    // The control and its highlighter go before the analyser the frame may own.
    FMemo->removeEventFilter(this);
    FMemo->viewport()->removeEventFilter(this);
    setFocusProxy(nullptr);
    delete FMemo;
    FMemo = nullptr;
}

void TBaseEditFrame::AfterConstruction()
{
    // The setup must run once; a second call would build the menus again and record shortcuts that
    // have already been removed.
    if (IsConstructed())
        return;
    SetupEditor();
    TBaseFrame::AfterConstruction(); // records the shortcuts of the frame's actions
    // The keys are noted before RemoveActionShortcuts clears many of them further down, so
    // FActionShortcuts keeps what the actions started with. An action without a primary shortcut
    // gets no entry.
    FActionShortcuts.clear();
    for (TAction* action : FrameActions()->Actions())
        if (action->ShortCut() != 0)
            FActionShortcuts.append({action->objectName(), TShortCut(action->ShortCut())});
    ApplyEditorSettings();
    SetupLocalizer();
    BuildEditorMenu();
    BuildGutterBagMenu();
    RemoveActionShortcuts();
    RefreshStatusPanels();
}

// One row of the action table. Name serves as object name, as key for the translated caption and
// as handle for FindFrameAction, so a change has to be made in the places that look the action up
// as well. Bound tells whether the action gets the control.
struct TActionEntry {
    const char* Name;
    std::function<TsqlCustomCommandAction*(QObject*, const QString&)> Make;
    const char* Caption;
    const char* Category;
    const char* Hint;
    bool Bound;
};

template <class T>
static std::function<TsqlCustomCommandAction*(QObject*, const QString&)> MakeAction()
{
    // A row needs a function that makes its own class, as a class can't be stored in the table
    // itself.
    return [](QObject* parent, const QString& name) { return new T(parent, name); };
}

void TBaseEditFrame::CreateActions()
{
    static const char* kEditor = "SQL Editor";
    static const char* kSearch = "SQL Search & Replace";
    static const char* kMisc = "SQL Miscellaneous";
    static const char* kBookmark = "SQL Bookmark";
    static const char* kPrint = "SQL Print & Export";
    static const char* kConfig = "SQL Configuration";
    static const char* kCorrection = "SQL Auto Correction";
    static const char* kDebug = "SQL Debug";
    const TActionEntry entries[] = {
        {"sqlCopy", MakeAction<TsqlCopy>(), "&Copy", kEditor, "Copy|Copy selection to clipboard", true},
        {"sqlCut", MakeAction<TsqlCut>(), "Cu&t", kEditor, "Cut|Cut selection to clipboard", true},
        {"sqlPaste", MakeAction<TsqlPaste>(), "&Paste", kEditor, "Paste|Paste text from clipboard", true},
        {"sqlUndo", MakeAction<TsqlUndo>(), "&Undo", kEditor, "Undo|Perform undo if available", true},
        {"sqlRedo", MakeAction<TsqlRedo>(), "&Redo", kEditor, "Redo|Perform redo if available", true},
        {"sqlSelectAll", MakeAction<TsqlSelectAll>(), "Select &All", kEditor, "Select All|Select the whole text", true},
        {"sqlIndent", MakeAction<TsqlIndent>(), "&Indent", kEditor, "Indent|Indent the selection", false},
        {"sqlUnindent", MakeAction<TsqlUnindent>(), "&Unindent", kEditor, "Unindent|Unindent the selection", false},
        {"sqlUpperCase", MakeAction<TsqlUpperCase>(), "Selection Upper Case", kEditor, "Upper Case|Upper case of the selection", true},
        {"sqlLowerCase", MakeAction<TsqlLowerCase>(), "Selection Lower Case", kEditor, "Lower Case|Lower case of the selection", true},
        {"sqlToggleCase", MakeAction<TsqlToggleCase>(), "Selection Toggle Case", kEditor, "Toggle Case|Toggle case of the selection", true},
        {"sqlLoadFromFile", MakeAction<TsqlLoadFromFile>(), "Load...", kEditor, "Load|Load text from a file", true},
        {"sqlSaveToFile", MakeAction<TsqlSaveToFile>(), "Save...", kEditor, "Save|Save text to a file", true},
        {"sqlIncrementalSearch", MakeAction<TsqlIncrementalSearch>(), "Incremental Search", kSearch, "Incremental Search|Incremental search", true},
        {"sqlSearch", MakeAction<TsqlCommandSearch>(), "&Find...", kSearch, "Find|Find text", true},
        {"sqlSearchNext", MakeAction<TsqlCommandSearchNext>(), "Search Next", kSearch, "Search Next|Repeat the last search", true},
        {"sqlReplace", MakeAction<TsqlCommandReplace>(), "&Replace ...", kSearch, "Replace|Replace text", true},
        {"sqlGotoLine", MakeAction<TsqlGotoLine>(), "Go to Line Number", kMisc, "Go to Line Number|Go to line number", true},
        {"sqlCommentLines", MakeAction<TsqlCommentLines>(), "Comment Lines", kMisc, "Comment Lines|Comment lines", true},
        {"sqlUnCommentLines", MakeAction<TsqlUnCommentLines>(), "Uncomment Lines", kMisc, "Uncomment Lines|Uncomment lines", true},
        {"sqlToggleComment", MakeAction<TsqlToggleComment>(), "Toggle Comment", kMisc, "Toggle Comment|Comment or uncomment", true},
        {"sqlCodeTemplate", MakeAction<TsqlCodeTemplate>(), "Code Template", kMisc, "Code Template|Code template list", false},
        {"sqlCodeCompletion", MakeAction<TsqlCodeCompletion>(), "Code Completion", kMisc, "Code Completion|Completion list", false},
        {"sqlCodeParameters", MakeAction<TsqlCodeParameters>(), "Code Parameters", kMisc, "Code Parameters|Parameter hint", false},
        {"sqlFormatSQL", MakeAction<TsqlFormatSQL>(), "Format", kMisc, "Format|Format SQL", true},
        {"sqlSelCharacter", MakeAction<TsqlSelectCharacter>(), "Select Character", kMisc, "Select Character|Character picker", true},
        {"sqlSaveAsFavorite", MakeAction<TsqlSaveAsFavorite>(), "Save as Favorite Query", kMisc, "Save as Favorite Query|Add to the favourite queries", true},
        {"sqlNextBookmark", MakeAction<TsqlNextBookmark>(), "Goto Next Bookmark", kBookmark, "Goto Next Bookmark|Caret to the next bookmark", false},
        {"sqlPreviousBookmark", MakeAction<TsqlPreviousBookmark>(), "Goto Previous Bookmark", kBookmark, "Goto Previous Bookmark|Caret to the previous bookmark", false},
        {"sqlDropMarker", MakeAction<TsqlMarkerDrop>(), "Drop Marker", kBookmark, "Push Marker on Stack", true},
        {"sqlCollectMarker", MakeAction<TsqlMarkerCollect>(), "Collect Marker", kBookmark, "Pop Marker from Stack", true},
        {"sqlSwapMarker", MakeAction<TsqlMarkerSwap>(), "Swap Marker", kBookmark, "Swap Marker|Swap marker", true},
        {"sqlExternalPrint", MakeAction<TsqlExternalPrint>(), "Print...", kPrint, "Print|Print the text", true},
        {"sqlExternalPreview", MakeAction<TsqlExternalPreview>(), "Preview...", kPrint, "Preview|Print preview", true},
        {"sqlExternalProperties", MakeAction<TsqlExternalProperties>(), "Properties", kConfig, "Properties|Editor properties", true},
        {"sqlOriginalHelp", MakeAction<TsqlOriginalHelp>(), "Original Help", kConfig, "Original Help|Server's SQL help", true},
        {"sqlSkip", MakeAction<TsqlMisprintSkip>(), "Skip Misprint", kCorrection, "Skip Misprint", true},
        {"sqlSkipAll", MakeAction<TsqlMisprintSkipAll>(), "Skip All Misprints", kCorrection, "Skip All Misprints", true},
        {"sqlCorrectAll", MakeAction<TsqlMisprintCorrectAll>(), "Correct All Possible Misprints", kCorrection, "Correct All Possible Misprints", true},
        {"sqlAddToDictionary", MakeAction<TsqlMisprintAddToDictionary>(), "Add to Dictionary", kCorrection, "Add to Dictionary", true},
        {"sqlCorrectWith", MakeAction<TsqlMisprintCorrectWith>(), "Correct with...", kCorrection, "Correct with...", true},
        {"sqlBreakpointToggle", MakeAction<TsqlBreakpointToggle>(), "Toggle Breakpoint", kDebug, "Toggle Breakpoint", true},
        {"sqlBreakpointStyleToggle", MakeAction<TsqlBreakpointStyleToggle>(), "Breakpoint Enabled", kDebug, "Breakpoint Enabled", true},
        {"sqlBreakpointProperties", MakeAction<TsqlBreakpointProperties>(), "Breakpoint Properties...", kDebug, "Breakpoint Properties", true},
    };
    for (const TActionEntry& entry : entries) {
        TsqlCustomCommandAction* action = entry.Make(this, QString::fromLatin1(entry.Name));
        action->SetCaption(Loc(entry.Name, entry.Caption));
        action->SetCategory(QString::fromLatin1(entry.Category));
        action->SetHint(QString::fromUtf8(entry.Hint));
        // Unbound actions, such as sqlIndent or sqlCodeTemplate, don't get this editor's control.
        if (entry.Bound)
            action->SetSyntMemo(FMemo);
        CopyCommandKeys(action, action->Command(), nullptr);
        FrameActions()->Append(action);
    }
    // The misprint actions start hidden, so a menu that takes them in shows nothing until someone
    // makes them visible.
    for (const char* name : {"sqlSkip", "sqlSkipAll", "sqlCorrectAll", "sqlAddToDictionary", "sqlCorrectWith"})
        FindFrameAction(QString::fromLatin1(name))->setVisible(false);
    if (TAction* style = FindFrameAction(QStringLiteral("sqlBreakpointStyleToggle"))) {
        style->SetAutoCheck(true);
        style->setCheckable(true);
        style->setChecked(true);
        style->SetGroupIndex(1);
    }
    // Go to line is the frame's own: the box and the caret move.
    FindFrameAction(QStringLiteral("sqlGotoLine"))->OnExecute = [this](TAction*) { GotoLineNumber(); };
    // Makes a go-to and a toggle action for the bookmarks 0 to 9. The command is the base code
    // plus n, which needs ten codes in a row for both kinds. FindBookmarkAction puts the same
    // names together again, so both places must change together.
    for (int n = 0; n <= 9; ++n) {
        for (const bool toggle : {false, true}) {
            auto* action = new TsqlCommandAction(
                this, (toggle ? QStringLiteral("sqlBookmarkToggleAction") : QStringLiteral("sqlBookmarkGotoAction")) +
                          QString::number(n));
            action->SetCommand((toggle ? ecToggleBookmark0 : ecGotoBookmark0) + n);
            action->SetCategory(QString::fromLatin1(kBookmark));
            action->SetSyntMemo(FMemo);
            if (toggle)
                action->setCheckable(true);
            FrameActions()->Append(action);
        }
    }
    FMacroRecord = FrameActions()->Add(QStringLiteral("aMacroRecord"), Loc("aMacroRecord", "Record Macro"));
    FMacroExecute = FrameActions()->Add(QStringLiteral("aMacroExecute"), Loc("aMacroExecute", "Playback Macro"));
    FMacroRecord->SetHint(QStringLiteral("Record Macro"));
    FMacroExecute->SetHint(QStringLiteral("Playback Macro"));
    FMacroRecord->OnExecute = [this](TAction*) { RecordMacro(); };
    FMacroExecute->OnExecute = [this](TAction*) { PlayMacro(); };

    // Starts as a hidden child of the frame. MacroRecorderChange moves it into panel 0 of the
    // status bar once there is one.
    FMacroBar = Named("tbMacroState", new QToolBar(this));
    FMacroBar->setIconSize(QSize(16, 16));
    FMacroBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FTbExecute = FMacroBar->addAction(QIcon(FindThemeIcon(QStringLiteral("media-playback-start"))), FMacroExecute->text(),
                                      this, [this] { PlayMacro(); });
    FTbRecord = FMacroBar->addAction(QIcon(FindThemeIcon(QStringLiteral("media-record"))), FMacroRecord->text(), this,
                                     [this] { RecordMacro(); });
    FTbRecord->setCheckable(true);
    // Stop calls the same RecordMacro as the record button, since that method switches between
    // starting and stopping. MacroRecorderChange enables this button just while a recording runs,
    // so here the call ends it.
    FTbStop = FMacroBar->addAction(QIcon(FindThemeIcon(QStringLiteral("media-playback-stop"))),
                                   Loc("sStopMacroRecording", "Stop Macro Recording"), this, [this] { RecordMacro(); });
    FMacroBar->hide();
    MacroRecorderChange();
}

TAction* TBaseEditFrame::FindFrameAction(const QString& name) const
{
    return FrameActions()->Find(name);
}

TAction* TBaseEditFrame::FindBookmarkAction(int number, bool toggle) const
{
    // Gives null for a number outside 0 to 9, so callers that take numbers from elsewhere should
    // test the result.
    if (number < 0 || number > 9)
        return nullptr;
    return FindFrameAction((toggle ? QStringLiteral("sqlBookmarkToggleAction") : QStringLiteral("sqlBookmarkGotoAction")) +
                           QString::number(number));
}

bool TBaseEditFrame::IsEditorKeyAction(TAction* action) const
{
    // Actions are recognised by object name. Those listed lose their shortcuts in
    // RemoveActionShortcuts, so an action renamed in the table but not here would keep its keys.
    static const QStringList names = {
        QStringLiteral("sqlSearch"),      QStringLiteral("sqlReplace"),      QStringLiteral("sqlSearchNext"),
        QStringLiteral("sqlIncrementalSearch"), QStringLiteral("sqlGotoLine"), QStringLiteral("sqlCodeTemplate"),
        QStringLiteral("sqlUpperCase"),   QStringLiteral("sqlLowerCase"),    QStringLiteral("sqlToggleCase"),
        QStringLiteral("sqlSaveToFile"),  QStringLiteral("sqlLoadFromFile"), QStringLiteral("sqlFormatSQL")};
    return action && names.contains(action->objectName());
}

void TBaseEditFrame::RemoveActionShortcuts()
{
    for (TAction* action : FrameActions()->Actions()) {
        if (!IsEditorKeyAction(action))
            continue;
        // Takes away the primary and the secondary keys. Actions made for editor commands keep
        // their secondary keys in a different way, hence the two branches. EditorMenuPopup adds
        // the key texts again while a menu is open.
        action->SetShortCut(0);
        if (auto* sql = qobject_cast<TsqlBaseAction*>(action))
            sql->ClearSecondaryShortCuts();
        else
            action->SetSecondaryShortCuts({});
    }
}

void TBaseEditFrame::LanguageChanged()
{
    // The listed actions have to lose their keys after the sync, as the sync may touch the
    // action's keys.
    for (TAction* action : FrameActions()->Actions())
        if (auto* command = qobject_cast<TsqlCustomCommandAction*>(action))
            SyncCommandAction(command);
    RemoveActionShortcuts();
}

void TBaseEditFrame::DisableFrameActions()
{
    // Called when a menu closes: the key texts put on the actions for showing in the menu must not
    // stay active as shortcuts.
    RemoveActionShortcuts();
}

// Adds the keys of a command to an action as secondary shortcuts, so that menus and tooltips can
// show them. Calling it again for the same action and keys adds nothing, which matters because it
// runs each time a menu opens.
void TBaseEditFrame::AddCommandShortcutText(int command, TAction* action)
{
    if (!action)
        return;
    QStringList chords;
    // An active key scheme replaces the default table as a whole. A command without a key in the
    // scheme therefore shows none, even if the default table has one.
    if (TKeyMapping* mapping = EditorKeyMapping(); mapping && mapping->ActiveScheme()) {
        const TKeyMappingScheme* scheme = mapping->ActiveScheme();
        // One command may have several keys, so the search goes on from the index after the last
        // hit until it returns a negative one.
        for (int i = scheme->IndexOfCommand(command); i >= 0; i = scheme->IndexOfCommand(command, i + 1))
            chords << scheme->GetKeyMap(i)->GetKeysText();
    } else {
        const TsqlCommands& table = DefaultCommands();
        for (int i = table.IndexOfCommand(command); i >= 0; i = table.IndexOfCommand(command, i + 1))
            if (!table.GetItem(i)->KeyMap.Keys.empty())
                chords << table.GetItem(i)->KeyMap.GetKeysText();
    }
    chords.removeAll(QString());
    if (chords.isEmpty())
        return;
    if (auto* sql = qobject_cast<TsqlBaseAction*>(action)) {
        const QString text = chords.join(QStringLiteral(", "));
        // The keys are joined into one text, such as "Ctrl+C, Ctrl+Ins", and the test compares
        // that whole text.
        if (!sql->SecondaryShortCutTexts().contains(text))
            sql->AddSecondaryShortCutText(text);
    } else {
        QList<TShortCut> words = action->SecondaryShortCuts();
        for (const QString& chord : chords) {
            const TShortKeys keys = TextToShortKeys(chord);
            // A plain action takes one key combination per shortcut, so a chord of two or more
            // strokes is left out here.
            if (keys.size() == 1 && !words.contains(KeyToShortCut(keys.front())))
                words << KeyToShortCut(keys.front());
        }
        action->SetSecondaryShortCuts(words);
    }
}

// -- text ------------------------------------------------------------------------------------

void TBaseEditFrame::SetText(const QString& text)
{
    // The flag keeps TextChanged quiet while the text is emptied and filled, so the load isn't
    // treated as typing. One EditMChange(-1, 0, 0) replaces those reports: outside an update it
    // calls OnChange and, unless read-only, sets the modified state to false, and its negative
    // position closes the completion list.
    FSettingText = true;
    FMemo->SetText(QString());
    FMemo->ClearUserRanges();
    FMemo->SetText(text);
    FSettingText = false;
    // The names were found in the old text and would mark the wrong words in the new one.
    FAliasNames.clear();
    FVariableNames.clear();
    EditMChange(-1, 0, 0);
}

QString TBaseEditFrame::GetText() const
{
    return FMemo->Text();
}

void TBaseEditFrame::Clear()
{
    // FSettingText isn't set here, so in contrast to SetText the removal is reported like an edit
    // and can set the modified state.
    FMemo->SetText(QString());
    FMemo->SetCaretPos(QPoint(0, 0));
}

void TBaseEditFrame::SetModified(bool value)
{
    if (FModified == value)
        return;
    FModified = value;
    if (FShowModified)
        SetEditStatusPanel(2, value ? Loc("sModified", "Modified") : QString(), false);
}

void TBaseEditFrame::BeginUpdate()
{
    // The calls may be nested. While the count is above 0, EditMChange neither calls OnChange nor
    // changes the modified state, but completion, hints and highlighting still react.
    ++FUpdateCount;
}

void TBaseEditFrame::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored; a negative count would keep changes from
    // being reported.
    if (FUpdateCount > 0)
        --FUpdateCount;
}

void TBaseEditFrame::SetReadOnly(bool value)
{
    FReadOnly = value;
    FMemo->SetReadOnly(value);
    if (TAction* format = FindFrameAction(QStringLiteral("sqlFormatSQL"))) {
        // A read-only text can't be formatted, so the action is both disabled and taken out of the
        // menus.
        format->setEnabled(!value);
        format->setVisible(!value);
    }
    TEditorProperties* settings = GetEditorProperties();
    // The line state band shows which lines were changed, which means nothing in a read-only text.
    // Without settings it is shown.
    const bool lineState = !value && (!settings || settings->Display.DisplayLineState);
    FMemo->SetGutterBandVisible(2, lineState);
}

QPoint TBaseEditFrame::GetCaretPos() const
{
    return FMemo->CaretPos();
}

void TBaseEditFrame::TextChanged(qint64 offset, qint64 removed, qint64 inserted)
{
    if (FSettingText)
        return;
    // A replacement is passed on as a deletion followed by an insertion at the same offset.
    // Replacing 3 characters by 5 at offset 10 gives EditMChange(10, -3, 0) and then
    // EditMChange(10, 5, 0). The sign of the count is what the later steps use to tell them apart.
    if (removed > 0)
        EditMChange(offset, -removed, 0);
    if (inserted > 0)
        EditMChange(offset, inserted, 0);
}

// The centre of the reaction to a change. Position is where it happened, count is positive for
// inserted and negative for removed characters, and position -1 with count 0 stands for a new
// text. It runs inside the control's change report, so the follow-up edits it starts are queued
// and not made at once.
void TBaseEditFrame::EditMChange(int64_t position, int64_t count, int lineChange)
{
    if (FUpdateCount == 0) {
        if (OnChange)
            OnChange(this);
        // A true change sets the modified state; the call from SetText with -1, 0 and 0 makes the
        // expression false and clears it.
        if (!FReadOnly)
            SetModified(position >= 0 || count != 0 || lineChange != 0);
    }
    FMisprintsOn = false;
    FHighlightTimer.start();
    // Correction waits for the character that ends a word. The text before position is the
    // finished word, so position 0, which has nothing before it, is left out. Pasted text, with a
    // count above 1, isn't corrected.
    if (count == 1 && position > 0 && GetEditorProperties() && !FReadOnly &&
        GetEditorProperties()->AutoCorrection.Mode == TEditorAutoCorrection::scmdAuto) {
        const QString typed = FMemo->TextRange(position, position + 1);
        if (!typed.isEmpty() && !IsSearchWordChar(typed.at(0)))
            AutoCorrectBefore(position);
    }
    if (count == 1 && !FReadOnly && GetEditorProperties() && GetEditorProperties()->QuickCode.CodeParameters &&
        FMemo->TextRange(position, position + 1) == QLatin1String("(")) {
        // Typing "(" opens the hint once the caret stands after it.
        QMetaObject::invokeMethod(this, [this] { ShowParameterHint(); }, Qt::QueuedConnection);
    } else if (ParameterHintShowing()) {
        QMetaObject::invokeMethod(this, [this] { RefreshParameterHint(); }, Qt::QueuedConnection);
    }
    // Removed characters count too. The sum goes into the trigger, which holds the list back until
    // CodeSensitivity is reached.
    FTypedCount += int(std::abs(count));
    TEditorProperties* settings = GetEditorProperties();
    TCompletionState state;
    if (settings) {
        state.CodeCompletion = settings->QuickCode.CodeCompletion;
        state.CodeSensitivity = settings->QuickCode.CodeSensitivity;
        state.UseKeyboardTemplate = settings->QuickCode.UseKeyboardTemplate;
    }
    state.ListShowing = CompletionListShowing();
    state.TypedCount = FTypedCount;
    // Only the characters next to the change are read: a keystroke never copies a big text.
    const int64_t length = FMemo->TextLength();
    // The window runs from the character before the change to the one after it. For one character
    // typed at offset 50 of a long text it covers 49 to 52, end excluded, which holds the offsets
    // 49, 50 and 51 that CompletionTrigger looks at.
    const int64_t from = std::max<int64_t>(position - 1, 0);
    const int64_t to = std::min<int64_t>(length, std::max<int64_t>(position, 0) + std::max<int64_t>(count, 0) + 1);
    const QString window = position >= 0 && to > from ? FMemo->TextRange(from, to) : QString();
    switch (CompletionTrigger(window, from, length, position, count, state)) {
    case ctCloseAndTemplate:
        CloseCompletionList();
        // Position is the offset of the typed blank, so the template name is the word that ends
        // there.
        RunTemplatePopup(true, position);
        break;
    case ctCloseList:
        CloseCompletionList();
        break;
    case ctStartDelay:
        // Starting a timer that already runs begins the wait anew, so the list opens when the
        // typing pauses. A missing or non-positive delay becomes 1 ms, which still lets the change
        // report end first.
        FCompletionTimer.start(settings && settings->QuickCode.CodeDelay > 0 ? settings->QuickCode.CodeDelay : 1);
        break;
    case ctNone:
        break;
    }
}

bool TBaseEditFrame::CompletionListShowing() const
{
    return FCompletionList && FCompletionList->isVisible();
}

void TBaseEditFrame::CloseCompletionList()
{
    // A list that is still due is cancelled as well, and the count goes back to 0, so the next
    // word must reach CodeSensitivity afresh.
    FCompletionTimer.stop();
    if (FCompletionList)
        FCompletionList->hide();
    FTypedCount = 0;
}

void TBaseEditFrame::ShowCompletionList()
{
    QStringList items;
    QStringList details;
    // The items come from the frame's own source first; AddExtraItems may then add more to the
    // same list, so the test for emptiness follows both.
    GetCompletionItems(items);
    AddExtraItems(items, details);
    if (items.isEmpty()) {
        // Nothing to offer: the list counts as shown and closed.
        if (CompletionListShowing())
            FCompletionList->hide();
        FTypedCount = 0;
        return;
    }
    if (!FCompletionList) {
        // The popup is made on first use and kept. The event filter lets eventFilter pass typed
        // characters on to the text while the popup has the keyboard.
        FCompletionList = new TCompletionListPopup(this);
        FCompletionList->installEventFilter(this);
        connect(FCompletionList, &TCompletionListPopup::Closed, this, [this] { FTypedCount = 0; });
        connect(FCompletionList, &TCompletionListPopup::Accepted, this, [this](int row) {
            // The row is an index into FCompletionItems, which is filled in the same order as the
            // captions shown. The range test covers a report without a chosen row.
            if (row >= 0 && row < FCompletionItems.size())
                InsertCompletion(FCompletionItems.at(row));
        });
    }
    FCompletionItems = items;
    QStringList captions;
    captions.reserve(items.size());
    for (const QString& item : std::as_const(items))
        captions << CompletionCaption(item);
    FCompletionList->SetItems(captions);
    // An open list follows the word in place.
    if (FCompletionList->isVisible())
        return;
    TEditorProperties* settings = GetEditorProperties();
    // The size is set when the list opens, not when it is refilled, so it keeps its size while the
    // word grows. 0 is passed without settings.
    FCompletionList->SetListSize(settings ? settings->QuickCode.Width : 0, settings ? settings->QuickCode.Height : 0);
    FCompletionList->Popup(CaretLineRect());
}

void TBaseEditFrame::InsertCompletion(const QString& item)
{
    // The word before the caret is replaced by the choice.
    const int64_t end = FMemo->CaretOffset();
    // The word is read again at the moment of the choice, since more may have been typed after the
    // list was opened.
    const TWordBefore token = WordBefore(FMemo, end);
    FMemo->SelectRange(token.Start, end);
    const QString inserted = CompletionInsertText(item, token.Word);
    FMemo->ReplaceSelText(inserted);
    if (inserted.endsWith(QLatin1String("()"))) {
        // A routine: the caret goes between the parentheses, the hint may open.
        FMemo->SetSelStart(FMemo->CaretOffset() - 1);
        if (GetEditorProperties() && GetEditorProperties()->QuickCode.CodeParameters)
            ShowParameterHint();
    }
}

// The caret as a rectangle on the screen, 1 pixel wide and as high as its line, so that the popup
// can be placed by the line and not just by a point.
QRect TBaseEditFrame::CaretLineRect() const
{
    const int64_t caret = FMemo->CaretOffset();
    // Scintilla counts positions in bytes and this class counts characters, so the offset has to
    // be converted before asking for coordinates.
    const long position = long(FMemo->OffsetToPosition(caret));
    const QPoint at(int(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, position)),
                    int(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, position)));
    const auto line = static_cast<unsigned long>(FMemo->OffsetToLine(caret));
    int height = int(FMemo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    // The font's height stands in when the control reports no usable line height.
    if (height <= 0)
        height = FMemo->fontMetrics().height();
    return QRect(FMemo->viewport()->mapToGlobal(at), QSize(1, height));
}

// A point one font height below the top of the caret's line, so that what opens there doesn't
// cover the line being typed.
QPoint TBaseEditFrame::CaretScreenPoint() const
{
    const long position = long(FMemo->OffsetToPosition(FMemo->CaretOffset()));
    return FMemo->mapToGlobal(
        QPoint(int(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, position)),
               int(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, position)) +
                   FMemo->fontMetrics().height()));
}

// -- parameter hint and character picker -----------------------------------------------------

void TBaseEditFrame::ShowParameterHint()
{
    const int64_t caret = FMemo->CaretOffset();
    // At most 8192 characters before the caret are searched for the open parenthesis, so the cost
    // of a hint doesn't grow with the text. A call that was opened further back gets no hint.
    constexpr int64_t Window = 8192;
    const int64_t start = std::max<int64_t>(0, caret - Window);
    const QString head = FMemo->TextRange(start, caret);
    TParameterContext context = FindParameterContext(head, head.size(), Window);
    QStringList signatures;
    // The routine must be found and must have at least one signature. Otherwise a hint that is
    // still open for another call is closed too.
    if (context.Routine.isEmpty() || !GetParameterHint(context.Routine, signatures) || signatures.isEmpty()) {
        CloseParameterHint();
        return;
    }
    // The context was found in the part that was read, so its offset is turned into one of the
    // whole text. With the caret at 10000 the part starts at 1808, and a parenthesis at 8100 in it
    // lies at 9908.
    context.OpenParen += start;
    FHintContext = context;
    if (!FParamHint)
        FParamHint = new TParameterHintPopup(this);
    FParamHint->setFont(FMemo->font());
    // Keeps the signatures with the popup, so RefreshParameterHint can draw another parameter
    // without looking the routine up again.
    FParamHint->setProperty("signatures", signatures);
    FParamHint->ShowHint(ParameterHintHtml(signatures, context.Index, NoParamStr), CaretScreenPoint());
}

// Follows the caret while the hint is open: it closes the hint when the caret has left the call
// and redraws it when the caret is in another parameter. It runs for caret moves and, queued, for
// changes.
void TBaseEditFrame::RefreshParameterHint()
{
    if (!ParameterHintShowing())
        return;
    const int64_t caret = FMemo->CaretOffset();
    // A caret at the parenthesis or before it stands outside the call.
    if (caret <= FHintContext.OpenParen) {
        CloseParameterHint();
        return;
    }
    // Reads from a little before the routine's name, so that the name can be found again. With the
    // parenthesis at 500 and a name of 5 characters the part starts at 431; near the start of the
    // text it starts at 0.
    const int64_t start = FHintContext.OpenParen - FHintContext.Routine.size() - 64 > 0
                              ? FHintContext.OpenParen - FHintContext.Routine.size() - 64
                              : 0;
    const QString part = FMemo->TextRange(start, caret);
    TParameterContext context = FindParameterContext(part, part.size(), part.size());
    // Another open parenthesis means that the caret is now in a different call, for example a
    // nested one, or that text before the call has moved it. The stored signatures may not fit, so
    // the hint closes.
    if (context.Routine.isEmpty() || context.OpenParen + start != FHintContext.OpenParen) {
        CloseParameterHint();
        return;
    }
    // Most caret moves stay within one parameter and need no redraw.
    if (context.Index == FHintContext.Index)
        return;
    FHintContext.Index = context.Index;
    // Drawn at the popup's present place, so the hint doesn't travel along with the caret.
    FParamHint->ShowHint(ParameterHintHtml(FParamHint->property("signatures").toStringList(), context.Index, NoParamStr),
                         FParamHint->pos());
}

void TBaseEditFrame::CloseParameterHint()
{
    // An empty context goes with a closed hint, so no old parenthesis is compared with later.
    FHintContext = TParameterContext{};
    if (FParamHint)
        FParamHint->hide();
}

bool TBaseEditFrame::ParameterHintShowing() const
{
    return FParamHint && FParamHint->isVisible();
}

void TBaseEditFrame::ShowSelectCharacter()
{
    if (!FCharPopup) {
        FCharPopup = new TSelectCharacterPopup(this);
        FCharPopup->OnSelect = [this](QChar c) {
            // The read-only state is tested at the choice, as it may change while the picker is
            // open. The focus goes back to the text in either case.
            if (!FReadOnly)
                FMemo->ReplaceSelText(QString(c));
            FMemo->setFocus();
        };
        FCharPopup->OnClose = [this] { CharPopupClosed(); };
    }
    // The font of the editor's default text.
    FCharPopup->Popup(FMemo->font(), CaretScreenPoint());
}

// Replaces the text from wordStart to wordEnd by the finished template. The offsets have to be
// those of the present text; the keyboard way checks this with ChangeCount before it calls.
void TBaseEditFrame::ApplyTemplate(const TCodeTemplate& codeTemplate, int64_t wordStart, int64_t wordEnd)
{
    // With a database set, its login name is the author; otherwise it is the system user.
    const QString login = FDatabase ? FDatabaseLogin : CurrentUserName();
    FMemo->SelectRange(wordStart, wordEnd);
    // Old markers are turned into new ones first, because ExpandTemplateMarkers knows just the new
    // form.
    const QString code = codeTemplate.OldStyle ? ConvertTemplateMarkers(codeTemplate.Code, false) : codeTemplate.Code;
    QString text = TemplateInsertText(code, codeTemplate.Advanced, login);
    int caret = -1;
    // The case is applied before the markers are filled in, so the clipboard text, the date and
    // the author keep their own case.
    if (!codeTemplate.Advanced)
        text = ExpandTemplateMarkers(ApplyTemplateCase(text, FTemplateCase), QApplication::clipboard()->text(), login,
                                     &caret);
    FMemo->ReplaceSelText(text);
    // The caret offset counts from the start of the inserted text, which is at wordStart. It is -1
    // when the template names no place, and the caret then stays where the replacement left it.
    if (caret >= 0)
        FMemo->SetSelStart(wordStart + caret);
    FTypedCount = 0;
}

void TBaseEditFrame::RunTemplatePopup(bool fromKeyboard, int64_t position)
{
    ++FTemplateRuns;
    // The position can lie outside the text by the time this runs, so it is limited to the text.
    const int64_t end = std::clamp<int64_t>(position, 0, FMemo->TextLength());
    const TWordBefore before = WordBefore(FMemo, end);
    const int64_t start = before.Start;
    const QString& word = before.Word;
    // From the keyboard just a full match of the name counts, without regard to case, and no menu
    // appears. With no match the typed blank stays a blank.
    if (fromKeyboard) {
        if (word.isEmpty())
            return;
        for (const TCodeTemplate& item : std::as_const(FTemplates))
            if (item.Name.compare(word, Qt::CaseInsensitive) == 0) {
                // The control's change report must not change the text: expand right after it.
                const uint64_t seen = FMemo->ChangeCount();
                QMetaObject::invokeMethod(
                    this,
                    [this, item, start, end, seen] {
                        if (FMemo->ChangeCount() == seen)
                            ApplyTemplate(item, start, end);
                    },
                    Qt::QueuedConnection);
                return;
            }
        return;
    }
    if (!FTemplatePopup) {
        FTemplatePopup = Named("TemplatePopup", new QMenu(this));
        // Closing the menu, with or without a choice, starts the typed count anew.
        connect(FTemplatePopup, &QMenu::aboutToHide, this, [this] { FTypedCount = 0; });
    }
    FTemplatePopup->clear();
    // A copy is sorted, so FTemplates keeps its own order for the search by name.
    QList<TCodeTemplate> sorted = FTemplates;
    std::sort(sorted.begin(), sorted.end(),
              [](const TCodeTemplate& a, const TCodeTemplate& b) { return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0; });
    for (const TCodeTemplate& item : std::as_const(sorted)) {
        // The word before the caret limits the menu to the names that begin with it; without a
        // word the menu offers every template.
        if (!word.isEmpty() && !item.Name.startsWith(word, Qt::CaseInsensitive))
            continue;
        // Qt shows what follows the tab in the shortcut column, so the descriptions line up on the
        // right.
        QAction* entry = FTemplatePopup->addAction(item.Name + QLatin1Char('\t') + item.Description);
        // The template is captured as a copy, since the loop's list is gone when the entry is
        // chosen.
        connect(entry, &QAction::triggered, this, [this, item, start, end] { ApplyTemplate(item, start, end); });
    }
    if (FTemplatePopup->isEmpty())
        return;
    const long at = long(FMemo->OffsetToPosition(end));
    FTemplatePopup->popup(FMemo->viewport()->mapToGlobal(
        QPoint(int(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, at)),
               int(FMemo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, at)) + FMemo->fontMetrics().height())));
}

// -- status panels ---------------------------------------------------------------------------

void TBaseEditFrame::SetStatusBar(TStatusBar* bar)
{
    // A null bar just detaches the frame. A control without a tag takes one from its address; the
    // mask keeps the low 31 bits, so the number fits a non-negative int.
    FStatusBar = bar;
    if (!bar)
        return;
    // The tag names the editor that owns a shared bar now.
    if (FMemo->Tag() == 0)
        FMemo->SetTag(int(reinterpret_cast<quintptr>(FMemo) & 0x7FFFFFFF));
    // The bar has to carry this editor's tag before the panels are refreshed, as
    // SetEditStatusPanel ignores an editor that doesn't own the bar.
    setBarTag(bar, FMemo->Tag());
    if (TEditorProperties* settings = GetEditorProperties())
        FMemo->setOverwriteMode(settings->General.ReplaceMode);
    RefreshStatusPanels();
    MacroRecorderChange();
}

void TBaseEditFrame::SetEditStatusPanel(int panel, const QString& text, bool refresh)
{
    // An editor that doesn't own the shared bar writes nothing. Its texts are not stored for later
    // either; RefreshStatusPanels writes the panels again when it takes the bar.
    if (!FStatusBar || barTag(FStatusBar) != FMemo->Tag())
        return;
    // Equal text is skipped, which saves a repaint on caret moves and progress reports that change
    // nothing.
    if (FStatusBar->PanelText(panel) == text)
        return;
    FStatusBar->SetPanelText(panel, text);
    if (refresh)
        FStatusBar->repaint();
}

// Writes panel 3, insert or overwrite, and panel 4, the correction mode. It also removes the error
// line mark, so calling it has an effect beyond the bar.
void TBaseEditFrame::RefreshModePanels()
{
    FMemo->ClearErrorLine();
    TEditorProperties* settings = GetEditorProperties();
    // The shared setting comes before the control's own state, so editors with the same settings
    // show the same mode.
    const bool overwrite = settings ? settings->General.ReplaceMode : FMemo->overwriteMode();
    SetEditStatusPanel(3, overwrite ? Loc("sOverWriteMode2", "Overwrite") : Loc("sInsertMode2", "Insert"), false);
    QString mode;
    if (settings) {
        switch (settings->AutoCorrection.Mode) {
        case TEditorAutoCorrection::scmdHighlight:
            mode = Loc("sHighlighting", "Highlighting");
            break;
        case TEditorAutoCorrection::scmdAuto:
            mode = Loc("sAutoCorrection", "Auto Correction");
            break;
        case TEditorAutoCorrection::scmdNone:
            break;
        }
    }
    SetEditStatusPanel(4, mode, false);
}

// Rewrites panels 1 to 5, needed after the bar has shown another editor. Caret positions are shown
// from 1, so the start of the text reads as 1:1, each number padded to 5 places.
void TBaseEditFrame::RefreshStatusPanels()
{
    const QPoint caret = FMemo->CaretPos();
    FMemo->ClearErrorLine();
    SetEditStatusPanel(1, QString::asprintf("%5d:%5d", caret.x() + 1, caret.y() + 1), false);
    SetEditStatusPanel(2, FModified && FShowModified ? Loc("sModified", "Modified") : QString(), false);
    RefreshModePanels();
    ShowCharsetPanel();
}

void TBaseEditFrame::ShowCharsetPanel()
{
    if (FReadOnly)
        return;
    // An undefined charset is shown as Unicode, the same caption SaveToFile offers in its dialog.
    const QString caption = FCharset == ctUndefined || FCharset == ctUnicode ? QStringLiteral("Unicode (UCS-2)")
                                                                          : GetCharsetTypeCaption(FCharset);
    SetEditStatusPanel(5, caption, false);
}

void TBaseEditFrame::SetCharset(TCharsetType value)
{
    // In a read-only frame the charset stays as it was, and so does the panel.
    if (FReadOnly)
        return;
    FCharset = value;
    ShowCharsetPanel();
}

// -- settings --------------------------------------------------------------------------------

void TBaseEditFrame::ReadFormatterParams(TSQLFormat* format)
{
    // The options are built anew from the settings, but the server type is carried over from the
    // options being replaced.
    if (format)
        format->Options = SQLFormatOptionsFromSettings(GetFormatterOptions(), GetEditorProperties(),
                                                       format->Options.ServerType);
}

void TBaseEditFrame::SetEditorProperties(TEditorProperties* value)
{
    // Null is stored too, but the control then keeps its present look, as there is nothing to
    // apply.
    FEditorProperties = value;
    if (value)
        ApplyEditorSettings();
}

void TBaseEditFrame::SetDatabase(QObject* database, const QString& loginName)
{
    // The login is part of the test, because ApplyTemplate takes the author from it: the same
    // database under another login must pass.
    if (FDatabase == database && FDatabaseLogin == loginName)
        return;
    FDatabase = database;
    FDatabaseLogin = loginName;
    ApplyServerType();
    if (database)
        ApplyEditorSettings();
}

void TBaseEditFrame::ApplyServerType()
{
    // Quoting, name folding and link matching follow the server of the database (the
    // server kind's default without one).
    IServerKind* kind = GetServerKind();
    TSQLUniSyn* syn = FMemo->SyntAnalyzer();
    if (!kind || !syn)
        return;
    auto* database = qobject_cast<TMetaDatabase*>(FDatabase.data());
    syn->SetSQLDialect(kind->GetSQLDialect(database));
    syn->SetServerType(TServerType(kind->GetServerVersionKind(database)));
}

// Brings the control in line with the settings. It may be called repeatedly, and without settings
// it does nothing.
void TBaseEditFrame::ApplyEditorSettings()
{
    TEditorProperties* settings = GetEditorProperties();
    if (!settings)
        return;
    const TEditorGeneral& g = settings->General;
    const TEditorDisplay& d = settings->Display;
    ApplyEditorLook(FMemo, settings);
    FMemo->SetGutterBandVisible(0, IsDebugMode());
    // The numbers are shown when either the plain setting or the automatic option asks for them.
    FMemo->SetGutterBandVisible(1, g.ShowLineNumbers || (g.OptionsEx & TEditorGeneral::soAutoLineNumGutter));
    FMemo->SetGutterBandVisible(2, d.DisplayLineState && !FReadOnly);
    FMemo->setFolding(g.CodeFolding ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, 3);
    FMemo->SetGutterBandVisible(3, g.CodeFolding);
    // Runs after the bands got their own settings, since a hidden gutter overrides all of them.
    for (int band = 0; band < FMemo->GutterBandCount(); ++band)
        if (!d.VisibleGutter)
            FMemo->SetGutterBandVisible(band, false);
    FMemo->setOverwriteMode(g.ReplaceMode);
    // This can switch the marks off but not on; HighlightWords works out the full state at its
    // next run.
    FMisprintsOn = FMisprintsOn && settings->AutoCorrection.Mode != TEditorAutoCorrection::scmdNone;
    RefreshModePanels();
    MacroRecorderChange();
}

void TBaseEditFrame::SetDebugMode(bool value)
{
    // The control's state and the breakpoint band change together, since ApplyEditorSettings later
    // sets the band from the control's state.
    FMemo->SetDebugMode(value);
    FMemo->SetGutterBandVisible(0, value);
}

bool TBaseEditFrame::IsDebugMode() const
{
    return FMemo->DebugMode();
}

void TBaseEditFrame::CaretPosChanged(QPoint pos)
{
    if (OnCaretPosChanged)
        OnCaretPosChanged(FMemo, pos);
}

// -- commands --------------------------------------------------------------------------------

bool TBaseEditFrame::CheckCommand(int command) const
{
    // A command that isn't available at all is refused before the state of the editor is looked
    // at.
    if (!IsCommandAvailable(command))
        return false;
    // The focus can be on the control or on its viewport, and both mean that the user works in the
    // text.
    const bool focused = FMemo->hasFocus() || FMemo->viewport()->hasFocus();
    const bool editable = !FReadOnly;
    // Without copying the text: the first line that holds more than blanks.
    const auto someText = [this] {
        // Stops at the first line with text, so the cost is high just for a long run of blank
        // lines.
        for (int line = 0; line < FMemo->LineCount(); ++line)
            if (!FMemo->LineText(line).trimmed().isEmpty())
                return true;
        return false;
    };
    switch (command) {
    case ecCopy:
    case ecCut:
        // Copy and cut want a selection, and the focus, so that the keys still work in another
        // field of the window.
        return FMemo->SelLength() > 0 && focused;
    case ecPaste:
        return editable && !QApplication::clipboard()->text().isEmpty() && focused;
    case ecSelectCharacter:
    case ecCodeTemplate:
    case ecCodeCompletion:
    case ecCodeParameters:
        return editable && focused;
    case ecLoad:
    case ecReplace:
        // These open a dialog and so ask for an editable text but not for the focus.
        return editable;
    case ecPrint:
    case ecPreview:
        return someText();
    case ecFormat:
        return editable && focused && someText();
    case ecToggleComment:
        return editable && FMemo->TextLength() > 0;
    case ecSearchNext:
        return !FindInfo().FindText.isEmpty();
    case ecSkipMisprint:
    case ecSkipAllMisprints:
    case ecCorrectAllMisprints:
    case ecAddToDictionary:
    case ecCorrectWith:
        return editable && focused;
    default:
        // The toggle commands 0 to 9 form one range of codes. What isn't named above is allowed.
        if (command >= ecToggleBookmark0 && command <= ecToggleBookmark9)
            return focused;
        return true;
    }
}

// Carries out the commands that the control hands to its owner. The result tells whether the
// command was done; loading and saving return what their methods return, so a cancelled dialog
// gives false.
bool TBaseEditFrame::ExtraCommand(int command)
{
    FCommandFlag = true;
    // The owner is asked first and may take the command over. Its result counts just when it sets
    // handled; otherwise the switch goes on as if it had not been asked.
    if (OnExtraCommand) {
        bool result = true;
        bool handled = false;
        OnExtraCommand(command, result, handled);
        if (handled)
            return result;
    }
    switch (command) {
    case ecLoad: {
        // The empty name makes the dialog start in the default folder, and the name chosen there
        // isn't kept here.
        QString name;
        return LoadFromFile(name, true);
    }
    case ecSave: {
        QString name;
        return SaveToFile(name, true, true);
    }
    case ecCodeTemplate: {
        // Nothing inside a comment.
        const int64_t caret = FMemo->CaretOffset();
        // The style of the character before the caret decides, since at the end of a line the
        // caret itself stands on nothing of the comment. At offset 0 the first character is taken.
        const int style = FMemo->StyleAt(std::max<int64_t>(caret - 1, 0));
        if (style == FMemo->SQLStyle(ssComment) && style != 0)
            return true;
        // The list is closed before the template menu opens, so the two popups don't compete for
        // the keyboard.
        CloseCompletionList();
        RunTemplatePopup(false, caret);
        return true;
    }
    case ecCodeCompletion:
        ShowCompletionList();
        return true;
    case ecCodeParameters:
    case ecSelectCharacter:
        // Tested again here, so that a call which didn't pass through the control's check can't
        // change a read-only text.
        if (!CheckCommand(command))
            return false;
        command == ecSelectCharacter ? ShowSelectCharacter() : ShowParameterHint();
        return true;
    case ecToggleComment:
        ToggleComment();
        return true;
    case ecSearch:
        // The engine works with the options Info points to. Find and replace have a set each, so
        // the pointer is changed before the dialog is opened.
        FSearchEngine->Info = &FindInfo();
        FSearchEngine->Find();
        return true;
    case ecSearchNext:
        FSearchEngine->FindNext();
        return true;
    case ecReplace:
        FSearchEngine->Info = &ReplaceInfo();
        FSearchEngine->Replace();
        return true;
    case ecSkipMisprint:
        SkipMisprint(false);
        return true;
    case ecSkipAllMisprints:
        SkipMisprint(true);
        return true;
    case ecCorrectAllMisprints:
        CorrectAllMisprints();
        return true;
    case ecAddToFavoriteQueries:
        AddToFavorites();
        return true;
    case ecBreakpointProperties:
        EditBreakpointProperties();
        return true;
    case ecAddToDictionary:
        AddMisprintToDictionary();
        return true;
    case ecCorrectWith:
        CorrectMisprintWith();
        return true;
    default:
        // Commands unknown here go on to FlavourCommand, whose answer is the result.
        return FlavourCommand(command);
    }
}

void TBaseEditFrame::CommandExecuted(int command)
{
    // 360 and 361 are no commands of the default table; they count as plain editing too.
    static const QList<int> plainEditing = {ecCopy, ecCut, ecPaste, ecUndo, ecRedo, ecBackDeleteChar,
                                            ecDeleteChar, 360, 361, ecWordToggleCase,
                                            ecSelectionUpperCase, ecSelectionLowerCase,
                                            ecSelectionToggleCase};
    // ExtraCommand sets the flag and this clears it again for plain editing, so after a command it
    // tells whether something other than ordinary editing was done last.
    FCommandFlag = !plainEditing.contains(command);
    TEditorProperties* settings = GetEditorProperties();
    if (settings && command >= ecInsertMode && command <= ecToggleInsertMode) {
        // A reference into the settings: the insert mode is stored there, so other editors with
        // the same settings take it over. The toggle command inverts the stored value.
        bool& replace = settings->General.ReplaceMode;
        replace = command == ecInsertMode ? false : command == ecOverwriteMode ? true : !replace;
    }
    // A click in an editor that didn't own the bar has just had the panels rewritten by
    // TakeStatusBar, so there is nothing left to refresh.
    if (command == ecMouseMove && TakeStatusBar())
        return;
    static const QList<int> modeRefresh = {
        ecMouseMove, ecCopy, ecCut, ecPaste, ecUndo, ecRedo, ecBackDeleteChar, ecDeleteChar,
        ecTabKey, 360, 361, ecWordToggleCase, ecSelectionUpperCase, ecSelectionLowerCase,
        ecSelectionToggleCase, ecInsertMode, ecOverwriteMode, ecToggleInsertMode};
    if (modeRefresh.contains(command))
        RefreshModePanels();
}

bool TBaseEditFrame::TakeStatusBar()
{
    // The result tells whether the bar changed hands: false without a bar and false when this
    // editor already owns it.
    if (!FStatusBar || barTag(FStatusBar) == FMemo->Tag())
        return false;
    // A bar shared by several editors shows the one the user works in.
    setBarTag(FStatusBar, FMemo->Tag());
    // The mode may have been switched in another editor meanwhile, so the control takes it from
    // the settings again.
    if (TEditorProperties* settings = GetEditorProperties())
        FMemo->setOverwriteMode(settings->General.ReplaceMode);
    RefreshStatusPanels();
    return true;
}

// -- comments and misprints ------------------------------------------------------------------

void TBaseEditFrame::ToggleComment()
{
    if (FMemo->TextLength() == 0)
        return;
    // The markers come from GetCommentSyntax, so they can differ with the server.
    TCommentSyntax syntax;
    GetCommentSyntax(syntax);
    // A selection is replaced as it is, even when it begins or ends inside a line.
    if (FMemo->SelLength() > 0) {
        FMemo->ReplaceSelText(ToggleCommentText(FMemo->SelText(), syntax));
        return;
    }
    // Without a selection the caret's line is taken as a whole. The caret then goes to the start
    // of the next line, so repeated calls work down the text; on the last line it stays there.
    const int line = FMemo->CaretLine();
    const int64_t start = FMemo->LineOffset(line);
    FMemo->SelectRange(start, start + FMemo->LineLength(line));
    FMemo->ReplaceSelText(ToggleCommentText(FMemo->LineText(line), syntax));
    FMemo->SetCaretPos(QPoint(0, std::min(line + 1, FMemo->LineCount() - 1)));
}

// Collects the right words whose list of misprints holds the word, in the order of the settings.
// One word may have several corrections; the automatic ways take the first, the menu offers them
// all.
QStringList TBaseEditFrame::Corrections(const QString& word) const
{
    QStringList result;
    TEditorProperties* settings = GetEditorProperties();
    if (!settings || word.isEmpty())
        return result;
    const TEditorAutoCorrection& correction = settings->AutoCorrection;
    const Qt::CaseSensitivity cs = correction.IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int32_t i = 0; i < correction.Substitutions.Count(); ++i) {
        const TSubstitution* substitution = correction.Substitutions.GetItem(i);
        for (int32_t j = 0; j < substitution->Misprints.Count(); ++j) {
            const TMisprint* misprint = substitution->Misprints.GetItem(j);
            // An entry marked Ignore is passed over, so it neither marks nor corrects the word.
            if (!misprint->Ignore && AnsiToWide(misprint->Name).compare(word, cs) == 0)
                result << AnsiToWide(substitution->Name);
        }
    }
    return result;
}

bool TBaseEditFrame::IsMisprint(const QString& word) const
{
    // The skipped words are compared with their case, so skipping "Teh" doesn't skip "teh".
    if (FSkippedMisprints.contains(word))
        return false;
    return !Corrections(word).isEmpty();
}

bool TBaseEditFrame::IsVariableMarked(const QString& word) const
{
    return !FVariableNames.isEmpty() && FVariableNames.contains(word, Qt::CaseInsensitive);
}

bool TBaseEditFrame::IsAliasMarked(const QString& word) const
{
    return !FAliasNames.isEmpty() && FAliasNames.contains(word, Qt::CaseInsensitive);
}

void TBaseEditFrame::SetAliasRange(int64_t start, int64_t end)
{
    // The range is in offsets of the whole text with an exclusive end. HighlightWords marks
    // aliases just inside it and none when the end isn't above the start.
    FAliasRangeStart = start;
    FAliasRangeEnd = end;
}

QString TBaseEditFrame::WordAtCaret() const
{
    return FSearchMemo->WordAtCaret();
}

bool TBaseEditFrame::IsMisprintAtCaret() const
{
    return IsMisprint(WordAtCaret());
}

void TBaseEditFrame::ReplaceWordAtCaret(const QString& word)
{
    const QPoint caret = FMemo->CaretPos();
    const int64_t lineStart = FMemo->LineOffset(caret.y());
    qsizetype start = 0;
    qsizetype end = 0;
    WordBounds(FMemo->LineText(caret.y()), caret.x(), start, end);
    // The bounds count within the line, so the line's offset is added. Without a word at the caret
    // the selection is empty and the text is inserted there.
    FMemo->SelectRange(lineStart + start, lineStart + end);
    FMemo->ReplaceSelText(word);
}

// Skipping lasts as long as the frame's own list does. The words are marked anew at once, so the
// underline goes away without waiting for a change.
void TBaseEditFrame::SkipMisprint(bool all)
{
    if (!all) {
        const QString word = WordAtCaret();
        if (!word.isEmpty() && !FSkippedMisprints.contains(word))
            FSkippedMisprints << word;
        HighlightWords();
        return;
    }
    const QString text = FMemo->Text();
    ForEachWord(text, [&](qsizetype start, qsizetype end) {
        const QString word = text.mid(start, end - start);
        // The first skip of a word makes IsMisprint false for its later places, so it enters the
        // list once.
        if (IsMisprint(word) && !FSkippedMisprints.contains(word))
            FSkippedMisprints << word;
    });
    HighlightWords();
}

void TBaseEditFrame::CorrectAllMisprints()
{
    // The words are gathered from a copy of the text before the first change, since the changes
    // would disturb the scan.
    const QString text = FMemo->Text();
    std::vector<std::pair<qsizetype, qsizetype>> words;
    ForEachWord(text, [&](qsizetype start, qsizetype end) {
        if (IsMisprint(text.mid(start, end - start)))
            words.emplace_back(start, end);
    });
    if (words.empty())
        return;
    // One undo step takes all the corrections back together.
    FMemo->beginUndoAction();
    // From the end, so that the offsets before stay valid.
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        FMemo->SelectRange(it->first, it->second);
        // front needs a correction to exist, which IsMisprint has made sure of for each word in
        // the list.
        FMemo->ReplaceSelText(Corrections(text.mid(it->first, it->second - it->first)).front());
    }
    FMemo->endUndoAction();
    HighlightWords();
}

// Position is the offset of the separator just typed. The word before it is read from its line
// and, if it is a misprint, replaced in a queued call by its first correction.
void TBaseEditFrame::AutoCorrectBefore(int64_t position)
{
    const int64_t lineStart = FMemo->LineOffset(FMemo->OffsetToLine(position));
    const QString head = FMemo->TextRange(lineStart, position);
    qsizetype begin = head.size();
    while (begin > 0 && IsSearchWordChar(head.at(begin - 1)))
        --begin;
    const int64_t start = lineStart + begin;
    const QString word = head.mid(begin);
    if (word.isEmpty() || !IsMisprint(word))
        return;
    const QString correction = Corrections(word).front();
    // The control's change report must not change the text: correct right after it.
    const uint64_t seen = FMemo->ChangeCount();
    QMetaObject::invokeMethod(
        this,
        [this, start, position, correction, seen] {
            if (FMemo->ChangeCount() != seen)
                return;
            const int64_t caret = FMemo->CaretOffset();
            FMemo->SelectRange(start, position);
            FMemo->ReplaceSelText(correction);
            // The caret moves by the difference in length. With "teh " typed, start is 0, position
            // 3 and the caret 4; a correction of 4 characters puts it at 4 + 4 - 3 = 5, behind the
            // blank as before.
            FMemo->SetSelStart(caret + correction.size() - (position - start));
        },
        Qt::QueuedConnection);
}

// Marks misprints, aliases and variables in the lines near the visible part. The three flags are
// worked out from the settings at each run, so a changed setting counts without further steps.
void TBaseEditFrame::HighlightWords()
{
    TEditorProperties* settings = GetEditorProperties();
    FMisprintsOn = settings && settings->AutoCorrection.Mode != TEditorAutoCorrection::scmdNone && !FReadOnly;
    FVariablesOn = settings && settings->General.SeekVariables;
    FAliasesOn = settings && settings->General.ResolveAliases;
    std::vector<TStyledRange> ranges;
    const bool aliases = FAliasesOn && !FAliasNames.isEmpty() && FAliasRangeEnd > FAliasRangeStart;
    if (FMisprintsOn || (FVariablesOn && !FVariableNames.isEmpty()) || aliases) {
        // The first visible line is converted to a line of the text, since folded lines make the
        // two differ.
        const int first = int(FMemo->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                                   FMemo->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)));
        const int shown = int(FMemo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)) + 1;
        const int last = std::min(FMemo->LineCount() - 1, first + shown + 10);
        for (int line = std::max(first - 10, 0); line <= last; ++line) {
            const QString text = FMemo->LineText(line);
            const int64_t start = FMemo->LineOffset(line);
            ForEachWord(text, [&](qsizetype i, qsizetype end) {
                const QString word = text.mid(i, end - i);
                // A word gets one style. A misprint comes before an alias and an alias before a
                // variable.
                if (FMisprintsOn && IsMisprint(word))
                    ranges.push_back({start + i, end - i, FMisprintStyle});
                else if (aliases && start + i >= FAliasRangeStart && start + end <= FAliasRangeEnd &&
                         IsAliasMarked(word))
                    ranges.push_back({start + i, end - i, FAliasStyle});
                else if (FVariablesOn && IsVariableMarked(word))
                    ranges.push_back({start + i, end - i, FVariableStyle});
            });
        }
    }
    // The old ranges go in together with the new ones, so the control can tell which marks have
    // gone. FWordRanges must therefore be replaced after the call and not before.
    FMemo->ApplyStyledRanges(ranges, FWordRanges);
    FWordRanges = std::move(ranges);
}

void TBaseEditFrame::Reanalyze()
{
    // With both name lists empty the marking below removes the alias and variable marks, until the
    // names are found again.
    FAliasNames.clear();
    FVariableNames.clear();
    SetEditStatusPanel(FMessagePanel, QString(), true);
    FMemo->Reanalyse();
    HighlightWords();
    SetEditStatusPanel(FMessagePanel, QString(), true);
}

// -- menus -----------------------------------------------------------------------------------

void TBaseEditFrame::BuildEditorMenu()
{
    FEditorMenu = Named("EditorMenu", new QMenu(Loc("sEditorMenu", "Editor Menu"), this));
    // Names without an action are left out, so a menu doesn't need its own test for each entry.
    auto add = [this](QMenu* menu, const char* name) {
        if (TAction* action = FindFrameAction(QString::fromLatin1(name)))
            menu->addAction(action);
    };
    QMenu* markers = FEditorMenu->addMenu(Loc("sMarkers", "Markers"));
    add(markers, "sqlDropMarker");
    add(markers, "sqlCollectMarker");
    add(markers, "sqlSwapMarker");
    FToggleBookmarksMenu = FEditorMenu->addMenu(Loc("sToggleBookmarks", "Toggle Bookmarks"));
    for (int n = 0; n <= 9; ++n)
        FToggleBookmarksMenu->addAction(FindBookmarkAction(n, true));
    // Left empty here, since its entries depend on the bookmarks set; EditorMenuPopup fills it
    // each time.
    FGotoBookmarksMenu = FEditorMenu->addMenu(Loc("sGotoBookmarks", "Go to Bookmarks"));
    add(FEditorMenu, "sqlGotoLine");
    FEditorMenu->addSeparator();
    add(FEditorMenu, "sqlUndo");
    add(FEditorMenu, "sqlRedo");
    FEditorMenu->addSeparator();
    for (const char* name : {"sqlCut", "sqlCopy", "sqlPaste", "sqlSelectAll"})
        add(FEditorMenu, name);
    FEditorMenu->addSeparator();
    for (const char* name : {"sqlSearch", "sqlReplace", "sqlSearchNext", "sqlIncrementalSearch"})
        add(FEditorMenu, name);
    FEditorMenu->addSeparator();
    add(FEditorMenu, "sqlLoadFromFile");
    add(FEditorMenu, "sqlSaveToFile");
    FEditorMenu->addSeparator();
    FQuickCodeMenu = FEditorMenu->addMenu(Loc("sQuickCode", "Quick Code"));
    add(FQuickCodeMenu, "sqlFormatSQL");
    FQuickCodeMenu->addSeparator();
    add(FQuickCodeMenu, "sqlSelCharacter");
    add(FQuickCodeMenu, "sqlToggleComment");
    FQuickCodeMenu->addSeparator();
    for (const char* name : {"sqlLowerCase", "sqlUpperCase", "sqlToggleCase"})
        add(FQuickCodeMenu, name);
    FQuickCodeMenu->addSeparator();
    add(FQuickCodeMenu, "sqlIndent");
    add(FQuickCodeMenu, "sqlUnindent");
    connect(FEditorMenu, &QMenu::aboutToShow, this, [this] { EditorMenuPopup(FEditorMenu); });
    // The key texts added for the open menu are taken off again when it closes.
    connect(FEditorMenu, &QMenu::aboutToHide, this, [this] { DisableFrameActions(); });
}

// Prepares the menu just before it appears: suggestions for a misprint at the caret on top,
// current key texts, bookmark states and the go-to list. The owner's hook comes last and so sees
// the finished menu.
void TBaseEditFrame::EditorMenuPopup(QMenu* menu)
{
    // The suggestions of the last time are taken out first, or they would pile up. deleteLater is
    // used because one of them may still be handling its click.
    for (QAction* item : std::as_const(FSuggestionItems)) {
        FEditorMenu->removeAction(item);
        item->deleteLater();
    }
    FSuggestionItems.clear();
    if (IsMisprintAtCaret()) {
        // The suggestions go before the entry that is first now. As the same entry is used for
        // each insertion, they keep their sorted order.
        QAction* before = FEditorMenu->actions().value(0);
        QStringList suggestions = Corrections(WordAtCaret());
        suggestions.sort(Qt::CaseSensitive);
        suggestions.removeDuplicates();
        for (const QString& suggestion : suggestions) {
            auto* item = new QAction(suggestion, FEditorMenu);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setData(1000);
            connect(item, &QAction::triggered, this, [this, suggestion] { ReplaceWordAtCaret(suggestion); });
            FEditorMenu->insertAction(before, item);
            FSuggestionItems << item;
        }
        if (!suggestions.isEmpty()) {
            // The separator is kept in the same list, so it is removed with the suggestions next
            // time.
            QAction* separator = FEditorMenu->insertSeparator(before);
            FSuggestionItems << separator;
        }
    }
    static const std::pair<int, const char*> texts[] = {
        {ecUndo, "sqlUndo"}, {ecRedo, "sqlRedo"}, {ecCut, "sqlCut"}, {ecCopy, "sqlCopy"},
        {ecPaste, "sqlPaste"}, {ecSelectAll, "sqlSelectAll"},
        {ecIncrementalSearch, "sqlIncrementalSearch"}, {ecGotoLineNumber, "sqlGotoLine"},
        {ecSelectionLowerCase, "sqlLowerCase"}, {ecSelectionUpperCase, "sqlUpperCase"},
        {ecSelectionToggleCase, "sqlToggleCase"}, {ecIndentSelection, "sqlIndent"},
        {ecUnindentSelection, "sqlUnindent"}, {ecToggleComment, "sqlToggleComment"},
        {ecLoad, "sqlLoadFromFile"}, {ecSave, "sqlSaveToFile"}, {ecFormat, "sqlFormatSQL"},
        {ecSelectCharacter, "sqlSelCharacter"}, {ecSearch, "sqlSearch"},
        {ecSearchNext, "sqlSearchNext"}, {ecReplace, "sqlReplace"},
        {ecDropMarker, "sqlDropMarker"}, {ecCollectMarker, "sqlCollectMarker"},
        {ecSwapMarker, "sqlSwapMarker"}};
    for (const auto& [command, name] : texts)
        AddCommandShortcutText(command, FindFrameAction(QString::fromLatin1(name)));
    bool anySet = false;
    for (int n = 0; n <= 9; ++n) {
        // The plain cast relies on CreateActions having made these actions as TsqlCommandAction.
        auto* toggle = static_cast<TsqlCommandAction*>(FindBookmarkAction(n, true));
        SyncCommandAction(toggle);
        toggle->setChecked(FMemo->HasBookmark(n));
        anySet = anySet || FMemo->HasBookmark(n);
    }
    // The actions survive the clearing, as they belong to the frame; QMenu deletes just those it
    // owns itself.
    FGotoBookmarksMenu->clear();
    FGotoBookmarksMenu->addAction(FindFrameAction(QStringLiteral("sqlNextBookmark")));
    FGotoBookmarksMenu->addAction(FindFrameAction(QStringLiteral("sqlPreviousBookmark")));
    bool first = true;
    for (int n = 0; n <= 9; ++n) {
        if (!FMemo->HasBookmark(n))
            continue;
        // The separator appears once, before the first bookmark that is set.
        if (first)
            FGotoBookmarksMenu->addSeparator();
        first = false;
        FGotoBookmarksMenu->addAction(FindBookmarkAction(n, false));
    }
    // Without a bookmark the whole submenu is hidden, next and previous included.
    FGotoBookmarksMenu->menuAction()->setVisible(anySet);
    if (OnEditorPopup)
        OnEditorPopup(menu);
}

void TBaseEditFrame::BuildGutterBagMenu()
{
    FGutterBagMenu =
        Named("GutterBagMenu", new QMenu(Loc("sGutterBagMenu", "Gutter Bag Menu"), this));
    FBagToggleMenu = FGutterBagMenu->addMenu(Loc("sToggleBookmarks", "Toggle Bookmarks"));
    FBagGotoMenu = FGutterBagMenu->addMenu(Loc("sGotoBookmarks", "Go to Bookmarks"));
    // An empty name in this list stands for a separator.
    for (const char* name : {"", "sqlCut", "sqlCopy", "sqlPaste", "", "sqlLowerCase", "sqlUpperCase", "sqlToggleCase",
                             "", "sqlIndent", "sqlUnindent", "", "sqlToggleComment"}) {
        if (!*name)
            FGutterBagMenu->addSeparator();
        else
            FGutterBagMenu->addAction(FindFrameAction(QString::fromLatin1(name)));
    }
    connect(FGutterBagMenu, &QMenu::aboutToHide, this, [this] { DisableFrameActions(); });
}

void TBaseEditFrame::PrepareGutterBagMenu(const QList<int>& bookmarks, bool selection)
{
    // Refills the two submenus for the given bookmark numbers. The clicked part of the gutter
    // decides what is left: without bookmarks both submenus are hidden, without a selection the
    // editing entries are.
    FBagToggleMenu->clear();
    FBagGotoMenu->clear();
    const bool any = !bookmarks.isEmpty();
    FBagToggleMenu->menuAction()->setVisible(any);
    FBagGotoMenu->menuAction()->setVisible(any);
    if (any) {
        FBagGotoMenu->addAction(FindFrameAction(QStringLiteral("sqlNextBookmark")));
        FBagGotoMenu->addAction(FindFrameAction(QStringLiteral("sqlPreviousBookmark")));
        FBagGotoMenu->addSeparator();
        for (int n : bookmarks) {
            if (TAction* toggle = FindBookmarkAction(n, true)) {
                // The numbers passed in are bookmarks that are set, so the toggle is shown checked
                // and a click means removing it.
                toggle->setChecked(true);
                FBagToggleMenu->addAction(toggle);
            }
            if (TAction* go = FindBookmarkAction(n, false))
                FBagGotoMenu->addAction(go);
        }
    }
    // The submenus follow the bookmarks, and everything else, separators included, follows the
    // selection.
    const QList<QAction*> items = FGutterBagMenu->actions();
    for (QAction* item : items)
        if (item != FBagToggleMenu->menuAction() && item != FBagGotoMenu->menuAction())
            item->setVisible(selection);
    if (selection) {
        static const std::pair<int, const char*> texts[] = {
            {302, "sqlCut"}, {301, "sqlCopy"}, {303, "sqlPaste"}, {366, "sqlLowerCase"}, {365, "sqlUpperCase"},
            {367, "sqlToggleCase"}, {350, "sqlIndent"}, {351, "sqlUnindent"}, {1011, "sqlToggleComment"}};
        for (const auto& [command, name] : texts)
            AddCommandShortcutText(command, FindFrameAction(QString::fromLatin1(name)));
    }
}

// Sets visibility and enabling of the actions from the present state. It runs on the action list's
// update and once more right before the context menu opens.
void TBaseEditFrame::FrameActionsUpdate()
{
    TAction* cut = FindFrameAction(QStringLiteral("sqlCut"));
    const bool editable = !FReadOnly;
    cut->setVisible(editable);
    for (const char* name : {"sqlPaste", "sqlLoadFromFile", "sqlReplace"})
        FindFrameAction(QString::fromLatin1(name))->setVisible(editable);
    if (FQuickCodeMenu)
        FQuickCodeMenu->menuAction()->setVisible(editable);
    FindFrameAction(QStringLiteral("sqlReplace"))->setEnabled(editable);
    FindFrameAction(QStringLiteral("sqlSearchNext"))->setEnabled(!FindInfo().FindText.isEmpty());
    // Recording only while the frame is on the shown page of every page control around it.
    bool onShownPages = true;
    // Goes up through the parents. A stacked widget whose current page isn't the one this frame
    // lies in means that the frame is hidden behind another page, and one such level is enough.
    for (QWidget* child = this; child && child->parentWidget(); child = child->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget()); stack && stack->currentWidget() != child) {
            onShownPages = false;
            break;
        }
    }
    // The toolbar is refreshed just when the state changes, as this method runs often.
    if (FMacroRecord->isEnabled() != onShownPages) {
        FMacroRecord->setEnabled(onShownPages);
        MacroRecorderChange();
    }
    FindFrameAction(QStringLiteral("sqlCopy"))->setEnabled(FMemo->IsCommandEnabled(ecCopy));
    FindFrameAction(QStringLiteral("sqlPaste"))->setEnabled(FMemo->IsCommandEnabled(ecPaste));
    cut->setEnabled(FMemo->IsCommandEnabled(ecCut));
}

// -- macros ----------------------------------------------------------------------------------

void TBaseEditFrame::RecordMacro()
{
    // Starts or stops, depending on whether a recording runs, so one command and two buttons can
    // share it.
    if (FMemo->MacroRecording())
        FMemo->StopMacroRecording();
    else
        FMemo->StartMacroRecording();
    MacroRecorderChange();
}

void TBaseEditFrame::PlayMacro()
{
    // A macro isn't played into its own recording, and there must be one to play. The buttons are
    // refreshed in either case.
    if (!FMemo->MacroRecording() && FMemo->HasMacro())
        FMemo->PlayMacro();
    MacroRecorderChange();
}

void TBaseEditFrame::MacroRecorderChange()
{
    // During construction the buttons don't exist yet, and calls that come so early end here.
    if (!FTbExecute)
        return;
    const bool recording = FMemo->MacroRecording();
    FTbExecute->setEnabled(FMacroRecord->isEnabled() && FMemo->HasMacro() && !recording);
    FMacroExecute->setEnabled(FMemo->HasMacro() && !recording);
    FTbRecord->setChecked(recording);
    FTbStop->setEnabled(recording && FMacroRecord->isEnabled());
    // The key texts and tooltips below belong to the bar's buttons, which aren't shown without a
    // status bar.
    if (!FStatusBar)
        return;
    AddCommandShortcutText(ecStartMacroRecording, FMacroRecord);
    AddCommandShortcutText(ecPlayMacro, FMacroExecute);
    const auto withKey = [](const QString& hint, TAction* action) {
        const QList<TShortCut> keys = action->SecondaryShortCuts();
        // The primary shortcut is preferred, then the first secondary one. Without both the value
        // is 0 and the hint stays without a key.
        const TShortCut first = action->ShortCut() ? TShortCut(action->ShortCut()) : keys.value(0);
        return first ? hint + QStringLiteral(" (") + ShortCutToText(first) + QLatin1Char(')') : hint;
    };
    FTbExecute->setToolTip(withKey(ActionShortHint(FMacroExecute->text()), FMacroExecute));
    FTbRecord->setToolTip(withKey(ActionShortHint(FMacroRecord->text()), FMacroRecord));
    // Names the record action's key, because the same command also stops the recording.
    FTbStop->setToolTip(withKey(Loc("sStopMacroRecording", "Stop Macro Recording"), FMacroRecord));
    // Moves the macro bar into panel 0 when it isn't there yet, so repeated calls change nothing.
    // From then on the bar's parent may be outside this frame, which the destructor takes care of.
    if (FStatusBar->PanelCount() > 0 && FStatusBar->PanelControl(0) != FMacroBar) {
        FStatusBar->SetPanelControl(0, FMacroBar);
        FMacroBar->show();
        FMacroBar->raise();
    }
}

// -- gutter and go to line -------------------------------------------------------------------

void TBaseEditFrame::GutterClicked(int band, int line)
{
    FMemo->SetCaretPos(QPoint(0, line));
}

bool TBaseEditFrame::AskLineNumber(const QString& caption, QString& value)
{
    return InputQueryText(caption, Loc("sEnterLineNum", "Enter line number"), value);
}

void TBaseEditFrame::GotoLineNumber()
{
    if (FMemo->TextLength() == 0)
        return;
    // The action's text serves as title of the box, without blanks at its end.
    QString caption = FindFrameAction(QStringLiteral("sqlGotoLine"))->text();
    while (caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    // Lines are shown from 1 and counted from 0 inside, hence the + 1 here and the - 1 when the
    // caret is set.
    QString value = QString::number(FMemo->CaretLine() + 1);
    if (!AskLineNumber(caption, value))
        return;
    int line = 0;
    if (!ClampLineNumber(value, FMemo->LineCount(), line))
        return;
    FMemo->SetCaretPos(QPoint(0, line - 1));
}

// -- find and replace ------------------------------------------------------------------------

bool TBaseEditFrame::ShowFindDialog()
{
    TfmBaseFindText dialog(this);
    PrepareSearchDialog(&dialog);
    const int result = dialog.exec();
    // Two of the dialog's results let the engine go on; any other ends the search.
    return result == 1 || result == 8;
}

bool TBaseEditFrame::ShowReplaceDialog(const QString& findText, bool selectionOnly)
{
    TSearchInfo& info = ReplaceInfo();
    // The options are set before the dialog is made and prepared, so it opens with them. The scope
    // is the entire text unless the setting to find the text at the cursor is on.
    info.SelectedOnly = selectionOnly ? 1 : 0;
    TEditorProperties* settings = GetEditorProperties();
    const bool atCursor = settings && (settings->General.AdditionalOptions & TEditorGeneral::smeoFindTextAtCursor);
    info.EntireScope = atCursor ? 0 : 1;
    TfmBaseReplaceText dialog(this);
    dialog.SetFindText(findText);
    PrepareSearchDialog(&dialog);
    return dialog.exec() != 2;
}

// -- events ----------------------------------------------------------------------------------

namespace {

// The keys the completion list chooses with; the others go on to the editor.
bool IsCompletionListKey(const QKeyEvent& key)
{
    // A modifier pressed alone stays with the list. It comes before other keys, and closing the
    // list then would make Shift with a letter impossible while it is open.
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        break;
    }
    // With Ctrl, Alt or Meta even the arrow keys belong to the editor, so Ctrl+End closes the list
    // and moves the caret in the text.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
        return true;
    default:
        return false;
    }
}

} // namespace

// While a popup is open the window's shortcuts don't fire by themselves, so they are looked for
// here. True means that the key was used up; on false the caller sends it to the text.
bool TBaseEditFrame::RunWindowShortcut(const QKeyEvent& key)
{
    const TShortCut shortCut = KeyCombinationToShortCut(key.keyCombination());
    if (shortCut == scNone)
        return false;
    // The shortcut router is asked first, and the actions are searched when it doesn't take the
    // key.
    if (TShortcutRouter* router = TShortcutRouter::Find(FMemo); router && router->Route(shortCut, FMemo))
        return true;
    // The window's own actions, as Qt matches them while the window is active.
    const QKeySequence sequence(key.keyCombination());
    for (QWidget* w = FMemo; w; w = w->parentWidget()) {
        for (QAction* action : w->actions()) {
            // A shortcut limited to its widget counts on the control itself but not on the widgets
            // around it.
            if (action->shortcutContext() == Qt::WidgetShortcut && w != FMemo)
                continue;
            if (!action->shortcuts().contains(sequence))
                continue;
            // The action's state may be out of date, so it is updated before isEnabled is asked.
            if (auto* own = qobject_cast<TAction*>(action))
                own->Update();
            // A disabled action ends the search as well; an action further up with the same key
            // isn't tried.
            if (!action->isEnabled())
                return false;
            action->trigger();
            return true;
        }
        // Stops at the window that holds the editor, so actions of a window behind it aren't
        // reached.
        if (w->isWindow())
            break;
    }
    return false;
}

bool TBaseEditFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FCompletionList && FMemo && event->type() == QEvent::KeyPress) {
        // What is typed while the list is open goes on into the text, and the list follows
        // the word; the list keeps its keys to choose with.
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool backspace = key->key() == Qt::Key_Backspace;
        const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (backspace || printable) {
            const bool word = backspace || IsCompletionWordChar(text.at(0), false);
            // A character that ends the word closes the list before the text sees it (a dot
            // may start the next list); within the word the open list filters anew.
            if (!word)
                FCompletionList->hide();
            // A new event with the same key goes to the text. The original stays with the list and
            // is reported as handled below.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), text, key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(FMemo, &copy);
            // The typed character may itself have closed the list through EditMChange, and then it
            // must not be opened again here.
            if (word && FCompletionList->isVisible())
                ShowCompletionList();
            return true;
        }
        if (!IsCompletionListKey(*key)) {
            // Any other key closes the list and does what it does in the text: a window's
            // shortcut (F9 runs) or an editor command (Ctrl+End).
            FCompletionList->hide();
            if (!RunWindowShortcut(*key)) {
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), text, key->isAutoRepeat(), key->count());
                QCoreApplication::sendEvent(FMemo, &copy);
            }
            return true;
        }
    }
    if (FMemo && (watched == FMemo || watched == FMemo->viewport())) {
        // In the middle of a chord of several strokes the key belongs to the chord, so it goes to
        // the control untouched.
        if (event->type() == QEvent::KeyPress && !FMemo->ChordPending()) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Escape closes an open hint and does nothing else; a second Escape reaches the text.
            if (key->key() == Qt::Key_Escape && ParameterHintShowing()) {
                CloseParameterHint();
                return true;
            }
            const TShortCut shortCut = KeyCombinationToShortCut(key->keyCombination());
            const int command = shortCut ? FMemo->KeyToCommand(shortCut) : 0;
            if (command > ecNone && command <= ecLastMemoCommand) {
                // Handled here and not by the control, so that the frame's own box for the line
                // number opens.
                if (command == ecGotoLineNumber) {
                    GotoLineNumber();
                    return true;
                }
                if (command == ecTabKey && FMemo->SelLength() > 0) {
                    // Tab with a selection indents it.
                    FMemo->ExecCommand(ecIndentSelection);
                    return true;
                }
            }
        } else if (event->type() == QEvent::FocusIn) {
            // The editor that gets the keyboard takes over a shared status bar.
            TakeStatusBar();
        } else if (event->type() == QEvent::FocusOut) {
            CloseParameterHint();
            // The list due after the last keystroke is not shown where the keys no longer go.
            FCompletionTimer.stop();
        } else if (event->type() == QEvent::MouseButtonPress && watched == FMemo->viewport() &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The caret moved by the mouse.
            CommandExecuted(ecMouseMove);
        } else if (event->type() == QEvent::ContextMenu && FEditorMenu) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // The state is refreshed first, since the clipboard and the selection may have changed
            // since the last update.
            FrameActionsUpdate();
            FEditorMenu->popup(menuEvent->globalPos());
            return true;
        }
    }
    return TBaseFrame::eventFilter(watched, event);
}

bool TBaseEditFrame::event(QEvent* event)
{
    // Progress of the loading worker arrives here in the thread of the window, so LoaderReport may
    // touch widgets. LoaderFinished calls LoaderReport directly and so isn't held back by the
    // flag.
    if (EventTypeMessage(event->type()) == WM_WORKERPROGRESS) {
        const auto* message = static_cast<TMessageEvent*>(event);
        // Reports still queued when the load has ended are stale.
        if (!FLoadFinished)
            LoaderReport(int(message->WParam), message->LParam, message->Text);
        return true;
    }
    return TBaseFrame::event(event);
}

void TBaseEditFrame::ShowError(const QString& message)
{
    ErrorMessage(message);
}

// -- files -----------------------------------------------------------------------------------

QString TBaseEditFrame::TempFileName() const
{
    return FTempFile ? FTempFile->fileName() : QString();
}

namespace {

void FillDialogCharsets(TCustomDlg& dialog)
{
    // Captions already in the dialog's list aren't added twice.
    for (const TCharsetCaptionItem& item : FillCharsetCaptionList(true))
        if (!dialog.CharsetList().contains(item.Caption))
            dialog.CharsetList() << item.Caption;
}

} // namespace

// charsetCaption goes in as the proposal and comes out as the choice. After a cancel, fileName and
// charsetCaption keep their values.
bool TBaseEditFrame::ExecuteOpenDialog(QString& fileName, const QString& folder, QString& charsetCaption)
{
    TCodePageOpenDlg dialog(this);
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.SetTitle(Loc("sOpenSQLFile", "Open SQL File"));
    dialog.SetDefaultExt(QStringLiteral("SQL"));
    dialog.SetFilter(QStringLiteral("SQL Files (*.sql, *zsql)|*.sql;*.zsql|Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    dialog.SetInitialDir(folder);
    FillDialogCharsets(dialog);
    if (!charsetCaption.isEmpty())
        dialog.SetCharsetName(charsetCaption);
    if (!dialog.Execute())
        return false;
    fileName = dialog.FileName();
    charsetCaption = dialog.CharsetName();
    return true;
}

bool TBaseEditFrame::ExecuteSaveDialog(QString& fileName, const QString& folder, bool overwritePrompt,
                                       QString& charsetCaption, bool& dontAddBOM)
{
    TCodePageSaveDlg dialog(this);
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.SetDefaultExt(QStringLiteral("sql"));
    dialog.SetFilter(QStringLiteral(
        "SQL scripts (*.sql)|*.sql|Compressed SQL (*.zsql)|*.zsql|Text files (*.txt)|*.txt|All files (*.*)|*.*"));
    dialog.SetInitialDir(folder);
    dialog.SetFileName(fileName);
    FillDialogCharsets(dialog);
    dialog.SetCharsetName(charsetCaption);
    dialog.SetDontAddBOM(dontAddBOM);
    dialog.OnShow = [overwritePrompt](QFileDialog* files) {
        // Qt's option is the reverse of the parameter: it switches the question off.
        files->setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
        // Another file type keeps the name up to its first full stop with the type's extension.
        QObject::connect(files, &QFileDialog::filterSelected, files, [files](const QString& filter) {
            // The field is found by the object name it has in Qt's own file dialog. In a dialog
            // without such a field the pointer is null and the name stays as typed.
            auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
            // Takes the part after the last parenthesis, so "Text files (*.txt)" gives "*.txt". Of
            // several patterns separated by blanks the first is used.
            const QString pattern = filter.mid(open + 1).chopped(filter.endsWith(QLatin1Char(')')) ? 1 : 0);
            if (edit && !edit->text().isEmpty())
                edit->setText(ChangeSaveFileType(edit->text(), pattern.section(QLatin1Char(' '), 0, 0)));
        });
    };
    if (!dialog.Execute())
        return false;
    fileName = dialog.FileName();
    charsetCaption = dialog.CharsetName();
    dontAddBOM = dialog.DontAddBOM();
    return true;
}

bool TBaseEditFrame::SelectCodePage(QIODevice* stream, QObject* database, bool acceptUnicode, TCharsetType& charset)
{
    TfmBaseSelectCodePage dialog(this);
    dialog.SetDatabaseCharset(database);
    // The stream has to be set before the detected charset is asked for.
    dialog.SetStream(stream);
    // When the caller accepts Unicode and it was detected, the user isn't asked at all.
    if (dialog.DetectedCharset() == ctUnicode && acceptUnicode) {
        charset = ctUnicode;
        return true;
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    charset = dialog.SelectedCharset();
    // An accepted dialog without a usable charset counts as no choice.
    return charset != ctUndefined;
}

// Tells the worker to stop. FInterrupted makes LoaderFinished drop the text it may still deliver.
// With wait the call blocks until the worker has ended; without it the end is reported later.
// Nothing happens when no load is running.
void TBaseEditFrame::StopLoading(bool wait)
{
    if (!FEncodeThread || FLoadFinished)
        return;
    FEncodeThread->Terminate();
    FInterrupted = true;
    if (wait)
        FEncodeThread->WaitFor();
}

// Returns as soon as the worker is started: true means that the load began, not that the text is
// there. The end is reported by OnLoadFinished. With ask, false means that the dialog was
// cancelled; fileName receives the chosen name.
bool TBaseEditFrame::LoadFromFile(QString& fileName, bool ask, const QString& defaultFolder, TCharsetType charset)
{
    if (FEncodeThread) {
        // An earlier load must have ended before its thread object is destroyed and the flags are
        // set anew.
        StopLoading(true);
        FEncodeThread.reset();
    }
    FLoadFailed = false;
    bool manual = false;
    TEditorProperties* settings = GetEditorProperties();
    if (ask) {
        QString folder = QFileInfo(fileName).path();
        // A name without a folder gives no place to start in, so the default folder is used.
        if (fileName.isEmpty() || !fileName.contains(QLatin1Char('/')))
            folder = defaultFolder;
        QString caption;
        // The charset of the last opened file is proposed for the first dialog of this frame;
        // later dialogs start without a proposal.
        if (FFirstOpen && settings && !settings->GetLastOpenFileCharsetName().isEmpty())
            caption = QString::fromUtf8(settings->GetLastOpenFileCharsetName());
        FFirstOpen = false;
        if (!ExecuteOpenDialog(fileName, folder, caption))
            return false;
        BeforeLoadFile(fileName);
        charset = CharsetTypeFromCaption(caption);
        // One caption of the list means that the user picks the charset by hand. The worker is
        // told so and asks through OnSelectCharset.
        manual = caption == QLatin1String(TEditorProperties::SelectCharsetManually);
        if (!caption.isEmpty() && settings)
            settings->SetLastOpenFileCharsetName(caption.toUtf8());
    } else {
        BeforeLoadFile(fileName);
    }
    if (OnChanging && FUpdateCount == 0)
        OnChanging(this);
    // The previous decompressed copy goes with the next load.
    FTempFile.reset();
    FLoadFileName = fileName;
    FEncodeThread = std::make_unique<TEncodeThread>(this, charset, manual, fileName, HasProgressBar());
    // The worker hands over its stream and gets the charset chosen in the dialog. Unicode isn't
    // accepted without asking here.
    FEncodeThread->OnSelectCharset = [this](QIODevice* stream, TCharsetType& chosen) {
        return SelectCodePage(stream, FDatabase, false, chosen);
    };
    FEncodeThread->OnTerminate = [this](TThread*) { LoaderFinished(); };
    // The flags and both callbacks are set before Start, since a short file may be finished at
    // once.
    FLoadFinished = false;
    FInterrupted = false;
    FLoading = true;
    FEncodeThread->Start();
    return true;
}

// Takes over the worker's results: state, temporary file, text and charset, in that order. After
// an interruption the text and charset are left out, so the editor keeps what it had.
void TBaseEditFrame::LoaderFinished()
{
    TEncodeThread* thread = FEncodeThread.get();
    if (!thread)
        return;
    FLoading = false;
    FLoadFinished = true;
    FLoadFailed = thread->Failed();
    // The temporary file passes to the frame, so it outlives the thread object and TempFileName
    // can name it. The next load or the destructor removes it.
    FTempFile = thread->TakeTempFile();
    if (!FInterrupted) {
        FCharsetChosen = thread->CharsetChosen();
        if (thread->Loaded()) {
            // The whole text goes into the control in one step.
            SetText(thread->TakeText());
            // Set after the text, so the status bar names the charset of the text now shown.
            SetCharset(thread->Charset());
        }
    }
    // The closing report is made here, with 1 and the error text or with 0 for success.
    if (FLoadFailed)
        LoaderReport(lrEnd, 1, thread->ErrorText());
    else
        LoaderReport(lrEnd, 0, QString());
    if (OnLoadFinished)
        OnLoadFinished(this);
}

void TBaseEditFrame::LoaderReport(int code, intptr_t value, const QString& text)
{
    switch (code) {
    case lrStart:
        // The cancel button appears just when there is progress to show.
        FWaiting->SetCancelVisible(HasProgressBar());
        FWaiting->ShowWaiting(Loc("sLoadingScript", "Loading script from file..."));
        break;
    case lrPosition:
        // A progress bar counts in int, so a larger value is cut to the largest int; 3000000000
        // becomes 2147483647. The range below is cut in the same way.
        if (FProgressBar)
            FProgressBar->setValue(int(std::min<intptr_t>(value, std::numeric_limits<int>::max())));
        break;
    case lrStatus:
        // The panel has room for one line, so the text ends at its first break. Value 0 clears the
        // panel.
        SetEditStatusPanel(FMessagePanel, value ? text.section(QLatin1Char('\n'), 0, 0) : QString(), true);
        break;
    case lrRange:
        if (FProgressBar) {
            FProgressBar->setRange(0, int(std::min<intptr_t>(value, std::numeric_limits<int>::max())));
            FProgressBar->setValue(0);
            FProgressBar->show();
        }
        break;
    case lrEnd:
        if (FProgressBar)
            FProgressBar->hide();
        FWaiting->HideWaiting();
        // The interruption is tested first, so a load stopped by the user isn't shown as an error
        // even if the worker reports one.
        if (FInterrupted) {
            SetEditStatusPanel(FMessagePanel, Loc("sInterrupted", "Interrupted by user!"), true);
        } else if (value <= 0) {
            SetEditStatusPanel(FMessagePanel, QString(), true);
        } else {
            SetEditStatusPanel(FMessagePanel,
                               LocalizeFormat(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"), {text}), true);
            ShowError(text);
        }
        break;
    default:
        break;
    }
}

// Writes the text to fileName. With ask the dialog supplies name, charset and byte order mark;
// without it the present charset and the setting are used. False means that the dialog was
// cancelled or that writing failed.
bool TBaseEditFrame::SaveToFile(QString& fileName, bool ask, bool overwritePrompt, const QString& defaultFolder)
{
    TCharsetType charset = FCharset;
    TEditorProperties* settings = GetEditorProperties();
    bool byteOrderMark = !(settings && settings->General.DontAddBOM);
    if (ask) {
        QString folder = QFileInfo(fileName).path();
        if (fileName.isEmpty() || !fileName.contains(QLatin1Char('/')))
            folder = defaultFolder;
        bool dontAddBOM = settings && settings->General.DontAddBOM;
        QString caption;
        // The charset of the last save is proposed just for the first save of a text whose own
        // charset is unknown. Otherwise the dialog starts with the charset of the text.
        if (FFirstSave && FCharset == ctUndefined && settings && !settings->GetLastSaveFileCharsetName().isEmpty()) {
            caption = QString::fromUtf8(settings->GetLastSaveFileCharsetName());
            dontAddBOM = !settings->LastSaveByteOrderMark;
        } else {
            caption = FCharset == ctUndefined || FCharset == ctUnicode ? QStringLiteral("Unicode (UCS-2)")
                                                                    : GetCharsetTypeCaption(FCharset);
        }
        FFirstSave = false;
        if (!ExecuteSaveDialog(fileName, folder, overwritePrompt, caption, dontAddBOM))
            return false;
        // The choice in the dialog becomes the setting for later saves, also for those without a
        // dialog.
        if (settings)
            settings->General.DontAddBOM = dontAddBOM;
        charset = CharsetTypeFromCaption(caption);
        if (!caption.isEmpty() && settings) {
            settings->SetLastSaveFileCharsetName(caption.toUtf8());
            settings->LastSaveByteOrderMark = !dontAddBOM;
        }
        byteOrderMark = !dontAddBOM;
    }
    try {
        if (IsCompressedScriptName(fileName)) {
            // Saving to the same compressed file again keeps its level and volume size. Another
            // name, or a header without a volume size, starts with level 1 and the default size.
            if (fileName != FCompressedFileName || FCompressedHeader.VolumeSize < 1) {
                FCompressedHeader = TCompressedSaveHeader{1, DefaultCompressedVolumeSize};
                FCompressedFileName = fileName;
            }
            SaveCompressedEditorFile(fileName, GetText(), charset, FCompressedHeader.Level, FCompressedHeader.VolumeSize);
        } else {
            SaveEditorFile(fileName, GetText(), charset, byteOrderMark);
        }
    } catch (const std::exception& e) {
        // The old file stays; the text stays modified.
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    // The charset is taken over after the file has been written, so a failed save leaves the old
    // one in place.
    SetCharset(charset);
    return true;
}

} // namespace harlock
