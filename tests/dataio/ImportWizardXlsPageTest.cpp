// The import wizard's Excel 97-2003 page over a memory destination: the sheet previews,
// ranges picked by clicks on column letters, row numbers and cells with Ctrl and Shift,
// the painted highlights, Auto Fill, the range actions and the range dialog.
#include "dataio/import/IBDataImportF.h"
#include "dataio/import/ImportXLSRangeEditF.h"
#include "platform/db/MemData.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/dataio/ImportRangesBook.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using sorrel::TMapRange;

// Every test starts with the wizard already standing on its Excel options page, with a workbook
// loaded and a six-field destination attached. Helpers drive the page as a user would, through
// clicks, keys and focus, and read its state back as text, so expectations compare range strings
// such as "[Sheet1]B2-B3;". Message boxes are closed by a hook and their texts kept in Messages.
class ImportWizardXlsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        const test::TRangesBook& book = test::RangesBook();
        // A fatal failure in SetUp makes the framework skip the test body but still run TearDown,
        // so TearDown has to cope with a wizard that was never created.
        ASSERT_TRUE(book.Error.isEmpty()) << book.Error.toStdString();
        // The order matters: tests address fields by position, so NAME is 0, QTY is 1, DAY is 2
        // and TOTAL is 5.
        for (const char* name : {"NAME", "QTY", "DAY", "AT", "OK", "TOTAL"})
            ds.AddField(QLatin1String(name), ftString, 20);
        ds.Open();
        // Without this hook a message box would wait for a user. It notes the text and closes the
        // box from a zero timer, so the closing happens in the event loop and not inside the hook.
        // Passing the box as the timer's context drops the call if the box is destroyed first.
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                Messages << box->MessageLabel()->text();
                QTimer::singleShot(0, box, [box] { box->done(mrOk); });
            }
        };
        wizard = std::make_unique<TfmIBDataImport>();
        wizard->AfterConstruction();
        wizard->UseDestination(&ds, false, QStringLiteral("T"));
        // Fixed formats keep the preview texts independent of the machine's locale. The cell
        // expectations "2024-02-05" and "18:05" rest on them, and they are set before the wizard
        // moves on to the preview page.
        TImportFormats* formats = wizard->Engine()->Formats();
        formats->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        formats->ShortTimeFormat = QStringLiteral("hh:nn");
        formats->DateSeparator = QLatin1Char('-');
        formats->TimeSeparator = QLatin1Char(':');
        wizard->ImportTypeChanged(itXLS);
        wizard->edFileName->setText(book.File);
        wizard->resize(1000, 640);
        wizard->show();
        wizard->Next();
        // Next can refuse to move and report why in a box that the hook has already closed, so the
        // collected texts are printed with the failure.
        ASSERT_EQ(wizard->ActivePageIndex(), ipXLSOptions) << Messages.join('|').toStdString();
        // Lets the pending show and layout events run, because the clicks below depend on the
        // grid's real cell positions.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard goes first, while the hook is still in place to catch a box. The hook
        // captures this fixture, so it must be replaced before the fixture is destroyed.
        wizard.reset();
        MessageFormShowHook = SavedHook;
    }

    // The default is the first sheet whatever tab is showing; Click, Enter and Painted use the
    // active grid instead.
    QTableView* Grid(int sheet = 0) const { return wizard->XLSPage->Grid(sheet); }
    // Row 0 and column 0 are the column letters and row numbers, held as ordinary cells of the
    // model. Click(0, 3) therefore hits the letter C, Click(2, 0) the row number 2, and Click(2,
    // 3) the cell C2.
    void Click(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView* grid = wizard->XLSPage->ActiveGrid();
        const QRect rect = grid->visualRect(grid->model()->index(row, col));
        // An invalid or hidden cell has an empty rectangle. The assertion leaves only this helper,
        // so the calling test goes on after the recorded failure.
        ASSERT_FALSE(rect.isEmpty()) << row << "," << col;
        // visualRect gives viewport coordinates, so the mouse event goes to the viewport and not
        // to the table view itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void Enter() { QTest::keyClick(wizard->XLSPage->ActiveGrid(), Qt::Key_Return); }
    // The focused field is the one that receives picked ranges and whose ranges fill the range
    // list, so tests call this before they click.
    void FocusField(int index)
    {
        wizard->XLSPage->tlXLSFields->SetFocusedNode(wizard->XLSPage->tlXLSFields->Items(index));
    }
    // Each range in the text ends with a semicolon and an unmapped field gives an empty string,
    // which lets tests compare a whole field at once.
    std::string FieldRanges(int index) const
    {
        return wizard->XLSPage->FieldMap(index)->AsString().toStdString();
    }
    // Reads the visible list and not the field's map, so a test can show that the two agree.
    std::vector<std::string> RangeRows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < wizard->XLSPage->tlXLSRanges->Count(); ++i)
            rows.push_back(wizard->XLSPage->tlXLSRanges->Items(i)->Texts(0).toStdString());
        return rows;
    }
    // Ranges still being picked with Ctrl or Shift, which belong to no field until they are
    // committed.
    std::string Pending() const { return wizard->XLSPage->Pending().AsString().toStdString(); }
    // The colour of a cell's corner away from its text, as painted.
    QColor Painted(int row, int col)
    {
        QTableView* grid = wizard->XLSPage->ActiveGrid();
        grid->viewport()->repaint();
        const QImage image = grid->viewport()->grab().toImage();
        const QRect rect = grid->visualRect(grid->model()->index(row, col));
        return image.pixelColor(rect.right() - 3, rect.top() + 2);
    }

    // Declared before the wizard that is given its address, so it is destroyed after it.
    TdxMemData ds;
    std::unique_ptr<TfmIBDataImport> wizard;
    QStringList Messages;
    // Initialised when the fixture is constructed, which is before SetUp replaces the hook;
    // assigning it later would save the test's own hook.
    std::function<void(QWidget*)> SavedHook = MessageFormShowHook;
};

// Reads the models directly, so the second sheet is checked without its tab being shown. Sheet1's
// last column is AN, which is 1 * 26 + 14 = 40, and the row-number column makes 41. Sheet2 is
// narrower, so it gets the minimum of 27: the row numbers and A to Z.
TEST_F(ImportWizardXlsPage, EverySheetHasATabWithItsCellsAsTheImportFormatsShowThem)
{
    ASSERT_EQ(wizard->XLSPage->pcXLSFile->count(), 2);
    EXPECT_EQ(wizard->XLSPage->SheetNames(), (QStringList{"Sheet1", "Sheet2"}));
    QAbstractItemModel* sheet1 = Grid(0)->model();
    QAbstractItemModel* sheet2 = Grid(1)->model();
    // One row and column more than the sheet holds, at least 31 rows and 27 columns.
    EXPECT_EQ(sheet1->rowCount(), 31);
    EXPECT_EQ(sheet1->columnCount(), 41);
    EXPECT_EQ(sheet2->rowCount(), 31);
    EXPECT_EQ(sheet2->columnCount(), 27);
    EXPECT_EQ(Grid(0)->property("Tag").toInt(), TImportXLSPage::kGridTag);
    EXPECT_EQ(Grid(0)->columnWidth(0), 24);
    EXPECT_EQ(Grid(0)->columnWidth(1), 64);
    EXPECT_EQ(Grid(0)->rowHeight(1), 16);
    // Row and Col count the header cells, so {2, 3} is C2. The table covers the empty corner, both
    // kinds of header, text, number, date, time, Boolean values, and the blank row after Sheet1's
    // four rows of data.
    const struct {
        QAbstractItemModel* Model;
        int Row, Col;
        const char* Text;
    } cells[] = {
        {sheet1, 0, 0, ""},           {sheet1, 0, 1, "A"},
        {sheet1, 0, 40, "AN"},        {sheet1, 1, 0, "1"},
        {sheet1, 30, 0, "30"},        {sheet1, 1, 1, "NAME"},
        {sheet1, 2, 1, "Ann"},        {sheet1, 2, 2, "3"},
        {sheet1, 2, 3, "2024-02-05"}, {sheet1, 3, 4, "18:05"},
        {sheet1, 4, 4, "00:45"},      {sheet1, 2, 5, "true"},
        {sheet1, 3, 5, "false"},      {sheet1, 4, 6, "15"},
        {sheet1, 4, 40, "440"},       {sheet1, 5, 1, ""},
        {sheet2, 2, 1, "Rome"},       {sheet2, 2, 2, "2"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.Model->index(c.Row, c.Col).data().toString(), QLatin1String(c.Text))
            << c.Row << "," << c.Col;
}

// Shows when a pick reaches the field. A plain click on a letter or row number commits at once,
// while a plain click on a cell only sets the anchor for a later Shift. Ctrl and Shift collect
// pending ranges that Enter commits and Escape drops. Each case therefore expects text either in
// Pending or in Field, or in neither.
TEST_F(ImportWizardXlsPage, ClicksInThePreviewGiveTheFocusedFieldItsRanges)
{
    const struct {
        const char* Name;
        std::function<void()> Clicks;
        const char* Pending;
        const char* Field;
        // Needed for one case: Ctrl twice on the same letter leaves nothing pending, yet the page
        // is still in its multiple-pick mode.
        bool Multi = false; // still picking with Ctrl or Shift
    } cases[] = {
        {"letters of C", [&] { Click(0, 3); }, "", "[Sheet1]C-COLFINISH;"},
        {"row number 2", [&] { Click(2, 0); }, "", "[Sheet1]2-ROWFINISH;"},
        {"Ctrl twice on B",
         [&] {
             // The second Ctrl click takes the column out again, so the pending list ends empty.
             Click(0, 2, Qt::ControlModifier);
             Click(0, 2, Qt::ControlModifier);
         },
         "", "", true},
        {"Ctrl on B and D",
         [&] {
             Click(0, 2, Qt::ControlModifier);
             Click(0, 4, Qt::ControlModifier);
         },
         "[Sheet1]B-COLFINISH;[Sheet1]D-COLFINISH;", ""},
        {"Ctrl on two cells of B, then Enter",
         [&] {
             // B2 and B3 touch and come out as one range, B2-B3, not as two cells.
             Click(2, 2, Qt::ControlModifier);
             Click(3, 2, Qt::ControlModifier);
             Enter();
         },
         "", "[Sheet1]B2-B3;"},
        {"Ctrl on a pending cell removes it",
         [&] {
             // B2, B3 and B4 are picked, then B3 is clicked again. Taking the middle cell out
             // leaves two separate ranges, B2 and B4.
             Click(2, 2, Qt::ControlModifier);
             Click(3, 2, Qt::ControlModifier);
             Click(4, 2, Qt::ControlModifier);
             Click(3, 2, Qt::ControlModifier);
         },
         "[Sheet1]B2;[Sheet1]B4;", ""},
        {"Shift from the anchor down the column",
         [&] {
             Click(2, 3);
             Click(4, 3, Qt::ShiftModifier);
         },
         "[Sheet1]C2-C4;", ""},
        {"a second Shift from the anchor replaces the first",
         [&] {
             // The anchor stays at C2 through both Shift clicks, so the second one shrinks C2-C4
             // to C2-C3 and does not start from C4.
             Click(2, 3);
             Click(4, 3, Qt::ShiftModifier);
             Click(3, 3, Qt::ShiftModifier);
         },
         "[Sheet1]C2-C3;", ""},
        {"Shift along the row, then Enter",
         [&] {
             Click(3, 2);
             Click(3, 4, Qt::ShiftModifier);
             Enter();
         },
         "", "[Sheet1]B3-D3;"},
        {"Shift off the anchor's row and column cancels",
         [&] {
             // The anchor is C3 and the Shift click lands on E5, which shares neither its row nor
             // its column, so no straight range exists. The cell picked earlier with Ctrl is gone
             // as well.
             Click(2, 2, Qt::ControlModifier);
             Click(3, 3);
             Click(5, 5, Qt::ShiftModifier);
         },
         "", ""},
        {"Shift on column letters from the anchor's column",
         [&] {
             // The anchor is a cell, B2, but the Shift click is on the letter D. The result is a
             // whole column each for B, C and D, not one range across them.
             Click(2, 2);
             Click(0, 4, Qt::ShiftModifier);
         },
         "[Sheet1]B-COLFINISH;[Sheet1]C-COLFINISH;[Sheet1]D-COLFINISH;", ""},
        {"Shift after Ctrl cells along the anchor's column moves the last range's end",
         [&] {
             // The plain click on B2 adds nothing. The Ctrl clicks collect B3 and B4, and Shift on
             // B6 stretches that range to B3-B6, so its start stays at B3 and B2 is left out.
             Click(2, 2);
             Click(3, 2, Qt::ControlModifier);
             Click(4, 2, Qt::ControlModifier);
             Click(6, 2, Qt::ShiftModifier);
         },
         "[Sheet1]B3-B6;", ""},
        {"Escape cancels",
         [&] {
             Click(2, 2, Qt::ControlModifier);
             QTest::keyClick(wizard->XLSPage->ActiveGrid(), Qt::Key_Escape);
         },
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one page, so both the stored ranges and any pending picks of the
        // previous case have to be dropped. Several cases deliberately end with picks still
        // pending.
        wizard->XLSPage->ClearAll();
        wizard->XLSPage->CancelPending();
        FocusField(1);
        c.Clicks();
        EXPECT_EQ(Pending(), c.Pending);
        // Multiple-pick mode is expected whenever something is pending. After Enter, Escape or a
        // cancelling Shift it must be off again.
        EXPECT_EQ(wizard->XLSPage->MultiSelect(), *c.Pending != 0 || c.Multi);
        EXPECT_EQ(FieldRanges(1), c.Field);
        EXPECT_EQ(FieldRanges(0), "") << "only the focused field";
        // Each row's text carries its own semicolon, so the joined rows must equal the field's
        // text, including when both are empty.
        std::string rows;
        for (const std::string& r : RangeRows())
            rows += r;
        EXPECT_EQ(rows, c.Field);
    }
    // A range picked on the second sheet names it.
    wizard->XLSPage->pcXLSFile->setCurrentIndex(1);
    // The last case ended with Escape and left QTY empty, so the map built below holds NAME alone.
    FocusField(0);
    Click(0, 1);
    EXPECT_EQ(FieldRanges(0), "[Sheet2]A-COLFINISH;");
    QStringList map;
    wizard->BuildMap(itXLS, map);
    // Fields without ranges are left out of the map, and a single mapped field is enough for the
    // wizard to go on.
    EXPECT_EQ(map, QStringList{"NAME=[Sheet2]A-COLFINISH;"});
    EXPECT_TRUE(wizard->CanGoNext());
}

// Compares painted pixels, because skipping rows or columns changes only what is shown as picked
// and not the field's range. Column B is given to the first field, then the skip counts are varied
// around its cells.
TEST_F(ImportWizardXlsPage, HighlightsAndPendingCellsArePaintedAndSkippedRowsAreNot)
{
    // Taken from C2 before anything is picked, as the plain cell colour that later checks compare
    // with.
    const QColor base = Painted(2, 3);
    Click(0, 2);
    ASSERT_EQ(FieldRanges(0), "[Sheet1]B-COLFINISH;");
    const QColor green = TImportXLSPage::HighlightColor();
    const QColor blue = TImportXLSPage::PendingColor();
    // A skip count of n removes the highlight from the first n rows or columns. With one row
    // skipped B1 is plain and B2 green; with two columns skipped B2 is plain, with one it is
    // green. Row 12 shows that an open-ended column is painted past the data.
    const struct {
        int SkipRows, SkipCols;
        int Row, Col;
        QColor Expected;
    } cases[] = {
        {0, 0, 1, 2, green}, {0, 0, 12, 2, green}, {0, 0, 2, 3, base}, {1, 0, 1, 2, base},
        {1, 0, 2, 2, green}, {3, 0, 3, 2, base},   {0, 2, 2, 2, base}, {0, 1, 2, 2, green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.SkipRows << "/" << c.SkipCols << " at " << c.Row
                                        << "," << c.Col);
        wizard->XLSPage->edXLSSkipRows->setValue(c.SkipRows);
        wizard->XLSPage->edXLSSkipCols->setValue(c.SkipCols);
        EXPECT_EQ(Painted(c.Row, c.Col), c.Expected);
    }
    EXPECT_EQ(wizard->Engine()->XLSSkipRows, 0);
    // The last case left one column skipped.
    wizard->XLSPage->edXLSSkipCols->setValue(0);
    // While cells are pending, they alone are painted.
    Click(3, 4, Qt::ControlModifier);
    EXPECT_EQ(Painted(3, 4), blue);
    EXPECT_EQ(Painted(3, 2), base);
    // Committing D3 adds it to the field's existing column B, so both are green again once nothing
    // is pending.
    Enter();
    EXPECT_EQ(Painted(3, 4), green);
    EXPECT_EQ(Painted(3, 2), green);
    // The other sheet shows nothing of the first one's ranges.
    wizard->XLSPage->pcXLSFile->setCurrentIndex(1);
    EXPECT_EQ(Painted(2, 2), base);
}

// Fields are filled in order until either the fields or the sheet's columns or rows run out.
// Sheet1 has more columns than the six fields, so all are mapped, but only four rows, so the last
// two fields stay empty. The cases run over each other's results, so the empty entries also show
// that older ranges are removed.
TEST_F(ImportWizardXlsPage, AutoFillGivesEachFieldAColumnOrARowOfTheActiveSheet)
{
    const struct {
        int Sheet;
        bool Cols;
        std::vector<std::string> Expected;
    } cases[] = {
        {0,
         true,
         {"[Sheet1]A-COLFINISH;", "[Sheet1]B-COLFINISH;", "[Sheet1]C-COLFINISH;",
          "[Sheet1]D-COLFINISH;", "[Sheet1]E-COLFINISH;", "[Sheet1]F-COLFINISH;"}},
        {0,
         false,
         {"[Sheet1]1-ROWFINISH;", "[Sheet1]2-ROWFINISH;", "[Sheet1]3-ROWFINISH;",
          "[Sheet1]4-ROWFINISH;", "", ""}},
        {1, true, {"[Sheet2]A-COLFINISH;", "[Sheet2]B-COLFINISH;", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Sheet << (c.Cols ? " cols" : " rows"));
        wizard->XLSPage->pcXLSFile->setCurrentIndex(c.Sheet);
        // Starting from another field makes the move of the focus back to the first one visible.
        FocusField(3);
        (c.Cols ? wizard->XLSPage->buXLSAutoFillCols : wizard->XLSPage->buXLSAutoFillRows)->click();
        std::vector<std::string> got;
        for (int i = 0; i < 6; ++i)
            got.push_back(FieldRanges(i));
        EXPECT_EQ(got, c.Expected);
        EXPECT_EQ(wizard->XLSPage->tlXLSFields->FocusedNode(), wizard->XLSPage->tlXLSFields->Items(0));
        EXPECT_EQ(RangeRows(), std::vector<std::string>{c.Expected[0]});
    }
    // The first button empties only the focused field, which Auto Fill left at field 0; the second
    // empties every field. With nothing mapped, CanGoNext answers false without a message box.
    wizard->XLSPage->buXLSClearRanges->click();
    EXPECT_EQ(FieldRanges(0), "");
    EXPECT_NE(FieldRanges(1), "");
    wizard->XLSPage->buXLSClearAll->click();
    EXPECT_EQ(FieldRanges(1), "");
    EXPECT_FALSE(wizard->CanGoNext());
    EXPECT_TRUE(Messages.isEmpty());
}

// Uses a page of its own, because the fixture's page already has a workbook. The field list is
// filled first, so the missing sheet and not an empty list is what the call meets.
TEST_F(ImportWizardXlsPage, AutoFillWithoutASheetIsAWrongFormat)
{
    // A page that read no workbook.
    TImportXLSPage other;
    other.FillFields({QStringLiteral("A")});
    try {
        other.AutoFillCols();
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Wrong file format"));
    }
    EXPECT_THROW(other.AutoFillRows(), Exception);
}

// Runs the actions on one field's list, with a hook in place of the range dialog. The steps build
// on each other: the ranges added first are then moved, edited and deleted, so changing an early
// step shifts the later expectations.
TEST_F(ImportWizardXlsPage, RangeActionsAddEditDeleteAndMoveTheFieldsRanges)
{
    QList<TMapRange> offered;
    QStringList sheets;
    // Each hook call uses up one column, including a cancelled one. The first three adds give B, C
    // and D, the cancelled add takes 5, and the add for Sheet2 therefore gets 6, which is F.
    int nextCol = 2;
    bool accept = true;
    QString otherSheet;
    wizard->XLSPage->EditRangeHook = [&](TMapRange& range, const QStringList& names) {
        // The range is copied before the hook changes it, so offered holds what the page proposed
        // and not what was accepted.
        offered.append(TMapRange());
        offered.last().Assign(range);
        offered.last().SheetKind = range.SheetKind;
        sheets = names;
        range.StartCol = range.FinishCol = nextCol++;
        if (!otherSheet.isEmpty()) {
            range.SheetName = otherSheet;
            // The number is cleared so that it does not go on naming the sheet the page proposed.
            range.SheetNumber = 0;
        }
        range.Update();
        return accept;
    };
    FocusField(2);
    wizard->XLSPage->UpdateActions();
    EXPECT_TRUE(wizard->XLSPage->aAddRange->isEnabled());
    EXPECT_FALSE(wizard->XLSPage->aEditRange->isEnabled());
    // The second sheet is made active so that the proposed range can be told from one that
    // defaults to the first.
    wizard->XLSPage->pcXLSFile->setCurrentIndex(1);
    wizard->XLSPage->aAddRange->trigger();
    ASSERT_EQ(offered.size(), 1);
    // A new range: column A of the active sheet, both ends following the data.
    const TMapRange& fresh = offered[0];
    EXPECT_EQ(fresh.StartCol, 1);
    EXPECT_EQ(fresh.FinishCol, 1);
    EXPECT_EQ(fresh.StartRow, 0);
    EXPECT_EQ(fresh.FinishRow, 0);
    EXPECT_EQ(fresh.Direction, sorrel::mdForward);
    EXPECT_EQ(fresh.SheetName, QStringLiteral("Sheet2"));
    EXPECT_EQ(fresh.SheetNumber, 2);
    EXPECT_EQ(sheets, (QStringList{"Sheet1", "Sheet2"}));
    wizard->XLSPage->pcXLSFile->setCurrentIndex(0);
    wizard->XLSPage->aAddRange->trigger();
    wizard->XLSPage->aAddRange->trigger();
    EXPECT_EQ(RangeRows(), (std::vector<std::string>{
                               "[Sheet2]B-COLFINISH;", "[Sheet1]C-COLFINISH;",
                               "[Sheet1]D-COLFINISH;"}));
    // The range just added takes the focus, which the delete further down relies on.
    EXPECT_EQ(wizard->XLSPage->tlXLSRanges->FocusedNode(), wizard->XLSPage->tlXLSRanges->Items(2));
    accept = false;
    wizard->XLSPage->aAddRange->trigger();
    EXPECT_EQ(RangeRows().size(), 3) << "Cancel adds nothing";
    accept = true;
    // A range added for another sheet shows that sheet.
    wizard->XLSPage->pcXLSFile->setCurrentIndex(0);
    otherSheet = QStringLiteral("Sheet2");
    wizard->XLSPage->aAddRange->trigger();
    EXPECT_EQ(wizard->XLSPage->pcXLSFile->currentIndex(), 1);
    EXPECT_EQ(RangeRows().back(), "[Sheet2]F-COLFINISH;");
    otherSheet.clear();
    // Removes the focused range, the one just added for Sheet2, and brings the list back to three.
    wizard->XLSPage->aDeleteRange->trigger();
    ASSERT_EQ(RangeRows().size(), 3);

    // Focusing a range shows its sheet.
    wizard->XLSPage->tlXLSRanges->SetFocusedNode(wizard->XLSPage->tlXLSRanges->Items(0));
    EXPECT_EQ(wizard->XLSPage->pcXLSFile->currentIndex(), 1);
    EXPECT_FALSE(wizard->XLSPage->aMoveRangeUp->isEnabled());
    EXPECT_TRUE(wizard->XLSPage->aMoveRangeDown->isEnabled());
    wizard->XLSPage->aMoveRangeDown->trigger();
    EXPECT_EQ(FieldRanges(2), "[Sheet1]C-COLFINISH;[Sheet2]B-COLFINISH;[Sheet1]D-COLFINISH;");
    // The focus follows the moved range to its new place, so repeated moves act on the same range.
    EXPECT_EQ(wizard->XLSPage->tlXLSRanges->FocusedNode(), wizard->XLSPage->tlXLSRanges->Items(1));
    wizard->XLSPage->tlXLSRanges->SetFocusedNode(wizard->XLSPage->tlXLSRanges->Items(2));
    EXPECT_FALSE(wizard->XLSPage->aMoveRangeDown->isEnabled());
    // The list was C, Sheet2's B, D; moving the last one up swaps D with B.
    wizard->XLSPage->aMoveRangeUp->trigger();
    EXPECT_EQ(FieldRanges(2), "[Sheet1]C-COLFINISH;[Sheet1]D-COLFINISH;[Sheet2]B-COLFINISH;");

    accept = true;
    // The hook will write column 5, so the edited first range changes from C to E in its place.
    nextCol = 5;
    wizard->XLSPage->tlXLSRanges->SetFocusedNode(wizard->XLSPage->tlXLSRanges->Items(0));
    wizard->XLSPage->aEditRange->trigger();
    EXPECT_EQ(RangeRows()[0], "[Sheet1]E-COLFINISH;");

    // Any selection left from the steps above would be deleted too. The first and last rows are
    // then selected, leaving a gap, to show that removing one does not make the action miss or hit
    // the wrong other.
    wizard->XLSPage->tlXLSRanges->ClearSelection();
    wizard->XLSPage->tlXLSRanges->Items(0)->SetSelected(true);
    wizard->XLSPage->tlXLSRanges->Items(2)->SetSelected(true);
    wizard->XLSPage->aDeleteRange->trigger();
    EXPECT_EQ(FieldRanges(2), "[Sheet1]D-COLFINISH;");
    EXPECT_EQ(RangeRows(), std::vector<std::string>{"[Sheet1]D-COLFINISH;"});
}

// Sends a map through the controls and back. Field names match without regard to case, so "name"
// returns as NAME; sheet names come back in capitals; and the entries follow the dataset's field
// order, which puts OK before TOTAL.
TEST_F(ImportWizardXlsPage, AMapPutOnThePageComesBackFromIt)
{
    wizard->Engine()->Map = QStringList{"name=[Sheet2]A1-A2;", "TOTAL=[:1]F2-COLFINISH;B5;",
                                        "OK=[Sheet1]D-COLSTART;"};
    wizard->ApplyMapToControls();
    // Applying hands the map over to the controls, so the engine's copy is empty until a map is
    // built again.
    EXPECT_TRUE(wizard->Engine()->Map.isEmpty());
    QStringList map;
    wizard->BuildMap(itXLS, map);
    EXPECT_EQ(map, (QStringList{"NAME=[SHEET2]A1-A2;", "OK=[SHEET1]D-COLSTART;",
                                "TOTAL=[:1]F2-COLFINISH;B5;"}));
    EXPECT_EQ(RangeRows(), std::vector<std::string>{"[SHEET2]A1-A2;"});
    // A map that does not parse is shown as the parser says and leaves the field empty.
    wizard->Engine()->Map = QStringList{"QTY=B2-"};
    wizard->ApplyMapToControls();
    // One message in total, which also shows that the first map was applied without any.
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(FieldRanges(1), "");
}

// ---------------------------------------------------------------------------------------
// The range dialog

class ImportXlsRangeDialog : public ::testing::Test {
protected:
    // The range dialog is tested without the wizard. The hook again keeps a parse error's message
    // box from blocking the test.
    void SetUp() override
    {
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                Messages << box->MessageLabel()->text();
                QTimer::singleShot(0, box, [box] { box->done(mrOk); });
            }
        };
        dialog.SetSheets({QStringLiteral("Sheet1"), QStringLiteral("Data")});
    }
    void TearDown() override { MessageFormShowHook = SavedHook; }

    TfmImportXLSRangeEdit dialog;
    QStringList Messages;
    std::function<void(QWidget*)> SavedHook = MessageFormShowHook;
};

// Each case sets the controls, stores a range, and shows that range in a second dialog to get the
// same text back. An open end follows the direction: B with both ends open gives B-COLFINISH
// forward and B-COLSTART backward. With only the finish fixed at 5, the open start becomes
// COLSTART-B5 or COLFINISH-B5. With both ends fixed the direction has no effect, so C6-C2 stays as
// entered.
TEST_F(ImportXlsRangeDialog, TheControlsGiveTheRangeAndShowItBack)
{
    // The values are the indexes of the dialog's range type box, so their order must match it.
    enum { col, row, cell };
    const struct {
        int Kind;
        const char* Value; // letters, row number or cell text
        int Start, Finish; // 0: data-driven; columns as numbers
        bool Backward;
        int SheetNumber;       // 0: none
        const char* SheetName; // empty: none
        const char* Expected;
    } cases[] = {
        {col, "B", 0, 0, false, 0, "", "B-COLFINISH;"},
        {col, "B", 0, 0, true, 0, "", "B-COLSTART;"},
        {col, "B", 2, 0, false, 0, "", "B2-COLFINISH;"},
        {col, "B", 2, 0, true, 0, "", "B2-COLSTART;"},
        {col, "B", 0, 5, false, 0, "", "COLSTART-B5;"},
        {col, "B", 0, 5, true, 0, "", "COLFINISH-B5;"},
        {col, "C", 2, 6, true, 0, "", "C2-C6;"},
        {col, "C", 6, 2, false, 0, "", "C6-C2;"},
        {col, "IV", 0, 0, false, 2, "", "[:2]IV-COLFINISH;"},
        {row, "3", 0, 0, false, 0, "Data", "[Data]3-ROWFINISH;"},
        {row, "3", 0, 0, true, 0, "", "3-ROWSTART;"},
        {row, "3", 2, 0, true, 0, "", "B3-ROWSTART;"},
        {row, "3", 0, 4, false, 0, "", "ROWSTART-D3;"},
        {row, "3", 2, 4, false, 1, "", "[:1]B3-D3;"},
        {cell, "D4", 0, 0, false, 0, "", "D4;"},
        {cell, "aa12", 0, 0, false, 0, "Sheet1", "[Sheet1]AA12;"},
    };
    // One dialog serves all the cases, so each case sets every radio choice explicitly and does
    // not count on defaults.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        dialog.cbRangeType->setCurrentIndex(c.Kind);
        if (c.Kind == col)
            dialog.cbCol->setCurrentText(QLatin1String(c.Value));
        else if (c.Kind == row)
            dialog.edRow->setValue(QByteArray(c.Value).toInt());
        else
            dialog.edCell->setText(QLatin1String(c.Value));
        (c.Start ? dialog.rbStart : dialog.rbStartData)->setChecked(true);
        (c.Finish ? dialog.rbFinish : dialog.rbFinishData)->setChecked(true);
        if (c.Kind == col) {
            // Rows count from 1, so an open end, given as 0, is written as 1. The value does not
            // reach the result, because the data-driven radio button is checked.
            dialog.edStartRow->setValue(std::max(1, c.Start));
            dialog.edFinishRow->setValue(std::max(1, c.Finish));
        } else if (c.Kind == row) {
            // Column A is index 0, so 2 selects B. An open end gives -1, which leaves the box with
            // no selection.
            dialog.cbStartCol->setCurrentIndex(c.Start - 1);
            dialog.cbFinishCol->setCurrentIndex(c.Finish - 1);
        }
        (c.Backward ? dialog.rbBackward : dialog.rbForward)->setChecked(true);
        // setChecked works on a disabled radio button too, so the cell cases can name a sheet this
        // way.
        const bool custom = c.SheetNumber > 0 || *c.SheetName;
        (custom ? dialog.rbCustomSheet : dialog.rbDefaultSheet)->setChecked(true);
        if (c.SheetNumber > 0) {
            dialog.rbSheetNumber->setChecked(true);
            dialog.cbSheetNumber->setCurrentText(QString::number(c.SheetNumber));
        } else if (*c.SheetName) {
            dialog.rbSheetName->setChecked(true);
            dialog.cbSheetName->setCurrentText(QLatin1String(c.SheetName));
        }
        TMapRange range;
        dialog.StoreRange(range);
        EXPECT_EQ(range.AsString(), QLatin1String(c.Expected));
        EXPECT_EQ(range.SheetKind, c.SheetNumber > 0 ? sorrel::mskNumber
                                   : *c.SheetName    ? sorrel::mskName
                                                     : sorrel::mskDefault);

        // Shown again from a fresh dialog, the same range comes back.
        TfmImportXLSRangeEdit again;
        again.SetSheets({QStringLiteral("Sheet1"), QStringLiteral("Data")});
        again.ShowRange(range);
        // The kind is not handed over separately; the dialog works it out from the range, so D4
        // must come back as a cell and C2-C6 as a column.
        EXPECT_EQ(again.cbRangeType->currentIndex(), c.Kind);
        TMapRange shown;
        again.StoreRange(shown);
        EXPECT_EQ(shown.AsString(), QLatin1String(c.Expected));
    }
    EXPECT_TRUE(Messages.isEmpty());
}

// Walks one dialog through the three kinds, with each step starting from the radio buttons the
// previous one left checked. The direction matters only while an end is open, and a sheet box
// needs both the custom sheet and its own radio button.
TEST_F(ImportXlsRangeDialog, CaptionsAndEnablingFollowTheKind)
{
    dialog.cbRangeType->setCurrentIndex(0);
    dialog.rbStart->setChecked(true);
    dialog.rbFinish->setChecked(true);
    EXPECT_EQ(dialog.laRangeValue->text(), QStringLiteral("Col"));
    EXPECT_EQ(dialog.rbStart->text(), QStringLiteral("Start Row"));
    EXPECT_EQ(dialog.rbBackward->text(), QStringLiteral("&Up"));
    EXPECT_FALSE(dialog.gbDirection->isEnabled()) << "both ends fixed";
    EXPECT_TRUE(dialog.edStartRow->isEnabled());
    dialog.rbFinishData->setChecked(true);
    EXPECT_TRUE(dialog.gbDirection->isEnabled());
    EXPECT_FALSE(dialog.edFinishRow->isEnabled());
    EXPECT_FALSE(dialog.cbSheetName->isEnabled());
    dialog.rbCustomSheet->setChecked(true);
    dialog.rbSheetName->setChecked(true);
    EXPECT_TRUE(dialog.cbSheetName->isEnabled());
    EXPECT_FALSE(dialog.cbSheetNumber->isEnabled());
    dialog.cbRangeType->setCurrentIndex(1);
    EXPECT_EQ(dialog.laRangeValue->text(), QStringLiteral("Row"));
    EXPECT_EQ(dialog.rbFinish->text(), QStringLiteral("Finish Col"));
    EXPECT_EQ(dialog.rbForward->text(), QStringLiteral("&Right"));
    // The start was fixed while the kind was still a column, and that choice carries over to the
    // row kind.
    EXPECT_TRUE(dialog.cbStartCol->isEnabled());
    // A single cell has no ends to set, so the start choice is switched off, and the sheet
    // controls go with it although a custom sheet was checked above.
    dialog.cbRangeType->setCurrentIndex(2);
    EXPECT_EQ(dialog.laRangeValue->text(), QStringLiteral("Cell"));
    EXPECT_FALSE(dialog.rbStart->isEnabled());
    EXPECT_FALSE(dialog.rbCustomSheet->isEnabled());
    EXPECT_FALSE(dialog.cbSheetName->isEnabled());
    EXPECT_EQ(dialog.HelpContext, TfmImportXLSRangeEdit::kHelpContext);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Range"));
}

// The callback acts as the user inside the open dialog: it enters a bad cell, presses OK, and
// checks that the dialog is still there with the focus on the cell box.
TEST_F(ImportXlsRangeDialog, AParseErrorKeepsTheDialogOpenWithTheParsersMessage)
{
    // Positions count from 1, so for "B" the missing number is reported at 2, just past the end.
    // ZZ is 26 * 26 + 26 = 702, beyond the last column IV, which is 9 * 26 + 22 = 256.
    const struct {
        const char* Cell;
        const char* Message;
    } cases[] = {
        {"B", "Number expected but end of range found (position 2)"},
        {"", "Cell is empty"},
        {"4B", "The symbol 4 at position 1 is unexpected"},
        {"ZZ1", "Column 702 is out of range [A..IV]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cell);
        Messages.clear();
        TMapRange range;
        // Equal ends make the range the single cell B2, so the dialog opens with that text in its
        // cell box.
        range.StartCol = range.FinishCol = 2;
        range.StartRow = range.FinishRow = 2;
        range.Update();
        // Starts as true so that the check after the call also fails if the callback never ran.
        bool accepted = true;
        const bool ok = EditXLSRange(range, {QStringLiteral("Sheet1")}, nullptr,
                                     [&](TfmImportXLSRangeEdit& d) {
                                         EXPECT_EQ(d.edCell->text(), QStringLiteral("B2"));
                                         d.edCell->setText(QLatin1String(c.Cell));
                                         d.buOk->click();
                                         accepted = d.result() == QDialog::Accepted;
                                         EXPECT_TRUE(d.isVisible());
                                         EXPECT_EQ(d.focusWidget(), d.edCell);
                                         // OK was refused and the dialog is still open, so the
                                         // callback has to close it itself.
                                         d.reject();
                                     });
        EXPECT_FALSE(ok);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(Messages.join('|').toStdString(), c.Message);
        EXPECT_EQ(range.AsString(), QStringLiteral("B2;")) << "Cancel keeps the range";
    }
    // A range with nothing set matches no kind, so the type box starts without a selection. The
    // kind has to be chosen before the cell is typed, and "c7" is stored in capitals.
    TMapRange range;
    const bool ok = EditXLSRange(range, {QStringLiteral("Sheet1")}, nullptr,
                                 [](TfmImportXLSRangeEdit& d) {
                                     EXPECT_EQ(d.cbRangeType->currentIndex(), -1);
                                     d.cbRangeType->setCurrentIndex(2);
                                     d.edCell->setText(QStringLiteral("c7"));
                                     d.buOk->click();
                                 });
    EXPECT_TRUE(ok);
    EXPECT_EQ(range.AsString(), QStringLiteral("C7;"));
}

// The range names its sheet and carries a number as well. The kind is by name, so the newly picked
// name must win over the old number 1.
TEST_F(ImportXlsRangeDialog, AnotherSheetPickedByNameIsStored)
{
    TMapRange range;
    range.StartCol = range.FinishCol = 1;
    range.Direction = sorrel::mdForward;
    range.SheetKind = sorrel::mskName;
    range.SheetName = QStringLiteral("Sheet1");
    range.SheetNumber = 1;
    range.Update();
    const bool ok = EditXLSRange(range, {QStringLiteral("Sheet1"), QStringLiteral("Data")},
                                 nullptr, [](TfmImportXLSRangeEdit& d) {
                                     EXPECT_TRUE(d.rbCustomSheet->isChecked());
                                     EXPECT_TRUE(d.rbSheetName->isChecked());
                                     // Both buttons are already checked; clicking a checked radio
                                     // button in an exclusive group leaves it checked, so the
                                     // choice must survive.
                                     d.rbCustomSheet->click();
                                     d.rbSheetName->click();
                                     d.cbSheetName->setCurrentText(QStringLiteral("Data"));
                                     EXPECT_TRUE(d.rbCustomSheet->isChecked());
                                     EXPECT_TRUE(d.rbSheetName->isChecked());
                                     d.buOk->click();
                                 });
    EXPECT_TRUE(ok);
    EXPECT_EQ(range.AsString().toStdString(), "[Data]A-COLFINISH;");
    EXPECT_TRUE(Messages.isEmpty());
}

} // namespace
} // namespace harlock
