// The service wizard framework: the worker's messages, fill failures, close after run,
// the template check and the save dialog's names.
#include "services/SaveTemplateDlgF.h"
#include "services/ServiceTemplates.h"
#include "services/ServiceWizardF.h"

#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "metamodel/core/DBACoreServices.h"
#include "shell/dialogs/OkCancelFr.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace harlock {
namespace {

// Emits one message of each kind 0 to 4 and one of an unknown kind.
class TFakeService : public TCoreService {
public:
    int32_t GetProgressRange() override { return 5; }
    void GetStartMessage(QString& text) override { text.clear(); }
    void GetEndMessage(QString& text) override { text.clear(); }
    // Fail throws only after the messages have been posted, so a failing run still logs them
    // before the exception ends it. Clean leaves out the kind-3 message, the one that counts as an
    // error.
    void Execute() override
    {
        PostMessage(QStringLiteral("step done"), 0);
        PostMessage(QStringLiteral("run step"), 1);
        PostMessage(QStringLiteral("status only"), 2);
        if (!Clean)
            PostMessage(QStringLiteral("an error"), 3);
        PostMessage(QStringLiteral("a detail"), 4);
        PostMessage(QStringLiteral("dropped"), 9);
        if (Fail)
            throw Exception(QStringLiteral("it broke"));
    }
    bool Fail = false;
    bool Clean = false;
};

class TFakeWizard;

// The mode picks how a run ends: 0 completes with one kind-3 message, 1 throws while filling, 2
// returns from filling with Filled unset, 3 throws out of the service's Execute, and 4 completes
// with no error message at all.
class TFakeThread : public TServiceThread {
public:
    TFakeThread(TfmServiceWizard* wizard, TProgressFrame* frame, int mode)
        : TServiceThread(wizard, frame), FMode(mode)
    {
    }
    TCoreService* CreateService() override
    {
        auto* service = new TFakeService;
        service->Fail = FMode == 3;
        service->Clean = FMode == 4;
        return service;
    }
    void FillService() override
    {
        if (FMode == 1)
            throw Exception(QStringLiteral("cannot fill: no database"));
        if (FMode == 2)
            return; // leaves Filled unset without a reason
        // A QObject's thread() is the thread it lives in, here the one that created the wizard, so
        // equality means the fill ran where it may touch the wizard's widgets.
        FilledOnMainThread = QThread::currentThread() == Wizard->thread();
        Filled = true;
    }
    // Static so that a test can read it after the run without holding the thread object. Modes 1
    // and 2 leave FillService before the assignment, so after them it still shows the result of an
    // earlier run.
    static inline bool FilledOnMainThread = false;

private:
    int FMode;
};

class TFakeWizard : public TfmServiceWizard {
public:
    QByteArray TemplateProduct() const override { return "FakeService"; }
    TServiceThread* CreateServiceThread() override { return new TFakeThread(this, ProgressFrame, Mode); }
    int GetImageIndex() const override { return -1; }
    QString GetWindowText() const override { return QStringLiteral("Fake"); }
    // Copied into the thread when CreateServiceThread is called, so it has to be set before Run().
    int Mode = 0;
};

// Runs the fake from the wizard's last page and returns the log lines. If the wizard closed
// itself, the frame is gone with it: the list comes back empty, and errors and status keep the
// values the caller gave them. Only closed is filled in both outcomes.
QStringList RunFake(int mode, bool closeAfter, bool* closed = nullptr, int* errors = nullptr,
                    QString* status = nullptr)
{
    // A wizard that closes after its run deletes itself. The QPointer then turns null, which is
    // how the close is detected and how a read through a dangling pointer is avoided.
    QPointer<TFakeWizard> wizard(CreateForm<TFakeWizard>());
    wizard->Mode = mode;
    wizard->show();
    wizard->SetActivePage(wizard->PageCount() - 1);
    wizard->cbCloseWizard->setChecked(closeAfter);
    wizard->Run();
    // The null test comes first because the wizard may vanish between two polls. EXPECT is used
    // since gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(test::Eventually([&] { return !wizard || wizard->ThreadFinished; }, 60000));
    // The condition never holds, so the full wait is spent. It gives a close that follows
    // ThreadFinished time to happen before the pointer is examined.
    test::Eventually([] { return false; }, 60);
    if (closed)
        *closed = wizard.isNull();
    if (!wizard)
        return {};
    QStringList log = wizard->ProgressFrame->LogLines();
    if (errors)
        *errors = wizard->ProgressFrame->ErrorCount;
    if (status)
        *status = wizard->ProgressFrame->StatusText();
    delete wizard.data();
    return log;
}

TEST(ServiceFramework, MessagesOfEachKindReachTheFrame)
{
    int errors = 0;
    QString status;
    const QStringList log = RunFake(0, false, nullptr, &errors, &status);
    const QString text = log.join(QLatin1Char('\n'));
    for (const char* line : {"step done", "run step", "status only", "an error", "a detail"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("dropped")));
    EXPECT_TRUE(text.contains(QStringLiteral("Error: an error")));
    EXPECT_EQ(errors, 1);
    // The one kind-3 message makes the count 1 and changes the final status, yet the run still
    // counts as completed. An exception leads to a different status, checked in the next test.
    EXPECT_EQ(status, QStringLiteral("Completed with 1 error(s)"));
    EXPECT_TRUE(TFakeThread::FilledOnMainThread);
}

// Mode 1 fails with a reason, mode 2 without one, so the log gets a general text instead, and mode
// 3 fails once the service is already running. The three differ in what is logged but share one
// final status.
TEST(ServiceFramework, FillFailuresAndRunFailuresEndInTheErrorStatus)
{
    struct Case {
        int mode;
        const char* logged;
    } cases[] = {
        {1, "cannot fill: no database"},
        {2, "There is an unknown error on process initialization."},
        {3, "it broke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QString status;
        const QStringList log = RunFake(c.mode, false, nullptr, nullptr, &status);
        EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QString::fromLatin1(c.logged))) << log.join('\n').toStdString();
        EXPECT_EQ(status, QStringLiteral("Error occured during process!"));
    }
}

// Both sorts of error keep the window open: a posted error message (mode 0) and a thrown exception
// (mode 3). Mode 4 has neither and closes. RunFake overwrites closed on each call, so no result
// carries over to the next check.
TEST(ServiceFramework, CloseAfterRunOnlyWithoutErrors)
{
    bool closed = false;
    RunFake(0, true, &closed); // the fake's kind-3 message is an error
    EXPECT_FALSE(closed);
    RunFake(3, true, &closed);
    EXPECT_FALSE(closed);
    RunFake(4, true, &closed);
    EXPECT_TRUE(closed);
}

TEST(ServiceTemplates, CheckTable)
{
    QTemporaryDir dir;
    // Returns the full path for the table. The local QFile closes when the lambda returns, so the
    // text is on disk before the check opens it.
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    // The product must stand in the [#General#] section; a plain [General] does not count. Its
    // letter case is ignored, as the all-lowercase name in good.bmt shows, and a missing Version
    // is accepted.
    struct Case {
        QString file;
        const char* error; // empty: accepted
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.bmt")), "does not exist!"},
        {write("other.bmt", "[#General#]\r\nProduct=IBRestoreDatabaseService\r\nVersion=1\r\n"), "is invalid!"},
        {write("nogeneral.bmt", "[General]\r\nDatabase=x\r\n"), "is invalid!"},
        {write("noversion.bmt", "[#General#]\r\nProduct=IBBackupDatabaseService\r\n"), ""},
        {write("good.bmt", "[#General#]\r\nProduct=ibbackupdatabaseservice\r\nVersion=1\r\n"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        try {
            CheckServiceTemplate(c.file, kBackupTemplateProduct);
        } catch (const Exception& e) {
            error = e.Message();
        }
        // An empty string's first character is the terminating zero, so "" takes the else branch
        // and demands that nothing was thrown. Otherwise the message has to name the file and end
        // with the given text.
        if (*c.error)
            EXPECT_TRUE(error.endsWith(QString::fromLatin1(c.error)) && error.contains(c.file)) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

TEST(ServiceTemplates, SecretsNeverReachTheFileAndTheOldFileSurvivesUntilTheNewIsWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.bmt"));
    // The callback fills the settings; the product and the comment lines are passed apart from it
    // and end up in sections of their own, marked with #.
    WriteServiceTemplate(file, "P", {QStringLiteral("first"), QStringLiteral("second")}, [](TMemIniFile& ini) {
        ini.WriteString("General", "Username", "SYSDBA");
        ini.WriteString("General", "Password", "masterkey");
        ini.WriteString("Tunnel", "SSHPassword", "x");
        ini.WriteString("General", "JournalPass", "y");
        ini.WriteString("General", "DumpPass", "z");
    });
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, CRLF line ends included. Username survives while the four
    // password keys are dropped, and [Tunnel] stays as an empty section because its single key was
    // one of them. Comment lines are numbered from 0.
    EXPECT_EQ(f.readAll(), QByteArray("[#General#]\r\nProduct=P\r\nVersion=1\r\n\r\n"
                                      "[#Comment#]\r\nLine0=first\r\nLine1=second\r\n\r\n"
                                      "[General]\r\nUsername=SYSDBA\r\n\r\n[Tunnel]\r\n\r\n"));
    // The same QFile is opened again below, and QFile refuses to open while it is already open.
    f.close();
    // A failing writer leaves the old file as it was.
    EXPECT_THROW(WriteServiceTemplate(file, "P", {}, [](TMemIniFile&) { throw Exception(QStringLiteral("x")); }),
                 Exception);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The failed call passed an empty comment list, so this line can only come from the first
    // write.
    EXPECT_TRUE(f.readAll().contains("Line1=second"));
}

// A bare name lands in the documents folder under the product's name, where "[Fire|bird]" becomes
// "_Fire_bird_". A name with a path stays where it points. The default extension is added only
// when there is none, so "nightly.tpl" is kept, and a name made of nothing but the extension
// counts as empty.
TEST(ServiceTemplates, SaveDialogNameRules)
{
    struct Case {
        const char* typed;
        const char* expected; // empty: warned
    } cases[] = {
        {"", ""},
        {".bmt", ""},
        {"/tmp/x/.bmt", ""},
        {"nightly", "/home/u/Documents/Dunmere for _Fire_bird_/nightly.bmt"},
        {"nightly.tpl", "/home/u/Documents/Dunmere for _Fire_bird_/nightly.tpl"},
        {"/srv/t/nightly", "/srv/t/nightly.bmt"},
        {"/srv/t.d/nightly.bmt", "/srv/t.d/nightly.bmt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString warning;
        const QString name = TemplateDialogFileName(QString::fromLatin1(c.typed), QStringLiteral("bmt"),
                                                    QStringLiteral("/home/u/Documents"),
                                                    QStringLiteral("Dunmere for [Fire|bird]"), &warning);
        EXPECT_EQ(name.toStdString(), c.expected);
        // Compares two booleans, so it fails both when an empty name gives no warning and when a
        // good name gives one.
        EXPECT_EQ(warning == QStringLiteral("Empty file name"), *c.expected == 0);
    }
}

// The save-template dialog asks for the name and the comment at once: an empty name warns
// and keeps it open, a bare name goes to the product's documents folder with the default
// extension, Cancel gives nothing back.
TEST(ServiceTemplates, SaveDialogAsksNameAndCommentTogether)
{
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    QStringList warnings;
    // The hook refers to the local list and is shared by all dialogs, so it has to be reset before
    // the list goes out of scope.
    TfmSaveTemplateDlg::WarningHook() = [&](const QString& text) { warnings << text; };
    struct Step {
        const char* typed;
        bool save;
    };
    struct Case {
        std::vector<Step> steps; // what is typed and pressed, in turn, while the dialog is open
        bool accepted;
        const char* file;        // relative to the documents folder
        int warned;
    } cases[] = {
        {{{"nightly", true}}, true, "Prod/nightly.bmt", 0},
        {{{"", true}, {"weekly.bmt", true}}, true, "Prod/weekly.bmt", 1},
        {{{"nightly", false}}, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.front().typed);
        warnings.clear();
        TfmSaveTemplateDlg dialog;
        dialog.SetDefaultExtension(QStringLiteral("bmt"));
        dialog.SetDocumentsFolder(documents.path());
        dialog.SetProductName(QStringLiteral("Prod"));
        size_t next = 0;
        // Plays the user from timers while Execute blocks. It is a std::function so that the
        // lambda can name itself and schedule its own next call.
        std::function<void()> drive = [&] {
            // The first shot may fire before the dialog is on screen; it then tries again without
            // using up a step.
            if (!dialog.isVisible()) {
                QTimer::singleShot(10, drive);
                return;
            }
            const Step& step = c.steps[next++];
            dialog.edFileName->setText(QString::fromLatin1(step.typed));
            dialog.mmComment->setPlainText(QStringLiteral("first\nsecond"));
            (step.save ? dialog.frmOkCancel->buOK : dialog.frmOkCancel->buCancel)->click();
            // Another call is queued only while steps remain. In the second case the empty name
            // leaves next at 1 of 2, so the dialog, still open after its warning, is driven once
            // more; after "weekly.bmt" next is 2 and the driving stops.
            if (next < c.steps.size())
                QTimer::singleShot(10, drive);
        };
        // Queued ahead of Execute, which does not return until the dialog is finished.
        QTimer::singleShot(0, drive);
        QString fileName;
        // A preset value shows whether the dialog wrote to it: accepting replaces it with the two
        // typed lines, cancelling must leave it alone.
        QStringList comment{QStringLiteral("old")};
        EXPECT_EQ(dialog.Execute(fileName, comment), c.accepted);
        EXPECT_EQ(warnings.size(), c.warned);
        if (c.warned) {
            EXPECT_EQ(warnings.value(0), QStringLiteral("Empty file name"));
        }
        if (c.accepted) {
            EXPECT_EQ(fileName, documents.filePath(QString::fromLatin1(c.file)));
            EXPECT_EQ(comment, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
        } else {
            EXPECT_TRUE(fileName.isEmpty());
            EXPECT_EQ(comment, QStringList{QStringLiteral("old")});
        }
    }
    TfmSaveTemplateDlg::WarningHook() = nullptr;
    // Nothing was written by the dialog itself.
    EXPECT_TRUE(QDir(documents.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
} // namespace harlock
