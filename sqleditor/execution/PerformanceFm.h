#pragma once

#include "platform/fib/FibPerformance.h"

#include <QWidget>

#include <functional>

class QAction;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TcxTreeList;
class TIFDatabase;

// What the server did for the last statement: prepare and execute times,
// memory, page reads, writes and fetches, and per table the reads and changes,
// as bar charts and a summary page that copies to the clipboard as text.
class TfrmPerformance : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPerformance(QWidget* parent = nullptr);
    ~TfrmPerformance() override;

    // Fills the pane from the counters; nothing happens without available counters.
    void ShowPerformance(const TFIBPerformance* performance);
    void ShowPerformance(TIFDatabase* database);
    void TabsChange();
    // The analysis as text (empty when there is nothing to copy).
    QString AnalysisText() const;
    void aCopyToClipboardExecute();

    // Whether the copied text carries the plan (the editor option ShowStrPlan).
    std::function<bool()> ShowStrPlan;

    QTabBar* Tabs() const { return FTabs; }
    QStackedWidget* Pages() const { return FPages; }
    QChart* Chart() const { return FChart; }
    QWidget* LegendPanel() const { return FHelp; }
    QTreeWidget* MemoryGrid() const { return FMemory; }
    TcxTreeList* TablesList() const { return FTables; }
    QPushButton* CopyButton() const { return FCopy; }
    // The text of a summary row: "Prepare", "Execute", "Avg Fetch Time", "Current",
    // "Max", "Buffers", "Reads", "Writes", "Fetches".
    QString RowText(const QString& caption) const;

private:
    void DrawChart(int tab);
    void SetRow(const QString& caption, const QString& text);

    std::unique_ptr<TFIBPerformance> FPerformance;
    bool FHasFigures = false;
    QTabBar* FTabs;
    QStackedWidget* FPages;
    QChartView* FChartView;
    QChart* FChart;
    QWidget* FHelp;
    QTreeWidget* FMemory;
    TcxTreeList* FTables;
    QPushButton* FCopy;
    QAction* FCopyAction;
};

// The counters as a message pane lists them after a run: query times, memory and the
// table operations.
QString PerformanceReportText(const TFIBPerformance& performance);

} // namespace harlock
