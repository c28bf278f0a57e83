/*
 * Drives the shared base of the object editors through a small generator editor that keeps its
 * names and description in memory, so no server is needed. The fixture replaces the message
 * dialogs with functions that note each question and take the reply from a queue; a test sets a
 * state, queues replies, calls the editor and compares the questions and the outcome. Settings,
 * dialogs and explorer hooks are global to the program, so they are put back after each fixture
 * test. The plain tests cover text helpers and the registration of openers and need no editor.
 */
#include "objeditors/BaseDBObjectF.h"
#include "objeditors/SmallObjectEditors.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/DBToolWindows.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "sqleditor/BaseDDLFm.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QScopeGuard>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// A generator editor in miniature: its names, its stored description and DDL.
class TTestEditor : public TfmBaseDBObject {
public:
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 38; }
    QString GetKindCaption() const override { return QStringLiteral("Generator"); }
    QString GetDDLText() const override { return "CREATE GENERATOR " + GetObjectName() + ";"; }
    QString GetStoredDescription() override { return Stored; }
    bool ApplyDescription(const QString& text) override
    {
        Stored = text;
        return true;
    }
    void LoadObjectState() override
    {
        ++Loads;
        edName->setText(GetObjectName());
        SetModifiedState(true); // ignored while the tab loads
    }
    bool Compile() override
    {
        // The count lets a test prove that a Yes to the save question ended in a compile.
        ++Compiles;
        SetModifiedState(false);
        return true;
    }
    // Plays the part of the database's contents: FindObjectInDatabase looks here, and a test makes
    // an object vanish by taking its name out.
    QSet<QString> Names{"G_ONE", "G_TWO"};
    QString Stored;
    int Loads = 0;
    int Compiles = 0;

protected:
    bool FindObjectInDatabase(const QString& name) override { return Names.contains(name); }
};

class ObjectEditorBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings may already exist when several tests share a program, so they are made only if
        // absent, and ownSettings remembers whether TearDown has to free them.
        if (!GetAppSettings()) {
            CreateAppSettings();
            ownSettings = true;
        }
        // Points into the live settings, so a test sees at once when the editor writes the check
        // box back. It is set to true to have the questions asked whatever the settings held
        // before.
        saveObject = &GetAppSettings()->GetConfirmations()->SaveObject;
        savedSaveObject = *saveObject;
        *saveObject = true;
        database = std::make_unique<TManagerDatabase>();
        database->SetAlias("Employee");
        saved = ObjectEditorDialogs();
        // A question nobody expected finds the queue empty and gets Cancel, which keeps the window
        // open, and its text stays in asked where a comparison shows it.
        ObjectEditorDialogs().YesNoCancel = [this](const QString& text) {
            asked.append(text);
            return answers.isEmpty() ? int(QMessageBox::Cancel) : answers.takeFirst();
        };
        ObjectEditorDialogs().YesNo = [this](const QString& text) {
            asked.append(text);
            return !answers.isEmpty() && answers.takeFirst() == QMessageBox::Yes;
        };
        // The check box is set apart from the button: tickCheck as true imitates a user who ticks
        // it before answering.
        ObjectEditorDialogs().YesNoCancelWithCheck = [this](const QString& text, const QString&, bool& checked) {
            asked.append(text);
            checked = tickCheck;
            return answers.isEmpty() ? int(QMessageBox::Cancel) : answers.takeFirst();
        };
        ObjectEditorDialogs().Error = [this](const QString& text) { asked.append("error:" + text); };
        editor = std::make_unique<TTestEditor>();
        // Called once the object is complete, so virtual calls made from it reach the overrides of
        // TTestEditor, which calls from the base constructor would not.
        editor->AfterConstruction();
        editor->SetSkipConnectCheck(true);
    }
    void TearDown() override
    {
        // The editor goes first, while the replaced dialogs and the database it was opened on
        // still exist.
        editor.reset();
        ObjectEditorDialogs() = saved;
        // Hooks set by a test hold references to its local variables, which are gone by now, so
        // they must not stay installed.
        ObjectEditorExplorerHooks() = {};
        *saveObject = savedSaveObject;
        // Comes last because saveObject points into these settings.
        if (ownSettings)
            FreeAppSettings();
    }

    std::unique_ptr<TManagerDatabase> database;
    std::unique_ptr<TTestEditor> editor;
    TObjectEditorDialogs saved;
    QStringList asked;
    QList<int> answers;
    bool tickCheck = false;
    bool* saveObject = nullptr;
    bool savedSaveObject = true;
    bool ownSettings = false;
};

} // namespace

TEST(ObjectEditorTexts, DescriptionsFileNamesAndOwnerOrder)
{
    // A lone LF gains its CR and a CR LF stays as it is, so the CR LF and LF before d become two
    // full breaks.
    EXPECT_EQ(NormalizeDescriptionLineBreaks("a\nb\r\nc\r\n\nd"), QString("a\r\nb\r\nc\r\n\r\nd"));
    const QString longName(300, QLatin1Char('A'));
    const QString ddl = ProposedDDLFileName(longName, "DDL");
    // The name is cut, not the suffix: 194 letters, then a space and _DDL with 5 characters
    // together, make 199.
    EXPECT_EQ(ddl.size(), 199);
    EXPECT_EQ(ddl, QString(194, QLatin1Char('A')) + " _DDL");
    EXPECT_EQ(ProposedDDLFileName("PKG.PROC", "DDL"), QString("PKG_PROC_DDL"));
    EXPECT_EQ(ProposedDescriptionFileName("PKG.PROC", "Description"), QString("PKG_PROC_description"));

    struct TCase {
        QStringList Owners;
        QString Owner;
        bool CaseSensitive;
        int Index;
    };
    // The index is where the owner goes in. BETA falls between ALPHA and GAMMA, so 1; ZETA belongs
    // after both, so 2. With case counted ABC comes before Abc, because B sorts before b; without
    // it ABC still comes before abd.
    const QList<TCase> cases = {
        {{"ALPHA", "GAMMA"}, "BETA", true, 1},
        {{"ALPHA", "GAMMA"}, "ZETA", true, 2},
        // Ordinal: lower-case letters sort after upper-case ones.
        {{"Abc", "ABD"}, "abc", true, 2},
        {{"Abc", "abd"}, "ABC", true, 0},
        {{"abd", "XYZ"}, "ABC", false, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(OwnerInsertIndex(c.Owners, c.Owner, c.CaseSensitive), c.Index)
            << c.Owner.toStdString();
}

// One kind's openers: both slots answer through them, the reopen hook sends the kind's group
// to the editing one and other groups to the hook before; removal takes both slots back.
TEST(ObjectOpeners, BothSlotsAndTheGroupsReopenHook)
{
    // Static, since the opener functions below capture nothing and could not reach an ordinary
    // local. It outlives the test, so it is cleared for a repeated run.
    static QStringList calls;
    calls.clear();
    QStringList earlier;
    auto& hook = DBToolWindowHooks().EditObject;
    const auto saved = hook;
    // Declared after earlier, so the hook that refers to earlier is replaced before that list is
    // destroyed.
    const auto restore = qScopeGuard([saved] { DBToolWindowHooks().EditObject = saved; });
    // Must be in place before InstallObjectOpeners, which keeps the hook it finds for the groups
    // it does not handle.
    hook = [&earlier](int32_t group, const QString& name, TMetaDatabase*) {
        earlier << QStringLiteral("%1 %2").arg(group).arg(name);
    };
    InstallObjectOpeners(
        creators::kEditPackage, creators::kNewPackage, ogPackages,
        [](const QString& name, TMetaDatabase*) -> TfmDBObject* {
            calls << "edit " + name;
            return nullptr;
        },
        [](TMetaDatabase*) -> TfmDBObject* {
            calls << "new";
            return nullptr;
        });
    TObjectRequest edit;
    edit.Name = QStringLiteral("P_ONE");
    // Set to true beforehand, so the false afterwards proves that the call cleared it. The opener
    // gives back no window and still the call returns true: the result tells that a creator was
    // found.
    edit.Changed = true;
    EXPECT_TRUE(CallCreator(creators::kEditPackage, edit));
    EXPECT_FALSE(edit.Changed);
    TObjectRequest create;
    EXPECT_TRUE(CallCreator(creators::kNewPackage, create));
    DBToolWindowHooks().EditObject(ogPackages, QStringLiteral("P_TWO"), nullptr);
    DBToolWindowHooks().EditObject(ogDomains, QStringLiteral("D_ONE"), nullptr);
    EXPECT_EQ(calls, QStringList({"edit P_ONE", "new", "edit P_TWO"}));
    EXPECT_EQ(earlier, QStringList({QStringLiteral("%1 D_ONE").arg(ogDomains)}));
    RemoveObjectOpeners(creators::kEditPackage, creators::kNewPackage);
    EXPECT_FALSE(HasFormCreator(creators::kEditPackage));
    EXPECT_FALSE(HasFormCreator(creators::kNewPackage));
}

// The close question follows the SaveObject confirmation and writes its check box back;
// a new, unchanged window closes without a question, a changed one asks "Save changes?".
TEST_F(ObjectEditorBase, CloseQuestionsFollowTheConfirmationSetting)
{
    ASSERT_TRUE(editor->OpenObject("G_ONE", database.get()));
    EXPECT_EQ(editor->windowTitle(), QString("Generator - [G_ONE]"));
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(editor->Loads, 1);
    EXPECT_TRUE(editor->CloseQuery());
    EXPECT_TRUE(asked.isEmpty());

    editor->SetModifiedState(true);
    answers = {QMessageBox::Cancel};
    EXPECT_FALSE(editor->CloseQuery());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QString("Generator [G_ONE] - [Employee] has been changed. Save changes?"));

    // Cancel left the object changed, so the question comes again without a new change.
    answers = {QMessageBox::Yes};
    tickCheck = true;
    EXPECT_TRUE(editor->CloseQuery());
    EXPECT_EQ(editor->Compiles, 1);
    EXPECT_FALSE(*saveObject);

    // With the setting off nothing is asked.
    asked.clear();
    editor->SetModifiedState(true);
    EXPECT_TRUE(editor->CloseQuery());
    EXPECT_TRUE(asked.isEmpty());

    *saveObject = true;
    TTestEditor fresh;
    fresh.AfterConstruction();
    fresh.SetSkipConnectCheck(true);
    fresh.NewObject("G_NEW", database.get());
    EXPECT_EQ(fresh.windowTitle(), QString("New Generator"));
    EXPECT_TRUE(fresh.CloseQuery());
    EXPECT_TRUE(asked.isEmpty());
    fresh.SetModifiedState(true);
    answers = {QMessageBox::No};
    EXPECT_TRUE(fresh.CloseQuery());
    // A new object has no name to show: the question names its window.
    EXPECT_EQ(asked, QStringList({"New Generator: Save changes?"}));
}

// The database's alias ends the caption of a separate window, and of an MDI child only
// when "DBAliasInCaptionWhenMDI" asks for it.
TEST_F(ObjectEditorBase, TheCaptionNamesTheDatabaseAsTheSettingsSay)
{
    TBaseWindows* windows = GetAppSettings()->GetWindows();
    TIBToolOptions* tools = GetAppSettings()->GetToolOptions();
    const bool mdi = windows->MDIStyle;
    const bool alias = tools->DBAliasInCaptionWhenMDI;
    // The values belong to the shared settings; the guard puts them back even if an ASSERT leaves
    // the test early.
    const auto restore = qScopeGuard([&] {
        windows->MDIStyle = mdi;
        tools->DBAliasInCaptionWhenMDI = alias;
    });
    struct Case {
        bool mdi;
        bool aliasWhenMdi;
        const char* caption;
    } cases[] = {
        {true, false, "Generator - [G_ONE]"},
        {true, true, "Generator - [G_ONE] - [Employee]"},
        {false, false, "Generator - [G_ONE] - [Employee]"},
        {false, true, "Generator - [G_ONE] - [Employee]"},
    };
    ASSERT_TRUE(editor->OpenObject("G_ONE", database.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MDI " << c.mdi << " alias " << c.aliasWhenMdi);
        windows->MDIStyle = c.mdi;
        tools->DBAliasInCaptionWhenMDI = c.aliasWhenMdi;
        // The caption is worked out again from the settings on this call, so the object stays open
        // through the four cases.
        editor->UpdateCaption();
        EXPECT_EQ(editor->windowTitle(), QString::fromLatin1(c.caption));
    }
}

// Leaving a changed object: No on the Object tab asks to discard, and No there keeps the
// window on the object; a drop from the explorer asks its own question.
TEST_F(ObjectEditorBase, LeavingAChangedObjectAsksToSaveOrDiscard)
{
    ASSERT_TRUE(editor->OpenObject("G_ONE", database.get()));
    editor->SetModifiedState(true);
    // The first No refuses to save, the second refuses to discard, so false means stay on the
    // object.
    answers = {QMessageBox::No, QMessageBox::No};
    EXPECT_FALSE(editor->QuerySaveChanges(false));
    EXPECT_EQ(asked, QStringList({"Generator 'G_ONE' has been changed. Do you wish to save it right now?",
                                  "Discard changes?"}));
    EXPECT_TRUE(editor->GetModifiedState());
    answers = {QMessageBox::No, QMessageBox::Yes};
    EXPECT_TRUE(editor->QuerySaveChanges(false));
    EXPECT_FALSE(editor->GetModifiedState());

    asked.clear();
    editor->SetModifiedState(true);
    // With this set, CloseQuery asks about the drop in place of the save. A No also clears it, so
    // a later close is an ordinary one again.
    editor->SetDropClosing(true);
    answers = {QMessageBox::No};
    EXPECT_FALSE(editor->CloseQuery());
    EXPECT_FALSE(editor->DropClosing());
    EXPECT_EQ(asked, QStringList({"The object 'G_ONE' is being modified! Drop the object nevertheless?"}));

    // The object went from outside: switching to another name that is gone reports it;
    // losing the name closes the window.
    asked.clear();
    editor->SetModifiedState(false);
    editor->Names.remove("G_ONE");
    // G_GONE was never in Names, so the switch fails and the editor keeps the name it had.
    editor->SetObjectName("G_GONE");
    EXPECT_EQ(editor->GetObjectName(), QString("G_ONE"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("error:Generator 'G_GONE' not found in current database."));
    editor->SetObjectName(QString());
    EXPECT_TRUE(editor->ClosePosted());
}

// The tabs: the description shown with CR LF, saved on its own; the DDL tab shows the
// object's text; the Dependencies tab waits for its creator; a save that renamed the
// object moves the explorer node.
TEST_F(ObjectEditorBase, TabsShowTheDescriptionAndDDLAndTheExplorerFollowsARename)
{
    editor->Stored = "first\nsecond";
    ASSERT_TRUE(editor->OpenObject("G_ONE", database.get()));
    EXPECT_FALSE(editor->Pages->isTabVisible(1));
    editor->Pages->setCurrentWidget(editor->tsDescription);
    EXPECT_EQ(editor->DescriptionText(), QString("first\r\nsecond"));
    // The text shown has CR LF where Stored has LF, and this difference alone does not count as a
    // change.
    EXPECT_TRUE(editor->IsDescriptionSaved());
    editor->SetDescriptionText("changed");
    EXPECT_FALSE(editor->IsDescriptionSaved());
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(editor->SaveDescription(true));
    EXPECT_EQ(editor->Stored, QString("changed"));
    EXPECT_TRUE(editor->IsDescriptionSaved());

    editor->Pages->setCurrentWidget(editor->tsDDL);
    ASSERT_NE(editor->DDLFrame(), nullptr);
    EXPECT_EQ(editor->DDLFrame()->GetText(), QString("CREATE GENERATOR G_ONE;"));

    QStringList explorer;
    TObjectEditorExplorerHooks& hooks = ObjectEditorExplorerHooks();
    // All four hooks write to one list, so the order is checked too, and a refresh would show up
    // as an extra entry.
    hooks.AddObjectNode = [&](const QString& name, int32_t, TMetaDatabase*) { explorer << "add " + name; };
    hooks.RemoveObjectNode = [&](const QString& name, int32_t, TMetaDatabase*) { explorer << "remove " + name; };
    hooks.RefreshObjectNode = [&](const QString& name, int32_t, TMetaDatabase*) { explorer << "refresh " + name; };
    hooks.NotifyObjectChanged = [&](const QString& name, int32_t kind, const QString& oldName, TMetaDatabase*,
                                    QObject*) { explorer << QString("notify %1 %2 %3").arg(name).arg(kind).arg(oldName); };
    // The rename comes first: AfterCompile is given the old name and takes the new one from the
    // editor. With both it removes the old node, adds the new one and reports the pair.
    editor->RenameObject("G_TWO");
    editor->AfterCompile("G_ONE", true);
    EXPECT_EQ(explorer, QStringList({"remove G_ONE", "add G_TWO", "notify G_TWO 38 G_ONE"}));
    EXPECT_EQ(editor->windowTitle(), QString("Generator - [G_TWO]"));
}

// The tab links: the Description and DDL tabs show their exports in the object group,
// the Object tab none; the exports go to the file the user chose (none when cancelled);
// the copy puts the description on the clipboard; Dependency Tree and Open DDL in SQL
// Editor stay disabled while their creators are missing.
TEST_F(ObjectEditorBase, TabLinksExportAndCommandsWaitingForTheirCreators)
{
    editor->Stored = "line one\nline two";
    ASSERT_TRUE(editor->OpenObject("G_ONE", database.get()));
    auto shown = [&] {
        QStringList names;
        for (TNavBarItem* item : editor->ngObject->ShownLinks())
            names << item->objectName();
        return names;
    };
    editor->Pages->setCurrentWidget(editor->tsDescription);
    EXPECT_TRUE(editor->ngObject->Visible());
    EXPECT_EQ(editor->ngObject->Caption(), QString("Description"));
    EXPECT_EQ(shown(), QStringList({"nbiSaveDescriptionToFile", "nbiCopyDescToClipboard"}));
    editor->Pages->setCurrentWidget(editor->tsDDL);
    EXPECT_EQ(editor->ngObject->Caption(), QString("DDL"));
    // The SQL editor's creator is not installed here.
    EXPECT_EQ(shown(), QStringList({"nbiSaveDDLtoFile"}));
    EXPECT_FALSE(editor->aOpenDDLinSQLEditor->isEnabled());
    EXPECT_FALSE(editor->aDepTree->isEnabled());
    editor->Pages->setCurrentWidget(editor->tsObject);
    EXPECT_FALSE(editor->ngObject->Visible());

    QTemporaryDir dir;
    QStringList proposed;
    QString answer = dir.filePath("g.sql");
    // Both locals are captured by reference, so assigning answer changes what the user picks next;
    // an empty one means cancelled.
    ObjectEditorDialogs().SaveFileName = [&](const QString& name, const QString&, const QString&) {
        proposed << name;
        return answer;
    };
    editor->SaveDDLToFileExecute();
    QFile ddl(answer);
    ASSERT_TRUE(ddl.open(QIODevice::ReadOnly));
    EXPECT_EQ(ddl.readAll(), QByteArray("CREATE GENERATOR G_ONE;"));
    editor->Pages->setCurrentWidget(editor->tsDescription);
    answer = dir.filePath("g.txt");
    editor->SaveDescriptionToFileExecute();
    QFile description(answer);
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    // The file was opened without text mode, so the CR LF is compared as the bytes on disk.
    EXPECT_EQ(description.readAll(), QByteArray("line one\r\nline two"));
    // Checked before the cancelled and failing saves below, which may propose a name again.
    EXPECT_EQ(proposed, QStringList({"G_ONE_DDL", "G_ONE_description"}));
    answer.clear();
    editor->SaveDDLToFileExecute();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // The folder does not exist, so the file cannot be opened and the failure has to come through
    // the Error dialog.
    answer = dir.filePath("missing/folder/g.sql");
    editor->SaveDDLToFileExecute();
    EXPECT_TRUE(asked.last().startsWith("error:")) << asked.join('|').toStdString();

    editor->CopyDescriptionToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QString("line one\r\nline two"));
}

namespace {

// A kind listed under owners: "OWNER.NAME" items.
class TGroupedEditor : public TTestEditor {
public:
    TGroupedEditor() : Items(nullptr, false, MetaItemClassOf<TMetaItem>()) {}
    TMetaItemsCollection* GetObjectCollection() override { return &Items; }
    bool GroupsByOwner() const override { return true; }
    QString GetItemOwnerName(TMetaObject* item) const override
    {
        // The part before the first dot is the owner: B.X belongs to B. A name without a dot would
        // be its own owner.
        return QString::fromUtf8(item->GetName()).section('.', 0, 0);
    }
    TMetaItemsCollection Items;
};

} // namespace

// Owners arrive with their items and take their place in the sorted owner list; only
// items can be chosen; a name that vanished selects the first owner's first item.
TEST_F(ObjectEditorBase, GroupedSelectorsSortOwnersAndFallBackToTheFirstItem)
{
    auto grouped = std::make_unique<TGroupedEditor>();
    grouped->AfterConstruction();
    grouped->SetSkipConnectCheck(true);
    // The owners arrive as B, A, B, C. A has to go in front of B, the second B item joins the node
    // already there, and C goes to the end.
    for (const char* name : {"B.X", "A.Y", "B.Z", "C.W"})
        grouped->Items.Add()->SetName(name);
    // Needed besides Items: the name is looked up through FindObjectInDatabase, while the selector
    // lists the collection.
    grouped->Names = {"B.X", "A.Y", "B.Z", "C.W"};
    ASSERT_TRUE(grouped->OpenObject("B.Z", database.get()));
    TcxTreeList* tree = grouped->tlcObject->Tree();
    QStringList shape;
    for (int i = 0; i < tree->Count(); ++i) {
        QStringList children;
        for (int j = 0; j < tree->Items(i)->Count(); ++j)
            children << tree->Items(i)->Items(j)->Texts(0);
        shape << tree->Items(i)->Texts(0) + ":" + children.join(',');
    }
    EXPECT_EQ(shape, QStringList({"A:A.Y", "B:B.X,B.Z", "C:C.W"}));
    EXPECT_EQ(grouped->GetSelectedObjectName(grouped->tlcObject), QString("B.Z"));
    EXPECT_FALSE(grouped->tlcObject->CanSelectNode(tree->Items(1)));
    EXPECT_EQ(grouped->ListedObjectCount(), 4);

    // B.Z leaves the collection, so the refill lists three items and selecting it fails. Filling
    // with false goes through without an exception, unlike the call with true at the end.
    grouped->Items.DeleteItem(grouped->Items.IndexOfName("B.Z", -1), false);
    grouped->FillObjectList(false);
    EXPECT_FALSE(grouped->SelectObjectInList("B.Z", false));
    grouped->HandleMissingObject();
    // The choice is A.Y, the first item of the first owner, and not B.X, the one left beside the
    // lost item.
    EXPECT_EQ(grouped->GetSelectedObjectName(grouped->tlcObject), QString("A.Y"));
    EXPECT_THROW(grouped->FillObjectList(true), ESelectObject);
}
