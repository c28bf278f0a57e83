#pragma once

#include "metamodel/servers/TolvServerIdent.h"

#include <QByteArray>
#include <QString>

namespace harlock {

// What the name rules read of a registered database. TIFDatabase implements it.
class IIBNameRules {
public:
    virtual ~IIBNameRules() = default;
    virtual bool QuoteReserved() const = 0;
    virtual int SQLDialect() const = 0;
    virtual bool SupportsDialects() const = 0;
    virtual int ServerKind() const = 0;
};

// Plain settings for callers without a database object (tests, tools).
struct TIBNameRules : IIBNameRules {
    bool FQuoteReserved = true;
    int FSQLDialect = 3;
    bool FSupportsDialects = true;
    int FServerKind = skFirebird;
    bool QuoteReserved() const override { return FQuoteReserved; }
    int SQLDialect() const override { return FSQLDialect; }
    bool SupportsDialects() const override { return FSupportsDialects; }
    int ServerKind() const override { return FServerKind; }
};

// Whether dialect-3 rules apply to the database.
bool UsesDialect3Rules(const IIBNameRules& database);

// The form of a stored name to write into SQL for the database. Without a
// database: dialect-3 rules with reserved words always quoted. The name is taken as
// stored: quotes in it are part of it and are doubled inside the quoted form.
QByteArray QuoteName(const IIBNameRules* database, const QByteArray& name);
QString QuoteName(const IIBNameRules* database, const QString& name);
// The name is a keyword for the database's server kind and dialect (dialect 3,
// Firebird without a database).
bool IsReservedWord(const QByteArray& name, const IIBNameRules* database);
bool IsReservedWord(const QString& name, const IIBNameRules* database);
// The quoting of a name a user typed: a quoted name is dequoted first.
QByteArray NormalizeName(const QByteArray& name, bool quoteReserved, bool dialect1,
                         bool isReserved);
QString NormalizeName(const QString& name, bool quoteReserved, bool dialect1, bool isReserved);
// At least 3 characters, the first and the last a double quote.
bool IsQuotedName(const QByteArray& name);
bool IsQuotedName(const QString& name);
// Removes the enclosing double quotes of a name that starts with one (doubled
// quotes inside become one); other texts unchanged.
QByteArray DequoteName(const QByteArray& name);
QString DequoteName(const QString& name);
// Hook forms for the data-access layer.
QString QuoteNameForDialect(int dialect, const QString& name, bool firebird);
QString NormalizeNameCase(int dialect, const QString& name);
// The stored name of an identifier token.
QString TokenToObjectName(const QString& token);
// Splits "REL.FIELD" (either part may be quoted) at its point.
void SplitRelationFieldName(const QString& text, QString& relationName, QString& fieldName);
// The name starts with a prefix the server keeps for its own objects: "RDB$", "MON$",
// "SEC$" or "TMP$" (InterBase). Any case by default, for names as typed; stored names are
// compared case-sensitively, since a quoted "rdb$x" is a user's object.
bool IsSystemObjectName(const QByteArray& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
bool IsSystemObjectName(const QString& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// The name the server gives a column's or parameter's own domain (RDB$ and digits).
bool IsImplicitDomainName(const QString& name);
// A name the server reserves for its own objects: "RDB$" in capitals.
bool IsServerDomainName(const QString& name);

// The body of a single-quoted SQL string: single quotes doubled.
QString EscapeSqlString(const QString& text);
QString EscapeSqlString(const QByteArray& text);
// The text as a single-quoted SQL string literal.
QString SqlStringLiteral(const QString& text);
QString SqlStringLiteral(const QByteArray& text);

// Installs the quoting and name-case rules into the data-access layer's hooks.
void InstallNameHooks();

} // namespace harlock
