/*
 * Fills a database with a chain of small, similar tables, or leaves the tables alone when they are
 * already there. createExtractSchema opens the database, looks for XT_0 and, if it is absent,
 * makes each table with its keys, indices and rows before going on to the next. Both paths end in
 * createExtractTriggers, which makes its own check. One connection and one transaction object
 * serve all steps, so each step has to commit before the next one starts the transaction again.
 */
#pragma once

// The extraction schema: `count` tables XT_<n> with 2 indices, a primary and a foreign key,
// a comment, 3 rows and a trigger each, made when the database has no XT_0 yet (the
// triggers when it has no TR_XT_0, for a database made before they were). The login comes
// from ISC_USER and ISC_PASSWORD.
#include "bench/common/BenchDb.h"

#include <cstdio>

namespace harlock::bench {

inline bool triggerExists(TpFIBDatabase& db, TFIBTransaction& tr, const QString& name)
{
    // The match is exact, so the name must be given in upper case, as Firebird stores unquoted
    // names. A count always yields one row, so Fields(0) can be read without an Eof test.
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = :t"));
    q.ParamByName(QStringLiteral("t")).SetAsString(name);
    q.ExecQuery();
    const bool exists = q.Fields(0).AsInteger() > 0;
    q.Close();
    return exists;
}

// One trigger per table XT_0 ... XT_<count - 1>.
inline void createExtractTriggers(TpFIBDatabase& db, TFIBTransaction& tr, int count)
{
    // Starts tr itself, so the caller must pass it committed.
    tr.StartTransaction();
    const bool exists = triggerExists(db, tr, QStringLiteral("TR_XT_0"));
    tr.Commit();
    if (exists)
        return;
    for (int t = 0; t < count; ++t)
        executeStatements(
            db, tr,
            {QStringLiteral("create trigger TR_XT_%1 for XT_%1 active before insert "
                            "position 0 as begin if (new.AMOUNT is null) then new.AMOUNT = "
                            "0; end")
                 .arg(t)});
    std::fprintf(stderr, "created %d triggers\n", count);
}

inline void createExtractSchema(const QString& connection, int count)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    if (tableExists(db, tr, QStringLiteral("XT_0"))) {
        tr.Commit();
        createExtractTriggers(db, tr, count);
        return;
    }
    tr.Commit();
    for (int t = 0; t < count; ++t) {
        // Each table refers to the one before it, hence the ascending order: FK_XT_3 points to
        // XT_2, while XT_0, having none before it, points to itself.
        QStringList statements{
            QStringLiteral(
                "create table XT_%1 (ID integer not null, UP integer, NAME varchar(40), "
                "AMOUNT numeric(15, 2) default 0, STAMP timestamp, NOTE blob sub_type 1, "
                "constraint PK_XT_%1 primary key (ID))")
                .arg(t),
            QStringLiteral("create index IX_XT_%1_A on XT_%1 (NAME)").arg(t),
            QStringLiteral("create descending index IX_XT_%1_B on XT_%1 (STAMP, AMOUNT)").arg(t),
            QStringLiteral("alter table XT_%1 add constraint FK_XT_%1 foreign key (UP) "
                           "references XT_%2 (ID)")
                .arg(t)
                .arg(t == 0 ? 0 : t - 1),
            QStringLiteral("comment on table XT_%1 is 'table %1'").arg(t),
        };
        executeStatements(db, tr, statements);
        tr.StartTransaction();
        for (int r = 1; r <= 3; ++r) {
            TFIBQuery q;
            q.SetDatabase(&db);
            q.SetTransaction(&tr);
            // For r = 2 the values are 2, row'2 (the doubled quote stores one), 2.25 and note 2.
            // UP is left out and stays null, so the foreign key asks for no parent row.
            q.SetSQLText(QStringLiteral("insert into XT_%1 (ID, NAME, AMOUNT, STAMP, NOTE) values "
                                        "(%2, 'row''%2', %2.25, current_timestamp, 'note %2')")
                             .arg(t)
                             .arg(r));
            q.ExecQuery();
        }
        tr.Commit();
    }
    std::fprintf(stderr, "created %d tables\n", count);
    // Comes after all the rows, so the inserts above fire no trigger.
    createExtractTriggers(db, tr, count);
}

} // namespace harlock::bench
