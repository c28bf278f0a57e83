/*
 * Covers the message list of a trigger and the statements that store it in RDB$TRIGGER_MESSAGES.
 * Each text carries a number that is independent of its position, and edits mark the list as
 * changed unless they are suppressed or come from the owner. The SQL builders then write those
 * numbers out, so the script test passes numbers with gaps.
 */
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBTriggerMessages.h"

#include <gtest/gtest.h>

using namespace harlock;

TEST(TriggerMessages, EditsKeepNumbersAndRecordChanges)
{
    TIFTriggerMessages m;
    m.AddStored(1, "  first ");
    m.AddStored(4, "second");
    m.AddStored(2, "third");
    EXPECT_FALSE(m.HasChanges());
    EXPECT_EQ(m.Texts(), (QStringList{"first", "second", "third"}));

    m.Put(1, "second");
    EXPECT_FALSE(m.HasChanges()); // same text
    m.Put(1, "it's second");
    EXPECT_TRUE(m.HasChanges());
    // New messages take the highest number plus one wherever they are placed. With 1, 4 and 2
    // stored, "fourth" gets 5 and "zeroth" gets 6 although it goes to the front.
    m.Add("fourth");
    m.Insert(0, "zeroth");
    m.Delete(2); // "it's second" goes with its number 4
    EXPECT_EQ(m.Texts(), (QStringList{"zeroth", "first", "third", "fourth"}));
    EXPECT_EQ(m.Numbers(), (QList<int32_t>{6, 1, 2, 5}));

    // One DELETE followed by an INSERT for each of the four messages makes five statements, in
    // list order.
    const QStringList rewrite = TriggerMessagesRewriteSQL("T'X", m);
    ASSERT_EQ(rewrite.size(), 5);
    EXPECT_EQ(rewrite[0], "DELETE FROM RDB$TRIGGER_MESSAGES\r\nWHERE RDB$TRIGGER_NAME = 'T''X';");
    EXPECT_EQ(rewrite[1], "INSERT INTO RDB$TRIGGER_MESSAGES (\r\nRDB$MESSAGE,\r\n"
                          "RDB$TRIGGER_NAME,\r\nRDB$MESSAGE_NUMBER\r\n)\r\nVALUES(\r\n"
                          "'zeroth',\r\n'T''X',\r\n6\r\n);");
    EXPECT_TRUE(rewrite[2].endsWith("'first',\r\n'T''X',\r\n1\r\n);"));

    // The argument becomes the new changed state, so true marks the list and false clears it.
    m.ClearChanges(true);
    EXPECT_TRUE(m.HasChanges());
    m.ClearChanges(false);
    EXPECT_FALSE(m.HasChanges());
    // Suppressed and owner-updating edits are not recorded.
    m.Suppressed = true;
    m.Put(0, "x");
    m.Suppressed = false;
    bool updating = true;
    // The callback is asked at the time of an edit, so flipping the captured flag is enough to
    // turn recording on again.
    m.OwnerUpdating = [&] { return updating; };
    m.Add("y");
    EXPECT_FALSE(m.HasChanges());
    updating = false;

    // Assignment copies without recording; modes 1 and 2 take the changes over.
    TIFTriggerMessages copy;
    copy.Assign(m);
    EXPECT_EQ(copy.Texts(), m.Texts());
    EXPECT_EQ(copy.Numbers(), m.Numbers());
    EXPECT_FALSE(copy.HasChanges());
    // This edit is recorded in m, and under mode 1 the copy takes that state over along with the
    // texts.
    m.Put(0, "changed");
    copy.AssignMode = 1;
    copy.Assign(m);
    EXPECT_TRUE(copy.HasChanges());
    TIFTriggerMessages fresh;
    // A plain list brings no numbers, so they are counted from 0 here.
    fresh.Assign(QStringList{"a", "b"});
    EXPECT_EQ(fresh.Numbers(), (QList<int32_t>{0, 1}));
    EXPECT_FALSE(fresh.HasChanges());
}

TEST(TriggerMessages, CreationScriptUsesStoredNumbers)
{
    std::unique_ptr<TIFDatabase> model(CreateMetaObject<TIFDatabase>(nullptr));
    model->SetServerIdentity(skFirebird, 3.0);
    model->SetDefinitionOptions(odoShowTriggerMessages | odoDisableSetTerm);
    const QStringList texts{"o'ne", "two"};
    const QList<int32_t> numbers{3, 7};
    const QString script =
        BuildTriggerDDL(model.get(), "T_BI", "T", nullptr, nullptr, true, nullptr, 0, true, true,
                        TriggerEventBit(teInsert), &texts, {}, "AS\r\nBEGIN\r\nEND", &numbers);
    EXPECT_TRUE(script.contains("END;\r\n\r\nINSERT INTO RDB$TRIGGER_MESSAGES"));
    EXPECT_TRUE(script.contains("'o''ne',\r\n'T_BI',\r\n3\r\n);\r\nINSERT"));
    EXPECT_TRUE(script.endsWith("'two',\r\n'T_BI',\r\n7\r\n);"));
}
