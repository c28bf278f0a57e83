// Gallery pages of the editor options dialog, one per page, and of the keyboard templates.
#include "tests/gallery/Gallery.h"

#include "settings/IBOptions.h"
#include "settingsdialogs/BaseEditorOptionsF.h"
#include "settingsdialogs/AutoReplaceFm.h"
#include "settingsdialogs/KeyMappingFm.h"
#include "settingsdialogs/KeyTemplateF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditorLook.h"
#include "widgets/pages/PageControl.h"

#include <QListWidget>
#include <QTreeWidget>

using namespace harlock;

namespace {

// A private store with the default key templates and spell checking words.
void Seed()
{
    // The pointer doubles as the "already seeded" mark: the first page to call builds the store,
    // later calls return at once, so the pages of one run share it.
    static gallery::TGalleryFolder* dir = nullptr;
    if (dir)
        return;
    dir = new gallery::TGalleryFolder;
    // Set ahead of the settings calls below, so that they work on the file in the gallery folder.
    qputenv("HARLOCK_REGISTRY_FILE", dir->filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    InstallEditorStyleDefaults();
    TIBAppSettings* settings = GetAppSettings() ? GetAppSettings() : CreateAppSettings();
    settings->Save();
    settings->ResetKeyTemplates();
    settings->GetEditor()->AutoCorrection.ResetStoredDefaults();
    // Loading comes last, so that the settings in memory follow the defaults the two resets have
    // just stored.
    settings->Load();
}

QWidget* EditorOptionsAt(const char* page)
{
    Seed();
    auto* dialog = CreateForm<TfmBaseEditorOptions>();
    dialog->Editor()->Colors.SetDefaults();
    dialog->LoadPages();
    // Pages are found by object name; with an unknown name the dialog simply stays on the page it
    // opened with.
    if (auto* sheet = dialog->findChild<TTabSheet*>(QString::fromLatin1(page)))
        dialog->SelectPage(sheet);
    return dialog;
}

HARLOCK_GALLERY_PAGE("EditorOptions", "general", [] { return EditorOptionsAt("tsGeneral"); });
HARLOCK_GALLERY_PAGE("EditorOptions", "display", [] { return EditorOptionsAt("tsDisplay"); });
HARLOCK_GALLERY_PAGE("EditorOptions", "highlight", [] {
    // The cast holds because EditorOptionsAt creates a TfmBaseEditorOptions and only returns it as
    // a QWidget.
    auto* dialog = static_cast<TfmBaseEditorOptions*>(EditorOptionsAt("tsHighlight"));
    // Rows count from 0, so this is the fourth element.
    dialog->lbElements->setCurrentRow(3);
    return static_cast<QWidget*>(dialog);
});
// The sample's gutter with the breakpoint picture and its line colours.
HARLOCK_GALLERY_PAGE("EditorOptions", "highlight-breakpoint", [] {
    auto* dialog = static_cast<TfmBaseEditorOptions*>(EditorOptionsAt("tsHighlight"));
    const QList<QListWidgetItem*> found = dialog->lbElements->findItems(QStringLiteral("Breakpoint"), Qt::MatchExactly);
    // With no element of exactly that name the current row stays as it was.
    if (!found.isEmpty())
        dialog->lbElements->setCurrentItem(found.front());
    return static_cast<QWidget*>(dialog);
});
HARLOCK_GALLERY_PAGE("EditorOptions", "quick-code", [] { return EditorOptionsAt("tsQuickCode"); });
HARLOCK_GALLERY_PAGE("EditorOptions", "sql-formatter", [] { return EditorOptionsAt("tsFormatter"); });
HARLOCK_GALLERY_PAGE("EditorOptions", "sql-words", [] { return EditorOptionsAt("tsSQLWords"); });
HARLOCK_GALLERY_PAGE("EditorOptions", "key-mapping", [] {
    auto* dialog = static_cast<TfmBaseEditorOptions*>(EditorOptionsAt("tsKeyMapping"));
    // The key mapping sheet is already selected here, so the focused command is on view.
    dialog->frKeyMapping->FocusCommand(1011);
    return static_cast<QWidget*>(dialog);
});
HARLOCK_GALLERY_PAGE("EditorOptions", "spell-checking", [] {
    auto* dialog = static_cast<TfmBaseEditorOptions*>(EditorOptionsAt("tsSpellChecking"));
    dialog->frAutoReplace->SelectSubstitution(0);
    return static_cast<QWidget*>(dialog);
});
HARLOCK_GALLERY_PAGE("KeyboardTemplates", "defaults", [] {
    // This dialog does not go through EditorOptionsAt, so it has to seed the store itself before
    // LoadTemplates.
    Seed();
    auto* dialog = CreateForm<TfmKeyTemplate>();
    dialog->LoadTemplates();
    return dialog;
});

} // namespace
