// The column editor against a live server, opened through the explorer's openers in
// apply-now mode and applied through the program's compile dialog; what it asked for is
// read back from the system tables.
#include "explorer/ExplorerOpeners.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/CreatorNames.h"
#include "servers/IFEditorHelpers.h"
#include "shell/BaseDBDependF.h"
#include "objeditors/CompileF.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "settings/IBOptions.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "sqleditor/EditFm.h"
#include "subeditors/AddColumnF.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/FieldDefValueFm.h"
#include "subeditors/ModalViewDomainF.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/ScopedOverride.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Runs act on the column editor once it shows; act closes it (or leaves it open, and a
// later act closes it).
void WhenShown(std::function<void(TfmAddColumn*)> act)
{
    // The timer is armed before the opener is called, because New and Edit return only after the
    // modal window has closed. It polls, since the form does not exist yet when this function
    // returns.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Both captures are copies: the caller's frame of WhenShown is gone when the first tick comes.
    // What act itself captures by reference stays alive because the test is still waiting inside
    // New, Edit or EditNewTableColumn.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* form = qobject_cast<TfmAddColumn*>(QApplication::activeModalWidget());
        // Another modal window, or none at all, gives a null form here and the timer goes on
        // trying every 10 ms. A form that exists but is not shown yet is also left for a later
        // tick.
        if (!form || !form->isVisible())
            return;
        // Stopped before act runs. An OK inside act can open the compile dialog with its own event
        // loop, and a timer still ticking there could call act a second time. It is freed with
        // deleteLater because this lambda runs from the timer's own signal.
        timer->stop();
        timer->deleteLater();
        act(form);
    });
    timer->start();
}

// A text that is not in the list gives index -1 and a test failure. ASSERT leaves only this
// helper, so the calling step goes on with the old choice.
void Select(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

void Type(TfmAddColumn* form, const QString& type)
{
    Select(form->cbType, type);
}

// The value goes in as key events, so the helper works with whichever editor widget the chosen
// type has made active. The box is ticked first, as a user would do it before typing.
void Default(TfmAddColumn* form, const QString& value)
{
    form->frmFieldDefault->chUseDefault->setChecked(true);
    QWidget* editor = form->frmFieldDefault->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, value);
}

// Gives each test its own database with a program connection to it, and replaces every dialog that
// would wait for a person by a hook that answers or records. A test schedules its actions with
// WhenShown, calls New or Edit, then compares the system tables through Rows, Value or Column.
class ColumnEditorLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("columneditor"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        // The contents matter to the tests. T holds one row whose N is null, so that NOT NULL can
        // be refused; K stays empty, so that key and identity columns can be added; T_ID_GEN
        // occupies the name that would be proposed for T.ID.
        for (const char* sql :
             {"CREATE DOMAIN D_NAME AS VARCHAR(30) CHARACTER SET UTF8",
              "CREATE TABLE T (ID INTEGER NOT NULL, N VARCHAR(10))",
              "CREATE TABLE K (A INTEGER)", "INSERT INTO T (ID) VALUES (1)",
              "CREATE GENERATOR T_ID_GEN"})
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
        // The creating connection is given up before the program connects. TearDown attaches again
        // through the same object when the database is to be dropped.
        admin.detach();
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("ColumnEditor");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        // The setters above may leave modification marks on the model; the tests start without
        // them.
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        InstallColumnEditorCreators();
        InstallCompileDialog();
        TfmCompile::WaitDelayMs() = 50;
        {
            // Wraps the executor found in the hook at this point, so it has to follow
            // InstallCompileDialog. The wrapper notes the SQL text of each statement and then
            // hands the sequence on unchanged, so the script still runs for real.
            TCompileExecutorHook original = CompileExecutorHook();
            CompileExecutorHook() = [this, original](QObject* a, TIFCompileSequence* sequence, QObject* b,
                                                     bool c, int32_t d, int32_t e, bool f) {
                QStringList statements;
                for (int64_t i = 0; i < sequence->Count(); ++i)
                    statements << sequence->GetStatement(i)->GetSQLText();
                run << statements;
                return original(a, sequence, b, c, d, e, f);
            };
        }
        // Plays the user in the compile dialog: commit after success, roll back after an error.
        // The run is counted in both cases, before the outcome is looked at.
        TfmCompile::RunFinishedHook() = [this](TfmCompile* dialog) {
            ++runs;
            if (dialog->Success()) {
                dialog->buCommit->click();
                // Firebird does part of its metadata work at commit, so a script that ran without
                // error can still be refused there. A dialog still visible after the click means
                // that; the message is kept and a rollback ends the dialog, which would otherwise
                // go on waiting.
                if (dialog->isVisible()) {
                    failures << QStringLiteral("commit: ") + dialog->mmError->toPlainText();
                    dialog->buRollback->click();
                }
            } else {
                failures << dialog->mmError->toPlainText();
                dialog->buRollback->click();
            }
        };
        TfmCompile::ErrorBoxHook() = [this](const QString& caption, const QString& details) {
            failures << caption + QLatin1Char(' ') + details;
        };
        // Messages from the editor itself are collected in place of a box that would block the
        // test. They land in errors, apart from the compile dialog's messages in failures, so a
        // test can tell who refused.
        SubEditorDialogs().Error = [this](const QString& text) { errors << text; };
        SubEditorDialogs().DatabaseError = [this](const std::exception& e, const QString&) {
            errors << QString::fromUtf8(e.what());
        };
        CreateAppSettings();
        // With the confirmation off, an OK goes on without a question that nobody would answer
        // here.
        GetAppSettings()->GetConfirmations()->SaveObject = false;
        // The expected names, such as K_ID_GEN, BI_K_ID and K_ID_AUTOINC, are built from these
        // templates, so they are put back to their defaults for each test.
        qobject_cast<TTableSubItemTemplates*>(
            GetAppSettings()->GetObjTemplates()->GetTableTemplates()->GetSubItems())
            ->AutoInc.SetDefaults();
    }
    void TearDown() override
    {
        // The hooks hold lambdas that point at this fixture, so they are emptied before it is
        // destroyed.
        TfmCompile::RunFinishedHook() = nullptr;
        RemoveCompileDialog();
        RemoveColumnEditorCreators();
        SubEditorDialogs() = {};
        FreeAppSettings();
        // The pointer is null when SetUp stopped before making the model. The program's connection
        // has to go first, because Firebird does not drop a database that others are still
        // attached to.
        if (db) {
            db->Disconnect();
            db.reset();
        }
        if (admin.attach(FbTestEnv::get().remote(path)))
            admin.drop();
    }
    // Opens the editor for a new column and returns only when its window has closed, so WhenShown
    // must be called before it. The result tells whether something was applied: a cancelled window
    // gives false although the opener itself ran, which is checked separately.
    bool New(const QString& table)
    {
        TObjectRequest request;
        request.TableName = table;
        request.Database = db.get();
        request.Standalone = true;
        EXPECT_TRUE(CallOpener(creators::kNewColumn, request));
        return request.Changed;
    }
    // Differs from New in the opener and in naming the column to load. Names are given as stored,
    // for instance "N" of "T".
    bool Edit(const QString& table, const QString& column)
    {
        TObjectRequest request;
        request.TableName = table;
        request.Name = column;
        request.Database = db.get();
        request.Standalone = true;
        EXPECT_TRUE(CallOpener(creators::kEditColumn, request));
        return request.Changed;
    }
    QList<QStringList> Rows(const QString& sql)
    {
        // A fresh connection for each query sees only what was committed, and nothing the
        // program's model or its own transaction still holds. That makes the answers evidence of
        // the stored state.
        IscTestDb reader;
        QList<QStringList> rows;
        EXPECT_TRUE(reader.attach(FbTestEnv::get().remote(path))) << reader.error().toStdString();
        EXPECT_TRUE(reader.query(sql, &rows)) << reader.error().toStdString() << sql.toStdString();
        // Names in the system tables are CHAR columns padded with spaces; without the trim "K"
        // would not equal the stored value.
        for (QStringList& row : rows)
            for (QString& value : row)
                value = value.trimmed();
        return rows;
    }
    // An answer without rows gives an empty string, since value(0) returns a default on an empty
    // list.
    QString Value(const QString& sql) { return Rows(sql).value(0).value(0); }
    // Type, length, character set, collation, NOT NULL, default, dimensions, identity of a column.
    QStringList Column(const QString& table, const QString& column)
    {
        // Nine values come back, indexed from 0: the null flag is 4, the default 5, the dimensions
        // 6, the generator 7 and the underlying domain 8. Type and length come from the domain,
        // while null flag, default and collation are the column's own. Collation ids are unique
        // only within a character set, hence the second join condition. The generator name needs
        // Firebird 3. A missing column yields an empty list.
        return Rows(QStringLiteral(
                        "select f.rdb$field_type, coalesce(f.rdb$character_length, 0), "
                        "coalesce(cs.rdb$character_set_name, ''), coalesce(co.rdb$collation_name, ''), "
                        "coalesce(rf.rdb$null_flag, 0), coalesce(rf.rdb$default_source, ''), "
                        "coalesce(f.rdb$dimensions, 0), coalesce(rf.rdb$generator_name, ''), "
                        "coalesce(rf.rdb$field_source, '') "
                        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                        "left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
                        "left join rdb$collations co on co.rdb$collation_id = rf.rdb$collation_id and "
                        "co.rdb$character_set_id = f.rdb$character_set_id "
                        "where rf.rdb$relation_name = '%1' and rf.rdb$field_name = '%2'")
                        .arg(table, column))
            .value(0);
    }

    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> db;
    // The hook outlives the fixture: the one SetUp replaces comes back (also when SetUp
    // stops early).
    const test::TScopedOverride<std::function<void(const QString&, const QString&)>> errorBox{
        TfmCompile::ErrorBoxHook()};
    // Refusals by the editor before any script was run, for example a field left empty or a text
    // that does not parse.
    QStringList errors;
    // Refusals met while running or committing a script, as the compile dialog showed them.
    QStringList failures;
    // Finished scripts, whether they succeeded or not. Zero proves that a refusal came before
    // anything was sent.
    int runs = 0;
    QList<QStringList> run;
};

} // namespace

TEST_F(ColumnEditorLive, NewColumnsReachTheServerAsAsked)
{
    struct Case {
        const char* name;
        std::function<void(TfmAddColumn*)> edit;
        const char* column;
        QStringList stored; // as Column() reads it; an empty entry is not compared
    };
    // Types appear as Firebird's numeric codes: 37 is VARCHAR, 8 INTEGER and 16 BIGINT. The last
    // entry stays empty for C1 and C3 because the server makes up the name of the domain behind
    // them.
    const Case cases[] = {
        {"VARCHAR with charset, collation, default, NOT NULL and a check",
         [](TfmAddColumn* form) {
             form->edName->setText(QStringLiteral("C1"));
             // The type comes before the length, as choosing a type also sets its starting length:
             // 20 for VARCHAR, replaced by 40 on the next step.
             Type(form, QStringLiteral("VARCHAR"));
             form->edLen->setValue(40);
             // A collation belongs to one character set, so UTF8 has to be chosen before
             // UNICODE_CI is looked for.
             Select(form->cbCharSet, QStringLiteral("UTF8"));
             Select(form->cbCollate, QStringLiteral("UNICODE_CI"));
             form->chNotNull->setChecked(true);
             Default(form, QStringLiteral("x"));
             form->frmCheck->SetText(QStringLiteral("C1 <> ''"));
         },
         "C1",
         {"37", "40", "UTF8", "UNICODE_CI", "1", "DEFAULT 'x'", "0", "", ""}},
        {"a domain with its own collation",
         [](TfmAddColumn* form) {
             form->edName->setText(QStringLiteral("C2"));
             form->gbBasedOn->ItemButton(cboDomain)->click();
             TcxTreeListNode* node = nullptr;
             for (int i = 0; i < form->tlcDomain->Tree()->Count(); ++i)
                 if (form->tlcDomain->Tree()->Items(i)->text(0) == QStringLiteral("D_NAME"))
                     node = form->tlcDomain->Tree()->Items(i);
             // A failed ASSERT returns from this lambda only; it guards SelectNode against a null
             // node.
             ASSERT_NE(node, nullptr);
             form->tlcDomain->SelectNode(node);
             EXPECT_TRUE(form->laDomainInfo->text().startsWith(QStringLiteral("    VARCHAR(30)")))
                 << form->laDomainInfo->text().toStdString();
             // The box is open because D_NAME is a character domain. The collation picked is
             // stored with the column, while type and length go on coming from the domain, which
             // is why the expected row has 30 next to D_NAME.
             ASSERT_TRUE(form->cbDomCollate->isEnabled());
             Select(form->cbDomCollate, QStringLiteral("UNICODE_CI"));
         },
         "C2",
         {"37", "30", "UTF8", "UNICODE_CI", "0", "", "0", "", "D_NAME"}},
        {"an array of INTEGER",
         [](TfmAddColumn* form) {
             form->edName->setText(QStringLiteral("C3"));
             Type(form, QStringLiteral("INTEGER"));
             // Each pair is a lower and an upper bound, so this is [1:10,0:5]. The rows are set
             // directly and not through the grid, so the control states are then brought up to
             // date by hand.
             form->SetArrayRows({{1, 10}, {0, 5}});
             form->UpdateControls();
         },
         "C3",
         {"8", "0", "", "", "0", "", "2", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c and the loop's frame by reference works because New does not return before
        // the window has closed.
        WhenShown([&](TfmAddColumn* form) {
            c.edit(form);
            form->done(QDialog::Accepted);
        });
        EXPECT_TRUE(New(QStringLiteral("T")));
        const QStringList stored = Column(QStringLiteral("T"), QString::fromLatin1(c.column));
        // Nine values are expected; a column that was not created gives none. The check also keeps
        // the loop below from reading past the end.
        ASSERT_EQ(stored.size(), c.stored.size()) << "missing column";
        for (int i = 0; i < stored.size(); ++i)
            if (!c.stored[i].isEmpty()) {
                EXPECT_EQ(stored[i], c.stored[i]) << "value " << i;
            }
    }
    // Only C1 was given a check. NOT NULL has a constraint type of its own and so does not add to
    // this count.
    EXPECT_EQ(Value("select count(*) from rdb$relation_constraints where rdb$relation_name = 'T' "
                    "and rdb$constraint_type = 'CHECK'"),
              QStringLiteral("1"));
    // Dimensions are numbered from 0, so the first pair 1 to 10 is row 0 and the second pair 0 to
    // 5 is row 1.
    EXPECT_EQ(Rows("select rdb$dimension, rdb$lower_bound, rdb$upper_bound from rdb$field_dimensions d "
                   "join rdb$relation_fields rf on rf.rdb$field_source = d.rdb$field_name "
                   "where rf.rdb$relation_name = 'T' and rf.rdb$field_name = 'C3' order by 1"),
              (QList<QStringList>{{"0", "1", "10"}, {"1", "0", "5"}}));
    // An identity column (on an empty table: the server makes it NOT NULL).
    WhenShown([](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("C4"));
        Type(form, QStringLiteral("BIGINT"));
        ASSERT_TRUE(form->chIdentity->isEnabled());
        form->chIdentity->setChecked(true);
        form->done(QDialog::Accepted);
    });
    EXPECT_TRUE(New(QStringLiteral("K")));
    EXPECT_EQ(Column("K", "C4").value(0), QStringLiteral("16"));
    // The server names the generator of an identity column itself, so only its presence can be
    // tested.
    EXPECT_FALSE(Column("K", "C4").value(7).isEmpty()) << "identity without a generator";
    // A computed column.
    WhenShown([](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("C5"));
        form->gbBasedOn->ItemButton(cboComputed)->click();
        EXPECT_FALSE(form->paDefault->isVisible());
        form->frmComputed->SetText(QStringLiteral("ID * 2"));
        form->done(QDialog::Accepted);
    });
    EXPECT_TRUE(New(QStringLiteral("T")));
    // The editor puts the expression between parentheses on lines of their own. simplified() turns
    // each line break into one space, so "(", "ID * 2" and ")" read as "( ID * 2 )".
    EXPECT_EQ(Value("select f.rdb$computed_source from rdb$relation_fields rf join rdb$fields f on "
                    "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = 'T' and "
                    "rf.rdb$field_name = 'C5'")
                  .simplified(),
              QStringLiteral("( ID * 2 )"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(ColumnEditorLive, AddToPrimaryKeyMakesAOneColumnKey)
{
    WhenShown([](TfmAddColumn* form) {
        // Named from the column template of the settings.
        EXPECT_EQ(form->edName->text(), QStringLiteral("K_FLD"));
        // The proposed name is replaced before OK, so the key below must be made over PK_ID and
        // not over the proposal.
        form->edName->setText(QStringLiteral("PK_ID"));
        Type(form, QStringLiteral("INTEGER"));
        ASSERT_TRUE(form->chPrimKey->isEnabled());
        EXPECT_EQ(form->chPrimKey->text(), QStringLiteral("Add to primary key"));
        // click() also emits clicked, which setChecked() does not, so this takes the way of a
        // user's click. Ticking the key ticks NOT NULL with it.
        form->chPrimKey->click();
        EXPECT_TRUE(form->chNotNull->isChecked());
        form->done(QDialog::Accepted);
    });
    EXPECT_TRUE(New(QStringLiteral("K")));
    // The key's columns are read through its index. Exactly one row, PK_ID, shows that the
    // existing column A was not drawn into the key.
    EXPECT_EQ(Rows("select s.rdb$field_name from rdb$relation_constraints c join rdb$index_segments s "
                   "on s.rdb$index_name = c.rdb$index_name where c.rdb$relation_name = 'K' and "
                   "c.rdb$constraint_type = 'PRIMARY KEY'"),
              (QList<QStringList>{{"PK_ID"}}));
    EXPECT_EQ(Column("K", "PK_ID").value(4), QStringLiteral("1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(ColumnEditorLive, AutoincrementMakesGeneratorTriggerAndWrapperAndDisableDropsWhatStaysChecked)
{
    WhenShown([](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("ID"));
        Type(form, QStringLiteral("BIGINT"));
        // The table is K and the column is already named ID, so ticking the box proposes K_ID_GEN.
        form->chAutoincrement->setChecked(true);
        EXPECT_EQ(form->edGenName->text(), QStringLiteral("K_ID_GEN"));
        // The start value does not fit into 32 bits, so a narrowing anywhere between the edit
        // field and the server would show in the number read back.
        form->edGenValue->setText(QStringLiteral("5000000000"));
        form->chProcedure->setChecked(true);
        // setChecked() emits no clicked signal, so the click handler is called directly. The
        // procedure's text is expected right after it.
        form->chProcedureClick(true);
        EXPECT_TRUE(form->frmProcedureBody->GetText().startsWith("CREATE PROCEDURE K_ID_AUTOINC"));
        form->done(QDialog::Accepted);
    });
    EXPECT_TRUE(New(QStringLiteral("K")));
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    // Trigger type 1 is BEFORE INSERT, and 0 in the second place means active.
    EXPECT_EQ(Rows("select rdb$trigger_type, coalesce(rdb$trigger_inactive, 0), rdb$relation_name from "
                   "rdb$triggers where rdb$trigger_name = 'BI_K_ID'"),
              (QList<QStringList>{{"1", "0", "K"}}));
    EXPECT_EQ(Value("select count(*) from rdb$procedures where rdb$procedure_name = 'K_ID_AUTOINC'"),
              QStringLiteral("1"));
    {
        IscTestDb writer;
        ASSERT_TRUE(writer.attach(FbTestEnv::get().remote(path)));
        // An explicit NULL makes the trigger's condition true. It draws GEN_ID with step 1 from a
        // generator standing at 5000000000, so the row gets 5000000001.
        ASSERT_TRUE(writer.exec("INSERT INTO K (A, ID) VALUES (1, NULL)")) << writer.error().toStdString();
        writer.detach();
    }
    EXPECT_EQ(Value("select ID from K where A = 1"), QStringLiteral("5000000001"));

    // Unchecked, the Disable page offers all three; the generator is kept.
    WhenShown([](TfmAddColumn* form) {
        // The editor has recognised the trigger and generator of the stored column and ticks the
        // box by itself.
        EXPECT_TRUE(form->chAutoincrement->isChecked());
        // isVisibleTo asks whether the panel would show together with the form, so the page that
        // happens to be in front does not matter.
        EXPECT_FALSE(form->paProcWrapper->isVisibleTo(form));
        EXPECT_EQ(form->edGenName->text(), QStringLiteral("K_ID_GEN"));
        form->chAutoincrement->setChecked(false);
        EXPECT_TRUE(form->tsAutoincrementDisable->TabVisible());
        for (QCheckBox* check : {form->cbDropAIGen, form->cbDropAITrig, form->cbDropAIProc})
            EXPECT_TRUE(check->isChecked()) << check->objectName().toStdString();
        // Only the two boxes still ticked lead to a drop. The counts below therefore expect no
        // trigger and no procedure, but one generator.
        form->cbDropAIGen->setChecked(false);
        form->done(QDialog::Accepted);
    });
    EXPECT_TRUE(Edit(QStringLiteral("K"), QStringLiteral("ID")));
    EXPECT_EQ(Value("select count(*) from rdb$triggers where rdb$trigger_name = 'BI_K_ID'"), QStringLiteral("0"));
    EXPECT_EQ(Value("select count(*) from rdb$procedures where rdb$procedure_name = 'K_ID_AUTOINC'"),
              QStringLiteral("0"));
    EXPECT_EQ(Value("select count(*) from rdb$generators where rdb$generator_name = 'K_ID_GEN'"),
              QStringLiteral("1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(ColumnEditorLive, RefusalsKeepTheWindowOpenAndApplyNothing)
{
    // A trigger text the parser refuses.
    bool stayed = false;
    WhenShown([&](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("ID"));
        Type(form, QStringLiteral("INTEGER"));
        form->chAutoincrement->setChecked(true);
        // Only the condition is spoiled; the rest stays the text the editor proposed. This makes
        // the refusal depend on parsing the trigger and not on an empty or missing field.
        form->frmTriggerBody->SetText(form->frmTriggerBody->GetText().replace("IS NULL", "IS NOTHING"));
        form->done(QDialog::Accepted);
        // done(Accepted) returns with the window still open when the input is refused. The state
        // is noted now, because the following Rejected closes the window and lets New return.
        stayed = form->isVisible();
        form->done(QDialog::Rejected);
    });
    EXPECT_FALSE(New(QStringLiteral("K")));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].isEmpty());
    // The text was refused before a script was started, so neither the column nor the generator
    // that goes with the trigger can have reached the server.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Column("K", "ID"), QStringList());
    EXPECT_EQ(Value("select count(*) from rdb$generators where rdb$generator_name = 'K_ID_GEN'"),
              QStringLiteral("0"));

    // NOT NULL over a row without a value: the server refuses, nothing changes.
    errors.clear();
    stayed = false;
    WhenShown([&](TfmAddColumn* form) {
        // The row in T has no value in N. The editor has nothing against the change, so this time
        // a script does run and the server's refusal ends up in failures.
        form->chNotNull->setChecked(true);
        form->done(QDialog::Accepted);
        stayed = form->isVisible();
        form->done(QDialog::Rejected);
    });
    EXPECT_FALSE(Edit(QStringLiteral("T"), QStringLiteral("N")));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(Column("T", "N").value(4), QStringLiteral("0"));
}

TEST_F(ColumnEditorLive, ARefusedApplyLeavesTheKeyAsItWas)
{
    // A new key column on a table with a row: the server refuses it. The editor's model
    // keeps no key, so the second OK, renamed and without the key, adds only the column.
    bool stayed = false;
    // Starts at the unwanted value, so the test also fails when the lambda never gets as far as
    // setting it.
    bool keyLeft = true;
    WhenShown([&](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("C"));
        Type(form, QStringLiteral("INTEGER"));
        form->chPrimKey->click();
        ASSERT_TRUE(form->chNotNull->isChecked());
        form->done(QDialog::Accepted);
        stayed = form->isVisible();
        auto* table = qobject_cast<TIFTable*>(form->GetOwnerTable());
        // Right after the refused OK the table in the editor must have neither a key nor a pending
        // change. A table that is not there counts as a failure too.
        keyLeft = !table || table->GetPrimaryKey() != nullptr || table->IsModified();
        form->edName->setText(QStringLiteral("C2"));
        form->chPrimKey->click();
        // NOT NULL was ticked along with the key and is taken off separately. T has a row, so a
        // NOT NULL column without a default could be refused again.
        form->chNotNull->setChecked(false);
        form->done(QDialog::Accepted);
        // A second refusal would keep the window open and New would never return, so it is closed
        // here and the expectations below report the failure.
        if (form->isVisible())
            form->done(QDialog::Rejected);
    });
    EXPECT_TRUE(New(QStringLiteral("T")));
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(keyLeft);
    // One run for the refused key and one for the plain column; only the first leaves a message in
    // failures.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(failures.size(), 1) << failures.join('\n').toStdString();
    EXPECT_EQ(Value("select count(*) from rdb$relation_constraints where rdb$relation_name = 'T' and "
                    "rdb$constraint_type = 'PRIMARY KEY'"),
              QStringLiteral("0"));
    EXPECT_EQ(Column("T", "C2").value(0), QStringLiteral("8"));
    EXPECT_EQ(Column("T", "C"), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ColumnEditorLive, EditDomainChangesTheDomainTheColumnIsBasedOn)
{
    // The domain dialog opened from the column's page changes D_NAME in the editor's
    // project: the page shows the changed type at once, and OK applies both.
    QString info;
    WhenShown([&](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("C7"));
        form->gbBasedOn->ItemButton(cboDomain)->click();
        for (int i = 0; i < form->tlcDomain->Tree()->Count(); ++i)
            if (form->tlcDomain->Tree()->Items(i)->text(0) == QStringLiteral("D_NAME"))
                form->tlcDomain->SelectNode(form->tlcDomain->Tree()->Items(i));
        ASSERT_TRUE(form->btnEditDomain->isEnabled());
        // WhenShown looks only for the column editor, so the nested domain dialog gets a poll
        // timer of its own. It must be running before the button is clicked, because the click
        // returns only after that dialog has closed.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            auto* dialog = qobject_cast<TfmModalDomainView*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            dialog->TypeEditor()->edSize->setValue(50);
            dialog->done(QDialog::Accepted);
        });
        timer->start();
        form->btnEditDomain->click();
        // Read after the domain dialog and before OK, so the label must show the new length before
        // anything is applied.
        info = form->laDomainInfo->text();
        form->done(QDialog::Accepted);
        if (form->isVisible())
            form->done(QDialog::Rejected);
    });
    EXPECT_TRUE(New(QStringLiteral("T")));
    EXPECT_TRUE(info.startsWith(QStringLiteral("    VARCHAR(50)"))) << info.toStdString();
    EXPECT_EQ(Column("T", "C7").value(8), QStringLiteral("D_NAME"));
    // The length is read from the domain behind the column, so 50 in place of 30 shows that D_NAME
    // itself was altered on the server.
    EXPECT_EQ(Column("T", "C7").value(1), QStringLiteral("50"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(ColumnEditorLive, AutoincrementNamesAndTexts)
{
    // T_ID_GEN is taken: the proposal gets a number.
    EXPECT_EQ(MakeAutoIncGeneratorName("T", "ID", db.get()), QStringLiteral("T_ID_GEN1"));
    EXPECT_EQ(MakeAutoIncGeneratorName("K", "ID", db.get()), QStringLiteral("K_ID_GEN"));
    struct Case {
        const char* column;
        const char* trigger;
        const char* procedure;
        const char* generator;
        const char* triggerText;
        const char* procedureText;
    };
    // The texts are compared to the last character, with their CR LF line ends and trailing
    // spaces. The names are passed in, so the taken T_ID_GEN does no harm here.
    const Case cases[] = {
        {"ID", "BI_T_ID", "T_ID_AUTOINC", "T_ID_GEN",
         "CREATE TRIGGER BI_T_ID FOR T\r\nACTIVE BEFORE INSERT \r\nPOSITION 0\r\nAS \r\nBEGIN\r\n"
         "  IF (NEW.ID IS NULL) THEN\r\n      NEW.ID = GEN_ID(T_ID_GEN, 1);\r\nEND",
         "CREATE PROCEDURE T_ID_AUTOINC\r\nRETURNS (NEW_VALUE INTEGER)\r\nAS\r\nBEGIN\r\n"
         "  NEW_VALUE = GEN_ID(T_ID_GEN, 1);\r\nEND"},
        // A reserved word is quoted in the texts, never in the names made.
        {"order", "BI_T_order", "T_order_AUTOINC", "T_order_GEN",
         "CREATE TRIGGER \"BI_T_order\" FOR T\r\nACTIVE BEFORE INSERT \r\nPOSITION 0\r\nAS \r\n"
         "BEGIN\r\n  IF (NEW.\"order\" IS NULL) THEN\r\n      NEW.\"order\" = "
         "GEN_ID(\"T_order_GEN\", 1);\r\nEND",
         "CREATE PROCEDURE \"T_order_AUTOINC\"\r\nRETURNS (NEW_VALUE INTEGER)\r\nAS\r\nBEGIN\r\n"
         "  NEW_VALUE = GEN_ID(\"T_order_GEN\", 1);\r\nEND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(AutoincTriggerText(db.get(), c.trigger, "T", c.column, c.generator),
                  QString::fromLatin1(c.triggerText));
        EXPECT_EQ(AutoincProcedureText(db.get(), c.procedure, c.generator),
                  QString::fromLatin1(c.procedureText));
    }
}

TEST_F(ColumnEditorLive, AutoincrementAndIdentityExcludeEachOther)
{
    // The form is never shown or applied; the boxes are driven directly and no script runs.
    std::unique_ptr<TfmAddColumn> form(CreateForm<TfmAddColumn>());
    form->OwnerName = QStringLiteral("K");
    form->PrepareNewObject(QStringLiteral("ID"), db.get());
    form->cbType->setCurrentIndex(form->cbType->findText(QStringLiteral("BIGINT")));
    form->chIdentity->setChecked(true);
    EXPECT_TRUE(form->edRestartWith->isEnabled());
    EXPECT_FALSE(form->frmFieldDefault->chUseDefault->isEnabled());
    form->chAutoincrement->setChecked(true);
    EXPECT_FALSE(form->chIdentity->isChecked());
    EXPECT_TRUE(form->tsAutoincrementGenerator->TabVisible());
    EXPECT_EQ(form->edGenName->text(), QStringLiteral("K_ID_GEN"));
    EXPECT_TRUE(form->frmTriggerBody->GetText().startsWith("CREATE TRIGGER BI_K_ID FOR K\r\n"));
    // A changed generator name writes both texts anew.
    form->edGenName->setText(QStringLiteral("MY_GEN"));
    // QLineEdit::setText clears the modified flag, so it is set afterwards, as typing would have
    // done. The handler is then called by hand, because no focus change ends the editing.
    form->edGenName->setModified(true);
    form->edGenNamePropertiesEditValueChanged();
    EXPECT_TRUE(form->frmTriggerBody->GetText().contains("GEN_ID(MY_GEN, 1)"));
    EXPECT_TRUE(form->frmProcedureBody->GetText().contains("GEN_ID(MY_GEN, 1)"));
    form->chIdentity->setChecked(true);
    EXPECT_FALSE(form->chAutoincrement->isChecked());
    EXPECT_FALSE(form->tsAutoincrementGenerator->TabVisible());
}

TEST_F(ColumnEditorLive, NewTableRowsFillTheirRecord)
{
    // Loads the tables into the model first; the mask has just the bit for tables set.
    RunModelWork(db.get(), [&] { db->RefreshObjects(1u << ifobTable, 0, false); });
    // NT exists only in the model and is marked as created, which is the state of a table whose
    // editor has not been applied yet.
    TIFTable* table = db->GetTables()->Add();
    table->SetStandaloneDatabase(db.get());
    table->SetName("NT");
    table->AddModification(mkCreated);
    TExtendedFieldInfo info;
    WhenShown([](TfmAddColumn* form) {
        form->cbType->setCurrentIndex(form->cbType->findText(QStringLiteral("INTEGER")));
        form->chPrimKey->setChecked(true);
        form->chAutoincrement->setChecked(true);
        form->edGenValue->setText(QStringLiteral("5000000000"));
        form->done(QDialog::Accepted);
    });
    // No script is expected here: the choices made in the window come back in info, for the caller
    // to use when the table is created.
    EXPECT_EQ(EditNewTableColumn(table, QStringLiteral("ID"), db.get(), 0, &info), 0);
    EXPECT_FALSE(info.IsNewColumn);
    EXPECT_TRUE(info.Autoincrement);
    EXPECT_EQ(info.StartValue, 5000000000LL);
    EXPECT_EQ(info.GeneratorName, QStringLiteral("NT_ID_GEN"));
    EXPECT_EQ(info.TriggerName, QStringLiteral("BI_NT_ID"));
    EXPECT_TRUE(info.TriggerText.contains("GEN_ID(NT_ID_GEN, 1)")) << info.TriggerText.toStdString();
    EXPECT_EQ(info.PrimaryKeyFields, QStringList({"ID"}));
    EXPECT_EQ(info.TriggerTableName, QStringLiteral("NT"));
    // The record's objects were scratch: nothing stays in the model.
    EXPECT_EQ(db->FindGenerator("NT_ID_GEN", false), nullptr);
    // The field does stay in the table, at position 0, unlike the generator, which is known only
    // by its name in the record.
    ASSERT_NE(table->FindField("ID"), nullptr);
    EXPECT_EQ(table->GetFields()->IndexOfObject(table->FindField("ID")), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
