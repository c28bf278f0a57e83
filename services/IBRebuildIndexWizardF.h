#pragma once

// The rebuild-index wizard: recomputes the selectivity of chosen indices, or rebuilds
// them by deactivating and reactivating them. The index list is read in a worker.

#include "ibmodel/services/IFMaintenanceServices.h"
#include "services/MaintenanceWizardF.h"
#include "services/NameListLoader.h"

namespace harlock {

class TExtraDualList;

inline constexpr const char* kRebuildIndexTemplateProduct = "IBRebuildIndexService";

class TfmIBRebuildIndexWizard;

class TIBRebuildIndexThread : public TPlainMaintenanceThread<TIBRebuildIndexService> {
    Q_OBJECT
public:
    using TPlainMaintenanceThread::TPlainMaintenanceThread;
    void FillService() override;
};

class TfmIBRebuildIndexWizard : public TfmIBServiceWizard {
    Q_OBJECT
public:
    explicit TfmIBRebuildIndexWizard(QWidget* parent = nullptr);
    ~TfmIBRebuildIndexWizard() override;

    QByteArray TemplateProduct() const override { return kRebuildIndexTemplateProduct; }
    TServiceThread* CreateServiceThread() override;
    void WriteTemplateKeys(TMemIniFile& ini) override;
    void ReadTemplateKeys(TMemIniFile& ini) override;
    QString GetWindowText() const override;
    bool CanGoNext() const override;

    // Reads the index list again; the selected names stay selected when present.
    void FillIndexLists();
    // The selected index names, in list order.
    QStringList SelectedIndices() const { return Indices->Selected(); }
    bool IncludeSystem() const;
    bool IsLoading() const { return Indices->IsLoading(); }

    QGroupBox* gbOptions = nullptr;
    QRadioButton* rbRecompute = nullptr;
    QRadioButton* rbRebuild = nullptr;
    QCheckBox* chDeactivate = nullptr;
    QCheckBox* chActivate = nullptr;
    QCheckBox* chIncludeSystem = nullptr;
    QWidget* tsIndices = nullptr;
    TExtraDualList* dlIndices = nullptr;
    TNameListPicker* Indices = nullptr;

protected:
    void aNextExecute() override;

private:
    void ModeChanged();
    QString IndicesSql() const;
};

// Opens a rebuild-index wizard for the database, shown free.
TfmIBRebuildIndexWizard* ShowRebuildIndexWizard(TMetaDatabase* database);

} // namespace harlock
