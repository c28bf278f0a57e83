// The purge wizard: its Next rules, the table list read in a worker without the program's
// own tables, its template, and a live purge of two tables.
#include "services/DatabasePurgeF.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "objeditors/TruncOptionsFm.h"
#include "shell/controls/dnDualList.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/services/LiveMonitorFixture.h"
#include "tests/support/Eventually.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Replaces the two lookups of the wizard that would need registered hosts and databases: there is
// no host, and the databases are those the test puts in the list.
class TTestPurge : public TfmDatabasePurge {
public:
    TIFHost* HostOf(TMetaDatabase*) const override { return nullptr; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return Databases; }
    QList<TMetaDatabase*> Databases;
};

// Takes the first column of the list's items in the order shown, so comparisons cover the sorting
// as well.
QStringList Names(TcxTreeList* list)
{
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        names << list->Items(i)->Texts(0);
    return names;
}

TEST(PurgeWizardOptions, TheRuleBoxNeedsARuleAndTheShutdownBoxesAreHidden)
{
    // Declared before the wizard and so destroyed after it: the wizard holds a plain pointer to
    // the database.
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetAlias("Shop");
    TTestPurge wizard;
    wizard.AfterConstruction();
    wizard.SetDatabase(db.get());
    // A child of a window that is not shown is invisible in any case, so the checks below need the
    // window shown first.
    wizard.show();
    EXPECT_FALSE(wizard.chShutdownBefore->isVisible());
    EXPECT_FALSE(wizard.chBringOnlineAfter->isVisible());
    EXPECT_FALSE(wizard.chUseServiceManager->isVisible());
    // Page 2 holds the options. While the rules are not to be changed, Next needs nothing from
    // them.
    wizard.SetActivePage(2);
    EXPECT_TRUE(wizard.CanGoNext());
    wizard.frmOptions->SetChangeDeleteRules(true);
    EXPECT_TRUE(wizard.CanGoNext());
    // Rule 4 turns Next off and rule 3 turns it on again, so the page goes by the current choice
    // each time it is asked.
    wizard.frmOptions->SetDeleteRule(4);
    EXPECT_FALSE(wizard.CanGoNext());
    wizard.frmOptions->SetDeleteRule(3);
    EXPECT_TRUE(wizard.CanGoNext());
    // No table chosen: the tables page keeps Next off.
    wizard.SetActivePage(3);
    EXPECT_FALSE(wizard.CanGoNext());
}

// ---------------------------------------------------------------------------------------
// Live

const char* const kSchema[] = {
    "create table ITEMS (ID integer not null primary key, NAME varchar(20))",
    "create table ORDERS (ID integer not null primary key, ITEM_ID integer, "
    "constraint FK_ORDERS_ITEMS foreign key (ITEM_ID) references ITEMS (ID))",
    "create table TAGS (ID integer)",
    "create table ITEMS_LOG (ID integer)",
    "create table TOLV_FAVORITES_STORAGE (ID integer)",
    "create view V_ITEMS as select ID from ITEMS",
    "create trigger ITEMS_BD for ITEMS before delete as begin insert into ITEMS_LOG values (old.ID); end",
    "execute block as declare i integer = 0; begin while (i < 20) do begin "
    "insert into ITEMS values (:i, 'i' || :i); insert into ORDERS values (:i, :i); "
    "insert into TAGS values (:i); i = i + 1; end end",
};

// The base class gets the schema to set up, and the tests then work on a real database: through db
// for the wizard and through admin for their own queries.
struct PurgeLive : test::LiveDatabaseTest {
    PurgeLive() : LiveDatabaseTest("purgewiz", "PurgeShop", kSchema) {}

    test::TMonitorTestStore store;

    // The order counts: the database list is filled before AfterConstruction, and the database is
    // chosen after it. Each call gives a fresh wizard with default options.
    std::unique_ptr<TTestPurge> Make()
    {
        auto wizard = std::make_unique<TTestPurge>();
        wizard->Databases = {&db};
        wizard->AfterConstruction();
        wizard->SetDatabase(&db);
        return wizard;
    }
    // Leaves the database page and waits for the table list.
    static void ToTables(TfmDatabasePurge& wizard)
    {
        // Next() is used for this step because leaving the database page is what starts the read;
        // the jump to page 3 afterwards passes over the options page.
        wizard.SetActivePage(1);
        wizard.Next();
        // The list is read in a worker, so its content and LoadError mean something only once
        // IsLoading() is false.
        EXPECT_TRUE(test::Eventually([&] { return !wizard.IsLoading(); }, 60000));
        EXPECT_TRUE(wizard.Tables->LoadError.isEmpty()) << wizard.Tables->LoadError.toStdString();
        wizard.SetActivePage(3);
    }
    // Gives the first column of the first row, trimmed because Firebird pads CHAR values with
    // blanks. If the query fails or has no row, the error text comes back instead, so a failing
    // comparison shows it.
    QString Value(const QString& sql)
    {
        QList<QStringList> rows;
        if (!admin.query(sql, &rows) || rows.isEmpty())
            return admin.error();
        return rows.first().first().trimmed();
    }
    // Starts the job from the last page and returns its log. The thread can finish while lines
    // still wait to be shown, so the pending ones are drained before the log is read; otherwise
    // its end could be missing.
    QString Run(TfmServiceWizard& wizard)
    {
        wizard.show();
        wizard.SetActivePage(wizard.PageCount() - 1);
        wizard.Run();
        EXPECT_TRUE(test::Eventually([&] { return wizard.ThreadFinished; }, 60000));
        test::Eventually([&] { return wizard.ProgressFrame->PendingLineCount() == 0; }, 60000);
        return wizard.ProgressFrame->LogLines().join(QLatin1Char('\n'));
    }
};

TEST_F(PurgeLive, TheListHoldsTheUserTablesButNotTheProgramsOwn)
{
    auto wizard = Make();
    ToTables(*wizard);
    // The view V_ITEMS and the table TOLV_FAVORITES_STORAGE exist in the schema but must not be
    // offered. The rest is sorted by name: ITEMS_LOG comes before ORDERS though it was created
    // later.
    EXPECT_EQ(Names(wizard->dlTables->AvailableList()),
              (QStringList{"ITEMS", "ITEMS_LOG", "ORDERS", "TAGS"}));
    EXPECT_FALSE(wizard->CanGoNext());
    ASSERT_TRUE(wizard->dlTables->IncludeItem(QStringLiteral("TAGS")));
    EXPECT_TRUE(wizard->CanGoNext());
}

TEST_F(PurgeLive, TemplateByteForByteAndADroppedTableSkipped)
{
    // The first pass compares the template without delete rules. The second compares the one with
    // them and goes on to load it again.
    struct Case {
        bool rules;
        const char* file;
    } cases[] = {{false, "purge-norules.pmt"}, {true, "purge.pmt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto wizard = Make();
        wizard->frmOptions->SetRecomputeStatistics(false);
        wizard->frmOptions->SetChangeDeleteRules(c.rules);
        if (c.rules)
            wizard->frmOptions->SetDeleteRule(3);
        ToTables(*wizard);
        // Chosen against the alphabet on purpose: the template and the loaded selection must keep
        // the order of choice, not the order of the list.
        for (const char* name : {"TAGS", "ITEMS_LOG", "ITEMS"})
            ASSERT_TRUE(wizard->dlTables->IncludeItem(QLatin1String(name)));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shop.pmt"));
        wizard->TemplateComment = QStringList{QStringLiteral("weekly")};
        wizard->SaveTemplate(file);
        QFile written(file), expected(QStringLiteral(HARLOCK_TEST_DATA_DIR "/services/") + QLatin1String(c.file));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        // Both files are opened without text translation, so line ends count in the comparison
        // too.
        EXPECT_EQ(written.readAll().toStdString(), expected.readAll().toStdString());
        written.close();
        // The rest drops TAGS, which a further pass would need for its selection; it therefore
        // runs in the last pass.
        if (!c.rules)
            continue;

        // The template still names TAGS, but the table is gone when it is loaded.
        Exec(QStringLiteral("drop table TAGS"));
        auto again = Make();
        // Loading a template starts a read of the table list as well, and the saved names are
        // matched against its result, so the selection is checked after the wait.
        again->LoadTemplate(file);
        ASSERT_TRUE(test::Eventually([&] { return !again->IsLoading(); }, 60000));
        EXPECT_FALSE(again->frmOptions->RecomputeStatistics());
        EXPECT_TRUE(again->frmOptions->DeactivateTriggers());
        EXPECT_TRUE(again->frmOptions->ChangeDeleteRules());
        EXPECT_EQ(again->frmOptions->DeleteRule(), 3);
        EXPECT_EQ(again->SelectedTables(), (QStringList{"ITEMS_LOG", "ITEMS"}));
        // Leaving the first page reads the list again and keeps the choice.
        ToTables(*again);
        EXPECT_EQ(again->SelectedTables(), (QStringList{"ITEMS_LOG", "ITEMS"}));
    }
}

TEST_F(PurgeLive, TwoTablesEmptiedTheTriggerActiveTheRuleBackAndSwept)
{
    auto wizard = Make();
    // ORDERS refers to ITEMS with a plain foreign key, so its 20 rows would block the deletion if
    // the rule stayed as it is.
    wizard->frmOptions->SetChangeDeleteRules(true);
    wizard->frmOptions->SetDeleteRule(3);
    ToTables(*wizard);
    ASSERT_TRUE(wizard->dlTables->IncludeItem(QStringLiteral("ITEMS")));
    ASSERT_TRUE(wizard->dlTables->IncludeItem(QStringLiteral("TAGS")));
    const QString log = Run(*wizard);
    EXPECT_TRUE(wizard->LastRunSucceeded) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Complete data deletion for table ITEMS"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Sweep complete"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Purge complete"))) << log.toStdString();
    // The checks go through a new attachment, so they see what the run committed and nothing the
    // old attachment had open.
    admin.detach();
    ASSERT_TRUE(admin.attach(test::FbTestEnv::get().remote(path)));
    // ORDERS was not chosen, yet it is empty: under the changed rule the deletion in ITEMS took
    // its rows along. ITEMS_LOG has no rows because the trigger, which would have written 20, was
    // off during the run.
    EXPECT_EQ(Value("select (select count(*) from ITEMS) || ',' || (select count(*) from TAGS) || ',' || "
                    "(select count(*) from ORDERS) || ',' || (select count(*) from ITEMS_LOG) from rdb$database"),
              QStringLiteral("0,0,0,0"));
    // The column may be null, which counts as active like 0.
    EXPECT_EQ(Value("select coalesce(rdb$trigger_inactive, 0) from rdb$triggers where rdb$trigger_name = 'ITEMS_BD'"),
              QStringLiteral("0"));
    // The constraint was created without a delete clause, so RESTRICT is the rule it had before
    // the run.
    EXPECT_EQ(Value("select trim(rdb$delete_rule) from rdb$ref_constraints where rdb$constraint_name = "
                    "'FK_ORDERS_ITEMS'"),
              QStringLiteral("RESTRICT"));
}

// A Stop while the second of three tables goes (its trigger, left on, is slow) cancels
// that deletion on the server: the first table is empty, the second keeps its rows and
// gets the delete rule of the key that refers to it back, the third is left, and neither
// the sweep nor "Purge complete" comes.
TEST_F(PurgeLive, AStopDuringATableCancelsItsDeletionAndRunsNoSweep)
{
    Exec("create table SLOW (ID integer not null primary key)");
    // The key has no delete clause, so its rule starts as RESTRICT. The table stays empty; it is
    // there to give the run a rule to change and to put back.
    Exec("create table SLOW_REF (ID integer, constraint FK_SLOW_REF foreign key (ID) references SLOW (ID))");
    // Some minutes of work for the deletion.
    Exec("create trigger SLOW_BD for SLOW before delete as declare i integer = 0; begin "
         "while (i < 2000000) do i = i + 1; end");
    // The trigger runs for each of the 200 rows with 2,000,000 steps, 400 million in all, which
    // leaves ample time for the stop.
    Exec("execute block as declare i integer = 0; begin while (i < 200) do begin "
         "insert into SLOW values (:i); i = i + 1; end end");
    auto wizard = Make();
    // With triggers switched off, SLOW would be emptied at once and the stop would come too late.
    wizard->frmOptions->SetDeactivateTriggers(false);
    wizard->frmOptions->SetChangeDeleteRules(true);
    wizard->frmOptions->SetDeleteRule(3);
    ToTables(*wizard);
    // The order of choice is the order of the run, so SLOW is in work when the stop comes and
    // ITEMS_LOG is still to follow.
    for (const char* name : {"TAGS", "SLOW", "ITEMS_LOG"})
        ASSERT_TRUE(wizard->dlTables->IncludeItem(QLatin1String(name)));
    // Gives the third table a row to lose; without it an untouched table could not be told from an
    // emptied one.
    Exec("insert into ITEMS_LOG values (1)");
    // The same start as in Run(), which cannot be used here because it waits for the end of the
    // job.
    wizard->show();
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->Run();
    auto log = [&] { return wizard->ProgressFrame->LogLines().join(QLatin1Char('\n')); };
    // The line for TAGS shows that its deletion is done, so the job has moved on to SLOW when the
    // stop is sent.
    ASSERT_TRUE(test::Eventually([&] { return log().contains(QStringLiteral("table TAGS")); }, 60000))
        << log().toStdString();
    wizard->TerminateThread(false);
    // The deletion alone would take longer than this limit, so an end in time shows that the
    // server gave it up.
    ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
    // The checks below look for lines that must be absent, so late ones have to be shown first.
    test::Eventually([&] { return wizard->ProgressFrame->PendingLineCount() == 0; }, 60000);
    EXPECT_FALSE(wizard->LastRunSucceeded);
    EXPECT_FALSE(log().contains(QStringLiteral("table SLOW"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("table ITEMS_LOG"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Sweep complete"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Purge complete"))) << log().toStdString();
    admin.detach();
    ASSERT_TRUE(admin.attach(test::FbTestEnv::get().remote(path)));
    // TAGS was finished before the stop and stays empty, SLOW has its 200 rows back, and ITEMS_LOG
    // keeps the one inserted above.
    EXPECT_EQ(Value("select (select count(*) from TAGS) || ',' || (select count(*) from SLOW) || ',' || "
                    "(select count(*) from ITEMS_LOG) from rdb$database"),
              QStringLiteral("0,200,1"));
    EXPECT_EQ(Value("select trim(rdb$delete_rule) from rdb$ref_constraints where rdb$constraint_name = "
                    "'FK_SLOW_REF'"),
              QStringLiteral("RESTRICT"));
}

} // namespace
} // namespace harlock
