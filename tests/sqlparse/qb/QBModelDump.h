/*
 * Turns a parser's model into text, so that two models can be compared as strings. DumpModel
 * follows the stored layout, with the fields listed under their table. DumpMeaning puts the fields
 * of all tables into select-list order and leaves out differences that do not change the query, so
 * models laid out differently can still compare equal. Both start with the statement head and end
 * with the same clauses, and nested functions and condition groups are written by recursion. The
 * model is only read.
 */
#pragma once

// A one-line-per-item text of a parser's model, for the golden tables of the parser
// tests and the corpus checks.

#include "sqlparse/qb/QBParser.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace harlock::qbtest {

// An item is its kind number, a colon and its text; arguments follow in brackets in the same form.
// A function of kind k with two arguments reads like k:F(k:A, k:B), and one without arguments gets
// no brackets.
inline QString DumpItem(const TQBFunctionDef* item)
{
    QString text = QStringLiteral("%1:%2").arg(item->Kind).arg(item->Text);
    if (item->IsSubQuery)
        text += QStringLiteral(" sub");
    if (item->Arguments->Count() > 0) {
        QStringList arguments;
        for (int i = 0; i < item->Arguments->Count(); ++i)
            arguments << DumpItem(item->Arguments->Items(i));
        text += u'(' + arguments.join(QStringLiteral(", ")) + u')';
    }
    return text;
}

// Each list writes its group line first, even when it is empty, and its conditions two spaces
// deeper. For A and (B or C) that is a group line, the line of A, then an indented group holding B
// and C.
inline void DumpCriteria(const TQBCriterions* list, const QString& indent, QStringList& out)
{
    out << indent + QStringLiteral("group %1").arg(list->GroupKind);
    for (int i = 0; i < list->Count(); ++i) {
        const TQBCriterion* c = list->Items(i);
        // A criterion with sub-criteria stands only for the nested group, so its own operands and
        // operator are not written.
        if (c->SubCriteria->Count() > 0) {
            DumpCriteria(c->SubCriteria, indent + QStringLiteral("  "), out);
            continue;
        }
        QStringList operands;
        for (int o = 0; o < c->Operands->Count(); ++o)
            operands << DumpItem(c->Operands->Items(o));
        QString line = indent + QStringLiteral("  ") + DumpItem(c->LeftOperand) + u' ' + u'[' +
                       c->OperatorCaption + u']';
        // The function name and the subquery mark belong to the operand list as a whole, not to a
        // single operand.
        if (!c->Operands->FunctionName.isEmpty())
            line += u' ' + c->Operands->FunctionName;
        if (c->Operands->IsSubQuery)
            line += QStringLiteral(" subquery");
        if (!operands.isEmpty())
            line += u' ' + operands.join(QStringLiteral(", "));
        out << line;
    }
}

inline QString DumpField(const TQBFieldDef* field)
{
    QString line = QStringLiteral("  #%1 ").arg(field->Number) + DumpItem(field);
    if (!field->Alias.isEmpty())
        line += QStringLiteral(" as ") + field->Alias;
    // Three states of the value are kept apart: not set at all, set to null, and a real value.
    // Validity has to be tested first, because an invalid QVariant also reports itself as null.
    if (field->IsInputParameter())
        line += QStringLiteral(" in type %1 value %2")
                    .arg(field->DataType)
                    .arg(!field->Value.isValid() ? QStringLiteral("<param>")
                         : field->Value.isNull() ? QStringLiteral("<null>")
                                                 : field->Value.toString());
    if (!field->ValueText.isEmpty())
        line += QStringLiteral(" = ") + field->ValueText;
    if (field->IsCase)
        line += QStringLiteral(" case %1").arg(field->CaseConditions->Count());
    return line;
}

inline QString DumpHead(const TQBSelectParser& parser)
{
    static const char* const kinds[] = {"SELECT", "INSERT", "UPDATE", "DELETE"};
    // The mask keeps the index within the four names, whose order has to match the numbers of the
    // statement kinds.
    QString head = QString::fromLatin1(kinds[parser.StatementKind & 3]);
    if (parser.Distinct)
        head += QStringLiteral(" DISTINCT");
    return head;
}

// All three texts go into one arg call, so a percent sign with a digit inside a name is not taken
// for a placeholder.
inline QString DumpTableLine(const TQBTableDef* table)
{
    return QStringLiteral("table %1 %2%3")
        .arg(table->Name, table->Alias,
             table->TableKind == 1 ? QStringLiteral(" proc") : QString());
}

inline void DumpClauses(const TQBSelectParser& parser, QStringList& out)
{
    for (int j = 0; j < parser.Joins->Count(); ++j) {
        const TQBJoinDef* join = parser.Joins->Items(j);
        // The kind number fills the first placeholder, then the seven texts are put in together in
        // one pass. With host alias C a line reads: join 0 O.CUST_ID = C.ID host C.
        out << QStringLiteral("join %1 %2.%3 %4 %5.%6 host %7%8")
                   .arg(join->JoinKind)
                   .arg(join->LeftAlias, join->LeftField, join->Operator, join->RightAlias,
                        join->RightField, join->HostAlias,
                        join->Reversed ? QStringLiteral(" reversed") : QString());
    }
    // Clauses without content leave no line at all. Without this test an empty condition list
    // would still write its group line.
    if (parser.Where->Count() > 0) {
        out << QStringLiteral("where");
        DumpCriteria(parser.Where, QStringLiteral("  "), out);
    }
    if (!parser.GroupBy->isEmpty())
        out << QStringLiteral("group by ") + parser.GroupBy->join(QStringLiteral(", "));
    if (parser.Having->Count() > 0) {
        out << QStringLiteral("having");
        DumpCriteria(parser.Having, QStringLiteral("  "), out);
    }
    if (!parser.OrderBy->isEmpty()) {
        QStringList entries;
        // The direction is looked up by the index of the entry. Only descending entries are
        // marked.
        for (int i = 0; i < parser.OrderBy->size(); ++i)
            entries << parser.OrderBy->at(i) +
                           (parser.OrderBy->Direction(i) ? QStringLiteral(" desc") : QString());
        out << QStringLiteral("order by ") + entries.join(QStringLiteral(", "));
    }
    if (parser.Values->IsSubQuery)
        out << QStringLiteral("values subquery");
}

// Tables without a name are listed here too, and the fields stay in the order of their table's
// list, whatever their numbers are.
inline QString DumpModel(const TQBSelectParser& parser)
{
    QStringList out;
    out << DumpHead(parser);
    for (int t = 0; t < parser.Tables->Count(); ++t) {
        const TQBTableDef* table = parser.Tables->Items(t);
        out << DumpTableLine(table);
        for (int f = 0; f < table->Fields->Count(); ++f)
            out << DumpField(table->Fields->Items(f));
    }
    DumpClauses(parser, out);
    return out.join(u'\n');
}

// The model as its text means it: the named tables, then the select list in its
// order with the table of each column reference (an item that is no column reference
// may sit in any table's list), then the clauses.
inline QString DumpMeaning(const TQBSelectParser& parser)
{
    QStringList out;
    out << DumpHead(parser);
    // The select list is spread over the tables, so the lines are gathered with their numbers
    // first. If one table holds fields 1 and 3 and another holds 2, they come out as 1, 2, 3.
    std::vector<std::pair<int, QString>> fields;
    for (int t = 0; t < parser.Tables->Count(); ++t) {
        const TQBTableDef* table = parser.Tables->Items(t);
        // A table without a name gets no line, but its fields are still collected below.
        if (!table->Name.isEmpty())
            out << DumpTableLine(table);
        for (int f = 0; f < table->Fields->Count(); ++f) {
            const TQBFieldDef* field = table->Fields->Items(f);
            QString line = DumpField(field);
            // A column aliased by its own name has no alias.
            if (field->IsPlainColumn() && field->Alias == field->Text)
                line.replace(QStringLiteral(" as ") + field->Alias, QString());
            // Fields no longer stand under their table here, so a column must name it. The alias
            // is preferred because it tells two uses of the same table apart.
            if (field->IsPlainColumn())
                line +=
                    QStringLiteral(" of ") + (table->Alias.isEmpty() ? table->Name : table->Alias);
            fields.emplace_back(field->Number, line);
        }
    }
    // Only the numbers are compared. The stable sort keeps fields with equal numbers in the order
    // in which they were found, so the dump does not vary between runs.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& field : fields)
        out << field.second;
    DumpClauses(parser, out);
    return out.join(u'\n');
}

} // namespace harlock::qbtest
