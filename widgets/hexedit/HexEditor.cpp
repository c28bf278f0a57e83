/*
 * Shows a byte array as lines of hex and characters and edits it in place. Key presses become
 * cursor moves or edits; an edit first stores the old bytes and cursor through PushUndo, then
 * alters FData and ends in Changed, which sets the modified flag, refits the scroll bars, repaints
 * and calls the listeners. The selection is the range between FAnchor and FCursor, and equal
 * values mean none. FLowNibble is set while a byte typed in hex has only its high digit.
 */
#include "widgets/hexedit/HexEditor.h"

#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace harlock {

namespace {

// Columns of a line in characters: 8 offset digits, ":", two spaces, 16 × 3 hex, one
// space, then the characters.
constexpr int kHexColumn = 11;
// 11 + 16 × 3 + 1 = 60. Drawing and mouse hits both use these columns, and LineText builds the
// same widths by hand.
constexpr int kCharColumn = kHexColumn + THexEditor::BytesPerLine * 3 + 1;

QChar Shown(char c)
{
    // Plain char may be signed, so 0xE9 could compare as negative without the cast. In Latin-1 the
    // codes 0x7F to 0x9F are controls and become dots.
    const uchar u = uchar(c);
    return (u >= 0x20 && u < 0x7F) || u >= 0xA0 ? QChar(QLatin1Char(c)) : QChar(u'.');
}

} // namespace

THexEditor::THexEditor(QWidget* parent, const QString& name) : QAbstractScrollArea(parent)
{
    setObjectName(name);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(9);
    setFont(mono);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    UpdateScroll();
}

// Undo steps, selection and modified flag belong to the old bytes and are dropped. OnChange is not
// called, only OnStateChanged.
void THexEditor::SetData(const QByteArray& data)
{
    FData = data;
    FUndo.clear();
    FCursor = FAnchor = 0;
    FLowNibble = false;
    FModified = false;
    UpdateScroll();
    viewport()->update();
    StateChanged();
}

void THexEditor::LoadFromStream(QIODevice& stream)
{
    SetData(stream.readAll());
}

void THexEditor::SaveToStream(QIODevice& stream) const
{
    stream.write(FData);
}

bool THexEditor::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    LoadFromStream(f);
    return true;
}

bool THexEditor::SaveToFile(const QString& fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    SaveToStream(f);
    return true;
}

void THexEditor::SetInsertMode(bool value)
{
    FInsert = value;
    StateChanged();
}

void THexEditor::SetCursorPos(int position)
{
    // DataSize() itself is allowed: the cursor may stand after the last byte, where typing
    // appends.
    FCursor = FAnchor = std::clamp(position, 0, DataSize());
    FLowNibble = false;
    EnsureVisible();
    viewport()->update();
    StateChanged();
}

void THexEditor::SetInCharField(bool value)
{
    FInChars = value;
    FLowNibble = false;
    viewport()->update();
}

// The first argument becomes the anchor and may be the greater: in data long enough,
// SetSelection(9, 4) selects bytes 4 to 8 with the cursor at 4.
void THexEditor::SetSelection(int start, int end)
{
    FAnchor = std::clamp(start, 0, DataSize());
    FCursor = std::clamp(end, 0, DataSize());
    FLowNibble = false;
    viewport()->update();
    StateChanged();
}

// Must run before FData is touched. QByteArray shares its buffer until one side is written to, so
// the full copy is made by the edit that follows.
void THexEditor::PushUndo()
{
    FUndo.emplace_back(FData, FCursor);
    if (FUndo.size() > 1000)
        FUndo.erase(FUndo.begin());
}

void THexEditor::Undo()
{
    if (FUndo.empty() || FReadOnly)
        return;
    FData = FUndo.back().first;
    FCursor = FAnchor = std::min(FUndo.back().second, DataSize());
    FUndo.pop_back();
    FLowNibble = false;
    Changed();
}

void THexEditor::DeleteSelection()
{
    if (FReadOnly || SelCount() == 0)
        return;
    PushUndo();
    const int start = SelStart();
    FData.remove(start, SelCount());
    FCursor = FAnchor = start;
    Changed();
}

void THexEditor::ReplaceSelection(const QByteArray& bytes)
{
    if (FReadOnly)
        return;
    PushUndo();
    const int start = SelStart();
    FData.replace(start, SelCount(), bytes);
    FCursor = FAnchor = start + int(bytes.size());
    Changed();
}

void THexEditor::Changed()
{
    FModified = true;
    // The range must grow before EnsureVisible sets a value: a scroll bar clamps values to its
    // current range, and a newly added last line would stay out of reach.
    UpdateScroll();
    EnsureVisible();
    viewport()->update();
    if (OnChange)
        OnChange(this);
    StateChanged();
}

void THexEditor::StateChanged()
{
    if (OnStateChanged)
        OnStateChanged(this);
}

// Builds a byte from two key presses. Overwriting 0x5A with the keys 4 and 1 gives 0x4A, then
// 0x41; inserting gives 0x40, then 0x41. The cursor stays on the byte after the first digit and
// moves on after the second.
void THexEditor::TypeNibble(int value)
{
    if (!FLowNibble) {
        // One undo step per byte: the high nibble starts it.
        PushUndo();
        const bool replacing = SelCount() > 0;
        if (replacing) {
            const int start = SelStart();
            FData.remove(start, SelCount());
            FCursor = start;
        }
        // A byte that replaces a selection is inserted even in overwrite mode, so the byte behind
        // the selection is kept. At the end there is nothing to overwrite and the byte is
        // appended.
        if (FInsert || replacing || FCursor >= DataSize())
            FData.insert(FCursor, char(value << 4));
        else
            FData[FCursor] = char((uchar(FData[FCursor]) & 0x0F) | (value << 4));
        FAnchor = FCursor;
        Changed();
        FLowNibble = true;
        return;
    }
    FData[FCursor] = char((uchar(FData[FCursor]) & 0xF0) | value);
    FAnchor = ++FCursor;
    FLowNibble = false;
    Changed();
}

void THexEditor::TypeChar(char c)
{
    PushUndo();
    if (SelCount() > 0) {
        FData.remove(SelStart(), SelCount());
        FCursor = SelStart();
    }
    if (FInsert || FCursor >= DataSize())
        FData.insert(FCursor, c);
    else
        FData[FCursor] = c;
    FAnchor = ++FCursor;
    Changed();
}

void THexEditor::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Shift leaves the anchor where it is, so the selection follows the cursor. Targets may lie
    // out of range: Up from position 5 asks for -11 and the clamp gives 0.
    const auto move = [&](int to) {
        FCursor = std::clamp(to, 0, DataSize());
        if (!shift)
            FAnchor = FCursor;
        FLowNibble = false;
        EnsureVisible();
        viewport()->update();
        StateChanged();
    };
    if (event->matches(QKeySequence::Undo)) {
        Undo();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        return move(FCursor - 1);
    case Qt::Key_Right:
        return move(FCursor + 1);
    case Qt::Key_Up:
        return move(FCursor - BytesPerLine);
    case Qt::Key_Down:
        return move(FCursor + BytesPerLine);
    case Qt::Key_Home:
        // From cursor 37, Home goes to 37 - 5 = 32 and End to 32 + 15 = 47, the line's last byte,
        // or to the end of shorter data.
        return move(event->modifiers() & Qt::ControlModifier ? 0 : FCursor - FCursor % BytesPerLine);
    case Qt::Key_End:
        return move(event->modifiers() & Qt::ControlModifier
                        ? DataSize()
                        : std::min(DataSize(), FCursor - FCursor % BytesPerLine + BytesPerLine - 1));
    case Qt::Key_PageUp:
        return move(FCursor - BytesPerLine * std::max(1, viewport()->height() / LineHeight()));
    case Qt::Key_PageDown:
        return move(FCursor + BytesPerLine * std::max(1, viewport()->height() / LineHeight()));
    case Qt::Key_Tab:
        SetInCharField(!FInChars);
        return;
    case Qt::Key_Insert:
        SetInsertMode(!FInsert);
        return;
    case Qt::Key_Delete:
        // With no selection, one byte is selected first and DeleteSelection does the work. The
        // read-only check comes before that, or the key would leave a selection behind.
        if (FReadOnly)
            return;
        if (SelCount() == 0 && FCursor < DataSize())
            FCursor = FCursor + 1;
        return DeleteSelection();
    case Qt::Key_Backspace:
        if (FReadOnly)
            return;
        if (SelCount() == 0 && FCursor > 0)
            FAnchor = FCursor - 1;
        return DeleteSelection();
    default:
        break;
    }
    const QString text = event->text();
    if (FReadOnly || text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const QChar ch = text.at(0);
    if (FInChars) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x100)
            TypeChar(char(ch.unicode()));
        return;
    }
    // Digits give 0 to 9 and a-f in either case 10 to 15, so C gives 12; other characters give -1
    // and are ignored.
    const int nibble = ch.isDigit() ? ch.digitValue() : (ch.toLower() >= u'a' && ch.toLower() <= u'f') ? ch.toLower().unicode() - 'a' + 10 : -1;
    if (nibble >= 0)
        TypeNibble(nibble);
}

int THexEditor::CharWidth() const
{
    return fontMetrics().horizontalAdvance(u'0');
}

int THexEditor::LineHeight() const
{
    return fontMetrics().height();
}

QString THexEditor::LineText(int line) const
{
    const int start = line * BytesPerLine;
    QString out = QStringLiteral("%1:  ").arg(start, 8, 16, QChar(u'0')).toUpper();
    QString chars;
    for (int i = 0; i < BytesPerLine; ++i) {
        if (start + i < DataSize()) {
            out += QStringLiteral("%1 ").arg(uchar(FData[start + i]), 2, 16, QChar(u'0')).toUpper();
            chars += Shown(FData[start + i]);
        } else {
            // Three blanks stand in for a missing byte, so the characters of a short last line
            // stay in their column.
            out += QStringLiteral("   ");
        }
    }
    return out + u' ' + chars;
}

void THexEditor::UpdateScroll()
{
    // The extra line holds the position after the last byte: 32 bytes fill two lines, but position
    // 32 lies on a third.
    const int lines = DataSize() / BytesPerLine + 1;
    const int visible = std::max(1, viewport()->height() / std::max(1, LineHeight()));
    verticalScrollBar()->setRange(0, std::max(0, lines - visible));
    verticalScrollBar()->setPageStep(visible);
    horizontalScrollBar()->setRange(0, std::max(0, (kCharColumn + BytesPerLine + 1) * CharWidth() - viewport()->width()));
}

void THexEditor::EnsureVisible()
{
    const int line = FCursor / BytesPerLine;
    const int visible = std::max(1, viewport()->height() / LineHeight());
    if (line < verticalScrollBar()->value())
        verticalScrollBar()->setValue(line);
    else if (line >= verticalScrollBar()->value() + visible)
        verticalScrollBar()->setValue(line - visible + 1);
}

void THexEditor::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScroll();
}

void THexEditor::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const int cw = CharWidth(), lh = LineHeight();
    const int first = verticalScrollBar()->value();
    // PositionAt subtracts the same margin of 4 pixels; the two must agree.
    const int dx = -horizontalScrollBar()->value() + 4;
    const int lines = viewport()->height() / lh + 1;
    const QColor offsetColor(0x80, 0x00, 0x00), hexColor(Qt::black), charColor(0x00, 0x00, 0x80);
    const QColor selection = palette().color(QPalette::Highlight);
    for (int l = 0; l < lines; ++l) {
        const int line = first + l;
        const int start = line * BytesPerLine;
        // A line starting exactly at DataSize() is still drawn, with its offset and the caret but
        // no bytes.
        if (start > DataSize())
            break;
        const int y = l * lh;
        p.setPen(offsetColor);
        p.drawText(dx, y + fontMetrics().ascent(), QStringLiteral("%1:").arg(start, 8, 16, QChar(u'0')).toUpper());
        for (int i = 0; i < BytesPerLine && start + i <= DataSize(); ++i) {
            const int pos = start + i;
            const QRect hexCell(dx + (kHexColumn + i * 3) * cw, y, cw * 2, lh);
            const QRect charCell(dx + (kCharColumn + i) * cw, y, cw, lh);
            const bool selected = pos >= SelStart() && pos < SelEnd();
            if (selected) {
                // One character wider than the digits, so the gaps between selected bytes are
                // filled.
                p.fillRect(hexCell.adjusted(0, 0, cw, 0), selection);
                p.fillRect(charCell, selection);
            }
            if (pos == FCursor && hasFocus()) {
                // With the high digit already typed, the hex caret starts at the low digit. Insert
                // mode draws a bar at the left, overwrite mode a line underneath.
                const QRect caret = FInChars ? charCell : hexCell.adjusted(FLowNibble ? cw : 0, 0, 0, 0);
                p.fillRect(FInsert ? QRect(caret.left(), caret.top(), 2, lh) : caret.adjusted(0, lh - 2, 0, 0),
                           palette().color(QPalette::Text));
            }
            if (pos == DataSize())
                break;
            p.setPen(selected ? palette().color(QPalette::HighlightedText) : hexColor);
            p.drawText(hexCell, Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1").arg(uchar(FData.at(pos)), 2, 16, QChar(u'0')).toUpper());
            p.setPen(selected ? palette().color(QPalette::HighlightedText) : charColor);
            p.drawText(charCell, Qt::AlignLeft | Qt::AlignVCenter, QString(Shown(FData.at(pos))));
        }
    }
}

int THexEditor::PositionAt(const QPoint& point, bool* inChars) const
{
    const int cw = CharWidth();
    const int x = point.x() + horizontalScrollBar()->value() - 4;
    const int line = verticalScrollBar()->value() + point.y() / LineHeight();
    int column;
    if (x >= kCharColumn * cw) {
        *inChars = true;
        column = std::min(BytesPerLine - 1, (x - kCharColumn * cw) / cw);
    } else {
        *inChars = false;
        // Each byte takes three widths. With a width of 7, x = 100 gives (100 - 77) / 21 = 1, the
        // second byte; a click on the offset clamps to the first.
        column = std::clamp((x - kHexColumn * cw) / (3 * cw), 0, BytesPerLine - 1);
    }
    return std::clamp(line * BytesPerLine + column, 0, DataSize());
}

void THexEditor::mousePressEvent(QMouseEvent* event)
{
    bool inChars = false;
    const int pos = PositionAt(event->position().toPoint(), &inChars);
    FInChars = inChars;
    if (event->modifiers() & Qt::ShiftModifier)
        SetSelection(FAnchor, pos);
    else
        SetCursorPos(pos);
}

void THexEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The field found here is ignored: a drag that crosses into the other column keeps the one
    // chosen by the press.
    bool inChars = false;
    const int pos = PositionAt(event->position().toPoint(), &inChars);
    SetSelection(FAnchor, pos);
}

} // namespace harlock
