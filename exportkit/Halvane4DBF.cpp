/*
 * Turns exported rows into a dBASE III table: a header, records of fixed width and, for a file on
 * disk, a ".cpg" file and a memo file for BLOB columns. BeginExport lays out the fields from the
 * columns and stores them in the writer; WriteDataRow then fills one record buffer by that layout
 * and appends it. The header must come first, because offsets, lengths and the record length are
 * fixed there. The record count and the next free memo block are known only later, so they are
 * written back into space reserved at the start.
 */
#include "exportkit/Halvane4DBF.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4IniFile.h"
#include "foundation/charsets/Charsets.h"
#include "platform/Clock.h"
#include "platform/db/Fields.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace harlock {

namespace {

// SaveTemplate writes the column lengths under this key and LoadTemplate reads them back with it,
// so a changed key would lose the lengths in stored templates.
const QString kLength = QStringLiteral("LENGTH");
// Ten name bytes leave byte 10 of a descriptor at zero, which ends the name just before the type
// at byte 11.
constexpr int kShortNameLength = 10;
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMemoBlockSize = 512;
// A memo field holds its block number as decimal text, and ten characters are enough for the
// largest int, 2147483647.
constexpr int kMemoFieldLength = 10;
constexpr int kMaxCharLength = 254;
constexpr int kUnknownLength = 50;
constexpr int kTimeAsStrLength = 24;   // "yyyy-mm-dd hh:nn:ss.zzzz"
constexpr int kTimeOnlyAsStrLength = 13; // "hh:nn:ss.zzzz"
constexpr int kShortestLength = 24;      // "-1.7976931348623157e+308"
constexpr int kMaxUtf8CharBytes = 4;
constexpr int kMacCodePage = 10000;
constexpr int kLanguageDriverAt = 29;
// The longest 32-bit value, -2147483648, takes 11 characters, and the longest 64-bit one,
// -9223372036854775808, takes 20.
constexpr int kIntegerLength = 11;
constexpr int kBigintLength = 20;
// A NUMERIC of the server holds as many digits as its storage: 10 in an INTEGER (up to
// precision 9), 19 in a BIGINT, whatever its declared precision; with sign and point.
constexpr int kInt32Digits = 10;
constexpr int kInt64Digits = 19;
constexpr int kInt32Precision = 9;
constexpr int kMaxNumericLength = kInt64Digits + 2;
constexpr int kYearBase = 1900;
constexpr char kSignatureMemo = char(0x83);
constexpr char kSignaturePlain = 0x03;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
// The count is refreshed when its low twelve bits are zero, so after records 4096, 8192 and so on.
constexpr uint32_t kCountUpdateMask = 0xFFF;
constexpr int kUtf8CodePage = 65001;

// Low byte first: 321 (0x0141) becomes 41 01. The array must already reach past at + 1.
void putLE16(QByteArray& bytes, int at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

void putLE32(QByteArray& bytes, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The language driver byte of a code page (dBASE and FoxPro), 0 where none is defined
// (UTF-8 has none: the ".cpg" file beside the table names it).
uint8_t languageDriver(int codePage)
{
    struct TDriver {
        int CodePage;
        uint8_t Id;
    };
    static constexpr TDriver drivers[] = {
        {437, 0x01},  {850, 0x02},  {1252, 0x03}, {10000, 0x04}, {852, 0x64},  {866, 0x65},  {865, 0x66},
        {861, 0x67},  {950, 0x78},  {949, 0x79},  {936, 0x7A},   {932, 0x7B},  {874, 0x7C},  {1255, 0x7D},
        {1256, 0x7E}, {1250, 0xC8}, {1251, 0xC9}, {1254, 0xCA},  {1253, 0xCB}, {1257, 0xCC},
    };
    for (const TDriver& d : drivers)
        if (d.CodePage == codePage)
            return d.Id;
    return 0;
}

QByteArray le32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    putLE32(bytes, 0, value);
    return bytes;
}

// The first bytes of a UTF-8 text that end on a character boundary.
QByteArray cutUtf8(const QByteArray& bytes, int length)
{
    if (bytes.size() <= length)
        return bytes;
    // bytes[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // lies inside a character, so it moves back to that character's lead byte. With 61 C3 A9 and
    // length 2, end goes from 2 to 1 and only 61 is kept. The index is valid because the text is
    // longer than length here.
    int end = length;
    while (end > 0 && (uint8_t(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

} // namespace

// ---------------------------------------------------------------- short names

QString TShortFieldNameGenerator::GetShortName(const QString& name)
{
    // Keys are upper case, so names differing only in case count as the same. "CUSTOMER_NAME"
    // gives "CUSTOMER_N"; "CUSTOMER_NUMBER" cuts to the same ten characters and gives
    // "CUSTOMER~1".
    const QString cut = name.left(kShortNameLength);
    auto found = FNames.find(cut.toUpper());
    if (found == FNames.end()) {
        FNames.insert(cut.toUpper(), 0);
        return cut;
    }
    // The stored count starts at 0, so the second use of a cut name gets number 1. It is copied
    // out before the later insert, which can invalidate the iterator.
    int number = ++found.value();
    auto make = [&cut](int n) {
        const QString suffix = QStringLiteral("~%1").arg(n);
        // The suffix takes its room from the end of the name, keeping the total at ten: "~1"
        // leaves eight characters, "~10" leaves seven.
        return cut.left(kShortNameLength - int(suffix.size())) + suffix;
    };
    QString result = make(number);
    if (FNames.contains(result.toUpper()))
        result = make(++number);
    FNames.insert(result.toUpper(), 0);
    return result;
}

// ---------------------------------------------------------------- writer

TQDBFWriter::TQDBFWriter(THalvane4* owner, QIODevice* stream) : THalvaneWriter(owner, stream) {}

// Defined here because the header only declares QFile, and deleting the memo file needs the
// complete type.
TQDBFWriter::~TQDBFWriter() = default;

QByteArray TQDBFWriter::FieldBytes(const QString& text) const
{
    // Must agree with FieldCodePage, which reports UTF-8 for the same two encodings; otherwise the
    // code page named beside the table would not match the bytes in it.
    const THalvaneEncoding encoding =
        FieldEncoding == enUTF16 || FieldEncoding == enUTF32 ? enUTF8 : FieldEncoding;
    return EncodeBytes(text, encoding);
}

int TQDBFWriter::WriteMemoBlocks(const QByteArray& data)
{
    // The caller turns -1 into a blank memo field, so an empty value takes up no block.
    if (!Memo || data.isEmpty())
        return -1;
    QByteArray block = data;
    block.append(kFileEnd);
    block.append(kFileEnd);
    // Rounds up to whole blocks, counting the two end bytes. 510 bytes of data make 512 and fit
    // one block; 511 make 513 and take two, padded with zeros to 1024.
    const qsizetype blocks = (block.size() + kMemoBlockSize - 1) / kMemoBlockSize;
    block.append(QByteArray(blocks * kMemoBlockSize - block.size(), '\0'));
    // The block number is also the position in the file, in units of 512 bytes. NextMemoBlock
    // moves on only after a complete write.
    const int first = NextMemoBlock;
    Memo->seek(qint64(first) * kMemoBlockSize);
    if (Memo->write(block) != block.size())
        throw EHalvaneError(DeviceErrorText(Memo.get()));
    NextMemoBlock += int(blocks);
    return first;
}

// ---------------------------------------------------------------- component

THalvane4DBF::THalvane4DBF(QObject* owner) : THalvane4Text(owner)
{
    // The integer format set here holds outside a run: BeforeExportData replaces it and
    // AfterExportData puts it back.
    Formats()->SetNULLString(QStringLiteral("null"));
    Formats()->SetIntegerFormat(QStringLiteral("#"));
    SetEncoding(enANSI);
}

THalvane4DBF::~THalvane4DBF() = default;

QString THalvane4DBF::NullValue() const
{
    // The text lives in Formats and has no member of its own, so a change made through either is
    // seen by both.
    return Formats()->NULLString();
}

void THalvane4DBF::SetNullValue(const QString& value)
{
    Formats()->SetNULLString(value);
}

std::unique_ptr<THalvaneWriter> THalvane4DBF::CreateWriter(QIODevice* stream)
{
    return std::make_unique<TQDBFWriter>(this, stream);
}

TQDBFWriter* THalvane4DBF::DbfWriter() const
{
    // The cast is unchecked and relies on CreateWriter making a TQDBFWriter. The result can be
    // null, which EndExport tests for.
    return static_cast<TQDBFWriter*>(GetWriter());
}

void THalvane4DBF::GetNumericSize(const QString& columnName, int& size, int& decimals) const
{
    // An entry in ColumnsPrecision such as "12,2" wins over the column's own precision. An entry
    // without a comma keeps the defaults and also stops the search. A part that is not a number
    // reads as 0, and the defaults return only when both parts are zero or less.
    size = FDefaultFloatSize;
    decimals = FDefaultFloatDecimal;
    QString value;
    if (FindNameValue(FColumnsPrecision, columnName, value)) {
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        if (comma < 0)
            return;
        size = value.left(comma).trimmed().toInt();
        decimals = value.mid(comma + 1).trimmed().toInt();
        if (size <= 0 && decimals <= 0) {
            size = FDefaultFloatSize;
            decimals = FDefaultFloatDecimal;
        }
        return;
    }
    const int index = Columns().IndexOfName(columnName);
    if (index >= 0) {
        const THalvaneColumn& c = Columns().Items(index);
        if (c.ColType == ectNumeric && c.Precision > 0) {
            // The 2 is for sign and point. NUMERIC(5,2) gets 10 + 2 = 12, enough for -21474836.48;
            // precision 18 gets 19 + 2 = 21. A precision above 19 gives more than 21, which
            // WriteDbfHeader cuts back.
            size = (c.Precision <= kInt32Precision ? kInt32Digits
                                                   : std::max(kInt64Digits, c.Precision)) +
                   2;
            decimals = c.Scale;
        }
    }
}

int THalvane4DBF::FieldCodePage() const
{
    // This one value decides the language driver byte, the text of the ".cpg" file and whether
    // character fields are cut as UTF-8, so the three stay in step.
    switch (Encoding()) {
    case enANSI:
        return GetSystemCodePage();
    case enOEM:
        return GetOemCodePage(GetSystemCodePage());
    case enMac:
        return kMacCodePage;
    default:
        return kUtf8CodePage; // UTF-16 and UTF-32 fields hold UTF-8
    }
}

void THalvane4DBF::BeginExport()
{
    THalvane4Text::BeginExport();
    WriteDbfHeader();
}

void THalvane4DBF::WriteDbfHeader()
{
    TQDBFWriter* w = DbfWriter();
    w->Fields.clear();
    w->Memo.reset();
    w->RecordCount = 0;
    w->FieldEncoding = Encoding();
    // A stream that is not a QFile has no name to derive the side files from: no ".dbt" or ".cpg"
    // is made then, and MemoField leaves its fields blank.
    auto* file = qobject_cast<QFile*>(w->Stream());
    FFileOutput = file != nullptr;
    const int codePage = FieldCodePage();
    FUtf8Fields = codePage == kUtf8CodePage;
    TShortFieldNameGenerator names;
    int offset = 0;
    for (int i = 0; i < Columns().Count(); ++i) {
        THalvaneColumn& c = Columns().Items(i);
        QString name = GetColCaption(i);
        if (name.size() > kShortNameLength)
            name = names.GetShortName(name);
        TDBFField f;
        QByteArray bytes;
        // One byte for each UTF-16 unit, with an underscore for all that is not ASCII, so ten
        // units never exceed ten bytes: "Größe" becomes "GR__E".
        for (QChar ch : name)
            bytes.append(ch.unicode() < 128 ? char(QChar(ch).toUpper().unicode()) : '_');
        f.Name = bytes.left(kShortNameLength);
        // Tested before the column type, so a BLOB column becomes a memo field whatever its type
        // says.
        if (c.IsBlob) {
            f.Type = 'M';
            f.Length = kMemoFieldLength;
        } else {
            switch (c.ColType) {
            case ectInteger:
                f.Type = 'N';
                f.Length = kIntegerLength;
                break;
            case ectBigint:
                f.Type = 'N';
                f.Length = kBigintLength;
                break;
            case ectFloat:
            case ectCurrency:
            case ectNumeric: {
                f.Type = 'N';
                QString precision;
                // An entry without a comma does not count as given, just as GetNumericSize takes
                // no size from it.
                const bool given = FindNameValue(FColumnsPrecision, c.Name, precision) &&
                                   precision.contains(QLatin1Char(','));
                if (c.ColType == ectFloat && !given) {
                    // No fixed width holds a double's range: its shortest exact text,
                    // in exponent form where that is shorter.
                    f.Length = kShortestLength;
                    f.Decimals = 0;
                    f.Shortest = true;
                    break;
                }
                GetNumericSize(c.Name, f.Length, f.Decimals);
                if (!given && c.ColType == ectNumeric && c.Precision <= 0 && c.Scale > 0) {
                    // A decimal of unknown precision: the widest field at its scale.
                    f.Length = kMaxNumericLength;
                    f.Decimals = c.Scale;
                }
                // The length is settled first because it bounds the decimals: an entry of "40,30"
                // ends as 21 and 20.
                f.Length = std::clamp(f.Length, 1, kMaxNumericLength);
                f.Decimals = std::clamp(f.Decimals, 0, f.Length - 1);
                break;
            }
            case ectDate:
                f.Type = 'D';
                f.Length = 8;
                break;
            case ectTime:
            case ectDateTime:
                if (FExportTimeAsStr) {
                    f.Type = 'C';
                    f.TimeText = c.ColType == ectTime ? 'T' : 'S';
                    f.Length = c.ColType == ectTime ? kTimeOnlyAsStrLength : kTimeAsStrLength;
                    // This changes the export's own column, and it has to come last because the
                    // lines above still read the old type. WriteDataRow later knows these fields
                    // by TimeText.
                    c.ColType = ectString;
                } else {
                    // Only the day fits a date field, as yyyymmdd; the time of day is not written.
                    f.Type = 'D';
                    f.Length = 8;
                }
                break;
            case ectString:
                // A column length of 30 gives 30 bytes, or 120 when the fields are UTF-8. A length
                // of 100 would give 400 there and stops at 254, which still fits the descriptor's
                // single length byte.
                f.Type = 'C';
                // A character field holds at least one byte; the length counts characters,
                // which take up to four bytes each in UTF-8.
                f.Length = c.Length > 0 ? std::min(c.Length * (FUtf8Fields ? kMaxUtf8CharBytes : 1), kMaxCharLength)
                                        : kMaxCharLength;
                break;
            case ectBoolean:
                f.Type = 'L';
                f.Length = 1;
                break;
            default:
                f.Type = 'C';
                f.Length = kUnknownLength;
                break;
            }
        }
        // Offsets leave out the deletion flag, and the record length adds it: fields of 11 and 8
        // bytes lie at 0 and 11 in a record of 1 + 19 = 20.
        f.Offset = offset;
        offset += f.Length;
        w->Fields.push_back(f);
    }
    w->RecordLength = 1 + offset;

    const bool memo = Columns().HasBlob() && FFileOutput;
    if (memo) {
        const QFileInfo info(file->fileName());
        const QString memoName = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".dbt");
        // The memo file takes the table's name with only the last suffix replaced, and an existing
        // file of that name is emptied.
        w->Memo = std::make_unique<QFile>(memoName);
        if (!w->Memo->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2").arg(memoName, w->Memo->errorString()));
        // Block 0 is reserved here and receives the next free block number in EndExport, so values
        // start at block 1.
        if (w->Memo->write(QByteArray(kMemoBlockSize, '\0')) != kMemoBlockSize)
            throw EHalvaneError(DeviceErrorText(w->Memo.get()));
        w->NextMemoBlock = 1;
    }
    if (FFileOutput) {
        // The code page by name beside the table, as readers of UTF-8 tables expect it.
        const QFileInfo info(file->fileName());
        QFile cpg(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".cpg"));
        const QByteArray name = codePage == kUtf8CodePage ? QByteArray("UTF-8") : QByteArray::number(codePage);
        // The flush is part of the test because write may only fill the buffer, and a full disk
        // would show up later.
        if (!cpg.open(QIODevice::WriteOnly | QIODevice::Truncate) || cpg.write(name) != name.size() || !cpg.flush())
            throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2").arg(cpg.fileName(), DeviceErrorText(&cpg)));
    }
    const QDate today = FExportDate.isValid() ? FExportDate : CurrentDate();
    QByteArray header(kHeaderSize, '\0');
    header[0] = memo ? kSignatureMemo : kSignaturePlain;
    // One byte holds the years since 1900: 2024 is stored as 124.
    header[1] = char((today.year() - kYearBase) & 0xFF);
    header[2] = char(today.month());
    header[3] = char(today.day());
    putLE32(header, 4, 0);
    // The header's size, which is also where the first record starts: 32 bytes, 32 for each field
    // and 1 for the end mark. Three fields give 32 * 4 + 1 = 129.
    putLE16(header, 8, kDescriptorSize * (int(w->Fields.size()) + 1) + 1);
    putLE16(header, 10, w->RecordLength);
    header[kLanguageDriverAt] = char(languageDriver(codePage));
    for (const TDBFField& f : w->Fields) {
        QByteArray d(kDescriptorSize, '\0');
        for (int i = 0; i < f.Name.size(); ++i)
            d[i] = f.Name[i];
        d[11] = f.Type;
        putLE32(d, 12, uint32_t(f.Offset));
        d[16] = char(f.Length);
        d[17] = char(f.Decimals);
        header += d;
    }
    header.append(kHeaderEnd);
    // WriteRecordCount counts from this position, so the table need not start at the beginning of
    // the stream.
    w->HeaderPos = w->Stream()->pos();
    w->WriteRaw(header);
}

void THalvane4DBF::BeforeExportData()
{
    THalvane4Text::BeforeExportData();
    // The settings below are for the run alone; this copy lets AfterExportData bring back the
    // caller's own.
    FSavedFormats = std::make_unique<THalvaneFormats>();
    FSavedFormats->Assign(*Formats());
    const THalvaneFormatDefaults d = THalvaneFormatDefaults::Current();
    THalvaneFormats* f = Formats();
    f->SetThousandSeparator(QChar());
    f->SetDecimalSeparator(QLatin1Char('.'));
    f->SetIntegerFormat(QStringLiteral("0"));
    f->SetFloatFormat(QStringLiteral("0.#"));
    f->SetDateFormat(d.ShortDateFormat);
    if (!FExportTimeAsStr) {
        f->SetTimeFormat(d.ShortTimeFormat);
        f->SetDateTimeFormat(d.ShortDateFormat + QLatin1Char(' ') + d.ShortTimeFormat);
    }
    f->SetCurrencyFormat(f->FloatFormat());
    // These are the words PutFieldValue looks for when it fills a logical field.
    f->SetBooleanTrue(QStringLiteral("TRUE"));
    f->SetBooleanFalse(QStringLiteral("FALSE"));
}

void THalvane4DBF::AfterExportData()
{
    // The copy exists only once BeforeExportData has run; without it Formats stay as they are.
    if (FSavedFormats) {
        Formats()->Assign(*FSavedFormats);
        FSavedFormats.reset();
    }
    THalvane4Text::AfterExportData();
}

QByteArray THalvane4DBF::MemoField(const THalvaneColumn& column)
{
    TQDBFWriter* w = DbfWriter();
    const QByteArray blanks(kMemoFieldLength, ' ');
    TDataSet* ds = ExportSourceDataSet(ExportSource(), DataSet(), DBGrid());
    if (!w->Memo || !ds)
        return blanks;
    // The value is read from the data set's current record and not from the export row, so the
    // data set must still stand on the row being written.
    TField* field = ds->FindField(column.Name);
    if (!field || !field->IsBlob() || field->IsNull())
        return blanks;
    // Text memos are encoded like the character fields; other BLOBs are stored byte for byte.
    const QByteArray data =
        IsMemoFieldType(field->DataType()) ? w->FieldBytes(field->AsWideString()) : field->AsBytes();
    // Readers end a memo at 1A 1A, or at a 1A before a NUL or at the end: a value holding
    // one would come back cut, so the run ends with a word instead.
    if (data.contains(QByteArrayView("\x1A\x1A")) || data.contains(QByteArrayView("\x1A\0", 2)) ||
        data.endsWith(kFileEnd))
        throw EHalvaneError(
            QStringLiteral(
                "The value of field %1 in record %2 holds the bytes that end a dBASE III "
                "memo (1A 1A, 1A 00, or 1A at its end) and cannot be read back whole: "
                "leave the field out or choose another format")
                .arg(column.Name)
                .arg(RecordCounter() + 1));
    const int block = w->WriteMemoBlocks(data);
    if (block < 0)
        return blanks;
    // Block 7 becomes nine blanks and a "7".
    return QString::number(block).rightJustified(kMemoFieldLength, QLatin1Char(' ')).toLatin1();
}

void THalvane4DBF::PutFieldValue(char* out, const TDBFField& f, const QString& text, const THalvaneCol& cell)
{
    TQDBFWriter* w = DbfWriter();
    const int length = f.Length;
    // The record already holds blanks, so an empty text needs no write. This test comes before the
    // date branch, which is why WriteDataRow passes a dummy text along with a date value.
    if (text.isEmpty())
        return;
    switch (f.Type) {
    case 'C': {
        // Cut as bytes: never inside a character (a surrogate pair or a UTF-8 sequence).
        const QByteArray bytes = w->FieldBytes(text);
        const QByteArray cut = FUtf8Fields ? cutUtf8(bytes, length) : bytes.left(length);
        std::memcpy(out, cut.constData(), size_t(cut.size()));
        return;
    }
    case 'D': {
        // A timestamp in the cell is used directly; text is parsed only when there is none, and
        // text that cannot be parsed ends the run with an error.
        TSQLTimeStamp stamp;
        if (cell.Data.typeId() == qMetaTypeId<TSQLTimeStamp>())
            stamp = cell.Data.value<TSQLTimeStamp>();
        else if (!TSQLTimeStamp::TryParse(text, stamp))
            throw EHalvaneError(QStringLiteral("'%1' is not a valid date").arg(text));
        const QDate date = stamp.ToDate();
        const int year = date.year();
        // Such a year does not fit the four digits of the field, so the date is left blank.
        if (year < 0 || year > 9999) {
            std::memset(out, ' ', size_t(length));
            return;
        }
        // snprintf adds a closing zero byte, which would spill into the next field if it wrote to
        // the record directly. 5 March 2024 becomes 20240305.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%04d%02d%02d", year, date.month(), date.day());
        std::memcpy(out, digits, 8);
        return;
    }
    case 'L':
        out[0] = text == QLatin1String("TRUE") ? 'T' : text == QLatin1String("FALSE") ? 'F' : ' ';
        // Other spellings are accepted when they contain one of the words in any case; text with
        // neither leaves the field blank.
        if (out[0] == ' ') {
            const QString upper = text.toUpper();
            out[0] = upper.contains(QStringLiteral("TRUE")) ? 'T' : upper.contains(QStringLiteral("FALSE")) ? 'F' : ' ';
        }
        return;
    default: {
        // Integer and bigint columns end up here; the other numeric types go through
        // PutNumericValue.
        const QByteArray number = text.trimmed().toLatin1();
        PutNumber(out, f, number.constData(), int(number.size()));
        return;
    }
    }
}

// Right-aligned in its field. A number wider than its field is refused: dBASE's overflow
// mark would lose the value without a word.
void THalvane4DBF::PutNumber(char* out, const TDBFField& field, const char* number, int size)
{
    // Checked before the copy, since a longer number would start ahead of its field and overwrite
    // the one before it.
    if (size > field.Length)
        throw EHalvaneError(QStringLiteral("The value %1 does not fit the field %2 (N %3,%4): give the column a wider "
                                           "size in ColumnsPrecision")
                                .arg(QString::fromLatin1(number, size), QString::fromLatin1(field.Name))
                                .arg(field.Length)
                                .arg(field.Decimals));
    // "125" in a field of 11 goes to bytes 8 to 10, after eight blanks.
    std::memcpy(out + field.Length - size, number, size_t(size));
}

void THalvane4DBF::WriteDataRow()
{
    TQDBFWriter* w = DbfWriter();
    w->FieldEncoding = Encoding();
    // ANSI is UTF-8 where the system code page is.
    FUtf8Fields = FieldCodePage() == kUtf8CodePage;
    // The record is built first: a value that fails leaves no partial record behind.
    FRecord.fill(' ', w->RecordLength);
    // The pointer stays valid because the buffer is not resized again while this row is built. Its
    // first byte stays blank, which marks the record as not deleted.
    char* record = FRecord.data();
    const bool typedSource = ExportSource() == esDataSet || ExportSource() == esDBGrid;
    // Cell, column and field share one index, because WriteDbfHeader adds one field for each
    // column in the same order.
    for (int i = 0; i < ExportRow().Count() && i < int(w->Fields.size()); ++i) {
        const THalvaneCol& cell = *ExportRow().Items(i);
        const THalvaneColumn& column = Columns().Items(i);
        const TDBFField& field = w->Fields[size_t(i)];
        // Offsets count from the first field, after the deletion flag.
        char* at = record + 1 + field.Offset;
        if (1 + field.Offset + field.Length > w->RecordLength)
            break;
        if (column.IsBlob) {
            const QByteArray memo = MemoField(column);
            std::memcpy(at, memo.constData(), size_t(std::min<qsizetype>(memo.size(), field.Length)));
            continue;
        }
        const bool empty = !cell.Data.isValid() || cell.Data.isNull() ||
                           (column.Field && column.Field->IsNull());
        const bool numeric =
            column.ColType == ectFloat || column.ColType == ectCurrency || column.ColType == ectNumeric;
        // A null from a data set or grid leaves blanks, so the text in NullValue is not written
        // for it. Other sources go on to their cell text.
        if (empty && typedSource)
            continue;
        // Numbers and dates of typed sources are written from the value itself.
        if (typedSource && numeric) {
            // The empty text rules out a fallback to formatted text; a value that is no number
            // leaves the field blank.
            PutNumericValue(at, field, cell, QString());
            continue;
        }
        if (field.TimeText && cell.Data.typeId() == qMetaTypeId<TSQLTimeStamp>()) {
            // ISO text with the fraction the server keeps.
            const QString iso = cell.Data.value<TSQLTimeStamp>().ToString();
            // Dropping the first 11 characters removes the date and the blank after it, leaving
            // the 13 of hh:nn:ss.zzzz.
            PutFieldValue(at, field, field.TimeText == 'T' ? iso.mid(11) : iso, cell);
            continue;
        }
        if (typedSource && field.Type == 'D' && cell.Data.typeId() == qMetaTypeId<TSQLTimeStamp>()) {
            PutFieldValue(at, field, QStringLiteral("-"), cell); // any text: the date comes from the value
            continue;
        }
        const QString text = GetCellText(cell);
        if (numeric) {
            if (!text.isEmpty())
                PutNumericValue(at, field, cell, text);
            continue;
        }
        PutFieldValue(at, field, text, cell);
    }
    ++w->RecordCount;
    w->WriteRaw(FRecord);
    // A seek flushes the file's buffer: the count is set now and then, and at the end,
    // which every run reaches, also after an error.
    if ((w->RecordCount & kCountUpdateMask) == 0)
        WriteRecordCount(w);
}

// A number at the field's size and decimals, as the header gives them: exact decimals
// keep their digits, others go through double; false when there is no number.
bool THalvane4DBF::PutNumericValue(char* out, const TDBFField& field, const THalvaneCol& cell, const QString& text)
{
    if (cell.Data.typeId() == qMetaTypeId<TDecimal>()) {
        const TDecimal d = cell.Data.value<TDecimal>();
        if (d.IsValid()) {
            const QByteArray number = d.Rescaled(field.Decimals).ToString().toLatin1();
            PutNumber(out, field, number.constData(), int(number.size()));
            return true;
        }
    }
    // The cell's value is tried first and its text only when that does not convert. Infinities and
    // NaN have no form in the field and leave it blank.
    bool ok = false;
    double value = cell.Data.toDouble(&ok);
    if (!ok && !text.isEmpty())
        value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    if (field.Shortest) {
        const QByteArray shortest = ShortestNumberText(value).toLatin1();
        PutNumber(out, field, shortest.constData(), int(shortest.size()));
        return true;
    }
    // Room for the widest double: 309 digits, a sign, a point and at most 20 decimals. PutNumber
    // then refuses what is wider than the field. With 4 decimals, 3.14159 is written as 3.1416.
    char number[400];
    const int size = std::snprintf(number, sizeof number, "%.*f", field.Decimals, value);
    PutNumber(out, field, number, size < 0 ? 0 : std::min(size, int(sizeof number) - 1));
    return true;
}

void THalvane4DBF::WriteRecordCount(TQDBFWriter* w)
{
    QIODevice* stream = w->Stream();
    // The stream has to be seekable. The old position is restored so that the next record, or the
    // end mark, is appended and does not overwrite the header.
    const qint64 end = stream->pos();
    stream->seek(w->HeaderPos + 4);
    if (stream->write(le32(w->RecordCount)) != 4)
        throw EHalvaneError(DeviceErrorText(stream));
    stream->seek(end);
}

void THalvane4DBF::EndExport()
{
    if (TQDBFWriter* w = DbfWriter()) {
        // The count goes in first; the stream is then back at its end, where the end mark belongs.
        WriteRecordCount(w);
        w->WriteRaw(QByteArray(1, kFileEnd));
        if (w->Memo) {
            const QByteArray next = le32(uint32_t(w->NextMemoBlock));
            const bool written = w->Memo->seek(0) && w->Memo->write(next) == next.size() && w->Memo->flush();
            // The error text is taken before the file is closed, because closing can clear it. The
            // memo file is released before the exception, so a failure does not leave it open.
            const QString error = DeviceErrorText(w->Memo.get());
            w->Memo->close();
            w->Memo.reset();
            if (!written)
                throw EHalvaneError(error);
        }
    }
    THalvane4Text::EndExport();
}

void THalvane4DBF::SaveTemplate(TQIniFile& ini)
{
    THalvane4Text::SaveTemplate(ini);
    WriteTemplateLines(ini, kLength, ColumnsLength());
}

void THalvane4DBF::LoadTemplate(TQIniFile& ini)
{
    THalvane4Text::LoadTemplate(ini);
    SetColumnsLength(ReadTemplateLines(ini, kLength));
}

THalvaneColumnSettings THalvane4DBF::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4Text::ColumnSettings();
    // These three are added to what the base class fills in, so the columns see the formats set
    // for the run.
    s.Captions = Captions();
    s.Formats = Formats();
    s.ColumnsLength = ColumnsLength();
    return s;
}

} // namespace harlock
