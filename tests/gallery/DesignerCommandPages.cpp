// Gallery pages of the designer's editing commands: the window with its tool bars (the
// alignment palette among them), the shared colour dialog, the page options dialog, the
// table, relation, view and page popups and the page popup's Style sub-menu.
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "designer/diagram/vDBDTables.h"
#include "designer/window/VDBDF.h"
#include "designer/window/vDBDOptionsF.h"
#include "metamodel/servers/NodeKinds.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "tests/designer/FakeHost.h"
#include "tests/gallery/Gallery.h"
#include "widgets/bars/BarManager.h"

#include <QColorDialog>
#include <QMenu>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Builds a designer window on a fake host with three related tables, and derives the pages from
// it: the window itself, two dialogs and five popup menus. Window does the common setup; the popup
// helpers select an object, build the matching menu and turn it into a window of its own. The
// pages that show a menu or dialog return only that widget, while the designer window behind it
// stays alive to serve it.
TfmVDBD* Window()
{
    if (!dmImages()) {
        static const auto images = std::make_unique<TdmImages>();
    }
    auto* window = CreateForm<TfmVDBD>();
    window->resize(1100, 700);
    static TFakeHost host;
    host.InstallLists(*window->Model());
    host.Install(*window->Model());
    vDBDLoadEntityPictures(*window->Model()->ModelOptions());
    auto* options = qobject_cast<TvDBDModelOptions*>(window->Model()->CurrentPage()->Options());
    options->SetSnapToGrid(false);
    window->PlaceTables({"CUSTOMERS", "ORDERS", "ORDER_LINES"}, QPoint(30, 40));
    return window;
}

QWidget* Popup(bool relation)
{
    TfmVDBD* window = Window();
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    TvDBDFloatObject* object = model->FindTable(page, "CUSTOMERS");
    // Walks all objects and keeps the last relation found. With no relation on the page, object
    // would remain the CUSTOMERS table.
    if (relation)
        for (int i = 0; i < page->AllObjects().Count(); ++i)
            if (auto* r = qobject_cast<TvDBDBaseRelation*>(page->AllObjects()[i]))
                object = r;
    page->ClearSelection();
    page->Select(object);
    // No right click happens here, so the object the menu is for is set by hand before Build.
    model->PopupObject = object;
    TBarPopupMenu* popup = relation ? model->RelationPopupMenu : model->TablePopupMenu;
    QMenu* menu = popup->Build();
    // Reparenting cuts the menu loose from its owner and makes it a top-level popup. It is not
    // opened through popup(), so it has to be sized explicitly.
    menu->setParent(nullptr, Qt::Popup);
    menu->adjustSize();
    return menu;
}

QWidget* Shown(QMenu* menu)
{
    menu->setParent(nullptr, Qt::Popup);
    menu->adjustSize();
    return menu;
}

QWidget* ViewPopup()
{
    TfmVDBD* window = Window();
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    // The view goes at y 260, below the row of tables at y 40, and is then looked up by name
    // because the popup needs the object itself.
    window->PlaceObjects({{nkView, "V_BIG_ORDERS"}}, QPoint(30, 260));
    TvDBDFloatObject* view = model->FindView(page, "V_BIG_ORDERS");
    page->ClearSelection();
    page->Select(view);
    model->PopupObject = view;
    return Shown(model->ViewPopupMenu->Build());
}

QWidget* PagePopup(bool style)
{
    TfmVDBD* window = Window();
    QMenu* menu = window->Model()->PagePopupMenu->Build();
    if (!style)
        return Shown(menu);
    // The Style sub-menu is never opened by a user here, so Rebuild fills it before its menu is
    // taken.
    TBarSubItem* sub = window->PageSubMenu("bsiStyle");
    sub->Rebuild();
    return Shown(sub->Menu());
}

} // namespace

HARLOCK_GALLERY_PAGE("DesignerCommands", "window-with-tool-bars-and-alignment-palette", [] {
    TfmVDBD* window = Window();
    TvDBDCustomModelPage* page = window->Model()->CurrentPage();
    page->SelectAll();
    // With all boxes selected, the style controls are refreshed directly to match the new
    // selection.
    window->UpdateStyleControls();
    return static_cast<QWidget*>(window);
});
HARLOCK_GALLERY_PAGE("DesignerCommands", "shared-colour-dialog", [] {
    TfmVDBD* window = Window();
    // The page returns only the dialog, so the window has to be shown here.
    window->show();
    QColorDialog* dialog = window->PrepareColorDialog(TfmVDBD::ctBrushColor);
    return static_cast<QWidget*>(dialog);
});
HARLOCK_GALLERY_PAGE("DesignerCommands", "page-options-dialog", [] {
    TfmVDBD* window = Window();
    // Qt takes a single & in a caption as a shortcut mark; doubled, it is drawn as one.
    window->Model()->CurrentPage()->SetName("Sales && Orders");
    auto* dialog = CreateForm<TfmVDBDVisualOptions>();
    dialog->SetModel(window->Model());
    return static_cast<QWidget*>(dialog);
});
HARLOCK_GALLERY_PAGE("DesignerCommands", "table-popup", [] { return Popup(false); });
HARLOCK_GALLERY_PAGE("DesignerCommands", "relation-popup", [] { return Popup(true); });
HARLOCK_GALLERY_PAGE("DesignerCommands", "view-popup", [] { return ViewPopup(); });
HARLOCK_GALLERY_PAGE("DesignerCommands", "page-popup", [] { return PagePopup(false); });
HARLOCK_GALLERY_PAGE("DesignerCommands", "page-popup-style-sub-menu", [] { return PagePopup(true); });
