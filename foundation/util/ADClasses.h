#pragma once

#include "foundation/util/Exception.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace harlock {

// The directory could not be opened (connect, TLS or bind failed).
class EADError : public Exception {
public:
    using Exception::Exception;
};

// One person of the directory.
struct TADUser {
    QString AccountName;
    QString Description;
    QString Name; // the directory's display name
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
};

// Where and how the directory is searched. The defaults ask an Active
// Directory global catalog; an empty URL or base takes the system's LDAP
// defaults (ldap.conf).
struct TADSearchSettings {
    QString Url;    // "ldap://dc.example.com:3268", "ldaps://…", "ldapi://…"
    QString BaseDN; // "dc=example,dc=com"
    // Empty: an anonymous bind.
    QString BindDN;
    QString BindPassword; // held in memory only
    // Upgrade ldap:// connections to TLS before binding (the certificate is
    // checked by the system's LDAP rules). Not used for ldaps:// and ldapi://.
    bool StartTLS = true;
    QString Filter = QStringLiteral("(&(objectCategory=person)(objectClass=user)(givenName=*))");
    QString AccountAttribute = QStringLiteral("samAccountName");
    QString NameAttribute = QStringLiteral("Name");
    QString DescriptionAttribute = QStringLiteral("description");
    int32_t PageSize = 1000;
    int32_t TimeoutSeconds = 30;
};

// Lists the people of a directory, sorted by account name (compared without
// case; the first entry of an account name wins), and tells the workstation's
// computer and domain names.
class TActiveDirectoryClass {
public:
    TActiveDirectoryClass() = default;
    ~TActiveDirectoryClass() { Clear(); }
    TActiveDirectoryClass(const TActiveDirectoryClass&) = delete;
    TActiveDirectoryClass& operator=(const TActiveDirectoryClass&) = delete;

    void Clear();
    // Raises EADError when the directory cannot be opened; true when the search
    // ran to its end, false (with the users found so far) when it failed later.
    bool Search();
    int Count() const { return int(FUsers.size()); }
    // A copy of user index; false outside 0 … Count() − 1.
    bool GetUser(int index, TADUser& user) const;
    QStringList AccountNames() const;

    // The host name, and its DNS (or NIS) domain; empty when unknown.
    static QString GetComputerName();
    static QString GetDomainName();

    TADSearchSettings Settings;

private:
    void AddUser(std::unique_ptr<TADUser> user);
    std::vector<std::unique_ptr<TADUser>> FUsers; // sorted by AccountName
};

} // namespace harlock
