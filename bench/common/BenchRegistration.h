#pragma once

// The database model of a "host:/path" connection named on the command line;
// the login comes from ISC_USER and ISC_PASSWORD.
#include "ibmodel/IBMeta.h"

#include <QString>

#include <memory>
#include <stdexcept>

namespace harlock::bench {

// Fills a registration (one of a repository, say) with the connection and the login.
inline void describeRegistration(TIFDatabase* db, const QString& connection)
{
    const qsizetype colon = connection.indexOf(QLatin1Char(':'));
    db->SetHost(connection.left(colon).toUtf8());
    db->SetName(connection.mid(colon + 1).toUtf8());
    db->SetLogin(qEnvironmentVariable("ISC_USER").toUtf8());
    db->SetPassword(qEnvironmentVariable("ISC_PASSWORD").toUtf8());
    db->SetCharSet("UTF8");
}

inline std::unique_ptr<TIFDatabase> registration(const QString& connection)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    describeRegistration(db.get(), connection);
    return db;
}

// The registration, aliased "Bench" and connected; throws when it cannot connect.
inline std::unique_ptr<TIFDatabase> connectedRegistration(const QString& connection)
{
    std::unique_ptr<TIFDatabase> db = registration(connection);
    db->SetAlias("Bench");
    db->ClearModifications(false);
    if (!db->Connect())
        throw std::runtime_error("cannot connect");
    return db;
}

} // namespace harlock::bench
