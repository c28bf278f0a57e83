// Gallery pages of the environment options dialog, one per page.
#include "tests/gallery/Gallery.h"

#include "settingsdialogs/AddLangF.h"
#include "settingsdialogs/IBOptionsF.h"
#include "widgets/editors/Editors.h"

#include <QLineEdit>
#include "settingsdialogs/ShortCutEditF.h"
#include "shell/TolvBaseF.h"
#include "widgets/pages/PageControl.h"

using namespace harlock;

namespace {

// Opens the environment options dialog on a page given by the object name of its sheet, with one
// gallery entry per page, and adds entries for the add-language and shortcut dialogs. The controls
// are loaded before a page is selected. Sheet names are plain strings that the compiler cannot
// check: if none matches, the dialog simply stays on the page it opened with, and the entry shows
// the wrong page without an error.
QWidget* OptionsAt(const char* page)
{
    auto* dialog = CreateForm<TfmIBOptions>();
    dialog->LoadControls();
    // The search goes through nested children too, so a sheet is found at any depth, but its type
    // must be TTabSheet as well as its name matching.
    if (auto* sheet = dialog->findChild<TTabSheet*>(QString::fromLatin1(page)))
        dialog->SelectPage(sheet);
    return dialog;
}

// The second argument names the state in the gallery and the one in the lambda names the sheet; a
// renamed sheet has to be renamed here as well.
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "preferences", [] { return OptionsAt("tsPreferences"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "confirmations", [] { return OptionsAt("tsConfirmations"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "windows", [] { return OptionsAt("tsWindows"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "tools", [] { return OptionsAt("tsTools"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "search", [] { return OptionsAt("tsSearch"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "db-explorer", [] { return OptionsAt("tsDBExplorer"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "sql-assistant", [] { return OptionsAt("tsSQLAssistant"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "object-editors", [] { return OptionsAt("tsObjEditors"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "table-editor", [] { return OptionsAt("tsTableEditor"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "fonts", [] { return OptionsAt("tsFonts"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "grid", [] { return OptionsAt("tsGrid"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "data-options", [] { return OptionsAt("tsDataOptions"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "print-data", [] { return OptionsAt("tsPrintData"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "localization", [] { return OptionsAt("tsLocalization"); });
// Shows the dialog with both edits filled in. The path is sample text, and this entry creates no
// such file.
HARLOCK_GALLERY_PAGE("AddLanguage", "filled", [] {
    auto* dialog = CreateForm<TfmAddLang>();
    dialog->setWindowTitle(QStringLiteral("Add Language"));
    dialog->edLangName->setText(QStringLiteral("Deutsch"));
    dialog->edLangFile->setText(QStringLiteral("/opt/harlock/Languages/german.lng"));
    return dialog;
});
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "global-shortcuts", [] { return OptionsAt("tsGlobalShortcuts"); });
HARLOCK_GALLERY_PAGE("ShortCutEdit", "ctrl-shift-f5", [] {
    auto* dialog = CreateForm<TfmShortCutEdit>();
    // The text is turned into a shortcut value first, so the dialog has to split it again into
    // Ctrl, Shift and F5; the page shows that this works for two modifiers and a function key.
    dialog->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+Shift+F5")));
    return dialog;
});
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "visual-mode-editors", [] { return OptionsAt("tsVisualModeEditors"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "sql-monitor", [] { return OptionsAt("tsSQLMonitor"); });

HARLOCK_GALLERY_PAGE("EnvironmentOptions", "sql-editor", [] { return OptionsAt("tsSQLEditor"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "sql-script", [] { return OptionsAt("tsSQLScript"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "query-builder", [] { return OptionsAt("tsQueryBuilder"); });
// State and sheet names need not resemble each other: this one opens tsQBStyle, as
// visual-database-designer below opens tsVDD.
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "qb-style-palette", [] { return OptionsAt("tsQBStyle"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "visual-database-designer", [] { return OptionsAt("tsVDD"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "extract-database", [] { return OptionsAt("tsExtractDatabase"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "print-metadata", [] { return OptionsAt("tsPrintMetadata"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "database-monitor", [] { return OptionsAt("tsDatabaseMonitor"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "dependencies", [] { return OptionsAt("tsDependencies"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "data-export", [] { return OptionsAt("tsDataExport"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "color-formats", [] { return OptionsAt("tsColorFormats"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "grid-advanced", [] { return OptionsAt("tsGridAdvanced"); });
HARLOCK_GALLERY_PAGE("EnvironmentOptions", "column-options", [] { return OptionsAt("tsColumnOptions"); });

} // namespace
