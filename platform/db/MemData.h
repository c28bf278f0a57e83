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
    void InternalPost(bool inserting, TRecordBuilder& values, const TRecordView& oldValues) override;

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
QString MakeUniqueFieldName(const QStringList& taken, const QString& caption, TUniqueNameStyle style);

// Turns an export source into a memory dataset (dataset sources; grid and
// tree-list sources are added by the grid layer through the same call). False
// for no source, or when requireSameFields is set and the visible field counts
// differ. `wideText`, `allNodes` and `selectedOnly` only concern views.
bool MakeExportDataSet(TDataSet* source, bool requireSameFields, bool allNodes, bool wideText,
                       bool selectedOnly, TdxMemData*& out, QObject* owner = nullptr);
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
