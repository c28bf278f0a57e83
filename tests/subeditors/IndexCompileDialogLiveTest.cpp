// The standalone index editor through the program's own compile dialog: its Commit makes
// the index.
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/CompileF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "subeditors/IndexF.h"
#include "subeditors/PrimaryFm.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
// Builds a scratch database over a direct connection, connects the model to it and makes an index
// by way of two modal dialogs. NewIndex does not return until both are done with, so what drives
// them is installed first: a polling timer fills in and accepts the editor, and the run-finished
// hook presses Commit in the compile dialog. A separate connection then looks for the index.
TEST(IndexCompileDialogLive, OkRunsThroughTheCompileDialog)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    QString path = env.newDatabasePath("indexcompile");
    ASSERT_TRUE(admin.create(env.remote(path)));
    ASSERT_TRUE(admin.exec("CREATE TABLE T (A INTEGER)"));
    admin.detach();
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(env.host.toUtf8()); db->SetName(path.toUtf8()); db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8()); db->SetCharSet("UTF8"); db->ClearModifications(false);
    ASSERT_TRUE(db->Connect());
    InstallCompileDialog();
    TfmCompile::WaitDelayMs() = 100;
    QString seen;
    TfmCompile::RunFinishedHook() = [&](TfmCompile* dialog) { seen = "finished"; dialog->buCommit->click(); };
    auto* timer = new QTimer; timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        // The active modal widget may be null or some other window; the cast then gives null and
        // the next tick tries again.
        auto* form = qobject_cast<TfmIndex*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) return;
        // The timer is stopped before done(), which runs the compile dialog's own event loop where
        // further ticks would be served. deleteLater is used because the timer is still emitting.
        timer->stop(); timer->deleteLater();
        form->KeyFrame()->frmFields->dlFieldsList->IncludeItem("A");
        form->done(QDialog::Accepted);
    });
    timer->start();
    EXPECT_TRUE(NewIndex("T", db.get(), true));
    EXPECT_EQ(seen, QString("finished"));
    QList<QStringList> rows;
    IscTestDb reader;
    ASSERT_TRUE(reader.attach(env.remote(path)));
    // No name was typed, so IDX_T is the editor's own proposal. A second connection sees the index
    // only once it is committed.
    ASSERT_TRUE(reader.query("select count(*) from rdb$indices where rdb$index_name = 'IDX_T'", &rows));
    EXPECT_EQ(rows.value(0).value(0).trimmed(), QString("1"));
    reader.detach();
    // The hook holds a reference to the local seen, so it is cleared before the test returns.
    TfmCompile::RunFinishedHook() = nullptr;
    RemoveCompileDialog();
    db->Disconnect();
    admin.attach(env.remote(path)); admin.drop();
}
