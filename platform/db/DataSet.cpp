/*
 * Keeps a table of records in memory, fed by a cursor that derived code supplies, and lets callers
 * move through it, edit, filter, sort and search it. FRecords holds the fetched records by
 * position; with an active filter FRows lists the positions that pass, and FCurRow counts in those
 * visible rows. Fetching goes through FetchOne, or through FetchToPending into a locked queue that
 * MergePending later empties into FRecords. Edits are made in the separate buffer FEdit and reach
 * the record on Post; with cached updates they stay pending until ApplyUpdates sends them, and
 * CommitUpdates or CancelUpdates ends that round. Field reads go through ActiveView, which filters
 * and searches redirect to another record for a short time. Changes are announced by Qt signals
 * and by DataEvent, which passes them to the attached TDataSource objects.
 */
#include "platform/db/DataSet.h"

#include "platform/db/FilterExpression.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace harlock {

namespace {

// Brings a search key to the type that the field stores, so that MatchRecord can compare like with
// like. A value that cannot be converted comes back unchanged instead of raising an error: for an
// integer field the text "12" becomes the number 12, while "abc" stays a string. Null and invalid
// values both become an invalid variant.
QVariant coerceToField(const TField& field, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    const TFieldType t = field.DataType();
    const int id = v.metaType().id();
    if (IsIntegerFieldType(t)) {
        bool ok = false;
        const qlonglong i = v.toLongLong(&ok);
        return ok ? QVariant(i) : v;
    }
    if (t == ftFloat || t == ftCurrency) {
        bool ok = false;
        // The decimal branch leaves ok at false, which is why the return below tests the type id a
        // second time.
        const double d =
            id == qMetaTypeId<TDecimal>() ? v.value<TDecimal>().ToDouble() : v.toDouble(&ok);
        return (ok || id == qMetaTypeId<TDecimal>()) ? QVariant(d) : v;
    }
    if (t == ftBCD || t == ftFMTBcd) {
        if (id == qMetaTypeId<TDecimal>())
            return v;
        // A double goes through text with 17 significant digits, enough to identify it exactly;
        // with fewer, two neighbouring doubles could turn into the same decimal.
        const TDecimal d = TDecimal::FromString(
            id == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString());
        return d.IsValid() ? QVariant::fromValue(d) : v;
    }
    if (t == ftBoolean) {
        // Text is read by a fixed list, without regard to case: "Yes", "TRUE" and "1" give true,
        // and other text, "on" for instance, gives false.
        if (id == QMetaType::QString) {
            const QString l = v.toString().toLower();
            return QVariant(l == QLatin1String("true") || l == QLatin1String("1") ||
                            l == QLatin1String("yes"));
        }
        return QVariant(v.toBool());
    }
    if (IsDateTimeFieldType(t)) {
        TSQLTimeStamp ts;
        if (id == qMetaTypeId<TSQLTimeStamp>())
            ts = v.value<TSQLTimeStamp>();
        else if (id == QMetaType::QDateTime)
            ts = TSQLTimeStamp::FromDateTime(v.toDateTime());
        else if (id == QMetaType::QDate)
            ts = TSQLTimeStamp::FromDate(v.toDate());
        else if (id == QMetaType::QTime)
            ts = TSQLTimeStamp::FromTime(v.toTime());
        else if (id == QMetaType::Double)
            ts = TSQLTimeStamp::FromDouble(v.toDouble());
        else if (!TSQLTimeStamp::TryParse(v.toString(), ts))
            return v;
        // The part the field has no use for is cleared, so a key made from a full QDateTime can be
        // compared with a date alone or a time alone.
        if (t == ftDate)
            ts.Time = 0;
        if (t == ftTime)
            ts.Date = 0;
        return QVariant::fromValue(ts);
    }
    return v;
}

// A bookmark is the record's id as four raw bytes in the machine's own byte order. It names the
// record and not its place, so it still finds the record after a sort or a filter change, but it
// means nothing outside this dataset object.
QByteArray idBookmark(uint32_t id)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &id, 4);
    return b;
}

// Checks the length only and leaves id untouched on failure. Whether a record with that id still
// exists is for PosOfId to answer.
bool bookmarkId(const QByteArray& b, uint32_t& id)
{
    if (b.size() != 4)
        return false;
    std::memcpy(&id, b.constData(), 4);
    return true;
}

// One sort key's values, typed when every non-null value of the column has one type, so
// that the sort compares numbers and strings directly instead of variants; the order is
// that of CompareFieldValues (nulls first).
class TSortKey {
public:
    // Reads the nulls first and then fills one of the four value arrays, the one that FKind
    // selects. The null flags must be taken before the kVariant case moves the values away. Index
    // i in these arrays is the record's position in FRecords at the time of the sort.
    TSortKey(std::vector<QVariant> values, bool descending) : FDescending(descending)
    {
        FKind = KindOf(values);
        const size_t n = values.size();
        FNull.resize(n);
        for (size_t i = 0; i < n; ++i)
            FNull[i] = !values[i].isValid() || values[i].isNull();
        switch (FKind) {
        case kInt:
            FInts.resize(n);
            for (size_t i = 0; i < n; ++i)
                FInts[i] = FNull[i] ? 0 : values[i].toLongLong();
            break;
        case kDouble:
            FDoubles.resize(n);
            for (size_t i = 0; i < n; ++i)
                FDoubles[i] = FNull[i] ? 0 : values[i].toDouble();
            break;
        case kString:
            FStrings.resize(n);
            for (size_t i = 0; i < n; ++i)
                if (!FNull[i])
                    FStrings[i] = values[i].toString();
            break;
        case kVariant:
            FValues = std::move(values);
            break;
        }
    }

    // Returns -1, 0 or 1 for the records at positions a and b. Two nulls are equal, and a null
    // comes before a value. The descending flag turns the whole result round, nulls included, so
    // in a descending sort the nulls come last.
    int Compare(uint32_t a, uint32_t b) const
    {
        int c = 0;
        if (FNull[a] || FNull[b]) {
            c = FNull[a] == FNull[b] ? 0 : (FNull[a] ? -1 : 1);
        } else {
            switch (FKind) {
            case kInt:
                c = FInts[a] < FInts[b] ? -1 : (FInts[a] > FInts[b] ? 1 : 0);
                break;
            case kDouble:
                c = FDoubles[a] < FDoubles[b] ? -1 : (FDoubles[a] > FDoubles[b] ? 1 : 0);
                break;
            case kString: {
                const int s = QString::compare(FStrings[a], FStrings[b], Qt::CaseSensitive);
                c = s < 0 ? -1 : (s > 0 ? 1 : 0);
                break;
            }
            case kVariant:
                c = CompareFieldValues(FValues[a], FValues[b]);
                break;
            }
        }
        return FDescending ? -c : c;
    }

private:
    enum TKind { kInt, kDouble, kString, kVariant };

    // Finds the one kind shared by the non-null values. Int and LongLong together still give kInt;
    // Int and Double together give kVariant, as does a column of nulls only. ULongLong is absent
    // from the integer list on purpose of range: its upper half does not fit the int64_t of FInts,
    // so it takes the variant path.
    static TKind KindOf(const std::vector<QVariant>& values)
    {
        int kind = -1;
        for (const QVariant& v : values) {
            if (!v.isValid() || v.isNull())
                continue;
            int k = kVariant;
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Long:
                k = kInt;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                k = kDouble;
                break;
            case QMetaType::QString:
                k = kString;
                break;
            default:
                return kVariant;
            }
            if (kind >= 0 && k != kind)
                return kVariant;
            kind = k;
        }
        return kind < 0 ? kVariant : TKind(kind);
    }

    TKind FKind = kVariant;
    bool FDescending = false;
    std::vector<uint8_t> FNull;
    std::vector<int64_t> FInts;
    std::vector<double> FDoubles;
    std::vector<QString> FStrings;
    std::vector<QVariant> FValues;
};

} // namespace

TDataSet::TDataSet(QObject* owner) : QObject(owner)
{
    // Both builders keep a pointer to FLayout, so when BindFields resets the layout they work with
    // the new one without being told.
    FEdit.SetLayout(&FLayout);
    FFetchBuf.SetLayout(&FLayout);
}

// Takes the gate's lock, so it waits for a holder of the gate to finish before Alive turns false.
// The destructor calls it first, ahead of dismantling anything; calling it twice does no harm.
void TDataSet::BeginDestroy()
{
    std::lock_guard gate(FGate->Lock);
    FGate->Alive = false;
}

// Replaces the stored values of the current record in place, only while browsing, so that an edit
// in progress is not mixed with new data. Status and Old stay as they are, so the change does not
// become a pending update, and the filter is not evaluated again. Outside dsBrowse or without a
// current row the call does nothing.
void TDataSet::SetCurrentRecordData(const TRecordBuilder& values)
{
    if (FState != dsBrowse || FCurRow < 0 || FCurRow >= RowCount())
        return;
    const int pos = RowToPos(FCurRow);
    FRecords[size_t(pos)].Data = values.Finish();
    if (ControlsDisabled())
        FChangedWhileDisabled = true;
    else
        emit rowChanged(FCurRow);
    DataEvent(deRecordChange);
}

TDataSet::~TDataSet()
{
    BeginDestroy();
    // The handler that SetDataSource registers with the master captures this object, so it has to
    // be removed before the object goes.
    DetachMaster();
    {
        std::lock_guard lock(FCursorLock);
        FCursorOpen = false;
    }
    // The pointer is cleared directly and not through SetDataSet, which would call back into
    // RemoveDataSource and change FSources during this loop.
    for (const QPointer<TDataSource>& s : FSources)
        if (s)
            s->FDataSet = nullptr;
    FreeFields();
}

// ---------------------------------------------------------------- lifecycle

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TDataSet::SetUnidirectional(bool value)
{
    if (FActive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    FUnidirectional = value;
}

// Makes the fields available before the dataset is opened. FDefaultFields records that they were
// generated, so Close frees them and Open does not treat them as persistent fields. With fields
// already present nothing happens.
void TDataSet::CreateDefaultFields()
{
    if (FActive || !FFields.empty())
        return;
    CreateFields();
    FDefaultFields = true;
}

void TDataSet::FreeFields()
{
    // Works on a copy with FFields already empty, so nothing that runs during a delete can find a
    // dangling pointer in the list. Fields owned by another object are only detached.
    const std::vector<TField*> fields = FFields;
    FFields.clear();
    for (TField* f : fields) {
        f->FDataSet = nullptr;
        if (f->OwnedBy(this))
            delete f;
    }
}

void TDataSet::DropDefaultFields()
{
    if (FActive || !FDefaultFields)
        return;
    FreeFields();
    FDefaultFields = false;
}

// Opens the cursor, binds the fields, compiles the filter and reads up to the first visible
// record, in that order: records are stored by the layout that BindFields sets up, and the filter
// looks its fields up by name. A failure after BeforeOpen and ClearRecords puts the dataset back
// to inactive and passes the exception on.
void TDataSet::Open()
{
    if (FActive)
        return;
    BeforeOpen(*this);
    ClearRecords();
    try {
        {
            std::lock_guard lock(FCursorLock);
            FAllFetched = false;
            OpenCursor();
            FCursorOpen = true;
        }
        if (FFields.empty()) {
            CreateFields();
            FDefaultFields = true;
        }
        BindFields();
        if (!FDefaultFields) {
            // Persistent fields: the definitions describe them, so that the
            // structure can be copied into another dataset.
            FFieldDefs.Clear();
            for (const TField* f : FFields) {
                TFieldDef d;
                d.Name = f->FieldName();
                d.DataType = f->DataType();
                d.Size = f->Size();
                d.Precision = f->Precision();
                d.Required = f->Required();
                d.ReadOnly = f->ReadOnly();
                d.Hidden = !f->Visible();
                d.SubType = f->SubType();
                d.CharsetID = f->CharsetID();
                d.IsArray = f->IsArray();
                d.Origin = f->Origin();
                FFieldDefs.Add(d);
            }
        }
        FieldsBound();
        FEndReported = false;
        FActive = true;
        if (FFiltered)
            CompileFilter();
        FUseRows = FilterActive() && !FUnidirectional; // a forward cursor skips while reading
        // Set directly and not through SetState, so that listeners hear of the new state only
        // further down, when the first record and FCurRow are in place.
        FState = dsBrowse;
        // The first visible record, so that Eof and IsEmpty answer.
        while (RowCount() == 0 && FetchOne())
            ;
        if (FetchAllOnOpen() && !FUnidirectional)
            while (FetchOne())
                ;
        FCurRow = RowCount() > 0 ? 0 : -1;
        FBof = true;
        FEof = RowCount() == 0;
    } catch (...) {
        {
            std::lock_guard lock(FCursorLock);
            FCursorOpen = false;
            try {
                // This also runs when OpenCursor itself threw, so an implementation of CloseCursor
                // must cope with a cursor that is half open or not open. Its own exception is
                // swallowed to let the first one, the cause, reach the caller.
                CloseCursor();
            } catch (...) {
            }
        }
        ClearRecords();
        FActive = false;
        FState = dsInactive;
        if (FDefaultFields) {
            const std::vector<TField*> fields = FFields;
            FFields.clear();
            for (TField* f : fields) {
                f->FDataSet = nullptr;
                delete f;
            }
            FDefaultFields = false;
        }
        throw;
    }
    DataEvent(deUpdateState);
    if (!ControlsDisabled())
        emit stateChanged();
    AfterOpen(*this);
    if (!ControlsDisabled())
        emit dataSetChanged();
    DataEvent(deDataSetChange);
}

// An edit in progress is cancelled and not posted, so a caller that wants to keep it must call
// Post first. The state changes before the generated fields are freed, and AfterClose runs when
// they are gone.
void TDataSet::Close()
{
    if (!FActive)
        return;
    BeforeClose(*this);
    if (FState == dsEdit || FState == dsInsert)
        Cancel();
    {
        // Waits for a FetchToPending that is reading. After this block a later one finds
        // FCursorOpen false and returns 0 without touching the cursor.
        std::lock_guard lock(FCursorLock);
        FCursorOpen = false;
        CloseCursor();
    }
    ClearRecords();
    FActive = false;
    FFilterExpr.reset();
    FUseRows = false;
    SetState(dsInactive);
    if (FDefaultFields) {
        FreeFields();
        FDefaultFields = false;
    }
    AfterClose(*this);
    if (!ControlsDisabled())
        emit dataSetChanged();
    else
        FChangedWhileDisabled = true;
    DataEvent(deDataSetChange);
}

// Drops the records together with whatever refers to them: rows, id index, pending deletions, sent
// updates and queued records. FNextId is not reset, so ids go on rising across a close and reopen,
// and a bookmark taken earlier finds no record instead of a wrong one.
void TDataSet::ClearRecords()
{
    FRecords.clear();
    FDeleted.clear();
    FSent.clear();
    FInsertNulls.clear();
    FRows.clear();
    FIdIndex.clear();
    InvalidateIds();
    FCurRow = -1;
    FBof = FEof = true;
    FUniRecNo = 0;
    std::lock_guard lock(FPendingLock);
    FPending.clear();
}

void TDataSet::CheckActive() const
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckBidirectional() const
{
    if (FUnidirectional)
        throw EDatabaseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

void TDataSet::SetState(TDataSetState state)
{
    if (FState == state)
        return;
    FState = state;
    DataEvent(deUpdateState);
    if (!ControlsDisabled())
        emit stateChanged();
}

// ---------------------------------------------------------------- structure

TField* TDataSet::FindField(const QString& name) const
{
    for (TField* f : FFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

// Splits names at semicolons and ignores blanks and empty parts, so "ID; Name;" gives two fields
// in that order. An unknown name throws from FieldByName, so the result holds no null pointers.
std::vector<TField*> TDataSet::GetFieldList(const QString& names) const
{
    std::vector<TField*> out;
    for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString n = part.trimmed();
        if (!n.isEmpty())
            out.push_back(FieldByName(n));
    }
    return out;
}

void TDataSet::CreateFields()
{
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        TField* f = CreateField(FFieldDefs[i], this);
        f->FDataSet = this;
        FFields.push_back(f);
    }
}

// Puts newField in the same place of the list, so the field order, and with it the numbering that
// BindFields gives out, does not shift. The size is carried over only if the types are equal or
// both are strings. The old field is deleted when this dataset owns it or nobody does, so callers
// must not use oldField afterwards.
void TDataSet::ReplaceField(TField* oldField, TField* newField)
{
    if (FActive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    const auto it = std::find(FFields.begin(), FFields.end(), oldField);
    if (it == FFields.end())
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(oldField->FieldName()));
    newField->AssignProperties(*oldField);
    if (newField->DataType() == oldField->DataType() ||
        (IsStringFieldType(newField->DataType()) && IsStringFieldType(oldField->DataType())))
        newField->FSize = oldField->FSize;
    *it = newField;
    newField->FDataSet = this;
    oldField->FDataSet = nullptr;
    if (oldField->OwnedBy(this) || !oldField->parent())
        delete oldField;
    DataEvent(deLayoutChange);
}

// Gives each field its index as FFieldNo, which is also its column in FLayout and its slot in
// FModifiedFields. The three must agree, so this has to run before a record is built or viewed
// with a changed field list.
void TDataSet::BindFields()
{
    std::vector<TStorageKind> kinds;
    kinds.reserve(FFields.size());
    for (size_t i = 0; i < FFields.size(); ++i) {
        FFields[i]->FFieldNo = int(i);
        kinds.push_back(FFields[i]->StorageKind());
    }
    FLayout.Reset(std::move(kinds));
    FModifiedFields.assign(FFields.size(), false);
}

// ---------------------------------------------------------------- fetching

bool TDataSet::FetchOne()
{
    // Takes one step forward in reading. True means that progress was made, not that a row became
    // visible: a record that the filter rejects also gives true. Callers therefore loop on
    // RowCount() and this result together. False means that nothing more can be read.
    if (FAllFetched && PendingCount() == 0)
        return false;
    if (MergePending() > 0)
        return true;
    TRecordEntry e;
    bool ended = false;
    {
        std::unique_lock lock(FCursorLock);
        // Asked again under the lock, because a FetchToPending may have queued records since the
        // check above. They come before whatever the cursor would deliver next and must be merged
        // first to keep the order. The lock is released before the merge, since merging runs
        // signals and handlers.
        if (PendingCount() > 0) {
            lock.unlock();
            return MergePending() > 0 || true;
        }
        if (FAllFetched || !FCursorOpen)
            return false;
        FFetchBuf.Clear();
        if (FetchNext(FFetchBuf))
            e.Data = FFetchBuf.Finish();
        else
            ended = FAllFetched = true;
    }
    if (ended) {
        ReportEnd();
        return false;
    }
    if (FUnidirectional) {
        e.Pass = !FilterActive() || EvaluateFilter(e.Data.View(FLayout));
        // Counts the records read, including those the filter skips, so RecNo on a forward cursor
        // is the place in the source and not among the matches.
        ++FUniRecNo;
        if (!e.Pass)
            return true; // skipped; the caller fetches on
        // A forward cursor keeps one record at a time. The old one is dropped only when a passing
        // record has arrived, so at the end of the data the last match is still there to read.
        FRecords.clear();
        e.Id = ++FNextId;
        FRecords.push_back(std::move(e));
        return true;
    }
    e.Id = ++FNextId;
    e.Pass = !FilterActive() || EvaluateFilter(e.Data.View(FLayout));
    const bool notify = e.Pass && !ControlsDisabled();
    const int row = RowCount();
    // The range is announced before the append and closed after it, as Qt item models expect. A
    // hidden record changes no row and is not announced.
    if (notify)
        emit rowsAboutToBeAppended(row, row);
    else if (e.Pass)
        FChangedWhileDisabled = true;
    AppendEntry(std::move(e));
    if (notify)
        emit rowsAppended();
    if (!AfterFetchRecord.IsEmpty())
        AfterFetchRecord(*this, int(FRecords.size()) - 1);
    return true;
}

// Adds a record behind the others and keeps FRows and, if valid, the id index in step. FRows stays
// in ascending order because the new position is larger than those before it; PosToRow relies on
// that. The index grows by an extra half of its size to avoid a resize per record.
void TDataSet::AppendEntry(TRecordEntry&& entry)
{
    const uint32_t pos = uint32_t(FRecords.size());
    if (FIdIndexValid) {
        if (FIdIndex.size() <= entry.Id)
            FIdIndex.resize(size_t(entry.Id) + 1 + FIdIndex.size() / 2, -1);
        // Past every logged removal: each one moves it down by one, to pos.
        FIdIndex[entry.Id] = int32_t(pos + FErasedSince.size());
    }
    if (FUseRows && entry.Pass)
        FRows.push_back(pos);
    FRecords.push_back(std::move(entry));
}

// Adds a finished record without signals and without moving the cursor. After a batch of these,
// NotifyDataSetChanged places the cursor on the first row if there was none and tells the
// listeners.
void TDataSet::AddRecordImage(TRecordImage&& image)
{
    TRecordEntry e;
    e.Data = std::move(image);
    e.Id = ++FNextId;
    e.Pass = !FilterActive() || EvaluateFilter(e.Data.View(FLayout));
    AppendEntry(std::move(e));
}

TRecordView TDataSet::RowView(int row) const
{
    if (row < 0 || row >= RowCount())
        return TRecordView();
    return FRecords[size_t(RowToPos(row))].Data.View(FLayout);
}

void TDataSet::NotifyDataSetChanged()
{
    if (FCurRow < 0 && RowCount() > 0) {
        FCurRow = 0;
        FBof = true;
        FEof = false;
    }
    if (ControlsDisabled())
        FChangedWhileDisabled = true;
    else
        emit dataSetChanged();
    DataEvent(deDataSetChange);
}

// Reads until count more rows are visible or the data ends, and returns how many were gained. The
// result can be larger than count, because one step may merge a whole queued batch.
int TDataSet::FetchMore(int count)
{
    CheckActive();
    int got = 0;
    const int before = RowCount();
    while (got < count && FetchOne())
        got = RowCount() - before;
    return RowCount() - before;
}

void TDataSet::FetchAll()
{
    CheckActive();
    while (FetchOne())
        ;
}

// Reads ahead into FPending and touches neither FRecords nor the signals; MergePending does that
// part later. The cursor lock is held for the whole batch, so FetchOne waits for it. The two locks
// are taken in the order cursor, then pending, and new code must keep that order to avoid a
// deadlock.
int TDataSet::FetchToPending(int count)
{
    std::vector<TRecordImage> batch;
    {
        std::lock_guard lock(FCursorLock);
        if (!FCursorOpen || FAllFetched || FUnidirectional)
            return 0;
        TRecordBuilder b(&FLayout);
        batch.reserve(size_t(count));
        // The rows read before a failure are the result as far as it goes: they are kept.
        const auto keep = [&] {
            std::lock_guard plock(FPendingLock);
            for (TRecordImage& img : batch)
                FPending.push_back(std::move(img));
        };
        try {
            for (int i = 0; i < count; ++i) {
                b.Clear();
                if (!FetchNext(b)) {
                    FAllFetched = true;
                    break;
                }
                batch.push_back(b.Finish());
            }
        } catch (...) {
            keep();
            throw;
        }
        keep();
    }
    // The images have been moved out by keep, but the vector still has its length, so this is the
    // number of records read.
    return int(batch.size());
}

int TDataSet::PendingCount() const
{
    std::lock_guard lock(FPendingLock);
    return int(FPending.size());
}

// Takes over the queued records, gives them ids, filters them and announces the visible ones as
// one range. It returns the number of records, hidden ones included, so that FetchOne counts a
// fully filtered batch as progress. Records left over from a dataset that has been closed are
// discarded.
int TDataSet::MergePending()
{
    std::vector<TRecordImage> batch;
    {
        std::lock_guard lock(FPendingLock);
        // Swapping empties the queue in one short step, so the reading side is not held up while
        // filters and handlers run below.
        batch.swap(FPending);
    }
    if (batch.empty()) {
        if (FActive && FAllFetched)
            ReportEnd();
        return 0;
    }
    if (!FActive)
        return 0;
    const bool ended = FAllFetched;
    std::vector<TRecordEntry> entries(batch.size());
    int visible = 0;
    for (size_t i = 0; i < batch.size(); ++i) {
        entries[i].Data = std::move(batch[i]);
        entries[i].Id = ++FNextId;
        entries[i].Pass = !FilterActive() || EvaluateFilter(entries[i].Data.View(FLayout));
        visible += entries[i].Pass ? 1 : 0;
    }
    const int first = RowCount();
    const bool notify = visible > 0 && !ControlsDisabled();
    // Example: with 10 rows shown and a batch of 5 records of which 3 pass, the rows announced are
    // 10 to 12.
    if (notify)
        emit rowsAboutToBeAppended(first, first + visible - 1);
    else if (visible > 0)
        FChangedWhileDisabled = true;
    FRecords.reserve(FRecords.size() + entries.size());
    for (TRecordEntry& e : entries)
        AppendEntry(std::move(e));
    if (notify)
        emit rowsAppended();
    if (!AfterFetchRecord.IsEmpty())
        for (size_t i = 0; i < entries.size(); ++i)
            AfterFetchRecord(*this, int(FRecords.size() - entries.size() + i));
    if (ended)
        ReportEnd();
    return int(entries.size());
}

// FEndReported makes OnEndScroll fire once per opening, though several paths find out that the
// data has ended.
void TDataSet::ReportEnd()
{
    if (FEndReported)
        return;
    FEndReported = true;
    OnEndScroll(*this);
}

// Only the cursor starts over. Records already held stay, so the caller clears them first, as
// First does.
void TDataSet::RestartCursor()
{
    std::lock_guard lock(FCursorLock);
    CloseCursor();
    OpenCursor();
    FAllFetched = false;
}

// ---------------------------------------------------------------- rows

int TDataSet::RowCount() const
{
    return FUseRows ? int(FRows.size()) : int(FRecords.size());
}

int TDataSet::PosToRow(int pos) const
{
    if (pos < 0 || pos >= int(FRecords.size()))
        return -1;
    if (!FUseRows)
        return pos;
    // FRows is sorted, so a binary search is enough. With FRows {0, 2, 5}, position 2 is row 1 and
    // position 3, a hidden record, gives -1.
    const auto it = std::lower_bound(FRows.begin(), FRows.end(), uint32_t(pos));
    return (it != FRows.end() && *it == uint32_t(pos)) ? int(it - FRows.begin()) : -1;
}

// Finds a record's position from its id, or -1. The index is built on first need and then left
// alone by removals, which are only logged in FErasedSince; a lookup replays that log. Building
// the index must clear the log, since its entries are relative to the old index.
int TDataSet::PosOfId(uint32_t id) const
{
    if (!FIdIndexValid) {
        FIdIndex.assign(size_t(FNextId) + 1, -1);
        for (size_t p = 0; p < FRecords.size(); ++p)
            FIdIndex[FRecords[p].Id] = int32_t(p);
        FIdIndexValid = true;
        FErasedSince.clear();
    }
    int pos = id < FIdIndex.size() ? FIdIndex[id] : -1;
    if (pos < 0)
        return -1;
    // The removals are replayed in the order they happened. Example: stored position 4 with 1 and
    // then 2 removed goes to 3 and then to 2.
    for (const int32_t erased : FErasedSince)
        if (pos > erased)
            --pos;
    return pos;
}

void TDataSet::RebuildRows()
{
    FUseRows = FilterActive() && !FUnidirectional;
    FRows.clear();
    if (!FUseRows)
        return;
    for (size_t p = 0; p < FRecords.size(); ++p)
        if (FRecords[p].Pass)
            FRows.push_back(uint32_t(p));
}

// Decides which record the fields read from. A redirected read comes first, so that filters and
// searches see the record they examine even during an edit; then the edit buffer, then the current
// record. With none of these the view is empty.
TRecordView TDataSet::ActiveView() const
{
    if (FReadViewSet)
        return FReadView;
    if (FState == dsEdit || FState == dsInsert)
        return FEdit.View();
    if (FCurRow >= 0 && FCurRow < RowCount())
        return FRecords[size_t(RowToPos(FCurRow))].Data.View(FLayout);
    return TRecordView();
}

TRecordView TDataSet::OldView() const
{
    if (FState == dsInsert || FCurRow < 0 || FCurRow >= RowCount())
        return TRecordView();
    const TRecordEntry& e = FRecords[size_t(RowToPos(FCurRow))];
    // Old is filled on the first cached change, so an empty one means that Data still holds the
    // old values. For a cached insert Old holds the starting values of the insert, not an earlier
    // version of the record, and is passed over.
    return e.Old.IsEmpty() || e.Status == usInserted ? e.Data.View(FLayout) : e.Old.View(FLayout);
}

// Redirects field reads to one row for the life of the object and then restores what was set
// before, so scopes can be nested. Records must not be added or removed meanwhile, because the
// view refers to the stored data. A row out of range gives an empty view.
TDataSet::TReadScope::TReadScope(TDataSet& ds, int row)
    : FDataSet(ds), FSaved(ds.FReadView), FSavedSet(ds.FReadViewSet)
{
    if (row >= 0 && row < ds.RowCount())
        ds.FReadView = ds.FRecords[size_t(ds.RowToPos(row))].Data.View(ds.FLayout);
    else
        ds.FReadView = TRecordView();
    ds.FReadViewSet = true;
}

TDataSet::TReadScope::~TReadScope()
{
    FDataSet.FReadView = FSaved;
    FDataSet.FReadViewSet = FSavedSet;
}

TDataSet::TBookmark TDataSet::RowBookmark(int row) const
{
    if (row < 0 || row >= RowCount() || FUnidirectional)
        return TBookmark();
    return idBookmark(FRecords[size_t(RowToPos(row))].Id);
}

TUpdateStatus TDataSet::RowStatus(int row) const
{
    if (row < 0 || row >= RowCount())
        return usUnmodified;
    return TUpdateStatus(FRecords[size_t(RowToPos(row))].Status);
}

// ---------------------------------------------------------------- navigation

void TDataSet::DoBeforeScroll()
{
    BeforeScroll(*this);
}

void TDataSet::DoAfterScroll()
{
    AfterScroll(*this);
    DataEvent(deDataSetScroll);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    if (FUnidirectional) {
        // A forward cursor can go back only by starting over. That is spared when no more than one
        // record has been read and it is still held.
        if (FUniRecNo > 1 || RowCount() == 0) {
            FRecords.clear();
            FUniRecNo = 0;
            RestartCursor();
            while (RowCount() == 0 && FetchOne())
                ;
        }
    } else {
        while (RowCount() == 0 && FetchOne())
            ;
    }
    FCurRow = RowCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = RowCount() == 0;
    DoAfterScroll();
}

// FEof turns true only on an attempt to go past the last row; standing on that row is not yet the
// end. The cursor then stays on the last record, so a loop has to test Eof before it reads again.
void TDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    if (FEof)
        return;
    DoBeforeScroll();
    if (FUnidirectional) {
        // FetchOne also returns true for skipped records while FRecords still holds the old one,
        // so the changed id is the sign that a new match has arrived.
        const uint32_t id = FRecords.empty() ? 0 : FRecords[0].Id;
        while (FetchOne())
            if (!FRecords.empty() && FRecords[0].Id != id)
                break;
        if (!FRecords.empty() && FRecords[0].Id != id) {
            FCurRow = 0;
            FBof = false;
        } else {
            FEof = true;
        }
    } else {
        while (FCurRow + 1 >= RowCount() && FetchOne())
            ;
        if (FCurRow + 1 < RowCount()) {
            ++FCurRow;
            FBof = false;
        } else {
            FEof = true;
        }
    }
    DoAfterScroll();
}

void TDataSet::Prior()
{
    CheckActive();
    CheckBidirectional();
    CheckBrowseMode();
    if (FBof)
        return;
    DoBeforeScroll();
    if (FCurRow > 0) {
        --FCurRow;
        FEof = false;
    } else {
        FBof = true;
    }
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeScroll();
    if (FUnidirectional) {
        while (FetchOne())
            ;
    } else {
        FetchAll();
    }
    FCurRow = RowCount() - 1;
    FEof = true;
    FBof = RowCount() == 0;
    DoAfterScroll();
}

// Moves by up to distance rows and returns the distance really covered, negative when going back.
// On a forward cursor it repeats Next, and a negative distance throws.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    if (distance == 0)
        return 0;
    if (distance < 0 || FUnidirectional) {
        int moved = 0;
        if (distance > 0) {
            while (moved < distance && !FEof) {
                Next();
                if (!FEof)
                    ++moved;
            }
            return moved;
        }
        CheckBidirectional();
    }
    CheckBrowseMode();
    DoBeforeScroll();
    // Taken after CheckBrowseMode, because posting an open edit can change FCurRow.
    const int from = FCurRow;
    if (distance > 0) {
        while (FCurRow + distance >= RowCount() && FetchOne())
            ;
        // Example: on row 7 of 10 with distance 5 the target is min(12, 9) = 9. Only 2 of the 5
        // steps were possible, so FEof is set and the result is 2. The branch for moving back
        // mirrors this with FBof.
        const int target = std::min(FCurRow + distance, RowCount() - 1);
        FCurRow = target;
        FEof = target - from < distance;
        if (target != from)
            FBof = false;
    } else {
        const int target = std::max(FCurRow + distance, 0);
        FCurRow = RowCount() > 0 ? target : -1;
        FBof = target - from > distance;
        if (target != from)
            FEof = false;
    }
    DoAfterScroll();
    return FCurRow - from;
}

bool TDataSet::IsEmpty() const
{
    return !FActive || (RowCount() == 0 && FState != dsInsert);
}

// Record numbers start at 1, and 0 stands for none. During an insert it is the number the new
// record would get.
int TDataSet::RecNo() const
{
    if (!FActive)
        return 0;
    if (FUnidirectional)
        return FUniRecNo;
    if (FState == dsInsert)
        return FInsertRow + 1;
    return FCurRow + 1;
}

// Fetches as far as needed to reach the row. A number outside the range leaves the cursor where it
// is, without an exception.
void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBidirectional();
    while (RowCount() < recNo && FetchOne())
        ;
    if (recNo < 1 || recNo > RowCount())
        return;
    GotoRow(recNo - 1);
}

int TDataSet::RecordCount() const
{
    if (!FActive)
        return 0;
    if (FUnidirectional)
        return FUniRecNo;
    return RowCount();
}

void TDataSet::GotoRow(int row)
{
    CheckActive();
    CheckBrowseMode();
    if (row < 0 || row >= RowCount())
        return;
    DoBeforeScroll();
    FCurRow = row;
    // Both flags are cleared even for the first or last row, since they say that a move ran past
    // an end, not that the cursor stands at one.
    FBof = FEof = false;
    DoAfterScroll();
}

void TDataSet::ScrollTo(int row)
{
    GotoRow(row);
}

// ---------------------------------------------------------------- bookmarks

TDataSet::TBookmark TDataSet::GetBookmark() const
{
    if (!FActive || FUnidirectional || FState == dsInsert || FCurRow < 0 || FCurRow >= RowCount())
        return TBookmark();
    return idBookmark(FRecords[size_t(RowToPos(FCurRow))].Id);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    uint32_t id = 0;
    if (!FActive || FUnidirectional || !bookmarkId(bookmark, id))
        return false;
    return PosToRow(PosOfId(id)) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    CheckBidirectional();
    uint32_t id = 0;
    const int row = bookmarkId(bookmark, id) ? PosToRow(PosOfId(id)) : -1;
    if (row < 0)
        throw EDatabaseError(QStringLiteral("Record not found"));
    GotoRow(row);
}

// Orders by the present position of the records, not by id, so the answer follows a sort. A
// malformed bookmark sorts before a well-formed one, and two malformed ones are equal. An id that
// no longer exists has position -1 and comes before the existing ones.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    uint32_t ia = 0, ib = 0;
    const bool va = bookmarkId(a, ia), vb = bookmarkId(b, ib);
    if (!va || !vb)
        return va == vb ? 0 : (va ? 1 : -1);
    const int pa = PosOfId(ia), pb = PosOfId(ib);
    return pa == pb ? 0 : (pa < pb ? -1 : 1);
}

// ---------------------------------------------------------------- editing

bool TDataSet::CanModify() const
{
    return FActive && !FReadOnly && !FUnidirectional;
}

// Runs an action and lets the event handler decide after a failure. daRetry runs the action again
// from its start, so an action must set up what it needs itself. Otherwise the original exception
// goes on to the caller. EQuietException passes without asking the handler.
void TDataSet::RunWithErrorEvent(TDataSetErrorEvent& event, const std::function<void()>& action)
{
    for (;;) {
        try {
            action();
            return;
        } catch (const EQuietException&) {
            throw;
        } catch (const Exception& e) {
            TDataAction act = daFail;
            event(*this, e, act);
            if (act == daRetry)
                continue;
            if (act == daAbort)
                Abort();
            throw;
        }
    }
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    if (RowCount() == 0) {
        Insert();
        return;
    }
    CheckCanModify();
    BeforeEdit(*this);
    RunWithErrorEvent(OnEditError, [this] { InternalEdit(); });
    // The edit works on a copy. The stored record stays untouched until Post, so Cancel has
    // nothing to restore. On an empty dataset the call has already turned into an insert above.
    FEdit.Load(FRecords[size_t(RowToPos(FCurRow))].Data.View(FLayout));
    ClearModified();
    SetState(dsEdit);
    AfterEdit(*this);
    DataEvent(deRecordChange);
}

void TDataSet::Insert()
{
    StartInsert(false);
}

void TDataSet::Append()
{
    StartInsert(true);
}

void TDataSet::StartInsert(bool atEnd)
{
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    BeforeInsert(*this);
    // Append puts the record behind the last one, so the unread rest has to be fetched first.
    // Insert places it before the current row and needs no fetch.
    if (atEnd)
        FetchAll();
    FInsertRow = atEnd ? RowCount() : std::max(FCurRow, 0);
    FEdit.Clear();
    ClearModified();
    SetState(dsInsert);
    InitNewRecord();
    // The defaults written by InitNewRecord should not count as input, so the flags are cleared
    // again. Values that an OnNewRecord handler writes do count, and CheckBrowseMode would then
    // post the record instead of cancelling it.
    ClearModified();
    OnNewRecord(*this);
    // A snapshot of the starting values, defaults and handler values included. Post hands it over
    // as the old values of the insert, or keeps it as Old when updates are cached.
    FInsertStart = FEdit.Finish();
    AfterInsert(*this);
    DataEvent(deDataSetChange);
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::ClearModified()
{
    FModifiedFields.assign(FFields.size(), false);
    FModified = false;
}

// Collects input from the controls, checks required fields, sends the record to the source unless
// updates are cached, and only then changes FRecords. An exception before that point leaves the
// dataset in edit or insert state with the buffer intact, so the user can correct the values and
// post again.
void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    // Sent first so that attached controls can hand in text not yet written to the field;
    // otherwise the required check and the post would miss it.
    DataEvent(deUpdateRecord);
    for (TField* f : FFields)
        if (f->Required() && !f->ReadOnly() && f->IsNull())
            throw EDatabaseError(
                QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    BeforePost(*this);
    const bool inserting = FState == dsInsert;
    // The fields given NULL by this post (an insert names them) and those given a value.
    std::vector<int> nulls, values;
    {
        // Collected after BeforePost, so that fields changed by that handler are included.
        const TRecordView now = FEdit.View();
        for (size_t i = 0; i < FModifiedFields.size(); ++i)
            if (FModifiedFields[i])
                (now.IsNull(int(i)) ? nulls : values).push_back(int(i));
    }
    RunWithErrorEvent(OnPostError, [&] {
        if (FCachedUpdates)
            return;
        // Set inside the action because a retry runs it again and the guard has cleared the list
        // by then.
        FNullsGiven = inserting ? nulls : std::vector<int>();
        const auto done = qScopeGuard([this] { FNullsGiven.clear(); });
        InternalPost(inserting, FEdit, inserting ? FInsertStart.View(FLayout) : OldView());
    });
    int changedRow = -1;
    // The insert went to the source but is not to be kept here; the buffer is emptied and the rows
    // stay as they were.
    if (inserting && !FCachedUpdates && !KeepPostedInsert()) {
        FEdit.Clear();
    } else if (inserting) {
        TRecordEntry e;
        e.Data = FEdit.Finish();
        e.Id = ++FNextId;
        e.Status = FCachedUpdates ? usInserted : usUnmodified;
        if (FCachedUpdates)
            e.Old = std::move(FInsertStart); // what ApplyUpdates names in the INSERT
        e.Pass = !FilterActive() || EvaluateFilter(e.Data.View(FLayout));
        // FInsertRow counts visible rows and is translated to a position. At the end the record
        // goes behind the hidden ones as well.
        const int pos = FInsertRow < RowCount() ? RowToPos(FInsertRow) : int(FRecords.size());
        const uint32_t id = e.Id;
        if (FCachedUpdates && !nulls.empty())
            FInsertNulls[id] = nulls;
        const bool atEnd = pos == int(FRecords.size());
        FRecords.insert(FRecords.begin() + pos, std::move(e));
        // A record added at the end moves no other: the id index stays valid.
        if (atEnd && FIdIndexValid) {
            if (FIdIndex.size() <= id)
                FIdIndex.resize(size_t(id) + 1 + FIdIndex.size() / 2, -1);
            FIdIndex[id] = int32_t(pos + int(FErasedSince.size()));
        } else {
            InvalidateIds();
        }
        RebuildRows();
        const int row = PosToRow(pos);
        // If the filter hides the new record, the cursor takes the row at the insert place or the
        // last one. Example: an insert at row 4 with 4 visible rows leaves the cursor on row 3.
        FCurRow = row >= 0 ? row : std::min(FInsertRow, RowCount() - 1);
    } else {
        const int pos = RowToPos(FCurRow);
        TRecordEntry& e = FRecords[size_t(pos)];
        if (FCachedUpdates && e.Status == usUnmodified) {
            // Done only on the first cached change. Later edits keep the oldest image, which is
            // what ApplyUpdates passes as old values and what RevertRecord returns to. Data is
            // refilled from the buffer below.
            e.Old = std::move(e.Data);
            e.Status = usModified;
        } else if (FCachedUpdates && e.Status == usInserted &&
                   (!FInsertNulls.empty() || !nulls.empty())) {
            // A pending insert typed again: its NULLs given as they are now.
            std::vector<int>& given = FInsertNulls[e.Id];
            // Example: {2, 5} were given as NULL before; now field 5 has a value and field 3 is
            // set to NULL, which leaves {2, 3}.
            for (int i : values)
                given.erase(std::remove(given.begin(), given.end(), i), given.end());
            for (int i : nulls)
                if (std::find(given.begin(), given.end(), i) == given.end())
                    given.push_back(i);
            if (given.empty())
                FInsertNulls.erase(e.Id);
        }
        e.Data = FEdit.Finish();
        const bool pass = !FilterActive() || EvaluateFilter(e.Data.View(FLayout));
        // A record that changes sides in the filter shifts the rows, so the whole dataset is
        // reported as changed. Otherwise changedRow limits the signal to one row.
        if (pass != e.Pass) {
            e.Pass = pass;
            RebuildRows();
            const int row = PosToRow(pos);
            FCurRow = row >= 0 ? row : std::min(FCurRow, RowCount() - 1);
        } else {
            changedRow = FCurRow;
        }
    }
    FBof = FEof = false;
    FModified = false;
    SetState(dsBrowse);
    AfterPost(*this);
    if (ControlsDisabled())
        FChangedWhileDisabled = true;
    else if (changedRow >= 0)
        emit rowChanged(changedRow);
    else
        emit dataSetChanged();
    DataEvent(deDataSetChange);
}

// Dropping the state is enough: the edit lived in FEdit, and an inserted record has not yet been
// put into FRecords. FCurRow has not moved either.
void TDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    BeforeCancel(*this);
    ClearModified();
    SetState(dsBrowse);
    AfterCancel(*this);
    DataEvent(deDataSetChange);
}

// Ends an open edit before an operation that needs browse state. The controls are asked for their
// text first, since that can set FModified, and only then is it decided to post or to cancel. As
// it may post, it can throw and can change the rows, so row numbers should be worked out after it.
void TDataSet::CheckBrowseMode()
{
    if (!FActive)
        return;
    if (FState == dsEdit || FState == dsInsert) {
        DataEvent(deUpdateRecord);
        if (FModified)
            Post();
        else
            Cancel();
    }
}

// Takes the record out and either logs the removal for PosOfId or drops the id index. FCurRow is
// left to the caller, who has to bring it back into range.
void TDataSet::RemoveRecordAt(int pos)
{
    // Up to this many removals are logged; past it the index is built again when next
    // asked (a lookup walks the log, a rebuild the records).
    constexpr size_t kMaxLoggedRemovals = 256;
    const uint32_t id = FRecords[size_t(pos)].Id;
    FRecords.erase(FRecords.begin() + pos);
    if (FIdIndexValid && FErasedSince.size() < kMaxLoggedRemovals) {
        if (id < FIdIndex.size())
            FIdIndex[id] = -1;
        FErasedSince.push_back(int32_t(pos));
    } else {
        InvalidateIds();
    }
    RebuildRows();
}

// During an insert this only cancels it. With cached updates the record moves to FDeleted together
// with its position; one that was inserted and not sent is unknown to the source and just
// disappears.
void TDataSet::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FState == dsEdit)
        Cancel();
    if (RowCount() == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    BeforeDelete(*this);
    const int pos = RowToPos(FCurRow);
    RunWithErrorEvent(OnDeleteError, [&] {
        if (!FCachedUpdates)
            InternalDelete(FRecords[size_t(pos)].Data.View(FLayout));
    });
    if (FCachedUpdates && FRecords[size_t(pos)].Status != usInserted) {
        TDeletedEntry d;
        d.Entry = std::move(FRecords[size_t(pos)]);
        d.Entry.Status = usDeleted;
        d.Position = pos;
        FDeleted.push_back(std::move(d));
    }
    RemoveRecordAt(pos);
    // The cursor keeps its number, so the following record becomes current. If the removed row was
    // the last one fetched, more is read, and only when nothing comes does the cursor step back.
    while (FCurRow >= RowCount() && FetchOne())
        ;
    if (FCurRow >= RowCount())
        FCurRow = RowCount() - 1;
    FBof = FCurRow <= 0;
    FEof = RowCount() == 0;
    AfterDelete(*this);
    if (ControlsDisabled())
        FChangedWhileDisabled = true;
    else
        emit dataSetChanged();
    DataEvent(deDataSetChange);
}

// Assigns by field order. Surplus values are ignored, and fields without a value keep what
// InitNewRecord or OnNewRecord gave them.
void TDataSet::SetFieldValues(const QVariantList& values)
{
    for (int i = 0; i < values.size() && i < FieldCount(); ++i) {
        TField* f = FFields[size_t(i)];
        if (f->ReadOnly() && values[i].isNull())
            continue; // read-only fields (record numbers) are left alone
        f->SetValue(values[i]);
    }
}

void TDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    SetFieldValues(values);
    Post();
}

void TDataSet::InsertRecord(const QVariantList& values)
{
    Insert();
    SetFieldValues(values);
    Post();
}

// Checks that a field may be written and hands out the edit buffer. EndFieldWrite must follow, or
// the change is not marked as modified and an insert would leave it out of its NULL list.
// FInternalWrite lifts the read-only check but not the need for edit state.
TRecordBuilder& TDataSet::BeginFieldWrite(TField* field)
{
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly() && !FInternalWrite)
        throw EDatabaseError(
            QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
    if (field->FFieldNo < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' is not bound").arg(field->FieldName()));
    return FEdit;
}

void TDataSet::EndFieldWrite(TField* field)
{
    // Marked before OnChange runs, so the handler already sees the field as modified. Writing an
    // equal value counts as a change too.
    if (size_t(field->FFieldNo) < FModifiedFields.size())
        FModifiedFields[size_t(field->FFieldNo)] = true;
    FModified = true;
    field->OnChange(*field);
    DataEvent(deFieldChange, field);
}

bool TDataSet::FieldModified(const TField* field) const
{
    return (FState == dsEdit || FState == dsInsert) && field->FFieldNo >= 0 &&
           size_t(field->FFieldNo) < FModifiedFields.size() &&
           FModifiedFields[size_t(field->FFieldNo)];
}

// This and the two methods below are the points where a derived dataset passes changes to its
// source. Here they accept the change without doing anything, so the records live in memory only.
// An override reports a refusal by throwing, which RunWithErrorEvent turns into an event.
void TDataSet::InternalPost(bool inserting, TRecordBuilder& values, const TRecordView& oldValues)
{
    Q_UNUSED(inserting);
    Q_UNUSED(values);
    Q_UNUSED(oldValues);
}

void TDataSet::InternalDelete(const TRecordView& values)
{
    Q_UNUSED(values);
}

void TDataSet::ApplyRecordUpdate(TUpdateKind kind, const TRecordView& values,
                                 const TRecordView& oldValues)
{
    Q_UNUSED(kind);
    Q_UNUSED(values);
    Q_UNUSED(oldValues);
}

// ---------------------------------------------------------------- search

bool TDataSet::MatchRecord(const std::vector<TField*>& fields, const QVariantList& values,
                           TLocateOptions options)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField* f = fields[i];
        const QVariant& key = values[int(i)];
        const QVariant v = f->Value();
        const bool keyNull = !key.isValid() || key.isNull();
        if (keyNull || !v.isValid()) {
            if (keyNull != !v.isValid())
                return false;
            continue;
        }
        if (IsStringFieldType(f->DataType()) || IsTextBlobFieldType(f->DataType())) {
            const Qt::CaseSensitivity cs =
                options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString a = v.toString(), b = key.toString();
            const bool ok =
                options.testFlag(loPartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            if (!ok)
                return false;
            continue;
        }
        if (CompareFieldValues(v, coerceToField(*f, key)) != 0)
            return false;
    }
    return true;
}

// Searches from the first row, fetching as it goes, and moves to the first match. Without a match
// it returns false and the cursor stays, but an open edit has been posted or cancelled and the
// data has been read to its end. A single key may be passed plain, several as a list.
bool TDataSet::Locate(const QString& keyFields, const QVariant& values, TLocateOptions options)
{
    CheckActive();
    CheckBidirectional();
    CheckBrowseMode();
    const std::vector<TField*> fields = GetFieldList(keyFields);
    const QVariantList keys =
        values.metaType().id() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (fields.empty() || size_t(keys.size()) != fields.size())
        throw EDatabaseError(QStringLiteral("Locate needs one value per key field"));
    for (int row = 0;; ++row) {
        while (row >= RowCount() && FetchOne())
            ;
        if (row >= RowCount())
            return false;
        bool match = false;
        {
            // The scope ends before GotoRow, whose scroll handlers must read the current record
            // and not a redirected one.
            TReadScope scope(*this, row);
            match = MatchRecord(fields, keys, options);
        }
        if (match) {
            GotoRow(row);
            return true;
        }
    }
}

// Works like Locate but moves nothing and ends no edit. One result field gives its plain value,
// several give a list in the order named, and no match gives an invalid variant.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& values,
                          const QString& resultFields)
{
    CheckActive();
    CheckBidirectional();
    const std::vector<TField*> fields = GetFieldList(keyFields);
    const std::vector<TField*> results = GetFieldList(resultFields);
    const QVariantList keys =
        values.metaType().id() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (fields.empty() || size_t(keys.size()) != fields.size())
        throw EDatabaseError(QStringLiteral("Lookup needs one value per key field"));
    for (int row = 0;; ++row) {
        while (row >= RowCount() && FetchOne())
            ;
        if (row >= RowCount())
            return QVariant();
        // Lives for one round of the loop, so it is gone before the next FetchOne adds to
        // FRecords.
        TReadScope scope(*this, row);
        if (MatchRecord(fields, keys, {})) {
            if (results.size() == 1)
                return results[0]->Value();
            QVariantList out;
            for (TField* r : results)
                out << r->Value();
            return out;
        }
    }
}

// ---------------------------------------------------------------- filter

bool TDataSet::FilterActive() const
{
    // Being switched on is not enough: with neither an expression nor a handler the rows are used
    // without FRows.
    return FFiltered && (FFilterExpr || OnFilterRecord);
}

void TDataSet::CompileFilter()
{
    // The old expression goes first, so if the new text fails to compile none is left. SetFilter
    // therefore compiles the old text again in that case.
    FFilterExpr.reset();
    if (FFilterText.trimmed().isEmpty())
        return;
    auto expr = std::make_unique<TFilterExpression>(
        FFilterText, [this](const QString& name) { return FindField(name); });
    if (!expr->IsEmpty())
        FFilterExpr = std::move(expr);
}

// Directs field reads to view while the expression and the handler run, and restores the former
// target also after an exception. The handler is asked only about records that the expression
// accepted, so it can reject more but cannot bring one back.
bool TDataSet::EvaluateFilter(const TRecordView& view)
{
    const TRecordView saved = FReadView;
    const bool savedSet = FReadViewSet;
    FReadView = view;
    FReadViewSet = true;
    bool accept = true;
    try {
        if (FFilterExpr)
            accept = FFilterExpr->Evaluate();
        if (accept && OnFilterRecord)
            OnFilterRecord(*this, accept);
    } catch (...) {
        FReadView = saved;
        FReadViewSet = savedSet;
        throw;
    }
    FReadView = saved;
    FReadViewSet = savedSet;
    return accept;
}

void TDataSet::SetFilter(const QString& text)
{
    if (FFilterText == text)
        return;
    if (FActive && FFiltered) {
        CheckBrowseMode();
        const QString old = FFilterText;
        FFilterText = text;
        try {
            CompileFilter();
        } catch (...) {
            FFilterText = old;
            CompileFilter();
            throw;
        }
        Refilter();
        return;
    }
    // While closed or not filtered, the text is only stored. It is compiled by Open or
    // SetFiltered, so a mistake in it shows up there.
    FFilterText = text;
}

void TDataSet::SetFiltered(bool value)
{
    if (FFiltered == value)
        return;
    if (!FActive) {
        FFiltered = value;
        return;
    }
    CheckBrowseMode();
    // Compiled before FFiltered changes, so a text that does not compile leaves filtering switched
    // off.
    if (value)
        CompileFilter();
    else
        FFilterExpr.reset();
    FFiltered = value;
    Refilter();
}

// Evaluates the filter again for the fetched records and keeps the cursor on the same record if it
// is still visible, otherwise on the first row. The record is remembered by id because row numbers
// change. On a forward cursor nothing is redone; the filter applies to what is read next.
void TDataSet::Refilter()
{
    if (!FActive || FUnidirectional)
        return;
    CheckBrowseMode();
    const uint32_t id =
        (FCurRow >= 0 && FCurRow < RowCount()) ? FRecords[size_t(RowToPos(FCurRow))].Id : 0;
    const bool active = FilterActive();
    for (TRecordEntry& e : FRecords)
        e.Pass = !active || EvaluateFilter(e.Data.View(FLayout));
    RebuildRows();
    while (RowCount() == 0 && FetchOne())
        ;
    const int row = id ? PosToRow(PosOfId(id)) : -1;
    FCurRow = row >= 0 ? row : (RowCount() > 0 ? 0 : -1);
    FBof = FCurRow <= 0;
    FEof = RowCount() == 0;
    if (ControlsDisabled())
        FChangedWhileDisabled = true;
    else
        emit dataSetChanged();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- sort

void TDataSet::DoSort(const std::vector<int>& fieldIndexes, const std::vector<bool>& ascending)
{
    CheckActive();
    CheckBidirectional();
    CheckBrowseMode();
    FetchAll();
    std::vector<TField*> keys;
    for (int i : fieldIndexes) {
        if (i < 0 || i >= FieldCount())
            throw EDatabaseError(QStringLiteral("Field index out of range: %1").arg(i));
        keys.push_back(FFields[size_t(i)]);
    }
    const uint32_t id =
        (FCurRow >= 0 && FCurRow < RowCount()) ? FRecords[size_t(RowToPos(FCurRow))].Id : 0;
    // Sort keys read once per record, typed where the column allows.
    const size_t n = FRecords.size();
    std::vector<TSortKey> sortKeys;
    sortKeys.reserve(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        std::vector<QVariant> values(n);
        for (size_t p = 0; p < n; ++p)
            values[p] = keys[k]->ValueOf(FRecords[p].Data.View(FLayout));
        sortKeys.emplace_back(std::move(values), k < ascending.size() && !ascending[k]);
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Sorts positions and not records: order {2, 0, 1} means that the record at position 2 comes
    // first. The sort is stable, so equal records keep their order and an earlier sort by another
    // field still shows within them.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        for (const TSortKey& key : sortKeys)
            if (const int c = key.Compare(a, b); c != 0)
                return c < 0;
        return false;
    });
    std::vector<TRecordEntry> sorted;
    sorted.reserve(n);
    for (uint32_t p : order)
        sorted.push_back(std::move(FRecords[p]));
    FRecords.swap(sorted);
    // Nearly any position may have changed, so the index is dropped instead of corrected; the ids
    // travel with the entries.
    InvalidateIds();
    RebuildRows();
    const int row = id ? PosToRow(PosOfId(id)) : -1;
    FCurRow = row >= 0 ? row : (RowCount() > 0 ? 0 : -1);
    if (ControlsDisabled())
        FChangedWhileDisabled = true;
    else
        emit dataSetChanged();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls()
{
    ++FDisableCount;
}

// Calls may be nested and only the last one wakes the listeners; a surplus call is ignored. The
// sources get one deDataSetChange in any case, which makes up for the events held back meanwhile.
void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0) {
        if (FChangedWhileDisabled) {
            FChangedWhileDisabled = false;
            emit dataSetChanged();
        }
        emit stateChanged();
        DataEvent(deDataSetChange);
    }
}

void TDataSet::AddDataSource(TDataSource* source)
{
    for (const auto& s : FSources)
        if (s == source)
            return;
    FSources.emplace_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    FSources.erase(
        std::remove_if(FSources.begin(), FSources.end(),
                       [source](const QPointer<TDataSource>& s) { return !s || s == source; }),
        FSources.end());
}

// While controls are disabled events are dropped, and only a change of data or layout is
// remembered for EnableControls. deUpdateRecord still goes out, since it collects input from the
// controls and does not refresh them.
void TDataSet::DataEvent(TDataEvent event, TField* info)
{
    if (ControlsDisabled() && event != deUpdateRecord) {
        FChangedWhileDisabled = FChangedWhileDisabled || event == deDataSetChange || event == deLayoutChange;
        return;
    }
    if (event == deLayoutChange && FActive)
        emit dataSetChanged(); // views rebuild their columns
    // A handler may attach, detach or delete a source, so the loop runs on a copy, and a QPointer
    // to a deleted source reads as null.
    const std::vector<QPointer<TDataSource>> sources = FSources;
    for (const auto& s : sources)
        if (s)
            s->Notify(event, info);
}

// ---------------------------------------------------------------- cached updates

void TDataSet::SetCachedUpdates(bool value)
{
    if (FCachedUpdates == value)
        return;
    if (!value && FActive && UpdatesPending())
        throw EDatabaseError(QStringLiteral("Cached updates are pending"));
    FCachedUpdates = value;
}

// Records already sent by ApplyUpdates do not count, even before CommitUpdates. An open edit
// counts only if a field has been changed.
bool TDataSet::UpdatesPending() const
{
    if (!FDeleted.empty())
        return true;
    for (const TRecordEntry& e : FRecords)
        if (e.Status != usUnmodified)
            return true;
    return FCachedUpdates && (FState == dsEdit || FState == dsInsert) && FModified;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (FState == dsInsert)
        return usInserted;
    if (!FActive || FCurRow < 0 || FCurRow >= RowCount())
        return usUnmodified;
    return TUpdateStatus(FRecords[size_t(RowToPos(FCurRow))].Status);
}

// Sends deletions, then modifications, then inserts, so that a new record can use a key which a
// deleted or changed one has given up. Each record is marked as unmodified as soon as it is taken,
// so after a failure the next call goes on with the rest. FSent remembers how to undo this locally
// until CommitUpdates clears it.
void TDataSet::ApplyUpdates()
{
    CheckActive();
    if (!FCachedUpdates)
        throw EDatabaseError(QStringLiteral("Cached updates not enabled"));
    CheckBrowseMode();
    // The deletions the source took leave the pending list also when a later one fails.
    size_t deleted = 0;
    // Its destructor also runs when an exception leaves this method. It removes the first Count
    // entries, whose contents have been moved into FSent.
    struct TDropSent {
        std::vector<TDeletedEntry>& List;
        size_t& Count;
        ~TDropSent() { List.erase(List.begin(), List.begin() + std::ptrdiff_t(Count)); }
    } dropSent{FDeleted, deleted};
    for (TDeletedEntry& d : FDeleted) {
        const TRecordView values = d.Entry.Data.View(FLayout);
        const TRecordView old = d.Entry.Old.IsEmpty() ? values : d.Entry.Old.View(FLayout);
        RunWithErrorEvent(OnDeleteError, [&] { ApplyRecordUpdate(ukDelete, values, old); });
        TSentEntry sent;
        sent.Status = usDeleted;
        sent.Id = d.Entry.Id;
        sent.Deleted = std::move(d);
        FSent.push_back(std::move(sent));
        ++deleted;
    }
    for (int pass = 0; pass < 2; ++pass) {
        const uint8_t wanted = pass == 0 ? usModified : usInserted;
        for (size_t p = 0; p < FRecords.size(); ++p) {
            TRecordEntry& e = FRecords[p];
            if (e.Status != wanted)
                continue;
            const TRecordView values = e.Data.View(FLayout);
            const TRecordView old = e.Old.IsEmpty() ? TRecordView() : e.Old.View(FLayout);
            RunWithErrorEvent(OnPostError, [&] {
                const auto nulls = FInsertNulls.find(e.Id);
                FNullsGiven = wanted == usInserted && nulls != FInsertNulls.end()
                                  ? nulls->second
                                  : std::vector<int>();
                const auto done = qScopeGuard([this] { FNullsGiven.clear(); });
                ApplyRecordUpdate(pass == 0 ? ukModify : ukInsert, values, old);
            });
            if (wanted == usInserted)
                FInsertNulls.erase(e.Id);
            // The source holds the record as it is now: a later change of it is a
            // modification of these values.
            TSentEntry sent;
            sent.Status = wanted;
            sent.Id = e.Id;
            if (wanted == usModified)
                sent.Before = std::move(e.Old);
            FSent.push_back(std::move(sent));
            e.Old = TRecordImage();
            e.Status = usUnmodified;
        }
    }
}

// To be called when ApplyUpdates has run through and the source has kept the changes. What is
// still pending is marked unmodified here as well, without being sent, and CancelUpdates has
// nothing left to go back to.
void TDataSet::CommitUpdates()
{
    FSent.clear();
    FInsertNulls.clear();
    FDeleted.clear();
    for (TRecordEntry& e : FRecords) {
        e.Status = usUnmodified;
        e.Old = TRecordImage();
    }
    DataEvent(deDataSetChange);
}

// Brings the records back to the state before the cached changes, including those sent but not
// committed. Unsent changes are undone before the sent ones, as they are the newer: a record that
// was inserted, sent and then deleted must be back in FRecords before UndoSentUpdates can erase
// it.
void TDataSet::CancelUpdates()
{
    if (!FActive)
        return;
    Cancel();
    const uint32_t id =
        (FCurRow >= 0 && FCurRow < RowCount()) ? FRecords[size_t(RowToPos(FCurRow))].Id : 0;
    std::vector<TRecordEntry> kept;
    kept.reserve(FRecords.size() + FDeleted.size());
    for (TRecordEntry& e : FRecords) {
        if (e.Status == usInserted)
            continue;
        if (e.Status == usModified && !e.Old.IsEmpty())
            e.Data = std::move(e.Old);
        e.Old = TRecordImage();
        e.Status = usUnmodified;
        kept.push_back(std::move(e));
    }
    FRecords.swap(kept);
    // Deleted records return where they were, the last deleted first.
    for (auto it = FDeleted.rbegin(); it != FDeleted.rend(); ++it) {
        TRecordEntry e = std::move(it->Entry);
        if (!e.Old.IsEmpty())
            e.Data = std::move(e.Old);
        e.Old = TRecordImage();
        e.Status = usUnmodified;
        // Dropped inserts can have made the list shorter than it was at the deletion, hence the
        // clamp.
        const int pos = std::clamp(it->Position, 0, int(FRecords.size()));
        FRecords.insert(FRecords.begin() + pos, std::move(e));
    }
    FDeleted.clear();
    FInsertNulls.clear();
    UndoSentUpdates();
    const bool active = FilterActive();
    for (TRecordEntry& e : FRecords)
        e.Pass = !active || EvaluateFilter(e.Data.View(FLayout));
    InvalidateIds();
    RebuildRows();
    const int row = id ? PosToRow(PosOfId(id)) : -1;
    FCurRow = row >= 0 ? row : (RowCount() > 0 ? 0 : -1);
    FBof = FCurRow <= 0;
    FEof = RowCount() == 0;
    if (ControlsDisabled())
        FChangedWhileDisabled = true;
    else
        emit dataSetChanged();
    DataEvent(deDataSetChange);
}

// Replays FSent backwards, matching records by id. It leaves the id index, FRows and the filter
// flags out of date; CancelUpdates renews them right after.
void TDataSet::UndoSentUpdates()
{
    // The last sent first: a record sent twice returns to the values it had at the start.
    for (auto it = FSent.rbegin(); it != FSent.rend(); ++it) {
        const auto found =
            std::find_if(FRecords.begin(), FRecords.end(),
                         [id = it->Id](const TRecordEntry& e) { return e.Id == id; });
        if (it->Status == usDeleted) {
            TRecordEntry e = std::move(it->Deleted.Entry);
            if (!e.Old.IsEmpty())
                e.Data = std::move(e.Old);
            e.Old = TRecordImage();
            e.Status = usUnmodified;
            const int pos = std::clamp(it->Deleted.Position, 0, int(FRecords.size()));
            FRecords.insert(FRecords.begin() + pos, std::move(e));
        } else if (found == FRecords.end()) {
            continue;
        } else if (it->Status == usInserted) {
            FRecords.erase(found);
        } else if (!it->Before.IsEmpty()) {
            found->Data = std::move(it->Before);
        }
    }
    FSent.clear();
}

// Undoes the open edit or, while browsing, the cached change of the current record. A record that
// has been sent counts as unmodified and is not touched. For a cached insert the record is removed
// and the next one becomes current.
void TDataSet::RevertRecord()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        Cancel();
        return;
    }
    if (FCurRow < 0 || FCurRow >= RowCount())
        return;
    const int pos = RowToPos(FCurRow);
    TRecordEntry& e = FRecords[size_t(pos)];
    if (e.Status == usInserted) {
        RemoveRecordAt(pos);
        if (FCurRow >= RowCount())
            FCurRow = RowCount() - 1;
    } else if (e.Status == usModified) {
        if (!e.Old.IsEmpty())
            e.Data = std::move(e.Old);
        e.Old = TRecordImage();
        e.Status = usUnmodified;
    } else {
        return;
    }
    if (ControlsDisabled())
        FChangedWhileDisabled = true;
    else
        emit dataSetChanged();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- master

void TDataSet::DetachMaster()
{
    if (FMasterSource && FMasterHandler)
        FMasterSource->OnDataChange.Remove(FMasterHandler);
    FMasterHandler = 0;
    FMasterSource = nullptr;
}

// Follows the current record of another dataset; null ends the link. The former handler is removed
// first, so there is one registration at a time. The check catches only a source that points
// directly at this dataset.
void TDataSet::SetDataSource(TDataSource* source)
{
    if (source && source->DataSet() == this)
        throw EDatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    DetachMaster();
    FMasterSource = source;
    if (source)
        FMasterHandler = source->OnDataChange.Add([this](TDataSource&, TField* field) {
            // A field is given when a single value was edited; the detail data follows only
            // changes of the whole record. FMasterChange can take over by returning true.
            if (field)
                return;
            if (FMasterChange && FMasterChange(*this))
                return;
            if (FActive)
                MasterChanged();
        });
}

// Freezes the master's values, except blobs, so that MasterValue answers from them while the
// master moves on. Without an active master an empty list is held, and MasterValue then finds
// nothing instead of reading live.
void TDataSet::HoldMasterRecord()
{
    std::vector<std::pair<QString, TMasterValue>> held;
    if (TDataSet* master = FMasterSource ? FMasterSource->DataSet() : nullptr;
        master && master->Active())
        for (TField* f : master->Fields())
            if (!f->IsBlob())
                held.emplace_back(f->FieldName(), TMasterValue{f->Value(), f->DataType()});
    FHeldMaster = std::move(held);
}

// An empty result means that there is no such field or no active master. A field that is null
// still gives a result, with its type.
std::optional<TDataSet::TMasterValue> TDataSet::MasterValue(const QString& fieldName) const
{
    if (FHeldMaster) {
        for (const auto& [name, value] : *FHeldMaster)
            if (name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    }
    TDataSet* master = FMasterSource ? FMasterSource->DataSet() : nullptr;
    if (!master || !master->Active())
        return std::nullopt;
    if (TField* f = master->FindField(fieldName))
        return TMasterValue{f->Value(), f->DataType()};
    return std::nullopt;
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

TDataSource::~TDataSource()
{
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = dataSet;
    // Taken over now, so the next Notify does not report as a change what OnStateChange announces
    // below. The source is registered before the events, so their handlers find the link complete.
    FLastState = dataSet ? dataSet->State() : dsInactive;
    if (dataSet)
        dataSet->AddDataSource(this);
    OnStateChange(*this);
    OnDataChange(*this, nullptr);
}

// Turns dataset events into the source's own. The state is compared on each event, so
// OnStateChange comes before the data event and a change missed while the source or the controls
// were disabled is caught up with later. deUpdateState needs no case of its own for that reason.
void TDataSource::Notify(TDataEvent event, TField* info)
{
    if (!FEnabled)
        return;
    const TDataSetState state = State();
    if (state != FLastState) {
        FLastState = state;
        OnStateChange(*this);
    }
    switch (event) {
    case deFieldChange:
        OnDataChange(*this, info);
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        OnDataChange(*this, nullptr);
        break;
    case deUpdateRecord:
        // A handler that posts makes the dataset send deUpdateRecord again; the flag stops that
        // from recursing. It is reset after an exception too, or later updates would be ignored.
        if (!FInUpdateData) {
            FInUpdateData = true;
            try {
                OnUpdateData(*this);
            } catch (...) {
                FInUpdateData = false;
                throw;
            }
            FInUpdateData = false;
        }
        break;
    case deUpdateState:
        break;
    }
}

} // namespace harlock
