/*
 * Reads a dBASE or FoxPro table forward, record by record, and gives each field as bytes: numbers
 * and times as plain text, character and memo data still in the table's own encoding. The
 * constructor reads the header and field descriptors, finds the code page and opens the memo file.
 * After that the caller alternates Eof with a pass over the fields from index 0 up, because asking
 * for field 0 is what fetches the next record. All later fields are cut from that buffered record,
 * and memo fields follow their block number into the memo file.
 */
#include "importkit/readers/Sorrel3DBFFile.h"

#include "platform/Exception.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <QtEndian>

#include <cstring>

#include <algorithm>

namespace harlock {

namespace {

constexpr int kDescriptorSize = 32;
constexpr int kTableHeaderSize = 32;
constexpr int kDbtBlock = 512;
constexpr int kDbtHeader = 512;
constexpr char kTerminator = 0x0D;
constexpr char kMemoEnd = 0x1A;
// Versions: dBASE III with memo, dBASE IV with memo, Visual FoxPro.
constexpr int kDBase3Memo = 0x83;
constexpr int kDBase4Memo = 0x8B;
constexpr int kVisualFoxPro = 0x30;
constexpr int kVisualFoxProAuto = 0x31;
constexpr int kVisualFoxProVar = 0x32;
// Error codes of RaiseError.
constexpr int kErrEmpty = 100;
constexpr int kErrOpen = 104;
constexpr int kErrRead = 106;
constexpr int kErrInvalid = 109;
// A dBASE IV memo block starts with FF FF 08 00 and the length with these 8 bytes.
const QByteArray kDBase4BlockMark = QByteArrayLiteral("\xFF\xFF\x08\x00");
// The 4 bytes of the mark and the 4 of the length.
constexpr int kDBase4BlockHeader = 8;
// The type letter of no field and the .fpt block type of a picture.
constexpr char kNoFieldType = 0;
constexpr quint32 kPictureBlock = 0;
// Room for the short texts that stand for pictures and unreadable memos.
constexpr qint64 kMemoSlack = 4096;
constexpr int kLanguageDriverAt = 29;
constexpr int kUtf8CodePage = 65001;
constexpr int kBinary8 = 8;
// Currency values are integers in units of 1/10000.
constexpr int kCurrencyScale = 10000;
constexpr qint64 kMsPerDay = 86400000;

// The code pages of the language driver ids of dBASE and FoxPro tables.
int LanguageDriverCodePage(int id)
{
    struct TDriver {
        uint8_t Id;
        uint16_t CodePage;
    };
    static constexpr TDriver kDrivers[] = {
        {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},
        {0x0A, 850},  {0x0B, 437},  {0x0D, 437},  {0x0E, 850},   {0x0F, 437},  {0x10, 850},
        {0x11, 437},  {0x12, 850},  {0x13, 932},  {0x14, 850},   {0x15, 437},  {0x16, 850},
        {0x17, 865},  {0x18, 437},  {0x19, 437},  {0x1A, 850},   {0x1B, 437},  {0x1C, 863},
        {0x1D, 850},  {0x1F, 852},  {0x22, 852},  {0x23, 852},   {0x24, 860},  {0x25, 850},
        {0x26, 866},  {0x37, 850},  {0x40, 852},  {0x4D, 936},   {0x4E, 949},  {0x4F, 950},
        {0x50, 874},  {0x57, 1252}, {0x58, 1252}, {0x59, 1252},  {0x64, 852},  {0x65, 866},
        {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x78, 950},  {0x79, 949},
        {0x7A, 936},  {0x7B, 932},  {0x7C, 874},  {0x7D, 1255},  {0x7E, 1256}, {0x96, 10007},
        {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253},
        {0xCC, 1257},
    };
    for (const TDriver& d : kDrivers)
        if (d.Id == id)
            return d.CodePage;
    // 0 means no known page; it is also what ReadCodePage takes as not found.
    return 0;
}

// The code page a ".cpg" file names: "UTF-8", "1251", "ANSI 1251", "CP1251", "88591".
int CpgCodePage(const QByteArray& text)
{
    const QByteArray name = text.trimmed().toUpper();
    if (name == "UTF-8" || name == "UTF8")
        return kUtf8CodePage;
    // Only the first run of digits counts: in "ANSI 1251" the letters before it are passed over
    // and anything after it is ignored.
    QByteArray digits;
    for (char c : name)
        if (c >= '0' && c <= '9')
            digits += c;
        else if (!digits.isEmpty())
            break;
    // Without digits, or with a number too big for int, toInt fails and the answer is 0, so the
    // language driver byte decides.
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number <= 0)
        return 0;
    // "8859n": ISO 8859-n.
    if (digits.startsWith("8859") && digits.size() > 4)
        return 28590 + digits.mid(4).toInt();
    return number;
}

// The shortest decimal text of value / 10^4.
QByteArray ScaledText(qint64 value)
{
    const bool negative = value < 0;
    // The magnitude as unsigned: the smallest int64 has no positive counterpart.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QByteArray text = QByteArray::number(magnitude / kCurrencyScale);
    // Padded to four digits before the zeros at the end go, so that zeros after the point survive:
    // 10050 is 1 and "0050", which becomes 1.005. 50000 loses its whole fraction and becomes 5.
    QByteArray fraction = QByteArray::number(magnitude % kCurrencyScale).rightJustified(4, '0');
    while (fraction.endsWith('0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += '.' + fraction;
    // The sign is added last, as the whole part alone would lose it: -5 has the whole part 0 and
    // becomes -0.0005.
    return negative ? '-' + text : text;
}

// Indexed by the ordinal of TDBFCharSet, so the order of the rows must follow that enum. These are
// not the ordinals of TSlCharsetType: UTF-16 and UTF-32 have no row here, which shifts those after
// UTF-8.
constexpr TCharsetType kCharsetTypes[DBFCharSetCount] = {
    ctUndefined,
    harlock::ctLatin1,
    harlock::ctArmscii8,
    harlock::ctAscii,
    harlock::ctCp850,
    harlock::ctCp852,
    harlock::ctCp866,
    harlock::ctCp1250,
    harlock::ctCp1251,
    harlock::ctCp1256,
    harlock::ctCp1257,
    harlock::ctDec8,
    harlock::ctGeostd8,
    harlock::ctGreek,
    harlock::ctHebrew,
    harlock::ctHp8,
    harlock::ctKeybcs2,
    harlock::ctKoi8r,
    harlock::ctKoi8u,
    harlock::ctLatin2,
    harlock::ctLatin5,
    harlock::ctLatin7,
    harlock::ctMacce,
    harlock::ctMacroman,
    harlock::ctSwe7,
    harlock::ctUtf8,
    harlock::ctLatin3,
    harlock::ctLatin4,
    harlock::ctLatin6,
    harlock::ctLatin8,
    harlock::ctIso8859_5,
    harlock::ctIso8859_6,
    harlock::ctCp1026,
    harlock::ctCp1254,
    harlock::ctCp1255,
    harlock::ctCp1258,
    harlock::ctCp437,
    harlock::ctCp500,
    harlock::ctCp737,
    harlock::ctCp855,
    harlock::ctCp856,
    harlock::ctCp857,
    harlock::ctCp860,
    harlock::ctCp862,
    harlock::ctCp863,
    harlock::ctCp864,
    harlock::ctCp865,
    harlock::ctCp869,
    harlock::ctCp874,
    harlock::ctCp875,
    harlock::ctIceland,
    harlock::ctBig5,
    harlock::ctKSC5601,
    harlock::ctEUC,
    harlock::ctGB2312,
    harlock::ctSJIS_0208,
    harlock::ctLatin9,
    harlock::ctLatin13,
    harlock::ctCp1252,
    harlock::ctCp1253,
    harlock::ctCp775,
    harlock::ctCp858,
};

} // namespace

TCharsetType DBFCharSetToCharsetType(TDBFCharSet set)
{
    // No choice and an ordinal out of range both mean the ANSI page. TSorrel3DBF replaces it by
    // the page the table declares, when there is one.
    if (set <= TDBFCharSetEnums::dcsNone || set >= DBFCharSetCount)
        return CodePageCharsetType(GetAnsiCodePage());
    return kCharsetTypes[set];
}

QString TDBFRead::ErrorText(int code)
{
    struct TErrorText {
        int Code;
        const char* Text;
    };
    static constexpr TErrorText kTexts[] = {
        {kErrEmpty, "File is empty!"},
        {101, "File name not assigned!"},
        {102, "File not found!"},
        {103, "File create error!"},
        {kErrOpen, "File open error"},
        {105, "File seek error!"},
        {kErrRead, "File read error!"},
        {107, "File write error!"},
        {108, "Out of memory!"},
        {kErrInvalid, "Table file is invalid!"},
        {110, "Error creating field descriptor list!"},
        {111, "Out of range!"},
    };
    for (const TErrorText& t : kTexts)
        if (t.Code == code)
            return QString::fromLatin1(t.Text);
    return QStringLiteral("Unknown error!");
}

void TDBFRead::RaiseError(int code)
{
    FLastError = code;
    throw Exception(ErrorText(code));
}

// Tries the path as given, then compares the names in its folder without regard to case, so that
// "orders.dbf" finds "ORDERS.DBF" on a case-sensitive file system. Returns an empty string when
// nothing matches; of several names that differ only in case, the first listed wins.
QString TDBFRead::FindFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.filePath();
    const QDir dir = info.absoluteDir();
    if (!dir.exists())
        return QString();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return QString();
}

TDBFRead::TDBFRead(const QString& fileName)
{
    const QFileInfo given(fileName);
    QString path = FindFile(fileName);
    if (path.isEmpty() && given.suffix().isEmpty())
        path = FindFile(fileName + QStringLiteral(".dbf"));
    // When nothing was found the given name stays, and the open below fails with the usual error.
    FFileName = path.isEmpty() ? fileName : path;
    FTable.setFileName(FFileName);
    if (!FTable.open(QIODevice::ReadOnly))
        RaiseError(kErrOpen);
    const QByteArray header = FTable.read(kTableHeaderSize);
    // An empty file is no exception: the object is built but stays inactive, so Eof is true at
    // once and the field methods answer with nothing.
    if (header.isEmpty()) {
        FLastError = kErrEmpty;
        FTable.close();
        return;
    }
    if (header.size() < kTableHeaderSize) {
        FTable.close();
        RaiseError(kErrInvalid);
    }
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    FVersion = h[0];
    // Numbers in the table header are little-endian, whatever the machine.
    FRecordCount = qFromLittleEndian<quint32>(h + 4);
    FHeaderSize = qFromLittleEndian<quint16>(h + 8);
    FLanguageDriver = h[kLanguageDriverAt];
    // 64 bytes are the least that hold the table header and one descriptor.
    if (FHeaderSize > 2 * kDescriptorSize - 1) {
        // An upper bound, as the terminator may come sooner. A header of 97 bytes (32 + 2 * 32 +
        // the terminator) gives 97 / 32 - 1 = 2.
        const int most = FHeaderSize / kDescriptorSize - 1;
        // Byte 0 of a record is its deletion mark, so the first field starts at 1.
        int offset = 1;
        for (int i = 0; i < most; ++i) {
            const QByteArray d = FTable.read(kDescriptorSize);
            // The descriptors end at the terminator (Visual FoxPro headers hold more after it).
            if (!d.isEmpty() && d.at(0) == kTerminator)
                break;
            if (d.size() < kDescriptorSize) {
                FFields.clear();
                FTable.close();
                RaiseError(kErrRead);
            }
            TDescriptor f;
            // The name ends at the first NUL; without one it takes all 10 bytes.
            const qsizetype nul = d.left(10).indexOf('\0');
            f.Name = QString::fromLatin1(d.left(nul < 0 ? 10 : nul));
            // Capital letters, because the type tests below compare with capitals only.
            f.Type = char(QChar::toUpper(uint(uchar(d.at(11)))));
            f.Length = uchar(d.at(16));
            f.Decimals = uchar(d.at(17));
            f.Spare = uchar(d.at(31));
            f.Offset = offset;
            offset += f.Length;
            FFields.push_back(f);
        }
    }
    // Names are made unique and upper case, since the importer looks fields up by name: a second
    // NAME becomes "NAME (2)", a third "NAME (3)". Both lists keep the same order and so share
    // their indices.
    for (const TDescriptor& f : FFields) {
        QString name = f.Name.trimmed().toUpper();
        for (int n = 2; FNames.contains(name); ++n)
            name = f.Name.trimmed().toUpper() + QStringLiteral(" (%1)").arg(n);
        FNames << name;
    }
    // The table is usable from here on. Trouble with the memo file below does not raise; it leaves
    // FMemoKind unset, and MemoMissing reports that if a field needs memos.
    FActive = true;
    FRecNo = 1;
    // The descriptor loop may have stopped well before the records, so the position is set from
    // the header.
    FTable.seek(FHeaderSize);
    ReadCodePage();

    const QFileInfo table(FFileName);
    const bool dbt = FVersion == kDBase3Memo || FVersion == kDBase4Memo;
    FMemoFileName = table.dir().filePath(table.baseName() +
                                         (dbt ? QStringLiteral(".dbt") : QStringLiteral(".fpt")));
    const QString memo = FindFile(FMemoFileName);
    if (memo.isEmpty())
        return;
    FMemoFileName = memo;
    FMemo.setFileName(memo);
    if (!FMemo.open(QIODevice::ReadOnly))
        return;
    if (dbt) {
        FMemoHeader = FMemo.read(kDbtHeader);
        FMemoKind = kMemoDbt;
        // dBASE IV keeps its block size in the header; dBASE III blocks are 512 bytes.
        const uint16_t size = FMemoHeader.size() >= 22
                                  ? qFromLittleEndian<quint16>(FMemoHeader.constData() + 20)
                                  : 0;
        FBlockSize = FVersion == kDBase4Memo && size > 0 ? size : kDbtBlock;
    } else {
        FMemoHeader = FMemo.read(8);
        // Too short to hold the block size, so the file counts as missing.
        if (FMemoHeader.size() < 8) {
            FMemo.close();
            return;
        }
        // Numbers in an .fpt file are big-endian, unlike those in the table.
        FNextFreeBlock = qFromBigEndian<quint32>(FMemoHeader.constData());
        FBlockSize = qFromBigEndian<quint16>(FMemoHeader.constData() + 6);
        FMemoKind = kMemoFpt;
    }
}

TDBFRead::~TDBFRead()
{
    FActive = false;
}

// A ".cpg" file goes before the language driver byte. If it cannot be opened or names no page,
// FCodePage is still 0 and the byte is used; if that is unknown too, it stays 0.
void TDBFRead::ReadCodePage()
{
    const QFileInfo table(FFileName);
    const QString cpg = FindFile(table.dir().filePath(table.baseName() + QStringLiteral(".cpg")));
    if (!cpg.isEmpty()) {
        QFile file(cpg);
        if (file.open(QIODevice::ReadOnly))
            FCodePage = CpgCodePage(file.read(64));
    }
    if (FCodePage == 0)
        FCodePage = LanguageDriverCodePage(FLanguageDriver);
}

QString TDBFRead::FieldName(int index) const
{
    if (index < 0 || index >= int(FNames.size()))
        return QString();
    return FNames[index];
}

// B has two meanings: an 8-byte B in a Visual FoxPro table is a double held in the record, any
// other B is the number of a memo block.
bool TDBFRead::InMemo(const TDescriptor& f) const
{
    return f.Type == 'M' || f.Type == 'G' || f.Type == 'P' ||
           (f.Type == 'B' && !(BinaryNumbers() && f.Length == kBinary8));
}

bool TDBFRead::FieldInMemo(int index) const
{
    return FActive && index >= 0 && index < int(FFields.size()) && InMemo(FFields[size_t(index)]);
}

// A table without memo fields misses nothing, even when it has no memo file.
bool TDBFRead::MemoMissing() const
{
    if (!FActive || FMemoKind != kMemoNone)
        return false;
    return std::any_of(FFields.begin(), FFields.end(),
                       [this](const TDescriptor& f) { return InMemo(f); });
}

// Tells whether ReadField can turn the field into a value. TSorrel3DBF asks this for mapped fields
// before a run, so an unknown type stops the import instead of bringing in raw bytes.
bool TDBFRead::FieldReadable(int index) const
{
    if (!FActive || index < 0 || index >= int(FFields.size()))
        return false;
    const TDescriptor& f = FFields[size_t(index)];
    switch (f.Type) {
    case 'C':
    case 'N':
    case 'F':
    case 'D':
    case 'L':
    case 'M':
    case 'G':
    case 'P':
        return true;
    case 'B':
        return InMemo(f) || f.Length == kBinary8;
    case 'I':
        return !BinaryNumbers() || f.Length == 4;
    case 'T':
    case 'Y':
        return f.Length == kBinary8;
    default:
        return false;
    }
}

char TDBFRead::FieldType(int index) const
{
    if (!FActive || index < 0 || index >= int(FFields.size()))
        return kNoFieldType;
    return FFields[size_t(index)].Type;
}

int TDBFRead::FieldLength(int index) const
{
    if (!FActive || index < 0 || index >= int(FFields.size()))
        return 0;
    return FFields[size_t(index)].Length;
}

bool TDBFRead::BinaryNumbers() const
{
    return FVersion == kVisualFoxPro || FVersion == kVisualFoxProAuto || FVersion == kVisualFoxProVar;
}

bool TDBFRead::Eof()
{
    // FRecNo is the record that would be read next, so the last one is still to come when it
    // equals FRecordCount.
    if (!FActive || FRecNo > FRecordCount)
        return true;
    // A table cut short, or ended by its end-of-file mark, has no more records.
    const QByteArray next = FTable.peek(1);
    return next.isEmpty() || (next.at(0) == kMemoEnd && FTable.bytesAvailable() <= 1);
}

void TDBFRead::ReadField(int index, QByteArray& value)
{
    value.clear();
    if (!FActive || index < 0 || index >= int(FFields.size()))
        return;
    // Field 0 fetches the next record, so it must be asked for once per record and before the
    // others. FillImportRow keeps to this by reading each field even when it is not mapped.
    if (index == 0) {
        const TDescriptor& last = FFields.back();
        // The length follows from the last descriptor: fields of 10 and 5 bytes start at 1 and 11,
        // which makes 16 bytes with the deletion mark.
        FRecord = FTable.read(qint64(last.Offset) + last.Length);
        FDeleted = !FRecord.isEmpty() && FRecord.at(0) == '*';
        // From here FRecNo - 1 is the record in the buffer.
        ++FRecNo;
        FRecordMemos.clear();
        FRecordMemoBytes = 0;
    }
    const TDescriptor& f = FFields[size_t(index)];
    // In a record cut short this is shorter than the field or empty, so the binary cases below
    // test the size of raw and not the declared length.
    const QByteArray raw = FRecord.mid(f.Offset, f.Length);
    if (InMemo(f)) {
        uint32_t block = 0;
        // Visual FoxPro keeps the block number as 4 binary bytes; otherwise it is decimal text,
        // and blank or broken text counts as block 0, which means no memo.
        if (BinaryNumbers() && raw.size() == 4) {
            block = qFromLittleEndian<quint32>(raw.constData());
        } else {
            bool ok = false;
            const uint n = raw.trimmed().toUInt(&ok);
            block = ok ? n : 0;
        }
        if (block > 0)
            value = RecordMemo(block);
        return;
    }
    if (f.Type == 'I' && BinaryNumbers() && raw.size() == 4) {
        value = QByteArray::number(qFromLittleEndian<qint32>(raw.constData()));
        return;
    }
    if (raw.size() == kBinary8 && (f.Type == 'T' || f.Type == 'Y' || f.Type == 'B')) {
        if (f.Type == 'T') {
            // Julian day and milliseconds since midnight; day 0 is no date.
            const qint32 day = qFromLittleEndian<qint32>(raw.constData());
            const qint32 ms = qFromLittleEndian<qint32>(raw.constData() + 4);
            // The value is already empty, so returning here gives an empty field. Day 2451545 with
            // 43200000 ms passes and gives 2000-01-01T12:00:00.000, the form DateTimeText parses.
            if (day <= 0 || ms < 0 || ms >= kMsPerDay)
                return;
            const QDate date = QDate::fromJulianDay(day);
            const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
            value = (date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
                     time.toString(QStringLiteral("HH:mm:ss.zzz")))
                        .toLatin1();
        } else if (f.Type == 'Y') {
            value = ScaledText(qFromLittleEndian<qint64>(raw.constData()));
        } else {
            const quint64 bits = qFromLittleEndian<quint64>(raw.constData());
            double d = 0;
            // The bits are copied because the field has no alignment; reading it through a double
            // pointer would be undefined.
            std::memcpy(&d, &bits, sizeof d);
            // 17 significant digits are enough to give any double back exactly, at the price of
            // texts such as 0.10000000000000001.
            value = QByteArray::number(d, 'g', 17);
        }
        return;
    }
    if (f.Type == 'C') {
        // Only the padding at the end goes; blanks in front belong to the value.
        qsizetype end = raw.size();
        while (end > 0 && (raw.at(end - 1) == ' ' || raw.at(end - 1) == '\0'))
            --end;
        value = raw.left(end);
        return;
    }
    if (f.Type == 'L') {
        const QByteArray flag = raw.trimmed();
        // A question mark is a logical field never set, which stays empty.
        if (flag != "?")
            value = flag;
        return;
    }
    // Numbers and dates held as text go out with their padding, as do fields of unknown type.
    value = raw;
}

// Fields of one record that name one block share one read of it. A record's memos
// together stay within twice the memo file: blocks of a sound file do not overlap.
QByteArray TDBFRead::RecordMemo(uint32_t block)
{
    // The copies share one buffer, which FillImportRow recognises with isSharedWith to decode the
    // text only once.
    const auto known = FRecordMemos.find(block);
    if (known != FRecordMemos.end())
        return known->second;
    QByteArray text = MemoText(block);
    FRecordMemoBytes += text.size();
    // With a memo file of 10000 bytes the limit is 24096. The sum counts each block once, as
    // repeats return above. The exception arises outside MemoText, so it is not turned into a text
    // but reaches the caller of ReadField.
    if (FRecordMemoBytes > 2 * FMemo.size() + kMemoSlack)
        throw Exception(QStringLiteral("The memo file %1 is damaged: the memos of record %2 "
                                       "overlap and take more than twice its size")
                            .arg(QFileInfo(FMemoFileName).fileName())
                            .arg(FRecNo - 1));
    FRecordMemos.emplace(block, text);
    return text;
}

// A failure in one memo becomes a short text in place of its value, and the import goes on.
// Without a memo file the result is empty.
QByteArray TDBFRead::MemoText(uint32_t block)
{
    try {
        if (FMemoKind == kMemoDbt)
            return DbtText(block);
        if (FMemoKind == kMemoFpt)
            return FptText(block);
    } catch (const std::exception&) {
        return QByteArrayLiteral("Error!!!");
    }
    return QByteArray();
}

QByteArray TDBFRead::DbtText(uint32_t block)
{
    // Widened before multiplying, as a large block number times the block size does not fit 32
    // bits.
    const qint64 start = qint64(block) * FBlockSize;
    if (start >= FMemo.size() || !FMemo.seek(start))
        return QByteArray();
    // Peeked, so that a block without the mark is read below from its first byte.
    const QByteArray head = FMemo.peek(kDBase4BlockHeader);
    if (head.startsWith(kDBase4BlockMark) && head.size() == kDBase4BlockHeader) {
        // dBASE IV: the length counts the block header.
        const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
        const qint64 room = FMemo.size() - start - kDBase4BlockHeader;
        FMemo.seek(start + kDBase4BlockHeader);
        // A length of 108 gives 100 bytes of text. One of 8 or less gives none instead of wrapping
        // round, and one that runs past the file is cut to the room left.
        const qint64 take = std::min<qint64>(room, length > kDBase4BlockHeader ? length - kDBase4BlockHeader : 0);
        return FMemo.read(std::max<qint64>(0, take));
    }
    // The memo ends at 1A 1A, or at a 1A before a NUL or the file's end; a lone 1A inside is
    // a byte of the value (binary memos hold any byte).
    QByteArray text;
    qsizetype scan = 0;
    for (;;) {
        const QByteArray chunk = FMemo.read(kDbtBlock);
        // A short chunk means the end of the file. If the file ends exactly on a chunk, the next
        // read is empty and plays this part.
        const bool last = chunk.size() < kDbtBlock;
        text += chunk;
        for (qsizetype at = text.indexOf(kMemoEnd, scan); at >= 0;
             at = text.indexOf(kMemoEnd, at + 1)) {
            // The byte after this 1A is not read yet. At the file's end it closes the memo;
            // otherwise the next chunk must decide.
            if (at + 1 >= text.size()) {
                if (last) {
                    text.truncate(at);
                    return text;
                }
                break;
            }
            if (text.at(at + 1) == kMemoEnd || text.at(at + 1) == '\0') {
                text.truncate(at);
                return text;
            }
        }
        if (last)
            break;
        // Steps back one byte, so a 1A at the end of this chunk is looked at again with its
        // successor: one at 511 is judged once byte 512 is there.
        scan = std::max<qsizetype>(0, text.size() - 1);
    }
    return text;
}

QByteArray TDBFRead::FptText(uint32_t block)
{
    // A size of 0 would send each block number to the start of the file.
    if (FBlockSize == 0)
        return QByteArray();
    const qint64 start = qint64(block) * FBlockSize;
    // The block's 8-byte header must fit before the end of the file.
    if (start + 8 > FMemo.size() || !FMemo.seek(start))
        return QByteArray();
    const QByteArray head = FMemo.read(8);
    if (head.size() < 8)
        return QByteArray();
    const quint32 type = qFromBigEndian<quint32>(head.constData());
    if (type == kPictureBlock)
        return QByteArrayLiteral("(Picture)");
    const quint32 length = qFromBigEndian<quint32>(head.constData() + 4);
    // The length here does not count the block header, unlike that of dBASE IV. Taking the smaller
    // of it and the room keeps a damaged length from asking for more than the file holds.
    const qint64 room = FMemo.size() - start - 8;
    return FMemo.read(std::min<qint64>(room, length));
}

} // namespace harlock
