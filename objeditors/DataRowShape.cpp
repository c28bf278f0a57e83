/*
 * Turns the text of a single INSERT with literal values into a statement with a question mark per
 * value, plus the list of typed values in the same order. Rows that differ only in their literals
 * therefore give the same shape. Exact numbers are kept as scaled integers, while approximate
 * numbers, strings and parameters stay text.
 */
#include "objeditors/DataRowShape.h"

#include "sqlparse/script/InsertLiterals.h"

namespace harlock {

namespace {

// "[+-]digits[.digits]" (at most 18 digits, as the parse took it) as unscaled and scale.
void ReadExact(const QString& text, TRowLiteral& value)
{
    bool negative = false;
    int64_t unscaled = 0;
    int scale = 0;
    bool point = false;
    for (const QChar c : text) {
        if (c == u'-')
            negative = true;
        else if (c == u'.')
            point = true;
        else if (c.isDigit()) {
            // The 18-digit limit keeps this within int64_t.
            unscaled = unscaled * 10 + (c.unicode() - u'0');
            // The scale is zero or negative: -12.50 ends as unscaled -1250 with scale -2, trailing
            // zero kept.
            if (point)
                --scale;
        }
    }
    value.Kind = TRowLiteral::ExactNumber;
    value.Unscaled = negative ? -unscaled : unscaled;
    value.Scale = scale;
}

} // namespace

bool SplitDataRow(const QString& sql, QString& shape, QList<TRowLiteral>& values)
{
    values.clear();
    TLiteralInsert insert;
    if (!ParseLiteralInsert(sql, insert, true))
        return false;
    for (const TInsertLiteral& literal : insert.Values) {
        TRowLiteral value;
        switch (literal.Kind) {
        // A null keeps the value as constructed, but is still appended so that positions match the
        // marks.
        case TInsertLiteral::lkNull:
            break;
        case TInsertLiteral::lkNumber:
        case TInsertLiteral::lkDecimal:
            ReadExact(literal.Text, value);
            break;
        case TInsertLiteral::lkApproximate:
            value.Kind = TRowLiteral::ApproximateNumber;
            value.Text = literal.Text;
            break;
        case TInsertLiteral::lkString:
            value.Kind = TRowLiteral::QuotedText;
            value.Text = literal.Text;
            break;
        case TInsertLiteral::lkParameter:
            value.Kind = TRowLiteral::Parameter;
            value.Text = literal.Text;
            break;
        // One boolean refuses the whole row; shape is then untouched, though values may already
        // hold earlier literals.
        case TInsertLiteral::lkBoolean:
            return false;
        }
        values.append(value);
    }
    QStringList columns;
    for (const QString& column : insert.Columns)
        columns << QuotedIdentifier(column);
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    // Without named columns the list and its parentheses are left out.
    shape = QStringLiteral("INSERT INTO ") + QuotedIdentifier(insert.Table) +
            (columns.isEmpty() ? QString() : QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')') +
            QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", ")) + u')';
    return true;
}

} // namespace harlock
