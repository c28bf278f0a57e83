// The data grid over a memory dataset with one field of every kind: editors,
// drawing, fitting, names, keys, filters, summaries, grouping, stored layout.
#include "platform/Registry.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/MemData.h"
#include "tests/support/GatedDataSet.h"
#include "widgets/editors/Editors.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridExport.h"
#include "widgets/grid/GridFilterBuilder.h"
#include "widgets/grid/GridFilterDialog.h"
#include "widgets/grid/GridNavigator.h"
#include "widgets/grid/GridPrint.h"
#include "widgets/grid/GridStorage.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QToolButton>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>

using namespace harlock;

namespace {

// One row describes one field: MakeKindsData passes Size to AddField and sets Precision on the
// field afterwards. The BCD rows use both, so F_FMTBCD18 has size 4 and precision 18.
struct TKindField {
    const char* Name;
    TFieldType Type;
    int Size;
    int Precision;
};

// ColumnsFollowFieldsAndOpenTheirEditor compares the view's column count with the length of this
// table, so a row added here is covered there without further change. The two FMT BCD rows differ
// in precision because the editor choice depends on it: ClassPerFieldKind expects a text edit for
// 18 and a spin edit for 10.
const TKindField kKinds[] = {
    {"F_STRING", ftString, 20, 0},      {"F_SMALLINT", ftSmallint, 0, 0},
    {"F_INTEGER", ftInteger, 0, 0},     {"F_WORD", ftWord, 0, 0},
    {"F_BOOLEAN", ftBoolean, 0, 0},     {"F_FLOAT", ftFloat, 0, 0},
    {"F_CURRENCY", ftCurrency, 0, 0},   {"F_BCD", ftBCD, 2, 9},
    {"F_DATE", ftDate, 0, 0},           {"F_TIME", ftTime, 0, 0},
    {"F_DATETIME", ftDateTime, 0, 0},   {"F_BYTES", ftBytes, 8, 0},
    {"F_VARBYTES", ftVarBytes, 8, 0},   {"F_BLOB", ftBlob, 0, 0},
    {"F_MEMO", ftMemo, 0, 0},           {"F_GRAPHIC", ftGraphic, 0, 0},
    {"F_LARGEINT", ftLargeint, 0, 0},   {"F_WIDESTRING", ftWideString, 20, 0},
    {"F_FMTBCD18", ftFMTBcd, 4, 18},    {"F_FMTBCD10", ftFMTBcd, 4, 10},
    {"F_WIDEMEMO", ftWideMemo, 0, 0},
};

// One field of every kind, three records; the second has NULL everywhere.
std::unique_ptr<TdxMemData> MakeKindsData()
{
    auto ds = std::make_unique<TdxMemData>();
    for (const TKindField& k : kKinds) {
        TField* f = ds->AddField(QString::fromLatin1(k.Name), k.Type, k.Size);
        f->SetPrecision(k.Precision);
    }
    // The fields are defined in full, precision included, before the dataset is opened, because
    // the table above is the record layout the appended rows rely on.
    ds->Open();
    for (int r = 0; r < 3; ++r) {
        ds->Append();
        // Skipping r == 1 makes record 1 the NULL row that the editor, drawing and filter tests
        // address by index. Records 0 and 2 get F_INTEGER 10 and 30, F_FLOAT 1.5 and 4.5, and the
        // texts "text 0" and "text 2". The fields not named in this block stay NULL in the other
        // two records as well.
        if (r != 1) {
            ds->FieldByName("F_STRING")->SetAsWideString(QStringLiteral("text %1").arg(r));
            ds->FieldByName("F_INTEGER")->SetAsInteger(10 * (r + 1));
            ds->FieldByName("F_FLOAT")->SetAsFloat(1.5 * (r + 1));
            ds->FieldByName("F_DATE")->SetAsDateTime(43831 + r);
            // Record 0 holds true and record 2 false, so together with the NULL of record 1 the
            // column shows the three states a check box can have.
            ds->FieldByName("F_BOOLEAN")->SetAsBoolean(r == 0);
        }
        ds->Post();
    }
    // The appends leave the cursor on the last record; going back to the first gives the tests a
    // known starting position.
    ds->First();
    return ds;
}

// ID, NAME and AMOUNT rows in memory.
std::unique_ptr<TdxMemData> MakeRows(int rows)
{
    // The rows are numbered from 1 while records are indexed from 0, so record r holds ID r + 1.
    // NAME repeats in a cycle of seven and AMOUNT is twice the ID. Many expected values follow
    // from this: with 20 rows "name 0" belongs to IDs 7 and 14, whose amounts 14 and 28 add up to
    // 42.
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField("ID", ftInteger);
    ds->AddField("NAME", ftString, 30);
    ds->AddField("AMOUNT", ftFloat);
    ds->Open();
    // AppendRecord is given one value more than the fields added above: the leading empty QVariant
    // fills a place ahead of ID. Without it the values would shift by one field, the number
    // landing before ID and the text in it.
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({QVariant(), i, QStringLiteral("name %1").arg(i % 7), i * 2.0});
    ds->First();
    return ds;
}

// N rows of (ID, GRP) fetched on demand, as a server cursor would.
class TLazySource : public test::TRowsDataSet {
public:
    // Past slowAfter rows the source takes a millisecond per hundred rows, so a loader
    // cannot finish before a test's stop however loaded the machine is.
    explicit TLazySource(int rows, int slowAfter = INT_MAX) : TRowsDataSet(rows), FSlowAfter(slowAfter) {}
    // BeginDestroy is called here and not left to the base class, because once this destructor
    // body has ended FSlowAfter is gone and virtual calls no longer reach the BeforeRow below. The
    // shutdown has to begin while both still exist.
    ~TLazySource() override { BeginDestroy(); }

protected:
    void BeforeRow(int fetched) override
    {
        // The pause comes at round hundreds past the limit. With slowAfter 5000 the first one is
        // at row 5100, and a full run to 200000 rows would sleep 1950 times, about two seconds at
        // least. With the default INT_MAX the first comparison cannot be true, so the source runs
        // at full speed.
        if (fetched + 1 > FSlowAfter && (fetched + 1) % 100 == 0)
            QThread::msleep(1);
    }

private:
    // The number of rows delivered without a pause. It is set once in the constructor and not
    // changed afterwards, so BeforeRow can read it without a lock whichever thread it runs on.
    int FSlowAfter;
};

// Polls the condition while running the event loop, so queued signals, posted events and timers
// are handled during the wait. The condition is evaluated at least twice, once in the loop and
// once for the result, and must tolerate repeated calls. A timeout is reported by returning false,
// not by failing, so callers wrap the call in an assertion.
bool WaitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Evaluating once more, instead of returning a flag from the loop, counts a condition that
    // came true during the last round of events, even when the time ran out in that same round.
    return done();
}

// Shows the grid at a width and waits until it is exposed.
bool ShowGrid(TGridControl& grid, int width = 0)
{
    // A width of 0 leaves the grid at its own size. Tests that depend on columns being within
    // reach of the mouse or the drop position pass a width, and the height is then fixed at 400.
    if (width > 0)
        grid.resize(width, 400);
    grid.show();
    return QTest::qWaitForWindowExposed(&grid);
}

// Adds a new root level at each call, so a second call on the same grid gives a second view and
// not a replacement. The cast relies on gvkTable producing a TGridTableView. The view gets a plain
// pointer to the dataset, which stays owned by the caller. Grid mode is not switched on here, so
// the view works in load-all mode.
TGridTableView* MakeTableView(TGridControl& grid, TDataSet* ds)
{
    TGridLevel* level = grid.RootLevel()->Add();
    auto* view = static_cast<TGridTableView*>(level->CreateView(gvkTable));
    view->SetDataSet(ds);
    return view;
}

// A table view in grid mode over ds, loading everything in chunks of 500 when asked.
TGridView* MakeGridModeView(TGridControl& grid, TDataSet* ds)
{
    TGridLevel* level = grid.RootLevel()->Add();
    TGridView* view = level->CreateView(gvkTable);
    // Grid mode and chunk size are set before the dataset is attached. A view that is not in grid
    // mode starts to load as soon as it gets its dataset, as EventsProgressAndStop shows, and the
    // tests built on this helper need a view that is not loading yet.
    view->SetGridMode(true);
    view->SetLoadChunkSize(500);
    view->SetDataSet(ds);
    // Lets work queued by attaching the dataset run now, so that a test which next asserts that
    // nothing is loading sees a settled view.
    QCoreApplication::processEvents();
    return view;
}

} // namespace

TEST(GridEditors, ClassPerFieldKind)
{
    struct TCase {
        TFieldType Type;
        int Precision;
        bool ShowText;
        TGridEditorClass Expected;
    };
    // The choice depends on three inputs. FMT BCD goes by precision: 10 and 15 give a spin edit,
    // while 18 and the unset 0 give a text edit. Plain BCD gives a spin edit even at 0. ShowText
    // turns ftMemo and ftWideMemo from a blob edit into a memo, but leaves ftFmtMemo a blob edit.
    const TCase cases[] = {
        {ftBoolean, 0, false, gecCheckBox},  {ftCurrency, 0, false, gecCurrencyEdit},
        {ftDate, 0, false, gecDateEdit},     {ftDateTime, 0, false, gecDateEdit},
        {ftTime, 0, false, gecTimeEdit},     {ftMemo, 0, false, gecBlobEdit},
        {ftMemo, 0, true, gecMemo},          {ftWideMemo, 0, true, gecMemo},
        {ftOraClob, 0, false, gecBlobEdit},  {ftBytes, 0, false, gecBlobEdit},
        {ftVarBytes, 0, false, gecBlobEdit}, {ftBlob, 0, false, gecBlobEdit},
        {ftGraphic, 0, false, gecBlobEdit},  {ftFmtMemo, 0, true, gecBlobEdit},
        {ftOraBlob, 0, false, gecBlobEdit},  {ftFMTBcd, 18, false, gecTextEdit},
        {ftFMTBcd, 10, false, gecSpinEdit},  {ftFMTBcd, 15, false, gecSpinEdit},
        {ftFMTBcd, 0, false, gecTextEdit},   {ftSmallint, 0, false, gecSpinEdit},
        {ftInteger, 0, false, gecSpinEdit},  {ftFloat, 0, false, gecSpinEdit},
        {ftBCD, 0, false, gecSpinEdit},      {ftAutoInc, 0, false, gecSpinEdit},
        {ftLargeint, 0, false, gecSpinEdit}, {ftString, 0, false, gecTextEdit},
        {ftTimeStamp, 0, false, gecTextEdit}, {ftGuid, 0, false, gecTextEdit},
    };
    for (const TCase& c : cases) {
        // The field is created on its own, without a dataset, so the result can depend on nothing
        // but its type, its precision and the ShowText flag.
        std::unique_ptr<TField> f(CreateField(c.Type));
        f->SetPrecision(c.Precision);
        EXPECT_EQ(GetEditPropertiesClass(f.get(), c.ShowText), c.Expected)
            << "type " << int(c.Type) << " precision " << c.Precision;
    }
    // A column without a field still needs an editor: a null field is accepted and falls back to
    // the plain text edit.
    EXPECT_EQ(GetEditPropertiesClass(nullptr, false), gecTextEdit);

    // An FMT BCD text edit is limited to precision + 2 characters; date-time edits show time.
    std::unique_ptr<TField> bcd(CreateField(ftFMTBcd));
    bcd->SetPrecision(18);
    // Precision 18 gives 20 characters. The two extra places leave room for a sign and a decimal
    // separator beside the digits.
    EXPECT_EQ(GridEditProperties(gecTextEdit, bcd.get()).MaxLength, 20);
    std::unique_ptr<TField> date(CreateField(ftDate)), stamp(CreateField(ftDateTime));
    EXPECT_EQ(GridEditProperties(gecDateEdit, date.get()).Kind, ekDate);
    EXPECT_EQ(GridEditProperties(gecDateEdit, stamp.get()).Kind, ekDateTime);
}

TEST(GridView, ColumnsFollowFieldsAndOpenTheirEditor)
{
    auto ds = MakeKindsData();
    TGridControl grid(nullptr, "dgData");
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_EQ(view->ColumnCount(), int(std::size(kKinds)));
    for (TGridColumn* c : view->Columns()) {
        // The expected class is computed with ShowText false, so the memo columns are expected to
        // open a blob edit here and not a memo.
        EXPECT_EQ(c->EditorClass(), GetEditPropertiesClass(c->Field(), false)) << c->FieldName().toStdString();
        // A column's object name is built from the view's name, the word Column and the index of
        // its field in the dataset. For the third field, with index 2 if counting starts at 0,
        // that gives View_0T_Column2.
        EXPECT_EQ(c->objectName(), "View_0T_Column" + QString::number(c->Field()->Index()));
    }
    grid.resize(800, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // An open text editor on a NULL cell shows the NULL text.
    TGridColumn* str = view->ColumnByFieldName("F_STRING");
    // Row 1 is the record MakeKindsData leaves NULL. The cell is made current first and then
    // edited, because edit is asked for the current index.
    view->Table()->setCurrentIndex(view->Model()->index(1, str->Index()));
    view->Table()->edit(view->Table()->currentIndex());
    auto* line = view->Table()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // The NULL text is the placeholder and not the content of the line edit, so it disappears on
    // typing and cannot be written back to the field as a value.
    EXPECT_EQ(line->placeholderText(), "<null>");
    line->setText("typed");
    // Moving to row 0 is the step under test: it closes the editor, which hands "typed" to the
    // field, and then leaves the record, which posts it. No Enter key and no explicit Post is
    // involved.
    view->Table()->setCurrentIndex(view->Model()->index(0, str->Index()));
    EXPECT_EQ(ds->State(), dsBrowse); // leaving the record posted it
    // While this scope lives, field reads answer for record 1 although the focus is now on record
    // 0. That way the check reads the stored value without moving the cursor, which could itself
    // cause a post.
    TDataSet::TReadScope scope(*ds, 1);
    EXPECT_EQ(ds->FieldByName("F_STRING")->AsWideString(), "typed");
}

TEST(GridView, NullCellDrawnWithNullTextInNullColour)
{
    auto ds = MakeKindsData();
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    // These options start from the defaults and not from the view's current ones, so SetOptions
    // resets whatever the view had. The two values differ from the defaults, so a match shows that
    // the options are used.
    TGridViewOptions o;
    o.NullText = "(none)";
    o.NullColor = QColor(255, 0, 0);
    view->SetOptions(o);
    TGridColumn* date = view->ColumnByFieldName("F_DATE");
    date->SetWidth(160);
    grid.resize(900, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Puts the focus on the first cell of row 0, away from rows 1 and 2, so that a focus or
    // selection colour does not mix into the cells whose colours and pixels are compared below.
    view->Table()->setCurrentIndex(view->Model()->index(0, 0));
    const QModelIndex nullCell = view->Model()->index(1, date->Index());
    QStyleOptionViewItem option;
    option.initFrom(view->Table());
    // CellLook gives the text and colours chosen for a cell without painting it. The NULL cell of
    // record 1 and the filled one of record 2 are in the same column, so the difference between
    // the two results comes from the value alone.
    const auto look = view->Delegate()->CellLook(option, nullCell);
    EXPECT_TRUE(look.Null);
    EXPECT_EQ(look.DisplayText, "(none)");
    EXPECT_EQ(look.Text, QColor(255, 0, 0));
    const auto plain = view->Delegate()->CellLook(option, view->Model()->index(2, date->Index()));
    EXPECT_FALSE(plain.Null);
    EXPECT_NE(plain.Text, QColor(255, 0, 0));

    // The checks above cover what the delegate decides; this picture of the viewport covers what
    // reaches the screen.
    const QImage image = view->Table()->viewport()->grab().toImage();
    // Counts clearly red pixels instead of exact ones, because the edges of smoothed letters are
    // blended with the background. On white, a pixel half covered by pure red has about 128 in
    // green and blue and is not counted, while the core of a stroke is. QRect's bottom and right
    // are inclusive, hence the two <= comparisons.
    auto redPixels = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        return n;
    };
    // More than five red pixels are enough to prove that the text was drawn, without depending on
    // the font. The filled cell of the same column must have none.
    EXPECT_GT(redPixels(view->Table()->visualRect(nullCell)), 5);
    EXPECT_EQ(redPixels(view->Table()->visualRect(view->Model()->index(2, date->Index()))), 0);
}

TEST(GridView, BestFitBounds)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField("ID", ftInteger);
    ds->AddField("LONG_TEXT", ftString, 2000);
    ds->AddField("PICTURE", ftBlob);
    ds->Open();
    // Six hundred wide letters go far beyond the limit for text columns, so the limit decides the
    // width. The second record has a NULL ID, which is why the width of "<null>" takes part in the
    // expected ID width.
    ds->AppendRecord({QVariant(), 1, QString(600, QLatin1Char('W')), QVariant()});
    ds->AppendRecord({QVariant(), QVariant(), QStringLiteral("x"), QVariant()});
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    grid.resize(1500, 200);
    grid.show();
    view->BestFit(); // nothing laid out yet: every record is measured
    EXPECT_FALSE(view->Table()->LaidOut());
    QFont bold = view->Table()->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // This lambda is called on the spot with "ID", so least is a number. A column is at least as
    // wide as its name in bold plus 40 pixels, and also as wide as "<null>" when it holds a NULL.
    // The measuring uses the bold font, so a value computed with the table's plain font would come
    // out different.
    const int least = [&](const QString& name) {
        return std::max(fm.horizontalAdvance(name) + 40, fm.horizontalAdvance("<null>"));
    }("ID");
    EXPECT_EQ(view->ColumnByFieldName("ID")->Width(), least);
    // Text: at most 25 times "0000" (the grid is wide enough for that).
    const auto allowed = [&] {
        return std::max(100, view->Table()->width() - view->Table()->verticalScrollBar()->sizeHint().width() - 14);
    };
    // A precondition of the next check: the grid's width must allow more than 25 times "0000",
    // otherwise the width limit would apply and the text limit would not be tested.
    ASSERT_GT(allowed(), fm.horizontalAdvance("0000") * 25);
    EXPECT_EQ(view->ColumnByFieldName("LONG_TEXT")->Width(), fm.horizontalAdvance("0000") * 25);
    // BLOB: at most 40 px, but never below its name plus 40.
    EXPECT_EQ(view->ColumnByFieldName("PICTURE")->Width(), fm.horizontalAdvance("PICTURE") + 40);
    // A narrow grid caps by its width (at least 100).
    grid.resize(300, 200);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Fitting again after the resize must replace the earlier, wider result. The grid is now 300
    // pixels wide, so the limit from the width takes over from the limit for text.
    view->BestFit();
    EXPECT_EQ(view->ColumnByFieldName("LONG_TEXT")->Width(), allowed());
}

TEST(GridView, BestFitTakesTheWidestOfRepeatedAndNullValues)
{
    // Repeated texts and NULLs before and after the one wide text of the column.
    const QString wide(20, QLatin1Char('W'));
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField("TEXT", ftString, 40);
    ds->Open();
    // Every third record, starting with the first, is NULL and the others hold "x", apart from
    // record 41, which holds the wide text. It has 41 records before it and 18 after it, and
    // record 42 right behind it is NULL, so a fit that stops early or lets a later value replace
    // the maximum would miss it.
    for (int i = 0; i < 60; ++i)
        ds->AppendRecord({QVariant(), i == 41 ? QVariant(wide) : i % 3 ? QVariant("x") : QVariant()});
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    grid.resize(1500, 200);
    grid.show();
    view->BestFit();
    QFont bold = view->Table()->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Makes sure the text and not the header sets the width. If the name plus 40 were wider, the
    // final check would pass or fail for reasons unrelated to the values.
    ASSERT_GT(fm.horizontalAdvance(wide) + 8, fm.horizontalAdvance("TEXT") + 40);
    EXPECT_EQ(view->ColumnByFieldName("TEXT")->Width(), fm.horizontalAdvance(wide) + 8);
}

TEST(GridView, BestFitAfterOpenMeasuresTheFirstScreenOfAShownTable)
{
    // One long text at record 250, past the 200 records a laid-out table measures;
    // a table never shown has laid out nothing and measures every record.
    for (const bool shown : {true, false}) {
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField("TEXT", ftString, 200);
        ds->Open();
        for (int i = 0; i < 300; ++i)
            ds->AppendRecord({QVariant(), i == 250 ? QString(60, QLatin1Char('W')) : QStringLiteral("x")});
        TGridControl grid;
        grid.resize(1500, 400);
        TGridLevel* level = grid.RootLevel()->Add();
        auto* view = static_cast<TGridTableView*>(level->CreateView(gvkTable));
        if (shown) {
            grid.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        }
        // The layout hook is installed before the dataset is attached, because attaching is what
        // leads to the hook being called. The flag is set after BestFit has returned, so the wait
        // below ends with the widths already in place.
        bool fitted = false;
        grid.LayoutAfterOpen = [&] {
            view->BestFit();
            fitted = true;
        };
        view->SetDataSet(ds.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return fitted; }));
        QFont bold = view->Table()->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        // The width the column gets from its header alone. One "x" is narrower than that, so a
        // greater width can come only from the long text at record 250.
        const int least = std::max(fm.horizontalAdvance("TEXT") + 40, fm.horizontalAdvance("<null>"));
        // One comparison covers both passes. A shown table measures 200 records and misses record
        // 250, so the column stays at the least width. A table that was not shown measures all 300
        // and becomes wider.
        EXPECT_EQ(view->ColumnByFieldName("TEXT")->Width() > least, !shown) << "shown " << shown;
        EXPECT_EQ(view->Table()->LaidOut(), shown);
    }
}

TEST(GridNames, ViewNamesByTheRule)
{
    struct TCase {
        QString Parent;
        int Index;
        QStringList Siblings;
        TGridViewKind Kind;
        QString Expected;
    };
    // At the top level the number is the level's index, so index 2 with a card view gives View_2C.
    // Below a parent, the parent's kind letter is dropped and the new number is one above the
    // highest among the siblings: View_0_0T and View_0_4C lead to 5, not to the free 1 or the
    // count 2. Siblings that do not fit the pattern, such as X or View_1_x, are passed over.
    const TCase cases[] = {
        {"", 0, {}, gvkTable, "View_0T"},
        {"", 2, {}, gvkCard, "View_2C"},
        {"View_0T", 0, {}, gvkTable, "View_0_0T"},
        {"View_0T", 0, {"View_0_0T", "View_0_4C"}, gvkTable, "View_0_5T"},
        {"View_0_1C", 0, {"View_0_1_0T"}, gvkCard, "View_0_1_1C"},
        {"View_1T", 0, {"X", "View_1_x"}, gvkTable, "View_1_0T"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GridViewName(c.Parent, c.Index, c.Siblings, c.Kind), c.Expected) << c.Expected.toStdString();

    // The same rule through real levels. The second root level takes its name from its index. Of
    // the details under the first, one is named by the rule, one gets a fixed name with number 4,
    // and the third must then continue at 5.
    TGridControl grid;
    TGridLevel* top = grid.RootLevel()->Add();
    top->CreateView(gvkTable);
    TGridLevel* second = grid.RootLevel()->Add();
    EXPECT_EQ(second->CreateView(gvkCard)->Name(), "View_1C");
    top->Add()->CreateView(gvkTable);
    top->Add()->CreateView(gvkCard, "View_0_4C");
    EXPECT_EQ(top->Add()->CreateView(gvkTable)->Name(), "View_0_5T");
    // Looking a view up by name works for nested levels as well, and the view found knows the
    // level above its own.
    EXPECT_EQ(grid.ViewByName("View_0_0T")->Level()->ParentLevel(), top);
}

TEST(GridKeys, DeleteOfThreeSelectedRecordsAsksWithThree)
{
    auto ds = MakeRows(10);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    int asked = -1;
    bool answer = false;
    // The handler's result decides: false leaves the dataset alone, true lets the delete go on. It
    // starts with false, so the first key press tests the question and the refusal, and the second
    // the deletion.
    view->OnConfirmDelete = [&](TGridView&, int count) {
        asked = count;
        return answer;
    };
    // Record indexes 2, 4 and 7 are IDs 3, 5 and 8, which are the ones missing from the list at
    // the end. The records are not selected again before the second key press, so the selection
    // has to survive a refusal.
    view->SetFocusedRecordIndex(2);
    for (int r : {2, 4, 7})
        view->SelectRecord(r);
    EXPECT_EQ(view->SelectedRecordCount(), 3);
    QTest::keyClick(view->Table(), Qt::Key_Delete);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ds->RecordCount(), 10); // refused
    answer = true;
    QTest::keyClick(view->Table(), Qt::Key_Delete);
    ASSERT_EQ(ds->RecordCount(), 7);
    QStringList left;
    for (ds->First(); !ds->Eof(); ds->Next())
        left << ds->FieldByName("ID")->Text();
    EXPECT_EQ(left.join(','), "1,2,4,6,7,9,10");
}

TEST(GridKeys, CopyOfOneRecordIsTheCellAndOfTwoTheRecords)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField("ID", ftInteger);
    ds->AddField("NAME", ftString, 30);
    ds->AddField("DATA", ftBlob);
    ds->Open();
    // The text has quotes and trailing blanks, which the two forms of copying treat differently.
    // The next two records hold a NULL and an empty text, which must remain distinguishable in the
    // result.
    ds->AppendRecord({QVariant(), 1, QStringLiteral("say \"hi\"  "), QVariant()});
    ds->AppendRecord({QVariant(), 2, QVariant(), QVariant()});
    ds->AppendRecord({QVariant(), 3, QString(), QVariant()});
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    view->Table()->setCurrentIndex(view->Model()->index(0, 1));
    // With one record selected, the focused cell is copied exactly as it is: single quotes,
    // trailing blanks, no header.
    view->SelectRecord(0);
    QTest::keyClick(view->Table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "say \"hi\"  ");
    // With several records selected the same key copies a table. The name of record 1 loses its
    // two trailing blanks and has its quotes doubled and enclosed. Record 2 has nothing behind its
    // tab because it is NULL, while the empty text of record 3 is written as a pair of quotes.
    // Lines are separated by CR LF and the last one has no line end.
    view->SelectAll();
    QTest::keyClick(view->Table(), Qt::Key_C, Qt::ControlModifier);
    // Header of field names, BLOBs left out, NULL empty, quotes doubled, trailing blanks cut.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "\"ID\"\t\"NAME\"\r\n\"1\"\t\"say \"\"hi\"\"\"\r\n\"2\"\t\r\n\"3\"\t\"\"");
}

TEST(GridFilter, QuickFilterTexts)
{
    // The frame's value hook writes dates as 'yyyy-mm-dd[ hh:nn:ss.zzz]'.
    const TFormatFilterValue hook = [](const TGridFilterNode&, const QVariant& v) {
        // The hook recognises time stamps by their meta type, as a QVariant holding a custom type
        // has no built-in type to compare with. Other values go on to FormatFilterLiteral, so the
        // hook changes the form of dates and nothing else.
        if (v.metaType().id() == qMetaTypeId<TSQLTimeStamp>()) {
            const QDateTime dt = v.value<TSQLTimeStamp>().ToDateTime();
            const QTime t = dt.time();
            QString s = dt.date().toString("yyyy-MM-dd");
            // The time is written only if hours, minutes or seconds are set; milliseconds alone do
            // not count. The value 2020-01-01 00:00:00.500 therefore becomes '2020-01-01', while
            // 10:05:07.250 is written in full.
            if (t.hour() || t.minute() || t.second())
                s += t.toString(" HH:mm:ss.zzz");
            return "'" + s + "'";
        }
        return FormatFilterLiteral(v);
    };
    struct TCase {
        QString Field;
        TGridFilterOperator Op;
        QVariant Value;
        QString Display;
        QString Expected;
        QString ExpectedDisplay;
    };
    // Each row gives the text for the database and the text for the user. The first quotes strings
    // and doubles inner quotes, so O'Neil becomes 'O''Neil'; the second shows the display text as
    // passed in. An empty QVariant turns = and <> into IS NULL and IS NOT NULL, and a field name
    // with a blank is put in brackets.
    const TCase cases[] = {
        {"NAME", foEqual, QVariant(), "NULL", "(NAME IS NULL)", "(NAME IS NULL)"},
        {"NAME", foNotEqual, QVariant(), "NULL", "(NAME IS NOT NULL)", "(NAME IS NOT NULL)"},
        {"NAME", foLike, QStringLiteral("%abc%"), "%abc%", "(NAME LIKE '%abc%')", "(NAME LIKE %abc%)"},
        {"NAME", foEqual, QStringLiteral("O'Neil"), "O'Neil", "(NAME = 'O''Neil')", "(NAME = O'Neil)"},
        {"STAMP", foGreaterEqual,
         QVariant::fromValue(TSQLTimeStamp::FromDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0, 500)))),
         "", "(STAMP >= '2020-01-01')", ""},
        {"STAMP", foLess,
         QVariant::fromValue(TSQLTimeStamp::FromDateTime(QDateTime(QDate(2020, 1, 1), QTime(10, 5, 7, 250)))),
         "", "(STAMP < '2020-01-01 10:05:07.250')", ""},
        {"MY FIELD", foEqual, 1, "1", "([MY FIELD] = 1)", "([MY FIELD] = 1)"},
    };
    for (const TCase& c : cases) {
        TGridFilterCriteria criteria;
        criteria.FormatFilterValue = hook;
        criteria.AddItem(c.Field, c.Op, c.Value, c.Display);
        EXPECT_EQ(criteria.FilterText(), c.Expected);
        // An empty ExpectedDisplay means that the row does not check the display text. The date
        // rows use this, since they pass no display text.
        if (!c.ExpectedDisplay.isEmpty()) {
            EXPECT_EQ(criteria.DisplayFilterText(), c.ExpectedDisplay);
        }
    }
    // Groups, lists and ranges; the stream keeps all of it.
    TGridFilterCriteria criteria;
    // AddItem returns the new node, and the upper bound of the range is set on it afterwards
    // through Value2. The lower bound is the value passed in.
    criteria.AddItem("A", foBetween, 1, "").Value2 = 5;
    // Conditions at the top are joined by AND, those in this group by OR. The following two items
    // are given the address of the group and land in it. In the text a group has brackets of its
    // own, so the OR cannot be read together with the condition on A.
    TGridFilterNode& g = criteria.AddGroup(fboOr);
    criteria.AddItem("B", foInList, QVariantList{1, 2}, "", &g);
    criteria.AddItem("C", foBlanks, QVariant(), "", &g);
    EXPECT_EQ(criteria.FilterText(), "(A BETWEEN 1 AND 5) AND ((B IN (1, 2)) OR (C IS NULL))");
    TGridFilterCriteria copy;
    ASSERT_TRUE(copy.LoadFromStream(criteria.SaveToStream()));
    EXPECT_EQ(copy.FilterText(), criteria.FilterText());
    // Data in an unknown form is reported through the result, so a caller can tell a filter that
    // failed to load from one that has no conditions.
    EXPECT_FALSE(copy.LoadFromStream("garbage"));
}

TEST(GridFilter, LocalFilterAndSortKeepBookmarks)
{
    auto ds = MakeRows(50);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    // ID 21 is a multiple of seven, so its name is "name 0" and the record passes the filter set
    // below. A bookmark on a record that the filter removes could not be followed afterwards.
    ds->Locate("ID", 21);
    const TDataSet::TBookmark mark = ds->GetBookmark();
    view->QuickFilter(view->ColumnByFieldName("NAME"), foEqual, QStringLiteral("name 0"), "name 0");
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(view->RecordCount(), 7); // 7, 14, ..., 49
    EXPECT_EQ(view->FilterBoxText(), "(NAME = name 0)");
    EXPECT_FALSE(view->FilterBox()->isHidden());
    ASSERT_TRUE(ds->BookmarkValid(mark));
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 21);

    // Sort by the header: descending on the second click; the bookmark still leads to 21.
    int sortEvents = 0;
    view->OnSortingChanged = [&](TGridView&) { ++sortEvents; };
    const int idSection = view->ColumnByFieldName("ID")->Index();
    // The header's click signal is emitted directly, so the test depends on neither mouse
    // positions nor the header being visible. The first click sorts ascending and the second turns
    // the order round, each with one event.
    view->Table()->horizontalHeader()->sectionClicked(idSection);
    view->Table()->horizontalHeader()->sectionClicked(idSection);
    EXPECT_EQ(sortEvents, 2);
    EXPECT_EQ(view->ColumnByFieldName("ID")->SortOrder(), Qt::DescendingOrder);
    // The filter is still on, so the first record in descending order is 49, the largest multiple
    // of seven up to 50, and not 50 itself. That the bookmark leads to 21 shows that it names a
    // record and not a position.
    ds->First();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 49);
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 21);

    // The filter box's check switches the filter off, its button clears it.
    view->Filter()->SetActive(false);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(view->RecordCount(), 50);
    view->Filter()->Clear();
    EXPECT_TRUE(view->FilterBox()->isHidden());
}

TEST(GridFilter, ServerFilterAndServerSortGoToTheFrame)
{
    auto ds = MakeRows(20);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    QString handed;
    // With this handler set, the view hands the filter text over and leaves the dataset's own
    // filter off. Fetching the matching records is then up to the handler.
    view->OnServerFilter = [&](TGridView&, const QString& text) { handed = text; };
    // The angle brackets are no real syntax. They make it visible that the text handed to the
    // server went through this formatting function, which turns the value 5 into <5>.
    view->Filter()->FormatFilterValue = [](const TGridFilterNode&, const QVariant& v) {
        return "<" + v.toString() + ">";
    };
    view->QuickFilter(view->ColumnByFieldName("ID"), foGreater, 5, "5");
    EXPECT_EQ(handed, "(ID > <5>)");
    EXPECT_FALSE(ds->Filtered()); // the frame re-queries

    view->SetSortedByServer(true);
    std::vector<QString> sorted;
    // Each event adds the complete list of sorted columns to the vector. The first event adds
    // AMOUNT, the second AMOUNT and ID, which makes three entries. Entries 1 and 2 together
    // therefore show the order of the columns after the second call.
    view->OnSortingChanged = [&](TGridView& v) {
        for (TGridColumn* c : v.SortedColumns())
            sorted.push_back(c->FieldName());
    };
    // The last argument tells whether the column is added to the present sorting. False starts a
    // new one with AMOUNT, true puts ID behind it as the second key.
    view->SortByColumn(view->ColumnByFieldName("AMOUNT"), false);
    view->SortByColumn(view->ColumnByFieldName("ID"), true);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[1], "AMOUNT");
    EXPECT_EQ(sorted[2], "ID");
    ds->First();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1); // order untouched locally
}

TEST(GridSummaries, FootersOnlyWithLoadAll)
{
    auto ds = MakeRows(10);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    TGridColumn* amount = view->ColumnByFieldName("AMOUNT");
    TGridColumn* id = view->ColumnByFieldName("ID");
    amount->FooterSummary = {skSum, "0.00"};
    id->FooterSummary = {skCount, ""};
    // In grid mode the view does not hold all records, so a sum would cover only a part of them.
    // The footer is therefore hidden and its texts are empty, although the summaries stay defined
    // and come back with load-all mode.
    view->SetGridMode(true);
    EXPECT_FALSE(view->FooterShown());
    EXPECT_TRUE(view->Footer()->isHidden());
    EXPECT_EQ(view->FooterText(amount), "");
    view->SetGridMode(false);
    EXPECT_TRUE(view->FooterShown());
    EXPECT_FALSE(view->Footer()->isHidden());
    // The amounts are 2, 4 and so on up to 20, which add up to 110. The format "0.00" gives the
    // two decimals.
    EXPECT_EQ(view->FooterText(amount), "110.00");
    EXPECT_EQ(view->FooterText(id), "10");
    struct TCase {
        TGridSummaryKind Kind;
        QString Expected;
    };
    // From the same ten amounts: the smallest is 2, the largest 20, and 110 divided by 10 is 11.
    // These have no format, so the numbers appear without decimals.
    for (const TCase& c : {TCase{skMin, "2"}, TCase{skMax, "20"}, TCase{skAverage, "11"}}) {
        amount->FooterSummary = {c.Kind, ""};
        view->RecalculateSummaries();
        EXPECT_EQ(view->FooterText(amount), c.Expected);
    }
    // A filter changes what is summed.
    view->QuickFilter(id, foLessEqual, 2, "2");
    // After the filter the records with ID 1 and 2 remain, with the amounts 2 and 4.
    amount->FooterSummary = {skSum, ""};
    EXPECT_EQ(view->FooterText(amount), "6");
}

TEST(GridGrouping, GroupingSwitchesToLoadAll)
{
    TLazySource ds(5000);
    ds.Open();
    TGridControl grid;
    TGridLevel* level = grid.RootLevel()->Add();
    auto* view = static_cast<TGridTableView*>(level->CreateView(gvkTable));
    // Grid mode has to be on before the dataset is attached; otherwise the view would load every
    // record at once and grouping would have nothing left to switch.
    view->SetGridMode(true);
    view->SetDataSet(&ds);
    EXPECT_FALSE(ds.AllFetched());
    int asked = 0, started = 0, finished = 0;
    view->OnGroupingNeedsAllRecords = [&](TGridView&) { ++asked; };
    grid.OnLoadStarted = [&](TGridView&) { ++started; };
    QObject::connect(&grid, &TGridControl::loadFinished,
                     [&](TGridView*, int count) { finished = count; });
    // Grouping needs all records in order to know the groups, so this one call reports the need,
    // leaves grid mode and starts the load. The three checks that follow run without any events in
    // between, so this part must happen within the call, while the load itself goes on in the
    // background.
    view->ColumnByFieldName("GRP")->SetGroupIndex(0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(view->GridMode());
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(WaitFor([&] { return finished > 0; }));
    EXPECT_EQ(finished, 5000);
    EXPECT_TRUE(ds.AllFetched());
    EXPECT_EQ(view->GroupByBoxText(), "GRP");
    // The grouped column sorts ascending first.
    ASSERT_TRUE(WaitFor([&] {
        TDataSet::TReadScope s(ds, 0);
        return ds.FieldByName("GRP")->AsInteger() == 0;
    }));
    // The source is read by position in the sorted order. The wait above is for the first row,
    // because the sort can still be outstanding when the end of the load is reported; once row 0
    // has the lowest group, row 4999 must have the highest.
    TDataSet::TReadScope last(ds, 4999);
    EXPECT_EQ(ds.FieldByName("GRP")->AsInteger(), 4);
}

TEST(GridLoading, EventsProgressAndStop)
{
    // The first 5000 rows come at full speed, enough for several progress reports at 1000 rows
    // each. After that the source slows down, so that the stop below arrives well before row
    // 200000.
    TLazySource ds(200000, 5000);
    ds.Open();
    TGridControl grid;
    TGridLevel* level = grid.RootLevel()->Add();
    auto* view = level->CreateView(gvkTable);
    view->SetLoadChunkSize(1000);
    std::vector<int> progress;
    int finished = -1;
    // Counts arrive negative while the load is running, which marks them as lower bounds. More
    // rows mean a smaller number, for example -1000 and then -2000, so the sequence checked
    // further down must not rise.
    grid.OnLoadProgress = [&](TGridView&, int count) { progress.push_back(count); };
    QObject::connect(&grid, &TGridControl::loadFinished,
                     [&](TGridView*, int count) { finished = count; });
    view->SetDataSet(&ds); // load-all: starts loading
    EXPECT_TRUE(view->Loading());
    ASSERT_TRUE(WaitFor([&] { return progress.size() >= 3; }));
    view->StopLoading();
    ASSERT_TRUE(WaitFor([&] { return !view->Loading(); })); // grid_bench times the stop
    const int after = view->RecordCount();
    // A stop also ends with loadFinished, and the count it reports is positive again, because the
    // number of rows is final at that point.
    EXPECT_GT(finished, 0);
    EXPECT_LT(after, 200000);
    for (int p : progress)
        EXPECT_LT(p, 0) << "progress counts are lower bounds while loading";
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i], progress[i - 1]);
    // Gives a chunk that was already under way time to arrive. If it were still added after the
    // stop, the count would change during this pause.
    QTest::qWait(100);
    EXPECT_EQ(view->RecordCount(), after) << "rows stop after the stop";
}

TEST(GridLoading, TheItemViewFetchesNothingWhileRowsLoadOrAfterAStop)
{
    // A scroll to the end or a layout pass has the item view ask its model for
    // more rows; in load-all mode the loader alone fetches, and a stop is final.
    TLazySource ds(200000, 5000);
    ds.Open();
    TGridControl grid;
    TGridLevel* level = grid.RootLevel()->Add();
    auto* view = level->CreateView(gvkTable);
    view->SetLoadChunkSize(1000);
    view->SetDataSet(&ds); // load-all: starts loading
    ASSERT_TRUE(view->Loading());
    // The item view's model is taken directly so that the test can make the same call as Qt's item
    // view does when it is scrolled to its end, without depending on real scrolling.
    auto* model = qobject_cast<TDataSetTableModel*>(view->ItemView()->model());
    ASSERT_NE(model, nullptr);
    model->fetchMore(QModelIndex());
    EXPECT_FALSE(model->IsFetching()) << "while loading";
    view->StopLoading();
    ASSERT_TRUE(WaitFor([&] { return !view->Loading(); }));
    const int stoppedAt = view->RecordCount();
    ASSERT_LT(stoppedAt, 200000);
    // Proves that the next check means something: the model still has rows to offer, so if
    // fetchMore does nothing, the reason is the stop and not the end of the data.
    ASSERT_TRUE(model->canFetchMore()) << "rows are left";
    model->fetchMore(QModelIndex());
    EXPECT_FALSE(model->IsFetching()) << "after the stop";
    // Delivers anything a fetch might have queued, so rows added with a delay would show up in the
    // count compared next.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->RecordCount(), stoppedAt);
    // Until the next load.
    view->LoadAll();
    EXPECT_TRUE(view->Loading());
    // The second load may be stopped before it has added a single row, which is why the final
    // check accepts an unchanged count and rules out only a loss of rows.
    view->StopLoading();
    ASSERT_TRUE(WaitFor([&] { return !view->Loading(); }));
    EXPECT_GE(view->RecordCount(), stoppedAt);
}

TEST(GridLoading, AnAppendWaitingForEveryRecordRunsAfterTheBackgroundLoadAndEndsLast)
{
    // Asked through LoadAllThen, or by the view's own navigator; and asked while a stopped
    // load still winds down, which then loads again.
    const struct {
        // Each case is one way of asking for an append. The cases run through the same steps, and
        // the name is added to the messages because a failing line alone would not tell which case
        // it was.
        const char* Name;
        std::function<void(TGridView&, TDataSet&)> Ask;
    } cases[] = {
        {"LoadAllThen",
         [](TGridView& v, TDataSet& ds) {
             // The function passed to LoadAllThen is told whether all records arrived. It appends
             // only in that case, because a record appended after an incomplete load would not be
             // the last one.
             v.LoadAllThen([&ds](bool complete) {
                 if (complete)
                     ds.Append();
             });
         }},
        {"navigator", [](TGridView& v, TDataSet&) { v.Navigator()->Click(nbAppend); }},
        {"after a stop",
         [](TGridView& v, TDataSet&) {
             // Stopping does not end a load at once. The click comes while the loader is still
             // winding down, so the request has to be kept and a new load started for it.
             v.LoadAll();
             v.StopLoading();
             v.Navigator()->Click(nbAppend);
         }},
    };
    for (const auto& c : cases) {
        // The gated source holds its rows back until Release is set. That keeps the load
        // unfinished for as long as the test needs to look at the waiting state, independent of
        // the machine's speed.
        test::TGatedDataSet ds(3000, 300);
        ds.Open();
        TGridControl grid;
        TGridView* view = MakeGridModeView(grid, &ds);
        ASSERT_FALSE(view->Loading()) << c.Name;
        ASSERT_FALSE(ds.AllFetched()) << c.Name;
        c.Ask(*view, ds);
        EXPECT_TRUE(view->Loading()) << c.Name;
        EXPECT_EQ(ds.State(), dsBrowse) << c.Name << ": nothing is appended before the rest is in";
        ds.Release = true;
        ASSERT_TRUE(WaitFor([&] { return ds.State() == dsInsert; })) << c.Name;
        // Counts the times the main thread itself had to wait for the source. It must stay at
        // zero, since such a wait would freeze the window while the records are coming in.
        EXPECT_EQ(ds.WaitedOnMainThread.load(), 0) << c.Name;
        EXPECT_FALSE(view->Loading()) << c.Name;
        EXPECT_EQ(ds.RowCount(), 3000) << c.Name;
        ds.FieldByName("ID")->SetAsInteger(-1);
        ds.Post();
        ASSERT_EQ(ds.RowCount(), 3001) << c.Name;
        // Had the append run before the load was over, the remaining rows would have been placed
        // after the new record and this would find one of them. The ID -1 does not occur in the
        // source's own rows if they are numbered upwards, so it marks the new record.
        ds.Last();
        EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), -1) << c.Name << ": the new record is the last one";
        // With every record in, it runs at once.
        c.Ask(*view, ds);
        // No events are processed between the request and this check, so the append must have run
        // inside the call itself.
        EXPECT_EQ(ds.State(), dsInsert) << c.Name;
        // Leaves insert state before the grid and the dataset are destroyed at the end of the
        // pass, so nothing is left half entered.
        ds.Cancel();
    }
}

TEST(GridLoading, ALoadEndingShortOfTheRestRunsNothingWaiting)
{
    // What ends the load before every record is in: each hands "incomplete" on, once.
    // The stop comes while the loader waits on the source; the others wait for the
    // loader's chunk, so the source goes on first.
    const struct {
        const char* Name;
        bool ReleaseFirst;
        std::function<void(TGridView&, TDataSet& other)> End;
    } cases[] = {
        {"stop", false, [](TGridView& v, TDataSet&) { v.StopLoading(); }},
        {"refresh", true, [](TGridView& v, TDataSet&) { v.Refresh(); }},
        {"another dataset", true, [](TGridView& v, TDataSet& other) { v.SetDataSet(&other); }},
        {"close", true, [](TGridView& v, TDataSet&) { v.DataSet()->Close(); }},
    };
    for (const auto& c : cases) {
        test::TGatedDataSet ds(3000, 300);
        // Declared before the grid, so it is destroyed after it. The case that switches datasets
        // leaves the view attached to this one until the end of the pass.
        auto other = MakeRows(2);
        ds.Open();
        TGridControl grid;
        TGridView* view = MakeGridModeView(grid, &ds);
        // The answers are collected in a list and not in a flag, so that a second call of the
        // function would be noticed as well as a missing one.
        std::vector<bool> seen;
        view->LoadAllThen([&](bool complete) {
            seen.push_back(complete);
            if (complete)
                ds.Append();
        });
        ASSERT_TRUE(view->Loading()) << c.Name;
        if (c.ReleaseFirst)
            ds.Release = true;
        c.End(*view, *other);
        // The source is released in each case, also after the stop, so that a loader still waiting
        // at the gate can finish; without it the wait below would run into its time limit.
        ds.Release = true;
        ASSERT_TRUE(WaitFor([&] { return !view->Loading() && !seen.empty(); })) << c.Name;
        QTest::qWait(20);
        EXPECT_EQ(seen, std::vector<bool>{false}) << c.Name;
        EXPECT_NE(ds.State(), dsInsert) << c.Name;
        // The waiting request belonged to the first dataset. Neither that one nor the dataset
        // attached in its place may end up in insert state.
        EXPECT_NE(other->State(), dsInsert) << c.Name;
        EXPECT_EQ(ds.WaitedOnMainThread.load(), 0) << c.Name;
    }
}

TEST(GridLoading, EachWorkerErrorIsDeliveredOnce)
{
    auto ds = MakeRows(3);
    TGridControl grid;
    TGridView* view = MakeTableView(grid, ds.get());
    QStringList shown;
    int nested = 0;
    // Stands for an error box: while it is open, events continue to be processed and another error
    // can come in. The text is recorded before the second error is queued, so the order of the
    // list is the order of delivery. The counter limits the nesting to one round.
    grid.OnLoadError = [&](TGridView&, const QString& message) {
        shown << message;
        if (nested++ == 0) {
            // A second error arrives while the first is on screen.
            grid.QueueError(view, "second");
            QCoreApplication::processEvents();
        }
    };
    grid.QueueError(view, "first");
    ASSERT_TRUE(WaitFor([&] { return shown.size() >= 2; }));
    // Allows time for an error being delivered twice. The exact list compared next would then have
    // more than two entries.
    QTest::qWait(20);
    EXPECT_EQ(shown, QStringList({"first", "second"}));
}

TEST(GridSelection, RecordTermsAndInvert)
{
    auto ds = MakeRows(100);
    TGridControl grid;
    TGridView* view = MakeTableView(grid, ds.get());
    view->SelectAll();
    EXPECT_EQ(view->SelectedRecordCount(), 100);
    view->ClearSelection();
    // Three neighbouring records and a separate one, so the selection consists of more than one
    // range. Inverting it among 100 records leaves 96.
    for (int r : {0, 1, 2, 50})
        view->SelectRecord(r);
    EXPECT_EQ(view->SelectedRecordIndexes(), (std::vector<int>{0, 1, 2, 50}));
    view->InvertSelection();
    EXPECT_EQ(view->SelectedRecordCount(), 96);
    EXPECT_FALSE(view->IsRecordSelected(50));
    EXPECT_TRUE(view->IsRecordSelected(3));
}

TEST(GridNavigator, SixteenButtonsWithDeleteAtEight)
{
    auto ds = MakeRows(5);
    TGridNavigator nav(nullptr, "dbnData");
    nav.SetDataSet(ds.get());
    EXPECT_EQ(nav.Hint(nbDelete), "Delete record (Ctrl+Del)");
    EXPECT_EQ(int(nbDelete), 8);
    EXPECT_FALSE(nav.ButtonVisible(nbAppend));
    int clicked = -1;
    // The handler runs before the button's own action and can replace it by setting handled. It
    // does so for nbDelete alone: nbLast still moves to the fifth record, while the delete leaves
    // the number of records at 5.
    nav.OnButtonClick = [&](TGridNavigator&, int index, bool& handled) {
        clicked = index;
        handled = index == nbDelete; // the frame confirms deletes itself
    };
    nav.Click(nbLast);
    EXPECT_EQ(clicked, nbLast);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);
    nav.Click(nbDelete);
    EXPECT_EQ(ds->RecordCount(), 5);
    // The bookmark is saved on the last record, the cursor goes to the first, and following the
    // bookmark must lead back to ID 5. The buttons work although the navigator has not been shown.
    nav.Click(nbSaveBookmark);
    nav.Click(nbFirst);
    nav.Click(nbGotoBookmark);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);
    nav.SetEditButtonsVisible(false);
    for (int i : {int(nbInsert), int(nbDelete), int(nbEdit), int(nbPost), int(nbCancel)})
        EXPECT_FALSE(nav.ButtonVisible(i));
}

TEST(GridNavigator, ButtonsFollowTheDatasetsStateAndRecordWhoeverChangesThem)
{
    // The grid's editor and keys move and edit the dataset, not the navigator.
    auto ds = MakeRows(5);
    TGridNavigator nav;
    nav.SetDataSet(ds.get());
    // The enabled state is read from the buttons again at each check, without a call to refresh
    // them in between. On the first record Prior is off and Next is on; during an edit Post and
    // Cancel are on and Insert is off, and posting turns that round.
    const auto enabled = [&](int b) { return nav.Button(b)->isEnabled(); };
    EXPECT_FALSE(enabled(nbPrior));
    EXPECT_TRUE(enabled(nbNext));
    ds->Next();
    EXPECT_TRUE(enabled(nbPrior));
    ds->Last();
    EXPECT_FALSE(enabled(nbNext));
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("changed");
    EXPECT_TRUE(enabled(nbPost));
    EXPECT_TRUE(enabled(nbCancel));
    EXPECT_FALSE(enabled(nbInsert));
    ds->Post();
    EXPECT_FALSE(enabled(nbPost));
    EXPECT_TRUE(enabled(nbInsert));
    ds->Close();
    EXPECT_FALSE(enabled(nbRefresh));
    // Detaching has to cut the connection to the dataset's events too. The dataset is opened again
    // right afterwards, and if the navigator still listened, Refresh would become enabled.
    nav.SetDataSet(nullptr);
    ds->Open();
    EXPECT_FALSE(enabled(nbRefresh)) << "a dataset let go of no longer drives the buttons";
}

TEST(GridCards, CardViewShowsRecordsWithVisibleRows)
{
    auto ds = MakeRows(6);
    TGridControl grid;
    TGridLevel* level = grid.RootLevel()->Add();
    auto* cards = static_cast<TGridCardView*>(level->CreateView(gvkCard));
    cards->SetDataSet(ds.get());
    EXPECT_EQ(cards->Name(), "View_0C");
    // In a card view a field is a row of the card, so the name uses Row where the table view uses
    // Column.
    EXPECT_EQ(cards->Column(0)->objectName(), "View_0C_Row" + QString::number(ds->FieldByName("ID")->Index()));
    cards->ColumnByFieldName("AMOUNT")->SetVisible(false);
    // Three fields less the hidden AMOUNT leave two rows on each card. Hiding a row does not
    // affect the number of records.
    EXPECT_EQ(cards->CardRows().size(), 2u);
    EXPECT_EQ(cards->RecordCount(), 6);
}

TEST(GridStorage, LayoutSaveAndRestore)
{
    QTemporaryDir dir;
    // The registry is a file in a temporary directory. The directory is declared first and so
    // destroyed last, after the registry object that uses the file.
    TRegistry reg(dir.filePath("reg.sqlite"));
    const QString gridKey = GridLayoutKey("Software\\Tolv\\Forms", "Table1");
    EXPECT_EQ(gridKey, "Software\\Tolv\\Forms\\Table1\\cxGrid");
    EXPECT_EQ(GridLayoutKey("", "x"), "");
    auto ds = MakeRows(20);
    // Declared outside the block because the key is needed after the first grid is gone.
    // Destroying that grid makes sure that the settings found later come from the registry and not
    // from a view still alive.
    QString viewKey;
    {
        TGridControl grid;
        TGridTableView* view = MakeTableView(grid, ds.get());
        view->ColumnByFieldName("NAME")->SetWidth(222);
        view->ColumnByFieldName("AMOUNT")->SetVisible(false);
        view->ColumnByFieldName("AMOUNT")->SetPosition(0);
        // Sorting twice by the same column turns the order to descending. That is not the result
        // of a single sort, so finding it after the restore shows that the direction was stored.
        view->SortByColumn(view->ColumnByFieldName("ID"), false);
        view->SortByColumn(view->ColumnByFieldName("ID"), false); // descending
        view->QuickFilter(view->ColumnByFieldName("ID"), foLess, 10, "10");
        view->ColumnByFieldName("AMOUNT")->FooterSummary = {skSum, "#,##0.00 \"a,b\""};
        viewKey = GridViewKey(gridKey, "frmData", view->Name());
        ASSERT_TRUE(StoreGridView(reg, viewKey, view));
        // The frame's values beside the grid's own.
        ASSERT_TRUE(reg.OpenKey(viewKey, false));
        reg.WriteString("FooterSummary", EncodeSummaryList(view, 0));
        // The text contains a line break and a tab, which are not stored as they are. Each control
        // character is written as #$ and its two-digit code, so the line break becomes #$0D#$0A
        // and the tab #$09; DecodeLevelText turns them back.
        reg.WriteString("LevelSql", EncodeLevelText("select *\r\nfrom T\twhere 1=1"));
        reg.CloseKey();
        WriteViewActive(reg, viewKey);
    }
    // The first view left its filter on the shared dataset. It is switched off here so that the
    // nine records counted below are the work of the restore.
    ds->SetFiltered(false);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(RestoreGridView(reg, viewKey, view));
    EXPECT_EQ(view->ColumnByFieldName("NAME")->Width(), 222);
    EXPECT_FALSE(view->ColumnByFieldName("AMOUNT")->Visible());
    EXPECT_EQ(view->ColumnByFieldName("AMOUNT")->Position(), 0);
    EXPECT_EQ(view->ColumnByFieldName("ID")->SortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(view->Filter()->FilterText(), "(ID < 10)");
    EXPECT_EQ(view->RecordCount(), 9);
    ASSERT_TRUE(reg.OpenKeyReadOnly(viewKey));
    const QString summaries = reg.ReadWideString("FooterSummary");
    EXPECT_EQ(DecodeLevelText(reg.ReadWideString("LevelSql")), "select *\r\nfrom T\twhere 1=1");
    EXPECT_EQ(reg.ReadWideString("LevelSql"), "select *#$0D#$0Afrom T#$09where 1=1");
    reg.CloseKey();
    // One entry consists of the field name, the number of the summary kind and the format. The
    // format contains a comma and quotes, so it is enclosed in quotes and its own are doubled; a
    // reader splitting at each comma would cut it in two.
    EXPECT_EQ(summaries, "AMOUNT,1,\"#,##0.00 \"\"a,b\"\"\"");
    ApplySummaryList(view, 0, summaries);
    EXPECT_EQ(view->ColumnByFieldName("AMOUNT")->FooterSummary.Format, "#,##0.00 \"a,b\"");
    EXPECT_EQ(view->ColumnByFieldName("AMOUNT")->FooterSummary.Kind, skSum);

    // Without sorting restored, no sort order comes back.
    TGridControl grid2;
    TGridTableView* plain = MakeTableView(grid2, ds.get());
    // The last argument leaves the sorting out. Everything needed for it is stored under the same
    // key, as the restore above has shown, so the unsorted column is due to the argument.
    ASSERT_TRUE(RestoreGridView(reg, viewKey, plain, false));
    EXPECT_FALSE(plain->ColumnByFieldName("ID")->Sorted());
}

TEST(GridStorage, CardTwinAndStaleKeys)
{
    QTemporaryDir dir;
    TRegistry reg(dir.filePath("reg.sqlite"));
    const QString gridKey = "Software\\Tolv\\T\\cxGrid";
    // Two views whose names differ only in the last letter are twins: the table and the card form
    // of the same level. Marking one as active has to mark the other inactive, as only one of them
    // can be shown.
    WriteViewActive(reg, GridViewKey(gridKey, "frmData", "View_0T"));
    WriteViewActive(reg, GridViewKey(gridKey, "frmData", "View_0_0T"));
    WriteViewActive(reg, GridViewKey(gridKey, "frmData", "View_0_1C"));
    EXPECT_TRUE(ReadViewActive(reg, GridViewKey(gridKey, "frmData", "View_0T")));
    // The main view switched to cards: the table twin becomes inactive.
    WriteViewActive(reg, GridViewKey(gridKey, "frmData", "View_0C"));
    EXPECT_TRUE(ReadViewActive(reg, GridViewKey(gridKey, "frmData", "View_0C")));
    EXPECT_FALSE(ReadViewActive(reg, GridViewKey(gridKey, "frmData", "View_0T")));
    EXPECT_FALSE(ReadViewActive(reg, GridViewKey(gridKey, "frmData", "View_9T")));
    // The level of View_0_1C was deleted: its key goes, the others and twins stay.
    EXPECT_EQ(DeleteStaleViewKeys(reg, gridKey, "frmData", {"View_0C", "View_0_0T"}), 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly(gridKey));
    QStringList keys = reg.GetKeyNames();
    // The keys are sorted before the comparison, so the test does not depend on the order in which
    // the registry returns them. The underscore sorts after capital letters, which puts View_0_0T
    // last.
    keys.sort();
    EXPECT_EQ(keys, QStringList({"frmData.View_0C", "frmData.View_0T", "frmData.View_0_0T"}));
    reg.CloseKey();
}

TEST(GridGrouping, GroupRowsWithSummariesCollapseAndRecordSelection)
{
    auto ds = MakeRows(20); // NAME "name 0" .. "name 6"
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    grid.resize(700, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The summary is set before the grouping, so the group rows are created with it. For "name 0"
    // the amounts 14 and 28 give the 42 in the caption.
    view->ColumnByFieldName("AMOUNT")->GroupSummary = {skSum, ""};
    view->ColumnByFieldName("NAME")->SetGroupIndex(0);
    ASSERT_NE(view->GroupModel(), nullptr);
    // This pointer is valid for as long as the grouping stays as it is. After the column is
    // ungrouped at the end of the test, the model is asked for again, because the view then has no
    // group model any more.
    QAbstractItemModel* m = view->ViewModel();
    EXPECT_EQ(m->rowCount(), 27); // 7 group rows and 20 records
    // "name 0" holds 7 and 14.
    EXPECT_EQ(m->index(0, 0).data().toString(), "NAME : name 0  (AMOUNT: 42)");
    // A group row is no record, so its record index is -1. Code that goes from rows to records has
    // to check for that before it reads any field.
    EXPECT_EQ(view->RecordOfRow(0), -1);
    const int firstRecordRow = 1;
    {
        TDataSet::TReadScope scope(*ds, view->RecordOfRow(firstRecordRow));
        EXPECT_EQ(ds->FieldByName("NAME")->AsWideString(), "name 0");
    }
    view->Table()->setCurrentIndex(m->index(0, 0));
    EXPECT_EQ(view->FocusedRecordIndex(), -1);
    // Left collapses the focused group and hides its two records, 27 less 2 being 25. Right opens
    // it again.
    QTest::keyClick(view->Table(), Qt::Key_Left);
    EXPECT_EQ(m->rowCount(), 25);
    EXPECT_EQ(view->RowOfRecord(view->RecordOfRow(0)), -1);
    QTest::keyClick(view->Table(), Qt::Key_Right);
    EXPECT_EQ(m->rowCount(), 27);
    view->ExpandAllGroups(false);
    EXPECT_EQ(m->rowCount(), 7);
    view->ExpandAllGroups(true);
    view->SelectAll();
    // With the groups open there are 27 rows, but the seven group rows do not count as selected,
    // so the number is that of the records.
    EXPECT_EQ(view->SelectedRecordCount(), 20);
    EXPECT_EQ(view->SelectedRecordIndexes().size(), 20u);
    // Ungrouping brings the plain rows back.
    view->ColumnByFieldName("NAME")->SetGroupIndex(-1);
    EXPECT_EQ(view->GroupModel(), nullptr);
    EXPECT_EQ(view->ViewModel()->rowCount(), 20);
}

TEST(GridExport, ViewAsExportSource)
{
    auto ds = MakeRows(12);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    view->ColumnByFieldName("AMOUNT")->SetVisible(false);
    // Moving NAME to the front and hiding AMOUNT makes the shown columns differ from the dataset's
    // fields in both order and number. The source must follow the view.
    view->ColumnByFieldName("NAME")->SetPosition(0);
    {
        // A view never shown exports every record.
        const TGridViewExportSource hidden(view);
        EXPECT_FALSE(hidden.HasViewInfo());
    }
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Finds the grid view that a Qt item view belongs to. A null pointer is allowed and gives
    // null, so callers can pass whatever widget lookup they have.
    EXPECT_EQ(GridViewOfItemView(view->Table()), view);
    EXPECT_EQ(GridViewOfItemView(nullptr), nullptr);
    for (int r : {3, 5})
        view->SelectRecord(r);
    {
        const TGridViewExportSource source(view);
        ASSERT_EQ(source.ColumnCount(), 2);
        EXPECT_EQ(source.ColumnFieldName(0), "NAME");
        EXPECT_EQ(source.BoundDataSet(), ds.get());
        EXPECT_EQ(source.RowCount(TExportViewSource::rsAll), 12);
        ASSERT_EQ(source.RowCount(TExportViewSource::rsSelected), 2);
        // The row is counted within the selection and the column within the shown order. Row 1 of
        // the selection is record 5, column 1 is ID, and record 5 has ID 6.
        EXPECT_EQ(source.Value(TExportViewSource::rsSelected, 1, 1).toInt(), 6);
        // MakeExportDataSet creates the dataset and returns it through this pointer. The caller
        // owns it, which is why it goes into a unique_ptr straight away.
        TdxMemData* copy = nullptr;
        ASSERT_TRUE(MakeExportDataSet(&source, false, false, true, true, copy));
        std::unique_ptr<TdxMemData> owned(copy);
        EXPECT_EQ(copy->RecordCount(), 2);
    }
    // Grouped: the visible rows follow the groups, group rows left out.
    view->ColumnByFieldName("NAME")->SetGroupIndex(0);
    // A new source is made once the grouping is in place. The twelve names now follow the groups:
    // the record with ID 7 comes first with "name 0", and ID 6 comes last with "name 6".
    const TGridViewExportSource grouped(view);
    ASSERT_EQ(grouped.RowCount(TExportViewSource::rsVisible), 12);
    EXPECT_EQ(grouped.Text(TExportViewSource::rsVisible, 0, 0), "name 0");
    EXPECT_EQ(grouped.Text(TExportViewSource::rsVisible, 11, 0), "name 6");
}

TEST(GridDetails, MasterRowShowsItsLinkedDetails)
{
    auto master = MakeRows(5);
    auto lines = std::make_unique<TdxMemData>();
    lines->AddField("ORDER_ID", ftInteger);
    lines->AddField("ITEM", ftString, 20);
    lines->Open();
    for (int i = 0; i < 12; ++i)
        lines->AppendRecord({QVariant(), i % 4 + 1, QStringLiteral("item %1").arg(i)});
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, master.get());
    // The detail level hangs below the level of the master view. The two key names set further
    // down link them: lines whose ORDER_ID equals the ID of the opened master record are shown.
    TGridLevel* detailLevel = view->Level()->Add();
    detailLevel->SetCaption("Lines");
    TGridView* detail = detailLevel->CreateView(gvkTable);
    EXPECT_EQ(detail->Name(), "View_0_0T");
    detail->MasterKeyFieldNames = "ID";
    detail->DetailKeyFieldNames = "ORDER_ID";
    detail->SetDataSet(lines.get());
    grid.resize(700, 500);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(view->HasDetails());

    // The argument is a record index, so 1 means the order with ID 2. The opened detail takes a
    // row of its own below the master row, which makes six rows.
    view->SetMasterRowExpanded(1, true); // ID 2
    EXPECT_EQ(view->ExpandedMasterRecord(), 1);
    EXPECT_EQ(view->ViewModel()->rowCount(), 6);
    // Row 2 is the detail's row and holds no master record. The records behind it move down by
    // one, so record 2 is found in row 3. Rows and record indexes must not be mixed up while a
    // detail is open.
    EXPECT_EQ(view->RecordOfRow(2), -1);
    EXPECT_EQ(view->RowOfRecord(2), 3);
    ASSERT_NE(view->DetailHost(), nullptr);
    EXPECT_EQ(view->Table()->indexWidget(view->ViewModel()->index(2, 0)), view->DetailHost());
    EXPECT_TRUE(detail->Site()->isVisible());
    // The master's two narrow columns do not squeeze it: it takes the table's width.
    QCoreApplication::processEvents();
    // QRect's right edge is the last pixel inside, hence the 1 taken from the viewport's width.
    EXPECT_EQ(view->DetailHost()->geometry().right(), view->Table()->viewport()->width() - 1);
    EXPECT_EQ(detail->RecordCount(), 3); // items 1, 5, 9
    for (int r = 0; r < detail->RecordCount(); ++r) {
        TDataSet::TReadScope scope(*lines, r);
        EXPECT_EQ(lines->FieldByName("ORDER_ID")->AsInteger(), 2);
    }
    // Another master row: one expanded at a time, its own lines.
    view->SetMasterRowExpanded(3, true);
    EXPECT_EQ(view->ViewModel()->rowCount(), 6);
    // Record 3 is in row 3 again, as the earlier detail above it has been closed, so the new
    // detail sits in row 4.
    EXPECT_EQ(view->RecordOfRow(4), -1);
    EXPECT_EQ(detail->RecordCount(), 3);
    // A sort of the master collapses it; the detail view outlives the host.
    view->SortByColumn(view->ColumnByFieldName("ID"), false);
    EXPECT_EQ(view->ExpandedMasterRecord(), -1);
    QCoreApplication::processEvents();
    // The host widget is gone after the sort, together with the events processed above. The detail
    // view's own widget was placed in it and has to be taken out in time, or it would be destroyed
    // along with the host.
    ASSERT_NE(detail->Site(), nullptr);
    view->SetMasterRowExpanded(0, true);
    view->SetMasterRowExpanded(0, false);
    EXPECT_EQ(view->ViewModel()->rowCount(), 5);
    // Closing the detail also lifts the restriction to one order, so the view counts the twelve
    // lines again.
    EXPECT_EQ(detail->RecordCount(), 12);
}

// A grid-mode detail reads the rows of the focused master record, so only that row may show
// it: expanding a row focuses it, and the focus leaving it collapses it, or expands the
// newly focused row where the details follow the focus. Details linked by keys stay.
TEST(GridDetails, AGridModeDetailIsShownOnlyUnderTheFocusedMasterRow)
{
    // The last member is the master record expected to be open once the focus has moved to record
    // 3, with -1 for none. The four cases combine the detail's mode with the DetailFollowsFocus
    // setting.
    struct Case {
        const char* name;
        bool gridMode;
        bool follows;
        int expandedAfterMove;
    } cases[] = {
        {"grid mode", true, false, -1},
        {"grid mode, details follow the focus", true, true, 3},
        {"linked by keys", false, false, 1},
        {"linked by keys, details follow the focus", false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto master = MakeRows(5);
        auto lines = std::make_unique<TdxMemData>();
        lines->AddField("ORDER_ID", ftInteger);
        lines->Open();
        for (int i = 0; i < 8; ++i)
            lines->AppendRecord({QVariant(), i % 4 + 1});
        TGridControl grid;
        TGridTableView* view = MakeTableView(grid, master.get());
        TGridView* detail = view->Level()->Add()->CreateView(gvkTable);
        detail->MasterKeyFieldNames = "ID";
        detail->DetailKeyFieldNames = "ORDER_ID";
        detail->SetDataSet(lines.get());
        detail->SetGridMode(c.gridMode);
        view->DetailFollowsFocus = c.follows;
        grid.resize(700, 500);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // The focus is put on record 0, away from the row opened next, so that a change of focus
        // caused by the opening can be seen.
        view->SetFocusedRecordIndex(0);

        view->SetMasterRowExpanded(1, true);
        EXPECT_EQ(view->ExpandedMasterRecord(), 1);
        // Opening record 1 takes the focus along in grid mode, where the detail depends on it.
        // With details linked by keys the focus stays on record 0.
        EXPECT_EQ(view->FocusedRecordIndex(), c.gridMode ? 1 : 0);
        view->SetFocusedRecordIndex(3);
        // Closing or moving the detail may be left to the event loop, since it replaces widgets in
        // the table while its current cell is changing. The results are therefore checked after
        // the events have run.
        QCoreApplication::processEvents();
        EXPECT_EQ(view->FocusedRecordIndex(), 3);
        EXPECT_EQ(view->ExpandedMasterRecord(), c.expandedAfterMove);
        // Five master records, and one more row whenever a detail is open.
        EXPECT_EQ(view->ViewModel()->rowCount(), c.expandedAfterMove < 0 ? 5 : 6);
    }
}

TEST(GridPrint, ReportLinkPaginatesToPdf)
{
    auto ds = std::make_unique<TdxMemData>();
    // Twelve columns and 1000 rows are enough to fill many pages. Each cell contains its own row
    // and column number, so a text found in the report tells which cell it came from.
    for (int c = 0; c < 12; ++c)
        ds->AddField(QStringLiteral("COL_%1").arg(c), ftString, 12);
    ds->Open();
    for (int r = 0; r < 1000; ++r) {
        QVariantList values{QVariant()};
        for (int c = 0; c < 12; ++c)
            values << QStringLiteral("r%1c%2").arg(r).arg(c);
        ds->AppendRecord(values);
    }
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    view->ColumnByFieldName("COL_11")->SetVisible(false);
    // The braces fill the options in order: first the title, then whether to take the selected
    // records alone. The second call further down sets that to true and gets two rows.
    auto doc = MakeGridReportLink(view, {QStringLiteral("Orders"), false, true});
    ASSERT_EQ(doc->Columns.size(), 11);
    EXPECT_EQ(doc->RowCount(), 1000);
    EXPECT_EQ(doc->Text(999, 10), "r999c10");
    QTemporaryDir dir;
    const int pages = PrintDocumentToPdf(*doc, dir.filePath("grid.pdf"));
    EXPECT_GT(pages, 10);
    // The number of pages written to the file must equal the number the document computes itself,
    // as both have to rest on the same page division.
    EXPECT_EQ(pages, doc->PageCount());
    EXPECT_GT(QFileInfo(dir.filePath("grid.pdf")).size(), 10000);
    // Selected records only.
    view->SelectRecord(5);
    view->SelectRecord(7);
    auto selected = MakeGridReportLink(view, {QString(), true, false});
    EXPECT_EQ(selected->RowCount(), 2);
    // Rows of the report are counted anew, so row 1 is the second selected record, number 7.
    EXPECT_EQ(selected->Text(1, 0), "r7c0");
}

TEST(GridCards, SwitchingKindKeepsNameDataAndVisibleColumns)
{
    auto ds = MakeRows(4);
    TGridControl grid;
    TGridTableView* table = MakeTableView(grid, ds.get());
    table->ColumnByFieldName("NAME")->SetVisible(false);
    // The level replaces its view by one of the other kind and returns the new one. From here on
    // the test works with the returned pointer and does not use the former view again. The name
    // keeps its number and changes its letter.
    TGridView* cards = table->Level()->SwitchViewKind(gvkCard);
    EXPECT_EQ(cards->Name(), "View_0C");
    EXPECT_EQ(cards->DataSet(), ds.get());
    EXPECT_FALSE(cards->ColumnByFieldName("NAME")->Visible());
    EXPECT_TRUE(cards->ColumnByFieldName("ID")->Visible());
    // The view that was replaced must not remain as the focused view, or the grid would point to a
    // view it no longer shows.
    EXPECT_EQ(grid.FocusedView(), cards);
    TGridView* back = cards->Level()->SwitchViewKind(gvkTable);
    EXPECT_EQ(back->Name(), "View_0T");
    EXPECT_FALSE(back->ColumnByFieldName("NAME")->Visible());
    // The class name is published as class information in Qt's meta object, where other code can
    // look it up without knowing the C++ type. The lookup goes through the index of the entry
    // called ControlClassName.
    EXPECT_STREQ(TGridTable::staticMetaObject.classInfo(
                     TGridTable::staticMetaObject.indexOfClassInfo("ControlClassName")).value(),
                 "TcxGridDBTableView");
}

TEST(GridFilter, FilterBoxRemembersRecentFilters)
{
    auto ds = MakeRows(30);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    TGridColumn* id = view->ColumnByFieldName("ID");
    view->QuickFilter(id, foLess, 10, "10");
    view->QuickFilter(id, foGreater, 25, "25");
    view->QuickFilter(id, foLess, 10, "10"); // again: moves to the front, once
    EXPECT_EQ(view->FilterMRUTexts(), QStringList({"(ID < 10)", "(ID > 25)"}));
    // The number is a position in the list, newest first, so 1 is the older filter ID > 25. It
    // leaves the records 26 to 30, and using it moves it to the front of the list.
    view->ApplyFilterMRU(1);
    EXPECT_EQ(view->Filter()->FilterText(), "(ID > 25)");
    EXPECT_EQ(view->RecordCount(), 5);
    EXPECT_EQ(view->FilterMRUTexts().front(), "(ID > 25)");
}

TEST(GridControl, FocusedViewFollowsFocusAndLayoutAfterOpenRunsOnce)
{
    auto master = MakeRows(3);
    auto other = MakeRows(2);
    TGridControl grid;
    int laidOut = 0;
    // Two views get their datasets, but the layout hook belongs to the grid and is expected to run
    // once for both. Counting the calls, instead of setting a flag, is what shows this.
    grid.LayoutAfterOpen = [&] { ++laidOut; };
    std::vector<TGridView*> focused;
    grid.OnFocusedViewChanged = [&](TGridView* v) { focused.push_back(v); };
    TGridTableView* first = MakeTableView(grid, master.get());
    TGridTableView* second = MakeTableView(grid, other.get());
    second->Level()->SetCaption("Second");
    grid.resize(500, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(WaitFor([&] { return laidOut > 0; }));
    // A second call would come through the event loop, so it is given a little time before the
    // counter is compared.
    QTest::qWait(10);
    EXPECT_EQ(laidOut, 1);
    EXPECT_EQ(grid.FocusedView(), first);
    grid.SetActiveLevel(second->Level());
    EXPECT_EQ(grid.FocusedView(), second);
    EXPECT_EQ(grid.ActiveLevel(), second->Level());
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back(), second);
    // A view taking the keyboard focus becomes the focused view.
    grid.SetFocusedView(nullptr);
    // Qt delivers keyboard focus only within the active window, so the window has to be activated
    // before setFocus can have its effect on the second table.
    QApplication::setActiveWindow(&grid);
    second->Table()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.FocusedView(), second);
}

TEST(GridFilter, HeaderDropDownAndCustomFilterDialog)
{
    auto ds = MakeKindsData();
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    TGridColumn* str = view->ColumnByFieldName("F_STRING");
    // Builds the menu and leaves it open, so the test can read and trigger its actions without the
    // mouse.
    view->ShowFilterDropDown(str);
    ASSERT_NE(view->FilterMenu(), nullptr);
    QStringList items;
    QAction* textTwo = nullptr;
    // The action is remembered while the texts are collected. A separator has an empty text and
    // shows up as the empty entry in the expected list.
    for (QAction* a : view->FilterMenu()->actions()) {
        items << a->text();
        if (a->text() == "text 2")
            textTwo = a;
    }
    // The column has one NULL, so the entries for blank and non-blank values are offered. The two
    // texts follow behind the separator, without an entry for the NULL itself.
    EXPECT_EQ(items, QStringList({"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "", "text 0", "text 2"}));
    ASSERT_NE(textTwo, nullptr);
    textTwo->trigger();
    EXPECT_EQ(view->Filter()->FilterText(), "(F_STRING = 'text 2')");
    EXPECT_EQ(view->RecordCount(), 1);
    view->FilterMenu()->close();

    // The custom dialog: two conditions on the integer column, joined by AND, beside the
    // string condition; typed texts become integers.
    TGridColumn* integer = view->ColumnByFieldName("F_INTEGER");
    // Removes the string condition chosen from the menu, so the filter text compared below
    // consists of the dialog's own conditions.
    view->Filter()->Clear();
    TGridCustomFilterDialog dialog(view, integer);
    dialog.SetCondition(0, foGreaterEqual, "15");
    dialog.SetCondition(1, foLess, "40");
    dialog.Apply();
    EXPECT_EQ(view->Filter()->FilterText(), "((F_INTEGER >= 15) AND (F_INTEGER < 40))");
    EXPECT_EQ(view->RecordCount(), 1); // 30 (the others are 10 and NULL)
    // Condition 0 is not set again and keeps its value from before. With OR and a test for blanks,
    // the record with 30 is joined by the one that is NULL, which makes two.
    dialog.SetOr(true);
    dialog.SetCondition(1, foBlanks, "");
    dialog.Apply();
    EXPECT_EQ(view->Filter()->FilterText(), "((F_INTEGER >= 15) OR (F_INTEGER IS NULL))");
    EXPECT_EQ(view->RecordCount(), 2);
    // Reopened, the dialog shows the column's conditions.
    TGridCustomFilterDialog again(view, integer);
    // Applying without any change must give the same filter, which is the proof that the dialog
    // has read back operators, values and the OR completely.
    again.Apply();
    EXPECT_EQ(view->Filter()->FilterText(), "((F_INTEGER >= 15) OR (F_INTEGER IS NULL))");

    struct TCase {
        TFieldType Type;
        QString Text;
        QVariant Expected;
    };
    // Text for a number column is trimmed and converted, and a comma is accepted as the decimal
    // sign. What cannot be converted, like 4x, stays a text, and an empty input becomes an empty
    // value. Yes and no are understood for boolean fields regardless of capitals.
    const TCase cases[] = {
        {ftInteger, " 42 ", qlonglong(42)}, {ftInteger, "4x", "4x"},
        {ftFloat, "1,5", 1.5},              {ftBoolean, "Yes", true},
        {ftBoolean, "no", false},           {ftString, "abc", "abc"},
        {ftInteger, "", QVariant()},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TField> f(CreateField(c.Type));
        EXPECT_EQ(FilterValueFromText(f.get(), c.Text), c.Expected) << c.Text.toStdString();
    }
}

TEST(GridGrouping, GroupFootersUnderExpandedGroupsAndInTheReport)
{
    auto ds = MakeRows(20);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 700));
    TGridColumn* amount = view->ColumnByFieldName("AMOUNT");
    view->ColumnByFieldName("NAME")->SetGroupIndex(0);
    QAbstractItemModel* m = view->ViewModel();
    EXPECT_EQ(m->rowCount(), 27);
    // A group footer summary adds a footer row under each expanded group.
    amount->GroupFooterSummary = {skSum, ""};
    // GroupFooterSummary is a plain member, so assigning it does not inform anyone. This call
    // makes the view build its rows again; the seven groups get one footer each, which turns 27
    // rows into 34.
    view->GroupSummariesChanged();
    TGridGroupModel* groups = view->GroupModel();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(m->rowCount(), 34);
    // "name 0": records 7 and 14, rows 1-2, the footer at row 3.
    ASSERT_TRUE(groups->IsGroupFooterRow(3));
    EXPECT_FALSE(groups->IsGroupRow(3));
    EXPECT_EQ(view->RecordOfRow(3), -1);
    // The footer shows its sum below the column it belongs to, 14 plus 28, and leaves columns
    // without a summary empty.
    EXPECT_EQ(m->index(3, amount->Index()).data().toString(), "42");
    EXPECT_EQ(m->index(3, 0).data().toString(), "");
    EXPECT_FALSE(m->flags(m->index(3, 0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(groups->IsGroupRow(4));
    // A collapsed group shows no footer; selecting all still counts records only.
    groups->SetExpanded(0, false);
    // Closing the group hides its two records and its footer, so 34 becomes 31, and the next
    // group's row moves up to row 1.
    EXPECT_EQ(m->rowCount(), 31);
    EXPECT_TRUE(groups->IsGroupRow(1));
    groups->SetExpanded(0, true);
    view->SelectAll();
    EXPECT_EQ(view->SelectedRecordCount(), 20);
    // Two levels: inner footers close before the outer one.
    view->ColumnByFieldName("ID")->SetGroupIndex(1);
    // The group model is asked for again after each change of grouping, here and once more below,
    // because such a change can put a new model in place of the old one.
    groups = view->GroupModel();
    int footers = 0;
    for (int r = 0; r < view->ViewModel()->rowCount(); ++r)
        footers += groups->IsGroupFooterRow(r) ? 1 : 0;
    // Seven footers for the names and twenty for the inner groups, as each ID occurs once and so
    // forms a group of its own.
    EXPECT_EQ(footers, 7 + 20);
    view->ColumnByFieldName("ID")->SetGroupIndex(-1);
    groups = view->GroupModel();
    m = view->ViewModel();
    const QImage shot = view->Table()->viewport()->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // The report: group rows, records and footers; ExpandGroupRows prints a collapsed group's records.
    TGridReportLinkOptions o;
    auto doc = MakeGridReportLink(view, o);
    ASSERT_EQ(doc->RowCount(), 34);
    // The column's place in the report is looked up by name, since it need not be the same as its
    // index in the view.
    const int amountColumn = int(doc->Columns.indexOf("AMOUNT"));
    EXPECT_EQ(doc->Text(0, 0), "NAME : name 0");
    EXPECT_EQ(doc->Text(3, amountColumn), "42");
    // The report is made anew for each setting, as it is a copy of the view at that moment.
    // Without footers it has 27 rows. Closing the first group takes away its two records, and
    // ExpandGroupRows brings them back in print while the group stays closed on the screen.
    o.SetValue(gpoView, "GroupFooters", false);
    EXPECT_EQ(MakeGridReportLink(view, o)->RowCount(), 27);
    groups->SetExpanded(0, false);
    EXPECT_EQ(MakeGridReportLink(view, o)->RowCount(), 25);
    o.SetValue(gpoExpanding, "ExpandGroupRows", true);
    EXPECT_EQ(MakeGridReportLink(view, o)->RowCount(), 27);
}

TEST(GridPrint, OptionGroupsStoredByTheirPartsAndPageNumbers)
{
    TGridReportLinkOptions o;
    EXPECT_EQ(TGridReportLinkOptions::GroupName(gpoCards), "Cards");
    EXPECT_EQ(TGridReportLinkOptions::GroupName(gpoView), "View");
    EXPECT_TRUE(o.Bool(gpoPagination, "Row"));
    EXPECT_FALSE(o.Bool(gpoSelection, "ProcessSelection"));
    // Options are addressed by name, so a misspelt one cannot be caught by the compiler. It is
    // refused when set and gives an invalid value when read, which makes the mistake detectable.
    EXPECT_FALSE(o.SetValue(gpoView, "NoSuchOption", true));
    EXPECT_FALSE(o.Value(gpoView, "NoSuchOption").isValid());
    for (int g = 0; g < gpoGroupCount; ++g)
        EXPECT_FALSE(TGridReportLinkOptions::OptionNames(TGridPrintOptionGroup(g)).isEmpty()) << g;

    QTemporaryDir dir;
    TRegistry reg(dir.filePath("reg.db"));
    const QString key = "Software\\Test\\Reports";
    // The values are chosen to differ from the defaults, because a stored value equal to its
    // default would not show whether it was really read back.
    TGridReportLinkOptions changed;
    changed.SetValue(gpoSelection, "ProcessSelection", true);
    changed.SetValue(gpoPreview, "MaxLineCount", 3);
    changed.SetValue(gpoFormatting, "GridLineColor", "#808080");
    changed.SetValue(gpoPagination, "Row", false);
    changed.SetValue(gpoView, "Footers", false);
    changed.PageNumberFormat = pnfUpperRoman;
    changed.PrinterPage.Orientation = QPageLayout::Landscape;
    changed.PrinterPage.PaperSize = QPageSize::Letter;
    changed.ReportTitle.Text = "Orders";
    // Everything but the view group and the printer page is kept.
    const unsigned parts = kAllGridPrintParts & ~(1u << gpoView) & ~(1u << gppPrinterPage);
    // The parts are bits, one for each group and part. The view group and the printer page have
    // their bits cleared and are not written, although both were changed above.
    ASSERT_TRUE(changed.Save(reg, key, parts));
    TGridReportLinkOptions loaded;
    // Loading asks for all parts. Those not found in the registry keep the defaults of the new
    // object, so the footers are on and the page is in portrait format.
    loaded.Load(reg, key, kAllGridPrintParts);
    EXPECT_TRUE(loaded.Bool(gpoSelection, "ProcessSelection"));
    EXPECT_EQ(loaded.Value(gpoPreview, "MaxLineCount").toInt(), 3);
    EXPECT_EQ(loaded.Value(gpoFormatting, "GridLineColor").toString(), "#808080");
    EXPECT_TRUE(loaded.Bool(gpoPagination, "Row")); // switched on whenever read
    EXPECT_TRUE(loaded.Bool(gpoView, "Footers"));   // not stored
    EXPECT_EQ(loaded.PageNumberFormat, pnfUpperRoman);
    EXPECT_EQ(loaded.PrinterPage.Orientation, QPageLayout::Portrait); // not stored
    EXPECT_EQ(loaded.ReportTitle.Text, "Orders");
    // Everything stored comes back equal; a part left out of Load keeps its value.
    changed.SetValue(gpoPagination, "Row", true);
    // Row was set back to true just before, because loading switches it on in any case. With
    // false, the comparison of the two objects below could not succeed.
    ASSERT_TRUE(changed.Save(reg, key));
    TGridReportLinkOptions all;
    all.Load(reg, key);
    EXPECT_TRUE(all == changed);
    TGridReportLinkOptions some;
    some.Load(reg, key, 1u << gpoSelection);
    EXPECT_TRUE(some.Bool(gpoSelection, "ProcessSelection"));
    EXPECT_EQ(some.PageNumberFormat, pnfNumeral);

    struct TCase {
        int Number;
        TPageNumberFormat Format;
        const char* Text;
    };
    // Letters count on after z as in a spreadsheet, so 26 is z, 27 is aa and 28 is ab. Roman
    // numerals are written with subtraction: 1994 is M, CM, XC and IV. The values 0 and 4000 are
    // written as ordinary digits.
    const TCase cases[] = {
        {7, pnfNumeral, "7"},       {1, pnfChars, "a"},          {26, pnfChars, "z"},
        {27, pnfChars, "aa"},       {28, pnfUpperChars, "AB"},   {4, pnfRoman, "iv"},
        {1994, pnfUpperRoman, "MCMXCIV"}, {4000, pnfRoman, "4000"}, {0, pnfRoman, "0"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatPageNumber(c.Number, c.Format), c.Text) << c.Number;
}

TEST(GridPrint, EscAbortsBuildingAndPrintingAndKeysWorkAfterwards)
{
    // Five thousand rows make the report long enough for the abort query to be asked more than
    // once and for printing to take more than ten pages.
    auto ds = MakeRows(5000);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    auto* edit = new QLineEdit(&grid);
    ASSERT_TRUE(ShowGrid(grid, 600));
    QApplication::setActiveWindow(&grid);
    edit->setFocus();

    // Building asks the abort query now and then and stops with an empty report.
    int asked = 0;
    // The query answers true at its second call. Building must stop right there, so the counter
    // stays at 2, and the rows collected so far are dropped instead of being left as a partial
    // report.
    auto doc = MakeGridReportLink(view, TGridReportLinkOptions(), [&asked] { return ++asked >= 2; });
    EXPECT_TRUE(doc->Aborted);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(doc->RowCount(), 0);
    EXPECT_FALSE(MakeGridReportLink(view, TGridReportLinkOptions(), [] { return false; })->Aborted);

    // Esc waiting in the queue cancels; other input waits are held back from the window.
    {
        TPrintEscWatch watch;
        // postEvent takes ownership of the event, so it must be created with new and not be
        // deleted here. Both keys wait in the queue, the letter ahead of the Esc.
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        // The query has to find the Esc behind the letter without handing the letter to the edit
        // field, whose text is checked next.
        EXPECT_TRUE(watch.Query());
        EXPECT_EQ(edit->text(), "");
    }
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    // Starts with true, so the check for false proves that the function writes the result also
    // when nothing was cancelled.
    bool cancelled = true;
    const int full = PrintGridReport(view, TGridReportLinkOptions(), printer, &cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_GT(full, 10);
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    printer.setOutputFileName(dir.filePath("cancelled.pdf"));
    // A cancelled run reports no pages, even though the same report printed in full just before.
    EXPECT_EQ(PrintGridReport(view, TGridReportLinkOptions(), printer, &cancelled), 0);
    EXPECT_TRUE(cancelled);
    // Printing stops at the page where the query first answers true.
    int pagesAsked = 0;
    auto stopped = MakeGridReportLink(view, TGridReportLinkOptions());
    // The query says no twice and yes at the third call, so two pages are printed. This is a
    // document built beforehand, so the calls come from printing and not from building.
    stopped->AbortQuery = [&pagesAsked] { return ++pagesAsked > 2; };
    printer.setOutputFileName(dir.filePath("stopped.pdf"));
    EXPECT_EQ(PrintDocument(*stopped, printer), 2);
    // Afterwards the window's own keys work again.
    QTest::keyClicks(edit, "ok");
    // The exact text also shows that the letter held back earlier was not delivered later on.
    EXPECT_EQ(edit->text(), "ok");
}

TEST(GridGrouping, HeadersDroppedOnTheGroupByBoxAndBack)
{
    auto ds = MakeRows(20);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    // Starts from the view's present options and changes one of them, since SetOptions replaces
    // the whole set.
    TGridViewOptions o = view->Options();
    o.GroupByBox = true;
    view->SetOptions(o);
    ASSERT_TRUE(ShowGrid(grid, 700));
    QWidget* box = view->GroupByBox();
    ASSERT_TRUE(box->isVisible());
    // Plays a drag without the mouse by sending the two events a drop consists of. The data is the
    // index of the column, under the view's own MIME type. The events are sent and not posted, so
    // they may live on the stack, and x decides where among the captions the column lands. The
    // result is true if both were accepted.
    auto drop = [view](QWidget* target, const char* field, int x) {
        QMimeData data;
        data.setData(TGridTableView::ColumnMimeType(),
                     QByteArray::number(view->ColumnByFieldName(field)->Index()));
        QDragEnterEvent enter(QPoint(x, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropEvent(QPointF(x, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropEvent);
        return enter.isAccepted() && dropEvent.isAccepted();
    };
    auto grouped = [view] {
        QStringList names;
        for (TGridColumn* c : view->GroupedColumns())
            names << c->FieldName();
        return names;
    };
    EXPECT_TRUE(drop(box, "NAME", 0));
    EXPECT_EQ(grouped(), QStringList({"NAME"}));
    EXPECT_EQ(view->ViewModel()->rowCount(), 27);
    // Dropped near the right edge, behind the caption of NAME, so ID becomes the second level. The
    // next drop, at 0, puts it in front.
    EXPECT_TRUE(drop(box, "ID", box->width() - 2));
    EXPECT_EQ(grouped(), QStringList({"NAME", "ID"}));
    EXPECT_EQ(view->GroupByBoxText(), "NAME  >  ID");
    // Dropped before the first caption: the grouped column moves to the front.
    EXPECT_TRUE(drop(box, "ID", 0));
    EXPECT_EQ(grouped(), QStringList({"ID", "NAME"}));
    // Dropped on the header: ungrouped, the others close up.
    QWidget* header = view->Table()->horizontalHeader()->viewport();
    EXPECT_TRUE(drop(header, "ID", 10));
    EXPECT_EQ(grouped(), QStringList({"NAME"}));
    // With ID gone, NAME moves from the second level to the first, so its index has to go from 1
    // to 0. A gap in the numbering would leave a grouping without an outer level.
    EXPECT_EQ(view->ColumnByFieldName("NAME")->GroupIndex(), 0);
    // Foreign drag data is refused; an ungrouped column dropped on the header changes nothing.
    QMimeData text;
    text.setText("NAME");
    QDragEnterEvent foreign(QPoint(1, 1), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &foreign);
    EXPECT_FALSE(foreign.isAccepted());
    EXPECT_FALSE(drop(header, "AMOUNT", 10));
    EXPECT_EQ(grouped(), QStringList({"NAME"}));
}

TEST(GridFilter, HeaderDropDownListsRecentValuesFirst)
{
    auto ds = MakeRows(20);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid));
    TGridColumn* name = view->ColumnByFieldName("NAME");
    // The values listed are those the filtered records hold: (All) first.
    auto choose = [view, name](const QString& text) {
        view->ShowFilterDropDown(name);
        // The first entry is (All), which removes the column's condition. The menu has to be
        // opened a second time after that, because its values were collected under the old filter.
        view->FilterMenu()->actions().front()->trigger();
        view->FilterMenu()->close();
        view->ShowFilterDropDown(name);
        QList<QAction*> actions = view->FilterMenu()->actions();
        // The last action with the text: the value list, not the MRU items.
        for (auto it = actions.rbegin(); it != actions.rend(); ++it)
            if ((*it)->text() == text) {
                (*it)->trigger();
                // Triggering the entry changes the filter and the menu's content, so the loop must
                // not go on through its list of actions.
                break;
            }
        view->FilterMenu()->close();
    };
    auto items = [view, name] {
        view->ShowFilterDropDown(name);
        QStringList texts;
        for (QAction* a : view->FilterMenu()->actions())
            texts << a->text();
        view->FilterMenu()->close();
        return texts;
    };
    choose("name 2");
    choose("name 5");
    // The newest choice comes first. Picking (All) in between does not enter the list.
    EXPECT_EQ(view->ColumnMRUTexts(name), QStringList({"name 5", "name 2"}));
    const QStringList shown = items();
    ASSERT_GE(shown.size(), 6);
    // The recent values stand between two separators, in front of the full list of values. The
    // name column has no NULL, so the entries for blanks are missing here.
    EXPECT_EQ(shown.mid(0, 6), QStringList({"(All)", "(Custom...)", "", "name 5", "name 2", ""}));
    // An MRU item filters like the value itself; chosen again it moves to the top.
    choose("name 2");
    EXPECT_EQ(view->Filter()->FilterText(), "(NAME = 'name 2')");
    EXPECT_EQ(view->ColumnMRUTexts(name), QStringList({"name 2", "name 5"}));
    EXPECT_TRUE(view->ColumnMRUTexts(view->ColumnByFieldName("ID")).isEmpty());
    // The count limit, and the switch.
    TGridViewOptions o = view->Options();
    o.ColumnMRUItemsListCount = 1;
    view->SetOptions(o);
    // With a limit of one, the new value pushes out both earlier ones.
    choose("name 3");
    EXPECT_EQ(view->ColumnMRUTexts(name), QStringList({"name 3"}));
    o.ColumnMRUItemsList = false;
    view->SetOptions(o);
    // Without the recent values the menu goes straight on to the list. The filter chosen last is
    // still active, so "name 3" is the one value the remaining records have.
    EXPECT_EQ(items(), QStringList({"(All)", "(Custom...)", "", "name 3"}));
}

TEST(GridOptions, IncrementalSearchInTheFocusedColumn)
{
    auto ds = MakeRows(20); // NAME of record i (1-based) is "name <i % 7>"
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 600));
    TGridTable* table = view->Table();
    QApplication::setActiveWindow(&grid);
    table->setFocus();
    const int name = view->ColumnByFieldName("NAME")->Index();
    table->setCurrentIndex(view->ViewModel()->index(0, name));
    // Off: typing is left to the table (it opens the editor).
    QTest::keyClicks(table, "n");
    EXPECT_EQ(view->IncSearchText(), "");
    // The typed letter may have opened the cell's editor. Esc closes it, as otherwise the keys of
    // the following steps would go to the editor and not to the table.
    if (QWidget* editor = QApplication::focusWidget(); editor && editor != table)
        QTest::keyClick(editor, Qt::Key_Escape);
    table->setFocus();
    TGridViewOptions o = view->Options();
    o.AutoSearch = true;
    view->SetOptions(o);
    // Typing and closing the editor may have moved things, so the search starts again from a known
    // cell in the name column.
    table->setCurrentIndex(view->ViewModel()->index(0, name));

    struct TStep {
        std::function<void()> Act;
        const char* Text;
        int Record;
    };
    // The steps build on each other and cannot be reordered. Names ending in 3 are at the records
    // 2, 9 and 16, so going down from 16 wraps to 2 and going up from 2 wraps back. Shortening the
    // text keeps the place, and "NAME 6" continues from 16 to the next match at 19. Capitals find
    // the small letters of the data.
    const TStep steps[] = {
        {[&] { QTest::keyClicks(table, "NAME 3"); }, "NAME 3", 2},
        {[&] { QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier); }, "NAME 3", 9},
        {[&] { QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier); }, "NAME 3", 16},
        {[&] { QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier); }, "NAME 3", 2}, // wraps
        {[&] { QTest::keyClick(table, Qt::Key_Up, Qt::ControlModifier); }, "NAME 3", 16},
        {[&] { QTest::keyClick(table, Qt::Key_Backspace); }, "NAME ", 16},
        {[&] { QTest::keyClicks(table, "x"); }, "NAME ", 16}, // no match: nothing moves
        {[&] { QTest::keyClicks(table, "6"); }, "NAME 6", 19},
        {[&] { QTest::keyClick(table, Qt::Key_Up); }, "", 18}, // other keys end the search
    };
    for (const TStep& s : steps) {
        s.Act();
        EXPECT_EQ(view->IncSearchText(), s.Text);
        EXPECT_EQ(view->FocusedRecordIndex(), s.Record) << s.Text;
    }
    EXPECT_EQ(view->FocusedColumn()->FieldName(), "NAME");
    EXPECT_EQ(QApplication::focusWidget(), table); // no editor was opened
}

TEST(GridOptions, CellAutoHeightFollowsTheTextUpToTheLineLimit)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField("ID", ftInteger);
    ds->AddField("NOTE", ftString, 200);
    ds->Open();
    ds->AppendRecord({QVariant(), 1, "one line"});
    ds->AppendRecord({QVariant(), 2, "first\nsecond\nthird"});
    // About 150 characters in a column of 200 pixels need several lines although the text has no
    // line break. It tests wrapping, while the record before it tests breaks in the text.
    ds->AppendRecord({QVariant(), 3, QString("word ").repeated(30)});
    ds->AppendRecord({QVariant(), 4, QVariant()});
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 600));
    TGridTable* table = view->Table();
    table->setColumnWidth(1, 200);
    // The normal height is taken from the table and not written as a number, since it depends on
    // the font and style of the machine.
    const int base = table->rowHeight(0);
    const int line = table->fontMetrics().lineSpacing();
    EXPECT_EQ(table->rowHeight(1), base); // off: every row alike
    TGridViewOptions o = view->Options();
    o.CellAutoHeight = true;
    view->SetOptions(o);
    table->AdjustRowHeights();
    EXPECT_EQ(table->rowHeight(0), base);
    // Three lines of text plus 6 pixels of margin. The wrapped text in the next row needs at least
    // as much; how many lines it takes exactly depends on the font.
    EXPECT_EQ(table->rowHeight(1), 3 * line + 6);
    EXPECT_GE(table->rowHeight(2), 3 * line + 6); // wrapped at the column width
    EXPECT_EQ(table->rowHeight(3), base);         // NULL
    const QImage shot = table->viewport()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    o.CellTextMaxLineCount = 2;
    view->SetOptions(o);
    table->AdjustRowHeights();
    // Both long rows now have the same height of two lines, although their texts differ in length,
    // because the limit decides.
    EXPECT_EQ(table->rowHeight(1), 2 * line + 6);
    EXPECT_EQ(table->rowHeight(2), 2 * line + 6);
}

TEST(GridOptions, QuickCustomizationShowsAndHidesColumns)
{
    auto ds = MakeRows(5);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 600));
    QToolButton* button = view->QuickCustomizationButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->height(), view->Table()->horizontalHeader()->height());
    // Moved to the front to show that the list follows the order on the screen and not the order
    // of the fields: AMOUNT, ID, NAME.
    view->ColumnByFieldName("AMOUNT")->SetPosition(0);
    QTest::mouseClick(button, Qt::LeftButton);
    QListWidget* list = view->QuickCustomizationList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "AMOUNT"); // in shown order
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
    // Changing the check mark takes effect on the column at once, without a button to confirm.
    list->item(1)->setCheckState(Qt::Unchecked); // ID
    EXPECT_FALSE(view->ColumnByFieldName("ID")->Visible());
    list->item(2)->setCheckState(Qt::Unchecked); // NAME
    // The last shown column cannot be hidden.
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(list->item(1)->flags() & Qt::ItemIsEnabled);
    // Showing ID again makes AMOUNT one of two visible columns, so its entry may be switched off
    // again and becomes enabled.
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(view->ColumnByFieldName("ID")->Visible());
    EXPECT_TRUE(list->item(0)->flags() & Qt::ItemIsEnabled);
    list->close();
    // The list shows at most its row count at once.
    TGridViewOptions o = view->Options();
    o.QuickCustomizationRowCount = 2;
    view->SetOptions(o);
    QListWidget* small = view->ShowQuickCustomization();
    // With a limit of two, the list must be lower than the three rows it contains. An exact height
    // would depend on frame and style.
    EXPECT_LT(small->height(), 3 * small->sizeHintForRow(0));
    small->close();
    // The button is tied to the indicator column and is expected to disappear along with it.
    o.Indicator = false;
    view->SetOptions(o);
    EXPECT_FALSE(button->isVisible());
}

TEST(GridOptions, NewItemRowAddsRecords)
{
    auto ds = MakeRows(3);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 600));
    QHeaderView* header = view->Table()->horizontalHeader();
    const int plain = header->height();
    EXPECT_EQ(view->NewItemRowHeight(), 0);
    TGridViewOptions o = view->Options();
    o.NewItemRow = true;
    view->SetOptions(o);
    QCoreApplication::processEvents();
    // The height is read from the view because it depends on the font. The row is part of the
    // header widget, which has to grow by exactly this amount.
    const int extra = view->NewItemRowHeight();
    ASSERT_GT(extra, 0);
    EXPECT_EQ(header->height(), plain + extra);
    const QImage prompt = view->Site()->grab().toImage();
    EXPECT_FALSE(prompt.isNull());

    // Clicks in the middle of the new-item row, which takes up the lowest part of the header: half
    // the row's height up from the bottom edge and 5 pixels into the column. A click further up
    // would reach the captions and sort.
    auto clickRow = [&](const char* field) {
        const int section = view->ColumnByFieldName(field)->Index();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() - extra / 2));
    };
    clickRow("NAME");
    EXPECT_EQ(ds->State(), dsInsert);
    ASSERT_NE(view->NewItemEditor(), nullptr);
    // The editor is asked for again before each input, because Return closes the one for NAME and
    // opens another for AMOUNT.
    QTest::keyClicks(view->NewItemEditor(), "added");
    QTest::keyClick(view->NewItemEditor(), Qt::Key_Return); // on to AMOUNT
    EXPECT_EQ(view->NewItemRowText(view->ColumnByFieldName("NAME")), "added");
    ASSERT_NE(view->NewItemEditor(), nullptr);
    QTest::keyClicks(view->NewItemEditor(), "7.5");
    QTest::keyClick(view->NewItemEditor(), Qt::Key_Return); // the last column: posted
    EXPECT_EQ(ds->State(), dsBrowse);
    ASSERT_EQ(view->RecordCount(), 4);
    {
        TDataSet::TReadScope scope(*ds, 3);
        EXPECT_EQ(ds->FieldByName("NAME")->AsWideString(), "added");
        EXPECT_DOUBLE_EQ(ds->FieldByName("AMOUNT")->AsFloat(), 7.5);
        // Nothing was entered for ID, so it has to stay NULL instead of getting a default like 0.
        EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
    }
    // Esc drops the new record.
    clickRow("ID");
    ASSERT_NE(view->NewItemEditor(), nullptr);
    QTest::keyClicks(view->NewItemEditor(), "99");
    QTest::keyClick(view->NewItemEditor(), Qt::Key_Escape);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(view->RecordCount(), 4);
    // The frame may take the click; a read-only result shows no row.
    int asked = 0;
    // Returning true means the click has been dealt with, so the grid does not start a record of
    // its own and the dataset stays in browse state.
    view->OnNewItemRow = [&asked](TGridTableView&, TGridColumn*) { return ++asked > 0; };
    clickRow("ID");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ds->State(), dsBrowse);
    // The bit with the value 2 in the tag makes the grid treat the dataset as read-only, as the
    // test for the Insert key also uses. Setting the options again lets the view work out its
    // new-item row afresh.
    ds->SetTag(2);
    view->SetOptions(o);
    EXPECT_EQ(view->NewItemRowHeight(), 0);

    // Rows still to come (grid mode): the new record is inserted, nothing more is fetched.
    TLazySource lazy(100000);
    lazy.Open();
    TGridTableView* lazyView = MakeTableView(grid, &lazy);
    lazyView->SetGridMode(true);
    lazyView->SetOptions(o);
    QCoreApplication::processEvents();
    // Remembers how many rows had been fetched on their own. Starting a new record must not add to
    // them, since going to the end of such a source would fetch all 100000.
    const int fetched = lazy.RowCount();
    ASSERT_LT(fetched, 100000);
    ASSERT_TRUE(lazyView->StartNewItem(lazyView->ColumnByFieldName("GRP")));
    EXPECT_EQ(lazy.State(), dsInsert);
    EXPECT_EQ(lazy.RowCount(), fetched);
    EXPECT_FALSE(lazy.AllFetched());
    lazy.Cancel();
}

TEST(GridOptions, ARecordInsertedFromOutsideTheRowIsEditedInTheNewItemRow)
{
    // Without the new-item row option: the navigator's Insert shows the record
    // under the header and edits it there, and the row goes when it is posted.
    auto ds = MakeRows(3);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 600));
    ASSERT_FALSE(view->Options().NewItemRow);
    QHeaderView* header = view->Table()->horizontalHeader();
    const int plain = header->height();
    view->Navigator()->SetDataSet(ds.get());
    view->Navigator()->Click(nbInsert);
    ASSERT_EQ(ds->State(), dsInsert);
    QCoreApplication::processEvents();
    ASSERT_GT(view->NewItemRowHeight(), 0);
    EXPECT_EQ(header->height(), plain + view->NewItemRowHeight());
    ASSERT_NE(view->NewItemEditor(), nullptr);
    // The editor carries the index of its column as a property, which tells that the input starts
    // at the first column.
    EXPECT_EQ(view->NewItemEditor()->property("harlockColumn").toInt(),
              view->ColumnByFieldName("ID")->Index());
    QTest::keyClicks(view->NewItemEditor(), "42");
    QTest::keyClick(view->NewItemEditor(), Qt::Key_Tab);
    QTest::keyClicks(view->NewItemEditor(), "typed");
    // Ctrl+Enter posts from any column, so AMOUNT is left out and need not be visited first.
    QTest::keyClick(view->NewItemEditor(), Qt::Key_Return, Qt::ControlModifier); // posted
    EXPECT_EQ(ds->State(), dsBrowse);
    ASSERT_EQ(view->RecordCount(), 4);
    EXPECT_EQ(view->NewItemRowHeight(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->height(), plain);
    bool found = false;
    // The record is looked for in all rows, because the place where an inserted record ends up is
    // not the subject of this test.
    for (int r = 0; r < ds->RowCount(); ++r) {
        TDataSet::TReadScope scope(*ds, r);
        found = found || (ds->FieldByName("ID")->AsInteger() == 42 &&
                          ds->FieldByName("NAME")->AsWideString() == "typed");
    }
    EXPECT_TRUE(found);
    // Cancelled from outside: the editor and the row go.
    ds->Insert();
    QCoreApplication::processEvents();
    ASSERT_NE(view->NewItemEditor(), nullptr);
    ds->Cancel();
    EXPECT_EQ(view->NewItemEditor(), nullptr);
    EXPECT_EQ(view->NewItemRowHeight(), 0);
}

TEST(GridOptions, NewItemRowEditsWithTheCellEditors)
{
    TdxMemData ds;
    ds.AddField("ID", ftInteger);
    ds.AddField("NAME", ftString, 30);
    ds.AddField("BORN", ftDate);
    ds.AddField("AMOUNT", ftFloat);
    ds.AddField("OK", ftBoolean);
    ds.Open();
    ds.AppendRecord({QVariant(), 1, QStringLiteral("first"), 36527.0, 1.5, false});
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, &ds);
    TGridViewOptions o = view->Options();
    o.NewItemRow = true;
    view->SetOptions(o);
    ASSERT_TRUE(ShowGrid(grid, 700));
    ASSERT_TRUE(view->StartNewItem(view->ColumnByFieldName("ID")));
    // Each column's editor is the one its cells edit with; Tab commits it and moves on.
    const struct {
        const char* Field;
        QVariant Value;
    } cases[] = {
        {"ID", 42},
        {"NAME", QStringLiteral("typed")},
        {"BORN", QDate(2026, 12, 27)},
        {"AMOUNT", 7.25},
        {"OK", true},
    };
    for (const auto& c : cases) {
        QWidget* editor = view->NewItemEditor();
        ASSERT_NE(editor, nullptr) << c.Field;
        TGridColumn* column = view->ColumnByFieldName(c.Field);
        // An editor created from the column's properties serves as the pattern. Comparing the
        // class names makes sure that the row uses the same kind of editor as the cells and not a
        // simple line edit for everything.
        std::unique_ptr<QWidget> cellEditor(CreateEditor(column->Properties()));
        EXPECT_STREQ(editor->metaObject()->className(), cellEditor->metaObject()->className()) << c.Field;
        TEditValue* ev = EditValueOf(editor);
        ASSERT_NE(ev, nullptr) << c.Field;
        // The value is set through the common editor interface, so one loop can serve text, date,
        // number and check box alike.
        ev->SetEditValue(c.Value);
        // Focus moving inside the editor (a spin edit's text part) keeps it open.
        for (QWidget* part : editor->findChildren<QWidget*>())
            if (part->focusPolicy() != Qt::NoFocus && part->isVisible()) {
                part->setFocus();
                EXPECT_EQ(view->NewItemEditor(), editor) << c.Field;
                break;
            }
        // The key goes to the widget that has the focus, since a spin edit receives keys in its
        // inner part. After Tab the next pass finds another editor, and Tab in the last column
        // posts the record, so no editor is left after the loop.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : editor, Qt::Key_Tab);
    }
    EXPECT_EQ(view->NewItemEditor(), nullptr);
    EXPECT_EQ(ds.State(), dsBrowse);
    ASSERT_EQ(ds.RecordCount(), 2);
    TDataSet::TReadScope scope(ds, 1);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 42);
    EXPECT_EQ(ds.FieldByName("NAME")->AsWideString(), "typed");
    // The stored date is read back through the same conversion an editor uses, which gives a QDate
    // to compare with the one entered.
    EXPECT_EQ(EditValueFromField(*ds.FieldByName("BORN"), ekDate).toDate(), QDate(2026, 12, 27));
    EXPECT_DOUBLE_EQ(ds.FieldByName("AMOUNT")->AsFloat(), 7.25);
    EXPECT_TRUE(ds.FieldByName("OK")->AsBoolean());
}

TEST(GridStorage, ResultViewKindAndLinkedDetailsSwitch)
{
    QTemporaryDir dir;
    TRegistry reg(dir.filePath("reg.sqlite"));
    const QString gridKey = "Software\\Tolv\\T\\cxGrid";
    auto key = [&](const char* view) { return GridViewKey(gridKey, "frmData", view); };
    WriteViewActive(reg, key("View_1T"));
    WriteViewActive(reg, key("View_1C")); // the table twin inactive
    WriteViewActive(reg, key("View_2T"));
    // Stored data that makes no sense must not break opening: a card key whose Active value cannot
    // be read counts as not active.
    ASSERT_TRUE(reg.OpenKey(key("View_3C"), true));
    reg.WriteString("Active", "garbage");
    reg.CloseKey();
    struct TCase {
        int Index;
        TGridViewKind Kind;
    };
    // Level 0 has nothing stored and gives a table. Level 1 had its table first and its cards
    // later, so cards are the active form. Level 2 has a table, and level 3 falls back to one
    // because its value is unreadable.
    const TCase cases[] = {{0, gvkTable}, {1, gvkCard}, {2, gvkTable}, {3, gvkTable}};
    for (const TCase& c : cases)
        EXPECT_EQ(StoredResultViewKind(reg, gridKey, "frmData", c.Index), c.Kind) << c.Index;
    EXPECT_EQ(StoredResultViewKind(reg, gridKey, "other", 1), gvkTable);

    bool on = true;
    // The result tells whether a value was stored, and the variable stays as it was if not.
    // Callers can therefore put their default into it before the call.
    EXPECT_FALSE(ReadShowFKDetails(reg, gridKey, on)); // not written yet
    EXPECT_TRUE(on);
    ASSERT_TRUE(WriteShowFKDetails(reg, gridKey, false));
    EXPECT_TRUE(ReadShowFKDetails(reg, gridKey, on));
    EXPECT_FALSE(on);
    // The key has not been used before, so writing has to create it.
    EXPECT_TRUE(WriteShowFKDetails(reg, "Software\\Fresh\\cxGrid", true));
    EXPECT_TRUE(ReadShowFKDetails(reg, "Software\\Fresh\\cxGrid", on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(WriteShowFKDetails(reg, QString(), true));
}

TEST(GridFilter, FilterBuilderEditsAppliesSavesAndOpens)
{
    auto ds = MakeRows(20);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    TGridFilterBuilderDialog builder(view);
    QTreeWidgetItem* root = builder.RootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(builder.FilterText(), "");
    // ID between 3 and 12 and (NAME = 'name 1' or AMOUNT in (6, 16)).
    builder.SetCondition(builder.AddCondition(), "ID", foBetween, "3", "12");
    // Without a parent given, the group is added below the root. Its operator applies to its own
    // members, while the root goes on joining by AND.
    QTreeWidgetItem* group = builder.AddGroup();
    builder.SetGroupOperator(group, fboOr);
    builder.SetCondition(builder.AddCondition(group), "NAME", foEqual, "name 1");
    // A list is typed as one text with commas and becomes separate numbers in the filter.
    builder.SetCondition(builder.AddCondition(group), "AMOUNT", foInList, "6, 16");
    // The pointer is kept to remove this row later. Until then it shows that an unfinished
    // condition leaves no trace in the text, not even an empty pair of brackets.
    QTreeWidgetItem* unfinished = builder.AddCondition(group); // no value: writes nothing
    builder.AddGroup(root);                                    // empty: writes nothing
    const QString text = builder.FilterText();
    EXPECT_EQ(text, "(ID BETWEEN 3 AND 12) AND ((NAME = 'name 1') OR (AMOUNT IN (6, 16)))");
    builder.Apply();
    EXPECT_EQ(view->Filter()->FilterText(), text);
    // ID 3..12: NAME "name 1" is ID 8; AMOUNT 6 and 16 are ID 3 and 8.
    EXPECT_EQ(view->RecordCount(), 2);
    builder.RemoveRow(unfinished);
    builder.RemoveRow(root); // the root stays
    EXPECT_EQ(builder.RootItem(), root);

    // Saved and opened again; a dialog opened on the view shows its criteria.
    QTemporaryDir dir;
    const QString file = dir.filePath("orders.flt");
    ASSERT_TRUE(builder.SaveToFile(file));
    // Emptied in between, so that the text found after loading must come from the file.
    builder.ClearAll();
    EXPECT_EQ(builder.FilterText(), "");
    ASSERT_TRUE(builder.LoadFromFile(file));
    EXPECT_EQ(builder.FilterText(), text);
    TGridFilterBuilderDialog again(view);
    EXPECT_EQ(again.FilterText(), text);
    // Not a filter file: the error text, the rows unchanged; the Open button reports it.
    QFile bad(dir.filePath("bad.flt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a filter");
    bad.close();
    QString error;
    EXPECT_FALSE(builder.LoadFromFile(bad.fileName(), &error));
    // The message is returned through the pointer and no box is shown, which leaves it to the
    // caller how to report it. The rows are replaced only when the file could be read, so the
    // former filter is still there.
    EXPECT_EQ(error, "Can't build filter from source");
    EXPECT_EQ(builder.FilterText(), text);
    QStringList shown;
    // Replaces the file dialog for both buttons, and the flag tells which one is asking. The name
    // for saving has no extension, and the file found at the end shows that .flt was added.
    builder.OnFileName = [&](bool save) { return save ? dir.filePath("saved") : bad.fileName(); };
    builder.OnError = [&](const QString& e) { shown << e; };
    // The buttons are found by their caption, including the ampersand of the keyboard shortcut. A
    // changed caption would leave the button unclicked, which the checks below would notice by the
    // missing message or file.
    for (QPushButton* b : builder.findChildren<QPushButton*>())
        if (b->text() == "&Open..." || b->text() == "&Save As...")
            b->click();
    EXPECT_EQ(shown, QStringList({"Can't build filter from source"}));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("saved.flt")));
}

// The key that opens a cell's editor is its first character: the editor's own
// select-all on focus must not swallow it once the event loop runs.
TEST(GridEditing, TheKeyThatOpensTheEditorIsKept)
{
    auto ds = MakeRows(5);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 600));
    TGridTable* table = view->Table();
    QApplication::setActiveWindow(&grid);
    table->setFocus();
    table->setCurrentIndex(view->ViewModel()->index(0, view->ColumnByFieldName("NAME")->Index()));
    QTest::keyClicks(table, "a");
    // The editor's reaction to receiving the focus may come later through the event loop. The
    // pause lets it happen before more letters are typed, since a selection made then would let
    // "b" replace the "a".
    QTest::qWait(50);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, "bc");
    EXPECT_EQ(line->text(), "abc");
    // Opened without typing, the editor still selects its whole text.
    QTest::keyClick(line, Qt::Key_Escape);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F2);
    QTest::qWait(50);
    line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->selectedText(), line->text());
    // Two empty texts would also be equal, so this makes sure that there was something to select.
    EXPECT_FALSE(line->text().isEmpty());
}

// A number cell takes only a number: a word typed into it is refused with a message and
// the editor stays, where it was written as 0 before; a number is taken as typed.
TEST(GridEditing, ANumberCellRefusesATextThatIsNoNumber)
{
    // The member taken holds the text read from the field afterwards, which can differ from what
    // was typed: 1e3 is read as a number and comes back as 1000. A lone minus sign is the start of
    // a number but not one.
    struct Case {
        const char* column;
        const char* typed;
        Qt::Key key;
        const char* taken; // nullptr: refused
    } cases[] = {
        {"AMOUNT", "Apfel", Qt::Key_Tab, nullptr}, {"AMOUNT", "Apfel", Qt::Key_Return, nullptr},
        {"AMOUNT", "-", Qt::Key_Return, nullptr},  {"AMOUNT", "1e3", Qt::Key_Return, "1000"},
        {"AMOUNT", "-0.25", Qt::Key_Tab, "-0.25"}, {"ID", "-", Qt::Key_Return, nullptr},
        {"ID", "42", Qt::Key_Return, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        auto ds = MakeRows(3);
        TGridControl grid;
        TGridTableView* view = MakeTableView(grid, ds.get());
        QStringList shown;
        grid.OnLoadError = [&](TGridView&, const QString& message) { shown << message; };
        ASSERT_TRUE(ShowGrid(grid, 600));
        TGridTable* table = view->Table();
        QApplication::setActiveWindow(&grid);
        table->setFocus();
        table->setCurrentIndex(
            view->ViewModel()->index(0, view->ColumnByFieldName(c.column)->Index()));
        // The value is kept in its stored form, so after a refusal it can be compared exactly with
        // what the field then holds.
        const QVariant before = ds->FieldByName(c.column)->Value();
        QTest::keyClick(table, Qt::Key_F2);
        QTest::qWait(50);
        auto* spin = qobject_cast<TcxSpinEdit*>(QApplication::focusWidget());
        ASSERT_NE(spin, nullptr);
        QLineEdit* line = spin->findChild<QLineEdit*>();
        // Selecting everything first lets the typed text replace the shown number instead of being
        // inserted into it.
        line->selectAll();
        QTest::keyClicks(line, QLatin1String(c.typed));
        QTest::keyClick(spin, c.key);
        if (!c.taken) {
            // The message may be delivered later through the event loop and not within the key
            // press, so the test waits for it before it looks at the focus and the value.
            ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
            EXPECT_TRUE(
                shown.join('|').contains(QStringLiteral("'%1' is not a valid").arg(c.typed)))
                << shown.join('|').toStdString();
            EXPECT_EQ(QApplication::focusWidget(), spin);
            EXPECT_EQ(ds->FieldByName(c.column)->Value(), before);
            // Closes the editor with the refused text, so the grid is not destroyed while an input
            // is still pending.
            QTest::keyClick(spin, Qt::Key_Escape);
            continue;
        }
        QApplication::processEvents();
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        if (ds->State() == dsEdit)
            ds->Post(); // Enter keeps the record in edit; Tab past the last cell posted it
        TDataSet::TReadScope scope(*ds, 0);
        EXPECT_EQ(ds->FieldByName(c.column)->AsString(), QLatin1String(c.taken));
    }
}

// A key typed on a number cell replaces its value, as on a text cell; it was added to the
// shown value ("12.5" and "-" gave "12.5-"). A text the editor refuses is not written when
// the focus leaves the editor either, where it was written as 0.
TEST(GridEditing, AKeyTypedOnANumberCellReplacesItsValueAndARefusedTextIsNeverWritten)
{
    for (const char* column : {"AMOUNT", "ID"}) {
        SCOPED_TRACE(column);
        auto ds = MakeRows(3);
        TGridControl grid;
        TGridTableView* view = MakeTableView(grid, ds.get());
        QStringList shown;
        grid.OnLoadError = [&](TGridView&, const QString& message) { shown << message; };
        ASSERT_TRUE(ShowGrid(grid, 600));
        TGridTable* table = view->Table();
        QApplication::setActiveWindow(&grid);
        table->setFocus();
        table->setCurrentIndex(
            view->ViewModel()->index(0, view->ColumnByFieldName(column)->Index()));
        const QVariant before = ds->FieldByName(column)->Value();
        ASSERT_FALSE(before.isNull());
        // The key goes to the table, not to an editor. It has to open the editor and be its entire
        // content, so that the old value is gone.
        QTest::keyClicks(table, "-");
        QApplication::processEvents();
        auto* spin = qobject_cast<TcxSpinEdit*>(QApplication::focusWidget());
        ASSERT_NE(spin, nullptr);
        QLineEdit* line = spin->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), "-");
        // A lone "-" reads as no number: leaving the editor writes nothing.
        table->setFocus();
        // Taking the focus away ends the input without Enter or Tab. The refusal must be reported
        // on this way too, and the field must still have the value from before.
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
        EXPECT_TRUE(shown.join('|').contains(QStringLiteral("'-' is not a valid")))
            << shown.join('|').toStdString();
        EXPECT_EQ(ds->FieldByName(column)->Value(), before);
        // A number typed is written as typed.
        QTest::keyClicks(table, "7");
        QApplication::processEvents();
        spin = qobject_cast<TcxSpinEdit*>(QApplication::focusWidget());
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->findChild<QLineEdit*>()->text(), "7");
        table->setFocus();
        QApplication::processEvents();
        // A valid number is written on the same way on which the refused text was not, so the
        // difference lies in the text and not in how the editor was left.
        EXPECT_EQ(ds->FieldByName(column)->AsString(), "7");
    }
}

// A number cell's editor steps its value by the view's steps on Up and Down, as a spin editor
// does; with the Ctrl-increment option only Ctrl+Up/Down step it, and plain Up/Down move to the
// row above or below, the typed value posted, as they do from every other cell.
TEST(GridEditing, UpAndDownInANumberCellStepOrMoveByTheCtrlIncrementOption)
{
    // The editor starts with 42 in row 1, with a step of 2 and a large step of 20. Down gives 40,
    // up gives 44 and Page Up gives 62. In Ctrl mode plain arrows leave the value at 42 and change
    // the row to 2 or 0.
    struct Case {
        const char* name;
        bool ctrlIncrement;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The focused row afterwards and the ID the editor shows or row 1 holds.
        int row;
        qlonglong id;
    } cases[] = {
        {"down steps", false, Qt::Key_Down, Qt::NoModifier, 1, 40},
        {"up steps", false, Qt::Key_Up, Qt::NoModifier, 1, 44},
        {"page up takes the large step", false, Qt::Key_PageUp, Qt::NoModifier, 1, 62},
        {"ctrl mode: down moves to the next row", true, Qt::Key_Down, Qt::NoModifier, 2, 42},
        {"ctrl mode: up moves to the row above", true, Qt::Key_Up, Qt::NoModifier, 0, 42},
        {"ctrl mode: ctrl+down steps", true, Qt::Key_Down, Qt::ControlModifier, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = MakeRows(3);
        TGridControl grid;
        TGridTableView* view = MakeTableView(grid, ds.get());
        // The steps differ from 1, so the results can come only from the options and not from a
        // default of the spin editor.
        TGridViewOptions options = view->Options();
        options.SpinIncrement = 2;
        options.SpinLargeIncrement = 20;
        options.SpinCtrlIncrement = c.ctrlIncrement;
        view->SetOptions(options);
        ASSERT_TRUE(ShowGrid(grid, 600));
        TGridTable* table = view->Table();
        QApplication::setActiveWindow(&grid);
        table->setFocus();
        table->setCurrentIndex(view->ViewModel()->index(1, view->ColumnByFieldName("ID")->Index()));
        QTest::keyClick(table, Qt::Key_F2);
        auto* spin = qobject_cast<TcxSpinEdit*>(QApplication::focusWidget());
        ASSERT_NE(spin, nullptr);
        QLineEdit* line = spin->findChild<QLineEdit*>();
        line->selectAll();
        QTest::keyClicks(line, "42");
        QTest::keyClick(spin, c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(table->currentIndex().row(), c.row);
        // If the row is the same, the key was used for stepping: the editor is still open and has
        // the new value, which is not in the field yet. Otherwise the record has been left and
        // must have been posted with 42.
        if (c.row == 1) {
            EXPECT_EQ(QApplication::focusWidget(), spin);
            EXPECT_EQ(spin->EditValue(), QVariant(c.id));
            QTest::keyClick(spin, Qt::Key_Escape);
            continue;
        }
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->CurrentRow(), c.row);
        TDataSet::TReadScope scope(*ds, 1);
        EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), c.id);
    }
}

// Deleting the focused record leaves the focus on the record that took its place,
// in the same column.
TEST(GridKeys, DeletingTheFocusedRecordFocusesTheNextOne)
{
    auto ds = MakeRows(10);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    view->OnConfirmDelete = [](TGridView&, int) { return true; };
    const int name = view->ColumnByFieldName("NAME")->Index();
    // Record 3 has ID 4. After the deletion index 3 belongs to the record with ID 5, whose text is
    // remembered beforehand, so the test can tell the following record from any other.
    view->Table()->setCurrentIndex(view->ViewModel()->index(3, name));
    const QString next = view->ViewModel()->index(4, name).data().toString();
    QTest::keyClick(view->Table(), Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(ds->RecordCount(), 9);
    EXPECT_EQ(view->FocusedRecordIndex(), 3);
    EXPECT_EQ(view->Table()->currentIndex().column(), name);
    EXPECT_EQ(view->Table()->currentIndex().data().toString(), next);
    // The last record deleted: the one before it.
    view->Table()->setCurrentIndex(view->ViewModel()->index(8, name));
    QTest::keyClick(view->Table(), Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(ds->RecordCount(), 8);
    EXPECT_EQ(view->FocusedRecordIndex(), 7);
}

// Ins inserts a record as the navigator's Insert does; not in a read-only grid, and not
// with a modifier (Shift+Ins and Ctrl+Ins are the paste and copy keys).
// The new record's number editor, left with a text it refused (the error box takes the
// focus, or another cell opens), stored 0 in the field: the user never typed a number.
TEST(GridEditing, ARefusedTextInTheNewRecordsEditorStoresNothing)
{
    auto ds = MakeRows(3);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 600));
    QApplication::setActiveWindow(&grid);
    ds->Insert();
    // Opens the editor of the amount column in the new record. It may appear later through the
    // event loop, so the test waits for it before it looks for the line edit inside.
    view->EditNewItemCell(view->ColumnByFieldName("AMOUNT"));
    ASSERT_TRUE(WaitFor([&] { return view->NewItemEditor() != nullptr; }));
    QLineEdit* line = view->NewItemEditor()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Apfel"));
    // Opening another cell settles the editor as its losing the focus does.
    view->EditNewItemCell(view->ColumnByFieldName("NAME"));
    // NULL is the proof that nothing was written; a 0 would mean the refused word had been turned
    // into a number.
    EXPECT_TRUE(ds->FieldByName("AMOUNT")->IsNull());
    ds->Cancel();
}

TEST(GridKeys, InsertStartsANewRecordWhereTheGridMayAddOne)
{
    struct Case {
        bool readOnly;
        Qt::KeyboardModifiers modifiers;
        bool inserts;
    } cases[] = {
        {false, Qt::NoModifier, true},
        {true, Qt::NoModifier, false},
        {false, Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.readOnly) + " " + std::to_string(int(c.modifiers)));
        auto ds = MakeRows(3);
        // The bit is added to the tag and the other bits are kept, as the tag may carry more than
        // the read-only mark.
        if (c.readOnly)
            ds->SetTag(ds->Tag() | 2);
        TGridControl grid;
        TGridTableView* view = MakeTableView(grid, ds.get());
        ASSERT_TRUE(ShowGrid(grid, 600));
        view->Table()->setFocus();
        view->Table()->setCurrentIndex(
            view->ViewModel()->index(1, view->ColumnByFieldName("NAME")->Index()));
        QTest::keyClick(view->Table(), Qt::Key_Insert, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(ds->State() == dsInsert, c.inserts);
        // The count is 3 in each case, also while a new record is being entered, because a record
        // is counted once it has been posted.
        EXPECT_EQ(ds->RecordCount(), 3);
    }
}

// Date, time and timestamp cells are edited in the text the grid shows them in: typed
// texts against the values stored, through a cell's editor and the new-item row; a text
// that does not follow the format keeps the editor open with the reason, stores nothing.
TEST(GridEditing, DateTimeCellsStoreWhatIsTypedInTheShownFormat)
{
    TdxMemData ds;
    ds.AddField("ID", ftInteger);
    ds.AddField("CREATED", ftDateTime);
    ds.AddField("BORN", ftDate);
    ds.AddField("AT", ftTime);
    ds.Open();
    TSQLTimeStamp start;
    // A start value with one second and no fraction. Its display text has four decimals, while the
    // editor's format shows none, and the two checks below keep these two forms apart.
    ASSERT_TRUE(TSQLTimeStamp::TryParse("2020-01-01 00:00:01.0000", start));
    ds.AppendRecord({QVariant(), 1, QVariant::fromValue(start), QVariant::fromValue(TSQLTimeStamp::FromDate(QDate(2020, 1, 1))),
                     QVariant::fromValue(TSQLTimeStamp())});
    ds.First();
    TGridControl grid;
    QStringList errors;
    grid.OnLoadError = [&](TGridView&, const QString& message) { errors << message; };
    TGridTableView* view = MakeTableView(grid, &ds);
    ASSERT_TRUE(ShowGrid(grid, 800));
    QApplication::setActiveWindow(&grid);
    TGridTable* table = view->Table();
    EXPECT_EQ(view->ColumnByFieldName("CREATED")->EditorProperties().DisplayFormat, "yyyy-mm-dd hh:nn:ss");
    EXPECT_EQ(ds.FieldByName("CREATED")->DisplayText(), "2020-01-01 00:00:01.0000");

    // The cases work on one record, one after the other, so a refused text has to leave the value
    // of the case before. The fraction may be typed although the format does not name it. Month 13
    // and 29 February 2023 follow the pattern but are no real dates, so they are refused as well.
    // A time is stored with the base day 1899-12-30.
    struct Case {
        const char* field;
        const char* format; // the field's display format (the grid settings'), empty: default
        const char* typed;
        const char* stored; // nullptr: refused, the value kept
    } cases[] = {
        {"CREATED", "", "2024-01-02 03:04:05", "2024-01-02 03:04:05.0000"},
        {"CREATED", "", "2024-01-02 03:04:05.1234", "2024-01-02 03:04:05.1234"},
        {"CREATED", "", "02.01.2024 03:04:05", nullptr},
        {"CREATED", "dd.mm.yyyy hh:nn:ss", "15.06.2021 10:20:30", "2021-06-15 10:20:30.0000"},
        {"CREATED", "dd.mm.yyyy hh:nn:ss", "15.06.2021 10:20:30.0001", "2021-06-15 10:20:30.0001"},
        {"CREATED", "dd.mm.yyyy hh:nn:ss", "15.13.2021 10:20:30", nullptr},
        {"BORN", "", "1999-12-31", "1999-12-31 00:00:00.0000"},
        {"BORN", "dd/mm/yyyy", "29/02/2024", "2024-02-29 00:00:00.0000"},
        {"BORN", "dd/mm/yyyy", "29/02/2023", nullptr},
        {"AT", "", "13:14:15.9999", "1899-12-30 13:14:15.9999"},
        {"AT", "", "1:2:3 pm", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " | " + c.typed);
        TField* field = ds.FieldByName(c.field);
        // The format is set before the editor is opened, because the editor takes its pattern from
        // the field at that moment.
        field->SetDisplayFormat(QLatin1String(c.format));
        const TSQLTimeStamp before = field->AsTimeStamp();
        errors.clear();
        // Typing on the cell opens its editor with the first key.
        table->setFocus();
        table->setCurrentIndex(view->ViewModel()->index(0, view->ColumnByFieldName(c.field)->Index()));
        // The first character is typed on the table and opens the editor; the rest is typed into
        // the editor itself. The comparison of the whole text then shows that none was lost at the
        // passage.
        QTest::keyClicks(table, QString(QLatin1Char(c.typed[0])));
        auto* edit = qobject_cast<TcxDateEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Pattern(), field->DateTimeDisplayPattern());
        QTest::keyClicks(edit, QLatin1String(c.typed + 1));
        EXPECT_EQ(edit->text(), QLatin1String(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (!c.stored) {
            // Still open with the text; the reason delivered; nothing written.
            EXPECT_EQ(QApplication::focusWidget(), edit);
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains("is not a valid")) << errors[0].toStdString();
            QTest::keyClick(edit, Qt::Key_Escape);
            QCoreApplication::processEvents();
            // A refusal can leave the record in edit state. It is cancelled here, so that the next
            // case starts in browse state.
            if (ds.State() != dsBrowse)
                ds.Cancel();
            EXPECT_EQ(field->AsTimeStamp(), before);
            continue;
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        // Enter puts the value into the record but need not post it, so this is done here when it
        // is still outstanding.
        if (ds.State() != dsBrowse)
            ds.Post();
        EXPECT_EQ(field->AsTimeStamp().ToString(), QLatin1String(c.stored));
    }

    // The new-item row: the grid's own form is taken, a foreign one refused.
    TGridViewOptions o = view->Options();
    o.NewItemRow = true;
    view->SetOptions(o);
    ds.FieldByName("CREATED")->SetDisplayFormat(QString());
    ASSERT_TRUE(view->StartNewItem(view->ColumnByFieldName("CREATED")));
    auto* edit = qobject_cast<TcxDateEdit*>(view->NewItemEditor());
    ASSERT_NE(edit, nullptr);
    errors.clear();
    QTest::keyClicks(edit, "02.01.2024 03:04:05");
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // The same editor as before and not a new one: the refused text stays where the user can
    // correct it, and the focus has not moved on to the next column.
    EXPECT_EQ(view->NewItemEditor(), edit);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(ds.FieldByName("CREATED")->IsNull());
    // The correction is made in the open editor and the same Tab is now accepted. The record is
    // still being entered at this point, so the value is read from it before the cancel.
    edit->selectAll();
    QTest::keyClicks(edit, "2024-01-02 03:04:05");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(ds.FieldByName("CREATED")->AsTimeStamp().ToString(), "2024-01-02 03:04:05.0000");
    ds.Cancel();
}

namespace {

// F2 on the table's focused cell, the text typed over the editor's and Enter: the value
// is set into the record, which is then being edited (not posted).
void TypeIntoFocusedCell(TGridTable* table, TDataSet& ds, const QString& text)
{
    // The assertions in here leave just this function, not the test that calls it. Callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on without the typed
    // value.
    QTest::keyClick(table, Qt::Key_F2);
    QWidget* editor = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (editor = QApplication::focusWidget()) && editor != table; }, 10000));
    // A text cell's editor is itself a line edit, while a number cell's editor contains one. The
    // text goes into the line edit, but Return is sent to the editor as a whole, which is what
    // decides about the value.
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    line = line ? line : editor->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return ds.State() == dsEdit; }, 10000));
}

} // namespace

// The indicator tells the states apart: a triangle at the focused record in browse, an
// I-beam at the record being edited, an asterisk at the new-item row while inserting.
TEST(GridEditing, TheIndicatorMarksTheRecordsState)
{
    auto ds = MakeRows(3);
    TGridControl grid;
    TGridTableView* view = MakeTableView(grid, ds.get());
    ASSERT_TRUE(ShowGrid(grid, 600));
    QApplication::setActiveWindow(&grid);
    view->Table()->setFocus();
    view->Table()->setCurrentIndex(
        view->ViewModel()->index(1, view->ColumnByFieldName("NAME")->Index()));
    QApplication::processEvents();
    QHeaderView* indicator = view->Table()->verticalHeader();
    // Takes a picture of one row's part of the indicator. Pending events are handled first, so
    // that a repaint that is still waiting is included.
    const auto picture = [&](int row) {
        QApplication::processEvents();
        return indicator
            ->grab(QRect(0, indicator->sectionViewportPosition(row), indicator->width(),
                         indicator->sectionSize(row)))
            .toImage();
    };
    // Collects the marks of all places in one list, with -1 standing for the new-item row.
    // Comparing the whole list also shows that a mark has left its former place and that two are
    // not shown at once.
    const auto marks = [&] {
        return std::vector<TGridTableView::TIndicatorMark>{
            view->IndicatorMark(-1), view->IndicatorMark(0), view->IndicatorMark(1),
            view->IndicatorMark(2)};
    };
    using M = std::vector<TGridTableView::TIndicatorMark>;
    EXPECT_EQ(marks(), (M{TGridTableView::imNone, TGridTableView::imNone, TGridTableView::imFocused,
                          TGridTableView::imNone}));
    EXPECT_FALSE(view->NewItemMark()->isVisible());
    const QImage browsing = picture(1);

    // A value typed over a cell edits the record: the I-beam, and the picture changes.
    QTest::keyClicks(view->Table(), "x");
    ASSERT_TRUE(WaitFor(
        [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 10000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return ds->State() == dsEdit; }, 10000));
    EXPECT_EQ(marks(), (M{TGridTableView::imNone, TGridTableView::imNone, TGridTableView::imEditing,
                          TGridTableView::imNone}));
    EXPECT_NE(picture(1), browsing);
    ds->Cancel();
    ASSERT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(view->IndicatorMark(1), TGridTableView::imFocused);
    // Cancelling must bring back the very same picture as at the start. Together with the
    // different one during the edit, this shows that the drawing follows the state and not just
    // the value returned by IndicatorMark.
    EXPECT_EQ(picture(1), browsing);

    // Ins: the new record is in the new-item row, its corner shows the asterisk.
    QTest::keyClick(view->Table(), Qt::Key_Insert);
    QApplication::processEvents();
    ASSERT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(marks(), (M{TGridTableView::imInserting, TGridTableView::imNone,
                          TGridTableView::imNone, TGridTableView::imNone}));
    ASSERT_TRUE(view->NewItemMark()->isVisible());
    QHeaderView* header = view->Table()->horizontalHeader();
    // The mark sits in the corner beside the new-item row: level with the header's lower edge and
    // as high as the row itself.
    EXPECT_EQ(view->NewItemMark()->geometry().bottom(), header->geometry().bottom());
    EXPECT_EQ(view->NewItemMark()->height(), view->NewItemRowHeight());
    ds->Cancel();
    QApplication::processEvents();
    EXPECT_FALSE(view->NewItemMark()->isVisible());
    EXPECT_EQ(view->IndicatorMark(1), TGridTableView::imFocused);
}

// Esc after the cell's editor closed drops the record's changes, as the navigator's
// Cancel does; in browse it changes nothing.
TEST(GridKeys, EscWithTheEditorClosedCancelsTheRecord)
{
    struct Case {
        const char* name;
        bool insert;
    } cases[] = {{"edit", false}, {"insert from outside the row", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = MakeRows(3);
        TGridControl grid;
        TGridTableView* view = MakeTableView(grid, ds.get());
        ASSERT_TRUE(ShowGrid(grid, 600));
        QApplication::setActiveWindow(&grid);
        view->Table()->setFocus();
        const int name = view->ColumnByFieldName("NAME")->Index();
        view->Table()->setCurrentIndex(view->ViewModel()->index(1, name));
        QApplication::processEvents();
        const QString before = view->ViewModel()->index(1, name).data().toString();
        // The dataset is changed directly here, which may open an editor in the new-item row. The
        // focus is given back to the table, so that Esc reaches the table and not that editor.
        if (c.insert) {
            ds->Insert();
            ds->FieldByName("NAME")->SetAsWideString(QStringLiteral("typed"));
            view->Table()->setFocus();
        } else {
            ASSERT_NO_FATAL_FAILURE(
                TypeIntoFocusedCell(view->Table(), *ds, QStringLiteral("changed")));
            ASSERT_EQ(ds->FieldByName("NAME")->AsWideString(), "changed");
        }
        QApplication::processEvents();
        QTest::keyClick(view->Table(), Qt::Key_Escape);
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->RecordCount(), 3);
        EXPECT_EQ(view->ViewModel()->index(1, name).data().toString(), before);
        // A second Esc finds nothing to cancel. It must neither remove a record nor change the
        // state.
        QTest::keyClick(view->Table(), Qt::Key_Escape);
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->RecordCount(), 3);
    }
}

// Moving the focus off a record being edited posts it, as a data grid does; a record the
// dataset refuses stays in edit with the focus back on it and the reason shown.
TEST(GridEditing, LeavingAnEditedRecordPostsIt)
{
    struct Case {
        const char* name;
        bool refuse;
    } cases[] = {{"posted", false}, {"refused", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = MakeRows(3);
        // The exception is thrown before the record is stored, so the post fails and the record
        // remains in edit state with its changes.
        if (c.refuse)
            ds->BeforePost.Add([](TDataSet&) { throw Exception("refused"); });
        TGridControl grid;
        QStringList errors;
        grid.OnLoadError = [&](TGridView&, const QString& message) { errors << message; };
        TGridTableView* view = MakeTableView(grid, ds.get());
        ASSERT_TRUE(ShowGrid(grid, 600));
        QApplication::setActiveWindow(&grid);
        TGridTable* table = view->Table();
        table->setFocus();
        const int name = view->ColumnByFieldName("NAME")->Index();
        table->setCurrentIndex(view->ViewModel()->index(1, name));
        ASSERT_NO_FATAL_FAILURE(TypeIntoFocusedCell(table, *ds, QStringLiteral("changed")));
        table->setFocus();
        // Down leaves the record, and this is what triggers the post. Up to here the changed value
        // was only in the record being edited.
        QTest::keyClick(table, Qt::Key_Down);
        if (c.refuse) {
            ASSERT_TRUE(WaitFor([&] { return !errors.isEmpty(); }, 10000));
            EXPECT_EQ(errors, QStringList{"refused"});
            EXPECT_EQ(ds->State(), dsEdit);
            // The table may already have moved to row 2 when the post fails, and the way back can
            // go through the event loop. The test waits for the row and does not look at it at
            // once.
            EXPECT_TRUE(WaitFor([&] { return table->currentIndex().row() == 1; }, 10000));
            EXPECT_EQ(ds->FieldByName("NAME")->AsWideString(), "changed");
        } else {
            EXPECT_EQ(ds->State(), dsBrowse);
            EXPECT_EQ(table->currentIndex().row(), 2);
            EXPECT_EQ(ds->CurrentRow(), 2);
            EXPECT_TRUE(errors.isEmpty());
            // The focus is on record 2 by now, so the changed record is read by its index.
            TDataSet::TReadScope scope(*ds, 1);
            EXPECT_EQ(ds->FieldByName("NAME")->AsWideString(), "changed");
        }
    }
}

// A decimal typed into a NULL NUMERIC(18,4) cell is stored digit for digit, where the
// text went through a double before (-12345678901234.5678 became ...5684).
TEST(GridEditing, ADecimalTypedIntoANullCellIsStoredExactly)
{
    // The first two have 14 digits before the decimal point and 4 after it, which is the full
    // precision of 18 and more than a double can keep exactly. The small ones test the last
    // decimal place with both signs.
    const char* typed[] = {"-12345678901234.5678", "99999999999999.9999", "0.0001", "-0.0001"};
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        TdxMemData ds;
        ds.AddField("ID", ftInteger);
        // Size 4 gives the decimals and the precision of 18 the total number of digits. The amount
        // in the record stays NULL, so the editor starts without a value whose form could
        // influence the result.
        TField* amount = ds.AddField("AMOUNT", ftBCD, 4);
        amount->SetPrecision(18);
        ds.Open();
        ds.AppendRecord({QVariant(), 1, QVariant()});
        ds.First();
        TGridControl grid;
        QStringList errors;
        grid.OnLoadError = [&](TGridView&, const QString& message) { errors << message; };
        TGridTableView* view = MakeTableView(grid, &ds);
        ASSERT_TRUE(ShowGrid(grid, 800));
        QApplication::setActiveWindow(&grid);
        TGridTable* table = view->Table();
        table->setFocus();
        table->setCurrentIndex(
            view->ViewModel()->index(0, view->ColumnByFieldName("AMOUNT")->Index()));
        ASSERT_TRUE(ds.FieldByName("AMOUNT")->IsNull());
        ASSERT_NO_FATAL_FAILURE(TypeIntoFocusedCell(table, ds, QLatin1String(text)));
        ds.Post();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        // The value is compared as decimal text. A comparison through a floating-point number
        // would round both sides and hide a difference in the last digits.
        EXPECT_EQ(ds.FieldByName("AMOUNT")->AsBCD(), QLatin1String(text));
    }
}
