// The generator, exception and BLOB filter editors on a scratch database: what they compile
// reaches the system tables, a refused compile leaves the window and the model as they
// were, a rename moves the explorer node, a lost connection quick-saves the input.
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "objeditors/CompileF.h"
#include "objeditors/SmallObjectEditors.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "servers/ServerStartup.h"
#include "shell/BaseMainF.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "settings/IBOptions.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "metamodel/servers/NodeKinds.h"
#include "subeditors/GrantsFm.h"
#include "subeditors/PermitionsFm.h"
#include "widgets/pages/PageControl.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"
#include <QPushButton>

#include "platform/Registry.h"
#include "servers/DBToolWindows.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

class SmallEditorsLive : public ::testing::Test {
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
        path = env.newDatabasePath("smalleditors");
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const char* sql : {"CREATE GENERATOR G_ONE", "SET GENERATOR G_ONE TO 7",
                                "CREATE EXCEPTION E_ONE 'first'"})
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
        db = startup->Repository()->AddIFDatabase();
        db->SetAlias("Small");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->QuickSaveDirectory = home.filePath("quick").toUtf8();
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());

        // Every compile runs through the dialog, silently, and is recorded.
        InstallCompileDialog();
        SuccessCompileSetting() = false;
        const TCompileExecutorHook dialog = CompileExecutorHook();
        CompileExecutorHook() = [this, dialog](QObject* o, TIFCompileSequence* s, QObject* t, bool show,
                                               int32_t a, int32_t b, bool c) {
            for (int64_t i = 0; i < s->Count(); ++i)
                run << s->GetStatement(i)->GetSQLText().trimmed();
            if (refuse)
                return false;
            return dialog(o, s, t, show, a, b, c);
        };
        // A failed run shows the dialog: its errors are recorded and it rolls back.
        TfmCompile::RunFinishedHook() = [this](TfmCompile* dialog) {
            for (int64_t i = 0; i < dialog->Sequence()->Count(); ++i)
                if (const QString error = dialog->Sequence()->GetStatement(i)->ErrorText; !error.isEmpty())
                    asked << "compile:" + error;
            dialog->buRollback->click();
        };
        ObjectEditorDialogs().Error = [this](const QString& text) { asked << "error:" + text; };
        ObjectEditorDialogs().YesNo = [this](const QString& text) {
            asked << text;
            return !answers.isEmpty() && answers.takeFirst() == QMessageBox::Yes;
        };
        NewObjectNameQuestion() = [this](const QString& text) {
            asked << text;
            return !answers.isEmpty() && answers.takeFirst() == QMessageBox::Yes;
        };
        ObjectEditorExplorerHooks().AddObjectNode = [this](const QString& name, int32_t kind, TMetaDatabase*) {
            explorer << QStringLiteral("add %1 %2").arg(kind).arg(name);
        };
        ObjectEditorExplorerHooks().RemoveObjectNode = [this](const QString& name, int32_t kind,
                                                              TMetaDatabase*) {
            explorer << QStringLiteral("remove %1 %2").arg(kind).arg(name);
        };
        ObjectEditorExplorerHooks().RefreshObjectNode = [this](const QString& name, int32_t kind,
                                                               TMetaDatabase*) {
            explorer << QStringLiteral("refresh %1 %2").arg(kind).arg(name);
        };
        TfmDBObject::ReloadRetryDelayMs() = 10;
    }
    void TearDown() override
    {
        for (const QPointer<TfmDBObject>& editor : editors)
            delete editor.data();
        editors.clear();
        ObjectEditorExplorerHooks() = {};
        NewObjectNameQuestion() = nullptr;
        TfmCompile::RunFinishedHook() = nullptr;
        RemoveCompileDialog();
        if (db) {
            db->Disconnect();
            admin.drop();
        }
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }

    template <typename T>
    T* Open(const QString& name)
    {
        auto* editor = new T;
        editor->AfterConstruction();
        editor->SetSkipConnectCheck(true);
        editors.push_back(editor);
        EXPECT_TRUE(editor->OpenObject(name, db));
        return editor;
    }
    template <typename T>
    T* New(const QString& name)
    {
        auto* editor = new T;
        editor->AfterConstruction();
        editor->SetSkipConnectCheck(true);
        editors.push_back(editor);
        editor->NewObject(name, db);
        return editor;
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
    // Closed windows delete themselves.
    QList<QPointer<TfmDBObject>> editors;
    QStringList run;
    QStringList asked;
    QStringList explorer;
    QList<int> answers;
    bool refuse = false;
};

} // namespace

TEST(SmallEditorTexts, GeneratorValuesAndLibraryNames)
{
    struct TCase {
        QString Text;
        std::optional<int64_t> Value;
    };
    const QList<TCase> cases = {
        {"0", 0},
        {" 100 ", 100},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ParseGeneratorValue(c.Text), c.Value) << c.Text.toStdString();
    EXPECT_EQ(LibraryNameFromFile("/opt/fb/UDF/fbudf.so"), QString("fbudf"));
    EXPECT_EQ(LibraryNameFromFile("/opt/fb/UDF/lib.filter.so"), QString("lib.filter"));
    EXPECT_EQ(LibraryNameFromFile("/opt/fb/UDF/plain"), QString("plain"));
}

// The reload after a compile tries five times, a wait after each failure, then gives up
// with the object's name; other errors pass at once.
TEST(SmallEditorTexts, MissingObjectRetries)
{
    int tries = 0;
    EXPECT_THROW(RefreshRetryingMissing([&] { ++tries; throw ENoItem("gone"); }, "G", 5, 1), ENoItem);
    EXPECT_EQ(tries, 5);
    try {
        RefreshRetryingMissing([] { throw ENoItem("gone"); }, "G_X", 5, 0);
    } catch (const ENoItem& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString("Item 'G_X' is not found in collection."));
    }
    tries = 0;
    RefreshRetryingMissing([&] { if (++tries < 3) throw ENoItem("late"); }, "G", 5, 0);
    EXPECT_EQ(tries, 3);
    tries = 0;
    EXPECT_THROW(RefreshRetryingMissing([&] { ++tries; throw Exception("other"); }, "G", 5, 0),
                 Exception);
    EXPECT_EQ(tries, 1);
}

// New generators: at 0 only CREATE, at 100 with generator values on also SET GENERATOR;
// a changed value one SET GENERATOR; the 64-bit extremes round-trip.
TEST_F(SmallEditorsLive, GeneratorsCompileAndReadBack)
{
    db->SetDefinitionOptions(db->DefinitionOptions() | odoSetGenerators);
    auto* zero = New<TfmViewGenerator>("G_ZERO");
    EXPECT_EQ(zero->edName->text(), QString("G_ZERO"));
    EXPECT_EQ(zero->windowTitle(), QString("New Generator"));
    ASSERT_TRUE(zero->Compile()) << asked.join('|').toStdString();
    EXPECT_EQ(run, QStringList({"CREATE GENERATOR G_ZERO;"}));
    EXPECT_EQ(explorer, QStringList({"add 38 G_ZERO"}));
    EXPECT_TRUE(zero->IsExistingObject());
    EXPECT_EQ(zero->GetObjectName(), QString("G_ZERO"));
    EXPECT_EQ(zero->windowTitle(), QString("Generator - [G_ZERO]"));

    run.clear();
    auto* hundred = New<TfmViewGenerator>("G_HUNDRED");
    hundred->edGenValue->setText("100");
    ASSERT_TRUE(hundred->Compile());
    EXPECT_EQ(run, QStringList({"CREATE GENERATOR G_HUNDRED;", "SET GENERATOR G_HUNDRED TO 100;"}));
    EXPECT_EQ(One("select gen_id(G_HUNDRED, 0) from rdb$database"), QString("100"));

    auto* one = Open<TfmViewGenerator>("G_ONE");
    EXPECT_EQ(one->edGenValue->text(), QString("7"));
    EXPECT_FALSE(one->IsModified());
    for (const char* value : {"9223372036854775807", "-9223372036854775808"}) {
        run.clear();
        one->edGenValue->setText(value);
        EXPECT_TRUE(one->IsModified());
        ASSERT_TRUE(one->Compile());
        EXPECT_EQ(run, QStringList({QStringLiteral("SET GENERATOR G_ONE TO %1;").arg(value)}));
        EXPECT_EQ(One("select gen_id(G_ONE, 0) from rdb$database"), QString(value));
        EXPECT_FALSE(one->IsModified());
        // Read back into the window from the server.
        one->RefreshObject();
        EXPECT_EQ(one->edGenValue->text(), QString(value));
    }
}

// A refused compile leaves the window modified with the input and the registered model as
// it was; a new object whose name exists is offered a unique one, No keeps the window.
TEST_F(SmallEditorsLive, RefusedCompilesAndTakenNames)
{
    auto* one = Open<TfmViewGenerator>("G_ONE");
    one->edGenValue->setText("55");
    refuse = true;
    EXPECT_FALSE(one->Compile());
    EXPECT_EQ(run, QStringList({"SET GENERATOR G_ONE TO 55;"}));
    EXPECT_TRUE(one->IsModified());
    EXPECT_EQ(one->edGenValue->text(), QString("55"));
    auto* registered = qobject_cast<TIFGenerator*>(
        qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobGenerator))->FindByName("G_ONE", -1));
    ASSERT_NE(registered, nullptr);
    EXPECT_FALSE(registered->IsModified());
    EXPECT_EQ(One("select gen_id(G_ONE, 0) from rdb$database"), QString("7"));
    // The same input compiles once the dialog commits.
    refuse = false;
    run.clear();
    ASSERT_TRUE(one->Compile());
    EXPECT_EQ(run, QStringList({"SET GENERATOR G_ONE TO 55;"}));
    EXPECT_EQ(One("select gen_id(G_ONE, 0) from rdb$database"), QString("55"));

    run.clear();
    auto* taken = New<TfmViewGenerator>("G_ONE");
    answers = {QMessageBox::No};
    EXPECT_FALSE(taken->Compile());
    EXPECT_TRUE(run.isEmpty());
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked[0], QString("Generator named G_ONE already exists.\r\nGenerate the unique name automatically?"));
    EXPECT_EQ(asked[1], QString("error:There is an error in entry field 'Name'."));
    EXPECT_EQ(taken->edName->text(), QString("G_ONE"));
    EXPECT_FALSE(taken->IsExistingObject());
    answers = {QMessageBox::Yes};
    ASSERT_TRUE(taken->Compile());
    EXPECT_EQ(run, QStringList({"CREATE GENERATOR G_ONE1;"}));
    EXPECT_EQ(taken->GetObjectName(), QString("G_ONE1"));
}

// An exception's message is stored trimmed with its apostrophe, its description in
// RDB$DESCRIPTION; a rename moves the explorer node and the caption.
TEST_F(SmallEditorsLive, ExceptionsMessagesDescriptionsAndRenames)
{
    auto* created = New<TfmViewException>("E_NEW");
    created->edText->setText("\n  It's broken  ");
    created->Pages->setCurrentWidget(created->tsDescription);
    created->SetDescriptionText("Says\nwhat broke");
    ASSERT_TRUE(created->Compile()) << asked.join('|').toStdString();
    ASSERT_FALSE(run.isEmpty());
    EXPECT_EQ(run[0], QString("CREATE EXCEPTION E_NEW 'It''s broken';"));
    EXPECT_EQ(One("select rdb$message from rdb$exceptions where rdb$exception_name = 'E_NEW'"),
              QString("It's broken"));
    EXPECT_EQ(One("select rdb$description from rdb$exceptions where rdb$exception_name = 'E_NEW'"),
              QString("Says\r\nwhat broke"));

    run.clear();
    explorer.clear();
    auto* one = Open<TfmViewException>("E_ONE");
    EXPECT_EQ(one->edText->text(), QString("first"));
    one->edName->setText("E_RENAMED");
    ASSERT_TRUE(one->Compile()) << asked.join('|').toStdString();
    EXPECT_EQ(One("select count(*) from rdb$exceptions where rdb$exception_name = 'E_RENAMED'"), QString("1"));
    EXPECT_EQ(One("select count(*) from rdb$exceptions where rdb$exception_name = 'E_ONE'"), QString("0"));
    EXPECT_EQ(explorer, QStringList({"remove 48 E_ONE", "add 48 E_RENAMED"}));
    EXPECT_EQ(one->GetObjectName(), QString("E_RENAMED"));
    EXPECT_EQ(one->windowTitle(), QString("Exception - [E_RENAMED]"));
}

// A new BLOB filter reaches RDB$FILTERS and reopens read-only on Firebird 3; an empty entry
// point is refused naming its field.
TEST_F(SmallEditorsLive, BlobFiltersDeclareAndReopenReadOnly)
{
    auto* filter = New<TfmViewBlobFilter>("F_NEW");
    EXPECT_FALSE(filter->IsLocalLibrary());
    EXPECT_TRUE(filter->edLibName->isVisibleTo(filter));
    filter->edLibName->setText("myfilters");
    EXPECT_FALSE(filter->Compile());
    EXPECT_EQ(asked.value(0), QString("error:There is an error in entry field 'Entry point'."));
    filter->edEntry->setText("convert_it");
    filter->edFrom->setValue(-3);
    filter->edTo->setValue(1);
    EXPECT_EQ(filter->edFrom->minimum(), -16);
    EXPECT_EQ(filter->edTo->maximum(), 6);
    ASSERT_TRUE(filter->Compile()) << asked.join('|').toStdString();
    ASSERT_FALSE(run.isEmpty());
    EXPECT_TRUE(run[0].startsWith("DECLARE FILTER F_NEW")) << run[0].toStdString();
    EXPECT_EQ(One("select trim(rdb$module_name) || '|' || trim(rdb$entrypoint) || '|' || rdb$input_sub_type || '|' || "
                  "rdb$output_sub_type from rdb$filters where rdb$function_name = 'F_NEW'"),
              QString("myfilters|convert_it|-3|1"));

    auto* reopened = Open<TfmViewBlobFilter>("F_NEW");
    EXPECT_EQ(reopened->edEntry->text(), QString("convert_it"));
    EXPECT_EQ(reopened->edFrom->value(), -3);
    EXPECT_FALSE(reopened->edEntry->isEnabled());
    EXPECT_FALSE(reopened->edTo->isEnabled());
}

// Closing a changed editor while the connection is lost quick-saves the input and marks the
// object "Lost"; the next opening offers it back. "Never restore object changes
// automatically" turns the option off whatever the answer.
TEST_F(SmallEditorsLive, LostConnectionQuickSavesAndOffersTheInputBack)
{
    bool lost = true;
    TfmDBObject::ConnectionLostProbe() = [&](TIFDatabase*) { return lost; };
    const auto probe = qScopeGuard([] { TfmDBObject::ConnectionLostProbe() = nullptr; });
    ObjectEditorDialogs().YesNoCancelWithCheck = [this](const QString& text, const QString&, bool&) {
        asked << text;
        return int(QMessageBox::No);
    };
    QStringList restoreAsked;
    bool restoreYes = true;
    bool never = false;
    ObjectRestoreDialogs().YesNoWithCheck = [&](const QString& text, const QString&, bool& checked) {
        restoreAsked << text;
        checked = never;
        return restoreYes;
    };
    TIBObjEditorsOptions* options = GetAppSettings()->GetToolOptions()->GetObjEditors();
    options->RestoreChangesAfterLostConnect = true;

    auto* changed = Open<TfmViewException>("E_ONE");
    changed->edText->setText("typed before the loss");
    EXPECT_TRUE(changed->close());
    EXPECT_TRUE(changed->LostMark());

    lost = false;
    auto* reopened = Open<TfmViewException>("E_ONE");
    ASSERT_EQ(restoreAsked.size(), 1);
    EXPECT_EQ(restoreAsked[0], QString("Last time E_ONE was closed abnormally because connection loss with "
                                       "database Small has occured. Your changes were saved. Do you wish "
                                       "to restore your changes in the E_ONE?"));
    EXPECT_EQ(reopened->edText->text(), QString("typed before the loss"));
    EXPECT_TRUE(reopened->IsModified());
    EXPECT_FALSE(reopened->LostMark());
    EXPECT_TRUE(options->RestoreChangesAfterLostConnect);

    // Lost again; No with the check box: the stored text stays, the option goes off.
    lost = true;
    reopened->edText->setText("second try");
    EXPECT_TRUE(reopened->close());
    lost = false;
    restoreYes = false;
    never = true;
    auto* declined = Open<TfmViewException>("E_ONE");
    EXPECT_EQ(restoreAsked.size(), 2);
    EXPECT_EQ(declined->edText->text(), QString("first"));
    EXPECT_FALSE(declined->IsModified());
    EXPECT_FALSE(options->RestoreChangesAfterLostConnect);
    options->RestoreChangesAfterLostConnect = true;

    // Without a lost connection nothing is kept.
    declined->edText->setText("plain close");
    EXPECT_TRUE(declined->close());
    EXPECT_FALSE(declined->LostMark());
}

// A database without generators: the window says so with the plural caption and stays on
// its database; Cancel to the save question keeps the database too.
TEST_F(SmallEditorsLive, DatabaseChangesKeepTheWindowsDatabase)
{
    IscTestDb empty;
    const FbTestEnv& env = FbTestEnv::get();
    const QString otherPath = env.newDatabasePath("smallempty");
    ASSERT_TRUE(empty.create(env.remote(otherPath))) << empty.error().toStdString();
    const auto dropOther = qScopeGuard([&] { empty.drop(); });
    TIFDatabase* other = startup->Repository()->AddIFDatabase();
    other->SetAlias("Empty");
    other->SetHost(env.host.toUtf8());
    other->SetName(otherPath.toUtf8());
    other->SetLogin(env.user.toUtf8());
    other->SetPassword(env.password.toUtf8());
    other->SetCharSet("UTF8");
    ASSERT_TRUE(other->Connect());
    const auto disconnect = qScopeGuard([&] { other->Disconnect(); });
    QStringList informed;
    ObjectRestoreDialogs().Information = [&](const QString& text) { informed << text; };

    auto* editor = Open<TfmViewGenerator>("G_ONE");
    EXPECT_THROW(editor->SetDatabase(other), EQuietException);
    EXPECT_EQ(informed.join("|").toStdString(), "The database has no Generators. Previous database will be applied!");
    EXPECT_EQ(editor->GetDatabase(), db);
    EXPECT_EQ(editor->edGenValue->text(), QString("7"));

    ObjectEditorDialogs().YesNoCancel = [this](const QString& text) {
        asked << text;
        return int(QMessageBox::Cancel);
    };
    editor->edGenValue->setText("8");
    EXPECT_THROW(editor->SetDatabase(other), EQuietException);
    EXPECT_EQ(asked, QStringList({"Generator 'G_ONE' has been changed. Do you wish to save it right now?"}));
    EXPECT_EQ(editor->GetDatabase(), db);
    EXPECT_EQ(editor->edGenValue->text(), QString("8"));
    EXPECT_EQ(informed.size(), 1);
}

// The reopen pass after a connect brings back an editor whose object key holds "IsActive";
// the key is the editor's own storage section.
TEST_F(SmallEditorsLive, ReopenOnConnectOpensTheMarkedEditor)
{
    InstallSmallObjectEditors();
    const auto remove = qScopeGuard([] { RemoveSmallObjectEditors(); });
    auto* first = Open<TfmViewGenerator>("G_ONE");
    const QString key = first->GetStorageRoot() + '\\' + first->GetStorageSection(0);
    EXPECT_TRUE(key.endsWith("\\G_ONE")) << key.toStdString();
    first->close();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteBool("IsActive", true);
    }
    SaveDatabaseTools(db);
    TfmViewGenerator* reopened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<TfmViewGenerator*>(w); editor && editor->isVisible())
            reopened = editor;
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetObjectName(), QString("G_ONE"));
    EXPECT_EQ(reopened->edGenValue->text(), QString("7"));
    // A second opening brings the same window forward.
    EXPECT_EQ(EditGenerator("G_ONE", db), reopened);
    editors.push_back(reopened);
}

// The object selector lists the database's generators (its own ones only); picking another
// switches the window to it, a changed window asks first and Cancel keeps both the object
// and the selector; a saved new object joins the list; the explorer is asked to follow.
TEST_F(SmallEditorsLive, TheSelectorListsTheKindAndSwitchesTheWindow)
{
    ASSERT_TRUE(admin.exec("CREATE GENERATOR G_TWO")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("SET GENERATOR G_TWO TO 42")) << admin.error().toStdString();
    QStringList synced;
    ObjectEditorExplorerHooks().SyncSelection = [&](const QString& name, int32_t kind, TMetaDatabase*) {
        synced << QStringLiteral("%1 %2").arg(kind).arg(name);
    };
    auto* editor = Open<TfmViewGenerator>("G_ONE");
    auto names = [](TcxCustomTreeListComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->Tree()->Count(); ++i)
            list << box->Tree()->Items(i)->Texts(0);
        return list;
    };
    EXPECT_EQ(names(editor->tlcObject), QStringList({"G_ONE", "G_TWO"}));
    // Without a toolbar the toolbar copy stays empty.
    EXPECT_TRUE(names(editor->tlcBarObject).isEmpty());
    EXPECT_EQ(editor->tlcObject->Text(), QString("G_ONE"));
    EXPECT_TRUE(editor->tlcObject->isEnabled());
    EXPECT_EQ(editor->DatabaseListGroup()->Caption(), QString("Object"));
    EXPECT_EQ(synced, QStringList({"38 G_ONE"}));

    editor->tlcObject->SetItemNode(editor->tlcObject->Tree()->Items(1));
    EXPECT_EQ(editor->GetObjectName(), QString("G_TWO"));
    EXPECT_EQ(editor->edGenValue->text(), QString("42"));
    EXPECT_EQ(editor->windowTitle(), QString("Generator - [G_TWO]"));
    EXPECT_EQ(synced, QStringList({"38 G_ONE", "38 G_TWO"}));

    // A changed window asks; Cancel keeps the object, its input and the selection.
    editor->edGenValue->setText("43");
    ObjectEditorDialogs().YesNoCancel = [this](const QString& text) {
        asked << text;
        return int(QMessageBox::Cancel);
    };
    editor->tlcObject->SetItemNode(editor->tlcObject->Tree()->Items(0));
    EXPECT_EQ(asked, QStringList({"Generator 'G_TWO' has been changed. Do you wish to save it right now?"}));
    EXPECT_EQ(editor->GetObjectName(), QString("G_TWO"));
    EXPECT_EQ(editor->edGenValue->text(), QString("43"));
    EXPECT_EQ(editor->tlcObject->Text(), QString("G_TWO"));

    // A new generator, once saved, is listed by its window and by the others after a refill.
    auto* fresh = New<TfmViewGenerator>("G_FRESH");
    EXPECT_FALSE(fresh->tlcObject->isVisible() && fresh->tlcObject->isEnabled());
    ASSERT_TRUE(fresh->Compile()) << asked.join('|').toStdString();
    const QStringList listed = names(fresh->tlcObject);
    EXPECT_EQ(listed.size(), 3) << listed.join(',').toStdString();
    EXPECT_TRUE(listed.contains("G_FRESH"));
    EXPECT_EQ(fresh->tlcObject->Text(), QString("G_FRESH"));
    EXPECT_TRUE(fresh->tlcObject->isEnabled());
    EXPECT_TRUE(synced.contains("38 G_FRESH"));
}

// The page an editor was left on comes back with the object, unless OpenEditTab asks for
// the Object tab.
TEST_F(SmallEditorsLive, TheStoredPageOrTheObjectTabWithOpenEditTab)
{
    TIBObjEditorsOptions* options = GetAppSettings()->GetToolOptions()->GetObjEditors();
    const bool saved = options->OpenEditTab;
    const auto restore = qScopeGuard([&] { options->OpenEditTab = saved; });
    auto* first = Open<TfmViewGenerator>("G_ONE");
    first->Pages->setCurrentWidget(first->tsDDL);
    first->SaveLayout();
    delete first;
    editors.clear();
    for (const bool objectTab : {true, false}) {
        options->OpenEditTab = objectTab;
        auto* editor = Open<TfmViewGenerator>("G_ONE");
        EXPECT_EQ(editor->Pages->currentWidget(), objectTab ? editor->tsObject : editor->tsDDL) << objectTab;
        delete editor;
        editors.clear();
    }
}

// Print and Dependency Tree are enabled only once their creators are installed; the tree
// opens for the window's object and database.
// The Refresh command reads the object again; a changed window asks first, and Cancel
// keeps the input. Its caption names what the active tab shows.
TEST_F(SmallEditorsLive, RefreshReadsTheObjectAgain)
{
    auto* editor = Open<TfmViewGenerator>("G_ONE");
    EXPECT_EQ(editor->aRefresh->text(), QString("Refresh Generator"));
    ASSERT_TRUE(editor->aRefresh->isEnabled());
    ASSERT_TRUE(admin.exec("SET GENERATOR G_ONE TO 99")) << admin.error().toStdString();
    editor->aRefresh->trigger();
    EXPECT_EQ(editor->edGenValue->text(), QString("99"));

    editor->edGenValue->setText("5");
    ObjectEditorDialogs().YesNoCancel = [this](const QString& text) {
        asked << text;
        return int(QMessageBox::Cancel);
    };
    editor->aRefresh->trigger();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(editor->edGenValue->text(), QString("5"));
    editor->Pages->setCurrentWidget(editor->tsDDL);
    EXPECT_EQ(editor->aRefresh->text(), QString("Refresh DDL"));
    // A new object has nothing to read.
    EXPECT_FALSE(New<TfmViewGenerator>("G_NEW")->aRefresh->isEnabled());
}

TEST_F(SmallEditorsLive, PrintAndDependencyTreeWaitForTheirCreators)
{
    auto* editor = Open<TfmViewGenerator>("G_ONE");
    editor->UpdateActionsAndNavBar();
    EXPECT_FALSE(editor->PrintAction()->isEnabled());
    EXPECT_FALSE(editor->aDepTree->isEnabled());

    std::optional<TObjectRequest> seen;
    const auto maker = [&](TObjectRequest& request) -> QObject* {
        seen = request;
        return nullptr;
    };
    RegisterFormCreator(creators::kPrintMetadata, maker);
    RegisterFormCreator(creators::kDependencyTree, maker);
    const auto remove = qScopeGuard([] {
        UnregisterFormCreator(creators::kPrintMetadata);
        UnregisterFormCreator(creators::kDependencyTree);
    });
    editor->UpdateActionsAndNavBar();
    EXPECT_TRUE(editor->PrintAction()->isEnabled());
    EXPECT_TRUE(editor->aDepTree->isEnabled());
    editor->aDepTree->trigger();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->Name, QString("G_ONE"));
    // The tree takes the node kind of the editor's object group.
    EXPECT_EQ(seen->Kind, nkGenerator);
    EXPECT_EQ(seen->Database, db);
    EXPECT_EQ(seen->Owner, editor);
}

// With the Permissions frame's creator installed the generator editor shows the tab on
// Firebird 3: who may use the generator, and a revoke compiled with the window.
TEST_F(SmallEditorsLive, GeneratorPermissionsTab)
{
    ASSERT_TRUE(admin.exec("GRANT USAGE ON GENERATOR G_ONE TO USER JOHN")) << admin.error().toStdString();
    auto usage = [this] {
        return One("select count(*) from rdb$user_privileges where rdb$user = 'JOHN' and "
                   "rdb$relation_name = 'G_ONE' and rdb$privilege = 'G'");
    };
    ASSERT_EQ(usage(), QString("1"));
    {
        // Without the creator the tab stays hidden.
        auto* plain = Open<TfmViewGenerator>("G_ONE");
        EXPECT_FALSE(plain->Pages->isTabVisible(plain->Pages->indexOf(plain->tsPermissions)));
    }
    InstallPermissionsFrameCreator();
    const auto remove = qScopeGuard([] { RemovePermissionsFrameCreator(); });
    auto* editor = Open<TfmViewGenerator>("G_ONE");
    ASSERT_TRUE(editor->Pages->isTabVisible(editor->Pages->indexOf(editor->tsPermissions)));
    editor->Pages->setCurrentWidget(editor->tsPermissions);
    TPermitionsFrame* frame = editor->PermissionsFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->tcTabs->isVisibleTo(editor));
    TGrantsFrame* grid = frame->frmGrants;
    TcxTreeListNode* john = nullptr;
    for (int i = 0; i < grid->tlGrants->Count(); ++i)
        if (grid->tlGrants->Items(i)->Texts(0) == QLatin1String("JOHN"))
            john = grid->tlGrants->Items(i);
    ASSERT_NE(john, nullptr);
    EXPECT_EQ(TGrantsFrame::RowKind(john), int(nkUser));
    EXPECT_EQ(john->Values(grid->tlcGrantsUsage->ItemIndex()).toInt(), TGrantsFrame::ImageGranted);
    // The commands show while the tab is active only.
    EXPECT_TRUE(grid->aGrant->isVisible());
    grid->tlGrants->setCurrentItem(john, grid->tlcGrantsUsage->ItemIndex());
    grid->ActionTimerTimer();
    grid->aRevoke->Execute();
    EXPECT_TRUE(editor->IsModified());
    run.clear();
    ASSERT_TRUE(editor->Compile()) << asked.join('|').toStdString();
    EXPECT_TRUE(run.join('|').contains("REVOKE")) << run.join('|').toStdString();
    EXPECT_EQ(usage(), QString("0"));
    EXPECT_FALSE(editor->IsModified());
    // The grid shows what the server has now.
    editor->Pages->setCurrentWidget(editor->tsObject);
    EXPECT_FALSE(grid->aGrant->isVisible());
    editor->Pages->setCurrentWidget(editor->tsPermissions);
    bool listed = false;
    for (int i = 0; i < grid->tlGrants->Count(); ++i)
        listed |= grid->tlGrants->Items(i)->Texts(0) == QLatin1String("JOHN");
    EXPECT_FALSE(listed);
}
