// The tables of a WordprocessingML document and their import: documents written by the
// test (grid spans, vertical merges, runs and paragraphs, nested tables, other prefixes,
// pictures, a picture name that leaves the media folder), a document written by
// LibreOffice, and a table imported into a database table.
#include "foundation/storing/IniFiles.h"
#include "importkit/base/Sorrel3Utils.h"
#include "importkit/readers/Sorrel3Docx.h"
#include "platform/db/FIBDataSet.h"
#include "tests/importkit/ZipBuild.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;
using testsupport::TSofficeConvert;
using testsupport::TSofficeJob;

const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

// The two prefixes are parameters so that a case can bind the same namespaces to other names. The
// builders below write "w:" and "wp:" literally, so their output fits only the default prefixes;
// the case with "x" and "d" writes its body by hand.
QByteArray Document(const QByteArray& body, const QByteArray& w = "w", const QByteArray& wp = "wp")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + w +
           ":document xmlns:" + w +
           "=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:" + wp +
           "=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><" + w +
           ":body>" + body + "</" + w + ":body></" + w + ":document>";
}

// Cell properties go in front of the paragraphs, where the format wants them, and with an empty pr
// no w:tcPr element is written at all.
QByteArray Tc(const QByteArray& paragraphs, const QByteArray& pr = "")
{
    return "<w:tc>" + (pr.isEmpty() ? QByteArray() : "<w:tcPr>" + pr + "</w:tcPr>") + paragraphs +
           "</w:tc>";
}

// P("") gives a paragraph without runs. The cases use it for the empty cell of a merge and for
// blank paragraphs around text.
QByteArray P(const QByteArray& runs)
{
    return "<w:p>" + runs + "</w:p>";
}

// The text goes in unescaped, so it must already be valid XML content. The xml:space attribute
// marks outer blanks as significant; the import test relies on that when it expects " a " back
// with its blanks.
QByteArray R(const QByteArray& text)
{
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

QByteArray Tr(const QByteArray& cells)
{
    return "<w:tr>" + cells + "</w:tr>";
}

// The grid declares one column however many cells the rows hold. The width of a row therefore has
// to come from its cells and their gridSpan: a lone cell spanning 3 is expected as three cells.
QByteArray Tbl(const QByteArray& rows)
{
    return "<w:tbl><w:tblGrid><w:gridCol/></w:tblGrid>" + rows + "</w:tbl>";
}

// Refers to the picture by the name in wp:docPr alone, with no relationship: "image1" is expected
// to lead to word/media/image1.png. The name "image" has to find nothing although image1.png and
// image10.png both begin with it, so a matching beginning is not enough.
QByteArray Picture(const QByteArray& name)
{
    return "<w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"" + name +
           "\"/></wp:inline></w:drawing></w:r>";
}

// A picture by its relationship, as writers draw it.
QByteArray Blip(const QByteArray& id)
{
    // The name "Picture 2" matches no part of the package, so a picture that comes back can only
    // have been found through r:embed. The prefixes a, pic and r are declared on the elements here
    // because Document binds just w and wp.
    return "<w:r><w:drawing><wp:inline><wp:docPr id=\"2\" name=\"Picture 2\"/><a:graphic "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
           "main\"><a:graphicData><pic:pic "
           "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/"
           "picture\"><pic:blipFill><a:blip "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "r:embed=\"" +
           id +
           "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></"
           "w:r>";
}

// rId1 leads to image10.png, not to the image1.png that Picture("image1") finds, so the two ways
// to a part give 5 and 16 bytes. The target of rId3 does exist in the package; an empty cell for
// it shows that TargetMode="External" is respected. The cases also ask for rId9, which is absent
// here.
const QByteArray kRels = "<?xml version=\"1.0\"?><Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Target=\"media/image10.png\"/>"
                         "<Relationship Id=\"rId2\" Target=\"../../etc/passwd\"/>"
                         "<Relationship Id=\"rId3\" TargetMode=\"External\" "
                         "Target=\"media/image1.png\"/></Relationships>";

QString WriteDocx(const QTemporaryDir& dir, const QByteArray& document,
                  const QString& name = "doc.docx")
{
    // A failed write is reported with EXPECT_TRUE because the ASSERT macros of GoogleTest return
    // without a value and cannot stand in a function that returns a QString.
    const QString path = dir.filePath(name);
    EXPECT_TRUE(ziptest::WriteZip(path, {{"[Content_Types].xml", "<Types/>"},
                                         {"word/document.xml", document},
                                         {"word/_rels/document.xml.rels", kRels},
                                         {"word/media/image1.png", kPng},
                                         {"word/media/image10.png", "other"}}));
    return path;
}

// Tables as "row: cell|cell" lines, a picture shown as <picture N bytes>, tables parted by " || ".
std::string Dump(const QString& path, bool fill)
{
    // File name and fill mode are set before Load, which builds the tables that are walked
    // afterwards.
    TDocxFile file;
    file.SetFileName(path);
    file.SetNeedFillMerge(fill);
    try {
        file.Load();
    } catch (const std::exception& e) {
        // The message becomes the result, so a case can compare a failure in the same way as a
        // table. Nothing of the document is dumped then.
        return std::string("error: ") + e.what();
    }
    QStringList tables;
    for (const TDocxTable& t : file.Tables()) {
        QStringList rows;
        for (const TDocxRow& r : t.Rows) {
            QStringList cells;
            for (const TDocxCol& c : r.Cols) {
                // A picture cell carries Base64 text, so it is decoded first and the size counts
                // the bytes of the part: 16 for image1.png, not the 24 characters of its Base64
                // form.
                QString v =
                    c.IsPicture
                        ? QString("<picture %1 bytes>").arg(Base64Decode(c.Text.toLatin1()).size())
                        : c.Text;
                v.replace('\t', "\\t").replace('\r', "\\r").replace('\n', "\\n");
                cells << v;
            }
            // Empty cells stay visible through their separators: "||" is a row of three empty
            // cells. A row with a single empty cell gives an empty string.
            rows << cells.join('|');
        }
        tables << rows.join("; ");
    }
    return tables.join(" || ").toStdString();
}

TEST(DocxReader, TablesRowsAndCells)
{
    const QByteArray vStart = "<w:vMerge w:val=\"restart\"/>";
    const QByteArray vGoOn = "<w:vMerge/>";
    // Three rows: a cell that starts a vertical merge beside "b", its continuation beside "c", and
    // a cell spanning three columns. Without filling, the covered places come out empty, "; |c;
    // wide||"; with filling they repeat the text, "top|c" and "wide|wide|wide".
    const QByteArray merged =
        Tbl(Tr(Tc(P(R("top")), vStart) + Tc(P(R("b")))) + Tr(Tc(P(""), vGoOn) + Tc(P(R("c")))) +
            Tr(Tc(P(R("wide")), "<w:gridSpan w:val=\"3\"/>")));
    struct Case {
        const char* name;
        QByteArray document;
        bool fill;
        const char* want;
    };
    // Runs of a paragraph join directly and paragraphs with text are parted by CR, so "a","b" and
    // "c","d" give "ab\rcd"; w:tab becomes a tab and w:br an LF. Blank paragraphs add no CR,
    // wherever they stand. A merge continuation with no row above it has nothing to repeat and
    // stays empty even when filling is on.
    const Case cases[] = {
        {"merges left empty", Document(merged), false, "top|b; |c; wide||"},
        {"merges filled", Document(merged), true, "top|b; top|c; wide|wide|wide"},
        {"a continuation in the first row is an empty cell",
         Document(Tbl(Tr(Tc(P(R("x")), vGoOn) + Tc(P(R("y")))))), true, "|y"},
        {"runs and paragraphs",
         Document(
             Tbl(Tr(Tc(P(R("a") + R("b")) + P(R("c") + R("d"))) +
                    Tc(P("") + P(R("x") + "<w:r><w:tab/><w:t>y</w:t><w:br/><w:t>z</w:t></w:r>"))))),
         false, "ab\\rcd|x\\ty\\nz"},
        {"empty paragraphs part nothing",
         Document(Tbl(Tr(Tc(P("") + P(R("a")) + P("") + P(R("b")) + P(""))))), false, "a\\rb"},
        {"a nested table is a table of its own, after its outer one",
         Document(
             Tbl(Tr(Tc(P(R("out")) + Tbl(Tr(Tc(P(R("in"))))) + P(""))) + Tr(Tc(P(R("next"))))) +
             Tbl(Tr(Tc(P(R("last")))))),
         false, "out; next || in || last"},
        {"other prefixes",
         Document("<x:tbl><x:tr><x:tc><x:p><x:r><x:t>a</x:t></x:r></x:p></x:tc></x:tr></x:tbl>",
                  "x", "d"),
         false, "a"},
        {"a picture comes as Base64 of its part",
         Document(Tbl(Tr(Tc(P(R("cap"))) + Tc(P(Picture("image1")))))), false,
         "cap|<picture 16 bytes>"},
        {"a picture name that leaves the media folder reads nothing",
         Document(Tbl(Tr(Tc(P(Picture("../../etc/passwd"))) + Tc(P(Picture("/etc/passwd"))) +
                         Tc(P(Picture("image")))))),
         false, "||"},
        {"a picture by its relationship", Document(Tbl(Tr(Tc(P(Blip("rId1")))))), false,
         "<picture 5 bytes>"},
        {"relationships that leave the package or point outside read nothing",
         Document(Tbl(Tr(Tc(P(Blip("rId2"))) + Tc(P(Blip("rId3"))) + Tc(P(Blip("rId9")))))), false,
         "||"},
        {"no tables", Document(P(R("text"))), false, ""},
    };
    QTemporaryDir dir;
    // Numbers the files d0.docx, d1.docx and so on, since the cases share one directory.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dump(WriteDocx(dir, c.document, QString("d%1.docx").arg(n++)), c.fill),
                  std::string(c.want));
    }
}

// Cells that show one part share one copy of its text; the pictures of a document are
// bounded as a whole.
TEST(DocxReader, PicturesShareTheirPartAndAreBounded)
{
    // The first and third cells name image1.png and the middle one reaches image10.png through
    // rId1, so one table holds both a repeated part and a different one.
    QTemporaryDir dir;
    TDocxFile file;
    file.SetFileName(WriteDocx(dir, Document(Tbl(Tr(Tc(P(Picture("image1"))) + Tc(P(Blip("rId1"))) +
                                                    Tc(P(Picture("image1"))))))));
    file.Load();
    const std::vector<TDocxCol>& cols = file.Tables().at(0).Rows.at(0).Cols;
    // ASSERT stops the test here, as the lines below index three cells.
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(Base64Decode(cols[0].Text.toLatin1()), kPng);
    // Equal text would not prove sharing. isSharedWith holds only when both strings point to the
    // same data, so a reader that encoded the part once per cell would pass the comparison above
    // and fail here.
    EXPECT_TRUE(cols[0].Text.isSharedWith(cols[2].Text));
    EXPECT_FALSE(cols[0].Text.isSharedWith(cols[1].Text));

    const QString big = dir.filePath("big.docx");
    // The picture is one byte over the limit, and the load has to fail as a whole: the text cell
    // "cap" is not delivered either. The 128 MB in the expected message is written out and does
    // not follow kMaxPictureBytes.
    ASSERT_TRUE(ziptest::WriteZip(
        big, {{"word/document.xml", Document(Tbl(Tr(Tc(P(R("cap"))) + Tc(P(Picture("image1"))))))},
              {"word/media/image1.png", QByteArray(qsizetype(TDocxFile::kMaxPictureBytes) + 1, '\0')}}));
    EXPECT_EQ(Dump(big, false),
              "error: The file " + big.toStdString() + " holds more than 128 MB of pictures");
}

// What one import delivered. Error stays empty when Execute returns normally; rows handed over
// before an exception are kept beside it, so a test can check both.
struct TRun {
    QStringList Rows;
    QString Error;
};

// The caller sets file, table, skipped rows and map first; this adds the destination and the
// handler and runs the import. With qidUserDefined the rows go to OnUserDefinedImport, so no data
// set is needed. The handler writes to the local result by reference and is meant for this one
// Execute.
TRun RunImport(TSorrel3Docx& r)
{
    TRun out;
    r.SetImportDestination(qidUserDefined);
    r.OnUserDefinedImport = [&out](TSorrel3& s, TSorrelRow& row) {
        QStringList cells;
        for (int i = 0; i < row.Count(); ++i)
            cells << row.Items(i).Value;
        // "<empty>" keeps a row the reader reports as empty apart from a row whose values merely
        // join to separators.
        out.Rows << (s.RowIsEmpty() ? QStringLiteral("<empty>") : cells.join('|'));
    };
    try {
        r.Execute();
    } catch (const std::exception& e) {
        out.Error = QString::fromUtf8(e.what());
    }
    return out;
}

TEST(DocxImport, RowsOfTheNumberedTable)
{
    QTemporaryDir dir;
    // Table 1 is a single cell, so picking the wrong table shows at once. The last row of table 2
    // has one cell where the map asks for two; the missing cell is expected as an empty value,
    // "c|".
    const QString path =
        WriteDocx(dir, Document(Tbl(Tr(Tc(P(R("x"))))) +
                                Tbl(Tr(Tc(P(R("A"))) + Tc(P(R("B")))) +
                                    Tr(Tc(P(R(" a "))) + Tc(P(R("b")))) + Tr(Tc(P(R("c")))))));
    struct Case {
        const char* name;
        int table;
        int skip;
        QStringList map;
        QStringList want;
        QString error;
    };
    // Table and cell numbers count from one and the error texts show the index after subtracting
    // one: table 3 of 2 gives index 2, cell 0 gives -1. Table 0 means that none is chosen and ends
    // with neither rows nor an error. Skipping one row drops "A|B", as the heading row is
    // otherwise plain data.
    const Case cases[] = {
        {"every row", 2, 0, {"A=1", "B=2"}, {"A|B", " a |b", "c|"}, ""},
        {"a skipped row", 2, 1, {"A=1", "B=2"}, {" a |b", "c|"}, ""},
        {"no table chosen", 0, 0, {"A=1"}, {}, ""},
        {"a table that is not there", 3, 0, {"A=1"}, {}, "List index out of bounds (2)"},
        {"a cell number below one", 2, 0, {"A=0"}, {}, "List index out of bounds (-1)"},
        {"a cell number that is no number", 2, 0, {"A=x"}, {}, "'x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, so no setting carries over from the one before.
        TSorrel3Docx r;
        r.SetFileName(path);
        r.SetTableNumber(c.table);
        r.SetSkipFirstRows(c.skip);
        r.SetMap(c.map);
        const TRun run = RunImport(r);
        EXPECT_EQ(run.Error, c.error);
        EXPECT_EQ(run.Rows, c.want);
    }
}

TEST(DocxImport, OptionsAreKeptInTheConfiguration)
{
    // The three values are read back by a second, newly built reader, so they can come only from
    // the configuration. The numbers 2 and 3 differ so that two mixed-up keys would show. Both
    // calls get the same ini object, so the test does not depend on the file being written to disk
    // in between.
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath("docx.ini"));
    TSorrel3Docx r;
    r.SetSkipFirstRows(2);
    r.SetTableNumber(3);
    r.SetNeedFillMerge(true);
    r.SaveConfiguration(ini);
    TSorrel3Docx back;
    back.LoadConfiguration(ini);
    EXPECT_EQ(back.SkipFirstRows(), 2);
    EXPECT_EQ(back.TableNumber(), 3);
    EXPECT_TRUE(back.NeedFillMerge());
}

// LibreOffice has to load this picture and save it again, so it is a whole image file; the sixteen
// bytes of kPng would be too few.
const QByteArray kOnePixel = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d494844520000000100000001080600000"
    "01f15c4890000000d4944415478da63f8cfc0f01f0005000201a0e0a8c50000000049454e44ae426082");

// A flat text for LibreOffice Writer to save as "MS Word 2007 XML": a column span, a row
// span, a nested table and a picture.
QByteArray FlatText()
{
    // The attributes are placed directly behind a closing quote, so a caller has to begin them
    // with a blank.
    auto cell = [](const QByteArray& content, const QByteArray& attributes = "") {
        return "<table:table-cell office:value-type=\"string\"" + attributes + ">" + content +
               "</table:table-cell>";
    };
    auto p = [](const QByteArray& text) { return "<text:p>" + text + "</text:p>"; };
    auto row = [](const QByteArray& cells) {
        return "<table:table-row>" + cells + "</table:table-row>";
    };
    const QByteArray nested =
        "<table:table table:name=\"In\"><table:table-column table:number-columns-repeated=\"2\"/>" +
        row(cell(p("n1")) + cell(p("n2"))) + "</table:table>";
    // The picture is embedded as Base64 within the flat file, which therefore needs no second file
    // beside it. Anchored as a character, it belongs to the paragraph and so to the cell that
    // holds it.
    const QByteArray image =
        "<draw:frame draw:name=\"pic\" text:anchor-type=\"as-char\" svg:width=\"1cm\" "
        "svg:height=\"1cm\"><draw:image><office:binary-data>" +
        kOnePixel.toBase64() + "</office:binary-data></draw:image></draw:frame>";
    // A covered-table-cell stands wherever a span reaches, so each row fills the three columns
    // declared below: "wide" covers the second place of row one and "tall" the first place of row
    // three. The nested table sits in the last cell of row three and is followed by an empty
    // paragraph.
    const QByteArray rows =
        row(cell(p("wide"), " table:number-columns-spanned=\"2\"") + "<table:covered-table-cell/>" +
            cell(p("c"))) +
        row(cell(p("tall"), " table:number-rows-spanned=\"2\"") + cell(p("e")) + cell(p("f"))) +
        row("<table:covered-table-cell/>" + cell(p("h")) + cell(nested + p(""))) +
        row(cell(p("one") + p("two")) + cell(p(image)) + cell(p("last")));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
           "<table:table table:name=\"Grid\"><table:table-column "
           "table:number-columns-repeated=\"3\"/>" +
           rows + "</table:table><text:p/></office:text></office:body></office:document>\n";
}

TEST(DocxSoffice, DocumentWrittenByLibreOfficeReadsCellByCell)
{
    // Without LibreOffice the test is reported as skipped, not as failed.
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not on PATH";
    QTemporaryDir dir;
    const QString fodt = dir.filePath("flat.fodt");
    ASSERT_TRUE(ziptest::WriteBytes(fodt, FlatText()));
    // The job names the input and leaves the other two fields empty; Convert fills Output, which
    // is read below.
    std::vector<TSofficeJob> jobs{{fodt, QString(), QString()}};
    QString error;
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, "docx:MS Word 2007 XML", dir.filePath("out"), error))
        << error.toStdString();
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    // Writer stores the picture anew: it comes as a PNG part of its own.
    auto shown = [&](bool fill) {
        // The byte count of the stored picture is up to LibreOffice, so it is cut out before the
        // comparison.
        return QString::fromStdString(Dump(jobs[0].Output, fill))
            .replace(QRegularExpression("<picture [0-9]+ bytes>"), "<picture>")
            .toStdString();
    };
    // The two dumps differ in two cells: the second "wide" and the "tall" of the third row. The
    // cell around the nested table has no text of its own and shows as empty, while "n1|n2"
    // follows as a separate table.
    EXPECT_EQ(shown(false), "wide||c; tall|e|f; |h|; one\\rtwo|<picture>|last || n1|n2");
    EXPECT_EQ(shown(true), "wide|wide|c; tall|e|f; tall|h|; one\\rtwo|<picture>|last || n1|n2");
    TDocxFile file;
    file.SetFileName(jobs[0].Output);
    file.Load();
    const TDocxCol& pic = file.Tables().at(0).Rows.at(3).Cols.at(1);
    EXPECT_TRUE(pic.IsPicture);
    // The eight bytes of the PNG signature contain no zero, so a plain C string literal carries
    // them completely.
    EXPECT_TRUE(Base64Decode(pic.Text.toLatin1()).startsWith("\x89PNG\r\n\x1a\n"));
}

TEST(DocxImport, TableIntoADatabaseTable)
{
    HARLOCK_REQUIRE_FB_SERVER();
    QTemporaryDir dir;
    // The first row holds headings and is skipped below. The last two rows have a single cell,
    // joined by a vertical merge, and so offer nothing for PIC.
    const QString path =
        WriteDocx(dir, Document(Tbl(Tr(Tc(P(R("NAME"))) + Tc(P(R("PIC")))) +
                                    Tr(Tc(P(R("one"))) + Tc(P(Picture("image1")))) +
                                    Tr(Tc(P(R("two")), "<w:vMerge w:val=\"restart\"/>")) +
                                    Tr(Tc(P(""), "<w:vMerge/>")))));
    test::FibTestDb t(QStringLiteral("import_docx"));
    t.exec("create table PICS (NAME varchar(20), PIC blob sub_type 0)");
    // The data set reads through this transaction, so it is started before Open.
    t.tr->StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(t.db.get());
    ds.SetTransaction(t.tr.get());
    ds.SetSelectSQLText("select * from PICS");
    // No insert statement is given to the data set; it is told the name of the table to write to
    // instead.
    ds.AutoUpdateOptions().UpdateTableName = "PICS";
    ds.Open();
    TSorrel3Docx r;
    r.SetFileName(path);
    r.SetTableNumber(1);
    r.SetSkipFirstRows(1);
    // Needed for the last row: its own cell is an empty merge continuation, and filling gives it
    // the name "two".
    r.SetNeedFillMerge(true);
    r.SetDataSet(&ds);
    r.SetMap({"NAME=1", "PIC=2"});
    // CommitRetaining commits the rows but keeps the transaction context, so the open data set can
    // go on working during the import.
    r.OnNeedCommit = [&](TSorrel3&) { t.tr->CommitRetaining(); };
    r.Execute();
    EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
    // Ends the transaction before a second connection looks at the table, since uncommitted rows
    // would be invisible to it.
    t.tr->Commit();
    test::IscTestDb reader;
    ASSERT_TRUE(reader.attach(test::FbTestEnv::get().remote(t.path)))
        << reader.error().toStdString();
    QList<QStringList> got;
    // The -1 keeps a NULL blob apart from an empty one, whose length would be 0. Sorting by name
    // and then by the second column fixes the order that the indexes below rely on.
    ASSERT_TRUE(reader.query(
        "select NAME, coalesce(octet_length(PIC), -1) from PICS order by NAME, 2", &got))
        << reader.error().toStdString();
    ASSERT_EQ(got.size(), 3);
    // The length is that of the raw bytes, 16, so the Base64 text of the cell was decoded on its
    // way into the blob; stored as text it would be 24.
    EXPECT_EQ(got[0], QStringList({"one", QString::number(kPng.size())}));
    // A row without the picture's cell writes NULL, as every empty value.
    EXPECT_EQ(got[1], QStringList({"two", "-1"}));
    EXPECT_EQ(got[2], QStringList({"two", "-1"}));
}

} // namespace
} // namespace harlock
