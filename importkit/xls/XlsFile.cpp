/*
 * Reads a BIFF8 workbook into memory: the compound document's "Workbook" stream, or the bytes
 * themselves when they are no compound document, is split into substreams of globals, worksheets
 * and other sheets. Globals come first in use: cells look up their shared strings, date flags and
 * format numbers there through their sheet. Cells live in the workbook's arena; rows list them
 * while loading, and columns are built from the rows on demand. Shared formulas are expanded once
 * their sheet has been read to its end. Wrong input ends in an ExlsFileError, and a file counts as
 * loaded only after the last step.
 */
#include "importkit/xls/XlsFile.h"
#include "importkit/base/Sorrel3Utils.h"

#include "importkit/xls/XlsStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace harlock::sorrel {

namespace {

constexpr uint16_t kBiff8 = 0x0600;
constexpr int kMaxRows = 65536;
constexpr int kMaxCols = 256;
// Formats that have a FORMAT record are renumbered from here: 50 plus their place in Formats.
// Numbers without such a record stay as the file gives them.
constexpr int kFirstCustomFormat = 50;
constexpr int kFirstDateFormat = 14;
constexpr int kLastDateFormat = 22;
constexpr int kFirstMinuteFormat = 45;
constexpr int kElapsedFormat = 46;
constexpr int kLastMinuteFormat = 47;
constexpr double kPhantomLeapDay = 60;
// A formula that only points to a shared one: 22 bytes up to the tokens and 5 bytes of tokens.
constexpr int kSharedFormulaSize = 27;
// The ptgExp byte, a row word and a column word.
constexpr int kSharedFormulaTokens = 5;
// Offset of the token length word in a FORMULA record; the tokens follow at 22.
constexpr int kFormulaTokens = 20;
// Offset of the same length word in a SHRFMLA record, so that the two tails can be exchanged.
constexpr int kShrFmlaTokens = 8;
// Row and column slots a workbook may hold: a fixed allowance and a share of the stream.
constexpr int64_t kSlotAllowance = 1 << 20;
// A stream of 1,000,000 bytes gets 1,048,576 + 16,000,000 slots. The allowance alone covers 16
// sheets of 65,536 rows, so a small file with one cell in the last row still loads.
constexpr int64_t kSlotsPerStreamByte = 16;
// The first list of a row's cells.
constexpr int kRowCells = 16;
// The arena of records read only to be taken apart.
constexpr size_t kScratchBlock = 64 * 1024;

const char* const kRecordsInvalid = "Error reading Excel records. File invalid";

[[noreturn]] void Invalid()
{
    throw ExlsFileError(QString::fromLatin1(kRecordsInvalid));
}

// Reads the id and size words at pos without moving it. False means fewer than 4 bytes are left:
// in a stream of 10 bytes, pos 6 works and pos 7 does not. Only the header is checked, so a caller
// that goes on to the body has to compare size with the stream itself.
bool Header(const QByteArray& stream, qsizetype pos, uint16_t& id, uint16_t& size)
{
    if (pos + 4 > stream.size())
        return false;
    const uchar* h = reinterpret_cast<const uchar*>(stream.constData()) + pos;
    id = GetWord(h, 0);
    size = GetWord(h, 2);
    return true;
}

bool IsBOF(uint16_t id)
{
    return id == biffBOF || id == biffBOF2;
}

// The records that hold a single cell. MULRK and MULBLANK are left out because they hold several,
// which LoadWorkSheet takes out one by one.
bool IsCell(uint16_t id)
{
    switch (id) {
    case biffFormula:
    case biffLabelSST:
    case biffBlank:
    case biffNumber:
    case biffLabel:
    case biffBoolErr:
    case biffRK:
        return true;
    default:
        return false;
    }
}

// A format text that shows a date or a time.
bool IsDateFormatText(const QString& text)
{
    static const char kLetters[] = "ymdhsYMDHS";
    // A letter counts only together with the character after it, so the last one is never tested
    // and a text of one character is no date. "h:mm" passes by its doubled m, "d/m" by the slash
    // after d, and "0.00" has no such letter.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() > 127 || !std::strchr(kLetters, char(c.unicode())))
            continue;
        const QChar n = text.at(i + 1);
        if (n == c || n == QLatin1Char('/') || n == QLatin1Char('\\') || n == QLatin1Char(';'))
            return true;
    }
    return false;
}

// A format text of elapsed time: a bracket of h, m or s alone ("[h]", "[mm]") outside
// quoted texts, in its first section.
bool IsElapsedFormatText(const QString& text)
{
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\."));
    static const QRegularExpression units(QStringLiteral("\\[(h+|m+|s+)\\]"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString plain = text;
    // Quoted and escaped characters go before the text is cut at semicolons, as a quoted semicolon
    // would end the first section too early: "a;b"[h] must still be found as elapsed time.
    plain.remove(quoted);
    return units.match(plain.section(QLatin1Char(';'), 0, 0)).hasMatch();
}

QString NotWorkbook(const QString& name)
{
    return QStringLiteral("File %1 is not an Excel Workbook").arg(name);
}

// BOF records of the versions before Excel 97: BIFF2, BIFF3, BIFF4, and the BIFF8 BOF with
// the BIFF5/7 version of Excel 5.0 and 95.
constexpr uint16_t kBofBiff2 = 0x0009;
constexpr uint16_t kBofBiff3 = 0x0209;
constexpr uint16_t kBofBiff4 = 0x0409;
constexpr uint16_t kBiff5 = 0x0500;
const char* const kExcel95 = "Excel 5.0/95 workbooks are not supported";

// The refusal of a stream that starts with an older version's BOF; empty for none.
QString OlderVersion(const QByteArray& stream)
{
    uint16_t id = 0, size = 0;
    if (!Header(stream, 0, id, size))
        return QString();
    switch (id) {
    case kBofBiff2:
        return QStringLiteral("Excel 2.x workbooks are not supported");
    case kBofBiff3:
        return QStringLiteral("Excel 3.0 workbooks are not supported");
    case kBofBiff4:
        return QStringLiteral("Excel 4.0 workbooks are not supported");
    case biffBOF:
        // The version is the first word of the BOF body, at offset 4 of the stream, so 6 bytes
        // must be present before it is read.
        if (size >= 2 && stream.size() >= 6 &&
            GetWord(reinterpret_cast<const uchar*>(stream.constData()) + 4, 0) == kBiff5)
            return QString::fromLatin1(kExcel95);
        return QString();
    default:
        return QString();
    }
}

} // namespace

// --- cells

// The cells' reads of their sheet, here where the sheet's class is known: its calls need no
// dispatch.

const TFormatSettings& TbiffCell::Formats() const
{
    static const TFormatSettings kDefault;
    return FSource ? Sheet()->CellFormats() : kDefault;
}

// A cell not yet added to a sheet has no formats to ask and counts as a plain number.
TxlsValueKind TbiffCell::NumberKind() const
{
    return FSource && Sheet()->XFIsDate(XF()) ? xvkDateTime : xvkNumber;
}

// The order of the tests matters. Elapsed time goes first, because serial 60 is a valid duration
// of 1440 hours there and must not become the leap day text. After that, values from 0 up to 1
// show a time alone, whole days a date alone, and the rest both: 1.5 gives a date and noon.
QString TbiffCell::NumberText(double value) const
{
    const TFormatSettings& fs = Formats();
    if (NumberKind() != xvkDateTime)
        return FloatToText(value, fs.DecimalSeparator);
    // A date-time cell has a source: its formats and short date come from there.
    if (Sheet()->XFIsElapsed(XF()))
        return ElapsedTimeText(value, fs.TimeSeparator, fs.DecimalSeparator);
    // Serial 60 of the 1900 system is the 29 February 1900 that never was: it goes as that
    // text, which no date column takes, never as a neighbouring day.
    if (!Sheet()->Date1904() && std::floor(value) == kPhantomLeapDay)
        return QStringLiteral("1900-02-29");
    const TDateTime dt = SerialToDateTime(value);
    // By the value alone: a formula's result has no kind of its own.
    // A time the formats would cut to whole seconds goes as the serial number, as in XLSX.
    if (value >= 0 && value < 1)
        return DateTextOrSerial(FormatDateTimeWithFraction(fs.LongTimeFormat, 0, false, dt, fs), dt,
                                fs);
    const TxlsShortDate& date = Sheet()->CellShortDate();
    if (dt == std::floor(dt))
        return date.Text(dt, fs);
    return DateTextOrSerial(date.Text(dt, fs) + QLatin1Char(' ') +
                                FormatDateTimeWithFraction(fs.LongTimeFormat, 0, false, dt, fs),
                            dt, fs);
}

// --- rows and columns

void TxlsRow::Add(TbiffCell* cell, TxlsArena& arena)
{
    const int col = cell->Col();
    Index = cell->Row();
    if (FCount > 0 && FLastAdded > col)
        FSorted = false;
    FLastAdded = col;
    if (FCount == FCapacity) {
        // The list before is left in the arena.
        const size_t capacity = FCapacity == 0 ? size_t(kRowCells) : size_t(FCapacity) * 2;
        // FCapacity is an int, so a doubled size that no longer fits is refused before the arena
        // is asked.
        if (capacity > size_t(std::numeric_limits<int>::max()))
            throw std::bad_alloc();
        auto* cells = static_cast<TbiffCell**>(arena.Allocate(sizeof(TbiffCell*) * capacity, alignof(TbiffCell*)));
        if (FCount > 0)
            std::memcpy(cells, FCells, sizeof(TbiffCell*) * size_t(FCount));
        FCells = cells;
        FCapacity = int(capacity);
    }
    // A negative FirstCol means that the row has no cells yet.
    FirstCol = FirstCol < 0 ? col : std::min(FirstCol, col);
    LastCol = std::max(LastCol, col);
    FCells[FCount++] = cell;
}

// Binary search by column, null when the column has no cell. It is const for callers but may sort
// the list in place, so positions given to Cells can change with a call. The sort is stable: of
// two cells in one column, the one added first is found.
TbiffCell* TxlsRow::Find(int col) const
{
    TbiffCell** const end = FCells + FCount;
    if (!FSorted) {
        std::stable_sort(FCells, end, [](auto* a, auto* b) { return a->Col() < b->Col(); });
        FSorted = true;
    }
    TbiffCell** it = std::lower_bound(FCells, end, col, [](TbiffCell* c, int v) { return c->Col() < v; });
    return it != end && (*it)->Col() == col ? *it : nullptr;
}

void TxlsCol::Add(TbiffCell* cell)
{
    const int row = cell->Row();
    Index = cell->Col();
    if (!FCells.empty() && FCells.back()->Row() > row)
        FSorted = false;
    FirstRow = FirstRow < 0 ? row : std::min(FirstRow, row);
    LastRow = std::max(LastRow, row);
    FCells.push_back(cell);
}

// Sorts on first need, since cells usually arrive in row order and then no sort is due. Being
// stable, it keeps cells of the same row in the order they were added, and Find returns the first
// of them.
void TxlsCol::Sort() const
{
    auto& cells = const_cast<std::vector<TbiffCell*>&>(FCells);
    if (!FSorted) {
        std::stable_sort(cells.begin(), cells.end(), [](auto* a, auto* b) { return a->Row() < b->Row(); });
        FSorted = true;
    }
}

TbiffCell* TxlsCol::Find(int row) const
{
    Sort();
    auto& cells = FCells;
    auto it = std::lower_bound(cells.begin(), cells.end(), row, [](TbiffCell* c, int v) { return c->Row() < v; });
    return it != cells.end() && (*it)->Row() == row ? *it : nullptr;
}

// --- globals

void TxlsGlobals::Clear()
{
    BoundSheets.clear();
    Names.clear();
    SST.clear();
    XFFormats.clear();
    XFIsDate.clear();
    Formats.clear();
    Date1904 = false;
    Loaded = false;
}

// Names are counted from 1, in the order of their NAME records. An unknown number or a record too
// short for its fixed part gives an empty text.
QString TxlsGlobals::NameText(int number) const
{
    if (number < 1 || size_t(number) > Names.size())
        return QString();
    const TbiffRecord& r = *Names[size_t(number - 1)];
    if (r.Size() < 15)
        return QString();
    const int length = r.Data()[3];
    const bool wide = r.Data()[14] & 1;
    // The stated length is cut to what the record holds: a record of 25 bytes with wide characters
    // has room for (25 - 15) / 2 = 5, so a stated length of 8 gives 5 characters.
    const int avail = (r.Size() - 15) / (wide ? 2 : 1);
    const int n = std::min(length, avail);
    const uchar* d = r.Data() + 15;
    if (!wide)
        return QString::fromLatin1(reinterpret_cast<const char*>(d), n);
    QString out;
    for (int i = 0; i < n; ++i)
        out += QChar(GetWord(d, 2 * i));
    return out;
}

// --- sheets

QString TxlsSheet::Name() const
{
    // Sheets are matched to BOUNDSHEET records by position alone. That is why chart and macro
    // sheets also take a SheetIndex: without it, the worksheets after them would get the wrong
    // names.
    const auto& sheets = FWorkbook->Globals().BoundSheets;
    return SheetIndex >= 0 && size_t(SheetIndex) < sheets.size() ? sheets[size_t(SheetIndex)].Name : QString();
}

// An index outside the sheet gives a shared empty row instead of an error. The reference to a real
// row lasts until AddCell enlarges the list.
const TxlsRow& TxlsWorkSheet::Rows(int index) const
{
    static const TxlsRow kEmpty;
    return index >= 0 && index < RowCount() ? FRows[size_t(index)] : kEmpty;
}

const TxlsCol& TxlsWorkSheet::Cols(int index) const
{
    static const TxlsCol kEmpty;
    // The columns are built at the first call, once even when several threads ask. AddCell may
    // have built them already during loading, hence the second test inside.
    std::call_once(FColsOnce, [this] {
        if (!FColsBuilt)
            BuildCols();
    });
    return index >= 0 && index < ColCount() && FCols[size_t(index)] ? *FCols[size_t(index)] : kEmpty;
}

void TxlsWorkSheet::BuildCols() const
{
    // AddCell raises FColCount before a cell enters its row, so the cells' columns fit this size.
    // Columns without cells stay null, and Cols answers for them with the empty column.
    FCols.resize(size_t(FColCount));
    for (const TxlsRow& row : FRows)
        for (int i = 0; i < row.Count(); ++i) {
            TbiffCell* cell = row.Cells(i);
            auto& c = FCols[cell->Col()];
            if (!c)
                c = std::make_unique<TxlsCol>();
            c->Add(cell);
        }
    FColsBuilt = true;
}

// Throws for a position outside the 65,536 by 256 grid, but returns null for one inside it that
// has no cell. In a sheet of 10 rows, row 500 gives null and row 70000 throws.
TbiffCell* TxlsWorkSheet::GetCell(int row, int col) const
{
    if (row < 0 || row >= kMaxRows)
        throw ExlsFileError(QStringLiteral("Invalid Row (%1)").arg(row));
    if (col < 0 || col >= kMaxCols)
        throw ExlsFileError(QStringLiteral("Invalid Column (%1)").arg(col));
    if (row >= RowCount() || col >= ColCount())
        return nullptr;
    // Every cell is in its row; the columns hold the same cells.
    return FRows[size_t(row)].Find(col);
}

// Puts a cell into its row, into the formula list if it is one, and into its column if the columns
// exist already. The cell stays the arena's; only pointers are kept here.
void TxlsWorkSheet::AddCell(TbiffCell* cell)
{
    const int row = cell->Row(), col = cell->Col();
    // Columns past the sheet's 256 cannot be addressed.
    if (col >= kMaxCols)
        return;
    cell->SetSheet(this);
    if (row >= RowCount()) {
        // The budget is charged before the resize, so a cell in a far row is refused before memory
        // is taken for the gap. A cell at row 999 in a sheet of 10 rows costs 990 slots.
        Workbook()->Grow(row + 1 - RowCount());
        FRows.resize(size_t(row) + 1);
    }
    FColCount = std::max(FColCount, col + 1);
    // While rows only ascend, a later walk over them gives the columns their cells in order of
    // arrival. The first step back to a lower row would lose that order, so the columns are built
    // now and kept up from here on.
    if (!FColsBuilt && row < FLastRow)
        BuildCols();
    FLastRow = row;
    if (FColsBuilt) {
        if (size_t(col) >= FCols.size())
            FCols.resize(size_t(col) + 1);
        auto& c = FCols[size_t(col)];
        if (!c)
            c = std::make_unique<TxlsCol>();
        c->Add(cell);
    }
    // Records of this id are made as formulas.
    if (cell->Id() == biffFormula)
        FFormulas.push_back(static_cast<TbiffFormula*>(cell));
    // The row takes the cell last: BuildCols above walks the rows, and a cell already there would
    // enter its column twice.
    FRows[size_t(row)].Add(cell, Workbook()->FArena);
}

// Null for an index past the table. The pointer leads into the table itself, so it ends with the
// globals.
const QString* TxlsWorkSheet::SharedString(uint32_t index) const
{
    const auto& sst = Workbook()->Globals().SST;
    return index < sst.size() ? &sst[index] : nullptr;
}

// The number after BindFormats, that is 50 or more for a format with its own record. An unknown XF
// gives 0.
int TxlsWorkSheet::XFFormat(uint16_t xf) const
{
    const auto& f = Workbook()->Globals().XFFormats;
    return xf < f.size() ? f[xf] : 0;
}

bool TxlsWorkSheet::Date1904() const
{
    return Workbook()->Globals().Date1904;
}

const TFormatSettings& TxlsWorkSheet::CellFormats() const
{
    return Workbook()->FormatSettings();
}

const TxlsShortDate& TxlsWorkSheet::CellShortDate() const
{
    return Workbook()->File()->ShortDate();
}

// The result counts worksheets only, so it suits WorkSheets() and can differ from SheetIndex when
// chart sheets stand between. The first match wins, -1 means none.
int FindWorkSheet(const TxlsWorkbook& workbook, const QString& name)
{
    for (int i = 0; i < workbook.WorkSheetCount(); ++i)
        if (workbook.WorkSheets(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// --- workbook

const TFormatSettings& TxlsWorkbook::FormatSettings() const
{
    return FFile->FormatSettings();
}

void TxlsWorkbook::Clear()
{
    // The sheets go before the arena, because their rows, cell lists and formulas point into its
    // memory.
    FWorkSheets.clear();
    FSheets.clear();
    FGlobals.Clear();
    FArena.Clear();
    FStream.clear();
}

// One budget serves the whole workbook, so many sparse sheets are stopped as well as a single one.
// Using it up exactly is still allowed.
void TxlsWorkbook::Grow(int count)
{
    FSlotBudget -= count;
    if (FSlotBudget < 0)
        Invalid();
}

// Reads the substreams one after another, each opened by a BOF. The globals have to come before
// worksheets with shared strings, whose indexes are checked against the table while the sheet is
// read. An empty stream gives an empty workbook without an error.
void TxlsWorkbook::LoadFromStream(const QByteArray& stream)
{
    Clear();
    FStream = stream;
    FSlotBudget = kSlotAllowance + kSlotsPerStreamByte * stream.size();
    const QString older = OlderVersion(FStream);
    if (!older.isEmpty())
        throw ExlsFileError(older);
    qsizetype pos = 0;
    uint16_t id, size;
    // Between substreams, an id of 0 ends the reading like an EOF does, as does a tail shorter
    // than a header. Filler zeros after the last sheet are thus no error.
    while (Header(FStream, pos, id, size) && id != biffEOF && id != 0) {
        pos += 4;
        // The version and type words need 4 bytes of body; whatever follows them in the BOF is
        // passed over.
        if (!IsBOF(id) || size < 4 || pos + size > FStream.size())
            Invalid();
        const uchar* bof = reinterpret_cast<const uchar*>(FStream.constData()) + pos;
        const uint16_t version = GetWord(bof, 0), type = GetWord(bof, 2);
        pos += size;
        if (version != kBiff8)
            throw ExlsFileError(QStringLiteral("File is saved with an invalid Excel version"));
        switch (type) {
        case bofGlobals:
            LoadGlobals(FStream, pos);
            break;
        case bofWorksheet: {
            auto sheet = std::make_unique<TxlsWorkSheet>(this);
            TxlsWorkSheet* raw = sheet.get();
            // The index is taken before the push, so the first sheet gets 0.
            raw->SheetIndex = SheetCount();
            FSheets.push_back(std::move(sheet));
            LoadWorkSheet(*raw, FStream, pos);
            // FSheets owns the sheet; this list holds a plain pointer, added only once the sheet
            // has loaded.
            FWorkSheets.push_back(raw);
            break;
        }
        case bofChart:
        case bofMacroSheet:
        case bofVBModule: {
            // Chart and macro sheets hold no cells: their records are passed over.
            auto sheet = std::make_unique<TxlsSheet>(this);
            sheet->SheetIndex = SheetCount();
            FSheets.push_back(std::move(sheet));
            SkipSubstream(FStream, pos);
            break;
        }
        default:
            Invalid();
        }
    }
}

// Passes over the records up to the EOF that matches a BOF just read, nested ones included.
void TxlsWorkbook::SkipSubstream(const QByteArray& stream, qsizetype& pos)
{
    // The BOF already read counts as 1. A nested BOF makes it 2, its EOF 1 again, and the outer
    // EOF 0, with pos then just behind that record.
    int depth = 1;
    uint16_t id, size;
    while (depth > 0) {
        if (!Header(stream, pos, id, size) || pos + 4 + size > stream.size())
            Invalid();
        pos += 4 + size;
        if (IsBOF(id))
            ++depth;
        else if (id == biffEOF)
            --depth;
    }
}

// Collects names, sheets, formats and strings up to the EOF, which must be present. XF and FORMAT
// records are only gathered here and joined at the end, so their order in the stream does not
// matter.
void TxlsWorkbook::LoadGlobals(const QByteArray& stream, qsizetype& pos)
{
    FGlobals.Clear();
    std::vector<int> xfs;
    uint16_t id, size;
    for (;;) {
        if (!Header(stream, pos, id, size))
            Invalid();
        pos += 4;
        if (IsBOF(id))
            Invalid();
        if (id == biffEOF) {
            if (pos + size > stream.size())
                Invalid();
            pos += size;
            break;
        }
        // The records after FILEPASS are encrypted.
        if (id == biffFilePass)
            throw ExlsFileError(
                QStringLiteral("Encrypted (password-protected) workbooks are not supported"));
        TbiffRecordPtr r = ReadRecord(stream, pos, id, size);
        switch (id) {
        case biffName:
            FGlobals.Names.push_back(std::move(r));
            break;
        case biffBoundSheet: {
            // The name starts at offset 6 with a length byte and a flags byte, so a shorter record
            // cannot hold even an empty one.
            if (r->Size() < 8)
                throw ExlsFileError(QStringLiteral("Record with ID 0x%1 is invalid").arg(id, 0, 16));
            TxlsReadPos p{r.get(), 6};
            FGlobals.BoundSheets.push_back({TxlsString(1, p).TakeValue(), r->Data()[5]});
            break;
        }
        case biffXF:
            // The place in this list is the XF index that cells carry, so no record may be left
            // out.
            xfs.push_back(r->Word(2));
            break;
        case biffFormat: {
            // A format number word, a length word and a flags byte are the least there can be.
            if (r->Size() < 5)
                throw ExlsFileError(QStringLiteral("Record with ID 0x%1 is invalid").arg(id, 0, 16));
            TxlsReadPos p{r.get(), 2};
            FGlobals.Formats.emplace_back(r->Word(0), TxlsString(2, p).TakeValue());
            break;
        }
        case biffSST: {
            // The count is not trusted for an allocation: strings are read while they come.
            const uint32_t count = r->Integer(4);
            TxlsReadPos p{r.get(), 8};
            for (uint32_t i = 0; i < count; ++i)
                FGlobals.SST.push_back(TxlsString(2, p).TakeValue());
            break;
        }
        case biffDateMode:
            FGlobals.Date1904 = r->Word(0) == 1;
            break;
        default:
            break;
        }
    }
    FGlobals.XFFormats = std::move(xfs);
    // Needs the complete XF and format lists, and so runs after the loop.
    BindFormats();
    FGlobals.Loaded = true;
}

// Works out for each XF whether it shows a date or elapsed time, so that cells need a mere lookup.
// It rewrites XFFormats in place and may run only once per load: a second run would take the new
// numbers for those of the file.
void TxlsWorkbook::BindFormats()
{
    QHash<int, int> first;
    // When a number has several FORMAT records, the first one counts.
    for (size_t i = 0; i < FGlobals.Formats.size(); ++i)
        if (!first.contains(FGlobals.Formats[i].first))
            first.insert(FGlobals.Formats[i].first, int(i));
    std::vector<bool> formatIsDate(FGlobals.Formats.size());
    std::vector<bool> formatIsElapsed(FGlobals.Formats.size());
    for (size_t i = 0; i < FGlobals.Formats.size(); ++i) {
        formatIsElapsed[i] = IsElapsedFormatText(FGlobals.Formats[i].second);
        formatIsDate[i] = formatIsElapsed[i] || IsDateFormatText(FGlobals.Formats[i].second);
    }
    FGlobals.XFIsDate.assign(FGlobals.XFFormats.size(), false);
    FGlobals.XFIsElapsed.assign(FGlobals.XFFormats.size(), false);
    for (size_t i = 0; i < FGlobals.XFFormats.size(); ++i) {
        int& number = FGlobals.XFFormats[i];
        const auto it = first.constFind(number);
        if (it != first.constEnd()) {
            FGlobals.XFIsDate[i] = formatIsDate[size_t(*it)];
            FGlobals.XFIsElapsed[i] = formatIsElapsed[size_t(*it)];
            // With its record third in Formats, a format numbered 164 becomes 50 + 2 = 52.
            number = kFirstCustomFormat + *it;
        } else {
            // The built-in dates and times, 45 to 47 the minutes and elapsed hours.
            FGlobals.XFIsDate[i] = (number >= kFirstDateFormat && number <= kLastDateFormat) ||
                                   (number >= kFirstMinuteFormat && number <= kLastMinuteFormat);
            // 45 and 47 are times too, but of these built-in numbers only 46 runs past 24 hours.
            FGlobals.XFIsElapsed[i] = number == kElapsedFormat;
        }
    }
}

// Sorts the records by how long they must live: cells go to the workbook's arena for good, shared
// formulas stay there until they are expanded, and MULRK, MULBLANK and STRING records use the
// scratch arena.
void TxlsWorkbook::LoadWorkSheet(TxlsWorkSheet& sheet, const QByteArray& stream, qsizetype& pos)
{
    // Records read only to be taken apart: their memory is used again for the next one.
    TxlsArena scratch(kScratchBlock);
    // The formula read last. A STRING record carries the text result of the formula before it and
    // has no cell position of its own.
    TbiffFormula* current = nullptr;
    uint16_t id, size;
    for (;;) {
        if (!Header(stream, pos, id, size) || pos + 4 + size > stream.size())
            Invalid();
        pos += 4;
        if (IsBOF(id)) {
            // An embedded chart's substream.
            pos += size;
            SkipSubstream(stream, pos);
            continue;
        }
        if (id == biffEOF) {
            pos += size;
            break;
        }
        if (IsCell(id)) {
            // The arena owns the cell.
            auto* cell = static_cast<TbiffCell*>(ReadRecord(stream, pos, id, size, &FArena).release());
            // Checked once here, so a cell that gets into a sheet has an index within the string
            // table.
            if (id == biffLabelSST && static_cast<TbiffLabelSST*>(cell)->Index() >= FGlobals.SST.size())
                Invalid();
            if (id == biffFormula)
                current = static_cast<TbiffFormula*>(cell);
            sheet.AddCell(cell);
            continue;
        }
        switch (id) {
        case biffMulRK:
        case biffMulBlank: {
            TbiffRecordPtr r = ReadRecord(stream, pos, id, size, &scratch);
            auto* multiple = static_cast<TbiffMultiple*>(r.get());
            // The single cells are made in the workbook's arena, as they outlive the record they
            // come from.
            while (!multiple->Eof())
                sheet.AddCell(multiple->NextCell(&FArena).release());
            // The record must be destroyed before its memory is given out again by the rewind.
            r.reset();
            scratch.Rewind();
            break;
        }
        case biffShrFmla: {
            TbiffRecordPtr r = ReadRecord(stream, pos, id, size, &FArena);
            sheet.FSharedFormulas.emplace_back(static_cast<TbiffShrFmla*>(r.release()));
            break;
        }
        case biffString: {
            TbiffRecordPtr r = ReadRecord(stream, pos, id, size, &scratch);
            if (!current)
                Invalid();
            TxlsReadPos p{r.get(), 0};
            current->SetAsVariant(TxlsString(2, p).TakeValue());
            r.reset();
            scratch.Rewind();
            break;
        }
        default:
            pos += size;
            break;
        }
    }
    // Waits for the end of the sheet, since a SHRFMLA record comes after the first formula that
    // refers to it.
    ExpandSharedFormulas(sheet);
}

namespace {

// Carries the token up to ExpandSharedFormulas, which knows the cell and turns it into an error
// with row and column.
class ETokenException : public Exception {
public:
    ETokenException(uint8_t token)
        : Exception(QStringLiteral("Error reading formula, Token Id: 0x%1 is not supported")
                        .arg(token, 2, 16, QLatin1Char('0'))),
          Token(token)
    {
    }
    uint8_t Token;
};

// The formula's shared tokens, from offset 22, made absolute for the cell at row, col.
// False when the tokens do not fit the body or hold a table reference.
bool MakeAbsolute(QByteArray& body, int row, int col)
{
    uchar* d = reinterpret_cast<uchar*>(body.data());
    // The tokens end where their length word says, or with the body if that is shorter.
    const int end = std::min<int>(body.size(), 22 + GetWord(d, kFormulaTokens));
    auto adjust = [&](int rowAt, int colAt) {
        // Bit 15 of the column word marks a relative row, bit 14 a relative column; absolute parts
        // stay as they are. Offsets wrap: a row of 0xFFFF means one up and gives 9 for a cell in
        // row 10. Columns wrap in 8 bits, so 0xC0FF in column 3 becomes 0xC002, flags kept.
        const uint16_t colField = GetWord(d, colAt);
        if (colField & 0x8000)
            qToLittleEndian<quint16>(quint16(GetWord(d, rowAt) + row), d + rowAt);
        if (colField & 0x4000)
            qToLittleEndian<quint16>(quint16((colField & 0xFF00) | ((colField + col) & 0xFF)), d + colAt);
    };
    int p = 22;
    while (p < end) {
        const uint8_t t = d[p];
        int n;
        switch (t) {
        case ptgAdd: case ptgSub: case ptgMul: case ptgDiv: case ptgPower: case ptgConcat:
        case ptgLT: case ptgLE: case ptgEQ: case ptgGE: case ptgGT: case ptgNE:
        case ptgIsect: case ptgUnion: case ptgRange: case ptgUplus: case ptgUminus: case ptgPercent:
        case ptgParen: case ptgMissArg:
            n = 1;
            break;
        case ptgStr:
            if (p + 3 > end)
                return false;
            // Three bytes of head, then one or two bytes a character: 5 wide characters make 13.
            n = 3 + d[p + 1] * ((d[p + 2] & 1) ? 2 : 1);
            break;
        case ptgAttr:
            if (p + 4 > end)
                return false;
            // With bit 0x04 a jump table follows, of one word more than its count: a count of 3
            // gives 4 + 2 * 4 = 12 bytes.
            n = 4 + ((d[p + 1] & 0x04) ? 2 * (GetWord(d, p + 2) + 1) : 0);
            break;
        case ptgErr: case ptgBool:
            n = 2;
            break;
        case ptgInt: case ptgFunc: case PtgValue(ptgFunc): case PtgArray(ptgFunc):
            n = 3;
            break;
        case ptgNum:
            n = 9;
            break;
        case ptgFuncVar: case PtgValue(ptgFuncVar): case PtgArray(ptgFuncVar):
            n = 4;
            break;
        case ptgArray: case PtgValue(ptgArray): case PtgArray(ptgArray):
            n = 8;
            break;
        case ptgName: case PtgValue(ptgName): case PtgArray(ptgName):
            n = 5;
            break;
        case ptgRefN: case PtgValue(ptgRefN): case PtgArray(ptgRefN):
        case ptgRef: case PtgValue(ptgRef): case PtgArray(ptgRef): case ptgRefErr: case PtgValue(ptgRefErr): case PtgArray(ptgRefErr):
            n = 5;
            if (p + n > end)
                return false;
            // Compared without the class bits, so that the reference, value and array forms all
            // match. Subtracting the difference turns the token into a plain reference and leaves
            // its class unchanged.
            if ((t & ~kPtgClassMask) == (ptgRefN & ~kPtgClassMask))
                d[p] = uchar(t - (ptgRefN - ptgRef));
            adjust(p + 1, p + 3);
            break;
        case ptgAreaN: case PtgValue(ptgAreaN): case PtgArray(ptgAreaN):
        case ptgArea: case PtgValue(ptgArea): case PtgArray(ptgArea): case ptgAreaErr: case PtgValue(ptgAreaErr): case PtgArray(ptgAreaErr):
            n = 9;
            if (p + n > end)
                return false;
            if ((t & ~kPtgClassMask) == (ptgAreaN & ~kPtgClassMask))
                d[p] = uchar(t - (ptgAreaN - ptgArea));
            // An area holds first row, last row, first column, last column, so a row and its
            // column lie 4 bytes apart.
            adjust(p + 1, p + 5);
            adjust(p + 3, p + 7);
            break;
        case ptgNameX: case PtgValue(ptgNameX): case PtgArray(ptgNameX):
            n = 7;
            break;
        case ptgRef3d: case ptgRefErr3d: case PtgValue(ptgRef3d): case PtgValue(ptgRefErr3d): case PtgArray(ptgRef3d): case PtgArray(ptgRefErr3d):
            n = 7;
            if (p + n > end)
                return false;
            // A sheet word stands before the row, hence offsets 2 higher than in a reference
            // without a sheet.
            adjust(p + 3, p + 5);
            break;
        case ptgArea3d: case ptgAreaErr3d: case PtgValue(ptgArea3d): case PtgValue(ptgAreaErr3d): case PtgArray(ptgArea3d): case PtgArray(ptgAreaErr3d):
            n = 11;
            if (p + n > end)
                return false;
            adjust(p + 3, p + 7);
            adjust(p + 5, p + 9);
            break;
        case ptgTbl:
            return false;
        default:
            throw ETokenException(t);
        }
        p += n;
    }
    // A last token that reaches past the end makes the whole result invalid; this also covers the
    // tokens whose length was not checked above.
    return p <= end;
}

} // namespace

// Gives the formulas that merely point to a shared one their own tokens, adjusted to their cell.
// One unsupported token refuses the whole file.
void TxlsWorkbook::ExpandSharedFormulas(TxlsWorkSheet& sheet)
{
    if (sheet.FSharedFormulas.empty())
        return;
    QHash<uint32_t, TbiffShrFmla*> byKey;
    // Of several shared formulas with the same key, the first is used.
    for (const auto& s : sheet.FSharedFormulas)
        if (!byKey.contains(s->Key()))
            byKey.insert(s->Key(), s.get());
    for (TbiffFormula* f : sheet.FFormulas) {
        // The size and token length are tested before the first token is read.
        if (f->Size() != kSharedFormulaSize || f->TokenLength() != kSharedFormulaTokens || f->Tokens()[0] != ptgExp)
            continue;
        // The row in the low word, the column in the high one: row 4, column 2 gives 4 + 2 * 65536
        // = 131076.
        const uint32_t key = GetWord(f->Tokens(), 1) + uint32_t(GetWord(f->Tokens(), 3)) * 65536u;
        // An array formula's cells refer to an ARRAY record: they keep their cached result.
        TbiffShrFmla* shared = byKey.value(key);
        if (!shared)
            continue;
        // The cell keeps its first 20 bytes, with position and cached result, and takes over the
        // length word and tokens of the shared record. For 11 bytes of tokens the body becomes 20
        // + 2 + 11 = 33 bytes.
        QByteArray body = f->Bytes().left(kFormulaTokens);
        body.append(shared->Bytes().mid(kShrFmlaTokens));
        try {
            // The changes are made in a copy, so when they fail halfway the formula keeps its old
            // bytes and its cached result.
            if (MakeAbsolute(body, f->Row(), f->Col()))
                f->SetBytes(body);
        } catch (const ETokenException& e) {
            throw ExlsFileError(QStringLiteral("Formula at Row %1, column %2 is not supported. Token Id: 0x%3")
                                    .arg(f->Row() + 1)
                                    .arg(f->Col() + 1)
                                    .arg(e.Token, 2, 16, QLatin1Char('0')));
        }
    }
    // The records are not needed once their formulas are expanded.
    sheet.FSharedFormulas.clear();
}

// --- file

TxlsFile::TxlsFile() : FWorkbook(std::make_unique<TxlsWorkbook>(this)) {}

TxlsFile::~TxlsFile() = default;

void TxlsFile::Clear()
{
    FWorkbook->Clear();
    FLoaded = false;
}

// Checks the name and reads the file whole; the parsing is left to LoadFromBytes.
void TxlsFile::Load()
{
    if (FFileName.isEmpty())
        throw ExlsFileError(QStringLiteral("File name is not defined"));
    if (!QFileInfo::exists(FFileName))
        throw ExlsFileError(QStringLiteral("File %1 does not exist").arg(FFileName));
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ExlsFileError(QStringLiteral("File %1 does not exist").arg(FFileName));
    LoadFromBytes(f.readAll());
}

// Takes the contents of a file already in memory; the file name then serves only for messages. The
// old workbook is cleared first, so a failed load does not bring it back, and FLoaded stays false.
void TxlsFile::LoadFromBytes(const QByteArray& file)
{
    Clear();
    TCompoundFileReader storage;
    QByteArray stream;
    switch (storage.Open(file)) {
    case TCompoundFileReader::corNotCompound:
        // Without the compound wrapper, the bytes are taken as the bare record stream.
        stream = file;
        break;
    case TCompoundFileReader::corDamaged:
        throw ExlsFileError(QStringLiteral("The file %1 is a damaged compound document").arg(FFileName));
    case TCompoundFileReader::corOk: {
        bool damaged = false;
        if (!storage.ReadTopLevelStream(QStringLiteral("Workbook"), stream, damaged)) {
            if (damaged)
                throw ExlsFileError(QStringLiteral("The file %1 is a damaged compound document").arg(FFileName));
            // Excel 5.0 and 95 keep their BIFF5/7 stream as "Book".
            bool bookDamaged = false;
            QByteArray book;
            // Looked for only to choose the message: its contents are not read any further.
            if (storage.ReadTopLevelStream(QStringLiteral("Book"), book, bookDamaged))
                throw ExlsFileError(QString::fromLatin1(kExcel95));
            throw ExlsFileError(NotWorkbook(FFileName));
        }
        break;
    }
    }
    FWorkbook->LoadFromStream(stream);
    FLoaded = true;
}

} // namespace harlock::sorrel
