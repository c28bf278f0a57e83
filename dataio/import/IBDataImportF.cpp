/*
 * Runs the import for InterBase and Firebird: a request opens the wizard, the wizard makes the
 * engine and the worker thread, and the worker supplies the destination dataset. The dataset's
 * transaction carries the run: it is started before the import if needed, ended at a commit or
 * rollback, and started again for a next block or when it was active to begin with. The
 * destination must be created before the other hooks run, because they find the transaction
 * through it.
 */
#include "dataio/import/IBDataImportF.h"

#include "dataio/import/ImportProgressFm.h"
#include "foundation/util/Exception.h"
#include "shell/dialogs/dnDialogs.h"
#include "ibmodel/IBMeta.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibTransaction.h"

namespace harlock {

TIBImportDataThread::TIBImportDataThread(IImportThreadOwner* owner, TImportProgressFrame* frame,
                                         const QString& sourceSQL, TfmThreadedWizard* wizard)
    : TImportDataThread(owner, frame, wizard), FSourceSQL(sourceSQL)
{
}

TpFIBDataSet* TIBImportDataThread::DestinationDataSet() const
{
    return qobject_cast<TpFIBDataSet*>(FDestination.get());
}

void TIBImportDataThread::CreateDestination()
{
    auto* database = qobject_cast<TIFDatabase*>(Database());
    if (!database)
        return;
    TpFIBDataSet* dataSet = database->CreateDataSet(FSourceSQL);
    FDestination.reset(dataSet);
    // Read before DoBeforeImport can start the transaction; later the answer would also be true
    // for one that the run itself began.
    FTransactionWasActive = dataSet->Transaction() && dataSet->Transaction()->Active();
}

void TIBImportDataThread::DoBeforeImport(TSorrel3* component)
{
    if (TpFIBDataSet* dataSet = DestinationDataSet()) {
        dataSet->SetAutoCommit(false);
        TFIBTransaction* transaction = dataSet->Transaction();
        // An active transaction keeps the parameters it was started with; the database's data
        // parameters are set only ahead of a start made here.
        if (transaction && !transaction->Active()) {
            if (auto* database = qobject_cast<TIFDatabase*>(Database()))
                transaction->SetTRParams(database->DataTransactProps());
            transaction->StartTransaction();
        }
    }
    TImportDataThread::DoBeforeImport(component);
}

void TIBImportDataThread::EndTransaction(bool commit, bool block)
{
    TpFIBDataSet* dataSet = DestinationDataSet();
    TFIBTransaction* transaction = dataSet ? dataSet->Transaction() : nullptr;
    if (!transaction)
        return;
    if (transaction->Active()) {
        if (commit)
            transaction->Commit();
        else
            transaction->Rollback();
    }
    // A block commit under ctCommitEachBlock needs a live transaction for the next block. With
    // block false, as in a rollback, it starts again only if it was active when the destination
    // was made.
    const bool restart =
        (block && Engine()->Options()->CommitType == ctCommitEachBlock) || FTransactionWasActive;
    if (restart && !transaction->Active())
        transaction->StartTransaction();
    if (restart && !dataSet->Active())
        dataSet->Open();
}

void TIBImportDataThread::CommitWork(bool block)
{
    EndTransaction(true, block);
}

void TIBImportDataThread::RollbackWork()
{
    EndTransaction(false, false);
}

TfmIBDataImport::TfmIBDataImport(QWidget* parent) : TfmDataImport(parent)
{
    setObjectName(QStringLiteral("fmIBDataImport"));
    // A virtual call in the base constructor would not reach this class's CreateImportEngine, so
    // the engine is set here.
    UseEngine(CreateImportEngine());
}

TImportDataThread* TfmIBDataImport::CreateImportThread()
{
    return new TIBImportDataThread(this, ImportProgressFrame, SourceSQL, this);
}

TfmDataImport* ShowDataImportWizard(TMetaDatabase* database, const QString& tableName, const QString& sqlText)
{
    auto wizard = std::make_unique<TfmIBDataImport>();
    wizard->AfterConstruction();
    wizard->Execute(database, tableName, sqlText);
    return wizard.release();
}

QObject* OpenDataImportWizard(const TObjectRequest& request)
{
    TMetaDatabase* database = request.Database;
    const QString table = request.TableName.isEmpty() ? request.Name : request.TableName;
    if (!database || table.isEmpty())
        return nullptr;
    try {
        return ShowDataImportWizard(database, table);
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const Exception*>(&error);
        ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
        return nullptr;
    }
}

} // namespace harlock
