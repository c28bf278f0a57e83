// The import's loading window, with a short path and a long one shortened in the middle.
#include "dataio/controls/fuSorrel3Loading.h"
#include "tests/gallery/Gallery.h"

using namespace harlock;

HARLOCK_GALLERY_PAGE("ImportLoading", "short-path", [] {
    auto* window = new TfmSorrel3Loading;
    window->SetText(QStringLiteral("/data/items.csv"));
    return window;
});

HARLOCK_GALLERY_PAGE("ImportLoading", "long-path", [] {
    auto* window = new TfmSorrel3Loading;
    window->SetText(QStringLiteral("/home/someone/projects/customers/2026/december/exports/"
                                   "archive/incoming/items-final.csv"));
    return window;
});
