/*
 * Parses report expressions into trees of TfrxExprNode, evaluates them against a caller's
 * TfrxExpressionContext and turns the results into text. A TfrxExpression parses once, in its
 * constructor: TParser builds the tree and puts the aggregates it meets into the expression's own
 * list, while their nodes keep a plain pointer. TEvaluator then walks the tree, both for an
 * expression and for the argument of an aggregate. Aggregates gather rows through Add, and
 * evaluating a tree reads what they hold at that moment, so the rows have to be added first.
 * TfrxTextTemplate splits a text into literals and bracketed expressions, and Expand joins them
 * again, using TfrxDisplayFormat for the values. Parse and evaluation errors are raised as
 * EfrxExpressionError.
 */
#include "reports/engine/frxExpression.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace harlock {

// The order matters: TEvaluator::IsBinary takes Add and whatever follows it as an operator with
// two sides. A new leaf or one-sided operation belongs before Add, a new two-sided one after it.
enum class TfrxOp {
    Constant,
    Field,
    Variable,
    Now,
    Today,
    Time,
    Aggregate,
    Negate,
    Not,
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDiv,
    Mod,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,
    Or,
};

// One node of a parsed expression. Op decides which fields count: a two-sided operator has Left
// and Right, Negate and Not have Left alone, and leaves have neither.
struct TfrxExprNode {
    TfrxOp Op = TfrxOp::Constant;
    // Set for Constant nodes; the type chosen by the parser (integer, decimal, double, text or
    // truth value) steers the arithmetic later.
    QVariant Value;
    // A Field uses both names, a Variable uses Name alone. They keep the case in which they were
    // written.
    QString DataSet, Name;
    std::unique_ptr<TfrxExprNode> Left, Right;
    // Owned by the expression.
    TfrxAggregate* Aggregate = nullptr;

    TfrxExprNode() = default;
    ~TfrxExprNode();
    TfrxExprNode(const TfrxExprNode&) = delete;
    TfrxExprNode& operator=(const TfrxExprNode&) = delete;
};

// A chain of 30,000 operators goes without a call per node: the children are taken over
// into a list and freed childless.
TfrxExprNode::~TfrxExprNode()
{
    // Leaves end here without building a list. So do the nodes freed by the loop below, which have
    // lost their children by then, so destructors never nest more than one level.
    if (!Left && !Right)
        return;
    std::vector<std::unique_ptr<TfrxExprNode>> pending;
    const auto take = [&pending](TfrxExprNode& n) {
        if (n.Left)
            pending.push_back(std::move(n.Left));
        if (n.Right)
            pending.push_back(std::move(n.Right));
    };
    take(*this);
    while (!pending.empty()) {
        std::unique_ptr<TfrxExprNode> n = std::move(pending.back());
        pending.pop_back();
        // The children move to the list before n is freed at the end of this pass. Without this
        // step, freeing n would recurse down its whole subtree.
        take(*n);
    }
}

namespace {

using TNode = std::unique_ptr<TfrxExprNode>;

// Nesting of parentheses, "not" and signs beyond this depth is refused.
constexpr int MaxNesting = 200;

bool IsNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// A name may hold "$" but not start with it. A "#" is no name part here; ParseName accepts a
// single one at the very end of a name.
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

TNode MakeNode(TfrxOp op, TNode left = {}, TNode right = {})
{
    auto n = std::make_unique<TfrxExprNode>();
    n->Op = op;
    n->Left = std::move(left);
    n->Right = std::move(right);
    return n;
}

// Ignores case. The word alone does not make an aggregate: ParseReference also wants a "(" after
// it, so a variable may be called Count.
bool IsAggregateFunction(const QString& name)
{
    for (const char* f : {"SUM", "AVG", "MIN", "MAX", "COUNT"})
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A recursive descent parser that reads the characters directly, with no token list. From the
// loosest binding to the tightest the levels are: or, and, not, comparison, + and -, then * / div
// mod, signs, and single operands. It keeps references to the text and the aggregate list, so both
// must outlive it, and one parser serves one ParseAll.
class TParser {
public:
    TParser(const QString& text, std::vector<std::unique_ptr<TfrxAggregate>>& aggregates)
        : FText(text), FAggregates(aggregates)
    {
    }

    TNode ParseAll()
    {
        TNode root = ParseOr();
        SkipBlanks();
        // Text left after a complete expression is an error: "1 2" stops at the 2. A second
        // comparison, as in "a = b = c", also ends up here, because ParseCompare takes one at
        // most.
        if (FPos < FText.size())
            Fail(QStringLiteral("unexpected \"%1\"").arg(FText.mid(FPos, 10)));
        return root;
    }

private:
    // FPos counts from 0, the position in the message from 1.
    [[noreturn]] void Fail(const QString& why) const
    {
        throw EfrxExpressionError(
            QStringLiteral("Error in expression \"%1\" at %2: %3.").arg(FText).arg(FPos + 1).arg(why));
    }

    void SkipBlanks()
    {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
    }

    // A keyword (and, or, not, div, mod) as a whole word.
    bool Keyword(QLatin1String word)
    {
        // Blanks stay skipped even when the word does not match, which does no harm since the next
        // reader skips them too. FPos passes the word itself on a match alone.
        SkipBlanks();
        const qsizetype n = word.size();
        if (FText.mid(FPos, n).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // The word must end here: "order" does not begin with the operator "or", and "mod#" is a
        // name.
        if (FPos + n < FText.size() && (IsNamePart(FText[FPos + n]) || FText[FPos + n] == QLatin1Char('#')))
            return false;
        FPos += n;
        return true;
    }

    // Compares just the characters at FPos, so where one symbol begins another the caller has to
    // try the longer one first.
    bool Symbol(QLatin1String symbol)
    {
        SkipBlanks();
        if (FText.mid(FPos, symbol.size()) != symbol)
            return false;
        FPos += symbol.size();
        return true;
    }

    // Counts one level of nesting for as long as it lives. It stands wherever the parser calls
    // itself, which bounds the stack that a hostile or broken text can use up.
    struct TDepth {
        TParser& P;
        explicit TDepth(TParser& p) : P(p)
        {
            // When this raises, the destructor does not run and the count stays one too high. The
            // exception ends the parse, so the count is not read again.
            if (++P.FDepth > MaxNesting)
                P.Fail(QStringLiteral("the expression is nested too deep"));
        }
        ~TDepth() { --P.FDepth; }
    };

    // An operator of a left-associative level: a symbol, or a keyword (a whole word).
    struct TBinaryOp {
        QLatin1String Text;
        bool IsKeyword;
        TfrxOp Op;
    };

    // A left-associative level: operands of the next level joined by the level's operators,
    // tried in order.
    TNode ParseLevel(std::initializer_list<TBinaryOp> ops, TNode (TParser::*operand)())
    {
        // The tree grows to the left: "a - b - c" becomes (a - b) - c. The loop keeps a long chain
        // off the call stack, and both TEvaluator::Eval and the node destructor handle that
        // left-leaning shape without recursion.
        TNode left = (this->*operand)();
        for (;;) {
            const TBinaryOp* found = nullptr;
            for (const TBinaryOp& o : ops)
                if (o.IsKeyword ? Keyword(o.Text) : Symbol(o.Text)) {
                    found = &o;
                    break;
                }
            if (!found)
                return left;
            // The operand parser does not touch the local left, so it makes no difference which
            // argument is prepared first.
            left = MakeNode(found->Op, std::move(left), (this->*operand)());
        }
    }

    TNode ParseOr()
    {
        return ParseLevel({{QLatin1String("or"), true, TfrxOp::Or}}, &TParser::ParseAnd);
    }

    TNode ParseAnd()
    {
        return ParseLevel({{QLatin1String("and"), true, TfrxOp::And}}, &TParser::ParseNot);
    }

    // Binds looser than a comparison: "not a = b" means not (a = b). As an operand of a comparison
    // or a sum, a "not" needs parentheses, as in "a = (not b)".
    TNode ParseNot()
    {
        if (Keyword(QLatin1String("not"))) {
            TDepth depth(*this);
            return MakeNode(TfrxOp::Not, ParseNot());
        }
        return ParseCompare();
    }

    TNode ParseCompare()
    {
        TNode left = ParseSum();
        // The two-character symbols come first; otherwise "<" would match the start of "<=" and
        // leave a stray "=" for the next operand. After a complete operand "<" is a comparison,
        // while at the start of an operand it opens a bracketed name, so "a < <b>" is read
        // correctly.
        static const std::pair<QLatin1String, TfrxOp> ops[] = {
            {QLatin1String("<="), TfrxOp::LessEqual}, {QLatin1String(">="), TfrxOp::GreaterEqual},
            {QLatin1String("<>"), TfrxOp::NotEqual},  {QLatin1String("="), TfrxOp::Equal},
            {QLatin1String("<"), TfrxOp::Less},       {QLatin1String(">"), TfrxOp::Greater},
        };
        // No loop over the result: one comparison per level, and a further one needs parentheses.
        for (const auto& [symbol, op] : ops)
            if (Symbol(symbol))
                return MakeNode(op, std::move(left), ParseSum());
        return left;
    }

    TNode ParseSum()
    {
        return ParseLevel({{QLatin1String("+"), false, TfrxOp::Add},
                           {QLatin1String("-"), false, TfrxOp::Subtract}},
                          &TParser::ParseTerm);
    }

    TNode ParseTerm()
    {
        return ParseLevel({{QLatin1String("*"), false, TfrxOp::Multiply},
                           {QLatin1String("/"), false, TfrxOp::Divide},
                           {QLatin1String("div"), true, TfrxOp::IntDiv},
                           {QLatin1String("mod"), true, TfrxOp::Mod}},
                          &TParser::ParseUnary);
    }

    // A sign binds tighter than multiplication: "-a * b" is (-a) * b, and "2 - -3" is a
    // subtraction of a negated 3.
    TNode ParseUnary()
    {
        if (Symbol(QLatin1String("-"))) {
            TDepth depth(*this);
            return MakeNode(TfrxOp::Negate, ParseUnary());
        }
        // A plus sign leaves no node behind, so it does not force its operand to be a number. The
        // depth is still counted, because a row of signs recurses once for each.
        if (Symbol(QLatin1String("+"))) {
            TDepth depth(*this);
            return ParseUnary();
        }
        return ParsePrimary();
    }

    TNode ParsePrimary()
    {
        SkipBlanks();
        if (FPos >= FText.size())
            Fail(QStringLiteral("an operand is missing"));
        const QChar c = FText[FPos];
        if (c == QLatin1Char('(')) {
            // Parentheses shape the tree but get no node of their own. Each pair restarts at the
            // loosest level and so counts as nesting.
            TDepth depth(*this);
            ++FPos;
            TNode inner = ParseOr();
            if (!Symbol(QLatin1String(")")))
                Fail(QStringLiteral("\")\" is missing"));
            return inner;
        }
        // A number has to start with a digit: "0.5" is read, ".5" is refused as unexpected.
        if (c.isDigit())
            return ParseNumber();
        if (c == QLatin1Char('\''))
            return ParseString();
        if (c == QLatin1Char('<'))
            return ParseBracketed();
        // Words such as True or Date and the aggregate calls also come this way; ParseReference
        // and NameNode sort them out.
        if (IsNameStart(c))
            return ParseReference(false);
        Fail(QStringLiteral("unexpected \"%1\"").arg(c));
    }

    // Chooses the type of the literal: digits alone give a 64-bit integer, a point without an
    // exponent gives a TDecimal, and an exponent gives a double. Whatever does not fit its first
    // choice becomes a double.
    TNode ParseNumber()
    {
        const qsizetype start = FPos;
        while (FPos < FText.size() && FText[FPos].isDigit())
            ++FPos;
        bool real = false, point = false;
        // The point belongs to the number when a digit follows it. In "1." the point stays unread
        // and ParseAll reports it.
        if (FPos + 1 < FText.size() && FText[FPos] == QLatin1Char('.') && FText[FPos + 1].isDigit()) {
            real = point = true;
            ++FPos;
            while (FPos < FText.size() && FText[FPos].isDigit())
                ++FPos;
        }
        if (FPos < FText.size() && (FText[FPos] == QLatin1Char('e') || FText[FPos] == QLatin1Char('E'))) {
            // Looks ahead without moving FPos, so an "e" with no digits after it is left alone: in
            // "2ex" the number is 2 and the rest is reported as unexpected.
            qsizetype p = FPos + 1;
            if (p < FText.size() && (FText[p] == QLatin1Char('+') || FText[p] == QLatin1Char('-')))
                ++p;
            if (p < FText.size() && FText[p].isDigit()) {
                real = true;
                // An exponent rules out the decimal form: 1.5e3 is the double 1500.
                point = false;
                FPos = p;
                while (FPos < FText.size() && FText[FPos].isDigit())
                    ++FPos;
            }
        }
        const QString digits = FText.mid(start, FPos - start);
        auto n = MakeNode(TfrxOp::Constant);
        bool ok = false;
        if (!real) {
            // Fails on overflow, for example with twenty nines; ok then stays false and the
            // literal falls through to the double below.
            const qlonglong v = digits.toLongLong(&ok);
            if (ok)
                n->Value = v;
        }
        // A literal with a point keeps its decimal digits, as NUMERIC literals do on the
        // server: 30.00 * 1.1 is 33.000, not the nearest double.
        if (!ok && point) {
            const TDecimal d = TDecimal::FromString(digits);
            int64_t unscaled = 0;
            // The literal must fit the same limits that DecimalArith works in, a scale of up to 18
            // and an unscaled value of 64 bits.
            if (d.IsValid() && d.Scale() <= 18 && d.ToInt64(unscaled)) {
                n->Value = QVariant::fromValue(d);
                ok = true;
            }
        }
        if (!ok)
            n->Value = digits.toDouble();
        return n;
    }

    // FPos stands on the opening quote. A doubled quote stands for one: 'it''s' gives it's. A
    // backslash has no special meaning.
    TNode ParseString()
    {
        ++FPos;
        QString value;
        for (;;) {
            if (FPos >= FText.size())
                Fail(QStringLiteral("the string is not closed"));
            const QChar c = FText[FPos++];
            if (c == QLatin1Char('\'')) {
                if (FPos < FText.size() && FText[FPos] == QLatin1Char('\'')) {
                    value += c;
                    ++FPos;
                    continue;
                }
                break;
            }
            value += c;
        }
        auto n = MakeNode(TfrxOp::Constant);
        n->Value = value;
        return n;
    }

    // Takes name characters and at most one closing "#". It ends at the first other character, so
    // names with blanks need the quoted or the bracketed form.
    QString ParseName()
    {
        SkipBlanks();
        if (FPos >= FText.size() || !IsNameStart(FText[FPos]))
            Fail(QStringLiteral("a name is missing"));
        const qsizetype start = FPos;
        while (FPos < FText.size() && IsNamePart(FText[FPos]))
            ++FPos;
        if (FPos < FText.size() && FText[FPos] == QLatin1Char('#'))
            ++FPos;
        return FText.mid(start, FPos - start);
    }

    // FPos stands on the opening quote. The name runs to the next double quote and may contain
    // blanks, points or ">", but no double quote, as there is no escape for one.
    QString ParseQuoted()
    {
        ++FPos;
        const qsizetype close = FText.indexOf(QLatin1Char('"'), FPos);
        if (close < 0)
            Fail(QStringLiteral("the field name is not closed"));
        const QString name = FText.mid(FPos, close - FPos);
        FPos = close + 1;
        return name;
    }

    // Reads <name> or <dataset.field>. Without a point, the whole trimmed text is one name, so it
    // may contain blanks, as in <Page number>.
    TNode ParseBracketed()
    {
        ++FPos;
        const qsizetype close = FText.indexOf(QLatin1Char('>'), FPos);
        if (close < 0)
            Fail(QStringLiteral("\">\" is missing"));
        const QString inner = FText.mid(FPos, close - FPos).trimmed();
        if (inner.isEmpty())
            Fail(QStringLiteral("a name is missing"));
        if (!inner.contains(QLatin1Char('.'))) {
            FPos = close + 1;
            return NameNode(inner);
        }
        // FPos still stands right after the "<", so the reference is parsed from the text itself
        // and not from inner. That way a ">" inside a quoted field name is part of the name, even
        // though the search above stopped at it.
        TNode n = ParseReference(true);
        if (!Symbol(QLatin1String(">")))
            Fail(QStringLiteral("\">\" is missing"));
        return n;
    }

    // Reads dataset.field, dataset."field", an aggregate call or a plain name. Inside angle
    // brackets a call is not recognised, and the "(" then fails as a missing ">".
    TNode ParseReference(bool bracketed)
    {
        const QString name = ParseName();
        // The point has to follow the name directly, with no blank between them.
        if (FPos < FText.size() && FText[FPos] == QLatin1Char('.')) {
            ++FPos;
            auto n = MakeNode(TfrxOp::Field);
            n->DataSet = name;
            if (FPos < FText.size() && FText[FPos] == QLatin1Char('"'))
                n->Name = ParseQuoted();
            else
                n->Name = ParseName();
            return n;
        }
        if (!bracketed && IsAggregateFunction(name)) {
            // Blanks may stand between the function and its "(". If no "(" comes, skipping them
            // costs nothing and the word is a plain name.
            SkipBlanks();
            if (FPos < FText.size() && FText[FPos] == QLatin1Char('('))
                return ParseAggregate(name.toUpper());
        }
        return NameNode(name);
    }

    // Reads SUM(argument, band, flags) with band and flags optional, and COUNT(band, flags), which
    // has no argument. FPos stands on the "(". The function arrives in upper case because
    // TfrxAggregate compares it exactly.
    TNode ParseAggregate(const QString& function)
    {
        // An argument is evaluated once per added row, while an aggregate has a value over rows,
        // so one inside the other is refused.
        if (FInAggregate)
            Fail(QStringLiteral("%1 inside an aggregate").arg(function));
        TDepth depth(*this);
        ++FPos;
        auto aggregate = std::make_unique<TfrxAggregate>(FText, function);
        const bool count = function == QLatin1String("COUNT");
        bool band = count;
        if (!count) {
            // Raised just around the argument, so aggregates may stand side by side, as in "SUM(a)
            // / SUM(b)".
            FInAggregate = true;
            aggregate->SetArgument(ParseOr());
            FInAggregate = false;
            band = Symbol(QLatin1String(","));
        }
        SkipBlanks();
        // COUNT starts out expecting a band, and this lets COUNT() through without one. For the
        // other functions a comma has already promised a band, so a missing name is an error.
        if (band && !(count && FPos < FText.size() && FText[FPos] == QLatin1Char(')'))) {
            aggregate->Band = ParseName();
            if (Symbol(QLatin1String(","))) {
                SkipBlanks();
                if (FPos >= FText.size() || !FText[FPos].isDigit())
                    Fail(QStringLiteral("the flags of %1 are not a number").arg(function));
                TNode flags = ParseNumber();
                aggregate->Flags = flags->Value.toInt();
            }
        }
        if (!Symbol(QLatin1String(")")))
            Fail(QStringLiteral("\")\" is missing"));
        auto n = MakeNode(TfrxOp::Aggregate);
        // The plain pointer stays good when the list grows or the expression is moved, because the
        // aggregate itself does not move on the heap. Expression and node must live and die
        // together.
        n->Aggregate = aggregate.get();
        FAggregates.push_back(std::move(aggregate));
        return n;
    }

    // The words tested here win over the context's variables in any case and also inside brackets:
    // <Date> is today's date, and a variable of that name is not asked for.
    static TNode NameNode(const QString& name)
    {
        const auto is = [&](QLatin1String word) { return name.compare(word, Qt::CaseInsensitive) == 0; };
        if (is(QLatin1String("True")) || is(QLatin1String("False"))) {
            auto n = MakeNode(TfrxOp::Constant);
            n->Value = is(QLatin1String("True"));
            return n;
        }
        if (is(QLatin1String("Date")))
            return MakeNode(TfrxOp::Today);
        if (is(QLatin1String("Time")))
            return MakeNode(TfrxOp::Time);
        if (is(QLatin1String("Now")))
            return MakeNode(TfrxOp::Now);
        auto n = MakeNode(TfrxOp::Variable);
        n->Name = name;
        return n;
    }

    // References, not copies: the parser is a short-lived helper of the expression that owns both.
    const QString& FText;
    std::vector<std::unique_ptr<TfrxAggregate>>& FAggregates;
    // The index of the next unread character.
    qsizetype FPos = 0;
    int FDepth = 0;
    bool FInAggregate = false;
};

bool IsDecimal(const QVariant& v)
{
    // Types of our own have no constant in QMetaType::Type, so they are recognised by metatype and
    // have to be tested before a switch over typeId.
    return v.metaType() == QMetaType::fromType<TDecimal>();
}
bool IsStamp(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<TfrxStamp>();
}

// Reads a value as a double. Text counts when the whole of it is a number, so " 12 " gives 12;
// truth values, dates and unset values do not count. Use out only when the result is true, since a
// text that fails may have changed it.
bool IsNumber(const QVariant& v, double& out)
{
    if (IsDecimal(v)) {
        out = v.value<TDecimal>().ToDouble();
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// ULongLong is left out: its upper half does not fit the qlonglong that callers convert to, so
// such values are handled as doubles.
bool IsInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// An integer or a decimal as a decimal.
bool ExactOf(const QVariant& v, TDecimal& out)
{
    if (IsDecimal(v)) {
        out = v.value<TDecimal>();
        // Doubles and texts are refused further down, which sends the caller to floating-point
        // arithmetic.
        return out.IsValid();
    }
    if (!IsInteger(v))
        return false;
    out = TDecimal::FromInt64(v.toLongLong(), 0);
    return true;
}

// a + b, a - b or a * b of decimals, when the unscaled result fits 64 bits.
bool DecimalArith(TfrxOp op, const TDecimal& a, const TDecimal& b, TDecimal& out)
{
    int64_t x = 0, y = 0, r = 0;
    if (op == TfrxOp::Multiply) {
        // The scales add up: 30.00 * 1.1 is 3000 * 11 = 33000 with scale 3, that is 33.000. On a
        // false result out is untouched and Arith goes on with doubles.
        const int scale = a.Scale() + b.Scale();
        if (scale > 18 || !a.ToInt64(x) || !b.ToInt64(y) || __builtin_mul_overflow(x, y, &r))
            return false;
        out = TDecimal::FromInt64(r, scale);
        return true;
    }
    // Both sides are brought to the larger scale first: 1.5 + 0.25 becomes 150 + 25 = 175 with
    // scale 2, that is 1.75.
    const int scale = std::max(a.Scale(), b.Scale());
    if (!a.Rescaled(scale).ToInt64(x) || !b.Rescaled(scale).ToInt64(y))
        return false;
    if (op == TfrxOp::Add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r))
        return false;
    out = TDecimal::FromInt64(r, scale);
    return true;
}

// A field's stamp as the Qt value of its kind, to compare with the dates a report makes.
QVariant QtValue(const QVariant& v)
{
    if (!IsStamp(v))
        return v;
    const TfrxStamp stamp = v.value<TfrxStamp>();
    switch (stamp.Kind) {
    case TfrxStamp::skDate:
        return stamp.Value.ToDate();
    case TfrxStamp::skTime:
        return stamp.Value.ToTime();
    default:
        return stamp.Value.ToDateTime();
    }
}

// Evaluates trees against one context. It is made anew for each evaluation and keeps references to
// the text, used for error messages, and to the context. It changes neither the tree nor the
// aggregates.
class TEvaluator {
public:
    TEvaluator(const QString& text, TfrxExpressionContext& context) : FText(text), FContext(context) {}

    QVariant Eval(const TfrxExprNode& n)
    {
        if (!IsBinary(n.Op))
            return EvalOperand(n);
        // "a + b - c …" leans left: the operators are applied from the innermost up, in a
        // loop, so a long chain does not take a call per operator.
        std::vector<const TfrxExprNode*> chain;
        const TfrxExprNode* at = &n;
        // For "a + b - c" the chain holds "-" and then "+", and at ends on a. Read backwards, it
        // applies "+ b" first and "- c" after it. Right sides are evaluated inside Apply by a
        // nested Eval.
        for (; IsBinary(at->Op); at = at->Left.get())
            chain.push_back(at);
        QVariant value = EvalOperand(*at);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            value = Apply(**it, value);
        return value;
    }

    // For the aggregates: a + b, a < b, and a value as a number (raises for others).
    QVariant Plus(const QVariant& a, const QVariant& b) const { return Arith(TfrxOp::Add, a, b); }
    // The same order as the "<" of an expression, so MIN and MAX also work on dates and texts.
    bool Less(const QVariant& a, const QVariant& b) const
    {
        return Compare(TfrxOp::Less, a, b).toBool();
    }
    // Keeps integers and decimals exact, so that a sum stays exact as long as it fits; anything
    // else becomes a double or raises an error.
    QVariant Numeric(const QVariant& v) const
    {
        if (IsInteger(v))
            return v.toLongLong();
        if (IsDecimal(v))
            return v;
        return Number(v);
    }

private:
    // Relies on the order of TfrxOp.
    static bool IsBinary(TfrxOp op) { return op >= TfrxOp::Add; }

    QVariant EvalOperand(const TfrxExprNode& n)
    {
        switch (n.Op) {
        case TfrxOp::Constant:
            return n.Value;
        case TfrxOp::Field: {
            bool found = false;
            QVariant v = FContext.FieldValue(n.DataSet, n.Name, found);
            // An unknown name is an error, whereas a known one may well have an unset value, which
            // is passed on.
            if (!found)
                Fail(QStringLiteral("the field %1.\"%2\" is unknown").arg(n.DataSet, n.Name));
            return v;
        }
        case TfrxOp::Variable: {
            bool found = false;
            QVariant v = FContext.Variable(n.Name, found);
            if (!found)
                Fail(QStringLiteral("the name \"%1\" is unknown").arg(n.Name));
            return v;
        }
        case TfrxOp::Now:
            return FContext.Now();
        case TfrxOp::Today:
            return FContext.Now().date();
        case TfrxOp::Time:
            return FContext.Now().time();
        case TfrxOp::Aggregate:
            // Reads what has been gathered so far; evaluating does not run through any rows.
            return n.Aggregate->Value();
        case TfrxOp::Negate: {
            const QVariant v = Eval(*n.Left);
            if (IsInteger(v)) {
                const qlonglong x = v.toLongLong();
                // The smallest 64-bit integer has no positive counterpart, and negating it would
                // overflow, so the result is a double.
                if (x == std::numeric_limits<qlonglong>::min())
                    return -double(x);
                return -x;
            }
            TDecimal d, r;
            // A decimal is negated as 0 - d, which keeps its scale: 2.50 gives -2.50. If that does
            // not fit, the double below takes over.
            if (IsDecimal(v) && ExactOf(v, d) &&
                DecimalArith(TfrxOp::Subtract, TDecimal::FromInt64(0, 0), d, r))
                return QVariant::fromValue(r);
            return -Number(v);
        }
        case TfrxOp::Not:
            // The result is a truth value for any operand; an unset one counts as false, so its
            // "not" is True.
            return !frxValueBool(Eval(*n.Left));
        default:
            return Eval(n);
        }
    }

    // The operator of n on the value of its left side.
    QVariant Apply(const TfrxExprNode& n, const QVariant& a)
    {
        // The right side is evaluated only if the left one leaves the answer open. Thus "b <> 0
        // and a / b > 1" does not divide by zero. The result is a truth value, not one of the
        // operands.
        if (n.Op == TfrxOp::And)
            return frxValueBool(a) && frxValueBool(Eval(*n.Right));
        if (n.Op == TfrxOp::Or)
            return frxValueBool(a) || frxValueBool(Eval(*n.Right));
        const QVariant b = Eval(*n.Right);
        switch (n.Op) {
        case TfrxOp::Add:
            // One text is enough to make "+" join: '1' + 2 is 12, while '3' * 2 is 6, because the
            // other operators read texts as numbers. An unset side adds nothing.
            if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
                return frxValueText(a) + frxValueText(b);
            return Arith(n.Op, a, b);
        case TfrxOp::Subtract:
        case TfrxOp::Multiply:
        case TfrxOp::Divide:
        case TfrxOp::IntDiv:
        case TfrxOp::Mod:
            return Arith(n.Op, a, b);
        default:
            return Compare(n.Op, a, b);
        }
    }

    [[noreturn]] void Fail(const QString& why) const
    {
        throw EfrxExpressionError(QStringLiteral("Error in expression \"%1\": %2.").arg(FText, why));
    }

    // An unset value counts as 0, so empty fields do not break a calculation. A text that is no
    // number raises an error.
    double Number(const QVariant& v) const
    {
        double out = 0;
        if (!v.isValid())
            return 0;
        if (!IsNumber(v, out))
            Fail(QStringLiteral("\"%1\" is not a number").arg(frxValueText(v)));
        return out;
    }

    qlonglong Integer(const QVariant& v) const
    {
        if (IsInteger(v))
            return v.toLongLong();
        const double d = Number(v);
        // Written as a negation so that NaN, which compares false with everything, is refused too.
        // The bound lies just below 2^63; casting a larger double to qlonglong would be undefined.
        if (!(std::fabs(d) < 9.2e18))
            Fail(QStringLiteral("\"%1\" is out of range").arg(frxValueText(v)));
        // Cuts towards zero: 7.9 gives 7 and -7.9 gives -7.
        return qlonglong(std::trunc(d));
    }

    // Tries the most exact way first: 64-bit integers, then decimals, then doubles. "/" goes
    // straight to doubles, so 1 / 2 is 0.5 even for two integers.
    QVariant Arith(TfrxOp op, const QVariant& a, const QVariant& b) const
    {
        const bool integers = IsInteger(a) && IsInteger(b);
        if (op == TfrxOp::IntDiv || op == TfrxOp::Mod) {
            const qlonglong x = Integer(a), y = Integer(b);
            if (y == 0)
                Fail(QStringLiteral("division by zero"));
            // This one quotient does not fit 64 bits, and in C++ both / and % are undefined for
            // it. The quotient is returned as a double and the remainder is 0.
            if (x == std::numeric_limits<qlonglong>::min() && y == -1)
                return op == TfrxOp::Mod ? QVariant(qlonglong(0)) : QVariant(-double(x));
            // Rounds towards zero, and the remainder takes the sign of the left side: -7 div 2 is
            // -3 and -7 mod 2 is -1.
            return op == TfrxOp::IntDiv ? x / y : x % y;
        }
        if (integers && op != TfrxOp::Divide) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            qlonglong r = 0;
            const bool overflow = op == TfrxOp::Add        ? __builtin_add_overflow(x, y, &r)
                                  : op == TfrxOp::Subtract ? __builtin_sub_overflow(x, y, &r)
                                                           : __builtin_mul_overflow(x, y, &r);
            // On overflow r is dropped, and the doubles below give a rounded result in place of a
            // wrapped one.
            if (!overflow)
                return r;
        }
        // One decimal is enough, as an integer on the other side converts exactly. With a double
        // or a text on the other side the calculation goes on in doubles.
        if ((IsDecimal(a) || IsDecimal(b)) && op != TfrxOp::Divide) {
            TDecimal x, y, r;
            if (ExactOf(a, x) && ExactOf(b, y) && DecimalArith(op, x, y, r))
                return QVariant::fromValue(r);
        }
        const double x = Number(a), y = Number(b);
        switch (op) {
        case TfrxOp::Add: return x + y;
        case TfrxOp::Subtract: return x - y;
        case TfrxOp::Multiply: return x * y;
        default:
            // An unset divisor has become 0 by now and raises the same error.
            if (y == 0)
                Fail(QStringLiteral("division by zero"));
            return x / y;
        }
    }

    // Reduces both sides to an order below, equal to or above 0, trying the kinds of values from
    // the most specific to plain text, and then reads the operator off it. The sequence of the
    // tests matters: each one relies on the earlier ones not having applied.
    QVariant Compare(TfrxOp op, const QVariant& left, const QVariant& right) const
    {
        int order = 0;
        double x, y;
        TDecimal dx, dy;
        const bool stamps = IsStamp(left) && IsStamp(right);
        // Two stamps are compared as they are. If only one side is a stamp, it becomes a Qt date
        // or time, so that a field can be compared with Date or Now.
        const QVariant a = stamps ? left : QtValue(left), b = stamps ? right : QtValue(right);
        if (!a.isValid() || !b.isValid()) {
            // An unset value comes before a set one, and two unset values are equal. With the left
            // side unset the order is 0 - 1 = -1.
            order = a.isValid() - b.isValid();
        } else if (stamps) {
            order = a.value<TfrxStamp>().Value.Compare(b.value<TfrxStamp>().Value);
        } else if ((IsDecimal(a) || IsDecimal(b)) && ExactOf(a, dx) && ExactOf(b, dy)) {
            // Exact, so a decimal field of 0.10 equals the literal 0.1 without passing through
            // doubles.
            order = dx.Compare(dy);
        } else if (IsNumber(a, x) && IsNumber(b, y) &&
                   (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString)) {
            order = x < y ? -1 : x > y ? 1 : 0;
        } else if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool) {
            order = int(a.toBool()) - int(b.toBool());
        } else if (a.typeId() == b.typeId() &&
                   (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime ||
                    a.typeId() == QMetaType::QTime)) {
            order = QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
                    : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                           : 0;
        } else {
            // The last resort compares what the user would see. Letter case counts.
            order = frxValueText(a).compare(frxValueText(b));
        }
        switch (op) {
        case TfrxOp::Equal: return order == 0;
        case TfrxOp::NotEqual: return order != 0;
        case TfrxOp::Less: return order < 0;
        case TfrxOp::Greater: return order > 0;
        case TfrxOp::LessEqual: return order <= 0;
        default: return order >= 0;
        }
    }

    const QString& FText;
    TfrxExpressionContext& FContext;
};

// Writes value in `width` digits, zeros in front.
void PutDigits(QChar*& out, int value, int width)
{
    // Fills from the right: for 7 in two digits it writes "7" and then "0" before it. The value
    // must not be negative, and digits beyond the width are lost.
    for (int i = width; i-- > 0; value /= 10)
        out[i] = QChar(u'0' + value % 10);
    // out is a reference, so the caller goes on writing behind the digits.
    out += width;
}

// The years QLocale::c() writes in four digits with "yyyy".
bool FourDigitYear(const QDate& date)
{
    // PutDate writes exactly four year digits; other years and invalid dates are left to QLocale.
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

// dd.MM.yyyy and HH:mm:ss as QLocale::c() writes them with those formats, without parsing
// the format for every value.
void PutDate(QChar*& out, const QDate& date)
{
    PutDigits(out, date.day(), 2);
    *out++ = u'.';
    PutDigits(out, date.month(), 2);
    *out++ = u'.';
    PutDigits(out, date.year(), 4);
}

// Expects a valid time, because the parts of an invalid QTime are -1. Fractions of a second are
// dropped.
void PutTime(QChar*& out, const QTime& time)
{
    PutDigits(out, time.hour(), 2);
    *out++ = u':';
    PutDigits(out, time.minute(), 2);
    *out++ = u':';
    PutDigits(out, time.second(), 2);
}

// A text of `size` characters that put writes.
template <typename F> QString Written(qsizetype size, F put)
{
    // The characters start out uninitialised, so put has to write exactly size of them.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    put(out);
    return text;
}

// A number (not a text or a truth value) that is zero.
bool IsZeroNumber(const QVariant& v)
{
    if (IsDecimal(v))
        return v.value<TDecimal>().IsValid() && v.value<TDecimal>().IsZero();
    double d = 1;
    // A text '0' and the value False are not hidden as zeros; that applies to real numbers alone.
    return v.typeId() != QMetaType::QString && v.typeId() != QMetaType::Bool && IsNumber(v, d) &&
           d == 0;
}

} // namespace

// The plain text of a value, also used when texts are joined and as the last resort of a
// comparison. Decimals and stamps are handled before the switch because typeId has no case for
// them.
QString frxValueText(const QVariant& value)
{
    if (IsDecimal(value))
        return value.value<TDecimal>().ToString();
    if (IsStamp(value)) {
        const TfrxStamp stamp = value.value<TfrxStamp>();
        // Stamps follow the default format settings, while the Qt dates and times further down
        // have a fixed form.
        const TFieldFormatSettings& fs = TFieldFormatSettings::Default();
        switch (stamp.Kind) {
        case TfrxStamp::skDate:
            return FormatDateTime(fs.ShortDateFormat, stamp.Value, fs);
        case TfrxStamp::skTime:
            return FormatTimeStampText(fs.LongTimeFormat, stamp.Value, fs.TimeFractionDigits);
        default:
            return FormatTimeStampText(fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat,
                                       stamp.Value, fs.TimeFractionDigits);
        }
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A whole number is written without a point or exponent: 3.0 gives 3, and -0.0 gives 0.
        // The bound keeps the cast to qint64 in range; NaN and infinities go on to the next
        // return.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 gives 0.3.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!FourDigitYear(date))
            return QLocale::c().toString(date, QStringLiteral("dd.MM.yyyy"));
        return Written(10, [&](QChar*& out) { PutDate(out, date); });
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return QLocale::c().toString(time, QStringLiteral("HH:mm:ss"));
        return Written(8, [&](QChar*& out) { PutTime(out, time); });
    }
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        // An invalid date-time gets an invalid date and thus takes the QLocale way below.
        const QDate date = at.isValid() ? at.date() : QDate();
        if (!FourDigitYear(date))
            return QLocale::c().toString(at, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        // 10 characters of date, a blank and 8 of time.
        return Written(19, [&](QChar*& out) {
            PutDate(out, date);
            *out++ = u' ';
            PutTime(out, at.time());
        });
    }
    default:
        return value.toString();
    }
}

// The truth of any value: an unset one is false, a number is true unless it is zero, and a stamp
// is true.
bool frxValueBool(const QVariant& value)
{
    if (IsStamp(value))
        return true;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return false;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        bool ok = false;
        const double d = s.toDouble(&ok);
        // A numeric text counts by its number, so " 0 " is false and "2" is true. Of the other
        // texts only True, in any case, is true; "yes" is false.
        if (ok)
            return d != 0;
        return s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
    default: {
        double d = 0;
        if (IsNumber(value, d))
            return d != 0;
        // Other types, such as dates, are true when they have a text at all.
        return !value.toString().isEmpty();
    }
    }
}

// The function must come in upper case, as ParseAggregate passes it, since Add and Value compare
// it exactly.
TfrxAggregate::TfrxAggregate(const QString& text, const QString& function)
    : FText(text), FFunction(function)
{
}

// Defined here because freeing the argument needs the complete TfrxExprNode.
TfrxAggregate::~TfrxAggregate() = default;

void TfrxAggregate::SetArgument(std::unique_ptr<TfrxExprNode> argument)
{
    FArgument = std::move(argument);
}

// Starts a new group. The argument, Band, Flags and a value set ahead stay as they are.
void TfrxAggregate::Reset()
{
    FSum = FMin = FMax = QVariant();
    FRows = FValues = 0;
}

// Call it once per row, while the context stands on that row.
void TfrxAggregate::Add(TfrxExpressionContext& context)
{
    ++FRows;
    if (!FArgument)
        return;
    TEvaluator evaluator(FText, context);
    const QVariant value = evaluator.Eval(*FArgument);
    // Unset values are skipped, so AVG divides by the number of values and not of rows: 10, unset,
    // 20 gives 15. FRows has counted the row already.
    if (!value.isValid())
        return;
    ++FValues;
    if (FFunction == QLatin1String("MIN") || FFunction == QLatin1String("MAX")) {
        // Both extremes are tracked whichever of the two functions it is, and Value picks one. The
        // first value seeds them, and equal values keep the earlier one.
        if (!FMin.isValid() || evaluator.Less(value, FMin))
            FMin = value;
        if (!FMax.isValid() || evaluator.Less(FMax, value))
            FMax = value;
        return;
    }
    const QVariant number = evaluator.Numeric(value);
    // The sum starts from the first number and not from 0, so it takes over that number's type,
    // and decimals add up exactly.
    FSum = FSum.isValid() ? evaluator.Plus(FSum, number) : number;
}

QVariant TfrxAggregate::Value() const
{
    // A value set ahead wins over whatever the rows have added up to.
    if (FHasAhead)
        return FAhead;
    if (FFunction == QLatin1String("COUNT"))
        return FRows;
    if (FFunction == QLatin1String("MIN"))
        return FMin;
    if (FFunction == QLatin1String("MAX"))
        return FMax;
    // The average is a double even for decimals and integers, and 0 when there was no value. MIN
    // and MAX are unset in that case.
    if (FFunction == QLatin1String("AVG"))
        return FValues > 0
                   ? (IsDecimal(FSum) ? FSum.value<TDecimal>().ToDouble() : FSum.toDouble()) /
                         double(FValues)
                   : 0.0;
    // A sum without values is the integer 0, so that calculations with it go on.
    return FSum.isValid() ? FSum : QVariant(qlonglong(0));
}

// These are defaulted here, after TfrxExprNode is complete, since the expression owns a tree of
// such nodes.
TfrxExpression::TfrxExpression() = default;
TfrxExpression::~TfrxExpression() = default;
TfrxExpression::TfrxExpression(TfrxExpression&&) noexcept = default;
TfrxExpression& TfrxExpression::operator=(TfrxExpression&&) noexcept = default;

TfrxExpression::TfrxExpression(const QString& text) : FText(text)
{
    // A blank text is no error: it leaves no tree, Evaluate returns an unset value and
    // EvaluateBool false.
    if (!text.trimmed().isEmpty())
        FRoot = TParser(FText, FAggregates).ParseAll();
}

// Can be repeated for row after row without parsing again.
QVariant TfrxExpression::Evaluate(TfrxExpressionContext& context) const
{
    if (!FRoot)
        return {};
    return TEvaluator(FText, context).Eval(*FRoot);
}

bool TfrxExpression::EvaluateBool(TfrxExpressionContext& context) const
{
    return frxValueBool(Evaluate(context));
}

// Splits "Total: [<a.b>] EUR" into a literal, an expression and a literal. Expressions are parsed
// right here, so a faulty one raises when the template is made and not when it is expanded. A "]"
// outside brackets is ordinary text.
TfrxTextTemplate::TfrxTextTemplate(const QString& text)
{
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // The matching "]": brackets nest, quotes hide them.
        int depth = 0;
        // Null while outside quotes, otherwise the quote character that will end them; the other
        // kind of quote is plain text meanwhile.
        QChar quote;
        qsizetype j = i;
        // Starts on the opening bracket itself, which brings depth to 1, so the bracket that takes
        // it back to 0 is the matching one.
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"'))
                quote = d;
            else if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= text.size())
            throw EfrxExpressionError(
                QStringLiteral("Error in expression \"%1\" at %2: \"]\" is missing.").arg(text).arg(i + 1));
        // The literal collected so far has to go in before the expression to keep the parts in the
        // order of the text.
        if (!literal.isEmpty())
            FParts.push_back(LiteralPart(literal));
        literal.clear();
        TPart part;
        QString inner = text.mid(i + 1, j - i - 1);
        // " #n…", " #d…", " #b…" outside quotes: the expression's own format.
        QChar q;
        // Stops one short of the end, so that the letter after a "#" can be read.
        for (qsizetype k = 0; k + 1 < inner.size(); ++k) {
            const QChar d = inner[k];
            if (!q.isNull()) {
                if (d == q)
                    q = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                q = d;
                continue;
            }
            // The blank before the "#" tells a format from a name that ends in "#", such as
            // TOTAL#.
            if (d != QLatin1Char('#') || k == 0 || !inner[k - 1].isSpace())
                continue;
            const QChar kind = inner[k + 1].toLower();
            if (kind != QLatin1Char('n') && kind != QLatin1Char('d') && kind != QLatin1Char('b'))
                continue;
            part.HasFormat = true;
            part.FormatKind = kind == QLatin1Char('n')   ? TfrxDisplayFormat::fkNumeric
                              : kind == QLatin1Char('d') ? TfrxDisplayFormat::fkDateTime
                                                         : TfrxDisplayFormat::fkBoolean;
            // Taken before the cut below, which removes it from inner. "<a.b> #n%.2f" leaves the
            // expression "<a.b> " and the format "%.2f".
            part.FormatStr = inner.mid(k + 2);
            inner.truncate(k);
            break;
        }
        // Held by shared pointer: copies of a part use the same expression and therefore the same
        // running aggregates.
        part.Expression = std::make_shared<TfrxExpression>(inner);
        FParts.push_back(std::move(part));
        FHasExpressions = true;
        i = j + 1;
    }
    if (!literal.isEmpty())
        FParts.push_back(LiteralPart(literal));
}

TfrxTextTemplate::TPart TfrxTextTemplate::LiteralPart(const QString& text)
{
    TPart part;
    part.Literal = text;
    return part;
}

// Plain pointers for a caller to reset and feed; the expressions keep ownership, so the pointers
// must not outlive them.
std::vector<TfrxAggregate*> TfrxTextTemplate::Aggregates() const
{
    std::vector<TfrxAggregate*> out;
    for (const TPart& part : FParts)
        if (part.Expression)
            for (const auto& aggregate : part.Expression->Aggregates())
                out.push_back(aggregate.get());
    return out;
}

QString TfrxTextTemplate::Expand(TfrxExpressionContext& context,
                                 const TfrxDisplayFormat& format) const
{
    QString out;
    for (const TPart& part : FParts) {
        // A part without an expression is a literal.
        if (!part.Expression) {
            out += part.Literal;
            continue;
        }
        const QVariant value = part.Expression->Evaluate(context);
        // A hidden zero drops just the value; the literals around it stay, so "Sum: [x]" becomes
        // "Sum: ".
        if (format.HideZeros && IsZeroNumber(value))
            continue;
        if (part.HasFormat) {
            // A copy of the common format, so the expression's own kind and format string replace
            // the common ones while the separators are kept.
            TfrxDisplayFormat own = format;
            own.Kind = part.FormatKind;
            own.FormatStr = part.FormatStr;
            out += own.Text(value);
        } else if (format.IsPlain()) {
            out += frxValueText(value);
        } else {
            out += format.Text(value);
        }
    }
    return out;
}

namespace {

// The value's decimal digits: a decimal as held, an integer, a double as its shortest text.
bool DecimalOf(const QVariant& v, TDecimal& out)
{
    if (ExactOf(v, out))
        return true;
    double d = 0;
    // Texts are refused even if they look like numbers, and so are NaN and infinities; a numeric
    // format then writes them plainly.
    if (v.typeId() == QMetaType::QString || !IsNumber(v, d) || !std::isfinite(d))
        return false;
    char text[400];
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // so 0.1 stays 0.1. The fixed form can get long, over 300 digits for the largest doubles,
    // hence the large buffer.
    const auto result = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed);
    if (result.ec != std::errc())
        return false;
    out = TDecimal::FromString(QString::fromLatin1(text, result.ptr - text));
    return out.IsValid();
}

// The value with `digits` decimals, rounded half away from zero, with or without thousand
// separators.
QString FixedText(const TDecimal& d, int digits, bool thousands, QChar point, QChar comma)
{
    TFieldFormatSettings fs;
    fs.DecimalSeparator = point;
    fs.ThousandSeparator = comma;
    // Two digits with thousands give the pattern "#,##0.00", no digits and no thousands just "0".
    // The pattern always uses "," and "."; the actual characters come from fs.
    QString pattern = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (digits > 0)
        pattern += QLatin1Char('.') + QString(digits, QLatin1Char('0'));
    return TNumberFormat(pattern).Format(d, fs);
}

} // namespace

// Ignores case; an unknown name means fkText and is not an error.
TfrxDisplayFormat::TKind TfrxDisplayFormat::KindOf(const QString& name)
{
    const struct {
        const char* Name;
        TKind Kind;
    } kinds[] = {{"fkNumeric", fkNumeric}, {"fkDateTime", fkDateTime}, {"fkBoolean", fkBoolean}};
    for (const auto& k : kinds)
        if (name.compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0)
            return k.Kind;
    return fkText;
}

// Writes a value by Kind and FormatStr. A value that does not suit the kind, such as a text under
// a numeric format, breaks out of the switch and is written as frxValueText does.
QString TfrxDisplayFormat::Text(const QVariant& value) const
{
    if (IsPlain() || !value.isValid())
        return frxValueText(value);
    switch (Kind) {
    case fkNumeric: {
        TDecimal d;
        if (!DecimalOf(value, d))
            break;
        const qsizetype at = FormatStr.indexOf(QLatin1Char('%'));
        // Without a "%" the string is a number pattern such as "#,##0.00" and not a printf-like
        // format.
        if (at < 0) {
            TFieldFormatSettings fs;
            fs.DecimalSeparator = DecimalSeparator;
            fs.ThousandSeparator = ThousandSeparator;
            return TNumberFormat(FormatStr).Format(d, fs);
        }
        // One "%[-][width][.digits]type"; "%%" is a percent sign.
        QString out = FormatStr.left(at);
        qsizetype i = at + 1;
        const bool left = i < FormatStr.size() && FormatStr[i] == QLatin1Char('-');
        if (left)
            ++i;
        // -1 means that no digits were given, which is different from an explicit 0.
        int width = 0, digits = -1;
        // The cap keeps a long row of digits from overflowing the int or asking for an enormous
        // text.
        for (; i < FormatStr.size() && FormatStr[i].isDigit(); ++i)
            width = std::min(width * 10 + FormatStr[i].digitValue(), 1000);
        // A point without digits after it means 0, as in "%.f".
        if (i < FormatStr.size() && FormatStr[i] == QLatin1Char('.'))
            for (digits = 0, ++i; i < FormatStr.size() && FormatStr[i].isDigit(); ++i)
                digits = std::min(digits * 10 + FormatStr[i].digitValue(), 1000);
        // Null when the format ends too early, which leads to the last branch, where the format
        // string itself is the result.
        const QChar type = i < FormatStr.size() ? FormatStr[i].toLower() : QChar();
        QString number;
        // "f" writes no thousand separators, "n" and "m" do. Two decimals are the default: 1234.5
        // under "%f" has the digits 1234 and 50.
        if (type == QLatin1Char('f') || type == QLatin1Char('n') || type == QLatin1Char('m')) {
            number = FixedText(d, digits < 0 ? 2 : digits, type != QLatin1Char('f'),
                               DecimalSeparator, ThousandSeparator);
        } else if (type == QLatin1Char('d')) {
            number = FixedText(d, 0, false, DecimalSeparator, ThousandSeparator);
            const bool negative = number.startsWith(QLatin1Char('-'));
            // Here the digits are a minimum length without the sign: "%.5d" makes -42 into -00042,
            // with three zeros put in after the minus.
            if (digits > number.size() - negative)
                number.insert(negative ? 1 : 0,
                              QString(digits - (number.size() - negative), QLatin1Char('0')));
        } else if (type == QLatin1Char('g') || type == QLatin1Char('e')) {
            // "g" needs at least one significant digit, while "e" may have no decimals. Without a
            // given number both use 15.
            number = QString::number(d.ToDouble(), type == QLatin1Char('g') ? 'g' : 'E',
                                     digits < 0                 ? 15
                                     : type == QLatin1Char('g') ? std::max(digits, 1)
                                                                : digits);
            number.replace(QLatin1Char('.'), DecimalSeparator);
        } else if (type == QLatin1Char('s')) {
            number = frxValueText(value);
        } else {
            return FormatStr;
        }
        // Pads with blanks to the width: 12.50 in a width of 8 gets three in front, or behind with
        // "-". A longer number is not cut.
        out += left ? number.leftJustified(width) : number.rightJustified(width);
        out += FormatStr.mid(i + 1);
        // Runs last, over the text on both sides of the number: "%.1f%%" turns 12.5 into 12.5%.
        return out.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    case fkDateTime: {
        // The accepted date and time types are brought to one stamp type, so a single formatter
        // serves them. A text is not parsed as a date and is written as it is.
        TSQLTimeStamp stamp;
        if (IsStamp(value))
            stamp = value.value<TfrxStamp>().Value;
        else if (value.typeId() == QMetaType::QDate)
            stamp = TSQLTimeStamp::FromDate(value.toDate());
        else if (value.typeId() == QMetaType::QTime)
            stamp = TSQLTimeStamp::FromTime(value.toTime());
        else if (value.typeId() == QMetaType::QDateTime)
            stamp = TSQLTimeStamp::FromDateTime(value.toDateTime());
        else
            break;
        return FormatDateTime(FormatStr, stamp);
    }
    case fkBoolean: {
        double d = 0;
        // Truth values and real numbers are accepted; a text is not, even if it is a number.
        if (value.typeId() != QMetaType::Bool &&
            (value.typeId() == QMetaType::QString || !IsNumber(value, d)))
            break;
        const qsizetype comma = FormatStr.indexOf(QLatin1Char(','));
        // Without a comma the string is shown for true and nothing for false.
        if (comma < 0)
            return frxValueBool(value) ? FormatStr : QString();
        // The false text comes first: with "No,Yes" true gives Yes and false gives No.
        return frxValueBool(value) ? FormatStr.mid(comma + 1) : FormatStr.left(comma);
    }
    default:
        break;
    }
    return frxValueText(value);
}

} // namespace harlock
