#pragma once

// The purge wizard: empties chosen tables of a registered database with the purge
// operation, optionally with their triggers off, the delete rules of referring foreign
// keys changed for the time, the index statistics recomputed and a sweep afterwards. The
// table list is read in a worker.

#include "services/MaintenanceWizardF.h"
#include "services/NameListLoader.h"

namespace harlock {

class TExtraDualList;
class TTruncOptionsFrame;

inline constexpr const char* kPurgeTemplateProduct = "IBPurgeService";

class TfmDatabasePurge;

class TIBPurgeThread : public TMaintenanceThread {
    Q_OBJECT
public:
    TIBPurgeThread(TfmDatabasePurge* wizard, TProgressFrame* frame);
    TCoreService* CreateService() override;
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
    int GetImageIndex() const override { return 0; }
    QString GetWindowText() const override;
    bool CanGoNext() const override;

    // Reads the table list again; the selected names stay selected when present.
    void FillTableLists();
    // The selected table names, in list order.
    QStringList SelectedTables() const;
    bool IsLoading() const { return Loader->IsLoading(); }
    // The last read's failure text.
    QString LoadError;

    TTruncOptionsFrame* frmOptions = nullptr;
    QWidget* tsTables = nullptr;
    TExtraDualList* dlTables = nullptr;
    TNameListLoader* Loader = nullptr;

protected:
    void aNextExecute() override;

private:
    void ListsRead(const QList<TNamedObject>& rows, const QStringList& keep);
    // The names to select once the running read is done.
    QStringList FPendingSelection;
};

// Opens a purge wizard for the database (none: the first registered), shown free.
TfmDatabasePurge* ShowDatabasePurgeWizard(TMetaDatabase* database);

} // namespace harlock
