#pragma once

#include "exportkit/Halvane4Types.h"
#include "platform/db/DBTypes.h"
#include "platform/db/MemData.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TDataSet;
class TField;
class THalvaneFormats;
class ThvCustomSource4;

// The settings of its component that the column list reads. A format that has no such
// setting leaves it empty, False or -1 (CaptionRow); HasColumnsWidth and HasColumnsAlign
// tell whether the format has the list at all.
struct THalvaneColumnSettings {
    QStringList ExportedFields;
    THalvaneSource ExportSource = esDataSet;
    QPointer<TDataSet> DataSet;
    QPointer<ThvCustomSource4> CustomSource;
    TExportViewSource* ListView = nullptr;
    TExportViewSource* DBGrid = nullptr;
    TExportViewSource* StringGrid = nullptr;
    bool OnlyVisibleFields = false;
    QPointer<THalvaneFormats> Formats;
    bool AutoCalcStrType = false;
    int CaptionRow = -1;
    QStringList UserFormats;
    bool HasColumnsWidth = false;
    QStringList ColumnsWidth;
    QStringList Captions;
    bool HasColumnsAlign = false;
    QStringList ColumnsAlign;
    int SkipRecCount = 0;
    int ExportRecCount = 0;
    QStringList ColumnsLength;
    bool AutoCalcColWidth = false;
};

// How the columns move through the source of their component: the component
// implements it with its source adapter.
class THalvaneSourceAccess {
public:
    virtual ~THalvaneSourceAccess() = default;
    // The component's settings, read at the start of Fill.
    virtual THalvaneColumnSettings ColumnSettings() const = 0;
    virtual QVariant GetSourcePosition() = 0;
    virtual void GotoSourcePosition(const QVariant& position) = 0;
    virtual void FreeSourcePosition(QVariant& position) = 0;
    virtual void GoToFirstRow() = 0;
    virtual void NextRow() = 0;
    virtual bool EndOfSource() = 0;
    virtual bool IsSourceEmpty() = 0;
    virtual int GetRecordCounter() const = 0;
    virtual void SetRecordCounter(int value) = 0;
    // The data row of a string-grid source.
    virtual int StringGridRow() const = 0;
    // Fires OnFetchedRecord when the component publishes and assigns it.
    virtual void FetchedRecord(int recNo) = 0;
};

// One export column.
class THalvaneColumn {
public:
    int SourceIndex = -1;
    THalvaneColType ColType = ectUnknown;
    TFieldType FieldType = ftUnknown;
    QString Name;
    QString Caption;
    int Width = 0;
    THalvaneColAlign Align = ecaLeft;
    QString Format;
    int Length = 0;
    int Tag = 0;
    bool IsNumeric = false;
    bool IsString = false;
    bool IsBlob = false;
    bool IsMemo = false;
    int Precision = 0;
    int Scale = 0;
    // No mask applies: the cells hold the exact values (data formats).
    bool ExactValue = false;
    // The source field (data sets and DB grids).
    TField* Field = nullptr;
    int Index = -1;
};

// The export columns of a run, built from the source by Fill over the component's
// column settings.
// The data set a source kind reads: the data set itself, or the one a DB grid is bound to.
TDataSet* ExportSourceDataSet(THalvaneSource kind, TDataSet* dataSet, TExportViewSource* dbGrid);
// The view a source kind reads rows from; nullptr for a data set or a custom source.
TExportViewSource* ExportSourceView(THalvaneSource kind, TExportViewSource* listView, TExportViewSource* dbGrid,
                                    TExportViewSource* stringGrid);

class THalvaneColumns {
public:
    using TWidthCallback = std::function<QString(const QString& text)>;

    THalvaneColumns(THalvaneSourceAccess* access, TWidthCallback widthCallback);
    ~THalvaneColumns();
    THalvaneColumns(const THalvaneColumns&) = delete;
    THalvaneColumns& operator=(const THalvaneColumns&) = delete;

    int Count() const { return int(FItems.size()); }
    THalvaneColumn& Items(int i) { return *FItems[size_t(i)]; }
    const THalvaneColumn& Items(int i) const { return *FItems[size_t(i)]; }
    THalvaneColumn& Add();
    void Clear() { FItems.clear(); }

    void Fill(bool allowBlobs);
    // First column whose Name equals name ignoring case; -1 when none.
    int IndexOfName(const QString& name) const;
    void ClearTags();
    bool HasBlob() const;
    bool IsNull(int i) const;
    QVariant GetValue(int i) const;
    // Widens the columns without a ColumnsWidth entry to the escaped texts of the
    // rows the run will export (one pass over the source).
    void AutoCalcWidths(bool withCaptions);

    // The cell reader: the text and typed value of column i at the current row.
    void GetSourceCellValue(int i, QString& text, QVariant& data) const;

    // The settings read by Fill.
    THalvaneSource ExportSource() const { return FSettings.ExportSource; }
    THalvaneFormats* Formats() const;
    int SkipRecCount() const { return FSettings.SkipRecCount; }
    int ExportRecCount() const { return FSettings.ExportRecCount; }

private:
    int SourceColumnCount() const;
    int FindSourceIndex(int i, bool allowBlobs) const;
    TField* FieldOfSource(int sourceIndex) const;
    TDataSet* SourceDataSet() const;
    TExportViewSource* ViewSource() const;
    QString ViewText(int column) const;
    void SetupColumn(THalvaneColumn& column, int position);

    THalvaneSourceAccess* FAccess;
    TWidthCallback FWidthCallback;
    int FScanCounter = 0;
    std::vector<std::unique_ptr<THalvaneColumn>> FItems;
    std::unique_ptr<THalvaneFormats> FDefaultFormats;

    // The owner's settings as Fill read them.
    THalvaneColumnSettings FSettings;
};

// One cell of the current row.
class THalvaneRow;
class THalvaneCol {
public:
    QString Name;
    QString Value;
    int ColumnIndex = -1;
    THalvaneRow* Row = nullptr;
    QVariant Data;
};

// The current row's cells, found by column name.
class THalvaneRow {
public:
    THalvaneRow(THalvaneColumns* columns, THalvaneFormats* formats)
        : FColumns(columns), FFormats(formats)
    {
    }
    THalvaneRow(const THalvaneRow&) = delete;
    THalvaneRow& operator=(const THalvaneRow&) = delete;

    THalvaneCol* AddCol(const QString& name, int columnIndex);
    int Count() const { return int(FItems.size()); }
    THalvaneCol* Items(int i) const { return FItems[size_t(i)].get(); }
    void Delete(int i);
    void Clear();
    // The name index: column name to column position, searched ignoring case.
    void ClearIndex() { FIndex.clear(); }
    void AddIndex(const QString& name, int position);
    void SortIndex();
    // Stores text and value in the cell of the first column named name; nothing
    // when there is none.
    void SetValue(const QString& name, const QString& text, const QVariant& data);
    THalvaneColumns* Columns() const { return FColumns; }
    THalvaneFormats* Formats() const { return FFormats; }

private:
    THalvaneColumns* FColumns;
    THalvaneFormats* FFormats;
    std::vector<std::unique_ptr<THalvaneCol>> FItems;
    std::vector<std::pair<QString, int>> FIndex; // upper-case name, position
};

THalvaneColType ColTypeOfField(const TField* field);
QString ColTypeName(THalvaneColType type);
QString SourceName(THalvaneSource kind);
// Characters a number of dataSize bytes needs in format.
int NumberWidth(int dataSize, const QString& format);
// The column's Format when set, else the formats' format of the field kind.
QString ColumnFormatOrDefault(const THalvaneColumn& column, const THalvaneFormats& formats);
// The type a text looks like, read with the locale defaults of the formats.
THalvaneColType GuessColType(const QString& text, const QString& trueText,
                             const QString& falseText);
// The value of the line "name=value" whose name equals name ignoring case.
bool FindNameValue(const QStringList& lines, const QString& name, QString& value);

} // namespace harlock

Q_DECLARE_METATYPE(harlock::TExportViewSource*)
