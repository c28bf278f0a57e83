// RTF documents byte for byte, tables that grow in the middle of the rows, and the
// files read back by LibreOffice (one batch) and unrtf.
#include "ExportFixtures.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4RTF.h"
#include "tests/support/SofficeConvert.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextDocumentFragment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::testsupport;

namespace {

// Seven pixels per character.
class TSevenMeasurer : public THalvaneTextMeasurer {
public:
    // The font is ignored, so measured widths depend on the text length alone and not on the fonts
    // installed. size() counts UTF-16 units: "NAME" measures 28.
    double TextWidth(const QString& text, const QFont&) const override { return 7.0 * text.size(); }
};

// Installs the fixed measurer for the lifetime of the object. SetHalvaneTextMeasurer hands back
// the measurer it replaces, and the destructor restores that one, even when a failed ASSERT leaves
// the test early. Nested scopes must end in reverse order.
struct TMeasurerScope {
    std::shared_ptr<const THalvaneTextMeasurer> Previous;
    TMeasurerScope() : Previous(SetHalvaneTextMeasurer(std::make_shared<TSevenMeasurer>())) {}
    ~TMeasurerScope() { SetHalvaneTextMeasurer(Previous); }
};

// Builds an open dataset with one NAME row per string; an empty list gives a dataset without rows.
// The caller owns it and must keep it alive while an exporter uses it, because SetDataSet gets
// only the raw pointer.
std::unique_ptr<TdxMemData> MakeNames(const QStringList& names)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("NAME"), ftString, 60);
    ds->Open();
    // Each record is passed as two values although only NAME was added above: an empty variant
    // takes the slot ahead of the name.
    for (const QString& n : names)
        ds->AppendRecord({QVariant(), n});
    // Appending moves the cursor, so it is put back on the first record before the dataset is
    // handed out.
    ds->First();
    return ds;
}

// Decodes little-endian pairs: bytes 28 04 become 0x0428, the letter Ш. The uint8_t casts keep
// bytes of 0x80 and above from being sign-extended into the other half. An odd last byte is
// dropped by the division.
QString Utf16(const QByteArray& bytes)
{
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));
    return s;
}

} // namespace

TEST(RtfExport, DefaultDocumentByteForByte)
{
    UseFixedFormatDefaults();
    TMeasurerScope measurer;
    // Declared before the exporter, so it is destroyed after it and the raw pointer given to
    // SetDataSet stays valid.
    auto ds = MakeNames({QStringLiteral("one")});
    THalvane4RTF c;
    c.SetDataSet(ds.get());
    c.SetColumnsWidth({QStringLiteral("NAME=10")});
    // Text is written as decimal character codes, each followed by a question mark for readers
    // without Unicode: 78, 65, 77, 69 spell NAME and 111, 110, 101 spell "one". \fs counts half
    // points, so \fs20 is 10 point. The caption has its highlight inside the braces, the data cell
    // before them.
    const QByteArray expected =
        "{\\rtf1\\ansi\\deff0\\deftab720\r\n"
        "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}}\r\n"
        "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\r\n"
        "\\f0\\fs20\r\n"
        "\\paperw11906\r\n"
        "\\paperh16838\r\n"
        "\\par\r\n"
        "\\trowd\\trql\\trgaph0\\trleft36\r\n"
        "\\clbrdrl\\brdrth \\clbrdrr\\brdrth \\clbrdrt\\brdrth \\clbrdrb\\brdrth\r\n"
        "\\cellx1096\r\n"
        "\\f0\\fs20\r\n"
        "\\pard\\intbl\\li30\\ri30\\cbpat1\\qc{\\highlight1\\f0\\fs20\\cf0\\b \\u78?\\u65?\\u77?\\u69?}\\cell\\row\r\n"
        "\\f0\\fs20\r\n"
        "\\pard\\intbl\\li30\\ri30\\cbpat1\\highlight1\\ql{\\f0\\fs20\\cf0 \\u111?\\u110?\\u101?}\\cell\\row\r\n"
        "\\pard\r\n"
        "}";
    EXPECT_EQ(ExportBytes(c), expected);
}

// A style event adds a face and colours in the middle of the rows; the tables grow
// in place in every encoding, non-ASCII face names included.
TEST(RtfExport, TablesGrowInTheMiddleOfTheRows)
{
    UseFixedFormatDefaults();
    TMeasurerScope measurer;
    const QString cyrillicFace = QStringLiteral("Шрифт");
    // Holds the result of the first pass, which the UTF-16 and UTF-32 passes compare against.
    // enUTF8 must therefore stay first in the list.
    QByteArray utf8;
    for (THalvaneEncoding encoding : {enUTF8, enUTF16, enUTF32}) {
        SCOPED_TRACE(int(encoding));
        auto ds = MakeNames({QStringLiteral("a{b}"), QStringLiteral("c\\d"), QStringLiteral("line1\r\nline2"),
                             QStringLiteral("Ёж")});
        THalvane4RTF c;
        c.SetDataSet(ds.get());
        c.SetEncoding(encoding);
        c.SetHeader({QStringLiteral("Head")});
        c.SetFooter({QStringLiteral("Foot")});
        // Rows count from zero: row 1 is "c\d" and row 2 the value with the line break. Both come
        // after row 0 has been exported with the default style, so their faces and colours are
        // needed only once rows are under way.
        c.OnGetDataStyle = [&](THalvane4*, int row, int, TrtfStyle& style) {
            if (row == 1) {
                style.Font.setFamily(QStringLiteral("Times New Roman"));
                // The low byte is red: 0x0000FF comes out as \red255\green0\blue0 in the colour
                // table.
                style.FontColor = 0x0000FF;
            }
            if (row == 2) {
                style.Font.setFamily(cyrillicFace);
                style.BackgroundColor = 0x00FF00;
            }
        };
        const QByteArray bytes = ExportBytes(c);
        QString text;
        if (encoding == enUTF8) {
            utf8 = bytes;
            text = QString::fromLatin1(bytes);
            for (char ch : bytes)
                ASSERT_EQ(uint8_t(ch) & 0x80, 0) << "7-bit throughout";
        } else if (encoding == enUTF16) {
            text = Utf16(bytes);
            // Apart from the width of its units the document must be the same in each encoding. A
            // byte order mark, or a table insertion at a wrong offset, would break this equality.
            EXPECT_EQ(text.toUtf8(), utf8);
        } else {
            QString s;
            // Takes the low 16 bits of each four-byte unit, which is enough for the ASCII text
            // established by the UTF-8 pass.
            for (qsizetype i = 0; i + 3 < bytes.size(); i += 4)
                s += QChar(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
            EXPECT_EQ(s.toUtf8(), utf8);
            // Equality with the UTF-8 bytes already covers the content, so the text checks below
            // are left to the other two passes.
            continue;
        }
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Fatal, because lines[1] and lines[2] are indexed next.
        ASSERT_GT(lines.size(), 3);
        // Entries 0 and 1 are the default faces; new ones follow in order of first use, so row 1
        // gets \f2 and row 2 gets \f3.
        EXPECT_EQ(lines[1], QStringLiteral("{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}{\\f2\\fnil Times New Roman;}"
                                           "{\\f3\\fnil \\u1064?\\u1088?\\u1080?\\u1092?\\u1090?;}}"));
        EXPECT_EQ(lines[2], QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                                           "\\red255\\green0\\blue0;\\red0\\green255\\blue0;}"));
        EXPECT_TRUE(text.contains(QStringLiteral("\\cbpat1\\highlight1\\ql{\\f2\\fs20\\cf2 \\u99?\\\\\\u100?}\\cell\\row")));
        // A line break inside a cell is a \\line of its paragraph.
        EXPECT_TRUE(text.contains(QStringLiteral("\\cbpat3\\highlight1\\ql{\\f3\\fs20\\cf0 \\u108?\\u105?\\u110?\\u101?\\u49?\\line "
                                                 "\\u108?")));
        // Braces in the data are written as codes 123 and 125, so they can't open or close an RTF
        // group. This also means that the brace count below sees only structural braces.
        EXPECT_TRUE(text.contains(QStringLiteral("{\\f0\\fs20\\cf0 \\u97?\\u123?\\u98?\\u125?}\\cell\\row")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\\par\r\n}\r\n}")));
        EXPECT_EQ(text.count(QLatin1Char('{')), text.count(QLatin1Char('}')));
    }
}

namespace {

// Name labels the case, forms the file name and switches on the extra styling for "styled".
// Expected may hold header, caption and footer besides the values.
struct TReadCase {
    const char* Name;
    QStringList Values;
    QStringList Expected; // in order
};

} // namespace

// LibreOffice and unrtf give every cell in order.
TEST(RtfExport, ReadersGiveEveryCellInOrder)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The exports are deleted with the directory object unless HARLOCK_KEEP_EXPORTS is 1; an unset
    // variable reads as 0.
    dir.setAutoRemove(qEnvironmentVariableIntValue("HARLOCK_KEEP_EXPORTS") != 1);
    // cases, files and jobs are matched by index further down, so each case must add exactly one
    // entry to both lists, in this order.
    const TReadCase cases[] = {
        {"plain", {QStringLiteral("first"), QStringLiteral("Grüße"), QStringLiteral("Ёлка"), QStringLiteral("数据")},
         {"Head", "NAME", "first", "Grüße", "Ёлка", "数据", "Foot"}},
        {"styled", {QStringLiteral("a{b}"), QStringLiteral("c\\d"), QStringLiteral("e"), QStringLiteral("last")},
         {"Head", "NAME", "a{b}", "c\\d", "e", "last", "Foot"}},
        {"empty", {}, {"Head", "NAME", "Foot"}},
        // Line breaks inside values stay line breaks, not glued words.
        {"line breaks", {QStringLiteral("word1\nword2"), QStringLiteral("w3\r\nw4"), QStringLiteral("w5\rw6")},
         {"Head", "NAME", "word1\nword2", "w3\nw4", "w5\nw6", "Foot"}},
    };
    std::vector<TSofficeJob> jobs;
    QStringList files;
    for (const TReadCase& t : cases) {
        auto ds = MakeNames(t.Values);
        THalvane4RTF c;
        c.SetDataSet(ds.get());
        c.SetHeader({QStringLiteral("Head")});
        c.SetFooter({QStringLiteral("Foot")});
        if (QLatin1String(t.Name) == QLatin1String("styled")) {
            // Alternates two row styles, the second with a grey background, while the event
            // changes rows 2 and 3, the values "e" and "last". The readers thus get a file whose
            // tables grew during the rows.
            c.Options().StripType = stRow;
            c.Options().StripStyles.resize(2);
            c.Options().StripStyles[1].BackgroundColor = 0xEEEEEE;
            c.OnGetDataStyle = [](THalvane4*, int row, int, TrtfStyle& style) {
                if (row == 2) {
                    style.Font.setFamily(QStringLiteral("DejaVu Serif"));
                    style.FontColor = 0x0000FF;
                }
                if (row == 3)
                    style.Font.setFamily(QStringLiteral("Шрифт"));
            };
        }
        c.SetFileName(dir.filePath(QLatin1String(t.Name) + QStringLiteral(".rtf")));
        c.Execute();
        files << c.FileName();
        jobs.push_back({c.FileName(), QString(), QString()});
    }

    // Each search starts where the previous match ended, so a value that turns up only before its
    // predecessor counts as missing. With "Head" found at 0, "NAME" is sought from 4 on. After a
    // miss the position stays put and the remaining values are still checked.
    auto inOrder = [](const QString& shown, const QStringList& expected) {
        qsizetype at = 0;
        for (const QString& v : expected) {
            const qsizetype found = shown.indexOf(v, at);
            EXPECT_GE(found, 0) << qPrintable(v) << "\n" << qPrintable(shown);
            if (found >= 0)
                at = found + v.size();
        }
    };

    if (!QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty()) {
        QProcess p;
        // One shell handles the whole batch and prints a marker line before each file's output.
        // The extra "sh" argument fills $0; without it the first file would land there and be left
        // out of "$@".
        p.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("for f in \"$@\"; do echo \"@@file $f\"; unrtf --html \"$f\" 2>&1; done"),
                            QStringLiteral("sh")} +
                    files);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString all = QString::fromUtf8(p.readAllStandardOutput());
        for (int k = 0; k < int(files.size()); ++k) {
            SCOPED_TRACE(cases[k].Name);
            const qsizetype from = all.indexOf(QStringLiteral("@@file ") + files[k]);
            // A file's output runs up to the next marker, or to the end of the text for the last
            // file.
            const qsizetype to = k + 1 < files.size() ? all.indexOf(QStringLiteral("@@file ") + files[k + 1]) : all.size();
            ASSERT_GE(from, 0);
            // Its text output knows no \\u characters; the HTML output gives them as references.
            const QString shown =
                QTextDocumentFragment::fromHtml(all.mid(from, to - from).section(QStringLiteral("<body>"), -1)).toPlainText();
            // The text after the last body tag has been turned from HTML into plain text, which
            // resolves the character references and gives line breaks as \n, the form used in
            // Expected.
            inOrder(shown, cases[k].Expected);
        }
    }

    // GTEST_SKIP returns from the test, so it has to come after the unrtf checks.
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "LibreOffice is not installed: unrtf only";
    QString error;
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, QStringLiteral("txt:Text (encoded):UTF8"), dir.filePath(QStringLiteral("out")),
                                         error))
        << qPrintable(error);
    for (size_t k = 0; k < jobs.size(); ++k) {
        SCOPED_TRACE(cases[k].Name);
        QFile out(jobs[k].Output);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << qPrintable(jobs[k].Output);
        inOrder(QString::fromUtf8(out.readAll()), cases[k].Expected);
    }
}

TEST(RtfExport, AlignmentsStripsAndColours)
{
    UseFixedFormatDefaults();
    TMeasurerScope measurer;
    // Set changes a fresh exporter just before it runs; Present lists fragments the document must
    // contain, Absent those it must not.
    struct TCase {
        const char* Name;
        std::function<void(THalvane4RTF&)> Set;
        QStringList Present;
        QStringList Absent;
    };
    TrtfStyle red;
    red.FontColor = 0x0000FF;
    TrtfStyle green;
    green.FontColor = 0x00FF00;
    TrtfStyle blue;
    blue.FontColor = 0xFF0000;
    const TCase cases[] = {
        {"a caption aligned right", [](THalvane4RTF& c) { c.Options().CaptionAligns = {QStringLiteral("NAME=r")}; },
         {"\\cbpat1\\qr{\\highlight1\\f0\\fs20\\cf0\\b \\u78?"},
         {"\\qc{"}},
        {"an empty caption alignment keeps the style's",
         [](THalvane4RTF& c) { c.Options().CaptionAligns = {QStringLiteral("NAME=")}; },
         {"\\cbpat1\\qc{\\highlight1"},
         {}},
        {"row strips in turn",
         [&](THalvane4RTF& c) {
             // Strip styles repeat by row number modulo their count: with three styles, value "3"
             // (code 51) is in row 3, takes style 0 again and reuses red as \cf2 without a new
             // table entry.
             c.Options().StripType = stRow;
             c.Options().StripStyles = {red, green, blue};
         },
         // colours: 0 black, 1 white, 2 red, 3 green, 4 blue; rows 1 and 4 red
         {"\\cf2 \\u48?}\\cell\\row\r\n\\pard\\intbl\\li30\\ri30\\cbpat1\\highlight1\\ql{\\f0\\fs20\\cf3 \\u49?}",
          "\\cf4 \\u50?}\\cell\\row\r\n\\pard\\intbl\\li30\\ri30\\cbpat1\\highlight1\\ql{\\f0\\fs20\\cf2 \\u51?}"},
         {}},
        {"a system colour matches no entry",
         [](THalvane4RTF& c) {
             // Every one of the five rows adds its own entry, since a colour with the high bit set
             // is never matched to an existing one. They take indexes 2 to 6, so the last value,
             // "4" (code 52), uses \cf6. The low byte 08 becomes \red8.
             c.OnGetDataStyle = [](THalvane4*, int, int, TrtfStyle& style) { style.FontColor = int32_t(0x80000008); };
         },
         {"\\red8\\green0\\blue0;\\red8\\green0\\blue0;\\red8\\green0\\blue0;\\red8\\green0\\blue0;\\red8\\green0\\blue0;}",
          "\\cf6 \\u52?"},
         {}},
        {"landscape paper", [](THalvane4RTF& c) { c.Options().PageOrientation = poLandscape; },
         {"\\landscape\r\n\\paperw16838\r\n\\paperh11906\r\n"},
         {"\\paperw11906"}},
        {"no background or highlight",
         [](THalvane4RTF& c) {
             // With both switches off neither \cbpat nor \highlight is written, so \ql directly
             // follows \ri30.
             c.Options().DataStyle.AllowBackground = false;
             c.Options().DataStyle.AllowHighlight = false;
             c.Options().DataStyle.Font.setItalic(true);
             c.Options().DataStyle.Font.setUnderline(true);
         },
         {"\\pard\\intbl\\li30\\ri30\\ql{\\f0\\fs20\\cf0\\i\\ul \\u48?}\\cell"},
         {}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        QStringList values;
        // The values are the digits 0 to 4, which show up as codes 48 to 52 in the fragments
        // above.
        for (int i = 0; i < 5; ++i)
            values << QString::number(i);
        auto ds = MakeNames(values);
        THalvane4RTF c;
        c.SetDataSet(ds.get());
        t.Set(c);
        const QString text = QString::fromLatin1(ExportBytes(c));
        for (const QString& p : t.Present)
            EXPECT_TRUE(text.contains(p)) << qPrintable(p) << "\n" << qPrintable(text);
        for (const QString& a : t.Absent)
            EXPECT_FALSE(text.contains(a)) << qPrintable(a);
    }
}

TEST(RtfStyles, AStyleComesBackFromItsSection)
{
    TrtfStyle s;
    s.Font.setFamily(QStringLiteral("Courier New"));
    s.Font.setPointSize(14);
    s.Font.setItalic(true);
    s.Font.setUnderline(true);
    s.Font.setStrikeOut(true);
    s.FontColor = 0x0000FF;
    s.BackgroundColor = 0x00FFFF;
    s.HighlightColor = 0x808080;
    s.AllowHighlight = false;
    s.AllowBackground = false;
    s.Alignment = talRight;
    // The braces matter: with QString() in their place the line would declare a function.
    TQIniFile ini(QString{});
    s.SaveToIni(ini, QStringLiteral("Data"));
    EXPECT_EQ(ini.ReadString("Data", "FontName", "?"), "Courier New");
    // Bold was never set, yet its key must be there: a missing key would give the "?" default
    // instead of "0".
    EXPECT_EQ(ini.ReadString("Data", "FontBold", "?"), "0");
    EXPECT_EQ(ini.ReadString("Data", "FontUnderline", "?"), "1");
    // Starts from the default style, so a compared setting that differs from its default and is
    // lost in saving or loading makes the final equality fail.
    TrtfStyle back;
    back.LoadFromIni(ini, QStringLiteral("Data"));
    EXPECT_TRUE(back == s);
}
