/*
 * Builds the statements of metadata scripts and carries out the client-side copy of array columns.
 * A statement can go to the script text, to a TIFCompileSequence, or to both; AddScriptStatement
 * does this for the comment, grant and data-copy builders. BuildCopyDataStatements and
 * ExecuteCopyBlobDataStatement are the two ends of one path: the first writes a COPY BLOBDATA
 * line, the second recognises that line and calls CopyBlobData for each array column. The INSERT
 * of the plain columns is written ahead of the COPY line, so that the copy finds rows with keys to
 * pair.
 */
#include "ibmodel/IBScriptStatements.h"

#include "platform/RuntimeDir.h"

#include "ibmodel/IBPsqlBuilders.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDatabaseStatements.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBNames.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

void AddScriptStatement(QString& text, TIFCompileSequence* sequence, int kind, bool blankLine,
                        const QString& blobText, bool toSequence, bool toText,
                        const QString& objectName, const QString& sql)
{
    // An empty statement leaves both targets untouched, so callers may pass on whatever a builder
    // answered without testing it.
    if (sql.isEmpty())
        return;
    // A null sequence is allowed even with toSequence set; the statement then reaches the text
    // alone.
    if (toSequence && sequence) {
        auto statement = std::make_unique<TIFCompileBlobStatement>(sequence);
        statement->Kind = uint8_t(kind);
        statement->SetSQLText(sql);
        statement->SetArgumentText(objectName);
        if (!blobText.isEmpty())
            statement->BlobTexts.append(blobText);
        sequence->AddItem(std::move(statement));
    }
    // The break before a statement adds to the one that ended the statement before it. After
    // "A\r\n", adding B gives "A\r\n\r\nB\r\n" without blankLine, and one more line break between
    // them with it.
    if (toText) {
        if (!text.isEmpty())
            text += blankLine ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
        text += sql + QStringLiteral("\r\n");
    }
}

void AppendObjectDDL(QString& text, TIFCompileSequence* sequence, TIFMetaItem* object,
                     bool blankLine, bool addStatements)
{
    if (!object)
        return;
    // The definition is appended without a closing line break, unlike a statement from
    // AddScriptStatement; whatever follows has to bring its own separator.
    QString definition;
    object->GetDefinitionText(definition);
    if (!text.isEmpty())
        text += blankLine ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
    text += definition;
    // The text is extended in any case; addStatements decides only about the sequence. The compile
    // statements go in before the description statements, since a description can only be set on
    // an object that exists.
    if (sequence && addStatements) {
        sequence->AddStatements(*object->GetCompileSequence());
        sequence->AddStatements(*object->GetDescriptionSequence());
    }
}

namespace {

// The comment statement run from the sequence, then as the script shows it; statementOf
// answers the statement with or without the value as a parameter.
void AddCommentPair(QString& text, TIFCompileSequence* sequence, bool blankLine,
                    const QString& comment, const QString& name, bool asParameter,
                    const std::function<QString(bool asParameter)>& statementOf)
{
    // Two calls are needed because the forms may differ: the sequence can hold a parameter whose
    // value travels as BLOB text, while a script has nowhere to bind a value and so gets the
    // statement with the value written out.
    AddScriptStatement(text, sequence, sSettingDescFor, blankLine, comment, true, false, name,
                       statementOf(asParameter));
    AddScriptStatement(text, nullptr, sSettingDescFor, blankLine, {}, false, true, name,
                       statementOf(false));
}

} // namespace

void AddCommentStatements(TIFMetaItem* object, QString& text, bool blankLine, bool asParameter)
{
    // A null object counts as one without a comment, so the same early return covers both cases
    // and the pointer can be used freely below.
    const QString comment = object ? object->GetCommentText() : QString();
    if (comment.isEmpty())
        return;
    AddCommentPair(text, object->GetDescriptionSequence(), blankLine, comment,
                   QString::fromUtf8(object->GetName()), asParameter,
                   [object](bool parameter) { return object->GetDescriptionSQL(parameter); });
}

void AddCommentStatements(TIFDatabase* database, QString& text, bool blankLine, bool asParameter)
{
    const QString comment = database ? database->GetCommentText() : QString();
    if (comment.isEmpty())
        return;
    // The lambda is called while AddCommentPair runs and is not kept, so capturing the local
    // comment by reference is sound here.
    AddCommentPair(text, database->DescriptionSequence(), blankLine, comment,
                   QString::fromUtf8(database->GetAlias()), asParameter, [&](bool parameter) {
                       return GetDatabaseCommentStatement(database, comment, parameter);
                   });
}

QString AddGrantStatements(TIBGrants* grants, const QString& objectName, int objectKind,
                           bool comment, QString& text, TIFCompileSequence* sequence,
                           const std::function<bool(const TIBGrant*)>& takes)
{
    // The sequence is required even by a caller that wants only the text, because
    // GetPermissionsSQL is given it while the text is being made.
    if (!grants || !sequence)
        return {};
    QString grantText;
    for (int32_t i = 0; i < grants->Count(); ++i) {
        // An empty takes lets all grants through; testing it first also avoids calling an empty
        // std::function, which would throw.
        if (takes && !takes(grants->GetItem(i)))
            continue;
        const QString part = grants->GetItem(i)->GetPermissionsSQL(sequence, objectName, objectKind);
        if (part.isEmpty())
            continue;
        // The separator goes in only between parts, so grants without any permissions for this
        // object leave no empty lines behind.
        if (!grantText.isEmpty())
            grantText += QStringLiteral("\r\n");
        grantText += part;
    }
    if (grantText.isEmpty())
        return grantText;
    // The heading is written only after the grants are known to be non-empty, so an object without
    // privileges gets no lone heading. Both calls pass a null sequence: this text is for the
    // script, and GetPermissionsSQL has already had the sequence.
    if (comment)
        AddScriptStatement(
            text, nullptr, sGrantingPrivileges, true, {}, false, true, objectName,
            BlockComment(LocalizeMessage(QStringLiteral("PrivilegesFor"),
                                         QStringLiteral("Privileges for the `%s` : "))
                             .replace(QLatin1String("%s"), objectName)));
    AddScriptStatement(text, nullptr, sGrantingPrivileges, true, {}, false, true, objectName,
                       grantText);
    return grantText;
}

QString GetObjectComment(TMetaObject* object)
{
    QString text;
    if (object)
        object->GetComment(text);
    return text;
}

QString GetObjectComment(TIFListItem* item)
{
    return item ? item->Comment : QString();
}

namespace {

struct TSourceColumns {
    QStringList Plain;
    QStringList Arrays;
};

// Sorts the table's stored columns by how their data can be copied: arrays need the client-side
// copy, the others go into INSERT ... SELECT. Ordinary BLOB columns count as plain, as only array
// dimensions are tested. Both lists keep the order in which the fields were loaded.
TSourceColumns ClassifyColumns(TIFDatabase* database, const QByteArray& table)
{
    TSourceColumns result;
    TIFFields fields(nullptr);
    fields.LoadFromDatabase(database, table);
    for (int32_t i = 0; i < fields.Count(); ++i) {
        TIFField* field = fields.GetItem(i);
        const QString name = QString::fromUtf8(field->GetName());
        // A computed column cannot be assigned, so naming it in the INSERT list would make the
        // whole statement fail.
        if (field->IsComputed())
            continue;
        if (!field->FieldType()->Dimensions().isEmpty())
            result.Arrays.append(name);
        else
            result.Plain.append(name);
    }
    return result;
}

// A name as a double-quoted identifier (the stored form, inner quotes doubled).
QString DoubleQuoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Answers the key columns in key order, or an empty list for a table without a primary key.
// CopyBlobData compares two such lists directly, so the order counts: keys (A, B) and (B, A) do
// not match.
QStringList PrimaryKeyColumns(TIFDatabase* database, const QByteArray& table)
{
    QStringList columns;
    TFIBQuery query;
    query.SetDatabase(database->GetFIBDatabase());
    query.SetTransaction(database->GetInternalTransaction());
    query.SetSQLText(QStringLiteral(
        "select s.rdb$field_name from rdb$relation_constraints c join rdb$index_segments s on "
        "s.rdb$index_name = c.rdb$index_name where c.rdb$relation_name = :P0 and "
        "c.rdb$constraint_type = 'PRIMARY KEY' order by s.rdb$field_position"));
    query.ParamByName(QStringLiteral("P0")).SetAsString(QString::fromUtf8(table));
    query.ExecQuery();
    while (!query.Eof()) {
        // The system tables store names in fixed-width columns padded with blanks; untrimmed, the
        // names could not be quoted correctly later.
        columns.append(query.Fields(0).AsString().trimmed());
        query.Next();
    }
    query.Close();
    return columns;
}

QVariant ReadValue(TFIBXSQLVAR& column)
{
    // A NULL becomes an invalid QVariant, which BindValue turns back into a NULL parameter. An
    // empty BLOB stays a valid, empty value, so the two remain distinct.
    if (column.IsNull())
        return {};
    if (column.IsArray())
        return column.AsArray();
    if (column.IsBlob())
        return column.AsBlob();
    return column.Value();
}

// Counterpart of ReadValue: the array and blob flags must describe the column the value was read
// from, as they choose the setter that matches the form ReadValue produced.
void BindValue(TFIBXSQLVAR& param, const QVariant& value, bool array, bool blob)
{
    if (!value.isValid()) {
        param.Clear();
        return;
    }
    if (array)
        param.SetAsArray(value);
    else if (blob)
        param.SetAsBlob(value.toByteArray());
    else
        param.SetValue(value);
}

} // namespace

void BuildCopyDataStatements(TIFDatabase* database, const QByteArray& sourceTable,
                             const QByteArray& targetTable, QString& text,
                             TIFCompileSequence* sequence)
{
    if (!database)
        return;
    const TSourceColumns columns = ClassifyColumns(database, sourceTable);
    // A source that has only computed columns, or no columns at all, yields no statement.
    if (columns.Plain.isEmpty() && columns.Arrays.isEmpty())
        return;
    const QString target = QuoteName(database, QString::fromUtf8(targetTable));
    const QString source = QuoteName(database, QString::fromUtf8(sourceTable));
    if (!columns.Plain.isEmpty()) {
        QStringList quoted;
        for (const QString& name : columns.Plain)
            quoted.append(QuoteName(database, name));
        const QString list = quoted.join(QStringLiteral(", "));
        // The same list serves both sides of the statement, so columns pair by name and not by
        // position. For columns A and B the result is INSERT INTO T (A, B), then SELECT A, B FROM
        // S.
        AddScriptStatement(text, sequence, sInsertingData, false, {}, sequence != nullptr, true,
                           QString::fromUtf8(targetTable),
                           QStringLiteral("INSERT INTO %1 (%2)\r\nSELECT %2 FROM %3;")
                               .arg(target, list, source));
    }
    // Names are always double-quoted here, whatever QuoteName would do, because the pattern in
    // ExecuteCopyBlobDataStatement accepts only quoted names. Changing one side means changing the
    // other.
    if (!columns.Arrays.isEmpty())
        AddScriptStatement(text, sequence, sInsertingBlobData, false, {}, sequence != nullptr, true,
                           QString::fromUtf8(targetTable),
                           QStringLiteral("COPY BLOBDATA FROM %1 TO %2;")
                               .arg(DoubleQuoted(QString::fromUtf8(sourceTable)),
                                    DoubleQuoted(QString::fromUtf8(targetTable))));
}

void CopyBlobData(TIFDatabase* database, const QByteArray& sourceTable,
                  const QByteArray& targetTable, bool ownTransaction,
                  const QByteArray& targetColumn, const QByteArray& sourceColumn,
                  TFIBTransaction* transaction)
{
    if (!database)
        return;
    // The connection is held for the whole copy; the catch block releases it as well, so a failed
    // copy does not keep it.
    database->AcquireConnection();
    bool started = false;
    try {
        // A transaction handed in belongs to the caller and is neither committed nor rolled back
        // here. The flag started records that this call opened one, and only then does it end it.
        if (ownTransaction && !transaction)
            started = database->StartTransaction(true);
        const QStringList sourceKey = PrimaryKeyColumns(database, sourceTable);
        const QStringList targetKey = PrimaryKeyColumns(database, targetTable);
        const bool sameTable = sourceTable == targetTable;
        // The key lists must agree in names and in order, since the values are later bound by
        // position as K0, K1 and so on.
        const bool byKey = !sourceKey.isEmpty() && sourceKey == targetKey;
        // RDB$DB_KEY is a physical row address and means something only within its own table, so
        // without a common key two different tables cannot be paired and the copy stops before
        // writing.
        if (!byKey && !sameTable)
            throw ECopyBlobData(
                QStringLiteral("The rows of %1 and %2 cannot be paired: the tables have no common "
                               "primary key.")
                    .arg(QString::fromUtf8(sourceTable), QString::fromUtf8(targetTable)));
        const QString source = QuoteName(database, QString::fromUtf8(sourceTable));
        const QString target = QuoteName(database, QString::fromUtf8(targetTable));
        const QString sourceCol = QuoteName(database, QString::fromUtf8(sourceColumn));
        const QString targetCol = QuoteName(database, QString::fromUtf8(targetColumn));
        QStringList keyColumns;
        for (const QString& name : sourceKey)
            keyColumns.append(QuoteName(database, name));

        // Reader, writer and count share one transaction, so the count sees rows that earlier
        // statements of that transaction inserted.
        auto newQuery = [&] {
            auto query = std::make_unique<TFIBQuery>();
            query->SetDatabase(database->GetFIBDatabase());
            query->SetTransaction(transaction ? transaction : database->GetInternalTransaction());
            return query;
        };

        // An empty target receives one row per source row, with its key.
        bool insertRows = false;
        // Decides between INSERT and UPDATE. When a source has several array columns and the
        // target starts empty, the first column's copy inserts the rows; the next call finds a
        // count above 0 and updates those same rows.
        if (byKey) {
            auto count = newQuery();
            count->SetSQLText(QStringLiteral("SELECT COUNT(*) FROM %1").arg(target));
            count->ExecQuery();
            insertRows = !count->Eof() && count->Fields(0).AsInt64() == 0;
            count->Close();
        }

        // The select puts the pairing columns first and the value last, a layout that valueIndex
        // and the binding loop below depend on.
        auto reader = newQuery();
        if (byKey)
            reader->SetSQLText(QStringLiteral("SELECT %1, %2 FROM %3")
                                   .arg(keyColumns.join(QStringLiteral(", ")), sourceCol, source));
        else
            reader->SetSQLText(
                QStringLiteral("SELECT %1.RDB$DB_KEY, %2 FROM %1").arg(source, sourceCol));
        auto writer = newQuery();
        if (insertRows) {
            QStringList params;
            // A key of two columns gives VALUES (:K0, :K1, :VALUE). Numbered parameters avoid
            // using column names, which may need quoting, as parameter names.
            for (int i = 0; i < keyColumns.size(); ++i)
                params.append(QStringLiteral(":K%1").arg(i));
            writer->SetSQLText(QStringLiteral("INSERT INTO %1 (%2, %3)\r\nVALUES (%4, :VALUE)")
                                   .arg(target, keyColumns.join(QStringLiteral(", ")), targetCol,
                                        params.join(QStringLiteral(", "))));
        } else if (byKey) {
            QStringList conditions;
            for (int i = 0; i < keyColumns.size(); ++i)
                conditions.append(QStringLiteral("%1 = :K%2").arg(keyColumns[i]).arg(i));
            writer->SetSQLText(QStringLiteral("UPDATE %1 SET %2 = :VALUE WHERE %3")
                                   .arg(target, targetCol,
                                        conditions.join(QStringLiteral(" AND "))));
        } else {
            writer->SetSQLText(
                QStringLiteral("UPDATE %1 SET %2 = :VALUE WHERE %1.RDB$DB_KEY = :DB_KEY")
                    .arg(target, targetCol));
        }
        reader->ExecQuery();
        // With a key of two columns the value is field 2, after fields 0 and 1; in the DB_KEY form
        // it is field 1, after the address.
        const int valueIndex = byKey ? int(keyColumns.size()) : 1;
        while (!reader->Eof()) {
            TFIBXSQLVAR& value = reader->Fields(valueIndex);
            // On update a NULL source value is skipped, and the target row keeps what it has. On
            // insert the row is written all the same, so that the target receives its key.
            if (!value.IsNull() || insertRows) {
                TFIBXSQLVAR& param = writer->ParamByName(QStringLiteral("VALUE"));
                BindValue(param, ReadValue(value), value.IsArray(), value.IsBlob());
                if (byKey) {
                    for (int i = 0; i < keyColumns.size(); ++i)
                        writer->ParamByName(QStringLiteral("K%1").arg(i))
                            .SetValue(reader->Fields(i).Value());
                } else {
                    // The address is raw bytes and not text, so it is passed on as bytes, without
                    // a character set conversion.
                    writer->ParamByName(QStringLiteral("DB_KEY"))
                        .SetAsBlob(reader->Fields(0).AsBlob());
                }
                writer->ExecQuery();
                writer->Close();
            }
            reader->Next();
        }
        reader->Close();
    } catch (...) {
        // Only a transaction begun by this call is rolled back; the exception is then passed on,
        // so a caller with its own transaction can decide what becomes of it.
        if (started)
            database->RollbackTransaction(false);
        database->ReleaseConnection();
        throw;
    }
    if (started)
        database->CommitTransaction(false);
    database->ReleaseConnection();
}

bool ExecuteCopyBlobDataStatement(TIFDatabase* database, const QString& sql, bool ownTransaction,
                                  TFIBTransaction* transaction)
{
    // The pattern is anchored at both ends, so a longer script that merely contains such a line is
    // not taken. Inside the quotes a doubled quote is part of the name. Compiling the expression
    // once as a static spares the work on later calls.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(^\s*COPY\s+BLOBDATA\s+FROM\s+"((?:[^"]|"")*)"\s+TO\s+"((?:[^"]|"")*)"\s*;?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(sql);
    if (!match.hasMatch() || !database)
        return false;
    // Undoes DoubleQuoted: the captured text A""B becomes the stored name A"B.
    const QByteArray source = match.captured(1).replace(QLatin1String("\"\""), QLatin1String("\"")).toUtf8();
    const QByteArray target = match.captured(2).replace(QLatin1String("\"\""), QLatin1String("\"")).toUtf8();
    const TSourceColumns columns = ClassifyColumns(database, source);
    // Columns are copied one after another, each in its own CopyBlobData call. Where such a call
    // starts its own transaction, it commits before the next column begins, so a later failure
    // leaves the earlier columns copied.
    for (const QString& column : columns.Arrays)
        CopyBlobData(database, source, target, ownTransaction, column.toUtf8(), column.toUtf8(),
                     transaction);
    // A recognised statement answers true even when the source has no array columns and nothing
    // was copied; failures come out as exceptions and not as false.
    return true;
}

QString NewTempFileName(const QString& prefix, const QString& extension)
{
    // Qt replaces the XXXXXX with characters that make the name unique, so the name is known only
    // after open.
    QTemporaryFile file(QDir(ProgramTempDir()).filePath(prefix + QStringLiteral("XXXXXX") + extension));
    // The file must outlive this object: it stays on disk, empty, and keeps the name taken.
    // Removing it is up to the caller.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

} // namespace harlock
