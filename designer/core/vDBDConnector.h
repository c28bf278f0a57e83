#pragma once
// The line between two float objects: an orthogonal route that leaves one side of its source,
// arrives at one side of its destination, follows its ends and lets the user drag a segment.

#include "designer/core/vDBDShapes.h"

namespace harlock {

// The side of an end object a route leaves or arrives at.
enum TvDBDSide : int32_t { sdLeft = 0, sdTop = 1, sdRight = 2, sdBottom = 3 };

class TvDBDConnector : public TvDBDComplexFloatObject {
    Q_OBJECT
public:
    TvDBDConnector(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDConnector() override;

    TvDBDFloatObject* Source() const { return FSource; }
    void SetSource(TvDBDFloatObject* obj);
    TvDBDFloatObject* Dest() const { return FDest; }
    void SetDest(TvDBDFloatObject* obj);
    TvDBDRect SourceRectL;
    TvDBDRect DestRectL;
    int32_t SideFrom = sdRight;
    int32_t SideTo = sdLeft;
    double RatioFrom = 0.5;
    double RatioTo = 0.5;
    int32_t HitSegment = 0;
    int32_t DragSegment = 0;
    int32_t MaxPoints = 6;
    bool SourceChanged = false;
    bool DestChanged = false;
    TvDBDPolyLineFloatObject* Line() const { return FLine; }

    // Lays out a fresh route between the two ends.
    void Route();
    // An end object finished a change: that end is followed at the end of the lock.
    void EndObjectChanged(TvDBDFloatObject* obj);
    // Moves segment Index to the coordinate C (x of a vertical, y of a horizontal segment);
    // a move that would leave an invalid route is refused.
    void MoveSegment(int index, int32_t c);

    int PointCount() const { return FLine->PointCount(); }
    QPoint PointL(int i) const { return FLine->PointL(i); }
    QPoint AbsPoint(int i) const { return FLine->AbsPoint(i); }
    const TvDBDPoints& Points() const { return FLine->Points(); }
    void SetPointL(int i, const QPoint& p) { FLine->SetPointL(i, p); }
    void InsertPointL(int i, const QPoint& p) { FLine->InsertPointL(i, p); }
    int AddPointL(const QPoint& p) { return FLine->AddPointL(p); }
    void ClearPoints() { FLine->ClearPoints(); }
    int FindSegment(const QPoint& p, double tolerance) const
    {
        return FLine->FindSegment(p, tolerance);
    }

    // The anchor at Ratio along Side of R, snapped across the side when snapping is on.
    QPoint AnchorPoint(int32_t side, const TvDBDRect& r, double ratio) const;
    QPoint SourceAnchor() const { return AnchorPoint(SideFrom, SourceRectL, RatioFrom); }
    QPoint DestAnchor() const { return AnchorPoint(SideTo, DestRectL, RatioTo); }
    bool IsValidRoute(const TvDBDPoints& points) const;
    // Cleans a route: drops zero-length segments and end points inside the end objects and
    // clips the end segments to the edges they cross.
    void Normalize(TvDBDPoints& points, int32_t& sideFrom, double& ratioTo, double& ratioFrom,
                   int32_t& dragSegment, int32_t& sideTo) const;

    virtual void RouteChanged() {}

    void CaptureMouse() override { DragSegment = HitSegment; }
    TvDBDFloatObject* ReleaseMouse() override
    {
        DragSegment = -1;
        return this;
    }
    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override;
    void MouseMove(IvDBDWindow* window, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                   const QPoint& pointL, const QPoint& point, int32_t hitKind) override;
    void ConnectedObjectChanged(TvDBDFloatObject* end) override { EndObjectChanged(end); }
    void ConnectedObjectFreed(TvDBDFloatObject* end) override;
    TvDBDObjectAttr* GetObjectAttr() const override;

protected:
    void Created() override;

private:
    // The route being edited by a segment move.
    struct TRouteWork {
        TvDBDPoints Points;
        int32_t DragSegment;
        int32_t SideFrom, SideTo;
        double RatioFrom, RatioTo;
    };
    bool MoveOneSegment(TRouteWork& w, int& i, int32_t c) const;
    TvDBDRect EndRectL(TvDBDFloatObject* obj) const;
    void FollowSource(TvDBDPoints& points);
    void FollowDest(TvDBDPoints& points);
    int32_t SnapX(int32_t x) const;
    int32_t SnapY(int32_t y) const;

    TvDBDFloatObject* FSource = nullptr;
    TvDBDFloatObject* FDest = nullptr;
    TvDBDPolyLineFloatObject* FLine = nullptr;
};

} // namespace harlock
