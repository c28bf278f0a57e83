#pragma once

// The database model of a "host:/path" connection named on the command line;
// the login comes from ISC_USER and ISC_PASSWORD.
#include "ibmodel/IBMeta.h"

#include <QString>

#include <memory>
#include <stdexcept>

namespace harlock::bench {

inline std::unique_ptr<TIFDatabase> registration(const QString& connection)
{
    const qsizetype colon = connection.indexOf(QLatin1Char(':'));
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(connection.left(colon).toUtf8());
    db->SetName(connection.mid(colon + 1).toUtf8());
    db->SetLogin(qEnvironmentVariable("ISC_USER").toUtf8());
    db->SetPassword(qEnvironmentVariable("ISC_PASSWORD").toUtf8());
    db->SetCharSet("UTF8");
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
