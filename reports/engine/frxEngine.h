#pragma once

// Preparation of a report document into prepared pages: the bands of each report page
// (title once, page header and footer on every page, headers and footers of data
// bands, master, detail and subdetail rows, groups by condition with their footers,
// summary last), stretched memos, columns, printing on the previous page, highlights and
// band filters. One pass, or two when the document asks for TotalPages and its count
// could change the layout (else the count is filled in after the one pass), or when a
// band that prints before its rows (a group header) shows their total. The preparation
// runs on the GUI thread and yields to the event loop between bands, so Cancel, repaint
// and event-driven datasets work while it runs.

#include "reports/engine/frxData.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxExpression.h"
#include "reports/engine/frxPreview.h"

#include <QElapsedTimer>
#include <QHash>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace harlock {

class EfrxReportError : public Exception {
public:
    using Exception::Exception;
};

class TfrxEngine : public TfrxExpressionContext {
public:
    explicit TfrxEngine(TfrxReport& report);
    ~TfrxEngine() override;

    TfrxReport& Report() { return FReport; }
    // Datasets the document's bands and expressions name by their UserName (not owned).
    void AddDataSet(TfrxDataSet* dataSet);
    void ClearDataSets()
    {
        FDataSets.clear();
        FNamesAsWritten.clear();
    }
    TfrxDataSet* FindDataSet(const QString& name) const;
    // Host variables (<NAME> in expressions): answers whether the name is known.
    std::function<bool(const QString& name, QVariant& value)> OnGetValue;
    // The moment Date and Time answer (unset: the start of the preparation).
    QDateTime FixedNow;
    // The preparation yields to the event loop when a band has run this long since the
    // last yield.
    int YieldIntervalMs = 20;
    // Before a rich view of a band prints: the RTF it shows may be replaced (starts as
    // the document's own).
    std::function<void(const TfrxComponent& view, QByteArray& rtf)> OnBeforeRichView;
    // After each finished page of the final pass (0-based). A page count such a page
    // shows reads "?" until the preparation ends. After the first, the events waiting
    // (a preview's paint of it) are served at once.
    std::function<void(int page)> OnPageFinished;

    // Prepares the report into PreviewPages(): true when done, false when cancelled.
    // Raises EfrxReportError for an object's bad expression or a data error.
    bool Prepare();
    // Stops a running preparation at the next band.
    // Any thread.
    void Cancel() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    bool Running() const { return FRunning; }
    TfrxPreviewPages& PreviewPages() { return FPages; }
    int TotalPages() const { return FTotalPages; }

    // --- expression context
    QVariant FieldValue(const QString& dataSet, const QString& field, bool& found) override;
    QVariant Variable(const QString& name, bool& found) override;
    QDateTime Now() override { return FNow; }

private:
    struct TCompiled;
    struct TGroup;
    struct TDataBand;
    struct TPageBands;
    struct TCancelled {};

    void RunPass(bool final);
    void BuildPageBands(TfrxComponent& page, TPageBands& out);
    // The aggregates the memos of the page's bands show, tied to the data bands whose rows
    // they take and to the bands after which they start again.
    void BindAggregates(TPageBands& out, const std::vector<TfrxComponent*>& bands,
                        const std::vector<TDataBand*>& dataBands);
    void ResetAggregates(const TfrxComponent& band);
    // Whether a band that prints before the rows it sums (a group header, a header, the
    // title, the page header) shows an aggregate that starts again after it.
    bool HeadsShowTotals();
    // After the first pass: each such aggregate shows the total of its first scope.
    void ShowTotalsAhead();
    void RunPage(TfrxComponent& page, TPageBands& bands);
    void RunDataBand(TDataBand& band);
    void StartPage(TfrxComponent* title);
    void EndPage();
    void ShowBand(TfrxComponent* band, bool checkFilter = true);
    bool Filtered(TfrxComponent& band);
    // Bands other than the title, the summary and the page header and footer flow in the
    // page's columns.
    bool Flowing(const TfrxComponent& band) const;
    double AreaLeft(const TfrxComponent& band) const;
    double AreaWidth(const TfrxComponent& band) const;
    // The next page column for a flowing band, else the next page.
    void BreakArea(const TfrxComponent& band);
    double BandWidth(TfrxComponent& band);
    void FlushColumns();
    double BandHeight(TfrxComponent& band, std::vector<QString>& texts);
    double MemoWidth(TCompiled& c, const QString& text) const;
    // An object's left edge and width in its band by its Align.
    static void AlignIn(const TCompiled& c, double bandWidth, double& left, double& width);
    // The memos that show the page count get it (one pass).
    void FillTotalPages();
    double MeasureHeight(TCompiled& c, const QString& text, double width) const;
    void EmitBand(TfrxComponent& band, double x, double y, double height, double width,
                  const std::vector<QString>& texts);
    TCompiled& Compiled(TfrxComponent& object);
    const TfrxExpression& ExpressionOf(TfrxComponent& object, const QString& prop);
    void Yield();
    [[noreturn]] void ObjectError(const TfrxComponent& object, const QString& message) const;

    TfrxReport& FReport;
    std::vector<TfrxDataSet*> FDataSets;
    QHash<QString, TfrxDataSet*> FNames;
    // The datasets found by the names as expressions write them.
    QHash<QString, TfrxDataSet*> FNamesAsWritten;
    // While the footers of ending groups print: the row each dataset showed last, by field.
    QHash<TfrxDataSet*, QHash<QString, QVariant>> FHeldRows;
    // The aggregates that start again once a band has printed.
    std::unordered_map<const TfrxComponent*, std::vector<TfrxAggregate*>> FAggregateResets;
    // The aggregates of bands that print before their rows: the first pass keeps the value
    // each had when it started again (Totals[k]: the rows after the band's k-th print,
    // the last kept at the pass's end); the final pass shows Totals[k] at the k-th print.
    struct TAhead {
        std::vector<QVariant> Totals;
        size_t Scope = 0;
    };
    std::unordered_map<TfrxAggregate*, TAhead> FAhead;
    bool FGatherAhead = false;
    TfrxPreviewPages FPages;
    std::unordered_map<const TfrxComponent*, std::unique_ptr<TCompiled>> FCompiled;
    std::unordered_map<const TfrxComponent*, std::unordered_map<QString, TfrxExpression>> FExpressions;
    QDateTime FNow;
    QElapsedTimer FSinceYield;
    // One pass with the page count filled in at its end: the memos waiting for it.
    struct TPendingTotal {
        int Page;
        size_t Object;
        TCompiled* Compiled;
        QString Text;
        double X, BandWidth;
    };
    std::vector<TPendingTotal> FPendingTotals;
    bool FFillTotal = false;
    std::atomic<bool> FTerminated{false};
    bool FRunning = false, FFinal = false;
    int FTotalPages = 0, FPageNo = 0, FLine = 0;

    // The page being filled.
    TfrxComponent* FPage = nullptr;
    TPageBands* FBands = nullptr;
    TfrxPreparedPage* FOut = nullptr;
    TfrxPreparedPage FScratch;
    bool FPageOpen = false;
    double FPaperWidth = 0, FPaperHeight = 0, FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
    double FCurY = 0, FLimit = 0, FContentTop = 0, FMaxY = 0;
    // Page columns (ColumnWidth and ColumnGap of the page in mm).
    int FPageColumns = 1, FPageColumn = 0;
    double FPageColumnWidth = 0, FPageColumnGap = 0;
    // Bands printed side by side (Columns above 1).
    TfrxComponent* FColumnBand = nullptr;
    int FColumn = 0;
    double FColumnTop = 0, FColumnHeight = 0;
};

} // namespace harlock
