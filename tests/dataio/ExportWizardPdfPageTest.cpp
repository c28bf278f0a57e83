// The PDF page of the export wizard: the page in its units and orientation, the four
// fonts and their sample.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportPDFPage.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// The colour dialog answers with a colour of the test.
class TColorWizard : public test::TTestExportWizard {
public:
    // Counts the call before comparing, so a request answered with the same colour is counted too.
    // In that case it returns false and leaves color alone; otherwise the caller gets Answer
    // through the reference.
    bool SelectColor(TColor& color) override
    {
        ++Asked;
        if (Answer == color)
            return false;
        color = Answer;
        return true;
    }
    // A TColor holds red in its low byte: 0x0000FF set here shows as QColor(255, 0, 0) on the
    // sample.
    TColor Answer = 0;
    int Asked = 0;
};

class ExportWizardPdfPage : public ::testing::Test {
protected:
    // Also called by hand to start a case over. The assignment destroys the previous wizard, so
    // page is fetched again at once and pointers a test took earlier are dead.
    void SetUp() override
    {
        wizard = std::make_unique<TColorWizard>();
        page = &wizard->GetEngine()->PDFComponent()->Options().PageOptions;
    }
    // Types as a user would: the keys arrive one by one and Return ends the edit, which QLineEdit
    // reports as finished; setText() alone would not send that signal.
    static void Leave(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Reads the texts on screen and not the options, so unit conversion and rounding are part of
    // the comparison.
    QStringList Shown() const
    {
        return {
            wizard->PDFPage->cbPDFPageFormat->currentText(), wizard->PDFPage->edPDFPageWidth->text(),
            wizard->PDFPage->edPDFPageHeight->text(),        wizard->PDFPage->edPDFPageMarginLeft->text(),
            wizard->PDFPage->edPDFPageMarginTop->text(),     wizard->PDFPage->cbPDFPageOrientation->currentText()};
    }
    std::unique_ptr<TColorWizard> wizard;
    // Not owned: points into the options of the current wizard's engine.
    THalvanePDFPageOptions* page = nullptr;
};

// Each step on a fresh A4 page in dots; the shown format, width, height, left and top
// margins and orientation after it.
TEST_F(ExportWizardPdfPage, ThePageFollowsUnitsSizesAndOrientation)
{
    struct TCase {
        const char* Name;
        std::function<void(TColorWizard&)> Step;
        QStringList Expected;
        // The width the options report in dots, whatever unit is shown; a change of unit alone
        // must leave it at 595.
        int WidthDots;
    };
    // At 72 dots an inch, 595 dots are 8.26 inches or 209.9 mm, shown as 210; the left margin of
    // 84 is 1.17 inches or 29.6 mm, shown as 30. Landscape swaps width with height and also the
    // margins, 84/56 becoming 56/84. A typed width turns the format into User, while text that is
    // no number brings back the old 84.
    const TCase cases[] = {
        {"dots", [](TColorWizard&) {}, {"A4", "595", "842", "84", "56", "Portrait"}, 595},
        {"millimetres",
         [](TColorWizard& w) { w.PDFPage->cbPDFPageUnits->setCurrentIndex(unMillimeter); },
         {"A4", "210", "297", "30", "20", "Portrait"},
         595},
        {"inches",
         [](TColorWizard& w) { w.PDFPage->cbPDFPageUnits->setCurrentIndex(unInch); },
         {"A4", "8.26", "11.69", "1.17", "0.78", "Portrait"},
         595},
        {"landscape",
         [](TColorWizard& w) { w.PDFPage->cbPDFPageOrientation->setCurrentIndex(poLandscape); },
         {"A4", "842", "595", "56", "84", "Landscape"},
         842},
        {"typed width",
         [](TColorWizard& w) { Leave(w.PDFPage->edPDFPageWidth, QStringLiteral("500")); },
         {"User", "500", "842", "84", "56", "Portrait"},
         500},
        {"not a number",
         [](TColorWizard& w) { Leave(w.PDFPage->edPDFPageMarginLeft, QStringLiteral("wide")); },
         {"A4", "595", "842", "84", "56", "Portrait"},
         595},
        {"letter",
         [](TColorWizard& w) { w.PDFPage->cbPDFPageFormat->setCurrentIndex(pfLetter); },
         {"Letter", "612", "792", "84", "56", "Portrait"},
         612},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // The units are set before the controls are filled, so every case starts with its fields
        // in dots.
        page->SetUnits(unDot);
        wizard->LoadControlsFromEngine(true);
        c.Step(*wizard);
        EXPECT_EQ(Shown(), c.Expected);
        EXPECT_EQ(page->WidthDots(), c.WidthDots);
    }

    // Back from millimetres to inches: the same page, two decimals again.
    SetUp();
    wizard->LoadControlsFromEngine(true);
    const QString inches = wizard->PDFPage->edPDFPageWidth->text();
    wizard->PDFPage->cbPDFPageUnits->setCurrentIndex(unMillimeter);
    wizard->PDFPage->cbPDFPageUnits->setCurrentIndex(unInch);
    EXPECT_EQ(wizard->PDFPage->edPDFPageWidth->text(), inches);
    EXPECT_EQ(page->WidthDots(), 595);
}

TEST_F(ExportWizardPdfPage, TheFourFontsKeepTheirOwnSettingsAndSample)
{
    wizard->LoadControlsFromEngine(true);
    TPDFOptions& o = wizard->GetEngine()->PDFComponent()->Options();
    // The items are indexed from here on, so a wrong count has to stop the test.
    ASSERT_EQ(wizard->PDFPage->tlPDFFonts->Count(), 4);
    EXPECT_EQ(wizard->PDFPage->tlPDFFonts->Items(2)->Texts(0), QStringLiteral("Data Font"));
    EXPECT_EQ(wizard->PDFPage->CurrentFont(), &o.HeaderFont);

    struct TCase {
        int Item;
        // Used both as the row of the combo box and as the expected enum value, so the two orders
        // must agree.
        int BaseFont;
        int Size;
        const char* Family;
        bool Bold;
        bool Italic;
    };
    const TCase cases[] = {
        {2, poCourierBoldOblique, 8, "Courier New", true, true},
        {3, poTimesItalic, 12, "Times New Roman", false, true},
        {1, poZapfDingbats, 9, "Arial", false, false},
        {0, poSymbol, 14, "Symbol", false, false},
    };
    for (const TCase& c : cases) {
        // Focus comes first: the controls below write to the font of the focused item.
        wizard->PDFPage->tlPDFFonts->SetFocusedNode(wizard->PDFPage->tlPDFFonts->Items(c.Item));
        wizard->PDFPage->cbPDFFontName->setCurrentIndex(c.BaseFont);
        wizard->PDFPage->edPDFFontSize->setValue(c.Size);
        wizard->PDFPage->cbPDFFontEncoding->setCurrentIndex(poMacRomanEncoding);
        const QFont sample = wizard->PDFPage->paPDFFontColor->font();
        EXPECT_EQ(sample.family(), QLatin1String(c.Family)) << c.Item;
        EXPECT_EQ(sample.bold(), c.Bold) << c.Item;
        EXPECT_EQ(sample.italic(), c.Italic) << c.Item;
        EXPECT_EQ(sample.pointSize(), c.Size) << c.Item;
    }
    TPDFFont* fonts[] = {&o.HeaderFont, &o.CaptionFont, &o.DataFont, &o.FooterFont};
    // Checking in a second pass, after all the edits, shows that editing one font did not
    // overwrite another. Item indexes this array and the tree alike.
    for (const TCase& c : cases) {
        EXPECT_EQ(fonts[c.Item]->BaseFont, c.BaseFont) << c.Item;
        EXPECT_EQ(fonts[c.Item]->FontSize, c.Size) << c.Item;
        EXPECT_EQ(fonts[c.Item]->FontEncoding, poMacRomanEncoding) << c.Item;
    }
    // Coming back to a font shows its own values.
    wizard->PDFPage->tlPDFFonts->SetFocusedNode(wizard->PDFPage->tlPDFFonts->Items(2));
    EXPECT_EQ(wizard->PDFPage->cbPDFFontName->currentIndex(), poCourierBoldOblique);
    EXPECT_EQ(wizard->PDFPage->edPDFFontSize->value(), 8);

    // The colour goes to the font being edited and to the sample.
    wizard->Answer = 0x0000FF;
    QTest::mouseClick(wizard->PDFPage->buPDFFontColor, Qt::LeftButton);
    EXPECT_EQ(wizard->Asked, 1);
    EXPECT_EQ(o.DataFont.FontColor, 0x0000FF);
    EXPECT_EQ(o.HeaderFont.FontColor, 0);
    EXPECT_EQ(wizard->PDFPage->paPDFFontColor->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(ExportWizardPdfPage, GridAndLoadedSettingsShow)
{
    TPDFOptions& o = wizard->GetEngine()->PDFComponent()->Options();
    o.ColSpacing = 4.5;
    o.GridLineWidth = 3;
    o.DataFont.BaseFont = poTimesBold;
    page->SetUnits(unMillimeter);
    page->SetOrientation(poLandscape);
    wizard->LoadControlsFromEngine(true);
    EXPECT_EQ(wizard->PDFPage->edPDFColSpacing->text(), QStringLiteral("4.5"));
    EXPECT_EQ(wizard->PDFPage->edPDFGridLineWidth->value(), 3);
    EXPECT_EQ(wizard->PDFPage->cbPDFPageOrientation->currentText(), QStringLiteral("Landscape"));
    EXPECT_EQ(wizard->PDFPage->cbPDFPageUnits->currentText(), QStringLiteral("Millimeters"));
    EXPECT_EQ(wizard->PDFPage->edPDFPageWidth->text(), QStringLiteral("297"));
    // Filling the controls writes nothing back.
    EXPECT_DOUBLE_EQ(o.ColSpacing, 4.5);
    // Only the data font was changed above, so the default here shows that loading did not spread
    // it.
    EXPECT_EQ(o.HeaderFont.BaseFont, poHelvetica);

    // The text is taken as it changes, without Return. A comma counts as the decimal point, so
    // "2,5" gives 2.5, and "x" leaves that value in place.
    wizard->PDFPage->edPDFRowSpacing->setText(QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(o.RowSpacing, 2.5);
    wizard->PDFPage->edPDFRowSpacing->setText(QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(o.RowSpacing, 2.5);
    wizard->PDFPage->edPDFGridLineWidth->setValue(2);
    EXPECT_EQ(o.GridLineWidth, 2);
}

} // namespace
} // namespace harlock
