// The statement rewriter: table lists, conditions, orders, aliases.
#include "sqlparse/dialects/TolvSQLParser.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray sql, extra;
    fuzz::Split(data, size, sql, extra);
    const QString text = QString::fromUtf8(sql);
    const QString other = QString::fromUtf8(extra);
    // One handler covers all the calls, so the first exception skips the rest for this input.
    try {
        QStringList list;
        // The list is not cleared between the three calls; each gets it as the one before left it.
        GetSQLTables(text, list, true, true);
        GetSQLTables(text, list, false, false);
        GetFromTables(text, list, true, true);
        // Without a second part, fixed texts stand in here and in the order call; the alias and
        // field calls below take the empty string as it is.
        AddConditionToSQL(text, other.isEmpty() ? QStringLiteral("X = 1") : other);
        SetOrderByInSQL(text, other.isEmpty() ? QStringLiteral("1 DESC") : other);
        MainTableName(text, true);
        AliasOfTable(text, other);
        TableOfAlias(text, other);
        ResolveFieldName(text, other);
        InvertOrderBy(text);
        for (int pos = 0; pos < text.size() && pos < 64; ++pos) {
            IsWhereAt(text, pos);
            IsWhereEndAt(text, pos);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
