// The modal procedure editor against a live server: a procedure made of two inputs, an
// output, a variable and a cursor reaches the server through the compile hook; a body
// error keeps the window open with the caret on the faulty line.
#include "subeditors/ModalViewProcF.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Types a name into the focused row's name cell of the grid.
void TypeName(TcxTreeList* grid, const QString& text)
{
    // Works on the focused row, so a test calls it right after the append whose row it names.
    // Setting the cell text is followed by a direct call of OnEdited, which stands in for the end
    // of an in-place edit and lets the frame take the name.
    TcxTreeListNode* node = grid->FocusedNode();
    node->SetTexts(0, text);
    grid->OnEdited(grid, node, grid->Columns(0), {}, text);
}

// Opens a database with table T for each test. The tests call NewProcedureModal and steer its
// window from a callback, then compare what came back with the system tables read through Rows.
class ModalProcedureEditorLive : public harlock::test::TLiveSubEditorTest {
protected:
    void SetUp() override
    {
        // The server check comes ahead of Open, which cannot work without one.
        HARLOCK_REQUIRE_FB_SERVER();
        Open(QStringLiteral("modalproc"), "ModalProc", {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))"});
    }
};

} // namespace

TEST_F(ModalProcedureEditorLive, AProcedureWithParametersVariablesAndACursorReachesTheServer)
{
    QString proposed;
    QStringList pages;
    // The callback is registered before the modal call, because NewProcedureModal returns only
    // once the window has closed. What it sees is kept in locals and checked afterwards.
    harlock::test::WhenModalShown<TfmModalViewProcedure>([&](TfmModalViewProcedure* form) {
        proposed = form->edName->text();
        form->edName->setText("P_MADE");
        form->frmEdit->SetText("BEGIN\r\n  R = A + B;\r\n  SUSPEND;\r\nEND");
        TParameterFrame* tab = form->ParameterFrame();
        // All four pages are asked but only the visible ones give a caption. Three captions are
        // expected, so one page must stay hidden for a procedure.
        for (int page = 0; page < 4; ++page)
            if (tab->Page(page)->TabVisible())
                pages << tab->Page(page)->Caption();
        // Inputs A and B, output R.
        tab->aAppend->Execute();
        TypeName(tab->tlObjects, "A");
        tab->aAppend->Execute();
        TypeName(tab->tlObjects, "B");
        // Append adds to the active page, so the page is switched first; otherwise R would become
        // a third input.
        tab->pcObjects->SetActivePage(tab->tsOut, true);
        tab->aAppend->Execute();
        TypeName(tab->tlOut, "R");
        // A variable and a cursor.
        tab->pcObjects->SetActivePage(tab->tsVars, true);
        tab->aAppend->Execute();
        TypeName(tab->tlVars, "V");
        tab->aAppend->Execute();
        TypeName(tab->tlVars, "C");
        // The popup belongs to the focused row, which is C as the last one appended. V keeps the
        // type it was created with.
        tab->ShowTypePopup();
        tab->pcVars->SetActivePage(tab->tsCursor, true);
        tab->frmCursorQuery->SetText("SELECT ID FROM T");
        // Closing the popup with true is what hands the query to the variable, so it has to
        // succeed before the window is accepted.
        EXPECT_TRUE(tab->tlInTypePropertiesCloseQuery(true));
        form->done(QDialog::Accepted);
    });
    QString name;
    // The name comes back through the argument. It must be the edited P_MADE and not the proposal
    // NEW_PROCEDURE.
    EXPECT_TRUE(NewProcedureModal(db.get(), name, true)) << errors.join("\n").toStdString();
    EXPECT_EQ(proposed, "NEW_PROCEDURE");
    EXPECT_EQ(pages, QStringList({"Input", "Output", "Variables / Cursors"}));
    EXPECT_EQ(name, "P_MADE");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // Sorted by type and then number, inputs (0) come before outputs (1), and numbering restarts
    // for each type. So B reads as type 0, number 1, and R as type 1, number 0.
    const QList<QStringList> parameters =
        Rows("select rdb$parameter_name, rdb$parameter_type, rdb$parameter_number, f.rdb$field_type "
             "from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
             "where rdb$procedure_name = 'P_MADE' order by rdb$parameter_type, rdb$parameter_number");
    // SMALLINT (7) as every new parameter is typed.
    EXPECT_EQ(parameters, QList<QStringList>({{"A", "0", "0", "7"}, {"B", "0", "1", "7"}, {"R", "1", "0", "7"}}));
    const QList<QStringList> source =
        Rows("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = 'P_MADE'");
    // Fatal on purpose, since the next line indexes the first row.
    ASSERT_EQ(source.size(), 1);
    const QString text = source[0][0];
    EXPECT_TRUE(text.contains("DECLARE VARIABLE V SMALLINT;")) << text.toStdString();
    // The word VARIABLE is optional in the pattern and white space may follow the bracket, so the
    // check holds for either spelling of the declaration.
    EXPECT_TRUE(text.contains(QRegularExpression("DECLARE (VARIABLE )?C CURSOR FOR \\(\\s*SELECT ID FROM T\\)"))) << text.toStdString();
    EXPECT_TRUE(text.contains("R = A + B;")) << text.toStdString();
}

TEST_F(ModalProcedureEditorLive, BadInputKeepsTheWindowOpenOnTheEntry)
{
    struct Case {
        const char* body;
        int caretLine; // 0-based in the body editor; -1: not checked
    };
    // The blank body fails without a caret check. In the second body EXIT EXIT stands on the third
    // line, which is index 2.
    const Case cases[] = {
        {"   ", -1},
        {"BEGIN\r\n  EXIT;\r\n  EXIT EXIT;\r\nEND", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Without this, errors[0] in the second pass would still be the message of the first.
        errors.clear();
        // The start value equals neither an expected caret line nor the -1 marker, so a callback
        // that never ran cannot pass the line check.
        int line = -2;
        bool open = false;
        harlock::test::WhenModalShown<TfmModalViewProcedure>([&](TfmModalViewProcedure* form) {
            form->frmEdit->SetText(QString::fromLatin1(c.body));
            form->done(QDialog::Accepted);
            // Visibility and caret are read between the two calls of done: after the refused
            // accept, and before the rejection that closes the window and lets the modal call
            // return.
            open = form->isVisible();
            int column = 0;
            form->frmEdit->smmEdit()->getCursorPosition(&line, &column);
            form->done(QDialog::Rejected);
        });
        // The rejection asks about saving: No.
        SubEditorDialogs().YesNoCancelWithCheck = [](const QString&, const QString&, bool&) {
            // Set before NewProcedureModal starts, since the callback's rejection happens inside
            // that call and needs its answer by then.
            return int(QMessageBox::No);
        };
        QString name;
        EXPECT_FALSE(NewProcedureModal(db.get(), name, true));
        EXPECT_TRUE(open);
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors[0], "There is an error in entry field 'Procedure body'.");
        if (c.caretLine >= 0) {
            EXPECT_EQ(line, c.caretLine);
        }
        // The list is not cleared between passes, so it has to stay empty through both cases.
        EXPECT_TRUE(run.isEmpty());
    }
    // Without a database nothing opens.
    QString name;
    EXPECT_FALSE(NewProcedureModal(nullptr, name, true));
}
