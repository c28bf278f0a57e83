// The Dependencies tab against a live server: both trees of a small fixture, the modes,
// a reload keeping the focus, Cancel and a disconnected database.
#include "subeditors/DependencyFm.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/WaitingFm.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/dnTitlePanel.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/subeditors/helpers/DependencyFixture.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Loads the dependencies of fixture objects from a running server into the real frame and checks
// its two trees: tlOnObj holds what depends on the object, tlObjOn what the object depends on.
// Loading runs in the background, so Load starts a request and spins the event loop until OnLoaded
// has counted up. Requests that are cancelled or made without a connection are started directly
// instead. The options in the store steer what the trees show, so each test sets them before it
// loads. The later tests follow the focused node into the definition pane and look at how category
// rows are drawn and toggled.
struct TPrivateStore : harlock::test::TSubEditorTestStore {
    struct TSettings {
        TSettings() { CreateAppSettings(); }
        ~TSettings() { FreeAppSettings(); }
    } Settings;
    TIBToolOptions* Tools() const { return GetAppSettings()->GetToolOptions(); }
};

// "Category/Object/Sub" per node, depth first.
QStringList Dump(QTreeWidget* tree)
{
    QStringList lines;
    // A std::function, because the lambda has to call itself. Each level adds its caption to the
    // path, and a node comes before its children.
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* item, const QString& prefix) {
        const QString path = prefix.isEmpty() ? item->text(0) : prefix + QLatin1Char('/') + item->text(0);
        lines << path;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), path);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return lines;
}

class DependencyFrameLive : public harlock::test::TDependencyLiveTest<DependencyFrameLive> {
public:
    static constexpr const char* Prefix = "depframe";

protected:
    void SetUp() override
    {
        TDependencyLiveTest::SetUp();
        // A skip or fatal failure in the base SetUp returns to this function instead of ending it.
        // The frame is then not created, and TearDown, which still runs, has to cope with null
        // pointers.
        if (IsSkipped() || HasFatalFailure())
            return;
        Frame = std::make_unique<TDependencyFrame>();
        Frame->resize(800, 600);
        // Counts finished loads, which is the signal Load waits for.
        Frame->OnLoaded = [this](TDependencyFrame*) { ++Loads; };
    }

    void TearDown() override
    {
        // A stopped thread may still wait for the model lock: free the database under it.
        Frame.reset();
        if (Db) {
            std::lock_guard<std::recursive_mutex> lock(ModelLock(Db.get()));
            Db.reset();
        }
    }

    void Load(const QString& name, int32_t kind)
    {
        // The counter is read before the request starts, so a load that finishes quickly is still
        // seen as new. An assertion that fails here ends Load and not the calling test.
        const int before = Loads;
        Frame->ShowDependencies(name, kind, 0, Db.get());
        // qWaitFor keeps processing events, which the background result needs to reach the frame.
        // The limit is one minute.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Loads > before; }, 60000)) << name.toStdString();
    }

    TPrivateStore Store;
    std::unique_ptr<TDependencyFrame> Frame;
    // Raised by OnLoaded and never reset, so Load compares it with an earlier value.
    int Loads = 0;
};

} // namespace

TEST_F(DependencyFrameLive, TreesOfTheFixture)
{
    // Category captions come from the server object instead of being written out, so the expected
    // paths use the same words as the trees.
    const QString tables = Store.Server.GetKindPluralCaption(nkTable);
    const QString views = Store.Server.GetKindPluralCaption(nkView);
    const QString procedures = Store.Server.GetKindPluralCaption(nkProcedure);
    const QString triggers = Store.Server.GetKindPluralCaption(nkTrigger);
    const QString functions = Store.Server.GetKindPluralCaption(nkFunction);
    const QString domains = Store.Server.GetKindPluralCaption(nkDomain);
    // One object with the paths its trees must contain. Further lines in a tree are allowed, so
    // whatever must not appear has to be listed as absent.
    struct Case {
        const char* name;
        int32_t kind;
        bool withDomains;
        QStringList left;
        QStringList right;
        // Lines neither tree may show.
        QStringList absent;
        // The object's own dependency list does not tie a function to the computed column
        // that calls it: only the whole database's rows do.
        bool simplifiedOnly = false;
    };
    const Case cases[] = {
        {"V", ogViews, true, {}, {tables, tables + "/T", tables + "/T/A", tables + "/T/B", tables + "/T/C"}, {}},
        {"F", ogFunctions, true, {tables, tables + "/TC", tables + "/TC/CC"}, {}, {}, true},
        {"T",
         ogTables,
         true,
         {views, views + "/V", procedures, procedures + "/P", triggers, triggers + "/TR"},
         {domains, domains + "/DQ"},
         {}},
        {"T", ogTables, false, {views + "/V", procedures + "/P"}, {}, {domains, domains + "/DQ"}},
        {"TC", ogTables, true, {}, {functions, functions + "/F", functions + "/F/CC"}, {}, true},
        {"TC", ogTables, true, {}, {functions, functions + "/F"}, {}},
        // The recursive procedure does not list itself.
        {"R", ogProcedures, true, {}, {}, {procedures + "/R"}},
    };
    // Full and simplified resolving give the same trees.
    for (bool simple : {false, true}) {
        // The option is set before each round of loads, as it selects how the frame resolves the
        // dependencies.
        Store.Tools()->UseSimpleDependencies = simple;
        for (const Case& c : cases) {
            // The computed column CC is tied to function F only in simplified mode, so these rows
            // would fail with full resolving.
            if (c.simplifiedOnly && !simple)
                continue;
            SCOPED_TRACE(std::string(c.name) + (simple ? " simplified" : " full") +
                         (c.withDomains ? "" : " without domains"));
            Store.Tools()->ShowDomainsInDepTree = c.withDomains;
            Load(QString::fromLatin1(c.name), c.kind);
            // Checked before the trees, so that an incomplete run shows up by its status and not
            // just as missing lines.
            EXPECT_EQ(Frame->StatusText(), "Process completed successfully!");
            const QStringList left = Dump(Frame->tlOnObj);
            const QStringList right = Dump(Frame->tlObjOn);
            for (const QString& line : c.left)
                EXPECT_TRUE(left.contains(line)) << line.toStdString() << " in " << left.join(" | ").toStdString();
            for (const QString& line : c.right)
                EXPECT_TRUE(right.contains(line)) << line.toStdString() << " in " << right.join(" | ").toStdString();
            // An absent line may be in neither tree. For the recursive procedure R, both sides are
            // searched for R itself.
            for (const QString& line : c.absent)
                EXPECT_FALSE(left.contains(line) || right.contains(line))
                    << line.toStdString() << " in " << left.join(" | ").toStdString() << " / "
                    << right.join(" | ").toStdString();
        }
    }
    Store.Tools()->ShowDomainsInDepTree = true;
}

TEST_F(DependencyFrameLive, NoDependenciesAndADisconnectedDatabase)
{
    Load("LONE", ogTables);
    // The sum is zero only if both trees are empty.
    EXPECT_EQ(Frame->tlOnObj->topLevelItemCount() + Frame->tlObjOn->topLevelItemCount(), 0);
    // Only the start and the end of the message are fixed here; the words between them are left
    // open.
    EXPECT_TRUE(Frame->WaitingMessage().startsWith("There are no dependencies for ")) << Frame->WaitingMessage().toStdString();
    EXPECT_TRUE(Frame->WaitingMessage().endsWith("'LONE'."));

    Db->Disconnect();
    // Started directly: the frame is not loading once the call returns, and Load would wait for a
    // finished run. The message is empty as well, since without a connection the frame cannot
    // claim that there are no dependencies.
    Frame->ShowDependencies("T", ogTables, 0, Db.get());
    EXPECT_FALSE(Frame->IsLoading());
    EXPECT_TRUE(Frame->WaitingMessage().isEmpty());
    EXPECT_EQ(Frame->tlOnObj->topLevelItemCount(), 0);
}

TEST_F(DependencyFrameLive, ReloadKeepsTheFocusPath)
{
    Load("T", ogTables);
    const QString views = Store.Server.GetKindPluralCaption(nkView);
    // V sits below its category, so the search has to be recursive. value(0) gives null on an
    // empty result, which the next check catches.
    QTreeWidgetItem* view = Frame->tlOnObj->findItems("V", Qt::MatchRecursive | Qt::MatchExactly).value(0);
    ASSERT_TRUE(view);
    Frame->tlOnObj->setCurrentItem(view);
    Load("T", ogTables);
    // The focus is compared as a path of captions, so nothing here relies on the old item pointer
    // after the second load.
    const QStringList path = TDependencyFrame::FocusPath(Frame->tlOnObj);
    EXPECT_EQ(path, QStringList({views, "V"}));
}

TEST_F(DependencyFrameLive, ModesAndCancel)
{
    // isVisible() is true only when the parents are shown too, so the panel checks need a shown
    // frame.
    Frame->show();
    Frame->SetMode(1);
    EXPECT_TRUE(Frame->paLeft->isVisible());
    EXPECT_FALSE(Frame->paRight->isVisible());
    Load("T", ogTables);
    // Mode 1 leaves the hidden right tree empty as well. Mode 2 below is the mirror image.
    EXPECT_EQ(Frame->tlObjOn->topLevelItemCount(), 0);
    EXPECT_GT(Frame->tlOnObj->topLevelItemCount(), 0);
    Frame->SetMode(2);
    EXPECT_FALSE(Frame->paLeft->isVisible());
    EXPECT_TRUE(Frame->paRight->isVisible());
    Load("T", ogTables);
    EXPECT_EQ(Frame->tlOnObj->topLevelItemCount(), 0);
    EXPECT_GT(Frame->tlObjOn->topLevelItemCount(), 0);

    // Cancel right after the start: the run ends without results, the next request reloads.
    Frame->SetMode(0);
    // Started without Load, so that control returns while the run is still going and there is
    // something to cancel.
    Frame->ShowDependencies("T", ogTables, 0, Db.get());
    ASSERT_TRUE(Frame->IsLoading());
    // Calls the handler of the waiting panel directly, in place of a click on its button.
    Frame->frmWaiting->OnCancel(Frame->frmWaiting);
    EXPECT_FALSE(Frame->IsLoading());
    EXPECT_EQ(Frame->StatusText(), "Interrupted by user!");
    // The cancelled request stays marked as pending, so asking for the same object again really
    // loads it.
    EXPECT_TRUE(Frame->ReloadPending());
    Load("T", ogTables);
    EXPECT_GT(Frame->tlOnObj->topLevelItemCount(), 0);
}


// The DDL pane follows the focused node, read in the background: an object its own
// definition, a column its owner's, a category nothing.
TEST_F(DependencyFrameLive, FocusedNodeShowsItsDefinition)
{
    const QString tables = Store.Server.GetKindPluralCaption(nkTable);
    const QString views = Store.Server.GetKindPluralCaption(nkView);
    const QString triggers = Store.Server.GetKindPluralCaption(nkTrigger);
    const QString domains = Store.Server.GetKindPluralCaption(nkDomain);
    // The object to load, the tree to use, the node to focus as a path of captions, and the
    // expected title and text. A column is titled with its owner, as in [T.B], and shows the
    // owner's definition.
    struct Case {
        const char* object;
        int32_t kind;
        bool left;
        QStringList path;
        QString title;
        // Parts of the definition; none: the pane stays empty.
        QStringList parts;
    };
    const Case cases[] = {
        {"T", ogTables, true, {views, "V"}, " [V]", {"VIEW V", "FROM T"}},
        {"T", ogTables, true, {triggers, "TR"}, " [TR]", {"TRIGGER TR", "NEW.A = 1"}},
        {"T", ogTables, false, {domains, "DQ"}, " [DQ]", {"CREATE DOMAIN DQ"}},
        {"V", ogViews, false, {tables, "T", "B"}, " [T.B]", {"CREATE TABLE T", "D DQ"}},
        {"T", ogTables, true, {views}, "", {}},
    };
    int shown = 0;
    Frame->OnDDLShown = [&](TDependencyFrame*) { ++shown; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        Load(QString::fromLatin1(c.object), c.kind);
        QTreeWidget* tree = c.left ? Frame->tlOnObj : Frame->tlObjOn;
        // Away from the node first, so that focusing it is a change.
        tree->setCurrentItem(nullptr);
        // Focuses the node by its captions, the same way a test can name it without holding an
        // item pointer.
        TDependencyFrame::RestoreFocusPath(tree, c.path);
        ASSERT_EQ(TDependencyFrame::FocusPath(tree), c.path);
        EXPECT_EQ(Frame->frmDDLCapt->Title(), c.title);
        // A category has no definition: no read may start, and the pane must already be empty
        // without any waiting.
        if (c.parts.isEmpty()) {
            EXPECT_FALSE(Frame->IsReadingDDL());
            EXPECT_TRUE(Frame->frmDDL->GetText().isEmpty());
            continue;
        }
        // The count is taken after the node was focused, so the wait needs a definition shown from
        // here on. One shown during Load does not satisfy it.
        const int before = shown;
        ASSERT_EVENTUALLY(shown > before && !Frame->IsReadingDDL(), 60000);
        const QString text = Frame->frmDDL->GetText();
        // Letter case is ignored, as the definitions may be written in another case than the parts
        // listed here.
        for (const QString& part : c.parts)
            EXPECT_TRUE(text.contains(part, Qt::CaseInsensitive)) << part.toStdString() << " in " << text.toStdString();
    }
}

// Quick focus changes leave the definition of the last node, whatever the earlier reads give.
TEST_F(DependencyFrameLive, TheLastFocusedNodeWins)
{
    Load("T", ogTables);
    const QString views = Store.Server.GetKindPluralCaption(nkView);
    const QString procedures = Store.Server.GetKindPluralCaption(nkProcedure);
    // The two focus changes follow each other without running the event loop in between, so the
    // second comes before the result of the first can be shown.
    TDependencyFrame::RestoreFocusPath(Frame->tlOnObj, {views, "V"});
    TDependencyFrame::RestoreFocusPath(Frame->tlOnObj, {procedures, "P"});
    // Waits until no read is open and the pane has text. Checking the reading flag alone would
    // also accept an empty pane.
    ASSERT_EVENTUALLY(!Frame->IsReadingDDL() && !Frame->frmDDL->GetText().isEmpty(), 60000);
    EXPECT_TRUE(Frame->frmDDL->GetText().contains("PROCEDURE P", Qt::CaseInsensitive)) << Frame->frmDDL->GetText().toStdString();
    EXPECT_FALSE(Frame->frmDDL->GetText().contains("VIEW V", Qt::CaseInsensitive));
}

// "Show empty dependency categories" pre-creates one category per kind, connected or not,
// with fields and indices once; dependencies land in them and no such tree claims that
// nothing depends on the object.
TEST_F(DependencyFrameLive, EmptyCategoriesArePreCreated)
{
    const QString tables = Store.Server.GetKindPluralCaption(nkTable);
    const QString views = Store.Server.GetKindPluralCaption(nkView);
    const QString fields = Store.Server.GetKindPluralCaption(nkField);
    const QString indices = Store.Server.GetKindPluralCaption(nkIndex);
    const QString checks = Store.Server.GetKindPluralCaption(nkCheck);
    const QString generators = Store.Server.GetKindPluralCaption(nkGenerator);
    // Collects only the top level, which is where the categories are.
    const auto tops = [](QTreeWidget* tree) {
        QStringList captions;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            captions << tree->topLevelItem(i)->text(0);
        return captions;
    };
    // The three switches of a run: empty categories, sub-objects and the connection.
    struct Case {
        bool empties;
        bool subObjects;
        bool connected;
    };
    // Disconnected last: nothing connects the database again.
    for (const Case& c : {Case{true, true, true}, Case{true, false, true}, Case{false, true, true},
                          Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "empties " << c.empties << " sub-objects " << c.subObjects
                                        << " connected " << c.connected);
        Store.Tools()->ShowEmptyDependencyCategories = c.empties;
        Store.Tools()->ShowSubObjectsInDepTree = c.subObjects;
        if (!c.connected)
            Db->Disconnect();
        // Without a connection there is no finished load to wait for, so the request is made
        // directly and the trees are read at once.
        if (c.connected)
            Load("T", ogTables);
        else
            Frame->ShowDependencies("T", ogTables, 0, Db.get());
        const QStringList left = tops(Frame->tlOnObj);
        const QStringList right = tops(Frame->tlObjOn);
        // T has no link with a generator, so its category shows whether empty ones are created.
        // The remaining checks apply only when they are.
        if (!c.empties) {
            EXPECT_FALSE(left.contains(generators)) << left.join(" | ").toStdString();
            continue;
        }
        // The message that an object has no dependencies must stay away, even in the disconnected
        // run where the categories are empty.
        EXPECT_TRUE(Frame->WaitingMessage().isEmpty());
        // Exactly one of each: loaded rows must go into the prepared category and not open a
        // second one with the same caption.
        EXPECT_EQ(left.count(tables), 1) << left.join(" | ").toStdString();
        EXPECT_EQ(left.count(fields), 1) << left.join(" | ").toStdString();
        EXPECT_TRUE(left.contains(generators));
        // Expression indices count as objects of their own; checks are sub-objects only.
        EXPECT_EQ(left.count(indices), 1) << left.join(" | ").toStdString();
        EXPECT_EQ(left.contains(checks), c.subObjects);
        // What an object depends on has no checks or keys of its own.
        EXPECT_FALSE(right.contains(checks)) << right.join(" | ").toStdString();
        // T depends on no table, so this category can only be an empty one.
        EXPECT_TRUE(right.contains(tables));
        // The view that depends on T sits in the pre-created category.
        QTreeWidgetItem* category = Frame->tlOnObj->topLevelItem(left.indexOf(views));
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->childCount(), c.connected ? 1 : 0);
    }
    Store.Tools()->ShowEmptyDependencyCategories = false;
    Store.Tools()->ShowSubObjectsInDepTree = true;
}

// A category with children shows its count in blue after its bold caption; a double-click
// on a category expands or collapses it.
TEST_F(DependencyFrameLive, CategoryRowsShowTheirCountAndToggle)
{
    Load("T", ogTables);
    // The row rectangles and the painted picture below need a tree that is shown and laid out.
    Frame->show();
    QTreeWidget* tree = Frame->tlOnObj;
    const QString views = Store.Server.GetKindPluralCaption(nkView);
    // Without the recursive flag only top level items are searched, so this finds the category and
    // never an object of the same name.
    QTreeWidgetItem* category = tree->findItems(views, Qt::MatchExactly).value(0);
    ASSERT_NE(category, nullptr);
    ASSERT_EQ(category->childCount(), 1);
    // Without a current item no highlight can colour the row and disturb the pixel count.
    tree->setCurrentItem(nullptr);
    const QRect row = tree->visualItemRect(category);
    const QImage picture = tree->viewport()->grab(row).toImage();
    int blue = 0;
    // Right of the icon: icons may hold blue.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 28; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Counts pixels that are clearly blue: (0, 0, 255) passes, while black, white and grey
            // have equal channels and cannot. The comparison adds 1 or 0.
            blue += pixel.blue() > 180 && pixel.red() < 90 && pixel.green() < 90;
        }
    EXPECT_GT(blue, 3) << "no blue count drawn";
    // The view row itself has no count.
    QTreeWidgetItem* view = category->child(0);
    const QImage plain = tree->viewport()->grab(tree->visualItemRect(view)).toImage();
    int plainBlue = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 28 + tree->indentation(); x < plain.width(); ++x) {
            const QColor pixel = plain.pixelColor(x, y);
            plainBlue += pixel.blue() > 180 && pixel.red() < 90 && pixel.green() < 90;
        }
    EXPECT_EQ(plainBlue, 0);

    // The double click must collapse the category, so it has to be open beforehand.
    ASSERT_TRUE(category->isExpanded());
    // A real double click starts with a press.
    const QPoint at = tree->visualItemRect(category).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(category->isExpanded());
    // The key press acts on the current item. The category was collapsed by the double click, so
    // Return has to open it again.
    tree->setCurrentItem(category);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_TRUE(category->isExpanded());
}
