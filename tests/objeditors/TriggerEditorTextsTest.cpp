// The trigger editors without a server: the description statements, the DDL items' event
// bits, the one-event rule below Firebird 1.5 and the database-event boxes as one choice.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBProject.h"
#include "objeditors/TriggerViewF.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Checks the trigger editors by comparing the SQL text they build, the event masks and the state
// of their check boxes. A fake database stands in for the server: one version number decides which
// SQL dialect and event rules apply, and a variant of it adds a table for triggers to belong to.
// Some tests call the free functions directly; the others drive real editor widgets, which are
// finished with AfterConstruction before events, a database or a trigger text go in. Results are
// read back through EventSet or GetDDLText.
class TFakeDatabase : public TIFDatabase {
public:
    explicit TFakeDatabase(TCollection* collection) : TIFDatabase(collection) {}
    bool IsFirebird21Capable() override { return FComments; }
    // Answers IsFirebird21Capable directly, so it has to be kept in step with the version given to
    // SetServerIdentity; Fake sets both.
    bool FComments = false;
};

// The caller owns the database, which is created without a parent collection. Version 2.1 turns
// the COMMENT ON capability on, 2.0 leaves it off.
std::unique_ptr<TFakeDatabase> Fake(double version)
{
    std::unique_ptr<TFakeDatabase> db(CreateMetaObject<TFakeDatabase>(nullptr));
    db->FComments = version >= 2.1;
    db->SetServerIdentity(skFirebird, version);
    return db;
}

// A database whose lists count as read, with one table T.
std::unique_ptr<TFakeDatabase> FakeWithTableT(double version)
{
    std::unique_ptr<TFakeDatabase> db = Fake(version);
    for (int kind : {ifobTable, ifobView, ifobDBTrigger})
        if (auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(kind)))
            items->SetRefreshed(true);
    qobject_cast<TMetaObject*>(qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobTable))->Add())
        ->SetName("T");
    return db;
}

} // namespace

TEST(TriggerEditorTexts, TheDescriptionStatements)
{
    struct TCase {
        double Version;
        QString Name, Relation, Expected;
    };
    // With 2.1 the name stays an identifier, quotes included, and the relation plays no part. With
    // 2.0 the name becomes a string value: the outer double quotes go and the apostrophe is
    // doubled, so "It's" in quotes and bare It's both end as 'It''s'. An empty relation drops its
    // condition from the WHERE clause.
    const QList<TCase> cases = {
        {2.1, "T_BI", "T", "COMMENT ON TRIGGER T_BI IS 'Sets ''V''';"},
        {2.1, "\"It's\"", "", "COMMENT ON TRIGGER \"It's\" IS 'Sets ''V''';"},
        {2.0, "\"It's\"", "T",
         "UPDATE RDB$TRIGGERS SET\r\nRDB$DESCRIPTION = 'Sets ''V'''\r\n"
         "WHERE (RDB$RELATION_NAME = 'T') AND (RDB$TRIGGER_NAME = 'It''s');"},
        {2.0, "\"It's\"", "",
         "UPDATE RDB$TRIGGERS SET\r\nRDB$DESCRIPTION = 'Sets ''V'''\r\nWHERE (RDB$TRIGGER_NAME = 'It''s');"},
        {2.0, "It's", "T",
         "UPDATE RDB$TRIGGERS SET\r\nRDB$DESCRIPTION = 'Sets ''V'''\r\n"
         "WHERE (RDB$RELATION_NAME = 'T') AND (RDB$TRIGGER_NAME = 'It''s');"},
    };
    for (const TCase& c : cases) {
        std::unique_ptr<TFakeDatabase> db = Fake(c.Version);
        EXPECT_EQ(BuildTriggerDescriptionStatement(db.get(), c.Name, c.Relation, "Sets 'V'").toStdString(),
                  c.Expected.toStdString());
    }
}

TEST(TriggerEditorTexts, TheDDLItemsAndTheirBits)
{
    const QList<TDDLEventItem>& items = DDLEventItems();
    // Fatal on mismatch, because the lists below take their size from items and first[0] needs at
    // least one entry.
    ASSERT_EQ(items.size(), 44);
    struct TCase {
        int Tag, Bit;
    };
    // Tags and bits are separate numberings with a changing distance: 1 and 12 lie 8 below their
    // bits (9, 20), 16 and 47 lie 5 below (21, 52). Bit 52 also means that an event mask does not
    // fit in 32 bits.
    for (const TCase& c : QList<TCase>{{1, 9}, {12, 20}, {16, 21}, {47, 52}})
        EXPECT_EQ(DDLItemEventBit(c.Tag), c.Bit) << c.Tag;
    // With all items ticked the result is the single "any" bit, not the 44 separate bits combined.
    QList<bool> all(items.size(), true);
    EXPECT_EQ(DDLEventsFromItems(all), TriggerEventBit(teAnyDDLStatement));
    QList<bool> first(items.size(), false);
    first[0] = true;
    EXPECT_EQ(DDLEventsFromItems(first), TriggerEventBit(teCreateTable));
    // The way back: the "any" bit alone shows every item as ticked.
    for (const TDDLEventItem& item : items)
        EXPECT_TRUE(DDLItemChecked(TriggerEventBit(teAnyDDLStatement), item.Tag)) << item.Caption;
    // Bit 21 belongs to tag 16, so its neighbour 17 must stay unticked.
    EXPECT_TRUE(DDLItemChecked(TriggerEventBit(21), 16));
    EXPECT_FALSE(DDLItemChecked(TriggerEventBit(21), 17));
    EXPECT_FALSE(DDLItemChecked(TriggerEventBit(teCreateTable), 2));
}

// Below Firebird 1.5 a trigger fires on one event: checking UPDATE leaves it alone; from 1.5
// on both stay.
TEST(TriggerEditorTexts, OneRowEventBeforeFirebird15)
{
    for (double version : {1.0, 1.5}) {
        std::unique_ptr<TFakeDatabase> db = Fake(version);
        TfmViewTrigger editor;
        editor.AfterConstruction();
        // Set before the database is attached, since the fake has no connection to check.
        editor.SetSkipConnectCheck(true);
        editor.SetDatabase(db.get());
        editor.SetEventSet(TriggerEventBit(teInsert));
        ASSERT_TRUE(editor.chInsert->isChecked());
        // click() toggles the box and emits clicked as a user's click does; setChecked() would not
        // emit that signal.
        editor.chUpdate->click();
        EXPECT_TRUE(editor.chUpdate->isChecked()) << version;
        EXPECT_EQ(editor.chInsert->isChecked(), version >= 1.5) << version;
        // For 1.0 the mask holds UPDATE alone, for 1.5 INSERT and UPDATE together, matching the
        // boxes.
        const TTriggerEvents expected = version >= 1.5 ? TriggerEventBit(teInsert) | TriggerEventBit(teUpdate)
                                                       : TriggerEventBit(teUpdate);
        EXPECT_EQ(editor.EventSet(), expected) << version;
        // Lets go of db while both objects are still alive.
        editor.SetDatabase(nullptr);
    }
}

// The five database events are one choice: unchecking the checked box checks it again,
// another box takes the choice.
TEST(TriggerEditorTexts, TheDatabaseEventBoxesAreOneChoice)
{
    TfmDBTriggerView editor;
    editor.AfterConstruction();
    editor.SetEventSet(TriggerEventBit(teConnect));
    ASSERT_TRUE(editor.chConnect->isChecked());
    // Clicking a checked QCheckBox first unchecks it, so the box is still checked here because the
    // editor sets it again.
    editor.chConnect->click();
    EXPECT_TRUE(editor.chConnect->isChecked());
    EXPECT_EQ(editor.EventSet(), TriggerEventBit(teConnect));
    editor.chTransactionCommit->click();
    EXPECT_TRUE(editor.chTransactionCommit->isChecked());
    EXPECT_FALSE(editor.chConnect->isChecked());
    EXPECT_EQ(editor.EventSet(), TriggerEventBit(teTransactionCommit));
}

// The definition of a new table trigger on a 2.0 server: its firing clause, and the
// description as the update of RDB$TRIGGERS with the quoted name in its stored form.
TEST(TriggerEditorTexts, TheDefinitionWithItsDescriptionOnAnOldServer)
{
    std::unique_ptr<TFakeDatabase> db = FakeWithTableT(2.0);
    // Has to be on before the editor makes its own copy of the database.
    db->SetDefinitionOption(odoShowDescriptions, true);
    TfmViewTrigger editor;
    editor.AfterConstruction();
    editor.SetSkipConnectCheck(true);
    editor.SetRelationName("T");
    editor.NewObjectFromText(db.get(), QString(),
                             "CREATE TRIGGER \"It's\" FOR T\r\nACTIVE BEFORE INSERT OR UPDATE POSITION 2\r\nAS\r\n"
                             "BEGIN\r\nEND");
    // The boxes and the name below mean something only if the text was parsed into the visual
    // editor.
    ASSERT_TRUE(editor.IsVisualEditor()) << editor.ErrorText().toStdString();
    EXPECT_EQ(editor.edName->text(), QStringLiteral("It's"));
    EXPECT_TRUE(editor.chInsert->isChecked());
    EXPECT_TRUE(editor.chUpdate->isChecked());
    editor.SetDescriptionText(QStringLiteral("Sets 'V'"));
    editor.SetDescriptionSaved(false);
    const QString text = editor.GetDDLText();
    // The text is rebuilt, not echoed: the one-line event list comes back with one event per line,
    // and the spaces before the line breaks are part of the expected text.
    EXPECT_TRUE(text.contains(QStringLiteral("CREATE TRIGGER \"It's\" FOR T\r\nACTIVE BEFORE \r\n  INSERT OR \r\n"
                                             "  UPDATE\r\nPOSITION 2\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("UPDATE RDB$TRIGGERS SET\r\nRDB$DESCRIPTION = 'Sets ''V'''\r\n"
                                             "WHERE (RDB$RELATION_NAME = 'T') AND (RDB$TRIGGER_NAME = 'It''s');")))
        << text.toStdString();
    editor.SetDatabase(nullptr);
}

// Both editors put the Messages list's lines (empty ones left out) into the definition
// text only while the options ask for messages.
TEST(TriggerEditorTexts, TheMessagesListInTheDefinition)
{
    std::unique_ptr<TFakeDatabase> db = FakeWithTableT(2.5);
    TfmViewTrigger table;
    table.SetRelationName("T");
    TfmDBTriggerView database;
    // The shared base class lets one loop run both editors.
    struct Case {
        TfmTriggerObject* Editor;
        const char* Text;
    };
    const Case cases[] = {
        {&table, "CREATE TRIGGER T_BI FOR T\r\nACTIVE AFTER INSERT POSITION 0\r\nAS\r\nBEGIN\r\nEND"},
        {&database, "CREATE TRIGGER T_BI\r\nACTIVE ON CONNECT POSITION 0\r\nAS\r\nBEGIN\r\nEND"},
    };
    for (const Case& c : cases) {
        c.Editor->AfterConstruction();
        c.Editor->SetSkipConnectCheck(true);
        c.Editor->NewObjectFromText(db.get(), QString(), QString::fromLatin1(c.Text));
        ASSERT_TRUE(c.Editor->IsVisualEditor()) << c.Text << c.Editor->ErrorText().toStdString();
        c.Editor->ShowMessages({QStringLiteral("it's"), QString(), QStringLiteral("two")});
        // The editor builds its text on its project, a copy of the database.
        ASSERT_NE(c.Editor->Project(), nullptr);
        // Setting the option on db at this point would not reach the copy.
        c.Editor->Project()->SetDefinitionOption(odoShowTriggerMessages, true);
        const QString text = c.Editor->GetDDLText();
        // The last value is the message number. The empty second line uses none up, so "it's" gets
        // 0 and "two" gets 1.
        EXPECT_TRUE(text.contains(QStringLiteral("'it''s',\r\n'T_BI',\r\n0\r\n);"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("'two',\r\n'T_BI',\r\n1\r\n);"))) << text.toStdString();
        c.Editor->Project()->SetDefinitionOption(odoShowTriggerMessages, false);
        EXPECT_FALSE(c.Editor->GetDDLText().contains(QStringLiteral("RDB$TRIGGER_MESSAGES"))) << c.Text;
    }
    // Follows from AFTER INSERT in the table trigger's text.
    EXPECT_FALSE(table.CurrentBefore());
    table.SetDatabase(nullptr);
    database.SetDatabase(nullptr);
}
