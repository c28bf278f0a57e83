/*
 * Runs a whole query builder on its Selection page, following columns from the loaded SQL through
 * the grid and the parser model to the written SQL. SelectionTest holds the builder and the
 * helpers that turn grid rows, box check marks and grid signals into comparable strings. CaseTest
 * and FieldDragTest extend it with static hooks that take the place of the CASE dialog's run and
 * of the drag loop, so both go on without a user. The loading and editing tests also feed the
 * written text back in and expect the same rows.
 */
#include "querybuilder/QBCaseEditor.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBCriterionPanel.h"
#include "querybuilder/QBDataPanel.h"
#include "querybuilder/QBSelectPanel.h"
#include "querybuilder/QBWindow.h"
#include "sqlparse/qb/QBIBParser.h"
#include "sqlparse/qb/QBParser.h"
#include "tests/querybuilder/QBFieldSource.h"
#include "widgets/core/DragRegistry.h"

#include <QCheckBox>
#include <QDrag>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

using test::TFieldSource;

// A shown control on its Selection page over one ORDERS table.
struct SelectionTest : ::testing::Test {
    void SetUp() override
    {
        source.Add(QStringLiteral("ORDERS"), {{QStringLiteral("ID"), ftInteger},
                                              {QStringLiteral("NAME"), ftString},
                                              {QStringLiteral("AMOUNT"), ftFloat},
                                              {QStringLiteral("STATUS"), ftInteger}});
        // The program's dialect: the base one knows no simple CASE.
        builder = std::make_unique<TCustomQueryBuilder>(nullptr, NewParser());
        // The constructor's parser serves the first query; the factory gives the same dialect to
        // any further parser the control asks for.
        builder->ParserFactory = [] { return NewParser(); };
        builder->resize(800, 600);
        // Goes in before a test loads text, because the table boxes and the grid need the fields
        // of ORDERS.
        source.Install(*builder);
        builder->show();
        grid = builder->SelectPanel()->Grid();
    }
    static std::unique_ptr<TQBSelectParser> NewParser()
    {
        auto parser = std::make_unique<TQBIBSelectParser>();
        parser->SQLServer = qssFireBird;
        return parser;
    }
    // Index 1 is the Selection page. Choosing it after the text is set makes a test start there
    // whichever page was in front before.
    void Load(const char* text)
    {
        builder->SetSQL(QString::fromLatin1(text));
        builder->PageCtrl()->SetActivePageIndex(1);
    }
    // Source | alias | aggregate | grouping of every row but the empty last one.
    QStringList Rows() const
    {
        QStringList rows;
        // Stops one short of the empty last row: three columns make four grid rows, and the loop
        // ends after index 2. A column with SUM and no grouping reads "T.AMOUNT|TOTAL|SUM|", the
        // final bar standing before an empty field.
        for (int i = 0; i + 1 < grid->Count(); ++i)
            rows << QStringList{grid->Source(i), grid->OutputName(i), grid->Aggregate(i),
                                grid->Grouped(i) ? QStringLiteral("Yes") : QString()}
                        .join(u'|');
        return rows;
    }
    bool LastRowEmpty() const
    {
        const int last = grid->Count() - 1;
        // The check for last >= 0 keeps a grid without rows from being asked for row -1.
        return last >= 0 && grid->Source(last).isEmpty() && grid->OutputName(last).isEmpty();
    }
    QStringList CheckedRows() const
    {
        QStringList names;
        // Looks the box up by the alias T, so this helper fits only statements that give ORDERS
        // that alias. The names come in the order of the box and not of the grid: with T.STATUS as
        // the first column, STATUS is still listed last.
        auto* box = static_cast<TQBTable*>(builder->WorkArea()->FindBox(QStringLiteral("T")));
        for (TQBListItem* row : box->Rows())
            if (row->Defined())
                names << row->Name;
        return names;
    }
    // Records the grid's events beside the control, which handles them too.
    void Spy()
    {
        using TFieldSignal = void (TQBSelectGrid::*)(const QString&, const QString&, const QString&,
                                                     const QString&, bool, bool, bool);
        // The three field signals share one parameter list, so one listener serves them. It logs
        // the name and the source alone, as in "add T.STATUS".
        auto listen = [this](TFieldSignal signal, const char* name) {
            QObject::connect(grid, signal, &spy,
                             [this, name](const QString& s, const QString&, const QString&,
                                          const QString&, bool, bool, bool) {
                                 events << QStringLiteral("%1 %2").arg(QLatin1String(name), s);
                             });
        };
        listen(&TQBSelectGrid::FieldAdded, "add");
        listen(&TQBSelectGrid::FieldRemoved, "remove");
        listen(&TQBSelectGrid::FieldDeleted, "delete");
        // The third string is the new output name, so a rename to N is logged as "alias N".
        QObject::connect(grid, &TQBSelectGrid::AliasChanged, &spy,
                         [this](const QString&, const QString&, const QString& n) {
                             events << QStringLiteral("alias %1").arg(n);
                         });
    }
    // Runs of blanks and line breaks become single blanks, so the searches for a part of the text
    // don't depend on its layout.
    QString Sql() const { return builder->GetSQL().simplified(); }

    // Declared before the builder and so destroyed after it, as the builder draws its fields from
    // here.
    TFieldSource source;
    std::unique_ptr<TCustomQueryBuilder> builder;
    // Owned by the builder. It is fetched once in SetUp and used after later loads too, so the
    // page has to keep the same grid when a new statement comes in.
    TQBSelectGrid* grid = nullptr;
    QStringList events;
    QStringList errors;
    // The context object of the recording connections. As the last member it is destroyed first,
    // which cuts the connections before events and the builder go away.
    QObject spy;
};

TEST_F(SelectionTest, TheModelLoadsAsRowsAndAnEmptyLastRow)
{
    struct Case {
        const char* text;
        QStringList rows;
        bool distinct;
    };
    // A plain star lists no column, while COUNT(*) is a row with * as its source. A column without
    // AS shows its field name as the output name, and an expression or a CASE stays one source
    // text.
    const Case cases[] = {
        {"SELECT * FROM ORDERS T", {}, false},
        {"SELECT DISTINCT T.ID, T.NAME AS N FROM ORDERS T", {"T.ID|ID||", "T.NAME|N||"}, true},
        {"SELECT T.NAME, SUM(T.AMOUNT) AS TOTAL, COUNT(*) AS CNT FROM ORDERS T GROUP BY T.NAME",
         {"T.NAME|NAME||Yes", "T.AMOUNT|TOTAL|SUM|", "*|CNT|COUNT|"}, false},
        {"SELECT T.ID, T.AMOUNT * 2 AS TWICE FROM ORDERS T", {"T.ID|ID||", "T.AMOUNT * 2|TWICE||"}, false},
        {"SELECT T.ID, CASE T.STATUS WHEN 1 THEN 'open' ELSE 'other' END AS S FROM ORDERS T",
         {"T.ID|ID||", "CASE T.STATUS WHEN 1 THEN 'open' ELSE 'other' END|S||"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(LastRowEmpty());
        EXPECT_EQ(builder->SelectPanel()->DistinctBox()->isChecked(), c.distinct);
        // The written text loads into the same rows.
        const QString written = builder->GetSQL();
        // Writing, reading and writing again must give the same text, so a load may not rename,
        // reorder or regroup what the builder wrote itself.
        builder->SetSQL(written);
        EXPECT_EQ(Rows(), c.rows) << written.toStdString();
        EXPECT_EQ(builder->GetSQL(), written);
    }
    // On the empty row of an empty list neither button moves anything.
    Load("SELECT * FROM ORDERS T");
    grid->SetFocusedNode(grid->Items(0));
    EXPECT_FALSE(builder->SelectPanel()->UpButton()->isEnabled());
    EXPECT_FALSE(builder->SelectPanel()->DownButton()->isEnabled());
}

TEST_F(SelectionTest, EditsReachTheModelAndTheBoxes)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
        // The expected signals in the order they are raised; an empty list means that the edit
        // raises none.
        QStringList events;
        QStringList rows;
        // The fields ticked in the box. A column under an aggregate isn't ticked: with SUM on
        // T.AMOUNT only ID and NAME remain.
        QStringList checked;
        QStringList inText;
        QStringList notInText;
    };
    // Each edit starts with T.ID, T.NAME and T.AMOUNT in rows 0 to 2 and the empty row at 3. A new
    // source or aggregate is reported as a remove and an add, a new name as a rename. A column
    // with a replaced source goes to the end but keeps its output name, so T.STATUS typed over
    // T.NAME ends up behind T.AMOUNT as NAME.
    const Case cases[] = {
        {"an aggregate marks the plain columns for grouping",
         [&] { grid->EditCell(2, TQBSelectGrid::colAggregate, QStringLiteral("SUM")); },
         {"remove T.AMOUNT", "add T.AMOUNT"},
         {"T.ID|ID||Yes", "T.NAME|NAME||Yes", "T.AMOUNT|AMOUNT|SUM|"},
         {"ID", "NAME"},
         {"SUM(T.AMOUNT) AS AMOUNT", "GROUP BY T.ID, T.NAME"},
         {}},
        {"an output name alone only renames",
         [&] { grid->EditCell(1, TQBSelectGrid::colAlias, QStringLiteral("N")); },
         {"alias N"},
         {"T.ID|ID||", "T.NAME|N||", "T.AMOUNT|AMOUNT||"},
         {"ID", "NAME", "AMOUNT"},
         {"T.NAME AS N"},
         {}},
        {"retyping the same source raises nothing",
         [&] { grid->EditCell(0, TQBSelectGrid::colSource, QStringLiteral("T.ID")); },
         {},
         {"T.ID|ID||", "T.NAME|NAME||", "T.AMOUNT|AMOUNT||"},
         {"ID", "NAME", "AMOUNT"},
         {"T.ID, T.NAME, T.AMOUNT"},
         {}},
        {"another source replaces the column",
         [&] { grid->EditCell(1, TQBSelectGrid::colSource, QStringLiteral("T.STATUS")); },
         {"remove T.NAME", "add T.STATUS"},
         {"T.ID|ID||", "T.AMOUNT|AMOUNT||", "T.STATUS|NAME||"},
         {"ID", "AMOUNT", "STATUS"},
         {"T.STATUS AS NAME"},
         {"T.NAME"}},
        {"a source typed into the empty row adds a column",
         [&] { grid->EditCell(3, TQBSelectGrid::colSource, QStringLiteral("T.STATUS")); },
         {"add T.STATUS"},
         {"T.ID|ID||", "T.NAME|NAME||", "T.AMOUNT|AMOUNT||", "T.STATUS|STATUS||"},
         {"ID", "NAME", "AMOUNT", "STATUS"},
         {"T.AMOUNT, T.STATUS"},
         {}},
        {"a dropped field already listed reuses its row",
         [&] { grid->DropField(QStringLiteral("T"), QStringLiteral("ID"), nullptr); },
         {"add T.ID"},
         {"T.ID|ID||", "T.NAME|NAME||", "T.AMOUNT|AMOUNT||"},
         {"ID", "NAME", "AMOUNT"},
         {"T.ID, T.NAME, T.AMOUNT"},
         {}},
        {"a dropped field goes in front of the row under it",
         [&] { grid->DropField(QStringLiteral("T"), QStringLiteral("STATUS"), grid->Items(0)); },
         {"add T.STATUS"},
         {"T.STATUS|STATUS||", "T.ID|ID||", "T.NAME|NAME||", "T.AMOUNT|AMOUNT||"},
         {"ID", "NAME", "AMOUNT", "STATUS"},
         {"T.STATUS, T.ID, T.NAME, T.AMOUNT"},
         {}},
        {"deleting selected rows keeps the empty last row",
         [&] {
             // Rows 1 and 3 are T.NAME and the empty last row. Only T.NAME is deleted and
             // reported; the empty row stays for the next column to be typed.
             grid->ClearSelection();
             grid->Items(1)->SetSelected(true);
             grid->Items(3)->SetSelected(true);
             grid->DeleteSelectedRows();
         },
         {"delete T.NAME"},
         {"T.ID|ID||", "T.AMOUNT|AMOUNT||"},
         {"ID", "AMOUNT"},
         {"T.ID, T.AMOUNT"},
         {"NAME"}},
        {"up moves the column one place",
         [&] {
             // Row 2 is T.AMOUNT, which changes places with T.NAME. A move alters only the order,
             // so no signal is raised and the ticks stay as they were.
             grid->SetFocusedNode(grid->Items(2));
             builder->SelectPanel()->MoveFieldUp();
         },
         {},
         {"T.ID|ID||", "T.AMOUNT|AMOUNT||", "T.NAME|NAME||"},
         {"ID", "NAME", "AMOUNT"},
         {"T.ID, T.AMOUNT, T.NAME"},
         {}},
        {"a row dragged onto the first row moves there",
         [&] { grid->DropRow(grid->Items(2), grid->Items(0)); },
         {},
         {"T.AMOUNT|AMOUNT||", "T.ID|ID||", "T.NAME|NAME||"},
         {"ID", "NAME", "AMOUNT"},
         {"T.AMOUNT, T.ID, T.NAME"},
         {}},
        {"DISTINCT goes to the model",
         [&] { builder->SelectPanel()->DistinctBox()->click(); },
         {},
         {"T.ID|ID||", "T.NAME|NAME||", "T.AMOUNT|AMOUNT||"},
         {"ID", "NAME", "AMOUNT"},
         {"SELECT DISTINCT T.ID"},
         {}},
    };
    // Connected once ahead of the loop, as connecting again in each pass would log one signal
    // several times.
    Spy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("SELECT T.ID, T.NAME, T.AMOUNT FROM ORDERS T");
        // Drops whatever the load raised, so that only the signals of the edit are compared.
        events.clear();
        c.edit();
        // Lets work that the edit has queued finish before the rows, the box and the text are
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(LastRowEmpty());
        EXPECT_EQ(CheckedRows(), c.checked);
        const QString text = Sql();
        for (const QString& part : c.inText)
            EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();
        for (const QString& part : c.notInText)
            EXPECT_FALSE(text.contains(part)) << text.toStdString() << " has " << part.toStdString();
        // What the grid wrote reads back into the same rows.
        const QStringList rows = Rows();
        // The builder gets its own text back while the rows from before are kept aside for the
        // comparison.
        builder->SetSQL(builder->GetSQL());
        EXPECT_EQ(Rows(), rows);
    }
}

TEST_F(SelectionTest, MoveButtonsFollowTheFocusedRow)
{
    Load("SELECT T.ID, T.NAME, T.AMOUNT FROM ORDERS T");
    TQBSelectPanel* panel = builder->SelectPanel();
    struct Case {
        int row;
        bool up, down;
    };
    // Row 2 holds the last column, so Down is off although the empty row 3 lies below it. Row 3
    // itself can't be moved either way.
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}, Case{3, false, false}}) {
        grid->SetFocusedNode(grid->Items(c.row));
        EXPECT_EQ(panel->UpButton()->isEnabled(), c.up) << c.row;
        EXPECT_EQ(panel->DownButton()->isEnabled(), c.down) << c.row;
    }
}

TEST_F(SelectionTest, RightClickOpensTheMenuAndNoEditor)
{
    Load("SELECT T.ID, T.NAME FROM ORDERS T");
    QApplication::setActiveWindow(builder.get());
    const QRect cell = grid->visualItemRect(grid->Items(0));
    // A point 10 pixels into the alias column at the height of row 0. The header position serves
    // as a viewport position because the grid isn't scrolled sideways.
    const QPoint at(grid->header()->sectionPosition(TQBSelectGrid::colAlias) + 10, cell.center().y());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // Waits out the double-click interval, so the left click is over as a single click and the row
    // is already selected when the right button goes down.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(grid->Items(0)->Selected());
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, at);
    // The window system normally sends this event after a right click; simulated clicks go
    // straight to the widget, so the test sends it itself.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid->viewport(), &menu);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_TRUE(grid->Menu()->isVisible());
    grid->Menu()->hide();
    // The next plain edit is not refused.
    EXPECT_TRUE(grid->EditCell(0, TQBSelectGrid::colAlias, QStringLiteral("K")));
}

// ---- CASE columns ----

struct CaseTest : SelectionTest {
    void SetUp() override
    {
        SelectionTest::SetUp();
        // Collects the dialog's error messages, so a test can count them.
        TfmQBCaseEditor::ErrorHook() = [this](const QString& message) { errors << message; };
    }
    void TearDown() override
    {
        // The hooks are static and outlive the fixture, and the error hook captures this. If they
        // stayed set, a later test could call into a destroyed object.
        TfmQBCaseEditor::RunHook() = nullptr;
        TfmQBCaseEditor::ErrorHook() = nullptr;
    }
    // Searches all table definitions, so callers needn't know which one holds the CASE column. It
    // returns the first one found, or nullptr when there is none.
    TQBFieldDef* CaseColumn() const
    {
        TQBTableDefs* tables = builder->Parser()->Tables;
        for (int t = 0; t < tables->Count(); ++t)
            for (int f = 0; f < tables->Items(t)->Fields->Count(); ++f)
                if (tables->Items(t)->Fields->Items(f)->IsCase)
                    return tables->Items(t)->Fields->Items(f);
        return nullptr;
    }
    // Joins condition and result of the same index, so the two lists must run in step. An ELSE is
    // a pair with an empty condition and reads ">'other'".
    static QStringList Lists(TQBFieldDef* field)
    {
        QStringList texts;
        for (int i = 0; i < field->CaseConditions->Count(); ++i)
            texts << field->CaseConditions->Items(i)->GetText().trimmed() + u'>'
                         + field->CaseResults->Items(i)->GetText().trimmed();
        return texts;
    }
};

TEST_F(CaseTest, InsertCaseBuildsWhenAndThenListsWithAnElse)
{
    Load("SELECT T.ID FROM ORDERS T");
    // Plays the user: it fills in the dialog and returns the code that running it would have
    // given.
    TfmQBCaseEditor::RunHook() = [](TfmQBCaseEditor* dialog) {
        dialog->Operand()->setCurrentIndex(dialog->Operand()->findText(QStringLiteral("T.STATUS")));
        dialog->OutputName()->setText(QStringLiteral("S"));
        // The rows are filled from the top because the grid adds a new empty one once its last row
        // is filled. The third has no When and so becomes the ELSE.
        dialog->Grid()->SetRow(0, QStringLiteral("1"), QStringLiteral("'open'"));
        dialog->Grid()->SetRow(1, QStringLiteral("2"), QStringLiteral("'closed'"));
        dialog->Grid()->SetRow(2, QString(), QStringLiteral("'other'"));
        return int(QDialog::Accepted);
    };
    grid->InsertCase();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    TQBFieldDef* column = CaseColumn();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(Lists(column), (QStringList{"1>'open'", "2>'closed'", ">'other'"}));
    // The column has to belong to the builder's own parser, whichever parser read the text from
    // the dialog.
    EXPECT_EQ(column->GetParser(), builder->Parser());
    EXPECT_TRUE(Sql().contains(
        QStringLiteral("CASE T.STATUS WHEN 1 THEN 'open' WHEN 2 THEN 'closed' ELSE 'other' END AS S")))
        << Sql().toStdString();
    // T.ID, the CASE column and the empty last row.
    ASSERT_EQ(grid->Count(), 3);
    EXPECT_EQ(grid->OutputName(1), QStringLiteral("S"));
    EXPECT_TRUE(grid->Source(1).startsWith(QStringLiteral("CASE T.STATUS"))) << grid->Source(1).toStdString();

    // Reopened from its source cell the dialog shows the pairs in order; a text that does
    // not parse leaves the former lists and shows the error.
    QStringList shown;
    TfmQBCaseEditor::RunHook() = [&](TfmQBCaseEditor* dialog) {
        for (int i = 0; i < dialog->Grid()->Count(); ++i)
            shown << dialog->Grid()->When(i) + u'>' + dialog->Grid()->Then(i);
        // Accepted with an unclosed quote, so it is the parsing of the text that fails and not the
        // dialog.
        dialog->Grid()->SetRow(0, QStringLiteral("1"), QStringLiteral("'open"));
        return int(QDialog::Accepted);
    };
    // In the source cell of a CASE column the edit opens the dialog and the x isn't used. The
    // false result goes with the failed parse.
    EXPECT_FALSE(grid->EditCell(1, TQBSelectGrid::colSource, QStringLiteral("x")));
    // The fourth entry, a bare ">", is the empty last row of the dialog's grid.
    EXPECT_EQ(shown, (QStringList{"1>'open'", "2>'closed'", ">'other'", ">"}));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Lists(CaseColumn()), (QStringList{"1>'open'", "2>'closed'", ">'other'"}));
}

TEST_F(CaseTest, CancelOrNothingToStoreLeavesNoColumn)
{
    Load("SELECT T.ID FROM ORDERS T");
    const QString before = builder->GetSQL();
    const int tables = builder->Parser()->Tables->Count();
    // Three ways to end without a column: a filled dialog that is cancelled, one accepted with no
    // operand chosen, and one accepted with an operand but no pairs.
    const std::function<int(TfmQBCaseEditor*)> runs[] = {
        [](TfmQBCaseEditor* dialog) {
            dialog->Operand()->setCurrentIndex(0);
            dialog->Grid()->SetRow(0, QStringLiteral("1"), QStringLiteral("2"));
            return int(QDialog::Rejected);
        },
        [](TfmQBCaseEditor* dialog) {
            dialog->Grid()->SetRow(0, QStringLiteral("1"), QStringLiteral("2"));
            return int(QDialog::Accepted);
        },
        [](TfmQBCaseEditor* dialog) {
            dialog->Operand()->setCurrentIndex(0);
            return int(QDialog::Accepted);
        },
    };
    for (const auto& run : runs) {
        TfmQBCaseEditor::RunHook() = run;
        grid->InsertCase();
        EXPECT_EQ(CaseColumn(), nullptr);
        // A dropped insert may not leave an extra table definition in the model, which the written
        // text alone might not show.
        EXPECT_EQ(builder->Parser()->Tables->Count(), tables);
        EXPECT_EQ(builder->GetSQL(), before);
        EXPECT_EQ(grid->Count(), 2);
    }
    // Accepting a dialog with nothing to store passes silently; it isn't reported as an error.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST(QBCaseEditor, AssembledTextKeepsFilledPairsAndATrailingElse)
{
    struct Case {
        const char* what;
        QList<QPair<QString, QString>> rows;
        const char* text;
    };
    // The texts are compared exactly, doubled blanks included. A row without a When counts as the
    // ELSE only in the last place: between 1 and 2 its 'x' is dropped. Without at least one full
    // pair the whole text is empty, even if an ELSE is given.
    const Case cases[] = {
        {"pairs and else", {{"1", "'a'"}, {"2", "'b'"}, {"", "'c'"}}, "CASE S  WHEN 1 THEN 'a' WHEN 2 THEN 'b'  ELSE 'c' END AS R"},
        {"an empty When in the middle is dropped", {{"1", "'a'"}, {"", "'x'"}, {"2", "'b'"}},
         "CASE S  WHEN 1 THEN 'a' WHEN 2 THEN 'b' END AS R"},
        {"a lone pair", {{"1", "'a'"}}, "CASE S  WHEN 1 THEN 'a' END AS R"},
        {"a lone else is nothing", {{"", "'a'"}}, ""},
    };
    QWidget owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfmQBCaseEditor dialog(&owner, {QStringLiteral("S")});
        dialog.Operand()->setCurrentIndex(0);
        dialog.OutputName()->setText(QStringLiteral("R"));
        for (int i = 0; i < c.rows.size(); ++i)
            dialog.Grid()->SetRow(i, c.rows[i].first, c.rows[i].second);
        EXPECT_EQ(dialog.CaseText(), QString::fromLatin1(c.text));
    }
    // A Then typed into a later empty last row grows the grid even without a When.
    TfmQBCaseEditor dialog(&owner, {QStringLiteral("S")});
    // In row 0 a Then alone leaves the count at 1. With a full pair in row 0 the count is 2, and a
    // lone Then in row 1 raises it to 3. The case above with the empty When in the middle needs
    // this, as its third pair goes into row 2.
    dialog.Grid()->SetRow(0, QString(), QStringLiteral("'a'"));
    EXPECT_EQ(dialog.Grid()->Count(), 1);
    dialog.Grid()->SetRow(0, QStringLiteral("1"), QStringLiteral("'a'"));
    dialog.Grid()->SetRow(1, QString(), QStringLiteral("'b'"));
    EXPECT_EQ(dialog.Grid()->Count(), 3);
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// ---- Box fields dragged out of the work area ----

struct FieldDragTest : SelectionTest {
    // The hook is static and the tests' lambdas capture their locals by reference, so it must not
    // stay set after a test.
    void TearDown() override { TQBWorkArea::DragExecHook() = nullptr; }
    // Returns nullptr both for a missing box and for an unknown field, so a test can check for
    // either before it drags.
    TQBListItem* Row(const QString& qualifier, const char* name) const
    {
        auto* box = static_cast<TQBTable*>(builder->WorkArea()->FindBox(qualifier));
        return box ? box->FindItem(QLatin1String(name)) : nullptr;
    }
    void SendMove(const QPoint& at)
    {
        QWidget* viewport = builder->WorkArea()->viewport();
        // A move names no button of its own but reports the left one as held, which makes it part
        // of a drag. The point may lie outside the viewport, which still receives the event as it
        // would with a grabbed mouse.
        QMouseEvent e(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
};

TEST_F(FieldDragTest, PagesTakeTheDraggedFieldThroughTheDragSeam)
{
    struct Case {
        const char* what;
        const char* text;
        const char* qualifier;
        // Called inside the hook, after the text of the case is loaded, so it finds the target of
        // the page as it stands then.
        std::function<TDragTarget*()> target;
        QPoint at;
        const char* written;
    };
    // STATUS occurs in none of the loaded texts, so finding it in the written SQL shows that the
    // drop put it there. The UPDATE gives the new field NULL, as a drop brings no value.
    const Case cases[] = {
        {"the selection grid adds a column", "SELECT T.ID FROM ORDERS T", "T",
         [&] { return builder->SelectPanel()->Grid()->DragTarget(); }, QPoint(5, 150), "T.ID, T.STATUS"},
        {"empty space of the criteria page makes a condition", "SELECT T.ID FROM ORDERS T", "T",
         [&] { return builder->WherePanel()->DragTarget(); }, QPoint(300, 150), "WHERE T.STATUS"},
        {"the data grid adds a target field", "UPDATE ORDERS SET AMOUNT = 5", "ORDERS",
         [&] { return builder->DataPanel()->Grid()->DragTarget(); }, QPoint(5, 5), "STATUS = NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.text);
        TQBWorkArea* area = builder->WorkArea();
        TQBListItem* row = Row(QLatin1String(c.qualifier), "STATUS");
        ASSERT_NE(row, nullptr);
        bool dropped = false;
        // Takes the place of the blocking drag loop. The drop has to happen in here, because the
        // work area names its dragged row only while the drag runs.
        TQBWorkArea::DragExecHook() = [&](QDrag* drag) {
            EXPECT_EQ(drag->source(), area);
            EXPECT_EQ(area->DraggedRow(), row);
            // Nothing but the work area's field drags is taken.
            QObject stranger;
            EXPECT_FALSE(c.target()->Drop(&stranger, c.at));
            dropped = c.target()->Drop(drag->source(), c.at);
            // This action is what DragFieldOut hands back to its caller.
            return dropped ? Qt::CopyAction : Qt::IgnoreAction;
        };
        EXPECT_EQ(area->DragFieldOut(row), Qt::CopyAction);
        EXPECT_TRUE(dropped);
        EXPECT_EQ(area->DraggedRow(), nullptr);
        EXPECT_TRUE(Sql().contains(QLatin1String(c.written))) << Sql().toStdString();
    }
}

TEST_F(FieldDragTest, LeavingTheWorkAreaWithAFieldStartsTheDrag)
{
    Load("SELECT T.ID FROM ORDERS T");
    TQBWorkArea* area = builder->WorkArea();
    TQBListItem* row = Row(QStringLiteral("T"), "NAME");
    int started = 0;
    TQBListItem* dragged = nullptr;
    area->OnStartDrag = [&](TQBWorkArea*) { ++started; };
    TQBWorkArea::DragExecHook() = [&](QDrag*) {
        dragged = area->DraggedRow();
        return Qt::IgnoreAction;
    };
    // RowRect counts from the origin of the scrolled content, so the scroll offset is taken off to
    // get a point in the viewport.
    const QPoint start = row->Box()->RowRect(row).center() - area->ScrollOffset();
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    SendMove(start + QPoint(10, 0));
    EXPECT_EQ(started, 0) << "inside the work area the drag makes links";
    // Twenty pixels above the upper edge: leaving the area is what turns the gesture into a field
    // drag.
    SendMove(QPoint(start.x(), -20));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(dragged, row);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), -20));
    // The press began what could have become a link, so the drag out of the area has to end that
    // and the release may not leave one behind.
    EXPECT_TRUE(area->Links().isEmpty());
}

} // namespace
} // namespace harlock
