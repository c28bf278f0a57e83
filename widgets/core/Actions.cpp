/*
 * Keeps the state of actions current and carries key presses to them. TIdleUpdater watches
 * application events and runs the update handlers of the registered lists, skipping those whose
 * owner widget is hidden. TShortcutRouter finds an action for a key from the focused widget
 * outwards, updates it and triggers it, and the trigger ends in TAction::Execute. TFocusShortcuts
 * switches the shortcuts of a list on and off as the focus enters and leaves a frame. Actions and
 * lists point at each other, and both destructors undo that link.
 */
#include "widgets/core/Actions.h"

#include "widgets/core/Controls.h"
#include "widgets/core/UpdateLock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace harlock {

// ---------------------------------------------------------------- TAction

TAction::TAction(QObject* parent, const QString& name) : QAction(parent)
{
    CheckMainThread("TAction");
    if (!name.isEmpty())
        setObjectName(name);
    setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Menu clicks, shortcuts and trigger() all reach Execute here. The flag stops a handler that
    // triggers its own action from running it again.
    connect(this, &QAction::triggered, this, [this] {
        if (!FExecuting)
            Execute();
    });
}

TAction::~TAction()
{
    // The list holds plain pointers, so a destroyed action has to take itself out.
    if (FList)
        FList->FActions.removeAll(this);
}

void TAction::SetImageIndex(int value)
{
    if (FImageIndex == value)
        return;
    FImageIndex = value;
    // The image index is not a QAction property, so the signal must be sent by hand for widgets
    // showing the action to notice.
    emit changed();
}

void TAction::SetShortCut(int value)
{
    // Only the low 16 bits are kept: 0x12041 becomes 0x2041. Zero means no shortcut, and
    // applyShortcuts leaves it out.
    FShortCut = value & 0xFFFF;
    applyShortcuts();
}

void TAction::SetSecondaryShortCuts(const QList<TShortCut>& value)
{
    FSecondary = value;
    applyShortcuts();
}

void TAction::SetGroupIndex(int value)
{
    // A value of 0 or less stores the group but leaves an already checkable action checkable.
    FGroupIndex = value;
    if (value > 0)
        setCheckable(true);
}

void TAction::SetAutoCheck(bool value)
{
    FAutoCheck = value;
    if (value)
        setCheckable(true);
}

void TAction::SetShortcutsEnabled(bool enabled)
{
    // Only the key sequences given to Qt are withdrawn. FShortCut and FSecondary stay, so enabling
    // restores them, and HasShortCut still answers true while they are off.
    FShortcutsEnabled = enabled;
    applyShortcuts();
}

void TAction::applyShortcuts()
{
    QList<QKeySequence> keys;
    if (FShortcutsEnabled) {
        if (FShortCut)
            keys << ShortCutToKeySequence(TShortCut(FShortCut));
        for (TShortCut s : FSecondary)
            keys << ShortCutToKeySequence(s);
    }
    setShortcuts(keys);
}

bool TAction::HasShortCut(TShortCut shortCut) const
{
    return shortCut != scNone && (FShortCut == shortCut || FSecondary.contains(shortCut));
}

void TAction::SetActionList(TActionList* list)
{
    if (FList == list)
        return;
    // An action belongs to one list at a time, so it leaves the old one before joining the new
    // one.
    if (FList)
        FList->FActions.removeAll(this);
    FList = list;
    if (list && !list->FActions.contains(this))
        list->FActions.append(this);
}

bool TAction::Update()
{
    // The list's handler comes first and can keep the action's own handler from running by setting
    // handled. The result is false only when no handler dealt with the action.
    if (FList) {
        bool handled = false;
        if (FList->OnUpdate)
            FList->OnUpdate(this, handled);
        if (handled)
            return true;
    }
    if (OnUpdate) {
        OnUpdate(this);
        return true;
    }
    return false;
}

bool TAction::Execute()
{
    // A list whose state is not 0 blocks its actions, even when they are enabled.
    if (FList && FList->State() != 0)
        return false;
    if (!isEnabled())
        return false;
    // Clears the flag on every way out, including an exception from a handler; otherwise the
    // action would ignore all later triggers.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{FExecuting};
    FExecuting = true;
    if (FAutoCheck && !isChecked())
        setChecked(true);
    if (FList && FList->OnExecute) {
        bool handled = false;
        FList->OnExecute(this, handled);
        if (handled)
            return true;
    }
    if (OnExecute) {
        OnExecute(this);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- TActionList

TActionList::TActionList(QObject* parent, const QString& name) : QObject(parent)
{
    CheckMainThread("TActionList");
    if (!name.isEmpty())
        setObjectName(name);
    TIdleUpdater::Instance()->registerList(this);
}

TActionList::~TActionList()
{
    // Actions that are children of this list are deleted by QObject after this body, when FActions
    // is already gone. With FList cleared, their destructors do not touch it.
    for (TAction* a : FActions)
        a->FList = nullptr;
    TIdleUpdater::Instance()->unregisterList(this);
}

QList<TAction*> TActionList::Actions() const
{
    return FActions;
}

TAction* TActionList::Find(const QString& name) const
{
    for (TAction* a : FActions)
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

TAction* TActionList::Add(const QString& name, const QString& caption, TShortCut shortCut, int imageIndex)
{
    // With a parent, the list passes ownership of the action to it, so the action outlives the
    // list; without one, the list owns the action.
    auto* action = new TAction(parent() ? parent() : this, name);
    action->SetCaption(caption);
    action->SetShortCut(shortCut);
    action->SetImageIndex(imageIndex);
    Append(action);
    return action;
}

void TActionList::Append(TAction* action)
{
    // SetActionList changes both sides of the link. The action must not be null.
    action->SetActionList(this);
}

void TActionList::Remove(TAction* action)
{
    // An action of another list is left alone.
    if (action && action->FList == this)
        action->SetActionList(nullptr);
}

QWidget* TActionList::OwnerWidget() const
{
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* w = qobject_cast<QWidget*>(p))
            return w;
    return nullptr;
}

void TActionList::UpdateActions()
{
    if (FState != 0)
        return;
    ++FUpdateCount;
    bool handled = false;
    // The null action marks a call for the whole list, unlike TAction::Update, which passes the
    // action. Setting handled skips the handlers of the single actions.
    if (OnUpdate)
        OnUpdate(nullptr, handled);
    if (handled)
        return;
    // Works on a copy, so handlers may add or remove actions. The copy holds plain pointers, so a
    // handler must not delete an action still to be visited.
    const QList<TAction*> actions = FActions;
    for (TAction* a : actions)
        if (a->OnUpdate)
            a->OnUpdate(a);
}

TAction* TActionList::FindByShortCut(TShortCut shortCut) const
{
    // When several actions share a shortcut, the first usable one in list order wins, so a
    // disabled action does not hide a later enabled one.
    for (TAction* a : FActions)
        if (a->HasShortCut(shortCut) && a->ShortcutsEnabled() && a->isEnabled() && a->isVisible())
            return a;
    return nullptr;
}

void TActionList::SetShortcutsEnabled(bool enabled)
{
    for (TAction* a : FActions)
        a->SetShortcutsEnabled(enabled);
}

// ---------------------------------------------------------------- TIdleUpdater

TIdleUpdater* TIdleUpdater::Instance()
{
    // The updater is a child of the application object; the QPointer turns null when that deletes
    // it, and the next call creates a new one.
    static QPointer<TIdleUpdater> instance;
    if (!instance) {
        CheckMainThread("TIdleUpdater");
        instance = new TIdleUpdater(QCoreApplication::instance());
    }
    return instance;
}

TIdleUpdater::TIdleUpdater(QObject* parent) : QObject(parent)
{
    if (parent)
        parent->installEventFilter(this);
}

void TIdleUpdater::registerList(TActionList* list)
{
    FLists.append(list);
    Arm();
}

void TIdleUpdater::unregisterList(TActionList* list)
{
    FLists.removeAll(list);
}

void TIdleUpdater::Arm()
{
    PostOnce(this, FArmed, [this] { UpdateAll(); });
}

void TIdleUpdater::armAfterTimer()
{
    if (FArmed || FDelayed)
        return;
    // Timers can fire often, so the passes they cause are spaced by kBackgroundInterval. If 30 ms
    // have gone since the last pass, the next waits for the interval less 30; before the first
    // pass there is no wait.
    const qint64 since = FSinceRun.isValid() ? FSinceRun.elapsed() : kBackgroundInterval;
    if (since >= kBackgroundInterval) {
        Arm();
        return;
    }
    FDelayed = true;
    QTimer::singleShot(int(kBackgroundInterval - since), this, [this] {
        FDelayed = false;
        UpdateAll();
    });
}

void TIdleUpdater::UpdateAll()
{
    // A handler may run an event loop or open a menu, which would lead back here.
    if (FRunning)
        return;
    FRunning = true;
    FSinceRun.start();
    ++FRuns;
    FLists.removeAll(nullptr);
    // Handlers may create or destroy lists during the pass. The copy keeps the loop valid, and its
    // QPointers turn null for destroyed lists.
    const QList<QPointer<TActionList>> lists = FLists;
    for (const QPointer<TActionList>& list : lists) {
        if (!list)
            continue;
        QWidget* owner = list->OwnerWidget();
        // A list without an owner widget is updated in every pass.
        if (owner && !owner->isVisible())
            continue;
        list->UpdateActions();
    }
    FRunning = false;
}

bool TIdleUpdater::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        Arm();
        break;
    case QEvent::Timer:
        // A timer may have changed what the actions depend on, although the user did nothing.
        if (watched != this && !FRunning)
            armAfterTimer();
        break;
    case QEvent::Show:
        // Runs at once and not through Arm, so the items have their current state before the menu
        // handles its show event.
        if (qobject_cast<QMenu*>(watched))
            UpdateAll();
        break;
    default:
        break;
    }
    // The filter only observes; every event goes on to its receiver.
    return false;
}

// ---------------------------------------------------------------- TShortcutRouter

namespace {

const char* const kRouterProperty = "harlockShortcutRouter";

// One application filter hands ShortcutOverride events to the router of the focused form.
class TRouterFilter : public QObject {
public:
    explicit TRouterFilter(QObject* parent) : QObject(parent) { parent->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // HandleKeyEvent needs both types: the override runs the action, and the key press that
        // follows must be swallowed.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        TShortcutRouter* router = TShortcutRouter::Find(widget);
        if (!router)
            return false;
        return router->HandleKeyEvent(widget, static_cast<QKeyEvent*>(event));
    }
};

} // namespace

TShortcutRouter::TShortcutRouter(QWidget* form) : QObject(form), FForm(form)
{
    // All routers share one filter; one for each form would handle the same key several times.
    static QPointer<TRouterFilter> filter;
    if (!filter)
        filter = new TRouterFilter(QCoreApplication::instance());
    // Find recognises the form by this property while climbing the parents.
    form->setProperty(kRouterProperty, QVariant::fromValue<QObject*>(this));
}

TShortcutRouter* TShortcutRouter::ForForm(QWidget* form)
{
    if (TShortcutRouter* r = qobject_cast<TShortcutRouter*>(form->property(kRouterProperty).value<QObject*>()))
        return r;
    return new TShortcutRouter(form);
}

TShortcutRouter* TShortcutRouter::Find(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // A widget with this property keeps the keys for itself and its descendants, even if a
        // router sits on it or above it.
        if (w->property("harlockOwnKeys").toBool())
            return nullptr;
        if (auto* r = qobject_cast<TShortcutRouter*>(w->property(kRouterProperty).value<QObject*>()))
            return r;
    }
    return nullptr;
}

void TShortcutRouter::AddActionList(TActionList* list, QWidget* frame)
{
    FLists.append({list, frame});
}

void TShortcutRouter::RemoveActionList(TActionList* list)
{
    // Entries whose list is null are cleared out on the same occasion.
    FLists.removeIf([list](const Entry& e) { return e.list == list || !e.list; });
}

TAction* TShortcutRouter::Resolve(TShortCut shortCut, const QWidget* focusWidget) const
{
    auto inFrame = [focusWidget](const QWidget* frame) {
        for (const QWidget* w = focusWidget; w; w = w->parentWidget())
            if (w == frame)
                return true;
        return false;
    };
    // Lists of the frame holding the focus first, innermost frame first.
    const Entry* best = nullptr;
    // Depth is the number of widgets from the frame up to the top. With frame B inside frame A and
    // the focus in B, B is one deeper, so its action wins; if B has none for the key, A's is
    // taken. At equal depth the list added first wins.
    int bestDepth = -1;
    for (const Entry& e : FLists) {
        if (!e.list || !e.frame || !inFrame(e.frame) || e.list->State() != 0)
            continue;
        int depth = 0;
        for (const QWidget* w = e.frame; w; w = w->parentWidget())
            ++depth;
        if (e.list->FindByShortCut(shortCut) && depth > bestDepth) {
            best = &e;
            bestDepth = depth;
        }
    }
    if (best)
        return best->list->FindByShortCut(shortCut);
    // Lists added without a frame serve the whole form and come last.
    for (const Entry& e : FLists)
        if (e.list && !e.frame && e.list->State() == 0)
            if (TAction* a = e.list->FindByShortCut(shortCut))
                return a;
    return nullptr;
}

bool TShortcutRouter::Route(TShortCut shortCut, const QWidget* focusWidget)
{
    if (shortCut == scNone)
        return false;
    // The form's own handler is asked before any action and can consume the key.
    if (OnShortCut && OnShortCut(shortCut))
        return true;
    TAction* action = Resolve(shortCut, focusWidget);
    if (!action)
        return false;
    // The last idle pass may be out of date, so the state is refreshed before it decides whether
    // the key is taken.
    action->Update();
    if (!action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool TShortcutRouter::HandleKeyEvent(QWidget* focusWidget, QKeyEvent* event)
{
    const TShortCut sc = KeyCombinationToShortCut(event->keyCombination());
    if (event->type() == QEvent::KeyPress) {
        // After an accepted override, Qt delivers the same key as a normal press. Swallowing it
        // keeps the focused widget from acting on it as well.
        const bool swallow = FPending != scNone && sc == FPending;
        // Cleared on every press, so one routed shortcut swallows at most one press.
        FPending = scNone;
        return swallow;
    }
    // Without a match the override stays untouched, and the key takes its normal course.
    if (!Route(sc, focusWidget))
        return false;
    event->accept();
    FPending = sc;
    return true;
}

// ---------------------------------------------------------------- TFocusShortcuts

TFocusShortcuts::TFocusShortcuts(QWidget* frame, TActionList* list) : QObject(frame), FFrame(frame), FList(list)
{
    connect(qApp, &QApplication::focusChanged, this, [this] { Sync(); });
    // The signal reports only later changes, so the present focus is applied here.
    Sync();
}

void TFocusShortcuts::Sync()
{
    bool inside = false;
    for (const QWidget* w = QApplication::focusWidget(); w && !inside; w = w->parentWidget())
        inside = w == FFrame;
    // Focus moves within the frame, or wholly outside it, change nothing and do not call OnChange.
    if (inside == FEnabled || !FList)
        return;
    FEnabled = inside;
    FList->SetShortcutsEnabled(inside);
    if (OnChange)
        OnChange(inside);
}

} // namespace harlock
