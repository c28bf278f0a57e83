// The message file reader and writer: the server's own file loads and saves losslessly,
// the writer's layout, the text export and import, and a Firebird tool reading an edited
// file.

#include "services/MessageFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace harlock;

namespace {

// Both tests that use this path skip when nothing exists there, so a machine with another server
// version or directory layout reports a skip, not a failure.
const QString kServerFile = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg");

// Takes the rows in the order given, without sorting or looking for duplicates, so a test can hand
// the writer unordered numbers. Raw is left unset, which makes a later save encode each row from
// its Text.
TMessageFile Rows(const QList<QPair<int32_t, QString>>& rows)
{
    TMessageFile file;
    for (const auto& [number, text] : rows) {
        TMessageRow row;
        row.Number = number;
        row.Text = text; // new text: nothing loaded
        file.Rows.append(row);
    }
    return file;
}

// Pairs let a whole file be compared in one EXPECT_EQ. Raw is left out, so tests that care about
// the stored bytes check it separately.
QList<QPair<int32_t, QString>> Contents(const TMessageFile& file)
{
    QList<QPair<int32_t, QString>> rows;
    for (const TMessageRow& row : file.Rows)
        rows.append({row.Number, row.Text});
    return rows;
}

} // namespace

TEST(MessageFile, TheServersFileLoadsCompletelyAndSavesStably)
{
    if (!QFile::exists(kServerFile))
        GTEST_SKIP() << "no " << kServerFile.toStdString();
    TMessageFile file;
    file.Load(kServerFile);
    QFile raw(kServerFile);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray original = raw.readAll();
    // Byte 12 of the header holds the number of tree levels. The cast keeps a plain char from
    // being taken as negative. As the writer uses two levels, the saved bytes cannot equal the
    // original ones, and the comparison below goes by rows instead.
    EXPECT_GT(uint8_t(original[12]), 2); // more levels than the writer writes
    // Every record of the original file holds its text somewhere in the rows.
    ASSERT_GT(file.Rows.size(), 1000);
    // IndexOfNumber gives a position in Rows; a negative one is taken as not found and must stop
    // the test before it is used as an index.
    int arithmetic = file.IndexOfNumber(1); // facility 0, number 1: arith_except
    ASSERT_GE(arithmetic, 0);
    EXPECT_TRUE(file.Rows[arithmetic].Text.startsWith("arithmetic exception"))
        << file.Rows[arithmetic].Text.toStdString();
    // Strictly ascending numbers rule out duplicates as well as disorder.
    for (int i = 1; i < file.Rows.size(); ++i)
        ASSERT_LT(file.Rows[i - 1].Number, file.Rows[i].Number) << i;

    // The round trip is load, save, load: the tree may change its shape, but number and Raw of
    // each row must come back the same.
    const QByteArray saved = file.SaveToBytes();
    EXPECT_EQ(saved[12], 2);
    TMessageFile again;
    again.LoadFrom(saved);
    ASSERT_EQ(again.Rows.size(), file.Rows.size());
    for (int i = 0; i < file.Rows.size(); ++i) {
        ASSERT_EQ(again.Rows[i].Number, file.Rows[i].Number);
        ASSERT_EQ(again.Rows[i].Raw, file.Rows[i].Raw) << file.Rows[i].Number;
    }
    // From here the bytes must be stable: saving the file that was read back gives the same bytes,
    // and so does a second save of the first object, so saving leaves no trace in the rows that
    // would alter a later save.
    EXPECT_EQ(again.SaveToBytes(), saved);
    EXPECT_EQ(file.SaveToBytes(), saved);
}

TEST(MessageFile, RecordsArePaddedToFourBytes)
{
    // A record is 8 bytes of number and length plus the text rounded up to a multiple of four. A
    // text of 5 bytes takes 8 + 8 = 16, one of 4 takes 12 with no padding, and an empty one is
    // just the 8 bytes.
    const struct {
        int Length, Record;
    } cases[] = {{0, 8}, {1, 12}, {4, 12}, {5, 16}, {8, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(TMessageFile::RecordSize(c.Length), c.Record) << c.Length;
        // One message: header, the record, one index entry.
        const QByteArray bytes = Rows({{7, QString(c.Length, QLatin1Char('x'))}}).SaveToBytes();
        // For a text of 5 characters this is 16 + 16 + 8 = 40 bytes, so a bucket that is not full
        // is not filled up to the bucket size.
        EXPECT_EQ(bytes.size(), 16 + c.Record + 8) << c.Length;
    }
}

TEST(MessageFile, TabsAndLineFeedsAreEscapedAndWrittenBack)
{
    // Text holds the escape as two characters, a backslash and a letter, where Raw holds the
    // single control byte. The backslash before the s starts no escape and must survive as it is.
    TMessageFile file = Rows({{1, "a\\tb\\nc"}, {2, "back\\slash"}});
    TMessageFile read;
    read.LoadFrom(file.SaveToBytes());
    ASSERT_EQ(read.Rows.size(), 2);
    EXPECT_EQ(read.Rows[0].Raw, QByteArray("a\tb\nc"));
    EXPECT_EQ(read.Rows[0].Text, "a\\tb\\nc");
    EXPECT_EQ(read.Rows[1].Raw, QByteArray("back\\slash"));
    // Unchanged rows go back byte for byte, an edited one from its text.
    read.Rows[1].Text = "tab\\there";
    // Assigning Text is enough to mark the row as modified; no other call is needed before saving.
    // The new text is the letters tab, an escape and then here, which is why the bytes below read
    // tab, a tab byte, here.
    EXPECT_TRUE(read.Rows[1].Modified());
    TMessageFile reread;
    reread.LoadFrom(read.SaveToBytes());
    EXPECT_EQ(reread.Rows[0].Raw, QByteArray("a\tb\nc"));
    EXPECT_EQ(reread.Rows[1].Raw, QByteArray("tab\there"));
}

TEST(MessageFile, ManyBucketsUnorderedRowsAndLongTextsReadBackComplete)
{
    QList<QPair<int32_t, QString>> rows;
    // The numbers go in from 3000 down to 1 and must come back ascending. Each text is padded to
    // 100 characters, so its record takes 108 bytes and the 3000 of them 324,000, far more than
    // one bucket can hold, as its size must fit the 16-bit header field checked below.
    for (int i = 3000; i >= 1; --i)
        rows.append({i, QStringLiteral("message %1 ").arg(i).leftJustified(100, QLatin1Char('.'))});
    rows.append({5000, QString(2000, QLatin1Char('L'))});
    TMessageFile file = Rows(rows);
    // The longest text decides the least size: its record takes 8 + 2000 = 2008 bytes and has to
    // fit into one bucket.
    const int bucketSize = file.ChooseBucketSize();
    EXPECT_GE(bucketSize, 2048); // 2,000 text bytes in one record
    const QByteArray bytes = file.SaveToBytes();
    int16_t written = 0;
    // The bucket size sits at offset 2 of the header. Copying the bytes avoids reading them
    // through a pointer of another type.
    std::memcpy(&written, bytes.constData() + 2, 2);
    EXPECT_EQ(written, bucketSize);
    TMessageFile read;
    read.LoadFrom(bytes);
    ASSERT_EQ(read.Rows.size(), rows.size());
    // The row at index i must have number i + 1. The last row, 5000, stands after the gap and is
    // checked by its text.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(read.Rows[i].Number, i + 1);
    EXPECT_EQ(read.Rows.last().Text.size(), 2000);
}

TEST(MessageFile, ExportAndImport)
{
    TMessageFile file = Rows({{26, "twenty\\tsix"}, {255, "ff"}});
    // The flag selects decimal or hexadecimal numbers: 26 becomes 1A and 255 becomes FF, in
    // capitals and without leading zeros. Escapes are exported as escapes, so a message stays on
    // one line.
    EXPECT_EQ(file.ExportText(true), QByteArray("26 twenty\\tsix\r\n255 ff\r\n"));
    EXPECT_EQ(file.ExportText(false), QByteArray("1A twenty\\tsix\r\nFF ff\r\n"));

    // Decimal is what the flag must hold after the import. In the second case 10 was read before
    // the switch and stays ten, while the later 20 becomes 0x20, which is 32. A line that starts
    // with a blank has an empty number part and is dropped, as with 7. Pairs are counted from the
    // right: 1z2 is 01 and z2, the latter counts 0, and the result is 0x0100.
    const struct {
        const char* Text;
        QList<int32_t> Numbers;
        bool Decimal;
    } cases[] = {
        {"10 ten\r\n20 twenty\r\n", {10, 20}, true},
        // 1A is not decimal: it and every later number are hexadecimal.
        {"10 ten\n1A hex\n20 twenty\nabc odd\n", {10, 0x1A, 0x20, 0xABC}, false},
        // The number part is what stands before the first blank.
        {"\n   \n 7 seven\n8 eight\n", {8}, true},
        {"123456789 too long for hex\n", {123456789}, true},
        // A pair that is not hexadecimal counts 0.
        {"z1 bad pair\n1z2 x\n", {0, 0x0100}, false},
    };
    for (const auto& c : cases) {
        TMessageFile imported;
        // The flag goes in as true, and the import clears it when it meets a number that is not
        // decimal.
        bool decimal = true;
        imported.ImportText(QByteArray(c.Text), decimal);
        QList<int32_t> numbers;
        for (const TMessageRow& row : imported.Rows)
            numbers << row.Number;
        EXPECT_EQ(numbers, c.Numbers) << c.Text;
        EXPECT_EQ(decimal, c.Decimal) << c.Text;
    }
    // The whole text after the first blank, escapes kept.
    TMessageFile imported;
    bool decimal = true;
    // The numbers come as 30, 10, 20. The import keeps the order of the lines, so index 0 is the
    // long text here; the order by number comes with saving and loading below.
    imported.ImportText("30 " + QByteArray(2000, 'x') + "\r\n10 a\\tb\r\n20 two words\r\n", decimal);
    ASSERT_EQ(imported.Rows.size(), 3);
    EXPECT_EQ(imported.Rows[0].Text.size(), 2000);
    EXPECT_EQ(imported.Rows[2].Text, "two words");
    TMessageFile read;
    read.LoadFrom(imported.SaveToBytes());
    EXPECT_EQ(Contents(read), (QList<QPair<int32_t, QString>>{{10, "a\\tb"}, {20, "two words"}, {30, QString(2000, 'x')}}));
    EXPECT_EQ(read.Rows[0].Raw, QByteArray("a\tb"));
}

TEST(MessageFile, SavingKeepsTheOriginalCopy)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("test.msg");
    TMessageFile first = Rows({{1, "one"}});
    // Nothing exists under this name yet, so the first save has nothing to put aside.
    first.Save(name);
    EXPECT_FALSE(QFile::exists(name + ".ori"));
    TMessageFile second = Rows({{1, "uno"}});
    // This save finds an earlier file, whose content must end up under the .ori name while the new
    // rows take the plain one.
    second.Save(name);
    TMessageFile copy;
    copy.Load(name + ".ori");
    EXPECT_EQ(Contents(copy), (QList<QPair<int32_t, QString>>{{1, "one"}}));
    TMessageFile current;
    current.Load(name);
    EXPECT_EQ(Contents(current), (QList<QPair<int32_t, QString>>{{1, "uno"}}));
    // The full listing also shows that saving leaves no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"test.msg", "test.msg.ori"}));
    EXPECT_THROW(second.Save(QString()), EMessageFileError);
    EXPECT_THROW(current.Load(dir.filePath("missing.msg")), EMessageFileError);
}

TEST(MessageFile, AnEditedTextReachesAFirebirdTool)
{
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (!QFile::exists(kServerFile) || gbak.isEmpty())
        GTEST_SKIP() << "no firebird.msg or gbak";
    TMessageFile file;
    file.Load(kServerFile);
    int edited = 0;
    // More than one number may carry this text, and the test cannot know which the tool uses, so
    // each match is changed. The new text keeps the @1 placeholder for the tool to fill.
    for (TMessageRow& row : file.Rows)
        if (row.Text == QLatin1String("unknown switch \"@1\"")) {
            row.Text = QStringLiteral("edited: no such switch \"@1\"");
            ++edited;
        }
    ASSERT_GT(edited, 0);
    QTemporaryDir dir;
    // The name matters: FIREBIRD_MSG names a directory, in which the tool looks for firebird.msg.
    file.Save(dir.filePath("firebird.msg"));
    QProcess process;
    // The variable is added to a copy of the system environment, so the tool keeps its search
    // paths and other settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD_MSG"), dir.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A switch gbak does not know makes it print the edited message. It reports the name in
    // capitals and without the dash, hence ZZZQ below.
    process.start(gbak, {QStringLiteral("-zzzq")});
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    EXPECT_TRUE(output.contains(QLatin1String("edited: no such switch \"ZZZQ\""))) << output.toStdString();
}

namespace {

// A message file written by hand: the header (bucket size, root, levels) and the buckets.
struct THandFile {
    QByteArray Bytes;
    // The 16 header bytes come first, so the first bucket lies at offset 16. The root offset stays
    // 0 until Root() is called.
    THandFile(int bucketSize, int levels) : Bytes(16, '\0')
    {
        Bytes[0] = 1;
        Bytes[1] = 1;
        const auto size16 = uint16_t(bucketSize);
        std::memcpy(Bytes.data() + 2, &size16, 2);
        Bytes[12] = char(levels);
    }
    // The offset of whatever is appended next; a caller must take it before writing a bucket to be
    // able to point at it.
    uint32_t At() const { return uint32_t(Bytes.size()); }
    void U32(uint32_t value) { Bytes.append(reinterpret_cast<const char*>(&value), 4); }
    void Record(int32_t number, const QByteArray& text = "txt")
    {
        U32(uint32_t(number));
        U32(uint32_t(text.size()));
        Bytes += text;
        // Fills up to the size the writer would use. For txt that is 12 - 8 - 3 = 1 zero byte; an
        // empty text gets none.
        Bytes.append(TMessageFile::RecordSize(int(text.size())) - 8 - text.size(), '\0');
    }
    // An index entry is the upper number of a child bucket and the child's offset, 8 bytes in all.
    // No check is made, so a test can write entries that break the order or point anywhere.
    void Entry(int32_t upper, uint32_t child)
    {
        U32(uint32_t(upper));
        U32(child);
    }
    // Patched into the header afterwards, since the root index is written after the buckets it
    // points to.
    void Root(uint32_t offset) { std::memcpy(Bytes.data() + 4, &offset, 4); }
};

QList<int32_t> Numbers(const TMessageFile& file)
{
    QList<int32_t> numbers;
    for (const TMessageRow& row : file.Rows)
        numbers << row.Number;
    return numbers;
}

} // namespace

TEST(MessageFile, HostileTreesGiveEachRecordOnce)
{
    // Leaves of 12-byte records; an index whose entries point into the middle of a leaf,
    // at the same leaf twice, back at the index, or at numbers out of order.
    const auto leaf = [](THandFile& f, int32_t from, int count) {
        // Taken before the records move the end of the file: a leaf of 60 records starting at 16
        // returns 16 and ends at 736.
        const uint32_t at = f.At();
        for (int i = 0; i < count; ++i)
            f.Record(from + i);
        return at;
    };
    QList<int32_t> first60;
    for (int i = 1; i <= 60; ++i)
        first60 << i;
    struct TCase {
        const char* Name;
        std::function<QByteArray()> Build;
        QList<int32_t> Expected;
    } cases[] = {
        {"entries into every record of one leaf",
         [&] {
             // The leaf lies at 16 and its records 12 bytes apart, so the entries point to 16, 28,
             // 40 and so on. Each would read the rest of the leaf again, yet each number may
             // appear once.
             THandFile f(1024, 2);
             const uint32_t start = leaf(f, 1, 60);
             const uint32_t index = f.At();
             for (int i = 0; i < 60; ++i)
                 f.Entry(1000, start + uint32_t(12 * i));
             f.Entry(-1, start);
             f.Root(index);
             return f.Bytes;
         },
         first60},
        {"the same leaf twice, and the index itself",
         [&] {
             THandFile f(1024, 2);
             const uint32_t start = leaf(f, 1, 60);
             const uint32_t index = f.At();
             f.Entry(100, start);
             f.Entry(100, start);
             f.Entry(100, index);
             // Four bytes into the first record lies its text length, 3, which would pass for a
             // message number if reading began there. The entry before it points back at the index
             // and must not send the loader round in a circle.
             f.Entry(-1, start + 4);
             f.Root(index);
             return f.Bytes;
         },
         first60},
        {"a leaf of lower numbers after a higher one",
         [&] {
             THandFile f(1024, 2);
             const uint32_t high = leaf(f, 100, 3);
             const uint32_t low = leaf(f, 1, 3);
             const uint32_t index = f.At();
             f.Entry(200, high);
             // This leaf holds 1 to 3 after 100 to 102 were read. Rows must ascend, so its records
             // are left out instead of being sorted in.
             f.Entry(300, low);
             f.Entry(-1, high);
             f.Root(index);
             return f.Bytes;
         },
         {100, 101, 102}},
        {"index entries out of order",
         [&] {
             THandFile f(1024, 2);
             const uint32_t a = leaf(f, 1, 2);
             const uint32_t b = leaf(f, 10, 2);
             const uint32_t index = f.At();
             f.Entry(20, b);
             f.Entry(5, a); // lower than the entry before: the index ends
             f.Root(index);
             return f.Bytes;
         },
         {10, 11}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMessageFile file;
        file.LoadFrom(c.Build());
        EXPECT_EQ(Numbers(file), c.Expected);
    }
}

TEST(MessageFile, ATreeOfManySmallBucketsLoadsEveryLeaf)
{
    // 2^16 leaves of one message each under 16 levels of two-entry index buckets (1 MB):
    // every bucket is looked up among those read, not compared with each of them.
    constexpr int Depth = 16;
    // A bucket of 16 bytes holds two index entries, or one empty message and the closing record of
    // number 0. The level count is 17: 16 levels of index and the leaves.
    THandFile f(16, Depth + 1);
    QList<uint32_t> level;
    QList<int32_t> uppers;
    for (int i = 0; i < (1 << Depth); ++i) {
        level << f.At();
        uppers << i + 1;
        f.Record(i + 1, {});
        f.U32(0); // a record of number 0 ends the bucket
        f.U32(0);
    }
    // Each pass joins neighbours in pairs and halves the list, so 65,536 leaves need 16 passes to
    // reach one root. The count is a power of two, which keeps i + 1 in range.
    while (level.size() > 1) {
        QList<uint32_t> parents;
        QList<int32_t> parentUppers;
        for (qsizetype i = 0; i < level.size(); i += 2) {
            parents << f.At();
            // The right child has the higher numbers, so its upper bound is that of the parent
            // too.
            parentUppers << uppers[i + 1];
            f.Entry(uppers[i], level[i]);
            f.Entry(uppers[i + 1], level[i + 1]);
        }
        level = parents;
        uppers = parentUppers;
    }
    f.Root(level[0]);
    TMessageFile file;
    file.LoadFrom(f.Bytes);
    ASSERT_EQ(file.Rows.size(), 1 << Depth);
    EXPECT_EQ(file.Rows.first().Number, 1);
    EXPECT_EQ(file.Rows.last().Number, 1 << Depth);
}
