// The five style pages of the export wizard on the shared pattern: the strip list and the
// component's strip styles kept equal through add, move, delete and load, the strip type,
// the sections of each page's style file and the question of Reset All.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportRTFPage.h"
#include "dataio/export/ExportDocxPage.h"
#include "dataio/export/ExportODFPages.h"
#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXlsxPage.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4Xlsx.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

// Answers the save and the open dialog with the same path, so the file written by Save is the one
// read by Load.
class TPagesWizard : public test::TTestExportWizard {
public:
    QString GetSaveFileName(const QString&, const QString&, const QString&) override
    {
        return FileName;
    }
    QString GetOpenFileName(const QString&, const QString&) override { return FileName; }
    QString FileName;
};

// Describes what differs between the pages. Strips and StripType read the component's options, so
// the test can hold them against what the page shows; the strip type is cast to int because the
// formats use different enumerations.
struct TPageCase {
    const char* Name;
    TAllowedExport Type;
    std::function<TExportStylePage*(TPagesWizard&)> Page;
    std::function<int(TPagesWizard&)> Strips;
    std::function<int(TPagesWizard&)> StripType;
    // The section expected first in the saved style file. RTF numbers its strips from 0, the other
    // four from 1.
    const char* FirstSection;
    // True where Reset All puts a question through Confirm before it acts, which in this table is
    // RTF alone.
    bool ResetAllAsks;
};

const TPageCase kPages[] = {
    {"rtf", aeRTF, [](TPagesWizard& w) { return w.RTFPage->StylePage; },
     [](TPagesWizard& w) {
         return int(w.GetEngine()->RTFComponent()->Options().StripStyles.size());
     },
     [](TPagesWizard& w) { return int(w.GetEngine()->RTFComponent()->Options().StripType); },
     "RTF_STYLE_0", true},
    {"xlsx", aeXlsx, [](TPagesWizard& w) { return w.XlsxPage->StylePage; },
     [](TPagesWizard& w) {
         return w.GetEngine()->XlsxComponent()->XlsxOptions().StripStylesList.Count();
     },
     [](TPagesWizard& w) {
         return int(w.GetEngine()->XlsxComponent()->XlsxOptions().StripStyleType);
     },
     "XLSX_STRIP_STYLE_1", false},
    {"docx", aeDocx, [](TPagesWizard& w) { return w.DocxPage->StylePage; },
     [](TPagesWizard& w) {
         return int(w.GetEngine()->DocxComponent()->DocxOptions().StripStylesList.size());
     },
     [](TPagesWizard& w) {
         return int(w.GetEngine()->DocxComponent()->DocxOptions().StripStyleType);
     },
     "DOCX_STRIP_STYLE_1", false},
    {"ods", aeODS, [](TPagesWizard& w) { return w.ODSPage->StylePage; },
     [](TPagesWizard& w) {
         return w.GetEngine()->ODSComponent()->ODSOptions().StripStylesList.Count();
     },
     [](TPagesWizard& w) { return int(w.GetEngine()->ODSComponent()->ODSOptions().StripStyle); },
     "ODS_STYLE_1", false},
    {"odt", aeODT, [](TPagesWizard& w) { return w.ODTPage->StylePage; },
     [](TPagesWizard& w) {
         return w.GetEngine()->ODTComponent()->ODTOptions().StripStylesList.Count();
     },
     [](TPagesWizard& w) { return int(w.GetEngine()->ODTComponent()->ODTOptions().StripStyle); },
     "ODT_STYLE_1", false},
};

// Takes the text of the first column from top to bottom, so a comparison covers both the names and
// their order.
QStringList Captions(TcxTreeList* list)
{
    QStringList captions;
    for (int i = 0; i < list->Count(); ++i)
        captions << list->Items(i)->Texts(0);
    return captions;
}

TEST(ExportStylePages, TheStripListFollowsTheComponentOnEveryPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TPageCase& c : kPages) {
        SCOPED_TRACE(c.Name);
        TPagesWizard wizard;
        wizard.SetExportTypeIndex(c.Type);
        TExportStylePage* page = c.Page(wizard);
        int asked = 0;
        // Stands in for the question box: it counts the calls and answers yes, so Reset All goes
        // on without a window.
        page->Confirm = [&asked](const QString&) {
            ++asked;
            return true;
        };
        for (int i = 0; i < 3; ++i)
            page->tbtAdd->click();
        EXPECT_EQ(c.Strips(wizard), 3);
        EXPECT_EQ(Captions(page->tlStripStyles), (QStringList{"STYLE_1", "STYLE_2", "STYLE_3"}));
        // The strip added last has the focus, at index 2, so one move up brings it to index 1.
        page->tbtMoveUp->click();
        EXPECT_EQ(page->tlStripStyles->indexOfTopLevelItem(page->tlStripStyles->FocusedNode()), 1);
        // Deletes the focused middle row. By origin the strips stand as 1, 3, 2 at this point, so
        // the first and the second strip added remain.
        page->tbtDel->click();
        EXPECT_EQ(c.Strips(wizard), 2);
        EXPECT_EQ(Captions(page->tlStripStyles), (QStringList{"STYLE_1", "STYLE_2"}));

        // The index of the button and the number of the strip type are the same, so button 2 must
        // give type 2 in the component.
        page->rgStripType->ItemButton(2)->click();
        EXPECT_EQ(c.StripType(wizard), 2);

        wizard.FileName = dir.filePath(QStringLiteral("strips.") + QLatin1String(c.Name));
        page->tbtSave->click();
        TQIniFile ini(wizard.FileName);
        const QList<QByteArray> sections = ini.ReadSections();
        // One section for each of the two strips left, and no other section in the file.
        ASSERT_EQ(sections.size(), 2);
        EXPECT_EQ(sections.first(), QByteArray(c.FirstSection));
        // Brings the list to three, so that a load which appended to the list or left it alone
        // would not give the expected two.
        page->tbtAdd->click();
        page->tbtLoad->click();
        EXPECT_EQ(c.Strips(wizard), 2);
        EXPECT_EQ(page->tlStripStyles->Count(), 2);

        page->bResetAll->click();
        EXPECT_EQ(asked, c.ResetAllAsks ? 1 : 0);
        // A refill keeps the list and the collection equal.
        wizard.LoadControlsFromEngine(true);
        // Compared with the component's count and not with a fixed number, since Reset All may
        // have changed how many strips there are.
        EXPECT_EQ(page->tlStripStyles->Count(), c.Strips(wizard));
        // The strip type chosen above is still 2 after Reset All and the refill from the engine.
        EXPECT_EQ(page->rgStripType->ItemIndex(), 2);
    }
}

} // namespace
} // namespace harlock
