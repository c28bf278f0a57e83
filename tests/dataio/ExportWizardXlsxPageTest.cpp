// The XLSX page of the export wizard: the editor's controls through one dispatcher, the
// sheet name, the strip style files and the enabling of the editor.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXlsxPage.h"
#include "exportkit/Halvane4Xlsx.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// Answers the wizard's colour and file questions from two plain fields, so a test sets Answer or
// FileName before the click that asks for it.
class TXlsxWizard : public test::TTestExportWizard {
public:
    bool SelectColor(TColor& color) override
    {
        // Choosing the colour already in use counts as no choice: the result is false and color
        // stays as it was. With Answer still at 0, a current colour of 0 therefore gives false.
        if (Answer == color)
            return false;
        color = Answer;
        return true;
    }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override
    {
        return FileName;
    }
    // Opening and saving get the same FileName, so a test that saves and then loads reads back its
    // own file.
    QString GetOpenFileName(const QString&, const QString&) override { return FileName; }
    TColor Answer = 0;
    QString FileName;
};

class ExportWizardXlsxPage : public ::testing::Test {
public:
    // The table tests call this again for each row. The assignment destroys the previous wizard,
    // so page has to be fetched anew afterwards, because the old pointer led into the destroyed
    // one.
    void SetUp() override
    {
        wizard = std::make_unique<TXlsxWizard>();
        wizard->SetExportTypeIndex(aeXlsx);
        page = wizard->XlsxPage->StylePage;
    }
    // Looks the options up on each call and returns them by reference, so tests read the engine's
    // live values and can also write to them. A reference kept across another SetUp would dangle.
    THalvane4XlsxOptions& Options() const
    {
        return wizard->GetEngine()->XlsxComponent()->XlsxOptions();
    }
    void FocusBase(int index)
    {
        // The tab comes first because the editor follows the list of the current tab: switching to
        // the strip tab alone is enough to disable it, as the "empty strip list" row further down
        // expects.
        page->pcStyles->setCurrentWidget(page->tsBaseStyles);
        page->tlBaseStyles->SetFocusedNode(page->tlBaseStyles->Items(index));
    }
    void FocusStrip(int index)
    {
        page->pcStyles->setCurrentWidget(page->tsStripStyles);
        page->tlStripStyles->SetFocusedNode(page->tlStripStyles->Items(index));
    }
    std::unique_ptr<TXlsxWizard> wizard;
    TExportStylePage* page = nullptr;
};

// Each control changes the data style alone; focusing the header and back shows it again.
TEST_F(ExportWizardXlsxPage, TheDispatcherSetsTheFocusedStyle)
{
    // Step works the controls, Holds looks at the stored style right after it, and Shown looks at
    // the controls once the focus has left the style and come back.
    struct TCase {
        const char* Name;
        std::function<void(TXlsxWizard&)> Step;
        std::function<bool(const TXlsxCellStyle&)> Holds;
        std::function<bool(TXlsxWizard&)> Shown;
    };
    // In the second row "big" is not a number: the style must read 11, and the box must show 11
    // again after the refill instead of the typed text.
    const TCase cases[] = {
        {"size", [](TXlsxWizard& w) { w.XlsxPage->cbXlsxFontSize->setEditText(QStringLiteral("16")); },
         [](const TXlsxCellStyle& s) { return s.Font.Size == 16; },
         [](TXlsxWizard& w) { return w.XlsxPage->cbXlsxFontSize->currentText() == QLatin1String("16"); }},
        {"size not a number",
         [](TXlsxWizard& w) { w.XlsxPage->cbXlsxFontSize->setEditText(QStringLiteral("big")); },
         [](const TXlsxCellStyle& s) { return s.Font.Size == 11; },
         [](TXlsxWizard& w) { return w.XlsxPage->cbXlsxFontSize->currentText() == QLatin1String("11"); }},
        {"font", [](TXlsxWizard& w) { w.XlsxPage->cbXlsxFont->setEditText(QStringLiteral("Courier")); },
         [](const TXlsxCellStyle& s) { return s.Font.Name == QLatin1String("Courier"); },
         [](TXlsxWizard& w) { return w.XlsxPage->cbXlsxFont->currentText() == QLatin1String("Courier"); }},
        {"bold", [](TXlsxWizard& w) { w.XlsxPage->bXlsxFontBold->click(); },
         [](const TXlsxCellStyle& s) { return s.Font.Bold && !s.Font.Italic; },
         [](TXlsxWizard& w) { return w.XlsxPage->bXlsxFontBold->isChecked(); }},
        {"underline", [](TXlsxWizard& w) { w.XlsxPage->bXlsxFontUnderline->click(); },
         [](const TXlsxCellStyle& s) { return s.Font.Underline; },
         [](TXlsxWizard& w) { return w.XlsxPage->bXlsxFontUnderline->isChecked(); }},
        {"center", [](TXlsxWizard& w) { w.XlsxPage->bXlsxFontHorizontalCenter->click(); },
         [](const TXlsxCellStyle& s) { return s.Alignment == TMSEnums::caCenter; },
         [](TXlsxWizard& w) { return w.XlsxPage->bXlsxFontHorizontalCenter->isChecked(); }},
        {"right", [](TXlsxWizard& w) { w.XlsxPage->bXlsxFontHorizontalRight->click(); },
         [](const TXlsxCellStyle& s) { return s.Alignment == TMSEnums::caRight; },
         [](TXlsxWizard& w) { return w.XlsxPage->bXlsxFontHorizontalRight->isChecked(); }},
        {"top", [](TXlsxWizard& w) { w.XlsxPage->bXlsxFontVerticalTop->click(); },
         [](const TXlsxCellStyle& s) { return s.VerticalAligment == TMSEnums::cvaTop; },
         [](TXlsxWizard& w) { return w.XlsxPage->bXlsxFontVerticalTop->isChecked(); }},
        {"middle", [](TXlsxWizard& w) { w.XlsxPage->bXlsxFontVerticalCenter->click(); },
         [](const TXlsxCellStyle& s) { return s.VerticalAligment == TMSEnums::cvaMiddle; },
         [](TXlsxWizard& w) { return w.XlsxPage->bXlsxFontVerticalCenter->isChecked(); }},
        {"wrap", [](TXlsxWizard& w) { w.XlsxPage->bXlsxWrapText->click(); },
         [](const TXlsxCellStyle& s) { return s.WrapText; },
         [](TXlsxWizard& w) { return w.XlsxPage->bXlsxWrapText->isChecked(); }},
        {"background", [](TXlsxWizard& w) { w.XlsxPage->chXlsxAllowBackground->click(); },
         [](const TXlsxCellStyle& s) { return s.UseBackground && s.BackgroundColor == 0xFFFFFF; },
         [](TXlsxWizard& w) {
             // The colour button must be enabled again by the refill, not only the box checked,
             // since the button depends on UseBackground.
             return w.XlsxPage->chXlsxAllowBackground->isChecked() && w.XlsxPage->bXlsxBackgroundColor->isEnabled();
         }},
        {"background colour",
         [](TXlsxWizard& w) {
             // The background has to be allowed first: the colour button is disabled until then,
             // and click() on a disabled button does nothing.
             w.XlsxPage->chXlsxAllowBackground->click();
             // Has to differ from the colour in use, or SelectColor answers false. The row above
             // shows that the background starts as 0xFFFFFF.
             w.Answer = 0x00FF00;
             w.XlsxPage->bXlsxBackgroundColor->click();
         },
         [](const TXlsxCellStyle& s) { return s.BackgroundColor == 0x00FF00; },
         [](TXlsxWizard&) { return true; }},
        {"border with a style",
         [](TXlsxWizard& w) {
             // Switching the border on comes first, because the style box is disabled while the
             // style has no border.
             w.XlsxPage->chXlsxUseBorder->click();
             // The enum value is used directly as the combo index, so the box must list the border
             // styles in the order of the enum.
             w.XlsxPage->cbXlsxBorderStyle->setCurrentIndex(TMSEnums::xbsMediumDashDotDot);
             w.Answer = 0x0000FF;
             w.XlsxPage->bXlsxBorderColor->click();
         },
         [](const TXlsxCellStyle& s) {
             // All three are checked together, so a later step that reset what an earlier one
             // stored, such as the colour click losing the line style, fails here.
             return s.UseBorder && s.Border.Style == TMSEnums::xbsMediumDashDotDot &&
                    s.Border.Color == 0x0000FF;
         },
         [](TXlsxWizard& w) {
             return w.XlsxPage->chXlsxUseBorder->isChecked() && w.XlsxPage->cbXlsxBorderStyle->isEnabled() &&
                    w.XlsxPage->cbXlsxBorderStyle->currentIndex() == TMSEnums::xbsMediumDashDotDot;
         }},
        {"border off",
         [](TXlsxWizard& w) {
             // The first click turns the border on and the second turns it off, so the row checks
             // the way back and not just the state of an untouched style.
             w.XlsxPage->chXlsxUseBorder->click();
             w.XlsxPage->chXlsxUseBorder->click();
         },
         [](const TXlsxCellStyle& s) { return !s.UseBorder; },
         [](TXlsxWizard& w) {
             return !w.XlsxPage->chXlsxUseBorder->isChecked() && !w.XlsxPage->cbXlsxBorderStyle->isEnabled();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new wizard for each row keeps the changes of one row out of the next. The wizard made
        // by the framework's own SetUp call is simply replaced.
        SetUp();
        // Node 2 of the base list is the data style and node 0 is the header style.
        FocusBase(2);
        // A copy on purpose: a reference would follow the engine and always equal itself in the
        // checks below.
        const TXlsxCellStyle header = Options().HeaderStyle;
        c.Step(*wizard);
        EXPECT_TRUE(c.Holds(Options().DataStyle));
        // The header must not follow the edit. A control that wrote into it as well would show
        // here for the font and the border switch.
        EXPECT_EQ(Options().HeaderStyle.Font, header.Font);
        EXPECT_EQ(Options().HeaderStyle.UseBorder, header.UseBorder);
        // Going to another style and back makes the editor refill from the stored style. Without
        // this Shown would only see what Step itself left in the controls.
        FocusBase(0);
        FocusBase(2);
        EXPECT_TRUE(c.Shown(*wizard));
    }
}

// Follows the name both ways: from the edit into the component, then from the component back into
// the edit when the controls are reloaded.
TEST_F(ExportWizardXlsxPage, TheSheetNameSurvivesARefill)
{
    THalvane4Xlsx* xlsx = wizard->GetEngine()->XlsxComponent();
    EXPECT_EQ(xlsx->SheetName(), QStringLiteral("Export"));
    EXPECT_EQ(wizard->XlsxPage->edXlsxSheetName->text(), QStringLiteral("Export"));
    // Nothing ends the editing after setText, so the name must reach the component on the text
    // change itself.
    wizard->XlsxPage->edXlsxSheetName->setText(QStringLiteral("Countries"));
    EXPECT_EQ(xlsx->SheetName(), QStringLiteral("Countries"));
    // The reload must read the name from the engine. Putting the initial "Export" back would fail
    // both checks that follow.
    wizard->LoadControlsFromEngine(true);
    EXPECT_EQ(wizard->XlsxPage->edXlsxSheetName->text(), QStringLiteral("Countries"));
    EXPECT_EQ(xlsx->SheetName(), QStringLiteral("Countries"));

    // The run's copy of the engine takes the name and the styles.
    Options().DataStyle.UseBorder = true;
    TExportEngine copy;
    // The name and the border switch both differ from their initial values by now, so a copy that
    // left either of them out would be noticed.
    copy.Assign(wizard->GetEngine());
    EXPECT_EQ(copy.XlsxComponent()->SheetName(), QStringLiteral("Countries"));
    EXPECT_TRUE(copy.XlsxComponent()->XlsxOptions().DataStyle.UseBorder);
}

TEST_F(ExportWizardXlsxPage, StripStyleFilesAreNumberedFromOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    wizard->FileName = dir.filePath(QStringLiteral("strips.est"));
    // Each size is typed straight after its strip is added, so it belongs to that strip. Three
    // different sizes make a changed order visible when the fonts are compared after loading.
    for (int size : {12, 13, 14}) {
        page->tbtAdd->click();
        wizard->XlsxPage->cbXlsxFontSize->setEditText(QString::number(size));
    }
    // A fresh strip is bottom-aligned.
    EXPECT_EQ(Options().StripStylesList.Items(0).Options.VerticalAligment, TMSEnums::cvaBottom);
    // The border and the wrapping go to the strip that has the focus, so the file holds strips
    // with different settings.
    wizard->XlsxPage->chXlsxUseBorder->click();
    wizard->XlsxPage->bXlsxWrapText->click();
    page->tbtSave->click();
    QFile file(wizard->FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    file.close();
    for (const char* section :
         {"[XLSX_STRIP_STYLE_1]", "[XLSX_STRIP_STYLE_2]", "[XLSX_STRIP_STYLE_3]"})
        EXPECT_TRUE(text.contains(QLatin1String(section))) << section;
    // Guards the offset between list and file: strip 0 of the list is section 1 of the file, and
    // strip 2 is section 3.
    EXPECT_FALSE(text.contains(QStringLiteral("[XLSX_STRIP_STYLE_0]")));
    EXPECT_TRUE(text.contains(QStringLiteral("UseBorder=1")));

    // Copied because loading replaces the engine's list, and the comparison below needs the strips
    // as they were saved.
    const TXlsxStyleList saved = Options().StripStylesList;
    // The extra strip tells the possible outcomes apart: a load that appends would end with 4 + 3
    // = 7 strips, one that does nothing with 4, and only one that replaces the list with 3.
    page->tbtAdd->click();
    page->tbtLoad->click();
    // Stops the test on a wrong count, since the loop below reads three items.
    ASSERT_EQ(Options().StripStylesList.Count(), 3);
    EXPECT_EQ(page->tlStripStyles->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TXlsxCellStyle& a = saved.Items(i).Options;
        const TXlsxCellStyle& b = Options().StripStylesList.Items(i).Options;
        EXPECT_EQ(a.Font, b.Font) << i;
        EXPECT_EQ(a.UseBorder, b.UseBorder) << i;
        EXPECT_EQ(a.Border, b.Border) << i;
        EXPECT_EQ(a.VerticalAligment, b.VerticalAligment) << i;
    }
    // The shown name is numbered like the sections, so node 2 is STYLE_3.
    EXPECT_EQ(page->tlStripStyles->Items(2)->Texts(0), QStringLiteral("STYLE_3"));

    // A section without the vertical alignment loads top-aligned; other prefixes are skipped.
    QFile out(wizard->FileName);
    // Truncating drops the three saved sections, so that only the two written next are in the
    // file.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The section is in lower case and numbered 9, yet it must load, so neither the case nor a gap
    // in the numbers matters. The DOCX section would show up as a second strip or as size 30.
    out.write("[xlsx_strip_style_9]\nFontSize=20\n[DOCX_STRIP_STYLE_1]\nFontSize=30\n");
    out.close();
    page->tbtLoad->click();
    ASSERT_EQ(Options().StripStylesList.Count(), 1);
    EXPECT_EQ(Options().StripStylesList.Items(0).Options.Font.Size, 20);
    // This is not the value of a strip made with tbtAdd, which is bottom-aligned, so a loaded
    // strip must not simply start from those settings.
    EXPECT_EQ(Options().StripStylesList.Items(0).Options.VerticalAligment, TMSEnums::cvaTop);
    // The name comes from the position in the list, not from the 9 in the file.
    EXPECT_EQ(page->tlStripStyles->Items(0)->Texts(0), QStringLiteral("STYLE_1"));
}

TEST_F(ExportWizardXlsxPage, TheEditorIsEnabledOnlyWithAStyle)
{
    // Editor covers the controls that need only a focused style. The colour button and the border
    // style box also need their own check box to be on, so they have separate columns.
    struct TCase {
        const char* Name;
        std::function<void(ExportWizardXlsxPage&)> Step;
        bool Editor;
        bool BackgroundColor;
        bool BorderStyle;
    };
    const TCase cases[] = {
        {"base list", [](ExportWizardXlsxPage& t) { t.FocusBase(0); }, true, false, false},
        {"empty strip list",
         [](ExportWizardXlsxPage& t) { t.page->pcStyles->setCurrentWidget(t.page->tsStripStyles); },
         false, false, false},
        {"strip added", [](ExportWizardXlsxPage& t) { t.page->tbtAdd->click(); }, true, false,
         false},
        {"strip with background and border",
         [](ExportWizardXlsxPage& t) {
             t.page->tbtAdd->click();
             t.wizard->XlsxPage->chXlsxAllowBackground->click();
             t.wizard->XlsxPage->chXlsxUseBorder->click();
         },
         true, true, true},
        {"strip deleted",
         [](ExportWizardXlsxPage& t) {
             // Adding one strip and deleting it leaves the list empty again, and the editor must
             // lock just as it does for a list that never had a strip.
             t.page->tbtAdd->click();
             t.page->tbtDel->click();
         },
         false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // The step gets the fixture itself, because some rows change tabs and others click the
        // page's buttons or the wizard's controls.
        c.Step(*this);
        EXPECT_EQ(wizard->XlsxPage->cbXlsxFont->isEnabled(), c.Editor);
        EXPECT_EQ(wizard->XlsxPage->chXlsxUseBorder->isEnabled(), c.Editor);
        EXPECT_EQ(wizard->XlsxPage->bXlsxBackgroundColor->isEnabled(), c.BackgroundColor);
        EXPECT_EQ(wizard->XlsxPage->cbXlsxBorderStyle->isEnabled(), c.BorderStyle);
    }
}

TEST_F(ExportWizardXlsxPage, TheStripTypeIsStored)
{
    // The buttons follow the order of the strip types: button 2 stores ssRow, and ssColumn below
    // is shown as index 1.
    page->rgStripType->ItemButton(2)->click();
    EXPECT_EQ(Options().StripStyleType, TMSEnums::ssRow);
    // Written past the control, so only the reload can move the selection from 2 to 1.
    Options().StripStyleType = TMSEnums::ssColumn;
    wizard->LoadControlsFromEngine(true);
    EXPECT_EQ(page->rgStripType->ItemIndex(), 1);
}

} // namespace
} // namespace harlock
