#pragma once

#include "widgets/core/ImageLists.h"

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace harlock {

class TImageList;
class TPageControl;

// A page of a page control.
class TTabSheet : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxTabSheet")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)

public:
    explicit TTabSheet(TPageControl* pageControl = nullptr, const QString& name = {}, const QString& caption = {});
    ~TTabSheet() override;

    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* pageControl);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    int PageIndex() const;
    void SetPageIndex(int value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

private:
    friend class TPageControl;
    QPointer<TPageControl> FPageControl;
    QString FCaption;
    int FImageIndex = -1;
    bool FTabVisible = true;
    // The icon the tab shows (image list and index), set again only when changed.
    TImageList* FShownImages = nullptr;
    int FShownImageIndex = -2;
    int FTag = 0;
};

// The tab strip that asks before the current tab changes by mouse, wheel or keys.
class TVetoTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TVetoTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}
    // Asked with the index about to become current; false keeps the current one.
    std::function<bool(int newIndex)> CanChange;
    // Double click outside every tab.
    std::function<void()> OnEmptyDoubleClick;
    // True when the point is on the strip but on no tab.
    bool IsEmptyStripAt(const QPoint& pos) const { return rect().contains(pos) && tabAt(pos) < 0; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool ask(int index) const;
};

// Pages with tabs. ActivePage changes by code or by the user ask OnPageChanging first;
// OnChange follows a user's change (and SetActivePage when asked to fire).
class TPageControl : public QTabWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxPageControl")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(int ActivePageIndex READ ActivePageIndex WRITE SetActivePageIndex)
    Q_PROPERTY(bool HideTabs READ HideTabs WRITE SetHideTabs)
    Q_PROPERTY(QStringList Tabs READ TabCaptions WRITE SetTabCaptions)

public:
    enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
    Q_ENUM(TTabPosition)

    explicit TPageControl(QWidget* parent = nullptr, const QString& name = {});
    ~TPageControl() override;

    int PageCount() const { return int(FPages.size()); }
    TTabSheet* Page(int index) const { return FPages.value(index); }
    TTabSheet* PageByName(const QString& name) const;
    TTabSheet* AddPage(const QString& name, const QString& caption);
    void InsertPage(TTabSheet* sheet, int index = -1);
    void RemovePage(TTabSheet* sheet);
    int IndexOfPage(const TTabSheet* sheet) const { return int(FPages.indexOf(const_cast<TTabSheet*>(sheet))); }
    // Page index order (every page, shown tab or not).
    void MovePage(TTabSheet* sheet, int newIndex);
    // Indices of the pages with a visible tab by ascending Tag (from 0); of pages sharing
    // a tag only the first in page order.
    QList<int> VisiblePagesByTag() const;

    TTabSheet* ActivePage() const;
    // False when OnPageChanging refused or the page is not ours.
    bool SetActivePage(TTabSheet* sheet, bool fireChange = false);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index) { SetActivePage(Page(index)); }
    bool SelectFirstVisiblePage();
    // Next or previous page with a visible tab, wrapping; the user's path (asks and fires).
    bool SelectNextPage(bool forward);

    TTabPosition TabPosition() const { return FTabPosition; }
    void SetTabPosition(TTabPosition value);
    bool HideTabs() const { return FHideTabs; }
    void SetHideTabs(bool value);
    void SetImages(TImageList* images);
    TImageList* Images() const { return FImages; }
    QStringList TabCaptions() const;
    // Captions in page order (the localizer's "Tabs"); extra captions are ignored.
    void SetTabCaptions(const QStringList& captions);
    TVetoTabBar* VetoTabBar() const { return FBar; }

    std::function<void(TPageControl* sender, TTabSheet* newPage, bool& allowChange)> OnPageChanging;
    std::function<void(TPageControl* sender)> OnChange;

private:
    friend class TTabSheet;
    void syncTab(TTabSheet* sheet);
    bool ask(TTabSheet* target);
    int tabIndexOf(const TTabSheet* sheet) const { return indexOf(const_cast<TTabSheet*>(sheet)); }

    TVetoTabBar* FBar;
    QList<TTabSheet*> FPages;
    QPointer<TImageList> FImages;
    TTabPosition FTabPosition = tpTop;
    bool FHideTabs = false;
    bool FSilent = false;
    int FTag = 0;
};

// A tab strip without pages: tabs with images, drag reorder, empty-strip double click.
class TTabControl : public TVetoTabBar {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxTabControl")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(QStringList Tabs READ Tabs WRITE SetTabs)
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)

public:
    explicit TTabControl(QWidget* parent = nullptr, const QString& name = {});

    QStringList Tabs() const;
    void SetTabs(const QStringList& tabs);
    int TabIndex() const { return currentIndex(); }
    // Sets the tab without asking or firing OnChange.
    void SetTabIndex(int index);
    void SetTabImage(int index, int imageIndex);
    int TabImage(int index) const;
    void SetImages(TImageList* images);
    void SetTabsAtBottom(bool bottom);
    // Moves a tab as a drop at the given index does; fires OnTabMoved.
    void MoveTabTo(int from, int to);

    std::function<void(TTabControl* sender, int newIndex, bool& allowChange)> OnChanging;
    std::function<void(TTabControl* sender)> OnChange;
    std::function<void(TTabControl* sender, int from, int to)> OnTabMoved;

private:
    QPointer<TImageList> FImages;
    bool FSilent = false;
    int FTag = 0;
};

} // namespace harlock
