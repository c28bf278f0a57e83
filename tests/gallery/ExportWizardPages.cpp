// The export wizard: the core pages, the text, CSV, XML, SQL, Access, HTML, PDF, RTF, XLSX, DOCX,
// ODS and ODT pages, and
// the run page while running, interrupted, finished and finished with errors.
#include "dataio/export/ExportRTFPage.h"
#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportHTMLPage.h"
#include "dataio/export/ExportProgressFm.h"
#include "dataio/export/ExportDocxPage.h"
#include "dataio/export/ExportODFPages.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXlsxPage.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4Xlsx.h"
#include "widgets/treelist/TreeList.h"
#include "tests/gallery/Gallery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QStackedWidget>

using namespace harlock;

namespace {

class TGalleryExportWizard : public TfmCustomExport {
public:
    TGalleryExportWizard()
    {
        laWelcome->setText(QStringLiteral("Welcome to Data Export Wizard for Employee!"));
        laWill->setText(
            QStringLiteral("The wizard will export the rows of \"select * from COUNTRY\"."));
    }
    void GetSourceSQL(QString& sql) override { sql = QStringLiteral("select * from COUNTRY"); }
};

// The wizard goes to its first page when shown: the page is chosen afterwards.
void ShowPage(QWidget* window, QWidget* TfmCustomExport::*page)
{
    auto* wizard = static_cast<TfmCustomExport*>(window);
    wizard->SetActivePage(wizard->PageIndexOf(wizard->*page));
}

QWidget* WizardOn(TAllowedExport type)
{
    auto* wizard = new TGalleryExportWizard;
    wizard->SetExportTypeIndex(type < aeSQL ? type : (type == aeSQL ? aeSQL - 1 : type - 1));
    if (type == aeSQL) {
        wizard->GetEngine()->SetExportType(aeSQL);
        wizard->UpdateExportTypePages();
    }
    return wizard;
}

void RunPage(QWidget* window, std::initializer_list<std::pair<int32_t, intptr_t>> messages,
             const QString& failure = {})
{
    auto* wizard = static_cast<TfmCustomExport*>(window);
    ShowPage(window, &TfmCustomExport::tsFinish);
    for (const auto& [code, value] : messages)
        wizard->ExportProgressFrame->ProgressMessage(code, value,
                                                     code == epFailed ? failure : QString());
    for (int i = 0; i < 3; ++i)
        wizard->ExportProgressFrame->TimerTick();
}

} // namespace

HARLOCK_GALLERY_PAGE(
    "ExportWizard", "formats", [] { return WizardOn(aeCSV); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsFormats); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "header-footer", [] { return WizardOn(aeCSV); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsHeaderFooter); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "options", [] { return WizardOn(aeCSV); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsOptions); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "txt", [] { return WizardOn(aeTXT); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsExportTypeOptions); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "csv", [] { return WizardOn(aeCSV); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsExportTypeOptions); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "xml", [] { return WizardOn(aeXML); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsExportTypeOptions); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "sql", [] { return WizardOn(aeSQL); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsExportTypeOptions); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "access", [] { return WizardOn(aeMDB); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsExportTypeOptions); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "pdf-millimetres-landscape",
    [] {
        QWidget* w = WizardOn(aePDF);
        auto* wizard = static_cast<TfmCustomExport*>(w);
        THalvanePDFPageOptions& page = wizard->GetEngine()->PDFComponent()->Options().PageOptions;
        page.SetUnits(unMillimeter);
        page.SetOrientation(poLandscape);
        wizard->GetEngine()->PDFComponent()->Options().HeaderFont.BaseFont = poTimesBoldItalic;
        wizard->LoadControlsFromEngine(true);
        return w;
    },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsExportTypeOptions); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "html-preview-classic", [] { return WizardOn(aeHTML); },
    [](QWidget* w) { ShowPage(w, &TfmCustomExport::tsExportTypeOptions); });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "html-preview-olive", [] { return WizardOn(aeHTML); },
    [](QWidget* w) {
        static_cast<TfmCustomExport*>(w)->HTMLPage->cbTemplate->setCurrentIndex(7);
        ShowPage(w, &TfmCustomExport::tsExportTypeOptions);
    });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "html-multi-file", [] { return WizardOn(aeHTML); },
    [](QWidget* w) {
        auto* wizard = static_cast<TfmCustomExport*>(w);
        wizard->HTMLPage->chHTMLUseMultifile->setChecked(true);
        wizard->HTMLPage->pcHTMLOptions->setCurrentIndex(2);
        ShowPage(w, &TfmCustomExport::tsExportTypeOptions);
    });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "html-advanced", [] { return WizardOn(aeHTML); },
    [](QWidget* w) {
        static_cast<TfmCustomExport*>(w)->HTMLPage->pcHTMLOptions->setCurrentIndex(3);
        ShowPage(w, &TfmCustomExport::tsExportTypeOptions);
    });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "rtf-base-styles", [] { return WizardOn(aeRTF); },
    [](QWidget* w) {
        auto* wizard = static_cast<TfmCustomExport*>(w);
        wizard->RTFPage->StylePage->tlBaseStyles->SetFocusedNode(
            wizard->RTFPage->StylePage->tlBaseStyles->Items(1));
        ShowPage(w, &TfmCustomExport::tsExportTypeOptions);
    });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "rtf-strip-styles",
    [] {
        QWidget* w = WizardOn(aeRTF);
        auto* wizard = static_cast<TfmCustomExport*>(w);
        TRTFOptions& o = wizard->GetEngine()->RTFComponent()->Options();
        o.StripStyles.resize(3);
        o.StripStyles[1].BackgroundColor = 0xE0F0FF;
        o.StripStyles[1].HighlightColor = 0x80FFFF;
        o.StripStyles[1].FontColor = 0x800000;
        o.StripStyles[1].Font.setItalic(true);
        o.StripStyles[1].Font.setPointSize(16);
        o.StripType = stRow;
        wizard->LoadControlsFromEngine(true);
        return w;
    },
    [](QWidget* w) {
        TExportStylePage* page = static_cast<TfmCustomExport*>(w)->RTFPage->StylePage;
        page->pcStyles->setCurrentWidget(page->tsStripStyles);
        page->tlStripStyles->SetFocusedNode(page->tlStripStyles->Items(1));
        ShowPage(w, &TfmCustomExport::tsExportTypeOptions);
    });
// A page of the Office and OpenDocument formats on one of its tabs, with a strip style
// focused when strip is set.
void StylePageOn(QWidget* w, TExportStylePage* page, QWidget* tab, int base)
{
    page->pcStyles->setCurrentWidget(tab);
    if (tab == page->tsBaseStyles)
        page->tlBaseStyles->SetFocusedNode(page->tlBaseStyles->Items(base));
    else if (tab == page->tsStripStyles && page->tlStripStyles->Count() > 1)
        page->tlStripStyles->SetFocusedNode(page->tlStripStyles->Items(1));
    ShowPage(w, &TfmCustomExport::tsExportTypeOptions);
}

QWidget* XlsxWizard()
{
    QWidget* w = WizardOn(aeXlsx);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    THalvane4XlsxOptions& o = wizard->GetEngine()->XlsxComponent()->XlsxOptions();
    o.HeaderStyle.Font.Size = 16;
    o.HeaderStyle.Font.Bold = true;
    o.HeaderStyle.UseBackground = true;
    o.HeaderStyle.BackgroundColor = 0xF0E0C0;
    o.HeaderStyle.Alignment = TMSEnums::caCenter;
    o.HeaderStyle.VerticalAligment = TMSEnums::cvaMiddle;
    o.HeaderStyle.UseBorder = true;
    o.HeaderStyle.Border.Style = TMSEnums::xbsMediumDashed;
    o.HeaderStyle.Border.Color = 0x0000C0;
    for (int i = 0; i < 3; ++i)
        o.StripStylesList.Add().Options.BackgroundColor = 0xFFFFFF - 0x101000 * i;
    o.StripStyleType = TMSEnums::ssRow;
    wizard->GetEngine()->XlsxComponent()->SetSheetName(QStringLiteral("Countries"));
    wizard->LoadControlsFromEngine(true);
    return w;
}
HARLOCK_GALLERY_PAGE("ExportWizard", "xlsx-base-styles", XlsxWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->XlsxPage->StylePage, wizard->XlsxPage->StylePage->tsBaseStyles, 0);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xlsx-border", XlsxWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->XlsxPage->StylePage, wizard->XlsxPage->StylePage->tsBaseStyles, 0);
    wizard->XlsxPage->pcXlsxDataFormat->setCurrentWidget(wizard->XlsxPage->tsBorder);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "xlsx-strip-styles", XlsxWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->XlsxPage->StylePage, wizard->XlsxPage->StylePage->tsStripStyles, 0);
});

// As after a landscape template with a border and a highlighted caption.
QWidget* DocxWizard()
{
    QWidget* w = WizardOn(aeDocx);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    THalvane4DocxOptions& o = wizard->GetEngine()->DocxComponent()->DocxOptions();
    o.PageOrientation = poLandscape;
    o.UseBorder = true;
    o.Border.Style = TMSEnums::dbsThickThinMediumGap;
    o.Border.Color = 0x008000;
    o.CaptionRowStyle.UseHighlight = true;
    o.CaptionRowStyle.HighlightColor = TMSEnums::hcYellow;
    o.CaptionRowStyle.Font.Bold = true;
    o.CaptionRowStyle.Alignment = TMSEnums::caCenter;
    o.StripStylesList.resize(2);
    wizard->LoadControlsFromEngine(true);
    return w;
}
HARLOCK_GALLERY_PAGE("ExportWizard", "docx-base-styles", DocxWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->DocxPage->StylePage, wizard->DocxPage->StylePage->tsBaseStyles, 1);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "docx-strip-styles", DocxWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->DocxPage->StylePage, wizard->DocxPage->StylePage->tsStripStyles, 0);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "docx-border", DocxWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->DocxPage->StylePage, wizard->DocxPage->tsDocxBorder, 0);
});

QWidget* ODSWizard()
{
    QWidget* w = WizardOn(aeODS);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    THalvaneODSOptions& o = wizard->GetEngine()->ODSComponent()->ODSOptions();
    o.DataStyle.Border.BorderStyle = TODFEnums::bsODFSolid;
    o.DataStyle.Border.SetBorderWidth(3);
    o.DataStyle.Border.BorderColor = 0x800000;
    o.DataStyle.Alignment = TODFEnums::taODFRight;
    for (int i = 0; i < 2; ++i)
        o.StripStylesList.Add().BackgroundColor = 0xE0FFE0;
    wizard->GetEngine()->ODSComponent()->SetSheetName(QStringLiteral("Countries"));
    wizard->LoadControlsFromEngine(true);
    return w;
}
HARLOCK_GALLERY_PAGE("ExportWizard", "ods-base-styles", ODSWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->ODSPage->StylePage, wizard->ODSPage->StylePage->tsBaseStyles, 2);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "ods-border", ODSWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->ODSPage->StylePage, wizard->ODSPage->StylePage->tsBaseStyles, 2);
    wizard->ODSPage->pcODSDataFormat->setCurrentWidget(wizard->ODSPage->tsODSBorder);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "ods-strip-styles", ODSWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->ODSPage->StylePage, wizard->ODSPage->StylePage->tsStripStyles, 0);
});

QWidget* ODTWizard()
{
    QWidget* w = WizardOn(aeODT);
    auto* wizard = static_cast<TfmCustomExport*>(w);
    THalvaneODTOptions& o = wizard->GetEngine()->ODTComponent()->ODTOptions();
    o.Border.SetBorderWidth(2);
    o.Border.BorderColor = 0x0000C0;
    o.CaptionRowStyle.AllowHighlight = true;
    o.CaptionRowStyle.HighlightColor = 0x00FFFF;
    o.CaptionRowStyle.BackgroundColor = 0xF0F0F0;
    o.CaptionRowStyle.Font.Size = 14;
    o.CaptionRowStyle.Alignment = TODFEnums::taODFCenter;
    o.CaptionRowStyle.VerticalAligment = TODFEnums::taODFMiddle;
    o.StripStylesList.Add();
    o.StripStylesList.Add();
    wizard->GetEngine()->ODTComponent()->SetTableName(QStringLiteral("Countries"));
    wizard->LoadControlsFromEngine(true);
    return w;
}
HARLOCK_GALLERY_PAGE("ExportWizard", "odt-base-styles", ODTWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->ODTPage->StylePage, wizard->ODTPage->StylePage->tsBaseStyles, 1);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "odt-strip-styles", ODTWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->ODTPage->StylePage, wizard->ODTPage->StylePage->tsStripStyles, 0);
});
HARLOCK_GALLERY_PAGE("ExportWizard", "odt-border", ODTWizard, [](QWidget* w) {
    auto* wizard = static_cast<TfmCustomExport*>(w);
    StylePageOn(w, wizard->ODTPage->StylePage, wizard->ODTPage->tsODTBorder, 0);
});
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "running", [] { return WizardOn(aeCSV); },
    [](QWidget* w) {
        RunPage(w, {{epBeginExport, 0}, {epExportedRecords, 1250}});
    });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "interrupted", [] { return WizardOn(aeCSV); },
    [](QWidget* w) {
        RunPage(w, {{epBeginExport, 0},
                    {epExportedRecords, 800},
                    {epStopped, 0},
                    {epEndExport, 0},
                    {epRunOver, 0}});
    });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "finished", [] { return WizardOn(aeCSV); },
    [](QWidget* w) {
        RunPage(w,
                {{epBeginExport, 0}, {epExportedRecords, 2000}, {epEndExport, 0}, {epRunOver, 0}});
    });
HARLOCK_GALLERY_PAGE(
    "ExportWizard", "finished-with-errors", [] { return WizardOn(aeCSV); },
    [](QWidget* w) {
        RunPage(w, {{epBeginExport, 0}, {epExportedRecords, 10}, {epFailed, 0}, {epRunOver, 0}},
                QStringLiteral("Failed: Export source (DbDS_0) is closed"));
    });
