#pragma once

// The server-independent host registration dialog: its pages, the SSH and HTTP tunnel
// pages, the cross-process locking and reconnection rules and the close check. A server
// kind's dialog adds its connection frame and options.

#include "shell/dialogs/DialogTreeF.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace harlock {

class TBaseConnectFrame;
class TConnectHTTPFrame;
class TConnectSSHFrame;
class TMetaHost;
class TTabSheet;
struct TFoundOption;

class TfmBaseRegHostOptions : public TfmDialogTree {
    Q_OBJECT
public:
    explicit TfmBaseRegHostOptions(QWidget* parent = nullptr);
    ~TfmBaseRegHostOptions() override;

    void InitHelpContext() override { HelpContext = 4700; }
    bool HasFindOptionPage() const override { return true; }

    virtual bool NeedsReconnect() = 0;
    // The entered values are complete.
    virtual bool CanSave() const;
    virtual TBaseConnectFrame* GetConnectFrame() const = 0;
    virtual void LoadFromHost(TMetaHost* host);
    virtual void SaveToHost(TMetaHost* host);
    virtual bool TestConnection() { return true; }
    virtual bool CheckUniqueHost() = 0;

    // The close check of OK; false keeps the dialog open.
    bool CloseQuery();
    // Runs the dialog for a host under one count of its sync semaphore. On OK, when a
    // reconnect is needed, the explorer disconnects the host first (false when it
    // refuses); then the host takes the settings.
    // With a found option the dialog opens at its page and control.
    bool EditHostHere(TMetaHost* host, bool& reconnect, const TFoundOption* option = nullptr);
    template <class TDialog>
    static bool EditHost(TMetaHost* host, bool& reconnect, const TFoundOption* option = nullptr)
    {
        reconnect = false;
        if (!host)
            return false;
        std::unique_ptr<TDialog> dialog(CreateForm<TDialog>());
        return dialog->EditHostHere(host, reconnect, option);
    }
    template <class TDialog>
    static bool EditHostAtOption(TMetaHost* host, bool& reconnect, const TFoundOption& option)
    {
        return EditHost<TDialog>(host, reconnect, &option);
    }

    TMetaHost* EditedHost = nullptr;
    bool SSHOffered = false;
    bool HTTPOffered = false;
    bool Reconnect = false;

    TTabSheet* tsConnection = nullptr;
    TTabSheet* tsOptions = nullptr;
    TTabSheet* tsSSHTunneling = nullptr;
    TTabSheet* tsHTTPTunneling = nullptr;
    QCheckBox* chLoginPrompt = nullptr;
    QCheckBox* chAutoConnect = nullptr;
    QCheckBox* cbSSHTunneling = nullptr;
    TConnectSSHFrame* frmConnectSSH = nullptr;
    QLabel* laSSHNote = nullptr;
    QCheckBox* cbHTTPTunneling = nullptr;
    TConnectHTTPFrame* frmConnectHTTP = nullptr;
    QLabel* laHTTPNote = nullptr;
    QLabel* laHTTPAttension = nullptr;
    QPushButton* buTestConnect = nullptr;
    // The OK and Cancel buttons of the dialog's button frame.
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;

protected:
    void FormCreate() override;
    void done(int result) override;
    // A new, free host of the server kind: which tunnel interfaces its class offers.
    virtual std::unique_ptr<TMetaHost> NewHostOfKind() const = 0;
    virtual void ActionListUpdate();
    virtual void aTestConnectExecute();
    void cbSSHTunnelingPropertiesChange();
    void cbHTTPTunnelingPropertiesChange();
};

} // namespace harlock
