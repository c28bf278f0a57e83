// Table and tree views become memory datasets for export.
#include "shell/ExportViewSources.h"

#include "platform/db/DataSetTableModel.h"
#include "platform/db/Fields.h"

#include <QApplication>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Field names, display labels and the texts of every record.
struct Snapshot {
    // Both lists run in field order, and the cells of each row follow the same order, so one index
    // fits all three.
    QStringList Names, Labels;
    QList<QStringList> Rows;
};

// Copies everything into strings, so the result stays valid after the dataset is freed. The record
// id field is left out, since it belongs to the memory dataset and not to the view. The dataset's
// cursor ends up past the last record.
Snapshot Take(TdxMemData* mem)
{
    Snapshot s;
    std::vector<TField*> fields;
    for (TField* f : mem->Fields())
        if (f != mem->RecIdField()) {
            fields.push_back(f);
            s.Names << f->FieldName();
            s.Labels << f->DisplayLabel();
        }
    for (mem->First(); !mem->Eof(); mem->Next()) {
        QStringList row;
        for (TField* f : fields)
            row << f->AsWideString();
        s.Rows << row;
    }
    return s;
}

QStandardItem* Item(const QString& text)
{
    return new QStandardItem(text);
}

// A source of N rows (ID, NAME) read record by record, so that its table
// model holds only a window of them.
class TStreamSource : public TDataSet {
public:
    explicit TStreamSource(int rows) : FRows(rows) {}
    // Runs while this class is still whole. Once the base destructor starts, virtual calls no
    // longer reach the overrides below.
    ~TStreamSource() override { BeginDestroy(); }

protected:
    // Starts again from the first row, and clears the definitions so that opening a second time
    // does not add ID and NAME twice.
    void OpenCursor() override
    {
        FNext = 0;
        FieldDefs().Clear();
        FieldDefs().Add("ID", ftInteger);
        FieldDefs().Add("NAME", ftString, 10);
    }
    // Counts before writing, so ids run from 1 to FRows: the first record is (1, "n1"), and the
    // call after the last record returns false. Indexes 0 and 1 follow the order of the
    // definitions in OpenCursor.
    bool FetchNext(TRecordBuilder& r) override
    {
        if (FNext >= FRows)
            return false;
        ++FNext;
        r.SetInt(0, FNext);
        r.SetBytes(1, QByteArray("n") + QByteArray::number(FNext));
        return true;
    }

private:
    int FRows;
    int FNext = 0;
};

} // namespace

TEST(ExportViewSources, TreeViewGivesIndentedNodesAndTreeListNames)
{
    QStandardItemModel model;
    // Covers three header cases at once: a repeated name, a column to be hidden and an empty
    // caption.
    model.setHorizontalHeaderLabels({"Name", "Name", "Hidden", ""});
    QStandardItem* top = Item("TABLES");
    QStandardItem* child = Item("CUSTOMER");
    child->appendRow({Item("CUST_NO"), Item("INTEGER"), Item("x"), Item("")});
    top->appendRow({child, Item("table"), Item("x"), Item("")});
    model.appendRow({top, Item("folder"), Item("x"), Item("")});
    model.appendRow({Item("VIEWS"), new QStandardItem(), Item("x"), Item("")});

    QTreeView view;
    view.setModel(&model);
    view.setColumnHidden(2, true);

    TdxMemData* out = nullptr;
    // The third argument asks for all nodes, including those under collapsed parents. The caller
    // owns the dataset returned in out.
    ASSERT_TRUE(MakeExportDataSet(&view, false, true, false, false, out));
    std::unique_ptr<TdxMemData> mem(out);
    const Snapshot all = Take(mem.get());
    // A repeated name gets the suffix _1 in a tree, while its label stays as it was. The empty
    // caption becomes Column in both name and label, and the hidden column is missing.
    EXPECT_EQ(all.Names, QStringList({"Name", "Name_1", "Column"}));
    EXPECT_EQ(all.Labels, QStringList({"Name", "Name", "Column"}));
    EXPECT_FALSE(mem->RecIdField()->Visible());
    // The longest text, "    |--CUST_NO", has 14 characters with its indent, so the lower limit
    // sets the size.
    EXPECT_EQ(mem->FieldByName("Name")->Size(), 32); // at least 32
    ASSERT_EQ(all.Rows.size(), 4);
    EXPECT_EQ(all.Rows[0], QStringList({"TABLES", "folder", ""}));
    // Each level below the top adds two spaces before the |-- mark: two for CUSTOMER, four for
    // CUST_NO.
    EXPECT_EQ(all.Rows[1], QStringList({"  |--CUSTOMER", "table", ""}));
    EXPECT_EQ(all.Rows[2], QStringList({"    |--CUST_NO", "INTEGER", ""}));
    EXPECT_EQ(all.Rows[3], QStringList({"VIEWS", "", ""}));

    // Without the request for all nodes, the never expanded tree gives only TABLES and VIEWS. The
    // call overwrites out while mem still owns the first dataset, which reset then frees.
    ASSERT_TRUE(MakeExportDataSet(&view, false, false, false, false, out));
    mem.reset(out);
    const Snapshot top2 = Take(mem.get());
    ASSERT_EQ(top2.Rows.size(), 2);
    EXPECT_EQ(top2.Rows[1][0], "VIEWS");
}

TEST(ExportViewSources, UnboundTableViewTypesColumnsAndPicksRows)
{
    QStandardItemModel model(4, 3);
    model.setHorizontalHeaderLabels({"Name", "Name", "Amount"});
    for (int r = 0; r < 4; ++r) {
        model.setData(model.index(r, 0), QStringLiteral("row %1").arg(r));
        // One long text in row 2 is enough to make the whole column a memo, although the other
        // rows are short.
        model.setData(model.index(r, 1), r == 2 ? QString(2000, QLatin1Char('w')) : "short");
        // Stored as an int and not as text, which is what lets the column come out as ftInteger.
        model.setData(model.index(r, 2), r * 10);
    }
    QTableView view;
    view.setModel(&model);

    // Never shown: every record by index, even hidden ones.
    view.setRowHidden(1, true);
    TdxMemData* out = nullptr;
    ASSERT_TRUE(MakeExportDataSet(&view, false, false, false, false, out));
    std::unique_ptr<TdxMemData> mem(out);
    Snapshot s = Take(mem.get());
    // A table marks the repeated name with " 2", unlike the _1 used for a tree.
    EXPECT_EQ(s.Names, QStringList({"Name", "Name 2", "Amount"}));
    EXPECT_EQ(mem->FieldByName("Name")->DataType(), ftString);
    EXPECT_EQ(mem->FieldByName("Name 2")->DataType(), ftMemo); // 2000 characters
    EXPECT_EQ(mem->FieldByName("Amount")->DataType(), ftInteger);
    EXPECT_EQ(s.Rows.size(), 4);

    view.show();
    ASSERT_TRUE(MakeExportDataSet(&view, false, false, false, false, out));
    mem.reset(out);
    s = Take(mem.get());
    ASSERT_EQ(s.Rows.size(), 3); // the visible rows
    // Row 1 is still hidden, so the second exported record is row 2, the one with the long text.
    EXPECT_EQ(s.Rows[1][0], "row 2");
    EXPECT_EQ(s.Rows[1][1].size(), 2000);

    view.selectionModel()->select(model.index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A single selected cell is enough to include its row. Row 0 is selected after row 3 but comes
    // out first, as the export follows the view's order.
    view.selectionModel()->select(model.index(0, 2), QItemSelectionModel::Select);
    ASSERT_TRUE(MakeExportDataSet(&view, false, false, false, true, out));
    mem.reset(out);
    s = Take(mem.get());
    ASSERT_EQ(s.Rows.size(), 2);
    EXPECT_EQ(s.Rows[0], QStringList({"row 0", "short", "0"}));
    EXPECT_EQ(s.Rows[1], QStringList({"row 3", "short", "30"}));
}

TEST(ExportViewSources, BoundTableViewTakesFieldsCaptionsAndWideText)
{
    // Declared before the model, the proxy and the view, so it is destroyed after them and they
    // never refer to a dead dataset.
    TdxMemData ds;
    ds.AddField("ID", ftInteger);
    ds.AddField("NAME", ftString, 10);
    ds.AddField("NOTE", ftString, 20);
    ds.Open();
    // The leading empty value stands for the record id field, which comes before the added fields.
    ds.AppendRecord({QVariant(), 1, "a", "first"});
    ds.AppendRecord({QVariant(), 2, QVariant(), "second"});
    ds.AppendRecord({QVariant(), 3, "c", "third"});
    TDataSetTableModel model(&ds);
    ds.FieldByName("ID")->SetDisplayLabel("Number");
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QTableView view;
    view.setModel(&proxy);
    view.setColumnHidden(2, true); // NOTE is not shown
    view.sortByColumn(0, Qt::DescendingOrder);
    // Enabling sorting makes Qt sort at once by the current column and order, here ID descending,
    // so record 3 comes first.
    view.setSortingEnabled(true);
    view.show();

    TdxMemData* out = nullptr;
    ASSERT_TRUE(MakeExportDataSet(&view, false, false, true, false, out));
    std::unique_ptr<TdxMemData> mem(out);
    const Snapshot s = Take(mem.get());
    EXPECT_EQ(s.Names, QStringList({"ID", "NAME"}));
    EXPECT_EQ(s.Labels, QStringList({"Number", "NAME"})); // the captions
    // The fourth argument turns text fields into wide ones. Fields of other types, such as ID,
    // keep theirs.
    EXPECT_EQ(mem->FieldByName("NAME")->DataType(), ftWideString);
    EXPECT_EQ(mem->FieldByName("ID")->DataType(), ftInteger);
    ASSERT_EQ(s.Rows.size(), 3);
    EXPECT_EQ(s.Rows[0], QStringList({"3", "c"})); // in the view's order
    // The null NAME of record 2 reads as an empty string.
    EXPECT_EQ(s.Rows[1], QStringList({"2", ""}));
    EXPECT_EQ(mem->FieldByName("ID")->DisplayLabel(), ds.FieldByName("ID")->DisplayLabel());
}

TEST(ExportViewSources, GridModeCopiesTheDataSetUnlessOnlySelectedRows)
{
    TStreamSource ds(50);
    ds.Open();
    TDataSetTableModel model(&ds);
    // Fetches in the calling thread of control, so the number of loaded rows does not depend on
    // timing.
    model.SetAsyncFetch(false);
    model.SetChunkSize(5);
    QTableView view;
    view.setModel(&model);
    view.show();
    // The test rests on this: if the view already held all 50 records, the last check could not
    // tell the dataset from the view.
    ASSERT_TRUE(model.canFetchMore()); // only a window of the records
    view.selectionModel()->select(model.index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);

    TdxMemData* out = nullptr;
    ASSERT_TRUE(MakeExportDataSet(&view, false, false, false, true, out));
    std::unique_ptr<TdxMemData> mem(out);
    const Snapshot s = Take(mem.get());
    ASSERT_EQ(s.Rows.size(), 1); // from the view, not the dataset
    EXPECT_EQ(s.Rows[0], QStringList({"1", "n1"}));

    ASSERT_TRUE(MakeExportDataSet(&view, false, false, false, false, out));
    mem.reset(out);
    // All 50 records arrive although the view has loaded only some, so they were read from the
    // dataset.
    EXPECT_EQ(Take(mem.get()).Rows.size(), 50);
}

TEST(ExportViewSources, OtherViewsFailAndTheCursorComesBack)
{
    InstallExportBusyCursor();
    QStandardItemModel model(1, 1);
    QListView list;
    list.setModel(&model);
    TdxMemData* out = nullptr;
    // A list view is neither a table nor a tree, so the call fails and leaves out null, with
    // nothing to free.
    EXPECT_FALSE(MakeExportDataSet(&list, false, false, false, false, out));
    EXPECT_EQ(out, nullptr);

    QTableView view;
    view.setModel(&model);
    ASSERT_TRUE(MakeExportDataSet(&view, false, false, false, false, out));
    delete out;
    // The override cursor must be gone after both the failed and the successful export.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Empties the hook so that it does not stay set for tests that run later in the same process.
    SetExportBusyHook({});
}
