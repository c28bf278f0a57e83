// The index editor against a live server: standalone it applies through the compile hook
// and the server holds what was asked; in tab mode only the model changes.
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibSQLMonitor.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "subeditors/IndexF.h"
#include "subeditors/PrimaryFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Counts the index statements the data-access layer prepares.
class IndexStatementCounter : public TFIBSQLMonitorHook {
public:
    // Static because the monitor gets its instance from a factory and the test never holds it. The
    // list outlives the instances, so it is cleared before use.
    static inline QStringList prepared;
    void SQLPrepare(TFIBQuery& query) override
    {
        // A plain substring test, so reads of system tables such as RDB$INDICES do not match but
        // those naming RDB$INDEX_NAME do. A filled list therefore does not mean that an index was
        // created.
        if (query.SQLText().contains(QLatin1String("INDEX"), Qt::CaseInsensitive))
            prepared.append(query.SQLText());
    }
    bool IsFlagWanted(int) const override { return false; }
};

// Runs act on the index editor once it is shown modally; act closes it.
void WhenShown(std::function<void(TfmIndex*)> act)
{
    // Must be armed before the call that opens the editor, since that call blocks until the dialog
    // closes. The timer has no parent and deletes itself after its one successful tick.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* form = qobject_cast<TfmIndex*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        // Stopped before act runs: act may serve events itself, and the form can still be the
        // active modal widget then, so another tick would start act a second time.
        timer->stop();
        timer->deleteLater();
        act(form);
    });
    timer->start();
}

// Takes the dialog's own accept path. When the editor refuses, the form stays visible and the
// caller has to close it with Cancel.
void Ok(TfmIndex* form)
{
    form->done(QDialog::Accepted);
}

void Cancel(TfmIndex* form)
{
    form->done(QDialog::Rejected);
}

// Columns are included one at a time, and their order becomes the order in the index: {"B", "A"}
// ends as T(B,A). A failed assertion leaves this helper but not its caller.
void Choose(TfmIndex* form, const QStringList& columns)
{
    for (const QString& column : columns)
        ASSERT_TRUE(form->KeyFrame()->frmFields->dlFieldsList->IncludeItem(column))
            << column.toStdString();
}

// Gives each test its own database with table T and index IX_OLD, a connected model, and hooks
// that replace the compile run and the error messages. Tests read the outcome from run, runs and
// errors, and from the server's system tables.
class IndexEditorLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("indexeditor"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const char* sql : {"CREATE TABLE T (A INTEGER, B INTEGER, C VARCHAR(20))",
                                "CREATE INDEX IX_OLD ON T (A)"})
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
        // The set-up connection is closed before the model connects; TearDown attaches it again
        // for the drop.
        admin.detach();
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("IndexEditor");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        // Takes the place of the compile dialog: it records the statements, runs them on the
        // target database and answers whether that worked. The editor treats false as a failed
        // compile.
        CompileExecutorHook() = [this](QObject*, TIFCompileSequence* sequence, QObject* target,
                                       bool, int32_t, int32_t, bool) {
            ++runs;
            QStringList statements;
            for (int64_t i = 0; i < sequence->Count(); ++i)
                statements << sequence->GetStatement(i)->GetSQLText();
            // Recorded before refuse is looked at, so refused runs are kept as well.
            run << statements;
            if (refuse)
                return false;
            auto* database = qobject_cast<TIFDatabase*>(target);
            if (!database)
                return false;
            // Execution stops at the first failing statement; those before it have already been
            // sent. The exception becomes an error text and a false answer.
            try {
                for (const QString& sql : statements)
                    database->ExecuteSQL(sql);
            } catch (const std::exception& e) {
                errors << QString::fromUtf8(e.what());
                return false;
            }
            return true;
        };
        // Messages are collected in errors, so no message box waits for a click and tests can
        // check the exact text.
        SubEditorDialogs().Error = [this](const QString& text) { errors << text; };
        SubEditorDialogs().DatabaseError = [this](const std::exception& e, const QString&) {
            errors << QString::fromUtf8(e.what());
        };
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are removed before it is destroyed.
        CompileExecutorHook() = nullptr;
        SubEditorDialogs() = {};
        // db is null if SetUp stopped early. The model disconnects before the drop because
        // Firebird will not drop a database that others are using.
        if (db) {
            db->Disconnect();
            db.reset();
        }
        if (admin.attach(FbTestEnv::get().remote(path)))
            admin.drop();
    }
    // Opens a new connection for each query, so the rows show what is committed on the server and
    // not what the model believes.
    QList<QStringList> Rows(const QString& sql)
    {
        IscTestDb reader;
        QList<QStringList> rows;
        EXPECT_TRUE(reader.attach(FbTestEnv::get().remote(path))) << reader.error().toStdString();
        EXPECT_TRUE(reader.query(sql, &rows)) << reader.error().toStdString();
        // Names in Firebird's system tables are blank-padded, so "A" would not compare equal
        // without trimming.
        for (QStringList& row : rows)
            for (QString& value : row)
                value = value.trimmed();
        return rows;
    }
    // Unique, type (1 descending), inactive and the segments of an index.
    QStringList Index(const QString& name)
    {
        // The flags may be NULL in the system table when they were not set; coalesce turns that
        // into 0. The expression source stays as it is and appears as an empty string for a plain
        // index.
        const QList<QStringList> head = Rows(
            QStringLiteral("select coalesce(rdb$unique_flag, 0), coalesce(rdb$index_type, 0), "
                           "coalesce(rdb$index_inactive, 0), rdb$expression_source from "
                           "rdb$indices where rdb$index_name = '%1'")
                .arg(name));
        // An unknown index gives an empty list, which tests use to show that the server does not
        // have it.
        if (head.isEmpty())
            return {};
        QStringList result = head[0];
        // Segments follow the four leading values in position order: a unique descending index on
        // B, A gives 1, 1, 0, "", B, A. An expression index adds none.
        for (const QStringList& row :
             Rows(QStringLiteral("select rdb$field_name from rdb$index_segments where "
                                 "rdb$index_name = '%1' order by rdb$field_position")
                      .arg(name)))
            result << row[0];
        return result;
    }

    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> db;
    // One inner list for each compile run, holding its statements in order.
    QList<QStringList> run;
    QStringList errors;
    // Counts refused runs too, and is not reset when a test clears run.
    int runs = 0;
    bool refuse = false;
};

} // namespace

TEST_F(IndexEditorLive, NewIndicesReachTheServerAsAsked)
{
    QString proposed;
    WhenShown([&](TfmIndex* form) {
        // Read before anything is typed, so this is the name the editor proposes.
        proposed = form->edName->text();
        form->chUnique->setChecked(true);
        // Entry 1 is descending; it shows up as DESC in the statement and as index type 1 on the
        // server.
        form->cbOrder->setCurrentIndex(1);
        Choose(form, {"B", "A"});
        Ok(form);
    });
    EXPECT_TRUE(NewIndex("T", db.get(), true));
    EXPECT_EQ(proposed, QString("IDX_T"));
    EXPECT_EQ(Index("IDX_T"), QStringList({"1", "1", "0", "", "B", "A"}));
    ASSERT_EQ(run.size(), 1);
    EXPECT_EQ(run[0], QStringList({"CREATE UNIQUE DESC INDEX IDX_T ON T(B,A)"}));

    // A second one on the same table gets another name; unticked Active adds the ALTER.
    WhenShown([&](TfmIndex* form) {
        proposed = form->edName->text();
        form->chActive->setChecked(false);
        Choose(form, {"C"});
        Ok(form);
    });
    EXPECT_TRUE(NewIndex("T", db.get(), true));
    EXPECT_EQ(proposed, QString("IDX_T1"));
    ASSERT_EQ(run.size(), 2);
    EXPECT_EQ(run[1], QStringList({"CREATE INDEX IDX_T1 ON T(C)", "ALTER INDEX IDX_T1 INACTIVE"}));
    EXPECT_EQ(Index("IDX_T1"), QStringList({"0", "0", "1", "", "C"}));

    // An expression index keeps its source.
    WhenShown([&](TfmIndex* form) {
        ASSERT_TRUE(form->rgIndexType->isVisible());
        form->edName->setText("IX_UPPER");
        // Choosing the second type swaps the pages: the expression page appears and the fields
        // page goes.
        form->rgIndexType->ItemButton(1)->click();
        EXPECT_TRUE(form->tsExpression->TabVisible());
        EXPECT_FALSE(form->tsFields->TabVisible());
        form->frmExpressionValue->SetText("UPPER(C)");
        Ok(form);
    });
    EXPECT_TRUE(NewIndex("T", db.get(), true));
    // Position 3 of the result is the expression source. The server keeps it in parentheses, so
    // UPPER(C) comes back as (UPPER(C)).
    EXPECT_EQ(Index("IX_UPPER").value(3), QString("(UPPER(C))"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(IndexEditorLive, ChangesOfAnExistingIndex)
{
    struct Case {
        const char* name;
        std::function<void(TfmIndex*)> edit;
        QStringList statements;
        QStringList stored;
    };
    // The cases build on each other: the first leaves IX_OLD on A,B, which is why the second
    // expects both columns although it changes just the activity.
    const Case cases[] = {
        {"columns",
         [](TfmIndex* form) {
             EXPECT_FALSE(form->rgIndexType->isEnabled());
             // The editor already holds column A from the existing index, so including B gives
             // A,B. A changed column list means dropping and creating the index under its old
             // name, while a changed activity takes a single ALTER.
             Choose(form, {"B"});
         },
         {"DROP INDEX IX_OLD", "CREATE INDEX IX_OLD ON T(A,B)"},
         {"0", "0", "0", "", "A", "B"}},
        {"activity only",
         [](TfmIndex* form) { form->chActive->setChecked(false); },
         {"ALTER INDEX IX_OLD INACTIVE"},
         {"0", "0", "1", "", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.clear();
        WhenShown([&](TfmIndex* form) {
            EXPECT_EQ(form->edName->text(), QString("IX_OLD"));
            c.edit(form);
            Ok(form);
        });
        QString name = "IX_OLD";
        EXPECT_TRUE(EditIndex("T", name, db.get(), true));
        ASSERT_EQ(run.size(), 1);
        EXPECT_EQ(run[0].join(" | ").toStdString(), c.statements.join(" | ").toStdString());
        EXPECT_EQ(Index("IX_OLD"), c.stored);
    }

    // OK without a change applies nothing and answers false.
    run.clear();
    WhenShown([](TfmIndex* form) { Ok(form); });
    QString name = "IX_OLD";
    EXPECT_FALSE(EditIndex("T", name, db.get(), true));
    EXPECT_TRUE(run.isEmpty());
    // No callback is armed for this call, so it has to return without opening the editor. An
    // unknown name is answered with false and no message.
    name = "NO_SUCH_INDEX";
    EXPECT_FALSE(EditIndex("T", name, db.get(), true));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(IndexEditorLive, FailuresKeepTheDialogOpen)
{
    // A refused compile: the dialog stays with its edits; the new index leaves the model.
    refuse = true;
    bool stayed = false;
    QStringList kept;
    // Starts at -1 so that a failed project cast below cannot pass for a real count.
    int indicesAfterFailure = -1;
    WhenShown([&](TfmIndex* form) {
        Choose(form, {"A", "C"});
        Ok(form);
        stayed = form->isVisible();
        kept = form->KeyFrame()->GetSelectedFields();
        auto* table = db->FindTable("T", false);
        Q_UNUSED(table);
        // The editor works on a project of its own, so the count is taken there. It is 1 after the
        // refusal: IX_OLD remains and the new index is gone.
        auto* project = qobject_cast<TIFProject*>(form->Database());
        if (project)
            indicesAfterFailure = project->FindTable("T", false)->GetIndices()->Count();
        Cancel(form);
    });
    EXPECT_FALSE(NewIndex("T", db.get(), true));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, QStringList({"A", "C"}));
    EXPECT_EQ(indicesAfterFailure, 1);
    // The compile was tried once; cancelling afterwards does not start another.
    EXPECT_EQ(runs, 1);
    refuse = false;

    // No columns, no expression: the field is named and its page shown.
    struct Missing {
        int type;
        const char* field;
    };
    for (const Missing& m : {Missing{0, "Fields"}, Missing{1, "Expression Value"}}) {
        SCOPED_TRACE(m.field);
        errors.clear();
        QString page;
        WhenShown([&](TfmIndex* form) {
            form->rgIndexType->ItemButton(m.type)->click();
            Ok(form);
            // Read between the refused OK and Cancel, when the editor has turned to the page with
            // the missing entry.
            page = form->pcPages->ActivePage()->objectName();
            Cancel(form);
        });
        EXPECT_FALSE(NewIndex("T", db.get(), true));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0], QString("There is an error in entry field '%1'.").arg(m.field));
        EXPECT_EQ(page, m.type == 0 ? QString("tsFields") : QString("tsExpression"));
    }

    // The index dropped from outside while the dialog is open.
    errors.clear();
    run.clear();
    WhenShown([&](TfmIndex* form) {
        // A second connection drops the index behind the editor's back and detaches before OK is
        // pressed.
        IscTestDb other;
        ASSERT_TRUE(other.attach(FbTestEnv::get().remote(path)));
        ASSERT_TRUE(other.exec("DROP INDEX IX_OLD")) << other.error().toStdString();
        other.detach();
        // OK without a change applies nothing, so an edit is needed to reach the point where the
        // index is looked up.
        form->chUnique->setChecked(true);
        Ok(form);
        stayed = form->isVisible();
        Cancel(form);
    });
    QString name = "IX_OLD";
    EXPECT_FALSE(EditIndex("T", name, db.get(), true));
    EXPECT_TRUE(stayed);
    // The missing index is noticed before the compile hook is called, so no statement was
    // recorded.
    EXPECT_TRUE(run.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    // Only the first line of the message is checked; more text may follow the line break.
    EXPECT_TRUE(errors[0].startsWith("Index 'IX_OLD' not found in current database.\r\n"))
        << errors[0].toStdString();
}

TEST_F(IndexEditorLive, TabModeChangesOnlyTheModel)
{
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    // The kind's bit is set before Assign copies the database into the project; the check below
    // makes sure that T arrived.
    project->FullKinds = 1u << ifobTable;
    project->Assign(db.get());
    ASSERT_NE(project->FindTable("T", false), nullptr);
    // The factory has to be in place before the reset that puts it into effect.
    SetMonitorHookFactory([] { return std::make_unique<IndexStatementCounter>(); });
    ResetMonitorHook();
    // Restoring in a destructor also covers a failed ASSERT, which returns from the test early.
    // The factory is emptied first, then the hook is reset.
    struct TRestoreHook {
        ~TRestoreHook()
        {
            SetMonitorHookFactory({});
            ResetMonitorHook();
        }
    } restoreHook;
    IndexStatementCounter::prepared.clear();
    WhenShown([&](TfmIndex* form) {
        form->edName->setText("IX_TAB");
        Choose(form, {"C"});
        Ok(form);
    });
    // With false the editor leaves compiling to the owner: it succeeds, yet the compile hook is
    // not called.
    EXPECT_TRUE(NewIndex("T", project.get(), false));
    EXPECT_EQ(runs, 0);
    // Statements that mention INDEX may be prepared to read the structure; what must not appear is
    // one naming IX_TAB.
    for (const QString& sql : IndexStatementCounter::prepared)
        EXPECT_FALSE(sql.contains("IX_TAB")) << sql.toStdString();
    TIFIndex* made = project->FindTable("T", false)->GetIndices()->FindByName("IX_TAB");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsNew());
    // The new index is in the project's table but not yet in the server's system tables.
    EXPECT_TRUE(Index("IX_TAB").isEmpty());

    // The owner's compile runs it.
    project->ApplyCompileSequence();
    ASSERT_EQ(run.size(), 1);
    EXPECT_EQ(run[0], QStringList({"CREATE INDEX IX_TAB ON T(C)"}));
    EXPECT_EQ(Index("IX_TAB"), QStringList({"0", "0", "0", "", "C"}));
}

TEST_F(IndexEditorLive, PageSwitchesWithinTheDelayRefreshOnce)
{
    WhenShown([&](TfmIndex* form) {
        Choose(form, {"A"});
        // Taken after the column is chosen, so refreshes caused by that are left out of the
        // comparison.
        const int before = form->RefreshCount();
        // Three switches before the delay ends (no event is served between them, so its
        // timer cannot fire however slow the machine): nothing yet.
        form->SelectPage(form->tsFields);
        form->SelectPage(form->tsDescription);
        form->SelectPage(form->tsDDL);
        EXPECT_TRUE(form->RefreshTimer()->isActive());
        EXPECT_EQ(form->RefreshCount(), before);
        // Then one refresh when it ends.
        ASSERT_TRUE(test::Eventually([form] { return !form->RefreshTimer()->isActive(); }, 60000));
        EXPECT_EQ(form->RefreshCount(), before + 1);
        ASSERT_NE(form->DDLFrame(), nullptr);
        // The last page selected was the DDL page, so its text is what the refresh filled in. The
        // preview ends with a semicolon, unlike the statements handed to the compile hook.
        EXPECT_EQ(form->DDLFrame()->GetText(), QString("CREATE INDEX IDX_T ON T(A);"));
        // The preview left the model alone.
        auto* project = qobject_cast<TIFProject*>(form->Database());
        // The count of 1 is IX_OLD alone; the index being previewed has not been added.
        EXPECT_EQ(project->FindTable("T", false)->GetIndices()->Count(), 1);
        Cancel(form);
    });
    EXPECT_FALSE(NewIndex("T", db.get(), true));
    EXPECT_TRUE(run.isEmpty());
}
