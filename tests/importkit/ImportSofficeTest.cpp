// A sheet written by the test, turned into CSV files by LibreOffice (UTF-8, UTF-16LE,
// CP1251) and by iconv (KOI8-R, ISO 8859-2) and into a dBASE table by LibreOffice, each
// imported into a table and read back.
#include "importkit/readers/Sorrel3ASCII.h"
#include "importkit/readers/Sorrel3DBF.h"
#include "platform/db/FIBDataSet.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using test::FibTestDb;
using test::IscTestDb;
using testsupport::TSofficeConvert;
using testsupport::TSofficeJob;

// Cells: CODE (text with separators and quotes: a quoted first column), NAME (Cyrillic),
// PLACE (Polish), AMOUNT, BORN (a date cell), NOTE (over two lines).
struct TSheetRow {
    // Amount and Born serve both as a cell's typed value and as its visible text, so they have to
    // stay in the plain forms 1234.5 and 2026-01-15.
    const char* Code;
    const char* Name;
    const char* Place;
    const char* Amount;
    const char* Born;
    // Each line becomes a paragraph of the cell, and two empty strings mean a cell without
    // content.
    const char* NoteLines[2];
};
// Keep the rows in CODE order: ReadBack sorts by CODE and the lists are compared by position. They
// cover a separator and a quote inside the code, a negative fraction, a leap day and a missing
// note.
const TSheetRow kSheet[] = {
    {"A,1", "\u0418\u0432\u0430\u043d \"\u0413\u0440\u043e\u0437\u043d\u044b\u0439\"",
     "\u0141\u00f3d\u017a", "1234.5", "2026-01-15", {"line one", "line two, with \"q\""}},
    {"B\"2", "\u041f\u0451\u0442\u0440, \u0441\u044b\u043d", "\u017b\u00f3\u0142w", "-0.25",
     "1999-12-31", {"", ""}},
    {"C", "\u042f", "\u015a", "7", "2000-02-29", {"x,y", "z"}},
};

// The texts go into XML, where an angle bracket or an ampersand would be read as markup.
QString Escaped(const char* text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

// withFields: a first row of dBASE field descriptions, which LibreOffice's dBASE export
// takes as the table's fields.
QByteArray Fods(bool withFields = false)
{
    // The cells follow the order of the struct, and the CSV maps below depend on it because they
    // name columns by number.
    QString rows;
    if (withFields) {
        rows += "<table:table-row>";
        // A description gives name, type, length and, for the amount, decimals. The sizes equal
        // those of the SHEET table, so neither side cuts a value that the other holds.
        for (const char* field : {"CODE,C,10", "NAME,C,40", "PLACE,C,20", "AMOUNT,N,18,2", "BORN,D", "NOTE,C,100"})
            rows += QString("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                        .arg(field);
        rows += "</table:table-row>\n";
    }
    for (const TSheetRow& r : kSheet) {
        rows += "<table:table-row>";
        rows += "<table:table-cell office:value-type=\"string\"><text:p>" + Escaped(r.Code) +
                "</text:p></table:table-cell>";
        rows += "<table:table-cell office:value-type=\"string\"><text:p>" + Escaped(r.Name) +
                "</text:p></table:table-cell>";
        rows += "<table:table-cell office:value-type=\"string\"><text:p>" + Escaped(r.Place) +
                "</text:p></table:table-cell>";
        // arg replaces both %1 marks at once, so the typed value and the shown text agree.
        rows += QString("<table:table-cell office:value-type=\"float\" office:value=\"%1\"><text:p>%1"
                        "</text:p></table:table-cell>")
                    .arg(r.Amount);
        rows += QString("<table:table-cell table:style-name=\"ce1\" office:value-type=\"date\" "
                        "office:date-value=\"%1\"><text:p>%1</text:p></table:table-cell>")
                    .arg(r.Born);
        // Two paragraphs in one cell make the line break that the import has to keep. A note
        // without text is written as a bare cell and not as an empty string.
        if (*r.NoteLines[0] || *r.NoteLines[1])
            rows += "<table:table-cell office:value-type=\"string\"><text:p>" + Escaped(r.NoteLines[0]) +
                    "</text:p><text:p>" + Escaped(r.NoteLines[1]) + "</text:p></table:table-cell>";
        else
            rows += "<table:table-cell/>";
        rows += "</table:table-row>\n";
    }
    // Style ce1, used by the date cells, prints a four-digit year, month and day with dashes. The
    // yyyy-mm-dd format given to the readers has to agree with it.
    const QString doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
        "<office:automatic-styles><number:date-style style:name=\"N1\">"
        "<number:year number:style=\"long\"/><number:text>-</number:text>"
        "<number:month number:style=\"long\"/><number:text>-</number:text>"
        "<number:day number:style=\"long\"/></number:date-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
        "</office:automatic-styles>\n"
        "<office:body><office:spreadsheet><table:table table:name=\"S\">\n" +
        rows + "</table:table></office:spreadsheet></office:body></office:document>\n";
    return doc.toUtf8();
}

// Creates the table the sheet goes into, with an open transaction and a data set over it.
struct TSheetTable {
    // Declared before Ds because members are destroyed in reverse order: the data set goes first,
    // while the database and transaction it uses still exist.
    FibTestDb T{QStringLiteral("import_soffice")};
    TpFIBDataSet Ds;
    TSheetTable()
    {
        T.exec("create table SHEET (CODE varchar(10) not null primary key, NAME varchar(40), "
               "PLACE varchar(20), AMOUNT numeric(18,2), BORN date, NOTE varchar(100))");
        // The data set opens within this transaction, so it has to be started first.
        T.tr->StartTransaction();
        Ds.SetDatabase(T.db.get());
        Ds.SetTransaction(T.tr.get());
        Ds.SetSelectSQLText("select * from SHEET");
        Ds.AutoUpdateOptions().UpdateTableName = "SHEET";
        Ds.Open();
    }
    // The rows read back on a second attachment, cells joined by "|".
    QStringList ReadBack(const QString& columns)
    {
        // A second attachment does not see uncommitted work, so callers have to commit first. This
        // also shows that the rows are in the database and not just in the data set.
        IscTestDb reader;
        EXPECT_TRUE(reader.attach(test::FbTestEnv::get().remote(T.path))) << reader.error().toStdString();
        QList<QStringList> rows;
        // AMOUNT, BORN and NOTE are added here, so the argument names just the columns before
        // them. With coalesce a null note and an empty one read the same.
        EXPECT_TRUE(reader.query("select " + columns + ", AMOUNT, BORN, coalesce(NOTE, '') from SHEET order by CODE", &rows))
            << reader.error().toStdString();
        QStringList got;
        for (const QStringList& row : rows)
            got << row.join('|');
        return got;
    }
};

// The row as read back: the columns the copy's encoding holds. A cell's line break is the
// LF LibreOffice writes, kept as it is.
QString Expected(const TSheetRow& r, bool cyrillic, bool polish)
{
    const QString note =
        *r.NoteLines[0] || *r.NoteLines[1]
            ? QString::fromUtf8(r.NoteLines[0]) + "\n" + QString::fromUtf8(r.NoteLines[1])
            : QString();
    // Two decimals, as numeric(18,2) reads back: 1234.5 becomes 1234.50 and 7 becomes 7.00.
    const QString amount = QString::number(QString(r.Amount).toDouble(), 'f', 2);
    // The order must be that of the select list in ReadBack. With neither language column the
    // third row gives C|7.00|2000-02-29|x,y, then z after the line break.
    QStringList cells{QString::fromUtf8(r.Code)};
    if (cyrillic)
        cells << QString::fromUtf8(r.Name);
    if (polish)
        cells << QString::fromUtf8(r.Place);
    cells << amount << r.Born << note;
    return cells.join('|');
}

QByteArray ReadAll(const QString& path)
{
    // Opened without text mode, since the bytes of each encoding, UTF-16 above all, have to arrive
    // unchanged.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

TEST(ImportSoffice, SheetsWrittenByLibreOfficeImportAsWritten)
{
    HARLOCK_REQUIRE_FB_SERVER();
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not on PATH";
    QTemporaryDir dir;
    const QString fods = dir.filePath("sheet.fods");
    {
        // The scope closes the file, so that the separate LibreOffice process finds the whole
        // sheet on disk.
        QFile f(fods);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Fods());
    }
    // One run of LibreOffice per output encoding (76 UTF-8, 65535 UTF-16LE, 34 CP1251).
    QByteArray utf8, utf16, cp1251;
    // out points at the array that receives this encoding's bytes. A folder per run keeps apart
    // outputs that come from the same sheet.
    for (auto [charset, out] : {std::pair{"76", &utf8}, std::pair{"65535", &utf16}, std::pair{"34", &cp1251}}) {
        std::vector<TSofficeJob> jobs{{fods, QString(), QString()}};
        QString error;
        const QString outDir = dir.filePath(QString("out%1").arg(charset));
        ASSERT_TRUE(TSofficeConvert::Convert(
            jobs, QString("csv:Text - txt - csv (StarCalc):44,34,%1,1").arg(charset), outDir, error))
            << error.toStdString();
        ASSERT_FALSE(jobs[0].Output.isEmpty());
        *out = ReadAll(jobs[0].Output);
    }
    auto iconv = [&](const char* to) {
        QProcess p;
        // With -c iconv drops characters the target cannot hold, such as the Polish letters in
        // KOI8-R, and still delivers the rest of each row. The column that suffers is left out of
        // the map and the comparison.
        p.start("iconv", {"-c", "-f", "UTF-8", "-t", to});
        p.write(utf8);
        // iconv reads until the end of its input, so without closing the channel it would wait and
        // the timeout would strike.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.readAllStandardOutput();
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        TSlCharsetType encoding;
        // Tells which language columns the encoding can hold. The map, the select list and the
        // expected rows all follow these flags and so stay in step.
        bool cyrillic, polish;
    };
    // This LibreOffice writes UTF-8 without a signature: the test adds one.
    const std::vector<Case> cases = {
        {"UTF-8 with signature", QByteArray::fromHex("efbbbf") + utf8, TSlCharsetEnums::ctWinDefined, true, true},
        {"UTF-16LE", utf16, TSlCharsetEnums::ctWinDefined, true, true},
        {"CP1251", cp1251, TSlCharsetEnums::ctCp1251, true, false},
        {"KOI8-R", iconv("KOI8-R"), TSlCharsetEnums::ctKoi8r, true, false},
        {"ISO 8859-2", iconv("ISO-8859-2"), TSlCharsetEnums::ctLatin2, false, true},
    };
    // The UTF-8 and UTF-16LE cases use the same encoding setting, so the mark at the start of the
    // bytes is what tells them apart.
    ASSERT_TRUE(utf16.startsWith("\xff\xfe"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("in.csv");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        // Every case needs a new table: CODE is the primary key, and the same codes are imported
        // each time.
        TSheetTable table;
        FibTestDb& t = table.T;
        TSorrel3ASCII r;
        r.SetFileName(path);
        r.SetDataSet(&table.Ds);
        r.SetComma(',');
        r.SetEncoding(c.encoding);
        QStringList map{"CODE=1"};
        if (c.cyrillic)
            map << "NAME=2";
        if (c.polish)
            map << "PLACE=3";
        // The numbers are positions in the file, which keeps its six columns whatever the map
        // leaves out, so AMOUNT stays 4 even when NAME is not mapped.
        map << "AMOUNT=4" << "BORN=5" << "NOTE=6";
        r.SetMap(map);
        // These settings match the notation of the sheet, so the values are parsed without
        // depending on the machine's locale.
        r.Formats().SetDecimalSeparator('.');
        r.Formats().SetShortDateFormat("yyyy-mm-dd");
        r.Formats().SetDateSeparator('-');
        // Retaining keeps the transaction going, so the data set can stay open between requests.
        // The plain Commit follows once the run is over.
        r.OnNeedCommit = [&](TSorrel3&) { t.tr->CommitRetaining(); };
        r.Execute();
        EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
        t.tr->Commit();
        QString columns = "CODE";
        if (c.cyrillic)
            columns += ", NAME";
        if (c.polish)
            columns += ", PLACE";
        QStringList want;
        for (const TSheetRow& row : kSheet)
            want << Expected(row, c.cyrillic, c.polish);
        EXPECT_EQ(table.ReadBack(columns), want);
    }

    // LibreOffice's dBASE export of the sheet (its first row names the fields), in UTF-8.
    SCOPED_TRACE("dBASE");
    const QString withFields = dir.filePath("table.fods");
    {
        QFile f(withFields);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Fods(true));
    }
    std::vector<TSofficeJob> jobs{{withFields, QString(), QString()}};
    QString error;
    // 76 asks for UTF-8 as in the CSV run, and the character set given to the reader below has to
    // be the same.
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, "dbf:dBase:76", dir.filePath("outdbf"), error)) << error.toStdString();
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    TSheetTable table;
    TSorrel3DBF r;
    r.SetFileName(jobs[0].Output);
    r.SetDataSet(&table.Ds);
    r.SetCharSet(TDBFCharSetEnums::dcsUtf8);
    // For this reader the right side is a field name, taken from the sheet's first row, and not a
    // position as in the CSV maps.
    r.SetMap({"CODE=CODE", "NAME=NAME", "PLACE=PLACE", "AMOUNT=AMOUNT", "BORN=BORN", "NOTE=NOTE"});
    r.Formats().SetDecimalSeparator('.');
    r.Formats().SetShortDateFormat("yyyy-mm-dd");
    r.Formats().SetDateSeparator('-');
    // Character fields are padded with blanks.
    r.SetAutoTrimValue(true);
    r.OnNeedCommit = [&](TSorrel3&) { table.T.tr->CommitRetaining(); };
    r.Execute();
    EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
    // A value that does not convert leaves its field empty and says so.
    EXPECT_EQ(r.LastErrorMessage(), QString());
    table.T.tr->Commit();
    // LibreOffice keeps a cell's line break as LF, and so does the import.
    QStringList want;
    // UTF-8 holds both languages, so here the name and the place are both compared.
    for (const TSheetRow& row : kSheet)
        want << Expected(row, true, true);
    EXPECT_EQ(table.ReadBack("CODE, NAME, PLACE"), want);
}

} // namespace
} // namespace harlock
