/*
 * Builds three spreadsheets as flat OpenDocument XML, has soffice convert them to xls and hands
 * out the paths of the results. Small helpers turn values into cell and row markup, the table
 * builders join rows into sheets, and Document wraps the sheets with the styles they name.
 * GoldenBooks writes the documents, converts them in one batch and keeps the outcome in static
 * storage. A cell's address follows from the order of rows and cells in the builders, and the
 * tests look cells up by address, so inserting a row or a cell moves what they expect.
 */
#include "tests/importkit/XlsGolden.h"

#include "tests/support/SofficeConvert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace harlock::xlstest {

using testsupport::TSofficeConvert;
using testsupport::TSofficeJob;

// The size is tested before a piece is added, so the text ends on a whole piece, at 9000
// characters or a little over. At one byte per character that is more than the 8224 data bytes a
// BIFF8 record can hold, so the string has to run on into a CONTINUE record. The result is the
// same on each call, which lets a test build its expected text by calling this again.
QString LongLatin()
{
    QString s;
    for (int i = 0; s.size() < 9000; ++i)
        s += QString::fromUtf8("Caf\u00e9 na\u00efve \u00e0 %1; ").arg(i);
    return s;
}

// Cyrillic does not fit one byte, so the string is stored with two bytes per character: 6000
// characters make 12000 bytes, again past one record. The accented Latin letters stand in the same
// string and must survive the wide form too.
QString LongCyrillic()
{
    QString s;
    for (int i = 0; s.size() < 6000; ++i)
        s += QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442 \u00e9t\u00e9 %1 ").arg(i);
    return s;
}

namespace {

// Escaping happens here, so callers pass plain text. The other helpers splice their arguments in
// as they are.
QString Text(const QString& text)
{
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text.toHtmlEscaped() +
           "</text:p></table:table-cell>";
}

// The value goes into the attribute unchanged and must be a number with a decimal point. Without a
// style no style attribute is written at all, rather than an empty one.
QString Float(const QString& value, const QString& style = QString())
{
    return QString("<table:table-cell%2 office:value-type=\"float\" office:value=\"%1\"/>")
        .arg(value, style.isEmpty() ? QString() : " table:style-name=\"" + style + "\"");
}

// The value is an ISO date, with "T" and a time if needed. The style has no default here because
// it decides whether the cell shows a date alone or a date with its time.
QString Date(const QString& value, const QString& style)
{
    return QString("<table:table-cell table:style-name=\"%2\" office:value-type=\"date\" office:date-value=\"%1\"/>")
        .arg(value, style);
}

// Cells take columns from A on with nothing filled in, so a gap needs an explicit empty
// table-cell.
QString Row(const QStringList& cells)
{
    return "<table:table-row>" + cells.join(QString()) + "</table:table-row>\n";
}

// Styles ce1 to ce5 point at number formats N1 to N5: yyyy-mm-dd, hh:mm, dd.mm.yyyy hh:mm, two
// decimals, and hours that run past 24. A new style used by a table builder must be declared here
// as well.
QByteArray Document(const QString& tables, bool date1904)
{
    // Without this setting OpenDocument counts days from 1899-12-30. The element has to stand
    // before the tables, which is why it fills the first place in the body.
    const QString settings = date1904 ? "<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/>"
                                        "</table:calculation-settings>"
                                      : QString();
    // Both places are filled by one arg call, so a percent sign with a digit inside a cell's text
    // would not be taken for a place marker.
    return QString(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
               "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\" "
               "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
               "<office:automatic-styles>"
               "<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
               "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
               "</number:date-style>"
               "<number:time-style style:name=\"N2\"><number:hours number:style=\"long\"/><number:text>:</number:text>"
               "<number:minutes number:style=\"long\"/></number:time-style>"
               "<number:date-style style:name=\"N3\"><number:day number:style=\"long\"/><number:text>.</number:text>"
               "<number:month number:style=\"long\"/><number:text>.</number:text><number:year number:style=\"long\"/>"
               "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
               "<number:minutes number:style=\"long\"/></number:date-style>"
               "<number:number-style style:name=\"N4\"><number:number number:decimal-places=\"2\" "
               "number:min-integer-digits=\"1\"/></number:number-style>"
               "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
               "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
               "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>"
               "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:data-style-name=\"N4\"/>"
               "<number:time-style style:name=\"N5\" number:truncate-on-overflow=\"false\"><number:hours "
               "number:style=\"long\"/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
               "<number:text>:</number:text><number:seconds number:style=\"long\"/></number:time-style>"
               "<style:style style:name=\"ce5\" style:family=\"table-cell\" style:data-style-name=\"N5\"/>"
               "<style:style style:name=\"ta2\" style:family=\"table\"><style:table-properties table:display=\"false\"/>"
               "</style:style>"
               "</office:automatic-styles>\n<office:body><office:spreadsheet>%1\n%2"
               "</office:spreadsheet></office:body></office:document>\n")
        .arg(settings, tables)
        .toUtf8();
}

// Sheets come out as Data, People and Hidden, and tests address them by that order as well as by
// name. Formula cells carry their results beside the formula, so the numbers must agree: row 4
// holds 40, 40*2+1 = 81 and 40*3 = 120, row 8 holds 80 and 161.
QString MainTables()
{
    QString data;
    // B1 and C1 are also the operands of the text formula in A10, so changing them changes its
    // expected result.
    data += Row({Text(LongLatin()), Text("name"), Text("when")});
    data += Row({Text(LongCyrillic()), Float("42"), Float("3.25"), Float("-7"), Float("1234567.89", "ce4")});
    // One cell for each kind of moment: a date, a time of day and both together.
    data += Row({Date("2023-03-15", "ce1"),
                 "<table:table-cell table:style-name=\"ce2\" office:value-type=\"time\" office:time-value=\"PT18H30M00S\"/>",
                 Date("2023-03-15T06:15:00", "ce3")});
    // A formula copied down, and an array formula over two cells.
    for (int r = 4; r <= 8; ++r)
        data += Row({Float(QString::number(r * 10)),
                     QString("<table:table-cell table:formula=\"of:=[.A%1]*2+1\" office:value-type=\"float\" "
                             "office:value=\"%2\"/>")
                         .arg(r)
                         .arg(r * 20 + 1),
                     r == 4 ? QString("<table:table-cell table:number-matrix-columns-spanned=\"1\" "
                                      "table:number-matrix-rows-spanned=\"2\" table:formula=\"of:=[.A4:.A5]*3\" "
                                      "office:value-type=\"float\" office:value=\"120\"/>")
                            : r == 5 ? QString("<table:table-cell office:value-type=\"float\" office:value=\"150\"/>")
                                     : QString("<table:table-cell/>")});
    // The covered cell uses up column B, which puts the sum in C9. Its value is 40+50+60+70+80 =
    // 300.
    data += Row({"<table:table-cell table:number-columns-spanned=\"2\" office:value-type=\"string\"><text:p>merged</text:p>"
                 "</table:table-cell><table:covered-table-cell/>",
                 "<table:table-cell table:formula=\"of:=SUM([.A4:.A8])\" office:value-type=\"float\" office:value=\"300\"/>"});
    // The formula sits in an XML attribute, so its ampersands and quotes are written as entities.
    // The 0 stored beside 1/0 is a filler: the tests expect #DIV/0! in that cell.
    data += Row({"<table:table-cell table:formula=\"of:=[.B1]&amp;&quot;-&quot;&amp;[.C1]\" office:value-type=\"string\">"
                 "<text:p>name-when</text:p></table:table-cell>",
                 "<table:table-cell table:formula=\"of:=1=1\" office:value-type=\"boolean\" office:boolean-value=\"true\"/>",
                 "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\"/>"});
    QString people;
    const char* names[] = {"Ann", "Bob", "Cid", "Dee"};
    const char* cities[] = {"Oslo", "Rome", "Lima"};
    people += Row({Text("NAME"), Text("CITY"), Text("BORN")});
    // There are four names but three cities. The check on i keeps the index inside cities and
    // leaves Dee's city blank, which later shows how an empty cell is imported. The date pattern
    // has room for a single digit of the day.
    for (int i = 0; i < 4; ++i)
        people += Row({Text(names[i]), i < 3 ? Text(cities[i]) : QString("<table:table-cell/>"),
                       Date(QString("2000-01-0%1").arg(i + 1), "ce1")});
    QString hidden = Row({Text("secret")});
    // An embedded chart over the column copied down: its own substream in the worksheet.
    const QString chart =
        "<table:shapes><draw:frame draw:z-index=\"0\" svg:width=\"8cm\" svg:height=\"6cm\" svg:x=\"6cm\" "
        "svg:y=\"1cm\"><draw:object><office:document office:mimetype=\"application/vnd.oasis.opendocument.chart\" "
        "office:version=\"1.2\"><office:body><office:chart><chart:chart chart:class=\"chart:bar\" svg:width=\"8cm\" "
        "svg:height=\"6cm\"><chart:plot-area table:cell-range-address=\"Data.A4:Data.A8\"><chart:series "
        "chart:values-cell-range-address=\"Data.A4:Data.A8\" chart:class=\"chart:bar\"/></chart:plot-area>"
        "</chart:chart></office:chart></office:body></office:document></draw:object></draw:frame></table:shapes>";
    // The chart's shapes stand inside the Data table ahead of its rows. Style ta2 turns display
    // off, which is what hides the last sheet.
    return "<table:table table:name=\"Data\">" + chart + data + "</table:table>\n<table:table table:name=\"People\">" + people +
           "</table:table>\n<table:table table:name=\"Hidden\" table:style-name=\"ta2\">" + hidden + "</table:table>";
}

// The plain 1.5 beside the date shows that the other day count must touch dates and leave ordinary
// numbers alone.
QString Tables1904()
{
    return "<table:table table:name=\"S\">" + Row({Date("2023-03-15", "ce1"), Float("1.5")}) + "</table:table>";
}

// Serials 1, 59, 60 and 61 as LibreOffice writes these days; a date and an elapsed time
// of formulas; [hh]:mm:ss on a constant; two error results; a number.
QString ValueTables()
{
    // 36 hours is the serial 1.5, so a reader that drops whole days would show 12:00:00.
    const QString time = "<table:table-cell table:style-name=\"ce5\" office:value-type=\"time\" "
                         "office:time-value=\"PT36H00M00S\"/>";
    // 1.25 days is 30 hours, this time as the result of a formula.
    const QString timeFormula = "<table:table-cell table:style-name=\"ce5\" table:formula=\"of:=1.25+0\" "
                                "office:value-type=\"time\" office:time-value=\"PT30H00M00S\"/>";
    const QString dateFormula = "<table:table-cell table:style-name=\"ce1\" table:formula=\"of:=DATE(2026;3;4)\" "
                                "office:value-type=\"date\" office:date-value=\"2026-03-04\"/>";
    // The formula text is not escaped, so it must hold no ampersand, quote or angle bracket.
    auto formula = [](const char* f) {
        return QString("<table:table-cell table:formula=\"of:=%1\" office:value-type=\"float\" "
                       "office:value=\"0\"/>")
            .arg(QLatin1String(f));
    };
    // Counted from 1899-12-30, 1899-12-31 is day 1, 1900-02-27 is 59, 1900-02-28 is 60 and
    // 1900-03-01 is 61. The errors land in H1 and I1 and the number in J1, where the import test
    // maps them.
    return "<table:table table:name=\"V\">" +
           Row({Date("1899-12-31", "ce1"), Date("1900-02-27", "ce1"), Date("1900-02-28", "ce1"),
                Date("1900-03-01", "ce1"), dateFormula, time, timeFormula, formula("1/0"), formula("NA()"),
                Float("12.5")}) +
           "</table:table>";
}

// True means the file opened and took all the bytes. It closes on return, before the converter
// starts.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

const TGoldenBooks& GoldenBooks()
{
    // Static because the paths in books lead into this directory, which is deleted when the object
    // is destroyed.
    static QTemporaryDir dir;
    // The initializer runs once, on the first call, and a failure is kept like a success: later
    // callers get the same reason and no second attempt.
    static const TGoldenBooks books = [] {
        TGoldenBooks b;
        if (!TSofficeConvert::Available()) {
            b.Error = QStringLiteral("soffice is not on PATH");
            return b;
        }
        const QString book = dir.filePath("book.fods"), book1904 = dir.filePath("book1904.fods"),
                      values = dir.filePath("values.fods");
        if (!Write(book, Document(MainTables(), false)) || !Write(book1904, Document(Tables1904(), true)) ||
            !Write(values, Document(ValueTables(), false))) {
            b.Error = QStringLiteral("cannot write the documents");
            return b;
        }
        // The order of the jobs is what ties the outputs below to their fields, so both must
        // change together.
        std::vector<TSofficeJob> jobs{
            {book, QString(), QString()}, {book1904, QString(), QString()}, {values, QString(), QString()}};
        if (!TSofficeConvert::Convert(jobs, QStringLiteral("xls:MS Excel 97"), dir.filePath("97"), b.Error))
            return b;
        b.Book = jobs[0].Output;
        b.Book1904 = jobs[1].Output;
        b.Values = jobs[2].Output;
        // One missing output fails the whole set, since callers look at Error before using any
        // path.
        if (b.Book.isEmpty() || b.Book1904.isEmpty() || b.Values.isEmpty())
            b.Error = QStringLiteral("LibreOffice wrote no workbook");
        return b;
    }();
    return books;
}

} // namespace harlock::xlstest
