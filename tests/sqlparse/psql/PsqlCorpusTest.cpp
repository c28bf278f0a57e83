// The analyzer against the server on a corpus of routines: what the server compiles is
// accepted, what has an undeclared or duplicate name is refused at the right place, and
// trigger type codes agree with RDB$TRIGGER_TYPE.
#include "sqlparse/script/PsqlContext.h"

#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// The directive is the text after the "--@ " marker. The line number is that of the directive,
// counted from 1 through the whole corpus file, and serves only to point a failure message at its
// item.
struct TCorpusItem {
    QString directive; // "setup", "ok" or "error ..."
    QString text;
    int fileLine = 0;
};

// A file that cannot be opened gives an empty list instead of an error. Both tests turn that into
// a failure: one wants at least 60 routines, the other asserts that the list is not empty.
QList<TCorpusItem> readCorpus()
{
    QFile file(QStringLiteral(HARLOCK_TEST_DATA_DIR "/sqlparse/psql_corpus.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<TCorpusItem> items;
    TCorpusItem current;
    QStringList lines;
    int lineNo = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        ++lineNo;
        // A line holding only "^" ends an item. Items are appended nowhere else, so text after the
        // last "^" in the file is dropped.
        if (line.trimmed() == QLatin1String("^")) {
            current.text = lines.join(QLatin1Char('\n')).trimmed();
            if (!current.text.isEmpty())
                items.append(current);
            current = TCorpusItem();
            lines.clear();
        } else if (line.startsWith(QLatin1String("--@ "))) {
            // Directive lines are kept out of the item's text and so do not shift its line
            // numbers. If an item has two of them, the later one counts.
            current.directive = line.mid(4).trimmed();
            current.fileLine = lineNo;
        } else {
            lines.append(line);
        }
    }
    return items;
}

// Prepares a statement without running it (an EXECUTE BLOCK's inputs need no values).
bool prepareOnServer(IscTestDb& db, const QString& text, QString* error)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = db.handle();
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    const QByteArray sql = text.toUtf8();
    // The calls return non-zero on failure, and the chain stops at the first one that fails. The
    // status vector therefore still holds that call's error, and handles not yet obtained stay 0
    // for the cleanup below. Length 0 tells the server to read the text up to its terminating
    // zero, and 3 is the SQL dialect.
    bool ok = !isc_start_transaction(status, &tr, 1, &handle, 0, nullptr) &&
              !isc_dsql_allocate_statement(status, &handle, &stmt) &&
              !isc_dsql_prepare(status, &tr, &stmt, 0, sql.constData(), 3, nullptr);
    if (!ok) {
        char buffer[1024];
        const ISC_STATUS* vector = status;
        // Each call yields one message and moves the pointer on, until it returns 0. The messages
        // are joined line by line because the position the caller looks for may be in any of them.
        while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
            *error += QString::fromUtf8(buffer) + QLatin1Char('\n');
    }
    // The cleanup has a status vector of its own and runs after the messages are read. It is
    // reached on success and failure alike, and the statement goes before its transaction.
    ISC_STATUS_ARRAY ignored{};
    if (stmt)
        isc_dsql_free_statement(ignored, &stmt, DSQL_drop);
    if (tr)
        isc_rollback_transaction(ignored, &tr);
    return ok;
}

// Everything but an EXECUTE BLOCK is really executed, so that later items can use the objects
// created and the trigger codes can be read back. The error must be emptied first because
// prepareOnServer appends to it.
bool runOnServer(IscTestDb& db, const QString& text, QString* error)
{
    error->clear();
    if (text.startsWith(QLatin1String("EXECUTE BLOCK")))
        return prepareOnServer(db, text, error);
    bool ok = db.exec(text);
    if (!ok)
        *error = db.error();
    return ok;
}

} // namespace

TEST(PsqlCorpus, CorpusIsLargeEnough)
{
    QList<TCorpusItem> items = readCorpus();
    int routines = 0;
    for (const TCorpusItem& item : items)
        if (item.directive != QLatin1String("setup"))
            ++routines;
    EXPECT_GE(routines, 60);
}

TEST(PsqlCorpus, AnalyzerAgreesWithTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb db;
    ASSERT_TRUE(db.create(env.remote(env.newDatabasePath("psqlcorpus"))))
        << db.error().toStdString();
    const QList<TCorpusItem> items = readCorpus();
    ASSERT_FALSE(items.isEmpty());
    static const QRegularExpression errorSpec(QStringLiteral("^error (.+) (\\d+):(\\d+)$"));
    static const QRegularExpression serverPos(QStringLiteral("line (\\d+), column (\\d+)"));
    int triggers = 0;
    // The items share one database and run in file order, so a routine may depend on setup
    // statements and accepted routines above it.
    for (const TCorpusItem& item : items) {
        const std::string where = "corpus line " + std::to_string(item.fileLine);
        if (item.directive == QLatin1String("setup")) {
            ASSERT_TRUE(db.exec(item.text)) << where << ": " << db.error().toStdString();
            continue;
        }
        auto ctx = CreateAndAnalyze(item.text);
        ASSERT_TRUE(ctx) << where;
        // With variable analysis off only syntax faults remain.
        TAnalyzeOptions syntaxOnly;
        syntaxOnly.VariableAnalysis = false;
        auto syntax = CreateAndAnalyze(item.text, -1, syntaxOnly);
        // The expected message tells the two classes of error apart. One that begins with "Syntax"
        // or "Precision" must be reported with variable analysis off as well; an error of any
        // other kind must disappear then.
        const bool syntaxFault = item.directive.startsWith(QLatin1String("error Syntax")) ||
                                 item.directive.startsWith(QLatin1String("error Precision"));
        EXPECT_EQ(syntax->ErrorText.isEmpty(), !syntaxFault)
            << where << ": " << syntax->ErrorText.toStdString();
        QString serverError;
        bool serverOk = runOnServer(db, item.text, &serverError);
        if (item.directive == QLatin1String("ok")) {
            EXPECT_TRUE(serverOk) << where << ": the server refused: " << serverError.toStdString();
            EXPECT_TRUE(ctx->ErrorText.isEmpty())
                << where << ": " << ctx->ErrorText.toStdString() << " at " << ctx->ErrorLine << ":"
                << ctx->ErrorColumn;
            if (serverOk && ctx->IsTrigger) {
                ++triggers;
                QList<QStringList> rows;
                ASSERT_TRUE(db.query(QString("select rdb$trigger_type from rdb$triggers where "
                                             "rdb$trigger_name = '%1'")
                                         .arg(ctx->ObjectName),
                                     &rows));
                ASSERT_EQ(rows.size(), 1) << where;
                // A stored 8192 is expected from the analyzer as 8193, whereas a table trigger's 1
                // and any code from 16384 up are compared unchanged.
                qint64 stored = rows[0][0].toLongLong();
                // Database triggers are kept one above the stored code (the program's
                // trigger decoding adds that one to stored codes below 16,384).
                qint64 expected = (stored >= 8192 && stored < 16384) ? stored + 1 : stored;
                EXPECT_EQ(ctx->TriggerType, expected)
                    << where << " " << ctx->ObjectName.toStdString();
            }
            continue;
        }
        QRegularExpressionMatch m = errorSpec.match(item.directive);
        ASSERT_TRUE(m.hasMatch()) << where << ": bad directive";
        EXPECT_FALSE(serverOk) << where << ": the server accepted it";
        EXPECT_EQ(ctx->ErrorText, m.captured(1)) << where;
        EXPECT_EQ(ctx->ErrorLine, m.captured(2).toInt()) << where;
        EXPECT_EQ(ctx->ErrorColumn, m.captured(3).toInt()) << where;
        // Not every server message carries a position. Where one does, the analyzer has to agree
        // with it as well as with the directive, which also catches a wrong position written in
        // the corpus.
        QRegularExpressionMatch sp = serverPos.match(serverError);
        if (sp.hasMatch()) {
            EXPECT_EQ(ctx->ErrorLine, sp.captured(1).toInt())
                << where << ": server says " << serverError.toStdString();
            EXPECT_EQ(ctx->ErrorColumn, sp.captured(2).toInt())
                << where << ": server says " << serverError.toStdString();
        }
    }
    // Trigger codes are compared only for accepted triggers, so without this floor the comparison
    // could stop running unnoticed.
    EXPECT_GE(triggers, 20);
    db.drop();
}
