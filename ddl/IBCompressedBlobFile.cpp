/*
 * Stores BLOB, array and byte values in a file beside InterBase/Firebird data scripts and reads
 * them back, with a text reference giving each value's letter, offset, size and an extra number.
 * When writing, WriteBlob picks a writer by value kind; the writer notes the stream position,
 * sends the value through Append and builds the reference from that position and the byte count.
 * When reading, ReadParamValue parses the name, ReadValue maps just those bytes and inflates them
 * if the file is compressed, and the parameter gets bytes or an array. Arrays have two record
 * layouts, of which the descriptor one is only decoded here.
 */
#include "ddl/IBCompressedBlobFile.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/CompressedFileStream.h"
#include "sqlparse/script/BaseScript.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harlock {

namespace {

// One text for a malformed record, shared by the reader, the bounds check and both decoders;
// exceeding the memory limit has its own message.
const char kInvalidStream[] = "Invalid stream data!";

// Little-endian writer and reader of the array records.
class TRecordWriter {
public:
    // The width in the record is that of T, so callers name the type explicitly: Put<int16_t> adds
    // two bytes whatever the argument was before conversion.
    template <class T> void Put(T value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        FData.append(bytes, qsizetype(sizeof(T)));
    }
    void PutRaw(const void* data, qsizetype size)
    {
        FData.append(static_cast<const char*>(data), size);
    }
    QByteArray& Data() { return FData; }

private:
    QByteArray FData;
};

// Walks a record from front to back and throws instead of reading past its end. It keeps a
// reference to the bytes, so the record must outlive the reader.
class TRecordReader {
public:
    explicit TRecordReader(const QByteArray& data) : FData(data) {}
    template <class T> T Get()
    {
        T value;
        Read(&value, qsizetype(sizeof(T)));
        return value;
    }
    void Read(void* buffer, qsizetype size)
    {
        // The size is compared with what is left rather than added to FPos, so a huge size cannot
        // overflow the sum. Nothing is copied and FPos stays put when this throws.
        if (size < 0 || FData.size() - FPos < size)
            throw EBlobFileError(QString::fromLatin1(kInvalidStream));
        std::memcpy(buffer, FData.constData() + FPos, size_t(size));
        FPos += size;
    }
    // Lets the decoders compare a count from the record with the bytes left before they allocate
    // for it.
    qsizetype Remaining() const { return FData.size() - FPos; }

private:
    const QByteArray& FData;
    qsizetype FPos = 0;
};

// The value stored in the bytes at data, in the records' byte order.
template <class T> T ValueAt(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Multiplies the spans of all dimensions, both bounds included: (0,2) and (1,4) give 3 * 4 = 12.
// No dimensions, or a high bound below its low one, give 0, which the decoders treat as an array
// without elements.
uint64_t ElementCount(const std::vector<std::pair<int32_t, int32_t>>& bounds)
{
    if (bounds.empty())
        return 0;
    uint64_t count = 1;
    for (const auto& b : bounds) {
        if (b.second < b.first)
            return 0;
        // The subtraction is done in 64 bits because a span of 32-bit bounds can reach 2^32.
        // Checking the product after each step keeps it from wrapping: at most 2^31 times 2^32
        // still fits in 64 bits.
        count *= uint64_t(int64_t(b.second) - b.first + 1);
        if (count > (uint64_t(1) << 31))
            throw EBlobFileError(QString::fromLatin1(kInvalidStream));
    }
    return count;
}

// The memory a decoded array takes grows with its elements (a QVariant each, a text
// its characters besides), far above the bytes of a record: a compressed file of a
// few hundred kilobytes can inflate into hundreds of millions of one-byte elements.
// The decoded value is refused once it would take more than the limit.
void CheckDecodedSize(uint64_t bytes, uint64_t limit)
{
    if (bytes > limit)
        throw EBlobFileError(
            QStringLiteral("The array value takes more than %1 bytes of memory once read.")
                .arg(limit));
}

// Memory of one text element of the given length, its QVariant aside.
uint64_t TextElementSize(uint64_t chars)
{
    // Two bytes for each UTF-16 unit plus a flat 32, so ten characters are charged as 52 bytes.
    return chars * 2 + 32;
}

// Bytes an element of an array record takes at least (a text its length only); 0 for
// the types a record cannot hold.
int ArrayElementSize(uint16_t type)
{
    // The cases must match those of EncodeArrayRecord and DecodeArrayRecord: a type left out here
    // is refused on reading before its elements are looked at.
    switch (type) {
    case varBoolean:
    case varShortInt:
    case varByte:
        return 1;
    case varSmallint:
    case varWord:
        return 2;
    case varInteger:
    case varError:
    case varSingle:
    case varLongWord:
    case varOleStr:
    case varString:
        return 4;
    case varDouble:
    case varDate:
    case varCurrency:
    case varInt64:
        return 8;
    default:
        return 0;
    }
}

// Inflates one value to at most limit bytes and turns the other outcomes into exceptions. An
// oversized value and a damaged one get different messages, both naming the reference.
QByteArray Decompress(const char* data, uint64_t size, const QString& name,
                      const QString& fileName, uint64_t limit)
{
    QByteArray out;
    switch (InflateBounded(data, size, limit, out)) {
    case TInflateResult::Done:
        return out;
    case TInflateResult::TooLarge:
        throw EBlobFileError(ValueTooLargeText(name, fileName, limit));
    case TInflateResult::Damaged:
        break;
    }
    throw EBlobFileError(QStringLiteral("The value %1 is damaged.").arg(name));
}

} // namespace

// ---------------------------------------------------------------------------
// Array records

QByteArray EncodeArrayRecord(const TBlobFileArray& value)
{
    // An array without bounds or elements becomes an empty record, with no dimension count;
    // ReadParamValue turns an empty value back into an empty array without decoding it.
    if (value.Bounds.empty() || value.Elements.isEmpty())
        return {};
    TRecordWriter w;
    // Layout: dimension count, low and high bound of each dimension, element type, then the
    // elements. Three varSmallint elements with bounds (1,3) take 4 + 8 + 2 + 6 = 20 bytes. The
    // element count is not stored, so Elements must hold exactly as many values as the bounds
    // describe.
    w.Put<int32_t>(int32_t(value.Bounds.size()));
    for (const auto& b : value.Bounds) {
        w.Put<int32_t>(b.first);
        w.Put<int32_t>(b.second);
    }
    w.Put<uint16_t>(value.ElementType);
    for (const QVariant& e : value.Elements) {
        switch (value.ElementType) {
        case varSmallint:
            w.Put<int16_t>(int16_t(e.toInt()));
            break;
        case varInteger:
        case varError:
            w.Put<int32_t>(e.toInt());
            break;
        case varSingle:
            w.Put<float>(e.toFloat());
            break;
        case varDouble:
        case varDate:
            w.Put<double>(e.toDouble());
            break;
        case varCurrency:
            // Stored as whole ten-thousandths, so 1.2345 becomes 12345. Rounding matters because
            // the product can fall just below the whole number, and a plain cast would then lose
            // one unit.
            w.Put<int64_t>(int64_t(std::llround(e.toDouble() * 10000.0)));
            break;
        case varOleStr:
        case varString: {
            const QString s = e.toString();
            // The length prefix counts UTF-16 units, not bytes, so the text after it takes twice
            // that number.
            w.Put<int32_t>(int32_t(s.size()));
            w.PutRaw(s.utf16(), s.size() * 2);
            break;
        }
        case varBoolean:
            w.Put<uint8_t>(e.toBool() ? 1 : 0);
            break;
        case varShortInt:
            w.Put<int8_t>(int8_t(e.toInt()));
            break;
        case varByte:
            w.Put<uint8_t>(uint8_t(e.toUInt()));
            break;
        case varWord:
            w.Put<uint16_t>(uint16_t(e.toUInt()));
            break;
        case varLongWord:
            w.Put<uint32_t>(e.toUInt());
            break;
        case varInt64:
            w.Put<int64_t>(e.toLongLong());
            break;
        default:
            break;
        }
    }
    return w.Data();
}

TBlobFileArray DecodeArrayRecord(const QByteArray& record, uint64_t maxMemory)
{
    TBlobFileArray value;
    TRecordReader r(record);
    const int32_t dims = r.Get<int32_t>();
    // Checked before the loop so that a damaged count cannot make it collect bounds at length.
    if (dims <= 0 || dims > 64)
        throw EBlobFileError(QString::fromLatin1(kInvalidStream));
    for (int32_t d = 0; d < dims; ++d) {
        const int32_t low = r.Get<int32_t>();
        const int32_t high = r.Get<int32_t>();
        value.Bounds.emplace_back(low, high);
    }
    const uint64_t count = ElementCount(value.Bounds);
    // The type is not read for an array without elements, so the result keeps its bounds and has
    // ElementType 0.
    if (count == 0)
        return value;
    value.ElementType = r.Get<uint16_t>();
    // Every element takes bytes of the record: an unknown type, or more elements than
    // the rest can hold, is refused before anything is allocated for them.
    const int elementSize = ArrayElementSize(value.ElementType);
    // Dividing the bytes left avoids an overflow that multiplying the count could cause. Ten
    // varInteger elements need 40 bytes: with 39 left, 39 / 4 = 9 is below 10 and the record is
    // refused. For texts this counts only the length prefixes; their characters are checked one
    // element at a time below.
    if (elementSize == 0 || count > uint64_t(r.Remaining()) / uint64_t(elementSize))
        throw EBlobFileError(QString::fromLatin1(kInvalidStream));
    // A running total: the QVariants are charged at once, before the reserve, and each text adds
    // its own share in the loop.
    uint64_t memory = count * sizeof(QVariant);
    CheckDecodedSize(memory, maxMemory);
    value.Elements.reserve(qsizetype(count));
    for (uint64_t i = 0; i < count; ++i) {
        switch (value.ElementType) {
        case varSmallint:
            value.Elements << int(r.Get<int16_t>());
            break;
        case varInteger:
        case varError:
            value.Elements << r.Get<int32_t>();
            break;
        case varSingle:
            value.Elements << r.Get<float>();
            break;
        case varDouble:
        case varDate:
            value.Elements << r.Get<double>();
            break;
        case varCurrency:
            value.Elements << double(r.Get<int64_t>()) / 10000.0;
            break;
        case varOleStr:
        case varString: {
            const int32_t chars = r.Get<int32_t>();
            // Checked before allocating, so that a damaged count cannot ask for gigabytes.
            if (chars < 0 || qsizetype(chars) * 2 > r.Remaining())
                throw EBlobFileError(QString::fromLatin1(kInvalidStream));
            memory += TextElementSize(uint64_t(chars));
            CheckDecodedSize(memory, maxMemory);
            // The characters can stay uninitialized because the next read fills all of them; the
            // check above has made sure that the bytes are there.
            QString s(chars, Qt::Uninitialized);
            r.Read(s.data(), qsizetype(chars) * 2);
            value.Elements << s;
            break;
        }
        case varBoolean:
            value.Elements << (r.Get<uint8_t>() != 0);
            break;
        case varShortInt:
            value.Elements << int(r.Get<int8_t>());
            break;
        case varByte:
            value.Elements << uint(r.Get<uint8_t>());
            break;
        case varWord:
            value.Elements << uint(r.Get<uint16_t>());
            break;
        case varLongWord:
            value.Elements << r.Get<uint32_t>();
            break;
        case varInt64:
            value.Elements << qlonglong(r.Get<int64_t>());
            break;
        default:
            // ArrayElementSize has already turned unknown types away, so this is reached only if
            // its list and this switch no longer agree.
            throw EBlobFileError(QString::fromLatin1(kInvalidStream));
        }
    }
    return value;
}

namespace {

// The value of an "I" reference: a 144-byte descriptor (field type at 0, element
// length at 2, dimension count at 140), 16-bit bounds, fixed-length elements.
TBlobFileArray DecodeDescriptorRecord(const QByteArray& record, uint64_t maxMemory)
{
    // Reads the descriptor, then a pair of 16-bit bounds for each dimension, then the elements,
    // all of the length given in the descriptor. An empty record throws at the first read, unlike
    // an empty value behind an "A" reference.
    TRecordReader r(record);
    uint8_t descriptor[144];
    r.Read(descriptor, sizeof(descriptor));
    const uint8_t fieldType = descriptor[0];
    const uint16_t length = ValueAt<uint16_t>(descriptor + 2);
    const int16_t dims = ValueAt<int16_t>(descriptor + 140);
    if (dims <= 0 || dims > 16)
        throw EBlobFileError(QString::fromLatin1(kInvalidStream));
    TBlobFileArray value;
    for (int16_t d = 0; d < dims; ++d) {
        const int16_t low = r.Get<int16_t>();
        const int16_t high = r.Get<int16_t>();
        value.Bounds.emplace_back(low, high);
    }
    switch (fieldType) {
    case 1:
        value.ElementType = varString;
        break;
    case 2:
        value.ElementType = varSmallint;
        break;
    case 3:
    case 4:
        value.ElementType = varInteger;
        break;
    case 6:
    case 9:
    case 10:
    case 11:
        value.ElementType = varDouble;
        break;
    case 7:
    case 8:
    case 25:
        value.ElementType = varInt64;
        break;
    default:
        // A field type without a case still yields one invalid QVariant per element, so the list
        // keeps the size that the bounds describe.
        value.ElementType = 0;
        break;
    }
    const uint64_t count = ElementCount(value.Bounds);
    // The elements have a fixed length and must all lie in the record.
    if (count > 0 && (length == 0 || count > uint64_t(r.Remaining()) / length))
        throw EBlobFileError(QString::fromLatin1(kInvalidStream));
    CheckDecodedSize(
        count * (sizeof(QVariant) + (value.ElementType == varString ? TextElementSize(length) : 0)),
        maxMemory);
    value.Elements.reserve(qsizetype(count));
    QByteArray element(length, '\0');
    for (uint64_t i = 0; i < count; ++i) {
        // The whole element length is consumed whatever the type uses of it, which keeps the
        // reader aligned on the next element.
        r.Read(element.data(), length);
        const char* e = element.constData();
        QVariant v;
        switch (value.ElementType) {
        case varString: {
            // The text ends at the first byte below 32, or at the full length: the bytes 41 42 00
            // 00 (hexadecimal) give "AB". Without the unsigned cast, bytes from 128 up could
            // compare as negative and cut the text short.
            qsizetype end = 0;
            while (end < element.size() && uint8_t(e[end]) >= 32)
                ++end;
            v = AnsiToWide(element.left(end));
            break;
        }
        case varSmallint:
            // The buffer holds just length bytes, so each numeric case checks that its value fits;
            // an element that is too short stays an invalid QVariant.
            if (length >= 2)
                v = int(ValueAt<int16_t>(e));
            break;
        case varInteger:
            if (length >= 4)
                v = ValueAt<int32_t>(e);
            break;
        case varDouble:
            // The element length decides the precision: eight bytes or more are read as a double,
            // four to seven as a float widened to double.
            if (length >= 8)
                v = ValueAt<double>(e);
            else if (length >= 4)
                v = double(ValueAt<float>(e));
            break;
        case varInt64:
            if (length >= 8)
                v = double(ValueAt<int64_t>(e));
            break;
        default:
            break;
        }
        value.Elements << v;
    }
    // Changed only after the loop, whose switch still needs varInt64 to pick the 64-bit read; the
    // elements are already doubles by then.
    if (value.ElementType == varInt64)
        value.ElementType = varDouble; // read as real values
    return value;
}

// Any other character counts as 0, so parsing a reference does not fail here; a wrong offset or
// size can be caught only by the range check in ReadValue.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// References

TIFBlobReference ParseIFBlobReference(const QString& name)
{
    // Splits a name such as "h0000001A_00000005_1" into letter H, offset 26, size 5 and extra 1.
    // Parts that are absent stay 0, and an empty name leaves everything at its default.
    TIFBlobReference r;
    if (name.isEmpty())
        return r;
    r.Letter = name.at(0).toUpper();
    qsizetype i = 1;
    const qsizetype n = name.size();
    for (; i < n && name.at(i) != u'_'; ++i)
        r.Offset = r.Offset * 16 + uint64_t(HexDigit(name.at(i)));
    // Steps over the underscore, but only if the loop stopped at one and not at the end of the
    // name.
    if (i < n)
        ++i;
    for (; i < n && name.at(i) != u'_'; ++i)
        r.Size = r.Size * 16 + uint64_t(HexDigit(name.at(i)));
    if (i < n) {
        bool ok = false;
        // Takes everything after the second underscore as a decimal number, sign included; if it
        // is not entirely a number, the extra becomes 0.
        r.Extra = name.mid(i + 1).toLongLong(&ok);
        if (!ok)
            r.Extra = 0;
    }
    return r;
}

// The inverse of ParseIFBlobReference, except that it puts a colon in front, which the parser does
// not expect. Letter h, offset 26, size 5 and extra 1 give ":h0000001A_00000005_1". The eight
// digits are a minimum width, so larger offsets just grow longer.
QString FormatIFBlobReference(char letter, uint64_t offset, uint64_t size, int64_t extra)
{
    return QStringLiteral(":%1%2_%3_%4")
        .arg(QChar::fromLatin1(letter))
        .arg(QString::number(offset, 16).toUpper(), 8, u'0')
        .arg(QString::number(size, 16).toUpper(), 8, u'0')
        .arg(extra);
}

// ---------------------------------------------------------------------------
// TIFBlobFieldDescs

TIFBlobFieldDesc* TIFBlobFieldDescs::Add(const QString& fieldName, int64_t dataSize)
{
    // Named with its class because this Add hides the inherited one. The cast relies on the item
    // class handed to TCollection in the constructor.
    auto* desc = static_cast<TIFBlobFieldDesc*>(TCollection::Add());
    desc->FieldName = fieldName;
    desc->DataSize = dataSize;
    return desc;
}

bool TIFBlobFieldDescs::Contains(const QString& fieldName) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->FieldName == fieldName)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// TIFCompressedBlobFile

TIFCompressedBlobFile::TIFCompressedBlobFile(const QString& fileName, uint16_t mode,
                                             bool compressed, uint8_t compressionLevel,
                                             bool mapFlag)
    : TBaseCompressedBlobFile(fileName, mapFlag, compressionLevel, compressed, mode)
{
    // ReadValue aligns its mappings to this size; the fallback covers sysconf failing with -1 and
    // keeps the later modulo from dividing by zero.
    FAllocationGranularity = int32_t(::sysconf(_SC_PAGESIZE));
    if (FAllocationGranularity <= 0)
        FAllocationGranularity = 4096;
    // In write mode FReadHandle stays -1, which makes ReadParamValue return false and the
    // destructor skip the close.
    if (mode == WriteMode)
        return;
    const QByteArray path = QFile::encodeName(fileName);
    FReadHandle = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (FReadHandle < 0 || ::fstat(FReadHandle, &info) != 0) {
        // The destructor does not run when the constructor throws, so a handle that was opened has
        // to be closed here.
        if (FReadHandle >= 0)
            ::close(FReadHandle);
        throw EBlobFileError(
            ScriptText("idsBlobFileLoadMemoryError", "Not enough memory to load BLOB file"));
    }
    // Taken once at opening; ReadValue checks each reference against this size, so data appended
    // to the file later is out of reach.
    FReadSize = uint64_t(info.st_size);
}

TIFCompressedBlobFile::~TIFCompressedBlobFile()
{
    if (FReadHandle >= 0)
        ::close(FReadHandle);
}

bool TIFCompressedBlobFile::ProcessValue(TBlobFileItem* item, QString& reference)
{
    return ProcessBlob(item, reference);
}

// Returns false, with the reference untouched, for an item that is not a field, without a write
// stream, or for a value kind other than the two handled. Binary fields of an own dataset are
// written as array records, other binary fields as plain bytes.
bool TIFCompressedBlobFile::WriteBlob(TBlobFileItem* item, QString& reference)
{
    auto* field = dynamic_cast<TBlobFileField*>(item);
    if (!field || !FWriteStream)
        return false;
    auto* ifField = dynamic_cast<TIFBlobField*>(field);
    switch (field->ValueKind()) {
    case TBlobFileField::vkBlob:
        WriteBlobValue(field, reference);
        return true;
    case TBlobFileField::vkBinary:
        if (ifField && ifField->IsOwnDataset())
            WriteArrayValue(ifField, reference);
        else
            WriteBytesValue(field, reference);
        return true;
    default:
        return false;
    }
}

// Returns the size as it stands in the file, after any compression, since the reference must tell
// the reader how many bytes to map. Empty data writes nothing and gives 0; an incomplete write
// throws.
int64_t TIFCompressedBlobFile::Append(const QByteArray& data)
{
    const QByteArray bytes = FCompressed ? CompressBlobValue(data, FCompressionLevel) : data;
    if (bytes.isEmpty())
        return 0;
    if (FWriteStream->write(bytes) != bytes.size())
        throw EBlobFileError(QStringLiteral("Cannot write file \"%1\": %2")
                                 .arg(FFileName, FWriteStream->errorString()));
    return bytes.size();
}

void TIFCompressedBlobFile::NoteSize(const QString& fieldName, int64_t size)
{
    // Later values of the same column leave the entry alone. Fields that are not a TIFBlobField
    // come with an empty name and so share a single entry.
    if (!FDescs.Contains(fieldName))
        FDescs.Add(fieldName, size);
}

void TIFCompressedBlobFile::WriteBlobValue(TBlobFileField* field, QString& reference)
{
    auto* ifField = dynamic_cast<TIFBlobField*>(field);
    // Taken before Append moves the stream, because the reference points at the first byte of the
    // value. The other two writers do the same.
    const uint64_t position = uint64_t(FWriteStream->pos());
    int64_t written = 0;
    // A wide memo is encoded from its text to the named character set; without a character set
    // name, or for other fields, the raw bytes are stored.
    if (ifField && ifField->IsWideMemo() && !CharsetName.isEmpty()) {
        const QByteArray text = EncodeText(field->AsWideString(),
                                           IBCharsetToCharsetType(IBCharsetFromName(CharsetName)));
        // Empty text does not reach Append, so its reference has size 0 whether or not the file is
        // compressed.
        if (!text.isEmpty())
            written = Append(text);
    } else {
        written = Append(field->Bytes());
    }
    NoteSize(ifField ? ifField->FieldName() : QString(), written);
    // The subtype travels as the extra number of the reference, and ReadParamValue passes it to
    // SetNumber. Fields outside an own dataset get 0.
    const int32_t subType = ifField && ifField->IsOwnDataset() ? ifField->BlobSubType() : 0;
    reference = FormatIFBlobReference('h', position, uint64_t(written), subType);
}

void TIFCompressedBlobFile::WriteArrayValue(TIFBlobField* field, QString& reference)
{
    const uint64_t position = uint64_t(FWriteStream->pos());
    const std::optional<TBlobFileArray> value = field->ArrayValue();
    // A NULL array is passed on as empty bytes, the same as EncodeArrayRecord gives for an array
    // without bounds or elements.
    const int64_t written = Append(value ? EncodeArrayRecord(*value) : QByteArray());
    NoteSize(field->FieldName(), written);
    reference = FormatIFBlobReference('a', position, uint64_t(written), field->DataTypeCode());
}

void TIFCompressedBlobFile::WriteBytesValue(TBlobFileField* field, QString& reference)
{
    auto* ifField = dynamic_cast<TIFBlobField*>(field);
    const uint64_t position = uint64_t(FWriteStream->pos());
    const int64_t written = Append(field->Bytes());
    NoteSize(ifField ? ifField->FieldName() : QString(), written);
    reference = FormatIFBlobReference('a', position, uint64_t(written), field->DataTypeCode());
}

bool TIFCompressedBlobFile::FillBlobParam(TBlobFileItem* item, QString& reference)
{
    auto* param = dynamic_cast<TBlobFileParam*>(item);
    return param && ReadParamValue(param, reference);
}

QByteArray TIFCompressedBlobFile::ReadValue(const TIFBlobReference& r, const QString& name)
{
    // The offset is tested first so that the subtraction cannot wrap below zero. In a file of 100
    // bytes, offset 90 with size 20 is refused because only 10 bytes remain.
    if (r.Offset > FReadSize || r.Size > FReadSize - r.Offset)
        throw EBlobFileError(
            QStringLiteral("The reference %1 lies beyond the end of the BLOB file \"%2\".")
                .arg(name, FFileName));
    // Handled apart because mmap refuses a length of zero. In a compressed file the empty input
    // still goes through Decompress, which decides whether it is a valid value.
    if (r.Size == 0)
        return FCompressed ? Decompress("", 0, name, FFileName, MaxValueSize) : QByteArray();
    // Map only the value, from its offset rounded down to the granularity.
    const uint64_t start = r.Offset - r.Offset % uint64_t(FAllocationGranularity);
    // mmap accepts only offsets that are multiples of the page size, so the view starts earlier
    // and the surplus is skipped. With a granularity of 4096, offset 5000 and size 100, start is
    // 4096, lead 904 and length 1004.
    const uint64_t lead = r.Offset - start;
    const size_t length = size_t(r.Size + lead);
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, FReadHandle, off_t(start));
    if (view == MAP_FAILED)
        throw EBlobFileError(
            ScriptText("idsBlobFileLoadMemoryError", "Not enough memory to load BLOB file"));
    // Releases the view on every way out, including an exception from Decompress. The result must
    // therefore own its bytes, which the QByteArray constructor below ensures by copying them.
    struct TUnmap {
        void* View;
        size_t Length;
        ~TUnmap() { ::munmap(View, Length); }
    } unmap{view, length};
    const char* at = static_cast<const char*>(view) + lead;
    return FCompressed ? Decompress(at, r.Size, name, FFileName, MaxValueSize)
                       : QByteArray(at, qsizetype(r.Size));
}

// Fills the parameter from the value its name refers to. It returns false, leaving reference and
// parameter untouched, when there is no read handle or the name is not a usable reference; a bad
// range or damaged data throws instead.
bool TIFCompressedBlobFile::ReadParamValue(TBlobFileParam* param, QString& reference)
{
    if (!param || FReadHandle < 0)
        return false;
    const QString name = param->Name();
    if (name.isEmpty())
        return false;
    const QChar letter = name.at(0).toUpper();
    if (letter != u'H' && letter != u'A' && letter != u'I')
        return false;
    auto* ifParam = dynamic_cast<TIFBlobParam*>(param);
    // Plain bytes can go to any parameter, but only a TIFBlobParam can take an array.
    if (letter != u'H' && !ifParam)
        return false;
    reference = name;
    const TIFBlobReference r = ParseIFBlobReference(name);
    const QByteArray value = ReadValue(r, name);
    if (letter == u'H') {
        if (ifParam)
            ifParam->SetNumber(int32_t(r.Extra));
        param->SetAsBytes(value);
    } else if (letter == u'A') {
        // An empty value has no dimension count, so DecodeArrayRecord would throw on it; it stands
        // for an empty array instead.
        ifParam->SetAsArray(value.isEmpty() ? TBlobFileArray{}
                                            : DecodeArrayRecord(value, MaxValueSize));
    } else {
        ifParam->SetNumber(int32_t(r.Extra));
        ifParam->SetAsArray(DecodeDescriptorRecord(value, MaxValueSize));
    }
    return true;
}

void InstallIFBlobFileReader()
{
    // Assigning replaces the factory set before, so files requested from it afterwards are created
    // as this class. The lambda captures nothing and can outlive this call.
    ScriptBlobFileFactory() = [](const QString& name) -> std::unique_ptr<TScriptBlobFile> {
        return std::make_unique<TIFCompressedBlobFile>(name, 0, false, 0, false);
    };
}

} // namespace harlock
