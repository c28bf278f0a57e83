#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace harlock {

class IIBNameRules;
class TIFFieldData;

// Statement kind codes of domain statements.
constexpr int sCreatingDomain = 11;
constexpr int sRenamingDomain = 13;
constexpr int sAlteringDomain = 14;
constexpr int sChangingDomainType = 15;
constexpr int sChangingDomainNotNull = 16;
constexpr int sChangingDomainCollation = 17;
constexpr int sUpdatingDomain = 18;
constexpr int sChangingDomainCharset = 19;

// One statement of a domain alteration. The last ALTER DOMAIN with the default and
// CHECK clauses is queued as a script statement after a blank line; the others are
// handed to the entity controller.
struct TDomainStatement {
    int Kind = 0;
    QString SQL;
    QString ObjectName; // the former name of a rename
    bool ScriptStatement = false;
};

// What a domain alteration is made from: the pending changes and the server's
// abilities.
struct TDomainAlteration {
    QString Name;
    QString FormerName; // not empty: a rename is pending
    TIFFieldData* Type = nullptr;
    bool TypeChanged = false;    // "DT"
    bool SubTypeChanged = false; // "ST"
    bool CharsetChanged = false; // "CSId"
    bool CollationChanged = false;
    int CollateID = -1;
    bool NotNullChanged = false;
    bool NotNull = false;
    bool DefaultChanged = false;
    QString DefaultText; // the stored default clause ("DEFAULT 0"), empty for none
    bool CheckChanged = false;
    QString FormerCheck; // the stored CHECK clause before the first edit (" " for none)
    QString Check;       // the stored CHECK clause now

    // ALTER DOMAIN exists (servers with SQL dialects).
    bool AlterDomainSupported = true;
    bool Firebird3 = false;
    bool Firebird = true;
    int Dialect = 3;
    bool Offline = false;
    int OdsMajor = 11;
};

// The statements of a domain alteration, in order; none without a data type.
QList<TDomainStatement> DomainAlterStatements(const IIBNameRules* database,
                                              const TDomainAlteration& alteration);
// The script text of the statements: each after a line break, the script statement
// after a blank line.
QString DomainScriptText(const QList<TDomainStatement>& statements);

// CREATE DOMAIN with the type definition, default, NOT NULL, CHECK (unless skipped)
// and COLLATE lines.
QString DomainCreateSQL(const IIBNameRules* database, const QString& name,
                        const QString& typeDefinition, const QString& defaultText, bool notNull,
                        const QString& check, const QString& collationName);
// ALTER DOMAIN name ADD CHECK ... (the pass that adds CHECKs after all domains).
QString DomainAddCheckSQL(const IIBNameRules* database, const QString& name, const QString& check);
QString DomainDropSQL(const IIBNameRules* database, const QString& name, bool checkOnly);

} // namespace harlock
