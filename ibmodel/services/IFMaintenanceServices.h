#pragma once

#include "ibmodel/services/IFServices.h"

namespace harlock {

// Validation and repair through the validation service or gfix.
class TIFValidationService : public TIFDBBasedService {
public:
    TIFValidationService();

    // Bit n: 0 -list, 1 -no_update, 2 -ignore, 3 -kill, 4 -mend, 5 -sweep,
    // 6 -validate, 7 -full.
    uint8_t Options() const { return FComponent->Options; }
    void SetOptions(uint8_t options) { FComponent->Options = options; }
    TLimboGlobalAction GlobalAction() const { return FComponent->GlobalAction; }
    void SetGlobalAction(TLimboGlobalAction action) { FComponent->GlobalAction = action; }

    TFIBCustomService* GetServiceComponent() override { return FComponent.get(); }
    QStringList GetCommandLine() override;
    QString GetUtilityName() const override { return QStringLiteral("gfix"); }
    QString GetResultMessage() override;
    void SetDatabase(TMetaDatabase* database) override;
    void DoError(const Exception& error) override;
    void StartService() override;

protected:
    // Listing limbo transactions and sweeping share the database; the other
    // jobs hold it alone.
    bool JobHoldsDatabaseShared() const override;

private:
    std::unique_ptr<TpFIBValidationService> FComponent;
};

// Statistics through the statistical service or gstat.
class TIFStatisticalService : public TIFDBBasedService {
public:
    TIFStatisticalService();

    // Bit n: 0 -data, 1 -log, 2 -header, 3 -index, 4 -system, 5 -r, 6 -t.
    uint8_t Options() const { return FComponent->Options; }
    void SetOptions(uint8_t options) { FComponent->Options = options; }
    // The tables of option 6.
    QStringList TableNames() const { return FComponent->TableNames; }
    void SetTableNames(const QStringList& names) { FComponent->TableNames = names; }
    // Whether the server is Firebird (no log pages); asked of the server when unset.
    std::function<bool()> IsFirebirdServer;

    TFIBCustomService* GetServiceComponent() override { return FComponent.get(); }
    QStringList GetCommandLine() override;
    QString GetUtilityName() const override { return QStringLiteral("gstat"); }
    QString GetResultMessage() override;
    void SetDatabase(TMetaDatabase* database) override;
    void DoError(const Exception& error) override;
    void Execute() override;
    void StartService() override;

private:
    bool ServerIsFirebird();
    std::unique_ptr<TpFIBStatisticalService> FComponent;
};

// Recomputes index selectivity, or deactivates and reactivates indices, by SQL.
class TIBRebuildIndexService : public TIFBaseService {
public:
    TIBRebuildIndexService();

    QStringList Indices;
    bool Rebuild = false;
    bool Activate = false;
    bool Deactivate = false;

    TFIBCustomService* GetServiceComponent() override { return FComponent.get(); }
    void Execute() override;
    int32_t GetProgressRange() override;
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    void DoError(const Exception& error) override;
    // The statements of the run, in order.
    QStringList Statements() const;

private:
    std::unique_ptr<TpFIBConfigService> FComponent;
};

// Deletes all rows of the chosen tables by SQL, then optionally sweeps.
class TIBPurgeService : public TIFDBBasedService {
public:
    TIBPurgeService();

    QStringList Tables;
    // Bit 0 deactivate triggers, 1 recompute index statistics, 2 change the
    // delete rules of referencing foreign keys.
    uint8_t Flags = 0;
    // Delete rule while purging: 1 SET NULL, 2 SET DEFAULT, 3 CASCADE.
    uint8_t FKAction = 0;
    bool SweepAfter = false;
    // A stop cancels the running table's deletion on the server; off, the table being
    // purged is finished first.
    bool StopInsideStatements = true;

    TFIBCustomService* GetServiceComponent() override { return FComponent.get(); }
    void Execute() override;
    QStringList GetCommandLine() override;
    QString GetUtilityName() const override { return QStringLiteral("gfix"); }
    QString GetResultMessage() override;
    int32_t GetProgressRange() override;
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    void DoError(const Exception& error) override;
    void StartService() override;

private:
    std::unique_ptr<TpFIBValidationService> FComponent;
};

} // namespace harlock
