#pragma once

#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"
#include "foundation/util/ShortCuts.h"

#include <QAction>
#include <QFlags>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <QWidgetAction>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace harlock {

class TAction;
class TBar;
class TBarDockControl;
class TBarItem;
class TBarManager;
class TImageList;
class TRegistry;

enum TBarDockingStyle { dsNone, dsLeft, dsTop, dsRight, dsBottom };
enum TBarNotDockingStyle { dsNoneFlag = 0x1, dsLeftFlag = 0x2, dsTopFlag = 0x4, dsRightFlag = 0x8, dsBottomFlag = 0x10 };
Q_DECLARE_FLAGS(TBarNotDocking, TBarNotDockingStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBarNotDocking)
// The flag of a docking style (dsNone: floating).
TBarNotDockingStyle DockingFlag(TBarDockingStyle style);

// Item visibility as the forms set it: 2 always, 0 never (1: only while customizing).
enum TBarItemVisible { ivNever = 0, ivInCustomizing = 1, ivAlways = 2 };
inline TBarItemVisible BoolToItemVisible(bool visible) { return visible ? ivAlways : ivNever; }

// One place of an item: in a bar, a sub-menu or a popup, with its own group flag.
struct TBarItemLink {
    QPointer<TBarItem> Item;
    bool BeginGroup = false;
    bool Visible = true;
    // Shown: the link, its item and the item's action all visible.
    bool IsShown() const;
    // Placed in a bar: the link and its item visible. The action's own visibility shows and
    // hides its button later without a rebuild.
    bool IsPlaced() const;
};

// Ordered links; changes notify the owner, which rebuilds once per update bracket.
class TBarItemLinks {
public:
    explicit TBarItemLinks(std::function<void()> changed = {}) : FChanged(std::move(changed)) {}
    int Count() const { return int(FLinks.size()); }
    TBarItemLink& operator[](int index) { return FLinks[index]; }
    const TBarItemLink& operator[](int index) const { return FLinks[index]; }
    TBarItemLink& Add(TBarItem* item, bool beginGroup = false);
    TBarItemLink& Insert(int index, TBarItem* item, bool beginGroup = false);
    void Delete(int index);
    // Links of the item go; the item stays.
    void RemoveItem(TBarItem* item);
    int IndexOf(const TBarItem* item) const;
    // Deletes last-first inside one update.
    void Clear();
    void Move(int from, int to);
    void BeginUpdate() { ++FLock; }
    void EndUpdate();
    void Changed();
    QList<TBarItemLink> Links() const { return FLinks; }

private:
    QList<TBarItemLink> FLinks;
    std::function<void()> FChanged;
    int FLock = 0;
    bool FPending = false;
};

// An item of the bar manager; it appears wherever a link names it.
class TBarItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int HelpContext MEMBER FHelpContext)
    Q_PROPERTY(int Category READ Category WRITE SetCategory)
    Q_PROPERTY(int Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
    TBarItem(TBarManager* manager, const QString& name);
    ~TBarItem() override;

    TBarManager* Manager() const { return FManager; }
    // The action the item shows in bars and menus (its own, or the bound action).
    QAction* ItemAction() const { return FBound ? FBound.data() : FOwn; }
    TAction* Action() const { return FBoundAction; }
    // Binds the item to an action: caption, hint, image, shortcut, enabled and visible follow it.
    virtual void SetAction(TAction* action);

    QString Caption() const { return ItemAction()->text(); }
    void SetCaption(const QString& value) { ItemAction()->setText(value); }
    QString Hint() const { return FHint; }
    void SetHint(const QString& value);
    int ImageIndex() const;
    void SetImageIndex(int value);
    // A picture of the item's own, shown in place of its image index (a program's icon).
    QIcon Glyph() const { return FGlyph; }
    void SetGlyph(const QIcon& glyph);
    int ShortCut() const;
    void SetShortCut(int value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    int Category() const { return FCategory; }
    void SetCategory(int value) { FCategory = value; }
    int Visible() const { return FVisible; }
    void SetVisible(int value);
    bool Enabled() const { return ItemAction()->isEnabled(); }
    void SetEnabled(bool value) { ItemAction()->setEnabled(value); }
    bool IsVisible() const;

    // The action placed in a bar or menu for this item (widget items make a widget action).
    virtual QAction* LinkAction() { return ItemAction(); }
    // The hint with the shortcut, as bar buttons show it.
    QString FullHint() const;
    std::function<void(TBarItem* sender)> OnClick;

protected:
    friend class TBarManager;
    void refresh();
    QPointer<TBarManager> FManager;
    QAction* FOwn;
    QPointer<QAction> FBound;
    QPointer<TAction> FBoundAction;
    QString FHint;
    int FImageIndex = -1;
    int FTag = 0;
    int FHelpContext = 0;
    int FCategory = 0;
    int FVisible = ivAlways;
    int FAppliedImage = -2;
    TImageList* FAppliedImages = nullptr;
    QIcon FGlyph;
};

class TBarPopupMenu;

// Button: plain, checked (Down, GroupIndex: an exclusive group per index) or drop-down.
class TBarButton : public TBarItem {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarButton")
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(int ButtonStyle READ ButtonStyle WRITE SetButtonStyle)
    Q_PROPERTY(int PaintStyle MEMBER FPaintStyle)

public:
    enum TButtonStyle { bsDefault, bsChecked, bsDropDown };
    enum TPaintStyle { psStandard, psCaption, psCaptionGlyph, psCaptionInMenu };
    TBarButton(TBarManager* manager, const QString& name);

    bool Down() const { return ItemAction()->isChecked(); }
    void SetDown(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    int ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(int value);
    void SetDropDownMenu(TBarPopupMenu* menu);
    TBarPopupMenu* DropDownMenu() const { return FDropDown; }
    void SetAction(TAction* action) override;

private:
    int FGroupIndex = 0;
    int FButtonStyle = bsDefault;
    int FPaintStyle = psStandard;
    QPointer<TBarPopupMenu> FDropDown;
};

// A sub-menu with its own links, rebuilt when it opens.
class TBarSubItem : public TBarItem {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarSubItem")
public:
    TBarSubItem(TBarManager* manager, const QString& name);
    ~TBarSubItem() override;
    TBarItemLinks& ItemLinks() { return FLinks; }
    QMenu* Menu() const { return FMenu.get(); }
    // Builds the menu from the links now (also done when it opens).
    void Rebuild();
    std::function<void(TBarSubItem* sender)> OnPopup;

private:
    TBarItemLinks FLinks;
    std::unique_ptr<QMenu> FMenu;
};

// Items that show a control in bars.
class TBarWidgetItem : public TBarItem {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    TBarWidgetItem(TBarManager* manager, const QString& name);
    ~TBarWidgetItem() override;
    QAction* LinkAction() override { return FWidgetAction; }
    int Width() const { return FWidth; }
    void SetWidth(int value);
    // The control (created with the item; a container item shows its Control).
    QWidget* Control() const { return FControl; }

protected:
    // Wraps the control with its caption when ShowCaption.
    void SetControl(QWidget* control);
    QWidgetAction* FWidgetAction;
    QPointer<QWidget> FControl;
    QPointer<QWidget> FHolder;
    QPointer<QLabel> FLabel;
    int FWidth = 100;
    bool FShowCaption = false;

public:
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
};

class TBarEdit : public TBarWidgetItem {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarEdit")
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TBarEdit(TBarManager* manager, const QString& name);
    QLineEdit* Edit() const;
    QString Text() const;
    void SetText(const QString& value);
    // Enter pressed in the edit; handled stops the default.
    std::function<void(TBarEdit* sender)> OnEnter;
    std::function<void(TBarEdit* sender)> OnChange;
};

class TBarSpinEdit : public TBarWidgetItem {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarSpinEdit")
    Q_PROPERTY(int Value READ Value WRITE SetValue)
public:
    TBarSpinEdit(TBarManager* manager, const QString& name);
    QSpinBox* Spin() const;
    int Value() const;
    void SetValue(int value);
    void SetRange(int minValue, int maxValue);
    std::function<void(TBarSpinEdit* sender)> OnChange;
};

// Combo box, with pictures of the manager's images for an image combo.
class TBarCombo : public TBarWidgetItem {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarCombo")
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    TBarCombo(TBarManager* manager, const QString& name);
    QComboBox* Combo() const;
    QStringList Items() const;
    void SetItems(const QStringList& items);
    void AddImageItem(const QString& text, int imageIndex, const QVariant& value = {});
    int ItemIndex() const;
    void SetItemIndex(int value);
    std::function<void(TBarCombo* sender)> OnChange;
};

// Hosts any control (data navigator, SQL assistant panel, macro toolbar).
// The control goes back to the parent it had when the item is freed.
class TBarControlContainerItem : public TBarWidgetItem {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarControlContainerItem")
public:
    TBarControlContainerItem(TBarManager* manager, const QString& name);
    ~TBarControlContainerItem() override;
    void SetHostedControl(QWidget* control);

private:
    QPointer<QWidget> FControlOwner;
};

class TBarStatic : public TBarWidgetItem {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarStatic")
public:
    TBarStatic(TBarManager* manager, const QString& name);
    void SetText(const QString& text);
};

// A popup menu built from links when it shows; OnPopup may abort.
class TBarPopupMenu : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarPopupMenu")
public:
    TBarPopupMenu(TBarManager* manager, const QString& name);
    TBarItemLinks& ItemLinks() { return FLinks; }
    // Fires AboutToPopup and OnPopup, then builds the menu; nullptr when aborted.
    QMenu* Build();
    // Shows it at a global position; false when aborted.
    bool Popup(const QPoint& globalPos);
    QMenu* Menu() const { return FMenu.get(); }
    TBarManager* Manager() const { return FManager; }
    // The owner's say: may abort the popup.
    std::function<void(TBarPopupMenu* sender, bool& abort)> OnPopup;

signals:
    // Before OnPopup: listeners that fill or check the links.
    void AboutToPopup(harlock::TBarPopupMenu* sender);

private:
    QPointer<TBarManager> FManager;
    TBarItemLinks FLinks;
    std::unique_ptr<QMenu> FMenu;
};

// A toolbar rebuilt from its links; docked in a dock control or floating.
class TBar : public QToolBar {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBar")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Row READ Row WRITE SetRow)
    Q_PROPERTY(int DockedLeft READ DockedLeft WRITE SetDockedLeft)
    Q_PROPERTY(bool AllowClose MEMBER FAllowClose)
    Q_PROPERTY(bool AllowCustomizing MEMBER FAllowCustomizing)
    Q_PROPERTY(bool WholeRow READ WholeRow WRITE SetWholeRow)
    Q_PROPERTY(bool IsMainMenu READ IsMainMenu)

public:
    TBar(TBarManager* manager, const QString& name, const QString& caption);
    ~TBar() override;

    TBarManager* Manager() const { return FManager; }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& value) { setWindowTitle(value); }
    TBarItemLinks& ItemLinks() { return FLinks; }

    TBarDockControl* DockControl() const { return FDock; }
    TBarDockingStyle DockingStyle() const;
    int Row() const { return FRow; }
    void SetRow(int value);
    // Ordering key inside the row (bars never overlap).
    int DockedLeft() const { return FDockedLeft; }
    void SetDockedLeft(int value);
    bool WholeRow() const { return FWholeRow; }
    void SetWholeRow(bool value);
    TBarNotDocking NotDocking() const { return FNotDocking; }
    void SetNotDocking(TBarNotDocking value) { FNotDocking = value; }
    bool IsMainMenu() const { return FMainMenu; }
    void SetMainMenu(bool value);
    bool IsFloating() const { return FFloatWindow != nullptr; }
    QRect FloatingRect() const;
    // Shown or hidden by the user or code (the bar-visible-changed event follows).
    void SetBarVisible(bool visible);
    bool BarVisible() const { return FBarVisible; }

    // Builds the toolbar from the links now (otherwise at the end of the update bracket).
    void Rebuild();
    // The quick customization menu: a check per link, "Customize..." and "Reset toolbars".
    QMenu* QuickCustomizationMenu(QWidget* parent);
    QMenuBar* MenuBar() const { return FMenuBar; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TBarManager;
    friend class TBarDockControl;
    QPointer<TBarManager> FManager;
    TBarItemLinks FLinks;
    QPointer<TBarDockControl> FDock;
    QPointer<QWidget> FFloatWindow;
    QPointer<QMenuBar> FMenuBar;
    QWidgetAction* FMenuAction = nullptr;
    int FRow = 0;
    int FDockedLeft = 0;
    bool FWholeRow = false;
    bool FMainMenu = false;
    bool FAllowClose = true;
    bool FAllowCustomizing = true;
    bool FBarVisible = true;
    bool FDragging = false;
    TBarNotDocking FNotDocking;
    QRect FFloatRect;
};

// A side of a form where bars dock, in rows ordered by row and then by position.
class TBarDockControl : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarDockControl")
public:
    TBarDockControl(TBarManager* manager, QWidget* parent, const QString& name, TBarDockingStyle style);
    ~TBarDockControl() override;
    TBarDockingStyle DockingStyle() const { return FStyle; }
    TBarManager* Manager() const { return FManager; }
    // Docked, visible bars in layout order.
    QList<TBar*> Bars() const;
    // Each row's bars get positions 0, 1, 2...
    void ArrangeBars();
    void Relayout();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A bar that changed its size (a button shown or hidden) asks for a new layout here.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TBar;
    friend class TBarManager;
    bool horizontal() const { return FStyle == dsTop || FStyle == dsBottom; }
    QPointer<TBarManager> FManager;
    TBarDockingStyle FStyle;
    QList<QPointer<TBar>> FBars;
};

// Categories, items, bars and dock controls of a form, with the stored layout of its bars.
// The layout lives under a registry path as one sub-key "Bar<n>" per bar and the value
// "BarCount"; each bar key holds its name, dock, row, position, visibility, floating
// rectangle and links ("item name" lines with begin-group and visible marks).
class TBarManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TdxBarManager")
    Q_PROPERTY(bool ShowRecentItemsFirst MEMBER ShowRecentItemsFirst)
    Q_PROPERTY(bool ShowFullMenusAfterDelay MEMBER ShowFullMenusAfterDelay)
    Q_PROPERTY(bool ShowShortCutInHint MEMBER ShowShortCutInHint)
    Q_PROPERTY(QString RegistryPath MEMBER RegistryPath)
    Q_PROPERTY(int Tag MEMBER Tag)

public:
    explicit TBarManager(QObject* parent = nullptr, const QString& name = {});
    ~TBarManager() override;

    // Categories: ordered captions.
    QStringList Categories() const { return FCategories; }
    int AddCategory(const QString& caption);
    int IndexOfCategory(const QString& caption) const;
    // Moves the category to the end ("Menus" goes last).
    void MoveCategoryToEnd(const QString& caption);

    template <typename T>
    T* AddItem(const QString& name, int category = 0)
    {
        auto* item = new T(this, name);
        item->SetCategory(category);
        return item;
    }
    QList<TBarItem*> Items() const;
    QList<TBarItem*> ItemsOfCategory(int category) const;
    TBarItem* ItemByName(const QString& name) const;
    TBarItem* FindItemByCaption(int category, const QString& caption) const;
    TBarItem* FindItemByImageIndex(int category, int imageIndex) const;
    // Frees an item after removing every link to it.
    void DeleteItem(TBarItem* item);

    TBar* AddBar(const QString& name, const QString& caption, TBarDockControl* dock, int row = 0, int left = 0);
    QList<TBar*> Bars() const;
    TBar* BarByName(const QString& name) const;
    void DeleteBar(TBar* bar);
    QList<TBarDockControl*> DockControls() const;
    TBarDockControl* DockControlByName(const QString& name) const;
    // The dock control under a global point (empty docks catch a few pixels), nullptr when none.
    TBarDockControl* DockControlAt(const QPoint& globalPos) const;

    void SetImages(TImageList* images);
    TImageList* Images() const { return FImages; }

    // Rebuilds are held until the last EndUpdate (LockUpdate and the bar list lock).
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FLock > 0; }

    // Asks the docking handler; false when refused (the bar stays where it is).
    bool CanDock(TBar* bar, TBarDockControl* dock) const;
    bool DockBar(TBar* bar, TBarDockControl* dock, int row, int left);
    // Floats the bar at a global position (refused when the bar may not float).
    bool FloatBar(TBar* bar, const QPoint& globalPos, int width = -1);

    // The stored layout under a registry path (below HKEY_CURRENT_USER).
    void SaveToRegistry(const QString& path, const QString& registryFile = {});
    // False when nothing is stored there; bars and items not in the store stay as built.
    bool LoadFromRegistry(const QString& path, const QString& registryFile = {});
    // Our serialized layout text (also the content of a captured built-in layout).
    QByteArray SaveToText() const;
    bool LoadFromText(const QByteArray& text);
    // The bar-age number: a file's modification time as a packed date-time.
    static uint32_t PackedFileDate(const QString& fileName);
    void ResetUsageData() {}

    // A menu bar's menus become a main-menu bar of sub-items; every action an item named
    // "bb" + its object name; pictures appended to the images once.
    TBar* ConvertMainMenuToBars(QMenuBar* menuBar, TBarDockControl* dock, int category);

    bool ShowRecentItemsFirst = false;
    bool ShowFullMenusAfterDelay = true;
    bool ShowShortCutInHint = true;
    QString RegistryPath;
    int Tag = 0;

    std::function<void()> OnResetBars;

signals:
    // May the bar dock at the control (nullptr: float)? Each listener may clear allow, in
    // the order of connection; listeners must connect directly.
    void BarDocking(harlock::TBar* bar, harlock::TBarDockControl* dock, bool& allow);
    void BarVisibleChanged(harlock::TBar* bar);
    void BarDockingStyleChanged(harlock::TBar* bar);

private:
    friend class TBar;
    friend class TBarItem;
    friend class TBarDockControl;
    friend class TBarSubItem;
    friend class TBarButton;
    void requestRebuild(TBar* bar);
    void writeBar(TRegistry& reg, int index, TBar* bar) const;
    void readBar(TRegistry& reg, TBar* bar);
    QActionGroup* groupFor(int groupIndex);
    void applyLinks(TBarItemLinks& links, const QStringList& lines);

    QStringList FCategories;
    QList<QPointer<TBarItem>> FItems;
    QList<QPointer<TBar>> FBars;
    QList<QPointer<TBarDockControl>> FDocks;
    QPointer<TImageList> FImages;
    QList<QPointer<TBar>> FPendingRebuild;
    QMap<int, QActionGroup*> FGroups;
    int FLock = 0;
};

// The stored form of a link list: one line per link, "name", "+name" for a group start,
// "-name" / "-+name" for hidden links.
QStringList LinksToLines(const TBarItemLinks& links);

} // namespace harlock
