// The formula evaluator on tokens written by the test and on LibreOffice's formulas.
#include "importkit/xls/XlsCalc.h"
#include "tests/importkit/XlsGolden.h"
#include "tests/importkit/XlsStreams.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;
using namespace xlstest;

// A variant without a value comes out as an empty text, which is how the cases with an empty
// expected result compare it.
QString Shown(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

// A1 1, A2 "text", A3 3, B1 TRUE; a defined name "Total"; the formula cell sits in B5.
class XlsCalc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stream holds the workbook part first, with the sheet list and the defined name, and
        // then the sheet's own part. Rows and columns count from 0, row first, so (2, 0) is A3 and
        // (4, 1) is B5.
        TBiffWriter w;
        w.Bof(0x0005).Xf(0).BoundSheet("S");
        // The char(5) is the length of "Total", so it has to change along with the name.
        w.Rec(0x0018, QByteArray(3, '\0') + char(5) + QByteArray(10, '\0') + char(0) + "Total");
        w.Eof();
        w.Bof(0x0010).Number(0, 0, 0, 1).Label(1, 0, "text").Number(2, 0, 0, 3).BoolErr(0, 1, 1, false);
        // The formula's own tokens hardly matter: the cell gives the evaluator a place in the
        // workbook, while Eval supplies the tokens to be computed.
        w.Formula(4, 1, LeDouble(0), QByteArray::fromHex("1e0100"));
        w.Eof();
        File.LoadFromBytes(w.Stream);
        // The pointer comes from File's workbook, so loading File again would call for a new
        // lookup.
        Cell = File.Workbook().WorkSheets(0)->GetCell(4, 1);
    }
    QString Eval(const char* hex, int* top = nullptr)
    {
        // The bytes must stay in a named variable, because the evaluator is given a bare pointer
        // into them.
        const QByteArray t = QByteArray::fromHex(hex);
        TxlsCalculator calc(*Cell);
        const QVariant v = calc.Evaluate(reinterpret_cast<const uchar*>(t.constData()), int(t.size())).ToVariant();
        // The stack position is read after the evaluation, so it shows what the walk left behind.
        if (top)
            *top = calc.Top();
        return Shown(v);
    }
    TxlsFile File;
    const TbiffCell* Cell = nullptr;
};

TEST_F(XlsCalc, TokensAndFunctions)
{
    struct Case {
        const char* name;
        const char* tokens;
        QString result;
    };
    // Operands come before their operator: "1e0200" and "1e0300" push 2 and 3, then "03" adds
    // them. Numbers have the low byte first. After "22" come the argument count and the function
    // index, so "22020100" is function 1, IF, with two arguments. SUM passes over the text in A2
    // and gives 1 + 3 = 4, while COUNT includes it and gives 3. Unknown or truncated tokens give a
    // text, not an exception, and a "00" token ends the walk, so the 2 after it is not used.
    const std::vector<Case> cases = {
        {"2 + 3", "1e02001e030003", "5"},
        {"2 * 3", "1e02001e030005", "6"},
        {"2 ^ 3", "1e02001e030007", "8"},
        {"2 ^ 0.5 in double", "1e0200" "1f000000000000e03f" "07", "1.4142135623730951"},
        {"1.1 ^ 2 in double", "1f9a9999999999f13f" "1e0200" "07", "1.2100000000000002"},
        {"7 / 2", "1e07001e020006", "3.5"},
        {"1 / 0", "1e01001e000006", "#DIV/0!"},
        {"negate", "1f000000000000044013", "-2.5"},
        {"unary plus", "1f000000000000044012", "2.5"},
        {"percent", "1e320014", "0.5"},
        {"2 < 3", "1e02001e030009", "true"},
        {"texts equal", "1701006117010061" "0b", "true"},
        {"strings joined, the walk goes on", "17030061626317020064650" "8", "abcde"},
        {"16-bit string", "17020116043100", QString::fromUtf8("\u04161")},
        {"number joined to a text", "1e010017010061" "08", "#VALUE!"},
        {"error token", "1c07", "#DIV/0!"},
        {"boolean token", "1d01", "true"},
        {"reference to a number", "2400000000", "1"},
        {"reference to a text, value class", "4401000000", "text"},
        {"reference to an empty cell", "2409000000", "0"},
        {"reference error", "2a00000000", "#REF!"},
        {"SUM over A1:A3", "250000020000000000" "22010400", "4"},
        {"SUM by attribute", "250000020000000000" "19100000", "4"},
        {"SUM over nothing", "250000020005000500" "19100000", "0"},
        {"COUNT over A1:A3", "250000020000000000" "22010000", "3"},
        {"MAX over A1:A3 and 7", "250000020000000000" "1e0700" "22020700", "7"},
        {"MIN over A1:A3", "250000020000000000" "22010600", "1"},
        {"AVERAGE of 2 and 4", "1e02001e0400" "22020500", "3"},
        {"AVERAGE of nothing", "22000500", "#DIV/0!"},
        {"ISERROR of #N/A", "1c2a" "410300", "true"},
        {"ISNA of #N/A", "1c2a" "420102" "00", "true"},
        {"IF true", "1d011e01001e0200" "22030100", "1"},
        {"IF false, two arguments", "1d001e0100" "22020100", "false"},
        {"SIN 0", "1e0000" "410f00", "0"},
        {"NPV without a handler", "1e01001e0200" "22020b00", "[Unknown func NPV]"},
        {"fixed function past the table", "21f401", "?<500>?"},
        {"variable function past the table", "1e0100" "2201f401", "[Unknown func 500]"},
        {"defined name", "2301000000", "Total"},
        {"union not computed", "1e01001e020010", ""},
        {"unknown token", "1e010018", "Unknown ptg[18]"},
        {"token cut short", "1f0000", "Unknown ptg[1F]"},
        {"string cut short", "170500616263", "Unknown ptg[17]"},
        {"3-D reference", "3a000000000000" "1e010003", ""},
        {"end token", "1e0100001e0200", "1"},
        {"relative reference", "2c0000ffc0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Eval(c.tokens), c.result);
    }
    // The start value of 99 cannot pass for a result. After ISNA of 5 the position must be -1: the
    // result has been taken off and no operand is left.
    int top = 99;
    EXPECT_EQ(Eval("1e0500" "22010200", &top), QStringLiteral("false"));
    EXPECT_EQ(top, -1);
    // No tokens at all give 0, so a null pointer is accepted together with a size of 0.
    EXPECT_EQ(EvaluateFormula(*Cell, nullptr, 0), QVariant(0));
    EXPECT_EQ(FunctionName(336), QStringLiteral("CONCATENATE"));
    // An index without a known name is returned as its number in text form.
    EXPECT_EQ(FunctionName(202), QStringLiteral("202"));
}

TEST_F(XlsCalc, CallerComputesWhatTheEvaluatorDoesNot)
{
    QString called;
    // The handler gets the function's name and its arguments in formula order, and what it puts
    // into the result becomes the value of the function, here 42 for NPV of 1 and 2. Reading the
    // arguments with value() gives an empty variant, not a failure, if one is absent.
    File.OnCalculateFunction = [&](TxlsFile& sender, const QString& name, QVariant& result, const QVariantList& args) {
        EXPECT_EQ(&sender, &File);
        called = name + ":" + args.value(0).toString() + "," + args.value(1).toString();
        result = 42;
    };
    EXPECT_EQ(Eval("1e01001e0200" "22020b00"), QStringLiteral("42"));
    EXPECT_EQ(called, QStringLiteral("NPV:1,2"));
    // A handler that leaves the result empty gives the marker.
    File.OnCalculateFunction = [](TxlsFile&, const QString&, QVariant&, const QVariantList&) {};
    EXPECT_EQ(Eval("410a00"), QStringLiteral("[Unknown func NA]"));
    // An argument that is not a reference where one is needed.
    EXPECT_THROW(Eval("17010061" "19100000"), ExlsFileError);
}

TEST(XlsCalcGolden, ResultsMatchLibreOfficesCachedResults)
{
    // The golden workbook may be unavailable; the recorded error then becomes the reason for the
    // skip.
    if (!GoldenBooks().Error.isEmpty())
        GTEST_SKIP() << GoldenBooks().Error.toStdString();
    TxlsFile f;
    f.SetFileName(GoldenBooks().Book);
    f.Load();
    const TxlsWorkSheet& s = *f.Workbook().WorkSheets(0);
    // Counts the formulas really compared, so that a workbook in which no formula is found cannot
    // let the test pass. Cells of array formulas are not counted.
    int compared = 0;
    for (int r = 0; r < s.RowCount(); ++r)
        for (int c = 0; c < s.ColCount(); ++c) {
            // Positions without a stored cell give null, so this is checked before the cell is
            // asked whether it is a formula, and the cast below relies on that answer.
            const TbiffCell* cell = s.GetCell(r, c);
            if (!cell || !cell->IsFormula())
                continue;
            const auto& formula = static_cast<const TbiffFormula&>(*cell);
            const QVariant got = EvaluateFormula(formula);
            SCOPED_TRACE(cell->CellName().toStdString());
            if (formula.Tokens()[0] == 0x01) {
                // An array formula's cells refer to the array.
                EXPECT_EQ(Shown(got), QStringLiteral("<Shared>"));
                continue;
            }
            // A formula without a cached value is expected to evaluate to the division error.
            // Numbers are compared with a tolerance of a few units in the last place, because the
            // two programs may round differently; other results must match as text.
            const QVariant cached = formula.GetAsVariant();
            if (cached.isNull())
                EXPECT_EQ(Shown(got), QStringLiteral("#DIV/0!"));
            else if (cached.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(got.toDouble(), cached.toDouble());
            else
                EXPECT_EQ(Shown(got), Shown(cached));
            ++compared;
        }
    EXPECT_GE(compared, 8);
}

} // namespace
} // namespace harlock
