// The explorer pane of the editors with a test owner: categories from the owner's types,
// the focus kept by indexes over a refill, the selection rule by image, counts and bracket
// texts drawn, the double click following TabByExplorer.
#include "objeditors/ExplorerFm.h"

#include "objeditors/DBObjectF.h"

#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Stands in for an editor that hosts the pane. The frame asks it which object types to show and
// has it fill the tree; Items is the test's input for that, one list per category, and Shown
// collects the sub-objects the frame asks to open.
class TExplorerTestOwner : public QWidget, public IExplorerOwner {
    Q_OBJECT
    Q_INTERFACES(harlock::INestedControllerInterface harlock::IBarControllerInterface
                     harlock::INavBarControllerInterface harlock::IExplorerOwner)
public:
    int GetToolbarInsertIndex() const override { return 0; }
    TBar* GetToolbar() const override { return nullptr; }
    int GetGroupClientHeight(TNavBarGroup*, int) const override { return 200; }
    void ShowSubObject(const QString& name, int imageIndex) override
    {
        // Records name and image as one text, so that a single comparison covers both.
        Shown << QStringLiteral("%1 %2").arg(name).arg(imageIndex);
    }
    void FillExplorerNodes(int32_t, TcxTreeList* tree) override
    {
        // Stops at the shorter of the two, so Items may have fewer lists than the tree has
        // categories.
        for (int i = 0; i < tree->Count() && i < Items.size(); ++i) {
            TcxTreeListNode* category = tree->Items(i);
            // Old children are deleted, not reused. A child node pointer taken before a refill is
            // therefore dangling afterwards and must be fetched again.
            while (category->Count() > 0)
                delete category->Items(0);
            for (const QString& name : Items[i]) {
                TcxTreeListNode* node = category->AddChild();
                node->SetTexts(0, name);
                // The child takes over its category's image, which is what the selection rule
                // compares.
                node->SetImageIndex(category->ImageIndex());
                auto* data = new TExplObject;
                // A trailing asterisk marks the items that have a type text: "C*" gets INTEGER.
                // The others get two blanks, which the drawing test expects to be treated as no
                // text at all.
                data->Text = name.endsWith('*') ? QStringLiteral("INTEGER") : QStringLiteral("  ");
                node->SetData(data);
            }
        }
    }
    // A mask with one bit per object type; two bits here lead to two categories.
    uint32_t GetExplorerObjectTypes() const override { return (1u << ifobField) | (1u << ifobIndex); }

    QList<QStringList> Items;
    QStringList Shown;
};

// Fixture with a visible owner, a navigation bar and the frame under test. The database is a bare
// object, never connected.
struct ExplorerFrame : ::testing::Test {
    void SetUp() override
    {
        if (!GetAppSettings()) {
            CreateAppSettings();
            // Remembered so that TearDown frees the settings only when this fixture made them.
            ownSettings = true;
        }
        database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        auto* layout = new QVBoxLayout(&owner);
        navBar = new TNavBar(&owner);
        layout->addWidget(navBar);
        // Filled in before the frame is created, so that a fill during creation already finds the
        // items.
        owner.Items = {{"A", "B", "C*"}, {"IX_1"}};
        // The frame pointer is passed by reference and set by the call.
        CreateExplorerFrame(frame, &owner, navBar, database.get());
        owner.resize(300, 400);
        owner.show();
    }
    void TearDown() override
    {
        // Deleted by hand because the database member is destroyed before the owner widget; a
        // frame left to the owner would outlive the database it was given.
        delete frame;
        if (ownSettings)
            FreeAppSettings();
    }
    TcxTreeList* Tree() const { return frame->tlExplorerTree; }

    TExplorerTestOwner owner;
    TNavBar* navBar = nullptr;
    std::unique_ptr<TIFDatabase> database;
    TExplorerFrame* frame = nullptr;
    bool ownSettings = false;
};

// An editor that shows the pane: its group is as high as the navigation bar leaves it.
class TExplorerEditor : public TfmDBObject, public IExplorerOwner {
    Q_OBJECT
    Q_INTERFACES(harlock::INestedControllerInterface harlock::IBarControllerInterface
                     harlock::INavBarControllerInterface harlock::IExplorerOwner)
public:
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 38; }
    int32_t GetObjectType() const override { return ifobGenerator; }
    QString GetKindCaption() const override { return QStringLiteral("Generator"); }
    int GetToolbarInsertIndex() const override { return 0; }
    TBar* GetToolbar() const override { return nullptr; }
    int GetGroupClientHeight(TNavBarGroup* group, int number) const override
    {
        // Uses the real height calculation, unlike the constant of the test owner above, so the
        // group can follow the size of the bar.
        return ExplorerGroupHeight(group, number);
    }
    void ShowSubObject(const QString&, int) override {}
    void FillExplorerNodes(int32_t, TcxTreeList* tree) override
    {
        ++Fills;
        // Adds the child only to an empty category, so repeated fills count up in Fills without
        // piling up nodes.
        if (tree->Count() > 0 && tree->Items(0)->Count() == 0)
            tree->Items(0)->AddChild()->SetTexts(0, QStringLiteral("ID"));
    }
    uint32_t GetExplorerObjectTypes() const override { return 1u << ifobField; }
    int Fills = 0;
};

} // namespace

// The editor makes its pane on the first layout restore and rebinds it on the next; the
// group takes the bar's remaining height, which grows with the bar.
TEST_F(ExplorerFrame, AnEditorMakesItsPaneOnRestoreAndItsGroupTakesTheRest)
{
    TExplorerEditor editor;
    editor.AfterConstruction();
    // The database of this fixture is not connected, so the editor is told to skip that check
    // before it gets its object.
    editor.SetSkipConnectCheck(true);
    editor.NewObject(QStringLiteral("G_NEW"), database.get());
    editor.resize(700, 500);
    editor.show();
    editor.RestoreLayout();
    TExplorerFrame* pane = editor.ExplorerPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_GT(editor.Fills, 0);
    EXPECT_EQ(pane->tlExplorerTree->Count(), 1);
    TNavBarGroup* group = pane->ExplorerController()->NavBarGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ControlHeight(), editor.ExplorerGroupHeight(group, 100));
    // Read before the window grows from 500 to 800, to have something to compare with.
    const int before = group->ControlHeight();
    editor.resize(700, 800);
    // Lets the pending resize and layout events reach the bar before the height is read again.
    QApplication::processEvents();
    EXPECT_GT(group->ControlHeight(), before);
    editor.RestoreLayout();
    // The same pointer proves that the second restore kept the pane instead of making another.
    EXPECT_EQ(editor.ExplorerPane(), pane);
}

TEST_F(ExplorerFrame, CategoriesAndTheFocusKeptOverARefill)
{
    // A null database is refused by an exception. The attempt uses a local pointer, so the
    // fixture's own frame is untouched.
    EXPECT_THROW(
        {
            TExplorerFrame* none = nullptr;
            CreateExplorerFrame(none, &owner, navBar, nullptr);
        },
        Exception);
    ASSERT_NE(frame->ExplorerController(), nullptr);
    ASSERT_NE(frame->ExplorerController()->ExplorerOwner(), nullptr);
    EXPECT_EQ(frame->ObjectTypes(), (1u << ifobField) | (1u << ifobIndex));
    frame->Refresh();
    ASSERT_EQ(Tree()->Count(), 2);
    EXPECT_EQ(Tree()->Items(0)->Count(), 3);
    EXPECT_EQ(Tree()->Items(0)->ImageIndex(), ObjectTypeToNodeKind(ifobField));

    // The third child of the first category keeps the focus; when the category shrinks to
    // two the focus goes to its last child; a category keeps the focus by its index.
    Tree()->SetFocusedNode(Tree()->Items(0)->Items(2));
    // The fill replaces the child nodes, so only the position can carry the focus: category 0,
    // child 2 is again "C*". Once the list shrinks to A and B, index 2 is past the end and the
    // last child, B, takes it.
    frame->Refresh();
    EXPECT_EQ(Tree()->FocusedNode()->Texts(0), QString("C*"));
    owner.Items[0] = {"A", "B"};
    frame->Refresh();
    EXPECT_EQ(Tree()->FocusedNode()->Texts(0), QString("B"));
    Tree()->SetFocusedNode(Tree()->Items(1));
    frame->Fill(-1);
    EXPECT_EQ(Tree()->FocusedNode(), Tree()->Items(1));
}

TEST_F(ExplorerFrame, SelectionByImageDrawingAndDoubleClick)
{
    frame->Refresh();
    TcxTreeListNode* fields = Tree()->Items(0);
    TcxTreeListNode* indices = Tree()->Items(1);
    // The rule asked directly, the selection set up without the control's own checks.
    Tree()->blockSignals(true);
    Tree()->ClearSelection();
    EXPECT_TRUE(frame->CanSelectNode(fields)); // nothing selected: anything goes
    fields->Items(0)->setSelected(true);
    EXPECT_TRUE(frame->CanSelectNode(fields->Items(1)));
    // The selected field and this index have different images, and that alone forbids the
    // selection.
    EXPECT_FALSE(frame->CanSelectNode(indices->Items(0)));
    // A selected category leaves the selection, and no category joins it.
    fields->setSelected(true);
    // This call does more than answer: it also takes the selected category out of the selection,
    // while the selected child stays, as the next two checks show.
    EXPECT_FALSE(frame->CanSelectNode(indices));
    EXPECT_FALSE(fields->isSelected());
    EXPECT_TRUE(fields->Items(0)->isSelected());
    Tree()->blockSignals(false);

    struct TCase {
        TcxTreeListNode* Node;
        bool Bold;
        QString Extra;
    };
    owner.Items[1].clear();
    frame->Refresh();
    // Fetched again after the refill, since the cases below need the current child nodes.
    fields = Tree()->Items(0);
    const QList<TCase> cases = {
        {fields, true, " (3)"},
        {fields->Items(2), false, " [INTEGER]"},
        {fields->Items(0), false, ""},
        {Tree()->Items(1), false, ""}, // empty: drawn by the control
    };
    for (const TCase& c : cases) {
        TcxTreeListCustomDrawInfo info;
        // A new record for each case, so that a bold font or bracket text cannot carry over from
        // the one before.
        info.Node = c.Node;
        frame->CustomDrawCell(info);
        EXPECT_EQ(info.Font.bold(), c.Bold) << c.Node->Texts(0).toStdString();
        EXPECT_EQ(info.ExtraText, c.Extra) << c.Node->Texts(0).toStdString();
    }

    TIBObjEditorsOptions* options = GetAppSettings()->GetToolOptions()->GetObjEditors();
    // The options are shared by the whole process, so the old value is kept and put back at the
    // end.
    const bool saved = options->TabByExplorer;
    Tree()->SetFocusedNode(fields->Items(1));
    options->TabByExplorer = false;
    frame->DoubleClick();
    EXPECT_TRUE(owner.Shown.isEmpty());
    options->TabByExplorer = true;
    frame->DoubleClick();
    // The image is the category's, which the child took over when the owner filled the tree.
    EXPECT_EQ(owner.Shown, QStringList({QStringLiteral("B %1").arg(fields->ImageIndex())}));
    Tree()->SetFocusedNode(fields);
    frame->DoubleClick();
    // A double click on a category opens nothing, so the count stays at the one from "B".
    EXPECT_EQ(owner.Shown.size(), 1);
    options->TabByExplorer = saved;
}

#include "ExplorerFrameTest.moc"
