#pragma once

// The service wizards' framework: a free wizard bound to one registered database whose
// worker creates a service operation, has the wizard fill it on the main thread, runs it
// and reports its messages to the progress frame. Settings go to service templates.

#include "servers/IFServerHelpers.h"
#include "shell/wizards/ProgressFm.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace harlock {

class TCoreService;
class TIFDatabase;
class TIFHost;
class TMemIniFile;
class TfmServiceWizard;

// A radio button and a check box with the form's object name.
QRadioButton* NewNamedRadio(QWidget* parent, const char* name, const char* caption);
QCheckBox* NewNamedCheck(QWidget* parent, const char* name, const char* caption);
// Whether any of the utilities is in the folder.
bool UtilityInFolder(const QString& folder, std::initializer_list<const char*> utilities);

// The progress pane of the service wizards, with a "Result" list of table messages.
class TServiceProgressFrame : public TProgressFrame {
    Q_OBJECT
public:
    explicit TServiceProgressFrame(QWidget* parent = nullptr);
    QTreeWidget* tlResult = nullptr;
};

class TServiceThread : public TWizardThread {
    Q_OBJECT
public:
    TServiceThread(TfmServiceWizard* wizard, TProgressFrame* frame);
    ~TServiceThread() override;

    // An operation message as progress messages: kinds 0 and 1 a status and a step, 2 a
    // status, 3 an error and a step, 4 a log line; others are dropped.
    virtual void Message(const QString& text, int32_t kind);
    virtual TCoreService* CreateService() = 0;
    // Copies the wizard's choices into the operation (main thread); sets Filled.
    virtual void FillService() { Filled = true; }
    virtual void AfterRun() {}
    // Binds the operation to the thread's database copy.
    virtual void BindDatabase();
    // At the very end of a run, on the main thread.
    virtual void Finish() {}

    // Runs call on the main thread and waits for it while the run is not stopped; false
    // when it did not run (stopped, or the wizard gone).
    bool RunOnMainThread(const std::function<void()>& call);

    TCoreService* Service = nullptr;
    bool Filled = false;
    bool Succeeded = false;
    bool HadErrors = false;

protected:
    void run() override;
    TfmServiceWizard* ServiceWizard() const;
    TProgressFrame* FFrame;

private:
    struct TRunGate;
    // Runs the service on a thread of its own and waits for it. A Stop that the server
    // leaves unanswered for the cancel bound (a second connection finds it silent too)
    // leaves the service behind with the database copy, both freed when it ends; false
    // then, and service is empty.
    bool RunService(std::unique_ptr<TCoreService>& service, const std::shared_ptr<TRunGate>& gate);
};

class TfmServiceWizard : public TfmThreadedWizard {
    Q_OBJECT
public:
    explicit TfmServiceWizard(QWidget* parent = nullptr);
    ~TfmServiceWizard() override;

    void AfterConstruction() override;

    // The service's template identifier, e.g. "IBBackupDatabaseService".
    virtual QByteArray TemplateProduct() const = 0;
    virtual TServiceThread* CreateServiceThread() = 0;
    // The wizard's own keys of a template.
    virtual void WriteTemplateKeys(TMemIniFile& ini) { Q_UNUSED(ini); }
    virtual void ReadTemplateKeys(TMemIniFile& ini) { Q_UNUSED(ini); }

    TWizardThread* CreateThread() override;
    void LoadTemplate(const QString& fileName) override;
    void SaveTemplate(const QString& fileName) override;
    bool ExecuteSaveTemplateDialog(QString& fileName) override;
    QString GetTemplatesKey() const override;
    void ProcessFinished() override;

    // The registered database the wizard was opened for (by its alias).
    virtual TMetaDatabase* FindDatabase() const;

    bool LastRunSucceeded = false;
    bool AllowLoginPrompt = true;
    QString DatabaseAlias;
    QStringList TemplateComment;
    TServiceProgressFrame* ProgressFrame = nullptr;
    // Called once a run has ended (after the frame's end message).
    std::function<void(bool succeeded)> OnRunEnded;

protected:
    // The names the wizard shows itself under: object name, window title, the caption over
    // its pages, its picture (none when empty) and the extension of its templates, whose
    // file filter follows from it.
    void SetWizardNames(const char* objectName, const QString& title, const QString& caption,
                        const QString& picture, const QString& templateExtension);
};

// The base's name; this class stands for it.
using TfmServiceWithTolvTemplate = TfmServiceWizard;

// The first page of the InterBase/Firebird service wizards (database, shutdown before,
// online after, execution mode) and the shutdown options.
class TfmIBServiceWizard : public TfmServiceWizard {
    Q_OBJECT
public:
    explicit TfmIBServiceWizard(QWidget* parent = nullptr);
    ~TfmIBServiceWizard() override;

    void AfterConstruction() override;
    void SetDatabase(TMetaDatabase* database) override;
    void ProcessFinished() override;
    int GetImageIndex() const override { return 0; }

    // Whether the local utility of the service is in that bin folder.
    virtual bool UtilityExists(const QString& binDirectory) const;
    // The registered databases the list offers (the global repository's).
    virtual QList<TMetaDatabase*> RegisteredDatabases() const;
    // The registered host of a database.
    virtual TIFHost* HostOf(TMetaDatabase* database) const;
    // Called after a database was chosen (the execution modes are set by then).
    virtual void DatabaseChanged() {}
    TIFDatabase* IFDatabase() const;
    // The caption of a database in the list.
    static QString DatabaseCaption(TMetaDatabase* database);
    // Selects the item whose caption matches (no case); false when none does.
    bool SelectDatabaseByCaption(const QString& caption);
    void FillDatabaseList();

    QString BinDirectory;
    bool DatabaseDisconnected = false;

    QComboBox* cbDatabase = nullptr;
    QStackedWidget* pcPrefs = nullptr;
    QWidget* tsPrefs = nullptr;
    QCheckBox* chShutdownBefore = nullptr;
    QCheckBox* chBringOnlineAfter = nullptr;
    QGroupBox* gbExecutionMode = nullptr;
    QRadioButton* rbUseLocal = nullptr;
    QCheckBox* chUseServiceManager = nullptr;
    QRadioButton* rbUseService = nullptr;
    QWidget* tsOption = nullptr;
    QGroupBox* paShutdown = nullptr;
    QRadioButton* rbShForced = nullptr;
    QRadioButton* rbShDenyTransactions = nullptr;
    QRadioButton* rbShDenyAttachments = nullptr;
    QSpinBox* edShWait = nullptr;
    int ShutdownModeIndex() const;
    void SetShutdownModeIndex(int index);

protected:
    void aNextExecute() override;
    // The base's answer and, past the first page, a chosen database.
    bool CanGoNextWithDatabase() const;
    // Before a shutdown: asks to close the program's connection of a connected database
    // and has the explorer close it (connected again after the run); false on No.
    bool DisconnectForShutdown();
    void UpdateExecutionModes();
    void ExecutionModeClicked();
    QList<QPointer<TMetaDatabase>> FDatabases;

private:
    void DatabaseIndexChanged(int index);
    bool FChanging = false;
};

} // namespace harlock
