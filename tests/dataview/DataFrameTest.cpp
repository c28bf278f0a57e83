// The data grid frame through a small descendant over the memory dataset:
// opening and status texts, edits and transactions, limits and modes, levels,
// find and filters.
#include "dataview/grid/BaseDataFm.h"
#include "dataview/grid/GridSummaryF.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/StatusBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

#include "MemDataFrame.h"


// ---------------------------------------------------------------- helpers

TEST(DataFrameHelpers, GridModeTextsMatchExactly)
{
    // The texts must match to the letter: another case, a trailing blank or an empty text gives
    // gmDefault instead of an error.
    const struct {
        const char* Text;
        TGridMode Mode;
    } cases[] = {
        {"Load All Rows", gmLoadAllRows}, {"Load Visible Rows", gmLoadVisibleRows},
        {"Default", gmDefault},           {"Load All Rows ", gmDefault},
        {"load all rows", gmDefault},     {"", gmDefault},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridModeFromText(QString::fromLatin1(c.Text)), c.Mode) << c.Text;
    // Writing a mode as text and reading it back must give the same mode, since the text is what
    // the form storage keeps.
    for (TGridMode m : {gmLoadAllRows, gmLoadVisibleRows, gmDefault})
        EXPECT_EQ(GridModeFromText(GridModeText(m)), m);
}

TEST(DataFrameHelpers, SimpleSelectAndStatementTable)
{
    // FROM inside a comment or a string literal does not count. A plain name comes back in upper
    // case, as Firebird stores it, and a quoted one keeps its case. For "insert into t select *
    // from s" the table is the one read from, not the one written to. "selectfrom" shows that
    // SELECT must be a whole word.
    const struct {
        const char* Sql;
        bool Simple;
        const char* Table;
    } cases[] = {
        {"select * from people", true, "PEOPLE"},
        {"/* note */ SELECT id\r\nFROM people where 1=1", true, "PEOPLE"},
        {"-- FROM nowhere\nselect a from \"Mixed Case\"", true, "Mixed Case"},
        {"select 'from x' as a from rdb$database", true, "RDB$DATABASE"},
        {"execute procedure p", false, ""},
        {"insert into t select * from s", true, "S"},
        {"selectfrom", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSimpleSelectText(QString::fromLatin1(c.Sql)), c.Simple) << c.Sql;
        EXPECT_EQ(FindStatementTable(QString::fromLatin1(c.Sql)), QString::fromLatin1(c.Table))
            << c.Sql;
    }
}

TEST(DataFrameHelpers, DateTimeToSQLTextKeepsEveryTimePart)
{
    // The time is left out only at exactly midnight; half a second later it must stay, or the
    // value would change. The fraction has four digits, so 500 ms are written as .5000 and 999 ms
    // as .9990.
    const struct {
        QDateTime Value;
        const char* Text;
    } cases[] = {
        {QDateTime(QDate(2020, 1, 1), QTime(0, 0)), "2020-01-01"},
        {QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0, 500)), "2020-01-01 00:00:00.5000"},
        {QDateTime(QDate(2020, 1, 1), QTime(13, 5, 9)), "2020-01-01 13:05:09.0000"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)), "1999-12-31 23:59:59.9990"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeToSQLText(c.Value), QString::fromLatin1(c.Text));
    // A plain date, without any time, is accepted as well.
    EXPECT_EQ(DateTimeToSQLText(QDate(2021, 2, 3)), QStringLiteral("2021-02-03"));
}

TEST(DataFrameHelpers, QuickFilterOperatorsAndSummaryKinds)
{
    // The index is the quick filter code. 1 to 6 are the comparisons in the order the menu test
    // below uses them, 7 is LIKE, and the codes 0 and 8, which stand for no comparison, fall back
    // to foEqual.
    const TGridFilterOperator ops[] = {foEqual,     foEqual,        foNotEqual, foLess, foGreater,
                                       foLessEqual, foGreaterEqual, foLike,     foEqual};
    for (int code = 0; code <= 8; ++code)
        EXPECT_EQ(QuickFilterOperator(code), ops[code]) << code;

    // Numbers allow all kinds. Dates have a smallest value and an average but no sum, and texts
    // and BLOBs can only be counted.
    const struct {
        TFieldType Type;
        bool Sum, Min, Average;
    } cases[] = {
        {ftString, false, false, false},  {ftMemo, false, false, false},
        {ftInteger, true, true, true},    {ftDate, false, true, true},
        {ftTimeStamp, false, true, true}, {ftFMTBcd, true, true, true},
        {ftLargeint, true, true, true},   {ftBlob, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsSummaryKindAllowed(skNone, c.Type));
        EXPECT_TRUE(IsSummaryKindAllowed(skCount, c.Type));
        EXPECT_EQ(IsSummaryKindAllowed(skSum, c.Type), c.Sum) << int(c.Type);
        EXPECT_EQ(IsSummaryKindAllowed(skMin, c.Type), c.Min) << int(c.Type);
        EXPECT_EQ(IsSummaryKindAllowed(skAverage, c.Type), c.Average) << int(c.Type);
    }
}

// ---------------------------------------------------------------- open, status, edits

TEST(DataFrame, OpenStatusAndResultMessages)
{
    TMemDataFrame frame;
    frame.SetSQL(QStringLiteral("select * from people"));
    EXPECT_EQ(frame.StatementTableName(), QStringLiteral("PEOPLE"));
    frame.OpenQuery();
    ASSERT_TRUE(frame.HasData());
    ASSERT_NE(frame.RootView(), nullptr);
    EXPECT_EQ(frame.RootView()->Name(), QStringLiteral("View_0T"));
    // No total has been counted yet, so the number stands alone, without a slash.
    EXPECT_EQ(frame.StatusText(1), QStringLiteral("Fetched: 3"));
    EXPECT_EQ(frame.StatusText(2), QString());
    EXPECT_EQ(frame.StatusText(3), QString());
    EXPECT_EQ(frame.StatusText(4), QString());
    EXPECT_FALSE(frame.StatusText(5).isEmpty());

    bool header = true;
    QString text;
    frame.GetResultMessage(header, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Open Time: "))) << text.toStdString();
    EXPECT_FALSE(header);

    // Insert and post raise both numbers; delete lowers them.
    frame.SetTotalRecordCount(3);
    // With a total known, the message changes from the open time to the number of rows.
    frame.GetResultMessage(header, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("3 rows fetched ("))) << text.toStdString();
    EXPECT_EQ(frame.StatusText(1), QStringLiteral("Fetched: 3/3"));
    frame.Data.Append();
    frame.Data.FieldByName(QStringLiteral("ID"))->SetValue(10);
    frame.Data.Post();
    EXPECT_EQ(frame.StatusText(1), QStringLiteral("Fetched: 4/4"));
    EXPECT_TRUE(frame.DataModified());
    frame.Data.Delete();
    EXPECT_EQ(frame.StatusText(1), QStringLiteral("Fetched: 3/3"));

    // Empty and uncounted results; a closed dataset reports the rows affected.
    frame.Rows = 0;
    frame.Total = 0;
    frame.RefreshData();
    frame.GetResultMessage(header, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Empty set ("))) << text.toStdString();
    EXPECT_EQ(frame.StatusText(1), QStringLiteral("Fetched: 0/0"));
    frame.Total = -1;
    frame.RefreshData();
    frame.GetResultMessage(header, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Open Time: "))) << text.toStdString();
    frame.CloseData();
    // Rows affected are reported only when no dataset is open, so the data are closed first.
    frame.Data.Close();
    frame.GetResultMessage(header, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Query OK, 7 rows affected (")))
        << text.toStdString();
    // One row takes the singular, "1 row affected".
    frame.RowsAffected = 1;
    frame.GetResultMessage(header, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Query OK, 1 row affected ("))) << text.toStdString();
}

TEST(DataFrame, TheSharedStatusBarsPanelsGrowToTheirTexts)
{
    // The SQL editor's bar cut "Fetched: 200000" to "Fetched: 20...".
    TStatusBar bar(nullptr);
    // Panel 1 starts with 60 pixels, too few for "Fetched: 200000/200000", so the frame has to
    // widen it when it writes the text.
    bar.SetPanelWidths({100, 60, 60, 60, 60, 60});
    bar.resize(600, 20);
    TMemDataFrame frame;
    frame.SetStatusBar(&bar);
    frame.Rows = 200000;
    frame.Total = 200000;
    frame.OpenQuery();
    ASSERT_EQ(bar.PanelText(1), QStringLiteral("Fetched: 200000/200000"));
    EXPECT_GE(bar.PanelWidth(1), bar.fontMetrics().horizontalAdvance(bar.PanelText(1)));
    // A shorter text later keeps the width.
    const int width = bar.PanelWidth(1);
    // "Fetched: 3/3" would fit a narrower panel; the equal width shows that a panel is not shrunk
    // again.
    frame.Rows = 3;
    frame.Total = 3;
    frame.RefreshData();
    EXPECT_EQ(bar.PanelWidth(1), width);
    // Detaches the bar while both objects still exist. The cast gives the null pointer a type,
    // which fixes the overload taken.
    frame.SetStatusBar(static_cast<TStatusBar*>(nullptr));
}

TEST(DataFrame, ReadOnlyDataRefusesEdits)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    frame.Data.SetTag(frame.Data.Tag() | 2); // the frame's read-only mark
    frame.Grid()->SetFocusedView(frame.RootView());
    frame.SetTotalRecordCount(3);
    EXPECT_EQ(frame.StatusText(3), QStringLiteral("Read Only"));
    // Runs the three operations through member pointers. Each must be refused before the dataset
    // changes its state; the record count after the loop shows that Delete removed nothing.
    for (auto action : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Delete}) {
        EXPECT_THROW((frame.Data.*action)(), EAbort);
        EXPECT_EQ(frame.Data.State(), dsBrowse);
    }
    EXPECT_EQ(frame.Data.RecordCount(), 3);
}

TEST(DataFrame, PostEditsAsksAndPostsOrDiscards)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    // The answer is the index of the button: 0 posts, 1 discards, 2 cancels. PostEdits returns
    // false only for cancel, which tells the caller to stop. The posting case comes last because
    // it changes the stored name that the others expect.
    const struct {
        int Answer;
        bool Result;
        const char* Name;
    } cases[] = {{2, false, "Name 1"}, {1, true, "Name 1"}, {0, true, "Changed"}};
    for (const auto& c : cases) {
        frame.Data.First();
        frame.Data.Edit();
        frame.Data.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("Changed"));
        frame.Answers = {c.Answer};
        EXPECT_EQ(frame.PostEdits(true), c.Result);
        // After cancel the record is still being edited. Cancelling it here restores "Name 1" for
        // the check below and keeps First in the next round from posting the pending edit.
        if (!c.Result) {
            EXPECT_EQ(frame.Data.State(), dsEdit);
            frame.Data.Cancel();
        }
        EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("NAME"))->AsWideString(),
                  QString::fromLatin1(c.Name));
    }
    // A record the data layer refuses stays in edit with what was typed, and the
    // error is shown.
    const int refuse = frame.Data.BeforePost.Add(
        [](TDataSet&) { throw EDatabaseError(QStringLiteral("violation of PRIMARY KEY")); });
    frame.Data.Edit();
    frame.Data.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("Typed"));
    // The user agrees to post and the post fails: PostEdits must catch the error, hand its text to
    // OnShowError and return false, with the dataset still in edit state.
    frame.Answers = {0};
    frame.Errors.clear();
    EXPECT_FALSE(frame.PostEdits(true));
    EXPECT_EQ(frame.Data.State(), dsEdit);
    EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("NAME"))->AsWideString(), "Typed");
    EXPECT_EQ(frame.Errors, QStringList{QStringLiteral("violation of PRIMARY KEY")});
    // Taken out again so that no later post of this frame runs into the exception.
    frame.Data.BeforePost.Remove(refuse);
    frame.Data.Cancel();
}

// Refresh with a record being typed asks before the reload would drop it: Yes posts it,
// No drops it, Cancel keeps it and reloads nothing; an untouched new record just goes.
TEST(DataFrame, RefreshAsksBeforeDroppingARecordBeingTyped)
{
    // "reloaded" follows the answer: only cancel stops the refresh. In the last case nothing was
    // typed, so the new record is not modified and there is nothing to ask about.
    const struct {
        bool typed;
        int answer; // -1: no question
        bool posted;
        bool reloaded;
    } cases[] = {{true, 0, true, true},
                 {true, 1, false, true},
                 {true, 2, false, false},
                 {false, -1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        TMemDataFrame frame;
        frame.OpenQuery();
        QStringList posted;
        // Collects names instead of counting posts, because the handler also runs for the rows
        // that the reload puts into the memory dataset.
        frame.Data.BeforePost.Add([&](TDataSet& ds) {
            posted << ds.FieldByName(QStringLiteral("NAME"))->AsWideString();
        });
        frame.Data.Insert();
        if (c.typed)
            frame.Data.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("Typed"));
        if (c.answer >= 0)
            frame.Answers = {c.answer};
        // Five differs from the three rows of the first open, so the record count shows whether
        // the reload took place.
        frame.Rows = 5; // what the reload reads
        frame.RefreshData();
        EXPECT_EQ(frame.Questions.size(), c.answer >= 0 ? 1 : 0);
        // (The reload's own rows are posted too.)
        EXPECT_EQ(posted.count(QStringLiteral("Typed")), c.posted ? 1 : 0);
        if (c.reloaded) {
            EXPECT_EQ(frame.Data.State(), dsBrowse);
            EXPECT_EQ(frame.Data.RecordCount(), 5);
        } else {
            EXPECT_EQ(frame.Data.State(), dsInsert);
            EXPECT_EQ(frame.Data.FieldByName(QStringLiteral("NAME"))->AsWideString(), "Typed");
        }
    }
}

TEST(DataFrame, FreeWithPendingChangesAsksUntilCommitOrRollback)
{
    TManagerDatabase database;
    // Closing the question any other way asks again; then the choice holds.
    const struct {
        bool AutoCommit;
        QList<int> Answers;
        int Questions, Commits, Rollbacks;
    } cases[] = {
        {false, {-1, -1, 0}, 3, 1, 0},
        {false, {1}, 1, 0, 1},
        {true, {}, 0, 1, 0},
    };
    for (const auto& c : cases) {
        database.SetAutoCommit(c.AutoCommit);
        auto* frame = new TMemDataFrame;
        int commits = 0, rollbacks = 0, questions = 0;
        frame->SetDatabase(&database);
        frame->OpenQuery();
        // An open transaction and a posted record together leave something to commit or roll back.
        frame->Transaction = true;
        frame->Data.Append();
        frame->Data.Post();
        frame->Answers = c.Answers;
        TBaseDataFrame* base = frame;
        frame->OnAsk = [&, frame](const QString&, const QStringList& captions) {
            ++questions;
            EXPECT_EQ(captions,
                      (QStringList{QStringLiteral("Commit"), QStringLiteral("Rollback")}));
            return frame->Answers.empty() ? -1 : frame->Answers.takeFirst();
        };
        // The counters are copied out of the frame because they are gone once it is freed.
        auto countCommits = [&] {
            commits = frame->Commits;
            rollbacks = frame->Rollbacks;
        };
        // The transaction is settled by a separate call so that the counters can be read before
        // the free. As the question count is checked only after FreeDataFrame, it also shows that
        // a settled transaction is not asked about a second time.
        frame->CloseTransaction();
        countCommits();
        FreeDataFrame(base);
        EXPECT_EQ(base, nullptr);
        EXPECT_EQ(questions, c.Questions);
        EXPECT_EQ(commits, c.Commits);
        EXPECT_EQ(rollbacks, c.Rollbacks);
    }
}

// A record still being typed when the grid goes (a table editor's Refresh, closing) is
// posted or dropped as the user answers, before the transaction question: it was dropped
// unasked and the commit that followed stored nothing of it.
TEST(DataFrame, FreeWithARecordBeingTypedAsksToPostItFirst)
{
    TManagerDatabase database;
    // In the first case the record is posted and committed. In the second the box is closed once
    // (-1), so the question is put again; 1 then drops the record and the last 1 rolls back, which
    // leaves no post and no commit.
    const struct {
        QList<int> Answers;
        QStringList Questions;
        int Posted, Commits;
    } cases[] = {
        {{0, 0}, {QStringLiteral("post"), QStringLiteral("commit")}, 1, 1},
        // Closing the box asks again; the frame still asks about its transaction.
        {{-1, 1, 1},
         {QStringLiteral("post"), QStringLiteral("post"), QStringLiteral("commit")},
         0,
         0},
    };
    for (const auto& c : cases) {
        database.SetAutoCommit(false);
        auto* frame = new TMemDataFrame;
        frame->SetDatabase(&database);
        frame->OpenQuery();
        frame->Transaction = true;
        int posted = 0;
        frame->Data.BeforePost.Add([&](TDataSet&) { ++posted; });
        // The inserted record is left unposted on purpose: the typed name makes it modified, and
        // so the frame has to ask.
        frame->Data.Insert();
        frame->Data.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("Typed"));
        QStringList questions;
        frame->Answers = c.Answers;
        frame->OnAsk = [&, frame](const QString& text, const QStringList&) {
            // The two questions are told apart by their text; whatever does not speak of posting
            // changes is taken as the transaction question.
            questions << (text.contains(QStringLiteral("post changes")) ? QStringLiteral("post")
                                                                        : QStringLiteral("commit"));
            return frame->Answers.empty() ? -1 : frame->Answers.takeFirst();
        };
        int commits = 0;
        frame->CloseTransaction();
        // Read before the free, as the counter belongs to the frame. In the first case it is
        // already 1 here, so the record was posted before the commit.
        commits = frame->Commits;
        TBaseDataFrame* base = frame;
        FreeDataFrame(base);
        EXPECT_EQ(questions, c.Questions);
        EXPECT_EQ(posted, c.Posted);
        EXPECT_EQ(commits, c.Commits);
    }
}

TEST(DataFrame, CreateAndFreeThroughTheFactory)
{
    // The factory is a setting for the whole process, so the test clears it again at the end;
    // otherwise later tests would get this frame as well.
    SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) { return new TMemDataFrame(owner); });
    QWidget host;
    TBaseDataFrame* frame = nullptr;
    CreateDataFrame(frame, &host, &host, nullptr);
    ASSERT_NE(frame, nullptr);
    TBaseDataFrame* first = frame;
    // A pointer that already holds a frame is left as it is, so a caller may ask again without
    // replacing or losing the first frame.
    CreateDataFrame(frame, &host, &host, nullptr);
    EXPECT_EQ(frame, first);
    EXPECT_EQ(frame->parentWidget(), &host);
    // The frame is a child of the host and is freed here while the host still exists; the caller's
    // pointer is set to null along with it.
    FreeDataFrame(frame);
    EXPECT_EQ(frame, nullptr);
    SetDataFrameFactory({});
}

TEST(DataFrame, WorkerErrorsAreShownOneByOne)
{
    TMemDataFrame frame;
    // The call only puts the text into a queue. The error is shown when the event loop runs, in
    // the order of arrival, which is why the list is still empty right after both calls.
    frame.HandleAsyncException(QStringLiteral("first"));
    frame.HandleAsyncException(QStringLiteral("second"));
    EXPECT_TRUE(frame.Errors.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.Errors, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(frame.PendingErrorCount(), 0);
}

// ---------------------------------------------------------------- limit and modes

TEST(DataFrame, RecordLimitPages)
{
    TManagerDatabase database;
    database.SelectAll = false;
    database.LimitRecords = 100;
    const struct {
        int Total;
        int Offset;
        bool All;
    } lastCases[] = {{250, 200, false}, {300, 200, false}, {-1, 0, true}};
    for (const auto& c : lastCases) {
        TMemDataFrame frame;
        frame.OpenTable(database, c.Total < 0 ? 500 : c.Total, c.Total);
        ASSERT_TRUE(frame.LimitOn());
        EXPECT_EQ(frame.Limit(), 100);
        EXPECT_EQ(frame.TotalCount(), c.Total);
        frame.LimitLast();
        EXPECT_EQ(frame.PageAll, c.All) << c.Total;
        if (!c.All) {
            EXPECT_EQ(frame.PageOffset, c.Offset) << c.Total;
        }
    }

    TMemDataFrame frame;
    frame.OpenTable(database, 250, 250);
    EXPECT_FALSE(frame.CanLimitFirst());
    EXPECT_TRUE(frame.CanLimitNext());
    // One page further is offset 100. This also makes the first page a place to go back to, so
    // CanLimitFirst turns true.
    frame.LimitNext();
    EXPECT_EQ(frame.PageOffset, 100);
    EXPECT_EQ(frame.Data.RecordCount(), 100);
    EXPECT_TRUE(frame.CanLimitFirst());
    frame.LimitPrev();
    EXPECT_EQ(frame.PageOffset, 0);
    // A limit of 0 would make a page without rows, so the smallest limit taken is 1.
    frame.TakeTypedLimit(0);
    EXPECT_EQ(frame.Limit(), 1);
    frame.TakeTypedLimit(100);
    frame.LimitNext();
    // In pages of 200 the 250 rows start at 0 and 200, so the old offset 100 cannot stay.
    frame.TakeTypedLimit(200); // offset 100 + 200 > 250: back to the last full page
    EXPECT_EQ(frame.Offset(), 200);
    EXPECT_EQ(frame.PageOffset, 200);
    // The reload message starts again at the first page.
    TDataFrameReloadEvent reload;
    // sendEvent calls the handler directly, so the page has changed when it returns and no event
    // loop is needed.
    QCoreApplication::sendEvent(&frame, &reload);
    EXPECT_EQ(frame.PageOffset, 0);

    // Other hosts have no limit.
    TMemDataFrame editor;
    // The database still has its limit of 100 records; the host alone turns the limit off.
    editor.SetHost(hkSQLEditor, nullptr);
    editor.SetDatabase(&database);
    EXPECT_FALSE(editor.LimitOn());
}

TEST(DataFrame, GridModeStoredAndApplied)
{
    TTempStorage temp;
    TFormStorage& storage = temp.Storage;
    TManagerDatabase database;
    database.LoadAllRowsMode = true;
    TMemDataFrame frame;
    frame.SetHost(hkSQLEditor, &storage);
    frame.SetDatabase(&database);
    frame.OpenQuery();
    // Nothing is stored yet, so the mode is the default and the database's LoadAllRowsMode
    // decides. A view that loads all rows has its own GridMode off.
    EXPECT_EQ(frame.StoredGridMode(), gmDefault);
    EXPECT_TRUE(frame.LoadAllHolds());
    EXPECT_FALSE(frame.RootView()->GridMode());
    // Both effects are checked: the choice is written to the storage and the open view is switched
    // at once.
    frame.ApplyGridMode(gmLoadVisibleRows);
    EXPECT_EQ(storage.ReadString(QStringLiteral("GridMode"), {}),
              QStringLiteral("Load Visible Rows"));
    EXPECT_TRUE(frame.RootView()->GridMode());
    frame.ApplyGridMode(gmLoadAllRows);
    EXPECT_EQ(storage.ReadString(QStringLiteral("GridMode"), {}), QStringLiteral("Load All Rows"));
    EXPECT_FALSE(frame.RootView()->GridMode());
    // The trailing blank makes the stored text unknown, so it is read as the default and not as
    // Load Visible Rows.
    storage.WriteString(QStringLiteral("GridMode"), QStringLiteral("Load Visible Rows "));
    EXPECT_EQ(frame.StoredGridMode(), gmDefault);
}

TEST(DataFrame, ServerSortingGoesToTheFirstPage)
{
    TManagerDatabase database;
    database.SQLSort = true;
    database.LimitRecords = 10;
    TMemDataFrame frame;
    frame.OpenTable(database, 50, 50);
    // Already on the first page, so the sort goes straight to the descendant and is counted once.
    frame.RootView()->SortByColumn(frame.RootView()->ColumnByFieldName(QStringLiteral("NAME")),
                                   false);
    EXPECT_EQ(frame.Sorts, 1);
    ASSERT_EQ(frame.SortedFields().Count(), 1);
    EXPECT_EQ(frame.SortedFields().Items(0).FieldName, QStringLiteral("NAME"));
    frame.LimitNext();
    frame.LimitNext();
    EXPECT_EQ(frame.PageOffset, 20);
    // From offset 20 the frame has to return to the first page anyway, and that query already
    // carries the new order; a separate sort would run the statement twice.
    frame.RootView()->SortByColumn(frame.RootView()->ColumnByFieldName(QStringLiteral("ID")),
                                   false);
    EXPECT_EQ(frame.PageOffset, 0);
    EXPECT_EQ(frame.Sorts, 1); // the first page re-queried with the order instead

    // Grouping with server sorting puts the grouped columns first in the sort order.
    TGridColumn* name = frame.RootView()->ColumnByFieldName(QStringLiteral("NAME"));
    // Setting the index alone does not tell the frame. GroupingChanged does, and it moves NAME to
    // the front of the sort order although ID was sorted last; without an order of its own the
    // column becomes ascending.
    name->SetGroupIndex(0);
    frame.RootView()->GroupingChanged();
    EXPECT_TRUE(frame.HasGroupedColumns());
    EXPECT_EQ(name->SortIndex(), 0);
    EXPECT_EQ(name->SortOrder(), Qt::AscendingOrder);
}

// ---------------------------------------------------------------- views and levels

TEST(DataFrame, ViewNamesAndTableCardSwitch)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    TGridLevel* main = frame.RootView()->Level();
    // A view's name is its parent's number, its own number and a letter for the kind, T for table
    // and C for card.
    TGridLevel* a = main->Add();
    a->CreateView(gvkTable, QStringLiteral("View_0_0T"));
    TGridLevel* b = main->Add();
    b->CreateView(gvkCard, QStringLiteral("View_0_4C"));
    TGridLevel* c = main->Add();
    // The next number is one above the highest in use, not the count of levels: after View_0_0T
    // and View_0_4C it is 5. Counting would give 2 and could later meet a name that exists.
    EXPECT_EQ(frame.GetViewName(c, gvkTable), QStringLiteral("View_0_5T"));

    // Hidden before the switch, so the card view shows whether column settings are carried over
    // from the table view.
    frame.RootView()->ColumnByFieldName(QStringLiteral("NAME"))->SetVisible(false);
    TGridView* card = frame.SwitchLevelView(main);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Kind(), gvkCard);
    // Only the letter of the kind changes; the number of the level stays.
    EXPECT_EQ(card->Name(), QStringLiteral("View_0C"));
    EXPECT_FALSE(card->ColumnByFieldName(QStringLiteral("NAME"))->Visible());
    EXPECT_TRUE(card->ColumnByFieldName(QStringLiteral("ID"))->Visible());
}

TEST(DataFrame, LevelsFromTableQueryAndDeletion)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    TAddLevelResult table;
    table.Caption = QStringLiteral("Notes");
    table.TableName = QStringLiteral("NOTES");
    table.MasterFields = QStringLiteral("ID");
    table.DetailFields = QStringLiteral("PERSON_ID");
    // Two forms of one statement: Sql reads the whole detail table, and SqlPar takes the master's
    // ID as a parameter, so it reads the rows of one master record.
    table.Sql = QStringLiteral("select * from NOTES");
    table.SqlPar = QStringLiteral("select * from NOTES where PERSON_ID = ?ID");
    table.ParentLevel = frame.RootView()->Level();
    TGridView* notes = frame.AddLevel(table);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->Name(), QStringLiteral("View_0_0T"));
    EXPECT_EQ(notes->KeyFieldNames, QStringLiteral("NOTES_ID"));
    EXPECT_EQ(notes->MasterKeyFieldNames, QStringLiteral("ID"));
    EXPECT_TRUE(notes->DataSet()->Active());
    // Grid mode (the default) takes the parameterized statement and the master source.
    EXPECT_EQ(notes->DataSet()->property("sql").toString(), table.SqlPar);
    EXPECT_TRUE(notes->DataSet()->property("master").toBool());

    // A query level: key fields that cannot be found leave the level without them.
    TAddLevelResult query = table;
    query.TableName.clear();
    query.Caption = QStringLiteral("Query");
    query.ParentLevel = notes->Level();
    TGridView* sub = frame.AddLevel(query);
    EXPECT_TRUE(sub->KeyFieldNames.isEmpty());
    EXPECT_EQ(sub->Name(), QStringLiteral("View_0_0_0T"));
    EXPECT_EQ(frame.LevelInfos().size(), 3u);

    // A grid-mode detail's sort order goes to the descendant once the event arrives.
    notes->SortByColumn(notes->ColumnByFieldName(QStringLiteral("NOTE")), false);
    EXPECT_EQ(frame.DetailSorts, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.DetailSorts, 1);

    // The main level cannot be deleted.
    EXPECT_FALSE(frame.DeleteLevel(frame.RootView()->Level()));
    // Deleting the notes level takes the query level below it along: both datasets are freed, and
    // of three level infos only that of the main level stays.
    EXPECT_TRUE(frame.DeleteLevel(notes->Level()));
    EXPECT_EQ(frame.FreedLevelSets, 2);
    EXPECT_EQ(frame.LevelInfos().size(), 1u);
    EXPECT_EQ(frame.RootView()->Level()->Count(), 0);
}

TEST(DataFrame, LinkedDetailsFollowTheFocusedColumn)
{
    TMemDataFrame frame;
    frame.SetTableName(QStringLiteral("PEOPLE"));
    // Maps a column to the tables linked by it. ID leads to two detail levels; NAME has no entry
    // and therefore leads to none.
    frame.Links[QStringLiteral("ID")] =
        QStringList{QStringLiteral("ORDERS"), QStringLiteral("NOTES")};
    frame.OpenQuery();
    TGridView* root = frame.RootView();
    // The column is focused before the details are turned on, because they are built for the
    // column that has the focus at that moment.
    root->SetFocusedColumn(root->ColumnByFieldName(QStringLiteral("ID")));
    frame.SetShowFKDetails(true);
    TGridLevel* main = root->Level();
    ASSERT_EQ(main->Count(), 2);
    EXPECT_EQ(main->Item(0)->Caption(), QStringLiteral("ORDERS"));
    EXPECT_EQ(main->Item(1)->Caption(), QStringLiteral("NOTES"));
    EXPECT_EQ(main->Item(0)->View()->DetailKeyFieldNames, QStringLiteral("PERSON_ID"));
    // Moving to a column without links removes the levels and frees their two datasets; they are
    // built anew when the focus returns.
    frame.FocusedItemChanged(root, root->ColumnByFieldName(QStringLiteral("NAME")));
    EXPECT_EQ(main->Count(), 0);
    EXPECT_EQ(frame.FreedLevelSets, 2);
    frame.FocusedItemChanged(root, root->ColumnByFieldName(QStringLiteral("ID")));
    EXPECT_EQ(main->Count(), 2);
    frame.SetShowFKDetails(false);
    EXPECT_EQ(main->Count(), 0);
}

// ---------------------------------------------------------------- find and filters

TEST(DataFrame, FindInGridByFieldType)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    TGridView* root = frame.RootView();
    // The field type decides the condition: yes and no become TRUE and FALSE, a number is compared
    // as a number, and text is searched anywhere in the value. "null" and "not null", in either
    // case, ask for the missing or present value. A quote in the text is doubled, and a name with
    // a blank is put in brackets.
    const struct {
        const char* Field;
        const char* Text;
        const char* Filter;
    } cases[] = {
        {"ACTIVE", "yes", "(ACTIVE = TRUE)"},
        {"ACTIVE", "No", "(ACTIVE = FALSE)"},
        {"ID", "2", "(ID = 2)"},
        {"ID", "null", "(ID IS NULL)"},
        {"ID", "NOT NULL", "(ID IS NOT NULL)"},
        {"NAME", "abc", "(NAME LIKE '%abc%')"},
        {"LAST NAME", "O'Brien", "([LAST NAME] LIKE '%O''Brien%')"},
    };
    for (const auto& c : cases) {
        // Each case starts without a filter and on the first record, since the filter of the case
        // before may have hidden rows and moved the focus.
        root->Filter()->Clear();
        root->SetFocusedRecordIndex(0);
        root->SetFocusedColumn(root->ColumnByFieldName(QString::fromLatin1(c.Field)));
        frame.FindEdit()->setText(QString::fromLatin1(c.Text));
        frame.FindInGrid();
        EXPECT_EQ(RootFilterText(frame), QString::fromLatin1(c.Filter)) << c.Text;
    }
    root->Filter()->Clear();
    root->SetFocusedRecordIndex(0);
    root->SetFocusedColumn(root->ColumnByFieldName(QStringLiteral("ID")));
    frame.FindEdit()->setText(QStringLiteral("twelve"));
    // Text that is not a number cannot be compared with ID, so the search throws instead of
    // setting a filter.
    EXPECT_THROW(frame.FindInGrid(), Exception);
}

TEST(DataFrame, QuickFiltersFromTheFocusedRecord)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    TGridView* root = frame.RootView();
    root->SetFocusedRecordIndex(0);
    TGridColumn* id = root->ColumnByFieldName(QStringLiteral("ID"));
    // Indexed by the filter code; the codes tried start at 1, so entry 0 only fills the place.
    const char* expected[] = {"",         "(ID = 1)",  "(ID <> 1)", "(ID < 1)",
                              "(ID > 1)", "(ID <= 1)", "(ID >= 1)"};
    for (int op = 1; op <= 6; ++op) {
        root->Filter()->Clear();
        // The value comes from the focused record, so the focus is set again after the filter is
        // cleared; the first record has the ID 1.
        root->SetFocusedRecordIndex(0);
        frame.QuickFilter(op, id);
        EXPECT_EQ(RootFilterText(frame), QString::fromLatin1(expected[op])) << op;
    }
    root->Filter()->Clear();
    root->SetFocusedRecordIndex(0);
    // The whole text of the cell becomes the pattern, so "Name 1" is searched as '%Name 1%'.
    frame.QuickFilter(qfLike, root->ColumnByFieldName(QStringLiteral("NAME")));
    EXPECT_EQ(RootFilterText(frame), QStringLiteral("(NAME LIKE '%Name 1%')"));
    EXPECT_EQ(frame.StatusText(4), QStringLiteral("Filtered")); // grid mode: not counted
    // The filter is on NAME while the call names ID: clearing removes the whole filter, whatever
    // column is passed.
    frame.QuickFilter(qfClear, id);
    EXPECT_TRUE(root->Filter()->IsEmpty());
    EXPECT_EQ(frame.StatusText(4), QString());

    // A NULL cell: the display text is NULL and the condition IS NULL.
    root->SetFocusedRecordIndex(1);
    ASSERT_EQ(root->RecordCount(), 3);
    frame.QuickFilter(qfEqual, root->ColumnByFieldName(QStringLiteral("LAST NAME")));
    EXPECT_EQ(root->Filter()->Root().Children.at(0).DisplayText, QStringLiteral("NULL"));
    EXPECT_EQ(RootFilterText(frame), QStringLiteral("([LAST NAME] IS NULL)"));
}

TEST(DataFrame, ServerFilterTextIsQuotedSafely)
{
    TManagerDatabase database;
    // Without this setting the grid would filter the loaded rows itself, and the texts below would
    // not be sent to the server.
    database.SQLFilter = true;
    TMemDataFrame frame;
    frame.SetDatabase(&database);
    frame.SetSQL(QStringLiteral("select * from people"));
    frame.OpenQuery();
    ASSERT_TRUE(frame.IsServerFilterEnabled());
    TGridView* root = frame.RootView();
    // Only the field name is filled in; the type of that field decides how the value is written.
    TGridFilterNode item;
    item.FieldName = QStringLiteral("LAST NAME");
    EXPECT_EQ(frame.FormatFilterValue(item, QStringLiteral("O'Brien")),
              QStringLiteral("'O''Brien'"));
    item.FieldName = QStringLiteral("ID");
    // Typed text for a number field is written as a number or not at all unquoted.
    EXPECT_EQ(frame.FormatFilterValue(item, QStringLiteral(" 12 ")), QStringLiteral("12"));
    // The text is not a number, so it is written as one quoted literal and stays a value instead
    // of becoming part of the condition.
    EXPECT_EQ(frame.FormatFilterValue(item, QStringLiteral("1 OR 1=1")),
              QStringLiteral("'1 OR 1=1'"));
    EXPECT_EQ(frame.FormatFilterValue(item, QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0, 500))),
              QStringLiteral("'2020-01-01 00:00:00.5000'"));
    EXPECT_EQ(frame.FormatFilterValue(item, 2.5), QStringLiteral("2.5"));

    // Brackets around a field name become double quotes, as SQL wants them; the string literal
    // with its doubled quote passes unchanged, and a plain name like ID stays unquoted.
    const QString text = QStringLiteral("([LAST NAME] = 'O''Brien') AND (ID = 1)");
    EXPECT_EQ(frame.QuoteFilterFieldNames(root, text),
              QStringLiteral("(\"LAST NAME\" = 'O''Brien') AND (ID = 1)"));
    EXPECT_EQ(frame.GetFilteredRecordCount(), -1);
}

// ---------------------------------------------------------------- summaries

TEST(DataFrame, SummariesAskForLoadAllRows)
{
    TTempStorage temp;
    TFormStorage& storage = temp.Storage;
    // Stored before the frame gets its host and opens, so the view comes up loading visible rows
    // only, where a summary would not cover the whole result.
    storage.WriteString(QStringLiteral("GridMode"), QStringLiteral("Load Visible Rows"));
    TMemDataFrame frame;
    frame.SetHost(hkSQLEditor, &storage);
    frame.OpenQuery();
    int dialogs = 0;
    // The hook takes the place of the real dialog and counts how often it would have been shown.
    frame.OnSummaryDialog = [&](TGridView&) { ++dialogs; };
    // 1 is No: the dialog stays away and the stored mode is kept. 0 is Yes: the mode changes to
    // Load All Rows first, and then the dialog comes.
    frame.Answers = {1};
    frame.ShowSummaries();
    ASSERT_EQ(frame.Questions.size(), 1);
    EXPECT_TRUE(frame.Questions[0].endsWith(QStringLiteral("Note that it may take much time.")));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(frame.StoredGridMode(), gmLoadVisibleRows);
    frame.Answers = {0};
    frame.ShowSummaries();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(frame.StoredGridMode(), gmLoadAllRows);
}

TEST(GridSummaryDialog, KindsFollowTheFieldType)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    TGridView* root = frame.RootView();
    // A sum on a text column is not allowed. It is set here beforehand to see that the dialog
    // shows such a column as having no summary.
    root->ColumnByFieldName(QStringLiteral("NAME"))->FooterSummary.Kind = skSum;
    TfmGridSummary dialog(root);
    EXPECT_EQ(dialog.property("HelpContext").toInt(), 7117);
    dialog.FocusColumn(root->ColumnByFieldName(QStringLiteral("NAME")));
    EXPECT_TRUE(dialog.Radio(0, skNone)->isChecked());
    EXPECT_TRUE(dialog.Radio(0, skCount)->isEnabled());
    EXPECT_FALSE(dialog.Radio(0, skSum)->isEnabled());
    EXPECT_FALSE(dialog.Radio(0, skAverage)->isEnabled());
    dialog.FocusColumn(root->ColumnByFieldName(QStringLiteral("ID")));
    EXPECT_TRUE(dialog.Radio(0, skSum)->isEnabled());
    // A click writes to the column at once. The first argument picks the summary: 0 is the
    // footer's, and 2, used for the format below, is the group's.
    dialog.Radio(0, skSum)->click();
    EXPECT_EQ(root->ColumnByFieldName(QStringLiteral("ID"))->FooterSummary.Kind, skSum);
    dialog.FormatEdit(2)->setText(QStringLiteral("0.00"));
    EXPECT_EQ(root->ColumnByFieldName(QStringLiteral("ID"))->GroupSummary.Format,
              QStringLiteral("0.00"));
    dialog.reject(); // changes stay
    EXPECT_EQ(root->ColumnByFieldName(QStringLiteral("ID"))->FooterSummary.Kind, skSum);
}

// ---------------------------------------------------------------- exact editors

TEST(DataFrame, BigIntAndDecimalEditorsHoldExactValues)
{
    TMemDataFrame frame;
    frame.OpenQuery();
    TdxMemData data;
    data.AddField(QStringLiteral("BIG"), ftLargeint);
    TField* amount = data.AddField(QStringLiteral("AMOUNT"), ftBCD, 4);
    amount->SetPrecision(18);
    data.Open();
    data.Append();
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold; a detour
    // through a double would give ...992. The value typed later, ...995, is odd as well and would
    // be lost in the same way.
    data.FieldByName(QStringLiteral("BIG"))->SetAsLargeInt(9007199254740993LL);
    // 18 digits are more than a double keeps, so the value is set as text and must come back digit
    // for digit.
    amount->SetAsBCD(QStringLiteral("12345678901234.5678"));
    data.Post();
    TGridView* view = frame.GetResultView(&data, 1);
    frame.SetupViewColumns(view);
    auto* table = qobject_cast<TGridTableView*>(view);
    ASSERT_NE(table, nullptr);
    const struct {
        const char* Field;
        const char* Typed;
        const char* Stored;
    } cases[] = {
        {"BIG", "9007199254740995", "9007199254740995"},
        {"AMOUNT", "-99999999999999.0001", "-99999999999999.0001"},
    };
    for (const auto& c : cases) {
        TGridColumn* column = view->ColumnByFieldName(QString::fromLatin1(c.Field));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->EditorClass(), gecSpinEdit) << c.Field;
        const QModelIndex index = table->Table()->model()->index(0, column->Index());
        // The unique_ptr deletes the editor before the viewport, its parent, goes; a deleted child
        // leaves its parent's list, so it is not deleted twice.
        std::unique_ptr<QWidget> editor(table->Delegate()->createEditor(
            table->Table()->viewport(), QStyleOptionViewItem(), index));
        ASSERT_NE(editor, nullptr);
        table->Delegate()->setEditorData(editor.get(), index);
        QLineEdit* line = editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // The editor must show the stored text itself, before anything is typed.
        EXPECT_EQ(line->text(), data.FieldByName(QString::fromLatin1(c.Field))->AsWideString())
            << c.Field;
        line->setText(QString::fromLatin1(c.Typed));
        data.First();
        // The dataset must be in edit state on the record of the index before the delegate writes
        // the typed value into it.
        data.Edit();
        table->Delegate()->setModelData(editor.get(), table->Table()->model(), index);
        data.Post();
        EXPECT_EQ(data.FieldByName(QString::fromLatin1(c.Field))->AsWideString(),
                  QString::fromLatin1(c.Stored))
            << c.Field;
    }
}

TEST(DataFrame, NullTextAndBestFitInTheViews)
{
    TMemDataFrame frame;
    // Set before the open, so the views are created with this text.
    frame.ViewOptions.NullText = QStringLiteral("(nothing)");
    frame.resize(900, 400);
    // The widths and the picture taken below need a window that is laid out and shown.
    frame.show();
    frame.OpenQuery();
    auto* table = qobject_cast<TGridTableView*>(frame.RootView());
    ASSERT_NE(table, nullptr);
    frame.BestFitAll();
    // A visible column must be wide enough for its field name in bold plus 40 pixels.
    QFont bold = table->Table()->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    for (TGridColumn* c : table->Columns())
        if (c->Visible()) {
            EXPECT_GE(c->Width(), fm.horizontalAdvance(c->FieldName()) + 40)
                << c->FieldName().toStdString();
        }

    // Row 2 holds a NULL date: painted with the NULL text in the NULL colour.
    TGridColumn* last = table->ColumnByFieldName(QStringLiteral("BORN"));
    EXPECT_EQ(last->EditorClass(), gecDateEdit);
    const QModelIndex index = table->Table()->model()->index(1, last->Index());
    QStyleOptionViewItem option;
    option.initFrom(table->Table());
    // First the delegate's decision is checked: the NULL flag, the text and the colour. The
    // picture below then shows that the painting follows it.
    const auto look = table->Delegate()->CellLook(option, index);
    EXPECT_TRUE(look.Null);
    EXPECT_EQ(look.DisplayText, QStringLiteral("(nothing)"));
    EXPECT_EQ(look.Text, frame.ViewOptions.NullColor);
    const QImage picture = table->Table()->viewport()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QRect cell = table->Table()->visualRect(index);
    bool nullColour = false;
    // Looks for one pixel of exactly the NULL colour and stops at the first. Smoothed edges of the
    // letters are blended with the background, so not each pixel of the text matches.
    for (int x = cell.left(); x <= cell.right() && !nullColour; ++x)
        for (int y = cell.top(); y <= cell.bottom() && !nullColour; ++y)
            nullColour = picture.pixelColor(x, y) == frame.ViewOptions.NullColor;
    EXPECT_TRUE(nullColour) << "the NULL text is drawn in its colour";
}

// The frame's own question box answers the index of the pressed caption (its
// callers post, discard or cancel by it), and -1 when the box is closed.
TEST(DataFrame, TheQuestionBoxAnswersTheIndexOfThePressedCaption)
{
    TMemDataFrame frame;
    const QStringList captions{QStringLiteral("Yes"), QStringLiteral("No"),
                               QStringLiteral("Cancel")};
    // AskWithButtons does not return while its box is open, so the press has to come from a timer
    // started before the call. An empty caption closes the box instead of pressing a button.
    auto answerWith = [&](const QString& caption) {
        auto* timer = new QTimer(&frame);
        QObject::connect(timer, &QTimer::timeout, [timer, caption] {
            // The timer repeats until the box is there. It is stopped before the press, so it
            // cannot fire again into the next question.
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            timer->stop();
            timer->deleteLater();
            if (caption.isEmpty()) {
                box->close();
                return;
            }
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text().remove(QLatin1Char('&')) == caption)
                    button->click();
        });
        timer->start(10);
        return TBaseDataFrame::AskWithButtons(QStringLiteral("The current record is changed."),
                                              captions);
    };
    EXPECT_EQ(answerWith(QStringLiteral("Yes")), 0);
    EXPECT_EQ(answerWith(QStringLiteral("No")), 1);
    const int cancelled = answerWith(QStringLiteral("Cancel"));
    // Both 2 and -1 are accepted, because callers stop for either one and only 0 and 1 lead them
    // to act.
    EXPECT_TRUE(cancelled == 2 || cancelled == -1) << cancelled;
    // Closing the box stops like Cancel.
    const int closed = answerWith(QString());
    EXPECT_TRUE(closed == 2 || closed == -1) << closed;

    // Enter posts: the Yes / No / Cancel question's default button is Yes.
    QString defaultCaption;
    // Runs while the box below is open. The default button is noted before Enter is pressed, as
    // the box is gone afterwards; the captured string lives on, because the call does not return
    // until then.
    QTimer::singleShot(20, [&defaultCaption] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->isDefault())
                    defaultCaption = button->text().remove(QLatin1Char('&'));
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    EXPECT_EQ(TBaseDataFrame::AskWithButtons(QStringLiteral("The current record is changed."), captions), 0);
    EXPECT_EQ(defaultCaption, QStringLiteral("Yes"));
}
