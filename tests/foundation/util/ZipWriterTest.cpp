// Files added to a zip archive, stored or deflated, read back as they were, with the
// progress of each entry; a file or name that cannot make an entry adds nothing.
#include "foundation/util/ZipFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace harlock;

TEST(ZipWriter, AddsStoredAndDeflatedFilesWithTheirProgress)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // More than one buffer, so that the copy runs in several reads.
    QByteArray data;
    // The loop overshoots by a few bytes at most, so the data fills two buffers and leaves a short
    // third read.
    for (int i = 0; data.size() < 2 * TZipWriter::kBufferSize + 100; ++i)
        data += QByteArray::number(i) + ' ';
    const QString source = dir.filePath(QStringLiteral("data.txt"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
    // Closing flushes the data, so the writer finds the complete file.
    file.close();

    TZipWriter zip;
    zip.SetFileName(dir.filePath(QStringLiteral("out.zip")));
    std::vector<std::pair<PrgsType, qint64>> progress;
    zip.OnProgress = [&](PrgsType type, const QString& name, qint64 size) {
        EXPECT_EQ(name, source);
        progress.emplace_back(type, size);
    };
    EXPECT_EQ(zip.AddFile(source, QStringLiteral("stored.txt"), true), 0);
    // The start reports the full size, each read its own byte count, and a final 0 marks the end.
    const std::vector<std::pair<PrgsType, qint64>> expected{
        {ptZipStart, data.size()},
        {ptZipping, TZipWriter::kBufferSize},
        {ptZipping, TZipWriter::kBufferSize},
        {ptZipping, data.size() - 2 * TZipWriter::kBufferSize},
        {ptZipping, 0},
    };
    EXPECT_EQ(progress, expected);
    progress.clear();
    EXPECT_EQ(zip.AddFile(source, QStringLiteral("dir/deflated.txt")), 0);
    // The same list fits the deflated entry because progress counts bytes read from the source,
    // not bytes written to the archive.
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(zip.AddFile(dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("m.txt")),
              -1);
    EXPECT_EQ(zip.AddFile(source, QString()), -1);
    // Close comes before reading because a zip archive gets its directory of entries at the end.
    // The two refused calls above must not spoil it or add entries.
    ASSERT_EQ(zip.Close(), 0);

    const TZipPackage package(zip.FileName());
    ASSERT_EQ(package.Entries().size(), 2u);
    const struct {
        QString name;
        int method;
    } cases[] = {{QStringLiteral("stored.txt"), 0}, {QStringLiteral("dir/deflated.txt"), 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const TZipEntry* entry = package.Find(c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Method, c.method);
        EXPECT_EQ(entry->Size, quint64(data.size()));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole content.
        EXPECT_TRUE(package.Open(*entry)->ReadAll() == data);
    }
}
