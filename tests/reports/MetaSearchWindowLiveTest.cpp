// The Search in Metadata window over a scratch database, with its real worker.

#include "reports/search/IBMetaSearchF.h"
#include "reports/search/SearchMetadataThread.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/servers/ServersTestSupport.h"
#include "tests/support/TcpProxy.h"

#include "metamodel/servers/NodeKinds.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/FindTextF.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "shell/BaseDBDependF.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/dialogs/WaitingFm.h"
#include "widgets/treelist/TreeList.h"
#include "settings/BaseOptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace harlock;
using harlock::test::TScratchDatabase;

namespace {

// The word zebra is placed to tell the search options apart: P_ONE has it twice on separate lines,
// P_TWO only inside zebras, the trigger with a capital Z, and the check constraint inside its
// condition. REFS does not contain it, and giraffe, which the tests also look for, occurs nowhere.
const char* const Schema[] = {
    "create table REFS (ID integer not null primary key)",
    "create table ORDERS (ID integer not null primary key, CODE varchar(10), "
    "constraint CHK_ORDERS check (CODE <> 'zebra'))",
    "create procedure P_ONE returns (X varchar(40)) as\nbegin\n  X = 'zebra';\n  X = 'a zebra';\n  suspend;\nend",
    "create procedure P_TWO returns (X varchar(20)) as begin X = 'zebras'; suspend; end",
    "create trigger TR_ORDERS for ORDERS before insert as begin new.CODE = 'Zebra'; end",
};

// Search fills in the shared find request, opens the window and waits for its worker; the tests
// then read the result tree and the DDL editor.
struct MetaSearchWindow : harlock::test::ServersTest {
    TScratchDatabase scratch;
    // A QPointer turns null when the window is destroyed, so TearDown and the tests can each
    // delete it without doing so twice.
    QPointer<TfmIBMetaSearch> window;

    void SetUp() override
    {
        ServersTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        // MetaSearchWin is the name that returns in the window title and as the root of the result
        // tree.
        ASSERT_TRUE(scratch.Create(QStringLiteral("metasearchwin"), "MetaSearchWin", Schema));
    }
    void TearDown() override
    {
        if (window) {
            window->close();
            delete window.data();
        }
        // Events still queued are handled before the base class tears down its part.
        QCoreApplication::processEvents();
        ServersTest::TearDown();
    }
    // The find request as the find dialog leaves it, then the window's search to its end.
    TfmIBMetaSearch* Search(const char* text, uint8_t options = 0, bool backward = false)
    {
        // FindInfo() and MetaSearchOptions() are shared between the tests and keep their values,
        // so each field is set anew on every call and nothing carries over from an earlier search.
        FindInfo().FindText = QString::fromUtf8(text);
        FindInfo().Options = options;
        FindInfo().Backward = backward ? 1 : 0;
        MetaSearchOptions().Database = scratch.Db.get();
        window = ShowMetaSearch();
        Settle();
        return window;
    }
    // Handles events until the window reports the end, for 30 seconds at most. Running out of time
    // is no failure in itself; the caller's checks show it. A window that is gone ends the loop
    // too. The last round handles what was queued along with the finish.
    void Settle()
    {
        QElapsedTimer waited;
        waited.start();
        while (window && !window->Finished() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }
    // Finds a kind below the root by its caption without the count, so Procedures matches both
    // "Procedures" and "Procedures (2)". Returns null for an empty tree or an unknown kind.
    TcxTreeListNode* Group(const QString& caption)
    {
        TcxTreeListNode* root = window->tlResults->Count() ? window->tlResults->Items(0) : nullptr;
        for (int i = 0; root && i < root->Count(); ++i)
            if (root->Items(i)->Texts(0).section(QStringLiteral(" ("), 0, 0) == caption)
                return root->Items(i);
        return nullptr;
    }
    // Captions of the direct children only; a null node gives an empty list.
    static QStringList Children(TcxTreeListNode* node)
    {
        QStringList texts;
        for (int i = 0; node && i < node->Count(); ++i)
            texts << node->Items(i)->Texts(0);
        return texts;
    }
    QString Selected() const { return window->frmDDL->frmEdit()->smmEdit()->SelText(); }
};

} // namespace

// Follows one search through the whole window: captions and counts, the steps of GoToNextMatch
// within an object, on to the next object and around the end of the tree, and the opening of
// objects.
TEST_F(MetaSearchWindow, HitsAreListedByKindWithCountsAndNextMatchStepsThroughTheOccurrences)
{
    ASSERT_NE(Search("zebra"), nullptr);
    EXPECT_TRUE(window->FoundAny());
    EXPECT_EQ(window->StatusText(), QStringLiteral("Process completed successfully!"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("[zebra] - [MetaSearchWin]")))
        << window->windowTitle().toStdString();
    ASSERT_EQ(window->tlResults->Count(), 1);
    EXPECT_EQ(window->tlResults->Items(0)->Texts(0), QStringLiteral("MetaSearchWin"));
    // The kinds in the server's order, the found ones with their counts.
    TcxTreeListNode* root = window->tlResults->Items(0);
    ASSERT_GT(root->Count(), 4);
    // Nothing matches among the domains, yet the kind is listed, with its bare caption and no
    // count.
    EXPECT_EQ(root->Items(0)->Texts(0), QStringLiteral("Domains"));
    EXPECT_EQ(root->Items(1)->Texts(0), QStringLiteral("Tables"));
    TcxTreeListNode* procedures = Group(QStringLiteral("Procedures"));
    ASSERT_NE(procedures, nullptr);
    EXPECT_EQ(procedures->Texts(0), QStringLiteral("Procedures (2)"));
    EXPECT_EQ(Children(procedures).mid(0, 2), QStringList({"P_ONE", "P_TWO"}));
    ASSERT_NE(Group(QStringLiteral("Checks")), nullptr);
    // A check is shown together with its table, since that is the object a double click opens.
    EXPECT_EQ(Children(Group(QStringLiteral("Checks"))), QStringList({"CHK_ORDERS on ORDERS"}));

    // Next match from nothing focused: the first object's first occurrence, selected in the DDL.
    window->tlResults->SetFocusedNode(nullptr);
    window->GoToNextMatch();
    ASSERT_NE(window->ShownNode(), nullptr);
    TcxTreeListNode* focused = window->tlResults->FocusedNode();
    ASSERT_NE(focused, nullptr);
    // GoToNextMatch has to go down to an occurrence, the level below the objects, and not stop at
    // the object's own node.
    ASSERT_EQ(focused->Level(), TfmIBMetaSearch::lvMatch) << focused->Texts(0).toStdString() << ": "
                                                         << window->frmDDL->GetText().toStdString();
    // Lower-cased because this search ignores case, so the first hit may be one written with a
    // capital.
    EXPECT_EQ(Selected().toLower(), QStringLiteral("zebra"));
    // P_ONE holds two occurrences, each listed with its line.
    window->tlResults->SetFocusedNode(procedures->Items(0));
    // Showing an object fills in its occurrences as child nodes, which is why the count is checked
    // only after this call.
    window->ShowResultNode(procedures->Items(0));
    ASSERT_EQ(procedures->Items(0)->Count(), 2) << window->frmDDL->GetText().toStdString() << "|"
                                                << window->paScriptHeader->text().toStdString();
    EXPECT_EQ(procedures->Items(0)->Items(0)->Texts(0), QStringLiteral("X = 'zebra';"));
    EXPECT_EQ(procedures->Items(0)->Items(1)->Texts(0), QStringLiteral("X = 'a zebra';"));
    // The second of P_ONE's two occurrences is its last, so the next step has to leave P_ONE and
    // land under P_TWO.
    window->tlResults->SetFocusedNode(procedures->Items(0)->Items(1));
    window->GoToNextMatch();
    EXPECT_EQ(window->tlResults->FocusedNode()->Parent(), procedures->Items(1)) << "on to the next object";
    EXPECT_EQ(Selected(), QStringLiteral("zebra")) << "inside 'zebras'";

    // From the last occurrence of the tree around to the first object.
    TcxTreeListNode* last = nullptr;
    // GetNext goes through the tree in display order, so the last node kept is an occurrence if
    // the final object has been shown, and otherwise that object itself.
    for (TcxTreeListNode* n = window->tlResults->Items(0); n; n = n->GetNext())
        if (n->Level() >= TfmIBMetaSearch::lvObject)
            last = n;
    window->tlResults->SetFocusedNode(last);
    window->GoToNextMatch();
    TcxTreeListNode* first = nullptr;
    for (TcxTreeListNode* n = window->tlResults->Items(0); n && !first; n = n->GetNext())
        if (n->Level() == TfmIBMetaSearch::lvObject)
            first = n;
    ASSERT_NE(window->tlResults->FocusedNode(), nullptr);
    // The focus is on an occurrence, so its parent is compared with the first object.
    EXPECT_EQ(window->tlResults->FocusedNode()->Parent(), first);

    // A double click opens the object by its name; a check its table.
    QStringList opened;
    // Replaces the opening of an object by a note of its name.
    window->OnOpenObject = [&](TMetaDatabase*, const QString& name) { opened << name; };
    for (const QString& caption : {QStringLiteral("Procedures"), QStringLiteral("Triggers"), QStringLiteral("Checks")})
        if (TcxTreeListNode* group = Group(caption))
            window->OpenNodeObject(group->Items(0));
    EXPECT_EQ(opened, QStringList({"P_ONE", "TR_ORDERS", "ORDERS"}));
}

// The toolbar's drop-down holds a copy of the result tree, occurrences included, and the node
// chosen in either tree is the focused one of the other.
TEST_F(MetaSearchWindow, TheToolbarDropDownMirrorsTheResultTreeBothWays)
{
    ASSERT_NE(Search("zebra"), nullptr);
    TcxTreeList* twin = window->tlcResults->Tree();
    // One row per node with level, image and caption in display order, so equal lists mean the
    // same structure, icons and texts in both trees.
    const auto flatten = [](TcxTreeList* tree) {
        QStringList rows;
        for (TcxTreeListNode* n = tree->Count() ? tree->Items(0) : nullptr; n; n = n->GetNext())
            rows << QStringLiteral("%1:%2:%3").arg(n->Level()).arg(n->ImageIndex()).arg(n->Texts(0));
        return rows;
    };
    // Keeps two empty trees from counting as a match.
    ASSERT_FALSE(flatten(window->tlResults).isEmpty());
    EXPECT_EQ(flatten(twin), flatten(window->tlResults));

    // Focused in the result tree: chosen in the drop-down, and its occurrences copied.
    TcxTreeListNode* procedures = Group(QStringLiteral("Procedures"));
    ASSERT_NE(procedures, nullptr);
    window->tlResults->SetFocusedNode(procedures->Items(0));
    window->ShowResultNode(procedures->Items(0));
    ASSERT_EQ(procedures->Items(0)->Count(), 2);
    EXPECT_EQ(flatten(twin), flatten(window->tlResults));
    ASSERT_NE(window->tlcResults->ItemNode(), nullptr);
    // TwinOf works from either tree: here it leads from the drop-down to the result tree, below
    // from the result tree to the drop-down.
    EXPECT_EQ(window->TwinOf(window->tlcResults->ItemNode()), procedures->Items(0));

    // Chosen in the drop-down: focused in the result tree, the occurrence selected in the DDL.
    TcxTreeListNode* second = window->TwinOf(procedures->Items(0)->Items(1));
    ASSERT_NE(second, nullptr);
    window->tlcResults->SelectNode(second);
    EXPECT_EQ(window->tlResults->FocusedNode(), procedures->Items(0)->Items(1));
    EXPECT_EQ(Selected(), QStringLiteral("zebra"));
    // The match begins two characters after the start of "a zebra", behind the letter and the
    // blank: if that text is at 40, the selection starts at 42. This tells the second occurrence
    // from the first, which has the same selected text.
    EXPECT_EQ(window->frmDDL->frmEdit()->smmEdit()->SelStart(),
              int64_t(window->frmDDL->GetText().indexOf(QStringLiteral("a zebra")) + 2));

    // A new search empties both.
    Search("giraffe");
    // twin still points to the tree of the first search, so this also relies on the window and its
    // drop-down being kept for the new one.
    EXPECT_EQ(twin->Count(), 0);
    EXPECT_EQ(window->tlcResults->ItemNode(), nullptr);
}

// Combines two options with the backward direction, then uses Serial() to tell whether a repeated
// request started a new search.
TEST_F(MetaSearchWindow, BackwardWholeWordsAndTheRequestsThatSearchAgain)
{
    ASSERT_NE(Search("zebra", TSearchInfo::soWholeWords | TSearchInfo::soCaseSensitive, true), nullptr);
    TcxTreeListNode* procedures = Group(QStringLiteral("Procedures"));
    ASSERT_NE(procedures, nullptr);
    EXPECT_EQ(Children(procedures), QStringList({"P_ONE"})) << "'zebras' holds no whole word";
    window->ShowResultNode(procedures->Items(0));
    EXPECT_EQ(Children(procedures->Items(0)), QStringList({"X = 'a zebra';", "X = 'zebra';"})) << "last to first";

    // The same request again only brings the window to the front.
    const int serial = window->Serial();
    EXPECT_EQ(Search("zebra", TSearchInfo::soWholeWords | TSearchInfo::soCaseSensitive, true), window.data());
    EXPECT_EQ(window->Serial(), serial);
    // After a stopped search the same request searches again.
    window->StartSearch();
    window->StopSearch(true);
    EXPECT_TRUE(window->Interrupted());
    Search("zebra", TSearchInfo::soWholeWords | TSearchInfo::soCaseSensitive, true);
    // One for the StartSearch above and one for the repeated request, which may not be skipped
    // after an interrupted search.
    EXPECT_EQ(window->Serial(), serial + 2);
    EXPECT_FALSE(window->Interrupted());
}

// Two ways to end without a hit, which must read differently: a word that is nowhere in the
// metadata, and a regular expression with an unclosed bracket.
TEST_F(MetaSearchWindow, NothingFoundAndAnInvalidPatternAreTold)
{
    ASSERT_NE(Search("giraffe"), nullptr);
    EXPECT_FALSE(window->FoundAny());
    EXPECT_EQ(window->FinalMessage(), QStringLiteral("String 'giraffe' has not been found in metadata."));
    window->GoToNextMatch(); // nothing to step to
    EXPECT_EQ(window->tlResults->FocusedNode(), nullptr);

    Search("(", TSearchInfo::soRegularExpression);
    EXPECT_FALSE(window->FoundAny());
    EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("Error: "))) << window->StatusText().toStdString();
    EXPECT_EQ(window->FinalMessage(), window->StatusText()) << "the error, not 'not found'";
}

// Does not use Search, which would wait for the end; the window has to be closed while the worker
// is still busy.
TEST_F(MetaSearchWindow, ClosingDuringASearchStopsItAndNothingArrivesLater)
{
    FindInfo().FindText = QStringLiteral("zebra");
    FindInfo().Options = 0;
    MetaSearchOptions().Database = scratch.Db.get();
    window = ShowMetaSearch();
    ASSERT_NE(window, nullptr);
    // If the search were already over, closing the window would prove nothing.
    ASSERT_TRUE(window->Searching());
    window->close();
    delete window.data();
    // The shared pointer to the current window has to be cleared, or the next request would use a
    // deleted one.
    EXPECT_EQ(CurrentMetaSearch(), nullptr);
    // Gives results that the worker might still have queued ten rounds to arrive, when the window
    // they were meant for is gone.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Search in Metadata on a fresh connection whose server has gone silent, the completion
// names read as the settings ask: their read waits behind a panel with Cancel, and Cancel
// ends the wait within the cancel bound.
TEST_F(MetaSearchWindow, OnAFreshConnectionToASilentServerCancelEndsTheCompletionNamesRead)
{
    // Stands between the client and the server. With forwarding off the connection stays open but
    // no answer comes, as with a server that hangs.
    harlock::test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    std::unique_ptr<TIFDatabase> through(CreateMetaObject<TIFDatabase>(nullptr));
    through->SetAlias("Silent search");
    through->SetHost("127.0.0.1");
    through->SetPort(QByteArray::number(proxy.Port()));
    through->SetName(scratch.Path.toUtf8());
    through->SetLogin(harlock::test::FbTestEnv::get().user.toUtf8());
    through->SetPassword(harlock::test::FbTestEnv::get().password.toUtf8());
    through->SetCharSet("UTF8");
    through->ClearModifications(false);
    // Connected while the proxy still forwards; it falls silent only just before the search, so
    // the names are the first thing to wait.
    ASSERT_TRUE(through->Connect());
    TEditorProperties* editor = Settings()->GetEditor();
    const bool savedRefresh = editor->QuickCode.RefreshCodeComplitionsNames;
    editor->QuickCode.RefreshCodeComplitionsNames = true;
    // Puts the setting back on every way out, including an ASSERT that returns early, since the
    // options are shared with other tests.
    const auto restore =
        qScopeGuard([&] { editor->QuickCode.RefreshCodeComplitionsNames = savedRefresh; });
    // A guard against a hang: the network comes back after a minute.
    std::atomic<bool> done{false};
    // Up to 1200 pauses of 50 ms, which is 60 seconds; setting done ends it within one pause.
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    bool clicked = false;
    QElapsedTimer sinceCancel;
    QTimer probe;
    // ShowMetaSearch does not return while it waits, so the click has to come from a timer that
    // fires in the event handling of that wait.
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* wait :
                 top->findChildren<TWaitingFrame*>(QStringLiteral("frmServerWorkWaiting"))) {
                // Passes over frames that are not on display or do not offer Cancel yet; the timer
                // tries again 10 ms later. After the first click nothing more is pressed.
                if (clicked || !wait->IsShowing() || wait->CancelButton()->isHidden())
                    continue;
                clicked = true;
                // Started before the click, so the time spent in the click's own handling counts
                // towards the bound.
                sinceCancel.start();
                QTest::mouseClick(wait->CancelButton(), Qt::LeftButton);
                return;
            }
    });
    probe.start();
    FindInfo().FindText = QStringLiteral("zebra");
    FindInfo().Options = 0;
    MetaSearchOptions().Database = through.get();
    proxy.SetForwarding(false);
    window = ShowMetaSearch();
    // Taken as soon as the call returns; -1 means that Cancel was never pressed, which the check
    // of clicked reports.
    const qint64 afterCancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    probe.stop();
    done = true;
    // Joined before the next ASSERT: one that returns with the thread still joinable would end the
    // whole program in the destructor of std::thread.
    rescue.join();
    proxy.SetForwarding(true);
    ASSERT_TRUE(clicked);
    // The bound and a margin for a loaded machine; without the drop the wait never ends.
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    ASSERT_NE(window, nullptr);
    window->close();
    delete window.data();
    // through is destroyed at the end of this test, so the shared options must not keep pointing
    // to it.
    MetaSearchOptions().Database = nullptr;
    // The cancelled wait may have cut the connection, so an error on disconnecting says nothing
    // about what is tested here.
    try {
        through->Disconnect();
    } catch (const std::exception&) {
    }
}
