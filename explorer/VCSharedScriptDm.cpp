#include "explorer/VCSharedScriptDm.h"

#include "foundation/locale/FormLocalizer.h"
#include "foundation/locale/LanguageSource.h"
#include "shell/BaseF.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Controls.h"

#include <QAction>

namespace harlock {

namespace {

const QString kScripts = QStringLiteral("Scripts");
const QString kChangeManagement = QStringLiteral("Change Management");
const QString kMainMenu = QStringLiteral("Main Menu");

} // namespace

IVersionControlProvider*& VersionControlProvider()
{
    static IVersionControlProvider* provider = nullptr;
    return provider;
}

TdmVCSharedScript::TdmVCSharedScript(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmVCSharedScript"));
    SetLocalizationOwner(this);
    FLocalizer = new TQFormLocalizer(this);
    aAddToVC = AddAction("aAddToVC", kScripts, "Add to Version Control", "Add to Version Control", true);
    aUpdateVC = AddAction("aUpdateVC", kScripts, "Update from Version Control", "Update from Version Control", true);
    aCommitVC = AddAction("aCommitVC", kScripts, "Commit to Version Control", "Commit to Version Control", true);
    aMerge = AddAction("aMerge", kScripts, "Merge...", "Merge", true);
    aResolve = AddAction("aResolve", kScripts, "Resolve...", "Resolve Conflicts", true);
    aCheckIn = AddAction("aCheckIn", kScripts, "Check In", "Check In");
    aCheckOut = AddAction("aCheckOut", kScripts, "Check Out", "Check Out");
    aGetLatestVersion = AddAction("aGetLatestVersion", kScripts, "Get Latest Version...", "Get Latest Version");
    aObjectHistory = AddAction("aObjectHistory", kScripts, "History", "History");
    aUndoCheckOut = AddAction("aUndoCheckOut", kScripts, "Undo Check Out", "Undo Check Out");
    DataModuleCreate();
}

void TdmVCSharedScript::DataModuleCreate()
{
    FLocalizer->SetSource(GlobalLanguageSource());
}

QAction* TdmVCSharedScript::AddAction(const char* name, const QString& category, const char* caption,
                                      const char* hint, bool hidden)
{
    auto* action = Named(name, new QAction(QString::fromUtf8(caption), this));
    action->setProperty("Category", category);
    if (hint)
        action->setToolTip(QString::fromUtf8(hint));
    action->setVisible(!hidden);
    FActions << action;
    return action;
}

QAction* TdmVCSharedScript::FindAction(const QString& name) const
{
    for (QAction* action : FActions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

TdmVCExplorerScript::TdmVCExplorerScript(QObject* owner) : TdmVCSharedScript(owner)
{
    setObjectName(QStringLiteral("dmVCExplorerScript"));
    aObjectHistory->setProperty("Category", kChangeManagement);
    aChangeManagement = AddAction("aChangeManagement", kChangeManagement, "Change Management", "Change Management");
    aUpdateToTag = AddAction("aUpdateToTag", kScripts, "Update to Tag...", nullptr, true);
    // The change-management commands, in their category, then again in the main menu
    // ("aMain" before the name); the repository options stay out of the menu.
    using T = TdmVCExplorerScript;
    const struct {
        QAction* T::*Own;
        QAction* T::*Main;
        const char* Name;
        const char* Caption;
        const char* Hint;
    } commands[] = {
        {nullptr, &T::aMainChangeManagement, "ChangeManagement", "Change Management",
         "Change Management"},
        {&T::aCreateTagWizard, &T::aMainCreateTagWizard, "CreateTagWizard",
         "Create Branch/Label/Tag...", "Create Branch/Label/Tag"},
        {&T::aCheckVC, &T::aMainCheckVC, "CheckVC", "Check Repository...",
         "Check Version Control Repository"},
        {&T::aVCGetScript, &T::aMainVCGetScript, "VCGetScript", "Get Change Script...",
         "Get Change Script"},
        {&T::aReleaseDBNewVersion, &T::aMainReleaseDBNewVersion, "ReleaseDBNewVersion",
         "Release New Version of Database...", "Release New Version of Database"},
        {&T::aVCHistory, &T::aMainVCHistory, "VCHistory", "History", "History of Database Changes"},
        {&T::aVCRegOptions, nullptr, "VCRegOptions", "Repository Options...",
         "Database Repository Options"},
        {&T::aAboutVC, &T::aMainAboutVC, "AboutVC", "About Change Management",
         "About Change Management"},
    };
    for (const auto& c : commands)
        if (c.Own)
            this->*c.Own = AddAction(("a" + QByteArray(c.Name)).constData(), kChangeManagement,
                                     c.Caption, c.Hint);
    for (const auto& c : commands)
        if (c.Main)
            this->*c.Main =
                AddAction(("aMain" + QByteArray(c.Name)).constData(), kMainMenu, c.Caption, c.Hint);
    connect(aVCRegOptions, &QAction::triggered, this, [this] {
        if (EditRegistrationInfo)
            EditRegistrationInfo(1);
    });
    connect(aAboutVC, &QAction::triggered, this, [] { ShowHelpTopic(92110); });
}

} // namespace harlock
