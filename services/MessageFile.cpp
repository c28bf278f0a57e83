#include "services/MessageFile.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/EncoderStream.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace harlock {

namespace {

uint32_t ReadU32(const QByteArray& data, qsizetype at)
{
    uint32_t value = 0;
    std::memcpy(&value, data.constData() + at, 4);
    return value; // little-endian hosts only, as the file
}

void PutU32(QByteArray& data, qsizetype at, uint32_t value) { std::memcpy(data.data() + at, &value, 4); }

void AppendU32(QByteArray& data, uint32_t value)
{
    const qsizetype at = data.size();
    data.resize(at + 4);
    PutU32(data, at, value);
}

QString Decode(const QByteArray& bytes) { return DecodeText(bytes, ctAscii); }
QByteArray Encode(const QString& text) { return EncodeText(text, ctAscii); }

} // namespace

TMessageFile::TMessageFile() : Header(HeaderSize, '\0')
{
    Header[0] = 1; // format version 1.1
    Header[1] = 1;
}

QString TMessageFile::Escape(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            result += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else
            result += c;
    }
    return result;
}

QString TMessageFile::Unescape(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size() &&
            (text[i + 1] == QLatin1Char('t') || text[i + 1] == QLatin1Char('n'))) {
            result += text[i + 1] == QLatin1Char('t') ? QLatin1Char('\t') : QLatin1Char('\n');
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

QString TMessageFile::NumberText(int32_t number, bool decimal)
{
    return decimal ? QString::number(number) : QString::number(uint32_t(number), 16).toUpper();
}

void TMessageFile::Load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EMessageFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFrom(file.readAll());
}

void TMessageFile::LoadFrom(const QByteArray& data)
{
    Rows.clear();
    if (data.size() < HeaderSize)
        throw EMessageFileError(QStringLiteral("The file is not a message file."));
    Header = data.left(HeaderSize);
    uint16_t bucketSize = 0;
    std::memcpy(&bucketSize, data.constData() + 2, 2);
    const uint32_t root = ReadU32(data, 4);
    const int levels = uint8_t(data[12]);
    TTreeWalk walk;
    ReadBucket(data, root, -1, levels, bucketSize > 0 ? bucketSize : FirstBucketSize, walk);
}

qsizetype TMessageFile::TTreeWalk::Room(qsizetype start, qsizetype end) const
{
    // The ranges read so far do not overlap: the one before start may hold it, the one
    // after it bounds the room.
    auto after = Ranges.upper_bound(start);
    if (after != Ranges.begin() && std::prev(after)->second > start)
        return start;
    return after == Ranges.end() ? end : std::min(end, after->first);
}

void TMessageFile::TTreeWalk::Claim(qsizetype start, qsizetype end)
{
    if (end > start)
        Ranges.emplace(start, end);
}

void TMessageFile::ReadBucket(const QByteArray& data, uint32_t offset, int32_t upper, int levels, int bucketSize,
                              TTreeWalk& walk)
{
    if (offset < uint32_t(HeaderSize) || offset >= uint32_t(data.size()))
        return;
    // Every byte of the file is read once at most: a bucket ends where one read before
    // begins, and one that begins inside another is not read. Overlapping or repeated
    // buckets cannot give records again.
    const qsizetype end = walk.Room(offset, std::min<qsizetype>(data.size(), qsizetype(offset) + bucketSize));
    if (levels < 2) {
        qsizetype at = offset;
        while (at + 8 <= end) {
            const auto number = int32_t(ReadU32(data, at));
            const uint32_t length = ReadU32(data, at + 4);
            if (length > uint32_t(end - at - 8))
                break;
            // Numbers ascend through the whole file.
            if ((upper != -1 && number > upper) || number < walk.Previous)
                break;
            walk.Previous = number;
            if (number > 0) {
                TMessageRow row;
                row.Number = number;
                row.Raw = data.mid(at + 8, qsizetype(length));
                row.Text = Escape(Decode(row.Raw));
                row.Loaded = row.Text;
                Rows.append(row);
            }
            at += RecordSize(int(length));
        }
        walk.Claim(offset, std::min(at, end));
        return;
    }
    // The entries to follow, taken before any child is read.
    QList<QPair<int32_t, uint32_t>> children;
    qsizetype at = offset;
    int32_t previousUpper = INT32_MIN;
    for (; at + 8 <= end; at += 8) {
        const auto number = int32_t(ReadU32(data, at));
        const uint32_t child = ReadU32(data, at + 4);
        // The entries ascend; -1, the last one, stands for any number.
        if ((upper != -1 && number != -1 && number > upper) || (number != -1 && number < previousUpper))
            break;
        if (child >= uint32_t(data.size()))
            break;
        previousUpper = number;
        children.append({number, child});
        if (number == -1) {
            at += 8;
            break;
        }
    }
    walk.Claim(offset, at);
    for (const auto& [number, child] : children)
        ReadBucket(data, child, number, levels - 1, bucketSize, walk);
}

QByteArray TMessageFile::RowBytes(const TMessageRow& row) const
{
    return row.Text == row.Loaded && (!row.Raw.isEmpty() || row.Text.isEmpty()) ? row.Raw
                                                                                  : Encode(Unescape(row.Text));
}

int TMessageFile::ChooseBucketSize() const
{
    int largest = 0;
    QList<int> sizes;
    sizes.reserve(Rows.size());
    for (const TMessageRow& row : Rows) {
        sizes.append(RecordSize(int(RowBytes(row).size())));
        largest = std::max(largest, sizes.last());
    }
    for (int size = FirstBucketSize;; size += BucketSizeStep) {
        if (size < largest)
            continue;
        int buckets = 1;
        int used = 0;
        for (int record : sizes) {
            if (used + record > size) {
                ++buckets;
                used = 0;
            }
            used += record;
        }
        if (buckets * 8 < size)
            return size;
    }
}

QByteArray TMessageFile::SaveToBytes() const
{
    // Ascending numbers: a bucket's lookup stops at the first lower number.
    QList<const TMessageRow*> ordered;
    ordered.reserve(Rows.size());
    for (const TMessageRow& row : Rows)
        ordered.append(&row);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TMessageRow* a, const TMessageRow* b) { return a->Number < b->Number; });
    const int bucketSize = ChooseBucketSize();
    if (bucketSize > 0xFFFF)
        throw EMessageFileError(QStringLiteral("A message is too long for a message file."));
    QByteArray out = Header.left(HeaderSize);
    out.resize(HeaderSize, '\0');
    const auto size16 = uint16_t(bucketSize);
    std::memcpy(out.data() + 2, &size16, 2);
    out[12] = 2;

    QList<QPair<int32_t, uint32_t>> index;
    uint32_t bucketStart = HeaderSize;
    int used = 0;
    int32_t lastNumber = 0;
    for (const TMessageRow* row : ordered) {
        const QByteArray bytes = RowBytes(*row);
        const int record = RecordSize(int(bytes.size()));
        if (used > 0 && used + record > bucketSize) {
            index.append({lastNumber, bucketStart});
            bucketStart = uint32_t(out.size());
            used = 0;
        }
        AppendU32(out, uint32_t(row->Number));
        AppendU32(out, uint32_t(bytes.size()));
        out += bytes;
        out.resize(out.size() + (record - 8 - bytes.size()), '\0');
        used += record;
        lastNumber = row->Number;
    }
    index.append({-1, bucketStart});
    PutU32(out, 4, uint32_t(out.size()));
    for (const auto& [number, offset] : index) {
        AppendU32(out, uint32_t(number));
        AppendU32(out, offset);
    }
    return out;
}

void TMessageFile::Save(const QString& fileName) const
{
    if (fileName.isEmpty())
        throw EMessageFileError(QStringLiteral("No file name for the message file."));
    const QByteArray bytes = SaveToBytes();
    if (QFile::exists(fileName)) {
        const QString copy = fileName + QStringLiteral(".ori");
        QFile::remove(copy);
        if (!QFile::copy(fileName, copy))
            throw EMessageFileError(QStringLiteral("Cannot copy \"%1\" to \"%2\".").arg(fileName, copy));
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EMessageFileError(QStringLiteral("Cannot write \"%1\". %2").arg(fileName, file.errorString()));
}

void TMessageFile::CommitTexts()
{
    for (TMessageRow& row : Rows)
        if (row.Text != row.Loaded) {
            row.Raw = Encode(Unescape(row.Text));
            row.Loaded = row.Text;
        }
}

QByteArray TMessageFile::ExportText(bool decimal) const
{
    QByteArray out;
    for (const TMessageRow& row : Rows) {
        out += Encode(NumberText(row.Number, decimal) + QLatin1Char(' ') + row.Text);
        out += "\r\n";
    }
    return out;
}

void TMessageFile::ImportText(const QByteArray& data, bool& decimal)
{
    Rows.clear();
    decimal = true;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = Decode(line);
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        const QString numberPart = (blank < 0 ? text : text.left(blank)).trimmed().toLower();
        if (numberPart.isEmpty())
            continue;
        bool ok = false;
        int32_t number = 0;
        if (decimal) {
            number = numberPart.toInt(&ok);
            if (!ok)
                decimal = false;
        }
        if (!decimal) {
            QString digits = numberPart;
            if (digits.size() % 2)
                digits.prepend(QLatin1Char('0'));
            if (digits.size() > 8)
                continue;
            uint32_t value = 0;
            for (qsizetype i = 0; i < digits.size(); i += 2) {
                bool pairOk = false;
                const uint32_t pair = digits.mid(i, 2).toUInt(&pairOk, 16);
                value = (value << 8) | (pairOk ? pair : 0);
            }
            number = int32_t(value);
        }
        TMessageRow row;
        row.Number = number;
        row.Text = blank < 0 ? QString() : text.mid(blank + 1);
        row.Loaded = row.Text;
        row.Raw = Encode(Unescape(row.Text));
        Rows.append(row);
    }
}

int32_t TMessageFile::HighestNumber() const
{
    int32_t highest = 0;
    for (const TMessageRow& row : Rows)
        highest = std::max(highest, row.Number);
    return highest;
}

int TMessageFile::IndexOfNumber(int32_t number) const
{
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows[i].Number == number)
            return i;
    return -1;
}

} // namespace harlock
