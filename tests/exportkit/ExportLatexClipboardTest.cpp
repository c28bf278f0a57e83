// LaTeX sources (golden files for both preamble forms; compiled by the engine each names) and clipboard text written by a worker thread.
#include "ExportFixtures.h"

#include "exportkit/Halvane4LaTeX.h"
#include "foundation/charsets/Charsets.h"

#include <QScopeGuard>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

// Values holding every special character of TeX, "<" and a backslash.
std::unique_ptr<TdxMemData> MakeSpecials(int rows = 2)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("NAME_1"), ftString, 40);
    ds->AddField(QStringLiteral("QTY"), ftInteger);
    ds->AddField(QStringLiteral("NOTE"), ftString, 40);
    ds->Open();
    // The record holds one value more than the three fields added above: an empty QVariant leads,
    // then come NAME_1, QTY and NOTE. The texts to escape all sit in record 1, so a run stopped
    // right after it has still written them.
    ds->AppendRecord({QVariant(), QStringLiteral("a&b%c$d#e_f{g}h~i^j\\k"), 5, QStringLiteral("x<y>z")});
    for (int i = 2; i <= rows; ++i)
        ds->AppendRecord({QVariant(), QStringLiteral("Grüße %1").arg(i), i, QStringLiteral("plain")});
    ds->First();
    return ds;
}

// One golden run. File names both the stored golden and the copy handed to TeX, so names must
// differ between entries and end in ".tex", which is later replaced by ".pdf".
struct TLatexGolden {
    const char* File;
    TLaTeXOptions::TLaTeXVersion Version;
    THalvaneEncoding Encoding;
    int AbortAtRow; // -1: none
};

void ConfigureLatex(THalvane4LaTeX& c, const TLatexGolden& g, TDataSet* ds)
{
    c.SetDataSet(ds);
    c.Options()->SetLaTeXVersion(g.Version);
    c.SetEncoding(g.Encoding);
    c.SetHeader({QStringLiteral("Header line")});
    c.SetFooter({QStringLiteral("Footer line")});
    c.SetPreambula({QStringLiteral("\\usepackage{array}")});
    c.Formats()->SetIntegerFormat(QStringLiteral("0"));
    // Zero is a real row number, so the test is ">= 0" and -1 leaves the handler unset. The lambda
    // holds g by value and so does not depend on the table entry staying alive.
    if (g.AbortAtRow >= 0)
        c.OnExportedRecord = [g](THalvane4* sender, int n) {
            if (n == g.AbortAtRow)
                sender->Abort();
        };
}

} // namespace

TEST(ExportLatex, GoldenSourcesCloseOnceAndCompile)
{
    UseFixedFormatDefaults();
    const int savedCodePage = GetSystemCodePage();
    // Given back also when an assertion ends the test early: later tests read it.
    const auto restoreCodePage = qScopeGuard([savedCodePage] { SetSystemCodePage(savedCodePage); });
    // The enANSI golden depends on the system code page, so the page is pinned whatever the
    // machine runs with.
    SetSystemCodePage(1252);
    const TLatexGolden goldens[] = {
        {"latex2e-utf8.tex", TLaTeXOptions::LaTeX2e, enUTF8, -1},
        {"latex2e-cp1252.tex", TLaTeXOptions::LaTeX2e, enANSI, -1},
        {"latex209.tex", TLaTeXOptions::LaTeX209, enUTF8, -1},
        {"latex2e-aborted.tex", TLaTeXOptions::LaTeX2e, enUTF8, 0},
        {"latex2e-utf16.tex", TLaTeXOptions::LaTeX2e, enUTF16, -1},
    };
    const QString folder = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden");
    const bool update = qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList compiled;
    for (const TLatexGolden& g : goldens) {
        SCOPED_TRACE(g.File);
        // Five rows for the aborted run leave records after the stop, so the golden shows if any
        // of them were still written.
        auto ds = MakeSpecials(g.AbortAtRow >= 0 ? 5 : 2);
        THalvane4LaTeX c;
        ConfigureLatex(c, g, ds.get());
        const QByteArray bytes = ExportBytes(c);
        // Latin-1 differs from code page 1252 at 0x80 to 0x9F, and the letters used here, ü and ß,
        // lie outside that range. The enUTF16 run is read as UTF-8 too: the counts below would be
        // 0 if its bytes were two-byte units.
        const QString text = g.Encoding == enANSI ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
        // LaTeX 2e tables break across pages; LaTeX 2.09 has no longtable.
        EXPECT_EQ(text.count(g.Version == TLaTeXOptions::LaTeX2e ? QStringLiteral("\\end{longtable}")
                                                                 : QStringLiteral("\\end{tabular}")),
                  1);
        EXPECT_EQ(text.count(QStringLiteral("\\end{document}")), 1);
        EXPECT_TRUE(text.endsWith(QStringLiteral("\\end{document}\r\n")));
        const QString path = folder + QLatin1Char('/') + QLatin1String(g.File);
        if (update) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        } else {
            QFile expected(path);
            ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << qPrintable(path);
            const QByteArray want = expected.readAll();
            if (bytes != want) {
                // The differing output is kept under the golden's name for a comparison by hand. A
                // failed open is passed over, since the check below reports the difference anyway.
                QFile actual(QStringLiteral(HARLOCK_TEST_BIN_DIR "/") + QLatin1String(g.File));
                if (actual.open(QIODevice::WriteOnly))
                    actual.write(bytes);
            }
            EXPECT_EQ(bytes, want);
        }
        if (g.Version == TLaTeXOptions::LaTeX2e) {
            // The file closes at the end of this block, so its bytes are on disk before TeX opens
            // it.
            QFile out(dir.filePath(QLatin1String(g.File)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            compiled << out.fileName();
        }
    }

    // Each file names its engine in its first line.
    for (const QString& source : compiled) {
        SCOPED_TRACE(source.toStdString());
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const bool lua = file.readLine().startsWith("% Compile with LuaLaTeX (lualatex)");
        const QString engine = QStandardPaths::findExecutable(lua ? QStringLiteral("lualatex") : QStringLiteral("pdflatex"));
        // The skip ends the whole test at the first missing engine. The golden comparisons have
        // run by then, as they have a loop of their own.
        if (engine.isEmpty())
            GTEST_SKIP() << (lua ? "lualatex" : "pdflatex") << " is not installed (tools/packages-test.txt)";
        QProcess tex;
        tex.setWorkingDirectory(dir.path());
        // TeX puts the PDF into its working directory under the source's base name, where the next
        // step looks for it. The two switches make an error end the run with a failing exit code
        // instead of a prompt.
        tex.start(engine, {QStringLiteral("-halt-on-error"), QStringLiteral("-interaction=nonstopmode"), source});
        ASSERT_TRUE(tex.waitForFinished(120000));
        EXPECT_EQ(tex.exitCode(), 0) << tex.readAllStandardOutput().toStdString();
        QProcess text;
        QString pdf = source;
        pdf.replace(QStringLiteral(".tex"), QStringLiteral(".pdf"));
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        // This holds for the aborted source as well: record 1 and the footer must reach the page
        // although the run was stopped.
        EXPECT_TRUE(shown.contains(QStringLiteral("x<y>z"))) << qPrintable(shown);
        EXPECT_TRUE(shown.contains(QStringLiteral("Footer line"))) << qPrintable(shown);
    }
}

// Checks the escaped lines as text, without TeX. In the long name the breaks count source
// characters, not output: "a&b%", "c$d#", "e_f{", "g}h~" and "i^j\" are each followed by
// \allowbreak{}, and the last "k" by none. The five characters of "x<y>z" get no break at all.
TEST(ExportLatex, EscapesAndColumnAlignment)
{
    UseFixedFormatDefaults();
    auto ds = MakeSpecials();
    THalvane4LaTeX c;
    c.SetDataSet(ds.get());
    c.Options()->SetLanguages(QString());
    const QStringList lines = Lines(ExportBytes(c));
    EXPECT_EQ(lines.filter(QStringLiteral("babel")).size(), 0) << "no babel without a language";
    // Texts wrap left-aligned in their columns, numbers right-aligned.
    const QStringList begins = lines.filter(QStringLiteral("\\begin{longtable}"));
    ASSERT_EQ(begins.size(), 1);
    EXPECT_EQ(begins[0].count(QStringLiteral(">{\\raggedright\\arraybackslash}p{")), 2) << begins[0].toStdString();
    EXPECT_EQ(begins[0].count(QStringLiteral(">{\\raggedleft\\arraybackslash}p{")), 1) << begins[0].toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("NAME\\_1 & QTY & NOTE")));
    // A long run of characters may break after every fourth, outside the escapes.
    EXPECT_TRUE(lines.contains(QStringLiteral("a\\&b\\%\\allowbreak{}c\\$d\\#\\allowbreak{}e\\_f\\{\\allowbreak{}g\\}h"
                                              "\\textasciitilde{}\\allowbreak{}i\\textasciicircum{}j\\textbackslash{}\\allowbreak{}k & 5 & "
                                              "x$<$y$>$z")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(THalvane4LaTeX::InputEncoding(enUTF8), QStringLiteral("utf8"));
    EXPECT_EQ(THalvane4LaTeX::InputEncoding(enUTF32), QStringLiteral("utf8"));
}

namespace {

struct TClipCase {
    const char* Name;
    THalvane4Clipboard::TQClipboardExportType Type;
    int Rows;
    QStringList Widths;
    QString Expected;
};

} // namespace

// A worker thread runs the export; the text lands on the GUI clipboard afterwards.
TEST(ExportClipboard, WorkerRunFillsTheClipboard)
{
    UseFixedFormatDefaults();
    SetHalvaneClipboardHook([](const QString& text) {
        if (text.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(text);
    });
    // With fixed widths a short value is padded on the left and a long one is cut: "ID" in 5 gives
    // three blanks and "ID", "NAME" in 3 gives "NAM", and "row1" gives "row", with no separator
    // between them.
    const TClipCase cases[] = {
        {"separated by a tab", THalvane4Clipboard::etSeparated, 2, {}, "ID\tNAME\r\n1\trow1\r\n2\trow2\r\n"},
        {"fixed widths 5 and 3", THalvane4Clipboard::etFixed, 2, {"ID=5", "NAME=3"}, "   IDNAM\r\n    1row\r\n    2row\r\n"},
        {"an empty source", THalvane4Clipboard::etSeparated, 0, {}, ""},
    };
    for (const TClipCase& t : cases) {
        SCOPED_TRACE(t.Name);
        // A known text goes in first, so the empty source must really replace it and not merely
        // leave the clipboard alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        auto ds = MakeNumbered(t.Rows);
        std::unique_ptr<QThread> worker(QThread::create([&] {
            THalvane4Clipboard c;
            c.SetDataSet(ds.get());
            c.SetExportType(t.Type);
            c.SetSeparator(QLatin1Char('\t'));
            c.SetColumnsWidth(t.Widths);
            c.SetAllowCaptions(t.Rows > 0);
            c.Execute();
        }));
        worker->start();
        // The GUI thread blocks here, so the worker must not wait for it. It also keeps ds and t,
        // captured by reference, alive until the thread is done. The events run next deliver what
        // was queued for this thread meanwhile.
        worker->wait();
        QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), t.Expected);
    }
    // The hook is global and would stay in force for later tests. The loop uses EXPECT checks
    // alone, so a failed one still gets here.
    SetHalvaneClipboardHook(nullptr);
}
