// HTML pages: golden page files with navigation and index, the style sheets, and
// every page read by html5lib (Debian's python3, one process for the binary).
#include "ExportFixtures.h"

#include "exportkit/Halvane4HTML.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

const QString kGolden = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden");

// A file that can't be opened and an empty file both give an empty array, so callers that must
// tell them apart have to check for themselves.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertions in here leave this helper, not the test that called it. The caller goes on, and
// PagesStylesAndDataReadByHtml5lib asks HasFailure before it starts the parser.
void CompareGolden(const QByteArray& bytes, const QString& name)
{
    const QString path = kGolden + QLatin1Char('/') + name;
    // In update mode the bytes become the new golden file and nothing is compared.
    if (qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return;
    }
    const QByteArray want = ReadAll(path);
    // ReadAll gives nothing for an absent file, so this reports the path instead of a long
    // difference against nothing.
    ASSERT_FALSE(want.isEmpty()) << qPrintable(path);
    if (bytes != want) {
        QFile actual(QStringLiteral(HARLOCK_TEST_BIN_DIR "/") + name);
        if (actual.open(QIODevice::WriteOnly))
            actual.write(bytes);
    }
    EXPECT_EQ(bytes, want) << qPrintable(name);
}

// What html5lib makes of a page.
struct TParsed {
    QStringList Errors;
    int Scripts = 0;
    QString Text;
    // In document order, which the checks on the first links of a page rely on.
    QStringList Links;
    QStringList Bold;
};

// One python process parses every file.
std::map<QString, TParsed> ParseAll(const QStringList& files, QString& error)
{
    // Run with -c, so sys.argv[1:] are the page files. They are opened as bytes to let html5lib
    // find the encoding from the byte-order mark or the page itself, and elements carry no
    // namespace so that plain names like script match. The text comes back with character
    // references resolved.
    static const char* kScript = R"PY(
import html5lib, json, sys
out = {}
for name in sys.argv[1:]:
    with open(name, 'rb') as f:
        data = f.read()
    p = html5lib.HTMLParser(tree=html5lib.getTreeBuilder('etree'), namespaceHTMLElements=False)
    doc = p.parse(data)
    out[name] = {
        'errors': ['%s %s' % (e[1], e[2]) for e in p.errors],
        'scripts': len(doc.findall('.//script')),
        'text': ''.join(doc.itertext()),
        'links': [a.get('href') for a in doc.iter('a')],
        'bold': [''.join(b.itertext()) for b in doc.iter('b')],
    }
json.dump(out, sys.stdout)
)PY";
    std::map<QString, TParsed> result;
    QProcess p;
    // The arguments go as a list without a shell, so blanks or special characters in a path need
    // no quoting.
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QLatin1String(kScript)} + files);
    // False also when the process can't start or runs past two minutes. The result then stays
    // empty, and error becomes the word missing if python3 or a module it imports isn't there,
    // which the caller turns into a skip.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        error = QString::fromUtf8(p.readAllStandardError());
        if (error.contains(QStringLiteral("No module named")) || p.error() == QProcess::FailedToStart)
            error = QStringLiteral("missing");
        return result;
    }
    // The keys are the paths as they were passed in, so callers look up a page with the very
    // string they handed over.
    const QJsonObject all = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        TParsed parsed;
        for (const auto& e : o.value(QStringLiteral("errors")).toArray())
            parsed.Errors << e.toString();
        parsed.Scripts = o.value(QStringLiteral("scripts")).toInt();
        parsed.Text = o.value(QStringLiteral("text")).toString();
        for (const auto& l : o.value(QStringLiteral("links")).toArray())
            parsed.Links << l.toString();
        for (const auto& b : o.value(QStringLiteral("bold")).toArray())
            parsed.Bold << b.toString();
        result[it.key()] = parsed;
    }
    return result;
}

// Reads back what the exporter wrote: UTF-16 with the low byte first, UTF-8 for the other
// encodings, so pages in a code page can't go through it.
QString Decode(const QByteArray& bytes, THalvaneEncoding encoding)
{
    if (encoding == enUTF16) {
        QString s(bytes.size() / 2, Qt::Uninitialized);
        // The casts to uint8_t matter where char is signed: a byte from 0x80 up would turn
        // negative and its sign bits would spoil the other half. Bytes E9 00 give U+00E9.
        for (qsizetype i = 0; i < s.size(); ++i)
            s[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));
        // One byte-order mark at the start is dropped, so that decoded text compares equal to text
        // without it.
        return s.startsWith(QChar(0xFEFF)) ? s.mid(1) : s;
    }
    return QString::fromUtf8(bytes);
}

struct TOddCase {
    const char* Name;
    THalvaneEncoding Encoding;
    int Rows;
    // 0 puts the whole export into one file; a larger number splits it into numbered pages.
    int MaxRecords;
    bool InterpretTags;
};

// Markup in the data, encodings, an empty source, and a page file lost before navigation.
void WriteDataPages(QTemporaryDir& dir, QStringList& files, std::map<std::string, QStringList>& pagesOf)
{
    const TOddCase cases[] = {
        {"escaped", enUTF8, 2, 0, true},
        {"utf16 pages", enUTF16, 3, 1, true},
        {"empty with pages", enUTF8, 0, 2, true},
        {"empty", enUTF8, 0, 0, true},
    };
    for (const TOddCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField(QStringLiteral("ID"), ftInteger);
        ds->AddField(QStringLiteral("NAME"), ftString, 60);
        ds->AddField(QStringLiteral("FLAG"), ftBoolean);
        ds->Open();
        // A record has one value more than the three fields: a null stands ahead of ID. Row 1
        // carries markup, later rows Cyrillic letters, blanks and quotes, and FLAG is true on even
        // rows.
        for (int i = 1; i <= t.Rows; ++i)
            ds->AppendRecord({QVariant(), i,
                              i == 1 ? QStringLiteral("<script>alert(1)</script>") : QStringLiteral("Ёлка %1 \"q\"").arg(i),
                              i % 2 == 0});
        ds->First();
        THalvane4HTML c;
        c.SetDataSet(ds.get());
        c.SetEncoding(t.Encoding);
        c.SetMaxRecords(t.MaxRecords);
        c.SetGenerateIndex(t.MaxRecords > 0);
        c.SetBoolAsCheckBox(true);
        c.SetTitle(QStringLiteral("a < b"));
        // Rows and columns count from 0 here, so this is NAME of the first row. The low byte is
        // red, hence the #ff0000 expected further down.
        c.OnGetCellFontColor = [](THalvane4*, int recNo, int colNo, const QString&, TColor& color) {
            if (recNo == 0 && colNo == 1)
                color = 0x0000FF;
        };
        // Blanks become underscores, so the case utf16 pages writes utf16_pages01.html and so on.
        const QString base = QString::fromLatin1(t.Name).replace(QLatin1Char(' '), QLatin1Char('_'));
        c.SetFileName(dir.filePath(base + QStringLiteral(".html")));
        c.Execute();
        QStringList pages;
        if (t.MaxRecords > 0) {
            // Rounded up, so a partly filled last page counts; no rows still make one page.
            const int count = t.Rows == 0 ? 1 : (t.Rows + t.MaxRecords - 1) / t.MaxRecords;
            for (int n = 1; n <= count; ++n)
                pages << dir.filePath(QStringLiteral("%1%2.html").arg(base).arg(n, 2, 10, QLatin1Char('0')));
            // The next number must not exist, which would show a page opened after the last row.
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("%1%2.html").arg(base).arg(count + 1, 2, 10, QLatin1Char('0')))));
        }
        // The file name itself goes last: it is the index when there are pages and the single page
        // otherwise. Later checks take the index with last() and page 2 with [1].
        pages << c.FileName();
        for (const QString& p : pages) {
            const QString text = Decode(ReadAll(p), t.Encoding);
            EXPECT_TRUE(text.contains(QStringLiteral("charset=%1\"").arg(THalvane4HTML::CharsetName(t.Encoding)))) << qPrintable(p);
            // The index has no data table, so the column caption is asked of data pages alone.
            if (p != c.FileName() || t.MaxRecords == 0) {
                EXPECT_TRUE(text.contains(QStringLiteral("<td class=\"ThRows\">NAME</td>"))) << qPrintable(p);
                EXPECT_TRUE(text.contains(QStringLiteral("</HTML>\r\n"))) << qPrintable(p);
            }
        }
        // Row 1 has to come out as text, in the colour set by the handler. Its FLAG is false, and
        // with one record a page the plain checkbox on that page can only be its own.
        if (t.Rows > 0) {
            const QString first = Decode(ReadAll(pages.first()), t.Encoding);
            EXPECT_TRUE(first.contains(QStringLiteral(
                "    <td class=\"TrOdd\" align=Left style=\"color: #ff0000\">&lt;script&gt;alert(1)&lt;/script&gt;</td>")))
                << qPrintable(first);
            EXPECT_TRUE(first.contains(QStringLiteral("<Input type=\"checkbox\"/>")));
        }
        // Kept twice: by case name for checks on a certain page, and as one flat list for the
        // parser.
        pagesOf[t.Name] = pages;
        files << pages;
    }

    // A page file that cannot be opened again for the navigation ends the export.
    {
        // 4 rows at 2 a page give lost01 and lost02. Page 1 must be opened again because its Prior
        // link leads to the last page.
        auto ds = MakeNumbered(4);
        THalvane4HTML c;
        c.SetDataSet(ds.get());
        c.SetMaxRecords(2);
        const QString name = dir.filePath(QStringLiteral("lost.html"));
        c.SetFileName(name);
        c.OnExportedRecord = [&](THalvane4*, int recNo) {
            // recNo counts from 0, so this is the fourth row, the second one of page 2.
            if (recNo == 3) {
                // Page 1 is closed by now; a folder takes its place.
                QFile::remove(dir.filePath(QStringLiteral("lost01.html")));
                QDir().mkdir(dir.filePath(QStringLiteral("lost01.html")));
            }
        };
        // Execute has to throw, and the message has to name the page file. Another exception type
        // would leave this handler and fail the test.
        try {
            c.Execute();
            ADD_FAILURE() << "the export reported success";
        } catch (const EHalvaneError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("lost01.html"))) << e.what();
        }
    }
}

} // namespace

// Pages, index, style sheets and templates: golden files, every page read by html5lib.
TEST(HtmlExport, PagesStylesAndDataReadByHtml5lib)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With HARLOCK_KEEP_EXPORTS=1 the folder stays after the run, so the pages can be opened in a
    // browser.
    dir.setAutoRemove(qEnvironmentVariableIntValue("HARLOCK_KEEP_EXPORTS") != 1);
    // Collects the pages of the blocks below for one parser run at the end. Pages from
    // WriteDataPages stay in a list of their own because the check for script elements is made on
    // them.
    QStringList parsed;

    // MaxRecords 2 with 5 rows: three pages and the index.
    {
        // The pages hold 2, 2 and 1 rows; the last one has a single row on purpose.
        auto ds = MakeNumbered(5);
        THalvane4HTML c;
        c.SetDataSet(ds.get());
        c.SetMaxRecords(2);
        c.SetGenerateIndex(true);
        c.SetTitle(QStringLiteral("Rows < 6 & more"));
        c.SetFileName(dir.filePath(QStringLiteral("report.html")));
        c.Execute();
        for (const char* name : {"report01.html", "report02.html", "report03.html", "report.html"}) {
            const QString path = dir.filePath(QLatin1String(name));
            CompareGolden(ReadAll(path), QStringLiteral("html-") + QLatin1String(name));
            parsed << path;
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("report04.html"))));
        const QString page1 = QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("report01.html"))));
        const QString page3 = QString::fromUtf8(ReadAll(dir.filePath(QStringLiteral("report03.html"))));
        // Rows start with TrOdd on every page.
        for (const QString& page : {page1, page3})
            EXPECT_LT(page.indexOf(QStringLiteral("class=\"TrOdd\"")), page.indexOf(QStringLiteral("class=\"TrRows\"")) < 0
                                                                          ? page.size()
                                                                          : page.indexOf(QStringLiteral("class=\"TrRows\"")));
        // Page 3 holds row 5 alone, so the class of the second row must not occur in its cells.
        EXPECT_EQ(page3.count(QStringLiteral("<td class=\"TrRows\"")), 0);
        // Prior from page 1 goes to page 3, Next from page 3 to page 1.
        EXPECT_TRUE(page1.contains(QStringLiteral("<td><a href=\"report03.html\">Prior</a></td>")));
        EXPECT_TRUE(page3.contains(QStringLiteral("<td><a href=\"report01.html\">Next</a></td>")));
        // The page's own number is bold instead of a link, and the navigation stands above and
        // below the table, so it is found twice.
        EXPECT_TRUE(page1.contains(QStringLiteral("<td><b>01</b></td>")));
        EXPECT_EQ(page1.count(QStringLiteral("<td><b>01</b></td>")), 2) << "top and bottom";
    }

    // The style sheet in a file: overwritten or kept.
    struct TCssCase {
        const char* Name;
        bool Overwrite;
        bool Kept;
        THalvaneEncoding Encoding;
    };
    // A sheet already lies at the path in each case. The golden CSS file is written by the first
    // case in update mode, so the UTF-16 case, which reads it, has to come later.
    for (const TCssCase& t : {TCssCase{"overwritten", true, false, enUTF8}, TCssCase{"kept", false, true, enUTF8},
                              TCssCase{"wide", true, false, enUTF16}}) {
        SCOPED_TRACE(t.Name);
        const QString css = dir.filePath(QStringLiteral("%1.css").arg(QLatin1String(t.Name)));
        {
            // The block closes the file before the exporter opens the same path.
            QFile old(css);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old sheet");
        }
        auto ds = MakeNumbered(2);
        THalvane4HTML c;
        c.SetDataSet(ds.get());
        c.SetUsingCSS(THalvane4HTML::usExternal);
        c.SetCSSFileName(css);
        c.SetOverwriteCSSFile(t.Overwrite);
        c.SetHTMLTemplate(THalvane4HTML::htGray);
        c.SetEncoding(t.Encoding);
        c.SetFileName(dir.filePath(QStringLiteral("%1.html").arg(QLatin1String(t.Name))));
        c.Execute();
        const QByteArray sheet = ReadAll(css);
        if (t.Kept) {
            EXPECT_EQ(sheet, QByteArray("old sheet"));
        } else if (t.Encoding == enUTF16) {
            // The sheet in the page's encoding, its byte-order mark first.
            EXPECT_TRUE(sheet.startsWith("\xFF\xFE"));
            // The decoded UTF-16 sheet must equal the UTF-8 golden file, so one golden file serves
            // both encodings.
            EXPECT_EQ(Decode(sheet, enUTF16).toUtf8(), ReadAll(kGolden + QStringLiteral("/html-external.css")));
        } else {
            CompareGolden(sheet, QStringLiteral("html-external.css"));
        }
        const QString page = Decode(ReadAll(c.FileName()), t.Encoding);
        // The page links to the sheet under the name it was given and must not carry a second copy
        // inside.
        EXPECT_TRUE(page.contains(QStringLiteral(" <link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">").arg(css)));
        EXPECT_FALSE(page.contains(QStringLiteral("<Style")));
        parsed << c.FileName();
    }

    // The nine templates' style sheets, and the page with its sheet inside.
    QByteArray sheets;
    // Runs over the enum values by number, so the templates have to stay consecutive from htBW to
    // htSimple.
    for (int t = THalvane4HTML::htBW; t <= THalvane4HTML::htSimple; ++t) {
        auto ds = MakeNumbered(1);
        THalvane4HTML c;
        c.SetDataSet(ds.get());
        c.SetHTMLTemplate(THalvane4HTML::THTMLTemplate(t));
        const QByteArray page = ExportBytes(c);
        // All sheets go into one text, each after its template's number, so a changed order of the
        // templates shows in the golden file as well.
        sheets += QByteArray::number(t) + ":\r\n" + c.StyleSheet().join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
        if (t == THalvane4HTML::htClassic) {
            CompareGolden(page, QStringLiteral("html-internal.html"));
            // The export went to memory and the parser reads files. The file closes at the end of
            // this block, well before python opens it.
            QFile f(dir.filePath(QStringLiteral("internal.html")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(page);
            parsed << f.fileName();
        }
    }
    CompareGolden(sheets, QStringLiteral("html-templates.txt"));

    QStringList files;
    std::map<std::string, QStringList> pagesOf;
    WriteDataPages(dir, files, pagesOf);
    // Failures inside the helpers don't stop this test. Ending here spares a parser run on pages
    // already known to be wrong and keeps the skip below from following a failure.
    if (HasFailure())
        return;

    QString error;
    const auto results = ParseAll(parsed + files, error);
    if (error == QStringLiteral("missing"))
        GTEST_SKIP() << "python3-html5lib is not installed: golden files only";
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    for (const QString& file : parsed + files) {
        SCOPED_TRACE(file.toStdString());
        // at() throws for an unknown key, so the page's presence is asserted first.
        ASSERT_TRUE(results.count(file));
        EXPECT_TRUE(results.at(file).Errors.isEmpty()) << qPrintable(results.at(file).Errors.join(QLatin1Char('\n')));
    }
    // One link for each page in their order and no others. The title appears with its real < and
    // &, so it was escaped in the source and read back whole.
    const TParsed& index = results.at(dir.filePath(QStringLiteral("report.html")));
    EXPECT_EQ(index.Links, (QStringList{"report01.html", "report02.html", "report03.html"}));
    EXPECT_TRUE(index.Text.contains(QStringLiteral("Rows < 6 & more")));
    const TParsed& second = results.at(dir.filePath(QStringLiteral("report02.html")));
    EXPECT_EQ(second.Bold, (QStringList{"02", "02"}));
    // The first navigation bar of the middle page: the index, three links to page 1 and three to
    // page 3, since its neighbours are the first and last page too. Its own number is bold and no
    // link. mid() leaves out the bar below the table.
    EXPECT_EQ(second.Links.mid(0, 7),
              (QStringList{"report.html", "report01.html", "report01.html", "report01.html", "report03.html",
                           "report03.html", "report03.html"}))
        << qPrintable(second.Links.join(QLatin1Char(' ')));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(results.count(file));
        // Row 1 of the data spells out a script element. If it had gone out unescaped, the parser
        // would count it here.
        EXPECT_EQ(results.at(file).Scripts, 0);
    }
    // One record a page, so the entry at 1 is the page of row 2 and the entry at 0 the page with
    // the markup.
    const QStringList& utf16 = pagesOf["utf16 pages"];
    const TParsed& p2 = results.at(utf16[1]);
    // Blanks of the data are no-break spaces.
    EXPECT_TRUE(p2.Text.contains(QStringLiteral("Ёлка\u00a02\u00a0\"q\""))) << qPrintable(p2.Text);
    EXPECT_EQ(p2.Bold, (QStringList{"02", "02"}));
    EXPECT_TRUE(p2.Text.contains(QStringLiteral("First"))) << "the navigation decodes";
    EXPECT_TRUE(p2.Links.contains(QStringLiteral("utf16_pages03.html")));
    const TParsed& p1 = results.at(utf16[0]);
    // The parser resolves the references, so the reader of the page sees the markup as plain text,
    // unchanged.
    EXPECT_TRUE(p1.Text.contains(QStringLiteral("<script>alert(1)</script>")));
    EXPECT_TRUE(p1.Text.contains(QStringLiteral("a < b")));
    // Without rows there is still one page, and the index links to it.
    const TParsed& emptyIndex = results.at(pagesOf["empty with pages"].last());
    EXPECT_EQ(emptyIndex.Links, QStringList{QStringLiteral("empty_with_pages01.html")});
}

TEST(HtmlExport, OptionsShapeTheMarkup)
{
    UseFixedFormatDefaults();
    // Set changes the options of a new exporter; the page must then contain the fragments in
    // Present and none of those in Absent. The sheet is inside the page, so the fragments can be
    // style rules as well as table markup.
    struct TCase {
        const char* Name;
        std::function<void(THalvane4HTML&)> Set;
        QStringList Present;
        QStringList Absent;
    };
    // The first case sets nothing and so pins the defaults: escaped markup, line breaks as br and
    // no wrapping table. With SetInterpretTags(false) markup, ampersands and line breaks pass
    // through unchanged, while blanks still become no-break spaces.
    const TCase cases[] = {
        {"tags interpreted", [](THalvane4HTML&) {},
         // CR LF and a lone LF are line breaks of the page.
         {"&lt;b&gt;x&lt;/b&gt;&#160;&amp;&#160;y<br>z<br>", "class=\"TrOdd\"", "  .TrOdd  {"},
         {"TrBC", "<Table cellspacing=0"}},
        {"tags passed", [](THalvane4HTML& c) { c.SetInterpretTags(false); },
         {"<b>x</b>&#160;&&#160;y\r\nz\n"},
         {"&lt;"}},
        {"a border colour wraps the table",
         [](THalvane4HTML& c) { c.TableOptions().BorderColor = 0x0000FF; },
         {"  .TrBC { background-color: #ff0000 }", "<Table cellspacing=0 cellpadding=0 class=\"TrBC\">",
          "<tr><td>", "</td></tr>"},
         {}},
        {"no font lines",
         [](THalvane4HTML& c) { c.HTMLOptions().DefaultOptions = doFontName | doFontSize; },
         {"  .TrRows {\r\n            background-color: #007aec;\r\n            color: #ffffff;\r\n  }"},
         {"font-family", "font-size"}},
        {"font size and name",
         [](THalvane4HTML& c) {
             // With no bit set both lines are written, taken from TextFont below.
             c.HTMLOptions().DefaultOptions = 0;
             c.HTMLOptions().TextFont = QFont(QStringLiteral("DejaVu Serif"), 9);
         },
         {"         font-family: DejaVu Serif;", "            font-size: 9pt;"},
         {}},
        {"a cell's own font",
         [](THalvane4HTML& c) {
             // Alignment, font and background come in as arguments the handler may change. What it
             // sets for column 1, counted from 0, must turn up as the align attribute and inline
             // style of that cell.
             c.OnGetCellParams = [](THalvane4*, int, int colNo, const QString&, THalvaneColAlign& align, QFont* font,
                                    TColor& background) {
                 if (colNo == 1) {
                     font->setBold(true);
                     font->setPointSize(14);
                     background = 0x00FF00;
                     align = ecaCenter;
                 }
             };
         },
         {"<td class=\"TrOdd\" align=Center style=\"background-color: #00ff00; font-size: 14pt; font-weight: bold; "
          "font-style: normal; text-decoration: none\">"},
         {}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField(QStringLiteral("ID"), ftInteger);
        ds->AddField(QStringLiteral("NAME"), ftString, 60);
        ds->Open();
        // One cell with all that the cases look for: a tag, an ampersand, blanks, a CR LF pair and
        // a lone LF. Being the first row it gets the class TrOdd.
        ds->AppendRecord({QVariant(), 1, QStringLiteral("<b>x</b> & y\r\nz\n")});
        ds->First();
        THalvane4HTML c;
        c.SetDataSet(ds.get());
        // After the data set is assigned and before the export, so handlers and options are in
        // place when the first cell is written.
        t.Set(c);
        const QString page = QString::fromUtf8(ExportBytes(c));
        for (const QString& p : t.Present)
            EXPECT_TRUE(page.contains(p)) << qPrintable(p) << "\n" << qPrintable(page);
        for (const QString& a : t.Absent)
            EXPECT_FALSE(page.contains(a)) << qPrintable(a);
    }

    // A colour changed after a template keeps the template; the style file round trip.
    THalvane4HTML c;
    c.SetHTMLTemplate(THalvane4HTML::htOlive);
    // The colour is changed through the returned reference, not through the template setter, so
    // the template chosen before stays named.
    c.TableOptions().OddRowBgColor = 0x123456;
    EXPECT_EQ(c.HTMLTemplate(), THalvane4HTML::htOlive);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString style = dir.filePath(QStringLiteral("style.ini"));
    c.SaveStyleToFile(style);
    // A new exporter without the olive template: its matching text colour has to come from the
    // file, and so has the odd row colour.
    THalvane4HTML d;
    d.LoadStyleFromFile(style);
    EXPECT_EQ(d.TableOptions().OddRowBgColor, 0x123456);
    EXPECT_EQ(d.HTMLOptions().TextColor, c.HTMLOptions().TextColor);
    // Loading a file that doesn't exist throws nothing and keeps the options loaded before.
    d.LoadStyleFromFile(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_EQ(d.TableOptions().OddRowBgColor, 0x123456);
}
