// The Firebird data frame on the live server: editability, table SELECT with
// the server's sort and filter, the large-result probe, runs with cancel and
// errors, a frame let go mid-run, cached updates, count modes and details.
#include "dataview/run/IBDataFm.h"
#include "dataview/run/IBAddGridLevelF.h"
#include "dataview/editors/ArrayPopupEdit.h"
#include "tests/dataview/run/PumpUntil.h"

#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "settings/GridOptions.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/WaitingFm.h"
#include "ibmodel/IBNames.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "widgets/core/ClipboardCache.h"
#include "widgets/core/FormStorage.h"
#include "widgets/grid/GridNavigator.h"

#include <QCheckBox>
#include <cmath>
#include <functional>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace harlock {
namespace {

using test::pumpUntil;

const char* const Schema[] = {
    "create table T_PK (ID integer not null primary key, NAME varchar(20), NOTE blob sub_type "
    "text)",
    "create table T_UQ (A integer not null, B varchar(10), constraint UQ_A unique (A))",
    "create table T_NONE (X integer, Y integer)",
    "create table T_REF (RID integer not null primary key, PK_ID integer references T_PK (ID))",
    "create table T_ORD (A integer, B integer, C integer)",
    "create table T_TYPES (N numeric(9, 2), ARR integer [1:3], U varchar(5) character set UTF8, "
    "\"LAST NAME\" varchar(12), ARR2 integer [1:2, 0:1], BIN blob sub_type 0, TXT blob sub_type "
    "text)",
    "alter table T_ORD add D integer",
    "alter table T_ORD alter D position 1",
    "insert into T_PK values (1, 'one', 'n1')",
    "insert into T_PK values (2, null, null)",
    "insert into T_PK values (3, 'three', null)",
    "insert into T_PK values (4, null, null)",
    "insert into T_PK values (5, 'five', null)",
    "insert into T_REF values (10, 1)",
    "create table T_ARR (ID integer not null primary key, A integer [1:2, 0:1], S varchar(10) [3], "
    "B bigint [2], N numeric(18, 4) [2])",
    "insert into T_ARR (ID) values (1)",
    // Each run of the procedure (an open or a count of its rows) steps G_RUNS.
    "create view V_PK as select ID, NAME from T_PK",
    "create table T_UQ2 (A integer not null, B integer not null, C integer, constraint UQ2_B "
    "unique (B), "
    "constraint UQ2_A unique (A))",
    "create sequence G_RUNS",
    "create table T_DEF (ID integer not null primary key, QTY integer default 5, "
    "S varchar(10) default 'x', TS timestamp default current_timestamp, "
    "U varchar(31) default current_user, N numeric(9, 2) default -1.25, F double precision)",
    "create procedure P_RUNS returns (N integer) as declare i integer = 0; begin "
    "N = gen_id(G_RUNS, 1); while (i < 3) do begin i = i + 1; suspend; end end",
};

const QString LongBlock = QStringLiteral(
    "execute block returns (n bigint) as declare i bigint = 0; "
    "begin while (i < 4000000000) do i = i + 1; n = i; end");

class TTestIBFrame : public TIBDataFrame {
public:
    TTestIBFrame()
    {
        OnAsk = [this](const QString& text, const QStringList&) {
            Questions << text;
            return Answer;
        };
        OnShowError = [this](const QString& text) { Errors << text; };
    }
    QStringList Questions, Errors;
    int Answer = 0;
    using TIBDataFrame::GetFieldTypeTexts;
    using TIBDataFrame::GetLinkedTables;
    using TIBDataFrame::GetRecordCount;
    using TIBDataFrame::GetSQLText;
    using TIBDataFrame::InTransaction;
};

struct IBDataFrameLive : test::LiveDatabaseTest {
    IBDataFrameLive() : LiveDatabaseTest("ib_frame", "FRAME", Schema) {}

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.Connect());
    }
    std::unique_ptr<TTestIBFrame> frame(int host = hkSQLEditor)
    {
        auto f = std::make_unique<TTestIBFrame>();
        f->SetHost(host, nullptr);
        f->SetDatabase(&db);
        f->resize(640, 480);
        return f;
    }
    // A table editor's frame on the table, opened and waited for.
    std::unique_ptr<TTestIBFrame> table(const QString& name)
    {
        auto f = frame(hkTableEditor);
        f->SetTableName(name);
        f->ReopenTableData(true);
        EXPECT_TRUE(waitIdle(*f));
        return f;
    }
    static bool waitIdle(TIBDataFrame& f, int ms = 10000)
    {
        return pumpUntil([&] { return !f.IsRunning() && !f.Grid()->Loading(); }, ms);
    }
    QString scalar(const QString& sql)
    {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(db.GetFIBDatabase());
        TFIBQuery q;
        q.SetDatabase(db.GetFIBDatabase());
        q.SetTransaction(&tr);
        q.SetSQLText(sql);
        tr.StartTransaction();
        q.ExecQuery();
        const QString v = q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
        q.Close();
        tr.Commit();
        return v;
    }
};

TEST_F(IBDataFrameLive, AResultIsEditableExactlyWhenItsRowsCanBeIdentified)
{
    struct Case {
        const char* sql;
        const char* table; // empty: read-only
    } cases[] = {
        {"select * from T_PK", "T_PK"},
        {"select name from T_PK", ""},
        {"select id, name from T_PK", "T_PK"},
        {"select t.id as k from T_PK t", "T_PK"},
        {"select name, rdb$db_key from T_PK", "T_PK"},
        {"select b from T_UQ", ""},
        {"select a from T_UQ", "T_UQ"},
        {"select x, y from T_NONE", "T_NONE"},
        {"select rdb$relation_name from rdb$relations", ""},
        {"with c as (select * from T_PK) select * from c", ""},
        {"select a.id from T_PK a join T_REF b on b.pk_id = a.id", ""},
        {"select * from T_PK, T_REF", ""},
        {"select count(*) from T_PK", ""},
        {"select name from V_PK", "V_PK"},
        {"select a from T_UQ2", "T_UQ2"},
        {"select b from T_UQ2", ""},
    };
    auto f = frame();
    for (const Case& c : cases) {
        f->SetSQL(QString::fromLatin1(c.sql));
        f->LoadLookupInfo(f->qData());
        const bool editable = *c.table != 0;
        EXPECT_EQ(f->qData()->AutoUpdateOptions().UpdateTableName, QString::fromLatin1(c.table))
            << c.sql;
        EXPECT_EQ((f->qData()->Tag() & 2) == 0, editable) << c.sql;
    }
    // An editable result opened: the row is posted and read back.
    f->SetSQL(QStringLiteral("select * from T_PK where id = 3"));
    f->RefreshData();
    ASSERT_TRUE(waitIdle(*f));
    ASSERT_TRUE(f->qData()->Active()) << f->Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->qData()->CanModify());
}

// What a statement's rows are edited through is read once per text, and again only after a
// data-definition statement of the frame's work attachment (at its run and at its
// transaction's end) or of the registration's own attachment, or a reconnect.
TEST_F(IBDataFrameLive, TheUpdateTableIsReadAgainOnlyAfterADefinitionChangeOfTheProgram)
{
    auto f = frame();
    f->SetSQL(QStringLiteral("select x from T_NONE"));
    auto updateTable = [&] {
        f->LoadLookupInfo(f->qData());
        return f->qData()->AutoUpdateOptions().UpdateTableName;
    };
    // A definition statement on an attachment, committed when the transaction ends.
    struct TChange {
        TFIBTransaction Tr;
        TFIBQuery Q;
        TChange(TpFIBDatabase* attachment, const QString& sql)
        {
            Tr.SetDefaultDatabase(attachment);
            Q.SetDatabase(attachment);
            Q.SetTransaction(&Tr);
            Q.SetSQLText(sql);
            Tr.StartTransaction();
            Q.ExecQuery();
        }
    };
    const QString addKey = QStringLiteral("alter table T_NONE add constraint UQ_X unique (X)");
    const QString dropKey = QStringLiteral("alter table T_NONE drop constraint UQ_X");
    EXPECT_EQ(updateTable(), QString()) << "no key and not every column";
    ASSERT_NE(f->GetWorkDatabase(), nullptr);
    ASSERT_TRUE(f->GetWorkDatabase()->GetConnected() || f->GetWorkDatabase()->Connect());

    // Another client's change is not seen: the text's answer is kept, no round trip made.
    Exec(addKey);
    EXPECT_EQ(updateTable(), QString());
    {
        TChange drop(f->GetWorkDatabase()->GetFIBDatabase(), dropKey);
        // Read again at the run; the drop is not committed yet, so the key still counts.
        EXPECT_EQ(updateTable(), QStringLiteral("T_NONE"));
        drop.Tr.Commit();
    }
    EXPECT_EQ(updateTable(), QString()) << "what was read before the commit is stale";

    Exec(addKey);
    EXPECT_EQ(updateTable(), QString());
    {
        TChange comment(db.GetFIBDatabase(), QStringLiteral("comment on table T_NONE is 'keyed'"));
        comment.Tr.Commit();
    }
    EXPECT_EQ(updateTable(), QStringLiteral("T_NONE")) << "a change through the registration";

    Exec(dropKey);
    EXPECT_EQ(updateTable(), QStringLiteral("T_NONE"));
    db.Disconnect();
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(updateTable(), QString()) << "a reconnect reads again";
}

// A statement described once makes the fields of its later runs without a server round
// trip before them; the run checks the prepared columns, so after a change by another
// client it makes the fields again, and a change through the program is described at once.
TEST_F(IBDataFrameLive, AStatementsFieldsComeFromItsFirstDescriptionUntilItsColumnsChange)
{
    Exec(QStringLiteral("create table T_DESC (A integer)"));
    Exec(QStringLiteral("insert into T_DESC values (1)"));
    const QString sql = QStringLiteral("select * from T_DESC");
    // A new frame per run on the registration's attachment, as a new editor window
    // sharing the connection: nothing of the last run is left in it.
    db.SharedConnection = true;
    auto run = [&](QStringList& errors) {
        auto f = frame();
        f->SetSQL(sql);
        f->RefreshData();
        EXPECT_TRUE(waitIdle(*f));
        errors = f->Errors;
        QStringList names;
        if (f->qData()->Active())
            for (TField* field : f->qData()->Fields())
                if (field->FieldName() != QLatin1String("DB_KEY"))
                    names << field->FieldName();
        return names;
    };
    QStringList errors;
    EXPECT_EQ(run(errors), QStringList{"A"});
    EXPECT_EQ(run(errors), QStringList{"A"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    Exec(QStringLiteral("alter table T_DESC add B integer"));
    EXPECT_EQ(run(errors), (QStringList{"A", "B"})) << "the run that finds the kept fields stale makes them again";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run(errors), (QStringList{"A", "B"})) << "and keeps the new description";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    {
        TpFIBDatabase* attachment = db.GetFIBDatabase();
        TFIBTransaction tr;
        tr.SetDefaultDatabase(attachment);
        TFIBQuery q;
        q.SetDatabase(attachment);
        q.SetTransaction(&tr);
        q.SetSQLText(QStringLiteral("alter table T_DESC add C integer"));
        tr.StartTransaction();
        q.ExecQuery();
        tr.Commit();
    }
    EXPECT_EQ(run(errors), (QStringList{"A", "B", "C"})) << "a change through the program";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    db.SharedConnection = false;
}

TEST_F(IBDataFrameLive, TheTableSelectOrdersByTheGridThenTheKeysAndSkipsBlobs)
{
    db.SortByPrimaryKey = true;
    struct Case {
        const char* table;
        const char* expected;
    } cases[] = {
        {"T_PK", "SELECT * FROM T_PK ORDER BY ID"},
        {"T_UQ", "SELECT * FROM T_UQ ORDER BY A"},
        {"T_NONE", "SELECT * FROM T_NONE"},
    };
    for (const Case& c : cases) {
        auto f = frame(hkTableEditor);
        f->SetTableName(QString::fromLatin1(c.table));
        EXPECT_EQ(f->BuildTableSelect(), QString::fromLatin1(c.expected)) << c.table;
    }
    db.SortByPrimaryKey = false;
    auto f = table(QStringLiteral("T_PK"));
    ASSERT_NE(f->RootView(), nullptr);
    // A BLOB column adds nothing; the others keep their order and direction.
    f->SortedFields().Clear();
    f->SortedFields().Add(f->qData()->FindField(QStringLiteral("NOTE")), false);
    f->SortedFields().Add(f->qData()->FindField(QStringLiteral("NAME")), true);
    EXPECT_EQ(f->BuildTableSelect(), QStringLiteral("SELECT * FROM T_PK ORDER BY ") +
                                         QuoteName(&db, QStringLiteral("NAME")) +
                                         QStringLiteral(" DESC"));

    // Columns added and moved: the grid's sorted column names its own table column.
    auto o = table(QStringLiteral("T_ORD"));
    ASSERT_NE(o->RootView(), nullptr);
    // The grid's sort counts unless the settings say not to restore sorting (the settings'
    // default, when an earlier test of the process made them).
    o->StaticOptions().DontRestoreSorting = false;
    EXPECT_EQ(o->qData()->Fields()[0]->FieldName(), QStringLiteral("D"));
    TGridColumn* b = o->RootView()->ColumnByFieldName(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    b->SetSortOrder(0, Qt::DescendingOrder);
    ASSERT_TRUE(waitIdle(*o));
    EXPECT_EQ(o->BuildTableSelect(), QStringLiteral("SELECT * FROM T_ORD ORDER BY B DESC"));
}

TEST_F(IBDataFrameLive, ClickingAStatementResultsHeaderSortsItsRowsInEveryLoadMode)
{
    // Grid mode and SQLSort leave the sort to the frame: a statement's result
    // has no table to re-query, so its rows are sorted where they are.
    struct Case {
        bool loadAll;
        bool sqlSort;
    } cases[] = {{false, false}, {false, true}, {true, true}, {true, false}};
    db.GetRecordsCountMode = grcAlways;
    db.SwitchToGridModeRecs = 1000;
    for (const Case& c : cases) {
        db.LoadAllRowsMode = c.loadAll;
        db.SQLSort = c.sqlSort;
        auto f = frame();
        f->SetSQL(QStringLiteral("select * from T_PK"));
        f->RefreshData();
        ASSERT_TRUE(waitIdle(*f));
        TGridView* view = f->RootView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GridMode(), !c.loadAll);
        TGridColumn* id = view->ColumnByFieldName(QStringLiteral("ID"));
        ASSERT_NE(id, nullptr);
        const auto shownIds = [&] {
            QList<int> ids;
            QAbstractItemModel* m = view->ViewModel();
            for (int r = 0; r < m->rowCount(); ++r)
                ids << m->index(r, id->Index()).data().toInt();
            return ids;
        };
        view->SortByColumn(id, false);
        view->SortByColumn(id, false); // descending
        ASSERT_TRUE(waitIdle(*f));
        EXPECT_EQ(id->SortOrder(), Qt::DescendingOrder);
        EXPECT_EQ(shownIds(), (QList<int>{5, 4, 3, 2, 1})) << c.loadAll << c.sqlSort;
        view->SortByColumn(view->ColumnByFieldName(QStringLiteral("NAME")), false);
        ASSERT_TRUE(waitIdle(*f));
        EXPECT_EQ(shownIds().mid(2), (QList<int>{5, 1, 3})) << c.loadAll << c.sqlSort;
    }
}

TEST_F(IBDataFrameLive, DateAndTimeColumnsShowTheGridSettingsFormatsAndATimestampKeepsItsTime)
{
    TBaseGridOptions* grid = CreateAppSettings()->GetGrid();
    ASSERT_NE(grid, nullptr);
    const QByteArray dateTime = grid->GetDateTimeFormat(), date = grid->GetDateFormat(),
                     time = grid->GetTimeFormat();
    struct Case {
        const char* dateTimeFormat;
        const char* dateFormat;
        const char* timeFormat;
        const char* ts; // empty: only checked to hold the date and the time
        const char* d;
        const char* t;
    } cases[] = {
        {"", "", "", "", "", ""},
        {"yyyy-mm-dd hh:nn:ss", "dd.mm.yyyy", "hh:nn", "2026-12-01 10:20:30", "01.12.2026", "10:20"},
    };
    for (const Case& c : cases) {
        grid->SetDateTimeFormat(c.dateTimeFormat);
        grid->SetDateFormat(c.dateFormat);
        grid->SetTimeFormat(c.timeFormat);
        auto f = frame();
        f->SetSQL(QStringLiteral("select cast('2026-12-01 10:20:30' as timestamp) TS, "
                                 "cast('2026-12-01' as date) D, cast('10:20:30' as time) T "
                                 "from rdb$database"));
        f->RefreshData();
        ASSERT_TRUE(waitIdle(*f));
        TGridView* view = f->RootView();
        ASSERT_NE(view, nullptr);
        const auto shown = [&](const char* field) {
            return view->ViewModel()
                ->index(0, view->ColumnByFieldName(QString::fromLatin1(field))->Index())
                .data()
                .toString();
        };
        if (*c.ts) {
            // Seconds carry the database's fraction digits.
            EXPECT_TRUE(shown("TS").startsWith(QString::fromLatin1(c.ts))) << shown("TS").toStdString();
            EXPECT_EQ(shown("D").toStdString(), c.d);
            EXPECT_EQ(shown("T").toStdString(), c.t);
        } else {
            EXPECT_TRUE(shown("TS").contains(QStringLiteral("2026"))) << shown("TS").toStdString();
            EXPECT_TRUE(shown("TS").contains(QStringLiteral("20:30"))) << shown("TS").toStdString();
            EXPECT_TRUE(shown("D").contains(QStringLiteral("2026"))) << shown("D").toStdString();
            EXPECT_TRUE(shown("T").contains(QStringLiteral("20:30"))) << shown("T").toStdString();
        }
    }
    grid->SetDateTimeFormat(dateTime);
    grid->SetDateFormat(date);
    grid->SetTimeFormat(time);
}

TEST_F(IBDataFrameLive, AStatementReportsTheRowsItChangedRunInTheBackgroundOrNot)
{
    struct Case {
        bool async;
        const char* sql;
        int rows;
    } cases[] = {
        {true, "update T_PK set NAME = NAME where ID <= 3", 3},
        {false, "update T_PK set NAME = NAME where ID <= 3", 3},
        {true, "delete from T_REF where RID = -1", 0},
        {false, "update T_PK set NAME = NAME where ID = 5", 1},
    };
    for (const Case& c : cases) {
        db.AsyncQueryExecution = c.async;
        auto f = frame();
        f->SetSQL(QString::fromLatin1(c.sql));
        f->OpenData();
        ASSERT_TRUE(waitIdle(*f));
        EXPECT_EQ(f->RowsAffected(), c.rows) << c.async << " " << c.sql;
        bool header = false;
        QString text;
        f->GetResultMessage(header, text);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Query OK, %1 %2 affected").arg(c.rows).arg(c.rows == 1 ? "row" : "rows")))
            << text.toStdString();
        f->RollbackWork();
    }
    db.AsyncQueryExecution = true;
}

TEST_F(IBDataFrameLive, TheRecordFormShowsEachColumnsTypeBesideItsName)
{
    auto f = table(QStringLiteral("T_TYPES"));
    ASSERT_NE(f->RootView(), nullptr);
    // The types come with the run of the rows: a change made after it is not
    // seen by the first build of the form, which asks the server nothing.
    ASSERT_TRUE(admin.exec(QStringLiteral("alter table T_TYPES alter U type varchar(7)")));
    f->SetActivePage(TBaseDataFrame::fpForm);
    ASSERT_NE(f->FormPanel(), nullptr);
    // The character set left out.
    const struct {
        const char* Field;
        const char* Type;
    } cases[] = {{"N", "NUMERIC(9, 2)"}, {"U", "VARCHAR(5)"}, {"LAST NAME", "VARCHAR(12)"}};
    for (const auto& c : cases) {
        auto* label = f->FormPanel()->findChild<QLabel*>(QStringLiteral("Type_") + QString::fromLatin1(c.Field));
        ASSERT_NE(label, nullptr) << c.Field;
        EXPECT_EQ(label->text(), QString::fromLatin1(c.Type)) << c.Field;
        EXPECT_LE(label->geometry().right(), 7 + 220) << c.Field;
    }
    // Arrays (edited in their popup) and binary BLOBs (on the BLOB page) are not on the
    // form; a text BLOB is. The arrays' type texts keep their bounds as declared.
    for (const char* name : {"ARR", "ARR2", "BIN"}) {
        const QString field = QString::fromLatin1(name);
        EXPECT_EQ(f->FormPanel()->findChild<QLabel*>(QStringLiteral("Type_") + field), nullptr) << name;
        EXPECT_EQ(f->FormNullBox(field), nullptr) << name;
        EXPECT_EQ(f->FormEditor(field), nullptr) << name;
    }
    EXPECT_NE(f->FormNullBox(QStringLiteral("TXT")), nullptr);
    EXPECT_NE(f->FormEditor(QStringLiteral("TXT")), nullptr);
    const QHash<QString, QString> types = f->GetFieldTypeTexts();
    for (const auto& [name, type] : {std::pair{"ARR", "INTEGER[1:3]"}, std::pair{"ARR2", "INTEGER[1:2,0:1]"}}) {
        TField* field = f->qData()->FindField(QLatin1String(name));
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(ArrayTypeText(*field, types.value(QLatin1String(name))), QLatin1String(type)) << name;
    }
    // Read once per opened statement: a form built again (record or page change) asks the
    // server nothing; the next open reads the types again.
    const auto typeOf = [&](const char* field) {
        auto* label = f->FormPanel() ? f->FormPanel()->findChild<QLabel*>(QStringLiteral("Type_") + QLatin1String(field))
                                     : nullptr;
        return label ? label->text() : QString();
    };
    f->SetActivePage(TBaseDataFrame::fpGrid);
    f->SetActivePage(TBaseDataFrame::fpForm);
    EXPECT_EQ(typeOf("U"), QStringLiteral("VARCHAR(5)"));
    f->RefreshData();
    ASSERT_TRUE(waitIdle(*f));
    f->SetActivePage(TBaseDataFrame::fpGrid);
    f->SetActivePage(TBaseDataFrame::fpForm);
    EXPECT_EQ(typeOf("U"), QStringLiteral("VARCHAR(7)"));
    // A statement's result has no table: names only.
    auto q = frame();
    q->SetSQL(QStringLiteral("select * from T_TYPES"));
    q->RefreshData();
    ASSERT_TRUE(waitIdle(*q));
    q->SetActivePage(TBaseDataFrame::fpForm);
    ASSERT_NE(q->FormPanel(), nullptr);
    EXPECT_TRUE(q->FormPanel()->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Type_"))).isEmpty());
}

// Copy All Records of a table editor's grid: a binary BLOB (left off the record form) is
// in the text as Base64 of its bytes, and Paste Records writes those bytes back.
TEST_F(IBDataFrameLive, CopyAllRecordsCarriesBinaryBlobsAsBase64)
{
    ASSERT_TRUE(admin.exec(
        QStringLiteral("create table T_BIN (ID integer not null primary key, BIN blob sub_type 0, "
                       "TXT blob sub_type text)")));
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into T_BIN values (1, x'00FF41DEADBEEF', 'a')")));
    auto f = table(QStringLiteral("T_BIN"));
    ASSERT_NE(f->RootView(), nullptr);
    f->Grid()->SetFocusedView(f->RootView());
    f->CopyAllRecords();
    const QString text = TClipboardCache::Instance()->Text();
    EXPECT_EQ(text, QStringLiteral("\"ID\"\t\"BIN\"\t\"TXT\"\r\n\"1\"\t\"AP9B3q2+7w==\"\t\"a\""))
        << text.toStdString();

    // Pasted into an empty copy of the table: the server holds the same bytes.
    ASSERT_TRUE(admin.exec(
        QStringLiteral("create table T_BIN2 (ID integer not null primary key, BIN blob sub_type 0, "
                       "TXT blob sub_type text)")));
    auto back = table(QStringLiteral("T_BIN2"));
    ASSERT_NE(back->RootView(), nullptr);
    back->Grid()->SetFocusedView(back->RootView());
    back->OnAssociateColumns = [](const QStringList&, const QStringList&, std::vector<int>&,
                                  bool& header) { return header; };
    back->PasteRecords();
    EXPECT_TRUE(back->Errors.isEmpty()) << back->Errors.join(QLatin1Char('|')).toStdString();
    if (back->qData()->State() == dsInsert)
        back->qData()->Post();
    back->CommitWork();
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from T_BIN a join T_BIN2 b on a.ID = b.ID where "
                              "cast(a.BIN as varchar(20) character set octets) = "
                              "cast(b.BIN as varchar(20) character set octets) and b.TXT = 'a'")),
        QStringLiteral("1"));
}

// Array cells edited through their popup are written with the record and read
// back equal from the server; 64-bit and decimal elements stay exact.
TEST_F(IBDataFrameLive, ArrayCellsEditedInThePopupReadBackEqualFromTheServer)
{
    struct Edit {
        const char* Field;
        QList<int> At;
        QVariant Value; // as the element's editor gives it
    };
    const Edit edits[] = {
        {"A", {1, 0}, qlonglong(5)},
        {"A", {2, 1}, qlonglong(-7)},
        {"S", {2}, QStringLiteral("two")},
        {"S", {3}, QStringLiteral("three")},
        {"B", {1}, qlonglong(9007199254740993LL)},
        {"N", {2}, QVariant::fromValue(TDecimal::FromString(QStringLiteral("12345678901234.5678")))},
    };
    {
        auto f = table(QStringLiteral("T_ARR"));
        TGridView* view = f->RootView();
        ASSERT_NE(view, nullptr);
        f->Grid()->SetFocusedView(view);
        view->SetFocusedRecordIndex(0);
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.Field);
            view->SetFocusedColumn(view->ColumnByFieldName(QLatin1String(e.Field)));
            f->EditArrayCell();
            TcxArrayPopupEdit* popup = f->ArrayPopup();
            ASSERT_NE(popup, nullptr);
            for (int d = 0; d < e.At.size(); ++d)
                popup->Grid()->RowByName(QStringLiteral("Dim%1").arg(d + 1))->setData(1, Qt::EditRole, e.At[d]);
            popup->Grid()->DoLoadArrayValue();
            popup->Grid()->RowByName(QStringLiteral("Val"))->setData(1, Qt::EditRole, e.Value);
            ASSERT_TRUE(popup->OkButton()->isEnabled());
            popup->OkButton()->click();
        }
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
        f->CommitWork();
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
    }
    // Read back on a transaction of its own.
    TFIBTransaction tr;
    tr.SetDefaultDatabase(db.GetFIBDatabase());
    TFIBQuery q;
    q.SetDatabase(db.GetFIBDatabase());
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select A, S, B, N from T_ARR where ID = 1"));
    tr.StartTransaction();
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    const auto texts = [](const QVariant& nested) {
        QStringList out;
        std::function<void(const QVariant&)> walk = [&](const QVariant& v) {
            if (v.metaType().id() == QMetaType::QVariantList) {
                for (const QVariant& e : v.toList())
                    walk(e);
            } else if (v.metaType().id() == qMetaTypeId<TFIBDecimal>()) {
                out << v.value<TFIBDecimal>().toString();
            } else {
                out << v.toString();
            }
        };
        walk(nested);
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(texts(q.FieldByName(QStringLiteral("A")).AsArray()), QStringLiteral("5,0,0,-7"));
    EXPECT_EQ(texts(q.FieldByName(QStringLiteral("S")).AsArray()), QStringLiteral(",two,three"));
    EXPECT_EQ(texts(q.FieldByName(QStringLiteral("B")).AsArray()), QStringLiteral("9007199254740993,0"));
    EXPECT_EQ(texts(q.FieldByName(QStringLiteral("N")).AsArray()),
              QStringLiteral("0.0000,12345678901234.5678"));
    q.Close();
    tr.Commit();

    // Reopened, the popup shows what was stored; the form's types carry the bounds.
    auto f = table(QStringLiteral("T_ARR"));
    TGridView* view = f->RootView();
    f->Grid()->SetFocusedView(view);
    view->SetFocusedRecordIndex(0);
    view->SetFocusedColumn(view->ColumnByFieldName(QStringLiteral("B")));
    f->EditArrayCell();
    ASSERT_NE(f->ArrayPopup(), nullptr);
    EXPECT_EQ(f->ArrayPopup()->Grid()->RowByName(QStringLiteral("Val"))->Value().toLongLong(),
              9007199254740993LL);
    f->ArrayPopup()->CancelButton()->click();
    // The arrays' type texts carry the bounds as declared.
    const QHash<QString, QString> types = f->GetFieldTypeTexts();
    for (const auto& [name, type] : {std::pair{"A", "INTEGER[1:2,0:1]"}, std::pair{"S", "VARCHAR(10)[1:3]"}}) {
        TField* field = f->qData()->FindField(QLatin1String(name));
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(ArrayTypeText(*field, types.value(QLatin1String(name))), QLatin1String(type)) << name;
    }
}

TEST_F(IBDataFrameLive, AGridFilterComparingWithNullReachesTheServerAsIsNull)
{
    db.SQLFilter = true;
    auto f = table(QStringLiteral("T_PK"));
    ASSERT_NE(f->RootView(), nullptr);
    ASSERT_TRUE(f->IsServerFilterEnabled());
    TGridFilterCriteria* criteria = f->RootView()->Filter();
    criteria->SetActive(true);
    f->ApplyFilterToDataSet(criteria, f->qData(), QStringLiteral("(NAME = NULL)"));
    const QString name = QuoteName(&db, QStringLiteral("NAME"));
    EXPECT_EQ(f->SQLFilterText(), QStringLiteral("(%1 IS NULL)").arg(name));
    ASSERT_TRUE(pumpUntil([&] { return f->GetSQLText(f->qData()).contains(QStringLiteral("WHERE")); },
                          5000));
    ASSERT_TRUE(waitIdle(*f));
    EXPECT_EQ(f->GetSQLText(f->qData()),
              QStringLiteral("SELECT * FROM T_PK WHERE (%1 IS NULL)").arg(name));
    QList<int> ids;
    for (f->qData()->First(); !f->qData()->Eof(); f->qData()->Next())
        ids << f->qData()->FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(ids, (QList<int>{2, 4}));
    f->ApplyFilterToDataSet(criteria, f->qData(), QStringLiteral("(NAME <> null)"));
    EXPECT_EQ(f->SQLFilterText(), QStringLiteral("(%1 IS NOT NULL)").arg(name));
}

TEST_F(IBDataFrameLive, SetSQLTextDropsTheTrailingSemicolonAndTheLargeResultProbeKeepsRowLimits)
{
    auto f = frame();
    f->SetSQL(QStringLiteral("select * from T_PK;\r\n \t"));
    EXPECT_EQ(f->GetSQLText(f->qData()), QStringLiteral("select * from T_PK"));

    db.SwitchToGridModeRecs = 3;
    f->SetDatabase(nullptr);
    f->SetDatabase(&db);
    f->StaticOptions().SwitchToGridModeRecs = 3;
    struct Case {
        const char* sql;
        bool large;
    } cases[] = {
        {"select * from T_PK", true},
        {"select * from T_PK order by id desc", true},
        {"select * from T_PK where id > 3", false},
        {"select first 3 * from T_PK", false},
        {"select first 4 skip 1 * from T_PK", true},
        {"select skip 2 * from T_PK", false},
        {"select * from T_PK rows 2", false},
        {"execute block returns (n int) as begin n = 1; suspend; end", false},
    };
    for (const Case& c : cases) {
        f->SetSQL(QString::fromLatin1(c.sql));
        EXPECT_EQ(f->IsLargeResult(f->qData()), c.large) << c.sql;
    }
}

TEST_F(IBDataFrameLive, CancelStopsALongRunAndTheFrameRunsTheNextQuery)
{
    auto f = frame();
    f->SetSQL(LongBlock);
    bool done = false, cancelled = false;
    QString error;
    f->OpenWithResultCallback(nullptr,
                              [&](bool c, const QString& e, const QString&) {
                                  done = true;
                                  cancelled = c;
                                  error = e;
                              },
                              nullptr);
    ASSERT_TRUE(f->IsRunning());
    try {
        f->OpenData();
        ADD_FAILURE() << "a second run was started";
    } catch (const EAsyncRunInProgress& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Asynchronous query execution is in progress"));
    }
    QThread::msleep(300);
    f->frmWaiting->CancelButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return done; }, 60000));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(f->IsRunning());

    done = false;
    f->SetSQL(QStringLiteral("select id from T_PK"));
    f->OpenWithResultCallback(nullptr,
                              [&](bool c, const QString& e, const QString&) {
                                  done = true;
                                  cancelled = c;
                                  error = e;
                              },
                              nullptr);
    ASSERT_TRUE(pumpUntil([&] { return done; }, 60000));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(waitIdle(*f));
    // In grid mode the rows come through the view's own fetch.
    pumpUntil([&] { return f->RootView()->RecordCount() == 5; }, 10000);
    EXPECT_EQ(f->RootView()->RecordCount(), 5);

    // A server error reaches the completion as its formatted text.
    done = false;
    f->SetSQL(QStringLiteral("select no_such_column from T_PK"));
    f->OpenWithResultCallback(nullptr,
                              [&](bool, const QString& e, const QString&) {
                                  done = true;
                                  error = e;
                              },
                              nullptr);
    ASSERT_TRUE(pumpUntil([&] { return done; }, 60000));
    EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(error.contains(QRegularExpression(
        QStringLiteral("\\r\\nSQL Code: -206\\r\\nIB Error Number: 335544569$"))))
        << "[" << error.toStdString() << "]";
}

TEST_F(IBDataFrameLive, AFrameDestroyedMidRunLeavesNothingBehind)
{
    QPointer<QObject> data;
    {
        auto f = frame();
        f->SetSQL(LongBlock);
        f->OpenWithCallback(nullptr, nullptr);
        ASSERT_TRUE(f->IsRunning());
        data = f->qData();
        QThread::msleep(200);
    }
    ASSERT_TRUE(pumpUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return data.isNull();
        },
        10000));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_PK")), QStringLiteral("5"));
    auto next = frame();
    next->SetSQL(QStringLiteral("select id from T_PK"));
    next->RefreshData();
    ASSERT_TRUE(waitIdle(*next));
    EXPECT_TRUE(next->qData()->Active());
}

TEST_F(IBDataFrameLive, CachedUpdatesAreWrittenByCommitAndDroppedByRollback)
{
    auto f = table(QStringLiteral("T_PK"));
    ASSERT_TRUE(f->qData()->Active());
    ASSERT_NE(f->SeparateDatabase(), nullptr) << "the registration does not share its connection";

    auto setName = [&](int id, const QString& name) {
        TpFIBDataSet* ds = f->qData();
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), id));
        ds->Edit();
        ds->FieldByName(QStringLiteral("NAME"))->SetValue(name);
        ds->Post();
    };
    setName(1, QStringLiteral("rolled"));
    EXPECT_TRUE(f->qData()->UpdatesPending());
    EXPECT_EQ(scalar(QStringLiteral("select name from T_PK where id = 1")), QStringLiteral("one"));
    f->Answer = 1; // Rollback
    f->CloseTransaction();
    ASSERT_FALSE(f->Questions.isEmpty());
    f->Questions.clear();
    EXPECT_EQ(scalar(QStringLiteral("select name from T_PK where id = 1")), QStringLiteral("one"));

    f->RefreshData();
    ASSERT_TRUE(waitIdle(*f));
    setName(1, QStringLiteral("kept"));
    f->Answer = 0; // Commit
    f->CloseTransaction();
    EXPECT_EQ(scalar(QStringLiteral("select name from T_PK where id = 1")), QStringLiteral("kept"));
    // The separate connection was connected again after the commit.
    ASSERT_TRUE(f->SeparateDatabase()->GetConnected());
}

// A posted change waits in the grid's cache until the commit; a reload (Refresh, a sort the
// server does) closed the data and dropped it unasked. It reaches the server first now, in
// the open transaction: the reloaded rows show it and the commit keeps it. A change the
// server refuses stops the reload with its reason, and the rows stay as typed.
TEST_F(IBDataFrameLive, APostedChangeSurvivesAReloadAndTheCommitKeepsIt)
{
    db.SQLSort = true;
    const struct {
        const char* name;
        std::function<void(TTestIBFrame&)> reload;
    } cases[] = {
        {"refresh", [](TTestIBFrame& f) { f.RefreshData(); }},
        // The navigator's Refresh reads the main rows again (it did nothing).
        {"navigator refresh", [](TTestIBFrame& f) { f.Navigator()->Click(nbRefresh); }},
        {"first page", [](TTestIBFrame& f) { f.LimitFirst(); }},
        {"server sort",
         [](TTestIBFrame& f) {
             TGridView* view = f.RootView();
             view->SortByColumn(view->ColumnByFieldName(QStringLiteral("NAME")), false);
         }},
    };
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = table(QStringLiteral("T_PK"));
        ASSERT_TRUE(f->qData()->Active());
        TpFIBDataSet* ds = f->qData();
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetValue(++id);
        ds->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("posted"));
        ds->Post();
        ASSERT_TRUE(ds->UpdatesPending());
        c.reload(*f);
        ASSERT_TRUE(waitIdle(*f));
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(u'|').toStdString();
        EXPECT_TRUE(f->Questions.isEmpty()) << f->Questions.join(u'|').toStdString();
        EXPECT_FALSE(ds->UpdatesPending()) << "the rows were read again";
        EXPECT_TRUE(ds->Locate(QStringLiteral("ID"), id))
            << "the reloaded rows show the posted one";
        f->Answer = 0; // Commit
        f->CloseTransaction();
        EXPECT_EQ(scalar(QStringLiteral("select name from T_PK where id = %1").arg(id)),
                  QStringLiteral("posted"));
    }

    auto f = table(QStringLiteral("T_PK"));
    TpFIBDataSet* ds = f->qData();
    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetValue(1); // the key of a row that exists
    ds->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("twice"));
    ds->Post();
    const int rows = ds->RecordCount();
    f->RefreshData();
    ASSERT_TRUE(waitIdle(*f));
    ASSERT_EQ(f->Errors.size(), 1);
    EXPECT_TRUE(f->Errors.front().contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive))
        << f->Errors.front().toStdString();
    ASSERT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), rows);
    EXPECT_TRUE(ds->UpdatesPending());
    f->Answer = 1; // Rollback
    f->CloseTransaction();
    EXPECT_EQ(scalar(QStringLiteral("select name from T_PK where id = 1")), QStringLiteral("one"));
}

// After a commit the rows stay shown with no transaction running: a change posted then
// waited in the cache with no Commit to offer, and a reload or the close dropped it.
TEST_F(IBDataFrameLive, AChangePostedAfterACommitStartsATransactionAndIsKept)
{
    const struct {
        const char* name;
        bool reload;
    } cases[] = {{"closed", false}, {"reloaded, then closed", true}};
    int id = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = table(QStringLiteral("T_PK"));
        TpFIBDataSet* ds = f->qData();
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 3));
        ds->Edit();
        ds->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("first"));
        ds->Post();
        // A record inserted before the commit is not sent again by the next one.
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetValue(++id);
        ds->Post();
        f->CommitWork();
        ASSERT_TRUE(waitIdle(*f));
        ASSERT_TRUE(ds->Active()) << "the rows stay after the commit";
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetValue(++id);
        ds->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("after"));
        ds->Post();
        EXPECT_TRUE(f->InTransaction()) << "the change has a transaction to commit it";
        if (c.reload) {
            f->RefreshData();
            ASSERT_TRUE(waitIdle(*f));
            EXPECT_TRUE(ds->Locate(QStringLiteral("ID"), id));
        }
        f->Answer = 0; // Commit
        f->CloseTransaction();
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(u'|').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select name from T_PK where id = %1").arg(id)),
                  QStringLiteral("after"));
    }
}

// Five posted inserts, the third on a key that exists: the server takes two before it refuses
// the third. They were left pending, so the retry after the fix sent them again and failed
// on their own keys; the retry now sends only the three that are left.
TEST_F(IBDataFrameLive, ARetryAfterARefusedChangeSendsOnlyWhatIsLeft)
{
    const struct {
        const char* name;
        std::function<QString(TTestIBFrame&)> send; // the error, empty when sent
    } cases[] = {
        {"commit",
         [](TTestIBFrame& f) {
             try {
                 f.CommitWork();
             } catch (const Exception& e) {
                 return e.Message();
             }
             return QString();
         }},
        {"reload",
         [](TTestIBFrame& f) {
             f.Errors.clear();
             f.RefreshData();
             EXPECT_TRUE(waitIdle(f));
             return f.Errors.join(u'|');
         }},
    };
    int base = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = table(QStringLiteral("T_PK"));
        TpFIBDataSet* ds = f->qData();
        const int ids[] = {base, base + 1, 1, base + 2, base + 3};
        for (int id : ids) {
            ds->Append();
            ds->FieldByName(QStringLiteral("ID"))->SetValue(id);
            ds->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("new %1").arg(id));
            ds->Post();
        }
        const QString refused = c.send(*f);
        EXPECT_TRUE(refused.contains(QStringLiteral("\"ID\" = 1"))) << refused.toStdString();
        ASSERT_TRUE(ds->Active());
        ASSERT_TRUE(ds->Locate(QStringLiteral("NAME"), QStringLiteral("new 1")));
        ds->Edit();
        ds->FieldByName(QStringLiteral("ID"))->SetValue(base + 4);
        ds->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("fixed"));
        ds->Post();
        EXPECT_EQ(c.send(*f).toStdString(), "");
        f->Answer = 0; // Commit
        f->CloseTransaction();
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(u'|').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_PK where id between %1 and %2")
                             .arg(base)
                             .arg(base + 4)),
                  QStringLiteral("5"));
        base += 10;
    }
    // A rollback after a refusal takes back the rows sent before it too.
    auto f = table(QStringLiteral("T_PK"));
    TpFIBDataSet* ds = f->qData();
    const int rows = ds->RecordCount();
    for (int id : {base, 1}) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetValue(id);
        ds->Post();
    }
    EXPECT_THROW(f->CommitWork(), Exception);
    f->RollbackWork();
    EXPECT_EQ(ds->RecordCount(), rows);
    EXPECT_FALSE(ds->Locate(QStringLiteral("ID"), base));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_PK where id = %1").arg(base)),
              QStringLiteral("0"));
}

// A new record shows the columns' constant defaults and the server stores every default
// of a column left alone; a column the user set to NULL, or to a value, keeps it.
TEST_F(IBDataFrameLive, ANewRecordTakesTheColumnsDefaultsAndKeepsANullTheUserSet)
{
    struct Case {
        const char* name;
        std::function<void(TpFIBDataSet&)> type;
        const char* shown;  // QTY|S|N after the new record opened
        const char* stored; // QTY|S|N|U|TS set
    } cases[] = {
        {"only the key", [](TpFIBDataSet&) {}, "5|x|-1.25", "5|x|-1.25|SYSDBA|1"},
        {"NULLs set",
         [](TpFIBDataSet& ds) {
             for (const char* name : {"QTY", "S", "N"})
                 ds.FieldByName(QLatin1String(name))->Clear();
         },
         "5|x|-1.25", "<null>|<null>|<null>|SYSDBA|1"},
        {"an empty text is no value",
         [](TpFIBDataSet& ds) {
             ds.FieldByName(QStringLiteral("U"))->SetAsWideString(QString());
             ds.FieldByName(QStringLiteral("S"))->SetAsWideString(QString());
         },
         "5|x|-1.25", "5|<null>|-1.25|SYSDBA|1"},
        {"values typed",
         [](TpFIBDataSet& ds) {
             ds.FieldByName(QStringLiteral("QTY"))->SetAsInteger(0);
             ds.FieldByName(QStringLiteral("S"))->SetAsWideString(QStringLiteral("y"));
             ds.FieldByName(QStringLiteral("U"))->SetAsWideString(QStringLiteral("ME"));
         },
         "5|x|-1.25", "0|y|-1.25|ME|1"},
    };
    // QTY|S|N|U|TS set, as the server holds the record.
    auto stored = [this](int id) {
        return scalar(
            QStringLiteral("select coalesce(cast(QTY as varchar(12)), '<null>') || '|' || "
                           "coalesce(S, '<null>') || '|' || coalesce(cast(N as "
                           "varchar(12)), '<null>') || '|' || coalesce(U, '<null>') || "
                           "'|' || iif(TS is null, 0, 1) from T_DEF where ID = %1")
                .arg(id));
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = table(QStringLiteral("T_DEF"));
        TpFIBDataSet* ds = f->qData();
        ASSERT_TRUE(ds->Active());
        ds->Append();
        auto text = [ds](const char* name) {
            const TField* field = ds->FieldByName(QLatin1String(name));
            return field->IsNull() ? QStringLiteral("<null>") : field->AsString();
        };
        EXPECT_EQ(QStringList({text("QTY"), text("S"), text("N")}).join(u'|'),
                  QLatin1String(c.shown));
        EXPECT_TRUE(ds->FieldByName(QStringLiteral("TS"))->IsNull()); // the server's to say
        EXPECT_FALSE(ds->Modified());
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(++id);
        c.type(*ds);
        ds->Post();
        f->Answer = 0; // Commit
        f->CloseTransaction();
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(u'|').toStdString();
        EXPECT_EQ(stored(id), QLatin1String(c.stored));
    }
    // A new record left without a value typed is not stored.
    auto f = table(QStringLiteral("T_DEF"));
    f->qData()->Append();
    f->qData()->CheckBrowseMode();
    EXPECT_EQ(f->qData()->State(), dsBrowse);
    EXPECT_FALSE(f->qData()->UpdatesPending());

    // Paste Records: a NULL copied stays NULL, the columns not pasted take their defaults.
    ASSERT_NE(f->RootView(), nullptr);
    f->Grid()->SetFocusedView(f->RootView());
    f->OnAssociateColumns = [](const QStringList&, const QStringList&, std::vector<int>&,
                               bool& header) { return header; };
    TClipboardCache::Instance()->SetText(
        QStringLiteral("\"ID\"\t\"QTY\"\t\"S\"\r\n\"100\"\t\t\"y\"\r\n\"101\"\t\"3\"\t"));
    f->PasteRecords();
    EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(u'|').toStdString();
    if (f->qData()->State() == dsInsert)
        f->qData()->Post();
    f->CommitWork();
    for (const auto& [pastedId, want] :
         {std::pair{100, "<null>|y|-1.25|SYSDBA|1"}, std::pair{101, "3|<null>|-1.25|SYSDBA|1"}}) {
        SCOPED_TRACE(pastedId);
        EXPECT_EQ(stored(pastedId), QLatin1String(want));
    }
}

// A NULL pasted or typed into a column whose default the new record cannot show
// (CURRENT_TIMESTAMP, CURRENT_USER) was not counted as given: the INSERT left the column
// out and the server stored its default. A pasted -0 lost its sign.
TEST_F(IBDataFrameLive, APastedOrTypedNullIsStoredAndAPastedMinusZeroKeepsItsSign)
{
    // TS set|U|F as the server holds the record; F's sign read by the client.
    auto stored = [this](int id) {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(db.GetFIBDatabase());
        TFIBQuery q;
        q.SetDatabase(db.GetFIBDatabase());
        q.SetTransaction(&tr);
        q.SetSQLText(QStringLiteral("select iif(TS is null, 0, 1), coalesce(U, '<null>'), F from "
                                    "T_DEF where ID = %1")
                         .arg(id));
        tr.StartTransaction();
        q.ExecQuery();
        QString v = QStringLiteral("<none>");
        if (!q.Eof()) {
            const double f = q.Fields(2).AsDouble();
            v = q.Fields(0).AsString().trimmed() + u'|' + q.Fields(1).AsString().trimmed() + u'|' +
                (q.Fields(2).IsNull() ? QStringLiteral("<null>")
                                      : (std::signbit(f) ? QStringLiteral("-") : QString()) +
                                            QString::number(std::fabs(f)));
        }
        q.Close();
        tr.Commit();
        return v.toStdString();
    };
    struct Case {
        const char* name;
        int id;
        const char* clip; // the row pasted under the header "ID TS U F"; none: typed
        std::function<void(TpFIBDataSet&)> type;
        const char* stored;
    } cases[] = {
        {"pasted NULLs", 400, "\t\t\t", {}, "0|<null>|<null>"},
        {"pasted values", 401, "\t\"2020-01-02 03:04:05.0000\"\t\"ME\"\t\"-0\"", {}, "1|ME|-0"},
        {"pasted -2.5", 402, "\t\t\"ME\"\t\"-2.5\"", {}, "0|ME|-2.5"},
        {"pasted -0.0", 403, "\t\t\t\"-0.0\"", {}, "0|<null>|-0"},
        {"pasted -0e0", 404, "\t\t\t\"-0e0\"", {}, "0|<null>|-0"},
        {"typed NULLs", 405, nullptr,
         [](TpFIBDataSet& ds) {
             ds.FieldByName(QStringLiteral("TS"))->Clear();
             ds.FieldByName(QStringLiteral("U"))->Clear();
         },
         "0|<null>|<null>"},
        {"typed -0", 406, nullptr,
         [](TpFIBDataSet& ds) { ds.FieldByName(QStringLiteral("F"))->SetAsFloat(-0.0); },
         "1|SYSDBA|-0"},
        {"untouched", 407, nullptr, [](TpFIBDataSet&) {}, "1|SYSDBA|<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = table(QStringLiteral("T_DEF"));
        TpFIBDataSet* ds = f->qData();
        if (c.clip) {
            f->Grid()->SetFocusedView(f->RootView());
            f->OnAssociateColumns = [](const QStringList&, const QStringList&, std::vector<int>&,
                                       bool& header) { return header; };
            TClipboardCache::Instance()->SetText(
                QStringLiteral("\"ID\"\t\"TS\"\t\"U\"\t\"F\"\r\n\"%1\"").arg(c.id) +
                QLatin1String(c.clip));
            f->PasteRecords();
        } else {
            ds->Append();
            ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(c.id);
            c.type(*ds);
        }
        if (ds->State() == dsInsert)
            ds->Post();
        f->CommitWork();
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(u'|').toStdString();
        EXPECT_EQ(stored(c.id), c.stored);
    }
}

// A record typed but not posted when the frame settles (its window closes) is asked
// about: Yes posts it and the transaction question follows, No drops it.
TEST_F(IBDataFrameLive, ClosingWithARecordBeingTypedAsksBeforeItGoes)
{
    struct Case {
        const char* name;
        int answer;
        int questions;
        const char* server;
    } cases[] = {{"discarded", 1, 1, "three"}, {"posted and committed", 0, 2, "typed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = table(QStringLiteral("T_PK"));
        ASSERT_TRUE(f->qData()->Active());
        TpFIBDataSet* ds = f->qData();
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 3));
        ds->Edit();
        ds->FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("typed"));
        f->Answer = c.answer;
        f->CloseTransaction();
        ASSERT_EQ(f->Questions.size(), c.questions) << f->Questions.join(u'|').toStdString();
        EXPECT_TRUE(
            f->Questions.front().startsWith(QStringLiteral("The current record is changed.")));
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(u'|').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select name from T_PK where id = 3")),
                  QLatin1String(c.server));
    }
}

TEST_F(IBDataFrameLive, TheCountModesAndTheSwitchToLoadVisibleRows)
{
    struct Case {
        TGetRecordsCountMode mode;
        int count;
    } cases[] = {{grcNever, -1}, {grcAlways, 5}, {grcSometimes, 5}};
    db.QuickQueryLatency = 60000;
    for (const Case& c : cases) {
        db.GetRecordsCountMode = c.mode;
        auto f = frame();
        f->SetSQL(QStringLiteral("select * from T_PK"));
        EXPECT_EQ(f->GetRecordCount(), c.count) << int(c.mode);
    }

    db.GetRecordsCountMode = grcAlways;
    db.LoadAllRowsMode = true;
    db.SwitchToGridModeRecs = 3;
    auto big = frame();
    big->SetSQL(QStringLiteral("select * from T_PK"));
    big->RefreshData();
    ASSERT_TRUE(waitIdle(*big));
    EXPECT_EQ(big->TotalCount(), 5);
    EXPECT_FALSE(big->LoadAllHolds()) << "Default switches above SwitchToGridModeRecs";
    ASSERT_NE(big->RootView(), nullptr);
    EXPECT_TRUE(big->RootView()->GridMode());

    db.SwitchToGridModeRecs = 10;
    auto small = frame();
    small->SetSQL(QStringLiteral("select * from T_PK"));
    small->RefreshData();
    ASSERT_TRUE(waitIdle(*small));
    EXPECT_TRUE(small->LoadAllHolds());
    EXPECT_FALSE(small->RootView()->GridMode());
}

TEST_F(IBDataFrameLive, AnOpenCountsItsRowsOnceOnTheWorker)
{
    // The worker counts before the open; the open's total takes that count
    // instead of running the count again on the main thread.
    db.LoadAllRowsMode = true;
    db.SwitchToGridModeRecs = 100;
    for (const TGetRecordsCountMode mode : {grcAlways, grcNever}) {
        db.GetRecordsCountMode = mode;
        const int before = scalar(QStringLiteral("select gen_id(G_RUNS, 0) from rdb$database")).toInt();
        auto f = frame();
        f->SetSQL(QStringLiteral("select * from P_RUNS"));
        f->RefreshData();
        ASSERT_TRUE(waitIdle(*f));
        ASSERT_NE(f->RootView(), nullptr);
        const int runs =
            scalar(QStringLiteral("select gen_id(G_RUNS, 0) from rdb$database")).toInt() - before;
        if (mode == grcAlways) {
            EXPECT_EQ(f->RootView()->RecordCount(), 3);
            EXPECT_EQ(f->TotalCount(), 3);
            EXPECT_EQ(runs, 2) << "one count and one open";
        } else {
            EXPECT_EQ(runs, 1) << "the open alone";
        }
        // Asked again later, the count comes from the server.
        if (mode == grcAlways) {
            EXPECT_EQ(f->GetRecordCount(), 3);
        }
    }
}

TEST_F(IBDataFrameLive, AFetchErrorInTheFirstRowsIsShownAndTheOpenStands)
{
    // The run reads the first rows with its open; row 150 fails. The open
    // stands and the error is shown as the grid shows its own fetch errors.
    db.GetRecordsCountMode = grcAlways;
    db.SwitchToGridModeRecs = 1000;
    for (const bool loadAll : {true, false}) {
        db.LoadAllRowsMode = loadAll;
        auto f = frame();
        f->show();
        f->SetSQL(QStringLiteral("with recursive n (i) as (select 1 from rdb$database union all "
                                 "select i + 1 from n where i < 300) select i, 1 / (150 - i) as q from n"));
        f->RefreshData();
        ASSERT_TRUE(waitIdle(*f)) << loadAll;
        EXPECT_TRUE(pumpUntil([&] { return !f->Errors.isEmpty(); }, 60000)) << loadAll;
        ASSERT_FALSE(f->Errors.isEmpty()) << loadAll;
        EXPECT_TRUE(f->Errors.first().contains(QStringLiteral("divide by zero"), Qt::CaseInsensitive))
            << f->Errors.first().toStdString();
        ASSERT_NE(f->RootView(), nullptr);
        EXPECT_TRUE(f->qData()->Active()) << loadAll;
        EXPECT_GE(f->RootView()->RecordCount(), 1) << loadAll;
        EXPECT_LT(f->RootView()->RecordCount(), 150) << loadAll;
    }
}

TEST_F(IBDataFrameLive, AFetchErrorWhileLoadingAllRowsEndsTheRun)
{
    // Row 2500 fails in the background load, after the rows read with the open:
    // the run ends with the error instead of waiting for a load that never finishes.
    db.GetRecordsCountMode = grcNever;
    // Load All Rows chosen for the grid (Default would switch an uncounted result
    // to Load Visible Rows).
    QTemporaryDir dir;
    TFormStorage storage;
    storage.SetRegistryFile(dir.filePath(QStringLiteral("registry.sqlite")));
    storage.SetIniFileName(QStringLiteral("\\Software\\Test"));
    storage.SetIniSection(QStringLiteral("LoadAllFetchError"));
    storage.WriteString(QStringLiteral("GridMode"), QStringLiteral("Load All Rows"));
    auto f = std::make_unique<TTestIBFrame>();
    f->SetHost(hkSQLEditor, &storage);
    f->SetDatabase(&db);
    f->resize(640, 480);
    f->show();
    f->SetSQL(QStringLiteral("execute block returns (N integer) as begin N = 0; "
                             "while (N < 3000) do begin N = N + 1; if (N = 2500) then N = 1 / 0; "
                             "suspend; end end"));
    f->RefreshData();
    ASSERT_TRUE(waitIdle(*f));
    // The run is over: the waiting panel is gone and the grid usable again.
    EXPECT_TRUE(pumpUntil([&] { return !f->frmWaiting->IsShowing(); }, 60000));
    EXPECT_TRUE(pumpUntil([&] { return !f->Errors.isEmpty(); }, 60000));
    ASSERT_FALSE(f->Errors.isEmpty());
    EXPECT_TRUE(f->Errors.first().contains(QStringLiteral("divide by zero"), Qt::CaseInsensitive))
        << f->Errors.first().toStdString();
    ASSERT_NE(f->RootView(), nullptr);
    EXPECT_GE(f->RootView()->RecordCount(), 2000);
    EXPECT_LT(f->RootView()->RecordCount(), 2500);
}

TEST_F(IBDataFrameLive, LoadVisibleRowsReadsOnlyWhatTheViewAsksFor)
{
    // A thousand rows in Load Visible Rows: the view fetches its first chunk and
    // never starts the background load of every row.
    db.LoadAllRowsMode = false;
    db.GetRecordsCountMode = grcNever;
    auto f = frame();
    f->SetSQL(QStringLiteral("with recursive n (i) as (select 1 from rdb$database union all "
                             "select i + 1 from n where i < 1000) select i from n"));
    f->RefreshData();
    ASSERT_TRUE(waitIdle(*f));
    ASSERT_NE(f->RootView(), nullptr);
    EXPECT_TRUE(f->RootView()->GridMode());
    EXPECT_TRUE(pumpUntil([&] { return f->RootView()->RecordCount() > 0; }, 60000));
    EXPECT_LT(f->RootView()->RecordCount(), 1000);
    // The fetched count shown follows the rows the view fetched itself.
    EXPECT_TRUE(pumpUntil(
        [&] { return f->FetchedCount() == f->RootView()->RecordCount(); }, 60000))
        << f->FetchedCount() << " of " << f->RootView()->RecordCount();
}

// After an open the columns keep their widths when the layout is saved (the default: a
// later fit would narrow them under the user's eyes, on a scroll or a master row change),
// and are fitted to the first rows once they are in when the widths fit themselves, in both
// load modes: in "Load Visible Rows" the view reads its first rows before the open ends.
TEST_F(IBDataFrameLive, AfterAnOpenTheColumnsAreFittedOnlyWhenTheyFitThemselves)
{
    db.GetRecordsCountMode = grcAlways;
    db.SwitchToGridModeRecs = 1000;
    for (const bool fit : {false, true})
        for (const bool loadAll : {true, false}) {
            SCOPED_TRACE(std::string(fit ? "fit widths, " : "saved layout, ") +
                         (loadAll ? "Load All Rows" : "Load Visible Rows"));
            db.LoadAllRowsMode = loadAll;
            auto f = frame();
            f->Settings.SaveGridView = !fit;
            int layouts = 0;
            f->OnLayoutDone = [&] { ++layouts; };
            f->SetSQL(QStringLiteral(
                "with recursive n (i) as (select 1 from rdb$database union all "
                "select i + 1 from n where i < 500) select i, 'x' || i as S from n"));
            f->RefreshData();
            ASSERT_TRUE(waitIdle(*f));
            ASSERT_NE(f->RootView(), nullptr);
            EXPECT_EQ(f->RootView()->GridMode(), !loadAll);
            ASSERT_TRUE(pumpUntil([&] { return layouts > 0; }, 10000))
                << "the layout step never ran";
            TGridColumn* s = f->RootView()->ColumnByFieldName(QStringLiteral("S"));
            ASSERT_NE(s, nullptr);
            const int shown = s->Width();
            f->BestFitAll();
            EXPECT_EQ(s->Width() == shown, fit) << shown << " fitted " << s->Width();
            EXPECT_EQ(layouts, 1);
        }
}

TEST_F(IBDataFrameLive, TheForeignKeyLookupFindsBothDirections)
{
    auto f = frame();
    QStringList tables, fields, own;
    f->GetLinkedTables(QStringLiteral("T_PK"), QStringLiteral("ID"), tables, fields, own);
    EXPECT_EQ(tables, QStringList{QStringLiteral("T_REF")});
    EXPECT_EQ(fields, QStringList{QStringLiteral("PK_ID")});
    EXPECT_EQ(own, QStringList{QStringLiteral("ID")});
    tables.clear();
    fields.clear();
    own.clear();
    f->GetLinkedTables(QStringLiteral("T_REF"), QStringLiteral("PK_ID"), tables, fields, own);
    EXPECT_EQ(tables, QStringList{QStringLiteral("T_PK")});
    EXPECT_EQ(fields, QStringList{QStringLiteral("ID")});
    EXPECT_EQ(own, QStringList{QStringLiteral("PK_ID")});
}

TEST(IBStatementTexts, TheZeroRowsProbeAndTheSourceTable)
{
    struct Case {
        const char* sql;
        const char* probe;
    } probes[] = {
        {"select * from T", "select * from T WHERE (0 = 1) "},
        {"select * from T where A = 1", "select * from T where (0 = 1) AND A = 1"},
        {"select * from T where A = 1 or B = 2 order by A",
         "select * from T where (0 = 1) AND ( A = 1 or B = 2 ) order by A"},
        {"select A, count(*) from T group by A", "select A, count(*) from T WHERE (0 = 1) group by A"},
        {"select A from T union select B from U", "select A from T WHERE (0 = 1) "},
        {"select A from T where A in (select B from U where C = 1)",
         "select A from T where (0 = 1) AND A in (select B from U where C = 1)"},
        {"select 'where' from T", "select 'where' from T WHERE (0 = 1) "},
    };
    for (const Case& c : probes)
        EXPECT_EQ(ZeroRowsProbe(QString::fromLatin1(c.sql)), QString::fromLatin1(c.probe)) << c.sql;

    struct Source {
        const char* sql;
        const char* table;
    } sources[] = {
        {"select * from t_pk where id = 1", "T_PK"},
        {"select * from \"Mixed Case\" order by 1", "\"Mixed Case\""},
        {"select * from a, b", ""},
        {"select * from a join b on b.id = a.id", ""},
        {"select * from (select * from a)", ""},
        {"select x from t_pk\r\nwhere x > 0;", "T_PK"},
    };
    for (const Source& c : sources)
        EXPECT_EQ(SelectSourceTable(QString::fromLatin1(c.sql)), QString::fromLatin1(c.table))
            << c.sql;
    EXPECT_EQ(TrimStatementText(QStringLiteral("select 1 from rdb$database; \r\n")),
              QStringLiteral("select 1 from rdb$database"));
    EXPECT_EQ(TrimStatementText(QStringLiteral("a;;")), QStringLiteral("a;"));
}

class TTestIBAddGridLevel : public TfmIBAddGridLevel {
public:
    using TfmIBAddGridLevel::CheckParamQuery;
    using TfmIBAddGridLevel::FillDetailFieldsFromQuery;
    using TfmIBAddGridLevel::FillTableList;
    using TfmIBAddGridLevel::AddForeignKeyItems;
};

TEST_F(IBDataFrameLive, TheWizardListsReferencingTablesReadsQueryColumnsAndChecksTheQuery)
{
    auto f = table(QStringLiteral("T_PK"));
    ASSERT_NE(f->RootView(), nullptr);
    std::unique_ptr<TTestIBAddGridLevel> w(CreateForm<TTestIBAddGridLevel>());
    w->Setup(&db, f->Grid()->RootLevel(), f->RootView()->Level(), &f->LevelInfos());
    ASSERT_NE(w->tlLevels->currentItem(), nullptr);

    w->chByForeignKeys->setEnabled(true);
    w->chByForeignKeys->setChecked(true);
    w->FillTableList();
    QStringList items;
    for (int i = 0; i < w->cbDetailTable->count(); ++i)
        items << w->cbDetailTable->itemText(i);
    EXPECT_EQ(items, QStringList{QStringLiteral("T_REF")});
    w->chByForeignKeys->setChecked(false);
    w->FillTableList();
    EXPECT_EQ(w->cbDetailTable->findText(QStringLiteral("T_PK")), -1) << "the master is left out";
    EXPECT_GE(w->cbDetailTable->findText(QStringLiteral("T_NONE")), 0);

    w->SetTableName(QStringLiteral("T_REF"));
    w->AddForeignKeyItems(QString(), QStringLiteral("T_REF"));
    ASSERT_EQ(w->tlLinks->count(), 1);
    EXPECT_EQ(w->tlLinks->item(0)->text(), QStringLiteral("ID = PK_ID"));

    w->FillDetailFieldsFromQuery(QStringLiteral("select rid, pk_id from T_REF where rid > 0 order by rid"));
    ASSERT_EQ(w->tlDetailFields->count(), 2);
    EXPECT_EQ(w->tlDetailFields->item(1)->text(), QStringLiteral("PK_ID"));

    EXPECT_NO_THROW(w->CheckParamQuery(QStringLiteral("select * from T_REF where PK_ID = :ID")));
    EXPECT_THROW(w->CheckParamQuery(QStringLiteral("select * from T_NOWHERE")), Exception);
}

} // namespace
} // namespace harlock
