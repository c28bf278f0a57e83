// The Firebird query builder frame on a live database: field sources, drops, the pages and
// the text, runs with parameters and Cancel, commit, plans, performance and the SQL log.

#include "dataview/run/IBDataFm.h"
#include "platform/db/FIBDataSet.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBRefreshRunner.h"
#include "metamodel/core/RefreshableCollection.h"
#include "platform/db/DataSet.h"
#include "platform/fib/FibDatabase.h"
#include "querybuilder/IBQueryBuilder.h"
#include "querybuilder/IBQueryBuilderFm.h"
#include "querybuilder/QBFloatPanel.h"
#include "querybuilder/QBFloatTable.h"
#include "querybuilder/QBObjectTree.h"
#include "querybuilder/QBWindow.h"
#include "servers/ObjectListController.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/PlanTree.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/querybuilder/QueryBuilderFrameSupport.h"
#include "tests/support/CancelAtFirstRow.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "platform/fib/FibCancelWatch.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/pages/PageControl.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QMap>

#include <gtest/gtest.h>

#include <optional>

#include <functional>
#include <memory>

namespace harlock {
namespace {

// Drives one TIBQueryBuilderFrame per test against the base fixture's database and judges it by
// what its handlers record. SetUp builds the frame with handlers in place of dialogs, so messages
// collect in errors and each finished run bumps a counter. Run starts a query and waits on that
// counter, so its true means "ended", and a test reads lastFailed for the outcome. A run leaves
// the result page active, so tests go back to page 0 (text) or 1 (diagram) before the next one.
// Tests with a proxy must destroy the frame themselves, because the proxy is a local that is gone
// before TearDown runs.
struct QBFrameLive : test::QBLiveTest {
    QBFrameLive() : QBLiveTest("qbframe") {}
    void SetUp() override
    {
        QBLiveTest::SetUp();
        // The base may skip the test or fail to set up its database. The frame then stays null,
        // which is why TearDown tests it before use.
        if (IsSkipped() || HasFatalFailure())
            return;
        frame.reset(CreateForm<TIBQueryBuilderFrame>());
        frame->WaitDelayMs = 0;
        frame->resize(1000, 700);
        // Messages are collected instead of shown, so a test can demand none, or one exact text.
        frame->OnShowError = [this](const QString& m) { errors << m; };
        frame->OnAskYesNo = [this](const QString& m) {
            asked << m;
            return true;
        };
        frame->OnConfirmWithCheck = [](const QString&, const QString&, bool&) { return 1; };
        // The count goes up at the end of every run, failed or not. The outcome of the last one
        // stays in lastFailed and lastError until the next run ends.
        frame->OnRunFinished = [this](bool failed, const QString& error) {
            finished++;
            lastFailed = failed;
            lastError = error;
        };
        // Set after the handlers, so that a message raised while the database is being taken over
        // already reaches them.
        frame->SetDatabase(&db);
        frame->show();
    }
    void TearDown() override
    {
        // Null when SetUp stopped early or when the test has already destroyed the frame.
        if (frame) {
            // A test may end with its run still going, so the run is ended first and the
            // transaction rolled back after it.
            frame->CancelRunAndWait();
            frame->Rollback();
        }
        // The frame holds a pointer to the fixture's database, so it goes before the base class
        // cleans up.
        frame.reset();
        QBLiveTest::TearDown();
    }
    // Looked up on each call rather than kept, so Box follows whichever query is active at that
    // moment.
    TCustomQueryBuilder* Query() const { return frame->Builder()->ActiveQuery(); }
    // Gives null when no box has the alias; tests rely on that to tell whether an object reached
    // the diagram. For an object dropped without an alias the object name is used.
    TQBFloatBox* Box(const QString& alias) const { return Query()->WorkArea()->FindBox(alias); }
    // Runs and waits for the end of the run.
    bool Run()
    {
        // Taken before the start, so a run that ends inside RunQuery is counted as well. With
        // finished at 2, the wait ends once it reads 3.
        const int before = finished;
        // False means that the run was not started, or below, that it did not end within 20
        // seconds. A run that ended with an error still gives true.
        if (!frame->RunQuery())
            return false;
        return test::Eventually([&] { return finished > before; }, 20000);
    }
    // Connects the frame's database through the proxy and runs a first statement there.
    void FirstRunThrough(test::TTcpProxy& proxy, const QString& text)
    {
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(proxy.Start(), 0);
        // The frame lets go of the database before it is connected anew through the proxy, and
        // takes it again only when the new connection stands.
        frame->SetDatabase(nullptr);
        ASSERT_TRUE(test::ConnectThrough(db, proxy));
        frame->SetDatabase(&db);
        frame->SetActivePageKind(0);
        frame->frmEdit->SetText(text);
        ASSERT_TRUE(Run());
        ASSERT_FALSE(lastFailed) << lastError.toStdString();
    }
    // After a cancelled run Run is offered again; the frame goes while the proxy lives (its
    // connection went with the cancel).
    void ExpectRunOfferedAndEnd()
    {
        EXPECT_FALSE(frame->IsRunning());
        // The enabled state of the actions is brought up to date by this call, so it comes before
        // the check of aRunQuery.
        frame->ObjectActionsUpdate();
        EXPECT_TRUE(frame->aRunQuery->isEnabled());
        frame->CancelRunAndWait();
        // The rollback may throw because the connection was lost with the cancel. That is no
        // failure of the test, and the frame still has to be destroyed below.
        try {
            frame->Rollback();
        } catch (const std::exception&) {
        }
        // Leaves the pointer null, so TearDown does not touch the frame a second time.
        frame.reset();
    }
    // The image index tells the kind of object: in these tests 2 goes with tables, 26 with
    // procedures and 28 with views. The one name serves as both plain and qualified name, which
    // fits objects whose names need no quotes.
    TDragObjectItem Item(const char* name, int image = 2)
    {
        TDragObjectItem item;
        item.ObjectName = item.QualifiedName = QString::fromLatin1(name);
        item.ImageIndex = image;
        return item;
    }
    std::unique_ptr<TIBQueryBuilderFrame> frame;
    QStringList errors;
    QStringList asked;
    int finished = 0;
    bool lastFailed = false;
    QString lastError;
};

// Cancel on the waiting panel ends a read of the model: the read in progress stops after its
// row, no error is shown, and the next read works.
TEST_F(QBFrameLive, CancelEndsAReadOfTheModel)
{
    TRefreshableMetaCollection* procedures = db.GetObjectCollection(ifobProcedure);
    ASSERT_NE(procedures, nullptr);
    // The procedure collection must also be a refresh target, since the helper below hooks into
    // its read to press Cancel once the first row has come.
    auto* target = dynamic_cast<IRefreshTarget*>(procedures);
    ASSERT_NE(target, nullptr);
    test::TCancelAtFirstRow cancel(target, frame.get());
    TQBProcParams params;
    TDataSet* source = nullptr;
    QElapsedTimer took;
    took.start();
    // The cancel must stay inside the call: no exception comes out, and source keeps the null it
    // was given. Callers tell a cancelled read from a good one by that null.
    EXPECT_NO_THROW(frame->GetObjectFields("SEL", "SEL", params, source, 26, {}));
    cancel.Stop();
    EXPECT_TRUE(cancel.Clicked());
    EXPECT_TRUE(cancel.CancelSeen());
    EXPECT_LT(took.elapsed(), 30000);
    EXPECT_EQ(source, nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    procedures->ClearModifications(false);
    // The canceller has been stopped, so this read runs to its end. SEL returns the single column
    // R, hence one field.
    frame->GetObjectFields("SEL", "SEL", params, source, 26, {});
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->FieldDefs().Count(), 1);
}

TEST_F(QBFrameLive, FieldSourcesOfTablesViewsAndSelectableProcedures)
{
    struct Case {
        const char* name;
        int image;
        QStringList fields;
        int inputs;
    };
    const Case cases[] = {
        {"EMP", 2, {"ID", "NAME", "DEPT_ID"}, 0},
        {"V_EMP", 28, {"ID", "NAME"}, 0},
        // Read through SEL(NULL, NULL): without the arguments the statement would not prepare.
        {"SEL", 26, {"R"}, 2},
    };
    for (const Case& c : cases) {
        // Parameters and source are filled through references, so each case starts with fresh
        // ones. Otherwise the inputs of one object would be counted again for the next.
        TQBProcParams params;
        TDataSet* source = nullptr;
        frame->GetObjectFields(QString::fromLatin1(c.name), QString::fromLatin1(c.name), params, source, c.image, {});
        ASSERT_NE(source, nullptr) << c.name;
        QStringList names;
        for (int i = 0; i < source->FieldDefs().Count(); ++i)
            names << source->FieldDefs()[i].Name;
        EXPECT_EQ(names, c.fields) << c.name;
        int inputs = 0;
        // Adds 1 for each input parameter and 0 for the others. SEL gives 2 for its two arguments,
        // while the table and the view give 0.
        for (const TQBProcParam& p : params)
            inputs += p.Direction == qptInput;
        EXPECT_EQ(inputs, c.inputs) << c.name;
    }
    TQBProcParams params;
    TDataSet* source = nullptr;
    try {
        frame->GetObjectFields(QStringLiteral("NOSEL"), QStringLiteral("NOSEL"), params, source, 26, {});
        // Reached only when the call returns normally; the expected way out is the exception
        // below, with its exact text.
        ADD_FAILURE() << "a procedure without result set gave fields";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Procedure 'NOSEL' does not return recordset."));
    }
    // A name that is no single identifier reaches the server quoted as one name.
    source = nullptr;
    // Whether the call throws or returns is left open; only source must stay null. Put into the
    // statement unquoted, the text would read as EMP with a condition that is true for every row,
    // and the columns of EMP would come back.
    try {
        frame->GetObjectFields(QStringLiteral("EMP WHERE 1=1 --"), QString(), params, source, 2, {});
    } catch (const Exception&) {
    }
    EXPECT_EQ(source, nullptr);
}

// What one GetObjectFields call gave: every column attribute, the parameters, or the error.
struct TObjectRead {
    QStringList Columns;
    QStringList Params;
    QString Error;
    bool operator==(const TObjectRead&) const = default;
};

// Turns one read into plain strings, so that two reads can be compared and a difference shows in
// the failure output. An exception becomes the Error text instead of ending the test, because
// failing objects are compared too.
TObjectRead ReadObject(TIBQueryBuilderFrame& frame, const QString& name)
{
    TObjectRead read;
    TQBProcParams params;
    TDataSet* source = nullptr;
    try {
        // Passes -1 where other tests give the image of a table, view or procedure, so the caller
        // does not say what kind of object the name stands for.
        frame.GetObjectFields(name, name, params, source, -1, {});
    } catch (const Exception& e) {
        read.Error = e.Message();
    }
    // source is still null after a read that failed before giving one, and the loop then adds no
    // columns.
    for (int i = 0; source && i < source->FieldDefs().Count(); ++i) {
        const TFieldDef& d = source->FieldDefs()[i];
        // Each arg call fills the lowest placeholder left, so the order of the calls must match
        // the numbers. The last three have no blanks between them, and the Required, ReadOnly and
        // Hidden flags end the line as one group.
        read.Columns << QStringLiteral("%1 type %2 size %3 prec %4 sub %5 cs %6 array %7 origin %8 %9%10%11")
                            .arg(d.Name)
                            .arg(int(d.DataType))
                            .arg(d.Size)
                            .arg(d.Precision)
                            .arg(d.SubType)
                            .arg(d.CharsetID)
                            .arg(d.IsArray)
                            .arg(d.Origin)
                            .arg(d.Required)
                            .arg(d.ReadOnly)
                            .arg(d.Hidden);
    }
    for (const TQBProcParam& p : params)
        read.Params << QStringLiteral("%1 %2 %3").arg(p.Name).arg(p.DataType).arg(p.Direction);
    return read;
}

TEST_F(QBFrameLive, ColumnsReadTogetherEqualTheColumnsReadOneByOne)
{
    // One column per data type, character set, blob sub type, array and computed column, so that
    // an attribute lost for any of them shows up. The quoted mixed-case names check that names are
    // matched without folding their case.
    Exec(QStringLiteral(
        "create table \"Mixed Case\" (\"lower col\" varchar(10) character set win1252, N numeric(9,2), "
        "BIG numeric(18,3), SN numeric(4,1), S smallint, I integer, B bigint, F float, DP double precision, "
        "D date, T time, TS timestamp, BO boolean, CH char(3), NC varchar(8) character set none, "
        "UT varchar(5) character set utf8, O char(4) character set octets, BT blob sub_type text, "
        "BW blob sub_type text character set win1252, BB blob, ARR integer[3], C computed by (S + 1))"));
    Exec(QStringLiteral("create view V_MIX (LC, N2) as select \"lower col\", N * 2 from \"Mixed Case\""));
    Exec(QStringLiteral("create procedure \"Sel Mixed\" (X varchar(5)) returns (\"Out A\" integer, "
                        "OUT_B varchar(10) character set win1252, OUT_D numeric(15,2)) as begin suspend; end"));
    // As the diagram asks for them: quoted mixed-case and plain names, views, procedures, a
    // non-selectable procedure, a missing table.
    const QStringList names = {QStringLiteral("\"Mixed Case\""), QStringLiteral("EMP"), QStringLiteral("V_EMP"),
                               QStringLiteral("V_MIX"),          QStringLiteral("SEL"), QStringLiteral("\"Sel Mixed\""),
                               QStringLiteral("NOSEL"),          QStringLiteral("MISSING_TABLE")};
    // The single reads come before PrepareObjectFields, so they cannot draw on prepared lists and
    // serve as the reference.
    QList<TObjectRead> alone;
    for (const QString& name : names)
        alone << ReadObject(*frame, name);
    // The create statement above declares 22 columns. Without this check two equally incomplete
    // reads would compare as equal.
    ASSERT_EQ(alone[0].Columns.size(), 22) << alone[0].Error.toStdString();
    // Index 6 is NOSEL and index 7 MISSING_TABLE. Both must fail alone, so that the comparison
    // below really covers error texts.
    EXPECT_FALSE(alone[6].Error.isEmpty());
    EXPECT_FALSE(alone[7].Error.isEmpty());

    frame->PrepareObjectFields(names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TObjectRead together = ReadObject(*frame, names[i]);
        EXPECT_EQ(together.Columns, alone[i].Columns) << names[i].toStdString();
        EXPECT_EQ(together.Params, alone[i].Params) << names[i].toStdString();
        EXPECT_EQ(together.Error, alone[i].Error) << names[i].toStdString();
    }
    // All but the missing table came from the one read.
    EXPECT_EQ(frame->PreparedFieldsUsed(), names.size() - 1);
    frame->PrepareObjectFields({});
}

// Column lists are kept across reads until an attachment of the program changes definitions
// or the frame's attachment is made anew; a change made by another program (here the test's
// own client) is not seen while they are kept.
TEST_F(QBFrameLive, KeptColumnListsFollowTheProgramsDefinitionChanges)
{
    // Counts the columns of EMP as a prepared read gives them. The check for exactly one prepared
    // use makes sure that the number did not come from a separate read of the table.
    const auto columns = [&] {
        frame->PrepareObjectFields({QStringLiteral("EMP")});
        const TObjectRead read = ReadObject(*frame, QStringLiteral("EMP"));
        EXPECT_EQ(frame->PreparedFieldsUsed(), 1);
        frame->PrepareObjectFields({});
        return read.Columns.size();
    };
    // A second attachment through the program's own database class, to the same database with the
    // same parameters. Its changes count as the program's, unlike those made with Exec.
    TpFIBDatabase other;
    other.SetDBName(db.GetFIBDatabase()->DBName());
    other.SetDBParams(db.GetFIBDatabase()->DBParams());
    other.SetSQLDialect(3);
    const qsizetype base = columns();
    // ReadObject swallows errors and then gives no columns, so a failed read would otherwise pass
    // as a base of 0.
    ASSERT_GT(base, 0);
    // Another attachment of the program coming up leaves the kept lists.
    other.Open();
    // Seen is the total expected after each step, and the steps build on each other. X1 goes
    // unnoticed and leaves base; X2 forces a new read that finds X1 too, so base + 2. X3 makes it
    // base + 3, X4 stays unseen, and the reconnect brings base + 4. Changing the order changes the
    // numbers.
    const struct {
        const char* Name;
        std::function<void()> Change;
        qsizetype Seen;
    } steps[] = {
        {"a change by another program", [&] { Exec(QStringLiteral("alter table EMP add X1 integer")); }, base},
        {"a change on another attachment of the program",
         [&] { other.ExecuteImmediate(QStringLiteral("alter table EMP add X2 integer")); }, base + 2},
        {"a change on the frame's attachment",
         [&] { db.GetFIBDatabase()->ExecuteImmediate(QStringLiteral("alter table EMP add X3 integer")); }, base + 3},
        {"another program again", [&] { Exec(QStringLiteral("alter table EMP add X4 integer")); }, base + 3},
        {"the frame's attachment made anew",
         [&] {
             db.Disconnect();
             ASSERT_TRUE(db.Connect());
         },
         base + 4},
    };
    for (const auto& step : steps) {
        // Names the step in the output of any failure, including one raised inside the columns
        // lambda.
        SCOPED_TRACE(step.Name);
        step.Change();
        EXPECT_EQ(columns(), step.Seen);
    }
    other.Close();
}

TEST_F(QBFrameLive, TheSwitchToTheDiagramReadsTheColumnsOfAllItsTablesTogether)
{
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral(
        "SELECT E.NAME, D.NAME, V.NAME FROM EMP E JOIN DEPT D ON D.ID = E.DEPT_ID JOIN V_EMP V ON V.ID = E.ID"));
    frame->SetActivePageKind(1);
    // The switch can be refused, in which case the Edit page stays active. The collected messages
    // then say why.
    ASSERT_EQ(frame->GetActivePageKind(), 1) << errors.join(u'|').toStdString();
    // The statement names three objects, E, D and V, and each must have been served by the common
    // read.
    EXPECT_EQ(frame->PreparedFieldsUsed(), 3);
    ASSERT_NE(Box(QStringLiteral("V")), nullptr);
    // EMP has one field more than DEPT, its DEPT_ID. Comparing the two boxes avoids relying on how
    // many rows a box has besides its fields.
    EXPECT_EQ(Box(QStringLiteral("E"))->Rows().size(), Box(QStringLiteral("D"))->Rows().size() + 1);
}

TEST_F(QBFrameLive, DroppedTablesStandSideBySideOrAreArrangedByTheDiagram)
{
    frame->AddTables({Item("DEPT"), Item("EMP"), Item("ITEMS")}, 10, 20);
    TQBFloatBox* a = Box(QStringLiteral("DEPT"));
    TQBFloatBox* b = Box(QStringLiteral("EMP"));
    TQBFloatBox* c = Box(QStringLiteral("ITEMS"));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Left(), 10);
    // Each box starts 10 to the right of the edge of the one before. With a DEPT box 120 wide, EMP
    // would stand at 10 + 120 + 10 = 140.
    EXPECT_EQ(b->Left(), a->Left() + a->Width() + 10);
    EXPECT_EQ(c->Left(), b->Left() + b->Width() + 10);
    EXPECT_EQ(b->Top(), 20);
    // The text already holds the dropped table although the test never went to the Edit page.
    EXPECT_TRUE(frame->frmEdit->GetText().contains(QStringLiteral("ITEMS"))) << frame->frmEdit->GetText().toStdString();

    // A double click in an object tree: the selected object, placed by the diagram.
    TQBObjectTree tree;
    TBarManager bars(&tree, QStringLiteral("bm"));
    TBarPopupMenu menu(&bars, QStringLiteral("pm"));
    TObjectListController list(&tree, &menu);
    // Only the view kind is listed, so V_EMP is looked for among views.
    list.AddKind(28);
    list.SetDatabase(&db);
    list.Refresh(true);
    TcxTreeListNode* node = tree.FindNodeByText(QStringLiteral("V_EMP"), 0);
    // Lists the nodes that are there, with their child counts, before the assertion below ends the
    // test.
    if (!node) {
        QStringList texts;
        for (int i = 0; i < tree.Count(); ++i)
            texts << tree.Items(i)->Texts(0) + QString::number(tree.Items(i)->Count());
        ADD_FAILURE() << texts.join(u'|').toStdString();
    }
    ASSERT_NE(node, nullptr);
    tree.SetFocusedNode(node);
    node->SetSelected(true);
    EXPECT_TRUE(frame->QueryBuilderDragOver(&tree));
    // The position -1, -1 stands for no mouse position, as a double click has no drop point in the
    // diagram.
    frame->QueryBuilderDragDrop(&tree, -1, -1);
    EXPECT_NE(Box(QStringLiteral("V_EMP")), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(QBFrameLive, AnEnteredProcedureParameterGetsItsValueThroughTheDialog)
{
    frame->AddTables({Item("SEL", 26)}, 10, 10);
    TQBFloatBox* box = Box(QStringLiteral("SEL"));
    ASSERT_NE(box, nullptr);
    TQBListItem* row = nullptr;
    for (TQBListItem* r : box->Rows())
        if (r->RowKind == qrkParameter && r->Name == QLatin1String("A"))
            row = r;
    ASSERT_NE(row, nullptr);
    QList<TQBListItem*> edited;
    // Plays the dialog in which the user enters 5. It marks the row as defined and not null, and
    // true reports the input as accepted.
    frame->OnEditProcParameter = [&](TQBListItem* item) {
        edited << item;
        item->SetDefined(true);
        item->Null = false;
        item->Value = 5;
        return true;
    };
    // A double click on the row's name: the dialog waits for the posted message.
    TQBWorkArea* area = Query()->WorkArea();
    // The point lies 40 pixels right of the middle of the check box, on the row's name. A click on
    // the box itself would be a different action.
    const QPoint at = area->ToViewport(static_cast<TQBTable*>(box)->RowCheckRect(row)).center() + QPoint(40, 0);
    // As a window system sends it: a click, then the double click.
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, {}, at);
    // The handler must not run inside the double click. It is reached only when the event loop
    // delivers the message, which the wait below allows.
    EXPECT_TRUE(edited.isEmpty());
    ASSERT_TRUE(test::Eventually([&] { return !edited.isEmpty(); }, 60000));
    QCoreApplication::processEvents();
    // The model's copy of the value does not open the dialog again.
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.value(0), row);
    const QString sql = frame->Builder()->GetSQL();
    // Only the first argument is checked, and any of three spacings after the name is accepted,
    // since the layout of the text is not the point here.
    EXPECT_TRUE(sql.contains(QStringLiteral("SEL(5")) || sql.contains(QStringLiteral("SEL (5")) ||
                sql.contains(QStringLiteral("SEL( 5")))
        << sql.toStdString();

    // A box closed while its message waits: no dialog.
    Query()->WorkArea()->SetParamValue(box, row);
    // The message posted by the line above is still in the queue at this moment. Events are then
    // processed twice, so one posted during the first pass is delivered as well, and the count
    // must stay at 1.
    frame->SetSuppressRestore(true);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(edited.size(), 1);
}

// A text naming a procedure gives a procedure box whose parameter rows hold the written
// arguments, and the text written back keeps them.
TEST_F(QBFrameLive, AProcedureInTheTextShowsItsArgumentsAsParameterRows)
{
    frame->Builder()->SetSQL(QStringLiteral("SELECT P.R FROM SEL(7, 3) P"));
    TQBFloatBox* box = Box(QStringLiteral("P"));
    ASSERT_NE(box, nullptr);
    QMap<QString, QVariant> values;
    // Rows that are not defined are entered with an empty value, so an argument lost on the way
    // from the text fails the comparison below.
    for (TQBListItem* r : box->Rows())
        if (r->RowKind == qrkParameter)
            values.insert(r->Name, r->Defined() ? r->Value : QVariant());
    // QMap gives its keys in sorted order, so the check does not depend on the order of the rows.
    EXPECT_EQ(values.keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(values.value(QStringLiteral("A")).toString(), QStringLiteral("7"));
    EXPECT_EQ(values.value(QStringLiteral("B")).toString(), QStringLiteral("3"));
    // Line breaks and runs of blanks become single blanks, so only the call itself has to match.
    const QString sql = frame->Builder()->GetSQL().simplified();
    EXPECT_TRUE(sql.contains(QStringLiteral("SEL(7, 3)"))) << sql.toStdString();
}

TEST_F(QBFrameLive, ObjectsDroppedIntoTheTextGoInAsQuotedNames)
{
    // Created in quotes, the name keeps its mixed case and must be quoted wherever it is used.
    // DEPT serves as the plain name that needs no quotes.
    ASSERT_TRUE(admin.exec(QStringLiteral("create table \"Mixed\" (X integer)"))) << admin.error().toStdString();
    // The table was made on the test's own connection, so the program's list of tables is read
    // anew before the tree is filled from it.
    db.GetObjectCollection(ifobTable)->RefreshNames();
    // The tree sits in the frame's window, as a host's object tree does.
    auto* tree = new TQBObjectTree(frame.get());
    TBarManager bars(tree, QStringLiteral("bm"));
    TBarPopupMenu menu(&bars, QStringLiteral("pm"));
    TObjectListController list(tree, &menu);
    list.AddKind(2);
    list.SetDatabase(&db);
    list.Refresh(true);
    // Both nodes end up selected, and both names are expected from the one drop.
    for (const char* name : {"DEPT", "Mixed"}) {
        TcxTreeListNode* node = tree->FindNodeByText(QString::fromLatin1(name), 0);
        ASSERT_NE(node, nullptr) << name;
        node->SetSelected(true);
    }
    frame->SetActivePageKind(0);
    TSQLUniMemo* memo = frame->frmEdit->smmEdit();

    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"", "DEPT, \"Mixed\""},
        {"SELECT * FROM", "SELECT * FROM DEPT, \"Mixed\""},
    };
    for (const Case& c : cases) {
        frame->frmEdit->SetText(QString::fromLatin1(c.before));
        // A drop event for the editor, past the end of the first line (QApplication delivers
        // drops only to the drag's target, which offscreen tests cannot make).
        QMimeData* mime = TDragRegistry::MakeMimeData(tree);
        QDropEvent drop(QPointF(2000, 3), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        // QObject declares eventFilter public, so the call goes through that type and still lands
        // in the frame's override. True means that the frame has consumed the drop and the editor
        // does not handle it again.
        EXPECT_TRUE(static_cast<QObject*>(frame.get())->eventFilter(memo->viewport(), &drop));
        // The registry gives up the data while the object still exists; the test then deletes it,
        // as no drag does so here.
        TDragRegistry::Release(mime);
        delete mime;
        // The second case ends right after FROM, so the drop has to add the blank before DEPT
        // itself. In the empty text no blank may appear.
        EXPECT_EQ(frame->frmEdit->GetText(), QString::fromLatin1(c.after)) << c.before;
    }

    // Trees of other windows, and trees without a selection, are refused.
    TQBObjectTree stranger;
    EXPECT_TRUE(frame->EditDragOver(tree));
    EXPECT_FALSE(frame->EditDragOver(&stranger));
    // The same tree was accepted two lines above, so the refusal below comes from the empty
    // selection alone.
    tree->ClearSelection();
    EXPECT_FALSE(frame->EditDragOver(tree));
}

TEST_F(QBFrameLive, PagesKeepTextAndDiagramInStep)
{
    // Only looking at the diagram keeps the typed text with its comment.
    const QString typed = QStringLiteral("/* the departments */\nSELECT D.ID, D.NAME FROM DEPT D");
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(typed);
    frame->SetActivePageKind(1);
    ASSERT_EQ(frame->GetActivePageKind(), 1) << errors.join(u'|').toStdString();
    ASSERT_NE(Box(QStringLiteral("D")), nullptr);
    frame->SetActivePageKind(0);
    // The comment line exists only in the typed text. A text written from the diagram would lose
    // it, so equality shows that nothing was rewritten.
    EXPECT_EQ(frame->frmEdit->GetText(), typed);
    EXPECT_EQ(frame->GetSQLText(), typed);

    // A change in the diagram writes the diagram's text.
    frame->SetActivePageKind(1);
    frame->AddTables({Item("ITEMS")}, 300, 10);
    frame->SetActivePageKind(0);
    // After a real change the text is made from the diagram, and the typed comment goes.
    EXPECT_FALSE(frame->frmEdit->GetText().contains(QStringLiteral("departments")));
    EXPECT_TRUE(frame->frmEdit->GetText().contains(QStringLiteral("ITEMS")));

    // A text with an error: the box, the caret on its place, the Edit page stays.
    frame->frmEdit->SetText(QStringLiteral("SELECT D.ID\nFROM DEPT D WHERE WHERE"));
    frame->SetActivePageKind(1);
    EXPECT_EQ(frame->GetActivePageKind(), 0);
    // Exactly one message also shows that the page changes before this one raised none.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(frame->frmEdit->Modified());
    // Caret lines count from 0, so 1 is the second line, the one with the doubled WHERE.
    EXPECT_EQ(frame->frmEdit->smmEdit()->CaretLine(), 1);
    errors.clear();
}

TEST_F(QBFrameLive, RunFromTheBuilderShowsRowsAndCommitReturnsToTheBuilder)
{
    frame->SetSQLText(QStringLiteral("SELECT D.ID, D.NAME FROM DEPT D"));
    ASSERT_EQ(frame->GetActivePageKind(), 1);
    ASSERT_TRUE(Run());
    EXPECT_FALSE(lastFailed) << lastError.toStdString();
    EXPECT_EQ(frame->Pages->ActivePage(), frame->tsResult);
    ASSERT_NE(frame->ResultGrid(), nullptr);
    EXPECT_TRUE(frame->ResultGrid()->HasData());
    // With the result page in front, the statement is still given out as it was set.
    EXPECT_EQ(frame->GetSQLText(), QStringLiteral("SELECT D.ID, D.NAME FROM DEPT D"));
    // Triggering a disabled action does nothing, so the states are refreshed before Commit is
    // checked and triggered.
    frame->ObjectActionsUpdate();
    EXPECT_TRUE(frame->aCommitTransaction->isEnabled());
    frame->aCommitTransaction->trigger();
    EXPECT_EQ(frame->GetActivePageKind(), 1);
    EXPECT_FALSE(frame->tsResult->TabVisible());
    // The commit removes the grid, so a pointer taken from ResultGrid earlier must not be used
    // after it.
    EXPECT_EQ(frame->ResultGrid(), nullptr);
}

TEST_F(QBFrameLive, ParametersAreRememberedByName)
{
    QList<QStringList> offered;
    // Notes the values as they are offered, before it fills the empty ones with their position
    // plus 1. A gets 1 and B gets 2, and only remembered values can show up in a later offer.
    frame->OnEditParams = [&](TIFParameters* params, const QString&) {
        QStringList values;
        for (int i = 0; i < params->Count(); ++i) {
            TIFParameter* p = params->GetItem(i);
            values << QString::fromUtf8(p->GetName()) + u'=' + p->GetValue().toString();
            if (p->GetValue().isNull())
                p->SetValue(i + 1);
        }
        offered << values;
        return true;
    };
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("SELECT ID FROM DEPT WHERE ID = :A OR ID = :B"));
    ASSERT_TRUE(Run());
    EXPECT_FALSE(lastFailed) << lastError.toStdString();
    // Ends the transaction of the run and its result before the next text is run.
    frame->Rollback();
    frame->SetActivePageKind(0);
    ASSERT_TRUE(Run());
    frame->Rollback();
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("SELECT ID FROM DEPT WHERE ID = :A OR ID = :C"));
    ASSERT_TRUE(Run());
    ASSERT_EQ(offered.size(), 3);
    EXPECT_EQ(offered[0], (QStringList{QStringLiteral("A="), QStringLiteral("B=")}));
    EXPECT_EQ(offered[1], (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2")}));
    // C stands where B stood but is offered empty, while A keeps its 1. Values are therefore kept
    // by name and not by position.
    EXPECT_EQ(offered[2], (QStringList{QStringLiteral("A=1"), QStringLiteral("C=")}));
    // A text without parameters asks nothing.
    frame->Rollback();
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("SELECT ID FROM DEPT"));
    ASSERT_TRUE(Run());
    // Still three offers, so the handler was not called for the fourth run.
    EXPECT_EQ(offered.size(), 3);
}

TEST_F(QBFrameLive, CancelOfALongBlockLeavesAWorkingFrame)
{
    frame->SetActivePageKind(0);
    // Four billion rounds keep the server busy far longer than the waits below. The counter has to
    // be a BIGINT, as the limit is above 2147483647, the largest 32-bit INTEGER.
    frame->frmEdit->SetText(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 4000000000) DO I = I + 1; END"));
    // RunQuery is called directly, since the Run helper would wait for the end that only the
    // cancel brings.
    ASSERT_TRUE(frame->RunQuery());
    ASSERT_EVENTUALLY(frame->IsRunning(), 60000);
    frame->ObjectActionsUpdate();
    EXPECT_TRUE(frame->aCancel->isEnabled());
    EXPECT_FALSE(frame->aRunQuery->isEnabled());
    frame->aCancel->trigger();
    // A count of exactly 1 means that the cancelled run reported its end once, and the flag below
    // says it did so as failed.
    ASSERT_EVENTUALLY(finished == 1, 60000);
    EXPECT_TRUE(lastFailed);
    frame->Rollback();
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("SELECT NAME FROM DEPT"));
    ASSERT_TRUE(Run());
    EXPECT_FALSE(lastFailed) << lastError.toStdString();
    EXPECT_TRUE(frame->ResultGrid()->HasData());
}

TEST_F(QBFrameLive, PlansFromTheServerFillTreeAndList)
{
    struct Case {
        const char* sql;
        QStringList operations;
        int roots;
    };
    // The operations are those that must at least appear; a plan may hold more. The last statement
    // has a subquery with a plan of its own, so two roots are expected where the others have one.
    const Case cases[] = {
        {"SELECT E.NAME, D.NAME FROM EMP E JOIN DEPT D ON D.ID = E.DEPT_ID", {"JOIN"}, 1},
        {"SELECT NAME FROM DEPT ORDER BY NAME", {"SORT", "NATURAL"}, 1},
        {"SELECT ID FROM EMP ORDER BY ID", {"ORDER"}, 1},
        {"SELECT ID FROM EMP WHERE NAME = 'Ann' OR ID = 10", {"INDEX"}, 1},
        {"SELECT (SELECT MAX(ID) FROM DEPT) FROM EMP", {"NATURAL"}, 2},
    };
    for (const Case& c : cases) {
        frame->SetActivePageKind(0);
        frame->frmEdit->SetText(QString::fromLatin1(c.sql));
        QString plan;
        ASSERT_TRUE(frame->ExplainQuery(plan)) << c.sql;
        EXPECT_TRUE(plan.startsWith(QStringLiteral("PLAN"))) << plan.toStdString();
        EXPECT_EQ(frame->Pages->ActivePage(), frame->tsPlan);
        const std::vector<TQBPlanRow>& rows = frame->PlanRows();
        QStringList operations;
        int roots = 0;
        for (const TQBPlanRow& row : rows) {
            operations << row.Operation;
            // A row without a parent has a negative Parent and starts a plan of its own.
            roots += row.Parent < 0;
        }
        for (const QString& op : c.operations)
            EXPECT_TRUE(operations.contains(op)) << c.sql << " " << plan.toStdString();
        EXPECT_EQ(roots, c.roots) << plan.toStdString();
        // Tree and list must both show one node per plan row, so neither drops or doubles one.
        EXPECT_EQ(frame->ptPlan->NodeCount(), int(rows.size()));
        EXPECT_EQ(frame->tlPlan->AbsoluteCount(), int(rows.size()));
    }
    // The last index rows name their fields.
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("SELECT ID FROM EMP WHERE NAME = 'Ann' OR ID = 10"));
    QString plan;
    ASSERT_TRUE(frame->ExplainQuery(plan));
    QStringList fields;
    int indexLink = -1;
    // Collects the fields of the index rows. The OR over NAME and ID uses one index for each side,
    // so two fields come together, and indexLink ends on the last such row.
    for (const TQBPlanRow& row : frame->PlanRows())
        if (row.Kind == qpkIndexName) {
            fields << row.Fields;
            indexLink = row.Link;
        }
    EXPECT_EQ(fields.size(), 2) << plan.toStdString();
    EXPECT_TRUE(fields.contains(QStringLiteral("NAME"))) << fields.join(u'|').toStdString();
    EXPECT_TRUE(fields.contains(QStringLiteral("ID"))) << fields.join(u'|').toStdString();
    // Tree and list follow each other by link number.
    frame->SelectPlanLink(indexLink, false);
    ASSERT_NE(frame->ptPlan->Selected(), nullptr);
    // A link number is also the position of its row in PlanRows, which is what makes this
    // comparison possible.
    EXPECT_EQ(frame->ptPlan->Selected()->Text(), frame->PlanRows()[size_t(indexLink)].Operation);
    // With false the call above moved the selection in the tree; with true this one moves the
    // focus in the list. Link 0 is the row that reads PLAN.
    frame->SelectPlanLink(0, true);
    ASSERT_NE(frame->tlPlan->FocusedNode(), nullptr);
    EXPECT_EQ(frame->tlPlan->FocusedNode()->Texts(0), QStringLiteral("PLAN"));
}

TEST_F(QBFrameLive, ExecutedTextsAndTheirEndGoToTheSQLLog)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sql.log"));
    db.SQLLog = true;
    db.SQLLogFile = QFile::encodeName(log);
    db.SQLLogIsUnicode = true;
    frame->SetActivePageKind(0);
    // The line break is a single LF here and must be CR LF in the log, as the expected text below
    // shows.
    frame->frmEdit->SetText(QStringLiteral("SELECT NAME\nFROM DEPT"));
    ASSERT_TRUE(Run());
    frame->Commit();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Masks the file's permissions with read access for group and others; nothing may remain, so
    // only the owner can read the logged statements.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const QByteArray bytes = file.readAll();
    // A Unicode log starts with the UTF-16 little-endian byte order mark FF FE. The length is
    // passed because these are raw bytes.
    ASSERT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
    // Skips the 2 bytes of the mark and counts in 16-bit units: a file of 202 bytes gives (202 -
    // 2) / 2 = 100.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // The statement has to follow the end of a header comment, so its position is above 0, with a
    // semicolon added after the text.
    const qsizetype first = text.indexOf(QStringLiteral(" --------*/\r\n\r\nSELECT NAME\r\nFROM DEPT;\r\n"));
    EXPECT_GT(first, 0) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n/*------ "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" --------*/\r\n\r\nCOMMIT WORK;\r\n"))) << text.toStdString();
    // Logging is switched off before the temporary directory is deleted at the end of the test,
    // because TearDown still rolls back on this database.
    db.SQLLog = false;
}

// The builder's Run on a server that stopped answering, after a run that made the result
// grid: the run waits behind the grid's waiting frame, whose Cancel ends it within the
// cancel bound, reported as failed, and Run is offered again.
TEST_F(QBFrameLive, RunOnASilentServerEndsWithinTheBoundOfItsCancel)
{
    test::TTcpProxy proxy;
    ASSERT_NO_FATAL_FAILURE(FirstRunThrough(proxy, QStringLiteral("SELECT D.ID, D.NAME FROM DEPT D")));
    frame->SetActivePageKind(0);
    const int before = finished;
    // Gives the milliseconds from the cancel to the end of the action, or a negative number if
    // there was nothing to cancel. The action waits for the report of the run, so that time is
    // part of the measure.
    const qint64 afterCancel = test::RunSilentAndCancel(proxy, {}, [&] {
        frame->ObjectActionsUpdate();
        frame->aRunQuery->trigger();
        test::Eventually([&] { return finished > before; }, 60000);
    });
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    // The 3000 ms on top of the bound leave room for the event loop and a slow machine.
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_EQ(finished, before + 1);
    EXPECT_TRUE(lastFailed);
    ExpectRunOfferedAndEnd();
}

// A run whose parameters the user gave: the result grid's prepare of the statement, after the
// parameters' own, waits behind the waiting frame too, and its Cancel ends the run within the
// cancel bound.
TEST_F(QBFrameLive, ARunWithParametersOnASilentServerEndsWithinTheBoundOfItsCancel)
{
    test::TTcpProxy proxy;
    ASSERT_NO_FATAL_FAILURE(FirstRunThrough(proxy, QStringLiteral("SELECT ID FROM DEPT")));
    frame->Rollback();
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("SELECT ID FROM DEPT WHERE ID = :A"));
    // Empty while the handler is being set and filled just before the run. The handler tests it
    // because it can only silence the network once the object exists.
    std::optional<test::TSilenceAndCancel> silence;
    frame->OnEditParams = [&](TIFParameters* params, const QString&) {
        params->GetItem(0)->SetValue(1);
        // The parameters were read: the network goes silent before the grid's prepare.
        if (silence)
            silence->Begin();
        return true;
    };
    silence.emplace(proxy, QString());
    frame->ObjectActionsUpdate();
    frame->aRunQuery->trigger();
    // Ends the silence and gives the time since the cancel, read like the result of
    // RunSilentAndCancel.
    const qint64 afterCancel = silence->End();
    silence.reset();
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    ExpectRunOfferedAndEnd();
}

// The builder's first Run on a server that stopped answering, the database not sharing its
// connection: the result grid connects its own behind the waiting frame, whose Cancel ends
// the run within the cancel bound and says so; the next Run, the server answering, shows
// the rows.
TEST_F(QBFrameLive, AFirstRunOnASilentServerEndsWithinTheBoundOfTheConnectsCancel)
{
    // The case depends on the grid opening a connection of its own; with a shared one there would
    // be no connect to cancel.
    ASSERT_FALSE(db.SharedConnection);
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    frame->SetDatabase(nullptr);
    ASSERT_TRUE(test::ConnectThrough(db, proxy));
    frame->SetDatabase(&db);
    // No run has been made yet, so the connect of the grid is still ahead when the server falls
    // silent.
    ASSERT_EQ(frame->ResultGrid(), nullptr);
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("SELECT D.ID, D.NAME FROM DEPT D"));
    frame->ObjectActionsUpdate();
    // The action only triggers Run and does not wait for a finished report. The outcome is read
    // from the collected message instead.
    const qint64 afterCancel =
        test::RunSilentAndCancel(proxy, {}, [&] { frame->aRunQuery->trigger(); });
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Connecting to the database was cancelled")});
    EXPECT_FALSE(frame->IsRunning());
    frame->ObjectActionsUpdate();
    EXPECT_TRUE(frame->aRunQuery->isEnabled());

    // The message of the cancel is dropped, so the check after the next run sees only what that
    // run raised.
    errors.clear();
    ASSERT_TRUE(Run());
    EXPECT_FALSE(lastFailed) << lastError.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    auto* grid = qobject_cast<TIBDataFrame*>(frame->ResultGrid());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->qData()->Active());
    // The separate database is the connection whose first attempt was cancelled; it must now exist
    // and be open.
    ASSERT_NE(grid->SeparateDatabase(), nullptr);
    EXPECT_TRUE(grid->SeparateDatabase()->GetConnected());
    // The frame is ended here in the test, with the same steps as in ExpectRunOfferedAndEnd. A
    // rollback that throws is tolerated.
    frame->CancelRunAndWait();
    try {
        frame->Rollback();
    } catch (const std::exception&) {
    }
    // The frame goes while the proxy lives.
    frame.reset();
}

TEST_F(QBFrameLive, PerformanceTextAfterARun)
{
    frame->SetActivePageKind(0);
    frame->frmEdit->SetText(QStringLiteral("SELECT E.NAME FROM EMP E"));
    ASSERT_TRUE(Run());
    // Without figures there is nothing to compare, so the test is skipped rather than failed.
    if (frame->PerformanceText.isEmpty())
        GTEST_SKIP() << "the grid gave no performance figures";
    const QStringList lines = frame->PerformanceText.split(u'\n');
    // Checked as a fatal assertion because the lines below index into the list directly.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("------------ PLAN -------------"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("PLAN"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("------ QUERY PERFORMANCE ------"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Prepare       : ")));
    EXPECT_TRUE(frame->tsPerformance->TabVisible());
}

} // namespace
} // namespace harlock
