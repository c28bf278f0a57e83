#pragma once

// The links of the work area: a polyline from a field row of one box to a field row of
// another with end markers by join kind, bend points the user inserts, drags and
// deletes, and the "Link properties" dialog that edits the join kind and operator.

#include "querybuilder/QBFloatTable.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace harlock {

// The join of two boxes; every link between them shares it (its kind a TQBJoinKind, the first
// box the left table).
class TQBJoin : public TQBTablePair {
public:
    using TQBTablePair::TQBTablePair;
    // The first box for 0, the second for 1, none otherwise.
    TQBTable* GetTable(int i) const;
    QString GetTableName(int i) const;
};

class TQBLink : public TQBFloatLine {
public:
    static constexpr int StubLength = 10;
    static constexpr int PointTolerance = 3;

    TQBLink(TQBWorkArea* owner, TQBListItem* first, TQBListItem* second, TQBTablePair* join);

    // Points in area coordinates: 0 the first attachment, 1 its stub, the last two the
    // second row's stub and attachment, bend points between.
    int PointCount() const { return int(FPoints.size()); }
    const QList<QPoint>& Points() const { return FPoints; }
    // Raise "Invalid index = %d " outside the points. GetPoint answers in viewport
    // coordinates, SetPoint takes area coordinates.
    QPoint GetPoint(int i) const;
    void SetPoint(int i, const QPoint& point);
    // Replaces every point (area coordinates; at least 2) and recomputes the ends.
    void SetPoints(const QList<QPoint>& points);
    QRect Bounds() const { return FBounds; }
    // Recomputes both ends from the rows' places; the new bounds.
    QRect RecalcEnds();
    // 0 the whole link, 1 the first two segments with the start marker, 2 the last two
    // with the end marker; area coordinates.
    QRegion RegionPart(int part) const;
    QRegion Region() const override { return RegionPart(0); }
    void Reroute() override { RecalcEnds(); }
    // first qualifier.row operator second qualifier.row
    QString GetHint() override;
    // first table_row-second table_row
    QString StorageKey() const;
    TQBJoin* Join() const;

    void SetSelected(bool value) override;
    void Paint(QPainter& painter) override;
    int HitTest(const QPoint& point) override;
    void FillPopupMenu(QMenu* menu, int x, int hitCode, int y) override;
    void MouseDown(TQBMouseMessage& message, int hitCode) override;
    void MouseMove(TQBMouseMessage& message, int hitCode) override;
    void MouseUp(TQBMouseMessage& message, int hitCode) override;

    // Where the menu was opened or a bend point is dragged (area coordinates).
    QPoint DragPoint;
    int DraggedPoint() const { return FDragIndex; }
    // A bend point at the drag point, after the segment there; nothing on the stubs.
    void InsertPoint();
    void DeletePoint();
    // Asks, then lets the work area remove the link.
    void DeleteLink();
    // The work area's Delete key: asks as DeleteLink does.
    void DeleteSelf() override { DeleteLink(); }
    // The owner's link properties dialog; repaints after OK.
    void ShowProperties();
    // The question DeleteLink asks.
    QString DeleteQuestion() const;
    // Answers DeleteLink's question (tests); unset: the builder's confirmation dialog.
    static std::function<bool(const QString&)> ConfirmHandler;

private:
    void UpdateBounds();
    void Invalidate();

    QList<QPoint> FPoints;
    QRect FBounds;
    int FDragIndex = -1;
    bool FDragging = false;
};

// "Link properties": the join kind and the comparison operator of one link.
class TfmLinkProp : public QDialog {
    Q_OBJECT
public:
    explicit TfmLinkProp(QWidget* parent = nullptr);

    QLabel* laCaption = nullptr;
    QLabel* laLeftField = nullptr;
    QLabel* laRightField = nullptr;
    QComboBox* cbConditions = nullptr;
    QCheckBox* chLeftOuter = nullptr;
    QCheckBox* chRightOuter = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;

    void SetOperators(const QStringList& operators);
    bool AllowFullOuterJoin = true;
    // The link the dialog edits.
    TQBFloatObject* Link = nullptr;

    // Fills the controls from the link; raises "Invalid link" without one.
    void Prepare();
    // Stores the join kind and operator in the link, its join and the query model.
    void Apply();
    int MinimumWidth() const { return FMinWidth; }
    // Prepares, shows modally and applies on OK; true after OK.
    bool Execute(TQBFloatObject* link);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();
    int FMinWidth = 360;
};

// Makes the work area create table and procedure boxes, links and joins.
void InstallQBFloatObjects();

} // namespace harlock
