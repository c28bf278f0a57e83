/*
 * Builds the UPDATE, INSERT, DELETE, SELECT and row-lock statements for one table as SQL text with
 * named parameters; it runs nothing itself. Parameters are listed in the order they appear in the
 * text, each with its name, its field and a flag for old values. Apart from Insert, the statements
 * find their row through AppendWhere and KeyFieldList, which throws when a key is missing, so none
 * of them goes out without a condition. An empty SQL text from Modify or Lock means there is
 * nothing to run.
 */
#include "platform/db/UpdateSQL.h"

#include <algorithm>

namespace harlock {

// Takes what follows the last dot of the origin, so "T.NAME" gives "NAME". An origin without a
// dot, or ending in one, is passed over in favour of the field name.
QString TUpdateSQLGenerator::ColumnOf(const TField* field)
{
    const QString origin = field->Origin();
    const int dot = origin.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot + 1 < origin.size())
        return origin.mid(dot + 1);
    return field->FieldName();
}

// Firebird returns the pseudo-column RDB$DB_KEY under the name DB_KEY, so both spellings count.
bool TUpdateSQLGenerator::IsDBKeyName(const QString& name)
{
    return name.compare(QLatin1String("RDB$DB_KEY"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("DB_KEY"), Qt::CaseInsensitive) == 0;
}

// Finds the first matching field for each key, in KeyFields order. A key without a field throws
// instead of being dropped, as a shorter condition could match more rows. The result is never
// empty.
std::vector<const TField*> TUpdateSQLGenerator::KeyFieldList(const std::vector<TField*>& all) const
{
    std::vector<const TField*> out;
    for (const QString& key : KeyFields) {
        const TField* found = nullptr;
        for (const TField* f : all) {
            if (IsDBKeyName(key) ? IsDBKeyName(f->FieldName())
                                 : (f->FieldName().compare(key, Qt::CaseInsensitive) == 0 ||
                                    ColumnOf(f).compare(key, Qt::CaseInsensitive) == 0)) {
                found = f;
                break;
            }
        }
        if (!found)
            throw EDatabaseError(QStringLiteral("Key field '%1' not found").arg(key));
        out.push_back(found);
    }
    if (out.empty())
        throw EDatabaseError(
            QStringLiteral("Cannot update table '%1': no key fields and no DB_KEY").arg(TableName));
    return out;
}

// `n` carries on from the caller's count, which keeps names unique within a statement: SET columns
// NEW_1 and NEW_2 are followed by OLD_3. `old` is only passed on to the parameters.
void TUpdateSQLGenerator::AppendWhere(QString& sql, std::vector<TUpdateSQLParam>& params,
                                      const TRecordView& keyValues, bool old, int& n) const
{
    sql += QLatin1String(" WHERE ");
    bool first = true;
    for (const TField* f : KeyFieldList(AllFields)) {
        if (!first)
            sql += QLatin1String(" AND ");
        first = false;
        const QString column =
            IsDBKeyName(f->FieldName()) ? QStringLiteral("RDB$DB_KEY") : Q(ColumnOf(f));
        // In SQL "= NULL" matches no row, so a NULL key becomes IS NULL and uses up no parameter.
        // IsNull is also true for an invalid view, hence the IsValid test first.
        if (keyValues.IsValid() && keyValues.IsNull(f->FieldNo())) {
            sql += column + QLatin1String(" IS NULL");
            continue;
        }
        const QString name = QStringLiteral("OLD_%1").arg(++n);
        sql += column + QLatin1String(" = :") + name;
        params.push_back({name, f, old});
    }
}

TUpdateStatement TUpdateSQLGenerator::Modify(const TRecordView& values,
                                             const TRecordView& old) const
{
    TUpdateStatement st;
    QString set;
    int n = 0;
    for (const TField* f : Fields) {
        const bool onlyIfChanged =
            UpdateOnlyModifiedFields ||
            std::find(OnlyIfChanged.begin(), OnlyIfChanged.end(), f) != OnlyIfChanged.end();
        if (onlyIfChanged && old.IsValid() && TRecordView::SameValue(values, old, f->FieldNo()))
            continue;
        if (!set.isEmpty())
            set += QLatin1String(", ");
        const QString name = QStringLiteral("NEW_%1").arg(++n);
        set += Q(ColumnOf(f)) + QLatin1String(" = :") + name;
        st.Params.push_back({name, f, false});
    }
    // Returns before AppendWhere, so an unchanged record does not throw for want of a key.
    if (set.isEmpty())
        return TUpdateStatement();
    st.SQL = QLatin1String("UPDATE ") + Q(TableName) + QLatin1String(" SET ") + set;
    // The old key finds the row even when the edit changed it: setting ID from 1 to 2 gives SET ID
    // = :NEW_1 WHERE ID = :OLD_2.
    AppendWhere(st.SQL, st.Params, old.IsValid() ? old : values, true, n);
    return st;
}

bool TUpdateSQLGenerator::IsUnset(const TRecordView& values, const TField* field) const
{
    const int slot = field->FieldNo();
    if (values.IsNull(slot))
        return true;
    // The storage kind is tested before Bytes, which would read any other slot as an offset and a
    // length.
    return EmptyTextIsNull && field->StorageKind() == TStorageKind::Bytes &&
           IsStringFieldType(field->DataType()) && values.Bytes(slot).isEmpty();
}

TUpdateStatement TUpdateSQLGenerator::Insert(const TRecordView& values,
                                             const TRecordView& start) const
{
    TUpdateStatement st;
    QString columns, params;
    int n = 0;
    for (const TField* f : Fields) {
        if (IsUnset(values, f)) {
            const bool computed =
                std::find(OnlyIfChanged.begin(), OnlyIfChanged.end(), f) != OnlyIfChanged.end();
            const bool named = std::find(Named.begin(), Named.end(), f) != Named.end();
            // An omitted column gets its default from the server. An unset field is still sent
            // when it is in Named, or when `start` had a value that has since been cleared;
            // otherwise the default would replace the cleared value. Fields in OnlyIfChanged are
            // left out even then.
            if (computed || (!named && (!start.IsValid() || IsUnset(start, f))))
                continue;
        }
        if (!columns.isEmpty()) {
            columns += QLatin1String(", ");
            params += QLatin1String(", ");
        }
        const QString name = QStringLiteral("NEW_%1").arg(++n);
        columns += Q(ColumnOf(f));
        params += QLatin1Char(':') + name;
        st.Params.push_back({name, f, false});
    }
    if (columns.isEmpty())
        st.SQL = QLatin1String("INSERT INTO ") + Q(TableName) + QLatin1String(" DEFAULT VALUES");
    else
        st.SQL = QLatin1String("INSERT INTO ") + Q(TableName) + QLatin1String(" (") + columns +
                 QLatin1String(") VALUES (") + params + QLatin1Char(')');
    return st;
}

TUpdateStatement TUpdateSQLGenerator::Delete(const TRecordView& old) const
{
    TUpdateStatement st;
    int n = 0;
    st.SQL = QLatin1String("DELETE FROM ") + Q(TableName);
    AppendWhere(st.SQL, st.Params, old, true, n);
    return st;
}

TUpdateStatement TUpdateSQLGenerator::Refresh(const TRecordView& values,
                                              const std::vector<const TField*>& columns) const
{
    TUpdateStatement st;
    int n = 0;
    QString list;
    const std::vector<const TField*>& cols = columns.empty() ? Fields : columns;
    for (const TField* f : cols) {
        if (!list.isEmpty())
            list += QLatin1String(", ");
        list += IsDBKeyName(f->FieldName()) ? QStringLiteral("RDB$DB_KEY") : Q(ColumnOf(f));
    }
    st.SQL = QLatin1String("SELECT ") + list + QLatin1String(" FROM ") + Q(TableName);
    // The key comes from `values`, and its parameters are flagged as not old although their names
    // still begin with OLD_.
    AppendWhere(st.SQL, st.Params, values, false, n);
    return st;
}

// Assigns a column to itself: the data stays the same, but the update makes Firebird hold the row
// against other transactions until this one ends.
TUpdateStatement TUpdateSQLGenerator::Lock(const TRecordView& old) const
{
    TUpdateStatement st;
    int n = 0;
    const std::vector<const TField*> keys = KeyFieldList(AllFields);
    const TField* k = nullptr;
    // There is no break, so with keys A and B the last one, B, is taken. RDB$DB_KEY cannot be
    // assigned; if it is the only key, the first of Fields stands in.
    for (const TField* f : keys)
        if (!IsDBKeyName(f->FieldName()))
            k = f;
    if (!k && !Fields.empty())
        k = Fields.front();
    if (!k)
        return st;
    const QString column = Q(ColumnOf(k));
    st.SQL = QLatin1String("UPDATE ") + Q(TableName) + QLatin1String(" SET ") + column +
             QLatin1String(" = ") + column;
    AppendWhere(st.SQL, st.Params, old, true, n);
    return st;
}

} // namespace harlock
