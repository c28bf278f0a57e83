// qb_canvas_bench [N]: N table boxes of 20 fields (default 40) joined by N - 1 links; one box
// is dragged by its caption across the area. Prints the mean and the longest paint of the
// work area's viewport, and in the same run those of a plain widget that paints the same
// rectangles, texts and polylines and repaints the same strips.
#include "querybuilder/QBLinkProp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

// Moves one box through the same 200 steps in two widgets and compares what their paint events
// cost. WorkArea builds the real diagram, records the rectangle of each box in places and drags
// with mouse events; Plain then moves the box of the same index by the same offsets, so WorkArea
// has to run first. Both are clocked by TTimingApp, which sees the events of the one widget set as
// Watched. Take reads the totals and clears them for the next run.
constexpr int kMoves = 200;
constexpr int kFields = 20;
const QSize kWindow(1200, 800);

// Times every paint event a watched widget handles.
class TTimingApp : public QApplication {
public:
    using QApplication::QApplication;
    // Null outside the measured loops, so the paints of building and first showing a widget are
    // not counted.
    QWidget* Watched = nullptr;
    double Total = 0;
    double Longest = 0;
    int Count = 0;
    void Reset()
    {
        Total = Longest = 0;
        Count = 0;
    }
    // The application passes events through notify on their way to a widget, so paints can be
    // timed here without a change to the watched widget. The time covers the whole handling of the
    // event, not the mouse handling that led to it.
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (receiver != Watched || event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        Total += ms;
        Longest = std::max(Longest, ms);
        ++Count;
        return result;
    }
};

class TBenchOwner : public QWidget, public TQBWorkAreaOwner {
public:
    TBenchOwner()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Area = new TQBWorkArea(this);
        layout->addWidget(Area);
    }
    // Deletes the area while both bases of the owner are still alive. Left to QWidget's
    // destructor, the child would go only after the TQBWorkAreaOwner part had been destroyed.
    ~TBenchOwner() override { delete Area; }
    TQBSelectParser* QueryParser() const override { return nullptr; }
    TQBWorkArea* Area = nullptr;
};

// Eight boxes to a row, in cells of 145 by 150 pixels: box 9 stands at (155, 160). The default 40
// boxes fill five rows and fit into the window.
QPoint BoxPlace(int i) { return QPoint(10 + (i % 8) * 145, 10 + (i / 8) * 150); }

TQBFieldList Fields()
{
    TQBFieldList fields;
    for (int i = 0; i < kFields; ++i)
        fields.append({QStringLiteral("FIELD_%1").arg(i), 3, 2});
    return fields;
}

// button is the one that changed, buttons those held down. A move in a drag therefore has no
// button but the left one in buttons, and the release has it the other way round.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// The same picture without the work area: boxes with a caption and six rows of text, and
// polylines between them.
class TPlainDiagram : public QWidget {
public:
    explicit TPlainDiagram(const QList<QRect>& boxes) : Boxes(boxes) {}
    QList<QRect> Boxes;

    // Link i runs from box i to box i + 1, so i may be at most the number of boxes less two. With
    // 120 pixel wide boxes at (10, 10) and (155, 10) the points are (130, 50), (140, 50), (145,
    // 70) and (155, 70).
    QList<QPoint> Line(int i) const
    {
        const QRect a = Boxes[i];
        const QRect b = Boxes[i + 1];
        const QPoint s(a.right() + 1, a.top() + 40);
        const QPoint e(b.left(), b.top() + 60);
        return {s, s + QPoint(10, 0), e - QPoint(10, 0), e};
    }
    // A box touches at most the link before it and the one after it: of 40 boxes, box 9 gives
    // links 8 and 9, box 0 only link 0 and box 39 only link 38.
    QRegion Lines(int box) const
    {
        QRegion region;
        for (int i = std::max(0, box - 1); i <= std::min(int(Boxes.size()) - 2, box); ++i) {
            const QList<QPoint> p = Line(i);
            // One rectangle per segment covers less than one around the whole line. normalized is
            // needed because a segment may run left or up; the margin of 5 gives a horizontal one
            // a height of 11 pixels.
            for (int k = 0; k + 1 < p.size(); ++k)
                region |= QRect(p[k], p[k + 1]).normalized().adjusted(-5, -5, 5, 5);
        }
        return region;
    }
    void MoveBox(int box, const QPoint& to)
    {
        // Taken before the move, because Lines works from the current rectangles. The old places
        // must be repainted as well as the new ones, or the box would leave traces behind.
        const QRegion before = QRegion(Boxes[box]) | Lines(box);
        Boxes[box].moveTopLeft(to);
        update(before | QRegion(Boxes[box]) | Lines(box));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        // Painting goes from front to back: each box is taken out of rest once painted, so nothing
        // later draws over it, and boxes earlier in the list lie on top.
        QRegion rest = event->region();
        QFont bold = font();
        bold.setBold(true);
        for (const QRect& r : Boxes) {
            if (!rest.intersects(r))
                continue;
            p.save();
            p.setClipRegion(rest & r);
            p.fillRect(r, Qt::white);
            p.fillRect(QRect(r.left(), r.top(), r.width(), 20), Qt::lightGray);
            p.setFont(bold);
            p.drawText(QRect(r.left() + 24, r.top() + 2, r.width() - 68, 16), Qt::AlignVCenter, QStringLiteral("TABLE"));
            p.setFont(font());
            for (int row = 0; row < 6; ++row) {
                const QRect rr(r.left() + 4, r.top() + 21 + row * 17, r.width() - 8, 16);
                p.drawRect(QRect(rr.left() + 2, rr.top() + 2, 11, 11));
                p.drawText(rr.adjusted(16, 0, 0, 0), Qt::AlignVCenter, QStringLiteral(" FIELD_%1").arg(row));
            }
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.restore();
            rest -= r;
        }
        // This clip stays in force for the polylines below, which therefore pass beneath the
        // boxes.
        p.setClipRegion(rest);
        for (const QRect& r : rest)
            p.fillRect(r, Qt::gray);
        for (int i = 0; i + 1 < Boxes.size(); ++i) {
            const QList<QPoint> line = Line(i);
            p.drawPolyline(line.data(), int(line.size()));
        }
    }
};

struct TResult {
    double Mean = 0;
    double Longest = 0;
    int Paints = 0;
};

// Without any paints the mean is 0 instead of a division by zero. 500 ms over 200 paints give a
// mean of 2.5.
TResult Take(TTimingApp& app)
{
    TResult r;
    r.Paints = app.Count;
    r.Mean = app.Count ? app.Total / app.Count : 0;
    r.Longest = app.Longest;
    app.Reset();
    return r;
}

TResult WorkArea(TTimingApp& app, int boxes, QList<QRect>& places)
{
    TBenchOwner owner;
    owner.resize(kWindow);
    owner.show();
    TQBWorkArea* area = owner.Area;
    QList<TQBFloatBox*> list;
    for (int i = 0; i < boxes; ++i) {
        TQBFloatBox* box = area->AddTableAt(QStringLiteral("T%1").arg(i), {}, BoxPlace(i), Fields());
        // The width is fixed and the height stays what the box chose itself. The bounds are
        // recorded after this, so the plain widget gets the final rectangles.
        box->SetBounds(BoxPlace(i).x(), BoxPlace(i).y(), 120, box->Height());
        list.append(box);
        places.append(box->BoundsRect());
    }
    for (int i = 0; i + 1 < boxes; ++i)
        area->AddLink(list[i], list[i + 1], list[i + 1]->Rows()[2], list[i]->Rows()[1]);
    QCoreApplication::processEvents();
    area->viewport()->repaint();
    // Box 9, or the last one in a smaller diagram; Plain chooses by the same rule.
    TQBFloatBox* dragged = list[std::min(boxes - 1, 9)];
    area->Select(dragged);
    QCoreApplication::processEvents();
    app.Watched = area->viewport();
    app.Reset();
    const QPoint start = area->ToViewport(dragged->CaptionRect()).center();
    SendMouse(area->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Offsets count from the start point and end at (800, 400). Handling the events after every
    // move lets its repaint happen before the next one; otherwise Qt would merge the updates into
    // fewer paints.
    for (int i = 1; i <= kMoves; ++i) {
        SendMouse(area->viewport(), QEvent::MouseMove, start + QPoint(i * 4, i * 2), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    SendMouse(area->viewport(), QEvent::MouseButtonRelease, start + QPoint(kMoves * 4, kMoves * 2), Qt::LeftButton,
              Qt::NoButton);
    QCoreApplication::processEvents();
    app.Watched = nullptr;
    return Take(app);
}

// Calls MoveBox directly, without mouse events. That does not distort the comparison, since only
// the paint events are timed.
TResult Plain(TTimingApp& app, const QList<QRect>& places)
{
    TPlainDiagram plain(places);
    plain.resize(kWindow);
    plain.show();
    QCoreApplication::processEvents();
    plain.repaint();
    const int box = std::min(int(places.size()) - 1, 9);
    const QPoint start = places[box].topLeft();
    app.Watched = &plain;
    app.Reset();
    for (int i = 1; i <= kMoves; ++i) {
        plain.MoveBox(box, start + QPoint(i * 4, i * 2));
        QCoreApplication::processEvents();
    }
    app.Watched = nullptr;
    return Take(app);
}

} // namespace

int main(int argc, char** argv)
{
    TTimingApp app(argc, argv);
    InstallQBFloatObjects();
    // At least two boxes, so there is a link to draw; an argument that is no number counts as 0
    // and gives 2.
    const int boxes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
    QList<QRect> places;
    const TResult work = WorkArea(app, boxes, places);
    const TResult plain = Plain(app, places);
    std::printf("work area, %d boxes of %d fields, %d links: %d paints, mean %.3f ms, longest %.3f ms\n", boxes,
                kFields, boxes - 1, work.Paints, work.Mean, work.Longest);
    std::printf("plain widget, same rectangles, texts and polylines: %d paints, mean %.3f ms, longest %.3f ms\n",
                plain.Paints, plain.Mean, plain.Longest);
    std::printf("ratio of means: %.2f\n", plain.Mean > 0 ? work.Mean / plain.Mean : 0.0);
    return 0;
}
