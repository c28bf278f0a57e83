/*
 * Tests the report list, which merges rows of the WYB$REPORTS table with report files from a
 * folder. Edits to a report are recorded as modifications; Commit turns them into SQL statements,
 * which either run on the server or go to a replaceable executor hook, and a later Refresh reads
 * the result back. Some tests compare only the generated text, others run it and read the rows
 * again. The table is created by the tests that need it, before db connects.
 */
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBReports.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

struct Reports : LiveDatabaseTest {
    // Each test gets its own folder, deleted along with the fixture, so files of one test do not
    // turn up in the list of another.
    QTemporaryDir folder;

    // The second argument is the database alias. Its quote makes sure that statements writing the
    // alias have to double it, as in 'Rep''Alias'.
    Reports() : LiveDatabaseTest("reports", "Rep'Alias") {}
    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        db.ReportDir = folder.path().toUtf8();
    }
    // Not part of SetUp, because a database without this table is a case of its own, in which the
    // list holds files only.
    void CreateReportTable()
    {
        Exec("create table WYB$REPORTS (ID integer not null primary key, REPNAME varchar(100), "
             "REPALIAS varchar(100), SOURCE blob sub_type 0, COMMENT varchar(1000))");
        Exec("create generator WYB$REPORTS_ID_GEN");
        // The INSERT statements in these tests name no ID. This trigger fills it from the
        // generator before the NOT NULL primary key is checked.
        Exec("create trigger AI_WYB$REPORTS_ID for WYB$REPORTS active before insert as begin "
             "if (new.ID is null) then new.ID = gen_id(WYB$REPORTS_ID_GEN, 1); end");
    }
    // The file is closed when the QFile goes out of scope, so the bytes are on disk before the
    // next Refresh looks for them.
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Gives name:type in list order, so a comparison checks the order as well. Type 31 is a table
    // row, 32 an .fr3 file and 33 an .frf file.
    QStringList Listed(TIFReports& reports)
    {
        QStringList names;
        for (int32_t i = 0; i < reports.Count(); ++i)
            names << QStringLiteral("%1:%2").arg(QString::fromUtf8(reports.GetItem(i)->GetName()))
                         .arg(reports.GetItem(i)->RawItemType());
        return names;
    }
};

} // namespace

TEST_F(Reports, WithoutTableOnlyFilesAreListed)
{
    ASSERT_TRUE(db.Connect());
    TIFReports reports(&db);
    EXPECT_FALSE(reports.HasReportTable());
    reports.Refresh();
    EXPECT_EQ(reports.Count(), 0);

    WriteFile("Sales.fr3", "fr3-bytes");
    WriteFile("Old.frf", "frf");
    WriteFile("Notes.txt", "x");
    WriteFile("Draft.frx", "x");
    reports.Refresh();
    // Only .fr3 and .frf files count as reports, and the extension is cut from the name. Old comes
    // before Sales although it was written second.
    EXPECT_EQ(Listed(reports), QStringList({"Old:33", "Sales:32"}));
    EXPECT_EQ(reports.FindByName("Sales")->Source(), QByteArray("fr3-bytes"));
}

TEST_F(Reports, TableRowsComeFirstAndGoneFilesAreRemoved)
{
    CreateReportTable();
    // The spaces around the name and the comment are trimmed on reading, while the line break
    // inside the comment stays. The REPALIAS value Rep differs from the alias of this database,
    // and the row is listed all the same.
    Exec("insert into WYB$REPORTS (REPNAME, REPALIAS, SOURCE, COMMENT) "
         "values ('Invoice  ', 'Rep', 'row-source', '  line\r\ntwo  ')");
    Exec("insert into WYB$REPORTS (REPNAME, REPALIAS, SOURCE) values ('Empty', 'Rep', null)");
    WriteFile("Sales.fr3", "s");
    WriteFile("Old.frf", "o");
    ASSERT_TRUE(db.Connect());
    TIFReports reports(&db);
    EXPECT_TRUE(reports.HasReportTable());
    reports.Refresh();
    EXPECT_EQ(Listed(reports), QStringList({"Invoice:31", "Empty:31", "Old:33", "Sales:32"}));
    TIFReport* invoice = reports.FindByName("Invoice");
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->Source(), QByteArray("row-source"));
    EXPECT_EQ(invoice->GetCommentText(), QStringLiteral("line\r\ntwo"));
    // A null blob is read as an empty source.
    EXPECT_TRUE(reports.FindByName("Empty")->Source().isEmpty());

    // Refresh has to notice that the file behind an existing entry is gone; the table rows and the
    // other file keep their places.
    ASSERT_TRUE(QFile::remove(folder.filePath("Old.frf")));
    reports.Refresh();
    EXPECT_EQ(Listed(reports), QStringList({"Invoice:31", "Empty:31", "Sales:32"}));

    Exec("delete from WYB$REPORTS where REPNAME = 'Empty'");
    // The reading connection sees the committed delete after a reconnect.
    db.Disconnect();
    ASSERT_TRUE(db.Connect());
    reports.Refresh();
    EXPECT_EQ(Listed(reports), QStringList({"Invoice:31", "Sales:32"}));
}

TEST_F(Reports, StatementsQuoteNamesAndAliasAndRunOnTheServer)
{
    CreateReportTable();
    TIFReports reports(&db);
    TIFReport* report = reports.Add();
    report->SetName("It's");
    // A report that was just added counts as a table row until SetItemType says otherwise.
    EXPECT_EQ(report->RawItemType(), rkTableRow);

    QString text;
    report->GetCreateSQL(text);
    // The source is left as the parameter :VALUE, because a blob may hold bytes that cannot be
    // written as an SQL literal.
    EXPECT_EQ(text, "INSERT INTO WYB$REPORTS(\r\nREPALIAS,\r\nREPNAME,\r\nSOURCE)\r\nVALUES(\r\n"
                    "'Rep''Alias',\r\n'It''s',\r\n:VALUE);");
    // An empty argument means the report's own name; any other text is used in its place and
    // quoted the same way.
    EXPECT_EQ(report->GetDropSQLFor(""), "DELETE FROM WYB$REPORTS\r\nWHERE REPNAME = 'It''s';");
    EXPECT_EQ(report->GetDropSQLFor("X'"), "DELETE FROM WYB$REPORTS\r\nWHERE REPNAME = 'X''';");
    // With true the comment is the parameter :VALUE, with false it is written into the statement
    // as a quoted literal.
    EXPECT_EQ(report->GetCommentStatementFor(true),
              "UPDATE WYB$REPORTS SET \r\nCOMMENT = :VALUE\r\nWHERE REPNAME = 'It''s';");
    report->SetComment(QStringLiteral("a'b"));
    const QString comment = report->GetCommentStatementFor(false);
    EXPECT_TRUE(comment.startsWith("UPDATE WYB$REPORTS SET \r\nCOMMENT = '")) << comment.toStdString();
    // Giving a new report its first name is not a renaming.
    EXPECT_FALSE(report->IsRenamed());

    // The generated statements run with their parameter filled in.
    QString insert = text;
    // The last character is the semicolon that ends a statement in a script, cut off before the
    // statement is sent on its own. The replacement works on a copy, so text keeps its parameter.
    Exec(insert.replace(":VALUE", "'abc'").chopped(1));
    Exec(QString(comment).chopped(1));
    ASSERT_TRUE(db.Connect());
    reports.Refresh();
    TIFReport* read = reports.FindByName("It's");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Source(), QByteArray("abc"));
    EXPECT_EQ(read->GetCommentText(), QStringLiteral("a'b"));
    Exec(report->GetDropSQLFor("").chopped(1));
}

TEST_F(Reports, RenameAndAlterGiveTwoUpdatesInOrder)
{
    TIFReports reports(&db);
    TIFReport* report = reports.Add();
    report->SetName("Old");
    // From here on Old counts as the stored name, so the next SetName is a renaming. Together with
    // mkAltered this gives two updates: the first finds the row as Old and renames it, so the
    // second has to look for New. In the other order the second would find no row.
    report->ClearModifications(false);
    report->SetName("New");
    report->AddModification(mkAltered);
    QString text;
    report->GetAlterSQL(text);
    EXPECT_EQ(text, "UPDATE WYB$REPORTS SET\r\nREPNAME = 'New',\r\nSOURCE = :VALUE\r\nWHERE REPNAME = "
                    "'Old';\r\nUPDATE WYB$REPORTS SET\r\nREPNAME = 'New',\r\nSOURCE = :VALUE\r\n"
                    "WHERE REPNAME = 'New';");
    // The name is passed as parameter P0 here, so it needs no quoting.
    EXPECT_EQ(report->GetRefreshRequest(),
              "select repname, repalias, id, source, comment from WYB$REPORTS where repname = :P0 ");
}

TEST_F(Reports, SameDefinitionComparesNameKindAndSourceSize)
{
    TIFReports reports(&db);
    TIFReport* a = reports.Add();
    TIFReport* b = reports.Add();
    a->SetName("R");
    b->SetName("R");
    // Only the length of the source is compared, not its bytes: abcd and wxyz both have 4 and
    // count as the same, while wxy has 3 and differs.
    a->Source() = "abcd";
    b->Source() = "wxyz";
    EXPECT_TRUE(a->IsSameDefinition(b));
    b->Source() = "wxy";
    EXPECT_FALSE(a->IsSameDefinition(b));
    b->Source() = "wxyz";
    b->SetItemType(rkFileFr3);
    EXPECT_FALSE(a->IsSameDefinition(b));
    // Null is accepted and is never the same definition.
    EXPECT_FALSE(a->IsSameDefinition(nullptr));
}

TEST_F(Reports, FileNameOfANewNameIsCleaned)
{
    TIFReports reports(&db);
    TIFReport* report = reports.Add();
    report->SetItemType(rkFileFr3);
    // The name tries to climb out of the report folder. The resulting file must still lie directly
    // in that folder, with no double dot left in its path.
    const QString file = report->ReportFilePathFor("../../etc/x");
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(folder.path()).absolutePath());
    EXPECT_FALSE(file.contains(".."));
}

TEST_F(Reports, TableReportIsStoredRenamedAlteredAndDropped)
{
    CreateReportTable();
    ASSERT_TRUE(db.Connect());
    TIFReports reports(&db);
    reports.Refresh();
    TIFReport* report = reports.Add();
    report->SetName("First");
    // The length is passed because the data holds a zero byte: 3 + 1 + 3 = 7. Without it the
    // constructor would stop after one, and the test could not show that binary data survives.
    report->Source() = QByteArray("one\0two", 7);
    report->Commit();

    // A second list reads the rows anew, so the checks see what was stored and not what report
    // still holds in memory.
    TIFReports reread(&db);
    reread.Refresh();
    ASSERT_TRUE(reread.FindByName("First"));
    EXPECT_EQ(reread.FindByName("First")->Source(), QByteArray("one\0two", 7));

    // Makes First the stored name. The commit below then has to find the row as First and leave it
    // as Second with the new source.
    report->ClearModifications(false);
    report->SetName("Second");
    report->Source() = "changed";
    report->AddModification(mkAltered);
    report->Commit();
    reread.Refresh();
    EXPECT_FALSE(reread.FindByName("First"));
    ASSERT_TRUE(reread.FindByName("Second"));
    EXPECT_EQ(reread.FindByName("Second")->Source(), QByteArray("changed"));

    // A single table report reloads from its row.
    TIFReport* second = reread.FindByName("Second");
    // Empties the source in memory only, so the text checked below can only come from the table.
    second->Source().clear();
    second->DoRefresh();
    EXPECT_EQ(second->Source(), QByteArray("changed"));

    report->ClearModifications(false);
    report->AddModification(mkDropped);
    report->Commit();
    reread.Refresh();
    EXPECT_EQ(reread.Count(), 0);
}

TEST_F(Reports, PendingStatementsGoThroughTheCompileExecutor)
{
    CreateReportTable();
    ASSERT_TRUE(db.Connect());
    TIFReports reports(&db);
    reports.Refresh();
    // Holds copies of the texts, since the sequence is empty again after a successful Commit.
    struct Seen {
        int kind;
        QString argument, sql, value;
    };
    QList<Seen> seen;
    bool answer = true;
    // While this hook is set, Commit hands its statements over instead of running them itself. The
    // return value says whether the run succeeded. Nothing here reaches the server, so the table
    // stays empty.
    CompileExecutorHook() = [&](QObject* object, TIFCompileSequence* sequence, QObject* owner, bool,
                                int32_t, int32_t, bool) {
        EXPECT_EQ(owner, &db);
        EXPECT_TRUE(qobject_cast<TIFReport*>(object));
        for (int64_t i = 0; i < sequence->Count(); ++i) {
            // The cast relies on report statements being blob statements. value(0) gives an empty
            // default for a statement without a blob.
            auto* s = static_cast<TIFCompileBlobStatement*>(sequence->GetItem(i));
            seen.append({s->Kind, s->GetArgumentText(), s->GetSQLText(), s->BlobTexts.value(0)});
        }
        return answer;
    };
    TIFReport* report = reports.Add();
    report->SetName("First");
    report->Source() = "<report/>";
    report->SetComment("about");
    report->Commit();
    // The INSERT has no COMMENT column, so the comment follows as a second statement, once the row
    // exists.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].kind, TIFReport::sCreatingReport);
    EXPECT_TRUE(seen[0].sql.startsWith("INSERT INTO WYB$REPORTS("));
    EXPECT_EQ(seen[0].value, "<report/>");
    EXPECT_EQ(seen[1].kind, TIFReport::sSetDescription);
    EXPECT_EQ(seen[1].value, "about");
    EXPECT_FALSE(report->IsModified());
    EXPECT_EQ(report->GetCompileSequence()->Count(), 0);

    // A new name and a changed source: the renaming update names the former report.
    seen.clear();
    report->ClearModifications(false);
    report->SetName("Second");
    report->Source() = "<changed/>";
    report->AddModification(mkAltered);
    // A false answer stands for a failed run, which Commit turns into ETransactionRollback.
    answer = false;
    EXPECT_THROW(report->Commit(), ETransactionRollback);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].kind, TIFReport::sRenamingReport);
    EXPECT_EQ(seen[0].argument, "First");
    EXPECT_EQ(seen[1].kind, TIFReport::sAlteringReport);
    EXPECT_EQ(seen[1].value, "<changed/>");
    // A refused run keeps the changes pending.
    EXPECT_TRUE(report->IsModified());

    seen.clear();
    // Forgets the refused changes, so that the drop is the only statement left to run.
    report->ClearModifications(false);
    report->AddModification(mkDropped);
    answer = true;
    report->Commit();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].kind, TIFReport::sDroppingReport);
    // The hook is global and refers to locals of this test, so it has to be reset before they go
    // out of scope.
    CompileExecutorHook() = nullptr;
}
