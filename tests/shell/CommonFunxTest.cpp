/*
 * Checks the shell's shared helper routines: kind lookup tables, unique names, text and caption
 * formatting, log files, folder deletion, the wait cursor and registry helpers. Pure functions are
 * mostly tested through tables of inputs and expected outputs. File tests share a fixture with a
 * new temporary folder for each test, and registry tests build on a registry fixture. Several
 * tests are sequences in which each step relies on the files, counter or keys left by the one
 * before, so their order matters.
 */
#include "shell/CommonFunx.h"
#include "shell/frames/ObjectKindImages.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/Registry.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/FakeServerKind.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace harlock {
namespace {

TEST(KindTables, TranslateBetweenWindowAndNodeKinds)
{
    // One row is a function, an argument and the expected result, so lookups with the same
    // signature share a single loop.
    struct Case {
        int32_t (*Fn)(int32_t);
        int32_t Arg;
        int32_t Expected;
    };
    // Fixes the second argument to false. It captures nothing, so it converts to the plain
    // function pointer that Case holds.
    auto image = [](int32_t k) { return GetObjectKindImage(k, false); };
    // Rows sit on the edges of the tables: image kind 189 gives 427, while 190 and -1 both give
    // 19. An unknown kind gives -1 for the group, but 1000 is known and gives 0. The normalizers
    // never report failure here: 5 becomes 19 and 0 becomes 33.
    const Case cases[] = {
        {image, 1, 2},     {image, 8, 26},    {image, 45, 19},   {image, 189, 427},
        {image, -1, 19},   {image, 190, 19},  {GetObjectKindGroup, 2, 1},
        {GetObjectKindGroup, 282, 138},        // through its base kind 281
        {GetObjectKindGroup, 283, 138},        {GetObjectKindGroup, 9999, -1},
        {GetObjectKindGroup, 1000, 0},         {GetObjectKindGroup, 422, 1}, // base 2
        {GetObjectKindGroup, 328, 149},        // base 319
        {GetObjectKindGroup, -5, -1},          {GetBaseNodeKind, 88, 60},
        {GetBaseNodeKind, 59, 59},             {GetObjectKindOrder, 0, 1},
        {GetObjectKindOrder, 100, -1},         {GetObjectKindOrder, 104, 111},
        {GetObjectKindOrder, 105, -1},         {GetObjectKindOrder, -1, -1},
        {GetNodeKindPosition, 2, 0},           {GetNodeKindPosition, 8, 100},
        {GetNodeKindPosition, 4, -1},          {GetObjectKindPosition, 8, 2},
        {GetObjectKindPosition, 45, -1},       {NormalizeGroupKind, 31, 31},
        {NormalizeGroupKind, 5, 19},           {NormalizeFolderKind, 32, 32},
        {NormalizeFolderKind, 0, 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Fn(c.Arg), c.Expected) << "argument " << c.Arg;

    // With false, kind 1 gives 2. With true the result equals the image index of 2, which is 36.
    EXPECT_EQ(GetObjectKindImage(1, true), GetObjectImageIndex(2));
    EXPECT_EQ(GetObjectKindImage(1, true), 36);
    EXPECT_TRUE(IsTopLevelObjectKind(0));
    EXPECT_FALSE(IsTopLevelObjectKind(2));

    // The standard order and the node positions agree for every listed window kind but
    // the two positions of one kind (103 and 104) and the positions without a node kind.
    for (int position = 0; position <= 99; ++position) {
        const int32_t windowKind = GetObjectKindOrder(position);
        // A negative kind is a gap in the order and has no way back. Otherwise the two tables must
        // be inverse: position 0 gives kind 1, so kind 1 must give position 0.
        if (windowKind < 0)
            continue;
        EXPECT_EQ(GetObjectKindPosition(windowKind), position) << "position " << position;
    }
}

TEST(UniqueNames, DatabaseAliasTakesTheFirstFreeNumber)
{
    const QList<QByteArray> registered{"Main", "main(1)", "Other"};
    // The caller decides what counts as taken. This one ignores case, so "main(1)" also blocks
    // "Main(1)" and the first free name is "Main(2)".
    auto taken = [&](const QByteArray& alias) {
        for (const QByteArray& r : registered)
            if (r.compare(alias, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    EXPECT_EQ(MakeUniqueDatabaseAlias("Main", taken), QByteArray("Main(2)"));
    EXPECT_EQ(MakeUniqueDatabaseAlias("Fresh", taken), QByteArray("Fresh"));
}

TEST(TextRoutines, RegistryKeyNamesRoundTrip)
{
    // A backslash separates registry keys, so inside a name it is written as #5C, and # is doubled
    // to keep decoding unambiguous. Texts of one character pass through unchanged both ways.
    const struct {
        QString Plain;
        QString Encoded;
    } cases[] = {
        {QStringLiteral("a\\b#c"), QStringLiteral("a#5Cb##c")},
        {QStringLiteral("#"), QStringLiteral("#")},
        {QStringLiteral("\\"), QStringLiteral("\\")},
        {QStringLiteral("db on host\\x"), QStringLiteral("db on host#5Cx")},
        {QStringLiteral("##"), QStringLiteral("####")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeRegistryKeyName(c.Plain), c.Encoded);
        EXPECT_EQ(DecodeRegistryKeyName(c.Encoded), c.Plain);
    }
    // Texts of up to two characters are never decoded.
    EXPECT_EQ(DecodeRegistryKeyName(QStringLiteral("##")), QStringLiteral("##"));
    // "zz" is not a hexadecimal number, so the text stays as it is.
    EXPECT_EQ(DecodeRegistryKeyName(QStringLiteral("a#zz")), QStringLiteral("a#zz"));
}

TEST(TextRoutines, DurationsAndSizes)
{
    // The unit changes exactly at 1000 ms, 60000 ms and one day. 3723000 ms is 3600000 + 120000 +
    // 3000, so 01:02:03; 90000000 ms is one day of 86400000 plus one hour.
    const struct {
        int64_t Ms;
        const char* Text;
    } durations[] = {
        {0, "0 ms"},          {999, "999 ms"},           {1000, "1.000 sec"},
        {59999, "59.999 sec"}, {60000, "00:01:00"},      {3723000, "01:02:03"},
        {86399999, "23:59:59"}, {90000000, "1 days 01:00:00"}, {2 * 86400000LL, "2 days 00:00:00"},
    };
    for (const auto& d : durations)
        EXPECT_EQ(FormatDuration(d.Ms), QString::fromLatin1(d.Text)) << d.Ms;

    // The unit is chosen from the byte count before rounding. 1048575 bytes is one short of a
    // megabyte, so it stays in kB and rounds up to 1024.00.
    const struct {
        int64_t Bytes;
        const char* Text;
    } sizes[] = {
        {0, "0 Bytes"},          {1023, "1023 Bytes"},     {1024, "1.00 kB"},
        {1048575, "1024.00 kB"}, {1048576, "1.00 MB"},     {5 * 1048576LL + 524288, "5.50 MB"},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(FormatByteSize(s.Bytes), QString::fromLatin1(s.Text)) << s.Bytes;
}

TEST(TextRoutines, ShortenPathRemovesMiddlePartsAndNeverGrows)
{
    // The path has 46 characters. For 40, dropping "user" and "projects" leaves 36; keeping
    // "projects" would need 45. For 25 the result has 23, and for 14 the dots and file name fit
    // exactly.
    const QString path = QStringLiteral("/home/user/projects/harlock/scripts/create.sql");
    EXPECT_EQ(ShortenPath(path, 100), path);
    EXPECT_EQ(ShortenPath(path, 40), QStringLiteral("/home/.../harlock/scripts/create.sql"));
    EXPECT_EQ(ShortenPath(path, 25), QStringLiteral("/.../scripts/create.sql"));
    EXPECT_EQ(ShortenPath(path, 14), QStringLiteral(".../create.sql"));
    // The result may never be longer than the input for any limit. That it also fits the limit is
    // required only from 20 upwards, and only when something was cut.
    for (int max = 0; max <= path.size() + 1; ++max) {
        const QString shortened = ShortenPath(path, max);
        EXPECT_LE(shortened.size(), path.size()) << max;
        if (shortened != path && max >= 20) {
            EXPECT_LE(shortened.size(), max) << max;
        }
    }
    // Without a separator there is no middle part to drop, so the text stays longer than the
    // limit.
    EXPECT_EQ(ShortenPath(QStringLiteral("abcdef"), 3), QStringLiteral("abcdef"));
}

TEST(TextRoutines, CaptionsAndTrimming)
{
    // Each term gives the spelling to restore after the caption is lowered. "SQL EDITOR" takes the
    // longer term "SQL Editor" and not just "SQL". The ampersand and trailing dots are removed.
    const QString terms = QStringLiteral("Clipboard,SQL,DDL,SQL Editor,UDF");
    EXPECT_EQ(MakeProperCaption(QStringLiteral("&Open SQL EDITOR..."), terms),
              QStringLiteral("Open SQL Editor"));
    EXPECT_EQ(MakeProperCaption(QStringLiteral("COPY DDL TO CLIPBOARD"), terms),
              QStringLiteral("Copy DDL to Clipboard"));
    // Terms only as whole words.
    EXPECT_EQ(MakeProperCaption(QStringLiteral("SQLITE UDFS"), terms),
              QStringLiteral("Sqlite udfs"));
    {
        test::TFakeServerKindScope scope; // the program's terms, here without "UDF"
        EXPECT_EQ(MakeProperCaption(QStringLiteral("OPEN VISUAL QUERY BUILDER")),
                  QStringLiteral("Open Visual Query Builder"));
        EXPECT_EQ(MakeProperCaption(QStringLiteral("export data as insert.")),
                  QStringLiteral("Export data as INSERT"));
    }
    // The scope above has ended, so no server kind supplies terms and "SQL" is lowered like any
    // other word.
    EXPECT_EQ(MakeProperCaption(QStringLiteral("RUN SQL")), QStringLiteral("Run sql"));
    // Text in quotes or square brackets keeps its case; outside them only the first word keeps its
    // capital.
    EXPECT_EQ(MakeSentenceCaption(QStringLiteral("Show \"My Table\" In [Grid View]...")),
              QStringLiteral("Show \"My Table\" in [Grid View]"));
    TMetaDatabase database;
    database.SetAlias("Prod");
    EXPECT_EQ(CaptionWithAlias(QStringLiteral("New View"), &database), QStringLiteral("New View - [Prod]"));
    EXPECT_EQ(CaptionWithAlias(QStringLiteral("New View"), nullptr), QStringLiteral("New View"));
    EXPECT_EQ(TrimWhiteSpace(QStringLiteral(" \r\n a \t\t b\r\nc  ")), QStringLiteral("a b c"));
    // Only the pair \r\n is replaced, by two spaces, so the length stays the same. A lone \n is
    // left alone.
    EXPECT_EQ(ReplaceLineBreaks(QStringLiteral("a\r\nb\nc")), QStringLiteral("a  b\nc"));
    EXPECT_EQ(StripTrailingDots(QStringLiteral("Save as...")), QStringLiteral("Save as"));
    EXPECT_EQ(DequoteChar(QStringLiteral("'x'"), QLatin1Char('\'')), QStringLiteral("x"));
    // A single quote character cannot be both the opening and the closing one, so it is kept.
    EXPECT_EQ(DequoteChar(QStringLiteral("'"), QLatin1Char('\'')), QStringLiteral("'"));
    QString name, ext;
    // The split is at the first dot, so a double extension stays together.
    SplitFileExt(QStringLiteral("a.tar.gz"), name, ext);
    EXPECT_EQ(name, QStringLiteral("a"));
    EXPECT_EQ(ext, QStringLiteral(".tar.gz"));
    SplitFileExt(QStringLiteral("README"), name, ext);
    // The variables are reused, so this also proves that the old ".tar.gz" is cleared when there
    // is no dot.
    EXPECT_EQ(ext, QString());

    const QString value = QStringLiteral("tunnel.host:22 ü");
    EXPECT_NE(ScrambleText(value), value);
    // Scrambling is its own inverse: the same call restores the text, including the non-ASCII
    // letter.
    EXPECT_EQ(ScrambleText(ScrambleText(value)), value);
    const QString guid = CreateGuidString();
    // 32 hexadecimal digits, 4 hyphens and 2 braces.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_TRUE(guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')));
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    // Write-only mode truncates, so touching an existing file replaces its content. The parent
    // folder must already exist.
    void Touch(const QString& name, const QByteArray& data = {}) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // A file that cannot be opened reads as empty, so comparing with an empty result would not
    // prove that it exists.
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir FDir;
};

TEST_F(TempFolder, UniqueAndNumberedFileNames)
{
    EXPECT_EQ(MakeUniqueFileName(Path("log.txt"), false), Path("log.txt"));
    Touch("log.txt");
    Touch("log_1.txt");
    EXPECT_EQ(MakeUniqueFileName(Path("log.txt"), false), Path("log_2.txt"));
    const QString stamped = MakeUniqueFileName(Path("log.txt"), true);
    // The time cannot be known in advance, so only the shape of the stamp is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/log_\\d{4}\\.\\d+\\.\\d+_\\d+\\.\\d+\\.\\d+\\.txt$"))
                    .match(stamped)
                    .hasMatch())
        << stamped.toStdString();

    EXPECT_EQ(MakeNumberedFileName(Path("report.html")), Path("report.html"));
    Touch("report.html");
    EXPECT_EQ(MakeNumberedFileName(Path("report.html")), Path("report1.html"));
    Touch("report7.html");
    Touch("report12x.html"); // not a number run
    Touch("report3");
    // The new number is one above the highest in use, not the first free one: 7 gives 8 although 1
    // to 6 are unused.
    EXPECT_EQ(MakeNumberedFileName(Path("report.html")), Path("report8.html"));
}

TEST_F(TempFolder, LogFileBytes)
{
    // The logs folder does not exist yet, so the first append has to create it.
    const QString ansi = Path("logs/ansi.log");
    AppendTextToLogFile(ansi, QStringLiteral("abc"), false, true, 0);
    AppendTextToLogFile(ansi, QStringLiteral("dé"), false, true, 0);
    // Text is appended as UTF-8 without a mark or line break; "é" takes the two bytes C3 A9.
    EXPECT_EQ(Read("logs/ansi.log"), QByteArray("abcd\xC3\xA9"));

    AppendTextToLogFile(Path("wide.log"), QStringLiteral("ab"), true, true, 0);
    // An existing UTF-16 file stays UTF-16 whatever is asked.
    AppendTextToLogFile(Path("wide.log"), QStringLiteral("c"), false, true, 0);
    // Two mark bytes plus three characters of two bytes make 8. The length is explicit because the
    // data holds zero bytes, and the literal is split because "a" would otherwise be read as part
    // of the \xFE escape.
    EXPECT_EQ(Read("wide.log"), QByteArray("\xFF\xFE" "a\0b\0c\0", 8));

    // Reaching the limit empties the file first.
    AppendTextToLogFile(Path("cap.log"), QString(1000, QLatin1Char('x')), false, true, 1);
    EXPECT_EQ(Read("cap.log").size(), 1000);
    AppendTextToLogFile(Path("cap.log"), QString(30, QLatin1Char('y')), false, true, 1);
    EXPECT_EQ(Read("cap.log"), QByteArray(30, 'y'));
    // A single text above the limit is not cut: 2000 wide characters give 2 + 4000 bytes. Because
    // the file starts again from empty, it can also change from 8-bit to UTF-16.
    AppendTextToLogFile(Path("cap.log"), QString(2000, QLatin1Char('z')), true, true, 1);
    QByteArray wideZ("\xFF\xFE", 2);
    for (int i = 0; i < 2000; ++i)
        wideZ.append("z\0", 2);
    EXPECT_EQ(Read("cap.log"), wideZ);

    // A blank file name is ignored even with raising switched on; an exception here would fail the
    // test.
    AppendTextToLogFile(QStringLiteral("  "), QStringLiteral("x"), false, true, 0);
    // A folder that cannot be made: swallowed unless asked to raise.
    EXPECT_NO_THROW(AppendTextToLogFile(Path("wide.log/x.log"), QStringLiteral("x"), false, false, 0));
    // wide.log is a file, so it can never serve as the parent folder.
    EXPECT_ANY_THROW(AppendTextToLogFile(Path("wide.log/x.log"), QStringLiteral("x"), false, true, 0));
    EXPECT_EQ(GetFileSize64(Path("wide.log")), 8);
    EXPECT_EQ(GetFileSize64(Path("none.log")), -1);
}

TEST_F(TempFolder, DeleteFolderContentsLeavesLinkTargets)
{
    QTemporaryDir outside;
    QFile target(outside.filePath("keep.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();

    QDir(FDir.path()).mkpath("work/sub/deeper");
    Touch("work/a.txt");
    Touch("work/sub/deeper/b.txt");
    Touch("work/.hidden");
    // A deletion that followed this link would empty the outside folder. The link itself must go
    // and its target must stay.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(Path("work/link-to-dir")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(target.fileName()).constData(),
                        QFile::encodeName(Path("work/sub/link-to-file")).constData()),
              0);
    // Entries cannot be removed from a folder without write permission, so the call below has to
    // deal with that before it can delete b.txt.
    QFile::setPermissions(Path("work/sub/deeper"), QFile::ReadOwner | QFile::ExeOwner);

    EXPECT_TRUE(DeleteFolderContents(Path("work"), true, false));
    EXPECT_TRUE(QDir(Path("work")).exists());
    // Hidden and system entries are included, so a leftover dot file or broken link would be
    // noticed.
    EXPECT_TRUE(QDir(Path("work")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(target.fileName()));

    Touch("work/c.txt");
    EXPECT_TRUE(DeleteFolderContents(Path("work"), false, true));
    EXPECT_FALSE(QDir(Path("work")).exists());
    // A folder that is already gone gives false, not an exception.
    EXPECT_FALSE(DeleteFolderContents(Path("work"), false, true));

    // Root ignores permission bits, so the failure could not be provoked there. With these flags a
    // read-only subfolder raises an error, unlike in the first call above.
    if (::geteuid() != 0) {
        QDir(FDir.path()).mkpath("locked/inner");
        Touch("locked/inner/x");
        QFile::setPermissions(Path("locked/inner"), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_THROW(DeleteFolderContents(Path("locked"), false, true), ECommonFunx);
        // Write permission is given back so that the temporary folder can be removed at the end.
        QFile::setPermissions(Path("locked/inner"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(WaitCursor, NestsThroughOneCounter)
{
    ASSERT_EQ(WaitCount(), 0);
    StopWait(); // more stops than starts do nothing
    EXPECT_EQ(WaitCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    StartWait(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // A nested start replaces the shape, and the first stop does not bring the busy cursor back.
    // The override goes away only when the counter returns to zero.
    StartWait(false);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    StopWait();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    StopWait();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(WaitCount(), 0);
}

class RegistryStore : public test::TempRegistryTest {};

TEST_F(RegistryStore, HelpersAndLayoutAge)
{
    const QString key = QStringLiteral("\\Software\\Tolv\\Test\\Bars");
    EXPECT_FALSE(RegistryKeyExists(key));
    WriteRegistryBool(key, QStringLiteral("Flag"), true);
    EXPECT_TRUE(RegistryKeyExists(key));
    EXPECT_TRUE(RegistryValueExists(key, QStringLiteral("Flag")));
    EXPECT_FALSE(RegistryValueExists(key, QStringLiteral("Other")));

    // The age must be real, or the comparisons with stored ages below would mean nothing.
    ASSERT_NE(GetProgramFileAge(), 0);
    // The key exists but holds no age yet, which counts as outdated.
    EXPECT_TRUE(IsLayoutOutdated(key, QStringLiteral("BarAge")));
    StoreLayoutAge(key, QStringLiteral("BarAge"));
    EXPECT_FALSE(IsLayoutOutdated(key, QStringLiteral("BarAge")));
    {
        // The block closes the key before the next check. An age one below the program file's is
        // enough to make the layout outdated.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, false));
        registry.WriteInteger(QStringLiteral("BarAge"), GetProgramFileAge() - 1);
    }
    EXPECT_TRUE(IsLayoutOutdated(key, QStringLiteral("BarAge")));
    // Storing an age does not create a key that is missing.
    StoreLayoutAge(QStringLiteral("\\Software\\Tolv\\Test\\Missing"), QStringLiteral("BarAge"));
    EXPECT_FALSE(RegistryKeyExists(QStringLiteral("\\Software\\Tolv\\Test\\Missing")));

    // Deletes the parent key, so the Bars key below it must go as well.
    DeleteRegistryKey(QStringLiteral("\\Software\\Tolv\\Test"));
    EXPECT_FALSE(RegistryKeyExists(key));
    DeleteRegistryKey(QString());
}

} // namespace
} // namespace harlock
