// The script's reader of literal INSERTs (the fast path of batches), plain and extended:
// an INSERT it takes, written again from what it read, reads back the same.
#include "sqlparse/script/InsertLiterals.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QStringList>

#include <cstdlib>

using namespace harlock;

namespace {

// Each text goes through ParseLiteralInsert twice, first with the plain reader and then with the
// extended one. Written rebuilds an accepted statement from its parsed parts, and Same compares
// the second parse with the first. A refused text is skipped, but a refused or different rebuilt
// text aborts.
QString Written(const TLiteralInsert& insert)
{
    QStringList columns;
    for (const QString& c : insert.Columns)
        columns << QuotedIdentifier(c);
    QStringList values;
    for (const TInsertLiteral& v : insert.Values) {
        switch (v.Kind) {
        case TInsertLiteral::lkString:
            // The quote is doubled so that it cannot end the literal early: O'Brien is written as
            // 'O''Brien'.
            values << QLatin1Char('\'') + QString(v.Text).replace(u'\'', QStringLiteral("''")) +
                          QLatin1Char('\'');
            break;
        case TInsertLiteral::lkNull:
            values << QStringLiteral("NULL");
            break;
        case TInsertLiteral::lkParameter:
            values << QLatin1Char(':') + v.Text;
            break;
        default:
            values << v.Text;
            break;
        }
    }
    // One arg call fills the three places together, so a %1 or %3 inside a name or value stays
    // plain text.
    return QStringLiteral("INSERT INTO %1%2 VALUES (%3)")
        .arg(QuotedIdentifier(insert.Table),
             columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns.join(u',')),
             values.join(u','));
}

bool Same(const TLiteralInsert& a, const TLiteralInsert& b)
{
    // The size check comes first because the loop indexes b by a's count.
    if (a.Table != b.Table || a.Columns != b.Columns || a.Values.size() != b.Values.size())
        return false;
    for (size_t i = 0; i < a.Values.size(); ++i)
        if (a.Values[i].Kind != b.Values[i].Kind || a.Values[i].Text != b.Values[i].Text)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::Text(data, size);
    for (bool extended : {false, true}) {
        TLiteralInsert insert;
        if (!ParseLiteralInsert(text, insert, extended))
            continue;
        insert.ShapeKey();
        TLiteralInsert again;
        if (!ParseLiteralInsert(Written(insert), again, extended) || !Same(insert, again))
            std::abort();
    }
    return 0;
}
