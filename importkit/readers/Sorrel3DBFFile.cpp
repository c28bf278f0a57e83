#include "importkit/readers/Sorrel3DBFFile.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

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
constexpr int kDBase4BlockHeader = 8;
// MemoKind values, the type letter of no field and the .fpt block type of a picture.
constexpr int kMemoDbt = 1;
constexpr int kMemoFpt = 2;
constexpr char kNoFieldType = 0;
constexpr quint32 kPictureBlock = 0;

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
    FFileName = path.isEmpty() ? fileName : path;
    FTable.setFileName(FFileName);
    if (!FTable.open(QIODevice::ReadOnly))
        RaiseError(kErrOpen);
    const QByteArray header = FTable.read(kTableHeaderSize);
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
    FRecordCount = qFromLittleEndian<quint32>(h + 4);
    FHeaderSize = qFromLittleEndian<quint16>(h + 8);
    if (FHeaderSize > 2 * kDescriptorSize - 1) {
        const int most = FHeaderSize / kDescriptorSize - 1;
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
            const qsizetype nul = d.left(10).indexOf('\0');
            f.Name = QString::fromLatin1(d.left(nul < 0 ? 10 : nul));
            f.Type = char(QChar::toUpper(uint(uchar(d.at(11)))));
            f.Length = uchar(d.at(16));
            f.Decimals = uchar(d.at(17));
            f.Spare = uchar(d.at(31));
            f.Offset = offset;
            offset += f.Length;
            FFields.push_back(f);
        }
    }
    FActive = true;
    FRecNo = 1;
    FTable.seek(FHeaderSize);

    const QFileInfo table(FFileName);
    const bool dbt = FVersion == kDBase3Memo || FVersion == kDBase4Memo;
    const QString memo = FindFile(table.dir().filePath(
        table.baseName() + (dbt ? QStringLiteral(".dbt") : QStringLiteral(".fpt"))));
    if (memo.isEmpty())
        return;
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
        if (FMemoHeader.size() < 8) {
            FMemo.close();
            return;
        }
        FNextFreeBlock = qFromBigEndian<quint32>(FMemoHeader.constData());
        FBlockSize = qFromBigEndian<quint16>(FMemoHeader.constData() + 6);
        FMemoKind = kMemoFpt;
    }
}

TDBFRead::~TDBFRead()
{
    FActive = false;
}

QString TDBFRead::FieldName(int index) const
{
    if (index < 0 || index >= int(FFields.size()))
        return QString();
    return FFields[size_t(index)].Name.trimmed().toUpper();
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
    if (index == 0) {
        const TDescriptor& last = FFields.back();
        FRecord = FTable.read(qint64(last.Offset) + last.Length);
        FDeleted = !FRecord.isEmpty() && FRecord.at(0) == '*';
        ++FRecNo;
    }
    const TDescriptor& f = FFields[size_t(index)];
    const QByteArray raw = FRecord.mid(f.Offset, f.Length);
    if (f.Type == 'M') {
        uint32_t block = 0;
        if (BinaryNumbers() && raw.size() == 4) {
            block = qFromLittleEndian<quint32>(raw.constData());
        } else {
            bool ok = false;
            const uint n = raw.trimmed().toUInt(&ok);
            block = ok ? n : 0;
        }
        if (block > 0)
            value = MemoText(block);
        return;
    }
    if (f.Type == 'I' && BinaryNumbers() && raw.size() == 4) {
        value = QByteArray::number(qFromLittleEndian<qint32>(raw.constData()));
        return;
    }
    value = raw;
}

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
    const qint64 start = qint64(block) * FBlockSize;
    if (start >= FMemo.size() || !FMemo.seek(start))
        return QByteArray();
    const QByteArray head = FMemo.peek(kDBase4BlockHeader);
    if (head.startsWith(kDBase4BlockMark) && head.size() == kDBase4BlockHeader) {
        // dBASE IV: the length counts the block header.
        const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
        const qint64 room = FMemo.size() - start - kDBase4BlockHeader;
        FMemo.seek(start + kDBase4BlockHeader);
        const qint64 take = std::min<qint64>(room, length > kDBase4BlockHeader ? length - kDBase4BlockHeader : 0);
        return FMemo.read(std::max<qint64>(0, take));
    }
    QByteArray text;
    for (;;) {
        const QByteArray chunk = FMemo.read(kDbtBlock);
        const qsizetype end = chunk.indexOf(kMemoEnd);
        text += end < 0 ? chunk : chunk.left(end);
        if (chunk.size() < kDbtBlock)
            break;
        if (end >= 0 && end < kDbtBlock - 1 &&
            (chunk.at(end + 1) == '\0' || chunk.at(end + 1) == kMemoEnd))
            break;
    }
    text.replace('\x8D', '\x0D');
    return text;
}

QByteArray TDBFRead::FptText(uint32_t block)
{
    if (FBlockSize == 0)
        return QByteArray();
    const qint64 start = qint64(block) * FBlockSize;
    if (start + 8 > FMemo.size() || !FMemo.seek(start))
        return QByteArray();
    const QByteArray head = FMemo.read(8);
    if (head.size() < 8)
        return QByteArray();
    const quint32 type = qFromBigEndian<quint32>(head.constData());
    if (type == kPictureBlock)
        return QByteArrayLiteral("(Picture)");
    const quint32 length = qFromBigEndian<quint32>(head.constData() + 4);
    const qint64 room = FMemo.size() - start - 8;
    return FMemo.read(std::min<qint64>(room, length));
}

} // namespace harlock
