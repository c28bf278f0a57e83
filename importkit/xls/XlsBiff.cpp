/*
 * Cuts a workbook's byte stream into typed records and gives cell values as text, numbers, dates
 * or variants. ReadRecord takes a body with the CONTINUE records behind it, Create picks the class
 * by record id, and Loaded then reads what may run over into that chain. Records read this way
 * view the stream without copying it, so the stream must outlive them. TxlsArena supplies memory
 * from large blocks and destroys the records it owns before giving the blocks back. NextCell
 * splits multiple-cell records one cell at a time.
 */
#include "importkit/xls/XlsBiff.h"

#include "importkit/base/Sorrel3Utils.h"

#include <QDate>
#include <QLocale>
#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace harlock::sorrel {

namespace {

constexpr int kCellFields = 6;
constexpr int kFormulaHeader = 22;
// As the top word of a formula's eight result bytes this marks a result that is not a number; a
// double with these top bits would be a NaN.
constexpr uint16_t kNoValue = 0xFFFF;
constexpr int kResultText = 0;
constexpr int kResultBoolean = 1;
constexpr int kResultError = 2;
constexpr uint8_t kStr16Bit = 0x01;
constexpr uint8_t kStrExtended = 0x04;
constexpr uint8_t kStrRuns = 0x08;
constexpr double kLeapDayFixUp = 61.0;

const char* const kRecordsInvalid = "Error reading Excel records. File invalid";
const char* const kReadingRecord = "Error reading record";

[[noreturn]] void RecordInvalid(uint16_t id)
{
    throw ExlsFileError(QStringLiteral("Record with ID 0x%1 is invalid").arg(id, 0, 16));
}

// Wraps the bytes without copying; the caller checks the range and keeps the stream alive.
QByteArray View(const QByteArray& stream, qsizetype pos, int size)
{
    return QByteArray::fromRawData(stream.constData() + pos, size);
}

// Moves to the next record of the chain at its first byte; fails at the chain's end.
void NextRecord(TxlsReadPos& pos)
{
    if (!pos.Record || !pos.Record->Continue())
        throw ExlsFileError(QString::fromLatin1(kReadingRecord));
    pos.Record = pos.Record->Continue();
    pos.Offset = 0;
}

uint8_t ReadByte(TxlsReadPos& pos)
{
    // A loop, not a single step, because a CONTINUE record may be empty.
    while (pos.Offset >= pos.Record->Size())
        NextRecord(pos);
    return pos.Record->Data()[pos.Offset++];
}

// Skips over as many records of the chain as needed. It may stop exactly at a record's end; the
// next read then moves on. The count is 64-bit because formatting runs and extended data together
// can pass the 32-bit range.
void SkipBytes(TxlsReadPos& pos, int64_t count)
{
    while (count > 0) {
        while (pos.Offset >= pos.Record->Size())
            NextRecord(pos);
        const int64_t n = std::min<int64_t>(count, pos.Record->Size() - pos.Offset);
        pos.Offset += int(n);
        count -= n;
    }
}

} // namespace

// --- helpers

QString ColumnToLetters(int column)
{
    // Columns count from 1, and at most two letters come out: 28 gives first = 1, so "A", then 27
    // % 26 = 1, so "B". Column 702 is "ZZ", the last one this scheme can write.
    QString out;
    const int first = (column - 1) / 26;
    if (first > 0)
        out += QChar('A' + first - 1);
    out += QChar('A' + (column - 1) % 26);
    return out;
}

int LettersToColumn(const QString& letters)
{
    return LettersBase26(letters, 0, [](QChar c) {
        // A is 1 and Z is 26; a character that is no capital letter counts as 0.
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? int(c.unicode()) - 'A' + 1 : 0;
    });
}

QString RowToText(int row)
{
    return QString::number(row);
}

QString ErrorCodeToText(int code)
{
    switch (code) {
    case becDiv0: return QStringLiteral("#DIV/0!");
    case becValue: return QStringLiteral("#VALUE!");
    case becRef: return QStringLiteral("#REF!");
    case becName: return QStringLiteral("#NAME?");
    case becNum: return QStringLiteral("#NUM!");
    case becNA: return QStringLiteral("#N/A");
    // The null error and codes not listed above share this text.
    default: return QStringLiteral("#NULL!");
    }
}

QString IntegerToText(int64_t value)
{
    // Written directly: the digits of a whole number need no conversion machinery.
    uint64_t n = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    // Filled from the back. The longest value has 19 digits and a sign, so 21 places suffice; the
    // magnitude is taken unsigned above because the lowest int64_t has no positive counterpart.
    char16_t buffer[21];
    int at = 21;
    do {
        buffer[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (value < 0)
        buffer[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(buffer + at), 21 - at);
}

QString FloatToText(double value, QChar decimalSeparator)
{
    // Whole numbers as their digits; a negative zero is written as 0.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return IntegerToText(int64_t(value));
    // The shortest digits that read back as the value (17 at most): without an exponent
    // from 1e-4 to 1e15, else with one ("1E20", "-1.5E-5").
    const bool fixed = std::fabs(value) >= 1e-4 && std::fabs(value) < 1e15;
    char shortest[48];
    const std::to_chars_result end =
        std::to_chars(shortest, shortest + sizeof shortest, value,
                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    QString s = end.ec == std::errc() ? QString::fromLatin1(shortest, int(end.ptr - shortest))
                                      : QString::number(value, 'g', 17);
    // The conversion writes a signed exponent of at least two digits. Sign and leading zeros are
    // trimmed here, so 5e-05 becomes 5E-5 and 1e+20 becomes 1E20.
    if (const qsizetype e = s.indexOf(QLatin1Char('e')); e >= 0) {
        QString exponent = s.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+')))
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        s = s.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    if (decimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

// --- records

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolBlocks = false; // a block used again would hide a use after free
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolBlocks = false;
#else
constexpr bool kPoolBlocks = true;
#endif
#else
constexpr bool kPoolBlocks = true;
#endif
// Huge blocks given back, kept for the next arenas up to this: a workbook loaded again
// (a preview, then the import) finds its memory already in place, with no page faults.
constexpr size_t kPoolLimit = size_t(64) * 1024 * 1024;

struct TBlockPool {
    std::mutex Lock;
    std::vector<void*> Blocks;
};

// Shared by the arenas of all threads, so Blocks is touched only under Lock.
TBlockPool& Pool()
{
    // Never destroyed: arenas may be given back while statics go.
    static TBlockPool* pool = new TBlockPool;
    return *pool;
}

void* PooledBlock()
{
    if (!kPoolBlocks)
        return nullptr;
    TBlockPool& pool = Pool();
    const std::lock_guard<std::mutex> guard(pool.Lock);
    if (pool.Blocks.empty())
        return nullptr;
    // The block returned last goes out first.
    void* block = pool.Blocks.back();
    pool.Blocks.pop_back();
    return block;
}

} // namespace

void TxlsArena::TBlockFree::operator()(void* block) const
{
    // Only blocks of exactly kHugeBlock are pooled, the one size AllocateBlock asks the pool for;
    // larger ones are freed. The + 1 counts the block now coming back, so the pool never exceeds
    // its limit.
    if (kPoolBlocks && Size == kHugeBlock) {
        TBlockPool& pool = Pool();
        const std::lock_guard<std::mutex> guard(pool.Lock);
        if ((pool.Blocks.size() + 1) * kHugeBlock <= kPoolLimit) {
            pool.Blocks.push_back(block);
            return;
        }
    }
    std::free(block);
}

void* TxlsArena::AllocateBlock(size_t size)
{
    // Huge-page blocks: a workbook of many cells takes few page faults.
    const bool huge = FBlockUnit >= kHugeBlock;
    // Rounded up to a whole number of units, since aligned_alloc wants a size that is a multiple
    // of the alignment. With a unit of 2 MB, a request of 3 MB would take 4 MB.
    const size_t blockSize = (std::max(FBlockUnit, size) + FBlockUnit - 1) / FBlockUnit * FBlockUnit;
    // Room is made first so that adding the new block to the list below cannot throw and leak it.
    FBlocks.reserve(FBlocks.size() + 1);
    void* block = huge && blockSize == kHugeBlock ? PooledBlock() : nullptr;
    if (!block) {
        block = std::aligned_alloc(huge ? kHugeBlock : alignof(std::max_align_t), blockSize);
        if (!block)
            throw std::bad_alloc();
        if (huge)
            madvise(block, blockSize, MADV_HUGEPAGE);
    }
    FBlocks.emplace_back(block, TBlockFree{blockSize});
    // A block starts aligned for every record.
    FBlockSize = blockSize;
    FCurrent = static_cast<char*>(block);
    // The request that caused the allocation takes the start of the block. What was left of the
    // previous block is not used again until a rewind or clear.
    FUsed = size;
    return FCurrent;
}

void TxlsArena::Own(TbiffRecord* record)
{
    // Registering twice would run the destructor twice, so the record carries a mark.
    if (record->OwnedByArena())
        return;
    FOwned.push_back(record);
    record->SetOwnedByArena();
}

// Runs destructors only, newest record first; the memory stays with the blocks. Each record leaves
// the list before its destructor runs.
void TxlsArena::DestroyOwned()
{
    while (!FOwned.empty()) {
        TbiffRecord* record = FOwned.back();
        FOwned.pop_back();
        record->~TbiffRecord();
    }
}

void TxlsArena::Clear()
{
    // Must come before the blocks go, because the records live inside them.
    DestroyOwned();
    FBlocks.clear();
    FUsed = FBlockSize = 0;
    FCurrent = nullptr;
}

// Makes the arena ready for new records and keeps its memory when that is a single block. Pointers
// to earlier records are invalid afterwards.
void TxlsArena::Rewind()
{
    DestroyOwned();
    // One block is kept: its size is the current one.
    if (FBlocks.size() > 1)
        Clear();
    FUsed = 0;
}

void TbiffRecordDeleter::operator()(TbiffRecord* record) const
{
    // An arena record's memory is part of a block, so it must not be deleted singly; destruction,
    // where needed, is left to DestroyOwned.
    if (record && !record->InArena())
        delete record;
}

// Keeps a pointer into the caller's bytes, not the array itself, so those bytes must outlive the
// record.
TbiffRecord::TbiffRecord(uint16_t id, const QByteArray& data)
    : FData(reinterpret_cast<const uchar*>(data.constData())), FSize(int(data.size())), FId(id)
{
}

TbiffRecord::~TbiffRecord() = default;

void TbiffRecord::AddContinue(std::unique_ptr<TbiffRecord> next)
{
    // There is no slot in a record made without room for a continuation, and a filled slot is not
    // replaced; both cases throw.
    std::unique_ptr<TbiffRecord>* slot = ContinueSlot();
    if (!slot || *slot)
        throw ExlsFileError(QStringLiteral("Trying to add more than one CONTINUE record to the same record"));
    *slot = std::move(next);
}

TbiffColRow::TbiffColRow(uint16_t id, const QByteArray& data) : TbiffRecord(id, data)
{
    // Row and column, two bytes each. Constructors check sizes from base to derived, so the fixed
    // offsets read later lie within the body.
    if (Size() < 4)
        RecordInvalid(id);
}

TbiffCell::TbiffCell(uint16_t id, const QByteArray& data) : TbiffColRow(id, data)
{
    if (Size() < kCellFields)
        RecordInvalid(id);
}

// The typed getters of this base class end here; a cell class overrides those its value can
// answer.
void TbiffCell::CannotAccess(const char* type) const
{
    throw ExlsFileError(QStringLiteral("Cannot access cell '%1' as type %2").arg(CellName(), QLatin1String(type)));
}

bool TbiffCell::GetAsBoolean() const
{
    CannotAccess("Boolean");
}

double TbiffCell::GetAsFloat() const
{
    CannotAccess("Float");
}

TDateTime TbiffCell::GetAsDateTime() const
{
    CannotAccess("DateTime");
}

void TbiffCell::SetAsVariant(const QVariant&)
{
    CannotAccess("Variant");
}

int TbiffCell::FormatIndex() const
{
    // Without a source there are no formats to look up, and the cell counts as format 0.
    return FSource ? FSource->XFFormat(XF()) : 0;
}


QString TbiffCell::CellName() const
{
    // Rows and columns are stored from 0 but named from 1: row 0, column 0 is A1.
    return ColumnToLetters(Col() + 1) + RowToText(Row() + 1);
}


// Turns a workbook serial into a TDateTime, whose day 2 is 1 January 1900. In the 1900 system
// serial 1 becomes 2, while 61 stays 61, which is 1 March 1900. Serial 60, the day that never was,
// also lands on 61.
TDateTime TbiffCell::SerialToDateTime(double serial) const
{
    // A time of day alone keeps its serial.
    if (serial >= 0 && serial < 1)
        return serial;
    // The 1904 system starts 1462 days later, so its serial 1 is day 1463. Times of day have
    // already returned above and are not shifted.
    if (FSource && FSource->Date1904())
        return serial + 1462;
    // The 1900 system counts a 29 February 1900 that never was.
    if (serial >= 1 && serial < kLeapDayFixUp)
        return serial + 1;
    return serial;
}

bool TbiffCell::IsDateOnly() const
{
    if (ValueKind() != xvkDateTime)
        return false;
    const double v = GetAsDateTime();
    return v == std::floor(v);
}

bool TbiffCell::IsTimeOnly() const
{
    if (ValueKind() != xvkDateTime)
        return false;
    // Tests the raw serial, where a value below 1 is a bare time; IsDateOnly tests the converted
    // one for a missing fraction.
    const double v = GetAsFloat();
    return v >= 0 && v < 1;
}


// --- short dates

namespace {

constexpr int kDirectDateLength = 128;

char16_t UpperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
}

// Writes value in decimal, zero-padded to digits characters; false when it does not fit.
bool PutNumber(char16_t*& at, const char16_t* end, int value, int digits)
{
    char16_t buffer[12];
    int n = 0;
    do {
        buffer[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    // Digits are collected in reverse, so padding goes on at the end: 7 in two digits is held as
    // "70" and written "07". A longer number is never cut.
    while (n < digits)
        buffer[n++] = u'0';
    if (end - at < n)
        return false;
    while (n > 0)
        *at++ = buffer[--n];
    return true;
}

bool PutText(char16_t*& at, const char16_t* end, const QString& text)
{
    if (end - at < text.size())
        return false;
    std::memcpy(at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    at += text.size();
    return true;
}

} // namespace

// Splits the short date format into pieces once, so that Text need not parse it for each cell.
// With "." as separator, "dd/mm/yyyy" gives D2, ".", M2, ".", Y4. Separators are fixed here, so a
// change of settings needs a new object.
TxlsShortDate::TxlsShortDate(const TFormatSettings& settings)
{
    // The reading of FormatDateTimeWithFraction, for the fields it shares.
    const QString& format = settings.ShortDateFormat;
    if (format.isEmpty())
        return;
    // Field 0 marks literal text; neighbouring literals are joined into one piece.
    auto fixed = [this](const QString& text) {
        if (FPieces.empty() || FPieces.back().Field != 0)
            FPieces.push_back(TPiece());
        FPieces.back().Text += text;
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar ch = format.at(i);
        const char16_t token = UpperAscii(ch);
        if (token >= u'A' && token <= u'Z') {
            // Another letter may be a time or era field, which the general formatting has to
            // handle.
            if (token != u'Y' && token != u'M' && token != u'D')
                return;
            qsizetype j = i + 1;
            while (j < format.size() && UpperAscii(format.at(j)) == token)
                ++j;
            const int count = int(j - i);
            // Five or more D are other formats.
            if (token == u'D' && count >= 5)
                return;
            FPieces.push_back({token, count, QString()});
            i = j;
            continue;
        }
        switch (token) {
        case u':':
            if (!settings.TimeSeparator.isNull())
                fixed(QString(settings.TimeSeparator));
            ++i;
            break;
        case u'/':
        case u'-':
            if (!settings.DateSeparator.isNull())
                fixed(QString(settings.DateSeparator));
            ++i;
            break;
        case u'\'':
        case u'"': {
            // Quoted text is taken without its quotes; if the closing quote is missing, it runs to
            // the end of the format.
            const qsizetype close = format.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            fixed(format.mid(i + 1, end - i - 1));
            i = close < 0 ? format.size() : close + 1;
            break;
        }
        default:
            fixed(QString(ch));
            ++i;
            break;
        }
    }
    // Reached only when the whole format was understood; the early returns leave the work to the
    // general formatting.
    FDirect = true;
}

// Writes the pieces into a stack buffer, so the usual date needs just one string allocation. 5
// March 2024 with D2, ".", M2, ".", Y4 gives "05.03.2024". The settings must match those given to
// the constructor, since names come from here and separators from there.
QString TxlsShortDate::Text(TDateTime value, const TFormatSettings& settings) const
{
    if (!FDirect)
        return FormatDateTimeWithFraction(settings.ShortDateFormat, 0, false, value, settings);
    // QDate(1, 1, 1).addDays(days - 1), as the general formatting counts.
    static const qint64 kFirstDay = QDate(1, 1, 1).toJulianDay();
    const QDate date = QDate::fromJulianDay(kFirstDay + DateTimeToStampWithFraction(0, value).Date - 1);
    int year = 0, month = 0, day = 0;
    if (date.isValid())
        date.getDate(&year, &month, &day);
    // Years before the first, and dates past the calendar, as the general formatting has them.
    if (year <= 0)
        return FormatDateTimeWithFraction(settings.ShortDateFormat, 0, false, value, settings);
    char16_t buffer[kDirectDateLength];
    char16_t* at = buffer;
    const char16_t* const end = buffer + kDirectDateLength;
    bool fits = true;
    for (const TPiece& p : FPieces) {
        switch (p.Field) {
        case u'Y':
            // One or two letters give the last two digits (2005 is "05"), three or more at least
            // four digits.
            fits = p.Count <= 2 ? PutNumber(at, end, year % 100, 2) : PutNumber(at, end, year, 4);
            break;
        case u'M':
            if (p.Count <= 2)
                fits = PutNumber(at, end, month, p.Count);
            else
                fits = PutText(at, end, (p.Count == 3 ? settings.ShortMonthNames : settings.LongMonthNames).value(month - 1));
            break;
        case u'D':
            // One D gives "5", two "05", three the short day name and four the long one. Qt
            // numbers Sunday 7, which % 7 turns into 0, the first entry of the name lists.
            if (p.Count <= 2)
                fits = PutNumber(at, end, day, p.Count);
            else
                fits = PutText(at, end,
                               (p.Count == 3 ? settings.ShortDayNames : settings.LongDayNames).value(date.dayOfWeek() % 7));
            break;
        default:
            fits = PutText(at, end, p.Text);
            break;
        }
        // Text too long for the buffer starts over with the general formatting, so a cut date is
        // never returned.
        if (!fits)
            return FormatDateTimeWithFraction(settings.ShortDateFormat, 0, false, value, settings);
    }
    return QString(reinterpret_cast<const QChar*>(buffer), at - buffer);
}

TbiffBoolErr::TbiffBoolErr(uint16_t id, const QByteArray& data) : TbiffCell(id, data)
{
    if (Size() < 8)
        RecordInvalid(id);
}

QString TbiffBoolErr::GetAsString() const
{
    if (IsError())
        return ErrorCodeToText(Data()[6]);
    return GetAsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
}

QVariant TbiffBoolErr::GetAsVariant() const
{
    if (IsError())
        return ErrorCodeToText(Data()[6]);
    return GetAsBoolean();
}

TbiffNumber::TbiffNumber(uint16_t id, const QByteArray& data) : TbiffCell(id, data)
{
    // Checked for this id only: TbiffRK passes through this constructor too, and its body has 10
    // bytes.
    if (id == biffNumber && Size() < 14)
        RecordInvalid(id);
}

double TbiffNumber::GetAsFloat() const
{
    return qFromLittleEndian<double>(Data() + 6);
}

TbiffRK::TbiffRK(uint16_t id, const QByteArray& data) : TbiffNumber(id, data)
{
    if (Size() < 10)
        RecordInvalid(id);
}

// Unpacks a number packed into 32 bits. Bit 1 tells a signed 30-bit integer from the top 30 bits
// of a double, and bit 0 asks for a division by 100. For example 49383 is 12345 * 4 + 3, so the
// value is 12345 / 100 = 123.45.
double RKToDouble(uint32_t rk)
{
    double v;
    if (rk & 2) {
        // The shift is done on the signed value to keep a negative number's sign.
        v = double(int32_t(rk) >> 2);
    } else {
        // The two flag bits are cleared and the rest becomes the high half of the double; its low
        // 34 bits are zero.
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 1 ? v / 100 : v;
}

double TbiffRK::GetAsFloat() const
{
    return RKToDouble(Integer(6));
}

QString TbiffRK::GetAsString() const
{
    // A whole number of the record, not divided by 100, is written as it stands.
    const uint32_t rk = Integer(6);
    // The two low bits equal to 2 mean an integer without the division. A cell with a date or
    // other special format still goes through NumberText.
    if ((rk & 3) == 2 && NumberKind() == xvkNumber)
        return IntegerToText(int32_t(rk) >> 2);
    return NumberText(GetAsFloat());
}

TbiffLabel::TbiffLabel(uint16_t id, const QByteArray& data) : TbiffCell(id, data) {}

// Not done in the constructor, because the text may run on into CONTINUE records, which ReadRecord
// attaches only after the record is built.
void TbiffLabel::Loaded()
{
    TxlsReadPos pos{this, kCellFields};
    FText = TxlsString(2, pos).TakeValue();
}

TbiffLabelSST::TbiffLabelSST(uint16_t id, const QByteArray& data) : TbiffCell(id, data)
{
    if (Size() < 10)
        RecordInvalid(id);
}

QString TbiffLabelSST::GetAsString() const
{
    // The text belongs to the source's table; without a source or an entry for the index the cell
    // reads as empty.
    const QString* s = Source() ? Source()->SharedString(Index()) : nullptr;
    return s ? *s : QString();
}

TbiffFormula::TbiffFormula(uint16_t id, const QByteArray& data) : TbiffCell(id, data)
{
    if (Size() < kFormulaHeader)
        RecordInvalid(id);
    // The result saved with the formula takes eight bytes after the cell fields. If their last
    // word is kNoValue, the first byte gives the kind and the third the boolean or error code.
    // Another kind leaves FValue unset, which GetAsString shows as empty text.
    const uchar* d = Data() + kCellFields;
    if (GetWord(d, 6) == kNoValue) {
        if (d[0] == kResultText)
            FValue = QString();
        else if (d[0] == kResultBoolean)
            FValue = d[2] == 1;
        else if (d[0] == kResultError)
            FValue = ErrorCodeToText(d[2]);
    } else {
        FValue = qFromLittleEndian<double>(d);
    }
}

QString TbiffFormula::GetAsString() const
{
    if (FValue.isNull() && FValue.typeId() != QMetaType::QString)
        return QString();
    // A number result shows as its cell's format says, as a constant would.
    if (FValue.typeId() == QMetaType::Double)
        return NumberText(FValue.toDouble());
    if (FValue.typeId() == QMetaType::Bool)
        return FValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return FValue.toString();
}

namespace {

// A cell split from a multiple-cell record, its body held in the object itself.
template <class TCell, int N>
class TSplitCell : public TCell {
public:
    // The record's view points into this object's own FBody, so a split cell must stay where it
    // was built: a copy would still view the first object's bytes.
    TSplitCell(uint16_t id, uint16_t row, uint16_t col, const uchar* group)
        : TCell(id, Body(row, col, group))
    {
    }

private:
    // Fills the buffer before the base takes a view of it (a plain array: no initialiser
    // of its own runs afterwards).
    QByteArray Body(uint16_t row, uint16_t col, const uchar* group)
    {
        qToLittleEndian<quint16>(row, FBody);
        qToLittleEndian<quint16>(col, FBody + 2);
        // The group follows row and column, so the buffer has the layout of a single-cell record:
        // 4 + 6 = 10 bytes for an RK cell, 4 + 2 = 6 for a blank.
        std::memcpy(FBody + 4, group, N - 4);
        return QByteArray::fromRawData(reinterpret_cast<const char*>(FBody), N);
    }
    uchar FBody[N];
};

} // namespace

// A split cell is classed as its cell type is; the byte array it adds needs no destruction.
template <class TCell, int N>
struct TbiffPlainRecord<TSplitCell<TCell, N>> : TbiffPlainRecord<TCell> {};

std::unique_ptr<TbiffCell, TbiffRecordDeleter> TbiffMulRK::NextCell(TxlsArena* arena)
{
    // Groups of 6 bytes follow the row and first column. With first column 5 and FCursor 2 this is
    // column 7, read from offset 4 + 12 = 16. The cursor is not checked here, so a caller must
    // stop after the last group.
    auto cell = NewRecord<TSplitCell<TbiffRK, 10>>(arena, biffRK, Row(), quint16(Col() + FCursor), Data() + 4 + 6 * FCursor);
    ++FCursor;
    return cell;
}

std::unique_ptr<TbiffCell, TbiffRecordDeleter> TbiffMulBlank::NextCell(TxlsArena* arena)
{
    // As for MulRK, but a group has only 2 bytes: FCursor 2 reads from offset 8.
    auto cell = NewRecord<TSplitCell<TbiffBlank, 6>>(arena, biffBlank, Row(), quint16(Col() + FCursor), Data() + 4 + 2 * FCursor);
    ++FCursor;
    return cell;
}

TbiffShrFmla::TbiffShrFmla(uint16_t id, const QByteArray& data) : TbiffRecord(id, data)
{
    if (Size() < 10)
        RecordInvalid(id);
}

// --- strings

TxlsString::TxlsString(int countWidth, TxlsReadPos& pos)
{
    FCharCount = ReadByte(pos);
    if (countWidth == 2)
        FCharCount |= uint16_t(ReadByte(pos)) << 8;
    uint8_t flags = ReadByte(pos);
    uint16_t runs = 0;
    uint32_t extended = 0;
    if (flags & kStrRuns)
        runs = uint16_t(ReadByte(pos) | (ReadByte(pos) << 8));
    if (flags & kStrExtended) {
        for (int i = 0; i < 4; ++i)
            extended |= uint32_t(ReadByte(pos)) << (8 * i);
    }
    bool wide = flags & kStr16Bit;
    // An empty string, wide characters or text that crosses into another record take the general
    // way below.
    if (!wide && FCharCount > 0 && pos.Offset + FCharCount <= pos.Record->Size()) {
        // 8-bit characters all in this record, the usual string: Latin-1 as it stands.
        FValue = QString::fromLatin1(reinterpret_cast<const char*>(pos.Record->Data() + pos.Offset), FCharCount);
        pos.Offset += FCharCount;
        SkipBytes(pos, int64_t(runs) * 4 + extended);
        return;
    }
    FValue.reserve(FCharCount);
    // The characters are written in place, chunk by chunk.
    FValue.resize(FCharCount);
    QChar* to = FValue.data();
    int left = FCharCount;
    while (left > 0) {
        if (pos.Offset >= pos.Record->Size()) {
            // Characters that go on in a CONTINUE record: its first byte tells their width.
            NextRecord(pos);
            // The width can change in mid-string: with 10 characters and 4 bytes left, 4 are read
            // as Latin-1, and a wide continuation then gives the other 6 from 12 bytes. Reading
            // starts behind the flag byte; an empty record is passed over on the next turn.
            wide = pos.Record->Size() > 0 && (pos.Record->Data()[0] & kStr16Bit);
            pos.Offset = 1;
            continue;
        }
        const uchar* d = pos.Record->Data() + pos.Offset;
        const int avail = pos.Record->Size() - pos.Offset;
        if (wide) {
            const int n = std::min(left, avail / 2);
            // A single byte is left, but a wide character may not be split between two records.
            if (n == 0)
                throw ExlsFileError(QString::fromLatin1(kReadingRecord));
            for (int i = 0; i < n; ++i)
                to[i] = QChar(GetWord(d, 2 * i));
            to += n;
            pos.Offset += 2 * n;
            left -= n;
        } else {
            // Latin-1: each byte is its own code point.
            const int n = std::min(left, avail);
            for (int i = 0; i < n; ++i)
                to[i] = QChar(char16_t(d[i]));
            to += n;
            pos.Offset += n;
            left -= n;
        }
    }
    SkipBytes(pos, int64_t(runs) * 4 + extended);
}

// --- the record factory

namespace {

// A record of class T, with room for a continuation when one follows.
template <class T>
TbiffRecordPtr Make(TxlsArena* a, uint16_t id, const QByteArray& body, bool continued)
{
    // Only records that have a continuation pay for the slot that AddContinue fills.
    if (continued)
        return NewRecord<TbiffContinued<T>>(a, id, body);
    return NewRecord<T>(a, id, body);
}

TbiffRecordPtr Create(uint16_t id, const QByteArray& body, TxlsArena* a, bool continued)
{
    switch (id) {
    case biffFormula: return Make<TbiffFormula>(a, id, body, continued);
    case biffMulRK: return Make<TbiffMulRK>(a, id, body, continued);
    case biffMulBlank: return Make<TbiffMulBlank>(a, id, body, continued);
    case biffLabelSST: return Make<TbiffLabelSST>(a, id, body, continued);
    case biffBlank: return Make<TbiffBlank>(a, id, body, continued);
    case biffNumber: return Make<TbiffNumber>(a, id, body, continued);
    case biffBoolErr: return Make<TbiffBoolErr>(a, id, body, continued);
    case biffRK: return Make<TbiffRK>(a, id, body, continued);
    case biffLabel: return Make<TbiffLabel>(a, id, body, continued);
    case biffShrFmla: return Make<TbiffShrFmla>(a, id, body, continued);
    // Ids without a class of their own keep their raw body in a plain record.
    default: return Make<TbiffRecord>(a, id, body, continued);
    }
}

bool PeekHeader(const QByteArray& stream, qsizetype pos, uint16_t& id, uint16_t& size)
{
    // Too few bytes for a header ends the search for following records and is no error here.
    if (pos + 4 > stream.size())
        return false;
    const uchar* h = reinterpret_cast<const uchar*>(stream.constData()) + pos;
    id = GetWord(h, 0);
    size = GetWord(h, 2);
    return true;
}

} // namespace

// Expects pos just behind the header that gave id and size, and leaves it at the next header after
// any CONTINUE records. A body that runs past the stream throws.
TbiffRecordPtr ReadRecord(const QByteArray& stream, qsizetype& pos, uint16_t id, uint16_t size, TxlsArena* arena)
{
    if (pos + size > stream.size())
        throw ExlsFileError(QString::fromLatin1(kRecordsInvalid));
    const QByteArray body = View(stream, pos, size);
    pos += size;
    std::vector<std::unique_ptr<TbiffRecord>> continues;
    uint16_t nextId, nextSize;
    while (PeekHeader(stream, pos, nextId, nextSize) && nextId == biffContinue) {
        if (pos + 4 + nextSize > stream.size())
            throw ExlsFileError(QString::fromLatin1(kRecordsInvalid));
        continues.push_back(std::make_unique<TbiffContinued<TbiffRecord>>(biffContinue, View(stream, pos + 4, nextSize)));
        pos += 4 + nextSize;
    }
    TbiffRecordPtr record = Create(id, body, arena, !continues.empty());
    // Linked from the back: each move empties its entry, so an entry must receive its successor
    // before it is moved itself. Of three, the third goes into the second, then the second into
    // the first.
    for (size_t i = continues.size(); i > 1; --i)
        continues[i - 2]->AddContinue(std::move(continues[i - 1]));
    if (!continues.empty())
        record->AddContinue(std::move(continues[0]));
    // The chain is complete from here on, so the record may read across it.
    record->Loaded();
    // A STRING record carries the text result of a formula, so it may follow only the formula
    // kinds listed. It is only looked at here; pos still stands before it.
    if (PeekHeader(stream, pos, nextId, nextSize) && nextId == biffString && id != biffFormula &&
        id != biffShrFmla && id != biffArray && id != biffTable)
        throw ExlsFileError(QString::fromLatin1(kRecordsInvalid));
    return record;
}

} // namespace harlock::sorrel
