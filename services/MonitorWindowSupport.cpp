/*
 * Supplies what the monitor windows have in common, as free functions that keep no changing state
 * between calls. BuildMonitorBars makes one TAction per command and hangs it on both a tool bar
 * button and a navigation bar item, so both run the same callback. PrivateConnection hands out an
 * unopened connection object with copied settings, which the caller owns and has to connect. The
 * other functions format a time, bring a window forward and list transaction parameters.
 */
#include "services/MonitorWindowSupport.h"

#include "shell/BaseChildWithNavBarF.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"

#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/util/ShortCuts.h"
#include "platform/fib/FibDatabase.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"

#include <QBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace harlock {

QString MonitorTimeText(const QDateTime& time)
{
    static const QDate epoch(1899, 12, 30);
    // TDateTime counts days from 30 December 1899, with the time of day as the fraction: 1 January
    // 1900 at 06:00 is 2 + 21600000 / 86400000.0 = 2.25. An integer divisor would cut the fraction
    // to 0.
    const TDateTime value = double(epoch.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86400000.0;
    const TFormatSettings settings = FormatSettings();
    return FormatDateTimeWithFraction(settings.ShortDateFormat + QLatin1Char(' ') + settings.LongTimeFormat, 0, false,
                                      value);
}

std::unique_ptr<TpFIBDatabase> PrivateConnection(const TpFIBDatabase& source, const QString& name)
{
    auto own = std::make_unique<TpFIBDatabase>();
    own->SetName(name);
    own->SetLibraryName(source.LibraryName());
    own->SetDBName(source.DBName());
    own->SetSQLDialect(source.SQLDialect());
    own->SetDBParams(source.DBParams());
    return own;
}

void BringMonitorToFront(QWidget* window)
{
    window->show();
    auto* child = qobject_cast<TfmBaseChild*>(window);
    // A window inside an MDI area is brought forward through its frame; one without a frame, or of
    // another class, is raised and activated itself.
    if (QMdiSubWindow* frame = child ? child->MdiSubWindow() : nullptr) {
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
        frame->raise();
    } else {
        window->raise();
        window->activateWindow();
    }
}

QStringList MonitorReadParams()
{
    return {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("nowait")};
}

TBar* BuildMonitorBars(TfmBaseChildWithNavBar* window, TBarManager*& bars, const QString& barName,
                       const QString& groupName, const QString& groupCaption, const QList<TMonitorCommand>& commands,
                       TNavBarGroup** groupOut)
{
    // A second call adds its buttons to the bar of that name, or a new bar on the same dock.
    TBar* bar = bars ? bars->BarByName(barName) : nullptr;
    if (!bar) {
        if (!bars)
            bars = new TBarManager(window, QStringLiteral("bm"));
        // The dock is looked up by name below the window, so bars of different names share it;
        // only a newly made dock is inserted into the layout.
        auto* dock = window->findChild<TBarDockControl*>(QStringLiteral("dcTop"));
        if (!dock) {
            dock = new TBarDockControl(bars, window, QStringLiteral("dcTop"), dsTop);
            dock->setProperty(kFormFrameProperty, true);
            if (auto* box = qobject_cast<QBoxLayout*>(window->layout()))
                box->insertWidget(0, dock);
        }
        bar = bars->AddBar(barName, barName, dock, 0, 0);
        bar->SetWholeRow(true);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    TNavBarGroup* group = window->NavBar()->AddGroup(groupName, groupCaption);
    TBarItemLinks& links = bar->ItemLinks();
    links.BeginUpdate();
    for (const TMonitorCommand& c : commands) {
        TAction* action = window->ObjectActions()->Add(QString::fromLatin1(c.Name), QString::fromLatin1(c.Caption),
                                                       c.Key ? TextToShortCut(QString::fromLatin1(c.Key)) : scNone);
        action->SetCategory(barName);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The callback is copied into the action, because the command list may be gone by the time
        // the action runs.
        auto run = c.Run;
        action->OnExecute = [run](TAction*) { run(); };
        if (c.Slot)
            *c.Slot = action;
        // Name + 1 drops the first character: "aStop" gives the button "bbStop" and the item
        // "nbiStop". Name must therefore not be empty.
        auto* button = bars->AddItem<TBarButton>(QStringLiteral("bb") + QString::fromLatin1(c.Name + 1));
        button->SetAction(action);
        links.Add(button);
        TNavBarItem* item = window->NavBar()->AddItem(QStringLiteral("nbi") + QString::fromLatin1(c.Name + 1),
                                                      QString::fromLatin1(c.NavCaption ? c.NavCaption : c.Caption));
        SetNavBarItemAction(item, action);
        group->AddLink(item);
    }
    links.EndUpdate();
    if (groupOut)
        *groupOut = group;
    return bar;
}

} // namespace harlock
