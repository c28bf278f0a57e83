#pragma once

// The working report of the Create Report wizard without its window: the fixed band list,
// which bands can be added, where they go, what they take with them, the data page with
// its database component and queries, the field memos of each data band, the group
// condition, the frame styles and the page options.

#include "reports/engine/frxDocument.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace harlock {

class TMetaDatabase;

// Band kinds (also the bands' Tag in the report).
enum TCreateReportBandKind : int {
    bkReportTitle = 0,
    bkReportSummary = 1,
    bkPageHeader = 2,
    bkPageFooter = 3,
    bkMasterHeader = 4,
    bkMasterData = 5,
    bkMasterFooter = 6,
    bkDetailData = 8,
    bkSubdetailData = 11,
    bkGroupHeader = 13,
    bkGroupFooter = 14,
};
// The Tag of the data page's database component.
inline constexpr int DatabaseComponentTag = -1;

// Frame styles, by the tag of their action.
enum TCreateReportStyle : int {
    rsSimple = 0,
    rsVertLines = 1,
    rsHorLines = 2,
    rsGrid = 3,
    rsVertStrip = 4,
    rsHorStrip = 5,
};

// One entry of the fixed band list.
struct TReportBandInfo {
    QString Caption;
    int Kind;
    int Order;
    QString ClassName;
    bool AvailableAtStart;
};
const std::vector<TReportBandInfo>& ReportBandInfos();
const TReportBandInfo* FindReportBandInfo(int kind);

// A band as the two lists show it.
struct TBandEntry {
    QString Caption;
    int Order = 0;
    int Kind = 0;
    bool Available = false;
    bool Configured = false;
};

// A paper size of the list: the name shown and the page's size code.
struct TPaperSize {
    QString Name;
    int Code;
    // Portrait width and height in mm (empty for Custom).
    QSizeF Size;
};
inline constexpr int CustomPaperSize = 256;
inline constexpr int DefaultPaperSize = 9;
const std::vector<TPaperSize>& ReportPaperSizes();
// The entry of a size code, or -1.
int PaperSizeIndex(int code);
// Width and height in mm of a listed size (0 for Custom).
QSizeF PaperSizeMillimetres(int code);

// What the page-option boxes hold, as texts where the user types numbers.
struct TReportPageOptions {
    int SizeCode = DefaultPaperSize; // -1: no entry selected
    QString Width, Height;
    bool Portrait = true;
    bool PrintToPrevious = false;
    bool Stretch = true;
    QString Left, Top, Right, Bottom;
    bool TwoPass = false;
    bool Numbering = false;
    QString Columns = QStringLiteral("0");
    QString Gap = QStringLiteral("0");
    // The report's name: what an empty report title shows.
    QString Title;
};

// The data operations of a flavour: the report's database and query components.
class TCreateReportData {
public:
    virtual ~TCreateReportData() = default;
    virtual TfrxComponent* CreateReportDatabase(TMetaDatabase* database, TfrxComponent* owner) = 0;
    // A query of a data band of that kind on the data page.
    virtual TfrxComponent* CreateReportQuery(TfrxComponent* dataPage, int kind) = 0;
    virtual void SetQuerySQL(TfrxComponent* query, const QStringList& sql) = 0;
    virtual std::optional<QStringList> GetQuerySQL(TfrxComponent* query) const = 0;
    virtual bool EditQuerySQL(TMetaDatabase* database, QString& sql) = 0;
    virtual void RefreshQueryFields(TfrxComponent* query) = 0;
    virtual std::optional<QStringList> GetQueryFieldDefs(TfrxComponent* query) const = 0;
};

class TCreateReportBands {
public:
    // What the band editor did.
    enum TEditResult { erNone, erConfigured, erCleared };

    explicit TCreateReportBands(TCreateReportData& data);

    TfrxReport& Report() { return FReport; }
    TMetaDatabase* Database = nullptr;
    // Yes/No questions (true: Yes) and error boxes.
    std::function<bool(const QString& text)> Confirm;
    std::function<void(const QString& text)> ShowError;
    std::function<void(const QString& text)> ShowInfo;
    // The group editor: the condition edited in place, the master query's dataset name and
    // fields offered; false when cancelled.
    std::function<bool(QString& condition, const QString& dataSet, const QStringList& fields)>
        EditCondition;
    bool Modified = false;

    // An empty report ("begin", empty line, "end." as its script) and the band lists as at
    // the start.
    void ClearReport();
    void ResetLists();

    const QList<TBandEntry>& AvailableBands() const { return FAvailable; }
    const QList<TBandEntry>& ReportBands() const { return FReports; }
    const TBandEntry* ReportBand(int kind) const;
    bool InReport(int kind) const { return ReportBand(kind) != nullptr; }
    bool IsConfigured(int kind) const;
    // The kinds that can be added now.
    std::set<int> AvailableKinds() const;

    // Moves the given kinds (or every band) that are available into the report.
    QList<int> AddBands(const QList<int>& kinds);
    QList<int> AddAllBands();
    // Removes the kinds with their dependents; false when the user refused.
    bool RemoveBands(const QList<int>& kinds);
    bool RemoveAllBands();
    // The kinds a band takes with it when removed.
    static QList<int> Dependents(int kind);

    bool CanEditBand(int kind) const;
    TEditResult EditBand(int kind);
    void SyncBand(int kind, bool add);

    // Report page and data page (created when asked).
    TfrxComponent* ReportPage(bool create = false);
    TfrxComponent* DataPage(bool create = false, bool sized = false);
    TfrxComponent* Band(int kind) const;
    TfrxComponent* Query(int kind) const;
    TfrxComponent* DatabaseComponent() const;
    // The text objects of a band.
    std::vector<TfrxComponent*> Memos(int kind) const;

    int Style() const { return FStyle; }
    // Applies a style to the deepest data level and makes it the current one.
    void ApplyStyle(int style);

    // A new report page and what the option boxes show for it.
    TReportPageOptions InitPageOptions();
    // What the option boxes show for a page (an imported one, say).
    TReportPageOptions PageOptionsOf(TfrxComponent* page) const;
    // Run: the options applied to the page; raises EConvertError for a column count that
    // is not a number. False when the report has no page.
    bool ApplyPageOptions(const TReportPageOptions& options);

    // A name unique in the report for an object of that class.
    QString UniqueName(const QString& className) const;

private:
    TfrxComponent* AddMemo(TfrxComponent* band, double left, double width, const QString& text);
    void ConnectDatabaseInScript(const QString& name);
    void RemoveDatabaseFromScript(const QString& name);
    void PruneDataSetList();
    void BuildFieldMemos(int kind, TfrxComponent* query);
    void ClearDataSets(int kind);
    TEditResult EditGroupCondition();
    void SetConfigured(int kind, bool value);
    void UpdateAvailability();
    void InsertIntoReport(const TBandEntry& entry);
    void InsertIntoAvailable(const TBandEntry& entry);
    // The left edge of the first of count field memos spread across the page, and their width.
    void FieldColumns(qsizetype count, int& left, int& width);
    void AddHeaderMemos(TfrxComponent* header, TfrxComponent* query);

    TCreateReportData& FData;
    TfrxReport FReport;
    QList<TBandEntry> FAvailable, FReports;
    int FStyle = rsSimple;
};

// Text of a number box with the page's format (4 significant digits).
QString PageNumberText(double value);

// The field a group condition names: the text between its first pair of double quotes.
QString FieldOfCondition(const QString& condition);
// The statement ordered for a group on field: its ORDER BY (the last one outside brackets)
// gets field as its first key unless that key already names it (by name, a qualifier aside,
// or by position in fields), and loses a first key that named previousField; a statement
// without one gets "ORDER BY field" before a ROWS, OFFSET, FETCH, FOR UPDATE or WITH LOCK.
// userOrderFollows: the user's own keys now come after field.
QString OrderForGroup(const QString& sql, const QString& field, const QString& previousField,
                      const QStringList& fields, bool* userOrderFollows = nullptr);

} // namespace harlock
