// The data frame's clipboard: a cell, the selected or all records as text, and
// records pasted back from that text with the columns paired to fields.
#include "dataview/grid/BaseDataFm.h"

#include "dataview/grid/DataClipboard.h"
#include "foundation/util/Exception.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Fields.h"
#include "widgets/grid/GridCopy.h"
#include "widgets/core/ClipboardCache.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>

#include <optional>

namespace harlock {

namespace {

// The limit is tested before each record is written, so the finished text can run over it by the
// last record: a text of 10,485,760 characters still takes one more.
constexpr int kMaxCopyChars = 10 * 1024 * 1024;
constexpr int kMaxPastedMarks = 50;

// Qt keeps override cursors on a stack, so each set needs its restore. The destructor pairs them
// on early returns and when an exception leaves the method, and scopes may nest.
class TWaitCursorScope {
public:
    TWaitCursorScope() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
};

// Decides how a single cell travels: as blob data rather than text. The set differs from
// IsBinaryType: ftOraClob goes as blob data here but as text in records, while ftBytes is Base64
// in records and text as a single cell.
bool IsBlobLike(const TField* f)
{
    const TFieldType t = f->DataType();
    return t == ftBlob || t == ftGraphic || t == ftOraBlob || t == ftOraClob;
}

// Bytes that go to the records' text as Base64.
bool IsBinaryType(int type)
{
    return type == ftBytes || type == ftVarBytes || type == ftBlob || type == ftGraphic || type == ftOraBlob ||
           type == ftTypedBinary;
}

// Fields whose values the records' text carries.
bool TakesPart(int type)
{
    return IsCopyableFieldType(type) || IsBinaryType(type);
}

// Follows the user's locale, whose short format usually drops the seconds. It serves the single
// cell only; records use the ISO text from GetFieldCopyText, which keeps the fraction.
QString DateTimeText(const QDateTime& value)
{
    return QLocale().toString(value, QLocale::ShortFormat);
}

// Reads back what DateTimeText writes. A text with a date alone becomes midnight of that day; if
// neither form fits, the result is invalid and the caller has to test it.
QDateTime ParseDateTimeText(const QString& text)
{
    const QLocale locale;
    QDateTime dt = locale.toDateTime(text, QLocale::ShortFormat);
    if (!dt.isValid()) {
        const QDate d = locale.toDate(text, QLocale::ShortFormat);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace

// The value as the data exports write it: numbers without grouping, doubles by their
// shortest text, ISO dates and times with 1/10000 s, true and false, texts with their
// blanks, bytes as Base64.
QString TBaseDataFrame::GetFieldCopyText(TField* field) const
{
    const QVariant v = field->Value();
    const int type = field->DataType();
    if (IsBinaryType(type))
        return QString::fromLatin1(field->AsBytes().toBase64());
    if (type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp) {
        // A value already held as TSQLTimeStamp is taken first and unchanged, because QDateTime
        // counts whole milliseconds and would cut a fraction such as .1234 to .123. The field's
        // floating-point date is the last resort.
        TSQLTimeStamp stamp;
        if (v.userType() == qMetaTypeId<TSQLTimeStamp>())
            stamp = v.value<TSQLTimeStamp>();
        else if (v.typeId() == QMetaType::QDate)
            stamp = TSQLTimeStamp::FromDate(v.toDate());
        else if (v.typeId() == QMetaType::QTime)
            stamp = TSQLTimeStamp::FromTime(v.toTime());
        else if (v.canConvert<QDateTime>() && v.toDateTime().isValid())
            stamp = TSQLTimeStamp::FromDateTime(v.toDateTime());
        else
            stamp = TSQLTimeStamp::FromDouble(field->AsDateTime());
        // The first ten characters are the date and the time starts after one separator:
        // 2024-03-05 14:07:09.1234 gives 2024-03-05 for ftDate and 14:07:09.1234 for ftTime.
        const QString text = stamp.ToString();
        if (type == ftDate)
            return text.left(10);
        if (type == ftTime)
            return text.mid(11);
        return text;
    }
    if (type == ftBoolean)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Decimals write their own text and so never pass through a double, which could change their
    // last digits.
    if (v.userType() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>().ToString();
    // The shortest form is the fewest digits that read back as the same double, so 0.1 stays 0.1
    // and does not become 0.10000000000000001.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return field->AsWideString();
}

void TBaseDataFrame::CopyBlob(TField* field)
{
    TClipboardCache::Instance()->SetBlobData(field->AsBytes());
}

void TBaseDataFrame::PasteBlob(TField* field)
{
    // Blob data wins over text; the text is taken only when the cache holds no blob.
    TClipboardCache* clip = TClipboardCache::Instance();
    if (clip->HasBlobData())
        field->SetAsBytes(clip->BlobData());
    else
        field->SetAsWideString(clip->Text());
}

void TBaseDataFrame::CopyCell(TField* field)
{
    TGridView* view = FocusedView();
    TDataSet* ds = field ? field->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // In browse state the fields are read at the focused record while the scope lives, without
    // moving the data set's cursor. During an edit or insert no scope is made, so the values being
    // edited are copied.
    std::optional<TDataSet::TReadScope> scope;
    if (view && view->DataSet() == ds && view->FocusedRecordIndex() >= 0 && ds->State() == dsBrowse)
        scope.emplace(*ds, view->FocusedRecordIndex());
    if (IsBlobLike(field)) {
        CopyBlob(field);
        return;
    }
    QString text;
    if (!field->IsNull() && (field->DataType() == ftDate || field->DataType() == ftDateTime)) {
        const QVariant v = field->Value();
        QDateTime dt = v.canConvert<QDateTime>() ? v.toDateTime() : QDateTime();
        // A value that gives no valid QDateTime is rebuilt from the day count, whose day 0 is
        // 1899-12-30: 1.5 days are 129,600,000 ms, which gives 1899-12-31 12:00.
        if (!dt.isValid())
            dt = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(field->AsDateTime() * 86400000.0));
        text = DateTimeText(dt);
    } else {
        text = field->AsWideString();
    }
    TClipboardCache::Instance()->SetText(text);
}

void TBaseDataFrame::PasteCell(TField* field)
{
    TGridView* view = FocusedView();
    TDataSet* ds = field ? field->DataSet() : nullptr;
    TClipboardCache* clip = TClipboardCache::Instance();
    if (!ds || !ds->Active() || !view || view->FocusedRecordIndex() < 0 ||
        !(clip->HasText() || clip->HasBlobData()))
        return;
    // An edit already under way is kept and takes the value. Otherwise the cursor must reach the
    // focused record before Edit, which opens the current one. The change is not posted here.
    if (ds->State() != dsEdit && ds->State() != dsInsert) {
        if (ds->CurrentRow() != view->FocusedRecordIndex())
            ds->GotoRow(view->FocusedRecordIndex());
        ds->Edit();
    }
    if (IsBlobLike(field))
        PasteBlob(field);
    else
        field->SetText(clip->Text());
}

void TBaseDataFrame::CopyAllRecords()
{
    // Answer 2 gives up and 0 reopens the table data before copying; any other answer goes
    // straight to the copy.
    const int answer = AskLoadAllRows();
    if (answer == 2)
        return;
    if (answer == 0)
        ReopenTableData(true);
    CopyRecords(false);
}

// Builds a header row of field names and one row per record, with tabs between cells. Selected
// records are read by index through a read scope; all records are read by walking the cursor from
// First to Eof, which is why the controls are disabled for that case only.
void TBaseDataFrame::CopyRecords(bool selectedOnly)
{
    TDataSet* main = GetDataSet();
    TGridView* view = FocusedView();
    TDataSet* ds = view ? view->DataSet() : nullptr;
    if (!main || !main->Active() || !ds || !ds->Active())
        return;
    TWaitCursorScope wait;
    // Taken before the walk moves the cursor, so that the current record can be found again
    // afterwards. An empty data set has no record to mark.
    const TDataSet::TBookmark mark = ds->IsEmpty() ? TDataSet::TBookmark() : ds->GetBookmark();
    FGrid->BeginUpdate();
    if (!selectedOnly)
        ds->DisableControls();
    TClipExportBuff buff;
    std::vector<TField*> fields;
    const bool cellSelect = selectedOnly && view->Kind() == gvkTable && Settings.CellSelect;
    if (cellSelect) {
        // The selected columns in selection order; without any, the focused one.
        if (auto* tv = qobject_cast<TGridTableView*>(view))
            for (const QModelIndex& i : tv->Table()->selectionModel()->selectedIndexes())
                if (i.column() < view->ColumnCount())
                    if (TField* f = view->Column(i.column())->Field();
                        f && std::find(fields.begin(), fields.end(), f) == fields.end())
                        fields.push_back(f);
        if (fields.empty() && view->FocusedColumn() && view->FocusedColumn()->Field())
            fields.push_back(view->FocusedColumn()->Field());
    } else {
        for (TField* f : ds->Fields())
            if (IsFieldCopied(f) && TakesPart(f->DataType()))
                fields.push_back(f);
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            buff.AddTab();
        buff.Add(QuoteClipCell(fields[i]->FieldName()));
    }
    // Each record starts with its line break, so the header needs none after it. A NULL writes
    // nothing between its tabs, while an empty string still goes through QuoteClipCell;
    // PasteRecords treats the two differently.
    auto writeRow = [&] {
        buff.AddCrLf();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                buff.AddTab();
            if (!fields[i]->IsNull())
                buff.Add(QuoteClipCell(GetFieldCopyText(fields[i])));
        }
    };
    try {
        if (selectedOnly) {
            // Without a selection the focused record stands in for it; with neither, only the
            // header row is copied.
            std::vector<int> rows = view->SelectedRecordIndexes();
            if (rows.empty() && view->FocusedRecordIndex() >= 0)
                rows.push_back(view->FocusedRecordIndex());
            for (int r : rows) {
                TDataSet::TReadScope scope(*ds, r);
                writeRow();
            }
        } else {
            ds->First();
            int count = 0;
            while (!ds->Eof()) {
                if (buff.Length() > kMaxCopyChars) {
                    ShowError(tr("Maximum amount of copying data is %1 MB.").arg(10));
                    break;
                }
                writeRow();
                if (++count % 100 == 0)
                    SetPanel(5, QString::number(count));
                ds->Next();
            }
        }
    } catch (...) {
        // The display locks are undone before the exception goes on, otherwise the grid would stay
        // frozen. The clipboard keeps its former content, since it is set only after the loop.
        if (!selectedOnly)
            ds->EnableControls();
        FGrid->EndUpdate();
        throw;
    }
    SetPanel(5, QString());
    // Also reached after the size limit stopped the loop: the records written up to then are put
    // on the clipboard.
    TClipboardCache::Instance()->SetText(buff.Finish());
    // The cursor goes back while the controls are still disabled, so the walk stays out of sight.
    // An edit of the single selected record is left alone, as the scoped reading did not move away
    // from it.
    if (!mark.isEmpty() && ds->BookmarkValid(mark) &&
        !(selectedOnly && ds->State() == dsEdit && view->SelectedRecordCount() == 1))
        ds->GotoBookmark(mark);
    if (!selectedOnly)
        ds->EnableControls();
    FGrid->EndUpdate();
}

// Reads one row from pos and leaves pos behind it, so the caller can go on with the next row. An
// empty cell fails the row just as a format error does, and the cells read so far are returned
// with ok false.
QStringList TBaseDataFrame::ClipColumnsOfRow(const QString& text, int& pos, bool& ok)
{
    QStringList cells;
    ok = true;
    for (;;) {
        const TClipCell cell = ReadClipCell(text, pos);
        if (cell.FormatError || cell.Empty) {
            ok = false;
            return cells;
        }
        cells << cell.Text;
        if (cell.EndOfRow)
            return cells;
    }
}

void TBaseDataFrame::PasteRecords()
{
    const QString text = TClipboardCache::Instance()->Text();
    if (text.isEmpty())
        return;
    TGridView* view = FocusedView();
    TDataSet* ds = view ? view->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    // The callback starts this method afresh, so the clipboard and the focused view are read again
    // once the rows are there.
    if (!ds->AllFetched()) {
        // The records are appended after the last one: the rest comes in first.
        WhenAllRowsLoaded(view, [this] { PasteRecords(); });
        return;
    }
    int pos = 0;
    bool ok = false;
    const QStringList first = ClipColumnsOfRow(text, pos, ok);
    if (!ok || first.isEmpty()) {
        ShowError(tr("Wrong record format"));
        return;
    }
    // Two parallel lists: with fields ID, a field that is not copied, and NAME, the candidates are
    // ID and NAME and their indexes 0 and 2. Position 1 in a pairing thus means field 2.
    QStringList candidates;
    std::vector<int> candidateIndexes;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (IsFieldCopied(ds->Field(i)) && TakesPart(ds->Field(i)->DataType())) {
            candidates << ds->Field(i)->FieldName();
            candidateIndexes.push_back(i);
        }
    // The first row counts as a header when it names every field of the data set, even with
    // further cells beside them, or when each of its cells names a field. A lone NAME cell is
    // therefore enough for a table with ID and NAME.
    bool allFields = true;
    for (TField* f : ds->Fields())
        allFields = allFields && first.contains(f->FieldName(), Qt::CaseInsensitive);
    bool allNames = true;
    for (const QString& c : first)
        allNames = allNames && ds->FindField(c) != nullptr;
    bool header = allFields || allNames;
    // Paired by candidate position for the dialog, then by field index.
    std::vector<int> pairing(size_t(first.size()), -1);
    if (header)
        for (int i = 0; i < first.size(); ++i)
            pairing[size_t(i)] = int(candidates.indexOf(first[i]));
    // A handler that returns false ends the paste before the data set or the view has been
    // touched.
    if (OnAssociateColumns && !OnAssociateColumns(first, candidates, pairing, header))
        return;
    // Candidate positions become field indexes. Anything out of range becomes -1, which marks a
    // column whose cells are read but not stored.
    for (int& p : pairing)
        p = p >= 0 && p < int(candidateIndexes.size()) ? candidateIndexes[size_t(p)] : -1;
    // Without a header the first row is data, so reading starts again at the beginning of the
    // text.
    if (!header)
        pos = 0;

    TWaitCursorScope wait;
    std::vector<TDataSet::TBookmark> marks;
    ds->DisableControls();
    FGrid->BeginUpdate();
    view->ClearSelection();
    // With the handlers set aside, a failing record reaches the catch below and is collected in
    // errors. They are cleared explicitly because a moved-from object is not guaranteed to be
    // empty.
    auto editErr = std::move(ds->OnEditError);
    auto postErr = std::move(ds->OnPostError);
    auto deleteErr = std::move(ds->OnDeleteError);
    ds->OnEditError = {};
    ds->OnPostError = {};
    ds->OnDeleteError = {};
    QStringList errors;
    int failed = 0, rowsRead = 0, pasted = 0;
    while (pos < text.size()) {
        ++rowsRead;
        bool rowEnded = false;
        try {
            ds->Append();
            for (size_t c = 0; c < pairing.size(); ++c) {
                // Columns are left but the row has ended: with three columns and a row of two
                // cells, the third pass throws. As rowEnded is set by then, the catch skips
                // nothing and the next row is read in full.
                if (rowEnded)
                    throw Exception(tr("Error in data"));
                const TClipCell cell = ReadClipCell(text, pos);
                rowEnded = cell.EndOfRow;
                if (cell.FormatError)
                    throw Exception(tr("Error in data"));
                // Tested only after the cell was read, since pos must move past unpaired cells
                // too.
                if (pairing[c] < 0)
                    continue;
                TField* f = ds->Field(pairing[c]);
                if (cell.Empty) {
                    // A NULL copied is given: it is stored over the column's default, also
                    // one the new record cannot show.
                    if (!f->ReadOnly())
                        f->Clear();
                    continue;
                }
                // Present but empty, unlike the NULL above: the field is set to empty and not
                // cleared.
                if (cell.Text.isEmpty()) {
                    SetFieldToEmpty(f);
                    continue;
                }
                const QString value = UnescapeClipCell(cell.Text);
                TSQLTimeStamp stamp;
                // By default Qt skips characters that are not Base64 and returns whatever is left.
                // With the abort flag a damaged text refuses the whole record instead of storing
                // wrong bytes.
                if (IsBinaryType(f->DataType())) {
                    const auto bytes = QByteArray::fromBase64Encoding(value.toLatin1(),
                                                                      QByteArray::AbortOnBase64DecodingErrors);
                    if (!bytes)
                        throw Exception(tr("Error in data"));
                    f->SetAsBytes(*bytes);
                } else if ((f->DataType() == ftDate || f->DataType() == ftDateTime) &&
                           value.size() >= 10 && value[4] == QLatin1Char('-') && TSQLTimeStamp::TryParse(value, stamp)) {
                    // The ISO text the records are copied as, with its 1/10000 s.
                    f->SetText(value);
                } else if (f->DataType() == ftDate || f->DataType() == ftDateTime) {
                    // Reached by dates in the locale's form, such as 05.03.2024, whose fifth
                    // character is no hyphen.
                    const QDateTime dt = ParseDateTimeText(value);
                    if (!dt.isValid())
                        throw Exception(tr("'%1' is not a valid date and time").arg(value));
                    f->SetValue(dt);
                } else {
                    f->SetText(value);
                }
            }
            // A shorter row was refused above; the cells a longer one has over are read over.
            while (!rowEnded && pos < text.size()) {
                const TClipCell cell = ReadClipCell(text, pos);
                if (cell.FormatError)
                    throw Exception(tr("Error in data"));
                rowEnded = cell.EndOfRow;
            }
            // A record that is the first to succeed and ends the text stays open in insert state,
            // not posted. With two good rows both are posted: the first has text after it, and at
            // the second pasted is already 1.
            const bool onlyRecord = pasted == 0 && pos >= text.size();
            if (!onlyRecord)
                ds->Post();
            ++pasted;
            if (int(marks.size()) < kMaxPastedMarks)
                marks.push_back(ds->GetBookmark());
        } catch (const Exception& e) {
            ++failed;
            if (errors.size() < 10)
                errors << e.Message();
            // The half-filled record has to go before the next Append, so that nothing of a
            // refused row is stored.
            if (ds->State() == dsInsert || ds->State() == dsEdit)
                ds->Cancel();
            // The rest of the row is read over.
            while (!rowEnded && pos < text.size()) {
                const TClipCell cell = ReadClipCell(text, pos);
                if (cell.FormatError) {
                    // The cell structure is lost here, so reading resumes after the next line
                    // break, or ends with the text if there is none.
                    const int nl = int(text.indexOf(QLatin1String("\r\n"), pos));
                    pos = nl < 0 ? int(text.size()) : nl + 2;
                    break;
                }
                rowEnded = cell.EndOfRow;
            }
        }
        if (rowsRead % 100 == 0)
            SetPanel(5, QString::number(rowsRead));
    }
    ds->OnEditError = std::move(editErr);
    ds->OnPostError = std::move(postErr);
    ds->OnDeleteError = std::move(deleteErr);
    ds->EnableControls();
    FGrid->EndUpdate();
    SetPanel(5, QString());
    // Skipped while the only record is still open for insert. Beyond 50 records the marks cover
    // just the first 50, so nothing is selected rather than a part.
    if (view->Kind() == gvkTable && ds->State() == dsBrowse && pasted <= kMaxPastedMarks)
        for (const auto& m : marks)
            if (ds->BookmarkValid(m)) {
                // SelectRecord takes a row number, which is known only once the cursor stands on
                // the marked record.
                ds->GotoBookmark(m);
                view->SelectRecord(ds->CurrentRow());
            }
    if (failed > 0) {
        QString message = tr("There were errors (%1) on pasting records.").arg(failed);
        for (const QString& e : errors)
            message += QLatin1Char('\n') + e;
        // Every failure is counted but only ten messages are kept: 12 failures show ten lines and
        // the dots.
        if (failed > 10)
            message += QStringLiteral("\n...");
        ShowError(message);
    }
    // Called after failures too. It receives the cells of the first row, which are field names
    // with a header and values of the first record without one.
    AfterPasteRecords(first);
}

} // namespace harlock
