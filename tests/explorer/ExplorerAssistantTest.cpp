#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerAssistant.h"

using namespace harlock;
using namespace harlock::test;

namespace {

using ExplorerAssistantTest = ExplorerTest;

TEST_F(ExplorerAssistantTest, TheDetailOptionsChooseTheDisplayOfEachKind)
{
    struct Case {
        int32_t kind;
        int32_t nodeClass;
        bool connected;
        bool erroneous;
        TAssistantSettings settings;
        TAssistantMode mode;
    };
    auto with = [](auto set) {
        TAssistantSettings s;
        set(s);
        return s;
    };
    const TAssistantSettings none;
    const TAssistantSettings errors = with([](TAssistantSettings& s) { s.ShowErrors = true; });
    const Case cases[] = {
        {2, 4, true, false, none, amList},
        {2, 4, true, false, with([](TAssistantSettings& s) { s.Table = 4; }), amDescription},
        {2, 4, true, false, with([](TAssistantSettings& s) { s.Table = 5; }), amDDL},
        {2, 4, false, false, none, amClear},        // not connected: empty, never an error
        {3, 4, true, false, with([](TAssistantSettings& s) { s.UDF = 5; }), amDDL},
        {26, 4, true, true, errors, amError},
        {26, 4, true, true, none, amList},          // errors not shown
        {26, 4, true, false, errors, amList},
        {28, 4, true, true, errors, amError},
        {28, 4, true, false, with([](TAssistantSettings& s) { s.View = 4; }), amDescription},
        {59, 4, true, false, none, amList},
        {59, 4, true, false, with([](TAssistantSettings& s) { s.Generator = 1; }), amDDL},
        {87, 4, true, false, none, amList},
        {87, 4, true, false, with([](TAssistantSettings& s) { s.Exception = 1; }), amDescription},
        {87, 4, true, false, with([](TAssistantSettings& s) { s.Exception = 2; }), amDDL},
        {64, 4, true, false, none, amDDL},          // a domain: ObjDetails
        {64, 4, true, false, with([](TAssistantSettings& s) { s.Obj = 1; }), amDescription},
        {64, 4, true, true, errors, amError},
        {10, 4, true, false, none, amUserInfo},
        {4, 8, true, false, none, amDescription},   // a column
        {5, 8, true, false, none, amDDL},
        {5, 8, true, false, with([](TAssistantSettings& s) { s.Obj = 1; }), amDescription},
        {2, 1, true, false, none, amClear},
        {2, 9, true, false, none, amClear},
        {36, 3, true, false, none, amList},         // a folder lists its children
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " class " << c.nodeClass);
        EXPECT_EQ(ChooseAssistantMode(c.kind, c.nodeClass, c.connected, c.erroneous, c.settings), c.mode);
    }
}

TEST_F(ExplorerAssistantTest, ColumnsFollowTheKindAndItsSetting)
{
    auto table = [](int value) {
        TAssistantSettings s;
        s.Table = value;
        return AssistantColumns(2, s);
    };
    EXPECT_EQ(table(0), QStringList({"Field", "Type"}));
    EXPECT_EQ(table(10), QStringList({"Unique", "Fields"}));
    EXPECT_EQ(table(9), QStringList({"Primary Key", "Fields"}));
    // Tables always have two columns, captioned only for the listed details.
    EXPECT_EQ(table(3), QStringList({"", ""}));
    TAssistantSettings s;
    EXPECT_EQ(AssistantColumns(26, s), QStringList({"Parameters", "Type"}));
    EXPECT_EQ(AssistantColumns(59, s), QStringList({"Value"}));
    EXPECT_EQ(AssistantColumns(87, s), QStringList({"Text"}));
    EXPECT_EQ(AssistantColumns(3, s), QStringList({"Arguments"}));
    s.View = 7;
    EXPECT_EQ(AssistantColumns(28, s), QStringList({"Trigger", "Activity"}));
    s.Generator = 1;
    EXPECT_EQ(AssistantColumns(59, s), QStringList());
}

} // namespace
