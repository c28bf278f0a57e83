// The trigger editors on a scratch database: what they compile is read back from
// RDB$TRIGGERS (types, positions, relations, descriptions), the proposed names and positions
// of new table triggers, the unknown relation in a text, and database and DDL triggers with
// their event controls.
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "objeditors/TriggerViewF.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "sqleditor/EditFm.h"
#include "tests/dataview/run/PumpUntil.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "widgets/editors/Editors.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::pumpUntil;

namespace {

// Fixture for the tests below: each one gets its own scratch database and opens editors through
// the functions the program offers. The tests set the controls or type a text, compile, and ask
// the server through the admin attachment what was stored. Editors pass through Keep(), which
// registers them so that TearDown can delete them before the database goes. Messages for the user
// are gathered in boxes and printed when a check fails.
class TriggerEditorsLive : public harlock::test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp at once, but TearDown still runs, so it can meet settings that
        // were not created and an empty editor list.
        if (!harlock::test::FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        // Settings made by someone else are used as they are; ownSettings makes TearDown free just
        // those created here.
        ownSettings = !GetAppSettings();
        if (ownSettings)
            CreateAppSettings();
        TTriggerTemplates& templates = GetAppSettings()->GetObjTemplates()->GetTableTemplates()->SubItemsEx()->Triggers;
        // The templates belong to the shared settings, so a test that changes this one would
        // otherwise affect the tests after it.
        savedName = templates.BeforeInsertName;
        // T's positions 3, 7 and 9 differ so that a proposed position shows which triggers were
        // counted. T2 has no trigger. REF_ANY and REF_CT are compiled by the server itself and
        // give the type codes that the DDL test compares with.
        MakeDatabase("triggers", {
                                     "create table T (ID integer, V integer)",
                                     "create table T2 (ID integer)",
                                     "create trigger T_BI for T active before insert position 3 as begin end",
                                     "create trigger T_BU for T active before update position 7 as begin end",
                                     "create trigger T_AI for T active after insert position 9 as begin end",
                                     "create trigger REF_ANY active before any ddl statement as begin end",
                                     "create trigger REF_CT active after create table as begin end",
                                 });
        // The creating attachment would keep the triggers in use.
        Reattach();
        // The hook outlives the test and captures this, so TearDown has to clear it.
        ObjectEditorDialogs().Error = [this](const QString& text) { boxes << "error:" + text; };
        TfmDBObject::ReloadRetryDelayMs() = 10;
    }
    void TearDown() override
    {
        // An editor destroyed earlier has left a null QPointer, and deleting null does nothing.
        // The loop comes first because the editors work with the database and the settings taken
        // away further down.
        for (const QPointer<TfmDBObject>& editor : editors)
            delete editor.data();
        editors.clear();
        // Parse jobs may still run after their editors are gone. Up to 10 seconds are given for
        // the count to reach zero before the hook, the database and the settings go.
        pumpUntil([] { return TfmDBObjectWithError::RunningParseJobs() == 0; }, 10000);
        ObjectEditorDialogs().Error = nullptr;
        if (GetAppSettings())
            GetAppSettings()->GetObjTemplates()->GetTableTemplates()->SubItemsEx()->Triggers.BeforeInsertName =
                savedName;
        // The base class tears down while the settings still exist; they are freed last.
        TLiveDialogTest::TearDown();
        if (ownSettings)
            FreeAppSettings();
    }
    // Registers the editor for deletion and returns it as T, or null when it is missing or of
    // another class. The failure recorded here does not stop the test, so callers follow with
    // ASSERT_NE. The untyped pointer is registered, so an editor of the wrong class is deleted as
    // well.
    template <typename T> T* Keep(TfmDBObject* editor)
    {
        auto* typed = qobject_cast<T*>(editor);
        EXPECT_NE(typed, nullptr) << boxes.join("\n").toStdString();
        editors.push_back(editor);
        return typed;
    }
    // Returns the first column of the first row as text. A result without rows gives an empty
    // string, since value(0) falls back to an empty default. Trimming removes the blanks that pad
    // names in the system tables.
    QString One(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(sql, &rows)) << admin.error().toStdString();
        return rows.value(0).value(0).trimmed();
    }
    // The name goes between quotes unchanged and is compared with the stored one, so it has to be
    // in the upper case that Firebird gives unquoted identifiers.
    QString Field(const QString& field, const QString& trigger)
    {
        return One("select " + field + " from rdb$triggers where rdb$trigger_name = '" + trigger + "'");
    }
    // A fatal assertion needs a void function and leaves just that function, so a failed attach
    // does not by itself stop the caller.
    void Reattach()
    {
        admin.detach();
        ASSERT_TRUE(admin.attach(harlock::test::FbTestEnv::get().remote(path))) << admin.error().toStdString();
    }

    bool ownSettings = false;
    QByteArray savedName;
    // QPointer, because an editor may be gone before TearDown reaches it.
    QList<QPointer<TfmDBObject>> editors;
};

} // namespace

// A new BEFORE INSERT trigger takes the table's template with every "[OwnerName]" in any
// case replaced and the position after the highest of the table's BEFORE INSERT triggers;
// adding UPDATE stores type 17, and the reopened trigger checks both boxes.
TEST_F(TriggerEditorsLive, ANewTableTriggerIsProposedCompiledAndReloaded)
{
    // Two placeholders in different case: both become T, which turns the template into T_BI_T.
    GetAppSettings()->GetObjTemplates()->GetTableTemplates()->SubItemsEx()->Triggers.BeforeInsertName =
        "[ownername]_BI_[OwnerName]";
    // The first argument true means BEFORE.
    auto* editor = Keep<TfmViewTrigger>(NewTriggerForTable(true, TriggerEventBit(teInsert), "T", db));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->edName->text(), QStringLiteral("T_BI_T"));
    // T_BI at 3 is the highest BEFORE INSERT trigger, so 3 + 1 = 4. T_BU at 7 and T_AI at 9 have
    // another event or moment and do not count.
    EXPECT_EQ(editor->edPos->value(), 4);
    EXPECT_EQ(editor->tlcTable->currentText(), QStringLiteral("T"));
    EXPECT_TRUE(editor->chInsert->isChecked());
    EXPECT_FALSE(editor->chUpdate->isChecked());
    ASSERT_TRUE(editor->IsVisualEditor()) << editor->ErrorText().toStdString();
    // click() sends the clicked signal as a user's click does, which setChecked() would not.
    editor->chUpdate->click();
    EXPECT_TRUE(editor->chInsert->isChecked());
    ASSERT_TRUE(editor->Compile()) << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    // Firebird packs moment and events into one number. 17 + 1 = 18 is binary 10010: the lowest
    // bit 0 is BEFORE, the next pair 01 is INSERT and the pair above it, 10, is UPDATE.
    EXPECT_EQ(Field("rdb$trigger_type", "T_BI_T"), QStringLiteral("17"));
    EXPECT_EQ(Field("rdb$trigger_sequence", "T_BI_T"), QStringLiteral("4"));
    EXPECT_EQ(Field("rdb$relation_name", "T_BI_T"), QStringLiteral("T"));

    // A second editor is filled from the database, so its boxes show what was stored and not what
    // the first editor still holds.
    auto* again = Keep<TfmViewTrigger>(EditTrigger("T_BI_T", db));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->chInsert->isChecked());
    EXPECT_TRUE(again->chUpdate->isChecked());
    EXPECT_FALSE(again->chDelete->isChecked());
    EXPECT_EQ(again->rgType->ItemIndex(), 0);
    EXPECT_EQ(again->edPos->value(), 4);
    // An existing trigger stays with its relation, so the list is locked.
    EXPECT_FALSE(again->tlcTable->isEnabled());
}

// The default template gives a name unique among the triggers; another relation replaces
// name and position; a text naming a relation the list lacks is refused without a position.
TEST_F(TriggerEditorsLive, TheRelationDecidesNameAndPosition)
{
    auto* editor = Keep<TfmViewTrigger>(NewTriggerForTable(true, TriggerEventBit(teInsert), "T", db));
    ASSERT_NE(editor, nullptr);
    // T_BI is taken in the scratch database, so the proposed name gets a number.
    EXPECT_EQ(editor->edName->text(), QStringLiteral("T_BI1"));
    EXPECT_EQ(editor->edPos->value(), 4);
    // T2 has no triggers: T2_BI is free without a number, and the position starts at 0 instead of
    // following another trigger.
    editor->tlcTable->setCurrentIndex(editor->tlcTable->findText("T2"));
    EXPECT_EQ(editor->edName->text(), QStringLiteral("T2_BI"));
    EXPECT_EQ(editor->edPos->value(), 0);

    ASSERT_TRUE(editor->ShowTextEditor());
    editor->frmEdit->SetText("CREATE TRIGGER X_BI FOR NOPE\r\nACTIVE BEFORE INSERT POSITION 0\r\nAS\r\nBEGIN\r\nEND");
    EXPECT_FALSE(editor->ReparseSource(true));
    EXPECT_EQ(editor->ErrorText().trimmed(), QStringLiteral("Precompiler Error: Unknown trigger table - NOPE."));
    // -1 stands for no line: the relation is looked up in the list, and the error marks no place
    // in the text.
    EXPECT_EQ(editor->ErrorLine(), -1);
    // A refused text keeps the editor in text mode, as the controls could not show it.
    EXPECT_FALSE(editor->ShowVisualEditor());
}

// An existing trigger's changed body and its description reach the server.
TEST_F(TriggerEditorsLive, AnExistingTriggerIsChangedAndDescribed)
{
    // The name may come with its relation, as in "T_BI on T"; the editor still opens T_BI.
    auto* editor = Keep<TfmViewTrigger>(EditTrigger("T_BI on T", db));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsVisualEditor());
    EXPECT_EQ(editor->tlcTable->currentText(), QStringLiteral("T"));
    EXPECT_EQ(editor->edPos->value(), 3);
    // In the visual editor the text holds just the body; name, relation, moment and position come
    // from the controls.
    editor->frmEdit->SetText("BEGIN\r\n  NEW.V = 42;\r\nEND");
    editor->SetDescriptionText(QStringLiteral("Sets 'V'"));
    ASSERT_TRUE(editor->Compile()) << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    // The description becomes an SQL literal, so each quote in it is doubled: Sets 'V' is sent as
    // 'Sets ''V'''.
    EXPECT_TRUE(run.join("\n").contains(QStringLiteral("COMMENT ON TRIGGER T_BI IS 'Sets ''V'''")))
        << run.join("\n").toStdString();
    Reattach();
    EXPECT_TRUE(Field("rdb$trigger_source", "T_BI").contains(QStringLiteral("NEW.V = 42;")));
    EXPECT_EQ(Field("rdb$description", "T_BI"), QStringLiteral("Sets 'V'"));
    EXPECT_EQ(Field("rdb$trigger_sequence", "T_BI"), QStringLiteral("3"));
}

// The default database trigger fires ON CONNECT; a DDL trigger with every item checked is
// stored as ANY DDL STATEMENT and reloads with every item checked; CREATE TABLE alone stays
// that one event.
TEST_F(TriggerEditorsLive, DatabaseAndDDLTriggers)
{
    auto* connect = Keep<TfmDBTriggerView>(NewDBTrigger(db));
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->edName->text(), QStringLiteral("NEW_DBTRIGGER_C"));
    EXPECT_TRUE(connect->chConnect->isChecked());
    ASSERT_TRUE(connect->Compile()) << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    EXPECT_EQ(Field("rdb$trigger_type", "NEW_DBTRIGGER_C"), QStringLiteral("8192"));

    auto* any = Keep<TfmDBTriggerView>(NewDBTrigger(db));
    ASSERT_NE(any, nullptr);
    any->edName->setText("DDL_ANY");
    any->rgTriggerType->ItemButton(1)->click();
    // isVisibleTo() asks about the group relative to its form, so the check holds whether or not
    // the form is on screen.
    EXPECT_TRUE(any->gbDDLEvent->isVisibleTo(any));
    EXPECT_FALSE(any->gbEvent->isVisibleTo(any));
    any->rgType->ItemButton(0)->click();
    // Once the last item is checked, the set is the single ANY DDL STATEMENT bit and not the sum
    // of the separate events.
    for (int i = 0; i < DDLEventItems().size(); ++i)
        any->gbDDLEvent->ItemButton(i)->click();
    EXPECT_EQ(any->EventSet(), TriggerEventBit(teAnyDDLStatement));
    ASSERT_TRUE(any->Compile()) << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    // Comparing with the server's own reference trigger keeps the numeric type code out of the
    // test.
    EXPECT_EQ(Field("rdb$trigger_type", "DDL_ANY"), Field("rdb$trigger_type", "REF_ANY"));
    auto* reloaded = Keep<TfmDBTriggerView>(EditDBTrigger("DDL_ANY", db));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->rgTriggerType->ItemIndex(), 1);
    // The way back: the one stored event is spread over every box again.
    for (int i = 0; i < DDLEventItems().size(); ++i)
        EXPECT_TRUE(reloaded->gbDDLEvent->Checked(i)) << DDLEventItems()[i].Caption;

    auto* table = Keep<TfmDBTriggerView>(NewDBTrigger(db));
    ASSERT_NE(table, nullptr);
    table->edName->setText("DDL_CT");
    // Item 1 of the trigger type is DDL, item 1 of the moment is AFTER, and item 0 of the events
    // is CREATE TABLE.
    table->rgTriggerType->ItemButton(1)->click();
    table->rgType->ItemButton(1)->click();
    table->gbDDLEvent->ItemButton(0)->click();
    EXPECT_EQ(table->EventSet(), TriggerEventBit(teCreateTable));
    ASSERT_TRUE(table->Compile()) << boxes.join("\n").toStdString() << run.join("\n").toStdString();
    EXPECT_EQ(Field("rdb$trigger_type", "DDL_CT"), Field("rdb$trigger_type", "REF_CT"));
    auto* one = Keep<TfmDBTriggerView>(EditDBTrigger("DDL_CT", db));
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->gbDDLEvent->Checked(0));
    // The neighbouring box stays clear, so a single event is not mistaken for ANY DDL STATEMENT.
    EXPECT_FALSE(one->gbDDLEvent->Checked(1));
}

// The triggers tab's requests: "NewTrigger" with the relation, the moment and the events,
// "EditTrigger" with the name and the relation.
TEST_F(TriggerEditorsLive, TheTriggersTabsRequestsOpenTheEditor)
{
    InstallTriggerEditors();
    // The guard also runs when an ASSERT leaves the test early, so the creators do not stay
    // registered for later tests.
    const auto remove = qScopeGuard([] { RemoveTriggerEditors(); });
    TNewTriggerRequest request;
    request.TableName = QStringLiteral("T");
    request.HasEvents = true;
    request.Before = false;
    request.Events = TriggerEventBit(teUpdate);
    request.Database = db;
    QObject* made = nullptr;
    ASSERT_TRUE(CallCreator(creators::kNewTrigger, request, &made));
    auto* editor = Keep<TfmViewTrigger>(qobject_cast<TfmDBObject*>(made));
    ASSERT_NE(editor, nullptr);
    // Changed is expected as soon as the editor is open, although nothing has been compiled yet.
    EXPECT_TRUE(request.Changed);
    EXPECT_EQ(editor->edName->text(), QStringLiteral("T_AU"));
    EXPECT_EQ(editor->rgType->ItemIndex(), 1);
    EXPECT_TRUE(editor->chUpdate->isChecked());
    EXPECT_FALSE(editor->chInsert->isChecked());
    // T_BU fires before: no AFTER UPDATE trigger to follow.
    EXPECT_EQ(editor->edPos->value(), 0);

    TObjectRequest open;
    open.Name = QStringLiteral("T_AI");
    open.TableName = QStringLiteral("T");
    open.Database = db;
    ASSERT_TRUE(CallCreator(creators::kEditTrigger, open, &made));
    auto* existing = Keep<TfmViewTrigger>(qobject_cast<TfmDBObject*>(made));
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->GetObjectName(), QStringLiteral("T_AI"));
    EXPECT_EQ(existing->rgType->ItemIndex(), 1);
    EXPECT_EQ(existing->edPos->value(), 9);
}

// A typed text comes back into the controls the same way in both editors: name, active,
// position, moment and events, and for a table trigger its relation.
TEST_F(TriggerEditorsLive, ATypedTextFillsTheControlsOfBothEditors)
{
    struct Case {
        bool table;
        const char* text;
        const char* name;
        bool active;
        int position;
        // -1 marks an event without a moment, such as ON DISCONNECT; rgType is then not checked.
        int moment; // rgType: 0 before, 1 after
        TTriggerEvents events;
        // Null for database and DDL triggers, which have no relation; it is read just in the table
        // branch.
        const char* relation;
    } cases[] = {
        {true, "CREATE TRIGGER X_AU FOR T2\r\nINACTIVE AFTER UPDATE POSITION 5\r\nAS\r\nBEGIN\r\nEND", "X_AU", false,
         5, 1, TriggerEventBit(teUpdate), "T2"},
        {true, "CREATE TRIGGER X_BID FOR T\r\nACTIVE BEFORE INSERT OR DELETE POSITION 2\r\nAS\r\nBEGIN\r\nEND", "X_BID",
         true, 2, 0, TriggerEventBit(teInsert) | TriggerEventBit(teDelete), "T"},
        {false, "CREATE TRIGGER X_DISC\r\nINACTIVE ON DISCONNECT POSITION 4\r\nAS\r\nBEGIN\r\nEND", "X_DISC", false, 4,
         -1, TriggerEventBit(teDisconnect), nullptr},
        {false, "CREATE TRIGGER X_CT\r\nACTIVE AFTER CREATE TABLE POSITION 1\r\nAS\r\nBEGIN\r\nEND", "X_CT", true, 1, 1,
         TriggerEventBit(teCreateTable), nullptr},
    };
    for (const Case& c : cases) {
        // The two editor classes are unrelated pointer types to the conditional operator, so one
        // branch is cast to their common base. The new editors start with values that differ from
        // the typed text, so the checks show that the text has replaced them.
        TfmTriggerObject* editor = c.table ? static_cast<TfmTriggerObject*>(Keep<TfmViewTrigger>(
                                                 NewTriggerForTable(true, TriggerEventBit(teInsert), "T", db)))
                                           : Keep<TfmDBTriggerView>(NewDBTrigger(db));
        ASSERT_NE(editor, nullptr) << c.name;
        ASSERT_TRUE(editor->ShowTextEditor()) << c.name;
        editor->frmEdit->SetText(QString::fromLatin1(c.text));
        // The text has to be parsed without error before the switch back to the controls.
        ASSERT_TRUE(editor->ReparseSource(true)) << c.name << ": " << editor->ErrorText().toStdString();
        ASSERT_TRUE(editor->ShowVisualEditor()) << c.name;
        EXPECT_EQ(editor->edName->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(editor->chActive->isChecked(), c.active) << c.name;
        EXPECT_EQ(editor->edPos->value(), c.position) << c.name;
        EXPECT_EQ(editor->EventSet(), c.events) << c.name;
        if (auto* view = qobject_cast<TfmViewTrigger*>(editor)) {
            EXPECT_EQ(view->rgType->ItemIndex(), c.moment) << c.name;
            EXPECT_EQ(view->tlcTable->currentText(), QString::fromLatin1(c.relation)) << c.name;
        } else if (c.moment >= 0) {
            EXPECT_EQ(qobject_cast<TfmDBTriggerView*>(editor)->rgType->ItemIndex(), c.moment) << c.name;
        }
    }
}
