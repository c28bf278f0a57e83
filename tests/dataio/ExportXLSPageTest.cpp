// The export wizard's XLS page on its own, over an engine of the test: it shows the
// engine's settings, writes a changed control into them at once (nothing while its owner
// reloads), lists the fields its owner gives, asks its owner for colours and answers, and
// adds, edits and deletes the sheet's extensions.
#include "dataio/export/ExportXLSPage.h"

#include "dataio/export/ExportEngine.h"
#include "exportkit/Halvane4XLS.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace harlock {
namespace {

// Sends real key strokes, so the edit reports each character as typed by a user. Clearing first
// keeps the old text from being extended.
void Type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Typed and ended with Return, as the edits that store when editing finishes want.
void Enter(QLineEdit* edit, const QString& text)
{
    Type(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Plays the owner of the page: it holds the engine and answers the page's questions from plain
// fields that a test sets beforehand.
class ExportXLSPage : public ::testing::Test {
public:
    // The page gets a function that returns the engine, not the engine itself.
    ExportXLSPage() : page([this] { return &engine; })
    {
        // Replaces the colour dialog and counts how often it is asked for. The activation handler
        // is left unused because no window opens.
        page.SelectXLSColorIndex = [this](uint8_t index, const std::function<void()>&) {
            ++ColorDialogs;
            // A negative answer plays a cancelled dialog and returns the index passed in; any
            // other value is the chosen palette index.
            return ColorAnswer < 0 ? index : uint8_t(ColorAnswer);
        };
        page.ConfirmResetAllXLSFormats = [this](const QString&) { return ResetAnswer; };
        // The returned Reloading is the fixture's flag, so a test can switch it between two edits.
        page.Reloading = [this] { return Reloading; };
    }
    THalvane4XLS* Xls() { return engine.XLSComponent(); }
    // The positions depend on whether charts are offered: Merged Cells is root 3 without them and
    // root 4 with them.
    TcxTreeListNode* Root(int index) const { return page.tlXLSExtensions->Items(index); }
    void Focus(TcxTreeList* list, int index) { list->SetFocusedNode(list->Items(index)); }

    // Declared before the page so that it is built first and destroyed last, since the page
    // reaches it through the function given in the constructor.
    TExportEngine engine;
    TExportXLSPage page;
    int ColorAnswer = -1;
    int ColorDialogs = 0;
    bool ResetAnswer = true;
    bool Reloading = false;
};

TEST_F(ExportXLSPage, ShowsTheEnginesSettingsAndWritesEachControlIntoItsOwn)
{
    // These settings go directly into the engine, so the controls can only know them from the load
    // below.
    engine.XLSPageHeader = QStringLiteral("Stock");
    engine.XLSPageFooter = QStringLiteral("Page &P");
    engine.XLSSheetTitle = QStringLiteral("Parts");
    engine.XLSPageBackground = QStringLiteral("/pictures/paper.png");
    engine.XLSAutoCalcColWidth = false;
    engine.XLSStripType = TExportEnums::ssRow;
    Xls()->StripStyles().Add();
    Xls()->StripStyles().Add();
    Xls()->Options().HeaderFormat.Font.Size = 14;
    Xls()->AddHyperlink().Title = QStringLiteral("Home");
    Xls()->MergedCells().Add() = {1, 1, 3, 1};
    page.ShowXLSAdvanced();
    page.LoadFromEngine();

    EXPECT_EQ(page.edXLSPageHeader->text(), QStringLiteral("Stock"));
    EXPECT_EQ(page.edXLSPageFooter->text(), QStringLiteral("Page &P"));
    EXPECT_EQ(page.edXLSSheetTitle->text(), QStringLiteral("Parts"));
    EXPECT_EQ(page.edXLSPageBackground->text(), QStringLiteral("/pictures/paper.png"));
    EXPECT_FALSE(page.chXLSAutoCalcColWidth->isChecked());
    // The index is compared with the enum value itself, so the group must list the strip types in
    // the order of the enum.
    EXPECT_EQ(page.rgXLSStripStyle->ItemIndex(), int(TExportEnums::ssRow));
    EXPECT_EQ(page.lstXLSStyles->Count(), 2);
    // The list has fixed rows, whatever the engine holds. The tests here use row 0 for the header
    // format, 3 for the footer and 4 for hyperlinks.
    EXPECT_EQ(page.lstXLSOptions->Count(), 5);
    // Without an owner's field list the page lists no field and offers no charts.
    EXPECT_EQ(page.lstXLSFields->Count(), 0);
    // Four roots because no charts are offered, which makes root 3 below the merged cells.
    ASSERT_EQ(page.tlXLSExtensions->Count(), 4);
    EXPECT_EQ(Root(0)->Items(0)->Texts(0), QStringLiteral("Home"));
    EXPECT_EQ(Root(3)->Count(), 1);
    // The header option item is its own copy of the engine's format.
    page.pcXLSFormats->setCurrentWidget(page.tshXLSOptions);
    // Focusing the row fills the font controls from the header format, whose size was set to 14
    // above.
    Focus(page.lstXLSOptions, 0);
    EXPECT_EQ(page.cbXLSFontSize->currentText(), QStringLiteral("14"));

    // Act works one control and Written tells whether the engine holds the new value. Written is
    // asked both before and after Act.
    struct TCase {
        const char* Name;
        std::function<void(TExportXLSPage&)> Act;
        std::function<bool(const TExportEngine&)> Written;
    };
    const TCase cases[] = {
        {"page header", [](TExportXLSPage& p) { Type(p.edXLSPageHeader, QStringLiteral("Parts list")); },
         [](const TExportEngine& e) { return e.XLSPageHeader == QStringLiteral("Parts list"); }},
        {"page footer", [](TExportXLSPage& p) { Type(p.edXLSPageFooter, QStringLiteral("&N")); },
         [](const TExportEngine& e) { return e.XLSPageFooter == QStringLiteral("&N"); }},
        {"sheet title", [](TExportXLSPage& p) { Type(p.edXLSSheetTitle, QStringLiteral("Sheet A")); },
         [](const TExportEngine& e) { return e.XLSSheetTitle == QStringLiteral("Sheet A"); }},
        {"background", [](TExportXLSPage& p) { Type(p.edXLSPageBackground, QStringLiteral("/b.png")); },
         [](const TExportEngine& e) { return e.XLSPageBackground == QStringLiteral("/b.png"); }},
        {"column widths", [](TExportXLSPage& p) { p.chXLSAutoCalcColWidth->click(); },
         [](const TExportEngine& e) { return e.XLSAutoCalcColWidth; }},
        {"strip type", [](TExportXLSPage& p) { p.rgXLSStripStyle->ItemButton(1)->click(); },
         [](const TExportEngine& e) { return e.XLSStripType == TExportEnums::ssCol; }},
        {"header option format",
         [](TExportXLSPage& p) {
             // The font buttons work on the focused row, so the header row is focused before Bold
             // is clicked.
             p.lstXLSOptions->SetFocusedNode(p.lstXLSOptions->Items(0));
             p.sbuFontBold->click();
         },
         [](const TExportEngine& e) {
             return bool(e.XLSComponent()->Options().HeaderFormat.Font.Style & xfsBold);
         }},
    };
    // The rows share one page and one engine, so the changes add up and the checks after the loop
    // can see whether one control disturbed another setting.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Proves that the new value was not there already. The column widths start as false and
        // the strip type as ssRow above for this reason.
        EXPECT_FALSE(c.Written(engine));
        c.Act(page);
        EXPECT_TRUE(c.Written(engine));
    }
    // The other settings kept what they had.
    EXPECT_EQ(Xls()->Options().HeaderFormat.Font.Size, 14);
    EXPECT_EQ(Xls()->StripStyles().Count(), 2);
    EXPECT_EQ(Xls()->Hyperlinks().Count(), 1);
}

TEST_F(ExportXLSPage, FieldFormatsFollowTheOwnersFieldListAndItsAnswers)
{
    const QStringList names = {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PRICE")};
    // Gives the engine one format per field name, which the lookup by name below relies on.
    Xls()->FieldFormats().AssignNames(names);
    // The two lists match by position: the page shows the caption, while the format is found by
    // the field name. Row 2 shows "Price" and edits PRICE.
    page.XLSFields = [&names](QStringList& fields, QStringList& captions) {
        fields = names;
        captions = {QStringLiteral("Number"), QStringLiteral("Name"), QStringLiteral("Price")};
    };
    // Added before any format is edited, so that the italic click further down has an existing
    // hyperlink to reach.
    Xls()->AddHyperlink();
    page.LoadFromEngine();
    ASSERT_EQ(page.lstXLSFields->Count(), 3);
    EXPECT_EQ(page.lstXLSFields->Items(0)->Texts(0), QStringLiteral("Number"));
    EXPECT_EQ(page.lstXLSFields->Items(2)->Texts(0), QStringLiteral("Price"));

    TxlsFieldFormats& formats = Xls()->FieldFormats();
    // Looks the format up anew on each call, so no reference is kept over Reset All. The name must
    // be one of the three assigned above.
    auto format = [&](const char* name) -> TxlsFieldFormat& {
        return formats.Items(formats.IndexOfField(QLatin1String(name)));
    };
    Focus(page.lstXLSFields, 2);
    page.sbuFontBold->click();
    page.rgXLSFunction->ItemButton(1)->click();
    // Set before the click, because the default of -1 would return the present colour and nothing
    // would change.
    ColorAnswer = clrRed;
    page.sbuFontColor->click();
    EXPECT_EQ(ColorDialogs, 1);
    EXPECT_TRUE(format("PRICE").Font.Style & xfsBold);
    EXPECT_EQ(format("PRICE").Aggregate, aggSum);
    EXPECT_EQ(format("PRICE").Font.Color, clrRed);
    EXPECT_FALSE(format("NAME").Font.Style & xfsBold);
    // Neither field was focused, so their colours must still be equal. A colour written to the
    // wrong one of them would break this.
    EXPECT_EQ(format("NAME").Font.Color, format("ID").Font.Color);

    // While the owner reloads its texts an edit writes nothing.
    Focus(page.lstXLSFields, 1);
    // The flag is up only for this one edit and is lowered again before the check, so that the
    // later edits are stored.
    Reloading = true;
    page.cbXLSFont->setEditText(QStringLiteral("Courier"));
    Reloading = false;
    EXPECT_NE(format("NAME").Font.Name, QStringLiteral("Courier"));

    // The hyperlink option's format goes into every hyperlink at once.
    page.pcXLSFormats->setCurrentWidget(page.tshXLSOptions);
    Focus(page.lstXLSOptions, 4);
    page.sbuFontItalic->click();
    EXPECT_TRUE(Xls()->Options().HyperlinkFormat.Font.Style & xfsItalic);
    // Each hyperlink carries a format of its own, so changing the option is not enough: it must
    // also be written to the one added earlier.
    EXPECT_TRUE(Xls()->Hyperlinks().Items(0).Format.Font.Style & xfsItalic);

    // Reset All asks the owner: refused, the fields keep their formats; agreed, they reset
    // and keep their fields.
    page.pcXLSFormats->setCurrentWidget(page.tshXLSFields);
    // The refusal is tried first, while PRICE is still bold and there is something to lose.
    ResetAnswer = false;
    page.sbuXLSResetAll->click();
    EXPECT_TRUE(format("PRICE").Font.Style & xfsBold);
    ResetAnswer = true;
    page.sbuXLSResetAll->click();
    EXPECT_FALSE(format("PRICE").Font.Style & xfsBold);
    // Only the formatting may go. The lookup in format() also needs the field names to survive the
    // reset.
    EXPECT_EQ(format("PRICE").FieldName, QStringLiteral("PRICE"));
    EXPECT_EQ(formats.Count(), 3);
}

TEST_F(ExportXLSPage, FontButtonGroupsShowOneValueAndAClickAgainClearsAnOptionalOne)
{
    page.LoadFromEngine();
    page.pcXLSFormats->setCurrentWidget(page.tshXLSOptions);
    // Row 3 is the footer format, the same one that is read through the reference below.
    Focus(page.lstXLSOptions, 3);
    // A reference to the engine's own format, so Value sees the effect of each click without
    // fetching it again.
    const TxlsFormat& footer = Xls()->Options().FooterFormat;
    struct TCase {
        const char* Name;
        std::vector<QToolButton*> Buttons;
        std::function<int()> Value;
        std::vector<int> Values; // by button
        int None;                // after a second click on the same button
    };
    // None is the value without a choice, such as fulNone or halGeneral. The vertical group has no
    // such state, so its None is valBottom, the value of its own last button.
    const TCase cases[] = {
        {"underline",
         {page.sbuUnderlineSingle, page.sbuUnderlineSingleAccounting, page.sbuUnderlineDouble,
          page.sbuUnderlineDoubleAccounting},
         [&] { return int(footer.Font.Underline); },
         {fulSingle, fulSingleAccounting, fulDouble, fulDoubleAccounting},
         fulNone},
        {"horizontal",
         {page.sbuHorizontalLeft, page.sbuHorizontalCenter, page.sbuHorizontalRight, page.sbuHorizontalFill},
         [&] { return int(footer.Alignment.Horizontal); },
         {halLeft, halCenter, halRight, halFill},
         halGeneral},
        // One of the three is always down.
        {"vertical",
         {page.sbuVerticalTop, page.sbuVerticalCenter, page.sbuVerticalBottom},
         [&] { return int(footer.Alignment.Vertical); },
         {valTop, valCenter, valBottom},
         valBottom},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The buttons are clicked one after another without clearing in between, so each click
        // must also release the button before it.
        for (size_t i = 0; i < c.Buttons.size(); ++i) {
            c.Buttons[i]->click();
            EXPECT_EQ(c.Value(), c.Values[i]);
            for (size_t j = 0; j < c.Buttons.size(); ++j)
                EXPECT_EQ(c.Buttons[j]->isChecked(), i == j) << i << " " << j;
        }
        // The last button is still down from the loop, so this is its second click:
        // fulDoubleAccounting goes back to fulNone, halFill to halGeneral, and valBottom stays.
        c.Buttons.back()->click();
        EXPECT_EQ(c.Value(), c.None);
        // Only the vertical group has None equal to its last value, so there the last button stays
        // down. In the other two groups no button may be down.
        for (QToolButton* b : c.Buttons)
            EXPECT_EQ(b->isChecked(), c.None == c.Values.back() && b == c.Buttons.back());
    }
}

TEST_F(ExportXLSPage, ExtensionsAreAddedEditedAndDeletedThroughTheTree)
{
    // Set before the load, as the tree gets its Charts root only when charts are offered.
    page.OffersCharts = true;
    // This function and the next one are inverses: "Quantity" becomes QTY and QTY becomes
    // "Quantity", while other texts pass unchanged.
    page.FieldNameOfLabel = [](const QString& label) {
        return label == QLatin1String("Quantity") ? QStringLiteral("QTY") : label;
    };
    page.LabelOfFieldName = [](const QString& name) {
        return name == QLatin1String("QTY") ? QStringLiteral("Quantity") : name;
    };
    page.FillXLSChartColumns({QStringLiteral("Quantity"), QStringLiteral("Name")});
    page.LoadFromEngine();
    page.pcXLS->setCurrentWidget(page.tshXLSExtensions);
    QStringList roots;
    for (int i = 0; i < page.tlXLSExtensions->Count(); ++i)
        roots << Root(i)->Texts(0);
    // The rows below address the roots by index, so a different order has to stop the test here.
    ASSERT_EQ(roots, QStringList({QStringLiteral("Hyperlinks"), QStringLiteral("Notes"), QStringLiteral("Charts"),
                                  QStringLiteral("Cells"), QStringLiteral("Merged Cells")}));

    // One row takes one kind of extension through adding, editing and deleting. Root is the index
    // of its top node and Editor the page that must come up for it.
    struct TCase {
        const char* Name;
        int Root;
        QWidget* Editor;
        std::function<int(THalvane4XLS&)> Count;
        std::function<void(TExportXLSPage&)> Edit;
        std::function<bool(THalvane4XLS&)> Edited;
    };
    const TCase cases[] = {
        {"hyperlink", 0, page.tshXLSHyperlinks, [](THalvane4XLS& x) { return x.Hyperlinks().Count(); },
         [](TExportXLSPage& p) { Type(p.edXLSHyperlinkTarget, QStringLiteral("https://example.org/")); },
         [](THalvane4XLS& x) { return x.Hyperlinks().Items(0).Target == QStringLiteral("https://example.org/"); }},
        {"note", 1, page.tshXLSNotes, [](THalvane4XLS& x) { return x.Notes().Count(); },
         [](TExportXLSPage& p) { p.mmXLSNoteLines->setPlainText(QStringLiteral("one\ntwo")); },
         [](THalvane4XLS& x) {
             // The text is split at the line break, so "one\ntwo" is stored as two lines.
             return x.Notes().Items(0).Lines == QStringList({QStringLiteral("one"), QStringLiteral("two")});
         }},
        {"chart", 2, page.tshXLSCharts, [](THalvane4XLS& x) { return x.Charts().Count(); },
         [](TExportXLSPage& p) {
             p.rbXLSChartCategoryLabelColumn->click();
             // The position is looked up by the label because the box was filled with labels.
             // Without that label findText would give -1 and select nothing.
             p.cbXLSChartCategoryLabelColumn->setCurrentIndex(
                 p.cbXLSChartCategoryLabelColumn->findText(QStringLiteral("Quantity")));
         },
         // The list shows the label; the chart keeps the field name.
         [](THalvane4XLS& x) { return x.Charts().Items(0).CategoryLabelsColumn == QStringLiteral("QTY"); }},
        {"cell", 3, page.tshXLSCells, [](THalvane4XLS& x) { return x.Cells().Count(); },
         [](TExportXLSPage& p) { Enter(p.edXLSCellCol, QStringLiteral("4")); },
         [](THalvane4XLS& x) { return x.Cells().Items(0).Col == 4; }},
        {"merged cells", 4, page.tshXLSMergedCells, [](THalvane4XLS& x) { return x.MergedCells().Count(); },
         [](TExportXLSPage& p) { Enter(p.edXLSMergedCellsLastRow, QStringLiteral("9")); },
         [](THalvane4XLS& x) { return x.MergedCells().Items(0).LastRow == 9; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Focusing the root is enough to bring up its editor, before any item of that kind exists.
        page.tlXLSExtensions->SetFocusedNode(Root(c.Root));
        EXPECT_EQ(page.pcXLSExtensions->currentWidget(), c.Editor);
        page.tbtAddXLSExtension->click();
        // Stops before the edit, because Edited reads item 0 of the collection.
        ASSERT_EQ(c.Count(*Xls()), 1);
        // The new item must have the focus, since the edit and the delete that follow both apply
        // to the focused item.
        ASSERT_EQ(page.tlXLSExtensions->FocusedNode(), Root(c.Root)->Items(0));
        c.Edit(page);
        EXPECT_TRUE(c.Edited(*Xls()));
        page.tbtDelXLSExtension->click();
        // The item has to leave both the engine and the tree, or the two would no longer match.
        EXPECT_EQ(c.Count(*Xls()), 0);
        EXPECT_EQ(Root(c.Root)->Count(), 0);
    }

    // A chart's column shows as its label when the chart is shown.
    page.tlXLSExtensions->SetFocusedNode(Root(2));
    page.tbtAddXLSExtension->click();
    // Written past the page, so the editor does not know about it yet.
    Xls()->Charts().Items(0).CategoryLabelsColumn = QStringLiteral("QTY");
    // Going to the root and back to the item makes the editor read the chart again, which is when
    // QTY is turned into its label.
    page.tlXLSExtensions->SetFocusedNode(Root(2));
    page.tlXLSExtensions->SetFocusedNode(Root(2)->Items(0));
    EXPECT_EQ(page.cbXLSChartCategoryLabelColumn->currentText(), QStringLiteral("Quantity"));
}

} // namespace
} // namespace harlock
