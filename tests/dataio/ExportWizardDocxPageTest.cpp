// The DOCX page of the export wizard: the highlight list, the document border and the
// orientation shown from the engine, and highlight kept by style files and resets.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportDocxPage.h"
#include "dataio/export/ExportStylePage.h"
#include "exportkit/Halvane4Docx.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// Stands in for the colour and file dialogs with preset answers, so that clicks on the page run
// through without a modal window. A test sets Answer or FileName before the click that asks for
// it.
class TDocxWizard : public test::TTestExportWizard {
public:
    bool SelectColor(TColor& color) override
    {
        // An answer equal to the current colour counts as no choice: false is returned and color
        // stays untouched. With the default Answer of 0, a click on a black colour therefore
        // changes nothing.
        if (Answer == color)
            return false;
        color = Answer;
        return true;
    }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override
    {
        return FileName;
    }
    QString GetOpenFileName(const QString&, const QString&) override { return FileName; }
    TColor Answer = 0;
    QString FileName;
};

class ExportWizardDocxPage : public ::testing::Test {
public:
    // Also called from inside a test to start over. The assignment destroys the previous wizard
    // and its pages, so page has to be taken again from the new one.
    void SetUp() override
    {
        wizard = std::make_unique<TDocxWizard>();
        wizard->SetExportTypeIndex(aeDocx);
        page = wizard->DocxPage->StylePage;
    }
    // Refers to the engine's live options. A write through it bypasses the controls, and a read
    // shows what the page has stored.
    THalvane4DocxOptions& Options() const
    {
        return wizard->GetEngine()->DocxComponent()->DocxOptions();
    }
    // Makes the base styles tab current before moving the focus, since the style controls act on
    // the style focused in the current tab. Node 2 is the one that edits DataStyle.
    void FocusBase(int index)
    {
        page->pcStyles->setCurrentWidget(page->tsBaseStyles);
        page->tlBaseStyles->SetFocusedNode(page->tlBaseStyles->Items(index));
    }
    std::unique_ptr<TDocxWizard> wizard;
    TExportStylePage* page = nullptr;
};

// Every entry of the list, chosen with the highlight on, is the stored colour of that
// ordinal, and is shown again after focusing another style.
TEST_F(ExportWizardDocxPage, EachHighlightColourIsStoredByItsPlace)
{
    // The checks that follow use the list index as the colour's ordinal, so a list of another
    // length ends the test here.
    ASSERT_EQ(wizard->DocxPage->cbDocxHighlight->count(), 16);
    EXPECT_EQ(wizard->DocxPage->cbDocxHighlight->itemText(TMSEnums::hcDarkMagenta),
              QStringLiteral("hcDarkMagent"));
    EXPECT_EQ(wizard->DocxPage->cbDocxHighlight->itemText(TMSEnums::hcBlack),
              QStringLiteral("hcBlack"));
    FocusBase(2);
    wizard->DocxPage->chDocxAllowHighlight->click();
    EXPECT_TRUE(wizard->DocxPage->cbDocxHighlight->isEnabled());
    for (int i = 0; i < wizard->DocxPage->cbDocxHighlight->count(); ++i) {
        SCOPED_TRACE(i);
        // setCurrentIndex signals only a change of index. If the list already stands at i, the
        // value stored earlier has to be right on its own.
        wizard->DocxPage->cbDocxHighlight->setCurrentIndex(i);
        EXPECT_EQ(int(Options().DataStyle.HighlightColor), i);
        EXPECT_TRUE(Options().DataStyle.UseHighlight);
        EXPECT_EQ(Options().HeaderStyle.HighlightColor, TMSEnums::hcNone);
        // Leaving the style and coming back makes the page reload the list from the stored style.
        // Without this the next check would only read back the index set above.
        FocusBase(0);
        FocusBase(2);
        EXPECT_EQ(wizard->DocxPage->cbDocxHighlight->currentIndex(), i);
    }
    // Off keeps the colour; a reset keeps the highlight.
    wizard->DocxPage->cbDocxHighlight->setCurrentIndex(TMSEnums::hcYellow);
    // The second click switches the highlight off. Yellow was chosen first so that there is a
    // definite colour to keep.
    wizard->DocxPage->chDocxAllowHighlight->click();
    EXPECT_FALSE(Options().DataStyle.UseHighlight);
    EXPECT_EQ(Options().DataStyle.HighlightColor, TMSEnums::hcYellow);
    EXPECT_FALSE(wizard->DocxPage->cbDocxHighlight->isEnabled());
    // Written straight to the engine, so the reset has to work on the stored style. The size 30
    // must return to 11 while both highlight fields survive.
    Options().DataStyle.UseHighlight = true;
    Options().DataStyle.Font.Size = 30;
    page->bResetItem->click();
    EXPECT_EQ(Options().DataStyle.Font.Size, 11);
    EXPECT_TRUE(Options().DataStyle.UseHighlight);
    EXPECT_EQ(Options().DataStyle.HighlightColor, TMSEnums::hcYellow);
}

TEST_F(ExportWizardDocxPage, TheBorderAndOrientationAreShownFromTheEngine)
{
    struct TCase {
        const char* Name;
        bool UseBorder;
        TDocxBorderStyle Style;
        THalvanePageOrientation Orientation;
    };
    // The two cases differ in every field, so a page stuck on one set of values fails at least one
    // of them.
    const TCase cases[] = {
        {"landscape with a border", true, TMSEnums::dbsEngrave3D, poLandscape},
        {"portrait without", false, TMSEnums::dbsSingle, poPortrait},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // The opposite first, so that a page that keeps its own choices is seen.
        wizard->DocxPage->rgDocxPageOrientation->ItemButton(c.Orientation == poLandscape ? 0 : 1)
            ->click();
        Options().UseBorder = c.UseBorder;
        Options().Border.Style = c.Style;
        Options().PageOrientation = c.Orientation;
        wizard->LoadControlsFromEngine(true);
        EXPECT_EQ(wizard->DocxPage->rgDocxPageOrientation->ItemIndex(), int(c.Orientation));
        EXPECT_EQ(wizard->DocxPage->cbDocxUseBorder->isChecked(), c.UseBorder);
        EXPECT_EQ(wizard->DocxPage->cbDocxBorderStyle->currentIndex(), int(c.Style));
        EXPECT_EQ(wizard->DocxPage->cbDocxBorderStyle->isEnabled(), c.UseBorder);
        // Loading moves the controls, and their change handlers must not write the page's earlier
        // choice back over the engine's value.
        EXPECT_EQ(Options().PageOrientation, c.Orientation);
    }
}

TEST_F(ExportWizardDocxPage, TheBorderTabEditsTheDocumentOnly)
{
    page->pcStyles->setCurrentWidget(wizard->DocxPage->tsDocxBorder);
    // The border tab has no style to edit. The check fails only if the style panel and the font
    // list are both enabled.
    EXPECT_FALSE(wizard->DocxPage->paDocxStyle->isEnabled() &&
                 wizard->DocxPage->cbDocxFont->isEnabled());
    EXPECT_TRUE(wizard->DocxPage->cbDocxUseBorder->isEnabled());
    // The colour waits for the border.
    wizard->Answer = 0x0000FF;
    // click() does nothing on a disabled button. Enabling it by force lets the click through, so
    // the colour can stay 0 only if the page itself refuses it while the border is off.
    wizard->DocxPage->bDocxBorderColor->setEnabled(true);
    wizard->DocxPage->bDocxBorderColor->click();
    EXPECT_EQ(Options().Border.Color, 0);
    wizard->DocxPage->cbDocxUseBorder->click();
    EXPECT_TRUE(Options().UseBorder);
    EXPECT_TRUE(wizard->DocxPage->cbDocxBorderStyle->isEnabled());
    wizard->DocxPage->bDocxBorderColor->click();
    EXPECT_EQ(Options().Border.Color, 0x0000FF);
    wizard->DocxPage->cbDocxBorderStyle->setCurrentIndex(TMSEnums::dbsDoubleWave);
    EXPECT_EQ(Options().Border.Style, TMSEnums::dbsDoubleWave);
    wizard->DocxPage->rgDocxPageOrientation->ItemButton(1)->click();
    EXPECT_EQ(Options().PageOrientation, poLandscape);
}

TEST_F(ExportWizardDocxPage, StyleFilesRestoreTheHighlight)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    wizard->FileName = dir.filePath(QStringLiteral("strips.wst"));
    for (int colour : {TMSEnums::hcRed, TMSEnums::hcDarkMagenta, TMSEnums::hcNone}) {
        // Each round adds a strip style, and the clicks after it edit that new style. The third
        // round leaves the highlight off, so the file also has to carry a style without one.
        page->tbtAdd->click();
        wizard->DocxPage->bDocxFontCenter->click();
        if (colour != TMSEnums::hcNone) {
            wizard->DocxPage->chDocxAllowHighlight->click();
            wizard->DocxPage->cbDocxHighlight->setCurrentIndex(colour);
        }
    }
    // A copy, not a reference: the add and the load below both change the engine's own list.
    const TDocxStripStyleList saved = Options().StripStylesList;
    page->tbtSave->click();
    // A fourth style makes the list differ from the file. Loading has to replace it and bring the
    // count back to 3, not append to it.
    page->tbtAdd->click();
    page->tbtLoad->click();
    ASSERT_EQ(Options().StripStylesList.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        const TDocxCellStyle& a = saved[i].Options;
        const TDocxCellStyle& b = Options().StripStylesList[i].Options;
        EXPECT_EQ(a.Font, b.Font);
        EXPECT_EQ(a.Alignment, b.Alignment);
        EXPECT_EQ(a.UseHighlight, b.UseHighlight);
        EXPECT_EQ(a.HighlightColor, b.HighlightColor);
    }
    // Checks one colour by value, because the loop would also pass if the saved and the loaded
    // styles had both lost theirs.
    EXPECT_EQ(Options().StripStylesList[1].Options.HighlightColor, TMSEnums::hcDarkMagenta);
    EXPECT_EQ(page->tlStripStyles->Items(0)->Texts(0), QStringLiteral("STYLE_1"));
}

} // namespace
} // namespace harlock
