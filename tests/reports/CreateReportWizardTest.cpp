// The Create Report wizard driven through its actions: offscreen on a fake flavour, and
// on the test server with two scratch tables and a fake query builder: the repository
// offered and created, a master/detail report with a group saved to the repository and
// as a file, rendered from what was stored, unique names, the stored-report window,
// importing a report file and a failed save.
#include "reports/IBCreateReportF.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBReports.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "reports/BaseViewReportF.h"
#include "reports/IBViewReportF.h"
#include "reports/ReportRepository.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxFIBComponents.h"
#include "reports/engine/frxPreview.h"
#include "servers/IFExplorerActions.h"
#include "servers/ServerStartup.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "tests/reports/PdfText.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Returns the first node whose KindOf() matches, or nullptr when the list has none. The tests
// mostly ask again after a band has been moved or edited instead of holding on to a node.
TcxTreeListNode* NodeOf(TfmBaseCreateReport* w, TcxTreeList* list, int kind)
{
    for (int i = 0; i < list->Count(); ++i)
        if (w->KindOf(list->Items(i)) == kind)
            return list->Items(i);
    return nullptr;
}

// Selects a band of the available list and adds it.
void AddBand(TfmBaseCreateReport* w, int kind)
{
    // A failed ASSERT_ returns from this helper but not from the test that called it, so a test
    // goes on without the band and may report follow-up failures. The kind is printed to tell them
    // apart.
    TcxTreeListNode* node = NodeOf(w, w->tlBands, kind);
    ASSERT_NE(node, nullptr) << kind;
    // The action works on the selection, so whatever an earlier step left selected is dropped
    // first; otherwise more than this band could move.
    w->tlBands->ClearSelection();
    w->tlBands->SetFocusedNode(node);
    node->SetSelected(true);
    // The enabled state is read on the next line, before an event loop gets a chance to run, so it
    // is brought up to date by hand. Checking it makes an unavailable band fail here rather than
    // later as a missing one.
    w->UpdateActions();
    ASSERT_TRUE(w->aMoveToReport->isEnabled()) << kind;
    w->aMoveToReport->trigger();
}

// Edits a band that is already in the report list. The edit asks for its input through the
// replaced dialogs, so the answers must be ready before the call: EditQuerySQL() in the fake
// flavour, builderAnswers for data bands on the server, and EditCondition for the group header.
void EditBand(TfmBaseCreateReport* w, int kind)
{
    TcxTreeListNode* node = NodeOf(w, w->tlReports, kind);
    ASSERT_NE(node, nullptr) << kind;
    w->tlReports->SetFocusedNode(node);
    w->UpdateActions();
    ASSERT_TRUE(w->aEdit->isEnabled()) << kind;
    w->aEdit->trigger();
}

// A flavour without a server: the list holds the databases given, queries have the fields
// the builder's SQL names after "select".
class TFakeCreateReport : public TfmBaseCreateReport {
public:
    // What ConnectedDatabases() returns. It starts empty, which is the case where the wizard
    // refuses to open.
    QList<TMetaDatabase*> Databases;
    // Answer of RepositoryExists(); a test sets it to false to get the question about creating
    // one, and CreateRepository() turns it back to true.
    bool Repository = true;
    // Counts the calls of CreateRepository(), so that a test can prove a refusal led to none.
    int Created = 0;

    bool RepositoryExists() override { return Repository; }
    void CreateRepository() override
    {
        // The flag changes before the base version is called, so RepositoryExists() already
        // answers true while that runs.
        ++Created;
        Repository = true;
        TfmBaseCreateReport::CreateRepository();
    }
    QList<TMetaDatabase*> ConnectedDatabases() const override { return Databases; }
    QString ReportFolder() const override { return {}; }
    TfrxComponent* CreateReportDatabase(TMetaDatabase*, TfrxComponent* owner) override
    {
        return owner->AddObject(QStringLiteral("TfrxFIBDatabase"),
                                QStringLiteral("RuvkDatabase_1"));
    }
    TfrxComponent* CreateReportQuery(TfrxComponent* dataPage, int kind) override
    {
        // The kind goes into the name, so two bands of different kinds get different query names:
        // kind 3 gives "Q3". It is kept in Tag as well.
        TfrxComponent* q =
            dataPage->AddObject(QStringLiteral("TfrxFIBQuery"), QStringLiteral("Q%1").arg(kind));
        q->SetPropInt(QStringLiteral("Tag"), kind);
        return q;
    }
    void SetQuerySQL(TfrxComponent* query, const QStringList& sql) override
    {
        // GetQuerySQL() splits at the same CR LF pair, so the lines come back as they were given.
        // Changing the separator on one side alone would turn several lines into one.
        query->SetProp(QStringLiteral("SQL.Text"), sql.join(QLatin1String("\r\n")));
    }
    // Tells a missing query (nullopt) from a query without text, which comes back as a list
    // holding one empty line.
    std::optional<QStringList> GetQuerySQL(TfrxComponent* query) const override
    {
        return query ? std::optional<QStringList>(
                           query->Prop(QStringLiteral("SQL.Text")).split(QLatin1String("\r\n")))
                     : std::nullopt;
    }
    bool EditQuerySQL(TMetaDatabase*, QString& sql) override
    {
        // Whatever text the wizard offers is replaced and accepted. The two columns here must
        // agree with the two names in GetQueryFieldDefs(), and the tests count two memos on that
        // basis.
        sql = QStringLiteral("select A, B from T");
        return true;
    }
    // Nothing to refresh, because GetQueryFieldDefs() returns a fixed list that does not depend on
    // a query having been run.
    void RefreshQueryFields(TfrxComponent*) override {}
    std::optional<QStringList> GetQueryFieldDefs(TfrxComponent* query) const override
    {
        return query ? std::optional<QStringList>(QStringList({"A", "B"})) : std::nullopt;
    }
};

// Fixture for the tests without a server. Message handlers collect their texts in lists instead of
// opening windows, and the test sets ExecHook, which receives the wizard inside Execute(), plays
// the user and returns the dialog result.
class CreateReportWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handlers live in a shared object that outlasts the fixture, while the lambdas
        // capture this one; TearDown() therefore has to clear them.
        CreateReportDialogs().Confirm = [this](const QString& text) {
            asked << text;
            return answer;
        };
        CreateReportDialogs().Error = [this](const QString& text) { errors << text; };
        CreateReportDialogs().Info = [this](const QString& text) { infos << text; };
        // Created without a repository and not connected. The alias "Offline" turns up again in
        // the question text one of the tests compares.
        database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        database->SetAlias("Offline");
    }
    void TearDown() override
    {
        CreateReportDialogs() = {};
        // The hook is static and captures locals of the test body by reference, which are gone by
        // now. Left in place, the next wizard to be executed would call into them.
        TfmBaseCreateReport::ExecHook = nullptr;
    }

    std::unique_ptr<TIFDatabase> database;
    // GoogleTest builds a new fixture object for each test, so these start empty and a test may
    // compare a whole list rather than its last entry.
    QStringList asked, errors, infos;
    // Reply given to Confirm questions: true means Yes. The handler reads it at the moment of the
    // question, so a test can change it at any time before that.
    bool answer = true;
};

} // namespace

// With an empty database list Execute() returns false before it reaches the hook, so the user sees
// no dialog. The hook would have accepted, which makes the false result come from the early exit.
TEST_F(CreateReportWizard, WithoutAConnectedDatabaseItClosesAtOnce)
{
    TFakeCreateReport wizard;
    bool shown = false;
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport*) {
        shown = true;
        return int(QDialog::Accepted);
    };
    EXPECT_FALSE(
        wizard.Execute(database.get(), QStringLiteral("New_Report[num_for_dup]"), ogReports));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(wizard.CloseRequested);
}

// Walks from the first page through bands and design to the finish page, checking at each stop
// what is enabled. The expectations sit inside the hook and would be skipped without notice if it
// did not run; the driven flag guards against that.
TEST_F(CreateReportWizard, PagesFollowTheBandsAndTheOptions)
{
    TFakeCreateReport wizard;
    wizard.Databases = {database.get()};
    bool driven = false;
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport* w) {
        driven = true;
        EXPECT_EQ(w->Database(), database.get());
        // The name was passed as "New_Report[num_for_dup]". The marker does not reach the edit
        // box, and since the name is free no number takes its place.
        EXPECT_EQ(w->edReportName->text(), QStringLiteral("New_Report"));
        EXPECT_TRUE(w->buNext->isEnabled());
        w->Next();
        EXPECT_EQ(w->ActivePage(), w->tsBands);
        // Next waits for a band; the style page only exists with one.
        EXPECT_FALSE(w->buNext->isEnabled());
        EXPECT_FALSE(w->TabVisible(2));
        EXPECT_FALSE(w->aEdit->isEnabled());
        AddBand(w, bkMasterData);
        EXPECT_TRUE(w->buNext->isEnabled());
        EXPECT_TRUE(w->TabVisible(2));
        // In the report list the band is called "Master_data", with an underscore; back in the
        // available list it reads "Master data" again, as checked further down.
        EXPECT_EQ(w->tlReports->Items(0)->text(0), QStringLiteral("Master_data"));
        EXPECT_EQ(w->StateImageOf(w->tlReports->Items(0)), 160);
        EditBand(w, bkMasterData);
        // Editing changes the state image from 160 to 21. The node is looked up again instead of
        // reusing the one from before the edit.
        EXPECT_EQ(w->StateImageOf(NodeOf(w, w->tlReports, bkMasterData)), 21);
        // One memo for each of the fields A and B that the fake query reports.
        EXPECT_EQ(w->Bands().Memos(bkMasterData).size(), 2u);
        // Emptying the report list must undo both effects of adding a band: Next is disabled again
        // and the style page disappears.
        w->aMoveAllToAvailable->trigger();
        EXPECT_FALSE(w->buNext->isEnabled());
        EXPECT_FALSE(w->TabVisible(2));
        EXPECT_EQ(NodeOf(w, w->tlBands, bkMasterData)->text(0), QStringLiteral("Master data"));
        // An unavailable band cannot be chosen.
        TcxTreeListNode* detail = NodeOf(w, w->tlBands, bkDetailData);
        // The focus is set without a selection, since the node is not selectable. Detail data is
        // refused here because the master band has just been taken out; the server tests add it
        // after the master and succeed.
        w->tlBands->SetFocusedNode(detail);
        w->UpdateActions();
        EXPECT_FALSE(w->aMoveToReport->isEnabled());
        EXPECT_FALSE(detail->flags() & Qt::ItemIsSelectable);
        // The band is put back and edited again, because the style checks below need its memos.
        AddBand(w, bkMasterData);
        EditBand(w, bkMasterData);
        // Going back to the first page and forward again keeps the chosen band: the first Next
        // returns to the bands page and the second gets past it.
        w->Back();
        EXPECT_TRUE(w->buNext->isEnabled());
        w->Next();
        w->Next();
        EXPECT_EQ(w->ActivePage(), w->tsReportDesign);
        // A style chosen after the bands were edited is applied to the memos that already exist,
        // not just to later ones. The style actions exclude one another, so ticking grid unticks
        // simple.
        w->StyleActions[rsGrid]->trigger();
        EXPECT_TRUE(w->StyleActions[rsGrid]->isChecked());
        EXPECT_FALSE(w->StyleActions[rsSimple]->isChecked());
        for (TfrxComponent* memo : w->Bands().Memos(bkMasterData))
            EXPECT_EQ(memo->PropInt(QStringLiteral("Frame.Typ")), 15);
        // Leaves the options on another tab beforehand, so the check below shows that entering the
        // finish page switches to the paper tab.
        w->pcPageOpt->setCurrentWidget(w->tsOther);
        w->Next();
        EXPECT_EQ(w->ActivePage(), w->tsFinish);
        EXPECT_EQ(w->pcPageOpt->currentWidget(), w->tsPaper);
        EXPECT_FALSE(w->chNumbering->isEnabled());
        // chNumbering depends on chPass. The clicks run pass on, numbering on, pass off, and the
        // last one must both disable numbering and clear its tick, or a hidden choice would
        // survive.
        w->chPass->click();
        EXPECT_TRUE(w->chNumbering->isEnabled());
        w->chNumbering->click();
        w->chPass->click();
        EXPECT_FALSE(w->chNumbering->isEnabled());
        EXPECT_FALSE(w->chNumbering->isChecked());
        // Margins are typed only without stretching.
        EXPECT_FALSE(w->edLeft->isEnabled());
        // The margin box is disabled before this click, so the click turns stretching off.
        w->chStretch->click();
        EXPECT_TRUE(w->edLeft->isEnabled());
        // Custom paper opens the size boxes.
        EXPECT_FALSE(w->edWidth->isEnabled());
        // Custom paper is the last entry of the size list. The width box keeps its value when it
        // opens, here 210.
        w->cbSize->setCurrentIndex(w->cbSize->count() - 1);
        EXPECT_TRUE(w->edWidth->isEnabled());
        EXPECT_EQ(w->edWidth->text(), QStringLiteral("210"));
        // Ends the wizard without running it, which is why Execute() returns false below.
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(
        wizard.Execute(database.get(), QStringLiteral("New_Report[num_for_dup]"), ogReports));
    EXPECT_TRUE(driven);
}

// Plays three outcomes of the file dialog in turn: cancelled, a file that cannot be read, and a
// good one. Then it goes back and chooses a new report, to show that nothing of the import stays
// behind.
TEST_F(CreateReportWizard, ImportHidesTheBandPagesAndABrokenFileKeepsThePage)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.fr3"));
    {
        // The inner block closes the file, so the truncated text is on disk before the wizard
        // tries to load it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<TfrxReport><TfrxReportPage");
    }
    const QString good = dir.filePath(QStringLiteral("good.fr3"));
    {
        // The good file is written by the engine's own SaveToFile(). Paper size 11 and the object
        // "Title" are the marks by which the import is recognised later.
        TfrxReport report;
        TfrxComponent* page =
            report.Root().AddObject(QStringLiteral("TfrxReportPage"), QStringLiteral("Page1"));
        page->SetPropInt(QStringLiteral("PaperSize"), 11);
        page->SetPropFloat(QStringLiteral("PaperWidth"), 148);
        page->SetPropFloat(QStringLiteral("PaperHeight"), 210);
        page->SetPropFloat(QStringLiteral("LeftMargin"), 20);
        page->AddObject(QStringLiteral("TfrxReportTitle"), QStringLiteral("Title"));
        report.SaveToFile(good);
    }
    TFakeCreateReport wizard;
    wizard.Databases = {database.get()};
    QString offered;
    // The handler reads the variable by reference, so changing it between two calls of Next()
    // changes the user's choice without installing a new handler. An empty name means the dialog
    // was cancelled.
    CreateReportDialogs().OpenReportFile = [&](const QString&) { return offered; };
    bool driven = false;
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport* w) {
        driven = true;
        w->rbImportReport->setChecked(true);
        // Choosing import hides the bands page at once, before a file has been named.
        EXPECT_FALSE(w->TabVisible(1));
        offered.clear();
        w->Next();
        EXPECT_EQ(w->ActivePage(), w->tsBegin);
        offered = broken;
        w->Next();
        EXPECT_EQ(w->ActivePage(), w->tsBegin);
        // The whole list is compared: one message for the broken file also proves that the
        // cancelled dialog before it reported nothing.
        EXPECT_EQ(
            errors,
            QStringList({QStringLiteral("Unable to load report from file '%1'.").arg(broken)}));
        offered = good;
        w->Next();
        // A successful import goes straight from the first page to the finish page, past bands and
        // design.
        EXPECT_EQ(w->ActivePage(), w->tsFinish);
        EXPECT_TRUE(w->ImportedReport);
        EXPECT_NE(w->Bands().Report().FindObject(QStringLiteral("Title")), nullptr);
        // The boxes show the imported page: Run keeps its paper and margins.
        EXPECT_EQ(w->cbSize->currentData().toInt(), 11);
        // Back takes the same shortcut in the other direction and lands on the first page, where
        // the choice between new and import is made.
        w->Back();
        // New report after an import starts afresh.
        w->rbNewReport->setChecked(true);
        w->Next();
        EXPECT_EQ(w->ActivePage(), w->tsBands);
        EXPECT_FALSE(w->ImportedReport);
        // The imported object must be gone and a single report page left; otherwise the bands
        // chosen next would be added to the foreign document.
        EXPECT_EQ(w->Bands().Report().FindObject(QStringLiteral("Title")), nullptr);
        EXPECT_EQ(w->Bands().Report().Pages().size(), 1u);
        return int(QDialog::Rejected);
    };
    wizard.Execute(database.get(), QStringLiteral("Imported"), ogReports);
    EXPECT_TRUE(driven);
}

// The database here is not connected, so saving has to fail. What counts is the state afterwards:
// the wizard stays on its page with the name and bands intact, so the user can try again.
TEST_F(CreateReportWizard, RunStopsOnBadColumnsAndAFailedSaveKeepsTheWizard)
{
    TFakeCreateReport wizard;
    wizard.Databases = {database.get()};
    wizard.Repository = false;
    // Confirm now answers No to the offer of creating a repository.
    answer = false;
    bool driven = false;
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport* w) {
        driven = true;
        // No repository and No: the report goes to a file.
        w->Next();
        EXPECT_TRUE(w->rbSaveFile->isChecked());
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(
            asked.value(0),
            QStringLiteral("There is no report repository in database 'Offline'.\r\nWould you "
                           "like to create one?"));
        AddBand(w, bkMasterData);
        EditBand(w, bkMasterData);
        w->Next();
        w->Next();
        EXPECT_EQ(w->ActivePage(), w->tsFinish);
        // The database is not connected: saving the file fails, everything stays.
        w->RunButton()->click();
        EXPECT_FALSE(errors.isEmpty());
        // The result is still 0, neither accepted nor closed, because a failed run must not end
        // the dialog.
        EXPECT_EQ(w->result(), 0);
        EXPECT_FALSE(w->Finished);
        EXPECT_EQ(w->ActivePage(), w->tsFinish);
        EXPECT_EQ(w->edReportName->text(), QStringLiteral("Failing"));
        EXPECT_EQ(w->Bands().Memos(bkMasterData).size(), 2u);
        // The failed report must not leave an entry in the database's report list.
        EXPECT_EQ(static_cast<TMetaDatabase*>(database.get())->GetReports(false)->Count(), 0);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(wizard.Execute(database.get(), QStringLiteral("Failing"), ogReports));
    EXPECT_TRUE(driven);
    // The question was asked once and refused, so CreateRepository() was not called.
    EXPECT_EQ(wizard.Created, 0);
}

// ---- on the server

namespace {

// Fixture for the tests that need a Firebird server. SetUp() builds up in order a private
// registry, a scratch database with sample rows, the global data module with that database
// registered and connected, and the replaced dialogs. TearDown() takes them apart so that users of
// an object go before the object itself.
class CreateReportLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp() and the test body is not run, but TearDown() still is. It
        // therefore has to cope with db and the other members never having been filled.
        if (!FbTestEnv::get().available())
            GTEST_SKIP()
                << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server";
        ASSERT_TRUE(home.isValid());
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        // Points the registry into the temporary directory before the startup object is created
        // and loads from it. TearDown() puts the former value back.
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QStringLiteral("createreport"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        // Customer 1 (Leeds) has two orders, coal and iron, and customer 2 (York) has one, clay.
        // The order checks on the rendered report rest on these rows.
        for (const char* sql : {"create table CUSTOMERS (ID integer not null primary key, NAME "
                                "varchar(40), CITY varchar(20))",
                                "create table ORDERS (ORDER_NO integer not null primary key, "
                                "CUST_ID integer, ITEM varchar(30))",
                                "insert into CUSTOMERS values (1, 'Anvil Works', 'Leeds')",
                                "insert into CUSTOMERS values (2, 'Bellows Ltd', 'York')",
                                "insert into ORDERS values (10, 1, 'coal')",
                                "insert into ORDERS values (11, 1, 'iron')",
                                "insert into ORDERS values (12, 2, 'clay')"})
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << sql << admin.error().toStdString();
        // The wizard offers the registrations of the global data module.
        savedBaseName = ProgramBaseName();
        // The process id keeps two test runs on one machine from using the same base name. It has
        // to be set before TdmGlobal is constructed below.
        SetProgramBaseName(
            QStringLiteral("harlock-createreport-%1").arg(QCoreApplication::applicationPid()));
        global = std::make_unique<TdmGlobal>();
        auto* repository = qobject_cast<TIFRepository*>(global->Repository());
        ASSERT_NE(repository, nullptr);
        // A plain pointer obtained from the global module's repository. TearDown() disconnects it
        // before it resets that module, and null means that SetUp() did not get this far.
        db = repository->AddIFDatabase();
        db->SetAlias("Shop");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        // The folder is created before ReportDir names it, because the file tests write into it
        // directly and look there for saved reports.
        ASSERT_TRUE(QDir().mkpath(home.filePath("reports")));
        db->ReportDir = home.filePath("reports").toUtf8();

        // Replaces the SQL builder window. Each request takes the next text from builderAnswers;
        // with an empty queue the request counts as cancelled and its SQL stays as it was. The
        // outcome travels in the request, so no window object is returned.
        RegisterFormCreator(creators::kModalSQLBuilder, [this](TQueryRequest& request) -> QObject* {
            builderInputs << request.SQL;
            request.Accepted = !builderAnswers.isEmpty();
            if (request.Accepted)
                request.SQL = builderAnswers.takeFirst();
            return nullptr;
        });
        CreateReportDialogs().Confirm = [this](const QString& text) {
            asked << text;
            return answer;
        };
        CreateReportDialogs().Error = [this](const QString& text) { errors << text; };
        CreateReportDialogs().Info = [this](const QString& text) { infos << text; };
        // Plays the editor for a group condition. It checks that the fields of the master query
        // are offered and answers with the data set's name and the quoted column, for example
        // Q."CITY" for a data set Q.
        CreateReportDialogs().EditCondition = [](QString& condition, const QString& dataSet,
                                                 const QStringList& fields) {
            EXPECT_TRUE(fields.contains(QStringLiteral("CITY")));
            condition = QStringLiteral("%1.\"CITY\"").arg(dataSet);
            return true;
        };
        // Each refresh is noted as the group number followed by 1 if it concerns this database and
        // 0 if not.
        ExplorerActionHooks().RefreshObjects = [this](int32_t group, TMetaDatabase* database,
                                                      const QStringList&) {
            refreshed << QStringLiteral("%1 %2").arg(group).arg(database == db);
        };
        // Errors of the report window go into the same list, so an empty list speaks for both the
        // wizard and the viewer.
        ViewReportDialogs().Error = [this](const QString& text, const QString& details) {
            errors << text + " | " + details;
        };
        InstallReportViewWindows();
    }
    void TearDown() override
    {
        // Guarded pointers are used because deleting one window may take another of the list with
        // it; that entry then turns null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<TfmBaseViewReport*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        RemoveReportViewWindows();
        UnregisterFormCreator(creators::kModalSQLBuilder);
        CreateReportDialogs() = {};
        ViewReportDialogs() = {};
        ExplorerActionHooks() = {};
        TfmBaseCreateReport::ExecHook = nullptr;
        // Disconnect before the drop: Firebird refuses to drop a database while another connection
        // is attached to it.
        if (db && db->GetConnected())
            db->Disconnect();
        if (db)
            admin.drop();
        // The global module goes first, then the base name it was created under is restored, and
        // the startup object that came before it goes last. A null saved name means SetUp() ended
        // before it was replaced.
        global.reset();
        if (!savedBaseName.isNull())
            SetProgramBaseName(savedBaseName);
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }

    // Builds the master/detail report with a group header on the bands page.
    void BuildMasterDetail(TfmBaseCreateReport* w)
    {
        // The answers are queued in the order of the EditBand() calls below: the master's query
        // first, then the detail's. The parameter :ID in the second takes its value from the ID
        // column of the first, which links orders to customers.
        builderAnswers << QStringLiteral("select ID, NAME, CITY from CUSTOMERS")
                       << QStringLiteral(
                              "select ITEM from ORDERS where CUST_ID = :ID order by ITEM");
        AddBand(w, bkReportTitle);
        // The master goes in before the detail, which cannot be chosen without it. The group
        // header is edited last, when the master's query has fields to group by.
        AddBand(w, bkMasterData);
        AddBand(w, bkMasterHeader);
        AddBand(w, bkDetailData);
        AddBand(w, bkGroupHeader);
        EditBand(w, bkMasterData);
        EditBand(w, bkDetailData);
        EditBand(w, bkGroupHeader);
    }
    QStringList Rows(const QString& sql)
    {
        // Reads in a transaction of its own, so what comes back has been committed by the code
        // under test; uncommitted work of another transaction is not visible in Firebird.
        TFIBTransaction tr;
        tr.SetDefaultDatabase(db->GetFIBDatabase());
        TFIBQuery q;
        q.SetDatabase(db->GetFIBDatabase());
        q.SetTransaction(&tr);
        q.SetSQLText(sql);
        tr.StartTransaction();
        q.ExecQuery();
        QStringList rows;
        while (!q.Eof()) {
            QStringList columns;
            // Blobs are read as UTF-8 text, while other columns are trimmed because CHAR values
            // come padded with blanks. The columns of a row are joined with a bar, as in
            // "New_Report|Shop".
            for (int i = 0; i < q.FieldCount(); ++i)
                columns << (q.Fields(i).IsBlob() ? QString::fromUtf8(q.Fields(i).AsBlob())
                                                 : q.Fields(i).AsString().trimmed());
            rows << columns.join(QLatin1Char('|'));
            q.Next();
        }
        q.Close();
        tr.Commit();
        return rows;
    }
    // The stored document prepared on the database: the texts of its first page, and its PDF's.
    QStringList Render(const QByteArray& source, QString* pdfText = nullptr)
    {
        // The result holds the texts of the first page alone, or nothing if no page was made;
        // pdfText receives the text of the whole PDF with a form feed between pages.
        TfrxReport report;
        report.LoadFromBytes(source);
        TfrxEngine engine(report);
        TfrxFIBComponents components;
        // The stored document carries a connect string, and this finds the open database it
        // belongs to. That is how a document saved without a password can still be rendered.
        components.FindDatabase = [this](const QString& connect) {
            return frxFindDatabaseByConnectString({db}, connect);
        };
        // The binding comes before Prepare(), which needs the queries of the report to reach the
        // database.
        components.Bind(report, engine);
        EXPECT_TRUE(engine.Prepare());
        if (pdfText) {
            const QString pdf = home.filePath(QStringLiteral("report.pdf"));
            TfrxPreparedReport document(&engine.PreviewPages());
            document.YieldBetweenPages = false;
            EXPECT_GE(document.WritePdf(pdf), 1);
            *pdfText = test::PdfPages(pdf).join(QLatin1Char('\f'));
        }
        return engine.PreviewPages().Count() > 0 ? engine.PreviewPages().PageTexts(0)
                                                 : QStringList();
    }

    // Declared first and so destroyed last, after the members that may still keep files in the
    // directory.
    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    std::unique_ptr<TdmGlobal> global;
    QString savedBaseName;
    IscTestDb admin;
    TIFDatabase* db = nullptr;
    QStringList builderAnswers, builderInputs, asked, errors, refreshed, infos;
    bool answer = true;
};

} // namespace

// The full path: create the repository from the wizard, build the report, store it, then read it
// back and render it. The hook returns the wizard's own result, so a failed run shows up as a
// false return value.
TEST_F(CreateReportLive, MasterDetailReportSavedToANewRepositoryAndOpened)
{
    ASSERT_FALSE(RepositoryExists(db));
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport* w) {
        EXPECT_EQ(w->edReportName->text(), QStringLiteral("New_Report"));
        w->Next();
        EXPECT_EQ(asked, QStringList({"There is no report repository in database 'Shop'.\r\nWould "
                                      "you like to create one?"}));
        EXPECT_TRUE(RepositoryExists(db));
        EXPECT_TRUE(w->rbSaveDB->isChecked());
        BuildMasterDetail(w);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        w->Next();
        w->Next();
        w->chPass->click();
        // Numbering can be ticked only after the box above it. Its effect is looked for in the PDF
        // as "page 1 from 1".
        w->chNumbering->click();
        w->RunButton()->click();
        return w->result();
    };
    ASSERT_TRUE(ShowCreateReportWizard(db, true));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The new table and the new report reach the explorer.
    EXPECT_EQ(refreshed, QStringList({QStringLiteral("%1 1").arg(ogTables),
                                      QStringLiteral("%1 1").arg(ogReports)}));

    const QStringList rows = Rows(QStringLiteral("select repname, repalias from WYB$REPORTS"));
    EXPECT_EQ(rows, QStringList({"New_Report|Shop"}));
    const QStringList sources = Rows(QStringLiteral("select source from WYB$REPORTS"));
    ASSERT_EQ(sources.size(), 1);
    const QByteArray source = sources[0].toUtf8();
    // No secret in the stored document.
    EXPECT_FALSE(source.contains(FbTestEnv::get().password.toUtf8()));
    // Leaving out the first letter catches both spellings, "Password" and "password".
    EXPECT_FALSE(source.contains("assword"));
    EXPECT_TRUE(source.contains("Connected:=True;"));
    EXPECT_TRUE(source.contains(db->GetConnectString().toUtf8()));
    // Neither query handed to the wizard sorts by CITY. The wizard adds this for the group header,
    // since equal cities must arrive one after another to form one group.
    EXPECT_TRUE(source.contains("ORDER BY CITY"));

    QString pdf;
    const QStringList texts = Render(source, &pdf);
    for (const char* text : {"ID", "NAME", "CITY", "Anvil Works", "Bellows Ltd", "coal", "iron",
                             "clay", "Leeds", "page 1 from 1"})
        EXPECT_TRUE(pdf.contains(QString::fromLatin1(text))) << text << "\n" << pdf.toStdString();
    // Grouped by city: Leeds before York, each order under its customer.
    EXPECT_LT(pdf.indexOf(QLatin1String("coal")), pdf.indexOf(QLatin1String("Bellows")));
    EXPECT_LT(pdf.indexOf(QLatin1String("Bellows")), pdf.indexOf(QLatin1String("clay")));

    // The stored-report window opened on it.
    TfmBaseViewReport* window = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<TfmBaseViewReport*>(w))
            window = view;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ViewState(), TfmBaseViewReport::vsShown);
}

// The report title and page footer bands the user adds are not empty: the title shows the
// report's name on the first page, the footer "Page n of m" on every page.
TEST_F(CreateReportLive, TheTitleShowsTheReportsNameAndTheFooterThePageNumbers)
{
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport* w) {
        w->edReportName->setText(QStringLiteral("Sixty Numbers"));
        w->Next();
        // Counts from 1 to 60 without needing a table. Sixty rows are more than one page holds,
        // which gives the footer a second page to number.
        builderAnswers << QStringLiteral("with recursive n (i) as (select 1 from rdb$database union all "
                                         "select i + 1 from n where i < 60) select i from n");
        AddBand(w, bkReportTitle);
        AddBand(w, bkPageFooter);
        AddBand(w, bkMasterData);
        EditBand(w, bkMasterData);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        w->Next();
        w->Next();
        // Without this the viewer would open after the run; here the stored document is examined
        // instead.
        w->chOpenReport->setChecked(false);
        w->RunButton()->click();
        return w->result();
    };
    ASSERT_TRUE(ShowCreateReportWizard(db, true));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(infos.isEmpty()) << "a report stored in the database names no file";
    const QStringList sources = Rows(QStringLiteral("select source from WYB$REPORTS"));
    ASSERT_EQ(sources.size(), 1);
    QString pdf;
    const QStringList first = Render(sources[0].toUtf8(), &pdf);
    EXPECT_TRUE(first.contains(QStringLiteral("Sixty Numbers"))) << first.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of 2"))) << first.join(QLatin1Char('|')).toStdString();
    const QStringList pages = pdf.split(QLatin1Char('\f'));
    // Exactly two pages, as the footers claim. The last row, 60, must be on the second.
    ASSERT_EQ(pages.size(), 2) << pdf.toStdString();
    EXPECT_TRUE(pages[0].contains(QLatin1String("Sixty Numbers")));
    EXPECT_TRUE(pages[0].contains(QLatin1String("Page 1 of 2")));
    EXPECT_FALSE(pages[1].contains(QLatin1String("Sixty Numbers"))) << "the title is on the first page only";
    EXPECT_TRUE(pages[1].contains(QLatin1String("Page 2 of 2"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QLatin1String("60")));
}

TEST_F(CreateReportLive, SavedAsAFileUnderAUniqueName)
{
    // Made beforehand, so the wizard has no reason to offer a repository and the list of questions
    // holds nothing but those about names.
    CreateRepository(db);
    {
        QFile taken(home.filePath(QStringLiteral("reports/Orders.fr3")));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("<TfrxReport/>");
    }
    // The file was written behind the list's back; it has to be read again for the name to count
    // as taken.
    db->GetReports()->Refresh();
    answer = true;
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport* w) {
        // Free in the repository, taken among the files.
        w->edReportName->setText(QStringLiteral("Orders"));
        // Choosing a storage kind checks the name against that kind. "Orders" is free in the
        // repository, so no question; the next click finds Orders.fr3 and, after Yes, the name
        // becomes "Orders1".
        w->rbSaveDB->click();
        EXPECT_TRUE(asked.isEmpty());
        w->rbSaveFile->click();
        EXPECT_EQ(asked,
                  QStringList(
                      {"The report 'Orders' already exists in the database 'Shop'.\r\nGenerate the "
                       "unique report name automatically?"}));
        EXPECT_EQ(w->edReportName->text(), QStringLiteral("Orders1"));
        w->Next();
        BuildMasterDetail(w);
        w->Next();
        w->Next();
        w->chOpenReport->setChecked(false);
        w->RunButton()->click();
        return w->result();
    };
    ASSERT_TRUE(ShowCreateReportWizard(db, true));
    QFile file(home.filePath(QStringLiteral("reports/Orders1.fr3")));
    // The user is told where the file went.
    EXPECT_EQ(infos, QStringList{QStringLiteral("The report has been saved to the file \"%1\".")
                                     .arg(QFileInfo(file).absoluteFilePath())});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray source = file.readAll();
    EXPECT_FALSE(source.contains(FbTestEnv::get().password.toUtf8()));
    const QStringList texts = Render(source);
    EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QLatin1String("Bellows Ltd")))
        << texts.join('\n').toStdString();
    // The repository exists but must stay empty, because the report went to a file.
    EXPECT_TRUE(Rows(QStringLiteral("select repname from WYB$REPORTS")).isEmpty());
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<TfmBaseViewReport*>(w), nullptr);

    // Refusing the unique name keeps the typed one.
    answer = false;
    // Drops the question of the first run, so that the count below concerns the second one alone.
    asked.clear();
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport* w) {
        w->edReportName->setText(QStringLiteral("Orders1"));
        w->rbSaveFile->click();
        // "Orders1" is taken by now, by the file the first run saved. The question comes once, and
        // No leaves the text in the box unchanged.
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(w->edReportName->text(), QStringLiteral("Orders1"));
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(ShowCreateReportWizard(db, true));
}

TEST_F(CreateReportLive, AnEngineReportFileIsImportedAndStored)
{
    CreateRepository(db);
    const QString file = home.filePath(QStringLiteral("reports/Listing.fr3"));
    {
        TfrxReport report;
        // The document names its database by the connect string of the running one, so that it can
        // be resolved when rendered. Sorting by ID fixes the order of the two names compared at
        // the end.
        report.LoadFromBytes(QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxDataPage Name="Data"><TfrxFIBDatabase Name="RuvkDatabase_9" DatabaseName="%1"/>
<TfrxFIBQuery Name="Q" UserName="Q" Database="RuvkDatabase_9" SQL.Text="select NAME from CUSTOMERS order by ID"/></TfrxDataPage>
<TfrxReportPage Name="Page1"><TfrxMasterData Name="MD" Height="20" DataSet="Q"><TfrxMemoView Name="M" Width="300" Height="20" Text="[Q.&quot;NAME&quot;]"/></TfrxMasterData></TfrxReportPage></TfrxReport>)")
                                 .arg(db->GetConnectString())
                                 .toUtf8());
        report.SaveToFile(file);
    }
    CreateReportDialogs().OpenReportFile = [&](const QString& folder) {
        // The dialog must open in the report folder of the database. Comparing QDir objects rather
        // than strings lets two spellings of one path count as equal.
        EXPECT_EQ(QDir(folder), QDir(home.filePath(QStringLiteral("reports"))));
        return file;
    };
    TfmBaseCreateReport::ExecHook = [&](TfmBaseCreateReport* w) {
        w->edReportName->setText(QStringLiteral("Imported"));
        w->rbImportReport->setChecked(true);
        w->Next();
        EXPECT_EQ(w->ActivePage(), w->tsFinish);
        w->chOpenReport->setChecked(false);
        w->RunButton()->click();
        return w->result();
    };
    ASSERT_TRUE(ShowCreateReportWizard(db, true));
    const QStringList sources =
        Rows(QStringLiteral("select source from WYB$REPORTS where repname = 'Imported'"));
    ASSERT_EQ(sources.size(), 1);
    // An exact comparison: the import keeps the page as it was, one memo for each customer, with
    // nothing added by the wizard.
    EXPECT_EQ(Render(sources[0].toUtf8()), QStringList({"Anvil Works", "Bellows Ltd"}));
}

// Repository and files are separate name spaces: a name taken in one is still free in the other.
// The repository gets "report1" and "New_Report", the folder gets "Other".
TEST_F(CreateReportLive, UniqueReportNamesPerStorageKind)
{
    CreateRepository(db);
    TIFReports* reports = db->GetReports();
    reports->Refresh();
    for (const char* name : {"report1", "New_Report"}) {
        TIFReport* row = reports->Add();
        row->SetName(name);
        row->Source() = "<TfrxReport/>";
        row->Commit();
    }
    {
        QFile file(home.filePath(QStringLiteral("reports/Other.fr3")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<TfrxReport/>");
    }
    // Both the new rows and the new file are read in before names are tested against the list.
    reports->Refresh();
    struct Case {
        QString name;
        int kind;
        QString unique;
    };
    // An empty or blank name becomes "report" with a number: 1 is taken in the repository, hence
    // report2, but free among files. The marker, in either case, shows where a number goes:
    // "New_Report" is taken in the repository and becomes New_Report1, while among files it is
    // free and the marker just vanishes. Without a marker the number is appended, as in Other1.
    const Case cases[] = {
        {QString(), ogReports, QStringLiteral("report2")},
        {QStringLiteral("   "), ogReports, QStringLiteral("report2")},
        {QString(), rkFileFr3, QStringLiteral("report1")},
        {QStringLiteral("New_Report[num_for_dup]"), ogReports, QStringLiteral("New_Report1")},
        {QStringLiteral("New_[NUM_FOR_DUP]Report"), rkFileFr3, QStringLiteral("New_Report")},
        {QStringLiteral("Other"), rkFileFr3, QStringLiteral("Other1")},
        {QStringLiteral("Other"), ogReports, QStringLiteral("Other")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeUniqueReportName(db, c.name, c.kind, false), c.unique)
            << c.name.toStdString() << " " << c.kind;
    // Asking: a refusal keeps the name, a free name asks nothing.
    QStringList questions;
    // Records the question and answers No, which must return the name unchanged even though it is
    // taken.
    const auto refuse = [&](const QString& question) {
        questions << question;
        return false;
    };
    EXPECT_EQ(MakeUniqueReportName(db, QStringLiteral("Other"), rkFileFr3, true, refuse),
              QStringLiteral("Other"));
    EXPECT_EQ(MakeUniqueReportName(db, QStringLiteral("Fresh"), rkFileFr3, true, refuse),
              QStringLiteral("Fresh"));
    // One question for two calls: "Fresh" was free, so it was accepted without asking.
    EXPECT_EQ(
        questions,
        QStringList({"The report 'Other' already exists in the database 'Shop'.\r\nGenerate the "
                     "unique report name automatically?"}));
}
