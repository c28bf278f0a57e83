// The data grid frame on the live server through a small descendant over the
// server dataset: open, refresh, post, close and free with the transaction
// settled, the status texts and the result messages, table pages and levels.
#include "dataview/grid/BaseDataFm.h"

#include "dataview/grid/DataClipboard.h"
#include "tests/exportkit/EveryTypeTable.h"
#include "widgets/core/ClipboardCache.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FibTestDb;

namespace {

// Puts the frame on a real Firebird dataset. The overrides send its opening, counting and settling
// to DS and Tr, while questions and errors land in lists instead of dialogs, so a test can check
// them afterwards.
class TFibDataFrame : public TBaseDataFrame {
public:
    // The database is only borrowed: Tr, DS, the level datasets and the count query all point to
    // it, so it must outlive the frame.
    TFibDataFrame(TpFIBDatabase* db, QWidget* owner = nullptr) : TBaseDataFrame(owner), FDb(db)
    {
        Tr.SetDefaultDatabase(db);
        // With nowait a lock conflict fails at once instead of hanging the test; read_committed
        // with rec_version reads the last committed version of a row that another transaction is
        // changing.
        Tr.SetTRParams({QStringLiteral("write"), QStringLiteral("nowait"),
                        QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        DS.SetDatabase(db);
        DS.SetTransaction(&Tr);
        // Answers are used up from the front. An empty list gives -1, the same answer as a closed
        // question box.
        OnAsk = [this](const QString& text, const QStringList&) {
            Questions << text;
            return Answers.empty() ? -1 : Answers.takeFirst();
        };
        OnShowError = [this](const QString& text) { Errors << text; };
    }
    ~TFibDataFrame() override
    {
        // The data must go here and not in the base destructor: by then DS and Tr are already
        // destroyed and the overrides of this class are no longer reached. A transaction still
        // open after that is rolled back, so nothing uncommitted is stored.
        DestroyData();
        if (Tr.Active())
            Tr.Rollback();
    }

    // Declared before DS, so it is destroyed after the dataset that points to it.
    TFIBTransaction Tr;
    TpFIBDataSet DS;
    QStringList Questions, Errors;
    QList<int> Answers;

protected:
    TDataSet* GetDataSet() const override { return const_cast<TpFIBDataSet*>(&DS); }
    void DoOpenDataSet(TDataSet* ds) override
    {
        // A running transaction is reused, so a reopened result still shows the changes posted in
        // it and not yet committed.
        if (!Tr.Active())
            Tr.StartTransaction();
        ds->Open();
    }
    void ExecuteQuery(TDataSet* ds) override { DoOpenDataSet(ds); }
    // Builds the select from the table name, the sort order and the page. ITEMS sorted by ID
    // descending, with limit 10 and offset 0, gives: select * from ITEMS order by ID desc rows 1
    // to 10, with the names as QuoteSQLName writes them.
    void OpenTableQuery(bool selectAll) override
    {
        QStringList order;
        for (int i = 0; i < SortedFields().Count(); ++i)
            order << QuoteSQLName(SortedFields().Items(i).FieldName) +
                         (SortedFields().Items(i).Descending ? QStringLiteral(" desc") : QString());
        QString sql = QStringLiteral("select * from ") + QuoteSQLName(TableName());
        if (!order.isEmpty())
            sql += QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
        // ROWS counts from 1 and includes both ends: offset 20 and limit 10 give "rows 21 to 30",
        // of which a table of 25 rows delivers five.
        if (!selectAll && LimitOn() && Limit() > 0)
            sql += QStringLiteral(" rows %1 to %2").arg(Offset() + 1).arg(Offset() + Limit());
        DS.Close();
        DS.SetSelectSQLText(sql);
        // Names the table that the dataset's own insert, update and delete statements go to when a
        // record is posted.
        DS.AutoUpdateOptions().UpdateTableName = TableName();
        // The events are hooked before the open, so those raised while opening already reach the
        // frame; AfterOpen and FinishOpen then run on the open dataset.
        HookDataSetEvents(&DS, true);
        DoOpenDataSet(&DS);
        AfterOpen(&DS);
        FinishOpen();
    }
    // The order is part of the select text, so a new sort means running the query again.
    void ApplySorting() override { ReopenTableData(false); }
    // The detail dataset shares Tr with the master, so both read within one transaction. It is
    // returned closed, and FreeLevelDataSet deletes it.
    TDataSet* CreateLevelDataSet(const QString& sql) override
    {
        auto* ds = new TpFIBDataSet(this);
        ds->SetDatabase(FDb);
        ds->SetTransaction(&Tr);
        ds->SetSelectSQLText(sql);
        return ds;
    }
    void FreeLevelDataSet(TDataSet* ds) override { delete ds; }
    // A constant is enough because the tables opened in these tests have an ID column.
    QString GetTableKeyFields(const QString&) override { return QStringLiteral("ID"); }
    void SetMasterSource(TDataSet* ds, TDataSource* source) override { ds->SetDataSource(source); }
    QString GetSQLText(TDataSet* ds) override
    {
        // The cast holds because both DS and the datasets from CreateLevelDataSet are
        // TpFIBDataSet.
        return static_cast<TpFIBDataSet*>(ds)->SelectSQL().join(QLatin1Char('\n'));
    }
    void SetSQLText(TDataSet* ds, const QString& text) override
    {
        static_cast<TpFIBDataSet*>(ds)->SetSelectSQLText(text);
    }
    bool InTransaction() override { return Tr.InTransaction(); }
    int GetRowsAffected() override { return 0; }
    // Counts the whole table, whatever page is open, so ITEMS gives 25 next to a page of 10.
    // Without a table name the answer is -1, "not counted", and the status shows no total. The
    // count runs in Tr and so includes rows posted but not committed.
    int GetRecordCount() override
    {
        if (TableName().isEmpty())
            return -1;
        TFIBQuery q;
        q.SetDatabase(FDb);
        q.SetTransaction(&Tr);
        q.SetSQLText(QStringLiteral("select count(*) from ") + QuoteSQLName(TableName()));
        q.ExecQuery();
        const int count = q.Fields(0).AsInteger();
        q.Close();
        return count;
    }
    void Commit() override
    {
        // The server goes first: if its commit throws, the base class does not get to treat the
        // changes as stored.
        Tr.Commit();
        TBaseDataFrame::Commit();
    }
    void Rollback() override
    {
        Tr.Rollback();
        TBaseDataFrame::Rollback();
    }
    // Settles by committing, so rows posted since the last commit are kept without a question.
    void FinishTransactionSilently() override { Tr.Commit(); }

private:
    TpFIBDatabase* FDb;
};

// Load-all runs in the background: waits until the grid has taken every row.
bool WaitLoaded(TBaseDataFrame& frame)
{
    QElapsedTimer t;
    t.start();
    // The body runs before the first check, so events queued by the open are handled even if the
    // grid is not loading yet. The 10 second cap turns a stuck load into a failed assertion
    // instead of an endless test.
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (frame.Grid()->Loading() && t.elapsed() < 10000);
    return !frame.Grid()->Loading();
}

// Reads through the test's own transaction, not the frame's, and so sees only what the frame has
// committed; this is how the tests tell a commit from a rollback. The table name goes into the
// text unquoted, so it must be a plain one.
int Count(FibTestDb& t, const QString& table)
{
    auto q = t.query(QStringLiteral("select count(*) from ") + table);
    if (!t.tr->Active())
        t.tr->StartTransaction();
    q->ExecQuery();
    const int n = q->Fields(0).AsInteger();
    q->Close();
    // Ends the transaction so that the next count starts a new one and sees later commits.
    t.tr->Commit();
    return n;
}

} // namespace

// Each round opens PEOPLE, refreshes, posts one row and frees the frame while its transaction is
// still open; the rows left are then counted from outside.
TEST(DataFrameLive, OpenPostCloseAndFree)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("dataframe_live");
    t.exec("create table PEOPLE (ID integer not null primary key, NAME varchar(30), BORN date)");
    t.exec("insert into PEOPLE values (1, 'Ann', '2000-01-02')");
    t.exec("insert into PEOPLE values (2, 'O''Brien', null)");
    t.exec("insert into PEOPLE values (3, 'Cy', '1999-12-31')");

    TManagerDatabase database;
    database.LoadAllRowsMode = true;
    // Rows is the count after the round, and the rounds build on each other: the three first rows
    // stay 3 after the rollback, then become 4 and 5. Answer 0 commits, answer 1 rolls back.
    const struct {
        bool AutoCommit;
        QList<int> Answers;
        int Questions, Rows;
    } cases[] = {
        {false, {1}, 1, 3}, // rolled back
        {false, {0}, 1, 4}, // committed
        {true, {}, 0, 5},   // auto-commit database: no question
    };
    // Counts on across the rounds (10, 11, 12), because committed rows stay in the table and ID is
    // its primary key.
    int nextId = 10;
    for (const auto& c : cases) {
        database.SetAutoCommit(c.AutoCommit);
        // Created on the heap because FreeDataFrame destroys it.
        auto* frame = new TFibDataFrame(t.db.get());
        frame->SetDatabase(&database);
        frame->SetSQL(QStringLiteral("select * from PEOPLE order by ID"));
        // A free statement does not pass through OpenTableQuery, so the table to post into has to
        // be named here.
        frame->DS.AutoUpdateOptions().UpdateTableName = QStringLiteral("PEOPLE");
        frame->OpenQuery();
        ASSERT_TRUE(WaitLoaded(*frame));
        ASSERT_TRUE(frame->HasData());
        EXPECT_EQ(frame->StatementTableName(), QStringLiteral("PEOPLE"));
        // The round's own row is not there yet when the frame opens: 4 gives 3 and 5 gives 4,
        // while the rolled back round has 3 before and after.
        EXPECT_EQ(frame->StatusText(1),
                  QStringLiteral("Fetched: %1").arg(c.Rows - (c.Rows > 3 ? 1 : 0)));
        bool header = false;
        QString text;
        frame->GetResultMessage(header, text);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Open Time: ")))
            << text.toStdString(); // not counted

        frame->RefreshData();
        ASSERT_TRUE(WaitLoaded(*frame));
        ASSERT_TRUE(frame->HasData());
        frame->DS.Append();
        frame->DS.FieldByName(QStringLiteral("ID"))->SetValue(nextId++);
        frame->DS.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("New"));
        EXPECT_NO_THROW(frame->DS.Post());
        // Errors handed over through the event loop are delivered here, before the list is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->Errors.isEmpty()) << frame->Errors.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(frame->DataModified());

        QStringList questions;
        frame->Answers = c.Answers;
        TBaseDataFrame* base = frame;
        // The questions go to a local list, since the frame's own list is gone once the frame is
        // freed.
        frame->OnAsk = [&, frame](const QString& q, const QStringList&) {
            questions << q;
            return frame->Answers.empty() ? -1 : frame->Answers.takeFirst();
        };
        FreeDataFrame(base);
        EXPECT_EQ(base, nullptr);
        EXPECT_EQ(questions.size(), c.Questions);
        EXPECT_EQ(Count(t, QStringLiteral("PEOPLE")), c.Rows) << c.AutoCommit;
    }
}

TEST(DataFrameLive, TablePagesSortingAndReadOnly)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("dataframe_pages");
    t.exec("create table ITEMS (ID integer not null primary key, NAME varchar(30))");
    t.exec("execute block as declare i int = 1; begin while (i <= 25) do begin "
           "insert into ITEMS values (:i, 'Item ' || :i); i = i + 1; end end");
    TManagerDatabase database;
    database.LimitRecords = 10;
    database.SQLSort = true;
    database.LoadAllRowsMode = true;
    TFibDataFrame frame(t.db.get());
    // The page limit works in a table editor; with the SQL editor as host LimitOn stays false.
    frame.SetHost(hkTableEditor, nullptr);
    frame.SetDatabase(&database);
    frame.SetTableName(QStringLiteral("ITEMS"));
    frame.ReopenTableData(false);
    ASSERT_TRUE(WaitLoaded(frame));
    ASSERT_TRUE(frame.HasData());
    EXPECT_EQ(frame.DS.RecordCount(), 10);
    EXPECT_EQ(frame.StatusText(1), QStringLiteral("Fetched: 10/25"));
    // 25 rows in pages of 10 start at 0, 10 and 20, so the last page holds the rows 21 to 25.
    frame.LimitLast();
    ASSERT_TRUE(WaitLoaded(frame));
    EXPECT_EQ(frame.Offset(), 20);
    EXPECT_EQ(frame.DS.RecordCount(), 5);
    EXPECT_EQ(frame.DS.FieldByName(QStringLiteral("ID"))->AsInteger(), 21);

    // A server sort on the last page starts again at the first.
    TGridView* root = frame.RootView();
    root->SortByColumn(root->ColumnByFieldName(QStringLiteral("ID")), false);
    root->SortByColumn(root->ColumnByFieldName(QStringLiteral("ID")), false); // descending
    // The offset is checked before waiting: it is reset at once, while the rows of the first page
    // may still be loading.
    EXPECT_EQ(frame.Offset(), 0);
    ASSERT_TRUE(WaitLoaded(frame));
    frame.DS.First();
    EXPECT_EQ(frame.DS.FieldByName(QStringLiteral("ID"))->AsInteger(), 25);

    // The read-only mark refuses edits.
    frame.DS.SetTag(frame.DS.Tag() | 2);
    EXPECT_THROW(frame.DS.Edit(), EAbort);
    EXPECT_EQ(frame.DS.State(), dsBrowse);
    frame.CloseData();
    EXPECT_FALSE(frame.DS.Active());
}

// Copy All Records of the table of every type: every column, the binary BLOB as Base64 of
// its bytes, and every value as the data exports write it (ISO times with 1/10000 s,
// doubles by their shortest text, texts with their blanks and line breaks).
TEST(DataFrameLive, CopyAllRecordsKeepsEveryColumnAndValue)
{
    HARLOCK_REQUIRE_FB_SERVER();
    using namespace harlock::exporttest;
    FibTestDb t("dataframe_copy");
    t.exec(EveryTypeCreateTable(QStringLiteral("EVERY_TYPE")));
    for (const QString& insert : EveryTypeInserts(QStringLiteral("EVERY_TYPE")))
        t.exec(insert);
    t.tr->StartTransaction();
    // Binding hands over the double itself, with no decimal text in between that could change its
    // last digits.
    for (const TEveryTypeParameter& p : EveryTypeParameters()) {
        auto update = t.query(QStringLiteral("update EVERY_TYPE set %1 = :v where ID = %2").arg(QLatin1String(p.Column)).arg(p.Id));
        update->ParamByName(QStringLiteral("v")).SetAsDouble(p.Value);
        update->ExecQuery();
    }
    // The frame reads in a transaction of its own, so the rows must be committed first.
    t.tr->Commit();

    TManagerDatabase database;
    database.LoadAllRowsMode = true;
    TFibDataFrame frame(t.db.get());
    frame.SetDatabase(&database);
    frame.SetSQL(QStringLiteral("select * from EVERY_TYPE order by ID"));
    frame.OpenQuery();
    ASSERT_TRUE(WaitLoaded(frame));
    frame.Grid()->SetFocusedView(frame.RootView());
    frame.aCopyAll->Execute();
    EXPECT_TRUE(frame.Errors.isEmpty()) << frame.Errors.join(QLatin1Char('|')).toStdString();
    const QString text = TClipboardCache::Instance()->Text();
    std::vector<QStringList> rows(1);
    // ReadClipCell moves pos on, so the loop has no step of its own. A new row is begun only if
    // text follows the end of a row; the line break after the last record therefore adds no empty
    // row.
    for (int pos = 0; pos < text.size();) {
        const TClipCell cell = ReadClipCell(text, pos);
        ASSERT_FALSE(cell.FormatError) << pos;
        rows.back() << UnescapeClipCell(cell.Text);
        if (cell.EndOfRow && pos < text.size())
            rows.emplace_back();
    }
    const auto& want = EveryTypeRows();
    const int columns = int(EveryTypeColumns().size());
    // One row more than the records: the first one holds the column names.
    ASSERT_EQ(rows.size(), want.size() + 1) << text.toStdString();
    for (int c = 0; c < columns; ++c)
        EXPECT_EQ(rows[0].value(c), QLatin1String(EveryTypeColumns()[size_t(c)].Name));
    for (size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(rows[r + 1].size(), columns) << r;
        for (int c = 0; c < columns; ++c) {
            const TEveryTypeCell& cell = want[r][size_t(c)];
            const QString got = rows[r + 1][c];
            // A NULL is copied as an empty cell.
            if (!cell.Value) {
                EXPECT_TRUE(got.isEmpty()) << r << " " << c;
                continue;
            }
            const QString mismatch = EveryTypeMismatch(c, *cell.Value, got);
            EXPECT_TRUE(mismatch.isEmpty()) << "row " << r << ": " << mismatch.toStdString();
        }
    }

    // Paste Records into an empty table of the same columns gives back every cell (an
    // empty text stays one where the dataset does not post it as NULL).
    t.exec(EveryTypeCreateTable(QStringLiteral("EVERY_BACK")));
    TFibDataFrame back(t.db.get());
    back.DS.SetOptions(back.DS.Options() & ~TpFIBDataSetOptions(poEmptyStrToNull));
    back.SetDatabase(&database);
    back.SetSQL(QStringLiteral("select * from EVERY_BACK"));
    back.DS.AutoUpdateOptions().UpdateTableName = QStringLiteral("EVERY_BACK");
    back.OpenQuery();
    ASSERT_TRUE(WaitLoaded(back));
    back.Grid()->SetFocusedView(back.RootView());
    // Leaves the offered column mapping untouched and agrees only if the header flag is set.
    back.OnAssociateColumns = [](const QStringList&, const QStringList&, std::vector<int>&, bool& header) {
        return header;
    };
    back.PasteRecords();
    EXPECT_TRUE(back.Errors.isEmpty()) << back.Errors.join(QLatin1Char('|')).toStdString();
    // The last pasted record may still be in insert state, and the commit below would not store
    // it.
    if (back.DS.State() == dsInsert)
        back.DS.Post();
    back.Tr.Commit();
    EXPECT_EQ(Count(t, QStringLiteral("EVERY_BACK")), int(want.size()));
    t.tr->StartTransaction();
    // Compares column by column over the rows joined by ID. "Is not distinct from" counts two
    // NULLs as equal, where "=" would drop such a pair and make the count too low.
    for (const TEveryTypeColumn& c : EveryTypeColumns()) {
        auto q = t.query(QStringLiteral("select count(*) from EVERY_TYPE a join EVERY_BACK b on a.ID = b.ID "
                                        "where a.%1 is not distinct from b.%1")
                             .arg(QLatin1String(c.Name)));
        q->ExecQuery();
        EXPECT_EQ(q->Fields(0).AsInteger(), int(want.size())) << c.Name;
        q->Close();
    }
    t.tr->Commit();
}
