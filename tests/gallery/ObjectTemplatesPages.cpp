// Gallery pages of the object templates dialog: a name page, a body page and a trigger page.
#include "tests/gallery/Gallery.h"

#include "objeditors/ObjectTemplatesF.h"
#include "shell/TolvBaseF.h"
#include "widgets/pages/PageControl.h"

using namespace harlock;

namespace {

QWidget* TemplatesAt(const char* page)
{
    auto* dialog = CreateForm<TfmObjectTemplates>();
    if (auto* sheet = dialog->findChild<TTabSheet*>(QString::fromLatin1(page)))
        dialog->SelectPage(sheet);
    return dialog;
}

HARLOCK_GALLERY_PAGE("ObjectTemplates", "table-subobjects", [] { return TemplatesAt("tsTableSubobj"); });
HARLOCK_GALLERY_PAGE("ObjectTemplates", "table-triggers", [] { return TemplatesAt("tsTriggers"); });
HARLOCK_GALLERY_PAGE("ObjectTemplates", "select-body", [] { return TemplatesAt("tsSelect"); });

} // namespace
