/*
 * Puts together the SQL that creates, alters and drops domains, working on strings alone: the
 * caller gathers the state and passes the results on. An alteration arrives as a filled
 * TDomainAlteration and leaves as an ordered list of statements, which DomainScriptText can join
 * into one script. Where ALTER DOMAIN is supported the pending changes become separate statements,
 * some of them direct updates of RDB$FIELDS; elsewhere one update rewrites the definition. Order
 * matters, since a rename comes first and later statements use the new name.
 */
#include "ibmodel/IBDomainTexts.h"

#include "ibmodel/IBSourceUtils.h"

#include "foundation/charsets/Charsets.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBTextHelpers.h"

namespace harlock {

namespace {

// The name is a value in a string literal here, so it is escaped as a string and not quoted as an
// identifier.
QString UpdateFields(const QString& assignments, const QString& name)
{
    return QStringLiteral("UPDATE RDB$FIELDS SET\r\n%1\r\nWHERE RDB$FIELD_NAME = '%2';")
        .arg(assignments, EscapeSqlString(name));
}

// Both values go in through one arg call, so a "%1" inside a CHECK, as in LIKE '%1', is not taken
// for a placeholder.
QString AlterDomain(const IIBNameRules* database, const QString& name, const QString& clause)
{
    return QStringLiteral("ALTER DOMAIN %1 %2;").arg(QuoteName(database, name), clause);
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QList<TDomainStatement> DomainAlterStatements(const IIBNameRules* database,
                                              const TDomainAlteration& a)
{
    QList<TDomainStatement> out;
    if (!a.Type)
        return out;
    TIFFieldData& type = *a.Type;
    // Statements added here are not script statements; the closing ALTER DOMAIN at the end is
    // appended directly to set that flag.
    auto add = [&](int kind, const QString& sql, const QString& objectName = {}) {
        out.append({kind, sql, objectName, false});
    };
    const QString quoted = QuoteName(database, a.Name);
    // Must come first because the statements below address the domain by a.Name. With A renamed to
    // B and a new type, "ALTER DOMAIN A TO B;" precedes "ALTER DOMAIN B TYPE ...;".
    if (!a.FormerName.isEmpty())
        add(sRenamingDomain,
            QStringLiteral("ALTER DOMAIN %1 TO %2;").arg(QuoteName(database, a.FormerName), quoted),
            a.FormerName);
    if (a.AlterDomainSupported) {
        if (a.TypeChanged) {
            add(sChangingDomainType,
                AlterDomain(database, a.Name, QStringLiteral("TYPE %1").arg(type.GetTypeName())));
        } else if (type.DataType() == ibftBlob && a.SubTypeChanged) {
            // Reached when the blob sub type changed but the type did not; a type change takes
            // precedence and makes no separate sub type statement.
            add(sChangingDomainType,
                UpdateFields(
                    QStringLiteral("RDB$FIELD_SUB_TYPE = %1").arg(IntToSQL(type.SubType())),
                    a.Name));
        }
        if (a.CharsetChanged) {
            // Firebird 3 made the system tables read-only for such updates, so from there on the
            // change restates the type with a CHARACTER SET clause. That clause needs a name,
            // hence the lookup by server id; a negative id has none and yields no statement.
            if (!a.Firebird3) {
                add(sChangingDomainCharset, UpdateFields(QStringLiteral("RDB$CHARACTER_SET_ID = %1")
                                                             .arg(IntToSQL(type.CharacterSetID())),
                                                         a.Name));
            } else if (type.CharacterSetID() >= 0) {
                const QString charset =
                    GetIBCharsetName(IBCharsetFromServerId(type.CharacterSetID(), a.Firebird));
                add(sChangingDomainCharset,
                    QStringLiteral("ALTER DOMAIN %1 TYPE %2 CHARACTER SET %3;")
                        .arg(quoted, type.GetTypeName(), charset));
            }
        }
        if (a.CollationChanged && !a.Firebird3)
            add(sChangingDomainCollation,
                UpdateFields(QStringLiteral("RDB$COLLATION_ID = %1").arg(IntToSQL(a.CollateID)),
                             a.Name));
        if (a.NotNullChanged) {
            if (a.Firebird3)
                add(sChangingDomainNotNull,
                    QStringLiteral("ALTER DOMAIN %1 %2;")
                        .arg(quoted, a.NotNull ? QStringLiteral("SET NOT NULL")
                                               : QStringLiteral("DROP NOT NULL")));
            else
                add(sChangingDomainNotNull,
                    UpdateFields(QStringLiteral("RDB$NULL_FLAG = %1").arg(FlagToSQL(a.NotNull)),
                                 a.Name));
        }
    } else {
        // One UPDATE rewrites the whole definition.
        const bool withPrecision = a.Offline || a.OdsMajor >= 10;
        // Connected to structure version 10, or offline, the type's own precision is written; from
        // 11 on -1 is passed, and below 10 the column is left out altogether.
        const int precision = (a.Offline || a.OdsMajor == 10) ? type.Precision() : -1;
        // The change flags for type, character set, collation and NOT NULL are not consulted on
        // this path, so these fields of the alteration must hold current values even when
        // unchanged.
        QStringList lines = {
            QStringLiteral("RDB$FIELD_TYPE = %1")
                .arg(IntToSQL(DataTypeToFieldTypeCode(type.DataType(), a.Dialect, type.Precision(),
                                                      a.Firebird))),
            QStringLiteral("RDB$FIELD_LENGTH = %1").arg(IntToSQL(type.Size())),
            QStringLiteral("RDB$CHARACTER_LENGTH = %1").arg(IntToSQL(type.CharacterLen())),
            QStringLiteral("RDB$FIELD_SCALE = %1").arg(IntToSQL(type.Scale())),
            QStringLiteral("RDB$FIELD_SUB_TYPE = %1").arg(IntToSQL(type.SubType())),
            QStringLiteral("RDB$SEGMENT_LENGTH = %1").arg(IntToSQL(type.SegmentSize())),
            QStringLiteral("RDB$CHARACTER_SET_ID = %1").arg(IntToSQL(type.CharacterSetID())),
            QStringLiteral("RDB$COLLATION_ID = %1").arg(IntToSQL(a.CollateID)),
            QStringLiteral("RDB$NULL_FLAG = %1").arg(FlagToSQL(a.NotNull)),
        };
        if (withPrecision)
            lines.append(QStringLiteral("RDB$FIELD_PRECISION = %1").arg(IntToSQL(precision)));
        add(sUpdatingDomain, UpdateFields(lines.join(QStringLiteral(",\r\n")), a.Name));
    }
    QString clause;
    // Joins the default and CHECK parts with a blank so that one ALTER DOMAIN carries both, as in
    // "SET DEFAULT 0 ADD CHECK (VALUE > 0)".
    auto addClause = [&](const QString& part) {
        if (!clause.isEmpty())
            clause += QLatin1Char(' ');
        clause += part;
    };
    // The stored text already contains the DEFAULT keyword: "DEFAULT 0" becomes "SET DEFAULT 0",
    // and a blank text drops the default.
    if (a.DefaultChanged)
        clause = IsBlank(a.DefaultText) ? QStringLiteral("DROP DEFAULT")
                                        : QStringLiteral("SET ") + a.DefaultText.trimmed();
    // A stored CHECK that was edited and then put back to its former text produces no statement.
    if (a.CheckChanged && a.FormerCheck != a.Check) {
        if (!IsBlank(a.Check)) {
            // A domain holds a single CHECK, so the old one is dropped in a statement of its own,
            // queued before the one that adds the new. The " " that marks a former state without
            // CHECK counts as blank and needs no drop.
            if (!IsBlank(a.FormerCheck))
                add(sAlteringDomain,
                    AlterDomain(database, a.Name, QStringLiteral("DROP CONSTRAINT")));
            addClause(QStringLiteral("ADD ") + a.Check);
        } else {
            addClause(QStringLiteral("DROP CONSTRAINT"));
        }
    }
    if (!clause.isEmpty())
        out.append({sAlteringDomain, AlterDomain(database, a.Name, clause), {}, true});
    return out;
}

QString DomainScriptText(const QList<TDomainStatement>& statements)
{
    QString text;
    for (const TDomainStatement& s : statements) {
        // The first statement gets no separator. A rename followed by the script statement gives
        // "ALTER DOMAIN A TO B;", an empty line, then "ALTER DOMAIN B SET DEFAULT 0;".
        if (!text.isEmpty())
            text += s.ScriptStatement ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
        text += s.SQL;
    }
    return text;
}

QString DomainCreateSQL(const IIBNameRules* database, const QString& name,
                        const QString& typeDefinition, const QString& defaultText, bool notNull,
                        const QString& check, const QString& collationName)
{
    // Clauses are appended in the order the CREATE DOMAIN grammar expects: default, NOT NULL,
    // CHECK, COLLATE. An empty text leaves its clause out, which is how callers skip the CHECK.
    QString definition = typeDefinition;
    const QString next = QStringLiteral("\r\n  ");
    // Stored texts that end in a "--" comment get a line break after it.
    if (!IsBlank(defaultText))
        definition += next + CloseLineComment(defaultText.trimmed());
    if (notNull)
        definition += next + QStringLiteral("NOT NULL");
    if (!IsBlank(check))
        definition += next + CloseLineComment(check);
    if (!collationName.isEmpty())
        definition += next + QStringLiteral("COLLATE %1").arg(collationName);
    return QStringLiteral("CREATE DOMAIN %1 AS\r\n  %2;")
        .arg(QuoteName(database, name), definition);
}

QString DomainAddCheckSQL(const IIBNameRules* database, const QString& name, const QString& check)
{
    // The check text brings its own CHECK keyword. Closing a trailing line comment matters because
    // AlterDomain puts the semicolon right behind the clause, where it would become part of the
    // comment.
    return AlterDomain(database, name, QStringLiteral("ADD %1").arg(CloseLineComment(check)));
}

QString DomainDropSQL(const IIBNameRules* database, const QString& name, bool checkOnly)
{
    if (checkOnly)
        return AlterDomain(database, name, QStringLiteral("DROP CONSTRAINT"));
    return QStringLiteral("DROP DOMAIN %1;").arg(QuoteName(database, name));
}

} // namespace harlock
