// The New View dialog on a scratch database: the skeleton, the created view and its
// description read back, the name written in the text returned, a failing text kept open.
#include "dataview/editors/MemoEditFm.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/CompileF.h"
#include "objeditors/NewViewModalF.h"
#include "servers/ServerStartup.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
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
using harlock::test::IscTestDb;

namespace {

class NewViewModalLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        ASSERT_TRUE(home.isValid());
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath("newview");
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        ASSERT_TRUE(admin.exec("CREATE TABLE T (ID INTEGER, NAME VARCHAR(10))")) << admin.error().toStdString();
        db = startup->Repository()->AddIFDatabase();
        db->SetAlias("NewView");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        InstallCompileDialog();
        SuccessCompileSetting() = false;
        TfmCompile::RunFinishedHook() = [this](TfmCompile* compile) {
            boxes << "compile";
            compile->buRollback->click();
        };
        MessageFormShowHook = [this](QWidget* form) {
            auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel"));
            boxes << (label ? label->text() : QString());
            const QString answer = Answer;
            QTimer::singleShot(0, form, [form, answer] {
                for (QPushButton* button : form->findChildren<QPushButton*>())
                    if (button->text().remove(QLatin1Char('&')) == answer) {
                        button->click();
                        return;
                    }
                form->close();
            });
        };
    }
    void TearDown() override
    {
        MessageFormShowHook = nullptr;
        TfmCompile::RunFinishedHook() = nullptr;
        RemoveCompileDialog();
        if (db) {
            db->Disconnect();
            admin.drop();
        }
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }
    static void WhenShown(const std::function<void(TfmIBNewViewModal*)>& steps)
    {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [steps, poll] {
            auto* dialog = qobject_cast<TfmIBNewViewModal*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, *poll);
                return;
            }
            steps(dialog);
            if (dialog->isVisible())
                dialog->reject();
        };
        QTimer::singleShot(0, *poll);
    }
    QString One(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(sql, &rows)) << admin.error().toStdString();
        return rows.value(0).value(0);
    }

    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    IscTestDb admin;
    QString path;
    TIFDatabase* db = nullptr;
    QStringList boxes;
    QString Answer = QStringLiteral("No");
};

TEST_F(NewViewModalLive, TheViewWrittenInTheTextIsCreatedAndItsNameReturned)
{
    WhenShown([](TfmIBNewViewModal* dialog) {
        auto* frame = static_cast<TfrmIBCreateView*>(dialog->Frame());
        EXPECT_EQ(frame->frmDef->GetText(), "CREATE VIEW \"MyView\"(\r\n)\r\nAS\r\nSELECT\r\nFROM\r\nWHERE\r\n;");
        frame->frmDef->SetText("CREATE VIEW V_NAMES (ID, NAME) AS SELECT ID, NAME FROM T;");
        frame->frmDesc->SetText("Bob's names");
        frame->pcViewInfo->SetActivePage(frame->tsFields);
        EXPECT_EQ(frame->tlFields->Count(), 2);
        frame->pcViewInfo->SetActivePage(frame->tsDDL);
        EXPECT_TRUE(frame->DDLFrame->GetText().startsWith("CREATE VIEW V_NAMES")) << frame->DDLFrame->GetText().toStdString();
        dialog->frmOkCancel->buOK->click();
    });
    QString name = QStringLiteral("MyView");
    ASSERT_TRUE(NewViewDialog(db, name)) << boxes.join('\n').toStdString();
    EXPECT_EQ(name, QStringLiteral("V_NAMES"));
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = 'V_NAMES'"), "1");
    EXPECT_EQ(One("select rdb$description from rdb$relations where rdb$relation_name = 'V_NAMES'"), "Bob's names");
}

TEST_F(NewViewModalLive, CancelAsksAndAFailingTextKeepsTheDialogWithItsError)
{
    Answer = QStringLiteral("Yes");
    bool stayed = false;
    WhenShown([&](TfmIBNewViewModal* dialog) {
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
        Answer = QStringLiteral("No");
    });
    QString name = QStringLiteral("V_BAD");
    EXPECT_FALSE(NewViewDialog(db, name));
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(), QStringLiteral("Save changes?"));
    EXPECT_EQ(One("select count(*) from rdb$relations where rdb$relation_name = 'V_BAD'"), "0");
}

} // namespace
