/*
 * Checks how the explorer's assistant picks what to show for a node: the display mode, the column
 * captions, the commands that change the detail settings, and the rows for a host's user. The mode
 * and column tests call plain functions with hand-made settings and need no window. The command
 * test builds a real explorer and goes through its actions, so it also covers the path from a menu
 * choice to the stored option and back to the check marks.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerAssistant.h"
#include "ibmodel/IBHostMeta.h"

#include <QAction>
#include <QMenu>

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
    // Starts from default settings and lets the row change one field, so each row shows just the
    // setting that matters to it.
    auto with = [](auto set) {
        TAssistantSettings s;
        set(s);
        return s;
    };
    // Default settings; the rows that use them show what a kind displays before the user has
    // chosen anything.
    const TAssistantSettings none;
    const TAssistantSettings errors = with([](TAssistantSettings& s) { s.ShowErrors = true; });
    // Neighbouring rows mostly differ in one input. For kind 26, amError needs both the erroneous
    // flag and ShowErrors; taking either away gives amList. Setting values are numbered per group:
    // 1 means amDDL for Generator but amDescription for Exception.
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
        {10, 4, false, false, none, amUserInfo},    // a host's user has no database
        {4, 8, true, false, none, amDescription},   // a column
        {5, 8, true, false, none, amDDL},
        {5, 8, true, false, with([](TAssistantSettings& s) { s.Obj = 1; }), amDescription},
        {2, 1, true, false, none, amClear},
        {2, 9, true, false, none, amClear},
        {36, 3, true, false, none, amList},         // a folder lists its children
    };
    for (const Case& c : cases) {
        // Names the failing row by kind and class, since all rows share one expectation.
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
    // The same settings object is carried on, so the checks above ran with defaults and those
    // below see View and, later, Generator changed.
    s.View = 7;
    EXPECT_EQ(AssistantColumns(28, s), QStringList({"Trigger", "Activity"}));
    s.Generator = 1;
    // Generator 1 selects the DDL display, which has no list and so no columns.
    EXPECT_EQ(AssistantColumns(59, s), QStringList());
}

TEST_F(ExplorerAssistantTest, TheDetailCommandsStoreTheirValuesAndCheckOneOfAGroup)
{
    TIBDBExplorerOptions* options = GetAppSettings()->GetDBExplorerOptions();
    // Has to be stored before the explorer is built, because the check marks are read from the
    // options at start-up.
    options->ExceptionDetails = TIBDBExplorerOptions::edDDL;
    // Declared before the explorer, so it is destroyed after it; the explorer has then already
    // left its parent and is not deleted twice.
    QWidget owner;
    TfmDBExplorer explorer(&owner);
    TExplorerAssistant* assistant = explorer.AssistantView();
    // Returns a list instead of one name, so a group with no check mark, or with two, fails the
    // comparison.
    auto checked = [&](const QString& group) {
        QStringList names;
        for (QAction* a : assistant->DetailActions(group))
            if (a->isChecked())
                names << a->objectName();
        return names;
    };
    // Start-up checks the stored choices; the exceptions' values are 0, 2 and 1.
    EXPECT_EQ(checked("tables"), QStringList({"aShowFields"}));
    EXPECT_EQ(checked("exceptions"), QStringList({"aShowExcDDL"}));
    QStringList values;
    for (QAction* a : assistant->DetailActions("exceptions"))
        values << a->objectName() + '=' + a->data().toString();
    // Position and stored value differ: the second command stores 2 and the third stores 1. The
    // value has to come from the action's data, not from its index.
    EXPECT_EQ(values, QStringList({"aShowExcText=0", "aShowExcDDL=2", "aShowExcComment=1"}));
    for (QAction* a : assistant->DetailActions("tables"))
        if (a->objectName() == QLatin1String("aShowUniques"))
            a->trigger();
    EXPECT_EQ(options->GetTableDetails(), TBaseDBExplorerOptions::tdUnique);
    EXPECT_EQ(checked("tables"), QStringList({"aShowUniques"}));
    for (QAction* a : assistant->DetailActions("exceptions"))
        if (a->objectName() == QLatin1String("aShowExcComment"))
            a->trigger();
    EXPECT_EQ(options->ExceptionDetails, TIBDBExplorerOptions::edDescription);
    assistant->aShowObjError->trigger();
    // Compares the option with the check mark instead of a fixed value, so the test does not
    // depend on the initial state.
    EXPECT_EQ(options->ShowErrorsInAssistant, assistant->aShowObjError->isChecked());
    // One sub-menu per group, then Show Error.
    QStringList entries;
    // Separators become "-", so one comparison covers the captions, their order and the place of
    // the dividing line.
    for (QAction* a : assistant->DetailsMenu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, QStringList({"Tables' Details", "Views' Details", "Procedures' Details", "UDFs' Details",
                                    "Exceptions' Details", "Generators' Details", "Other Objects' Details", "-",
                                    "Show Error"}));
}

} // namespace

TEST_F(ExplorerAssistantTest, AHostsUserShowsItsThreeNames)
{
    // Created without a database, like a user that belongs to a host.
    std::unique_ptr<TIFUser> user(CreateMetaObject<TIFUser>(nullptr));
    user->SetName("ANN");
    user->SetFirstName(QStringLiteral("Ann"));
    user->SetLastName(QStringLiteral("Lee"));
    const QList<TAssistantRow> rows = UserInfoRows(user.get());
    // Stops the test on a wrong size; the loop below would otherwise index past the end.
    ASSERT_EQ(rows.size(), 3);
    // The middle name was never set, yet it keeps its row with an empty value.
    const QStringList expected[] = {{"First name", "Ann"}, {"Middle name", ""}, {"Last name", "Lee"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].Caption, expected[i][0]);
        // For these rows the Count field holds the name itself as text.
        EXPECT_EQ(rows[i].Count, expected[i][1]);
    }
    EXPECT_TRUE(UserInfoRows(nullptr).isEmpty());
    // A null host is accepted and has no users to find.
    EXPECT_EQ(FindHostUser(nullptr, QStringLiteral("ANN")), nullptr);
}
