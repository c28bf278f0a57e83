#pragma once

// The metadata report of InterBase/Firebird objects: print lists per object kind with
// their print flags, the detail records of tables and views, the report variables, the
// preparation that brings the listed objects up to date, and the built-in layouts that
// turn them into report sections.

#include "reports/BaseFRModule.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>
#include <vector>

namespace harlock {

class TIFDatabase;
class TMetaObject;
class TReportDocument;
class TSQLUniSyn;

// Bits of an object's print flags.
enum TPrintFlag : uint16_t {
    pfFields = 1,
    pfIndices = 2,
    pfDescription = 4,
    pfDDL = 8,
    pfForeignKeys = 16,
    pfChecks = 32,
    pfTriggers = 64,
};

struct TPrKey {
    QString Name, OnField, Primary, Unique, Descr;
};
struct TPrForeignKey {
    QString Name, OnField, FKTable, FKField, OnUpdate, OnDelete, Descr;
};
struct TPrCheck {
    QString Name, Condition, Descr;
};
struct TPrTrigger {
    QString Name, Type, Event, SQL, Disabled, Descr, Position;
};
struct TPrIndex {
    QString Name, Unique, OnField, Desc, Active, Descr;
};
struct TPrField {
    QString Name, Type, Descr, DefValue, NotNull, Computed;
};
struct TPrParam {
    QString Name, Type;
};

// The datasets a layout walks.
enum TReportDataset { rdFields, rdIndices, rdKeys, rdForeignKeys, rdChecks, rdTriggers, rdInParams, rdOutParams };

// One section of a built report: a kind's objects under the kind's caption.
struct TReportSection {
    int Kind = 0;
    QString Caption;
    QString Html;
};

class TdmIBFastRep : public TdmBaseFastRep {
    Q_OBJECT
public:
    explicit TdmIBFastRep(QObject* parent = nullptr);
    ~TdmIBFastRep() override;

    // The kinds with a print list (explorer kind codes), tables first, then in the order
    // their reports follow each other in a composite report.
    static const QList<int>& ReportKinds();
    static QString KindCaption(int kind);
    static QString KindPluralCaption(int kind);
    // The share (percent) of a collection at which the whole collection is brought up to
    // date instead of the listed objects one by one.
    static int RefreshThreshold(int kind);
    // The default print flags of an object newly chosen for printing.
    static uint16_t DefaultFlags(int kind);
    // Whether a category (flag bit number) applies to a kind.
    static bool CategoryApplies(int bit, int kind);

    void SetDatabase(TIFDatabase* database);
    TIFDatabase* GetDatabase() const { return FDatabase; }
    void SetSyntaxAnalyzer(TSQLUniSyn* analyzer) { FAnalyzer = analyzer; }

    // Whether a built-in layout exists for the kind.
    bool HasLayout(int kind) const override;
    QString TemplateBaseName(int kind) const override;
    QList<TTemplateDataset> TemplateDatasets(int kind) const override;
    QByteArray DdlRichText(const QString& ddl) override;

    // Brings the listed objects up to date (a worker may run it on a database of its own).
    // The messages of vanished objects are collected; cancel stops between steps.
    struct TPrepareResult {
        QStringList Errors;
        QList<int> WholeKinds; // the kinds refreshed as a whole
        // Stopped by the cancel before its end.
        bool Cancelled = false;
    };
    TPrepareResult PrepareObjects(const std::atomic<bool>* cancel = nullptr);

    // The report sections of every non-empty list, in the composite order; kinds without a
    // layout are named by MissingLayoutsWarning. Pure text work once prepared.
    std::vector<TReportSection> BuildSections(const std::atomic<bool>* cancel = nullptr);
    // The last BuildSections went through every listed object.
    bool LastBuildComplete() const { return FBuildComplete; }
    // "Report templates are not found for ..." or empty.
    QString MissingLayoutsWarning() const;
    std::unique_ptr<TReportDocument> CreateReport(const std::vector<TReportSection>& sections);
    // The report of a job: the kinds prepared from their templates (in the kinds' order)
    // and the built-in sections, as one document; the template reports are prepared here,
    // on the GUI thread. Load errors of templates are shown; their kinds print built in.
    struct TComposite {
        std::unique_ptr<TCompositeReport> Document;
        std::vector<std::unique_ptr<TPrintDocument>> Parts;
        std::vector<std::shared_ptr<TfrxPreviewPages>> Pages;
        QStringList LoadErrors;
        bool Cancelled = false;
    };
    // The kinds of TemplateKinds have no built-in sections. Null Document when nothing
    // has pages.
    TComposite CreateComposite(const std::vector<TReportSection>& sections);

    // ---- The dataset walk of a layout over a kind's list ----
    bool First(int kind);
    bool Next();
    bool Eof() const;
    int CurrentRow() const { return FRow; }
    uint16_t CurrentFlags() const { return FFlags; }
    TMetaObject* CurrentObject() const { return FObject; }
    int RowCount(TReportDataset dataset) const;
    void SetRow(TReportDataset dataset, int row);
    // A report variable of the current object and rows.
    QVariant GetValue(const QString& name);
    // The messages of objects that were not found while walking.
    const QStringList& WalkErrors() const { return FWalkErrors; }

    const QList<TPrKey>& Keys() const { return FKeys; }
    const QList<TPrForeignKey>& ForeignKeys() const { return FForeignKeys; }
    const QList<TPrCheck>& Checks() const { return FChecks; }
    const QList<TPrTrigger>& Triggers() const { return FTriggers; }
    const QList<TPrIndex>& Indices() const { return FIndices; }

protected:
    bool HasDatabase() const override { return FDatabase != nullptr; }
    QString DatabaseName() const override;
    QString UserName() const override;
    uint16_t CurrentOptions() const override { return FFlags; }
    bool HasIndexRows() const override { return !FIndices.isEmpty(); }
    bool WalkFirst(int kind) override { return First(kind); }
    bool WalkNext() override { return Next(); }
    int WalkRowCount(int dataset) const override { return RowCount(TReportDataset(dataset)); }
    void WalkSetRow(int dataset, int row) override { SetRow(TReportDataset(dataset), row); }
    QVariant WalkValue(const QString& name) override { return GetValue(name); }
    QStringList ObjectVariables(int kind) const override;

private:
    TMetaObject* FindObject(int kind, const QString& name, bool refresh);
    void SelectCurrent();
    void LoadDetails();
    QString DefinitionOf(TMetaObject* object, int kind);
    QString TableDefinition(TMetaObject* table);
    QString Html(const QString& text) const;
    QString DdlHtml(const QString& text);
    QString ObjectHtml(int kind);
    bool RefreshList(int kind, TPrepareResult& result, const std::atomic<bool>* cancel);

    TIFDatabase* FDatabase = nullptr;
    TSQLUniSyn* FAnalyzer = nullptr;
    std::unique_ptr<TSQLUniSyn> FOwnAnalyzer;
    QList<int> FMissing;
    QStringList FWalkErrors;
    bool FBuildComplete = false;

    // The walk.
    int FKind = -1;
    int FRow = 0;
    uint16_t FFlags = 0;
    TMetaObject* FObject = nullptr;
    QString FObjectName, FDescription, FDefinition;
    QList<TPrField> FFields;
    QList<TPrParam> FInParams, FOutParams;
    QList<TPrKey> FKeys;
    QList<TPrForeignKey> FForeignKeys;
    QList<TPrCheck> FChecks;
    QList<TPrTrigger> FTriggers;
    QList<TPrIndex> FIndices;
    int FDetailRows[8] = {};
};

} // namespace harlock
