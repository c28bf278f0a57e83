/*
 * Keeps a list of groups and items and turns it into widgets by building the whole content anew.
 * Setters store a field and call Changed, which marks the bar stale and posts a flush; Flush then
 * runs rebuild, also when the bar is shown or its buttons are asked for. An item bound to an
 * action keeps a text snapshot of the action's look, so the action's change signal leads to a
 * rebuild only when that look differs. BeginUpdate and EndUpdate hold both paths back until the
 * outermost bracket closes. Hosted controls outlive the content: rebuild takes them out of it
 * first and then places them again.
 */
#include "widgets/navbar/NavBar.h"

#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Sets the field and tells the bar of the change; nothing when the value is the same.
template <class T> void SetAndTell(TNavBar* bar, T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    if (bar)
        bar->Changed();
}

} // namespace

// ---------------------------------------------------------------- item

std::function<QString(const QString&)> TNavBarItem::CaptionFromAction = [](const QString& caption) {
    // The default drops each ampersand and leaves the letter case alone: "&Refresh Object" gives
    // "Refresh Object". The copy is needed because remove works in place and the argument is
    // const.
    return QString(caption).remove(QLatin1Char('&'));
};

// The bar is the QObject parent and so deletes the item with itself. The name matters beyond
// lookup: the link button is named after it, with "Link" appended.
TNavBarItem::TNavBarItem(TNavBar* navBar, const QString& name) : QObject(navBar), FNavBar(navBar)
{
    setObjectName(name);
}

// A bound action wins over the stored caption. A caption set meanwhile is kept and shows once the
// action is unbound or deleted. With an empty CaptionFromAction the action's text is used as it
// is.
QString TNavBarItem::Caption() const
{
    if (FAction)
        return CaptionFromAction ? CaptionFromAction(FAction->text()) : FAction->text();
    return FCaption;
}

void TNavBarItem::SetCaption(const QString& value)
{
    SetAndTell(FNavBar, FCaption, value);
}

// The item's own index wins when it is 0 or more; otherwise the action's dynamic ImageIndex
// property is used. Own -1 with a property of 7 gives 7, own 3 with the same property gives 3, and
// own -1 without the property stays -1.
int TNavBarItem::SmallImageIndex() const
{
    if (FAction && FImageIndex < 0) {
        const QVariant v = FAction->property("ImageIndex");
        if (v.isValid())
            return v.toInt();
    }
    return FImageIndex;
}

void TNavBarItem::SetSmallImageIndex(int value)
{
    SetAndTell(FNavBar, FImageIndex, value);
}

void TNavBarItem::SetVisible(bool value)
{
    SetAndTell(FNavBar, FVisible, value);
}

// The old action is disconnected first, or its changes would go on asking for rebuilds. Null
// unbinds the item, which then shows by its own caption and visibility.
void TNavBarItem::SetAction(QAction* action)
{
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = action;
    // Taken now and not only in rebuild: a change signal that arrives before the next rebuild is
    // then compared with the new action, not with the previous one.
    FActionLook = ActionLook();
    if (action)
        connect(action, &QAction::changed, this, [this] {
            // An action changes often (hints, shortcuts, state the bar does not show, or set
            // and set back in one update); the bar is rebuilt only when what it shows of the
            // action differs from what it was built with.
            if (FNavBar && ActionLook() != FActionLook)
                FNavBar->LookChanged();
        });
    if (FNavBar)
        FNavBar->Changed();
}

// Joins the three flags, the icon's cache key, the text, the tooltip and the image index into one
// string, so a single comparison finds a change in one of them. A visible, enabled, unchecked
// action starts with "110". The cache key stands for the icon, so no pixels are compared. Without
// an action the look is empty.
QString TNavBarItem::ActionLook() const
{
    if (!FAction)
        return {};
    return QString::number(int(FAction->isVisible())) + QString::number(int(FAction->isEnabled())) +
           QString::number(int(FAction->isChecked())) +
           QString::number(FAction->icon().cacheKey()) + QLatin1Char('\n') + FAction->text() +
           QLatin1Char('\n') + FAction->toolTip() + QLatin1Char('\n') +
           FAction->property("ImageIndex").toString();
}

// A disabled action takes the link out of the bar instead of greying it. FVisible can only hide
// further; it does not bring back a link whose action is hidden or disabled.
bool TNavBarItem::IsShown() const
{
    if (!FVisible)
        return false;
    return !FAction || (FAction->isVisible() && FAction->isEnabled());
}

// OnClick replaces the action: when both are set, the action is not triggered.
void TNavBarItem::Click()
{
    if (OnClick)
        OnClick(this);
    else if (FAction)
        FAction->trigger();
}

// ---------------------------------------------------------------- group

TNavBarGroup::TNavBarGroup(TNavBar* navBar, const QString& name) : QObject(navBar), FNavBar(navBar)
{
    setObjectName(name);
}

TNavBarGroup::~TNavBarGroup() = default;

void TNavBarGroup::SetCaption(const QString& value)
{
    SetAndTell(FNavBar, FCaption, value);
}

void TNavBarGroup::SetSmallImageIndex(int value)
{
    SetAndTell(FNavBar, FImageIndex, value);
}

void TNavBarGroup::SetVisible(bool value)
{
    SetAndTell(FNavBar, FVisible, value);
}

// A group that is not expandable refuses to collapse but may still be expanded. Equal values are
// not filtered out, so OnGroupExpanded runs on every accepted call, for collapsing too. Changed
// only posts the rebuild, so the header button whose click led here is still alive when the
// callback runs.
void TNavBarGroup::SetExpanded(bool value)
{
    if (!FExpandable && !value)
        return;
    FExpanded = value;
    if (FNavBar) {
        FNavBar->Changed();
        if (FNavBar->OnGroupExpanded)
            FNavBar->OnGroupExpanded(this);
    }
}

// Duplicates are not filtered: an item added twice to a group gets two links, while RemoveLink
// takes out all its entries at once.
void TNavBarGroup::AddLink(TNavBarItem* item)
{
    FLinks.append(item);
    if (FNavBar)
        FNavBar->Changed();
}

void TNavBarGroup::RemoveLink(TNavBarItem* item)
{
    FLinks.removeAll(item);
    if (FNavBar)
        FNavBar->Changed();
}

QList<TNavBarItem*> TNavBarGroup::Links() const
{
    return LiveObjects(FLinks);
}

// Works on the result of Links and calls through each pointer unchecked, so LiveObjects has to
// leave out items that were deleted while FLinks still held their guarded pointers.
QList<TNavBarItem*> TNavBarGroup::ShownLinks() const
{
    QList<TNavBarItem*> out;
    for (TNavBarItem* i : Links())
        if (i->IsShown())
            out.append(i);
    return out;
}

// The control's parent is remembered here, before rebuild moves the control into the bar;
// DeleteGroup and the bar's destructor hand it back to that parent. A null control makes the group
// show its links again.
void TNavBarGroup::SetControl(QWidget* control, int height)
{
    FControl = control;
    FControlOwner = control ? control->parentWidget() : nullptr;
    FControlHeight = height;
    if (FNavBar)
        FNavBar->Changed();
}

int TNavBarGroup::ControlHeight() const
{
    return OnCalcClientHeight ? OnCalcClientHeight(const_cast<TNavBarGroup*>(this)) : FControlHeight;
}

void TNavBarGroup::SetControlHeight(int height)
{
    FControlHeight = height;
    if (FNavBar)
        FNavBar->Changed();
}

void TNavBarGroup::SetFillsFreeHeight(bool value)
{
    SetAndTell(FNavBar, FFillsFree, value);
}

int TNavBarGroup::Index() const
{
    if (FNavBar)
        for (int i = 0; i < FNavBar->GroupCount(); ++i)
            if (FNavBar->Group(i) == this)
                return i;
    return -1;
}

// ---------------------------------------------------------------- bar

TNavBar::TNavBar(QWidget* parent, const QString& name) : QWidget(parent), FLayout(new QVBoxLayout(this))
{
    if (!name.isEmpty())
        setObjectName(name);
    FLayout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    rebuild();
}

// The groups are children of the bar and still exist here, since Qt deletes children in the base
// destructor. A hosted control left inside the bar would be deleted at that point too.
TNavBar::~TNavBar()
{
    // Hosted controls go back to the parent they came with; those that had none go with the bar.
    for (TNavBarGroup* g : FGroups) {
        if (!g->FControl)
            continue;
        // The owner is a guarded pointer: one that has died since SetControl reads as null, and
        // the control is then deleted like one that came without a parent.
        if (g->FControlOwner) {
            g->FControl->hide();
            g->FControl->setParent(g->FControlOwner);
        } else {
            delete g->FControl.data();
        }
    }
}

TNavBarGroup* TNavBar::GroupByName(const QString& name) const
{
    for (TNavBarGroup* g : FGroups)
        if (g->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return g;
    return nullptr;
}

TNavBarGroup* TNavBar::AddGroup(const QString& name, const QString& caption)
{
    auto* g = new TNavBarGroup(this, name);
    // The field is set directly, as the single Changed below covers both the new group and its
    // caption.
    g->FCaption = caption;
    FGroups.append(g);
    if (!FActive)
        FActive = g;
    Changed();
    return g;
}

TNavBarGroup* TNavBar::InsertGroupBeforeLast(const QString& name, const QString& caption)
{
    auto* g = new TNavBarGroup(this, name);
    g->FCaption = caption;
    // With groups A, B, C the new one goes to index 2, giving A, B, new, C. An empty bar is
    // handled apart because size minus 1 would be -1.
    FGroups.insert(FGroups.isEmpty() ? 0 : FGroups.size() - 1, g);
    if (!FActive)
        FActive = g;
    Changed();
    return g;
}

// A group that is not in this bar is left untouched. The control is handed back before the
// rebuild, and one without an owner ends up hidden and parentless, not deleted as in the bar's
// destructor. If the active group goes, the first remaining one takes over without a call to
// OnActiveGroupChanged.
void TNavBar::DeleteGroup(TNavBarGroup* group)
{
    if (!FGroups.removeOne(group))
        return;
    if (group->FControl) {
        group->FControl->hide();
        group->FControl->setParent(group->FControlOwner);
    }
    if (FActive == group)
        FActive = FGroups.isEmpty() ? nullptr : FGroups.first();
    delete group;
    Changed();
}

void TNavBar::MoveGroup(TNavBarGroup* group, int index)
{
    const int from = int(FGroups.indexOf(group));
    if (from < 0)
        return;
    // The index is clamped to the list: with 4 groups, 9 moves the group to index 3 and -2 moves
    // it to 0.
    FGroups.move(from, qBound(0, index, int(FGroups.size()) - 1));
    Changed();
}

TNavBarItem* TNavBar::AddItem(const QString& name, const QString& caption, QAction* action)
{
    auto* item = new TNavBarItem(this, name);
    // SetCaption and SetAction each report a change; the bracket joins them into one, and the item
    // is in FItems before a rebuild can take its snapshot. The item shows only once a group has it
    // as a link.
    BeginUpdate();
    item->SetCaption(caption);
    if (action)
        item->SetAction(action);
    FItems.append(item);
    EndUpdate();
    return item;
}

QList<TNavBarItem*> TNavBar::Items() const
{
    return LiveObjects(FItems);
}

void TNavBar::SetActiveGroup(TNavBarGroup* group)
{
    if (!group || group == FActive || !FGroups.contains(group))
        return;
    // The order matters: the field first, then the rebuild of a visible bar, then the callback, so
    // that a handler finds the new group's control in place. A hidden bar is built when it is
    // shown.
    FActive = group;
    Changed();
    // A switch shows the group's own control at once.
    if (isVisible())
        Flush();
    if (OnActiveGroupChanged)
        OnActiveGroupChanged(this);
}

void TNavBar::CycleGroups(bool forward)
{
    const int n = int(FGroups.size());
    const int start = FActive ? int(FGroups.indexOf(FActive)) : -1;
    for (int step = 1; step <= n; ++step) {
        // In C++ the remainder keeps the sign, so n is added and the remainder taken again. With 4
        // groups, going back from 0 gives -1, then 3. The last step, n, lands on the start again,
        // where SetActiveGroup does nothing; an empty bar never enters the loop.
        const int i = ((start + (forward ? step : -step)) % n + n) % n;
        if (FGroups[i]->Visible()) {
            SetActiveGroup(FGroups[i]);
            return;
        }
    }
}

void TNavBar::SetViewStyle(TViewStyle style)
{
    FStyle = style;
    Changed();
}

void TNavBar::SetMaxVisibleGroups(int value)
{
    FMaxVisible = value;
    Changed();
}

QList<QToolButton*> TNavBar::PaneButtons() const
{
    // A pending rebuild would replace the buttons, so it runs before they are handed out. Inside
    // an update bracket Flush does nothing and the buttons of the last build are returned. The
    // pointers are good only until the next rebuild.
    const_cast<TNavBar*>(this)->Flush();
    return FPaneButtons;
}

QList<QToolButton*> TNavBar::SmallPaneButtons() const
{
    const_cast<TNavBar*>(this)->Flush();
    return FSmallButtons;
}

QToolButton* TNavBar::LinkButton(const TNavBarGroup* group, const TNavBarItem* item) const
{
    const_cast<TNavBar*>(this)->Flush();
    for (const auto& entry : FLinkButtons)
        if (entry.first.first == group && entry.first.second == item)
            return entry.second;
    return nullptr;
}

void TNavBar::SetImages(TImageList* images)
{
    FImages = images;
    Changed();
}

void TNavBar::BeginUpdate()
{
    ++FLock;
}

void TNavBar::EndUpdate()
{
    // A rebuild put off by the bracket (asked in it or due when it began) comes now.
    if (FLock > 0 && --FLock == 0) {
        if (FPending || FStale) {
            FPending = false;
            Changed();
        } else if (FLookStale) {
            PostFlush();
        }
    }
}

void TNavBar::Changed()
{
    if (FLock > 0) {
        FPending = true;
        return;
    }
    // A window being built or updated changes its bar many times in a row.
    FStale = true;
    PostFlush();
}

void TNavBar::LookChanged()
{
    // The flag itself lasts through an update bracket, so FPending is not needed here; EndUpdate
    // looks at FLookStale and posts the flush.
    FLookStale = true;
    if (FLock == 0)
        PostFlush();
}

void TNavBar::PostFlush()
{
    PostOnce(this, FFlushPosted, [this] { Flush(); });
}

void TNavBar::Flush()
{
    // A posted flush may arrive while a bracket is open. It leaves the flags set, so EndUpdate
    // still finds the work to do.
    if (FLock != 0)
        return;
    // The looks are compared again at this point. An action disabled and enabled again since the
    // last build goes from "110" to "100" and back, and costs no rebuild. Items deleted meanwhile
    // are skipped.
    const bool looks =
        FLookStale &&
        std::any_of(FItems.begin(), FItems.end(), [](const QPointer<TNavBarItem>& item) {
            return item && item->ActionLook() != item->FActionLook;
        });
    FLookStale = false;
    if (FStale || looks)
        rebuild();
}

void TNavBar::showEvent(QShowEvent* event)
{
    Flush();
    QWidget::showEvent(event);
}

void TNavBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // One differing group is enough, as the rebuild sizes them all. In the explorer-bar view
    // rebuild sets the minimum height from ControlHeight for filling and fixed controls alike, so
    // comparing the two tells whether the callback now wants another height and ends the cycle
    // once they agree.
    for (TNavBarGroup* g : FGroups)
        if (g->OnCalcClientHeight && g->FControl && g->Visible() && g->Expanded() &&
            g->FControl->minimumHeight() != g->ControlHeight()) {
            Changed();
            return;
        }
}

// Makes the button without a parent; the caller places it. In the pane it selects the group and is
// checked for the active one; in the explorer bar it toggles the group and shows its state by the
// arrow and the check mark.
QToolButton* TNavBar::makeHeader(TNavBarGroup* group, bool pane)
{
    auto* header = new QToolButton;
    header->setObjectName(group->objectName() + QStringLiteral("Header"));
    header->setText(group->Caption());
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setAutoRaise(false);
    if (FImages)
        header->setIcon(FImages->Icon(group->SmallImageIndex()));
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    header->setCheckable(true);
    if (pane) {
        header->setChecked(group == FActive);
        connect(header, &QToolButton::clicked, this, [this, group] { SetActiveGroup(group); });
    } else {
        header->setArrowType(group->Expanded() ? Qt::DownArrow : Qt::RightArrow);
        header->setChecked(group->Expanded());
        connect(header, &QToolButton::clicked, this, [group] { group->SetExpanded(!group->Expanded()); });
    }
    return header;
}

QWidget* TNavBar::makeGroupBody(TNavBarGroup* group)
{
    if (group->FControl) {
        // Undoes the height limits of the previous build. A control fixed at 150 in the explorer
        // bar would otherwise stay 150 high when it should fill the pane.
        group->FControl->setMinimumHeight(0);
        group->FControl->setMaximumHeight(QWIDGETSIZE_MAX);
        // The bar's width is the control's: a wide text in it does not widen the column.
        QSizePolicy policy = group->FControl->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        group->FControl->setSizePolicy(policy);
        return group->FControl;
    }
    auto* body = new QWidget;
    body->setObjectName(group->objectName() + QStringLiteral("Links"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(6, 2, 2, 4);
    layout->setSpacing(0);
    for (TNavBarItem* item : group->ShownLinks()) {
        auto* button = new QToolButton(body);
        button->setObjectName(item->objectName() + QStringLiteral("Link"));
        button->setText(item->Caption());
        button->setToolTip(item->Hint());
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (FImages)
            button->setIcon(FImages->Icon(item->SmallImageIndex()));
        // The item is the receiver, so Qt drops the connection if the item is deleted before the
        // button.
        connect(button, &QToolButton::clicked, item, &TNavBarItem::Click);
        layout->addWidget(button);
        // The key is the pair, because one item may be linked in several groups and has a button
        // in each.
        FLinkButtons.append({{group, item}, button});
    }
    return body;
}

void TNavBar::rebuild()
{
    // Cleared before the build, so a change reported while it runs marks the bar stale again and
    // is not lost.
    FStale = false;
    FLookStale = false;
    // Every live item gets a new snapshot, also those without a button: a hidden item's action may
    // be what makes it show later.
    for (const QPointer<TNavBarItem>& item : FItems)
        if (item)
            item->FActionLook = item->ActionLook();
    // Hosted controls survive the content they were placed in.
    for (TNavBarGroup* g : FGroups)
        if (g->FControl) {
            g->FControl->hide();
            g->FControl->setParent(this);
        }
    // The old content may be running the click that led here: it goes later.
    if (FContent) {
        FLayout->removeWidget(FContent);
        FContent->hide();
        FContent->deleteLater();
    }
    // These lists hold plain pointers into the old content, so they are emptied before the new
    // buttons are entered.
    FLinkButtons.clear();
    FPaneButtons.clear();
    FSmallButtons.clear();
    auto* content = new QWidget(this);
    FContent = content;
    auto* layout = Unpadded(new QVBoxLayout(content));
    layout->setSpacing(1);
    FLayout->addWidget(content);

    QList<TNavBarGroup*> visible;
    for (TNavBarGroup* g : FGroups)
        if (g->Visible())
            visible.append(g);

    if (FStyle == vsExplorerBar) {
        auto* scroll = new QScrollArea(content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* column = new QWidget;
        auto* cl = new QVBoxLayout(column);
        cl->setContentsMargins(2, 2, 2, 2);
        cl->setSpacing(2);
        bool filled = false;
        for (TNavBarGroup* g : visible) {
            cl->addWidget(makeHeader(g, false));
            if (!g->Expanded()) {
                if (g->FControl)
                    g->FControl->hide();
                continue;
            }
            QWidget* body = makeGroupBody(g);
            // Only the first expanded group that asks for it fills; further ones get their fixed
            // height. With 600 pixels of view and 200 taken by the rest, the filling control gets
            // about 400. If its least height is 500, the column grows to 700 and scrolls.
            const bool fills = g->FControl && g->FFillsFree && !filled;
            if (fills) {
                // The column is as high as the scrolled area when its least height fits.
                body->setMinimumHeight(g->ControlHeight());
                filled = true;
            } else if (g->FControl) {
                body->setFixedHeight(g->ControlHeight());
            }
            cl->addWidget(body, fills ? 1 : 0);
            // Hosted controls were hidden explicitly at the start of rebuild, and Qt does not show
            // such a widget together with its parent.
            body->show();
        }
        if (!filled)
            cl->addStretch(1);
        scroll->setWidget(column);
        layout->addWidget(scroll);
    } else {
        // A hidden active group is replaced by the first visible one for display only. FActive is
        // kept, so the group returns to the pane when it becomes visible again.
        TNavBarGroup* active = FActive && FActive->Visible() ? FActive.data() : visible.value(0);
        if (active) {
            auto* title = Named("PaneTitle", new QLabel(active->Caption(), content));
            QFont f = title->font();
            f.setBold(true);
            f.setPointSize(f.pointSize() + 2);
            title->setFont(f);
            title->setContentsMargins(4, 4, 4, 4);
            layout->addWidget(title);
            QWidget* body = makeGroupBody(active);
            layout->addWidget(body, 1);
            body->show();
        } else {
            layout->addStretch(1);
        }
        for (TNavBarGroup* g : FGroups)
            if (g != active && g->FControl)
                g->FControl->hide();
        // A negative limit means all. With 5 visible groups, a limit of 3 gives 3 large buttons
        // and 2 small ones, and a limit of 9 gives 5 large ones and no strip.
        const int large = FMaxVisible < 0 ? int(visible.size()) : qMin(FMaxVisible, int(visible.size()));
        for (int i = 0; i < large; ++i) {
            QToolButton* b = makeHeader(visible[i], true);
            b->setParent(content);
            layout->addWidget(b);
            FPaneButtons.append(b);
        }
        if (large < visible.size()) {
            auto* strip = new QWidget(content);
            auto* sl = new QHBoxLayout(strip);
            sl->setContentsMargins(2, 2, 2, 2);
            sl->addStretch(1);
            for (int i = large; i < visible.size(); ++i) {
                TNavBarGroup* g = visible[i];
                auto* b = new QToolButton(strip);
                b->setObjectName(g->objectName() + QStringLiteral("Small"));
                b->setToolTip(g->Caption());
                b->setAutoRaise(true);
                b->setCheckable(true);
                b->setChecked(g == active);
                if (FImages)
                    b->setIcon(FImages->Icon(g->SmallImageIndex()));
                connect(b, &QToolButton::clicked, this, [this, g] { SetActiveGroup(g); });
                sl->addWidget(b);
                FSmallButtons.append(b);
            }
            layout->addWidget(strip);
        }
    }
    // A child created under a parent that is already visible stays hidden until it is shown
    // explicitly.
    content->show();
}

} // namespace harlock
