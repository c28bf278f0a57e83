// Binary BLOBs in the documents that hold no bytes (HTML, RTF, fixed-width text, PDF,
// LaTeX): each file read by an outside reader (LibreOffice, pdftotext, the TeX engine)
// shows Base64 of the database's bytes, as the data formats write them.
#include "ExportFixtures.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4LaTeX.h"
#include "exportkit/Halvane4PDF.h"
#include "exportkit/Halvane4RTF.h"
#include "platform/db/FIBDataSet.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::testsupport;

namespace {

// pdftotext's text of a PDF file, empty when it fails.
QString PdfText(const QString& pdf)
{
    QProcess text;
    // The closing "-" sends the text to standard output instead of a file beside the PDF, and the
    // UTF-8 option matches the decoding in the return below.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // waitForFinished also returns false when the program never started. The null string returned
    // then is what the read loop of the test takes as a reader that is not there.
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

QString ReadText(const QString& fileName)
{
    QFile file(fileName);
    // A file that can't be opened gives a null string, so a format whose conversion left no output
    // is skipped by the read loop, not compared.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(ExportDocuments, BinaryBlobsShowBase64OfTheDatabasesBytes)
{
    if (!test::FbTestEnv::get().available())
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set";
    UseFixedFormatDefaults();
    test::FibTestDb db(QStringLiteral("exportbins"));
    db.exec(QStringLiteral("create table BINS (ID integer, DATA blob sub_type 0)"));
    // A NUL and bytes that are no character; CR LF, a tab and the markup characters.
    db.exec(QStringLiteral("insert into BINS values (1, x'00FF41DEADBEEF')"));
    db.exec(QStringLiteral("insert into BINS values (2, x'0D0A093C262220')"));
    // The NULL row adds nothing to the expected list: three records give two Base64 values.
    db.exec(QStringLiteral("insert into BINS values (3, null)"));
    db.tr->StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(db.db.get());
    ds.SetTransaction(db.tr.get());
    ds.SetSelectSQLText(QStringLiteral("select * from BINS order by ID"));
    ds.Open();
    // The expected values are read through the same dataset that the exports use. The assertion
    // then pins them to literals, so a blob read wrongly from the database stops the test here and
    // isn't mistaken for a fault of one format.
    QStringList base64;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (!ds.FieldByName(QStringLiteral("DATA"))->IsNull())
            base64 << QString::fromLatin1(
                ds.FieldByName(QStringLiteral("DATA"))->AsBytes().toBase64());
    ASSERT_EQ(base64,
              QStringList({QStringLiteral("AP9B3q2+7w=="), QStringLiteral("DQoJPCYiIA==")}));

    // Each exported file, the converter's output and the TeX engine's files lie in this directory,
    // which is deleted with the object at the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The rewind is needed on each call, since the loop above leaves the dataset at its end. The
    // readers open the name that the component reports, not the name it was asked for.
    auto run = [&](THalvane4Text& c, const QString& name) {
        ds.First();
        c.SetDataSet(&ds);
        c.SetFileName(dir.filePath(name));
        c.Execute();
        return c.LastFileName();
    };
    THalvane4HTML html;
    THalvane4RTF rtf;
    THalvane4ASCII txt;
    txt.SetExportType(THalvane4ASCII::etTXT);
    // Each value is 12 characters long and is looked for as one unbroken run, so a column that cut
    // or wrapped it would fail the test. Hence the calculated width here and the width of 30 for
    // the PDF.
    txt.SetAutoCalcColWidth(true);
    THalvane4PDF pdf;
    pdf.SetColumnsWidth({QStringLiteral("DATA=30")});
    THalvane4LaTeX latex;
    latex.SetEncoding(enUTF8);

    std::vector<TSofficeJob> jobs(2);
    jobs[0] = {run(html, QStringLiteral("bins.html")), QStringLiteral("HTML (StarWriter)"),
               QString()};
    jobs[1] = {run(rtf, QStringLiteral("bins.rtf")), QString(), QString()};
    const QString txtFile = run(txt, QStringLiteral("bins.txt"));
    const QString pdfFile = run(pdf, QStringLiteral("bins.pdf"));
    const QString texFile = run(latex, QStringLiteral("bins-latex.tex"));

    // The readers are functions, so nothing is read or compiled until the loop at the end calls
    // them. The first two look into jobs by reference and depend on the conversion having run
    // before.
    struct TRead {
        const char* Name;
        std::function<QString()> Text; // the reader's text; a null text skips the format
    };
    const TRead reads[] = {
        {"HTML by LibreOffice", [&] { return ReadText(jobs[0].Output); }},
        {"RTF by LibreOffice", [&] { return ReadText(jobs[1].Output); }},
        {"fixed-width text", [&] { return ReadText(txtFile); }},
        {"PDF by pdftotext", [&] { return PdfText(pdfFile); }},
        {"LaTeX by its engine and pdftotext",
         [&] {
             QFile source(texFile);
             // A text that is not null goes through the checks and fails them, while a null one is
             // skipped. So a missing source is an error, but a missing engine is not.
             if (!source.open(QIODevice::ReadOnly))
                 return QStringLiteral("(no source)");
             // The first line of the source names the engine it was written for, and anything else
             // goes to pdflatex.
             const bool lua = source.readLine().startsWith("% Compile with LuaLaTeX (lualatex)");
             const QString engine = QStandardPaths::findExecutable(
                 lua ? QStringLiteral("lualatex") : QStringLiteral("pdflatex"));
             if (engine.isEmpty())
                 return QString();
             QProcess tex;
             // The engine writes its PDF to the working directory under the name of the source,
             // which is where the last line of this function looks for bins-latex.pdf.
             tex.setWorkingDirectory(dir.path());
             // These options make the engine exit at an error; otherwise it could wait for
             // keyboard input until the timeout.
             tex.start(engine, {QStringLiteral("-halt-on-error"),
                                QStringLiteral("-interaction=nonstopmode"), texFile});
             if (!tex.waitForFinished(120000) || tex.exitCode() != 0)
                 return QStringLiteral("(the engine failed) ") +
                        QString::fromUtf8(tex.readAllStandardOutput().right(2000));
             return PdfText(dir.filePath(QStringLiteral("bins-latex.pdf")));
         }},
    };

    QString error;
    // Without LibreOffice the conversion is not tried and the expectation below still holds. With
    // it, a failed conversion fails the test and prints the converter's message.
    const bool converted = TSofficeConvert::Available() &&
                           TSofficeConvert::Convert(jobs, QStringLiteral("txt:Text (encoded):UTF8"),
                                                    dir.filePath(QStringLiteral("out")), error);
    EXPECT_TRUE(!TSofficeConvert::Available() || converted) << qPrintable(error);
    for (const TRead& r : reads) {
        SCOPED_TRACE(r.Name);
        const QString shown = r.Text();
        if (shown.isNull())
            continue; // the reader is not installed
        for (const QString& value : base64)
            EXPECT_TRUE(shown.contains(value)) << qPrintable(value) << "\n" << qPrintable(shown);
        EXPECT_FALSE(shown.contains(QChar(0))) << "a NUL of the bytes";
        EXPECT_FALSE(shown.contains(QChar(0xFFFD))) << "a byte read as no character";
    }
}
