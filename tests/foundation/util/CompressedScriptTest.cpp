// Compressed script volumes: format, volume sets and restoring them.
#include "foundation/util/CommonClasses.h"
#include "foundation/util/CompressedFileStream.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace harlock;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so the comparisons
// here use non-empty text.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Inflates one volume with Python's zlib.
QByteArray PythonInflate(const QString& path)
{
    // Slicing at 9 skips the volume's header, and the rest must be one complete zlib stream. Using
    // a second implementation keeps a mistake shared by writer and reader from going unnoticed. On
    // failure the error text is returned, which then fails the comparison.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zlib; d = open(sys.argv[1], 'rb').read(); "
                                 "sys.stdout.buffer.write(zlib.decompress(d[9:]))"),
                  path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QByteArray("python failed: ") + python.readAllStandardError();
    return python.readAllStandardOutput();
}

QByteArray MixedText(int size)
{
    // The fixed seed gives the same text on each run. The random letters compress poorly, so even
    // small volume limits are passed.
    std::mt19937 random(11);
    QByteArray text;
    while (text.size() < size) {
        text += "INSERT INTO T (ID, NAME) VALUES (" + QByteArray::number(random()) + ", '";
        for (int i = 0; i < 20; ++i)
            text += char('A' + random() % 26);
        text += "');\n";
    }
    // Cuts to the exact size, possibly in the middle of a statement.
    text.truncate(size);
    return text;
}

TEST(CompressedScript, OneVolumeFormat)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("small.ZSQL");
    const QByteArray text = "CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (1);\n";
    {
        // The scope ends the stream before the file is read, as the volume is complete only after
        // the stream is destroyed.
        TCompressedFileStream stream(name, 3, 1000 * 1000 + 7);
        EXPECT_EQ(stream.write(text), text.size());
        EXPECT_EQ(stream.size(), text.size());
        char c;
        // The stream can only be written. The first read checks the exception's type, the second
        // its text.
        EXPECT_THROW(stream.read(&c, 1), ECompressedFileError);
        try {
            stream.read(&c, 1);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Compressed file stream can not read any data!"));
        }
    }
    const QByteArray file = ReadAll(name);
    ASSERT_GT(file.size(), 9);
    EXPECT_EQ(uint8_t(file[0]), 3);
    // Of the limit only the lowest byte is stored: 1000007 - 3906 * 256 = 71 stands in byte 8, and
    // the seven bytes before it stay zero.
    EXPECT_EQ(file.mid(1, 7), QByteArray(7, '\0'));
    EXPECT_EQ(uint8_t(file[8]), (1000 * 1000 + 7) % 256);
    EXPECT_EQ(PythonInflate(name), text);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    TDecompressor reader(name, nullptr, dir.filePath("out.sql"), {});
    EXPECT_EQ(ReadAll(reader.Decompress()), text);
}

TEST(CompressedScript, VolumesInflateAndReadBackByteForByte)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("report.ZSQL");
    const QByteArray text = MixedText(400000);
    {
        TCompressedFileStream stream(name, 1, 30000);
        // Writing in pieces of 4096 bytes gives the stream the chance to change volumes between
        // two writes.
        for (int at = 0; at < text.size(); at += 4096)
            stream.write(text.mid(at, 4096));
    }
    QStringList volumes{name};
    for (int n = 1; QFile::exists(CompressedVolumeName(name, n)); ++n)
        volumes << CompressedVolumeName(name, n);
    // Three volumes are needed because the middle one is taken away below, and only a later volume
    // makes that a gap.
    ASSERT_GE(volumes.size(), 3);
    EXPECT_TRUE(volumes[1].endsWith(QLatin1String("report.ZSQ1")));
    QByteArray joined;
    // Each volume is a zlib stream of its own, so it can be inflated without the ones before it.
    for (const QString& volume : volumes)
        joined += PythonInflate(volume);
    EXPECT_EQ(joined, text);

    int starts = 0;
    TDecompressor reader(name, nullptr, QString(), {});
    reader.OnProgress = [&](TDecompressor*, const QString& file, int64_t, int64_t position) {
        EXPECT_EQ(file, name);
        // Position -1 marks the start of a volume, so the count must equal the number of volumes.
        // The file name reported is that of the first volume throughout.
        starts += position == -1;
    };
    // The reader was given no target name, so it makes up a temporary one and returns it.
    const QString restored = reader.Decompress();
    EXPECT_TRUE(QFileInfo(restored).fileName().startsWith(QLatin1String("zsq")));
    EXPECT_TRUE(restored.endsWith(QLatin1String(".tmp")));
    EXPECT_EQ(ReadAll(restored), text);
    EXPECT_EQ(starts, volumes.size());
    QFile::remove(restored);

    // A gap in the set is an error that names the missing volume.
    ASSERT_TRUE(QFile::rename(volumes[1], dir.filePath("moved")));
    TDecompressor gap(name, nullptr, dir.filePath("gap.sql"), {});
    try {
        gap.Decompress();
        FAIL() << "no error for a missing volume";
    } catch (const ECompressedFileError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("report.ZSQ1"))) << e.what();
    }
    // A volume numbered with a leading zero is no volume of the set.
    for (int i = 2; i < volumes.size(); ++i)
        QFile::remove(volumes[i]);
    // Now only the first volume has a valid name, so its text is restored alone and no gap is
    // reported.
    ASSERT_TRUE(QFile::rename(dir.filePath("moved"), dir.filePath("report.ZSQ01")));
    TDecompressor first(name, nullptr, dir.filePath("first.sql"), {});
    EXPECT_EQ(ReadAll(first.Decompress()), PythonInflate(name));
}

TEST(CompressedScript, EmptyLastVolumeIsDeleted)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("full.ZSQL");
    {
        // Stored without compression, one write passes the limit.
        TCompressedFileStream stream(name, 0, 1000);
        // One write is not split over volumes: all 200000 bytes go into the first, and a second is
        // opened after it. Nothing follows, so the second is deleted when the stream ends.
        stream.write(MixedText(200000));
        EXPECT_EQ(stream.VolumeNumber(), 2);
    }
    EXPECT_TRUE(QFile::exists(name));
    // VolumeNumber counts from 1 while the file suffix starts at the second volume, so volume 2
    // has suffix number 1.
    EXPECT_FALSE(QFile::exists(CompressedVolumeName(name, 1)));
}

TEST(CompressedScript, DamagedVolumeIsAnError)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("cut.ZSQL");
    {
        // The limit of 1 << 30 bytes keeps the text in one volume, so the cut below hits the only
        // file.
        TCompressedFileStream stream(name, 2, 1 << 30);
        stream.write(MixedText(100000));
    }
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Half the file keeps the header intact but ends the zlib stream early. The reader must raise
    // and not return the part it could restore.
    f.resize(f.size() / 2);
    f.close();
    TDecompressor reader(name, nullptr, dir.filePath("cut.sql"), {});
    EXPECT_THROW(reader.Decompress(), ECompressedFileError);
}

TEST(CompressedScript, RecodedText)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("utf8.ZSQL");
    const QString text = QStringLiteral("\uFEFFSELECT 'Grüße' FROM T;");
    {
        TCompressedFileStream stream(name, 2, 1 << 20);
        stream.Recode = true;
        // The text is passed as raw UTF-16, two bytes for each unit, and Recode turns it into
        // UTF-8 before compression.
        stream.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    const QByteArray bytes = PythonInflate(name);
    // The leading U+FEFF is converted like any other character and becomes these three bytes.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes, text.toUtf8());
}

} // namespace
