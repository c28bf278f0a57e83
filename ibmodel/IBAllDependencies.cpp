/*
 * Collects the dependencies between a database's objects as two parallel lists: the entry at an
 * index of dependents needs the entry at the same index of dependedOn. One run refreshes the
 * object names, opens a transaction, and reads the system tables through small query helpers. It
 * then adds what only the parsed text of domain checks, check constraints and expression indices
 * reveals. The stored type codes are too coarse for some kinds, so sets of known names decide
 * between table and view, or between external and stored function. A caller can stop the run at a
 * step, which unwinds by an exception of its own and keeps the pairs gathered so far.
 */
#include "ibmodel/IBAllDependencies.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBObjectLookup.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibQuery.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace harlock {

namespace {

// Thrown by step() when the progress handler asks to stop. It is not derived from Exception, so
// ForEachRow does not offer it to the error controller, and GetAllDependencies turns it into a
// normal return.
struct TStopped {};

// Null becomes an empty string, which the callers test for. The trimming matters because system
// table names can come back padded with blanks, and a padded name would match nothing in the name
// sets.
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
    // Executing already stands on the first row, so the loop can test Eof and hand the row on
    // before it calls Next. An empty result never reaches the callback.
    query.SetGoToFirstRecordOnExecute(true);
    try {
        query.ExecQuery();
        while (!query.Eof()) {
            row(query);
            query.Next();
        }
    } catch (const TStopped&) {
        // A stop raised inside the callback closes the query and goes on unchanged to the
        // outermost function, which ends the transaction.
        query.Close();
        throw;
    } catch (const Exception& e) {
        // The failure may come from ExecQuery itself, before there is anything open, hence the
        // test. The query is closed before the controller hears of the error.
        if (query.Open())
            query.Close();
        // The controller may accept the error by returning true. The function then returns
        // normally, and the caller goes on with the rows delivered before the failure, possibly
        // none. With no controller, or one that returns false, the original exception passes on.
        if (!db->Controller() || !db->Controller()->HandleError(sql, e.Message()))
            throw;
        return;
    }
    query.Close();
}

QSet<QString> Names(TIFDatabase* db, const QString& sql)
{
    // Built from the first column only; duplicates collapse in the set. After an error the
    // controller accepted, it holds just the names read up to then.
    QSet<QString> names;
    ForEachRow(db, sql, [&](TFIBQuery& q) { names.insert(Text(q, 0)); });
    return names;
}

// The names of one object kind: the database's collection once it has read its
// names, else the rows of a query of the call's own.
class TKindNames {
public:
    // With wanted false nothing is looked up or queried, and contains answers false for every
    // name. That is how kinds the server does not have are switched off without a test at each
    // use. The sql runs only when no refreshed collection exists.
    TKindNames(TIFDatabase* db, int kind, const QString& sql, bool wanted, bool userOnly = false)
        : FUserOnly(userOnly)
    {
        if (!wanted)
            return;
        FCollection = db->GetObjectCollection(kind);
        // A collection that has not read its names would deny objects that exist, so it is dropped
        // here and the query takes its place.
        if (FCollection && !FCollection->IsNamesRefreshed())
            FCollection = nullptr;
        if (!FCollection)
            FNames = Names(db, sql);
    }
    bool contains(const QString& name) const
    {
        // The system name test stands before both sources, because a collection is not narrowed by
        // the where clause that the fallback query carries. The comparison is case-sensitive, as
        // stored names are.
        if (FUserOnly && IsSystemObjectName(name, Qt::CaseSensitive))
            return false;
        if (FCollection)
            return FCollection->FindByName(name.toUtf8(), -1) != nullptr;
        return FNames.contains(name);
    }

private:
    // Borrowed from the database and not deleted here; null means that FNames answers instead.
    TRefreshableMetaCollection* FCollection = nullptr;
    QSet<QString> FNames;
    bool FUserOnly;
};

} // namespace

// Runs the full version below with extended off, so no column-level or constraint rows are added
// to the main query.
void GetAllDependencies(TIFDatabase* db, QList<TIFDependencyEntry>& dependents,
                        QList<TIFDependencyEntry>& dependedOn, bool withDomains, bool detailed,
                        const TIFDependencyProgress& progress)
{
    GetAllDependencies(db, dependents, dependedOn, false, withDomains, detailed, progress);
}

// Both lists are emptied first, so a null or offline database gives empty lists and no error. With
// detailed, constraints, expression indices and computed columns become entries of their own
// between the table and what they use; without it their uses are mostly charged to the table.
// extended widens the main query by triggers, computed columns, view columns and checks.
// withDomains adds the users of domains and what domain checks refer to. refreshNames decides
// whether the name collections are brought up to date beforehand.
void GetAllDependencies(TIFDatabase* db, QList<TIFDependencyEntry>& dependents,
                        QList<TIFDependencyEntry>& dependedOn, bool extended, bool withDomains,
                        bool detailed, const TIFDependencyProgress& given, bool refreshNames)
{
    dependents.clear();
    dependedOn.clear();
    if (!db || db->IsOffline())
        return;
    // Without handlers of the caller's the database's progress events hear of the run.
    TIFDependencyProgress progress = given;
    // Start and Step fall back separately, so a caller that gives only one of them still has the
    // other reported through the database's event.
    if (!progress.Start && db->OnProgressStart)
        progress.Start = [db](int steps) { db->OnProgressStart(db, steps); };
    if (!progress.Step && db->OnProgressStep)
        progress.Step = [db] {
            bool stop = false;
            db->OnProgressStep(db, stop);
            return stop;
        };
    // The sole place that appends to the lists. Adding to both in one call keeps their indices
    // matched; appending to one alone would shift every later pair.
    auto add = [&](const QString& a, int ka, const QString& b, int kb, const QString& relationA = {},
                   const QString& relationB = {}) {
        dependents.append({a, ka, relationA});
        dependedOn.append({b, kb, relationB});
    };
    // Called once for each row or item handled. The throw leaves nested callbacks at once, without
    // each loop having to pass a stop flag back.
    auto step = [&] {
        if (progress.Step && progress.Step())
            throw TStopped();
    };

    db->AcquireConnection();
    // The names of the kinds the rows are told apart by, read when outdated;
    // each item read counts as a step.
    bool stopped = false;
    try {
        if (progress.Start)
            progress.Start(4 + (db->IsFirebird2OrLater() ? 1 : 0) + (withDomains ? 3 : 0));
        // Each kind is one bit, at the position of its enum value. Kinds that the server version
        // lacks are left out of the mask.
        uint32_t kinds = (1u << ifobDomain) | (1u << ifobTable) | (1u << ifobView) |
                         (1u << ifobProcedure) | (1u << ifobUDF);
        if (db->IsFirebird21Capable())
            kinds |= 1u << ifobDBTrigger;
        if (db->IsFirebird3Capable())
            kinds |= (1u << ifobFunction) | (1u << ifobPackage);
        TIFDatabase::TRefreshHandlers handlers;
        // This runs inside RefreshObjects, so a stop is only noted in a flag instead of being
        // thrown through the refresh. Once the flag is set, Step is not asked again, and the run
        // ends after the refresh returns.
        if (progress.Step)
            handlers.OnItemAdded = [&](TRefreshableMetaCollection*, QObject*) {
                if (!stopped && progress.Step())
                    stopped = true;
            };
        // Without the refresh, the kinds whose names have not been read are queried one by one by
        // TKindNames below.
        if (refreshNames)
            db->RefreshObjects(0, kinds, true, handlers);
    } catch (...) {
        // No transaction has been started at this point, so only the connection is given back.
        db->ReleaseConnection();
        throw;
    }
    // Nothing has been added yet, so a stop during the refresh leaves both lists empty.
    if (stopped) {
        db->ReleaseConnection();
        return;
    }
    db->StartTransaction();
    // Used on success, stop and failure alike. The transaction is ended before the connection it
    // runs on is released.
    auto close = [&] {
        db->CommitTransaction();
        db->ReleaseConnection();
    };
    try {
        const bool fb3 = db->IsFirebird3Capable();
        const TKindNames views(db, ifobView,
                               QStringLiteral("select rdb$relation_name from rdb$relations where "
                                              "not rdb$view_blr is null"),
                               true);
        // Asked only when a row's target is a field, to tell the user's own domains from the rest.
        const TKindNames domains(
            db, ifobDomain,
            QStringLiteral("select rdb$field_name from rdb$fields where not rdb$field_name "
                           "starting with 'RDB$'"),
            true, true);
        // Bit 8192 of the trigger type marks a trigger on the database rather than on a table. On
        // servers before 2.1 the set stays empty and every trigger keeps its kind.
        const TKindNames dbTriggers(
            db, ifobDBTrigger,
            QStringLiteral("select rdb$trigger_name from rdb$triggers where "
                           "bin_and(rdb$trigger_type, 8192) = 8192"),
            db->IsFirebird21Capable());
        // Functions whose legacy flag is null or 0 are stored functions; the others remain UDFs.
        // The set is empty before Firebird 3, so there every function stays a UDF.
        const TKindNames functions(
            db, ifobFunction,
            QStringLiteral("select rdb$function_name from rdb$functions where "
                           "coalesce(rdb$legacy_flag, 0) = 0"),
            fb3);
        const TKindNames procedures(
            db, ifobProcedure, QStringLiteral("select rdb$procedure_name from rdb$procedures"),
            true);
        const TKindNames tables(db, ifobTable,
                                QStringLiteral("select rdb$relation_name from rdb$relations where "
                                               "rdb$view_blr is null"),
                                true);
        // The relations each view's source refers to, in the order of its contexts.
        QHash<QString, QStringList> viewRefs;
        // A relation used twice by a view, as in a self join, is listed once, at its first
        // context.
        ForEachRow(db,
                   QStringLiteral("select rdb$view_name, rdb$relation_name from "
                                  "rdb$view_relations order by rdb$view_name, rdb$view_context"),
                   [&](TFIBQuery& q) {
                       QStringList& refs = viewRefs[Text(q, 0)];
                       const QString ref = Text(q, 1);
                       if (!ref.isEmpty() && !refs.contains(ref))
                           refs.append(ref);
                   });

        // The selects of a union need equal column counts. From Firebird 3 on each one ends with a
        // package column, which is null where the branch has none; before that the column is
        // absent everywhere.
        const QString pkg = fb3 ? QStringLiteral(", d.rdb$package_name") : QString();
        const QString noPkg = fb3 ? QStringLiteral(", cast(null as varchar(63))") : QString();
        const QString none = QStringLiteral("cast(null as varchar(63))");
        // Columns of every branch, in order: dependent name, its type, target name, its type, the
        // dependent's relation, the target's relation, then the package. Because the pattern says
        // %2%1, the target's relation comes before the package. Type 3 rows are left to the last
        // branch, and triggers that implement check constraints are kept out, since their names
        // mean nothing to a user.
        QString sql =
            QStringLiteral(
                "select d.rdb$dependent_name, d.rdb$dependent_type, d.rdb$depended_on_name, "
                "d.rdb$depended_on_type, case when d.rdb$dependent_type = 2 then (select "
                "t.rdb$relation_name from rdb$triggers t where t.rdb$trigger_name = "
                "d.rdb$dependent_name) end, %2%1 "
                "from rdb$dependencies d where d.rdb$dependent_type <> 3 and not "
                "((d.rdb$dependent_type = 2) and exists (select * from rdb$check_constraints cc "
                "where cc.rdb$trigger_name = d.rdb$dependent_name)) and not d.rdb$dependent_name "
                "starting with 'RDB$' ")
                .arg(pkg, none);
        // These branches join the same union, so identical rows collapse and each must keep the
        // column order above.
        if (extended) {
            // Triggers on their relations.
            sql += QStringLiteral(
                       "union select t.rdb$trigger_name, cast(2 as smallint), t.rdb$relation_name, "
                       "cast(0 as smallint), t.rdb$relation_name, %2%1 from rdb$triggers t where not "
                       "t.rdb$relation_name is null and (t.rdb$system_flag is null or "
                       "t.rdb$system_flag = 0) "
                       "and not "
                       "exists (select * from rdb$check_constraints cc where cc.rdb$trigger_name = "
                       "t.rdb$trigger_name) ")
                       .arg(noPkg, none);
            // Computed columns on their own relation.
            sql +=
                QStringLiteral(
                    "union select rf.rdb$field_name, cast(3 as smallint), rf.rdb$relation_name, "
                    "cast(0 as smallint), rf.rdb$relation_name, %2%1 from rdb$relation_fields rf "
                    "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source join "
                    "rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name where not "
                    "f.rdb$computed_blr is null and r.rdb$view_blr is null ")
                    .arg(noPkg, none);
            // View columns on the base columns they show.
            sql += QStringLiteral(
                       "union select rf.rdb$relation_name, cast(1 as smallint), rf.rdb$base_field, "
                       "cast(3 as smallint), rf.rdb$relation_name, vr.rdb$relation_name%1 from "
                       "rdb$relation_fields rf join rdb$view_relations vr on vr.rdb$view_name = "
                       "rf.rdb$relation_name and vr.rdb$view_context = rf.rdb$view_context where "
                       "not rf.rdb$base_field is null ")
                       .arg(noPkg);
            // Uses of computed columns, at column level.
            sql += QStringLiteral(
                       "union select d.rdb$dependent_name, d.rdb$dependent_type, d.rdb$field_name, "
                       "cast(3 as smallint), %2, d.rdb$depended_on_name%1 from rdb$dependencies d "
                       "join rdb$relation_fields rf on rf.rdb$relation_name = "
                       "d.rdb$depended_on_name and rf.rdb$field_name = d.rdb$field_name join "
                       "rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                       "d.rdb$depended_on_type = 0 and d.rdb$dependent_type <> 3 and not "
                       "f.rdb$computed_blr is null and not d.rdb$dependent_name starting with "
                       "'RDB$' ")
                       .arg(noPkg, none);
            // Check constraints on their relation and on what their triggers use.
            sql += QStringLiteral(
                       "union select rc.rdb$constraint_name, cast(104 as smallint), "
                       "rc.rdb$relation_name, cast(0 as smallint), rc.rdb$relation_name, %2%1 from "
                       "rdb$relation_constraints rc where rc.rdb$constraint_type = 'CHECK' "
                       "union select cc.rdb$constraint_name, cast(104 as smallint), "
                       "d.rdb$depended_on_name, d.rdb$depended_on_type, rc.rdb$relation_name, %2%1 "
                       "from rdb$check_constraints cc join rdb$relation_constraints rc on "
                       "rc.rdb$constraint_name = cc.rdb$constraint_name join rdb$dependencies d on "
                       "d.rdb$dependent_name = cc.rdb$trigger_name where rc.rdb$constraint_type = "
                       "'CHECK' ")
                       .arg(noPkg, none);
        }
        // Type 3 rows name the column's underlying field, not the column, so the join on the field
        // source finds the column and its relation. If column TOTAL of ORDERS has the field source
        // RDB$12, a row for RDB$12 comes out as TOTAL with relation ORDERS. This branch must stay
        // last, because its order by sorts the whole union.
        sql += QStringLiteral(
                   "union select rf.rdb$field_name, d.rdb$dependent_type, d.rdb$depended_on_name, "
                   "d.rdb$depended_on_type, rf.rdb$relation_name, %2%1 from "
                   "rdb$dependencies d join rdb$relation_fields rf on rf.rdb$field_source = "
                   "d.rdb$dependent_name where d.rdb$dependent_type = 3 order by 1, 3")
                   .arg(noPkg, none);
        ForEachRow(db, sql, [&](TFIBQuery& q) {
            // Comes before any filtering, so rows that are dropped also give the user a chance to
            // stop.
            step();
            const int dependedOnType = q.Fields(3).AsInteger();
            if (dependedOnType == 17)
                return;
            const QString name = Text(q, 0);
            const QString target = Text(q, 2);
            const QString relation = Text(q, 4);
            // Column 6 is in the result only from Firebird 3 on, so it must not be read otherwise.
            const QString package = fb3 ? Text(q, 6) : QString();
            int d = DependencyTypeToObjectType(db, q.Fields(1).AsInteger());
            int t = DependencyTypeToObjectType(db, dependedOnType);
            // A view used by another object can be recorded as a plain relation. For the dependent
            // kinds listed here, the name set corrects the target to a view.
            if (t == ifobTable && views.contains(target) &&
                (d == ifobView || d == ifobComputedField || d == ifobCheck ||
                 d == ifobProcedure || d == ifobTrigger || d == ifobDBTrigger))
                t = ifobView;
            // A field target is kept only when it names a user's domain on Firebird 2.1 or later;
            // otherwise the whole row is dropped.
            if (t == ifobField) {
                if (!(db->IsFirebird21Capable() && domains.contains(target)))
                    return;
                t = ifobDomain;
            }
            // From here on a database trigger no longer counts as ifobTrigger, so it gets no
            // owning relation further down.
            if (d == ifobTrigger && dbTriggers.contains(name))
                d = ifobDBTrigger;
            // The view's sources come from its contexts, since a context can also name a
            // selectable procedure from Firebird 2.5 on. Procedure is tried first, then view, then
            // table; a name found in none of them is skipped.
            if (d == ifobView) {
                for (const QString& ref : viewRefs.value(name)) {
                    if (db->IsFirebird25Capable() && procedures.contains(ref))
                        add(name, ifobView, ref, ifobProcedure);
                    else if (views.contains(ref))
                        add(name, ifobView, ref, ifobView);
                    else if (tables.contains(ref))
                        add(name, ifobView, ref, ifobTable);
                }
            }
            if (d == ifobUDF && functions.contains(name))
                d = ifobFunction;
            if (t == ifobUDF && functions.contains(target))
                t = ifobFunction;
            // Filled only by branches that name a column of another relation; elsewhere it is
            // empty, and targetColumn is then not used unless the target is a computed column.
            const QString targetRelation = Text(q, 5);
            const QString targetColumn = targetRelation + QLatin1Char('.') + target;
            // A target inside a package is reported as the package itself, and the member's own
            // name is not listed.
            if (!package.isEmpty()) {
                add(name, d, package, ifobPackage);
            } else if (d == ifobComputedField) {
                const QString column = relation + QLatin1Char('.') + name;
                if (detailed)
                    add(relation, ifobTable, column, ifobComputedField);
                // If ORDERS.TOTAL uses function F_NET, column level gives the pair ORDERS.TOTAL
                // and F_NET; otherwise the pair is ORDERS and F_NET. detailed also links ORDERS to
                // ORDERS.TOTAL, so that the path from the table stays complete.
                const bool columnLevel = extended || detailed;
                const QString from = columnLevel ? column : relation;
                const int fromKind = columnLevel ? int(ifobComputedField) : int(ifobTable);
                if (t == ifobComputedField)
                    add(from, fromKind, targetColumn, ifobComputedField);
                else
                    add(from, fromKind, target, t);
            } else {
                // A table trigger's and a check's row names its relation.
                const QString owner = d == ifobTrigger || d == ifobCheck ? relation : QString();
                if (t == ifobComputedField)
                    add(name, d, targetColumn, ifobComputedField, owner);
                else
                    add(name, d, target, t, owner);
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
                           // The second half of the union supplies 0 as context and so yields a
                           // table; a context of 1 or more yields a view.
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

        // The database's light lists when it offers them (read when outdated).
        std::unique_ptr<TIFConstraintList> ownConstraints;
        // The reference may point to the list held by ownConstraints, so that pointer must live as
        // long as constraints and kindOf are used.
        TIFConstraintList& constraints = *SharedOrOwnLightList(db, ifobCheck, ownConstraints);
        auto kindOf = [&constraints](const QString& name) {
            return constraints.ObjectKindOf(name);
        };
        if (withDomains) {
            struct TDomainCheck {
                QString Domain, Source;
            };
            // Sources are collected first and parsed afterwards, so the select is already closed
            // when the parsing starts.
            QList<TDomainCheck> checks;
            ForEachRow(db,
                       QStringLiteral("select f.rdb$field_name, f.rdb$validation_source from "
                                      "rdb$fields f  where not f.rdb$field_name starting with "
                                      "'RDB$' and not f.rdb$validation_source is null  order by "
                                      "f.rdb$field_name"),
                       [&](TFIBQuery& q) {
                           step();
                           checks.append(
                               {Text(q, 0), ReadBlobWideText(q.Fields(1), db->GetFIBDatabase())});
                       });
            for (const TDomainCheck& check : checks) {
                QList<TParsedReference> used;
                TPrecompilerError error;
                // A check that cannot be parsed adds nothing and does not end the run; its error
                // is not reported.
                if (!CheckDomainCheckExpression(used, UnwrapCheckCondition(db, check.Source),
                                                db->GetServerKind() != skInterBase,
                                                db->GetSQLDialect(), kindOf, error))
                    continue;
                for (const TParsedReference& r : used)
                    add(check.Domain, 0, r.Name, r.ObjectType);
            }
        }

        for (int32_t i = 0; i < constraints.Count(); ++i) {
            auto* c = static_cast<TIFConstraintItem*>(constraints.GetItem(i));
            if (c->System)
                continue;
            step();
            const QString table = QString::fromUtf8(c->GetTableName());
            const QString constraint = QString::fromUtf8(c->GetName());
            if (c->GetConstraintType() == ibctForeign) {
                // For a database comparison foreign keys are left out altogether.
                if (db->ForDBComparer)
                    continue;
                const QString referenced = QString::fromUtf8(c->ReferencedTable);
                // For a key FK_CUST from ORDERS to CUSTOMERS, detailed gives ORDERS on FK_CUST and
                // FK_CUST on CUSTOMERS, with ORDERS as the relation of both FK_CUST entries.
                // Otherwise it is the single pair ORDERS on CUSTOMERS. A key that refers to its
                // own table is kept.
                if (detailed) {
                    add(table, ifobTable, constraint, ifobForeign, {}, table);
                    add(constraint, ifobForeign, referenced, ifobTable, table);
                } else {
                    add(table, ifobTable, referenced, ifobTable);
                }
                continue;
            }
            if (c->GetConstraintType() != ibctCheck || c->CheckSource.isEmpty())
                continue;
            const QList<TParsedReference>& used = c->GetReferencedObjects();
            // Without references even the link from the table to the constraint is left out, since
            // it would lead nowhere.
            if (used.isEmpty())
                continue;
            if (detailed)
                add(table, ifobTable, constraint, ifobCheck, {}, table);
            // References to the constraint's own table are skipped, so a check over its own
            // columns does not make the table depend on itself.
            for (const TParsedReference& r : used)
                if (r.Name != table)
                    add(detailed ? constraint : table, detailed ? int(ifobCheck) : int(ifobTable),
                        r.Name, r.ObjectType, detailed ? table : QString());
        }

        if (db->IsFirebird2OrLater()) {
            std::unique_ptr<TIFIndexList> ownIndices;
            TIFIndexList& indices = *SharedOrOwnLightList(db, ifobIndex, ownIndices);
            for (int32_t i = 0; i < indices.Count(); ++i) {
                auto* index = static_cast<TIFIndexItem*>(indices.GetItem(i));
                if (index->System || !index->IsExpression())
                    continue;
                step();
                const QList<TParsedReference>& used = index->GetReferencedObjects();
                // An index with fewer than two references adds nothing, not even its link to the
                // table. With the references ORDERS and F_NET, the plain form gives ORDERS on
                // F_NET, and the own table is passed over.
                if (used.size() < 2)
                    continue;
                const QString table = QString::fromUtf8(index->GetTableName());
                const QString name = QString::fromUtf8(index->GetName());
                if (detailed)
                    add(table, ifobTable, name, ifobExpressionIndex, {}, table);
                for (const TParsedReference& r : used)
                    if (r.Name != table)
                        add(detailed ? name : table,
                            detailed ? int(ifobExpressionIndex) : int(ifobTable), r.Name,
                            r.ObjectType, detailed ? table : QString());
            }
        }
    } catch (const TStopped&) {
        // A stop is no error: the pairs added so far stay in the lists, and the caller sees an
        // ordinary return.
        close();
        return;
    } catch (...) {
        // Transaction and connection are settled before the exception goes on; the lists then hold
        // a partial result.
        close();
        throw;
    }
    close();
}

} // namespace harlock
