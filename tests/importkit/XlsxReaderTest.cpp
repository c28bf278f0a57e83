// The XLSX reader on packages written by the test: value rules, sheets and their
// relationships, cells and rows without references, merges, and the preview grid.
#include "importkit/xlsx/XlsxFile.h"
#include "tests/importkit/XlsxBook.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace harlock {
namespace {

using namespace sorrel;
using namespace xlsxtest;

// The comma and the dashes differ from what the packages store, so a stored 3.5 must come out as
// "3,5". Stored text passed on untouched would show at once in the expected values.
TFormatSettings TestFormats()
{
    TFormatSettings f;
    f.DecimalSeparator = QLatin1Char(',');
    f.DateSeparator = QLatin1Char('-');
    f.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    f.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return f;
}

// The fields are the sheet's name, its relationship id, its state (empty for a visible sheet) and
// the target. The target is relative to the workbook's folder, so it means the part
// "xl/worksheets/sheet1.xml" that the tests supply.
const std::vector<TSheetEntry> kOneSheet = {{"Data", "rId1", "", "worksheets/sheet1.xml"}};

// Loads a package of one sheet with the rows; the sheet's grid texts by "A1" reference.
struct TLoaded {
    // Empty after a successful load, otherwise the reader's message. Tests check it before they
    // ask for cells.
    QString Error;
    // Held by pointer so that the result can be moved out of Load. It is set even when loading
    // fails, which lets a test ask Loaded() afterwards.
    std::unique_ptr<TXlsxFile> File;
    // The grid takes the column first and counts both from 0, while references count from 1: "C2"
    // becomes Cells(2, 1). The sheet is an index into the loaded sheets, so a sheet that was left
    // out shifts the ones after it.
    QString Cell(int sheet, const char* ref) const
    {
        const QString r = QLatin1String(ref);
        return File->Workbook().Sheets.Items(sheet).Grid().Cells(ColumnFromCellRef(r) - 1, RowFromCellRef(r) - 1);
    }
};

TLoaded Load(std::map<QByteArray, QByteArray> parts, bool fillMerge = false, bool hidden = false)
{
    // One folder serves all calls and is removed when the program ends. The counter gives each
    // call a new name, b1.xlsx, b2.xlsx and so on, so no test reads a package left by an earlier
    // one.
    static QTemporaryDir dir;
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("b%1.xlsx").arg(++n));
    TLoaded out;
    out.File = std::make_unique<TXlsxFile>();
    // A package that cannot be written is reported through Error like a failed load, so the
    // caller's check of Error covers both.
    if (!WritePackage(path, parts)) {
        out.Error = QStringLiteral("not written");
        return out;
    }
    // The settings go in before Load() so that they are in force while the cells are turned into
    // text and the sheets are chosen.
    out.File->Workbook().Formats = TestFormats();
    out.File->Workbook().NeedFillMerge = fillMerge;
    out.File->Workbook().LoadHiddenSheet = hidden;
    out.File->SetFileName(path);
    // The message is kept rather than failing here, because some tests expect a refusal and
    // compare its wording.
    try {
        out.File->Load();
    } catch (const Exception& e) {
        out.Error = e.Message();
    }
    return out;
}

TEST(XlsxReader, CellValuesByTypeAndStyle)
{
    struct TCase {
        // A text that begins with "<" holds children only. Otherwise it begins with attributes and
        // carries the ">" that closes the start tag, as in t="b"><v>1</v>.
        const char* Cell; // the c element's attributes and children
        const char* Value;
    };
    // The number format only decides the kind of value; the look comes from TestFormats. So
    // "dd/mm/yyyy" and "yy-mm" both give 2021-01-01 for 44197, and "0.0%" still gives two
    // decimals. A date with time loses the time part when the serial is whole: 44197.5 shows
    // 12:00:00, 44197 does not. Style 42 is past the end of the list and leaves a plain number.
    // Text that is no number, or overflows like 1e400, stays as stored. Serial 60 must give
    // 1900-02-29, a day that no real calendar has.
    const TCase cases[] = {
        {"<v>3.5</v>", "3,5"},
        {"t=\"n\" s=\"0\"><v>-12</v>", "-12"},
        {"s=\"1\"><v>44197</v>", "2021-01-01"},
        {"s=\"2\"><v>44197.5</v>", "2021-01-01 12:00:00"},
        {"s=\"2\"><v>44197</v>", "2021-01-01"},
        {"s=\"3\"><v>0.1234</v>", "12,34%"},
        {"s=\"3\"><v>1.5E-3</v>", "0,15%"},
        {"s=\"4\"><v>44197</v>", "2021-01-01"},
        {"s=\"5\"><v>0.5</v>", "12:00:00"},
        {"s=\"6\"><v>2.25</v>", "2,25"},
        {"s=\"7\"><v>44197</v>", "2021-01-01"},
        {"s=\"8\"><v>0.75</v>", "18:00:00"},
        {"s=\"9\"><v>44197</v>", "2021-01-01"},
        {"t=\"e\" s=\"1\"><v>#N/A</v>", "#N/A"},
        {"s=\"1\"><v>#VALUE!</v>", "#VALUE!"},
        {"s=\"42\"><v>7.25</v>", "7,25"},
        {"t=\"b\"><v>1</v>", "True"},
        {"t=\"b\"><v>0</v>", "False"},
        {"t=\"s\"><v>0</v>", "first"},
        {"t=\"s\"><v>1</v>", "a\r\nb"},
        {"t=\"s\"><v>2</v>", "rich text"},
        // Escapes decoded in one pass: "_x005F_" is "_", so "_x0041_" after it stays text.
        {"t=\"s\"><v>3</v>", "_ \r"},
        {"t=\"s\"><v>4</v>", "_x0041_ A"},
        // A phonetic run is left out.
        {"t=\"s\"><v>5</v>", "\u6f22\u5b57"},
        {"t=\"inlineStr\"><is><t>a_x005f_x0009_b</t></is>", "a_x0009_b"},
        {"t=\"s\"><v>99</v>", ""},
        {"t=\"str\"><f>A1</f><v>x_y</v>", "x_y"},
        {"t=\"inlineStr\"><is><t>in_x0009_line</t></is>", "in\tline"},
        {"t=\"inlineStr\"><is><r><t>ru</t></r><r><t xml:space=\"preserve\"> ns</t></r></is>",
         "ru ns"},
        {"t=\"d\"><v>2021-01-01T00:00:00</v>", "2021-01-01T00:00:00"},
        {"t=\"n\"><v></v>", ""},
        // Excel's serial 3 is 1900-01-03 (the 1900 system counts from serial 1 = 1900-01-01).
        {"s=\"1\"><v>3.5</v><extLst><v>9</v></extLst>", "1900-01-03"},
        {"s=\"1\"><v>60</v>", "1900-02-29"},
        {"s=\"1\"><v>61</v>", "1900-03-01"},
        {"s=\"10\"><v>44197</v>", "2021-01-01"},
        {"s=\"11\"><v>0.75</v>", "18:00:00"},
        {"s=\"12\"><v>0.75</v>", "18:00:00"},
        {"s=\"13\"><v>2.5</v>", "2,5"},
        {"s=\"14\"><v>44197.25</v>", "2021-01-01 06:00:00"},
        {"s=\"15\"><v>0.5</v>", "50,00%"},
        // Stored numbers in forms besides the plain one.
        {"<v>1.5E+3</v>", "1500"},
        {"<v>-2.5e-2</v>", "-0,025"},
        {"<v>007</v>", "7"},
        {"<v> 12 </v>", "12"},
        {"<v>+4</v>", "4"},
        {"<v>1e400</v>", "1e400"},
        {"<v>12abc</v>", "12abc"},
        {"<v>1.</v>", "1"},
        {"<v>0.30000000000000004</v>", "0,30000000000000004"},        // every digit stored, not 15
        {"s=\"14\"><v>2958465.9999999884</v>", "2958465,9999999884"}, // 9999-12-31 23:59:59.999
        {"t=\"s\"><v>2.0</v>", "rich text"},
        {"s=\"1\"><v>4.4197E4</v>", "2021-01-01"},
        // Date and time formats by Excel's rule.
        {"s=\"16\"><v>44197</v>", "2021-01-01"}, // m/d
        {"s=\"17\"><v>44197</v>", "2021-01-01"}, // D
        {"s=\"18\"><v>0.75</v>", "18:00:00"},    // AM/PM alone
        {"s=\"19\"><v>1.5</v>", "36:00:00"},     // [HH]:MM elapsed
        {"s=\"20\"><v>2.25</v>", "54:00:00"},    // built-in 46, [h]:mm:ss
        {"s=\"21\"><v>44197</v>", "2021-01-01"}, // built-in 31, a CJK date
        {"s=\"22\"><v>1234.5</v>", "1234,5"},    // General and a scientific e
        {"s=\"23\"><v>1234.5</v>", "1234,5"},    // 0.00E+00
        {"s=\"24\"><v>0.5</v>", "12:00:00"},     // mm:ss is minutes
        // A time with a fraction of a second keeps it, as the serial number.
        {"s=\"5\"><v>0.50000578703703705</v>", "0,500005787037037"},
        {"s=\"19\"><v>0.0000057870370370370373</v>", "0:00:00,500"},
    };
    // Each case becomes a row of its own with one cell in column B: the first is B1, the second
    // B2. The row number is what ties an expected value to its case later.
    QByteArray rows;
    int r = 0;
    for (const TCase& c : cases) {
        ++r;
        const QByteArray body(c.Cell);
        // Decides how to finish the opened c tag: attributes need a space before them and bring
        // their own ">", while bare children need the ">" added here.
        const bool attrs = body.contains('>') && !body.startsWith('<');
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\"" +
                (attrs ? " " + body : ">" + body) + "</c></row>";
    }
    // The position in this list is the index that a t="s" cell stores: 0 is "first", 2 is "rich
    // text". In entry 2 the line break between the two runs is not part of the text, but the
    // leading space inside the second run is. Index 99 has no entry and gives an empty cell, and a
    // stored "2.0" still finds entry 2.
    const QByteArray shared = SharedPart(
        {"<t>first</t>", "<t>a_x000D__x000A_b</t>",
         "<r><rPr><b/></rPr><t>rich</t></r>\n  <r><t xml:space=\"preserve\"> text</t></r>",
         "<t>_x005F_ _x000d_</t>", "<t>_x005F_x0041_ _x0041_</t>",
         "<r><t>\xe6\xbc\xa2\xe5\xad\x97</t></r><rPh sb=\"0\" "
         "eb=\"2\"><t>\xe3\x82\xab\xe3\x83\xb3\xe3\x82\xb8</t></rPh>"
         "<phoneticPr fontId=\"1\"/>"});
    // The s attribute is a position in the first list of StylesPart, counted from 0, not a format
    // id: s="4" takes id 164, "dd/mm/yyyy", and s="20" takes the built-in 46. Two positions may
    // share an id, as 1 and 9 share 14. In format 170 the d and y stand inside quoted text, so 2.5
    // stays a number instead of becoming a date.
    const TLoaded book =
        Load({{"xl/workbook.xml", WorkbookPart(kOneSheet)},
              {"xl/_rels/workbook.xml.rels", RelsPart(kOneSheet)},
              {"xl/styles.xml",
               StylesPart({0,   14,  22,  10,  164, 165, 166, 200, 20, 14,  167, 168, 169,
                           170, 171, 172, 173, 174, 175, 176, 46,  31, 177, 178, 179},
                          {{164, "dd/mm/yyyy"},
                           {165, "h:mm"},
                           {166, "0.000"},
                           {200, "yy-mm"},
                           {167, "YYYY\\-MM\\-DD"},
                           {168, "HH:MM:SS AM/PM"},
                           {169, "[$-409]h:mm AM/PM;@"},
                           {170, "0.00&quot; days&quot;"},
                           {171, "DD.MM.YY HH:MM"},
                           {172, "0.0%"},
                           {173, "m/d"},
                           {174, "D"},
                           {175, "AM/PM"},
                           {176, "[HH]:MM"},
                           {177, "General"},
                           {178, "0.00E+00"},
                           {179, "mm:ss"}})},
              {"xl/sharedStrings.xml", shared},
              {"xl/worksheets/sheet1.xml", SheetPart(rows)}});
    ASSERT_EQ(book.Error, QString());
    // The count starts again so that the rows match those written above. Adding or moving a case
    // needs no other change, as long as both loops walk the same array in the same order.
    r = 0;
    for (const TCase& c : cases) {
        ++r;
        // The expected text is decoded as UTF-8 because one case holds two kanji. The failure
        // output shows the cell's XML, since the row number alone would not tell which case it
        // was.
        EXPECT_EQ(book.Cell(0, QStringLiteral("B%1").arg(r).toLatin1()), QString::fromUtf8(c.Value)) << c.Cell;
    }
}

TEST(XlsxReader, Date1904)
{
    // The true passed to WorkbookPart selects the 1904 date system. The style list has one entry,
    // so s="0" is the date format with id 14.
    const TLoaded book = Load({{"xl/workbook.xml", WorkbookPart(kOneSheet, true)},
                               {"xl/_rels/workbook.xml.rels", RelsPart(kOneSheet)},
                               {"xl/styles.xml", StylesPart({14}, {})},
                               {"xl/worksheets/sheet1.xml", SheetPart("<row r=\"1\"><c r=\"A1\" s=\"0\"><v>0</v></c></row>")}});
    ASSERT_EQ(book.Error, QString());
    // Serial 0 is the first day of the 1904 system, whereas the 1900 system counts 1900-01-01 as
    // serial 1. The case would therefore show a reader that ignores the workbook's setting.
    EXPECT_EQ(book.Cell(0, "A1"), QStringLiteral("1904-01-01"));
}

TEST(XlsxReader, SheetsStatesAndTargets)
{
    // The relationship ids run against the sheet order, so a reader that pairs sheets with parts
    // by position takes the wrong part. The second target starts with "/" and counts from the
    // package root; the others count from the workbook's folder.
    const std::vector<TSheetEntry> sheets = {{"Shown", "rId3", "", "worksheets/sheet1.xml"},
                                             {"Hidden", "rId1", "hidden", "/xl/worksheets/sheet2.xml"},
                                             {"Secret", "rId2", "veryHidden", "worksheets/sheet3.xml"}};
    // The three parts hold different values, "one", 2 and 3, so that a mix-up of targets shows in
    // the cells.
    std::map<QByteArray, QByteArray> parts = {
        {"xl/workbook.xml", WorkbookPart(sheets)},
        {"xl/_rels/workbook.xml.rels", RelsPart(sheets)},
        {"xl/worksheets/sheet1.xml", SheetPart("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>one</t></is></c></row>")},
        {"xl/worksheets/sheet2.xml", SheetPart("<row r=\"2\"><c r=\"C2\"><v>2</v></c></row>")},
        {"xl/worksheets/sheet3.xml", SheetPart("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>")}};
    struct TCase {
        bool Hidden;
        const char* Names;
    };
    // The number after the name is the SheetID, which here follows the digits of the relationship
    // id: the first sheet has rId3 and so 3. Asking for hidden sheets adds the "hidden" one, but
    // the "veryHidden" one stays out in both runs.
    for (const TCase& c : {TCase{false, "Shown:3"}, TCase{true, "Shown:3,Hidden:1"}}) {
        const TLoaded book = Load(parts, false, c.Hidden);
        ASSERT_EQ(book.Error, QString());
        QStringList names;
        for (int i = 0; i < book.File->Workbook().Sheets.Count(); ++i)
            names << book.File->Workbook().Sheets.Items(i).Name + QLatin1Char(':') +
                         QString::number(book.File->Workbook().Sheets.Items(i).SheetID);
        EXPECT_EQ(names.join(QLatin1Char(',')), QLatin1String(c.Names));
        EXPECT_EQ(book.Cell(0, "A1"), QStringLiteral("one"));
        if (c.Hidden) {
            EXPECT_EQ(book.Cell(1, "C2"), QStringLiteral("2"));
            // The counts reach to the furthest cell, not the number of cells: the sheet holds C2
            // alone and still has two rows and three columns.
            EXPECT_EQ(book.File->Workbook().Sheets.Items(1).RowCount, 2);
            EXPECT_EQ(book.File->Workbook().Sheets.Items(1).ColCount, 3);
            // The lookup ignores letter case, "hidden" finding "Hidden", and returns the address
            // of the stored sheet rather than a copy.
            EXPECT_EQ(book.File->Workbook().Sheets.SheetByName(QStringLiteral("hidden")),
                      &book.File->Workbook().Sheets.Items(1));
        }
    }
    // A target that leaves the package is refused.
    const std::vector<TSheetEntry> escaping = {{"Out", "rId1", "", "../../outside.xml"}};
    // Only the workbook and its relationships are replaced; the sheet parts stay in the map for
    // the loads that follow. From "xl/" the first ".." reaches the package root and the second
    // leaves it, which is what gets the target refused.
    parts["xl/workbook.xml"] = WorkbookPart(escaping);
    parts["xl/_rels/workbook.xml.rels"] = RelsPart(escaping);
    const TLoaded bad = Load(parts);
    EXPECT_TRUE(bad.Error.contains(QLatin1String("is not a safe office document: the sheet \"Out\" points outside")))
        << bad.Error.toStdString();
    // A refused package must not count as loaded, even though the object lives on.
    EXPECT_FALSE(bad.File->Loaded());
    // A relationship id that is no number is an id as any other.
    const std::vector<TSheetEntry> odd = {{"Odd", "sheetA", "", "worksheets/sheet1.xml"}};
    parts["xl/workbook.xml"] = WorkbookPart(odd);
    parts["xl/_rels/workbook.xml.rels"] = RelsPart(odd);
    // "sheetA" has no digits to take a number from, yet the sheet must load and its target must be
    // found by the whole id.
    const TLoaded named = Load(parts);
    ASSERT_EQ(named.Error, QString());
    EXPECT_EQ(named.Cell(0, "A1"), QStringLiteral("one"));
}

// Packages that python's zipfile writes as other programs do: the workbook found through
// the package's officeDocument relationship (outside "xl/", by a relative or a rooted
// target), sheets, shared strings and styles through the workbook's relationships with
// ids that are no "rId<n>" and a relationship prefix that is no "r:". Each sheet's cells
// equal openpyxl's reading of the same file.
TEST(XlsxReader, PartsFollowTheRelationshipsAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The script takes a folder as its argument, writes two packages there and prints one JSON
    // object: file path, then sheet title, then cell reference, then text. It turns its values
    // into the form TestFormats gives, with a comma in fractions and year-month-day dates, so the
    // texts can be compared directly. The decoy parts are added after writing: a reader that goes
    // by the usual names would show "decoy" for the strings and 45351 instead of 2024-02-29.
    const char* script = R"PY(
import json, sys, zipfile, datetime, openpyxl
from openpyxl.utils.datetime import from_excel
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
T = R + '/'
def rels(items):
    return ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
            ''.join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % i for i in items) + '</Relationships>')
def sheet(rows):
    return ('<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + rows + '</sheetData></worksheet>')
CT = 'application/vnd.openxmlformats-officedocument.spreadsheetml.'
STYLES = ('<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<numFmts count="1"><numFmt numFmtId="170" formatCode="yyyy-mm-dd"/></numFmts>'
          '<fonts count="1"><font/></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
          '<borders count="1"><border/></borders>'
          '<cellStyleXfs count="1"><xf/></cellStyleXfs>'
          '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
          '<xf numFmtId="%s" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>')
def write(path, book, office, sheets, strings, styles):
    folder = book.rsplit('/', 1)[0] + '/'
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr('[Content_Types].xml',
            '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/%s" ContentType="%ssheet.main+xml"/>' % (book, CT) +
            ''.join('<Override PartName="/%s" ContentType="%sworksheet+xml"/>' % (p, CT) for _, _, p, _, _ in sheets) +
            '<Override PartName="/%s" ContentType="%ssharedStrings+xml"/>' % (strings[1], CT) +
            '<Override PartName="/%s" ContentType="%sstyles+xml"/>' % (styles[1], CT) + '</Types>')
        z.writestr('_rels/.rels', rels([('doc1', T, 'officeDocument', office)]))
        z.writestr(book,
            '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:rel="%s"><sheets>' % R +
            ''.join('<sheet name="%s" sheetId="%d" rel:id="%s"/>' % (n, k + 1, i) for k, (n, i, _, _, _) in enumerate(sheets)) +
            '</sheets></workbook>')
        z.writestr(folder + '_rels/' + book.rsplit('/', 1)[1] + '.rels',
            rels([(i, T, 'worksheet', t) for _, i, _, t, _ in sheets] +
                 [('strings', T, 'sharedStrings', strings[0]), ('looks', T, 'styles', styles[0])]))
        for _, _, p, _, rows in sheets:
            z.writestr(p, sheet(rows))
        z.writestr(strings[1],
            '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<si><t>first text</t></si><si><t>second text</t></si></sst>')
        z.writestr(styles[1], STYLES % '170')
def decoys(path):
    # Parts at the usual names that no relationship names: a reader that takes them
    # reads other texts and no date style. openpyxl takes its styles from there.
    with zipfile.ZipFile(path, 'a') as z:
        z.writestr('xl/sharedStrings.xml',
            '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<si><t>decoy</t></si><si><t>decoy</t></si></sst>')
        z.writestr('xl/styles.xml', STYLES % '0')
rows1 = '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>42</v></c><c r="C1" s="1"><v>45351</v></c></row>'
rows2 = '<row r="2"><c r="B2" t="s"><v>1</v></c><c r="C2"><v>-1.5</v></c></row>'
cases = {
    'relative': ('book/wb.xml', 'book/wb.xml',
                 [('First', 'sheetA', 'book/s/first.xml', '/book/s/first.xml', rows1),
                  ('Second', 'x7', 'book/s/second.xml', 's/second.xml', rows2)],
                 ('strings.xml', 'book/strings.xml'), ('../common/looks.xml', 'common/looks.xml')),
    'rooted': ('wb/main.xml', '/wb/main.xml',
               [('Only', 'rId9', 'wb/sheets/one.xml', 'sheets/one.xml', rows1 + rows2)],
               ('/wb/text.xml', 'wb/text.xml'), ('looks.xml', 'wb/looks.xml')),
}
out = {}
for name, (book, office, sheets, strings, styles) in cases.items():
    path = sys.argv[1] + '/' + name + '.xlsx'
    write(path, book, office, sheets, strings, styles)
    decoys(path)
    wb = openpyxl.load_workbook(path)
    got = {}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                v = c.value
                if v is None:
                    continue
                # openpyxl reads styles only from xl/styles.xml (here the decoy): the
                # cell of the date style is a date by openpyxl's own serial conversion.
                if c.coordinate == 'C1' and not isinstance(v, datetime.datetime):
                    v = from_excel(v)
                if isinstance(v, datetime.datetime):
                    v = v.strftime('%Y-%m-%d')
                elif isinstance(v, float):
                    v = repr(v).replace('.', ',')
                cells[c.coordinate] = str(v)
        got[ws.title] = cells
    out[path] = got
print(json.dumps(out))
)PY";
    QProcess python;
    // With -c the folder arrives as sys.argv[1]. The script needs openpyxl; without it python
    // exits with an error and the test fails with python's own message rather than being skipped.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QLatin1String(script), dir.path()});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject files = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // Output that is no JSON parses to an empty object, so this also stops the test from passing
    // with no files to compare.
    ASSERT_EQ(files.size(), 2);
    for (auto file = files.begin(); file != files.end(); ++file) {
        SCOPED_TRACE(file.key().toStdString());
        TXlsxFile book;
        // These files are already on disk, so the helper Load, which writes its own package, is
        // not used. The formats have to be set here for the same comma and date order.
        book.Workbook().Formats = TestFormats();
        book.SetFileName(file.key());
        // A failed load is recorded and the loop goes on, so that one package's trouble does not
        // hide the result of the other.
        try {
            book.Load();
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        const QJsonObject sheets = file.value().toObject();
        // Equal counts together with the name check below mean that no sheet is missing and none
        // is extra.
        ASSERT_EQ(book.Workbook().Sheets.Count(), sheets.size());
        int compared = 0;
        for (int i = 0; i < book.Workbook().Sheets.Count(); ++i) {
            TXlsxWorkSheet& sheet = book.Workbook().Sheets.Items(i);
            ASSERT_TRUE(sheets.contains(sheet.Name)) << sheet.Name.toStdString();
            const QJsonObject cells = sheets.value(sheet.Name).toObject();
            // The walk goes over the cells openpyxl found with a value. Their references are
            // turned into the grid's zero-based column and row, as in TLoaded::Cell.
            for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
                const QString ref = cell.key();
                EXPECT_EQ(sheet.Grid().Cells(ColumnFromCellRef(ref) - 1, RowFromCellRef(ref) - 1),
                          cell.value().toString())
                    << sheet.Name.toStdString() << "!" << ref.toStdString();
                ++compared;
            }
        }
        // The first set of rows has three cells and the second has two. One package spreads them
        // over two sheets and the other keeps them on one, so both reach 5. Without this count,
        // empty cell lists would pass unnoticed.
        EXPECT_EQ(compared, 5);
    }
}

TEST(XlsxReader, CellsAndRowsWithoutReferencesFollowThePrevious)
{
    // A cell without a reference takes the column after the previous one, so the one after B2 is
    // C2. A row without a number follows row 2 as row 3, and its first cell starts again at A. A
    // reference given in between moves the position: after E3 comes F3.
    const TLoaded book = Load(
        {{"xl/workbook.xml", WorkbookPart(kOneSheet)},
         {"xl/_rels/workbook.xml.rels", RelsPart(kOneSheet)},
         {"xl/worksheets/sheet1.xml",
          SheetPart("<row r=\"2\"><c r=\"B2\"><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c><c r=\"E3\"><v>4</v></c>"
                    "<c><v>5</v></c></row>")}});
    ASSERT_EQ(book.Error, QString());
    EXPECT_EQ(book.Cell(0, "B2"), QStringLiteral("1"));
    EXPECT_EQ(book.Cell(0, "C2"), QStringLiteral("2"));
    EXPECT_EQ(book.Cell(0, "A3"), QStringLiteral("3"));
    EXPECT_EQ(book.Cell(0, "E3"), QStringLiteral("4"));
    EXPECT_EQ(book.Cell(0, "F3"), QStringLiteral("5"));
}

TEST(XlsxReader, MergesFillOnRequest)
{
    // C2, B3 and C3 are present but empty, as the covered cells of a merge. D3 lies just outside
    // B2:C3 and has its own value, so it shows a fill that goes one column too far.
    const QByteArray rows = "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>m</t></is></c><c r=\"C2\"/></row>"
                            "<row r=\"3\"><c r=\"B3\"/><c r=\"C3\"/><c r=\"D3\"><v>own</v></c></row>";
    // The count attribute claims one merge; both are read.
    const QByteArray merges = "<mergeCells count=\"1\"><mergeCell ref=\"B2:C3\"/><mergeCell ref=\"F1:G1\"/></mergeCells>";
    // The same package is read both ways: covered cells stay empty unless the fill is asked for,
    // and then take the "m" of the top left cell.
    for (bool fill : {false, true}) {
        const TLoaded book = Load({{"xl/workbook.xml", WorkbookPart(kOneSheet)},
                                   {"xl/_rels/workbook.xml.rels", RelsPart(kOneSheet)},
                                   {"xl/worksheets/sheet1.xml", SheetPart(rows, merges)}},
                                  fill);
        ASSERT_EQ(book.Error, QString());
        const QString filled = fill ? QStringLiteral("m") : QString();
        EXPECT_EQ(book.Cell(0, "B2"), QStringLiteral("m"));
        EXPECT_EQ(book.Cell(0, "C2"), filled);
        EXPECT_EQ(book.Cell(0, "B3"), filled);
        EXPECT_EQ(book.Cell(0, "C3"), filled);
        EXPECT_EQ(book.Cell(0, "D3"), QStringLiteral("own"));
        // The list of merges is kept in both runs, so it does not depend on the fill. F1:G1 is
        // listed although the sheet has no cells there.
        EXPECT_EQ(book.File->Workbook().Sheets.Items(0).Merges.size(), 2u);
    }
}

TEST(XlsxReader, BrokenPartsRaise)
{
    struct TCase {
        const char* Label;
        // The whole part, not just rows, because SheetPart would wrap the text in a proper
        // document.
        QByteArray Sheet;
        // A piece of the message only; the comparison looks for it anywhere in the text.
        const char* Message;
    };
    // The first case closes worksheet while row and sheetData are open. The other two are refused
    // for having a DOCTYPE at all: one defines nested entities, the other only names an outside
    // file and uses nothing from it.
    const TCase cases[] = {
        {"malformed", "<worksheet><sheetData><row></worksheet>", "is not well-formed XML"},
        {"dtd",
         "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<worksheet><sheetData><row><c t=\"str\"><v>&b;</v></c></row></sheetData></worksheet>",
         "declares a DTD"},
        {"external",
         "<?xml version=\"1.0\"?><!DOCTYPE worksheet SYSTEM \"file:///etc/passwd\"><worksheet/>", "declares a DTD"},
    };
    for (const TCase& c : cases) {
        const TLoaded book = Load({{"xl/workbook.xml", WorkbookPart(kOneSheet)},
                                   {"xl/_rels/workbook.xml.rels", RelsPart(kOneSheet)},
                                   {"xl/worksheets/sheet1.xml", c.Sheet}});
        EXPECT_TRUE(book.Error.contains(QLatin1String(c.Message))) << c.Label << ": " << book.Error.toStdString();
        EXPECT_FALSE(book.File->Loaded());
    }
}

TEST(XlsxReader, PreviewGridIsCappedButCountsEveryCell)
{
    // Each row has a cell at both ends, with nothing between. JZ is column 286 (10 * 26 + 26),
    // beyond the limit set below, and rows 257 to 300 are beyond it as well.
    QByteArray rows;
    for (int r = 1; r <= 300; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                QByteArray::number(r) + "</v></c><c r=\"JZ" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
    ASSERT_TRUE(WritePackage(path, {{"xl/workbook.xml", WorkbookPart(kOneSheet)},
                                    {"xl/_rels/workbook.xml.rels", RelsPart(kOneSheet)},
                                    {"xl/worksheets/sheet1.xml", SheetPart(rows)}}));
    TXlsxFile file;
    // The limit bounds what the grid stores, not what is read, and is set before loading.
    file.SetGridLimit(256, 256);
    file.SetFileName(path);
    file.Load();
    const TXlsxWorkSheet& sheet = file.Workbook().Sheets.Items(0);
    // The sheet's own counts cover the full extent of 300 by 286, while the grid stops at 256 each
    // way. Code that needs the true size must ask the sheet, not the grid.
    EXPECT_EQ(sheet.RowCount, 300);
    EXPECT_EQ(sheet.ColCount, 286);
    EXPECT_EQ(sheet.Grid().RowCount(), 256);
    EXPECT_EQ(sheet.Grid().ColCount(), 256);
    // Index 255 is row 256, the last one kept. Index 256, and column index 285 for JZ, lie outside
    // the grid and read as empty text rather than raising an error.
    EXPECT_EQ(sheet.Grid().Cells(0, 255), QStringLiteral("256"));
    EXPECT_EQ(sheet.Grid().Cells(0, 256), QString());
    EXPECT_EQ(sheet.Grid().Cells(285, 0), QString());
    // Loading again starts from an empty workbook.
    file.SetFileName(path);
    file.Load();
    // A load that added to the earlier result would give 2 here.
    EXPECT_EQ(file.Workbook().Sheets.Count(), 1);
}

} // namespace
} // namespace harlock
