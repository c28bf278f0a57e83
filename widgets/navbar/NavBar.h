#pragma once

#include "widgets/core/ImageLists.h"
#include "widgets/core/UpdateLock.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace harlock {

class TImageList;
class TNavBar;

// A link entry of the navigation bar; bound to an action it shows exactly while the
// action is visible and enabled, with the action's caption.
class TNavBarItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxNavBarItem")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int SmallImageIndex READ SmallImageIndex WRITE SetSmallImageIndex)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Tag MEMBER FTag)

public:
    TNavBarItem(TNavBar* navBar, const QString& name);
    QString Caption() const;
    void SetCaption(const QString& value);
    QString Hint() const { return FHint; }
    void SetHint(const QString& value) { FHint = value; }
    int SmallImageIndex() const;
    void SetSmallImageIndex(int value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    QAction* Action() const { return FAction; }
    void SetAction(QAction* action);
    // Shown: visible, and the action (when bound) visible and enabled.
    bool IsShown() const;
    void Click();
    std::function<void(TNavBarItem* sender)> OnClick;
    // Turns an action's caption into the link's ("&Refresh Object" -> "Refresh object").
    static std::function<QString(const QString&)> CaptionFromAction;

private:
    QPointer<TNavBar> FNavBar;
    QPointer<QAction> FAction;
    QString FCaption;
    QString FHint;
    int FImageIndex = -1;
    int FTag = 0;
    bool FVisible = true;
    // What the bar shows of the action as it was last built, to rebuild only when that changed.
    QString FActionLook;
    QString ActionLook() const;
    friend class TNavBar;
};

// A group: a header and either links or a control of its own with a stored height.
class TNavBarGroup : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxNavBarGroup")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int SmallImageIndex READ SmallImageIndex WRITE SetSmallImageIndex)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Expanded READ Expanded WRITE SetExpanded)
    Q_PROPERTY(bool Expandable MEMBER FExpandable)
    Q_PROPERTY(int Tag MEMBER FTag)

public:
    TNavBarGroup(TNavBar* navBar, const QString& name);
    ~TNavBarGroup() override;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int SmallImageIndex() const { return FImageIndex; }
    void SetSmallImageIndex(int value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value);
    bool Expandable() const { return FExpandable; }

    // Links (one item may be in several groups).
    void AddLink(TNavBarItem* item);
    void RemoveLink(TNavBarItem* item);
    QList<TNavBarItem*> Links() const;
    // Links that show now.
    QList<TNavBarItem*> ShownLinks() const;

    // The group's own control instead of links, with its height in the bar.
    void SetControl(QWidget* control, int height = 150);
    QWidget* Control() const { return FControl; }
    int ControlHeight() const;
    void SetControlHeight(int height);
    // Asked for the control's height when set (the client-height callback).
    std::function<int(TNavBarGroup* group)> OnCalcClientHeight;
    // The control takes the height the other groups leave in the bar, at least its control
    // height; the callback then gives that least height.
    bool FillsFreeHeight() const { return FFillsFree; }
    void SetFillsFreeHeight(bool value);

    int Index() const;

private:
    friend class TNavBar;
    QPointer<TNavBar> FNavBar;
    QList<QPointer<TNavBarItem>> FLinks;
    QPointer<QWidget> FControl;
    QPointer<QWidget> FControlOwner;
    QString FCaption;
    int FImageIndex = -1;
    int FControlHeight = 150;
    int FTag = 0;
    bool FVisible = true;
    bool FExpanded = true;
    bool FExpandable = true;
    bool FFillsFree = false;
};

// The navigation bar: a scrolling column of groups (explorer-bar view), or the navigation
// pane of the explorer (the active group fills the pane, the other groups are buttons below,
// at most NavigationPaneMaxVisibleGroups of them large, the rest small).
class TNavBar : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxNavBar")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(int NavigationPaneMaxVisibleGroups READ MaxVisibleGroups WRITE SetMaxVisibleGroups)

public:
    enum TViewStyle { vsExplorerBar, vsNavigationPane };
    Q_ENUM(TViewStyle)

    explicit TNavBar(QWidget* parent = nullptr, const QString& name = {});
    ~TNavBar() override;

    int GroupCount() const { return int(FGroups.size()); }
    TNavBarGroup* Group(int index) const { return FGroups.value(index); }
    TNavBarGroup* GroupByName(const QString& name) const;
    TNavBarGroup* AddGroup(const QString& name, const QString& caption);
    // Inserted before the last group (the last group stays last); appended into an empty bar.
    TNavBarGroup* InsertGroupBeforeLast(const QString& name, const QString& caption);
    void DeleteGroup(TNavBarGroup* group);
    void MoveGroup(TNavBarGroup* group, int index);
    TNavBarItem* AddItem(const QString& name, const QString& caption, QAction* action = nullptr);
    QList<TNavBarItem*> Items() const;

    TNavBarGroup* ActiveGroup() const { return FActive; }
    void SetActiveGroup(TNavBarGroup* group);
    // Next or previous visible group, wrapping (Ctrl+Shift+N / Ctrl+Shift+P).
    void CycleGroups(bool forward);

    TViewStyle ViewStyle() const { return FStyle; }
    void SetViewStyle(TViewStyle style);
    int MaxVisibleGroups() const { return FMaxVisible; }
    void SetMaxVisibleGroups(int value);
    // Large group buttons of the navigation pane now.
    QList<QToolButton*> PaneButtons() const;
    QList<QToolButton*> SmallPaneButtons() const;
    // The button of a link (explorer-bar view); nullptr when it does not show.
    QToolButton* LinkButton(const TNavBarGroup* group, const TNavBarItem* item) const;

    void SetImages(TImageList* images);
    TImageList* Images() const { return FImages; }

    void BeginUpdate();
    void EndUpdate();
    // Rebuilds once (after the update bracket): at the next turn of the event loop, when
    // shown or when its buttons are asked for, whichever comes first.
    void Changed();
    // An item's action changed what the bar shows of it: rebuilt as Changed, unless every
    // action looks again as when the bar was built.
    void LookChanged();
    // A pending rebuild of a hidden bar done now.
    void Flush();

    std::function<void(TNavBar* sender)> OnActiveGroupChanged;
    std::function<void(TNavBarGroup* group)> OnGroupExpanded;

protected:
    void showEvent(QShowEvent* event) override;
    // A group whose height follows the bar's (OnCalcClientHeight) is built again for the new
    // height.
    void resizeEvent(QResizeEvent* event) override;

private:
    void PostFlush();
    void rebuild();
    QWidget* makeGroupBody(TNavBarGroup* group);
    QToolButton* makeHeader(TNavBarGroup* group, bool pane);

    QList<TNavBarGroup*> FGroups;
    QList<QPointer<TNavBarItem>> FItems;
    QPointer<TNavBarGroup> FActive;
    QPointer<TImageList> FImages;
    TViewStyle FStyle = vsExplorerBar;
    int FMaxVisible = -1;
    int FLock = 0;
    bool FPending = false;
    bool FStale = false;
    bool FLookStale = false; // an action's look may differ from the built one
    bool FFlushPosted = false;
    int FTag = 0;
    QVBoxLayout* FLayout;
    QPointer<QWidget> FContent;
    QList<QToolButton*> FPaneButtons;
    QList<QToolButton*> FSmallButtons;
    QList<std::pair<std::pair<const TNavBarGroup*, const TNavBarItem*>, QToolButton*>> FLinkButtons;
};

} // namespace harlock
