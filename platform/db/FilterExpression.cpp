/*
 * Turns filter text into a tree of conditions, tests that tree against dataset fields, and writes
 * field names and values back out as filter text. The constructor does the parsing once: tokenize
 * splits the text, then Parser builds TNode objects by recursive descent and resolves names to
 * TField pointers, throwing EDatabaseError on bad syntax or unknown names. Evaluate then walks the
 * finished tree and reads field values at that moment, so one expression serves record after
 * record. The tree keeps raw field pointers, so the fields must outlive it. Evaluation is
 * two-valued: a condition is true or false, with no third "unknown" result for NULL.
 */
#include "platform/db/FilterExpression.h"

#include "platform/db/Fields.h"

#include <vector>

namespace harlock {

namespace {

// Ident is a bare word, which may turn out to be a keyword; Field is a name in brackets or double
// quotes, which is exempt from keyword matching.
enum class TokKind { End, Ident, Field, String, Number, LParen, RParen, Comma, Op };

// Text stays empty for punctuation and End. Pos is the zero-based start in the source text, kept
// for error messages.
struct Token {
    TokKind Kind = TokKind::End;
    QString Text;
    int Pos = 0;
};

// Takes a zero-based position and reports it one-based. The two texts go through a single arg call
// so that a "%1" inside the user's filter, as in LIKE '%1', is not taken for a placeholder.
[[noreturn]] void syntaxError(const QString& text, int pos, const QString& what)
{
    throw EDatabaseError(QStringLiteral("Filter expression error at position %1: %2 in \"%3\"")
                             .arg(pos + 1)
                             .arg(what, text));
}

// Scans left to right, one token per pass, and throws at the first character it cannot place. The
// result ends with an End token, so the list is not empty even for blank text; the parser's index
// clamping relies on that.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.Pos = i;
        if (c == QLatin1Char('(')) {
            t.Kind = TokKind::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.Kind = TokKind::RParen;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.Kind = TokKind::Comma;
            ++i;
        } else if (c == QLatin1Char('[')) {
            // The name runs to the first "]" and has no escape for that character, which is why
            // FormatFilterFieldName switches to double quotes for names containing it.
            const int end = s.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                syntaxError(s, i, QStringLiteral("missing \"]\""));
            t.Kind = TokKind::Field;
            t.Text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // The quote character decides the meaning: "Name" is a field, 'Name' is text. Both
            // share the loop below, where a doubled quote stands for one, so 'it''s' yields it's.
            t.Kind = c == QLatin1Char('"') ? TokKind::Field : TokKind::String;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        t.Text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                t.Text += s[i++];
            }
            if (!closed)
                syntaxError(s, t.Pos, QStringLiteral("unterminated quoted text"));
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit()) ||
                   (c == QLatin1Char('-') && i + 1 < n &&
                    (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('.')) &&
                    (out.empty() || out.back().Kind == TokKind::Op ||
                     out.back().Kind == TokKind::LParen || out.back().Kind == TokKind::Comma ||
                     (out.back().Kind == TokKind::Ident &&
                      out.back().Text.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0)))) {
            // A minus belongs to the number only where an operand can start, as tested above: at
            // the start of the text or after an operator, "(", "," or AND. There is no
            // subtraction, so "A -1" ends in a syntax error.
            t.Kind = TokKind::Number;
            int k = i;
            if (s[k] == QLatin1Char('-'))
                ++k;
            while (k < n && s[k].isDigit())
                ++k;
            if (k < n && s[k] == QLatin1Char('.')) {
                ++k;
                while (k < n && s[k].isDigit())
                    ++k;
            }
            if (k < n && (s[k] == QLatin1Char('e') || s[k] == QLatin1Char('E'))) {
                int m = k + 1;
                if (m < n && (s[m] == QLatin1Char('+') || s[m] == QLatin1Char('-')))
                    ++m;
                // The exponent is taken only if digits follow. "2e5" is one number, while "2e"
                // gives the number 2 and then the identifier e.
                if (m < n && s[m].isDigit()) {
                    while (m < n && s[m].isDigit())
                        ++m;
                    k = m;
                }
            }
            t.Text = s.mid(i, k - i);
            i = k;
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            t.Kind = TokKind::Ident;
            int k = i;
            while (k < n && (s[k].isLetterOrNumber() || s[k] == QLatin1Char('_') ||
                             s[k] == QLatin1Char('$')))
                ++k;
            t.Text = s.mid(i, k - i);
            i = k;
        } else {
            t.Kind = TokKind::Op;
            // Two-character operators are tried first, otherwise "<=" would split into "<" and
            // "=". "!=" is stored as "<>", so evaluation has one spelling of inequality to handle.
            const QString two = s.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("!=") ||
                two == QLatin1String("<=") || two == QLatin1String(">=")) {
                t.Text = two == QLatin1String("!=") ? QStringLiteral("<>") : two;
                i += 2;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
                t.Text = c;
                ++i;
            } else {
                syntaxError(s, i, QStringLiteral("unexpected character '%1'").arg(c));
            }
        }
        out.push_back(t);
    }
    // The End token points just past the text, so an "unexpected end" error reports the position
    // after the last character.
    Token end;
    end.Pos = n;
    out.push_back(end);
    return out;
}

// Reads a literal as a value of a field's kind; false when it does not convert.
bool coerceLiteral(const QVariant& literal, TFieldType type, QVariant& out)
{
    // NULL converts to every kind; the callers test for it after the conversion.
    if (!literal.isValid() || literal.isNull()) {
        out = QVariant();
        return true;
    }
    const QString text = literal.toString();
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        bool ok = false;
        // Whole numbers are tried first to keep 64-bit values exact. Text such as '12.5' fails
        // there and becomes the double 12.5, so an integer field is compared with the fraction
        // intact instead of a truncated 12.
        const qlonglong v = text.toLongLong(&ok);
        if (ok) {
            out = v;
            return true;
        }
        const double d = text.toDouble(&ok);
        if (ok)
            out = d;
        return ok;
    }
    case ftFloat:
    case ftCurrency: {
        bool ok = false;
        out = text.toDouble(&ok);
        return ok;
    }
    case ftBCD:
    case ftFMTBcd: {
        const TDecimal d = TDecimal::FromString(text);
        out = QVariant::fromValue(d);
        return d.IsValid();
    }
    case ftBoolean: {
        // A TRUE or FALSE literal passes unchanged; otherwise the words and digits below are
        // accepted in either case, and other text counts as not convertible.
        if (literal.metaType().id() == QMetaType::Bool) {
            out = literal;
            return true;
        }
        const QString l = text.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("1") || l == QLatin1String("t")) {
            out = true;
            return true;
        }
        if (l == QLatin1String("false") || l == QLatin1String("0") || l == QLatin1String("f")) {
            out = false;
            return true;
        }
        return false;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        TSQLTimeStamp t;
        if (!TSQLTimeStamp::TryParse(text, t))
            return false;
        // A date field is compared by day, so a time of day written in the literal is dropped.
        if (type == ftDate)
            t.Time = 0;
        out = QVariant::fromValue(t);
        return true;
    }
    default:
        // For the remaining kinds the literal becomes text: comparing a string field with the
        // number 5 compares it with "5".
        out = text;
        return true;
    }
}

// The truth of a bare operand used as a condition. NULL is false and numbers are true when not
// zero. Text that reads as a number follows the same rule; other text falls to QVariant's toBool,
// where an empty string and "false" are false.
bool isTrue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (v.metaType().id() == qMetaTypeId<TDecimal>())
        return !v.value<TDecimal>().IsZero();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d != 0.0 : v.toBool();
}

} // namespace

// One node of the parsed tree. Conditions are computed by Eval, while Field and Literal nodes are
// operands read through OperandValue. Kids are owned and their order matters: the tested value
// comes first, then the pattern, list entries or bounds.
struct TFilterExpression::TNode {
    enum Kind { Or, And, Not, Compare, IsNull, Like, In, Between, Field, Literal, Truth } K;
    // Set on Compare nodes only, to one of =, <>, <, >, <= and >=.
    QString Op;
    // Marks the NOT inside IS NOT NULL, NOT LIKE, NOT IN and NOT BETWEEN; a leading NOT gets a
    // node of its own.
    bool Negated = false;
    // Not owned; set on Field nodes by the parser.
    TField* FieldRef = nullptr;
    // The value of a Literal node. An invalid QVariant, the default, represents NULL.
    QVariant Value;
    std::vector<std::unique_ptr<TNode>> Kids;

    explicit TNode(Kind k) : K(k) {}

    QVariant OperandValue() const
    {
        if (K == Field)
            return FieldRef->Value();
        return Value;
    }
    // The field an operand of a comparison refers to, for typing the other side.
    TField* OperandField() const { return K == Field ? FieldRef : nullptr; }

    // Fetches both operands and, when one is a field and the other a literal, converts the literal
    // to the field's kind, so a date field can be compared with quoted text. Two fields or two
    // literals are passed on as they are. False means the literal cannot be read as that kind,
    // which callers treat as no match, not as an error.
    static bool PairValues(const TNode& a, const TNode& b, QVariant& va, QVariant& vb)
    {
        va = a.OperandValue();
        vb = b.OperandValue();
        if (TField* f = a.OperandField(); f && b.K == Literal) {
            if (!coerceLiteral(b.Value, f->DataType(), vb))
                return false;
        } else if (TField* g = b.OperandField(); g && a.K == Literal) {
            if (!coerceLiteral(a.Value, g->DataType(), va))
                return false;
        }
        return true;
    }

    static bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

    // Or and And stop at the first kid that settles the result. Predicates handle NULL before
    // applying Negated, so for a NULL field both A IN (1) and A NOT IN (1) are false. A separate
    // Not node simply inverts its kid: with A NULL, A <> 1 is false but NOT A = 1 is true.
    bool Eval() const
    {
        switch (K) {
        case Or:
            for (const auto& k : Kids)
                if (k->Eval())
                    return true;
            return false;
        case And:
            for (const auto& k : Kids)
                if (!k->Eval())
                    return false;
            return true;
        case Not:
            return !Kids[0]->Eval();
        case Truth:
            return isTrue(Kids[0]->OperandValue());
        case IsNull:
            // "!=" between two booleans flips the result when Negated is set: for a NULL value
            // under IS NOT NULL, true != true gives false.
            return IsNullValue(Kids[0]->OperandValue()) != Negated;
        case Compare: {
            const TNode& a = *Kids[0];
            const TNode& b = *Kids[1];
            // Comparing with a written NULL acts as a null test: A = NULL means A IS NULL, and A
            // <> NULL means A IS NOT NULL. This must precede the general path, which returns false
            // for NULL operands. The ordering operators do take that path.
            const bool nullLiteral = (b.K == Literal && IsNullValue(b.Value)) ||
                                     (a.K == Literal && IsNullValue(a.Value));
            if (nullLiteral && (Op == QLatin1String("=") || Op == QLatin1String("<>"))) {
                const QVariant v =
                    (b.K == Literal && IsNullValue(b.Value)) ? a.OperandValue() : b.OperandValue();
                return IsNullValue(v) == (Op == QLatin1String("="));
            }
            QVariant va, vb;
            if (!PairValues(a, b, va, vb) || IsNullValue(va) || IsNullValue(vb))
                return false;
            const int c = CompareFieldValues(va, vb);
            if (Op == QLatin1String("="))
                return c == 0;
            if (Op == QLatin1String("<>"))
                return c != 0;
            if (Op == QLatin1String("<"))
                return c < 0;
            if (Op == QLatin1String(">"))
                return c > 0;
            if (Op == QLatin1String("<="))
                return c <= 0;
            // Only ">=" is left, since the tokenizer produces no other operators.
            return c >= 0;
        }
        case Like: {
            const QVariant v = Kids[0]->OperandValue();
            const QVariant p = Kids[1]->OperandValue();
            if (IsNullValue(v) || IsNullValue(p))
                return false;
            // Matching ignores case, and both sides are compared as text whatever the field's
            // kind.
            return MatchLikePattern(v.toString(), p.toString(), true) != Negated;
        }
        case In: {
            bool found = false;
            // Kids[0] is the tested value and the list starts at 1. An entry that is NULL or does
            // not convert matches nothing and the search goes on, so 5 NOT IN (1, NULL) is true.
            for (size_t i = 1; i < Kids.size() && !found; ++i) {
                QVariant va, vb;
                if (PairValues(*Kids[0], *Kids[i], va, vb) && !IsNullValue(va) &&
                    !IsNullValue(vb) && CompareFieldValues(va, vb) == 0)
                    found = true;
            }
            // Tested before the negation, otherwise a NULL value, which matches no entry, would
            // satisfy NOT IN.
            if (IsNullValue(Kids[0]->OperandValue()))
                return false;
            return found != Negated;
        }
        case Between: {
            QVariant v, lo, v2, hi;
            if (!PairValues(*Kids[0], *Kids[1], v, lo) || !PairValues(*Kids[0], *Kids[2], v2, hi))
                return false;
            if (IsNullValue(v) || IsNullValue(lo) || IsNullValue(hi))
                return false;
            // Both bounds are inclusive and are not swapped: 5 BETWEEN 9 AND 1 is false and its
            // NOT form true.
            const bool inside = CompareFieldValues(v, lo) >= 0 && CompareFieldValues(v, hi) <= 0;
            return inside != Negated;
        }
        case Field:
        case Literal:
            return isTrue(OperandValue());
        }
        return false;
    }
};

namespace {

// Recursive descent with one method per precedence level: OR binds loosest, then AND, then NOT,
// then parentheses and predicates. A OR B AND C therefore groups as A OR (B AND C).
class Parser {
public:
    using Node = TFilterExpression::TNode;
    // Keeps references to both arguments, so they must outlive the parser. Tokenizing happens
    // here, so a malformed token throws before parsing begins.
    Parser(const QString& text, const TFilterExpression::TFieldResolver& resolve)
        : FText(text), FTokens(tokenize(text)), FResolve(resolve)
    {
    }

    // Returns null for blank text, which Evaluate reads as "accept". Tokens left over after a
    // complete condition are an error: "A = 1 B" is rejected at B.
    std::unique_ptr<Node> ParseAll()
    {
        if (peek().Kind == TokKind::End)
            return nullptr;
        auto n = parseOr();
        if (peek().Kind != TokKind::End)
            syntaxError(FText, peek().Pos, QStringLiteral("unexpected \"%1\"").arg(peek().Text));
        return n;
    }

private:
    const Token& peek(int ahead = 0) const
    {
        // Clamped to the last token, so looking or reading past the end keeps yielding End.
        const size_t i = std::min(FPos + size_t(ahead), FTokens.size() - 1);
        return FTokens[i];
    }
    Token take() { return FTokens[std::min(FPos++, FTokens.size() - 1)]; }
    bool isKeyword(const Token& t, const char* kw) const
    {
        // Restricted to bare words, so [AND] or "AND" can name a field.
        return t.Kind == TokKind::Ident &&
               t.Text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char* kw)
    {
        if (isKeyword(peek(), kw)) {
            ++FPos;
            return true;
        }
        return false;
    }
    void expectKeyword(const char* kw)
    {
        if (!acceptKeyword(kw))
            syntaxError(FText, peek().Pos, QStringLiteral("%1 expected").arg(QLatin1String(kw)));
    }
    void expect(TokKind k, const char* what)
    {
        if (peek().Kind != k)
            syntaxError(FText, peek().Pos,
                        QStringLiteral("\"%1\" expected").arg(QLatin1String(what)));
        ++FPos;
    }

    std::unique_ptr<Node> parseOr() { return parseChain(Node::Or, "OR", &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return parseChain(Node::And, "AND", &Parser::parseNot); }
    // Operands parsed by operand joined by the keyword: one node of the kind over them all,
    // or the single operand as it is.
    std::unique_ptr<Node> parseChain(Node::Kind kind, const char* keyword,
                                     std::unique_ptr<Node> (Parser::*operand)())
    {
        // A chain becomes one flat node: A AND B AND C has three kids under a single And. Long
        // chains therefore do not deepen the tree, and only NOT and "(" need a nesting limit.
        auto left = (this->*operand)();
        if (!isKeyword(peek(), keyword))
            return left;
        auto n = std::make_unique<Node>(kind);
        n->Kids.push_back(std::move(left));
        while (acceptKeyword(keyword))
            n->Kids.push_back((this->*operand)());
        return n;
    }
    // Parsing, evaluating and freeing recurse once per NOT and "(": their nesting is
    // bounded so that no text can exhaust the stack.
    class TNesting {
    public:
        explicit TNesting(Parser& parser) : FParser(parser)
        {
            // Level 200 is accepted and level 201 throws. When this constructor throws, the
            // destructor does not run and the depth stays raised, which no longer matters because
            // the exception ends the parse.
            if (++FParser.FDepth > MaxNesting)
                syntaxError(FParser.FText, FParser.peek().Pos,
                            QStringLiteral("conditions nested deeper than %1 levels")
                                .arg(MaxNesting));
        }
        ~TNesting() { --FParser.FDepth; }

    private:
        Parser& FParser;
    };

    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword(peek(), "NOT")) {
            // Lives until the return, so the depth covers the operand parsed below.
            const TNesting nesting(*this);
            ++FPos;
            auto n = std::make_unique<Node>(Node::Not);
            // Recursion allows NOT NOT A. The operand is a whole predicate but stops before AND:
            // NOT A = 1 AND B = 2 reads as (NOT A = 1) AND (B = 2).
            n->Kids.push_back(parseNot());
            return n;
        }
        return parsePrimary();
    }
    std::unique_ptr<Node> parsePrimary()
    {
        if (peek().Kind == TokKind::LParen) {
            // "(" may open a nested condition; operands are never parenthesised.
            const TNesting nesting(*this);
            ++FPos;
            auto n = parseOr();
            expect(TokKind::RParen, ")");
            return n;
        }
        return parsePredicate();
    }
    std::unique_ptr<Node> parsePredicate()
    {
        // A predicate starts with one operand, and the token after it selects the form.
        auto left = parseOperand();
        const Token& t = peek();
        if (t.Kind == TokKind::Op) {
            auto n = std::make_unique<Node>(Node::Compare);
            n->Op = take().Text;
            n->Kids.push_back(std::move(left));
            n->Kids.push_back(parseOperand());
            return n;
        }
        if (acceptKeyword("IS")) {
            auto n = std::make_unique<Node>(Node::IsNull);
            n->Negated = acceptKeyword("NOT");
            expectKeyword("NULL");
            n->Kids.push_back(std::move(left));
            return n;
        }
        bool negated = false;
        // NOT is consumed only when the word after it completes a negated predicate. Otherwise it
        // stays in place and is reported as an unexpected token further up.
        if (isKeyword(peek(), "NOT") && (isKeyword(peek(1), "LIKE") || isKeyword(peek(1), "IN") ||
                                         isKeyword(peek(1), "BETWEEN"))) {
            ++FPos;
            negated = true;
        }
        if (acceptKeyword("LIKE")) {
            auto n = std::make_unique<Node>(Node::Like);
            n->Negated = negated;
            n->Kids.push_back(std::move(left));
            n->Kids.push_back(parseOperand());
            return n;
        }
        if (acceptKeyword("IN")) {
            auto n = std::make_unique<Node>(Node::In);
            n->Negated = negated;
            n->Kids.push_back(std::move(left));
            expect(TokKind::LParen, "(");
            // At least one entry is required: for IN () the operand parser meets ")" and throws.
            n->Kids.push_back(parseOperand());
            while (peek().Kind == TokKind::Comma) {
                ++FPos;
                n->Kids.push_back(parseOperand());
            }
            expect(TokKind::RParen, ")");
            return n;
        }
        if (acceptKeyword("BETWEEN")) {
            auto n = std::make_unique<Node>(Node::Between);
            n->Negated = negated;
            n->Kids.push_back(std::move(left));
            n->Kids.push_back(parseOperand());
            // This AND is consumed here, before parseAnd can see it. In A BETWEEN 1 AND 5 AND B =
            // 2 the first AND separates the bounds and the second joins two conditions.
            expectKeyword("AND");
            n->Kids.push_back(parseOperand());
            return n;
        }
        // A lone operand, such as a boolean field, becomes a condition through isTrue.
        auto n = std::make_unique<Node>(Node::Truth);
        n->Kids.push_back(std::move(left));
        return n;
    }
    std::unique_ptr<Node> parseOperand()
    {
        const Token t = take();
        switch (t.Kind) {
        case TokKind::String: {
            auto n = std::make_unique<Node>(Node::Literal);
            n->Value = t.Text;
            return n;
        }
        case TokKind::Number: {
            auto n = std::make_unique<Node>(Node::Literal);
            // The spelling picks the type: an exponent gives a double, a decimal point alone an
            // exact TDecimal, so 0.1 is not rounded to binary, and plain digits a 64-bit integer.
            if (t.Text.contains(QLatin1Char('e')) || t.Text.contains(QLatin1Char('E')))
                n->Value = t.Text.toDouble();
            else if (t.Text.contains(QLatin1Char('.')))
                n->Value = QVariant::fromValue(TDecimal::FromString(t.Text));
            else
                n->Value = t.Text.toLongLong();
            return n;
        }
        case TokKind::Ident:
            // The node's Value stays invalid and so means NULL. The bare word is not looked up as
            // a field; a column of that name has to be written [NULL].
            if (t.Text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                return std::make_unique<Node>(Node::Literal);
            if (t.Text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                t.Text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                // A field may carry that name; it wins.
                if (TField* f = FResolve(t.Text))
                    return fieldNode(f);
                auto n = std::make_unique<Node>(Node::Literal);
                n->Value = t.Text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
                return n;
            }
            [[fallthrough]];
        case TokKind::Field: {
            // Names are resolved once, while parsing, so evaluation does no lookups. A null result
            // from the resolver means the name is unknown.
            TField* f = FResolve(t.Text);
            if (!f)
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(t.Text));
            return fieldNode(f);
        }
        default:
            syntaxError(FText, t.Pos,
                        t.Kind == TokKind::End ? QStringLiteral("unexpected end")
                                               : QStringLiteral("operand expected"));
        }
    }
    std::unique_ptr<Node> fieldNode(TField* f)
    {
        auto n = std::make_unique<Node>(Node::Field);
        n->FieldRef = f;
        return n;
    }

    // Limits how deep NOT and "(" may nest together, not how many a filter may contain.
    static constexpr int MaxNesting = 200;

    const QString& FText;
    std::vector<Token> FTokens;
    size_t FPos = 0;
    int FDepth = 0;
    const TFilterExpression::TFieldResolver& FResolve;
};

} // namespace

TFilterExpression::TFilterExpression(const QString& text, const TFieldResolver& resolve)
{
    // The parser is temporary; the tree keeps no reference to it, to the text or to the resolver.
    Parser p(text, resolve);
    FRoot = p.ParseAll();
}

// Defined here, where TNode is a complete type and the tree can be deleted.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate() const
{
    // An empty filter accepts the record.
    return !FRoot || FRoot->Eval();
}

bool TFilterExpression::IsEmpty() const
{
    return !FRoot;
}

// Writes a name so that the tokenizer takes it as a field. Order_No stays bare, Order No becomes
// [Order No], and a name like And is bracketed so that it is not read as a keyword. An empty name
// gives [].
QString FormatFilterFieldName(const QString& name)
{
    bool plain = !name.isEmpty() && !name[0].isDigit();
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'));
    // Must cover the keywords the parser recognises; one missing here would be written bare and
    // read as syntax.
    static const char* const keywords[] = {"AND",  "OR", "NOT",     "IS",   "NULL",
                                           "LIKE", "IN", "BETWEEN", "TRUE", "FALSE"};
    for (const char* kw : keywords)
        plain = plain && name.compare(QLatin1String(kw), Qt::CaseInsensitive) != 0;
    if (plain)
        return name;
    if (!name.contains(QLatin1Char(']')))
        return QLatin1Char('[') + name + QLatin1Char(']');
    // Brackets cannot hold "]", so the name goes in double quotes with inner ones doubled: a]"b
    // becomes "a]""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The counterpart of parseOperand: NULL, booleans and numbers are written bare, and everything
// else becomes quoted text that coerceLiteral converts when it meets a field.
QString FormatFilterLiteral(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    const int id = value.metaType().id();
    if (id == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (id == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().ToString();
    if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
        id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort)
        return value.toString();
    // Seventeen significant digits are enough to tell any two finite doubles apart, at the price
    // of longer text: 0.1 is written as 0.10000000000000001.
    if (id == QMetaType::Double || id == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 17);
    QString text;
    if (id == qMetaTypeId<TSQLTimeStamp>())
        text = value.value<TSQLTimeStamp>().ToString();
    else if (id == QMetaType::QDateTime)
        text = TSQLTimeStamp::FromDateTime(value.toDateTime()).ToString();
    else if (id == QMetaType::QDate)
        text =
            FormatDateTime(QStringLiteral("yyyy-mm-dd"), TSQLTimeStamp::FromDate(value.toDate()));
    else
        text = value.toString();
    // Inner apostrophes are doubled, or the text would end early: it's becomes 'it''s'.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

bool MatchLikePattern(const QString& text, const QString& pattern, bool caseInsensitive)
{
    // Both sides are folded the same way, so case differences vanish before the comparison.
    const QString t = caseInsensitive ? text.toCaseFolded() : text;
    const QString p = caseInsensitive ? pattern.toCaseFolded() : pattern;
    // Iterative wildcard match with backtracking to the last "%".
    int ti = 0, pi = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == QLatin1Char('_') || p[pi] == t[ti])) {
            ++ti;
            ++pi;
        } else if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            // Notes where the "%" stands and first lets it match nothing; mark is the text
            // position from which the rest of the pattern is being tried.
            star = pi++;
            mark = ti;
        } else if (star >= 0) {
            // On a mismatch the last "%" takes one more character and the rest is retried. For
            // "abcbd" against "a%bd", "bd" fails at the first b because c follows, the "%" grows
            // to "bc", and "bd" then matches.
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    // Trailing "%" signs may match nothing, so "ab" fits "ab%". Any other pattern character left
    // over means the text was too short.
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

} // namespace harlock
