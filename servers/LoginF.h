#pragma once

// The InterBase/Firebird login: for a registered database, a registered host and the
// parameter list of a server service.

#include "shell/BaseF.h"

#include <QFontMetrics>
#include <QStringList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace harlock {

class TConnectSSHFrame;
class TIFDatabase;
class TIFHost;

// The information text laid out for a label width: a space, CR or LF ends a word; a word
// that reaches the width is broken with a space. Answers the text and, in lines, the
// number of lines it takes.
QString WrapLoginInfoText(const QString& text, int width, const QFontMetrics& metrics,
                          int* lines = nullptr);

class TfmLoginDialog : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmLoginDialog(QWidget* parent = nullptr);

    void InitHelpContext() override { HelpContext = 31; }

    bool ExecuteDatabase(TIFDatabase* database);
    bool ExecuteHost(TIFHost* host);
    bool ExecuteParams(const QString& title, QStringList& params, bool& savePassword);

    void LoadDatabaseLogin(TIFDatabase* database);
    void SaveDatabaseLogin(TIFDatabase* database);
    void LoadHostLogin(TIFHost* host);
    void SaveHostLogin(TIFHost* host);
    void LoadParamsLogin(const QStringList& params);
    void SaveParamsLogin(QStringList& params);
    void ShowSSHPanel(bool visible);
    void ShowLibraryRow(const QString& name, bool allowed);
    void SetInfoText(const QString& text);

    bool Changed = false;
    bool LoadingData = false;
    bool HostUsedSSH = false;
    // Runs the dialog; tests replace it to drive the controls.
    std::function<int(TfmLoginDialog*)> RunHook;

    QWidget* paInfo = nullptr;
    QLabel* laInfo = nullptr;
    QGroupBox* gbLogin = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edRole = nullptr;
    QCheckBox* chSavePassword = nullptr;
    QGroupBox* paSSH = nullptr;
    TConnectSSHFrame* frmSSH = nullptr;
    QLabel* laLibrary = nullptr;
    QLineEdit* edLibrary = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;

public slots:
    void PropertiesChange();

private:
    // Runs the dialog; on OK save takes the entries and the repository is saved when they
    // changed it.
    bool RunAndSave(const std::function<void()>& save);
    int Run();
};

// The login hook of the model: a database or a host; false for other objects.
bool AskLogin(QObject* object);
bool AskHostLogin(TIFHost* host);
bool AskDatabaseLogin(TIFDatabase* database);
bool AskParamsLogin(const QString& title, QStringList& params, bool& savePassword);
// Runs every login dialog made by the routines above (tests drive the dialog through it).
extern std::function<int(TfmLoginDialog*)> LoginDialogRunHook;

} // namespace harlock
