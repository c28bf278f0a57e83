#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/Fields.h"
#include "platform/db/RecordBuffer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace harlock {

class TDataSet;
class TDataSource;
class TFilterExpression;

// Lets a worker fetch only while its dataset exists: the worker holds Lock
// around FetchToPending and checks Alive; the dataset clears Alive (under
// Lock) before it is torn down.
struct TFetchGate {
    std::mutex Lock;
    bool Alive = true;
};

// What a dataset tells its data sources.
enum TDataEvent : int {
    deFieldChange,   // a field of the current record changed (info: the field)
    deRecordChange,  // the current record changed as a whole
    deDataSetChange, // anything may have changed (open, post, delete, sort, filter)
    deDataSetScroll, // another record became current
    deLayoutChange,  // fields were added, removed or moved
    deUpdateRecord,  // controls must write their pending edits (before Post)
    deUpdateState,   // the state changed
};

using TDataSetNotifyEvent = TEventList<TDataSet&>;
// (dataset, error, action): the handler may answer daAbort or daRetry.
using TDataSetErrorEvent = TEventList<TDataSet&, const Exception&, TDataAction&>;

// A dataset: fields over a cache of records that a record source fills on
// demand, with navigation, editing, bookmarks, search, filter, local sort and
// cached updates. Concrete datasets plug in through the record-source operations
// (OpenCursor, FetchNext, CloseCursor, IsForwardOnly, CanModify) and the write
// operations (InternalPost, InternalDelete, ApplyRecordUpdate).
//
// Threading: one thread uses a dataset, except that a worker may run
// FetchToPending while the owning thread reads the cache; the owning thread
// takes the fetched records in with MergePending.
class TDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool CachedUpdates READ CachedUpdates WRITE SetCachedUpdates)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    using TBookmark = QByteArray;

    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    // --- lifecycle
    void Open();
    void Close();
    bool Active() const { return FActive; }
    void SetActive(bool value);
    // Makes the structure known without fetching (parameters of a query).
    virtual void Prepare() {}
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    // Keeps only the current record; Prior and bookmarks are refused.
    bool Unidirectional() const { return FUnidirectional; }
    void SetUnidirectional(bool value);
    TDataSetState State() const { return FState; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    // --- structure
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    const std::vector<TField*>& Fields() const { return FFields; }
    TField* Field(int index) const { return FFields[size_t(index)]; }
    int FieldCount() const { return int(FFields.size()); }
    // Raises "Field '%s' not found".
    TField* FieldByName(const QString& name) const;
    // Case-insensitive; nullptr when none.
    TField* FindField(const QString& name) const;
    // The fields named in "A;B".
    std::vector<TField*> GetFieldList(const QString& names) const;
    // Makes one field per definition (done by Open when no fields exist).
    void CreateFields();
    // The fields Open would make, made now (on the dataset's own thread, when
    // another thread is to open it); Close frees them as Open's own.
    void CreateDefaultFields();
    // Frees the fields made from the definitions while the dataset is closed, so that
    // CreateDefaultFields makes them again from new definitions.
    void DropDefaultFields();
    // The fields made by Open from the definitions are freed by Close.
    bool DefaultFields() const { return FDefaultFields; }
    // Replaces a field by another kept at the same position with the same
    // properties (inactive datasets only). Frees the old field.
    void ReplaceField(TField* oldField, TField* newField);

    // --- navigation
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const;
    // 1-based number of the current record among the visible ones; 0 when none.
    int RecNo() const;
    void SetRecNo(int recNo);
    // The records fetched so far (visible ones when filtered).
    virtual int RecordCount() const;
    bool AllFetched() const { return FAllFetched.load(); }
    // Fetches up to `count` more records on this thread; returns how many came.
    int FetchMore(int count);
    void FetchAll();

    // --- bookmarks (valid while the record exists)
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
    bool BookmarkValid(const TBookmark& bookmark) const;
    // -1, 0, 1 by position; an empty bookmark sorts first.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // --- editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit, as before any move.
    void CheckBrowseMode();
    // Whether the current record was changed since Edit/Insert.
    bool Modified() const { return FModified; }
    // The source allows changes and the dataset is not read-only.
    virtual bool CanModify() const;
    void AppendRecord(const QVariantList& values);
    void InsertRecord(const QVariantList& values);
    // Sets the fields in order; NULL for a read-only field leaves it alone.
    void SetFieldValues(const QVariantList& values);

    // --- search
    // keyFields "A;B"; values a single value or a QVariantList (one per field).
    bool Locate(const QString& keyFields, const QVariant& values, TLocateOptions options = {});
    // The value(s) of resultFields in the first record that matches; Null when none.
    QVariant Lookup(const QString& keyFields, const QVariant& values, const QString& resultFields);

    // --- filter (grammar: platform/db/FilterExpression.h)
    QString Filter() const { return FFilterText; }
    void SetFilter(const QString& text);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value);
    // Additional per-record filter; set `accept` false to hide the record.
    std::function<void(TDataSet&, bool& accept)> OnFilterRecord;
    // Evaluates the filter again over every record (after OnFilterRecord changed).
    void Refilter();

    // --- local sort: sorts all records in place, keeps the bookmarks and the
    // current record. NULL sorts first in ascending order.
    void DoSort(const std::vector<int>& fieldIndexes, const std::vector<bool>& ascending);

    // --- controls: counted
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // --- cached updates
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool value);
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    // Writes the pending changes (deletes, then updates, then inserts). Each change the
    // source takes is marked sent at once, so that after a refusal (the error events are
    // called, then it raises) the next call starts with the refused change. Sent changes
    // stay undoable until CommitUpdates.
    void ApplyUpdates();
    // Changes sent by ApplyUpdates that CommitUpdates has not yet forgotten.
    bool HasSentUpdates() const { return !FSent.empty(); }
    // Forgets the pending and the sent state (after the transaction committed).
    void CommitUpdates();
    // Restores the values as they were before the cached changes, sent ones included.
    void CancelUpdates();
    // Undoes the cached change of the current record.
    void RevertRecord();

    // --- master/detail
    TDataSource* DataSource() const { return FMasterSource; }
    void SetDataSource(TDataSource* source);
    // Called instead of the dataset's own re-read when the master's current record changes,
    // open or not; the handler takes the change by answering true.
    using TMasterChangeHandler = std::function<bool(TDataSet& dataSet)>;
    void SetMasterChangeHandler(TMasterChangeHandler handler)
    {
        FMasterChange = std::move(handler);
    }
    // A copy of the master's current record (blobs left out), taken on the window's thread
    // before a worker opens the dataset: the open reads its master values from the copy and
    // touches no record of the master, which the window's thread may move meanwhile.
    void HoldMasterRecord();
    void ReleaseMasterRecord() { FHeldMaster.reset(); }
    struct TMasterValue {
        QVariant Value;
        TFieldType Type = ftUnknown;
    };
    // The master's field of that name in its current record (in the copy while one is
    // held); none without a master, an open one, or such a field.
    std::optional<TMasterValue> MasterValue(const QString& fieldName) const;

    // --- rows as a grid sees them: the visible records in order
    int RowCount() const;
    int CurrentRow() const { return FCurRow; }
    // Moves to a row (fetching is not done here).
    void GotoRow(int row);
    // Reads the fields of `row` without moving; nullptr row restores the current one.
    class TReadScope {
    public:
        TReadScope(TDataSet& ds, int row);
        ~TReadScope();
        TReadScope(const TReadScope&) = delete;
        TReadScope& operator=(const TReadScope&) = delete;

    private:
        TDataSet& FDataSet;
        TRecordView FSaved;
        bool FSavedSet;
    };
    // The record image being read now (current, edited, or the row of a
    // TReadScope) and the current record's values before its cached change.
    TRecordView ActiveView() const;
    TRecordView OldView() const;
    // The bookmark of a row.
    TBookmark RowBookmark(int row) const;
    // The update status of a row.
    TUpdateStatus RowStatus(int row) const;

    // --- fetching on a worker while the owner reads the cache
    // Fetches up to `count` records into the pending queue; returns how many came.
    // Safe on another thread while the owning thread reads the cache.
    int FetchToPending(int count);
    // Moves pending records into the cache; returns how many (owning thread).
    int MergePending();
    int PendingCount() const;
    std::shared_ptr<TFetchGate> FetchGate() const { return FGate; }

    // --- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;
    // (dataset, index of the fetched record).
    TEventList<TDataSet&, int> AfterFetchRecord;
    // The source has no more records (once per open; the grid's end of scrolling).
    TDataSetNotifyEvent OnEndScroll;

    // Data sources register here (done by TDataSource).
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

signals:
    // Rows are about to be appended at the end of the visible rows.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    // The row set changed in any other way (open, close, sort, filter, delete).
    void dataSetChanged();
    // The values of one row changed (post).
    void rowChanged(int row);
    void stateChanged();

protected:
    // --- record source
    // Opens the source and fills FieldDefs() (unless fields already exist).
    virtual void OpenCursor() {}
    // Fills the next record; false at the end. May run on a worker thread.
    virtual bool FetchNext(TRecordBuilder& record)
    {
        Q_UNUSED(record);
        return false;
    }
    virtual void CloseCursor() {}
    // Re-executes a forward-only source for First.
    virtual void RestartCursor();
    virtual bool IsForwardOnly() const { return false; }

    // --- writes (not cached): store a posted or deleted record in the source
    virtual void InternalEdit() {}
    // Gives a new record its first values (Insert, Append); they do not count as typed.
    virtual void InitNewRecord() {}
    // For an insert, oldValues are the values the new record started with.
    virtual void InternalPost(bool inserting, TRecordBuilder& values, const TRecordView& oldValues);
    virtual void InternalDelete(const TRecordView& values);
    // Whether a posted insert enters the cache; false: the source alone keeps it (queued
    // writes), and the current record stays where it was.
    virtual bool KeepPostedInsert() const { return true; }
    // Cached updates: write one pending change (an insert's oldValues as for InternalPost).
    virtual void ApplyRecordUpdate(TUpdateKind kind, const TRecordView& values,
                                   const TRecordView& oldValues);
    // While an insert is written (InternalPost, ApplyRecordUpdate): the field numbers the
    // record was given NULL in (typed or pasted), which the insert names even where the
    // column has a default.
    const std::vector<int>& InsertNullsGiven() const { return FNullsGiven; }
    // The master's current record changed.
    virtual void MasterChanged() {}
    // Open bound the fields to their slots (before the first fetch).
    virtual void FieldsBound() {}
    // Whether Open fetches every record.
    virtual bool FetchAllOnOpen() const { return false; }
    // Resets the cache after a structure change; called by Open after OpenCursor.
    void BindFields();
    // Notifies the data sources (unless controls are disabled).
    void DataEvent(TDataEvent event, TField* info = nullptr);
    const TRecordLayout& Layout() const { return FLayout; }
    void SetAllFetched(bool value) { FAllFetched = value; }
    // Appends a finished record to the cache (sources without a cursor).
    void AddRecordImage(TRecordImage&& image);
    // The image of a visible row.
    TRecordView RowView(int row) const;
    // Announces a changed row set to observers (after AddRecordImage).
    void NotifyDataSetChanged();
    void ClearRecords();
    void CheckActive() const;
    // Called first by the destructors of datasets with a source: waits for a
    // worker's fetch and keeps later ones away.
    void BeginDestroy();
    // Replaces the values of the current record (a refresh from the source).
    void SetCurrentRecordData(const TRecordBuilder& values);
    // Values written through fields of a read-only field are allowed while set.
    bool FInternalWrite = false;

private:
    friend class TField;
    // Unlinks every field and frees those the dataset owns.
    void FreeFields();
    struct TRecordEntry {
        TRecordImage Data;
        TRecordImage Old;
        uint32_t Id = 0;
        uint8_t Status = usUnmodified;
        bool Pass = true;
    };
    struct TDeletedEntry {
        TRecordEntry Entry;
        int Position = 0;
    };
    // A change ApplyUpdates sent: what CancelUpdates restores (the values before a
    // modification, the whole entry of a deletion; an insertion is removed by its id).
    struct TSentEntry {
        uint8_t Status = usUnmodified;
        uint32_t Id = 0;
        TRecordImage Before;
        TDeletedEntry Deleted;
    };
    void UndoSentUpdates();

    // Field writes (TField).
    TRecordBuilder& BeginFieldWrite(TField* field);
    void EndFieldWrite(TField* field);
    bool FieldModified(const TField* field) const;

    void SetState(TDataSetState state);
    // Insert and Append: the new record goes before the current row or after the last.
    void StartInsert(bool atEnd);
    void CheckCanModify() const;
    // No field marked modified.
    void ClearModified();
    void CheckBidirectional() const;
    bool FetchOne();
    void AppendEntry(TRecordEntry&& entry);
    bool EvaluateFilter(const TRecordView& view);
    void RebuildRows();
    int RowToPos(int row) const { return FUseRows ? int(FRows[size_t(row)]) : row; }
    int PosToRow(int pos) const;
    int PosOfId(uint32_t id) const;
    void InvalidateIds()
    {
        FIdIndexValid = false;
        FErasedSince.clear();
    }
    void ScrollTo(int row);
    void DoBeforeScroll();
    void DoAfterScroll();
    void CompileFilter();
    bool FilterActive() const;
    void RunWithErrorEvent(TDataSetErrorEvent& event, const std::function<void()>& action);
    bool MatchRecord(const std::vector<TField*>& fields, const QVariantList& values,
                     TLocateOptions options);
    void RemoveRecordAt(int pos);
    void DetachMaster();

    bool FActive = false;
    TDataSetState FState = dsInactive;
    int FTag = 0;
    bool FUnidirectional = false;
    bool FReadOnly = false;
    bool FCachedUpdates = false;
    bool FDefaultFields = false;
    TFieldDefs FFieldDefs;
    std::vector<TField*> FFields;
    TRecordLayout FLayout;

    std::vector<TRecordEntry> FRecords;
    std::vector<TDeletedEntry> FDeleted;
    std::vector<TSentEntry> FSent;
    // The NULLs given to pending inserted records, by record id; the insert being written's.
    std::unordered_map<uint32_t, std::vector<int>> FInsertNulls;
    std::vector<int> FNullsGiven;
    std::vector<uint32_t> FRows; // positions of visible records when FUseRows
    bool FUseRows = false;
    // Id to position. Records removed since the index was built only log their positions
    // (FErasedSince, in order): an indexed position moves down by one for each earlier
    // removal below it, so that removing a row costs no rebuild of the index.
    mutable std::vector<int32_t> FIdIndex;
    mutable bool FIdIndexValid = false;
    mutable std::vector<int32_t> FErasedSince;
    uint32_t FNextId = 0;
    int FCurRow = -1;
    bool FBof = true;
    bool FEof = true;
    int FUniRecNo = 0;
    std::atomic<bool> FAllFetched{true};

    // editing
    TRecordBuilder FEdit;
    std::vector<bool> FModifiedFields;
    bool FModified = false;
    int FInsertRow = 0;
    TRecordImage FInsertStart; // the new record's values before it was typed

    // reading another row
    TRecordView FReadView;
    bool FReadViewSet = false;

    // filter
    QString FFilterText;
    bool FFiltered = false;
    std::unique_ptr<TFilterExpression> FFilterExpr;

    int FDisableCount = 0;
    bool FChangedWhileDisabled = false;
    std::vector<QPointer<TDataSource>> FSources;
    QPointer<TDataSource> FMasterSource;
    int FMasterHandler = 0;
    TMasterChangeHandler FMasterChange;
    std::optional<std::vector<std::pair<QString, TMasterValue>>> FHeldMaster;

    // worker fetch
    mutable std::mutex FCursorLock;
    mutable std::mutex FPendingLock;
    std::vector<TRecordImage> FPending;
    TRecordBuilder FFetchBuf;
    std::atomic<bool> FCursorOpen{false};
    bool FEndReported = false;
    void ReportEnd();
    std::shared_ptr<TFetchGate> FGate = std::make_shared<TFetchGate>();
};

// Connects data-aware controls to a dataset.
class TDataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    TDataSetState State() const { return FDataSet ? FDataSet->State() : dsInactive; }

    TEventList<TDataSource&> OnStateChange;
    // (source, field): the field is nullptr when the whole record changed.
    TEventList<TDataSource&, TField*> OnDataChange;
    // Before Post; not re-entered while it runs.
    TEventList<TDataSource&> OnUpdateData;

private:
    friend class TDataSet;
    void Notify(TDataEvent event, TField* info);
    QPointer<TDataSet> FDataSet;
    bool FEnabled = true;
    bool FInUpdateData = false;
    TDataSetState FLastState = dsInactive;
};

} // namespace harlock
