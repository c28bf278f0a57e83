// Compressed scripts that restore to more text than is allowed, or to nothing whole.
#include "foundation/util/CommonClasses.h"
#include "foundation/util/CompressedFileStream.h"
#include "tests/support/TestZlib.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace harlock {
namespace {

// Writes nine zero bytes and then the given stream as one volume. The file is closed when f goes
// out of scope, so a reader opened afterwards sees all of it. A failed ASSERT leaves only this
// helper, not the calling test.
void writeVolume(const QString& name, const QByteArray& stream)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(9, '\0') + stream);
}

// The first volume restores to 32 MiB of blanks and the second to 1 MiB of semicolons, while both
// are tiny on disk. The whole text is therefore 33 MiB.
TEST(CompressedScriptHostile, RestoreStopsAtTheTextLimitAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("bomb.ZSQL");
    writeVolume(name, test::ZlibStream(QByteArray(32 << 20, ' ')));
    writeVolume(CompressedVolumeName(name, 1), test::ZlibStream(QByteArray(1 << 20, ';')));

    // A limit of 1 MiB is passed within the first volume. 32 MiB + 5 is passed only in the second,
    // which shows that the count runs on across volumes. Exactly 33 MiB is allowed.
    struct Case {
        int64_t limit;
        bool ok;
    } cases[] = {{1 << 20, false}, {(32 << 20) + 5, false}, {(33 << 20), true}};
    for (const Case& c : cases) {
        const QString output = dir.filePath(QStringLiteral("out%1.sql").arg(c.limit));
        TDecompressor reader(name, nullptr, output, {});
        // The limit has to be set before Decompress, which does the restoring.
        reader.MaxTextSize = c.limit;
        if (c.ok) {
            EXPECT_EQ(reader.Decompress(), output);
            EXPECT_EQ(QFileInfo(output).size(), 33 << 20);
            continue;
        }
        try {
            reader.Decompress();
            ADD_FAILURE() << "restored past the limit " << c.limit;
        } catch (const ECompressedFileError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("holds more than %1 bytes").arg(c.limit)))
                << e.what();
        }
        // By now some text may have been written, and a cut script that stayed behind could be
        // taken for a whole one.
        EXPECT_FALSE(QFile::exists(output)) << "a part of the text was left behind";
    }
}

TEST(CompressedScriptHostile, DamagedVolumesLeaveNoOutput)
{
    QTemporaryDir dir;
    const QByteArray good = test::ZlibStream("select 1 from rdb$database;\n");
    // The first stream lacks only three of the four checksum bytes, so its whole text can be
    // restored before the damage shows. The last keeps the two-byte zlib header, but its zeros
    // form a stored block whose length and complement disagree.
    const QByteArray cases[] = {
        good.left(good.size() - 3),                // cut before its check value
        QByteArray("\x78\x9C\xFF\xFF\xFF\xFF", 6), // a bad block
        QByteArray("not a zlib stream at all"),
        good.left(2) + QByteArray(64, '\x00'),
    };
    int n = 0;
    for (const QByteArray& stream : cases) {
        const QString name = dir.filePath(QStringLiteral("d%1.ZSQL").arg(n));
        // The number goes up only here, after both names have used it, so volume and output share
        // it.
        const QString output = dir.filePath(QStringLiteral("d%1.sql").arg(n++));
        writeVolume(name, stream);
        TDecompressor reader(name, nullptr, output, {});
        EXPECT_THROW(reader.Decompress(), ECompressedFileError) << stream.toHex().constData();
        EXPECT_FALSE(QFile::exists(output));
    }
    // A temporary output goes as well.
    const QString name = dir.filePath("t.ZSQL");
    writeVolume(name, good.left(5));
    // With no output name given, the reader picks one itself and reports it in its header record.
    TDecompressor reader(name, nullptr, QString(), {});
    EXPECT_THROW(reader.Decompress(), ECompressedFileError);
    // An empty name would make the next check pass without testing anything.
    EXPECT_FALSE(reader.HeaderRecord().OutputName.isEmpty());
    EXPECT_FALSE(QFile::exists(reader.HeaderRecord().OutputName));
}

// The limit is inclusive: 100000 bytes pass at 100000 and are too large at 99999. A stream without
// its last checksum byte is damaged although its text is complete, and an empty text is fine even
// at limit 0.
TEST(CompressedScriptHostile, InflateBoundedTable)
{
    const QByteArray text(100000, 'q');
    const QByteArray packed = test::ZlibStream(text);
    struct Case {
        QByteArray data;
        uint64_t limit;
        TInflateResult result;
    } cases[] = {
        {packed, 100000, TInflateResult::Done},
        {packed, 99999, TInflateResult::TooLarge},
        {packed, 0, TInflateResult::TooLarge},
        {packed.left(packed.size() - 1), 1 << 20, TInflateResult::Damaged},
        {QByteArray(), 1 << 20, TInflateResult::Damaged},
        {QByteArray("\x78\x9C", 2), 1 << 20, TInflateResult::Damaged},
        {test::ZlibStream(QByteArray()), 0, TInflateResult::Done},
    };
    for (const Case& c : cases) {
        QByteArray out;
        EXPECT_EQ(InflateBounded(c.data.constData(), uint64_t(c.data.size()), c.limit, out),
                  c.result)
            << c.data.size() << " bytes, limit " << c.limit;
        if (c.result == TInflateResult::Done) {
            // Two rows end as Done, the packed text and the empty one; comparing the data tells
            // which output to expect.
            EXPECT_EQ(out, c.data == packed ? text : QByteArray());
        }
    }
}

} // namespace
} // namespace harlock
