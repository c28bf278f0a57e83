/*
 * Tells whether a select reads from a stored procedure, by parsing out its relation names and
 * looking them up in RDB$PROCEDURES. InstallSelectUsesProceduresHook puts this test behind a
 * data-access hook. Any doubt, such as a failed parse, no names or an exception, is answered with
 * true.
 */
#include "ibmodel/IBSelectProcedures.h"

#include "ibmodel/IBNames.h"
#include "platform/fib/FibHooks.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "sqlparse/grammar/SqlGrammar.h"

#include <QMutexLocker>

namespace harlock {

bool SelectRelationNames(const QString& text, QStringList& names)
{
    names.clear();
    // The parser is shared, and the sections collected below belong to its tree, so the lock is
    // held until the function returns.
    QMutexLocker lock(&SharedSqlParserLock());
    TCommonParser& parser = SharedSqlParser();
    if (!parser.Parse(SqlTo8Bit(text)) || !parser.RootSection())
        return false;
    // Every table reference, in joins and derived tables as well.
    QList<TParserSection*> sections;
    parser.RootSection()->CollectSections("TableRefName", sections);
    for (TParserSection* s : sections) {
        // Positions count from 1 and EndPos is exclusive: in "select * from T1" the name has
        // StartPos 15 and EndPos 17, hence mid(14, 2). They come from the 8-bit text but index the
        // original, so both must have the same length.
        if (!s || s->StartPos <= 0 || s->EndPos <= s->StartPos)
            continue;
        const QString name =
            TokenToObjectName(text.mid(s->StartPos - 1, s->EndPos - s->StartPos).trimmed());
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return true;
}

bool SelectUsesProcedures(TpFIBDatabase& database, TFIBTransaction& transaction,
                          const QString& text)
{
    try {
        QStringList names;
        if (!SelectRelationNames(text, names) || names.isEmpty())
            return true;
        QStringList literals;
        // The loop variable is a copy because replace changes it in place. A name O'X becomes
        // 'O''X'.
        for (QString name : names)
            literals.append(QLatin1Char('\'') +
                            name.replace(QLatin1Char('\''), QStringLiteral("''")) +
                            QLatin1Char('\''));
        TFIBQuery query;
        query.SetDatabase(&database);
        query.SetTransaction(&transaction);
        // Without parameter checking, a colon inside a name is not mistaken for a parameter.
        query.SetParamCheck(false);
        query.SetSQLText(
            QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN ( %1 )")
                .arg(literals.join(QStringLiteral(", "))));
        query.ExecQuery();
        // COUNT(*) without grouping always returns one row, so no end-of-data test is needed.
        const bool uses = query.Fields(0).AsInt64() != 0;
        query.Close();
        return uses;
    } catch (const std::exception&) {
        return true;
    }
}

void InstallSelectUsesProceduresHook()
{
    FIBHooks().SelectUsesProcedures = [](TpFIBDatabase& database, TFIBTransaction& transaction,
                                         const QString& sql) {
        return SelectUsesProcedures(database, transaction, sql);
    };
}

} // namespace harlock
