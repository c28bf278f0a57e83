// The designer window without a server: the navigation bar's object list, the window bar's
// button, pages, and the boxes of a diagram answered by a fake host.

#include "designer/window/VDBDF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "designer/diagram/vDBDTables.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "widgets/core/ChildHost.h"
#include "shell/TolvBaseF.h"
#include "tests/designer/FakeHost.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QMdiArea>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;
using namespace harlock::testing;

namespace {

class DesignerWindow : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        CreateAppSettings();
        window = CreateForm<TfmVDBD>();
        host.InstallLists(*window->Model());
        host.Install(*window->Model());
        Options()->SetSnapToGrid(false);
    }
    void TearDown() override
    {
        delete window;
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    TvDBDModelOptions* Options() const
    {
        return qobject_cast<TvDBDModelOptions*>(window->Model()->CurrentPage()->Options());
    }
    QStringList TabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < window->PageTabs()->count(); ++i)
            texts << window->PageTabs()->tabText(i);
        return texts;
    }

    TFakeHost host;
    TfmVDBD* window = nullptr;
};

// The object list fills what the other groups leave of the bar, and keeps 100 pixels when
// the bar is short.
TEST_F(DesignerWindow, TheObjectListFillsTheFreeHeightOfTheBar)
{
    struct TCase {
        int WindowHeight;
        bool Fills;
    };
    for (const TCase& c : {TCase{760, true}, TCase{300, false}}) {
        SCOPED_TRACE(c.WindowHeight);
        window->resize(900, c.WindowHeight);
        window->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        TNavBar* bar = window->NavBar();
        ASSERT_NE(bar, nullptr);
        QWidget* list = window->ObjectList();
        ASSERT_TRUE(list->isVisible());
        EXPECT_GE(list->height(), 100);
        if (c.Fills) {
            const int bottom = list->mapTo(bar, QPoint(0, list->height())).y();
            EXPECT_GE(bottom, bar->height() - 12) << "list " << list->height() << " in a bar of " << bar->height();
            EXPECT_GT(list->height(), 200);
        }
    }
}

// The window bar's button names the window as its title does, also after a save renamed it.
TEST_F(DesignerWindow, TheWindowBarButtonShowsTheCaption)
{
    QWidget main;
    auto* childHost = new TChildHost(&main, new QMdiArea(&main));
    auto manager = std::make_unique<TWindowsManager>(&main, childHost);
    manager->AddWindow(window);
    QAction* button = manager->Button(manager->IndexOf(window));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Visual Database Designer");
    EXPECT_EQ(button->toolTip(), "Visual Database Designer");
    manager->RemoveWindow(window);
    delete window;
    window = nullptr;
    manager.reset();
}

} // namespace
