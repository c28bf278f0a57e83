#pragma once

#include "foundation/util/CommonClasses.h"
#include "platform/Registry.h"
#include "settings/IBOptions.h"
#include "settings/SettingsRoutines.h"
#include "tests/support/FakeServerKind.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harlock::test {

// A private registry store, en_US formats and the program's server kind.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath("registry.sqlite").toLocal8Bit());
        SetSettingsRegistryBranch(Branch());
        PinSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        FScope.Kind.EditableKinds = {1, 2, 4, 8, 9, 30, 33, 38, 39, 42, 48, 51, 77, 87, 118};
        FScope.Kind.ReplaceOwnerName = true;
    }
    void TearDown() override { UnpinSystemLocale(); }

    static QString Branch() { return QStringLiteral("\\Software\\Tolv\\Fenwold4"); }
    std::unique_ptr<TIBAppSettings> NewSettings()
    {
        std::unique_ptr<TIBAppSettings> settings(NewAppSettings());
        settings->ProgramFileVersion = QStringLiteral("5.5.3.52046");
        return settings;
    }

    QTemporaryDir FDir;
    TFakeServerKindScope FScope;
};

// The registry tree below key as text: keys in enumeration order, each value
// as "name = TYPE data"; machine-dependent values are masked.
QString DumpRegistryTree(const QString& key);

// Changes every published scalar of the object tree (collections excepted)
// to another valid value.
void ChangeEveryOption(QObject* object);
// The published scalars of the object tree as "path = value" lines.
QStringList PublishedValues(const QObject* object, const QString& path = QString());
// The lines that differ between two lists ("" when equal), for messages.
std::string DiffLines(const QStringList& actual, const QStringList& expected);

} // namespace harlock::test
