#pragma once
// What the statistics charts share on Qt Charts: series colours, a chart view set up the
// same way everywhere, and horizontal bars filled from labelled counts.

#include <QColor>
#include <QList>
#include <QStringList>

#include <QtCharts/QChartView>

class QHorizontalBarSeries;
class QPieSeries;

namespace harlock {

// The colour of series (or slice) `index`, repeating after the palette's end.
QColor ChartSeriesColor(int index);
// A chart view with antialiasing, no animations, and the legend at the bottom when shown.
QChartView* CreateChartView(QWidget* parent, const QString& name, bool legend);

// Removes and frees every series and axis of the chart (removeAxis alone gives an axis
// back to the caller).
void ClearChart(QChart* chart);

struct TChartBarSet {
    QString Label;
    QList<double> Values; // one per category
};
// Horizontal bars: one set per entry, categories on the vertical axis. Categories whose
// values are all zero are left out unless keepZeroCategories. Answers the categories shown.
QStringList FillHorizontalBars(QChart* chart, const QStringList& categories, const QList<TChartBarSet>& sets,
                               bool keepZeroCategories);
// A pie of labelled values; slice labels are formatted with `labelFormat` ("%1" the label,
// "%2" the value).
QPieSeries* FillPie(QChart* chart, const QStringList& labels, const QList<double>& values,
                    const QString& labelFormat = QStringLiteral("%1"));

} // namespace harlock
