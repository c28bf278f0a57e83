/*
 * Shows a text file in character cells between two rulers and lets the user set column separators,
 * called arrows, with the mouse. Lines go from ReadLines through SetLines to paintEvent. Arrows
 * are stored as viewport pixel positions, not as columns, so scrolling and font changes have to
 * shift them. FSelection and FDragging point at arrows owned by FArrows, so an arrow must be
 * removed through DeleteArrow or ClearSeparators, which reset those pointers first. Mouse actions
 * report through the callbacks, while the methods that take column numbers change the arrows
 * silently.
 */
#include "dataio/controls/Sorrel3TXTViewer.h"

#include "dataio/controls/Sorrel3WideStringCanvas.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/Exception.h"
#include "importkit/readers/Sorrel3ASCII.h"
#include "widgets/core/Controls.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace harlock {

namespace {

// How near an arrow the mouse grabs it, in pixels.
constexpr int kGrab = 3;
constexpr int kPageColumns = 10;
constexpr int kPageLines = 10;
// Used by both LineY and UpdateScrollBars, so the drawn lines and the computed text height stay in
// step.
constexpr int kTextTop = 3;
constexpr TColor kWhite = 0x00FFFFFF;
constexpr TColor kBlack = 0x00000000;

} // namespace

// -- ruler ------------------------------------------------------------------------------------

TViewRuler::TViewRuler(TKind kind, QWidget* parent) : QWidget(parent), FKind(kind)
{
    // The width is provisional: LayoutRulers stretches the ruler across the viewport later.
    resize(TSorrel3TXTViewer::RulerHeight, TSorrel3TXTViewer::RulerHeight);
    setObjectName(kind == rkTop ? QStringLiteral("TopRuler") : QStringLiteral("BottomRuler"));
}

void TViewRuler::SetSpacing(int spacing)
{
    FSpacing = spacing;
    update();
}

// The phase does not shift the ticks, whose x depends on the spacing alone; it follows the first
// visible column as the viewer scrolls.
void TViewRuler::SetPhase(int phase)
{
    FPhase = phase;
    update();
}

void TViewRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = ColorToQColor(clBtnFace, &palette());
    const QColor black = ColorToQColor(kBlack);
    const QColor white = ColorToQColor(kWhite);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), face);
    if (FKind == rkTop) {
        painter.setPen(white);
        painter.drawLine(0, 0, w - 1, 0);
        painter.drawLine(0, 0, 0, h - 1);
        painter.setPen(black);
        painter.drawLine(0, h - 1, w - 1, h - 1);
        painter.drawLine(w - 1, 0, w - 1, h - 1);
    } else {
        painter.setPen(black);
        painter.drawLine(0, 0, w - 1, 0);
        painter.drawLine(0, h - 1, w - 1, h - 1);
        painter.drawLine(w - 1, 0, w - 1, h - 1);
        painter.setPen(white);
        painter.drawLine(0, 1, w - 2, 1);
        painter.drawLine(0, 1, 0, h - 2);
    }
    // Also keeps the division in the loop below from dividing by zero.
    if (FSpacing <= 0)
        return;
    // The first tick stands one spacing in, and the break ends the row at the right edge. With w =
    // 20 and FSpacing = 8 the limit is 39 / 8 = 4, but ticks are drawn at 8 and 16 only, since 24
    // is past the edge.
    for (int k = 1; k <= (2 * w - 1) / FSpacing; ++k) {
        const int x = k * FSpacing;
        if (x >= w)
            break;
        const int l = LongTick(k) ? 1 : 2;
        int y1 = 0;
        int y2 = 0;
        // Ticks start at the edge facing the text: the lower edge of the top ruler, the upper edge
        // of the bottom one. For h = 13 a long tick runs from 10 to 1 at the top and from 2 to 11
        // at the bottom, a short one from 10 to 7 and from 2 to 5.
        if (FKind == rkTop) {
            y1 = h - 3;
            y2 = h - (h - 1) / l;
        } else {
            y1 = 2;
            y2 = (h - 1) / l - 1;
        }
        painter.setPen(black);
        painter.drawLine(x, y1, x, y2);
        painter.setPen(white);
        painter.drawLine(x + 1, y1, x + 1, y2);
    }
}

// -- arrows -----------------------------------------------------------------------------------

TViewArrow* TViewArrows::Add()
{
    // Each arrow has its own allocation, so pointers held by the selection or a drag stay valid
    // when the vector grows or other arrows are erased.
    FItems.push_back(std::make_unique<TViewArrow>());
    return FItems.back().get();
}

void TViewArrows::Delete(const TViewArrow* arrow)
{
    std::erase_if(FItems, [arrow](const auto& item) { return item.get() == arrow; });
}

// Both ends are inclusive. Returns the first match in the order of adding, not the nearest one,
// and skips index except so that an arrow can look for others at its own position.
int TViewArrows::FindInRange(int from, int to, int except) const
{
    for (int i = 0; i < Count(); ++i)
        if (i != except && Items(i)->Position >= from && Items(i)->Position <= to)
            return i;
    return -1;
}

// Finds the closest arrow on each side of x, or neither: one side alone counts as a failure and
// both results are null. With arrows at 16, 40 and 80, x = 50 gives 40 and 80, while x = 90 gives
// nothing. An arrow exactly at x belongs to neither side.
bool TViewArrows::Neighbours(int x, TViewArrow*& left, TViewArrow*& right) const
{
    left = nullptr;
    right = nullptr;
    if (Count() < 2)
        return false;
    for (const auto& item : FItems) {
        if (item->Position < x && (!left || item->Position > left->Position))
            left = item.get();
        if (item->Position > x && (!right || item->Position < right->Position))
            right = item.get();
    }
    if (left && right)
        return true;
    left = nullptr;
    right = nullptr;
    return false;
}

bool TViewArrows::Exists(int x) const
{
    return FindInRange(x, x) >= 0;
}

// -- viewer -----------------------------------------------------------------------------------

TSorrel3TXTViewer::TSorrel3TXTViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("TXTViewer"));
    resize(240, 120);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, ColorToQColor(kWhite));
    pal.setColor(QPalette::Text, ColorToQColor(kBlack));
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // when hovering over an arrow.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    InstallFontSubstitutions();
    setFont(QFont(QStringLiteral("Courier New"), 10));
    FTopRuler = new TViewRuler(TViewRuler::rkTop, viewport());
    FBottomRuler = new TViewRuler(TViewRuler::rkBottom, viewport());
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(kPageColumns);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(kPageLines);
    Measure();
    LayoutRulers();
}

TSorrel3TXTViewer::~TSorrel3TXTViewer() = default;

void TSorrel3TXTViewer::Measure()
{
    const QFontMetrics metrics(font());
    // At least 1, because the column arithmetic divides by FCW.
    FCW = std::max(1, metrics.horizontalAdvance(QStringLiteral("A")));
    FCH = std::max(1, metrics.height());
    // The constructor's setFont can bring a font change here before the rulers are created.
    if (FTopRuler) {
        FTopRuler->SetSpacing(FCW);
        FBottomRuler->SetSpacing(FCW);
    }
}

void TSorrel3TXTViewer::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Arrows keep their columns.
        const std::vector<int> columns = [this] {
            std::vector<int> c;
            for (int i = 0; i < FArrows.Count(); ++i)
                c.push_back(ColumnOf(FArrows.Items(i)));
            return c;
        }();
        // The columns had to be read before this, since it replaces the character width;
        // afterwards they are turned back into pixels with the new one.
        Measure();
        for (int i = 0; i < FArrows.Count(); ++i)
            FArrows.Items(i)->Position = ColumnX(columns[size_t(i)]);
        UpdateScrollBars();
        viewport()->update();
    }
}

// Uses only its arguments. The encoding is passed both ways: on return it holds the one used for
// reading. A blank or missing file name throws; a raised stop flag does not, and the lines read so
// far are returned. A maxLines of 0 or less means no limit.
QStringList TSorrel3TXTViewer::ReadLines(const QString& fileName, TSlCharsetType& encoding,
                                         bool detect, const std::atomic<bool>* stop, int maxLines)
{
    if (fileName.trimmed().isEmpty())
        throw Exception(QStringLiteral("File name is not specified"));
    if (!QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("File %1 does not exist").arg(fileName));
    TSorrelTextReader reader;
    reader.Open(fileName);
    // A type found in the file's signature is taken only when detection is on and the caller
    // passed ctWinDefined; an encoding chosen explicitly stays.
    if (detect && encoding == TSlCharsetEnums::ctWinDefined &&
        reader.Signature().Type != TSlCharsetEnums::ctWinDefined)
        encoding = reader.Signature().Type;
    reader.SetEncoding(encoding);
    QStringList lines;
    QString line;
    // The limit and the stop flag are tested before ReadLine, so no line is read and then thrown
    // away.
    while ((maxLines <= 0 || lines.size() < maxLines) && !(stop && stop->load()) &&
           reader.ReadLine(line))
        lines.append(SorrelExpandTabs(line));
    return lines;
}

void TSorrel3TXTViewer::LoadFromFile(const QString& fileName)
{
    const bool detect = FDetect;
    LoadFromFile(fileName, detect ? TSlCharsetEnums::ctWinDefined : FEncoding, detect);
}

void TSorrel3TXTViewer::LoadFromFile(const QString& fileName, TSlCharsetType encoding, bool detect)
{
    // Runs before any member is changed: if it throws, the viewer keeps its previous file name,
    // encoding and lines.
    QStringList lines = ReadLines(fileName, encoding, detect, nullptr, FMaxLines);
    FFileName = fileName;
    SetEncoding(encoding);
    SetLines(lines);
}

int TSorrel3TXTViewer::CodePage() const
{
    return FDetect ? -1 : CodePageOf(FEncoding);
}

// -1 turns detection on and leaves FEncoding as it was; another value turns detection off and sets
// the encoding.
void TSorrel3TXTViewer::SetCodePage(int codePage)
{
    FDetect = codePage == -1;
    if (!FDetect)
        FEncoding = CharsetOfCodePage(codePage);
}

// Ends detection as well. Since loading calls this with the encoding it used, the next
// LoadFromFile(fileName) reuses that encoding unless SetCodePage(-1) is called again.
void TSorrel3TXTViewer::SetEncoding(TSlCharsetType encoding)
{
    FEncoding = encoding;
    FDetect = false;
}

void TSorrel3TXTViewer::SetLines(const QStringList& lines)
{
    FLines = lines;
    UpdateScrollBars();
    viewport()->update();
}

int TSorrel3TXTViewer::LongestLine() const
{
    qsizetype longest = 0;
    for (const QString& line : FLines)
        longest = std::max(longest, line.size());
    return int(longest);
}

int TSorrel3TXTViewer::ColumnAt(int x) const
{
    // Floor division: arrows scrolled out to the left have negative x.
    const int d = x - HX();
    // Text starts one cell in, hence the final - 1. With FCW = 8, d = 8 gives column 0 and d = 0
    // gives -1; d = -1 gives -2, where plain division would give -1.
    return (d >= 0 ? d / FCW : -((-d + FCW - 1) / FCW)) - 1;
}

int TSorrel3TXTViewer::LineY(int line) const
{
    return RulerHeight + (line - FFirstLine) * (FCH + 1) + kTextTop;
}

// Rounds to the nearest multiple of FCW, an exact half going down: with FCW = 8, 20 becomes 16 and
// 21 becomes 24. Zero and negative x give 0, so the result says nothing about arrows scrolled off
// to the left.
int TSorrel3TXTViewer::Snap(int x) const
{
    if (FCW <= 0 || x <= 0)
        return 0;
    return FCW * (x / FCW) + (x % FCW > FCW / 2 ? FCW : 0);
}

int TSorrel3TXTViewer::ArrowNear(int x) const
{
    return FArrows.FindInRange(x - kGrab, x + kGrab);
}

// Arrows are kept in the order of adding and two can share a column during a drag, so the list is
// sorted and freed of duplicates.
std::vector<int> TSorrel3TXTViewer::Separators() const
{
    std::vector<int> columns;
    for (int i = 0; i < FArrows.Count(); ++i)
        columns.push_back(ColumnOf(FArrows.Items(i)));
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    return columns;
}

bool TSorrel3TXTViewer::HasSeparator(int column) const
{
    return column >= 0 && FArrows.Exists(ColumnX(column));
}

void TSorrel3TXTViewer::AddSeparator(int column)
{
    if (column < 0 || HasSeparator(column))
        return;
    FArrows.Add()->Position = ColumnX(column);
    viewport()->update();
}

// Raises no callback, even when the selection goes with the arrow; a caller that wants it reported
// must clear the selection with notification first.
void TSorrel3TXTViewer::DeleteArrow(TViewArrow* arrow)
{
    if (FSelection.Left == arrow || FSelection.Right == arrow)
        FSelection = {};
    if (FDragging == arrow)
        FDragging = nullptr;
    FArrows.Delete(arrow);
    viewport()->update();
}

void TSorrel3TXTViewer::RemoveSeparator(int column)
{
    if (column < 0)
        return;
    const int i = FArrows.FindInRange(ColumnX(column), ColumnX(column));
    if (i >= 0)
        DeleteArrow(FArrows.Items(i));
}

void TSorrel3TXTViewer::MoveSeparator(int from, int to)
{
    if (from == to || to < 0 || !HasSeparator(from))
        return;
    // Two arrows must not end up on one column: the moved one is dropped and the one already there
    // stays.
    if (HasSeparator(to)) {
        RemoveSeparator(from);
        return;
    }
    FArrows.Items(FArrows.FindInRange(ColumnX(from), ColumnX(from)))->Position = ColumnX(to);
    viewport()->update();
}

void TSorrel3TXTViewer::ClearSeparators()
{
    FSelection = {};
    FDragging = nullptr;
    FArrows.Clear();
    viewport()->update();
}

// Does nothing when the pair is unchanged, so a handler is called only for a real change.
void TSorrel3TXTViewer::SetArrows(TViewArrow* left, TViewArrow* right, bool notify)
{
    if (left == FSelection.Left && right == FSelection.Right)
        return;
    FSelection.Left = left;
    FSelection.Right = right;
    viewport()->update();
    if (notify)
        Changed();
}

void TSorrel3TXTViewer::Changed()
{
    if (OnSelectionChanged)
        OnSelectionChanged();
}

// The columns may come in either order: 12 and 5 select from 5 to 12. Equal columns, or one
// without an arrow, clear the selection instead. No notification is sent, so a handler can call
// this without setting itself off.
void TSorrel3TXTViewer::SelectSpan(int first, int second)
{
    if (first > second)
        std::swap(first, second);
    if (first == second || !HasSeparator(first) || !HasSeparator(second)) {
        ClearSelection();
        return;
    }
    SetArrows(FArrows.Items(FArrows.FindInRange(ColumnX(first), ColumnX(first))),
              FArrows.Items(FArrows.FindInRange(ColumnX(second), ColumnX(second))), false);
}

void TSorrel3TXTViewer::ClearSelection()
{
    SetArrows(nullptr, nullptr, false);
}

int TSorrel3TXTViewer::SelStart() const
{
    return FSelection.HasSelection() ? ColumnOf(FSelection.Left) : -1;
}

// Measured in columns: arrows at 5 and 12 give a width of 7, with SelStart at 5. Without a
// selection both return -1.
int TSorrel3TXTViewer::SelWidth() const
{
    return FSelection.HasSelection() ? ColumnOf(FSelection.Right) - ColumnOf(FSelection.Left) : -1;
}

// The bars count columns and lines, not pixels. A text that does not fit can be scrolled until its
// last line or column comes first: 100 lines with FCH = 16 take 100 * 17 + 3 = 1703 pixels and, in
// a lower viewport, give a range of 0 to 99.
void TSorrel3TXTViewer::UpdateScrollBars()
{
    const int textHeight = int(FLines.size()) * (FCH + 1) + kTextTop;
    const int clientHeight = viewport()->height() - 2 * RulerHeight;
    const int textWidth = (LongestLine() + 1) * FCW;
    horizontalScrollBar()->setRange(0, textWidth > viewport()->width()
                                           ? std::max(0, LongestLine() - 1) : 0);
    verticalScrollBar()->setRange(0, textHeight > clientHeight
                                         ? std::max(0, int(FLines.size()) - 1) : 0);
}

void TSorrel3TXTViewer::LayoutRulers()
{
    const int w = viewport()->width();
    FTopRuler->setGeometry(0, 0, w, RulerHeight);
    FBottomRuler->setGeometry(0, viewport()->height() - RulerHeight, w, RulerHeight);
}

void TSorrel3TXTViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    LayoutRulers();
    UpdateScrollBars();
}

void TSorrel3TXTViewer::scrollContentsBy(int, int)
{
    // Whole columns and lines; arrows keep their columns.
    const int column = horizontalScrollBar()->value();
    // Taken against the last column applied, so a repeated call with the same value moves nothing.
    // Going from column 0 to 3 with FCW = 8 shifts each arrow by -24, and an arrow at 16 ends up
    // at -8.
    const int d = column - FFirstColumn;
    if (d != 0) {
        for (int i = 0; i < FArrows.Count(); ++i)
            FArrows.Items(i)->Position -= d * FCW;
        FFirstColumn = column;
        FTopRuler->SetPhase(column);
        FBottomRuler->SetPhase(column);
    }
    FFirstLine = verticalScrollBar()->value();
    viewport()->update();
}

void TSorrel3TXTViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    TTolvWideStringCanvas canvas;
    canvas.SetHandle(&painter);
    painter.setFont(font());
    painter.setPen(ColorToQColor(kBlack));
    const int h = viewport()->height();
    const int w = viewport()->width();
    const int bottom = h - RulerHeight;
    for (int i = FFirstLine; i < FLines.size(); ++i) {
        const int y = LineY(i);
        // Stops at the first line that would run into the bottom ruler, so no line is drawn cut
        // off.
        if (y + FCH > bottom)
            break;
        canvas.WideTextOut(HX() + FCW, y, FLines[i] + QLatin1Char(' '));
    }
    // Inverted: the selected run, then the arrow lines over it.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (FSelection.HasSelection()) {
        // Clamped because an arrow may be scrolled out of view, and ordered below because a drag
        // can carry the left arrow past the right one.
        const int left = std::clamp(FSelection.Left->Position, 0, w);
        const int right = std::clamp(FSelection.Right->Position, 0, w);
        painter.fillRect(QRect(QPoint(std::min(left, right), RulerHeight),
                               QPoint(std::max(left, right) - 1, bottom - 1)),
                         ColorToQColor(kWhite));
    }
    painter.setPen(ColorToQColor(kWhite));
    for (int i = 0; i < FArrows.Count(); ++i) {
        TViewArrow* arrow = FArrows.Items(i);
        if (!FDragging) {
            // Positions settle on whole cells once no drag is going on. Snap returns 0 for arrows
            // scrolled off to the left; storing that would pile them up at 0 and lose their
            // columns, so they keep their position.
            const int snapped = Snap(arrow->Position);
            if (snapped > 0)
                arrow->Position = snapped;
        }
        // Drawing is still in XOR mode, so a line inverts what lies under it and shows on plain
        // and selected text alike.
        painter.drawLine(arrow->Position, RulerHeight, arrow->Position, h - RulerHeight);
    }
}

void TSorrel3TXTViewer::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    if (event->buttons() == Qt::NoButton && event->modifiers() == Qt::NoModifier) {
        viewport()->setCursor(ArrowNear(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    // Moves left of the first text column are ignored, and the arrow stays at its last place.
    if (!FDragging || !(event->buttons() & Qt::LeftButton) || x - HX() < FCW)
        return;
    const int s = Snap(x);
    if (s == FDragging->Position)
        return;
    // Read before the position changes, since the handler is given both the old and the new
    // column.
    const int from = ColumnOf(FDragging);
    FDragging->Position = s;
    viewport()->update();
    if (OnSeparatorMoved)
        OnSeparatorMoved(from, ColumnOf(FDragging));
    // The handler may have removed the arrow, in which case DeleteArrow has reset FDragging.
    if (!FDragging)
        return;
    int self = -1;
    for (int i = 0; i < FArrows.Count(); ++i)
        if (FArrows.Items(i) == FDragging)
            self = i;
    // Another arrow already stands here. It is only reported for now; the dragged arrow is deleted
    // on release, so the user can still pull it away.
    if (FArrows.FindInRange(s, s, self) >= 0) {
        SetArrows(nullptr, nullptr, true);
        if (OnSeparatorDropped)
            OnSeparatorDropped(ColumnAt(s));
    } else if (FSelection.Left == FDragging || FSelection.Right == FDragging) {
        Changed();
    }
}

void TSorrel3TXTViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = int(event->position().x());
    const int near = ArrowNear(x);
    if (near >= 0) {
        FDragging = FArrows.Items(near);
        return;
    }
    TViewArrow* left = nullptr;
    TViewArrow* right = nullptr;
    if (!FArrows.Neighbours(x, left, right))
        return;
    const TViewSelection was = FSelection;
    // The old selection is cleared, with notification, before the new one is set, so going from
    // one run to another calls the handler twice: first with nothing selected, then with the new
    // run.
    SetArrows(nullptr, nullptr, true);
    // A press in the selected run toggles it off.
    if (was.Left == left || was.Right == right)
        return;
    SetArrows(left, right, true);
}

void TSorrel3TXTViewer::mouseReleaseEvent(QMouseEvent* event)
{
    TViewArrow* dragged = FDragging;
    // Reset before the repaint, because paintEvent snaps arrows only while nothing is dragged.
    FDragging = nullptr;
    if (!dragged)
        return;
    const int x = int(event->position().x());
    if (x - HX() >= FCW) {
        const int s = Snap(x);
        int self = -1;
        for (int i = 0; i < FArrows.Count(); ++i)
            if (FArrows.Items(i) == dragged)
                self = i;
        // Let go on top of another arrow, the dragged one disappears and the other remains, which
        // leaves one separator per column.
        if (FArrows.FindInRange(s, s, self) >= 0 || (s - HX()) / FCW <= 0)
            DeleteArrow(dragged);
    }
    viewport()->update();
}

void TSorrel3TXTViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends the double click in place of the second press, so the handling of the first press,
    // a drag or a change of selection, has already taken place.
    FDragging = nullptr;
    const int x = int(event->position().x());
    const int near = ArrowNear(x);
    if (near >= 0) {
        TViewArrow* arrow = FArrows.Items(near);
        // Read while the arrow still exists; the handler below gets the column, not the arrow.
        const int column = ColumnOf(arrow);
        const bool selected = FSelection.Left == arrow || FSelection.Right == arrow;
        if (selected)
            SetArrows(nullptr, nullptr, true);
        if (OnSeparatorRemoved)
            OnSeparatorRemoved(column);
        DeleteArrow(arrow);
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    const int s = Snap(x);
    // No arrow is added left of the first text column or on top of an existing one.
    if ((s - HX()) / FCW < 1 || FArrows.Exists(s))
        return;
    FArrows.Add()->Position = s;
    viewport()->update();
    // A new arrow strictly inside the selected run splits it, so its two ends are no longer
    // neighbours and the selection is dropped.
    if (FSelection.HasSelection()) {
        const int a = std::min(FSelection.Left->Position, FSelection.Right->Position);
        const int b = std::max(FSelection.Left->Position, FSelection.Right->Position);
        if (s > a && s < b)
            SetArrows(nullptr, nullptr, true);
    }
}

} // namespace harlock
