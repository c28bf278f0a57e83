#pragma once

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibQuery.h"

#include <utility>

namespace harlock {

// How the metadata transaction ends when the bracketed work fails.
enum class TBracketsFailure { Commit, Rollback };

// Runs f between the database's counted connection and its metadata
// transaction. The transaction is committed after f; when f throws it is
// committed (or rolled back) and the connection released before the failure
// goes on.
template <class F> void InDatabaseBrackets(TIFDatabase* db, TBracketsFailure onFailure, F&& f)
{
    db->AcquireConnection();
    try {
        db->StartTransaction(false);
        try {
            std::forward<F>(f)();
        } catch (...) {
            if (onFailure == TBracketsFailure::Rollback)
                db->RollbackTransaction(false);
            else
                db->CommitTransaction(false);
            throw;
        }
        db->CommitTransaction(false);
    } catch (...) {
        db->ReleaseConnection();
        throw;
    }
    db->ReleaseConnection();
}

template <class F> void InDatabaseBrackets(TIFDatabase* db, F&& f)
{
    InDatabaseBrackets(db, TBracketsFailure::Commit, std::forward<F>(f));
}

// Points a query at the database's own connection and internal transaction.
inline void UseInternalTransaction(TFIBQuery& query, TIFDatabase* db)
{
    query.SetDatabase(db->GetFIBDatabase());
    query.SetTransaction(db->GetInternalTransaction());
}

// Runs f(query) inside the brackets on a query of the internal transaction;
// the query carries no SQL yet.
template <class F> void WithInternalQuery(TIFDatabase* db, TBracketsFailure onFailure, F&& f)
{
    InDatabaseBrackets(db, onFailure, [&] {
        TFIBQuery query;
        UseInternalTransaction(query, db);
        f(query);
    });
}

template <class F> void WithInternalQuery(TIFDatabase* db, F&& f)
{
    WithInternalQuery(db, TBracketsFailure::Commit, std::forward<F>(f));
}

// Runs the select sql() gives (asked inside the brackets, where the server is known) with
// the relation's name as P0 and hands every row to row.
template <class Sql, class Row>
void ForEachRelationRow(TIFDatabase* db, const QByteArray& relation, Sql&& sql, Row&& row)
{
    WithInternalQuery(db, [&](TFIBQuery& query) {
        query.SetSQLText(sql());
        query.ParamByName(QStringLiteral("P0")).SetAsString(QString::fromUtf8(relation));
        query.ExecQuery();
        while (!query.Eof()) {
            row(query);
            query.Next();
        }
        query.Close();
    });
}

} // namespace harlock
