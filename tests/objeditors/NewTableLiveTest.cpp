// New tables on a scratch database: the key in click order, an autoincrement column whose
// generator, trigger and table commit together, the proposed free name, a compile that
// does not commit keeping the window, and the modal dialog.
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/NewTableF.h"
#include "objeditors/TableViewF.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "subeditors/AddColumnF.h"
#include "subeditors/ConstrF.h"
#include "subeditors/ConstraintsFm.h"
#include "subeditors/ForeignFm.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "tests/support/NewTableTyping.h"
#include "platform/fib/FibDatabase.h"
#include "tests/support/TcpProxy.h"
#include "tests/support/Eventually.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/BaseDBDependF.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <thread>
#include <chrono>
#include <atomic>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;

namespace {

// Live tests of the new table window and its modal form. They need a Firebird server; AddRow fills
// the grid directly where typing itself is not under test, and the outcome is read from the system
// tables.
class NewTableLive : public harlock::test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp at once and the test body does not run, but TearDown still does,
        // with no database made.
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        // T serves as a name already taken, and CUSTOMERS has the primary key that the foreign key
        // test refers to.
        MakeDatabase("newtable", {"CREATE TABLE T (ID INTEGER)",
                                  "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY)"});
    }
    static TcxTreeListNode* AddRow(TfrmBaseCreateTable* frame, const QString& name, const QString& type)
    {
        TcxTreeList* grid = frame->tlField;
        // Writes into the last row, which the grid keeps blank for the next entry. Successive
        // calls rely on a new blank row appearing after the one just filled.
        TcxTreeListNode* row = grid->Items(grid->Count() - 1);
        grid->setCurrentItem(row, frame->tlFieldName->ItemIndex());
        bool allow = false;
        // Setting texts from code is no edit by the user, so the editing event is raised by hand
        // before the row's record is used below.
        grid->OnEditing(grid, row, frame->tlFieldName, allow);
        row->SetTexts(frame->tlFieldName->ItemIndex(), name);
        row->SetTexts(frame->tlFieldType->ItemIndex(), type);
        // The type is reset first, so that the one read back comes from the cell text and not from
        // an earlier state of the field.
        frame->RowData(row)->Field->FieldType()->SetDataType(ibftUnknown);
        frame->ReadRowIntoField(row);
        return row;
    }
    // What the column editor leaves in the record of an autoincrement row.
    static void MakeAutoincrement(TfrmBaseCreateTable* frame, TcxTreeListNode* row, const QString& table)
    {
        // Generator, trigger and start value sit in the row's record, from where the compile picks
        // them up. The table name is stored twice, on its own and inside the trigger text, and a
        // later rename has to reach both.
        TExtendedFieldInfo& info = frame->RowData(row)->Info;
        info.Autoincrement = true;
        info.GeneratorName = QStringLiteral("GEN_C");
        info.TriggerName = QStringLiteral("BI_C");
        info.TriggerTableName = table;
        info.StartValue = 100;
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
    // The clicks run C, A, B while the columns were added as A, B, C, so a key built in column
    // order would be noticed.
    for (TcxTreeListNode* row : {c, a, b})
        frame->KeyCellClicked(row);
    MakeAutoincrement(frame, c, QStringLiteral("NT_FIRST"));
    // Renamed after the trigger text was made.
    frame->SetTableName(QStringLiteral("NT_KEYS"));
    window->CompileAction()->trigger();
    EXPECT_TRUE(window->Created()) << boxes.join('\n').toStdString();
    // Index segments sorted by position give the order of the key columns as the server stored it.
    EXPECT_EQ(Rows("select trim(s.rdb$field_name) from rdb$relation_constraints r join rdb$index_segments s "
                   "on s.rdb$index_name = r.rdb$index_name where r.rdb$relation_name = 'NT_KEYS' and "
                   "r.rdb$constraint_type = 'PRIMARY KEY' order by s.rdb$field_position"),
              (QList<QStringList>{{"C"}, {"A"}, {"B"}}));
    // The trigger text was built for NT_FIRST, so finding NT_KEYS here proves that the rename
    // reached it.
    EXPECT_EQ(One("select trim(rdb$relation_name) from rdb$triggers where rdb$trigger_name = 'BI_C'"), "NT_KEYS");
    // Table, generator, its value and the trigger went in one run.
    const QStringList starts{"CREATE TABLE", "CREATE GENERATOR", "SET GENERATOR GEN_C TO 100", "CREATE TRIGGER"};
    // Only the presence of each statement is checked, not the order in which they ran.
    for (const QString& start : starts)
        EXPECT_TRUE(std::any_of(run.begin(), run.end(), [&](const QString& sql) { return sql.startsWith(start); }))
            << start.toStdString() << "\n" << run.join('\n').toStdString();
    ASSERT_TRUE(admin.exec("INSERT INTO NT_KEYS (A, B) VALUES (1, 2)")) << admin.error().toStdString();
    // C was left out of the insert, so the trigger fills it: the generator stands at 100 and
    // GEN_ID adds 1, which gives 101.
    EXPECT_EQ(One("select c from nt_keys"), "101");
    delete window;
}

TEST_F(NewTableLive, ATakenNameGetsAFreeProposal)
{
    const QString name = ProposeNewTableName(db, QStringLiteral("T"));
    EXPECT_NE(name, QStringLiteral("T"));
    // Only the beginning is checked; what is appended to make the name free is left open.
    EXPECT_TRUE(name.startsWith(QStringLiteral("T"))) << name.toStdString();
    EXPECT_EQ(ProposeNewTableName(db, QStringLiteral("FREE_ONE")), QStringLiteral("FREE_ONE"));
}

TEST_F(NewTableLive, ACompileThatDoesNotCommitKeepsTheWindowWithItsRows)
{
    // Kept to be put back below. It is the fixture's wrapper, which also records the statements.
    const TCompileExecutorHook dialog = CompileExecutorHook();
    // Answers false without running anything, which is how a compile that did not commit looks to
    // the window.
    CompileExecutorHook() = [](QObject*, TIFCompileSequence*, QObject*, bool, int32_t, int32_t, bool) {
        return false;
    };
    TfmBaseNewTable* window = ShowNewTable(db, QStringLiteral("NT_KEPT"), false);
    auto* frame = window->Frame();
    AddRow(frame, "A", "INTEGER");
    window->CompileAction()->trigger();
    EXPECT_FALSE(window->Created());
    EXPECT_TRUE(window->isVisible());
    // The blank row at the end of the grid is not counted, so one filled row gives 1.
    EXPECT_EQ(frame->RowCount(), 1);
    EXPECT_TRUE(window->GetModifiedState());
    // Restored before the second try, which must reach the server.
    CompileExecutorHook() = dialog;
    // A second try commits.
    window->CompileAction()->trigger();
    EXPECT_TRUE(window->Created()) << boxes.join('\n').toStdString();
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = 'NT_KEPT'"), "1");
    delete window;
}

TEST_F(NewTableLive, TheModalDialogWaitsForANameAndAColumnAndReturnsTheCreatedName)
{
    // Leaving a changed dialog asks "Save changes?", and Yes turns the reject into a compile. The
    // two reject calls below are therefore attempts to create the table.
    Answer = QStringLiteral("Yes");
    WhenShown<TfmIBNewTableModal>([&](TfmIBNewTableModal* dialog) {
        auto* frame = dialog->Frame();
        EXPECT_EQ(frame->GetTableName(), QStringLiteral("lower_one"));
        // OK needs both a name and a column: the name is there but no column yet, and further down
        // the column is there while the name is empty.
        EXPECT_FALSE(dialog->OkCancelFrame->buOK->isEnabled());
        AddRow(frame, "ID", "INTEGER");
        EXPECT_TRUE(dialog->OkCancelFrame->buOK->isEnabled());
        frame->SetTableName(QString());
        EXPECT_FALSE(dialog->OkCancelFrame->buOK->isEnabled());
        frame->SetTableName(QStringLiteral("lower_one"));
        // A default the server refuses: the dialog stays.
        frame->tlField->Items(0)->SetTexts(frame->tlFieldDefault->ItemIndex(), QStringLiteral("1 +"));
        // The incomplete default "1 +" makes the server refuse the statement; the run is rolled
        // back and the dialog has to stay open for a correction.
        dialog->reject();
        EXPECT_TRUE(dialog->isVisible());
        frame->tlField->Items(0)->SetTexts(frame->tlFieldDefault->ItemIndex(), QString());
        // With the default cleared the compile succeeds, the dialog closes and NewTableModal
        // returns true.
        dialog->reject();
    });
    // Goes in as the proposed name and comes back as the one created.
    QString name = QStringLiteral("lower_one");
    ASSERT_TRUE(NewTableModal(db, name)) << boxes.join('\n').toStdString();
    // The expected spelling depends on whether the database is set to capitalize names; the query
    // after it uses the returned spelling, because the system tables store names exactly.
    EXPECT_EQ(name, db->IsCapitalizingNames() ? QStringLiteral("LOWER_ONE") : QStringLiteral("lower_one"));
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = '" + name + "'"), "1");
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Save changes?"))) << boxes.first().toStdString();
}

// OK while the server is silent: the name check waits behind the panel laid over the dialog
// with Cancel; the dialog's own Cancel does nothing meanwhile (no "Save changes?" inside the
// pending check); the panel's Cancel ends the wait within the cancel bound and the dialog
// stays open.
TEST_F(NewTableLive, OkOnASilentServerWaitsBehindACancelInFrontAndTheDialogsCancelWaits)
{
    harlock::test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    // Host and port take effect with a new connection, so the database is disconnected, pointed at
    // the proxy and connected again.
    db->Disconnect();
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    ASSERT_TRUE(db->Connect());
    // The dialog is rejected at the end with a column entered; No discards it, so nothing is
    // created.
    Answer = QStringLiteral("No");
    // A guard against a hang: the network comes back after a minute.
    std::atomic<bool> done{false};
    // The thread refers to locals of this test and has to be joined before they go. Until then the
    // test body uses only checks that continue after a failure, since leaving with a running
    // thread would end the process.
    std::thread rescue([&] {
        // 1200 steps of 50 ms make 60 seconds; setting done ends the loop sooner.
        for (int i = 0; i < 1200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    bool waited = false, inFront = false, stayed = false;
    // Here and for afterCancel, -1 means that the place which sets the value was never reached.
    qsizetype boxesDuringWait = -1;
    qint64 afterCancel = -1;
    WhenShown<TfmIBNewTableModal>([&](TfmIBNewTableModal* dialog) {
        auto* frame = dialog->Frame();
        AddRow(frame, "ID", "INTEGER");
        ASSERT_TRUE(dialog->OkCancelFrame->buOK->isEnabled());
        QElapsedTimer sinceCancel;
        QTimer probe;
        probe.setInterval(10);
        // The click on OK does not return while the check waits, so everything meant to happen
        // during the wait is done from this timer, inside the wait's own event loop.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* wait = dialog->findChild<TWaitingFrame*>(QStringLiteral("frmServerWorkWaiting"));
            // Acts a single time, and only once the panel shows with its Cancel button.
            if (waited || !wait || !wait->IsShowing() || wait->CancelButton()->isHidden())
                return;
            waited = true;
            // The panel has to lie in the dialog itself, not in a window of its own.
            inFront = wait->window() == dialog && wait->isVisible();
            const qsizetype before = boxes.size();
            // Tries both ways out, the Cancel button and closing the window; neither may bring up
            // a box.
            QTest::mouseClick(dialog->OkCancelFrame->buCancel, Qt::LeftButton);
            dialog->close();
            boxesDuringWait = boxes.size() - before;
            // Started just before the panel's Cancel, so the time measured is that from the click
            // to the return of the OK click.
            sinceCancel.start();
            QTest::mouseClick(wait->CancelButton(), Qt::LeftButton);
        });
        probe.start();
        // Traffic stops only now, after connecting and filling the row, so that the first request
        // to hang is the one made by OK.
        proxy.SetForwarding(false);
        QTest::mouseClick(dialog->OkCancelFrame->buOK, Qt::LeftButton);
        afterCancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
        probe.stop();
        stayed = dialog->isVisible();
        // Traffic has to flow again before the steps end, because the dialog is then rejected and
        // the test goes on using the database.
        proxy.SetForwarding(true);
    });
    QString name = QStringLiteral("NT_SILENT");
    EXPECT_FALSE(NewTableModal(db, name)) << boxes.join('\n').toStdString();
    done = true;
    // Joined before the first ASSERT, which could leave the test.
    rescue.join();
    ASSERT_TRUE(waited);
    EXPECT_TRUE(inFront);
    EXPECT_EQ(boxesDuringWait, 0) << boxes.join('\n').toStdString();
    EXPECT_TRUE(stayed);
    // The bound and a margin for a loaded machine; without the drop the wait never ends.
    EXPECT_GE(afterCancel, 0);
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    // The admin connection goes straight to the server and not through the proxy, so it can be
    // asked right after the wait.
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = 'NT_SILENT'"), "0");
    // The attachment the Cancel dropped comes back by itself.
    db->GetFIBDatabase()->SetWaitForRestoreConnect(100);
    ASSERT_EVENTUALLY(!db->IsConnectionLost(), 60000);
}

QStringList ServerColumnsOf(harlock::test::IscTestDb& on, const QString& table)
{
    // Reads the columns in table order and makes one text per column from name, type code and
    // length in characters. Types without a character length count as 0, so a VARCHAR(20) named
    // NAME becomes "NAME|37|20".
    QList<QStringList> rows;
    EXPECT_TRUE(on.query(
        "select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$character_length, 0) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = '" +
            table + "' order by rf.rdb$field_position",
        &rows))
        << on.error().toStdString();
    QStringList values;
    for (const QStringList& row : rows)
        values << row.join('|');
    return values;
}

// A new table as a user makes it: one column through New Field's "Add New Field" dialog,
// two typed into the grid whose types are chosen from the Data Type cell; compiled, the
// table's editor opens in the window's place and takes a foreign key to an existing table.
TEST_F(NewTableLive, TypedColumnsThroughTheColumnEditorAndAForeignKeyInTheOpenedEditor)
{
    harlock::test::RecordSubEditorBoxes(boxes);
    InstallTableEditor();
    // Runs on every way out, failed assertions included. The callbacks refer to the fixture's list
    // and must not outlive it.
    const auto remove = qScopeGuard([] {
        RemoveTableEditor();
        SubEditorDialogs() = {};
    });
    // A guarded pointer, since the window is expected to destroy itself after the compile; the
    // check further down relies on its turning null.
    QPointer<TfmBaseNewTable> window = ShowNewTable(db, QStringLiteral("NT_ORDERS"), true);
    ASSERT_NE(window, nullptr);
    auto* frame = static_cast<TfrmIBCreateTable*>(window->Frame());
    frame->pcTableInfo->SetActivePage(frame->tsFields);
    TcxTreeList* grid = frame->tlField;
    const int typeColumn = frame->tlFieldType->ItemIndex();

    // Typed ID; F2 on its Data Type cell opens the column editor: INTEGER, OK clicked.
    ASSERT_NO_FATAL_FAILURE(harlock::test::TypeNewTableRow(frame, "ID"));
    QString title;
    WhenShown<TfmAddColumn>([&](TfmAddColumn* form) {
        // Also serves as proof that the steps ran. If no editor opened, the title stays empty and
        // the check after the key press fails.
        title = form->windowTitle();
        EXPECT_EQ(form->edName->text(), "ID");
        form->cbType->setCurrentIndex(form->cbType->findText("INTEGER"));
        form->frmOkCancel->buOK->click();
        EXPECT_FALSE(form->isVisible())
            << "OK left the column editor open: " << form->edName->text().toStdString() << " "
            << boxes.join('\n').toStdString();
    });
    QTest::keyClick(grid, Qt::Key_F2);
    // Handles whatever the key press queued, so that the editor has opened and closed before the
    // cell is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(title.isEmpty()) << "the Data Type cell opened no editor";
    EXPECT_EQ(grid->Items(0)->Texts(typeColumn).toStdString(), "INTEGER");
    EXPECT_EQ(grid->Items(0)->Texts(frame->tlFieldName->ItemIndex()).toStdString(), "ID");

    // Typed NAME; a key typed on its Data Type cell: VARCHAR(20), Return closes the editor.
    ASSERT_NO_FATAL_FAILURE(harlock::test::TypeNewTableRow(frame, "NAME"));
    WhenShown<TfmAddColumn>([&](TfmAddColumn* form) {
        form->cbType->setCurrentIndex(form->cbType->findText("VARCHAR"));
        form->edLen->setValue(20);
        QTest::keyClick(form->edName, Qt::Key_Return);
    });
    QTest::keyClicks(grid, "V");
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->Items(1)->Texts(typeColumn).toStdString(), "VARCHAR(20)");

    // New Field from the grid's menu: "Add New Field", OK.
    WhenShown<TfmAddColumn>([&](TfmAddColumn* form) {
        title = form->windowTitle();
        form->edName->setText("CUSTOMER_ID");
        form->cbType->setCurrentIndex(form->cbType->findText("INTEGER"));
        form->frmOkCancel->buOK->click();
    });
    // Triggering the action would work even if no menu offered it, so its place in the grid's menu
    // is checked separately.
    ASSERT_TRUE(frame->pmFields->actions().contains(frame->aNewField));
    frame->aNewField->trigger();
    EXPECT_EQ(title, "Add New Field");
    ASSERT_EQ(frame->RowCount(), 3) << boxes.join('\n').toStdString();
    EXPECT_EQ(grid->Items(2)->Texts(frame->tlFieldName->ItemIndex()), "CUSTOMER_ID");
    // Insert Field before NAME, left with Cancel: "Save changes?" Yes keeps the column.
    SubEditorDialogs().YesNoCancelWithCheck = [this](const QString& text, const QString&, bool&) {
        // Replaces the recorder that answered No but keeps recording, because the question itself
        // is checked below.
        boxes << "ask:" + text;
        return int(QMessageBox::Yes);
    };
    // Insert Field puts the new column before the focused row, so NAME at index 1 moves down and
    // MADE_ON takes its place.
    grid->SetFocusedNode(grid->Items(1));
    WhenShown<TfmAddColumn>([](TfmAddColumn* form) {
        form->edName->setText("MADE_ON");
        form->cbType->setCurrentIndex(form->cbType->findText("DATE"));
        form->frmOkCancel->buCancel->click();
    });
    frame->aInsertField->trigger();
    EXPECT_TRUE(boxes.contains("ask:Save changes?")) << boxes.join('\n').toStdString();
    ASSERT_EQ(frame->RowCount(), 4) << boxes.join('\n').toStdString();
    EXPECT_EQ(grid->Items(1)->Texts(frame->tlFieldName->ItemIndex()), "MADE_ON");

    window->CompileAction()->trigger();
    QCoreApplication::processEvents();
    // In the system tables 8 is INTEGER, 12 DATE and 37 VARCHAR. The order also shows that the
    // inserted column was created in second place.
    EXPECT_EQ(ServerColumnsOf(admin, "NT_ORDERS").join(' ').toStdString(),
              "ID|8|0 MADE_ON|12|0 NAME|37|20 CUSTOMER_ID|8|0")
        << boxes.join('\n').toStdString() << run.join('\n').toStdString();
    // processEvents does not reliably deliver deferred deletions, so they are sent explicitly
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // The table's editor: Constraints, Foreign Keys, New.
    auto* editor = KeepEditor<TfmTableView>(EditTable(QStringLiteral("NT_ORDERS"), db));
    ASSERT_NE(editor, nullptr);
    editor->SetSkipConnectCheck(true);
    editor->Pages->setCurrentWidget(editor->tsObject);
    editor->pcSubitems->setCurrentWidget(editor->tsConstraints);
    TConstraintFrame* constraints = editor->ConstraintsFrame();
    ASSERT_NE(constraints, nullptr);
    constraints->SetPageIndex(TConstraintFrame::piForeign);
    WhenShown<TfmConstraint>([](TfmConstraint* form) {
        auto* key = qobject_cast<TForeignFrame*>(form->KindFrame());
        ASSERT_NE(key, nullptr);
        // Picks the referenced table from the list by its name; the column that refers to it is
        // then moved into the key's field list.
        TcxTreeList* tables = key->tlcTables->Tree();
        for (int i = 0; i < tables->Count(); ++i)
            if (tables->Items(i)->Texts(0) == "CUSTOMERS")
                key->tlcTables->SelectNode(tables->Items(i));
        EXPECT_TRUE(key->frmFields->dlFieldsList->IncludeItem("CUSTOMER_ID"));
        form->frmOkCancel->buOK->click();
    });
    ASSERT_TRUE(constraints->aNew->isEnabled());
    constraints->aNew->trigger();
    // OK in the constraint dialog only adds the key to the editor; this compile is what sends it
    // to the server.
    ASSERT_TRUE(editor->Compile())
        << boxes.join('\n').toStdString() << run.join('\n').toStdString();
    // Goes from the foreign key through rdb$ref_constraints to the unique constraint it refers to,
    // and from there to the table owning that one, so both ends of the key are checked.
    EXPECT_EQ(
        Rows("select trim(s.rdb$field_name), trim(p.rdb$relation_name) from "
             "rdb$relation_constraints r "
             "join rdb$index_segments s on s.rdb$index_name = r.rdb$index_name "
             "join rdb$ref_constraints c on c.rdb$constraint_name = r.rdb$constraint_name "
             "join rdb$relation_constraints p on p.rdb$constraint_name = c.rdb$const_name_uq "
             "where r.rdb$relation_name = 'NT_ORDERS' and r.rdb$constraint_type = 'FOREIGN KEY'"),
        (QList<QStringList>{{"CUSTOMER_ID", "CUSTOMERS"}}));
}

// A type typed on the Data Type cell, as a user goes on from the name: the keys that come
// before the column editor shows opened an editor each, and those after it landed in the
// editor's name field, renaming the column.
TEST_F(NewTableLive, ATypeTypedOnTheDataTypeCellOpensOneEditorWhoseTypeListTakesTheText)
{
    QPointer<TfmBaseNewTable> window = ShowNewTable(db, QStringLiteral("NT_TYPED"), false);
    ASSERT_NE(window, nullptr);
    // Closes the window on every way out, unless it has already gone.
    const auto close = qScopeGuard([&] {
        if (window)
            window->close();
    });
    auto* frame = static_cast<TfrmIBCreateTable*>(window->Frame());
    frame->pcTableInfo->SetActivePage(frame->tsFields);
    TcxTreeList* grid = frame->tlField;
    // Tab ends the name and moves on to the Data Type cell, where the typing below begins.
    ASSERT_NO_FATAL_FAILURE(harlock::test::TypeNewTableRow(frame, "ID", Qt::Key_Tab));
    int shown = 0;
    QString typeShown, nameShown;
    bool typeFocused = false;
    // Every column editor that shows is counted; the first takes the rest of the typing.
    QTimer watch;
    watch.setInterval(10);
    // WhenShown stops after the first dialog it finds. This timer keeps looking, so that a second
    // editor is counted as well.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TfmAddColumn*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Any further editor is dismissed at once, so that it raises the count without blocking
        // the test.
        if (++shown > 1) {
            form->reject();
            return;
        }
        // The window's focus (the offscreen platform activates no window).
        QWidget* focus = form->focusWidget();
        typeFocused = focus == form->cbType;
        // Goes to whatever has the focus: in the type list the text completes INTE to INTEGER,
        // while in the name field it would change ID, which the checks below would show.
        if (focus)
            QTest::keyClicks(focus, QStringLiteral("GER"));
        typeShown = form->cbType->currentText();
        nameShown = form->edName->text();
        form->frmOkCancel->buOK->click();
    });
    watch.start();
    // The first key asks for the editor; the other three arrive before it shows and must neither
    // open more editors nor get lost.
    QTest::keyClicks(grid, QStringLiteral("INTE"));
    // Both conditions are needed, since no modal window is active before the editor opens either.
    ASSERT_EVENTUALLY(shown > 0 && !QApplication::activeModalWidget(), 30000);
    QCoreApplication::processEvents();
    // Stopped only after the pending events are handled, so that an editor opening late is still
    // counted.
    watch.stop();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(typeFocused);
    EXPECT_EQ(typeShown, QStringLiteral("INTEGER"));
    EXPECT_EQ(nameShown, QStringLiteral("ID"));
    EXPECT_EQ(grid->Items(0)->Texts(frame->tlFieldName->ItemIndex()), QStringLiteral("ID"));
    EXPECT_EQ(grid->Items(0)->Texts(frame->tlFieldType->ItemIndex()), QStringLiteral("INTEGER"));
}

} // namespace
