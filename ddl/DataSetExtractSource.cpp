/*
 * Presents a live dataset as an extract source by wrapping its fields in column adapters that read
 * the current record on demand. The adapters hold no row values: First and Next move the dataset's
 * own cursor, and the same column objects then show the new record, so a value has to be taken
 * before the next move. The adapters are built in the constructor and checked again in Open,
 * because the field list may only be complete once the dataset is open.
 */
#include "ddl/DataSetExtractSource.h"

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace harlock {

namespace {

// The types the dialect writers know for the wide kinds of the data-access layer.
TFieldType ScriptType(TFieldType type)
{
    switch (type) {
    case ftWideString:
        return ftString;
    case ftFixedWideChar:
        return ftFixedChar;
    case ftWideMemo:
    case ftFmtMemo:
        return ftMemo;
    case ftAutoInc:
        return ftInteger;
    case ftGraphic:
    case ftTypedBinary:
        return ftBlob;
    default:
        return type;
    }
}

} // namespace

class TDataSetExtractSource::TColumn : public TExtractColumn {
public:
    explicit TColumn(TField* field) : FField(field), FType(ScriptType(field->DataType())) {}
    QString FieldName() const override { return FField->FieldName(); }
    TFieldType FieldType() const override { return FType; }
    // The row test comes first, so a field is not asked for a value while its dataset is closed or
    // at its end.
    bool IsNull() const override { return !Readable() || FField->IsNull(); }
    bool IsArray() const override { return FField->IsArray(); }
    bool Visible() const override { return FField->Visible(); }
    bool IsWideMemo() const override { return FField->DataType() == ftWideMemo; }
    bool IsOwnDataset() const override { return true; }
    int32_t BlobSubType() const override { return FField->SubType(); }
    QByteArray Bytes() const override
    {
        if (IsNull())
            return {};
        const QVariant value = FField->Value();
        if (value.metaType().id() == QMetaType::QByteArray)
            return value.toByteArray();
        // Other values go out as the UTF-8 bytes of their text, so the integer 12 becomes the two
        // bytes of "12".
        return value.toString().toUtf8();
    }
    TDataScriptField ScriptField() const override
    {
        TDataScriptField field;
        field.FieldName = FField->FieldName();
        field.DataType = FType;
        field.Size = FField->Size();
        field.Precision = FField->Precision();
        // Without a current row Value stays a null QVariant, but name, type and sizes are already
        // filled in, which is enough to describe the column.
        if (!IsNull())
            field.Value = FField->Value();
        return field;
    }

private:
    // A dataset known only by its structure has no current row.
    bool Readable() const
    {
        TDataSet* ds = FField->DataSet();
        return ds && ds->Active() && !ds->Eof();
    }
    TField* FField;
    TFieldType FType;
};

TDataSetExtractSource::TDataSetExtractSource(TDataSet* dataSet) : FDataSet(dataSet)
{
    BindColumns();
}

TDataSetExtractSource::~TDataSetExtractSource() = default;

void TDataSetExtractSource::BindColumns()
{
    // An unchanged field count keeps the adapters, so pointers handed out by Field stay valid; a
    // different count destroys them all.
    if (!FDataSet || static_cast<size_t>(FDataSet->FieldCount()) == FColumns.size())
        return;
    FColumns.clear();
    for (TField* field : FDataSet->Fields())
        FColumns.push_back(std::make_unique<TColumn>(field));
}

bool TDataSetExtractSource::Active() const
{
    return FDataSet && FDataSet->Active();
}

void TDataSetExtractSource::Open()
{
    if (!FDataSet)
        return;
    if (!FDataSet->Active())
        FDataSet->Open();
    else
        FDataSet->First();
    BindColumns();
}

void TDataSetExtractSource::Close()
{
    if (FDataSet)
        FDataSet->Close();
}

void TDataSetExtractSource::First()
{
    if (FDataSet)
        FDataSet->First();
}

bool TDataSetExtractSource::Eof() const
{
    // A missing or closed dataset counts as finished, so a loop over the rows ends at once.
    return !FDataSet || !FDataSet->Active() || FDataSet->Eof();
}

void TDataSetExtractSource::Next()
{
    if (FDataSet)
        FDataSet->Next();
}

bool TDataSetExtractSource::IsEmpty() const
{
    return !FDataSet || !FDataSet->Active() || FDataSet->IsEmpty();
}

int TDataSetExtractSource::FieldCount() const
{
    return int(FColumns.size());
}

TExtractColumn* TDataSetExtractSource::Field(int index)
{
    return FColumns.at(size_t(index)).get();
}

} // namespace harlock
