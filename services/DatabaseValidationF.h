#pragma once

// The validation wizard: lists limbo transactions, checks or repairs the structure,
// kills unavailable shadows, mends a corrupt database for backup or sweeps, through the
// validation service or gfix.

#include "services/MaintenanceWizardF.h"

namespace harlock {

inline constexpr const char* kValidationTemplateProduct = "IBDatabaseValidationService";

// The option boxes; CheckDB and ValidateFull count only with ValidateDB.
struct TValidationChoice {
    bool Limbo = false;
    bool CheckDB = false;
    bool IgnoreCheckSum = false;
    bool KillShadows = false;
    bool Mend = false;
    bool Sweep = false;
    bool ValidateDB = true;
    bool ValidateFull = false;
};
uint8_t ValidationOptionBits(const TValidationChoice& choice);

class TfmDatabaseValidationService;

class TDatabaseValidationThread : public TMaintenanceThread {
    Q_OBJECT
public:
    TDatabaseValidationThread(TfmDatabaseValidationService* wizard, TProgressFrame* frame, const QString& logFile);
    TCoreService* CreateService() override;
    void FillService() override;
};

class TfmDatabaseValidationService : public TfmIBServiceWizard {
    Q_OBJECT
public:
    explicit TfmDatabaseValidationService(QWidget* parent = nullptr);
    ~TfmDatabaseValidationService() override;

    QByteArray TemplateProduct() const override { return kValidationTemplateProduct; }
    TServiceThread* CreateServiceThread() override;
    void WriteTemplateKeys(TMemIniFile& ini) override;
    void ReadTemplateKeys(TMemIniFile& ini) override;
    QString GetWindowText() const override;
    bool UtilityExists(const QString& binDirectory) const override;

    TValidationChoice Choice() const;

    QGroupBox* gbOptions = nullptr;
    QCheckBox* chLimbo = nullptr;
    QCheckBox* chCheckDB = nullptr;
    QCheckBox* chIgnoreCheckSum = nullptr;
    QCheckBox* chKillShadows = nullptr;
    QCheckBox* chMend = nullptr;
    QCheckBox* chSweep = nullptr;
    QCheckBox* chValidateDB = nullptr;
    QCheckBox* chValidateFull = nullptr;
    TLogFileGroup* LogFile = nullptr;
    QLabel* laStopNote = nullptr;

protected:
    // Leaving the options with the structure to validate: the server validates only
    // without other attachments, so the program's own connection is offered to close.
    void aNextExecute() override;

private:
    void ValidateDBChanged();
};

// Opens a validation wizard for the database (none: the first registered), shown free.
TfmDatabaseValidationService* ShowDatabaseValidationWizard(TMetaDatabase* database);

} // namespace harlock
