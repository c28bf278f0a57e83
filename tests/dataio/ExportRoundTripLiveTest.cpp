// The table of every type exported with the engine's defaults and read back by
// programs of others: Python's csv, lxml's XML and HTML (libxml2) parsers in one
// process of Debian's python3, isql-fb for the SQL script. Every value comes back as
// the database holds it, or as the format's documented limit says.
#include "dataio/export/ExportEngine.h"
#include "tests/exportkit/EveryTypeTable.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/SofficeConvert.h"

#include "platform/db/FibCursor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

using namespace exporttest;

// Takes its arguments in threes (kind, path, extra) and prints one JSON object keyed by path. An
// exception is kept as "error" in the item of its own file, so the other files are still read. The
// csv module drops the quotes, which would make NULL and an empty text look alike; quoted_flags
// therefore scans the text again and notes for each field whether it began with a quote: in a,,""
// the flags are false, false, true.
const char kReader[] = R"PY(
import csv, io, json, re, sys
from lxml import etree, html

def quoted_flags(text, delimiter, quote):
    # Per record, whether each field began with the quote character.
    rows, row, at_start, in_quote, flag, i = [], [], True, False, False, 0
    while i < len(text):
        ch = text[i]
        if in_quote:
            if ch == quote:
                if i + 1 < len(text) and text[i + 1] == quote:
                    i += 1
                else:
                    in_quote = False
        elif at_start and ch == quote:
            in_quote, flag, at_start = True, True, False
        elif ch == delimiter:
            row.append(flag); flag, at_start = False, True
        elif ch == '\r' and text[i + 1:i + 2] == '\n':
            row.append(flag); rows.append(row); row, flag, at_start = [], False, True
            i += 1
        else:
            at_start = False
        i += 1
    if row or not at_start:
        row.append(flag); rows.append(row)
    return rows

def odf_text(element):
    # The text of a cell as a reader sees it: paragraphs joined by LF.
    ns = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
    def inline(e):
        parts = [e.text or '']
        for child in e:
            if child.tag == ns + 's':
                parts.append(' ' * int(child.get(ns + 'c', '1')))
            elif child.tag == ns + 'tab':
                parts.append('\t')
            elif child.tag == ns + 'line-break':
                parts.append('\n')
            else:
                parts.append(inline(child))
            parts.append(child.tail or '')
        return ''.join(parts)
    return '\n'.join(inline(p) for p in element.iter(ns + 'p', ns + 'h'))

def odf_rows(path, typed):
    import zipfile
    table = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
    office = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
    doc = etree.fromstring(zipfile.ZipFile(path).read('content.xml'))
    rows = []
    for tr in doc.iter(table + 'table-row'):
        row = []
        for td in tr.iter(table + 'table-cell'):
            kind = td.get(office + 'value-type')
            if not typed:
                value = odf_text(td)
            elif kind == 'float':
                value = td.get(office + 'value')
            elif kind == 'date':
                value = td.get(office + 'date-value').replace('T', ' ')
                if ' ' in value:
                    day, _, moment = value.partition(' ')
                    whole, _, fraction = moment.partition('.')
                    value = '%s %s.%s' % (day, whole, fraction.ljust(4, '0'))
            elif kind == 'time':
                m = re.fullmatch(r'PT(\d+)H(\d+)M(\d+)(?:\.(\d+))?S', td.get(office + 'time-value'))
                value = '%02d:%02d:%02d.%s' % (int(m[1]), int(m[2]), int(m[3]), (m[4] or '').ljust(4, '0'))
            elif kind == 'boolean':
                value = td.get(office + 'boolean-value')
            elif kind is None:
                value = None
            else:
                value = odf_text(td)
            row += [value] * int(td.get(table + 'number-columns-repeated', '1'))
        rows.append(row)
    return rows

out = {}
args = sys.argv[1:]
for kind, path, extra in zip(args[0::3], args[1::3], args[2::3]):
    item = {}
    try:
        if kind == 'csv':
            text = open(path, newline='', encoding='utf-8-sig').read()
            item['rows'] = list(csv.reader(io.StringIO(text, newline=''), delimiter=extra))
            item['quoted'] = quoted_flags(text, extra, '"')
        elif kind == 'xml':
            doc = etree.parse(path)
            names = [f.get('FieldName') for f in doc.iter('FIELD')]
            item['types'] = [f.get('FieldType') for f in doc.iter('FIELD')]
            item['rows'] = [[r.get(n) for n in names] for r in doc.iter('ROW')]
        elif kind == 'html':
            doc = html.parse(path)
            for br in doc.iter('br'):
                br.tail = '\n' + (br.tail or '')
            item['rows'] = [[''.join(td.itertext()) for td in tr.findall('td')] for tr in doc.iter('tr')]
        elif kind == 'ods' or kind == 'odt':
            item['rows'] = odf_rows(path, kind == 'ods')
        elif kind == 'docx':
            import docx
            table = docx.Document(path).tables[0]
            item['rows'] = [[c.text for c in r.cells] for r in table.rows]
    except Exception as e:
        item['error'] = repr(e)
    out[path] = item
print(json.dumps(out))
)PY";

// Runs the reader once for a list of triples. On a failed start or a timeout the result is empty
// and error says so; otherwise error holds whatever Python wrote to stderr, even when the reading
// went well. Callers therefore judge by the size of the object and use error as the message.
QJsonObject ReadBack(const QStringList& kindPathExtra, QString& error)
{
    QProcess python;
    // With -c the arguments after the script begin at sys.argv[1]. A kind without an extra must
    // still pass an empty string, or the triples after it would shift.
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QLatin1String(kReader)} + kindPathExtra);
    // Also false when python3 could not be started, so that case gives the same message.
    if (!python.waitForFinished(60000)) {
        error = QStringLiteral("python3 did not finish");
        return {};
    }
    error = QString::fromUtf8(python.readAllStandardError());
    // Output that is not valid JSON gives a null document, whose object is empty.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A JSON null becomes an empty string here, so a check that must tell NULL from an empty text
// looks at the JSON value itself.
QStringList Texts(const QJsonValue& row)
{
    QStringList out;
    for (const QJsonValue& v : row.toArray())
        out << v.toString();
    return out;
}

// Gives a test its own database with the filled EVERY_TYPE table and a directory for the exported
// files. After SetUp the transaction is open, and Export reads through it; a test that commits it
// has to start another before it queries again.
class ExportRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, with both
        // pointers null.
        if (!test::FbTestEnv::get().available())
            GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set";
        ASSERT_TRUE(Out.isValid());
        Db = std::make_unique<test::FibTestDb>(QStringLiteral("roundtrip"));
        Db->exec(EveryTypeCreateTable(QStringLiteral("EVERY_TYPE")));
        for (const QString& insert : EveryTypeInserts(QStringLiteral("EVERY_TYPE")))
            Db->exec(insert);
        Db->tr->StartTransaction();
        // These values go in as bound doubles and not as literals in the SQL text. The column name
        // has to be put into the text, since an identifier cannot be a parameter.
        for (const TEveryTypeParameter& p : EveryTypeParameters()) {
            auto update = Db->query(QStringLiteral("update EVERY_TYPE set %1 = :v where ID = %2")
                                        .arg(QLatin1String(p.Column))
                                        .arg(p.Id));
            update->ParamByName(QStringLiteral("v")).SetAsDouble(p.Value);
            update->ExecQuery();
        }
        Db->tr->Commit();
        // Stays open after SetUp, because Export hands this transaction to its cursor.
        Db->tr->StartTransaction();
    }
    void TearDown() override
    {
        // The cursor works on the database and transaction that Db owns, so it has to go first.
        Cursor.reset();
        Db.reset();
    }
    // Runs the engine with its defaults over the table.
    QString Export(TAllowedExport type, const QString& file, TExportEngine* engine = nullptr)
    {
        // Used when the caller passes no engine. A caller passes its own to set options before the
        // run or to read them afterwards.
        TExportEngine own;
        TExportEngine& e = engine ? *engine : own;
        // Replaces the cursor of the previous export. An engine passed in keeps DataSet pointing
        // here, so it must not run again after the next Export without a new DataSet.
        Cursor = std::make_unique<TFibCursor>();
        Cursor->SetDatabase(Db->db.get());
        Cursor->SetTransaction(Db->tr.get());
        // The tests compare rows by position with EveryTypeRows(), so the order has to be fixed.
        Cursor->SetSQL({QStringLiteral("select * from EVERY_TYPE order by ID")});
        Cursor->Open();
        e.SetExportType(type);
        e.DataSet = Cursor.get();
        e.FileName = Out.filePath(file);
        e.Execute();
        // The name as the engine holds it after the run; the tests open this path and use it as
        // the key into the reader's result.
        return e.FileName;
    }
    QTemporaryDir Out;
    std::unique_ptr<test::FibTestDb> Db;
    std::unique_ptr<TFibCursor> Cursor;
};

// CSV, the XML data packet and HTML, read in one python3 process.
TEST_F(ExportRoundTrip, TextFormatsGiveBackEveryValue)
{
    TExportEngine csvEngine;
    const QString csv = Export(aeCSV, QStringLiteral("every.csv"), &csvEngine);
    // The delimiter comes from the engine that wrote the file, so the reader splits by the same
    // character even if the default changes.
    const QString comma(csvEngine.ASCIIOptions()->CSVComma());
    const QString xml = Export(aeXML, QStringLiteral("every.xml"));
    const QString page = Export(aeHTML, QStringLiteral("every.html"));
    QString error;
    const QJsonObject read = ReadBack({QStringLiteral("csv"), csv, comma, QStringLiteral("xml"), xml, QString(),
                                       QStringLiteral("html"), page, QString()},
                                      error);
    // One entry per path. Fewer mean that Python did not get as far as printing its result, and
    // error then holds the cause.
    ASSERT_EQ(read.size(), 3) << error.toStdString();
    const auto& rows = EveryTypeRows();
    const int columns = int(EveryTypeColumns().size());

    {
        SCOPED_TRACE("CSV");
        const QJsonObject file = read.value(csv).toObject();
        ASSERT_FALSE(file.contains(QStringLiteral("error"))) << file.value(QStringLiteral("error")).toString().toStdString();
        const QJsonArray got = file.value(QStringLiteral("rows")).toArray();
        const QJsonArray quoted = file.value(QStringLiteral("quoted")).toArray();
        // One more than the data rows, for the header line with the column names.
        ASSERT_EQ(got.size(), int(rows.size()) + 1);
        ASSERT_EQ(quoted.size(), got.size());
        QStringList names;
        for (const TEveryTypeColumn& c : EveryTypeColumns())
            names << QLatin1String(c.Name);
        EXPECT_EQ(Texts(got[0]), names);
        for (size_t r = 0; r < rows.size(); ++r) {
            const QStringList cells = Texts(got[int(r) + 1]);
            const QJsonArray flags = quoted[int(r) + 1].toArray();
            ASSERT_EQ(cells.size(), columns) << r;
            for (int c = 0; c < columns; ++c) {
                const TEveryTypeCell& want = rows[r][size_t(c)];
                // NULL is the empty field without quotes; an empty text is quoted.
                if (!want.Value) {
                    EXPECT_TRUE(cells[c].isEmpty() && !flags[c].toBool()) << r << " " << c;
                    continue;
                }
                // Checked for filled texts as well as empty ones: without the quotes an empty text
                // could not be told from NULL.
                if (EveryTypeColumns()[size_t(c)].Kind == TValueKind::Text) {
                    EXPECT_TRUE(flags[c].toBool()) << r << " " << c;
                }
                // An empty string means that the cell agrees; otherwise the text describes the
                // difference.
                const QString mismatch = EveryTypeMismatch(c, *want.Value, cells[c]);
                EXPECT_TRUE(mismatch.isEmpty()) << "row " << r << ": " << mismatch.toStdString();
            }
        }
    }
    {
        SCOPED_TRACE("XML data packet");
        const QJsonObject file = read.value(xml).toObject();
        ASSERT_FALSE(file.contains(QStringLiteral("error"))) << file.value(QStringLiteral("error")).toString().toStdString();
        const QStringList types = Texts(file.value(QStringLiteral("types")));
        ASSERT_EQ(types.size(), columns);
        // Fixed positions in the column list: a column added or moved before them changes which
        // types these two lines look at.
        EXPECT_EQ(types[3], QStringLiteral("Bigint"));
        EXPECT_EQ(types[15], QStringLiteral("Blob"));
        const QJsonArray got = file.value(QStringLiteral("rows")).toArray();
        // No header row here: the column names come from the FIELD elements, and the reader looks
        // up the attributes of a ROW by them.
        ASSERT_EQ(got.size(), int(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            const QJsonArray cells = got[int(r)].toArray();
            ASSERT_EQ(cells.size(), columns) << r;
            for (int c = 0; c < columns; ++c) {
                const TEveryTypeCell& want = rows[r][size_t(c)];
                // NULL has no attribute; an empty text an empty one.
                if (!want.Value) {
                    // The reader gets None for a missing attribute, which arrives as a JSON null,
                    // while an empty attribute arrives as an empty string.
                    EXPECT_TRUE(cells[c].isNull()) << r << " " << c;
                    continue;
                }
                // Stops the test before toString could turn a null into an empty text, which would
                // pass for a column whose value is empty.
                ASSERT_TRUE(cells[c].isString()) << r << " " << c;
                const QString mismatch = EveryTypeMismatch(c, *want.Value, cells[c].toString());
                EXPECT_TRUE(mismatch.isEmpty()) << "row " << r << ": " << mismatch.toStdString();
            }
        }
    }
    {
        // A document: the display masks show the numbers and dates; texts come back whole
        // (blanks as no-break spaces, line breaks as <br>), and the bytes of a binary BLOB
        // that HTML cannot carry are left out, so that every row parses.
        SCOPED_TRACE("HTML");
        const QJsonObject file = read.value(page).toObject();
        ASSERT_FALSE(file.contains(QStringLiteral("error"))) << file.value(QStringLiteral("error")).toString().toStdString();
        const QJsonArray got = file.value(QStringLiteral("rows")).toArray();
        ASSERT_EQ(got.size(), int(rows.size()) + 1);
        for (size_t r = 0; r < rows.size(); ++r) {
            QStringList cells = Texts(got[int(r) + 1]);
            ASSERT_EQ(cells.size(), columns) << r;
            for (int c = 0; c < columns; ++c) {
                QString text = cells[c].replace(QChar(0xA0), QLatin1Char(' '));
                const TEveryTypeCell& want = rows[r][size_t(c)];
                const TValueKind kind = EveryTypeColumns()[size_t(c)].Kind;
                // Comes before the NULL test, so the cell of a NULL BLOB is scanned too. The bytes
                // themselves are not compared, just checked for control characters other than tab
                // and line feed.
                if (kind == TValueKind::Binary) {
                    for (const QChar ch : text)
                        EXPECT_TRUE(ch.unicode() >= 0x20 || ch == QLatin1Char('\t') || ch == QLatin1Char('\n'))
                            << r << " " << int(ch.unicode());
                    continue;
                }
                // NULL cells and the kinds shown through a display mask, such as dates, are not
                // compared in this format.
                if (!want.Value || (kind != TValueKind::Text && kind != TValueKind::Integer))
                    continue;
                QString expected = *want.Value;
                // The reader turns a br element into a single LF, so a CR LF in the value has to
                // shrink to match.
                expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                // The display mask groups the digits: 1,234,567 is compared as 1234567. Texts keep
                // their commas.
                if (kind == TValueKind::Integer)
                    text.remove(QLatin1Char(','));
                EXPECT_EQ(text, EveryTypePadded(c, expected)) << r << " " << c;
            }
        }
    }
}

// ODS cells are typed: numbers, dates and times come back from their value attributes,
// texts and Base64 of binary BLOBs from their paragraphs, NULL as a cell without a value. ODT and DOCX are documents: their texts come back whole,
// integers without grouping; the other values show through the display masks.
TEST_F(ExportRoundTrip, OpenDocumentAndDocxGiveBackEveryValue)
{
    const QString ods = Export(aeODS, QStringLiteral("every.ods"));
    const QString odt = Export(aeODT, QStringLiteral("every.odt"));
    const QString docx = Export(aeDocx, QStringLiteral("every.docx"));
    QString error;
    const QJsonObject read = ReadBack({QStringLiteral("ods"), ods, QString(), QStringLiteral("odt"), odt, QString(),
                                       QStringLiteral("docx"), docx, QString()},
                                      error);
    ASSERT_EQ(read.size(), 3) << error.toStdString();
    const auto& rows = EveryTypeRows();
    const int columns = int(EveryTypeColumns().size());
    for (const QString& path : {ods, odt, docx}) {
        SCOPED_TRACE(path.toStdString());
        // In ODS the reader takes the value attributes and pads fractions of a second to four
        // digits: 2001-02-03T04:05:06.5 becomes 2001-02-03 04:05:06.5000. In ODT and DOCX it takes
        // the text that is shown.
        const bool typed = path == ods;
        const QJsonObject file = read.value(path).toObject();
        ASSERT_FALSE(file.contains(QStringLiteral("error"))) << file.value(QStringLiteral("error")).toString().toStdString();
        const QJsonArray got = file.value(QStringLiteral("rows")).toArray();
        ASSERT_EQ(got.size(), int(rows.size()) + 1);
        QStringList names;
        for (const TEveryTypeColumn& c : EveryTypeColumns())
            names << QLatin1String(c.Name);
        EXPECT_EQ(Texts(got[0]), names);
        for (size_t r = 0; r < rows.size(); ++r) {
            const QJsonArray cells = got[int(r) + 1].toArray();
            // ODF may store a run of equal cells once with a repeat count. The reader expands it,
            // so three NULLs in a row still count as three columns.
            ASSERT_EQ(cells.size(), columns) << r;
            for (int c = 0; c < columns; ++c) {
                const TEveryTypeCell& want = rows[r][size_t(c)];
                const TValueKind kind = EveryTypeColumns()[size_t(c)].Kind;
                const QString text = cells[c].toString();
                if (!want.Value) {
                    // An empty cell: in ODS one without a value type.
                    EXPECT_TRUE(typed ? cells[c].isNull() : text.isEmpty()) << r << " " << c << " " << text.toStdString();
                    continue;
                }
                // Paragraphs and line breaks hold no CR: a CR LF reads back as LF.
                const QString expected = QString(*want.Value).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                // ODS cells of any kind are compared by value. In the two document formats texts
                // and integers are compared, the masked kinds need only show something, and binary
                // BLOBs are not looked at.
                if (typed || kind == TValueKind::Text) {
                    const QString mismatch = EveryTypeMismatch(c, expected, text);
                    EXPECT_TRUE(mismatch.isEmpty()) << "row " << r << ": " << mismatch.toStdString();
                } else if (kind == TValueKind::Integer) {
                    EXPECT_EQ(QString(text).remove(QLatin1Char(',')), *want.Value) << r << " " << c;
                } else if (kind != TValueKind::Binary) {
                    EXPECT_FALSE(text.isEmpty()) << r << " " << c;
                }
            }
        }
    }
}

// The LaTeX source names its engine; LuaLaTeX sets every script of the table, its columns
// in bands of tables across the page, and pdftotext finds every text and every integer (as
// the display mask groups it). Values wrap inside their cells and TeX joins blanks, so the
// texts compare without their blanks.
TEST_F(ExportRoundTrip, LatexSetsEveryValueUnderLuaLatex)
{
    const QString lualatex = QStandardPaths::findExecutable(QStringLiteral("lualatex"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (lualatex.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "lualatex or pdftotext is not installed (tools/packages-test.txt)";
    const QString source = Export(aeTEX, QStringLiteral("every.tex"));
    {
        // The block closes the file before lualatex opens it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readLine().startsWith("% Compile with LuaLaTeX (lualatex)"));
    }
    QProcess tex;
    // TeX writes its output into the current directory, so every.pdf ends up next to the source,
    // where pdftotext looks for it.
    tex.setWorkingDirectory(Out.path());
    // With these options an error ends the run with a failing exit code; otherwise TeX could stop
    // at a prompt and use up the two minutes.
    tex.start(lualatex, {QStringLiteral("-halt-on-error"), QStringLiteral("-interaction=nonstopmode"), source});
    ASSERT_TRUE(tex.waitForFinished(120000));
    ASSERT_EQ(tex.exitCode(), 0) << tex.readAllStandardOutput().toStdString();
    QProcess text;
    // In the order TeX set them: the lines of a cell one after the other.
    text.start(pdftotext, {QStringLiteral("-raw"), Out.filePath(QStringLiteral("every.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // This also takes out the line and page breaks, so a value that wraps in its cell is one run
    // of characters again.
    const QString shown = QString::fromUtf8(text.readAllStandardOutput()).remove(blanks);
    // A second copy without commas, for the integers alone: 1,234 on the page is found as 1234,
    // while the texts are looked up with their commas in place.
    const QString digits = QString(shown).remove(QLatin1Char(','));
    for (const TEveryTypeColumn& c : EveryTypeColumns())
        EXPECT_TRUE(shown.contains(QLatin1String(c.Name))) << c.Name;
    const auto& rows = EveryTypeRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const TEveryTypeCell& want = rows[r][c];
            const TValueKind kind = EveryTypeColumns()[c].Kind;
            if (!want.Value)
                continue;
            if (kind == TValueKind::Text) {
                // Looked up line by line, so the lines of a value need not follow each other on
                // the page. An empty line is contained in any text and passes. The place of a
                // match is not checked.
                for (const QString& line : want.Value->split(QRegularExpression(QStringLiteral("\r\n|\n"))))
                    EXPECT_TRUE(shown.contains(QString(line).remove(blanks))) << r << " " << c << " " << line.toStdString();
            } else if (kind == TValueKind::Integer) {
                EXPECT_TRUE(digits.contains(*want.Value)) << r << " " << c << " " << want.Value->toStdString();
            }
        }
    }
}

// SYLK read by LibreOffice: every cell is text with the exact value; a line break reads
// back as LF, and NULL and an empty text are both an empty cell.
TEST_F(ExportRoundTrip, SylkIsReadBackByLibreOffice)
{
    using testsupport::TSofficeConvert;
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
    const QString sylk = Export(aeSYLK, QStringLiteral("every.slk"));
    std::vector<testsupport::TSofficeJob> jobs{{sylk, QStringLiteral("SYLK:76"), QString()}};
    QString error;
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                         Out.filePath(QStringLiteral("out")), error))
        << error.toStdString();
    // Convert fills in the path of the file it wrote, so Output is read after the conversion has
    // succeeded.
    const std::vector<QStringList> got = testsupport::ReadCsvCells(jobs[0].Output);
    const auto& rows = EveryTypeRows();
    ASSERT_EQ(got.size(), rows.size() + 1);
    const int columns = int(EveryTypeColumns().size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const QStringList& cells = got[r + 1];
        ASSERT_EQ(cells.size(), columns) << r;
        for (int c = 0; c < columns; ++c) {
            const TEveryTypeCell& want = rows[r][size_t(c)];
            if (!want.Value) {
                // An empty text lands in the comparison below instead and reads back just as
                // empty, so this format cannot tell the two apart.
                EXPECT_TRUE(cells[c].isEmpty()) << r << " " << c;
                continue;
            }
            QString expected = *want.Value;
            // CR LF has to go first: "a\r\nb" becomes "a\nb", while replacing the lone CR first
            // would give two line feeds.
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            const QString mismatch = EveryTypeMismatch(c, expected, cells[c]);
            EXPECT_TRUE(mismatch.isEmpty()) << "row " << r << ": " << mismatch.toStdString();
        }
    }
}

// The INSERT script runs in isql-fb into a second table that then equals the first in
// every cell, as the server compares them.
TEST_F(ExportRoundTrip, SqlScriptLoadsBackInIsql)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    TExportEngine engine;
    // Set before Export runs, because the name is written into the INSERT statements.
    engine.SQLOptions()->TableName = QStringLiteral("EVERY_BACK");
    const QString script = Export(aeSQL, QStringLiteral("every.sql"), &engine);
    // The export is done with its rows, so its transaction and cursor end before the second table
    // is created. That table has to exist before the script runs, as the script fills it from
    // another connection.
    Db->tr->Commit();
    Cursor.reset();
    Db->exec(EveryTypeCreateTable(QStringLiteral("EVERY_BACK")));

    const QString driver = Out.filePath(QStringLiteral("driver.sql"));
    {
        QFile f(driver);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // SET BAIL ON makes isql stop at the first failing statement with an error code instead of
        // going on with the next. COMMIT makes the inserted rows visible to the connection of this
        // test.
        f.write(QStringLiteral("SET BAIL ON;\nINPUT '%1';\nCOMMIT;\n").arg(script).toUtf8());
    }
    const test::FbTestEnv& env = test::FbTestEnv::get();
    QProcess process;
    // The driver file was written as UTF-8, and -ch tells isql to use that character set for the
    // connection.
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                         env.user, QStringLiteral("-password"), env.password, QStringLiteral("-i"), driver,
                         env.remote(Db->path)});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // The lambda runs just when the assertion fails, and adds the whole script to the message.
    ASSERT_EQ(process.exitCode(), 0) << errors.toStdString() << [&] {
        QFile f(script);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }();
    // A message on stderr fails the test even when isql ends with exit code 0.
    EXPECT_TRUE(errors.trimmed().isEmpty()) << errors.toStdString();

    // Started after isql has ended, so the queries see the rows it committed.
    Db->tr->StartTransaction();
    const auto count = [&](const QString& sql) {
        auto q = Db->query(sql);
        q->ExecQuery();
        const int64_t n = q->Fields(0).AsInt64();
        // Closes the statement before the next query; the value has already been copied into n.
        q->Close();
        return n;
    };
    const int64_t rows = int64_t(EveryTypeRows().size());
    EXPECT_EQ(count(QStringLiteral("select count(*) from EVERY_BACK")), rows);
    for (const TEveryTypeColumn& c : EveryTypeColumns()) {
        const QString name = QLatin1String(c.Name);
        // With a plain = two NULLs would not count as equal, and a column with NULLs would fall
        // short. One differing cell among N rows gives N - 1 here. The join alone would not notice
        // extra rows with other IDs, which the count above covers.
        EXPECT_EQ(count(QStringLiteral("select count(*) from EVERY_TYPE a join EVERY_BACK b on a.ID = b.ID "
                                       "where a.%1 is not distinct from b.%1")
                            .arg(name)),
                  rows)
            << c.Name;
    }
    Db->tr->Commit();
}

} // namespace
} // namespace harlock
