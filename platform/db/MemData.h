#pragma once

#include "platform/db/DataSet.h"

#include <QIODevice>
#include <QStringList>

namespace harlock {

// The in-memory dataset. Its structure comes from fields added one by one
// (AddField, or fields whose DataSet is set to it) or from another dataset
// (CreateFieldsFromDataSet); records live only in memory and go with Close.
// It keeps a hidden record-number field "RecId" as its first field.
class TdxMemData : public TDataSet {
    Q_OBJECT

public:
    explicit TdxMemData(QObject* owner = nullptr);

    // A field of the kind, owned by the dataset.
    TField* AddField(const QString& name, TFieldType type, int size = 0);
    // The hidden record-number field (nullptr while there are no fields).
    TField* RecIdField() const;
    // Copies the structure of `source`: name, kind, size, precision, label,
    // width, mask, formats, visibility, flags. Text fields above 1023 characters
    // become memo fields. The source's own record-number field is skipped.
    void CreateFieldsFromDataSet(TDataSet* source);
    // Copies the records of `source` (by field name) and appends them; the
    // source's controls are disabled and its current record restored.
    void LoadFromDataSet(TDataSet* source);
    // CreateFieldsFromDataSet, Open and LoadFromDataSet.
    void CopyFromDataSet(TDataSet* source);
    // Removes every field and record (inactive).
    void ClearFields();

    // Structure and records in the dataset's own binary form.
    void SaveToStream(QIODevice& stream);
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);

protected:
    void OpenCursor() override;
    void InternalPost(bool inserting, TRecordBuilder& values,
                      const TRecordView& oldValues) override;

private:
    void EnsureRecIdField();
    int FLastRecId = 0;
};

// The number of fields whose Visible flag is set.
int CountVisibleFields(const TDataSet* dataSet);

// For each field, while an earlier field has the same display label, the label
// becomes the label it had on entry, a blank and a number counting from 2.
void MakeDisplayLabelsUnique(TDataSet* dataSet);
inline void MakeFieldLabelsUnique(TDataSet* dataSet)
{
    MakeDisplayLabelsUnique(dataSet);
}

// Field names from captions: tree-list columns get "_" and a number counting
// from 1 ("Name_1"), grid columns a blank and a number counting from 2
// ("Name 2"); an empty caption gives "Column".
enum class TUniqueNameStyle { TreeList, Grid };
QString MakeUniqueFieldName(const QStringList& taken, const QString& caption,
                            TUniqueNameStyle style);

// A tree list or grid table view offered as an export source; the grid layer
// implements it over its controls.
class TExportViewSource {
public:
    enum TViewKind { vkTreeList, vkGridView };
    // Tree lists: rsAll is every node in tree order, rsTopLevel the top-level
    // nodes. Grid views: rsAll every data record by index, rsSelected the
    // selected records, rsVisible the visible rows.
    enum TRowSet { rsAll, rsTopLevel, rsSelected, rsVisible };

    virtual ~TExportViewSource() = default;
    virtual TViewKind ViewKind() const = 0;
    virtual int ColumnCount() const = 0;
    virtual QString ColumnCaption(int column) const = 0;
    // Grid views bound to a dataset: the dataset and the field each column shows.
    virtual TDataSet* BoundDataSet() const { return nullptr; }
    virtual QString ColumnFieldName(int column) const
    {
        Q_UNUSED(column);
        return QString();
    }
    // Unbound grid views: the kind of a column's values.
    virtual TFieldType ColumnValueType(int column) const
    {
        Q_UNUSED(column);
        return ftString;
    }
    // The column's width on screen in pixels, and the width of "X" in the view's
    // font: exports turn the two into a width in characters.
    virtual int ColumnPixelWidth(int column) const
    {
        Q_UNUSED(column);
        return 64;
    }
    virtual int CharPixelWidth() const { return 8; }
    // The view's controller holds only a window of the records.
    virtual bool GridMode() const { return false; }
    // False while the view was never shown.
    virtual bool HasViewInfo() const { return true; }
    virtual int RowCount(TRowSet set) const = 0;
    virtual QVariant Value(TRowSet set, int row, int column) const = 0;
    virtual QString Text(TRowSet set, int row, int column) const = 0;
    // Tree lists: the node's level (0 for top-level nodes).
    virtual int Level(TRowSet set, int row) const
    {
        Q_UNUSED(set);
        Q_UNUSED(row);
        return 0;
    }
};

// Turns an export source into a memory dataset whose fields carry the
// columns' captions as display labels. False for no source, or when
// requireSameFields is set and the visible field counts of a dataset source and
// its copy differ. `allNodes` concerns tree lists; `wideText` and
// `selectedOnly` grid views. A row that fails to post is skipped.
bool MakeExportDataSet(TDataSet* source, bool requireSameFields, bool allNodes, bool wideText,
                       bool selectedOnly, TdxMemData*& out, QObject* owner = nullptr);
bool MakeExportDataSet(const TExportViewSource* source, bool requireSameFields, bool allNodes,
                       bool wideText, bool selectedOnly, TdxMemData*& out,
                       QObject* owner = nullptr);
// Called with true before and false after each conversion (the GUI shows the
// hourglass meanwhile); false also comes after a failure.
void SetExportBusyHook(std::function<void(bool busy)> hook);
// The same operation under the names other windows use.
inline bool CopyToMemData(TDataSet* source, bool checkFieldCount, bool wideStrings,
                          bool selectedOnly, TdxMemData*& copy)
{
    return MakeExportDataSet(source, checkFieldCount, false, wideStrings, selectedOnly, copy);
}
inline bool CopyToMemoryDataSet(TDataSet* source, bool failOnFieldMismatch, bool allLevels,
                                bool wideText, bool reserved, TdxMemData*& copy)
{
    return MakeExportDataSet(source, failOnFieldMismatch, allLevels, wideText, reserved, copy);
}

} // namespace harlock
