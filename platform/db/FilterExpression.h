#pragma once

#include "platform/db/DBTypes.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace harlock {

class TField;

// The filter text of datasets, as the data grid writes it:
//
//   filter    := or
//   or        := and { OR and }
//   and       := not { AND not }
//   not       := NOT not | primary
//   primary   := "(" or ")" | predicate
//   predicate := operand [ compare operand
//                        | IS [NOT] NULL
//                        | [NOT] LIKE operand
//                        | [NOT] IN "(" operand { "," operand } ")"
//                        | [NOT] BETWEEN operand AND operand ]
//   compare   := "=" | "<>" | "!=" | "<" | ">" | "<=" | ">="
//   operand   := field | string | number | NULL | TRUE | FALSE
//   field     := identifier | "[" any text but "]" "]" | '"' text, "" for " '"'
//   string    := "'" text, '' for ' "'"
//   number    := ["-"] digits ["." digits] [ ("e" | "E") ["+" | "-"] digits ]
//
// Keywords and field names are case-insensitive; identifiers are letters,
// digits, "_" and "$" not starting with a digit. A predicate that is a lone
// operand is true when its value is a true boolean (or a non-zero number).
// A literal compared with a field is read as a value of the field's kind:
// numbers with "." as the decimal point, dates and times as
// "yyyy-mm-dd[ hh:nn:ss[.ffff]]" (also "dd.mm.yyyy"), booleans as TRUE/FALSE or
// 'true'/'false'/1/0. "=" and the order comparisons on text are case-sensitive;
// LIKE ignores case, with "%" for any run of characters and "_" for one.
// A comparison with a NULL value is false, except that "= NULL" and "<> NULL"
// mean IS NULL and IS NOT NULL.
class TFilterExpression {
public:
    using TFieldResolver = std::function<TField*(const QString& name)>;

    // Parses the text; a syntax error or an unknown field raises EDatabaseError.
    TFilterExpression(const QString& text, const TFieldResolver& resolve);
    ~TFilterExpression();

    // Evaluates the expression over the fields' current values.
    bool Evaluate() const;
    bool IsEmpty() const;

    struct TNode;

private:
    std::unique_ptr<TNode> FRoot;
};

// Writers of filter texts in this grammar, for the grid layer: a field name
// as an identifier or in [brackets] (as "quoted" when it holds "]"), and a value
// as a literal (text in quotes with '' doubled, numbers with ".", date-times as
// 'yyyy-mm-dd hh:nn:ss.ffff', TRUE/FALSE, NULL).
QString FormatFilterFieldName(const QString& name);
QString FormatFilterLiteral(const QVariant& value);

// LIKE matching with % and _.
bool MatchLikePattern(const QString& text, const QString& pattern, bool caseInsensitive);

} // namespace harlock
