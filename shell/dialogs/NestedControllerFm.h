#pragma once

// A frame with a controller object that holds the frame's database and an interface of the
// window that hosts the frame.

#include "shell/dialogs/LocFm.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace harlock {

class TMetaDatabase;

// What a hosting window implements so that nested frames reach it; no methods of its own.
class INestedControllerInterface {
public:
    virtual ~INestedControllerInterface() = default;
};

} // namespace harlock

#define INestedControllerInterface_iid "{588EEA9A-E404-4C10-B7C3-B74B37E65281}"
Q_DECLARE_INTERFACE(harlock::INestedControllerInterface, INestedControllerInterface_iid)

namespace harlock {

class TNestedController : public QObject {
    Q_OBJECT
public:
    // The frame that creates the controller; the host is the frame's owner.
    explicit TNestedController(TLocalizedFrame* owner, QObject* host);
    ~TNestedController() override;

    // Looks the host's interface up by GetInterfaceID (after construction).
    virtual void AfterConstruction();
    // The identifier of the interface the controller asks its host for.
    virtual QString GetInterfaceID() const
    {
        return QStringLiteral(INestedControllerInterface_iid);
    }
    virtual void SetDatabase(TMetaDatabase* database) { FDatabase = database; }
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    TMetaDatabase* Database() const { return FDatabase; }
    TLocalizedFrame* Owner() const { return FOwner; }
    QObject* Host() const { return FHost; }
    // The host as the interface of GetInterfaceID (cast to that interface's type); nullptr
    // when the host does not implement it.
    void* HostInterface() const { return FHost ? FHostInterface : nullptr; }

    bool AppendGroup = false;

private:
    TMetaDatabase* FDatabase = nullptr;
    QPointer<TLocalizedFrame> FOwner;
    QPointer<QObject> FHost;
    void* FHostInterface = nullptr;
};

class TNestedControllerFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    // owner: the window that hosts the frame (asked for the controller's interface).
    explicit TNestedControllerFrame(QWidget* owner = nullptr);
    ~TNestedControllerFrame() override;

    // A new controller of the frame's controller class.
    virtual TNestedController* CreateController();
    virtual void SetDatabase(TMetaDatabase* database);
    TMetaDatabase* GetDatabase() const;

    // Puts the frame into the control and makes its controller once.
    void Attach(QWidget* parent);
    TNestedController* Controller() const { return FController.get(); }
    QObject* FrameOwner() const { return FOwner; }

private:
    QPointer<QObject> FOwner;
    std::unique_ptr<TNestedController> FController;
};

} // namespace harlock
