// Gallery pages of the external tools dialogs and the program-language choice.
#include "tests/gallery/Gallery.h"

#include "foundation/util/CommonClasses.h"
#include "settingsdialogs/ExternalToolsF.h"
#include "settingsdialogs/SelectLangF.h"
#include "shell/TolvBaseF.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QLineEdit>
#include <QListWidget>

using namespace harlock;

namespace {

// Registers pictures of the external tools list, the dialog for a single tool and the language
// choice. Each factory creates its dialog, fills it with made-up data and returns it, so the state
// is complete before the window is shown and no later step is needed.
HARLOCK_GALLERY_PAGE("ExternalTools", "three-tools", [] {
    auto* dialog = CreateForm<TfmExternalTools>();
    auto* tools = new TExternalTools(dialog);
    const struct {
        const char* title;
        const char* program;
    } rows[] = {{"Text Editor", "/bin/sh"}, {"Compare Scripts", "/usr/bin/env"}, {"Gone Tool", "/nonexistent/tool"}};
    // The third program path is meant not to exist, so the list also holds a tool whose program is
    // missing.
    for (const auto& row : rows) {
        TExtTool* tool = tools->Items.Add();
        tool->Name = row.title;
        tool->ProgramFile = row.program;
    }
    dialog->LoadTools(tools);
    // Item 1 is the middle of three, with a neighbour on either side. The action updates follow
    // the focus change so that they work from this row.
    dialog->frmTools->tlItems->SetFocusedNode(dialog->frmTools->tlItems->Items(1));
    dialog->frmTools->UpdateActions();
    dialog->UpdateActions();
    return dialog;
});
HARLOCK_GALLERY_PAGE("ExternalTools", "empty", [] {
    auto* dialog = CreateForm<TfmExternalTools>();
    // A null collection stands for having no tools at all.
    dialog->LoadTools(nullptr);
    return dialog;
});
HARLOCK_GALLERY_PAGE("AddExtTool", "filled", [] {
    auto* dialog = CreateForm<TfmAddExtTool>();
    dialog->setWindowTitle(QStringLiteral("Edit External Tool Info"));
    // The parameters include a quoted name with a space, which has to stay one argument.
    dialog->SetInfo({QStringLiteral("Compare Scripts"), QStringLiteral("/home/user/scripts"),
                     QStringLiteral("--side-by-side \"old script.sql\" new.sql"), QStringLiteral("/usr/bin/env"),
                     TextToShortCut(QStringLiteral("Ctrl+Shift+F5"))});
    return dialog;
});
HARLOCK_GALLERY_PAGE("AddExtTool", "new-empty", [] {
    auto* dialog = CreateForm<TfmAddExtTool>();
    dialog->setWindowTitle(QStringLiteral("New External Tool"));
    return dialog;
});
HARLOCK_GALLERY_PAGE("SelectLanguage", "two-languages", [] {
    auto* dialog = CreateForm<TfmSelectLanguage>();
    auto* localization = new TAppLocalization(dialog);
    for (const char* name : {"Deutsch", "Polski"})
        localization->GetLanguages()->Add()->Name = name;
    // Set once both languages are in the list and before Fill is handed the object.
    localization->ActiveLanguage = 1;
    dialog->Fill(localization);
    return dialog;
});

} // namespace
