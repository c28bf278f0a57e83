// qb_workarea_bench [BOXES]: a query diagram of BOXES plain boxes (default 100) with twice as
// many join lines; one box is dragged by its caption over 200 mouse moves, each move with its
// repaint. Prints ms per move, and in the same run the time of a plain widget that paints the
// same rectangles and lines and repaints what the moved rectangle and its lines cover.
#include "querybuilder/QBFloatPanel.h"
#include "querybuilder/QBSimpleObjects.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

// Times a drag of 200 moves in the real work area and in a plain widget, in milliseconds per move.
// BoxRect and LinePairs give both sides the same boxes and lines, and both move the box of the
// same index by the same offsets. After each move the events are handled inside the timed loop, so
// the result holds the cost of the move itself as well as that of its repaint. Building, selecting
// and the first paint are done before the clock starts.
constexpr int kMoves = 200;
const QSize kWindow(1000, 700);

class TBenchOwner : public QWidget, public TQBWorkAreaOwner {
public:
    TBenchOwner()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Area = new TQBWorkArea(this);
        layout->addWidget(Area);
    }
    // The area goes first, while the owner is still complete; as a mere child it would be deleted
    // by QWidget's destructor, after the TQBWorkAreaOwner base.
    ~TBenchOwner() override { delete Area; }
    TQBSelectParser* QueryParser() const override { return nullptr; }
    TQBWorkArea* Area = nullptr;
};

// Where box i stands: a grid of 120 x 110 cells over the surface.
QRect BoxRect(int i)
{
    // Box 41 stands in the second row at (130, 120). A row of 40 reaches far beyond the 1000 pixel
    // window, so many of the boxes lie outside the visible part.
    const int perRow = 40;
    return QRect(10 + (i % perRow) * 120, 10 + (i / perRow) * 110, 90, 18 + 4 * 16 + 2);
}

// The lines: box i to i+1 and to i+2.
QList<QPair<int, int>> LinePairs(int boxes)
{
    QList<QPair<int, int>> pairs;
    // The indexes wrap around, so every box starts two lines and there are 2 * boxes in all, the
    // number main prints. Of 100 boxes, box 99 is joined to 0 and 1.
    for (int i = 0; i < boxes; ++i) {
        pairs.append({i, (i + 1) % boxes});
        pairs.append({i, (i + 2) % boxes});
    }
    return pairs;
}

class TPlainDiagram : public QWidget {
public:
    explicit TPlainDiagram(int boxes) : Pairs(LinePairs(boxes))
    {
        for (int i = 0; i < boxes; ++i)
            Boxes.append(BoxRect(i));
    }
    QList<QRect> Boxes;
    QList<QPair<int, int>> Pairs;

    // Looks through all pairs, because a box is also the end of lines that start elsewhere: with
    // 100 boxes, box 3 has those to 4 and 5 and those from 1 and 2. The margin of 2 leaves room
    // for the width of the line.
    QRegion LinesOf(int box) const
    {
        QRegion region;
        for (const auto& p : Pairs)
            if (p.first == box || p.second == box)
                region |= QRect(Boxes[p.first].center(), Boxes[p.second].center()).normalized().adjusted(-2, -2, 2, 2);
        return region;
    }
    void MoveBox(int box, const QPoint& to)
    {
        // The area of the old place has to be worked out before the rectangle changes, since
        // LinesOf reads the current centers.
        const QRegion before = QRegion(Boxes[box]) | LinesOf(box);
        Boxes[box].moveTopLeft(to);
        update(before | QRegion(Boxes[box]) | LinesOf(box));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        // Holds what is still unpainted. Each box is taken out after its turn, so the boxes, the
        // background and the lines that follow leave it alone.
        QRegion rest = event->region();
        for (const QRect& r : Boxes) {
            if (!rest.intersects(r))
                continue;
            p.fillRect(r, Qt::white);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            rest -= r;
        }
        p.setClipRegion(rest);
        for (const QRect& r : rest)
            p.fillRect(r, Qt::gray);
        // Every line is drawn at each paint, from center to center; the clip set above hides the
        // parts under the boxes.
        for (const auto& pair : Pairs)
            p.drawLine(Boxes[pair.first].center(), Boxes[pair.second].center());
    }
};

// No button has changed, but the left one is held: this is what makes the move part of a drag.
void SendMove(QWidget* target, const QPoint& pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

double WorkAreaMs(int boxes)
{
    TBenchOwner owner;
    owner.resize(kWindow);
    owner.show();
    TQBWorkArea* area = owner.Area;
    const TQBFieldList fields = {{"ID", 3}, {"NAME", 1}, {"CODE", 3}, {"NOTE", 1}};
    QList<TQBFloatBox*> list;
    for (int i = 0; i < boxes; ++i) {
        TQBFloatBox* box = area->AddTableAt(QStringLiteral("T%1").arg(i), {}, BoxRect(i).topLeft(), fields);
        box->SetBounds(BoxRect(i).x(), BoxRect(i).y(), BoxRect(i).width(), BoxRect(i).height());
        list.append(box);
    }
    // The remainder keeps the row index within the four fields. The pair (3, 5) joins row 3 of box
    // 5 with row 1 of box 3.
    for (const auto& p : LinePairs(boxes))
        area->AddLink(list[p.first], list[p.second], list[p.second]->Rows()[p.first % 4], list[p.first]->Rows()[p.second % 4]);
    QCoreApplication::processEvents();
    area->viewport()->repaint();
    TQBFloatBox* dragged = list[std::min(boxes - 1, 3)];
    area->Select(dragged);
    const QPoint start = area->ToViewport(dragged->CaptionRect()).center();
    // The press on the middle of the caption begins the drag and is sent before the timer starts.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(start), area->viewport()->mapToGlobal(QPointF(start)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &press);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= kMoves; ++i) {
        SendMove(area->viewport(), start + QPoint(i * 2, i));
        // Delivers the posted notices and the update request: the repaint of what changed.
        QCoreApplication::processEvents();
    }
    // Taken before the release is sent, so ending the drag is not counted. 300 ms for the 200
    // moves give 1.5.
    const double ms = double(timer.nsecsElapsed()) / 1e6 / kMoves;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(start), area->viewport()->mapToGlobal(QPointF(start)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &release);
    return ms;
}

double PlainMs(int boxes)
{
    TPlainDiagram plain(boxes);
    plain.resize(kWindow);
    plain.show();
    QCoreApplication::processEvents();
    plain.repaint();
    const int box = std::min(boxes - 1, 3);
    // A copy of the first position: each offset counts from there, not from where the last move
    // left the box.
    const QPoint start = plain.Boxes[box].topLeft();
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= kMoves; ++i) {
        plain.MoveBox(box, start + QPoint(i * 2, i));
        QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6 / kMoves;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallSimpleFloatObjects();
    // Never fewer than two boxes; an argument that is no number reads as 0 and is raised to 2.
    const int boxes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
    const double work = WorkAreaMs(boxes);
    const double plain = PlainMs(boxes);
    std::printf("work area, %d boxes, %d lines: %.3f ms per move\n", boxes, 2 * boxes, work);
    std::printf("plain widget, same rectangles and lines: %.3f ms per move\n", plain);
    std::printf("ratio: %.2f\n", plain > 0 ? work / plain : 0.0);
    return 0;
}
