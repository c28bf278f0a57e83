// Array records and BLOB files that once asked for gigabytes.
#include "ddl/IBCompressedBlobFile.h"
#include "tests/support/TestZlib.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>


#include <cstring>

using namespace harlock;

namespace {

// Keeps what ProcessValue hands over so that a test can look at it. Bytes stays empty and Array
// without a value until the matching setter is called; the other setters drop their input. The
// name carries the BLOB reference.
struct Param : TIFBlobParam {
    QString ParamName;
    QByteArray Bytes;
    std::optional<TBlobFileArray> Array;
    explicit Param(const QString& name) : ParamName(name) {}
    QString Name() const override { return ParamName; }
    void SetDataType(int32_t) override {}
    void SetAsWideString(const QString&) override {}
    void SetAsBytes(const QByteArray& value) override { Bytes = value; }
    void SetNumber(int32_t) override {}
    void SetAsArray(const TBlobFileArray& value) override { Array = value; }
};

// Appends the value's bytes in the machine's own order. Callers name T, as in put<int32_t>, since
// the type alone decides how many bytes are written.
template <class T> void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// An array record head: the dimensions' bounds and the element type.
QByteArray record(std::initializer_list<std::pair<int32_t, int32_t>> bounds, uint16_t type,
                  qsizetype padding)
{
    QByteArray r;
    // One dimension takes 4 bytes for the count, 8 for the bounds and 2 for the type: 14 bytes
    // before the padding, which stands for the element data.
    put<int32_t>(r, int32_t(bounds.size()));
    for (const auto& b : bounds) {
        put<int32_t>(r, b.first);
        put<int32_t>(r, b.second);
    }
    put<uint16_t>(r, type);
    return r + QByteArray(padding, '\0');
}

// An "I" record: a 144-byte descriptor and 16-bit bounds.
QByteArray descriptor(uint8_t fieldType, uint16_t length,
                      std::initializer_list<std::pair<int16_t, int16_t>> bounds, qsizetype padding)
{
    // Only three fields are set: the type at 0, the length at 2 and the number of dimensions at
    // 140. The bounds follow the 144 bytes, 4 bytes for each dimension.
    QByteArray d(144, '\0');
    d[0] = char(fieldType);
    std::memcpy(d.data() + 2, &length, 2);
    const int16_t dims = int16_t(bounds.size());
    std::memcpy(d.data() + 140, &dims, 2);
    for (const auto& b : bounds) {
        put<int16_t>(d, b.first);
        put<int16_t>(d, b.second);
    }
    return d + QByteArray(padding, '\0');
}

void writeFile(const QString& name, const QByteArray& data)
{
    QFile f(name);
    // A failed ASSERT leaves only this helper, and the calling test goes on. Leaving the scope
    // closes the file, so its data is written out before a test opens it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QString reference(char letter, qsizetype offset, qsizetype size)
{
    return FormatIFBlobReference(letter, uint64_t(offset), uint64_t(size), 0).mid(1);
}

TEST(BlobFileHostile, ArrayRecordsThatCannotHoldTheirElements)
{
    // A count kept in 32 bits would wrap to 0 in the last two cases and seem to fit their 4 bytes
    // of data: the range from -2147483648 to 2147483647 has 2^32 elements, and so has 65536 x
    // 65536.
    const QByteArray cases[] = {
        record({{1, 0x7FFFFFFF}}, 0, 6),        // 20 bytes, an unknown element type
        record({{0, 0x7FFFFFFE}}, 999, 6),
        record({{1, 2}}, 0, 8),                 // unknown even when small
        record({{1, 0x40000000}}, varInt64, 64), // more elements than bytes
        record({{1, 1 << 20}, {1, 1 << 10}}, varByte, 100),
        record({{1, 0x7FFFFFFF}}, varOleStr, 16), // string counts take bytes too
        record({{-2147483647 - 1, 2147483647}}, varSmallint, 4),
        record({{1, 65536}, {1, 65536}}, varBoolean, 4), // the product passes 2^31
    };
    for (const QByteArray& r : cases) {
        try {
            DecodeArrayRecord(r);
            ADD_FAILURE() << "accepted " << r.toHex(' ').constData();
        } catch (const EBlobFileError& e) {
            EXPECT_EQ(e.Message(), "Invalid stream data!") << r.toHex(' ').constData();
        }
    }
    // What fits is read.
    const TBlobFileArray small = DecodeArrayRecord(record({{1, 3}}, varByte, 3));
    // Bounds are inclusive: 1 to 3 gives three elements, exactly the three bytes present.
    EXPECT_EQ(small.Elements.size(), 3);
}

TEST(BlobFileHostile, DescriptorRecordsThatCannotHoldTheirElements)
{
    QTemporaryDir dir;
    // The first case has 65536 x 32768 = 2^31 elements of length 0, so comparing bytes alone would
    // let it pass. The third asks for 30000 x 8 = 240000 bytes and has 64.
    const QByteArray cases[] = {
        descriptor(2, 0, {{-32768, 32767}, {-16384, 16383}}, 0), // zero-length elements
        descriptor(2, 0, {{1, 2}}, 0),
        descriptor(7, 8, {{1, 30000}}, 64),
        descriptor(1, 65535, {{1, 100}}, 10),
    };
    int n = 0;
    for (const QByteArray& r : cases) {
        const QString name = dir.filePath(QStringLiteral("d%1.blb").arg(n++));
        writeFile(name, r);
        TIFCompressedBlobFile file(name, 0, false, 0, false);
        Param param(reference('I', 0, r.size()));
        QString ref;
        EXPECT_THROW(file.ProcessValue(&param, ref), EBlobFileError) << r.toHex().left(32).constData();
    }
}

TEST(BlobFileHostile, CompressedValuesInflateWithinTheLimit)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("bomb.blb");
    const QByteArray bomb = test::ZlibStream(QByteArray(64 << 20, '\0'));
    const QByteArray small = test::ZlibStream("a small value");
    // Offsets in references count from the start of the file, so the first value lies at the
    // marker's size and the second right behind the first.
    writeFile(name, TBaseCompressedBlobFile::Marker + bomb + small);
    const qsizetype at = TBaseCompressedBlobFile::Marker.size();

    TIFCompressedBlobFile file(name, 0, false, 0, false);
    ASSERT_TRUE(file.Compressed());
    // This is 1048576 bytes, while the first value inflates to 64 times that.
    file.MaxValueSize = 1 << 20;
    for (char letter : {'h', 'a'}) {
        Param param(reference(letter, at, bomb.size()));
        QString ref;
        try {
            file.ProcessValue(&param, ref);
            ADD_FAILURE() << "a value past the limit was read";
        } catch (const EBlobFileError& e) {
            EXPECT_TRUE(e.Message().contains("inflates to more than 1048576 bytes")) << e.what();
        }
        EXPECT_TRUE(param.Bytes.isEmpty());
    }
    // The refusals above must not spoil the file object: a small value behind the large one still
    // reads.
    Param ok(reference('h', at + bomb.size(), small.size()));
    QString ref;
    ASSERT_TRUE(file.ProcessValue(&ok, ref));
    EXPECT_EQ(ok.Bytes, "a small value");
    // The default limit holds the whole value; a damaged stream stays an error.
    file.MaxValueSize = TBaseCompressedBlobFile::DefaultMaxValueSize;
    Param whole(reference('h', at, bomb.size()));
    ASSERT_TRUE(file.ProcessValue(&whole, ref));
    EXPECT_EQ(whole.Bytes.size(), 64 << 20);
    // Half of the stream fails because it ends early, not because of its size: the whole value has
    // just been read under this limit.
    Param cut(reference('h', at, bomb.size() / 2));
    EXPECT_THROW(file.ProcessValue(&cut, ref), EBlobFileError);
}

TEST(BlobFileHostile, DecodedArraysStayWithinTheMemoryLimit)
{
    // A QVariant per element: one-byte elements take 32 times their bytes.
    QByteArray texts = record({{1, 2}}, varOleStr, 0);
    // Each text is 100000 characters of two bytes, so the characters take 400000 bytes in all:
    // over the limit of 300000, under that of 500000.
    for (int k = 0; k < 2; ++k) {
        put<int32_t>(texts, 100000);
        texts += QByteArray(200000, 'a');
    }
    // At 32 bytes for each element, 65536 elements need 2097152 bytes and miss the limit of
    // 1048576, while 16384 need 524288 and pass.
    struct Case {
        QByteArray record;
        uint64_t limit;
        bool read;
    } cases[] = {
        {record({{1, 1 << 16}}, varByte, 1 << 16), 1 << 20, false},
        {record({{1, 1 << 14}}, varByte, 1 << 14), 1 << 20, true},
        {record({{1, 256}, {1, 256}}, varBoolean, 1 << 16), 1 << 20, false},
        {texts, 300000, false}, // the characters count as well
        {texts, 500000, true},
    };
    for (const Case& c : cases) {
        try {
            const TBlobFileArray value = DecodeArrayRecord(c.record, c.limit);
            EXPECT_TRUE(c.read) << "accepted " << c.record.left(32).toHex(' ').constData();
            EXPECT_GT(value.Elements.size(), 0);
        } catch (const EBlobFileError& e) {
            EXPECT_FALSE(c.read) << e.what();
            EXPECT_EQ(e.Message(), QStringLiteral("The array value takes more than %1 bytes of "
                                                  "memory once read.")
                                       .arg(c.limit));
        }
    }

    // A small compressed file whose values inflate to 16 million one-byte elements:
    // the bytes fit the file's value limit, the decoded arrays (512 MB) do not.
    QTemporaryDir dir;
    const QString name = dir.filePath("inflated.blb");
    const QByteArray array = test::ZlibStream(record({{1, 1 << 24}}, varByte, 1 << 24));
    // Bounds are 16-bit in this kind of record, so 2^24 elements need more than one dimension:
    // 4096 x 4096.
    const QByteArray described =
        test::ZlibStream(descriptor(2, 1, {{1, 4096}, {1, 4096}}, 1 << 24));
    writeFile(name, TBaseCompressedBlobFile::Marker + array + described);
    const qsizetype at = TBaseCompressedBlobFile::Marker.size();
    ASSERT_LT(QFileInfo(name).size(), 200000);
    TIFCompressedBlobFile file(name, 0, false, 0, false);
    for (const QString& r : {reference('a', at, array.size()),
                             reference('I', at + array.size(), described.size())}) {
        Param param(r);
        QString ref;
        try {
            file.ProcessValue(&param, ref);
            ADD_FAILURE() << "read " << r.toStdString();
        } catch (const EBlobFileError& e) {
            EXPECT_TRUE(e.Message().contains("The array value takes more than 268435456 bytes"))
                << e.what();
        }
        // The error must come before SetAsArray, so that the parameter gets no partly filled
        // array.
        EXPECT_FALSE(param.Array.has_value());
    }
}

} // namespace
