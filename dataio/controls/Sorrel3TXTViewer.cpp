#include "dataio/controls/Sorrel3TXTViewer.h"

#include "foundation/util/Exception.h"
#include "importkit/readers/Sorrel3ASCII.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace harlock {

namespace {

constexpr int kMargin = 4;

} // namespace

TSorrel3TXTViewer::TSorrel3TXTViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("TXTViewer"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
}

QStringList TSorrel3TXTViewer::ReadLines(const QString& fileName, TSlCharsetType& encoding,
                                         bool detect, const std::atomic<bool>* stop)
{
    if (fileName.trimmed().isEmpty())
        throw Exception(QStringLiteral("File name is not specified"));
    if (!QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("File %1 does not exist").arg(fileName));
    TSorrelTextReader reader;
    reader.Open(fileName);
    if (detect && encoding == TSlCharsetEnums::ctWinDefined &&
        reader.Signature().Type != TSlCharsetEnums::ctWinDefined)
        encoding = reader.Signature().Type;
    reader.SetEncoding(encoding);
    QStringList lines;
    QString line;
    while (lines.size() < MaxLines && !(stop && stop->load()) && reader.ReadLine(line))
        lines.append(SorrelExpandTabs(line));
    return lines;
}

void TSorrel3TXTViewer::LoadFromFile(const QString& fileName, TSlCharsetType encoding, bool detect)
{
    QStringList lines = ReadLines(fileName, encoding, detect);
    FFileName = fileName;
    FEncoding = encoding;
    SetLines(lines);
}

void TSorrel3TXTViewer::SetLines(const QStringList& lines)
{
    FLines = lines;
    UpdateScrollBars();
    viewport()->update();
}

bool TSorrel3TXTViewer::HasSeparator(int position) const
{
    return std::binary_search(FSeparators.begin(), FSeparators.end(), position);
}

void TSorrel3TXTViewer::AddSeparator(int position)
{
    if (position < 0 || HasSeparator(position))
        return;
    FSeparators.insert(std::upper_bound(FSeparators.begin(), FSeparators.end(), position),
                       position);
    viewport()->update();
}

void TSorrel3TXTViewer::RemoveSeparator(int position)
{
    const auto it = std::lower_bound(FSeparators.begin(), FSeparators.end(), position);
    if (it == FSeparators.end() || *it != position)
        return;
    FSeparators.erase(it);
    if (FSelStart == position || FSelStart + FSelWidth == position)
        ClearSelection();
    viewport()->update();
}

void TSorrel3TXTViewer::MoveSeparator(int from, int to)
{
    if (!HasSeparator(from) || from == to)
        return;
    RemoveSeparator(from);
    AddSeparator(to);
}

void TSorrel3TXTViewer::ClearSeparators()
{
    FSeparators.clear();
    ClearSelection();
}

void TSorrel3TXTViewer::SelectSpan(int first, int second)
{
    if (first > second)
        std::swap(first, second);
    if (first == second || !HasSeparator(first) || !HasSeparator(second)) {
        ClearSelection();
        return;
    }
    FSelStart = first;
    FSelWidth = second - first;
    viewport()->update();
}

void TSorrel3TXTViewer::ClearSelection()
{
    FSelStart = -1;
    FSelWidth = -1;
    viewport()->update();
}

int TSorrel3TXTViewer::CharWidth() const
{
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('W')));
}

int TSorrel3TXTViewer::ColumnAt(int x) const
{
    const int offset = x - kMargin + horizontalScrollBar()->value() * CharWidth();
    return std::max(0, (offset + CharWidth() / 2) / CharWidth());
}

int TSorrel3TXTViewer::SeparatorNear(int x) const
{
    const int column = ColumnAt(x);
    return HasSeparator(column) ? column : -1;
}

int TSorrel3TXTViewer::LongestLine() const
{
    qsizetype longest = 0;
    for (const QString& line : FLines)
        longest = std::max(longest, line.size());
    return int(longest);
}

void TSorrel3TXTViewer::UpdateScrollBars()
{
    const int lineHeight = fontMetrics().height();
    const int visibleLines = std::max(1, viewport()->height() / std::max(1, lineHeight));
    verticalScrollBar()->setRange(0, std::max(0, int(FLines.size()) - visibleLines));
    verticalScrollBar()->setPageStep(visibleLines);
    const int visibleColumns = std::max(1, (viewport()->width() - 2 * kMargin) / CharWidth());
    horizontalScrollBar()->setRange(0, std::max(0, LongestLine() + 2 - visibleColumns));
    horizontalScrollBar()->setPageStep(visibleColumns);
}

void TSorrel3TXTViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TSorrel3TXTViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const int lineHeight = fontMetrics().height();
    const int cw = CharWidth();
    const int firstColumn = horizontalScrollBar()->value();
    const int x0 = kMargin - firstColumn * cw;
    if (FSelStart >= 0 && FSelWidth > 0)
        painter.fillRect(QRect(x0 + FSelStart * cw, 0, FSelWidth * cw, viewport()->height()),
                         palette().color(QPalette::Highlight).lighter(160));
    painter.setPen(palette().color(QPalette::Text));
    int y = 0;
    for (qsizetype i = verticalScrollBar()->value(); i < FLines.size() && y < viewport()->height();
         ++i) {
        painter.drawText(x0, y + fontMetrics().ascent(), FLines[i]);
        y += lineHeight;
    }
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    for (int position : FSeparators)
        painter.drawLine(x0 + position * cw, 0, x0 + position * cw, viewport()->height());
    if (FDragging >= 0 && FDragTo >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
        painter.drawLine(x0 + FDragTo * cw, 0, x0 + FDragTo * cw, viewport()->height());
    }
}

void TSorrel3TXTViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = int(event->position().x());
    FDragging = SeparatorNear(x);
    FDragTo = FDragging;
    if (FDragging >= 0)
        return;
    // Between two separators: that span.
    const int column = ColumnAt(x - CharWidth() / 2);
    const auto after = std::upper_bound(FSeparators.begin(), FSeparators.end(), column);
    if (after == FSeparators.begin() || after == FSeparators.end())
        return;
    SelectSpan(*(after - 1), *after);
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TSorrel3TXTViewer::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    if (FDragging >= 0 && (event->buttons() & Qt::LeftButton)) {
        FDragTo = ColumnAt(x);
        viewport()->update();
        return;
    }
    viewport()->setCursor(SeparatorNear(x) >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void TSorrel3TXTViewer::mouseReleaseEvent(QMouseEvent*)
{
    const int from = FDragging;
    const int to = FDragTo;
    FDragging = -1;
    FDragTo = -1;
    viewport()->update();
    if (from < 0 || to < 0 || from == to)
        return;
    if (HasSeparator(to)) {
        // Dropped onto another one: the dragged one goes.
        RemoveSeparator(from);
        if (OnSeparatorDropped)
            OnSeparatorDropped(from);
        return;
    }
    const bool selectedStart = FSelStart == from;
    const bool selectedEnd = FSelStart + FSelWidth == from;
    const int otherEnd = selectedStart ? FSelStart + FSelWidth : FSelStart;
    MoveSeparator(from, to);
    if (selectedStart || selectedEnd)
        SelectSpan(otherEnd, to);
    if (OnSeparatorMoved)
        OnSeparatorMoved(from, to);
}

void TSorrel3TXTViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FDragging = -1;
    const int column = ColumnAt(int(event->position().x()));
    if (HasSeparator(column)) {
        RemoveSeparator(column);
        if (OnSeparatorRemoved)
            OnSeparatorRemoved(column);
    } else {
        AddSeparator(column);
    }
}

} // namespace harlock
