// The delimited and fixed-width text import.
#include "importkit/readers/Sorrel3ASCII.h"

#include "foundation/storing/IniFiles.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using Enc = TSlCharsetEnums;

// Writes bytes into a file of the folder.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes, const char* name = "in.txt")
{
    const QString path = dir.filePath(QLatin1String(name));
    // The QFile goes out of scope on return, which flushes and closes it, so the caller gets the
    // path of a complete file. Truncate lets one name be written again in the same folder.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

// Runs an import of the file into a handler; each row's values joined by "|".
QStringList Import(TSorrel3ASCII& r, const QString& path)
{
    QStringList rows;
    r.SetFileName(path);
    // With this destination the rows go to the handler below and no dataset is needed, so a test
    // sees the values as the reader split and decoded them.
    r.SetImportDestination(qidUserDefined);
    // The handler holds a reference to the local rows, which ends with this function. Running r
    // again therefore needs a handler of its own, which another call of Import sets.
    r.OnUserDefinedImport = [&rows](TSorrel3&, TSorrelRow& row) {
        QStringList values;
        for (int i = 0; i < row.Count(); ++i)
            values << row.Items(i).Value;
        // Empty values keep their place in the joined text: a one-field record under a map of
        // three columns gives "1||".
        rows << values.join(QLatin1Char('|'));
    };
    r.Execute();
    return rows;
}

// Calls the splitter directly, without a file, so a wrong field here lies in the splitting and not
// in reading, decoding or mapping.
TEST(ImportText, SplittingDelimitedRecords)
{
    struct Case {
        QString record;
        QChar quote;
        QStringList fields;
    };
    const QChar apos = QLatin1Char('\'');
    // A comma at the end of the record opens no further field: "a," gives one field and ",," gives
    // two empty ones. A quoted empty text does count, so "a,''" gives two. Text between a closing
    // quote and the next comma is dropped ('b'x gives b), a quote left open runs to the end of the
    // record, and a null quote character switches quoting off, so that 'b,c' falls apart at its
    // comma.
    const std::vector<Case> cases = {
        {"a,'b,c',d", apos, {"a", "b,c", "d"}},
        {"a,'b''c',d", apos, {"a", "b'c", "d"}},
        {"a,'b'x,d", apos, {"a", "b", "d"}},
        {"'a,b'", apos, {"a,b"}},
        {"a,", apos, {"a"}},
        {",,", apos, {"", ""}},
        {"", apos, {}},
        {"a,''", apos, {"a", ""}},
        {"'open,to the end", apos, {"open,to the end"}},
        {"a,'b',", apos, {"a", "b"}},
        {"a,'b,c',d", QChar(), {"a", "'b", "c'", "d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SorrelSplitRecord(c.record, QLatin1Char(','), c.quote), c.fields)
            << c.record.toStdString();
}

// Runs whole files through the import, because only there is it decided which line ends close a
// record and which belong to a quoted field.
TEST(ImportText, RecordsOverLinesHeadersAndLineEnds)
{
    struct Case {
        const char* name;
        QByteArray file;
        QChar quote;
        int skip;
        QStringList rows;
    };
    const QChar apos = QLatin1Char('\''), dq = QLatin1Char('"');
    // Blank lines, and lines of white space only, give no row and do not use up the rows to skip.
    // In "1\r\n2\n\r3\r4\n5" the LF after 2 ends its record, the CR that follows ends an empty
    // line, and 3, 4 and 5 follow as records of their own. A quote opens a quoted field only at
    // the start of the field, so 5" disk keeps its quote and the record still ends at its LF.
    const std::vector<Case> cases = {
        {"a quoted text broken over two lines",
         "1,'first\r\nsecond',3\r\n4,5,6\r\n",
         apos,
         0,
         {"1|first\r\nsecond|3", "4|5|6"}},
        // A record over lines keeps the line ends it had.
        {"a first quoted field over three lines",
         "\"a\nb\nc\",2\n3,4\n",
         dq,
         0,
         {"a\nb\nc|2|", "3|4|"}},
        {"doubled quotes inside a field over lines",
         "1,\"say \"\"hi\"\"\n\"\"then\"\"\",2\n",
         dq,
         0,
         {"1|say \"hi\"\n\"then\"|2"}},
        {"mixed line ends inside one field", "1,\"a\r\nb\nc\rd\",2\n", dq, 0, {"1|a\r\nb\nc\rd|2"}},
        {"a quote inside a plain field is text",
         "1,5\" disk,x\n2,3,4\n",
         dq,
         0,
         {"1|5\" disk|x", "2|3|4"}},
        {"a header skipped, the blank line after it not counted",
         "h1,h2\n\n  \n1,2\n",
         dq,
         1,
         {"1|2|"}},
        {"every kind of line end, no end on the last line",
         "1\r\n2\n\r3\r4\n5",
         dq,
         0,
         {"1||", "2||", "3||", "4||", "5||"}},
        {"a field number past the record gives an empty value", "x\n", dq, 0, {"x||"}},
    };
    for (const Case& c : cases) {
        // A new folder and a new importer for each case, so no option or file of one case reaches
        // the next.
        QTemporaryDir dir;
        TSorrel3ASCII r;
        r.SetComma(QLatin1Char(','));
        r.SetQuote(c.quote);
        r.SetSkipFirstRows(c.skip);
        r.SetEncoding(Enc::ctUtf8);
        // The map gives field numbers counted from 1. Files with fewer than three fields show an
        // empty value for the columns that are left over.
        r.SetMap({"A=1", "B=2", "C=3"});
        EXPECT_EQ(Import(r, WriteFile(dir, c.file)), c.rows) << c.name;
    }
}

// A failed record is named by the line of the file it starts on, as an editor shows it,
// after records over several lines, a header and a blank line.
TEST(ImportText, AFailedRecordNamesTheFileLineItStartsOn)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "ID,NOTE\r\n"
                                        "1,\"two\r\nlines\"\r\n"
                                        "x,\"a\nb\rc\"\r\n"
                                        "\r\n"
                                        "3,ok\r\n"
                                        "y,last\r\n");
    TdxMemData md;
    // ID is an integer field, so the texts x and y fail when they are stored, after the record has
    // been read and split without trouble.
    md.AddField(QStringLiteral("ID"), ftInteger);
    md.AddField(QStringLiteral("NOTE"), ftString, 20);
    md.Open();
    TSorrel3ASCII r;
    // No quote is set, so the expected lines also depend on the importer's default being the
    // double quote. With another one, the lines inside the quoted notes would become records and
    // add errors of their own.
    r.SetComma(QLatin1Char(','));
    r.SetEncoding(Enc::ctUtf8);
    r.SetSkipFirstRows(1);
    r.SetMap({"ID=1", "NOTE=2"});
    r.SetFileName(path);
    r.SetDataSet(&md);
    r.SetAddType(qatAppend);
    QStringList errors;
    r.OnImportError = [&errors](TSorrel3& s) {
        const QString m = s.LastErrorMessage();
        // Cuts off whatever stands before "Line", so the comparison covers the position, the
        // column and the reason.
        errors << m.mid(m.indexOf(QLatin1String("Line")));
    };
    r.Execute();
    EXPECT_EQ(errors,
              QStringList({"Line 4: Column ID, value \"x\": \"x\" is not valid integer value.",
                           "Line 9: Column ID, value \"y\": \"y\" is not valid integer value."}));
    // Records 1 and 3 are stored: a failed record neither ends the import nor leaves a row behind.
    EXPECT_EQ(md.RowCount(), 2);
}

TEST(ImportText, FixedWidthOverTabs)
{
    struct Tab {
        QString line;
        QString expanded;
    };
    // In the first eight columns a tab fills up to column 8, so "ab" gets six spaces. Further on
    // the fill grows: texts of 7, 15 and 23 characters get 1, 2 and 3 spaces, which differs from
    // plain stops at every eighth column.
    const std::vector<Tab> tabs = {
        {"\tx", QString(8, ' ') + "x"},
        {"1234567\tx", "1234567 x"},
        {"123456789012345\tx", "123456789012345  x"},
        {"12345678901234567890123\tx", "12345678901234567890123   x"},
        {"ab\tcd", "ab      cd"},
    };
    for (const Tab& t : tabs)
        EXPECT_EQ(SorrelExpandTabs(t.line), t.expanded) << t.line.toStdString();

    QTemporaryDir dir;
    TSorrel3ASCII r;
    // A null comma selects the fixed-width layout, and with it the other form of map values.
    r.SetComma(QChar());
    r.SetEncoding(Enc::ctUtf8);
    // Each value is "start;length", the start counted from 0. "ab\tcd" is cut after its tab has
    // become six spaces: columns 0 to 2 give "ab ", 4 to 8 give four spaces and c, 8 and 9 give
    // cd. Ranges may overlap, spaces are kept, and a range partly or wholly past the end of the
    // line gives what is there or an empty value.
    r.SetMap({"A=0;3", "B=4;5", "C=8;2", "D=40;2"});
    EXPECT_EQ(Import(r, WriteFile(dir, "abcdef\nab\tcd\n")),
              QStringList({"abc|ef||", "ab |    c|cd|"}));
}

TEST(ImportText, MapValuesThatDoNotFitTheLayoutAreRefused)
{
    struct Case {
        QChar comma;
        QString map;
    };
    // Fixed width needs both numbers and a delimited file one. A missing or non-numeric part is an
    // error, not a column that stays empty.
    const std::vector<Case> cases = {
        {QChar(), "A=2;x"}, {QChar(), "A=2"}, {QLatin1Char(','), "A=x"}, {QLatin1Char(','), "A="}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        TSorrel3ASCII r;
        r.SetComma(c.comma);
        r.SetMap({c.map});
        // Caught by hand because the message is checked too; ADD_FAILURE reports the run that
        // raises nothing.
        try {
            Import(r, WriteFile(dir, "abc\n"));
            ADD_FAILURE() << c.map.toStdString();
        } catch (const ESorrelError& e) {
            EXPECT_EQ(e.Message(), "Missing definition of map");
        }
    }
    QTemporaryDir dir;
    TSorrel3ASCII r;
    r.SetMap({"A=1"});
    // The value SlCharsetTypeCount itself is not accepted as an encoding. The map is a plain valid
    // one, so it gives no reason for the exception.
    r.SetEncoding(TSlCharsetType(SlCharsetTypeCount));
    EXPECT_THROW(Import(r, WriteFile(dir, "abc\n")), ESorrelError);
}

// Each signature is found, the encoding taken from it, and the text decodes.
TEST(ImportText, SignaturesAndEncodings)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        TSlCharsetType set; // the encoding set before the run
        TSlCharsetType after;
        QString row;
    };
    const QString privet = QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442");
    const QString pr = QString::fromUtf8("\u041f\u0440");
    // The UTF-32LE signature ff fe 00 00 begins with the UTF-16LE one, ff fe, so the longer
    // signature has to be tried first. After the signature, 1f04 4004 2c00 3100 are the two
    // letters, the comma and the 1 in little-endian order. The file of two bytes is shorter than
    // the longer signatures and must still be read as text.
    const std::vector<Case> cases = {
        {"UTF-8 signature", QByteArray::fromHex("efbbbf") + privet.toUtf8() + ",1\n",
         Enc::ctWinDefined, Enc::ctUtf8, privet + "|1"},
        {"UTF-16LE signature", QByteArray::fromHex("fffe1f0440042c003100"), Enc::ctWinDefined,
         Enc::ctUtf16, pr + "|1"},
        {"UTF-16BE signature", QByteArray::fromHex("feff041f0440002c0031"), Enc::ctWinDefined,
         Enc::ctUtf16, pr + "|1"},
        {"UTF-32LE signature",
         QByteArray::fromHex("fffe00001f040000400400002c00000031000000"), Enc::ctWinDefined,
         Enc::ctUtf32, pr + "|1"},
        {"UTF-32BE signature",
         QByteArray::fromHex("0000feff0000041f000004400000002c00000031"), Enc::ctWinDefined,
         Enc::ctUtf32, pr + "|1"},
        {"UTF-16 without signature is little-endian", QByteArray::fromHex("1f0440042c003100"),
         Enc::ctUtf16, Enc::ctUtf16, pr + "|1"},
        {"cp1251", QByteArray::fromHex("cff0e8e2e5f22c31"), Enc::ctCp1251, Enc::ctCp1251,
         privet + "|1"},
        {"KOI8-R", QByteArray::fromHex("f0d2c9d7c5d42c31"), Enc::ctKoi8r, Enc::ctKoi8r,
         privet + "|1"},
        {"ISO 8859-2", QByteArray::fromHex("a3f364bc2c31"), Enc::ctLatin2, Enc::ctLatin2,
         QString::fromUtf8("\u0141\u00f3d\u017a|1")},
        {"GBK, two bytes a character", QByteArray::fromHex("d6d0cec42c31"), Enc::ctGBK,
         Enc::ctGBK, QString::fromUtf8("\u4e2d\u6587|1")},
        {"UTF-8 without signature", privet.toUtf8() + ",1", Enc::ctUtf8, Enc::ctUtf8,
         privet + "|1"},
        {"a 2-byte file", "x\n", Enc::ctWinDefined, Enc::ctWinDefined, "x|"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, c.bytes);
        TSorrel3ASCII r;
        r.SetComma(QLatin1Char(','));
        r.SetEncoding(c.set);
        r.SetMap({"A=1", "B=2"});
        // Without a signature the encoding that was set comes back unchanged. The import below
        // must then leave the signature out of the first value.
        EXPECT_EQ(r.ReadSignature(path), c.after) << c.name;
        EXPECT_EQ(Import(r, path), QStringList({c.row})) << c.name;
        EXPECT_EQ(r.Encoding(), c.after) << c.name;
    }
}

// Records longer than a read block and a file of many blocks come out whole.
TEST(ImportText, RecordsAcrossReadBlocks)
{
    QByteArray file;
    // Two such runs with a line end between them make the first record over 140000 bytes long, so
    // it has to be put together from several reads.
    const QByteArray wide(70000, 'w');
    file += "1,\"" + wide + "\r\n" + wide + "\"\r\n";
    // The tail of 0 to 6 letters varies the record length, so block ends fall at different places
    // in a record, also near the two-byte letter d0 96, which must not be decoded in halves.
    for (int i = 2; i <= 20000; ++i)
        file += QByteArray::number(i) + ",\xd0\x96" + QByteArray(i % 7, 'z') + "\r\n";
    QTemporaryDir dir;
    TSorrel3ASCII r;
    r.SetComma(QLatin1Char(','));
    r.SetEncoding(Enc::ctUtf8);
    r.SetMap({"A=1", "B=2"});
    const QStringList rows = Import(r, WriteFile(dir, file));
    // The loop below indexes up to 19999, so a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 20000);
    EXPECT_EQ(rows.first(), "1|" + QString::fromLatin1(wide + "\r\n" + wide));
    for (int i = 2; i <= 20000; ++i)
        ASSERT_EQ(rows[i - 1], QString::number(i) + "|" + QString::fromUtf8("\u0416") +
                                   QString(i % 7, 'z'))
            << i;
}

TEST(ImportText, OptionsInTheConfiguration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.ini");
    TSorrel3ASCII saved;
    saved.SetComma(QLatin1Char('\t'));
    saved.SetQuote(QLatin1Char('\''));
    saved.SetEncoding(Enc::ctCp1251);
    saved.SetSkipFirstRows(2);
    {
        TMemIniFile ini(path);
        saved.SaveConfiguration(ini);
        // The tab is stored by its character code, as "#9", while a printable character is stored
        // as itself.
        EXPECT_EQ(ini.ReadString("ASCII_OPTIONS", "Comma", ""), "#9");
        EXPECT_EQ(ini.ReadString("ASCII_OPTIONS", "Quote", ""), "'");
        // The second TMemIniFile reads the path from disk, so the values have to be written out
        // first.
        ini.UpdateFile();
    }
    TSorrel3ASCII loaded;
    TMemIniFile ini(path);
    loaded.LoadConfiguration(ini);
    EXPECT_EQ(loaded.Comma(), QLatin1Char('\t'));
    EXPECT_EQ(loaded.Quote(), QLatin1Char('\''));
    EXPECT_EQ(loaded.Encoding(), Enc::ctCp1251);
    EXPECT_EQ(loaded.SkipFirstRows(), 2);

    struct Case {
        QByteArray text;
        QChar expect;
    };
    // The importer starts with '!', so '!' in the result means the stored text was ignored: an
    // empty text, a code that is no number, or more than one character. "#0" is accepted and gives
    // the null character, which selects fixed width.
    const std::vector<Case> cases = {
        {"", QLatin1Char('!')}, {";", QLatin1Char(';')}, {"#32", QLatin1Char(' ')},
        {"#0", QChar()},         {"#x", QLatin1Char('!')}, {"ab", QLatin1Char('!')}};
    for (const Case& c : cases) {
        TMemIniFile file(dir.filePath("d.ini"));
        file.WriteString("ASCII_OPTIONS", "Comma", c.text);
        TSorrel3ASCII r;
        r.SetComma(QLatin1Char('!'));
        r.LoadConfiguration(file);
        EXPECT_EQ(r.Comma(), c.expect) << c.text.constData();
    }
}

} // namespace
} // namespace harlock
