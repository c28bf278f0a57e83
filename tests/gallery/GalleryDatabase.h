#pragma once

// The model of a scratch database on the test server as a registered database, connected.

#include "ibmodel/IBMeta.h"
#include "tests/support/FbTestEnv.h"

#include <memory>

namespace harlock::gallery {

// None when connecting fails.
inline std::unique_ptr<TIFDatabase> ConnectGalleryDatabase(const QString& path, const char* alias)
{
    const test::FbTestEnv& env = test::FbTestEnv::get();
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias(alias);
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->ClearModifications(false);
    return db->Connect() ? std::move(db) : nullptr;
}

} // namespace harlock::gallery
