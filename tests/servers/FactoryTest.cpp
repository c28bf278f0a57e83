/*
 * Checks which windows the class factory and the server make from creators registered by name, and
 * which requests answer null or raise. A test registers a creator, asks Factory or Server for the
 * window and recognises the result by its object name and parent. The registry outlives a single
 * test, so the fixture empties the slots it used.
 */
#include "tests/servers/ServersTestSupport.h"

#include "foundation/util/Exception.h"

using namespace harlock;
using namespace harlock::test;

namespace {

struct FactorySlots : ServersTest {
    void TearDown() override
    {
        // A test that registers a creator under a new name must add it here, or later tests would
        // find it. Names that were not registered in this test are passed as well.
        for (const char* name : {"CreateSQLEditor", "CreateServerOptionsForm", "CreateToolWindow",
                                 "CreateExplorerWindow", "CreateObjectsComparer"})
            UnregisterFormCreator(name);
        ServersTest::TearDown();
    }
    // A creator that makes a named object owned by the owner.
    static TFormCreator Maker(const char* name)
    {
        // Only the pointer is captured, so name must outlive the creator; the tests pass string
        // literals.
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
    // These two creators are registered on purpose: the factory must answer null for both windows
    // even so.
    RegisterFormCreator("CreateServerOptionsForm", Maker("options"));
    RegisterFormCreator("CreateToolWindow", Maker("tool"));
    EXPECT_EQ(Factory.CreateServerOptionsForm(&owner), nullptr);
    EXPECT_EQ(Factory.CreateToolWindow(&owner), nullptr);
    EXPECT_EQ(Factory.Reserved38(), nullptr);
    EXPECT_EQ(Factory.Reserved40(), nullptr);
    // From here on the answer is null because no creator is registered for the window.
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
    // Tool code 3 leads to the same creator as CreateSQLEditor.
    QObject* byKind = Factory.CreateDatabaseWindow(3, &owner);
    ASSERT_NE(byKind, nullptr);
    EXPECT_EQ(byKind->objectName(), "editor");
    // Only the low seven bits of a tool code count.
    QObject* byHighCode = Factory.CreateDatabaseWindow(128 + 3, &owner);
    ASSERT_NE(byHighCode, nullptr);
    EXPECT_EQ(byHighCode->objectName(), "editor");
    // The to-do window stays disabled while it has no creator.
    EXPECT_EQ(Factory.CreateDatabaseWindow(5, &owner), nullptr);
    // Codes outside the known tools raise, unlike code 5, which is known but has no creator.
    EXPECT_THROW(Factory.CreateDatabaseWindow(0, &owner), Exception);
    EXPECT_THROW(Factory.CreateDatabaseWindow(7, &owner), Exception);
    // Code 129 has the same low seven bits as 1 (129 - 128 = 1) and so the same class. Code 0
    // gives an empty name here, although asking for its window raises.
    const struct {
        int32_t Code;
        const char* Class;
    } classes[] = {{0, ""}, {1, "harlock::TfmBasePrintMetadata"}, {129, "harlock::TfmBasePrintMetadata"},
                   {4, "harlock::TfmBaseSQLScript"}, {5, "harlock::TfmToDo"}, {6, "harlock::TfmBaseVDBD"}};
    for (const auto& c : classes)
        EXPECT_EQ(GetToolWindowClass(c.Code).toStdString(), c.Class) << c.Code;
    EXPECT_THROW(GetToolWindowClass(7), Exception);

    RegisterFormCreator("CreateObjectsComparer", Maker("comparer"));
    // This call takes no owner, so the object has no parent and the caller must delete it.
    std::unique_ptr<QObject> comparer(Factory.CreateObjectsComparer());
    ASSERT_NE(comparer, nullptr);
    EXPECT_EQ(comparer->parent(), nullptr);

    RegisterFormCreator("CreateExplorerWindow", Maker("explorer"));
    QObject* explorer = Server.CreateExplorerWindow(&owner);
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(explorer->objectName(), "explorer");
}
