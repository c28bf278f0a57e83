// Gallery pages of the control layer, one family each.
#include "tests/gallery/Gallery.h"
#include "tests/widgets/helpers/MainFormFixture.h"

#include "widgets/core/ChildHost.h"
#include "widgets/core/HintWindow.h"
#include "widgets/core/ScrollBox.h"
#include "widgets/core/Splitter.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace harlock;
using namespace harlock::testing;

namespace {

// All pictures of an image list in rows of 32, each row labelled with its first index.
class ImageSheet : public QWidget {
public:
    // The sheet owns the list.
    explicit ImageSheet(TImageList* list) : FList(list)
    {
        list->setParent(this);
        // Rounds up, so a last row that is not full still counts: 839 pictures give 870 / 32 = 27
        // rows, and an empty list gives 0.
        const int rows = (list->Count() + 31) / 32;
        // Each cell is 20 by 20 pixels, with 44 on the left for the row labels. 27 rows make a
        // sheet of 684 by 548.
        resize(44 + 32 * 20, 8 + rows * 20);
        // A plain child or top-level widget fills itself with its palette's Window colour only
        // with this set; the white below depends on it.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        // Index 70 falls in row 70 / 32 = 2, column 70 % 32 = 6, and is drawn at x = 46 + 120 =
        // 166, y = 6 + 40 = 46. The cell size here must match the one used for the size in the
        // constructor.
        for (int i = 0; i < FList->Count(); ++i) {
            const int row = i / 32, col = i % 32;
            if (col == 0) {
                p.setPen(Qt::darkGray);
                // The label is right-aligned to x = 40, which leaves a gap of 6 before the first
                // picture at 46.
                p.drawText(QRect(0, 4 + row * 20, 40, 20), Qt::AlignRight | Qt::AlignVCenter, QString::number(i));
            }
            FList->Draw(p, 46 + col * 20, 6 + row * 20, i);
        }
    }

private:
    TImageList* FList;
};

// Builds the main form and lets adjust change its bars before it is handed out. The fixture is a
// local holding pointers; only the form is returned, so later steps have to find the manager
// through it.
QWidget* mainForm(std::function<void(MainFormFixture&)> adjust = {})
{
    MainFormFixture f = BuildMainForm();
    if (adjust)
        adjust(f);
    return f.Form;
}

QWidget* coloured(QWidget* parent, const QString& name, const QColor& colour, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the Window colour set below, and the panels of the
    // layout pages could not be told apart.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
    return label;
}

// Four pages with the second one active. images may be null: then nothing is reparented and the
// control is given no list, although the tabs still get their image indexes.
TPageControl* pages(TPageControl::TTabPosition position, TImageList* images)
{
    auto* pc = new TPageControl(nullptr, QStringLiteral("Pages"));
    pc->resize(420, 220);
    // The page control owns the list.
    if (images)
        images->setParent(pc);
    pc->SetImages(images);
    const char* captions[] = {"Grid", "Form", "BLOB", "Plan"};
    // Indexes into the image list, one for each caption; both arrays and the loop bound of 4 have
    // to change together.
    const int kinds[] = {13, 144, 287, 26};
    for (int i = 0; i < 4; ++i) {
        TTabSheet* s = pc->AddPage(QStringLiteral("ts%1").arg(i), QString::fromLatin1(captions[i]));
        s->SetImageIndex(kinds[i]);
        auto* l = new QPlainTextEdit(s);
        l->setPlainText(QStringLiteral("Page %1").arg(captions[i]));
        l->setGeometry(4, 4, 396, 170);
    }
    pc->SetTabPosition(position);
    pc->SetActivePageIndex(1);
    return pc;
}

// Three editors in the main form's child area, either tiled or cascaded. The children are
// collected in the order they were added, and both arrangements get that same list.
QWidget* mdi(bool tile)
{
    MainFormFixture f = BuildMainForm();
    auto* host = new TChildHost(f.Form, f.Area);
    QList<QWidget*> children;
    for (int i = 0; i < 3; ++i) {
        auto* editor = new QPlainTextEdit;
        editor->setPlainText(QStringLiteral("select * from rdb$relations\n-- window %1").arg(i + 1));
        host->AddChild(editor);
        host->SetChildCaption(editor, QStringLiteral("SQL Editor %1").arg(i + 1));
        host->SetChildIcon(editor, f.Images->Icon(49));
        host->ShowChild(editor);
        children << editor;
    }
    // The form is shown and its layout run at once, so that the area has its final size before the
    // children are arranged in it. Otherwise they would be placed by a size the area has not been
    // given yet.
    f.Form->show();
    f.Form->layout()->activate();
    if (tile)
        host->TileVertical(children);
    else
        host->Cascade(children);
    return f.Form;
}

} // namespace

HARLOCK_GALLERY_PAGE("Image lists", "MenuImages 0-838", [] {
    auto* sheet = new ImageSheet(CreateMenuImages(nullptr));
    return sheet;
});
HARLOCK_GALLERY_PAGE("Image lists", "ImageList 0-430", [] { return new ImageSheet(CreateNodeImages(nullptr)); });

HARLOCK_GALLERY_PAGE("Bars", "main window bars docked", [] { return mainForm(); });
HARLOCK_GALLERY_PAGE("Bars", "tools bar on a second row, objects bar on the right", [] {
    return mainForm([](MainFormFixture& f) {
        // The last two numbers are the row and the place in it, both from 0: row 1 is the second
        // row of the main dock.
        f.Manager->DockBar(f.Manager->BarByName("ToolsBar"), f.Main, 1, 0);
        f.Manager->DockBar(f.Manager->BarByName("ObjectsBar"), f.Right, 0, 0);
    });
});
HARLOCK_GALLERY_PAGE(
    "Bars", "floating bar", [] { return mainForm(); },
    [](QWidget* form) {
        // This step gets only the form, so the manager is searched for among its children. The
        // form's position is needed too: the bar floats at a screen point, made from (300, 200)
        // inside the form.
        auto* manager = form->findChild<TBarManager*>();
        manager->FloatBar(manager->BarByName("ToolsBar"), form->mapToGlobal(QPoint(300, 200)));
    });
HARLOCK_GALLERY_PAGE(
    "Bars", "main menu opened", [] { return mainForm(); },
    [](QWidget* form) {
        auto* manager = form->findChild<TBarManager*>();
        auto* sub = qobject_cast<TBarSubItem*>(manager->ItemByName("bbmiFile"));
        // Fills the submenu before it is opened. popup() returns at once, where exec() would wait
        // for a choice and hold up the gallery.
        sub->Rebuild();
        sub->Menu()->popup(form->mapToGlobal(QPoint(0, 24)));
    });
HARLOCK_GALLERY_PAGE(
    "Bars", "quick customization menu", [] { return mainForm(); },
    [](QWidget* form) {
        auto* manager = form->findChild<TBarManager*>();
        QMenu* menu = manager->BarByName("StandardBar")->QuickCustomizationMenu(form);
        // Only the submenu of the first action is opened, not the menu around it, so that first
        // action must have a submenu.
        menu->actions().first()->menu()->popup(form->mapToGlobal(QPoint(20, 40)));
    });

HARLOCK_GALLERY_PAGE("Pages", "page control, tabs on top, images", [] {
    return pages(TPageControl::tpTop, CreateMenuImages(nullptr));
});
HARLOCK_GALLERY_PAGE("Pages", "page control, tabs at the bottom, one hidden", [] {
    TPageControl* pc = pages(TPageControl::tpBottom, CreateMenuImages(nullptr));
    // Page 2 is BLOB, not the active page 1, so the page on show stays the same and only a tab
    // disappears.
    pc->Page(2)->SetTabVisible(false);
    return pc;
});
HARLOCK_GALLERY_PAGE("Pages", "page control, hidden tabs", [] {
    TPageControl* pc = pages(TPageControl::tpTop, nullptr);
    pc->SetHideTabs(true);
    return pc;
});
HARLOCK_GALLERY_PAGE("Pages", "tab control at the bottom", [] {
    auto* holder = new QWidget;
    holder->resize(420, 60);
    auto* tabs = new TTabControl(holder, QStringLiteral("tcHistory"));
    tabs->SetTabs({"&1", "&2", "Orders by month", "12"});
    tabs->SetTabsAtBottom(true);
    tabs->setGeometry(0, 20, 420, 30);
    // Index 2 is "Orders by month", the one long caption between short ones.
    tabs->SetTabIndex(2);
    return holder;
});

HARLOCK_GALLERY_PAGE("Layout", "aligned panels, splitters and status bar", [] {
    auto* form = new QWidget;
    form->resize(520, 360);
    // Controls are added from the edges inward: the status bar before the results panel, each
    // panel before its splitter, and the client panel last, to take the space that is left.
    // Changing the order of the calls changes who lies next to the edge.
    auto* layout = new TAlignLayout(form);
    QWidget* top = coloured(form, "paTop", QColor(210, 225, 245), "alTop 40");
    // Only the size across the docked edge counts, here the height of 40; the width of 10 is a
    // filler, as the layout stretches the panel along the edge. For paLeft it is the other way
    // round.
    top->resize(10, 40);
    layout->AddControl(top, alTop);
    auto* status = new TStatusBar(form, "stEditor");
    status->SetPanelWidths({80, 100, 0});
    status->SetPanelText(0, "12: 4");
    status->SetPanelText(1, "Modified");
    status->SetPanelText(2, "Ready");
    layout->AddControl(status, alBottom);
    QWidget* results = coloured(form, "paResults", QColor(225, 245, 215), "alBottom 100 (sized by spResults)");
    results->resize(10, 100);
    layout->AddControl(results, alBottom);
    auto* sp = new TSplitter(form, "spResults");
    layout->AddControl(sp, alBottom);
    // Ties the splitter to the panel it resizes. It was added right after that panel on the same
    // side, so it lies along the panel's inner edge.
    sp->SetControl(results);
    QWidget* left = coloured(form, "paLeft", QColor(245, 230, 210), "alLeft 120");
    left->resize(120, 10);
    layout->AddControl(left, alLeft);
    auto* spLeft = new TSplitter(form, "spLeft");
    layout->AddControl(spLeft, alLeft);
    spLeft->SetControl(left);
    layout->AddControl(coloured(form, "paClient", Qt::white, "alClient"), alClient);
    return form;
});
HARLOCK_GALLERY_PAGE("Layout", "scroll box", [] {
    auto* box = new TScrollBox(nullptr, "sbFields");
    box->resize(300, 160);
    // The client is 400 high in a box of 160, so it has to scroll down, while its width of 260
    // fits into 300. The eight rows take 8 * 30 = 240 of that height.
    box->SetClientMinimumSize(QSize(260, 400));
    for (int i = 0; i < 8; ++i) {
        // Rows are children of the client, not of the box, because the client is what scrolls and
        // what the layout belongs to.
        QWidget* row = coloured(box->Client(), QStringLiteral("row%1").arg(i), i % 2 ? QColor(235, 235, 250) : Qt::white,
                                QStringLiteral("Field %1").arg(i + 1));
        row->resize(10, 30);
        box->ClientLayout()->AddControl(row, alTop);
    }
    return box;
});

HARLOCK_GALLERY_PAGE("MDI", "three children cascaded", [] { return mdi(false); });
HARLOCK_GALLERY_PAGE("MDI", "three children tiled side by side", [] { return mdi(true); });

namespace {

// One bar for both views: the groups are the same, and only the style and the settings of the
// navigation pane differ. All changes are made between BeginUpdate() and EndUpdate(), which must
// stay paired on every path.
TNavBar* navBar(TNavBar::TViewStyle style)
{
    auto* bar = new TNavBar(nullptr, "nbExplorer");
    bar->resize(230, 420);
    bar->SetImages(CreateMenuImages(bar));
    auto* actions = new TActionList(bar);
    bar->BeginUpdate();
    TNavBarGroup* objects = bar->AddGroup("ngObjects", "Objects");
    objects->SetSmallImageIndex(13);
    const struct {
        const char* name;
        const char* caption;
        int image;
    } links[] = {{"aNewTable", "&New Table", 355}, {"aEditTable", "&Edit Table", 357}, {"aDropTable", "&Drop Table", 356},
                 {"aNewView", "New &View", 370}, {"aRefresh", "&Refresh", 15}};
    for (const auto& l : links) {
        TAction* a = actions->Add(l.name, l.caption, scNone, l.image);
        // The item's name is the action's with the leading "a" replaced: aNewTable becomes
        // nbiNewTable.
        objects->AddLink(bar->AddItem(QString(l.name).replace(0, 1, "nbi"), QString(), a));
    }
    actions->Find("aDropTable")->setEnabled(false); // disabled: the link goes
    TNavBarGroup* tree = bar->AddGroup("ngDatabases", "Databases");
    tree->SetSmallImageIndex(4);
    auto* list = new QPlainTextEdit;
    list->setPlainText("employee.fdb\n  Tables (12)\n  Views (3)\n  Procedures (5)\norders.fdb");
    tree->SetControl(list, 120);
    TNavBarGroup* windows = bar->AddGroup("ngWindows", "Windows");
    windows->SetSmallImageIndex(49);
    windows->SetExpanded(false);
    // Has to come after ngWindows is added, since it goes in front of whichever group is last: the
    // order becomes Objects, Databases, Recent, Windows.
    bar->InsertGroupBeforeLast("ngRecent", "Recent")->SetSmallImageIndex(159);
    bar->SetViewStyle(style);
    // Applied once all four groups exist; two get large buttons, and Databases is opened to show
    // its hosted list.
    if (style == TNavBar::vsNavigationPane) {
        bar->SetMaxVisibleGroups(2);
        bar->SetActiveGroup(tree);
    }
    bar->EndUpdate();
    return bar;
}

} // namespace

HARLOCK_GALLERY_PAGE("Navigation bar", "explorer-bar view, a collapsed group", [] { return navBar(TNavBar::vsExplorerBar); });
HARLOCK_GALLERY_PAGE("Navigation bar", "navigation pane, two large group buttons", [] {
    return navBar(TNavBar::vsNavigationPane);
});

HARLOCK_GALLERY_PAGE("Hints", "hint window at most 200 wide", [] {
    auto* hint = new THintWindow;
    // Set before ShowHint(), which needs the limit to wrap the long text.
    hint->MaxWidth = 200;
    hint->ShowHint(QStringLiteral("PLAN JOIN (EMPLOYEE NATURAL, DEPARTMENT INDEX (RDB$PRIMARY5)): the caption "
                                  "cut with \"...\" in the box shows whole here"),
                   QPoint(20, 20), 0);
    return hint;
});

HARLOCK_GALLERY_PAGE("Bars", "SQL assistant container docked at the bottom", [] {
    MainFormFixture f = BuildMainForm();
    auto* panel = new QPlainTextEdit;
    panel->setObjectName("paAssistant");
    panel->setPlainText("EMPLOYEE\n  EMP_NO INTEGER\n  FIRST_NAME VARCHAR(15)\n  LAST_NAME VARCHAR(20)");
    panel->setFixedHeight(90);
    auto* container = f.Manager->AddItem<TBarControlContainerItem>("bccSQLAssistant");
    container->SetHostedControl(panel);
    TBar* bar = f.Manager->AddBar("SQLAssistantBar", "SQL Assistant", f.Bottom, 1, 0);
    bar->SetWholeRow(true);
    // Rules out the left and right docks and the undocked state for this bar.
    bar->SetNotDocking(TBarNotDocking(dsLeftFlag | dsRightFlag | dsNoneFlag));
    // The container reaches the bar only through this link; adding the item to the manager does
    // not place it anywhere.
    bar->ItemLinks().Add(container);
    return f.Form;
});

HARLOCK_GALLERY_PAGE("MDI", "free-window style: the main window as a strip of its docks", [] {
    MainFormFixture f = BuildMainForm();
    f.Area->hide();
    f.Status->hide();
    f.Manager->DockBar(f.Manager->BarByName("ObjectsBar"), f.Main, 0, 2);
    f.Form->show();
    f.Form->layout()->activate();
    // The height is the sum of the menu and the two docks, with the area and status bar hidden. It
    // can be read only after ObjectsBar has moved and the layout has run, or the heights would be
    // those of the former arrangement.
    f.Form->resize(900, f.Menu->height() + f.Main->height() + f.Bottom->height());
    return f.Form;
});
