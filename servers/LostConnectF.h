#pragma once

// "Connection Lost": asked when a lost connection of a database or host could not be
// restored. "Disconnect" closes the object's windows and disconnects it through the
// explorer; "Try to reconnect" keeps waiting for the restore.

#include "platform/fib/FibDatabase.h"
#include "shell/dialogs/DialogF.h"

#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace harlock {

class TfmLostConnect : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmLostConnect(QWidget* parent = nullptr);

    // The object whose connection was lost, the message naming it and the action the
    // data access asked about.
    void Setup(QObject* owner, const QString& text, TOnLostConnectAction action);
    TOnLostConnectAction Action() const { return FAction; }
    QObject* Owner() const { return FOwner; }

    void InitHelpContext() override { HelpContext = 28; }
    // Every close takes the chosen answer; "Disconnect" disconnects first.
    void done(int result) override;

    QLabel* imIcon = nullptr;
    QLabel* laMessage = nullptr;
    QRadioButton* rbDisconnect = nullptr;
    QRadioButton* rbReconnect = nullptr;
    QPushButton* buClose = nullptr;

private:
    void DisconnectOwner();

    QPointer<QObject> FOwner;
    TOnLostConnectAction FAction = laCloseConnect;
    bool FClosing = false;
};

// The prompt of the restore-error hook: stops the restore wait of the owner while it asks,
// shows the dialog and answers its choice.
void LostConnectionPrompt(QObject* owner, const QString& text, TOnLostConnectAction& action);
// Runs the dialog (tests drive it through this); exec() when unset.
extern std::function<int(TfmLostConnect*)> LostConnectRunHook;

// Installs and removes the model's restore-error hook around the dialog.
void InstallLostConnectionHandler();
void RemoveLostConnectionHandler();

} // namespace harlock
