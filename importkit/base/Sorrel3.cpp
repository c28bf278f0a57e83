/*
 * Imports rows into a data set, the data set behind a grid, one of two item models, or a caller's
 * handler. Execute checks the settings, prepares the run, walks the source rows and then releases
 * what the run took hold of, even after a failure. On the way a row's texts are gathered in FRow,
 * changed by the field formats, matched against the destination by key or duplicate, and converted
 * when they are written to fields. FImportedRecs, FErrorRecs and FLineNumber are shared by the row
 * loop, the commit rhythm, the error log and the late failures of block inserts, so they have to
 * be changed together.
 */
#include "importkit/base/Sorrel3.h"

#include "importkit/base/Sorrel3Utils.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/EncoderStream.h"
#include "platform/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <mutex>

namespace harlock {

namespace {

// What the row loop does next: kRowGoOn moves to the next source row and counts towards the yield,
// kRowFailed moves on without that count, and kRowStop leaves the loop without another NextRow.
constexpr int kRowGoOn = 0;
constexpr int kRowFailed = 1;
constexpr int kRowStop = 2;
constexpr qint64 kLogProbeBytes = 4096;
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// A local static is created on first use, so the lock exists even when a hook is set while other
// static objects are still being initialized.
std::mutex& showLogLock()
{
    static std::mutex lock;
    return lock;
}

// One hook for the whole process, not one for each importer. Read or replace it while holding
// showLogLock.
std::function<void(const QString&)>& showLogHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QString messageOf(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

// A message as one log line: its lines joined by blanks, so that a server's reason after
// the statement's name ("DbDS_1_BlockRow:" and a line break) is not lost.
QString oneLine(const QString& text)
{
    QStringList lines =
        text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    // The split drops empty lines, but a line of blanks becomes empty only after trimming. Without
    // this step "a", a blank line and "b" would be joined with two spaces.
    lines.removeAll(QString());
    return lines.join(QLatin1Char(' '));
}

// A map line is a column name, optionally followed by "=" and more text: both "AGE=3" and " AGE "
// give "AGE".
QString mapName(const QString& line)
{
    const qsizetype p = line.indexOf(QLatin1Char('='));
    return (p < 0 ? line : line.left(p)).trimmed();
}

// The length in front keeps joined parts apart. The values "ab" and "c" give "2:ab1:c", while "a"
// and "bc" give "1:a2:bc"; plain joining would make both "abc".
QString keyPart(const QString& text)
{
    return QString::number(text.size()) + QLatin1Char(':') + text;
}

// Negative zero compares equal to 0 and is written as plain 0, so the two share a key. Seventeen
// significant digits are enough to tell two different doubles apart.
QString canonicalDouble(double d)
{
    return QString::number(d == 0 ? 0.0 : d, 'g', 17);
}

// The log's first line is the start line of an import.
bool isImportLog(const QString& path)
{
    QFile file(path);
    // A file that cannot be read, or a folder, counts as not being a log, so CheckProperties
    // refuses to rewrite it.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = file.read(kLogProbeBytes);
    // When the probe holds no line break, the whole of it is taken as the first line.
    const qsizetype end = head.indexOf('\n');
    if (end >= 0)
        head.truncate(end);
    while (head.endsWith('\r'))
        head.chop(1);
    const QString line = DecodeText(head, CodePageCharsetType(GetAnsiCodePage()));
    const QString pattern = SorrelLoadStr(SQI_ImportStarted);
    const qsizetype at = pattern.indexOf(QLatin1String("%s"));
    if (at < 0)
        return line == pattern;
    const QString prefix = pattern.left(at), suffix = pattern.mid(at + 2);
    // The strict comparison demands at least one character in place of the stamp: with a prefix of
    // 2 and a suffix of 2 characters the line needs 5 or more. It also stops prefix and suffix
    // from matching the same characters.
    return line.size() > prefix.size() + suffix.size() && line.startsWith(prefix) &&
           line.endsWith(suffix);
}

} // namespace

// --- row

TSorrelCol& TSorrelRow::AddCol(const QString& name)
{
    auto col = std::make_unique<TSorrelCol>();
    col->Name = name.trimmed();
    // The size before push_back is the position of the new column, so the index has to be filled
    // first. Names are folded here, which is why FindCol folds and trims what it looks up.
    FNameIndex.insert(col->Name.toCaseFolded(), int(FCols.size()));
    FCols.push_back(std::move(col));
    // The column lives in its own allocation, so this reference stays valid while later columns
    // make the vector grow.
    return *FCols.back();
}

// Registers the name exactly as given. SetValue and SetBinaryValue look it up without folding or
// trimming, unlike FindCol.
void TSorrelRow::IndexMapName(const QString& name, int column)
{
    FMapIndex.insert(name, column);
}

void TSorrelRow::SetValue(const QString& name, const QString& value, bool emptyText)
{
    // A value for a column that was not registered with IndexMapName is dropped without an error.
    const auto it = FMapIndex.constFind(name);
    if (it == FMapIndex.constEnd())
        return;
    TSorrelCol& col = *FCols[size_t(*it)];
    col.Value = value;
    // Cleared because the column object is reused from row to row; a flag left from a binary value
    // would have this text treated as encoded bytes.
    col.Binary = false;
    col.KeepEmpty = emptyText && value.isEmpty();
}

void TSorrelRow::SetBinaryValue(const QString& name, const QByteArray& bytes)
{
    const auto it = FMapIndex.constFind(name);
    if (it == FMapIndex.constEnd())
        return;
    TSorrelCol& col = *FCols[size_t(*it)];
    col.Value = BytesToBinaryText(bytes);
    col.Binary = true;
}

// Empties the values between rows but keeps the columns and both indexes, which Clear throws away
// as well.
void TSorrelRow::ClearValues()
{
    for (auto& col : FCols) {
        col->Value.clear();
        col->Binary = false;
        col->KeepEmpty = false;
    }
}

TSorrelCol* TSorrelRow::FindCol(const QString& name) const
{
    const auto it = FNameIndex.constFind(name.trimmed().toCaseFolded());
    return it == FNameIndex.constEnd() ? nullptr : FCols[size_t(*it)].get();
}

void TSorrelRow::Clear()
{
    FCols.clear();
    FMapIndex.clear();
    FNameIndex.clear();
}

// --- key index

// The records of a data set by the text of some fields, answering as Locate does:
// text fields compare as text (case-folded when asked), integer and float fields by
// value. Other field kinds are not indexed (Usable is false).
class TSorrel3::TKeyIndex {
public:
    TKeyIndex(TDataSet* dataSet, std::vector<TField*> fields, bool caseInsensitive)
        : FDataSet(dataSet), FFields(std::move(fields)), FCaseInsensitive(caseInsensitive)
    {
        // One field of another kind, or an empty field list, makes the whole index unusable;
        // LocateInDataSet then falls back to the data set's own Locate.
        FUsable = !FFields.empty();
        for (const TField* f : FFields) {
            const TFieldType t = f->DataType();
            if (!(IsStringFieldType(t) || IsTextBlobFieldType(t) || IsIntegerFieldType(t) ||
                  t == ftFloat || t == ftCurrency))
                FUsable = false;
        }
    }

    bool Usable() const { return FUsable; }
    bool Built() const { return FBuilt; }

    bool Find(const QStringList& texts)
    {
        // Built on the first search, so runs that do not look anything up do not pay for fetching
        // the table.
        if (!FBuilt)
            Build();
        const auto it = FMap.constFind(LookupKey(texts));
        if (it == FMap.constEnd())
            return false;
        // Several records may share a key. The first one in data set order wins, whatever order
        // the list has after edits moved entries about, and bookmarks that are no longer valid are
        // passed over.
        const TDataSet::TBookmark* best = nullptr;
        for (const TDataSet::TBookmark& bm : *it)
            if (FDataSet->BookmarkValid(bm) &&
                (!best || FDataSet->CompareBookmarks(bm, *best) < 0))
                best = &bm;
        if (!best)
            return false;
        FDataSet->GotoBookmark(*best);
        return true;
    }

    // The current record leaves the index (before an edit or delete).
    void TakeCurrent()
    {
        // Nothing has to be taken out of an index that is not built yet: Build will read the
        // records as they stand by then.
        if (!FBuilt)
            return;
        // The key is read from the current field values, so this has to happen before they change.
        // Afterwards the old entry could not be found, and Find would go on matching a value the
        // record no longer has.
        FPendingKey = RecordKey();
        FPendingBookmark = FDataSet->GetBookmark();
        Remove(FPendingKey, FPendingBookmark);
        FPending = true;
    }
    // The current record enters the index (after a post).
    void AddCurrent()
    {
        // The key is computed anew, because the post may have changed the indexed fields. What
        // TakeCurrent set aside is obsolete from here on.
        FPending = false;
        if (FBuilt)
            FMap[RecordKey()].push_back(FDataSet->GetBookmark());
    }
    // An edit or delete did not happen: the record goes back under its old key.
    void RestorePending()
    {
        // Does nothing unless TakeCurrent has an unsettled record, so it may be called after a
        // failed insert too. The flag is cleared in either case, which keeps a second call from
        // adding the record twice.
        if (FPending && FBuilt)
            FMap[FPendingKey].push_back(FPendingBookmark);
        FPending = false;
    }
    void DropPending() { FPending = false; }

private:
    void Build()
    {
        // The index has to cover the whole table: a record still unfetched would look like a
        // missing key and lead to a second insert.
        FDataSet->FetchAll();
        const int rows = FDataSet->RowCount();
        FMap.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            QString key;
            {
                // Within the scope the fields answer for this row, which lets RecordKey serve both
                // here and for the current record.
                TDataSet::TReadScope scope(*FDataSet, row);
                key = RecordKey();
            }
            FMap[key].push_back(FDataSet->RowBookmark(row));
        }
        FBuilt = true;
    }

    void Remove(const QString& key, const TDataSet::TBookmark& bm)
    {
        const auto it = FMap.find(key);
        if (it == FMap.end())
            return;
        auto& list = *it;
        for (auto b = list.begin(); b != list.end(); ++b)
            if (*b == bm) {
                list.erase(b);
                // The erase makes the iterator unusable, so the loop has to end here. A key left
                // without records is then removed from the map.
                break;
            }
        if (list.empty())
            FMap.erase(it);
    }

    QString Text(const QString& t) const { return FCaseInsensitive ? t.toCaseFolded() : t; }

    // A letter marks the kind of each part: integer 7 gives "2:i7", an empty text "1:s", NULL
    // "1:n", and "Ab" without regard to case "3:sab". LookupKey does not produce "n", so a record
    // with NULL in an indexed field is not found.
    QString RecordKey() const
    {
        QString key;
        for (const TField* f : FFields) {
            const QVariant v = f->Value();
            const TFieldType t = f->DataType();
            if (!v.isValid() || v.isNull())
                key += keyPart(QStringLiteral("n"));
            else if (IsIntegerFieldType(t))
                key += keyPart(QLatin1Char('i') + QString::number(v.toLongLong()));
            else if (t == ftFloat || t == ftCurrency)
                key += keyPart(QLatin1Char('f') + canonicalDouble(v.toDouble()));
            else
                key += keyPart(QLatin1Char('s') + Text(v.toString()));
        }
        return key;
    }

    // Must build parts in exactly the form RecordKey uses. Numbers are compared by value, so the
    // text "007" finds integer 7 through "2:i7". A text that is no number becomes "x", a part no
    // record has, and the search fails without an error.
    QString LookupKey(const QStringList& texts) const
    {
        QString key;
        for (size_t i = 0; i < FFields.size(); ++i) {
            const QString text = texts.value(int(i));
            const TFieldType t = FFields[i]->DataType();
            bool ok = false;
            if (IsIntegerFieldType(t)) {
                const qlonglong n = QVariant(text).toLongLong(&ok);
                key += keyPart(ok ? QLatin1Char('i') + QString::number(n) : QStringLiteral("x"));
            } else if (t == ftFloat || t == ftCurrency) {
                const double d = QVariant(text).toDouble(&ok);
                key += keyPart(ok ? QLatin1Char('f') + canonicalDouble(d) : QStringLiteral("x"));
            } else {
                key += keyPart(QLatin1Char('s') + Text(text));
            }
        }
        return key;
    }

    TDataSet* FDataSet;
    std::vector<TField*> FFields;
    bool FCaseInsensitive;
    bool FUsable = false;
    bool FBuilt = false;
    QHash<QString, std::vector<TDataSet::TBookmark>> FMap;
    // The record TakeCurrent removed, held until AddCurrent, RestorePending or DropPending settles
    // the change.
    QString FPendingKey;
    TDataSet::TBookmark FPendingBookmark;
    bool FPending = false;
};

// --- component

TSorrel3::TSorrel3(QObject* owner) : QObject(owner) {}

// Defined here, where TKeyIndex is a complete type, because destroying the key index pointers
// needs its destructor.
TSorrel3::~TSorrel3() = default;

void TSorrel3::SetDataSet(TDataSet* ds)
{
    FDataSet = ds;
}

void TSorrel3::SetFileName(const QString& name)
{
    // Setting the same name again is not a change and does not call FileNameChanged.
    if (name == FFileName)
        return;
    FFileName = name;
    FileNameChanged();
}

void TSorrel3::SetShowLogHook(std::function<void(const QString&)> hook)
{
    std::lock_guard<std::mutex> guard(showLogLock());
    showLogHook() = std::move(hook);
}

TDateTime TSorrel3::Now() const
{
    const QDateTime now = CurrentDateTime();
    return TSQLTimeStamp::FromDateTime(now).ToDouble();
}

// The start and finish lines carry the date and time in the component's own formats
// (the formats in force are already restored when the finish line is written).
QString TSorrel3::LogStampText() const
{
    const TFormatSettings& fs = FFormats.Settings().Format;
    return FormatDateTimeWithFraction(fs.ShortDateFormat + QLatin1Char(' ') + fs.ShortTimeFormat,
                                      0, false, Now(), fs);
}

QString TSorrel3::TimeStampText() const
{
    int h = 0, m = 0, s = 0, ms = 0;
    constexpr int kMilliPrecision = 3;
    DecodeTimeWithFraction(kMilliPrecision, Now(), h, m, s, ms);
    // Fixed widths keep log lines aligned: 9 h 5 min 3 s 7 ms gives "09:05:03:007".
    return QString::asprintf("%02d:%02d:%02d:%03d", h, m, s, ms);
}

// --- destination columns

TDataSet* TSorrel3::DestinationDataSet() const
{
    // Null means that the rows do not go to a data set. The write methods test for it to choose
    // between fields and an item model, and for a caller's handler both this and DestinationModel
    // are null.
    if (FImportDestination == qidDataSet)
        return FDataSet;
    if (FImportDestination == qidDBGrid && FDBGrid)
        return FDBGrid->BoundDataSet();
    return nullptr;
}

QAbstractItemModel* TSorrel3::DestinationModel() const
{
    if (FImportDestination == qidListView)
        return FListView;
    if (FImportDestination == qidStringGrid)
        return FStringGrid;
    return nullptr;
}

int TSorrel3::DestinationColumnCount() const
{
    switch (FImportDestination) {
    case qidDataSet:
        return FDataSet ? FDataSet->FieldCount() : 0;
    case qidDBGrid:
        return FDBGrid ? FDBGrid->ColumnCount() : 0;
    case qidListView:
    case qidStringGrid: {
        const QAbstractItemModel* model = DestinationModel();
        return model ? model->columnCount() : 0;
    }
    case qidUserDefined:
        break;
    }
    return 0;
}

QString TSorrel3::DestinationColumnName(int index) const
{
    // The count is 0 while the destination is not set, so this check also keeps the pointers used
    // below from being null.
    if (index < 0 || index >= DestinationColumnCount())
        return QString();
    switch (FImportDestination) {
    case qidDataSet:
        return FDataSet->Field(index)->FieldName();
    case qidDBGrid:
        return FDBGrid->ColumnCaption(index);
    case qidListView:
        return FListView->headerData(index, Qt::Horizontal).toString();
    case qidStringGrid:
        // With a caption row inside the grid the caption is the name; otherwise the column goes by
        // its number, counted from 0.
        if (FGridCaptionRow >= 0 && FGridCaptionRow < FStringGrid->rowCount())
            return FStringGrid->index(FGridCaptionRow, index).data().toString();
        return QString::number(index);
    case qidUserDefined:
        break;
    }
    return QString();
}

// Returns -1 when nothing matches. Grid and list captions are compared without regard to case,
// string grid captions exactly.
int TSorrel3::FindDestinationColumn(const QString& name) const
{
    switch (FImportDestination) {
    case qidDataSet: {
        if (!FDataSet)
            return -1;
        const TField* f = FDataSet->FindField(name);
        if (!f)
            return -1;
        const auto& fields = FDataSet->Fields();
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == f)
                return int(i);
        return -1;
    }
    case qidDBGrid:
    case qidListView: {
        const int count = DestinationColumnCount();
        for (int i = 0; i < count; ++i)
            if (DestinationColumnName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    case qidStringGrid: {
        if (!FStringGrid)
            return -1;
        bool ok = false;
        // A number is tried before the captions: "2" means the third column even if some caption
        // reads "2", and in a grid of two columns it gives -1 without a look at the captions.
        const int number = name.toInt(&ok);
        if (ok && number >= 0)
            return number < FStringGrid->columnCount() ? number : -1;
        if (FGridCaptionRow < 0 || FGridCaptionRow >= FStringGrid->rowCount())
            return -1;
        for (int i = 0; i < FStringGrid->columnCount(); ++i)
            if (FStringGrid->index(FGridCaptionRow, i).data().toString() == name)
                return i;
        return -1;
    }
    case qidUserDefined:
        break;
    }
    return -1;
}

TField* TSorrel3::DestinationField(int columnIndex) const
{
    if (columnIndex < 0)
        return nullptr;
    if (FImportDestination == qidDataSet)
        return FDataSet && columnIndex < FDataSet->FieldCount() ? FDataSet->Field(columnIndex)
                                                                : nullptr;
    // Goes through the column's field name, because a grid's columns need not stand in the order
    // of the data set's fields.
    if (FImportDestination == qidDBGrid && FDBGrid && FDBGrid->BoundDataSet())
        return FDBGrid->BoundDataSet()->FindField(FDBGrid->ColumnFieldName(columnIndex));
    return nullptr;
}

// --- run

bool TSorrel3::Execute()
{
    // Runs before anything is changed, so a wrong setting can simply throw. The result is true
    // whenever it returns, since each failed check raises ESorrelError.
    const bool result = CheckProperties();
    // While this flag is up, DoLineError reports errors under the stage before the import,
    // whatever stage it is given. FInAfterImport does the same for the end.
    FInBeforeImport = true;
    try {
        BeforeImport();
    } catch (...) {
        FInBeforeImport = false;
        // AfterImport is not reached on this path, so whatever part of the preparation was done
        // has to be taken back here.
        UndoBeforeImport();
        throw;
    }
    FInBeforeImport = false;
    // The first failure is kept and thrown at the end. The closing steps run regardless, because
    // they release the destination and finish the log; a later failure is dropped if there was an
    // earlier one.
    std::exception_ptr failure;
    try {
        DoBeforeImport();
        ImportRows();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        DoAfterImport();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    FInAfterImport = true;
    try {
        AfterImport();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    FInAfterImport = false;
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

bool TSorrel3::CheckProperties()
{
    switch (FImportDestination) {
    case qidDataSet:
        if (!FDataSet)
            throw ESorrelError(SorrelLoadStr(SQI_DataSetNotDefined));
        break;
    case qidDBGrid:
        if (!FDBGrid || !FDBGrid->BoundDataSet())
            throw ESorrelError(SorrelLoadStr(SQI_DBGridNotDefined));
        break;
    case qidListView:
        if (!FListView)
            throw ESorrelError(SorrelLoadStr(SQI_ListViewNotDefined));
        break;
    case qidStringGrid:
        if (!FStringGrid)
            throw ESorrelError(SorrelLoadStr(SQI_StringGridNotDefined));
        break;
    case qidUserDefined:
        break;
    }
    if (FFileName.isEmpty())
        throw ESorrelError(SorrelLoadStr(SQI_FileNameNotDefined));
    if (!QFileInfo::exists(FFileName))
        throw ESorrelError(SorrelFormatStr(SQI_FileNotExists, {FFileName}));
    if (FMap.isEmpty())
        throw ESorrelError(SorrelLoadStr(SQI_MapIsEmpty));
    // Checking the whole map here reports a wrong column before the formats, the data set or the
    // log are touched. A caller's handler has no columns to check against.
    if (FImportDestination != qidUserDefined)
        for (const QString& line : FMap) {
            const QString name = mapName(line);
            if (FindDestinationColumn(name) < 0)
                throw ESorrelError(SorrelFormatStr(SQI_ColumnNotFound, {name}));
        }
    // Every mode but the plain insert searches by key, so it cannot work without key columns.
    if (FImportMode != qimInsertAll) {
        if (FKeyColumns.isEmpty())
            throw ESorrelError(SorrelLoadStr(SQI_KeyColumnsNotDefined));
        for (const QString& key : FKeyColumns)
            if (FindDestinationColumn(key.trimmed()) < 0)
                throw ESorrelError(SorrelFormatStr(SQI_KeyColumnNotFound, {key.trimmed()}));
    }
    // Rows are written downwards from the start row and would run into the captions: with start
    // row 0 and captions in row 2, the third row would overwrite them. A negative start row means
    // appending and is exempt.
    if (FImportDestination == qidStringGrid && FGridStartRow >= 0 &&
        FGridStartRow < FGridCaptionRow)
        throw ESorrelError(SorrelLoadStr(SQI_GridCaptionRowGreater));
    if (FErrorLog && !FErrorLogFileName.isEmpty()) {
        const QFileInfo given(FErrorLogFileName);
        // A bare file name such as "import.log" is placed in the application's data folder; a name
        // with a folder in it is used as given.
        FErrorLogPath = given.fileName() == FErrorLogFileName
                            ? QDir(QStandardPaths::writableLocation(
                                       QStandardPaths::AppDataLocation))
                                  .filePath(FErrorLogFileName)
                            : FErrorLogFileName;
        const QFileInfo log(FErrorLogPath);
        // Rewriting truncates the file, so an existing one with content is accepted only if its
        // first line is an import's start line. This guards an unrelated file against a mistyped
        // log name. A missing or empty file passes.
        if (FRewriteErrorLogFile && log.exists() && (log.isDir() || log.size() > 0) &&
            !isImportLog(FErrorLogPath))
            throw ESorrelError(SorrelFormatStr(SQI_NotAnImportLog, {FErrorLogPath}));
    }
    return true;
}

void TSorrel3::BeforeImport()
{
    if (OnGetTotalRecCount)
        OnGetTotalRecCount(*this);
    // The total is what this run can reach: 1000 source rows with a limit of 100 give 100, while
    // 50 rows keep their 50.
    if (FImportRecCount > 0 && FImportRecCount < FTotalRecCount)
        FTotalRecCount = FImportRecCount;
    FRowAction = FPrevRowAction = raNone;
    FImportedRecs = 0;
    FErrorRecs = 0;
    FErrors.clear();
    FCanceled.store(false);
    FStopRequested = false;
    FLastErrorMessage.clear();
    // The formats in force are saved before they are replaced, and the flag goes up last, so
    // ReleaseRunState restores only what was really saved.
    FFormats.StoreSystemFormats();
    FFormats.ApplyFormats();
    FFormatsApplied = true;
    if (TDataSet* ds = DestinationDataSet()) {
        ds->DisableControls();
        FControlsDisabled = true;
        // The run decides which empty texts are NULL: the dataset posts the others as empty
        // texts, as the block inserts do.
        if (auto* fib = qobject_cast<TpFIBDataSet*>(ds);
            fib && (fib->Options() & poEmptyStrToNull)) {
            fib->SetOptions(fib->Options() & ~TpFIBDataSetOptions(poEmptyStrToNull));
            FEmptyStrToNullDataSet = fib;
        }
    }
    FLineNumber = 1;
    FFoundItem = -1;
    FGridFoundRow = -1;
    FGridInsertedRow = -1;
    FGridWriteRow = FGridStartRow;
    if (FImportDestination == qidStringGrid) {
        const int rows = FStringGrid->rowCount();
        // A negative start row appends after the last row. Otherwise the grid is extended until
        // the start row exists: with 3 rows and start row 5, 5 + 1 - 3 = 3 rows are added.
        if (FGridStartRow < 0)
            FGridWriteRow = rows;
        else if (FGridStartRow >= rows)
            FStringGrid->insertRows(rows, FGridStartRow + 1 - rows);
    }
    // The indexes describe the data set as the previous run left it and would miss changes made
    // since.
    FKeyIndex.reset();
    FDuplicateIndex.reset();
    // Has to come before BeginBlockInserts, which takes the insert columns from FRow.
    PrepareRow();
    OpenErrorLog();
    BeginBlockInserts();
}

void TSorrel3::BeginBlockInserts()
{
    FBlockDataSet = nullptr;
    auto* ds = FImportDestination == qidDataSet && !FSkipDestinationWrite
                   ? qobject_cast<TpFIBDataSet*>(FDataSet.data())
                   : nullptr;
    if (!ds)
        return;
    QStringList names;
    for (int i = 0; i < FRow.Count(); ++i)
        if (const TField* field = DestinationField(FRow.Items(i).ColumnIndex))
            names << field->FieldName();
    // A mapped column's empty value is stored as NULL; the columns not mapped take
    // their defaults.
    ds->SetInsertFields(names);
    // Noted before the conditions below, so that the insert field list is reset after the run even
    // when the rows are not inserted in blocks.
    FInsertFieldsDataSet = ds;
    // Blocks are for plain inserts into an open table that is written directly. The other modes
    // search the destination between rows, and a row still waiting in a block could not be found
    // there.
    if (FImportMode != qimInsertAll || FRowByRow || !ds->Active() || ds->CachedUpdates() ||
        ds->UpdateTableName().isEmpty())
        return;
    try {
        // The number handed back is the tag PostDestinationRecord set for the row, that is, its
        // line number.
        ds->BeginBlockInsert(names, [this](int64_t line, const QString& message) {
            BlockRowFailed(int(line), message);
        });
    } catch (const Exception&) {
        // The rows go one by one; each reports its own failure.
        return;
    }
    FBlockDataSet = ds;
}

void TSorrel3::FlushBlockInserts()
{
    if (FBlockDataSet)
        FBlockDataSet->FlushBlockInsert();
}

void TSorrel3::EndBlockInserts()
{
    if (!FBlockDataSet)
        return;
    TpFIBDataSet* ds = FBlockDataSet;
    // Cleared first, so that a failure while ending the block does not lead to a second attempt to
    // end it.
    FBlockDataSet = nullptr;
    ds->EndBlockInsert();
}

// A queued row failed when its block was replayed: it moves from imported to errors.
void TSorrel3::BlockRowFailed(int lineNumber, const QString& message)
{
    // The row was counted as imported when it was queued. Moving it keeps the sum of both
    // counters, and with it the commit rhythm, unchanged. DoImportError is not used here because
    // it would mark the row now being read as failed and advance the line number.
    --FImportedRecs;
    ++FErrorRecs;
    const int current = FLineNumber;
    // The message and the handlers see the line of the failed row; the number of the row now being
    // read comes back at the end.
    FLineNumber = lineNumber;
    DoError(SorrelFormatStr(SQI_LineError, {TimeStampText(), lineNumber, oneLine(message)}),
            qisImport);
    if (FErrorLog)
        FErrors << FLastErrorMessage;
    FFailedRowCounted = true;
    if (OnImportError)
        OnImportError(*this);
    FFailedRowCounted = false;
    FLineNumber = current;
}

void TSorrel3::RowFailed(const QString& message)
{
    // Counts the row as failed and advances the line number, unlike ReportFailure, which only
    // tells of the error.
    DoImportError(WideException(message), qisImport);
}

void TSorrel3::ReportFailure(const QString& message)
{
    DoError(SorrelFormatStr(SQI_LineError, {TimeStampText(), FLineNumber, oneLine(message)}),
            qisImport);
    if (FErrorLog)
        FErrors << FLastErrorMessage;
    if (OnImportError)
        OnImportError(*this);
}

void TSorrel3::RequestCommit()
{
    // Rows still queued have to reach the server first, or the commit would leave them out.
    FlushBlockInserts();
    DoNeedCommit();
}

// Serves both the undo of a half-done preparation and the normal end. Each step looks at its own
// flag or pointer and clears it, so a partly prepared run, or a second call, releases no more than
// was taken.
void TSorrel3::ReleaseRunState()
{
    try {
        // A failure here must not keep the formats, the controls and the data set's options from
        // being restored.
        EndBlockInserts();
    } catch (...) {
    }
    if (FFormatsApplied) {
        FFormats.RestoreSystemFormats();
        FFormatsApplied = false;
    }
    FRow.Clear();
    FGenerators.Clear();
    FKeyIndex.reset();
    FDuplicateIndex.reset();
    if (FControlsDisabled) {
        FControlsDisabled = false;
        if (TDataSet* ds = DestinationDataSet())
            ds->EnableControls();
    }
    if (FEmptyStrToNullDataSet) {
        FEmptyStrToNullDataSet->SetOptions(FEmptyStrToNullDataSet->Options() | poEmptyStrToNull);
        FEmptyStrToNullDataSet = nullptr;
    }
    if (FInsertFieldsDataSet) {
        FInsertFieldsDataSet->SetInsertFields({});
        FInsertFieldsDataSet = nullptr;
    }
}

void TSorrel3::UndoBeforeImport()
{
    // Closes the log without the finish lines, since the import did not get to its rows.
    CloseErrorLog();
    ReleaseRunState();
}

void TSorrel3::PrepareRow()
{
    FRow.Clear();
    FRow.FMapIndex.reserve(FMap.size());
    FRow.FNameIndex.reserve(FMap.size());
    FNonKeyColumns.clear();
    FGenerators.Clear();
    for (const QString& line : FMap) {
        const QString name = mapName(line);
        const int column = FindDestinationColumn(name);
        // For a caller's handler -1 is a valid column index: the handler receives the row by
        // names.
        if (column < 0 && FImportDestination != qidUserDefined)
            throw ESorrelError(SorrelFormatStr(SQI_ColumnNotFound, {name}));
        TSorrelCol& col = FRow.AddCol(name);
        col.ColumnIndex = column;
        FRow.IndexMapName(name, FRow.Count() - 1);
        if (!FKeyColumns.contains(name, Qt::CaseSensitive))
            FNonKeyColumns << name;
    }
    for (int i = 0; i < FFieldFormats.Count(); ++i) {
        const TSorrelFieldFormat& ff = FFieldFormats.Items(i);
        TSorrelCol* col = FRow.FindCol(ff.FieldName);
        // A generator or constant can fill a column the source does not supply, so the column is
        // added to the row. It stays out of the map index: SetValue cannot reach it, and its value
        // comes from ApplyFieldFormat. A format naming an unknown column is passed over.
        if (!col && (ff.GeneratorStep != 0 || !ff.ConstantValue.isEmpty())) {
            const int column = FindDestinationColumn(ff.FieldName.trimmed());
            if (column >= 0) {
                col = &FRow.AddCol(ff.FieldName);
                col->ColumnIndex = column;
            }
        }
        if (col && ff.GeneratorStep != 0)
            FGenerators.AddGenerator(ff.FieldName, ff.GeneratorValue, ff.GeneratorStep);
    }
}

void TSorrel3::ImportRows()
{
    // Other threads get the processor every so many rows, not after each.
    constexpr int kRowsPerYield = 64;
    int sinceYield = 0;
    // Stands outside the try block, so FinishImport is not called for a source that failed to
    // start.
    StartImport();
    try {
        while (!FStopRequested && HasMoreRows()) {
            FRowAction = raNone;
            FRowFailed = false;
            if (SkipRow()) {
                // A skipped row still occupies a line of the source, so the number advances while
                // both counters stay.
                ++FLineNumber;
            } else {
                FillImportRow();
                int r = kRowGoOn;
                if (FImportDestination == qidUserDefined) {
                    r = ImportRow();
                } else if (CanImportRow()) {
                    DoImportRowComplete();
                    if (FImportEmptyRows || !FRowIsEmpty) {
                        r = ImportRow();
                    } else {
                        // An empty row is not written, yet it counts as imported. The kRowFailed
                        // below reports no error; it merely sends the loop to the next row.
                        DoImportRecord();
                        ++FLineNumber;
                        r = kRowFailed;
                    }
                }
                if (r == kRowFailed) {
                    NextRow();
                    continue;
                }
                if (r == kRowStop)
                    break;
            }
            NextRow();
            if (++sinceYield == kRowsPerYield) {
                sinceYield = 0;
                QThread::yieldCurrentThread();
            }
        }
    } catch (...) {
        // On a failure the rows already queued are still sent and the source is still finished.
        // Errors from these two steps are dropped in favour of the one being rethrown.
        try {
            FlushBlockInserts();
        } catch (...) {
        }
        try {
            FinishImport();
        } catch (...) {
        }
        throw;
    }
    // Sent before the finish, so that rows refused in the last block are already counted as errors
    // there.
    FlushBlockInserts();
    FinishImport();
}

bool TSorrel3::ConfirmCancel()
{
    // Without a handler the cancellation stands. A handler that sets goOn to true clears the
    // request, and the import continues with the same row.
    bool goOn = false;
    if (OnImportCancel)
        OnImportCancel(*this, goOn);
    FCanceled.store(!goOn);
    return goOn;
}

int TSorrel3::StandardImportRow()
{
    if (FCanceled.load() && !ConfirmCancel())
        return kRowStop;
    int result = kRowGoOn;
    try {
        ImportRecord();
    } catch (const std::exception& e) {
        // A failure to cancel is dropped, because the reason to report is the one that made the
        // row fail.
        try {
            CancelDestinationRecord();
        } catch (...) {
        }
        DoImportError(e, qisImport);
        result = kRowFailed;
    }
    // Failed rows count as well, so a commit interval of 100 asks for commits after 100 and 200
    // processed rows, however many of them were refused.
    const int n = FErrorRecs + FImportedRecs;
    if (FCommitRecCount > 0 && !FCommitAfterDone && n > 0 && n % FCommitRecCount == 0)
        RequestCommit();
    // Decided after the commit, so the row that reaches the limit can still trigger one. The stop
    // also replaces a kRowFailed result.
    if (FImportRecCount > 0 && n > 0 && n % FImportRecCount == 0)
        result = kRowStop;
    return result;
}

void TSorrel3::StandardFinishImport()
{
    // A cancelled run asks for no closing commit; what happens to rows since the last one is left
    // to the caller.
    if (FCanceled.load())
        return;
    const int n = FErrorRecs + FImportedRecs;
    if (FCommitAfterDone)
        RequestCommit();
    else if (FCommitRecCount > 0 && n % FCommitRecCount != 0)
        RequestCommit();
}

void TSorrel3::AfterImport()
{
    // Stands before the log check, because the run's state has to be released with or without a
    // log.
    ReleaseRunState();
    if (!FLogFile)
        return;
    const QString stamp = LogStampText();
    QByteArray tail;
    if (FErrorRecs > 0)
        tail += kCrLf;
    tail += SorrelAnsiBytes(SorrelFormatStr(SQI_ImportFinished, {stamp})) + kCrLf;
    tail += SorrelAnsiBytes(FErrorRecs == 0 ? SorrelLoadStr(SQI_NoErrorFound)
                                            : SorrelFormatStr(SQI_ErrorsFound, {FErrorRecs}));
    tail += kCrLf + kCrLf;
    FLogFile->write(tail);
    // Closed before the hook is called, so that the viewer finds the complete text on disk.
    CloseErrorLog();
    if (FShowErrorLog) {
        const QFileInfo info(FErrorLogPath);
        std::function<void(const QString&)> hook;
        {
            std::lock_guard<std::mutex> guard(showLogLock());
            // Copied under the lock and called outside it: a hook that calls SetShowLogHook itself
            // would otherwise block on the same lock.
            hook = showLogHook();
        }
        if (hook && info.isFile() && !info.isExecutable())
            hook(info.absoluteFilePath());
    }
}

void TSorrel3::OpenErrorLog()
{
    if (!FErrorLog || FErrorLogFileName.isEmpty())
        return;
    const QFileInfo info(FErrorLogPath);
    QDir().mkpath(info.absolutePath());
    auto file = std::make_unique<QFile>(FErrorLogPath);
    // Appending needs an existing file, while rewriting creates a missing one.
    if (!FRewriteErrorLogFile && !file->exists())
        throw ESorrelError(SorrelFormatStr(SQI_FileNotExists, {FErrorLogPath}));
    const QIODevice::OpenMode mode = FRewriteErrorLogFile
                                         ? QIODevice::WriteOnly | QIODevice::Truncate
                                         : QIODevice::WriteOnly | QIODevice::Append;
    if (!file->open(mode))
        throw ESorrelError(file->errorString() + QStringLiteral(": ") + FErrorLogPath);
    const QString stamp = LogStampText();
    // In a rewritten log this is the first line, the one isImportLog looks for when a later run
    // wants to rewrite the file.
    file->write(SorrelAnsiBytes(SorrelFormatStr(SQI_ImportStarted, {stamp})) + kCrLf + kCrLf);
    // Handed over last: if opening fails, FLogFile stays null and the log methods do nothing.
    FLogFile = std::move(file);
}

void TSorrel3::WriteLog(const QString& text)
{
    if (FLogFile)
        FLogFile->write(SorrelAnsiBytes(text) + kCrLf);
}

void TSorrel3::CloseErrorLog()
{
    if (!FLogFile)
        return;
    FLogFile->close();
    FLogFile.reset();
}

// --- events

void TSorrel3::DoUserDefinedImport()
{
    if (OnUserDefinedImport)
        OnUserDefinedImport(*this, FRow);
}

void TSorrel3::DoImportRowComplete()
{
    if (OnImportRowComplete)
        OnImportRowComplete(*this, FRow);
}

void TSorrel3::DoBeforeImport()
{
    if (OnBeforeImport)
        OnBeforeImport(*this);
}

bool TSorrel3::DoBeforePost()
{
    // Without a handler the row is accepted. A refused row is not written, but ImportRecord still
    // counts it as imported.
    bool accept = true;
    if (OnBeforePost)
        OnBeforePost(*this, FRow, accept);
    return accept;
}

void TSorrel3::DoAfterPost()
{
    if (OnAfterPost)
        OnAfterPost(*this, FRow);
}

void TSorrel3::DoImportRecord()
{
    ++FImportedRecs;
    if (OnImportRecord)
        OnImportRecord(*this);
}

void TSorrel3::DoImportError(const std::exception& e, TSorrelStage stage)
{
    // Keeps ImportRecord from counting the same row as imported too.
    FRowFailed = true;
    ++FErrorRecs;
    DoLineError(messageOf(e), stage);
    if (FErrorLog)
        FErrors << FLastErrorMessage;
    // Advanced after the message was built and before the handler runs: the text names the failed
    // line, while FLineNumber already stands at the next one.
    ++FLineNumber;
    if (OnImportError)
        OnImportError(*this);
}

void TSorrel3::DoImportErrorAdv(const QString& text, TSorrelStage stage)
{
    // Reports without counting the row, advancing the line or adding to FErrors, unlike
    // DoImportError.
    DoLineError(text, stage);
    if (OnImportErrorAdv)
        OnImportErrorAdv(*this);
}

void TSorrel3::DoLineError(const QString& text, TSorrelStage stage)
{
    if (FInBeforeImport)
        stage = qisBefore;
    else if (FInAfterImport)
        stage = qisAfter;
    DoError(SorrelFormatStr(SQI_LineError, {TimeStampText(), FLineNumber, oneLine(text)}), stage);
}

void TSorrel3::DoError(const QString& message, TSorrelStage stage)
{
    // Set before the handlers run, since DoImportError, ReportFailure and BlockRowFailed copy it
    // into FErrors afterwards.
    FLastErrorMessage = message;
    if (FErrorLog)
        WriteLog(message);
    if (OnError)
        OnError(*this, stage);
}

void TSorrel3::DoNeedCommit()
{
    if (OnNeedCommit)
        OnNeedCommit(*this);
}

void TSorrel3::DoAfterImport()
{
    if (OnAfterImport)
        OnAfterImport(*this);
}

// --- field formats and conversion

QString TSorrel3::CellValue(QString text) const
{
    // The error check sees the text as read; trimming comes after it.
    if (ErrorsAsNull() && SorrelIsErrorValue(text))
        text.clear();
    return AutoTrimValue() ? text.trimmed() : text;
}

void TSorrel3::RowFilled(bool empty)
{
    // Emptiness is taken from the source as the caller found it. Constants and generators applied
    // below do not turn an empty row into a filled one.
    SetRowIsEmpty(empty);
    for (int i = 0; i < Row().Count(); ++i)
        ApplyFieldFormat(Row().Items(i));
}

void TSorrel3::ApplyFieldFormat(TSorrelCol& col)
{
    const int index = FFieldFormats.IndexByName(col.Name);
    if (index < 0)
        return;
    const TSorrelFieldFormat& ff = FFieldFormats.Items(index);
    const TSorrelFormatSettings& settings = FFormats.InForce();
    // The rules exclude each other in this order: a script, then a generator, then the plain
    // format.
    if (!ff.Script.isEmpty() && FScriptEngine) {
        const TField* field = DestinationField(col.ColumnIndex);
        FScriptEngine->SetScript(ff.Script.join(QLatin1Char('\n')));
        FScriptEngine->SetFieldType(field ? field->DataType() : ftString);
        FScriptEngine->SetInputValue(col.Value);
        FScriptEngine->SetInputValueFlag(QLatin1Char('%') + col.Name + QLatin1Char('%'));
        QString value = col.Value;
        if (OnBeforeScriptExecute)
            OnBeforeScriptExecute(*this, col.Name, value);
        // Given a second time because the handler above may have changed the value.
        FScriptEngine->SetInputValue(value);
        if (FScriptEngine->Execute()) {
            col.Value = FScriptEngine->Result().toString();
        } else {
            // A failing script is reported, but the column keeps the value it had and the row goes
            // on, unless the handler asks for an exception.
            const TScriptErrorMsg& error = FScriptEngine->LastError();
            DoError(QStringLiteral("%1 - %2").arg(TimeStampText(), error.Text), qisScript);
            bool raise = false;
            QString message;
            if (OnScriptExecuteError)
                OnScriptExecuteError(*this, error, col.Name, raise, message);
            if (raise)
                throw Exception(message);
        }
        // After a script only the format's replacements apply; the fresh object leaves its other
        // rules, such as null and constant values, out.
        TSorrelFieldFormat replacements;
        replacements.Replacements = ff.Replacements;
        col.Value = SorrelFormatFieldValue(replacements, col.Value, settings, FFileName, Now());
        return;
    }
    if (TSorrelGenerator* g = FGenerators.FindByName(col.Name)) {
        // The number replaces whatever the source supplied, and the generator advances with each
        // row that gets here, including rows that later fail.
        col.Value = QString::number(g->NextValue());
        return;
    }
    // Empty text the source marked as such stays empty text unless the format has a null or
    // constant rule of its own.
    const bool readEmpty = col.KeepEmpty && ff.NullValue.isEmpty() && ff.ConstantValue.isEmpty();
    // Decided from the text before formatting, so it has to precede the assignment of the new
    // value. The last line withdraws the mark when formatting produced some text.
    col.KeepEmpty = SorrelKeepsEmptyText(ff, col.Value);
    col.Value = SorrelFormatFieldValue(ff, col.Value, settings, FFileName, Now());
    col.KeepEmpty = (col.KeepEmpty || readEmpty) && col.Value.isEmpty();
}

QVariant TSorrel3::ConvertValue(const QString& text, TFieldType type, bool binary, bool keepEmpty)
{
    const TSorrelFormatSettings& settings = FFormats.InForce();
    const QString trimmed = text.trimmed();
    const TSorrelValueClass kind = SorrelValueClass(type);
    // The order of these checks matters. The null texts come first and are compared trimmed, so
    // with "NULL" in the list " NULL " becomes NULL even in a text field. Next, an empty text is
    // NULL unless it was marked to be kept.
    if (SorrelListContains(settings.NullValues, trimmed))
        return QVariant();
    if (text.isEmpty() && !keepEmpty)
        return QVariant();
    if (binary && (kind == TSorrelValueClass::Bytes || IsBlobOrBytesFieldType(type)) &&
        !IsTextBlobFieldType(type))
        return StrToBlobValue(text, true);
    // Blanks alone are NULL for numbers, dates and the like, while a text field keeps them as
    // text.
    if (kind != TSorrelValueClass::String && trimmed.isEmpty())
        return QVariant();
    switch (kind) {
    case TSorrelValueClass::String:
        return StrToStringValue(text, type);
    case TSorrelValueClass::Integer:
        return StrToIntValue(text, type);
    case TSorrelValueClass::Boolean:
        return SorrelStrToBoolValue(text, settings);
    case TSorrelValueClass::Float:
        return StrToFloatValue(text, type);
    case TSorrelValueClass::Currency:
        return SorrelStrToCurrencyValue(text, settings);
    case TSorrelValueClass::DateTime:
        return StrToDateTimeValue(text);
    case TSorrelValueClass::Bytes:
        return StrToBlobValue(text, binary);
    case TSorrelValueClass::Other:
        break;
    }
    throw EConvertError(SorrelLoadStr(SQI_UnknownFieldType));
}

QVariant TSorrel3::StrToFloatValue(const QString& text, TFieldType type)
{
    return SorrelStrToFloatValue(text, type, FFormats.InForce());
}

QVariant TSorrel3::StrToIntValue(const QString& text, TFieldType type)
{
    return SorrelStrToIntValue(text, type, FFormats.InForce());
}

QVariant TSorrel3::StrToDateTimeValue(const QString& text)
{
    return SorrelStrToDateTimeValue(text, FFormats.InForce());
}

QVariant TSorrel3::StrToStringValue(const QString& text, TFieldType type)
{
    // The Base64 the export writes for a binary BLOB gives its bytes back.
    if (type == ftBlob)
        if (QByteArray bytes; SorrelTryBase64(text, bytes))
            return bytes;
    return SorrelStrToStringValue(text);
}

QVariant TSorrel3::StrToBlobValue(const QString& text, bool binary)
{
    return SorrelStrToBlobValue(text, binary);
}

QString TSorrel3::SetFieldValue(TField* field, const TSorrelCol& col)
{
    try {
        field->SetValue(ConvertValue(col.Value, field->DataType(), col.Binary, col.KeepEmpty));
        // The handler sees the field already set. If it throws, the value counts as not converted,
        // just like a failed conversion.
        if (OnImportCheckField)
            OnImportCheckField(*this, field, col.Value);
        return QString();
    } catch (const EStringTruncation&) {
        throw; // a text longer than its column fails the row: nothing of it is cut
    } catch (const std::exception& e) {
        try {
            field->Clear();
        } catch (...) {
        }
        const QString message = messageOf(e);
        // An empty result means success, so an exception without a message needs some text to be
        // noticed.
        return message.isEmpty() ? QStringLiteral("?") : message;
    }
}

// --- the write of one row

void TSorrel3::ImportRecord()
{
    FRowAction = raNone;
    if (DoBeforePost()) {
        if (FImportDestination == qidUserDefined) {
            DoUserDefinedImport();
        } else {
            switch (FImportMode) {
            case qimInsertAll:
                InsertDestination();
                break;
            case qimInsertNew:
                // The duplicate check guards inserts; in the modes that update or delete, it is
                // consulted only after the key was not found.
                if (!FindKeyMatch() && !FindDuplicate())
                    InsertDestination();
                break;
            case qimUpdate:
                if (FindKeyMatch())
                    EditDestination();
                break;
            case qimUpdateOrInsert:
                if (FindKeyMatch())
                    EditDestination();
                else if (!FindDuplicate())
                    InsertDestination();
                break;
            case qimDelete:
                if (FindKeyMatch())
                    DeleteDestination();
                break;
            case qimDeleteOrInsert:
                if (FindKeyMatch())
                    DeleteDestination();
                else if (!FindDuplicate())
                    InsertDestination();
                break;
            }
        }
    }
    // The steps above merely open a record or pick a row; the values are written and posted here.
    // With FSkipDestinationWrite the action is noted and nothing is written.
    if (!FSkipDestinationWrite && (FRowAction == raInserted || FRowAction == raEdited)) {
        WriteRowValues();
        PostDestinationRecord();
    }
    // A row that led to no change, such as an update without a match, counts as imported too.
    if (!FRowFailed) {
        DoAfterPost();
        DoImportRecord();
        ++FLineNumber;
    }
    FPrevRowAction = FRowAction;
}

bool TSorrel3::LocateInDataSet(const QStringList& columns, bool keys)
{
    TDataSet* ds = DestinationDataSet();
    if (!ds || columns.isEmpty())
        return false;
    QStringList names, texts;
    for (const QString& c : columns) {
        const TSorrelCol* col = FRow.FindCol(c);
        // A column the row or the data set lacks is left out, and the search goes on with the
        // others. It fails only if none is left.
        if (!col)
            continue;
        const TField* field = DestinationField(col->ColumnIndex);
        if (!field)
            continue;
        names << field->FieldName();
        texts << col->Value;
    }
    if (names.isEmpty())
        return false;
    QString keyFields = names.join(QLatin1Char(';'));
    QVariant keyValues;
    // A single field is searched with a plain value, several with a list in the order of the
    // names.
    if (texts.size() == 1) {
        keyValues = texts.first();
    } else {
        QVariantList list;
        for (const QString& t : texts)
            list << t;
        keyValues = list;
    }
    const TLocateOptions options = keys ? TLocateOptions(loCaseInsensitive) : TLocateOptions();
    const bool grid = FImportDestination == qidDBGrid;
    try {
        // The handler may change the fields and values for this row, so an index over fixed fields
        // cannot answer; Locate is asked directly.
        if (keys && OnDestinationLocate) {
            OnDestinationLocate(*this, FKeyColumns, FRow, keyFields, keyValues);
            return ds->Locate(keyFields, keyValues, options);
        }
        std::unique_ptr<TKeyIndex>& index = keys ? FKeyIndex : FDuplicateIndex;
        if (!index)
            index = std::make_unique<TKeyIndex>(ds, ds->GetFieldList(keyFields), keys);
        if (index->Usable())
            return index->Find(texts);
        return ds->Locate(keyFields, keyValues, options);
    } catch (const std::exception&) {
        // For a grid a failed search fails the row; for a plain data set it means "not found",
        // which in the inserting modes can lead to an insert.
        if (grid)
            throw;
        return false;
    }
}

bool TSorrel3::FindModelRow(const QStringList& columns, bool caseInsensitive, int& found)
{
    found = -1;
    QAbstractItemModel* model = DestinationModel();
    if (!model || columns.isEmpty())
        return false;
    std::vector<std::pair<int, QString>> wanted;
    for (const QString& c : columns) {
        const TSorrelCol* col = FRow.FindCol(c);
        if (!col) {
            // A list gives up when a wanted column is missing from the row, while a string grid
            // compares the remaining columns.
            if (FImportDestination == qidListView)
                return false;
            continue;
        }
        wanted.emplace_back(col->ColumnIndex, col->Value);
    }
    if (wanted.empty())
        return false;
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // The caption row is no data and must not be matched, or an update or delete would hit it.
        if (FImportDestination == qidStringGrid && row == FGridCaptionRow)
            continue;
        bool match = true;
        for (const auto& [column, value] : wanted)
            if (model->index(row, column).data().toString().compare(value, cs) != 0) {
                match = false;
                break;
            }
        if (match) {
            found = row;
            return true;
        }
    }
    return false;
}

// Besides answering, it leaves the match where EditDestination, DeleteDestination and
// WriteRowValues expect it: as the data set's current record, or in FFoundItem or FGridFoundRow.
bool TSorrel3::FindKeyMatch()
{
    switch (FImportDestination) {
    case qidDataSet:
    case qidDBGrid:
        return LocateInDataSet(FKeyColumns, true);
    case qidListView:
        return FindModelRow(FKeyColumns, true, FFoundItem);
    case qidStringGrid:
        return FindModelRow(FKeyColumns, true, FGridFoundRow);
    case qidUserDefined:
        break;
    }
    return false;
}

bool TSorrel3::FindDuplicate()
{
    if (FAllowDuplicates || FNonKeyColumns.isEmpty())
        return false;
    int found = -1;
    switch (FImportDestination) {
    case qidDataSet:
    case qidDBGrid:
        return LocateInDataSet(FNonKeyColumns, false);
    case qidListView:
    case qidStringGrid:
        // The row found goes to a local variable, so the key match stored for edits and deletes is
        // not disturbed.
        return FindModelRow(FNonKeyColumns, false, found);
    case qidUserDefined:
        break;
    }
    return false;
}

void TSorrel3::IndexBeforeChange()
{
    // Both indexes are told, because an edit may change key and other columns alike. Call this
    // while the fields still hold their old values.
    for (auto* index : {FKeyIndex.get(), FDuplicateIndex.get()})
        if (index)
            index->TakeCurrent();
}

void TSorrel3::IndexAfterChange()
{
    for (auto* index : {FKeyIndex.get(), FDuplicateIndex.get()})
        if (index)
            index->AddCurrent();
}

void TSorrel3::InsertDestination()
{
    FRowAction = raInserted;
    if (FSkipDestinationWrite)
        return;
    if (TDataSet* ds = DestinationDataSet()) {
        // A queued row has no place in the cache: Append would fetch the table first.
        if (FAddType == qatAppend && !FBlockDataSet)
            ds->Append();
        else
            ds->Insert();
        return;
    }
    QAbstractItemModel* model = DestinationModel();
    if (!model)
        return;
    if (FImportDestination == qidListView) {
        const int row = model->rowCount();
        model->insertRows(row, 1);
        // Points WriteRowValues at the new row, which uses FFoundItem for inserted and found items
        // alike.
        FFoundItem = row;
        return;
    }
    if (FImportMode == qimInsertAll) {
        // Plain inserts fill consecutive rows from the start row, overwriting what is there, and
        // extend the grid past its end: write row 5 in a grid of 3 rows adds 3.
        if (FGridWriteRow >= model->rowCount())
            model->insertRows(model->rowCount(), FGridWriteRow + 1 - model->rowCount());
        FGridInsertedRow = FGridWriteRow;
    } else if (FPrevRowAction == raNone && FGridWriteRow == FGridStartRow &&
               model->rowCount() == FGridStartRow + 1) {
        // The start row itself is used when it is the grid's last row and no change preceded: with
        // start row 1 and 2 rows the values go to row 1 instead of a new row 2.
        FGridInsertedRow = FGridWriteRow;
    } else {
        model->insertRows(model->rowCount(), 1);
        FGridInsertedRow = model->rowCount() - 1;
    }
}

void TSorrel3::EditDestination()
{
    FRowAction = raEdited;
    if (FSkipDestinationWrite)
        return;
    if (TDataSet* ds = DestinationDataSet()) {
        IndexBeforeChange();
        // A model needs no such step: its found row is written directly by WriteRowValues.
        ds->Edit();
    }
}

void TSorrel3::DeleteDestination()
{
    FRowAction = raDeleted;
    if (FSkipDestinationWrite)
        return;
    if (TDataSet* ds = DestinationDataSet()) {
        IndexBeforeChange();
        ds->Delete();
        // The record is gone, so it must not be put back. If Delete throws, this is not reached
        // and CancelDestinationRecord restores the entries.
        for (auto* index : {FKeyIndex.get(), FDuplicateIndex.get()})
            if (index)
                index->DropPending();
        return;
    }
    QAbstractItemModel* model = DestinationModel();
    if (!model)
        return;
    const int row = FImportDestination == qidListView ? FFoundItem : FGridFoundRow;
    if (row >= 0 && row < model->rowCount())
        model->removeRows(row, 1);
    // Removing the row shifts those below it, so the old number would now point at a different
    // record.
    if (FImportDestination == qidListView)
        FFoundItem = -1;
    else
        FGridFoundRow = -1;
}

void TSorrel3::WriteRowValues()
{
    if (DestinationDataSet()) {
        for (int i = 0; i < FRow.Count(); ++i) {
            const TSorrelCol& col = FRow.Items(i);
            TField* field = DestinationField(col.ColumnIndex);
            if (!field)
                continue;
            // A value that does not convert fails its row: nothing of the row is written.
            const QString error = SetFieldValue(field, col);
            if (!error.isEmpty())
                throw EConvertError(SorrelValueError(field->FieldName(), col.Value, error));
        }
        return;
    }
    QAbstractItemModel* model = DestinationModel();
    if (!model)
        return;
    int row = -1;
    if (FImportDestination == qidListView)
        row = FFoundItem;
    else
        row = FRowAction == raEdited ? FGridFoundRow : FGridInsertedRow;
    if (row < 0 || row >= model->rowCount())
        return;
    for (int i = 0; i < FRow.Count(); ++i) {
        const TSorrelCol& col = FRow.Items(i);
        // Models receive the formatted text as it is; ConvertValue is used for fields only.
        if (col.ColumnIndex >= 0 && col.ColumnIndex < model->columnCount())
            model->setData(model->index(row, col.ColumnIndex), col.Value, Qt::EditRole);
    }
}

void TSorrel3::PostDestinationRecord()
{
    if (TDataSet* ds = DestinationDataSet()) {
        // A record no longer being inserted or edited has nothing to post, and the indexes are
        // then left alone.
        if (ds->State() == dsInsert || ds->State() == dsEdit) {
            if (FBlockDataSet)
                FBlockDataSet->SetBlockRowTag(FLineNumber);
            ds->Post();
            IndexAfterChange();
        }
        return;
    }
    if (FImportDestination == qidStringGrid)
        ++FGridWriteRow;
}

void TSorrel3::CancelDestinationRecord()
{
    TDataSet* ds = DestinationDataSet();
    if (!ds)
        return;
    if (ds->State() == dsInsert || ds->State() == dsEdit)
        ds->Cancel();
    // Puts back entries taken out for an edit or delete that failed. After a failed insert nothing
    // is pending and the call has no effect.
    for (auto* index : {FKeyIndex.get(), FDuplicateIndex.get()})
        if (index)
            index->RestorePending();
}

} // namespace harlock
