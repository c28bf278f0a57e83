/*
 * Checks helpers that fill a Qt Charts view with bars or pie slices, and a scroll area that maps
 * between logical and device coordinates. The canvas test is one running sequence: the zoom and
 * scroll position left by earlier steps enter the numbers of later ones.
 */
#include "widgets/canvas/CanvasScrollArea.h"
#include "widgets/canvas/ChartSupport.h"

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QPieSeries>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

TEST(Charts, BarsLeaveOutZeroCategoriesUnlessKept)
{
    std::unique_ptr<QChartView> view(CreateChartView(nullptr, QStringLiteral("chReads"), true));
    const QStringList tables = {QStringLiteral("EMPLOYEE"), QStringLiteral("EMPTY"), QStringLiteral("SALES")};
    const QList<TChartBarSet> sets = {{QStringLiteral("Indexed"), {10, 0, 3}}, {QStringLiteral("Non-indexed"), {2, 0, 0}}};
    // EMPTY is zero in both sets and is dropped. SALES stays because one of its values is 3, and
    // it moves up to index 1.
    EXPECT_EQ(FillHorizontalBars(view->chart(), tables, sets, false),
              (QStringList{QStringLiteral("EMPLOYEE"), QStringLiteral("SALES")}));
    auto* series = qobject_cast<QHorizontalBarSeries*>(view->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2);
    EXPECT_EQ(series->barSets()[0]->count(), 2);
    EXPECT_EQ(series->barSets()[0]->at(1), 3);
    EXPECT_EQ(series->barSets()[1]->color(), ChartSeriesColor(1));
    // Refilled (another tab) with the zero rows kept: the old series and axes go.
    ASSERT_EQ(view->chart()->axes().size(), 2);
    // Turns null only when the axis is destroyed, so it tells deletion from mere removal from the
    // chart.
    const QPointer<QAbstractAxis> oldAxis = view->chart()->axes().value(0);
    EXPECT_EQ(FillHorizontalBars(view->chart(), tables, sets, true), tables);
    EXPECT_EQ(view->chart()->series().size(), 1);
    EXPECT_EQ(view->chart()->axes().size(), 2);
    EXPECT_TRUE(oldAxis.isNull());

    QPieSeries* pie = FillPie(view->chart(), {QStringLiteral("Pool"), QStringLiteral("Cache")}, {100, 300},
                              QStringLiteral(" KB %2 %1"));
    ASSERT_EQ(pie->count(), 2);
    // %1 takes the name and %2 the value, whatever their order in the format.
    EXPECT_EQ(pie->slices()[1]->label(), QStringLiteral(" KB 300 Cache"));
    EXPECT_NE(ChartSeriesColor(0), ChartSeriesColor(1));
    EXPECT_EQ(ChartSeriesColor(10), ChartSeriesColor(0));
}

TEST(Canvas, ZoomLimitsCoordinatesRubberBandAndDragScroll)
{
    TCanvasScrollArea canvas;
    canvas.resize(300, 200);
    canvas.SetLogicalSize(QSizeF(1000, 800));
    canvas.show();
    // A zoom outside 5 to 1000 returns false, yet the nearest limit is applied.
    EXPECT_FALSE(canvas.SetZoom(2000));
    EXPECT_EQ(canvas.Zoom(), 1000);
    EXPECT_FALSE(canvas.SetZoom(1));
    EXPECT_EQ(canvas.Zoom(), 5);
    EXPECT_TRUE(canvas.SetZoom(200));
    canvas.ScrollToLogical(QPointF(100, 50));
    EXPECT_EQ(canvas.horizontalScrollBar()->value(), 200);
    // Zoom is in percent, so at 200 two pixels make one logical unit: 100 + 20 / 2 = 110 and 50 +
    // 10 / 2 = 55.
    EXPECT_EQ(canvas.DeviceToLogical(QPoint(20, 10)), QPointF(110, 55));
    EXPECT_EQ(canvas.LogicalToDevice(QPointF(110, 55)), QPoint(20, 10));

    QRectF band;
    canvas.OnRubberBand = [&](const QRectF& r) { band = r; };
    QWidget* vp = canvas.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(vp, QPoint(50, 30));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(50, 30));
    // The 40 by 20 pixel drag is reported in logical units, 20 by 10, starting at 100 + 10 / 2 and
    // 50 + 10 / 2.
    EXPECT_EQ(band, QRectF(QPointF(105, 55), QSizeF(20, 10)));

    canvas.DragScroll = true;
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(60, 80));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(60, 80));
    // Dragging 40 left and 20 up scrolls the opposite way: 200 + 40 and 100 + 20.
    EXPECT_EQ(canvas.horizontalScrollBar()->value(), 240);
    EXPECT_EQ(canvas.verticalScrollBar()->value(), 120);

    int painted = 0;
    canvas.OnPaint = [&](QPainter&, const QRectF& exposed) {
        ++painted;
        EXPECT_TRUE(exposed.intersects(canvas.VisibleLogicalRect()));
    };
    canvas.viewport()->grab();
    EXPECT_GE(painted, 1);
}
