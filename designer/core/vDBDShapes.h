#pragma once
// The concrete shapes of a designer page: the rectangle with text and picture, its
// self-coloured variant, the resize frame, the ellipse, the polyline and the polygon.

#include "designer/core/vDBDClasses.h"

#include <QPoint>
#include <QSize>

#include <vector>

namespace harlock {

using TvDBDPoints = std::vector<QPoint>;

// The stored alignment flags of the print options' header and footer.
enum TvDBDTextFormat : int32_t {
    vDBDTextLeft = 0x0,
    vDBDTextCenter = 0x1,
    vDBDTextRight = 0x2,
    vDBDTextVCenter = 0x4,
    vDBDTextBottom = 0x8,
    vDBDTextBreak = 0x10,
    vDBDTextSingleLine = 0x20
};

// The tolerance of a segment hit in logical units.
constexpr double vDBDSegmentTolerance = 3.0;

// Point-list helpers.
void InsertPoint(TvDBDPoints& points, int index, const QPoint& p);
int AppendPoint(TvDBDPoints& points, const QPoint& p);
void DeletePoint(TvDBDPoints& points, int index);
void CopyPoints(const TvDBDPoints& source, TvDBDPoints& dest);
int Sign(int32_t value);
// The index of the first segment the target lies on (within the tolerance), or -1.
int FindSegment(const TvDBDPoints& points, const QPoint& target, double tolerance);

// Paints the visible objects of one layer that meet the region, last to first; returns how many
// were painted.
int PaintLayer(const std::vector<TvDBDFloatObject*>& list, QPainter& canvas, const QRegion& region,
               QImage* bitmap, int32_t layer, bool onScreen, const TvDBDScalingSystem& scaling);
int PaintLayer(const std::vector<TvDBDFloatObject*>& list, QPainter& canvas, const QRegion& region,
               QImage* bitmap, int32_t layer, bool onScreen, const TvDBDScalingSystem& scaling,
               const TvDBDObjectList& excluded);

// Draws a rectangle's text with the canvas's font, which the look cache has scaled to the view
// port's zoom: text follows the zoom once. Text too small to read on screen is drawn as a
// 50 % checker of its rows.
void DrawTextL(QPainter& canvas, const QString& text, const TvDBDRect& rectL, int32_t zoom,
               QImage* bitmap, bool onScreen, int textFlags, const TvDBDScalingSystem& scaling);
// The painter's flags for a stored alignment (TvDBDTextFormat: the print options' header and
// footer).
int vDBDTextAlignment(uint32_t textFlags);

// Draws a one-pixel polyline in device pixels with the pen style's stipple pattern, the pattern
// running on along the whole line; of the segments outside clip nothing is drawn.
void DrawStippledPolyline(QPainter& canvas, const TvDBDPoints& devicePoints, const QColor& color,
                          Qt::PenStyle style, const QRect& clip);
// Draws a polyline solid in 8-pixel dashes with 8-pixel gaps along its straight runs, the phase
// carried from one segment to the next; diagonal segments are solid.
void DrawPrintedDashes(QPainter& canvas, const TvDBDPoints& devicePoints);

class TvDBDRectObject : public TvDBDFloatObject {
    Q_OBJECT
public:
    TvDBDRectObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    int32_t BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int32_t value);
    int32_t RoundWidth() const { return FRoundWidth; }
    void SetRoundWidth(int32_t value);
    int32_t RoundHeight() const { return FRoundHeight; }
    void SetRoundHeight(int32_t value);
    TvDBDRect RectL() const { return FRectL; }
    void SetRectL(const TvDBDRect& r);
    bool CenterPicture = true;
    int32_t TextTop = 0;
    void SetWordWrap(bool value);
    void GetRect(TvDBDRect& r) const;
    TvDBDRect GetRect() const;

    virtual void DrawFrame(QPainter& canvas, bool onScreen, QImage* bitmap,
                           const TvDBDScalingSystem& scaling);
    virtual void GetContentExtent(QSize& size);
    virtual QRegion GetInnerRegion(const TvDBDScalingSystem& scaling);
    virtual void DoAutoSize();
    // What DoAutoSize gives: the size and the picture's and text's rectangles.
    struct TAutoSize {
        int32_t Width = 0;
        int32_t Height = 0;
        TvDBDRect Picture;
        TvDBDRect Text;
    };
    TAutoSize AutoSizeOf();
    // What DoAutoSize to that size and then SetWidthL (width) leave, set at once: no change
    // when the object stands so already.
    void ApplyAutoSize(const TAutoSize& size, int32_t width);

    void CalcObjRect() override;
    void SetWidthL(int32_t w) override;
    void SetHeightL(int32_t h) override;
    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override;
    void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
               const TvDBDScalingSystem& scaling) override;
    bool IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling) override;
    QRegion GetRegion(const TvDBDScalingSystem& scaling) override;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override;
    TvDBDObjectAttr* GetObjectAttr() const override;

protected:
    // The zoom the text is drawn for: the zoom of the page's last window, else 100.
    int32_t TextZoom() const;

private:
    // Sets the width (Left, Right) or height (Top, Bottom) of the rectangle; the text
    // rectangle's far edge follows.
    void SetSpanL(int32_t TvDBDRect::*nearEdge, int32_t TvDBDRect::*farEdge, int32_t span);

    bool FAutoSize = false;
    int32_t FBorderWidth = 1;
    int32_t FRoundWidth = 0;
    int32_t FRoundHeight = 0;
    TvDBDRect FRectL{0, 0, 100, 100};
};

// A rectangle that keeps its background and text colours in fields of its own.
class TvDBDSelectableObject : public TvDBDRectObject {
    Q_OBJECT
public:
    TvDBDSelectableObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
        : TvDBDRectObject(page, parent)
    {
    }
    TColor SelBackColor = clWhite;
    TColor SelTextColor = clBlack;
    TColor GetBackColor() const override { return SelBackColor; }
    TColor GetTextColor() const override { return SelTextColor; }
    void SetBackColor(TColor c) override { SelBackColor = c; }
    void SetTextColor(TColor c) override { SelTextColor = c; }
};

// The handles of a resize frame, clockwise from the top-left corner.
enum TvDBDResizeHandle : int {
    rhNone = -1,
    rhTopLeft,
    rhTop,
    rhTopRight,
    rhRight,
    rhBottomRight,
    rhBottom,
    rhBottomLeft,
    rhLeft
};

// The eight handles around the object it resizes (its parent); painted by its owner only.
class TvDBDResizeRectObject : public TvDBDRectObject {
    Q_OBJECT
public:
    TvDBDResizeRectObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
        : TvDBDRectObject(page, parent)
    {
    }
    // Handle I (0 top-left, clockwise to 7 middle-left) of rectangle R with handle size A.
    static TvDBDRect HandleRect(const TvDBDRect& r, int32_t a, int index);
    // The hit kind of a handle, hkNone for -1.
    static int32_t HandleHitKind(int handle);
    // The handle under the point, -1 for none.
    int HitHandle(const QPoint& pointL) const;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj, int& handle);
    void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
               const TvDBDScalingSystem& scaling) override;
    bool IntersectsRegion(const QRegion&, const TvDBDScalingSystem&) override { return false; }
};

class TvDBDEllipseObject : public TvDBDFloatObject {
    Q_OBJECT
public:
    TvDBDEllipseObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
        : TvDBDFloatObject(page, parent)
    {
    }
    QPoint CenterL() const { return FCenterL; }
    void SetCenter(const QPoint& p);
    void SetCenterL(const QPoint& p);
    QPoint GetCenter() const;
    int32_t RadiusX() const { return FRadiusX; }
    void SetRadiusX(int32_t value);
    int32_t RadiusY() const { return FRadiusY; }
    void SetRadiusY(int32_t value);

    void CalcObjRect() override;
    void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
               const TvDBDScalingSystem& scaling) override;
    bool IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling) override;
    QRegion GetRegion(const TvDBDScalingSystem& scaling) override;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override;

private:
    QPoint FCenterL;
    int32_t FRadiusX = 0;
    int32_t FRadiusY = 0;
};

class TvDBDPolyLineFloatObject : public TvDBDFloatObject {
    Q_OBJECT
public:
    TvDBDPolyLineFloatObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
        : TvDBDFloatObject(page, parent)
    {
    }
    int PointCount() const { return int(FPoints.size()); }
    QPoint PointL(int i) const { return FPoints[size_t(i)]; }
    QPoint AbsPoint(int i) const { return FPoints[size_t(i)] + GetBasePoint(); }
    const TvDBDPoints& Points() const { return FPoints; }
    int AddPointL(const QPoint& p);
    int AddPoint(const QPoint& p);
    void InsertPointL(int i, const QPoint& p);
    void SetPointL(int i, const QPoint& p);
    void SetPoints(const TvDBDPoints& points);
    void ClearPoints();
    int FindSegment(const QPoint& p, double tolerance) const;

    void CalcObjRect() override;
    void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
               const TvDBDScalingSystem& scaling) override;
    bool IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling) override;
    QRegion GetRegion(const TvDBDScalingSystem& scaling) override;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override;

protected:
    TvDBDPoints DevicePoints(const TvDBDScalingSystem& scaling) const;
    TvDBDPoints FPoints;
};

class TvDBDPolygonObject : public TvDBDPolyLineFloatObject {
    Q_OBJECT
public:
    TvDBDPolygonObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
        : TvDBDPolyLineFloatObject(page, parent)
    {
    }
    void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
               const TvDBDScalingSystem& scaling) override;
    bool IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling) override;
    QRegion GetRegion(const TvDBDScalingSystem& scaling) override;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override;
};

} // namespace harlock
