#include "sqlparse/grammar/PlanParser.h"

#include "sqlparse/grammar/CommonParser.h"
#include "sqlparse/grammar/SqlGrammar.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/Sanitizers.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Names are matched exactly as the parser passes them. The parser turns unquoted names into upper
// case, so entries are stored as "V" or "P" even where the statements write v or p.
class FakeDatabase : public IPlanParserDatabase {
public:
    QSet<QString> procedures;
    QMap<QString, QString> views;
    bool IsProcedure(const QString& name) const override { return procedures.contains(name); }
    // False means that the name is no view, and source is then left untouched. The parser treats
    // such a name as a plain table.
    bool GetViewSource(const QString& name, QString& source) const override
    {
        if (!views.contains(name))
            return false;
        source = views.value(name);
        return true;
    }
};

// Pairs are written in the order in which the scope holds them, so a comparison also checks order
// and repeats. A scope without tables gives an empty string.
QByteArray pairs(const TPlanItem* item)
{
    QByteArray out;
    for (const TAliasRec& r : item->Aliases()) {
        if (!out.isEmpty())
            out += "; ";
        out += r.Alias + "=" + r.TableName;
    }
    return out;
}

} // namespace

TEST(PlanParser, ScopesAliasesAndOrders)
{
    FakeDatabase db;
    TIBPlanParser parser(&db);
    ASSERT_TRUE(parser.Parse("select * from T1 A join T2 B on A.X = B.X"));
    ASSERT_EQ(parser.Count(), 1);
    // A table with an alias is entered twice, first under its own name and then under the alias;
    // both lead to the table.
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "T1=T1; A=T1; T2=T2; B=T2");
    // The lookup ignores letter case, and an unknown alias gives an empty name instead of an
    // error.
    EXPECT_EQ(parser.ItemPreOrder(0)->FindTable("b"), "T2");
    EXPECT_EQ(parser.ItemPreOrder(0)->FindTable("c"), "");

    ASSERT_TRUE(parser.Parse("select * from T1 union select * from T2"));
    ASSERT_EQ(parser.Count(), 2);
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "T1=T1");
    EXPECT_EQ(pairs(parser.ItemPreOrder(1)), "T2=T2");
    // The second SELECT of a UNION hangs below the first. It therefore comes second in pre-order
    // but first in post-order.
    EXPECT_EQ(parser.ItemPreOrder(1)->Parent(), parser.ItemPreOrder(0));
    EXPECT_EQ(parser.ItemPostOrder(0), parser.ItemPreOrder(1));
    EXPECT_EQ(parser.ItemPostOrder(1), parser.ItemPreOrder(0));
    EXPECT_THROW(parser.ItemPostOrder(2), EIBPlanListBounds);
    EXPECT_THROW(parser.ItemPreOrder(-1), EIBPlanListBounds);
    // With the second SELECT nested in the first, the root has a single child, so index 1 is
    // already out of bounds although the parser counts two scopes.
    EXPECT_THROW(parser.Root()->GetItem(1), EIBPlanListBounds);

    ASSERT_TRUE(parser.Parse("select * from \"Mixed\""));
    // A quoted name keeps its letters, while the unquoted one below becomes MIXED.
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "Mixed=Mixed");
    ASSERT_TRUE(parser.Parse("select * from mixed m"));
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "MIXED=MIXED; M=MIXED");

    // A derived table is a child scope; its tables carry the derived table's alias.
    ASSERT_TRUE(parser.Parse("select * from (select * from T) D"));
    ASSERT_EQ(parser.Count(), 2);
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "");
    EXPECT_EQ(pairs(parser.ItemPreOrder(1)), "D T=T");

    // Sub-queries: children come before their parent in the post-order list.
    ASSERT_TRUE(parser.Parse("select * from A where exists (select 1 from B where B.ID = A.ID)"));
    ASSERT_EQ(parser.Count(), 2);
    EXPECT_EQ(pairs(parser.ItemPostOrder(0)), "B=B");
    EXPECT_EQ(pairs(parser.ItemPostOrder(1)), "A=A");

    // A statement that does not parse gives false, not an exception, and the scopes of the
    // previous statement are gone.
    EXPECT_FALSE(parser.Parse("select from"));
    EXPECT_EQ(parser.Count(), 0);
}

TEST(PlanParser, ViewsExpandUnderTheirAlias)
{
    FakeDatabase db;
    db.views["V"] = "select * from T X";
    db.views["W"] = "select * from V join U on 1 = 1";
    db.views["BROKEN"] = "select from";
    db.views["LOOP"] = "select * from LOOP";
    TIBPlanParser parser(&db);
    ASSERT_TRUE(parser.Parse("select * from V"));
    // The view is entered as a table of its own, followed by the tables it reads, each with the
    // view's name as a prefix. Its inner T X therefore gives both "V T" and "V X".
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "V=V; V T=T; V X=T");
    ASSERT_TRUE(parser.Parse("select * from W Z"));
    // The prefix is the alias when there is one. W is read as Z, so its V becomes "Z V", the T
    // inside V becomes "Z V T" and "Z V X", and U becomes "Z U". Nothing is entered under a "W"
    // prefix.
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "W=W; Z=W; Z V=V; Z V T=T; Z V X=T; Z U=U");
    EXPECT_EQ(parser.ItemPreOrder(0)->FindTable("z v x"), "T");
    // A view whose source cannot be parsed stays in the scope as a plain table, and the statement
    // that reads it still succeeds.
    ASSERT_TRUE(parser.Parse("select * from BROKEN"));
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "BROKEN=BROKEN");
    // A view that reads itself (broken metadata) stops instead of recursing forever.
    ASSERT_TRUE(parser.Parse("select * from LOOP"));
    // Only the fact that the view was expanded and the parse ended is checked, not the depth at
    // which it stopped.
    EXPECT_GT(parser.ItemPreOrder(0)->Aliases().size(), 1);
}

// Forms the server prepares: each parses and resolves its table, also inside a view.
TEST(PlanParser, ValueFormsTheServerPreparesResolveTheirTables)
{
    const char* forms[] = {
        "select -0x1 a from rdb$database",
        "select - 0x1F a, -0x10 + 1 b from rdb$database",
        "select 'false' <> not false from rdb$database",
        "select 'true' between (not true) and (not false) from rdb$database",
        "select 1 from rdb$database where 'x' = not false or not true = 'y'",
        "select q'qQ'q' from rdb$database",
        "select q'QqQ', q'xX''x' from rdb$database",
        "select 'abc' = ('a' collate unicode) from rdb$database",
        "select ('a' collate unicode) || 'b' from rdb$database",
    };
    // Each form is tried twice, as the statement itself and as the source of a view, with a new
    // database and parser so that nothing carries over from the form before.
    for (const char* form : forms) {
        FakeDatabase db;
        db.views["V"] = QString::fromUtf8(form);
        TIBPlanParser parser(&db);
        EXPECT_TRUE(parser.Parse(form)) << form;
        // EXPECT_TRUE above does not end the test, and ItemPreOrder(0) throws when there is no
        // scope. The count check turns a failed parse into an empty string that reads as an
        // ordinary mismatch.
        EXPECT_EQ(parser.Count() > 0 ? pairs(parser.ItemPreOrder(0)) : QByteArray(),
                  "RDB$DATABASE=RDB$DATABASE")
            << form;
        // A view of that form leaves no alias of its own unresolved.
        ASSERT_TRUE(parser.Parse("select * from v x")) << form;
        EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "V=V; X=V; X RDB$DATABASE=RDB$DATABASE") << form;
    }
}

TEST(PlanParser, CommonTableExpressionsJoinsAndViewsKeepEveryTable)
{
    FakeDatabase db;
    db.views["VSUB"] = "select t1.a, (select max(b) from t) mx from t1";
    db.views["VUNION"] = "select a from t1 union select a from t";
    db.views["VWITH"] = "with q as (select a from t1) select * from q";
    TIBPlanParser parser(&db);
    struct Case {
        const char* statement;
        QList<QByteArray> scopes; // the pairs of each scope in pre-order
    };
    // The outer SELECT comes first in pre-order and is empty when it reads nothing but common
    // table expressions, whose tables sit in scopes of their own. In the third case q is reached
    // by two ways: through r, which gives "R Q T1", and directly, which gives "Q T1". The second
    // SELECT of a recursive expression reads only the expression itself, so its scope is empty
    // too. In VSUB the table of the sub-select comes before the main table.
    const QList<Case> cases = {
        // A common table expression is read under the name that reads it.
        {"with q as (select a from t1) select * from q", {"", "Q T1=T1"}},
        {"with q as (select a from t1) select * from q x", {"", "X T1=T1"}},
        {"with q as (select a from t1), r as (select a from q) select * from r join q on "
         "r.a = q.a",
         {"", "", "R Q T1=T1", "Q T1=T1"}},
        {"with recursive r as (select 1 n from rdb$database union all select n + 1 from r where "
         "n < 3) select * from r",
         {"", "R RDB$DATABASE=RDB$DATABASE", ""}},
        // One that reads itself keeps its own name under an alias; one that does not, the alias.
        {"with recursive r as (select 1 n from rdb$database union all select n + 1 from r where "
         "n < 3), q as (select 1 n from rdb$database) select * from r x join q y on x.n = y.n",
         {"", "R RDB$DATABASE=RDB$DATABASE", "", "Y RDB$DATABASE=RDB$DATABASE"}},
        // A view keeps its main table beside its sub-select and its UNION; all its tables
        // join the scope that reads it.
        {"select * from vsub", {"VSUB=VSUB; VSUB T=T; VSUB T1=T1"}},
        {"select * from vunion", {"VUNION=VUNION; VUNION T1=T1; VUNION T=T"}},
        {"select * from vwith", {"VWITH=VWITH; VWITH Q T1=T1"}},
        // The tables joined after USING.
        {"select * from t a join t1 b using (a) join t c using (a)",
         {"T=T; A=T; T1=T1; B=T1; T=T; C=T"}},
        {"select * from t join t1 using (a) left join t2 on t2.a = t.a", {"T=T; T1=T1; T2=T2"}},
        // A common table expression inside a sub-query.
        {"select * from t2 where a in (with q as (select a from t1) select a from q)",
         {"T2=T2", "", "Q T1=T1"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(parser.Parse(c.statement)) << c.statement;
        // Gathering all scopes first lets one comparison check their number, their order and their
        // pairs.
        QList<QByteArray> scopes;
        for (int i = 0; i < parser.Count(); ++i)
            scopes.append(pairs(parser.ItemPreOrder(i)));
        EXPECT_EQ(scopes, c.scopes) << c.statement;
    }
}

// Views that read the view below them twice: each view is parsed once and replayed, and
// past the bound of aliases the statement is refused with a message instead of running on.
TEST(PlanParser, NestedViewsAreExpandedInBoundedWork)
{
    FakeDatabase db;
    db.views["V0"] = "select * from t";
    // V1 reads V0 twice, V2 reads V1 twice and so on, so Vn reaches table T by 2^n paths although
    // each source is one short line.
    for (int i = 1; i <= 30; ++i)
        db.views[QString("V%1").arg(i)] =
            QString("select * from v%1 a join v%1 b on a.id = b.id").arg(i - 1);
    TIBPlanParser parser(&db);
    ASSERT_TRUE(parser.Parse("select * from v10"));
    // The views are expanded into the scope of the statement that reads them, so even ten levels
    // leave a single scope.
    EXPECT_EQ(parser.Count(), 1);
    // 2^10 tables T, each under its path of aliases, beside the views' own names.
    EXPECT_EQ(parser.ItemPreOrder(0)->FindTable("V10 A A A A A A A A A B T"), "T");
    // V0 reads T without an alias, so each path adds exactly one pair whose table is T. The views'
    // own names on the way carry other table names and are not counted.
    int tables = 0;
    for (const TAliasRec& r : parser.ItemPreOrder(0)->Aliases())
        tables += r.TableName == "T" ? 1 : 0;
    EXPECT_EQ(tables, 1024);

    // V30 would need 2^30 tables, more than a billion. The exception is caught by hand instead of
    // with EXPECT_THROW so that its message can be compared as well.
    try {
        parser.Parse("select * from v30");
        ADD_FAILURE() << "2^30 tables were resolved";
    } catch (const EIBPlanParser& e) {
        EXPECT_EQ(e.Message(), QString("The statement reads too many tables through its views "
                                       "to resolve its plan"));
    }
    // A refused statement leaves no half-built scopes behind.
    EXPECT_EQ(parser.Count(), 0);
}

// Hostile statements: deep brackets fail with a message, unclosed ones simply do not parse;
// neither exhausts the stack nor runs for long.
TEST(PlanParser, HostileNestingIsBounded)
{
    FakeDatabase db;
    TIBPlanParser parser(&db);
    const QByteArray deep =
        "select " + QByteArray(10000, '(') + "1" + QByteArray(10000, ')') + " from t";
    try {
        parser.Parse(deep);
        ADD_FAILURE() << "10,000 brackets parsed";
    } catch (const EIBPlanParser& e) {
        EXPECT_EQ(e.Message(), QString("The statement is nested too deeply to be parsed"));
    }
    EXPECT_EQ(parser.Count(), 0);
    // What comes before the brackets may still resolve; the parse ends either way.
    for (const QByteArray& open : {QByteArray("select * from t where "), QByteArray("select "),
                                   QByteArray("select * from t where a in ")}) {
        // The result of Parse is ignored on purpose: whether the readable start of such a
        // statement counts as parsed is left open. What is fixed is that neither 100 nor 300 open
        // brackets raise an exception.
        EXPECT_NO_THROW(parser.Parse(open + QByteArray(100, '('))) << open.constData();
        EXPECT_NO_THROW(parser.Parse(open + QByteArray(300, '(') + "a = 1")) << open.constData();
    }
    // Modest nesting still resolves.
    ASSERT_TRUE(parser.Parse("select " + QByteArray(40, '(') + "1" + QByteArray(40, ')') +
                             " from t where " + QByteArray(40, '(') + "a = 1" +
                             QByteArray(40, ')')));
    EXPECT_EQ(pairs(parser.ItemPreOrder(0)), "T=T");
}

TEST(PlanParser, ProceduresAreRefused)
{
    FakeDatabase db;
    db.procedures.insert("P");
    // This view hides the procedure one level down, so the check has to reach into view sources as
    // well.
    db.views["VP"] = "select * from P";
    TIBPlanParser parser(&db);
    struct Case {
        const char* statement;
        const char* offending;
    };
    // The error quotes the name as the statement wrote it, so the join reports "p" although the
    // database knows it as P. For VP it names the procedure inside the view, not the view. Q and
    // pkg.sp are not registered as procedures: an argument list or a dotted name after FROM is
    // enough to be refused.
    const Case cases[] = {
        {"select * from P(1)", "P(1)"},
        {"select * from P", "P"},
        {"select * from T join p on 1 = 1", "p"},
        {"select * from VP", "P"},
        {"select * from T where exists (select * from Q(2))", "Q(2)"},
        {"select * from pkg.sp", "pkg.sp"},
        {"select * from t join pkg.sp(1) s on s.r = t.a", "pkg.sp(1)"},
    };
    for (const Case& c : cases) {
        try {
            parser.Parse(c.statement);
            ADD_FAILURE() << "no error for " << c.statement;
        } catch (const EIBPlanProcFound& e) {
            EXPECT_EQ(
                e.Message(),
                QString("Illegal plan of query, because procedure is used \"%1\"").arg(c.offending))
                << c.statement;
        }
        // Count is checked after the exception too, so scopes read before the procedure was met
        // must have been dropped.
        EXPECT_EQ(parser.Count(), 0);
    }
}

namespace {

// The database model as the plan parser needs it, read from the system tables.
class LiveDatabase : public IPlanParserDatabase {
public:
    // The connection is borrowed, not owned, and must outlive this object. Holding it by reference
    // also lets the const overrides run queries on it.
    explicit LiveDatabase(IscTestDb& db) : FDb(db) {}
    bool IsProcedure(const QString& name) const override
    {
        QList<QStringList> rows;
        // The name is placed inside a quoted literal, so each quote in it is doubled: A'B is sent
        // as A''B. It is compared in the case in which the parser hands it over.
        FDb.query(QString("select 1 from rdb$procedures where rdb$procedure_name = '%1'")
                      .arg(QString(name).replace("'", "''")),
                  &rows);
        return !rows.isEmpty();
    }
    bool GetViewSource(const QString& name, QString& source) const override
    {
        QList<QStringList> rows;
        // Tables are listed in the same system table as views; the condition on rdb$view_blr
        // leaves only the views, so a plain table gives no row and the answer is false.
        FDb.query(QString("select rdb$view_source from rdb$relations where rdb$relation_name = "
                          "'%1' and rdb$view_blr is not null")
                      .arg(QString(name).replace("'", "''")),
                  &rows);
        if (rows.isEmpty())
            return false;
        source = rows[0].value(0);
        return true;
    }

private:
    IscTestDb& FDb;
};

// The aliases of each PLAN clause: the names before NATURAL, INDEX or ORDER; the index
// after ORDER is no alias, and a dotted name (a package's procedure) is one name.
QList<QStringList> planAliases(const QString& plan)
{
    // Matches a dotted chain of plain or quoted names as one token, with a doubled quote allowed
    // inside quotes, or else a single bracket or comma. Blanks and line breaks match nothing and
    // are passed over. Being static, the expression is built only once.
    static const QRegularExpression token(
        R"((?:"(?:[^"]|"")*"|[A-Za-z0-9_$]+)(?:\.(?:"(?:[^"]|"")*"|[A-Za-z0-9_$]+))*|[(),])");
    QList<QStringList> clauses;
    QStringList names;
    bool skipIndexList = false;
    bool skipOrderIndex = false;
    int depth = 0;
    auto it = token.globalMatch(plan);
    while (it.hasNext()) {
        QString t = it.next().captured(0);
        // Only the copy used for keywords is turned into upper case. A quoted name keeps its
        // quotes at this point, so an alias written as "ORDER" is not mistaken for the keyword.
        QString u = t.toUpper();
        // Everything up to the bracket that closes the index list is dropped. In INDEX (IDX2,
        // IDX3) the opening bracket raises depth to 1, the names and the comma are skipped, and
        // the closing bracket brings it back to 0.
        if (skipIndexList) {
            if (t == "(")
                ++depth;
            else if (t == ")" && --depth == 0)
                skipIndexList = false;
            continue;
        }
        // Exactly one token is dropped after ORDER. In T ORDER IDX INDEX (IDX2) this removes IDX,
        // and INDEX is then read as a keyword again.
        if (skipOrderIndex) {
            skipOrderIndex = false;
            continue;
        }
        if (u == "PLAN") {
            clauses.append(QStringList());
        } else if (u == "NATURAL" || u == "INDEX" || u == "ORDER") {
            // The names gathered since the last bracket, comma or keyword form one alias, so V4 T1
            // NATURAL gives "V4 T1". When INDEX follows ORDER the list is already empty and no
            // second alias is added. The text must begin with PLAN, because last() needs a clause
            // to add to.
            if (!names.isEmpty())
                clauses.last().append(names.join(' '));
            names.clear();
            if (u == "INDEX") {
                skipIndexList = true;
                depth = 0;
            }
            skipOrderIndex = u == "ORDER";
        } else if (u == "JOIN" || u == "SORT" || u == "MERGE" || u == "HASH" || t == "(" ||
                   t == ")" || t == ",") {
            // These tokens only give the plan its structure, so whatever was gathered before them
            // is no part of the next alias.
            names.clear();
        } else {
            // Quotes are taken off part by part, so "My T" becomes My T while the dots between the
            // parts stay.
            QStringList parts;
            for (const QString& part : t.split('.'))
                parts.append(part.startsWith('"') ? part.mid(1, part.size() - 2) : part);
            names.append(parts.join('.'));
        }
    }
    return clauses;
}

// A plan does not say which scope an alias belongs to, so the scopes are searched in pre-order and
// the first hit counts. An empty result means that no scope knows the alias.
QByteArray findAnywhere(TIBPlanParser& parser, const QString& alias)
{
    for (int i = 0; i < parser.Count(); ++i) {
        QByteArray table = parser.ItemPreOrder(i)->FindTable(SqlTo8Bit(alias));
        if (!table.isEmpty())
            return table;
    }
    return {};
}

} // namespace

// Checks the plan reader on fixed texts without a server, so a mistake in it can be told apart
// from one in the parser. The last case shows that each PLAN word starts a list of its own.
TEST(PlanParser, PlanAliasReaderOfTheLiveTest)
{
    const QList<std::pair<const char*, QList<QStringList>>> cases = {
        {"PLAN (T ORDER IDX)", {{"T"}}},
        {"PLAN (T ORDER IDX INDEX (IDX2, IDX3))", {{"T"}}},
        {"PLAN JOIN (A NATURAL, B INDEX (PK_B))", {{"A", "B"}}},
        {"PLAN (PKG.SP NATURAL)", {{"PKG.SP"}}},
        {"PLAN SORT (V4 T1 NATURAL, V4 T NATURAL)", {{"V4 T1", "V4 T"}}},
        {"PLAN (\"My T\" NATURAL)\nPLAN (Q T1 ORDER I1)", {{"My T"}, {"Q T1"}}},
    };
    for (const auto& [plan, expected] : cases)
        EXPECT_EQ(planAliases(plan), expected) << plan;
}

TEST(PlanParser, LivePlansResolveEveryAlias)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb db;
    QString path = env.newDatabasePath("planparser");
    ASSERT_TRUE(db.create(env.remote(path))) << db.error().toStdString();
    // The order matters: a view comes after the tables and views it reads, the index after its
    // table and the package body after its header.
    const char* ddl[] = {
        "create table t1 (id integer primary key, x integer)",
        "create table t2 (id integer primary key, x integer)",
        "create table t3 (id integer, y integer)",
        "create table \"Mixed\" (id integer)",
        "create view v1 as select a.id, b.x from t1 a join t2 b on a.id = b.id",
        "create view v2 as select v.id, t3.y from v1 v join t3 on t3.id = v.id",
        "create procedure p returns (r integer) as begin r = 1; suspend; end",
        "create index i_t1_x on t1 (x)",
        "create view v3 as select t1.id, (select max(x) from t2) mx from t1",
        "create view v4 as select id from t1 union select id from t3",
        "create view v5 as with q as (select id from t3) select * from q",
        "create package pk as begin function f (a integer) returns integer; end",
        "create package body pk as begin function f (a integer) returns integer as begin "
        "return a; end end",
        "create table t4 (a integer, action varchar(10), s varchar(20), d timestamp)",
    };
    for (const char* s : ddl)
        ASSERT_TRUE(db.exec(s)) << s << ": " << db.error().toStdString();

    struct Case {
        const char* statement;
        QMap<QString, QByteArray> expected; // alias in the plan -> table
    };
    const QList<Case> cases = {
        {"select * from t1 a join t2 b on a.id = b.id", {{"A", "T1"}, {"B", "T2"}}},
        {"select * from t1 left join t2 on t1.id = t2.id", {{"T1", "T1"}, {"T2", "T2"}}},
        {"select * from t1 where exists (select 1 from t2 where t2.id = t1.id)",
         {{"T1", "T1"}, {"T2", "T2"}}},
        {"select (select max(x) from t2 q), t1.x from t1 union all select 1, 2 from t3",
         {{"Q", "T2"}, {"T1", "T1"}, {"T3", "T3"}}},
        {"select * from t1 union select * from t2", {{"T1", "T1"}, {"T2", "T2"}}},
        {"select * from v1", {{"V1 A", "T1"}, {"V1 B", "T2"}}},
        {"select * from v2 z where z.id > 0", {{"Z T3", "T3"}, {"Z V A", "T1"}, {"Z V B", "T2"}}},
        {"select * from (select * from t1) d", {{"D T1", "T1"}}},
        {"select * from \"Mixed\" m join t3 on t3.id = m.id", {{"M", "Mixed"}, {"T3", "T3"}}},
        {"select * from t1 where x in (select x from t2 union select y from t3)",
         {{"T1", "T1"}, {"T2", "T2"}, {"T3", "T3"}}},
        {"select * from t1 order by x", {{"T1", "T1"}}},
        {"select * from t1 where x > 0 order by x", {{"T1", "T1"}}},
        {"with q as (select id from t1) select * from q", {{"Q T1", "T1"}}},
        {"with q as (select id from t1), r as (select id from q) select * from r join q on "
         "r.id = q.id",
         {{"Q T1", "T1"}, {"R Q T1", "T1"}}},
        {"select * from v3", {{"V3 T1", "T1"}, {"V3 T2", "T2"}}},
        {"select * from v4", {{"V4 T1", "T1"}, {"V4 T3", "T3"}}},
        {"select * from v5", {{"V5 Q T3", "T3"}}},
        {"select * from t1 a join t2 b using (id) join t3 c using (id)",
         {{"A", "T1"}, {"B", "T2"}, {"C", "T3"}}},
        // Statements the server runs that the parser once refused.
        {"select a = 1, a is null, (a = 1) = true from t4", {{"T4", "T4"}}},
        {"select q'!it's!', q'{a;b}', q'(x)', q'[y]', q'<z>', x'41' from t4", {{"T4", "T4"}}},
        {"select cast(s as varchar(10) character set utf8) from t4", {{"T4", "T4"}}},
        {"select dateadd(millisecond, 1, d), dateadd(1 millisecond to d), datediff(millisecond, "
         "d, d) from t4",
         {{"T4", "T4"}}},
        {"select 1 as page_size, action from t4", {{"T4", "T4"}}},
        {"select pk.f(a) from t4", {{"T4", "T4"}}},
        {"select substring(s similar '%\\\"x\\\"%' escape '\\') from t4", {{"T4", "T4"}}},
        {"select * from t4 where a in (with q as (select id from t1) select id from q)",
         {{"T4", "T4"}, {"Q T1", "T1"}}},
        // The table joined after a derived table that has no alias.
        {"select * from (select * from t1) left join t2 on 1 = 1", {{"T1", "T1"}, {"T2", "T2"}}},
        // A recursive common table expression read under an alias: the server names it by
        // the expression.
        {"with recursive r as (select id from t1 union all select r.id + 1 from r where r.id < 3) "
         "select * from r x",
         {{"R T1", "T1"}}},
    };
    for (const Case& c : cases) {
        QString plan;
        // The server's plan is the reference here; the same statement then goes to the parser,
        // which asks the same database for view sources.
        ASSERT_TRUE(db.plan(c.statement, &plan)) << c.statement << db.error().toStdString();
        LiveDatabase model(db);
        TIBPlanParser live(&model);
        ASSERT_TRUE(live.Parse(c.statement)) << c.statement;
        QList<QStringList> clauses = planAliases(plan);
        // Without any clause the loops below would compare nothing.
        ASSERT_FALSE(clauses.isEmpty()) << plan.toStdString();
        // A set, because several clauses of one plan may name the same alias.
        QSet<QString> seen;
        for (const QStringList& aliases : clauses)
            for (const QString& alias : aliases) {
                seen.insert(alias);
                // An alias that the case does not list has an empty expected value, so it fails
                // here as soon as the parser finds a table for it.
                EXPECT_EQ(findAnywhere(live, alias), c.expected.value(alias))
                    << c.statement << " | " << plan.toStdString() << " | " << alias.toStdString();
            }
        // Catches the opposite case, an expected alias that the plan never mentioned.
        EXPECT_EQ(seen.size(), c.expected.size()) << c.statement << " | " << plan.toStdString();
    }

    LiveDatabase model(db);
    TIBPlanParser live(&model);
    EXPECT_THROW(live.Parse("select * from p"), EIBPlanProcFound);
    EXPECT_TRUE(db.drop());
}

// Flat lists are read item after item, not one nesting level per item: the server runs
// them at any length, so they parse on a thread with a small stack too. Real nesting
// (brackets in brackets) stays bounded and is refused with a message.
TEST(PlanParser, FlatListsAreNoDepthAndRealNestingIsRefused)
{
    // ThreadSanitizer keeps the whole call stack of every allocation for good: at the depth
    // of the nested statements that is tens of gigabytes.
    if (harlock::test::kThreadSanitizer)
        GTEST_SKIP() << "call stacks too deep for ThreadSanitizer's allocation records";
    FakeDatabase db;
    // The head already holds the first item, so the item is added n - 1 times: with n = 3, "select
    // 1" and ", 1" give "select 1, 1, 1".
    auto repeated = [](const QByteArray& head, const QByteArray& item, int n,
                       const QByteArray& tail) {
        QByteArray text = head;
        for (int i = 1; i < n; ++i)
            text += item;
        return text + tail;
    };
    const int n = 3000;
    const QList<QByteArray> lists = {
        repeated("select * from t where a = 0", " or a = 1", n, ""),
        repeated("select * from t where a = 0", " and a = 1", n, ""),
        repeated("select 1", ", 1", n, " from t"),
        repeated("select a", ", t.a", n, " from t"),
        repeated("select 1", " + 1", n, " from t"),
        repeated("select 'a'", " || 'a'", n, " from t"),
        repeated("select * from t where a in (1", ", 1", n, ")"),
        repeated("select a from t", " union all select a from t", n, ""),
        repeated("select a from t", " union select a from t where a = 1", n, " order by 1"),
        repeated("insert into t values (1", ", 1", n, ")"),
        repeated("select * from t order by a", ", a", n, ""),
        repeated("select a from t group by a", ", a", n, ""),
        repeated("update t set a = 1", ", a = 1", n, ""),
        repeated("select * from t, ", "u, ", n, "v"),
    };
    // The second and third texts open 199999 brackets, one less than the number passed, which is
    // why their tails close exactly that many.
    const QList<QByteArray> nested = {
        "select " + QByteArray(200000, '(') + "1" + QByteArray(200000, ')') + " from t",
        repeated("select 1", " + (1", 200000, " + 1" + QByteArray(199999, ')') + " from t"),
        repeated("select * from t where", " not (", 200000, " a = 1" + QByteArray(199999, ')')),
    };
    // The worker fills these lists and the test reads them only after wait() has returned, so they
    // need no lock.
    QStringList failures;
    QStringList messages;
    std::unique_ptr<QThread> small(QThread::create([&] {
        TIBPlanParser parser(&db);
        for (const QByteArray& text : lists) {
            const QString head = QString::fromLatin1(text.left(40));
            try {
                // INSERT ... VALUES reads from no table: no scope of its own.
                const bool scoped = !text.startsWith("insert");
                if (!parser.Parse(text))
                    failures << head + ": not parsed";
                else if (scoped && parser.ItemPreOrder(0)->FindTable("T") != "T")
                    failures << head + ": no table T";
            } catch (const EIBPlanParser& e) {
                failures << head + ": " + e.Message();
            }
        }
        for (const QByteArray& text : nested) {
            // Each statement adds exactly one entry, whatever its outcome, so the list can be
            // compared with three equal messages below.
            try {
                messages << (parser.Parse(text) ? QStringLiteral("parsed")
                                                : QStringLiteral("not parsed"));
            } catch (const EIBPlanParser& e) {
                messages << e.Message();
            }
        }
    }));
    // The stack is limited to 1 MiB, which takes effect only if set before start().
    small->setStackSize(1u << 20);
    small->start();
    // Waits for at most two minutes, so a parse that runs on for too long fails the test.
    ASSERT_TRUE(small->wait(120000));
    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(messages,
              QStringList(3, QStringLiteral("The statement is nested too deeply to be parsed")));
}
