/*
 * Shows the performance figures of a query as bar charts per table and as a summary page, and
 * turns them into text. ShowPerformance takes the figures over into FPerformance, fills the
 * summary rows and the table list, then lets TabsChange pick the page and redraw the chart.
 * DrawChart reads FPerformance directly, while AnalysisText takes most of its text back from the
 * summary widgets, so those must be filled first. FHasFigures separates a panel that has never
 * been filled from one whose figures are zero. PerformanceReportText stands apart: it formats a
 * given set of figures without touching any widget.
 */
#include "sqleditor/execution/PerformanceFm.h"

#include "ibmodel/IBMeta.h"
#include "shell/CommonFunx.h"
#include "widgets/canvas/ChartSupport.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace harlock {

namespace {

const QColor kIndexedColor(0x4F, 0x81, 0xBD);
const QColor kNonIndexedColor(0xC0, 0x50, 0x4D);

// A count with thousands separators, every digit kept.
QString CountText(int64_t value) { return QLocale().toString(qlonglong(value)); }

// Makes a cell of exactly the given width: longer text loses its end, shorter text gets spaces on
// the left. With width 9, "1,250" becomes four spaces followed by "1,250".
QString Cut(const QString& text, int width) { return text.left(width).rightJustified(width); }

} // namespace

TfrmPerformance::TfrmPerformance(QWidget* parent)
    : QWidget(parent), FPerformance(std::make_unique<TFIBPerformance>()), FTabs(new QTabBar),
      FPages(new QStackedWidget), FChartView(new QChartView), FChart(new QChart), FHelp(new QWidget),
      FMemory(new QTreeWidget), FTables(new TcxTreeList(nullptr, QStringLiteral("tlTables"))),
      FCopy(new QPushButton(tr("&Copy Analysis to Clipboard"))),
      FCopyAction(new QAction(tr("Copy Analysis to Clipboard"), this))
{
    setObjectName(QStringLiteral("frmPerformance"));
    FTabs->setObjectName(QStringLiteral("Tabs"));
    // The order matters: TabsChange and DrawChart go by tab index, with 0 to 3 for the charts and
    // 4 for the summary.
    for (const QString& t : {tr("Reads"), tr("Updates"), tr("Deletes"), tr("Inserts"), tr("Summary")})
        FTabs->addTab(t);
    FPages->setObjectName(QStringLiteral("Pages"));

    // Graphical page: the chart and its legend below.
    auto* graphical = new QWidget;
    graphical->setObjectName(QStringLiteral("tsGraphical"));
    FChartView->setObjectName(QStringLiteral("Chart"));
    // The view releases the chart it made for itself without freeing it.
    QChart* made = FChartView->chart();
    FChartView->setChart(FChart);
    delete made;
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChart->legend()->hide();
    FHelp->setObjectName(QStringLiteral("paHelp"));
    auto* help = new QHBoxLayout(FHelp);
    // Adds a coloured square and its text to the legend row. The legend is built by hand because
    // the chart's own one is hidden, and it uses the same colour constants as the bars.
    auto addLegend = [help](const QColor& color, const QString& text) {
        auto* shape = new QLabel;
        shape->setFixedSize(14, 14);
        shape->setStyleSheet(QStringLiteral("background:%1;border:1px solid black").arg(color.name()));
        help->addWidget(shape);
        help->addWidget(new QLabel(text));
    };
    addLegend(kNonIndexedColor, tr("  Non-indexed reads     "));
    addLegend(kIndexedColor, tr("  Indexed reads"));
    help->addStretch(1);
    auto* g = Unpadded(new QVBoxLayout(graphical));
    g->addWidget(FChartView, 1);
    g->addWidget(FHelp);

    // Summary page: the figures and the table list.
    auto* summary = new QSplitter;
    summary->setObjectName(QStringLiteral("tsSummary"));
    FMemory->setObjectName(QStringLiteral("vgMemory"));
    FMemory->setColumnCount(2);
    FMemory->setHeaderHidden(true);
    FMemory->setColumnWidth(0, 150);
    // SetRow and RowText find a row by its translated caption, so these captions must stay the
    // same as the ones used there, and distinct across all categories.
    const std::pair<QString, QStringList> categories[] = {
        {tr("Query Performance"), {tr("Prepare"), tr("Execute"), tr("Avg Fetch Time")}},
        {tr("Memory Usage"), {tr("Current"), tr("Max"), tr("Buffers")}},
        {tr("Database Operations"), {tr("Reads"), tr("Writes"), tr("Fetches")}},
    };
    for (const auto& [category, rows] : categories) {
        auto* cat = new QTreeWidgetItem(FMemory, {category});
        QFont bold = cat->font(0);
        bold.setBold(true);
        cat->setFont(0, bold);
        for (const QString& r : rows) {
            auto* row = new QTreeWidgetItem(cat, {r, QStringLiteral("0")});
            row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    FMemory->expandAll();
    for (const char* c : {"Table Name", "Index Reads", "Non-index Reads", "Updates", "Deletes", "Inserts"})
        FTables->CreateColumn(tr(c));
    FTables->setRootIsDecorated(false);
    // Without sorting the rows stay in the order of the performance data, which is also the order
    // in which AnalysisText writes them.
    FTables->setSortingEnabled(false);
    summary->addWidget(FMemory);
    summary->addWidget(FTables);
    summary->setStretchFactor(1, 1);

    FPages->addWidget(graphical);
    FPages->addWidget(summary);
    FPages->setCurrentIndex(0);

    FCopy->setObjectName(QStringLiteral("buCopy"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FCopy);
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->addWidget(FTabs);
    layout->addWidget(FPages, 1);
    layout->addLayout(buttons);

    // Connected only after the tabs and pages exist. QTabBar emits currentChanged when its first
    // tab is added, which would otherwise run TabsChange on a page stack that is still empty.
    connect(FTabs, &QTabBar::currentChanged, this, [this] { TabsChange(); });
    connect(FCopyAction, &QAction::triggered, this, [this] { aCopyToClipboardExecute(); });
    // The button only triggers the action, so both ways of copying run the same handler.
    connect(FCopy, &QPushButton::clicked, FCopyAction, &QAction::trigger);
    DrawChart(0);
}

// Defined here rather than in the class because the unique_ptr needs the complete performance type
// when it deletes it.
TfrmPerformance::~TfrmPerformance() = default;

// Writes the value of the first row with this caption, searching the categories from the top. An
// unknown caption changes nothing.
void TfrmPerformance::SetRow(const QString& caption, const QString& text)
{
    for (int c = 0; c < FMemory->topLevelItemCount(); ++c) {
        QTreeWidgetItem* cat = FMemory->topLevelItem(c);
        for (int r = 0; r < cat->childCount(); ++r)
            if (cat->child(r)->text(0) == caption) {
                cat->child(r)->setText(1, text);
                return;
            }
    }
}

// The counterpart of SetRow: returns the displayed value of the first matching row, or an empty
// string for an unknown caption.
QString TfrmPerformance::RowText(const QString& caption) const
{
    for (int c = 0; c < FMemory->topLevelItemCount(); ++c) {
        QTreeWidgetItem* cat = FMemory->topLevelItem(c);
        for (int r = 0; r < cat->childCount(); ++r)
            if (cat->child(r)->text(0) == caption)
                return cat->child(r)->text(1);
    }
    return {};
}

void TfrmPerformance::ShowPerformance(TIFDatabase* database)
{
    if (database)
        ShowPerformance(database->GetPerformance());
}

// Null or unavailable figures leave the panel as it was, so the figures of an earlier query stay
// visible.
void TfrmPerformance::ShowPerformance(const TFIBPerformance* performance)
{
    if (!performance || !performance->Available)
        return;
    FPerformance->Assign(*performance);
    FHasFigures = true;
    const TFIBPerformance& p = *FPerformance;
    SetRow(tr("Prepare"), FormatDuration(p.PrepareTime));
    SetRow(tr("Execute"), FormatDuration(p.ExecuteTime));
    // An average over the rows, in milliseconds: 50 ms for 200 rows shows as 0.25. Without rows it
    // is 0, which avoids a division by zero.
    const double avg = p.Rows > 0 ? double(p.ExecuteTime) / double(p.Rows) : 0.0;
    SetRow(tr("Avg Fetch Time"), QLocale().toString(avg, 'f', 2) + tr(" ms"));
    SetRow(tr("Current"), FormatByteSize(p.CurrentMemory));
    SetRow(tr("Max"), FormatByteSize(p.MaxMemory));
    SetRow(tr("Buffers"), QString::number(p.NumBuffers));
    SetRow(tr("Reads"), QString::number(p.Reads));
    SetRow(tr("Writes"), QString::number(p.Writes));
    SetRow(tr("Fetches"), QString::number(p.Fetches));
    FTables->BeginUpdate();
    FTables->Clear();
    for (const TFIBTablePerformance& t : p.Tables) {
        TcxTreeListNode* node = FTables->Add();
        // The list columns do not follow the order of Counts. Its indexes are 0 for non-indexed
        // reads, 1 for indexed reads, 2 for inserts, 3 for updates and 4 for deletes.
        node->SetTexts(0, t.Name);
        node->SetTexts(1, CountText(t.Counts[1]));
        node->SetTexts(2, CountText(t.Counts[0]));
        node->SetTexts(3, CountText(t.Counts[3]));
        node->SetTexts(4, CountText(t.Counts[4]));
        node->SetTexts(5, CountText(t.Counts[2]));
        for (int c = 1; c < 6; ++c)
            node->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        node->SetImageIndex(2);
        node->SetSelectedIndex(2);
    }
    FTables->EndUpdate();
    // Redraws the chart if a chart tab is open. On the summary tab no drawing is needed, as
    // switching to a chart tab later draws from FPerformance.
    TabsChange();
}

void TfrmPerformance::TabsChange()
{
    const int tab = FTabs->currentIndex();
    // Tabs 0 to 3 share one page and one chart, which is redrawn for each of them. Any other
    // index, including -1 for no current tab, leads to the summary page.
    if (tab >= 0 && tab <= 3) {
        FPages->setCurrentIndex(0);
        DrawChart(tab);
    } else {
        FPages->setCurrentIndex(1);
    }
}

// Rebuilds the chart from nothing for a tab from 0 to 3. The old content goes even when there are
// no figures yet, and the legend shows only for reads, the one tab with two bar colours.
void TfrmPerformance::DrawChart(int tab)
{
    FHelp->setVisible(tab == 0);
    ClearChart(FChart);
    if (!FHasFigures)
        return;
    auto* series = new QHorizontalBarSeries;
    auto* indexed = new QBarSet(tab == 0 ? tr("Indexed reads") : FTabs->tabText(tab));
    indexed->setColor(kIndexedColor);
    auto* nonIndexed = new QBarSet(tr("Non-indexed reads"));
    nonIndexed->setColor(kNonIndexedColor);
    QStringList categories;
    // The largest count drawn, which sets the end of the value axis.
    int64_t top = 0;
    for (const TFIBTablePerformance& t : FPerformance->Tables) {
        // The reads tab keeps tables with zero counts, so both sets get one value per category. A
        // bar set is matched to the categories by position, so name and values must be added
        // together.
        if (tab == 0) {
            categories << t.Name;
            *indexed << double(t.Counts[1]);
            *nonIndexed << double(t.Counts[0]);
            top = std::max({top, t.Counts[0], t.Counts[1]});
        } else {
            // Maps the tab to its index in Counts: Updates (1) to 3, Deletes (2) to 4, Inserts (3)
            // to 2. Tables without such operations are left out.
            const int64_t count = t.Counts[tab == 1 ? 3 : tab == 2 ? 4 : 2];
            if (count <= 0)
                continue;
            categories << t.Name;
            *indexed << double(count);
            top = std::max(top, count);
        }
    }
    series->append(indexed);
    // The series owns the sets appended to it. On the other tabs the second set is never handed
    // over, so it has to be deleted here.
    if (tab == 0)
        series->append(nonIndexed);
    else
        delete nonIndexed;
    FChart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    auto* values = new QValueAxis;
    // The upper end is at least 1, since an axis from 0 to 0 would have no extent when all counts
    // are zero.
    values->setRange(0, double(std::max<int64_t>(top, 1)));
    values->setLabelFormat(QStringLiteral("%.0f"));
    // The axes must belong to the chart before the series can be attached to them.
    FChart->addAxis(names, Qt::AlignLeft);
    FChart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(names);
    series->attachAxis(values);
}

// Builds the clipboard text from the figures on display. It is empty until figures have been
// shown, and also when the query gave no rows.
QString TfrmPerformance::AnalysisText() const
{
    if (!FHasFigures || FPerformance->Rows <= 0)
        return {};
    const QString dash(48, QLatin1Char('-'));
    // The labels are fixed, but the lookups use translated captions, because those are what the
    // summary rows carry.
    QStringList lines{
        QStringLiteral("Query Performance"),
        dash,
        QStringLiteral("Prepare       : ") + RowText(tr("Prepare")),
        QStringLiteral("Execute       : ") + RowText(tr("Execute")),
        QStringLiteral("Avg fetch time: ") + RowText(tr("Avg Fetch Time")),
        QString(),
        QStringLiteral("Memory Usage"),
        dash,
        QStringLiteral("Current: ") + RowText(tr("Current")),
        QStringLiteral("Max    : ") + RowText(tr("Max")),
        QStringLiteral("Buffers: ") + RowText(tr("Buffers")),
        QString(),
        QStringLiteral("Database Operations"),
        dash,
        QStringLiteral("Reads  : ") + RowText(tr("Reads")),
        QStringLiteral("Writes : ") + RowText(tr("Writes")),
        QStringLiteral("Fetches: ") + RowText(tr("Fetches")),
        QString(),
    };
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    // The plan is added only when the callback is set and returns true. Its text gets no line end
    // here, which is why the table part checks for one below.
    if (ShowStrPlan && ShowStrPlan())
        text += QStringLiteral("Plan:\n") + dash + QLatin1Char('\n') + FPerformance->PlanText;
    if (FTables->Count() > 0) {
        const QString border = QStringLiteral(
            "+--------------------------+-----------+-----------+-----------+-----------+-----------+");
        QStringList t{QString(), QStringLiteral("Table Operations:"), border,
                      QStringLiteral("|        Table Name        |   Index   | Non-Index |  Updates  |  Deletes  |  Inserts  |"),
                      QStringLiteral("|                          |   reads   |   reads   |           |           |           |"),
                      border};
        for (int i = 0; i < FTables->Count(); ++i) {
            TcxTreeListNode* n = FTables->Items(i);
            // The widths match the border: 26 characters for the name, and 11 for each count, made
            // of a space, 9 characters and another space.
            QString line = QLatin1Char('|') + Cut(n->Texts(0), 26) + QLatin1Char('|');
            for (int c = 1; c < 6; ++c)
                line += QLatin1Char(' ') + Cut(n->Texts(c), 9) + QStringLiteral(" |");
            t << line;
        }
        t << border;
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        for (const QString& line : t)
            text += line + QLatin1Char('\n');
    }
    return text;
}

// An empty analysis leaves the clipboard untouched instead of wiping what the user had there.
void TfrmPerformance::aCopyToClipboardExecute()
{
    const QString text = AnalysisText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// Unlike the panel, the execute time here includes the prepare time: 5 ms and 20 ms give 25 ms.
// The average is the stored AvgFetchTime rounded to a whole number, not one computed from the
// rows.
QString PerformanceReportText(const TFIBPerformance& p)
{
    QStringList lines;
    lines << QStringLiteral("------ QUERY PERFORMANCE ------")
          << QStringLiteral("Prepare       : ") + FormatDuration(p.PrepareTime)
          << QStringLiteral("Execute       : ") + FormatDuration(p.PrepareTime + p.ExecuteTime)
          << QStringLiteral("Avg fetch time: ") + FormatDuration(qRound64(p.AvgFetchTime))
          << QString();
    lines << QStringLiteral("----------- MEMORY ------------")
          << QStringLiteral("Current       : ") + FormatByteSize(p.CurrentMemory)
          << QStringLiteral("Max           : ") + FormatByteSize(p.MaxMemory)
          << QStringLiteral("Buffers       : ") + QString::number(p.NumBuffers) << QString();
    lines << QStringLiteral("------ TABLE OPERATIONS -------");
    for (const TFIBTablePerformance& t : p.Tables)
        lines << QStringLiteral("Table name    : ") + t.Name
              << QStringLiteral("Idx reads     : ") + QString::number(t.Counts[1])
              << QStringLiteral("Non-idx reads : ") + QString::number(t.Counts[0])
              << QStringLiteral("Updates       : ") + QString::number(t.Counts[3])
              << QStringLiteral("Deletes       : ") + QString::number(t.Counts[4])
              << QStringLiteral("Inserts       : ") + QString::number(t.Counts[2]) << QString();
    // Each block ends with an empty line as a separator, and trimming removes the one left after
    // the last block.
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace harlock
