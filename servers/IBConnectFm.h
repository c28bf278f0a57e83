#pragma once

// The InterBase/Firebird connection pane of a host that is not registered yet. While the
// user types it identifies the server in the background (1500 ms after the last change)
// and shows the server and client-library versions with warnings.

#include "servers/BaseConnectFm.h"

#include "metamodel/servers/TolvServerIdent.h"

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace harlock {

class TConnectSSHFrame;
class TIFDatabase;
class TIFHost;
class TThread;

// True when the library is an existing file or a name the loader resolves.
bool IsClientLibraryPresent(const QString& name);
// A port text is valid when it is an integer or a TCP service the system knows.
bool IsPortValid(const QString& port);

class TIFConnectFrame : public TBaseConnectFrame {
    Q_OBJECT
public:
    explicit TIFConnectFrame(QWidget* parent = nullptr);
    ~TIFConnectFrame() override;

    QString GetHostName() const override;
    void SetHostName(const QString& text) override;
    QString GetLogin() const override;
    void SetLogin(const QString& text) override;
    QString GetPassword() const override;
    void SetPassword(const QString& text) override;
    QString GetPort() const override;
    void SetPort(const QString& text) override;
    bool IsValid() const override;
    void SetDefaults() override;
    void LoadFromDatabase(TMetaDatabase* database) override;
    void SaveHistory() override;
    void SaveToDatabase(TMetaDatabase* database) override;
    void Changed(QObject* control) override;

    // Whether the host and port typed here, over a tunnel of that kind, are registered
    // already: then it says so and puts the focus on the host box.
    bool RefuseRegisteredHost(int tunnelKind);
    TProtocol GetProtocol() const;
    void SetProtocol(TProtocol protocol);
    TIFAuthType GetAuthType() const;
    void SetAuthType(TIFAuthType type);
    QString GetRole() const;
    void SetRole(const QString& text);
    QString GetLibraryName() const;
    void SetLibraryName(const QString& text);
    QString GetSecurityDatabase() const;
    void SetSecurityDatabase(const QString& text);
    QString GetRootDirectory() const;
    void SetRootDirectory(const QString& root);
    int GetClientKind() const;
    double GetClientVersion() const;
    int GetServerKind() const;
    double GetServerVersion() const;
    TServerPlatform GetServerPlatform() const;

    void LoadFromHost(TIFHost* host);
    void SaveToHost(TIFHost* host);
    void LoadServerSettings(TIFHost* host);
    void SaveServerSettings(TIFHost* host);

    void StartIdentification(int mode);
    void StopIdentification();
    // Mode 3 when the timer is pending, else 2, with the result shown; a wait box keeps
    // the window live and can cancel. False when cancelled.
    bool TestConnection();
    void DetectServerPreferences();
    void UpdateVersionPanels();
    void UpdateControls();
    bool IsAuthTypeSelectable() const;
    bool IsSecurityDatabaseEditable() const;
    bool HasPingError() const { return GetPingStatus(LastError) != 0; }
    // True while an identification runs.
    bool Identifying() const { return FPingThread != nullptr && !PingFinished; }
    // Runs the event loop until the running identification ends or the wait box is
    // cancelled; false when cancelled. showBox: the wait box is shown.
    bool WaitForIdentification(bool showBox);
    // The folder of the server's utilities derived from the last identification.
    QString BinDirectory;

    QString ServerString, ClientString;
    TConnectionError LastError;
    bool Embedded = false;
    bool IsSecurityAllowed = true, IsServiceAllowed = true, IsTCPAllowed = true;
    QString Root;
    QTimer* IdentifyTimer = nullptr;
    bool PingFinished = true;
    bool ReportResult = false;
    // Identifications started (tests count them).
    int IdentificationCount = 0;
    std::function<void(const QString& serverString, int kind, double version)>
        OnServerVersionChange;
    TConnectSSHFrame* SSHFrame = nullptr;
    QWidget* HTTPFrame = nullptr;
    // Shows a finished identification when ReportResult is set: the error display on
    // failure, "Connected!" on success. Tests replace it.
    std::function<void(const TIFServerIdent& ident, bool failed)> ReportHook;

    QLabel* paServerVersion = nullptr;
    QLabel* laHost = nullptr;
    QComboBox* cbHost = nullptr;
    QLabel* laProtocol = nullptr;
    QComboBox* cbProtocol = nullptr;
    QLabel* laPort = nullptr;
    QLineEdit* edPort = nullptr;
    QLabel* laLogin = nullptr;
    QLineEdit* edLogin = nullptr;
    QLabel* laPassword = nullptr;
    // Where saved passwords are kept.
    QLabel* laPasswordPlace = nullptr;
    QLineEdit* edPassword = nullptr;
    QLabel* laRole = nullptr;
    QLineEdit* edRole = nullptr;
    QPushButton* buAutoDetectLibrary = nullptr;
    QLabel* laSecurity = nullptr;
    QComboBox* edSecurity = nullptr;
    QLabel* paLibVersion = nullptr;
    QLabel* laLibrary = nullptr;
    QComboBox* edLibrary = nullptr;
    QGroupBox* rgAuthType = nullptr;
    QButtonGroup* FAuthButtons = nullptr;
    QLabel* laEmbRoot = nullptr;
    QLineEdit* deEmbRoot = nullptr;

private:
    void FillHostList();
    void IdentificationDone(TThread* thread);
    void ProtocolChanged();
    void LibraryChanged();
    QString DefaultEmbeddedRoot() const;
    void ForgetThread();
    int ProtocolIndexOf(TProtocol protocol) const;

    THostPingThread* FPingThread = nullptr;
    QString FServerHint, FLibraryHint;
};

} // namespace harlock
