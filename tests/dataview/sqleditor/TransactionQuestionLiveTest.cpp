// An executed change waits in the SQL editor's transaction until the user says what
// becomes of it: the program's own parts as the program wires them (the main window,
// the explorer in it, the Firebird SQL editor and data frame) against the live server,
// the questions answered in their real boxes, the outcome read through a second
// attachment.
// The data frame's headers come first: the server-kind constants that the explorer's
// headers bring in would otherwise meet the grid's summary kinds.
#include "dataview/run/IBDataFm.h"
#include "dataview/sqleditor/IBSQLEditorF.h"
#include "platform/Quit.h"
#include "tests/explorer/ExplorerTestSupport.h"
#include "settings/BaseOptions.h"
#include "settings/EnvOptions.h"
#include "shell/BaseChildF.h"
#include "shell/Main.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/dataview/run/PumpUntil.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/TcpProxy.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;
using namespace harlock::test;

namespace {

const char* const kSchema[] = {
    "create table EMPLOYEE (EMP_NO smallint not null primary key, PHONE_EXT varchar(4))",
    "insert into EMPLOYEE values (2, '250')",
};

const QString kUpdate = QStringLiteral("update employee set phone_ext = '253' where emp_no = 2");

QStringList* gInfos = nullptr;

void RecordInfo(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtInfoMsg && gInfos)
        *gInfos << text;
}

class TransactionQuestionLive : public ExplorerTest {
public:
    bool WithGlobalDm() const override { return true; }
    void SetUp() override
    {
        ExplorerTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        // The parts app/ installs for these windows.
        InstallExplorerCreators();
        InstallProgramSQLEditor();
        GetAppSettings()->GetWindows()->MDIStyle = true;

        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QStringLiteral("txq_close"));
        ASSERT_TRUE(Server_.create(env.remote(path))) << Server_.error().toStdString();
        for (const char* sql : kSchema)
            ASSERT_TRUE(Server_.exec(QString::fromUtf8(sql))) << Server_.error().toStdString();
        Server_.detach();
        Created = true;
        ASSERT_TRUE(Other.attach(env.remote(path))) << Other.error().toStdString();
        Path = path;
        Register();

        MessageFormShowHook = [this](QWidget* form) { AnswerBox(form); };
    }
    void TearDown() override
    {
        MessageFormShowHook = nullptr;
        if (Main) {
            // Nothing is left pending: the windows roll back without a question.
            GetAppSettings()->GetConfirmations()->AppExit = false;
            GetAppSettings()->GetTools()->DisableTransactConfirm = true;
            GetAppSettings()->GetTools()->TransactDefaultAction = TBaseToolOptions::tcRollback;
            for (TfmBaseChild* w : Main->Manager()->GetWindowsCopy())
                w->close();
            QCoreApplication::processEvents();
            delete Main.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (Db && Db->GetConnected())
            Db->Disconnect();
        Other.detach();
        if (Created)
            Server_.drop();
        RemoveProgramSQLEditor();
        ExplorerTest::TearDown();
    }

    void Register()
    {
        const FbTestEnv& env = FbTestEnv::get();
        // An alias of the process's own: the registration's lock is named after it.
        const QByteArray alias = "txq_close_" + QByteArray::number(QCoreApplication::applicationPid());
        Db = AddDatabase(alias.constData(), env.host.toUtf8().constData(), "", Path.toUtf8().constData());
        Db->SetLogin(env.user.toUtf8());
        Db->SetPassword(env.password.toUtf8());
        Db->SetCharSet("UTF8");
    }
    // The main window with its explorer, the database connected through the explorer.
    void StartMain()
    {
        if (!Main) {
            // A main window that closed earlier left the data module marked closing.
            dmGlobal()->setProperty("Closing", false);
            Main = CreateForm<TfmMain>();
            Main->CommandLine.clear();
            Main->resize(1200, 800);
            Main->show();
            QCoreApplication::processEvents();
        }
        Explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
        ASSERT_NE(Explorer, nullptr);
        if (!Db->GetConnected()) {
            ASSERT_TRUE(Explorer->ConnectDatabase(Db, true, true)) << AllErrors().join('\n').toStdString();
        }
        ASSERT_TRUE(Db->GetConnected());
        Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(Db));
    }
    // F12 (or Shift+F12 for a separate editor), then the UPDATE run with F9's command.
    TfmIBSQLEditor* OpenEditorWithChange(bool separate)
    {
        const QList<TfmBaseChild*> before = Main->Manager()->GetWindowsCopy();
        // The commands follow the connection when the main window next updates them.
        Main->UpdateActions();
        Main->Action(separate ? QStringLiteral("aNewSQLEditor") : QStringLiteral("aSQLEditor"))->trigger();
        QCoreApplication::processEvents();
        TfmIBSQLEditor* editor = nullptr;
        for (TfmBaseChild* w : Main->Manager()->GetWindowsCopy())
            if (auto* e = qobject_cast<TfmIBSQLEditor*>(w); e && (!separate || !before.contains(w)))
                editor = e;
        if (!editor) {
            ADD_FAILURE() << "no SQL editor opened";
            return nullptr;
        }
        // Typed as a user types it (the text is then a modified one), over the text the
        // editor kept from its last session.
        editor->frmEdit->SetText(QString());
        QTest::keyClicks(editor->frmEdit->smmEdit(), kUpdate);
        EXPECT_EQ(editor->frmEdit->smmEdit()->text().toStdString(), kUpdate.toStdString());
        editor->aRunQuery->trigger();
        EXPECT_TRUE(pumpUntil([&] { return !editor->DataFrame()->IsBusy() && !editor->Executing(); }, 20000));
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor->RunFailed()) << editor->mmMessage->toPlainText().toStdString();
        EXPECT_TRUE(editor->GridInTransaction());
        EXPECT_TRUE(editor->aCommit->isEnabled());
        EXPECT_TRUE(editor->aRollback->isEnabled());
        return editor;
    }
    // The × of the editor's window.
    static void CloseWindow(QWidget* editor)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(editor->parentWidget()))
            sub->close();
        else
            editor->close();
        QCoreApplication::processEvents();
    }
    // The value the server gives another attachment.
    QString PhoneExt()
    {
        QList<QStringList> rows;
        if (!Other.query(QStringLiteral("select phone_ext from employee where emp_no = 2"), &rows)) {
            ADD_FAILURE() << Other.error().toStdString();
            return {};
        }
        return rows.value(0).value(0).trimmed();
    }
    void ResetValue() { ASSERT_TRUE(Other.exec(QStringLiteral("update employee set phone_ext = '250' where emp_no = 2"))); }

    // Each box shown is recorded and answered with the button of the first answer whose
    // text it contains.
    void AnswerBox(QWidget* form)
    {
        auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel"));
        const QString text = label ? label->text() : QString();
        Boxes << text;
        QString button;
        for (const auto& [part, caption] : Answers)
            if (text.contains(part)) {
                button = caption;
                break;
            }
        QTimer::singleShot(0, form, [form, button] {
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == button) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button " << button.toStdString();
            form->close();
        });
    }
    bool IsOpen(const QPointer<TfmIBSQLEditor>& editor) const
    {
        return editor && Main && Main->Manager()->GetWindowsCopy().contains(editor.data()) && editor->isVisible();
    }

    IscTestDb Server_, Other;
    bool Created = false;
    QString Path;
    TIFDatabase* Db = nullptr;
    QPointer<TfmMain> Main;
    TfmDBExplorer* Explorer = nullptr;
    QList<std::pair<QString, QString>> Answers;
    QStringList Boxes;
};

const QString kQuestion = QStringLiteral("Commit transaction?");
const QString kQuit = QStringLiteral("Are you sure you wish to quit");

struct TPath {
    const char* name;
    std::function<void(TransactionQuestionLive&, TfmIBSQLEditor*)> run;
    // Whether the database stays connected and the main window open once the path ran.
    bool disconnects, quits;
};

} // namespace

// Every way the editor's window goes asks once: Commit and Rollback end the change as
// said, Cancel keeps the window, the connection, the main window and the change.
TEST_F(TransactionQuestionLive, EveryPathThatEndsTheTransactionAsksAndCancelKeepsEverything)
{
    const TPath paths[] = {
        {"the window's close button", [](TransactionQuestionLive&, TfmIBSQLEditor* e) { CloseWindow(e); },
         false, false},
        {"Close All Database Windows",
         [](TransactionQuestionLive& t, TfmIBSQLEditor*) { t.Main->Action(QStringLiteral("aCloseDBWindows"))->trigger(); },
         false, false},
        {"the explorer's Disconnect",
         [](TransactionQuestionLive& t, TfmIBSQLEditor*) { t.Explorer->aDisconnectFromDB->trigger(); }, true,
         false},
        {"Database | Exit",
         [](TransactionQuestionLive& t, TfmIBSQLEditor*) {
             TBarItem* exit = t.Main->Item(QStringLiteral("bbExit"));
             exit->OnClick(exit);
         },
         true, true},
    };
    const struct {
        const char* button;
        const char* stored;
    } answers[] = {{"Commit", "253"}, {"Rollback", "250"}, {"Cancel", "250"}};
    for (const TPath& path : paths)
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(path.name) + " / " + answer.button);
            ResetValue();
            StartMain();
            if (HasFatalFailure())
                return;
            QPointer<TfmIBSQLEditor> editor = OpenEditorWithChange(false);
            ASSERT_TRUE(editor);
            Boxes.clear();
            Answers = {{kQuestion, QString::fromLatin1(answer.button)}, {kQuit, QStringLiteral("OK")}};
            GetAppSettings()->GetConfirmations()->AppExit = true;
            path.run(*this, editor);
            QCoreApplication::processEvents();

            QStringList expected{editor ? editor->windowTitle() + QStringLiteral(": ") + kQuestion : QString()};
            if (path.quits)
                expected.prepend(QStringLiteral("Are you sure you wish to quit Dunmere for InterBase and Firebird?"));
            EXPECT_EQ(Boxes.size(), expected.size()) << Boxes.join('|').toStdString();
            EXPECT_TRUE(Boxes.value(expected.size() - 1).endsWith(QStringLiteral(": ") + kQuestion))
                << Boxes.join('|').toStdString();
            EXPECT_EQ(PhoneExt(), QString::fromLatin1(answer.stored));
            const bool cancelled = QByteArray(answer.button) == "Cancel";
            if (cancelled) {
                ASSERT_TRUE(IsOpen(editor));
                EXPECT_TRUE(editor->GridInTransaction());
                EXPECT_TRUE(editor->aCommit->isEnabled());
                EXPECT_TRUE(editor->aRollback->isEnabled());
                EXPECT_TRUE(Db->GetConnected());
                EXPECT_TRUE(Main && Main->isVisible());
                // The change is still there to commit.
                Answers.clear();
                GetAppSettings()->GetConfirmations()->TranConfirmations = {};
                editor->aCommit->trigger();
                ASSERT_TRUE(pumpUntil([&] { return !editor->DataFrame()->IsBusy(); }, 20000));
                EXPECT_EQ(PhoneExt(), QStringLiteral("253"));
                EXPECT_FALSE(editor->GridInTransaction());
                CloseWindow(editor);
            } else {
                EXPECT_FALSE(IsOpen(editor));
                if (!path.quits) {
                    EXPECT_EQ(Db->GetConnected(), !path.disconnects);
                }
                if (path.quits && Main) {
                    EXPECT_FALSE(Main->isVisible());
                    delete Main.data();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// Unregistering a connected database closes its windows first: Cancel keeps it
// registered and connected with the change pending, Rollback lets it go.
TEST_F(TransactionQuestionLive, UnregisteringAsksAboutTheChangeOfItsEditor)
{
    StartMain();
    QPointer<TfmIBSQLEditor> editor = OpenEditorWithChange(false);
    ASSERT_TRUE(editor);
    Answers = {{kQuestion, QStringLiteral("Cancel")}};
    Explorer->UnregisterDatabase(Db, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes.size(), 1) << Boxes.join('|').toStdString() << Infos.join('|').toStdString();
    EXPECT_TRUE(Databases().contains(Db));
    EXPECT_TRUE(Db->GetConnected());
    ASSERT_TRUE(IsOpen(editor));
    EXPECT_TRUE(editor->GridInTransaction());

    Answers = {{kQuestion, QStringLiteral("Rollback")}};
    Explorer->UnregisterDatabase(Db, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes.size(), 2);
    EXPECT_FALSE(IsOpen(editor));
    EXPECT_EQ(PhoneExt(), QStringLiteral("250"));
    EXPECT_EQ(Databases().size(), 0);
    Db = nullptr;
}

// The separate editor (Shift+F12) asks about the change and then about its text; the
// change ends only when both are answered, so a Cancel to the text keeps it pending.
TEST_F(TransactionQuestionLive, TheSeparateEditorEndsTheChangeOnlyWhenBothQuestionsAreAnswered)
{
    StartMain();
    const struct {
        const char* transaction;
        const char* save;
        const char* stored;
        bool closes;
    } cases[] = {
        {"Commit", "Cancel", "250", false},
        {"Cancel", "", "250", false},
        {"Rollback", "No", "250", true},
        {"Commit", "No", "253", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.transaction) + " / " + c.save);
        ResetValue();
        QPointer<TfmIBSQLEditor> editor = OpenEditorWithChange(true);
        ASSERT_TRUE(editor);
        Boxes.clear();
        Answers = {{kQuestion, QString::fromLatin1(c.transaction)},
                   {QStringLiteral("Save changes?"), QString::fromLatin1(c.save)}};
        CloseWindow(editor);
        const int expected = QByteArray(c.transaction) == "Cancel" ? 1 : 2;
        ASSERT_EQ(Boxes.size(), expected) << Boxes.join('|').toStdString();
        EXPECT_TRUE(Boxes[0].endsWith(kQuestion));
        if (expected == 2) {
            EXPECT_EQ(Boxes[1], QStringLiteral("Save changes?"));
        }
        EXPECT_EQ(PhoneExt(), QString::fromLatin1(c.stored));
        EXPECT_EQ(IsOpen(editor), !c.closes);
        if (!c.closes) {
            EXPECT_TRUE(editor->GridInTransaction());
            EXPECT_TRUE(editor->aCommit->isEnabled());
            EXPECT_TRUE(editor->aRollback->isEnabled());
            Answers = {{kQuestion, QStringLiteral("Rollback")}, {QStringLiteral("Save changes?"), QStringLiteral("No")}};
            CloseWindow(editor);
            EXPECT_FALSE(IsOpen(editor));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// With the question turned off in the options the chosen action is done without a box,
// and said in the program's log; by default the question is on.
TEST_F(TransactionQuestionLive, TheOptionsMayEndTheChangeWithoutAQuestionAndItIsLogged)
{
    EXPECT_FALSE(TBaseToolOptions().DisableTransactConfirm);
    StartMain();
    QStringList infos;
    gInfos = &infos;
    const QtMessageHandler previous = qInstallMessageHandler(RecordInfo);
    const struct {
        TBaseToolOptions::TTransactDefaultAction action;
        const char* stored;
        const char* said;
    } cases[] = {{TBaseToolOptions::tcRollback, "250", "rolled back"}, {TBaseToolOptions::tcCommit, "253", "committed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        ResetValue();
        infos.clear();
        Boxes.clear();
        GetAppSettings()->GetTools()->DisableTransactConfirm = true;
        GetAppSettings()->GetTools()->TransactDefaultAction = c.action;
        QPointer<TfmIBSQLEditor> editor = OpenEditorWithChange(false);
        ASSERT_TRUE(editor);
        const QString caption = editor->windowTitle();
        CloseWindow(editor);
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
        EXPECT_FALSE(IsOpen(editor));
        EXPECT_EQ(PhoneExt(), QString::fromLatin1(c.stored));
        ASSERT_EQ(infos.size(), 1) << infos.join('|').toStdString();
        EXPECT_TRUE(infos[0].startsWith(caption + QStringLiteral(": open transaction ") + QString::fromLatin1(c.said)))
            << infos[0].toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qInstallMessageHandler(previous);
    gInfos = nullptr;
}

// A quit without a user (a signal) rolls an open change back even where the options
// say commit, asks nothing and says so in the log.
TEST_F(TransactionQuestionLive, AQuitWithoutAUserRollsBackWhateverTheOptionsSay)
{
    StartMain();
    QStringList infos;
    gInfos = &infos;
    const QtMessageHandler previous = qInstallMessageHandler(RecordInfo);
    ResetValue();
    Boxes.clear();
    GetAppSettings()->GetConfirmations()->AppExit = true;
    GetAppSettings()->GetTools()->DisableTransactConfirm = true;
    GetAppSettings()->GetTools()->TransactDefaultAction = TBaseToolOptions::tcCommit;
    QPointer<TfmIBSQLEditor> editor = OpenEditorWithChange(false);
    ASSERT_TRUE(editor);
    const QString caption = editor->windowTitle();
    SetQuittingWithoutUser(true);
    Main->QuitWithoutUser();
    SetQuittingWithoutUser(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qInstallMessageHandler(previous);
    gInfos = nullptr;
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
    EXPECT_FALSE(Main && Main->isVisible());
    EXPECT_EQ(PhoneExt(), QStringLiteral("250"));
    ASSERT_EQ(infos.filter(QStringLiteral("open transaction")).size(), 1) << infos.join('|').toStdString();
    EXPECT_TRUE(infos.filter(QStringLiteral("open transaction"))[0].startsWith(
        caption + QStringLiteral(": open transaction rolled back on closing (the program was ended without a user")))
        << infos.join('|').toStdString();
}

// A quit while a connect waits for a server that stopped answering (the proxy keeps the
// socket open and forwards nothing): the connect's wait is cancelled, the window closes at
// once, and the worker still waiting in the attach is counted until its connection goes.
TEST_F(TransactionQuestionLive, AQuitDuringAConnectToASilentServerEndsAtOnce)
{
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    proxy.SetForwarding(false);
    const QByteArray alias = "txq_silent_" + QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray port = QByteArray::number(proxy.Port());
    TIFDatabase* silent = AddDatabase(alias.constData(), "127.0.0.1", port.constData(), Path.toUtf8().constData());
    const FbTestEnv& env = FbTestEnv::get();
    silent->SetLogin(env.user.toUtf8());
    silent->SetPassword(env.password.toUtf8());
    StartMain();
    QElapsedTimer timer;
    QTimer::singleShot(300, Main, [&] {
        timer.start();
        SetQuittingWithoutUser(true);
        Main->QuitWithoutUser();
    });
    EXPECT_FALSE(Explorer->ConnectDatabase(silent, false, false));
    EXPECT_TRUE(test::pumpUntil([&] { return !Main || !Main->isVisible(); }, 2000)) << "the main window stayed";
    SetQuittingWithoutUser(false);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(proxy.Accepted(), 1);
    EXPECT_EQ(RunningWorkers(), 1) << "the attach waits for the silent server";
    proxy.DropConnections();
    EXPECT_TRUE(WaitForWorkers(10000)) << "the attach did not end with its connection";
    EXPECT_FALSE(silent->GetConnected());
}

// The attachment drops (the server died) while a change waits in the editor; a quit asks
// once, and Rollback ends it although the dead attachment can roll nothing back: the main
// window goes, nothing is asked again, and the server holds the old value.
TEST_F(TransactionQuestionLive, AQuitAfterTheConnectionDroppedAsksOnceAndEnds)
{
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    Db->SetHost("127.0.0.1");
    Db->SetPort(QByteArray::number(proxy.Port()));
    ResetValue();
    StartMain();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<TfmIBSQLEditor> editor = OpenEditorWithChange(false);
    ASSERT_TRUE(editor);
    proxy.DropConnections();
    Boxes.clear();
    Answers = {{kQuit, QStringLiteral("OK")},
               {kQuestion, QStringLiteral("Rollback")},
               {QStringLiteral("commit or rollback"), QStringLiteral("Rollback")}};
    GetAppSettings()->GetConfirmations()->AppExit = true;
    // A question that kept coming back is cancelled at last, which ends the quit.
    MessageFormShowHook = [this](QWidget* form) {
        if (Boxes.size() >= 5)
            Answers = {{kQuestion, QStringLiteral("Cancel")}, {kQuit, QStringLiteral("OK")}};
        AnswerBox(form);
    };
    TBarItem* exit = Main->Item(QStringLiteral("bbExit"));
    exit->OnClick(exit);
    EXPECT_TRUE(test::pumpUntil([&] { return !Main || !Main->isVisible(); }, 10000)) << Boxes.join('|').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Boxes.filter(kQuit).size(), 1) << Boxes.join('|').toStdString();
    EXPECT_LE(Boxes.size(), 3) << Boxes.join('|').toStdString();
    EXPECT_TRUE(Boxes.filter(QStringLiteral("ommit")).size() <= 1) << Boxes.join('|').toStdString();
    EXPECT_EQ(PhoneExt(), QStringLiteral("250"));
}
