#pragma once

// The purge wizard: empties chosen tables of a registered database with the purge
// operation, optionally with their triggers off, the delete rules of referring foreign
// keys changed for the time, the index statistics recomputed and a sweep afterwards. The
// table list is read in a worker.

#include "ibmodel/services/IFMaintenanceServices.h"
#include "services/MaintenanceWizardF.h"
#include "services/NameListLoader.h"

namespace harlock {

class TExtraDualList;
class TTruncOptionsFrame;

inline constexpr const char* kPurgeTemplateProduct = "IBPurgeService";

class TfmDatabasePurge;

class TIBPurgeThread : public TPlainMaintenanceThread<TIBPurgeService> {
    Q_OBJECT
public:
    using TPlainMaintenanceThread::TPlainMaintenanceThread;
    void FillService() override;
};

class TfmDatabasePurge : public TfmIBServiceWizard {
    Q_OBJECT
public:
    explicit TfmDatabasePurge(QWidget* parent = nullptr);
    ~TfmDatabasePurge() override;

    QByteArray TemplateProduct() const override { return kPurgeTemplateProduct; }
    TServiceThread* CreateServiceThread() override;
    void WriteTemplateKeys(TMemIniFile& ini) override;
    void ReadTemplateKeys(TMemIniFile& ini) override;
    QString GetWindowText() const override;
    bool CanGoNext() const override;

    // Reads the table list again; the selected names stay selected when present.
    void FillTableLists();
    // The selected table names, in list order.
    QStringList SelectedTables() const { return Tables->Selected(); }
    bool IsLoading() const { return Tables->IsLoading(); }

    TTruncOptionsFrame* frmOptions = nullptr;
    QWidget* tsTables = nullptr;
    TExtraDualList* dlTables = nullptr;
    TNameListPicker* Tables = nullptr;

protected:
    void aNextExecute() override;
};

// Opens a purge wizard for the database (none: the first registered), shown free.
TfmDatabasePurge* ShowDatabasePurgeWizard(TMetaDatabase* database);

} // namespace harlock
