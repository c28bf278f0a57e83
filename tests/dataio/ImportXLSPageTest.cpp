// The import wizard's Excel 97-2003 page on its own, over the two-sheet workbook: it shows
// and stores the engine's skip counts and "Error values as NULL", writes a changed control
// into the engine at once (not while its owner fills the controls), and keeps the ranges
// picked on either sheet by clicks, Auto Fill, the range actions and the map.
#include "dataio/import/ImportEngine.h"
#include "dataio/import/ImportXLSPage.h"
#include "importkit/xls/XlsFile.h"
#include "importkit/xls/XlsMaps.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/dataio/ImportRangesBook.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using sorrel::TMapRange;

// Each test gets its own engine, page and message list. The global message hook is swapped for the
// length of one test, and a form that pops up is recorded by its text in Messages instead of
// waiting for a user.
class ImportXLSPageAlone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook only queues the closing: the zero timer fires from an event loop after the hook
        // has returned, so the form ends with mrOk without a click. With box as context, the timer
        // lapses if the form is destroyed first.
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                Messages << box->MessageLabel()->text();
                QTimer::singleShot(0, box, [box] { box->done(mrOk); });
            }
        };
        // The callback reads quiet through this at every call, so a test can switch it after
        // binding.
        page.Bind(&engine, [this] { return quiet; });
        page.resize(900, 560);
    }
    void TearDown() override { MessageFormShowHook = SavedHook; }

    // The workbook read and shown, the fields filled, the page on screen.
    void ShowBook()
    {
        const test::TRangesBook& book = test::RangesBook();
        ASSERT_TRUE(book.Error.isEmpty()) << book.Error.toStdString();
        auto file = std::make_unique<sorrel::TxlsFile>();
        file->SetFileName(book.File);
        // Ownership passes to the page below and leaves file null, so the loaded state has to be
        // checked before that.
        file->Load();
        ASSERT_TRUE(file->Loaded());
        page.ShowWorkbook(std::move(file));
        page.FillFields({"NAME", "QTY", "DAY"});
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // Row and col are model indexes in which row 0 holds the column letters and column 0 the row
    // numbers: (0, 1) is the letter A, (3, 0) the number of row 3 and (2, 2) the cell B2. The
    // click lands on the active grid, so the sheet tab must be chosen first.
    void Click(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView* grid = page.ActiveGrid();
        ASSERT_NE(grid, nullptr);
        const QRect rect = grid->visualRect(grid->model()->index(row, col));
        ASSERT_FALSE(rect.isEmpty()) << row << "," << col;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // The index follows the order given to FillFields: after ShowBook 0 is NAME, 1 is QTY and 2 is
    // DAY.
    void FocusField(int index) { page.tlXLSFields->SetFocusedNode(page.tlXLSFields->Items(index)); }
    QStringList Map() const
    {
        QStringList map;
        page.BuildMap(map);
        return map;
    }
    QStringList RangeRows() const
    {
        QStringList rows;
        for (int i = 0; i < page.tlXLSRanges->Count(); ++i)
            rows << page.tlXLSRanges->Items(i)->Texts(0);
        return rows;
    }

    // Engine and quiet are declared before page because members are destroyed in reverse order:
    // the page bound to them goes first.
    TImportEngine engine;
    bool quiet = false;
    TImportXLSPage page;
    QStringList Messages;
    // Initialised during construction, before SetUp replaces the global hook, so it holds the
    // value TearDown has to put back.
    std::function<void(QWidget*)> SavedHook = MessageFormShowHook;
};

TEST_F(ImportXLSPageAlone, ShowsWritesAndStoresItsOptions)
{
    TImportEngine shown;
    shown.XLSSkipCols = 2;
    shown.XLSSkipRows = 3;
    shown.ErrorValuesAsNull = true;
    quiet = true;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edXLSSkipCols->value(), 2);
    EXPECT_EQ(page.edXLSSkipRows->value(), 3);
    EXPECT_TRUE(page.chXLSErrorsAsNull->isChecked());
    // While the owner fills the controls nothing is written.
    EXPECT_EQ(engine.XLSSkipCols, 0);
    EXPECT_EQ(engine.XLSSkipRows, 0);
    EXPECT_FALSE(engine.ErrorValuesAsNull);

    quiet = false;
    // The rows build on one another: each expects the engine's state after all changes so far. The
    // boxes start at 2 and 3 while the engine still holds 0 and 0, so the first row, expecting 4
    // and 0, also proves that only the changed control is written.
    const struct {
        const char* Name;
        std::function<void()> Change;
        int SkipCols, SkipRows;
        bool ErrorsAsNull;
    } changes[] = {
        {"Col(s)", [this] { page.edXLSSkipCols->setValue(4); }, 4, 0, false},
        {"Row(s)", [this] { page.edXLSSkipRows->setValue(1); }, 4, 1, false},
        {"Error values as NULL", [this] { page.chXLSErrorsAsNull->setChecked(false); }, 4, 1,
         false},
        {"Error values as NULL again", [this] { page.chXLSErrorsAsNull->setChecked(true); }, 4, 1,
         true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Name);
        c.Change();
        EXPECT_EQ(engine.XLSSkipCols, c.SkipCols);
        EXPECT_EQ(engine.XLSSkipRows, c.SkipRows);
        EXPECT_EQ(engine.ErrorValuesAsNull, c.ErrorsAsNull);
    }

    // Bound again, the page writes into the new engine only.
    TImportEngine other;
    page.Bind(&other, [] { return false; });
    page.edXLSSkipRows->setValue(7);
    EXPECT_EQ(other.XLSSkipRows, 7);
    EXPECT_EQ(engine.XLSSkipRows, 1);

    TImportEngine stored;
    // The 4 was entered while the first engine was bound and the 7 after the rebinding, so the
    // stored values reflect what the controls show.
    page.StoreInto(stored);
    EXPECT_EQ(stored.XLSSkipCols, 4);
    EXPECT_EQ(stored.XLSSkipRows, 7);
    EXPECT_TRUE(stored.ErrorValuesAsNull);
}

// Each case picks ranges on the page, compares the resulting map lines, then feeds those lines to
// a second page and expects the same map back.
TEST_F(ImportXLSPageAlone, RangesPickedOnEitherSheetComeBackThroughTheMap)
{
    ASSERT_NO_FATAL_FAILURE(ShowBook());
    ASSERT_EQ(page.pcXLSFile->count(), 2);
    EXPECT_EQ(page.SheetNames(), (QStringList{"Sheet1", "Sheet2"}));
    // The preview shows the cells in the bound engine's formats.
    EXPECT_EQ(page.Grid(1)->model()->index(2, 1).data().toString(), QStringLiteral("Rome"));
    QSignalSpy edited(&page, &TImportXLSPage::RangesEdited);
    // Runs on across calls of the hook below: the first added range gets column 2, written as B,
    // and the second column 3, written as C.
    int nextCol = 2;
    QStringList offeredSheets;
    // Takes the place of the range dialog. It checks that the range arrives with the name of the
    // sheet in front, makes it a single whole column, and accepts it by returning true.
    page.EditRangeHook = [&](TMapRange& range, const QStringList& sheets) {
        offeredSheets = sheets;
        EXPECT_EQ(range.SheetName, page.pcXLSFile->tabText(page.pcXLSFile->currentIndex()));
        range.StartCol = range.FinishCol = nextCol++;
        range.Update();
        return true;
    };

    // Edited tells the ways of picking apart: a plain click on a letter or row number changes the
    // map without RangesEdited, while Enter, Auto Fill and Add Range emit it.
    const struct {
        const char* Name;
        std::function<void()> Act;
        int Sheet; // active afterwards
        QStringList Map;
        bool Edited; // told as a range edit
    } cases[] = {
        {"letters of the second sheet",
         [&] {
             page.pcXLSFile->setCurrentIndex(1);
             FocusField(0);
             Click(0, 1);
         },
         1,
         {"NAME=[Sheet2]A-COLFINISH;"},
         false},
        {"a row number of the first sheet",
         [&] {
             page.pcXLSFile->setCurrentIndex(0);
             FocusField(1);
             Click(3, 0);
         },
         0,
         {"QTY=[Sheet1]3-ROWFINISH;"},
         false},
        {"Ctrl on two cells of the second sheet, then Enter",
         [&] {
             page.pcXLSFile->setCurrentIndex(1);
             FocusField(2);
             // Ctrl clicks only gather cells. Enter, sent to the grid, turns them into ranges for
             // the focused field, and the neighbours B2 and B3 come out as the single range B2-B3.
             Click(2, 2, Qt::ControlModifier);
             Click(3, 2, Qt::ControlModifier);
             QTest::keyClick(page.ActiveGrid(), Qt::Key_Return);
         },
         1,
         {"DAY=[Sheet2]B2-B3;"},
         true},
        {"Auto Fill Rows of the second sheet",
         [&] {
             page.pcXLSFile->setCurrentIndex(1);
             // One row goes to each field in order, from row 1 on. Here NAME gets row 1, QTY row
             // 2, and DAY is expected to stay without a range.
             page.buXLSAutoFillRows->click();
         },
         1,
         {"NAME=[Sheet2]1-ROWFINISH;", "QTY=[Sheet2]2-ROWFINISH;"},
         true},
        {"Add Range on each sheet; the range's sheet comes to the front",
         [&] {
             FocusField(1);
             page.pcXLSFile->setCurrentIndex(1);
             page.aAddRange->trigger();
             page.pcXLSFile->setCurrentIndex(0);
             page.aAddRange->trigger();
             // Sheet1 is in front after the second add. Focusing the first range, which lies on
             // Sheet2, must switch the tab back to index 1.
             page.tlXLSRanges->SetFocusedNode(page.tlXLSRanges->Items(0));
         },
         1,
         {"QTY=[Sheet2]B-COLFINISH;[Sheet1]C-COLFINISH;"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from an empty map. The spy is cleared after ClearAll, so signals
        // caused by the clearing itself are not counted as the case's edit.
        page.ClearAll();
        edited.clear();
        c.Act();
        EXPECT_EQ(page.pcXLSFile->currentIndex(), c.Sheet);
        EXPECT_EQ(Map(), c.Map);
        EXPECT_EQ(page.HasMappedField(), !c.Map.isEmpty());
        EXPECT_EQ(edited.count() > 0, c.Edited);

        // The map written is put back on a page with the same fields as it was (the parser
        // upper-cases the sheet names).
        TImportXLSPage again;
        // This page has fields but no workbook, so putting a map back must work from the text
        // alone.
        again.FillFields({"NAME", "QTY", "DAY"});
        for (const QString& line : Map()) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The line is cut at its first equals sign, so "NAME=[Sheet2]A-COLFINISH;" becomes
            // "name" and "[Sheet2]A-COLFINISH;". The lower-cased name checks that fields are found
            // regardless of case.
            EXPECT_TRUE(again.ApplyMapLine(line.left(eq).toLower(), line.mid(eq + 1)));
        }
        again.MapApplied();
        QStringList back;
        again.BuildMap(back);
        QStringList upper;
        for (const QString& line : Map())
            upper << line.toUpper();
        EXPECT_EQ(back, upper);
    }
    EXPECT_EQ(offeredSheets, (QStringList{"Sheet1", "Sheet2"}));
    // An unknown field is reported by the return value alone; the empty Messages checked next
    // shows that no form came up.
    EXPECT_FALSE(page.ApplyMapLine(QStringLiteral("NOFIELD"), QStringLiteral("A1;")));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
}

TEST_F(ImportXLSPageAlone, ActionsFollowTheFocusAndTheOwnersPage)
{
    ASSERT_NO_FATAL_FAILURE(ShowBook());
    // Gives QTY three ranges, so there is a first, a middle and a last one to move; NAME stays
    // empty for the case without ranges.
    page.ApplyMapLine(QStringLiteral("QTY"), QStringLiteral("[Sheet1]A-COLFINISH;B2;C3;"));
    page.MapApplied();
    FocusField(1);
    bool shown = true;
    // Stands for the owner's answer whether this page is in front. The last case repeats the
    // middle range with false, and even Add must then be disabled.
    page.Shown = [&shown] { return shown; };
    const struct {
        const char* Name;
        int Field, Range; // focused (-1: none)
        bool Shown;
        bool Add, Edit, Delete, Up, Down;
    } cases[] = {
        {"a field without ranges", 0, -1, true, true, false, false, false, false},
        {"the first range", 1, 0, true, true, true, true, false, true},
        {"the middle range", 1, 1, true, true, true, true, true, true},
        {"the last range", 1, 2, true, true, true, true, true, false},
        {"the page not shown", 1, 1, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        shown = c.Shown;
        FocusField(c.Field);
        if (c.Range >= 0) {
            page.tlXLSRanges->SetFocusedNode(page.tlXLSRanges->Items(c.Range));
            page.tlXLSRanges->Items(c.Range)->SetSelected(true);
        }
        // Called directly so that the enabled states belong to this case's focus before they are
        // compared.
        page.UpdateActions();
        EXPECT_EQ(page.aAddRange->isEnabled(), c.Add);
        EXPECT_EQ(page.aEditRange->isEnabled(), c.Edit);
        EXPECT_EQ(page.aDeleteRange->isEnabled(), c.Delete);
        EXPECT_EQ(page.aMoveRangeUp->isEnabled(), c.Up);
        EXPECT_EQ(page.aMoveRangeDown->isEnabled(), c.Down);
    }
    // A map the parser refuses leaves the field empty and says why.
    page.ApplyMapLine(QStringLiteral("NAME"), QStringLiteral("B2-"));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(page.FieldMap(0)->Count(), 0);
}

TEST_F(ImportXLSPageAlone, AutoFillWithoutAWorkbookSaysWrongFileFormat)
{
    page.FillFields({"NAME"});
    for (QPushButton* button : {page.buXLSAutoFillCols, page.buXLSAutoFillRows}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Emptied per button, so that each one must produce exactly one message of its own.
        Messages.clear();
        button->click();
        EXPECT_EQ(Messages, QStringList{"Wrong file format"});
        EXPECT_FALSE(page.HasMappedField());
    }
    // Cleared sheets leave nothing pending and no grid.
    ASSERT_NO_FATAL_FAILURE(ShowBook());
    // With no Enter after it, the Ctrl click leaves B2 pending, which gives ClearSheets something
    // to drop.
    Click(2, 2, Qt::ControlModifier);
    EXPECT_TRUE(page.MultiSelect());
    page.ClearSheets();
    EXPECT_FALSE(page.MultiSelect());
    EXPECT_EQ(page.Pending().Count(), 0);
    EXPECT_EQ(page.ActiveGrid(), nullptr);
    EXPECT_EQ(page.Workbook(), nullptr);
}

} // namespace
} // namespace harlock
