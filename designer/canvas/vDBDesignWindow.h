#pragma once

#include "designer/core/vDBDClasses.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace harlock {

class THintWindow;

enum TvDBDWindowMode : uint8_t {
    wmIdle,
    wmSelecting,
    wmMoving,
    wmHandFlat,
    wmHandGrab,
    wmZoomRect,
    wmAddRelation,
    wmAddObject,
    wmAddVirtualRelation,
    wmAddComment,
    wmDoubleClicked
};

// The control that shows one page of a model and edits it: selection, rubber band, moving,
// creation through the model's adder, zooming and scrolling. Several may show one model; each
// keeps its own view port per page.
class TvDBDesignWindow : public QAbstractScrollArea, public IvDBDWindow {
    Q_OBJECT
    Q_PROPERTY(harlock::TvDBDCustomModel* Model READ Model WRITE SetModel)
    Q_PROPERTY(int DefZoom READ DefZoom WRITE SetDefZoom)
    Q_PROPERTY(int ZoomMin READ ZoomMin WRITE SetZoomMin)
    Q_PROPERTY(int ZoomMax READ ZoomMax WRITE SetZoomMax)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TvDBDesignWindow(QWidget* parent = nullptr);
    ~TvDBDesignWindow() override;

    TvDBDCustomModel* Model() const { return FModel; }
    void SetModel(TvDBDCustomModel* model);
    TvDBDCustomModelPage* Page() const { return FPage; }
    TvDBDPageViewPort* ViewPort() const { return FViewPort; }
    int DefZoom() const { return FDefZoom; }
    void SetDefZoom(int value) { FDefZoom = value; }
    int ZoomMin() const { return FZoomMin; }
    void SetZoomMin(int value);
    int ZoomMax() const { return FZoomMax; }
    void SetZoomMax(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    std::function<void(QObject* sender)> OnZoomChange;
    std::function<void(QObject* sender)> OnOrgChange;
    std::function<void(QObject* sender)> OnPaint;
    std::function<void(QObject* sender)> OnModeChanged;

    int32_t Zoom() const;
    void SetZoom(int32_t value);
    int32_t OriginX() const;
    int32_t OriginY() const;
    void SetOriginX(int32_t value);
    void SetOriginY(int32_t value);
    TvDBDWindowMode Mode() const { return FMode; }
    void SetMode(TvDBDWindowMode mode);
    void CancelMode();
    void StartZoomRect();
    void ZoomToRect(const TvDBDRect& rectL, bool limitTo100);
    int32_t CalcFitZoom(const TvDBDRect& rectL) const;
    void ZoomToFit();
    int32_t GetFitZoom() const;
    TvDBDRect GetContentRect() const;
    void ScrollBy(int32_t dx, int32_t dy);
    void NudgeSelection(int32_t dx, int32_t dy);

    // State the tests and the designer window read.
    bool RubberVisible() const { return FRubberVisible; }
    TvDBDRect RubberRectL() const { return FRubberRectL; }
    bool MoveFrameVisible() const { return FMoveFrameVisible; }
    TvDBDRect MoveBoundsL() const { return FMoveBoundsL; }
    const std::vector<TvDBDRect>& MoveRectsL() const { return FMoveRectsL; }
    const std::vector<TvDBDFloatObject*>& MoveList() const { return FMoveList; }
    int32_t HotKind() const { return FHotKind; }
    bool MouseIsDown() const { return FMouseIsDown; }
    THintWindow* HintWindow() const { return FHintWindow; }
    QPoint DownPointL() const { return FDownPointL; }
    // The passes over the page's objects for a new zoom or origin so far.
    int ContentPassCount() const { return FContentPasses; }
    // While set, a pass over the page's objects calls it between groups of objects (a pass it
    // lets in meanwhile runs without it); the view's paints wait for the pass's end.
    std::function<void()> PassBreath;
    // Paints of the view wait while held (holds count); the last release repaints it.
    void HoldPaints(bool hold);
    // The next paint of the whole view is drawn in bands, one band a turn of the event loop,
    // into a picture off the screen that then goes on the screen at once; meanwhile the view
    // shows what it showed. A new zoom, origin or size starts the bands again; objects changed
    // meanwhile are drawn again into the picture. The views take their turns one after another;
    // the first band waits firstWaitMs, so that it is not drawn in the turn that asked.
    void PaintInBands(int bands, int firstWaitMs = 0);
    bool BandsPending() const { return FBandsHeld; }
    size_t BandsLeft() const { return FBands.size() - FBandNext; }
    // Whether the painter of a paint of the view draws on the screen, not into a picture taken.
    bool PaintsScreen(const QPainter& painter) const;
    // The bands for a whole paint of the page: one per so many objects.
    int BandsForPage() const;

    // IvDBDWindow
    TvDBDCustomModelPage* WindowPage() const override { return FPage; }
    const TvDBDScalingSystem* WindowScaling() const override;
    void InvalidateRegion(const QRegion& region) override;
    void InvalidateWindow() override;
    bool RepaintsWholeView() const override;
    void ObjectRemoved(TvDBDFloatObject* obj) override;
    void UpdateScrollBars() override;
    void SetPage(TvDBDCustomModelPage* page) override;
    void DetachModel() override;
    QString ComponentName() const override { return objectName(); }
    int32_t GetDefZoom() const override { return FDefZoom; }
    TvDBDRect GetVisibleRectL() const override;
    void RefreshView() override;
    TvDBDFloatObject* GetCapturedObject() const override { return FCapturedObject; }
    bool IsReadOnly() const override { return FReadOnly; }
    bool IsIdle() const override { return FMode == wmIdle; }
    void BeginMoveSelection() override;
    void HideHint() override;
    QPoint ClientToScreen(const QPoint& point) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override {}

private:
    void MousePress(Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers modifiers, bool doubleClick, const QPoint& point);
    void MouseMoveAt(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                     const QPoint& point);
    void SetCursorForKind(int32_t kind);
    void ZoomChanged();
    void OriginChanged();
    void ContentPass();
    void HideOverlays();
    void ShowOverlays();
    void InvalidateRubber();
    void InvalidateMoveFrame();
    void AddOverlayDirty(const QRegion& region);
    void ShowHintNow();
    void AutoScrollStep();
    void BarMoved(Qt::Orientation orientation, int value);
    TvDBDScalingSystem Scaling() const;
    // One pass over the objects for a new zoom and origin (its top-left in logical units).
    void ZoomAndScrollTo(int32_t zoom, QPoint topLeftL);
    // What a picture of the whole view was drawn for.
    struct TBandKey {
        TvDBDCustomModelPage* Page = nullptr;
        int32_t Zoom = 0, OriginX = 0, OriginY = 0;
        QSize Size;
        qreal Ratio = 1;
        bool operator==(const TBandKey&) const = default;
    };
    TBandKey BandKey() const;
    void StartBands(int waitMs = 0);
    void BandStep();
    void EndBands();
    void DropBandPicture();
    // The whole view is repainted; bands under way start again.
    void UpdateWholeView();
    // A painter on a picture of the view, set up as a painter on the view starts.
    void BeginViewPainter(QPainter& painter, QImage& picture) const;
    // A picture with the view's pixels: its size, format, ratio and resolution.
    QImage NewViewPicture() const;
    // The region of the view copied from the page's picture, after the parts of it that are
    // due are drawn again into it; overlays are the parts invalidated for the frames and the
    // rubber band only.
    void PaintFromPicture(QPainter& painter, const QRegion& region, const QRegion& overlays);

    QPointer<TvDBDCustomModel> FModel;
    TvDBDCustomModelPage* FPage = nullptr;
    bool FRubberVisible = false;
    TvDBDRect FRubberRectL;
    TvDBDWindowMode FMode = wmIdle;
    std::vector<TvDBDFloatObject*> FMoveList;
    bool FMoveFrameVisible = false;
    TvDBDRect FMoveBoundsL;
    int32_t GrabOffsetX = 0;
    int32_t GrabOffsetY = 0;
    std::vector<TvDBDRect> FMoveRectsL;
    std::vector<bool> FMoveFrames;
    QPoint FLastPointL{INT32_MIN, INT32_MIN};
    QPoint FDownPointL;
    QPoint FDownPoint;
    int32_t FHotKind = hkNone;
    TvDBDFloatObject* FCapturedObject = nullptr;
    bool FMouseIsDown = false;
    TvDBDPageViewPort* FViewPort = nullptr;
    int FDefZoom = 100;
    int FZoomMin = 5;
    int FZoomMax = 1000;
    bool FReadOnly = false;
    THintWindow* FHintWindow = nullptr;
    QTimer FHintTimer;       // rest of the pointer before the hint
    QTimer FAutoScrollTimer; // steps while dragging at an edge
    QPoint FLastClientPos;
    bool FUpdatingBars = false;
    bool FWholeViewPass = false; // ContentPass runs: the view is repainted whole after it
    bool FDestroying = false;
    int FContentPasses = 0;
    int FPassHeld = 0;
    int FPaintsHeld = 0;
    bool FPassWanted = false;
    QTimer FBandTimer;
    QImage FBandPicture;
    std::vector<QRect> FBands; // the view's bands, drawn from the first
    size_t FBandNext = 0;
    int FBandCount = 0;
    QRegion FBandDirty; // objects changed while the bands go
    TBandKey FBandKey;
    bool FBandsHeld = false;
    // The parts invalidated since the last paint; past the limit the whole view is due.
    static constexpr int kMaxDirtyParts = 64;
    int FDirtyParts = 0;
    bool FWholeViewDirty = false;
    bool FBandPictureDone = false; // whole, waiting for the view's next paint
    // The page as the view shows it on the screen, without the frames and the rubber band: a
    // paint of the view draws the parts of the page that changed into it and copies the rest
    // from it, so that frames dragged over many boxes do not draw the boxes again.
    QImage FPagePicture;
    TBandKey FPictureKey;
    QRegion FPictureDirty;     // parts of the page changed since they were drawn into it
    bool FPictureWhole = true; // all of it is due
    QRegion FOverlayDirty;     // invalidated for the frames and the rubber band only
};

} // namespace harlock
