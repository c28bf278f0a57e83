/*
 * Shows one page of a model in a scroll area and turns mouse, wheel and key input into selecting,
 * moving, zooming and scrolling. Zoom and origin live in the page's view port; SetZoom and
 * ScrollBy change them, keep the scroll bars in step and run a pass over the objects. Changes are
 * gathered as regions, and paintEvent redraws only those into a kept picture of the page, copies
 * it to the screen and draws the rubber band and move frames on top. PaintInBands draws such a
 * picture strip by strip from a timer while screen updates are held. FMode decides what a mouse
 * move or release means, and a drag moves only frames until the button is let go.
 */
#include "designer/canvas/vDBDesignWindow.h"

#include "widgets/core/Controls.h"
#include "widgets/core/HintWindow.h"

#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace harlock {

namespace {

constexpr int HintPauseMs = 500;
constexpr int HintShowMs = 8000;
constexpr int HintMaxWidth = 200;
constexpr int AutoScrollMs = 20;
constexpr int AutoScrollEdge = 10;
// A smaller overshoot is raised to this step, so a pointer resting just past the edge still
// scrolls noticeably.
constexpr int AutoScrollMinStep = 40;
constexpr int ScrollStep = 40;
// In device pixels, exceeded in x or y: a press that wanders by 4 is still a click, by 5 it starts
// a rubber band.
constexpr int DragThreshold = 4;
constexpr int NudgeStep = 10;
// The objects a content pass goes over between two calls of its breath.
constexpr size_t kPassBreath = 100;
constexpr int ZoomLimit = 10000;
// A whole paint goes in one band per so many objects, in at most so many bands.
constexpr int kObjectsPerBand = 2500;
constexpr int kMaxBands = 8;
// A band waits so long for the model's update to end.
constexpr int kBandWaitMs = 15;

// The views with bands to draw, in turn: only the first draws, one band a turn.
std::vector<QPointer<TvDBDesignWindow>>& BandQueue()
{
    // Shared by all views. An entry turns null by itself when its view is destroyed, and EndBands
    // sweeps such entries out.
    static std::vector<QPointer<TvDBDesignWindow>> queue;
    return queue;
}

TvDBDRect Spanned(const QPoint& a, const QPoint& b)
{
    return TvDBDRect(a.x(), a.y(), b.x(), b.y()).Normalized();
}

// The outline of a device rectangle, one pixel wide, as a region to repaint.
QRegion FrameRegion(const TvDBDRect& r)
{
    // The strip runs along the edge, two pixels outside and two inside. The interior is left out,
    // so moving a large frame does not repaint all it encloses.
    const QRect q = r.Inflate(2, 2).ToQRect();
    return QRegion(q).subtracted(QRegion(q.adjusted(4, 4, -4, -4)));
}

} // namespace

TvDBDesignWindow::TvDBDesignWindow(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    // Hover hints and cursor shapes need moves that come without a pressed button.
    viewport()->setMouseTracking(true);
    // Qt does not clear the view before a paint, so paintEvent can return early and leave the old
    // pixels standing.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FHintWindow = new THintWindow(this);
    FHintWindow->MaxWidth = HintMaxWidth;
    FHintWindow->Color = ColorToQColor(clInfoBk);
    FHintTimer.setSingleShot(true);
    FHintTimer.setInterval(HintPauseMs);
    connect(&FHintTimer, &QTimer::timeout, this, &TvDBDesignWindow::ShowHintNow);
    FAutoScrollTimer.setInterval(AutoScrollMs);
    connect(&FAutoScrollTimer, &QTimer::timeout, this, &TvDBDesignWindow::AutoScrollStep);
    // Single shot: each band step starts the timer again itself, for the next band or for a wait.
    FBandTimer.setSingleShot(true);
    connect(&FBandTimer, &QTimer::timeout, this, &TvDBDesignWindow::BandStep);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { BarMoved(Qt::Horizontal, value); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { BarMoved(Qt::Vertical, value); });
    UpdateScrollBars();
}

TvDBDesignWindow::~TvDBDesignWindow()
{
    // Set first, so that EndBands and SetModel below leave out the repaint and the scroll bars of
    // a view that is going away.
    FDestroying = true;
    EndBands();
    SetModel(nullptr);
}

// --- model, page, view port

void TvDBDesignWindow::SetModel(TvDBDCustomModel* model)
{
    if (model == FModel)
        return;
    EndBands();
    if (FModel) {
        // Goes over all pages and not just the shown one, as SetPage asks every page it shows for
        // a view port of this window.
        for (int i = 0; i < FModel->PageCount(); ++i)
            FModel->Page(i)->ReleaseViewPorts(this);
        FModel->RemoveWindow(this);
    }
    // Cleared before SetPage, which compares with the old page, reads the old view port's zoom and
    // must find nothing of the former model.
    FPage = nullptr;
    FViewPort = nullptr;
    FCapturedObject = nullptr;
    FModel = model;
    if (model) {
        model->AddWindow(this);
        SetPage(model->CurrentPage());
    }
    if (!FDestroying) {
        UpdateWholeView();
        UpdateScrollBars();
    }
}

// Unlike SetModel(nullptr), this drops the pointers without calling the model or its pages,
// neither to release view ports nor to remove the window.
void TvDBDesignWindow::DetachModel()
{
    EndBands();
    FPagePicture = QImage();
    FModel = nullptr;
    FPage = nullptr;
    FViewPort = nullptr;
    FCapturedObject = nullptr;
    if (!FDestroying) {
        UpdateWholeView();
        UpdateScrollBars();
    }
}

void TvDBDesignWindow::SetPage(TvDBDCustomModelPage* page)
{
    if (page == FPage)
        return;
    // -1 stands for no view port, so going from no page to a page counts as a zoom change and
    // calls OnZoomChange.
    const int32_t oldZoom = FViewPort ? FViewPort->Zoom() : -1;
    FPage = page;
    // The captured object belongs to the page being left.
    FCapturedObject = nullptr;
    if (page) {
        FViewPort = page->GetViewPort(this);
        page->LastWindow = this;
    } else {
        FViewPort = nullptr;
    }
    UpdateScrollBars();
    UpdateWholeView();
    if (FViewPort && FViewPort->Zoom() != oldZoom && OnZoomChange)
        OnZoomChange(this);
}

// Points into the view port, so it follows later zooms and scrolls and is null without a page.
// Scaling gives a copy instead, with default values when there is no page.
const TvDBDScalingSystem* TvDBDesignWindow::WindowScaling() const
{
    return FViewPort ? &FViewPort->Scaling : nullptr;
}

TvDBDScalingSystem TvDBDesignWindow::Scaling() const
{
    return FViewPort ? FViewPort->Scaling : TvDBDScalingSystem();
}

void TvDBDesignWindow::InvalidateRegion(const QRegion& region)
{
    // While bands go, the part is kept and drawn again after the last band. A band picture already
    // finished no longer shows the page as it is and is dropped.
    if (FBandsHeld)
        FBandDirty += region;
    else
        DropBandPicture();
    // The widget's dirty region is a union of rectangles, each added one at a cost that grows
    // with those it holds: only the part in view is added, and past a few dozen parts before
    // the next paint the whole view is painted instead.
    if (FWholeViewDirty)
        return;
    const QRegion visible = region.intersected(viewport()->rect());
    if (visible.isEmpty())
        return;
    // Counts the parts since the last paint; paintEvent sets the counter and the flag back.
    if (++FDirtyParts > kMaxDirtyParts) {
        FWholeViewDirty = true;
        FPictureWhole = true;
        viewport()->update();
        return;
    }
    if (!FPictureWhole)
        FPictureDirty += visible;
    viewport()->update(visible);
}

bool TvDBDesignWindow::RepaintsWholeView() const
{
    // A whole repaint already due draws every object: a band picture drawn or being drawn is
    // the exception, as a changed object must reach it.
    return FWholeViewPass || (FWholeViewDirty && !FBandsHeld && !FBandPictureDone);
}

void TvDBDesignWindow::InvalidateWindow()
{
    UpdateWholeView();
}

void TvDBDesignWindow::ObjectRemoved(TvDBDFloatObject* obj)
{
    if (FCapturedObject == obj)
        FCapturedObject = nullptr;
    auto it = std::find(FMoveList.begin(), FMoveList.end(), obj);
    if (it != FMoveList.end()) {
        // FMoveList, FMoveRectsL and FMoveFrames belong together by index, so the same position
        // goes from each. The sizes are checked because the release of a drag clears the
        // rectangles before the other two.
        const size_t i = size_t(it - FMoveList.begin());
        FMoveList.erase(it);
        if (i < FMoveRectsL.size())
            FMoveRectsL.erase(FMoveRectsL.begin() + long(i));
        if (i < FMoveFrames.size())
            FMoveFrames.erase(FMoveFrames.begin() + long(i));
    }
}

QPoint TvDBDesignWindow::ClientToScreen(const QPoint& point) const
{
    return viewport()->mapToGlobal(point);
}

TvDBDRect TvDBDesignWindow::GetVisibleRectL() const
{
    const TvDBDScalingSystem s = Scaling();
    return {s.OriginXL(), s.OriginYL(), s.OriginXL() + s.DtoL(viewport()->width()),
            s.OriginYL() + s.DtoL(viewport()->height())};
}

void TvDBDesignWindow::RefreshView()
{
    UpdateScrollBars();
    UpdateWholeView();
}

// --- zoom and origin

int32_t TvDBDesignWindow::Zoom() const
{
    return FViewPort ? FViewPort->Zoom() : FDefZoom;
}

void TvDBDesignWindow::SetZoom(int32_t value)
{
    // A maximum below the minimum would give std::clamp reversed bounds, which is undefined; the
    // minimum wins instead: 50 and 20 give 50.
    value = std::clamp(value, int32_t(FZoomMin), int32_t(std::max(FZoomMin, FZoomMax)));
    if (!FViewPort || value == FViewPort->Zoom())
        return;
    FViewPort->Scaling.Zoom = value;
    // The bars come first: their range depends on the new zoom and may pull the origin back into
    // it before the host is told.
    UpdateScrollBars();
    ZoomChanged();
    UpdateWholeView();
}

void TvDBDesignWindow::SetZoomMin(int value)
{
    // Zero and negative values become 1. The field is set before SetZoom, whose clamp reads it.
    FZoomMin = value <= 0 ? 1 : value;
    if (FViewPort && FViewPort->Zoom() < FZoomMin)
        SetZoom(FZoomMin);
}

void TvDBDesignWindow::SetZoomMax(int value)
{
    FZoomMax = std::min(value, ZoomLimit);
    if (FViewPort && FViewPort->Zoom() > FZoomMax)
        SetZoom(FZoomMax);
}

int32_t TvDBDesignWindow::OriginX() const
{
    return FViewPort ? FViewPort->OriginX() : 0;
}

int32_t TvDBDesignWindow::OriginY() const
{
    return FViewPort ? FViewPort->OriginY() : 0;
}

void TvDBDesignWindow::SetOriginX(int32_t value)
{
    // The origin is not written here. The bar limits the value to its range, and its signal leads
    // through BarMoved to ScrollBy, so an origin beyond the page lands on the nearest end.
    if (value != OriginX())
        horizontalScrollBar()->setValue(value);
}

void TvDBDesignWindow::SetOriginY(int32_t value)
{
    if (value != OriginY())
        verticalScrollBar()->setValue(value);
}

void TvDBDesignWindow::ContentPass()
{
    if (!FPage)
        return;
    // A zoom and an origin set together make one pass.
    if (FPassHeld > 0) {
        FPassWanted = true;
        return;
    }
    // A new zoom or origin changes every object's place on the screen: the view is repainted
    // once as a whole instead of each object invalidating its old and new parts.
    // Nor is it a change of the diagram: the model reports none of it to its host.
    const std::vector<TvDBDFloatObject*> objects = FPage->ObjectList().Items();
    // A pass can begin inside another one; only the outermost clears the flag and asks for the
    // whole repaint.
    const bool outer = !FWholeViewPass;
    FWholeViewPass = true;
    ++FContentPasses;
    // Guarded, so that EndViewPass is left out if the model is gone by the end of the pass.
    QPointer<TvDBDCustomModel> model = FModel;
    if (model)
        model->BeginViewPass();
    // Taken out for the length of the pass, so a pass started from within the breath does not
    // breathe itself. The scope guard puts it back, also after an exception.
    const std::function<void()> breathe = std::exchange(PassBreath, {});
    if (breathe)
        HoldPaints(true);
    auto done = qScopeGuard([&] {
        if (model)
            model->EndViewPass();
        if (breathe) {
            PassBreath = breathe;
            HoldPaints(false);
        }
        if (outer) {
            FWholeViewPass = false;
            UpdateWholeView();
        }
    });
    size_t count = 0;
    for (TvDBDFloatObject* obj : objects) {
        {
            // The inner block ends the object's update before the breath, so no update of this
            // loop is open while the breath runs.
            TUpdateGuard lock(obj);
            obj->ContentChanged();
        }
        // With 250 objects the breath is called after the 100th and the 200th.
        if (breathe && ++count % kPassBreath == 0)
            breathe();
    }
}

void TvDBDesignWindow::HoldPaints(bool hold)
{
    // Holds nest. The first hold finds the count at 0 and switches updates off, the last release
    // brings it back to 0 and switches them on; those in between only count. Every hold needs its
    // release.
    if (hold ? FPaintsHeld++ == 0 : --FPaintsHeld == 0) {
        // Repaints asked for meanwhile went nowhere: the release repaints the view whole.
        if (!hold)
            FPictureWhole = true;
        viewport()->setUpdatesEnabled(!hold);
    }
}

// --- paints in bands

TvDBDesignWindow::TBandKey TvDBDesignWindow::BandKey() const
{
    // All that makes a finished picture unusable when it changes: page, zoom, origin, size and
    // pixel ratio. Changed objects are not part of it; they arrive through InvalidateRegion.
    TBandKey key{FPage, 0, 0, 0, viewport()->size(), viewport()->devicePixelRatioF()};
    if (FViewPort) {
        key.Zoom = FViewPort->Scaling.Zoom;
        key.OriginX = FViewPort->Scaling.OriginX;
        key.OriginY = FViewPort->Scaling.OriginY;
    }
    return key;
}

int TvDBDesignWindow::BandsForPage() const
{
    // Up to 2499 objects make one band, 2500 make two, 6000 make three, and from 17500 on it stays
    // at eight.
    return FPage ? std::min(FPage->ObjectList().Count() / kObjectsPerBand + 1, kMaxBands) : 1;
}

void TvDBDesignWindow::PaintInBands(int bands, int firstWaitMs)
{
    if (!FPage || !FViewPort || FDestroying) {
        UpdateWholeView();
        return;
    }
    FBandCount = std::max(bands, 1);
    // Only the first call holds the paints and joins the queue, which EndBands undoes once. A
    // further call while bands go just starts them over with the new count.
    if (!FBandsHeld) {
        FBandsHeld = true;
        HoldPaints(true);
        BandQueue().emplace_back(this);
    }
    StartBands(firstWaitMs);
}

void TvDBDesignWindow::StartBands(int waitMs)
{
    FBandPictureDone = false;
    // The page-bound grid follows the printed page size, as a paint on the screen has it.
    try {
        FPage->Options()->UpdatePrintPageCount(false, true);
    } catch (...) {
    }
    const QSize size = viewport()->size();
    FBandPicture = NewViewPicture();
    FBands.clear();
    for (int i = 0; i < FBandCount; ++i) {
        // Computed from the whole height each time, so rounding leaves no gap: a height of 100 in
        // 3 bands gives 0 to 33, 33 to 66 and 66 to 100.
        const int top = size.height() * i / FBandCount,
                  bottom = size.height() * (i + 1) / FBandCount;
        // A view with fewer pixel rows than bands yields empty strips, which are left out.
        if (bottom > top)
            FBands.emplace_back(0, top, size.width(), bottom - top);
    }
    FBandNext = 0;
    FBandDirty = QRegion();
    FBandKey = BandKey();
    // A view further back in the queue only prepares its bands; its timer is started by EndBands
    // of the view before it.
    if (!BandQueue().empty() && BandQueue().front() == this)
        FBandTimer.start(waitMs);
}

void TvDBDesignWindow::BandStep()
{
    if (!FBandsHeld)
        return;
    if (!FModel || !FPage || !FViewPort) {
        EndBands();
        return;
    }
    // The view was scrolled, zoomed, resized or given another page since the bands began, so
    // strips already drawn do not fit the rest: all start over.
    if (!(BandKey() == FBandKey)) {
        StartBands();
        return;
    }
    // The page is not drawn in the middle of a change; the same band is tried again after a short
    // wait.
    if (FModel->IsUpdating() || FPage->IsUpdating()) {
        FBandTimer.start(kBandWaitMs);
        return;
    }
    // After the last strip, further steps draw what changed meanwhile, until a step finds nothing
    // left to do.
    const bool band = FBandNext < FBands.size();
    if (!band && FBandDirty.isEmpty()) {
        // Has to be set before EndBands, which throws away a picture that is not marked as done.
        FBandPictureDone = true;
        EndBands();
        return;
    }
    QPainter painter;
    BeginViewPainter(painter, FBandPicture);
    if (band)
        painter.setClipRect(FBands[FBandNext++]);
    else
        painter.setClipRegion(std::exchange(FBandDirty, QRegion()));
    FPage->Paint(painter, FViewPort->Scaling, true, nullptr);
    painter.end();
    // Going back to the event loop between two bands lets input and other events through.
    FBandTimer.start(0);
}

void TvDBDesignWindow::EndBands()
{
    FBandTimer.stop();
    FBands.clear();
    FBandNext = 0;
    FBandDirty = QRegion();
    if (!FBandPictureDone)
        FBandPicture = QImage();
    std::vector<QPointer<TvDBDesignWindow>>& queue = BandQueue();
    // Asked before the entry is erased: only the view at the front was drawing, so only its end
    // hands the turn on.
    const bool first = !queue.empty() && queue.front() == this;
    // Null entries go too, so the front used next is a living view.
    std::erase_if(queue, [this](const QPointer<TvDBDesignWindow>& w) { return !w || w == this; });
    if (first && !queue.empty())
        queue.front()->FBandTimer.start(0);
    // Pairs with the hold in PaintInBands. The flag is cleared first, so a second call releases
    // nothing.
    if (FBandsHeld) {
        FBandsHeld = false;
        if (!FDestroying)
            HoldPaints(false);
    }
}

QImage TvDBDesignWindow::NewViewPicture() const
{
    // The image has device pixels while painters keep logical coordinates: a view of 800 by 600 at
    // ratio 1.5 gets 1200 by 900.
    const qreal ratio = viewport()->devicePixelRatioF();
    // The picture has the screen's pixels: its format, ratio and resolution.
    QImage::Format format = QImage::Format_RGB32;
    if (QBackingStore* store = viewport()->backingStore())
        if (auto* image = dynamic_cast<QImage*>(store->paintDevice()))
            format = image->format();
    QImage picture(viewport()->size() * ratio, format);
    picture.setDevicePixelRatio(ratio);
    // Text sized in points follows the image's resolution, so it has to match the screen's: 96
    // dots per inch are 96 / 0.0254, rounded to 3780 per metre.
    picture.setDotsPerMeterX(qRound(viewport()->logicalDpiX() / 0.0254));
    picture.setDotsPerMeterY(qRound(viewport()->logicalDpiY() / 0.0254));
    return picture;
}

void TvDBDesignWindow::BeginViewPainter(QPainter& painter, QImage& picture) const
{
    // A painter on an image does not take font and colours from the widget. Without the lines
    // below, whatever the page draws with the painter's defaults would look different in the
    // picture.
    painter.begin(&picture);
    // As a painter on the view starts.
    painter.setFont(viewport()->font());
    painter.setPen(QPen(viewport()->palette().brush(viewport()->foregroundRole()), 1));
    painter.setBackground(viewport()->palette().brush(viewport()->backgroundRole()));
}

void TvDBDesignWindow::DropBandPicture()
{
    FBandPictureDone = false;
    FBandPicture = QImage();
}

void TvDBDesignWindow::UpdateWholeView()
{
    // Bands without a page to draw end: the view paints what it has.
    if (FBandsHeld && (!FPage || !FViewPort))
        EndBands();
    // All strips drawn so far are out of date, so bands that are going begin again from the top.
    if (FBandsHeld)
        StartBands();
    else
        DropBandPicture();
    // Until the next paintEvent, InvalidateRegion adds no more single parts.
    FWholeViewDirty = true;
    FPictureWhole = true;
    viewport()->update();
}

void TvDBDesignWindow::ZoomChanged()
{
    if (OnZoomChange)
        OnZoomChange(this);
    ContentPass();
}

void TvDBDesignWindow::OriginChanged()
{
    ContentPass();
    if (OnOrgChange)
        OnOrgChange(this);
}

void TvDBDesignWindow::UpdateScrollBars()
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // setRange and setValue emit valueChanged; the flag makes BarMoved ignore it, otherwise
    // setting up the bars would scroll the view.
    FUpdatingBars = true;
    if (!FPage || !FViewPort) {
        for (QScrollBar* bar : {h, v}) {
            bar->setRange(0, 0);
            bar->setSingleStep(1);
            bar->setPageStep(10);
            bar->setValue(0);
        }
        FUpdatingBars = false;
        return;
    }
    const TvDBDScalingSystem& s = FViewPort->Scaling;
    const TvDBDRect r = FPage->Options()->ModelRect();
    // All in device pixels: a page from 0 to 2000 in a view 800 wide gives the range 0 to 1200.
    // For a page narrower than the view both ends are equal and there is nothing to scroll.
    const int w = viewport()->width(), ht = viewport()->height();
    // A bar's maximum is the last position: the extent less the page.
    h->setRange(s.LtoD(r.Left), std::max(s.LtoD(r.Left), s.LtoD(r.Right) - w));
    h->setSingleStep(ScrollStep);
    h->setPageStep(std::max(1, w));
    h->setValue(s.OriginX);
    v->setRange(s.LtoD(r.Top), std::max(s.LtoD(r.Top), s.LtoD(r.Bottom) - ht));
    v->setSingleStep(ScrollStep);
    v->setPageStep(std::max(1, ht));
    v->setValue(s.OriginY);
    FUpdatingBars = false;
    // An origin outside the new range follows the bars.
    const int dx = s.OriginX - h->value(), dy = s.OriginY - v->value();
    // ScrollBy subtracts the difference: an origin of 1500 with the bar stopped at 1200 gives dx
    // 300 and the new origin 1200.
    if (dx != 0 || dy != 0)
        ScrollBy(dx, dy);
}

void TvDBDesignWindow::BarMoved(Qt::Orientation orientation, int value)
{
    if (FUpdatingBars || !FViewPort)
        return;
    // A bar going from 100 to 140 gives dx -40: the picture moves 40 pixels to the left and the
    // origin becomes 140.
    if (orientation == Qt::Horizontal)
        ScrollBy(OriginX() - value, 0);
    else
        ScrollBy(0, OriginY() - value);
}

void TvDBDesignWindow::ScrollBy(int32_t dx, int32_t dy)
{
    if ((dx == 0 && dy == 0) || !FViewPort)
        return;
    // The frames are invalidated at their old place here and at their new one by ShowOverlays, so
    // the origin has to change between the two calls.
    HideOverlays();
    viewport()->scroll(dx, dy);
    FViewPort->Scaling.OriginX -= dx;
    FViewPort->Scaling.OriginY -= dy;
    ShowOverlays();
    OriginChanged();
}

// --- modes

void TvDBDesignWindow::SetMode(TvDBDWindowMode mode)
{
    FMode = mode;
    // The shape depends on FMode, so the mode is set first.
    SetCursorForKind(hkHandle);
    if (OnModeChanged)
        OnModeChanged(this);
}

void TvDBDesignWindow::CancelMode()
{
    if (FModel)
        FModel->SetAdder(nullptr);
    SetMode(wmIdle);
    // Goes before the flags are cleared, as it invalidates only frames still marked visible;
    // otherwise they would stay on the screen.
    HideOverlays();
    FRubberVisible = false;
    FMoveFrameVisible = false;
}

void TvDBDesignWindow::StartZoomRect()
{
    // Also takes away a pending adder, which would get the next mouse press in place of the zoom
    // rectangle.
    CancelMode();
    SetMode(wmZoomRect);
}

void TvDBDesignWindow::SetCursorForKind(int32_t kind)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The mode decides before the kind: the kind of the hit counts only in the modes not listed,
    // and only when the view is not read-only.
    switch (FMode) {
    case wmMoving:
        shape = Qt::SizeAllCursor;
        break;
    case wmHandFlat:
        shape = Qt::OpenHandCursor;
        break;
    case wmHandGrab:
        shape = Qt::ClosedHandCursor;
        break;
    case wmZoomRect:
    case wmAddRelation:
    case wmAddObject:
    case wmAddVirtualRelation:
    case wmAddComment:
        shape = Qt::ArrowCursor;
        break;
    default:
        if (FReadOnly)
            break;
        switch (kind) {
        case hkUpArrow:
            shape = Qt::UpArrowCursor;
            break;
        case hkSizeHorz:
            shape = Qt::SizeHorCursor;
            break;
        case hkSizeVert:
            shape = Qt::SizeVerCursor;
            break;
        case hkSizeRising:
            shape = Qt::SizeBDiagCursor;
            break;
        case hkSizeFalling:
            shape = Qt::SizeFDiagCursor;
            break;
        default:
            break;
        }
    }
    viewport()->setCursor(shape);
}

// --- fitting

int32_t TvDBDesignWindow::CalcFitZoom(const TvDBDRect& rectL) const
{
    // The size of the whole widget, not of the viewport. The result is a percentage, or -1 when
    // the widget has no size or the deciding side of the rectangle is 10 or less.
    const int width = this->width(), height = this->height();
    if (width == 0 || height == 0)
        return -1;
    const int32_t w = rectL.Width(), h = rectL.Height();
    // The side that needs more room decides: 2000 by 600 in a widget of 1000 by 800 compares 2.0
    // with 0.75, so the width does, and the zoom is 1000 * 100 / 2000 = 50.
    if (double(w) / width >= double(h) / height)
        return w > 10 ? vDBDRound(double(width) * 100.0 / w) : -1;
    return h > 10 ? vDBDRound(double(height) * 100.0 / h) : -1;
}

void TvDBDesignWindow::ZoomToRect(const TvDBDRect& rectL, bool limitTo100)
{
    // The frame is invalidated at the old zoom, before its place on the screen changes.
    InvalidateRubber();
    FRubberVisible = false;
    const int32_t z = CalcFitZoom(rectL);
    // A rectangle too small to fit, such as that of a mere click, leaves the zoom alone.
    if (z <= 0)
        return;
    ZoomAndScrollTo(limitTo100 ? std::min(z, int32_t(100)) : z, QPoint(rectL.Left, rectL.Top));
}

void TvDBDesignWindow::ZoomAndScrollTo(int32_t zoom, QPoint topLeftL)
{
    // Zoom and both origins can each ask for a pass over all objects. While the count is above 0
    // ContentPass only notes the wish, and a single pass follows at the end.
    ++FPassHeld;
    {
        const auto release = qScopeGuard([this] { --FPassHeld; });
        SetZoom(zoom);
        // Read after SetZoom, because the device position of the corner depends on the new zoom.
        const TvDBDScalingSystem s = Scaling();
        SetOriginX(s.LtoD(topLeftL.x()));
        SetOriginY(s.LtoD(topLeftL.y()));
    }
    // In a nested call the count is still above 0, and the pass is left to the outer one.
    if (FPassWanted && FPassHeld == 0) {
        FPassWanted = false;
        ContentPass();
    }
}

TvDBDRect TvDBDesignWindow::GetContentRect() const
{
    TvDBDRect r(width(), height(), -1, -1);
    if (FPage)
        for (TvDBDFloatObject* obj : FPage->ObjectList()) {
            // Hidden objects, and those that are no TvDBDComplexFloatObject, do not widen the
            // extent.
            if (!obj->Visible() || !qobject_cast<TvDBDComplexFloatObject*>(obj))
                continue;
            const TvDBDRect o = obj->GetObjRect();
            r.Left = std::min(r.Left, o.Left);
            r.Top = std::min(r.Top, o.Top);
            r.Right = std::max(r.Right, o.Right);
            r.Bottom = std::max(r.Bottom, o.Bottom);
        }
    const TvDBDScalingSystem s = Scaling();
    // A margin of 20 device pixels to the right and below, converted at the current zoom.
    r.Right += s.DtoL(20);
    r.Bottom += s.DtoL(20);
    return r;
}

void TvDBDesignWindow::ZoomToFit()
{
    const TvDBDRect content = GetContentRect();
    const int32_t z = CalcFitZoom(content);
    // Also taken when nothing can be fitted: ZoomToRect then takes away the rubber band and keeps
    // the zoom.
    if (!FPage || z < 0 || z >= FZoomMin) {
        ZoomToRect(content, true);
        return;
    }
    // Too large for the smallest zoom: the view starts at the box nearest the content's
    // top-left corner, which may itself be empty space between boxes.
    int64_t nearest = -1;
    QPoint start(content.Left, content.Top);
    for (TvDBDFloatObject* obj : FPage->ObjectList()) {
        if (!obj->Visible() || !qobject_cast<TvDBDComplexFloatObject*>(obj))
            continue;
        const TvDBDRect o = obj->GetObjRect();
        // Squared distances are enough to compare, and 64 bits hold the products: offsets of 300
        // and 400 give 250000. A nearest of -1 means no box yet.
        const int64_t dx = o.Left - content.Left, dy = o.Top - content.Top;
        if (nearest < 0 || dx * dx + dy * dy < nearest) {
            nearest = dx * dx + dy * dy;
            start = QPoint(o.Left, o.Top);
        }
    }
    InvalidateRubber();
    FRubberVisible = false;
    // The view still has its old zoom, so the 20 pixels are converted with a scaling at the
    // smallest zoom, the one about to be set.
    const int32_t margin = TvDBDScalingSystem(FZoomMin, 0, 0).DtoL(20);
    // The margin must not move the start to the left of the content or above it.
    ZoomAndScrollTo(FZoomMin, QPoint(std::max(content.Left, start.x() - margin),
                                     std::max(content.Top, start.y() - margin)));
}

int32_t TvDBDesignWindow::GetFitZoom() const
{
    return CalcFitZoom(GetContentRect());
}

// --- overlays

void TvDBDesignWindow::InvalidateRubber()
{
    if (!FViewPort)
        return;
    // The region goes to the overlay list and straight to the viewport, not through
    // InvalidateRegion. PaintFromPicture then copies the picture there instead of drawing the page
    // again.
    const QRegion region = FrameRegion(FViewPort->Scaling.LtoDRect(FRubberRectL));
    AddOverlayDirty(region);
    viewport()->update(region);
}

void TvDBDesignWindow::AddOverlayDirty(const QRegion& region)
{
    FOverlayDirty += region;
    // Its parts are copied from the page's picture: past a few dozen, their bounds are.
    if (FOverlayDirty.rectCount() > kMaxDirtyParts)
        FOverlayDirty = FOverlayDirty.boundingRect();
}

void TvDBDesignWindow::InvalidateMoveFrame()
{
    if (!FViewPort)
        return;
    // One pixel larger, as paintEvent draws the bounds; the two have to agree or traces of the
    // frame remain.
    const TvDBDRect bounds = FViewPort->Scaling.LtoDRect(FMoveBoundsL).Inflate(1, 1);
    // Each frame added to a region costs in proportion to the frames before it: past a few
    // dozen, the frames' bounds are repainted whole.
    size_t frames = 0;
    for (size_t i = 0; i < FMoveRectsL.size() && i < FMoveFrames.size(); ++i)
        frames += FMoveFrames[i] ? 1 : 0;
    if (frames > size_t(kMaxDirtyParts)) {
        // Covers the outer edges of all the frames, as each lies within the bounds of the move.
        const QRect whole = bounds.Inflate(4, 4).ToQRect();
        AddOverlayDirty(whole);
        viewport()->update(whole);
        return;
    }
    QRegion region = FrameRegion(bounds);
    for (size_t i = 0; i < FMoveRectsL.size(); ++i)
        if (i < FMoveFrames.size() && FMoveFrames[i])
            region += FrameRegion(FViewPort->Scaling.LtoDRect(FMoveRectsL[i]));
    AddOverlayDirty(region);
    viewport()->update(region);
}

// Clears no flag; it only asks for a repaint where the frames are now. It is called before the
// origin changes or a flag is cleared, and ShowOverlays after the change.
void TvDBDesignWindow::HideOverlays()
{
    if (FRubberVisible)
        InvalidateRubber();
    if (FMoveFrameVisible)
        InvalidateMoveFrame();
}

void TvDBDesignWindow::ShowOverlays()
{
    if (FRubberVisible)
        InvalidateRubber();
    if (FMoveFrameVisible)
        InvalidateMoveFrame();
}

// --- painting

bool TvDBDesignWindow::PaintsScreen(const QPainter& painter) const
{
    // A view can also be rendered into an image; the paint engine then works on another device
    // than the window's backing store. When this cannot be told, the paint counts as one on the
    // screen.
    QBackingStore* store = viewport()->backingStore();
    return !store || !painter.paintEngine() ||
           painter.paintEngine()->paintDevice() == store->paintDevice();
}

void TvDBDesignWindow::paintEvent(QPaintEvent* event)
{
    // Set back even if the paint returns early below, since InvalidateRegion adds nothing while
    // FWholeViewDirty is set.
    FDirtyParts = 0;
    FWholeViewDirty = false;
    QPainter painter(viewport());
    const bool screen = PaintsScreen(painter);
    // While bands go, the screen keeps what it showed; a picture taken of the view is drawn.
    if (FBandsHeld && screen)
        return;
    // Only a paint on the screen uses up the overlay parts; rendering into an image leaves them
    // for the next one.
    const QRegion overlays = screen ? std::exchange(FOverlayDirty, QRegion()) : QRegion();
    if (FPage && FModel) {
        // The page-bound grid follows the printed page size (at most once per second).
        try {
            if (FPage->Options()->UpdatePrintPageCount(false, true)) {
                // The event may cover only a part of the view while the grid can change anywhere,
                // so another update is asked for.
                FPictureWhole = true;
                viewport()->update();
            }
        } catch (...) {
        }
    }
    painter.setClipRegion(event->region());
    if (FModel && FPage && FViewPort) {
        if (FModel->IsUpdating() || FPage->IsUpdating()) {
            // Given back because the exchange above emptied the list; the next paint needs them.
            FOverlayDirty += overlays;
            return; // the screen stays as it was
        }
        // A picture drawn in bands for this view goes on the screen as it is, once; the
        // view's paints go on from it.
        if (FBandPictureDone && BandKey() == FBandKey) {
            painter.drawImage(QPoint(0, 0), FBandPicture);
            // The finished picture becomes the kept one, so later paints redraw only what changes
            // from here on.
            if (screen) {
                FPagePicture = FBandPicture;
                FPictureKey = FBandKey;
                FPictureDirty = QRegion();
                FPictureWhole = false;
            }
        } else if (screen) {
            PaintFromPicture(painter, event->region(), overlays);
        } else {
            FPage->Paint(painter, FViewPort->Scaling, true, nullptr);
        }
        // Dropped whether it was used or did not fit the view any more.
        if (FBandPictureDone)
            DropBandPicture();
    } else {
        painter.fillRect(event->rect(), ColorToQColor(clBtnFace, &palette()));
    }
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The frames go on the view and not into FPagePicture, so moving them costs only a copy of the
    // picture.
    if (FMouseIsDown && FViewPort) {
        const TvDBDScalingSystem& s = FViewPort->Scaling;
        auto frame = [&](const TvDBDRect& r, Qt::PenStyle style) {
            // drawRect covers one pixel more than the given width and height, hence the 1 less.
            const QRect q(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
            // White goes below, so the gaps of a dotted black line show white and the frame stays
            // visible on dark parts.
            painter.setPen(QPen(Qt::white, 0, Qt::SolidLine));
            painter.drawRect(q);
            painter.setPen(QPen(Qt::black, 0, style));
            painter.drawRect(q);
        };
        if (FRubberVisible && (FMode == wmSelecting || FMode == wmZoomRect))
            frame(s.LtoDRect(FRubberRectL), Qt::DotLine);
        if (FMoveFrameVisible && FMode == wmMoving) {
            const TvDBDRect view = TvDBDRect::FromQRect(viewport()->rect());
            for (size_t i = 0; i < FMoveRectsL.size(); ++i)
                if (i < FMoveFrames.size() && FMoveFrames[i]) {
                    const TvDBDRect r = s.LtoDRect(FMoveRectsL[i]);
                    if (r.Inflate(1, 1).Intersects(view))
                        frame(r, Qt::SolidLine);
                }
            frame(s.LtoDRect(FMoveBoundsL).Inflate(1, 1), Qt::DotLine);
        }
    }
    // Ended before the handler runs, as only one painter at a time can be active on the view and
    // the handler may open its own.
    painter.end();
    if (OnPaint)
        OnPaint(this);
}

void TvDBDesignWindow::PaintFromPicture(QPainter& painter, const QRegion& region,
                                        const QRegion& overlays)
{
    const TBandKey key = BandKey();
    if (FPagePicture.isNull() || !(key == FPictureKey)) {
        // Another zoom, origin or page redraws the whole picture but keeps its memory; only
        // another size or pixel ratio needs a new image.
        if (FPagePicture.isNull() || key.Size != FPictureKey.Size || key.Ratio != FPictureKey.Ratio)
            FPagePicture = NewViewPicture();
        FPictureKey = key;
        FPictureWhole = true;
    }
    // What changed on the page, and what the view is painted for but the overlays (an
    // exposed part, a repaint asked for by others): drawn into the picture first.
    const QRect view = viewport()->rect();
    // Overlay parts are taken out of the painted region because the page below them has not
    // changed. If an object did change there, FPictureDirty still brings it in.
    const QRegion redraw =
        FPictureWhole ? QRegion(view)
                      : FPictureDirty.united(region.subtracted(overlays)).intersected(view);
    FPictureDirty = QRegion();
    FPictureWhole = false;
    if (!redraw.isEmpty()) {
        // Ends with the block, so nothing paints into the picture any more when it is drawn to the
        // view.
        QPainter picture;
        BeginViewPainter(picture, FPagePicture);
        picture.setClipRegion(redraw);
        FPage->Paint(picture, FViewPort->Scaling, true, nullptr);
    }
    // The clip set by paintEvent limits the copy to the region of the event.
    painter.drawImage(QPoint(0, 0), FPagePicture);
}

void TvDBDesignWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The bars' ranges depend on the view size. The kept picture needs no care here, since its key
    // holds the size.
    UpdateScrollBars();
}

bool TvDBDesignWindow::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave) {
        HideHint();
        FHintTimer.stop();
    }
    // A new font, palette or style paints the objects otherwise.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        FPictureWhole = true;
    return QAbstractScrollArea::viewportEvent(event);
}

void TvDBDesignWindow::leaveEvent(QEvent* event)
{
    HideHint();
    FHintTimer.stop();
    QAbstractScrollArea::leaveEvent(event);
}

// --- mouse

void TvDBDesignWindow::mousePressEvent(QMouseEvent* event)
{
    MousePress(event->button(), event->buttons(), event->modifiers(), false,
               event->position().toPoint());
}

void TvDBDesignWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    MousePress(event->button(), event->buttons(), event->modifiers(), true,
               event->position().toPoint());
}

void TvDBDesignWindow::MousePress(Qt::MouseButton button, Qt::MouseButtons buttons,
                                  Qt::KeyboardModifiers modifiers, bool doubleClick,
                                  const QPoint& point)
{
    // Set before the check for a page; moves, releases, auto-scroll and the drawing of frames go
    // by it.
    FMouseIsDown = true;
    if (!FModel || !FPage || !FViewPort)
        return;
    // A mode left over from an earlier click ends here, unless a move, a zoom rectangle or an
    // adder is waiting for this press.
    if (FMode != wmMoving && FMode != wmZoomRect && !FModel->Adder())
        FMode = wmIdle;
    HideHint();
    FDownPoint = point;
    FDownPointL = FViewPort->Scaling.DtoLPoint(point);
    TvDBDFloatObject* hit = nullptr;
    const int32_t kind = FPage->HitTest(this, FDownPointL, hit);
    FPage->HotObject = hit;
    // A waiting adder takes the press; selection and focus stay as they are.
    if (TvDBDFloatObjectAdder* adder = FModel->Adder()) {
        // An adder acts on single clicks only.
        if (!doubleClick)
            adder->MouseDown(this, button, buttons, modifiers, FDownPointL, point, kind);
        return;
    }
    FPage->SetFocusedObject(FPage->HotObject);
    // With a zoom rectangle pending, the press only sets its corner and leaves the selection
    // alone.
    if (FMode != wmIdle && FMode != wmMoving)
        return;
    TvDBDFloatObject* c = FPage->HotObject;
    if (!c) {
        if (!(modifiers & Qt::ShiftModifier))
            FPage->ClearSelection();
        FPage->MouseDownEmpty(this, button, buttons, modifiers, FDownPointL, point, hkNone);
    } else if (modifiers & Qt::ControlModifier) {
        c->SetSelected(!c->Selected());
    } else if (modifiers & Qt::ShiftModifier) {
        // Shift selects the range from the last selected object to the clicked one, if both have
        // the same parent. With the last at 1 and a click on 4, the loop selects 1 to 3 and the
        // line after this block selects 4; with 4 and 1 the other loop runs from 4 down to 2.
        if (FPage->SelectedCount() > 0) {
            TvDBDFloatObject* last = FPage->Selection(FPage->SelectedCount() - 1);
            TvDBDComplexFloatObject* parent = last->Parent();
            if (parent && c->Parent() == parent) {
                const TvDBDObjectList& children = parent->Children();
                int from = -1;
                for (int i = 0; i < children.Count(); ++i)
                    if (children[i]->GUID == last->GUID) {
                        from = i;
                        break;
                    }
                if (from >= 0) {
                    int to = -1;
                    for (int i = from; i < children.Count(); ++i)
                        if (children[i]->GUID == c->GUID) {
                            to = i;
                            break;
                        }
                    if (to >= 0) {
                        for (int i = from; i < to; ++i)
                            children[i]->SetSelected(true);
                    } else {
                        for (int i = from; i >= 0 && children[i]->GUID != c->GUID; --i)
                            children[i]->SetSelected(true);
                    }
                }
            }
        }
        c->SetSelected(true);
    } else {
        // A press on an object already selected, or inside a selected parent, does not clear the
        // selection, so a whole group can be dragged.
        if (!c->Selected() && (!c->Parent() || !c->Parent()->Selected()))
            FPage->ClearSelection();
        // Selecting a child lets go of its siblings and its parent, so without Ctrl or Shift only
        // one of them is selected at a time.
        if (TvDBDComplexFloatObject* parent = c->Parent()) {
            parent->SelectChildren(false);
            parent->SetSelected(false);
        }
        c->SetSelected(true);
    }
    // An existing capture stays, and the right button starts none.
    if (!FCapturedObject && c && c->CanCapture && button != Qt::RightButton) {
        FCapturedObject = c;
        c->CaptureMouse();
    }
    TvDBDFloatObject* target = FCapturedObject ? FCapturedObject : c;
    if (target)
        target->MouseDown(this, button, buttons, modifiers, FDownPointL, point, kind);
    if (doubleClick) {
        // Asked again, as the MouseDown call may have changed the capture.
        target = FCapturedObject ? FCapturedObject : c;
        if (target)
            target->DblClick(this, button, buttons, modifiers, FDownPointL, point, kind);
        // Not wmIdle, so moving with the button still down after a double click starts no rubber
        // band. The release brings the mode back to idle.
        FMode = wmDoubleClicked;
    }
}

void TvDBDesignWindow::mouseMoveEvent(QMouseEvent* event)
{
    MouseMoveAt(event->buttons(), event->modifiers(), event->position().toPoint());
}

void TvDBDesignWindow::MouseMoveAt(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                   const QPoint& point)
{
    // Kept even without a page; the hint and the auto-scroll go by this last position.
    FLastClientPos = point;
    if (!FModel || !FPage || !FViewPort)
        return;
    const TvDBDScalingSystem& s = FViewPort->Scaling;
    const QPoint p = s.DtoLPoint(point);
    FModel->LastPointL = p;
    // Moves within one logical point change nothing. The comparison is logical, so after a scroll
    // the same device position counts as a new one.
    if (p == FLastPointL)
        return;
    HideHint();
    // Has to follow HideHint, which stops the timer. Each move starts the pause again, so the hint
    // comes 500 ms after the last one.
    FHintTimer.start(HintPauseMs);

    // A rubber band starts only from a press in this view with no object holding the capture.
    if ((buttons & Qt::LeftButton) && FMode == wmIdle &&
        (std::abs(point.x() - FDownPoint.x()) > DragThreshold ||
         std::abs(point.y() - FDownPoint.y()) > DragThreshold) &&
        !FCapturedObject && FMouseIsDown) {
        FMode = wmSelecting;
        FRubberRectL = Spanned(FDownPointL, p);
        FRubberVisible = true;
        InvalidateRubber();
    }

    switch (FMode) {
    case wmIdle: {
        TvDBDFloatObject* target = FCapturedObject ? FCapturedObject : FPage->HotObject;
        if (target)
            target->MouseMove(this, buttons, modifiers, p, point, FHotKind);
        if (!FPage || FMode != wmIdle)
            break; // the move started dragging the selection
        TvDBDFloatObject* old = FPage->HotObject;
        TvDBDFloatObject* hit = nullptr;
        const int32_t kind = FPage->HitTest(this, p, hit);
        if (kind != hkNone) {
            // The old object hears of the pointer leaving before the new one gets its move; the
            // cursor is set only when the object or the kind changes.
            if (hit != old || kind != FHotKind) {
                if (old)
                    old->MouseLeave(this, p, FHotKind);
                FPage->HotObject = hit;
                FHotKind = kind;
                SetCursorForKind(kind);
            }
            if (!FCapturedObject && hit)
                hit->MouseMove(this, buttons, modifiers, p, point, kind);
        } else {
            FPage->HotObject = nullptr;
            if (old)
                old->MouseLeave(this, p, FHotKind);
            SetCursorForKind(hkNone);
        }
        break;
    }
    case wmSelecting:
    case wmZoomRect:
        // Before the press a zoom rectangle has no corner yet, so mere moves do nothing.
        if (FMode == wmSelecting || FMouseIsDown) {
            // Invalidated twice: once for the old outline, once for the new one.
            InvalidateRubber();
            FRubberRectL = Spanned(FDownPointL, p);
            FRubberVisible = true;
            InvalidateRubber();
        }
        break;
    case wmMoving: {
        const TvDBDRect r = FModel->CurrentPage() ? FModel->CurrentPage()->Options()->ModelRect()
                                                  : FPage->Options()->ModelRect();
        // Shortens a step that would leave the page: with the page ending at 1000 and the bounds
        // at 980, a dx of 50 becomes 20. The bounds of all moved objects are tested, so the group
        // keeps its shape.
        auto clampX = [&](int32_t dx) {
            if (FMoveBoundsL.Left + dx < r.Left)
                return r.Left - FMoveBoundsL.Left;
            if (FMoveBoundsL.Right + dx > r.Right)
                return r.Right - FMoveBoundsL.Right;
            return dx;
        };
        auto clampY = [&](int32_t dy) {
            if (FMoveBoundsL.Top + dy < r.Top)
                return r.Top - FMoveBoundsL.Top;
            if (FMoveBoundsL.Bottom + dy > r.Bottom)
                return r.Bottom - FMoveBoundsL.Bottom;
            return dy;
        };
        // The grab offset keeps the pointer at the same spot of the frame: pointer 300, left edge
        // 200 and offset 30 give dx 70, so the edge goes to 270.
        int32_t dx = clampX(p.x() - FMoveBoundsL.Left - GrabOffsetX);
        int32_t dy = clampY(p.y() - FMoveBoundsL.Top - GrabOffsetY);
        if (FPage->Options()->GetSnapToGrid()) {
            // Snapping may round past the page edge: clamped again.
            dx = clampX(FPage->SnapX(FMoveBoundsL.Left + dx) - FMoveBoundsL.Left);
            dy = clampY(FPage->SnapY(FMoveBoundsL.Top + dy) - FMoveBoundsL.Top);
        }
        // Only the rectangles move here; the objects follow when the button is released.
        if ((dx != 0 || dy != 0) && FMouseIsDown) {
            InvalidateMoveFrame();
            for (TvDBDRect& m : FMoveRectsL)
                m = m.Offset(dx, dy);
            FMoveBoundsL = FMoveBoundsL.Offset(dx, dy);
            FMoveFrameVisible = true;
            InvalidateMoveFrame();
        }
        break;
    }
    case wmHandFlat:
    case wmHandGrab:
        SetCursorForKind(hkNone);
        break;
    default:
        break;
    }

    // Within 10 pixels of an edge a drag starts the timer, and AutoScrollStep stops it again once
    // the pointer is back inside.
    if (buttons & Qt::LeftButton) {
        const int w = viewport()->width(), h = viewport()->height();
        if (point.x() < AutoScrollEdge || point.x() > w - AutoScrollEdge ||
            point.y() < AutoScrollEdge || point.y() > h - AutoScrollEdge)
            FAutoScrollTimer.start(AutoScrollMs);
    }
    FLastPointL = p;
}

void TvDBDesignWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a press that began in this view is ignored.
    if (!FMouseIsDown)
        return;
    FMouseIsDown = false;
    if (!FModel || !FPage || !FViewPort)
        return;
    const Qt::MouseButton button = event->button();
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QPoint point = event->position().toPoint();
    const QPoint pointL = FViewPort->Scaling.DtoLPoint(point);
    // Needs the visible flags, which the cases below clear.
    HideOverlays();
    FAutoScrollTimer.stop();
    switch (FMode) {
    case wmSelecting:
        FRubberVisible = false;
        FPage->SelectInRect(FRubberRectL);
        break;
    case wmMoving: {
        FMoveFrameVisible = false;
        const std::vector<TvDBDFloatObject*> list = FMoveList;
        {
            // The rectangles go after the objects' updates end, also on failure.
            auto dropRects = qScopeGuard([this] { FMoveRectsL.clear(); });
            // The boxes' updates end one by one: the host hears of the move once, and the
            // windows repaint once.
            const TvDBDCustomModel::TChangeGroupGuard group(FModel);
            const TvDBDCustomModel::TWholeRepaintGuard repaint(FModel);
            // The guards end in reverse order: first the objects' updates, then the held repaint,
            // then the change group.
            TUpdateListGuard lock(list);
            for (size_t i = 0; i < list.size() && i < FMoveRectsL.size(); ++i) {
                TvDBDFloatObject* obj = list[i];
                const TvDBDRect now = obj->GetObjRect();
                // MoveTo takes the base point, not the outer rectangle, so the distance between
                // the rectangles is added: from left 100 to 140, a base at 110 goes to 150.
                obj->MoveTo(obj->GetBasePoint() +
                            QPoint(FMoveRectsL[i].Left - now.Left, FMoveRectsL[i].Top - now.Top));
                obj->MarkMoved();
            }
        }
        FMoveFrames.clear();
        FMoveList.clear();
        FPage->UpdateContentRect();
        break;
    }
    case wmZoomRect:
        FRubberVisible = false;
        // No limit of 100 here, so drawing a small rectangle can enlarge beyond the natural size.
        ZoomToRect(FRubberRectL, false);
        FModel->SetAdder(nullptr);
        break;
    default:
        break;
    }
    if (!FPage)
        return;
    if (FCapturedObject) {
        TvDBDFloatObject* captured = FCapturedObject;
        captured->MouseUp(this, button, buttons, modifiers, pointL, point, FHotKind);
        // The MouseUp call may have ended the capture itself or removed the object; ReleaseMouse
        // is called only if it is still the captured one.
        if (FCapturedObject == captured)
            captured->ReleaseMouse();
        FCapturedObject = nullptr;
    } else if (FPage->HotObject) {
        FPage->HotObject->MouseUp(this, button, buttons, modifiers, pointL, point, FHotKind);
    } else {
        FPage->MouseUpEmpty(this, button, buttons, modifiers, pointL, point, hkNone);
    }
    // Zoom-rectangle mode stays on after a release, so further rectangles can be drawn until the
    // mode is cancelled.
    if (FModel && !FModel->Adder() && FMode != wmZoomRect)
        FMode = wmIdle;
    SetCursorForKind(hkNone);
}

void TvDBDesignWindow::BeginMoveSelection()
{
    if (!FPage || !FModel)
        return;
    FMode = wmMoving;
    // Fills the list whose positions FMoveRectsL and FMoveFrames share; all three are set up
    // together.
    FPage->GetSelectedMovables(FMoveList);
    FMoveRectsL.assign(FMoveList.size(), TvDBDRect());
    FMoveFrames.assign(FMoveList.size(), false);
    // Outside a replay, the OnBeforeChange calls of all objects run inside one undo grouping. The
    // grouping is closed on an exception too, before it is passed on.
    const bool group = !FModel->IsReplaying();
    if (group)
        FModel->SetUndoGrouping(true);
    try {
        for (size_t i = 0; i < FMoveList.size(); ++i) {
            TvDBDFloatObject* obj = FMoveList[i];
            FMoveRectsL[i] = obj->GetObjRect();
            FMoveFrames[i] = obj->ShowDragFrame;
            if (obj->OnBeforeChange)
                obj->OnBeforeChange(obj);
        }
    } catch (...) {
        if (group)
            FModel->SetUndoGrouping(false);
        throw;
    }
    if (group)
        FModel->SetUndoGrouping(false);
    FMoveBoundsL = TvDBDRect();
    for (const TvDBDRect& r : FMoveRectsL)
        FMoveBoundsL = FMoveBoundsL.United(r);
    TvDBDCustomModelOptions* options = FPage->Options();
    if (options->GetSnapToGrid()) {
        auto align = [](int32_t v, int32_t g) {
            if (g <= 0)
                return 0;
            // Gives the shift to the nearest grid line; with a grid of 10, 23 gives -3, 27 gives 3
            // and the midpoint 25 goes up by 5.
            const int32_t r = v % g;
            if (r == 0)
                return 0;
            return r < g / 2 ? -r : g - r;
        };
        const int32_t sx = align(FMoveBoundsL.Left, options->GetGridXSize());
        const int32_t sy = align(FMoveBoundsL.Top, options->GetGridYSize());
        // All rectangles get the same shift: the group's corner meets the grid and the distances
        // between the objects stay.
        for (TvDBDRect& m : FMoveRectsL)
            m = m.Offset(sx, sy);
        FMoveBoundsL = FMoveBoundsL.Offset(sx, sy);
    }
    // Taken after the alignment, so the first move does not jump by the shift.
    GrabOffsetX = FDownPointL.x() - FMoveBoundsL.Left;
    GrabOffsetY = FDownPointL.y() - FMoveBoundsL.Top;
    SetCursorForKind(hkNone);
    if (FMouseIsDown) {
        FMoveFrameVisible = true;
        InvalidateMoveFrame();
    }
}

void TvDBDesignWindow::NudgeSelection(int32_t dx, int32_t dy)
{
    if (!FPage)
        return;
    TvDBDCustomModelOptions* options = FPage->Options();
    const bool snap = options->GetSnapToGrid();
    // One grid step if snapping is on and the grid has a size, else 10 units: dx -1 with a grid of
    // 20 moves by -20.
    const int32_t sx =
        dx * (snap && options->GetGridXSize() > 0 ? options->GetGridXSize() : NudgeStep);
    const int32_t sy =
        dy * (snap && options->GetGridYSize() > 0 ? options->GetGridYSize() : NudgeStep);
    std::vector<TvDBDFloatObject*> list;
    FPage->GetSelectedMovables(list);
    if (list.empty())
        return;
    const TvDBDRect page = options->ModelRect();
    // All or nothing: the check runs before any object moves, and one that would leave the page
    // stops the whole group.
    for (TvDBDFloatObject* obj : list) {
        const TvDBDRect r = obj->GetObjRect().Offset(sx, sy);
        // Right and bottom lie just outside the object, so the last point inside is tested and an
        // object may touch the page's edge.
        if (!page.Contains(r.TopLeft()) || !page.Contains(QPoint(r.Right - 1, r.Bottom - 1)))
            return;
    }
    const TvDBDCustomModel::TChangeGroupGuard group(FModel);
    const TvDBDCustomModel::TWholeRepaintGuard repaint(FModel);
    TUpdateListGuard lock(list);
    for (TvDBDFloatObject* obj : list) {
        QPoint p = obj->GetBasePoint() + QPoint(sx, sy);
        // Each object snaps on its own here, unlike a drag, which aligns the group as one.
        if (snap)
            FPage->SnapPoint(p, p);
        obj->MoveTo(p);
        obj->MarkMoved();
    }
}

// --- wheel and keys

void TvDBDesignWindow::wheelEvent(QWheelEvent* event)
{
    // Accepted even when nothing happens, so the event does not go on to a parent widget.
    event->accept();
    if (!FModel || !FPage || !FViewPort)
        return;
    // A movement reported only in x counts as well.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return;
    const bool down = delta < 0;
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        QScrollBar* bar = verticalScrollBar();
        // One sixth of the widget's height per event, whatever the size of the wheel movement.
        bar->setValue(bar->value() + (down ? 1 : -1) * (height() / 6));
    } else if (mods == Qt::ShiftModifier) {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + (down ? 1 : -1) * (width() / 6));
    } else if (mods == Qt::ControlModifier) {
        const int32_t z = Zoom();
        int32_t next;
        // The steps grow with the zoom: upwards 100 goes to 110, 120 to 160 and 440 to 520;
        // downwards 520 goes to 440, 160 to 120 and 150 to 140. SetZoom keeps the result within
        // the limits.
        if (!down)
            next = z <= 110 ? z + 10 : z <= 400 ? z + 40 : z + 80;
        else
            next = z > 480 ? z - 80 : z > 150 ? z - 40 : z - 10;
        // Keeps the point under the pointer in place: if it was at 300 and lies at 360 after the
        // zoom, the origin grows by 60 and brings it back.
        const QPoint c = event->position().toPoint();
        const QPoint l = FViewPort->Scaling.DtoLPoint(c);
        SetZoom(next);
        // The zoom handler may have taken the page away.
        if (!FViewPort)
            return;
        const QPoint c2 = FViewPort->Scaling.LtoDPoint(l);
        SetOriginX(OriginX() + c2.x() - c.x());
        SetOriginY(OriginY() + c2.y() - c.y());
    }
}

void TvDBDesignWindow::keyPressEvent(QKeyEvent* event)
{
    HideHint();
    if (!FModel || !FPage) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Other modifiers, such as the one Qt sets for keypad keys, are masked out, so those keys act
    // like the main ones.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool none = mods == Qt::NoModifier, shift = mods == Qt::ShiftModifier,
               ctrl = mods == Qt::ControlModifier;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Arrow keys move the selection if there is one and scroll otherwise.
    auto nudgeOrScroll = [&](int dx, int dy) {
        if (FPage->SelectedCount() > 0)
            NudgeSelection(dx, dy);
        else if (dx != 0)
            h->setValue(h->value() + dx * ScrollStep);
        else
            v->setValue(v->value() + dy * ScrollStep);
    };
    // The bars' maxima are already the last positions (extent less the page).
    switch (event->key()) {
    case Qt::Key_Escape:
        CancelMode();
        break;
    case Qt::Key_PageUp:
        if (none)
            v->setValue(v->value() - v->pageStep());
        else if (shift)
            h->setValue(h->value() - h->pageStep());
        else if (ctrl) {
            h->setValue(h->minimum());
            v->setValue(v->minimum());
        }
        break;
    case Qt::Key_PageDown:
        if (none)
            v->setValue(v->value() + v->pageStep());
        else if (shift)
            h->setValue(h->value() + h->pageStep());
        else if (ctrl) {
            v->setValue(v->maximum());
            h->setValue(h->maximum());
        }
        break;
    case Qt::Key_End:
        if (none)
            v->setValue(v->maximum());
        else if (shift)
            h->setValue(h->maximum());
        break;
    case Qt::Key_Home:
        if (none)
            v->setValue(v->minimum());
        else if (shift)
            h->setValue(h->minimum());
        break;
    case Qt::Key_Left:
        nudgeOrScroll(-1, 0);
        break;
    case Qt::Key_Right:
        nudgeOrScroll(1, 0);
        break;
    case Qt::Key_Up:
        nudgeOrScroll(0, -1);
        break;
    case Qt::Key_Down:
        nudgeOrScroll(0, 1);
        break;
    case Qt::Key_A:
        if (ctrl)
            FPage->SelectAll();
        break;
    case Qt::Key_F5:
        if (none)
            UpdateWholeView();
        break;
    default:
        // Keys not handled here go to the base class, and the return leaves its decision on
        // accepting the event alone.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TvDBDesignWindow::keyReleaseEvent(QKeyEvent* event)
{
    HideHint();
    QAbstractScrollArea::keyReleaseEvent(event);
}

// --- hint and auto-scroll

void TvDBDesignWindow::HideHint()
{
    if (FHintWindow->IsShowing())
        FHintWindow->HideHint();
    // Stops a hint still waiting to be shown, not only a visible one.
    FHintTimer.stop();
}

void TvDBDesignWindow::ShowHintNow()
{
    FHintTimer.stop();
    // Time has passed since the last move, so page, focus, object and position are checked again.
    if (!FPage || !hasFocus() || FHotKind == hkNone || !FPage->HotObject ||
        !viewport()->rect().contains(FLastClientPos))
        return;
    QString text;
    FPage->HotObject->GetHint(text);
    if (text.isEmpty())
        return;
    // Pairs are replaced before single returns; the other way round one line break would become
    // two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FHintWindow->ShowHint(text, viewport()->mapToGlobal(FLastClientPos + QPoint(10, 20)),
                          HintShowMs);
}

void TvDBDesignWindow::AutoScrollStep()
{
    const QRect inner = viewport()->rect().adjusted(AutoScrollEdge, AutoScrollEdge, -AutoScrollEdge,
                                                    -AutoScrollEdge);
    const QPoint p = FLastClientPos;
    // The timer repeats, so it has to be stopped here once the pointer is back inside or the
    // button is up.
    if (inner.contains(p) || !FMouseIsDown) {
        FAutoScrollTimer.stop();
        return;
    }
    auto beyond = [](int v, int low, int high) {
        // The distance past the border with its sign, raised to at least 40: 5 pixels beyond the
        // left border give -40, 65 beyond the right one give 65.
        int a = v < low ? v - low : v > high ? v - high : 0;
        if (a != 0 && std::abs(a) < AutoScrollMinStep)
            a = a < 0 ? -AutoScrollMinStep : AutoScrollMinStep;
        return a;
    };
    const int ax = beyond(p.x(), inner.left(), inner.right());
    const int ay = beyond(p.y(), inner.top(), inner.bottom());
    if (ax == 0 && ay == 0)
        return;
    // The drag in progress follows the pointer first.
    MouseMoveAt(Qt::LeftButton, Qt::NoModifier, p);
    FLastClientPos = p;
    // The pointer stays where it is, but the new origin gives it another logical position, so the
    // next timer step carries the drag on without a mouse move.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + ax);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + ay);
}

} // namespace harlock
