/*
 * Lets assistive technology read, select and edit a TSyntaxMemo through Qt's accessibility
 * interfaces. The factory, installed once, builds a TSyntaxMemoAccessible for such a memo; Qt then
 * asks it for text, selection and geometry, and it keeps no copy of the text but asks the memo
 * each time. Offsets in the interface count characters while Scintilla's messages take byte
 * positions, so OffsetToPosition and PositionToOffset convert between them. The lookups by text
 * unit share unitAt, and the edits end in replaceText.
 */
#include "widgets/memo/MemoAccessible.h"

#include "widgets/memo/SyntaxMemo.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace harlock {

namespace {

QAccessibleInterface* memoFactory(const QString&, QObject* object)
{
    if (auto* memo = qobject_cast<TSyntaxMemo*>(object))
        return new TSyntaxMemoAccessible(memo);
    // Null makes Qt go on to the next factory, so other widgets keep their own interfaces.
    return nullptr;
}

// Scintilla keeps red in the lowest byte: 0x804020 becomes rgb(32,64,128).
QString rgbOf(long bgr)
{
    return QStringLiteral("rgb(%1,%2,%3)")
        .arg(bgr & 0xff)
        .arg((bgr >> 8) & 0xff)
        .arg((bgr >> 16) & 0xff);
}

} // namespace

TSyntaxMemoAccessible::TSyntaxMemoAccessible(TSyntaxMemo* memo)
    : QAccessibleWidget(memo, QAccessible::EditableText)
{
}

// Installed after the factory QScintilla installs as its first control is built: Qt asks the
// factory installed last first.
void TSyntaxMemo::installAccessibleFactory()
{
    // A static local is initialised once, so later calls don't add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(memoFactory);
        return true;
    }();
    (void)installed;
}

TSyntaxMemo* TSyntaxMemoAccessible::memo() const
{
    return static_cast<TSyntaxMemo*>(widget());
}

QAccessible::State TSyntaxMemoAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.selectableText = true;
    s.multiLine = true;
    if (memo()->isReadOnly())
        s.readOnly = true;
    else
        s.editable = true;
    return s;
}

// Qt reaches the text interfaces through this call. The casts must name the exact interface,
// because a void pointer can't be adjusted to the right base later.
void* TSyntaxMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// One selection at most is reported, as index 0; another index or an empty selection gives 0 to 0.
void TSyntaxMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const TSyntaxMemo* m = memo();
    if (selectionIndex == 0 && m->SelLength() > 0) {
        *startOffset = int(m->SelStart());
        *endOffset = int(m->GetSelEnd());
    } else {
        *startOffset = *endOffset = 0;
    }
}

int TSyntaxMemoAccessible::selectionCount() const
{
    return memo()->SelLength() > 0 ? 1 : 0;
}

void TSyntaxMemoAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TSyntaxMemoAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        memo()->SetSelStart(memo()->CaretOffset());
}

void TSyntaxMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        memo()->SelectRange(startOffset, endOffset);
}

int TSyntaxMemoAccessible::cursorPosition() const
{
    return int(memo()->CaretOffset());
}

void TSyntaxMemoAccessible::setCursorPosition(int position)
{
    memo()->SetSelStart(position);
}

QString TSyntaxMemoAccessible::text(int startOffset, int endOffset) const
{
    return memo()->TextRange(startOffset, endOffset);
}

int TSyntaxMemoAccessible::characterCount() const
{
    return int(memo()->TextLength());
}

// Finds the unit that holds offset, as a range with end exclusive, and returns false if there is
// none or it is empty. It may write start and end even then, so the callers pass locals.
bool TSyntaxMemoAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundaryType,
                                   int* start, int* end) const
{
    const TSyntaxMemo* m = memo();
    const int length = characterCount();
    // An offset of -2 stands for the caret.
    if (offset == -2)
        offset = cursorPosition();
    if (offset < 0 || offset > length)
        return false;
    if (boundaryType == QAccessible::NoBoundary) {
        *start = 0;
        *end = length;
        return true;
    }
    const int line = m->OffsetToLine(offset);
    const int lineStart = int(m->LineOffset(line));
    // A line runs up to the next one's start, so its line break belongs to it; the last line ends
    // with the text. An empty last line has no unit.
    const int lineEnd = line + 1 < m->LineCount() ? int(m->LineOffset(line + 1)) : length;
    if (boundaryType == QAccessible::LineBoundary ||
        boundaryType == QAccessible::ParagraphBoundary) {
        *start = lineStart;
        *end = lineEnd;
        return lineStart < lineEnd;
    }
    // Characters, words and sentences are found in the line's text.
    const QTextBoundaryFinder::BoundaryType type =
        boundaryType == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
        : boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                    : QTextBoundaryFinder::Sentence;
    const QString lineText = m->TextRange(lineStart, lineEnd);
    QTextBoundaryFinder finder(type, lineText);
    finder.setPosition(offset - lineStart);
    // An offset already on a boundary starts its own unit. In "one two" the word boundaries are 0,
    // 3, 4 and 7: offset 5 steps back to 4 and gives 4 to 7, while offset 3 gives the blank, 3 to
    // 4.
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    *start = lineStart + int(std::max<qsizetype>(finder.position(), 0));
    const qsizetype next = finder.toNextBoundary();
    *end = next < 0 ? lineEnd : lineStart + int(next);
    return *start < *end;
}

QString TSyntaxMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    if (!unitAt(offset, boundaryType, &start, &end))
        return QString();
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString TSyntaxMemoAccessible::textBeforeOffset(int offset,
                                                QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    // For offset 5 in "one two" the word starts at 4, so offset 3 is looked up and the blank
    // returned. Stopping at 0 keeps start - 1 from going negative.
    if (!unitAt(offset, boundaryType, &start, &end) || start == 0)
        return QString();
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TSyntaxMemoAccessible::textAfterOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    if (!unitAt(offset, boundaryType, &start, &end) || end >= characterCount())
        return QString();
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

QRect TSyntaxMemoAccessible::characterRect(int offset) const
{
    TSyntaxMemo* m = memo();
    const long position = long(m->OffsetToPosition(offset));
    const long next = m->SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, position);
    // This message takes the position as its second argument; the first is unused.
    const int x = int(m->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = int(m->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
    const int line = int(m->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const int height = int(m->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    int width = int(m->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, next)) - x;
    // At a line's end the next position may lie on a new line further left, which gives no usable
    // width, so an average character's width is taken.
    if (width <= 0)
        width = m->fontMetrics().averageCharWidth();
    return QRect(m->viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

int TSyntaxMemoAccessible::offsetAtPoint(const QPoint& point) const
{
    TSyntaxMemo* m = memo();
    const QPoint p = m->viewport()->mapFromGlobal(point);
    // Away from text this message gives -1 instead of the nearest position, and that becomes the
    // -1 returned.
    const long position =
        m->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, p.x(), p.y());
    return position < 0 ? -1 : int(m->PositionToOffset(position));
}

void TSyntaxMemoAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    TSyntaxMemo* m = memo();
    // The second position is the one Scintilla favours when the range doesn't fit the view, so the
    // start is passed there.
    m->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, long(m->OffsetToPosition(endIndex)),
                     long(m->OffsetToPosition(startIndex)));
}

QString TSyntaxMemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    TSyntaxMemo* m = memo();
    *startOffset = *endOffset = offset;
    if (offset < 0 || offset >= characterCount())
        return QString();
    // The run of the offset's style, within its line.
    using S = QsciScintillaBase;
    const long position = long(m->OffsetToPosition(offset));
    const int style = int(m->SendScintilla(S::SCI_GETSTYLEAT, position));
    const long line = m->SendScintilla(S::SCI_LINEFROMPOSITION, position);
    const long lineStart = m->SendScintilla(S::SCI_POSITIONFROMLINE, line);
    const long lineEnd = m->SendScintilla(S::SCI_GETLINEENDPOSITION, line);
    long start = position;
    // Both loops walk while the style stays the same. On a line starting at 10 with one-byte
    // characters in styles 5 5 5 0, position 11 gives 10 to 13.
    while (start > lineStart && m->SendScintilla(S::SCI_GETSTYLEAT, start - 1) == style)
        --start;
    // Begins behind the whole character, so the run holds at least that one, even if it is a line
    // break beyond lineEnd.
    long end = m->SendScintilla(S::SCI_POSITIONAFTER, position);
    while (end < lineEnd && m->SendScintilla(S::SCI_GETSTYLEAT, end) == style)
        ++end;
    *startOffset = int(m->PositionToOffset(start));
    *endOffset = int(m->PositionToOffset(end));
    return QStringLiteral("color:%1;background-color:%2;")
        .arg(rgbOf(m->SendScintilla(S::SCI_STYLEGETFORE, style)),
             rgbOf(m->SendScintilla(S::SCI_STYLEGETBACK, style)));
}

void TSyntaxMemoAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TSyntaxMemoAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

// Insertion and deletion come through here: an equal start and end marks a point to insert at, and
// an empty text only removes. It works through the memo's selection, so the user's own is
// replaced.
void TSyntaxMemoAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    TSyntaxMemo* m = memo();
    // Checked first so that a read-only memo keeps its selection.
    if (m->isReadOnly())
        return;
    m->SelectRange(startOffset, endOffset);
    m->ReplaceSelText(text);
}

} // namespace harlock
