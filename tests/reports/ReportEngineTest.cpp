// The report engine without a server: documents, expressions, preparation over user
// datasets, prepared pages as streams and composites, and their rendering.
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxRichText.h"
#include "widgets/richedit/RtfConverter.h"
#include "tests/reports/PdfText.h"
#include "widgets/grid/GridPrint.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace harlock;

namespace {

// The open is checked with EXPECT, which records a failure but lets the function go on, so a
// fixture that can't be opened yields an empty array and the caller's own checks still run on it.
// HARLOCK_TEST_DATA_DIR must expand to a string literal, because it is joined with the path at
// compile time.
QByteArray ReadFixture(const QString& name)
{
    QFile file(QStringLiteral(HARLOCK_TEST_DATA_DIR "/reports/engine/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A document the loader refuses throws out of here, so a typing error in a test's XML ends that
// test at the load and not at some later layout check.
void LoadXml(TfrxReport& report, const QString& xml)
{
    report.LoadFromBytes(xml.toUtf8());
}

// A user dataset of rows given as field → value maps, in order.
struct TRows {
    // The callbacks set in the constructor capture this, so an object has to stay where it was
    // built: a copy would carry lambdas that still read the old one. The engine is given the
    // address of DataSet, which is why the tests declare their rows before the engine.
    TfrxUserDataSet DataSet;
    // The callbacks read this vector at each call, so a test may replace it between two
    // preparations and the next one walks the new rows. DataSet.Fields stays as the constructor
    // filled it.
    std::vector<QVariantMap> Rows;
    TRows(const QString& name, std::vector<QVariantMap> rows) : Rows(std::move(rows))
    {
        DataSet.UserName = name;
        // The field list comes from the first row alone, in the sorted key order of QVariantMap: a
        // row of ID and CUSTOMER gives CUSTOMER, ID. Without rows there is nothing to take names
        // from and the list is left alone.
        if (!Rows.empty())
            DataSet.Fields = Rows.front().keys();
        // RecNo counts from 0, so two rows answer false at 0 and 1 and true at 2. The cast keeps
        // the comparison between signed numbers.
        DataSet.OnCheckEOF = [this](bool& eof) { eof = DataSet.RecNo() >= int(Rows.size()); };
        // Past the last row the value is left untouched. A field the row doesn't hold comes back
        // as an invalid QVariant, the same thing the aggregate tests pass for NULL. Field names
        // are matched with their case.
        DataSet.OnGetValue = [this](const QString& field, QVariant& value) {
            if (DataSet.RecNo() < int(Rows.size()))
                value = Rows[size_t(DataSet.RecNo())].value(field);
        };
    }
};

// A detail dataset "Items" of QTY values, the rows of each master row given by its ID.
struct TItems {
    TfrxUserDataSet DataSet;
    // Keyed by the master's ID. A master without details still needs an entry with an empty list,
    // because the lookup uses at(), which throws std::out_of_range for a missing key.
    std::map<int, QList<int>> Items;
    // The details of the master row that was current at the last OnFirst; the end check and the
    // values read only this list.
    QList<int> Current;
    TItems(TRows& orders, std::map<int, QList<int>> items) : Items(std::move(items))
    {
        DataSet.UserName = QStringLiteral("Items");
        DataSet.Fields = {QStringLiteral("QTY")};
        // The master's record number is read at the moment the detail starts, so the master has to
        // stand on its row before the detail is rewound. With the master on ID 1 and items {1, {2,
        // 3}}, Current becomes 2, 3. The lambda holds a reference to orders, which must therefore
        // outlive this object's use.
        DataSet.OnFirst = [this, &orders] {
            Current = Items.at(orders.Rows[size_t(orders.DataSet.RecNo())].value("ID").toInt());
        };
        DataSet.OnCheckEOF = [this](bool& eof) { eof = DataSet.RecNo() >= Current.size(); };
        // There is a single column, so the field name is ignored. QList::value answers 0 for a
        // record number outside the list instead of failing.
        DataSet.OnGetValue = [this](const QString&, QVariant& value) {
            value = qlonglong(Current.value(DataSet.RecNo()));
        };
    }
};

// N starts at 1 while record numbers start at 0, so record 0 is "Row 1" and the last row carries
// the count itself. The layout tests derive their expected positions from this; a count of 0 gives
// no rows.
std::vector<QVariantMap> Numbered(int count)
{
    std::vector<QVariantMap> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({{QStringLiteral("N"), i}, {QStringLiteral("NAME"), QStringLiteral("Row %1").arg(i)}});
    return rows;
}

// The prepared texts of a page with their rectangles, in paint order.
std::vector<std::pair<QString, QRectF>> Texts(const TfrxPreviewPages& pages, int page)
{
    std::vector<std::pair<QString, QRectF>> out;
    // Using at() makes a page number out of range throw, so a test that expects more pages than
    // exist fails there. Lines, shapes and rich texts are passed over, and what is returned are
    // copies that survive the next preparation.
    for (const TfrxPreparedObject& o : pages.Pages.at(size_t(page)).Objects)
        if (o.Kind == TfrxPreparedObject::pkText)
            out.emplace_back(o.Text, o.Rect);
    return out;
}

// Returns the first text in paint order that matches exactly, or nullptr. The pointer leads into
// the pages themselves, so it holds only until those pages are changed or prepared again; callers
// look the text up afresh after each Prepare.
const TfrxPreparedObject* FindText(const TfrxPreviewPages& pages, int page, const QString& text)
{
    for (const TfrxPreparedObject& o : pages.Pages.at(size_t(page)).Objects)
        if (o.Kind == TfrxPreparedObject::pkText && o.Text == text)
            return &o;
    return nullptr;
}

// Only the opening tag: each document that inserts it has to write its own closing TfrxReportPage
// tag. The sheet is 210 by 297 mm with margins of 10 mm, which leaves the 190 mm of width the
// expected column positions are computed from.
const QString sPage = QStringLiteral(
    R"(<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">)");

} // namespace

TEST(ReportDocument, CheckedInDocumentSavesByteIdenticalAndKeepsUnknownParts)
{
    const QByteArray original = ReadFixture(QStringLiteral("Orders.fr3"));
    TfrxReport report;
    report.LoadFromBytes(original);
    // Byte equality is checked before any edit, so it covers the whole file at once: order,
    // spacing, line ends and parts the engine has no class for.
    EXPECT_EQ(report.SaveToBytes(), original);

    EXPECT_TRUE(report.DoublePass());
    EXPECT_EQ(report.ScriptText(), QStringLiteral("begin\r\n  RuvkDatabase_1.Connected:=True;\r\nend."));
    TfrxComponent* unknown = report.FindObject(QStringLiteral("BarCode1"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->ClassName, QStringLiteral("TfrxBarCodeView"));
    EXPECT_EQ(report.Pages().front()->Prop(QStringLiteral("Foreign.Option")), QStringLiteral("kept"));

    // A value set to its default leaves the document; another one is written back.
    TfrxComponent* memo = report.FindObject(QStringLiteral("Memo3"));
    // The last argument is the property's default. haLeft equals it, so the attribute must vanish
    // from the document, whereas WordWrap set to False against a default of True must be written
    // out.
    memo->SetProp(QStringLiteral("HAlign"), QStringLiteral("haLeft"), QStringLiteral("haLeft"));
    memo->SetPropBool(QStringLiteral("WordWrap"), false, true);
    // The saved bytes are read into a fresh report, so the checks below see what was written and
    // not what the first report still holds in memory.
    TfrxReport again;
    again.LoadFromBytes(report.SaveToBytes());
    TfrxComponent* reread = again.FindObject(QStringLiteral("Memo3"));
    EXPECT_FALSE(reread->HasProp(QStringLiteral("HAlign")));
    EXPECT_EQ(reread->Prop(QStringLiteral("WordWrap")), QStringLiteral("False"));
    EXPECT_NE(again.FindObject(QStringLiteral("BarCode1")), nullptr);
    EXPECT_EQ(again.Root().FindObjects(QStringLiteral("Nested")).size(), 1u);
}

TEST(ReportDocument, RefusedDocumentsKeepTheLoadedOne)
{
    // With the root counted, this one is MaxDepth + 2 elements deep and the one below exactly
    // MaxDepth. Were the limit 3, the refused document would have the root and four nested
    // elements, the accepted one the root and two.
    QByteArray deep = "<TfrxReport>";
    for (int i = 0; i < TfrxReport::MaxDepth + 1; ++i)
        deep += "<a>";
    for (int i = 0; i < TfrxReport::MaxDepth + 1; ++i)
        deep += "</a>";
    deep += "</TfrxReport>";
    QByteArray nestedAtLimit = "<TfrxReport>";
    for (int i = 0; i < TfrxReport::MaxDepth - 1; ++i)
        nestedAtLimit += "<a>";
    for (int i = 0; i < TfrxReport::MaxDepth - 1; ++i)
        nestedAtLimit += "</a>";
    nestedAtLimit += "</TfrxReport>";
    const QByteArray original = ReadFixture(QStringLiteral("Orders.fr3"));

    // Loads tells whether the bytes must be accepted. The refused ones cover entity declarations
    // of both kinds, undeclared entities, broken or foreign XML and excess depth; plain character
    // references and the built-in &lt; have to keep working.
    const struct {
        const char* Case;
        QByteArray Bytes;
        bool Loads;
    } cases[] = {
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE TfrxReport [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
         "<TfrxReport><TfrxReportPage Name=\"&x;\"/></TfrxReport>",
         false},
        {"internal entity", "<!DOCTYPE r [<!ENTITY a \"aaaa\">]><TfrxReport A=\"&a;\"/>", false},
        {"undeclared entity", "<TfrxReport A=\"&nope;\"/>", false},
        {"cut in the middle", original.left(original.size() / 2), false},
        {"nested too deep", deep, false},
        {"nested up to the limit", nestedAtLimit, true},
        {"another root", "<Report/>", false},
        {"empty", "", false},
        {"character references", "<TfrxReport A=\"&#65;&lt;&#x42;\"/>", true},
    };
    for (const auto& c : cases) {
        TfrxReport report;
        // Each case begins with a good document in place, so that after a refusal there is
        // something to compare. A loader that replaced its tree while still parsing would fail the
        // byte comparison below.
        report.LoadFromBytes(original);
        if (c.Loads) {
            // An accepted document replaces the fixture, so the comparison with the original bytes
            // doesn't apply and the loop moves on.
            EXPECT_NO_THROW(report.LoadFromBytes(c.Bytes)) << c.Case;
            continue;
        }
        EXPECT_THROW(report.LoadFromBytes(c.Bytes), EfrxLoadError) << c.Case;
        EXPECT_EQ(report.SaveToBytes(), original) << c.Case;
    }
}

namespace {

// Answers the expression tests with fixed values. Both lookups report through found whether the
// name exists, separately from the value, so an existing field without a value can be told from an
// unknown name.
struct TContext : TfrxExpressionContext {
    QVariant FieldValue(const QString& dataSet, const QString& field, bool& found) override
    {
        // The dataset name matches in any case, the field name only as written. EMPTY is found and
        // yet falls through to an invalid value, which prints as nothing. For another dataset such
        // as Other the value 7 is still returned for N, but found is false, and the evaluation
        // must go by found and raise an error.
        found = dataSet.compare(QLatin1String("Query"), Qt::CaseInsensitive) == 0
                && (field == QLatin1String("NAME") || field == QLatin1String("N") || field == QLatin1String("EMPTY"));
        if (field == QLatin1String("NAME"))
            return QStringLiteral("O'Brien");
        if (field == QLatin1String("N"))
            return qlonglong(7);
        return {};
    }
    QVariant Variable(const QString& name, bool& found) override
    {
        // Set in advance and taken back at the end, so each early return counts as found.
        // PRINT_FIELDS returns false as its value while being found, which keeps a false answer
        // apart from a missing name.
        found = true;
        if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
            return qlonglong(2);
        if (name.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
            return qlonglong(4);
        if (name == QLatin1String("PRINT_FIELDS"))
            return false;
        if (name == QLatin1String("Report Title"))
            return QStringLiteral("Sales");
        found = false;
        return {};
    }
    // A fixed moment, so that Date and Time in the cases below have constant results: 09.03.2026
    // and 14:05:06.
    QDateTime Now() override { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6)); }
};

} // namespace

TEST(ReportExpression, EvaluatesAndReportsErrors)
{
    // Several cases tell two readings apart. "1 = 1 or 1 = 2 and 1 = 2" is True only if "and"
    // binds tighter; read from the left it would be False. "2 * 9 mod 5" is 18 mod 5 = 3, where
    // grouping from the right would give 8. "-7 mod 3" keeps the dividend's sign. "30.00 * 1.1"
    // adds the scales 2 and 1 and so shows 33.000. Integers that leave 64 bits go on as floating
    // point.
    const struct {
        const char* Text;
        const char* Result; // nullptr: an error
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 div 2", "3"},
        {"-7 mod 3", "-1"},
        {"7 / 2", "3.5"},
        {"1 - -1", "2"},
        // Operators of one level join from the left.
        {"10 - 2 - 3", "5"},
        {"100 div 10 div 3", "3"},
        {"2 * 9 mod 5", "3"},
        {"1 = 1 or 1 = 2 and 1 = 2", "True"},
        {"9223372036854775807 + 1", "9.22337203685478e+18"},
        {"'a' + 'b'", "ab"},
        {"'it''s'", "it's"},
        {"'n=' + 7", "n=7"},
        {"Query.\"NAME\"", "O'Brien"},
        {"<Query.\"N\"> * 2", "14"},
        {"Query.N + 1", "8"},
        {"Query.\"EMPTY\"", ""},
        {"<Line#> MOD 2 = 0", "True"},
        {"<line#> mod 2 = 1", "False"},
        {"Page# + 1", "3"},
        {"<PRINT_FIELDS>", "False"},
        {"not <PRINT_FIELDS> and (1 < 2)", "True"},
        {"<Report Title>", "Sales"},
        {"1 <> 1 or 2 >= 2", "True"},
        {"'abc' < 'abd'", "True"},
        {"'10' = 10", "True"},
        {"'10' < '9'", "True"},
        {"Query.\"EMPTY\" = Query.\"EMPTY\"", "True"},
        {"Date", "09.03.2026"},
        {"Time", "14:05:06"},
        {"True and not False", "True"},
        {"1.5e2", "150"},
        // Literals with a point keep their digits as the server's NUMERIC literals do.
        {"30.00 * 1.1", "33.000"},
        {"0.1 + 0.2", "0.3"},
        {"0.1 + 0.2 = 0.3", "True"},
        {"1.10", "1.10"},
        {"10 - 0.25", "9.75"},
        {"-0.5 * 3", "-1.5"},
        {"Query.N * 1.5", "10.5"},
        {"1.5 / 2", "0.75"},
        {"0.000000000000000000001 + 1", "1"},
        {"-(-9223372036854775807 - 1)", "9.22337203685478e+18"},
        {"1 +", nullptr},
        {"(1 + 2", nullptr},
        {"'open", nullptr},
        {"1 2", nullptr},
        {"<Query.\"N\"", nullptr},
        {"Query.\"N", nullptr},
        {"Unknown + 1", nullptr},
        {"Other.\"N\"", nullptr},
        {"1 / 0", nullptr},
        {"5 mod 0", nullptr},
        {"'a' * 2", nullptr},
        {"#", nullptr},
    };
    TContext context;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        if (!c.Result) {
            // Parsing and evaluation stand in one expression because the errors come from both:
            // "(1 + 2" already fails in the constructor, while "1 / 0" can only fail when it is
            // evaluated.
            EXPECT_THROW(TfrxExpression(text).Evaluate(context), EfrxExpressionError) << c.Text;
            continue;
        }
        // An exception is turned into a failure that names its expression, and the remaining cases
        // still run; let through, it would end the test at the first one.
        try {
            EXPECT_EQ(frxValueText(TfrxExpression(text).Evaluate(context)), QString::fromUtf8(c.Result)) << c.Text;
        } catch (const Exception& e) {
            ADD_FAILURE() << c.Text << ": " << e.what();
        }
    }
    // Deep nesting is refused rather than exhausting the stack.
    EXPECT_THROW(TfrxExpression(QString(5000, QLatin1Char('(')) + QLatin1Char('1')), EfrxExpressionError);
    // Prefix operators nest just as brackets do, so they need the same limit. No Evaluate is
    // called: the refusal has to come while parsing.
    EXPECT_THROW(TfrxExpression(QStringLiteral("not ").repeated(5000) + QLatin1Char('1')), EfrxExpressionError);
    // Long flat chains evaluate and are freed without a call per operator.
    const struct {
        // In the first chain, 1 plus 29999 further ones gives 30000. In the second, multiplying by
        // 1 and subtracting 0 leaves 2 however often it is repeated. The "or" chain has its only
        // True at the very end, so the whole chain counts. In the last one each bracket is worth 3
        // and is appended to the text as a digit, giving an "a" followed by 10000 threes.
        QString Text;
        std::string Result;
    } chains[] = {
        {QStringLiteral("1") + QStringLiteral(" + 1").repeated(29999), "30000"},
        {QStringLiteral("2") + QStringLiteral(" * 1 - 0").repeated(20000), "2"},
        {QStringLiteral("False") + QStringLiteral(" or False").repeated(29998) + QStringLiteral(" or True"), "True"},
        {QStringLiteral("1 = 1") + QStringLiteral(" and 2 > 1").repeated(30000), "True"},
        {QStringLiteral("'a'") + QStringLiteral(" + (1 + 1 + 1)").repeated(10000), "a" + std::string(10000, '3')},
    };
    for (const auto& c : chains)
        EXPECT_EQ(frxValueText(TfrxExpression(c.Text).Evaluate(context)).toStdString(), c.Result)
            << c.Text.left(40).toStdString();
}

// Dates, times and timestamps show as dd.MM.yyyy, HH:mm:ss and both, exactly as the C
// locale writes those formats, out-of-range years and invalid values included.
TEST(ReportExpression, DatesAndTimesShowAsTheCLocaleWritesThem)
{
    // Qt's own formatting in the C locale serves as the reference, so the loops below need no
    // expected texts written out. The three literal checks that follow tie that reference down to
    // concrete strings.
    const QLocale c = QLocale::c();
    const QString dateFormat = QStringLiteral("dd.MM.yyyy"),
                  timeFormat = QStringLiteral("HH:mm:ss");
    const QString stampFormat = dateFormat + QLatin1Char(' ') + timeFormat;
    // The 870 milliseconds are dropped and don't round the seconds up: 9.870 s shows as 09.
    EXPECT_EQ(frxValueText(QDateTime(QDate(2027, 1, 2), QTime(13, 5, 9, 870))),
              QStringLiteral("02.01.2027 13:05:09"));
    EXPECT_EQ(frxValueText(QDate(7, 3, 4)), QStringLiteral("04.03.0007"));
    EXPECT_EQ(frxValueText(QTime(0, 0, 0)), QStringLiteral("00:00:00"));
    // The years are chosen for their width: 1 and 999 need padding to four digits, 10000 needs
    // five, and -44 has a sign. The last entry is an invalid date.
    const QDate dates[] = {
        QDate(1, 1, 1),      QDate(999, 12, 31), QDate(2027, 1, 2), QDate(2024, 2, 29),
        QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-44, 3, 15), QDate()};
    const QTime times[] = {QTime(0, 0, 0), QTime(9, 8, 7, 6), QTime(23, 59, 59, 999), QTime()};
    for (const QDate& d : dates) {
        EXPECT_EQ(frxValueText(d), c.toString(d, dateFormat)) << d.toString().toStdString();
        for (const QTime& t : times) {
            // Each pair is built once in local time and once in UTC. Both must show the clock time
            // they were given, so the text may neither convert between zones nor name one.
            for (const QDateTime& at : {QDateTime(d, t), QDateTime(d, t, Qt::UTC)})
                EXPECT_EQ(frxValueText(at), c.toString(at, stampFormat))
                    << at.toString().toStdString();
        }
    }
    for (const QTime& t : times)
        EXPECT_EQ(frxValueText(t), c.toString(t, timeFormat)) << t.toString().toStdString();
    EXPECT_EQ(frxValueText(QDateTime()), c.toString(QDateTime(), stampFormat));
}

TEST(ReportExpression, MemoTextsExpandTheirBrackets)
{
    // A bracket or " #" within a quoted string is part of that string: "['a #n' + 'b']" yields "a
    // #nb". The # of Page# starts no format because no blank stands before it. A boolean format
    // lists its false text first, so with Page# at 2 "#bno,yes" gives yes for "= 2" and no for "=
    // 3". A numeric format leaves texts such as O'Brien alone, and an unknown kind letter is an
    // error.
    const struct {
        const char* Text;
        const char* Result;
    } cases[] = {
        {"page [page#] from [Page# + 1]", "page 2 from 3"},
        {"[Query.\"NAME\"] has [Query.\"N\"]", "O'Brien has 7"},
        {"['[' + ']']", "[]"},
        {"[(1 + [2])]", nullptr},
        {"no brackets", "no brackets"},
        {"open [1 + 2", nullptr},
        // A format of the expression's own after " #" and the kind's letter.
        {"[Query.\"N\" #n%2.2f] EUR", "7.00 EUR"},
        {"[<Query.\"N\"> * 1000 #n%2.2n]", "7,000.00"},
        {"[Query.N * 1.1 #N#,##0.000]", "7.700"},
        {"[Date #ddd.mm.yyyy]", "09.03.2026"},
        {"[Page# = 2 #bno,yes] [Page# = 3 #bno,yes]", "yes no"},
        {"[Page# #n%.1f] of [Page#]", "2.0 of 2"},
        {"['a #n' + 'b']", "a #nb"},
        {"[Query.\"NAME\" #n%2.2f]", "O'Brien"},
        {"[1 #x]", nullptr},
    };
    TContext context;
    for (const auto& c : cases) {
        if (!c.Result) {
            EXPECT_THROW(TfrxTextTemplate(QString::fromUtf8(c.Text)).Expand(context), EfrxExpressionError) << c.Text;
            continue;
        }
        EXPECT_EQ(TfrxTextTemplate(QString::fromUtf8(c.Text)).Expand(context), QString::fromUtf8(c.Result)) << c.Text;
    }
    // The memo's format applies where the expression has none; its separators apply to both.
    TfrxDisplayFormat memo;
    // The first expression takes the memo's %2.1f and gives 7,0. The second brings its own %2.3f
    // and gives 7,000, where the comma is still the memo's decimal separator and not a thousands
    // mark.
    memo.Kind = TfrxDisplayFormat::fkNumeric;
    memo.FormatStr = QStringLiteral("%2.1f");
    memo.DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(TfrxTextTemplate(QStringLiteral("[Query.N] [Query.N #n%2.3f]")).Expand(context, memo),
              QStringLiteral("7,0 7,000"));
    // Hidden zeros: numbers that are zero, of any type and through any format, show as
    // nothing; texts and truth values stay.
    TfrxDisplayFormat hiding;
    // No format is set here, so the case with "#n%2.2f" shows that the zero is recognised through
    // an expression's own format too: 7 - 7 would otherwise print as 0.00. The text around a
    // hidden number stays, so "a[0]b" becomes "ab".
    hiding.HideZeros = true;
    EXPECT_EQ(TfrxTextTemplate(
                  QStringLiteral(
                      "a[0]b [0.00]|[Query.N - 7 #n%2.2f]|[0.0e0]|['0']|[False]|[Query.N]|[0.01]"))
                  .Expand(context, hiding),
              QStringLiteral("ab |||0|False|7|0.01"));
    EXPECT_EQ(TfrxTextTemplate(QStringLiteral("[0]")).Expand(context), QStringLiteral("0"));
}

TEST(ReportLayout, TitleOnceHeadersFootersOnEveryPageSummaryLast)
{
    // The page count is known on the first page, also without DoublePass: a text that prints
    // it makes the report two-pass.
    for (const char* pass : {R"( EngineOptions.DoublePass="True")", ""}) {
    SCOPED_TRACE(pass);
    TfrxReport report;
    // The page header comes before the title in the document, but the title has the smaller Top
    // and must print first. Each row band also carries a bar code view, a class the document test
    // treats as unknown, so the layout has to get past it. Both insertions go through one arg
    // call, which keeps inserted text from being searched for further markers.
    LoadXml(report, QStringLiteral(R"(<TfrxReport%2>%1
  <TfrxPageHeader Name="PH" Top="20" Height="20"><TfrxMemoView Name="H" Width="200" Height="20" Text="Header"/></TfrxPageHeader>
  <TfrxReportTitle Name="T" Top="0" Height="30"><TfrxMemoView Name="TM" Width="200" Height="20" Text="Title"/></TfrxReportTitle>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="Rows"><TfrxMemoView Name="R" Width="200" Height="20" Text="[Rows.&quot;NAME&quot;]"/><TfrxBarCodeView Name="B" Width="20" Height="20"/></TfrxMasterData>
  <TfrxReportSummary Name="S" Top="100" Height="20"><TfrxMemoView Name="SM" Width="200" Height="20" Text="Summary"/></TfrxReportSummary>
  <TfrxPageFooter Name="PF" Top="120" Height="20"><TfrxMemoView Name="F" Left="100" Height="20" AutoWidth="True" Align="baRight" Text="page [page#] from [totalpages]"/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)")
                           .arg(sPage, QString::fromUtf8(pass)));
    TRows rows(QStringLiteral("Rows"), Numbered(120));
    TfrxEngine engine(report);
    engine.AddDataSet(&rows.DataSet);
    ASSERT_TRUE(engine.Prepare());
    const TfrxPreviewPages& pages = engine.PreviewPages();
    ASSERT_GE(pages.Count(), 2);
    // The page footer is expected to end on the bottom margin of each sheet, the last one
    // included, where the rows stop earlier.
    const double paperHeight = 297 * frxMmToPx, bottom = paperHeight - 10 * frxMmToPx;
    QStringList rowsSeen;
    for (int p = 0; p < pages.Count(); ++p) {
        // The checks by position rely on paint order: the title or the header comes first and the
        // page footer last, hence texts[0] and back().
        const auto texts = Texts(pages, p);
        ASSERT_FALSE(texts.empty());
        // Title then header on the first sheet; header first on the others.
        if (p == 0) {
            EXPECT_EQ(texts[0].first, QStringLiteral("Title"));
            EXPECT_EQ(texts[1].first, QStringLiteral("Header"));
            EXPECT_LT(texts[0].second.top(), texts[1].second.top());
        } else {
            EXPECT_EQ(texts[0].first, QStringLiteral("Header"));
        }
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](auto& t) { return t.first == QLatin1String("Title"); }),
                  p == 0 ? 1 : 0);
        const auto& footer = texts.back();
        // Page# counts from 1 while the loop's page index counts from 0. The total has to be right
        // on the first sheet already, although the rows that determine it come later.
        EXPECT_EQ(footer.first, QStringLiteral("page %1 from %2").arg(p + 1).arg(pages.Count()));
        EXPECT_NEAR(footer.second.bottom(), bottom, 0.01);
        // Right-aligned in the band, sized to its text.
        EXPECT_NEAR(footer.second.right(), (210 - 10) * frxMmToPx, 0.01);
        EXPECT_LT(footer.second.width(), 200);
        for (const auto& [text, rect] : texts) {
            if (text.startsWith(QLatin1String("Row ")))
                rowsSeen << text;
            EXPECT_LE(rect.bottom(), bottom + 0.01) << text.toStdString();
            // Rows stay above the footer band.
            if (text.startsWith(QLatin1String("Row "))) {
                // The footer band is 20 high, so the last row on a sheet must end at least 20
                // above the margin. The page break therefore has to reserve the footer's height
                // before it places a row.
                EXPECT_LE(rect.bottom(), bottom - 20 + 0.01);
            }
        }
        const bool hasSummary = FindText(pages, p, QStringLiteral("Summary")) != nullptr;
        EXPECT_EQ(hasSummary, p == pages.Count() - 1);
    }
    // Gathered over all the sheets, the count shows that no row was lost or printed twice where a
    // page broke.
    EXPECT_EQ(rowsSeen.size(), 120);
    EXPECT_EQ(rowsSeen.front(), QStringLiteral("Row 1"));
    EXPECT_EQ(rowsSeen.back(), QStringLiteral("Row 120"));
    const auto last = Texts(pages, pages.Count() - 1);
    const auto summary = std::find_if(last.begin(), last.end(), [](auto& t) { return t.first == QLatin1String("Summary"); });
    const auto row120 = std::find_if(last.begin(), last.end(), [](auto& t) { return t.first == QLatin1String("Row 120"); });
    ASSERT_NE(summary, last.end());
    ASSERT_NE(row120, last.end());
    EXPECT_GT(summary->second.top(), row120->second.top());
    }
}

TEST(ReportLayout, GroupsBreakWithFootersAndDetailsFollowTheirMaster)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxGroupHeader Name="GH" Top="20" Height="20" Condition="Orders.&quot;CUSTOMER&quot;"><TfrxMemoView Name="GHM" Width="200" Height="20" Text="Customer [Orders.&quot;CUSTOMER&quot;]"/></TfrxGroupHeader>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="Orders"><TfrxMemoView Name="M" Width="200" Height="20" Text="Order [Orders.&quot;ID&quot;]"/></TfrxMasterData>
  <TfrxDetailData Name="DD" Top="100" Height="20" DataSet="Items"><TfrxMemoView Name="D" Left="20" Width="200" Height="20" Text="Item [Items.&quot;ITEM&quot;] #[Line#]"/></TfrxDetailData>
  <TfrxGroupFooter Name="GF" Top="140" Height="20"><TfrxMemoView Name="GFM" Width="200" Height="20" Text="End of [Orders.&quot;CUSTOMER&quot;] after [&lt;Orders.&quot;ID&quot;&gt;]"/></TfrxGroupFooter>
</TfrxReportPage></TfrxReport>)")
                           .arg(sPage));
    // The rows come sorted by customer, because a group ends when its condition's value changes
    // from one row to the next. That Ann's group is over shows only once order 3 is current, yet
    // its footer must print order 2, so the footer has to be evaluated against the row before the
    // break.
    TRows orders(QStringLiteral("Orders"),
                 {{{"ID", 1}, {"CUSTOMER", "Ann"}}, {{"ID", 2}, {"CUSTOMER", "Ann"}}, {{"ID", 3}, {"CUSTOMER", "Bob"}}});
    // Order 2 has an empty list: it prints its own line and no item, and the run goes straight on
    // to the group footer. Line# starts again with each master row, which makes Bob's single item
    // #1.
    const std::map<int, QStringList> items = {{1, {"a", "b"}}, {2, {}}, {3, {"c"}}};
    QStringList current;
    TfrxUserDataSet detail;
    detail.UserName = QStringLiteral("Items");
    // The same scheme as TItems, with text values: starting the detail fetches the list of
    // whichever order is current at that moment.
    detail.OnFirst = [&] { current = items.at(orders.Rows[size_t(orders.DataSet.RecNo())].value("ID").toInt()); };
    detail.OnCheckEOF = [&](bool& eof) { eof = detail.RecNo() >= current.size(); };
    detail.OnGetValue = [&](const QString&, QVariant& value) { value = current.value(detail.RecNo()); };
    TfrxEngine engine(report);
    engine.AddDataSet(&orders.DataSet);
    engine.AddDataSet(&detail);
    ASSERT_TRUE(engine.Prepare());
    QStringList seen;
    for (const auto& [text, rect] : Texts(engine.PreviewPages(), 0))
        seen << text;
    // A group's footer shows its own group's last row.
    EXPECT_EQ(seen, QStringList({"Customer Ann", "Order 1", "Item a #1", "Item b #2", "Order 2", "End of Ann after 2",
                                 "Customer Bob", "Order 3", "Item c #1", "End of Bob after 3"}));
    // Bands stack in print order without overlapping.
    const auto texts = Texts(engine.PreviewPages(), 0);
    // Compares each text with the one before it, hence the start at 1. The small tolerance absorbs
    // rounding of the summed band heights.
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_GE(texts[i].second.top(), texts[i - 1].second.bottom() - 0.01);
    // A memo's Left is measured from the band's edge, so the page margin is added to the 20 of the
    // item memo.
    EXPECT_DOUBLE_EQ(FindText(engine.PreviewPages(), 0, QStringLiteral("Item a #1"))->Rect.left(), 10 * frxMmToPx + 20);
}

// Decimals keep their scale through sums, differences, products, signs, MIN and MAX (the
// filtered and NULL rows left out), and a sum too wide for 64 bits goes on as a number.
TEST(ReportLayout, DecimalAggregatesKeepTheirScale)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxMasterData Name="MD" Top="20" Height="20" DataSet="Orders" Filter="&lt;Orders.&quot;AMOUNT&quot;&gt; &gt; 0.1"><TfrxMemoView Name="M" Width="300" Height="20" Text="[Orders.&quot;AMOUNT&quot;] [Orders.&quot;AMOUNT&quot; * 3 - 1] [-Orders.&quot;AMOUNT&quot;]"/></TfrxMasterData>
  <TfrxReportSummary Name="RS" Top="60" Height="20"><TfrxMemoView Name="RSM" Width="400" Height="20" Text="sum [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;)] min [MIN(&lt;Orders.&quot;AMOUNT&quot;&gt;)] max [MAX(&lt;Orders.&quot;AMOUNT&quot;&gt;)] big [SUM(&lt;Orders.&quot;BIG&quot;&gt;)]"/></TfrxReportSummary>
</TfrxReportPage></TfrxReport>)")
                        .arg(sPage));
    // Builds a decimal that keeps the scale of its text: "10.10" has two places and must print
    // with both, where a floating point value would show 10.1.
    const auto dec = [](const char* text) {
        return QVariant::fromValue(TDecimal::FromString(QString::fromLatin1(text)));
    };
    // The filter wants more than 0.1, so the row with exactly 0.10 drops out, and so does the NULL
    // row. From the other two, 10.10 * 3 - 1 = 29.30 and 10.10 + 20.20 = 30.30. Each BIG value
    // counted in hundredths is 9e18 and still fits 64 bits, while their sum of 1.8e19 does not, so
    // it carries on as the number 1.8e+17.
    TRows orders(QStringLiteral("Orders"),
                 {{{"AMOUNT", dec("10.10")}, {"BIG", dec("90000000000000000.00")}},
                  {{"AMOUNT", dec("0.10")}, {"BIG", dec("1.00")}},
                  {{"AMOUNT", dec("20.20")}, {"BIG", dec("90000000000000000.00")}},
                  {{"AMOUNT", QVariant()}, {"BIG", QVariant()}}});
    TfrxEngine engine(report);
    engine.AddDataSet(&orders.DataSet);
    ASSERT_TRUE(engine.Prepare());
    EXPECT_EQ(engine.PreviewPages().PageTexts(0),
              QStringList({"10.10 29.30 -10.10", "20.20 59.60 -20.20",
                           "sum 30.30 min 10.10 max 20.20 big 1.8e+17"}));
}

// Aggregates gather the rows their data band prints: a group footer's start again with
// each group, a detail footer's with each master row, the summary's and a running total's
// go over the whole report; filtered rows and NULLs are left out.
TEST(ReportLayout, AggregatesSumTheirGroupsDetailsAndTheWholeReport)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxGroupHeader Name="GH" Top="20" Height="20" Condition="Orders.&quot;CUSTOMER&quot;"><TfrxMemoView Name="GHM" Width="200" Height="20" Text="[Orders.&quot;CUSTOMER&quot;]"/></TfrxGroupHeader>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="Orders" Filter="&lt;Orders.&quot;ID&quot;&gt; &lt;&gt; 4"><TfrxMemoView Name="M" Width="300" Height="20" Text="Order [Orders.&quot;ID&quot;] running [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;, MD, 2)]"/></TfrxMasterData>
  <TfrxDetailData Name="DD" Top="100" Height="20" DataSet="Items"><TfrxMemoView Name="D" Width="200" Height="20" Text="Item [Items.&quot;QTY&quot;]"/></TfrxDetailData>
  <TfrxFooter Name="DF" Top="140" Height="20"><TfrxMemoView Name="DFM" Width="300" Height="20" Text="Items [COUNT()] qty [SUM(Items.&quot;QTY&quot;)]"/></TfrxFooter>
  <TfrxGroupFooter Name="GF" Top="180" Height="20"><TfrxMemoView Name="GFM" Width="400" Height="20" Text="[Orders.&quot;CUSTOMER&quot;] sum [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;,MD)] n [COUNT(MD)] avg [AVG(&lt;Orders.&quot;AMOUNT&quot;&gt;)] min [MIN(&lt;Orders.&quot;AMOUNT&quot;&gt;)] max [max(&lt;Orders.&quot;AMOUNT&quot;&gt;)]"/></TfrxGroupFooter>
  <TfrxReportSummary Name="RS" Top="220" Height="20"><TfrxMemoView Name="RSM" Width="400" Height="20" Text="Total [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt; * 2) / 2] of [COUNT(MD)] orders, [SUM(&lt;Items.&quot;QTY&quot;&gt;, DD)] items"/></TfrxReportSummary>
</TfrxReportPage></TfrxReport>)")
                        .arg(sPage));
    // Order 4 is filtered out; order 5's amount is NULL.
    TRows orders(QStringLiteral("Orders"),
                 {{{"ID", 1}, {"CUSTOMER", "Ann"}, {"AMOUNT", 12.5}},
                  {{"ID", 2}, {"CUSTOMER", "Ann"}, {"AMOUNT", 100.25}},
                  {{"ID", 4}, {"CUSTOMER", "Ann"}, {"AMOUNT", 1000}},
                  {{"ID", 3}, {"CUSTOMER", "Bob"}, {"AMOUNT", 7}},
                  {{"ID", 5}, {"CUSTOMER", "Bob"}, {"AMOUNT", QVariant()}}});
    // Ann's sum is 12.5 + 100.25 = 112.75, and half of it is the average 56.375. Bob has two rows
    // but one amount: COUNT(MD) says 2 while AVG divides 7 by 1. Order 4 is filtered out together
    // with its item of 9, so the items come to 5 + 5 + 3 = 13. Order 2 has no items and prints no
    // detail footer either.
    TItems detail(orders, {{1, {2, 3}}, {2, {}}, {3, {5}}, {4, {9}}, {5, {1, 1, 1}}});
    TfrxEngine engine(report);
    engine.AddDataSet(&orders.DataSet);
    engine.AddDataSet(&detail.DataSet);
    ASSERT_TRUE(engine.Prepare());
    // The running total, flag 2, is not reset at the group break: it goes 12.5, 112.75, then
    // 119.75 at Bob's first order and the same again for his order without an amount.
    EXPECT_EQ(
        engine.PreviewPages().PageTexts(0),
        QStringList({"Ann", "Order 1 running 12.5", "Item 2", "Item 3", "Items 2 qty 5",
                     "Order 2 running 112.75", "Ann sum 112.75 n 2 avg 56.375 min 12.5 max 100.25",
                     "Bob", "Order 3 running 119.75", "Item 5", "Items 1 qty 5",
                     "Order 5 running 119.75", "Item 1", "Item 1", "Item 1", "Items 3 qty 3",
                     "Bob sum 7 n 2 avg 7 min 7 max 7", "Total 119.75 of 4 orders, 13 items"}));
    // A second preparation starts from nothing.
    ASSERT_TRUE(engine.Prepare());
    EXPECT_TRUE(
        FindText(engine.PreviewPages(), 0, QStringLiteral("Total 119.75 of 4 orders, 13 items")));
}

// Bands that print before their rows show the total of those rows, taken from a first
// pass: a group header its group's (the inner one its inner group's), a detail header its
// master row's details, the title the whole report's; a running total and the footers go
// on as in one pass, and a header's filter and highlight see the same totals.
TEST(ReportLayout, HeadersShowTheTotalsOfTheRowsBelowThem)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxReportTitle Name="RT" Top="0" Height="20"><TfrxMemoView Name="RTM" Width="400" Height="20" Text="All [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;, MD)] in [COUNT(MD)]"/></TfrxReportTitle>
  <TfrxGroupHeader Name="GH" Top="20" Height="20" Condition="Orders.&quot;CUSTOMER&quot;"><TfrxMemoView Name="GHM" Width="400" Height="20" Text="[Orders.&quot;CUSTOMER&quot;] [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;, MD)] of [COUNT(MD)] max [MAX(&lt;Orders.&quot;AMOUNT&quot;&gt;, MD)] so far [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;, MD, 2)]" Highlight.Condition="SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;, MD) &gt; 100" Highlight.Font.Style="1"/></TfrxGroupHeader>
  <TfrxGroupHeader Name="GH2" Top="40" Height="20" Condition="Orders.&quot;YEAR&quot;" Filter="COUNT(MD) &gt; 1"><TfrxMemoView Name="GH2M" Width="400" Height="20" Text="- [Orders.&quot;YEAR&quot;]: [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;, MD)]"/></TfrxGroupHeader>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="Orders"><TfrxMemoView Name="M" Width="300" Height="20" Text="Order [Orders.&quot;ID&quot;]"/></TfrxMasterData>
  <TfrxHeader Name="DH" Top="80" Height="20"><TfrxMemoView Name="DHM" Width="300" Height="20" Text="[COUNT(DD)] items, [SUM(&lt;Items.&quot;QTY&quot;&gt;, DD)] pieces"/></TfrxHeader>
  <TfrxDetailData Name="DD" Top="100" Height="20" DataSet="Items"><TfrxMemoView Name="D" Width="200" Height="20" Text="Item [Items.&quot;QTY&quot;]"/></TfrxDetailData>
  <TfrxGroupFooter Name="GF2" Top="140" Height="20"/>
  <TfrxGroupFooter Name="GF" Top="160" Height="20"><TfrxMemoView Name="GFM" Width="400" Height="20" Text="[Orders.&quot;CUSTOMER&quot;] total [SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;, MD)]"/></TfrxGroupFooter>
</TfrxReportPage></TfrxReport>)")
                        .arg(sPage));
    const auto dec = [](const char* text) {
        return QVariant::fromValue(TDecimal::FromString(QString::fromLatin1(text)));
    };
    // Ann's rows give 12.50 + 100.25 + 0.25 = 113.00 and Bob's 7.00 brings the report to 120.00.
    // The inner header prints for groups of more than one row only: 2025 has one and is left out,
    // Ann's 2026 has two and shows 100.50, and Bob's 2026 has one again. Although YEAR is the same
    // for orders 3 and 4, the customer's change begins a new inner group.
    TRows orders(QStringLiteral("Orders"),
                 {{{"ID", 1}, {"CUSTOMER", "Ann"}, {"YEAR", 2025}, {"AMOUNT", dec("12.50")}},
                  {{"ID", 2}, {"CUSTOMER", "Ann"}, {"YEAR", 2026}, {"AMOUNT", dec("100.25")}},
                  {{"ID", 3}, {"CUSTOMER", "Ann"}, {"YEAR", 2026}, {"AMOUNT", dec("0.25")}},
                  {{"ID", 4}, {"CUSTOMER", "Bob"}, {"YEAR", 2026}, {"AMOUNT", dec("7.00")}}});
    // Order 2 has no items, so neither its detail header nor an item line appears between "Order
    // 2" and "Order 3". The other detail headers show counts and sums before any of their items
    // has printed.
    TItems detail(orders, {{1, {2, 3}}, {2, {}}, {3, {5}}, {4, {1, 1, 1}}});
    TfrxEngine engine(report);
    engine.AddDataSet(&orders.DataSet);
    engine.AddDataSet(&detail.DataSet);
    // Entries 1 and 12 are the two customer headers and are looked up by index below, so a line
    // added before them shifts those indices. The "so far" total is 0 above Ann's rows and 113.00
    // above Bob's, since a running total counts only what has already printed.
    const QStringList expected = {"All 120.00 in 4",
                                  "Ann 113.00 of 3 max 100.25 so far 0",
                                  "Order 1",
                                  "2 items, 5 pieces",
                                  "Item 2",
                                  "Item 3",
                                  "- 2026: 100.50",
                                  "Order 2",
                                  "Order 3",
                                  "1 items, 5 pieces",
                                  "Item 5",
                                  "Ann total 113.00",
                                  "Bob 7.00 of 1 max 7.00 so far 113.00",
                                  "Order 4",
                                  "3 items, 3 pieces",
                                  "Item 1",
                                  "Item 1",
                                  "Item 1",
                                  "Bob total 7.00"};
    // Twice: a second preparation starts from nothing.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(engine.Prepare());
        EXPECT_EQ(engine.PreviewPages().PageTexts(0), expected) << run;
        // Looked up again in each run, because a new preparation replaces the pages the pointers
        // lead into. Ann's 113.00 passes the highlight's limit of 100 and takes font style 1;
        // Bob's 7.00 keeps style 0.
        const TfrxPreparedObject* ann = FindText(engine.PreviewPages(), 0, expected[1]);
        const TfrxPreparedObject* bob = FindText(engine.PreviewPages(), 0, expected[12]);
        ASSERT_TRUE(ann && bob);
        EXPECT_EQ(ann->FontStyle, 1);
        EXPECT_EQ(bob->FontStyle, 0);
    }
}

// A footer's filter and a memo's highlight condition see the aggregates of the rows
// before them, as a memo text does.
TEST(ReportLayout, FiltersAndHighlightsSeeTheirAggregates)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxGroupHeader Name="GH" Top="20" Height="20" Condition="Orders.&quot;CUSTOMER&quot;"><TfrxMemoView Name="GHM" Width="200" Height="20" Text="[Orders.&quot;CUSTOMER&quot;]"/></TfrxGroupHeader>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="Orders"><TfrxMemoView Name="M" Width="300" Height="20" Text="Order [Orders.&quot;ID&quot;]"/></TfrxMasterData>
  <TfrxGroupFooter Name="GF" Top="100" Height="20" Filter="SUM(&lt;Orders.&quot;AMOUNT&quot;&gt;) &gt; 50"><TfrxMemoView Name="GFM" Width="400" Height="20" Text="[Orders.&quot;CUSTOMER&quot;] over 50"/></TfrxGroupFooter>
  <TfrxReportSummary Name="RS" Top="140" Height="20"><TfrxMemoView Name="RSM" Width="400" Height="20" Text="Orders" Highlight.Condition="COUNT(MD) = 3" Highlight.Font.Style="1"/></TfrxReportSummary>
</TfrxReportPage></TfrxReport>)")
                        .arg(sPage));
    // Ann's 112.75 is over 50 and her footer prints; Bob's 7 is not, so no footer follows "Order
    // 3". The summary's COUNT(MD) takes in both groups and reaches 3, which turns its highlight
    // on.
    TRows orders(QStringLiteral("Orders"), {{{"ID", 1}, {"CUSTOMER", "Ann"}, {"AMOUNT", 12.5}},
                                            {{"ID", 2}, {"CUSTOMER", "Ann"}, {"AMOUNT", 100.25}},
                                            {{"ID", 3}, {"CUSTOMER", "Bob"}, {"AMOUNT", 7}}});
    TfrxEngine engine(report);
    engine.AddDataSet(&orders.DataSet);
    ASSERT_TRUE(engine.Prepare());
    EXPECT_EQ(
        engine.PreviewPages().PageTexts(0),
        QStringList({"Ann", "Order 1", "Order 2", "Ann over 50", "Bob", "Order 3", "Orders"}));
    const TfrxPreparedObject* summary =
        FindText(engine.PreviewPages(), 0, QStringLiteral("Orders"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->FontStyle, 1);
}

TEST(ReportExpression, AggregateCallsParseOrSayWhatIsWrong)
{
    // An omitted band comes out as an empty name and omitted flags as 0. The function name is
    // reported in upper case however it was typed. COUNT alone may stand without an expression,
    // and a lone name inside it is the band; SUM() and an aggregate within an aggregate are
    // refused by the parser.
    const struct {
        const char* Text;
        const char* Function; // nullptr: a syntax error
        const char* Band;
        int Flags;
    } cases[] = {
        {"SUM(<Q.\"A\">)", "SUM", "", 0},
        {"sum ( Q.\"A\" * 2 , MasterData1 )", "SUM", "MasterData1", 0},
        {"Avg(<Q.\"A\">, MD, 2)", "AVG", "MD", 2},
        {"COUNT(MD)", "COUNT", "MD", 0},
        {"COUNT()", "COUNT", "", 0},
        {"SUM(SUM(<Q.\"A\">))", nullptr, nullptr, 0},
        {"SUM(<Q.\"A\">", nullptr, nullptr, 0},
        {"SUM(<Q.\"A\">, MD, x)", nullptr, nullptr, 0},
        {"SUM()", nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        if (!c.Function) {
            EXPECT_THROW(TfrxExpression(QString::fromUtf8(c.Text)), EfrxExpressionError);
            continue;
        }
        const TfrxExpression e(QString::fromUtf8(c.Text));
        // ASSERT and not EXPECT, because the next lines call front(), which has no meaning on an
        // empty list.
        ASSERT_EQ(e.Aggregates().size(), 1u);
        EXPECT_EQ(e.Aggregates().front()->Function(), QLatin1String(c.Function));
        EXPECT_EQ(e.Aggregates().front()->Band, QLatin1String(c.Band));
        EXPECT_EQ(e.Aggregates().front()->Flags, c.Flags);
    }
    // Without a call, the names stay variables.
    TContext context;
    // A bare SUM parses as a variable's name, so the error comes only from Evaluate, when the
    // context does not know it. That is why this check evaluates and the ones above don't.
    EXPECT_THROW(TfrxExpression(QStringLiteral("SUM")).Evaluate(context), EfrxExpressionError);
    // A band that is not on the page is the memo's error.
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxMasterData Name="MD" Top="20" Height="20" DataSet="Orders"/>
  <TfrxReportSummary Name="RS" Top="60" Height="20"><TfrxMemoView Name="Total" Width="200" Height="20" Text="[SUM(&lt;Orders.&quot;N&quot;&gt;, Nowhere)]"/></TfrxReportSummary>
</TfrxReportPage></TfrxReport>)")
                        .arg(sPage));
    TRows orders(QStringLiteral("Orders"), Numbered(2));
    TfrxEngine engine(report);
    engine.AddDataSet(&orders.DataSet);
    // A caught exception lets the test look into the message: it has to start with the memo's name
    // and contain the band that was asked for. ADD_FAILURE catches the case where Prepare returns
    // normally.
    try {
        engine.Prepare();
        ADD_FAILURE() << "no error";
    } catch (const EfrxReportError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("Total: "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("Nowhere"))) << e.Message().toStdString();
    }
}

TEST(ReportLayout, StretchColumnsFiltersAndHighlights)
{
    // Sixty words, 299 characters after trimming, in a memo 150 wide: far more than a single line
    // of height 20 can hold.
    const QString longText = QStringLiteral("word ").repeated(60).trimmed();
    TfrxReport report;
    // Colours are numbers with red in the lowest byte. Thus 255 is pure red, and 12632256 = 192 *
    // 65536 + 192 * 256 + 192 is the grey the cell check expects.
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxReportTitle Name="T" Top="0" Height="20" Stretched="True"><TfrxMemoView Name="Long" Width="150" Height="20" StretchMode="smActualHeight" Text="%2"/><TfrxMemoView Name="Side" Left="160" Width="50" Height="20" StretchMode="smMaxHeight" Text="side"/></TfrxReportTitle>
  <TfrxHeader Name="Hidden" Top="30" Height="20" Filter="&lt;PRINT_FIELDS&gt;"><TfrxMemoView Name="HM" Width="100" Height="20" Text="Field captions"/></TfrxHeader>
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="Rows" Columns="3" ColumnGap="10"><TfrxMemoView Name="C" Width="50" Height="20" Text="[Rows.&quot;N&quot;]" Highlight.Condition="&lt;Line#&gt; MOD 2 = 0" Highlight.Color="12632256" Highlight.Font.Color="255"/></TfrxMasterData>
  <TfrxFooter Name="Foot" Top="90" Height="20"><TfrxMemoView Name="FM" Width="100" Height="20" Text="after"/></TfrxFooter>
</TfrxReportPage></TfrxReport>)")
                           .arg(sPage, longText));
    TRows rows(QStringLiteral("Rows"), Numbered(7));
    TfrxEngine engine(report);
    engine.AddDataSet(&rows.DataSet);
    // Returning false tells the engine that the name isn't known here; true hands over the value.
    // PRINT_FIELDS is answered with the value false, so the header's filter fails and the "Field
    // captions" band is left out.
    engine.OnGetValue = [](const QString& name, QVariant& value) {
        if (name != QLatin1String("PRINT_FIELDS"))
            return false;
        value = false;
        return true;
    };
    ASSERT_TRUE(engine.Prepare());
    const TfrxPreviewPages& pages = engine.PreviewPages();
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_EQ(FindText(pages, 0, QStringLiteral("Field captions")), nullptr);

    // The long memo wraps and grows; the band and the max-height memo grow with it.
    const TfrxPreparedObject* longMemo = FindText(pages, 0, longText);
    ASSERT_NE(longMemo, nullptr);
    EXPECT_GT(longMemo->Rect.height(), 60);
    EXPECT_TRUE(longMemo->Flags & Qt::TextWordWrap);
    const TfrxPreparedObject* side = FindText(pages, 0, QStringLiteral("side"));
    EXPECT_DOUBLE_EQ(side->Rect.height(), longMemo->Rect.height());
    // The rows begin right under the grown title. The filtered header contributes no height, so a
    // band that is hidden must not leave a gap.
    const double bandTop = 10 * frxMmToPx + longMemo->Rect.height();

    // Seven rows across three columns: rows of three, the footer under the last row.
    const double full = (210 - 20) * frxMmToPx, width = (full - 20) / 3;
    // Cells fill across and then down. For n = 5, (5 - 1) % 3 = 1 puts it in the second column and
    // (5 - 1) / 3 = 1 on the second line, 20 below the first.
    for (int n = 1; n <= 7; ++n) {
        const TfrxPreparedObject* cell = FindText(pages, 0, QString::number(n));
        ASSERT_NE(cell, nullptr) << n;
        EXPECT_NEAR(cell->Rect.left(), 10 * frxMmToPx + ((n - 1) % 3) * (width + 10), 0.01) << n;
        EXPECT_NEAR(cell->Rect.top(), bandTop + ((n - 1) / 3) * 20, 0.01) << n;
        // Even lines are highlighted.
        EXPECT_EQ(cell->Fill, n % 2 == 0 ? QColor(192, 192, 192).rgba() : 0u) << n;
        EXPECT_EQ(cell->FontColor, n % 2 == 0 ? QColor(255, 0, 0).rgba() : QColor(Qt::black).rgba()) << n;
    }
    // Seven cells need three lines, the last holding one cell. The footer must clear all three, 60
    // below the start, and not slip in beside the seventh.
    EXPECT_NEAR(FindText(pages, 0, QStringLiteral("after"))->Rect.top(), bandTop + 3 * 20, 0.01);
}

// The engine keeps what it read of bands and datasets for one preparation only: the next one
// sees the document's edits and the datasets bound anew.
TEST(ReportLayout, APreparationSeesBandEditsAndDataSetsBoundSinceTheLast)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxMasterData Name="MD" Top="0" Height="20" DataSet="Rows"><TfrxMemoView Name="C" Width="50" Height="20" Text="[rows.&quot;NAME&quot;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
                           .arg(sPage));
    TRows first(QStringLiteral("Rows"), Numbered(2));
    TfrxEngine engine(report);
    engine.AddDataSet(&first.DataSet);
    ASSERT_TRUE(engine.Prepare());
    ASSERT_EQ(Texts(engine.PreviewPages(), 0).size(), 2u);
    // The memo writes the dataset's name as "rows" while it is bound as "Rows", so dataset names
    // are matched regardless of case.
    EXPECT_EQ(Texts(engine.PreviewPages(), 0)[1].first, QStringLiteral("Row 2"));

    TfrxComponent* band = report.FindObject(QStringLiteral("MD"));
    ASSERT_NE(band, nullptr);
    // The component is changed directly while the engine stays the same. Had the engine kept the
    // column count or the parsed filter from the first run, the texts or positions below would
    // still follow the old ones.
    band->SetPropInt(QStringLiteral("Columns"), 2);
    band->SetProp(QStringLiteral("Filter"), QStringLiteral("<Line#> < 3"));
    std::vector<QVariantMap> other;
    for (int i = 1; i <= 4; ++i)
        other.push_back({{QStringLiteral("NAME"), QStringLiteral("Other %1").arg(i)}});
    TRows second(QStringLiteral("Rows"), other);
    // The second dataset has the same name as the first, so the old binding is cleared before the
    // new one is added.
    engine.ClearDataSets();
    engine.AddDataSet(&second.DataSet);
    ASSERT_TRUE(engine.Prepare());
    const auto texts = Texts(engine.PreviewPages(), 0);
    ASSERT_EQ(texts.size(), 2u);
    // No ColumnGap is given, so two columns split the width exactly in half and the second cell
    // starts full / 2 to the right of the first.
    const double full = (210 - 20) * frxMmToPx;
    EXPECT_EQ(texts[0].first, QStringLiteral("Other 1"));
    EXPECT_EQ(texts[1].first, QStringLiteral("Other 2"));
    // The filter keeps two rows, side by side in the band's two columns.
    EXPECT_NEAR(texts[1].second.left() - texts[0].second.left(), full / 2, 0.01);
    EXPECT_NEAR(texts[1].second.top(), texts[0].second.top(), 0.01);
}

TEST(ReportLayout, PrintOnPreviousPageContinuesTheSheet)
{
    // The same two-page document runs with the option off and on. Off, the second title starts at
    // the top margin of a new sheet; on, it follows the first title's 20 pixels on the same sheet.
    for (const bool previous : {false, true}) {
        TfrxReport report;
        LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxReportTitle Name="T1" Height="20"><TfrxMemoView Name="A" Width="100" Height="20" Text="first"/></TfrxReportTitle>
</TfrxReportPage>
<TfrxReportPage Name="Page2" PrintOnPreviousPage="%2">
  <TfrxReportTitle Name="T2" Height="20"><TfrxMemoView Name="B" Width="100" Height="20" Text="second"/></TfrxReportTitle>
</TfrxReportPage></TfrxReport>)")
                               .arg(sPage, previous ? QStringLiteral("True") : QStringLiteral("False")));
        TfrxEngine engine(report);
        ASSERT_TRUE(engine.Prepare());
        const TfrxPreviewPages& pages = engine.PreviewPages();
        ASSERT_EQ(pages.Count(), previous ? 1 : 2);
        const TfrxPreparedObject* second = FindText(pages, pages.Count() - 1, QStringLiteral("second"));
        ASSERT_NE(second, nullptr);
        EXPECT_NEAR(second->Rect.top(), 10 * frxMmToPx + (previous ? 20 : 0), 0.01);
    }
}

TEST(ReportLayout, BadExpressionIsItsObjectsError)
{
    // In each case the object at fault is the one named Broken, a memo for its text or highlight
    // and a band for its filter, group condition or dataset. The message must begin with that
    // name, so an error in a memo is not blamed on the band that holds it. "((" fails in parsing,
    // while "1 div 0 = 1" fails only when evaluated.
    const struct {
        const char* Case;
        const char* Band;
    } cases[] = {
        {"memo text", R"(<TfrxReportTitle Name="T" Height="20"><TfrxMemoView Name="Broken" Text="[1 +]"/></TfrxReportTitle>)"},
        {"unknown field", R"(<TfrxReportTitle Name="T" Height="20"><TfrxMemoView Name="Broken" Text="[Rows.&quot;NOPE&quot;]"/></TfrxReportTitle>)"},
        {"band filter", R"(<TfrxReportTitle Name="Broken" Height="20" Filter="(("/>)"},
        {"highlight", R"(<TfrxReportTitle Name="T" Height="20"><TfrxMemoView Name="Broken" Text="x" Highlight.Condition="1 div 0 = 1"/></TfrxReportTitle>)"},
        {"group condition", R"(<TfrxGroupHeader Name="Broken" Top="0" Height="20" Condition="Rows.&quot;NOPE&quot;"/><TfrxMasterData Name="MD" Top="30" Height="20" DataSet="Rows"/>)"},
        {"unknown dataset", R"(<TfrxMasterData Name="Broken" Top="30" Height="20" DataSet="Nowhere"/>)"},
    };
    for (const auto& c : cases) {
        TfrxReport report;
        LoadXml(report, QStringLiteral("<TfrxReport>%1%2</TfrxReportPage></TfrxReport>").arg(sPage, QString::fromUtf8(c.Band)));
        TRows rows(QStringLiteral("Rows"), Numbered(2));
        TfrxEngine engine(report);
        engine.AddDataSet(&rows.DataSet);
        try {
            engine.Prepare();
            ADD_FAILURE() << c.Case << ": no error";
        } catch (const EfrxReportError& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("Broken: "))) << c.Case << ": " << e.what();
        }
        // The exception has left Prepare halfway, and even then the engine must no longer count as
        // running.
        EXPECT_FALSE(engine.Running()) << c.Case;
    }
}

TEST(ReportLayout, CancelStopsAPreparationThatWouldNotEnd)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1<TfrxMasterData Name="MD" Height="20" DataSet="Endless"><TfrxMemoView Name="M" Width="100" Height="20" Text="[Line#]"/></TfrxMasterData></TfrxReportPage></TfrxReport>)")
                           .arg(sPage));
    // This end check never answers true, so the preparation can end only through Cancel or the
    // record limit set further down.
    TfrxUserDataSet endless;
    endless.UserName = QStringLiteral("Endless");
    endless.OnCheckEOF = [](bool& eof) { eof = false; };
    TfrxEngine engine(report);
    engine.AddDataSet(&endless);
    // With an interval of 0 the engine gives way to the event loop at each opportunity. The timer
    // below lives on the same thread and can fire only when Prepare itself serves events.
    engine.YieldIntervalMs = 0;
    int yieldedPages = 0;
    engine.OnPageFinished = [&](int) { ++yieldedPages; };
    // The cancel arrives through the event loop once a few pages exist.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (engine.PreviewPages().Count() >= 3)
            engine.Cancel();
    });
    timer.start();
    // A cancelled preparation answers false but keeps the pages made so far, as the page count
    // below shows.
    EXPECT_FALSE(engine.Prepare());
    EXPECT_TRUE(engine.Terminated());
    EXPECT_FALSE(engine.Running());
    EXPECT_GE(engine.PreviewPages().Count(), 3);
    // Two and not three: the sheet on which the cancel arrives may still be open, so only the ones
    // before it are certain to have been reported as finished.
    EXPECT_GE(yieldedPages, 2);
    // A later run starts afresh.
    endless.RangeEndCount = 2;
    // The limit of two records ends the run although the dataset's own check never does. The timer
    // is still ticking; two rows fit on one sheet, so its threshold of three pages is not reached
    // and no second cancel comes, provided that the old pages are gone before the first yield.
    EXPECT_TRUE(engine.Prepare());
    EXPECT_EQ(engine.PreviewPages().Count(), 1);
}

// What the first page asks of the event loop (a preview's paint of it) is served before the
// walk goes on, though no yield is due; later pages wait for the yields.
TEST(ReportLayout, TheFirstPagesEventsAreServedBeforeTheSecondPage)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1<TfrxMasterData Name="MD" Height="20" DataSet="Rows"><TfrxMemoView Name="M" Width="100" Height="20" Text="[Rows.&quot;NAME&quot;]"/></TfrxMasterData></TfrxReportPage></TfrxReport>)")
                           .arg(sPage));
    TRows rows(QStringLiteral("Rows"), Numbered(200));
    TfrxEngine engine(report);
    engine.AddDataSet(&rows.DataSet);
    // An hour, so no timed yield falls due during the run and the only events served are those for
    // the first page.
    engine.YieldIntervalMs = 3600 * 1000;
    // Both vectors are declared before the context object, so they outlive it, and a timer that is
    // still pending can't write into a vector that is gone.
    std::vector<int> served;
    std::vector<bool> servedBefore;
    // The timers left at the end go with it.
    QObject context;
    // Each call notes whether the timer started by the page before has fired, then starts its own.
    // Page 0 finds nothing served, page 1 finds page 0's, and page 2 finds page 1's still waiting:
    // false, true, false.
    engine.OnPageFinished = [&](int page) {
        servedBefore.push_back(!served.empty() && served.back() == page - 1);
        QTimer::singleShot(0, &context, [&served, page] { served.push_back(page); });
    };
    ASSERT_TRUE(engine.Prepare());
    ASSERT_GE(engine.PreviewPages().Count(), 3);
    ASSERT_EQ(servedBefore.size(), size_t(engine.PreviewPages().Count()));
    EXPECT_FALSE(servedBefore[0]);
    EXPECT_TRUE(servedBefore[1]);
    EXPECT_FALSE(servedBefore[2]);
}

TEST(ReportLayout, AWindowClosedWhileAReportOrPrintServesEventsIsDeletedAfterIt)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1<TfrxMasterData Name="MD" Height="400" DataSet="Rows"><TfrxMemoView Name="M" Width="100" Height="20" Text="[Rows.&quot;NAME&quot;]"/></TfrxMasterData></TfrxReportPage></TfrxReport>)")
                           .arg(sPage));
    TRows rows(QStringLiteral("Rows"), Numbered(6));
    TfrxEngine engine(report);
    engine.AddDataSet(&rows.DataSet);
    // Rows 400 high make six of them need several sheets, and an interval of 0 makes the engine
    // serve events between them. That gives the window's close an opening inside the run.
    engine.YieldIntervalMs = 0;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* Name;
        // Runs the loop; answers whether it went to its end.
        std::function<bool()> Run;
    };
    const Case cases[] = {
        {"report preparation", [&] { return engine.Prepare() && engine.PreviewPages().Count() >= 2; }},
        {"report written page by page",
         [&] {
             TfrxPreparedReport document(&engine.PreviewPages());
             return document.WritePdf(dir.filePath(QStringLiteral("pages.pdf"))) == engine.PreviewPages().Count();
         }},
        {"grid print asking for Esc",
         [] {
             // Asked page by page.
             TPrintEscWatch watch;
             return !watch.Query() && !watch.Query();
         }},
    };
    // The case that writes the PDF only reads the engine's pages and prepares none itself, so
    // there have to be some before the loop begins, whatever the order of the cases.
    ASSERT_TRUE(engine.Prepare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* window = new QWidget;
        // Closing now leads to a deferred deletion, the kind of event whose timing is being
        // tested. The QPointer below turns null once the window is really gone.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QPointer<QWidget> alive(window);
        bool running = false;
        bool deletedInside = false;
        // The handler copies the flag at the very moment of destruction, so the test can tell
        // afterwards whether that fell within Run. It refers to locals of this loop pass, so the
        // window must not outlive the pass.
        QObject::connect(window, &QObject::destroyed, [&] { deletedInside = running; });
        // The close arrives through the events the loop serves.
        QTimer::singleShot(0, window, &QWidget::close);
        running = true;
        EXPECT_TRUE(c.Run());
        running = false;
        EXPECT_FALSE(deletedInside);
        QCoreApplication::processEvents();
        // processEvents does not deliver deferred deletions by itself, so they are sent
        // explicitly. Without this line the window could still be alive at the next check even
        // though the code behaves correctly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        // Does nothing when the window is gone, since the pointer is then null. If the check above
        // failed, it frees the window here while the variables its handler refers to still exist.
        delete alive.data();
    }
}

TEST(ReportPages, StreamRoundTripCompositeAndRendering)
{
    TfrxReport report;
    // With red in the lowest byte, 65535 is yellow and 16711680 is blue, the two colours looked
    // for in the painted image. The negative font height of -16 stands for 16 pixels, and Arial is
    // expected to be replaced by Liberation Sans in the prepared object.
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxReportTitle Name="T" Height="60">
    <TfrxMemoView Name="M" Width="300" Height="20" Text="Quarterly figures" Font.Name="Arial" Font.Height="-16" Font.Style="1" Color="65535" Frame.Typ="[ftLeft,ftBottom]"/>
    <TfrxLineView Name="L" Top="25" Width="300" Height="0" Frame.Color="255"/>
    <TfrxShapeView Name="S" Top="30" Width="40" Height="20" Color="16711680"/>
  </TfrxReportTitle>
  <TfrxMasterData Name="MD" Top="70" Height="20" DataSet="Rows"><TfrxMemoView Name="R" Width="200" Height="20" Text="[Rows.&quot;NAME&quot;]"/></TfrxMasterData>
</TfrxReportPage></TfrxReport>)")
                           .arg(sPage));
    TRows rows(QStringLiteral("Rows"), Numbered(3));
    TfrxEngine engine(report);
    engine.AddDataSet(&rows.DataSet);
    ASSERT_TRUE(engine.Prepare());
    const TfrxPreviewPages& pages = engine.PreviewPages();
    ASSERT_EQ(pages.Count(), 1);
    const TfrxPreparedObject* title = FindText(pages, 0, QStringLiteral("Quarterly figures"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->FontFamily, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(title->FontPixels, 16);
    EXPECT_EQ(title->FrameTyp, ftLeft | ftBottom);
    EXPECT_EQ(title->Fill, QColor(255, 255, 0).rgba());

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    pages.SaveToStream(buffer);
    // Saving leaves the buffer's position at the end, so it has to be rewound before the pages are
    // read back from it.
    buffer.seek(0);
    TfrxPreviewPages composite;
    composite.LoadFromStream(buffer);
    // Loading gives the composite one page and AddFrom appends the same page again, so both must
    // match page 0 of the source: one came through the stream, the other directly.
    composite.AddFrom(pages);
    ASSERT_EQ(composite.Count(), 2);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(composite.PageTexts(p), pages.PageTexts(0)) << p;
        EXPECT_EQ(composite.Pages[size_t(p)].Objects.size(), pages.Pages[0].Objects.size());
    }
    // A cut or foreign stream is refused and keeps the pages.
    for (const QByteArray& bad : {buffer.data().left(buffer.data().size() - 7), QByteArray("not a report")}) {
        QBuffer in;
        in.setData(bad);
        in.open(QIODevice::ReadOnly);
        // The composite holds two pages at this point and must still hold them after the refusal,
        // so the stream has to be read and checked in full before the old pages are given up.
        EXPECT_THROW(composite.LoadFromStream(in), Exception);
        EXPECT_EQ(composite.Count(), 2);
    }

    // The same page at two scales paints the fill where the memo is.
    for (const double scale : {1.0, 2.5}) {
        QImage image(QSize(int(210 * frxMmToPx * scale), int(297 * frxMmToPx * scale)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        pages.PaintPage(painter, 0, QRectF(QPointF(0, 0), QSizeF(image.size())));
        // The painter must have finished with the image before its pixels are read.
        painter.end();
        // Three pixels in from the memo's upper right corner: clear of the frame lines, which run
        // along the left and bottom, and of the text, which starts at the left. Only the fill can
        // show there.
        const QPointF inside = (title->Rect.topLeft() + QPointF(title->Rect.width() - 3, 3)) * scale;
        EXPECT_EQ(image.pixelColor(inside.toPoint()), QColor(255, 255, 0)) << scale;
        // The shape starts at 0, 30 in the band and measures 40 by 20, so 20, 40 from the margin
        // corner is its centre.
        const QPointF shape = QPointF(10 * frxMmToPx + 20, 10 * frxMmToPx + 40) * scale;
        EXPECT_EQ(image.pixelColor(shape.toPoint()), QColor(0, 0, 255)) << scale;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("composite.pdf"));
    TfrxPreparedReport document(&composite);
    EXPECT_EQ(document.WritePdf(pdf), 2);
    const QStringList text = test::PdfPages(pdf);
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[1].contains(QLatin1String("Quarterly figures")));
    EXPECT_TRUE(text[1].contains(QLatin1String("Row 3")));
    // The search ignores case and starts at the given page. "Row 2" stands on page 0 as well, so
    // the answer 1 shows that the start was respected. A text that isn't found gives -1.
    EXPECT_EQ(document.FindText(QStringLiteral("row 2"), 1), 1);
    EXPECT_EQ(document.FindText(QStringLiteral("missing")), -1);
}

// The printer and the PDF file take each page's paper as the preview shows it: a
// landscape sheet stays landscape and its texts keep their place.
TEST(ReportPages, PrintersAndPdfFilesTakeThePagesPaperAndOrientation)
{
    // The second and third case both ask for poLandscape and must come to the same sheet: 297 by
    // 210 is taken as it stands, 210 by 297 has its sides swapped. The last case gives no
    // orientation and is wide by its measures alone, which must survive the way to the printer.
    const struct {
        const char* Case;
        const char* Page;
        double Width, Height; // mm
    } cases[] = {
        {"A4 portrait", R"(PaperWidth="210" PaperHeight="297")", 210, 297},
        {"A4 landscape", R"(PaperWidth="297" PaperHeight="210" Orientation="poLandscape")", 297,
         210},
        {"A4 landscape by its orientation only",
         R"(PaperWidth="210" PaperHeight="297" Orientation="poLandscape")", 297, 210},
        {"custom landscape", R"(PaperSize="256" PaperWidth="250" PaperHeight="100")", 250, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TfrxReport report;
        LoadXml(
            report,
            QStringLiteral(
                R"(<TfrxReport><TfrxReportPage Name="P" %1 LeftMargin="10" TopMargin="10" RightMargin="10" BottomMargin="10">
  <TfrxReportTitle Name="T" Height="20"><TfrxMemoView Name="M" Left="400" Width="200" Height="20" Text="Far right"/></TfrxReportTitle>
</TfrxReportPage></TfrxReport>)")
                .arg(QString::fromLatin1(c.Page)));
        TfrxEngine engine(report);
        ASSERT_TRUE(engine.Prepare());
        TfrxPreparedReport document(&engine.PreviewPages());
        QPrinter printer(QPrinter::HighResolution);
        document.SetupPrinter(printer);
        const QRectF full = printer.pageLayout().fullRect(QPageLayout::Millimeter);
        EXPECT_NEAR(full.width(), c.Width, 0.5);
        EXPECT_NEAR(full.height(), c.Height, 0.5);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        ASSERT_EQ(document.WritePdf(pdf), 1);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        // pdfinfo has to be installed where the tests run. If the program can't be started,
        // waitForFinished answers false and the test stops here instead of matching against empty
        // output.
        ASSERT_TRUE(info.waitForFinished(30000));
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral(R"re(Page size:\s+([\d.]+) x ([\d.]+) pts)re"))
                .match(QString::fromUtf8(info.readAllStandardOutput()));
        ASSERT_TRUE(size.hasMatch());
        // The tool reports points, 72 to the inch, so 842 points times 25.4 / 72 is about 297 mm.
        // Half a millimetre of tolerance covers the rounding.
        EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, c.Width, 0.5);
        EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, c.Height, 0.5);
        // The memo's left edge, 10 mm + 400 px in, is where pdftotext finds its text.
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QRegularExpressionMatch word =
            QRegularExpression(QStringLiteral(R"re(<word xMin="([\d.]+)"[^>]*>Far</word>)re"))
                .match(QString::fromUtf8(text.readAllStandardOutput()));
        ASSERT_TRUE(word.hasMatch());
        // The left edge is 10 mm of margin plus 400 pixels, with 2 pixels more for where the text
        // begins, all turned into millimetres. Had the sheet been rotated or scaled, the word
        // would lie well outside the 2 mm allowed.
        EXPECT_NEAR(word.captured(1).toDouble() * 25.4 / 72, 10 + 400 / frxMmToPx + 2 / frxMmToPx,
                    2);
    }
}

TEST(ReportLayout, RichViewShowsHighlightedSqlAndStretches)
{
    const QString sql = QStringLiteral("select ID, NAME\nfrom CUSTOMER\nwhere ID > 10\norder by NAME");
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>%1<TfrxReportTitle Name="T" Height="20" Stretched="True"><TfrxRichView Name="Sql" Width="300" Height="20" StretchMode="smActualHeight"/></TfrxReportTitle><TfrxReportSummary Name="S" Top="40" Height="20"><TfrxMemoView Name="After" Width="100" Height="20" Text="after"/></TfrxReportSummary></TfrxReportPage></TfrxReport>)")
                           .arg(sPage));
    frxSetRichText(*report.FindObject(QStringLiteral("Sql")), frxSqlRichText(sql));
    // The RTF survives the document's save.
    TfrxReport saved;
    // The engine works on the reloaded copy, so the checks below hold only if the rich text was
    // written into the document and read back whole.
    saved.LoadFromBytes(report.SaveToBytes());
    TfrxEngine engine(saved);
    ASSERT_TRUE(engine.Prepare());
    const TfrxPreviewPages& pages = engine.PreviewPages();
    // Rich views are prepared as a kind of their own, which the Texts and FindText helpers skip,
    // so the object is searched for by its kind.
    const auto rich = std::find_if(pages.Pages[0].Objects.begin(), pages.Pages[0].Objects.end(),
                                   [](const TfrxPreparedObject& o) { return o.Kind == TfrxPreparedObject::pkRich; });
    ASSERT_NE(rich, pages.Pages[0].Objects.end());
    QTextDocument document;
    ASSERT_TRUE(ReadRtf(rich->Data, document));
    // The plain text must be the statement with its three line breaks. Only blank space at the two
    // ends is ignored.
    EXPECT_EQ(document.toPlainText().trimmed(), sql);
    // Four lines make the view and its band taller than one.
    EXPECT_GT(rich->Rect.height(), 50);
    EXPECT_GE(FindText(pages, 0, QStringLiteral("after"))->Rect.top(), rich->Rect.bottom() - 0.01);
    // The keywords are coloured apart from the names.
    QSet<QRgb> colours;
    // Walks the fragments, the runs of equal formatting within each line, and collects their
    // colours. A statement shown without highlighting would leave a single entry in the set.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            colours.insert(it.fragment().charFormat().foreground().color().rgba());
    EXPECT_GE(colours.size(), 2);
}

TEST(ReportLayout, OddGeometryAndComponentNamedDatasetsStillEnd)
{
    // Five rows are printed. Where the margins or the paper leave no usable height, no band fits,
    // so each row goes to a sheet of its own and the count is 5. A layout that kept opening new
    // sheets until the band fitted would never end. With a negative height the rows never fill the
    // sheet and one page is enough.
    const struct {
        const char* Case;
        const char* Page;
        int Height;
        int Pages;
    } cases[] = {
        // A band that does not fit gets a sheet of its own, and the run goes on.
        {"margins larger than the paper", R"(<TfrxReportPage Name="P" PaperHeight="100" TopMargin="5000" BottomMargin="5000">)", 20, 5},
        {"no paper", R"(<TfrxReportPage Name="P" PaperWidth="0" PaperHeight="0">)", 20, 5},
        {"negative band height", R"(<TfrxReportPage Name="P" Orientation="poLandscape">)", -30, 1},
    };
    for (const auto& c : cases) {
        TfrxReport report;
        // The band names its dataset by the component, UserDataSet1, while the rows are bound and
        // the memo reads them under the user name, Named. The data page supplies the link from one
        // to the other.
        LoadXml(report, QStringLiteral(R"(<TfrxReport>%1
  <TfrxPageHeader Name="PH" Height="20"><TfrxMemoView Name="H" Width="50" Height="20" Text="head"/></TfrxPageHeader>
  <TfrxMasterData Name="MD" Top="40" Height="%2" DataSet="UserDataSet1"><TfrxMemoView Name="M" Width="50" Height="20" Text="[Named.&quot;N&quot;]"/></TfrxMasterData>
  <TfrxPageFooter Name="PF" Top="80" Height="20"/>
</TfrxReportPage>
<TfrxDataPage Name="Data"><TfrxUserDataSet Name="UserDataSet1" UserName="Named"/></TfrxDataPage></TfrxReport>)")
                               .arg(QString::fromUtf8(c.Page))
                               .arg(c.Height));
        TRows rows(QStringLiteral("Named"), Numbered(5));
        TfrxEngine engine(report);
        engine.AddDataSet(&rows.DataSet);
        ASSERT_TRUE(engine.Prepare()) << c.Case;
        EXPECT_EQ(engine.PreviewPages().Count(), c.Pages) << c.Case;
        QStringList seen;
        for (int p = 0; p < engine.PreviewPages().Count(); ++p)
            seen << engine.PreviewPages().PageTexts(p);
        EXPECT_EQ(seen.count(QStringLiteral("head")), c.Pages) << c.Case;
        EXPECT_TRUE(seen.contains(QStringLiteral("5"))) << c.Case;
        // This case gives only an orientation and no paper size, so the default sheet has to come
        // out wider than high.
        if (c.Height < 0) {
            EXPECT_GT(engine.PreviewPages().Pages[0].Size.width(), engine.PreviewPages().Pages[0].Size.height());
        }
    }
}

TEST(ReportLayout, PageColumnsFillDownThenAcross)
{
    TfrxReport report;
    LoadXml(report, QStringLiteral(R"(<TfrxReport>
<TfrxReportPage Name="P" Columns="2" ColumnGap="10">
  <TfrxPageHeader Name="PH" Height="20"><TfrxMemoView Name="H" Width="100" Height="20" Text="head"/></TfrxPageHeader>
  <TfrxMasterData Name="MD" Top="40" Height="20" DataSet="Rows"><TfrxMemoView Name="M" Align="baWidth" Height="20" Text="[Rows.&quot;N&quot;]"/></TfrxMasterData>
  <TfrxReportSummary Name="S" Top="80" Height="20"><TfrxMemoView Name="SM" Align="baWidth" Height="20" Text="summary"/></TfrxReportSummary>
  <TfrxPageFooter Name="PF" Top="120" Height="20"><TfrxMemoView Name="F" Width="100" Height="20" Text="foot"/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)"));
    // The document states neither paper nor margins, so these figures rest on the engine's
    // defaults of 210 by 297 mm with margins of 10. The page's ColumnGap is taken in millimetres.
    const double left = 10 * frxMmToPx, full = 190 * frxMmToPx, gap = 10 * frxMmToPx;
    const double width = (full - gap) / 2, top = 10 * frxMmToPx + 20;
    const double limit = (297 - 10) * frxMmToPx - 20;
    // Between the page header's lower edge and the page footer's upper edge, only whole rows of 20
    // count, so the division is cut down. Two full columns and ten rows more then put exactly ten
    // rows on the second sheet.
    const int perColumn = int((limit - top) / 20);
    const int last = 2 * perColumn + 10;
    TRows rows(QStringLiteral("Rows"), Numbered(last));
    TfrxEngine engine(report);
    engine.AddDataSet(&rows.DataSet);
    ASSERT_TRUE(engine.Prepare());
    const TfrxPreviewPages& pages = engine.PreviewPages();
    ASSERT_EQ(pages.Count(), 2);
    // Finds the sheet from the row number. If a column held 50 rows, rows 1 to 100 would be on
    // page 0 and row 101 on page 1.
    const auto cell = [&](int n) {
        const int page = (n - 1) / (2 * perColumn);
        return FindText(pages, page, QString::number(n));
    };
    // These are the rows on either side of each break: first and last of a column, first of the
    // second column, last of the sheet, first of the next sheet and the very last row.
    for (const int n : {1, perColumn, perColumn + 1, 2 * perColumn, 2 * perColumn + 1, last}) {
        const TfrxPreparedObject* o = cell(n);
        ASSERT_NE(o, nullptr) << n;
        const int inPage = (n - 1) % (2 * perColumn);
        EXPECT_NEAR(o->Rect.left(), left + (inPage / perColumn) * (width + gap), 0.01) << n;
        EXPECT_NEAR(o->Rect.width(), width, 0.01) << n;
        EXPECT_NEAR(o->Rect.top(), top + (inPage % perColumn) * 20, 0.01) << n;
    }
    // The summary spans the page below both columns filled so far.
    const TfrxPreparedObject* summary = FindText(pages, 1, QStringLiteral("summary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_NEAR(summary->Rect.left(), left, 0.01);
    EXPECT_NEAR(summary->Rect.width(), full, 0.01);
    // On the second sheet the ten rows fill only part of the first column, so the summary starts
    // ten rows down. It takes the page's full width although the data runs in columns.
    EXPECT_NEAR(summary->Rect.top(), top + 10 * 20, 0.01);

    // A summary that no longer fits under the columns goes to a page of its own, not into
    // the next column.
    rows.Rows = Numbered(3 * perColumn);
    // Three full columns leave the second sheet with its left column filled and its right one
    // empty. The summary needs the full width and so can't use the free column, which makes a
    // third sheet. The reference called pages shows these new results as well.
    ASSERT_TRUE(engine.Prepare());
    ASSERT_EQ(engine.PreviewPages().Count(), 3);
    const TfrxPreparedObject* alone = FindText(engine.PreviewPages(), 2, QStringLiteral("summary"));
    ASSERT_NE(alone, nullptr);
    // The page header is repeated on the sheet that holds only the summary, so the summary starts
    // below it and not at the margin.
    EXPECT_NEAR(alone->Rect.top(), top, 0.01);
    for (int p = 0; p < 2; ++p)
        EXPECT_TRUE(pages.PageTexts(p).contains(QStringLiteral("foot"))) << p;
}

TEST(ReportLayout, APageCountThatCannotMoveAnythingIsFilledInAfterOnePass)
{
    // Where only plain "[TotalPages#]" texts of fixed places show the count, the pages come
    // as they are made ("?" for the count) and get it at the end; elsewhere the count is
    // known on the first page. Either way the pages equal those of two passes.
    struct TCase {
        const char* Name;
        const char* Footer;
        const char* FooterBand;
        bool DoublePass;
        // Whether the footer is expected to show "?" at the moment the first sheet is finished,
        // which is the sign that the count was filled in after a single pass.
        bool Fills;
    };
    // DoublePass alone does not prevent the filling in, as the second case shows. Inside an
    // expression the count's real value is needed for the calculation, and in a stretched memo its
    // text could change the band's height and so the page breaks; both need the count beforehand.
    const TCase cases[] = {
        {"plain, right-aligned", R"(Left="100" AutoWidth="True" Align="baRight" Text="page [page#] from [totalpages]")", "", false, true},
        {"with DoublePass", R"(Width="300" Text="[Page#] / [TotalPages#]")", "", true, true},
        {"in an expression", R"(Width="300" Text="[Page#] / [TotalPages# - 0]")", "", false, false},
        {"stretched by its text", R"(Width="300" StretchMode="smActualHeight" Text="[TotalPages#]")", R"( Stretched="True")", false, false},
    };
    const auto document = [&](const TCase& c, bool twoPasses) {
        // A band filter that names the count always takes two passes.
        const QString filter = twoPasses ? QStringLiteral(R"( Filter="TotalPages# &gt; 0")") : QString();
        return QStringLiteral(R"(<TfrxReport%1>%2
  <TfrxMasterData Name="MD" Top="60" Height="20" DataSet="Rows"><TfrxMemoView Name="R" Width="200" Height="20" Text="[Rows.&quot;NAME&quot;]"/></TfrxMasterData>
  <TfrxPageFooter Name="PF" Top="120" Height="20"%3%4><TfrxMemoView Name="F" Height="20" %5/></TfrxPageFooter>
</TfrxReportPage></TfrxReport>)")
            .arg(QString::fromUtf8(c.DoublePass ? R"( EngineOptions.DoublePass="True")" : ""),
                 sPage, QString::fromUtf8(c.FooterBand), filter, QString::fromUtf8(c.Footer));
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrxReport report, reference;
        LoadXml(report, document(c, false));
        LoadXml(reference, document(c, true));
        // Each engine gets its own rows, because a dataset carries its record position with it.
        TRows rows(QStringLiteral("Rows"), Numbered(150)), again(QStringLiteral("Rows"), Numbered(150));
        TfrxEngine engine(report), twice(reference);
        engine.AddDataSet(&rows.DataSet);
        twice.AddDataSet(&again.DataSet);
        QString firstFooter;
        // The footer's text is copied as soon as page 0 is reported, since the object itself may
        // later have its "?" replaced by the count.
        engine.OnPageFinished = [&](int page) {
            if (page == 0)
                firstFooter = engine.PreviewPages().PageTexts(0).back();
        };
        ASSERT_TRUE(engine.Prepare());
        ASSERT_TRUE(twice.Prepare());
        const TfrxPreviewPages& pages = engine.PreviewPages();
        ASSERT_GE(pages.Count(), 3);
        EXPECT_EQ(firstFooter.contains(QLatin1Char('?')), c.Fills) << firstFooter.toStdString();
        EXPECT_EQ(engine.TotalPages(), pages.Count());
        ASSERT_EQ(pages.Count(), twice.PreviewPages().Count());
        // Texts carries the rectangles too, so a right-aligned footer has to be measured and
        // placed again once the count is known. Text that kept the width and position belonging to
        // "?" would differ from the reference here.
        for (int p = 0; p < pages.Count(); ++p)
            EXPECT_EQ(Texts(pages, p), Texts(twice.PreviewPages(), p)) << "page " << p;
        EXPECT_TRUE(pages.PageTexts(pages.Count() - 1).back().contains(QString::number(pages.Count())));
    }
}
