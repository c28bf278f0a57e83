// The indices and constraints tabs over an offline table: the expression column by server,
// the extra menu items and when they show, and the constraint pages' shared menu.
#include "subeditors/ConstraintsFm.h"
#include "subeditors/IndicesFm.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"
#include "tests/subeditors/helpers/TableTabHost.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::TTableTabHost;

namespace {

// Runs the indices and constraints tabs over a model built in memory, with no server behind it.
// This helper gives table T two indices on A,B and one unique key on A, under the server kind and
// version passed in, and each test opens its frames on the result through a table host. The
// refreshing flag is set around the filling of each object and taken off the children before the
// table; the modifications are cleared last, so a test starts from an unmodified database.
std::unique_ptr<TIFDatabase> OfflineDatabase(int kind, double version)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetOffline(true);
    db->SetServerIdentity(kind, version);
    TIFTable* table = db->GetTables()->Add();
    table->SetStateFlag(mstRefreshing, true);
    table->SetName("T");
    for (const char* name : {"IX_A", "IX_B"}) {
        TIFIndex* index = table->GetIndices()->Add();
        index->SetStandaloneDatabase(db.get());
        index->SetStandaloneOwnerName("T");
        index->SetStateFlag(mstRefreshing, true);
        index->SetName(name);
        index->SetFieldList({"A", "B"});
        index->SetStateFlag(mstRefreshing, false);
    }
    // The cast is unchecked and relies on AddConstraint giving a TIFKey for ibctUnique.
    auto* key = static_cast<TIFKey*>(table->GetConstraints()->AddConstraint(ibctUnique));
    key->SetStateFlag(mstRefreshing, true);
    key->SetName("UQ_T");
    key->SetKeyFields({"A"});
    key->SetStateFlag(mstRefreshing, false);
    table->SetStateFlag(mstRefreshing, false);
    table->SetRefreshed(true);
    db->ClearModifications(false);
    return db;
}

// The menu's shown entries, separators as "-".
QStringList ShownMenu(QMenu* menu)
{
    QStringList shown;
    // Hidden separators are dropped like hidden items. Entries are named by object name, so the
    // expected lists do not depend on captions.
    for (QAction* item : menu->actions())
        if (item->isVisible())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
    return shown;
}

} // namespace

TEST(IndicesTab, TheExpressionColumnShowsFromFirebirdTwoOn)
{
    struct Case {
        int kind;
        double version;
        bool shown;
        const char* caption;
    };
    // 2.0 and 1.5 sit on either side of the switch. InterBase 7.5 has the higher number and still
    // hides the column, so the version alone does not decide.
    const Case cases[] = {
        {skFirebird, 3.0, true, "On Field(s)/Expression Value"},
        {skFirebird, 2.0, true, "On Field(s)/Expression Value"},
        {skFirebird, 1.5, false, "On Field(s)"},
        {skInterBase, 7.5, false, "On Field(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto db = OfflineDatabase(c.kind, c.version);
        // Declared after the database, so the host is destroyed first, while the database its
        // frame was opened on still exists.
        TTableTabHost host;
        TIndicesFrame* frame = host.Open<TIndicesFrame>(db.get(), "T");
        EXPECT_EQ(frame->tlcObjectsIsExpressionIndex->Visible(), c.shown);
        EXPECT_EQ(frame->tlObjectsOnFields->Caption(), QString::fromLatin1(c.caption));
        // The cell is found through the column's current item index, not a fixed position, and
        // shows the field list joined as "A,B".
        EXPECT_EQ(frame->tlObjects->Items(0)->Texts(frame->tlObjectsOnFields->ItemIndex()), "A,B");
    }
}

TEST(IndicesTab, TheMenuShowsTheExtraItemsThatCanRun)
{
    auto db = OfflineDatabase(skFirebird, 3.0);
    TTableTabHost host;
    TIndicesFrame* frame = host.Open<TIndicesFrame>(db.get(), "T");
    TIFTable* table = db->FindTable("T", false);
    // Added without the refreshing flag, unlike IX_A and IX_B, so it counts as new. The frame is
    // already open and has to be refilled before the row can be selected.
    TIFIndex* fresh = table->NewIndex("IX_NEW");
    fresh->SetFieldList({"C"});
    frame->RefreshWith(false);
    QMenu* menu = frame->PopupMenu();
    struct Case {
        const char* focus;
        QStringList tail;
    };
    const Case cases[] = {
        {"IX_A", {"-", "aRecompute", "aRecomputeAll", "aActivate", "aExportMetadata"}},
        // A new index: no Recompute Index; Recompute All begins the group.
        {"IX_NEW", {"-", "aRecomputeAll", "aActivate", "aExportMetadata"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        frame->SelectItemByName(c.focus);
        // The order matters: the selection decides the actions' state, and the popup items are
        // updated from that.
        frame->UpdateActions();
        frame->UpdatePopupItems();
        const QStringList shown = ShownMenu(menu);
        // Just the end of the menu is compared: for IX_A the last five entries, for IX_NEW the
        // last four. A failure prints the whole menu.
        EXPECT_EQ(shown.mid(shown.size() - c.tail.size()), c.tail) << shown.join(' ').toStdString();
    }
}

TEST(ConstraintsTab, EveryPageSharesTheMenuWithRecomputeBeforeExport)
{
    auto db = OfflineDatabase(skFirebird, 3.0);
    TTableTabHost host;
    TConstraintFrame* frame = host.Open<TConstraintFrame>(db.get(), "T");
    for (int page = 0; page < TConstraintFrame::PageCount; ++page)
        EXPECT_EQ(frame->PageGrid(page)->contextMenuPolicy(), Qt::CustomContextMenu) << page;
    // The object kind, the menu and tlObjects are all read for the current page, so the page is
    // chosen first.
    frame->SetPageIndex(TConstraintFrame::piUnique);
    EXPECT_EQ(frame->GetObjectKind(), 81);
    frame->UpdateActions();
    const QStringList shown = ShownMenu(frame->PopupMenu());
    const QStringList tail = {"-", "aRecompute", "-", "aExportMetadata"};
    EXPECT_EQ(shown.mid(shown.size() - tail.size()), tail) << shown.join(' ').toStdString();
    // A rename leaves the item with its new name pending; the refilled page shows it.
    frame->SelectItemByName("UQ_T");
    frame->DoRenameObject(frame->FindItem("UQ_T"), "UQ_T", "UQ_T_A");
    frame->RefreshWith(false);
    EXPECT_EQ(frame->tlObjects->Items(0)->Texts(0), "UQ_T_A");
    // The rename reports one change to the host; selecting and refilling add none.
    EXPECT_EQ(host.Changes, 1);
}

TEST(SubObjectTabs, TheActionsNameTheTabsItems)
{
    // The captions come from the installed server kind.
    harlock::test::TSubEditorTestStore store;
    auto db = OfflineDatabase(skFirebird, 3.0);
    TTableTabHost host;
    TIndicesFrame* indices = host.Open<TIndicesFrame>(db.get(), "T");
    TConstraintFrame* constraints = host.Open<TConstraintFrame>(db.get(), "T");
    struct Case {
        const char* trace;
        TSubObjFrame* frame;
        // -1 marks a frame without pages, for which the page switch below is skipped.
        int page;
        const char* fresh;
        const char* edit;
        const char* drop;
    };
    const Case cases[] = {
        {"indices", indices, -1, "New Index...", "Edit Index...", "Drop Index"},
        {"primary key", constraints, TConstraintFrame::piPrimary, "New Primary Key...", "Edit Primary Key...",
         "Drop Primary Key"},
        {"uniques", constraints, TConstraintFrame::piUnique, "New Unique...", "Edit Unique...", "Drop Unique"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        if (c.page >= 0)
            constraints->SetPageIndex(c.page);
        // Both constraint rows use the same frame and the same actions, so the captions have to be
        // renewed after the page switch: aNew goes from "New Primary Key..." to "New Unique...".
        c.frame->UpdateActions();
        EXPECT_EQ(c.frame->aNew->text(), QString::fromLatin1(c.fresh));
        EXPECT_EQ(c.frame->aEdit->text(), QString::fromLatin1(c.edit));
        EXPECT_EQ(c.frame->aDrop->text(), QString::fromLatin1(c.drop));
    }
}
