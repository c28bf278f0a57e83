// The road a new user walks through the program, as `main` starts it, against the live
// server: each test is one step, in order; a step that the later ones stand on breaks the
// road when it fails, and the later steps then skip, naming it.
#include "tests/walk/ModalAnswer.h"
#include "tests/walk/Road.h"

#include "app/AppWiring.h"
#include "explorer/DBExplorerF.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "servers/IBConnectFm.h"
#include "servers/IBRegDBWizardF.h"
#include "servers/IBRegHostWizardF.h"
#include "servers/DBPlacementFm.h"
#include "widgets/treelist/TreeList.h"
#include "shell/GlobalDm.h"
#include "shell/Main.h"
#include "shell/SplashFm.h"
#include "shell/StartUp.h"
#include "tests/support/FbTestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::walk;

namespace {

// "S07_RunASelect" -> "07-run-a-select".
QString StepStem(const char* testName)
{
    QString name = QString::fromLatin1(testName);
    name.remove(QStringLiteral("DISABLED_"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^S(\\d+)_(.*)$")).match(name);
    if (!m.hasMatch())
        return name;
    QString words;
    for (QChar c : m.captured(2)) {
        if (c.isUpper() && !words.isEmpty())
            words += QLatin1Char('-');
        words += c.toLower();
    }
    return m.captured(1) + QLatin1Char('-') + words;
}

void Type(QWidget* edit, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->clear();
    QTest::keyClicks(edit, text);
}

TIFRepository* Repository()
{
    return dmGlobal() ? qobject_cast<TIFRepository*>(dmGlobal()->Repository()) : nullptr;
}

TIFDatabase* EmployeeRegistration()
{
    TIFRepository* repository = Repository();
    for (int i = 0; repository && i < repository->GetDatabases()->Count(); ++i) {
        auto* db = qobject_cast<TIFDatabase*>(repository->GetDatabases()->GetItem(i));
        if (db && QString::fromUtf8(db->GetName()) == Road().EmployeePath)
            return db;
    }
    return nullptr;
}

class Walk : public ::testing::Test {
protected:
    void SetUp() override
    {
        Road().StepStem = StepStem(::testing::UnitTest::GetInstance()->current_test_info()->name());
        HARLOCK_REQUIRE_FB_SERVER();
        if (!Road().BrokenAt.isEmpty())
            GTEST_SKIP() << "the road broke at " << Road().BrokenAt.toStdString();
    }
    void TearDown() override
    {
        Road().Shot();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the step left a modal window open:\n" << DescribeTopLevels().toStdString();
            for (int round = 0; round < 10 && (modal = QApplication::activeModalWidget()); ++round) {
                modal->close();
                QCoreApplication::processEvents();
            }
        }
        if (FBuildsRoad && HasFailure())
            Road().BrokenAt = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The later steps stand on this one.
    void BuildsRoad() { FBuildsRoad = true; }

    TfmMain* Main() const { return Road().Main(); }
    TfmDBExplorer* Explorer() const { return Road().Explorer(); }
    QTreeWidget* Tree() const { return Explorer() ? Explorer()->MainTree() : nullptr; }

private:
    bool FBuildsRoad = false;
};

TEST_F(Walk, S00_BuildTheEmployeeDatabase)
{
    BuildsRoad();
    const QString error = Road().BuildEmployee();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(Road().Admin.attach(Road().EmployeeConnection())) << Road().Admin.error().toStdString();
    EXPECT_EQ(Road().ServerValue(QStringLiteral("select count(*) from employee")).trimmed(), QStringLiteral("42"));
}

TEST_F(Walk, S01_FirstStart)
{
    BuildsRoad();
    TModalAnswer welcome(QStringLiteral("the first-run window fmEnvPrefs"), ByObjectName(QStringLiteral("fmEnvPrefs")),
                         Press(QStringLiteral("OK")));
    Road().StartUp = std::make_unique<TStartUp>(ProgramStartUpOptions({}));
    try {
        ASSERT_TRUE(Road().StartUp->Start()) << "a running copy took over";
    } catch (const std::exception& e) {
        FAIL() << "the start-up failed: " << e.what();
    }
    EXPECT_TRUE(welcome.Wait());
    ASSERT_NE(Main(), nullptr);
    ASSERT_TRUE(WaitFor([this] { return Main()->isVisible() && Explorer() && Explorer()->isVisible() && !SplashWindow(); },
                        20000, QStringLiteral("the main window with its explorer, the splash gone")));
}

TEST_F(Walk, S02_RegisterTheLocalHost)
{
    BuildsRoad();
    const test::FbTestEnv& env = test::FbTestEnv::get();
    QString serverString;
    TModalAnswer wizard(
        QStringLiteral("the Register Host wizard"), ByObjectName(QStringLiteral("fmIBRegHostWizard")), [&](QWidget* w) {
            auto* wizard = qobject_cast<TfmIBRegHostWizard*>(w);
            ASSERT_NE(wizard, nullptr);
            TIFConnectFrame* frame = wizard->frmConnect;
            frame->cbProtocol->setCurrentIndex(frame->cbProtocol->findText(QStringLiteral("TCP/IP")));
            Type(frame->cbHost->lineEdit(), env.host);
            Type(frame->edLogin, env.user);
            Type(frame->edPassword, env.password);
            Road().ShotWindow(w);
            PressButton(w, QStringLiteral("Next"));
            // Next identifies the server.
            WaitFor([&] { return !frame->Identifying() && !frame->ServerString.isEmpty(); }, 20000,
                    QStringLiteral("the server to be identified"));
            serverString = frame->ServerString;
            for (int page = 0; page < 5 && wizard->ActivePage() != wizard->tsFinish; ++page)
                PressButton(w, QStringLiteral("Next"));
            ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
            Road().ShotWindow(w);
            PressButton(w, QStringLiteral("Finish"));
        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Register Host")}));
    ASSERT_TRUE(wizard.Wait());
    EXPECT_FALSE(serverString.isEmpty());
    TIFRepository* repository = Repository();
    ASSERT_NE(repository, nullptr);
    ASSERT_EQ(repository->GetIFHosts()->Count(), 1);
    EXPECT_EQ(repository->GetIFHosts()->GetItem(0)->GetName(), env.host.toUtf8());
}

// Fault 4 (ux52): a registered host without databases is not shown.
TEST_F(Walk, DISABLED_S03_TheHostShowsInTheExplorer)
{
    const QString host = test::FbTestEnv::get().host;
    EXPECT_TRUE(WaitFor([&] { return FindNode(Tree(), host) != nullptr; }, 5000,
                        QStringLiteral("the host %1 in the explorer").arg(host)));
}

TEST_F(Walk, S04_RegisterTheEmployeeDatabase)
{
    BuildsRoad();
    const test::FbTestEnv& env = test::FbTestEnv::get();
    TModalAnswer wizard(
        QStringLiteral("the Register Database wizard"), ByObjectName(QStringLiteral("fmIBRegDBWizard")), [&](QWidget* w) {
            auto* wizard = qobject_cast<TfmIBRegDBWizard*>(w);
            ASSERT_NE(wizard, nullptr);
            ASSERT_EQ(wizard->ActivePage(), wizard->tsHost);
            // The registered host, chosen as a user chooses it.
            TDBPlacementFrame* placement = wizard->frmDBPlacement;
            Road().ProposedNewHost = placement->rbNewHost->isChecked();
            QTest::mouseClick(placement->rbExistingHost, Qt::LeftButton);
            const int index = placement->cbHostName->findText(env.host, Qt::MatchStartsWith);
            ASSERT_GE(index, 0) << "the host list has no " << env.host.toStdString();
            placement->cbHostName->setCurrentIndex(index);
            Road().ShotWindow(w);
            for (int page = 0; page < 5 && wizard->ActivePage() != wizard->tsFinish; ++page)
                PressButton(w, QStringLiteral("Next"));
            ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
            QTest::keyClicks(wizard->cbDBName->lineEdit(), Road().EmployeePath);
            Road().ShotWindow(w);
            PressButton(w, QStringLiteral("Finish"));
        });
    ASSERT_TRUE(ClickMenu(Main(), {QStringLiteral("Database"), QStringLiteral("Register Database")}));
    ASSERT_TRUE(wizard.Wait());
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr) << "the repository has no database " << Road().EmployeePath.toStdString();
    ASSERT_TRUE(WaitFor([&] { return Explorer()->Tree().FindDatabaseNode(db) != nullptr; }, 5000,
                        QStringLiteral("the database in the explorer")));
}

// Fault 4 (ux52): the wizard proposes a new host although one is registered.
TEST_F(Walk, DISABLED_S05_TheDatabaseWizardProposedTheRegisteredHost)
{
    EXPECT_FALSE(Road().ProposedNewHost);
}

TEST_F(Walk, S06_Connect)
{
    BuildsRoad();
    TIFDatabase* db = EmployeeRegistration();
    ASSERT_NE(db, nullptr);
    TcxTreeListNode* node = Explorer()->Tree().FindDatabaseNode(db);
    ASSERT_NE(node, nullptr);
    // On a loaded machine the program may find the connection slow and ask; a user keeps
    // the refresh.
    TModalAnswer slow(QStringLiteral("the slow-connection question"),
                      ByText(QStringLiteral("Object refreshing may take a long time")), Press(QStringLiteral("No")));
    slow.SetOptional();
    Tree()->scrollToItem(node);
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(node).center());
    ASSERT_TRUE(WaitFor([db] { return db->GetConnected(); }, 20000, QStringLiteral("the database to connect")));
    EXPECT_TRUE(slow.Wait());
    EXPECT_EQ(dmGlobal()->GetCurrentDatabase(), db);
    ASSERT_TRUE(WaitFor([&] { return FindNode(Tree(), QStringLiteral("Tables"), node) != nullptr; }, 20000,
                        QStringLiteral("the database's folders")));
}

TEST_F(Walk, S07_ExpandFolders)
{
    TcxTreeListNode* dbNode = Explorer()->Tree().FindDatabaseNode(EmployeeRegistration());
    ASSERT_NE(dbNode, nullptr);
    struct Folder {
        const char* caption;
        const char* serverList;
    };
    const Folder folders[] = {
        {"Tables", "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                   "and rdb$view_blr is null order by 1"},
        {"Views", "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                  "and rdb$view_blr is not null order by 1"},
        {"Procedures", "select trim(rdb$procedure_name) from rdb$procedures order by 1"},
        {"Triggers", "select trim(rdb$trigger_name) || ' on ' || trim(rdb$relation_name) from rdb$triggers "
                     "where coalesce(rdb$system_flag, 0) = 0 and rdb$relation_name is not null order by 1"},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.caption);
        QTreeWidgetItem* folder = FindNode(Tree(), QString::fromLatin1(f.caption), dbNode);
        ASSERT_NE(folder, nullptr) << "folders: " << ChildCaptions(dbNode).join(QStringLiteral(", ")).toStdString();
        // Selected with a click, opened with the Right key as on the keyboard.
        Tree()->scrollToItem(folder);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(folder).center());
        QTest::keyClick(Tree()->viewport(), Qt::Key_Right);
        QList<QStringList> rows;
        ASSERT_TRUE(Road().Admin.query(QString::fromLatin1(f.serverList), &rows)) << Road().Admin.error().toStdString();
        QStringList expected;
        for (const QStringList& row : rows)
            expected << row.value(0).trimmed();
        EXPECT_TRUE(WaitFor([&] { return folder->isExpanded() && ChildCaptions(folder).size() == expected.size(); }, 10000,
                            QStringLiteral("folder %1 to open with %2 nodes").arg(QString::fromLatin1(f.caption)).arg(expected.size())));
        QStringList shown = ChildCaptions(folder);
        shown.sort();
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
