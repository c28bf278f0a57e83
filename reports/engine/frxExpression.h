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
    // SUM and COUNT of no rows are 0, AVG 0, MIN and MAX NULL.
    QVariant Value() const;

    // The parsed value expression (none for COUNT).
    void SetArgument(std::unique_ptr<TfrxExprNode> argument);

private:
    QString FText, FFunction;
    std::unique_ptr<TfrxExprNode> FArgument;
    QVariant FSum, FMin, FMax;
    qlonglong FRows = 0, FValues = 0;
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
// as without a format.
struct TfrxDisplayFormat {
    enum TKind { fkText, fkNumeric, fkDateTime, fkBoolean };
    TKind Kind = fkText;
    QString FormatStr;
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');

    static TKind KindOf(const QString& name);
    bool IsPlain() const { return Kind == fkText || FormatStr.isEmpty(); }
    QString Text(const QVariant& value) const;
};

// A memo text: literal parts and "[…]" expressions. Brackets inside an expression nest;
// quotes hide brackets. An unclosed "[" is a syntax error.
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
    };
    std::vector<TPart> FParts;
    bool FHasExpressions = false;
};

} // namespace harlock
