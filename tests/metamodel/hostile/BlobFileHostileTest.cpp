// A compressed BLOB file whose value inflates past what the reader holds.
#include "metamodel/core/CompressedBlobFile.h"
#include "tests/support/TestZlib.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace harlock;

namespace {

// Receives the value the reader delivers. It keeps just the bytes, so an empty array shows that
// nothing was handed over.
struct Param : TBlobFileParam {
    QString name;
    QByteArray bytes;
    explicit Param(QString n) : name(std::move(n)) {}
    QString Name() const override { return name; }
    void SetDataType(int32_t) override {}
    void SetAsWideString(const QString&) override {}
    void SetAsBytes(const QByteArray& value) override { bytes = value; }
};

// Builds the text by which a parameter names its value: offset and size as eight hex digits each,
// so 16 and 40 give h00000010_00000028_15. The offset counts from the start of the file, marker
// included.
QString reference(qsizetype offset, qsizetype size)
{
    return QStringLiteral("h%1_%2_15")
        .arg(offset, 8, 16, QLatin1Char('0'))
        .arg(size, 8, 16, QLatin1Char('0'));
}

TEST(BlobFileHostile, CompressedValuesInflateWithinTheLimit)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("bomb.lob");
    // 48 MiB of one repeated byte pack into a small stream, so the stored size says little about
    // the inflated one.
    const QByteArray bomb = test::ZlibStream(QByteArray(48 << 20, 'x'));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TBaseCompressedBlobFile::Marker + bomb);
    }
    const qsizetype at = TBaseCompressedBlobFile::Marker.size();
    TBaseCompressedBlobFile file(name, true, 0, false, 0);
    ASSERT_TRUE(file.Compressed());
    // 4 << 20 is 4194304, the number expected in the message.
    file.MaxValueSize = 4 << 20;
    Param param(reference(at, bomb.size()));
    QString ref;
    try {
        file.ProcessBlob(&param, ref);
        ADD_FAILURE() << "a value past the limit was read";
    } catch (const EBlobFileError& e) {
        EXPECT_TRUE(e.Message().contains("inflates to more than 4194304 bytes")) << e.what();
    }
    EXPECT_TRUE(param.bytes.isEmpty());

    // The same reader and reference work once the limit is raised, so the refusal left the reader
    // usable.
    file.MaxValueSize = TBaseCompressedBlobFile::DefaultMaxValueSize;
    ASSERT_TRUE(file.ProcessBlob(&param, ref));
    EXPECT_EQ(param.bytes, QByteArray(48 << 20, 'x'));
    // Cut streams and bytes that are no zlib stream are damaged values.
    for (const QString& bad : {reference(at, bomb.size() - 5), reference(at + 2, 40)}) {
        Param p(bad);
        EXPECT_THROW(file.ProcessBlob(&p, ref), EBlobFileError) << bad.toStdString();
    }
}

} // namespace
