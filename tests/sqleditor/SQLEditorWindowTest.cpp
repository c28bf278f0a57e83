#include "sqleditor/BaseSQLEditorF.h"

#include "foundation/util/Classes.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/servers/ServersTestSupport.h"
#include "widgets/core/Actions.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/Splitter.h"
#include "widgets/pages/PageControl.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

class SQLEditorWindowTest : public harlock::test::ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        TfmBaseSQLEditor::ResultsFrameCreator() = [](TfmBaseSQLEditor*, QWidget* parent,
                                                     TMetaDatabase*) {
            auto* w = new QWidget(parent);
            w->setObjectName(QStringLiteral("ResultsStandIn"));
            return w;
        };
    }
    void TearDown() override
    {
        TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
        delete Editor;
        ServersTest::TearDown();
    }
    TfmBaseSQLEditor* Open(bool separate = false, TMetaDatabase* db = nullptr)
    {
        Editor = CreateForm<TfmBaseSQLEditor>();
        Editor->SetOpenedAsNew(separate);
        Editor->SetSkipConnectCheck(true);
        Editor->OnAsk = [this](const QString& message, int) {
            Questions << message;
            return Answer;
        };
        Editor->OnShowError = [this](const QString& message) { Questions << message; };
        Editor->resize(800, 600);
        if (db)
            Editor->SetDatabase(db);
        Editor->SetOpenedAsNew(false);
        Editor->show();
        QApplication::processEvents();
        return Editor;
    }
    QStringList Tabs() const
    {
        QStringList out;
        for (int i = 0; i < Editor->Queries()->Count(); ++i)
            out << Editor->Queries()->Items(i)->Name;
        return out;
    }

    TfmBaseSQLEditor* Editor = nullptr;
    QStringList Questions;
    int Answer = mrYes;
};

} // namespace

TEST_F(SQLEditorWindowTest, ResultsHeightFollowsThePerMilleValue)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("results");
    Settings()->GetTools()->GetSQLEditor()->QueryResultsOnSameTab = true;
    Open(false, db.get());
    ASSERT_NE(Editor->ResultsFrame(), nullptr);
    Editor->ShowResultsPane();
    struct TCase {
        int PerMille;
        double Share;
    } cases[] = {{950, 0.9}, {100, 0.2}, {500, 0.5}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.PerMille);
        Editor->SetResultsPerMille(c.PerMille);
        Editor->ApplyResultsHeight();
        QApplication::processEvents();
        const int room = Editor->tsEdit->height() - Editor->spResults->height();
        EXPECT_NEAR(double(Editor->paResults->height()) / room, c.Share, 0.01);
    }
    // Off the Edit page the grid gets its own page's tab.
    Editor->ApplyResultsOnSameTab(false);
    EXPECT_EQ(Editor->ResultsFrame()->parentWidget(), Editor->tsResults);
    EXPECT_TRUE(Editor->tsResults->TabVisible());
    EXPECT_TRUE(Editor->paResults->isHidden());
    Editor->ApplyResultsOnSameTab(true);
    EXPECT_EQ(Editor->ResultsFrame()->parentWidget(), Editor->paResults);
    EXPECT_FALSE(Editor->tsResults->TabVisible());
    Editor->SetDatabase(nullptr);
}

TEST_F(SQLEditorWindowTest, DiagramSplittersKeepTheCollapsedBit)
{
    Open();
    Editor->Pages->SetActivePage(Editor->tsDiagram);
    QApplication::processEvents();
    Editor->RestoreDiagramSplitters(32768 + 150, 120);
    EXPECT_FALSE(Editor->spHorDiagram->IsOpened());
    EXPECT_EQ(Editor->spHorDiagram->OpenSize(), 150);
    EXPECT_EQ(Editor->DiagramPanelWidthValue(), 32768 + 150);
    EXPECT_TRUE(Editor->spVertDiagram->IsOpened());
    Editor->spHorDiagram->OpenSplitter();
    QApplication::processEvents();
    EXPECT_EQ(Editor->DiagramPanelWidthValue(), 150);
    // A stored width beyond the page becomes a third of it.
    Editor->RestoreDiagramSplitters(100000 & ~32768, 120);
    EXPECT_EQ(Editor->spHorDiagram->OpenSize(), Editor->tsDiagram->width() / 3);
}

TEST_F(SQLEditorWindowTest, DeleteShortcutOnlyOnTheEditPage)
{
    Open();
    const QKeySequence ctrlDel(Qt::CTRL | Qt::Key_Delete);
    EXPECT_EQ(Editor->aDeleteQuery->shortcut(), ctrlDel);
    Editor->Pages->SetActivePage(Editor->tsLogs);
    EXPECT_TRUE(Editor->aDeleteQuery->shortcut().isEmpty());
    Editor->Pages->SetActivePage(Editor->tsEdit);
    EXPECT_EQ(Editor->aDeleteQuery->shortcut(), ctrlDel);
}

TEST_F(SQLEditorWindowTest, TabsAddRemoveMoveAndRename)
{
    Open();
    EXPECT_EQ(Tabs(), QStringList({"&1"}));
    // Removing the only tab leaves a fresh "&1".
    Editor->frmEdit->SetText(QStringLiteral("select 1"));
    Editor->DeleteTab(0);
    EXPECT_EQ(Tabs(), QStringList({"&1"}));
    EXPECT_EQ(Editor->frmEdit->GetText(), QString());

    Editor->frmEdit->SetText(QStringLiteral("first"));
    for (int i = 0; i < 3; ++i)
        Editor->aNewQuery->trigger();
    EXPECT_EQ(Tabs(), QStringList({"&1", "&2", "&3", "&4"}));
    EXPECT_EQ(Editor->tcHistory->count(), 4);
    EXPECT_EQ(Editor->Queries()->Items(0)->SQL, "first");
    Editor->frmEdit->SetText(QStringLiteral("fourth"));

    // Moving tab 4 to 1 shifts the others and marks the window's order.
    Editor->MoveTab(3, 0);
    EXPECT_EQ(Tabs(), QStringList({"&4", "&1", "&2", "&3"}));
    EXPECT_TRUE(Editor->Queries()->Reordered);
    EXPECT_EQ(Editor->ActiveTab(), 0);
    EXPECT_EQ(Editor->frmEdit->GetText(), "fourth");
    Editor->SelectTab(1);
    EXPECT_EQ(Editor->frmEdit->GetText(), "first");
    // Undo stays within the tab.
    Editor->frmEdit->smmEdit()->undo();
    EXPECT_EQ(Editor->frmEdit->GetText(), "first");

    // Renaming onto another tab's name asks; No keeps the old name.
    Answer = mrNo;
    Editor->RenameQuery(QStringLiteral("2"));
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.value(0),
              "A query with name '2' already exists. Use this name nevertheless?");
    EXPECT_EQ(Editor->tcHistory->tabText(1), "&1");
    Answer = mrYes;
    Editor->RenameQuery(QStringLiteral("2"));
    EXPECT_EQ(Editor->tcHistory->tabText(1), "2");
    EXPECT_EQ(Editor->Queries()->Items(1)->Name, "2");

    // The same name and image add nothing.
    Editor->AddQueryTab(QStringLiteral("x"), QStringLiteral("Named"), -1);
    Editor->AddQueryTab(QStringLiteral("y"), QStringLiteral("Named"), -1);
    EXPECT_EQ(Editor->tcHistory->count(), 5);
    EXPECT_EQ(Editor->frmEdit->GetText(), "x");

    // Ctrl+Alt+PageUp goes to the first tab.
    Editor->SwitchTab(2);
    EXPECT_EQ(Editor->ActiveTab(), 0);
    Editor->SwitchTab(1);
    EXPECT_EQ(Editor->ActiveTab(), 0);
}

TEST_F(SQLEditorWindowTest, SeparateWindowLeavesTheStoreAloneAndAsksOnClosing)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("separate");
    {
        TEditorQueries stored(nullptr);
        stored.Add(QStringLiteral("stored text"));
        QString error;
        stored.Save(db.get(), true, error, true);
    }
    const QString key = QueryStoreKeys(db.get(), false).Current;
    Open(true, db.get());
    EXPECT_EQ(Editor->Queries()->Count(), 1);
    EXPECT_EQ(Editor->frmEdit->GetText(), QString());

    Editor->frmEdit->SetText(QStringLiteral("changed"));
    Editor->frmEdit->SetModified(true);
    Answer = mrCancel;
    EXPECT_FALSE(Editor->FormCloseQuery());
    EXPECT_EQ(Questions.value(0), "Save changes?");
    Answer = mrNo;
    EXPECT_TRUE(Editor->FormCloseQuery());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.GetValueNames().size(), 1);
    EXPECT_EQ(reg.ReadMultiSz(reg.GetValueNames().value(0)), QStringList({"stored text"}));

    // An ordinary window loads them.
    delete Editor;
    Editor = nullptr;
    Open(false, db.get());
    EXPECT_EQ(Editor->frmEdit->GetText(), "stored text");
    Editor->SetDatabase(nullptr);
}

TEST_F(SQLEditorWindowTest, RunMessagesReachTheRunner)
{
    Open();
    EXPECT_FALSE(Editor->aRunQuery->isEnabled());
    QList<bool> runs;
    Editor->OnRunQuery = [&](TfmBaseSQLEditor*, bool selectedOnly) { runs << selectedOnly; };
    for (intptr_t code : {1, 2})
        QCoreApplication::postEvent(Editor, new TMessageEvent(WM_SQLEDITORRUN, code));
    QCoreApplication::sendPostedEvents(Editor);
    EXPECT_EQ(runs, QList<bool>({true, false}));

    TMessageEvent notice(WM_DATABASESWITCHED, 1, 0, QStringLiteral("logged line"));
    QCoreApplication::sendEvent(Editor, &notice);
    EXPECT_TRUE(Editor->frmLog->GetText().contains("logged line"));
}

TEST_F(SQLEditorWindowTest, RestoringWithNothingStoredKeepsTheTabs)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("empty");
    // Restoring is offered while queries are not kept automatically.
    Settings()->GetTools()->GetSQLEditor()->SQLEditorKeepContents = false;
    Open(false, db.get());
    QStringList informed;
    Editor->OnInform = [&](const QString& text, const QString&) { informed << text; };
    Editor->frmEdit->SetText(QStringLiteral("kept"));
    Editor->aNewQuery->trigger();
    Editor->LoadQueries(true);
    EXPECT_EQ(informed, QStringList({"There are no queries saved on the previous session for "
                                     "'empty' database."}));
    EXPECT_EQ(Tabs(), QStringList({"&1", "&2"}));
    EXPECT_EQ(Editor->tcHistory->count(), 2);
    EXPECT_EQ(Editor->Queries()->Items(0)->SQL, "kept");
    Editor->SetDatabase(nullptr);
}

TEST_F(SQLEditorWindowTest, ClosingOffersTheStoreForAllDatabasesOnce)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("seed");
    Open(false, db.get());
    Editor->frmEdit->SetText(QStringLiteral("select 'seed'"));
    Settings()->GetTools()->GetSQLEditor()->SameQueriesForAllDb = true;
    const QString shared = QueryStoreKeys(db.get(), true).Current;

    struct TCase {
        int Answer;
        bool Closes;
        bool SharedWritten;
    } cases[] = {{mrCancel, false, false}, {mrYes, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer);
        Questions.clear();
        Answer = c.Answer;
        EXPECT_EQ(Editor->FormCloseQuery(), c.Closes);
        EXPECT_EQ(Questions.value(0), "Copy current queries to query repository for all databases?");
        TRegistry reg;
        EXPECT_EQ(reg.KeyExists(shared), c.SharedWritten);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(shared));
    EXPECT_EQ(reg.ReadMultiSz(reg.GetValueNames().value(0)), QStringList({"select 'seed'"}));

    // No leaves a mark, so the question does not come again.
    reg.DeleteKey(shared);
    Answer = mrNo;
    Questions.clear();
    Editor->FormCloseQuery();
    EXPECT_EQ(Questions.size(), 1);
    Questions.clear();
    EXPECT_TRUE(Editor->FormCloseQuery());
    EXPECT_TRUE(Questions.isEmpty());
    Editor->SetDatabase(nullptr);
}
