// The executor against isql: each script runs through both into fresh databases,
// going on after errors as isql does; which statements fail and the rows left
// must be the same.
#include "tests/script/ScriptTestRun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace harlock;
using namespace harlock::test;

namespace {

// Takes the run through the isql-fb program as the reference, so no expected result is written
// down for a case. IsqlOutcomes writes the statements to a file with a marker query after each,
// and assigns the failures in the output by the markers around them. CompareWithIsql calls it
// first, then runs the same statements through TScriptTestRun, and compares the failures one by
// one, their total, and the rows of the check queries. Terminators are tracked on the way, since a
// marker has to end with the one in force after a SET TERM.
struct TIsqlCase {
    const char* name;
    // One statement each, with its terminator; the last is followed by nullptr.
    const char* statements[12];
    const char* check;
};

// Successes as "+" and failures as "-", one character a statement.
QString Outcomes(const QList<bool>& failed)
{
    QString text;
    for (const bool f : failed)
        text += f ? u'-' : u'+';
    return text;
}

// The terminator after a SET TERM statement, else the one before it.
QString TerminatorAfter(const QString& statement, const QString& terminator)
{
    const QString text = statement.trimmed();
    // Nine characters are cut below, so this expects exactly one space between the words and one
    // after them. With ";" in force, "set term ^;" leaves "^;" and then "^"; with "^" in force,
    // "set term ;^" gives ";" back.
    if (!text.startsWith(QLatin1String("set term "), Qt::CaseInsensitive))
        return terminator;
    QString next = text.mid(9).trimmed();
    next.chop(terminator.size());
    return next.trimmed();
}

// Runs the statements through isql-fb with a marker query after each one: the
// failures reported before a marker belong to the statement before it.
QList<bool> IsqlOutcomes(const QStringList& statements, const QString& database, QString& output)
{
    QTemporaryDir dir;
    QString input = QStringLiteral("set heading off;\n");
    QString terminator = QStringLiteral(";");
    for (const QString& statement : statements) {
        input += statement + u'\n';
        // Updated before the marker is written: after "set term ^;" a marker that ended in ";"
        // would not end at all and would run into the next statement.
        terminator = TerminatorAfter(statement, terminator);
        input += QStringLiteral("select '#MARK' from rdb$database") + terminator + u'\n';
    }
    const QString file = dir.filePath(QStringLiteral("case.sql"));
    {
        // The block closes the file, and so writes out its buffer, before isql opens it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(input.toUtf8());
    }
    // The login comes from ISC_USER and ISC_PASSWORD in the environment.
    QProcess isql;
    // Only the place of an error between two markers tells whose it is, so errors and query output
    // have to come in one stream; the -m switch makes isql merge them as well.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")),
               {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-i"), file, database});
    // Two minutes at most. An isql that does not start or does not end gives an empty list, which
    // the caller tells by its size, and the QProcess destructor kills one still running.
    if (!isql.waitForFinished(120000))
        return {};
    output = QString::fromUtf8(isql.readAll());
    QList<bool> failed(statements.size(), false);
    // Markers seen so far, which is also the index of the statement whose output is being read.
    // For the lines "#MARK", "Statement failed, ...", "#MARK" of two statements, the failure is
    // met with at = 1 and marks the second.
    qsizetype at = 0;
    // A failure after the last marker finds at equal to the size and is passed over here;
    // CompareWithIsql still counts it in the output.
    for (const QString& line : output.split(u'\n')) {
        if (line.trimmed() == QLatin1String("#MARK"))
            ++at;
        else if (line.startsWith(QLatin1String("Statement failed")) && at < failed.size())
            failed[at] = true;
    }
    // With a marker missing or one too many, the failures can no longer be assigned, so no outcome
    // is returned at all.
    if (at != statements.size())
        return {};
    return failed;
}

// Rows of a query, each a line of "|"-joined values (NULL as "<null>").
QStringList RowsOf(IscTestDb& db, const QString& sql)
{
    QList<QStringList> rows;
    // The error text takes the place of the rows, so a query that fails on one side only shows up
    // as a difference.
    if (!db.query(sql, &rows))
        return {QStringLiteral("error: ") + db.error()};
    QStringList lines;
    for (QStringList row : rows) {
        // A null string and an empty one would join to the same text, so NULL gets a word of its
        // own.
        for (QString& v : row)
            if (v.isNull())
                v = QStringLiteral("<null>");
        lines << row.join(u'|');
    }
    return lines;
}

// Runs the statements through isql and through the executor into fresh databases (made
// beforehand, or by a CREATE DATABASE before the statements): the same statements fail,
// the run ends without an error of its own, and each check query returns the same rows
// from both.
void CompareWithIsql(const QStringList& statements, const QStringList& checks,
                     bool createdByScript = false)
{
    const FbTestEnv& env = FbTestEnv::get();
    // The two runs need different paths, so the CREATE DATABASE is built for each. It becomes the
    // first statement and has an outcome like the others.
    auto withCreate = [&](const QString& path) {
        QStringList all = statements;
        if (createdByScript)
            all.prepend(QStringLiteral("create database '%1';").arg(env.remote(path)));
        return all;
    };
    QString isqlPath;
    QString runPath;
    if (createdByScript) {
        isqlPath = env.newDatabasePath(QStringLiteral("isql_made"));
        runPath = env.newDatabasePath(QStringLiteral("isql_agree_made"));
    } else {
        TScratchDb isqlDb(QStringLiteral("isql_case"));
        ASSERT_TRUE(isqlDb.Ok) << isqlDb.Db.error().toStdString();
        isqlPath = isqlDb.Path;
    }
    const QStringList isqlStatements = withCreate(isqlPath);
    QString output;
    const QList<bool> expected =
        IsqlOutcomes(isqlStatements, createdByScript ? QString() : env.remote(isqlPath), output);
    // Catches the empty list of a run that gave no usable outcome. The assertion leaves this
    // function only, and the calling test goes on with its next case.
    ASSERT_EQ(expected.size(), isqlStatements.size()) << output.toStdString();

    // A script that makes its database starts on another one.
    TScratchDb home(QStringLiteral("isql_agree"));
    ASSERT_TRUE(home.Ok) << home.Db.error().toStdString();
    if (createdByScript)
        home.Db.detach();
    else
        runPath = home.Path;
    QList<std::pair<int, bool>> outcomes;
    int errors = 0;
    {
        TScriptTestRun run(home.Path);
        run.Script.Options = bsoAutostart | bsoAutoConnect | bsoSkipErroneous;
        run.Script.OnAskLogin = [&](TScriptRunDatabase*, QString& login, QString& password) {
            login = env.user;
            password = env.password;
            return true;
        };
        // Takes the place of the handler that keeps Executed and Failed, so those stay 0 here.
        // OnError is left as it was and still fills run.Errors.
        run.Script.OnAfterExecute = [&](TBaseScript*, TBaseStatement* statement, bool failed,
                                        TScriptDatabase*) {
            outcomes.append({statement ? statement->StartLine : -1, failed});
        };
        // An exception is recorded as a failure without leaving the function, so the comparisons
        // below still show how far the run came.
        try {
            run.RunText(withCreate(runPath).join(u'\n'));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the run ended with: " << e.what();
        }
        errors = int(run.Errors.size());
    }
    std::stable_sort(outcomes.begin(), outcomes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<bool> failed;
    for (const auto& outcome : outcomes)
        failed << outcome.second;

    // One character a statement on the isql side and one a callback on the other, so a statement
    // reported twice or not at all fails here too.
    EXPECT_EQ(Outcomes(failed).toStdString(), Outcomes(expected).toStdString())
        << output.toStdString();
    // A failure after the last statement (a refused commit at the end) is reported too.
    EXPECT_EQ(errors, int(output.count(QLatin1String("Statement failed")))) << output.toStdString();
    IscTestDb isqlDb;
    IscTestDb runDb;
    ASSERT_TRUE(isqlDb.attach(env.remote(isqlPath))) << isqlDb.error().toStdString();
    if (runPath == home.Path)
        home.Db.detach();
    ASSERT_TRUE(runDb.attach(env.remote(runPath))) << runDb.error().toStdString();
    for (const QString& query : checks) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(RowsOf(runDb, query).join(u'/').toStdString(),
                  RowsOf(isqlDb, query).join(u'/').toStdString());
    }
    runDb.drop();
    isqlDb.drop();
    // When the script ran in the home database, runDb has dropped it already; otherwise it is a
    // third database and goes here.
    if (createdByScript && home.Db.attach(env.remote(home.Path)))
        home.Db.drop();
}

TEST(IBScriptLive, ScriptsRunAsInIsql)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        << "isql-fb not found";
    // Each case starts in an empty database and makes its own table. In the first, the view reads
    // t, so the DROP is refused, and the INSERT after it succeeds only if t is back.
    const TIsqlCase cases[] = {
        {"a DROP refused at its AutoDDL commit is undone",
         {"create table t (a int);", "create view v as select a from t;", "commit;",
          "drop table t;", "insert into t values (1);", "commit;", nullptr},
         "select count(*) from t"},
        {"a refused DDL keeps the rows inserted before it",
         {"create table t (a int);", "create view v as select a from t;", "commit;",
          "insert into t values (1);", "drop table t;", "insert into t values (2);", "commit;",
          nullptr},
         "select count(*) from t"},
        {"a lock timeout waits",
         {"create table t (a int);", "commit;", "set transaction lock timeout 1;",
          "insert into t values (1);", "commit;", nullptr},
         "select count(*) from t"},
        {"a refused SET TRANSACTION leaves the default transaction usable",
         {"create table t (a int);", "commit;", "set transaction no wait lock timeout 1;",
          "insert into t values (1);", "commit;", nullptr},
         "select count(*) from t"},
        {"a rollback to a savepoint",
         {"create table t (a int);", "commit;", "insert into t values (1);", "savepoint p1;",
          "insert into t values (2);", "rollback to savepoint p1;",
          "release savepoint p1 only;", "commit;", nullptr},
         "select count(*) from t"},
        {"a rollback to a savepoint without the word SAVEPOINT",
         {"create table t (a int);", "commit;", "insert into t values (1);", "savepoint p1;",
          "insert into t values (2);", "rollback work to p1;", "commit;", nullptr},
         "select count(*) from t"},
        {"a table read by a SELECT recreated",
         {"create table t (id int);", "commit;", "select * from t;", "commit;",
          "recreate table t (a int);", "commit;", nullptr},
         "select count(*) from rdb$relation_fields where rdb$relation_name = 'T' and "
         "rdb$field_name = 'A'"},
        {"an EXECUTE BLOCK after a comment",
         {"create table t (n int);", "commit;", "set term ^;",
          "-- a comment before the block\nexecute block returns (n integer) as begin insert "
          "into t values (1) returning n into :n; suspend; end^",
          "set term ;^", "commit;", nullptr},
         "select count(*) from t"},
        {"a CREATE PROCEDURE after a comment",
         {"create table t (n int);", "commit;", "set term ^;",
          "/* a comment */ -- and another\ncreate procedure p returns (n integer) as begin "
          "insert into t values (1) returning n into :n; end^",
          "set term ;^", "commit;", "execute procedure p;", "commit;", nullptr},
         "select count(*) from t"},
        {"a no-break space between INSERT tokens",
         {"create table t (a int);", "commit;", "insert\u00A0into t values (1);",
          "insert into t values (2);", "commit;", nullptr},
         "select count(*) from t"},
        {"a line separator between INSERT tokens",
         {"create table t (a int);", "commit;", "insert into t\u2028values (1);",
          "insert into t values (2);", "commit;", nullptr},
         "select count(*) from t"},
        {"a form feed between INSERT tokens",
         {"create table t (a int);", "commit;", "insert into t values\f(1);",
          "insert into t values (2);", "commit;", nullptr},
         "select count(*) from t"},
    };
    for (const TIsqlCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList statements;
        // Stops at the nullptr, so the array of twelve has room for eleven statements. Reading the
        // literals as UTF-8 makes the no-break space and the line separator one character each.
        for (const char* const* s = c.statements; *s; ++s)
            statements << QString::fromUtf8(*s);
        CompareWithIsql(statements, {QString::fromUtf8(c.check)});
    }
}

TEST(IBScriptLive, ScriptsLeaveTheRowsAndSchemaOfIsql)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        << "isql-fb not found";
    // One row a column, as relation, dot, field, colon, position: after "recreate table t (a int)"
    // it gives "T.A:0". The left join keeps a relation without fields, with an empty field name
    // and -1, and the sort puts the rows of both databases in the same order.
    const QString schema = QStringLiteral(
        "select trim(r.rdb$relation_name) || '.' || coalesce(trim(f.rdb$field_name), '') || "
        "':' || coalesce(f.rdb$field_position, -1) from rdb$relations r left join "
        "rdb$relation_fields f on f.rdb$relation_name = r.rdb$relation_name where "
        "coalesce(r.rdb$system_flag, 0) = 0 order by 1");
    const QString tableT =
        QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'T'");
    const struct {
        const char* name;
        QStringList statements;
        QStringList checks;
    } cases[] = {
        {"a table recreated after a committed DELETE",
         {"create table t (i int);", "commit;", "insert into t values (1);", "commit;",
          "delete from t;", "commit;", "recreate table t (a int);", "commit;"},
         {schema, "select count(*) from t"}},
        {"a table recreated after batched INSERTs and a committed DELETE",
         {"create table t (i int);", "commit;", "insert into t values (1);",
          "insert into t values (2);", "insert into t values (3);", "commit;", "delete from t;",
          "commit;", "recreate table t (a int);", "commit;"},
         {schema, "select count(*) from t"}},
        {"a table dropped after batched INSERTs, UPDATE and DELETE rolled back",
         {"create table t (i int);", "commit;", "insert into t values (1);",
          "insert into t values (2);", "commit;", "update t set i = 2;", "delete from t;",
          "rollback;", "drop table t;", "commit;"},
         {schema, tableT}},
        {"a table recreated after a committed UPDATE",
         {"create table t (i int);", "commit;", "insert into t values (1);", "commit;",
          "update t set i = 2;", "commit;", "recreate table t (a int);", "commit;"},
         {schema, "select count(*) from t"}},
        {"a table with a foreign key on itself recreated after a DELETE",
         {"create table t (id int not null primary key, p int references t (id) on delete set "
          "null);",
          "commit;", "insert into t values (1, null);", "insert into t values (2, 1);", "commit;",
          "delete from t where id = 1;", "commit;", "recreate table t (a int);", "commit;"},
         {schema, "select count(*) from t"}},
        {"a table dropped after UPDATE and DELETE rolled back",
         {"create table t (i int);", "commit;", "insert into t values (1);", "commit;",
          "update t set i = 2;", "delete from t;", "rollback;", "drop table t;", "commit;"},
         {schema, tableT}},
        {"a COMMIT refused without AutoDDL",
         {"create table t (n int, c1 computed by (1), c2 computed by (c1));", "commit;",
          "set autoddl off;", "alter table t drop c1;", "commit;", "select count(*) from t;"},
         {schema}},
        {"an index refused on a table with rows not yet committed",
         {"create table t (a int);", "commit;", "insert into t values (1);",
          "create index i on t (a);", "insert into t values (2);", "commit;"},
         {schema, "select count(*) from t",
          "select count(*) from rdb$indices where rdb$index_name = 'I'"}},
        {"a ROLLBACK after DDL under AutoDDL",
         {"create table t (a int);", "commit;", "insert into t values (1);",
          "create table u (a int);", "rollback;"},
         {schema, "select count(*) from t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Databases made beforehand come first. The trace added after this call marks only the
        // messages of the second run.
        CompareWithIsql(c.statements, c.checks);
        // Right after CREATE DATABASE the server collects the garbage of a DELETE or
        // UPDATE while the next statements run.
        SCOPED_TRACE("in a database the script creates");
        CompareWithIsql(c.statements, c.checks, true);
    }
}

} // namespace
