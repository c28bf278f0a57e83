// The DDL text frame and the insert-statement dialog over fake explorer objects: objects are
// plain QObjects whose kind, name and allowed statements sit in dynamic properties.
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/BaseInsertF.h"

#include "foundation/util/Exception.h"
#include "platform/Messages.h"
#include "shell/dialogs/BgAnimate.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/ExplorerObjectHooks.h"
#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/FakeServerKind.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Writes "<TYPE> <name>" with the alias and prefix it was given.
class TStatementKind : public test::TFakeServerKind {
public:
    QString GetKindCaption(int32_t kind) const override { return kind == 2 ? QStringLiteral("Table") : QString(); }
    // The type picks the form of the text. A select for EMPLOYEE with alias E gives "SELECT E.*
    // FROM EMPLOYEE E"; with an empty alias the name fills both places. Any type other than name
    // and select gives its number, the name and the prefix, so an execute (7) of P with prefix v_
    // gives "7 P v_".
    bool GetObjectDDLEx(QObject* object, TMetaDatabase*, QString& text, const QString& prefix, const QString& alias,
                        int32_t type) const override
    {
        const QString name = object->property("Name").toString();
        if (type == istName)
            text = name;
        else if (type == istSelect)
            text = QStringLiteral("SELECT %1.* FROM %2 %1").arg(alias.isEmpty() ? name : alias, name);
        else
            text = QStringLiteral("%1 %2 %3").arg(type).arg(name, prefix);
        return true;
    }
};

// Allowed is a bit mask with bit 1u << type set for each statement type the object offers; 0
// offers none. The parent owns the result, so tests pass the fixture's Objects and never delete
// it.
QObject* makeObject(QObject* parent, int kind, const char* name, uint32_t allowed)
{
    auto* object = new QObject(parent);
    object->setProperty("Kind", kind);
    object->setProperty("Name", QString::fromLatin1(name));
    object->setProperty("Allowed", allowed);
    return object;
}

// Connects the frames to the fake objects through global hooks, which SetUp fills and TearDown
// puts back. Kind and Factory are declared before Installer because it is given pointers to them
// and has to go first.
class TextFramesTest : public test::TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        InstallEditorKeyMapping(nullptr);
        Installer = std::make_unique<TServerKindInstaller>(&Kind, &Factory);
        TExplorerObjectHooks& hooks = ExplorerObjectHooks();
        // A property that was never set reads as 0 or an empty string, so a test sets State and
        // the error position only where it needs them.
        hooks.Describe = [](QObject* object, TExplorerObjectInfo& info) {
            info.Kind = object->property("Kind").toInt();
            info.Name = object->property("Name").toString();
            info.State = object->property("State").toInt();
            info.ErrorLine = object->property("ErrorLine").toInt();
            info.ErrorColumn = object->property("ErrorColumn").toInt();
            return true;
        };
        hooks.AllowedActions = [](QObject* object) { return object->property("Allowed").toUInt(); };
        // The DDL prefix marks text that came through this hook, as opposed to text from
        // TStatementKind: type 8 of EMPLOYEE gives "DDL8 EMPLOYEE".
        hooks.ObjectText = [](QObject* object, int32_t type) {
            return QStringLiteral("DDL%1 ").arg(type) + object->property("Name").toString();
        };
        hooks.WriteDDL = [](QObject* object, bool) {
            // Lets one object stand for a failed read: the exception's text should end up in the
            // editor.
            if (object->property("Fails").toBool())
                throw Exception(QStringLiteral("object EMPLOYEE is not defined"));
            return QStringLiteral("CREATE TABLE %1 (\n  ID INTEGER\n);\n").arg(object->property("Name").toString());
        };
        InstallTextFrameHooks();
    }
    void TearDown() override
    {
        // The hooks are global and outlive the fixture, so they are reset to empty ones to keep
        // the next test from inheriting them.
        ExplorerObjectHooks() = TExplorerObjectHooks();
        EditFrameHooks() = TEditFrameHooks();
        UnregisterFormCreator(QStringLiteral("CreateDDLFrame"));
        Installer.reset();
        TempRegistryTest::TearDown();
    }
    // Runs action on the insert dialog once it shows.
    static void OnDialog(std::function<void(TfmBaseInsert*)> action)
    {
        // Call this before the code that opens the dialog. That call blocks in the dialog's own
        // event loop, and the zero timer fires inside it. The action has to close the dialog, or
        // the blocked call never returns.
        QTimer::singleShot(0, [action] {
            auto* dialog = qobject_cast<TfmBaseInsert*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            action(dialog);
        });
    }

    TStatementKind Kind;
    test::TFakeClassFactory Factory;
    std::unique_ptr<TServerKindInstaller> Installer;
    QObject Objects;
};

// The cases share one frame and run in order, so each starts from the panel state the one before
// left. Code 3 shows the panel with its animation, 7 shows it plain and 8 hides it. Only the first
// line of the text is shown: "Done\r\nmore" becomes "Done", without the carriage return.
TEST_F(TextFramesTest, ProgressMessagesDriveTheWaitingPanel)
{
    std::unique_ptr<TBaseDDLFrame> frame(CreateForm<TBaseDDLFrame>(nullptr));
    frame->resize(400, 300);
    // The panel's isVisible() is true only while its parents are shown as well.
    frame->show();
    TWaitingFrame* panel = frame->WaitingPanel();
    struct Case {
        intptr_t Code;
        QString Text;
        bool Showing;
        const char* Shown;
    } cases[] = {
        {3, QStringLiteral("Reading table\nsecond line"), true, "Reading table"},
        {8, QString(), false, ""},
        {7, QStringLiteral("Done\r\nmore"), true, "Done"},
        {8, QString(), false, ""},
        {3, QString(), false, ""}, // no text: ignored
        {5, QStringLiteral("other"), false, ""},
    };
    for (const Case& c : cases) {
        TMessageEvent message(WM_WORKERPROGRESS, c.Code, 0, c.Text);
        // sendEvent() delivers before it returns and does not take ownership, so the message can
        // live on the stack and the panel can be checked straight away.
        QApplication::sendEvent(frame.get(), &message);
        EXPECT_EQ(panel->isVisible(), c.Showing) << c.Code;
        EXPECT_EQ(panel->IsShowing(), c.Showing && c.Code == 3) << c.Code; // the plain message has no animation
        if (c.Showing) {
            EXPECT_EQ(panel->MessageLabel()->text(), QString::fromLatin1(c.Shown)) << c.Code;
        }
    }
}

TEST_F(TextFramesTest, ShowObjectDDLMakesTheFrameOnceAndLoadsTheText)
{
    QWidget explorer;
    // Declared after its parent so that it is destroyed first and detaches itself; the other way
    // round the parent would try to delete a stack object.
    QWidget panel(&explorer);
    new QVBoxLayout(&panel);
    QObject* table = makeObject(&Objects, 2, "EMPLOYEE", 0);
    table->setProperty("State", 1);
    table->setProperty("ErrorLine", 1);
    table->setProperty("ErrorColumn", 3);
    // Passed by reference: the first call finds null and fills it, later calls reuse what it
    // points to. The panel is its parent and deletes it.
    TBaseDDLFrame* frame = nullptr;
    TBaseDDLFrame::ShowObjectDDL(frame, &explorer, &panel, true, false, table);
    ASSERT_NE(frame, nullptr);
    TBaseDDLFrame* first = frame;
    EXPECT_EQ(frame->parentWidget(), &panel);
    EXPECT_EQ(frame->GetText(), "CREATE TABLE EMPLOYEE (\n  ID INTEGER\n);\n");
    EXPECT_TRUE(frame->frmEdit()->ReadOnly());
    EXPECT_EQ(frame->frmEdit()->smmEdit()->ErrorLine(), 3);
    // Word wrap stays off when the editor's is off, whatever the caller asks.
    EXPECT_EQ(frame->frmEdit()->smmEdit()->wrapMode(), QsciScintilla::WrapNone);
    // With the editor's own wrap on, the caller's flag decides: true keeps wrapping in the next
    // call, false in the one after turns it off.
    frame->frmEdit()->smmEdit()->setWrapMode(QsciScintilla::WrapWord);
    TBaseDDLFrame::ShowObjectDDL(frame, &explorer, &panel, true, false, makeObject(&Objects, 2, "DEPT", 0));
    EXPECT_EQ(frame, first);
    EXPECT_EQ(frame->GetText(), "CREATE TABLE DEPT (\n  ID INTEGER\n);\n");
    EXPECT_NE(frame->frmEdit()->smmEdit()->wrapMode(), QsciScintilla::WrapNone);
    TBaseDDLFrame::ShowObjectDDL(frame, &explorer, &panel, false, false, table);
    EXPECT_EQ(frame->frmEdit()->smmEdit()->wrapMode(), QsciScintilla::WrapNone);

    // A failing object shows why in the editor.
    QObject* dropped = makeObject(&Objects, 2, "EMPLOYEE", 0);
    // Makes the WriteDDL hook throw. The expected text is a heading with the kind and name, then
    // the exception's message on the second line.
    dropped->setProperty("Fails", true);
    TBaseDDLFrame::ShowObjectDDL(frame, &explorer, &panel, false, false, dropped);
    EXPECT_EQ(frame->GetText(), "Can't refresh table 'EMPLOYEE'.\nobject EMPLOYEE is not defined");
    // A missing object leaves the text.
    frame->LoadObjectDDL(nullptr, false);
    // Still the message from the failed load, since a null object changes nothing.
    EXPECT_TRUE(frame->GetText().startsWith("Can't refresh"));
}

TEST_F(TextFramesTest, DropTextWithoutTheDialog)
{
    struct Case {
        int Kind;
        uint32_t Allowed;
        const char* Text;
    } cases[] = {
        {2, 1u << istName, "EMPLOYEE"}, // only the name: inserted at once
        {2, 0, ""},                     // nothing allowed: nothing inserted
        {-1, 1u << istName, ""},        // no object kind
    };
    for (const Case& c : cases) {
        // No OnDialog() is queued here, so a dialog that did open would block the test. The last
        // case allows the name and still gives an empty text, because the kind is checked as well.
        QObject* object = makeObject(&Objects, c.Kind, "EMPLOYEE", c.Allowed);
        EXPECT_EQ(TfmBaseInsert::GetDropText(object, nullptr), QString::fromLatin1(c.Text)) << c.Allowed;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(TextFramesTest, InsertDialogRegeneratesAndHandsBackItsText)
{
    // Three allowed bits should give three rows in the statement list, with the name focused
    // first.
    QObject* table = makeObject(&Objects, 2, "EMPLOYEE", (1u << istName) | (1u << istSelect) | (1u << istCreate));
    OnDialog([](TfmBaseInsert* dialog) {
        QStringList captions;
        for (int i = 0; i < dialog->tlStatement->topLevelItemCount(); ++i)
            captions << dialog->tlStatement->topLevelItem(i)->text(0);
        EXPECT_EQ(captions, (QStringList{"Name", "SELECT", "CREATE"}));
        EXPECT_EQ(dialog->FocusedType(), istName);
        EXPECT_EQ(dialog->EditFrame->GetText(), "EMPLOYEE");
        EXPECT_TRUE(dialog->edAlias->isEnabled());
        // The text for create comes from the ObjectText hook, while name and select come from
        // GetObjectDDLEx().
        dialog->SetFocusedType(istCreate);
        EXPECT_EQ(dialog->EditFrame->GetText(), "DDL8 EMPLOYEE");
        dialog->SetFocusedType(istSelect);
        // Typing an alias rebuilds the text at once, with no need to focus the statement again.
        dialog->edAlias->setText(QStringLiteral("E"));
        EXPECT_EQ(dialog->EditFrame->GetText(), "SELECT E.* FROM EMPLOYEE E");
        dialog->buOK->click();
    });
    EXPECT_EQ(TfmBaseInsert::GetDropText(table, nullptr), "SELECT E.* FROM EMPLOYEE E");

    // Cancel gives an empty string, the same result as an object with nothing to insert.
    OnDialog([](TfmBaseInsert* dialog) { dialog->buCancel->click(); });
    EXPECT_EQ(TfmBaseInsert::GetDropText(table, nullptr), QString());

    // A procedure: no alias, a prefix.
    QObject* procedure = makeObject(&Objects, 26, "P", (1u << istExecute) | (1u << istName));
    OnDialog([](TfmBaseInsert* dialog) {
        EXPECT_FALSE(dialog->edAlias->isEnabled());
        EXPECT_TRUE(dialog->edPrefix->isEnabled());
        // The prefix is entered before the type changes, so the execute text is built with it: "7
        // P v_".
        dialog->edPrefix->setText(QStringLiteral("v_"));
        dialog->SetFocusedType(istExecute);
        // Return in the statement list accepts the dialog just as the OK button does.
        QTest::keyClick(dialog->tlStatement, Qt::Key_Return);
    });
    EXPECT_EQ(TfmBaseInsert::GetDropText(procedure, nullptr), "7 P v_");
}

TEST_F(TextFramesTest, DropOnAFrameGoesThroughTheDialog)
{
    std::unique_ptr<TEditFrame> frame(CreateForm<TEditFrame>(nullptr));
    frame->SetText(QStringLiteral("select * from "));
    frame->smmEdit()->SetCaretPos(QPoint(14, 0));
    // With only the name allowed there is nothing to choose, so the text goes in without a dialog
    // to answer.
    frame->InsertExplorerObject(makeObject(&Objects, 2, "EMPLOYEE", 1u << istName));
    EXPECT_EQ(frame->GetText(), "select * from EMPLOYEE");
}

} // namespace
