// The column order dialog from the explorer's command: the new order is compiled at once and
// read back from the system tables; from a table editor it stays pending.
#include "ibmodel/IBFields.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "subeditors/IBReorderColumnsF.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"
#include "widgets/treelist/TreeList.h"

#include <QPushButton>

using namespace harlock;
using namespace harlock::test;

namespace {

class ReorderColumnsLive : public TLiveSubEditorTest {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        Open(QStringLiteral("reorder_live"), "reorder_live",
             {"create table T (A integer, B varchar(10), C date, D integer)"});
    }
    QStringList ServerOrder()
    {
        // Sorted by the stored field position, so this is the order the server holds, whatever the
        // dialog or the loaded table says.
        QStringList names;
        for (const QStringList& row :
             Rows(QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = 'T' "
                                 "order by rdb$field_position")))
            names << row.value(0);
        return names;
    }
    // Moves the named row to the top with Up, as a user does, then presses OK.
    static void MoveToTopAndOk(TfmIFReorder* dialog, const QString& name)
    {
        for (int i = 0; i < dialog->tlColumns->Count(); ++i)
            if (dialog->tlColumns->Items(i)->Texts(0) == name)
                dialog->tlColumns->SetFocusedNode(dialog->tlColumns->Items(i));
        // One click per row is enough from any position, and clicks at the top must change
        // nothing. With four rows, C starts at index 2: two clicks give C, A, B, D and the other
        // two have no effect.
        for (int i = 0; i < dialog->tlColumns->Count(); ++i)
            dialog->buUp->click();
        dialog->done(QDialog::Accepted);
    }
};

} // namespace

TEST_F(ReorderColumnsLive, TheExplorersCommandCompilesTheNewOrderAtOnce)
{
    // Registers the creator that CallCreator looks up below; it is unregistered after the call so
    // that it does not stay for other tests.
    InstallReorderColumns();
    // Has to be set up before the call, which blocks in the modal dialog until this handler closes
    // it.
    WhenModalShown<TfmIFReorder>([](TfmIFReorder* dialog) {
        EXPECT_TRUE(dialog->ApplyNow());
        EXPECT_EQ(dialog->RowNames(), (QStringList{"A", "B", "C", "D"}));
        MoveToTopAndOk(dialog, QStringLiteral("C"));
    });
    TObjectRequest request;
    request.Name = QStringLiteral("T");
    request.Database = db.get();
    ASSERT_TRUE(CallCreator(creators::kReorderColumns, request));
    UnregisterFormCreator(creators::kReorderColumns);
    EXPECT_TRUE(request.Changed);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(ServerOrder(), (QStringList{"C", "A", "B", "D"}));
    TIFTable* table = db->FindTable("T", false);
    ASSERT_NE(table, nullptr);
    // The loaded table must agree with the server: C is its first field and no change is left
    // pending.
    EXPECT_FALSE(table->IsModified());
    EXPECT_EQ(QString::fromUtf8(table->GetFields()->GetItem(0)->GetName()), "C");

    // The same order again is no change: Cancel, nothing compiled.
    run.clear();
    WhenModalShown<TfmIFReorder>([](TfmIFReorder* dialog) { dialog->done(QDialog::Accepted); });
    EXPECT_FALSE(ReorderTableColumns(QStringLiteral("T"), db.get(), true));
    EXPECT_TRUE(run.isEmpty());
}

TEST_F(ReorderColumnsLive, FromATableEditorTheOrderStaysPending)
{
    WhenModalShown<TfmIFReorder>([](TfmIFReorder* dialog) { MoveToTopAndOk(dialog, QStringLiteral("D")); });
    // True means the order was changed, not that it was compiled: run stays empty and the server
    // still has A, B, C, D.
    EXPECT_TRUE(ReorderTableColumns(QStringLiteral("T"), db.get(), false));
    EXPECT_TRUE(run.isEmpty());
    EXPECT_EQ(ServerOrder(), (QStringList{"A", "B", "C", "D"}));
    TIFTable* table = db->FindTable("T", false);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsModified());
    // Sends the pending order. D moved up from index 3 past the others, which keep their sequence,
    // giving D, A, B, C.
    table->ApplyChanges();
    EXPECT_EQ(ServerOrder(), (QStringList{"D", "A", "B", "C"}));
}
