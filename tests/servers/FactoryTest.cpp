#include "tests/servers/ServersTestSupport.h"

#include "foundation/util/Exception.h"

using namespace harlock;
using namespace harlock::test;

namespace {

struct FactorySlots : ServersTest {
    void TearDown() override
    {
        for (const char* name : {"CreateSQLEditor", "CreateServerOptionsForm", "CreateToolWindow",
                                 "CreateExplorerWindow", "CreateObjectsComparer"})
            UnregisterFormCreator(name);
        ServersTest::TearDown();
    }
    // A creator that makes a named object owned by the owner.
    static TFormCreator Maker(const char* name)
    {
        return [name](QObject* owner) {
            auto* object = new QObject(owner);
            object->setObjectName(name);
            return object;
        };
    }
};

} // namespace

TEST_F(FactorySlots, AbsentWindowsAnswerNothing)
{
    QObject owner;
    RegisterFormCreator("CreateServerOptionsForm", Maker("options"));
    RegisterFormCreator("CreateToolWindow", Maker("tool"));
    EXPECT_EQ(Factory.CreateServerOptionsForm(&owner), nullptr);
    EXPECT_EQ(Factory.CreateToolWindow(&owner), nullptr);
    EXPECT_EQ(Factory.Reserved38(), nullptr);
    EXPECT_EQ(Factory.Reserved40(), nullptr);
    EXPECT_EQ(Factory.CreateSQLEditor(&owner), nullptr);
    EXPECT_EQ(Factory.CreateRegDBWizard(&owner), nullptr);
    EXPECT_EQ(Factory.CreateDatabaseWindow(3, &owner), nullptr);
    EXPECT_EQ(Server.CreateExplorerWindow(&owner), nullptr);
    EXPECT_EQ(GetClassFactory(), &Factory);
    EXPECT_EQ(GetBaseServer(), &Server);
}

TEST_F(FactorySlots, RegisteredCreatorsMakeTheWindows)
{
    QObject owner;
    RegisterFormCreator("CreateSQLEditor", Maker("editor"));
    QObject* editor = Factory.CreateSQLEditor(&owner);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), "editor");
    EXPECT_EQ(editor->parent(), &owner);
    QObject* byKind = Factory.CreateDatabaseWindow(3, &owner);
    ASSERT_NE(byKind, nullptr);
    EXPECT_EQ(byKind->objectName(), "editor");
    EXPECT_THROW(Factory.CreateDatabaseWindow(5, &owner), Exception);
    EXPECT_THROW(Factory.CreateDatabaseWindow(7, &owner), Exception);

    RegisterFormCreator("CreateObjectsComparer", Maker("comparer"));
    std::unique_ptr<QObject> comparer(Factory.CreateObjectsComparer());
    ASSERT_NE(comparer, nullptr);
    EXPECT_EQ(comparer->parent(), nullptr);

    RegisterFormCreator("CreateExplorerWindow", Maker("explorer"));
    QObject* explorer = Server.CreateExplorerWindow(&owner);
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(explorer->objectName(), "explorer");
}
