#pragma once

// The version-control command modules of shared scripts. The program has no version-control
// back end: no window makes these modules and no provider is registered, so every place that
// would consult one runs its own steps. The modules carry the command vocabulary only.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QActionGroup;

namespace harlock {

class TQFormLocalizer;
class TMetaDatabase;
class TMetaObject;

class TdmVCSharedScript : public QObject {
    Q_OBJECT
public:
    explicit TdmVCSharedScript(QObject* owner = nullptr);

    QAction* aAddToVC = nullptr;
    QAction* aUpdateVC = nullptr;
    QAction* aCommitVC = nullptr;
    QAction* aMerge = nullptr;
    QAction* aResolve = nullptr;
    QAction* aCheckIn = nullptr;
    QAction* aCheckOut = nullptr;
    QAction* aGetLatestVersion = nullptr;
    QAction* aObjectHistory = nullptr;
    QAction* aUndoCheckOut = nullptr;

    // Every action of the module, in declaration order.
    QList<QAction*> Actions() const { return FActions; }
    QAction* FindAction(const QString& name) const;
    TQFormLocalizer* Localizer() const { return FLocalizer; }

    // The module's state queries and hooks; all inert.
    virtual int GetState() const { return 0; }
    virtual int GetStateEx() const { return GetState(); }
    virtual TdmVCSharedScript* Prepare() { return this; }
    virtual void Release() {}

protected:
    // A hidden action has visible false; category as the vocabulary gives it.
    QAction* AddAction(const char* name, const QString& category, const char* caption, const char* hint,
                       bool hidden = false);
    void DataModuleCreate();

private:
    QList<QAction*> FActions;
    TQFormLocalizer* FLocalizer = nullptr;
};

class TdmVCExplorerScript : public TdmVCSharedScript {
    Q_OBJECT
public:
    explicit TdmVCExplorerScript(QObject* owner = nullptr);

    QAction* aChangeManagement = nullptr;
    QAction* aUpdateToTag = nullptr;
    QAction* aCreateTagWizard = nullptr;
    QAction* aCheckVC = nullptr;
    QAction* aVCGetScript = nullptr;
    QAction* aReleaseDBNewVersion = nullptr;
    QAction* aVCHistory = nullptr;
    QAction* aVCRegOptions = nullptr;
    QAction* aAboutVC = nullptr;
    // The main menu's copies, without handlers.
    QAction* aMainChangeManagement = nullptr;
    QAction* aMainCreateTagWizard = nullptr;
    QAction* aMainCheckVC = nullptr;
    QAction* aMainVCGetScript = nullptr;
    QAction* aMainReleaseDBNewVersion = nullptr;
    QAction* aMainVCHistory = nullptr;
    QAction* aMainAboutVC = nullptr;

    int GetState() const override { return 0; }
    void Release() override {}

    // Repository Options: the explorer's registration editor on its version-control page.
    std::function<void(int mode)> EditRegistrationInfo;
};

// A version-control provider as the explorer module would ask it.
class IVersionControlProvider {
public:
    virtual ~IVersionControlProvider() = default;
    virtual bool ServesDatabase(TMetaDatabase* database) = 0;
    virtual void DatabaseNotify(TMetaDatabase* database, bool flag) = 0;
    virtual void ObjectNotify(TMetaObject* object) = 0;
};
// Empty: nothing registers a provider.
IVersionControlProvider*& VersionControlProvider();

} // namespace harlock
