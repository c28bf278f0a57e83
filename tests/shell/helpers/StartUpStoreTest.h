#pragma once

#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"
#include "tests/shell/helpers/StartUpFixture.h"
#include "tests/shell/helpers/TempRegistry.h"

#include <QRandomGenerator>

#include <memory>

namespace harlock::test {

// A fresh store, the server-kind double and the settings object; a base name of its own
// so that parallel runs do not meet.
class StartUpStoreTest : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        FKind = std::make_unique<TStartUpKindScope>();
        CreateAppSettings();
        BaseName = QStringLiteral("StartUpTest%1").arg(QRandomGenerator::global()->generate());
        SetProgramBaseName(BaseName);
    }
    void TearDown() override
    {
        FreeAppSettings();
        SetProgramBaseName({});
        FKind.reset();
        TempRegistryTest::TearDown();
    }

    QString BaseName;
    std::unique_ptr<TStartUpKindScope> FKind;
};

} // namespace harlock::test
