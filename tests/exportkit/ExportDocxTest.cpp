// The DOCX export: the parts of a small document byte for byte, rows, borders, run
// properties, strips and pages on small fixtures, pictures from BLOBs, the mended
// faults, and xmllint over every part.
#include "ExportFixtures.h"
#include "PackageTestReader.h"

#include "platform/RuntimeDir.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4IniFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::packagetest;

namespace {

// Exports small in-memory tables with THalvane4Docx, unpacks the packages and compares their parts
// with golden files or looks for fragments in the main document XML. RunRead is the usual path: it
// executes the export, remembers the file and returns the entries of the package. The fixture
// points TMPDIR at a folder of its own and, after the test body, runs xmllint over the remembered
// packages. Runs meant to fail or abort call Execute directly, so they are not linted, and check
// what is left on disk instead. Style files are tested without an export.
const QString kDocument = QStringLiteral("word/document.xml");

// Names the rows row1, row3 and so on, except the second, which holds an ampersand, angle
// brackets, a 01 control and a tab. A case below relies on it: the markup characters become
// entities, the control is dropped and the tab stays. With rows = 0 the table has fields but no
// records.
std::unique_ptr<TdxMemData> MakeRows(int rows = 2)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 40);
    ds->Open();
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({QVariant(), i, i == 2 ? QStringLiteral("a&b<c>\x01\td") : QStringLiteral("row%1").arg(i)});
    ds->First();
    return ds;
}

// Encodes an image of one colour in memory. If Qt has no writer for the format, save fails and the
// result is empty, which the picture test rules out for TIFF.
QByteArray ImageBytes(int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class DocxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixedFormatDefaults();
        ASSERT_TRUE(FDir.isValid());
        // Package folders of this test only: other tests may run at the same time.
        FSavedTmp = qgetenv("TMPDIR");
        QDir().mkpath(FDir.filePath(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(FDir.filePath(QStringLiteral("tmp"))));
    }
    // TMPDIR is put back before the early return, so it is also restored when a test made no
    // packages or xmllint is not installed. FDir still exists at this point, because members are
    // destroyed after TearDown, so the packages can be read.
    void TearDown() override
    {
        if (FSavedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", FSavedTmp);
        if (FPackages.isEmpty() || !XmlLintPresent())
            return;
        EXPECT_EQ(LintPackages(FPackages, FDir.filePath(QStringLiteral("lint"))), QString());
    }
    // The file joins FPackages only after Execute has returned, so a run that throws is not
    // linted. Names must differ within one test, or a later package replaces an earlier one before
    // TearDown looks at it.
    TEntries RunRead(THalvane4Docx& c, const QString& name)
    {
        const QString file = FDir.filePath(name);
        c.SetFileName(file);
        c.Execute();
        FPackages << file;
        return ReadZip(file);
    }
    QTemporaryDir FDir;
    QStringList FPackages;
    QByteArray FSavedTmp;
};

// The w:fill values of the document in order.
QStringList Fills(const QString& document)
{
    QStringList fills;
    qsizetype at = 0;
    while ((at = document.indexOf(QStringLiteral("w:fill=\""), at)) >= 0) {
        // Steps over the eight characters of the search text to the six hex digits of the colour.
        // It also moves the next search past this hit; otherwise the loop would not end.
        at += 8;
        fills << document.mid(at, 6);
    }
    return fills;
}

} // namespace

// Compares a small document part by part with files in the test data folder. The list of names is
// checked first, because the loop goes over the entries found and would not notice a part that is
// gone.
TEST_F(DocxTest, GoldenParts)
{
    auto ds = MakeRows();
    THalvane4Docx c;
    c.SetDataSet(ds.get());
    c.SetHeader({QStringLiteral("Header line")});
    c.SetFooter({QStringLiteral("Footer line")});
    c.DocxOptions().CaptionRowStyle.Font.Bold = true;
    c.DocxOptions().CaptionRowStyle.Alignment = TMSEnums::caCenter;
    const TEntries entries = RunRead(c, QStringLiteral("golden.docx"));
    EXPECT_EQ(EntryNames(entries),
              (QStringList{"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
                           "word/_rels/document.xml.rels", "word/document.xml", "word/fontTable.xml",
                           "word/settings.xml", "word/styles.xml", "word/webSettings.xml"}));
    const QString folder = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden/docx-small");
    // With HARLOCK_UPDATE_GOLDEN=1 the parts are written over the golden files and the comparison
    // is skipped, so such a run says nothing about their content.
    const bool update = qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1;
    for (const auto& [name, data] : entries) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + QLatin1Char('/') + name;
        if (update) {
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(data);
            continue;
        }
        QFile expected(path);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(data.toStdString(), expected.readAll().toStdString());
    }
}

// Runs a table of cases through one loop. Setup changes the exporter or replaces the table.
// Present and Absent are searched for as plain text, so CR LF and the order of attributes count.
// Check, where set, looks at what a substring cannot show, such as the number of cells in a row.
TEST_F(DocxTest, DocumentRules)
{
    struct TCase {
        const char* Name;
        std::function<void(THalvane4Docx&, std::unique_ptr<TdxMemData>&)> Setup;
        QStringList Present;
        QStringList Absent;
        std::function<void(const QString&)> Check;
    };
    const TCase cases[] = {
        {"an empty run has the grid only",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>& ds) {
             ds = MakeRows(0);
             c.SetAllowCaptions(false);
         },
         {"</w:tblPr>\r\n<w:tblGrid><w:gridCol w:w=\"2392\"/>\r\n<w:gridCol w:w=\"2392\"/>\r\n</w:tblGrid>\r\n</w:tbl>\r\n<w:p/>\r\n<w:sectPr"},
         {"<w:tr"},
         nullptr},
        {"header and footer rows have one cell over the grid and no borders",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>&) {
             c.SetHeader({"top"});
             c.SetFooter({"bottom"});
             c.DocxOptions().UseBorder = true;
         },
         {},
         {},
         [](const QString& doc) {
             const QStringList rows = doc.split(QStringLiteral("<w:tr "));
             // The split gives one piece more than there are rows: the text before the first, then
             // header, captions, two data rows and footer. So rows[1] is the header and rows[5]
             // the footer. The header's cell spans two columns of 2392, hence its width of 4784.
             ASSERT_EQ(rows.size(), 1 + 1 + 1 + 2 + 1);
             EXPECT_EQ(rows[1].count(QStringLiteral("<w:tc>")), 1);
             EXPECT_FALSE(rows[1].contains(QStringLiteral("w:tcBorders")));
             EXPECT_TRUE(rows[1].contains(QStringLiteral(">top</w:t>")));
             EXPECT_TRUE(rows[1].contains(QStringLiteral("<w:tcW w:w=\"4784\" w:type=\"dxa\"/>\r\n<w:gridSpan w:val=\"2\"/>")));
             EXPECT_EQ(rows[5].count(QStringLiteral("<w:tc>")), 1);
             EXPECT_FALSE(rows[5].contains(QStringLiteral("w:tcBorders")));
             EXPECT_EQ(rows[2].count(QStringLiteral("<w:tcBorders>")), 2);
             EXPECT_EQ(rows[3].count(QStringLiteral("<w:tcBorders>")), 2);
         }},
        {"borders on all four sides",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>&) {
             c.DocxOptions().UseBorder = true;
             c.DocxOptions().Border.Style = TMSEnums::dbsDouble;
             // TColor keeps red in its lowest byte, while the document writes red first: 0x0000FF
             // comes out as FF0000.
             c.DocxOptions().Border.Color = 0x0000FF;
         },
         {"<w:tcBorders><w:top w:val=\"double\" w:sz=\"4\" w:space=\"0\" w:color=\"FF0000\"/>\r\n"
          "<w:left w:val=\"double\" w:sz=\"4\" w:space=\"0\" w:color=\"FF0000\"/>\r\n"
          "<w:bottom w:val=\"double\" w:sz=\"4\" w:space=\"0\" w:color=\"FF0000\"/>\r\n"
          "<w:right w:val=\"double\" w:sz=\"4\" w:space=\"0\" w:color=\"FF0000\"/>\r\n</w:tcBorders>"},
         {},
         nullptr},
        {"run properties: Calibri 11 has the language alone, Arial 10 bold red the rest",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>&) {
             // Changes the font of the data cells alone, so both expected fragments occur in one
             // document. Sizes are written in half points: 10 becomes 20.
             TMSFont& f = c.DocxOptions().DataStyle.Font;
             f.Name = "Arial";
             f.Size = 10;
             f.Bold = true;
             f.Color = 0x0000FF;
         },
         {"<w:rPr><w:lang w:val=\"en-US\"/>\r\n</w:rPr><w:t",
          "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>\r\n<w:b/>\r\n<w:color "
          "w:val=\"FF0000\"/>\r\n<w:sz w:val=\"20\"/>\r\n<w:szCs w:val=\"20\"/>\r\n<w:lang w:val=\"en-US\"/>\r\n</w:rPr>"},
         {},
         nullptr},
        {"white shading, no highlight colour and left alignment write nothing",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>&) {
             c.DocxOptions().DataStyle.UseBackground = true;
             c.DocxOptions().DataStyle.UseHighlight = true;
         },
         {},
         {"w:shd", "w:highlight", "w:jc"},
         nullptr},
        {"three row strips",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>& ds) {
             ds = MakeRows(4);
             c.SetAllowCaptions(false);
             c.DocxOptions().StripStyleType = TMSEnums::ssRow;
             // Four rows share three strips, so row 4 starts over with the first. A row has two
             // cells and gives two fills, which makes the pairs FF0000, 00FF00, 0000FF and FF0000
             // again.
             for (TColor color : {TColor(0x0000FF), TColor(0x00FF00), TColor(0xFF0000)}) {
                 TDocxStripStyle strip;
                 strip.Options.UseBackground = true;
                 strip.Options.BackgroundColor = color;
                 c.DocxOptions().StripStylesList.push_back(strip);
             }
         },
         {},
         {},
         [](const QString& doc) {
             EXPECT_EQ(Fills(doc), (QStringList{"FF0000", "FF0000", "00FF00", "00FF00", "0000FF", "0000FF",
                                                "FF0000", "FF0000"}));
         }},
        {"two column strips",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>&) {
             c.SetAllowCaptions(false);
             c.DocxOptions().StripStyleType = TMSEnums::ssColumn;
             for (TColor color : {TColor(0x0000FF), TColor(0x00FF00)}) {
                 TDocxStripStyle strip;
                 strip.Options.UseBackground = true;
                 strip.Options.BackgroundColor = color;
                 c.DocxOptions().StripStylesList.push_back(strip);
             }
         },
         {},
         {},
         [](const QString& doc) { EXPECT_EQ(Fills(doc), (QStringList{"FF0000", "00FF00", "FF0000", "00FF00"})); }},
        {"landscape A4",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>&) { c.DocxOptions().PageOrientation = poLandscape; },
         {"<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>",
          "<w:pgMar w:top=\"1701\" w:right=\"1134\" w:bottom=\"850\" w:left=\"1134\" w:header=\"708\" "
          "w:footer=\"708\" w:gutter=\"0\"/>"},
         {},
         nullptr},
        // A document: the display masks by default, the exact value with KeepOriginalFormat.
        {"display mask",
         [](THalvane4Docx&, std::unique_ptr<TdxMemData>& ds) {
             // Replaces the usual table, which has no number with decimals. 1234.5678 comes out as
             // 1,234.57 here, and the exact text must be absent; the next case expects the
             // reverse.
             ds = std::make_unique<TdxMemData>();
             ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
             ds->Open();
             ds->AppendRecord({QVariant(), 1234.5678});
             ds->First();
         },
         {">1,234.57</w:t>"},
         {">1234.5678</w:t>"},
         nullptr},
        {"KeepOriginalFormat",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>& ds) {
             ds = std::make_unique<TdxMemData>();
             ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
             ds->Open();
             ds->AppendRecord({QVariant(), 1234.5678});
             ds->First();
             c.Formats()->SetKeepOriginalFormat(true);
         },
         {">1234.5678</w:t>"},
         {">1,234.57</w:t>"},
         nullptr},
        {"entities and dropped controls, a font name escaped",
         [](THalvane4Docx& c, std::unique_ptr<TdxMemData>&) { c.DocxOptions().HeaderStyle.Font.Name = "A&\"B"; c.SetHeader({"h"}); },
         {">a&amp;b&lt;c&gt;\td</w:t>", "w:ascii=\"A&amp;&quot;B\""},
         {"\x01"},
         nullptr},
    };
    int n = 0;
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = MakeRows();
        THalvane4Docx c;
        // Setup has to come before SetDataSet: some cases put a new table in ds, which destroys
        // the old one, and the exporter would be left with a pointer to it.
        t.Setup(c, ds);
        c.SetDataSet(ds.get());
        // The running number gives each case its own file, so TearDown lints them all and not just
        // the last.
        const QString doc = QString::fromUtf8(Entry(RunRead(c, QStringLiteral("d%1.docx").arg(n++)), kDocument));
        for (const QString& s : t.Present)
            EXPECT_TRUE(doc.contains(s)) << s.toStdString() << "\n" << doc.toStdString();
        for (const QString& s : t.Absent)
            EXPECT_FALSE(doc.contains(s)) << s.toStdString();
        // An ASSERT that fails inside Check leaves that function only; the loop goes on with the
        // next case.
        if (t.Check)
            t.Check(doc);
    }
}

// Seven rows: two equal PNGs, a JPEG, a TIFF, plain bytes, a PNG cut short and a NULL. The first
// four become pictures numbered in row order, and the equal PNGs get a media file each. The next
// two turn into Base64 text, and the NULL adds no picture.
TEST_F(DocxTest, PicturesFromBlobs)
{
    const QByteArray png = ImageBytes(100, 50, "PNG");
    const QByteArray jpeg = ImageBytes(8, 4, "JPEG");
    const QByteArray tiff = ImageBytes(3, 2, "TIFF");
    ASSERT_FALSE(tiff.isEmpty());
    const QByteArray text = QByteArray("not a picture at all, just some bytes that go on and on past 76 characters ...");
    // 20 bytes cover the PNG signature (8), the length and name of the first chunk (8) and the
    // width (4), so the data starts like a PNG but ends before its height.
    const QByteArray truncated = png.left(20);
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("PIC"), ftBlob);
    ds->Open();
    int id = 0;
    for (const QByteArray& b : {png, png, jpeg, tiff, text, truncated})
        ds->AppendRecord({QVariant(), ++id, b});
    ds->AppendRecord({QVariant(), ++id, QVariant()});
    ds->First();
    THalvane4Docx c;
    c.SetDataSet(ds.get());
    const TEntries e = RunRead(c, QStringLiteral("pictures.docx"));
    const QStringList names = EntryNames(e);
    for (const char* media : {"word/media/image1.png", "word/media/image2.png", "word/media/image3.jpeg",
                              "word/media/image4.tiff"})
        EXPECT_TRUE(names.contains(QLatin1String(media))) << media;
    EXPECT_EQ(names.filter(QStringLiteral("word/media/")).size(), 4);
    EXPECT_EQ(Entry(e, "word/media/image1.png"), png);
    const QString rels = QString::fromUtf8(Entry(e, "word/_rels/document.xml.rels"));
    EXPECT_TRUE(rels.contains("<Relationship Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/image\" Target=\"media/image1.png\"/>"));
    const QString types = QString::fromUtf8(Entry(e, "[Content_Types].xml"));
    EXPECT_TRUE(types.contains("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                               "<Default Extension=\"png\" ContentType=\"image/png\"/>"));
    // Two PNG files share one entry, since a package may declare an extension only once.
    EXPECT_EQ(types.count("Extension=\"png\""), 1);
    EXPECT_TRUE(types.contains("ContentType=\"image/jpeg\""));
    EXPECT_TRUE(types.contains("ContentType=\"image/tiff\""));
    const QString doc = QString::fromUtf8(Entry(e, kDocument));
    // Sizes are in English Metric Units, 9525 to a pixel at 96 dpi: 100 * 9525 = 952500 and 50 *
    // 9525 = 476250.
    EXPECT_TRUE(doc.contains("<wp:extent cx=\"952500\" cy=\"476250\"/>\r\n<wp:docPr id=\"1\" name=\"image1\"/>"));
    EXPECT_TRUE(doc.contains("<pic:cNvPr id=\"1\" name=\"image1\"/>"));
    EXPECT_TRUE(doc.contains("<a:ext cx=\"952500\" cy=\"476250\"/>"));
    EXPECT_TRUE(doc.contains("<a:blip r:embed=\"rId6\""));
    EXPECT_EQ(doc.count("<w:drawing "), 4);
    // Bytes without a picture, a picture header cut short: Base64 text with CR LF after 76.
    for (const QByteArray& raw : {text, truncated}) {
        const QString b64 = QString::fromLatin1(Base64EncodeString(raw));
        EXPECT_TRUE(doc.contains("<w:t>" + b64 + "</w:t>")) << b64.toStdString();
    }
    // The 78 bytes encode to 104 characters, more than the 76 of one line, so the comparison above
    // did cover a line break.
    EXPECT_TRUE(QString::fromLatin1(Base64EncodeString(text)).contains("\r\n"));

    int w = 0, h = 0;
    EXPECT_EQ(DocxPictureInfo(png, w, h), gtPNG);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    // Metafile and PCX headers shorter than the size they would carry.
    for (const QByteArray& bad : {QByteArray("\xD7\xCD\xC6\x9A\x00\x00", 6), QByteArray("\x0A\x05\x01\x08", 4), truncated}) {
        EXPECT_EQ(DocxPictureInfo(bad, w, h), gtNone);
        // w still held 100 from the PNG before the first pass, so the zero shows that the call
        // clears it when it finds no picture.
        EXPECT_EQ(w, 0);
    }
}

namespace {

// Fails inside the third data row, after its first cell.
class TFailingDocx : public THalvane4Docx {
protected:
    // The first cell goes on to the base class and the error comes at column index 1, so the run
    // stops in the middle of a row.
    QString GetCellText(const THalvaneCol& col) override
    {
        if (RowNumber() == 3 && col.ColumnIndex == 1)
            throw EHalvaneError(QStringLiteral("cell failed"));
        return THalvane4Docx::GetCellText(col);
    }
};

} // namespace

// Three ways for a run to stop early: an error inside a row, an error from an event, and Abort.
// The first two leave Execute as exceptions, the third returns normally. None may leave a
// document, and the last two also compare the package folders before and after the run.
TEST_F(DocxTest, FailedAndAbortedRuns)
{
    {
        auto ds = MakeRows(4);
        TFailingDocx c;
        c.SetDataSet(ds.get());
        c.SetFooter({"after"});
        c.SetFileName(FDir.filePath("midrow.docx"));
        EXPECT_THROW(c.Execute(), EHalvaneError);
        // A failed run saves no document.
        EXPECT_TRUE(NothingSaved(c.FileName()));
    }
    {
        const QStringList before = QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs);
        auto ds = MakeRows(4);
        THalvane4Docx c;
        c.SetDataSet(ds.get());
        c.SetFooter({"after"});
        QStringList during;
        // The event throws while the third record is being exported. The folder list is taken just
        // before that, because the run's folder is gone once Execute has ended.
        c.OnGetExportText = [&during](THalvane4* sender, int, QString&) {
            if (sender->RecordCounter() == 2) {
                during = QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs);
                throw EHalvaneError(QStringLiteral("stop at row 3"));
            }
        };
        // An earlier document of that name stays as it was.
        const QString name = FDir.filePath("failed.docx");
        QFile earlier(name);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        c.SetFileName(name);
        EXPECT_THROW(c.Execute(), EHalvaneError);
        // The run's own folder, in the program's folder of temporary files, while it ran.
        EXPECT_EQ(during.size(), before.size() + 1);
        EXPECT_TRUE(NothingSaved(name, "earlier"));
        EXPECT_EQ(QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs), before);
    }
    {
        const QStringList before = QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs);
        auto ds = MakeRows(2);
        THalvane4Docx c;
        c.SetDataSet(ds.get());
        // Aborts at the start of the export. Execute then returns without an exception, so the
        // checks that follow go by the file and the folders.
        c.OnBeginExport = [](THalvane4* sender) { sender->Abort(); };
        c.SetFileName(FDir.filePath("aborted.docx"));
        c.Execute();
        EXPECT_TRUE(NothingSaved(c.FileName()));
        EXPECT_EQ(QDir(ProgramTempDir()).entryList({"{*}"}, QDir::Dirs), before);
    }
}

// Writes a cell style to an ini file and reads it into a fresh one. A key that was not saved or
// not read leaves the default in back, which the comparisons show wherever that default differs
// from the value set here.
TEST(DocxStyles, StyleFilesRoundTrip)
{
    QTemporaryDir dir;
    TDocxCellStyle s;
    s.Font.Name = QStringLiteral("Arial");
    s.Font.Size = 9;
    s.Font.Color = 0x00FF00;
    s.Font.Italic = s.Font.StrikeOut = true;
    s.UseBackground = true;
    s.BackgroundColor = 0x123456;
    s.UseHighlight = true;
    s.HighlightColor = TMSEnums::hcDarkCyan;
    s.Alignment = TMSEnums::caJustify;
    const QString file = dir.filePath(QStringLiteral("styles.ini"));
    {
        // The block ends the first ini object, after UpdateFile, before the file is opened again,
        // so the values loaded below come from the disk.
        TQIniFile ini(file);
        s.SaveToIni(ini, QStringLiteral("Caption"));
        ini.UpdateFile();
    }
    TQIniFile ini(file);
    TDocxCellStyle back;
    back.LoadFromIni(ini, QStringLiteral("Caption"));
    EXPECT_TRUE(back.Font == s.Font);
    EXPECT_EQ(back.UseBackground, s.UseBackground);
    EXPECT_EQ(back.BackgroundColor, s.BackgroundColor);
    EXPECT_EQ(back.UseHighlight, s.UseHighlight);
    EXPECT_EQ(back.HighlightColor, s.HighlightColor);
    EXPECT_EQ(back.Alignment, s.Alignment);
}
