// libgsf pulls in glib: its headers come before Qt's keywords.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include "exportkit/Halvane4XLSFile.h"

#include "exportkit/Halvane4.h"
#include "foundation/charsets/Charsets.h"
#include "platform/OnDemandLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace harlock {

namespace {

// Builds the records of an XLS workbook stream and packs the finished stream into a compound file
// through libgsf. The shared string table plans its record sizes while strings are added, so its
// byte size is known before it is written; writing must then cut the strings at exactly the
// planned places. The record writer fills one reused buffer, which keeps the bytes of the record
// before, and sends header and data to a device. The compound file copies such a device into its
// Workbook stream and is complete only after closing. Most failures are thrown as exceptions; an
// oversized hyperlink and a failed close are reported by a false result.
const char* const kWriteError = "Error writing output file";
// The two 32-bit counts that open the table, total uses and distinct strings, take 8 bytes of the
// first record.
constexpr int kSSTHeader = 8;
// The characters of a string's first piece, and of each further one.
constexpr int kFirstPieceChars = 4110;
constexpr int kPieceChars = 4111;
// Both kinds of full piece have this size: 3 + 2 * 4110 for the first, with its count and flag
// byte, and 1 + 2 * 4111 for a further one, with its flag byte alone.
constexpr int kFullPiece = 8223;

void put16(QByteArray& b, int at, uint16_t v)
{
    qToLittleEndian<uint16_t>(v, b.data() + at);
}

void put32(QByteArray& b, int at, uint32_t v)
{
    qToLittleEndian<uint32_t>(v, b.data() + at);
}

// The size field counts the data only, without these four bytes.
QByteArray recordHeader(uint16_t number, int size)
{
    QByteArray h(4, '\0');
    put16(h, 0, number);
    put16(h, 2, uint16_t(size));
    return h;
}

// Writes the low byte of each UTF-16 unit first, whatever the byte order of the machine. The
// caller must keep from + count within the text.
void appendUtf16(QByteArray& b, const QString& text, qsizetype from, qsizetype count)
{
    const qsizetype at = b.size();
    b.resize(at + 2 * count);
    char* p = b.data() + at;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t u = text.at(from + i).unicode();
        p[2 * i] = char(u & 0xFF);
        p[2 * i + 1] = char(u >> 8);
    }
}

} // namespace

// The one-byte text this gives agrees with the code page 1252 that WriteGlobalsPrefix declares for
// the workbook.
QByteArray XlsCodePageBytes(const QString& text)
{
    constexpr int kWindowsLatin1 = 1252;
    return EncodeText(text, CodePageCharsetType(kWindowsLatin1));
}

// Replaces forbidden and control characters, cuts to 31 characters, and then looks for a free
// name. The result is not added to the taken list, so the caller must do that before asking for
// the next title.
QString XlsSheetTitle(const QString& title, int number, const std::vector<QString>& taken)
{
    constexpr int kMaxTitle = 31;
    QString t = title;
    for (QChar& ch : t)
        if (QStringLiteral(":\\/?*[]").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    t = t.left(kMaxTitle);
    // A title of nothing but blanks gets a numbered name, which still has to pass the check
    // against the taken ones.
    if (t.trimmed().isEmpty())
        t = QStringLiteral("Sheet%1").arg(number);
    // Titles that differ only in case count as the same, since a workbook cannot hold both.
    auto isTaken = [&](const QString& name) {
        for (const QString& other : taken)
            if (other.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!isTaken(t))
        return t;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The suffix goes inside the limit: a taken title of 31 characters keeps 27 of them before
        // " (2)" and 26 before " (10)". The taken list is finite, so the loop ends.
        const QString candidate = t.left(kMaxTitle - suffix.size()) + suffix;
        if (!isTaken(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------- shared strings

void TxlsSST::Clear()
{
    FTotal = 0;
    FOrdered.clear();
    FIndex.clear();
    FSizes.clear();
    // The first record is never empty: it starts with the room for the counts already used.
    FCurrent = kSSTHeader;
    FClosed = false;
}

// Returns the position of the string in the table, the index that a label cell stores. A repeated
// string raises the total but gets its old index and adds nothing to the plan. For a new one, the
// record sizes are planned by the same rules as Write uses to emit them, so the two must be
// changed together.
int TxlsSST::AddString(const QString& source)
{
    QString text = source;
    // The pair must go first: replacing single carriage returns before it would turn one line
    // break into two.
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    // The cut comes before the lookup, so two long strings that differ only beyond the limit share
    // one entry. The exception leaves the counts and the plan as they were.
    if (text.size() > kXlsMaxString) {
        if (!FTruncate)
            throw ExlsFileError(QStringLiteral("String too large!"));
        text.truncate(kXlsMaxString);
    }
    ++FTotal;
    const auto found = FIndex.constFind(text);
    if (found != FIndex.constEnd())
        return found.value();
    if (FClosed) {
        // Strings after the table was written: plan again from its last record.
        FSizes.pop_back();
        // FCurrent still holds the fill of the record that was taken back, so planning goes on as
        // if it had never been closed.
        FClosed = false;
    }
    const int index = int(FOrdered.size());
    FOrdered.push_back(text);
    FIndex.insert(text, index);
    // Two bytes of length, one flag byte, and two bytes for each character.
    int n = 3 + 2 * int(text.size());
    // A string that does not fit in the rest of a record starts a new one, even if part of it
    // would fit. Only a string longer than a whole record is split.
    if (FCurrent + n > kXlsRecordSize) {
        FSizes.push_back(FCurrent);
        FCurrent = 0;
    }
    if (n > kXlsRecordSize) {
        FSizes.push_back(kFullPiece);
        // The added byte is the flag that each further piece repeats. For 5000 characters n is
        // 10003; after a full piece of 8223 it becomes 1781, which is 1 + 2 * 890 for the
        // characters left over from 4110.
        n = n + 1 - kFullPiece;
        while (n > kXlsRecordSize) {
            FSizes.push_back(kFullPiece);
            n = n + 1 - kFullPiece;
        }
    }
    FCurrent += n;
    return index;
}

// Puts the size of the last, partly filled record into the plan. It runs at most once until
// AddString reopens the plan, so the sizes can be asked for repeatedly without a double entry.
void TxlsSST::CloseRecord() const
{
    if (!FClosed) {
        FSizes.push_back(FCurrent);
        FClosed = true;
    }
}

// The reference shows the live plan: a string added later changes its contents.
const std::vector<int>& TxlsSST::RecordSizes() const
{
    CloseRecord();
    return FSizes;
}

// Counts four header bytes for each record besides its data. A cleared table with no strings gives
// 12: one header and the two counts.
int64_t TxlsSST::ByteSize() const
{
    CloseRecord();
    int64_t size = 0;
    for (int s : FSizes)
        size += 4 + s;
    return size;
}

// An estimate, not a measurement: the characters, plus a fixed allowance for each string's handles
// and bookkeeping.
int64_t TxlsSST::MemorySize() const
{
    int64_t size = 0;
    for (const QString& s : FOrdered)
        size += 2 * s.size() + int64_t(sizeof(QString)) * 3 + 16;
    return size;
}

// Passes the table to the sink one record at a time, header included, so the pieces can go
// straight to WriteRaw. A header is written before its strings and takes its size from the plan;
// the loop below must therefore break records where AddString did, or the sizes would not match
// the data.
void TxlsSST::Write(const std::function<void(const QByteArray&)>& sink) const
{
    CloseRecord();
    size_t next = 0;
    QByteArray chunk;
    chunk.reserve(kXlsRecordSize + 4);
    auto flush = [&] {
        if (!chunk.isEmpty())
            sink(chunk);
        chunk.clear();
    };
    chunk += recordHeader(biffSST, FSizes[next++]);
    QByteArray counts(8, '\0');
    // The total is held at the largest 32-bit value instead of wrapping round.
    put32(counts, 0, uint32_t(std::min<int64_t>(FTotal, UINT32_MAX)));
    put32(counts, 4, uint32_t(FOrdered.size()));
    chunk += counts;
    int fill = kSSTHeader;
    // Hands over the finished record and opens the next with its planned size. The fill starts at
    // 0, as a continuation has no counts.
    auto startContinue = [&] {
        flush();
        chunk += recordHeader(biffContinue, next < FSizes.size() ? FSizes[next] : 0);
        ++next;
        fill = 0;
    };
    auto putString = [&](const QString& s) {
        QByteArray h(3, '\0');
        put16(h, 0, uint16_t(s.size()));
        // The flag says that the characters take two bytes each.
        h[2] = 1;
        chunk += h;
        appendUtf16(chunk, s, 0, s.size());
    };
    for (const QString& s : FOrdered) {
        const int n = 3 + 2 * int(s.size());
        if (fill + n <= kXlsRecordSize) {
            putString(s);
            fill += n;
            continue;
        }
        // From here on the string needs a new record, whether it fits there whole or has to be
        // split.
        startContinue();
        if (n <= kXlsRecordSize) {
            putString(s);
            fill = n;
            continue;
        }
        QByteArray h(3, '\0');
        // The full length stands only in the first piece; the continuations carry just a flag byte
        // and characters.
        put16(h, 0, uint16_t(s.size()));
        h[2] = 1;
        chunk += h;
        appendUtf16(chunk, s, 0, kFirstPieceChars);
        qsizetype at = kFirstPieceChars;
        while (at < s.size()) {
            startContinue();
            const qsizetype count = std::min<qsizetype>(kPieceChars, s.size() - at);
            chunk += char(1);
            appendUtf16(chunk, s, at, count);
            at += count;
            // The last piece leaves its record open, so the next string may follow in it. Only the
            // value of the final round counts: 1781 for a string of 5000 characters.
            fill = 1 + 2 * int(count);
        }
    }
    flush();
}

// ---------------------------------------------------------------- records

TxlsRecordWriter::TxlsRecordWriter(QIODevice* device)
    : FDevice(device), FBuffer(kHeader + kXlsRecordSize, 0)
{
}

qint64 TxlsRecordWriter::Pos() const
{
    return FDevice->pos();
}

// Offsets count from the start of the data, behind the record header. Nothing here checks them, so
// callers must bound their data before filling the buffer.
void TxlsRecordWriter::Put16(int at, uint16_t v)
{
    qToLittleEndian<uint16_t>(v, FBuffer.data() + kHeader + at);
}

void TxlsRecordWriter::Put32(int at, uint32_t v)
{
    qToLittleEndian<uint32_t>(v, FBuffer.data() + kHeader + at);
}

// Sends the header and the first size bytes of the buffer in one write; a short write counts as an
// error too. The buffer is not cleared afterwards, so each method must set or zero every byte it
// includes in the size.
void TxlsRecordWriter::WriteRecord(uint16_t number, int size)
{
    if (size < 0 || size > kXlsRecordSize)
        throw EHalvaneError(QString::fromLatin1(kWriteError));
    qToLittleEndian<uint16_t>(number, FBuffer.data());
    qToLittleEndian<uint16_t>(uint16_t(size), FBuffer.data() + 2);
    if (FDevice->write(reinterpret_cast<const char*>(FBuffer.data()), kHeader + size) !=
        kHeader + size)
        throw EHalvaneError(WriteErrorText(FDevice));
}

void TxlsRecordWriter::WriteWordRecord(uint16_t number, uint16_t value)
{
    Put16(0, value);
    WriteRecord(number, 2);
}

// Adds no header: the bytes must already be complete records, such as those TxlsSST::Write
// delivers.
void TxlsRecordWriter::WriteRaw(const QByteArray& bytes)
{
    if (FDevice->write(bytes) != bytes.size())
        throw EHalvaneError(QString::fromLatin1(kWriteError));
}

void TxlsRecordWriter::WriteBOF(TxlsBOFKind kind)
{
    Put16(0, 0x0600);
    Put16(2, kind);
    Put16(4, 0x0DBB);
    Put16(6, 0x07CC);
    Put32(8, 0);
    Put32(12, 0x00000206);
    WriteRecord(biffBOF, 16);
}

void TxlsRecordWriter::WriteWriteAccess(const QString& text)
{
    constexpr int kSize = 112;
    // The length and flag take 3 of the 112 bytes, which leaves 109 for the text.
    const QByteArray bytes = XlsCodePageBytes(text).left(kSize - 3);
    // The record has a fixed size, so the rest behind the text must be blanks, not remains of an
    // earlier record. The fill has to come before the fields.
    std::memset(Buffer(), 0x20, kSize);
    Put16(0, uint16_t(bytes.size()));
    Buffer()[2] = 0;
    std::memcpy(Buffer() + 3, bytes.constData(), size_t(bytes.size()));
    WriteRecord(biffWriteAccess, kSize);
}

void TxlsRecordWriter::WriteWindow1()
{
    const uint16_t values[] = {120, 120, 23820, 15720, 0x0038, 0, 0, 1, 600};
    for (int i = 0; i < 9; ++i)
        Put16(2 * i, values[i]);
    WriteRecord(biffWindow1, 18);
}

void TxlsRecordWriter::WriteDelta()
{
    const double delta = 0.001;
    qToLittleEndian<double>(delta, Buffer());
    WriteRecord(biffDelta, 8);
}

void TxlsRecordWriter::WriteGuts()
{
    std::memset(Buffer(), 0, 8);
    WriteRecord(biffGuts, 8);
}

void TxlsRecordWriter::WriteDefaultRowHeight(double points)
{
    Put16(0, 1);
    // The height is stored in twentieths of a point: 12.75 points become 255.
    Put16(2, uint16_t(std::lround(points * 20)));
    WriteRecord(biffDefaultRowHeight, 4);
}

void TxlsRecordWriter::WriteHeaderFooterText(uint16_t number, const QString& text)
{
    // An empty text still writes its record, with no data at all.
    if (text.isEmpty()) {
        WriteRecord(number, 0);
        return;
    }
    const QByteArray bytes = XlsCodePageBytes(text.left(kXlsMaxHeaderFooter));
    Put16(0, uint16_t(bytes.size()));
    Buffer()[2] = 0;
    std::memcpy(Buffer() + 3, bytes.constData(), size_t(bytes.size()));
    WriteRecord(number, 3 + int(bytes.size()));
}

// The first and last column are the same, so each record describes a single column.
void TxlsRecordWriter::WriteColumnInfo(int column, uint16_t width)
{
    Put16(0, uint16_t(column));
    Put16(2, uint16_t(column));
    Put16(4, width);
    Put16(6, 15);
    Put16(8, 0);
    Buffer()[10] = 0;
    WriteRecord(biffColInfo, 11);
}

void TxlsRecordWriter::WriteLabelSST(int row, int col, int index, int xf)
{
    Put16(0, uint16_t(row));
    Put16(2, uint16_t(col));
    Put16(4, uint16_t(xf));
    Put32(6, uint32_t(index));
    WriteRecord(biffLabelSST, 10);
}

void TxlsRecordWriter::WriteNumber(int row, int col, double value, int xf)
{
    Put16(0, uint16_t(row));
    Put16(2, uint16_t(col));
    Put16(4, uint16_t(xf));
    // Offset 6 is not aligned for a double; the conversion writes to any address, which a plain
    // assignment through a double pointer must not do.
    qToLittleEndian<double>(value, Buffer() + 6);
    WriteRecord(biffNumber, 14);
}

void TxlsRecordWriter::WriteBoolErr(int row, int col, bool value, int xf)
{
    Put16(0, uint16_t(row));
    Put16(2, uint16_t(col));
    Put16(4, uint16_t(xf));
    Buffer()[6] = value ? 1 : 0;
    Buffer()[7] = 0;
    WriteRecord(biffBoolErr, 8);
}

void TxlsRecordWriter::WriteBlank(int row, int col, int xf)
{
    Put16(0, uint16_t(row));
    Put16(2, uint16_t(col));
    Put16(4, uint16_t(xf));
    WriteRecord(biffBlank, 6);
}

// Writes a cell that calls one function on one cell range. The 13 bytes of expression from offset
// 22 are nine for the range and four for the call with its argument count of 1. The columns are
// stored in one byte each, so they must lie between 0 and 255. No result is computed here: the
// bytes from 6 to 13 stay zero.
void TxlsRecordWriter::WriteFormula(int row, int col, int firstRow, int lastRow, int firstCol,
                                    int lastCol, uint16_t function, int xf)
{
    std::memset(Buffer(), 0, 35);
    Put16(0, uint16_t(row));
    Put16(2, uint16_t(col));
    Put16(4, uint16_t(xf));
    Put16(14, 0x0002);
    Put16(20, 13);
    Buffer()[22] = 0x25;
    Put16(23, uint16_t(firstRow));
    Put16(25, uint16_t(lastRow));
    Buffer()[27] = uint8_t(firstCol);
    Buffer()[28] = 0xC0;
    Buffer()[29] = uint8_t(lastCol);
    Buffer()[30] = 0xC0;
    Buffer()[31] = 0x42;
    Buffer()[32] = 1;
    Put16(33, function);
    WriteRecord(biffFormula, 35);
}

// Spreads the ranges over as many records as needed, each with its own count. An empty list writes
// nothing.
void TxlsRecordWriter::WriteMergedCells(const std::vector<TRange>& ranges)
{
    for (size_t at = 0; at < ranges.size(); at += kXlsMaxMergedPerRecord) {
        const size_t count = std::min<size_t>(kXlsMaxMergedPerRecord, ranges.size() - at);
        Put16(0, uint16_t(count));
        for (size_t i = 0; i < count; ++i) {
            const TRange& r = ranges[at + i];
            // Behind the 2-byte count each range takes 8 bytes: the first starts at 2, the second
            // at 10.
            const int o = 2 + 8 * int(i);
            Put16(o, uint16_t(r.FirstRow));
            Put16(o + 2, uint16_t(r.LastRow));
            Put16(o + 4, uint16_t(r.FirstCol));
            Put16(o + 6, uint16_t(r.LastCol));
        }
        WriteRecord(biffMergedCells, 2 + 8 * int(count));
    }
}

namespace {

// The binary form of the class ids a link record names.
const uint8_t kStdLinkClass[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                   0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const uint8_t kURLMonikerClass[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                      0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const uint8_t kFileMonikerClass[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kLinkFlags = 0x17; // moniker, absolute, site gave the display name, display name
constexpr uint16_t kFileEndServer = 0xFFFF;
constexpr uint16_t kFileVersion = 0xDEAD;
constexpr int kFileReserved = 20;
constexpr uint16_t kFileKeyValue = 3;
constexpr int kBitmapHeader = 20;
constexpr int kBitmapFirstChunk = 8200;
constexpr int kBitmapContinueChunk = 8212;

} // namespace

// Writes a link for one cell, to a file path or to an address. Returns false, with nothing
// written, if the texts do not fit in one record, so the caller must handle that case.
bool TxlsRecordWriter::WriteHyperlink(int row, int col, bool fileLink, const QString& title,
                                      const QString& target)
{
    // The bytes besides the characters, text terminators included; they must follow every change
    // to the layout below. A title of 4 and an address of 20 characters give 60 + 8 + 40 = 108.
    const qsizetype fixed = fileLink ? 95 : 60;
    const qsizetype size = fixed + 2 * title.size() + 2 * target.size();
    if (size > kXlsRecordSize)
        return false;
    uint8_t* d = Buffer();
    // Zeroing first matters for the reserved bytes of a file link, which are skipped and not
    // written.
    std::memset(d, 0, size_t(size));
    int at = 0;
    auto put16 = [&](uint16_t v) {
        Put16(at, v);
        at += 2;
    };
    auto put32 = [&](uint32_t v) {
        Put32(at, v);
        at += 4;
    };
    auto putBytes = [&](const uint8_t* bytes, int n) {
        std::memcpy(d + at, bytes, size_t(n));
        at += n;
    };
    auto putText = [&](const QString& text, bool terminated) {
        for (const QChar c : text)
            put16(c.unicode());
        if (terminated)
            put16(0);
    };
    put16(uint16_t(row));
    put16(uint16_t(row));
    put16(uint16_t(col));
    put16(uint16_t(col));
    putBytes(kStdLinkClass, 16);
    put32(2);
    put32(kLinkFlags);
    // The title's length is in characters and includes the terminating zero; the address length
    // below includes it as well, but is in bytes.
    put32(uint32_t(title.size() + 1));
    putText(title, true);
    if (!fileLink) {
        putBytes(kURLMonikerClass, 16);
        put32(uint32_t(2 * (target.size() + 1)));
        putText(target, true);
    } else {
        putBytes(kFileMonikerClass, 16);
        put16(0);
        // No short form of a path here: an empty one and its zero byte.
        put32(1);
        d[at++] = 0;
        put16(kFileEndServer);
        put16(kFileVersion);
        at += kFileReserved;
        // The outer length covers what follows it: the 4-byte inner length, the 2-byte key and the
        // path. The path has no terminator, so neither length counts one.
        put32(uint32_t(6 + 2 * target.size()));
        put32(uint32_t(2 * target.size()));
        put16(kFileKeyValue);
        putText(target, false);
    }
    WriteRecord(biffHLink, at);
    return true;
}

void TxlsRecordWriter::WriteHyperlinkTooltip(int row, int col, const QString& tip)
{
    // Ten bytes of fields before the text and two for the terminating zero. A longer tip is cut so
    // that the record holds both.
    constexpr int kFixed = 12;
    const QString text = tip.left((kXlsRecordSize - kFixed) / 2);
    Put16(0, biffHLinkTooltip);
    Put16(2, uint16_t(row));
    Put16(4, uint16_t(row));
    Put16(6, uint16_t(col));
    Put16(8, uint16_t(col));
    int at = 10;
    for (const QChar c : text) {
        Put16(at, c.unicode());
        at += 2;
    }
    Put16(at, 0);
    WriteRecord(biffHLinkTooltip, at + 2);
}

// Writes a 24-bit bitmap, continued over further records if it is large. The pixel bytes are
// copied as they are, so the caller must deliver them in the row layout of the bitmap format.
void TxlsRecordWriter::WriteBackground(int width, int height, const QByteArray& pixels)
{
    const int total = int(pixels.size());
    // For 20000 bytes of pixels the records carry 8200, 8212 and 3588 of them.
    const int first = total + kBitmapHeader > kXlsRecordSize - 4 ? kBitmapFirstChunk : total;
    Put16(0, 9);
    Put16(2, 1);
    // This length covers the 12-byte bitmap header that starts at offset 8 and the pixels after
    // it.
    Put32(4, uint32_t(total + 12));
    Put32(8, 12);
    Put16(12, uint16_t(width));
    Put16(14, uint16_t(height));
    Put16(16, 1);
    Put16(18, 24);
    std::memcpy(Buffer() + kBitmapHeader, pixels.constData(), size_t(first));
    WriteRecord(biffBitmap, kBitmapHeader + first);
    for (int at = first; at < total; at += kBitmapContinueChunk) {
        const int n = std::min(kBitmapContinueChunk, total - at);
        std::memcpy(Buffer(), pixels.constData() + at, size_t(n));
        WriteRecord(biffContinue, n);
    }
}

void TxlsRecordWriter::WriteData(uint16_t number, const QByteArray& data)
{
    // The check must come before the copy, because the buffer has room for one record only.
    // WriteRecord would notice the size too late.
    if (data.size() > kXlsRecordSize)
        throw EHalvaneError(QString::fromLatin1(kWriteError));
    std::memcpy(Buffer(), data.constData(), size_t(data.size()));
    WriteRecord(number, int(data.size()));
}

void TxlsRecordWriter::WriteContinued(uint16_t number, const QByteArray& data)
{
    qsizetype at = 0;
    // The body runs once even without data, so an empty block still writes its record. Only the
    // first piece has the given number; the rest are continuations.
    do {
        const qsizetype n = std::min<qsizetype>(kXlsContinueData, data.size() - at);
        WriteData(at == 0 ? number : uint16_t(biffContinue), data.mid(at, n));
        at += n;
    } while (at < data.size());
}

void TxlsRecordWriter::WriteObj(TObjKind kind, int id)
{
    // Common object data, then the kind's sub-records and the end marker.
    const int size = kind == okComment ? 30 : kind == okPicture ? 34 : 26;
    std::memset(Buffer(), 0, size_t(size));
    Put16(0, 0x0015);
    Put16(2, 0x0012);
    Put16(4, kind);
    Put16(6, uint16_t(id));
    Put16(8, 0x0011);
    if (kind == okComment) {
        Put16(22, 0x000D);
    } else if (kind == okPicture) {
        Put16(22, 0x0007);
        Put16(26, 0x0008);
    }
    WriteRecord(biffObj, size);
}

// Opens a text object; WriteTextObjectText and then WriteTextObjectRuns must follow. The length
// has to be the character count of that text, since the reader uses it to take the continuation
// apart.
void TxlsRecordWriter::WriteTextObject(uint16_t options, uint16_t rotation, int length)
{
    // Must equal the size of the record that WriteTextObjectRuns writes.
    constexpr uint16_t kRunsLength = 16;
    std::memset(Buffer(), 0, 18);
    Put16(0, options);
    Put16(2, rotation);
    Put16(10, uint16_t(length));
    Put16(12, kRunsLength);
    WriteRecord(biffTxo, 18);
}

void TxlsRecordWriter::WriteTextObjectText(const QString& text)
{
    constexpr int kChars = (kXlsRecordSize - 1) / 2;
    for (qsizetype at = 0; at < text.size(); at += kChars) {
        const qsizetype n = std::min<qsizetype>(kChars, text.size() - at);
        // Each continuation repeats the flag for two-byte characters, which is why the characters
        // start at the odd offset 1. An empty text writes no record.
        Buffer()[0] = 1;
        for (qsizetype i = 0; i < n; ++i)
            Put16(1 + 2 * int(i), text.at(at + i).unicode());
        WriteRecord(biffContinue, 1 + 2 * int(n));
    }
}

// Two entries of 8 bytes: the first gives the font from character 0, the second stands at the
// text's length and ends the run.
void TxlsRecordWriter::WriteTextObjectRuns(int length, int font)
{
    std::memset(Buffer(), 0, 16);
    Put16(2, uint16_t(font));
    Put16(8, uint16_t(length));
    WriteRecord(biffContinue, 16);
}

// The object id ties the note to the object record written with the same id.
void TxlsRecordWriter::WriteNote(int row, int col, int objectId)
{
    Put16(0, uint16_t(row));
    Put16(2, uint16_t(col));
    Put16(4, 0);
    Put16(6, uint16_t(objectId));
    // An empty author (count, flags) and the closing byte: readers require the author.
    Put16(8, 0);
    Buffer()[10] = 0;
    Buffer()[11] = 0;
    WriteRecord(biffNote, 12);
}

void TxlsRecordWriter::WriteWindow2(bool selected)
{
    std::memset(Buffer(), 0, 18);
    // The two values differ only in the bit 0x0200, which marks the selected sheet.
    Put16(0, selected ? 0x06B6 : 0x04B6);
    WriteRecord(biffWindow2, 18);
}

void TxlsRecordWriter::WriteSelection()
{
    std::memset(Buffer(), 0, 16);
    Buffer()[0] = 3;
    Put16(7, 1);
    WriteRecord(biffSelection, 16);
}

// The ends are exclusive: used rows 0 to 9 are given as 0 and 10. The bytes are built apart from
// the record buffer, so a call does not disturb a record being filled.
QByteArray TxlsRecordWriter::DimensionsData(uint32_t firstRow, uint32_t lastRowPlus1,
                                            uint16_t firstCol, uint16_t lastColPlus1)
{
    QByteArray b(14, '\0');
    put32(b, 0, firstRow);
    put32(b, 4, lastRowPlus1);
    put16(b, 8, firstCol);
    put16(b, 10, lastColPlus1);
    return b;
}

void TxlsRecordWriter::WriteDimensions(uint32_t firstRow, uint32_t lastRowPlus1, uint16_t firstCol,
                                       uint16_t lastColPlus1)
{
    const QByteArray b = DimensionsData(firstRow, lastRowPlus1, firstCol, lastColPlus1);
    std::memcpy(Buffer(), b.constData(), 14);
    WriteRecord(biffDimensions, 14);
}

void TxlsRecordWriter::WriteBoundSheet(const QString& title)
{
    // The title's length is stored in one byte, hence the cut at 255.
    const QString t = title.left(255);
    // The field for the sheet's position in the stream, written as 0 because that position is not
    // known here.
    Put32(0, 0);
    Buffer()[4] = 0;
    Buffer()[5] = 0;
    Buffer()[6] = uint8_t(t.size());
    Buffer()[7] = 1;
    for (qsizetype i = 0; i < t.size(); ++i)
        Put16(8 + 2 * int(i), t.at(i).unicode());
    WriteRecord(biffBoundSheet, 8 + 2 * int(t.size()));
}

void TxlsRecordWriter::WriteSupBookInternal(int sheets)
{
    constexpr uint16_t kOwnWorkbook = 0x0401;
    Put16(0, uint16_t(sheets));
    Put16(2, kOwnWorkbook);
    WriteRecord(biffSupBook, 4);
}

// Entry i names sheet i as both first and last sheet, so a reference number equals a sheet number.
// The entries point to book 0, the workbook's own from WriteSupBookInternal. Three sheets take 2 +
// 18 = 20 bytes; a count beyond one record is cut.
void TxlsRecordWriter::WriteExternSheet(int sheets)
{
    constexpr int kEntry = 6;
    const int k = std::clamp(sheets, 0, (kXlsRecordSize - 2) / kEntry);
    Put16(0, uint16_t(k));
    for (int i = 0; i < k; ++i) {
        Put16(2 + kEntry * i, 0);
        Put16(4 + kEntry * i, uint16_t(i));
        Put16(6 + kEntry * i, uint16_t(i));
    }
    WriteRecord(biffExternSheet, 2 + kEntry * k);
}

// The records that open the workbook stream, in a fixed order; the BOF must come first.
void TxlsRecordWriter::WriteGlobalsPrefix(const QString& writeAccess)
{
    WriteBOF(bofGlobals);
    WriteWriteAccess(writeAccess);
    WriteWordRecord(biffCodePage, 1252);
    WriteWordRecord(biffDSF, 0);
    WriteWordRecord(biffFnGroupCount, 14);
    for (uint16_t n :
         {biffWindowProtect, biffProtect, biffPassword, biffProt4Rev, biffProt4RevPass})
        WriteWordRecord(n, 0);
    WriteWindow1();
    for (uint16_t n : {biffBackup, biffHideObj, biffDateMode})
        WriteWordRecord(n, 0);
    WriteWordRecord(biffPrecision, 1);
    WriteWordRecord(biffRefreshAll, 0);
    WriteWordRecord(biffBookBool, 0);
}

// ---------------------------------------------------------------- compound file

namespace {

// The entries of libgsf (and of the GLib libraries it loads) the compound file calls.
#define HARLOCK_GSF_ENTRIES(X)                                                                     \
    X(gsf_init)                                                                                    \
    X(gsf_output_stdio_new)                                                                        \
    X(gsf_outfile_msole_new)                                                                       \
    X(gsf_outfile_new_child)                                                                       \
    X(gsf_output_write)                                                                            \
    X(gsf_output_close)                                                                            \
    X(gsf_output_is_closed)                                                                        \
    X(gsf_output_error)                                                                            \
    X(g_object_unref)                                                                              \
    X(g_error_free)

// One function pointer for each name in the list above, so a new libgsf call needs its name added
// there. Error stays empty if the library could be bound.
struct TGsfEntries {
    HARLOCK_GSF_ENTRIES(HARLOCK_ON_DEMAND_POINTER)
    QString Error;
};

// libgsf, opened and set up with the first compound file: linked to the program, it and what it
// loads (GIO, libmount, SELinux) were loaded and bound at every start.
const TGsfEntries& GsfEntries()
{
    return BindOnDemand<TGsfEntries>(HARLOCK_GSF_LIBRARY,
                                     [](TOnDemandLibrary& library, TGsfEntries& e) {
                                         // The library is initialised only when binding succeeded,
                                         // since its entry pointer may not be usable otherwise.
                                         // This has to happen before any other call into it.
                                         HARLOCK_GSF_ENTRIES(HARLOCK_ON_DEMAND_BIND)
                                         if (library.Error().isEmpty())
                                             e.gsf_init();
                                     });
}

// A compound file's storage is an output: its first member (the GObject way of deriving).
GsfOutput* AsOutput(GsfOutfile* outfile)
{
    return reinterpret_cast<GsfOutput*>(outfile);
}

} // namespace

// Three layers, each built on the one before: the file, the compound storage in it, and the
// workbook stream in the storage. Each pointer holds a reference that Close gives back, and is
// null while nothing is open.
struct TxlsCompoundFile::TImpl {
    GsfOutput* Sink = nullptr;
    GsfOutfile* Storage = nullptr;
    GsfOutput* Stream = nullptr;
    QString Error;

    // Keeps the first message only, as later errors tend to follow from it. A null output is
    // accepted. It must run before the output is released, because the message belongs to it.
    void Remember(GsfOutput* output)
    {
        if (const GError* e = output ? GsfEntries().gsf_output_error(output) : nullptr;
            e && e->message && Error.isEmpty())
            Error = QString::fromUtf8(e->message);
    }
};

QString TxlsCompoundFile::ErrorText() const
{
    return FImpl->Error;
}

TxlsCompoundFile::TxlsCompoundFile() : FImpl(std::make_unique<TImpl>()) {}

// The result of closing is lost here, so a caller who needs to know whether the file is complete
// must call Close itself. With nothing open, this does not load the library.
TxlsCompoundFile::~TxlsCompoundFile()
{
    Close();
}

bool TxlsCompoundFile::IsOpen() const
{
    return FImpl->Stream;
}

// Closes a file still open, then builds the three layers. Each step runs only if the one before
// gave an object, so a single check of the stream at the end covers them all.
void TxlsCompoundFile::Create(const QString& fileName)
{
    const TGsfEntries& gsf = GsfEntries();
    if (!gsf.Error.isEmpty())
        throw EHalvaneError(QStringLiteral("Cannot create file %1: %2")
                                .arg(QDir::toNativeSeparators(fileName), gsf.Error));
    Close();
    // The library writes a new file and renames it over the old one: a read-only file
    // would be replaced although it refuses writing.
    const QFileInfo existing(fileName);
    if (existing.exists() &&
        (!existing.isFile() || !(existing.permissions() & QFileDevice::WriteOwner)))
        throw EHalvaneError(
            QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(fileName)));
    GError* error = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    FImpl->Sink = gsf.gsf_output_stdio_new(path.constData(), &error);
    // The error object belongs to the caller and must be freed; only its presence matters, since
    // the missing sink already leads to the exception below.
    if (error)
        gsf.g_error_free(error);
    if (FImpl->Sink)
        FImpl->Storage = gsf.gsf_outfile_msole_new(FImpl->Sink);
    // Spreadsheet programs look for the stream under this exact name. FALSE asks for a stream and
    // not for a folder.
    if (FImpl->Storage)
        FImpl->Stream = gsf.gsf_outfile_new_child(FImpl->Storage, "Workbook", FALSE);
    if (!FImpl->Stream) {
        // Releases whatever layers were made before the failure, so that the object can be used
        // again.
        Close();
        throw EHalvaneError(
            QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(fileName)));
    }
}

void TxlsCompoundFile::Write(const char* data, qint64 size)
{
    // Also keeps a negative size from turning into a huge one in the conversion to size_t.
    if (size <= 0)
        return;
    if (!FImpl->Stream || !GsfEntries().gsf_output_write(FImpl->Stream, size_t(size),
                                                         reinterpret_cast<const guint8*>(data))) {
        // The stream is asked before the file under it, so its message wins if both have one.
        FImpl->Remember(FImpl->Stream);
        FImpl->Remember(FImpl->Sink);
        throw EHalvaneError(FImpl->Error.isEmpty() ? QString::fromLatin1(kWriteError)
                                                   : QString::fromLatin1(kWriteError) +
                                                         QStringLiteral(": ") + FImpl->Error);
    }
}

void TxlsCompoundFile::CopyFrom(QIODevice* device)
{
    constexpr qint64 kChunk = 1 << 16;
    // The whole device is copied, wherever its position was; afterwards it stands at the end.
    device->seek(0);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    while (true) {
        const qint64 n = device->read(chunk.data(), kChunk);
        if (n < 0)
            throw EHalvaneError(QString::fromLatin1(kWriteError));
        if (n == 0)
            break;
        Write(chunk.constData(), n);
    }
}

// Closes from the inside out: the stream, the storage, then the file. The storage still writes its
// own structures when it closes, so the file under it must be open until then. Returns false if
// any step failed, but releases all three. A second call finds only null pointers and returns
// true.
bool TxlsCompoundFile::Close()
{
    bool ok = true;
    if (FImpl->Stream) {
        // The call stands before "&& ok" so that it runs even after an earlier failure.
        ok = GsfEntries().gsf_output_close(FImpl->Stream) && ok;
        FImpl->Remember(FImpl->Stream);
        GsfEntries().g_object_unref(FImpl->Stream);
        FImpl->Stream = nullptr;
    }
    if (FImpl->Storage) {
        ok = GsfEntries().gsf_output_close(AsOutput(FImpl->Storage)) && ok;
        FImpl->Remember(AsOutput(FImpl->Storage));
        GsfEntries().g_object_unref(FImpl->Storage);
        FImpl->Storage = nullptr;
    }
    if (FImpl->Sink) {
        // Closing the storage may have closed the file already, so it is closed here only if still
        // open.
        if (!GsfEntries().gsf_output_is_closed(FImpl->Sink))
            ok = GsfEntries().gsf_output_close(FImpl->Sink) && ok;
        FImpl->Remember(FImpl->Sink);
        GsfEntries().g_object_unref(FImpl->Sink);
        FImpl->Sink = nullptr;
    }
    return ok;
}

} // namespace harlock
