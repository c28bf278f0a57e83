// The triggers tab over a table read from a live server: the six groups with a trigger on
// two events under both, activation of a selection compiled and read back, the preset of a
// new trigger from the focused group, and New on a system table.
#include "subeditors/TriggersFm.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseDDLFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"


#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Creates a live table with two triggers and opens the triggers tab on it. Rows are reached
// through GroupNode, with the triggers as children of their group; actions then run on the focused
// or selected rows, and the results are read from the model, the draw handler or the server.
class TriggersFrameLive : public harlock::test::TLiveSubEditorTest {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        // TR_BIU fires on two events and so belongs under two groups; TR_AI belongs under one.
        Open(QStringLiteral("trigtab"), "TrigTab",
             {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))",
              "CREATE TRIGGER TR_BIU FOR T BEFORE INSERT OR UPDATE AS BEGIN END",
              "CREATE TRIGGER TR_AI FOR T AFTER INSERT POSITION 3 AS BEGIN END"});
        // A fatal failure inside Open only leaves Open, so it has to be checked here before the
        // database is used.
        if (HasFatalFailure())
            return;
        db->GetObjectCollection(ifobTable)->Refresh();
        ASSERT_NE(db->FindTable("T", true), nullptr);
        host = std::make_unique<QWidget>();
        host->resize(700, 500);
        frame = CreateForm<TTriggersFrame>(host.get());
        frame->OnChanged = [this](QObject*) { ++changed; };
        PrepareSubObjFrame(frame, host.get(), nullptr, "T", {}, db.get(), host.get());
        OpenSubObjFrame(frame, false, "T", db.get());
    }
    void TearDown() override
    {
        // The host goes first and takes the frame with it, while the base fixture's own TearDown
        // comes last.
        host.reset();
        // The creator registered by a test captures that test's locals by reference, so it must
        // not stay registered after the test ends.
        UnregisterFormCreator(creators::kNewTrigger);
        // The settings may not exist, as only one of the tests here creates them; where they do,
        // the flag goes back to false for the next test.
        if (TIBAppSettings* settings = GetAppSettings())
            settings->GetToolOptions()->GetObjEditors()->GetTableEditor()->SeparateTriggerEditor = false;
        TLiveSubEditorTest::TearDown();
    }
    QStringList Children(int group) const
    {
        QStringList names;
        TcxTreeListNode* node = frame->GroupNode(group);
        // A missing group node gives an empty list instead of a crash.
        for (int i = 0; node && i < node->Count(); ++i)
            names << node->Items(i)->Texts(0);
        return names;
    }
    QString Extra(int group) const
    {
        TcxTreeListCustomDrawInfo info;
        info.Node = frame->GroupNode(group);
        info.Column = frame->tlObjectsName;
        // The handler is called with no painter; only the font and the extra text it leaves in the
        // info matter. The text is returned just for a bold row, so a plain row reads as empty.
        frame->tlObjects->OnCustomDrawCell(frame->tlObjects, nullptr, info);
        return info.Font.bold() ? info.ExtraText : QString();
    }

    std::unique_ptr<QWidget> host;
    TTriggersFrame* frame = nullptr;
    int changed = 0;
};

} // namespace

TEST_F(TriggersFrameLive, GroupsListATwoEventTriggerUnderBoth)
{
    ASSERT_EQ(frame->tlObjects->Count(), TTriggersFrame::GroupCount);
    // Groups run by event, before and then after: index = event * 2 + (after ? 1 : 0). After
    // Update is 1 * 2 + 1 = 3.
    const QStringList captions = {"Before Insert", "After Insert", "Before Update",
                                  "After Update", "Before Delete", "After Delete"};
    // TR_BIU appears under groups 0 and 2, although it is one trigger.
    const QList<QStringList> children = {{"TR_BIU"}, {"TR_AI"}, {"TR_BIU"}, {}, {}, {}};
    for (int group = 0; group < TTriggersFrame::GroupCount; ++group) {
        SCOPED_TRACE(group);
        EXPECT_EQ(frame->GroupNode(group)->Texts(0), captions[group]);
        EXPECT_EQ(Children(group), children[group]);
        EXPECT_EQ(Extra(group), children[group].isEmpty() ? QString() : QStringLiteral("(1)"));
    }
    // A trigger row shows its DDL below and offers to be set inactive.
    frame->tlObjects->SetFocusedNode(frame->GroupNode(1)->Items(0));
    EXPECT_FALSE(frame->paDesc->isHidden());
    EXPECT_TRUE(frame->frmTriggerDDL->GetText().contains("TR_AI")) << frame->frmTriggerDDL->GetText().toStdString();
    EXPECT_TRUE(frame->aActivate->isEnabled());
    // The caption names the state the action would lead to, so an active trigger offers to become
    // inactive.
    EXPECT_EQ(frame->aActivate->Caption(), "Set Trigger Inactive");
    // A group row: no activation, no edit.
    frame->tlObjects->SetFocusedNode(frame->GroupNode(3));
    EXPECT_FALSE(frame->aActivate->isEnabled());
    EXPECT_FALSE(frame->aEdit->isEnabled());
}

TEST_F(TriggersFrameLive, ActivateSetsTheSelectionInactiveAndTheCompileKeepsIt)
{
    // The selection spans two groups. The second row of TR_BIU, under Before Update, stays
    // unselected, as one row is enough to change the trigger.
    frame->tlObjects->SetFocusedNode(frame->GroupNode(0)->Items(0));
    frame->GroupNode(0)->Items(0)->SetSelected(true);
    frame->GroupNode(1)->Items(0)->SetSelected(true);
    ASSERT_EQ(frame->tlObjects->SelectionCount(), 2);
    frame->aActivate->Execute();
    // More than one notification is allowed, since two triggers change.
    EXPECT_GT(changed, 0);
    TIFTable* table = db->FindTable("T", false);
    for (const char* name : {"TR_BIU", "TR_AI"})
        EXPECT_TRUE(table->GetTriggerCollection()->FindByName(name)->GetInactive()) << name;
    // The refilled rows read inactive.
    EXPECT_FALSE(frame->GroupNode(1)->Items(0)->Values(frame->tlObjectsActive->ItemIndex()).toBool());
    // The owner's compile: the changes of the triggers run on the server.
    const QString changes = table->GetTriggerCollection()->GetChangesSQL(nullptr);
    // Cutting at every semicolon works only while no statement holds one inside a trigger body;
    // the bodies here are an empty BEGIN END. Blank pieces, such as one after a closing semicolon,
    // are not executed.
    for (QString statement : changes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        statement = statement.trimmed();
        if (!statement.isEmpty())
            db->ExecuteSQL(statement);
    }
    // Reads the system table itself, so the check does not rely on the model; 1 in
    // rdb$trigger_inactive means inactive.
    EXPECT_EQ(Rows("select rdb$trigger_name, rdb$trigger_inactive from rdb$triggers "
                   "where rdb$relation_name = 'T' order by 1"),
              QList<QStringList>({{"TR_AI", "1"}, {"TR_BIU", "1"}}));
}

TEST_F(TriggersFrameLive, NewTakesItsPresetFromTheFocusedRow)
{
    struct Case {
        int group;
        int child; // -1: the group row
        bool before;
        TTriggerEvents events;
    };
    // In the second case the focus is on TR_BIU under Before Update. The trigger also fires on
    // insert, yet the preset holds update alone: it comes from the group, not from the trigger's
    // events.
    const Case cases[] = {
        {5, -1, false, TriggerEventBit(teDelete)},
        {2, 0, true, TriggerEventBit(teUpdate)},
        {0, -1, true, TriggerEventBit(teInsert)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        TcxTreeListNode* group = frame->GroupNode(c.group);
        frame->tlObjects->SetFocusedNode(c.child < 0 ? group : group->Items(c.child));
        // Both variables start with values other than the expected ones, so NewTriggerPreset has
        // to write each of them.
        bool before = !c.before;
        TTriggerEvents events = 0;
        frame->NewTriggerPreset(before, events);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(events, c.events);
    }
    // With the separate editor the opener gets the preset.
    TIBAppSettings* settings = CreateAppSettings();
    // With this flag set, New goes to the registered creator instead of the tab's own editor.
    settings->GetToolOptions()->GetObjEditors()->GetTableEditor()->SeparateTriggerEditor = true;
    QVariantList seen;
    RegisterFormCreator(creators::kNewTrigger, [&](TNewTriggerRequest& request) -> QObject* {
        // The list is filled only if the request carries events, so its size of 3 also proves that
        // a preset was sent.
        if (request.HasEvents)
            seen = {request.TableName, request.Before, QVariant::fromValue<qulonglong>(request.Events)};
        // No editor is made; the request is all the test needs, and the caller has to cope with
        // null.
        return nullptr;
    });
    frame->tlObjects->SetFocusedNode(frame->GroupNode(5));
    // The focus has just moved, so the actions are brought up to date before New is checked and
    // run.
    frame->UpdateActions();
    ASSERT_TRUE(frame->aNew->isEnabled());
    frame->aNew->Execute();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].toString(), "T");
    EXPECT_FALSE(seen[1].toBool());
    // Group 5 is 2 * 2 + 1, after delete, which matches the false for Before above.
    EXPECT_EQ(seen[2].toULongLong(), TriggerEventBit(teDelete));
}

TEST_F(TriggersFrameLive, NewOnASystemTableFollowsTheDatabaseSetting)
{
    // The table exists only in the model; nothing is created on the server.
    TIFTable* system = db->GetTables()->Add();
    system->SetStateFlag(mstRefreshing, true);
    system->SetName("RDB$FAKE");
    system->SetStateFlag(mstRefreshing, false);
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        db->EditTrSystemTables = allowed;
        // The frame is opened again for each value, so the setting is taken up on opening.
        OpenSubObjFrame(frame, false, "RDB$FAKE", db.get());
        EXPECT_EQ(frame->aNew->isEnabled(), allowed);
        EXPECT_TRUE(frame->paDesc->isHidden());
    }
    // The user table allows New whatever the setting.
    db->EditTrSystemTables = false;
    OpenSubObjFrame(frame, false, "T", db.get());
    EXPECT_TRUE(frame->aNew->isEnabled());
    // An unknown owner.
    try {
        OpenSubObjFrame(frame, false, "NO_SUCH", db.get());
        // FAIL() returns from the test rather than throwing by default, so the handler below does
        // not swallow it.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unable to find parent object");
    }
}
