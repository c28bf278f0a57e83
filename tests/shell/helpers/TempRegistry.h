#pragma once

// A test whose registry store is a fresh file of its own.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock::test {

class TempRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRegistryDir.isValid());
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(FRegistryDir.filePath("registry.sqlite")));
    }
    void TearDown() override
    {
        if (FSavedRegistry.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }

private:
    QTemporaryDir FRegistryDir;
    QByteArray FSavedRegistry;
};

} // namespace harlock::test
