// Generated UPDATE, INSERT, DELETE and refresh statements of cached updates.
#include "platform/db/MemData.h"
#include "platform/db/UpdateSQL.h"

#include "tests/platform/db/QtPrinters.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

struct Fixture {
    TdxMemData ds;
    TUpdateSQLGenerator gen;
    Fixture()
    {
        ds.AddField("ID", ftInteger);
        ds.AddField("NAME", ftString, 20)->SetOrigin("T.FULL NAME");
        ds.AddField("QTY", ftInteger);
        ds.SetCachedUpdates(true);
        ds.Open();
        ds.AppendRecord({QVariant(), 1, "a", 5});
        ds.CommitUpdates();
        gen.TableName = "T";
        gen.KeyFields = {"ID"};
        gen.Quote = [](const QString& id) {
            return id.contains(QLatin1Char(' ')) ? QLatin1Char('"') + id + QLatin1Char('"') : id;
        };
        for (TField* f : ds.Fields())
            if (f->Visible())
                gen.Fields.push_back(f);
        gen.AllFields = ds.Fields();
    }
};

QStringList paramNames(const TUpdateStatement& st)
{
    QStringList out;
    for (const TUpdateSQLParam& p : st.Params)
        out << p.Name + (p.Old ? "(old " : "(") + p.Field->FieldName() + ")";
    return out;
}

} // namespace

TEST(UpdateSQL, StatementsUseParametersAndTheKey)
{
    Fixture fx;
    // A NULL column is left out of an INSERT so that its default applies.
    fx.ds.Edit();
    fx.ds.FieldByName("QTY")->Clear();
    EXPECT_EQ(fx.gen.Insert(fx.ds.ActiveView()).SQL,
              "INSERT INTO T (ID, \"FULL NAME\") VALUES (:NEW_1, :NEW_2)");
    fx.ds.Cancel();
    fx.ds.Edit();
    fx.ds.FieldByName("NAME")->SetAsWideString("b'; drop table t; --");
    fx.ds.FieldByName("ID")->SetAsInteger(2);
    fx.ds.Post();
    // The dataset keeps the old image; the generator compares it with the new one.
    const TRecordView now = fx.ds.ActiveView();
    const TRecordView old = fx.ds.OldView();

    const TUpdateStatement upd = fx.gen.Modify(now, old);
    EXPECT_EQ(upd.SQL, "UPDATE T SET ID = :NEW_1, \"FULL NAME\" = :NEW_2 WHERE ID = :OLD_3");
    EXPECT_EQ(paramNames(upd), (QStringList{"NEW_1(ID)", "NEW_2(NAME)", "OLD_3(old ID)"}));
    fx.gen.UpdateOnlyModifiedFields = false;
    EXPECT_EQ(fx.gen.Modify(now, old).SQL,
              "UPDATE T SET ID = :NEW_1, \"FULL NAME\" = :NEW_2, QTY = :NEW_3 WHERE ID = :OLD_4");
    fx.gen.UpdateOnlyModifiedFields = true;
    EXPECT_TRUE(fx.gen.Modify(now, now).IsEmpty()); // nothing changed

    const TUpdateStatement del = fx.gen.Delete(old);
    EXPECT_EQ(del.SQL, "DELETE FROM T WHERE ID = :OLD_1");
    EXPECT_TRUE(del.Params[0].Old);
    EXPECT_EQ(fx.gen.Insert(now).SQL,
              "INSERT INTO T (ID, \"FULL NAME\", QTY) VALUES (:NEW_1, :NEW_2, :NEW_3)");
    EXPECT_EQ(fx.gen.Refresh(now, {}).SQL,
              "SELECT ID, \"FULL NAME\", QTY FROM T WHERE ID = :OLD_1");
    EXPECT_FALSE(fx.gen.Refresh(now, {}).Params[0].Old);
    EXPECT_EQ(fx.gen.Lock(old).SQL, "UPDATE T SET ID = ID WHERE ID = :OLD_1");

    // A computed column is written only when it changed, so that the server
    // rejects the change instead of it being dropped.
    fx.gen.UpdateOnlyModifiedFields = false;
    fx.gen.OnlyIfChanged = {fx.ds.FieldByName("QTY")};
    EXPECT_EQ(fx.gen.Modify(now, old).SQL,
              "UPDATE T SET ID = :NEW_1, \"FULL NAME\" = :NEW_2 WHERE ID = :OLD_3");
    fx.gen.OnlyIfChanged.clear();
    fx.gen.UpdateOnlyModifiedFields = true;

    // Two key fields, one of them NULL in the old values.
    fx.gen.KeyFields = {"ID", "qty"};
    fx.ds.Edit();
    fx.ds.FieldByName("QTY")->Clear();
    fx.ds.Post();
    fx.ds.CommitUpdates();
    const TRecordView cur = fx.ds.ActiveView();
    EXPECT_EQ(fx.gen.Delete(cur).SQL, "DELETE FROM T WHERE ID = :OLD_1 AND QTY IS NULL");

    fx.gen.KeyFields = {"RDB$DB_KEY"};
    EXPECT_THROW(fx.gen.Delete(cur), EDatabaseError); // no DB_KEY field in the dataset
    fx.gen.KeyFields.clear();
    EXPECT_THROW(fx.gen.Delete(cur), EDatabaseError);
}

// An INSERT names the columns set; a column the new record started with a value and that
// was then made NULL (or an empty text that posts as NULL), or one of Named, is written as
// NULL; any other NULL is left to the server's default.
TEST(UpdateSQL, AnInsertNamesTheColumnsSetAndTheOnesMadeNull)
{
    Fixture fx;
    const int name = fx.ds.FieldByName("NAME")->FieldNo();
    const int qty = fx.ds.FieldByName("QTY")->FieldNo();
    struct Case {
        const char* what;
        bool startQty;    // the new record showed QTY 5
        const char* text; // NAME typed; null: NULL
        const char* startText;
        bool emptyTextIsNull, qtyNamed;
        const char* columns;
    } cases[] = {
        {"nothing shown, nothing set", false, nullptr, nullptr, false, false, "ID"},
        {"QTY shown, then set to NULL", true, nullptr, nullptr, false, false, "ID, QTY"},
        {"an empty text is a value", false, "", nullptr, false, false, "ID, \"FULL NAME\""},
        {"an empty text posts as NULL", false, "", nullptr, true, false, "ID"},
        {"a text shown, then emptied", false, "", "x", true, false, "ID, \"FULL NAME\""},
        {"QTY named", false, nullptr, nullptr, false, true, "ID, QTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TRecordLayout* layout = fx.ds.ActiveView().Layout();
        TRecordBuilder start(layout), now(layout);
        start.Clear();
        now.Clear();
        now.SetInt(fx.ds.FieldByName("ID")->FieldNo(), 7);
        if (c.startQty)
            start.SetInt(qty, 5);
        if (c.startText)
            start.SetBytes(name, QByteArray(c.startText));
        if (c.text)
            now.SetBytes(name, QByteArray(c.text));
        TUpdateSQLGenerator gen = fx.gen;
        gen.EmptyTextIsNull = c.emptyTextIsNull;
        if (c.qtyNamed)
            gen.Named = {fx.ds.FieldByName("QTY")};
        const TUpdateStatement st = gen.Insert(now.View(), start.View());
        EXPECT_TRUE(st.SQL.startsWith(
            QStringLiteral("INSERT INTO T (%1) VALUES").arg(QLatin1String(c.columns))))
            << st.SQL.toStdString();
    }
}
