// The round trip of the query builder over its corpus: every statement parses (or,
// beyond the grammar, fails inside its text), and the written text W1 of each query
// parses back to W1 byte for byte.

#include "sqlparse/qb/QBIBParser.h"
#include "tests/sqlparse/qb/QBModelDump.h"
#include "tests/support/QBCorpus.h"
#include "tests/support/QBHeadlessBuilder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

using namespace harlock;

namespace {

// Returns a function that makes a new parser on each call. The dialect is captured by value
// because the function outlives this call.
TQBHeadlessBuilder::TParserFactory ibFactory(int dialect)
{
    return [dialect] {
        auto parser = std::make_unique<TQBIBSelectParser>();
        // Any number other than 1 selects dialect 3. It is set before the parser is handed over,
        // so no text is scanned under another dialect.
        parser->IBScanner()->Dialect = dialect == 1 ? qibDialect1 : qibDialect3;
        return std::unique_ptr<TQBSelectParser>(std::move(parser));
    };
}

// Joins four sources into one list: the builder's own statements, the queries of the employee
// script and two general SQL scripts. The tests below tell them apart by the Source, Dialect,
// Beyond and Live fields of each statement.
QList<TQBCorpusStatement> wholeCorpus()
{
    QList<TQBCorpusStatement> corpus =
        LoadQBCorpus(QStringLiteral(HARLOCK_TEST_DATA_DIR "/querybuilder/statements.sql"));
    corpus += EmployeeQueries(EmployeeScriptPath());
    corpus += ScriptStatements(QStringLiteral(HARLOCK_TEST_DATA_DIR "/sqlparse/psql_corpus.sql"));
    corpus += ScriptStatements(QStringLiteral(HARLOCK_TEST_DATA_DIR "/sqlparse/script/schema_and_data.sql"));
    return corpus;
}

QString shown(const QString& text)
{
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

TEST(QBRoundTrip, CorpusParsesAndWritesBackToItself)
{
    const QList<TQBCorpusStatement> corpus = wholeCorpus();
    // Stops the test when the data files yield too little, since a loop over an empty corpus would
    // pass without checking anything.
    ASSERT_GT(corpus.size(), 50);
    int parsed = 0;
    int refused = 0;
    for (const TQBCorpusStatement& statement : corpus) {
        // Adds the source and the text of the statement to every failure reported in this pass of
        // the loop.
        SCOPED_TRACE(statement.Source.toStdString() + ": " + shown(statement.Text).toStdString());
        TQBHeadlessBuilder builder(ibFactory(statement.Dialect));
        try {
            builder.SetSQL(statement.Text);
        } catch (const EQBParserError& e) {
            ++refused;
            // Beyond the grammar: refused at a place inside the text.
            EXPECT_GE(e.Offset, 0);
            // The offset may equal the length of the text, which is the place of an error found at
            // its end.
            EXPECT_LE(e.Offset, statement.Text.size());
            // Setting this variable lists the refused statements on the console without changing
            // the outcome.
            if (qEnvironmentVariableIsSet("QB_SHOW_REFUSED"))
                printf("REFUSED %s: %s\n%s\n", qPrintable(statement.Source), e.what(), qPrintable(shown(statement.Text)));
            // A refusal is a failure just for the builder's own statements that are not marked
            // Beyond. The general scripts may hold SQL outside the grammar, and for them the count
            // at the end sets the limit.
            if (!statement.Beyond && statement.Source.startsWith(QLatin1String("statements")))
                ADD_FAILURE() << "refused: " << e.what();
            continue;
        } catch (const std::exception& e) {
            // Text outside the grammar has to raise EQBParserError. Any other exception fails the
            // test, and the loop goes on with the next statement.
            ADD_FAILURE() << "not a parse error: " << e.what();
            continue;
        }
        ++parsed;
        // One statement can yield several queries. Each is written and read back by itself.
        for (int q = 0; q < builder.Count(); ++q) {
            TQBSelectParser* parser = builder.Query(q).Parser.get();
            const QString w1 = parser->GetSQL();
            if (w1.isEmpty())
                continue;
            // A second builder with the same dialect, so nothing held by the first model can help
            // the written text to parse.
            TQBHeadlessBuilder again(ibFactory(statement.Dialect));
            try {
                again.SetSQL(w1);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "query " << q << " written as\n" << shown(w1).toStdString()
                              << "\ndoes not parse: " << e.what();
                continue;
            }
            EXPECT_EQ(shown(again.MainParser()->GetSQL()).toStdString(), shown(w1).toStdString())
                << "query " << q;
            // A query that stands alone reads back to the model it was written from.
            if (builder.Count() == 1 && !builder.HasMembersOrDerived() && again.Count() == 1) {
                // Comparing texts alone would miss a part that the first write dropped, because it
                // would be absent from both. The dumps compare the model of the original statement
                // with the model read back.
                EXPECT_EQ(qbtest::DumpMeaning(*again.MainParser()).toStdString(),
                          qbtest::DumpMeaning(*parser).toStdString())
                    << "query " << q << " written as\n"
                    << shown(w1).toStdString();
            }
        }
    }
    // Guards against a parser that refuses nearly everything and so leaves the checks above with
    // little to do.
    EXPECT_GT(parsed, refused);
}

// ---------------------------------------------------------------------------
// Live: the typed text S and the written text W1 prepare on the server with the same
// output columns and return the same rows.

#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <algorithm>

namespace {

// Both databases are built once for the suite and held in static members. A setup error is kept as
// text, for the test to assert on before it uses either database.
class QBRoundTripLive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const test::FbTestEnv& env = test::FbTestEnv::get();
        if (!env.available())
            return;
        FEmployeePath = env.newDatabasePath(QStringLiteral("qb-employee"));
        // The extra table covers quoted names with mixed case and a blank, and one row holds a
        // NULL. The COMMIT between CREATE and INSERT is needed because Firebird lets statements
        // use a new table only after its creation is committed.
        FSetupError = BuildEmployeeDatabase(
            env.remote(FEmployeePath),
            {QStringLiteral("CREATE TABLE \"Mixed Case\" (\"Id\" INTEGER NOT NULL PRIMARY KEY, \"Name\" VARCHAR(20))"),
             QStringLiteral("COMMIT"), QStringLiteral("INSERT INTO \"Mixed Case\" VALUES (2, 'a')"),
             QStringLiteral("INSERT INTO \"Mixed Case\" VALUES (4, 'b')"),
             QStringLiteral("INSERT INTO \"Mixed Case\" VALUES (5, NULL)")});
        if (!FSetupError.isEmpty())
            return;
        FEmployee = new test::IscTestDb();
        if (!FEmployee->attach(env.remote(FEmployeePath))) {
            FSetupError = FEmployee->error();
            return;
        }
        FDialect1Path = env.newDatabasePath(QStringLiteral("qb-dialect1"));
        FDialect1 = new test::IscTestDb();
        // Dialect 1 statements need a database created in that dialect, so they get a small one of
        // their own with a single table.
        if (!FDialect1->create(env.remote(FDialect1Path), QStringLiteral("UTF8"), 1)) {
            FSetupError = FDialect1->error();
            return;
        }
        for (const char* sql : {"CREATE TABLE CITY (NAME VARCHAR(20), POP INTEGER)",
                                "INSERT INTO CITY VALUES ('Rome', 2800)", "INSERT INTO CITY VALUES ('Paris', 2100)",
                                "INSERT INTO CITY VALUES ('Bern', 130)"})
            if (!FDialect1->exec(QString::fromUtf8(sql)))
                FSetupError = FDialect1->error();
    }

    static void TearDownTestSuite()
    {
        // Goes through the addresses of the static pointers, so that they can be set to null after
        // the delete. A connection without a handle is not dropped, and a pointer that was never
        // set passes through unharmed.
        for (test::IscTestDb** db : {&FEmployee, &FDialect1}) {
            if (*db && (*db)->handle())
                (*db)->drop();
            delete *db;
            *db = nullptr;
        }
    }

    static test::IscTestDb* FEmployee;
    static test::IscTestDb* FDialect1;
    static QString FEmployeePath;
    static QString FDialect1Path;
    static QString FSetupError;
};

test::IscTestDb* QBRoundTripLive::FEmployee = nullptr;
test::IscTestDb* QBRoundTripLive::FDialect1 = nullptr;
QString QBRoundTripLive::FEmployeePath;
QString QBRoundTripLive::FDialect1Path;
QString QBRoundTripLive::FSetupError;

// Takes the list by value and sorts that copy. Rows of a query without ORDER BY come in no defined
// order, so both results are sorted before they are compared.
QList<QStringList> sortedRows(QList<QStringList> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

TEST_F(QBRoundTripLive, TypedAndWrittenTextsGiveTheSameColumnsAndRows)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(FSetupError.isEmpty()) << FSetupError.toStdString();
    int checked = 0;
    for (const TQBCorpusStatement& statement : wholeCorpus()) {
        if (!statement.Live)
            continue;
        SCOPED_TRACE(statement.Source.toStdString() + ": " + shown(statement.Text).toStdString());
        TQBHeadlessBuilder builder(ibFactory(statement.Dialect));
        try {
            builder.SetSQL(statement.Text);
        } catch (const std::exception&) {
            continue; // refusals are the other test's
        }
        // The main parser writes one query, which for a statement with members or derived tables
        // is not the whole statement, so its result could not be compared.
        if (builder.HasMembersOrDerived())
            continue;
        const QString w1 = builder.MainParser()->GetSQL();
        test::IscTestDb* db = statement.Dialect == 1 ? FDialect1 : FEmployee;
        QStringList typed;
        QStringList written;
        // A typed text that the server rejects is reported as an error in the corpus itself,
        // before the written text is judged.
        if (!db->describe(statement.Text, &typed)) {
            ADD_FAILURE() << "the typed text does not prepare: " << db->error().toStdString();
            continue;
        }
        if (!db->describe(w1, &written)) {
            ADD_FAILURE() << "written as\n" << shown(w1).toStdString() << "\n" << db->error().toStdString();
            continue;
        }
        EXPECT_EQ(written, typed) << shown(w1).toStdString();
        // Other statements are prepared but never run here, so the tables hold the same rows for
        // every comparison.
        if (builder.MainParser()->StatementKind == qskSelect) {
            QList<QStringList> typedRows;
            QList<QStringList> writtenRows;
            EXPECT_TRUE(db->query(statement.Text, &typedRows)) << db->error().toStdString();
            EXPECT_TRUE(db->query(w1, &writtenRows)) << db->error().toStdString();
            EXPECT_EQ(sortedRows(writtenRows), sortedRows(typedRows)) << shown(w1).toStdString();
        }
        ++checked;
    }
    // Most of the loop can be passed by continue, so the count proves that enough statements
    // reached the end.
    EXPECT_GT(checked, 40);
}
