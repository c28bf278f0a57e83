/*
 * Checks the installed server kind with its registry keys and name rules, and the process-wide
 * slots of form creators that the class factory answers through. TFakeServerKindScope installs a
 * kind and a factory for the length of a block. Creators registered directly stay until they are
 * unregistered, so a test has to remove its own or later tests will find them. Misusing a slot
 * ends the program; those cases run in the child process of a death test, and what they register
 * there does not reach the parent.
 */
#include "metamodel/servers/ServerKind.h"
#include "tests/support/FakeServerKind.h"
#include "tests/support/ScopedCreator.h"
#include "tests/support/ScopedOverride.h"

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
        // Both getters are null before and after this block, so the scope's destructor has to
        // remove the kind and the factory again.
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
    // The keys nest: the root gains "\Forms", then "\Tools", then the tool's name, so tool 10 ends
    // in "\Forms\Tools\SQLEditor". GetToolSubKey differs in giving a bare name without the path,
    // and an empty string for a number it does not know.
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
    // An empty second argument keeps the template as the name; otherwise "ID" replaces the whole
    // of "NEW_FIELD".
    EXPECT_EQ(kind.MakeNameFromTemplate("NEW_FIELD", ""), "NEW_FIELD");
    EXPECT_EQ(kind.MakeNameFromTemplate("NEW_FIELD", "ID"), "ID");
    // The outer quotes go and a doubled quote inside becomes one; a name without quotes comes back
    // unchanged.
    EXPECT_EQ(kind.UnquoteName("\"a\"\"b\""), "a\"b");
    EXPECT_EQ(kind.UnquoteName("plain"), "plain");
    EXPECT_FALSE(kind.RestrictsShortcuts());
    // Leading blanks are skipped and WITH counts as a select. "selection" is refused because the
    // keyword must be a whole word, not just a prefix.
    EXPECT_TRUE(kind.IsSelectStatement(nullptr, "  WITH q as (select 1 from t) select * from q"));
    EXPECT_FALSE(kind.IsSelectStatement(nullptr, "selection"));
    EXPECT_TRUE(kind.GetWelcomeText(true).contains("Dunmere"));
}

TEST(ServerKindTest, FactoryAnswersThroughInstalledCreators)
{
    TFakeServerKindScope scope;
    IClassFactory* factory = GetClassFactory();
    // With no creator installed the factory answers null, so a caller has to check the result
    // before using it.
    EXPECT_EQ(factory->CreateOptionsDialog(nullptr), nullptr);
    EXPECT_EQ(factory->CreateDatabaseWindow(3, nullptr), nullptr);
    EXPECT_EQ(FindFormCreator("CreateOptionsDialog"), nullptr);

    QObject owner;
    // The creator passes the owner on as parent, so the object made here is deleted together with
    // owner at the end of the test.
    RegisterFormCreator("CreateOptionsDialog", [](QObject* o) {
        auto* made = new QObject(o);
        made->setObjectName("options");
        return made;
    });
    // Database windows have one slot per number: filling slot 3 leaves slot 4 empty, which the
    // later null answer confirms.
    RegisterFormCreator(DatabaseWindowCreatorName(3), [](QObject* o) { return new QObject(o); });
    QObject* dialog = factory->CreateOptionsDialog(&owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "options");
    EXPECT_EQ(dialog->parent(), &owner);
    EXPECT_NE(factory->CreateDatabaseWindow(3, &owner), nullptr);
    EXPECT_EQ(factory->CreateDatabaseWindow(4, &owner), nullptr);

    EXPECT_FALSE(factory->ExecuteWithFoundOption(dialog, TFoundOption{}));
    // True is possible only if both the page index and the name arrive unchanged. Before a runner
    // is set, the same factory method answers false.
    SetFoundOptionRunner([](QObject*, const TFoundOption& option, const QString& name) {
        return option.PageIndex == 2 && name == "db";
    });
    TFoundOption found;
    found.PageIndex = 2;
    EXPECT_TRUE(factory->ExecuteWithFoundOption(dialog, found, "db"));

    // The slots and the runner outlive this test, so they are emptied by hand.
    UnregisterFormCreator("CreateOptionsDialog");
    UnregisterFormCreator(DatabaseWindowCreatorName(3));
    SetFoundOptionRunner(nullptr);
    EXPECT_EQ(factory->CreateOptionsDialog(&owner), nullptr);
}

// The creator slots are the constants of CreatorNames.h: a name that is none, or a slot
// installed twice by start-up, stops the program; start-up names the slots left empty.
TEST(CreatorSlotsDeathTest, UnknownNamesAndSecondInstallsStopTheProgram)
{
    // In this style the child process starts the test program anew and runs this test up to the
    // death statement, so the lines before each EXPECT_DEATH are executed again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(IsCreatorSlot(creators::kDependencyTree));
    EXPECT_TRUE(IsCreatorSlot(DatabaseWindowCreatorName(3)));
    // A slot is known by its text, not by the name of its constant: kDependencyTree holds
    // something other than "DependencyTree". Likewise "DatabaseWindow" is no slot without its
    // number.
    EXPECT_FALSE(IsCreatorSlot(QStringLiteral("DependencyTree")));
    EXPECT_FALSE(IsCreatorSlot(QStringLiteral("DatabaseWindow")));
    EXPECT_DEATH(FindFormCreator(QStringLiteral("NoSuchWindow")),
                 "\"NoSuchWindow\" is no creator slot");
    EXPECT_DEATH(RegisterFormCreator(QStringLiteral("EditTabel"), [](QObject*) { return nullptr; }),
                 "\"EditTabel\" is no creator slot");
    const auto none = [](TObjectRequest&) -> QObject* { return nullptr; };
    // Both installs happen in the child process only, so kEditTable is still empty in this one
    // afterwards.
    EXPECT_DEATH(
        {
            RegisterFormCreator(creators::kEditTable, none);
            RegisterFormCreator(creators::kEditTable, none);
            CheckCreatorSlots();
        },
        "\"EditTable\" was installed 2 times");

    // Installed once, removed and installed again is one install, typed or not.
    RegisterFormCreator(creators::kEditView, none);
    UnregisterFormCreator(creators::kEditView);
    RegisterFormCreator(creators::kEditView, none);
    RegisterFormCreator(creators::kCreateDDLFrame, [](QObject*) { return nullptr; });
    // Returns the names of slots without a creator; kCreateSplash is not filled here and has to be
    // among them.
    const QStringList missing = CheckCreatorSlots();
    EXPECT_FALSE(missing.contains(creators::kEditView));
    EXPECT_FALSE(missing.contains(creators::kCreateDDLFrame));
    EXPECT_TRUE(missing.contains(creators::kCreateSplash));
    UnregisterFormCreator(creators::kEditView);
    UnregisterFormCreator(creators::kCreateDDLFrame);
}

// A typed slot answers its request in place; it is installed and found by name only with
// the request type it is declared with, and a slot that takes the owner alone only as such.
TEST(CreatorSlotsDeathTest, TypedSlotsTakeTheirRequestTypeOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(CreatorRequestType(creators::kCreateSplash), nullptr);
    // A slot that takes the owner alone has a null request type, so the pointer is asserted before
    // it is dereferenced below.
    ASSERT_NE(CreatorRequestType(creators::kEditTable), nullptr);
    // Compares the type_info objects by value, because the language does not promise one address
    // per type.
    EXPECT_TRUE(*CreatorRequestType(creators::kEditTable) == typeid(TObjectRequest));
    EXPECT_TRUE(*CreatorRequestType(creators::kModalSQLBuilder) == typeid(TQueryRequest));

    TObjectRequest request;
    request.Name = QStringLiteral("T1");
    // HasFormCreator can be asked about a typed slot, while FindFormCreator stops the program for
    // one. CallCreator on an empty slot just returns false.
    EXPECT_FALSE(HasFormCreator(creators::kEditTable));
    EXPECT_FALSE(CallCreator(creators::kEditTable, request));
    QObject made;
    // The request is passed by reference and works both ways: "T1" must arrive for Changed to
    // become true, and "T2" must be visible to the caller afterwards.
    RegisterFormCreator(creators::kEditTable, [&made](TObjectRequest& r) -> QObject* {
        r.Changed = r.Name == QLatin1String("T1");
        r.Name = QStringLiteral("T2");
        return &made;
    });
    EXPECT_TRUE(HasFormCreator(creators::kEditTable));
    QObject* answer = nullptr;
    // By name too, as the explorer calls the opener of a kind.
    ASSERT_TRUE(CallCreator(QStringLiteral("EditTable"), request, &answer));
    EXPECT_EQ(answer, &made);
    EXPECT_TRUE(request.Changed);
    EXPECT_EQ(request.Name, QStringLiteral("T2"));

    // The patterns leave room around the type names because type_info may spell them with extra
    // characters.
    EXPECT_DEATH(FindFormCreator(QStringLiteral("EditTable")),
                 "\"EditTable\" takes .*TObjectRequest.*, not the owner alone");
    EXPECT_DEATH(RegisterFormCreator(QStringLiteral("EditTable"), [](QObject*) { return nullptr; }),
                 "\"EditTable\" takes .*TObjectRequest.*, not the owner alone");
    EXPECT_DEATH(
        {
            TQueryRequest query;
            CallCreator(QStringLiteral("EditTable"), query);
        },
        "\"EditTable\" takes .*TObjectRequest.*, not .*TQueryRequest");
    EXPECT_DEATH(
        {
            TObjectRequest object;
            CallCreator(QStringLiteral("CreateSplash"), object);
        },
        "\"CreateSplash\" takes the owner alone, not .*TObjectRequest");
    // The creator refers to the local object made, so it must not stay installed after this test.
    UnregisterFormCreator(creators::kEditTable);
    EXPECT_FALSE(HasFormCreator(creators::kEditTable));
}

// The scoped overrides give back what was there before: the previous creator of a typed
// or an untyped slot, none when none was installed, a hook's previous value, also when
// the scope is left early.
TEST(ScopedOverrideTest, ThePreviousCreatorOrHookComesBack)
{
    using test::TScopedCreator;
    using test::TScopedOverride;
    // Builds a creator that leaves its mark in the request and makes no object. The inner lambda
    // copies name, as a reference would dangle once nameOf has returned.
    const auto nameOf = [](const QString& name) -> std::function<QObject*(TObjectRequest&)> {
        return [name](TObjectRequest& request) -> QObject* {
            request.Name = name;
            return nullptr;
        };
    };
    // CallCreator reports whether a creator ran, not whether it made something: these creators
    // return null and the call still counts as answered. "none" therefore means an empty slot.
    const auto callEditTable = [] {
        TObjectRequest request;
        return CallCreator(creators::kEditTable, request) ? request.Name : QStringLiteral("none");
    };
    {
        // The slot goes from empty to outer to inner, then back to outer and to empty as the
        // scopes end in reverse order.
        const TScopedCreator outer(creators::kEditTable, nameOf(QStringLiteral("outer")));
        {
            const TScopedCreator inner(creators::kEditTable, nameOf(QStringLiteral("inner")));
            EXPECT_EQ(callEditTable(), QStringLiteral("inner"));
        }
        EXPECT_EQ(callEditTable(), QStringLiteral("outer"));
        // The restored creator counts as one install (a second would stop the program).
        EXPECT_FALSE(CheckCreatorSlots().contains(creators::kEditTable));
    }
    EXPECT_EQ(callEditTable(), QStringLiteral("none"));
    {
        // Declared before the scoped creator, so it is destroyed after the creator that refers to
        // it.
        QObject made;
        const TScopedCreator splash(creators::kCreateSplash, [&made](QObject*) { return &made; });
        ASSERT_NE(FindFormCreator(creators::kCreateSplash), nullptr);
        EXPECT_EQ((*FindFormCreator(creators::kCreateSplash))(nullptr), &made);
    }
    EXPECT_EQ(FindFormCreator(creators::kCreateSplash), nullptr);

    std::function<int()> hook = [] { return 1; };
    const auto leaveEarly = [&] {
        // The early return destroys guard, which puts the hook that returns 1 back.
        const TScopedOverride guard(hook, [] { return 2; });
        if (hook() == 2)
            return;
        ADD_FAILURE() << "the override is not in place";
    };
    leaveEarly();
    EXPECT_EQ(hook(), 1);
    {
        // Without a second argument the guard only remembers the current value; the direct
        // assignment that follows is undone all the same.
        const TScopedOverride keep(hook);
        hook = [] { return 3; };
    }
    EXPECT_EQ(hook(), 1);
}
