#pragma once

#include "foundation/util/ShortCuts.h"

#include <QAction>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace harlock {

class TActionList;

// An action as the forms define it: a QAction with the published names the localizer,
// the option search and the stored shortcuts use.
class TAction : public QAction {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QString Category READ Category WRITE SetCategory)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(bool AutoCheck READ AutoCheck WRITE SetAutoCheck)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)

public:
    explicit TAction(QObject* parent = nullptr, const QString& name = {});
    ~TAction() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& value) { setText(value); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& value) { setToolTip(value); }
    QString Category() const { return FCategory; }
    void SetCategory(const QString& value) { FCategory = value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // The primary shortcut word; shown in menus and hints.
    int ShortCut() const { return FShortCut; }
    void SetShortCut(int value);
    QList<TShortCut> SecondaryShortCuts() const { return FSecondary; }
    void SetSecondaryShortCuts(const QList<TShortCut>& value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool value);

    TActionList* ActionList() const { return FList; }
    void SetActionList(TActionList* list);

    // Whether the action answers the shortcut word (primary or secondary).
    bool HasShortCut(TShortCut shortCut) const;
    // Shortcuts are switched off while a frame is not focused; the words stay.
    void SetShortcutsEnabled(bool enabled);
    bool ShortcutsEnabled() const { return FShortcutsEnabled; }

    // Runs the update handler (the list's first, as the platform does); true when handled.
    bool Update();
    // Runs OnExecute (or the list's OnExecute); triggered() runs it too.
    bool Execute();

    std::function<void(TAction* sender)> OnExecute;
    std::function<void(TAction* sender)> OnUpdate;

private:
    friend class TActionList;
    void applyShortcuts();

    QString FCategory;
    int FImageIndex = -1;
    int FShortCut = 0;
    QList<TShortCut> FSecondary;
    int FTag = 0;
    int FGroupIndex = 0;
    bool FAutoCheck = false;
    bool FShortcutsEnabled = true;
    bool FExecuting = false;
    QPointer<TActionList> FList;
};

// An action list: actions and the update handler the idle updater runs.
class TActionList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(int State READ State WRITE SetState)

public:
    explicit TActionList(QObject* parent = nullptr, const QString& name = {});
    ~TActionList() override;

    int Count() const { return int(FActions.size()); }
    TAction* Action(int index) const { return FActions.value(index); }
    QList<TAction*> Actions() const;
    TAction* Find(const QString& name) const;
    TAction* Add(const QString& name, const QString& caption, TShortCut shortCut = scNone, int imageIndex = -1);
    void Append(TAction* action);
    void Remove(TAction* action);

    // asNormal 0 / asSuspended 1: suspended lists are neither updated nor executed.
    int State() const { return FState; }
    void SetState(int value) { FState = value; }

    // The window whose visibility decides whether the list is updated.
    QWidget* OwnerWidget() const;

    // The list's OnUpdate (once), then each action's own handler.
    void UpdateActions();
    // The enabled, visible action answering the shortcut; nullptr when none.
    TAction* FindByShortCut(TShortCut shortCut) const;
    void SetShortcutsEnabled(bool enabled);

    // sender action, handled
    std::function<void(QAction* action, bool& handled)> OnExecute;
    std::function<void(QAction* action, bool& handled)> OnUpdate;
    // Calls of UpdateActions so far (diagnostics and tests).
    int UpdateCount() const { return FUpdateCount; }

private:
    friend class TAction;
    QList<TAction*> FActions;
    int FTag = 0;
    int FState = 0;
    int FUpdateCount = 0;
};

// Runs the update handlers of every visible action list once per idle period
// (armed by input and timer events, coalesced into one zero timer) and right
// before any menu shows. Installed once on the application.
class TIdleUpdater : public QObject {
    Q_OBJECT
public:
    static TIdleUpdater* Instance();
    // Arms the next idle run. Input arms it at once; a timer elsewhere arms it at most every
    // kBackgroundInterval ms, so that a run delivering hundreds of results a second does not
    // update every action list after each one.
    void Arm();
    static constexpr int kBackgroundInterval = 40;
    // Runs every visible list now.
    void UpdateAll();
    int RunCount() const { return FRuns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TIdleUpdater(QObject* parent);
    friend class TActionList;
    void registerList(TActionList* list);
    void unregisterList(TActionList* list);

    void armAfterTimer();

    QList<QPointer<TActionList>> FLists;
    QElapsedTimer FSinceRun;
    bool FArmed = false;
    bool FDelayed = false;
    bool FRunning = false;
    int FRuns = 0;
};

// Key routing of a form: its own handler first, then ordered action lists, and the lists
// of the focused frame before the host's (a frame's local actions win over the host's keys).
class TShortcutRouter : public QObject {
    Q_OBJECT
public:
    // The router of a form; created on first use, owned by the form.
    static TShortcutRouter* ForForm(QWidget* form);
    // The router of the form that holds the widget, nullptr when none.
    static TShortcutRouter* Find(const QWidget* widget);

    // Own shortcut handler, asked first (the form's IsShortCut); true when it took the key.
    std::function<bool(TShortCut shortCut)> OnShortCut;
    // A list routed by this form; a list whose frame is given is local to that frame.
    void AddActionList(TActionList* list, QWidget* frame = nullptr);
    void RemoveActionList(TActionList* list);
    // The action that would take the key with the focus in focusWidget.
    TAction* Resolve(TShortCut shortCut, const QWidget* focusWidget) const;
    // Handles the key: own handler, then lists; true when taken.
    bool Route(TShortCut shortCut, const QWidget* focusWidget);

    // A key event for a widget of the form: a ShortcutOverride the chain takes is accepted
    // and run, and the key press that follows it is swallowed.
    bool HandleKeyEvent(QWidget* focusWidget, QKeyEvent* event);

private:
    explicit TShortcutRouter(QWidget* form);
    struct Entry {
        QPointer<TActionList> list;
        QPointer<QWidget> frame;
    };
    QWidget* FForm;
    QList<Entry> FLists;
    TShortCut FPending = scNone;
};

// Switches a frame's shortcuts on while the focus is inside the frame and off when it
// leaves (the frames' EnableShortcuts), so two frames of a window never share keys.
class TFocusShortcuts : public QObject {
    Q_OBJECT
public:
    TFocusShortcuts(QWidget* frame, TActionList* list);
    bool Enabled() const { return FEnabled; }
    // Applies the state for the current focus now.
    void Sync();
    std::function<void(bool enabled)> OnChange;

private:
    QPointer<QWidget> FFrame;
    QPointer<TActionList> FList;
    bool FEnabled = true;
};

} // namespace harlock
