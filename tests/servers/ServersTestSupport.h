/*
 * Provides the common ground for the server tests: a fixture that installs a server object, a
 * class factory and the settings over a temporary registry store, and helpers for message boxes,
 * host pings and explorer nodes. The fixture changes process-wide state, namely an environment
 * variable, the installed objects and the user interface hooks, and puts it back in TearDown. A
 * derived fixture therefore has to call both base methods, with its own clean-up before the base
 * TearDown. The helpers rely on the Qt event loop, because boxes are closed and ping results
 * arrive through it.
 */
#pragma once

#include "metamodel/servers/ServerKind.h"
#include "servers/BaseServer.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "ibmodel/IBHostMeta.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <QTemporaryDir>

#include "platform/SshForward.h"
#include "tests/support/SshTestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace harlock::test {

// The program's server object, class factory and settings over a private
// registry store, installed for one test.
class ServersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        // The store is redirected before the server kind and the settings are set up, so that they
        // work on the file in the temporary directory and not on the user's own registry store.
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath("registry.sqlite").toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&Server, &Factory);
        CreateAppSettings();
        Hooks = ServerUIHooks();
        // Errors are collected instead of shown, as a dialog would stop an unattended run. The
        // callback refers to this fixture, so TearDown restores the former hooks first.
        ServerUIHooks().ErrorMessage = [this](const QString& caption, const QString& details) {
            Errors.push_back({caption, details});
        };
    }
    void TearDown() override
    {
        ServerUIHooks() = Hooks;
        FreeAppSettings();
        // The settings are freed while the server kind is still installed, the reverse of the
        // order in SetUp.
        FInstaller.reset();
        // A variable that was unset and one that was empty look the same here, and both end up
        // unset.
        if (FSavedRegistry.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }
    TIBAppSettings* Settings() const { return GetAppSettings(); }

    struct TShownError {
        QString Caption, Details;
    };
    std::vector<TShownError> Errors;
    TIFServer Server;
    TIBClassFactory Factory;
    TServerUIHooks Hooks;
    QTemporaryDir FDir;

private:
    // Holds pointers to Server and Factory. It is declared after them, so it is destroyed before
    // them even if TearDown was not reached.
    std::unique_ptr<TServerKindInstaller> FInstaller;
    QByteArray FSavedRegistry;
};

// Records the text of every message box as it shows and closes the box; with answerYes a
// question is answered Yes. MessageFormShowHook = nullptr ends it.
inline void RecordMessageBoxes(QStringList& boxes, bool answerYes = false)
{
    // The list is captured by reference and has to live until the hook is removed.
    MessageFormShowHook = [&boxes, answerYes](QWidget* form) {
        auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel"));
        boxes << (label ? label->text() : QString());
        // The answer is put off to the next turn of the event loop, because the box is only just
        // being shown when the hook runs. With the form as context, the timer does nothing if the
        // box is gone by then.
        QTimer::singleShot(0, form, [form, answerYes] {
            // The ampersand of the keyboard shortcut is removed before comparing, so "&Yes"
            // matches. A box without such a button is simply closed.
            if (answerYes)
                for (QPushButton* button : form->findChildren<QPushButton*>())
                    if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Yes")) {
                        button->click();
                        return;
                    }
            form->close();
        });
    };
}

// Waits until every host's ping thread has ended and reported.
inline void WaitForPings(TIFHosts* hosts)
{
    // A null list is accepted and means there is nothing to wait for.
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i) {
        TIFHost* host = hosts->GetItem(i);
        // The end of the thread is not enough, since the result reaches the host through the event
        // loop. Events are therefore run in slices of 20 ms, for up to 30 seconds per host. After
        // that the function returns without a failure, so callers check IsPinging themselves.
        host->WaitForPing();
        QElapsedTimer timer;
        timer.start();
        while (host->IsPinging() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A tree node of the explorer for tests.
class TTestNode : public IExplorerNode {
public:
    TTestNode(QString text = {}, int32_t image = -1) : Text(std::move(text)), Image(image) {}
    IExplorerNode* AddChild(const QString& text, int32_t imageIndex) override
    {
        // The node owns its children. Each lies in its own allocation, so the returned pointer
        // stays valid while more children are added, until DeleteChildren or the end of this node.
        Children.push_back(std::make_unique<TTestNode>(text, imageIndex));
        return Children.back().get();
    }
    QString GetText() const override { return Text; }
    int32_t GetImageIndex() const override { return Image; }
    TExplorerObject* GetPayload() const override { return Payload.get(); }
    void SetPayload(std::unique_ptr<TExplorerObject> payload) override
    {
        Payload = std::move(payload);
    }
    int32_t GetChildCount() const override { return int32_t(Children.size()); }
    IExplorerNode* GetChild(int32_t index) const override { return Children.at(index).get(); }
    // Stores the flag only. It is independent of Children, so a node can claim children before
    // they have been created.
    void SetHasChildren(bool value) override { HasChildren = value; }
    void DeleteChildren() override { Children.clear(); }
    TTestNode* Child(int32_t index) const { return Children.at(index).get(); }

    QString Text;
    int32_t Image;
    bool HasChildren = false;
    std::unique_ptr<TExplorerObject> Payload;
    std::vector<std::unique_ptr<TTestNode>> Children;
};

} // namespace harlock::test
