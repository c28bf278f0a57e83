// The memo's own commands (ids 1-999) and the key routing through the key mapping.
#include "widgets/memo/SyntaxMemo.h"

#include "widgets/memo/EditorCommands.h"

#include <QHash>
#include <QKeyEvent>

#include <algorithm>

namespace harlock {

namespace {

// Commands that are one Scintilla message.
const QHash<int, int>& messageCommands()
{
    // Built once, on the first call. The selecting variants are keyed by adding ecSelect or
    // ecColumnSelect to the plain id, so a new movement needs one entry for each variant it
    // offers. An id listed here counts as enabled without a look at the switch in
    // IsCommandEnabled, and ExecCommand sends its message without arguments and returns before its
    // own switch, so a case there for the same id would not run.
    static const QHash<int, int> table = {
        {ecLeft, QsciScintillaBase::SCI_CHARLEFT},
        {ecRight, QsciScintillaBase::SCI_CHARRIGHT},
        {ecUp, QsciScintillaBase::SCI_LINEUP},
        {ecDown, QsciScintillaBase::SCI_LINEDOWN},
        {ecWordLeft, QsciScintillaBase::SCI_WORDLEFT},
        {ecWordRight, QsciScintillaBase::SCI_WORDRIGHT},
        {ecBeginOfLine, QsciScintillaBase::SCI_HOME},
        {ecEndOfLine, QsciScintillaBase::SCI_LINEEND},
        {ecPageUp, QsciScintillaBase::SCI_PAGEUP},
        {ecPageDown, QsciScintillaBase::SCI_PAGEDOWN},
        {ecTopOfPage, QsciScintillaBase::SCI_STUTTEREDPAGEUP},
        {ecBottomOfPage, QsciScintillaBase::SCI_STUTTEREDPAGEDOWN},
        {ecBeginOfText, QsciScintillaBase::SCI_DOCUMENTSTART},
        {ecEndOfText, QsciScintillaBase::SCI_DOCUMENTEND},
        {ecFirstChar, QsciScintillaBase::SCI_VCHOME},
        {ecLastChar, QsciScintillaBase::SCI_LINEENDDISPLAY},
        {ecLeftUp, QsciScintillaBase::SCI_CHARLEFT},
        {ecSelect + ecLeft, QsciScintillaBase::SCI_CHARLEFTEXTEND},
        {ecSelect + ecRight, QsciScintillaBase::SCI_CHARRIGHTEXTEND},
        {ecSelect + ecUp, QsciScintillaBase::SCI_LINEUPEXTEND},
        {ecSelect + ecDown, QsciScintillaBase::SCI_LINEDOWNEXTEND},
        {ecSelect + ecWordLeft, QsciScintillaBase::SCI_WORDLEFTEXTEND},
        {ecSelect + ecWordRight, QsciScintillaBase::SCI_WORDRIGHTEXTEND},
        {ecSelect + ecBeginOfLine, QsciScintillaBase::SCI_HOMEEXTEND},
        {ecSelect + ecEndOfLine, QsciScintillaBase::SCI_LINEENDEXTEND},
        {ecSelect + ecPageUp, QsciScintillaBase::SCI_PAGEUPEXTEND},
        {ecSelect + ecPageDown, QsciScintillaBase::SCI_PAGEDOWNEXTEND},
        {ecSelect + ecTopOfPage, QsciScintillaBase::SCI_STUTTEREDPAGEUPEXTEND},
        {ecSelect + ecBottomOfPage, QsciScintillaBase::SCI_STUTTEREDPAGEDOWNEXTEND},
        {ecSelect + ecBeginOfText, QsciScintillaBase::SCI_DOCUMENTSTARTEXTEND},
        {ecSelect + ecEndOfText, QsciScintillaBase::SCI_DOCUMENTENDEXTEND},
        {ecSelect + ecFirstChar, QsciScintillaBase::SCI_VCHOMEEXTEND},
        {ecSelect + ecLastChar, QsciScintillaBase::SCI_LINEENDDISPLAYEXTEND},
        {ecSelect + ecLeftUp, QsciScintillaBase::SCI_CHARLEFTEXTEND},
        {ecColumnSelect + ecLeft, QsciScintillaBase::SCI_CHARLEFTRECTEXTEND},
        {ecColumnSelect + ecRight, QsciScintillaBase::SCI_CHARRIGHTRECTEXTEND},
        {ecColumnSelect + ecUp, QsciScintillaBase::SCI_LINEUPRECTEXTEND},
        {ecColumnSelect + ecDown, QsciScintillaBase::SCI_LINEDOWNRECTEXTEND},
        {ecColumnSelect + ecBeginOfLine, QsciScintillaBase::SCI_HOMERECTEXTEND},
        {ecColumnSelect + ecEndOfLine, QsciScintillaBase::SCI_LINEENDRECTEXTEND},
        {ecColumnSelect + ecPageUp, QsciScintillaBase::SCI_PAGEUPRECTEXTEND},
        {ecColumnSelect + ecPageDown, QsciScintillaBase::SCI_PAGEDOWNRECTEXTEND},
        {ecColumnSelect + ecFirstChar, QsciScintillaBase::SCI_VCHOMERECTEXTEND},
        {ecColumnSelect + ecLastChar, QsciScintillaBase::SCI_LINEENDRECTEXTEND},
        {ecColumnSelect + ecLeftUp, QsciScintillaBase::SCI_CHARLEFTRECTEXTEND},
        {ecSelectAll, QsciScintillaBase::SCI_SELECTALL},
        {ecDelete, QsciScintillaBase::SCI_CLEAR},
        {ecScrollUp, QsciScintillaBase::SCI_LINESCROLLUP},
        {ecScrollDown, QsciScintillaBase::SCI_LINESCROLLDOWN},
        {ecBackDeleteChar, QsciScintillaBase::SCI_DELETEBACK},
        {ecDeleteChar, QsciScintillaBase::SCI_CLEAR},
        {ecDeleteWord, QsciScintillaBase::SCI_DELWORDRIGHT},
        {ecBackDeleteWord, QsciScintillaBase::SCI_DELWORDLEFT},
        {ecDeleteToLineBegin, QsciScintillaBase::SCI_DELLINELEFT},
        {ecDeleteToLineEnd, QsciScintillaBase::SCI_DELLINERIGHT},
        {ecDeleteLine, QsciScintillaBase::SCI_LINEDELETE},
        {ecClearAll, QsciScintillaBase::SCI_CLEARALL},
        {ecNewLine, QsciScintillaBase::SCI_NEWLINE},
        {ecTabKey, QsciScintillaBase::SCI_TAB},
        {ecSelectionUpperCase, QsciScintillaBase::SCI_UPPERCASE},
        {ecSelectionLowerCase, QsciScintillaBase::SCI_LOWERCASE},
        {ecToggleInsertMode, QsciScintillaBase::SCI_EDITTOGGLEOVERTYPE},
    };
    return table;
}

// Commands that change the text.
bool editsText(int id)
{
    // The tests are ranges over the numeric ids, so an id placed between two of these bounds
    // counts as editing from then on. IsCommandEnabled uses the answer to turn such commands off
    // in a read-only memo.
    return (id >= ecCut && id <= ecRedo) || id == ecDelete ||
           (id >= ecBackDeleteChar && id <= ecInsertTab) ||
           (id >= ecWordToggleCase && id <= ecSelectionTitleCase) || id == ecAscendingSort ||
           id == ecDescendingSort || id == ecPlayMacro;
}

const char* eolText(QsciScintilla::EolMode mode)
{
    // A mode other than Windows or Mac gives a bare line feed.
    return mode == QsciScintilla::EolWindows ? "\r\n" : mode == QsciScintilla::EolMac ? "\r" : "\n";
}

// Lowers the whole text first, then raises each letter that follows something that is neither
// letter nor digit. "hello wORLD" becomes "Hello World", "3rd" stays as it is because the digit
// already opened the word, and an apostrophe opens a new one, so "don't" becomes "Don'T".
QString titleCase(const QString& text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isLetter() && start)
            c = c.toUpper();
        start = !c.isLetterOrNumber();
    }
    return out;
}

// Works one UTF-16 unit at a time, so the result is as long as the input. Units without a case
// pass through toUpper unchanged: "aB1" becomes "Ab1".
QString toggleCase(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

} // namespace

// Decides in layers: the id's own condition first, then the read-only state, then OnCheckCommand.
// The two later layers can turn a command off but not on.
bool TSyntaxMemo::IsCommandEnabled(int id) const
{
    bool enabled;
    if (id > ecLastMemoCommand)
        enabled = bool(OnExtraCommand);
    else if (messageCommands().contains(id))
        enabled = true;
    else
        switch (id) {
        case ecCopy:
            enabled = hasSelectedText();
            break;
        case ecCut:
            enabled = hasSelectedText() && !isReadOnly();
            break;
        case ecPaste:
            enabled = !isReadOnly();
            break;
        case ecUndo:
            enabled = CanUndo();
            break;
        case ecRedo:
            enabled = CanRedo();
            break;
        case ecScrollLeft: case ecScrollRight: case ecScrollPageUp: case ecScrollPageDown:
        case ecScrollPageLeft: case ecScrollPageRight: case ecScrollToBegin: case ecScrollToEnd:
        case ecScrollToLeft: case ecScrollToRight:
        case ecBreakLineLeaveCaret: case ecIndentSelection: case ecUnindentSelection:
        case ecInsertTab: case ecWordToggleCase: case ecWordTitleCase: case ecSelectionToggleCase:
        case ecSelectionTitleCase:
        case ecInsertMode: case ecOverwriteMode: case ecNormalSelection: case ecColumnSelection:
        case ecLineSelection:
        case ecDropMarker: case ecCollectMarker: case ecSwapMarker: case ecJumpToMatchingBracket:
        case ecToggleCollapse: case ecCollapse: case ecExpand: case ecFullCollapse:
        case ecFullExpand: case ecToggleCollapseNearest: case ecShowNonPrinted:
        case ecToggleWordWrap: case ecToggleFolding:
        case ecIncrementalSearch: case ecAscendingSort: case ecDescendingSort:
        case ecStartMacroRecording:
            enabled = true;
            break;
        case ecPlayMacro:
            enabled = HasMacro() && !FRecording;
            break;
        // The same search that ExecCommand runs for the jump, so the command is enabled just when
        // there is a bookmark on a line beyond the caret's in that direction.
        case ecGotoNextBookmark:
            enabled = NextBookmark(true) >= 0;
            break;
        case ecGotoPreviousBookmark:
            enabled = NextBookmark(false) >= 0;
            break;
        default:
            // Relies on the go-to ids and the toggle ids forming one unbroken run. Toggling is
            // enabled for the whole run, while going needs the bookmark to exist: ecGotoBookmark0
            // + 3 asks HasBookmark(3). An id outside the run is unknown and stays disabled.
            enabled = (id >= ecGotoBookmark0 && id <= ecToggleBookmark9);
            if (id >= ecGotoBookmark0 && id <= ecGotoBookmark9)
                enabled = HasBookmark(id - ecGotoBookmark0);
        }
    // Comes after both branches above so that it also covers the single-message commands, such as
    // ecNewLine, which were enabled without a condition.
    if (enabled && isReadOnly() && editsText(id))
        enabled = false;
    if (enabled && OnCheckCommand)
        enabled = OnCheckCommand(id, nullptr);
    return enabled;
}

// Returns true, after emitting CommandExecuted, when the command was run here. Extra commands go
// straight to OnExtraCommand, whose result is returned, and emit no signal from this method.
bool TSyntaxMemo::ExecCommand(int id)
{
    if (id > ecLastMemoCommand)
        return OnExtraCommand && OnExtraCommand(id, nullptr);
    if (!IsCommandEnabled(id))
        return false;
    // Other commands end a running incremental search. Its own command is left out because it
    // toggles: if the search were stopped here, the case below would find it inactive and start a
    // new one.
    if (id != ecIncrementalSearch)
        StopIncrementalSearch();
    // Holds back Scintilla's change notices on long texts while the command runs. The change that
    // is still pending is flushed before CommandExecuted is emitted, so listeners of that signal
    // find the line index up to date and TextChanged already sent.
    const TQuietEdit quiet(*this);
    const auto message = messageCommands().find(id);
    if (message != messageCommands().end()) {
        SendScintilla(*message);
        flushQuietChange();
        emit CommandExecuted(id);
        return true;
    }
    const int onScreen = int(SendScintilla(SCI_LINESONSCREEN));
    const int pageWidth = viewport()->width();
    switch (id) {
    case ecCopy: copy(); break;
    case ecCut: cut(); break;
    case ecPaste: paste(); break;
    case ecUndo: Undo(); break;
    case ecRedo: Redo(); break;
    // SCI_LINESCROLL takes columns first and lines second, which is why the horizontal commands
    // fill the first argument and the page commands the second. The caret does not move.
    case ecScrollLeft: SendScintilla(SCI_LINESCROLL, -1L, 0L); break;
    case ecScrollRight: SendScintilla(SCI_LINESCROLL, 1L, 0L); break;
    case ecScrollPageUp: SendScintilla(SCI_LINESCROLL, 0L, long(-onScreen)); break;
    case ecScrollPageDown: SendScintilla(SCI_LINESCROLL, 0L, long(onScreen)); break;
    case ecScrollPageLeft:
        SendScintilla(SCI_SETXOFFSET, std::max(0L, SendScintilla(SCI_GETXOFFSET) - pageWidth));
        break;
    case ecScrollPageRight:
        SendScintilla(SCI_SETXOFFSET, SendScintilla(SCI_GETXOFFSET) + pageWidth);
        break;
    case ecScrollToBegin: SendScintilla(SCI_SETFIRSTVISIBLELINE, 0L); break;
    // Puts the last page on screen: with 100 lines and 30 on screen the first visible line becomes
    // 70. A text shorter than the page would give a negative number, hence the floor of 0.
    case ecScrollToEnd:
        SendScintilla(SCI_SETFIRSTVISIBLELINE, long(std::max(lines() - onScreen, 0)));
        break;
    case ecScrollToLeft: SendScintilla(SCI_SETXOFFSET, 0L); break;
    case ecScrollToRight: SendScintilla(SCI_SETXOFFSET, SendScintilla(SCI_GETSCROLLWIDTH)); break;
    case ecBreakLineLeaveCaret: {
        // SCI_INSERTTEXT at the caret's own position leaves the caret in front of the new line
        // end, unlike SCI_NEWLINE, which carries it to the next line.
        const long pos = SendScintilla(SCI_GETCURRENTPOS);
        SendScintilla(SCI_INSERTTEXT, pos, eolText(eolMode()));
        break;
    }
    case ecIndentSelection: indentSelection(true); break;
    case ecUnindentSelection: indentSelection(false); break;
    // Replaces the selection with a tab character. SCI_TAB, sent for ecTabKey, would indent the
    // lines of a selection that spans several.
    case ecInsertTab: SendScintilla(SCI_REPLACESEL, 0UL, "\t"); break;
    // The first argument picks the word at the caret (true) or the selection (false). In the
    // second, 2 toggles the case and 3 gives title case.
    case ecWordToggleCase: changeCase(true, 2); break;
    case ecWordTitleCase: changeCase(true, 3); break;
    case ecSelectionToggleCase: changeCase(false, 2); break;
    case ecSelectionTitleCase: changeCase(false, 3); break;
    case ecInsertMode: setOverwriteMode(false); break;
    case ecOverwriteMode: setOverwriteMode(true); break;
    case ecNormalSelection: SetSelectMode(msNormal); break;
    case ecColumnSelection: SetSelectMode(msColumn); break;
    case ecLineSelection: SetSelectMode(msLine); break;
    case ecGotoNextBookmark: GotoBookmark(NextBookmark(true)); break;
    case ecGotoPreviousBookmark: GotoBookmark(NextBookmark(false)); break;
    case ecDropMarker: DropMarker(); break;
    case ecCollectMarker: CollectMarker(); break;
    case ecSwapMarker: SwapMarker(); break;
    case ecJumpToMatchingBracket: moveToMatchingBrace(); break;
    case ecToggleCollapse:
    case ecToggleCollapseNearest:
    case ecCollapse:
    case ecExpand: {
        // The fold the caret line heads or lies in.
        const int line = CaretLine();
        // A header line stands for its own fold even when it lies inside another one; other lines
        // ask for their parent. The parent is -1 for a line in no fold, and then nothing happens,
        // though the command still counts as executed.
        const int header = (SendScintilla(SCI_GETFOLDLEVEL, line) & SC_FOLDLEVELHEADERFLAG)
                               ? line
                               : int(SendScintilla(SCI_GETFOLDPARENT, line));
        if (header < 0)
            break;
        if (id == ecCollapse)
            Collapse(header);
        else if (id == ecExpand)
            Expand(header);
        else
            SendScintilla(SCI_TOGGLEFOLD, header);
        break;
    }
    case ecFullCollapse: FullCollapse(); break;
    case ecFullExpand: FullExpand(); break;
    case ecShowNonPrinted: {
        // The whitespace setting alone decides the direction and the line end marks follow it, so
        // the two agree after the command even if they differed before.
        const bool show = whitespaceVisibility() == WsInvisible;
        setWhitespaceVisibility(show ? WsVisible : WsInvisible);
        setEolVisibility(show);
        break;
    }
    case ecToggleWordWrap: setWrapMode(wrapMode() == WrapNone ? WrapWord : WrapNone); break;
    // Toggles the margins alone. Folds that are closed stay closed while the band is hidden.
    case ecToggleFolding: {
        for (int i = 0; i < GutterBandCount(); ++i)
            if (GutterBand(i).Kind == gbFolding)
                SetGutterBandVisible(i, !GutterBand(i).Visible);
        break;
    }
    case ecIncrementalSearch:
        IncrementalSearchActive() ? StopIncrementalSearch() : StartIncrementalSearch();
        break;
    case ecAscendingSort: sortLines(true); break;
    case ecDescendingSort: sortLines(false); break;
    case ecStartMacroRecording: FRecording ? StopMacroRecording() : StartMacroRecording(); break;
    case ecPlayMacro: PlayMacro(); break;
    default:
        // The distance from the first id of each group is the bookmark number. An id that matches
        // nothing returns false without the signal; the quiet edit still ends properly through its
        // destructor.
        if (id >= ecGotoBookmark0 && id <= ecGotoBookmark9)
            GotoBookmark(id - ecGotoBookmark0);
        else if (id >= ecToggleBookmark0 && id <= ecToggleBookmark9)
            ToggleBookmark(id - ecToggleBookmark0);
        else
            return false;
    }
    flushQuietChange();
    emit CommandExecuted(id);
    return true;
}

// Replaces the text through the selection, because ReplaceSelText works on that, and then puts the
// caret or the selection back by the offsets taken beforehand. Those offsets fit as long as the
// conversion keeps the length of the text.
void TSyntaxMemo::changeCase(bool word, int mode)
{
    int64_t start = SelStart();
    int64_t end = GetSelEnd();
    if (word) {
        // With the last argument set, only word characters count. A caret that touches no word
        // gives the same position twice, and the test below leaves the text alone.
        const long pos = SendScintilla(SCI_GETCURRENTPOS);
        start = PositionToOffset(SendScintilla(SCI_WORDSTARTPOSITION, pos, 1L));
        end = PositionToOffset(SendScintilla(SCI_WORDENDPOSITION, pos, 1L));
    }
    if (end <= start)
        return;
    const int64_t caret = CaretOffset();
    const QString text = TextRange(start, end);
    SelectRange(start, end);
    ReplaceSelText(mode == 2 ? toggleCase(text) : titleCase(text));
    if (word)
        SetSelStart(caret);
    else
        SelectRange(start, end);
}

// Sorts whole lines, even where the selection begins or ends inside one. The line ends are
// stripped for sorting and written anew in the memo's mode, while the end of the last line lies
// outside the replaced range and stays.
void TSyntaxMemo::sortLines(bool ascending)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    if (!hasSelectedText())
        return;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (indexTo == 0 && lineTo > lineFrom)
        --lineTo;
    QStringList list;
    for (int l = lineFrom; l <= lineTo; ++l)
        list << LineText(l);
    // Both directions use a strict comparison. Negating the ascending result for descending order
    // would call equal lines smaller than each other, which std::sort does not allow.
    std::sort(list.begin(), list.end(), [ascending](const QString& a, const QString& b) {
        const int c = a.localeAwareCompare(b);
        return ascending ? c < 0 : c > 0;
    });
    const int64_t start = LineOffset(lineFrom);
    const int64_t end = start + LineOffset(lineTo) - LineOffset(lineFrom) + LineLength(lineTo);
    SelectRange(start, end);
    ReplaceSelText(list.join(QString::fromLatin1(eolText(eolMode()))));
    SelectRange(start, end);
}

// Without a selection the caret's line alone is indented. The undo action around the loop lets one
// undo take back all lines together.
void TSyntaxMemo::indentSelection(bool doIndent)
{
    int lineFrom = CaretLine(), lineTo = CaretLine(), indexFrom = 0, indexTo = 0;
    if (hasSelectedText()) {
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        if (indexTo == 0 && lineTo > lineFrom)
            --lineTo;
    }
    beginUndoAction();
    for (int l = lineFrom; l <= lineTo; ++l)
        doIndent ? indent(l) : unindent(l);
    endUndoAction();
}

// Tries the key in a fixed order: incremental search, the second key of a chord, a mapped command,
// plain typing. A key that none of them takes is ignored, so Qt offers it to the parent widget.
void TSyntaxMemo::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Modifier keys pressed alone are sorted out before anything else. Otherwise pressing Ctrl for
    // the second key of a chord would itself count as that second key and drop the chord, and
    // pressing Shift for a capital letter would end the search.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr || key == Qt::Key_unknown) {
        e->ignore();
        return;
    }
    const QString text = e->text();
    // Ctrl together with Alt still counts as typing, since AltGr can arrive as that pair and
    // produces ordinary characters on many keyboards. Ctrl without Alt does not.
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       (!(e->modifiers() & Qt::ControlModifier) || (e->modifiers() & Qt::AltModifier));
    if (FIncSearch) {
        if (typed) {
            extendIncrementalSearch(FIncSearchText + text);
            e->accept();
            return;
        }
        if (key == Qt::Key_Backspace) {
            extendIncrementalSearch(FIncSearchText.left(FIncSearchText.size() - 1));
            e->accept();
            return;
        }
        // Another key ends the search. Escape is used up by that; the rest go on below and do
        // their normal work, so an arrow key both ends the search and moves the caret.
        StopIncrementalSearch();
        if (key == Qt::Key_Escape) {
            e->accept();
            return;
        }
    }
    const TShortCut shortCut = KeyCombinationToShortCut(e->keyCombination());
    if (FPendingKey != 0) {
        // The second key of a chord: run its command or drop the pending key.
        const uint32_t pair = uint32_t(FPendingKey) | (uint32_t(shortCut) << 16);
        FPendingKey = 0;
        const int32_t command = shortCut ? KeyToCommand(pair) : 0;
        if (command > 0)
            ExecCommand(command);
        e->accept();
        return;
    }
    // The lookup answers with a command id above 0, with -1 for a key that begins a chord, or with
    // 0 for an unmapped key.
    const int32_t command = shortCut ? KeyToCommand(shortCut) : 0;
    if (command == -1) {
        FPendingKey = shortCut;
        e->accept();
        return;
    }
    // Accepted even when ExecCommand returns false, so the key of a disabled command neither types
    // a character nor reaches the parent.
    if (command > 0) {
        ExecCommand(command);
        e->accept();
        return;
    }
    if (typed && !isReadOnly()) {
        // No command: Scintilla's key table is empty, so the base only inserts the text.
        const TQuietEdit quiet(*this);
        QsciScintillaBase::keyPressEvent(e);
        return;
    }
    e->ignore();
}

} // namespace harlock
