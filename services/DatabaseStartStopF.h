#pragma once

// The start/stop wizard: shuts a database down (forced, denying new transactions or new
// attachments, with a wait) or brings it online, through the configuration service or
// gfix. The explorer's connection of the database is closed before a shutdown and
// opened again after the run.

#include "ibmodel/services/IFServices.h"
#include "services/MaintenanceWizardF.h"

namespace harlock {

inline constexpr const char* kStartStopTemplateProduct = "IBStartStopDatabaseService";

class TfmDatabaseStartStop;

class TDatabaseStartStopThread : public TPlainMaintenanceThread<TIFConfigService> {
    Q_OBJECT
public:
    using TPlainMaintenanceThread::TPlainMaintenanceThread;
    void FillService() override;
};

class TfmDatabaseStartStop : public TfmIBServiceWizard {
    Q_OBJECT
public:
    enum { kOnline = 0, kShutdown = 1 };

    explicit TfmDatabaseStartStop(QWidget* parent = nullptr);
    ~TfmDatabaseStartStop() override;

    QByteArray TemplateProduct() const override { return kStartStopTemplateProduct; }
    TServiceThread* CreateServiceThread() override;
    void WriteTemplateKeys(TMemIniFile& ini) override;
    void ReadTemplateKeys(TMemIniFile& ini) override;
    QString GetWindowText() const override;
    bool CanGoNext() const override;

    int Operation() const;
    void SetOperation(int operation);

    QGroupBox* rgOperation = nullptr;
    QRadioButton* rbOnline = nullptr;
    QRadioButton* rbShutdown = nullptr;

protected:
    void aNextExecute() override;

private:
    void OperationChanged();
};

// Opens a start/stop wizard for the database (none: the first registered), shown free.
TfmDatabaseStartStop* ShowDatabaseStartStopWizard(TMetaDatabase* database);

} // namespace harlock
