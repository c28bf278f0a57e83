// The style files of the XLSX, DOCX, ODS and ODT pages: three strip styles saved byte for
// byte as the files others read, and loaded back equal.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportDocxPage.h"
#include "dataio/export/ExportODFPages.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXlsxPage.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4Xlsx.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// Both file dialogs are answered with the same FileName, so a click on Save and a later click on
// Load work on one path and no window opens. The test has to set FileName before the first of
// these clicks.
class TGoldenWizard : public test::TTestExportWizard {
public:
    QString GetSaveFileName(const QString&, const QString&, const QString&) override
    {
        return FileName;
    }
    QString GetOpenFileName(const QString&, const QString&) override { return FileName; }
    QString FileName;
};

// A file that cannot be opened reads as an empty array, the same result as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ExportStyleFiles, ThreeStripsMatchTheGoldenFilesAndLoadBack)
{
    // The directory is removed with its contents when dir goes out of scope, so it has to outlive
    // the loop over the cases.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One row per page. Page finds the page under test, while Dress and Dump go to the component's
    // options and pass the page's controls by, so the test sees the settings that are saved and
    // loaded rather than their display.
    struct TCase {
        const char* Name;
        TAllowedExport Type;
        std::function<TExportStylePage*(TGoldenWizard&)> Page;
        // Gives strip i its settings.
        std::function<void(TGoldenWizard&, int)> Dress;
        // A text of every strip's settings, compared before and after loading.
        std::function<QString(TGoldenWizard&)> Dump;
    };
    // Name is the extension of both the saved file and its golden file, so the first row compares
    // strips.est with golden/strips.est. The values are worked out from the strip index i, which
    // makes the three strips differ; a change to one of these formulas also changes the bytes
    // expected in the golden file.
    const TCase cases[] = {
        {"est", aeXlsx, [](TGoldenWizard& w) { return w.XlsxPage->StylePage; },
         [](TGoldenWizard& w, int i) {
             TXlsxCellStyle& s =
                 w.GetEngine()->XlsxComponent()->XlsxOptions().StripStylesList.Items(i).Options;
             s.Font.Size = 10 + i;
             s.Font.Bold = i == 1;
             s.UseBackground = i > 0;
             // Gives 0, 0x00FF00 and 0x01FE00 for strips 0, 1 and 2. The colour of strip 0 is set
             // although UseBackground is off there.
             s.BackgroundColor = 0x00FF00 * i;
             s.VerticalAligment = TMSCellVerticalAligment(i);
             s.UseBorder = i == 2;
             // The steps of four give the enumeration values 0, 4 and 8. UseBorder is on for strip
             // 2 alone, so strip 1 carries a style without a border in use.
             s.Border.Style = TXlsxBorderStyle(i * 4);
         },
         [](TGoldenWizard& w) {
             QString text;
             const TXlsxStyleList& l =
                 w.GetEngine()->XlsxComponent()->XlsxOptions().StripStylesList;
             for (int i = 0; i < l.Count(); ++i) {
                 const TXlsxCellStyle& s = l.Items(i).Options;
                 text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7;")
                             .arg(s.Font.Size)
                             .arg(s.Font.Bold)
                             .arg(s.UseBackground)
                             .arg(s.BackgroundColor)
                             .arg(s.VerticalAligment)
                             .arg(s.UseBorder)
                             .arg(s.Border.Style);
             }
             return text;
         }},
        {"wst", aeDocx, [](TGoldenWizard& w) { return w.DocxPage->StylePage; },
         [](TGoldenWizard& w, int i) {
             // The reference is fetched anew on each call, because the click on Add between two
             // calls grows the list and could move its items.
             TDocxCellStyle& s =
                 w.GetEngine()->DocxComponent()->DocxOptions().StripStylesList[size_t(i)].Options;
             s.Font.Size = 10 + i;
             s.Font.StrikeOut = i == 1;
             s.Alignment = TMSCellAlignment(i);
             s.UseHighlight = i > 0;
             // Gives the enumeration values 0, 5 and 10, while UseHighlight is off for strip 0.
             s.HighlightColor = TMSHighlightColor(i * 5);
         },
         [](TGoldenWizard& w) {
             QString text;
             for (const TDocxStripStyle& item :
                  w.GetEngine()->DocxComponent()->DocxOptions().StripStylesList) {
                 const TDocxCellStyle& s = item.Options;
                 text += QStringLiteral("%1 %2 %3 %4 %5;")
                             .arg(s.Font.Size)
                             .arg(s.Font.StrikeOut)
                             .arg(s.Alignment)
                             .arg(s.UseHighlight)
                             .arg(s.HighlightColor);
             }
             return text;
         }},
        {"sst", aeODS, [](TGoldenWizard& w) { return w.ODSPage->StylePage; },
         [](TGoldenWizard& w, int i) {
             TODSStripCellParagraphStyle& s =
                 w.GetEngine()->ODSComponent()->ODSOptions().StripStylesList.Items(i);
             s.Font.Size = 10 + i;
             s.Font.Italic = i == 1;
             // Off for the middle strip alone, so the flag has to follow its own strip and cannot
             // pass as one value for the whole list.
             s.AllowBackground = i != 1;
             s.VerticalAligment = TODFTextVerticalAligment(i);
             s.Border.BorderStyle = i == 2 ? TODFEnums::bsODFSolid : TODFEnums::bsODFNone;
             // The widths are 0, 3 and 6. Strip 1 has a width while its border style is none, so
             // the width must be kept apart from the style.
             s.Border.SetBorderWidth(i * 3);
             s.UseDataStyleBorder = i == 0;
         },
         [](TGoldenWizard& w) {
             QString text;
             const TODSStylesList& l = w.GetEngine()->ODSComponent()->ODSOptions().StripStylesList;
             for (int i = 0; i < l.Count(); ++i) {
                 const TODSStripCellParagraphStyle& s = l.Items(i);
                 text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7;")
                             .arg(s.Font.Size)
                             .arg(s.Font.Italic)
                             .arg(s.AllowBackground)
                             .arg(s.VerticalAligment)
                             .arg(s.Border.BorderStyle)
                             .arg(s.Border.BorderWidth())
                             .arg(s.UseDataStyleBorder);
             }
             return text;
         }},
        {"tst", aeODT, [](TGoldenWizard& w) { return w.ODTPage->StylePage; },
         [](TGoldenWizard& w, int i) {
             TODTCellParagraphStyle& s =
                 w.GetEngine()->ODTComponent()->ODTOptions().StripStylesList.Items(i);
             s.Font.Size = 10 + i;
             s.Font.Underline = i == 1;
             s.Alignment = TODFTextAlignment(i);
             s.AllowHighlight = i > 0;
             // Gives 0x00FFFF, 0x00FFFE and 0x00FFFD, close values that still tell the strips
             // apart.
             s.HighlightColor = 0x00FFFF - i;
             s.VerticalAligment = TODFTextVerticalAligment(i);
         },
         [](TGoldenWizard& w) {
             QString text;
             const TODTStylesList& l = w.GetEngine()->ODTComponent()->ODTOptions().StripStylesList;
             for (int i = 0; i < l.Count(); ++i) {
                 const TODTCellParagraphStyle& s = l.Items(i);
                 text += QStringLiteral("%1 %2 %3 %4 %5 %6;")
                             .arg(s.Font.Size)
                             .arg(s.Font.Underline)
                             .arg(s.Alignment)
                             .arg(s.AllowHighlight)
                             .arg(s.HighlightColor)
                             .arg(s.VerticalAligment);
             }
             return text;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new wizard for each case keeps one format's strips out of the next one's list.
        TGoldenWizard wizard;
        wizard.SetExportTypeIndex(c.Type);
        wizard.FileName = dir.filePath(QStringLiteral("strips.") + QLatin1String(c.Name));
        TExportStylePage* page = c.Page(wizard);
        for (int i = 0; i < 3; ++i) {
            // The strip has to exist before Dress runs, since Dress(wizard, i) looks up item i by
            // its index.
            page->tbtAdd->click();
            c.Dress(wizard, i);
        }
        // Taken before saving, so the comparison at the end also shows a change made by the save
        // itself.
        const QString before = c.Dump(wizard);
        page->tbtSave->click();
        const QByteArray saved = ReadAll(wizard.FileName);
        EXPECT_EQ(saved, ReadAll(QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/golden/strips.") +
                                 QLatin1String(c.Name)));
        // A fourth strip makes the list differ from the saved file. Loading has to replace the
        // whole list: a load that did nothing or appended to it would leave more than three
        // entries in the dump.
        page->tbtAdd->click();
        page->tbtLoad->click();
        EXPECT_EQ(c.Dump(wizard), before);
    }
}

} // namespace
} // namespace harlock
