// The service wizards' Stop on a server that stopped answering: the run ends within the
// cancel bound, says it was interrupted and gives the Run button back.
#include "services/DatabaseBackupF.h"
#include "services/DatabaseStartStopF.h"
#include "services/DatabaseStatisticsF.h"
#include "services/DatabaseValidationF.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "shell/BaseDBDependF.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/ProgressFm.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/servers/ServersTestSupport.h"
#include "tests/services/TestServiceWizard.h"
#include "tests/support/Eventually.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

using test::TTestWizard;

const char* const kSchema[] = {
    "create table ITEMS (ID integer not null primary key, NAME varchar(20))",
};

struct ServiceStopLive : test::LiveDatabaseTest {
    ServiceStopLive() : LiveDatabaseTest("svstop", "StopShop", kSchema) {}
    test::TTcpProxy proxy;
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    QStringList questions;

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(proxy.Start(), 0);
        db.SetHost("127.0.0.1");
        db.SetPort(QByteArray::number(proxy.Port()));
        db.ClearModifications(false);
        host->SetName("127.0.0.1");
        host->SetPort(QByteArray::number(proxy.Port()));
        // The stop question is answered Yes.
        test::RecordMessageBoxes(questions, true);
    }
    // A wizard of the fixture's host, on its database.
    template <class W> TTestWizard<W>* Make()
    {
        auto* w = new TTestWizard<W>;
        w->Host = host.get();
        w->AfterConstruction();
        w->SetDatabase(&db);
        return w;
    }
    void TearDown() override
    {
        MessageFormShowHook = nullptr;
        proxy.SetForwarding(true);
        LiveDatabaseTest::TearDown();
    }
};

// Each wizard's run through the services API: the server goes silent as the run attaches,
// the Run button (showing Stop) is clicked and the question answered Yes.
TEST_F(ServiceStopLive, StopOnASilentServerEndsEachRunWithinTheBound)
{
    struct Case {
        const char* name;
        std::function<TfmIBServiceWizard*()> make;
    } cases[] = {
        {"validation",
         [&] {
             auto* w = Make<TfmDatabaseValidationService>();
             w->chValidateFull->setChecked(true);
             return w;
         }},
        {"statistics", [&] { return Make<TfmDatabaseStatisticsService>(); }},
        {"backup",
         [&] {
             auto* w = Make<TfmDatabaseBackup>();
             w->edPassword->setText(test::FbTestEnv::get().password);
             w->edFileName->setText(
                 test::FbTestEnv::get().newDatabasePath(QStringLiteral("svstop_out")) +
                 QStringLiteral(".FBK"));
             w->FileNameEdited = true;
             return w;
         }},
        {"online", [&] { return Make<TfmDatabaseStartStop>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        QPointer<TfmIBServiceWizard> wizard(c.make());
        wizard->rbUseService->setChecked(true);
        wizard->show();
        wizard->SetActivePage(wizard->PageCount() - 1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.data()));

        // A guard against a hang: the network comes back after a minute.
        test::TSilenceRescue rescue(proxy);
        const int opened = proxy.Accepted();
        proxy.SetForwarding(false);
        QPushButton* run = wizard->RunButton();
        QTest::mouseClick(run, Qt::LeftButton);
        // The run's connection is under way and waits for the server.
        const bool connecting = test::Eventually([&] { return proxy.Accepted() > opened; }, 60000);
        QElapsedTimer stopping;
        stopping.start();
        if (connecting) {
            EXPECT_TRUE(run->isEnabled());
            QTest::mouseClick(run, Qt::LeftButton);
        }
        const bool finished = test::Eventually(
            [&] { return wizard->ThreadFinished && run->text() == QStringLiteral("&Run"); }, 60000);
        const qint64 took = stopping.elapsed();
        rescue.End();
        proxy.SetForwarding(true);
        ASSERT_TRUE(connecting);
        ASSERT_TRUE(finished);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(questions, QStringList{"Do you really want to stop processing?"});
        // The bound and a margin for a loaded machine.
        EXPECT_LT(took, CancelBoundMs + 3000);
        EXPECT_FALSE(wizard->LastRunSucceeded);
        EXPECT_TRUE(wizard->RunFailed);
        EXPECT_TRUE(run->isEnabled());
        EXPECT_TRUE(wizard->ProgressFrame->StatusText().startsWith(QStringLiteral("Interrupted")))
            << wizard->ProgressFrame->StatusText().toStdString();
        // The window closes at once.
        QElapsedTimer closing;
        closing.start();
        wizard->close();
        EXPECT_LT(closing.elapsed(), CancelBoundMs);
        delete wizard.data();
    }
}

} // namespace
} // namespace harlock
