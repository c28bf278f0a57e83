// The report table on the test server: its creation read back from the system tables,
// and reports stored, renamed, described and dropped by their row.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBReports.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "reports/ReportRepository.h"
#include "tests/reports/ScratchDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::TScratchDatabase;

namespace {

// Exercises the report repository of a Firebird database at three levels: the catalogue entries
// its creation leaves, the text of its statements, and report objects whose changes must reach one
// row or one file. Each live test makes its own scratch database with a single unrelated table,
// then compares rows read back as text, columns joined by a bar and nulls shown as <null>. Reports
// are changed in memory, written by Commit and read again by Refresh, so a test that stores and
// then compares objects has to keep that order.
const char* const NoStatements[] = {"create table PLAIN (A integer)"};

} // namespace

TEST(ReportRepositoryLive, CreatedTableGeneratorTriggerAndDescription)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("repository"), "REPO", NoStatements));
    TIFDatabase& db = *scratch.Db;
    // A null database is answered with false, not an exception. The false for the real one proves
    // that the later true comes from CreateRepository.
    EXPECT_FALSE(RepositoryExists(nullptr));
    EXPECT_FALSE(RepositoryExists(&db));
    // Mixes accents, apostrophes, a colon and a backslash followed by n as two separate
    // characters, so that any wrong quoting, escaping or encoding on the way to the server changes
    // the text read back.
    const QString description = QStringLiteral("Dépôt des rapports d'Dunmere \\n: n'y touchez pas.");
    CreateRepository(&db, description);
    EXPECT_TRUE(RepositoryExists(&db));

    // Character columns report their length in characters; the others have none there, so coalesce
    // falls back to bytes. REPNAME|37|100|0|<null>|1 therefore reads as a varchar of 100
    // characters that refuses null, and ID|8|4 as a four-byte integer.
    EXPECT_EQ(
        scratch.Rows(QStringLiteral(
            "select rf.rdb$field_name, f.rdb$field_type, coalesce(f.rdb$character_length, "
            "f.rdb$field_length), "
            "f.rdb$field_sub_type, f.rdb$segment_length, coalesce(rf.rdb$null_flag, 0) "
            "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
            "rf.rdb$field_source where rf.rdb$relation_name = 'WYB$REPORTS' "
            "order by rf.rdb$field_position")),
        QStringList({"ID|8|4|0|<null>|1", "REPALIAS|37|100|0|<null>|1", "REPNAME|37|100|0|<null>|1",
                     "SOURCE|261|8|1|100|0", "COMMENT|37|350|0|<null>|0"}));
    EXPECT_EQ(scratch.Rows(QStringLiteral("select rdb$generator_name from rdb$generators "
                                          "where rdb$generator_name = 'WYB$REPORTS_ID_GEN'")),
              QStringList({"WYB$REPORTS_ID_GEN"}));
    const QStringList trigger = scratch.Rows(
        QStringLiteral("select rdb$relation_name, rdb$trigger_type, rdb$trigger_sequence, "
                       "rdb$trigger_inactive, rdb$trigger_source from rdb$triggers "
                       "where rdb$trigger_name = 'AI_WYB$REPORTS_ID'"));
    ASSERT_EQ(trigger.size(), 1);
    // Type 1 is a before-insert trigger, the only moment at which NEW.ID can still be filled. An
    // ID given by the inserter is kept, since the generator is asked only when it is null.
    EXPECT_EQ(trigger[0], QStringLiteral("WYB$REPORTS|1|0|0|AS BEGIN\r\nIF (NEW.ID IS NULL) THEN NEW.ID = "
                                         "GEN_ID(WYB$REPORTS_ID_GEN, 1);\r\nEND"));
    EXPECT_EQ(scratch.Rows(QStringLiteral("select rdb$description from rdb$relations "
                                          "where rdb$relation_name = 'WYB$REPORTS'")),
              QStringList({description}));
    // A step of 0 reads the generator without advancing it, so the check itself uses up no ID.
    EXPECT_EQ(
        scratch.Rows(QStringLiteral("select gen_id(WYB$REPORTS_ID_GEN, 0) from rdb$database")),
        QStringList({"0"}));

    // Created once: a second run fails on the existing table and changes nothing.
    EXPECT_THROW(CreateRepository(&db, QStringLiteral("other")), Exception);
    EXPECT_EQ(scratch.Rows(QStringLiteral("select rdb$description from rdb$relations "
                                          "where rdb$relation_name = 'WYB$REPORTS'")),
              QStringList({description}));
}

TEST(ReportRepository, DescriptionStatementOfBothServerKinds)
{
    // With true the text stands inside the statement, so its apostrophe is doubled while the
    // backslash stays single.
    EXPECT_EQ(RepositoryDescriptionStatement(true, QStringLiteral("it's \\ here")),
              QStringLiteral("COMMENT ON TABLE WYB$REPORTS IS 'it''s \\ here';"));
    // With false the text is absent from the statement: the caller has to bind it to :DESC.
    EXPECT_EQ(RepositoryDescriptionStatement(false, QStringLiteral("it's")),
              QStringLiteral("UPDATE RDB$RELATIONS SET\r\nRDB$DESCRIPTION = :DESC\r\n"
                             "WHERE (RDB$RELATION_NAME = 'WYB$REPORTS') AND (RDB$VIEW_SOURCE IS NULL);"));
    const QStringList statements = RepositoryStatements();
    ASSERT_EQ(statements.size(), 3);
    for (const QString& s : statements)
        EXPECT_TRUE(s.endsWith(QLatin1String(";\r\n"))) << s.toStdString();
}

TEST(ReportRepositoryLive, RowsAreChangedByTheirIdEvenWhenNamesRepeat)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    // The quote in Rep'o comes back in the REPALIAS column of the stored row, so the alias is
    // tested for quoting as well as the name and description.
    ASSERT_TRUE(scratch.Create(QStringLiteral("repository_rows"), "Rep'o", NoStatements));
    TIFDatabase& db = *scratch.Db;
    CreateRepository(&db);
    TIFReports& reports = *db.GetReports();
    reports.Refresh();

    // Stored with a quote in the name and in the description.
    TIFReport* report = reports.Add();
    report->SetName("O'Neil's");
    report->Source() = "<TfrxReport/>";
    report->SetComment(QStringLiteral("Quarter's \\ totals"));
    report->Commit();
    EXPECT_EQ(
        scratch.Rows(QStringLiteral("select repname, repalias, source, comment from WYB$REPORTS")),
        QStringList({"O'Neil's|Rep'o|<TfrxReport/>|Quarter's \\ totals"}));

    // Another client stores a second row of the same name.
    TIFReport* other = reports.Add();
    other->SetName("O'Neil's");
    other->Source() = "<other/>";
    other->Commit();
    // Reloads the list so that both reports carry the IDs the server gave their rows; the steps
    // below depend on these being different.
    reports.Refresh();
    ASSERT_EQ(reports.Count(), 2);
    TIFReport* first = reports.GetItem(0);
    TIFReport* second = reports.GetItem(1);
    ASSERT_GE(first->RowID(), 0);
    ASSERT_NE(first->RowID(), second->RowID());
    EXPECT_EQ(first->Source(), QByteArray("<TfrxReport/>"));
    EXPECT_EQ(second->Source(), QByteArray("<other/>"));
    EXPECT_EQ(first->GetCommentText(), QStringLiteral("Quarter's \\ totals"));

    // Renamed, changed and described: only its own row.
    first->ClearModifications(false);
    first->SetName("Renamed 'one'");
    first->Source() = "<changed/>";
    first->AddModification(mkAltered);
    first->Commit();
    first->SetComment(QStringLiteral("new 'text'"));
    first->Commit();
    // Had the update matched on the name, the second row, still called O'Neil's at that point,
    // would have changed too.
    EXPECT_EQ(scratch.Rows(
                  QStringLiteral("select repname, source, comment from WYB$REPORTS order by id")),
              QStringList({"Renamed 'one'|<changed/>|new 'text'", "O'Neil's|<other/>|<null>"}));

    // Two rows of one name again; dropping one keeps the other.
    first->ClearModifications(false);
    first->SetName("O'Neil's");
    first->AddModification(mkAltered);
    first->Commit();
    reports.Refresh();
    ASSERT_EQ(reports.Count(), 2);
    // Taken before the drop, so the surviving row can be identified by its ID and not just by a
    // name both rows share.
    const int64_t kept = reports.GetItem(1)->RowID();
    reports.GetItem(0)->ClearModifications(false);
    reports.GetItem(0)->AddModification(mkDropped);
    reports.GetItem(0)->Commit();
    EXPECT_EQ(scratch.Rows(QStringLiteral("select id, repname, source from WYB$REPORTS")),
              QStringList({QStringLiteral("%1|O'Neil's|<other/>").arg(kept)}));
    reports.Refresh();
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.GetItem(0)->Source(), QByteArray("<other/>"));
    // A single report reloads from its own row.
    reports.GetItem(0)->Source().clear();
    reports.GetItem(0)->DoRefresh();
    EXPECT_EQ(reports.GetItem(0)->Source(), QByteArray("<other/>"));
}

// No repository is created in this database, so the listed reports come from the folder alone.
TEST(ReportRepositoryLive, ReportFilesOfTheFolderWithOrWithoutItsSeparator)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDatabase scratch;
    ASSERT_TRUE(scratch.Create(QStringLiteral("repository_files"), "REPO", NoStatements));
    QTemporaryDir folder;
    for (const char* name : {"Upper.FR3", "lower.fr3", "Old.frf", "Older.FRF", "Draft.frx", "Plain.fr", "Notes.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file holds its own name, so the Source of a report later tells which file was read.
        file.write(name);
    }
    for (const QString& dir : {folder.path(), folder.path() + QLatin1Char('/')}) {
        scratch.Db->ReportDir = dir.toUtf8();
        // A fresh list for each spelling of the folder, so nothing found in the first pass can
        // satisfy the second.
        TIFReports reports(scratch.Db.get());
        reports.Refresh();
        QStringList listed;
        for (int32_t i = 0; i < reports.Count(); ++i)
            listed << QStringLiteral("%1:%2").arg(QString::fromUtf8(reports.GetItem(i)->GetName())).arg(reports.GetItem(i)->RawItemType());
        // Names lose their extension, and the number tells the kinds apart: 33 for frf, 32 for
        // fr3, in either case. Capitals sort before small letters, which puts lower last; frx, fr
        // and txt files are left out.
        EXPECT_EQ(listed, QStringList({"Old:33", "Older:33", "Upper:32", "lower:32"})) << dir.toStdString();
        TIFReport* upper = reports.FindByName("Upper", rkFileFr3);
        ASSERT_NE(upper, nullptr);
        // The file as it is named, whatever the case of its extension.
        EXPECT_EQ(upper->ReportFilePath(), folder.filePath(QStringLiteral("Upper.FR3"))) << dir.toStdString();
        EXPECT_EQ(upper->Source(), QByteArray("Upper.FR3"));
        EXPECT_EQ(reports.FindByName("Older", rkFileFrf)->Source(), QByteArray("Older.FRF"));
    }
}
