// The package machinery: the streaming XML writer's exact bytes, the folder zipped with
// sorted relative entry names, and a folder delete that stays inside package folders.
#include "PackageTestReader.h"

#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4Office.h"
#include "exportkit/Halvane4ZipMcpt.h"
#include "foundation/util/ZipFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace harlock;
using namespace harlock::halvanezip;
using namespace harlock::packagetest;

namespace {

// Makes the parent folders first, so callers can name nested parts directly. A failed ASSERT
// returns from this helper alone; the calling test is marked as failed but runs on.
void WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

} // namespace

TEST(ExportPackage, XmlWriterBytes)
{
    struct TCase {
        const char* Name;
        std::function<void(TQXMLWriter&)> Write;
        const char* Expected;
    };
    // The expected strings fix where line breaks and blanks fall, as the writer's calls differ in
    // both. The case with "a&b<c" shows that text passes as given: escaping is the work of
    // EscapeXMLText, tested further below, and has to happen before the call.
    const TCase cases[] = {
        {"nested elements closed on one line",
         [](TQXMLWriter& w) {
             // The inner element gets no content, so its closing collapses it to "<b/>"; the outer
             // one has a child by then and needs a full end tag. With false no line break follows
             // either.
             w.OpenElement(QStringLiteral("a"));
             w.OpenElement(QStringLiteral("b"));
             w.CloseElement(false);
             w.CloseElement(false);
         },
         "<a><b/></a>"},
        {"attributes then a child and line breaks",
         [](TQXMLWriter& w) {
             // The start tag stays on the line of its first child. WriteEmptyElement ends its own
             // line with CR LF, and CloseElement(true) adds another after the end tag.
             w.OpenElementWithAttributes(QStringLiteral("r"), {QStringLiteral("xmlns")}, {QStringLiteral("u")});
             w.WriteEmptyElement(QStringLiteral("c"), {QStringLiteral("Id"), QStringLiteral("T")},
                                 {QStringLiteral("1"), QStringLiteral("2")});
             w.CloseElement(true);
         },
         "<r xmlns=\"u\"><c Id=\"1\" T=\"2\"/>\r\n</r>\r\n"},
        {"text element with and without text",
         [](TQXMLWriter& w) {
             // An empty text shortens the element to "<e/>", and both forms end with a line break.
             w.WriteTextElement(QStringLiteral("e"), QString());
             w.WriteTextElement(QStringLiteral("t"), QStringLiteral("x"));
         },
         "<e/>\r\n<t>x</t>\r\n"},
        {"start tag leaves a blank before >",
         [](TQXMLWriter& w) {
             // This pair of calls carries the text with the start tag and formats it differently
             // from OpenElementWithAttributes: the blank before ">" is part of the expected bytes.
             w.WriteStartTag(QStringLiteral("s"), QStringLiteral("txt"), {QStringLiteral("k")},
                             {QStringLiteral("v")});
             w.WriteEndTag(QStringLiteral("s"), true);
         },
         "<s k=\"v\" >txt</s>\r\n"},
        {"full element without and with a text",
         [](TQXMLWriter& w) {
             // Unlike WriteTextElement, neither form adds a line break, so the two elements stand
             // side by side.
             w.WriteFullElement(QStringLiteral("f"), QString(), {}, {});
             w.WriteFullElement(QStringLiteral("g"), QStringLiteral("y"), {}, {});
         },
         "<f/><g>y</g>"},
        {"nothing is escaped",
         [](TQXMLWriter& w) { w.WriteTextElement(QStringLiteral("t"), QStringLiteral("a&b<c")); },
         "<t>a&b<c</t>\r\n"},
        {"declaration without standalone",
         [](TQXMLWriter& w) { w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QString()); },
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"},
        {"declaration with standalone, UTF-8 text",
         [](TQXMLWriter& w) {
             w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QStringLiteral("yes"));
             // The letter is one UTF-16 unit but two bytes in the output, C5 BE; the raw line gets
             // its CR LF like the declaration.
             w.WriteRawLine(QStringLiteral("ž"));
         },
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n\xC5\xBE\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Made without a mode, the writer passes its bytes straight on: they are compared below
        // while it is still alive and without a Flush.
        TQXMLWriter writer(&buffer);
        c.Write(writer);
        EXPECT_EQ(bytes, QByteArray(c.Expected));
        // Whatever was opened has been closed again, by either family of calls, so nothing is left
        // on the element stack.
        EXPECT_EQ(writer.Stack().Count(), 0);
    }
}

// A device that takes only Room bytes, as a disk that fills up.
class TFullDevice : public QIODevice {
public:
    // Opens itself, since QIODevice::write refuses a device that is not open for writing.
    explicit TFullDevice(qint64 room) : FRoom(room) { open(QIODevice::WriteOnly); }
    // The bytes accepted so far, never more than FRoom.
    QByteArray Written;

protected:
    // Reading is not supported, but QIODevice declares this function pure virtual.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override
    {
        // A write that does not fit is refused whole, not cut to the space left: with room for 100
        // and 95 bytes held, a write of 12 fails and leaves 95.
        if (Written.size() + n > FRoom) {
            // The text that the writer's exception is expected to carry on to its caller.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        Written.append(data, n);
        return n;
    }

private:
    qint64 FRoom;
};

TEST(ExportPackage, BufferedXmlWriterBlocks)
{
    // The same calls give the same bytes buffered as unbuffered; text of any script goes
    // as UTF-8, Latin-1 names too.
    auto write = [](TQXMLWriter& w, int rows) {
        w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QStringLiteral("yes"));
        w.OpenElementWithAttributes("w:document", {"xmlns:w"}, {QStringLiteral("u\u00e9")});
        for (int i = 0; i < rows; ++i) {
            // A Latin-1 name whose byte E9 must come out as the two UTF-8 bytes C3 A9, in the
            // start tag as well as in the end tag.
            w.OpenElement(QLatin1String("r\xe9"));
            w.WriteEmptyElement("c", QStringList{QStringLiteral("n")}, QStringList{QString::number(i)});
            // The second character lies outside the basic plane: two UTF-16 units that have to be
            // encoded together, as the four bytes F0 9F 98 80.
            w.WriteElement("t", {"xml:space"}, {"preserve"}, QStringView(u"\u0416\U0001F600 & x"));
            // With an attribute and no text this call leaves a blank before "/>", which
            // WriteEmptyElement does not.
            w.WriteFullElement(QStringLiteral("f"), QString(), {"k"}, {QByteArrayView("v")});
            // Even rows end with a line break and odd ones do not, so both ways of closing are
            // covered in one document.
            w.CloseElement(i % 2 == 0);
        }
        w.CloseElement(true);
    };
    // The unbuffered output is checked against literal bytes first and then serves as the
    // reference for the buffered one.
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        TQXMLWriter w(&buffer);
        write(w, 3);
    }
    EXPECT_TRUE(plain.contains("<r\xc3\xa9><c n=\"0\"/>\r\n<t xml:space=\"preserve\">\xd0\x96\xf0\x9f\x98\x80 & x</t>\r\n"
                               "<f k=\"v\" /></r\xc3\xa9>\r\n"));
    EXPECT_TRUE(plain.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
                                 "<w:document xmlns:w=\"u\xc3\xa9\">"));
    QByteArray buffered;
    QBuffer buffer(&buffered);
    buffer.open(QIODevice::WriteOnly);
    {
        TQXMLWriter w(&buffer, TQXMLWriter::Buffered);
        write(w, 3);
        // Nothing reaches the stream before a block is full or Flush, and Pos counts it.
        EXPECT_TRUE(buffered.isEmpty());
        // The position includes the bytes still held in the block, although the buffer under it is
        // empty at this moment.
        EXPECT_EQ(w.Pos(), plain.size());
        w.Flush();
        EXPECT_EQ(buffered, plain);
    }
    // Many rows go out in blocks of the block size, the rest at the end.
    const int rows = 20000;
    QByteArray many, manyBuffered;
    {
        QBuffer b(&many);
        b.open(QIODevice::WriteOnly);
        TQXMLWriter w(&b);
        write(w, rows);
    }
    // Guards the test itself: with less than two blocks of output the buffered run below would not
    // cross a block end more than once.
    ASSERT_GT(many.size(), 2 * TQXMLWriter::kBlockSize);
    {
        QBuffer b(&manyBuffered);
        b.open(QIODevice::WriteOnly);
        TQXMLWriter w(&b, TQXMLWriter::Buffered);
        write(w, rows);
        // At least one block has gone out by now, and what is still held is less than a block.
        // There is no Flush here: the rest leaves when the writer is destroyed at the end of this
        // scope, which is why the full comparison stands after it.
        EXPECT_GE(manyBuffered.size(), TQXMLWriter::kBlockSize);
        EXPECT_LT(w.Pos() - manyBuffered.size(), TQXMLWriter::kBlockSize);
    }
    EXPECT_EQ(manyBuffered, many);
}

TEST(ExportPackage, XmlWriterWriteFailureRaises)
{
    struct TCase {
        const char* Name;
        TQXMLWriter::TMode Mode;
        qint64 Room;
        int Rows; // rows written before the failure is awaited
    };
    // A row such as <row r="0"/> with its line break takes 14 bytes, so seven rows fill 98 of the
    // 100 bytes and the eighth cannot fit whole. A hundred rows come to 10 * 14 + 90 * 15 = 1490
    // bytes, over the room of 1000.
    const TCase cases[] = {
        {"unbuffered: the failing call", TQXMLWriter::Unbuffered, 100, 50},
        {"buffered: a full block", TQXMLWriter::Buffered, 1000, 20000},
        {"buffered: the last bytes at Flush", TQXMLWriter::Buffered, 1000, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFullDevice device(c.Room);
        TQXMLWriter w(&device, c.Mode);
        bool raised = false;
        try {
            for (int i = 0; i < c.Rows; ++i)
                w.WriteEmptyElement("row", {"r"}, {QString::number(i)});
            // Stands inside the try because bytes that are still held meet the full device only
            // here.
            w.Flush();
        } catch (const EHalvaneError& e) {
            raised = true;
            // The device's own error text has to survive in the exception, so that the user learns
            // the cause.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("No space left on device"))) << e.what();
        }
        EXPECT_TRUE(raised);
        EXPECT_LE(device.Written.size(), c.Room);
    }
}

TEST(ExportPackage, EscapeAndNames)
{
    // The ampersand of an existing entity is escaped again, "&lt;" giving "&amp;lt;", so text must
    // be escaped just once. The double quote is replaced, the apostrophe is not.
    EXPECT_EQ(EscapeXMLText(QStringLiteral("&lt;\"'>"), false), QStringLiteral("&amp;lt;&quot;'&gt;"));
    // Characters XML cannot hold are left out, the same in every writer.
    const QString controls = QStringLiteral("\x01\x02\x08\x0B\x0C\x1F");
    // Tab, line feed and carriage return are the characters below a blank that XML 1.0 admits, so
    // these three stay while the others vanish.
    EXPECT_EQ(EscapeXMLText(controls + QStringLiteral("a\tb\nc\r"), true), QStringLiteral("a\tb\nc\r"));
    EXPECT_EQ(EscapeXMLText(controls, false), QString());
    EXPECT_EQ(EscapeXMLText(QStringLiteral("Ωж"), true), QStringLiteral("Ωж"));
    EXPECT_EQ(HighlightColorName(TMSEnums::hcNone), QString());
    EXPECT_EQ(HighlightColorName(TMSEnums::hcBlack), QStringLiteral("black"));
    // The middle of the vertical alignments and the centre of the horizontal ones share one name.
    EXPECT_EQ(VerticalAlignmentName(TMSEnums::cvaMiddle), CellAlignmentName(TMSEnums::caCenter));
    EXPECT_EQ(XlsxBorderStyleName(TMSEnums::xbsMediumDashDotDot), QStringLiteral("mediumDashDotDot"));
    EXPECT_EQ(DocxBorderStyleName(TMSEnums::dbsEngrave3D), QStringLiteral("engrave3D"));
    // Numbers outside the table, above or below, give an empty name instead of reading past its
    // ends.
    EXPECT_EQ(DocxBorderStyleName(24), QString());
    EXPECT_EQ(XlsxBorderStyleName(-1), QString());
}

TEST(ExportPackage, CompressSortsRelativeEntriesAndRemovesTheFolder)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    TBaseArchiveClass archive;
    ASSERT_TRUE(TBaseArchiveClass::CreatePackageFolder(archive.TempDir));
    // Letters in a pattern that repeats after 26 bytes: it deflates well, and a shifted or lost
    // piece would show in the comparison.
    QByteArray block(8192, 'x');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char('a' + (i * 7) % 26);
    WriteFile(archive.TempDir + QStringLiteral("/sub/b.xml"), "<b/>");
    WriteFile(archive.TempDir + QStringLiteral("/a.xml"), "<a/>");
    WriteFile(archive.TempDir + QStringLiteral("/[Content_Types].xml"), "<Types/>");
    WriteFile(archive.TempDir + QStringLiteral("/_rels/block.bin"), block);
    // Folders without files leave no trace in the archive: the list of names below holds the four
    // files alone.
    QDir().mkpath(archive.TempDir + QStringLiteral("/empty/deeper"));
    // The target lies outside the package folder, so it is not zipped into itself and outlives the
    // folder's deletion.
    archive.SetFileName(out.filePath(QStringLiteral("p.zip")));
    archive.Compress();
    const TEntries entries = ReadZip(archive.FileName());
    // The order goes by character code, "[" (5B) before "_" (5F) before "a" (61), not by the order
    // in which the files were written. Names are relative, with forward slashes and no leading
    // one.
    EXPECT_EQ(EntryNames(entries), (QStringList{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/block.bin"),
                                                QStringLiteral("a.xml"), QStringLiteral("sub/b.xml")}));
    EXPECT_EQ(Entry(entries, QStringLiteral("_rels/block.bin")), block);
    EXPECT_EQ(Entry(entries, QStringLiteral("sub/b.xml")), QByteArray("<b/>"));
    EXPECT_FALSE(QFileInfo::exists(archive.TempDir));
}

TEST(ExportPackage, EmptyFolderGivesAnEmptyTarget)
{
    QTemporaryDir out;
    TBaseArchiveClass archive;
    ASSERT_TRUE(TBaseArchiveClass::CreatePackageFolder(archive.TempDir));
    // The folder holds exported data on a disk that may be shared, so group and others get no
    // right to read it.
    EXPECT_EQ(QFileInfo(archive.TempDir).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // The folders "deep/er" do not exist yet; the target's path has to be made on the way.
    archive.SetFileName(out.filePath(QStringLiteral("deep/er/e.zip")));
    archive.Compress();
    // A zip without entries would still have its end record of 22 bytes; size 0 says that not even
    // this is written.
    EXPECT_EQ(QFileInfo(archive.FileName()).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(archive.TempDir));
}

TEST(ExportPackage, FailureBeforeZippingRemovesTheFolder)
{
    QTemporaryDir out;
    // A plain file takes the place where the target's path needs a folder, which fails for any
    // user, whatever the permissions.
    WriteFile(out.filePath(QStringLiteral("plain")), "x");
    TBaseArchiveClass archive;
    ASSERT_TRUE(TBaseArchiveClass::CreatePackageFolder(archive.TempDir));
    WriteFile(archive.TempDir + QStringLiteral("/a.xml"), "<a/>");
    // A folder under a plain file cannot be made.
    archive.SetFileName(out.filePath(QStringLiteral("plain/sub/x.zip")));
    try {
        archive.Compress();
        FAIL() << "no error";
    } catch (const EHalvaneError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("not found and cannot be created"))) << e.Message().toStdString();
    }
    // The error must not leave the unpacked data behind, so the folder goes on this path as on the
    // successful one.
    EXPECT_FALSE(QFileInfo::exists(archive.TempDir));
}

TEST(ExportPackage, DeleteNeverFollowsLinks)
{
    QTemporaryDir outside;
    const QString keptFile = outside.filePath(QStringLiteral("keep.txt"));
    WriteFile(keptFile, "keep");
    // Makes "dir/sub" a real folder outside, so that the path through the link further down leads
    // to something that could be deleted.
    WriteFile(outside.filePath(QStringLiteral("dir/sub/inner.txt")), "inner");
    TBaseArchiveClass archive;
    ASSERT_TRUE(TBaseArchiveClass::CreatePackageFolder(archive.TempDir));
    WriteFile(archive.TempDir + QStringLiteral("/sub/a.xml"), "<a/>");
    // One link to a file deep in the tree and one to a folder at its top: the recursive delete
    // meets both kinds.
    ASSERT_EQ(::symlink(QFile::encodeName(keptFile).constData(),
                        QFile::encodeName(archive.TempDir + QStringLiteral("/sub/link")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath(QStringLiteral("dir"))).constData(),
                        QFile::encodeName(archive.TempDir + QStringLiteral("/dirlink")).constData()),
              0);
    // Deleting through a link to an outside folder is refused.
    EXPECT_FALSE(TBaseArchiveClass::DeleteFolder(archive.TempDir + QStringLiteral("/dirlink/sub"), true, false, true));
    // The links themselves are removed with the folder, while the file and the tree they point to
    // must still be there afterwards.
    EXPECT_TRUE(archive.DeleteTempDir());
    EXPECT_FALSE(QFileInfo::exists(archive.TempDir));
    EXPECT_TRUE(QFileInfo::exists(keptFile));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("dir/sub/inner.txt"))));
}

TEST(ExportPackage, DeleteRefusesPathsOutsidePackageFolders)
{
    QTemporaryDir outside;
    WriteFile(outside.filePath(QStringLiteral("f.txt")), "f");
    TBaseArchiveClass archive;
    ASSERT_TRUE(TBaseArchiveClass::CreatePackageFolder(archive.TempDir));
    // The fifth path begins with the package folder's own name and leaves it through "..", so
    // comparing the start of the text would not be enough; the path has to be resolved before it
    // is judged.
    const QString refused[] = {
        QString(),
        QStringLiteral("/"),
        QDir::homePath(),
        outside.path(),
        archive.TempDir + QStringLiteral("/../") + QFileInfo(outside.path()).fileName(),
        QDir::tempPath(),
    };
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(TBaseArchiveClass::DeleteFolder(path, true, false, true));
    }
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("f.txt"))));

    // An owner-set folder of its own is zipped, but not deleted.
    TBaseArchiveClass other;
    // Set by hand, not by CreatePackageFolder, so Compress may read this folder but must not treat
    // it as its own to remove.
    other.TempDir = outside.path();
    // A second folder for the archive, as the one being zipped may not receive it.
    QTemporaryDir target;
    other.SetFileName(target.filePath(QStringLiteral("out.zip")));
    other.Compress();
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("f.txt"))));
    EXPECT_EQ(EntryNames(ReadZip(other.FileName())), QStringList{QStringLiteral("f.txt")});
    // None of the refusals above has touched the real package folder, which can still be deleted.
    EXPECT_TRUE(archive.DeleteTempDir());
}

TEST(ExportPackage, LargeFilesDeflateInChunksToOneStream)
{
    QTemporaryDir out;
    TBaseArchiveClass archive;
    ASSERT_TRUE(TBaseArchiveClass::CreatePackageFolder(archive.TempDir));
    constexpr qint64 kMB = 1 << 20;
    // At the threshold and a whole number of chunks, one past a batch of four, and text
    // whose matches reach across chunk ends.
    const qint64 sizes[] = {2 * kMB, 4 * kMB + 1, 9 * kMB + 12345};
    std::vector<QByteArray> contents;
    // A fixed start value makes the same bytes on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (qint64 size : sizes) {
        QByteArray data(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Stretches of 97 bytes: one in three is a run of letters with a period of 23, the
            // other two are pseudo-random printable characters. Bytes 0 to 96 are letters, 97 to
            // 290 random, then letters again. The output thus has long matches as well as parts
            // that hardly shrink. The top byte of the seed is taken because the low bits of such a
            // generator repeat quickly.
            data[i] = (i / 97) % 3 == 0 ? char('a' + (i % 23)) : char(' ' + (seed >> 24) % 90);
        }
        contents.push_back(data);
        // The size of the list after the append numbers the files from 1, and since entries are
        // sorted by name, entry i belongs to contents[i].
        WriteFile(archive.TempDir + QStringLiteral("/big%1.xml").arg(contents.size()), data);
    }
    archive.SetFileName(out.filePath(QStringLiteral("big.zip")));
    archive.Compress();
    const TEntries entries = ReadZip(archive.FileName());
    ASSERT_EQ(entries.size(), contents.size());
    for (size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
        EXPECT_TRUE(entries[i].second == contents[i]);
    }
    // Another reader checks every entry's CRC.
    QProcess python;
    // testzip() reads each entry and returns the name of the first bad one, or None, which print
    // turns into the text compared below. Without an interpreter at this path the wait fails and
    // so does the test.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())"),
                  archive.FileName()});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("None"));
}

TEST(ExportPackage, PartsDeflatedWhileWrittenReadBackWhole)
{
    QTemporaryDir out;
    TBaseArchiveClass archive;
    ASSERT_TRUE(TBaseArchiveClass::CreatePackageFolder(archive.TempDir));
    constexpr qint64 kMB = 1 << 20;
    // Empty, one byte, one whole chunk, two, and text whose matches reach across chunks;
    // each written in uneven pieces, beside the same bytes as a loose file.
    const qint64 sizes[] = {0, 1, kMB, 2 * kMB, 9 * kMB + 12345};
    std::vector<QByteArray> contents;
    uint32_t seed = 4321;
    for (qint64 size : sizes) {
        QByteArray data(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            data[i] = (i / 89) % 3 == 0 ? char('a' + (i % 19)) : char(' ' + (seed >> 24) % 90);
        }
        const int n = int(contents.size());
        auto part = TBaseArchiveClass::CreateDeflatedPartFile(archive.TempDir + QStringLiteral("/d%1.xml").arg(n));
        // For size 0 nothing is written at all, and the finished part must still become an empty
        // entry. The last size goes out as three writes of 3 MiB and one of 12345 bytes.
        for (qint64 at = 0; at < size;) {
            const qint64 piece = std::min<qint64>(size - at, at % 3 == 0 ? 3 * kMB : 7777);
            ASSERT_EQ(part->write(data.constData() + at, piece), piece);
            at += piece;
        }
        // Ends the deflated stream; the part has to be finished before Compress takes it over.
        TBaseArchiveClass::FinishDeflatedPart(*part);
        // The size before deflating, which a zip entry records beside the packed one.
        EXPECT_EQ(part->RawSize(), size);
        // The same data takes the ordinary path, deflated by Compress itself, so the two ways can
        // be compared in one archive.
        WriteFile(archive.TempDir + QStringLiteral("/p%1.xml").arg(n), data);
        contents.push_back(data);
    }
    archive.SetFileName(out.filePath(QStringLiteral("parts.zip")));
    archive.Compress();
    EXPECT_FALSE(QFileInfo::exists(archive.TempDir));
    const TEntries entries = ReadZip(archive.FileName());
    // "d0" to "d4" sort before "p0" to "p4", so the parts deflated while written fill the first
    // half and their loose twins the second.
    ASSERT_EQ(entries.size(), 2 * contents.size());
    for (size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].first, QStringLiteral("d%1.xml").arg(i));
        EXPECT_TRUE(entries[i].second == contents[i]);
        EXPECT_TRUE(entries[contents.size() + i].second == contents[i]);
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())"),
                  archive.FileName()});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("None"));
    // A piece finished as not last, spliced between plain bytes, reads back as one part;
    // the piece itself is no entry.
    TBaseArchiveClass spliced;
    ASSERT_TRUE(TBaseArchiveClass::CreatePackageFolder(spliced.TempDir));
    const QString piecePath = spliced.TempDir + QStringLiteral("/piece.xml");
    auto piece = TBaseArchiveClass::CreateDeflatedPartFile(piecePath);
    ASSERT_EQ(piece->write(contents.back()), contents.back().size());
    // With false the stream is left open at its end, so that more data can follow it inside
    // another part.
    TBaseArchiveClass::FinishDeflatedPart(*piece, false);
    auto whole = TBaseArchiveClass::CreateDeflatedPartFile(spliced.TempDir + QStringLiteral("/whole.xml"));
    // Seven bytes over a whole number of chunks, so the piece has to be joined on while a chunk is
    // only partly filled.
    const QByteArray head(3 * kMB + 7, 'h');
    whole->write(head);
    // Takes the piece by its path and after its finish, at the place the writing has reached: what
    // is written next comes after the piece's data.
    TBaseArchiveClass::SpliceDeflatedPart(*whole, piecePath);
    whole->write("tail");
    TBaseArchiveClass::FinishDeflatedPart(*whole);
    spliced.SetFileName(out.filePath(QStringLiteral("spliced.zip")));
    spliced.Compress();
    const TEntries joined = ReadZip(spliced.FileName());
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].first, QStringLiteral("whole.xml"));
    EXPECT_TRUE(joined[0].second == head + contents.back() + "tail");
    // A part whose staging file cannot be written fails its write.
    TDeflatingFile full(QStringLiteral("/dev/full"));
    // The device /dev/full opens like a file and refuses written data with "no space left", so the
    // error can only appear later.
    ASSERT_TRUE(full.Open());
    const QByteArray chunk(3 * kMB, 'x');
    bool failed = false;
    // Up to 120 MiB, but of a single letter, which deflates to very little. The failure may
    // therefore come up in some later write or, with the data still held back, in Finish; either
    // is accepted.
    for (int i = 0; i < 40 && !failed; ++i)
        failed = full.write(chunk) != chunk.size();
    EXPECT_TRUE(failed || !full.Finish());
}
