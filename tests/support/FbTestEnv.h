#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace harlock::test {

// The live Firebird server the test command started, as its environment tells.
// HARLOCK_TEST_FB_HOST, ISC_USER and ISC_PASSWORD name the server and login;
// HARLOCK_TEST_FB_SCRATCH is a folder the server can write.
struct FbTestEnv {
    QString host;
    QString user;
    QString password;
    QString scratchDir;

    static const FbTestEnv& get();
    bool available() const { return !host.isEmpty() && !user.isEmpty(); }
    // A fresh file path in the scratch folder, unique in this run; a file made there is
    // removed when the test program ends.
    QString newDatabasePath(const QString& stem) const;
    // "host:path" for the server.
    QString remote(const QString& path) const { return host + QLatin1Char(':') + path; }
};

} // namespace harlock::test

// Skips the test, saying why, when the test command did not provide a server.
#define HARLOCK_REQUIRE_FB_SERVER()                                                                \
    do {                                                                                           \
        if (!::harlock::test::FbTestEnv::get().available())                                        \
            GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server"; \
    } while (0)
