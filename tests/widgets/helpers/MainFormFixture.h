/*
 * Builds a form with its image list, actions, bar manager, dock controls, status bar and MDI area,
 * and returns plain pointers to them in a struct. BuildMainForm works in stages: it creates the
 * objects, hands the visible ones to the align layout, adds the categories, then fills menus and
 * bars between BeginUpdate and EndUpdate. AddButton serves the last stage and needs Actions and
 * Manager to be set already. The category numbers from AddCategory tie each new bar item to its
 * group.
 */
#pragma once
// A form shaped like the main window: five dock sites, a main menu converted from a menu
// bar, the standard and tools bars, and the windows bar at the bottom. Used by the tests,
// the gallery and the benchmark.

#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/AlignLayout.h"
#include "widgets/core/ImageLists.h"
#include "widgets/core/StatusBar.h"

#include <QMdiArea>
#include <QMenuBar>

namespace harlock::testing {

// Plain pointers with no destructor: a copy of the struct points at the same objects, and letting
// one go out of scope frees nothing.
struct MainFormFixture {
    QWidget* Form = nullptr;
    TBarManager* Manager = nullptr;
    TImageList* Images = nullptr;
    TActionList* Actions = nullptr;
    TBarDockControl* Menu = nullptr;
    TBarDockControl* Main = nullptr;
    TBarDockControl* Left = nullptr;
    TBarDockControl* Right = nullptr;
    TBarDockControl* Bottom = nullptr;
    QMdiArea* Area = nullptr;
    TStatusBar* Status = nullptr;
};

// Makes an action and a bar button that share one name with different prefixes: "OpenScript" gives
// the action aOpenScript and the button bbOpenScript. Caption, shortcut and image are given to the
// action, and the button gets them through SetAction.
inline TBarButton* AddButton(MainFormFixture& f, int category, const QString& name, const QString& caption,
                             int image, TShortCut key = scNone)
{
    TAction* action = f.Actions->Add(QStringLiteral("a") + name, caption, key, image);
    // The hint is the caption without its mnemonic marks, so "E&xit" would give "Exit". The copy
    // is needed because remove changes the string in place.
    action->SetHint(QString(caption).remove(QLatin1Char('&')));
    auto* button = f.Manager->AddItem<TBarButton>(QStringLiteral("bb") + name, category);
    button->SetAction(action);
    return button;
}

// Builds the form (owned by the caller through Form).
inline MainFormFixture BuildMainForm(QWidget* parent = nullptr)
{
    MainFormFixture f;
    f.Form = new QWidget(parent);
    f.Form->setObjectName(QStringLiteral("frmMain"));
    f.Form->setWindowTitle(QStringLiteral("Harlock"));
    f.Form->resize(900, 600);
    auto* layout = new TAlignLayout(f.Form);
    f.Images = CreateMenuImages(f.Form);
    f.Actions = new TActionList(f.Form, QStringLiteral("alMain"));
    f.Manager = new TBarManager(f.Form, QStringLiteral("bmMain"));
    f.Manager->SetImages(f.Images);
    f.Menu = new TBarDockControl(f.Manager, f.Form, QStringLiteral("dcMenu"), dsTop);
    f.Main = new TBarDockControl(f.Manager, f.Form, QStringLiteral("dcMain"), dsTop);
    f.Left = new TBarDockControl(f.Manager, f.Form, QStringLiteral("dcLeft"), dsLeft);
    f.Right = new TBarDockControl(f.Manager, f.Form, QStringLiteral("dcRight"), dsRight);
    f.Bottom = new TBarDockControl(f.Manager, f.Form, QStringLiteral("dcBottom"), dsBottom);
    f.Status = new TStatusBar(f.Form, QStringLiteral("sbMain"));
    // The three panels take 170 + 90 + 200 = 460 of the form's 900 pixels.
    f.Status->SetPanelWidths({170, 90, 200});
    f.Status->SetPanelText(0, QStringLiteral("Ready"));
    f.Status->resize(900, 22);
    f.Area = new QMdiArea(f.Form);
    f.Area->setObjectName(QStringLiteral("MDIClient"));
    // Two controls share alTop and two share alBottom, so the alignment value does not tell them
    // apart. Keep the order of these calls when adding a control.
    layout->AddControl(f.Menu, alTop);
    layout->AddControl(f.Main, alTop);
    layout->AddControl(f.Status, alBottom);
    layout->AddControl(f.Bottom, alBottom);
    layout->AddControl(f.Left, alLeft);
    layout->AddControl(f.Right, alRight);
    layout->AddControl(f.Area, alClient);

    const int file = f.Manager->AddCategory(QStringLiteral("File"));
    const int db = f.Manager->AddCategory(QStringLiteral("Database"));
    const int tools = f.Manager->AddCategory(QStringLiteral("Tools"));
    const int windows = f.Manager->AddCategory(QStringLiteral("Windows"));
    const int menus = f.Manager->AddCategory(QStringLiteral("Menus"));
    // Paired with the EndUpdate before the return. An early return added between the two would
    // leave the manager in its update state.
    f.Manager->BeginUpdate();

    // The main menu, converted from a menu bar.
    QMenuBar menuBar;
    // The menu bar is a local without a parent, so it and its menus are destroyed when this
    // function returns. It serves as input for the conversion below. The entries get object names
    // here, the separator does not.
    QMenu* fileMenu = menuBar.addMenu(QStringLiteral("&File"));
    fileMenu->menuAction()->setObjectName(QStringLiteral("miFile"));
    fileMenu->addAction(QStringLiteral("&New SQL Script"))->setObjectName(QStringLiteral("miNewScript"));
    fileMenu->addAction(QStringLiteral("&Open..."))->setObjectName(QStringLiteral("miOpen"));
    fileMenu->addSeparator();
    fileMenu->addAction(QStringLiteral("E&xit"))->setObjectName(QStringLiteral("miExit"));
    QMenu* dbMenu = menuBar.addMenu(QStringLiteral("&Database"));
    dbMenu->menuAction()->setObjectName(QStringLiteral("miDatabase"));
    dbMenu->addAction(QStringLiteral("&Register Database..."))->setObjectName(QStringLiteral("miRegister"));
    dbMenu->addAction(QStringLiteral("&Connect to Database"))->setObjectName(QStringLiteral("miConnect"));
    QMenu* viewMenu = menuBar.addMenu(QStringLiteral("&View"));
    viewMenu->menuAction()->setObjectName(QStringLiteral("miView"));
    QMenu* toolbars = viewMenu->addMenu(QStringLiteral("&Toolbars"));
    toolbars->menuAction()->setObjectName(QStringLiteral("miToolbars"));
    toolbars->addAction(QStringLiteral("&Standard"))->setObjectName(QStringLiteral("miStandardBar"));
    menuBar.addMenu(QStringLiteral("&Windows"))->menuAction()->setObjectName(QStringLiteral("miWindows"));
    // Runs once the menus are complete, as entries added to the menu bar later would not be there
    // to convert.
    f.Manager->ConvertMainMenuToBars(&menuBar, f.Menu, menus);
    // The numbers held in file, db, tools and windows are still used below, so this move must
    // leave those four as they were. They were all added before Menus.
    f.Manager->MoveCategoryToEnd(QStringLiteral("Menus"));

    TBar* standard = f.Manager->AddBar(QStringLiteral("StandardBar"), QStringLiteral("Standard"), f.Main, 0, 0);
    // The last argument is a ready TShortCut number. Where it is left out, as for OpenScript, the
    // action gets scNone.
    standard->ItemLinks().Add(AddButton(f, file, "NewSQLScript", "New SQL Script", 73, 0x2078));
    standard->ItemLinks().Add(AddButton(f, file, "OpenScript", "Open Script", 1));
    standard->ItemLinks().Add(AddButton(f, db, "RegisterDB", "Register Database", 4, 0xA052), true);
    standard->ItemLinks().Add(AddButton(f, db, "ConnectToDb", "Connect to Database", 4, 0x6043));
    standard->ItemLinks().Add(AddButton(f, db, "DisconnectFromDB", "Disconnect from Database", 99, 0x6044));
    auto* find = f.Manager->AddItem<TBarEdit>(QStringLiteral("beFind"), tools);
    find->SetCaption(QStringLiteral("Find:"));
    find->SetShowCaption(true);
    find->SetWidth(120);
    standard->ItemLinks().Add(find, true);

    // Goes to the same dock control as StandardBar. The two placements differ in the last number
    // alone, 0 there and 1 here.
    TBar* toolsBar = f.Manager->AddBar(QStringLiteral("ToolsBar"), QStringLiteral("Tools"), f.Main, 0, 1);
    toolsBar->ItemLinks().Add(AddButton(f, tools, "SQLEditor", "SQL Editor", 49, 0x7B));
    toolsBar->ItemLinks().Add(AddButton(f, tools, "SQLMonitor", "SQL Monitor", 6, 0x604D));
    toolsBar->ItemLinks().Add(AddButton(f, tools, "QueryBuilder", "Query Builder", 26));
    auto* combo = f.Manager->AddItem<TBarCombo>(QStringLiteral("bcDatabases"), db);
    combo->AddImageItem(QStringLiteral("employee.fdb"), 4);
    combo->AddImageItem(QStringLiteral("orders.fdb"), 99);
    combo->SetWidth(130);
    toolsBar->ItemLinks().Add(combo, true);

    TBar* objects = f.Manager->AddBar(QStringLiteral("ObjectsBar"), QStringLiteral("Objects"), f.Left, 0, 0);
    // The image number is also part of the name, giving bbObj13, bbObj144 and so on. A number
    // listed twice would produce two items with the same name.
    for (int kindImage : {13, 144, 142, 179, 180})
        objects->ItemLinks().Add(AddButton(f, db, QStringLiteral("Obj%1").arg(kindImage), QStringLiteral("Object"), kindImage));

    TBar* windowsBar = f.Manager->AddBar(QStringLiteral("WindowsBar"), QStringLiteral("Windows"), f.Bottom, 0, 0);
    windowsBar->SetWholeRow(true);
    // These buttons have no action, so caption and image are set on the item itself. Names count
    // from 0 and captions from 1: bbWindow0 reads "SQL Editor 1". All three share group index 10.
    for (int i = 0; i < 3; ++i) {
        auto* w = f.Manager->AddItem<TBarButton>(QStringLiteral("bbWindow%1").arg(i), windows);
        w->SetCaption(QStringLiteral("SQL Editor %1").arg(i + 1));
        w->SetImageIndex(49);
        w->SetGroupIndex(10);
        windowsBar->ItemLinks().Add(w);
    }
    windowsBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    f.Manager->EndUpdate();
    return f;
}

} // namespace harlock::testing
