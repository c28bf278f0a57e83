// New tables on a scratch database: the key in click order, an autoincrement column whose
// generator, trigger and table commit together, the proposed free name, a compile that
// does not commit keeping the window, and the modal dialog.
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/NewTableF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;

namespace {

class NewTableLive : public harlock::test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        MakeDatabase("newtable", {"CREATE TABLE T (ID INTEGER)"});
    }
    static TcxTreeListNode* AddRow(TfrmBaseCreateTable* frame, const QString& name, const QString& type)
    {
        TcxTreeList* grid = frame->tlField;
        TcxTreeListNode* row = grid->Items(grid->Count() - 1);
        grid->setCurrentItem(row, frame->tlFieldName->ItemIndex());
        bool allow = false;
        grid->OnEditing(grid, row, frame->tlFieldName, allow);
        row->SetTexts(frame->tlFieldName->ItemIndex(), name);
        row->SetTexts(frame->tlFieldType->ItemIndex(), type);
        frame->RowData(row)->Field->FieldType()->SetDataType(ibftUnknown);
        frame->ReadRowIntoField(row);
        return row;
    }
    // What the column editor leaves in the record of an autoincrement row.
    static void MakeAutoincrement(TfrmBaseCreateTable* frame, TcxTreeListNode* row, const QString& table)
    {
        TExtendedFieldInfo& info = frame->RowData(row)->Info;
        info.Autoincrement = true;
        info.GeneratorName = QStringLiteral("GEN_C");
        info.TriggerName = QStringLiteral("BI_C");
        info.TableName = table;
        info.InitialValue = 100;
        info.TriggerText = QStringLiteral("CREATE TRIGGER BI_C FOR %1\r\nACTIVE BEFORE INSERT POSITION 0\r\nAS\r\n"
                                          "BEGIN\r\n  IF (NEW.C IS NULL) THEN NEW.C = GEN_ID(GEN_C, 1);\r\nEND")
                               .arg(table);
    }
};

TEST_F(NewTableLive, TheKeyInClickOrderAndAnAutoincrementColumnCommitTogether)
{
    TfmBaseNewTable* window = ShowNewTable(db, QStringLiteral("NT_FIRST"), false);
    ASSERT_NE(window, nullptr);
    auto* frame = static_cast<TfrmIBCreateTable*>(window->Frame());
    TcxTreeListNode* a = AddRow(frame, "A", "INTEGER");
    TcxTreeListNode* b = AddRow(frame, "B", "INTEGER");
    TcxTreeListNode* c = AddRow(frame, "C", "INTEGER");
    for (TcxTreeListNode* row : {c, a, b})
        frame->KeyCellClicked(row);
    MakeAutoincrement(frame, c, QStringLiteral("NT_FIRST"));
    // Renamed after the trigger text was made.
    frame->SetTableName(QStringLiteral("NT_KEYS"));
    window->CompileAction()->trigger();
    EXPECT_TRUE(window->Created()) << boxes.join('\n').toStdString();
    EXPECT_EQ(Rows("select trim(s.rdb$field_name) from rdb$relation_constraints r join rdb$index_segments s "
                   "on s.rdb$index_name = r.rdb$index_name where r.rdb$relation_name = 'NT_KEYS' and "
                   "r.rdb$constraint_type = 'PRIMARY KEY' order by s.rdb$field_position"),
              (QList<QStringList>{{"C"}, {"A"}, {"B"}}));
    EXPECT_EQ(One("select trim(rdb$relation_name) from rdb$triggers where rdb$trigger_name = 'BI_C'"), "NT_KEYS");
    // Table, generator, its value and the trigger went in one run.
    const QStringList starts{"CREATE TABLE", "CREATE GENERATOR", "SET GENERATOR GEN_C TO 100", "CREATE TRIGGER"};
    for (const QString& start : starts)
        EXPECT_TRUE(std::any_of(run.begin(), run.end(), [&](const QString& sql) { return sql.startsWith(start); }))
            << start.toStdString() << "\n" << run.join('\n').toStdString();
    ASSERT_TRUE(admin.exec("INSERT INTO NT_KEYS (A, B) VALUES (1, 2)")) << admin.error().toStdString();
    EXPECT_EQ(One("select c from nt_keys"), "101");
    delete window;
}

TEST_F(NewTableLive, ATakenNameGetsAFreeProposal)
{
    const QString name = ProposeNewTableName(db, QStringLiteral("T"));
    EXPECT_NE(name, QStringLiteral("T"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("T"))) << name.toStdString();
    EXPECT_EQ(ProposeNewTableName(db, QStringLiteral("FREE_ONE")), QStringLiteral("FREE_ONE"));
}

TEST_F(NewTableLive, ACompileThatDoesNotCommitKeepsTheWindowWithItsRows)
{
    const TCompileExecutorHook dialog = CompileExecutorHook();
    CompileExecutorHook() = [](QObject*, TIFCompileSequence*, QObject*, bool, int32_t, int32_t, bool) {
        return false;
    };
    TfmBaseNewTable* window = ShowNewTable(db, QStringLiteral("NT_KEPT"), false);
    auto* frame = window->Frame();
    AddRow(frame, "A", "INTEGER");
    window->CompileAction()->trigger();
    EXPECT_FALSE(window->Created());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(frame->RowCount(), 1);
    EXPECT_TRUE(window->GetModifiedState());
    CompileExecutorHook() = dialog;
    // A second try commits.
    window->CompileAction()->trigger();
    EXPECT_TRUE(window->Created()) << boxes.join('\n').toStdString();
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = 'NT_KEPT'"), "1");
    delete window;
}

TEST_F(NewTableLive, TheModalDialogWaitsForANameAndAColumnAndReturnsTheCreatedName)
{
    Answer = QStringLiteral("Yes");
    WhenShown<TfmIBNewTableModal>([&](TfmIBNewTableModal* dialog) {
        auto* frame = dialog->Frame();
        EXPECT_EQ(frame->GetTableName(), QStringLiteral("lower_one"));
        EXPECT_FALSE(dialog->OkCancelFrame->buOK->isEnabled());
        AddRow(frame, "ID", "INTEGER");
        EXPECT_TRUE(dialog->OkCancelFrame->buOK->isEnabled());
        frame->SetTableName(QString());
        EXPECT_FALSE(dialog->OkCancelFrame->buOK->isEnabled());
        frame->SetTableName(QStringLiteral("lower_one"));
        // A default the server refuses: the dialog stays.
        frame->tlField->Items(0)->SetTexts(frame->tlFieldDefault->ItemIndex(), QStringLiteral("1 +"));
        dialog->reject();
        EXPECT_TRUE(dialog->isVisible());
        frame->tlField->Items(0)->SetTexts(frame->tlFieldDefault->ItemIndex(), QString());
        dialog->reject();
    });
    QString name = QStringLiteral("lower_one");
    ASSERT_TRUE(NewTableModal(db, name)) << boxes.join('\n').toStdString();
    EXPECT_EQ(name, db->IsCapitalizingNames() ? QStringLiteral("LOWER_ONE") : QStringLiteral("lower_one"));
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = '" + name + "'"), "1");
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Save changes?"))) << boxes.first().toStdString();
}

} // namespace
