// Gallery pages of the designer window: tables placed in a row with their relations, in both
// notations, and the error pane listing an object the database lacks.
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "designer/window/VDBDF.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "tests/designer/FakeHost.h"
#include "tests/gallery/Gallery.h"

using namespace harlock;
using namespace harlock::testing;

namespace {

QWidget* DesignerWindow(TvdModelNotation notation, bool missing)
{
    if (!dmImages()) {
        static const auto images = std::make_unique<TdmImages>();
    }
    auto* window = CreateForm<TfmVDBD>();
    window->resize(1000, 620);
    static TFakeHost host;
    host.InstallLists(*window->Model());
    host.Install(*window->Model());
    vDBDLoadEntityPictures(*window->Model()->ModelOptions());
    auto* options = qobject_cast<TvDBDModelOptions*>(window->Model()->CurrentPage()->Options());
    options->SetSnapToGrid(false);
    options->SetDrawFKNames(true);
    options->SetNotation(notation);
    window->PlaceTables({"CUSTOMERS", "ORDERS", "ORDER_LINES"}, QPoint(30, 40));
    if (missing)
        window->PlaceTables({"ARCHIVED_ORDERS"}, QPoint(30, 260));
    return window;
}

} // namespace

HARLOCK_GALLERY_PAGE("DesignerWindow", "tables-in-a-row-idef1x", [] { return DesignerWindow(mnIDEF1x, false); });
HARLOCK_GALLERY_PAGE("DesignerWindow", "tables-in-a-row-ie-error-pane", [] { return DesignerWindow(mnIE, true); });
