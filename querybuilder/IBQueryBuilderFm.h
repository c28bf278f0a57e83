#pragma once

// The InterBase/Firebird query builder frame: the dialect's diagram control, field lists of
// tables, views and selectable procedures, input parameters, plans and the performance
// figures of a run. Every server call it makes runs in a worker behind the waiting panel.

#include "platform/db/Fields.h"
#include "platform/fib/FibDatabase.h"
#include "querybuilder/ThreadedQueryBuilderFm.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

namespace harlock {

class TIFDatabase;
class TIFParameters;
class TStatusBar;
class TTabSheet;
class TdxMemData;
class TfrmPerformance;

class TIBQueryBuilderFrame : public TThreadedQueryBuilderFrame {
    Q_OBJECT
public:
    explicit TIBQueryBuilderFrame(QWidget* parent = nullptr);
    ~TIBQueryBuilderFrame() override;

    void SetDatabase(TMetaDatabase* database) override;
    TIFDatabase* IBDatabase() const;
    bool IsConnected() const override;
    bool IsProcedureKind(int imageIndex) const override { return imageIndex == 26; }
    // Reads the columns of all the names in one worker run, from the catalogue, for the
    // GetObjectFields calls that follow. Lists read before are kept while the attachment
    // is the same and no attachment of the program has changed definitions (changes made
    // by other programs are not seen until then).
    void PrepareObjectFields(const QStringList& names) override;
    void GetObjectFields(const QString& qualifiedName, const QString& objectName,
                         TQBProcParams& params, TDataSet*& fieldSource, int imageIndex,
                         const QString& ownerName) override;
    // How many objects were answered from the last PrepareObjectFields read.
    int PreparedFieldsUsed() const { return FPreparedUsed; }
    bool PrepareParameters(const QString& text) override;
    void Commit() override;
    void Rollback() override;

    // The name as it goes into "SELECT * FROM %s WHERE 1=2": a name that is one quoted
    // identifier as it is, anything else quoted for the database's dialect.
    static QString FieldSourceName(const QString& name, TIFDatabase* database);

    TTabSheet* tsPerformance = nullptr;
    TfrmPerformance* frmPerformance = nullptr;
    QString PerformanceText;
    TStatusBar* StatusBar = nullptr;
    TIFParameters* EnteredParameters() const { return FEntered.get(); }
    TIFParameters* CurrentParameters() const { return FCurrent.get(); }
    const TQBProcParams& ProcedureParams() const { return FProcedureParams; }

    // The values of input parameters (tests answer it; the default shows the dialog).
    std::function<bool(TIFParameters* parameters, const QString& text)> OnEditParams;
    // Delay before the waiting panel shows over a server call, in ms.
    int WaitDelayMs = 300;

protected:
    TFullQueryBuilder* CreateBuilder() override;
    void DatabaseChanged() override;
    void CreateResultGrid() override;
    bool ExecuteQuery() override;
    bool FetchPlan(const QString& text, QString& plan) override;
    void BeforeExecute() override;
    void AfterExecute(bool failed) override;
    void AfterSuccessfulExecute() override;

private:
    // What the read of one object's columns found.
    struct TObjectFields {
        TFieldDefs Fields;
        TQBProcParams Params;
        bool Procedure = false;
        bool Selectable = true;
    };
    // The procedure part of an object's read, from the model (in the worker): false when the
    // name is no procedure; arguments gets the NULLs of its inputs.
    static bool ReadProcedure(TIFDatabase* db, const QString& name, TObjectFields& fields,
                              QString& arguments);

    // Runs server work behind the waiting panel with Cancel; false when cancelled.
    bool RunInWorker(const std::function<void()>& work);
    void BuildPerformanceText();

    std::unique_ptr<TIFParameters> FEntered;
    std::unique_ptr<TIFParameters> FCurrent;
    TQBProcParams FProcedureParams;
    // The field source handed to the diagram; replaced by the next one.
    std::unique_ptr<TdxMemData> FFieldSource;
    bool FPerformanceShown = false;
    // The prepared read, by the name as it goes into the statement; cancelled answers none.
    QHash<QString, TObjectFields> FPrepared;
    bool FPreparedCancelled = false;
    int FPreparedUsed = 0;
    // The lists read before, valid for the attachment's and the program's definition serials.
    QHash<QString, TObjectFields> FKept;
    QPointer<TpFIBDatabase> FKeptConnection;
    uint64_t FKeptSerial = 0;
    uint64_t FKeptProgramSerial = 0;
};

} // namespace harlock
