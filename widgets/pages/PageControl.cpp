/*
 * Builds on Qt's tab widget and tab bar so that a handler can refuse a change of tab before it
 * happens and changes made by code can stay silent. FPages lists the sheets in tab order;
 * InsertPage, RemovePage and MovePage change the list and the tabs together, and syncTab carries a
 * sheet's caption, icon and visibility over to its tab. Mouse and keyboard input is asked about in
 * TVetoTabBar, calls from code in SetActivePage, and both reach OnPageChanging through ask.
 * FSilent is set around calls whose currentChanged signal must not reach OnChange. TTabControl
 * uses the same bar for tabs without pages.
 */
#include "widgets/pages/PageControl.h"

#include "widgets/core/ImageLists.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace harlock {

// ---------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(TPageControl* pageControl, const QString& name, const QString& caption) : QWidget(nullptr)
{
    if (!name.isEmpty())
        setObjectName(name);
    // Set before InsertPage, which reads the caption when it makes the tab. The sheet starts
    // without a parent, and insertTab gives it one.
    FCaption = caption;
    if (pageControl)
        pageControl->InsertPage(this);
}

TTabSheet::~TTabSheet()
{
    // Only the list entry is removed here; QTabWidget drops the tab by itself when its page widget
    // is destroyed. The pointer is null if the page control went first.
    if (FPageControl)
        FPageControl->FPages.removeAll(this);
}

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    if (FPageControl == pageControl)
        return;
    // The sheet leaves its old control before it enters the new one, so it is never listed in two.
    // Null only detaches it.
    if (FPageControl)
        FPageControl->RemovePage(this);
    if (pageControl)
        pageControl->InsertPage(this);
}

void TTabSheet::SetCaption(const QString& value)
{
    FCaption = value;
    if (FPageControl)
        FPageControl->syncTab(this);
}

void TTabSheet::SetImageIndex(int value)
{
    FImageIndex = value;
    if (FPageControl)
        FPageControl->syncTab(this);
}

void TTabSheet::SetTabVisible(bool value)
{
    FTabVisible = value;
    if (FPageControl)
        FPageControl->syncTab(this);
}

int TTabSheet::PageIndex() const
{
    return FPageControl ? FPageControl->IndexOfPage(this) : -1;
}

void TTabSheet::SetPageIndex(int value)
{
    if (FPageControl)
        FPageControl->MovePage(this, value);
}

// ---------------------------------------------------------------- TVetoTabBar

bool TVetoTabBar::ask(int index) const
{
    // True means go ahead. There is nothing to ask when the point hit no tab (tabAt gives -1),
    // when the tab is already current or when no handler is set.
    return index < 0 || index == currentIndex() || !CanChange || CanChange(index);
}

void TVetoTabBar::mousePressEvent(QMouseEvent* event)
{
    // The question comes before the base class sees the press, because the base may switch tabs on
    // it. A refused press is consumed and so has no effect.
    if (event->button() == Qt::LeftButton && !ask(tabAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TVetoTabBar::wheelEvent(QWheelEvent* event)
{
    event->ignore(); // the platform's tabs do not change on the wheel
}

void TVetoTabBar::keyPressEvent(QKeyEvent* event)
{
    int target = -1;
    const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
    const bool next = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
    if (back || next) {
        // Looks in the key's direction for the nearest visible and enabled tab, to know the target
        // before the base class acts. From tab 1 with tab 2 hidden, Right asks about tab 3. At the
        // end of the row the target stays -1 and nothing is asked.
        for (int i = currentIndex() + (next ? 1 : -1); i >= 0 && i < count(); i += next ? 1 : -1)
            if (isTabVisible(i) && isTabEnabled(i)) {
                target = i;
                break;
            }
        if (target >= 0 && !ask(target)) {
            event->accept();
            return;
        }
    }
    QTabBar::keyPressEvent(event);
}

void TVetoTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (IsEmptyStripAt(event->position().toPoint()) && OnEmptyDoubleClick) {
        OnEmptyDoubleClick();
        return;
    }
    QTabBar::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------- TPageControl

TPageControl::TPageControl(QWidget* parent, const QString& name) : QTabWidget(parent), FBar(new TVetoTabBar(this))
{
    if (!name.isEmpty())
        setObjectName(name);
    setTabBar(FBar);
    setDocumentMode(false);
    // An index without a page gives a null sheet, which ask lets through.
    FBar->CanChange = [this](int index) { return ask(qobject_cast<TTabSheet*>(widget(index))); };
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (!FSilent && OnChange)
            OnChange(this);
    });
}

TPageControl::~TPageControl()
{
    // The sheets die with the base widget, after this object's members.
    for (TTabSheet* s : FPages)
        s->FPageControl = nullptr;
    FPages.clear();
}

TTabSheet* TPageControl::PageByName(const QString& name) const
{
    for (TTabSheet* s : FPages)
        if (s->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

TTabSheet* TPageControl::AddPage(const QString& name, const QString& caption)
{
    return new TTabSheet(this, name, caption);
}

void TPageControl::InsertPage(TTabSheet* sheet, int index)
{
    // A sheet already in this control keeps its place. An index outside 0 to the page count
    // appends.
    if (!sheet || FPages.contains(sheet))
        return;
    if (sheet->FPageControl)
        sheet->FPageControl->RemovePage(sheet);
    if (index < 0 || index > FPages.size())
        index = int(FPages.size());
    FPages.insert(index, sheet);
    sheet->FPageControl = this;
    // Qt makes the first tab of an empty control current and signals it; OnChange is not to hear
    // of that. The list already holds the sheet at the same index as its tab.
    FSilent = true;
    insertTab(index, sheet, sheet->FCaption);
    FSilent = false;
    sheet->FShownImageIndex = -2; // a new tab has no icon yet
    syncTab(sheet);
}

void TPageControl::RemovePage(TTabSheet* sheet)
{
    const int i = int(FPages.indexOf(sheet));
    if (i < 0)
        return;
    FPages.removeAt(i);
    FSilent = true;
    removeTab(tabIndexOf(sheet));
    FSilent = false;
    sheet->FPageControl = nullptr;
    // removeTab does not delete the page. Without a parent the sheet belongs to the caller from
    // here on.
    sheet->setParent(nullptr);
}

void TPageControl::MovePage(TTabSheet* sheet, int newIndex)
{
    const int i = int(FPages.indexOf(sheet));
    if (i < 0)
        return;
    // The target is clamped: with 3 pages, 7 becomes 2. List positions are passed to moveTab as
    // tab indexes, which holds because both have the same order.
    newIndex = qBound(0, newIndex, int(FPages.size()) - 1);
    if (newIndex == i)
        return;
    FSilent = true;
    TTabSheet* active = ActivePage();
    FPages.move(i, newIndex);
    FBar->moveTab(i, newIndex);
    if (active)
        setCurrentWidget(active);
    FSilent = false;
}

TTabSheet* TPageControl::ActivePage() const
{
    return qobject_cast<TTabSheet*>(currentWidget());
}

int TPageControl::ActivePageIndex() const
{
    return IndexOfPage(ActivePage());
}

bool TPageControl::ask(TTabSheet* target)
{
    // Neither a null target nor the current page is put to the handler. Otherwise the answer is
    // yes unless OnPageChanging sets allow to false.
    if (!target || target == ActivePage())
        return true;
    bool allow = true;
    if (OnPageChanging)
        OnPageChanging(this, target, allow);
    return allow;
}

// Returns whether the sheet is the active page afterwards as far as the question allows: true at
// once if it already is, false for a sheet of another control or a refusal. With fireChange false
// only OnChange is muted; OnPageChanging is still asked. setCurrentWidget does not pass the tab
// bar's input handlers, so the question is put here.
bool TPageControl::SetActivePage(TTabSheet* sheet, bool fireChange)
{
    if (!sheet || !FPages.contains(sheet))
        return false;
    if (sheet == ActivePage())
        return true;
    if (!ask(sheet))
        return false;
    FSilent = !fireChange;
    setCurrentWidget(sheet);
    FSilent = false;
    return true;
}

QList<int> TPageControl::VisiblePagesByTag() const
{
    QList<int> result;
    // Each round picks the smallest tag above the last one, so the result holds page positions in
    // order of rising tags. Tags 5, 2, 2, 9 give 1, 0, 3: of pages with equal tags only the first
    // is listed. Starting at -1 leaves out negative tags.
    for (int64_t lastTag = -1;;) {
        int best = -1;
        for (int i = 0; i < PageCount(); ++i)
            if (const TTabSheet* sheet = FPages[i];
                sheet->TabVisible() && sheet->Tag() > lastTag && (best < 0 || sheet->Tag() < FPages[best]->Tag()))
                best = i;
        if (best < 0)
            return result;
        result << best;
        lastTag = FPages[best]->Tag();
    }
}

bool TPageControl::SelectFirstVisiblePage()
{
    for (TTabSheet* s : FPages)
        if (s->TabVisible())
            return SetActivePage(s);
    return false;
}

bool TPageControl::SelectNextPage(bool forward)
{
    const int n = int(FPages.size());
    const int start = ActivePageIndex();
    for (int step = 1; step <= n; ++step) {
        // Adding n twice keeps the sum from going negative. With 4 pages, forward from 3 gives (3
        // + 1 + 8) % 4 = 0. Without an active page, forward starts at page 0 and backward at the
        // last one.
        const int i = ((start < 0 ? (forward ? -1 : 0) : start) + (forward ? step : -step) + n * 2) % n;
        if (FPages[i]->TabVisible())
            return SetActivePage(FPages[i], true);
    }
    return false;
}

void TPageControl::SetTabPosition(TTabPosition value)
{
    FTabPosition = value;
    // The value is used as an index, so the entries must stay in the order of the TTabPosition
    // values.
    static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                        QTabWidget::East};
    setTabPosition(positions[value]);
}

void TPageControl::SetHideTabs(bool value)
{
    FHideTabs = value;
    FBar->setVisible(!value);
    // Document mode also drops the frame around the page, so a control without tabs shows just its
    // content.
    setDocumentMode(value);
}

void TPageControl::SetImages(TImageList* images)
{
    FImages = images;
    for (TTabSheet* s : FPages) {
        s->FShownImageIndex = -2; // the list's icons are read again
        syncTab(s);
    }
}

QStringList TPageControl::TabCaptions() const
{
    QStringList out;
    for (TTabSheet* s : FPages)
        out << s->Caption();
    return out;
}

void TPageControl::SetTabCaptions(const QStringList& captions)
{
    // The shorter list decides: pages beyond the captions keep theirs, and surplus captions are
    // ignored.
    for (int i = 0; i < FPages.size() && i < captions.size(); ++i)
        FPages[i]->SetCaption(captions[i]);
}

void TPageControl::syncTab(TTabSheet* sheet)
{
    const int t = tabIndexOf(sheet);
    if (t < 0)
        return;
    // Each call lays the tab bar out again: only what changed is set.
    if (tabText(t) != sheet->FCaption)
        setTabText(t, sheet->FCaption);
    // The image list and index last shown are kept in the sheet. The value -2 set by InsertPage
    // and SetImages makes this comparison fail on purpose, so the icon is set anew.
    if (sheet->FShownImages != FImages || sheet->FShownImageIndex != sheet->FImageIndex) {
        sheet->FShownImages = FImages;
        sheet->FShownImageIndex = sheet->FImageIndex;
        setTabIcon(t, FImages ? FImages->Icon(sheet->FImageIndex) : QIcon());
    }
    // Setting visibility also shows a tab's page when the current tab is hidden
    // and hides a hidden tab's page: it is left out only when it would do nothing.
    const bool acts = sheet->FTabVisible
                          ? !isTabVisible(t) || !isTabVisible(currentIndex())
                          : isTabVisible(t) || !widget(t)->isHidden();
    if (acts)
        setTabVisible(t, sheet->FTabVisible);
}

// ---------------------------------------------------------------- TTabControl

TTabControl::TTabControl(QWidget* parent, const QString& name) : TVetoTabBar(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setMovable(true);
    setExpanding(false);
    setDrawBase(true);
    // Asked for mouse and keyboard input only; SetTabIndex does not go through it.
    CanChange = [this](int index) {
        bool allow = true;
        if (OnChanging)
            OnChanging(this, index, allow);
        return allow;
    };
    connect(this, &QTabBar::currentChanged, this, [this](int) {
        if (!FSilent && OnChange)
            OnChange(this);
    });
    connect(this, &QTabBar::tabMoved, this, [this](int from, int to) {
        if (OnTabMoved)
            OnTabMoved(this, from, to);
    });
}

QStringList TTabControl::Tabs() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << tabText(i);
    return out;
}

void TTabControl::SetTabs(const QStringList& tabs)
{
    FSilent = true;
    // Surplus tabs go from the end and the others are only renamed, so tabs that stay keep their
    // data and icon.
    while (count() > tabs.size())
        removeTab(count() - 1);
    for (int i = 0; i < tabs.size(); ++i) {
        if (i < count())
            setTabText(i, tabs[i]);
        else
            addTab(tabs[i]);
    }
    FSilent = false;
}

void TTabControl::SetTabIndex(int index)
{
    // A change made by code is neither put to OnChanging nor reported to OnChange.
    FSilent = true;
    setCurrentIndex(index);
    FSilent = false;
}

void TTabControl::SetTabImage(int index, int imageIndex)
{
    if (index < 0 || index >= count())
        return;
    // The image index is stored in the tab's own data, so it moves along when the tab is dragged,
    // and SetImages can read it back to fetch icons from another list.
    setTabData(index, imageIndex);
    setTabIcon(index, FImages ? FImages->Icon(imageIndex) : QIcon());
}

int TTabControl::TabImage(int index) const
{
    const QVariant v = tabData(index);
    // Tabs without stored data, and indexes out of range, give -1.
    return v.isValid() ? v.toInt() : -1;
}

void TTabControl::SetImages(TImageList* images)
{
    FImages = images;
    for (int i = 0; i < count(); ++i)
        SetTabImage(i, TabImage(i));
}

void TTabControl::SetTabsAtBottom(bool bottom)
{
    setShape(bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
}

void TTabControl::MoveTabTo(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    moveTab(from, to); // tabMoved fires OnTabMoved
}

} // namespace harlock
