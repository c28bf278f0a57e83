#include "metamodel/servers/ServerKind.h"
#include "tests/support/FakeServerKind.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::TFakeServerKindScope;

TEST(ServerKindTest, NothingInstalledUntilStartUp)
{
    EXPECT_EQ(GetServerKind(), nullptr);
    EXPECT_EQ(GetClassFactory(), nullptr);
    {
        TFakeServerKindScope scope;
        EXPECT_EQ(GetServerKind(), &scope.Kind);
        EXPECT_EQ(GetClassFactory(), &scope.Factory);
    }
    EXPECT_EQ(GetServerKind(), nullptr);
}

TEST(ServerKindTest, RegistryKeysFollowTheRoot)
{
    TFakeServerKindScope scope;
    const IServerKind& kind = *GetServerKind();
    const struct {
        QString actual;
        const char* expected;
    } rows[] = {
        {kind.GetRegistryRoot(), "\\Software\\Tolv\\Fenwold4"},
        {kind.GetFormsKey(), "\\Software\\Tolv\\Fenwold4\\Forms"},
        {kind.GetDBFormsKey(), "\\Software\\Tolv\\Fenwold4\\Forms\\DBForms"},
        {kind.GetToolsKey(), "\\Software\\Tolv\\Fenwold4\\Forms\\Tools"},
        {kind.GetCommonBarsKey(), "\\Software\\Tolv\\Fenwold4\\Forms\\CommonBars"},
        {kind.GetToolKey(10), "\\Software\\Tolv\\Fenwold4\\Forms\\Tools\\SQLEditor"},
        {kind.GetToolSubKey(1001), "Grid"},
        {kind.GetToolSubKey(9999), ""},
        {kind.GetMRUKey(), "\\Software\\Tolv\\Fenwold4\\MRU"},
        {kind.GetKeyMappingKey(), "\\Software\\Tolv\\Fenwold4\\KeyMapping"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.actual, QString::fromLatin1(row.expected));
}

TEST(ServerKindTest, BaseAnswers)
{
    TFakeServerKindScope scope;
    const IServerKind& kind = scope.Kind;
    EXPECT_EQ(kind.MakeNameFromTemplate("NEW_FIELD", ""), "NEW_FIELD");
    EXPECT_EQ(kind.MakeNameFromTemplate("NEW_FIELD", "ID"), "ID");
    EXPECT_EQ(kind.UnquoteName("\"a\"\"b\""), "a\"b");
    EXPECT_EQ(kind.UnquoteName("plain"), "plain");
    EXPECT_FALSE(kind.RestrictsShortcuts());
    EXPECT_TRUE(kind.IsSelectStatement(nullptr, "  WITH q as (select 1 from t) select * from q"));
    EXPECT_FALSE(kind.IsSelectStatement(nullptr, "selection"));
    EXPECT_TRUE(kind.GetWelcomeText(true).contains("Dunmere"));
}

TEST(ServerKindTest, FactoryAnswersThroughInstalledCreators)
{
    TFakeServerKindScope scope;
    IClassFactory* factory = GetClassFactory();
    EXPECT_EQ(factory->CreateOptionsDialog(nullptr), nullptr);
    EXPECT_EQ(factory->CreateDatabaseWindow(3, nullptr), nullptr);
    EXPECT_EQ(FindFormCreator("CreateOptionsDialog"), nullptr);

    QObject owner;
    RegisterFormCreator("CreateOptionsDialog", [](QObject* o) {
        auto* made = new QObject(o);
        made->setObjectName("options");
        return made;
    });
    RegisterFormCreator(DatabaseWindowCreatorName(3), [](QObject* o) { return new QObject(o); });
    QObject* dialog = factory->CreateOptionsDialog(&owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "options");
    EXPECT_EQ(dialog->parent(), &owner);
    EXPECT_NE(factory->CreateDatabaseWindow(3, &owner), nullptr);
    EXPECT_EQ(factory->CreateDatabaseWindow(4, &owner), nullptr);

    EXPECT_FALSE(factory->ExecuteWithFoundOption(dialog, TFoundOption{}));
    SetFoundOptionRunner([](QObject*, const TFoundOption& option, const QString& name) {
        return option.PageIndex == 2 && name == "db";
    });
    TFoundOption found;
    found.PageIndex = 2;
    EXPECT_TRUE(factory->ExecuteWithFoundOption(dialog, found, "db"));

    UnregisterFormCreator("CreateOptionsDialog");
    UnregisterFormCreator(DatabaseWindowCreatorName(3));
    SetFoundOptionRunner(nullptr);
    EXPECT_EQ(factory->CreateOptionsDialog(&owner), nullptr);
}

// The creator slots are the constants of CreatorNames.h: a name that is none, or a slot
// installed twice by start-up, stops the program; start-up names the slots left empty.
TEST(CreatorSlotsDeathTest, UnknownNamesAndSecondInstallsStopTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(IsCreatorSlot(creators::kDependencyTree));
    EXPECT_TRUE(IsCreatorSlot(DatabaseWindowCreatorName(3)));
    EXPECT_FALSE(IsCreatorSlot(QStringLiteral("DependencyTree")));
    EXPECT_FALSE(IsCreatorSlot(QStringLiteral("DatabaseWindow")));
    EXPECT_DEATH(FindFormCreator(QStringLiteral("NoSuchWindow")),
                 "\"NoSuchWindow\" is no creator slot");
    EXPECT_DEATH(RegisterFormCreator(QStringLiteral("EditTabel"), [](QObject*) { return nullptr; }),
                 "\"EditTabel\" is no creator slot");
    EXPECT_DEATH(
        {
            RegisterFormCreator(creators::kEditTable, [](QObject*) { return nullptr; });
            RegisterFormCreator(creators::kEditTable, [](QObject*) { return nullptr; });
            CheckCreatorSlots();
        },
        "\"EditTable\" was installed 2 times");

    // Installed once, removed and installed again is one install.
    RegisterFormCreator(creators::kEditView, [](QObject*) { return nullptr; });
    UnregisterFormCreator(creators::kEditView);
    RegisterFormCreator(creators::kEditView, [](QObject*) { return nullptr; });
    const QStringList missing = CheckCreatorSlots();
    EXPECT_FALSE(missing.contains(creators::kEditView));
    EXPECT_TRUE(missing.contains(creators::kDependencyTree));
    UnregisterFormCreator(creators::kEditView);
}
