#include "foundation/util/ADClasses.h"

#include "platform/OnDemandLibrary.h"

#include <QHostInfo>
#include <QSysInfo>

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include <lber.h>
#include <ldap.h>

namespace harlock {

namespace {

// The entries of libldap (and of liblber, which it loads) the search calls.
#define HARLOCK_LDAP_ENTRIES(X)                                                                    \
    X(ldap_initialize)                                                                             \
    X(ldap_set_option)                                                                             \
    X(ldap_get_option)                                                                             \
    X(ldap_start_tls_s)                                                                            \
    X(ldap_sasl_bind_s)                                                                            \
    X(ldap_unbind_ext_s)                                                                           \
    X(ldap_err2string)                                                                             \
    X(ldap_memfree)                                                                                \
    X(ldap_create_page_control)                                                                    \
    X(ldap_parse_pageresponse_control)                                                             \
    X(ldap_search_ext_s)                                                                           \
    X(ldap_parse_result)                                                                           \
    X(ldap_first_entry)                                                                            \
    X(ldap_next_entry)                                                                             \
    X(ldap_get_values_len)                                                                         \
    X(ldap_value_free_len)                                                                         \
    X(ldap_msgfree)                                                                                \
    X(ldap_control_find)                                                                           \
    X(ldap_control_free)                                                                           \
    X(ldap_controls_free)                                                                          \
    X(ber_bvdup)                                                                                   \
    X(ber_bvfree)                                                                                  \
    X(ber_memfree)

struct TLdapEntries {
    HARLOCK_LDAP_ENTRIES(HARLOCK_ON_DEMAND_POINTER)
    QString Error;
};

// libldap, opened on the first search: linked to the program, it and what it loads (TLS, SASL)
// were loaded and bound at every start.
const TLdapEntries& LdapEntries()
{
    return BindOnDemand<TLdapEntries>(HARLOCK_LDAP_LIBRARY,
                                      [](TOnDemandLibrary& library, TLdapEntries& e) {
                                          HARLOCK_LDAP_ENTRIES(HARLOCK_ON_DEMAND_BIND)
                                      });
}

// The entries; raises EADError when the library is not there.
const TLdapEntries& Ldap()
{
    const TLdapEntries& entries = LdapEntries();
    if (!entries.Error.isEmpty())
        throw EADError(QStringLiteral("Cannot open the directory: %1").arg(entries.Error));
    return entries;
}

struct LdapHandle {
    LDAP* ld = nullptr;
    ~LdapHandle()
    {
        if (ld)
            LdapEntries().ldap_unbind_ext_s(ld, nullptr, nullptr);
    }
};

struct LdapMessage {
    LDAPMessage* msg = nullptr;
    ~LdapMessage()
    {
        if (msg)
            LdapEntries().ldap_msgfree(msg);
    }
};

struct LdapControls {
    LDAPControl** list = nullptr;
    ~LdapControls()
    {
        if (list)
            LdapEntries().ldap_controls_free(list);
    }
};

QString ldapError(const char* what, int rc)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromUtf8(LdapEntries().ldap_err2string(rc)));
}

// The first value of an attribute, empty when absent.
bool firstValue(LDAP* ld, LDAPMessage* entry, const QByteArray& attribute, QString& value)
{
    struct berval** values = LdapEntries().ldap_get_values_len(ld, entry, attribute.constData());
    if (!values)
        return false;
    const bool found = values[0] != nullptr;
    if (found)
        value = QString::fromUtf8(values[0]->bv_val, qsizetype(values[0]->bv_len));
    LdapEntries().ldap_value_free_len(values);
    return found;
}

} // namespace

void TActiveDirectoryClass::Clear()
{
    FUsers.clear();
}

bool TActiveDirectoryClass::GetUser(int index, TADUser& user) const
{
    if (index < 0 || index >= Count())
        return false;
    user = *FUsers[size_t(index)];
    return true;
}

QStringList TActiveDirectoryClass::AccountNames() const
{
    QStringList names;
    for (const auto& u : FUsers)
        names << u->AccountName;
    return names;
}

void TActiveDirectoryClass::AddUser(std::unique_ptr<TADUser> user)
{
    auto less = [](const std::unique_ptr<TADUser>& a, const QString& name) {
        return a->AccountName.compare(name, Qt::CaseInsensitive) < 0;
    };
    auto at = std::lower_bound(FUsers.begin(), FUsers.end(), user->AccountName, less);
    if (at != FUsers.end() &&
        (*at)->AccountName.compare(user->AccountName, Qt::CaseInsensitive) == 0)
        return; // a sorted list keeps one entry per name
    FUsers.insert(at, std::move(user));
}

bool TActiveDirectoryClass::Search()
{
    Clear();
    const TADSearchSettings& s = Settings;
    const TLdapEntries& ldap = Ldap();

    // Opening the directory: failures raise.
    LdapHandle h;
    const QByteArray url = s.Url.toUtf8();
    int rc = ldap.ldap_initialize(&h.ld, url.isEmpty() ? nullptr : url.constData());
    if (rc != LDAP_SUCCESS || !h.ld)
        throw EADError(ldapError("Cannot open the directory", rc));
    int version = LDAP_VERSION3;
    ldap.ldap_set_option(h.ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap.ldap_set_option(h.ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    struct timeval timeout {
        s.TimeoutSeconds, 0
    };
    ldap.ldap_set_option(h.ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    const bool plain = !url.startsWith("ldaps:") && !url.startsWith("ldapi:");
    if (s.StartTLS && plain) {
        rc = ldap.ldap_start_tls_s(h.ld, nullptr, nullptr);
        if (rc != LDAP_SUCCESS)
            throw EADError(ldapError("Cannot start TLS", rc));
    }
    const QByteArray bindDN = s.BindDN.toUtf8();
    QByteArray password = s.BindPassword.toUtf8();
    struct berval cred {
        ber_len_t(password.size()), password.data()
    };
    rc = ldap.ldap_sasl_bind_s(h.ld, bindDN.isEmpty() ? nullptr : bindDN.constData(),
                               LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, nullptr);
    password.fill('\0');
    if (rc != LDAP_SUCCESS)
        throw EADError(ldapError("Cannot log in to the directory", rc));

    QByteArray base = s.BaseDN.toUtf8();
    if (base.isEmpty()) {
        char* defBase = nullptr;
        if (ldap.ldap_get_option(h.ld, LDAP_OPT_DEFBASE, &defBase) == LDAP_OPT_SUCCESS && defBase) {
            base = defBase;
            ldap.ldap_memfree(defBase);
        }
    }
    const QByteArray filter = s.Filter.toUtf8();
    const QByteArray accountAttr = s.AccountAttribute.toUtf8();
    const QByteArray nameAttr = s.NameAttribute.toUtf8();
    const QByteArray descrAttr = s.DescriptionAttribute.toUtf8();
    char* attrs[] = {const_cast<char*>(nameAttr.constData()),
                     const_cast<char*>(accountAttr.constData()),
                     const_cast<char*>(descrAttr.constData()), nullptr};

    // The search, page by page; failures from here end it quietly.
    struct berval* cookie = nullptr;
    bool ok = true;
    for (;;) {
        LDAPControl* pageControl = nullptr;
        if (s.PageSize > 0 && ldap.ldap_create_page_control(h.ld, ber_int_t(s.PageSize), cookie, 0,
                                                            &pageControl) != LDAP_SUCCESS) {
            ok = false;
            break;
        }
        LDAPControl* serverControls[] = {pageControl, nullptr};
        LdapMessage result;
        rc = ldap.ldap_search_ext_s(h.ld, base.isEmpty() ? nullptr : base.constData(),
                                    LDAP_SCOPE_SUBTREE, filter.constData(), attrs, 0,
                                    pageControl ? serverControls : nullptr, nullptr, &timeout,
                                    LDAP_NO_LIMIT, &result.msg);
        if (pageControl)
            ldap.ldap_control_free(pageControl);
        if (rc != LDAP_SUCCESS && rc != LDAP_SIZELIMIT_EXCEEDED) {
            ok = false;
            break;
        }
        for (LDAPMessage* e = ldap.ldap_first_entry(h.ld, result.msg); e;
             e = ldap.ldap_next_entry(h.ld, e)) {
            auto user = std::make_unique<TADUser>();
            if (!firstValue(h.ld, e, accountAttr, user->AccountName) || user->AccountName.isEmpty())
                continue;
            firstValue(h.ld, e, nameAttr, user->Name);
            firstValue(h.ld, e, descrAttr, user->Description);
            AddUser(std::move(user));
        }
        if (cookie) {
            ldap.ber_bvfree(cookie);
            cookie = nullptr;
        }
        if (s.PageSize <= 0)
            break;
        int errcode = 0;
        LdapControls returned;
        if (ldap.ldap_parse_result(h.ld, result.msg, &errcode, nullptr, nullptr, nullptr,
                                   &returned.list, 0) != LDAP_SUCCESS) {
            ok = false;
            break;
        }
        LDAPControl* response = returned.list ? ldap.ldap_control_find(LDAP_CONTROL_PAGEDRESULTS,
                                                                       returned.list, nullptr)
                                              : nullptr;
        if (!response)
            break; // the server does not page: everything came at once
        ber_int_t estimate = 0;
        struct berval next {
            0, nullptr
        };
        if (ldap.ldap_parse_pageresponse_control(h.ld, response, &estimate, &next) !=
            LDAP_SUCCESS) {
            ok = false;
            break;
        }
        if (next.bv_len == 0) {
            ldap.ber_memfree(next.bv_val);
            break;
        }
        cookie = ldap.ber_bvdup(&next);
        ldap.ber_memfree(next.bv_val);
    }
    if (cookie)
        ldap.ber_bvfree(cookie);
    return ok;
}

QString TActiveDirectoryClass::GetComputerName()
{
    QString host = QSysInfo::machineHostName();
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    if (dot > 0)
        host.truncate(dot);
    return host;
}

QString TActiveDirectoryClass::GetDomainName()
{
    QString domain = QHostInfo::localDomainName();
    if (domain.isEmpty()) {
        const QString host = QSysInfo::machineHostName();
        const qsizetype dot = host.indexOf(QLatin1Char('.'));
        if (dot > 0)
            domain = host.mid(dot + 1);
    }
    if (domain.isEmpty()) {
        char nis[256] = {};
        if (::getdomainname(nis, sizeof(nis) - 1) == 0 && std::strcmp(nis, "(none)") != 0)
            domain = QString::fromLocal8Bit(nis);
    }
    return domain;
}

} // namespace harlock
