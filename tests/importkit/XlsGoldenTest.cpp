// Workbooks written by LibreOffice, read back and compared with the documents they came from.
#include "importkit/xls/XlsFile.h"
#include "importkit/xls/XlsStorage.h"
#include "tests/importkit/XlsGolden.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;
using namespace xlstest;

#define REQUIRE_GOLDEN()                                                                                      \
    if (!GoldenBooks().Error.isEmpty())                                                                       \
    GTEST_SKIP() << GoldenBooks().Error.toStdString()

TFormatSettings IsoFormats()
{
    TFormatSettings fs;
    fs.DateSeparator = QLatin1Char('-');
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return fs;
}

QString CellText(const TxlsWorkSheet& s, int row, int col)
{
    const TbiffCell* c = s.GetCell(row, col);
    return c ? c->GetAsString() : QStringLiteral("<none>");
}

// The BOF section types and the ids of the records that matter here, in stream order.
QStringList Records(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    TCompoundFileReader storage;
    EXPECT_EQ(storage.Open(f.readAll()), TCompoundFileReader::corOk);
    QByteArray s;
    bool damaged = false;
    EXPECT_TRUE(storage.ReadTopLevelStream(QStringLiteral("Workbook"), s, damaged));
    QStringList out;
    const uchar* d = reinterpret_cast<const uchar*>(s.constData());
    for (qsizetype p = 0; p + 4 <= s.size(); p += 4 + qFromLittleEndian<quint16>(d + p + 2)) {
        const uint16_t id = qFromLittleEndian<quint16>(d + p);
        if (id == biffBOF && p + 8 <= s.size())
            out << QStringLiteral("BOF%1").arg(qFromLittleEndian<quint16>(d + p + 6), 0, 16);
        else if (id == biffShrFmla || id == biffArray)
            out << QString::number(id, 16);
    }
    return out;
}

TEST(XlsGolden, CellsReadAsLibreOfficeWroteThem)
{
    REQUIRE_GOLDEN();
    // The book holds a shared formula, an array formula and an embedded chart's substream.
    EXPECT_EQ(Records(GoldenBooks().Book).join(' ').left(36), QStringLiteral("BOF5 BOF10 4bc 221 BOF20 BOF10 BOF10"));
    TxlsFile f;
    f.SetFileName(GoldenBooks().Book);
    f.SetFormatSettings(IsoFormats());
    f.Load();
    ASSERT_TRUE(f.Loaded());
    const TxlsWorkbook& b = f.Workbook();
    ASSERT_EQ(b.WorkSheetCount(), 3);
    EXPECT_EQ(b.WorkSheets(0)->Name(), QStringLiteral("Data"));
    EXPECT_EQ(b.WorkSheets(1)->Name(), QStringLiteral("People"));
    EXPECT_EQ(b.WorkSheets(2)->Name(), QStringLiteral("Hidden"));
    struct Case {
        const char* cell;
        TxlsValueKind kind;
        QString text;
    };
    const std::vector<Case> cases = {
        {"A1", xvkText, LongLatin()},
        {"A2", xvkText, LongCyrillic()},
        {"B2", xvkNumber, "42"},
        {"C2", xvkNumber, "3.25"},
        {"D2", xvkNumber, "-7"},
        {"E2", xvkNumber, "1234567.89"},
        {"A3", xvkDateTime, "2023-03-15"},
        {"B3", xvkDateTime, "18:30:00"},
        {"C3", xvkDateTime, "2023-03-15 06:15:00"},
        // A formula copied down; an array formula over C4:C5.
        {"B4", xvkOther, "81"},
        {"B8", xvkOther, "161"},
        {"C4", xvkOther, "120"},
        {"C5", xvkOther, "150"},
        {"A9", xvkText, "merged"},
        {"C9", xvkOther, "300"},
        {"A10", xvkOther, "name-when"},
        {"B10", xvkOther, "true"},
        // An error result has no value.
        {"C10", xvkOther, ""},
    };
    const TxlsWorkSheet& s = *b.WorkSheets(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        const QString name = QLatin1String(c.cell);
        const int col = LettersToColumn(name.left(1)) - 1, row = name.mid(1).toInt() - 1;
        const TbiffCell* cell = s.GetCell(row, col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->ValueKind(), c.kind);
        EXPECT_EQ(cell->GetAsString(), c.text);
    }
    // The cells of the shared formula carry its tokens, made absolute.
    const auto& b5 = static_cast<const TbiffFormula&>(*s.GetCell(4, 1));
    EXPECT_NE(b5.Tokens()[0], 0x01);
    EXPECT_EQ(CellText(*b.WorkSheets(1), 4, 2), QStringLiteral("2000-01-04"));
    EXPECT_EQ(CellText(*b.WorkSheets(2), 0, 0), QStringLiteral("secret"));
}

TEST(XlsGolden, DatesOfThe1904SystemKeepTheirDays)
{
    REQUIRE_GOLDEN();
    TxlsFile f;
    f.SetFileName(GoldenBooks().Book1904);
    f.SetFormatSettings(IsoFormats());
    f.Load();
    EXPECT_TRUE(f.Workbook().Globals().Date1904);
    EXPECT_EQ(CellText(*f.Workbook().WorkSheets(0), 0, 0), QStringLiteral("2023-03-15"));
    EXPECT_EQ(CellText(*f.Workbook().WorkSheets(0), 0, 1), QStringLiteral("1.5"));
}

} // namespace
} // namespace harlock
