// The PDF document writer byte for byte, the table layout of the PDF export, and
// the files read back by qpdf, pdfinfo, pdftotext and pdffonts (one batch per binary).
#include "ExportFixtures.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4PDF.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

// The folder of the expected files; the build passes its root in as a macro.
const QString kGolden = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden");

// Half the pixel size per character, a whole one for "W".
class THalfMeasurer : public THalvaneTextMeasurer {
public:
    // Depends on the pixel size and the characters alone, not on the fonts installed, so the
    // expected files are the same on every machine. QFont::pixelSize() is -1 for a font set in
    // points, so the fonts passed in have to be sized in pixels.
    double TextWidth(const QString& text, const QFont& font) const override
    {
        double w = 0;
        for (QChar ch : text)
            w += font.pixelSize() * (ch == QLatin1Char('W') ? 1.0 : 0.5);
        return w;
    }
};

// Swaps the program-wide text measurer for the life of the object. The setter returns the one it
// replaces, which is kept here and put back at the end, also when an ASSERT leaves the test early;
// later tests would otherwise measure with the wrong widths.
struct TMeasurerScope {
    std::shared_ptr<const THalvaneTextMeasurer> Previous;
    explicit TMeasurerScope(std::shared_ptr<const THalvaneTextMeasurer> m)
        : Previous(SetHalvaneTextMeasurer(std::move(m)))
    {
    }
    ~TMeasurerScope() { SetHalvaneTextMeasurer(Previous); }
};

// Compares with a stored file, or rewrites it when HARLOCK_UPDATE_GOLDEN is 1; in that mode
// nothing is compared, so the changed files have to be looked at by hand.
void CompareGolden(const QByteArray& bytes, const QString& name)
{
    const QString path = kGolden + QLatin1Char('/') + name;
    if (qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return;
    }
    QFile expected(path);
    // Leaves this helper only; the calling test goes on with its other checks.
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << qPrintable(path);
    const QByteArray want = expected.readAll();
    // Keeps the differing output beside the test binary under the same name, so that both files
    // can be opened or compared by a tool.
    if (bytes != want) {
        QFile actual(QStringLiteral(HARLOCK_TEST_BIN_DIR "/") + name);
        if (actual.open(QIODevice::WriteOnly))
            actual.write(bytes);
    }
    EXPECT_EQ(bytes, want) << qPrintable(name);
}

// The object numbers by their "n 0 obj" offsets, checked against the xref table.
std::map<int, qint64> CheckXRef(const QByteArray& pdf)
{
    std::map<int, qint64> objects;
    // The leading CR keeps "startxref" from matching, and adding 1 steps over it to the word
    // itself. A missing table gives -1 + 1 = 0, which the check below reports.
    const qsizetype xref = pdf.lastIndexOf("\rxref\r") + 1;
    const qsizetype start = pdf.lastIndexOf("startxref\r");
    EXPECT_GT(xref, 0);
    // "startxref" and its CR are 10 bytes; the digits after them up to the next CR must name the
    // offset just found.
    EXPECT_EQ(pdf.mid(start + 10, pdf.indexOf('\r', start + 10) - start - 10).toLongLong(), xref);
    // Steps over "xref" and its CR to the section line, for instance "0 5": the 2 bytes skipped
    // below are the first object number and the blank, and 5 is the count with entry 0 included.
    const qsizetype countAt = xref + 5;
    const qsizetype countEnd = pdf.indexOf('\r', countAt);
    const int count = pdf.mid(countAt + 2, countEnd - countAt - 2).toInt();
    // An entry has a fixed 20 bytes: ten digits of offset, a blank, five of generation, a blank,
    // the letter, and a blank with CR as its two-byte end. Readers compute an entry's place from
    // this, so entry n begins at n * 20.
    const QByteArray entries = pdf.mid(countEnd + 1, qsizetype(count) * 20);
    EXPECT_EQ(entries.left(20), QByteArray("0000000000 65535 f \r"));
    // Entry 0 is the head of the free list, checked above, so real objects begin at 1.
    for (int n = 1; n < count; ++n) {
        const QByteArray e = entries.mid(qsizetype(n) * 20, 20);
        EXPECT_TRUE(e.endsWith(" 00000 n \r")) << e.constData();
        const qint64 offset = e.left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\r")) << "object " << n;
        objects[n] = offset;
    }
    // The trailer follows directly on the last entry; a wrong count would put other bytes here.
    EXPECT_EQ(pdf.mid(countEnd + 1 + qsizetype(count) * 20, 8), QByteArray("trailer\r"));
    return objects;
}

QByteArray ObjectText(const QByteArray& pdf, int n)
{
    // The CR in front makes the number match as a whole: without it, a search for object 2 would
    // also stop at "12 0 obj".
    const QByteArray head = "\r" + QByteArray::number(n) + " 0 obj\r";
    const qsizetype at = pdf.indexOf(head);
    if (at < 0)
        return QByteArray();
    // From the number up to, but without, "endobj". For an empty page's length object this gives
    // "2 0 obj", CR, "0 ", CR, the text the test below expects.
    return pdf.mid(at + 1, pdf.indexOf("endobj\r", at) - at - 1);
}

// One document to write, and the object numbers that follow from its pages and fonts.
struct TWriterCase {
    const char* Name;
    const char* Golden;
    int Pages;
    bool Draw;
    bool UserFont;
    // object numbers expected: outlines, resources, pages, catalog
    int Outlines, Resources, PagesObj, Catalog;
};

} // namespace

TEST(PdfDocument, WritesTheFileByteForByte)
{
    TMeasurerScope measurer(std::make_shared<THalfMeasurer>());
    // Objects are numbered in the order they are written: two for each page (its content and the
    // length of it), the outlines, the fonts, the resources, the page tree, the page objects, the
    // catalog. Two pages with two fonts give 1 to 4, outlines 5, fonts 6 and 7, resources 8, tree
    // 9, pages 10 and 11, catalog 12.
    const TWriterCase cases[] = {
        {"no page", "pdf-nopage.pdf", 0, false, false, 1, 2, 3, 4},
        {"one empty page", "pdf-emptypage.pdf", 1, false, false, 3, 4, 5, 7},
        {"two pages, two fonts", "pdf-twopages.pdf", 2, true, false, 5, 8, 9, 12},
        {"a user font", "pdf-userfont.pdf", 1, true, true, 3, 6, 7, 9},
    };
    for (const TWriterCase& t : cases) {
        SCOPED_TRACE(t.Name);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TPDFFont helvetica;
        helvetica.Name = QStringLiteral("F1");
        TPDFFont second;
        second.Name = QStringLiteral("F2");
        second.BaseFont = poCourierBold;
        second.FontSize = 12;
        if (t.UserFont) {
            second.UseUserFont = true;
            QFont times(QStringLiteral("Times New Roman"), 12);
            times.setBold(true);
            second.SetUserFont(times);
        }
        TPDFDocument doc(&buffer);
        doc.BeginDoc();
        for (int p = 0; p < t.Pages; ++p) {
            doc.NewPage();
            if (!t.Draw)
                continue;
            // A font is selected anew after each NewPage. In the case of the user font there is
            // one page, so its text is in Helvetica and the second font is just registered.
            doc.SelectFont(p == 0 ? helvetica : second);
            // The text comes already escaped, a\(b\)c\\d once C++ has read the literal; the writer
            // puts it between its parentheses as it is.
            doc.TextOut(84, 700, QStringLiteral("a\\(b\\)c\\\\d"), 0x0000FF);
            doc.DrawLine(0x00FF00, 84, 690.25, 552, 690.25);
            doc.FillRect(int32_t(0x80FF0000), 84.5, 600, 100, 19.5);
        }
        // Fonts are added after the pages have used their names and before EndDoc, since the font
        // objects follow the page contents in the file.
        if (t.Pages == 2 || t.UserFont) {
            doc.AddFont(&helvetica);
            doc.AddFont(&second);
        }
        doc.EndDoc();

        CompareGolden(bytes, QLatin1String(t.Golden));
        // Line feeds only after the stream keyword, which the format asks for.
        QByteArray withoutStreams = bytes;
        // Drops the line feeds allowed after "stream"; any that remains would come from another
        // place in the file.
        withoutStreams.replace("stream\r\n", "stream\r");
        EXPECT_FALSE(withoutStreams.contains('\n'));
        EXPECT_TRUE(bytes.endsWith("%%EOF"));
        const auto objects = CheckXRef(bytes);
        // The map leaves out the free entry 0 and the catalog is the last object, so its number is
        // also the number of objects.
        EXPECT_EQ(int(objects.size()), t.Catalog);
        EXPECT_TRUE(ObjectText(bytes, t.Outlines).contains("/Type /Outlines"));
        EXPECT_TRUE(ObjectText(bytes, t.Resources).contains("/ProcSet [ /PDF /Text ]"));
        EXPECT_TRUE(ObjectText(bytes, t.PagesObj).contains(QStringLiteral("/Count %1").arg(t.Pages).toLatin1()));
        EXPECT_TRUE(ObjectText(bytes, t.Catalog).contains("/Type /Catalog"));
        // Page i has its content in object 2i - 1 and the length in 2i, a separate object because
        // the length is known only after the content is written. The page objects follow the tree,
        // at PagesObj + i.
        for (int i = 1; i <= t.Pages; ++i) {
            EXPECT_TRUE(ObjectText(bytes, 2 * i - 1).contains(QStringLiteral("<< /Length %1 0 R >>").arg(2 * i).toLatin1()));
            EXPECT_TRUE(ObjectText(bytes, t.PagesObj + i).contains(QStringLiteral("/Contents %1 0 R").arg(2 * i - 1).toLatin1()));
        }
        if (t.Pages == 0) {
            EXPECT_TRUE(ObjectText(bytes, t.PagesObj).contains("/Kids []"));
        }
        if (t.Pages == 1 && !t.Draw) {
            EXPECT_EQ(ObjectText(bytes, 2), QByteArray("2 0 obj\r0 \r"));
        }
        if (t.Draw) {
            // Escaped text passes unchanged; colours by their low three bytes.
            EXPECT_TRUE(bytes.contains("84 700 Td (a\\(b\\)c\\\\d) Tj\r"));
            EXPECT_TRUE(bytes.contains("0.00 0.00 1.00 rg\r"));
            // 690.25 lies exactly between two values of one decimal, and C libraries may round it
            // either way, so both results are accepted.
            EXPECT_TRUE(bytes.contains("0.00 1.00 0.00 RG\r84.0 690.2 m \r552.0 690.2 l \r1.0 w \rS\r") ||
                        bytes.contains("0.00 1.00 0.00 RG\r84.0 690.3 m \r552.0 690.3 l \r1.0 w \rS\r"));
            EXPECT_TRUE(bytes.contains("0.00 0.00 1.00 rg\r") && bytes.contains("84.5 600.0 100.0 19.5 re f\r"));
        }
        if (t.UserFont) {
            // The fonts come right after the outlines, F1 first, so the second one has the number
            // Outlines + 2.
            const QByteArray font = ObjectText(bytes, t.Outlines + 2);
            EXPECT_TRUE(font.contains("/Subtype /TrueType\r/Name /F2\r/BaseFont /TimesNewRoman,Bold\r")) << font.constData();
            // 6 points of 12 for every code, 12 for "W" (87).
            EXPECT_TRUE(font.contains("/Widths [0 500 500 ")) << font.constData();
            EXPECT_TRUE(font.contains(" 500 1000 500 ")) << font.constData();
        }
    }
}

TEST(PdfDocument, FontNamesDifferingInCaseClash)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPDFDocument doc(&buffer);
    doc.BeginDoc();
    TPDFFont a;
    a.Name = QStringLiteral("DataFont");
    TPDFFont b;
    b.Name = QStringLiteral("datafont");
    doc.AddFont(&a);
    try {
        // Names are compared without regard to case, and the message quotes the name as the second
        // font spells it. FAIL returns from the test when no exception comes.
        doc.AddFont(&b);
        FAIL() << "the second font was registered";
    } catch (const EHalvaneError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Font datafont already exists"));
    }
}

TEST(PdfDocument, StandardFontWidths)
{
    struct TCase {
        int Font;
        uint8_t Code;
        int Width;
    };
    // Widths are in thousandths of the font size. The last case asks for a font number past the
    // end of the table and must get 0.
    const TCase cases[] = {
        {poHelvetica, ' ', 278}, {poTimesRoman, ' ', 250}, {poZapfDingbats, ' ', 278},
        {poHelvetica, 'A', 667}, {poTimesBold, 'A', 722},  {poHelvetica, '@', 1015},
        {poHelvetica, 160, 400}, {poTimesRoman, 160, 300}, {poHelvetica, 1, 663},
        {poTimesRoman, 1, 663},  {poZapfDingbats, 1, 741}, {poCourierBold, 'i', 600},
        {poSymbol, 'A', 722},    {14, 'A', 0},
    };
    for (const TCase& t : cases)
        EXPECT_EQ(StdFontCharWidth(t.Font, t.Code), t.Width) << t.Font << " " << int(t.Code);
    // Per character, so narrow characters at small sizes count 0.
    EXPECT_EQ(StdFontTextWidth("iii", 2, poHelvetica), 0);
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // That byte adds nothing, and "A" is 667 * 10 / 1000, cut to 6, so the sum is 6 + 0 + 6 = 12.
    EXPECT_EQ(StdFontTextWidth(QByteArray("A\0A", 3), 10, poHelvetica), 12);
    // The 74 points a column of width 10 takes in the layout tests below: its 10 characters and 3
    // more for spacing.
    EXPECT_EQ(StdFontAverageWidth(10, poHelvetica, 13), 74);
}

// ---------------------------------------------------------------- the component

namespace {

// One text operator of a page: the font's resource name, the place in points from the bottom left,
// and the text with its escapes still in it.
struct TText {
    QString Font;
    int X;
    int Y;
    QString Text;
};

// Every text drawn, in order.
std::vector<TText> Texts(const QByteArray& pdf)
{
    std::vector<TText> out;
    // Takes whole coordinates only. The text is matched as short as possible, up to ") Tj", so
    // escaped parentheses inside it do not end it too early.
    static const QRegularExpression re(QStringLiteral("BT\r/(\\w+) \\d+ Tf\r(-?\\d+) (-?\\d+) Td \\((.*?)\\) Tj\rET\r"));
    auto it = re.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({m.captured(1), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4)});
    }
    return out;
}

QStringList Rects(const QByteArray& pdf)
{
    // The four numbers of each filled rectangle as one string, "x y width height", in drawing
    // order and without regard to pages.
    QStringList out;
    static const QRegularExpression re(QStringLiteral("([-\\d. ]+) re f\r"));
    auto it = re.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

// The first exact match in its escaped form, or null. The pointer leads into the vector passed in,
// so that one has to stay alive and unchanged while it is used.
const TText* FindText(const std::vector<TText>& texts, const QString& text)
{
    for (const TText& t : texts)
        if (t.Text == text)
            return &t;
    return nullptr;
}

// A table with ID counting from 1 and the given values as NAME. An appended record starts with an
// empty value ahead of the two fields. The cursor is put back on the first record, since appending
// leaves it further on.
std::unique_ptr<TdxMemData> MakeTexts(const QStringList& values)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 200);
    ds->Open();
    int i = 0;
    for (const QString& v : values)
        ds->AppendRecord({QVariant(), ++i, v});
    ds->First();
    return ds;
}

} // namespace

TEST(PdfExport, DefaultLayout)
{
    UseFixedFormatDefaults();
    auto ds = MakeTexts({QStringLiteral("one"), QStringLiteral("two")});
    THalvane4PDF c;
    c.SetDataSet(ds.get());
    // Widths count characters, not points: ten of them become 74 points with the spacing added.
    c.SetColumnsWidth({QStringLiteral("ID=10"), QStringLiteral("NAME=10")});
    c.SetCaptions({QStringLiteral("ID=Identifier of the row")});
    c.SetHeader({QStringLiteral("Head (1)")});
    const QByteArray pdf = ExportBytes(c);
    const auto texts = Texts(pdf);
    // Header at the top of the print box less a line step.
    const TText* head = FindText(texts, QStringLiteral("Head \\(1\\)"));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->X, 84);
    // PDF counts upwards from the bottom of the page, so going down the page means subtracting:
    // 786 less one line of 15 gives 771.
    EXPECT_EQ(head->Y, (842 - 56) - 15); // A4's 842 points less the top margin
    // The caption widens its column: 21 + 6 average characters of Helvetica 10.
    const std::vector<int> edges = c.ColumnEdges();
    // There is one edge more than there are columns, the last being the right side of the table.
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[0], 84);
    // The caption has 21 characters and asks for more room than the 10 of the data, so the caption
    // decides the width; in the NAME column the data does.
    EXPECT_EQ(edges[1], 84 + StdFontAverageWidth(10, poHelvetica, 21 + 6));
    EXPECT_EQ(edges[2] - edges[1], 74);
    const TText* caption = FindText(texts, QStringLiteral("Identifier of the row"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->Font, QStringLiteral("CaptionFont"));
    // Texts are set in from the column's left edge by one and a half average characters, captions
    // and data alike.
    EXPECT_EQ(caption->X, 84 + StdFontAverageWidth(10, poHelvetica, 1.5));
    // header 771, half gap 766 (rule), caption 751, rule 746, rows step 20.
    EXPECT_EQ(caption->Y, 751);
    const TText* one = FindText(texts, QStringLiteral("one"));
    const TText* two = FindText(texts, QStringLiteral("two"));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->Y, 731);
    // A single-line row steps down by 20, one line of 15 and a gap of 5, so its rule lies 5 below
    // the text.
    EXPECT_EQ(two->Y, 711);
    EXPECT_EQ(one->X, edges[1] + StdFontAverageWidth(10, poHelvetica, 1.5));
    EXPECT_TRUE(pdf.contains("84.0 766.0 m \r")) << "the rule above the captions";
    // Column lines from the table top to the last rule.
    EXPECT_TRUE(pdf.contains(QStringLiteral("%1.0 766.5 m \r%1.0 705.5 l \r").arg(edges[2]).toLatin1()));
}

TEST(PdfExport, LineBreaksPagesAndBackgrounds)
{
    UseFixedFormatDefaults();
    // Column NAME: width 10 gives 74 points, 17 of them spacing: 57 usable. At size 10
    // "W" counts 9, "a" 5 and "i" 2.
    const QString exact = QStringLiteral("WWWWWaai");  // 57
    // Four W, four a and one i: 4 * 9 + 4 * 5 + 2 = 58, where the text above has 5 * 9 + 2 * 5 + 2
    // = 57.
    const QString wider = QStringLiteral("WWWWaaaai"); // 58
    struct TCase {
        const char* Name;
        QString Text;
        int Width;
        int Lines;
    };
    const TCase cases[] = {
        {"exactly the usable width", exact, 10, 1},
        {"one point wider", wider, 10, 2},
        // No room left by the spacing: one line, no division by zero.
        {"a column without room", wider, 0, 1},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        // Checks the premise first: if the width table changed, the cases would no longer sit on
        // the two sides of the limit.
        ASSERT_EQ(StdFontTextWidth(t.Text.toLatin1(), 10, poHelvetica), t.Text == exact ? 57 : 58);
        auto ds = MakeTexts({t.Text});
        THalvane4PDF c;
        c.SetDataSet(ds.get());
        // A caption can widen its column, which would give the column of width 0 some room after
        // all.
        c.SetAllowCaptions(false);
        c.SetColumnsWidth({QStringLiteral("ID=10"), QStringLiteral("NAME=%1").arg(t.Width)});
        const auto texts = Texts(ExportBytes(c));
        int pieces = 0;
        // Counts the data texts other than "1", which is the record's ID in the first column.
        for (const TText& x : texts)
            pieces += x.Font == QStringLiteral("DataFont") && x.Text != QStringLiteral("1");
        EXPECT_EQ(pieces, t.Lines);
        if (t.Lines == 2) {
            // Split by characters, not at word ends: the rounded-up half and the rest, so
            // that the last piece is never the widest.
            EXPECT_TRUE(FindText(texts, QStringLiteral("WWWWa")));
            // Nine characters split into five and four, 41 and 17 points wide, and both fit the
            // 57.
            EXPECT_TRUE(FindText(texts, QStringLiteral("aaai")));
        }
    }

    // Page breaks, a footer continued on a new page, coloured cells.
    QStringList values;
    for (int i = 1; i <= 40; ++i)
        values << QStringLiteral("v%1").arg(i);
    // The third record; its parentheses are written as escapes, so the breaking has to cope with
    // them too.
    values[2] = QStringLiteral("a long text (with parentheses) in three lines or more");
    auto ds = MakeTexts(values);
    THalvane4PDF c;
    c.SetDataSet(ds.get());
    c.SetColumnsWidth({QStringLiteral("ID=10"), QStringLiteral("NAME=10")});
    QStringList footer;
    for (int i = 0; i < 50; ++i)
        footer << QStringLiteral("foot %1").arg(i);
    c.SetFooter(footer);
    // Records and columns are numbered from 0 here, so 1 and 2 are the second and third rows and
    // column 1 is NAME. The first ID alone is aligned to the right.
    c.OnGetCellParams = [](THalvane4*, int recNo, int colNo, const QString&, THalvaneColAlign& align, QFont*,
                           TColor& background) {
        if (colNo == 1 && (recNo == 1 || recNo == 2))
            background = 0x00FFFF;
        if (colNo == 0 && recNo == 0)
            align = ecaRight;
    };
    // The low byte of a TColor is red, so this must turn up in the file as "1.00 0.00 0.00 rg".
    c.OnGetCellFontColor = [](THalvane4*, int recNo, int colNo, const QString&, TColor& color) {
        if (recNo == 0 && colNo == 1)
            color = 0x0000FF;
    };
    const QByteArray pdf = ExportBytes(c);
    const auto texts = Texts(pdf);
    // Rows of 20 from 751: row 3 takes lines at 711, 696, ...; a page holds what fits above 56.
    const TText* v1 = FindText(texts, QStringLiteral("v1"));
    ASSERT_TRUE(v1);
    EXPECT_TRUE(pdf.contains("1.00 0.00 0.00 rg\r")) << "the event's text colour";
    const TText* id1 = FindText(texts, QStringLiteral("1"));
    ASSERT_TRUE(id1);
    // The column ends at 158; less 17 points of spacing and 5 for the digit, the text begins at
    // 136.
    EXPECT_EQ(id1->X, 84 + 74 - StdFontAverageWidth(10, poHelvetica, 3) - StdFontTextWidth("1", 10, poHelvetica));
    const QStringList rects = Rects(pdf);
    // Cells without a colour of their own draw no rectangle, so the two coloured ones are the
    // whole list.
    ASSERT_EQ(rects.size(), 2);
    // Row 2 (one line at 731): y 726, height 19.5. Row 3 (lines from 711): its own lines only.
    EXPECT_EQ(rects[0], QStringLiteral("158.0 726.0 74.0 19.5"));
    const TText* long1 = nullptr;
    int longLines = 0;
    int lowest = 10000;
    // Picks out the pieces of the long text: the NAME column to the right of 158, the data font to
    // leave out captions and footer, and no short values, which begin with "v".
    for (const TText& x : texts)
        if (x.Y <= 711 && x.Y > 500 && x.X < 300 && x.X > 158 && x.Font == QStringLiteral("DataFont") &&
            !x.Text.startsWith(QLatin1Char('v'))) {
            long1 = long1 ? long1 : &x;
            ++longLines;
            lowest = std::min(lowest, x.Y);
        }
    ASSERT_TRUE(long1);
    ASSERT_GT(longLines, 2);
    EXPECT_EQ(long1->Y, 711);
    // The long row begins at the rule 726, half a point above the fill, so that the colour does
    // not cover the line.
    const double rectTop = 711 + 15 - 0.5;
    const QStringList r = rects[1].split(QLatin1Char(' '));
    // The fill reaches down to the row's lower rule, 5 points below its last line, so it grows
    // with the number of lines.
    EXPECT_DOUBLE_EQ(r[1].toDouble(), lowest - 5.0) << qPrintable(rects[1]);
    EXPECT_DOUBLE_EQ(r[1].toDouble() + r[3].toDouble(), rectTop) << qPrintable(rects[1]);
    // Escapes are never cut apart.
    for (const TText& x : texts)
        EXPECT_FALSE(x.Text.endsWith(QLatin1Char('\\')) && !x.Text.endsWith(QStringLiteral("\\\\"))) << qPrintable(x.Text);

    // The CR after the word keeps the page tree, "/Type /Pages", out of the count.
    const int pages = int(pdf.count("/Type /Page\r"));
    EXPECT_GE(pages, 3);
    // Every row stays above the bottom margin; the footer goes on at the top margin.
    for (const TText& x : texts)
        EXPECT_GE(x.Y, 56) << qPrintable(x.Text);
    const TText* lastFoot = FindText(texts, QStringLiteral("foot 49"));
    ASSERT_TRUE(lastFoot);
    const TText* v40 = FindText(texts, QStringLiteral("v40"));
    ASSERT_TRUE(v40);
    // Contents stand in the file in page order, so a stream keyword between the last row and the
    // last footer line shows that they are on different pages.
    const qsizetype footAt = pdf.indexOf("(foot 49)");
    const qsizetype lastRowAt = pdf.indexOf("(v40)");
    const qsizetype pageBetween = pdf.indexOf("stream\r", lastRowAt);
    EXPECT_TRUE(pageBetween > 0 && pageBetween < footAt) << "the footer continues on a new page";
    bool atTop = false;
    for (const TText& x : texts)
        atTop = atTop || (x.Text.startsWith(QStringLiteral("foot")) && x.Y == (842 - 56) - 15);
    // 771 is the first line of a page, which a footer line reaches only by being carried over to a
    // new one.
    EXPECT_TRUE(atTop);
}

TEST(PdfExport, EmptySourceAndFontClash)
{
    UseFixedFormatDefaults();
    auto ds = MakeTexts({});
    THalvane4PDF c;
    c.SetDataSet(ds.get());
    c.SetHeader({QStringLiteral("head")});
    c.SetFooter({QStringLiteral("foot")});
    const QByteArray pdf = ExportBytes(c);
    const auto texts = Texts(pdf);
    // The header, the two captions and the footer: an empty source still gets its captions but no
    // rows.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].Text, QStringLiteral("ID"));
    EXPECT_EQ(texts[3].Text, QStringLiteral("foot"));
    // Column lines from the table top (766) to the captions' lower rule (746).
    EXPECT_TRUE(pdf.contains("84.0 766.5 m \r84.0 745.5 l \r"));
    CheckXRef(pdf);

    THalvane4PDF clash;
    clash.SetDataSet(ds.get());
    // Differs from the name of the data font only in case, so registering the export's fonts must
    // raise the clash tested above for the document.
    clash.Options().FooterFont.Name = QStringLiteral("datafont");
    EXPECT_THROW(ExportBytes(clash), EHalvaneError);
}

// ---------------------------------------------------------------- outside readers

namespace {

// What the four programs print about one file, kept apart so that each check looks at the right
// output.
struct TReadBack {
    QString Check;
    QString Info;
    QString Text;
    QString Fonts;
};

// qpdf --check, pdfinfo, pdftotext -layout and pdffonts over every file, in one shell.
std::map<QString, TReadBack> ReadBack(const QStringList& files, QString& error)
{
    std::map<QString, TReadBack> out;
    // Lines beginning with "@@" separate the outputs. The error stream is joined in, so a reader's
    // complaints are shown when a check fails. The bare echo after pdftotext ends its last line,
    // as that output closes with a form feed and the next marker has to begin a line.
    QString script = QStringLiteral("for f in \"$@\"; do echo \"@@check $f\"; qpdf --check \"$f\" 2>&1; echo \"@@rc $?\";"
                                    " echo \"@@info\"; pdfinfo \"$f\" 2>&1; echo \"@@text\"; pdftotext -layout -enc UTF-8 \"$f\" - 2>&1;"
                                    " echo; echo \"@@fonts\"; pdffonts \"$f\" 2>&1; done");
    QProcess p;
    // The argument after the script becomes $0 and the files become "$@", so their names are
    // passed as arguments and never parsed by the shell.
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + files);
    if (!p.waitForFinished(120000)) {
        error = QStringLiteral("the readers did not finish");
        return out;
    }
    const QString all = QString::fromUtf8(p.readAllStandardOutput());
    QString file;
    // Points at the field that receives the lines to come. Adding further files does not move the
    // elements of a std::map, so the pointer stays valid.
    QString* part = nullptr;
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("@@check "))) {
            file = line.mid(8);
            part = &out[file].Check;
        } else if (line.startsWith(QStringLiteral("@@rc "))) {
            // The exit code is stored with its marker in the output of qpdf, where the tests look
            // for "@@rc 0"; the current field stays the same.
            out[file].Check += line + QLatin1Char('\n');
        } else if (line == QStringLiteral("@@info")) {
            part = &out[file].Info;
        } else if (line == QStringLiteral("@@text")) {
            part = &out[file].Text;
        } else if (line == QStringLiteral("@@fonts")) {
            part = &out[file].Fonts;
        } else if (part) {
            *part += line + QLatin1Char('\n');
        }
    }
    return out;
}

// Looks for the programs on the PATH; the tests that need them are skipped, not failed, when one
// is absent.
bool HaveReaders()
{
    for (const char* tool : {"qpdf", "pdfinfo", "pdftotext", "pdffonts"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

} // namespace

TEST(PdfExport, ReadersFindTheFilesSoundAndTheTextInOrder)
{
    if (!HaveReaders())
        GTEST_SKIP() << "qpdf or poppler-utils are not installed";
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    // HARLOCK_KEEP_EXPORTS=1 leaves the files in place for a look at them in a viewer.
    dir.setAutoRemove(qEnvironmentVariableIntValue("HARLOCK_KEEP_EXPORTS") != 1);
    ASSERT_TRUE(dir.isValid());
    struct TFileCase {
        const char* Name;
        QStringList Values;
        int Rows;
        bool UserFont;
        QStringList Fonts; // in pdffonts' listing
    };
    const QString greek = QStringLiteral("Καλημέρα κόσμε");
    const QString cyrillic = QStringLiteral("Съешь же ещё этих булок");
    const QString cjk = QStringLiteral("数据库导出");
    const QString latin = QStringLiteral("Grüße à la française");
    // "mixed" needs glyphs the standard fonts do not have and a value with characters that must be
    // escaped; "many" goes over several pages; "empty" has no record at all, but its footer must
    // still be found.
    const TFileCase cases[] = {
        {"mixed", {latin, cyrillic, greek, cjk, QStringLiteral("x (y) \\ z")}, 5, false, {"Helvetica", "Identity-H"}},
        {"many", {}, 300, false, {"Helvetica"}},
        {"userfont", {latin, cyrillic}, 2, true, {"DejaVuSans", "CID TrueType"}},
        {"empty", {}, 0, false, {}},
    };
    QStringList files;
    for (const TFileCase& t : cases) {
        QStringList values = t.Values;
        // Fills up with "row n" from the values given to the wanted number of rows; the check
        // below builds the same list again.
        for (int i = values.size(); i < t.Rows; ++i)
            values << QStringLiteral("row %1").arg(i + 1);
        auto ds = MakeTexts(values);
        THalvane4PDF c;
        c.SetDataSet(ds.get());
        c.SetColumnsWidth({QStringLiteral("ID=5"), QStringLiteral("NAME=40")});
        c.SetFooter({QStringLiteral("the end")});
        if (t.UserFont) {
            // Both steps are needed: the flag turns the user font on and the call supplies it. The
            // expected listing names DejaVu Sans, so that font has to be installed.
            c.Options().DataFont.UseUserFont = true;
            c.Options().DataFont.SetUserFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        }
        c.SetFileName(dir.filePath(QLatin1String(t.Name) + QStringLiteral(".pdf")));
        c.Execute();
        files << c.FileName();
    }
    // The writer's own files too.
    const std::pair<const char*, int> written[] = {{"pdf-emptypage.pdf", 1}, {"pdf-twopages.pdf", 2}, {"pdf-userfont.pdf", 1}};
    QStringList goldens;
    for (const auto& w : written)
        goldens << kGolden + QLatin1Char('/') + QLatin1String(w.first);
    QString error;
    // Both groups go through one run of the shell, and the results are found by file path.
    const auto results = ReadBack(files + goldens, error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    for (int i = 0; i < goldens.size(); ++i) {
        SCOPED_TRACE(goldens[i].toStdString());
        ASSERT_TRUE(results.count(goldens[i]));
        const TReadBack& r = results.at(goldens[i]);
        EXPECT_TRUE(r.Check.contains(QStringLiteral("@@rc 0"))) << qPrintable(r.Check);
        // The blanks are those with which pdfinfo lines up its columns.
        EXPECT_TRUE(r.Info.contains(QStringLiteral("Pages:           %1\n").arg(written[i].second))) << qPrintable(r.Info);
    }
    int k = 0;
    for (const TFileCase& t : cases) {
        SCOPED_TRACE(t.Name);
        const QString file = files[k++];
        ASSERT_TRUE(results.count(file));
        const TReadBack& r = results.at(file);
        EXPECT_TRUE(r.Check.contains(QStringLiteral("No syntax or stream encoding errors found")) &&
                    r.Check.contains(QStringLiteral("@@rc 0")))
            << qPrintable(r.Check);
        const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(r.Info).captured(1).toInt();
        // A row takes 20 points and the print box is 730 high, so about 36 rows fit on a page and
        // 300 need nine.
        EXPECT_EQ(pages, t.Rows > 100 ? 9 : 1) << qPrintable(r.Info);
        // Every value, in order, on its own line.
        qsizetype at = 0;
        QStringList values = t.Values;
        for (int i = values.size(); i < t.Rows; ++i)
            values << QStringLiteral("row %1").arg(i + 1);
        values << QStringLiteral("the end");
        for (const QString& v : values) {
            // Each search starts behind the previous find, which proves the order as well as the
            // presence; after a miss the position stays, so one lost value does not hide the
            // others.
            const qsizetype found = r.Text.indexOf(v, at);
            EXPECT_GE(found, 0) << qPrintable(v) << "\n" << qPrintable(r.Text);
            if (found >= 0)
                at = found + v.size();
        }
        for (const QString& f : t.Fonts)
            EXPECT_TRUE(r.Fonts.contains(f)) << qPrintable(f) << "\n" << qPrintable(r.Fonts);
        // Applies to the cases with texts beyond Latin-1. A subset carries six capitals and a plus
        // sign before its name, and the two "yes" are the columns for embedded and subset.
        if (t.Rows > 0 && t.Values.size() > 1) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("[A-Z]{6}\\+\\S+\\s+CID .*Identity-H\\s+yes\\s+yes")).match(r.Fonts).hasMatch())
                << "embedded subsets\n" << qPrintable(r.Fonts);
        }
    }
}

TEST(PdfExport, PageGeometry)
{
    struct TCase {
        const char* Name;
        std::function<void(THalvanePDFPageOptions&)> Set;
        TPDFBox Page;
        TPDFBox Print;
    };
    // Boxes are left, top, right, bottom, with the default margins 84, 56, 42 and 56. In landscape
    // they turn with the sheet: the left margin of 84 ends up at the bottom and the right one of
    // 42 at the top.
    const TCase cases[] = {
        // A4 is 595.4 x 841.7 points in the paper table: whole points to the nearest, the box the
        // page's whole size (pdfinfo: 595 x 842).
        {"A4 defaults", [](THalvanePDFPageOptions&) {}, {0, 0, 595, 842}, {84, 56, 595 - 42, 842 - 56}},
        {"landscape turns the margins",
         [](THalvanePDFPageOptions& p) { p.SetOrientation(poLandscape); },
         {0, 0, 842, 595},
         {56, 42, 842 - 56, 595 - 84}},
        {"and back restores them",
         [](THalvanePDFPageOptions& p) {
             // Turning there and back must end at the starting margins, so the two turns have to
             // be opposite and not the same one twice.
             p.SetOrientation(poLandscape);
             p.SetOrientation(poPortrait);
         },
         {0, 0, 595, 842},
         {84, 56, 595 - 42, 842 - 56}},
        {"a format after landscape is portrait with landscape margins",
         [](THalvanePDFPageOptions& p) {
             // The new format sets the size upright again but leaves the margins as the earlier
             // turn left them.
             p.SetOrientation(poLandscape);
             p.SetFormat(pfLetter);
         },
         {0, 0, 612, 792},
         {56, 42, 612 - 56, 792 - 84}},
        {"millimetres to the nearest point",
         [](THalvanePDFPageOptions& p) {
             // The unit comes first, since the numbers after it are read in it: 10.9 mm are 10.9 /
             // 25.4 * 72 = 30.9 points, hence 31.
             p.SetUnits(unMillimeter);
             p.SetMarginLeft(10.9); // 30.9 points
             p.SetWidth(100);       // 283.46
         },
         {0, 0, 283, 842},
         {31, 56, 283 - 42, 842 - 56}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        // Fresh options for each case, so that no unit or turn carries over into the next.
        THalvanePDFPageOptions p;
        t.Set(p);
        EXPECT_EQ(p.GetPageBox(), t.Page);
        EXPECT_EQ(p.GetPrintBox(), t.Print);
    }
    THalvanePDFPageOptions p;
    p.SetUnits(unMillimeter);
    // 84 points are 29.63 mm and read as 30.
    EXPECT_DOUBLE_EQ(p.MarginLeft(), 30.0); // 84 points
    p.SetUnits(unInch);
    // Computed from the 84 points, 84 / 72 = 1.167, and not from the rounded 30 mm, which would
    // give 1.18: changing units does not add up rounding errors.
    EXPECT_DOUBLE_EQ(p.MarginLeft(), 1.17);
    // Setting a width makes the format a user-defined one, even when the value is the one it
    // already had.
    p.SetWidth(p.Width());
    EXPECT_EQ(p.Format(), pfUser);
}

// Captions off, line breaking off, and which backgrounds are painted.
TEST(PdfExport, OptionsOffAndBackgrounds)
{
    UseFixedFormatDefaults();
    struct TCase {
        const char* Name;
        bool Captions;
        bool Break;
        TColor Background;
        int Rects;
    };
    // White counts as no background and paints nothing, while 0xFFFFFE, one step away, is painted.
    // The 45 are one rectangle for each record's NAME cell, however many lines the cell has.
    const TCase cases[] = {
        {"no captions", false, true, 0xFFFFFF, 0},
        {"no breaking", true, false, 0xFFFFFE, 45},
        {"a system colour by its low bytes", true, true, int32_t(0x800000FF), 45},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        QStringList values;
        for (int i = 0; i < 45; ++i)
            values << QStringLiteral("a rather long value that needs several lines %1").arg(i);
        auto ds = MakeTexts(values);
        THalvane4PDF c;
        c.SetDataSet(ds.get());
        c.SetAllowCaptions(t.Captions);
        c.SetAutoBreakString(t.Break);
        c.SetColumnsWidth({QStringLiteral("ID=3"), QStringLiteral("NAME=10")});
        // A copy for the handler to capture by value.
        const TColor bg = t.Background;
        c.OnGetCellParams = [bg](THalvane4*, int, int colNo, const QString&, THalvaneColAlign&, QFont*, TColor& background) {
            if (colNo == 1)
                background = bg;
        };
        const QByteArray pdf = ExportBytes(c);
        EXPECT_EQ(int(Rects(pdf).size()), t.Rects);
        const auto texts = Texts(pdf);
        // The captions or the first row at the top of the print box less a line step.
        ASSERT_FALSE(texts.empty());
        // 771 is the first text line of a page, whether captions or data stand there.
        EXPECT_EQ(texts.front().Y, 771);
        const qsizetype firstStream = pdf.indexOf("stream\r\n");
        const qsizetype firstText = pdf.indexOf("BT\r");
        // What the first page draws before its first text. A move operator in it means a line, and
        // the backgrounds do not disturb this, being drawn as rectangles.
        const QByteArray head = pdf.mid(firstStream, firstText - firstStream);
        EXPECT_EQ(head.contains(" m \r"), t.Captions) << "a rule above the first row only with captions";
        // CR LF comes only after the opening keyword, so the "endstream" of the first page does
        // not match.
        const qsizetype second = pdf.indexOf("stream\r\n", firstText);
        ASSERT_GT(second, 0) << "a second page";
        // 786 is the top of the print box, 842 less the margin of 56.
        EXPECT_TRUE(pdf.mid(second, 200).contains("84.0 786.0 m \r")) << "later pages start with a rule";
        if (!t.Break) {
            for (const TText& x : texts) {
                bool number = false;
                x.Text.toInt(&number);
                // Texts that are numbers are the IDs; the others must be whole values, which are
                // longer than 44 characters.
                if (x.Font == QStringLiteral("DataFont") && !number) {
                    EXPECT_TRUE(x.Text.startsWith(QStringLiteral("a rather")) && x.Text.size() > 44) << qPrintable(x.Text);
                }
            }
        }
        // The system bit on top is dropped and FF in the lowest byte is red.
        if (t.Background == int32_t(0x800000FF)) {
            EXPECT_TRUE(pdf.contains("1.00 0.00 0.00 rg\r"));
        }
    }
}

// Columns wider together than the page are narrowed to it, down to a readable width:
// sixteen long columns stay on one page with their texts broken inside the cells; forty
// go on in bands, each page of rows followed by pages of the same rows with the next
// columns. pdftotext finds every caption and every value whole, once.
TEST(PdfExport, EveryColumnIsOnAPage)
{
    if (!HaveReaders())
        GTEST_SKIP() << "qpdf or poppler-utils are not installed";
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIntValue("HARLOCK_KEEP_EXPORTS") != 1);
    ASSERT_TRUE(dir.isValid());
    struct TWide {
        const char* Name;
        int Columns, Size, Rows;
        bool Long; // values of 30 more characters after their token
        int Bands;
    };
    // The sixteen columns ask for far more than the page but still fit when narrowed, so they make
    // one band. The forty would fall below the readable width and are spread over three.
    const TWide cases[] = {
        {"sixteen", 16, 40, 1, true, 1},
        {"forty", 40, 4, 60, false, 3},
    };
    QStringList files;
    std::vector<std::vector<int>> edges, bands;
    // Taken from default options, which the exports below use too.
    const TPDFBox print = TPDFOptions().PageOptions.GetPrintBox();
    // The narrowest width allowed, four average characters of the data font; set inside the loop
    // because the font belongs to the exporter.
    int readable = 0;
    for (const TWide& t : cases) {
        auto ds = std::make_unique<TdxMemData>();
        for (int i = 1; i <= t.Columns; ++i)
            ds->AddField(QStringLiteral("C%1").arg(i), ftString, t.Size);
        ds->Open();
        for (int r = 0; r < t.Rows; ++r) {
            QVariantList row{QVariant()};
            // Row and column make a unique number, row 2 and column 7 giving 207, since there are
            // never more than 40 columns. With at most four digits the numbers fit a narrowed
            // column unbroken and can be counted as whole words.
            for (int i = 1; i <= t.Columns; ++i)
                row << (t.Long ? QStringLiteral("v%1 ").arg(i) + QString(30, QLatin1Char('x'))
                               : QString::number(r * 100 + i));
            ds->AppendRecord(row);
        }
        ds->First();
        THalvane4PDF c;
        c.SetDataSet(ds.get());
        files << dir.filePath(QLatin1String(t.Name) + QStringLiteral(".pdf"));
        c.SetFileName(files.last());
        c.Execute();
        // Edges and bands are read after Execute, which works them out, and copied before the
        // exporter goes out of scope.
        edges.push_back(c.ColumnEdges());
        bands.push_back(c.ColumnBands());
        readable = StdFontAverageWidth(c.Options().DataFont.Size(), c.Options().DataFont.BaseFont, 4);
    }
    QString error;
    const auto read = ReadBack(files, error);
    ASSERT_EQ(read.size(), files.size()) << qPrintable(error);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const TWide& t = cases[k];
        SCOPED_TRACE(t.Name);
        const std::vector<int>& e = edges[k];
        const std::vector<int>& b = bands[k];
        ASSERT_EQ(e.size(), size_t(t.Columns + 1));
        // Holds the index of the first column of each band and, at the end, the number of columns,
        // so neighbouring entries enclose a band.
        ASSERT_EQ(b.size(), size_t(t.Bands + 1));
        EXPECT_EQ(b.front(), 0);
        EXPECT_EQ(b.back(), t.Columns);
        for (size_t i = 0; i + 1 < b.size(); ++i)
            EXPECT_LE(e[size_t(b[i + 1])] - e[size_t(b[i])], print.Right - print.Left) << "band " << i;
        // Narrowing has to stop above this width; the rest is left to the bands.
        for (size_t i = 0; i + 1 < e.size(); ++i)
            EXPECT_GT(e[i + 1] - e[i], readable) << i;
        const TReadBack& back = read.at(files[int(k)]);
        EXPECT_TRUE(back.Check.contains(QStringLiteral("@@rc 0"))) << qPrintable(back.Check);
        const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(back.Info).captured(1).toInt();
        // Each page of rows is repeated once per band, so the pages come in whole groups of that
        // size.
        EXPECT_EQ(pages % t.Bands, 0) << pages;
        if (t.Bands > 1) {
            EXPECT_GE(pages, 2 * t.Bands) << "rows over more than one page";
        }
        // Words are compared whole, so "C1" is not found inside "C10" and the count is exact.
        std::map<QString, int> tokens;
        for (const QString& token : back.Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            ++tokens[token];
        for (int i = 1; i <= t.Columns; ++i) {
            // A word that was not found reads as 0 from the map and fails here. Sixty rows run
            // over several pages, so a count of 1 also says that captions are not repeated on
            // later pages.
            EXPECT_EQ(tokens[QStringLiteral("C%1").arg(i)], 1) << i;
            if (t.Long) {
                // The mark at the start of a long value must stay whole when the text behind it is
                // broken over lines.
                EXPECT_EQ(tokens[QStringLiteral("v%1").arg(i)], t.Rows) << i << qPrintable(back.Text);
                continue;
            }
            for (int r = 0; r < t.Rows; ++r)
                EXPECT_EQ(tokens[QString::number(r * 100 + i)], 1) << r << " " << i;
        }
    }
}
