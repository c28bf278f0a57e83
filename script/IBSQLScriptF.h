#pragma once

// The SQL Script window of InterBase and Firebird: its threads, the AutoDDL switch and the
// question about the transactions a script leaves open.

#include "ibmodel/IBHostMeta.h"
#include "script/BaseSQLScriptF.h"

#include <QPointer>

namespace harlock {

class TfmIBSQLScript : public TfmBaseSQLScript {
    Q_OBJECT
public:
    explicit TfmIBSQLScript(QWidget* parent = nullptr);
    ~TfmIBSQLScript() override;

    bool UsesDirectStatementHandlers() const override { return true; }
    bool NeedsCompleteParse() const override { return true; }
    void GetStatementCaption(TBaseStatement* statement, QString& text) override;
    void AddMessage(int64_t number, const QString& text, bool isError, bool addToList, int image,
                    const QString& sqlText = {}, int64_t position = -1) override;
    void UpdateActions() override;
    void RestoreLayout() override;
    void PrepareRequest(TScriptRunRequest& request) override;
    std::unique_ptr<TParserThread> CreateParserThread() override;
    std::unique_ptr<TBatchThread> CreateBatchThread() override;
    std::unique_ptr<TFillTreeThread> CreateTreeThread() override;
    void GetNewDatabaseAlias(const TScriptRunSettings& database, QString& alias) override;
    void EndTransactions(const QStringList& names, bool errorOccurred, bool rollbackOnError,
                         bool autoCommitOpened, bool& commit) override;

    void BeforeStatement(TBaseStatement* statement, TScriptDatabase* database) override;
    void AfterStatement(TBaseStatement* statement, TScriptDatabase* database) override;
    void BeforeRun() override;
    // The host whose security database is prepared for a CREATE DATABASE, or none.
    TIFHost* PreparedHost() const { return FPreparedHost; }

    bool AutoDDL() const { return FAdvOptions & ibsoAutoDDL; }
    TIBScriptOptions AdvOptions() const { return FAdvOptions; }
    void SetAdvOptions(TIBScriptOptions options);
    void ToggleAutoDDL();

    TAction* aAutoDDL = nullptr;
    TAction* aSQLHelp = nullptr;

protected:
    void FormCreate() override;

private:
    void ShowAutoDDLState();
    void ReadAdvOptions();
    void ReleasePreparedHost();

    TIBScriptOptions FAdvOptions = ibsoAutoDDL | ibsoAutoCommitOpened;
    QPointer<TIFHost> FPreparedHost;
};

// The creator "CreateSQLScript", the explorer's opener "OpenSQLScriptWindow", the main
// window's script hooks; and their removal.
void InstallSQLScriptWindows();
void RemoveSQLScriptWindows();

} // namespace harlock
