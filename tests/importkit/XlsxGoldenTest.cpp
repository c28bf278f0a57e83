// The XLSX reader on workbooks LibreOffice writes from .fods documents of the test (one
// conversion batch): dates and times, percent, booleans, errors, merges, a hidden sheet,
// shared strings with line breaks, and the 1904 date system.
#include "importkit/xlsx/XlsxFile.h"
#include "tests/support/SofficeConvert.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace harlock {
namespace {

using namespace sorrel;
using testsupport::TSofficeConvert;
using testsupport::TSofficeJob;

// value is in the notation of the file format, not of the screen: "PT18H30M00S" for half past six
// in the evening, "0.1234" for 12.34 percent. A type other than date, time or percentage is
// written as a float.
QString Cell(const QString& value, const QString& type, const QString& style = QString())
{
    // The leading space belongs to the attribute, so that an empty style leaves the tag well
    // formed.
    const QString styled = style.isEmpty() ? QString() : " table:style-name=\"" + style + "\"";
    if (type == QLatin1String("date"))
        return QString("<table:table-cell%2 office:value-type=\"date\" office:date-value=\"%1\"/>").arg(value, styled);
    if (type == QLatin1String("time"))
        return QString("<table:table-cell%2 office:value-type=\"time\" office:time-value=\"%1\"/>").arg(value, styled);
    if (type == QLatin1String("percentage"))
        return QString("<table:table-cell%2 office:value-type=\"percentage\" office:value=\"%1\"/>").arg(value, styled);
    return QString("<table:table-cell%2 office:value-type=\"float\" office:value=\"%1\"/>").arg(value, styled);
}

QString Row(const QStringList& cells)
{
    return "<table:table-row>" + cells.join(QString()) + "</table:table-row>\n";
}

QByteArray Document(const QString& tables, bool date1904)
{
    // The 1904 date system is asked for through the null date of the document; without the element
    // the default one applies.
    const QString settings = date1904 ? "<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/>"
                                        "</table:calculation-settings>"
                                      : QString();
    // Both texts are filled in by one arg call, so a percent sign inside the tables is not taken
    // for a place marker. The bare % in the percentage style stays too, as no digit follows it.
    // Styles ce1 to ce4 are date, time, date with time, and percent; ta2 hides a table.
    return QString(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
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
               "<number:percentage-style style:name=\"N4\"><number:number number:decimal-places=\"2\" "
               "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
               "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
               "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
               "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>"
               "<style:style style:name=\"ce4\" style:family=\"table-cell\" style:data-style-name=\"N4\"/>"
               "<style:style style:name=\"ta2\" style:family=\"table\"><style:table-properties table:display=\"false\"/>"
               "</style:style>"
               "</office:automatic-styles>\n<office:body><office:spreadsheet>%1\n%2"
               "</office:spreadsheet></office:body></office:document>\n")
        .arg(settings, tables)
        .toUtf8();
}

QString MainTables()
{
    // The sheet has three columns and five rows, and LibreOfficeBook checks them by position, so a
    // cell added or moved here changes the expectations there.
    QString data;
    data += Row({"<table:table-cell office:value-type=\"string\"><text:p>line one</text:p><text:p>line two</text:p>"
                 "</table:table-cell>",
                 Cell("3.5", "float"), Cell("-7", "float")});
    data += Row({Cell("2023-03-15", "date", "ce1"), Cell("PT18H30M00S", "time", "ce2"),
                 Cell("2023-03-15T06:15:00", "date", "ce3")});
    // The division is stored with the value 0, so the #DIV/0! the test expects has to come from
    // the formula being calculated in the conversion.
    data += Row({Cell("0.1234", "percentage", "ce4"),
                 "<table:table-cell table:formula=\"of:=1=1\" office:value-type=\"boolean\" office:boolean-value=\"true\"/>",
                 "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\"/>"});
    // The area spans columns 0 and 1 of rows 3 and 4. The covered cell takes up column 1, which
    // puts "beside" in column 2.
    data += Row({"<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\" "
                 "office:value-type=\"string\"><text:p>merged</text:p></table:table-cell><table:covered-table-cell/>",
                 "<table:table-cell office:value-type=\"string\"><text:p>beside</text:p></table:table-cell>"});
    data += Row({"<table:covered-table-cell/><table:covered-table-cell/>"});
    return "<table:table table:name=\"Data\">" + data + "</table:table>\n<table:table table:name=\"Hidden\" "
           "table:style-name=\"ta2\">" + Row({"<table:table-cell office:value-type=\"string\"><text:p>secret</text:p>"
           "</table:table-cell>"}) + "</table:table>";
}

// An empty Error means that both paths are set, so check it before using them.
struct TBooks {
    QString Book;
    QString Book1904;
    QString Error;
};

const TBooks& Books()
{
    // Static, because the converted files must outlive the call: the tests open them later by
    // path. The folder goes away at the end of the program.
    static QTemporaryDir dir;
    // The lambda runs on the first call and its result is kept, failure included, so the slow
    // conversion happens once per process however often Books() is called.
    static const TBooks books = [] {
        TBooks b;
        // A machine without LibreOffice gets a reason in Error, which the test turns into a skip
        // instead of a failure.
        if (!TSofficeConvert::Available()) {
            b.Error = QStringLiteral("soffice is not on PATH");
            return b;
        }
        const QString book = dir.filePath("xbook.fods"), book1904 = dir.filePath("xbook1904.fods");
        QFile f(book), g(book1904);
        if (!f.open(QIODevice::WriteOnly) || !g.open(QIODevice::WriteOnly)) {
            b.Error = QStringLiteral("cannot write the documents");
            return b;
        }
        f.write(Document(MainTables(), false));
        g.write(Document("<table:table table:name=\"S\">" + Row({Cell("2023-03-15", "date", "ce1")}) + "</table:table>",
                         true));
        // Closing flushes the bytes to disk before another process reads the files.
        f.close();
        g.close();
        // Both documents go in one batch. The results are read back by index, so the order here
        // decides which one becomes Book1904.
        std::vector<TSofficeJob> jobs{{book, QString(), QString()}, {book1904, QString(), QString()}};
        // Convert gets b.Error to put its reason in, since Error is what the test looks at.
        if (!TSofficeConvert::Convert(jobs, QStringLiteral("xlsx:Calc MS Excel 2007 XML"), dir.filePath("x"), b.Error))
            return b;
        b.Book = jobs[0].Output;
        b.Book1904 = jobs[1].Output;
        // A batch that succeeds but leaves one output path empty counts as a failure too.
        if (b.Book.isEmpty() || b.Book1904.isEmpty())
            b.Error = QStringLiteral("LibreOffice wrote no workbook");
        return b;
    }();
    return books;
}

// Fixed separators and patterns keep the expected texts the same under any locale. The comma
// differs from the point in the file, so "3,5" proves that the number was formatted with these
// settings. In the time pattern nn stands for minutes.
TFormatSettings TestFormats()
{
    TFormatSettings f;
    f.DecimalSeparator = QLatin1Char(',');
    f.DateSeparator = QLatin1Char('-');
    f.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    f.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return f;
}

TEST(XlsxGolden, LibreOfficeBook)
{
    if (!Books().Error.isEmpty())
        GTEST_SKIP() << Books().Error.toStdString();
    // The four combinations show that the two options do not affect each other. A new TXlsxFile
    // each time keeps one round's sheets out of the next.
    for (bool hidden : {false, true}) {
        for (bool fill : {false, true}) {
            TXlsxFile file;
            // Settings go in before Load, which turns the cells into text.
            file.Workbook().Formats = TestFormats();
            file.Workbook().LoadHiddenSheet = hidden;
            file.Workbook().NeedFillMerge = fill;
            file.SetFileName(Books().Book);
            file.Load();
            TXlsxWorkbook& book = file.Workbook();
            // Stops the test here on a wrong count, as the sheets are indexed below.
            ASSERT_EQ(book.Sheets.Count(), hidden ? 2 : 1);
            // Cells takes the column first, then the row: Cells(2, 0) is C1.
            const TTolvWideStringGrid& g = book.Sheets.Items(0).Grid();
            // The two paragraphs of the cell arrive as one text with a line break between them.
            EXPECT_EQ(g.Cells(0, 0), QStringLiteral("line one\nline two"));
            EXPECT_EQ(g.Cells(1, 0), QStringLiteral("3,5"));
            EXPECT_EQ(g.Cells(2, 0), QStringLiteral("-7"));
            EXPECT_EQ(g.Cells(0, 1), QStringLiteral("2023-03-15"));
            // The cell's own style shows hours and minutes only; the seconds come from
            // LongTimeFormat.
            EXPECT_EQ(g.Cells(1, 1), QStringLiteral("18:30:00"));
            // Here too the pattern of the style, day.month.year, gives way to the test's formats.
            EXPECT_EQ(g.Cells(2, 1), QStringLiteral("2023-03-15 06:15:00"));
            // 0.1234 is multiplied by 100 and shown with the two decimals of the style, but with
            // the comma of the settings.
            EXPECT_EQ(g.Cells(0, 2), QStringLiteral("12,34%"));
            EXPECT_EQ(g.Cells(1, 2), QStringLiteral("True"));
            EXPECT_EQ(g.Cells(2, 2), QStringLiteral("#DIV/0!"));
            EXPECT_EQ(g.Cells(0, 3), QStringLiteral("merged"));
            EXPECT_EQ(g.Cells(2, 3), QStringLiteral("beside"));
            // LibreOffice writes the covered cells as c elements: they get the area's value.
            for (const auto& [c, r] : {std::pair{1, 3}, std::pair{0, 4}, std::pair{1, 4}})
                EXPECT_EQ(g.Cells(c, r), fill ? QStringLiteral("merged") : QString()) << c << "," << r;
            // The merged area is listed whether or not its value is copied into the covered cells.
            EXPECT_EQ(book.Sheets.Items(0).Merges.size(), 1u);
            if (hidden) {
                EXPECT_EQ(book.Sheets.Items(1).Name, QStringLiteral("Hidden"));
                EXPECT_EQ(book.Sheets.Items(1).Grid().Cells(0, 0), QStringLiteral("secret"));
            }
        }
    }
    TXlsxFile file1904;
    file1904.Workbook().Formats = TestFormats();
    file1904.SetFileName(Books().Book1904);
    file1904.Load();
    EXPECT_TRUE(file1904.Workbook().Date1904);
    // The same day has another serial number in this system: 43538 instead of 45000, a difference
    // of 1462. Read without the switch it would come out as 2019-03-14.
    EXPECT_EQ(file1904.Workbook().Sheets.Items(0).Grid().Cells(0, 0), QStringLiteral("2023-03-15"));
}

} // namespace
} // namespace harlock
