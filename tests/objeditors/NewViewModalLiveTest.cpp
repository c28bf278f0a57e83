// The New View dialog on a scratch database: the skeleton, the created view and its
// description read back, the name written in the text returned, a failing text kept open.
#include "dataview/editors/MemoEditFm.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/NewViewModalF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "tests/objeditors/LiveDialogFixture.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;

namespace {

// Runs the modal dialog against a scratch database whose table T supplies the columns the views
// select. Each test registers its actions before opening the dialog, then checks the returned name
// and the system tables.
class NewViewModalLive : public harlock::test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so no database is made, and Google Test does not
        // run the test body either.
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        MakeDatabase("newview", {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(10))"});
    }
};

TEST_F(NewViewModalLive, TheViewWrittenInTheTextIsCreatedAndItsNameReturned)
{
    // Registered before NewViewDialog is called, because that call returns only once the dialog
    // has ended; the lambda does its work in between.
    WhenShown<TfmIBNewViewModal>([](TfmIBNewViewModal* dialog) {
        auto* frame = static_cast<TfrmIBCreateView*>(dialog->Frame());
        // The skeleton takes the name passed in, quoted because of its mixed case.
        EXPECT_EQ(frame->frmDef->GetText(), "CREATE VIEW \"MyView\"(\r\n)\r\nAS\r\nSELECT\r\nFROM\r\nWHERE\r\n;");
        frame->frmDef->SetText("CREATE VIEW V_NAMES (ID, NAME) AS SELECT ID, NAME FROM T;");
        frame->frmDesc->SetText("Bob's names");
        frame->pcViewInfo->SetActivePage(frame->tsFields);
        // The two columns, ID and NAME, come from the edited text; nothing has been created yet.
        EXPECT_EQ(frame->tlFields->Count(), 2);
        frame->pcViewInfo->SetActivePage(frame->tsDDL);
        EXPECT_TRUE(frame->DDLFrame->GetText().startsWith("CREATE VIEW V_NAMES")) << frame->DDLFrame->GetText().toStdString();
        dialog->frmOkCancel->buOK->click();
    });
    QString name = QStringLiteral("MyView");
    ASSERT_TRUE(NewViewDialog(db, name)) << boxes.join('\n').toStdString();
    // The name goes in as MyView and comes back as the one written in the statement.
    EXPECT_EQ(name, QStringLiteral("V_NAMES"));
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = 'V_NAMES'"), "1");
    EXPECT_EQ(One("select rdb$description from rdb$relations where rdb$relation_name = 'V_NAMES'"), "Bob's names");
}

TEST_F(NewViewModalLive, CancelAsksAndAFailingTextKeepsTheDialogWithItsError)
{
    // Yes to the save question makes reject() try to create the view. NO_SUCH is not a column of
    // T, so this fails and the dialog stays open with a message.
    Answer = QStringLiteral("Yes");
    bool stayed = false;
    WhenShown<TfmIBNewViewModal>([&](TfmIBNewViewModal* dialog) {
        auto* frame = static_cast<TfrmIBCreateView*>(dialog->Frame());
        frame->frmDef->SetText("CREATE VIEW V_BAD (ID) AS\r\nSELECT NO_SUCH FROM T;");
        dialog->reject();
        stayed = dialog->isVisible();
        EXPECT_FALSE(frame->mmMessage->toPlainText().isEmpty());
        // A blank name: nothing on the DDL page.
        frame->SetViewName(QString());
        frame->pcViewInfo->SetActivePage(frame->tsDDL);
        EXPECT_TRUE(frame->DDLFrame->GetText().isEmpty());
        EXPECT_FALSE(dialog->frmOkCancel->buOK->isEnabled());
        frame->SetViewName(QStringLiteral("V_BAD"));
        // Changed only after the failed attempt, so a later question is not answered with another
        // try at saving.
        Answer = QStringLiteral("No");
    });
    QString name = QStringLiteral("V_BAD");
    EXPECT_FALSE(NewViewDialog(db, name));
    EXPECT_TRUE(stayed);
    // Asserted first, since first() must not be called on an empty list.
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Save changes?"))) << boxes.first().toStdString();
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = 'V_BAD'"), "0");
}

} // namespace
