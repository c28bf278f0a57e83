// The OpenDocument pages of the export wizard: the spreadsheet's border per base style,
// the text's table border, highlight and names, and the strip style files of both.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportODFPages.h"
#include "dataio/export/ExportStylePage.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// Answers the colour and file dialogs from two fields, so a test sets Answer or FileName first and
// then clicks the button that would open the dialog.
class TODFWizard : public test::TTestExportWizard {
public:
    bool SelectColor(TColor& color) override
    {
        // An answer equal to the current colour counts as no choice made. Answer starts at 0, so a
        // test has to set a colour that differs from the stored one before it clicks.
        if (Answer == color)
            return false;
        color = Answer;
        return true;
    }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override
    {
        // The dialog's arguments are ignored. Saving and loading get the same path, which is what
        // lets a strip file be read back right after it is written.
        return FileName;
    }
    QString GetOpenFileName(const QString&, const QString&) override { return FileName; }
    TColor Answer = 0;
    QString FileName;
};

class ExportWizardODFPages : public ::testing::Test {
public:
    // Also called by hand inside loops to give each case a fresh wizard. The old wizard is
    // destroyed by the assignment, so references and page pointers taken before the call must not
    // be used after it.
    void SetUp() override { wizard = std::make_unique<TODFWizard>(); }
    // A live reference into the wizard's engine. Writing through it changes the engine at once,
    // but the controls follow only after LoadControlsFromEngine.
    THalvaneODSOptions& ODS() const { return wizard->GetEngine()->ODSComponent()->ODSOptions(); }
    THalvaneODTOptions& ODT() const { return wizard->GetEngine()->ODTComponent()->ODTOptions(); }
    // Turns to the tab that holds the list and then focuses a row, which makes that style the one
    // the editor works on. In the base list row 2 is the data style on both pages; on the text
    // page row 0 is the header.
    static void Focus(TExportStylePage* page, bool base, int index)
    {
        page->pcStyles->setCurrentWidget(base ? page->tsBaseStyles : page->tsStripStyles);
        TcxTreeList* list = base ? page->tlBaseStyles : page->tlStripStyles;
        list->SetFocusedNode(list->Items(index));
    }
    std::unique_ptr<TODFWizard> wizard;
};

// Typed widths are kept within 0..10 by the border; leaving the edit shows what is stored.
TEST_F(ExportWizardODFPages, TheSpreadsheetBorderWidthIsClamped)
{
    wizard->SetExportTypeIndex(aeODS);
    Focus(wizard->ODSPage->StylePage, true, 2);
    // click() toggles the box, so the solid border expected next also shows that the box started
    // unchecked.
    wizard->ODSPage->chODSUseBorder->click();
    EXPECT_EQ(ODS().DataStyle.Border.BorderStyle, TODFEnums::bsODFSolid);
    ASSERT_TRUE(wizard->ODSPage->edODSBorderWidth->isEnabled());
    struct TCase {
        const char* Typed;
        int Stored;
    };
    // The last row depends on the one before it: an empty edit stores nothing new, so the 10 left
    // by "99" stays. Moved to the front, it would meet a different stored value.
    const TCase cases[] = {{"0", 0}, {"7", 7}, {"10", 10}, {"11", 10}, {"99", 10}, {"", 10}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        wizard->ODSPage->edODSBorderWidth->clear();
        QTest::keyClicks(wizard->ODSPage->edODSBorderWidth, QLatin1String(c.Typed));
        // An empty string sends no key and so raises no textEdited; the signal is emitted by hand
        // to reach the page's handler.
        if (!*c.Typed)
            emit wizard->ODSPage->edODSBorderWidth->textEdited(QString());
        EXPECT_EQ(ODS().DataStyle.Border.BorderWidth(), c.Stored);
        // Stands for leaving the edit. After "99" the stored width is 10, and the text has to
        // change from 99 to 10 to match.
        emit wizard->ODSPage->edODSBorderWidth->editingFinished();
        EXPECT_EQ(wizard->ODSPage->edODSBorderWidth->text(), QString::number(c.Stored));
    }
    // Digits only.
    wizard->ODSPage->edODSBorderWidth->clear();
    QTest::keyClicks(wizard->ODSPage->edODSBorderWidth, QStringLiteral("-3x"));
    EXPECT_EQ(wizard->ODSPage->edODSBorderWidth->text(), QStringLiteral("3"));
    // Only the focused data style took the border; the header style beside it is untouched.
    EXPECT_EQ(ODS().HeaderStyle.Border.BorderStyle, TODFEnums::bsODFNone);
    wizard->ODSPage->chODSUseBorder->click();
    EXPECT_EQ(ODS().DataStyle.Border.BorderStyle, TODFEnums::bsODFNone);
    EXPECT_FALSE(wizard->ODSPage->edODSBorderWidth->isEnabled());
}

TEST_F(ExportWizardODFPages, TheBorderTabIsForBaseStylesOnly)
{
    wizard->SetExportTypeIndex(aeODS);
    TExportStylePage* page = wizard->ODSPage->StylePage;
    // QTabWidget asks for visibility by index, not by page, so the index is looked up once here.
    // Hiding a tab does not shift the indexes.
    const int tab = wizard->ODSPage->pcODSDataFormat->indexOf(wizard->ODSPage->tsODSBorder);
    Focus(page, true, 0);
    EXPECT_TRUE(wizard->ODSPage->pcODSDataFormat->isTabVisible(tab));
    // Adding a strip also moves the work from the base style to the new strip, and that alone has
    // to hide the border tab.
    page->tbtAdd->click();
    EXPECT_FALSE(wizard->ODSPage->pcODSDataFormat->isTabVisible(tab));
    // A new strip follows the data style's border and is bottom-aligned.
    ASSERT_EQ(ODS().StripStylesList.Count(), 1);
    EXPECT_TRUE(ODS().StripStylesList.Items(0).UseDataStyleBorder);
    EXPECT_TRUE(wizard->ODSPage->Editor.Bottom->isChecked());
    // The editor already works on the new strip, so the click lands in item 0 without focusing it
    // first.
    wizard->ODSPage->Editor.Top->click();
    EXPECT_EQ(ODS().StripStylesList.Items(0).VerticalAligment, TODFEnums::taODFTop);
    Focus(page, true, 1);
    EXPECT_TRUE(wizard->ODSPage->pcODSDataFormat->isTabVisible(tab));
}

TEST_F(ExportWizardODFPages, TheTextBorderIsShownFromTheEngine)
{
    wizard->SetExportTypeIndex(aeODT);
    // The component starts with a solid border, and the page says so.
    EXPECT_EQ(ODT().Border.BorderStyle, TODFEnums::bsODFSolid);
    EXPECT_TRUE(wizard->ODTPage->chODTUseBorder->isChecked());
    EXPECT_TRUE(wizard->ODTPage->edODTBorderWidth->isEnabled());
    struct TCase {
        const char* Name;
        TODFBorderStyle Style;
        int Width;
        TColor Color;
    };
    // Colours keep red in the low byte, so 0x0000FF is red and 0x00FF00 green. The second row
    // keeps a width of 2 without a border: the number must still be shown, in a disabled edit.
    const TCase cases[] = {
        {"solid red", TODFEnums::bsODFSolid, 4, 0x0000FF},
        {"none", TODFEnums::bsODFNone, 2, 0x00FF00},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ODT().Border.BorderStyle = c.Style;
        ODT().Border.SetBorderWidth(c.Width);
        ODT().Border.BorderColor = c.Color;
        // The lines above changed the engine behind the controls' back; without this reload the
        // page would still show the previous case.
        wizard->LoadControlsFromEngine(true);
        const bool solid = c.Style == TODFEnums::bsODFSolid;
        EXPECT_EQ(wizard->ODTPage->chODTUseBorder->isChecked(), solid);
        EXPECT_EQ(wizard->ODTPage->edODTBorderWidth->text(), QString::number(c.Width));
        EXPECT_EQ(wizard->ODTPage->edODTBorderWidth->isEnabled(), solid);
        // The swatch paints the border's colour while there is one.
        QImage image = wizard->ODTPage->pbODTBorder->grab().toImage();
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        // Takes the colour apart from the low byte up: 0x0000FF gives red 255, green 0, blue 0.
        const QColor expected(int(c.Color & 0xFF), int((c.Color >> 8) & 0xFF),
                              int((c.Color >> 16) & 0xFF));
        // Checks both directions at once: with a solid border the centre must match, and with none
        // it must not, even though the engine still holds a colour.
        EXPECT_EQ(centre == expected, solid) << centre.name().toStdString();
    }
    // The last case left the border off, so this click turns it on and enables the width edit for
    // the typing below.
    wizard->ODTPage->chODTUseBorder->click();
    EXPECT_EQ(ODT().Border.BorderStyle, TODFEnums::bsODFSolid);
    wizard->ODTPage->edODTBorderWidth->clear();
    // Typed key by key, "12" passes the upper limit of 10 and is stored as 10.
    QTest::keyClicks(wizard->ODTPage->edODTBorderWidth, QStringLiteral("12"));
    EXPECT_EQ(ODT().Border.BorderWidth(), 10);
    wizard->Answer = 0x123456;
    wizard->ODTPage->bODTBorderColor->click();
    EXPECT_EQ(ODT().Border.BorderColor, 0x123456);
}

TEST_F(ExportWizardODFPages, TextStylesKeepHighlightAndNames)
{
    wizard->SetExportTypeIndex(aeODT);
    TExportStylePage* page = wizard->ODTPage->StylePage;
    Focus(page, true, 0);
    wizard->ODTPage->Editor.AllowHighlight->click();
    EXPECT_TRUE(ODT().HeaderStyle.AllowHighlight);
    EXPECT_TRUE(wizard->ODTPage->Editor.HighlightColor->isEnabled());
    // Yellow: red and green are the two low bytes.
    wizard->Answer = 0x00FFFF;
    wizard->ODTPage->Editor.HighlightColor->click();
    EXPECT_EQ(ODT().HeaderStyle.HighlightColor, 0x00FFFF);
    // The header has no vertical alignment: the buttons leave it alone.
    wizard->ODTPage->Editor.Top->click();
    Focus(page, true, 2);
    wizard->ODTPage->Editor.Middle->click();
    EXPECT_EQ(ODT().DataStyle.VerticalAligment, TODFEnums::taODFMiddle);
    // The header's highlight was switched on above; the data style has its own flag and must not
    // pick it up.
    EXPECT_FALSE(ODT().DataStyle.AllowHighlight);
    // On the border tab the editor is off.
    page->pcStyles->setCurrentWidget(wizard->ODTPage->tsODTBorder);
    EXPECT_FALSE(wizard->ODTPage->Editor.Font->isEnabled());

    wizard->ODTPage->edODTTableName->setText(QStringLiteral("Countries"));
    wizard->ODSPage->edODSSheetName->setText(QStringLiteral("Cities"));
    // The reload overwrites the edits with the engine's values, so names that survive it must have
    // reached the engine. The sheet name is edited while the text format is chosen, and must be
    // kept all the same.
    wizard->LoadControlsFromEngine(true);
    EXPECT_EQ(wizard->GetEngine()->ODTComponent()->TableName(), QStringLiteral("Countries"));
    EXPECT_EQ(wizard->ODTPage->edODTTableName->text(), QStringLiteral("Countries"));
    EXPECT_EQ(wizard->ODSPage->edODSSheetName->text(), QStringLiteral("Cities"));
    // Assign has to carry both components over, including the one whose format is not the current
    // one.
    TExportEngine copy;
    copy.Assign(wizard->GetEngine());
    EXPECT_EQ(copy.ODSComponent()->SheetName(), QStringLiteral("Cities"));
    EXPECT_TRUE(copy.ODTComponent()->ODTOptions().HeaderStyle.AllowHighlight);
}

// The text sample shows the highlight behind the text only when it is on and differs from
// the background.
TEST_F(ExportWizardODFPages, TheTextSampleShowsTheHighlight)
{
    struct TCase {
        const char* Name;
        bool Allow;
        TColor Highlight;
        bool Seen;
    };
    const TCase cases[] = {
        {"on", true, 0x00FFFF, true},
        {"off", false, 0x00FFFF, false},
        {"same as the background", true, 0xFFFFFF, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        wizard->SetExportTypeIndex(aeODT);
        // Taken after SetUp, because the reference points into the wizard that SetUp has just
        // built.
        TODTCellParagraphStyle& data = ODT().DataStyle;
        data.AllowHighlight = c.Allow;
        data.HighlightColor = c.Highlight;
        data.Font.Size = 24;
        wizard->LoadControlsFromEngine(true);
        // The sample follows the focused style, so the data row is focused after the reload and
        // before the picture is taken.
        Focus(wizard->ODTPage->StylePage, true, 2);
        wizard->ODTPage->Editor.Sample->resize(200, 80);
        const QImage image = wizard->ODTPage->Editor.Sample->grab().toImage();
        bool seen = false;
        for (int x = 0; x < image.width() && !seen; ++x)
            for (int y = 0; y < image.height() && !seen; ++y)
                seen = image.pixelColor(x, y) == QColor(255, 255, 0);
        EXPECT_EQ(seen, c.Seen);
    }
}

// Three strips saved and loaded back on each page; the sections carry the page's prefix
// numbered from one.
TEST_F(ExportWizardODFPages, StripStyleFilesRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase {
        const char* Name;
        TAllowedExport Type;
        // The functions take the wizard as an argument instead of capturing a page, since every
        // case replaces the wizard and a captured pointer would dangle.
        std::function<TExportStylePage*(TODFWizard&)> Page;
        std::function<TODFEditor&(TODFWizard&)> Editor;
        const char* Prefix;
        std::function<QList<int>(ExportWizardODFPages&)> Sizes;
    };
    const TCase cases[] = {
        {"ods", aeODS, [](TODFWizard& w) { return w.ODSPage->StylePage; },
         [](TODFWizard& w) -> TODFEditor& { return w.ODSPage->Editor; }, "ODS_STYLE_",
         [](ExportWizardODFPages& t) {
             // Read from the engine's list, not from the tree, so the order and the values are
             // those that would be exported.
             QList<int> sizes;
             for (int i = 0; i < t.ODS().StripStylesList.Count(); ++i)
                 sizes << t.ODS().StripStylesList.Items(i).Font.Size;
             return sizes;
         }},
        {"odt", aeODT, [](TODFWizard& w) { return w.ODTPage->StylePage; },
         [](TODFWizard& w) -> TODFEditor& { return w.ODTPage->Editor; }, "ODT_STYLE_",
         [](ExportWizardODFPages& t) {
             QList<int> sizes;
             for (int i = 0; i < t.ODT().StripStylesList.Count(); ++i)
                 sizes << t.ODT().StripStylesList.Items(i).Font.Size;
             return sizes;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        wizard->SetExportTypeIndex(c.Type);
        wizard->FileName = dir.filePath(QLatin1String(c.Name) + QStringLiteral(".styles"));
        TExportStylePage* page = c.Page(*wizard);
        // Each new strip becomes the one being edited, so the size set after the click belongs to
        // it: strip 1 gets 12, strip 2 gets 14, strip 3 gets 16.
        for (int size : {12, 14, 16}) {
            page->tbtAdd->click();
            c.Editor(*wizard).FontSize->setEditText(QString::number(size));
        }
        page->tbtSave->click();
        QFile file(wizard->FileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        file.close();
        // For the spreadsheet this looks for [ODS_STYLE_1] to [ODS_STYLE_3].
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(text.contains(QStringLiteral("[%1%2]").arg(QLatin1String(c.Prefix)).arg(i)))
                << i;
        // Makes the list differ from the file, so the load has something to restore. It must also
        // replace what is left: appending to remaining strips would give more than three.
        page->tbtDel->click();
        page->tbtLoad->click();
        EXPECT_EQ(c.Sizes(*this), (QList<int>{12, 14, 16}));
        // The tree has to be rebuilt along with the engine's list, or later edits would go by rows
        // that no longer match.
        EXPECT_EQ(page->tlStripStyles->Count(), 3);
    }
}

} // namespace
} // namespace harlock
