/*
 * Imports records from an xlsx workbook by streaming the mapped sheets forward. BeforeImport
 * parses the map lines, opens the workbook, ties the ranges to sheet indexes and makes a feed for
 * each sheet in use; StartImport then sets the formats. For a record, FillImportRow asks each map
 * line for its next cell, and TakeCell reads the sheet up to that row, parking cells that map
 * lines still have ahead. FRangeSheets runs parallel to the ranges in FMapItems and must shrink
 * with them. FEndOfData and FStopRun carry the end of data and a cancel over to the next calls.
 */
#include "importkit/xlsx/Sorrel3Xlsx.h"

#include "foundation/storing/IniFiles.h"
#include "importkit/base/Sorrel3Utils.h"
#include "importkit/xlsx/XlsxFile.h"

#include <map>

namespace harlock {

using namespace sorrel;

namespace {

const QByteArray kXlsxOptions = QByteArrayLiteral("XLSX_OPTIONS");
constexpr int kRowGoOn = 0;
constexpr int kRowStop = 2;

// Whether the range still hands out (row, col), its first position being at.
bool RangeHolds(const TXlsxRangeItem& range, int at, int row, int col)
{
    switch (range.Direction()) {
    case xrdSingle:
        return at == 0 && row == range.StartRow && col == range.StartCol;
    case xrdDown:
        // With rows 5 to 20 and at 3, rows 8 to 20 are still ahead.
        return col == range.StartCol && row >= range.StartRow + at && row <= range.EndRow;
    case xrdUp:
        // Upwards StartRow is the larger end: from 20 to 5 with at 3, rows 17 down to 5 are still
        // ahead.
        return col == range.StartCol && row <= range.StartRow - at && row >= range.EndRow;
    case xrdRight:
        return row == range.StartRow && col >= range.StartCol + at && col <= range.EndCol;
    case xrdLeft:
        return row == range.StartRow && col <= range.StartCol - at && col >= range.EndCol;
    }
    return false;
}

} // namespace

// The stream of one sheet and the cells read from it that a map still needs.
struct TSorrel3Xlsx::TFeed {
    // Made on the first cell asked for and dropped when the sheet ends.
    std::unique_ptr<TXlsxSheetStream> Stream;
    int ReadThrough = 0; // the last row read
    int LastRow = 0;     // the sheet's last row (dimension or counted), raised by rows read
    int WantRow = 0;     // the cell asked for now
    int WantCol = 0;
    // Keeps TakeCell from opening the stream again after the last row.
    bool Ended = false;
    std::map<std::pair<int, int>, QString> Pending; // (row, col)
};

TSorrel3Xlsx::TSorrel3Xlsx(QObject* owner) : TSorrel3(owner) {}

TSorrel3Xlsx::~TSorrel3Xlsx() = default;

// The feeds' streams were built on the workbook and the package, so they go first and the package
// last.
void TSorrel3Xlsx::FreeRunState()
{
    FFeeds.clear();
    FRangeSheets.clear();
    FWorkbook.reset();
    FPackage.reset();
}

qsizetype TSorrel3Xlsx::PendingCells() const
{
    qsizetype n = 0;
    // Sheets that no range uses have a null feed.
    for (const auto& feed : FFeeds)
        if (feed)
            n += qsizetype(feed->Pending.size());
    return n;
}

// Tries the number first, then the name, with FSheetName standing in for an empty one; a number
// that finds nothing thus falls back to the name. The result is a position in Sheets, which is
// also the index into FFeeds, or -1 when no sheet fits.
int TSorrel3Xlsx::SheetIndexOf(const QString& name, int number)
{
    const QString wanted = name.isEmpty() ? FSheetName : name;
    TXlsxWorkSheet* sheet = nullptr;
    if (number > 0)
        sheet = FWorkbook->Sheets.SheetByID(number);
    if (!sheet && FWorkbook->Sheets.Count() > 0)
        sheet = FWorkbook->Sheets.SheetByName(wanted);
    if (!sheet)
        return -1;
    for (int i = 0; i < FWorkbook->Sheets.Count(); ++i)
        if (&FWorkbook->Sheets.Items(i) == sheet)
            return i;
    return -1;
}

// Builds the state of a run in dependent steps: map lines, workbook, sheet indexes, feeds, total.
// An exception on the way frees what was built and is passed on.
void TSorrel3Xlsx::BeforeImport()
{
    try {
        FreeRunState();
        FEndOfData = false;
        FStopRun = false;
        FStreamRowsRead = 0;
        FMapItems.Clear();
        FMapNames.clear();
        for (const QString& line : Map()) {
            FMapItems.Add(line, SkipFirstRows(), SkipFirstCols());
            // The field name is the trimmed text before the first equals sign, or the whole line
            // without one. FMapNames must stay in step with FMapItems, as both are read by the
            // same index.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            FMapNames << (eq < 0 ? line : line.left(eq)).trimmed();
        }
        CheckSourceFileName(FileName());
        FPackage = std::make_unique<TPackage>(FileName());
        FWorkbook = std::make_unique<TXlsxWorkbook>();
        FWorkbook->LoadHiddenSheet = FLoadHiddenSheet;
        FWorkbook->NeedFillMerge = FNeedFillMerge;
        FWorkbook->ReadWorkbook(*FPackage);
        // One slot for each sheet, null until a range turns out to use it.
        FFeeds.resize(size_t(FWorkbook->Sheets.Count()));
        // Sheets are looked up once per run, for every range of every line.
        std::map<std::pair<QString, int>, int> found;
        for (int k = 0; k < FMapItems.Count(); ++k) {
            std::vector<int> sheets;
            for (const TXlsxRangeItem& range : FMapItems.Items(k).Ranges()) {
                const auto key = std::make_pair(range.SheetName, range.SheetNumber);
                auto it = found.find(key);
                if (it == found.end())
                    it = found.emplace(key, SheetIndexOf(range.SheetName, range.SheetNumber)).first;
                sheets.push_back(it->second);
            }
            FRangeSheets.push_back(std::move(sheets));
        }
        // Handed to the row counting so that a cancel can cut it short.
        const auto goOn = [this] { return !Canceled(); };
        for (size_t i = 0; i < FFeeds.size(); ++i) {
            bool used = false;
            for (const auto& sheets : FRangeSheets)
                used = used || std::find(sheets.begin(), sheets.end(), int(i)) != sheets.end();
            // Unused sheets are left out, which spares finding their last row.
            if (!used)
                continue;
            auto feed = std::make_unique<TFeed>();
            feed->LastRow = FWorkbook->LastRow(*FPackage, FWorkbook->Sheets.Items(int(i)), goOn);
            FFeeds[i] = std::move(feed);
        }
        TXlsxWorkSheet* total = FWorkbook->Sheets.SheetByName(FSheetName);
        if (total) {
            int index = SheetIndexOf(total->Name, -1);
            // Takes the row count already found when the sheet has a feed. With 100 rows and 2 to
            // skip the total is 98; skipping more rows than there are gives 0.
            const int rows = (index >= 0 && FFeeds[size_t(index)]) ? FFeeds[size_t(index)]->LastRow
                                                                     : FWorkbook->LastRow(*FPackage, *total, goOn);
            SetTotalRecCount(std::max(0, rows - SkipFirstRows()));
        }
        // A cancel during a counting pass ends the run before its first row.
        FStopRun = Canceled();
        TSorrel3::BeforeImport();
    } catch (...) {
        FreeRunState();
        throw;
    }
}

void TSorrel3Xlsx::AfterImport()
{
    FreeRunState();
    TSorrel3::AfterImport();
}

// Needs the workbook from BeforeImport, and must run before the first cell is read.
void TSorrel3Xlsx::StartImport()
{
    // Numbers and dates become text with the run's formats.
    FWorkbook->Formats = Formats().InForce().Format;
    FCurrentRow = 0;
}

bool TSorrel3Xlsx::SkipRow()
{
    // With two rows to skip, FCurrentRow 0 and 1 answer true and 2 answers false.
    return SkipFirstRows() > 0 && FCurrentRow < SkipFirstRows();
}

void TSorrel3Xlsx::DoUserDefinedImport()
{
    if (!FEndOfData)
        TSorrel3::DoUserDefinedImport();
}

int TSorrel3Xlsx::ImportRow()
{
    // A stop is tested before the end of data, so a cancelled run answers kRowStop even when both
    // are set.
    if (FStopRun)
        return kRowStop;
    if (FEndOfData)
        return kRowGoOn;
    return StandardImportRow();
}

// Tells whether some map line will still ask for the cell. It decides both what the stream lets
// through and how long a value stays in Pending.
bool TSorrel3Xlsx::Needed(int sheet, int row, int col) const
{
    for (int k = 0; k < FMapItems.Count(); ++k) {
        const TXlsxMapParserItem& item = FMapItems.Items(k);
        const auto& ranges = item.Ranges();
        const auto& sheets = FRangeSheets[size_t(k)];
        for (size_t i = 0; i < ranges.size(); ++i)
            if (sheets[i] == sheet && RangeHolds(ranges[i], i == 0 ? item.Position() : 0, row, col))
                return true;
    }
    return false;
}

// Expects a feed for the sheet, which FillImportRow checks. A cell that is absent, or not reached
// because of a cancel, comes back as empty text.
QString TSorrel3Xlsx::TakeCell(int sheet, int row, int col)
{
    TFeed& feed = *FFeeds[size_t(sheet)];
    if (!feed.Stream && !feed.Ended) {
        feed.Stream = std::make_unique<TXlsxSheetStream>(*FWorkbook, *FPackage, FWorkbook->Sheets.Items(sheet));
        // Cells no map has ahead are not even converted.
        TFeed* at = &feed;
        feed.Stream->Wanted = [this, at, sheet](int r, int c) {
            return (r == at->WantRow && c == at->WantCol) || Needed(sheet, r, c);
        };
    }
    // Set before any row is read, since the stream's filter looks at them.
    feed.WantRow = row;
    feed.WantCol = col;
    std::vector<TXlsxCellValue> cells;
    int number = 0;
    // The stream only moves forward, so a row already passed is served from Pending. If row 5 is
    // wanted and the next stored row is 9, row 9 is read, its needed cells are parked, and row 5
    // comes back empty. An upward range from 20 to 5 parks its whole column on the first call.
    while (!feed.Ended && feed.ReadThrough < row) {
        // Cancel is honoured between the rows of the stream as well.
        if (Canceled() && !ConfirmCancel()) {
            // Only the reading stops here; the current record is still completed and ImportRow
            // stops at the next call.
            FStopRun = true;
            break;
        }
        if (!feed.Stream->NextRow(number, cells)) {
            feed.Ended = true;
            feed.Stream.reset();
            break;
        }
        ++FStreamRowsRead;
        feed.ReadThrough = std::max(feed.ReadThrough, number);
        feed.LastRow = std::max(feed.LastRow, FWorkbook->Sheets.Items(sheet).RowCount);
        for (TXlsxCellValue& cell : cells) {
            // Only cells some map still has ahead come out of the stream (and the cell
            // wanted now, which its map's cursor has just passed).
            feed.Pending[{cell.Row, cell.Col}] = std::move(cell.Value);
        }
    }
    const auto it = feed.Pending.find({row, col});
    if (it == feed.Pending.end())
        return QString();
    // Another map may want the same cell later on.
    if (Needed(sheet, row, col))
        return it->second;
    // The last taker moves the text out, which keeps Pending down to cells still ahead.
    QString value = std::move(it->second);
    feed.Pending.erase(it);
    return value;
}

void TSorrel3Xlsx::FillImportRow()
{
    Row().ClearValues();
    // Assumed until one map line finds a value or a row within its sheet.
    FEndOfData = true;
    bool empty = true;
    for (int k = 0; k < FMapItems.Count(); ++k) {
        QString value;
        int row = 0, col = 0, number = 0;
        QString sheetName;
        TXlsxMapParserItem& item = FMapItems.Items(k);
        auto& sheets = FRangeSheets[size_t(k)];
        // NextCell may drop a range it has used up; the count taken before it shows whether it
        // did.
        const size_t before = item.Ranges().size();
        if (item.NextCell(row, col, sheetName, number)) {
            // The cell came from the range that was first at the call, so its sheet is read before
            // the erase below.
            const int sheet = sheets.front();
            // A used-up range leaves the line's sheet list with it.
            if (item.Ranges().size() < before)
                sheets.erase(sheets.begin());
            bool present = false;
            // A range without a sheet gives an empty value and cannot keep the run going.
            if (sheet >= 0 && FFeeds[size_t(sheet)]) {
                value = TakeCell(sheet, row, col);
                // Asked after TakeCell, which may raise LastRow. A blank cell within the sheet
                // still counts as data: with LastRow 10, an empty row 7 does not end the import,
                // while row 11 does.
                present = FFeeds[size_t(sheet)]->LastRow >= row;
            }
            if (!value.isEmpty() || present)
                FEndOfData = false;
        }
        value = CellValue(std::move(value));
        if (!value.isEmpty())
            empty = false;
        Row().SetValue(FMapNames[k], value);
    }
    RowFilled(empty);
}

void TSorrel3Xlsx::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3::SaveConfiguration(ini);
    // The option names here must match those in LoadConfiguration, or a saved choice is not found
    // again.
    SaveSheetChoice(ini, kXlsxOptions, FSheetName,
                    {{"LoadHiddenSheet", &FLoadHiddenSheet}, {"NeedFillMerge", &FNeedFillMerge}});
}

void TSorrel3Xlsx::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3::LoadConfiguration(ini);
    LoadSheetChoice(ini, kXlsxOptions, FSheetName,
                    {{"LoadHiddenSheet", &FLoadHiddenSheet}, {"NeedFillMerge", &FNeedFillMerge}});
}

} // namespace harlock
