/*
 * Builds the SQL texts for reading and changing triggers, and turns a stored trigger type into
 * phase and events. The refresh query is put together from one fixed select list plus a filter and
 * an ordering chosen by owner kind. Callers must bind parameters to match the chosen branch and
 * read columns by the select list's order.
 */
#include "ibmodel/IBTriggerTexts.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBSourceUtils.h"

namespace harlock {

QString TriggerRefreshQuery(TTriggerOwnerKind owner, bool allOwners, bool oneTrigger)
{
    // The left joins keep triggers without messages, with null message columns, and give a trigger
    // one row per message: three messages make three rows.
    QString sql = QStringLiteral(
        "select t.rdb$trigger_name, t.rdb$relation_name as owner, t.rdb$trigger_inactive, "
        "t.rdb$trigger_type, t.rdb$trigger_source, t.rdb$trigger_sequence, t.rdb$system_flag, "
        "t.rdb$description, t.rdb$trigger_name, tm.rdb$message, tm.rdb$message_number from "
        "rdb$triggers t left join rdb$trigger_messages tm on tm.rdb$trigger_name = "
        "t.rdb$trigger_name left join rdb$relations r on r.rdb$relation_name = "
        "t.rdb$relation_name ");
    if (owner == tokDatabaseOwner) {
        sql += QStringLiteral("where (t.rdb$relation_name is null) and (t.rdb$trigger_type >= "
                              "8192) ");
        // With no relation to filter on, the trigger name takes P0 here instead of P1.
        if (oneTrigger)
            return sql + QStringLiteral("and (t.rdb$trigger_name = :P0) order by "
                                        "tm.rdb$message_number");
        // Ordering by trigger name before message number keeps the rows of one trigger adjacent,
        // which lets a reader fold them into one item.
        return sql + QStringLiteral(" order by t.rdb$relation_name, t.rdb$trigger_name, "
                                    "tm.rdb$message_number");
    }
    sql += owner == tokTableOwner
               ? QStringLiteral("where (r.rdb$view_source is null) and (t.rdb$trigger_type < "
                                "8192) ")
               : QStringLiteral("where (r.rdb$view_source is not null) and "
                                "(t.rdb$trigger_type < 8192) ");
    // Returns before oneTrigger is looked at, so this form has no parameters to bind.
    if (allOwners)
        return sql + QStringLiteral(" order by t.rdb$relation_name, t.rdb$trigger_name, "
                                    "tm.rdb$message_number");
    sql += QStringLiteral("and (t.rdb$relation_name = :P0) ");
    if (oneTrigger)
        return sql + QStringLiteral("and (t.rdb$trigger_name = :P1) order by "
                                    "tm.rdb$message_number");
    return sql + QStringLiteral(" order by t.rdb$trigger_name, tm.rdb$message_number");
}

TTriggerFiring TriggerFiringFromType(int64_t storedType, bool databaseTrigger)
{
    TTriggerFiring firing;
    if (!databaseTrigger) {
        firing.Before = storedType % 2 != 0;
        firing.Events = DecodeTriggerType(storedType);
        return firing;
    }
    // Shifts the lower stored codes to the numbers DecodeTriggerType expects: 8192 becomes 8193,
    // which is odd and so fires after. A code such as 16385 stays unchanged.
    const int64_t v = storedType < 16384 ? storedType + 1 : storedType;
    firing.Before = v % 2 == 0;
    firing.Events = DecodeTriggerType(v);
    return firing;
}

QString TriggerActivityStatement(TIFDatabase* database, const QString& name, bool inactive)
{
    return QStringLiteral("ALTER TRIGGER %1 %2;")
        .arg(QuoteName(database, name),
             inactive ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE"));
}

QString TriggerDropStatement(TIFDatabase* database, const QString& name)
{
    return QStringLiteral("DROP TRIGGER %1;").arg(QuoteName(database, name));
}

QString TriggerCommentStatement(TIFDatabase* database, const QString& name, const QString& owner,
                                const QString& comment, bool asParameter)
{
    // Takes its text by value because replace() edits in place; IT'S comes out as 'IT''S'.
    auto literal = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    };
    // Without an owner the row is found by trigger name alone.
    const QString where =
        owner.isEmpty() ? QStringLiteral("(RDB$TRIGGER_NAME = %1)").arg(literal(name))
                        : QStringLiteral("(RDB$RELATION_NAME = %1) AND (RDB$TRIGGER_NAME = %2)")
                              .arg(literal(owner), literal(name));
    return CommentStatement(
        database, QStringLiteral("TRIGGER ") + QuoteName(database, name), comment, asParameter,
        QStringLiteral("UPDATE RDB$TRIGGERS SET\r\nRDB$DESCRIPTION = %1\r\nWHERE %2;"), where);
}

} // namespace harlock
