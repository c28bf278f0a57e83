// The export wizard's XLS page: a field with its format, the option formats, the strip
// list, the fill and border editors, the extension pages, the advanced tab; and the
// palette picker; the chart and series pages of a wizard that knows its columns.
#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportXLSColorEditorF.h"
#include "dataio/export/ExportXLSPage.h"
#include "exportkit/Halvane4XLS.h"
#include "widgets/treelist/TreeList.h"
#include "tests/gallery/Gallery.h"

#include <QTabWidget>

using namespace harlock;

namespace {

// Builds an export wizard with made-up XLS settings and registers pictures of its tabs, plus one
// of the colour picker. Each registration runs at static initialisation and stores a factory,
// which fills the engine and loads the wizard's controls from it, and a step run once the window
// is shown, which brings up the state to picture. XlsOn selects page, tab, list item and editor;
// ExtensionOn builds on it, and ChartOn on ExtensionOn. They navigate by position, so the item
// numbers in the registrations hold only while the fill functions add things in their present
// order.
class TGalleryXlsWizard : public TfmCustomExport {
public:
    void GetSourceSQL(QString& sql) override { sql = QStringLiteral("select * from COUNTRY"); }
};

// With the Charts root: Hyperlinks, Notes, Charts, Cells, Merged Cells.
class TGalleryXlsChartWizard : public TGalleryXlsWizard {
public:
    // The base constructors have run by now, so XLSPage exists, and the flag is set before
    // FilledXlsWizard loads the controls. The extra root shifts the later ones: root 2 is Cells in
    // the plain wizard but Charts in this one.
    TGalleryXlsChartWizard() { XLSPage->OffersCharts = true; }
};

// Fills the wizard it is given and returns the same pointer; the gallery deletes the window after
// taking its picture. The engine settings come before LoadControlsFromEngine, because that call is
// what brings them into the controls.
QWidget* FilledXlsWizard(TfmCustomExport* wizard)
{
    wizard->SetExportTypeIndex(aeXLS);
    THalvane4XLS* xls = wizard->GetEngine()->XLSComponent();
    const QStringList fields = {QStringLiteral("COUNTRY"), QStringLiteral("CURRENCY"),
                                QStringLiteral("POPULATION")};
    xls->FieldFormats().AssignNames(fields);
    // The formats are named first and then reached by position: 2 is POPULATION, the third name
    // above. The field pages focus the same number, so reordering the names means changing both.
    TxlsFieldFormat& f = xls->FieldFormats().Items(2);
    f.Font.Style = xfsBold;
    f.Font.Color = clrDarkBlue;
    f.Alignment.Horizontal = halRight;
    f.Fill.Background = clrLightYellow;
    f.Fill.Pattern = ptSolid;
    f.Borders.Bottom = {bstDouble, clrRed};
    f.Borders.Top = {bstMediumDashed, clrGreen};
    f.Aggregate = aggSum;
    TXLSOptions& o = xls->Options();
    o.HeaderFormat.Font.Size = 14;
    o.HeaderFormat.Font.Style = xfsBold;
    o.HeaderFormat.Fill = {clrPaleBlue, ptThinDiagRight, clrBlue};
    // Only the middle style is coloured: i = 1 gets a solid turquoise fill, while 0 and 2 are
    // white with no pattern. The strip page focuses item 1 for that reason.
    for (int i = 0; i < 3; ++i) {
        TxlsFormat& s = xls->StripStyles().Add();
        s.Fill.Background = i == 1 ? clrLightTurquoise : clrWhite;
        s.Fill.Pattern = i == 1 ? ptSolid : ptNone;
    }
    xls->MergedCells().Add() = {1, 1, 3, 1};
    // The merged-cells page focuses item 1, so it needs this second range to exist.
    xls->MergedCells().Add() = {2, 5, 2, 8};
    TxlsHyperlink& link = xls->AddHyperlink();
    link.Col = 1;
    link.Row = 12;
    link.Title = QStringLiteral("Country list");
    link.Target = QStringLiteral("https://example.org/countries");
    // One note serves the three note pages; the transparency and gradient below are there for the
    // fill tab.
    TxlsNote& note = xls->AddNote();
    note.Col = 2;
    note.Row = 3;
    note.Lines = {QStringLiteral("Figures of 2024"), QStringLiteral("checked twice")};
    note.Format.Transparency = 30;
    note.Format.FillType = nftGradient;
    note.Format.Gradient = ngrDiagonalUp;
    TxlsCell& cell = xls->Cells().Add();
    cell.Col = 5;
    cell.Row = 1;
    cell.CellType = TxlsExtrasEnums::ctNumeric;
    cell.NumericValue = 1234.5;
    cell.Format.Font.Style = xfsItalic;
    cell.Format.Fill = {clrLihtGreen, ptSolid, clrBlack};
    cell.Format.Borders.Bottom = {bstThin, clrDarkGreen};
    wizard->GetEngine()->XLSStripType = TExportEnums::ssRow;
    wizard->LoadControlsFromEngine(true);
    // Names and captions run in parallel, POPULATION being third in both, and in the order in
    // which the formats were named.
    wizard->XLSPage->FillXLSFields(fields, {QStringLiteral("Country"), QStringLiteral("Currency"),
                                   QStringLiteral("Population")});
    return wizard;
}

QWidget* XlsWizard()
{
    return FilledXlsWizard(new TGalleryXlsWizard);
}

// The chart goes into the engine before FilledXlsWizard runs, since the controls are loaded in
// there and a chart added afterwards would miss it. This relies on the component fetched here,
// before the export type is set, being the one FilledXlsWizard fetches later.
QWidget* XlsChartWizard()
{
    auto* wizard = new TGalleryXlsChartWizard;
    THalvane4XLS* xls = wizard->GetEngine()->XLSComponent();
    TxlsChart& chart = xls->Charts().Add();
    chart.Title = QStringLiteral("Population");
    chart.Style = TxlsChartEnums::xcsBar3d;
    chart.LegendPlacement = TxlsChartEnums::clpBottom;
    chart.CategoryLabelsColumn = QStringLiteral("COUNTRY");
    chart.Position.PositionType = TxlsChartEnums::cptCustom;
    chart.Position.CustomPosition = {5, 9, 2, 18};
    // This reference is finished with before the next Add, so it does not matter whether adding a
    // series moves the earlier ones.
    TxlsChartSeries& people = chart.Series.Add();
    people.Title = QStringLiteral("People");
    people.DataColumn = QStringLiteral("POPULATION");
    people.Color = clrDarkBlue;
    TxlsChartSeries& range = chart.Series.Add();
    range.Title = QStringLiteral("Fixed range");
    // The first series names a column; this one gives a cell range instead, and is the one the
    // series page focuses.
    range.DataRangeType = TxlsChartEnums::rtCustom;
    range.DataRange = {2, 2, 2, 9};
    wizard->XLSPage->FillXLSChartColumns(
        {QStringLiteral("COUNTRY"), QStringLiteral("CURRENCY"), QStringLiteral("POPULATION")});
    return FilledXlsWizard(wizard);
}

// Tab and editor are pointers to members, so a registration can name them before any wizard
// exists; they are resolved against the XLSPage of the window at hand. The window must be a
// TfmCustomExport, as the cast is not checked.
void XlsOn(QWidget* w, QWidget* TExportXLSPage::*tab, QWidget* TExportXLSPage::*editor, int item)
{
    auto* wizard = static_cast<TfmCustomExport*>(w);
    wizard->SetActivePage(wizard->PageIndexOf(wizard->tsExportTypeOptions));
    wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tsXLSDataFormat);
    wizard->XLSPage->pcXLSFormats->setCurrentWidget(wizard->XLSPage->*tab);
    // The list is asked for after the tab is chosen, as it is the active one that is wanted. With
    // no list, or an item past its end, the focus stays where it was: item 2 needs at least three
    // entries.
    if (TcxTreeList* list = wizard->XLSPage->GetActiveXLSFormatList(); list && item < list->Count())
        list->SetFocusedNode(list->Items(item));
    // Chosen last, so that this editor is the one showing whatever the steps above have switched.
    wizard->XLSPage->pcXLSDataFormat->setCurrentWidget(wizard->XLSPage->*editor);
}

} // namespace

HARLOCK_GALLERY_PAGE("ExportWizard", "xls-field-format", XlsWizard, [](QWidget* w) {
    XlsOn(w, &TExportXLSPage::tshXLSFields, &TExportXLSPage::tsXLSFont, 2);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-field-borders", XlsWizard, [](QWidget* w) {
    XlsOn(w, &TExportXLSPage::tshXLSFields, &TExportXLSPage::tsXLSBorders, 2);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-field-aggregate", XlsWizard, [](QWidget* w) {
    XlsOn(w, &TExportXLSPage::tshXLSFields, &TExportXLSPage::tsXLSAggregate, 2);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-option-fill", XlsWizard, [](QWidget* w) {
    XlsOn(w, &TExportXLSPage::tshXLSOptions, &TExportXLSPage::tsXLSFill, 0);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-strip-styles", XlsWizard, [](QWidget* w) {
    XlsOn(w, &TExportXLSPage::tshXLSStyles, &TExportXLSPage::tsXLSFill, 1);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-advanced", XlsWizard, [](QWidget* w) {
    XlsOn(w, &TExportXLSPage::tshXLSFields, &TExportXLSPage::tsXLSFont, 0);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    // XlsOn leaves pcXLS on the data format tab, so the advanced tab has to be selected after it.
    wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tsXLSAdvanced);
});

// The extensions tab on the item of a root (Hyperlinks, Notes, Cells, Merged Cells).
void ExtensionOn(QWidget* w, int root, int item)
{
    XlsOn(w, &TExportXLSPage::tshXLSFields, &TExportXLSPage::tsXLSFont, 0);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    wizard->XLSPage->pcXLS->setCurrentWidget(wizard->XLSPage->tshXLSExtensions);
    // Neither number is checked here, so both nodes must exist: (3, 1) is the second merged range
    // of the plain wizard.
    wizard->XLSPage->tlXLSExtensions->SetFocusedNode(wizard->XLSPage->tlXLSExtensions->Items(root)->Items(item));
}

HARLOCK_GALLERY_PAGE("ExportWizard", "xls-merged-cells", XlsWizard, [](QWidget* w) { ExtensionOn(w, 3, 1); });
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-hyperlink", XlsWizard, [](QWidget* w) { ExtensionOn(w, 0, 0); });
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-note", XlsWizard, [](QWidget* w) { ExtensionOn(w, 1, 0); });
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-note-font", XlsWizard, [](QWidget* w) {
    ExtensionOn(w, 1, 0);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    wizard->XLSPage->pcXLSNotes->setCurrentWidget(wizard->XLSPage->tshXLSNoteFont);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-note-fill", XlsWizard, [](QWidget* w) {
    ExtensionOn(w, 1, 0);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    wizard->XLSPage->pcXLSNotes->setCurrentWidget(wizard->XLSPage->tshXLSNoteFill);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-cell", XlsWizard, [](QWidget* w) { ExtensionOn(w, 2, 0); });
// The Font, Borders and Fill tabs moved onto the cell page.
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-cell-fill", XlsWizard, [](QWidget* w) {
    // Focusing the cell comes first: the Fill tab is shared with the data format editors, and it
    // can be made current in pcXLSCells only while it sits there.
    ExtensionOn(w, 2, 0);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    wizard->XLSPage->pcXLSCells->setCurrentWidget(wizard->XLSPage->tsXLSFill);
});

HARLOCK_GALLERY_PAGE("ExportXLSColorEditor", "hover", [] {
    auto* dialog = CreateForm<TfmExportXLSColorEditor>();
    dialog->SelectedIndex = 13;
    return static_cast<QWidget*>(dialog);
}, [](QWidget* w) {
    auto* dialog = static_cast<TfmExportXLSColorEditor*>(w);
    // Hovering waits until the window is shown, because the cell's centre is turned into a screen
    // position, which depends on where the window stands. Cell 26 differs from the selected 13, so
    // both marks can be seen apart.
    dialog->HoverAt(26, dialog->pbColors->mapToGlobal(TXlsPaletteBox::CellRect(26).center()));
});

// The chart pages: the chart, its custom position, its category labels; a series by range.
static void ChartOn(QWidget* w, QWidget* TExportXLSPage::*tab)
{
    // Root 2 is Charts only in the wizard made by XlsChartWizard; in the plain one this would
    // focus a cell.
    ExtensionOn(w, 2, 0);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    wizard->XLSPage->pcXLSCharts->setCurrentWidget(wizard->XLSPage->*tab);
}

HARLOCK_GALLERY_PAGE("ExportWizard", "xls-chart", XlsChartWizard,
                     [](QWidget* w) { ChartOn(w, &TExportXLSPage::tshXLSChartBase); });
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-chart-position", XlsChartWizard,
                     [](QWidget* w) { ChartOn(w, &TExportXLSPage::tshXLSChartPosition); });
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-chart-category-labels", XlsChartWizard,
                     [](QWidget* w) { ChartOn(w, &TExportXLSPage::tshXLSChartCategoryLabels); });
HARLOCK_GALLERY_PAGE("ExportWizard", "xls-series", XlsChartWizard, [](QWidget* w) {
    ExtensionOn(w, 2, 0);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    // ExtensionOn has left the chart focused, so its first child is the group holding the series.
    // Item 1 in that group is the second series added, "Fixed range".
    TcxTreeListNode* group = wizard->XLSPage->tlXLSExtensions->FocusedNode()->Items(0);
    group->SetExpanded(true);
    wizard->XLSPage->tlXLSExtensions->SetFocusedNode(group->Items(1));
});
