/*
 * Drives the plug-in host routines against scratch databases on a live server, all through the
 * Host table. A typical test creates and registers a database, connects it by its index, opens a
 * transaction and a query on it, and frees both at the end. Failures are looked for in three
 * places: the routine's answer, the errors the host keeps (HostGetLastError, TakePluginHostErrors)
 * and the dialogs recorded in PluginErrors. The tests for a silent server connect through a proxy
 * and have a timer click Cancel, while Reader, attached directly, checks what was really
 * committed.
 */
#include "tests/explorer/LivePluginHostFixture.h"

#include "explorer/plugins/PluginManager.h"
#include "explorer/plugins/PluginsProcs.h"
#include "shell/BaseDBDependF.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

using namespace harlock;
using namespace harlock::test;

namespace {

// The host routines on live databases of both dialects, as a plug-in calls them.
class LivePluginHost : public LivePluginHostFixture {
protected:
    // A database with a table of a NUMERIC(18,2) column; its index among the registrations.
    int CreateDatabase(const char* alias, int dialect)
    {
        // This two-argument overload hides the fixture's longer one, so a test that wants its own
        // statements has to name LivePluginHostFixture. The last argument detaches the creating
        // connection, so Reader is not set here.
        return LivePluginHostFixture::CreateDatabase(
            alias, dialect,
            {QStringLiteral("CREATE TABLE ORDERS_T (ID INTEGER NOT NULL, AMOUNT NUMERIC(18,2), NOTE VARCHAR(20))"),
             QStringLiteral("INSERT INTO ORDERS_T VALUES (1, 2.5, 'one')"),
             QStringLiteral("INSERT INTO ORDERS_T VALUES (2, NULL, 'two')")},
            true);
    }
    // The field record of the named column.
    bool FieldInfo(int db, const char* table, const char* column, TPluginFieldInfo& info)
    {
        // Stays 0 if no list comes back, and the loop is then skipped. The records are read one by
        // one into info until the name matches exactly, case included; after a false answer info
        // may hold another column's record.
        int32_t count = 0;
        void* fields = Host.HostGetFields(db, table, &count);
        for (int i = 0; i < count; ++i)
            if (Host.HostGetFieldInfo(fields, i, &info) == 0 && qstrcmp(info.FieldName, column) == 0)
                return true;
        return false;
    }

};

// Puts the same table into a dialect 3 and a dialect 1 database and checks where the answers have
// to differ, along with the answers to calls made in the wrong state: not connected, connected
// twice, disconnected twice.
TEST_F(LivePluginHost, NamesTablesAndColumnsFollowTheDialect)
{
    const int d3 = CreateDatabase("plugin_d3", 3);
    const int d1 = CreateDatabase("plugin_d1", 1);
    ASSERT_GE(d3, 0);
    ASSERT_GE(d1, 0);
    // Starts at 7 so that the 0 checked below proves that the failing call itself writes the
    // count.
    int32_t count = 7;
    EXPECT_EQ(Host.HostGetTables(d3, &count), nullptr) << "not connected yet";
    EXPECT_EQ(count, 0);
    for (int db : {d3, d1}) {
        EXPECT_EQ(Host.HostConnectDatabase(db), 0);
        ASSERT_TRUE(Host.HostIsDatabaseConnected(db));
        // Connecting again is refused with -1, and the open connection goes on serving the calls
        // below.
        EXPECT_EQ(Host.HostConnectDatabase(db), -1);
    }
    // Dialect 3 keeps the lower case of a reserved word by quoting it. Dialect 1 has no quoted
    // identifiers, so the name can only be folded to upper case.
    EXPECT_STREQ(Host.HostFormatObjectName("order", d3), "\"order\"");
    EXPECT_STREQ(Host.HostFormatObjectName("order", d1), "ORDER");

    void* tables = Host.HostGetTables(d3, &count);
    ASSERT_NE(tables, nullptr) << TakePluginHostErrors().join(QLatin1Char('|')).toStdString();
    QStringList names;
    for (int i = 0; i < count; ++i) {
        TPluginTableInfo info{};
        ASSERT_EQ(Host.HostGetTableInfo(tables, i, &info), 0);
        names << QString::fromUtf8(info.TableName);
    }
    EXPECT_TRUE(names.contains(QStringLiteral("ORDERS_T"))) << names.join(QLatin1Char(',')).toStdString();
    TPluginTableInfo none{};
    // Valid indexes run from 0 to count - 1, so count itself is the first one to be refused.
    EXPECT_EQ(Host.HostGetTableInfo(tables, count, &none), -1);
    count = 7;
    EXPECT_EQ(Host.HostGetFields(d3, "NO_SUCH_TABLE", &count), nullptr);
    EXPECT_EQ(count, 0);

    // The AMOUNT rows are the point of the table: dialect 3 stores NUMERIC(18,2) as a scaled
    // 64-bit integer, dialect 1 as a double. The next test pairs the same codes with columns, 16
    // with BIGINT and 27 with DOUBLE PRECISION.
    struct Case {
        int db;
        const char* column;
        int typeCode;
        bool notNull;
    } cases[] = {
        {d3, "AMOUNT", 16, false},
        {d1, "AMOUNT", 27, false},
        {d3, "ID", 8, true},
        {d3, "NOTE", 37, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.db == d3 ? " dialect 3" : " dialect 1"));
        TPluginFieldInfo info{};
        ASSERT_TRUE(FieldInfo(c.db, "ORDERS_T", c.column, info));
        EXPECT_EQ(info.TypeCode, c.typeCode);
        EXPECT_EQ(info.NotNull != 0, c.notNull);
        EXPECT_NE(info.TypeName, nullptr);
    }
    TPluginFieldInfo note{};
    ASSERT_TRUE(FieldInfo(d3, "ORDERS_T", "NOTE", note));
    // The length counts characters, not bytes: in this UTF8 database VARCHAR(20) can take up to 80
    // bytes, and the answer is still 20.
    EXPECT_EQ(note.CharacterLen, 20);

    EXPECT_EQ(Host.HostDisconnectDatabase(d1), 0);
    EXPECT_EQ(Host.HostDisconnectDatabase(d1), -1);
    // Looks back over the whole test: after all the -1 and null answers above, no error is left
    // for the plug-in.
    EXPECT_TRUE(TakePluginHostErrors().isEmpty());
    EXPECT_TRUE(PluginErrors.isEmpty());
}

// Runs one prepared INSERT a hundred times with twelve parameters, then reads the rows back in the
// order of I. Row number and i therefore agree, and each expected value is computed again from the
// row number instead of being stored.
TEST_F(LivePluginHost, PreparedRowsOfEveryParameterTypeReadBackEqual)
{
    const int db = CreateDatabase("plugin_rows", 3);
    ASSERT_GE(db, 0);
    ASSERT_EQ(Host.HostConnectDatabase(db), 0);
    void* tr = Host.HostCreateTransaction(db, "write\nconcurrency\nnowait");
    void* q = Host.HostCreateQuery(db, tr);
    ASSERT_TRUE(tr && q);
    Host.HostSetQuerySQL(q, "CREATE TABLE DATA_T (I INTEGER, S SMALLINT, B BIGINT, D DOUBLE PRECISION, "
                            "F FLOAT, T VARCHAR(20), C CHAR(10), DT DATE, TM TIME, TS TIMESTAMP, "
                            "N NUMERIC(18,2), X VARCHAR(10))");
    ASSERT_TRUE(Host.HostExecQuery(q));
    // A new table can be used by other statements only once its creation is committed. The handle
    // stays usable: the statements below run on the same tr after the commit.
    Host.HostCommitTransaction(tr);

    // A statement the server rejects: false, no box.
    Host.HostSetQuerySQL(q, "INSERT INTO NO_SUCH_TABLE VALUES (1)");
    EXPECT_FALSE(Host.HostExecQuery(q));
    Host.HostRollbackTransaction(tr);
    EXPECT_TRUE(TakePluginHostErrors().isEmpty());

    // The twelve different names become parameters 0 to 11 in the order they appear, and the loop
    // below addresses them by that position.
    Host.HostSetQuerySQL(q, "INSERT INTO DATA_T VALUES (:I, :S, :B, :D, :F, :T, :C, :DT, :TM, :TS, :N, :X)");
    Host.HostSetParamCheck(q, 1);
    Host.HostPrepareQuery(q);
    // 2 to the power of 40 does not fit into 32 bits, so a value cut down on its way to or from
    // the BIGINT column would show.
    const int64_t big = int64_t(1) << 40;
    const double day = 45000; // 2023-03-15
    // These helpers fill one slot of the record each, the integer or the double, and leave the
    // others zero; the type tag in front says which slot counts.
    auto integer = [](int64_t v) { return TPluginValue{pvInteger, 0, v, 0, nullptr, nullptr, 0}; };
    auto real = [](double v) { return TPluginValue{pvDouble, 0, 0, v, nullptr, nullptr, 0}; };
    for (int i = 0; i < 100; ++i) {
        // Has to live until the row is executed: textValue only points into this buffer.
        const QByteArray text = "text " + QByteArray::number(i);
        const TPluginValue textValue{pvText, 0, 0, 0, text.constData(), nullptr, text.size()};
        // One value for each column, in column order. Dates are days with the time as a fraction:
        // for i = 1 the timestamp is 45001.25, 2023-03-16 at 06:00. Quarters and halves are exact
        // in binary, and i + 0.25 also fits two decimals, so most numbers can be compared without
        // a tolerance.
        const TPluginValue values[] = {integer(i), integer(-i), integer(big + i), real(i / 4.0),
                                       real(i / 2.0), textValue, textValue, real(day + i),
                                       real(0.5), real(day + i + 0.25), real(i + 0.25), integer(i)};
        // Matches the columns position by position: 8 INTEGER, 7 SMALLINT, 16 BIGINT, 27 DOUBLE
        // PRECISION, 10 FLOAT, 37 VARCHAR, 14 CHAR, 12 DATE, 13 TIME, 35 TIMESTAMP. The NUMERIC
        // column is given a double under 27, and 99 belongs to none of these types.
        const int codes[] = {8, 7, 16, 27, 10, 37, 14, 12, 13, 35, 27, 99};
        for (int p = 0; p < 12; ++p)
            Host.HostSetParamValueByType(q, p, codes[p], &values[p]);
        // Rows 0, 10 and so on up to 90 store NULL in X. This has to follow the loop, which has
        // just set parameter 11 to i; the next row's loop replaces the null again.
        if (i % 10 == 0) {
            const TPluginValue null{};
            Host.HostSetParamValue(q, 11, &null);
        }
        ASSERT_TRUE(Host.HostExecQuery(q)) << i;
    }
    Host.HostCommitTransaction(tr);
    ASSERT_TRUE(TakePluginHostErrors().isEmpty());

    Host.HostSetParamCheck(q, 0);
    Host.HostSetQuerySQL(q, "SELECT I, S, B, D, F, T, C, DT, TM, TS, N, X FROM DATA_T ORDER BY I");
    ASSERT_TRUE(Host.HostExecQuery(q));
    int rows = 0;
    // The first row is current right after the execute, so the loop tests for the end before it
    // reads and moves on last.
    while (!Host.HostIsEof(q)) {
        SCOPED_TRACE(rows);
        const int i = rows;
        TPluginValue v{};
        ASSERT_TRUE(Host.HostGetFieldValue(q, 0, &v));
        EXPECT_EQ(v.Type, pvInteger);
        EXPECT_EQ(v.AsInteger, i);
        ASSERT_TRUE(Host.HostGetFieldValueByName(q, "S", &v));
        EXPECT_EQ(v.AsInteger, -i);
        ASSERT_TRUE(Host.HostGetFieldValue(q, 2, &v));
        EXPECT_EQ(v.AsInteger, big + i);
        ASSERT_TRUE(Host.HostGetFieldValue(q, 3, &v));
        EXPECT_DOUBLE_EQ(v.AsDouble, i / 4.0);
        ASSERT_TRUE(Host.HostGetFieldValue(q, 4, &v));
        EXPECT_FLOAT_EQ(float(v.AsDouble), float(i / 2.0));
        ASSERT_TRUE(Host.HostGetFieldValue(q, 5, &v));
        EXPECT_EQ(v.Type, pvText);
        EXPECT_EQ(QByteArray(v.Text), "text " + QByteArray::number(i));
        ASSERT_TRUE(Host.HostGetFieldValue(q, 6, &v));
        // The server pads CHAR(10) with blanks, so "text 5" comes back with four more characters,
        // which trimmed() removes.
        EXPECT_EQ(QByteArray(v.Text).trimmed(), "text " + QByteArray::number(i)) << "CHAR(10)";
        ASSERT_TRUE(Host.HostGetFieldValue(q, 7, &v));
        EXPECT_EQ(v.Type, pvDateTime);
        EXPECT_DOUBLE_EQ(v.AsDouble, day + i);
        ASSERT_TRUE(Host.HostGetFieldValue(q, 8, &v));
        // The server keeps times in steps of a ten-thousandth of a second, so a day fraction need
        // not come back bit for bit. The tolerance of 1e-6 day is about 86 milliseconds.
        EXPECT_NEAR(v.AsDouble, 0.5, 1e-6);
        ASSERT_TRUE(Host.HostGetFieldValue(q, 9, &v));
        EXPECT_NEAR(v.AsDouble, day + i + 0.25, 1e-6);
        ASSERT_TRUE(Host.HostGetFieldValue(q, 10, &v));
        EXPECT_DOUBLE_EQ(v.AsDouble, i + 0.25);
        ASSERT_TRUE(Host.HostGetFieldValue(q, 11, &v));
        if (i % 10 == 0) {
            EXPECT_EQ(v.Type, pvNull);
        } else {
            EXPECT_EQ(v.Type, pvText);
            EXPECT_EQ(QByteArray(v.Text), QByteArray::number(i)) << "code 99 takes the value as it is";
        }
        // The columns end at index 11; an index past them is answered with false.
        EXPECT_FALSE(Host.HostGetFieldValue(q, 12, &v));
        Host.HostNextRow(q);
        ++rows;
    }
    // Without this count a loop that ended early, or never ran, would pass unnoticed.
    EXPECT_EQ(rows, 100);
    Host.HostCloseQuery(q);
    Host.HostCommitTransaction(tr);
    Host.HostFreeQuery(q);
    Host.HostFreeTransaction(tr);
    EXPECT_TRUE(TakePluginHostErrors().isEmpty());
    EXPECT_TRUE(PluginErrors.isEmpty());
}

// Routine 39 runs each row as routines 25, 22 and 34 would, in one call: the rows before a
// failing one stay in the transaction, the call answers how many ran and keeps the reason.
TEST_F(LivePluginHost, RowsAtOnceRunEachRowAndStopAtTheFirstFailure)
{
    const int db = CreateDatabase("plugin_block", 3);
    ASSERT_GE(db, 0);
    ASSERT_EQ(Host.HostConnectDatabase(db), 0);
    void* tr = Host.HostCreateTransaction(db, "");
    void* q = Host.HostCreateQuery(db, tr);
    ASSERT_TRUE(tr && q);
    // The named constraint makes ID 3 the failing row, and its name in the server's message shows
    // that the reason kept is the right one.
    Host.HostSetQuerySQL(q, "CREATE TABLE BLOCK_T (ID INTEGER, NOTE VARCHAR(8), CONSTRAINT NO_THREE CHECK (ID <> 3))");
    ASSERT_TRUE(Host.HostExecQuery(q));
    Host.HostCommitTransaction(tr);
    Host.HostSetQuerySQL(q, "INSERT INTO BLOCK_T (ID, NOTE) VALUES (:ID, :NOTE)");
    // One code for each column, shared by all the rows of a call: ID as INTEGER, NOTE as VARCHAR.
    const int32_t codes[] = {8, 37};
    // Lays the values out row after row: ids 6 and 7 become 6, "n6", 7, "n7". The text values
    // point into texts, so the caller has to keep that vector until the rows have run.
    auto rowsOf = [](const std::vector<int>& ids, std::vector<QByteArray>& texts) {
        std::vector<TPluginValue> values;
        texts.clear();
        texts.reserve(ids.size());
        for (int id : ids) {
            texts.push_back("n" + QByteArray::number(id));
            values.push_back(TPluginValue{pvInteger, 0, id, 0, nullptr, nullptr, 0});
            values.push_back(TPluginValue{pvText, 0, 0, 0, texts.back().constData(), nullptr, texts.back().size()});
        }
        return values;
    };
    // Reads the table through the same query and transaction, so it sees rows that are not
    // committed yet. It then puts the INSERT text back, because the next case runs the query
    // without setting it again.
    auto stored = [&] {
        QStringList out;
        Host.HostSetQuerySQL(q, "SELECT ID, NOTE FROM BLOCK_T ORDER BY ID");
        if (!Host.HostExecQuery(q))
            return QStringList{QStringLiteral("select failed")};
        for (; !Host.HostIsEof(q); Host.HostNextRow(q)) {
            TPluginValue id{}, note{};
            Host.HostGetFieldValue(q, 0, &id);
            Host.HostGetFieldValue(q, 1, &note);
            out << QString::number(id.AsInteger) + u'=' + QString::fromUtf8(note.Text);
        }
        Host.HostCloseQuery(q);
        Host.HostSetQuerySQL(q, "INSERT INTO BLOCK_T (ID, NOTE) VALUES (:ID, :NOTE)");
        return out;
    };
    // The answer is the number of rows that ran before the failure. For 6, 7, 3, 8 it is 2: rows 6
    // and 7 stay, 3 breaks the constraint, and 8 is never tried although it is valid. An empty
    // block answers 0 just as a failing first row does; only the reason tells them apart.
    const struct {
        const char* what;
        std::vector<int> ids;
        int32_t answer;
        bool reason;
        QStringList rows;
    } cases[] = {
        {"all rows run", {1, 2, 4, 5}, 4, false, {"1=n1", "2=n2", "4=n4", "5=n5"}},
        {"the third row fails", {6, 7, 3, 8}, 2, true, {"6=n6", "7=n7"}},
        {"the first row fails", {3, 9}, 0, true, {}},
        {"no rows", {}, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QByteArray> texts;
        const std::vector<TPluginValue> values = rowsOf(c.ids, texts);
        EXPECT_EQ(Host.HostExecQueryRows(q, int32_t(c.ids.size()), 2, codes, values.data()), c.answer);
        // Fetched before stored() sends further statements through the host.
        const char* reason = Host.HostGetLastError();
        EXPECT_EQ(reason != nullptr, c.reason);
        if (reason && c.reason) {
            EXPECT_TRUE(QByteArray(reason).contains("NO_THREE")) << reason;
        }
        EXPECT_EQ(stored(), c.rows) << "the rows that ran are in the transaction";
        // Takes back the rows of this case, so the next one starts with an empty table; the table
        // itself was committed earlier.
        Host.HostRollbackTransaction(tr);
    }
    // A wrong call answers -1, which keeps it apart from 0, no row ran. The values pointer is null
    // in all three calls, so each has to be refused before a value is read.
    EXPECT_EQ(Host.HostExecQueryRows(nullptr, 1, 2, codes, nullptr), -1);
    EXPECT_EQ(Host.HostExecQueryRows(q, 1, 3, codes, nullptr), -1) << "more values than parameters";
    EXPECT_EQ(Host.HostExecQueryRows(q, -1, 2, codes, nullptr), -1);
    Host.HostFreeQuery(q);
    Host.HostFreeTransaction(tr);
    // The failing rows were reported by the answer and HostGetLastError; at the end nothing is
    // left over in the list of kept errors.
    EXPECT_TRUE(TakePluginHostErrors().isEmpty());
    EXPECT_TRUE(PluginErrors.isEmpty());
}

// Routines 17 and 18 roll back in the host's wait for the server: with the network silent the
// program keeps answering, the waiting panel offers Cancel, and Cancel ends the call within
// its bound.
TEST_F(LivePluginHost, RollbackAndFreeOnASilentServerWaitWithCancel)
{
    const struct {
        const char* what;
        bool free; // routine 18; else 17
    } cases[] = {{"rollback", false}, {"free", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own proxy and database, since a cancelled call can cost the
        // attachment.
        TTcpProxy proxy;
        const int db = CreateConnectedThrough(proxy, c.free ? "plugin_silent_free" : "plugin_silent_rollback");
        ASSERT_GE(db, 0);
        void* tr = Host.HostCreateTransaction(db, "");
        void* q = Host.HostCreateQuery(db, tr);
        // Gives the transaction a change on the server, so ending it needs the server's answer,
        // and the count at the end can show whether the row was kept.
        Host.HostSetQuerySQL(q, "INSERT INTO T VALUES (1)");
        ASSERT_TRUE(Host.HostExecQuery(q));
        ExpectCancelledWithinTheBound(CallOnASilentNetwork(proxy, [&] {
            if (c.free)
                Host.HostFreeTransaction(tr);
            else
                Host.HostRollbackTransaction(tr);
        }));
        // The network is back by now: CallOnASilentNetwork restores it before it returns. In the
        // free case the transaction is already gone, so only the query is left to release here.
        Host.HostFreeQuery(q);
        if (!c.free)
            Host.HostFreeTransaction(tr);
        // Errors from the cancelled call and the cleanup are expected and dropped; a dialog, which
        // would land in PluginErrors, is not.
        TakePluginHostErrors();
        EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join(QLatin1Char('|')).toStdString();
        QList<QStringList> rows;
        // Reader has its own attachment that bypasses the proxy, so it works whatever became of
        // the cancelled connection, and it sees committed rows only.
        ASSERT_TRUE(Reader->query(QStringLiteral("SELECT COUNT(*) FROM T"), &rows)) << Reader->error().toStdString();
        EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("0")}})) << "nothing committed";
    }
}

// Routines 33 and 34 close the query's cursor (33 also frees its statement) in the host's wait
// for the server: with the network silent the program keeps answering, the waiting panel
// offers Cancel, and Cancel ends the call within its bound. (The client defers the close itself
// to its next packet; what waits is the rest of the batch of rows it has to read first. The
// network goes silent a few bytes into the first batch, so that rest is always outstanding:
// silenced after the first row, the batch could already have arrived whole.)
TEST_F(LivePluginHost, ClosingAQueryOnASilentServerWaitsWithCancel)
{
    const struct {
        const char* what;
        const char* alias;
        bool close; // routine 34; else 33
    } cases[] = {{"free", "plugin_silent_free_query", false}, {"close", "plugin_silent_close_query", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTcpProxy proxy;
        const int db = CreateConnectedThrough(proxy, c.alias);
        ASSERT_GE(db, 0);
        void* tr = Host.HostCreateTransaction(db, "");
        void* q = Host.HostCreateQuery(db, tr);
        // Joining the table to itself without a condition gives the cube of its row count: 50
        // relations would make 125,000 rows, far more than one batch holds.
        Host.HostSetQuerySQL(
            q, "SELECT A.RDB$RELATION_ID FROM RDB$RELATIONS A, RDB$RELATIONS B, RDB$RELATIONS C");
        ASSERT_TRUE(Host.HostExecQuery(q));
        // Set between the execute and the first look at the rows: the execute's answer gets
        // through, and the silence falls into the first batch, of which HostIsEof still needs the
        // first row.
        proxy.SilenceAfterDown(256);
        ASSERT_FALSE(Host.HostIsEof(q));
        ExpectCancelledWithinTheBound(CallOnASilentNetwork(proxy, [&] {
            if (c.close)
                Host.HostCloseQuery(q);
            else
                Host.HostFreeQuery(q);
        }));
        Host.HostFreeQuery(q);
        Host.HostFreeTransaction(tr);
        TakePluginHostErrors();
        EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join(QLatin1Char('|')).toStdString();
    }
}

// Routine 29 fetches past the client's batch of rows, and routines 26 and 27 read a BLOB's
// segments, in the host's wait for the server: with the network silent the waiting panel
// offers Cancel, Cancel ends the call within its bound, and the routine fails with an error
// kept (not a silent end of rows or an empty value).
TEST_F(LivePluginHost, FetchingRowsAndReadingBlobsOnASilentServerWaitWithCancel)
{
    enum TCall { NextRow, ValueByIndex, ValueByName };
    // The join needs many rows, so that the client's batch runs out and another has to be fetched.
    // The BLOB statements give one row, as RDB$DATABASE holds just one; there the wait comes from
    // reading the value.
    const struct {
        const char* what;
        const char* alias;
        const char* sql;
        TCall call;
    } cases[] = {
        {"next row", "plugin_silent_next_row",
         "SELECT A.RDB$RELATION_ID FROM RDB$RELATIONS A, RDB$RELATIONS B, RDB$RELATIONS C", NextRow},
        {"text blob by index", "plugin_silent_blob_index",
         "SELECT CAST('some text' AS BLOB SUB_TYPE TEXT) AS B FROM RDB$DATABASE", ValueByIndex},
        {"binary blob by name", "plugin_silent_blob_name",
         "SELECT CAST('some bytes' AS BLOB SUB_TYPE BINARY) AS B FROM RDB$DATABASE", ValueByName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTcpProxy proxy;
        const int db = CreateConnectedThrough(proxy, c.alias);
        ASSERT_GE(db, 0);
        void* tr = Host.HostCreateTransaction(db, "");
        void* q = Host.HostCreateQuery(db, tr);
        Host.HostSetQuerySQL(q, c.sql);
        ASSERT_TRUE(Host.HostExecQuery(q));
        // Brings the first row in while the network still works, so that the silent part below
        // covers only the next batch or the contents of the BLOB.
        ASSERT_FALSE(Host.HostIsEof(q));
        // Starts as true, so the check below also fails if the call never sets it.
        bool answered = true;
        ExpectCancelledWithinTheBound(CallOnASilentNetwork(proxy, [&] {
            TPluginValue value{};
            switch (c.call) {
            case NextRow:
                // The rows the client holds come at once; the next batch waits for the server.
                while (Host.HostNextRow(q)) {
                }
                // The loop ends only on a false answer, which a plain end of rows would give as
                // well. For this case it is the kept error checked below that proves a failure.
                answered = false;
                break;
            case ValueByIndex:
                answered = Host.HostGetFieldValue(q, 0, &value) != 0;
                break;
            case ValueByName:
                answered = Host.HostGetFieldValueByName(q, "B", &value) != 0;
                break;
            }
        }));
        EXPECT_FALSE(answered);
        // The cancel, or the error of the dropped attachment, is kept for the plug-in.
        EXPECT_FALSE(TakePluginHostErrors().isEmpty());
        Host.HostFreeQuery(q);
        Host.HostFreeTransaction(tr);
        // Freeing the query and the transaction on a broken attachment may leave errors of its
        // own; they must not reach a later check.
        TakePluginHostErrors();
        EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join(QLatin1Char('|')).toStdString();
    }
}

// Routine 22 answers a cancel only when the statement did not finish: a Cancel clicked while
// the wait holds after the statement ran leaves the statement's answer and its row; one that
// stops a running statement fails the routine.
TEST_F(LivePluginHost, ExecQueryAnswersACancelOnlyWhenTheStatementDidNotFinish)
{
    // In the first case the row is already inserted when Cancel is clicked, so the answer stays 1
    // and one row is counted. In the second the counting loop keeps the statement busy long enough
    // to be cancelled; the INSERT behind it is never reached, and the count is 0.
    const struct {
        const char* what;
        const char* alias;
        const char* sql;
        bool holdAfterTheRun;
        TPluginBool answer;
        const char* rows;
    } cases[] = {
        {"after the run", "plugin_cancel_after_run", "INSERT INTO T VALUES (1)", true, 1, "1"},
        {"during the run", "plugin_cancel_during_run",
         "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000000000) DO I = I + 1; "
         "INSERT INTO T VALUES (2); END",
         false, 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The detach argument is left out, so Reader stays attached for the count at the end.
        const int db =
            LivePluginHostFixture::CreateDatabase(c.alias, 3, {QStringLiteral("CREATE TABLE T (X INTEGER)")});
        ASSERT_GE(db, 0);
        ASSERT_EQ(Host.HostConnectDatabase(db), 0);
        // The worker holds after the statement until the panel's Cancel was clicked.
        std::mutex lock;
        std::condition_variable clickedSignal;
        bool clicked = false;
        if (c.holdAfterTheRun)
            PluginStatementRanHook = [&] {
                std::unique_lock<std::mutex> held(lock);
                // The predicate covers a click that comes before the wait begins, which would
                // otherwise be missed. The 60 seconds end the wait if no click comes at all, and
                // the check of cancel.Clicked then fails.
                clickedSignal.wait_for(held, std::chrono::seconds(60), [&] { return clicked; });
            };
        // The hook refers to locals of this pass, so it has to be gone before they are, however
        // the block is left. The guard is declared after them and therefore runs first.
        const auto unhook = qScopeGuard([] { PluginStatementRanHook = nullptr; });
        void* tr = Host.HostCreateTransaction(db, "");
        void* q = Host.HostCreateQuery(db, tr);
        Host.HostSetQuerySQL(q, c.sql);
        // With no condition given, the click comes as soon as the panel shows its Cancel. The flag
        // is set under the mutex, so the waiting worker cannot miss the change.
        TServerWaitCancel cancel({}, [&] {
            const std::lock_guard<std::mutex> held(lock);
            clicked = true;
            clickedSignal.notify_all();
        });
        const TPluginBool answer = Host.HostExecQuery(q);
        cancel.Stop();
        PluginStatementRanHook = nullptr;
        EXPECT_TRUE(cancel.Clicked);
        EXPECT_EQ(answer, c.answer);
        // Read straight after the execute, before the commit below can change what the last error
        // is.
        const char* latest = Host.HostGetLastError();
        if (c.answer)
            EXPECT_EQ(latest, nullptr) << latest;
        else
            EXPECT_NE(latest, nullptr);
        // Runs after a cancelled statement too: the cancel must not carry over to the next call,
        // and the commit makes visible to Reader whatever the statement left behind.
        Host.HostCommitTransaction(tr);
        const char* afterCommit = Host.HostGetLastError();
        EXPECT_EQ(afterCommit, nullptr) << "the commit after the cancel: " << afterCommit;
        Host.HostFreeQuery(q);
        Host.HostFreeTransaction(tr);
        EXPECT_TRUE(TakePluginHostErrors().isEmpty());
        EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join(QLatin1Char('|')).toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(Reader->query(QStringLiteral("SELECT COUNT(*) FROM T"), &rows)) << Reader->error().toStdString();
        EXPECT_EQ(rows, (QList<QStringList>{{QString::fromLatin1(c.rows)}}));
    }
}

// Loads a plug-in library and lets it work through the host routines on its own; what it saw comes
// back as a text file that is compared as a whole.
TEST_F(LivePluginHost, TheFixtureReadsTheDatabasesThroughTheBlock)
{
    // Registered but never connected, so the library has to report two databases and still find
    // the connected one.
    ASSERT_GE(CreateDatabase("plugin_idle", 3), 0);
    const int db = CreateDatabase("plugin_run", 3);
    ASSERT_GE(db, 0);
    ASSERT_EQ(Host.HostConnectDatabase(db), 0);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // The library gets its output path and statement from the environment. Both are set before
    // Execute and removed right after it, so that later tests in this process do not inherit them.
    qputenv("HARLOCK_PLUGIN_FIXTURE_OUT", out.toLocal8Bit());
    qputenv("HARLOCK_PLUGIN_FIXTURE_SQL", "SELECT ID FROM ORDERS_T ORDER BY ID");
    TIBPluginManager manager;
    ASSERT_TRUE(manager.RegisterLibrary(QStringLiteral(HARLOCK_PLUGIN_FIXTURE_DIR "/plugin_fixture_plain.so")));
    QWidget owner;
    EXPECT_TRUE(manager.Execute(&owner, -1, {}, 0));
    qunsetenv("HARLOCK_PLUGIN_FIXTURE_OUT");
    qunsetenv("HARLOCK_PLUGIN_FIXTURE_SQL");
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The two row lines are the IDs of the rows that CreateDatabase inserted, in the order the
    // statement asks for.
    EXPECT_EQ(file.readAll(), QByteArray("databases 2\nconnected plugin_run\nrow 1\nrow 2\n"));
    EXPECT_TRUE(PluginErrors.isEmpty()) << PluginErrors.join(QLatin1Char('|')).toStdString();
}

} // namespace
