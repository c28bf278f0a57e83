// The modal trigger editor against a live server: proposed names and positions, a trigger
// on two events saved inactive and read back from RDB$TRIGGERS, the caret on a body error
// and the entries that keep the window open.
#include "subeditors/ModalViewTrigF.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/editors/Editors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

struct TTrigPrivateStore {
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

void WhenTriggerEditorShown(std::function<void(TfmModalViewTrigger*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* form = qobject_cast<TfmModalViewTrigger*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(form);
    });
    timer->start();
}

constexpr TTriggerEvents Insert = TriggerEventBit(teInsert);
constexpr TTriggerEvents Update = TriggerEventBit(teUpdate);

class ModalTriggerEditorLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("modaltrig"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const char* sql : {"CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))",
                                "CREATE TRIGGER T_B0 FOR T BEFORE INSERT POSITION 0 AS BEGIN END",
                                "CREATE TRIGGER T_B5 FOR T BEFORE INSERT POSITION 5 AS BEGIN END"})
            ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString();
        admin.detach();
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("ModalTrig");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        db->GetObjectCollection(ifobTable)->Refresh();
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
        SubEditorDialogs().YesNoCancelWithCheck = [](const QString&, const QString&, bool&) {
            return int(QMessageBox::No);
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

    TTrigPrivateStore store;
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> db;
    QList<QStringList> run;
    QStringList errors;
};

} // namespace

TEST_F(ModalTriggerEditorLive, ProposedPositionsFollowTheTriggersOfTheMomentAndEvent)
{
    TIFTable* table = db->FindTable("T", true);
    ASSERT_NE(table, nullptr);
    TIFTriggers* triggers = table->GetTriggerCollection();
    ASSERT_EQ(triggers->Count(), 2);
    struct Case {
        bool before;
        TTriggerEvents events;
        const char* nameTemplate;
        int position;
        const char* name;
    };
    const Case cases[] = {
        {true, Insert, "[OwnerName]_BI", 6, "T_BI"},
        {false, Insert, "[ownername]_AI", 0, "T_AI"},
        {true, Update, "", 0, "T_BU"},
        {true, Insert | Update, "X_[OwnerName]", 6, "X_T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString name = QString::fromLatin1(c.nameTemplate);
        EXPECT_EQ(DefaultTriggerNameAndPosition(c.before, c.events, triggers, name), c.position);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(ModalTriggerEditorLive, AnInactiveTriggerOnTwoEventsReadsBack)
{
    int proposedPosition = -1;
    QString proposedName;
    WhenTriggerEditorShown([&](TfmModalViewTrigger* form) {
        proposedPosition = form->edPos->value();
        proposedName = form->edName->text();
        form->chUpdate->setChecked(true);
        form->chActive->setChecked(false);
        form->frmBody->SetText("BEGIN\r\n  NEW.NAME = UPPER(NEW.NAME);\r\nEND");
        form->done(QDialog::Accepted);
    });
    bool before = true;
    QString name;
    EXPECT_TRUE(NewTriggerModal(before, Insert, db.get(), true, name, "T")) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(proposedPosition, 6);
    EXPECT_EQ(proposedName, "T_BI");
    EXPECT_EQ(name, "T_BI");
    EXPECT_EQ(Rows("select rdb$trigger_type, rdb$trigger_sequence, rdb$trigger_inactive, rdb$relation_name "
                   "from rdb$triggers where rdb$trigger_name = 'T_BI'"),
              QList<QStringList>({{"17", "6", "1", "T"}}));
}

TEST_F(ModalTriggerEditorLive, BadEntriesKeepTheWindowOpen)
{
    struct Case {
        const char* label;
        int position;
        const char* body;
        const char* entry;
        int caretLine; // 0-based in the body editor; -1 not checked
    };
    const Case cases[] = {
        {"negative position", -1, "BEGIN\r\nEND", "Position", -1},
        {"blank body", 0, "  \r\n ", "Trigger body", -1},
        {"error on line 3", 0, "BEGIN\r\n  NEW.ID = 1;\r\n  EXIT EXIT;\r\nEND", "Trigger body", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        errors.clear();
        bool open = false;
        int line = -2;
        WhenTriggerEditorShown([&](TfmModalViewTrigger* form) {
            form->edPos->setValue(c.position);
            form->frmBody->SetText(QString::fromLatin1(c.body));
            form->done(QDialog::Accepted);
            open = form->isVisible();
            int column = 0;
            form->frmBody->smmEdit()->getCursorPosition(&line, &column);
            form->done(QDialog::Rejected);
        });
        bool before = true;
        QString name;
        EXPECT_FALSE(NewTriggerModal(before, Insert, db.get(), true, name, "T"));
        EXPECT_TRUE(open);
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors[0], QStringLiteral("There is an error in entry field '%1'.").arg(c.entry));
        if (c.caretLine >= 0) {
            EXPECT_EQ(line, c.caretLine);
        }
        EXPECT_TRUE(run.isEmpty());
    }
    // An unknown parent is refused before any window.
    bool before = true;
    QString name;
    try {
        NewTriggerModal(before, Insert, db.get(), true, name, "NO_SUCH");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unable to find parent object NO_SUCH");
    }
}
