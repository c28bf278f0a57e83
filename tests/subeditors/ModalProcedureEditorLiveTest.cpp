// The modal procedure editor against a live server: a procedure made of two inputs, an
// output, a variable and a cursor reaches the server through the compile hook; a body
// error keeps the window open with the caret on the faulty line.
#include "subeditors/ModalViewProcF.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

struct TProcPrivateStore {
    struct TFile {
        QTemporaryDir Dir;
        QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
        TFile() { qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit()); }
        ~TFile() { qputenv("HARLOCK_REGISTRY_FILE", Saved); }
    } File;
    TIFServer Server;
    TIBClassFactory Factory;
    TServerKindInstaller Installer{&Server, &Factory};
};

// Runs act on the editor once it is shown modally.
void WhenProcedureEditorShown(std::function<void(TfmModalViewProcedure*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* form = qobject_cast<TfmModalViewProcedure*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(form);
    });
    timer->start();
}

// Types a name into the focused row's name cell of the grid.
void TypeName(TcxTreeList* grid, const QString& text)
{
    TcxTreeListNode* node = grid->FocusedNode();
    node->SetTexts(0, text);
    grid->OnEdited(grid, node, grid->Columns(0), {}, text);
}

class ModalProcedureEditorLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("modalproc"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        ASSERT_TRUE(admin.exec("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))")) << admin.error().toStdString();
        admin.detach();
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("ModalProc");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        CompileExecutorHook() = [this](QObject*, TIFCompileSequence* sequence, QObject* target,
                                       bool, int32_t, int32_t, bool) {
            QStringList statements;
            for (int64_t i = 0; i < sequence->Count(); ++i)
                statements << sequence->GetStatement(i)->GetSQLText();
            run << statements;
            auto* database = qobject_cast<TIFDatabase*>(target);
            if (!database)
                return false;
            try {
                for (const QString& sql : statements)
                    database->ExecuteSQL(sql);
            } catch (const std::exception& e) {
                errors << QString::fromUtf8(e.what());
                return false;
            }
            return true;
        };
        SubEditorDialogs().Error = [this](const QString& text) { errors << text; };
        SubEditorDialogs().DatabaseError = [this](const std::exception& e, const QString&) {
            errors << QString::fromUtf8(e.what());
        };
    }
    void TearDown() override
    {
        CompileExecutorHook() = nullptr;
        SubEditorDialogs() = {};
        if (db) {
            db->Disconnect();
            db.reset();
        }
        if (admin.attach(FbTestEnv::get().remote(path)))
            admin.drop();
    }
    QList<QStringList> Rows(const QString& sql)
    {
        IscTestDb reader;
        QList<QStringList> rows;
        EXPECT_TRUE(reader.attach(FbTestEnv::get().remote(path))) << reader.error().toStdString();
        EXPECT_TRUE(reader.query(sql, &rows)) << reader.error().toStdString();
        for (QStringList& row : rows)
            for (QString& value : row)
                value = value.trimmed();
        return rows;
    }

    TProcPrivateStore store;
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> db;
    QList<QStringList> run;
    QStringList errors;
};

} // namespace

TEST_F(ModalProcedureEditorLive, AProcedureWithParametersVariablesAndACursorReachesTheServer)
{
    QString proposed;
    QStringList pages;
    WhenProcedureEditorShown([&](TfmModalViewProcedure* form) {
        proposed = form->edName->text();
        form->edName->setText("P_MADE");
        form->frmEdit->SetText("BEGIN\r\n  R = A + B;\r\n  SUSPEND;\r\nEND");
        TParameterFrame* tab = form->ParameterFrame();
        for (int page = 0; page < 4; ++page)
            if (tab->Page(page)->TabVisible())
                pages << tab->Page(page)->Caption();
        // Inputs A and B, output R.
        tab->aAppend->Execute();
        TypeName(tab->tlObjects, "A");
        tab->aAppend->Execute();
        TypeName(tab->tlObjects, "B");
        tab->pcObjects->SetActivePage(tab->tsOut, true);
        tab->aAppend->Execute();
        TypeName(tab->tlOut, "R");
        // A variable and a cursor.
        tab->pcObjects->SetActivePage(tab->tsVars, true);
        tab->aAppend->Execute();
        TypeName(tab->tlVars, "V");
        tab->aAppend->Execute();
        TypeName(tab->tlVars, "C");
        tab->ShowTypePopup();
        tab->pcVars->SetActivePage(tab->tsCursor, true);
        tab->frmCursorQuery->SetText("SELECT ID FROM T");
        EXPECT_TRUE(tab->tlInTypePropertiesCloseQuery(true));
        form->done(QDialog::Accepted);
    });
    QString name;
    EXPECT_TRUE(NewProcedureModal(db.get(), name, true)) << errors.join("\n").toStdString();
    EXPECT_EQ(proposed, "NEW_PROCEDURE");
    EXPECT_EQ(pages, QStringList({"Input", "Output", "Variables / Cursors"}));
    EXPECT_EQ(name, "P_MADE");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const QList<QStringList> parameters =
        Rows("select rdb$parameter_name, rdb$parameter_type, rdb$parameter_number, f.rdb$field_type "
             "from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
             "where rdb$procedure_name = 'P_MADE' order by rdb$parameter_type, rdb$parameter_number");
    // SMALLINT (7) as every new parameter is typed.
    EXPECT_EQ(parameters, QList<QStringList>({{"A", "0", "0", "7"}, {"B", "0", "1", "7"}, {"R", "1", "0", "7"}}));
    const QList<QStringList> source =
        Rows("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = 'P_MADE'");
    ASSERT_EQ(source.size(), 1);
    const QString text = source[0][0];
    EXPECT_TRUE(text.contains("DECLARE VARIABLE V SMALLINT;")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("DECLARE (VARIABLE )?C CURSOR FOR \\(\\s*SELECT ID FROM T\\)"))) << text.toStdString();
    EXPECT_TRUE(text.contains("R = A + B;")) << text.toStdString();
}

TEST_F(ModalProcedureEditorLive, BadInputKeepsTheWindowOpenOnTheEntry)
{
    struct Case {
        const char* body;
        int caretLine; // 0-based in the body editor; -1: not checked
    };
    const Case cases[] = {
        {"   ", -1},
        {"BEGIN\r\n  EXIT;\r\n  EXIT EXIT;\r\nEND", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        errors.clear();
        int line = -2;
        bool open = false;
        WhenProcedureEditorShown([&](TfmModalViewProcedure* form) {
            form->frmEdit->SetText(QString::fromLatin1(c.body));
            form->done(QDialog::Accepted);
            open = form->isVisible();
            int column = 0;
            form->frmEdit->smmEdit()->getCursorPosition(&line, &column);
            form->done(QDialog::Rejected);
        });
        // The rejection asks about saving: No.
        SubEditorDialogs().YesNoCancelWithCheck = [](const QString&, const QString&, bool&) {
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
        EXPECT_TRUE(run.isEmpty());
    }
    // Without a database nothing opens.
    QString name;
    EXPECT_FALSE(NewProcedureModal(nullptr, name, true));
}
