#pragma once

// Expressions of report documents: the "[…]" parts of memo texts, group conditions,
// highlight conditions and band filters.
//
//   expression := or
//   or         := and { "or" and }
//   and        := not { "and" not }
//   not        := "not" not | compare
//   compare    := sum [ ("=" | "<>" | "<" | ">" | "<=" | ">=") sum ]
//   sum        := term { ("+" | "-") term }
//   term       := unary { ("*" | "/" | "div" | "mod") unary }
//   unary      := ("-" | "+") unary | primary
//   primary    := number | 'string' | "(" expression ")" | "<" reference ">" | reference
//   reference  := name [ "." ( name | "\"" field "\"" ) ] | aggregate
//   aggregate  := ("SUM" | "AVG" | "MIN" | "MAX") "(" expression [ "," band [ "," flags ] ] ")"
//               | "COUNT" "(" band [ "," flags ] ")"
//
// Names are case-insensitive and may end with "#" (Page#, TotalPages#, Line#); a name
// with a dot names a field of a dataset; Date and Time are the preparation's moment;
// True and False are the truth values; any other name is a variable the host answers.
// A number written with a point (1.10) is a decimal of its digits, so + - * keep exact
// digits as with NUMERIC fields; with an exponent (1.5e2) it is a double.
// Inside "<…>" a plain name may hold blanks. An aggregate gives the value the preparation
// gathered over the rows of a data band (see TfrxAggregate).

#include "foundation/util/Exception.h"
#include "platform/Clock.h"
#include "platform/db/DBTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace harlock {

class EfrxExpressionError : public Exception {
public:
    using Exception::Exception;
};

// What an expression reads. Each lookup sets `found`; a name not found is an error.
class TfrxExpressionContext {
public:
    virtual ~TfrxExpressionContext() = default;
    virtual QVariant FieldValue(const QString& dataSet, const QString& field, bool& found) = 0;
    // Variables, with Page#, TotalPages# and Line# among them.
    virtual QVariant Variable(const QString& name, bool& found) = 0;
    virtual QDateTime Now() { return CurrentDateTime(); }
};

struct TfrxExprNode;

// One aggregate call of an expression. The preparation adds the value of the argument for
// each row the data band prints (NULLs left out but by COUNT, which counts the rows) and
// starts again after the band that shows it has printed; a running total (flag 2) goes on.
class TfrxAggregate {
public:
    TfrxAggregate(const QString& text, const QString& function);
    ~TfrxAggregate();
    TfrxAggregate(const TfrxAggregate&) = delete;
    TfrxAggregate& operator=(const TfrxAggregate&) = delete;

    // SUM, AVG, MIN, MAX or COUNT.
    const QString& Function() const { return FFunction; }
    // The data band named; empty: the one the showing band belongs to.
    QString Band;
    int Flags = 0;
    bool Running() const { return (Flags & 2) != 0; }

    void Reset();
    // Takes the argument's value for the current row; raises EfrxExpressionError.
    void Add(TfrxExpressionContext& context);
    // SUM and COUNT of no rows are 0, AVG 0, MIN and MAX NULL; a value shown ahead
    // (below) while one is set.
    QVariant Value() const;
    // A value known ahead (a group's total for its header, from a first pass) answered
    // instead of what was gathered so far; Reset keeps it.
    void ShowAhead(const QVariant& value)
    {
        FAhead = value;
        FHasAhead = true;
    }
    void ClearAhead()
    {
        FAhead = QVariant();
        FHasAhead = false;
    }

    // The parsed value expression (none for COUNT).
    void SetArgument(std::unique_ptr<TfrxExprNode> argument);

private:
    QString FText, FFunction;
    std::unique_ptr<TfrxExprNode> FArgument;
    QVariant FSum, FMin, FMax, FAhead;
    qlonglong FRows = 0, FValues = 0;
    bool FHasAhead = false;
};

// A parsed expression; parsing raises EfrxExpressionError for bad syntax.
class TfrxExpression {
public:
    TfrxExpression();
    explicit TfrxExpression(const QString& text);
    ~TfrxExpression();
    TfrxExpression(TfrxExpression&&) noexcept;
    TfrxExpression& operator=(TfrxExpression&&) noexcept;

    const QString& Text() const { return FText; }
    bool IsEmpty() const { return !FRoot; }
    // Raises EfrxExpressionError for a failure while evaluating (a division by zero,
    // an unknown name, operands that do not fit the operator).
    QVariant Evaluate(TfrxExpressionContext& context) const;
    bool EvaluateBool(TfrxExpressionContext& context) const;
    // The aggregate calls, in the order they are written.
    const std::vector<std::unique_ptr<TfrxAggregate>>& Aggregates() const { return FAggregates; }

private:
    QString FText;
    std::unique_ptr<TfrxExprNode> FRoot;
    std::vector<std::unique_ptr<TfrxAggregate>> FAggregates;
};

// A DATE, TIME or TIMESTAMP field value as the database holds it (1/10,000 s).
struct TfrxStamp {
    enum TKind { skDate, skTime, skDateTime };
    TSQLTimeStamp Value;
    TKind Kind = skDateTime;
    bool operator==(const TfrxStamp& o) const { return Value == o.Value && Kind == o.Kind; }
};

// The text shown for a value. A NUMERIC/DECIMAL value (TDecimal) shows every digit of its
// scale; a TfrxStamp shows as the data grids show it: yyyy-mm-dd, hh:nn:ss.zzzz and both.
QString frxValueText(const QVariant& value);
bool frxValueBool(const QVariant& value);

// A memo's display format (DisplayFormat.Kind, .FormatStr, .DecimalSeparator,
// .ThousandSeparator), applied to the value of each of its expressions.
//   fkNumeric:  "%[-][width][.digits]f|n|d|g|e|m" within literal text (n and m with
//               thousands), or a number pattern ("#,##0.00"); rounded half away from zero
//               from the value's decimal digits, a double taken as its shortest text.
//   fkDateTime: a date/time pattern (FormatDateTime).
//   fkBoolean:  "false text,true text".
// A value the kind does not fit (a text for fkNumeric), NULL and an empty FormatStr show
// as without a format. HideZeros (the memo's) shows a number that is zero as nothing.
struct TfrxDisplayFormat {
    enum TKind { fkText, fkNumeric, fkDateTime, fkBoolean };
    TKind Kind = fkText;
    QString FormatStr;
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    bool HideZeros = false;

    static TKind KindOf(const QString& name);
    bool IsPlain() const { return Kind == fkText || FormatStr.isEmpty(); }
    QString Text(const QVariant& value) const;
};

// A memo text: literal parts and "[…]" expressions. Brackets inside an expression nest;
// quotes hide brackets. An unclosed "[" is a syntax error. An expression may end with a
// format of its own, a blank, "#", the kind's letter and the format string:
// "[<Amount> #n%2.2n]" (n numeric, d date/time, b boolean), used instead of the memo's
// kind and string (its separators stay).
class TfrxTextTemplate {
public:
    TfrxTextTemplate() = default;
    explicit TfrxTextTemplate(const QString& text);
    QString Expand(TfrxExpressionContext& context, const TfrxDisplayFormat& format = {}) const;
    bool HasExpressions() const { return FHasExpressions; }
    // The aggregate calls of all its expressions.
    std::vector<TfrxAggregate*> Aggregates() const;

private:
    struct TPart {
        QString Literal;
        std::shared_ptr<TfrxExpression> Expression;
        bool HasFormat = false;
        TfrxDisplayFormat::TKind FormatKind = TfrxDisplayFormat::fkText;
        QString FormatStr;
    };
    static TPart LiteralPart(const QString& text);
    std::vector<TPart> FParts;
    bool FHasExpressions = false;
};

} // namespace harlock
