/*
 * Keeps a dataset's rows in memory, stores them in a binary stream, and turns grid views or other
 * datasets into such a dataset for export. The structure comes first, from AddField, from another
 * dataset or from a stream; opening then puts a hidden RecId field in front, and rows follow. Rows
 * arrive either through Append and Post, where InternalPost numbers them, or as finished record
 * images from a stream, where the loader numbers them itself. The export functions at the end
 * build on the same steps and hand the finished dataset to the caller through an out parameter.
 * They share one process-wide hook that reports the busy state.
 */
#include "platform/db/MemData.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>

namespace harlock {

namespace {

const QString RecIdName = QStringLiteral("RecId");
constexpr quint32 StreamMagic = 0x4D454D44; // "MEMD"
constexpr quint16 StreamVersion = 1;
// Longest text, in characters, that stays in a string field; structure copies and exports turn
// longer ones into memos. A width of 1023 is still a string, 1024 is a memo.
constexpr int MaxStringSize = 1023;

} // namespace

TdxMemData::TdxMemData(QObject* owner) : TDataSet(owner) {}

// A size of 0 or less leaves the field with the size CreateField gave it. The new field has this
// dataset as its owner, so ClearFields deletes it.
TField* TdxMemData::AddField(const QString& name, TFieldType type, int size)
{
    TField* f = CreateField(type, this);
    f->SetFieldName(name);
    if (size > 0)
        f->SetSize(size);
    f->SetDataSet(this);
    return f;
}

// Recognises the record number field by all four marks together: first position, exact name,
// hidden, integer type. A field that is shown, moved or spelled in another case no longer counts,
// and the copy and stream code then treats it as ordinary data.
TField* TdxMemData::RecIdField() const
{
    return FieldCount() > 0 && Field(0)->FieldName() == RecIdName && !Field(0)->Visible() &&
                   Field(0)->DataType() == ftInteger
               ? Field(0)
               : nullptr;
}

// Can be called at each open: it adds nothing when the field is already there.
void TdxMemData::EnsureRecIdField()
{
    if (RecIdField())
        return;
    TField* f = CreateField(ftInteger, this);
    f->SetFieldName(RecIdName);
    f->SetVisible(false);
    f->SetReadOnly(true);
    f->SetDataSet(this);
    // RecIdField looks at position 0 alone. Left at the end, the field would not be found, and the
    // next open would add a second one.
    f->SetIndex(0);
}

void TdxMemData::OpenCursor()
{
    // Definitions are used only when there are no fields yet, so fields added by hand win over
    // FieldDefs.
    if (FieldCount() == 0 && !FieldDefs().IsEmpty()) {
        CreateFields();
    }
    // Fields made from FieldDefs stay with the dataset: they are its structure.
    EnsureRecIdField();
    // Numbering restarts with each open; as the counter is raised before use, the first row gets
    // 1.
    FLastRecId = 0;
}

void TdxMemData::InternalPost(bool inserting, TRecordBuilder& values, const TRecordView& oldValues)
{
    Q_UNUSED(oldValues);
    // Only a new row takes a number; an edited row keeps the one it was inserted with.
    if (inserting)
        if (TField* f = RecIdField())
            values.SetInt(f->FieldNo(), ++FLastRecId);
}

void TdxMemData::ClearFields()
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    // A copy of the list, because detaching a field changes the dataset's own list during the
    // loop.
    const std::vector<TField*> fields = Fields();
    for (TField* f : fields) {
        f->SetDataSet(nullptr);
        // Fields that belong to another owner are detached but left alive.
        if (f->OwnedBy(this))
            delete f;
    }
    // Without this, the next OpenCursor would find no fields and build the old structure again
    // from the definitions.
    FieldDefs().Clear();
}

// Replaces the whole structure and closes this dataset first, since ClearFields refuses an open
// one. Its rows are not filled here; LoadFromDataSet does that. A null source changes nothing.
void TdxMemData::CreateFieldsFromDataSet(TDataSet* source)
{
    if (!source)
        return;
    if (Active())
        Close();
    ClearFields();
    // When the source is a memory dataset, its own record number field is left out: this dataset
    // gets a fresh one on opening, and row numbers are not carried over.
    const TdxMemData* mem = qobject_cast<const TdxMemData*>(source);
    const TField* sourceRecId = mem ? mem->RecIdField() : nullptr;
    std::vector<TField*> sourceFields = source->Fields();
    if (sourceFields.empty()) {
        // A closed dataset without persistent fields: take the definitions.
        for (int i = 0; i < source->FieldDefs().Count(); ++i) {
            TField* f = CreateField(source->FieldDefs()[i], this);
            f->SetDataSet(this);
        }
        return;
    }
    for (const TField* sf : sourceFields) {
        if (sf == sourceRecId)
            continue;
        TFieldType type = sf->DataType();
        if (type == ftUnknown)
            continue;
        // A wide string of size 2000 becomes ftWideMemo and other string types of that size become
        // ftMemo, so no text has to be cut. A GUID keeps its type whatever its size.
        if (IsStringFieldType(type) && type != ftGuid && sf->Size() > MaxStringSize)
            type = (type == ftWideString || type == ftFixedWideChar) ? ftWideMemo : ftMemo;
        TField* f = CreateField(type, this);
        f->AssignProperties(*sf);
        // The size is passed on only if the type was kept; 2000 was the width of the string type
        // just replaced, not a property of the memo.
        if (type == sf->DataType())
            f->SetSize(sf->Size());
        f->SetPrecision(sf->Precision());
        f->SetIsArray(sf->IsArray());
        f->SetArrayDesc(sf->ArrayDesc());
        f->SetArrayElement(sf->ArrayElementType(), sf->ArrayElementLength(), sf->ArrayElementScale());
        f->SetDataSet(this);
    }
}

void TdxMemData::LoadFromDataSet(TDataSet* source)
{
    // A closed source is not opened here; the call then returns without touching either dataset.
    if (!source || !source->Active())
        return;
    // Rows already present stay, and the source's rows are added after them.
    if (!Active())
        Open();
    struct Pair {
        TField* From;
        TField* To;
    };
    // Fields are matched by name once, before the loop, instead of for each row. A target field
    // without a namesake in the source is not written.
    std::vector<Pair> pairs;
    const TField* recId = RecIdField();
    for (TField* to : Fields()) {
        if (to == recId)
            continue;
        if (TField* from = source->FindField(to->FieldName()))
            pairs.push_back({from, to});
    }
    // From here on, each way out has to undo the control locks, the write flag and the source's
    // position, which is why the same steps stand in the handler and after the loop.
    source->DisableControls();
    DisableControls();
    // A unidirectional source cannot go back, so no bookmark is taken and the empty mark later
    // skips the return.
    const TDataSet::TBookmark mark = source->Unidirectional() ? TBookmark() : source->GetBookmark();
    const bool saved = FInternalWrite;
    FInternalWrite = true;
    try {
        source->First();
        while (!source->Eof()) {
            Append();
            // Covers the field values and Post, and only for Exception. An error from Append,
            // First or Next, or one of another type, ends the load through the outer handler.
            try {
                for (const Pair& p : pairs)
                    p.To->SetValue(p.From->Value());
                Post();
            } catch (const Exception&) {
                Cancel(); // a row that fails is skipped
            }
            source->Next();
        }
    } catch (...) {
        // Rows posted before the error remain in this dataset; only the state around the load is
        // restored before the error goes on.
        FInternalWrite = saved;
        if (!mark.isEmpty() && source->BookmarkValid(mark))
            source->GotoBookmark(mark);
        EnableControls();
        source->EnableControls();
        throw;
    }
    FInternalWrite = saved;
    if (!mark.isEmpty() && source->BookmarkValid(mark))
        source->GotoBookmark(mark);
    EnableControls();
    source->EnableControls();
    First();
}

void TdxMemData::CopyFromDataSet(TDataSet* source)
{
    // The order matters: the structure must be in place before opening, and opening before the
    // rows. With a closed source the result is an open dataset with its fields and no rows.
    CreateFieldsFromDataSet(source);
    Open();
    LoadFromDataSet(source);
}

// ---------------------------------------------------------------- streams

void TdxMemData::SaveToStream(QIODevice& stream)
{
    QDataStream s(&stream);
    // Fixes the encoding, so that another Qt 6 release writes the same bytes. LoadFromStream has
    // to set the same version.
    s.setVersion(QDataStream::Qt_6_0);
    s << StreamMagic << StreamVersion;
    // Record numbers are not written, since loading assigns new ones.
    const TField* recId = RecIdField();
    std::vector<TField*> fields;
    for (TField* f : Fields())
        if (f != recId)
            fields.push_back(f);
    s << quint32(fields.size());
    for (const TField* f : fields) {
        // LoadFromStream reads these twelve values in exactly this order and with these integer
        // widths. A change here needs the same change there and a new StreamVersion, or older
        // streams would be misread.
        s << f->FieldName() << qint32(f->DataType()) << qint32(f->Size()) << qint32(f->Precision())
          << f->DisplayLabel() << f->Visible() << f->Required() << f->ReadOnly() << f->IsArray()
          << qint32(f->DisplayWidth()) << f->DisplayFormat() << f->EditMask();
    }
    // A closed dataset is written as structure alone, with a row count of 0.
    const int rows = Active() ? RowCount() : 0;
    s << quint32(rows);
    for (int r = 0; r < rows; ++r) {
        const TRecordView v = RowView(r);
        for (const TField* f : fields) {
            const int i = f->FieldNo();
            // Each value is preceded by a null flag. A null takes one byte; the integer 5 takes
            // nine, the flag and a qint64.
            const bool null = v.IsNull(i);
            s << null;
            if (null)
                continue;
            // The storage kind is not written to the stream: the loader derives it from the
            // recreated field, so both switches must agree on the encoding of each kind.
            switch (f->StorageKind()) {
            case TStorageKind::Int:
                s << qint64(v.Int(i));
                break;
            case TStorageKind::Float:
                s << v.Float(i);
                break;
            case TStorageKind::Stamp:
                s << qint32(v.Stamp(i).Date) << quint32(v.Stamp(i).Time);
                break;
            case TStorageKind::Bytes:
            case TStorageKind::Variant:
                s << v.Bytes(i).toByteArray();
                break;
            }
        }
    }
    // QDataStream does not throw on a failed write but keeps the error in its status, so one test
    // at the end covers all writes.
    if (s.status() != QDataStream::Ok)
        throw EDatabaseError(QStringLiteral("Cannot write the memory dataset"));
}

void TdxMemData::LoadFromStream(QIODevice& stream)
{
    QDataStream s(&stream);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    s >> magic >> version;
    // Checked before Close and ClearFields, so a stream of another kind leaves the current fields
    // and rows as they were.
    if (magic != StreamMagic || version != StreamVersion)
        throw EDatabaseError(QStringLiteral("Not a memory dataset stream"));
    Close();
    ClearFields();
    quint32 count = 0;
    s >> count;
    std::vector<TField*> fields;
    // The status test ends the loop at the first failed read, however large the count that a
    // damaged stream gave.
    for (quint32 k = 0; k < count && s.status() == QDataStream::Ok; ++k) {
        QString name, label, format, mask;
        qint32 type = 0, size = 0, precision = 0, width = 0;
        bool visible = true, required = false, readOnly = false, isArray = false;
        s >> name >> type >> size >> precision >> label >> visible >> required >> readOnly >>
            isArray >> width >> format >> mask;
        // The number is tested against the enum's range before it is cast to TFieldType.
        if (type <= ftUnknown || type > ftLastFieldType)
            throw EDatabaseError(QStringLiteral("Not a memory dataset stream"));
        TField* f = CreateField(TFieldType(type), this);
        f->SetFieldName(name);
        f->SetSize(size);
        f->SetPrecision(precision);
        if (label != name)
            f->SetDisplayLabel(label);
        f->SetVisible(visible);
        f->SetRequired(required);
        f->SetReadOnly(readOnly);
        f->SetIsArray(isArray);
        f->SetDisplayWidth(width);
        f->SetDisplayFormat(format);
        f->SetEditMask(mask);
        f->SetDataSet(this);
        fields.push_back(f);
    }
    // Opening adds the RecId field and resets the counter. The layout and the field numbers are
    // therefore taken after it, not before.
    Open();
    quint32 rows = 0;
    s >> rows;
    TRecordBuilder b(&Layout());
    const int recId = RecIdField() ? RecIdField()->FieldNo() : -1;
    for (quint32 r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
        b.Clear();
        for (const TField* f : fields) {
            const int i = f->FieldNo();
            bool null = true;
            s >> null;
            // Nothing follows the flag of a null, so reading a value here would shift everything
            // after it. The field keeps what Clear() left in the builder.
            if (null)
                continue;
            switch (f->StorageKind()) {
            case TStorageKind::Int: {
                qint64 v = 0;
                s >> v;
                b.SetInt(i, v);
                break;
            }
            case TStorageKind::Float: {
                double v = 0;
                s >> v;
                b.SetFloat(i, v);
                break;
            }
            case TStorageKind::Stamp: {
                qint32 d = 0;
                quint32 t = 0;
                s >> d >> t;
                b.SetStamp(i, TSQLTimeStamp{d, t});
                break;
            }
            case TStorageKind::Bytes:
            case TStorageKind::Variant: {
                QByteArray raw;
                s >> raw;
                b.SetBytes(i, raw);
                break;
            }
            }
        }
        // The record image goes in without Post, so InternalPost does not run and the number must
        // be set here. The rows get 1, 2, 3 and so on, in stream order.
        if (recId >= 0)
            b.SetInt(recId, ++FLastRecId);
        AddRecordImage(b.Finish());
    }
    // Reached after the loop has stopped early, too. A caller that catches this error finds the
    // dataset open, with the new structure and the rows added until then.
    if (s.status() != QDataStream::Ok)
        throw EDatabaseError(QStringLiteral("The memory dataset stream is damaged"));
    // The rows were added without Post, so the change is announced once for the whole load.
    NotifyDataSetChanged();
}

void TdxMemData::SaveToFile(const QString& fileName)
{
    // QFile closes the file in its destructor, also when SaveToStream throws.
    QFile f(fileName);
    OpenDataFile(f, true);
    SaveToStream(f);
}

void TdxMemData::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    OpenDataFile(f, false);
    LoadFromStream(f);
}

// ---------------------------------------------------------------- helpers

int CountVisibleFields(const TDataSet* dataSet)
{
    // A null dataset counts as having no visible fields.
    int n = 0;
    if (dataSet)
        for (const TField* f : dataSet->Fields())
            n += f->Visible() ? 1 : 0;
    return n;
}

void MakeDisplayLabelsUnique(TDataSet* dataSet)
{
    if (!dataSet)
        return;
    // Each label is compared with those before it, so the first field of a group keeps its label:
    // "Sum", "Sum", "Sum" become "Sum", "Sum 2", "Sum 3". The comparison is case-sensitive.
    const std::vector<TField*>& fields = dataSet->Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // The number is added to the label as it was on entry, so a second clash gives "Sum 3" and
        // not "Sum 2 3".
        const QString entry = fields[i]->DisplayLabel();
        int number = 1;
        auto clash = [&] {
            for (size_t j = 0; j < i; ++j)
                if (fields[j]->DisplayLabel() == fields[i]->DisplayLabel())
                    return true;
            return false;
        };
        while (clash())
            fields[i]->SetDisplayLabel(entry + QLatin1Char(' ') + QString::number(++number));
    }
}

// Compares without regard to case, as field names are matched that way. With "Total" taken,
// "total" becomes "total_1" in the TreeList style and "total 2" in the other. The result is not
// added to the list; the caller does that before asking for the next name.
QString MakeUniqueFieldName(const QStringList& taken, const QString& caption,
                            TUniqueNameStyle style)
{
    const QString base = caption.isEmpty() ? QStringLiteral("Column") : caption;
    auto used = [&](const QString& n) { return taken.contains(n, Qt::CaseInsensitive); };
    if (!used(base))
        return base;
    for (int k = style == TUniqueNameStyle::TreeList ? 1 : 2;; ++k) {
        const QString name = style == TUniqueNameStyle::TreeList
                                 ? base + QLatin1Char('_') + QString::number(k)
                                 : base + QLatin1Char(' ') + QString::number(k);
        if (!used(name))
            return name;
    }
}

namespace {

std::function<void(bool)>& busyHook()
{
    // Created at the first call, so the hook can be set during static initialisation elsewhere.
    static std::function<void(bool)> hook;
    return hook;
}

// Shows the busy state for the length of a conversion, also when it fails.
struct TBusyScope {
    TBusyScope()
    {
        if (busyHook())
            busyHook()(true);
    }
    // The hook must not throw here: an exception leaving a destructor ends the program.
    ~TBusyScope()
    {
        if (busyHook())
            busyHook()(false);
    }
};

// Appends one row; a row that fails to post is cancelled.
void appendRow(TdxMemData& mem, const std::function<void()>& fill)
{
    // Outside the try block: if Append itself fails there is no new row to cancel, and the error
    // goes to the caller.
    mem.Append();
    try {
        fill();
        mem.Post();
    } catch (const Exception&) {
        mem.Cancel();
    }
}

// Dates, times and timestamps are merged into ftDateTime. Types not listed become ftString, whose
// width the caller then measures from the values' text.
TFieldType gridFieldType(TFieldType valueType)
{
    switch (valueType) {
    case ftString:
    case ftWideString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftLargeint:
    case ftBCD:
        return valueType;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return ftDateTime;
    default:
        return ftString;
    }
}

// Expects one entry in columnFields for each view column, in the same order; a null entry means
// that the column is not exported.
void rowsFromView(TdxMemData& mem, const TExportViewSource& view, bool selectedOnly,
                  const std::vector<TField*>& columnFields)
{
    // A view without view info has no selected or visible set to ask for, so all rows are taken
    // even when only the selection was wanted.
    const TExportViewSource::TRowSet set = !view.HasViewInfo() ? TExportViewSource::rsAll
                                           : selectedOnly      ? TExportViewSource::rsSelected
                                                               : TExportViewSource::rsVisible;
    const int rows = view.RowCount(set);
    for (int r = 0; r < rows; ++r) {
        appendRow(mem, [&] {
            for (int c = 0; c < view.ColumnCount(); ++c) {
                TField* f = columnFields[size_t(c)];
                if (!f)
                    continue;
                const QVariant v = view.Value(set, r, c);
                if (IsStringFieldType(f->DataType()) || IsTextBlobFieldType(f->DataType()))
                    f->SetAsWideString(v.isNull() ? QString() : v.toString());
                else
                    f->SetValue(v);
            }
        });
    }
}

} // namespace

// An empty function switches the reporting off, since TBusyScope tests the hook before each call.
void SetExportBusyHook(std::function<void(bool busy)> hook)
{
    busyHook() = std::move(hook);
}

// Takes one of three ways: a tree list is written as text, a view bound to a dataset takes its
// fields from there, and other views get fields typed by their columns. The out parameter is set
// only on success. The dataset then belongs to the given owner, or to the caller if that is null.
bool MakeExportDataSet(const TExportViewSource* source, bool requireSameFields, bool allNodes,
                       bool wideText, bool selectedOnly, TdxMemData*& out, QObject* owner)
{
    Q_UNUSED(requireSameFields);
    if (!source)
        return false;
    TBusyScope busy;
    // Held by the pointer until release(), so an exception on the way deletes the half-built
    // dataset, which also removes it from its owner.
    auto mem = std::make_unique<TdxMemData>(owner);
    const int columns = source->ColumnCount();
    std::vector<TField*> columnFields(size_t(columns), nullptr);

    if (source->ViewKind() == TExportViewSource::vkTreeList) {
        QStringList taken;
        // Level 0 has no prefix; level 2 gives four spaces and "|--", seven characters. These
        // count towards the width below, so a ten-character text at level 2 needs 17.
        auto levelPrefix = [](int level) {
            return level > 0 ? QString(2 * level, QLatin1Char(' ')) + QStringLiteral("|--")
                             : QString();
        };
        for (int c = 0; c < columns; ++c) {
            // The widest text, the first column's with its level's prefix; a column wider
            // than a string field holds becomes a memo.
            int width = 0;
            for (int r = 0; r < source->RowCount(TExportViewSource::rsAll); ++r) {
                const int prefix = c == 0 ? int(levelPrefix(source->Level(TExportViewSource::rsAll, r)).size()) : 0;
                width = std::max(width, prefix + int(source->Text(TExportViewSource::rsAll, r, c).size()));
            }
            const QString name =
                MakeUniqueFieldName(taken, source->ColumnCaption(c), TUniqueNameStyle::TreeList);
            taken << name;
            // String columns are at least 32 wide. The width was measured over all nodes, even if
            // only the top level is exported.
            TField* f = width > MaxStringSize
                            ? mem->AddField(name, ftMemo)
                            : mem->AddField(name, ftString, std::max(width, 32));
            f->SetDisplayLabel(source->ColumnCaption(c).isEmpty() ? name
                                                                  : source->ColumnCaption(c));
            columnFields[size_t(c)] = f;
        }
        mem->Open();
        const TExportViewSource::TRowSet set =
            allNodes ? TExportViewSource::rsAll : TExportViewSource::rsTopLevel;
        for (int r = 0; r < source->RowCount(set); ++r) {
            appendRow(*mem, [&] {
                for (int c = 0; c < columns; ++c) {
                    // The first column is written even for a null value, because its prefix shows
                    // the row's place in the tree. In the other columns a null is left unset.
                    if (c == 0) {
                        columnFields[0]->SetAsWideString(levelPrefix(source->Level(set, r)) +
                                                         source->Text(set, r, 0));
                    } else if (!source->Value(set, r, c).isNull()) {
                        columnFields[size_t(c)]->SetAsWideString(source->Text(set, r, c));
                    }
                }
            });
        }
        mem->First();
        out = mem.release();
        return true;
    }

    if (TDataSet* bound = source->BoundDataSet()) {
        mem->CreateFieldsFromDataSet(bound);
        // Only the fields the view's columns show, labelled by the captions.
        QStringList shown;
        for (int c = 0; c < columns; ++c)
            shown << source->ColumnFieldName(c);
        // Copied because deleting a field changes the dataset's list while the loop runs.
        const std::vector<TField*> all = mem->Fields();
        for (TField* f : all)
            if (f != mem->RecIdField() && !shown.contains(f->FieldName(), Qt::CaseInsensitive))
                delete f;
        for (int c = 0; c < columns; ++c) {
            TField* f = mem->FindField(source->ColumnFieldName(c));
            if (!f || f == mem->RecIdField())
                continue;
            f->SetDisplayLabel(source->ColumnCaption(c));
            const TFieldType wide = f->DataType() == ftString ? ftWideString
                                    : f->DataType() == ftMemo ? ftWideMemo
                                                              : ftUnknown;
            // Only ftString and ftMemo have a wide counterpart here; other types stay as they are
            // even with wideText.
            if (wideText && wide != ftUnknown) {
                TField* replacement = CreateField(wide, mem.get());
                mem->ReplaceField(f, replacement);
                f = replacement;
            }
        }
        // Looked up again by name, since the loop above may have replaced fields and the earlier
        // pointers would be stale.
        for (int c = 0; c < columns; ++c) {
            TField* f = mem->FindField(source->ColumnFieldName(c));
            columnFields[size_t(c)] = f == mem->RecIdField() ? nullptr : f;
        }
        // In grid mode the rows are read from the dataset itself. A selection exists only in the
        // view, so with selectedOnly the rows come from there.
        if (source->GridMode() && !selectedOnly) {
            mem->Open();
            mem->LoadFromDataSet(bound);
        } else {
            mem->Open();
            rowsFromView(*mem, *source, selectedOnly, columnFields);
            mem->First();
        }
        out = mem.release();
        return true;
    }

    // A grid view of its own values: one field per column, typed by its values.
    QStringList taken;
    const int allRows = source->RowCount(TExportViewSource::rsAll);
    for (int c = 0; c < columns; ++c) {
        const QString name =
            MakeUniqueFieldName(taken, source->ColumnCaption(c), TUniqueNameStyle::Grid);
        taken << name;
        TFieldType type = gridFieldType(source->ColumnValueType(c));
        int size = 0;
        if (type == ftString || type == ftWideString) {
            // Stops at the first text found to be over the limit: its exact length no longer
            // matters, as the column becomes a memo.
            for (int r = 0; r < allRows && size <= MaxStringSize; ++r) {
                const QVariant v = source->Value(TExportViewSource::rsAll, r, c);
                if (!v.isNull())
                    size = std::max(size, int(v.toString().size()));
            }
            if (size > MaxStringSize)
                type = type == ftWideString ? ftWideMemo : ftMemo;
        }
        // A column with no text still gets size 1. For the other types 0 is passed, which tells
        // AddField to leave the size alone.
        TField* f = mem->AddField(name, type,
                                  type == ftString || type == ftWideString ? std::max(size, 1) : 0);
        f->SetDisplayLabel(source->ColumnCaption(c).isEmpty() ? name : source->ColumnCaption(c));
        columnFields[size_t(c)] = f;
    }
    mem->Open();
    rowsFromView(*mem, *source, selectedOnly, columnFields);
    mem->First();
    out = mem.release();
    return true;
}

bool MakeExportDataSet(TDataSet* source, bool requireSameFields, bool allNodes, bool wideText,
                       bool selectedOnly, TdxMemData*& out, QObject* owner)
{
    Q_UNUSED(allNodes);
    Q_UNUSED(wideText);
    Q_UNUSED(selectedOnly);
    if (!source)
        return false;
    TBusyScope busy;
    auto* mem = new TdxMemData(owner);
    try {
        mem->CreateFieldsFromDataSet(source);
        const TdxMemData* srcMem = qobject_cast<const TdxMemData*>(source);
        const int sourceVisible =
            CountVisibleFields(source) -
            (srcMem && srcMem->RecIdField() && srcMem->RecIdField()->Visible() ? 1 : 0);
        // Detects fields that could not be taken over, such as a visible one of type ftUnknown,
        // which CreateFieldsFromDataSet skips: five visible fields against four gives false and a
        // null result.
        if (requireSameFields && CountVisibleFields(mem) != sourceVisible) {
            delete mem;
            out = nullptr;
            return false;
        }
        mem->Open();
        // Also puts the new dataset on its first row, so no First() is needed afterwards.
        mem->LoadFromDataSet(source);
    } catch (...) {
        // Until this point no one else knows the dataset, so it is deleted here before the error
        // goes on; the out parameter is not touched.
        delete mem;
        throw;
    }
    out = mem;
    return true;
}

} // namespace harlock
