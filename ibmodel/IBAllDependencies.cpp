#include "ibmodel/IBAllDependencies.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "platform/fib/FibQuery.h"

#include <QSet>

namespace harlock {

namespace {

struct TStopped {};

QString Text(TFIBQuery& query, int column)
{
    return query.Fields(column).IsNull() ? QString() : query.Fields(column).AsString().trimmed();
}

// Runs a select on the database's connection and hands every row on.
void ForEachRow(TIFDatabase* db, const QString& sql, const std::function<void(TFIBQuery&)>& row)
{
    TFIBQuery query;
    query.SetDatabase(db->GetFIBDatabase());
    query.SetTransaction(db->GetInternalTransaction());
    query.SetSQLText(sql);
    query.SetGoToFirstRecordOnExecute(true);
    try {
        query.ExecQuery();
        while (!query.Eof()) {
            row(query);
            query.Next();
        }
    } catch (const TStopped&) {
        query.Close();
        throw;
    } catch (const Exception& e) {
        if (query.Open())
            query.Close();
        if (!db->Controller() || !db->Controller()->HandleError(sql, e.Message()))
            throw;
        return;
    }
    query.Close();
}

QSet<QString> Names(TIFDatabase* db, const QString& sql)
{
    QSet<QString> names;
    ForEachRow(db, sql, [&](TFIBQuery& q) { names.insert(Text(q, 0)); });
    return names;
}

} // namespace

void GetAllDependencies(TIFDatabase* db, QList<TIFDependencyEntry>& dependents,
                        QList<TIFDependencyEntry>& dependedOn, bool withDomains, bool detailed,
                        const TIFDependencyProgress& progress)
{
    dependents.clear();
    dependedOn.clear();
    if (!db || db->IsOffline())
        return;
    auto add = [&](const QString& a, int ka, const QString& b, int kb) {
        dependents.append({a, ka});
        dependedOn.append({b, kb});
    };
    auto step = [&] {
        if (progress.Step && progress.Step())
            throw TStopped();
    };

    db->AcquireConnection();
    db->StartTransaction();
    auto close = [&] {
        db->CommitTransaction();
        db->ReleaseConnection();
    };
    try {
        if (progress.Start)
            progress.Start(4 + (db->IsFirebird2OrLater() ? 1 : 0) + (withDomains ? 3 : 0));
        const bool fb3 = db->IsFirebird3Capable();
        const QSet<QString> views =
            Names(db, QStringLiteral("select rdb$relation_name from rdb$relations where not "
                                     "rdb$view_blr is null"));
        const QSet<QString> domains = Names(
            db, QStringLiteral("select rdb$field_name from rdb$fields where not rdb$field_name "
                               "starting with 'RDB$'"));
        const QSet<QString> dbTriggers =
            db->IsFirebird21Capable()
                ? Names(db, QStringLiteral("select rdb$trigger_name from rdb$triggers where "
                                           "bin_and(rdb$trigger_type, 8192) = 8192"))
                : QSet<QString>();
        const QSet<QString> functions =
            fb3 ? Names(db, QStringLiteral("select rdb$function_name from rdb$functions where "
                                           "coalesce(rdb$legacy_flag, 0) = 0"))
                : QSet<QString>();

        const QString pkg = fb3 ? QStringLiteral(", d.rdb$package_name") : QString();
        const QString sql =
            QStringLiteral(
                "select d.rdb$dependent_name, d.rdb$dependent_type, d.rdb$depended_on_name, "
                "d.rdb$depended_on_type, cast(null as varchar(63)), cast(null as varchar(63))%1 "
                "from rdb$dependencies d where d.rdb$dependent_type <> 3 and not "
                "((d.rdb$dependent_type = 2) and exists (select * from rdb$check_constraints cc "
                "where cc.rdb$trigger_name = d.rdb$dependent_name)) and not d.rdb$dependent_name "
                "starting with 'RDB$' "
                "union select rf.rdb$field_name, d.rdb$dependent_type, d.rdb$depended_on_name, "
                "d.rdb$depended_on_type, rf.rdb$relation_name, cast(null as varchar(63))%1 from "
                "rdb$dependencies d join rdb$relation_fields rf on rf.rdb$field_source = "
                "d.rdb$dependent_name where d.rdb$dependent_type = 3 order by 1, 3")
                .arg(pkg);
        ForEachRow(db, sql, [&](TFIBQuery& q) {
            step();
            const int dependedOnType = q.Fields(3).AsInteger();
            if (dependedOnType == 17)
                return;
            const QString name = Text(q, 0);
            const QString target = Text(q, 2);
            const QString relation = Text(q, 4);
            const QString package = fb3 ? Text(q, 6) : QString();
            int d = DependencyTypeToObjectType(db, q.Fields(1).AsInteger());
            int t = DependencyTypeToObjectType(db, dependedOnType);
            if (t == ifobTable && views.contains(target) &&
                (d == ifobView || d == ifobComputedField || d == ifobCheck ||
                 d == ifobProcedure || d == ifobTrigger || d == ifobDBTrigger))
                t = ifobView;
            if (t == ifobField) {
                if (!(db->IsFirebird21Capable() && domains.contains(target)))
                    return;
                t = ifobDomain;
            }
            if (d == ifobTrigger && dbTriggers.contains(name))
                d = ifobDBTrigger;
            if (d == ifobUDF && functions.contains(name))
                d = ifobFunction;
            if (t == ifobUDF && functions.contains(target))
                t = ifobFunction;
            if (!package.isEmpty()) {
                add(name, d, package, ifobPackage);
            } else if (d == ifobComputedField) {
                const QString column = relation + QLatin1Char('.') + name;
                if (detailed)
                    add(relation, ifobTable, column, ifobComputedField);
                add(detailed ? column : relation, detailed ? int(ifobComputedField) : int(ifobTable),
                    target, t);
            } else {
                add(name, d, target, t);
            }
        });

        if (withDomains) {
            ForEachRow(db,
                       QStringLiteral(
                           "select rf.rdb$field_source, rf.rdb$relation_name, rf.rdb$view_context "
                           "from rdb$relation_fields rf where not rf.rdb$field_source starting "
                           "with 'RDB$' and not rf.rdb$view_context is null union select "
                           "rf.rdb$field_source, rf.rdb$relation_name, cast(0 as smallint) from "
                           "rdb$relation_fields rf  where not rf.rdb$field_source starting with "
                           "'RDB$' and rf.rdb$view_context is null  order by 1,2 "),
                       [&](TFIBQuery& q) {
                           step();
                           add(Text(q, 1), q.Fields(2).AsInteger() < 1 ? ifobTable : ifobView,
                               Text(q, 0), 0);
                       });
            ForEachRow(db,
                       QStringLiteral(
                           "select DISTINCT f.RDB$PROCEDURE_NAME, f.RDB$FIELD_SOURCE from "
                           "RDB$PROCEDURE_PARAMETERS f  where not f.RDB$FIELD_SOURCE starting with "
                           "'RDB$' and not f.RDB$FIELD_SOURCE is null  order by "
                           "f.RDB$PROCEDURE_NAME"),
                       [&](TFIBQuery& q) {
                           step();
                           add(Text(q, 0), ifobProcedure, Text(q, 1), 0);
                       });
        }

        TIFConstraintList constraints(db);
        constraints.Refresh();
        for (int32_t i = 0; i < constraints.Count(); ++i) {
            auto* c = static_cast<TIFConstraintItem*>(constraints.GetItem(i));
            if (c->System)
                continue;
            step();
            if (c->GetConstraintType() != ibctForeign || db->ForDBComparer)
                continue;
            const QString table = QString::fromUtf8(c->GetTableName());
            const QString referenced = QString::fromUtf8(c->ReferencedTable);
            if (detailed) {
                add(table, ifobTable, QString::fromUtf8(c->GetName()), ifobForeign);
                add(QString::fromUtf8(c->GetName()), ifobForeign, referenced, ifobTable);
            } else {
                add(table, ifobTable, referenced, ifobTable);
            }
        }
    } catch (const TStopped&) {
        close();
        return;
    } catch (...) {
        close();
        throw;
    }
    close();
}

} // namespace harlock
