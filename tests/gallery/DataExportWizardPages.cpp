// The data export wizard on a small in-memory source: the format and file page, the field
// lists with a choice made, the header and footer page of a query result, and the question
// about an existing file; the XLS chart page listing the fields by their labels.
#include "dataio/export/ExportXLSPage.h"
#include "dataio/export/IBDataExportF.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/gallery/Gallery.h"

#include "exportkit/Halvane4XLS.h"
#include "widgets/treelist/TreeList.h"

#include "platform/db/MemData.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace harlock;

namespace {

// Two rows in memory, so the wizard needs no server. The fields must be added before Open(), and
// records can be appended only after it.
TdxMemData* Country(QObject* owner)
{
    auto* rows = new TdxMemData(owner);
    rows->setObjectName(QStringLiteral("COUNTRY"));
    rows->AddField(QStringLiteral("COUNTRY"), ftString, 15);
    rows->AddField(QStringLiteral("CURRENCY"), ftString, 10);
    rows->AddField(QStringLiteral("NOTES"), ftMemo);
    rows->Open();
    // Four values for three added fields: the empty first one takes the place in front of COUNTRY,
    // so the country name comes second.
    rows->AppendRecord({QVariant(), QStringLiteral("USA"), QStringLiteral("Dollar"), QString()});
    rows->AppendRecord({QVariant(), QStringLiteral("England"), QStringLiteral("Pound"), QString()});
    return rows;
}

// fileStem also decides the kind of source: exactly "Query_Result" marks a query result, and
// anything else a table.
QWidget* Wizard(const QString& fileStem)
{
    auto* wizard = new TfmIBDataExport;
    wizard->AfterConstruction();
    wizard->SetExportFormat(7);
    wizard->FileStem = fileStem;
    wizard->SQLText = QStringLiteral("select * from COUNTRY");
    wizard->SetIsQueryResult(fileStem == QLatin1String("Query_Result"));
    wizard->SourceDataSet = Country(wizard);
    // Reads the data set, so SourceDataSet has to be assigned first. The file name is written
    // afterwards, over whatever the setup put there.
    wizard->SetupSource();
    // A folder every run shows the same.
    wizard->edFileName->setText(QStringLiteral("/home/user/export/") + fileStem + QStringLiteral(".csv"));
    return wizard;
}

// The page is passed as a pointer to member, because the lambdas of the pages have no wizard yet
// when they are written; it is resolved here on the actual window, which must be a TfmDataExport.
void ShowPage(QWidget* window, QWidget* TfmDataExport::*page)
{
    auto* wizard = static_cast<TfmDataExport*>(window);
    wizard->SetActivePage(wizard->PageIndexOf(wizard->*page));
}

} // namespace

HARLOCK_GALLERY_PAGE("DataExportWizard", "format-and-file", [] { return Wizard(QStringLiteral("COUNTRY")); },
                     [](QWidget* w) { ShowPage(w, &TfmDataExport::tsBegin); });
HARLOCK_GALLERY_PAGE("DataExportWizard", "fields", [] { return Wizard(QStringLiteral("COUNTRY")); }, [](QWidget* w) {
    auto* wizard = static_cast<TfmDataExport*>(w);
    // Item 2 is the third field, NOTES. Clicking the real button takes the same path as a user
    // would and leaves COUNTRY and CURRENCY chosen.
    wizard->lbSelected->item(2)->setSelected(true);
    wizard->buRemoveSelected->click();
    ShowPage(w, &TfmDataExport::tsFields);
});
HARLOCK_GALLERY_PAGE("DataExportWizard", "query-header-footer", [] { return Wizard(QStringLiteral("Query_Result")); },
                     [](QWidget* w) { ShowPage(w, &TfmDataExport::tsHeaderFooter); });
HARLOCK_GALLERY_PAGE("DataExportWizard", "existing-file", [] {
    // The wizard asks on Next with the time stamp box ticked.
    return CreateButtonsDialog(QStringLiteral("The file '/home/user/export/COUNTRY.csv' already exists."), mtConfirmation,
                               {QStringLiteral("Overwrite"), QStringLiteral("Make Unique"), QStringLiteral("Cancel")},
                               QStringLiteral("Add timestamp to filename"));
}, [](QWidget* w) {
    // Ticks the first check box found in the dialog; without one, nothing happens.
    if (auto* check = w->findChild<QCheckBox*>())
        check->setChecked(true);
});
HARLOCK_GALLERY_PAGE("DataExportWizard", "xls-chart-labels", [] {
    auto* wizard = new TfmIBDataExport;
    wizard->AfterConstruction();
    wizard->SetExportFormat(aeXLS);
    wizard->SQLText = QStringLiteral("select * from COUNTRY");
    // Built here rather than through Wizard(), because the label and the chart must be in place
    // before SetupSource() and FillXLSExtensions() run.
    TdxMemData* rows = Country(wizard);
    rows->FieldByName(QStringLiteral("COUNTRY"))->SetDisplayLabel(QStringLiteral("Country name"));
    wizard->SourceDataSet = rows;
    TxlsChart& chart = wizard->GetEngine()->XLSComponent()->Charts().Add();
    chart.Title = QStringLiteral("Currencies");
    // The chart refers to columns by field name, while the page shows "Country name", the label
    // set above.
    chart.CategoryLabelsColumn = QStringLiteral("COUNTRY");
    chart.Series.Add().DataColumn = QStringLiteral("CURRENCY");
    wizard->SetupSource();
    wizard->XLSPage->FillXLSExtensions();
    return static_cast<QWidget*>(wizard);
}, [](QWidget* w) {
    auto* wizard = static_cast<TfmDataExport*>(w);
    ShowPage(w, &TfmDataExport::tsExportTypeOptions);
    wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tshXLSExtensions);
    // Relies on the tree that FillXLSExtensions() filled in the first step: the first child of the
    // third top node. The tabs are switched from the outside in, down to the category labels.
    wizard->XLSPage->tlXLSExtensions->SetFocusedNode(wizard->XLSPage->tlXLSExtensions->Items(2)->Items(0));
    wizard->XLSPage->pcXLSCharts->setCurrentWidget(wizard->XLSPage->tshXLSChartCategoryLabels);
});
