// The domain window and the modal domain editor on a scratch database: what they compile
// reaches RDB$FIELDS (type, exact default, NOT NULL, CHECK, character set, dropped
// defaults), an array domain reopens locked, and the modal openers answer their callers.
#include "explorer/DBExplorerF.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "objeditors/CompileF.h"
#include "objeditors/ViewDomenF.h"
#include "servers/ServerStartup.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "ibmodel/IBPsqlObjects.h"
#include "subeditors/DatatypeEditFm.h"
#include "subeditors/DefaultValueFm.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/FieldDefValueFm.h"
#include "subeditors/ModalViewDomainF.h"
#include "subeditors/SubEditorDialogs.h"
#include "shell/GlobalDm.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/editors/Editors.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Drives the real editors on a scratch database and registry file. Hooks take the place of the
// message boxes and record their texts in asked, so an unexpected error shows up as text in a
// failed check. The windows, the model behind db and the hooks depend on one another, so TearDown
// takes them down in a fixed order.
class DomainEditorsLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        ASSERT_TRUE(home.isValid());
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        // Set before the repository is loaded, as a later change could leave the test working on
        // the user's own registry file. The old value is kept for TearDown.
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath("domaineditors");
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const char* sql :
             {"CREATE DOMAIN D_ARR INTEGER[10,0:4]", "CREATE DOMAIN D_TEXT VARCHAR(20)",
              "CREATE DOMAIN D_DEF INTEGER DEFAULT 5", "CREATE TABLE T_DEF (C INTEGER DEFAULT 3)",
              "CREATE DOMAIN D_BLOB BLOB SUB_TYPE 1 SEGMENT SIZE 100"})
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
        db = startup->Repository()->AddIFDatabase();
        db->SetAlias("Domains");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        InstallCompileDialog();
        SuccessCompileSetting() = false;
        // Answers the compile dialog in the user's place: it records the error text of each failed
        // statement as "compile:...", then clicks Rollback so that nobody has to close the dialog.
        TfmCompile::RunFinishedHook() = [this](TfmCompile* dialog) {
            for (int64_t i = 0; i < dialog->Sequence()->Count(); ++i)
                if (const QString error = dialog->Sequence()->GetStatement(i)->ErrorText;
                    !error.isEmpty())
                    asked << "compile:" + error;
            dialog->buRollback->click();
        };
        ObjectEditorDialogs().Error = [this](const QString& text) { asked << "error:" + text; };
        SubEditorDialogs().Warning = [this](const QString& text) { asked << "warning:" + text; };
        SubEditorDialogs().Error = [this](const QString& text) { asked << "error:" + text; };
        TfmDBObject::ReloadRetryDelayMs() = 10;
    }
    void TearDown() override
    {
        // The windows work on db, so they go before it is disconnected. QPointer turns null when a
        // window is already gone, and deleting null does nothing.
        for (const QPointer<TfmDomainView>& editor : editors)
            delete editor.data();
        // The hooks capture this fixture, so they must not stay installed after it is destroyed.
        SubEditorDialogs() = {};
        TfmCompile::RunFinishedHook() = nullptr;
        RemoveCompileDialog();
        // db stays null when SetUp was skipped or stopped early. The disconnect comes first
        // because Firebird will not drop a database that still has another attachment.
        if (db) {
            db->Disconnect();
            admin.drop();
        }
        // The repository handed out db, so it is released after the last use of that pointer.
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }
    // An empty name starts a new domain proposed as NEW_DOMAIN; another name opens that domain.
    // The window is noted in editors, so TearDown deletes it and the caller must not.
    TfmDomainView* Window(const QString& name)
    {
        auto* editor = new TfmDomainView;
        editor->AfterConstruction();
        editor->SetSkipConnectCheck(true);
        editors.push_back(editor);
        if (name.isEmpty())
            editor->NewObject(QStringLiteral("NEW_DOMAIN"), db);
        else
            EXPECT_TRUE(editor->OpenObject(name, db));
        return editor;
    }
    // Returns the first row; a query without rows gives an empty list rather than an index error.
    QStringList Row(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(sql, &rows)) << admin.error().toStdString();
        return rows.value(0);
    }
    // Callers pick columns by position: 0 precision, 1 scale, 2 NOT NULL flag (0 when the server
    // has null), 3 default, 4 check, 5 character set id. The name is compared as it is stored, so
    // pass it in upper case.
    QStringList Field(const char* name)
    {
        return Row(QStringLiteral(
                       "select rdb$field_precision, rdb$field_scale, coalesce(rdb$null_flag, 0), "
                       "trim(rdb$default_source), trim(rdb$validation_source), "
                       "rdb$character_set_id from rdb$fields where rdb$field_name = '%1'")
                       .arg(QLatin1String(name)));
    }
    // Works the next domain dialog once it shows (the openers read the server first, so
    // the timer waits for it), then closes it with OK.
    void AcceptWhenShown(std::function<void(TfmModalDomainView*)> edit)
    {
        // Must be armed before the modal opener is called, since the opener blocks; the timer then
        // fires inside the dialog's own event loop. It polls every 20 ms, passes over other modal
        // widgets and deletes itself after the first match.
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, edit] {
            auto* dialog = qobject_cast<TfmModalDomainView*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the edit runs, so that events handled during the edit cannot fire the
            // timer again on the same dialog.
            timer->stop();
            timer->deleteLater();
            if (edit)
                edit(dialog);
            dialog->done(QDialog::Accepted);
        });
        timer->start();
    }
    static void SelectType(TDomainTypeEditor* type, TIFFieldType value)
    {
        // Looks the entry up by its type value, so the tests do not depend on the order of the
        // list.
        type->cbType->setCurrentIndex(type->cbType->findData(int(value)));
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the startup
    // object that uses the registry file in it.
    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    IscTestDb admin;
    QString path;
    // Comes from the repository's AddIFDatabase and is not deleted here.
    TIFDatabase* db = nullptr;
    QList<QPointer<TfmDomainView>> editors;
    QStringList asked;
};

} // namespace

TEST_F(DomainEditorsLive, ANewExactDomainWithDefaultAndCheckReadsBack)
{
    TfmDomainView* window = Window({});
    window->edName->setText("D_MONEY");
    TDomainTypeEditor* type = window->TypeEditor();
    SelectType(type, ibftNumeric);
    // NUMERIC(18,4) is filled to its limit: 12345678901234.5678 has 14 digits before the point and
    // 4 after it. A double holds about 15 to 17 significant digits, so going through one would
    // change the stored default. The server keeps the scale negated, hence "-4" below.
    type->edSize->setValue(18);
    type->edScale->setValue(4);
    window->chNotNull->setChecked(true);
    ASSERT_TRUE(window->chUseDefault->isChecked());
    window->frmDomainDefault->edDefNumeric->setText("12345678901234.5678");
    // The blank lines, the indentation and the final line break all go: what is stored is "VALUE >
    // 0" between one CR LF on either side.
    window->frmCheck->SetText("\n\n  VALUE > 0\n");
    ASSERT_TRUE(window->Compile()) << asked.join('|').toStdString();
    // The condition is stored without the blank lines typed before it.
    EXPECT_EQ(Field("D_MONEY"), QStringList({"18", "-4", "1", "DEFAULT 12345678901234.5678",
                                             "CHECK (\r\nVALUE > 0\r\n)", ""}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
}

// A new domain opens with its first type chosen and that type's default editor shown:
// before, the default had no editor until another type was picked.
TEST_F(DomainEditorsLive, ANewDomainOfTheFirstTypeTakesADefault)
{
    // No type is picked here on purpose, since SelectType would hide whether the window sets up
    // the first entry's default editor by itself.
    TfmDomainView* window = Window({});
    window->edName->setText("D_FIRST_TYPE");
    TDomainTypeEditor* type = window->TypeEditor();
    ASSERT_EQ(type->cbType->currentIndex(), 0);
    EXPECT_FALSE(type->edSize->isEnabled()) << type->cbType->currentText().toStdString();
    ASSERT_TRUE(window->chUseDefault->isChecked());
    QWidget* editor = window->frmDomainDefault->ActiveEditor();
    ASSERT_EQ(editor, window->frmDomainDefault->edDefNumeric);
    // The window is never shown, so isVisible would be false for its children. isVisibleTo asks
    // whether the editor would appear if the window did.
    EXPECT_TRUE(editor->isVisibleTo(window));
    window->frmDomainDefault->edDefNumeric->setText("5");
    ASSERT_TRUE(window->Compile()) << asked.join('|').toStdString();
    EXPECT_EQ(
        Row(QStringLiteral("select f.rdb$field_type, trim(f.rdb$default_source) from rdb$fields f "
                           "where f.rdb$field_name = 'D_FIRST_TYPE'")),
        QStringList({"7", "DEFAULT 5"}));
}

TEST_F(DomainEditorsLive, DefaultsChangeAndDropOnADomainAndOnAColumn)
{
    TfmDomainView* window = Window("D_DEF");
    ASSERT_TRUE(window->chUseDefault->isChecked());
    EXPECT_EQ(window->frmDomainDefault->GetDefaultText().toStdString(), "5");
    // The same window compiles twice, first with a changed default and then with none, so the
    // second Compile must start from the state the first one left.
    window->frmDomainDefault->edDefNumeric->setText("9223372");
    ASSERT_TRUE(window->Compile()) << asked.join('|').toStdString();
    EXPECT_EQ(Field("D_DEF").value(3).toStdString(), "DEFAULT 9223372");
    // Unchecking the box means dropping the default, not leaving it as it was: the server must
    // then hold null in RDB$DEFAULT_SOURCE.
    window->chUseDefault->setChecked(false);
    EXPECT_FALSE(window->frmDomainDefault->FrameEnabled());
    ASSERT_TRUE(window->Compile()) << asked.join('|').toStdString();
    EXPECT_TRUE(Row("select rdb$default_source from rdb$fields where rdb$field_name = 'D_DEF'")
                    .value(0)
                    .isNull());
    // A domain without a default opens with the box unchecked and the frame disabled.
    TfmDomainView* reopened = Window("D_TEXT");
    EXPECT_FALSE(reopened->chUseDefault->isChecked());
    EXPECT_FALSE(reopened->frmDomainDefault->FrameEnabled());

    // A table column through the field frame: unchecking drops its default.
    TIFField* column = db->FindTableField("T_DEF", "C", true);
    ASSERT_NE(column, nullptr);
    std::unique_ptr<TFieldDefValueFrame> frame(CreateForm<TFieldDefValueFrame>());
    // The frame does not know the column's type and asks for it through this callback, so it is
    // set before LoadFrom. The frame may pass null, hence the test of data.
    frame->OnGetDataType = [column](TDefaultValueFrame*, TIFFieldData* data) {
        if (data)
            data->Assign(column->FieldType());
        return -1;
    };
    frame->SetDatabase(db);
    frame->LoadFrom(column);
    ASSERT_TRUE(frame->chUseDefault->isChecked());
    frame->chUseDefault->setChecked(false);
    ASSERT_TRUE(frame->CheckValue());
    // ApplyTo changes the column in the model; the table's ApplyChanges further down brings the
    // change to the server, where the query looks for it.
    frame->ApplyTo();
    TIFTable* table = db->FindTable("T_DEF", false);
    ASSERT_NE(table, nullptr);
    table->ApplyChanges();
    EXPECT_TRUE(
        Row("select rdb$default_source from rdb$relation_fields where rdb$relation_name = 'T_DEF'")
            .value(0)
            .isNull());
}

TEST_F(DomainEditorsLive, AnArrayDomainReopensLockedAndNotDefinedStoresTheDefaultCharset)
{
    TfmDomainView* array = Window("D_ARR");
    TDomainTypeEditor* type = array->TypeEditor();
    // The bounds must read as they were declared. A single number is an upper bound with 1 as the
    // lower, so 10 means 1:10, while 0:4 has to keep its explicit lower bound.
    EXPECT_EQ(type->GetDimensionsText().toStdString(), "[10,0:4]");
    EXPECT_FALSE(type->cbType->isEnabled());
    EXPECT_FALSE(type->tlArray->Editing());
    EXPECT_FALSE(type->aAddDimension->isEnabled());
    EXPECT_FALSE(array->frmDomainDefault->FrameEnabled());

    // The collation of an existing VARCHAR domain is locked on Firebird 3.
    TfmDomainView* text = Window("D_TEXT");
    EXPECT_FALSE(text->TypeEditor()->cbCollate->isEnabled());
    EXPECT_TRUE(text->TypeEditor()->edSize->isEnabled());
    // So is an existing BLOB domain's sub-type.
    TfmDomainView* blob = Window("D_BLOB");
    // For a BLOB the scale box holds the sub-type and the size box the segment size, so SUB_TYPE 1
    // SEGMENT SIZE 100 appears as 1 and 100.
    EXPECT_EQ(blob->TypeEditor()->edScale->value(), 1);
    EXPECT_FALSE(blob->TypeEditor()->edScale->isEnabled());
    EXPECT_EQ(blob->TypeEditor()->edSize->value(), 100);

    TfmDomainView* window = Window({});
    window->edName->setText("D_NAME");
    SelectType(window->TypeEditor(), ibftVarchar);
    // The first entry leaves the character set undefined, so the server applies the database's own
    // default. The expected id is therefore read from the database instead of being written here.
    ASSERT_EQ(window->TypeEditor()->cbCharSet->currentIndex(), 0);
    window->TypeEditor()->edSize->setValue(30);
    ASSERT_TRUE(window->Compile()) << asked.join('|').toStdString();
    const QString defaultId =
        Row("select c.rdb$character_set_id from rdb$database d join rdb$character_sets c "
            "on c.rdb$character_set_name = d.rdb$character_set_name")
            .value(0);
    EXPECT_EQ(Row("select rdb$character_set_id, rdb$character_length from rdb$fields "
                  "where rdb$field_name = 'D_NAME'"),
              QStringList({defaultId, "30"}));

    // A new array domain: the 17th dimension is refused with the warning.
    TfmDomainView* wide = Window({});
    wide->edName->setText("D_WIDE");
    SelectType(wide->TypeEditor(), ibftInteger);
    // Sixteen of the 17 triggers add a row and the last one gives the warning. Comparing the whole
    // of asked also shows that nothing earlier in this test raised a message.
    for (int i = 0; i < 17; ++i)
        wide->TypeEditor()->aAddDimension->trigger();
    EXPECT_EQ(wide->TypeEditor()->tlArray->Count(), 16);
    EXPECT_EQ(asked, QStringList({"warning:Number of array dimensions can't exceed 16."}));
}

// The Object tab's group holds the dimension commands, which follow the grid; the Check
// tab's the check text's file commands; the check text is what is quick-saved.
TEST_F(DomainEditorsLive, TheNavigationBarFollowsTheTabAndTheCheckIsQuickSaved)
{
    TfmDomainView* window = Window({});
    // Reads the links at the time of the call, leaving out the hidden ones, so it can be called
    // again after each change of tab or grid.
    auto shown = [window] {
        QStringList captions;
        for (TNavBarItem* item : window->ngObject->Links())
            if (item->IsShown())
                captions << item->Caption();
        return captions;
    };
    // What the window's status update does when it shows.
    window->Pages->setCurrentWidget(window->tsObject);
    window->UpdateActionsAndNavBar();
    SelectType(window->TypeEditor(), ibftInteger);
    EXPECT_EQ(window->ngObject->Caption(), QString("Array"));
    // The group keeps all five links and hides those that do not apply, which is why one caption
    // is shown while five links exist.
    EXPECT_EQ(window->ngObject->Links().size(), 5);
    EXPECT_EQ(shown(), QStringList({"Add"}));
    window->TypeEditor()->aAddDimension->trigger();
    window->TypeEditor()->aAddDimension->trigger();
    // Focus goes to the second of two rows. It can move up but has nothing below it, so Up appears
    // and no command for moving down does.
    window->TypeEditor()->tlArray->SetFocusedNode(window->TypeEditor()->tlArray->Items(1));
    EXPECT_EQ(shown(), QStringList({"Add", "Insert", "Delete", "Up"}));
    ASSERT_EQ(window->DimensionButtons().size(), 5);
    EXPECT_EQ(window->DimensionButtons()[3]->defaultAction(), window->TypeEditor()->aUpDimension);
    // isHidden reports the button's own state, so it gives an answer although the window is not on
    // screen.
    EXPECT_FALSE(window->DimensionButtons()[0]->isHidden());

    window->Pages->setCurrentWidget(window->tsCheck);
    EXPECT_EQ(window->ngObject->Caption(), QString("Check"));
    EXPECT_EQ(shown(), QStringList({"Save to file", "Load from file"}));
    EXPECT_EQ(window->aRefresh->text(), QString("Refresh Domain"));
    window->Pages->setCurrentWidget(window->tsDDL);
    EXPECT_EQ(window->aRefresh->text(), QString("Refresh DDL"));
    EXPECT_NE(window->ngObject->Caption(), QString("Check"));
    EXPECT_NE(window->ngObject->Caption(), QString("Array"));
    EXPECT_TRUE(window->DimensionButtons()[0]->isHidden());

    window->frmCheck->SetText("VALUE > 0");
    QStringList lines;
    ASSERT_TRUE(window->GetQuickSaveText(lines));
    EXPECT_EQ(lines, QStringList({"VALUE > 0"}));
    // Clearing the flag first means that the modified state checked at the end comes from
    // QuickLoadText and not from the earlier SetText.
    window->SetModifiedState(false);
    window->QuickLoadText({"VALUE < 9", "OR VALUE IS NULL"});
    EXPECT_EQ(window->frmCheck->GetText(), QString("VALUE < 9\nOR VALUE IS NULL"));
    EXPECT_TRUE(window->GetModifiedState());
}

TEST_F(DomainEditorsLive, TheModalOpenersAnswerTheirCallers)
{
    CreateAppSettings();
    // Frees the settings at the end of the scope, also when an ASSERT returns early.
    struct TFree {
        ~TFree() { FreeAppSettings(); }
    } free;
    // OK on the new domain's dialog as soon as it shows; the explorer is told of the new
    // domain.
    TfmDBExplorer explorer;
    QList<TObjectChange> changes;
    explorer.OnBroadcast = [&](const TObjectChange& change) { changes << change; };
    SetExplorerWindow(&explorer);
    // Declared after the explorer and so destroyed before it: the global pointer is cleared while
    // the window it refers to still exists.
    struct TNoExplorer {
        ~TNoExplorer() { SetExplorerWindow(nullptr); }
    } noExplorer;
    // An empty function leaves the dialog as proposed and just presses OK, so the domain keeps the
    // name NEW_DOMAIN.
    AcceptWhenShown({});
    QString name;
    ASSERT_TRUE(NewDomainModal(db, name, true)) << asked.join('|').toStdString();
    EXPECT_EQ(name.toStdString(), "NEW_DOMAIN");
    // The broadcast may come after the opener has returned, so the test waits up to 60 seconds for
    // it and then requires exactly one.
    EXPECT_EVENTUALLY(!changes.isEmpty(), 60000);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].Name, name);
    EXPECT_EQ(changes[0].Group, ogDomains);
    EXPECT_EQ(changes[0].Database, db);
    EXPECT_EQ(
        Row("select rdb$field_type from rdb$fields where rdb$field_name = 'NEW_DOMAIN'").value(0),
        "7");

    // A rename in the dialog comes back to the caller.
    AcceptWhenShown([](TfmModalDomainView* dialog) { dialog->edName->setText("D_RENAMED"); });
    // The name goes in as the domain to open and comes back as the one it has after OK, so the
    // caller can follow a rename.
    name = QStringLiteral("D_TEXT");
    ASSERT_TRUE(EditDomainModal(name, db, nullptr, false)) << asked.join('|').toStdString();
    EXPECT_EQ(name.toStdString(), "D_RENAMED");
    EXPECT_EQ(Row("select count(*) from rdb$fields where rdb$field_name = 'D_RENAMED'").value(0),
              "1");

    // Cancel after a change asks; Cancel there keeps the dialog, No closes it unchanged.
    QStringList questions;
    int answer = QMessageBox::Cancel;
    // answer is captured by reference, so changing the variable between two calls of done changes
    // what the user seems to reply.
    SubEditorDialogs().YesNoCancelWithCheck = [&](const QString& text, const QString&, bool&) {
        questions << text;
        return answer;
    };
    std::unique_ptr<TfmModalDomainView> form(CreateForm<TfmModalDomainView>());
    form->SetStandalone(true);
    form->PrepareEditObject("D_DEF", db);
    // show is used instead of a modal exec, so control returns here and the test can work the form
    // step by step.
    form->show();
    form->chNotNull->setChecked(true);
    // The DDL page shows the pending change; the edited model is left alone.
    form->ShowDDL();
    ASSERT_NE(form->DDLFrame(), nullptr);
    const QString ddl = form->DDLFrame()->frmEdit()->GetText();
    EXPECT_TRUE(ddl.contains("ALTER DOMAIN D_DEF SET NOT NULL")) << ddl.toStdString();
    EXPECT_FALSE(ddl.contains("CREATE DOMAIN")) << ddl.toStdString();
    // The DDL page has to build its text from the pending input. If it wrote NOT NULL into the
    // model's domain, a later No could not discard the change.
    EXPECT_FALSE(qobject_cast<TIFDomain*>(form->FindObject("D_DEF", false))->GetNotNull());
    form->done(QDialog::Rejected);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].endsWith("Save changes?")) << questions[0].toStdString();
    EXPECT_TRUE(form->isVisible());
    answer = QMessageBox::No;
    form->done(QDialog::Rejected);
    EXPECT_FALSE(form->isVisible());
    // The flag is read from the server: "0" means that neither the DDL page nor the closing with
    // No sent the change.
    EXPECT_EQ(Field("D_DEF").value(2), "0");
    // A missing domain opens nothing.
    name = QStringLiteral("NO_SUCH_DOMAIN");
    // No timer is armed for this call, so a dialog opened by mistake would wait for an answer that
    // nobody gives.
    EXPECT_FALSE(EditDomainModal(name, db, nullptr, false));
}

// The data type frame edits and creates domains through the dialog: a renamed domain's
// entry follows without a refill of the list, a new domain joins the list chosen.
TEST_F(DomainEditorsLive, TheDataTypeFrameFollowsTheDomainDialog)
{
    std::unique_ptr<TDatatypeEditFrame> frame(CreateForm<TDatatypeEditFrame>());
    frame->SetDatabase(db);
    TIFInputParameter parameter;
    frame->ShowItem(&parameter);
    frame->gbBasedOn->SetItemIndex(1);
    // The change handler is called directly, so the domain list is set up before it is searched.
    frame->gbBasedOnPropertiesChange(true);
    const int index = frame->tlcDomain->findText("D_TEXT");
    ASSERT_GE(index, 0);
    frame->tlcDomain->setCurrentIndex(index);
    ASSERT_TRUE(frame->buEditDomain->isEnabled());
    // Kept to tell the two cases apart: a rename must leave both the count and the entry's index
    // unchanged, while a new domain raises the count by one.
    const int count = frame->tlcDomain->count();
    AcceptWhenShown([](TfmModalDomainView* dialog) { dialog->edName->setText("D_TEXT2"); });
    frame->buEditDomainClick();
    EXPECT_EQ(frame->tlcDomain->currentText().toStdString(), "D_TEXT2");
    EXPECT_EQ(frame->tlcDomain->currentIndex(), index);
    EXPECT_EQ(frame->tlcDomain->count(), count);

    AcceptWhenShown([](TfmModalDomainView* dialog) { dialog->edName->setText("D_FRESH"); });
    frame->buNewDomainClick();
    EXPECT_EQ(frame->tlcDomain->currentText().toStdString(), "D_FRESH");
    EXPECT_EQ(frame->tlcDomain->count(), count + 1);
    // The frame changes the parameter at this point. The ancestor must then be D_FRESH, the domain
    // created last, and not the renamed one chosen before it.
    ASSERT_TRUE(frame->ApplyToItem());
    EXPECT_EQ(parameter.GetAncestor().toStdString(), "D_FRESH");
    EXPECT_EQ(Row("select count(*) from rdb$fields where rdb$field_name = 'D_FRESH'").value(0),
              "1");
}
