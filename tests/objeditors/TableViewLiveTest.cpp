// The table editor on a scratch database: one window per table, its tabs filled from the
// model, its DDL recreating the table elsewhere, changes of several frames compiled in one
// run of the compile dialog, refused changes rolled back, the frames kept in step without
// the server, the Triggers tab's discard question, and the table types.
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "objeditors/TableViewF.h"
#include "platform/fib/FibSQLMonitor.h"
#include "platform/fib/FibServerCallGuard.h"
#include "platform/fib/FibQuery.h"
#include "servers/BaseServer.h"
#include "shell/BaseChildF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "subeditors/AddColumnF.h"
#include "subeditors/ConstraintsFm.h"
#include "subeditors/FieldsFm.h"
#include "subeditors/IBReorderColumnsF.h"
#include "subeditors/IndicesFm.h"
#include "subeditors/TriggersFm.h"
#include "dataview/run/IBDataFm.h"
#include "platform/db/FIBDataSet.h"
#include "widgets/grid/Grid.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/TcpProxy.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ChildHost.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QProcess>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace harlock;
using namespace harlock::test;

namespace {

// Counts the statements the data-access layer prepares.
class StatementCounter : public TFIBSQLMonitorHook {
public:
    // Static because the monitor hooks come from a factory, so a test never holds the instance
    // that does the counting. The list outlives each hook, so a test must clear it before the
    // stretch it wants to measure.
    static inline QStringList prepared;
    void SQLPrepare(TFIBQuery& query) override { prepared.append(query.SQLText()); }
    bool IsFlagWanted(int) const override { return false; }
};

// Kept apart from the fixture's other statements because the DDL test runs them again in a second
// database: the foreign keys of T need both tables there before T can be created.
const QStringList kReferenced = {
    "CREATE TABLE REF_A (ID INTEGER NOT NULL PRIMARY KEY)",
    "CREATE TABLE REF_B (ID INTEGER NOT NULL PRIMARY KEY)",
};

// Gives each test its own database, in which T carries a primary key, two foreign keys, a unique
// and a check constraint, plain, descending and computed indices, and two triggers. Message boxes
// are answered by hooks and their texts land in boxes, so a test can both steer a question and
// check that it was asked. The compile dialog is wrapped to count its runs.
class TableEditorLive : public TLiveDialogTest {
protected:
    // A skip in here keeps the test body from running, but TearDown still follows, so whatever
    // TearDown touches has to cope with a setup that stopped early.
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        QStringList statements = kReferenced;
        // The order matters: REF_A and REF_B come first for the foreign keys, and the indices,
        // triggers and the row follow T. The row is inserted without a QTY, so T_BI turns the null
        // into 0, which passes CHK_T_QTY. Several tests count on this single row: one needs a
        // table that isn't empty, another expects exactly one record in the grid.
        statements << "CREATE TABLE T (ID INTEGER NOT NULL, A_ID INTEGER, B_ID INTEGER, CODE VARCHAR(10), "
                      "NAME VARCHAR(20), QTY INTEGER, NOTE VARCHAR(30), TITLE VARCHAR(15), SPARE INTEGER, "
                      "CONSTRAINT PK_T PRIMARY KEY (ID), "
                      "CONSTRAINT FK_T_A FOREIGN KEY (A_ID) REFERENCES REF_A (ID), "
                      "CONSTRAINT FK_T_B FOREIGN KEY (B_ID) REFERENCES REF_B (ID), "
                      "CONSTRAINT UQ_T_CODE UNIQUE (CODE), "
                      "CONSTRAINT CHK_T_QTY CHECK (QTY >= 0))"
                   << "CREATE INDEX IX_T_NAME ON T (NAME)"
                   << "CREATE DESCENDING INDEX IX_T_QTY ON T (QTY)"
                   << "CREATE INDEX IX_T_NOTE ON T COMPUTED BY (UPPER(NOTE))"
                   << "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.QTY = COALESCE(NEW.QTY, 0); END"
                   << "CREATE TRIGGER T_AU FOR T AFTER UPDATE AS BEGIN END"
                   << "INSERT INTO T (ID, CODE) VALUES (1, 'one')"
                   << "CREATE GLOBAL TEMPORARY TABLE GTT_C (ID INTEGER) ON COMMIT PRESERVE ROWS";
        // A fatal failure inside a helper only leaves the helper; the macro makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(MakeDatabase("tableeditor", statements));
        ObjectEditorDialogs().Error = [this](const QString& text) { boxes << "error:" + text; };
        // The answer is read from the member when the question comes, not when the hook is set, so
        // a test can change YesNoAnswer between two questions.
        ObjectEditorDialogs().YesNo = [this](const QString& text) {
            boxes << text;
            return YesNoAnswer;
        };
        ObjectEditorDialogs().YesNoCancel = [this](const QString& text) {
            boxes << text;
            return int(QMessageBox::Cancel);
        };
        TfmDBObject::ReloadRetryDelayMs() = 10;
        // A copy, not a reference: the next statement replaces the hook, and a wrapper holding a
        // reference to it would end up calling itself. The wrapper counts the run and passes every
        // argument on unchanged.
        const TCompileExecutorHook counted = CompileExecutorHook();
        CompileExecutorHook() = [this, counted](QObject* o, TIFCompileSequence* s, QObject* t, bool show,
                                                int32_t a, int32_t b, bool c) {
            ++dialogRuns;
            return counted(o, s, t, show, a, b, c);
        };
    }
    // The editors go while the dialog hooks are still set, so a question raised by their
    // destruction is answered by a hook. The base class takes down its part last.
    void TearDown() override
    {
        for (const QPointer<TfmDBObject>& editor : editors)
            delete editor.data();
        ObjectEditorDialogs() = {};
        TLiveDialogTest::TearDown();
    }
    // Opens the table through EditTable and remembers the editor for TearDown. Returns null when
    // no editor came back or it is of another class, so callers assert on the result. Opening one
    // table twice lists the same editor twice, which does no harm: deleting it clears both
    // pointers.
    TfmTableView* Open(const QString& name)
    {
        auto* editor = qobject_cast<TfmTableView*>(EditTable(name, db));
        if (editor) {
            editor->SetSkipConnectCheck(true);
            editors << editor;
        }
        return editor;
    }
    // The first column of the grid in the grid's own order, so comparing against a list checks the
    // order as well as the names.
    static QStringList Names(TcxTreeList* grid)
    {
        QStringList names;
        for (int i = 0; i < grid->Count(); ++i)
            names << grid->Items(i)->Texts(0);
        return names;
    }
    // Flattens each row into one string, so a result of several columns compares as a plain list:
    // a row of HEADING and 15 becomes "HEADING|15".
    QStringList Column(const QString& sql)
    {
        QStringList values;
        for (const QStringList& row : Rows(sql))
            values << row.join('|');
        return values;
    }
    // One string per column of T, as name|position|type|length|not null. ID, an INTEGER NOT NULL
    // in first place, gives "ID|0|8|4|1". The connection is a parameter so that the same query can
    // describe the original and a recreated table.
    QStringList ServerColumns(IscTestDb& on)
    {
        QList<QStringList> rows;
        // The type and length live in the field source, hence the join. The null flag is null for
        // a nullable column, so coalesce turns it into 0. The length is in bytes, not characters.
        // EXPECT is used because the ASSERT macros can't return from a function that yields a
        // value.
        EXPECT_TRUE(on.query("select trim(rf.rdb$field_name), rf.rdb$field_position, f.rdb$field_type, "
                             "f.rdb$field_length, coalesce(rf.rdb$null_flag, 0) from rdb$relation_fields rf "
                             "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                             "where rf.rdb$relation_name = 'T' order by rf.rdb$field_position",
                             &rows))
            << on.error().toStdString();
        QStringList values;
        for (const QStringList& row : rows)
            values << row.join('|');
        return values;
    }
    // The keys, indices and triggers of T as the system tables hold them.
    QStringList ServerShape(IscTestDb& on)
    {
        // Three result sets are appended to one list, each sorted by name, so the order in which
        // the objects were created doesn't affect a comparison. Left out is what the server names
        // or makes by itself: NOT NULL constraints (ServerColumns covers the null flag), indices
        // with RDB$ names, and system triggers such as those behind a CHECK.
        QStringList values;
        for (const char* sql :
             {"select trim(rdb$constraint_name), trim(rdb$constraint_type) from rdb$relation_constraints "
              "where rdb$relation_name = 'T' and rdb$constraint_type <> 'NOT NULL' order by 1",
              "select trim(rdb$index_name), coalesce(rdb$unique_flag, 0), coalesce(rdb$index_type, 0), "
              "coalesce(trim(rdb$expression_source), '') from rdb$indices where rdb$relation_name = 'T' "
              "and rdb$index_name not starting 'RDB$' order by 1",
              "select trim(rdb$trigger_name), rdb$trigger_type from rdb$triggers where rdb$relation_name = 'T' "
              "and coalesce(rdb$system_flag, 0) = 0 order by 1"}) {
            QList<QStringList> rows;
            EXPECT_TRUE(on.query(QString::fromLatin1(sql), &rows)) << on.error().toStdString();
            for (const QStringList& row : rows)
                values << row.join('|');
        }
        return values;
    }

    // Guarded pointers, because a test may delete an editor itself; the entry then reads null and
    // deleting it again in TearDown does nothing.
    QList<QPointer<TfmDBObject>> editors;
    // What the yes/no hook returns. Yes by default, so only a test about a refusal has to touch
    // it.
    bool YesNoAnswer = true;
    // Counts calls of the compile executor. Each test has a new fixture object, so the count
    // starts at zero.
    int dialogRuns = 0;
};

} // namespace

// The DDL is judged by its effect, not its wording: isql runs it in a second database, and the
// system tables of both databases must then describe the same T.
TEST_F(TableEditorLive, OneWindowPerTableItsColumnsAndADDLThatRecreatesIt)
{
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    // The same pointer, not merely an equal window: a second request for the table has to find the
    // open editor.
    EXPECT_EQ(Open("T"), editor);
    ASSERT_NE(editor->FieldsFrame(), nullptr);
    EXPECT_EQ(Names(editor->FieldsFrame()->tlObjects),
              QStringList({"ID", "A_ID", "B_ID", "CODE", "NAME", "QTY", "NOTE", "TITLE", "SPARE"}));
    // Item 3 is CODE. The index of the type column is asked from the column itself rather than
    // written as a number.
    EXPECT_EQ(editor->FieldsFrame()->tlObjects->Items(3)->Texts(editor->FieldsFrame()->tlObjectsType->ItemIndex()),
              "VARCHAR(10)");
    ASSERT_NE(editor->IndicesFrame(), nullptr);
    ASSERT_NE(editor->TriggersFrame(), nullptr);
    // isHidden() reports whether the widget itself was hidden. isVisible() would be false for
    // every child here, since this test never shows the window.
    EXPECT_TRUE(editor->paObject->isHidden());

    // The DDL text, run by isql into a database holding only the referenced tables.
    const QString ddl = editor->GetDDLText();
    ASSERT_FALSE(ddl.isEmpty());
    IscTestDb scratch;
    const FbTestEnv& env = FbTestEnv::get();
    const QString scratchPath = env.newDatabasePath("tableeditor_ddl");
    ASSERT_TRUE(scratch.create(env.remote(scratchPath))) << scratch.error().toStdString();
    // Set up only once the database exists; from here on it is dropped however the test ends,
    // including the early return of a failed ASSERT.
    const auto dropScratch = qScopeGuard([&] { scratch.drop(); });
    for (const QString& sql : kReferenced)
        ASSERT_TRUE(scratch.exec(sql)) << scratch.error().toStdString();
    QTemporaryFile script;
    ASSERT_TRUE(script.open());
    script.write((ddl + "\nCOMMIT;\n").toUtf8());
    // isql opens the file by name while this handle is still open, so the text has to leave the
    // buffer first. The file is removed when script goes out of scope, after isql has finished.
    script.flush();
    QProcess isql;
    // Errors and normal output come in one stream, so the failure message below shows what isql
    // complained about.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // With -bail isql stops at the first failing statement and reports it in its exit code;
    // without it, a script with a broken statement in the middle would run on.
    isql.start("isql-fb", {"-q", "-bail", "-user", env.user, "-password", env.password, "-i", script.fileName(),
                           env.remote(scratchPath)});
    // Also false when isql could not be started, so a machine without the program fails here and
    // not at the exit code.
    ASSERT_TRUE(isql.waitForFinished(60000));
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAll().toStdString() << "\n" << ddl.toStdString();
    EXPECT_EQ(ServerColumns(scratch), ServerColumns(admin));
    EXPECT_EQ(ServerShape(scratch), ServerShape(admin)) << ddl.toStdString();
}

// Makes four changes of different kinds, some directly in the model and some through the Fields
// frame, and expects a single run of the dialog to store them all.
TEST_F(TableEditorLive, ColumnChangesOfTheTableTabCompileInOneDialogRun)
{
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    TIFTable* table = editor->GetTable();
    ASSERT_NE(table, nullptr);
    TFieldsFrame* fields = editor->FieldsFrame();
    // NAME grows to 40, TITLE becomes HEADING, SPARE goes, QTY gets a description.
    TIFField* name = table->FindField("NAME");
    ASSERT_NE(name, nullptr);
    // Only the type and the new size are set on the fresh object. SetFieldType gets a raw pointer
    // while the unique_ptr keeps ownership, so the object stays alive to the end of the test.
    auto wider = std::make_unique<TIFFieldData>();
    wider->SetDataType(name->FieldType()->DataType());
    wider->SetSize(40);
    name->SetFieldType(wider.get());
    // The field was changed behind the frame's back, so the frame has to be told; the rename and
    // the drop below go through the frame's own methods.
    fields->NotifyChanged(fields);
    fields->DoRenameObject(table->FindField("TITLE"), "TITLE", "HEADING");
    // DropItem takes no argument and works on the selected row, so the selection must come first.
    fields->SelectItemByName("SPARE");
    fields->DropItem();
    table->FindField("QTY")->SetComment("how many");
    fields->NotifyChanged(fields);
    EXPECT_TRUE(editor->GetModifiedState());
    // Still nine columns on the server: up to here the changes exist only in the model.
    EXPECT_EQ(Column("select count(*) from rdb$relation_fields where rdb$relation_name = 'T'"),
              QStringList({"9"}));

    ASSERT_TRUE(editor->Compile()) << boxes.join('\n').toStdString() << run.join('\n').toStdString();
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_FALSE(editor->GetModifiedState());
    // This query reads the length in characters, so no character set factor shows: HEADING keeps
    // the 15 of TITLE, and NAME has its new 40.
    EXPECT_EQ(Column("select trim(rf.rdb$field_name), f.rdb$character_length from rdb$relation_fields rf "
                     "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                     "where rf.rdb$relation_name = 'T' and rf.rdb$field_name in ('NAME', 'HEADING') order by 1"),
              QStringList({"HEADING|15", "NAME|40"}));
    EXPECT_TRUE(Rows("select 1 from rdb$relation_fields where rdb$relation_name = 'T' and "
                     "rdb$field_name = 'SPARE'")
                    .isEmpty());
    EXPECT_EQ(One("select rdb$description from rdb$relation_fields where rdb$relation_name = 'T' and "
                  "rdb$field_name = 'QTY'"),
              "how many");
    // The window shows the table as the server has it now.
    EXPECT_EQ(Names(editor->FieldsFrame()->tlObjects),
              QStringList({"ID", "A_ID", "B_ID", "CODE", "NAME", "QTY", "NOTE", "HEADING"}));
}

// A description changed and compiled while the server stops answering (the proxy forwards
// nothing, its sockets open): the compile waits for the server off the window's thread (a
// timer on it keeps firing, no client call is made on it meanwhile), and the change is
// stored once the server answers.
TEST_F(TableEditorLive, ACompileOnASilentServerMakesNoCallOnTheWindowsThread)
{
    // The connection is led through a local proxy that can stop passing data on while its sockets
    // stay open. The database must be disconnected before its host and port change, and connected
    // again afterwards.
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    db->Disconnect();
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    db->ClearModifications(false);
    TFIBServerCallGuard::Arm(true);
    // Runs on every way out, also after a failed ASSERT, so neither the guard's state nor a
    // blocked connection reaches the teardown. It is declared after the proxy and therefore runs
    // before the proxy is destroyed.
    const auto disarm = qScopeGuard([&] {
        TFIBServerCallGuard::SetServerSilent(false);
        TFIBServerCallGuard::Arm(false);
        TFIBServerCallGuard::TakeCalls();
        proxy.SetForwarding(true);
    });
    ASSERT_TRUE(db->Connect());
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    TIFTable* table = editor->GetTable();
    ASSERT_NE(table, nullptr);
    table->FindField("QTY")->SetComment("how many");
    editor->FieldsFrame()->NotifyChanged(editor->FieldsFrame());
    ASSERT_TRUE(editor->GetModifiedState());
    // Throws away what was recorded while connecting and opening the editor, so the list checked
    // below holds only the calls made from here on.
    TFIBServerCallGuard::TakeCalls();

    proxy.SetForwarding(false);
    TFIBServerCallGuard::SetServerSilent(true);
    // The network comes back from the window's own timer once it has fired a few times;
    // should the window's thread block in a call instead, the rescue brings it back so that
    // the test fails rather than hangs.
    bool compiling = true;
    // Takes the value of compiling at the fifth tick. It becomes true only if the timer fired
    // while Compile() had not yet returned, which requires the compile to keep the event loop
    // turning.
    bool answeredWhileCompiling = false;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Acts once, on the fifth tick, about 500 ms after the start; earlier and later ticks do
        // nothing.
        if (++ticks != 5)
            return;
        answeredWhileCompiling = compiling;
        // The silence is lifted before the data flows again, so a call made in response to the
        // server's answer isn't counted as one made on a silent server.
        TFIBServerCallGuard::SetServerSilent(false);
        proxy.SetForwarding(true);
    });
    ticker.start(100);
    // Atomic because the rescue thread reads it while this thread writes it.
    std::atomic<bool> ended{false};
    std::thread rescue([&] {
        // At most 300 waits of 50 ms, so 15 seconds. Checking the flag at each step lets the
        // thread finish within about one step of the compile's end.
        for (int i = 0; i < 300 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    const bool compiled = editor->Compile();
    compiling = false;
    // Must be set before the join, which would otherwise sit out the rest of the 15 seconds.
    ended = true;
    rescue.join();
    ticker.stop();
    TFIBServerCallGuard::SetServerSilent(false);
    const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
    EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
    EXPECT_TRUE(answeredWhileCompiling) << "the compile did not wait for the server in a worker";
    EXPECT_TRUE(compiled) << boxes.join('\n').toStdString() << run.join('\n').toStdString();
    EXPECT_EQ(
        One("select rdb$description from rdb$relation_fields where rdb$relation_name = 'T' and "
            "rdb$field_name = 'QTY'"),
        "how many");
}

// The refusal has to come from the server, and afterwards both sides must agree again: no new
// column in the system tables and none in the model, while the editor still counts as modified.
TEST_F(TableEditorLive, ARefusedChangeRollsBackAndTheWindowStaysModified)
{
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    TIFTable* table = editor->GetTable();
    ASSERT_NE(table, nullptr);
    // A NOT NULL column without a default on a table with rows.
    TIFField* added = table->NewField("MUST");
    ASSERT_NE(added, nullptr);
    // Takes the data type of ID, which makes MUST an INTEGER. The row inserted by the fixture
    // would hold null in it, and that is what the server objects to.
    added->FieldType()->SetDataType(table->FindField("ID")->FieldType()->DataType());
    added->SetNotNull(true);
    editor->FieldsFrame()->RefreshWith(false);
    editor->FieldsFrame()->NotifyChanged(editor->FieldsFrame());
    EXPECT_FALSE(editor->Compile());
    // One run shows that the change did reach the compile dialog and wasn't turned away before it.
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_TRUE(boxes.join('\n').contains("NULLs present")) << boxes.join('\n').toStdString();
    EXPECT_TRUE(editor->GetModifiedState());
    EXPECT_TRUE(Rows("select 1 from rdb$relation_fields where rdb$relation_name = 'T' and "
                     "rdb$field_name = 'MUST'")
                    .isEmpty());
    // The model is the server's again: the registered table and the window's project.
    ASSERT_NE(editor->GetTable(), nullptr);
    // The table is asked for again instead of using the pointer from before the compile, because
    // the model has been put back in the meantime.
    EXPECT_EQ(editor->GetTable()->FindField("MUST"), nullptr);
    TIFTable* registered = db->FindTable("T", false);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->FindField("MUST"), nullptr);
}

// UQ_T_CODE rests on CODE alone, so dropping the column must also take the constraint out of the
// other frame, and the empty statement list shows that the refill came from the model.
TEST_F(TableEditorLive, DroppingAColumnRefillsTheConstraintsWithoutTheServer)
{
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    TConstraintFrame* constraints = editor->ConstraintsFrame();
    ASSERT_NE(constraints, nullptr);
    constraints->SetPageIndex(TConstraintFrame::piUnique);
    EXPECT_EQ(Names(constraints->tlUniques), QStringList({"UQ_T_CODE"}));

    // Setting the factory is followed by a reset so that the counting hook comes into use; the
    // guard below does the same with an empty factory to take it out again.
    SetMonitorHookFactory([] { return std::make_unique<StatementCounter>(); });
    ResetMonitorHook();
    const auto restore = qScopeGuard([] {
        SetMonitorHookFactory({});
        ResetMonitorHook();
    });
    // Cleared last, right before the drop, so no statement from opening the editor or switching
    // the page is counted.
    StatementCounter::prepared.clear();
    editor->FieldsFrame()->SelectItemByName("CODE");
    editor->FieldsFrame()->DropItem();
    EXPECT_EQ(Names(editor->FieldsFrame()->tlObjects), QStringList({"ID", "A_ID", "B_ID", "NAME", "QTY", "NOTE", "TITLE", "SPARE"}));
    EXPECT_TRUE(Names(constraints->tlUniques).isEmpty());
    EXPECT_TRUE(StatementCounter::prepared.isEmpty()) << StatementCounter::prepared.join('\n').toStdString();
    EXPECT_TRUE(editor->GetModifiedState());

    // The key goes before its column: the server refuses the column's drop while it stands.
    ASSERT_TRUE(editor->Compile()) << boxes.join('\n').toStdString() << run.join('\n').toStdString();
    EXPECT_TRUE(Rows("select 1 from rdb$relation_fields where rdb$relation_name = 'T' and rdb$field_name = 'CODE'")
                    .isEmpty());
    EXPECT_TRUE(Rows("select 1 from rdb$relation_constraints where rdb$constraint_name = 'UQ_T_CODE'").isEmpty());
}

// The same tab change is tried twice with opposite answers: the first must leave everything as it
// was, the second must lose the change and let the switch through.
TEST_F(TableEditorLive, LeavingTheTriggersTabWithChangesAsksToDiscardThem)
{
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    editor->Pages->setCurrentWidget(editor->tsTriggers);
    TTriggersFrame* triggers = editor->TriggersFrame();
    ASSERT_NE(triggers, nullptr);
    // T_AU under its firing group.
    editor->SelectSubObject("T_AU", 60);
    // The action below works on the focused trigger, so the test first makes sure that the focus
    // is on T_AU and not on its group.
    ASSERT_NE(triggers->tlObjects->FocusedNode(), nullptr);
    ASSERT_EQ(triggers->tlObjects->FocusedNode()->Texts(0), "T_AU");
    ASSERT_TRUE(triggers->aActivate->isEnabled());
    triggers->aActivate->Execute();
    EXPECT_TRUE(editor->TriggersModified());
    EXPECT_TRUE(editor->IsModified());

    // No keeps the tab and the change.
    YesNoAnswer = false;
    // Emptied so that the comparison below sees only the question raised by this one switch.
    boxes.clear();
    editor->Pages->setCurrentWidget(editor->tsObject);
    EXPECT_EQ(boxes, QStringList({"Discard changes?"}));
    // The page widget was told to switch, yet the Triggers tab is current again: on No the editor
    // turns the change of page back.
    EXPECT_EQ(editor->Pages->currentWidget(), editor->tsTriggers);
    EXPECT_TRUE(editor->TriggersModified());

    // Yes drops it: the tab is read again from the server.
    YesNoAnswer = true;
    editor->Pages->setCurrentWidget(editor->tsObject);
    EXPECT_EQ(editor->Pages->currentWidget(), editor->tsObject);
    EXPECT_FALSE(editor->TriggersModified());
    EXPECT_FALSE(editor->IsModified());
    TIFTriggers* collection = editor->GetTable()->GetTriggerCollection();
    ASSERT_NE(collection, nullptr);
    auto* trigger = collection->FindByName("T_AU");
    ASSERT_NE(trigger, nullptr);
    EXPECT_FALSE(trigger->IsModified());
}

TEST_F(TableEditorLive, TheDataTabOpensTheTablesRowsInItsWorker)
{
    // The grid of the Data tab is built by this factory, so it is installed before the editor
    // opens and removed by the guard at the end.
    SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* { return new TIBDataFrame(owner); });
    const auto noFactory = qScopeGuard([] { SetDataFrameFactory(nullptr); });
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Pages->isTabVisible(editor->Pages->indexOf(editor->tsResults)));
    EXPECT_EQ(editor->Pages->tabText(editor->Pages->indexOf(editor->tsResults)), "D&ata");
    editor->Pages->setCurrentWidget(editor->tsResults);
    TResultsFrame* results = editor->ResultsPane();
    ASSERT_NE(results, nullptr);
    ASSERT_NE(results->Grid(), nullptr);
    TIBDataFrame* grid = results->Grid();
    // The rows arrive from a worker, so the test polls. The order of the conditions matters: the
    // view is looked at only when nothing is running, and its count only when it exists. The one
    // record is the fixture's row.
    ASSERT_EVENTUALLY(!grid->IsRunning() && grid->RootView() && grid->RootView()->RecordCount() == 1, 60000);
    EXPECT_NE(grid->qData()->FindField("CODE"), nullptr);
    // Showing the tab again keeps the open grid.
    editor->Pages->setCurrentWidget(editor->tsObject);
    editor->Pages->setCurrentWidget(editor->tsResults);
    EXPECT_EQ(results->Grid(), grid);
}

// The Data tab's Refresh data and the editor's Refresh read the rows again; a record typed
// but not posted was closed with the old rows, unasked, and so was one posted into the
// grid's cache of updates: the commit stored nothing of either.
TEST_F(TableEditorLive, RefreshingTheDataTabAsksBeforeDroppingARecordBeingTyped)
{
    SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
        return new TIBDataFrame(owner);
    });
    const auto noFactory = qScopeGuard([] { SetDataFrameFactory(nullptr); });
    // The values 0, 1 and 2 are returned to the grid as the position of the chosen button.
    enum { Yes, No, Cancel };
    // Each case names the way of refreshing, the answer, whether the row must be in the table at
    // the end, whether the grid must keep the record being typed, and whether the record was
    // posted beforehand. For instance {false, Cancel, false, true} refreshes through the tab,
    // answers Cancel, and expects the record still open and nothing stored.
    const struct {
        bool ObjectRefresh;
        int Answer;
        bool Stored, Kept;
        bool Posted = false;
    } cases[] = {
        {false, Yes, true, false, true}, {true, Yes, true, false, true}, {false, Yes, true, false},
        {false, No, false, false},       {false, Cancel, false, true},   {true, Yes, true, false},
        {true, No, false, false},        {true, Cancel, false, true},
    };
    // Raised before each use, so the eight cases write the IDs 11 to 18 and never meet each other
    // or the fixture's row 1.
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "object refresh " << c.ObjectRefresh << ", answer " << c.Answer);
        TfmTableView* editor = Open("T");
        ASSERT_NE(editor, nullptr);
        editor->Pages->setCurrentWidget(editor->tsResults);
        TResultsFrame* results = editor->ResultsPane();
        ASSERT_NE(results, nullptr);
        // Guarded, because a refresh may put another grid in its place.
        QPointer<TIBDataFrame> grid = results->Grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_EVENTUALLY(
            !grid->IsRunning() && grid->RootView() && grid->RootView()->RecordCount() > 0, 60000);
        QStringList questions;
        // Only the question about the record gets the answer of the case. The one offering Commit
        // is always answered with its first button, so whether the row is stored depends on the
        // first answer alone.
        grid->OnAsk = [&](const QString& q, const QStringList& captions) {
            questions << q;
            // The post question first, then the transaction's.
            return captions.contains(QStringLiteral("Commit")) ? 0 : c.Answer;
        };
        grid->OnShowError = [&](const QString& e) { questions << "error:" + e; };
        TDataSet* ds = grid->qData();
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetValue(++id);
        // CODE is unique and ten characters wide: "typed 11" takes eight and differs from case to
        // case.
        ds->FieldByName(QStringLiteral("CODE"))->SetValue(QStringLiteral("typed %1").arg(id));
        if (c.Posted)
            ds->Post();
        if (c.ObjectRefresh)
            editor->RefreshObject();
        else
            results->RefreshResultsHost();
        // A posted record is sent unasked; one being typed is asked about first.
        const qsizetype postQuestions =
            std::count_if(questions.begin(), questions.end(), [](const QString& q) {
                return q.startsWith(QStringLiteral("The current record is changed."));
            });
        EXPECT_EQ(postQuestions, c.Posted ? 0 : 1);
        if (!c.Posted) {
            // value(0) gives an empty string when nothing was asked, so the check fails instead of
            // reading past the end of the list.
            EXPECT_TRUE(
                questions.value(0).startsWith(QStringLiteral("The current record is changed.")));
        }
        // After Cancel the same grid and data set are still in use, with the record in insert
        // state and its value intact. Cancelling it here leaves no open record to be asked about
        // when the editor is deleted.
        if (c.Kept) {
            ASSERT_EQ(results->Grid(), grid.data());
            EXPECT_EQ(ds->State(), dsInsert);
            EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
            ds->Cancel();
        } else {
            // The old data set isn't touched on this path, since the rows were read again; the
            // test only waits for the reading to end.
            ASSERT_NE(results->Grid(), nullptr);
            ASSERT_EVENTUALLY(!results->Grid()->IsRunning(), 60000);
        }
        // The editor goes before the count, so all that its tab had left to settle is settled by
        // then. It also makes the next case start with a new window, as Open would otherwise
        // return this one.
        delete editor;
        EXPECT_EQ(One(QStringLiteral("select count(*) from T where ID = %1").arg(id)),
                  c.Stored ? "1" : "0");
    }
}

// Closing the editor settles its Data tab while the window still stands: the questions ran
// inside the window's destruction, where the box's event loop met half-freed widgets.
TEST_F(TableEditorLive, ClosingAsksAboutTheDataTabBeforeTheWindowGoes)
{
    SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
        return new TIBDataFrame(owner);
    });
    const auto noFactory = qScopeGuard([] { SetDataFrameFactory(nullptr); });
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    editor->show();
    editor->Pages->setCurrentWidget(editor->tsResults);
    TIBDataFrame* grid = editor->ResultsPane()->Grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EVENTUALLY(!grid->IsRunning() && grid->RootView() && grid->RootView()->RecordCount() > 0,
                      60000);
    // Marks each question with the stage in which it was asked. The handler holds it by reference
    // and so sees the value current at that moment.
    QString phase = QStringLiteral("open");
    QStringList asked;
    grid->OnAsk = [&](const QString& q, const QStringList& captions) {
        // Keeps the text up to the first full stop, so the comparison doesn't depend on the rest
        // of the wording.
        asked << phase + ":" + q.section(QLatin1Char('.'), 0, 0);
        return 0; // Yes, then Commit
    };
    TDataSet* ds = grid->qData();
    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetValue(40);
    // The close may already destroy the window; the pointer is then null and the delete below does
    // nothing.
    QPointer<TfmTableView> window(editor);
    phase = QStringLiteral("closing");
    EXPECT_TRUE(editor->close());
    phase = QStringLiteral("destroying");
    delete window.data();
    // The whole list is compared, so a question asked a second time, or one marked "destroying",
    // fails the test.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("closing:The current record is changed"),
                                  QStringLiteral("closing:There is uncommited transaction")}));
    EXPECT_EQ(One(QStringLiteral("select count(*) from T where ID = 40")), "1");
}

// GTT_C was created with ON COMMIT PRESERVE ROWS, whose rows last as long as the connection, so
// the connection button must be the checked one.
TEST_F(TableEditorLive, TableTypesAndSystemTables)
{
    TfmTableView* gtt = Open("GTT_C");
    ASSERT_NE(gtt, nullptr);
    EXPECT_FALSE(gtt->rgTableType->isHidden());
    EXPECT_TRUE(gtt->rbConnectionGTT->isChecked());
    EXPECT_FALSE(gtt->rbTransactionGTT->isChecked());
    // Firebird has no cascade.
    EXPECT_TRUE(gtt->chCascade->isHidden());
    EXPECT_EQ(gtt->ChosenTemporaryType(), tttPreserve);

    // A system table stays closed while system objects are hidden.
    ASSERT_FALSE(db->HasSystemObjectOption(1));
    EXPECT_EQ(EditTable("RDB$RELATIONS", db), nullptr);
    EXPECT_EQ(EditTable("NO_SUCH_TABLE", db), nullptr);
}

TEST_F(TableEditorLive, AnExternalTableOverTcpShowsItsFileAsText)
{
    const QString file = home.filePath("ext.dat");
    // A server can be configured to refuse external files. That says nothing about the editor, so
    // the test is skipped rather than failed.
    if (!admin.exec(QStringLiteral("CREATE TABLE EXT_T EXTERNAL FILE '%1' (C CHAR(10))").arg(file)))
        GTEST_SKIP() << "external tables refused: " << admin.error().toStdString();
    // The table was created on the admin connection after the fixture was set up, so the list of
    // names has to be read again before the editor can find it.
    db->GetObjectCollection(ifobTable)->RefreshNames();
    TfmTableView* editor = Open("EXT_T");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->rgTableType->isHidden());
    EXPECT_FALSE(editor->edExternal->isHidden());
    EXPECT_TRUE(editor->feExternal->isHidden());
    EXPECT_EQ(editor->edExternal->text(), file);
    EXPECT_EQ(editor->edExternal->maxLength(), 128);
}

namespace {

// The editor as the program shows it: an MDI child of the main window.
class TableEditorInMdiLive : public TableEditorLive {
protected:
    void SetUp() override
    {
        TableEditorLive::SetUp();
        // A skip or fatal failure in the base SetUp only ends that call, so it has to be checked
        // here before the window is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        main = std::make_unique<QWidget>();
        main->resize(1200, 800);
        auto* area = new QMdiArea(main.get());
        area->resize(1200, 800);
        host = new TChildHost(main.get(), area);
        manager = new TWindowsManager(main.get(), host);
        main->show();
        // Answers yes to every question that comes this way and records its text next to the
        // others.
        ServerUIHooks().AskYesNo = [this](const QString& text) {
            boxes << text;
            return true;
        };
        RecordSubEditorBoxes(boxes);
    }
    void TearDown() override
    {
        ServerUIHooks().AskYesNo = nullptr;
        SubEditorDialogs() = {};
        // The modified mark is cleared on all editors first, so that none of them asks about its
        // changes while being deleted. Then the editors go, then the manager, then the window they
        // lived in.
        for (const QPointer<TfmDBObject>& editor : editors)
            if (editor)
                editor->SetModifiedState(false);
        for (const QPointer<TfmDBObject>& editor : editors)
            delete editor.data();
        editors.clear();
        delete manager;
        main.reset();
        // Objects marked with deleteLater() are destroyed now, while the database of the base
        // class still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TableEditorLive::TearDown();
    }
    // The visible items of the grid's context menu as it opens, with their enabled state.
    static QStringList MenuItems(TFieldsFrame* fields)
    {
        // Needs a focused row, whose centre is used as the click position. The request signal is
        // emitted directly, as a right click would cause it, and the items are read only after
        // that. A disabled item gets the suffix " (off)", so looking for "Drop Field" in the list
        // finds it only when it is enabled.
        QMenu* menu = fields->PopupMenu();
        const QRect row = fields->tlObjects->visualItemRect(fields->tlObjects->FocusedNode());
        emit fields->tlObjects->customContextMenuRequested(row.center());
        QStringList items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                items << action->text().remove('&') + (action->isEnabled() ? "" : " (off)");
        menu->hide();
        return items;
    }
    // Finds an item by its text without the accelerator mark, whatever its state. Not finding one
    // is recorded as a failure and gives null, so the caller has to check before triggering it.
    QAction* MenuAction(TFieldsFrame* fields, const QString& text)
    {
        for (QAction* action : fields->PopupMenu()->actions())
            if (action->text().remove('&') == text)
                return action;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    // Goes through the editor's action as a click would, then lets queued events run. There is no
    // result, so callers look at the modified state.
    void Compile(TfmTableView* editor)
    {
        editor->CompileAction()->trigger();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> main;
    TChildHost* host = nullptr;
    TWindowsManager* manager = nullptr;
};

// The Fields tab's menu, keys and dialogs: a column added with Insert, one changed with
// Enter (type and name), one dropped with Delete, compiled; then one moved to the top with
// Reorder Fields and compiled again; each time read back from the system tables.
TEST_F(TableEditorInMdiLive, TheFieldsTabAddsChangesDropsAndReordersColumns)
{
    TfmTableView* editor = Open("T");
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->MdiSubWindow(), nullptr);
    TFieldsFrame* fields = editor->FieldsFrame();
    ASSERT_NE(fields, nullptr);
    editor->Pages->setCurrentWidget(editor->tsObject);
    editor->pcSubitems->setCurrentWidget(editor->tsFields);
    // The keys sent below go to the grid, and the menu depends on the selected row, so the tab,
    // the focus and the selection are set first.
    fields->tlObjects->setFocus();
    fields->SelectItemByName("NAME");
    const QStringList items = MenuItems(fields);
    for (const char* wanted : {"New Field...", "Edit Field...", "Rename Field...", "Drop Field",
                               "Duplicate Field", "Reorder Fields"})
        EXPECT_TRUE(items.contains(wanted)) << wanted << " in " << items.join(", ").toStdString();

    // Insert: a new INTEGER column, OK clicked.
    WhenShown<TfmAddColumn>([](TfmAddColumn* form) {
        form->edName->setText("AMOUNT");
        form->cbType->setCurrentIndex(form->cbType->findText("INTEGER"));
        form->frmOkCancel->buOK->click();
    });
    // The handler has to be registered before the key is sent: by the time keyClick returns, the
    // dialog has been filled in and closed, and the grid is checked at once.
    QTest::keyClick(fields->tlObjects, Qt::Key_Insert);
    EXPECT_TRUE(Names(fields->tlObjects).contains("AMOUNT"))
        << Names(fields->tlObjects).join(",").toStdString();
    // Enter on NAME: VARCHAR(20) becomes VARCHAR(40) named FULL_NAME, Return closes the editor.
    fields->SelectItemByName("NAME");
    WhenShown<TfmAddColumn>([](TfmAddColumn* form) {
        form->edName->setText("FULL_NAME");
        form->edLen->setValue(40);
        QTest::keyClick(form->edName, Qt::Key_Return);
    });
    QTest::keyClick(fields->tlObjects, Qt::Key_Return);
    EXPECT_TRUE(Names(fields->tlObjects).contains("FULL_NAME"))
        << Names(fields->tlObjects).join(",").toStdString();
    // Delete on SPARE, confirmed.
    fields->SelectItemByName("SPARE");
    QTest::keyClick(fields->tlObjects, Qt::Key_Delete);
    EXPECT_FALSE(Names(fields->tlObjects).contains("SPARE"));
    EXPECT_TRUE(editor->GetModifiedState());
    Compile(editor);
    EXPECT_FALSE(editor->GetModifiedState())
        << boxes.join('\n').toStdString() << run.join('\n').toStdString();
    // Lengths are bytes at four per character: FULL_NAME with 40 characters shows 160, CODE with
    // 10 shows 40. FULL_NAME stays at position 4 because it was changed, not dropped and added.
    // SPARE has left position 8, which AMOUNT now takes.
    EXPECT_EQ(ServerColumns(admin).join(' ').toStdString(),
              "ID|0|8|4|1 A_ID|1|8|4|0 B_ID|2|8|4|0 CODE|3|37|40|0 FULL_NAME|4|37|160|0 "
              "QTY|5|8|4|0 NOTE|6|37|120|0 TITLE|7|37|60|0 AMOUNT|8|8|4|0")
        << run.join('\n').toStdString();

    // Reorder Fields from the menu: AMOUNT to the top.
    WhenShown<TfmIFReorder>([](TfmIFReorder* dialog) {
        TcxTreeList* list = dialog->tlColumns;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->Texts(0) == "AMOUNT")
                list->SetFocusedNode(list->Items(i));
        // AMOUNT is last of nine, at index 8, so eight steps up bring it to index 0.
        for (int i = 0; i < 8; ++i)
            dialog->buUp->click();
        dialog->frmOkCancel->buOK->click();
    });
    fields->SelectItemByName("ID");
    // Opened only for its effect: the menu items get the state that belongs to the selected row
    // before one of them is triggered.
    MenuItems(fields);
    QAction* reorder = MenuAction(fields, "Reorder Fields");
    ASSERT_NE(reorder, nullptr);
    reorder->trigger();
    EXPECT_EQ(Names(fields->tlObjects).value(0).toStdString(), "AMOUNT");
    Compile(editor);
    EXPECT_FALSE(editor->GetModifiedState())
        << boxes.join('\n').toStdString() << run.join('\n').toStdString();
    // The same columns as before with AMOUNT at 0 and the others each one place further down;
    // types, lengths and null flags are unchanged.
    EXPECT_EQ(
        ServerColumns(admin).join(' ').toStdString(),
        "AMOUNT|0|8|4|0 ID|1|8|4|1 A_ID|2|8|4|0 B_ID|3|8|4|0 CODE|4|37|40|0 FULL_NAME|5|37|160|0 "
        "QTY|6|8|4|0 NOTE|7|37|120|0 TITLE|8|37|60|0")
        << run.join('\n').toStdString();
}

} // namespace
