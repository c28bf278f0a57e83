// BLOB files beside data scripts, their mapped reader and the data table list.
#include "metamodel/core/CompressedBlobFile.h"
#include "metamodel/core/DataTables.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// A source value for the writer whose answers a test sets through plain members. By default it is
// a BLOB handed over as bytes. With `kind` set to vkOther and `type` to btWideString, the test
// supplies `text` instead.
struct Field : TBlobFileField {
    TValueKind kind = vkBlob;
    QByteArray bytes;
    QString text;
    int32_t type = btBlob;
    TValueKind ValueKind() const override { return kind; }
    QByteArray Bytes() const override { return bytes; }
    QString AsWideString() const override { return text; }
    int32_t DataTypeCode() const override { return type; }
};

// Records what the reader hands back. The name is the reference to resolve, `type` stays -1 until
// SetDataType is called, and the value lands in `wide` or `bytes` depending on its type.
struct Param : TBlobFileParam {
    QString name;
    int32_t type = -1;
    QString wide;
    QByteArray bytes;
    explicit Param(QString n) : name(std::move(n)) {}
    QString Name() const override { return name; }
    void SetDataType(int32_t code) override { type = code; }
    void SetAsWideString(const QString& value) override { wide = value; }
    void SetAsBytes(const QByteArray& value) override { bytes = value; }
};

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CompressedBlobFile, EmptyFiles)
{
    QTemporaryDir dir;
    // The directories "sub/dir" do not exist yet, so the writer has to create them before it can
    // open the file.
    const QString packed = dir.filePath("sub/dir/packed.lob"), plain = dir.filePath("plain.lob");
    {
        // The inner scope ends the writer's life, so the file is complete before it is read below.
        TBaseCompressedBlobFile w(packed, true, 2, true, TBaseCompressedBlobFile::WriteMode);
    }
    {
        TBaseCompressedBlobFile w(plain, true, 0, false, TBaseCompressedBlobFile::WriteMode);
    }
    // The marker is written even when no value follows, while a plain file without values stays at
    // zero bytes.
    EXPECT_EQ(ReadAll(packed), TBaseCompressedBlobFile::Marker);
    EXPECT_EQ(ReadAll(plain), QByteArray());
    // Both readers pass false for compression, yet the packed one reports true: when reading, the
    // file's content decides and not the argument.
    TBaseCompressedBlobFile packedReader(packed, true, 0, false, 0);
    EXPECT_TRUE(packedReader.Compressed());
    TBaseCompressedBlobFile plainReader(plain, true, 0, false, 0);
    EXPECT_FALSE(plainReader.Compressed());
}

TEST(CompressedBlobFile, WriteAndReadBack)
{
    QTemporaryDir dir;
    for (bool compressed : {true, false}) {
        SCOPED_TRACE(compressed);
        const QString name = dir.filePath(compressed ? "c.lob" : "p.lob");
        Field blob;
        blob.bytes = QByteArray(5000, 'x') + "tail";
        Field wide;
        wide.kind = Field::vkOther;
        wide.type = btWideString;
        wide.text = QStringLiteral("Grüße, 世界");
        QString first, second;
        {
            TBaseCompressedBlobFile w(name, true, 3, compressed,
                                      TBaseCompressedBlobFile::WriteMode);
            // A null source is declined with false and no exception.
            EXPECT_FALSE(w.ProcessBlob(nullptr, first));
            ASSERT_TRUE(w.ProcessBlob(&blob, first));
            ASSERT_TRUE(w.ProcessBlob(&wide, second));
            Param notAField(QStringLiteral("h0"));
            // In write mode the source has to be a field, so a parameter is declined. The checks
            // below still need `first`, so a declined call must leave the earlier reference in
            // place.
            EXPECT_FALSE(w.ProcessBlob(&notAField, first = first));
        }
        // The first eight hex digits are the offset. A plain file starts its first value at 0, a
        // compressed one at 0x26 = 38, behind the marker.
        EXPECT_TRUE(first.startsWith(compressed ? QLatin1String(":h00000026_")
                                                : QLatin1String(":h00000000_")))
            << first.toStdString();
        // The last part is the type code: 15 goes with btBlob, and 24 below with btWideString.
        EXPECT_TRUE(first.endsWith(QLatin1String("_15")));
        EXPECT_TRUE(second.endsWith(QLatin1String("_24")));
        if (!compressed) {
            // The middle part is the stored length in hex: 5000 + 4 bytes = 5004 = 0x138C. The
            // compressed length depends on zlib, so the whole text is compared for the plain file
            // alone.
            EXPECT_EQ(first, QStringLiteral(":h00000000_0000138C_15"));
        }

        TBaseCompressedBlobFile r(name, true, 0, false, 0);
        EXPECT_EQ(r.Compressed(), compressed);
        // A script writes the reference with a leading colon, but the parameter's name lacks it:
        // ":h00000000_0000138C_15" becomes "h00000000_0000138C_15".
        Param p1(first.mid(1)), p2(second.mid(1));
        QString reference;
        ASSERT_TRUE(r.ProcessBlob(&p1, reference));
        EXPECT_EQ(reference, first.mid(1));
        EXPECT_EQ(p1.type, btBlob);
        EXPECT_EQ(p1.bytes, blob.bytes);
        ASSERT_TRUE(r.ProcessBlob(&p2, reference));
        EXPECT_EQ(p2.type, btWideString);
        EXPECT_EQ(p2.wide, wide.text);

        // A reference past the end of the file is an error that names the file.
        Param beyond(QStringLiteral("h00100000_00000010_15"));
        // Offset 0x00100000 is 1048576, far beyond these few kilobytes. The try block is used in
        // place of EXPECT_THROW because the message is examined too.
        try {
            r.ProcessBlob(&beyond, reference);
            FAIL() << "no error";
        } catch (const EBlobFileError& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("BLOB file error. ")));
            EXPECT_TRUE(e.Message().contains(name));
        }
        // The digits are well formed, but the name starts with "x" and not "h". It therefore
        // counts as an ordinary parameter, which gives false and no error.
        Param other(QStringLiteral("x00000000_00000004"));
        EXPECT_FALSE(r.ProcessBlob(&other, reference));
    }
}

TEST(CompressedBlobFile, ReferenceWithoutTypeIsABlob)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("raw.lob");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written by hand without a marker, so the reader treats the bytes as plain values.
    f.write("ABCDEFGH");
    f.close();
    TBaseCompressedBlobFile r(name, true, 0, false, 0);
    // Offset 0 and length 4 select "ABCD". With no type part, the value falls back to btBlob and
    // arrives as bytes.
    Param p(QStringLiteral("h00000000_00000004"));
    QString reference;
    ASSERT_TRUE(r.ProcessBlob(&p, reference));
    EXPECT_EQ(p.type, btBlob);
    EXPECT_EQ(p.bytes, QByteArray("ABCD"));
    // An upper-case "H" is accepted as well. Offset 4 and length 3 select "EFG", which type 39
    // delivers as 16-bit text: "EF" makes one character, and the odd last byte is filled up with
    // zero to make "G".
    Param odd(QStringLiteral("H00000004_00000003_39"));
    ASSERT_TRUE(r.ProcessBlob(&odd, reference));
    EXPECT_EQ(odd.wide.size(), 2);
    EXPECT_EQ(odd.wide.at(1), QChar(u'G'));
}

// Decompresses a stored value with Python's zlib, so the format is checked independently of the
// reader. It needs python3 on the path.
TEST(CompressedBlobFile, CompressedValuesAreZlibStreams)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("z.lob");
    Field blob;
    blob.bytes = "some BLOB value, some BLOB value, some BLOB value";
    QString reference;
    {
        TBaseCompressedBlobFile w(name, true, 1, true, TBaseCompressedBlobFile::WriteMode);
        w.ProcessBlob(&blob, reference);
    }
    // Offset and Length describe the stored bytes and not the original value. A Length that cut
    // the stream short would make zlib.decompress fail.
    const TBlobReference r = ParseBlobReference(reference.mid(1));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zlib; d = open(sys.argv[1], 'rb').read(); "
                                 "o, n = int(sys.argv[2]), int(sys.argv[3]); "
                                 "sys.stdout.buffer.write(zlib.decompress(d[o:o + n]))"),
                  name, QString::number(r.Offset), QString::number(r.Length)});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput(), blob.bytes);
}

TEST(MappedMemoryStream, ReadsAndPositions)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("m.bin");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10000, 'q'));
    f.close();
    // With true the whole file is mapped; with false, as for `page` below, the view covers 4096 of
    // the 10000 bytes.
    TMappedMemoryStream whole(name, true);
    EXPECT_TRUE(whole.IsMapped());
    EXPECT_EQ(whole.Size(), 10000u);
    char buffer[16];
    whole.SetPosition64(9990);
    // 10000 - 9990 leaves 10 bytes, so the read is short. Reaching the last byte does not yet set
    // AtEnd; the next read, which returns 0, does.
    EXPECT_EQ(whole.Read64(buffer, 16), 10);
    EXPECT_FALSE(whole.AtEnd());
    EXPECT_EQ(whole.Read64(buffer, 16), 0);
    EXPECT_TRUE(whole.AtEnd());
    // A position past the end is cut back to the size, and a negative count reads nothing.
    whole.SetPosition64(20000);
    EXPECT_EQ(whole.Position(), 10000u);
    EXPECT_EQ(whole.Read64(buffer, -1), 0);

    TMappedMemoryStream page(name, false);
    EXPECT_EQ(page.ViewSize(), 4096u);
    EXPECT_THROW(TMappedMemoryStream(dir.filePath("missing"), true), EMappedStreamError);
}

TEST(DataTables, IndexOfRespectsCase)
{
    TDataTables tables;
    tables.Add()->TableName = "Orders";
    TDataTable* second = tables.Add();
    second->TableName = "ORDERS";
    second->Fields << "ID";
    EXPECT_EQ(tables.IndexOf("ORDERS"), 1);
    EXPECT_EQ(tables.IndexOf("Orders"), 0);
    EXPECT_EQ(tables.IndexOf("orders"), -1);
    TDataTable copy;
    copy.Assign(second);
    EXPECT_EQ(copy.Fields, QStringList{"ID"});
    // Reads the name through Qt's property system, so the property has to be reachable under
    // exactly this name.
    EXPECT_EQ(copy.property("TableName").toByteArray(), QByteArray("ORDERS"));
    tables.MoveItem(1, 0);
    EXPECT_EQ(tables.IndexOf("ORDERS"), 0);
}

TEST(CompressedBlobFile, ScriptOpensItsBlobFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("script.lob");
    {
        TBaseCompressedBlobFile w(name, true, 2, true, TBaseCompressedBlobFile::WriteMode);
    }
    // Has to come before SetBlobFileName. The cast below shows that the script then opens its file
    // as a TBaseCompressedBlobFile.
    InstallBlobFileReader();
    struct Script : TBaseScript {
        std::unique_ptr<TBaseParser> CreateParser() override { return nullptr; }
        void ExecuteStatement(int64_t, int64_t) override {}
        TScriptDatabase* ConnectDatabase(TBaseStatement*, bool&) override { return nullptr; }
        void EndConnection(bool) override {}
        bool IsConnectStatement(int32_t) override { return false; }
    } script;
    script.SetBlobFileName(name);
    auto* file = dynamic_cast<TBaseCompressedBlobFile*>(script.BlobFile());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Compressed());
    // A failed open leaves the script with no BLOB file at all; it does not fall back to the one
    // opened before.
    EXPECT_THROW(script.SetBlobFileName(dir.filePath("none.lob")), Exception);
    EXPECT_EQ(script.BlobFile(), nullptr);
}

} // namespace

namespace {

// A writer whose next value would start past what a reference can address.
struct FarWriter : TBaseCompressedBlobFile {
    using TBaseCompressedBlobFile::TBaseCompressedBlobFile;
    // Moves the write position without storing gigabytes of data first.
    void SkipTo(qint64 position) { FWriteStream->seek(position); }
};

TEST(CompressedBlobFile, OffsetLimitIsRefused)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("far.lob");
    FarWriter w(name, true, 0, false, TBaseCompressedBlobFile::WriteMode);
    // 1 << 32 is 0x100000000, which needs nine hex digits where a reference has eight; the last
    // offset that fits is 0xFFFFFFFF. The qint64 keeps the shift from overflowing a 32-bit int.
    w.SkipTo(qint64(1) << 32);
    Field blob;
    blob.bytes = "x";
    QString reference;
    try {
        w.ProcessBlob(&blob, reference);
        FAIL() << "no error";
    } catch (const EBlobFileError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("4 GB"))) << e.what();
        EXPECT_TRUE(e.Message().contains(name));
    }
    // No reference may come out of a refused value, or a script could point at data that was not
    // stored.
    EXPECT_TRUE(reference.isEmpty());
}

} // namespace
