#pragma once

// The statistics wizard: collects a database's statistics through the statistical
// service or gstat and shows them in a fixed-pitch log.

#include "services/MaintenanceWizardF.h"

class QButtonGroup;

namespace harlock {

inline constexpr const char* kStatisticsTemplateProduct = "IBDatabaseStatisticsService";

// The statistics option bits of an item of the options group (0: all statistics).
uint8_t StatisticsOptionBits(int item);

class TfmDatabaseStatisticsService;

class TDatabaseStatisticsThread : public TMaintenanceThread {
    Q_OBJECT
public:
    TDatabaseStatisticsThread(TfmDatabaseStatisticsService* wizard, TProgressFrame* frame, const QString& logFile);
    TCoreService* CreateService() override;
    void FillService() override;
};

class TfmDatabaseStatisticsService : public TfmIBServiceWizard {
    Q_OBJECT
public:
    enum { kOptionCount = 6, kLogPagesItem = 2 };

    explicit TfmDatabaseStatisticsService(QWidget* parent = nullptr);
    ~TfmDatabaseStatisticsService() override;

    QByteArray TemplateProduct() const override { return kStatisticsTemplateProduct; }
    TServiceThread* CreateServiceThread() override;
    void WriteTemplateKeys(TMemIniFile& ini) override;
    void ReadTemplateKeys(TMemIniFile& ini) override;
    QString GetWindowText() const override;
    bool CanGoNext() const override;
    bool UtilityExists(const QString& binDirectory) const override;
    void DatabaseChanged() override;

    // Whether the database's host may be reached over TCP (local utilities need it);
    // asks no server that was not identified yet.
    virtual bool HostAllowsTCP() const;
    // Whether the server is known to be InterBase (only it has log pages); asks no server.
    virtual bool ServerIsInterBase() const;

    int OptionIndex() const;
    void SetOptionIndex(int index);

    QGroupBox* rgOptions = nullptr;
    QButtonGroup* FOptions = nullptr;
    TLogFileGroup* LogFile = nullptr;
};

// Opens a statistics wizard for the database (none: the first registered), shown free.
TfmDatabaseStatisticsService* ShowDatabaseStatisticsWizard(TMetaDatabase* database);

} // namespace harlock
