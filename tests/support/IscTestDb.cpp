/*
 * Runs SQL on a Firebird file through the plain ISC client calls and hands the results back as
 * text, so that tests can compare strings. A database handle is opened by create or attach, and
 * the statement methods work on that handle until detach or drop clears it. They start a
 * transaction of their own and end it before returning, so nothing stays open between calls.
 * Queries are prepared into an XSQLDA, fetched row by row and turned to text by one converter. A
 * false return goes with the server's message, which check collects into the error text.
 */
#include "tests/support/IscTestDb.h"

#include "tests/support/FbTestEnv.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace harlock::test {

namespace {

// CREATE DATABASE takes its path, user and password as SQL literals, so an inner quote has to be
// doubled: o'hara becomes 'o''hara'.
QByteArray quoted(const QString& text)
{
    QByteArray s = text.toUtf8();
    s.replace('\'', "''");
    return '\'' + s + '\'';
}

// The descriptor comes from calloc, so it must go back through free and not delete.
struct SqldaDeleter {
    void operator()(XSQLDA* p) const { std::free(p); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

Sqlda newSqlda(int n)
{
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    // The server reads version and sqln before it fills anything in; sqln tells it how many column
    // slots the block has room for.
    p->version = SQLDA_VERSION1;
    p->sqln = static_cast<short>(n);
    return Sqlda(p);
}

// Allocates and prepares the statement and describes its output columns into out.
bool prepareDescribed(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr,
                      isc_stmt_handle* stmt, const QByteArray& text, int dialect, Sqlda& out)
{
    // On failure the statement may already be allocated. It is left in stmt for the caller, who
    // drops it in its own cleanup.
    if (isc_dsql_allocate_statement(status, db, stmt))
        return false;
    if (isc_dsql_prepare(status, tr, stmt, 0, text.constData(), static_cast<unsigned short>(dialect),
                         out.get()))
        return false;
    // sqld is the real column count even when it exceeds the room given. Callers pass one slot, so
    // a three-column select comes back with sqld 3 and sqln 1, and is described again into a block
    // of three. The old block is freed here, so pointers into out must be taken after this call.
    if (out->sqld > out->sqln) {
        const int n = out->sqld;
        out = newSqlda(n);
        if (isc_dsql_describe(status, stmt, 1, out.get()))
            return false;
    }
    return true;
}

// Gives a null QString for SQL NULL. Blobs are read through the handles passed in, so the
// transaction that fetched the row must still be open. Text is decoded as UTF-8, which the
// connection character set has to match.
QString valueText(const XSQLVAR& v, isc_db_handle* db, isc_tr_handle* tr)
{
    // The low bit of sqltype marks a nullable column, and the indicator counts just for those. It
    // is masked off below so that the switch sees the bare type.
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return QString();
    const int type = v.sqltype & ~1;
    auto scaled = [&](qint64 n) {
        if (v.sqlscale >= 0)
            return QString::number(n);
        // A negative scale is the number of decimals. With n = -5 and scale -2, the digits 5 are
        // padded to 005, the point goes in at 3 - 2 = 1, and the result is -0.05. The sign is set
        // aside first so that the zero padding does not land in front of it.
        QString digits = QString::number(n < 0 ? -n : n).rightJustified(1 - v.sqlscale, '0');
        digits.insert(digits.size() + v.sqlscale, QLatin1Char('.'));
        return (n < 0 ? QStringLiteral("-") : QString()) + digits;
    };
    switch (type) {
    case SQL_TEXT:
        // CHAR values arrive padded with blanks to the column length, and the padding is kept.
        return QString::fromUtf8(v.sqldata, v.sqllen);
    case SQL_VARYING:
        // A VARCHAR buffer starts with a two-byte length, followed by the characters.
        return QString::fromUtf8(v.sqldata + 2, *reinterpret_cast<short*>(v.sqldata));
    case SQL_SHORT:
        return scaled(*reinterpret_cast<short*>(v.sqldata));
    case SQL_LONG:
        return scaled(*reinterpret_cast<ISC_LONG*>(v.sqldata));
    case SQL_INT64:
        return scaled(*reinterpret_cast<ISC_INT64*>(v.sqldata));
    case SQL_FLOAT:
        return QString::number(*reinterpret_cast<float*>(v.sqldata));
    case SQL_DOUBLE:
        // Seventeen digits let a double survive the trip through text, so 0.1 reads
        // 0.10000000000000001.
        return QString::number(*reinterpret_cast<double*>(v.sqldata), 'g', 17);
    case SQL_BOOLEAN:
        return *reinterpret_cast<unsigned char*>(v.sqldata) ? QStringLiteral("TRUE")
                                                             : QStringLiteral("FALSE");
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP: {
        struct tm t{};
        char buf[64];
        if (type == SQL_TYPE_DATE) {
            isc_decode_sql_date(reinterpret_cast<ISC_DATE*>(v.sqldata), &t);
            std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
            return QString::fromLatin1(buf);
        }
        unsigned frac = 0;
        if (type == SQL_TYPE_TIME) {
            isc_decode_sql_time(reinterpret_cast<ISC_TIME*>(v.sqldata), &t);
            // ISC_TIME counts ten-thousandths of a second and struct tm has no place for the
            // fraction, so it is taken from the raw value: 450050250 is 12:30:05 with remainder
            // 250, printed as .0250.
            frac = *reinterpret_cast<ISC_TIME*>(v.sqldata) % 10000;
            std::strftime(buf, sizeof buf, "%H:%M:%S", &t);
        } else {
            auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(v.sqldata);
            isc_decode_timestamp(ts, &t);
            frac = ts->timestamp_time % 10000;
            std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &t);
        }
        return QString::fromLatin1(buf) + QStringLiteral(".%1").arg(frac, 4, 10, QLatin1Char('0'));
    }
    case SQL_BLOB: {
        ISC_STATUS_ARRAY st{};
        isc_blob_handle blob = 0;
        auto* id = reinterpret_cast<ISC_QUAD*>(v.sqldata);
        if (isc_open_blob2(st, db, tr, &blob, id, 0, nullptr))
            return QString();
        QByteArray data;
        char seg[8192];
        unsigned short len = 0;
        for (;;) {
            const ISC_STATUS rc = isc_get_segment(st, &blob, &len, sizeof seg, seg);
            // isc_segment means the segment is longer than the buffer and this piece is valid, so
            // the loop goes on for the rest. Other non-zero codes, the end of the blob among them,
            // stop it.
            if (rc != 0 && rc != isc_segment)
                break;
            data.append(seg, len);
        }
        isc_close_blob(st, &blob);
        return QString::fromUtf8(data);
    }
    default:
        return QStringLiteral("<type %1>").arg(type);
    }
}

} // namespace

IscTestDb::~IscTestDb()
{
    detach();
}

bool IscTestDb::check(const ISC_STATUS* status)
{
    // An error vector starts with 1 followed by a non-zero code; a vector holding just a warning
    // passes as success. Success leaves the earlier error text in place.
    if (!(status[0] == 1 && status[1]))
        return true;
    FError.clear();
    char buffer[1024];
    const ISC_STATUS* vector = status;
    // fb_interpret moves the vector pointer on at each call and returns 0 at the end, which yields
    // one line per message.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0) {
        if (!FError.isEmpty())
            FError += QLatin1Char('\n');
        FError += QString::fromUtf8(buffer);
    }
    return false;
}

bool IscTestDb::create(const QString& connection, const QString& charset, int dialect)
{
    const FbTestEnv& env = FbTestEnv::get();
    detach();
    // Kept for exec, query, describe and plan; attach does not change it.
    FDialect = dialect;
    QByteArray sql = "CREATE DATABASE " + quoted(connection);
    // A host:path connection needs the login in the statement, while a path starting with a slash
    // is created without it.
    if (connection.contains(QLatin1Char(':')) && !connection.startsWith(QLatin1Char('/')))
        sql += " USER " + quoted(env.user) + " PASSWORD " + quoted(env.password);
    sql += " PAGE_SIZE 8192 DEFAULT CHARACTER SET " + charset.toLatin1();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    // No database exists yet, so both handles go in as zero and the call fills FDb with the new
    // attachment.
    isc_dsql_execute_immediate(status, &FDb, &tr, 0, sql.constData(),
                               static_cast<unsigned short>(dialect), nullptr);
    if (!check(status))
        return false;
    // Reattach with the wanted connection character set.
    detach();
    return attach(connection, charset);
}

bool IscTestDb::attach(const QString& connection, const QString& charset)
{
    const FbTestEnv& env = FbTestEnv::get();
    detach();
    std::vector<char> dpb{isc_dpb_version1};
    // Each parameter is a tag byte, a length byte and the value without a terminator, so a
    // six-letter user name takes eight bytes.
    auto add = [&](char tag, const QByteArray& value) {
        dpb.push_back(tag);
        dpb.push_back(static_cast<char>(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    };
    add(isc_dpb_user_name, env.user.toUtf8());
    add(isc_dpb_password, env.password.toUtf8());
    add(isc_dpb_lc_ctype, charset.toLatin1());
    const QByteArray name = connection.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_attach_database(status, 0, name.constData(), &FDb, static_cast<short>(dpb.size()),
                        dpb.data());
    return check(status);
}

// May be called at any time, also twice: the handle is zeroed whatever the server answers, and a
// zero handle is skipped.
void IscTestDb::detach()
{
    if (FDb) {
        ISC_STATUS_ARRAY status{};
        isc_detach_database(status, &FDb);
        FDb = 0;
    }
}

bool IscTestDb::drop()
{
    ISC_STATUS_ARRAY status{};
    isc_drop_database(status, &FDb);
    // After a failed drop the handle is kept, so the destructor can still detach.
    if (!check(status))
        return false;
    FDb = 0;
    return true;
}

bool IscTestDb::exec(const QString& sql)
{
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &FDb, 0, nullptr))
        return check(status);
    const QByteArray text = sql.toUtf8();
    isc_dsql_execute_immediate(status, &FDb, &tr, 0, text.constData(),
                               static_cast<unsigned short>(FDialect), nullptr);
    if (!check(status)) {
        // The rollback gets a status vector of its own.
        ISC_STATUS_ARRAY ignored{};
        isc_rollback_transaction(ignored, &tr);
        return false;
    }
    // Deferred work can still fail at commit, so its status decides the result too.
    isc_commit_transaction(status, &tr);
    return check(status);
}

// Tells whether another attachment is running a statement whose text contains the fragment, case
// ignored. Firebird freezes the monitoring tables for a transaction's length; query opens a new
// one per call, so polling sees fresh state. A failed query also answers false.
bool IscTestDb::othersRun(const QString& fragment)
{
    QString quoted = fragment;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QList<QStringList> rows;
    return query(QStringLiteral("select count(*) from mon$statements where mon$state = 1 and "
                                "mon$attachment_id <> current_connection and "
                                "mon$sql_text containing '%1'")
                     .arg(quoted),
                 &rows) &&
           !rows.isEmpty() && rows.first().value(0).trimmed().toInt() > 0;
}

bool IscTestDb::query(const QString& sql, QList<QStringList>* rows)
{
    rows->clear();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &FDb, 0, nullptr))
        return check(status);
    isc_stmt_handle stmt = 0;
    bool ok = false;
    Sqlda out = newSqlda(1);
    const QByteArray text = sql.toUtf8();
    do {
        if (!prepareDescribed(status, &FDb, &tr, &stmt, text, FDialect, out))
            break;
        // Sized once before the addresses are taken, since the descriptor points into these
        // vectors during every fetch.
        std::vector<std::vector<char>> buffers(out->sqld);
        std::vector<short> nulls(out->sqld);
        for (int i = 0; i < out->sqld; ++i) {
            XSQLVAR& v = out->sqlvar[i];
            // The extra bytes hold the length prefix of a VARCHAR: 40 bytes of text need 42, and
            // 48 are reserved.
            buffers[i].resize(v.sqllen + 8);
            v.sqldata = buffers[i].data();
            v.sqlind = &nulls[i];
        }
        if (isc_dsql_execute(status, &tr, &stmt, 1, nullptr))
            break;
        // A statement without output columns has done its work by now and has no cursor to fetch
        // from; it succeeds with no rows.
        if (out->sqld == 0) {
            ok = true;
            break;
        }
        ISC_STATUS rc;
        while ((rc = isc_dsql_fetch(status, &stmt, 1, out.get())) == 0) {
            QStringList row;
            for (int i = 0; i < out->sqld; ++i)
                row << valueText(out->sqlvar[i], &FDb, &tr);
            rows->append(row);
        }
        // Fetch returns 100 at the end of the cursor; another non-zero code is an error, and the
        // rows read before it stay in the list.
        ok = rc == 100;
    } while (false);
    // The message is taken before the cleanup, which writes to a separate vector.
    if (!ok)
        check(status);
    ISC_STATUS_ARRAY ignored{};
    if (stmt)
        isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
    if (ok)
        isc_commit_transaction(ignored, &tr);
    else
        isc_rollback_transaction(ignored, &tr);
    return ok;
}

// Prepares the statement without executing it and gives type/subtype/length/scale per column, the
// nullable bit removed. A NUMERIC(9,2) column reads 496/1/4/-2.
bool IscTestDb::describe(const QString& sql, QStringList* columns)
{
    columns->clear();
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &FDb, 0, nullptr))
        return check(status);
    isc_stmt_handle stmt = 0;
    bool ok = false;
    Sqlda out = newSqlda(1);
    const QByteArray text = sql.toUtf8();
    do {
        if (!prepareDescribed(status, &FDb, &tr, &stmt, text, FDialect, out))
            break;
        for (int i = 0; i < out->sqld; ++i) {
            const XSQLVAR& v = out->sqlvar[i];
            *columns << QStringLiteral("%1/%2/%3/%4").arg(v.sqltype & ~1).arg(v.sqlsubtype).arg(v.sqllen).arg(v.sqlscale);
        }
        ok = true;
    } while (false);
    if (!ok)
        check(status);
    ISC_STATUS_ARRAY ignored{};
    if (stmt)
        isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
    // Nothing was executed, so there is nothing to commit.
    isc_rollback_transaction(ignored, &tr);
    return ok;
}

bool IscTestDb::plan(const QString& sql, QString* plan)
{
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &FDb, 0, nullptr))
        return check(status);
    isc_stmt_handle stmt = 0;
    bool ok = false;
    const QByteArray text = sql.toUtf8();
    // The chain stops at the first call that fails, which leaves that call's status for check
    // below.
    if (!isc_dsql_allocate_statement(status, &FDb, &stmt) &&
        !isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(),
                          static_cast<unsigned short>(FDialect), nullptr)) {
        const char items[] = {isc_info_sql_get_plan};
        std::vector<char> buffer(65536);
        if (!isc_dsql_sql_info(status, &stmt, sizeof items, items,
                               static_cast<short>(buffer.size() - 1), buffer.data()) &&
            buffer[0] == isc_info_sql_get_plan) {
            // The reply is the item byte, a two-byte length with the low byte first, then the
            // text, which therefore starts at offset 3.
            const int len = isc_vax_integer(buffer.data() + 1, 2);
            *plan = QString::fromUtf8(buffer.data() + 3, len).trimmed();
            ok = true;
        }
    }
    if (!ok)
        check(status);
    ISC_STATUS_ARRAY ignored{};
    if (stmt)
        isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
    isc_rollback_transaction(ignored, &tr);
    return ok;
}

} // namespace harlock::test
