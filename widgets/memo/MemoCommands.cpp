// The memo's own commands (ids 1-999) and the key routing through the key mapping.
#include "widgets/memo/SyntaxMemo.h"

#include <QHash>
#include <QKeyEvent>

#include <algorithm>

namespace harlock {

namespace {

// Commands that are one Scintilla message.
const QHash<int, int>& messageCommands()
{
    static const QHash<int, int> table = {
        {1, QsciScintillaBase::SCI_CHARLEFT},
        {2, QsciScintillaBase::SCI_CHARRIGHT},
        {3, QsciScintillaBase::SCI_LINEUP},
        {4, QsciScintillaBase::SCI_LINEDOWN},
        {5, QsciScintillaBase::SCI_WORDLEFT},
        {6, QsciScintillaBase::SCI_WORDRIGHT},
        {7, QsciScintillaBase::SCI_HOME},
        {8, QsciScintillaBase::SCI_LINEEND},
        {9, QsciScintillaBase::SCI_PAGEUP},
        {10, QsciScintillaBase::SCI_PAGEDOWN},
        {13, QsciScintillaBase::SCI_STUTTEREDPAGEUP},
        {14, QsciScintillaBase::SCI_STUTTEREDPAGEDOWN},
        {15, QsciScintillaBase::SCI_DOCUMENTSTART},
        {16, QsciScintillaBase::SCI_DOCUMENTEND},
        {18, QsciScintillaBase::SCI_VCHOME},
        {19, QsciScintillaBase::SCI_LINEENDDISPLAY},
        {20, QsciScintillaBase::SCI_CHARLEFT},
        {101, QsciScintillaBase::SCI_CHARLEFTEXTEND},
        {102, QsciScintillaBase::SCI_CHARRIGHTEXTEND},
        {103, QsciScintillaBase::SCI_LINEUPEXTEND},
        {104, QsciScintillaBase::SCI_LINEDOWNEXTEND},
        {105, QsciScintillaBase::SCI_WORDLEFTEXTEND},
        {106, QsciScintillaBase::SCI_WORDRIGHTEXTEND},
        {107, QsciScintillaBase::SCI_HOMEEXTEND},
        {108, QsciScintillaBase::SCI_LINEENDEXTEND},
        {109, QsciScintillaBase::SCI_PAGEUPEXTEND},
        {110, QsciScintillaBase::SCI_PAGEDOWNEXTEND},
        {113, QsciScintillaBase::SCI_STUTTEREDPAGEUPEXTEND},
        {114, QsciScintillaBase::SCI_STUTTEREDPAGEDOWNEXTEND},
        {115, QsciScintillaBase::SCI_DOCUMENTSTARTEXTEND},
        {116, QsciScintillaBase::SCI_DOCUMENTENDEXTEND},
        {118, QsciScintillaBase::SCI_VCHOMEEXTEND},
        {119, QsciScintillaBase::SCI_LINEENDDISPLAYEXTEND},
        {120, QsciScintillaBase::SCI_CHARLEFTEXTEND},
        {201, QsciScintillaBase::SCI_CHARLEFTRECTEXTEND},
        {202, QsciScintillaBase::SCI_CHARRIGHTRECTEXTEND},
        {203, QsciScintillaBase::SCI_LINEUPRECTEXTEND},
        {204, QsciScintillaBase::SCI_LINEDOWNRECTEXTEND},
        {207, QsciScintillaBase::SCI_HOMERECTEXTEND},
        {208, QsciScintillaBase::SCI_LINEENDRECTEXTEND},
        {209, QsciScintillaBase::SCI_PAGEUPRECTEXTEND},
        {210, QsciScintillaBase::SCI_PAGEDOWNRECTEXTEND},
        {218, QsciScintillaBase::SCI_VCHOMERECTEXTEND},
        {219, QsciScintillaBase::SCI_LINEENDRECTEXTEND},
        {220, QsciScintillaBase::SCI_CHARLEFTRECTEXTEND},
        {306, QsciScintillaBase::SCI_SELECTALL},
        {307, QsciScintillaBase::SCI_CLEAR},
        {311, QsciScintillaBase::SCI_LINESCROLLUP},
        {312, QsciScintillaBase::SCI_LINESCROLLDOWN},
        {331, QsciScintillaBase::SCI_DELETEBACK},
        {332, QsciScintillaBase::SCI_CLEAR},
        {333, QsciScintillaBase::SCI_DELWORDRIGHT},
        {334, QsciScintillaBase::SCI_DELWORDLEFT},
        {335, QsciScintillaBase::SCI_DELLINELEFT},
        {336, QsciScintillaBase::SCI_DELLINERIGHT},
        {337, QsciScintillaBase::SCI_LINEDELETE},
        {338, QsciScintillaBase::SCI_CLEARALL},
        {339, QsciScintillaBase::SCI_NEWLINE},
        {352, QsciScintillaBase::SCI_TAB},
        {365, QsciScintillaBase::SCI_UPPERCASE},
        {366, QsciScintillaBase::SCI_LOWERCASE},
        {373, QsciScintillaBase::SCI_EDITTOGGLEOVERTYPE},
    };
    return table;
}

// Commands that change the text.
bool editsText(int id)
{
    return (id >= 302 && id <= 305) || id == 307 || (id >= 331 && id <= 353) || (id >= 362 && id <= 368) ||
           id == 562 || id == 563 || id == 573;
}

const char* eolText(QsciScintilla::EolMode mode)
{
    return mode == QsciScintilla::EolWindows ? "\r\n" : mode == QsciScintilla::EolMac ? "\r" : "\n";
}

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

QString toggleCase(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return out;
}

} // namespace

bool TSyntaxMemo::IsCommandEnabled(int id) const
{
    bool enabled;
    if (id > 1000)
        enabled = bool(OnExtraCommand);
    else if (messageCommands().contains(id))
        enabled = true;
    else
        switch (id) {
        case 301:
            enabled = hasSelectedText();
            break;
        case 302:
            enabled = hasSelectedText() && !isReadOnly();
            break;
        case 303:
            enabled = !isReadOnly();
            break;
        case 304:
            enabled = CanUndo();
            break;
        case 305:
            enabled = CanRedo();
            break;
        case 313: case 314: case 315: case 316: case 317: case 318: case 319: case 320: case 321: case 322:
        case 340: case 350: case 351: case 353: case 362: case 363: case 367: case 368:
        case 371: case 372: case 374: case 375: case 376:
        case 430: case 431: case 432: case 433:
        case 520: case 521: case 522: case 523: case 524: case 526: case 530: case 531: case 532:
        case 550: case 562: case 563: case 570:
            enabled = true;
            break;
        case 573:
            enabled = HasMacro() && !FRecording;
            break;
        case 423:
            enabled = NextBookmark(true) >= 0;
            break;
        case 424:
            enabled = NextBookmark(false) >= 0;
            break;
        default:
            enabled = (id >= 401 && id <= 420);
            if (id >= 401 && id <= 410)
                enabled = HasBookmark(id - 401);
        }
    if (enabled && isReadOnly() && editsText(id))
        enabled = false;
    if (enabled && OnCheckCommand)
        enabled = OnCheckCommand(id, nullptr);
    return enabled;
}

bool TSyntaxMemo::ExecCommand(int id)
{
    if (id > 1000)
        return OnExtraCommand && OnExtraCommand(id, nullptr);
    if (!IsCommandEnabled(id))
        return false;
    if (id != 550)
        StopIncrementalSearch();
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
    case 301: copy(); break;
    case 302: cut(); break;
    case 303: paste(); break;
    case 304: Undo(); break;
    case 305: Redo(); break;
    case 313: SendScintilla(SCI_LINESCROLL, -1L, 0L); break;
    case 314: SendScintilla(SCI_LINESCROLL, 1L, 0L); break;
    case 315: SendScintilla(SCI_LINESCROLL, 0L, long(-onScreen)); break;
    case 316: SendScintilla(SCI_LINESCROLL, 0L, long(onScreen)); break;
    case 317: SendScintilla(SCI_SETXOFFSET, std::max(0L, SendScintilla(SCI_GETXOFFSET) - pageWidth)); break;
    case 318: SendScintilla(SCI_SETXOFFSET, SendScintilla(SCI_GETXOFFSET) + pageWidth); break;
    case 319: SendScintilla(SCI_SETFIRSTVISIBLELINE, 0L); break;
    case 320: SendScintilla(SCI_SETFIRSTVISIBLELINE, long(std::max(lines() - onScreen, 0))); break;
    case 321: SendScintilla(SCI_SETXOFFSET, 0L); break;
    case 322: SendScintilla(SCI_SETXOFFSET, SendScintilla(SCI_GETSCROLLWIDTH)); break;
    case 340: {
        const long pos = SendScintilla(SCI_GETCURRENTPOS);
        SendScintilla(SCI_INSERTTEXT, pos, eolText(eolMode()));
        break;
    }
    case 350: indentSelection(true); break;
    case 351: indentSelection(false); break;
    case 353: SendScintilla(SCI_REPLACESEL, 0UL, "\t"); break;
    case 362: changeCase(true, 2); break;
    case 363: changeCase(true, 3); break;
    case 367: changeCase(false, 2); break;
    case 368: changeCase(false, 3); break;
    case 371: setOverwriteMode(false); break;
    case 372: setOverwriteMode(true); break;
    case 374: SetSelectMode(msNormal); break;
    case 375: SetSelectMode(msColumn); break;
    case 376: SetSelectMode(msLine); break;
    case 423: GotoBookmark(NextBookmark(true)); break;
    case 424: GotoBookmark(NextBookmark(false)); break;
    case 430: DropMarker(); break;
    case 431: CollectMarker(); break;
    case 432: SwapMarker(); break;
    case 433: moveToMatchingBrace(); break;
    case 520:
    case 526:
    case 521:
    case 522: {
        // The fold the caret line heads or lies in.
        const int line = CaretLine();
        const int header = (SendScintilla(SCI_GETFOLDLEVEL, line) & SC_FOLDLEVELHEADERFLAG)
                               ? line
                               : int(SendScintilla(SCI_GETFOLDPARENT, line));
        if (header < 0)
            break;
        if (id == 521)
            Collapse(header);
        else if (id == 522)
            Expand(header);
        else
            SendScintilla(SCI_TOGGLEFOLD, header);
        break;
    }
    case 523: FullCollapse(); break;
    case 524: FullExpand(); break;
    case 530: {
        const bool show = whitespaceVisibility() == WsInvisible;
        setWhitespaceVisibility(show ? WsVisible : WsInvisible);
        setEolVisibility(show);
        break;
    }
    case 531: setWrapMode(wrapMode() == WrapNone ? WrapWord : WrapNone); break;
    case 532: {
        for (int i = 0; i < GutterBandCount(); ++i)
            if (GutterBand(i).Kind == gbFolding)
                SetGutterBandVisible(i, !GutterBand(i).Visible);
        break;
    }
    case 550: IncrementalSearchActive() ? StopIncrementalSearch() : StartIncrementalSearch(); break;
    case 562: sortLines(true); break;
    case 563: sortLines(false); break;
    case 570: FRecording ? StopMacroRecording() : StartMacroRecording(); break;
    case 573: PlayMacro(); break;
    default:
        if (id >= 401 && id <= 410)
            GotoBookmark(id - 401);
        else if (id >= 411 && id <= 420)
            ToggleBookmark(id - 411);
        else
            return false;
    }
    flushQuietChange();
    emit CommandExecuted(id);
    return true;
}

void TSyntaxMemo::changeCase(bool word, int mode)
{
    int64_t start = SelStart();
    int64_t end = GetSelEnd();
    if (word) {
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

void TSyntaxMemo::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr || key == Qt::Key_unknown) {
        e->ignore();
        return;
    }
    const QString text = e->text();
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
    const int32_t command = shortCut ? KeyToCommand(shortCut) : 0;
    if (command == -1) {
        FPendingKey = shortCut;
        e->accept();
        return;
    }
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
