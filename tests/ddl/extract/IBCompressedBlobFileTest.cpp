/*
 * Writes values to BLOB files, checks the bytes on disk and reads them back through references. A
 * writer's ProcessValue takes a field, appends its bytes and returns a reference such as
 * ":h00000000_00000003_1"; a reader's ProcessValue takes a parameter named like that, without the
 * colon, and fills it from that place. FakeField and FakeParam stand at the two ends. Writers live
 * in inner blocks so that they are destroyed before the file is opened again. Further tests cover
 * the array record format, array descriptors, character sets, large offsets and damaged data.
 */
#include "ddl/IBCompressedBlobFile.h"
#include "tests/support/ScopedOverride.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>

using namespace harlock;

namespace {

// The overrides return the public members, so a test describes a value by setting them. The
// defaults are a BLOB column named DATA that belongs to the writer's own dataset.
struct FakeField : TIFBlobField {
    TValueKind Kind = vkBlob;
    QByteArray Data;
    QString Text;
    QString Name = "DATA";
    bool WideMemo = false;
    bool Own = true;
    int32_t SubType = 0;
    int32_t TypeCode = 15;
    std::optional<TBlobFileArray> Array;

    TValueKind ValueKind() const override { return Kind; }
    QByteArray Bytes() const override { return Data; }
    QString AsWideString() const override { return Text; }
    int32_t DataTypeCode() const override { return TypeCode; }
    QString FieldName() const override { return Name; }
    bool IsWideMemo() const override { return WideMemo; }
    bool IsOwnDataset() const override { return Own; }
    int32_t BlobSubType() const override { return SubType; }
    std::optional<TBlobFileArray> ArrayValue() const override { return Array; }
};

// Records what the reader delivers so that a test can inspect it. Data type and wide text are
// dropped because no test here looks at them.
struct FakeParam : TIFBlobParam {
    QString ParamName;
    QByteArray Bytes;
    std::optional<TBlobFileArray> Array;
    // Starts at -1, so a number of 0 delivered by the reader can be told from none delivered.
    int32_t Number = -1;

    explicit FakeParam(const QString& name) : ParamName(name) {}
    QString Name() const override { return ParamName; }
    void SetDataType(int32_t) override {}
    void SetAsWideString(const QString&) override {}
    void SetAsBytes(const QByteArray& value) override { Bytes = value; }
    void SetNumber(int32_t value) override { Number = value; }
    void SetAsArray(const TBlobFileArray& value) override { Array = value; }
};

// A failed open is reported as a test failure, but the function goes on and returns no bytes.
QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Builds the expected stream directly with zlib. The tests compare it byte for byte with the
// writer's output, so the compression level here has to match the writer's.
QByteArray Zlib(const QByteArray& data)
{
    // compressBound gives the largest size the result can need. compress2 then replaces it with
    // the real size, to which the buffer is cut.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
              Z_DEFAULT_COMPRESSION);
    out.truncate(qsizetype(size));
    return out;
}

// 2x2 small integers {1,2},{3,4} with bounds 1..2 and 0..1.
TBlobFileArray SmallArray()
{
    TBlobFileArray a;
    a.Bounds = {{1, 2}, {0, 1}};
    a.ElementType = varSmallint;
    a.Elements = {1, 2, 3, 4};
    return a;
}

// All numbers are little-endian: the dimension count in 4 bytes, a low and a high bound of 4 bytes
// for each dimension, the element type in 2 bytes, then the elements. That makes 4 + 16 + 2 + 8 =
// 30 bytes. Callers pass the length themselves, since the text contains zeros and the array has
// one more byte for its terminator.
const char kSmallArrayRecord[] = "\x02\x00\x00\x00"
                                 "\x01\x00\x00\x00\x02\x00\x00\x00"
                                 "\x00\x00\x00\x00\x01\x00\x00\x00"
                                 "\x02\x00"
                                 "\x01\x00\x02\x00\x03\x00\x04\x00";

class BlobFile : public testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(name); }
    // The record as a blob file of its own, read through an "I" reference of that number.
    std::optional<TBlobFileArray> ReadDescriptorFile(const char* name, const QByteArray& record,
                                                     int number)
    {
        const QString path = Path(name);
        {
            // The inner block closes the file, so the record is fully on disk before the reader
            // opens it.
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return std::nullopt;
            f.write(record);
        }
        TIFCompressedBlobFile reader(path, 0, false, 0, false);
        // The record starts at offset 0 and its length is written as eight hexadecimal digits: 154
        // bytes with number 7 give "I00000000_0000009a_7".
        FakeParam p(QStringLiteral("I00000000_%1_%2")
                        .arg(record.size(), 8, 16, QLatin1Char('0'))
                        .arg(number));
        QString ref;
        // An unrecognised reference and a wrong number both end as an empty result, which the
        // callers assert against.
        if (!reader.ProcessValue(&p, ref) || p.Number != number)
            return std::nullopt;
        return p.Array;
    }
};

// Follows seven values into one uncompressed file. Each reference's offset must equal the sum of
// the lengths written before it, so the order of the calls determines the expected texts below.
TEST_F(BlobFile, PlainFileLayoutAndReferences)
{
    const QString name = Path("sub/plain.blb"); // a missing folder is made
    QStringList refs;
    {
        TIFCompressedBlobFile file(name, TIFCompressedBlobFile::WriteMode, false, 2, true);
        file.CharsetName = "UTF8";
        QString ref;

        FakeField blob;
        blob.Data = "abc";
        blob.SubType = 1;
        ASSERT_TRUE(file.ProcessValue(&blob, ref));
        refs << ref;
        // An empty value adds no bytes but still gets a reference, at the current end (offset 3)
        // with length 0.
        blob.Data.clear(); // the same column again, empty now
        ASSERT_TRUE(file.ProcessValue(&blob, ref));
        refs << ref;

        FakeField foreign; // a field of another dataset: subtype 0
        foreign.Name = "OTHER";
        foreign.Own = false;
        foreign.SubType = 1;
        foreign.Data = "Z";
        ASSERT_TRUE(file.ProcessValue(&foreign, ref));
        refs << ref;

        // The length counts encoded bytes, not characters: two characters become three bytes at
        // offset 4, and the next value starts at 7.
        FakeField memo;
        memo.Name = "MEMO";
        memo.WideMemo = true;
        memo.Text = QString::fromUtf8("\xC3\xA4x"); // two bytes and one in UTF-8
        ASSERT_TRUE(file.ProcessValue(&memo, ref));
        refs << ref;
        memo.Text.clear();
        ASSERT_TRUE(file.ProcessValue(&memo, ref));
        refs << ref;

        // An array goes out as a record under the letter "a", with the field's type code 12 as the
        // last number instead of a subtype.
        FakeField array;
        array.Name = "ARR";
        array.Kind = TBlobFileField::vkBinary;
        array.TypeCode = 12;
        array.Array = SmallArray();
        ASSERT_TRUE(file.ProcessValue(&array, ref));
        refs << ref;

        // Without an array value the raw bytes are stored, still under the letter "a". They start
        // at 0x25, which is 7 plus the 30 bytes of the array record.
        FakeField bytes; // a byte field of another dataset: its bytes as they are
        bytes.Name = "RAW";
        bytes.Kind = TBlobFileField::vkBinary;
        bytes.Own = false;
        bytes.TypeCode = 12;
        bytes.Data = QByteArray("\x00\xFF", 2);
        ASSERT_TRUE(file.ProcessValue(&bytes, ref));
        refs << ref;

        // A value of another kind is declined with false and leaves no reference in the list.
        FakeField other;
        other.Kind = TBlobFileField::vkOther;
        EXPECT_FALSE(file.ProcessValue(&other, ref));

        TIFBlobFieldDescs& descs = file.Descs();
        // Descriptions are kept per field name in order of first use: DATA, OTHER, MEMO, ARR and
        // RAW. The second DATA value adds none, and names are compared with regard to case.
        ASSERT_EQ(descs.Count(), 5);
        EXPECT_EQ(descs.Items(0)->FieldName, "DATA");
        EXPECT_EQ(descs.Items(0)->DataSize, 3); // the first row's size only
        EXPECT_EQ(descs.Items(2)->FieldName, "MEMO");
        EXPECT_EQ(descs.Items(2)->DataSize, 3);
        EXPECT_TRUE(descs.Contains("ARR"));
        EXPECT_FALSE(descs.Contains("arr"));
    }
    // Offset and length are uppercase hexadecimal padded to eight digits; the last number is
    // decimal.
    EXPECT_EQ(refs, QStringList({":h00000000_00000003_1", ":h00000003_00000000_1",
                                 ":h00000003_00000001_0", ":h00000004_00000003_0",
                                 ":h00000007_00000000_0", ":a00000007_0000001E_12",
                                 ":a00000025_00000002_12"}));
    // The values follow each other without header or separators, 39 bytes in total.
    const QByteArray expected = QByteArray("abcZ") + QByteArray("\xC3\xA4x") +
                                QByteArray(kSmallArrayRecord, 30) + QByteArray("\x00\xFF", 2);
    EXPECT_EQ(ReadAll(name).toHex().toStdString(), expected.toHex().toStdString());

    // Read back, references in either case.
    TIFCompressedBlobFile reader(name, 0, false, 0, false);
    EXPECT_FALSE(reader.Compressed());
    struct Case {
        const char* param;
        QByteArray bytes;
        int32_t number;
    };
    // The last case leaves out the third part, which then reads as 0. The reader also returns the
    // parameter's name unchanged as the reference.
    for (const Case& c :
         {Case{"h00000000_00000003_1", "abc", 1}, Case{"H00000003_00000000_1", "", 1},
          Case{"h00000004_00000003_0", "\xC3\xA4x", 0}, Case{"h00000003_00000001", "Z", 0}}) {
        FakeParam p(c.param);
        QString ref;
        ASSERT_TRUE(reader.ProcessValue(&p, ref)) << c.param;
        EXPECT_EQ(ref, c.param);
        EXPECT_EQ(p.Bytes, c.bytes) << c.param;
        EXPECT_EQ(p.Number, c.number) << c.param;
    }
    FakeParam a("A00000007_0000001e_12");
    QString ref;
    ASSERT_TRUE(reader.ProcessValue(&a, ref));
    ASSERT_TRUE(a.Array);
    EXPECT_EQ(*a.Array, SmallArray());
    // An ordinary parameter name is refused with false, not an error, so a caller can treat it in
    // another way.
    FakeParam notOurs("P1");
    EXPECT_FALSE(reader.ProcessValue(&notOurs, ref));
}

// Offsets and lengths in a compressed file describe the packed streams, not the original values.
// The 100000 bytes of the first value therefore appear with the size of their stream.
TEST_F(BlobFile, CompressedFileStartsWithTheMarkerAndHoldsOneStreamPerValue)
{
    const QString name = Path("packed.blb");
    QString ref1, ref2, ref3;
    const QByteArray big(100000, 'x');
    {
        TIFCompressedBlobFile file(name, TIFCompressedBlobFile::WriteMode, true, 2, true);
        FakeField blob;
        blob.Data = big;
        ASSERT_TRUE(file.ProcessValue(&blob, ref1));
        FakeField array;
        array.Kind = TBlobFileField::vkBinary;
        array.TypeCode = 12;
        array.Array = SmallArray();
        ASSERT_TRUE(file.ProcessValue(&array, ref2));
        FakeField memo;
        memo.WideMemo = true;
        file.CharsetName = "WIN1252";
        ASSERT_TRUE(file.ProcessValue(&memo, ref3)); // empty text: nothing written
    }
    const QByteArray packedBig = Zlib(big);
    const QByteArray packedArray = Zlib(QByteArray(kSmallArrayRecord, 30));
    // The first stream starts at 0x26, or 38, the length of the marker text in front of it.
    EXPECT_EQ(ref1, FormatIFBlobReference('h', 0x26, uint64_t(packedBig.size()), 0));
    EXPECT_TRUE(ref1.startsWith(":h00000026_"));
    EXPECT_EQ(ref2, FormatIFBlobReference('a', uint64_t(0x26 + packedBig.size()),
                                          uint64_t(packedArray.size()), 12));
    // An empty value gets length 0 and no stream, although zlib would produce a few bytes even for
    // empty input.
    EXPECT_EQ(ref3, FormatIFBlobReference(
                        'h', uint64_t(0x26 + packedBig.size() + packedArray.size()), 0, 0));
    const QByteArray file = ReadAll(name);
    EXPECT_EQ(file.toHex().toStdString(),
              (QByteArray("{34d7f581-8dc8-4f03-8e44-b733c447a01b}") + packedBig + packedArray)
                  .toHex()
                  .toStdString());

    // The reader is given false for compression and still reports true, because it goes by the
    // marker at the start of the file.
    TIFCompressedBlobFile reader(name, 0, false, 0, false);
    EXPECT_TRUE(reader.Compressed());
    // Drops the leading colon, which belongs to the script text and not to the parameter name.
    FakeParam h(ref1.mid(1));
    FakeParam a(ref2.mid(1));
    QString ref;
    ASSERT_TRUE(reader.ProcessValue(&h, ref));
    EXPECT_EQ(h.Bytes, big);
    ASSERT_TRUE(reader.ProcessValue(&a, ref));
    EXPECT_EQ(*a.Array, SmallArray());
}

TEST(BlobFileReferences, FormatAndParseSixtyFourBitPlaces)
{
    // Eight digits are the minimum width, not a limit: 0x123456789A is written with all ten of its
    // digits.
    EXPECT_EQ(FormatIFBlobReference('h', 0x123456789AULL, 0x10, 1), ":h123456789A_00000010_1");
    EXPECT_EQ(FormatIFBlobReference('a', 0, 0, 27), ":a00000000_00000000_27");
    struct Case {
        const char* name;
        char letter;
        uint64_t offset;
        uint64_t size;
        int64_t extra;
    };
    // Parsing accepts both cases of letter and digits and returns the letter in upper case. A last
    // part that is absent or not a number gives 0.
    for (const Case& c : {Case{"h123456789A_00000010_1", 'H', 0x123456789AULL, 0x10, 1},
                          Case{"a0000ff00_0000000a", 'A', 0xFF00, 0xA, 0},
                          Case{"Hzz10_1", 'H', 0x10, 1, 0}, // other characters count as 0
                          Case{"i00000001_00000002_x", 'I', 1, 2, 0}}) {
        const TIFBlobReference r = ParseIFBlobReference(c.name);
        EXPECT_EQ(r.Letter, QChar::fromLatin1(c.letter)) << c.name;
        EXPECT_EQ(r.Offset, c.offset) << c.name;
        EXPECT_EQ(r.Size, c.size) << c.name;
        EXPECT_EQ(r.Extra, c.extra) << c.name;
    }
}

TEST_F(BlobFile, ReaderTakesValuesBeyondFourGigabytes)
{
    // A sparse file with a value just past the 32-bit range.
    const QString name = Path("large.blb");
    // This is 2^32 + 16. An offset cut to 32 bits would point at 16, inside the gap of zeros, and
    // "far" would not be found.
    const qint64 offset = 0x100000010LL;
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Seeking past the end and then writing leaves a gap that reads as zeros, so the test need
        // not write four gigabytes.
        ASSERT_TRUE(f.seek(offset));
        ASSERT_EQ(f.write("far"), 3);
    }
    TIFCompressedBlobFile reader(name, 0, false, 0, false);
    FakeParam p("h100000010_00000003_0");
    QString ref;
    ASSERT_TRUE(reader.ProcessValue(&p, ref));
    EXPECT_EQ(p.Bytes, "far");
}

TEST_F(BlobFile, BrokenReferencesAndRecordsAreBlobFileErrors)
{
    const QString name = Path("short.blb");
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Twenty bytes hold the dimension count and both pairs of bounds, but neither the element
        // type nor the elements.
        f.write(QByteArray(kSmallArrayRecord, 20)); // an array record cut short
    }
    TIFCompressedBlobFile reader(name, 0, false, 0, false);
    struct Case {
        const char* param;
        const char* message;
    };
    // The first reference fits the file exactly, so its error comes from decoding the record. The
    // second ends at 16 + 5 = 21, one byte past the end. In the third, offset plus length wraps
    // round to 1 in 64 bits, so a check on the plain sum would let it through.
    for (const Case& c :
         {Case{"a00000000_00000014_12", "BLOB file error. Invalid stream data!"},
          Case{"h00000010_00000005_0", "BLOB file error. The reference h00000010_00000005_0 "
                                       "lies beyond the end of the BLOB file"},
          Case{"hFFFFFFFFFFFFFFFF_00000002_0", "BLOB file error. The reference"}}) {
        FakeParam p(c.param);
        QString ref;
        try {
            reader.ProcessValue(&p, ref);
            // Reached when the call returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error for " << c.param;
        } catch (const EBlobFileError& e) {
            EXPECT_TRUE(e.Message().startsWith(c.message)) << e.Message().toStdString();
        }
    }

    // A damaged stream in a compressed file.
    const QString packed = Path("damaged.blb");
    {
        QFile f(packed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{34d7f581-8dc8-4f03-8e44-b733c447a01b}");
        // Keeps the first five bytes of the stream, and the reference asks for just these five.
        // The place is therefore valid and the error has to come from unpacking.
        f.write(Zlib("hello").left(5));
    }
    TIFCompressedBlobFile damaged(packed, 0, false, 0, false);
    FakeParam p("h00000026_00000005_0");
    QString ref;
    EXPECT_THROW(damaged.ProcessValue(&p, ref), EBlobFileError);
}

TEST(BlobFileArrays, RecordsOfEveryElementType)
{
    struct Case {
        uint16_t type;
        QVariantList elements;
        int elementBytes; // per element, strings excluded
    };
    // The values test sign and width: 65535 and 4000000000 would turn negative if read as signed.
    // The currency values stay within four decimals, which is the precision of that type.
    const Case cases[] = {
        {varSmallint, {-2, 7}, 2},
        {varInteger, {-100000, 5}, 4},
        {varSingle, {1.5f, -2.25f}, 4},
        {varDouble, {3.25, -1e100}, 8},
        {varCurrency, {12.3456, -0.0001}, 8},
        {varDate, {45000.5, 1.0}, 8},
        {varError, {1, 2}, 4},
        {varBoolean, {true, false}, 1},
        {varShortInt, {-5, 5}, 1},
        {varByte, {200u, 1u}, 1},
        {varWord, {65535u, 2u}, 2},
        {varLongWord, {4000000000u, 3u}, 4},
        {varInt64, {qlonglong(1) << 40, qlonglong(-3)}, 8},
    };
    for (const Case& c : cases) {
        TBlobFileArray a;
        a.Bounds = {{0, 1}};
        a.ElementType = c.type;
        a.Elements = c.elements;
        const QByteArray record = EncodeArrayRecord(a);
        // One dimension takes 4 + 8 + 2 = 14 bytes before the elements, so two doubles make a
        // record of 30 bytes.
        EXPECT_EQ(record.size(), 4 + 8 + 2 + 2 * c.elementBytes) << c.type;
        const TBlobFileArray back = DecodeArrayRecord(record);
        EXPECT_EQ(back.Bounds, a.Bounds);
        EXPECT_EQ(back.ElementType, c.type);
        ASSERT_EQ(back.Elements.size(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(back.Elements[i].toString(), c.elements[i].toString()) << c.type;
        // A record short of a single byte must be rejected rather than filled up.
        EXPECT_THROW(DecodeArrayRecord(record.left(record.size() - 1)), EBlobFileError);
    }

    TBlobFileArray s;
    s.Bounds = {{1, 2}};
    s.ElementType = varOleStr;
    // A string is stored as a 4-byte character count followed by its UTF-16 units. The null string
    // becomes a count of 0 and still compares equal after decoding.
    s.Elements = {QString("ab"), QString()};
    const QByteArray record = EncodeArrayRecord(s);
    EXPECT_EQ(record.toHex().toStdString(), QByteArray::fromHex("01000000"
                                                                "0100000002000000"
                                                                "0800"
                                                                "02000000"
                                                                "61006200"
                                                                "00000000")
                                                .toHex()
                                                .toStdString());
    EXPECT_EQ(DecodeArrayRecord(record), s);
    // A character count beyond the record's bytes.
    QByteArray damaged = record;
    // Position 14 is the count of the first string, right after the dimension count, bounds and
    // type. 0x7fffffff characters need twice as many bytes, more than a signed 32-bit length can
    // hold.
    damaged.replace(14, 4, QByteArray::fromHex("ffffff7f"));
    EXPECT_THROW(DecodeArrayRecord(damaged), EBlobFileError);
    EXPECT_TRUE(EncodeArrayRecord(TBlobFileArray{}).isEmpty());
}

TEST_F(BlobFile, DescriptorReferencesAreRead)
{
    // 144-byte descriptor: field type 2 (small integer), element length 2, 1 dimension.
    QByteArray record(144, '\0');
    record[0] = 2;
    record[2] = 2;
    record[140] = 1;
    // Bounds take 2 bytes each here, against 4 in the array records above. With the descriptor and
    // three elements the record has 144 + 4 + 6 = 154 bytes.
    record += QByteArray("\x01\x00\x03\x00", 4); // bounds 1..3
    record += QByteArray("\x0A\x00\x0B\x00\x0C\x00", 6);
    const std::optional<TBlobFileArray> array = ReadDescriptorFile("desc.blb", record, 7);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->Bounds, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
    EXPECT_EQ(array->Elements, QVariantList({10, 11, 12}));
}

// The elements of a descriptor reference by their kind and length: 4-byte integers, 4-byte
// and 8-byte reals, 8-byte integers read as reals.
TEST_F(BlobFile, DescriptorElementsOfEachKind)
{
    // Copies the value's memory as it stands, so the bytes follow the byte order of the machine
    // running the test.
    auto bytesOf = [](auto value) {
        return QByteArray(reinterpret_cast<const char*>(&value), qsizetype(sizeof(value)));
    };
    // The chosen reals and 2^40 are exactly representable, so they can be compared for equality
    // without a tolerance.
    const struct {
        const char* kind;
        char fieldType;
        QByteArray element;
        QVariant expected;
    } cases[] = {
        {"integer", 3, bytesOf(int32_t(-70000)), QVariant(-70000)},
        {"float", 10, bytesOf(1.5f), QVariant(1.5)},
        {"double", 11, bytesOf(-2.25), QVariant(-2.25)},
        {"int64", 8, bytesOf(int64_t(1) << 40), QVariant(double(int64_t(1) << 40))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QByteArray record(144, '\0');
        record[0] = c.fieldType;
        // The element length goes into the descriptor beside the field type, 4 or 8 in these
        // cases.
        record[2] = char(c.element.size());
        record[140] = 1;
        record += QByteArray("\x00\x00\x00\x00", 4); // bounds 0..0
        record += c.element;
        // The temporary string lives until the end of this statement, so its character pointer
        // stays valid throughout the call.
        const std::optional<TBlobFileArray> array =
            ReadDescriptorFile((std::string("desc-") + c.kind + ".blb").c_str(), record, 1);
        ASSERT_TRUE(array);
        ASSERT_EQ(array->Elements.size(), 1);
        EXPECT_EQ(array->Elements.at(0), c.expected);
    }
}

} // namespace

namespace {

TEST_F(BlobFile, WideMemosAreWrittenInTheConnectionCharacterSet)
{
    struct Case {
        const char* charset;
        const char* text; // UTF-8
        QByteArray bytes;
    };
    // The same text takes 2 bytes in a single-byte set and 3 in UTF-8. The last case also shows
    // that the set's name is accepted in lower case and that an unmappable character becomes a
    // question mark.
    const Case cases[] = {
        {"WIN1251", "\u0416a",
         "\xC6"
         "a"}, // Cyrillic Zhe, then "a"
        {"UTF8", "\u0416a",
         "\xD0\x96"
         "a"},
        {"KOI8R", "\u0416a",
         "\xF6"
         "a"},
        {"UNICODE_FSS", "\u0416a",
         "\xD0\x96"
         "a"},
        {"win1251", "\u4E2D", "?"}, // no byte for it
    };
    for (const Case& c : cases) {
        // One name serves all cases, so opening for writing has to discard the previous content.
        // Otherwise the 2 bytes for KOI8R would keep a remnant of the 3 bytes written for UTF8.
        const QString name = Path("memo.blb");
        QString ref;
        {
            TIFCompressedBlobFile file(name, TIFCompressedBlobFile::WriteMode, false, 0, true);
            file.CharsetName = c.charset;
            FakeField memo;
            memo.WideMemo = true;
            memo.Text = QString::fromUtf8(c.text);
            ASSERT_TRUE(file.ProcessValue(&memo, ref));
        }
        EXPECT_EQ(ReadAll(name).toHex().toStdString(), c.bytes.toHex().toStdString()) << c.charset;
        // The length in the reference is that of the encoded bytes, so it changes with the
        // character set.
        EXPECT_EQ(ref, FormatIFBlobReference('h', 0, uint64_t(c.bytes.size()), 0));
    }
}

TEST_F(BlobFile, ScriptRunnerOpensFilesWithThisReader)
{
    const QString name = Path("runner.blb");
    {
        TIFCompressedBlobFile file(name, TIFCompressedBlobFile::WriteMode, true, 3, true);
        FakeField blob;
        blob.Data = "value";
        QString ref;
        file.ProcessValue(&blob, ref);
    }
    std::unique_ptr<TScriptBlobFile> opened;
    {
        // The installed factory is shared by the whole program, so the replacement is confined to
        // this block. The opened file outlives the block and must keep working afterwards.
        const test::TScopedOverride factory(ScriptBlobFileFactory());
        InstallIFBlobFileReader();
        opened = ScriptBlobFileFactory()(name);
    }
    // The factory returns the base type, so the cast proves that the installed reader made the
    // object.
    auto* reader = dynamic_cast<TIFCompressedBlobFile*>(opened.get());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->Compressed());
    // Rebuilds the reference instead of keeping the writer's: the stream follows the 38-byte
    // marker and is as long as zlib's own result for "value".
    FakeParam p(FormatIFBlobReference('h', 0x26, uint64_t(Zlib("value").size()), 0).mid(1));
    QString ref;
    ASSERT_TRUE(reader->ProcessValue(&p, ref));
    EXPECT_EQ(p.Bytes, "value");
}

} // namespace
