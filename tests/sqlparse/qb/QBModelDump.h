#pragma once

// A one-line-per-item text of a parser's model, for the golden tables of the parser
// tests and the corpus checks.

#include "sqlparse/qb/QBParser.h"

#include <QString>
#include <QStringList>

namespace harlock::qbtest {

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

inline void DumpCriteria(const TQBCriterions* list, const QString& indent, QStringList& out)
{
    out << indent + QStringLiteral("group %1").arg(list->GroupKind);
    for (int i = 0; i < list->Count(); ++i) {
        const TQBCriterion* c = list->Items(i);
        if (c->SubCriteria->Count() > 0) {
            DumpCriteria(c->SubCriteria, indent + QStringLiteral("  "), out);
            continue;
        }
        QStringList operands;
        for (int o = 0; o < c->Operands->Count(); ++o)
            operands << DumpItem(c->Operands->Items(o));
        QString line = indent + QStringLiteral("  ") + DumpItem(c->LeftOperand) + u' '
                       + u'[' + c->OperatorCaption + u']';
        if (!c->Operands->FunctionName.isEmpty())
            line += u' ' + c->Operands->FunctionName;
        if (c->Operands->IsSubQuery)
            line += QStringLiteral(" subquery");
        if (!operands.isEmpty())
            line += u' ' + operands.join(QStringLiteral(", "));
        out << line;
    }
}

inline QString DumpModel(const TQBSelectParser& parser)
{
    QStringList out;
    static const char* const kinds[] = {"SELECT", "INSERT", "UPDATE", "DELETE"};
    QString head = QString::fromLatin1(kinds[parser.StatementKind & 3]);
    if (parser.Distinct)
        head += QStringLiteral(" DISTINCT");
    out << head;
    for (int t = 0; t < parser.Tables->Count(); ++t) {
        const TQBTableDef* table = parser.Tables->Items(t);
        out << QStringLiteral("table %1 %2%3").arg(table->Name, table->Alias,
                                                   table->TableKind == 1 ? QStringLiteral(" proc")
                                                                         : QString());
        for (int f = 0; f < table->Fields->Count(); ++f) {
            const TQBFieldDef* field = table->Fields->Items(f);
            QString line = QStringLiteral("  #%1 ").arg(field->Number) + DumpItem(field);
            if (!field->Alias.isEmpty())
                line += QStringLiteral(" as ") + field->Alias;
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
            out << line;
        }
    }
    for (int j = 0; j < parser.Joins->Count(); ++j) {
        const TQBJoinDef* join = parser.Joins->Items(j);
        out << QStringLiteral("join %1 %2.%3 %4 %5.%6 host %7%8")
                   .arg(join->JoinKind)
                   .arg(join->LeftAlias, join->LeftField, join->Operator, join->RightAlias,
                        join->RightField, join->HostAlias,
                        join->Reversed ? QStringLiteral(" reversed") : QString());
    }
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
        for (int i = 0; i < parser.OrderBy->size(); ++i)
            entries << parser.OrderBy->at(i) + (parser.OrderBy->Direction(i) ? QStringLiteral(" desc") : QString());
        out << QStringLiteral("order by ") + entries.join(QStringLiteral(", "));
    }
    if (parser.Values->IsSubQuery)
        out << QStringLiteral("values subquery");
    return out.join(u'\n');
}

} // namespace harlock::qbtest
