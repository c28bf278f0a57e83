// Diagram boxes: item lists with attribute rows, tables and views, and the diagram options.
#include "tests/designer/FakeHost.h"
#include "tests/designer/TestObjects.h"

#include "settings/ToolGroupOptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace harlock;
using namespace harlock::testing;

namespace {

// A model with one page, fed by a fake host. Members are built in declaration order, so the model
// exists before the page is made from it. Tests fill host.Tables or host.Procs and then call Add,
// which reads the rows.
struct Fixture {
    TvDBDHostModel model;
    TvDBDCustomModelPage* page;
    TFakeHost host;

    Fixture() : page(model.NewPage())
    {
        model.SetCurrentPage(page);
        host.Install(model);
    }
    // These are the page's options, not the model's own; items on the page follow these. The cast
    // result is dereferenced at once, so the page must hold a TvDBDModelOptions.
    TvDBDModelOptions& Options() { return *qobject_cast<TvDBDModelOptions*>(page->Options()); }

    // Creates an item on the page and loads its rows before returning. Whatever the rows depend
    // on, such as the host's columns, the events and the server kind, has to be set before the
    // call; a later change of the host's list needs another RefreshAttributes.
    template <typename T = TvDBDTable> T* Add(const QString& name, QPoint at = {100, 100})
    {
        T* item = TvDBDFloatObject::New<T>(page, nullptr);
        // Name, place and visibility are set inside one update bracket. The rows are read after it
        // closes, when the item already has the name the host is asked about.
        item->BeginUpdate();
        item->SetName(name);
        item->MoveTo(at);
        item->SetVisible(true);
        item->EndUpdate();
        item->RefreshAttributes();
        return item;
    }
};

// The rows in list order, which can differ from DrawnOrder when key rows are drawn first.
QStringList RowNames(const TvDBDCustomItemsList* item)
{
    QStringList names;
    for (const TvDBDCustomItem* row : item->Items().Rows())
        names << row->AttrName();
    return names;
}

// The rows in drawing order, top to bottom.
QStringList DrawnOrder(const TvDBDCustomItemsList* item)
{
    // A copy of the pointers is sorted, so the item's own list keeps its order.
    std::vector<const TvDBDCustomItem*> rows(item->Items().Rows().begin(),
                                             item->Items().Rows().end());
    // A smaller y is higher up. The sort is stable, so rows with the same y stay in list order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
        return a->BasePointL().y() < b->BasePointL().y();
    });
    QStringList names;
    for (const auto* row : rows)
        names << row->AttrName();
    return names;
}

// Looks up a row of kind 0, a column; parameters have kind 1 and are not found here. The result is
// null when there is no such row or it has another class, and most callers dereference it
// directly.
TvDBDBaseTableAttribute* Row(TvDBDCustomItemsList* item, const QString& name)
{
    return qobject_cast<TvDBDBaseTableAttribute*>(item->FindAttribute(name, 0));
}

} // namespace

TEST(DiagramItems, EmptyItemHasMinimumBodyAndFollowsAWiderHeader)
{
    Fixture f;
    // The table is known to the host but has no columns, so the size comes from the minimum values
    // alone.
    f.host.Tables["T"] = {};
    // With key rows first, a separator takes room in the body even when there are no key rows,
    // which would disturb the minimum height checked here.
    f.Options().SetDrawPKFirst(false);
    TvDBDTable* t = f.Add("T");
    EXPECT_EQ(t->Body->RectL().Width(), vDBDItemMinWidth);
    EXPECT_EQ(t->Body->RectL().Height(), vDBDItemMinBodyHeight);
    // The frame encloses header and body and adds the border once per axis: body width plus
    // border, and body height plus header height plus border.
    EXPECT_EQ(t->ResizeFrame->RectL().Width(), vDBDItemMinWidth + vDBDItemBorder);
    EXPECT_EQ(t->ResizeFrame->RectL().Height(),
              vDBDItemMinBodyHeight + t->Header->RectL().Height() + vDBDItemBorder);
    // Shadow 4 right of and below the body.
    EXPECT_EQ(t->Shadow->BasePointL(), QPoint(8, t->Body->BasePointL().y() + 4));

    f.host.Tables["A_TABLE_WITH_A_RATHER_LONG_NAME_INDEED"] = {};
    TvDBDTable* wide = f.Add("A_TABLE_WITH_A_RATHER_LONG_NAME_INDEED");
    EXPECT_GT(wide->Header->RectL().Width(), vDBDItemMinWidth);
    // Without rows, the header is what makes the body wider than the minimum, so both must end up
    // equally wide.
    EXPECT_EQ(wide->Body->RectL().Width(), wide->Header->RectL().Width());
}

// SizeBox gives the top left corner and a wished outer size. The corner is taken over in all three
// cases, while the size counts only where it goes beyond what the content needs.
TEST(DiagramItems, SizeBoxOnlyEnlargesAndFixesThePosition)
{
    struct Case {
        const char* what;
        TvDBDRect box;
        bool keepsContentWidth; // body as wide as without a box
        int32_t bodyWidth;      // else
        int32_t bodyHeight;     // 0: as without a box
    };
    // The first box is 60 wide and 200 tall, and still the content height is expected along with
    // the content width. The last is 308 by 308: 8 go to the border on each axis, which leaves a
    // body 300 wide and 300 for header and body together.
    const Case cases[] = {
        {"narrow box fixes the position only", {300, 200, 360, 400}, true, 0, 0},
        {"box smaller than the content", {300, 200, 370, 230}, true, 0, 0},
        {"wide tall box", {300, 200, 608, 508}, false, 300, 300 - 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        // An item of the same name gets the same rows, so its size without a box serves as the
        // measure for the boxed one.
        TvDBDTable* plain = f.Add("CUSTOMERS");
        const int32_t contentW = plain->Body->RectL().Width();
        const int32_t contentH = plain->Body->RectL().Height();
        TvDBDTable* t = f.Add("CUSTOMERS", {10, 10});
        t->SizeBox = c.box;
        // Assigning SizeBox only stores the rectangle; Realign lays the item out by it.
        t->Realign();
        EXPECT_EQ(t->GetBasePoint(), QPoint(c.box.Left, c.box.Top)) << c.what;
        if (c.keepsContentWidth) {
            EXPECT_EQ(t->Body->RectL().Width(), contentW) << c.what;
            EXPECT_EQ(t->Body->RectL().Height(), contentH) << c.what;
        } else {
            EXPECT_EQ(t->Body->RectL().Width(), c.bodyWidth) << c.what;
            // The box height covers the header too, so the body gets what the header leaves of the
            // 300.
            EXPECT_EQ(t->Body->RectL().Height() + t->Header->RectL().Height(), c.bodyHeight)
                << c.what;
            // The header is cut to the body.
            EXPECT_EQ(t->Header->RectL().Width(), c.bodyWidth) << c.what;
        }
    }
}

TEST(DiagramItems, ResizeDragStaysInsideTheModelRectangle)
{
    Fixture f;
    TRecordingWindow window;
    f.model.AddWindow(&window);
    // Snapping would round the dragged corner to the grid, and the exact 500 and 400 below would
    // no longer hold.
    f.Options().SetSnapToGrid(false);
    TvDBDTable* t = f.Add("CUSTOMERS", {100, 100});
    f.page->Select(t);
    ASSERT_TRUE(t->ResizeFrame->Visible());
    const TvDBDRect frame = t->ResizeFrame->GetRect();
    // Two units inside the frame's bottom right corner, so that the point falls on that handle.
    const QPoint corner(frame.Right - 2, frame.Bottom - 2);
    TvDBDFloatObject* hit = nullptr;
    // HitTest returns the kind of the part hit and sets the item. The kind is passed on to the
    // mouse calls, which start the resize rather than a move of the item.
    const int32_t kind = f.page->HitTest(&window, corner, hit);
    ASSERT_EQ(hit, t);
    t->MouseDown(&window, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, corner, corner, kind);
    ASSERT_EQ(t->ResizeHandle, int(rhBottomRight));
    // The first move lies inside the model rectangle and is accepted. The second lies outside and
    // is dropped as a whole: the box keeps 500, 400 and is not stretched to the model's edge.
    t->MouseMove(&window, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400), QPoint(500, 400), kind);
    t->MouseMove(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20000, 20000),
                 QPoint(20000, 20000), kind);
    EXPECT_EQ(t->SizeBox, TvDBDRect(frame.Left, frame.Top, 500, 400));
    // Releasing outside the rectangle must not change the size either; it ends the drag with the
    // last accepted box.
    t->MouseUp(&window, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPoint(20000, 20000),
               QPoint(20000, 20000), kind);
    // -1 stands for no handle being dragged.
    EXPECT_EQ(t->ResizeHandle, -1);
    EXPECT_TRUE(t->Selected());
    EXPECT_EQ(t->ResizeFrame->GetRect().Right, 500);
    EXPECT_EQ(t->ResizeFrame->GetRect().Bottom, 400);
    // The window is declared after the fixture and is destroyed before it, so the model has to let
    // go of its pointer first.
    f.model.RemoveWindow(&window);
}

// A refresh has to bring the rows in line with the host's list, in order and in number. Existing
// rows are moved, not rebuilt, which keeps what is attached to them, such as the selection or
// colours set by the user.
TEST(DiagramItems, RowsFollowTheHostList)
{
    struct Case {
        const char* what;
        std::vector<TFakeColumn> next;
        QStringList rows;
    };
    const std::vector<TFakeColumn> start = {TFakeHost::Col("A", "INTEGER"),
                                            TFakeHost::Col("B", "INTEGER"),
                                            TFakeHost::Col("C", "INTEGER")};
    const Case cases[] = {
        {"reordered", {start[2], start[0], start[1]}, {"C", "A", "B"}},
        {"renamed", {start[0], TFakeHost::Col("B2", "INTEGER"), start[2]}, {"A", "B2", "C"}},
        {"vanished", {start[0], start[2]}, {"A", "C"}},
        {"added", {start[0], start[1], start[2], TFakeHost::Col("D", "")}, {"A", "B", "C", "D"}},
        {"emptied", {}, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // With key rows first off, the drawn order must equal the list order, so one expected list
        // serves for both checks.
        f.Options().SetDrawPKFirst(false);
        f.host.Tables["T"] = start;
        TvDBDTable* t = f.Add("T");
        // Row addresses before the refresh. They are only compared, never followed, since a
        // refresh may drop rows.
        std::vector<const TvDBDCustomItem*> before(t->Items().Rows().begin(),
                                                   t->Items().Rows().end());
        f.host.Tables["T"] = c.next;
        t->RefreshAttributes();
        EXPECT_EQ(RowNames(t), c.rows) << c.what;
        EXPECT_EQ(DrawnOrder(t), c.rows) << c.what;
        // Index has to be renumbered after rows move, vanish or are added.
        for (int i = 0; i < t->Items().Count(); ++i)
            EXPECT_EQ(t->GetItem(i)->Index, i) << c.what;
        if (QString(c.what) == "reordered") { // the same rows, moved
            // C was third and is now first; the equal address shows that it is the same object.
            EXPECT_EQ(t->GetItem(0), before[2]) << c.what;
        }
    }
}

// A row is identified by name and kind together. Matching by name alone would merge the two
// entries into one row.
TEST(DiagramItems, ColumnAndParameterOfOneNameStayTwoRows)
{
    Fixture f;
    // Set after the fixture has installed the host, so this handler replaces the host's own list.
    f.model.GetTableColsList = [](QObject*, const QString&, TvDBDNameList& s) {
        s.Add("X", 0);
        s.Add("X", 1);
    };
    f.model.GetTableColumnParams = nullptr; // a column row would read itself as kind 0
    TvDBDTable* t = f.Add("T");
    ASSERT_EQ(t->Items().Count(), 2);
    EXPECT_NE(t->FindAttributeExact("X", 0), t->FindAttributeExact("X", 1));
    // The second refresh has to find both rows again by name and kind, neither adding a third nor
    // turning one into the other.
    t->RefreshAttributes();
    EXPECT_EQ(t->Items().Count(), 2);
    EXPECT_EQ(t->GetItem(0)->Kind, 0);
    EXPECT_EQ(t->GetItem(1)->Kind, 1);
}

// The text is the name, then a colon with the domain or, if there is none, the data type, then a
// blank and the info when it is shown. With domain D_ID and type INTEGER, row A reads "A: D_ID".
TEST(DiagramItems, RowTextRules)
{
    struct Case {
        const char* name;
        const char* domain;
        const char* type;
        const char* info;
        bool showInfo;
        const char* text;
    };
    const Case cases[] = {
        {"A", "", "", "", true, "A"},
        {"A", "", "INTEGER", "", true, "A: INTEGER"},
        {"A", "D_ID", "INTEGER", "", true, "A: D_ID"},
        {"A", "", "INTEGER", "(PK)", true, "A: INTEGER (PK)"},
        {"A", "", "INTEGER", "(PK)", false, "A: INTEGER"},
        {"A", "", "", "", true, "A"}, // an empty info adds no blank
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Options().SetShowAttrInfo(c.showInfo);
        // Without this event, domain, type and info come from the setters below and not from the
        // host.
        f.model.GetTableColumnParams = nullptr;
        f.host.Tables["T"] = {TFakeHost::Col(c.name, "")};
        TvDBDTable* t = f.Add("T");
        TvDBDCustomItem* row = t->GetItem(0);
        row->SetDomain(c.domain);
        row->SetDataType(c.type);
        row->SetInfoText(c.info);
        EXPECT_EQ(row->Text(), QString(c.text)) << c.text;
    }
}

TEST(DiagramItems, RowsAddedWhileSelectedComeInSelected)
{
    Fixture f;
    f.host.Tables["T"] = {TFakeHost::Col("A", "")};
    TvDBDTable* t = f.Add("T");
    // Selecting the table does not select the rows it already has, so A stays unselected while B,
    // created during the refresh, takes over the table's selection.
    f.page->Select(t);
    f.host.Tables["T"].push_back(TFakeHost::Col("B", ""));
    t->RefreshAttributes();
    ASSERT_EQ(t->Items().Count(), 2);
    EXPECT_FALSE(t->GetItem(0)->Selected());
    EXPECT_TRUE(t->GetItem(1)->Selected());
}

TEST(DiagramItems, NamesOnlyShowsTheHeaderWithoutHandles)
{
    Fixture f;
    TvDBDTable* t = f.Add("CUSTOMERS");
    f.page->Select(t);
    ASSERT_TRUE(t->ResizeFrame->Visible());
    // The setter alone has to reach the items on the page; no refresh or realign follows here.
    f.Options().SetShowOnlyNames(true);
    EXPECT_TRUE(t->ShowOnlyNames());
    EXPECT_FALSE(t->Body->Visible());
    EXPECT_FALSE(t->ResizeFrame->Visible());
    for (const TvDBDCustomItem* row : t->Items().Rows())
        EXPECT_FALSE(row->Visible());
    // With the body hidden, the frame is measured from the header in both directions, and the
    // object's rectangle shrinks to the header's height.
    EXPECT_EQ(t->ResizeFrame->RectL().Width(), t->Header->RectL().Width() + vDBDItemBorder);
    EXPECT_EQ(t->ResizeFrame->RectL().Height(), t->Header->RectL().Height() + vDBDItemBorder);
    EXPECT_EQ(t->GetObjRect().Height(), t->Header->RectL().Height());
    EXPECT_EQ(t->Header->GetPenWidth(), 1);
    f.Options().SetShowOnlyNames(false);
    EXPECT_TRUE(t->Body->Visible());
    // The table was never deselected, so its handles come back together with the body.
    EXPECT_TRUE(t->ResizeFrame->Visible());
    EXPECT_TRUE(t->GetItem(0)->Visible());
}

TEST(DiagramItems, UndoBringsBackTheSizeBoxAndColours)
{
    Fixture f;
    TvDBDTable* t = f.Add("CUSTOMERS", {50, 50});
    const int32_t width = t->Body->RectL().Width();
    TvDBDUndoRecord before;
    // The record is keyed by the item's name.
    t->SaveState(before);
    EXPECT_EQ(before.Key, QString("CUSTOMERS"));
    t->SizeBox = TvDBDRect(50, 50, 450, 350);
    t->Realign();
    // Makes sure the 400 by 300 box really widened the body; otherwise the last comparison would
    // hold without any restoring.
    ASSERT_GT(t->Body->RectL().Width(), width);
    // No Realign follows, so RestoreState has to lay the item out again itself.
    t->RestoreState(before);
    EXPECT_EQ(t->GetBasePoint(), QPoint(50, 50));
    EXPECT_EQ(t->Body->RectL().Width(), width);
}

// Key rows are drawn above a line and the others below it, each group in list order. The list
// itself is not reordered; DrawnOrder reads the positions.
TEST(DiagramTables, KeyRowsFirstUnderALine)
{
    struct Case {
        const char* what;
        std::vector<TFakeColumn> columns;
        QStringList drawn;
        int keyRows;
    };
    const Case cases[] = {
        {"no key rows", {TFakeHost::Col("A", ""), TFakeHost::Col("B", "")}, {"A", "B"}, 0},
        {"only key rows",
         {TFakeHost::Col("A", "", true), TFakeHost::Col("B", "", true)},
         {"A", "B"},
         2},
        {"mixed",
         {TFakeHost::Col("A", ""), TFakeHost::Col("K1", "", true), TFakeHost::Col("B", ""),
          TFakeHost::Col("K2", "", true)},
         {"K1", "K2", "A", "B"},
         2},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.Tables["T"] = c.columns;
        TvDBDTable* t = f.Add("T");
        EXPECT_EQ(DrawnOrder(t), c.drawn) << c.what;
        // The line is shown even when one of its two sides is empty.
        ASSERT_TRUE(t->KeySeparator->Visible()) << c.what;
        const int32_t lineY = t->KeySeparator->PointL(0).y();
        const int32_t bodyY = t->Body->BasePointL().y();
        // The line runs over the full width of the body, from its left edge to its right.
        EXPECT_EQ(t->KeySeparator->PointL(0).x(), t->Body->BasePointL().x()) << c.what;
        EXPECT_EQ(t->KeySeparator->PointL(1).x(),
                  t->Body->BasePointL().x() + t->Body->RectL().Width())
            << c.what;
        const auto* first = t->FindAttribute(c.drawn.front(), 0);
        const auto* last = t->FindAttribute(c.drawn.back(), 0);
        const int32_t rowH = first->RectL().Height();
        if (c.keyRows == 0) {
            EXPECT_EQ(lineY, bodyY + 4 + 16) << c.what;
            EXPECT_EQ(first->BasePointL().y(), lineY + 4) << c.what;
        } else if (c.keyRows == int(c.columns.size())) {
            // Only key rows: the line touches the last one, and an empty area below it closes the
            // body 16 + 4 + 1 = 21 further down.
            EXPECT_EQ(lineY, last->BasePointL().y() + rowH) << c.what;
            EXPECT_EQ(t->Body->RectL().Height(), lineY + 16 + 4 + 1 - bodyY) << c.what;
        } else {
            const auto* lastKey = t->FindAttribute("K2", 0);
            // Both kinds: the line lies directly under K2, the last key row, and A starts 1 below,
            // just past the line.
            EXPECT_EQ(lineY, lastKey->BasePointL().y() + rowH) << c.what;
            EXPECT_EQ(t->FindAttribute("A", 0)->BasePointL().y(), lineY + 1) << c.what;
        }
    }
    Fixture off;
    // Switched off, K keeps its place after A and no line is drawn.
    off.Options().SetDrawPKFirst(false);
    off.host.Tables["T"] = {TFakeHost::Col("A", ""), TFakeHost::Col("K", "", true)};
    TvDBDTable* t = off.Add("T");
    EXPECT_EQ(DrawnOrder(t), QStringList({"A", "K"}));
    EXPECT_FALSE(t->KeySeparator->Visible());
}

TEST(DiagramTables, RowLookAndIconFromTheFlags)
{
    Fixture f;
    TvDBDModelOptions& o = f.Options();
    // The copies are made before any pixel is set. QImage shares data until it is written, so each
    // fill detaches its image and the four get their own colours.
    QImage pk(16, 16, QImage::Format_ARGB32), pfk = pk, plain = pk, fk = pk;
    pk.fill(Qt::red);
    pfk.fill(Qt::blue);
    plain.fill(Qt::gray);
    fk.fill(Qt::green);
    o.SetPicture(opFieldPKIcon, pk);
    o.SetPicture(opFieldPFKIcon, pfk);
    o.SetPicture(opFieldIcon, plain);
    o.SetPicture(opFieldFKIcon, fk);
    // Distinct looks: the primary key bold and coloured, the foreign key in another font colour
    // and background.
    o.ObjectAttr(vdbdPrimaryKey)->GetFont()->Style = TFont::fsBold;
    o.ObjectAttr(vdbdPrimaryKey)->GetFont()->Color = 0x0000C0;
    o.ObjectAttr(vdbdForeignKey)->GetFont()->Color = 0x00C000;
    o.ObjectAttr(vdbdForeignKey)->SetBackgroundColor(0xE0FFE0);
    o.ObjectAttr(vdbdNotNull)->GetFont()->Color = 0x808000;
    // The flags after the type are primary key, foreign key and not null, in that order. PF has
    // the first two and needs the combined icon and a look merged from both.
    f.host.Tables["T"] = {TFakeHost::Col("PF", "INTEGER", true, true),
                          TFakeHost::Col("NN", "INTEGER", false, false, true),
                          TFakeHost::Col("F", "INTEGER", false, true),
                          TFakeHost::Col("P", "INTEGER", true), TFakeHost::Col("X", "INTEGER")};
    TvDBDTable* t = f.Add("T");

    TvDBDBaseTableAttribute* pf = Row(t, "PF");
    EXPECT_EQ(pf->Picture()->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(pf->GetFontColor(), 0x0000C0); // the primary key's value wins
    EXPECT_TRUE(pf->GetFontStyle() & TFont::fsBold);
    EXPECT_EQ(pf->GetBrushColor(), 0xE0FFE0); // the foreign key's, where the key's is plain
    EXPECT_EQ(Row(t, "P")->Picture()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(Row(t, "F")->Picture()->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(Row(t, "X")->Picture()->pixelColor(0, 0), QColor(Qt::gray));
    TvDBDBaseTableAttribute* nn = Row(t, "NN");
    EXPECT_EQ(nn->GetObjectAttr(), o.ObjectAttr(vdbdNotNull)); // the flag's own look
    EXPECT_EQ(nn->GetFontColor(), 0x808000);
    EXPECT_EQ(nn->Picture()->pixelColor(0, 0), QColor(Qt::gray)); // not null keeps the icon

    // Without icons Picture is null, not a blank image, and rows that already exist follow the
    // switch at once.
    o.SetShowAttrIcons(false);
    EXPECT_EQ(pf->Picture(), nullptr);
    EXPECT_EQ(Row(t, "X")->Picture(), nullptr);
}

TEST(DiagramTables, FlagChangeMovesTheRowToItsNewLookButKeepsUserColours)
{
    Fixture f;
    TvDBDModelOptions& o = f.Options();
    o.ObjectAttr(vdbdForeignKey)->GetFont()->Color = 0x00C000;
    f.host.Tables["T"] = {TFakeHost::Col("A", "INTEGER"), TFakeHost::Col("B", "INTEGER")};
    TvDBDTable* t = f.Add("T");
    // Only the background is overridden. After the refresh the font colour must come from the
    // foreign key look while this value stays, so overrides are kept for each property by itself.
    Row(t, "B")->SetBrushColor(0x123456); // the user's colour
    f.host.Tables["T"] = {TFakeHost::Col("A", "INTEGER", false, true),
                          TFakeHost::Col("B", "INTEGER", false, true)};
    t->RefreshAttributes();
    EXPECT_EQ(Row(t, "A")->GetFontColor(), 0x00C000);
    EXPECT_EQ(Row(t, "B")->GetFontColor(), 0x00C000);
    EXPECT_EQ(Row(t, "B")->GetBrushColor(), 0x123456);
}

// The same view is built for two server kinds. The data type arrives for both, but key and not
// null flags are expected only for dmsOracle.
TEST(DiagramTables, ViewFieldsShowKeysOnlyFromTheExtendedEvent)
{
    for (TvDBDModelServer server : {dmsOther, dmsOracle}) {
        Fixture f;
        // Has to be set before Add, which is when the view reads its fields.
        f.model.Server = server;
        TvDBDView* v = f.Add<TvDBDView>("V_BIG_ORDERS");
        TvDBDBaseTableAttribute* id = Row(v, "ORDER_ID");
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->DataType(), QString("INTEGER"));
        EXPECT_EQ(id->PrimaryKey, server == dmsOracle);
        EXPECT_EQ(id->NotNull, server == dmsOracle);
        EXPECT_EQ(v->Body->GetPenStyle(), Qt::DotLine);
        EXPECT_EQ(v->Body->RoundWidth(), 10);
    }
}

TEST(DiagramTables, MetadataGivesRowsKeysAndCaption)
{
    Fixture f;
    f.Options().SetShowAttrInfo(true);
    // The metadata event supplies caption, columns and keys in one call. Keys name their columns,
    // and the row flags follow from finding a row's name in a key.
    f.model.GetEntityMetadata = [](QObject*, const QString& name, TvDBDEntityMetadata& m) {
        m.Caption = name + " (orders)";
        for (const char* c : {"ID", "CODE"}) {
            auto col = std::make_unique<TvDBDColumnEntry>();
            col->Name = c;
            col->DataType = "INTEGER";
            col->NotNull = true;
            m.Columns.push_back(std::move(col));
        }
        m.PrimaryKey = std::make_unique<TvDBDKeyEntry>();
        m.PrimaryKey->Columns = QStringList{"ID"};
        auto uk = std::make_unique<TvDBDKeyEntry>();
        uk->Columns = QStringList{"CODE"};
        m.UniqueKeys.push_back(std::move(uk));
    };
    // With the column event unset, type and flags can come only from the metadata.
    f.model.GetTableColumnParams = nullptr;
    TvDBDTable* t = f.Add("ORDERS");
    EXPECT_EQ(t->Header->Text(), QString("ORDERS (orders)"));
    ASSERT_EQ(t->Items().Count(), 2);
    EXPECT_TRUE(Row(t, "ID")->PrimaryKey);
    EXPECT_TRUE(Row(t, "CODE")->Unique);
    EXPECT_FALSE(Row(t, "CODE")->PrimaryKey);
    // A unique key column is marked (AK) in its info, which the text appends after the type. ID
    // gets no mark, so its text ends with the type although info is shown.
    EXPECT_EQ(Row(t, "CODE")->InfoText(), QString("(AK)"));
    EXPECT_EQ(Row(t, "CODE")->Text(), QString("CODE: INTEGER (AK)"));
    EXPECT_EQ(Row(t, "ID")->Text(), QString("ID: INTEGER"));
}

TEST(DiagramTables, DependentTableHasRoundedCorners)
{
    Fixture f;
    TvDBDTable* t = f.Add("ORDER_LINES");
    EXPECT_EQ(t->Body->RoundWidth(), 0);
    t->SetDependent(true);
    // The setter applies the corners at once to body and shadow, which have to match; clearing the
    // flag makes the box square again.
    EXPECT_EQ(t->Body->RoundWidth(), 8);
    EXPECT_EQ(t->Shadow->RoundHeight(), 8);
    t->SetDependent(false);
    EXPECT_EQ(t->Body->RoundWidth(), 0);
}

TEST(DiagramTables, ForeignKeyColumnsByName)
{
    Fixture f;
    TvDBDTable* t = f.Add("CUSTOMERS");
    // Names match without regard to case: "name" marks the row NAME. The rows must exist already,
    // so this comes after Add.
    t->SetForeignKeyColumns({"name", "NOTE"});
    EXPECT_TRUE(Row(t, "NAME")->ForeignKey);
    EXPECT_TRUE(Row(t, "NOTE")->ForeignKey);
    EXPECT_FALSE(Row(t, "EMAIL")->ForeignKey);
    // Besides the flag, the row switches to the foreign key look.
    EXPECT_EQ(Row(t, "NOTE")->GetObjectAttr(), f.Options().ObjectAttr(vdbdForeignKey));
}

TEST(DiagramOptions, Defaults)
{
    TvDBDHostModel model;
    auto* o = qobject_cast<TvDBDModelOptions*>(model.Options());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetNotation(), mnIDEF1x);
    EXPECT_TRUE(o->GetShowEntIcons());
    EXPECT_TRUE(o->GetShowAttrIcons());
    EXPECT_TRUE(o->GetDrawPKFirst());
    EXPECT_TRUE(o->GetShowAttrInfo());
    EXPECT_TRUE(o->GetBringFocusedToFront());
    EXPECT_FALSE(o->GetShowOnlyNames());
    EXPECT_FALSE(o->GetDrawFKNames());
    EXPECT_FALSE(o->GetDragFieldName());
    // Graphic gives null for an unset picture, so code that draws one has to allow for that.
    for (int i = 0; i < opPictureCount; ++i)
        EXPECT_EQ(o->Graphic(TvDBDOptionPicture(i)), nullptr) << i;
}

TEST(DiagramOptions, SetDefaultsKeepingTheGrid)
{
    TvDBDHostModel model;
    auto* o = qobject_cast<TvDBDModelOptions*>(model.Options());
    o->SetShowOnlyNames(true);
    o->SetDrawFKNames(true);
    o->SetShowAttrInfo(false);
    o->SetDragFieldName(true);
    o->SetNotation(mnIE);
    // The argument protects more than the grid: names-only, foreign key names and the notation
    // stay as set, while attribute info and field name dragging go back to their defaults.
    o->SetDefaults(true);
    EXPECT_TRUE(o->GetShowOnlyNames());
    EXPECT_TRUE(o->GetDrawFKNames());
    EXPECT_TRUE(o->GetShowAttrInfo());
    EXPECT_FALSE(o->GetDragFieldName());
    EXPECT_EQ(o->GetNotation(), mnIE);
    o->SetDefaults(false);
    EXPECT_FALSE(o->GetShowOnlyNames());
    EXPECT_FALSE(o->GetDrawFKNames());
}

TEST(DiagramOptions, AssignRules)
{
    TvDBDHostModel model;
    TvDBDModelOptions source(&model, nullptr), target(&model, nullptr);
    QImage red(8, 8, QImage::Format_ARGB32), blue = red;
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    source.SetPicture(opTableIcon, red);
    // Filled as well to show that the target's table icon alone decides whether the pictures are
    // copied, not each picture for itself.
    source.SetPicture(opViewIcon, red);
    source.SetNotation(mnIE);
    // Differs from the default true, as the next setting differs from its false, so a copy by
    // mistake would show in the target.
    source.SetShowAttrInfo(false);
    source.SetDragFieldName(true);
    source.SetDrawPKFirst(false);
    source.SetDrawFKNames(true);

    target.Assign(&source); // empty table icon: the pictures come over
    EXPECT_EQ(target.Graphic(opViewIcon)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(target.GetNotation(), mnIE);
    EXPECT_FALSE(target.GetDrawPKFirst());
    EXPECT_TRUE(target.GetDrawFKNames());
    EXPECT_TRUE(target.GetShowAttrInfo()); // not copied
    EXPECT_FALSE(target.GetDragFieldName());

    TvDBDModelOptions filled(&model, nullptr);
    filled.SetPicture(opTableIcon, blue);
    filled.Assign(&source); // a table icon held: every picture stays, empty ones too
    EXPECT_EQ(filled.Graphic(opTableIcon)->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(filled.Graphic(opViewIcon), nullptr);
}

TEST(DiagramOptions, RoundTripThroughTheDesignerSettings)
{
    TvDBDHostModel model;
    TBaseVDDOptions settings;
    // The designer settings are another class with their own notation enum and partly other names:
    // ShowGrid here answers to DrawGrid in the model options. Assign has to translate in both
    // directions.
    settings.Notation = TBaseVDDOptions::mnIE;
    settings.ShowGrid = false;
    settings.GridXSize = 20;
    settings.DrawPKFirst = false;
    settings.ShowEntIcons = false;
    settings.ShowAttrIcons = false;
    settings.DrawFKNames = true;
    settings.ShowOnlyNames = true;
    settings.ShowAttrInfo = false;
    settings.GetTableAttr()->SetBackgroundColor(0x00FFEE);
    TvDBDModelOptions o(&model, nullptr);
    o.Assign(&settings);
    EXPECT_EQ(o.GetNotation(), mnIE);
    EXPECT_FALSE(o.GetDrawGrid());
    EXPECT_EQ(o.GetGridXSize(), 20);
    EXPECT_FALSE(o.GetDrawPKFirst());
    EXPECT_FALSE(o.GetShowEntIcons());
    EXPECT_FALSE(o.GetShowAttrIcons());
    EXPECT_TRUE(o.GetDrawFKNames());
    EXPECT_TRUE(o.GetShowOnlyNames());
    EXPECT_TRUE(o.GetShowAttrInfo()); // not copied
    EXPECT_EQ(o.ObjectAttr(vdbdTable)->GetBackgroundColor(), 0x00FFEE);

    // A fresh object, so the values checked below can only have come back through the model
    // options.
    TBaseVDDOptions back;
    back.Assign(&o);
    EXPECT_EQ(back.Notation, TBaseVDDOptions::mnIE);
    EXPECT_FALSE(back.ShowGrid);
    EXPECT_EQ(back.GridXSize, 20);
    EXPECT_FALSE(back.DrawPKFirst);
    EXPECT_FALSE(back.ShowEntIcons);
    EXPECT_FALSE(back.ShowAttrIcons);
    EXPECT_TRUE(back.DrawFKNames);
    EXPECT_TRUE(back.ShowOnlyNames);
    EXPECT_EQ(back.GetTableAttr()->GetBackgroundColor(), 0x00FFEE);
}

// Options take the drawing switches of other options; the defaults put them back unless the
// grid is kept.
TEST(DiagramOptions, SwitchesCopyBetweenOptionsAndReturnToTheirDefaults)
{
    TvDBDHostModel model;
    TvDBDModelOptions source(&model, nullptr);
    TvDBDModelOptions o(&model, nullptr);
    source.SetShowAttrIcons(false);
    source.SetShowEntIcons(false);
    source.SetDrawPKFirst(false);
    source.SetShowOnlyNames(true);
    source.SetDrawFKNames(true);
    // Captures the options by reference, so each call reads the switches as they are at that
    // moment.
    const auto switches = [&o] {
        return std::vector<bool>{o.GetShowAttrIcons(), o.GetShowEntIcons(), o.GetDrawPKFirst(),
                                 o.GetShowOnlyNames(), o.GetDrawFKNames()};
    };
    // Each value is the opposite of its default, so a switch that was not copied cannot pass for
    // one that was.
    const std::vector<bool> copied{false, false, false, true, true};
    o.Assign(&source);
    EXPECT_EQ(switches(), copied);
    o.SetDefaults(true);
    EXPECT_EQ(switches(), copied);
    o.SetDefaults(false);
    EXPECT_EQ(switches(), (std::vector<bool>{true, true, true, false, false}));
}

TEST(DiagramOptions, ChangesReachThePageOnlyWhenTheyChangeSomething)
{
    Fixture f;
    TRecordingWindow window;
    f.model.AddWindow(&window);
    window.SetPage(f.page);
    int changes = 0;
    f.model.OnChange = [&changes](QObject*) { ++changes; };
    // Adding the table itself causes redraws and change events, so both counters are cleared after
    // it.
    TvDBDTable* t = f.Add("CUSTOMERS");
    window.Reset();
    changes = 0;
    // Both calls set the value already held by default. Such a call must neither redraw nor report
    // a change.
    f.Options().SetNotation(mnIDEF1x); // the same notation
    f.Options().SetDrawPKFirst(true);
    // A change may redraw the whole window or a part of it; the sum covers both ways.
    EXPECT_EQ(window.WholeInvalidations + window.InvalidateCount, 0);
    EXPECT_EQ(changes, 0);
    f.Options().SetNotation(mnIE);
    EXPECT_GT(window.WholeInvalidations + window.InvalidateCount, 0);
    // The model's own options belong to no page: names-only there reaches no item.
    qobject_cast<TvDBDModelOptions*>(f.model.Options())->SetShowOnlyNames(true);
    EXPECT_FALSE(t->ShowOnlyNames());
    f.model.RemoveWindow(&window);
}

TEST(DiagramProcedures, ParameterSeparatorClosesTheParameterRows)
{
    struct Case {
        const char* what;
        std::vector<TFakeColumn> params;
    };
    const Case cases[] = {
        {"no parameters", {}},
        {"parameters", {TFakeHost::Param("A", "INTEGER", ptIn), TFakeHost::Param("B", "", ptOut)}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Leaves the parameter line as the only separator, so no key line shifts the rows.
        f.Options().SetDrawPKFirst(false);
        f.host.Procs["P"] = c.params;
        TvDBDStoredProc* p = f.Add<TvDBDStoredProc>("P");
        ASSERT_TRUE(p->ParamSeparator->Visible()) << c.what;
        EXPECT_FALSE(p->KeySeparator->Visible()) << c.what;
        const int32_t bodyY = p->Body->BasePointL().y();
        const int32_t lineY = p->ParamSeparator->PointL(0).y();
        if (c.params.empty()) {
            // Without parameters the line lies 4 + 2 = 6 below the body's top, and the body keeps
            // its minimum height.
            EXPECT_EQ(lineY, bodyY + 4 + 2) << c.what;
            EXPECT_EQ(p->Body->RectL().Height(), vDBDItemMinBodyHeight) << c.what;
        } else {
            const TvDBDCustomItem* last = p->FindAttribute("B", 1);
            EXPECT_EQ(lineY, last->BasePointL().y() + last->RectL().Height()) << c.what;
            // The body ends 2 + 4 + 1 = 7 below the line, unless that falls short of the minimum
            // height.
            EXPECT_EQ(p->Body->RectL().Height(),
                      std::max(lineY + 2 + 4 + 1 - bodyY, vDBDItemMinBodyHeight))
                << c.what;
        }
        EXPECT_EQ(p->Body->GetPenStyle(), Qt::DashDotLine) << c.what;
        EXPECT_EQ(p->Body->RoundWidth(), 10) << c.what;
    }
    Fixture f;
    TvDBDStoredFunc* fn = f.Add<TvDBDStoredFunc>("ORDER_TOTAL");
    EXPECT_EQ(fn->Body->GetPenStyle(), Qt::DashDotDotLine);
    // The separator uses the same pen style as the body, so a function's line differs from a
    // procedure's.
    EXPECT_EQ(fn->ParamSeparator->GetPenStyle(), Qt::DashDotDotLine);
    EXPECT_EQ(fn->GetItem(0)->GetObjectAttr(), f.Options().ObjectAttr(vdbdFunction));
}

TEST(DiagramProcedures, ParameterIconsAndHints)
{
    Fixture f;
    TvDBDModelOptions& o = f.Options();
    // One colour for each direction, so a single pixel tells which icon a row has chosen.
    const std::pair<TvDBDOptionPicture, Qt::GlobalColor> pictures[] = {{opParamInIcon, Qt::red},
                                                                       {opParamOutIcon, Qt::green},
                                                                       {opParamInOutIcon, Qt::blue},
                                                                       {opReturnIcon, Qt::yellow}};
    for (const auto& [which, colour] : pictures) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        o.SetPicture(which, image);
    }
    f.host.Procs["P"] = {TFakeHost::Param("I", "INTEGER", ptIn), TFakeHost::Param("O", "", ptOut),
                         TFakeHost::Param("IO", "DATE", ptInOut),
                         TFakeHost::Param("R", "INTEGER", ptReturn)};
    TvDBDStoredProc* p = f.Add<TvDBDStoredProc>("P");
    struct Case {
        const char* name;
        Qt::GlobalColor icon;
        const char* hint;
    };
    // The hint's lines are parted by \r. A line without content is left out: O has no type and
    // reads "O\rOut".
    const Case cases[] = {
        {"I", Qt::red, "I\rType: INTEGER\rIn"},
        {"O", Qt::green, "O\rOut"},
        {"IO", Qt::blue, "IO\rType: DATE\rInout"},
        {"R", Qt::yellow, "R\rType: INTEGER"}, // a return value has no direction line
    };
    for (const Case& c : cases) {
        // Parameters are rows of kind 1; looked up as kind 0 they would not be found as such.
        TvDBDCustomItem* row = p->FindAttribute(c.name, 1);
        ASSERT_NE(row, nullptr) << c.name;
        ASSERT_NE(row->Picture(), nullptr) << c.name;
        EXPECT_EQ(row->Picture()->pixelColor(0, 0), QColor(c.icon)) << c.name;
        QString hint;
        row->GetHint(hint);
        EXPECT_EQ(hint, QString(c.hint)) << c.name;
    }
    o.SetShowAttrIcons(false);
    for (const TvDBDCustomItem* row : p->Items().Rows())
        EXPECT_EQ(row->Picture(), nullptr) << row->AttrName().toStdString();
}

TEST(DiagramProcedures, MetadataKeyParameterIsNotBold)
{
    Fixture f;
    // Made bold on purpose: the row has to drop bold even though the look for procedures carries
    // it.
    f.Options().ObjectAttr(vdbdProcedure)->GetFont()->Style = TFont::fsBold;
    f.model.GetEntityMetadata = [](QObject*, const QString&, TvDBDEntityMetadata& m) {
        auto col = std::make_unique<TvDBDColumnEntry>();
        col->Name = "ID";
        col->DataType = "INTEGER";
        m.Columns.push_back(std::move(col));
        m.PrimaryKey = std::make_unique<TvDBDKeyEntry>();
        m.PrimaryKey->Columns = QStringList{"ID"};
    };
    TvDBDStoredProc* p = f.Add<TvDBDStoredProc>("P");
    auto* row = qobject_cast<TvDBDStoredProcAttribute*>(p->GetItem(0));
    ASSERT_NE(row, nullptr);
    // The key flag is still taken from the metadata; it just must not make the parameter's font
    // bold.
    EXPECT_TRUE(row->PrimaryKey);
    EXPECT_FALSE(row->GetFontStyle() & TFont::fsBold);
}
