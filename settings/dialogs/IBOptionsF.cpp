/*
 * Extends the base options dialog with the checks and page lookup of this application, and makes
 * the dialog available to the rest of the program. InstallOptionsDialog registers a creator that
 * runs the dialog modally and a hook that puts the configured shortcuts on action lists;
 * RemoveOptionsDialog takes both back. The dialog edits the settings object from CreateSettings,
 * while the shortcut hook reads the one from GetAppSettings.
 */
#include "settings/dialogs/IBOptionsF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/BaseOptions.h"
#include "settings/GlobalShortcuts.h"
#include "settings/IBOptions.h"
#include "shell/BaseF.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QBoxLayout>
#include <QHash>

namespace harlock {

namespace {

QString Loc(const char* id, const char* text)
{
    return LocalizeMessage(QString::fromLatin1(id), QString::fromUtf8(text));
}

} // namespace

TfmIBOptions::TfmIBOptions(QWidget* parent) : TfmBaseOptions(parent)
{
    setObjectName(QStringLiteral("fmIBOptions"));
}

// The returned pointer owns the object and deletes it, so NewAppSettings has to hand over an
// object nobody else owns.
std::unique_ptr<TBaseAppSettings> TfmIBOptions::CreateSettings()
{
    return std::unique_ptr<TBaseAppSettings>(NewAppSettings());
}

void TfmIBOptions::BuildPages()
{
    // Has to come first: the pages, chShowConnectedDBs and the settings used below are set up by
    // the base class.
    TfmBaseOptions::BuildPages();
    TBaseAppSettings* s = FSettings.get();
    // Both lambdas fetch their group anew at each call and return a reference into it, so a check
    // reads and writes the setting itself. They hold the raw settings pointer, which must
    // therefore outlive the checks, and the casts rely on CreateSettings supplying the matching
    // type.
    auto conf = [s]() -> TIBConfirmations& { return *static_cast<TIBConfirmations*>(s->GetConfirmations()); };
    auto tools = [s]() -> TIBToolOptions& { return *static_cast<TIBToolOptions*>(s->GetTools()); };

    // "Tools" opens a level only over the tool pages below it; while it stands alone it is
    // a plain category.
    tsTools->SetTag(4000);
    chSuccess->show();
    chShowLibraryWarnings = AddCheck(tsConfirmations, QStringLiteral("chShowLibraryWarnings"),
                                     Loc("sShowLibraryWarnings", "Show client library warnings"),
                                     [conf]() -> bool& { return conf().LibraryWarning; });
    chShowRefreshWarnings = AddCheck(tsConfirmations, QStringLiteral("chShowRefreshWarnings"),
                                     Loc("sShowRefreshWarnings", "Show refresh database warnings"),
                                     [conf]() -> bool& { return conf().RefreshWarning; });
    chShowNONEConnectionWarnings = AddCheck(tsConfirmations, QStringLiteral("chShowNONEConnectionWarnings"),
                                            Loc("sShowNONEConnectionWarnings", "Show NONE charset connection warnings"),
                                            [conf]() -> bool& { return conf().NONECharsetWarning; });
    chShowConnectedServices = AddCheck(tsTools, QStringLiteral("chShowConnectedServices"),
                                       Loc("sShowConnectedServices", "Show only connected databases for services"),
                                       [tools]() -> bool& { return tools().ShowConnectedSrvs; });
    // Right below the database list box of the base page.
    if (auto* box = qobject_cast<QBoxLayout*>(tsTools->layout())) {
        // The check is taken out before the anchor's position is looked up, so its old place
        // cannot distort the index. With chShowConnectedDBs at 3 it goes in at 4.
        box->removeWidget(chShowConnectedServices);
        box->insertWidget(box->indexOf(chShowConnectedDBs) + 1, chShowConnectedServices);
    }
}

// Takes the call and changes nothing, whatever the category.
void TfmIBOptions::ResetExtraCategory(int categoryId)
{
    Q_UNUSED(categoryId);
}

// Maps a kind number to the object name of its page. Several kinds may share one page, for example
// 2 and 33 both give tsObjEditors; an unknown kind gives an empty string. The table is built once,
// at the first call.
QString TfmIBOptions::PageNameForKind(int kind)
{
    static const QHash<int, QString> pages = [] {
        QHash<int, QString> map{
            {1, QStringLiteral("tsTableEditor")},  {10, QStringLiteral("tsSQLEditor")},
            {11, QStringLiteral("tsSQLScript")},   {12, QStringLiteral("tsQueryBuilder")},
            {13, QStringLiteral("tsSQLMonitor")},  {20, QStringLiteral("tsVDD")},
            {1001, QStringLiteral("tsGrid")},      {25, QStringLiteral("tsDatabaseMonitor")},
            {46, QStringLiteral("tsDependencies")},
        };
        for (int code : {2, 33, 38, 42, 48, 51, 87, 91})
            map.insert(code, QStringLiteral("tsObjEditors"));
        for (int code : {8, 30, 39, 77})
            map.insert(code, QStringLiteral("tsVisualModeEditors"));
        return map;
    }();
    return pages.value(kind);
}

// Looks for the mapped page by object name and accepts it only while its tab is visible. An
// unmapped kind, or a hidden or absent page, is left to the base class.
int TfmIBOptions::GetPageIndexForKind(int kind) const
{
    const QString name = PageNameForKind(kind);
    if (!name.isEmpty())
        for (int i = 0; i < pcPages->PageCount(); ++i)
            if (pcPages->Page(i)->objectName() == name && pcPages->Page(i)->TabVisible())
                return i;
    return TfmBaseOptions::GetPageIndexForKind(kind);
}

bool ShowEnvironmentOptions(int kind)
{
    std::unique_ptr<TfmIBOptions> dialog(CreateForm<TfmIBOptions>());
    return dialog->ShowForKind(kind);
}

// Actions are matched to shortcuts by object name. An action with no entry keeps the shortcut it
// has, and nothing happens while the list or the settings are absent.
void ApplyGlobalShortcutsFromSettings(TActionList* list)
{
    TIBAppSettings* settings = GetAppSettings();
    if (!list || !settings || !settings->GetPreferences())
        return;
    TGlobalShortcuts* shortcuts = settings->GetPreferences()->GetGlobalShortCuts();
    if (!shortcuts)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        TAction* action = list->Action(i);
        if (!action)
            continue;
        if (TGlobalShortCut* shortcut = shortcuts->FindByActionName(action->objectName()))
            action->SetShortCut(shortcut->GetShortCut());
    }
}

void InstallOptionsDialog()
{
    // The creator reports through its result instead of returning a new form: the owner stands for
    // an accepted dialog, null for a cancelled one. The owner's dynamic "Page" property chooses
    // the page; if it is unset or not a number, -1 is passed.
    RegisterFormCreator(creators::kShowOptionsDialog, [](QObject* owner) -> QObject* {
        bool known = false;
        const int kind = owner ? owner->property("Page").toInt(&known) : -1;
        return ShowEnvironmentOptions(known ? kind : -1) ? owner : nullptr;
    });
    BaseFormHooks().ApplyGlobalShortcutsToList = ApplyGlobalShortcutsFromSettings;
}

void RemoveOptionsDialog()
{
    UnregisterFormCreator(creators::kShowOptionsDialog);
    BaseFormHooks().ApplyGlobalShortcutsToList = nullptr;
}

} // namespace harlock
