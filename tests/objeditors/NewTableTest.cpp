// The new-table frame over offline databases: the row typed into, the key positions, the
// rows refusing a key, the move limits, the autoincrement statements, the FOR rewrite and
// a database switch with rows present.
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "objeditors/NewTableF.h"
#include "servers/ServerStartup.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Gives each test a new-table frame named NEW_TABLE over an offline Firebird database with dialect
// 3, so no server is needed. The tests drive the frame through key events, grid handlers, actions
// or direct calls, then read the outcome back from the rows, from Fields() or from the table that
// BuildTable() returns. Rows, their fields and the key order are state inside the frame, so the
// order of calls within a test matters.
class NewTableFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        // The variable points into the temporary folder before the startup object is created, so
        // whatever LoadRepository reads through it comes from there and not from the user's own
        // registry.
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
        frame = std::make_unique<TfrmIBCreateTable>();
        frame->SetDatabase(Offline());
        frame->SetTableName(QStringLiteral("NEW_TABLE"));
    }
    void TearDown() override
    {
        // The frame goes before the databases it was given, and the startup object goes last, the
        // reverse of SetUp. Google Test also runs this after a failed assertion in SetUp, when
        // some of these pointers may still be null; reset() accepts that.
        frame.reset();
        for (TIFDatabase* db : made)
            delete db;
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }
    // Each call makes another database and records it in made, which owns it until TearDown. A
    // test that switches databases therefore keeps the earlier one alive, and made.first() is the
    // one from SetUp.
    TIFDatabase* Offline()
    {
        TIFDatabase* db = CreateMetaObject<TIFDatabase>(nullptr);
        db->SetOffline(true);
        // Dialect and server version are set by hand, as there is no connection to supply them.
        // Dialect 3 is the one that allows quoted identifiers, which the generator test relies on.
        db->SetOfflineSQLDialect(3);
        db->SetServerIdentity(skFirebird, 3.0);
        made << db;
        return db;
    }
    // Starts editing the Name cell of the empty row: the row becomes a column.
    TcxTreeListNode* TypeIntoPlaceholder(const QString& name = {}, const QString& type = {})
    {
        TcxTreeList* grid = frame->tlField;
        // The empty row is the last one. Once it becomes a column a new empty row follows it, so
        // repeated calls fill successive rows.
        TcxTreeListNode* row = grid->Items(grid->Count() - 1);
        grid->setCurrentItem(row, frame->tlFieldName->ItemIndex());
        bool allow = false;
        const bool had = frame->RowData(row) != nullptr;
        // The handler is called directly and no editor opens. The flag starts as false, so the
        // check below passes only if the handler grants editing itself.
        grid->OnEditing(grid, row, frame->tlFieldName, allow);
        EXPECT_TRUE(allow) << had;
        if (!name.isEmpty())
            row->SetTexts(frame->tlFieldName->ItemIndex(), name);
        if (!type.isEmpty())
            row->SetTexts(frame->tlFieldType->ItemIndex(), type);
        // The cells were written without an editor to post them, so the row has to be read into
        // its field explicitly. Arguments left empty keep the default name and type.
        frame->ReadRowIntoField(row);
        return row;
    }
    // Names of the key columns in key order, not in row order.
    QStringList Keys() const
    {
        QStringList keys;
        frame->FillKeyFields(keys);
        return keys;
    }

    // Declared first and so destroyed last; its destructor removes the folder with the registry
    // file.
    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    QList<TIFDatabase*> made;
    std::unique_ptr<TfrmIBCreateTable> frame;
};

TEST_F(NewTableFrame, TypingIntoTheEmptyRowMakesASmallintColumnAndANewEmptyRow)
{
    ASSERT_EQ(frame->tlField->Count(), 1);
    // A null Data pointer is what tells the empty row from a column.
    EXPECT_EQ(frame->tlField->Items(0)->Data(), nullptr);
    // A key typed into the Name cell of the empty row opens its editor.
    frame->resize(600, 400);
    frame->show();
    frame->pcTableInfo->SetActivePage(frame->tsFields);
    TcxTreeListNode* row = frame->tlField->Items(0);
    frame->tlField->setFocus();
    frame->tlField->setCurrentItem(row, frame->tlFieldName->ItemIndex());
    QTest::keyClick(frame->tlField, Qt::Key_X, Qt::ShiftModifier);
    ASSERT_EQ(frame->tlField->Count(), 2);
    // The X is still only in the open editor, so the cell shows the default name until Return
    // posts it.
    EXPECT_EQ(row->Texts(frame->tlFieldName->ItemIndex()), QStringLiteral("NEW_TABLE_FLD"));
    EXPECT_EQ(row->Texts(frame->tlFieldType->ItemIndex()), QStringLiteral("SMALLINT"));
    EXPECT_FALSE(row->Values(frame->tlFieldNotNull->ItemIndex()).toBool());
    EXPECT_TRUE(frame->FocusedRowHasField());
    EXPECT_EQ(frame->tlField->Items(1)->Data(), nullptr);
    // Enter posts the typed name into the row and its column.
    auto* editor = frame->tlField->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The next cell of the row is current; no column was added.
    EXPECT_EQ(frame->tlField->Count(), 2);
    EXPECT_EQ(frame->tlField->currentColumn(), frame->tlFieldType->ItemIndex());
    EXPECT_EQ(row->Texts(frame->tlFieldName->ItemIndex()), QStringLiteral("X"));
    EXPECT_EQ(frame->RowData(row)->Field->GetName(), "X");
    // The next default differs from every name in use.
    TcxTreeListNode* second = TypeIntoPlaceholder();
    // The first column is now called X, which leaves NEW_TABLE_FLD free again. The column after it
    // finds that name taken and gets the suffix 1.
    EXPECT_EQ(second->Texts(frame->tlFieldName->ItemIndex()), QStringLiteral("NEW_TABLE_FLD"));
    TcxTreeListNode* third = TypeIntoPlaceholder();
    EXPECT_EQ(third->Texts(frame->tlFieldName->ItemIndex()), QStringLiteral("NEW_TABLE_FLD1"));
    // Three columns are X, NEW_TABLE_FLD and NEW_TABLE_FLD1; the empty row has no field and is not
    // counted.
    EXPECT_EQ(frame->Fields()->Count(), 3);
    EXPECT_TRUE(frame->IsComplete());
}

// Tab out of the name editor moves on as Enter does; it went to the empty row below
// before, so the next text typed became a column of its own.
TEST_F(NewTableFrame, EnterAndTabInTheNameEditorMoveToTheTypeCellOfTheSameRow)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Return");
        // Each key starts with a new frame, so row 0 is the empty row again. The assignment
        // destroys the previous frame, while its database stays in made.
        frame = std::make_unique<TfrmIBCreateTable>();
        frame->SetDatabase(Offline());
        frame->SetTableName(QStringLiteral("NEW_TABLE"));
        frame->resize(600, 400);
        frame->show();
        frame->pcTableInfo->SetActivePage(frame->tsFields);
        TcxTreeList* grid = frame->tlField;
        TcxTreeListNode* row = grid->Items(0);
        grid->setFocus();
        grid->setCurrentItem(row, frame->tlFieldName->ItemIndex());
        // The first letter goes to the grid and opens the editor holding it; the second goes to
        // the editor itself. Together they give ID.
        QTest::keyClicks(grid, QStringLiteral("I"));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("D"));
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
        EXPECT_EQ(row->Texts(frame->tlFieldName->ItemIndex()), QStringLiteral("ID"));
        EXPECT_EQ(grid->currentItem(), row);
        EXPECT_EQ(grid->currentColumn(), frame->tlFieldType->ItemIndex());
        EXPECT_FALSE(grid->IsEditing());
        // Only the typed column and the empty row.
        EXPECT_EQ(grid->Count(), 2);
    }
}

TEST_F(NewTableFrame, KeyClicksNumberTheKeyInClickOrderAndBlobAndArrayRowsRefuse)
{
    TcxTreeListNode* a = TypeIntoPlaceholder("A", "INTEGER");
    TcxTreeListNode* b = TypeIntoPlaceholder("B", "INTEGER");
    TcxTreeListNode* c = TypeIntoPlaceholder("C", "INTEGER");
    TcxTreeListNode* blob = TypeIntoPlaceholder("D", "BLOB SUB_TYPE 1 SEGMENT SIZE 80");
    TcxTreeListNode* array = TypeIntoPlaceholder("E", "INTEGER [1:5]");
    for (TcxTreeListNode* row : {c, a, b, blob, array})
        frame->KeyCellClicked(row);
    EXPECT_EQ(Keys(), QStringList({"C", "A", "B"}));
    // Positions count from 0 and -1 means not in the key. The clicks C, A, B give 0, 1 and 2,
    // whatever the row order.
    EXPECT_EQ(frame->KeyPosition(c), 0);
    EXPECT_EQ(frame->KeyPosition(blob), -1);
    EXPECT_EQ(frame->KeyPosition(array), -1);
    // Space in the Key column acts as a click; the array row refuses it too.
    frame->tlField->setCurrentItem(array, frame->tlFieldPrimary->ItemIndex());
    QTest::keyClick(frame->tlField, Qt::Key_Space);
    EXPECT_EQ(frame->KeyPosition(array), -1);
    // A second click takes the column out: C, A, B becomes C, B. Its Not Null mark stays set, as
    // checked below.
    frame->KeyCellClicked(a);
    EXPECT_EQ(Keys(), QStringList({"C", "B"}));
    EXPECT_TRUE(a->Values(frame->tlFieldNotNull->ItemIndex()).toBool());
    // Not Null of a key column is not edited in place.
    bool allow = true;
    // The flag starts as true here, so the handler has to clear it to refuse the edit.
    frame->tlField->OnEditing(frame->tlField, c, frame->tlFieldNotNull, allow);
    EXPECT_FALSE(allow);
    // Deleting a key column keeps the others without gaps.
    frame->tlField->SetFocusedNode(c);
    frame->aDeleteField->trigger();
    EXPECT_EQ(Keys(), QStringList({"B"}));
    // B had position 1 behind C and moves up to 0.
    EXPECT_EQ(frame->KeyPosition(b), 0);
    std::unique_ptr<TIFTable> table(frame->BuildTable());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->GetPrimaryKey(), nullptr);
    EXPECT_EQ(table->GetPrimaryKey()->KeyFields(), QStringList({"B"}));
    // The sequence is detached before the unique_ptr deletes the table, as after every BuildTable
    // call in these tests.
    table->SetAttachedSequence(nullptr);
}

TEST_F(NewTableFrame, MoveUpAndDownStopAtTheFirstRowAndBeforeTheEmptyRow)
{
    TcxTreeListNode* a = TypeIntoPlaceholder("A");
    TcxTreeListNode* b = TypeIntoPlaceholder("B");
    frame->tlField->SetFocusedNode(a);
    // The enabled states are read at once, so the update is asked for here and not left to the
    // event loop.
    frame->FrameActions->UpdateActions();
    EXPECT_FALSE(frame->aMoveUp->isEnabled());
    EXPECT_TRUE(frame->aMoveDown->isEnabled());
    frame->aMoveDown->trigger();
    // The rows are now B, A and the empty row, so A is the last one that can move.
    EXPECT_EQ(frame->tlField->Items(1), a);
    frame->FrameActions->UpdateActions();
    EXPECT_TRUE(frame->aMoveUp->isEnabled());
    EXPECT_FALSE(frame->aMoveDown->isEnabled());
    // Nothing moves past the empty row.
    frame->MoveFocusedRow(1);
    EXPECT_EQ(frame->tlField->Items(1), a);
    EXPECT_EQ(frame->tlField->Items(0), b);
    frame->tlField->SetFocusedNode(frame->tlField->Items(2));
    frame->FrameActions->UpdateActions();
    EXPECT_FALSE(frame->aMoveUp->isEnabled());
    EXPECT_FALSE(frame->aEditField->isEnabled());
}

TEST_F(NewTableFrame, AutoincrementRowsQueueTheGeneratorItsValueAndTheTrigger)
{
    // A start value of 0 queues two statements; 100 puts a third between them, the SET GENERATOR
    // checked in the loop.
    const struct {
        int64_t Start;
        QList<int> Kinds;
    } cases[] = {{0, {93, 68}}, {100, {93, 94, 68}}};
    TcxTreeListNode* id = TypeIntoPlaceholder("ID", "INTEGER");
    // A reference into the row's own data: changes made here reach the next BuildTable, and the
    // frame's rewrite of the trigger text can be read back through it.
    TExtendedFieldInfo& info = frame->RowData(id)->Info;
    info.Autoincrement = true;
    info.GeneratorName = QStringLiteral("gen_Id");
    info.TriggerName = QStringLiteral("BI_ID");
    info.TriggerTableName = QStringLiteral("NEW_TABLE");
    info.TriggerText = QStringLiteral("CREATE TRIGGER BI_ID FOR NEW_TABLE\r\nACTIVE BEFORE INSERT POSITION 0\r\n"
                                      "AS BEGIN NEW.ID = GEN_ID(\"gen_Id\", 1); END");
    for (const auto& c : cases) {
        info.StartValue = c.Start;
        std::unique_ptr<TIFTable> table(frame->BuildTable());
        TIFCompileSequence* sequence = table->GetAttachedSequence();
        ASSERT_NE(sequence, nullptr);
        QList<int> kinds;
        for (int64_t i = 0; i < sequence->Count(); ++i)
            kinds << sequence->GetStatement(i)->Kind;
        EXPECT_EQ(kinds, c.Kinds) << c.Start;
        // The name has mixed case, so it must be quoted; unquoted, Firebird would fold it to
        // GEN_ID.
        EXPECT_EQ(sequence->GetStatement(0)->GetSQLText(), QStringLiteral("CREATE GENERATOR \"gen_Id\""));
        if (c.Start) {
            EXPECT_EQ(sequence->GetStatement(1)->GetSQLText(), QStringLiteral("SET GENERATOR \"gen_Id\" TO 100"));
        }
        table->SetAttachedSequence(nullptr);
    }
    QStringList names;
    EXPECT_EQ(frame->GetGeneratorNames(names), 1);
    EXPECT_EQ(frame->GetProcedureNames(names), 0);
    // A renamed table: the name after FOR follows.
    frame->SetTableName(QStringLiteral("Orders"));
    std::unique_ptr<TIFTable> table(frame->BuildTable());
    table->SetAttachedSequence(nullptr);
    // The table name Orders appears in upper case both in the trigger text and in
    // TriggerTableName, while the rest of the first line is kept.
    EXPECT_TRUE(info.TriggerText.startsWith("CREATE TRIGGER BI_ID FOR ORDERS\r\n")) << info.TriggerText.toStdString();
    EXPECT_EQ(info.TriggerTableName, QStringLiteral("ORDERS"));
}

TEST_F(NewTableFrame, TheForRewriteTouchesOnlyTheNameAfterFor)
{
    // The second case has a line break and a quoted name containing a space: the whole quoted name
    // is replaced and the white space before it stays. The third has no FOR, so its text comes
    // back unchanged, ON X included.
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"CREATE TRIGGER T1 FOR OLD ACTIVE BEFORE INSERT AS BEGIN END",
         "CREATE TRIGGER T1 FOR NEW_T ACTIVE BEFORE INSERT AS BEGIN END"},
        {"CREATE TRIGGER T1 FOR\r\n  \"old one\" ACTIVE AS BEGIN END", "CREATE TRIGGER T1 FOR\r\n  NEW_T ACTIVE AS BEGIN END"},
        {"CREATE TRIGGER T1 ACTIVE BEFORE INSERT ON X AS BEGIN END",
         "CREATE TRIGGER T1 ACTIVE BEFORE INSERT ON X AS BEGIN END"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmIBCreateTable::RenameTriggerTable(made.first(), QString::fromUtf8(c.Text), "NEW_T"),
                  QString::fromUtf8(c.Expected))
            << c.Text;
}

TEST_F(NewTableFrame, ADatabaseSwitchMovesTheRowsColumnsIntoTheNewCollection)
{
    TcxTreeListNode* a = TypeIntoPlaceholder("A", "INTEGER");
    TcxTreeListNode* b = TypeIntoPlaceholder("B", "VARCHAR(10)");
    // Both pointers are taken before the switch. The field must be the same object afterwards, not
    // a copy, while the old collection pointer is only compared and never dereferenced.
    TIFField* field = frame->RowData(a)->Field;
    TIFFields* before = frame->Fields();
    frame->SetDatabase(Offline());
    ASSERT_NE(frame->Fields(), nullptr);
    EXPECT_NE(frame->Fields(), before);
    EXPECT_EQ(frame->RowData(a)->Field.data(), field);
    EXPECT_EQ(field->GetCollection(), frame->Fields());
    EXPECT_EQ(frame->Fields()->Count(), 2);
    std::unique_ptr<TIFTable> table(frame->BuildTable());
    ASSERT_EQ(table->GetFields()->Count(), 2);
    // Column order survives the switch: B is still at index 1.
    EXPECT_EQ(table->GetFields()->GetItem(1)->GetName(), "B");
    table->SetAttachedSequence(nullptr);
    // Deleting a row frees its column.
    frame->tlField->SetFocusedNode(b);
    frame->aDeleteField->trigger();
    EXPECT_EQ(frame->Fields()->Count(), 1);
}

} // namespace
