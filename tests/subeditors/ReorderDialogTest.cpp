// The reorder dialog base through a descendant that records what it is asked to apply.
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "subeditors/BaseReorderColumnsF.h"
#include "widgets/treelist/TreeList.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Keeps every order handed to ApplyColumnOrder in Applied, so a test can tell whether OK applied
// anything and with which names. The fixture fills the rows by showing the dialog; the tests then
// move rows through buttons, MoveRow or the drag handlers and close it through Ok().
class TRecordingReorder : public TfmBaseReorder {
public:
    void ApplyColumnOrder(TIFTable*, const QStringList& names) override { Applied << names; }
    void GetColumnTypeText(TIFField* column, QString& text) override
    {
        // With an empty text for every column the type column stays hidden; a test that wants it
        // sets WithTypes and calls FillRows again.
        text = WithTypes ? QStringLiteral("INTEGER") : QString();
        Q_UNUSED(column);
    }
    QList<QStringList> Applied;
    bool WithTypes = false;
};

class ReorderDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetOffline(true);
        db->SetServerIdentity(skFirebird, 3.0);
        TIFTable* table = db->GetTables()->Add();
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("T");
        int position = 0;
        for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
            TIFField* field = table->GetFields()->Add();
            field->SetStandaloneDatabase(db.get());
            field->SetStandaloneOwnerName("T");
            field->SetName(name);
            // A gets position 0 and F position 5, the row order the tests start from.
            field->SetPos(position++);
        }
        table->SetStateFlag(mstRefreshing, false);
        table->SetRefreshed(true);
        dialog.reset(CreateForm<TRecordingReorder>());
        // The table name and the database have to be set before show(), which reads both to fill
        // the rows.
        dialog->TableName = QStringLiteral("T");
        dialog->SetDatabase(db.get());
        // Showing fills the rows.
        dialog->show();
    }
    int Ok()
    {
        // Accepted is only the request: the dialog may turn it into Rejected, so the result is
        // read back afterwards.
        dialog->done(QDialog::Accepted);
        return dialog->result();
    }
    std::unique_ptr<TIFDatabase> db;
    std::unique_ptr<TRecordingReorder> dialog;
};

} // namespace

TEST_F(ReorderDialog, OkWithoutAChangeAnswersCancel)
{
    EXPECT_EQ(dialog->RowNames(), QStringList({"A", "B", "C", "D", "E", "F"}));
    EXPECT_FALSE(dialog->tlColumnsType->Visible());
    // Down and back up is no change either; the first row cannot go up, the last not down.
    dialog->tlColumns->SetFocusedNode(dialog->tlColumns->Items(2));
    // Down turns C at index 2 into A B D C E F, and Up restores it only because the focus followed
    // C to index 3. Had it stayed at index 2, Up would move D and give A D B C E F.
    dialog->buDown->click();
    dialog->buUp->click();
    dialog->tlColumns->SetFocusedNode(dialog->tlColumns->Items(0));
    dialog->buUp->click();
    dialog->tlColumns->SetFocusedNode(dialog->tlColumns->Items(5));
    dialog->buDown->click();
    EXPECT_EQ(dialog->RowNames(), QStringList({"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(Ok(), int(QDialog::Rejected));
    EXPECT_TRUE(dialog->Applied.isEmpty());
}

TEST_F(ReorderDialog, MovesShiftTheRowsBetween)
{
    struct Case {
        int from;
        int to;
        QStringList rows;
    };
    // The target is the index the row has after the move: A moved from 0 to 3 ends behind D. Index
    // 6 is past the last row, 5, so nothing moves.
    const Case cases[] = {
        {5, 1, {"A", "F", "B", "C", "D", "E"}},
        {0, 3, {"B", "C", "D", "A", "E", "F"}},
        {2, 2, {"A", "B", "C", "D", "E", "F"}},
        {6, 0, {"A", "B", "C", "D", "E", "F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Refilling restores the table's order; without it the second case would start from A F B
        // C D E and end as F B C A D E.
        dialog->FillRows();
        dialog->MoveRow(c.from, c.to);
        EXPECT_EQ(dialog->RowNames(), c.rows);
        if (c.from != c.to && c.from < 6) {
            EXPECT_EQ(dialog->tlColumns->FocusedNode(), dialog->tlColumns->Items(c.to));
        }
    }
    dialog->FillRows();
    dialog->MoveRow(5, 1);
    EXPECT_EQ(Ok(), int(QDialog::Accepted));
    // OK passes the complete order in a single call, not one call per move.
    EXPECT_EQ(dialog->Applied, QList<QStringList>({{"A", "F", "B", "C", "D", "E"}}));
}

TEST_F(ReorderDialog, DragsMoveThroughTheHandlerAndNeverOntoThemselves)
{
    TcxTreeList* list = dialog->tlColumns;
    // Starting from true shows that the handler itself clears the flag; the last call must set it
    // again from false.
    bool accept = true;
    dialog->tlColumnsDragOver({list->Items(3)}, list->Items(3), accept);
    EXPECT_FALSE(accept);
    dialog->tlColumnsDragOver({list->Items(3)}, nullptr, accept);
    EXPECT_FALSE(accept);
    dialog->tlColumnsDragOver({list->Items(3)}, list->Items(0), accept);
    EXPECT_TRUE(accept);
    ASSERT_TRUE(list->OnMoveTo);
    // D goes in at the place of A, and A, B and C each shift down by one.
    list->OnMoveTo(list, {list->Items(3)}, list->Items(0));
    EXPECT_EQ(dialog->RowNames(), QStringList({"D", "A", "B", "C", "E", "F"}));

    // A type text shows the type column.
    dialog->WithTypes = true;
    dialog->FillRows();
    EXPECT_TRUE(dialog->tlColumnsType->Visible());
    EXPECT_EQ(list->Items(0)->Texts(1), QString("INTEGER"));
}
