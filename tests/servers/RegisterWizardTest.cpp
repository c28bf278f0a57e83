// The register-database wizard driven as a user would: its connection checks in a worker,
// a whole registration on the live server, directly and through the test sshd's tunnel.
#include "ServersTestSupport.h"
#include "ConnectionTestParts.h"

#include "foundation/crypto/StoredPasswords.h"
#include "servers/ConnectSSHFm.h"
#include "servers/DBPlacementFm.h"
#include "servers/IBConnectFm.h"
#include "servers/DatabaseLoginF.h"
#include "servers/IBDBConnectFm.h"
#include "servers/IBHostOptionsF.h"
#include "servers/IBRegDBWizardF.h"
#include "servers/IBRegHostWizardF.h"
#include "servers/IFServerHelpers.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "platform/SshForward.h"
#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SshTestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>


namespace harlock::test {
namespace {

// Clicks Cancel of the first shown wait box of that name.
bool CancelWaitBox(const QString& name)
{
    // Only a visible box counts, as a closed one may still be among the top-level widgets under
    // the same name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->objectName() == name && box->isVisible())
            if (auto* cancel = box->findChild<QPushButton*>()) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                // True says that the button was clicked, not that the wait has ended; callers
                // check the end of the wait themselves.
                return true;
            }
    return false;
}

// Clicks Cancel of the wait box of that name once it shows, and starts `cancelled` then;
// gives up after a minute, against a hang.
void CancelWaitBoxWhenShown(QObject* context, const QString& name, QElapsedTimer* cancelled)
{
    // The timer is a child of the context, so it dies with the wizard if the box never shows
    // before then. Otherwise the timer removes itself after its one successful click or after the
    // timeout.
    auto* poll = new QTimer(context);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, since, name, cancelled] {
        if (since->elapsed() > 60000) {
            ADD_FAILURE() << "the wait box " << name.toStdString() << " never showed";
        } else {
            // The clock starts before the click, since the click itself may end the wait. Every
            // tick that finds no box invalidates it again, so a valid clock means that Cancel was
            // really clicked. With the box showing at the fifth tick, four starts are discarded
            // and the fifth counts.
            cancelled->start();
            if (!CancelWaitBox(name)) {
                cancelled->invalidate();
                return;
            }
        }
        // Both the successful click and the timeout come here. After a timeout `cancelled` stays
        // invalid, which callers read as a missing cancel.
        poll->stop();
        poll->deleteLater();
    });
    poll->start();
}

// Polls the condition every 20 ms with the event loop running, so queued signals and deferred
// deletes are still delivered while it waits. The condition must be cheap and repeatable, because
// it is asked again after the loop.
bool WaitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(20);
    // Asked once more, so that a condition met during the last 20 ms wait still counts as success.
    return done();
}

using SshEnv = SshTestEnv;

class RegisterWizard : public ServersTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the private base name is set before TdmGlobal is
        // created, so the global module lives under that name from its construction on. Creating
        // it earlier would tie it to the name shared with other processes.
        ServersTest::SetUp();
        RecordMessageBoxes(Boxes);
        // A copy of its own: other test processes' saves never reload these registrations.
        FSavedBaseName = ProgramBaseName();
        SetProgramBaseName(QStringLiteral("harlock-regwizard-%1").arg(QCoreApplication::applicationPid()));
        Global = std::make_unique<TdmGlobal>();
    }
    void TearDown() override
    {
        // The global module goes while the private base name is still in force; only then is the
        // former name put back. The reverse order would let its destruction run under the shared
        // name.
        Global.reset();
        SetProgramBaseName(FSavedBaseName);
        MessageFormShowHook = nullptr;
        ServersTest::TearDown();
    }
    // Gives null if the global repository is of another class; the tests use the result unchecked,
    // so they rely on this cast succeeding.
    TIFRepository* Repository() const { return qobject_cast<TIFRepository*>(Global->Repository()); }
    // The registrations as another copy reads them from the store.
    std::unique_ptr<TIFRepository> Stored() const
    {
        // Builds a second repository beside the global one and loads it from the same key. What a
        // test finds in it has therefore been written out, and is not just present in the objects
        // the wizard changed.
        auto other = std::make_unique<TIFRepository>();
        GetServerKind()->SetupRepository(other.get());
        // The property hooks are installed only where the server kind has not set a load hook
        // already.
        if (!other->OnLoadProperty())
            other->InstallPropertyHooks();
        // Root key and registry key name the place to read from, so both are set before Load.
        other->SetRootKey(HKEY_CURRENT_USER);
        other->SetRegistryKey(GetServerKind()->GetRepositoryKey());
        other->Load();
        return other;
    }
    std::vector<QString> ErrorTexts() const
    {
        // Joins each recorded error as "caption: details", so that a failing test prints the real
        // reason instead of a count.
        std::vector<QString> texts;
        for (const TShownError& e : Errors)
            texts.push_back(e.Caption + QStringLiteral(": ") + e.Details);
        return texts;
    }
    static void Type(QWidget* edit, const QString& text)
    {
        // Only a line edit is emptied first. Any other kind of widget gets the keys without
        // clearing, so its former content can mix with the typed text.
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->clear();
        QTest::keyClicks(edit, text);
    }
    // Finish has closed the wizard (else it is closed here, so that the run ends).
    template <class TWizard> static void ExpectClosedByFinish(TWizard* wizard)
    {
        // Must run inside the wizard's own loop, as the last step after the click on Finish.
        // Rejecting an open wizard makes Execute return false, so the test then fails at its check
        // of that result too.
        if (wizard->isVisible()) {
            ADD_FAILURE() << "Finish did not close the wizard";
            wizard->reject();
        }
    }
    // Fills the connection page of a new host for the test server.
    static void FillNewHost(TfmIBRegDBWizard* wizard, const QString& host, const QString& port)
    {
        const FbTestEnv& env = FbTestEnv::get();
        TIFConnectFrame* frame = wizard->frmConnect;
        // Protocol is set through the frame's setter before the text fields, while host, port,
        // login and password arrive as key strokes, so that the edit signals fire as they do for a
        // user.
        frame->SetProtocol(TCP);
        frame->cbHost->setEditText(QString());
        QTest::keyClicks(frame->cbHost->lineEdit(), host);
        Type(frame->edPort, port);
        Type(frame->edLogin, env.user);
        Type(frame->edPassword, env.password);
        // No background identification outlives the test (through a tunnel it would still
        // run in the SSH layer when the process ends).
        frame->IdentifyTimer->stop();
    }
    // Runs the wizard through RegisterDatabaseWithWizard with drive run inside its exec.
    TIFDatabase* Register(TfmIBRegDBWizard* wizard, const std::function<void()>& drive)
    {
        // Tells a run that really drove the wizard from one where its event loop never started. It
        // is captured by reference, which is sound because the timer runs within the call below.
        bool ran = false;
        // A zero timer fires only once an event loop runs, which here is the wizard's own. An
        // ASSERT inside drive leaves only drive; the lines after it still close the wizard, so a
        // failed step cannot leave the test waiting for a user.
        QTimer::singleShot(0, wizard, [&] {
            drive();
            ran = true;
            if (wizard->isVisible()) {
                ADD_FAILURE() << "the wizard is still open";
                wizard->reject();
            }
        });
        // Blocks until the wizard closes. The result is the registered database, or null when the
        // wizard was cancelled.
        TIFDatabase* database = RegisterDatabaseWithWizard(wizard);
        EXPECT_TRUE(ran);
        return database;
    }

    // Texts of the message boxes in the order shown. Tests compare both the content and the count,
    // so a test that runs several rounds clears the list between them.
    QStringList Boxes;
    std::unique_ptr<TdmGlobal> Global;
    // The base name in force before the test, put back by TearDown.
    QString FSavedBaseName;
};

TEST_F(RegisterWizard, CancelDuringTestConnectionReturnsAtOnceAndTheLateAttachmentNeverReachesTheWizard)
{
    TSilentListener listener;
    // Should Cancel fail, the listener closes and the test fails instead of hanging.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&listener] { listener.Close(); });
    safety.start(20000);

    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    // Becomes null by itself when the wizard is destroyed, which proves below that the wizard is
    // gone while its workers are still running.
    QPointer<TfmIBRegDBWizard> guard(wizard);
    TIFDatabase* database = Repository()->AddIFDatabase();
    bool newHost = false;
    // The count belongs to the class and not to one wizard, so the test compares against its
    // starting value instead of zero.
    const int before = TfmIBRegDBWizard::RunningProbes();
    // Minus one means not measured: a run in which Cancel was never clicked fails the check for at
    // least 0, instead of passing as a very quick one.
    qint64 testMs = -1, charsetMs = -1;
    QTimer::singleShot(0, wizard, [&] {
        wizard->frmDBPlacement->SelectHost(nullptr);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        FillNewHost(wizard, QStringLiteral("127.0.0.1"), QString::number(listener.Port()));
        wizard->frmConnect->IdentifyTimer->stop();
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        // Stopped before and again after the name is set, so that the timer cannot fire between
        // the two measured clicks. A probe started by it would upset the expected count of two.
        wizard->CharsetTimer->stop();
        wizard->cbDBName->setEditText(QStringLiteral("/silent/db.fdb"));
        wizard->CharsetTimer->stop();
        for (auto [button, ms] : {std::pair{wizard->buTestConnect, &testMs}, std::pair{wizard->buDefCharSet, &charsetMs}}) {
            QElapsedTimer cancelled;
            // Armed before the click on the button, because that click returns only when the wait
            // is over. The polling therefore runs in the event loop of the wait itself.
            CancelWaitBoxWhenShown(wizard, QStringLiteral("fmProbeWait"), &cancelled);
            QTest::mouseClick(button, Qt::LeftButton);
            *ms = cancelled.isValid() ? cancelled.elapsed() : -1;
            // Once the click has returned, the wizard must count itself as idle, although the
            // abandoned worker is still running.
            EXPECT_FALSE(wizard->Probing());
        }
        wizard->reject();
    });
    EXPECT_FALSE(wizard->Execute(nullptr, database, newHost));
    // Each wait ends within the cancel bound of its Cancel.
    EXPECT_GE(testMs, 0);
    // Two seconds is far below the 20 seconds after which the listener would be closed, so a wait
    // ended by the listener cannot be taken for one ended by Cancel.
    EXPECT_LT(testMs, 2000);
    EXPECT_GE(charsetMs, 0);
    EXPECT_LT(charsetMs, 2000);
    // Both workers still wait for the silent listener when the wizard is gone.
    EXPECT_EQ(TfmIBRegDBWizard::RunningProbes(), before + 2);
    // The wizard is destroyed before the listener closes. This order makes both workers finish
    // with no wizard left, which is the case under test.
    delete wizard;
    EXPECT_TRUE(guard.isNull());
    listener.Close();
    // Closing the listener ends both attaches, so the count must fall from before + 2 back to
    // before. The test must not end earlier, or the workers would run on into the next one.
    EXPECT_TRUE(WaitUntil([before] { return TfmIBRegDBWizard::RunningProbes() == before; }, 30000));
    // Leaves the event loop time to deliver anything the workers posted at their end, before the
    // checks that no box and no error came of it.
    QTest::qWait(50);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Errors.empty());
    // A single-shot timer is inactive after it has fired, so an active one shows that the listener
    // was not closed by the safety net.
    EXPECT_TRUE(safety.isActive()) << "Cancel did not end the wait";
}

TEST_F(RegisterWizard, ConnectionPaneTestConnectionCancelReturnsAtOnce)
{
    TSilentListener listener;
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&listener] { listener.Close(); });
    safety.start(20000);
    auto frame = std::make_unique<TIFConnectFrame>();
    frame->SetDefaultsQuiet();
    frame->SetHostName(QStringLiteral("127.0.0.1"));
    frame->SetPort(QString::number(listener.Port()));
    frame->IdentifyTimer->stop();
    // Counts the identification results the frame hands on. After a cancel it has to stay at zero,
    // even when the attach ends later.
    int reports = 0;
    frame->ReportHook = [&reports](const TIFServerIdent&, bool) { ++reports; };
    // The database attach waits for the listener's answer (a service attach gives up).
    frame->IsServiceAllowed = false;
    frame->SetSecurityDatabase(QStringLiteral("/silent/security.fdb"));
    // A box's cancel() slot does not emit canceled(): the wait ends only on its button.
    QTimer::singleShot(0, frame.get(), [] { EXPECT_TRUE(CancelWaitBox(QStringLiteral("fmIdentifyWait"))); });
    QElapsedTimer timer;
    timer.start();
    // The zero timer above fires in the event loop of this wait. It tries only once, so the box
    // has to be visible as soon as that loop runs.
    EXPECT_FALSE(frame->TestConnection());
    EXPECT_LT(timer.elapsed(), 2000);
    // The frame goes before the listener closes, so the late end of the attach meets a destroyed
    // frame. The half second that follows gives a wrong report time to show up in the count.
    frame.reset();
    listener.Close();
    QTest::qWait(500);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(safety.isActive()) << "Cancel did not end the wait";
}

TEST_F(RegisterWizard, AStartWithoutAHostOffersTheRegisteredOneAndEscapeCancels)
{
    // A host registered on its own: the wizard proposed "a new host" all the same.
    TIFHost* host = Repository()->AddHost();
    host->SetName("dbserver");
    host->SetProtocol(TCP);
    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    std::unique_ptr<TfmIBRegDBWizard> owner(wizard);
    TIFDatabase* database = Register(wizard, [&] {
        EXPECT_EQ(wizard->ActivePage(), wizard->tsHost);
        // With one host in the repository, the wizard starts on the choice of an existing host and
        // has it selected. The live test covers the opposite start, where an empty repository
        // preselects the new host.
        EXPECT_TRUE(wizard->frmDBPlacement->rbExistingHost->isChecked());
        EXPECT_EQ(wizard->frmDBPlacement->GetSelectedHost(), host);
        // Escape cancels the wizard, wherever the focus is.
        QTest::keyClick(wizard->frmDBPlacement->rbExistingHost, Qt::Key_Escape);
        EXPECT_FALSE(wizard->isVisible());
    });
    EXPECT_EQ(database, nullptr);
    // Cancelling must leave no half-made registration behind: the result is null and the
    // repository holds no database.
    EXPECT_EQ(Repository()->GetDatabases()->Count(), 0);
}

// A new host typed as one that is registered already is refused on its page; through a
// tunnel it is another host.
TEST_F(RegisterWizard, ANewHostThatIsRegisteredAlreadyIsRefusedUnlessTunnelled)
{
    TIFHost* existing = Repository()->AddHost();
    existing->SetName("srv");
    // The duplicate check has to see both name and port the same, so the existing host is given
    // the very values typed below.
    existing->SetPort("3050");
    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    std::unique_ptr<TfmIBRegDBWizard> owner(wizard);
    Register(wizard, [&] {
        wizard->frmDBPlacement->SelectHost(nullptr);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        // Checked by hand and not with ASSERT, so that the failure message names the page on which
        // the wizard stopped.
        if (wizard->ActivePage() != wizard->tsBegin) {
            ADD_FAILURE() << "on page " << wizard->ActivePage()->objectName().toStdString();
            wizard->reject();
            return;
        }
        FillNewHost(wizard, QStringLiteral("srv"), QStringLiteral("3050"));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        // The refusal keeps the page, so the user can correct the entry. The box count of one
        // shows that the click on Next was answered by a message, not ignored.
        EXPECT_EQ(wizard->ActivePage(), wizard->tsBegin);
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_TRUE(Boxes.first().startsWith(QStringLiteral("Host 'srv' already exists!")))
            << Boxes.first().toStdString();
        // Nothing but the tunnel choice changes. The same name and port now get past the check,
        // and the count staying at one shows that no second message came.
        wizard->cbUseTunneling->setChecked(true);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        EXPECT_EQ(wizard->ActivePage(), wizard->tsTunneling);
        EXPECT_EQ(Boxes.size(), 1);
        wizard->reject();
    });
}

TEST_F(RegisterWizard, ConnectionPaneSaysWhereSavedPasswordsAreKept)
{
    TIFConnectFrame frame;
    auto* place = frame.findChild<QLabel*>(QStringLiteral("laPasswordPlace"));
    ASSERT_NE(place, nullptr);
    // The label has to show the same text that the password store gives about itself. Which of the
    // two places applies depends on the machine, so the next check accepts either the keyring or
    // the key file.
    EXPECT_EQ(place->text(), StoredPasswordsPlaceText());
    EXPECT_TRUE(place->text().contains(QStringLiteral("keyring")) ||
                place->text().contains(PasswordKeyFileName()))
        << place->text().toStdString();
}

TEST_F(RegisterWizard, EmbeddedHostSkipsTheConnectionPages)
{
    TIFHost* host = Repository()->AddHost();
    host->SetName("localhost");
    host->SetProtocol(Embedded);
    host->SetRoot(QStringLiteral("/usr/lib/firebird"));
    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    std::unique_ptr<TfmIBRegDBWizard> owner(wizard);
    TIFDatabase* database = Repository()->AddIFDatabase();
    // An old error is planted on the database, so that the empty message found on the finish page
    // proves that the wizard cleared it.
    database->SetLastError(EFIBError(QStringLiteral("unavailable database"), -902, 335544375));
    // Starts as the opposite of the expected result; the false found after Execute must have been
    // written by the wizard.
    bool newHost = true;
    QTimer::singleShot(0, wizard, [&] {
        EXPECT_EQ(wizard->frmDBPlacement->GetSelectedHost(), host);
        // One click leads from the host page to the finish page: an embedded host needs no
        // connection or tunnel data.
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        EXPECT_EQ(wizard->ActivePage(), wizard->tsFinish);
        EXPECT_TRUE(database->LastError().Message.isEmpty());
        EXPECT_FALSE(wizard->chLoginPrompt->isEnabled());
        wizard->CharsetTimer->stop();
        QTest::keyClicks(wizard->cbDBName->lineEdit(), QStringLiteral("/data/local.fdb"));
        wizard->CharsetTimer->stop();
        // The alias is made from the file name without folder and suffix, and the host name:
        // "/data/local.fdb" on "localhost" gives "local on localhost".
        EXPECT_EQ(wizard->edAlias->text(), QStringLiteral("local on localhost"));
        // Back skips the same pages as Next did, and going forward again must not lose the name
        // typed before.
        QTest::mouseClick(wizard->buBack, Qt::LeftButton);
        EXPECT_EQ(wizard->ActivePage(), wizard->tsHost);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        EXPECT_EQ(wizard->ActivePage(), wizard->tsFinish);
        // On the finish page the Next button is the one that finishes.
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ExpectClosedByFinish(wizard);
    });
    ASSERT_TRUE(wizard->Execute(host, database, newHost));
    EXPECT_FALSE(newHost);
    EXPECT_EQ(database->GetName(), QByteArray("/data/local.fdb"));
    EXPECT_EQ(database->GetProtocol(), Embedded);
    EXPECT_TRUE(database->StorePasswords());
    EXPECT_FALSE(database->GetLoginPrompt());
    EXPECT_EQ(database->GetAlias(), QByteArray("local on localhost"));
}

// The wizard walks the pages of the database-wizard bases: its host page first, the SSH
// tunnel (the only one a Firebird database offers) from the tunnel layer, no list of the
// server's databases, and the one given database as the wizard's registration.
TEST_F(RegisterWizard, WalksTheBasePagesWithItsHostPageAndTheSshTunnelOnly)
{
    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    std::unique_ptr<TfmIBRegDBWizard> owner(wizard);
    ASSERT_NE(dynamic_cast<TfmRegTunnelDBWizard*>(wizard), nullptr);
    EXPECT_TRUE(wizard->SSHAvailable);
    EXPECT_FALSE(wizard->HTTPAvailable);
    EXPECT_EQ(wizard->cbUseTunneling->text(), QStringLiteral("Use Secure Shell (SSH) tunneling"));
    // The wizard is not shown yet, so isVisible would be false for every control. isHidden tells
    // the controls hidden on purpose from those that merely wait for their window.
    EXPECT_TRUE(wizard->gbTunneling->isHidden());
    EXPECT_TRUE(wizard->cbRegisterSingle->isHidden());
    EXPECT_TRUE(wizard->RegistersSingle());
    EXPECT_EQ(wizard->Page(0), wizard->tsHost);
    EXPECT_FALSE(wizard->TabVisible(wizard->pcWizard->indexOf(wizard->tsDatabases)));
    // An entry is planted, so that an empty list afterwards shows that the call clears it. The
    // call still reports success: having no list is not an error here.
    QStringList listed{QStringLiteral("stale")};
    EXPECT_TRUE(wizard->GetDatabaseList(listed));
    EXPECT_TRUE(listed.isEmpty());

    // The registration takes the data and explorer defaults of the program's settings.
    ASSERT_NE(Settings(), nullptr);
    TIBGridOptions* grid = Settings()->GetGridOptions();
    grid->LoadAllRowsMode = true;
    // These settings are set before the wizard runs, and the database's own LoadAllRowsMode is set
    // to false. The values found at the end can then only have come from the settings; 1234 is
    // just easy to recognise.
    grid->SwitchToGridModeRecs = 1234;
    grid->SortByPrimaryKey = true;
    Settings()->GetDBExplorerOptions()->DetectErroneousObjects = true;
    TIFDatabase* database = Repository()->AddIFDatabase();
    database->LoadAllRowsMode = false;
    bool newHost = false;
    // A page other than the one expected ends the run (the wizard would stay open).
    auto at = [&](QWidget* page) {
        if (wizard->ActivePage() == page)
            return true;
        ADD_FAILURE() << "on page " << wizard->ActivePage()->objectName().toStdString() << " instead of "
                      << page->objectName().toStdString() << ", messages: "
                      << Boxes.join(QLatin1Char('|')).toStdString();
        wizard->reject();
        return false;
    };
    QTimer::singleShot(0, wizard, [&] {
        EXPECT_EQ(wizard->GetDatabaseCount(), 1);
        EXPECT_EQ(wizard->GetDatabase(0), database);
        // An index past the single registration gives null.
        EXPECT_EQ(wizard->GetDatabase(1), nullptr);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        if (!at(wizard->tsBegin))
            return;
        EXPECT_EQ(wizard->pcConnectionInfo->currentWidget(), wizard->tsNewHost);
        // The help context follows the page: 4320 here, 4010 on the tunnel page and 4330 on the
        // finish page.
        EXPECT_EQ(wizard->HelpContext, 4320);
        FillNewHost(wizard, QStringLiteral("srv"), QStringLiteral("3050"));
        wizard->cbUseTunneling->setChecked(true);
        EXPECT_TRUE(wizard->frmConnectSSH->isEnabled());
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        if (!at(wizard->tsTunneling))
            return;
        EXPECT_FALSE(wizard->paSSH->isHidden());
        EXPECT_TRUE(wizard->paHTTP->isHidden());
        EXPECT_EQ(wizard->HelpContext, 4010);
        wizard->frmConnectSSH->SetHost(QStringLiteral("gate"));
        wizard->frmConnectSSH->SetLogin(QStringLiteral("me"));
        wizard->frmConnectSSH->SetPassword(QStringLiteral("pw"));
        // Host, login and password are filled in at this point, and Next has to be available.
        EXPECT_TRUE(wizard->buNext->isEnabled());
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        if (!at(wizard->tsFinish))
            return;
        EXPECT_EQ(wizard->pcFinish->currentWidget(), wizard->tsSingleInfo);
        EXPECT_EQ(wizard->HelpContext, 4330);
        // The name box's history stays when it drops down: nothing lists the server's files.
        wizard->cbDBName->addItem(QStringLiteral("/history/one.fdb"));
        const int kept = wizard->cbDBName->count();
        // Opens and closes the list within the test, comparing the count on both sides. A
        // drop-down that refilled itself from the server would change the count or try to connect.
        wizard->cbDBName->showPopup();
        wizard->cbDBName->hidePopup();
        EXPECT_EQ(wizard->cbDBName->count(), kept);
        wizard->cbDBName->setEditText(QStringLiteral("/data/tunnelled.fdb"));
        wizard->CharsetTimer->stop();
        // A tunnelled host adds " (SSH)" to the alias, so the same file on the same host name gets
        // another alias than with a direct connection.
        EXPECT_EQ(wizard->edAlias->text(), QStringLiteral("tunnelled on srv (SSH)"));
        QTest::mouseClick(wizard->buBack, Qt::LeftButton);
        EXPECT_EQ(wizard->ActivePage(), wizard->tsTunneling);
        // The first click returns to the finish page, the second finishes. The tunnel data and the
        // database name must survive the detour, as the checks after Execute show.
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ExpectClosedByFinish(wizard);
    });
    ASSERT_TRUE(wizard->Execute(nullptr, database, newHost));
    EXPECT_TRUE(newHost);
    EXPECT_EQ(database->GetName(), QByteArray("/data/tunnelled.fdb"));
    EXPECT_EQ(database->DBConnectionType, dbctSSH);
    EXPECT_EQ(database->GetSSHHost(), QStringLiteral("gate"));
    EXPECT_EQ(database->GetSSHLogin(), QStringLiteral("me"));
    EXPECT_EQ(database->GetAlias(), QByteArray("tunnelled on srv (SSH)"));
    EXPECT_TRUE(database->LoadAllRowsMode);
    EXPECT_EQ(database->SwitchToGridModeRecs, 1234);
    EXPECT_TRUE(database->SortByPrimaryKey);
    EXPECT_TRUE(database->DetectErroneousObjects);
}

TEST_F(RegisterWizard, FinishPageCopiesAnotherRegistrationAndKeepsTheLogSettings)
{
    // Each value set here is looked for on the finish page after the copy, so adding a copied
    // setting means setting it here and checking it there.
    TIFDatabase* other = Repository()->AddIFDatabase();
    other->SetAlias("other");
    other->SetName("/d/other.fdb");
    other->SetCharSet("WIN1252");
    other->DBFontCharSet = TDatabaseFontCharset(1);
    other->SetLoginPrompt(true);
    other->AutoConnect = true;
    other->RefreshOnConnect = false;
    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    std::unique_ptr<TfmIBRegDBWizard> owner(wizard);
    TIFDatabase* database = Repository()->AddIFDatabase();
    bool newHost = false;
    QTimer::singleShot(0, wizard, [&] {
        // Copying from another registration belongs to the finish page; the button must not show
        // on the first one.
        EXPECT_FALSE(wizard->buCopyAlias->isVisible());
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        FillNewHost(wizard, QStringLiteral("srv"), QStringLiteral("3050"));
        wizard->frmConnect->IdentifyTimer->stop();
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        EXPECT_TRUE(wizard->buCopyAlias->isVisible());
        std::unique_ptr<QMenu> menu(wizard->CreateCopyAliasMenu());
        // The repository holds two databases by now, the source and the one being registered. A
        // single menu entry means that the wizard leaves out its own.
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("other"));
        menu->actions().first()->trigger();
        wizard->CharsetTimer->stop();
        EXPECT_EQ(wizard->cbDBName->currentText(), QStringLiteral("/d/other.fdb"));
        // The alias is built anew from the copied file name and the new host: "/d/other.fdb" on
        // "srv" gives "other on srv". Taking over the source's alias would give two registrations
        // the same name.
        EXPECT_EQ(wizard->edAlias->text(), QStringLiteral("other on srv"));
        EXPECT_EQ(wizard->cbDBCharset->currentText(), QStringLiteral("WIN1252"));
        EXPECT_EQ(wizard->cbCharset->currentIndex(), 1);
        EXPECT_TRUE(wizard->chLoginPrompt->isChecked());
        EXPECT_TRUE(wizard->chAutoConnect->isChecked());
        EXPECT_FALSE(wizard->chRefreshOnConnect->isChecked());
        // The log file name and its Unicode choice depend on the check box: the name is locked
        // until the box is ticked.
        EXPECT_FALSE(wizard->edMetaLog->isEnabled());
        wizard->chMetaLog->setChecked(true);
        EXPECT_TRUE(wizard->edMetaLog->isEnabled());
        EXPECT_TRUE(wizard->chUnicodeMetaLog->isEnabled());
        wizard->edMetaLog->setText(QStringLiteral("/logs/ddl.sql"));
        wizard->chUnicodeMetaLog->setChecked(false);
        // An equals sign of the alias is stored as a minus.
        wizard->edAlias->setText(QStringLiteral("a=b"));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ExpectClosedByFinish(wizard);
    });
    ASSERT_TRUE(wizard->Execute(nullptr, database, newHost));
    EXPECT_TRUE(newHost);
    EXPECT_EQ(database->GetAlias(), QByteArray("a-b"));
    EXPECT_EQ(database->GetCharSet(), QByteArray("WIN1252"));
    EXPECT_TRUE(database->MetaLog);
    EXPECT_EQ(database->MetaLogFile, QByteArray("/logs/ddl.sql"));
    EXPECT_FALSE(database->MetaLogIsUnicode);
    // The settings of the SQL log were not touched in the wizard, so it stays off with Unicode on.
    // This shows that the two logs are stored apart.
    EXPECT_FALSE(database->SQLLog);
    EXPECT_TRUE(database->SQLLogIsUnicode);
}

TEST_F(RegisterWizard, HostWizardRefusesADuplicateAndAcceptsTheOtherTunnelChoice)
{
    TIFHost* existing = Repository()->AddHost();
    existing->SetName("srv");
    existing->SetPort("3050");
    TIFHost* host = Repository()->AddHost();
    auto* wizard = CreateForm<TfmIBRegHostWizard>();
    std::unique_ptr<TfmIBRegHostWizard> owner(wizard);
    bool createTab = false;
    QTimer::singleShot(0, wizard, [&] {
        TIFConnectFrame* frame = wizard->frmConnect;
        frame->IdentifyTimer->stop();
        frame->SetProtocol(TCP);
        frame->SetHostName(QStringLiteral("srv"));
        frame->SetPort(QStringLiteral("3050"));
        frame->IdentifyTimer->stop();
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        // Unlike the database wizard, the host wizard lets a duplicate pass its connection page
        // and refuses it on Finish.
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        wizard->cbCreateTab->setChecked(true);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("Host 'srv' already exists!")});
        // A refused Finish keeps the wizard open on the same page, so that going back and changing
        // the tunnel choice is possible.
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_EQ(wizard->ActivePage(), wizard->tsFinish);
        // The same name and port through a tunnel is another host.
        QTest::mouseClick(wizard->buBack, Qt::LeftButton);
        wizard->cbUseTunneling->setChecked(true);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsTunneling);
        wizard->frmConnectSSH->SetHost(QStringLiteral("gate"));
        wizard->frmConnectSSH->SetLogin(QStringLiteral("me"));
        wizard->frmConnectSSH->SetPassword(QStringLiteral("pw"));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ExpectClosedByFinish(wizard);
    });
    ASSERT_TRUE(wizard->Execute(host, createTab));
    EXPECT_TRUE(createTab);
    // Still the one message of the refusal; the accepted second attempt must not add another.
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_EQ(host->GetName(), QByteArray("srv"));
    EXPECT_EQ(host->GetConnectionType(), dbctSSH);
    EXPECT_EQ(host->GetSSHHost(), QStringLiteral("gate"));
    // Both hosts now share name and port, so only the connection type tells them apart. The search
    // with SSH must find the new host and not the existing one.
    EXPECT_EQ(Repository()->GetIFHosts()->FindHost("srv", "3050", dbctSSH), host);
}

TEST_F(RegisterWizard, DatabaseLoginStartsWithAnEmptyPassword)
{
    // Runs once without and once with the SSH fields, as both forms of the dialog share the rule
    // about the password.
    for (const bool ssh : {false, true}) {
        SCOPED_TRACE(ssh);
        QString login = QStringLiteral("SYSDBA"), password = QStringLiteral("stored");
        QString sshLogin = QStringLiteral("me"), sshPassword = QStringLiteral("sshpw");
        // The hook stands in for running the dialog: it receives the finished dialog and returns
        // the result code. No modal loop starts, so the checks can run directly.
        DatabaseLoginRunHook = [ssh](TfmDatabaseLogin* dialog) {
            EXPECT_EQ(dialog->edUserName->text(), QStringLiteral("SYSDBA"));
            // A password is passed in, yet the field is empty: the stored password is not put in
            // front of the user.
            EXPECT_EQ(dialog->edPassword->text(), QString());
            // The dialog is not shown, so visibility is asked relative to it; a plain isVisible
            // would be false in both rounds.
            EXPECT_EQ(dialog->edSSHUserName->isVisibleTo(dialog), ssh);
            QTest::keyClicks(dialog->edPassword, QStringLiteral("typed"));
            return int(QDialog::Accepted);
        };
        EXPECT_TRUE(ShowDatabaseLogin(QStringLiteral("/d/e.fdb"), ssh, login, password, sshLogin, sshPassword));
        EXPECT_EQ(password, QStringLiteral("typed"));
        EXPECT_EQ(sshLogin, QStringLiteral("me"));
        DatabaseLoginRunHook = [](TfmDatabaseLogin*) { return int(QDialog::Rejected); };
        // A rejected dialog must leave the caller's password as it was, although its own field was
        // empty.
        password = QStringLiteral("kept");
        EXPECT_FALSE(ShowDatabaseLogin(QStringLiteral("/d/e.fdb"), ssh, login, password, sshLogin, sshPassword));
        EXPECT_EQ(password, QStringLiteral("kept"));
    }
    // The hook is global, so it is cleared before another test opens this dialog.
    DatabaseLoginRunHook = nullptr;
}

// Starts the holder of a use count in a second process; it runs until the object dies.
TEST_F(RegisterWizard, HostDialogRefusesToSaveWhileAnotherCopyHoldsTheHostOrADatabase)
{
    // Named after this process: the counts are shared by every process of the user.
    const QString name = QStringLiteral("srv%1").arg(QCoreApplication::applicationPid());
    const QString alias = QStringLiteral("emp on ") + name;
    TIFHost* host = Repository()->AddHost();
    host->SetName(name.toUtf8());
    host->SetPort("3050");
    // The dialog tries to turn this off. While the other process holds the count the value must
    // stay true; after the successful save it is false.
    host->LoginPrompt = true;
    host->SetLogin(QStringLiteral("SYSDBA"));
    host->SetLibraryName(QStringLiteral("libfbclient.so.2"));
    TIFDatabase* database = Repository()->AddIFDatabase();
    database->SetAlias(alias.toUtf8());
    database->SetHost(name.toUtf8());
    database->SetPort("3050");
    // Each case pairs the arguments for the holding process with the start of the message expected
    // for it: first the host itself is held, then a database registered on that host.
    const struct {
        QStringList holder;
        QString warning;
    } cases[] = {
        {{QStringLiteral("host"), name, QStringLiteral("3050")},
         QStringLiteral("Registered host '%1' is used or edited").arg(name)},
        {{QStringLiteral("database"), alias},
         QStringLiteral("Registered database '%1' is used or edited").arg(alias)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder.join(QLatin1Char(' ')).toStdString());
        Boxes.clear();
        {
            // The holder lives only in this inner block, so its use count is given up before the
            // next case starts. Without that, the host's message would also meet the database
            // case.
            TSyncHolder holder(c.holder);
            ASSERT_TRUE(holder.Held);
            bool reconnect = false;
            bool stayed = false;
            // The dialog does not exist yet and is created within the call below, so the timer has
            // no context object and finds the dialog among the top-level widgets.
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<TfmIBRegHostOptions*>(w); dialog && dialog->isVisible()) {
                        dialog->chLoginPrompt->setChecked(false);
                        EXPECT_TRUE(dialog->buOK->isEnabled());
                        QTest::mouseClick(dialog->buOK, Qt::LeftButton);
                        // Noted before the dialog is rejected. It shows that OK was refused, while
                        // the reject is needed for the blocking call to return.
                        stayed = dialog->isVisible();
                        dialog->reject();
                    }
            });
            EXPECT_FALSE(ShowHostRegistrationDialog(host, reconnect));
            EXPECT_TRUE(stayed);
            ASSERT_EQ(Boxes.size(), 1);
            EXPECT_TRUE(Boxes.first().startsWith(c.warning)) << Boxes.first().toStdString();
            // For a held database the message also has to name the host whose properties were to
            // be saved, as the user had opened the host and not the database.
            if (c.holder.first() == QStringLiteral("database")) {
                EXPECT_TRUE(Boxes.first().contains(QStringLiteral("host '%1' properties").arg(name)))
                    << Boxes.first().toStdString();
            }
            EXPECT_TRUE(host->LoginPrompt);
        }
    }
    // With the other copy gone OK saves.
    Boxes.clear();
    // Starts as true, so that the false found afterwards shows that the dialog wrote it: a changed
    // login prompt alone calls for no reconnect.
    bool reconnect = true;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TfmIBRegHostOptions*>(w); dialog && dialog->isVisible()) {
                dialog->chLoginPrompt->setChecked(false);
                QTest::mouseClick(dialog->buOK, Qt::LeftButton);
                if (dialog->isVisible())
                    dialog->reject();
            }
    });
    EXPECT_TRUE(ShowHostRegistrationDialog(host, reconnect));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(reconnect);
    EXPECT_FALSE(host->LoginPrompt);
}

class LiveRegisterWizard : public RegisterWizard {
protected:
    void SetUp() override
    {
        // The base set-up runs before the server check, because TearDown also runs for a skipped
        // test and takes down what the base set up.
        RegisterWizard::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        Path = env.newDatabasePath(QStringLiteral("regwizard"));
        // The character set is chosen here and read back through the wizard in FinishWithChecks;
        // the two have to be changed together.
        ASSERT_TRUE(Server.create(env.remote(Path), QStringLiteral("WIN1251"))) << Server.error().toStdString();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp ended early, so the database is dropped only if there is a
        // connection to it.
        if (Server.handle())
            Server.drop();
        RegisterWizard::TearDown();
    }
    // Finish page: name typed, Test Connection, default charset, Finish.
    void FinishWithChecks(TfmIBRegDBWizard* wizard)
    {
        // Expects an empty Boxes list, as the whole list is compared below. The ASSERT leaves only
        // this helper; Register then closes the wizard that is still open.
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        QTest::keyClicks(wizard->cbDBName->lineEdit(), Path);
        wizard->CharsetTimer->stop();
        QTest::mouseClick(wizard->buTestConnect, Qt::LeftButton);
        // A connection made without trouble gives exactly one box. On failure the recorded errors
        // are added one by one, which shows why the server refused.
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("Connected!")}) << ErrorTexts().size();
        for (const QString& e : ErrorTexts())
            ADD_FAILURE() << e.toStdString();
        QTest::mouseClick(wizard->buDefCharSet, Qt::LeftButton);
        // WIN1251 is what the fixture created the database with, so the value must have been read
        // from the server. The count below checks that the list of character sets was filled as
        // well.
        EXPECT_EQ(wizard->cbDBCharset->currentText(), QStringLiteral("WIN1251"));
        EXPECT_GT(wizard->cbDBCharset->count(), 10);
        wizard->chAutoConnect->setChecked(true);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    }
    IscTestDb Server;
    QString Path;
};

TEST_F(LiveRegisterWizard, RegistersTheDatabaseOnANewHost)
{
    const FbTestEnv& env = FbTestEnv::get();
    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    std::unique_ptr<TfmIBRegDBWizard> owner(wizard);
    TIFDatabase* database = Register(wizard, [&] {
        EXPECT_EQ(wizard->ActivePage(), wizard->tsHost);
        // No host is registered yet, so the wizard preselects a new one.
        EXPECT_TRUE(wizard->frmDBPlacement->rbNewHost->isChecked());
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsBegin);
        FillNewHost(wizard, env.host, QStringLiteral("3050"));
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        FinishWithChecks(wizard);
    });
    ASSERT_NE(database, nullptr);
    // Removes the folder and the last suffix only. This mirrors how the wizard forms the alias,
    // which the checks below build from this title.
    const QString title = QFileInfo(Path).completeBaseName();
    const std::unique_ptr<TIFRepository> stored = Stored();
    ASSERT_EQ(stored->GetIFHosts()->Count(), 1);
    TIFHost* host = stored->GetIFHosts()->GetItem(0);
    EXPECT_EQ(host->GetName(), env.host.toUtf8());
    EXPECT_EQ(host->GetPort(), QByteArray("3050"));
    EXPECT_EQ(host->GetConnectionType(), dbctDirect);
    // The login is expected in upper case, whatever case the test environment gives it in.
    EXPECT_EQ(host->GetLogin(), env.user.toUpper());
    EXPECT_TRUE(host->StorePasswords);
    EXPECT_EQ(host->GetPassword(), env.password.toUtf8());
    ASSERT_EQ(stored->GetDatabases()->Count(), 1);
    auto* db = qobject_cast<TIFDatabase*>(stored->GetDatabases()->GetItem(0));
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetAlias(), (title + QStringLiteral(" on ") + env.host).toUtf8());
    EXPECT_EQ(db->GetName(), Path.toUtf8());
    EXPECT_EQ(db->GetHost(), env.host.toUtf8());
    EXPECT_EQ(db->GetCharSet(), QByteArray("WIN1251"));
    EXPECT_TRUE(db->StorePasswords());
    EXPECT_EQ(db->GetPassword(), env.password.toUtf8());
    EXPECT_FALSE(db->GetLoginPrompt());
    // The default folders, named after the alias (the store keeps the script folder).
    const QString aliasFolder = title + QStringLiteral(" on ") + env.host + QLatin1Char('/');
    EXPECT_TRUE(QString::fromUtf8(db->ScriptDir).endsWith(QStringLiteral("/Scripts/") + aliasFolder))
        << db->ScriptDir.toStdString();
    EXPECT_TRUE(QString::fromUtf8(database->ReportDir).endsWith(QStringLiteral("/Reports/") + aliasFolder))
        << database->ReportDir.toStdString();
    // Checked on the object the wizard returned; it is the tick that FinishWithChecks set.
    EXPECT_TRUE(database->AutoConnect);
    // The path typed into the name box has to join the stored list of recent files.
    EXPECT_TRUE(LoadMRUList(QStringLiteral("DBFiles")).contains(Path));
}

TEST_F(LiveRegisterWizard, TheAliasesFileIsWrittenOnlyWhenAskedAndAfterItsChangeIsShown)
{
    const FbTestEnv& env = FbTestEnv::get();
    // A private root folder stands for the server's: its alias file is the test's own.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.filePath(QStringLiteral("databases.conf"));
    const QByteArray original = "# aliases\nother = /data/other.fdb\n";
    // Gives an empty text when the file cannot be opened, which can never equal the expected
    // content, so a vanished file fails the comparison.
    auto read = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(original);
    }
    struct Case {
        const char* Alias;
        bool Tick;
        bool Yes;
    } cases[] = {{"untouched", false, false}, {"declined", true, false}, {"confirmed", true, true}};
    // Grows along with the file. The three cases share one file, so each comparison also shows
    // that earlier lines were kept.
    QByteArray expected = original;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Alias);
        const QString alias = QString::fromLatin1(c.Alias);
        Boxes.clear();
        // Set up again in each round, because the answer given to the question changes: only the
        // last case says Yes.
        RecordMessageBoxes(Boxes, c.Yes);
        auto* wizard = CreateForm<TfmIBRegDBWizard>();
        std::unique_ptr<TfmIBRegDBWizard> owner(wizard);
        TIFDatabase* database = Repository()->AddIFDatabase();
        bool newHost = false;
        QTimer::singleShot(0, wizard, [&] {
            QTest::mouseClick(wizard->buNext, Qt::LeftButton);
            ASSERT_EQ(wizard->ActivePage(), wizard->tsBegin);
            FillNewHost(wizard, env.host, QStringLiteral("3050"));
            TIFConnectFrame* frame = wizard->frmConnect;
            frame->StartIdentification(3);
            // The identification must be finished before the root folder is replaced, since a late
            // result would put the server's own folder back.
            ASSERT_TRUE(frame->WaitForIdentification(false));
            ASSERT_EQ(frame->GetServerKind(), skFirebird);
            // The private folder stands for the root folder the identification found.
            frame->SetRootDirectory(root.path());
            // The number of pages on the way is left open. The limit of five clicks turns a page
            // that refuses to move on into a failure instead of an endless loop.
            for (int page = 0; page < 5 && wizard->ActivePage() != wizard->tsFinish; ++page)
                QTest::mouseClick(wizard->buNext, Qt::LeftButton);
            ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
            QTest::keyClicks(wizard->cbDBName->lineEdit(), Path);
            wizard->CharsetTimer->stop();
            // The box is offered for the server's file, unticked.
            EXPECT_TRUE(wizard->chAliasEdit->isVisible());
            EXPECT_TRUE(wizard->chAliasEdit->isEnabled());
            EXPECT_FALSE(wizard->chAliasEdit->isChecked());
            EXPECT_EQ(wizard->AliasesFileName, file);
            if (c.Tick)
                QTest::mouseClick(wizard->chAliasEdit, Qt::LeftButton);
            wizard->edAlias->setText(alias);
            QTest::mouseClick(wizard->buNext, Qt::LeftButton);
            ExpectClosedByFinish(wizard);
        });
        ASSERT_TRUE(wizard->Execute(nullptr, database, newHost));
        EXPECT_TRUE(newHost);
        // Asked, the change is shown first; written only on Yes.
        const QString line = alias + QStringLiteral(" = ") + Path;
        if (c.Tick) {
            // Exactly one box, holding both the new line and the file it goes into, such as
            // "declined = " with the database path. It also has to appear when the answer is No.
            ASSERT_EQ(Boxes.size(), 1) << Boxes.join('\n').toStdString();
            EXPECT_TRUE(Boxes[0].contains(line)) << Boxes[0].toStdString();
            EXPECT_TRUE(Boxes[0].contains(file)) << Boxes[0].toStdString();
        } else {
            EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
        }
        if (c.Yes)
            expected += line.toUtf8() + "\n";
        // The whole file is compared, not just the new line: an unticked box or a No must leave
        // every byte as it was, and a Yes only appends.
        EXPECT_EQ(read().toStdString(), expected.toStdString());
    }
}

TEST_F(LiveRegisterWizard, RegistersTheDatabaseThroughAnSshTunnel)
{
    const SshEnv ssh;
    if (!ssh.available())
        GTEST_SKIP() << "HARLOCK_TEST_SSH_* not set: no test sshd";
    // The known hosts file is kept in the test's folder, so the test sshd is accepted without
    // touching the user's own list.
    ASSERT_TRUE(TrustTestSshd(ssh, FDir.filePath(QStringLiteral("known_hosts"))));

    auto* wizard = CreateForm<TfmIBRegDBWizard>();
    std::unique_ptr<TfmIBRegDBWizard> owner(wizard);
    TIFDatabase* database = Register(wizard, [&] {
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        // With the tunnel this address is resolved at the far end, so it means the server as the
        // sshd machine sees it. The identical address below is the sshd itself, as seen from here.
        FillNewHost(wizard, QStringLiteral("127.0.0.1"), QStringLiteral("3050"));
        wizard->cbUseTunneling->setChecked(true);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsTunneling);
        TConnectSSHFrame* frame = wizard->frmConnectSSH;
        frame->SetHost(QStringLiteral("127.0.0.1"));
        frame->SetPort(QString::number(ssh.port));
        frame->SetLogin(ssh.user);
        frame->SetUseKeyFile(true);
        frame->SetKeyFile(ssh.key);
        // No SSH password is entered: a login with a key file is enough for Next to be available.
        EXPECT_TRUE(wizard->buNext->isEnabled());
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        FinishWithChecks(wizard);
    });
    // Undoes the setting for the whole process. It stands before the first ASSERT that follows, so
    // that a failure there cannot leave it behind for later tests.
    sshfwd::SetKnownHostsFile({});
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(Repository()->GetIFHosts()->Count(), 1);
    // The connection type is checked on the live objects here and on the stored copy further down,
    // so a tunnel lost in saving shows up apart from one the wizard never set.
    EXPECT_EQ(Repository()->GetIFHosts()->GetItem(0)->GetConnectionType(), dbctSSH);
    const std::unique_ptr<TIFRepository> stored = Stored();
    ASSERT_EQ(stored->GetIFHosts()->Count(), 1);
    TIFHost* host = stored->GetIFHosts()->GetItem(0);
    EXPECT_EQ(host->GetSSHHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(host->GetSSHPort(), ssh.port);
    EXPECT_TRUE(host->GetSSHUseKeyFile());
    EXPECT_EQ(host->GetSSHKeyFile(), ssh.key);
    ASSERT_EQ(stored->GetDatabases()->Count(), 1);
    auto* db = qobject_cast<TIFDatabase*>(stored->GetDatabases()->GetItem(0));
    EXPECT_EQ(db->DBConnectionType, dbctSSH);
    EXPECT_EQ(db->GetSSHLogin(), ssh.user);
    EXPECT_EQ(db->GetAlias(),
              (QFileInfo(Path).completeBaseName() + QStringLiteral(" on 127.0.0.1 (SSH)")).toUtf8());
}

} // namespace
} // namespace harlock::test

namespace harlock::test {

// Every option text of the registration wizards shows whole at the default size, and the
// picture strip holds a picture.
TEST_F(RegisterWizard, TheNewHostPageShowsItsControlsWhole)
{
    // "Embedded server roo" was cut and the "Authentication type" box collapsed.
    std::unique_ptr<TfmIBRegDBWizard> wizard(CreateForm<TfmIBRegDBWizard>());
    wizard->frmConnect->IdentifyTimer->stop();
    // Shown without a modal loop, so the test goes straight on; the controls get their real sizes
    // only once the window is shown.
    wizard->show();
    QTest::mouseClick(wizard->buNext, Qt::LeftButton);
    ASSERT_EQ(wizard->ActivePage(), wizard->tsBegin);
    // Each protocol shows a different set of fields, so the labels are measured for both. Embedded
    // comes last, because the check after the loop expects its root label to be visible.
    for (const TProtocol protocol : {TCP, Embedded}) {
        wizard->frmConnect->SetProtocol(protocol);
        wizard->frmConnect->IdentifyTimer->stop();
        // Lets the layout settle after the change of fields; measuring before would give the sizes
        // of the former set.
        QApplication::processEvents();
        for (QLabel* label : wizard->frmConnect->findChildren<QLabel*>()) {
            // Hidden labels have no valid size, and wrapping ones may be narrower than their hint,
            // so only visible single-line labels are measured.
            if (label->isVisible() && !label->wordWrap()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
            }
        }
        if (wizard->frmConnect->rgAuthType->isVisible()) {
            // A collapsed group box would still count as visible, so its height is compared with
            // the least its content needs.
            EXPECT_GE(wizard->frmConnect->rgAuthType->height(),
                      wizard->frmConnect->rgAuthType->minimumSizeHint().height());
        }
    }
    EXPECT_TRUE(wizard->frmConnect->laEmbRoot->isVisible());
    wizard->reject();
}

TEST_F(RegisterWizard, WizardsShowTheirOptionsWholeAndAPicture)
{
    std::unique_ptr<TfmIBRegHostWizard> host(CreateForm<TfmIBRegHostWizard>());
    host->frmConnect->IdentifyTimer->stop();
    host->show();
    host->Next();
    ASSERT_EQ(host->ActivePage(), host->tsFinish);
    // The page has only just become current; its check boxes get their final widths when the
    // pending layout events have run.
    QApplication::processEvents();
    for (QCheckBox* box : host->tsFinish->findChildren<QCheckBox*>())
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
    EXPECT_FALSE(host->imWizard->pixmap().isNull());
    host->reject();

    std::unique_ptr<TfmIBRegDBWizard> database(CreateForm<TfmIBRegDBWizard>());
    // The picture is set up on creation, so this wizard need not be shown.
    EXPECT_FALSE(database->imWizard->pixmap().isNull());
}

} // namespace harlock::test
