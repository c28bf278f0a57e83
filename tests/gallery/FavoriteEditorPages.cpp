// The favourite editor: a new favourite kept in the registry, an existing one kept in the
// database, and a new one without a name (OK disabled).

#include "tests/gallery/Gallery.h"

#include "explorer/FavoriteEditorF.h"
#include "shell/TolvBaseF.h"

#include <QComboBox>
#include <QLineEdit>

using namespace harlock;

HARLOCK_GALLERY_PAGE("FavoriteEditor", "new-registry", [] {
    auto* dialog = CreateForm<TfmFavoriteEditor>(nullptr);
    dialog->Setup(nullptr, QStringLiteral("Monthly totals"),
                  QStringLiteral("select extract(month from ORDER_DATE), sum(AMOUNT)\n"
                                 "from ORDERS\ngroup by 1"),
                  -2);
    return dialog;
});

HARLOCK_GALLERY_PAGE("FavoriteEditor", "edit-database", [] {
    auto* dialog = CreateForm<TfmFavoriteEditor>(nullptr);
    dialog->Setup(nullptr, QStringLiteral("Open orders"),
                  QStringLiteral("select * from ORDERS where SHIPPED is null"), 7);
    return dialog;
});

HARLOCK_GALLERY_PAGE("FavoriteEditor", "no-name", [] {
    auto* dialog = CreateForm<TfmFavoriteEditor>(nullptr);
    dialog->Setup(nullptr, {}, QStringLiteral("select 1 from RDB$DATABASE"), -2);
    return dialog;
});
