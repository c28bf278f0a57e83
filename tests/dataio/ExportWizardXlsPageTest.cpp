// The XLS page of the export wizard, driven through its controls: field and option
// formats, the fill coupling, the resets, the strip styles with their files, the border
// toggles and the advanced tab; the engine is checked after each step.
#include "tests/dataio/TestExportWizard.h"

#include "dataio/export/ExportXLSPage.h"

#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4XLS.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// Drives the XLS page of the export wizard through its buttons, lists and edits and checks what
// arrives in the engine's formats. TXLSWizard puts stored answers in place of the dialogs and
// records the questions and errors. The fixture builds a new wizard for each test and reads the
// formats straight from its engine. The page edits the entry of the focused list row, so a test
// shows a tab, focuses a row, uses a control and then looks at the engine. Where a template or a
// saved style file is read back, a second wizard does it, so nothing can be left over from the
// first.
class TXLSWizard : public test::TTestExportWizard {
public:
    TXLSWizard()
    {
        // With a negative ColorAnswer the index passed in is handed back, which is how a cancelled
        // dialog looks to the page: red stays red. Otherwise the stored answer is returned as the
        // chosen colour.
        XLSPage->SelectXLSColorIndex = [this](uint8_t index, const std::function<void()>&) {
            ++ColorDialogs;
            return ColorAnswer < 0 ? index : uint8_t(ColorAnswer);
        };
        // Keeps the text so that a test can compare the question, and returns ResetAnswer, where
        // false stands for Cancel.
        XLSPage->ConfirmResetAllXLSFormats = [this](const QString& text) {
            Question = text;
            return ResetAnswer;
        };
        XLSPage->ShowXLSStyleFileError = [this](const QString& text) { Errors << text; };
    }
    // Saving and loading share one FileName, so a test sets it before the click. An empty name
    // stands for a cancelled dialog.
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return FileName; }
    QString GetOpenFileName(const QString&, const QString&) override { return FileName; }

    // An int, because -1 has to lie outside the range of the uint8_t colour indexes.
    int ColorAnswer = -1;
    int ColorDialogs = 0;
    bool ResetAnswer = true;
    QString Question;
    QString FileName;
    QStringList Errors;
};

// A file that cannot be opened reads as an empty array, so callers see a difference in content and
// not an error.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportWizardXlsPage : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        wizard = std::make_unique<TXLSWizard>();
        wizard->SetExportTypeIndex(aeXLS);
    }
    // These accessors return the engine's own objects, not copies. A test that writes through them
    // bypasses the page, whose editors do not learn of it until they are filled again.
    THalvane4XLS* Xls() const { return wizard->GetEngine()->XLSComponent(); }
    TXLSOptions& Options() const { return Xls()->Options(); }
    TxlsFormats& Strips() const { return Xls()->StripStyles(); }
    void ShowTab(QWidget* tab) { wizard->XLSPage->pcXLSFormats->setCurrentWidget(tab); }
    // Moving the focus is what makes the editors show, and write to, another entry. The index must
    // be that of an existing top-level row.
    void Focus(TcxTreeList* list, int index)
    {
        list->SetFocusedNode(list->Items(index));
    }
    // The engine gets the names before the page lists them, so each listed field already has a
    // format when its row is focused. The Fields tab is shown last, so that later clicks go to
    // field formats.
    void Fields(const QStringList& names)
    {
        Xls()->FieldFormats().AssignNames(names);
        wizard->XLSPage->FillXLSFields(names);
        ShowTab(wizard->XLSPage->tshXLSFields);
    }
    QStringList Captions(TcxTreeList* list) const
    {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->Items(i)->Texts(0);
        return out;
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    std::unique_ptr<TXLSWizard> wizard;
};

TEST_F(ExportWizardXlsPage, FieldFormatsAreEditedPerFieldWithTheirAggregate)
{
    Fields({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PRICE")});
    TxlsFieldFormats& formats = Xls()->FieldFormats();
    // Edits NAME and then PRICE and leaves ID alone; the table below then shows that each edit
    // stayed with the field focused at the time.
    Focus(wizard->XLSPage->lstXLSFields, 1);
    EXPECT_FALSE(wizard->XLSPage->paXLSFormats->isHidden());
    wizard->XLSPage->sbuFontBold->click();
    wizard->XLSPage->cbXLSFontSize->setEditText(QStringLiteral("14"));
    wizard->XLSPage->cbXLSFont->setEditText(QStringLiteral("Courier"));
    wizard->XLSPage->sbuHorizontalRight->click();
    Focus(wizard->XLSPage->lstXLSFields, 2);
    wizard->XLSPage->rgXLSFunction->ItemButton(1)->click();
    wizard->XLSPage->cbXLSFontSize->setEditText(QStringLiteral("big"));

    struct Row {
        int Index;
        bool Bold;
        int Size;
        QString Font;
        TxlsHorizontalAlignment Horizontal;
        TxlsAggregate Aggregate;
    };
    const Row rows[] = {
        {0, false, 10, QStringLiteral("arial"), halGeneral, aggNone},
        {1, true, 14, QStringLiteral("Courier"), halRight, aggNone},
        // A size that is no number is stored as 10.
        {2, false, 10, QStringLiteral("arial"), halGeneral, aggSum},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Index);
        // Looks the format up by the caption in the list, as the page's rows and the engine's
        // formats are tied together by field name.
        const TxlsFieldFormat& f = formats.Items(formats.IndexOfField(wizard->XLSPage->lstXLSFields->Items(r.Index)->Texts(0)));
        EXPECT_EQ(bool(f.Font.Style & xfsBold), r.Bold);
        EXPECT_EQ(f.Font.Size, r.Size);
        EXPECT_EQ(f.Font.Name, r.Font);
        EXPECT_EQ(f.Alignment.Horizontal, r.Horizontal);
        EXPECT_EQ(f.Aggregate, r.Aggregate);
    }
    // The editors show the focused field again.
    Focus(wizard->XLSPage->lstXLSFields, 1);
    EXPECT_TRUE(wizard->XLSPage->sbuFontBold->isChecked());
    EXPECT_EQ(wizard->XLSPage->cbXLSFontSize->currentText(), QStringLiteral("14"));
    EXPECT_TRUE(wizard->XLSPage->sbuHorizontalRight->isChecked());
    Focus(wizard->XLSPage->lstXLSFields, 2);
    EXPECT_EQ(wizard->XLSPage->rgXLSFunction->ItemIndex(), int(aggSum));
    // The aggregate is offered on the Fields tab only; COUNT is not offered.
    EXPECT_EQ(wizard->XLSPage->rgXLSFunction->Items().size(), 5);
    // A hidden tab keeps its index in a QTabWidget, so one lookup serves for the three visibility
    // checks.
    const int aggregateTab = wizard->XLSPage->pcXLSDataFormat->indexOf(wizard->XLSPage->tsXLSAggregate);
    EXPECT_TRUE(wizard->XLSPage->pcXLSDataFormat->isTabVisible(aggregateTab));
    ShowTab(wizard->XLSPage->tshXLSOptions);
    EXPECT_FALSE(wizard->XLSPage->pcXLSDataFormat->isTabVisible(aggregateTab));
    ShowTab(wizard->XLSPage->tshXLSFields);
    EXPECT_TRUE(wizard->XLSPage->pcXLSDataFormat->isTabVisible(aggregateTab));

    // Reset keeps a field's format attached to its field, with its width.
    formats.Items(1).Width = 17;
    Focus(wizard->XLSPage->lstXLSFields, 1);
    wizard->XLSPage->sbuXLSResetItem->click();
    ASSERT_EQ(formats.IndexOfField(QStringLiteral("NAME")), 1);
    EXPECT_EQ(formats.Items(1).Width, 17);
    EXPECT_FALSE(formats.Items(1).Font.Style & xfsBold);
    wizard->ResetAnswer = true;
    wizard->XLSPage->sbuXLSResetAll->click();
    EXPECT_EQ(formats.Items(2).Aggregate, aggNone);
    for (const QString& name : {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PRICE")})
        EXPECT_GE(formats.IndexOfField(name), 0) << name.toStdString();
    // NAME still has the focus after Reset All. The click shows that the editors are still tied to
    // the format the engine holds now.
    wizard->XLSPage->sbuFontItalic->click();
    EXPECT_TRUE(formats.Items(1).Font.Style & xfsItalic);
}

TEST_F(ExportWizardXlsPage, BackgroundAndPatternFollowEachOther)
{
    // One row of the fill coupling: the starting fill, one choice by the user, and the fill
    // expected after it. Either Background or Pattern is set; -1 marks the one not used.
    struct Case {
        const char* Name;
        TxlsPattern StartPattern;
        TxlsColor StartBackground;
        // A background chosen in the dialog, or a pattern chosen in the list.
        int Background;
        int Pattern;
        // The two members with a trailing underscore are the expected results, while those without
        // it are what the test chooses.
        TxlsPattern Pattern_;
        TxlsColor Background_;
    };
    const Case cases[] = {
        {"colour over no pattern turns solid", ptNone, clrWhite, clrYellow, -1, ptSolid, clrYellow},
        {"white over no pattern stays none", ptNone, clrRed, clrWhite, -1, ptNone, clrWhite},
        {"colour keeps a pattern", ptChess, clrWhite, clrRed, -1, ptChess, clrRed},
        {"no pattern whitens the background", ptSolid, clrYellow, -1, ptNone, ptNone, clrWhite},
        {"another pattern keeps it", ptSolid, clrYellow, -1, ptCells, ptCells, clrYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fields({QStringLiteral("A")});
        TxlsFieldFormat& f = Xls()->FieldFormats().Items(0);
        f.Fill.Pattern = c.StartPattern;
        f.Fill.Background = c.StartBackground;
        // The starting fill was written past the page, so the page is filled again to show it.
        // Otherwise the pattern list could already stand on the value about to be chosen, and a
        // QComboBox sends no change signal for that.
        wizard->XLSPage->FillXLSFields({QStringLiteral("A")});
        if (c.Background >= 0) {
            wizard->ColorAnswer = c.Background;
            wizard->XLSPage->sbuFillBackground->click();
        } else {
            wizard->XLSPage->cbPattern->setCurrentIndex(c.Pattern);
        }
        EXPECT_EQ(f.Fill.Pattern, c.Pattern_);
        EXPECT_EQ(f.Fill.Background, c.Background_);
        // The list has to follow when the colour alone changed the pattern: yellow over ptNone
        // must leave it on ptSolid.
        EXPECT_EQ(wizard->XLSPage->cbPattern->currentIndex(), int(c.Pattern_));
    }
    // A cancelled dialog changes nothing.
    TxlsFieldFormat& f = Xls()->FieldFormats().Items(0);
    // A copy, so it keeps the fill left by the last case, ptCells on yellow, whatever the two
    // clicks do.
    const TxlsFill before = f.Fill;
    wizard->ColorAnswer = -1;
    wizard->XLSPage->sbuFillForeground->click();
    wizard->XLSPage->sbuFillBackground->click();
    EXPECT_EQ(f.Fill, before);
}

TEST_F(ExportWizardXlsPage, BorderTogglesAndStyleListsAgree)
{
    Fields({QStringLiteral("A")});
    TxlsBorders& b = Xls()->FieldFormats().Items(0).Borders;
    // Switching on a side that has no border gives it a thin one, and the style list follows the
    // button.
    wizard->XLSPage->sbuBorder[TExportXLSPage::xbsTop]->click();
    EXPECT_EQ(b.Top.Style, bstThin);
    EXPECT_EQ(wizard->XLSPage->cbBorder[TExportXLSPage::xbsTop]->currentIndex(), int(bstThin));
    // The coupling also runs the other way: choosing a style in the list presses the button. The
    // next click releases it and takes the side from thick to none.
    wizard->XLSPage->cbBorder[TExportXLSPage::xbsLeft]->setCurrentIndex(bstThick);
    EXPECT_EQ(b.Left.Style, bstThick);
    EXPECT_TRUE(wizard->XLSPage->sbuBorder[TExportXLSPage::xbsLeft]->isChecked());
    wizard->XLSPage->sbuBorder[TExportXLSPage::xbsLeft]->click();
    EXPECT_EQ(b.Left.Style, bstNone);
    EXPECT_FALSE(wizard->XLSPage->sbuBorder[TExportXLSPage::xbsLeft]->isChecked());
    wizard->ColorAnswer = clrRed;
    wizard->XLSPage->sbuBorderColor[TExportXLSPage::xbsRight]->click();
    EXPECT_EQ(b.Right.Color, clrRed);
    // Bottom was not touched, so it must still equal a default border after the clicks on the
    // three other sides.
    EXPECT_EQ(b.Bottom, TxlsBorder());
}

TEST_F(ExportWizardXlsPage, OptionFormatsReachTheEngineAndResetToTheirDefaults)
{
    ShowTab(wizard->XLSPage->tshXLSOptions);
    EXPECT_EQ(Captions(wizard->XLSPage->lstXLSOptions),
              QStringList({QStringLiteral("HEADER"), QStringLiteral("CAPTION"), QStringLiteral("AGGREGATE"),
                           QStringLiteral("FOOTER"), QStringLiteral("HYPERLINK")}));
    // The order must be that of the captions above, since engine[i] is checked against list row i
    // throughout this test.
    TxlsFormat* engine[] = {&Options().HeaderFormat, &Options().CaptionsFormat, &Options().AggregateFormat,
                            &Options().FooterFormat, &Options().HyperlinkFormat};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Focus(wizard->XLSPage->lstXLSOptions, i);
        wizard->ColorAnswer = clrGreen;
        wizard->XLSPage->sbuFontColor->click();
        wizard->XLSPage->sbuFontItalic->click();
        EXPECT_EQ(engine[i]->Font.Color, clrGreen);
        EXPECT_TRUE(engine[i]->Font.Style & xfsItalic);
    }
    // DataFormat has no row in this list, so the five rounds of edits must leave its colour black.
    EXPECT_EQ(Options().DataFormat.Font.Color, clrBlack);

    // Reset of one item: CAPTION in bold, HYPERLINK underlined in blue, others plain.
    struct Reset {
        int Index;
        bool Bold;
        TxlsFontUnderline Underline;
        TxlsColor Color;
    };
    // Only rows 0, 1 and 4 are reset one by one. Rows 2 and 3 stay green and italic, so that Reset
    // All still has something to change.
    const Reset resets[] = {{0, false, fulNone, clrBlack},
                            {1, true, fulNone, clrBlack},
                            {4, false, fulSingle, clrBlue}};
    for (const Reset& r : resets) {
        SCOPED_TRACE(r.Index);
        Focus(wizard->XLSPage->lstXLSOptions, r.Index);
        wizard->XLSPage->sbuXLSResetItem->click();
        EXPECT_EQ(bool(engine[r.Index]->Font.Style & xfsBold), r.Bold);
        EXPECT_FALSE(engine[r.Index]->Font.Style & xfsItalic);
        EXPECT_EQ(engine[r.Index]->Font.Underline, r.Underline);
        EXPECT_EQ(engine[r.Index]->Font.Color, r.Color);
        // The focus does not move after the reset, so the buttons must be refreshed by the reset
        // itself.
        EXPECT_EQ(wizard->XLSPage->sbuFontBold->isChecked(), r.Bold);
    }
    EXPECT_EQ(engine[2]->Font.Color, clrGreen);

    // Reset All asks first; Cancel keeps everything.
    wizard->ResetAnswer = false;
    wizard->XLSPage->sbuXLSResetAll->click();
    EXPECT_EQ(wizard->Question, QStringLiteral("This will reset all formats in the selected list. Continue?"));
    EXPECT_EQ(engine[2]->Font.Color, clrGreen);
    wizard->ResetAnswer = true;
    wizard->XLSPage->sbuXLSResetAll->click();
    // These two rows were still green until now. CAPTION and HYPERLINK, checked next, go back to
    // bold and to blue and not to a plain format.
    for (int i : {2, 3})
        EXPECT_EQ(engine[i]->Font.Color, clrBlack);
    EXPECT_TRUE(engine[1]->Font.Style & xfsBold);
    EXPECT_EQ(engine[4]->Font.Color, clrBlue);
    // The focus stays where it was.
    EXPECT_EQ(wizard->XLSPage->lstXLSOptions->FocusedNode()->Index(), 4);
}

TEST_F(ExportWizardXlsPage, OptionFormatsAndAdvancedTextsGoIntoTemplatesAndComeBack)
{
    ShowTab(wizard->XLSPage->tshXLSOptions);
    // Row 3 is FOOTER, so the underline and the alignment set here are looked for in FooterFormat
    // after the template is restored.
    Focus(wizard->XLSPage->lstXLSOptions, 3);
    wizard->XLSPage->sbuUnderlineDouble->click();
    wizard->XLSPage->sbuVerticalTop->click();
    wizard->XLSPage->edXLSPageHeader->setText(QStringLiteral("Orders"));
    wizard->XLSPage->edXLSPageFooter->setText(QStringLiteral("Page &P"));
    wizard->XLSPage->edXLSSheetTitle->setText(QStringLiteral("Data"));
    wizard->XLSPage->edXLSPageBackground->setText(QStringLiteral("paper.png"));
    wizard->XLSPage->chXLSAutoCalcColWidth->setChecked(false);
    // Button 2 is the strip by rows, as the check for ssRow below shows; the restored page must
    // stand on the same index.
    wizard->XLSPage->rgXLSStripStyle->ItemButton(2)->click();
    TExportEngine* e = wizard->GetEngine();
    EXPECT_EQ(e->XLSPageHeader, QStringLiteral("Orders"));
    EXPECT_EQ(e->XLSPageFooter, QStringLiteral("Page &P"));
    EXPECT_EQ(e->XLSSheetTitle, QStringLiteral("Data"));
    EXPECT_EQ(e->XLSPageBackground, QStringLiteral("paper.png"));
    EXPECT_FALSE(e->XLSAutoCalcColWidth);
    EXPECT_EQ(e->XLSStripType, TExportEnums::ssRow);
    ASSERT_TRUE(wizard->StoreTemplate(Path("t.exp")));

    TXLSWizard other;
    other.SetExportTypeIndex(aeXLS);
    ASSERT_TRUE(other.RestoreTemplate(Path("t.exp")));
    const TxlsFormat& footer = other.GetEngine()->XLSComponent()->Options().FooterFormat;
    EXPECT_EQ(footer.Font.Underline, fulDouble);
    EXPECT_EQ(footer.Alignment.Vertical, valTop);
    // Showing the tab and focusing the row loads the editors from the restored format, so the
    // button checks cover the page as well as the engine.
    other.XLSPage->pcXLSFormats->setCurrentWidget(other.XLSPage->tshXLSOptions);
    other.XLSPage->lstXLSOptions->SetFocusedNode(other.XLSPage->lstXLSOptions->Items(3));
    EXPECT_TRUE(other.XLSPage->sbuUnderlineDouble->isChecked());
    EXPECT_TRUE(other.XLSPage->sbuVerticalTop->isChecked());
    EXPECT_FALSE(other.XLSPage->sbuVerticalBottom->isChecked());
    EXPECT_EQ(other.XLSPage->edXLSPageHeader->text(), QStringLiteral("Orders"));
    EXPECT_EQ(other.XLSPage->edXLSSheetTitle->text(), QStringLiteral("Data"));
    EXPECT_EQ(other.XLSPage->edXLSPageBackground->text(), QStringLiteral("paper.png"));
    EXPECT_FALSE(other.XLSPage->chXLSAutoCalcColWidth->isChecked());
    EXPECT_EQ(other.XLSPage->rgXLSStripStyle->ItemIndex(), 2);
}

TEST_F(ExportWizardXlsPage, StripStylesAreAddedRemovedAndMovedWithTheirList)
{
    ShowTab(wizard->XLSPage->tshXLSStyles);
    // Empty: only Add and Load, and no editor.
    EXPECT_FALSE(wizard->XLSPage->tbtDelXLSStyle->isEnabled());
    EXPECT_FALSE(wizard->XLSPage->tbtUpXLSStyle->isEnabled());
    EXPECT_FALSE(wizard->XLSPage->tbtDownXLSStyle->isEnabled());
    EXPECT_FALSE(wizard->XLSPage->tbtSaveXLSStyle->isEnabled());
    EXPECT_TRUE(wizard->XLSPage->paXLSFormats->isHidden());
    // Add focuses the new style, so the size typed next goes to it. The sizes 8, 9 and 10 then
    // serve as marks that tell the styles apart after they are moved.
    for (int size : {8, 9, 10}) {
        wizard->XLSPage->tbtAddXLSStyle->click();
        wizard->XLSPage->cbXLSFontSize->setEditText(QString::number(size));
    }
    auto sizes = [this] {
        QList<int> out;
        for (int i = 0; i < Strips().Count(); ++i)
            out << Strips().Items(i).Font.Size;
        return out;
    };
    EXPECT_EQ(sizes(), QList<int>({8, 9, 10}));
    EXPECT_EQ(Captions(wizard->XLSPage->lstXLSStyles),
              QStringList({QStringLiteral("STYLE_1"), QStringLiteral("STYLE_2"), QStringLiteral("STYLE_3")}));
    EXPECT_FALSE(wizard->XLSPage->paXLSFormats->isHidden());
    // The newest style is the last row and has the focus, so it can move up but not down.
    EXPECT_FALSE(wizard->XLSPage->tbtDownXLSStyle->isEnabled());
    EXPECT_TRUE(wizard->XLSPage->tbtUpXLSStyle->isEnabled());

    struct Step {
        const char* Name;
        // A pointer to member, so that one table can name the button to click; it is applied to
        // the page with .* in the loop.
        QToolButton* TExportXLSPage::*Button;
        int FocusBefore;
        QList<int> Sizes;
        int FocusAfter;
    };
    // Each step starts from the list the one before it left: 8 9 10, then 9 8 10, 8 9 10, 8 9 and
    // 9. A moved style keeps the focus. After a removal the focus stays at the same index, or goes
    // to the new last row if that index is gone.
    const Step steps[] = {
        {"second up", &TExportXLSPage::tbtUpXLSStyle, 1, {9, 8, 10}, 0},
        {"first down", &TExportXLSPage::tbtDownXLSStyle, 0, {8, 9, 10}, 1},
        {"last removed", &TExportXLSPage::tbtDelXLSStyle, 2, {8, 9}, 1},
        {"first removed", &TExportXLSPage::tbtDelXLSStyle, 0, {9}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        Focus(wizard->XLSPage->lstXLSStyles, step.FocusBefore);
        ((*wizard->XLSPage).*step.Button)->click();
        EXPECT_EQ(sizes(), step.Sizes);
        ASSERT_NE(wizard->XLSPage->lstXLSStyles->FocusedNode(), nullptr);
        EXPECT_EQ(wizard->XLSPage->lstXLSStyles->FocusedNode()->Index(), step.FocusAfter);
        // The editor must show the style that has the focus now: after the first step that is row
        // 0 with size 9.
        EXPECT_EQ(wizard->XLSPage->cbXLSFontSize->currentText(), QString::number(step.Sizes[step.FocusAfter]));
        // Captions go by position, so the rows are numbered again from STYLE_1 after each move or
        // removal.
        for (int i = 0; i < wizard->XLSPage->lstXLSStyles->Count(); ++i)
            EXPECT_EQ(wizard->XLSPage->lstXLSStyles->Items(i)->Texts(0), QStringLiteral("STYLE_%1").arg(i + 1));
    }
    wizard->XLSPage->tbtDelXLSStyle->click();
    EXPECT_EQ(Strips().Count(), 0);
    EXPECT_TRUE(wizard->XLSPage->paXLSFormats->isHidden());
    EXPECT_FALSE(wizard->XLSPage->tbtSaveXLSStyle->isEnabled());
}

TEST_F(ExportWizardXlsPage, StyleFilesMatchTheGoldenFileAndLoadExactlyTheirStyles)
{
    ShowTab(wizard->XLSPage->tshXLSStyles);
    for (int i = 0; i < 3; ++i) {
        wizard->XLSPage->tbtAddXLSStyle->click();
        TxlsFormat& s = Strips().Items(i);
        // Each style gets its own mark: sizes 9, 10 and 11, a thin bottom border on the first,
        // bold on the second and solid yellow on the third. A style saved in the wrong place or
        // with a lost key changes the file.
        s.Font.Size = 9 + i;
        s.Font.Style = i == 1 ? xfsBold : 0;
        s.Fill.Background = i == 2 ? clrYellow : clrWhite;
        s.Fill.Pattern = i == 2 ? ptSolid : ptNone;
        s.Borders.Bottom.Style = i == 0 ? bstThin : bstNone;
    }
    // An existing file loses its other sections.
    {
        TQIniFile old(Path("strips.xst"));
        old.WriteString("Other", "Key", "1");
        // Writes the [Other] section to disk before the page saves over the same path, so there is
        // something for the save to drop.
        old.UpdateFile();
    }
    wizard->FileName = Path("strips.xst");
    wizard->XLSPage->tbtSaveXLSStyle->click();
    const QByteArray saved = ReadAll(Path("strips.xst"));
    // Compares the raw bytes, so the order of sections and keys and the line ends count as well as
    // the values.
    EXPECT_EQ(saved, ReadAll(QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/golden/strips.xst")));
    EXPECT_FALSE(saved.contains("[Other]"));

    TXLSWizard other;
    other.SetExportTypeIndex(aeXLS);
    other.XLSPage->pcXLSFormats->setCurrentWidget(other.XLSPage->tshXLSStyles);
    // Five styles against three in the file: the load must leave three, neither adding to the old
    // ones nor keeping the last two.
    for (int i = 0; i < 5; ++i)
        other.XLSPage->tbtAddXLSStyle->click();
    other.FileName = Path("strips.xst");
    other.XLSPage->tbtLoadXLSStyle->click();
    const TxlsFormats& loaded = other.GetEngine()->XLSComponent()->StripStyles();
    ASSERT_EQ(loaded.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TxlsFormat& a = Strips().Items(i);
        const TxlsFormat& b = loaded.Items(i);
        EXPECT_TRUE(a.Font.Equals(b.Font));
        EXPECT_EQ(a.Fill, b.Fill);
        EXPECT_EQ(a.Borders, b.Borders);
        EXPECT_EQ(a.Alignment, b.Alignment);
    }
    // Loaded styles take the number of their section, so XLS_STYLE_0 becomes STYLE_0, while styles
    // added by the button start at STYLE_1.
    EXPECT_EQ(Captions(other.XLSPage->lstXLSStyles),
              QStringList({QStringLiteral("STYLE_0"), QStringLiteral("STYLE_1"), QStringLiteral("STYLE_2")}));
    EXPECT_EQ(other.XLSPage->lstXLSStyles->FocusedNode(), other.XLSPage->lstXLSStyles->Items(0));
    EXPECT_TRUE(other.XLSPage->tbtSaveXLSStyle->isEnabled());
}

// A style file with a colour that is none is reported by file, key and text; the styles
// stay as they were, and a sound file loads after it.
TEST_F(ExportWizardXlsPage, AStyleFileWithAnUnknownColourIsReportedAndChangesNothing)
{
    {
        TQIniFile ini(Path("bad.xst"));
        ini.WriteInt(QStringLiteral("XLS_STYLE_0"), QStringLiteral("FontSize"), 12);
        // The section before this one is sound and has size 12. If it were taken before the bad
        // colour is found, the check for size 9 below would fail.
        ini.WriteWideString(QStringLiteral("XLS_STYLE_1"), QStringLiteral("FillBackground"), QStringLiteral("Mauve"));
        ini.UpdateFile();
        TQIniFile good(Path("good.xst"));
        good.WriteInt(QStringLiteral("XLS_STYLE_0"), QStringLiteral("FontSize"), 14);
        good.UpdateFile();
    }
    ShowTab(wizard->XLSPage->tshXLSStyles);
    wizard->XLSPage->tbtAddXLSStyle->click();
    wizard->XLSPage->cbXLSFontSize->setEditText(QStringLiteral("9"));
    wizard->FileName = Path("bad.xst");
    wizard->XLSPage->tbtLoadXLSStyle->click();
    // Both places marked %1 are filled by the single arg call, as the file is named twice in the
    // message.
    EXPECT_EQ(wizard->Errors,
              QStringList({QStringLiteral("The style file %1 cannot be loaded: FillBackground in "
                                          "[XLS_STYLE_1] of %1 is no colour: \"Mauve\"")
                               .arg(Path("bad.xst"))}));
    ASSERT_EQ(Strips().Count(), 1);
    EXPECT_EQ(Strips().Items(0).Font.Size, 9);
    // STYLE_1 is the caption the Add button gave; a style taken from the file would read STYLE_0.
    EXPECT_EQ(Captions(wizard->XLSPage->lstXLSStyles), QStringList({QStringLiteral("STYLE_1")}));

    wizard->FileName = Path("good.xst");
    wizard->XLSPage->tbtLoadXLSStyle->click();
    // The count is still 1, which is the earlier error, so the sound file added none. There was
    // one style before and there is one after, so it is the size 14 that shows the replacement.
    EXPECT_EQ(wizard->Errors.size(), 1);
    ASSERT_EQ(Strips().Count(), 1);
    EXPECT_EQ(Strips().Items(0).Font.Size, 14);
}

TEST_F(ExportWizardXlsPage, LoadingTakesOnlyStyleSectionsInFileOrder)
{
    {
        TQIniFile ini(Path("mixed.xst"));
        ini.WriteInt(QStringLiteral("XLS_STYLE_0"), QStringLiteral("FontSize"), 12);
        ini.WriteInt(QStringLiteral("Something"), QStringLiteral("FontSize"), 30);
        // Lower case and a gap in the numbers are both accepted: this section loads as STYLE_7.
        // The section above it has the same key but another name, and is passed over.
        ini.WriteInt(QStringLiteral("xls_style_7"), QStringLiteral("FontSize"), 14);
        ini.UpdateFile();
    }
    ShowTab(wizard->XLSPage->tshXLSStyles);
    wizard->XLSPage->tbtAddXLSStyle->click();
    wizard->FileName = Path("mixed.xst");
    wizard->XLSPage->tbtLoadXLSStyle->click();
    EXPECT_EQ(Captions(wizard->XLSPage->lstXLSStyles), QStringList({QStringLiteral("STYLE_0"), QStringLiteral("STYLE_7")}));
    // The style added before the load is gone: two sections give two styles, not three.
    EXPECT_EQ(Strips().Count(), 2);
    // A cancelled dialog loads nothing.
    wizard->FileName.clear();
    wizard->XLSPage->tbtLoadXLSStyle->click();
    EXPECT_EQ(Strips().Count(), 2);
}

} // namespace
} // namespace harlock
