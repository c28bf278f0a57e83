#pragma once

// The import worker of InterBase and Firebird databases: the destination is a dataset of
// the worker's own database over the wizard's select, and the commits act on its
// transaction, which the statements of the engine share.

#include "dataio/import/DataImportF.h"
#include "dataio/import/IBImportEngine.h"
#include "metamodel/servers/CreatorRequests.h"

namespace harlock {

class TpFIBDataSet;

class TIBImportDataThread : public TImportDataThread {
    Q_OBJECT
public:
    // sourceSQL: the select of the destination (the wizard's SourceSQL).
    TIBImportDataThread(IImportThreadOwner* owner, TImportProgressFrame* frame,
                        const QString& sourceSQL, TfmThreadedWizard* wizard = nullptr);

    // Whether the destination's transaction was active when the destination was made.
    bool TransactionWasActive() const { return FTransactionWasActive; }

protected:
    void CreateDestination() override;
    void DoBeforeImport(TSorrel3* component) override;
    // Commits the destination's transaction; starts it again for the next block (or when
    // it was active before) and opens the destination again when it closed.
    void CommitWork(bool block) override;
    void RollbackWork() override;

private:
    void EndTransaction(bool commit, bool block);
    TpFIBDataSet* DestinationDataSet() const;

    QString FSourceSQL;
    bool FTransactionWasActive = false;
};

// The InterBase and Firebird import wizard: its engine writes SQL, its worker commits on
// the destination's transaction.
class TfmIBDataImport : public TfmDataImport {
    Q_OBJECT
public:
    explicit TfmIBDataImport(QWidget* parent = nullptr);
    std::unique_ptr<TImportEngine> CreateImportEngine() override
    {
        return std::make_unique<TIBImportEngine>();
    }
    TImportDataThread* CreateImportThread() override;
};

// Opens the import wizard for a table (or, without one, the query) of the database and
// shows it. Raises when the destination cannot be opened (the wizard is gone then).
TfmDataImport* ShowDataImportWizard(TMetaDatabase* database, const QString& tableName,
                                    const QString& sqlText = {});
// The creator's answer to a request on a table of Database (TableName, else Name); an error
// opening the destination is shown and null answered.
QObject* OpenDataImportWizard(const TObjectRequest& request);

} // namespace harlock
