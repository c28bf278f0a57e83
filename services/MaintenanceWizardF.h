#pragma once

// What the maintenance wizards (validation, statistics, shutdown and bring online) share:
// the log-file group, the parameter lines of the worker's database and a thread that
// also appends the run's log lines to a chosen file.

#include "services/ServiceWizardF.h"
#include "shell/TolvBaseF.h"

#include <QFile>

namespace harlock {

class TcxFilenameEdit;
class TIFBaseService;

// The " Log file options " group: the box enables the label and the file edit.
class TLogFileGroup : public QObject {
    Q_OBJECT
public:
    TLogFileGroup(QWidget* parent, const QString& title);
    // The chosen file, or empty while the box is clear.
    QString ChosenFile() const;
    void Update();

    QGroupBox* gbLogFile = nullptr;
    QCheckBox* chWriteLog = nullptr;
    QLabel* laFileName = nullptr;
    TcxFilenameEdit* feLogFileName = nullptr;
};

// Template reading shared by the maintenance wizards. "Database" (the current text by
// default) must name a list item, else the unknown-database error is raised.
void ReadTemplateDatabase(TfmIBServiceWizard* wizard, TMemIniFile& ini);
// "ShutdownBefore" and "BringOnlineAfter" (false), "UseServiceMgr" (true: services),
// "ShutdownMode" (kept when out of range) and "WaitInterval" (current value).
void ReadTemplateExecution(TfmIBServiceWizard* wizard, TMemIniFile& ini);
void ReadTemplateShutdown(TfmIBServiceWizard* wizard, TMemIniFile& ini);
void ReadTemplateServiceMode(TfmIBServiceWizard* wizard, TMemIniFile& ini);

// Writes "Database", "ShutdownBefore", "BringOnlineAfter", "UseServiceMgr",
// "ShutdownMode" and "WaitInterval" in that order.
void WriteTemplateExecution(TfmIBServiceWizard* wizard, TMemIniFile& ini);

// Binds a new wizard to the database (none: the first registered) and shows it as a
// free window that goes when closed.
void ShowFreeWizard(TfmIBServiceWizard* wizard, TMetaDatabase* database);
// A new wizard of the kind, shown so.
template <class TWizard>
TWizard* ShowFreeWizard(TMetaDatabase* database)
{
    auto* wizard = CreateForm<TWizard>();
    ShowFreeWizard(wizard, database);
    return wizard;
}


class TMaintenanceThread : public TServiceThread {
    Q_OBJECT
public:
    TMaintenanceThread(TfmIBServiceWizard* wizard, TProgressFrame* frame, const QString& logFile);
    void Message(const QString& text, int32_t kind) override;
    // Closes the log file once the job has ended.
    void AfterRun() override;

protected:
    // Shutdown before, online after, execution mode, bin folder and login lines.
    void FillCommon(TIFBaseService* service);
    // The run's service with the common lines filled; without a database copy the message
    // (identifier, English text) is raised.
    template <class TService>
    TService* CommonService(const char* noDatabaseId, const char* noDatabaseText)
    {
        RequireDatabaseCopy(noDatabaseId, noDatabaseText);
        auto* service = static_cast<TService*>(Service);
        FillCommon(service);
        return service;
    }
    void RequireDatabaseCopy(const char* noDatabaseId, const char* noDatabaseText) const;
    TfmIBServiceWizard* IBWizard() const;

private:
    QFile FLog;
    bool FLogOpened = false;
    bool FLogFailed = false;
};

// A maintenance run without a log file whose operation is a fresh TService.
template <class TService> class TPlainMaintenanceThread : public TMaintenanceThread {
public:
    TPlainMaintenanceThread(TfmIBServiceWizard* wizard, TProgressFrame* frame)
        : TMaintenanceThread(wizard, frame, QString())
    {
    }
    TCoreService* CreateService() override { return new TService; }
};

} // namespace harlock
