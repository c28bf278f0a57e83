// A tool window's project load behind the waiting frame: Cancel ends it as cancelled, also
// when the stopped call then fails.

#include "shell/DBDependToolF.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBRefreshRunner.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/shell/helpers/RolesToolWindow.h"
#include "tests/shell/helpers/TempRegistry.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace harlock::test {
namespace {

class TLoadingWindow : public TRolesToolWindow {
public:
    using TfmDBDependTool::LoadCancelled;
    using TfmDBDependTool::RunProjectLoad;
    TIFDatabase* GetSourceDatabase() const override { return Source; }
    TIFDatabase* Source = nullptr;
};

using DBDependToolLoad = TempRegistryTest;

TEST_F(DBDependToolLoad, ACancelledLoadWhoseCallFailsCountsAsCancelled)
{
    if (!GetAppSettings())
        CreateAppSettings();
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("Offline");
    db->SetOffline(true);
    std::unique_ptr<TLoadingWindow> window(CreateForm<TLoadingWindow>());
    window->Source = db.get();
    window->show();
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* frame = window->ClientPanel()->findChild<TWaitingFrame*>();
        if (frame && !frame->isHidden())
            frame->CancelButton()->click();
    });
    clicker.start(10);
    // The call in progress fails once it is stopped, as a cancelled server call does.
    const bool done = window->RunProjectLoad([] {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!RefreshCancelRequested() && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::runtime_error("operation was cancelled");
    });
    EXPECT_FALSE(done);
    EXPECT_TRUE(window->LoadCancelled());
}

} // namespace
} // namespace harlock::test
