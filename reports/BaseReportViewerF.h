#pragma once

// The modal preview of a report document: prepared on showing (its first page shown as
// soon as it is ready, the others appended while the preparation goes on), or the pages
// a caller prepared already shown as they are.

#include "reports/BaseReportToolF.h"
#include "reports/engine/frxPreview.h"

#include <functional>

namespace harlock {

class TIFDatabase;
class TMetaDatabase;
class TfrxReport;

class TfmBaseReportViewer : public TfmBaseReportTool {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 174;

    explicit TfmBaseReportViewer(QWidget* parent = nullptr);
    ~TfmBaseReportViewer() override;

    int32_t GetObjectKind() const { return WindowKind; }
    // The report (not owned) and the database its queries run on.
    void SetReport(TfrxReport* report, TMetaDatabase* database = nullptr);
    // Pages already prepared (not owned): shown without preparing the report again.
    void SetPreparedPages(const TfrxPreviewPages* pages);
    bool Prepared() const { return FPrepared != nullptr; }
    // Prepares the report unless its pages were given; false when that failed.
    bool ShowReport();
    const TfrxPreviewPages& ShownPages() const { return FPrepared ? *FPrepared : FPages; }
    // How many times the report was prepared here.
    int Preparations() const { return FPreparations; }
    // A failed preparation's message.
    QString ErrorText() const { return FError; }
    bool Preparing() const { return FEngine != nullptr; }

protected:
    void reject() override;

private:
    void UpdateCaption();
    // Shows the pages prepared so far (first: the preparation's first page).
    void ShowPreparedPages(const TfrxPreviewPages* pages, bool first);

    TfrxReport* FFrxReport = nullptr;
    TIFDatabase* FDatabase = nullptr;
    const TfrxPreviewPages* FPrepared = nullptr;
    TfrxPreviewPages FPages;
    TfrxPreparedReport FDocument;
    class TfrxEngine* FEngine = nullptr;
    int FPreparations = 0;
    QString FError;
};

// Shows a report in the modal preview; prepared: its pages, shown as they are (nullptr:
// the report is prepared first). Nothing for a nil report.
void ShowReportViewer(TfrxReport* report, const TfrxPreviewPages* prepared = nullptr,
                      TMetaDatabase* database = nullptr, QWidget* parent = nullptr);
// What ShowReportViewer runs the window with (exec when not set); a test may drive it.
extern std::function<void(TfmBaseReportViewer* window)> ReportViewerRunner;

} // namespace harlock
