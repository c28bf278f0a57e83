/*
 * Computes the value of a cell formula from its BIFF8 token bytes, which are in postfix order:
 * operands come first and the operator or function after them. EvaluateFormula makes a calculator
 * for one cell, and Evaluate walks the tokens, pushing operands and replacing them with results on
 * a stack that the calculator's methods share. Areas travel as lists of coordinates and are read
 * from the sheet only when a function or a sum consumes them. Worksheet errors are ordinary text
 * values such as #DIV/0!, recognised by their spelling, while a malformed reference throws
 * ExlsFileError. Functions not computed here go to the handler of the workbook's file.
 */
#include "importkit/xls/XlsCalc.h"

#include <QtEndian>

#include <cmath>
#include <functional>

namespace harlock::sorrel {

namespace {

// One row of the function table. A row's position is the function number, and MinArgs also serves
// as the argument count for ptgFunc tokens, which carry none of their own.
struct TFunctionDef {
    const char* Name;
    int MinArgs;
    int MaxArgs;
};

// The BIFF8 built-in functions by number; numbers that name none carry their number.
const TFunctionDef kFunctions[] = {
    {"COUNT", 0, 99}, {"IF", 2, 3}, {"ISNA", 1, 1}, {"ISERROR", 1, 1}, {"SUM", 0, 99}, {"AVERAGE", 1, 99},
    {"MIN", 1, 99}, {"MAX", 1, 99}, {"ROW", 0, 1}, {"COLUMN", 0, 1}, {"NA", 0, 0}, {"NPV", 2, 99},
    {"STDEV", 1, 99}, {"DOLLAR", 1, 2}, {"FIXED", 2, 3}, {"SIN", 1, 1}, {"COS", 1, 1}, {"TAN", 1, 1},
    {"ATAN", 1, 1}, {"PI", 0, 0}, {"SQRT", 1, 1}, {"EXP", 1, 1}, {"LN", 1, 1}, {"LOG10", 1, 1},
    {"ABS", 1, 1}, {"INT", 1, 1}, {"SIGN", 1, 1}, {"ROUND", 2, 2}, {"LOOKUP", 2, 3}, {"INDEX", 2, 4},
    {"REPT", 2, 2}, {"MID", 3, 3}, {"LEN", 1, 1}, {"VALUE", 1, 1}, {"TRUE", 0, 0}, {"FALSE", 0, 0},
    {"AND", 1, 99}, {"OR", 1, 99}, {"NOT", 1, 1}, {"MOD", 2, 2}, {"DCOUNT", 3, 3}, {"DSUM", 3, 3},
    {"DAVERAGE", 3, 3}, {"DMIN", 3, 3}, {"DMAX", 3, 3}, {"DSTDEV", 3, 3}, {"VAR", 1, 99}, {"DVAR", 3, 3},
    {"TEXT", 2, 2}, {"LINEST", 1, 4}, {"TREND", 1, 4}, {"LOGEST", 1, 4}, {"GROWTH", 1, 4}, {"53", 0, 99},
    {"54", 0, 99}, {"55", 0, 99}, {"PV", 3, 5}, {"FV", 3, 5}, {"NPER", 3, 5}, {"PMT", 3, 5},
    {"RATE", 3, 6}, {"MIRR", 3, 3}, {"IRR", 1, 2}, {"RAND", 0, 0}, {"MATCH", 2, 3}, {"DATE", 3, 3},
    {"TIME", 3, 3}, {"DAY", 1, 1}, {"MONTH", 1, 1}, {"YEAR", 1, 1}, {"WEEKDAY", 1, 2}, {"HOUR", 1, 1},
    {"MINUTE", 1, 1}, {"SECOND", 1, 1}, {"NOW", 0, 0}, {"AREAS", 1, 1}, {"ROWS", 1, 1}, {"COLUMNS", 1, 1},
    {"OFFSET", 3, 5}, {"79", 0, 99}, {"80", 0, 99}, {"81", 0, 99}, {"SEARCH", 2, 3}, {"TRANSPOSE", 1, 1},
    {"84", 0, 99}, {"85", 0, 99}, {"TYPE", 1, 1}, {"87", 0, 99}, {"88", 0, 99}, {"89", 0, 99},
    {"90", 0, 99}, {"91", 0, 99}, {"SERIESSUM", 4, 4}, {"93", 0, 99}, {"94", 0, 99}, {"95", 0, 99},
    {"96", 0, 99}, {"ATAN2", 2, 2}, {"ASIN", 1, 1}, {"ACOS", 1, 1}, {"CHOOSE", 2, 99}, {"HLOOKUP", 3, 4},
    {"VLOOKUP", 3, 4}, {"103", 0, 99}, {"104", 0, 99}, {"ISREF", 1, 1}, {"106", 0, 99}, {"107", 0, 99},
    {"108", 0, 99}, {"LOG", 1, 2}, {"110", 0, 99}, {"CHAR", 1, 1}, {"LOWER", 1, 1}, {"UPPER", 1, 1},
    {"PROPER", 1, 1}, {"LEFT", 1, 2}, {"RIGHT", 1, 2}, {"EXACT", 2, 2}, {"TRIM", 1, 1}, {"REPLACE", 4, 4},
    {"SUBSTITUTE", 3, 4}, {"CODE", 1, 1}, {"122", 0, 99}, {"123", 0, 99}, {"FIND", 2, 3}, {"CELL", 1, 2},
    {"ISERR", 1, 1}, {"ISTEXT", 1, 1}, {"ISNUMBER", 1, 1}, {"ISBLANK", 1, 1}, {"T", 1, 1}, {"N", 1, 1},
    {"132", 0, 99}, {"133", 0, 99}, {"134", 0, 99}, {"135", 0, 99}, {"136", 0, 99}, {"137", 0, 99},
    {"138", 0, 99}, {"139", 0, 99}, {"DATEVALUE", 1, 1}, {"TIMEVALUE", 1, 1}, {"SLN", 3, 3}, {"SYD", 4, 4},
    {"DDB", 4, 5}, {"145", 0, 99}, {"146", 0, 99}, {"147", 0, 99}, {"INDIRECT", 1, 2}, {"149", 0, 99},
    {"150", 0, 99}, {"151", 0, 99}, {"152", 0, 99}, {"153", 0, 99}, {"154", 0, 99}, {"155", 0, 99},
    {"156", 0, 99}, {"157", 0, 99}, {"158", 0, 99}, {"159", 0, 99}, {"160", 0, 99}, {"161", 0, 99},
    {"CLEAN", 1, 1}, {"MDETERM", 1, 1}, {"MINVERSE", 1, 1}, {"MMULT", 2, 2}, {"166", 0, 99},
    {"IPMT", 4, 6}, {"PPMT", 4, 6}, {"COUNTA", 0, 99}, {"170", 0, 99}, {"171", 0, 99}, {"172", 0, 99},
    {"173", 0, 99}, {"174", 0, 99}, {"175", 0, 99}, {"176", 0, 99}, {"177", 0, 99}, {"178", 0, 99},
    {"179", 0, 99}, {"180", 0, 99}, {"181", 0, 99}, {"182", 0, 99}, {"PRODUCT", 0, 99}, {"FACT", 1, 1},
    {"185", 0, 99}, {"186", 0, 99}, {"187", 0, 99}, {"188", 0, 99}, {"DPRODUCT", 3, 3},
    {"ISNONTEXT", 1, 1}, {"191", 0, 99}, {"192", 0, 99}, {"STDEVP", 1, 99}, {"VARP", 1, 99},
    {"DSTDEVP", 3, 3}, {"DVARP", 3, 3}, {"TRUNC", 1, 2}, {"ISLOGICAL", 1, 1}, {"DCOUNTA", 3, 3},
    {"200", 0, 99}, {"201", 0, 99}, {"202", 0, 99}, {"203", 0, 99}, {"USDOLLAR", 1, 2}, {"FINDB", 2, 3},
    {"SEARCHB", 2, 3}, {"REPLACEB", 4, 4}, {"LEFTB", 1, 2}, {"RIGHTB", 1, 2}, {"MIDB", 3, 3},
    {"LENB", 1, 1}, {"ROUNDUP", 2, 2}, {"ROUNDDOWN", 2, 2}, {"ASC", 1, 1}, {"DBCS", 1, 1}, {"RANK", 2, 3},
    {"217", 0, 99}, {"218", 0, 99}, {"ADDRESS", 2, 5}, {"DAYS360", 2, 3}, {"TODAY", 0, 0}, {"VDB", 5, 7},
    {"223", 0, 99}, {"224", 0, 99}, {"225", 0, 99}, {"226", 0, 99}, {"MEDIAN", 1, 99},
    {"SUMPRODUCT", 1, 99}, {"SINH", 1, 1}, {"COSH", 1, 1}, {"TANH", 1, 1}, {"ASINH", 1, 1},
    {"ACOSH", 1, 1}, {"ATANH", 1, 1}, {"DGET", 3, 3}, {"236", 0, 99}, {"237", 0, 99}, {"238", 0, 99},
    {"239", 0, 99}, {"240", 0, 99}, {"241", 0, 99}, {"242", 0, 99}, {"243", 0, 99}, {"INFO", 1, 1},
    {"245", 0, 99}, {"246", 0, 99}, {"DB", 4, 5}, {"248", 0, 99}, {"249", 0, 99}, {"250", 0, 99},
    {"251", 0, 99}, {"FREQUENCY", 2, 2}, {"253", 0, 99}, {"254", 0, 99}, {"255", 0, 99}, {"256", 0, 99},
    {"257", 0, 99}, {"258", 0, 99}, {"259", 0, 99}, {"260", 0, 99}, {"ERROR.TYPE", 1, 1}, {"262", 0, 99},
    {"263", 0, 99}, {"264", 0, 99}, {"265", 0, 99}, {"266", 0, 99}, {"267", 0, 99}, {"268", 0, 99},
    {"AVEDEV", 1, 99}, {"BETADIST", 3, 5}, {"GAMMALN", 1, 1}, {"BETAINV", 3, 5}, {"BINOMDIST", 4, 4},
    {"CHIDIST", 2, 2}, {"CHIINV", 2, 2}, {"COMBIN", 2, 2}, {"CONFIDENCE", 3, 3}, {"CRITBINOM", 3, 3},
    {"EVEN", 1, 1}, {"EXPONDIST", 3, 3}, {"FDIST", 3, 3}, {"FINV", 3, 3}, {"FISHER", 1, 1},
    {"FISHERINV", 1, 1}, {"FLOOR", 2, 2}, {"GAMMADIST", 4, 4}, {"GAMMAINV", 3, 3}, {"CEILING", 2, 2},
    {"HYPGEOMDIST", 4, 4}, {"LOGNORMDIST", 3, 3}, {"LOGINV", 3, 3}, {"NEGBINOMDIST", 3, 3},
    {"NORMDIST", 4, 4}, {"NORMSDIST", 1, 1}, {"NORMINV", 3, 3}, {"NORMSINV", 1, 1}, {"STANDARDIZE", 3, 3},
    {"ODD", 1, 1}, {"PERMUT", 2, 2}, {"POISSON", 3, 3}, {"TDIST", 3, 3}, {"WEIBULL", 4, 4},
    {"SUMXMY2", 2, 2}, {"SUMX2MY2", 2, 2}, {"SUMX2PY2", 2, 2}, {"CHITEST", 2, 2}, {"CORREL", 2, 2},
    {"COVAR", 2, 2}, {"FORECAST", 3, 3}, {"FTEST", 2, 2}, {"INTERCEPT", 2, 2}, {"PEARSON", 2, 2},
    {"RSQ", 2, 2}, {"STEYX", 2, 2}, {"SLOPE", 2, 2}, {"TTEST", 4, 4}, {"PROB", 3, 4}, {"DEVSQ", 1, 99},
    {"GEOMEAN", 1, 99}, {"HARMEAN", 1, 99}, {"SUMSQ", 0, 99}, {"KURT", 1, 99}, {"SKEW", 1, 99},
    {"ZTEST", 2, 3}, {"LARGE", 2, 2}, {"SMALL", 2, 2}, {"QUARTILE", 2, 2}, {"PERCENTILE", 2, 2},
    {"PERCENTRANK", 2, 3}, {"MODE", 1, 99}, {"TRIMMEAN", 2, 2}, {"TINV", 2, 2}, {"333", 0, 99},
    {"334", 0, 99}, {"335", 0, 99}, {"CONCATENATE", 0, 99}, {"POWER", 2, 2}, {"338", 0, 99},
    {"339", 0, 99}, {"340", 0, 99}, {"341", 0, 99}, {"RADIANS", 1, 1}, {"DEGREES", 1, 1},
    {"SUBTOTAL", 2, 99}, {"SUMIF", 2, 3}, {"COUNTIF", 2, 2}, {"COUNTBLANK", 1, 1}, {"348", 0, 99},
    {"349", 0, 99}, {"ISPMT", 4, 4}, {"DATEDIF", 3, 3}, {"DATESTRING", 1, 1}, {"NUMBERSTRING", 2, 2},
    {"ROMAN", 1, 2}, {"355", 0, 99}, {"356", 0, 99}, {"357", 0, 99}, {"GETPIVOTDATA", 2, 2},
    {"HYPERLINK", 1, 2}, {"PHONETIC", 1, 1}, {"AVERAGEA", 1, 99}, {"MAXA", 1, 99}, {"MINA", 1, 99},
    {"STDEVPA", 1, 99}, {"VARPA", 1, 99}, {"STDEVA", 1, 99}, {"VARA", 1, 99},
};
constexpr int kFunctionCount = int(sizeof kFunctions / sizeof kFunctions[0]);
// Rows are found by position, so one lost or added in the middle would rename all functions after
// it. Rows named by a number help to check this: "96" stands at index 96 and ATAN2 follows at 97.
static_assert(kFunctionCount == 368);

// The values are the indexes of the first eight rows of kFunctions. Evaluate uses fn <= fnMax to
// decide whether BuiltIn takes a function, so the list must stay without gaps and fnMax must stay
// last.
enum TBuiltIn { fnCount, fnIf, fnIsNA, fnIsError, fnSum, fnAverage, fnMin, fnMax };
enum TAggregate { agSum, agMin, agMax };
// Indexes into kFunctions as well; these three are computed directly in Evaluate.
constexpr int kFnSin = 15, kFnCos = 16, kFnTan = 17;
// Bits of the flag byte of ptgAttr. The choose bit lengthens the token by a jump table; the sum
// bit makes it act as a SUM of one argument.
constexpr uint8_t kAttrChoose = 0x04;
constexpr uint8_t kAttrSum = 0x10;

// An error has no kind of its own: it is an xvText value equal to one of these strings. A text
// cell or literal with the same characters is therefore treated as an error too.
const QString kErrors[] = {QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                           QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),  QStringLiteral("#NUM!"),
                           QStringLiteral("#N/A")};

bool IsErrorText(const TxlsValue& v)
{
    if (v.Kind != TxlsValue::xvText)
        return false;
    for (const QString& e : kErrors)
        if (v.Text == e)
            return true;
    return false;
}

// The text must be spelled exactly as in kErrors, or IsErrorText will not recognise it and the
// error will stop passing through later operators.
TxlsValue Error(const char* text)
{
    return TxlsValue::OfText(QString::fromLatin1(text));
}

// A number of an operand: numbers, booleans (1 or 0), Null (0) and numeric texts.
bool ToNumber(const TxlsValue& v, double& out)
{
    switch (v.Kind) {
    case TxlsValue::xvNull: out = 0; return true;
    case TxlsValue::xvInteger: out = double(v.Integer); return true;
    case TxlsValue::xvFloat: out = v.Float; return true;
    case TxlsValue::xvBoolean: out = v.Boolean ? 1 : 0; return true;
    case TxlsValue::xvText: {
        // The text is read in the C locale whatever the user's settings: " 12.5 " gives 12.5,
        // while "12,5" and an empty text fail.
        bool ok = false;
        out = v.Text.trimmed().toDouble(&ok);
        return ok;
    }
    // A reference is not read here and out is left as it was; callers that accept references must
    // resolve them first.
    case TxlsValue::xvRef: return false;
    }
    return false;
}

} // namespace

// --- values

TxlsValue TxlsValue::OfInteger(int64_t v)
{
    TxlsValue r;
    r.Kind = xvInteger;
    r.Integer = v;
    return r;
}

TxlsValue TxlsValue::OfFloat(double v)
{
    TxlsValue r;
    r.Kind = xvFloat;
    r.Float = v;
    return r;
}

TxlsValue TxlsValue::OfBoolean(bool v)
{
    TxlsValue r;
    r.Kind = xvBoolean;
    r.Boolean = v;
    return r;
}

TxlsValue TxlsValue::OfText(const QString& v)
{
    TxlsValue r;
    r.Kind = xvText;
    r.Text = v;
    return r;
}

TxlsValue TxlsValue::OfRef(std::vector<int> v)
{
    TxlsValue r;
    r.Kind = xvRef;
    r.Ref = std::move(v);
    return r;
}

TxlsValue TxlsValue::FromVariant(const QVariant& v)
{
    // An empty variant becomes Null, but one holding a QString stays a text even when that string
    // is null, so an empty text is not mistaken for a missing value.
    if (v.isNull() && v.typeId() != QMetaType::QString)
        return TxlsValue();
    switch (v.typeId()) {
    case QMetaType::Bool: return OfBoolean(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return OfInteger(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return OfFloat(v.toDouble());
    // Types without a kind of their own, dates among them, are kept as their text form.
    default: return OfText(v.toString());
    }
}

QVariant TxlsValue::ToVariant() const
{
    switch (Kind) {
    case xvNull: return QVariant();
    case xvInteger: return QVariant(qlonglong(Integer));
    case xvFloat: return QVariant(Float);
    case xvBoolean: return QVariant(Boolean);
    case xvText: return QVariant(Text);
    // The coordinates go out in the order they are held, column before row. This is the form in
    // which a function handler receives an area.
    case xvRef: {
        QVariantList list;
        for (int i : Ref)
            list << i;
        return list;
    }
    }
    return QVariant();
}

// A value that does not convert, such as a reference or a text that is no number, gives 0. Use
// ToNumber where that must be told apart from a real 0.
double TxlsValue::AsDouble() const
{
    double d = 0;
    ToNumber(*this, d);
    return d;
}

// A number outside the table gives its decimal text, in the same style as the unnamed rows: 400
// gives "400".
QString FunctionName(int number)
{
    return number >= 0 && number < kFunctionCount ? QString::fromLatin1(kFunctions[number].Name) : QString::number(number);
}

// --- the stack

void TxlsCalculator::Push(TxlsValue v)
{
    // FTop is the index of the top value and is below 0 when the stack is empty. It rises by one
    // per call, so a single growth of 32 slots is enough; the vector is not shrunk by Pop and its
    // slots are reused.
    ++FTop;
    if (size_t(FTop) >= FStack.size())
        FStack.resize(FStack.size() + 32);
    FStack[size_t(FTop)] = std::move(v);
}

TxlsValue TxlsCalculator::Pop()
{
    // Popping an empty stack gives Null and leaves FTop alone, so a token list with too few
    // operands still evaluates instead of reading before the stack.
    if (FTop < 0)
        return TxlsValue();
    return std::move(FStack[size_t(FTop--)]);
}

// The reference points into the stack: a later Push may move the storage, and a Pop moves the
// value out. Copy the value if it must outlast either.
const TxlsValue& TxlsCalculator::Peek() const
{
    static const TxlsValue kNull;
    return FTop < 0 ? kNull : FStack[size_t(FTop)];
}

// --- cells

TxlsValue TxlsCalculator::CellValue(int row, int col) const
{
    // Row and column are 0-based. A cell without a sheet and a position without a cell both read
    // as integer 0, so a reference to an empty place works in arithmetic, where Null would turn
    // the result into Null.
    const TxlsWorkSheet* sheet = FCell.Sheet();
    const TbiffCell* cell = sheet ? sheet->GetCell(row, col) : nullptr;
    if (!cell)
        return TxlsValue::OfInteger(0);
    switch (cell->ValueKind()) {
    case xvkNumber:
    // A date cell takes part as its serial number, so dates can be subtracted or compared like
    // other numbers.
    case xvkDateTime:
        return TxlsValue::OfFloat(cell->GetAsFloat());
    case xvkText:
        return TxlsValue::OfText(cell->GetAsString());
    case xvkBoolean:
        // This kind also covers the error cells of TbiffBoolErr, so the result follows the type of
        // the variant instead of assuming a boolean.
        return TxlsValue::FromVariant(cell->GetAsVariant());
    // TbiffFormula does not override ValueKind, so formula cells arrive here too. Their stored
    // value is used and the formula is not evaluated again, which keeps formulas that refer to
    // each other from recursing.
    case xvkOther:
        break;
    }
    // A formula gives its cached result; a blank cell 0.
    return cell->IsFormula() && !cell->GetAsVariant().isNull() ? TxlsValue::FromVariant(cell->GetAsVariant())
                                                              : TxlsValue::OfInteger(0);
}

void TxlsCalculator::VisitNumbers(const TxlsValue& ref, const std::function<void(double)>& visit) const
{
    const std::vector<int>& r = ref.Ref;
    const TxlsWorkSheet* sheet = FCell.Sheet();
    if (!sheet)
        return;
    int c1, r1, c2, r2;
    // A reference is {column, row} for one cell or {column1, row1, column2, row2} for an area, and
    // a fifth or third element at the end is a sheet index. The size of the list alone tells the
    // forms apart.
    if (r.size() == 2 || r.size() == 3) {
        c1 = c2 = r[0];
        r1 = r2 = r[1];
    } else if (r.size() == 4 || r.size() == 5) {
        c1 = r[0];
        r1 = r[1];
        c2 = r[2];
        r2 = r[3];
    } else {
        throw ExlsFileError(QStringLiteral("Invalid variant array size"));
    }
    // The index replaces the formula's own sheet. One outside the workbook visits nothing, so a
    // sum over it is 0 and not an exception.
    if (r.size() == 3 || r.size() == 5) {
        const int index = r.back();
        const TxlsWorkbook& book = *sheet->Workbook();
        if (index < 0 || index >= book.WorkSheetCount())
            return;
        sheet = book.WorkSheets(index);
    }
    // Column by column, each from its first row to its last; only the cells present.
    for (int c = std::max(c1, 0); c <= c2 && c < sheet->ColCount(); ++c) {
        const TxlsCol& col = sheet->Cols(c);
        if (col.Count() == 0 || col.LastRow < r1 || col.FirstRow > r2)
            continue;
        col.Sort();
        for (int i = 0; i < col.Count(); ++i) {
            const TbiffCell* cell = col.Cells(i);
            if (cell->Row() >= r1 && cell->Row() <= r2 && cell->ValueKind() == xvkNumber)
                visit(cell->GetAsFloat());
        }
    }
}

// --- operators

void TxlsCalculator::Operator(uint8_t token)
{
    // With fewer than two operands the operator is skipped and the stack stays as it is.
    if (FTop < 1)
        return;
    // The right operand was pushed last and so comes off first. Swapping the two would reverse
    // subtraction, division, power and the ordering comparisons.
    TxlsValue right = Pop(), left = Pop();
    // Turns a one-cell reference into the cell's value; the list holds the column first, while
    // CellValue takes the row first. Areas stay references and end as #VALUE! in arithmetic,
    // because ToNumber refuses them.
    auto deref = [this](TxlsValue& v) {
        if (v.Kind == TxlsValue::xvRef && v.Ref.size() == 2)
            v = CellValue(v.Ref[1], v.Ref[0]);
    };
    deref(left);
    deref(right);
    if (token == ptgConcat) {
        Push(left.Kind == TxlsValue::xvText && right.Kind == TxlsValue::xvText ? TxlsValue::OfText(left.Text + right.Text)
                                                                              : Error("#VALUE!"));
        return;
    }
    if (token >= ptgLT && token <= ptgNE) {
        // Two texts compare as texts, so "10" is less than "9". Otherwise both sides are compared
        // as numbers if they convert, so the text "10" equals the number 10. Failing that, a text
        // on the left ranks above the other side, and in the remaining cases the left side ranks
        // below: "abc" > 5 is true and 5 > "abc" is false.
        int cmp;
        double a, b;
        if (left.Kind == TxlsValue::xvText && right.Kind == TxlsValue::xvText)
            cmp = left.Text.compare(right.Text);
        else if (left.Kind != TxlsValue::xvText && right.Kind != TxlsValue::xvText && ToNumber(left, a) && ToNumber(right, b))
            cmp = a < b ? -1 : a > b ? 1 : 0;
        else if (ToNumber(left, a) && ToNumber(right, b))
            cmp = a < b ? -1 : a > b ? 1 : 0;
        else
            cmp = left.Kind == TxlsValue::xvText ? 1 : -1;
        bool result = false;
        switch (token) {
        case ptgLT: result = cmp < 0; break;
        case ptgLE: result = cmp <= 0; break;
        case ptgEQ: result = cmp == 0; break;
        case ptgGE: result = cmp >= 0; break;
        case ptgGT: result = cmp > 0; break;
        default: result = cmp != 0; break;
        }
        Push(TxlsValue::OfBoolean(result));
        return;
    }
    // Arithmetic: an error operand passes on, Null gives Null.
    if (IsErrorText(left)) {
        // Errors are tested before the conversion below, which would turn #N/A into #VALUE!. When
        // both operands are errors, the left one wins.
        Push(left);
        return;
    }
    if (IsErrorText(right)) {
        Push(right);
        return;
    }
    if (left.Kind == TxlsValue::xvNull || right.Kind == TxlsValue::xvNull) {
        Push(TxlsValue());
        return;
    }
    double a, b;
    if (!ToNumber(left, a) || !ToNumber(right, b)) {
        Push(Error("#VALUE!"));
        return;
    }
    const bool integers = left.Kind == TxlsValue::xvInteger && right.Kind == TxlsValue::xvInteger;
    double r = 0;
    switch (token) {
    case ptgAdd: r = a + b; break;
    case ptgSub: r = a - b; break;
    case ptgMul: r = a * b; break;
    case ptgDiv:
        // Tested before dividing, so 0/0 gives #DIV/0! too and no infinity or NaN comes from a
        // zero divisor.
        if (b == 0) {
            Push(Error("#DIV/0!"));
            return;
        }
        // Division and power give a float even for whole operands: 6/3 is the float 2.
        Push(TxlsValue::OfFloat(a / b));
        return;
    case ptgPower: Push(TxlsValue::OfFloat(std::pow(a, b))); return;
    default: break;
    }
    // Two integers keep an integer result: 2+3 is the integer 5, while 2+3.0 is a float. The limit
    // lies just under 2^53, about 9.007e15, up to which a double holds whole numbers exactly;
    // larger results stay floats, which also keeps the cast to int64_t in range.
    if (integers && std::fabs(r) < 9.0e15)
        Push(TxlsValue::OfInteger(int64_t(r)));
    else
        Push(TxlsValue::OfFloat(r));
}

void TxlsCalculator::Aggregate(int op)
{
    TxlsValue v = Pop();
    // A single number or boolean is its own sum, minimum or maximum and goes back unchanged.
    // Anything else that is not a reference, texts and Null included, throws.
    if (v.Kind != TxlsValue::xvRef) {
        if (v.IsNumber() || v.Kind == TxlsValue::xvBoolean) {
            Push(v);
            return;
        }
        throw ExlsFileError(QStringLiteral("Invalid Reference(Area) argument"));
    }
    bool any = false;
    double acc = 0;
    VisitNumbers(v, [&](double d) {
        // The first number replaces the starting 0, which would otherwise win as the minimum of 5
        // and 9.
        if (!any)
            acc = d;
        else if (op == agSum)
            acc += d;
        else if (op == agMin)
            acc = std::min(acc, d);
        else
            acc = std::max(acc, d);
        any = true;
    });
    // A sum over no numbers is 0.
    Push(any ? TxlsValue::OfFloat(acc) : op == agSum ? TxlsValue::OfFloat(0) : TxlsValue());
}

std::vector<TxlsValue> TxlsCalculator::PopArgs(int argc)
{
    std::vector<TxlsValue> args(size_t(std::max(argc, 0)));
    // The last argument is on top, so the list is filled from its end and args[0] is the first
    // argument of the formula. Arguments the stack cannot supply come out as Null.
    for (int i = argc - 1; i >= 0; --i)
        args[size_t(i)] = Pop();
    return args;
}

void TxlsCalculator::BuiltIn(int number, int argc)
{
    // All arguments leave the stack before the work starts, so a case may return early with an
    // error and still replace its arguments by exactly one result. The callers pass only the
    // numbers 0 to 7, each of which has a case below.
    std::vector<TxlsValue> args = PopArgs(argc);
    auto cellsOf = [](const TxlsValue& v) -> double {
        const auto& r = v.Ref;
        if (r.size() == 2 || r.size() == 3)
            return 1;
        // Corners are inclusive and empty positions count: A1:B3 is {0, 0, 1, 2} and gives 2 * 3 =
        // 6.
        if (r.size() == 4 || r.size() == 5)
            return double(r[2] - r[0] + 1) * double(r[3] - r[1] + 1);
        throw ExlsFileError(QStringLiteral("Invalid variant array size"));
    };
    switch (number) {
    case fnCount: {
        double n = 0;
        for (const TxlsValue& a : args)
            n += a.Kind == TxlsValue::xvRef ? cellsOf(a) : (a.IsNumber() || a.Kind == TxlsValue::xvBoolean) ? 1 : 0;
        Push(TxlsValue::OfFloat(n));
        return;
    }
    case fnIf: {
        if (argc < 2 || argc > 3) {
            Push(Error("#VALUE!"));
            return;
        }
        const TxlsValue& cond = args[0];
        const bool yes = (cond.Kind == TxlsValue::xvBoolean && cond.Boolean) ||
                         (cond.IsNumber() && cond.AsDouble() != 0);
        // Both branches were evaluated before this point, so IF only picks one of the finished
        // values. Without a third argument a condition that is not met gives FALSE.
        Push(yes ? args[1] : argc == 3 ? args[2] : TxlsValue::OfBoolean(false));
        return;
    }
    case fnIsNA:
        Push(TxlsValue::OfBoolean(argc == 1 && args[0].Kind == TxlsValue::xvText && args[0].Text == QLatin1String("#N/A")));
        return;
    case fnIsError:
        Push(TxlsValue::OfBoolean(argc == 1 && IsErrorText(args[0])));
        return;
    case fnSum:
    case fnAverage: {
        double sum = 0, count = 0;
        for (const TxlsValue& a : args) {
            double d;
            if (a.Kind == TxlsValue::xvRef) {
                VisitNumbers(a, [&](double v) { sum += v; });
                if (number == fnAverage)
                    count += cellsOf(a);
            } else if (IsErrorText(a)) {
                // The first error met becomes the result. Texts that are no error, and Null, fall
                // through all the branches and are ignored.
                Push(a);
                return;
            } else if ((a.IsNumber() || a.Kind == TxlsValue::xvBoolean) && ToNumber(a, d)) {
                sum += d;
                count += 1;
            }
        }
        if (number == fnSum)
            Push(TxlsValue::OfFloat(sum));
        else
            Push(count == 0 ? Error("#DIV/0!") : TxlsValue::OfFloat(sum / count));
        return;
    }
    case fnMin:
    case fnMax: {
        bool any = false;
        double acc = 0;
        auto take = [&](double d) {
            // The first number seeds the result, as in Aggregate. With no number at all, MIN and
            // MAX give 0, where Aggregate gives Null.
            acc = !any ? d : number == fnMin ? std::min(acc, d) : std::max(acc, d);
            any = true;
        };
        for (const TxlsValue& a : args) {
            if (a.Kind == TxlsValue::xvRef)
                VisitNumbers(a, take);
            else if (a.IsNumber() || a.Kind == TxlsValue::xvBoolean)
                take(a.AsDouble());
        }
        Push(TxlsValue::OfFloat(acc));
        return;
    }
    default:
        break;
    }
}

void TxlsCalculator::UnknownFunction(const QString& name, int argc)
{
    // The arguments are popped even when there is no handler to receive them; left behind, they
    // would be taken as operands by later tokens.
    const std::vector<TxlsValue> args = PopArgs(argc);
    QVariant result;
    TxlsWorkSheet* sheet = FCell.Sheet();
    TxlsFile* file = sheet ? sheet->Workbook()->File() : nullptr;
    if (file && file->OnCalculateFunction) {
        QVariantList list;
        for (const TxlsValue& a : args)
            list << a.ToVariant();
        file->OnCalculateFunction(*file, name, result, list);
    }
    // An untouched result means that nobody computed the function, and the text naming it becomes
    // the value. A handler that answers with a null QString has answered, with an empty text.
    if (result.isNull() && result.typeId() != QMetaType::QString)
        Push(TxlsValue::OfText(QStringLiteral("[Unknown func %1]").arg(name)));
    else
        Push(TxlsValue::FromVariant(result));
}

// --- the token walk

TxlsValue TxlsCalculator::Evaluate(const uchar* d, int count)
{
    // Each round finds the length of the token at p, checks that it fits, carries it out and moves
    // on. The value on top when the walk ends is the result, or Null if the stack is empty.
    int p = 0;
    // The message becomes the top value, so the Pop that follows returns it as the formula's
    // result. The byte is written as two upper-case hex digits: 0x3b gives "Unknown ptg[3B]".
    auto unknown = [&](uint8_t token) {
        Push(TxlsValue::OfText(
            QStringLiteral("Unknown ptg[%1]").arg(QString::number(token, 16).rightJustified(2, QLatin1Char('0')).toUpper())));
    };
    while (p < count) {
        const uint8_t t = d[p];
        // Operand tokens of the value and array classes act as the reference class.
        const uint8_t base = t >= kPtgReferenceClass && t < 0x80 ? uint8_t((t & ~kPtgClassMask) | kPtgReferenceClass) : t;
        // The whole length of the token, its own byte included. Every token needs the right size
        // even when it is otherwise ignored, since a wrong one would make the walk read operand
        // bytes as tokens.
        int size;
        switch (base) {
        case ptgEnd: return Pop();
        case ptgExp: size = 5; break;
        // The length depends on bytes that may lie past the end, so they are checked before they
        // are read; if they are missing, the minimum size makes the check after the switch fail.
        // Five characters take 3 + 5 = 8 bytes when stored in 8 bits and 3 + 10 = 13 when stored
        // in 16.
        case ptgStr: size = p + 3 <= count ? 3 + d[p + 1] * ((d[p + 2] & 1) ? 2 : 1) : 3; break;
        // The jump table of CHOOSE has one entry more than its count: a count of 3 gives 4 + 2 * 4
        // = 12 bytes.
        case ptgAttr: size = p + 4 <= count ? 4 + ((d[p + 1] & kAttrChoose) ? 2 * (qFromLittleEndian<quint16>(d + p + 2) + 1) : 0) : 4; break;
        case ptgSheet: size = 11; break;
        case ptgEndSheet: size = 5; break;
        case ptgErr: case ptgBool: size = 2; break;
        case ptgInt: size = 3; break;
        case ptgNum: size = 9; break;
        case ptgArray: size = 8; break;
        case ptgFunc: size = 3; break;
        case ptgFuncVar: size = 4; break;
        case ptgName: size = 5; break;
        case ptgRef: case ptgRefErr: case ptgRefN: size = 5; break;
        case ptgArea: case ptgAreaErr: case ptgAreaN: size = 9; break;
        case ptgRef3d: case ptgRefErr3d: size = 7; break;
        default:
            if (t >= kPtgFirstOperator && t <= kPtgLastOperator) {
                size = 1;
                break;
            }
            unknown(t);
            return Pop();
        }
        // A token cut off by the end of the data ends the walk here, so the cases below can read
        // their operands without further checks.
        if (p + size > count) {
            unknown(t);
            return Pop();
        }
        const uchar* o = d + p;
        // Offsets are relative to the token byte, so the first operand byte is at 1.
        auto word = [o](int at) { return qFromLittleEndian<quint16>(o + at); };
        switch (base) {
        // The tokens of the shared formula are not looked up here; this fixed text stands for the
        // value.
        case ptgExp: Push(TxlsValue::OfText(QStringLiteral("<Shared>"))); break;
        case ptgStr: {
            const int n = o[1];
            QString s;
            if (o[2] & 1) {
                for (int i = 0; i < n; ++i)
                    s += QChar(word(3 + 2 * i));
            } else {
                // The 8-bit form stores the low byte of each 16-bit character, which is what
                // Latin-1 maps to.
                s = QString::fromLatin1(reinterpret_cast<const char*>(o + 3), n);
            }
            Push(TxlsValue::OfText(s));
            break;
        }
        case ptgAttr:
            // The other attributes, jumps included, have no effect. The walk therefore runs
            // through every branch of an IF, which is how BuiltIn finds all of its arguments on
            // the stack.
            if (o[1] & kAttrSum)
                Aggregate(agSum);
            break;
        case ptgSheet: case ptgEndSheet: case ptgArray: break;
        case ptgErr: Push(TxlsValue::OfText(ErrorCodeToText(o[1]))); break;
        case ptgBool: Push(TxlsValue::OfBoolean(o[1] != 0)); break;
        case ptgInt: Push(TxlsValue::OfInteger(word(1))); break;
        case ptgNum: Push(TxlsValue::OfFloat(qFromLittleEndian<double>(o + 1))); break;
        case ptgFunc: {
            const int fn = word(1);
            // For a number past the table the argument count is unknown, so nothing is popped and
            // only the marker text is pushed.
            if (fn >= kFunctionCount) {
                Push(TxlsValue::OfText(QStringLiteral("?<%1>?").arg(fn)));
            } else if (fn <= fnMax) {
                // The built-ins called with their fixed count (ISNA, ISERROR, ...).
                BuiltIn(fn, kFunctions[fn].MinArgs);
            } else if (fn == kFnSin || fn == kFnCos || fn == kFnTan) {
                TxlsValue v = Pop();
                double x;
                // A text is refused even when it reads as a number, so SIN("1") gives #VALUE!,
                // whereas the arithmetic operators would accept it. An error text is passed on as
                // it is.
                if (!ToNumber(v, x) || v.Kind == TxlsValue::xvText)
                    Push(IsErrorText(v) ? v : Error("#VALUE!"));
                else
                    Push(TxlsValue::OfFloat(fn == kFnSin ? std::sin(x) : fn == kFnCos ? std::cos(x) : std::tan(x)));
            } else {
                UnknownFunction(FunctionName(fn), kFunctions[fn].MinArgs);
            }
            break;
        }
        case ptgFuncVar: {
            // The top bit of each field is a flag and is masked off: a count byte of 0x83 means 3
            // arguments.
            const int argc = o[1] & 0x7F, fn = word(2) & 0x7FFF;
            if (fn <= fnMax)
                BuiltIn(fn, argc);
            else if (fn < kFunctionCount)
                UnknownFunction(FunctionName(fn), argc);
            else {
                // Here the token itself gives the count, so the arguments can be removed and
                // replaced by the one text.
                PopArgs(argc);
                Push(TxlsValue::OfText(QStringLiteral("[Unknown func %1]").arg(fn)));
            }
            break;
        }
        case ptgName: Push(TxlsValue::OfText(FCell.Sheet() ? FCell.Sheet()->Workbook()->Globals().NameText(word(1)) : QString())); break;
        // The low 14 bits are the column and the top two are flags for relative addressing: 0xC002
        // is column 2. The cell is read at once, so functions receive its value and not a
        // reference.
        case ptgRef: Push(CellValue(word(1), word(3) & 0x3FFF)); break;
        // The token stores both rows before both columns, while the list wants column, row,
        // column, row.
        case ptgArea: Push(TxlsValue::OfRef({word(5) & 0x3FFF, word(1), word(7) & 0x3FFF, word(3)})); break;
        case ptgRefErr: case ptgAreaErr: Push(Error("#REF!")); break;
        case ptgRefN: case ptgAreaN: {
            // Both flags sit in the column word: 0x8000 makes the row, and 0x4000 the column, a
            // signed offset from the formula's cell. In a cell at row 10, column 3, a row word of
            // 0xFFFF with a column word of 0xC0FF means row 9, column 2.
            auto rowOf = [&](int rowAt, int colAt) {
                const uint16_t c = word(colAt);
                return c & 0x8000 ? FCell.Row() + int(int16_t(word(rowAt))) : int(word(rowAt));
            };
            auto colOf = [&](int colAt) {
                const uint16_t c = word(colAt);
                return c & 0x4000 ? FCell.Col() + int(int8_t(c & 0xFF)) : int(c & 0xFF);
            };
            if (base == ptgRefN)
                Push(TxlsValue::OfRef({colOf(3), rowOf(1, 3)}));
            else
                Push(TxlsValue::OfRef({colOf(5), rowOf(1, 5), colOf(7), rowOf(3, 7)}));
            break;
        }
        case ptgRef3d: case ptgRefErr3d:
            // Other sheets' cells are not read here.
            Push(TxlsValue());
            break;
        default:
            if (t == ptgIsect || t == ptgUnion || t == ptgRange) {
                // Intersection, union and range are not computed. Their two operands give way to
                // one Null, so that the tokens after them find the stack at the expected depth.
                if (FTop >= 1) {
                    Pop();
                    Pop();
                    Push(TxlsValue());
                }
            } else if (t == ptgUplus) {
            } else if (t == ptgUminus) {
                if (FTop >= 0) {
                    TxlsValue v = Pop();
                    // An integer stays an integer and a boolean becomes one, so a following
                    // addition can still give an integer. A numeric text becomes a float, while
                    // Null and errors pass unchanged.
                    if (v.Kind == TxlsValue::xvInteger)
                        v.Integer = -v.Integer;
                    else if (v.Kind == TxlsValue::xvFloat)
                        v.Float = -v.Float;
                    else if (v.Kind == TxlsValue::xvBoolean)
                        v = TxlsValue::OfInteger(v.Boolean ? -1 : 0);
                    else if (v.Kind != TxlsValue::xvNull && !IsErrorText(v)) {
                        double x;
                        v = ToNumber(v, x) ? TxlsValue::OfFloat(-x) : Error("#VALUE!");
                    }
                    Push(v);
                }
            } else if (t == ptgPercent) {
                if (FTop >= 0) {
                    TxlsValue v = Pop();
                    double x;
                    // Errors and Null pass unchanged, and the error test has to come first or #N/A
                    // would turn into #VALUE!. Any number gives a float: 50% is 0.5.
                    Push(IsErrorText(v) ? v : v.Kind == TxlsValue::xvNull ? v : ToNumber(v, x) && v.Kind != TxlsValue::xvRef ? TxlsValue::OfFloat(x / 100) : Error("#VALUE!"));
                }
            } else if (t >= ptgAdd && t <= ptgNE) {
                Operator(t);
            }
            break;
        }
        p += size;
    }
    // Reached when the tokens end without ptgEnd.
    return Pop();
}

QVariant EvaluateFormula(const TbiffCell& cell, const uchar* tokens, int count)
{
    // A formula without tokens gives 0 and not an empty variant.
    if (count <= 0)
        return 0;
    TxlsCalculator calc(cell);
    return calc.Evaluate(tokens, count).ToVariant();
}

QVariant EvaluateFormula(const TbiffFormula& cell)
{
    // The stored token count is limited to the bytes that follow the 22-byte fixed part: a 30-byte
    // record claiming 20 token bytes is read for 8. For a record shorter than 22 bytes the
    // difference is negative, and the call gives 0 without touching the tokens.
    return EvaluateFormula(cell, cell.Tokens(), std::min(cell.TokenLength(), cell.Size() - 22));
}

} // namespace harlock::sorrel
