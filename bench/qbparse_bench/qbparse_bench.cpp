// qbparse_bench DB [COUNT]
// Makes COUNT statements (10,000 unless given) from the query builder's corpus
// templates, parses each and writes it back in the InterBase/Firebird dialect, and
// prepares the same statements with bare isc_dsql_prepare calls on DB (an employee
// example database; built there with isql-fb when DB cannot be attached). Prints µs
// per statement for both at 1,000 and at COUNT, and the parse and write time of a
// SELECT joining 50 and 200 tables.
#include "sqlparse/qb/QBIBParser.h"
#include "tests/support/QBCorpus.h"
#include "tests/support/QBHeadlessBuilder.h"

#include <ibase.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace harlock;

namespace {

// Times two treatments of the same SQL texts, the query builder's parse and write against a server
// prepare, and prints how they compare. main gathers the templates, attaches, runs one short
// warming round per side and then measures both at a small and the full count, ending with long
// joins that only the builder sees. Both sides get their texts from statement(), so number n means
// the same SQL on each. The template list must not be empty, since statement() divides by its
// size.
std::unique_ptr<TQBSelectParser> newParser()
{
    return std::make_unique<TQBIBSelectParser>();
}

// After the version byte each parameter is a tag, one length byte and the value: "UTF8" goes in as
// its tag, 4 and the four letters. The single length byte limits a value to 255 bytes.
QByteArray dpb()
{
    QByteArray p;
    p.append(char(isc_dpb_version1));
    auto add = [&p](char tag, const QByteArray& value) {
        p.append(tag);
        p.append(char(value.size()));
        p.append(value);
    };
    add(char(isc_dpb_user_name), qgetenv("ISC_USER"));
    add(char(isc_dpb_password), qgetenv("ISC_PASSWORD"));
    // The connection character set has to match the toUtf8() texts that prepareUs sends.
    add(char(isc_dpb_lc_ctype), "UTF8");
    return p;
}

// fb_interpret moves s along the status vector, one message per call, and returns 0 at its end. It
// works on a copy of the pointer, so the caller's vector can be read again.
QString statusText(const ISC_STATUS* status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS* s = status;
    while (fb_interpret(buffer, sizeof buffer, &s))
        text += QString::fromLocal8Bit(buffer) + u' ';
    return text.trimmed();
}

// Fills error only on failure. The handle must be zero on entry, as it is in main, or the client
// library refuses the attach.
bool attach(const QString& db, isc_db_handle* handle, QString* error)
{
    ISC_STATUS_ARRAY status{};
    const QByteArray name = db.toUtf8();
    const QByteArray params = dpb();
    if (isc_attach_database(status, short(name.size()), name.constData(), handle, short(params.size()),
                            params.constData())) {
        *error = statusText(status);
        return false;
    }
    return true;
}

// The templates: the corpus statements that the server runs in dialect 3 and the
// parser reads whole (no UNION member, no derived table).
QStringList templates()
{
    QStringList list;
    for (const TQBCorpusStatement& s :
         LoadQBCorpus(QStringLiteral(HARLOCK_SOURCE_DIR "/tests/data/querybuilder/statements.sql"))) {
        if (!s.Live || s.Dialect != 3)
            continue;
        // A new builder for each statement, so a text that throws halfway leaves nothing behind
        // for the next one.
        TQBHeadlessBuilder builder(newParser);
        try {
            builder.SetSQL(s.Text);
        } catch (const std::exception&) {
            // A text the parser rejects is dropped here because parseWriteUs has no handler of its
            // own.
            continue;
        }
        if (!builder.HasMembersOrDerived())
            list << s.Text;
    }
    for (const TQBCorpusStatement& s : EmployeeQueries(EmployeeScriptPath()))
        if (s.Live)
            list << s.Text;
    return list;
}

// Statement n: a template with its numbers of two digits or more varied (a column
// position after ORDER BY stays).
QString statement(const QStringList& list, int n)
{
    // The word boundaries keep digits inside a name, as in T10, from matching. A single digit or a
    // number with a leading zero stays too, while the 25 in 1.25 does match.
    static const QRegularExpression number(QStringLiteral("\\b([1-9][0-9]+)\\b"));
    QString text = list[n % list.size()];
    // The shift grows by one with each pass over the list and wraps after seven. With 40
    // templates, n = 85 takes template 5 with shift 85 / 40 % 7 = 2, so 100 in it becomes 102; n =
    // 280 is template 0 unchanged again.
    const int shift = n / int(list.size()) % 7;
    if (shift == 0)
        return text;
    QString result;
    qsizetype last = 0;
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one; what follows the last match is
        // added at the return.
        result += text.mid(last, m.capturedStart() - last);
        result += QString::number(m.captured(1).toLongLong() + shift);
        last = m.capturedEnd();
    }
    return result + text.mid(last);
}

// µs per statement of parse and write over the first count statements.
double parseWriteUs(const QStringList& list, int count, qsizetype* written)
{
    // One builder serves the whole run, so each SetSQL has to replace the statement before it.
    // Making the text falls inside the timed loop here.
    TQBHeadlessBuilder builder(newParser);
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < count; ++n) {
        builder.SetSQL(statement(list, n));
        *written += builder.MainParser()->GetSQL().size();
    }
    return double(timer.nsecsElapsed()) / 1e3 / count;
}

// Gives the mean µs of a prepare, or -1 when no transaction can be started. Failures are added to
// the counter, which is never reset here.
double prepareUs(isc_db_handle* db, const QStringList& list, int count, int* failed)
{
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, db, 0, nullptr)) {
        std::fprintf(stderr, "%s\n", qPrintable(statusText(status)));
        return -1;
    }
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, db, &stmt);
    std::vector<QByteArray> texts;
    texts.reserve(size_t(count));
    // All texts are made and encoded before the clock starts, so the loop below times the client
    // call alone.
    for (int n = 0; n < count; ++n)
        texts.push_back(statement(list, n).toUtf8());
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < count; ++n) {
        // Length 0 means the text is null-terminated, 3 is the SQL dialect, and the null
        // descriptor asks for no column description. Preparing again on the same handle replaces
        // the earlier statement. A failure is counted and the loop goes on.
        if (isc_dsql_prepare(status, &tr, &stmt, 0, texts[size_t(n)].constData(), 3, nullptr))
            ++*failed;
    }
    const double us = double(timer.nsecsElapsed()) / 1e3 / count;
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_rollback_transaction(status, &tr);
    return us;
}

// Each table joins the one before it, and every third join is a LEFT one: t = 3 gives LEFT JOIN T3
// ON T2.ID = T3.PID. joinOf(50) therefore holds 49 joins.
QString joinOf(int tables)
{
    QString text = QStringLiteral("SELECT T0.ID, T0.NAME FROM T0");
    for (int t = 1; t < tables; ++t)
        text += QStringLiteral(" %1 JOIN T%2 ON T%3.ID = T%2.PID").arg(t % 3 == 0 ? QStringLiteral("LEFT") : QStringLiteral("INNER")).arg(t).arg(t - 1);
    return text + QStringLiteral(" WHERE T0.ID > 5 ORDER BY T0.NAME");
}

// The mean of five rounds with one builder; the text is made before the clock starts.
double joinMs(int tables)
{
    const QString text = joinOf(tables);
    TQBHeadlessBuilder builder(newParser);
    QElapsedTimer timer;
    timer.start();
    const int rounds = 5;
    for (int r = 0; r < rounds; ++r) {
        builder.SetSQL(text);
        builder.MainParser()->GetSQL();
    }
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DB [COUNT]\n", argv[0]);
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    const QStringList list = templates();
    if (list.isEmpty()) {
        std::fprintf(stderr, "no templates\n");
        return 1;
    }
    isc_db_handle db = 0;
    QString error;
    if (!attach(dbName, &db, &error)) {
        std::fprintf(stderr, "building the employee database at %s\n", qPrintable(dbName));
        const QString built = BuildEmployeeDatabase(
            dbName, {QStringLiteral("CREATE TABLE \"Mixed Case\" (\"Id\" INTEGER NOT NULL PRIMARY KEY, \"Name\" VARCHAR(20))")});
        // The second attach is tried only when the build returned an empty text. After a failed
        // build, error still holds the message of the first attach, and both are printed.
        if (!built.isEmpty() || !attach(dbName, &db, &error)) {
            std::fprintf(stderr, "%s %s\n", qPrintable(built), qPrintable(error));
            return 1;
        }
    }
    std::printf("templates: %lld\n", static_cast<long long>(list.size()));
    qsizetype written = 0;
    // With a COUNT below 1,000 both sizes are the same, and the scaling figure then compares two
    // equal runs.
    const int small = std::min(1000, count);
    // A first round warms the caches of both sides.
    parseWriteUs(list, std::min(200, count), &written);
    int failed = 0;
    prepareUs(&db, list, std::min(200, count), &failed);
    const double parseSmall = parseWriteUs(list, small, &written);
    const double parseAll = parseWriteUs(list, count, &written);
    // Drops the failures of the warming round.
    failed = 0;
    const double prepareSmall = prepareUs(&db, list, small, &failed);
    const double prepareAll = prepareUs(&db, list, count, &failed);
    std::printf("parse+write at %d: %.1f us per statement\n", small, parseSmall);
    std::printf("parse+write at %d: %.1f us per statement\n", count, parseAll);
    std::printf("isc_dsql_prepare at %d: %.1f us per statement\n", small, prepareSmall);
    std::printf("isc_dsql_prepare at %d: %.1f us per statement (%d failed)\n", count, prepareAll, failed);
    // The goals are only printed; a missed one does not change the exit status.
    std::printf("parse+write / prepare at %d: %.2f (goal <= 0.5)\n", count, parseAll / prepareAll);
    std::printf("parse+write at %d / at %d: %.2f (goal <= 1.2)\n", count, small, parseAll / parseSmall);
    const double join50 = joinMs(50);
    const double join200 = joinMs(200);
    std::printf("join of 50 tables: %.2f ms\n", join50);
    std::printf("join of 200 tables: %.2f ms\n", join200);
    std::printf("200 / 50 tables: %.1f (goal <= 20)\n", join200 / join50);
    ISC_STATUS_ARRAY status{};
    isc_detach_database(status, &db);
    return 0;
}
