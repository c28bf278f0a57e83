// Gallery page of the localization editor.
#include "tests/gallery/Gallery.h"

#include "dataview/editors/MemoEditFm.h"
#include "settingsdialogs/LocalF.h"
#include "shell/TolvBaseF.h"

using namespace harlock;

namespace {

HARLOCK_GALLERY_PAGE("FormLocalize", "modified-section", [] {
    auto* editor = CreateForm<TfmFormLocalize>();
    // Its own texts: the window and its memo frame are listed.
    editor->SetTarget(editor);
    editor->frmMemo->SetText(QStringLiteral("Caption=Localization Editor\n"
                                            "aSave.Caption=Save\n"
                                            "aSave.Hint=Save the section\n"
                                            "in the language file\n"
                                            "aFind.Caption=Find"));
    editor->frmMemo->SetModified(true);
    editor->aSave->setEnabled(true);
    return editor;
});

} // namespace
