#include "shell/CommonFunx.h"

#include "platform/Registry.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// One program build: a form with bars whose built-in links are given as lines
// ("+name" begins a group).
struct TBuild {
    explicit TBuild(const QList<QPair<QString, QStringList>>& bars)
    {
        Manager = std::make_unique<TBarManager>(nullptr, QStringLiteral("bmMain"));
        Dock = new TBarDockControl(Manager.get(), &Form, QStringLiteral("dcMain"), dsTop);
        for (const auto& [name, lines] : bars) {
            TBar* bar = Manager->AddBar(name, name, Dock);
            for (QString line : lines) {
                const bool group = line.startsWith(QLatin1Char('+'));
                if (group)
                    line.remove(0, 1);
                TBarItem* item = Manager->ItemByName(line);
                if (!item)
                    item = Manager->AddItem<TBarButton>(line);
                bar->ItemLinks().Add(item, group);
            }
        }
    }
    QStringList Lines(const QString& bar) const
    {
        QStringList lines = LinksToLines(Manager->BarByName(bar)->ItemLinks());
        // The first link always starts its group; the store may or may not mark it.
        if (!lines.isEmpty() && lines.first().startsWith(QLatin1Char('+')))
            lines.first().remove(0, 1);
        return lines;
    }
    QWidget Form;
    std::unique_ptr<TBarManager> Manager;
    TBarDockControl* Dock;
};

class BarRegistryStore : public test::TempRegistryTest {
protected:
    void MakeLayoutOlder() const
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kPath, false));
        registry.WriteInteger(QStringLiteral("BarAge"), registry.ReadInteger(QStringLiteral("BarAge")) - 1);
    }
    const QString kPath = QStringLiteral("\\Software\\Tolv\\Test\\Forms\\MainForm\\Bars");
};

const QList<QPair<QString, QStringList>> kOldBuild{
    {QStringLiteral("Standard"),
     {QStringLiteral("New"), QStringLiteral("+Open"), QStringLiteral("Save"), QStringLiteral("+Print")}},
    {QStringLiteral("Edit"), {QStringLiteral("Copy"), QStringLiteral("Paste")}},
};
// The new build adds Save All after Save, Cut before Copy and a group of its own (Close)
// after Save All's group, and moves Print to a bar of its own.
const QList<QPair<QString, QStringList>> kNewBuild{
    {QStringLiteral("Standard"),
     {QStringLiteral("New"), QStringLiteral("+Open"), QStringLiteral("Save"), QStringLiteral("SaveAll"),
      QStringLiteral("+Close")}},
    {QStringLiteral("Edit"), {QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste")}},
    {QStringLiteral("Extra"), {QStringLiteral("Print")}},
};

TEST_F(BarRegistryStore, OlderLayoutGainsNewButtonsBesideTheirNeighbours)
{
    {
        TBuild old(kOldBuild);
        TBarRegistry store(old.Manager.get(), kPath);
        EXPECT_FALSE(store.LoadBars()); // nothing stored yet
        // The user drops Open (and with it the mark of its group) and puts a group mark before
    // Paste.
        old.Manager->BarByName(QStringLiteral("Standard"))->ItemLinks().Delete(1);
        old.Manager->BarByName(QStringLiteral("Edit"))->ItemLinks()[1].BeginGroup = true;
        store.SaveBars();
    }
    ASSERT_TRUE(RegistryValueExists(kPath, QStringLiteral("StandardBar")));
    ASSERT_TRUE(RegistryValueExists(kPath, QStringLiteral("BarAge")));
    EXPECT_FALSE(IsLayoutOutdated(kPath, QStringLiteral("BarAge")));
    MakeLayoutOlder();

    TBuild next(kNewBuild);
    TBarRegistry store(next.Manager.get(), kPath);
    ASSERT_TRUE(store.LoadBars());
    EXPECT_EQ(next.Lines(QStringLiteral("Standard")),
              (QStringList{QStringLiteral("New"), QStringLiteral("Save"), QStringLiteral("SaveAll"),
                           QStringLiteral("+Close")}));
    EXPECT_EQ(next.Lines(QStringLiteral("Edit")),
              (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("+Paste")}));
    EXPECT_EQ(next.Lines(QStringLiteral("Extra")), QStringList{QStringLiteral("Print")});

    // Saved by this build, the layout loads unchanged, removals included.
    next.Manager->BarByName(QStringLiteral("Standard"))->ItemLinks().RemoveItem(
        next.Manager->ItemByName(QStringLiteral("Close")));
    store.SaveBars();
    TBuild same(kNewBuild);
    TBarRegistry again(same.Manager.get(), kPath);
    ASSERT_TRUE(again.LoadBars());
    EXPECT_EQ(same.Lines(QStringLiteral("Standard")),
              (QStringList{QStringLiteral("New"), QStringLiteral("Save"), QStringLiteral("SaveAll")}));
    EXPECT_EQ(same.Lines(QStringLiteral("Edit")),
              (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("+Paste")}));

    again.RestoreDefaultBars(true);
    EXPECT_EQ(same.Lines(QStringLiteral("Standard")),
              (QStringList{QStringLiteral("New"), QStringLiteral("+Open"), QStringLiteral("Save"),
                           QStringLiteral("SaveAll"), QStringLiteral("+Close")}));
    for (TBar* bar : same.Manager->Bars())
        EXPECT_FALSE(bar->BarVisible());
}

TEST_F(BarRegistryStore, OutdatedLayoutWithoutItsBuiltInLayoutIsNotLoaded)
{
    {
        TBuild old(kOldBuild);
        old.Manager->SaveToRegistry(kPath); // a layout stored without "StandardBar"
    }
    TBuild next(kNewBuild);
    TBarRegistry store(next.Manager.get(), kPath);
    EXPECT_FALSE(store.LoadBars());
    EXPECT_EQ(next.Lines(QStringLiteral("Edit")),
              (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste")}));
}

TEST(BarRoutines, LinksActionsAndDockedBars)
{
    QWidget form;
    TBarManager manager(&form);
    auto* dock = new TBarDockControl(&manager, &form, QStringLiteral("dcTop"), dsTop);
    TBar* bar = manager.AddBar(QStringLiteral("Main"), QStringLiteral("Main"), dock);
    TActionList actions(&form);
    TAction* run = actions.Add(QStringLiteral("aRun"), QStringLiteral("Run"));
    TAction* stop = actions.Add(QStringLiteral("aStop"), QStringLiteral("Stop"));

    TBarButton* first = AddActionBarButton(&manager, bar->ItemLinks(), run, 1, -1, false);
    TBarButton* second = AddActionBarButton(&manager, bar->ItemLinks(), stop, 1, 0, true);
    EXPECT_EQ(first->Action(), run);
    EXPECT_EQ(first->Category(), 1);
    ASSERT_EQ(bar->ItemLinks().Count(), 2);
    EXPECT_EQ(bar->ItemLinks()[0].Item, second); // inserted at 0
    EXPECT_TRUE(bar->ItemLinks()[0].BeginGroup);
    TBarButton* plain = AddBarButton(&manager, bar->ItemLinks(), 2);
    plain->SetTag(10000);
    EXPECT_EQ(IndexOfBarCategory(bar->ItemLinks()), 2);

    SetActionLinksVisible(bar->ItemLinks(), run, false);
    EXPECT_FALSE(bar->ItemLinks()[1].Visible);
    EXPECT_TRUE(bar->ItemLinks()[0].Visible);

    QPointer<TBarSubItem> sub = AddBarItem<TBarSubItem>(&manager, bar->ItemLinks(), nullptr, 0, 99, false);
    AddBarButton(&manager, sub->ItemLinks(), 0);
    const int before = int(manager.Items().size());
    ClearBarItems(&manager, bar->ItemLinks(), true);
    EXPECT_EQ(bar->ItemLinks().Count(), 0);
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(int(manager.Items().size()), before - 5);

    TBarPopupMenu popup(&manager, QStringLiteral("pmMain"));
    TBarButton* a = AddPopupMenuAction(&manager, &popup, run, -1, true);
    TBarButton* b = AddPopupMenuAction(&manager, &popup, stop, 0, false);
    EXPECT_EQ(popup.ItemLinks()[0].Item, b);
    EXPECT_FALSE(popup.ItemLinks()[0].BeginGroup);
    EXPECT_TRUE(popup.ItemLinks()[1].BeginGroup);
    SetPopupItemVisible(&popup, a, false, true);
    EXPECT_FALSE(popup.ItemLinks()[1].Visible);
    EXPECT_FALSE(popup.ItemLinks()[1].BeginGroup);
    SetPopupItemVisible(&popup, a, true, true);
    EXPECT_TRUE(popup.ItemLinks()[1].BeginGroup);
    b->SetVisible(ivNever);
    SetPopupLinkVisible(&popup, b, false); // only for items that are always visible
    EXPECT_TRUE(popup.ItemLinks()[0].Visible);

    EXPECT_EQ(BoolToTriState(true), 2);
    EXPECT_EQ(BoolToTriState(false), 1);
    EXPECT_EQ(CountDockedBars(nullptr), 0);
    EXPECT_EQ(DockedBarExtent(nullptr), 0);
    EXPECT_EQ(CountDockedBars(dock), 1);
}

} // namespace
} // namespace harlock
