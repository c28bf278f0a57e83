// Views read from the server with their columns and triggers, written, run in a fresh
// database, read and written again; their alterations run on the server.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBViews.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibSQLMonitor.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

// The key column is NOT NULL, which a later test expects to find again on the view column taken
// from it.
const char* const Schema[] = {
    "CREATE TABLE T (ID INTEGER NOT NULL, N VARCHAR(10), PRIMARY KEY (ID))",
};

// The order matters: V3 selects from V1, and both the comment and the trigger need their view
// first. Six statements make four views. V2 leaves out its column list, so its names come from the
// select, and "v lower" keeps case and blanks only inside quotes.
const char* const Views[] = {
    "CREATE VIEW V1 (ID, N) AS SELECT ID, N FROM T WHERE ID > 0 WITH CHECK OPTION",
    "CREATE VIEW V2 AS SELECT ID, N FROM T",
    "CREATE VIEW V3 (A, B_UP) AS SELECT ID, UPPER(N) FROM V1",
    "CREATE VIEW \"v lower\" (\"Col 1\") AS SELECT N FROM T",
    "COMMENT ON VIEW V3 IS 'on a view'",
    "CREATE TRIGGER V2_BI FOR V2 BEFORE INSERT AS BEGIN INSERT INTO T VALUES (NEW.ID, NEW.N); "
    "END",
};

// Only the table T is set up for each test. The tests that need the views run the statements of
// Views themselves; the others start without a view and build their own.
struct ViewObjects : LiveDatabaseTest {
    ViewObjects() : LiveDatabaseTest("viewobj", "viewobj", Schema) {}
};

// Counts the statements the data-access layer runs (prepared ones are reused) and keeps
// the texts it prepares.
class PrepareCounter : public TFIBSQLMonitorHook {
public:
    // Both members are static because the layer creates hook objects through the factory, out of
    // the test's reach. The test clears them before a measurement and reads them afterwards.
    static inline std::atomic<int> executes{0};
    static inline QStringList prepared;
    // A prepared statement that runs again counts again. A query repeated for each view is
    // therefore visible here even if it is prepared only once.
    void SQLExecute(TFIBQuery&) override { ++executes; }
    void SQLPrepare(TFIBQuery& query) override { prepared.append(query.SQLText()); }
    bool IsFlagWanted(int) const override { return false; }
};

QStringList CreateTexts(TIFViews& views)
{
    QStringList texts;
    for (int32_t i = 0; i < views.Count(); ++i) {
        QString text;
        // The definition text also fills the compile sequence. It is emptied first so that
        // repeated calls do not pile up statements from earlier ones.
        views.GetItem(i)->GetCompileSequence()->Clear();
        views.GetItem(i)->GetDefinitionText(text);
        texts.append(text);
    }
    return texts;
}

} // namespace

TEST_F(ViewObjects, ColumnsCheckOptionAndTriggersRoundTrip)
{
    for (const char* sql : Views)
        Exec(sql);
    // The option makes comments part of the definition texts. The copied database needs it too,
    // otherwise the texts of V3 would differ.
    db.SetDefinitionOptions(db.DefinitionOptions() | odoShowDescriptions);
    ASSERT_TRUE(db.Connect());
    TIFViews views(&db);
    views.Refresh();
    ASSERT_EQ(views.Count(), 4);
    TIFView* v1 = views.FindByName("V1");
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->GetFieldCommaList().toStdString(), "ID,N");
    EXPECT_EQ(v1->GetErroneous(), ekUnknown); // a bulk refresh checks nothing
    QString text;
    v1->GetCreateSQL(text);
    // The column list is written out one name to a line, while the select stays as it was typed.
    // WITH CHECK OPTION is part of the body and not a separate property.
    EXPECT_EQ(text.toStdString(), "CREATE VIEW V1(\r\n  ID,\r\n  N)\r\nAS\r\nSELECT ID, N FROM T "
                                  "WHERE ID > 0 WITH CHECK OPTION;");
    EXPECT_EQ(v1->GetCompileSequence()->GetItem(0)->GetKind(), sCreatingView);
    TIFView* v2 = views.FindByName("V2");
    ASSERT_TRUE(v2);
    // A view brings its triggers along when the collection is refreshed, and each of them names
    // the view as its relation.
    ASSERT_EQ(v2->GetTriggers()->Count(), 1);
    EXPECT_EQ(v2->GetTriggers()->GetItem(0)->GetName(), "V2_BI");
    EXPECT_EQ(v2->GetTriggers()->GetItem(0)->RelationName().toStdString(), "V2");
    // A sub-collection is looked up by the meta object of the items it holds, so TIFTrigger leads
    // to the triggers and TIFField to the columns.
    EXPECT_EQ(v2->GetSubCollection(&TIFTrigger::staticMetaObject), v2->GetTriggers());
    EXPECT_EQ(v2->GetSubCollection(&TIFField::staticMetaObject), v2->GetFields());
    TIFView* v3 = views.FindByName("V3");
    ASSERT_TRUE(v3);
    EXPECT_EQ(v3->GetCommentText().toStdString(), "on a view");
    // The header holds everything up to and including AS, so that header and body joined give the
    // whole statement.
    EXPECT_EQ(LinesText(v3->GetHeader()).toStdString(),
              "CREATE VIEW V3(\r\n  A,\r\n  B_UP)\r\nAS\r\n");

    const QStringList texts = CreateTexts(views);
    IscTestDb second;
    std::unique_ptr<TIFDatabase> copy(CreateMetaObject<TIFDatabase>(nullptr));
    ASSERT_TRUE(Open(second, *copy, "viewobj2"));
    // The views are created in collection order, which is by name. This works because V1, which V3
    // reads, comes before it; a view named ahead of the one it selects from would be refused.
    for (int32_t i = 0; i < views.Count(); ++i) {
        QString t;
        views.GetItem(i)->GetCompileSequence()->Clear();
        views.GetItem(i)->GetDefinitionText(t);
        // The sequence of a view holds its own creation and that of its triggers, so V2_BI is made
        // here as well.
        RunSequence(second, views.GetItem(i));
        for (int32_t k = 0; k < views.GetItem(i)->GetDescriptionSequence()->Count(); ++k) {
            QString sql = views.GetItem(i)->GetDescriptionSequence()->GetItem(k)->GetSQLText();
            if (sql.contains(":VALUE"))
                continue; // the comment statements are checked by the texts
        }
    }
    // The comment on V3 is set by a direct statement, since the texts compared below contain it.
    ASSERT_TRUE(second.exec("COMMENT ON VIEW V3 IS 'on a view'"));
    copy->SetDefinitionOptions(copy->DefinitionOptions() | odoShowDescriptions);
    // The model of the second database connects only after the views are there, then reads them
    // like those of the first.
    ASSERT_TRUE(copy->Connect());
    TIFViews copies(copy.get());
    copies.Refresh();
    EXPECT_EQ(CreateTexts(copies), texts);
    Close(second, *copy);
}

TEST_F(ViewObjects, AlterationsAndChecks)
{
    for (const char* sql : Views)
        Exec(sql);
    ASSERT_TRUE(db.Connect());
    TIFViews views(&db);
    views.Refresh();
    TIFView* v1 = views.FindByName("V1");
    ASSERT_TRUE(v1);

    // A comment alone is the comment statement.
    v1->SetComment("ids");
    QString text;
    v1->GetChangesText(text);
    EXPECT_EQ(text.toStdString(), "COMMENT ON VIEW V1 IS 'ids';");

    // A new select: one ALTER VIEW on Firebird 2.5 and later.
    v1->SetBody({"SELECT ID, N FROM T WHERE ID > 1 WITH CHECK OPTION"});
    // The statement repeats the column names, although only the select was edited, because ALTER
    // VIEW replaces the whole definition.
    v1->GetChangesText(text);
    EXPECT_EQ(text.toStdString(), "ALTER VIEW V1(\r\n  ID,\r\n  N)\r\nAS\r\nSELECT ID, N FROM T "
                                  "WHERE ID > 1 WITH CHECK OPTION;");
    ASSERT_EQ(v1->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(v1->GetCompileSequence()->GetItem(0)->GetKind(), sAlteringView);
    RunSequence(admin, v1);
    // Reading this one view again shows that the server has taken over the new select. It also
    // checks the view, which the bulk refresh above did not do.
    v1->Refresh();
    EXPECT_EQ(LinesText(v1->GetBody()).toStdString(),
              "SELECT ID, N FROM T WHERE ID > 1 WITH CHECK OPTION\r\n");
    EXPECT_EQ(v1->GetErroneous(), ekGood); // loaded on its own: checked on the server
    // An origin is the relation and column that a view column is taken from. It becomes known when
    // the select is described, so it is tested after the single refresh.
    EXPECT_EQ(v1->ColumnOrigins(), QStringList({"T.ID", "T.N"}));
    TIFFields copied(nullptr);
    copied.Assign(v1->GetFields()); // a copy of the columns keeps their origins
    ASSERT_EQ(copied.Count(), 2);
    EXPECT_EQ(copied.GetItem(1)->Origin().toStdString(), "T.N");

    TIFView* v2 = views.FindByName("V2");
    ASSERT_TRUE(v2);
    // A view with a trigger: ALTER VIEW, then ALTER TRIGGER of its trigger.
    v2->SetBody({"SELECT ID, N FROM T WHERE ID <> 0"});
    v2->GetChangesText(text);
    EXPECT_TRUE(text.contains("\r\nSET TERM ^ ;\r\n\r\nALTER TRIGGER V2_BI\r\n"))
        << text.toStdString();
    RunSequence(admin, v2);
    v2->Refresh();
    EXPECT_EQ(LinesText(v2->GetBody()).toStdString(), "SELECT ID, N FROM T WHERE ID <> 0\r\n");
    // The view was altered in place, so its trigger must still be there and must appear once, not
    // a second time from the reload.
    ASSERT_EQ(v2->GetTriggers()->Count(), 1);
    // The stub keeps the names and types of the columns but selects typed nulls from rdb$database,
    // so it no longer depends on T. Passing true gives the same stub as an ALTER VIEW, for a view
    // that already exists.
    EXPECT_EQ(v2->GetStubDDL(false).toStdString(),
              "CREATE VIEW V2(\r\n  ID,\r\n  N)\r\nAS\r\nSELECT CAST(NULL AS INTEGER), CAST(NULL "
              "AS VARCHAR(10)) FROM rdb$database;");
    EXPECT_TRUE(v2->GetStubDDL(true).startsWith("ALTER VIEW V2("));

    TPrecompilerError error;
    EXPECT_FALSE(DescribeViewColumns(&db, "SELECT ID,\nNOPE FROM T", error));
    EXPECT_TRUE(error.ErrorText.contains("NOPE")) << error.ErrorText.toStdString();
    // The select is sent with its line break, so the position of NOPE is on the second line.
    EXPECT_EQ(error.Line, 2);
    // The check option belongs to CREATE VIEW and is no part of a select. The describing function
    // has to cope with it, since bodies are stored with the clause at their end.
    EXPECT_TRUE(DescribeViewColumns(&db, "SELECT ID FROM T WITH CHECK OPTION", error));

    TIFView* lower = views.FindByName("v lower");
    ASSERT_TRUE(lower);
    lower->GetDropSQLFor({}, text);
    EXPECT_EQ(text.toStdString(), "DROP VIEW \"v lower\";");
    QStringList names;
    views.GetNames(names);
    // Capital letters sort before small ones here, which puts the quoted name last.
    EXPECT_EQ(names, QStringList({"V1", "V2", "V3", "v lower"}));
}

// Columns moved in the editor keep their select-list positions; when the columns are
// rebuilt the select list follows their order, and the view made from it reads so.
TEST_F(ViewObjects, MovedColumnsReorderTheSelect)
{
    ASSERT_TRUE(db.Connect());
    TIFFields columns(nullptr);
    QStringList header, uses;
    QStringList body = {"SELECT ID, UPPER(N) AS UN, ID * 2 AS TWICE FROM T"};
    QString name = "V8", comment;
    TPrecompilerError error;
    // star, like header, body, comment, columns and uses, is passed by reference. The same
    // variables go through several calls, so what one call leaves behind is input to the next.
    bool star = true;
    ASSERT_TRUE(UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses))
        << error.ErrorText.toStdString();
    ASSERT_EQ(columns.Count(), 3);

    columns.GetItem(2)->SetIndex(0); // TWICE first
    // Moving an item changes its index in the collection but not Pos. The difference between the
    // two is what tells the next call that the select list must be reordered.
    ASSERT_EQ(columns.GetItem(0)->GetName(), "TWICE");
    ASSERT_EQ(columns.GetItem(0)->Pos(), 2);
    uses.clear(); // other relations than held: the columns are rebuilt
    // An empty header declares no names, so the order of the columns alone decides.
    header.clear();
    ASSERT_TRUE(UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses))
        << error.ErrorText.toStdString();
    // The columns stand as TWICE, ID, UN with the old places 2, 0, 1. Taking the select items in
    // that sequence gives this list, and each expression moves together with its alias.
    EXPECT_EQ(LinesText(body).trimmed().toStdString(),
              "SELECT ID * 2 AS TWICE, ID, UPPER(N) AS UN FROM T");
    QStringList names;
    for (int32_t i = 0; i < columns.Count(); ++i) {
        names.append(QString::fromUtf8(columns.GetItem(i)->GetName()));
        // After the rebuild the place in the select equals the index again, so a further call
        // would find nothing to move.
        EXPECT_EQ(columns.GetItem(i)->Pos(), i);
    }
    ASSERT_EQ(names, QStringList({"TWICE", "ID", "UN"}));
    // In dialect 3 the product of two integers is a 64-bit integer, although ID itself is a plain
    // one.
    EXPECT_EQ(columns.GetItem(0)->FieldType()->DataType(), ibftInt64);
    // An expression over UTF8 text: 40 bytes are 10 characters.
    EXPECT_EQ(columns.GetItem(2)->FieldType()->GetTypeName().toStdString(), "VARCHAR(10)");

    // The statement is built from the reordered body and the names in their new order. If only one
    // of the two had followed the move, names and values would be crossed. chop(1) removes the
    // closing semicolon.
    QString ddl = BuildViewDDL(&db, name, LinesText(body), names, {});
    ddl.chop(1);
    Exec(ddl);
    Exec("INSERT INTO T VALUES (7, 'seven')");
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query("SELECT * FROM V8", &rows)) << admin.error().toStdString();
    ASSERT_EQ(rows.size(), 1);
    // The row (7, 'seven') comes out as 7 * 2 = 14, then 7, then the text in capitals, so the
    // values stand under the right columns.
    EXPECT_EQ(rows[0], QStringList({"14", "7", "SEVEN"}));
    // The first query gives only values; this one reads the column names in the order the server
    // has stored them.
    ASSERT_TRUE(admin.query("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                            "RDB$RELATION_NAME = 'V8' ORDER BY RDB$FIELD_POSITION",
                            &rows))
        << admin.error().toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0] + "," + rows[1][0] + "," + rows[2][0], "TWICE,ID,UN");

    // A select whose ORDER BY names a place keeps its list as written.
    columns.GetItem(0)->SetIndex(2);
    uses.clear();
    body = {"SELECT ID * 2 AS TWICE, ID, UPPER(N) AS UN FROM T ORDER BY 1"};
    ASSERT_TRUE(UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses))
        << error.ErrorText.toStdString();
    EXPECT_EQ(LinesText(body).trimmed().toStdString(),
              "SELECT ID * 2 AS TWICE, ID, UPPER(N) AS UN FROM T ORDER BY 1");
    EXPECT_EQ(columns.GetItem(0)->GetName(), "TWICE");
}

TEST_F(ViewObjects, EditedSourceRebuildsTheColumns)
{
    ASSERT_TRUE(db.Connect());
    TIFFields columns(nullptr);
    QStringList header;
    // The body is a whole pasted statement: a comment, a head with three names, and a select with
    // four items. The head is parsed out of it, and the numbers of names and items disagree on
    // purpose.
    QStringList body = {"/* doubled ids */", "CREATE VIEW V9 (A, B, C) AS",
                        "SELECT ID, N, ID * 2, UPPER(N) FROM T"};
    QString name, comment;
    TPrecompilerError error;
    bool star = true;
    QStringList uses;
    EXPECT_FALSE(
        UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses));
    EXPECT_EQ(error.ErrorText.toStdString(),
              "Precompiler Error. Number of columns does not match select list.");
    // The text of the leading block comment becomes the comment of the view, even though the call
    // fails on the column count.
    EXPECT_EQ(comment.trimmed().toStdString(), "doubled ids");
    EXPECT_TRUE(uses.isEmpty()); // held until the columns follow

    body = {"SELECT ID, N, ID * 2 AS TWICE FROM T"};
    header = {"CREATE VIEW V9(", "  X,", "  Y,", "  Z)", "AS"};
    name = "V9";
    // Names and select items are now both three. The columns take the declared names X, Y and Z,
    // and their types and origins come from the described select.
    ASSERT_TRUE(UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses))
        << error.ErrorText.toStdString();
    ASSERT_EQ(columns.Count(), 3);
    EXPECT_EQ(columns.GetItem(0)->GetName(), "X");
    EXPECT_EQ(columns.GetItem(0)->FieldType()->DataType(), ibftInteger);
    // The NOT NULL of T.ID is passed on to the view column that reads it directly.
    EXPECT_TRUE(columns.GetItem(0)->NotNull());
    EXPECT_EQ(columns.GetItem(1)->FieldType()->GetTypeName().toStdString(), "VARCHAR(10)");
    EXPECT_EQ(columns.GetItem(2)->FieldType()->DataType(), ibftInt64);
    QStringList origins;
    for (int32_t i = 0; i < columns.Count(); ++i)
        origins.append(columns.GetItem(i)->Origin());
    // A plain column has the origin relation.column, an expression has only its alias. These are
    // the keys by which the columns are recognised after the next edit, so they do not depend on
    // the declared names.
    EXPECT_EQ(origins, QStringList({"T.ID", "T.N", "TWICE"}));
    EXPECT_EQ(uses, QStringList({"T"}));
    // The flag went in as true, so false shows that the call has set it; this select names its
    // items one by one.
    EXPECT_FALSE(star);
    EXPECT_EQ(LinesText(header).toStdString(), "CREATE VIEW V9(\r\n  X,\r\n  Y,\r\n  Z)\r\nAS\r\n");
    QStringList names;
    for (int32_t i = 0; i < columns.Count(); ++i)
        names.append(QString::fromUtf8(columns.GetItem(i)->GetName()));
    QString ddl = BuildViewDDL(&db, name, LinesText(body), names, {});
    ddl.chop(1);
    EXPECT_TRUE(admin.exec(ddl)) << ddl.toStdString() << admin.error().toStdString();

    // A column the select no longer gives goes; the others keep their places by origin.
    body = {"SELECT N, ID FROM T"};
    header.clear();
    ASSERT_TRUE(UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses));
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.GetItem(0)->GetName(), "Y");
    EXPECT_EQ(columns.GetItem(1)->GetName(), "X");

    // The same relations and as many names as columns: the columns are renamed in place
    // and keep their types.
    columns.GetItem(0)->SetComment("the name");
    body = {"SELECT N, ID FROM T"};
    header = {"CREATE VIEW V9 (P, Q) AS"};
    // uses still holds T from the calls before, and the select reads T as well, so this call takes
    // the path that renames.
    ASSERT_TRUE(UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses))
        << error.ErrorText.toStdString();
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.GetItem(0)->GetName(), "P");
    EXPECT_EQ(columns.GetItem(0)->GetCommentText().toStdString(), "the name");
    EXPECT_EQ(columns.GetItem(0)->FieldType()->GetTypeName().toStdString(), "VARCHAR(10)");
    EXPECT_EQ(columns.GetItem(1)->GetName(), "Q");
    // ... but a select with another number of columns than the names is refused.
    body = {"SELECT N, ID, ID + 1 FROM T"};
    header = {"CREATE VIEW V9 (P, Q) AS"};
    EXPECT_FALSE(
        UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses));
    EXPECT_EQ(error.ErrorText.toStdString(),
              "Precompiler Error. Number of columns does not match select list.");
    // The refused call must not touch the columns, so the two from the last good call are still
    // there. The editor can go on from them.
    EXPECT_EQ(columns.Count(), 2);
    // A server error leaves the columns as they were and gives the position.
    body = {"SELECT N,", "  NOPE FROM T"};
    header = {"CREATE VIEW V9 (P, Q) AS"};
    EXPECT_FALSE(
        UpdateViewFromSource(&db, name, header, error, star, body, comment, columns, uses));
    EXPECT_TRUE(error.ErrorText.contains("NOPE")) << error.ErrorText.toStdString();
    // Counted as the parser counts its places: the head's line first, columns from 0; the
    // message names the body's line and column.
    EXPECT_EQ(error.Line, 3);
    EXPECT_EQ(error.Column, 2);
    EXPECT_TRUE(error.ErrorText.contains("line 2, column 3")) << error.ErrorText.toStdString();
    EXPECT_EQ(columns.GetItem(1)->GetName(), "Q");

    // An offline project without its source takes the declared names as columns; a column
    // of the same name keeps its type.
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    TIFFields offline(nullptr);
    // An empty list differs from the relations of the select, so the call does not take the short
    // path that renames in place.
    QStringList none;
    body = {"SELECT N, ID FROM T"};
    header = {"CREATE VIEW V9 (P, Q) AS"};
    ASSERT_TRUE(UpdateViewFromSource(project.get(), name, header, error, star, body, comment,
                                     columns, none))
        << error.ErrorText.toStdString();
    // The relations are found by parsing and need no connection. The columns P and Q are matched
    // by name and keep the types an earlier call learned from the server.
    EXPECT_EQ(none, QStringList({"T"}));
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.GetItem(0)->FieldType()->GetTypeName().toStdString(), "VARCHAR(10)");
    // The third item is a literal without an alias, so the only name it can get is the declared R.
    // The collection starts empty here, which shows that new columns are made from the head.
    body = {"SELECT N, ID, 1 FROM T"};
    header = {"CREATE VIEW V9 (P, Q, R) AS"};
    ASSERT_TRUE(UpdateViewFromSource(project.get(), name, header, error, star, body, comment,
                                     offline, none));
    ASSERT_EQ(offline.Count(), 3);
    EXPECT_EQ(offline.GetItem(2)->GetName(), "R");
    // A select cannot be described without a source, and the function reports this by returning
    // false.
    EXPECT_FALSE(DescribeViewColumns(project.get(), "SELECT ID FROM T", error));
    // Bound to its connected source, the project describes selects there.
    project->Assign(&db);
    ASSERT_TRUE(project->SourceConnected());
    // This form writes the result into the given columns, so the three that were made offline now
    // get their types and origins. The constant has no source column, and its origin is the alias
    // ONE.
    EXPECT_TRUE(
        DescribeViewColumns(project.get(), offline, "SELECT ID, N, 1 AS ONE FROM T", error, true))
        << error.ErrorText.toStdString();
    EXPECT_EQ(offline.GetItem(2)->Origin().toStdString(), "ONE");
    EXPECT_EQ(offline.GetItem(0)->FieldType()->DataType(), ibftInteger);
    // Placing a described column is no edit of its position.
    EXPECT_EQ(offline.GetItem(2)->Pos(), 2);
    // Had setting the place gone through the normal edit path, the column would hold a statement
    // for its position, and a later changes text would alter a view that nobody has edited.
    EXPECT_EQ(offline.GetItem(2)->GetCompileSequence()->Count(), 0);
    EXPECT_FALSE(offline.GetItem(2)->ModifyList().HasKind(TIFField::mkPendingStatement));
}

TEST_F(ViewObjects, RecreatedWithItsPrivilegesWithoutAlterView)
{
    for (const char* sql : Views)
        Exec(sql);
    // Two grantees and two kinds of right, so that a writer that keeps only the first grant is
    // noticed below.
    Exec("GRANT SELECT ON V1 TO USER_ONE");
    Exec("GRANT SELECT, UPDATE ON V1 TO ROLE_NOBODY");
    ASSERT_TRUE(db.Connect());
    // A server without ALTER VIEW (before Firebird 2.5) as far as the model knows.
    db.SetIsParamOfColumnSupported(false);
    TIFViews views(&db);
    views.Refresh();
    TIFView* v1 = views.FindByName("V1");
    ASSERT_TRUE(v1);
    v1->SetBody({"SELECT ID, N FROM T WHERE ID > 5 WITH CHECK OPTION"});
    QString text;
    v1->GetChangesText(text);
    // Dropping a view takes its privileges with it, so the script has to grant them again after
    // the CREATE.
    EXPECT_TRUE(text.startsWith("DROP VIEW V1;\r\nCREATE VIEW V1(")) << text.toStdString();
    EXPECT_TRUE(text.contains("GRANT SELECT ON V1 TO USER_ONE")) << text.toStdString();
    // The owner has full rights on the view from the moment it is created, so these rights are not
    // written as grants.
    EXPECT_FALSE(text.contains("SYSDBA")) << text.toStdString();
    // The drop must be the first entry, because the CREATE that follows uses the same name.
    EXPECT_EQ(v1->GetCompileSequence()->GetItem(0)->GetKind(), sDroppingView);
    // V3 reads V1: the server refuses the drop while it exists.
    Exec("DROP VIEW V3");
    RunSequence(admin, v1);
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query("select trim(rdb$user), trim(rdb$privilege) from rdb$user_privileges "
                            "where rdb$relation_name = 'V1' and rdb$user <> 'SYSDBA' order by 1, 2",
                            &rows));
    // S stands for select and U for update. The catalogue has one row for each right, so the two
    // grants give three rows, the same as before the view was recreated.
    EXPECT_EQ(rows,
              QList<QStringList>({{"ROLE_NOBODY", "S"}, {"ROLE_NOBODY", "U"}, {"USER_ONE", "S"}}));
    v1->Refresh();
    EXPECT_EQ(LinesText(v1->GetBody()).toStdString(),
              "SELECT ID, N FROM T WHERE ID > 5 WITH CHECK OPTION\r\n");
}

TEST_F(ViewObjects, SelectDependenciesOfAView)
{
    for (const char* sql : Views)
        Exec(sql);
    // SUSPEND makes this a selectable procedure, so its name can stand in a FROM clause next to
    // tables and views.
    Exec("CREATE PROCEDURE P_ROWS RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END");
    ASSERT_TRUE(db.Connect());
    TIFViews views(&db);
    views.Refresh();
    TIFView* v3 = views.FindByName("V3");
    ASSERT_TRUE(v3);
    // The edited text stays in the model and is not run. It names a view, a table, a procedure and
    // NOWHERE, which does not exist.
    v3->SetBody({"SELECT V1.ID, UPPER(T.N) FROM V1 JOIN T ON T.ID = V1.ID, P_ROWS, NOWHERE"});
    QList<TParsedReference> uses;
    TPrecompilerError error;
    // The result is false because NOWHERE cannot be resolved, but the error stays empty, since the
    // text itself is well formed. A caller has to look at both. The three known names are still
    // returned, in the order of the FROM clause and with the kind of object each one is.
    EXPECT_FALSE(CheckViewDependencies(v3, uses, error));
    EXPECT_TRUE(error.ErrorText.isEmpty()) << error.ErrorText.toStdString();
    ASSERT_EQ(uses.size(), 3);
    EXPECT_EQ(uses[0].Name.toStdString(), "V1");
    EXPECT_EQ(uses[0].ObjectType, int(ifobView));
    EXPECT_EQ(uses[1].Name.toStdString(), "T");
    EXPECT_EQ(uses[1].ObjectType, int(ifobTable));
    EXPECT_EQ(uses[2].Name.toStdString(), "P_ROWS");
    EXPECT_EQ(uses[2].ObjectType, int(ifobProcedure));
}

// The columns and triggers of all views load in one query per kind, however many views
// there are; each view gets its own columns.
TEST_F(ViewObjects, WholeDatabaseRefreshReadsColumnsInBulk)
{
    Exec("CREATE VIEW V_0 (ID, N) AS SELECT ID, N FROM T");
    Exec("CREATE TRIGGER V_0_BI FOR V_0 BEFORE INSERT AS BEGIN END");
    ASSERT_TRUE(db.Connect());
    // The check of each view prepares its select. It is switched off so that the first part
    // measures only the loading.
    db.setProperty("DetectErroneousObjects", false);
    // Setting the factory alone does not change the hook already in use; ResetMonitorHook is
    // needed for the counter to take its place.
    SetMonitorHookFactory([] { return std::make_unique<PrepareCounter>(); });
    ResetMonitorHook();
    // A failed ASSERT leaves the function at once. The destructor runs on that path too, so the
    // counter does not stay installed for the tests that follow.
    struct TRestoreHook {
        ~TRestoreHook()
        {
            SetMonitorHookFactory({});
            ResetMonitorHook();
        }
    } restoreHook;
    // The mask 1u << ifobView limits the refresh to views. The counter is set to zero just before,
    // so statements run between two measurements do not matter.
    auto refresh = [&] {
        PrepareCounter::executes = 0;
        db.RefreshObjects(1u << ifobView, 0, false);
        return PrepareCounter::executes.load();
    };
    const int one = refresh();
    // The loop adds V_1 to V_99 to the existing V_0, which makes 100 views. The number is also
    // part of the second column's name, so a column given to the wrong view can be recognised.
    for (int i = 1; i < 100; ++i)
        Exec(QStringLiteral("CREATE VIEW V_%1 (ID, N%1, TWICE) AS SELECT ID, N, ID * 2 FROM T")
                 .arg(i));
    const int hundred = refresh();
    // With 99 more views the number of queries must stay the same; one query for each view would
    // raise it by 99.
    EXPECT_EQ(hundred, one);
    EXPECT_LE(hundred, 3); // the views, their columns, their triggers

    auto* first = qobject_cast<TIFView*>(db.FindView("V_0", false));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetFieldCommaList().toStdString(), "ID,N");
    ASSERT_EQ(first->GetTriggers()->Count(), 1);
    EXPECT_EQ(first->GetErroneous(), ekUnknown);
    // The first, one from the middle and the last of the new views. For 57 the list must read
    // ID,N57,TWICE, so columns shifted by a view would show.
    for (int i : {1, 57, 99}) {
        auto* view =
            qobject_cast<TIFView*>(db.FindView(QByteArray("V_") + QByteArray::number(i), false));
        ASSERT_TRUE(view) << i;
        EXPECT_EQ(view->GetFieldCommaList(), QStringLiteral("ID,N%1,TWICE").arg(i));
        EXPECT_EQ(view->GetFields()->GetItem(2)->FieldType()->DataType(), ibftInt64);
        // Columns loaded in bulk must still be tied to their database like those of a view loaded
        // alone.
        EXPECT_EQ(view->GetFields()->GetItem(1)->GetIFDatabase(), &db);
        EXPECT_EQ(
            LinesText(view->GetHeader()),
            QStringLiteral("CREATE VIEW V_%1(\r\n  ID,\r\n  N%1,\r\n  TWICE)\r\nAS\r\n").arg(i));
        // Only V_0 has a trigger, so a trigger handed to the wrong view would appear here.
        EXPECT_EQ(view->GetTriggers()->Count(), 0);
    }

    // Asked to detect erroneous objects, the refresh checks each view once, with its columns.
    db.setProperty("DetectErroneousObjects", true);
    PrepareCounter::prepared.clear();
    refresh();
    // Each view selects from T, so counting the prepared texts with FROM T counts the checks: 100
    // views, 100 selects. A higher number would mean that a view was described twice, once for its
    // state and once for its columns.
    EXPECT_EQ(PrepareCounter::prepared.filter("FROM T").size(), 100);
    // The view is looked up again after the refresh; the pointer from before is not carried over.
    first = qobject_cast<TIFView*>(db.FindView("V_0", false));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetErroneous(), ekGood);
    EXPECT_EQ(first->ColumnOrigins(), QStringList({"T.ID", "T.N"}));
    // Switched off again before the single reload, which shows that a view read on its own is
    // checked even without the property.
    db.setProperty("DetectErroneousObjects", false);

    // One view read again on its own brings its columns and is checked once.
    PrepareCounter::executes = 0;
    PrepareCounter::prepared.clear();
    // The reload uses the same three kinds of query as the bulk refresh, but for one view, and
    // then prepares its select a single time.
    first->Refresh();
    EXPECT_EQ(first->GetFieldCommaList().toStdString(), "ID,N");
    EXPECT_EQ(first->GetErroneous(), ekGood);
    EXPECT_EQ(first->ColumnOrigins(), QStringList({"T.ID", "T.N"}));
    EXPECT_EQ(PrepareCounter::executes.load(), 3); // the view, its columns, its triggers
    EXPECT_EQ(PrepareCounter::prepared.filter("FROM T").size(), 1)
        << PrepareCounter::prepared.join("\n").toStdString();
}
