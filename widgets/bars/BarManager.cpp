/*
 * Builds toolbars, menus and dock areas on Qt widgets out of named items, and saves and restores
 * their layout in the registry or as text. Bars, sub-items and popups hold lists of links to
 * items. A change in a bar's list goes to the manager's requestRebuild, which rebuilds the bar at
 * once or queues it while BeginUpdate is in force; menus are filled again just before they open.
 * Dock controls place their visible bars by row and position, and DockBar and FloatBar move a bar
 * once CanDock agrees. Loading finds bars, docks and items by name, so they have to exist before a
 * layout is read.
 */
#include "widgets/bars/BarManager.h"
#include "widgets/core/ComponentTexts.h"

#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include "platform/Registry.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Refills a menu from scratch with the links that are shown now. The item actions belong to their
// items, so clear() takes them out of the menu without deleting them, while separators belong to
// the menu and go.
void fillMenu(QMenu* menu, const TBarItemLinks& links)
{
    menu->clear();
    bool first = true;
    for (int i = 0; i < links.Count(); ++i) {
        const TBarItemLink& link = links[i];
        if (!link.IsShown())
            continue;
        TBarItem* item = link.Item;
        // Controls show in bars only.
        if (qobject_cast<TBarWidgetItem*>(item))
            continue;
        // A separator needs something above it: if the first link is hidden and the second begins
        // a group, the second becomes the first entry and gets no line over it.
        if (link.BeginGroup && !first)
            menu->addSeparator();
        // Nested menus are filled together with their parent, which also brings their titles up to
        // date.
        if (auto* sub = qobject_cast<TBarSubItem*>(item))
            sub->Rebuild();
        menu->addAction(item->ItemAction());
        first = false;
    }
}

// An empty file name selects the default-constructed registry; any other name opens that file as
// the store.
std::unique_ptr<TRegistry> openStore(const QString& file)
{
    return file.isEmpty() ? std::make_unique<TRegistry>() : std::make_unique<TRegistry>(file);
}

// Every sub-item reachable from a list of links, each once.
void collectSubItems(const TBarItemLinks& links, QList<TBarSubItem*>& out)
{
    for (int i = 0; i < links.Count(); ++i)
        if (auto* sub = qobject_cast<TBarSubItem*>(links[i].Item.data()))
            if (!out.contains(sub)) {
                // Appended before the descent, so a sub-item that links back to itself or to one
                // of its parents is found in the list and the recursion ends.
                out.append(sub);
                collectSubItems(sub->ItemLinks(), out);
            }
}

} // namespace

// Turns a docking side into the bit that a bar's NotDocking set is tested with. Floating, dsNone,
// falls to the default and has a flag of its own, so a bar can refuse to float just as it refuses
// a side.
TBarNotDockingStyle DockingFlag(TBarDockingStyle style)
{
    switch (style) {
    case dsLeft:
        return dsLeftFlag;
    case dsTop:
        return dsTopFlag;
    case dsRight:
        return dsRightFlag;
    case dsBottom:
        return dsBottomFlag;
    default:
        return dsNoneFlag;
    }
}

// ---------------------------------------------------------------- links

bool TBarItemLink::IsShown() const
{
    // The test for menus: the link, the item and the item's action must all be visible at this
    // moment. That is enough for a menu because it is filled again before it opens.
    return Item && Visible && Item->IsVisible();
}

// The test for bars, which leaves out the action's own visibility. An item whose action is hidden
// is still put on the bar, and the toolbar shows or hides it as the action changes, without a
// rebuild.
bool TBarItemLink::IsPlaced() const
{
    return Item && Visible && Item->Visible() == ivAlways;
}

TBarItemLink& TBarItemLinks::Add(TBarItem* item, bool beginGroup)
{
    return Insert(Count(), item, beginGroup);
}

// The index is clamped: with 3 links, 9 appends at 3 and -1 inserts at 0. Changed() runs before
// the caller can set anything through the returned reference, so a caller that goes on to set
// Visible does it between BeginUpdate and EndUpdate, as applyLinks does. The reference holds until
// the list next changes.
TBarItemLink& TBarItemLinks::Insert(int index, TBarItem* item, bool beginGroup)
{
    index = qBound(0, index, Count());
    TBarItemLink link;
    link.Item = item;
    link.BeginGroup = beginGroup;
    FLinks.insert(index, link);
    Changed();
    return FLinks[index];
}

void TBarItemLinks::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FLinks.removeAt(index);
    Changed();
}

// Also drops links whose item is gone. It walks from the end so that a removal does not shift the
// links still to be checked, and the lock turns several removals into one notification, or none if
// nothing matched.
void TBarItemLinks::RemoveItem(TBarItem* item)
{
    BeginUpdate();
    for (int i = Count() - 1; i >= 0; --i)
        if (FLinks[i].Item == item || !FLinks[i].Item)
            Delete(i);
    EndUpdate();
}

int TBarItemLinks::IndexOf(const TBarItem* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FLinks[i].Item == item)
            return i;
    return -1;
}

void TBarItemLinks::Clear()
{
    BeginUpdate();
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
    EndUpdate();
}

void TBarItemLinks::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    FLinks.move(from, to);
    Changed();
}

void TBarItemLinks::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored. FPending is cleared before the
    // callback, so changes made by the callback itself are counted afresh.
    if (FLock > 0 && --FLock == 0 && FPending) {
        FPending = false;
        if (FChanged)
            FChanged();
    }
}

void TBarItemLinks::Changed()
{
    if (FLock > 0) {
        FPending = true;
        return;
    }
    if (FChanged)
        FChanged();
}

// One line per link: "-" for a hidden link, then "+" for the start of a group, then the item's
// name. A hidden link to Save that begins a group gives "-+Save". applyLinks strips the marks in
// this same order, so the two must change together.
QStringList LinksToLines(const TBarItemLinks& links)
{
    QStringList lines;
    for (int i = 0; i < links.Count(); ++i) {
        const TBarItemLink& l = links[i];
        if (!l.Item)
            continue;
        lines << QString(l.Visible ? QString() : QStringLiteral("-")) + (l.BeginGroup ? QStringLiteral("+") : QString()) +
                     l.Item->objectName();
    }
    return lines;
}

// ---------------------------------------------------------------- items

TBarItem::TBarItem(TBarManager* manager, const QString& name) : QObject(manager), FManager(manager), FOwn(new QAction(this))
{
    CheckMainThread("TBarItem");
    setObjectName(name);
    FOwn->setObjectName(name);
    // The item is a child of the manager and is also kept in FItems, which the lookups by name,
    // caption and category go through.
    if (manager)
        manager->FItems.append(this);
    connect(FOwn, &QAction::triggered, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

TBarItem::~TBarItem()
{
    if (FManager)
        FManager->FItems.removeAll(this);
}

// Binds the item to a shared action: triggering the action runs this item's OnClick, and a change
// to the action, such as a new image index, comes back through refresh().
void TBarItem::SetAction(TAction* action)
{
    FBoundAction = action;
    FBound = action;
    if (action) {
        connect(action, &QAction::triggered, this, [this] {
            if (OnClick)
                OnClick(this);
        });
        connect(action, &QAction::changed, this, [this] { refresh(); });
    }
    refresh();
}

void TBarItem::SetHint(const QString& value)
{
    FHint = value;
    if (!FBound)
        FOwn->setToolTip(value);
}

// While an action is bound, the image index lives in the action, and FImageIndex is used without
// one. The shortcut follows the same rule, so setting either through the item changes it for
// everything that shares the action.
int TBarItem::ImageIndex() const
{
    return FBoundAction ? FBoundAction->ImageIndex() : FImageIndex;
}

void TBarItem::SetImageIndex(int value)
{
    if (FBoundAction)
        FBoundAction->SetImageIndex(value);
    else
        FImageIndex = value;
    refresh();
}

int TBarItem::ShortCut() const
{
    if (FBoundAction)
        return FBoundAction->ShortCut();
    return KeySequenceToShortCut(FOwn->shortcut());
}

void TBarItem::SetShortCut(int value)
{
    if (FBoundAction)
        FBoundAction->SetShortCut(value);
    else
        FOwn->setShortcut(ShortCutToKeySequence(TShortCut(value)));
}

// Rebuilds just the bars that link the item directly. Menus need no notice, since they read the
// visibility again when they open.
void TBarItem::SetVisible(int value)
{
    FVisible = value;
    if (FManager)
        for (TBar* bar : FManager->Bars())
            if (bar->ItemLinks().IndexOf(this) >= 0)
                FManager->requestRebuild(bar);
}

bool TBarItem::IsVisible() const
{
    return FVisible == ivAlways && ItemAction()->isVisible();
}

// Without a hint the caption serves, stripped of its "&" marks. Caption "&Save" with the shortcut
// Ctrl+S gives "Save (Ctrl+S)", unless the manager has ShowShortCutInHint off.
QString TBarItem::FullHint() const
{
    QString hint = FBoundAction ? FBoundAction->Hint() : FHint;
    if (hint.isEmpty())
        hint = QString(Caption()).remove(QLatin1Char('&'));
    const int sc = ShortCut();
    if (sc && (!FManager || FManager->ShowShortCutInHint))
        hint += QStringLiteral(" (%1)").arg(ShortCutToText(TShortCut(sc)));
    return hint;
}

void TBarItem::SetGlyph(const QIcon& glyph)
{
    FGlyph = glyph;
    // The glyph has replaced the list's icon, so the remembered index no longer tells what is
    // shown. Setting it to -2, which no ordinary index equals, makes the next refresh() apply the
    // list's icon again once the glyph is cleared.
    FAppliedImage = -2;
    if (!glyph.isNull())
        ItemAction()->setIcon(glyph);
    else
        refresh();
}

// A glyph set by SetGlyph wins over the image list, and without a list the icon stays as it is.
void TBarItem::refresh()
{
    if (!FGlyph.isNull())
        return;
    // Setting the icon fires the action's changed signal again: apply only what differs.
    TImageList* images = FManager ? FManager->Images() : nullptr;
    const int index = ImageIndex();
    if (!images || (index == FAppliedImage && images == FAppliedImages))
        return;
    // Remembered before the icon is set: setIcon fires the bound action's changed signal, which
    // calls refresh() again, and that inner call must already find index and list equal or it
    // would go on without end.
    FAppliedImage = index;
    FAppliedImages = images;
    ItemAction()->setIcon(images->Icon(index));
}

TBarButton::TBarButton(TBarManager* manager, const QString& name) : TBarItem(manager, name) {}

// The action becomes checkable even for false, as a checked state shows only on a checkable
// action.
void TBarButton::SetDown(bool value)
{
    ItemAction()->setCheckable(true);
    ItemAction()->setChecked(value);
}

// Buttons with the same positive index share one exclusive group per manager, whichever bars they
// sit on, so checking one unchecks the others.
void TBarButton::SetGroupIndex(int value)
{
    FGroupIndex = value;
    if (value > 0 && FManager) {
        ItemAction()->setCheckable(true);
        FManager->groupFor(value)->addAction(ItemAction());
    }
}

void TBarButton::SetButtonStyle(int value)
{
    FButtonStyle = value;
    if (value == bsChecked)
        ItemAction()->setCheckable(true);
}

void TBarButton::SetDropDownMenu(TBarPopupMenu* menu)
{
    FDropDown = menu;
    FButtonStyle = bsDropDown;
    if (!menu)
        return;
    // The drop-down part opens the popup built at that moment.
    auto* holder = new QMenu;
    // QAction::setMenu takes no ownership and the holder has no parent, so its life is tied to the
    // item's here.
    connect(this, &QObject::destroyed, holder, &QObject::deleteLater);
    connect(holder, &QMenu::aboutToShow, this, [this, holder] {
        // This only detaches the entries: they belong to the items or to the popup's own menu. If
        // the popup's OnPopup aborts, Build returns null and the holder stays empty.
        holder->clear();
        if (FDropDown)
            if (QMenu* built = FDropDown->Build())
                for (QAction* a : built->actions())
                    holder->addAction(a);
    });
    ItemAction()->setMenu(holder);
}

// The base call comes first, so that SetGroupIndex works on the action that ItemAction() gives
// after the binding.
void TBarButton::SetAction(TAction* action)
{
    TBarItem::SetAction(action);
    if (action && action->GroupIndex() > 0)
        SetGroupIndex(action->GroupIndex());
}

TBarSubItem::TBarSubItem(TBarManager* manager, const QString& name)
    : TBarItem(manager, name), FLinks([this] {
          // A sub-item is part of what a main menu bar lays out, so a change to its links rebuilds
          // the main menu bars that link it directly. Elsewhere the menu's aboutToShow picks the
          // change up.
          if (FManager)
              for (TBar* bar : FManager->Bars())
                  if (bar->IsMainMenu() && bar->ItemLinks().IndexOf(this) >= 0)
                      FManager->requestRebuild(bar);
      }),
      FMenu(std::make_unique<QMenu>())
{
    FMenu->setObjectName(name + QStringLiteral("Menu"));
    FOwn->setMenu(FMenu.get());
    connect(FMenu.get(), &QMenu::aboutToShow, this, [this] {
        if (OnPopup)
            OnPopup(this);
        // Filled after OnPopup, so links that the handler adds or hides show in the menu that is
        // about to open.
        Rebuild();
    });
}

TBarSubItem::~TBarSubItem()
{
    // FMenu is a member and is destroyed before FOwn, a child object that the QObject base deletes
    // later. Without this the action would for a while refer to a menu that is gone.
    FOwn->setMenu(static_cast<QMenu*>(nullptr));
}

void TBarSubItem::Rebuild()
{
    FMenu->setTitle(Caption());
    fillMenu(FMenu.get(), FLinks);
}

TBarWidgetItem::TBarWidgetItem(TBarManager* manager, const QString& name)
    : TBarItem(manager, name), FWidgetAction(new QWidgetAction(this))
{
    FWidgetAction->setObjectName(name);
}

TBarWidgetItem::~TBarWidgetItem()
{
    // The holder belongs to the widget action; a hosted control of a container goes back
    // to nobody rather than dying with the bar.
    if (FHolder)
        FWidgetAction->releaseWidget(FHolder);
}

// Puts a caption label and the control into a holder widget, which is what the widget action
// places in a bar. The control becomes a child of the holder, so code that needs its earlier
// parent must read it before this call.
void TBarWidgetItem::SetControl(QWidget* control)
{
    FControl = control;
    auto* holder = new QWidget;
    holder->setObjectName(objectName() + QStringLiteral("Holder"));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    FLabel = new QLabel(holder);
    FLabel->setVisible(FShowCaption);
    layout->addWidget(FLabel);
    if (control)
        layout->addWidget(control);
    FHolder = holder;
    FWidgetAction->setDefaultWidget(holder);
    // FOwn carries the caption and the visible and enabled states, but FWidgetAction is what holds
    // the widget, so changes to the first are copied over to the second.
    connect(FOwn, &QAction::changed, this, [this] {
        if (FLabel)
            FLabel->setText(Caption());
        FWidgetAction->setVisible(FOwn->isVisible());
        FWidgetAction->setEnabled(FOwn->isEnabled());
    });
}

void TBarWidgetItem::SetWidth(int value)
{
    FWidth = value;
    if (FControl)
        FControl->setFixedWidth(value);
}

void TBarWidgetItem::SetShowCaption(bool value)
{
    FShowCaption = value;
    if (FLabel) {
        FLabel->setText(Caption());
        FLabel->setVisible(value);
    }
}

TBarEdit::TBarEdit(TBarManager* manager, const QString& name) : TBarWidgetItem(manager, name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name + QStringLiteral("Edit"));
    SetControl(edit);
    // SetControl does not size the control, so the default width is applied once the control is in
    // place.
    SetWidth(FWidth);
    connect(edit, &QLineEdit::returnPressed, this, [this] {
        if (OnEnter)
            OnEnter(this);
    });
    // textChanged also fires for a text set by code, so SetText runs OnChange whenever the text
    // differs. Return alone runs OnEnter.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

// Gives null once the control has been destroyed, so Text() then returns an empty string and
// SetText does nothing. The spin and combo accessors work the same way.
QLineEdit* TBarEdit::Edit() const
{
    return qobject_cast<QLineEdit*>(FControl.data());
}

QString TBarEdit::Text() const
{
    return Edit() ? Edit()->text() : QString();
}

void TBarEdit::SetText(const QString& value)
{
    if (Edit())
        Edit()->setText(value);
}

TBarSpinEdit::TBarSpinEdit(TBarManager* manager, const QString& name) : TBarWidgetItem(manager, name)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(name + QStringLiteral("Spin"));
    // A QSpinBox stops at 99 by default; this widens it to the largest int. Values outside the
    // range are clamped, so SetRange can itself change the value and run OnChange.
    spin->setRange(0, 2147483647);
    SetControl(spin);
    SetWidth(80);
    connect(spin, &QSpinBox::valueChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

QSpinBox* TBarSpinEdit::Spin() const
{
    return qobject_cast<QSpinBox*>(FControl.data());
}

int TBarSpinEdit::Value() const
{
    return Spin() ? Spin()->value() : 0;
}

void TBarSpinEdit::SetValue(int value)
{
    if (Spin())
        Spin()->setValue(value);
}

void TBarSpinEdit::SetRange(int minValue, int maxValue)
{
    if (Spin())
        Spin()->setRange(minValue, maxValue);
}

TBarCombo::TBarCombo(TBarManager* manager, const QString& name) : TBarWidgetItem(manager, name)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name + QStringLiteral("Combo"));
    SetControl(combo);
    SetWidth(FWidth);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

QComboBox* TBarCombo::Combo() const
{
    return qobject_cast<QComboBox*>(FControl.data());
}

QStringList TBarCombo::Items() const
{
    QStringList out;
    if (QComboBox* c = Combo())
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    return out;
}

// Replacing the entries of a filled combo moves its current index to -1 and then to 0, so OnChange
// can run twice and handlers have to cope with an ItemIndex of -1.
void TBarCombo::SetItems(const QStringList& items)
{
    if (QComboBox* c = Combo()) {
        c->clear();
        c->addItems(items);
    }
}

// The icon is read from the image list once, when the entry is added. A later SetImages refreshes
// the items' own icons but not the entries already in a combo.
void TBarCombo::AddImageItem(const QString& text, int imageIndex, const QVariant& value)
{
    if (QComboBox* c = Combo())
        c->addItem(FManager && FManager->Images() ? FManager->Images()->Icon(imageIndex) : QIcon(), text, value);
}

int TBarCombo::ItemIndex() const
{
    return Combo() ? Combo()->currentIndex() : -1;
}

void TBarCombo::SetItemIndex(int value)
{
    if (Combo())
        Combo()->setCurrentIndex(value);
}

TBarControlContainerItem::TBarControlContainerItem(TBarManager* manager, const QString& name)
    : TBarWidgetItem(manager, name)
{
}

TBarControlContainerItem::~TBarControlContainerItem()
{
    // Runs before the base destructor lets go of the holder. The control is a child of that
    // holder, and giving it back to its former parent keeps it alive after the item.
    if (FControl && FControlOwner) {
        FControl->hide();
        FControl->setParent(FControlOwner);
    }
}

void TBarControlContainerItem::SetHostedControl(QWidget* control)
{
    // Read before SetControl, which moves the control into the holder and so replaces its parent.
    FControlOwner = control ? control->parentWidget() : nullptr;
    SetControl(control);
}

TBarStatic::TBarStatic(TBarManager* manager, const QString& name) : TBarWidgetItem(manager, name)
{
    auto* label = new QLabel;
    label->setObjectName(name + QStringLiteral("Label"));
    SetControl(label);
}

void TBarStatic::SetText(const QString& text)
{
    SetCaption(text);
    if (auto* label = qobject_cast<QLabel*>(FControl.data()))
        label->setText(text);
}

// ---------------------------------------------------------------- popup menu

TBarPopupMenu::TBarPopupMenu(TBarManager* manager, const QString& name) : QObject(manager), FManager(manager)
{
    setObjectName(name);
}

// The signal and then OnPopup run before the menu is filled, so both can still change the links.
// Setting abort in OnPopup gives null, and Popup then returns false. The popup keeps the returned
// menu and fills the same one again next time, so callers must not delete it.
QMenu* TBarPopupMenu::Build()
{
    bool abort = false;
    emit AboutToPopup(this);
    if (OnPopup)
        OnPopup(this, abort);
    if (abort)
        return nullptr;
    if (!FMenu) {
        FMenu = std::make_unique<QMenu>();
        FMenu->setObjectName(objectName());
    }
    fillMenu(FMenu.get(), FLinks);
    return FMenu.get();
}

bool TBarPopupMenu::Popup(const QPoint& globalPos)
{
    QMenu* menu = Build();
    if (!menu)
        return false;
    menu->popup(globalPos);
    return true;
}

// ---------------------------------------------------------------- bar

TBar::TBar(TBarManager* manager, const QString& name, const QString& caption)
    : QToolBar(caption), FManager(manager), FLinks([this] {
          if (FManager)
              FManager->requestRebuild(this);
      })
{
    setObjectName(name);
    setIconSize(QSize(16, 16));
    // Qt's own toolbar dragging is off because the mouse handlers below do the moving, through
    // DockBar and FloatBar.
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    FNotDocking = {};
}

TBar::~TBar()
{
    // Controls of widget items outlive the bar: clearing releases them.
    clear();
    if (FManager)
        FManager->FBars.removeAll(this);
    if (FDock)
        FDock->FBars.removeAll(this);
    if (FFloatWindow)
        FFloatWindow->deleteLater();
}

// dsNone stands both for a bar in a floating window and for one that has no dock yet.
TBarDockingStyle TBar::DockingStyle() const
{
    return FFloatWindow || !FDock ? dsNone : FDock->DockingStyle();
}

void TBar::SetRow(int value)
{
    FRow = value;
    if (FDock)
        FDock->Relayout();
}

void TBar::SetDockedLeft(int value)
{
    FDockedLeft = value;
    if (FDock)
        FDock->Relayout();
}

void TBar::SetWholeRow(bool value)
{
    FWholeRow = value;
    if (FDock)
        FDock->Relayout();
}

void TBar::SetMainMenu(bool value)
{
    FMainMenu = value;
    Rebuild();
}

// While the bar floats this is the window's live geometry; otherwise it is the rectangle last
// remembered, so a docked bar still saves where it used to float.
QRect TBar::FloatingRect() const
{
    return FFloatWindow ? FFloatWindow->geometry() : FFloatRect;
}

// FBarVisible is the wanted state, kept apart from the widget's own visibility. A bar with neither
// window nor dock stays hidden whatever the flag says. The dock is laid out again because Bars()
// leaves out bars that are switched off.
void TBar::SetBarVisible(bool visible)
{
    if (FBarVisible == visible)
        return;
    FBarVisible = visible;
    if (FFloatWindow)
        FFloatWindow->setVisible(visible);
    else
        setVisible(visible && FDock);
    if (FDock)
        FDock->Relayout();
    if (FManager)
        emit FManager->BarVisibleChanged(this);
}

void TBar::Rebuild()
{
    // Separators are the bar's own actions: they go with the old content.
    const QList<QAction*> old = actions();
    clear();
    // clear() only detaches actions, hence the list taken beforehand. Of those actions, separators
    // are children of the bar and are deleted; item actions have other parents, and FMenuAction is
    // spared because it is used again.
    for (QAction* a : old)
        if (a->parent() == this && a != FMenuAction)
            delete a;
    // A main menu is a toolbar with a single entry, a QMenuBar inside a widget action. Both are
    // made once and refilled on later rebuilds.
    if (FMainMenu) {
        if (!FMenuBar) {
            FMenuBar = new QMenuBar;
            FMenuBar->setObjectName(objectName() + QStringLiteral("MenuBar"));
            // Keeps the menu bar inside this toolbar on platforms that would otherwise move it out
            // of the window.
            FMenuBar->setNativeMenuBar(false);
            FMenuAction = new QWidgetAction(this);
            FMenuAction->setDefaultWidget(FMenuBar);
        }
        FMenuBar->clear();
        for (int i = 0; i < FLinks.Count(); ++i) {
            const TBarItemLink& link = FLinks[i];
            if (!link.IsPlaced())
                continue;
            if (auto* sub = qobject_cast<TBarSubItem*>(link.Item.data())) {
                sub->Rebuild();
                FMenuBar->addAction(sub->ItemAction());
            } else if (!qobject_cast<TBarWidgetItem*>(link.Item.data())) {
                FMenuBar->addAction(link.Item->ItemAction());
            }
        }
        addAction(FMenuAction);
        return;
    }
    bool first = true;
    for (int i = 0; i < FLinks.Count(); ++i) {
        const TBarItemLink& link = FLinks[i];
        if (!link.IsPlaced())
            continue;
        if (link.BeginGroup && !first)
            addSeparator();
        QAction* a = link.Item->LinkAction();
        addAction(a);
        // Ordinary actions get a tool button from the toolbar once they are added, so the hint and
        // popup mode can only be set now. Where the widget is no tool button, the cast gives null
        // and this is skipped.
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(a))) {
            button->setToolTip(link.Item->FullHint());
            // A sub-item opens its menu on a click anywhere, while a button with a drop-down keeps
            // a separate arrow, so its main part still triggers the click.
            if (qobject_cast<TBarSubItem*>(link.Item.data()))
                button->setPopupMode(QToolButton::InstantPopup);
            else if (auto* b = qobject_cast<TBarButton*>(link.Item.data()); b && b->DropDownMenu())
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        first = false;
    }
    if (FDock)
        FDock->Relayout();
}

// Lists all links that have an item, hidden ones included, so that they can be switched on again.
// The entries are new actions with copied icon and text, because their check mark shows the link's
// visibility and not the item's own state. The caller has to dispose of the menu.
QMenu* TBar::QuickCustomizationMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QMenu* add = menu->addMenu(QString(ComponentText("sAddRemoveButtons")).remove(QLatin1Char('&')));
    for (int i = 0; i < FLinks.Count(); ++i) {
        TBarItemLink& link = FLinks[i];
        if (!link.Item)
            continue;
        QAction* toggle = add->addAction(link.Item->ItemAction()->icon(),
                                         QString(link.Item->Caption()).remove(QLatin1Char('&')));
        toggle->setCheckable(true);
        toggle->setChecked(link.Visible);
        TBarItem* item = link.Item;
        connect(toggle, &QAction::toggled, this, [this, item](bool on) {
            // The link is looked up when the entry is toggled, since links may have moved or gone
            // after the menu was made. The item pointer is only compared here, not followed.
            const int index = FLinks.IndexOf(item);
            if (index < 0)
                return;
            FLinks[index].Visible = on;
            FLinks.Changed();
        });
    }
    add->addSeparator();
    add->addAction(ComponentText("sCustomize"))->setEnabled(false);
    QAction* reset = add->addAction(QStringLiteral("Reset toolbars"));
    connect(reset, &QAction::triggered, this, [this] {
        if (FManager && FManager->OnResetBars)
            FManager->OnResetBars();
    });
    return menu;
}

void TBar::contextMenuEvent(QContextMenuEvent* event)
{
    if (!FAllowCustomizing)
        return;
    QMenu* menu = QuickCustomizationMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TBar::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a bar that is not the main menu can start a move. Where the bar goes is
    // decided on release.
    FDragging = event->button() == Qt::LeftButton && !FMainMenu;
    QToolBar::mousePressEvent(event);
}

void TBar::mouseReleaseEvent(QMouseEvent* event)
{
    QToolBar::mouseReleaseEvent(event);
    if (!FDragging || !FManager)
        return;
    FDragging = false;
    const QPoint global = event->globalPosition().toPoint();
    if (rect().contains(event->position().toPoint()))
        return; // not moved off the bar
    if (TBarDockControl* dock = FManager->DockControlAt(global)) {
        const QPoint local = dock->mapFromGlobal(global);
        // The row is one past the last bar that lies wholly before the drop point. With row 0 at y
        // 0 to 25 and row 1 at 26 to 51, a drop at y 30 joins row 1 and a drop at y 60 starts row
        // 2. In a vertical dock x takes the place of y.
        int row = 0;
        for (TBar* other : dock->Bars())
            if (other != this && (dock->horizontal() ? other->geometry().bottom() < local.y()
                                                     : other->geometry().right() < local.x()))
                row = qMax(row, other->Row() + 1);
        FManager->DockBar(this, dock, row, dock->horizontal() ? local.x() : local.y());
        return;
    }
    FManager->FloatBar(this, global);
}

// ---------------------------------------------------------------- dock control

TBarDockControl::TBarDockControl(TBarManager* manager, QWidget* parent, const QString& name, TBarDockingStyle style)
    : QWidget(parent), FManager(manager), FStyle(style)
{
    setObjectName(name);
    if (manager)
        manager->FDocks.append(this);
    // Fixed across the dock's thickness, so a layout gives it just the extent that sizeHint() adds
    // up from the rows, and flexible along its length.
    setSizePolicy(horizontal() ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                  horizontal() ? QSizePolicy::Fixed : QSizePolicy::Preferred);
}

TBarDockControl::~TBarDockControl()
{
    if (FManager)
        FManager->FDocks.removeAll(this);
    // Bars that are still children of this dock are deleted later by the QWidget base, when FBars
    // no longer exists. Clearing FDock keeps the bar's destructor away from that list.
    for (const QPointer<TBar>& bar : FBars)
        if (bar)
            bar->FDock = nullptr;
}

// The bars that take up room here, in layout order: by row, then by position. Hidden and floating
// bars are left out, and the stable sort keeps bars with equal row and position in the order they
// were added.
QList<TBar*> TBarDockControl::Bars() const
{
    QList<TBar*> out;
    for (const QPointer<TBar>& b : FBars)
        if (b && b->FBarVisible && !b->FFloatWindow)
            out.append(b);
    std::stable_sort(out.begin(), out.end(), [](const TBar* a, const TBar* b) {
        return a->Row() != b->Row() ? a->Row() < b->Row() : a->DockedLeft() < b->DockedLeft();
    });
    return out;
}

// Renumbers the positions within each row without gaps: 3, 7 and 9 become 0, 1 and 2. Row numbers
// stay as they are, and bars that Bars() leaves out keep their old position.
void TBarDockControl::ArrangeBars()
{
    int row = INT_MIN;
    int position = 0;
    for (TBar* bar : Bars()) {
        if (bar->Row() != row) {
            row = bar->Row();
            position = 0;
        }
        bar->FDockedLeft = position++;
    }
}

// Adds up the thickest bar of each row. Heights of 26 and 30 in row 0 and 26 in row 1 give 30 + 26
// = 56. The last row is added after the loop, as no row change follows it.
QSize TBarDockControl::sizeHint() const
{
    int extent = 0;
    int row = INT_MIN;
    int rowExtent = 0;
    for (TBar* bar : Bars()) {
        if (bar->Row() != row) {
            extent += rowExtent;
            rowExtent = 0;
            row = bar->Row();
        }
        const QSize hint = bar->sizeHint();
        rowExtent = qMax(rowExtent, horizontal() ? hint.height() : hint.width());
    }
    extent += rowExtent;
    return horizontal() ? QSize(100, extent) : QSize(extent, 100);
}

void TBarDockControl::Relayout()
{
    const QList<TBar*> bars = Bars();
    int offset = 0;
    int row = INT_MIN;
    int rowExtent = 0;
    int along = 0;
    for (TBar* bar : bars) {
        if (bar->Row() != row) {
            offset += rowExtent;
            rowExtent = 0;
            along = 0;
            row = bar->Row();
        }
        // Set before sizeHint() is read, because the hint depends on the orientation.
        bar->setOrientation(horizontal() ? Qt::Horizontal : Qt::Vertical);
        const QSize hint = bar->sizeHint();
        if (horizontal()) {
            // A whole-row bar takes what is left of the row, another bar at most its hint. In a
            // dock 500 wide, hints of 300 and 250 give 300 and 200, and a third bar gets 0 and not
            // a negative width.
            const int w = bar->WholeRow() ? qMax(0, width() - along) : qMin(hint.width(), qMax(0, width() - along));
            bar->setGeometry(along, offset, w, hint.height());
            along += w;
            rowExtent = qMax(rowExtent, hint.height());
        } else {
            const int h = bar->WholeRow() ? qMax(0, height() - along) : qMin(hint.height(), qMax(0, height() - along));
            bar->setGeometry(offset, along, hint.width(), h);
            along += h;
            rowExtent = qMax(rowExtent, hint.width());
        }
        bar->show();
    }
    const int extent = offset + rowExtent;
    // The parent's layout is disturbed only when the thickness has changed; otherwise this call
    // and the layout requests it causes could keep setting each other off. A missing property
    // reads as 0, so the isValid test lets an empty dock report its first extent of 0.
    if (property("harlockAlignExtent").toInt() != extent || !property("harlockAlignExtent").isValid()) {
        setProperty("harlockAlignExtent", extent);
        updateGeometry();
        if (QWidget* p = parentWidget())
            if (p->layout())
                p->layout()->invalidate();
    }
}

bool TBarDockControl::event(QEvent* event)
{
    // The dock has no layout object, so when a bar's size hint changes, the request arrives here
    // and the dock places the bars itself.
    if (event->type() == QEvent::LayoutRequest)
        Relayout();
    return QWidget::event(event);
}

void TBarDockControl::resizeEvent(QResizeEvent*)
{
    Relayout();
}

void TBarDockControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
}

// ---------------------------------------------------------------- manager

TBarManager::TBarManager(QObject* parent, const QString& name) : QObject(parent)
{
    CheckMainThread("TBarManager");
    if (!name.isEmpty())
        setObjectName(name);
}

TBarManager::~TBarManager()
{
    // Bars first: they link items.
    for (const QPointer<TBar>& bar : FBars)
        delete bar.data();
}

// Captions are compared without case, so adding "FILE" after "File" returns the index already
// there.
int TBarManager::AddCategory(const QString& caption)
{
    const int existing = IndexOfCategory(caption);
    if (existing >= 0)
        return existing;
    FCategories.append(caption);
    return int(FCategories.size()) - 1;
}

int TBarManager::IndexOfCategory(const QString& caption) const
{
    for (int i = 0; i < FCategories.size(); ++i)
        if (FCategories[i].compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Moving the second of four categories, from 1 to 3, turns A, B, C, D into A, C, D, B: items of
// category 1 get 3, those of 2 get 1, those of 3 get 2, and those of 0 stay.
void TBarManager::MoveCategoryToEnd(const QString& caption)
{
    const int from = IndexOfCategory(caption);
    const int last = int(FCategories.size()) - 1;
    if (from < 0 || from == last)
        return;
    FCategories.move(from, last);
    // Items keep their category: indexes above the moved one shift down.
    for (TBarItem* item : Items()) {
        if (item->Category() == from)
            item->SetCategory(last);
        else if (item->Category() > from)
            item->SetCategory(item->Category() - 1);
    }
}

// The result is a separate list, so a caller can walk it while items are added to or removed from
// FItems.
QList<TBarItem*> TBarManager::Items() const
{
    return LiveObjects(FItems);
}

QList<TBarItem*> TBarManager::ItemsOfCategory(int category) const
{
    QList<TBarItem*> out;
    for (TBarItem* i : Items())
        if (i->Category() == category)
            out.append(i);
    return out;
}

TBarItem* TBarManager::ItemByName(const QString& name) const
{
    for (TBarItem* i : Items())
        if (i->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return nullptr;
}

// The whole caption has to match, including case and any "&" mark, unlike the lookups by name.
TBarItem* TBarManager::FindItemByCaption(int category, const QString& caption) const
{
    for (TBarItem* i : ItemsOfCategory(category))
        if (i->Caption() == caption)
            return i;
    return nullptr;
}

TBarItem* TBarManager::FindItemByImageIndex(int category, int imageIndex) const
{
    for (TBarItem* i : ItemsOfCategory(category))
        if (i->ImageIndex() == imageIndex)
            return i;
    return nullptr;
}

// The links in bars and sub-items go before the item does. The lock holds the rebuilds back until
// the item is deleted, so a bar that linked it several times is rebuilt once.
void TBarManager::DeleteItem(TBarItem* item)
{
    if (!item)
        return;
    BeginUpdate();
    for (TBar* bar : Bars())
        bar->ItemLinks().RemoveItem(item);
    for (TBarItem* other : Items())
        if (auto* sub = qobject_cast<TBarSubItem*>(other))
            sub->ItemLinks().RemoveItem(item);
    FItems.removeAll(item);
    delete item;
    EndUpdate();
}

TBar* TBarManager::AddBar(const QString& name, const QString& caption, TBarDockControl* dock, int row, int left)
{
    auto* bar = new TBar(this, name, caption);
    FBars.append(bar);
    // Row and position are set directly, as the setters would each lay out the dock; one Relayout
    // at the end is enough. Without a dock the bar has no parent and waits for DockBar or
    // FloatBar.
    bar->FRow = row;
    bar->FDockedLeft = left;
    if (dock) {
        bar->FDock = dock;
        bar->setParent(dock);
        dock->FBars.append(bar);
        dock->Relayout();
    }
    return bar;
}

QList<TBar*> TBarManager::Bars() const
{
    return LiveObjects(FBars);
}

TBar* TBarManager::BarByName(const QString& name) const
{
    for (TBar* b : Bars())
        if (b->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

void TBarManager::DeleteBar(TBar* bar)
{
    if (!bar)
        return;
    // Read before the bar is deleted, so that its dock can close the gap afterwards.
    TBarDockControl* dock = bar->FDock;
    FBars.removeAll(bar);
    FPendingRebuild.removeAll(bar);
    delete bar;
    if (dock)
        dock->Relayout();
}

QList<TBarDockControl*> TBarManager::DockControls() const
{
    return LiveObjects(FDocks);
}

TBarDockControl* TBarManager::DockControlAt(const QPoint& globalPos) const
{
    // An empty dock is a few pixels of its form's edge: it catches a drop near it.
    for (TBarDockControl* d : DockControls()) {
        if (!d->isVisible())
            continue;
        // With the minimum of 8 pixels, a horizontal dock of height 0 still catches a drop up to 7
        // pixels below its top edge. The first visible dock that contains the point wins.
        QRect r(d->mapToGlobal(QPoint(0, 0)), d->size());
        if (d->horizontal())
            r.setHeight(qMax(r.height(), 8));
        else
            r.setWidth(qMax(r.width(), 8));
        if (r.contains(globalPos))
            return d;
    }
    return nullptr;
}

TBarDockControl* TBarManager::DockControlByName(const QString& name) const
{
    for (TBarDockControl* d : DockControls())
        if (d->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// refresh() compares the list as well as the index, so items with an unchanged index still get
// their icon from the new list. Items with a glyph of their own keep it.
void TBarManager::SetImages(TImageList* images)
{
    FImages = images;
    for (TBarItem* i : Items())
        i->refresh();
}

void TBarManager::BeginUpdate()
{
    ++FLock;
}

void TBarManager::EndUpdate()
{
    if (FLock == 0 || --FLock > 0)
        return;
    // Calls nest, and only the last EndUpdate gets here. The list is copied and cleared first
    // because a rebuild may lead to new requests while it is being walked; a bar deleted in the
    // meantime reads as null and is skipped.
    const QList<QPointer<TBar>> pending = FPendingRebuild;
    FPendingRebuild.clear();
    for (const QPointer<TBar>& bar : pending)
        if (bar)
            bar->Rebuild();
}

// Under the lock a bar is queued once however often it is asked for, so ten link changes cost one
// rebuild.
void TBarManager::requestRebuild(TBar* bar)
{
    if (FLock > 0) {
        if (!FPendingRebuild.contains(bar))
            FPendingRebuild.append(bar);
        return;
    }
    bar->Rebuild();
}

QActionGroup* TBarManager::groupFor(int groupIndex)
{
    // A reference to the stored pointer: the first use of an index creates an empty entry, and the
    // assignment below fills it in place.
    QActionGroup*& group = FGroups[groupIndex];
    if (!group) {
        group = new QActionGroup(this);
        group->setExclusive(true);
    }
    return group;
}

// A null dock asks whether the bar may float. The bar's own NotDocking set is checked first, and
// only then can a handler of BarDocking veto through allow. The cast is there because emitting is
// not const and this method is.
bool TBarManager::CanDock(TBar* bar, TBarDockControl* dock) const
{
    if (!bar)
        return false;
    const TBarDockingStyle style = dock ? dock->DockingStyle() : dsNone;
    if (bar->NotDocking().testFlag(DockingFlag(style)))
        return false;
    bool allow = true;
    emit const_cast<TBarManager*>(this)->BarDocking(bar, dock, allow);
    return allow;
}

// Returns false and changes nothing if the dock is null or CanDock refuses. BarDockingStyleChanged
// reports a change of side, so a move between two top docks does not emit it.
bool TBarManager::DockBar(TBar* bar, TBarDockControl* dock, int row, int left)
{
    if (!dock || !CanDock(bar, dock))
        return false;
    const TBarDockingStyle before = bar->DockingStyle();
    TBarDockControl* old = bar->FDock;
    if (old && old != dock) {
        old->FBars.removeAll(bar);
    }
    if (bar->FFloatWindow) {
        bar->FFloatRect = bar->FFloatWindow->geometry();
        // The bar leaves the floating window before the window is deleted, as it would otherwise
        // be destroyed with it. Its last rectangle has just been kept for the next time it floats.
        bar->setParent(nullptr);
        bar->FFloatWindow->deleteLater();
        bar->FFloatWindow = nullptr;
    }
    bar->FDock = dock;
    bar->setParent(dock);
    if (!dock->FBars.contains(bar))
        dock->FBars.append(bar);
    bar->FRow = row;
    bar->FDockedLeft = left;
    // The new bar goes before a bar of the same row at or after its position.
    for (TBar* other : dock->Bars())
        if (other != bar && other->Row() == row && other->DockedLeft() >= left)
            other->FDockedLeft += 1;
    // Changing the parent hides a widget, so the wanted visibility is applied again.
    bar->setVisible(bar->FBarVisible);
    // Closes the numbering after the shift above. Docking at position 1 into a row numbered 0, 1,
    // 2 moves the last two to 2 and 3, which gives 0 to 3 without a gap.
    dock->ArrangeBars();
    dock->Relayout();
    if (old && old != dock)
        old->Relayout();
    if (before != dock->DockingStyle())
        emit BarDockingStyleChanged(bar);
    return true;
}

// A bar that already floats keeps its window and is only moved and resized. A width of 0 or less
// means the window's own hint, and the height comes from the hint in either case.
bool TBarManager::FloatBar(TBar* bar, const QPoint& globalPos, int width)
{
    if (!CanDock(bar, nullptr))
        return false;
    const TBarDockingStyle before = bar->DockingStyle();
    TBarDockControl* old = bar->FDock;
    // The tool window belongs to the window of the dock the bar leaves. A bar that had no dock
    // gets a window without an owner.
    QWidget* owner = old ? old->window() : nullptr;
    if (old)
        old->FBars.removeAll(bar);
    bar->FDock = nullptr;
    if (!bar->FFloatWindow) {
        auto* window = new QWidget(owner, Qt::Tool);
        window->setObjectName(bar->objectName() + QStringLiteral("Float"));
        window->setWindowTitle(bar->Caption());
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        // The bar's own caption strip, as floating bars have whatever the window manager draws.
        auto* caption = Named("FloatCaption", new QLabel(bar->Caption(), window));
        caption->setAutoFillBackground(true);
        caption->setContentsMargins(4, 1, 4, 1);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
        caption->setPalette(palette);
        layout->addWidget(caption);
        bar->setParent(window);
        bar->setOrientation(Qt::Horizontal);
        layout->addWidget(bar);
        bar->FFloatWindow = window;
    }
    QWidget* window = bar->FFloatWindow;
    const QSize hint = window->sizeHint();
    window->setGeometry(QRect(globalPos, QSize(width > 0 ? width : hint.width(), hint.height())));
    bar->FFloatRect = window->geometry();
    // The bar itself is shown inside its window whatever the flag says; the window carries the
    // bar's visibility.
    bar->show();
    window->setVisible(bar->FBarVisible);
    if (old)
        old->Relayout();
    if (before != dsNone)
        emit BarDockingStyleChanged(bar);
    return true;
}

// Replaces the whole list with the saved one. "-+Save" is read as hidden, then as the start of a
// group, then as the item Save. Under the lock the owner hears of it once, after Visible has been
// set on the last link.
void TBarManager::applyLinks(TBarItemLinks& links, const QStringList& lines)
{
    links.BeginUpdate();
    links.Clear();
    for (QString line : lines) {
        bool visible = true;
        bool group = false;
        if (line.startsWith(QLatin1Char('-'))) {
            visible = false;
            line.remove(0, 1);
        }
        if (line.startsWith(QLatin1Char('+'))) {
            group = true;
            line.remove(0, 1);
        }
        TBarItem* item = ItemByName(line);
        if (!item)
            continue; // an item this build no longer has
        TBarItemLink& link = links.Add(item, group);
        link.Visible = visible;
    }
    links.EndUpdate();
}

// Stores the bar's place and links, and under "Sub:" plus the name the links of every sub-item it
// reaches, so a sub-item shared by two bars is written under both. A floating bar has no dock, so
// its DockControl value is empty. Caption and DockingStyle are written but not read back by
// readBar.
void TBarManager::writeBar(TRegistry& reg, int index, TBar* bar) const
{
    Q_UNUSED(index);
    reg.WriteString("Name", bar->objectName());
    reg.WriteString("Caption", bar->Caption());
    reg.WriteString("DockControl", bar->FDock ? bar->FDock->objectName() : QString());
    reg.WriteInteger("DockingStyle", bar->DockingStyle());
    reg.WriteInteger("Row", bar->Row());
    reg.WriteInteger("Position", bar->DockedLeft());
    reg.WriteBool("Visible", bar->BarVisible());
    reg.WriteBool("Floating", bar->IsFloating());
    const QRect f = bar->FloatingRect();
    reg.WriteInteger("FloatLeft", f.left());
    reg.WriteInteger("FloatTop", f.top());
    reg.WriteInteger("FloatWidth", f.width());
    reg.WriteMultiSz("Links", LinksToLines(bar->FLinks));
    QList<TBarSubItem*> subs;
    collectSubItems(bar->FLinks, subs);
    for (TBarSubItem* sub : subs)
        reg.WriteMultiSz(QStringLiteral("Sub:") + sub->objectName(), LinksToLines(sub->ItemLinks()));
}

// Values that are missing or, for numbers, not of type DWORD leave the bar's present setting,
// while a missing Visible counts as visible. Items, sub-items and docks are matched by name, and
// unknown names are passed over.
void TBarManager::readBar(TRegistry& reg, TBar* bar)
{
    for (const QString& value : reg.GetValueNames()) {
        if (!value.startsWith(QLatin1String("Sub:"), Qt::CaseInsensitive))
            continue;
        if (auto* sub = qobject_cast<TBarSubItem*>(ItemByName(value.mid(4))))
            applyLinks(sub->ItemLinks(), reg.ReadMultiSz(value));
    }
    if (reg.ValueExists("Links"))
        applyLinks(bar->FLinks, reg.ReadMultiSz("Links"));
    const bool visible = !reg.ValueExists("Visible") || reg.ReadBool("Visible");
    const bool floating = reg.ValueExists("Floating") && reg.ReadBool("Floating");
    const int row = reg.GetRegType("Row") == REG_DWORD ? reg.ReadInteger("Row") : bar->Row();
    const int position = reg.GetRegType("Position") == REG_DWORD ? reg.ReadInteger("Position") : bar->DockedLeft();
    // Set before FloatBar and DockBar, which both take the visibility they apply from this flag.
    bar->FBarVisible = visible;
    if (floating && reg.GetRegType("FloatLeft") == REG_DWORD) {
        const QPoint pos(reg.ReadInteger("FloatLeft"), reg.ReadInteger("FloatTop"));
        const int width = reg.GetRegType("FloatWidth") == REG_DWORD ? reg.ReadInteger("FloatWidth") : -1;
        // If floating is refused, the saved position is still remembered as the bar's floating
        // rectangle.
        if (!FloatBar(bar, pos, width))
            bar->FFloatRect = QRect(pos, QSize(width, 0));
    } else if (TBarDockControl* dock = DockControlByName(reg.ReadWideString("DockControl"))) {
        // A bar that stays in its dock is not asked about again; CanDock is for a real move.
        if (dock == bar->FDock || CanDock(bar, dock)) {
            if (bar->FFloatWindow || dock != bar->FDock) {
                DockBar(bar, dock, row, position);
            }
            // DockBar renumbers the row through ArrangeBars, so the saved numbers are put back
            // afterwards. LoadFromRegistry lays the docks out once all bars are read.
            bar->FRow = row;
            bar->FDockedLeft = position;
        }
    }
    if (bar->FFloatWindow)
        bar->FFloatWindow->setVisible(visible);
    else
        bar->setVisible(visible && bar->FDock);
    emit BarVisibleChanged(bar);
}

void TBarManager::SaveToRegistry(const QString& path, const QString& registryFile)
{
    auto reg = openStore(registryFile);
    TRegistryUpdate update(*reg);
    const QString key = AbsoluteRegistryKey(path);
    if (!reg->OpenKey(key, true))
        return;
    static const QRegularExpression barKey(QStringLiteral("^Bar\\d+$"), QRegularExpression::CaseInsensitiveOption);
    // Removes the bars of the last save first: if that had five and there are now three, Bar3 and
    // Bar4 would otherwise stay behind. Only "Bar" followed by digits matches, so other subkeys
    // are kept.
    for (const QString& sub : reg->GetKeyNames())
        if (barKey.match(sub).hasMatch())
            reg->DeleteKey(sub);
    const QList<TBar*> bars = Bars();
    reg->WriteInteger("BarCount", int(bars.size()));
    for (int i = 0; i < bars.size(); ++i) {
        if (!reg->OpenKey(key + QStringLiteral("\\Bar%1").arg(i), true))
            continue;
        writeBar(*reg, i, bars[i]);
    }
    update.Commit();
}

// Without a key or a BarCount of type DWORD it returns false before touching any bar. Bars that
// are no longer there, or whose subkey is missing, are skipped and the rest still load.
bool TBarManager::LoadFromRegistry(const QString& path, const QString& registryFile)
{
    auto reg = openStore(registryFile);
    const QString key = AbsoluteRegistryKey(path);
    TRegistryRead read(*reg);
    if (!reg->OpenKeyReadOnly(key) || reg->GetRegType("BarCount") != REG_DWORD)
        return false;
    const int count = reg->ReadInteger("BarCount");
    BeginUpdate();
    // Releases the lock on every way out of the function. The queued rebuilds run there, after the
    // docks have been laid out, and those of docked ordinary bars lay out their dock again.
    struct Guard {
        TBarManager* m;
        ~Guard() { m->EndUpdate(); }
    } guard{this};
    for (int i = 0; i < count; ++i) {
        if (!reg->OpenKeyReadOnly(key + QStringLiteral("\\Bar%1").arg(i)))
            continue;
        TBar* bar = BarByName(reg->ReadWideString("Name"));
        if (!bar)
            continue;
        readBar(*reg, bar);
        requestRebuild(bar);
    }
    for (TBarDockControl* dock : DockControls())
        dock->Relayout();
    return true;
}

// A header line, then for each bar one "bar" line followed by its "link" and "sub" lines, with
// fields separated by tabs. A bar line has ten fields: the word, name, dock, row, position,
// visible, floating, and the floating left, top and width. LoadFromText reads them by number, so
// the order must not change.
QByteArray TBarManager::SaveToText() const
{
    QByteArray out = "HarlockBars 1\n";
    for (TBar* bar : Bars()) {
        const QRect f = bar->FloatingRect();
        out += QStringLiteral("bar\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                   .arg(bar->objectName(), bar->FDock ? bar->FDock->objectName() : QString())
                   .arg(bar->Row())
                   .arg(bar->DockedLeft())
                   .arg(bar->BarVisible() ? 1 : 0)
                   .arg(bar->IsFloating() ? 1 : 0)
                   .arg(f.left())
                   .arg(f.top())
                   .arg(f.width())
                   .toUtf8();
        for (const QString& line : LinksToLines(bar->FLinks))
            out += "link\t" + line.toUtf8() + "\n";
        QList<TBarSubItem*> subs;
        collectSubItems(bar->FLinks, subs);
        for (TBarSubItem* sub : subs)
            for (const QString& line : LinksToLines(sub->ItemLinks()))
                out += "sub\t" + sub->objectName().toUtf8() + "\t" + line.toUtf8() + "\n";
    }
    return out;
}

bool TBarManager::LoadFromText(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("HarlockBars 1"))
        return false;
    BeginUpdate();
    TBar* bar = nullptr;
    QStringList links;
    QMap<QString, QStringList> subLinks;
    // Link lines follow their bar's line, so they are gathered and applied when the next bar line
    // or the end of the text is reached.
    auto flush = [&] {
        if (!bar)
            return;
        for (auto it = subLinks.begin(); it != subLinks.end(); ++it)
            if (auto* sub = qobject_cast<TBarSubItem*>(ItemByName(it.key())))
                applyLinks(sub->ItemLinks(), it.value());
        applyLinks(bar->FLinks, links);
        requestRebuild(bar);
        links.clear();
        subLinks.clear();
    };
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = QString::fromUtf8(lines[i]).split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("bar") && f.size() >= 10) {
            flush();
            // For an unknown name bar becomes null, and the link and sub lines below are then
            // skipped until the next bar line, so they do not end up on the bar before.
            bar = BarByName(f[1]);
            if (!bar)
                continue;
            bar->FBarVisible = f[5] == QLatin1String("1");
            if (f[6] == QLatin1String("1"))
                FloatBar(bar, QPoint(f[7].toInt(), f[8].toInt()), f[9].toInt());
            else if (TBarDockControl* dock = DockControlByName(f[2]))
                DockBar(bar, dock, f[3].toInt(), f[4].toInt());
            if (!bar->IsFloating())
                bar->setVisible(bar->FBarVisible && bar->FDock);
        } else if (bar && f.value(0) == QLatin1String("link") && f.size() >= 2) {
            links << f[1];
        } else if (bar && f.value(0) == QLatin1String("sub") && f.size() >= 3) {
            subLinks[f[1]] << f[2];
        }
    }
    flush();
    EndUpdate();
    return true;
}

// Packs the file's local time in the DOS format: year since 1980, month and day in the high word,
// hour, minute and half seconds in the low one. Year 44, month 3, day 15 gives 0x586F, and
// 14:30:20 gives 0x73CA, together 0x586F73CA. Odd seconds round down to the even one. A missing
// file or a year before 1980 gives 0.
uint32_t TBarManager::PackedFileDate(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return 0;
    const QDateTime t = info.lastModified().toLocalTime();
    const QDate d = t.date();
    const QTime h = t.time();
    if (d.year() < 1980)
        return 0;
    const uint32_t date = uint32_t((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const uint32_t time = uint32_t(h.hour() << 11 | h.minute() << 5 | h.second() / 2);
    return date << 16 | time;
}

TBar* TBarManager::ConvertMainMenuToBars(QMenuBar* menuBar, TBarDockControl* dock, int category)
{
    if (!menuBar)
        return nullptr;
    BeginUpdate();
    TBar* bar = AddBar(QStringLiteral("MainMenu"), QStringLiteral("Main Menu"), dock);
    // Set directly because SetMainMenu would rebuild at once; the single rebuild is asked for when
    // all items are in place.
    bar->FMainMenu = true;
    bar->SetWholeRow(true);
    // Maps an icon's cache key to its index in the image list, so an icon used by several actions
    // is added once.
    QHash<qint64, int> appended;
    // Turns a menu into a sub-item and a plain action into a button, calling itself for the
    // entries of a menu; a std::function can be called by its own body through the captured name.
    std::function<TBarItem*(QAction*)> convert = [&](QAction* action) -> TBarItem* {
        // An unnamed action that opens a menu takes the menu's name, so a menu called mnFile
        // becomes the item bbmnFile.
        const QString baseName = action->objectName().isEmpty()
                                     ? (action->menu() ? action->menu()->objectName() : QString())
                                     : action->objectName();
        const QString name = QStringLiteral("bb") + baseName;
        if (QMenu* menu = action->menu()) {
            auto* sub = AddItem<TBarSubItem>(name, category);
            sub->SetCaption(action->text());
            // A separator is not an item but a mark on the link that follows. Several in a row
            // count as one, and one at the end of the menu is dropped.
            bool group = false;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) {
                    group = true;
                    continue;
                }
                if (TBarItem* child = convert(a))
                    sub->ItemLinks().Add(child, group);
                group = false;
            }
            return sub;
        }
        auto* button = AddItem<TBarButton>(name, category);
        button->SetCaption(action->text());
        button->SetHint(action->toolTip());
        button->SetShortCut(KeySequenceToShortCut(action->shortcut()));
        // The menu's own action keeps the key; the bar shows it, and a second registration
        // in the window would make the key ambiguous, so that neither would run.
        button->ItemAction()->setShortcutContext(Qt::WidgetShortcut);
        if (action->isCheckable())
            button->SetDown(action->isChecked());
        if (!action->icon().isNull() && FImages) {
            const qint64 key = action->icon().cacheKey();
            if (!appended.contains(key))
                appended.insert(key, FImages->AddIcon(action->icon()));
            button->SetImageIndex(appended.value(key));
        }
        // The button only passes its click on to the menu's action. The guarded pointer turns the
        // click into nothing once that action has been destroyed.
        QPointer<QAction> source = action;
        button->OnClick = [source](TBarItem*) {
            if (source)
                source->trigger();
        };
        return button;
    };
    for (QAction* top : menuBar->actions())
        if (!top->isSeparator())
            if (TBarItem* item = convert(top))
                bar->ItemLinks().Add(item);
    requestRebuild(bar);
    EndUpdate();
    return bar;
}

} // namespace harlock
