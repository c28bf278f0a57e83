// Office packages: hostile archives refused before any part is read, extraction that
// writes nothing for them, parts bounded by their declared size, cell references.
#include "importkit/readers/Sorrel3BaseDocumentFile.h"
#include "tests/importkit/ZipBuild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <functional>

namespace harlock {
namespace {

using namespace sorrel;
using namespace ziptest;

// Counts its parses and reads every part it is given.
class TCountingDocument : public TBaseDocumentFile {
public:
    // Goes up only after every part was read, since an exception from ReadAll() leaves the method
    // before the increment. A value of 0 after a refused archive shows that no parse was
    // completed.
    int Parses = 0;
    // One "name=content" entry for each part of the last parse, in the order of the package;
    // directory entries are left out.
    QStringList Seen;

protected:
    void LoadFromFolder(const TPackage& package) override
    {
        Seen.clear();
        for (const TPackageEntry& e : package.Entries())
            if (!e.Directory)
                Seen << e.Name + QLatin1Char('=') + QString::fromUtf8(package.Open(e)->ReadAll());
        ++Parses;
    }
};

// Folders and hidden files are listed too, so an empty result means that nothing at all was left
// behind. The list is sorted because the iterator promises no order.
QStringList FilesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The limit is static and thus shared by all packages. The destructor resets it to 0 on every way
// out of the scope, also when an assertion leaves the test early; cases without a cap of their own
// pass the same 0.
struct TLimitGuard {
    explicit TLimitGuard(quint64 bytes) { TPackageLimits::SetMaxDeclaredTotalForTest(bytes); }
    ~TLimitGuard() { TPackageLimits::SetMaxDeclaredTotalForTest(0); }
};

// Each archive is tried in two ways, by loading it as a document and by extracting it, and both
// must refuse it with EDocumentFileError.
TEST(ZipPackage, HostileArchivesAreRefusedAndNothingIsWritten)
{
    // In the first case this harmless entry precedes the bad one. An extractor that checked names
    // only as it reached them would already have written ok.xml, and the check for an empty folder
    // would fail.
    const TZipItem ok{"ok.xml", "<a/>"};
    const auto named = [](const char* name) { return TZipItem{name, "x"}; };
    struct TCase {
        const char* Label;
        std::vector<TZipItem> Items;
        // Changes the bytes of the finished archive; empty where the writer can produce the case
        // by itself.
        std::function<void(QByteArray&)> Patch;
        const char* Message;
        quint64 Cap = 0;
    };
    // In the overlap case the central header of b.xml is pointed at the local header of a.xml. In
    // the disagreement case only the local size is changed, so the two headers contradict each
    // other. The last case declares 64 MiB of zeros, which deflate to very little, against a cap
    // of 32 << 20, the 33554432 of its message.
    const std::vector<TCase> cases = {
        {"parent", {ok, named("../x")}, {}, "\"../x\" leaves the package"},
        {"absolute", {named("/abs")}, {}, "\"/abs\" is absolute"},
        {"deep parent", {named("a/../../x")}, {}, "leaves the package"},
        {"drive", {named("C:\\x")}, {}, "holds a backslash"},
        {"drive slash", {named("C:/x")}, {}, "holds a drive letter"},
        {"backslash", {named("a\\b.xml")}, {}, "holds a backslash"},
        {"nul",
         {named("aXb")},
         [](QByteArray& z) {
             // A name starts 30 bytes into the local header and 46 bytes into the central one, so
             // 31 and 47 are the X of "aXb". Both copies are changed, so that the names still
             // agree and the NUL is the only thing wrong.
             z[LocalHeader(z, 0) + 31] = '\0';
             z[CentralHeader(z, 0) + 47] = '\0';
         },
         "holds a NUL"},
        {"duplicate", {named("a.xml"), named("b.xml"), named("a.xml")}, {}, "\"a.xml\" occurs twice"},
        {"symlink", {TZipItem{"link", "/etc/passwd", 0, 0120777UL << 16, (3 << 8) | 20}}, {}, "is a symbolic link"},
        {"encrypted", {TZipItem{"e.xml", "x", Z_DEFLATED, 0, 20, 1}}, {}, "is encrypted"},
        {"bzip2",
         {TZipItem{"b.xml", "BZh9", 0}},
         [](QByteArray& z) {
             // The method field lies at offset 8 of the local header and at 10 of the central one.
             // The entry was written as stored, so only its label says 12.
             Put16(z, LocalHeader(z, 0) + 8, 12);
             Put16(z, CentralHeader(z, 0) + 10, 12);
         },
         "compression method 12"},
        {"overlap",
         {TZipItem{"a.xml", "aaaa", 0}, TZipItem{"b.xml", "bbbb", 0}},
         [](QByteArray& z) { Put32(z, CentralHeader(z, 1) + 42, quint32(LocalHeader(z, 0))); },
         "overlaps another entry"},
        {"lying stored size",
         {TZipItem{"a.xml", "aaaaaaaa", 0}},
         [](QByteArray& z) {
             // Offsets 24 and 22 hold the uncompressed size. Both now say 4 while the compressed
             // size is still 8, and for a stored entry the two must be equal.
             Put32(z, CentralHeader(z, 0) + 24, 4);
             Put32(z, LocalHeader(z, 0) + 22, 4);
         },
         "is damaged"},
        {"local and central disagree",
         {TZipItem{"a.xml", "aaaaaaaa"}},
         [](QByteArray& z) { Put32(z, LocalHeader(z, 0) + 22, 1000); },
         "is damaged"},
        {"bomb", {TZipItem{"big.xml", QByteArray(64 << 20, '\0')}}, {}, "declare more than 33554432 bytes", 32 << 20},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.xlsx"));
        ASSERT_TRUE(WriteZip(path, c.Items));
        if (c.Patch) {
            QByteArray bytes = ReadBytes(path);
            c.Patch(bytes);
            ASSERT_TRUE(WriteBytes(path, bytes));
        }
        // The guard lives to the end of the loop body, so the same cap also applies to the
        // extraction below.
        TLimitGuard cap(c.Cap);
        TCountingDocument doc;
        doc.SetFileName(path);
        try {
            doc.Load();
            ADD_FAILURE() << "loaded";
        } catch (const EDocumentFileError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.Message().toStdString();
            // The message must name the file as well as the reason.
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        }
        EXPECT_EQ(doc.Parses, 0);
        EXPECT_FALSE(doc.Loaded());

        // The folder exists and is empty before the extraction, so anything found in it afterwards
        // was written by ExtractAll.
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        TMiniZip zip;
        zip.SetZipFileName(path);
        EXPECT_THROW(zip.ExtractAll(out), EDocumentFileError);
        EXPECT_EQ(FilesBelow(out), QStringList());
    }
}

TEST(ZipPackage, TooManyEntriesAreRefused)
{
    std::vector<TZipItem> items;
    // 70000 is above 65535, the largest count that the 16-bit field of the plain end record can
    // hold. Empty stored entries keep the archive small. The refusal comes from the constructor,
    // before any entry is asked for.
    for (int i = 0; i < 70000; ++i)
        items.push_back(TZipItem{QByteArray::number(i), QByteArray(), 0});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.zip"));
    ASSERT_TRUE(WriteZip(path, items));
    try {
        TPackage package(path);
        ADD_FAILURE() << "opened";
    } catch (const EDocumentFileError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("more than 65535 entries"))) << e.Message().toStdString();
    }
}

TEST(ZipPackage, NoZipAndMissingFilesRaise)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(WriteBytes(text, "just some text, not a package"));
    struct TCase {
        QString Name;
        const char* Message;
    };
    // Three failures that come before there is an archive to look at: no name, no file, and a file
    // without ZIP structure. The base class Exception is caught, so the test does not fix which
    // derived class each of them raises.
    for (const TCase& c : {TCase{QString(), "File name is not defined"},
                           TCase{dir.filePath(QStringLiteral("none.xlsx")), "not found"},
                           TCase{text, "is not a ZIP package"}}) {
        TCountingDocument doc;
        doc.SetFileName(c.Name);
        try {
            doc.Load();
            ADD_FAILURE() << c.Message;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.Message().toStdString();
        }
        EXPECT_FALSE(doc.Loaded());
    }
}

// A deflated part whose declared size is smaller than its data: the reader stops at the
// declared size and the CRC check refuses it; extraction leaves its folder as it was.
TEST(ZipPackage, PartsNeverYieldMoreThanDeclared)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    const QByteArray data(100000, 'q');
    // The sound entry comes first, so the empty folder at the end also shows that nothing of it
    // remains once b.xml has failed.
    ASSERT_TRUE(WriteZip(path, {TZipItem{"a/first.xml", "first"}, TZipItem{"b.xml", data}}));
    QByteArray bytes = ReadBytes(path);
    // Both headers get the same false size. They agree with each other, so the package opens, and
    // the mismatch shows only while the part is being read.
    Put32(bytes, CentralHeader(bytes, 1) + 24, 1000);
    Put32(bytes, LocalHeader(bytes, 1) + 22, 1000);
    ASSERT_TRUE(WriteBytes(path, bytes));

    TPackage package(path);
    auto part = package.Open(QStringLiteral("b.xml"));
    QByteArray read;
    char buffer[4096];
    try {
        // The buffer is larger than the declared 1000 bytes, so a single Read could already return
        // too much if the bound were not kept. Ending the loop normally, with 0, counts as a
        // failure.
        for (qint64 n; (n = part->Read(buffer, sizeof buffer)) > 0;)
            read.append(buffer, n);
        ADD_FAILURE() << "read to the end";
    } catch (const EDocumentFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The file %1 is damaged").arg(path));
    }
    // Up to 1000 bytes may be handed out before the error, so a caller can rely on a part only
    // after reading it to the end without an exception.
    EXPECT_LE(read.size(), 1000);

    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    TMiniZip zip;
    zip.SetZipFileName(path);
    EXPECT_THROW(zip.ExtractAll(out), EDocumentFileError);
    EXPECT_EQ(FilesBelow(out), QStringList());
}

TEST(ZipPackage, LoadReadsPartsInPlaceAndReloadsOnSetFileName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.xlsx"));
    // The two names that end in a slash are directory entries and must not show up among the
    // parts. The content types stand after the sheet, so the expected list also shows that the
    // order of the archive is kept.
    ASSERT_TRUE(WriteZip(path, {TZipItem{"xl/", QByteArray()}, TZipItem{"xl/worksheets/sheet1.xml", "<s1/>"},
                                TZipItem{"[Content_Types].xml", "<t/>", 0}, TZipItem{"empty/", QByteArray()}}));
    TCountingDocument doc;
    doc.SetFileName(path);
    doc.Load();
    EXPECT_TRUE(doc.Loaded());
    // An empty work folder shows that the parts were read straight from the package and not
    // unpacked first.
    EXPECT_TRUE(doc.WorkFolder().isEmpty());
    EXPECT_EQ(doc.Seen, QStringList({QStringLiteral("xl/worksheets/sheet1.xml=<s1/>"),
                                     QStringLiteral("[Content_Types].xml=<t/>")}));
    // A document that is already loaded is not parsed again.
    doc.Load();
    EXPECT_EQ(doc.Parses, 1);
    // Setting the name drops the loaded state even when the path is the same, which makes it the
    // way to force a new parse.
    doc.SetFileName(path);
    EXPECT_FALSE(doc.Loaded());
    doc.Load();
    EXPECT_EQ(doc.Parses, 2);
}

TEST(ZipPackage, ExtractAllMakesNestedFoldersAndHonoursOverwrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.zip"));
    // There is no entry for "a" or "a/b", so these folders have to be derived from the path of the
    // file. The output folder is not made beforehand either.
    ASSERT_TRUE(WriteZip(path, {TZipItem{"a/b/c.txt", "deep"}, TZipItem{"empty/", QByteArray()},
                                TZipItem{"top.txt", "top"}}));
    const QString out = dir.filePath(QStringLiteral("out"));
    TMiniZip zip;
    zip.SetZipFileName(path);
    qint64 bytes = 0;
    // The progress calls report portions that add up to the uncompressed size: 4 bytes of "deep"
    // and 3 of "top" make 7.
    zip.OnProgress = [&](PrgsType, const QString&, qint64 n) { bytes += n; };
    ASSERT_TRUE(zip.ExtractAll(out));
    EXPECT_EQ(FilesBelow(out), QStringList({QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a/b/c.txt"),
                                            QStringLiteral("empty"), QStringLiteral("top.txt")}));
    EXPECT_EQ(ReadBytes(out + QStringLiteral("/a/b/c.txt")), QByteArray("deep"));
    EXPECT_EQ(bytes, 7);

    ASSERT_TRUE(WriteBytes(out + QStringLiteral("/top.txt"), "mine"));
    TMiniZip again;
    again.SetZipFileName(path);
    again.UzOverwrite = false;
    // The object starts on the first of three entries, so two moves reach top.txt. The third
    // returns false and stays there, which is why the next call still extracts top.txt.
    ASSERT_TRUE(again.GoToNextFile());
    ASSERT_TRUE(again.GoToNextFile());
    EXPECT_FALSE(again.GoToNextFile());
    // The result is 1 although the existing file was kept, so it does not tell whether anything
    // was written.
    EXPECT_EQ(again.ExtractCurrentFile(out), 1);
    EXPECT_EQ(ReadBytes(out + QStringLiteral("/top.txt")), QByteArray("mine"));

    const QString flat = dir.filePath(QStringLiteral("flat"));
    TMiniZip without;
    without.SetZipFileName(path);
    // Without paths only the last part of a name is used, and directory entries create nothing.
    without.UzWithoutPath = true;
    ASSERT_TRUE(without.ExtractAll(flat));
    EXPECT_EQ(FilesBelow(flat), QStringList({QStringLiteral("c.txt"), QStringLiteral("top.txt")}));
}

TEST(ZipPackage, TargetsResolveInsideThePackage)
{
    struct TCase {
        const char* Base;
        const char* Target;
        const char* Result;
    };
    // A target is resolved against the folder of the base, here xl, and a leading slash means the
    // root of the package. One ".." from xl reaches the root; a second would leave it. Such a
    // target, a drive letter or a backslash gives an empty string, which callers have to test for.
    for (const TCase& c : {TCase{"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
                           TCase{"xl/workbook.xml", "/xl/worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
                           TCase{"xl/workbook.xml", "../docProps/app.xml", "docProps/app.xml"},
                           TCase{"xl/workbook.xml", "./sharedStrings.xml", "xl/sharedStrings.xml"},
                           TCase{"xl/workbook.xml", "../../etc/passwd", ""},
                           TCase{"xl/workbook.xml", "C:/x.xml", ""},
                           TCase{"xl/workbook.xml", "..\\x.xml", ""}}) {
        EXPECT_EQ(TPackage::ResolveTarget(QLatin1String(c.Base), QLatin1String(c.Target)), QLatin1String(c.Result))
            << c.Target;
    }
}

TEST(CellRefs, LettersAndReferences)
{
    // Letters work as digits from 1 to 26 without a zero: ZA is 26 * 26 + 1 = 677, and XFD is 24 *
    // 676 + 6 * 26 + 4 = 16384. ZZZ, 18278, is the last name of three letters; the next index
    // gives an empty string.
    EXPECT_EQ(ColumnIndexToLetters(677), QStringLiteral("ZA"));
    EXPECT_EQ(ColumnIndexToLetters(16384), QStringLiteral("XFD"));
    EXPECT_EQ(ColumnIndexToLetters(18278), QStringLiteral("ZZZ"));
    EXPECT_EQ(ColumnIndexToLetters(18279), QString());
    // The values sit on both sides of each change of width: Z and AA at 26 and 27, ZZ and AAA at
    // 702 and 703.
    for (int c : {1, 26, 27, 702, 703, 16384})
        EXPECT_EQ(ColumnLettersToIndex(ColumnIndexToLetters(c)), c);
    // Columns and rows count from 1, so 0 is free to mean that the text is no valid reference.
    EXPECT_EQ(ColumnLettersToIndex(QStringLiteral("ABCD")), 0);
    EXPECT_EQ(ColumnLettersToIndex(QString()), 0);
    EXPECT_EQ(RowFromCellRef(QStringLiteral("C")), 0);
    EXPECT_EQ(RowFromCellRef(QStringLiteral("C7")), 7);
    EXPECT_EQ(RowFromCellRef(QStringLiteral("C7x")), 0);
    // AB is 1 * 26 + 2 = 28. The same letters without a row number give 0, because a cell
    // reference needs both parts.
    EXPECT_EQ(ColumnFromCellRef(QStringLiteral("AB12")), 28);
    EXPECT_EQ(ColumnFromCellRef(QStringLiteral("AB")), 0);
    EXPECT_EQ(ColumnLetter(0), QString());
    EXPECT_EQ(ColumnLetter(26), QStringLiteral("Z"));
}

} // namespace
} // namespace harlock
