// The select-object dialog over the explorer's tree: walking the favourite folders and adding
// picked objects into a folder node.
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/BaseSelObjectF.h"
#include "ibmodel/IBTables.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace harlock;
using namespace harlock::test;

namespace {

class SelectObjectsTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        Db = AddDatabase("alpha");
        Db->SetOffline(true);
        Db->SetOfflineSQLDialect(3);
        Db->SetServerIdentity(skFirebird, 3.0);
        for (const char* name : {"CUSTOMER", "ORDERS"}) {
            TIFTable* table = Db->GetTables()->Add();
            table->SetStateFlag(mstRefreshing, true);
            table->SetName(name);
            table->SetStateFlag(mstRefreshing, false);
        }
        Db->ClearModifications(false);
        Main = std::make_unique<QWidget>();
        Explorer = std::make_unique<TfmDBExplorer>(Main.get());
        Explorer->show();
        Tree = Explorer->MainTree();
        TcxTreeListNode* databaseNode = Explorer->Tree().FindDatabaseNode(Db);
        ASSERT_NE(databaseNode, nullptr);
        Favorites = AddExplorerNode(Tree, databaseNode, "Favorite Objects", nkFavoriteObjects,
                                    TExplorerObject::CreateForNode(Db, nkFavoriteObjects, {}));
    }
    void TearDown() override
    {
        Explorer.reset();
        Main.reset();
        ExplorerTest::TearDown();
    }
    TcxTreeListNode* Folder(TcxTreeListNode* parent, const char* caption)
    {
        return AddExplorerNode(Tree, parent, caption, nkUserFolder,
                               TExplorerObject::CreateForNode(Db, nkUserFolder, caption));
    }
    TcxTreeListNode* Object(TcxTreeListNode* parent, const char* caption, int32_t kind)
    {
        return AddExplorerNode(Tree, parent, caption, kind, TExplorerObject::CreateForNode(Db, kind, caption));
    }
    static QStringList Entries(const TfmBaseSelDBObject& dialog)
    {
        QStringList list;
        for (int i = 0; i < dialog.lvObj->count(); ++i)
            list << dialog.lvObj->item(i)->text();
        return list;
    }
    static QStringList Children(TcxTreeListNode* node)
    {
        QStringList list;
        for (int i = 0; i < node->Count(); ++i)
            list << node->Items(i)->Texts(0) + '/' + QString::number(NodeKind(node->Items(i)));
        return list;
    }

    TIFDatabase* Db = nullptr;
    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
    TcxTreeList* Tree = nullptr;
    TcxTreeListNode* Favorites = nullptr;
};

TEST_F(SelectObjectsTest, FavouriteSubFoldersAreEnteredAndLeftWithUp)
{
    TcxTreeListNode* sales = Folder(Favorites, "Sales");
    Object(sales, "ORDERS", nkTable);
    Object(Folder(sales, "Old"), "CUSTOMER", nkTable);
    Object(Favorites, "V_TOTALS", nkView);

    TfmBaseSelDBObject dialog;
    dialog.SetDatabase(Db);
    dialog.SelectInitial({}, nkFavoriteObjects);
    ASSERT_EQ(dialog.GetSelectedKind(), nkFavoriteObjects);
    EXPECT_EQ(Entries(dialog), (QStringList{"Sales", "V_TOTALS"}));
    EXPECT_FALSE(dialog.aLevelUp->isEnabled());
    // A folder is no pick: OK waits for an object.
    EXPECT_FALSE(dialog.frmOkCancel->buOK->isEnabled());

    struct Step {
        const char* what;
        const char* enter; // double-clicked entry; nullptr: "Up"
        QStringList entries;
        QString path;
        bool up;
    };
    const QList<Step> steps{
        {"into Sales", "Sales", {"ORDERS", "Old"}, "Sales\\", true},
        {"into Old", "Old", {"CUSTOMER"}, "Sales\\Old\\", true},
        {"up to Sales", nullptr, {"ORDERS", "Old"}, "Sales\\", true},
        {"up to the top", nullptr, {"Sales", "V_TOTALS"}, "", false},
    };
    for (const Step& step : steps) {
        if (step.enter) {
            const QList<QListWidgetItem*> found = dialog.lvObj->findItems(step.enter, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << step.what;
            dialog.lvObj->setCurrentItem(found.first());
            emit dialog.lvObj->itemDoubleClicked(found.first());
        } else {
            dialog.aLevelUp->trigger();
        }
        EXPECT_EQ(Entries(dialog), step.entries) << step.what;
        EXPECT_EQ(dialog.laPath->text(), step.path) << step.what;
        EXPECT_EQ(dialog.aLevelUp->isEnabled(), step.up) << step.what;
    }
    // An object inside the folders is a pick.
    dialog.lvObj->setCurrentRow(1);
    EXPECT_TRUE(dialog.frmOkCancel->buOK->isEnabled());
}

TEST_F(SelectObjectsTest, PickedObjectsJoinTheFolderOnceByCaptionAndKind)
{
    // A view of the table's name does not stand for the table; the held table does.
    Object(Favorites, "ORDERS", nkView);
    Object(Favorites, "CUSTOMER", nkTable);
    const QString table = QString::number(nkTable);
    const QString view = QString::number(nkView);

    struct Case {
        const char* what;
        bool ok;
        QStringList children;
    };
    const QList<Case> cases{
        {"cancelled", false, {"ORDERS/" + view, "CUSTOMER/" + table}},
        {"both tables picked", true, {"ORDERS/" + view, "CUSTOMER/" + table, "ORDERS/" + table}},
        {"picked again", true, {"ORDERS/" + view, "CUSTOMER/" + table, "ORDERS/" + table}},
    };
    for (const Case& c : cases) {
        QStringList listed;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfmBaseSelDBObject*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            listed = Entries(*dialog);
            dialog->lvObj->selectAll();
            if (c.ok)
                dialog->frmOkCancel->buOK->click();
            else
                dialog->reject();
        });
        EXPECT_EQ(SelectObjectsIntoNode(Db, Favorites), c.ok) << c.what;
        EXPECT_EQ(listed, (QStringList{"CUSTOMER", "ORDERS"})) << c.what << ": starts on the tables";
        EXPECT_EQ(Children(Favorites), c.children) << c.what;
    }
    TExplorerObject* added = NodePayload(Favorites->Items(2));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Database, Db);
    EXPECT_EQ(added->Kind, nkTable);
    EXPECT_EQ(added->Name, QStringLiteral("ORDERS"));
}

TEST_F(SelectObjectsTest, AddObjectBelongsToTheFavouriteFolders)
{
    TcxTreeListNode* sales = Folder(Favorites, "Sales");
    TcxTreeListNode* held = Object(sales, "ORDERS", nkTable);
    struct Case {
        const char* what;
        TcxTreeListNode* node;
        bool enabled;
    };
    const QList<Case> cases{
        {"the favourites folder", Favorites, true},
        {"a sub-folder", sales, true},
        {"an object inside", held, false},
        {"the database", Favorites->Parent(), false},
    };
    for (const Case& c : cases) {
        Explorer->SelectNode(c.node);
        Explorer->RefreshActions();
        EXPECT_EQ(Explorer->aAddObject->isEnabled(), c.enabled) << c.what;
    }
    EXPECT_EQ(Explorer->aAddObject->shortcut(), QKeySequence(Qt::Key_Insert));
}

} // namespace
