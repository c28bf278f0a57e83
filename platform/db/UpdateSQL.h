#pragma once

#include "platform/db/Fields.h"
#include "platform/db/RecordBuffer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace harlock {

// A parameter of a generated statement: the new or the old value of a field.
struct TUpdateSQLParam {
    QString Name; // without the colon
    const TField* Field = nullptr;
    bool Old = false;
};

struct TUpdateStatement {
    QString SQL; // empty when there is nothing to write
    std::vector<TUpdateSQLParam> Params;
    bool IsEmpty() const { return SQL.isEmpty(); }
};

// Writes the UPDATE, INSERT, DELETE and refresh SELECT of one record of a
// dataset on its update table. Identifiers go through Quote; values are
// parameters (":NEW_n", ":OLD_n"), never text.
class TUpdateSQLGenerator {
public:
    QString TableName;
    // Key columns of the WHERE clause; "RDB$DB_KEY" (or the dataset's "DB_KEY"
    // field) means the record's DB_KEY.
    QStringList KeyFields;
    bool UpdateOnlyModifiedFields = true;
    // An empty text posts as NULL (and so counts as unset in an INSERT).
    bool EmptyTextIsNull = false;
    std::function<QString(const QString& identifier)> Quote;

    // The fields that are written (not read-only, not computed, not DB_KEY);
    // each field's column is its Origin column when set, else its name.
    std::vector<const TField*> Fields;
    // Fields among Fields that are written only when their value changed (or,
    // for INSERT, is set): computed columns, so that the server rejects a change
    // of them with its own message instead of the change being dropped.
    std::vector<const TField*> OnlyIfChanged;
    // Fields among Fields that an INSERT names even when NULL (an import's columns).
    std::vector<const TField*> Named;

    // UPDATE of the changed fields (all writable ones unless
    // UpdateOnlyModifiedFields); empty when nothing changed.
    TUpdateStatement Modify(const TRecordView& values, const TRecordView& old) const;
    // INSERT of the fields that are set, so that the server's defaults apply to the
    // rest; a field of Named, or one the record started with a value (`start`, the new
    // record's values before it was typed) and that was then set to NULL, is written
    // as NULL.
    TUpdateStatement Insert(const TRecordView& values, const TRecordView& start = {}) const;
    // NULL, or an empty text when EmptyTextIsNull.
    bool IsUnset(const TRecordView& values, const TField* field) const;
    TUpdateStatement Delete(const TRecordView& old) const;
    // SELECT of `columns` (all fields when empty) by the key values of `values`.
    TUpdateStatement Refresh(const TRecordView& values,
                             const std::vector<const TField*>& columns) const;
    // UPDATE k = k of the key that locks the record (protected edit).
    TUpdateStatement Lock(const TRecordView& old) const;

    // The column a field writes.
    static QString ColumnOf(const TField* field);
    // Whether a key name stands for the record's DB_KEY.
    static bool IsDBKeyName(const QString& name);

    // The key fields found among `all` (DB_KEY by its field); raises when a key
    // field is missing.
    std::vector<const TField*> KeyFieldList(const std::vector<TField*>& all) const;

    // Set by the dataset: all its fields, to find the key fields.
    std::vector<TField*> AllFields;

private:
    QString Q(const QString& id) const { return Quote ? Quote(id) : id; }
    void AppendWhere(QString& sql, std::vector<TUpdateSQLParam>& params,
                     const TRecordView& keyValues, bool old, int& n) const;
};

} // namespace harlock
