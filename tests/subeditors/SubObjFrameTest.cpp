// The sub-object tab frame through a small descendant over the indices of an offline table.
#include "dataview/editors/MemoEditFm.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/IFObjectPaths.h"
#include "shell/BaseChildF.h"
#include "subeditors/IFSubObjFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/core/FormStorage.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QSplitter>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Lists the indices of the owner table as rows of the tab frame. GetItemsCollection looks the
// table up by the owner name on every call, LoadItems turns its items into rows, and
// DoRenameObject writes an accepted name back. The fixture below prepares the frame, opens it and
// counts its notifications.
class TIndexTestFrame : public TIFSubObjFrame {
public:
    using TIFSubObjFrame::TIFSubObjFrame;
    int GetObjectKind() const override { return ogIndices; }
    // Read from a field so that a test can switch descriptions off and on while the frame is open.
    bool KindHasDescriptions() const override { return Descriptions; }
    TMetaItemsCollection* GetItemsCollection() const override
    {
        TIFDatabase* db = GetDatabase();
        // Without a database or a table of that name the collection is null, and LoadItems then
        // adds no rows.
        TIFTable* table = db ? db->FindTable(OwnerName().toUtf8(), false) : nullptr;
        return table ? table->GetIndices() : nullptr;
    }
    void LoadItems(bool) override
    {
        ++Loads;
        if (TMetaItemsCollection* items = GetItemsCollection())
            for (int32_t i = 0; i < items->Count(); ++i)
                AddItemNode(items->GetItem(i));
    }
    void DoRenameObject(TMetaObject* item, const QString&, const QString& newName) override
    {
        item->SetName(newName.toUtf8());
    }
    bool Descriptions = true;
    int Loads = 0;
};

// The owner window: its form storage keeps the column widths.
class TOwnerChild : public TfmBaseChild {
public:
    TOwnerChild() : TfmBaseChild(nullptr) {}
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 1; }
    // The layout is not restored automatically; the fixture calls LoadLayout itself.
    bool AutoRestoreLayout() const override { return false; }
    QString GetStorageRoot() const override { return QStringLiteral("Software\\HarlockTests\\Forms"); }
    // The section is the same whatever the argument, so frames made on this owner share one set of
    // stored widths.
    QString GetStorageSection(int) const override { return QStringLiteral("SubObjOwner"); }
};

// Opens the frame on table T with three indices and counts what it reports through its two
// callbacks.
class SubObjFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetOffline(true);
        db->SetServerIdentity(skFirebird, 3.0);
        table = db->GetTables()->Add();
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("T");
        table->SetStateFlag(mstRefreshing, false);
        for (const char* name : {"IX_A", "IX_B", "IX_C"}) {
            TIFIndex* index = table->GetIndices()->Add();
            index->SetStandaloneDatabase(db.get());
            index->SetStandaloneOwnerName("T");
            index->SetStateFlag(mstRefreshing, true);
            index->SetName(name);
            index->SetFieldList({"A"});
            // Each index gets a description of its own, so the pane's text tells which one is
            // shown.
            index->SetComment(QStringLiteral("about %1").arg(name));
            index->SetStateFlag(mstRefreshing, false);
        }
        // Clears what the setup itself left as modifications, so the change SQL seen in the drop
        // test comes from the drop.
        db->ClearModifications(false);
        owner.reset(CreateForm<TOwnerChild>());
        owner->LoadLayout();
        frame = CreateForm<TIndexTestFrame>(owner.get());
        // A second page gives the description test somewhere to go when it leaves the primary
        // page.
        second = new TTabSheet(frame->pcObjects, "tsSecond", "Second");
        // Hooked up before the frame opens. The drop test expects both counters at 1 without
        // resetting them, so opening the frame must not count as a change.
        frame->OnChanged = [this](QObject*) { ++changed; };
        frame->OnActionsChanged = [this](QObject*) { ++actionsChanged; };
        PrepareSubObjFrame(frame, owner.get(), nullptr, "T", {}, db.get(), owner.get());
        OpenSubObjFrame(frame, false, "T", db.get());
    }
    void TearDown() override
    {
        // Both hooks outlive the fixture, so an answer set by one test would otherwise reach the
        // next.
        NewObjectNameQuestion() = nullptr;
        SubEditorDialogs() = {};
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < frame->tlObjects->Count(); ++i)
            rows << frame->tlObjects->Items(i)->Texts(0);
        return rows;
    }
    void Focus(const QString& name) { frame->SelectItemByName(name); }
    static void Send(QWidget* widget, QEvent::Type type)
    {
        // sendEvent delivers the event before it returns, so the handlers have run by the next
        // line and no real window focus is needed.
        QFocusEvent event(type);
        QApplication::sendEvent(widget, &event);
    }

    // Members are destroyed in reverse order, so the owner window declared below goes before the
    // database.
    std::unique_ptr<TIFDatabase> db;
    TIFTable* table = nullptr;
    std::unique_ptr<TOwnerChild> owner;
    TIndexTestFrame* frame = nullptr;
    TTabSheet* second = nullptr;
    int changed = 0;
    int actionsChanged = 0;
};

} // namespace

TEST_F(SubObjFrame, RefillKeepsTheFocusByNameOrFallsBackToTheFirst)
{
    EXPECT_EQ(Rows(), QStringList({"IX_A", "IX_B", "IX_C"}));
    Focus("IX_B");
    frame->RefreshWith(false);
    EXPECT_EQ(frame->GetFocusedName(), QString("IX_B"));
    EXPECT_EQ(frame->frmDesc->GetText(), QString("about IX_B"));
    EXPECT_EQ(frame->frmDescCapt->text(), QString(" Index Description [IX_B]"));
    // Item 1 is IX_B, the focused one. Its name is no longer found at the refill, so the focus
    // falls back to the first row, IX_A.
    table->GetIndices()->DeleteItem(1, false);
    frame->RefreshWith(false);
    EXPECT_EQ(Rows(), QStringList({"IX_A", "IX_C"}));
    EXPECT_EQ(frame->GetFocusedName(), QString("IX_A"));
    // A name asked for wins over the remembered one, once.
    frame->SelectName = "IX_C";
    frame->RefreshWith(false);
    EXPECT_EQ(frame->GetFocusedName(), QString("IX_C"));
    // The request is used up by one refill; left set, it would override the focus at each later
    // one.
    EXPECT_TRUE(frame->SelectName.isEmpty());
}

TEST_F(SubObjFrame, RenamesPutTheOldNameBackUnlessAccepted)
{
    // Refuses the generated name, so a name already taken cannot be replaced by another one and
    // the rename is dropped.
    NewObjectNameQuestion() = [](const QString&) { return false; };
    struct Case {
        const char* typed;
        const char* shown;
        const char* stored;
    };
    // The cases run on the same index, and only the last one renames it. Placed earlier, it would
    // leave no IX_A for the others to expect.
    const Case cases[] = {
        {"", "IX_A", "IX_A"},
        {"IX_A", "IX_A", "IX_A"},
        // Taken by another index and the generated name refused.
        {"IX_B", "IX_A", "IX_A"},
        {"IX_NEW", "IX_NEW", "IX_NEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The name is read from the item rather than fixed, so the focus still finds the row after
        // a rename.
        Focus(table->GetIndices()->GetItem(0)->GetName());
        TcxTreeListNode* node = frame->tlObjects->FocusedNode();
        bool allow = true;
        // Follows the steps of a cell edit: editing begins, the cell gets the typed text, then the
        // rename runs. By then the cell has lost the old name, so RenameItem has to restore it
        // from elsewhere.
        frame->tlObjects->OnEditing(frame->tlObjects, node, frame->tlObjectsName, allow);
        node->SetTexts(0, c.typed);
        frame->RenameItem(frame->tlObjectsName);
        EXPECT_EQ(node->Texts(0), QString(c.shown));
        EXPECT_EQ(QString::fromUtf8(table->GetIndices()->GetItem(0)->GetName()), QString(c.stored));
    }
}

TEST_F(SubObjFrame, DropIsAPendingChangeReportedOnce)
{
    // Answers the confirmation with yes, without a dialog.
    SubEditorDialogs().YesNo = [](const QString&) { return true; };
    Focus("IX_B");
    frame->DropItem();
    EXPECT_EQ(Rows(), QStringList({"IX_A", "IX_C"}));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(actionsChanged, 1);
    // The index leaves the collection at once, while the DROP statement waits in the table's
    // changes: this database is offline and nothing is executed.
    EXPECT_EQ(table->GetIndices()->FindByName("IX_B"), nullptr);
    EXPECT_TRUE(table->IsModified());
    EXPECT_NE(table->GetChangesSQL().indexOf("DROP INDEX IX_B"), -1) << table->GetChangesSQL().toStdString();
}

TEST_F(SubObjFrame, KindsWithoutDescriptionsHideThePane)
{
    EXPECT_TRUE(frame->DescriptionVisible());
    EXPECT_TRUE(frame->tlObjectsComment->Visible());
    frame->Descriptions = false;
    // Changing the field has no effect by itself; this call applies it to both the pane and the
    // comment column.
    frame->UpdateDescriptionPane();
    EXPECT_FALSE(frame->DescriptionVisible());
    EXPECT_FALSE(frame->tlObjectsComment->Visible());
    // The test does not show the owner window, so isVisible() could not tell the two states apart.
    // isHidden() reports whether the pane itself was hidden.
    EXPECT_TRUE(frame->paDesc->isHidden());
    frame->Descriptions = true;
    frame->UpdateDescriptionPane();
    EXPECT_TRUE(frame->DescriptionVisible());
    EXPECT_FALSE(frame->paDesc->isHidden());
}

TEST_F(SubObjFrame, DescriptionsAreStoredTrimmedOnAPageChangeAndAsTypedOnLeavingTheMemo)
{
    struct Case {
        bool pageChange;
        const char* cell;
    };
    // The memo is left in two ways: by switching the page and by losing the focus.
    for (const Case& c : {Case{true, "padded"}, Case{false, "  padded\t"}}) {
        SCOPED_TRACE(c.pageChange);
        // Reset for each case, so that the count of 1 belongs to this page change alone.
        changed = 0;
        Focus("IX_A");
        // The first case ends on the second page, so the next has to return to the primary one
        // before it edits.
        frame->pcObjects->SetActivePage(frame->tsPrimary);
        frame->frmDesc->Memo()->setText("  padded\t");
        // In the second case the memo receives the very text the first one stored, and it must
        // still count as modified.
        EXPECT_TRUE(frame->DescriptionModified());
        EXPECT_TRUE(frame->frmDesc->isEnabled());
        if (c.pageChange)
            frame->pcObjects->SetActivePage(second);
        else
            Send(frame->frmDesc->Memo(), QEvent::FocusOut);
        // Either way the index keeps the two leading spaces and the trailing tab.
        EXPECT_EQ(table->GetIndices()->FindByName("IX_A")->GetCommentText(), QString("  padded\t"));
        if (!c.pageChange)
            EXPECT_EQ(frame->tlObjects->Items(0)->Texts(1), QString(c.cell));
        else
            EXPECT_EQ(changed, 1);
        // Storing clears the modified state, so the same edit is not pending any more.
        EXPECT_FALSE(frame->DescriptionModified());
    }
}

TEST_F(SubObjFrame, ADescriptionOfSeveralLinesShowsOnOneLineInItsCellAndWithCrLfInThePane)
{
    TIFIndex* index = table->GetIndices()->FindByName("IX_B");
    index->SetStateFlag(mstRefreshing, true);
    // The text mixes CR LF and a bare LF. In the cell each break becomes one space, CR LF counting
    // as one; in the pane both come out as CR LF.
    index->SetComment(QStringLiteral("first\r\nsecond\nthird"));
    index->SetStateFlag(mstRefreshing, false);
    // The description was changed on the index directly, so the row shows it only after a refill.
    frame->RefreshWith(false);
    ASSERT_EQ(Rows(), QStringList({"IX_A", "IX_B", "IX_C"}));
    EXPECT_EQ(frame->tlObjects->Items(1)->Texts(1), QString("first second third"));
    // The pane shows it with CR LF line ends.
    Focus("IX_B");
    EXPECT_EQ(frame->frmDesc->GetText(), QString("first\r\nsecond\r\nthird"));
}

TEST_F(SubObjFrame, ShortcutsWorkOnlyWhileTheFrameHasTheFocus)
{
    // The actions carry no shortcut until the list gets the focus, and lose it again on focus out,
    // so their keys stay free for the rest of the window.
    EXPECT_EQ(frame->aNew->ShortCut(), scNone);
    EXPECT_EQ(frame->aDrop->ShortCut(), scNone);
    Send(frame->tlObjects, QEvent::FocusIn);
    EXPECT_EQ(frame->aNew->ShortCut(), 0x2D);
    EXPECT_EQ(frame->aDrop->ShortCut(), 0x2E);
    EXPECT_EQ(frame->aEdit->ShortCut(), 0x0D);
    Send(frame->tlObjects, QEvent::FocusOut);
    EXPECT_EQ(frame->aNew->ShortCut(), scNone);
    // Export and duplicate stay off without their creators.
    EXPECT_FALSE(frame->aExportMetadata->isEnabled());
    EXPECT_FALSE(frame->aDuplicate->isVisible());
    EXPECT_TRUE(frame->aReorder->isVisible());
}

TEST_F(SubObjFrame, ColumnWidthsRoundTripAndNewItemsAreBold)
{
    // Every size change is stored; a frame made later on the owner reads the widths.
    frame->tlObjectsName->SetWidth(123);
    frame->tlObjectsComment->SetWidth(77);
    const QString stored = frame->tlObjects->ColumnWidthsText();
    // Made on the same owner and therefore on the same storage section, which is how it gets the
    // widths set on the first frame.
    auto* later = CreateForm<TIndexTestFrame>(owner.get());
    // The new frame is only prepared, not opened, so the stored widths must be in place by the end
    // of this call.
    PrepareSubObjFrame(later, owner.get(), nullptr, "T", {}, db.get(), owner.get());
    EXPECT_EQ(later->tlObjects->ColumnWidthsText(), stored);
    EXPECT_EQ(later->tlObjectsName->Width(), 123);
    delete later;

    // Unlike the setup's indices, this one is added as a pending change, with no
    // ClearModifications after it. That is what sets its row apart.
    table->NewIndex("IX_NEW");
    frame->RefreshWith(false);
    // Calls the draw handler with no painter and reads the font it leaves in the info. A name
    // without a row answers false too.
    auto boldOf = [&](const QString& name) {
        for (int i = 0; i < frame->tlObjects->Count(); ++i)
            if (frame->tlObjects->Items(i)->Texts(0) == name) {
                TcxTreeListCustomDrawInfo info;
                info.Node = frame->tlObjects->Items(i);
                info.Column = frame->tlObjectsName;
                frame->tlObjects->OnCustomDrawCell(frame->tlObjects, nullptr, info);
                return info.Font.bold();
            }
        return false;
    };
    EXPECT_TRUE(boldOf("IX_NEW"));
    EXPECT_FALSE(boldOf("IX_A"));
}
