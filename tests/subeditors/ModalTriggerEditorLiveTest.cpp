// The modal trigger editor against a live server: proposed names and positions, a trigger
// on two events saved inactive and read back from RDB$TRIGGERS, the caret on a body error
// and the entries that keep the window open.
#include "subeditors/ModalViewTrigF.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"
#include "widgets/editors/Editors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Single events as bits, so that a set of events is built with |, as in Insert | Update.
constexpr TTriggerEvents Insert = TriggerEventBit(teInsert);
constexpr TTriggerEvents Update = TriggerEventBit(teUpdate);

// Opens a database whose table T already has two BEFORE INSERT triggers, at positions 0 and 5.
// They are the basis for the positions the tests expect, and closing questions are answered with
// No.
class ModalTriggerEditorLive : public harlock::test::TLiveSubEditorTest {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        Open(QStringLiteral("modaltrig"), "ModalTrig",
             {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))",
              "CREATE TRIGGER T_B0 FOR T BEFORE INSERT POSITION 0 AS BEGIN END",
              "CREATE TRIGGER T_B5 FOR T BEFORE INSERT POSITION 5 AS BEGIN END"});
        // A fatal failure inside Open returns only from Open. Without this check, set-up would go
        // on and use a database that may not be there.
        if (HasFatalFailure())
            return;
        // The table collection is loaded here so that the tests and the editor can find T by name.
        db->GetObjectCollection(ifobTable)->Refresh();
        SubEditorDialogs().YesNoCancelWithCheck = [](const QString&, const QString&, bool&) {
            return int(QMessageBox::No);
        };
    }
};

} // namespace

TEST_F(ModalTriggerEditorLive, ProposedPositionsFollowTheTriggersOfTheMomentAndEvent)
{
    TIFTable* table = db->FindTable("T", true);
    ASSERT_NE(table, nullptr);
    TIFTriggers* triggers = table->GetTriggerCollection();
    // If T_B0 and T_B5 were not loaded, the expected position 6 would have nothing to follow from,
    // so the test stops here.
    ASSERT_EQ(triggers->Count(), 2);
    struct Case {
        bool before;
        TTriggerEvents events;
        const char* nameTemplate;
        int position;
        const char* name;
    };
    // The position is one past the highest among triggers that share the moment and an event: 5 +
    // 1 = 6 for BEFORE INSERT. AFTER INSERT and BEFORE UPDATE have none and give 0. Insert |
    // Update shares the insert and gives 6 again. The owner mark is matched in any letter case,
    // and an empty template falls back to T_BU.
    const Case cases[] = {
        {true, Insert, "[OwnerName]_BI", 6, "T_BI"},
        {false, Insert, "[ownername]_AI", 0, "T_AI"},
        {true, Update, "", 0, "T_BU"},
        {true, Insert | Update, "X_[OwnerName]", 6, "X_T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable goes in as the template and comes back as the finished name.
        QString name = QString::fromLatin1(c.nameTemplate);
        EXPECT_EQ(DefaultTriggerNameAndPosition(c.before, c.events, triggers, name), c.position);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(ModalTriggerEditorLive, AnInactiveTriggerOnTwoEventsReadsBack)
{
    int proposedPosition = -1;
    QString proposedName;
    harlock::test::WhenModalShown<TfmModalViewTrigger>([&](TfmModalViewTrigger* form) {
        proposedPosition = form->edPos->value();
        proposedName = form->edName->text();
        // Insert comes from the NewTriggerModal call below, so checking Update makes a trigger on
        // two events.
        form->chUpdate->setChecked(true);
        form->chActive->setChecked(false);
        form->frmBody->SetText("BEGIN\r\n  NEW.NAME = UPPER(NEW.NAME);\r\nEND");
        form->done(QDialog::Accepted);
    });
    bool before = true;
    QString name;
    EXPECT_TRUE(NewTriggerModal(before, Insert, db.get(), true, name, "T")) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(proposedPosition, 6);
    EXPECT_EQ(proposedName, "T_BI");
    EXPECT_EQ(name, "T_BI");
    // In RDB$TRIGGERS, type 17 stands for BEFORE INSERT OR UPDATE. It is followed by position 6,
    // the inactive flag 1 and the parent table T.
    EXPECT_EQ(Rows("select rdb$trigger_type, rdb$trigger_sequence, rdb$trigger_inactive, rdb$relation_name "
                   "from rdb$triggers where rdb$trigger_name = 'T_BI'"),
              QList<QStringList>({{"17", "6", "1", "T"}}));
}

TEST_F(ModalTriggerEditorLive, BadEntriesKeepTheWindowOpen)
{
    struct Case {
        const char* label;
        int position;
        const char* body;
        const char* entry;
        int caretLine; // 0-based in the body editor; -1 not checked
    };
    // Each case fails on a single entry, and the message must name that entry. In the last body
    // EXIT EXIT is on the third line, so the caret is expected at index 2.
    const Case cases[] = {
        {"negative position", -1, "BEGIN\r\nEND", "Position", -1},
        {"blank body", 0, "  \r\n ", "Trigger body", -1},
        {"error on line 3", 0, "BEGIN\r\n  NEW.ID = 1;\r\n  EXIT EXIT;\r\nEND", "Trigger body", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        errors.clear();
        bool open = false;
        int line = -2;
        harlock::test::WhenModalShown<TfmModalViewTrigger>([&](TfmModalViewTrigger* form) {
            // The first case relies on the field taking -1, so that the refusal comes on accepting
            // and not while the value is set.
            form->edPos->setValue(c.position);
            form->frmBody->SetText(QString::fromLatin1(c.body));
            form->done(QDialog::Accepted);
            // Read after the refused accept and before the rejection, which would hide the window
            // anyway.
            open = form->isVisible();
            int column = 0;
            form->frmBody->smmEdit()->getCursorPosition(&line, &column);
            form->done(QDialog::Rejected);
        });
        bool before = true;
        QString name;
        EXPECT_FALSE(NewTriggerModal(before, Insert, db.get(), true, name, "T"));
        EXPECT_TRUE(open);
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors[0], QStringLiteral("There is an error in entry field '%1'.").arg(c.entry));
        if (c.caretLine >= 0) {
            EXPECT_EQ(line, c.caretLine);
        }
        // No refused entry may add to this list, which is not cleared between the cases.
        EXPECT_TRUE(run.isEmpty());
    }
    // An unknown parent is refused before any window.
    bool before = true;
    QString name;
    try {
        // No callback is registered for this call, so the exception has to come before a window
        // that nobody would close.
        NewTriggerModal(before, Insert, db.get(), true, name, "NO_SUCH");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unable to find parent object NO_SUCH");
    }
}
