// Gallery pages of the diagram's boxes: tables, a view and their rows, in full and in
// names-only mode.
#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDComment.h"
#include "designer/diagram/vDBDRelations.h"
#include "shell/ImagesDm.h"
#include "tests/designer/FakeHost.h"
#include "tests/gallery/Gallery.h"

using namespace harlock;
using namespace harlock::testing;

namespace {

// Builds a design window with a small order model on one page and registers it as three gallery
// pages that differ in notation and names-only mode. Place creates one named box on a page; Boxes
// sets the page options, places the boxes through it, then adds the relations and a comment. The
// model is handed to the window last, when the page is complete. One image module and one fake
// host are shared by the windows built here.
template <typename T>
T* Place(TvDBDCustomModelPage* page, const QString& name, const QPoint& at)
{
    T* item = TvDBDFloatObject::New<T>(page, nullptr);
    item->BeginUpdate();
    item->SetName(name);
    item->MoveTo(at);
    item->SetVisible(true);
    item->EndUpdate();
    item->RefreshAttributes();
    return item;
}

TvDBDesignWindow* Boxes(bool namesOnly, TvdModelNotation notation = mnIDEF1x)
{
    // The images are created only when no instance exists yet, and the static keeps them alive for
    // pages built later.
    if (!dmImages()) {
        static const auto images = std::make_unique<TdmImages>();
    }
    auto* window = new TvDBDesignWindow;
    window->resize(900, 520);
    auto* model = new TvDBDHostModel(window);
    static TFakeHost host;
    host.Install(*model);
    auto* modelOptions = qobject_cast<TvDBDModelOptions*>(model->Options());
    vDBDLoadEntityPictures(*modelOptions);
    TvDBDCustomModelPage* page = model->NewPage();
    model->SetCurrentPage(page);
    auto* options = qobject_cast<TvDBDModelOptions*>(page->Options());
    options->SetSnapToGrid(false);
    options->SetDrawFKNames(true);
    options->SetNotation(notation);
    TvDBDTable* customers = Place<TvDBDTable>(page, QStringLiteral("CUSTOMERS"), {30, 30});
    TvDBDTable* orders = Place<TvDBDTable>(page, QStringLiteral("ORDERS"), {400, 30});
    TvDBDTable* lines = Place<TvDBDTable>(page, QStringLiteral("ORDER_LINES"), {400, 260});
    TvDBDView* view = Place<TvDBDView>(page, QStringLiteral("V_BIG_ORDERS"), {30, 300});
    // Relations are refreshed after the loop's three tables are on the page, because a relation
    // needs both of its ends there.
    for (TvDBDBaseTable* t : {customers, orders, lines})
        t->RefreshRelations();
    // A virtual relation from the view to the customers.
    model->CreateVirtualRelation = [](QObject*, QString&, const QString&, QString&, QString&,
                                      QString&, QString&) { return true; };
    // The callback set just above accepts at once and leaves its string arguments untouched, so
    // the relation is created without asking for input.
    vDBDCreateVirtualRelation(model, view, customers)->SetVisible(true);
    Place<TvDBDStoredProc>(page, QStringLiteral("ADD_ORDER"), {680, 30});
    Place<TvDBDStoredFunc>(page, QStringLiteral("ORDER_TOTAL"), {680, 180});
    auto* note = TvDBDFloatObject::New<TvDBDComment>(page, nullptr);
    note->BeginUpdate();
    note->Header->SetText(QStringLiteral("Orders are kept for ten years, then archived."));
    note->MoveTo(QPoint(300, 400));
    note->SetVisible(true);
    note->EndUpdate();
    note->Realign();
    page->Select(orders);
    // Switched on only after placing, so both modes start from the same box positions.
    options->SetShowOnlyNames(namesOnly);
    window->SetModel(model);
    return window;
}

} // namespace

HARLOCK_GALLERY_PAGE("DesignBoxes", "tables-and-view", [] { return Boxes(false); });
HARLOCK_GALLERY_PAGE("DesignBoxes", "names-only", [] { return Boxes(true); });
HARLOCK_GALLERY_PAGE("DesignBoxes", "ie-notation", [] { return Boxes(false, mnIE); });
