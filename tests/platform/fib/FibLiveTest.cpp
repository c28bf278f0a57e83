// The data-access layer against the live server and the embedded engine.
#include "platform/fib/FibHooks.h"
#include "platform/fib/FibQueryCache.h"
#include "platform/fib/FibSQLMonitor.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace harlock {
namespace {

using test::FbTestEnv;
using test::FibTestDb;

// Records what the layer reports, for every flag.
class RecordingHook : public TFIBSQLMonitorHook {
public:
    // Static, so the records outlive the hook object that the factory makes and can be searched
    // without having that object at hand.
    static inline QList<QPair<int, QString>> records;
    void WriteSQLData(const QString& text, int flag) override { records << qMakePair(flag, text); }
    bool IsFlagWanted(int) const override { return true; }
    // Flag and text must match in the same record. A text reported under another flag does not
    // count, which gives both the positive and the negative checks their meaning.
    static bool has(int flag, const QString& part)
    {
        for (const auto& r : records)
            if (r.first == flag && r.second.contains(part))
                return true;
        return false;
    }
};

// Empties the list first, so a test does not find records of an earlier one. The factory is set
// before the reset, so that the reset takes effect with the new factory in place.
void installRecordingHook()
{
    RecordingHook::records.clear();
    SetMonitorHookFactory([] { return std::make_unique<RecordingHook>(); });
    ResetMonitorHook();
}

// The common body of the server test and the embedded test; remote picks the way of attaching. An
// ASSERT that fails in here leaves this helper, not the calling test.
void createAndCheck(bool remote)
{
    FibTestDb t(remote ? QStringLiteral("dal_remote") : QStringLiteral("dal_embedded"), remote);
    TpFIBDatabase& db = *t.db;
    // ODS 12 is the on-disk structure of Firebird 3, which the version text is checked for below.
    EXPECT_EQ(db.ODSMajor(), 12);
    EXPECT_EQ(db.SQLDialect(), 3);
    EXPECT_EQ(db.DBFileName(), t.path);
    EXPECT_EQ(db.PageSize(), 8192);
    EXPECT_FALSE(db.Version().isEmpty());
    EXPECT_TRUE(db.FirebirdVersion().contains(QStringLiteral("Firebird 3")))
        << db.FirebirdVersion().toStdString();
    EXPECT_FALSE(db.Client()->ClientString().isEmpty());
    EXPECT_EQ(db.AttachmentCharSet(), QStringLiteral("UTF8"));
    EXPECT_TRUE(db.IsUnicodeConnect());
    EXPECT_FALSE(db.ReadOnly());
    EXPECT_EQ(db.Implementation().size(), 2);
    EXPECT_GT(db.NumBuffers(), 0);
    EXPECT_GT(db.Allocation(), 0);
    // 20000 is Firebird's default sweep interval, so this shows that the value was read from a
    // database whose interval nobody changed.
    EXPECT_EQ(db.SweepInterval(), 20000);
    // One request of several items answers each as its own request does.
    const char items[] = {isc_info_page_size, isc_info_ods_version, isc_info_db_sql_dialect,
                          isc_info_sweep_interval, isc_info_num_buffers, isc_info_forced_writes,
                          isc_info_db_read_only};
    const QHash<char, int64_t> batch = db.InfoIntegers(QByteArray(items, sizeof items));
    // Checked before the loop so that an item without an answer is noticed by the count; in the
    // loop such an item counts as -1.
    EXPECT_EQ(batch.size(), int(sizeof items));
    for (char item : items)
        EXPECT_EQ(batch.value(item, -1), db.InfoInteger(item)) << int(item);
    if (remote) {
        // Firebird keeps user names that are not quoted in upper case, hence toUpper.
        EXPECT_TRUE(db.UserNames().contains(FbTestEnv::get().user.toUpper()))
            << db.UserNames().join(',').toStdString();
    }
    // FIREBIRD is set for the engine when the root came before the first library use.
    if (!remote && !TFIBClientLibrary::RootInEffect().isEmpty()) {
        EXPECT_EQ(qEnvironmentVariable("FIREBIRD"), TFIBClientLibrary::RootInEffect());
    }

    // Step 2: DDL, then every kind of value through :P0.. parameters.
    t.exec(QStringLiteral(
        "create table r (id bigint, amount numeric(18,2), stamp timestamp, name varchar(10) "
        "character set utf8, "
        "memo blob sub_type 1, data blob sub_type 0, flag boolean, nums integer[1:3])"));
    auto ins =
        t.query(QStringLiteral("insert into r values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7)"));
    // 102400 bytes are more than one BLOB segment can carry, as its length is a 16-bit number (at
    // most 65535). Writing and reading the value back therefore takes several segments, and the
    // same goes for the memo text.
    const QByteArray binary(100 * 1024, '\x5a');
    const QString memo = QString(100 * 1024, QLatin1Char('m'));
    // Four decimals are the finest step of a Firebird timestamp, a ten-thousandth of a second. A
    // detour over milliseconds would lose the final 4.
    const auto at = *TFIBTimeStamp::fromString(QStringLiteral("2024-01-02 03:04:05.1234"));
    // This is 2^53 + 1, the first whole number a double cannot hold. Any detour over floating
    // point would bring back 9007199254740992. The name is given in lower case here, which also
    // shows that parameter names ignore case.
    ins->ParamByName(QStringLiteral("p0")).SetAsInt64(9007199254740993LL);
    // All 18 digits of numeric(18,2) are used. The column stores the integer 123456789012345678
    // with scale -2, more digits than a double keeps exactly.
    ins->ParamByName(QStringLiteral("P1")).SetAsString(QStringLiteral("1234567890123456.78"));
    ins->ParamByName(QStringLiteral("P2")).SetAsTimeStamp(at);
    ins->ParamByName(QStringLiteral("P3")).SetAsString(QStringLiteral("äö"));
    ins->ParamByName(QStringLiteral("P4")).SetAsString(memo);
    ins->ParamByName(QStringLiteral("P5")).SetAsBlob(binary);
    ins->ParamByName(QStringLiteral("P6")).SetAsBoolean(false);
    ins->ParamByName(QStringLiteral("P7")).SetAsArray(QVariantList{7, 8, 9});
    ins->ExecQuery();
    EXPECT_EQ(ins->RowsAffected(), 1);
    EXPECT_EQ(ins->StatementType(), isc_info_sql_stmt_insert);

    auto sel = t.query(QStringLiteral("select * from r where id = :id"));
    sel->ParamByName(QStringLiteral("ID")).SetAsInt64(9007199254740993LL);
    sel->ExecQuery();
    ASSERT_FALSE(sel->Eof());
    EXPECT_EQ(sel->Fields(0).AsInt64(), 9007199254740993LL);
    EXPECT_EQ(sel->Fields(1).AsString(), QStringLiteral("1234567890123456.78"));
    EXPECT_EQ(sel->Fields(2).AsTimeStamp(), at);
    EXPECT_EQ(sel->Fields(3).AsString(), QStringLiteral("äö"));
    EXPECT_EQ(sel->Fields(4).AsString(), memo);
    EXPECT_EQ(sel->Fields(5).AsBlob(), binary);
    EXPECT_FALSE(sel->Fields(6).AsBoolean());
    // Checked next to the value because a false read from a NULL field would look the same.
    EXPECT_FALSE(sel->Fields(6).IsNull());
    EXPECT_EQ(sel->Fields(7).AsArray(), QVariant(QVariantList{7, 8, 9}));
    EXPECT_TRUE(sel->Plan().startsWith(QStringLiteral("PLAN"))) << sel->Plan().toStdString();
    EXPECT_EQ(sel->StatementType(), isc_info_sql_stmt_select);
    EXPECT_EQ(sel->Fields(1).RelationName(), QStringLiteral("R"));
    // The scale is the power of ten to apply to the stored integer: -2 stands for two decimals.
    EXPECT_EQ(sel->Fields(1).SQLScale(), -2);
    EXPECT_FALSE(sel->Next());
    sel->Close();
    t.tr->Commit();
}

TEST(FibLive, ServerCreateAttachAndEveryValueRoundTrips)
{
    HARLOCK_REQUIRE_FB_SERVER();
    createAndCheck(true);
}

TEST(FibLive, EmbeddedCreateAttachAndEveryValueRoundTrips)
{
    HARLOCK_REQUIRE_FB_SERVER();
    createAndCheck(false);
}

TEST(FibLive, ServerErrorsCarryCodesPrefixAndGoThroughTheHandler)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_errors"));
    QObject owner;
    owner.setObjectName(QStringLiteral("Owner"));
    auto q = t.query(QStringLiteral("selec 1 from rdb$database"));
    // The parent's name gives the message its "Owner." prefix. Until the release below, q has both
    // a parent and a unique_ptr. On an early return q dies first, being declared after owner, and
    // a QObject leaves its parent when it is deleted.
    q->setParent(&owner);
    try {
        q->Prepare();
        FAIL() << "no exception";
    } catch (const EFIBInterBaseError& e) {
        EXPECT_EQ(e.SQLCode(), -104);
        EXPECT_EQ(e.IBErrorCode(), 335544569);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Owner.TestQuery:\r\n")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SQL error code = -104")));
        EXPECT_TRUE(e.IBMessage().contains(QStringLiteral("Token unknown")))
            << e.IBMessage().toStdString();
        EXPECT_FALSE(e.SQLMessage().isEmpty());
        EXPECT_EQ(LastIBErrorCode(), 335544569);
        EXPECT_FALSE(StripFIBMessagePrefix(e.Message()).startsWith(QStringLiteral("Owner.")));
    }
    (void)q.release(); // owned by `owner` now

    // The handler sees every error first; the database's suppress mark swallows them.
    int seen = 0;
    // The handler gets the sender, the error and the raise flag. Leaving raise alone lets the
    // exception go out, setting it to false stops it. The mark on the database is looked up here
    // through the sender, so the sender must be a query for it to work.
    SetFIBErrorHandler([&](QObject* sender, const EFIBError& e, bool& raise) {
        ++seen;
        EXPECT_EQ(sender->objectName(), QStringLiteral("Bad"));
        EXPECT_EQ(e.SQLCode(), -104);
        auto* query = qobject_cast<TFIBQuery*>(sender);
        if (query && query->Database()->SuppressErrors())
            raise = false;
    });
    auto bad = t.query(QStringLiteral("selec 2 from rdb$database"));
    bad->SetName(QStringLiteral("Bad"));
    EXPECT_THROW(bad->Prepare(), EFIBInterBaseError);
    t.db->SetSuppressErrors(true);
    // With the exception held back Prepare returns normally, and Prepared() is what tells the
    // caller that it failed.
    EXPECT_NO_THROW(bad->Prepare());
    EXPECT_FALSE(bad->Prepared());
    t.db->SetSuppressErrors(false);
    // The handler is global and refers to the local seen, so it has to be taken out before this
    // test ends.
    SetFIBErrorHandler({});
    // One call for the Prepare that threw and one for the Prepare that was silenced: the handler
    // runs in both cases.
    EXPECT_EQ(seen, 2);

    // Constraint errors, with the values of the failed statement.
    t.exec(QStringLiteral("create table u (id integer primary key)"));
    auto ins = t.query(QStringLiteral("insert into u values (:id)"));
    ins->ParamByName(QStringLiteral("id")).SetAsInteger(1);
    ins->ExecQuery();
    try {
        // The parameter keeps its value between executions, so the same statement inserts the key
        // 1 a second time.
        ins->ExecQuery();
        FAIL() << "no exception";
    } catch (const EFIBInterBaseError& e) {
        EXPECT_EQ(e.SQLCode(), -803);
        EXPECT_EQ(e.IBErrorCode(), 335544665);
    }
}

TEST(FibLive, ParametersShareNamesAndTransactionsKeepSavePoints)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_params"));
    t.exec(QStringLiteral("create table p (a integer, b integer, c varchar(20))"));
    auto ins = t.query(QStringLiteral("insert into p values (:x, :X, :name)"));
    // Three markers but two parameters: :x and :X are one name. A single assignment of 5 below
    // therefore fills both a and b.
    EXPECT_EQ(ins->ParamCount(), 2);
    ins->ParamByName(QStringLiteral("x")).SetAsInteger(5);
    ins->ParamByName(QStringLiteral("Name")).SetValue(QStringLiteral("five"));
    ins->ExecQuery();
    EXPECT_EQ(t.tr->TransactionID() > 0, true);

    // The row with 5 is written before the savepoint and the row with 6 after it. Rolling back to
    // S1 removes the second row and keeps the first, so the select further down counts one row.
    t.tr->SetSavePoint(QStringLiteral("S1"));
    ins->ParamByName(QStringLiteral("x")).SetAsInteger(6);
    ins->ExecQuery();
    t.tr->RollBackToSavePoint(QStringLiteral("S1"));
    t.tr->ReleaseSavePoint(QStringLiteral("S1"));
    // A retaining commit makes the work permanent and leaves the transaction open, so the next
    // statements need no new start.
    t.tr->CommitRetaining();
    EXPECT_TRUE(t.tr->Active());

    auto sel = t.query(QStringLiteral("select a, b, c, count(*) over () from p"));
    sel->ExecQuery();
    ASSERT_FALSE(sel->Eof());
    EXPECT_EQ(sel->Fields(0).AsInteger(), 5);
    EXPECT_EQ(sel->Fields(1).AsInteger(), 5);
    EXPECT_EQ(sel->FieldByName(QStringLiteral("c")).AsString(), QStringLiteral("five"));
    EXPECT_EQ(sel->Fields(3).AsInteger(), 1);
    sel->Close();

    auto upd = t.query(QStringLiteral("update p set c = :c"));
    // Clear makes the parameter NULL; the update must accept it and still report its one row.
    upd->ParamByName(QStringLiteral("c")).Clear();
    upd->ExecQuery();
    EXPECT_EQ(upd->RowsAffected(), 1);
    EXPECT_EQ(upd->StatementType(), isc_info_sql_stmt_update);

    // EXECUTE PROCEDURE-like statements return their row right away.
    auto blk = t.query(QStringLiteral(
        "execute block (v integer = :v) returns (w integer) as begin w = :v * 2; suspend; end"));
    // This sets the :v in the block's header, which is the parameter. The :v in the body is the
    // block's own variable, so 21 goes in and 21 * 2 = 42 comes out as W.
    blk->ParamByName(QStringLiteral("v")).SetAsInteger(21);
    blk->ExecQuery();
    ASSERT_FALSE(blk->Eof());
    EXPECT_EQ(blk->FieldByName(QStringLiteral("W")).AsInteger(), 42);
    blk->Close();
    t.tr->Rollback();
    EXPECT_FALSE(t.tr->Active());
    // Without an active transaction the number is 0; a started one has a number above 0, as
    // checked earlier.
    EXPECT_EQ(t.tr->TransactionID(), 0);
}

// One statement handle takes text after text: each statement is prepared on the same
// handle with its own type, columns and row count, an open cursor closed first.
TEST(FibLive, ReplacedTextsArePreparedOnTheSameHandle)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_replace"));
    t.exec(QStringLiteral("create table q (a integer, b varchar(10))"));
    auto q = t.query(QStringLiteral("select count(*) from q"));
    q->ExecQuery();
    ASSERT_FALSE(q->Eof());
    // A copy of the handle's value, not the pointer, so that the comparison in the loop would
    // notice a handle that was freed and allocated anew.
    const isc_stmt_handle handle = *q->Handle();
    ASSERT_NE(handle, 0u);
    // One statement and what the query must report after running it.
    struct Case {
        const char* sql;
        int type;
        // A negative number marks a statement that returns rows: the loop then checks a fetched
        // value instead of RowsAffected.
        int64_t rows;
        int fields;
    };
    // The order counts, as each statement works on what the ones before it left. Two inserts give
    // the update 2 rows, the select then sees 'x' in B, and the delete leaves the row with a = 2
    // for the check after the loop.
    const Case cases[] = {
        {"insert into q values (1, 'one')", isc_info_sql_stmt_insert, 1, 0},
        {"insert into q values (2, 'two')", isc_info_sql_stmt_insert, 1, 0},
        {"update q set b = 'x'", isc_info_sql_stmt_update, 2, 0},
        {"select a, b from q order by a", isc_info_sql_stmt_select, -2, 2},
        {"delete from q where a = 1", isc_info_sql_stmt_delete, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // No Close comes before this. In the first round the cursor of the count is still open,
        // and in the last round the cursor of the select, so the replacement has to deal with an
        // open cursor.
        q->ReplaceSQLText(QString::fromLatin1(c.sql));
        q->ExecQuery();
        EXPECT_EQ(*q->Handle(), handle);
        EXPECT_EQ(q->StatementType(), c.type);
        EXPECT_EQ(q->FieldCount(), c.fields);
        if (c.rows >= 0)
            EXPECT_EQ(q->RowsAffected(), c.rows);
        else {
            ASSERT_FALSE(q->Eof());
            EXPECT_EQ(q->FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("x"));
        }
    }
    q->ReplaceSQLText(QStringLiteral("select a from q"));
    q->ExecQuery();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);
    q->Close();
    t.tr->Rollback();
}

TEST(FibLive, CharacterSetsOfColumnsAndConnections)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // The Cyrillic word fits a WIN1251 column. The German word has letters that WIN1251 lacks, so
    // on a WIN1251 connection the plain "Gruss" is used in its place.
    const QString texts[] = {QStringLiteral("Привет"), QStringLiteral("Grüße")};
    for (const QString& connection :
         {QStringLiteral("UTF8"), QStringLiteral("WIN1251"), QStringLiteral("NONE")}) {
        // A new database for each connection set, dropped from scope at the end of the round. With
        // NONE the server does not convert text, so the bytes must already be in the set of the
        // column they go to.
        FibTestDb t(QStringLiteral("dal_cs"), true, connection);
        t.exec(QStringLiteral("create table cs (w varchar(10) character set win1251, l char(6) "
                              "character set iso8859_1, "
                              "m blob sub_type 1 character set win1251)"));
        auto ins = t.query(QStringLiteral("insert into cs values (:w, :l, :m)"));
        ins->ParamByName(QStringLiteral("w")).SetAsString(texts[0]);
        ins->ParamByName(QStringLiteral("l"))
            .SetAsString(connection == QLatin1String("WIN1251") ? QStringLiteral("Gruss")
                                                                : texts[1]);
        ins->ParamByName(QStringLiteral("m")).SetAsString(texts[0]);
        ins->ExecQuery();
        auto sel = t.query(QStringLiteral("select w, l, m from cs"));
        sel->ExecQuery();
        ASSERT_FALSE(sel->Eof());
        EXPECT_EQ(sel->Fields(0).AsString(), texts[0]) << connection.toStdString();
        // A char(6) column comes back filled with blanks, and both German texts have five
        // characters, so the one blank is trimmed before comparing.
        EXPECT_EQ(sel->Fields(1).AsString().trimmed(),
                  connection == QLatin1String("WIN1251") ? QStringLiteral("Gruss") : texts[1])
            << connection.toStdString();
        EXPECT_EQ(sel->Fields(2).AsString(), texts[0]) << connection.toStdString();
        sel->Close();
        t.tr->Commit();
    }
}

// A CHAR of a multi-byte set is padded to its byte length and cut back to its length in
// characters: a character beyond the BMP is one character, not two UTF-16 units.
TEST(FibLive, CharColumnsKeepTheirCharactersBeyondTheBmp)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_char"));
    t.exec(QStringLiteral("create table ch (id integer, c char(10) character set utf8, "
                          "u char(4) character set unicode_fss)"));
    // The first row fills its columns exactly: "emoji " and four code points make 10 characters,
    // though 14 UTF-16 units, and the other text has 4. The second row is mostly padding. The
    // third ends in a tab, which must not be taken for padding.
    const struct {
        int Id;
        QString Char10;
        QString Char4;
    } rows[] = {
        {1, QStringLiteral("emoji 😀🎉👍🏽"), QStringLiteral("日本語x")},
        {2, QStringLiteral("😀"), QStringLiteral("ab")},
        {3, QStringLiteral("Ωж𝄞 \"',\t"), QStringLiteral("\t")},
    };
    auto ins = t.query(QStringLiteral("insert into ch values (:id, :c, :u)"));
    for (const auto& row : rows) {
        ins->ParamByName(QStringLiteral("id")).SetAsInteger(row.Id);
        ins->ParamByName(QStringLiteral("c")).SetAsString(row.Char10);
        ins->ParamByName(QStringLiteral("u")).SetAsString(row.Char4);
        ins->ExecQuery();
    }
    auto sel = t.query(QStringLiteral("select c, u from ch order by id"));
    sel->ExecQuery();
    for (const auto& row : rows) {
        ASSERT_FALSE(sel->Eof());
        // Blanks fill the column up to its length in characters.
        const auto padded = [](const QString& text, int length) {
            // toUcs4 counts code points, as the column does. A single emoji in char(10) needs 9
            // blanks; QString's own size is 2 for it and would give 8.
            return text + QString(length - text.toUcs4().size(), QLatin1Char(' '));
        };
        EXPECT_EQ(sel->Fields(0).AsString(), padded(row.Char10, 10)) << row.Id;
        EXPECT_EQ(sel->Fields(1).AsString(), padded(row.Char4, 4)) << row.Id;
        // The rows come in the order of the array because the select sorts by id and the ids rise.
        sel->Next();
    }
    sel->Close();
    t.tr->Commit();
}

TEST(FibLive, InstalledConversionAndFormattingHooksAreUsed)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_hooks"));
    t.exec(QStringLiteral("create table h (v varchar(10), ts timestamp)"));
    int encoded = 0, decoded = 0;
    // Upper-casing leaves a mark in the stored data, and the decoding hook adds another on
    // reading. "abc" is stored as "ABC" and read as "ABC!", which shows that both hooks ran and in
    // which direction.
    FIBHooks().EncodeText = [&](int cs, const QString& text) {
        ++encoded;
        return FIBDefaultEncodeText(cs, text.toUpper());
    };
    FIBHooks().DecodeText = [&](int cs, const QByteArray& bytes) {
        ++decoded;
        return FIBDefaultDecodeText(cs, bytes) + QLatin1Char('!');
    };
    // The hook gets the number of decimals as its last argument. The result carries it after the
    // colon, so the expected text ends in ":4>".
    FIBHooks().FormatDateTimeWithFraction = [](const QString&, const TFIBTimeStamp& ts, int p) {
        return QStringLiteral("<%1:%2>").arg(ts.toString(p)).arg(p);
    };
    auto ins = t.query(QStringLiteral("insert into h values (:v, :ts)"));
    ins->ParamByName(QStringLiteral("v")).SetAsString(QStringLiteral("abc"));
    ins->ParamByName(QStringLiteral("ts"))
        .SetAsTimeStamp(*TFIBTimeStamp::fromString(QStringLiteral("2020-05-06 07:08:09.0001")));
    ins->ExecQuery();
    auto sel = t.query(QStringLiteral("select v, ts from h"));
    sel->ExecQuery();
    EXPECT_EQ(sel->Fields(0).AsString(), QStringLiteral("ABC!"));
    EXPECT_EQ(sel->Fields(1).AsString(), QStringLiteral("<2020-05-06 07:08:09.0001:4>"));
    sel->Close();
    t.tr->Commit();
    // The hooks are global and count in locals of this test. They go back to the defaults before
    // those locals end and before other tests read text.
    FIBHooks() = TFIBHooks{};
    // At least once and not an exact number, since how often the layer converts text is no part of
    // what is tested.
    EXPECT_GE(encoded, 1);
    EXPECT_GE(decoded, 1);
}

TEST(FibLive, QueryCacheHandsPreparedQueriesBack)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_cache"));
    t.tr->StartTransaction();
    const QString sql = QStringLiteral("select 1 from rdb$database");
    TFIBQuery* a = t.db->GetQueryForUse(t.tr.get(), sql);
    ASSERT_TRUE(a->Prepared());
    // The same text is asked for while a is still out, so the cache has to supply a second query;
    // sharing a would let two users disturb each other's cursor.
    TFIBQuery* b = t.db->GetQueryForUse(t.tr.get(), sql);
    EXPECT_NE(a, b); // one that is out is not handed out twice
    a->ExecQuery();
    EXPECT_EQ(a->Fields(0).AsInteger(), 1);
    t.db->FreeQueryForUse(a);
    EXPECT_FALSE(a->Open());
    // The same pointer comes back: giving a query back closes its cursor but keeps it prepared for
    // the next user of that text.
    EXPECT_EQ(t.db->GetQueryForUse(t.tr.get(), sql), a);
    t.db->FreeQueryForUse(a);
    t.db->FreeQueryForUse(b);

    // At most 64 kept; the least recently used goes first.
    TFIBQuery* first =
        t.db->GetQueryForUse(t.tr.get(), QStringLiteral("select 0 from rdb$database"));
    t.db->FreeQueryForUse(first);
    // With the first one these are 71 different texts for 64 places, so the early ones are pushed
    // out. The pointers a, b and first are not used after this loop, as the queries behind them
    // may be gone.
    for (int i = 1; i <= 70; ++i)
        t.db->FreeQueryForUse(
            t.db->GetQueryForUse(t.tr.get(), QStringLiteral("select %1 from rdb$database").arg(i)));
    EXPECT_EQ(t.db->QueryCache().Count(), TFIBQueryCache::DefaultCapacity);
    TFIBQuery* again =
        t.db->GetQueryForUse(t.tr.get(), QStringLiteral("select 70 from rdb$database"));
    // The text used last must be among those kept, and it must still run and return its own value.
    again->ExecQuery();
    EXPECT_EQ(again->Fields(0).AsInteger(), 70);
    t.db->FreeQueryForUse(again);
    t.db->Close();
    // Prepared statements belong to an attachment, so closing the database has to empty the cache.
    EXPECT_EQ(t.db->QueryCache().Count(), 0);
}

TEST(FibLive, TableInformationCache)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_tinfo"));
    t.exec(QStringLiteral("create domain d_flag as smallint default 1 not null"));
    t.exec(QStringLiteral(
        "create table ti (a integer not null, b integer not null, f d_flag, c computed by (a + b), "
        "primary key (b, a))"));
    t.exec(QStringLiteral("create view tv as select a, b from ti"));
    // Bound by reference, so info is read before ClearForTable drops the entry for TI and not
    // after it.
    const TFIBTableInfo& info = t.db->TableInfoCache().GetTableInfo(nullptr, QStringLiteral("TI"));
    // The key was declared as (b, a), against the order of the columns. The list must follow the
    // key, so B comes first.
    EXPECT_EQ(info.KeyFields, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_TRUE(info.DBKeyUsable);
    EXPECT_EQ(info.ComputedFields(), QStringList{QStringLiteral("C")});
    ASSERT_NE(info.Column(QStringLiteral("F")), nullptr);
    // F takes its type, its default and its NOT NULL from the domain; the table itself states none
    // of them. The checks on F show that the lookup goes through to the domain.
    EXPECT_EQ(info.Column(QStringLiteral("F"))->Domain, QStringLiteral("D_FLAG"));
    EXPECT_EQ(info.Column(QStringLiteral("F"))->DefaultSource, QStringLiteral("default 1"));
    EXPECT_FALSE(info.Column(QStringLiteral("F"))->Nullable);
    // The view is asked for here also to put it into the cache, so that clearing TI can be shown
    // to leave TV in place.
    EXPECT_FALSE(t.db->TableInfoCache().GetTableInfo(nullptr, QStringLiteral("TV")).DBKeyUsable);
    EXPECT_TRUE(t.db->TableInfoCache().Contains(QStringLiteral("TI")));
    t.db->TableInfoCache().ClearForTable(QStringLiteral("TI"));
    EXPECT_FALSE(t.db->TableInfoCache().Contains(QStringLiteral("TI")));
    EXPECT_TRUE(t.db->TableInfoCache().Contains(QStringLiteral("TV")));
}

TEST(FibLive, CancelFromAnotherThreadStopsTheStatement)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_cancel"));
    auto q =
        t.query(QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c"));
    q->Prepare();
    // Stays 0 if the statement ends without an error, so the comparison below fails as well when
    // the query simply ran to its end.
    std::atomic<int> code{0};
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] {
        try {
            q->ExecQuery();
        } catch (const EFIBError& e) {
            code = e.IBErrorCode();
        }
    });
    // Gives the worker time to get into the statement, since a cancel acts on a call that is
    // running.
    QThread::msleep(300);
    t.db->CancelOperation();
    worker.join();
    EXPECT_EQ(code.load(), 335544794); // operation was cancelled
    // A bound on the whole run: the statement must have been stopped and not have finished in its
    // own time.
    EXPECT_LT(timer.elapsed(), 10000);
    // The attachment still works.
    auto again = t.query(QStringLiteral("select 1 from rdb$database"));
    again->ExecQuery();
    EXPECT_EQ(again->Fields(0).AsInteger(), 1);
}

TEST(FibLive, RecordCountGivesUpAfterTheLatency)
{
    HARLOCK_REQUIRE_FB_SERVER();
    installRecordingHook();
    FibTestDb t(QStringLiteral("dal_count"));
    auto q = t.query(
        QStringLiteral("select a.rdb$field_name from rdb$fields a, rdb$fields b, rdb$fields c"));
    // The three-fold join cannot be counted in the 50 allowed, and -1 stands for "not known". It
    // differs from 0, which would mean an empty result.
    EXPECT_EQ(q->RecordCount(50), -1);
    EXPECT_TRUE(RecordingHook::has(tfRecordCount, QStringLiteral("-- Operation timeout")));
    auto small = t.query(QStringLiteral("select * from rdb$database where 1 = :one"));
    // The count is made with the query's parameter values, so :one must be set before RecordCount.
    small->ParamByName(QStringLiteral("one")).SetAsInteger(1);
    EXPECT_EQ(small->RecordCount(5000), 1);
    EXPECT_TRUE(RecordingHook::has(tfRecordCount, QStringLiteral("-- Records count = 1")));
    auto again = t.query(QStringLiteral("select 1 from rdb$database"));
    // Counting that was broken off must leave the attachment fit for the next statement.
    again->ExecQuery();
    EXPECT_EQ(again->Fields(0).AsInteger(), 1);
}

TEST(FibLive, MonitorHookReceivesTheLayersRecords)
{
    HARLOCK_REQUIRE_FB_SERVER();
    installRecordingHook();
    {
        // t lives in a block of its own, so that the database is closed and dropped by the time
        // the Disconnect and Drop records are looked for.
        FibTestDb t(QStringLiteral("dal_monitor"));
        t.exec(QStringLiteral("create table m (a integer, b varchar(5))"));
        auto ins = t.query(QStringLiteral("insert into m values (:a, :b)   "));
        ins->ParamByName(QStringLiteral("a")).SetAsInteger(1);
        ins->ParamByName(QStringLiteral("b")).SetAsString(QStringLiteral("x"));
        ins->ExecQuery();
        t.tr->SetSavePoint(QStringLiteral("SP"));
        t.tr->RollBackToSavePoint(QStringLiteral("SP"));
        t.tr->ReleaseSavePoint(QStringLiteral("SP"));
        auto sel = t.query(QStringLiteral("select a, b from m"));
        sel->SetName(QStringLiteral("Reader"));
        sel->ExecQuery();
        // The table has one row: ExecQuery brings it, and this Next runs into the end. The two
        // calls give the record with the values and the one with "End of file reached".
        sel->Next();
        sel->Close();
        t.tr->CommitRetaining();
        t.tr->RollbackRetaining();
        t.tr->Commit();
        auto bad = t.query(QStringLiteral("select nothing from m"));
        EXPECT_THROW(bad->Prepare(), EFIBError);
    }
    EXPECT_TRUE(RecordingHook::has(tfConnect, QStringLiteral("-- TestDB: [Connect]")));
    EXPECT_TRUE(RecordingHook::has(tfCreate, QStringLiteral(": [Create]")));
    // The create record must not show the password. It is searched together with a closing quote,
    // so that the same letters elsewhere in the text do not count.
    EXPECT_FALSE(RecordingHook::has(tfCreate, FbTestEnv::get().password + QLatin1Char('\'')));
    EXPECT_TRUE(RecordingHook::has(tfDialect, QStringLiteral("[Dialect] : 3")));
    EXPECT_TRUE(RecordingHook::has(tfTransact, QStringLiteral("-- TestTR: [Start transaction (")));
    // The statement was given with three trailing blanks. The record shows it without them and
    // with a semicolon added.
    EXPECT_TRUE(RecordingHook::has(
        tfPrepare,
        QStringLiteral(
            "-- TestQuery: [Prepare] \r\ninsert into m values (:a, :b);\r\n--  Plan: ")));
    // Parameters are reported under upper-case names, :a as A. Text values stand in quotes here,
    // while the fetch record below shows them without quotes.
    EXPECT_TRUE(RecordingHook::has(tfExecute, QStringLiteral("-- A = 1")));
    EXPECT_TRUE(RecordingHook::has(tfExecute, QStringLiteral("-- B = 'x'")));
    EXPECT_TRUE(RecordingHook::has(tfExecute, QStringLiteral("-- Rows Affected:  1")));
    EXPECT_TRUE(RecordingHook::has(tfSavePoint, QStringLiteral(") - [SetSavePoint(\"SP\")]")));
    EXPECT_TRUE(RecordingHook::has(tfCommit, QStringLiteral("-- TestTR: [Commit (Hard commit) (")));
    EXPECT_TRUE(
        RecordingHook::has(tfSavePoint, QStringLiteral(") - [RollBackToSavePoint(\"SP\")]")));
    EXPECT_TRUE(RecordingHook::has(tfSavePoint, QStringLiteral(") - [ReleaseSavePoint(\"SP\")]")));
    EXPECT_TRUE(
        RecordingHook::has(tfCommitRetaining, QStringLiteral("[Commit retaining (Soft commit) (")));
    EXPECT_TRUE(RecordingHook::has(tfRollbackRetaining,
                                   QStringLiteral("[Rollback retaining (Soft rollback) (")));
    EXPECT_TRUE(RecordingHook::has(
        tfFetch,
        QStringLiteral(
            "\r\n-- Reader: [Fetch] \r\nselect a, b from m;\r\n-- A = 1\r\n-- B = x\r\n")));
    EXPECT_TRUE(RecordingHook::has(tfFetch, QStringLiteral("\r\n-- End of file reached")));
    EXPECT_TRUE(RecordingHook::has(tfDisconnect, QStringLiteral("-- TestDB: [Disconnect]")));
    EXPECT_TRUE(RecordingHook::has(tfPrepare, QStringLiteral("/*")));
    EXPECT_TRUE(RecordingHook::has(tfDrop, QStringLiteral(": [Drop]")));
    // Takes the recording hook out again, so that later tests do not report into its list.
    SetMonitorHookFactory({});
    ResetMonitorHook();
}

TEST(FibLive, MonitorComponentReceivesOnlyItsFlags)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // Starts with an empty factory, so the outcome does not depend on which test ran before.
    SetMonitorHookFactory({});
    ResetMonitorHook();
    // The mask has one bit per flag, at the position given by the flag's value. These two bits ask
    // for connects and executions.
    TFIBCustomSQLMonitor monitor(nullptr, (1u << tfConnect) | (1u << tfExecute));
    QStringList texts;
    monitor.OnSQL = [&](const QString& text, const QDateTime&) { texts << text; };
    {
        FibTestDb t(QStringLiteral("dal_monitor2"));
        auto q = t.query(QStringLiteral("select 1 from rdb$database"));
        q->ExecQuery();
        q->Close();
    }
    // The records reach OnSQL through the event loop, so it is pumped once before the texts are
    // looked at.
    QCoreApplication::processEvents();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.contains(QStringLiteral("-- TestDB: [Connect]")));
    bool execute = false, other = false;
    for (const QString& s : texts) {
        execute |= s.contains(QStringLiteral("[Execute]"));
        // The query above also starts a transaction and is prepared. Those records exist but were
        // not asked for, so finding one means that the mask was ignored.
        other |= s.contains(QStringLiteral("[Prepare]")) ||
                 s.contains(QStringLiteral("[Start transaction"));
    }
    EXPECT_TRUE(execute);
    EXPECT_FALSE(other);
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// Reads every row of the statement; the error, if one stops it, by its row number.
struct TReadResult {
    std::vector<QString> Rows;
    int ErrorCode = 0;
    // Counted from 1, and -1 when no error came: an error after 1700 good rows gives 1701, and one
    // in ExecQuery itself gives 1.
    int64_t ErrorAtRow = -1;
};

TReadResult readAll(FibTestDb& t, const QString& sql, bool ahead)
{
    TReadResult result;
    auto q = t.query(sql);
    // Set before ExecQuery, as the way of fetching has to be settled when the cursor opens.
    q->SetReadAhead(ahead);
    try {
        q->ExecQuery();
        for (; !q->Eof(); q->Next()) {
            QString row;
            for (int c = 0; c < q->FieldCount(); ++c)
                row += (q->Fields(c).IsNull() ? QStringLiteral("<null>") : q->Fields(c).AsString()) +
                       QLatin1Char('|');
            result.Rows.push_back(row);
        }
    } catch (const EFIBError& e) {
        result.ErrorCode = e.IBErrorCode();
        result.ErrorAtRow = int64_t(result.Rows.size()) + 1;
    }
    return result;
}

TEST(FibLive, RowsReadAheadAreTheRowsReadOneByOne)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_ahead"));
    t.exec(QStringLiteral("create table ra (id integer, name varchar(40) character set utf8, "
                          "amount numeric(18,4), stamp timestamp, memo blob sub_type 1)"));
    // More rows than a block holds, with NULLs, long and short texts and BLOBs.
    t.exec(QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 3000) do begin "
        "insert into ra values (:i, iif(mod(:i, 7) = 0, null, 'näme ' || :i || rpad('', mod(:i, 30), 'x')), "
        ":i * 1.2345, dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
        "iif(mod(:i, 500) = 0, 'memo ' || :i, null)); i = i + 1; end end"));
    const QString sql = QStringLiteral("select * from ra order by id");
    // The plain reading is the measure; the read-ahead result is compared with it and not with
    // values worked out by hand.
    const TReadResult plain = readAll(t, sql, false);
    const TReadResult ahead = readAll(t, sql, true);
    // Without this check two empty results would count as equal. The ids run from 0 to 2999. Every
    // seventh name is NULL, and six rows have a memo, at 0, 500 and so on up to 2500.
    ASSERT_EQ(plain.Rows.size(), 3000u);
    EXPECT_EQ(ahead.Rows, plain.Rows);
    EXPECT_EQ(ahead.ErrorCode, 0);

    // An error stops the rows where it stops them without read-ahead, and comes in order.
    const QString failing =
        QStringLiteral("select id, 1000 / (id - 1700) from ra order by id");
    const TReadResult plainFail = readAll(t, failing, false);
    const TReadResult aheadFail = readAll(t, failing, true);
    // The row with id 1700 divides by zero. This makes sure that the plain reading really failed;
    // otherwise the comparisons below would match two runs without an error.
    ASSERT_NE(plainFail.ErrorCode, 0);
    EXPECT_EQ(aheadFail.ErrorCode, plainFail.ErrorCode);
    // Rows already fetched ahead of the failing one must still be handed out first, so the error
    // may not show before its own row is reached.
    EXPECT_EQ(aheadFail.ErrorAtRow, plainFail.ErrorAtRow);
    EXPECT_EQ(aheadFail.Rows, plainFail.Rows);

    // Closed halfway, the statement runs again from the start; the attachment stays usable
    // by other statements while rows are read ahead.
    auto q = t.query(sql);
    q->SetReadAhead(true);
    q->ExecQuery();
    for (int i = 0; i < 10; ++i)
        q->Next();
    auto other = t.query(QStringLiteral("select count(*) from ra"));
    other->ExecQuery();
    EXPECT_EQ(other->Fields(0).AsInteger(), 3000);
    // ExecQuery stands on id 0 and ten calls of Next lead to id 10. The other statement that ran
    // in between must not have moved q or changed its current row.
    EXPECT_EQ(q->Fields(0).AsInteger(), 10);
    q->Close();
    q->ExecQuery();
    int64_t count = 0;
    for (; !q->Eof(); q->Next())
        ++count;
    // The full 3000 and not the 2989 rows after the old position: rows left over from the first
    // run must be thrown away by Close.
    EXPECT_EQ(count, 3000);
}

} // namespace
} // namespace harlock
