/*
 * Builds Qt Charts views and fills them with bars or pie slices from plain lists. Both fill
 * functions replace the series already in the chart and take their colours by index from one
 * palette, so the same position has the same colour in every chart. The chart owns the series and
 * axes added to it.
 */
#include "widgets/canvas/ChartSupport.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

namespace harlock {

QColor ChartSeriesColor(int index)
{
    static const QRgb palette[] = {0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5,
                                   0x70AD47, 0x264478, 0x9E480E, 0x636363, 0x997300};
    constexpr int count = int(sizeof(palette) / sizeof(palette[0]));
    // The second modulo brings negative indexes into range: -1 gives -1 + 10 = 9, the last colour,
    // while 12 gives 2.
    return QColor(palette[((index % count) + count) % count]);
}

QChartView* CreateChartView(QWidget* parent, const QString& name, bool legend)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(legend);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void ClearChart(QChart* chart)
{
    chart->removeAllSeries();
    // Iterates over the list that axes() returns by value, so removing axes does not disturb the
    // loop.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QStringList FillHorizontalBars(QChart* chart, const QStringList& categories, const QList<TChartBarSet>& sets,
                               bool keepZeroCategories)
{
    ClearChart(chart);
    // Holds the indexes of the categories to show. With the values 3, 0, 0 and 0, 0, 2 in two
    // sets, it becomes 0 and 2, and the middle category is dropped. A set shorter than the
    // categories counts as zero for the rest.
    QList<int> shown;
    for (int c = 0; c < categories.size(); ++c) {
        bool any = keepZeroCategories;
        for (const TChartBarSet& s : sets)
            any |= s.Values.value(c) != 0;
        if (any)
            shown.append(c);
    }
    auto* series = new QHorizontalBarSeries;
    double top = 0;
    for (int i = 0; i < sets.size(); ++i) {
        auto* set = new QBarSet(sets[i].Label);
        set->setColor(ChartSeriesColor(i));
        // Every set runs through the same indexes, so its bars line up with the names on the axis.
        for (int c : shown) {
            const double v = sets[i].Values.value(c);
            set->append(v);
            top = std::max(top, v);
        }
        series->append(set);
    }
    series->setLabelsVisible(true);
    chart->addSeries(series);
    QStringList names;
    for (int c : shown)
        names.append(categories[c]);
    auto* axisY = new QBarCategoryAxis;
    axisY->append(names);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Series and axis must both belong to the chart before they can be attached.
    series->attachAxis(axisY);
    auto* axisX = new QValueAxis;
    // A tenth is added beyond the longest bar, so 50 gives a range up to 55; without a positive
    // value, 1 avoids an empty range.
    axisX->setRange(0, top > 0 ? top * 1.1 : 1);
    axisX->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    return names;
}

QPieSeries* FillPie(QChart* chart, const QStringList& labels, const QList<double>& values, const QString& labelFormat)
{
    chart->removeAllSeries();
    auto* series = new QPieSeries;
    for (int i = 0; i < labels.size(); ++i) {
        QString label = labelFormat;
        // The format "%1: %2" with the label Open and the value 3 becomes "Open: 3". A missing
        // value counts as 0.
        label.replace(QStringLiteral("%1"), labels[i]).replace(QStringLiteral("%2"), QString::number(values.value(i)));
        QPieSlice* slice = series->append(label, values.value(i));
        slice->setColor(ChartSeriesColor(i));
        slice->setLabelVisible(true);
    }
    chart->addSeries(series);
    return series;
}

} // namespace harlock
