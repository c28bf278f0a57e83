/*
 * Drives modal dialogs against a live server with nobody at the screen. Hooks press the buttons a
 * user would press, and two lists keep what happened: run has the SQL handed to the compile
 * dialog, boxes the texts of messages and errors. MakeDatabase creates the database through the
 * admin connection and then opens the program's own connection to it. Steps for a dialog are
 * queued with WhenShown before the call that opens it, and Rows and One then read the outcome
 * through admin, which sees only committed work.
 */
#pragma once

// A scratch database registered in a private store, the compile dialog installed (silent,
// a failed run rolled back), message boxes recorded and answered: the fixture of the modal
// dialogs that create objects.

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/CompileF.h"
#include "objeditors/DBObjectF.h"
#include "servers/ServerStartup.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock::test {

// The sub-object editors' boxes recorded in the list; their questions answered No.
inline void RecordSubEditorBoxes(QStringList& boxes)
{
    // The callbacks are shared by the whole process and hold the list by reference, so they must
    // be reset before the list goes away. A prefix such as "ask:" or "error:" tells the kinds of
    // box apart, and details follow after a bar.
    TSubEditorDialogs& dialogs = SubEditorDialogs();
    dialogs.YesNoCancelWithCheck = [&boxes](const QString& text, const QString&, bool&) {
        boxes << "ask:" + text;
        return int(QMessageBox::No);
    };
    dialogs.YesNo = [&boxes](const QString& text) {
        boxes << "ask:" + text;
        return true;
    };
    dialogs.Error = [&boxes](const QString& text) { boxes << "error:" + text; };
    dialogs.ErrorWithDetails = [&boxes](const QString& text, const QString& details) {
        boxes << "error:" + text + "|" + details;
    };
    dialogs.Information = [&boxes](const QString& text) { boxes << "info:" + text; };
    dialogs.Warning = [&boxes](const QString& text) { boxes << "warning:" + text; };
    dialogs.DatabaseError = [&boxes](const std::exception& error, const QString&) {
        boxes << "error:" + QString::fromUtf8(error.what());
    };
}

// Base fixture for the live dialog tests. A derived SetUp calls MakeDatabase; TearDown also copes
// with a database that was never made.
class TLiveDialogTest : public ::testing::Test {
protected:
    // The database, made with the statements; false (a failure recorded) when it could not be.
    void MakeDatabase(const char* stem, const QStringList& statements)
    {
        // A failed ASSERT leaves only this method. A caller that goes on to do more must check for
        // the failure itself.
        ASSERT_TRUE(home.isValid());
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QString::fromLatin1(stem));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const QString& sql : statements)
            ASSERT_TRUE(admin.exec(sql)) << sql.toStdString() << ": " << admin.error().toStdString();
        // The entry is made by the repository, so TearDown disconnects it but does not delete it.
        db = startup->Repository()->AddIFDatabase();
        db->SetAlias(stem);
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());

        InstallCompileDialog();
        SuccessCompileSetting() = false;
        // Copied by value after the dialog is installed. The wrapper below takes over the hook and
        // forwards to this copy; going through the hook again would make it call itself without
        // end.
        const TCompileExecutorHook dialog = CompileExecutorHook();
        CompileExecutorHook() = [this, dialog](QObject* o, TIFCompileSequence* s, QObject* t, bool show, int32_t a,
                                               int32_t b, bool c) {
            // Recorded before the run, so statements the server refuses are listed too. Trimming
            // lets tests compare how a statement begins.
            for (int64_t i = 0; i < s->Count(); ++i)
                run << s->GetStatement(i)->GetSQLText().trimmed();
            return dialog(o, s, t, show, a, b, c);
        };
        TfmCompile::RunFinishedHook() = [this](TfmCompile* compile) {
            // The error texts are collected before Rollback is clicked, because the click may end
            // the dialog they belong to.
            for (int64_t i = 0; i < compile->Sequence()->Count(); ++i)
                if (const QString error = compile->Sequence()->GetStatement(i)->ErrorText; !error.isEmpty())
                    boxes << "compile:" + error;
            compile->buRollback->click();
        };
        // Each box: its text and details recorded, then the button Answer names pressed.
        MessageFormShowHook = [this](QWidget* form) {
            QString text;
            if (auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel")))
                text = label->text();
            // Texts of memo fields follow the label after a bar, which is why tests compare the
            // start of an entry.
            for (auto* memo : form->findChildren<QPlainTextEdit*>())
                text += "|" + memo->toPlainText();
            for (auto* memo : form->findChildren<QTextEdit*>())
                text += "|" + memo->toPlainText();
            boxes << text;
            // Copied when the box shows; a later change of Answer affects only the boxes after it.
            const QString answer = Answer;
            // The click is queued, so it happens once the box runs its event loop. With the form
            // as context, the call is dropped if the form is gone by then.
            QTimer::singleShot(0, form, [form, answer] {
                // Button texts are compared without the mnemonic sign, so "&No" matches "No".
                for (QPushButton* button : form->findChildren<QPushButton*>())
                    if (button->text().remove(QLatin1Char('&')) == answer) {
                        button->click();
                        return;
                    }
                // Reached when no button has that text; an open box would block the test for good.
                form->close();
            });
        };
    }
    void TearDown() override
    {
        // Editors are marked unmodified first, so that closing them asks nothing. The guarded
        // pointers are null for editors that are already gone.
        for (const QPointer<TfmDBObject>& editor : openEditors) {
            if (editor)
                editor->SetModifiedState(false);
            delete editor.data();
        }
        openEditors.clear();
        // The hooks hold a pointer to this fixture, so they are cleared before it is destroyed.
        MessageFormShowHook = nullptr;
        TfmCompile::RunFinishedHook() = nullptr;
        RemoveCompileDialog();
        if (db) {
            // Firebird does not drop a database while another attachment uses it, so the program's
            // connection has to close first.
            db->Disconnect();
            admin.drop();
        }
        startup.reset();
        if (home.isValid())
            qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }

    // Runs the steps on the dialog once it shows; the dialog is cancelled if they leave it open.
    template <typename T>
    static void WhenShown(const std::function<void(T*)>& steps)
    {
        // The poll holds itself weakly; the pending timer holds it, so it goes once a poll
        // finds the dialog and schedules no other.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [steps, self = std::weak_ptr<std::function<void()>>(poll)] {
            // A modal window of another type, such as a message box, counts as not found, and the
            // search goes on every 10 ms.
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (auto again = self.lock())
                    QTimer::singleShot(10, [again] { (*again)(); });
                return;
            }
            steps(dialog);
            if (dialog->isVisible())
                dialog->reject();
        };
        // The first poll waits for an event loop, normally the one of the modal dialog. WhenShown
        // must therefore be called before the blocking call, and everything the steps hold by
        // reference must live until they have run.
        QTimer::singleShot(0, [poll] { (*poll)(); });
    }
    QList<QStringList> Rows(const QString& sql)
    {
        QList<QStringList> rows;
        // A failed query is recorded as a test failure, yet the rows read so far are still
        // returned.
        EXPECT_TRUE(admin.query(sql, &rows)) << sql.toStdString() << ": " << admin.error().toStdString();
        return rows;
    }
    // Without a row this gives an empty string instead of failing on the index.
    QString One(const QString& sql) { return Rows(sql).value(0).value(0); }
    // An editor window the test opened, closed unmodified at tear-down.
    template <typename T> T* KeepEditor(TfmDBObject* editor)
    {
        // Kept even when the cast below gives null, so the window is closed in either case.
        openEditors.push_back(editor);
        return qobject_cast<T*>(editor);
    }

    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    IscTestDb admin;
    QString path;
    TIFDatabase* db = nullptr;
    QStringList run;
    QStringList boxes;
    // Must equal the text of a button in the box to come; a test that wants another answer sets it
    // beforehand.
    QString Answer = QStringLiteral("No");
    QList<QPointer<TfmDBObject>> openEditors;
};

} // namespace harlock::test
