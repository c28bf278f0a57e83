/*
 * Exercises the table and stored-procedure boxes of the query builder's work area, from row
 * building and links to hit codes, scrolling, keys, mouse gestures and painting. Boxes are added
 * through the fixture's area, driven by direct calls or by events sent to the area and its
 * viewport, and then read back through their accessors or as pixels. The helpers at the top build
 * field lists, turn area points into viewport events and look rows up by name. Many tests walk a
 * case table against one live box, so a case may start from the state the previous one left.
 */
#include "tests/querybuilder/QBBoxFixture.h"

#include "platform/Exception.h"
#include "sqlparse/qb/QBParser.h"
#include "tests/support/Eventually.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

// Each entry gets kind 2, the kind that makes an output column. The default type 3 is the one the
// row hint later shows as Integer.
TQBFieldList Fields(const QStringList& names, uint8_t type = 3)
{
    TQBFieldList list;
    for (const QString& n : names)
        list.append({n, type, 2});
    return list;
}

// Names count from 1 while rows are indexed from 0: prefix F with count 3 gives F1, F2, F3, and F1
// is Rows()[0]. A count of 0 gives an empty list. Kind 1 turns the entries into input parameters.
TQBFieldList Numbered(const QString& prefix, int count, uint8_t kind = 2)
{
    TQBFieldList list;
    for (int i = 1; i <= count; ++i)
        list.append({prefix + QString::number(i), 3, kind});
    return list;
}

// Points handed to Click and Drag are in the area's coordinates, the same ones the boxes use for
// their bounds; At converts them for the viewport. Events must go to the viewport because a Qt
// scroll area receives its mouse input there, not on the outer widget.
struct BoxTest : harlock::test::BoxFixture {
    // Yields null if the area does not hand back a TQBTable, since the cast is dynamic.
    TQBTable* AddTable(const QString& name, const TQBFieldList& fields, const QString& alias = {})
    {
        return dynamic_cast<TQBTable*>(area->AddTable(name, alias, fields));
    }
    QWidget* View() const { return area->viewport(); }
    void Click(const QPoint& areaPoint) { QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(areaPoint)); }
    // Press, four moves and a release, so the box sees positions in between rather than one jump.
    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(from));
        for (int step = 1; step <= 4; ++step) {
            // Multiplying before dividing makes the last step land exactly on the target. From
            // (150,110) to (190,140) the first step adds (40,30)/4, rounded to (10,8), and the
            // fourth adds exactly (40,30).
            const QPoint p = from + (to - from) * step / 4;
            // In a move event no button changes, hence NoButton, but the held left button must
            // appear in the button state; without it the move would look like plain hovering
            // instead of a drag.
            QMouseEvent e(QEvent::MouseMove, QPointF(At(p)), View()->mapToGlobal(QPointF(At(p))), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
            // sendEvent delivers synchronously, so the box has reacted to this step before the
            // next point is sent.
            QApplication::sendEvent(View(), &e);
        }
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(to));
    }
    // The comparison is exact and case-sensitive, and the first match wins. The result is null
    // when no row has the name. A pointer obtained here must be looked up again after the box's
    // fields are reloaded, because that builds new rows.
    static TQBListItem* RowOf(TQBFloatBox* box, const QString& name)
    {
        for (TQBListItem* row : box->Rows())
            if (row->Name == name)
                return row;
        return nullptr;
    }

};

// Needs no fixture: the constructor itself has to throw when there is no area, so no box ever
// exists. FAIL ends the test at once if construction succeeds.
TEST(QBTableCreate, RefusesAMissingWorkArea)
{
    try {
        TQBTable table(nullptr, QStringLiteral("T"), {});
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid parent for table object!"));
    }
}

// The row count is outputs plus input parameters, and a new box shows at most six of them. With 5
// outputs and 3 inputs there are 8 rows, 6 visible, so the scroll bar appears; 2 plus 3 gives 5
// rows, all visible and no bar.
TEST_F(BoxTest, VisibleRowsAndScrollBarByFieldsAndParameters)
{
    struct Case {
        int outputs;
        int inputs;
        bool procedure;
        int visible;
        int rows;
    };
    const Case cases[] = {
        {3, 0, false, 3, 3},
        {6, 0, false, 6, 6},
        {10, 0, false, 6, 10},
        {2, 3, true, 5, 5},
        {5, 3, true, 6, 8},
    };
    for (const Case& c : cases) {
        TQBFieldList params = Numbered(QStringLiteral("P"), c.inputs, 1);
        // Output parameters are no rows: the output columns stand for them.
        params.append({QStringLiteral("RESULT"), 3, 2});
        TQBTable* box = c.procedure
                            ? dynamic_cast<TQBTable*>(area->AddStoredProc(QStringLiteral("PROC"), {}, params,
                                                                          Numbered(QStringLiteral("F"), c.outputs)))
                            : AddTable(QStringLiteral("T"), Numbered(QStringLiteral("F"), c.outputs));
        ASSERT_NE(box, nullptr);
        const QString what = QStringLiteral("%1+%2").arg(c.outputs).arg(c.inputs);
        EXPECT_EQ(box->VisibleRows(), c.visible) << what.toStdString();
        EXPECT_EQ(int(box->Rows().size()), c.rows) << what.toStdString();
        EXPECT_EQ(box->IsStoredProc(), c.procedure);
        // The scroll bar belongs to the area and serves the selected box, so the box is selected
        // before the bar is examined.
        area->Select(box);
        EXPECT_EQ(area->FieldScrollBar()->isVisible(), c.rows > c.visible) << what.toStdString();
        // A box set to its own height keeps its rows.
        box->SetHeight(box->Height());
        EXPECT_EQ(box->VisibleRows(), c.visible) << what.toStdString();
        // The cases reuse the names T and PROC, so both the boxes and the stored arrangements are
        // emptied to let the next case start afresh.
        area->Clear();
        area->Arrangements().Clear();
    }
}

// Output columns come first, then the parameters in their given order: X, A, B. Kinds 1 and 3 both
// produce a parameter row. The last check makes sure a procedure box is coloured differently from
// a table box.
TEST_F(BoxTest, ProcedureRowsFollowTheOutputColumns)
{
    auto* box = area->AddStoredProc(QStringLiteral("GET"), {}, {{QStringLiteral("A"), 3, 1}, {QStringLiteral("B"), 3, 3}},
                                    Fields({QStringLiteral("X")}));
    ASSERT_EQ(box->Rows().size(), 3);
    EXPECT_EQ(box->Rows()[0]->RowKind, qrkField);
    EXPECT_EQ(box->Rows()[1]->RowKind, qrkParameter);
    EXPECT_EQ(box->Rows()[2]->Name, QStringLiteral("B"));
    EXPECT_NE(dynamic_cast<TQBTable*>(box)->GetClientColor(),
              dynamic_cast<TQBTable*>(AddTable(QStringLiteral("T"), {}))->GetClientColor());
}

TEST_F(BoxTest, ParametersGivenAValueStartChecked)
{
    // Three states are told apart here. A has a real value, B has a variant that holds a null
    // pointer and so counts as given, and C has no value at all.
    const TQBFieldList params = {{QStringLiteral("A"), 3, 1, QVariant(7)},
                                 {QStringLiteral("B"), 1, 3, QVariant::fromValue(nullptr)},
                                 {QStringLiteral("C"), 3, 1}};
    auto* box = dynamic_cast<TQBTable*>(area->AddStoredProc(QStringLiteral("P"), {}, params, Fields({QStringLiteral("X")})));
    ASSERT_NE(box, nullptr);
    // Defined says whether a value was given, Null whether that value is null. B is therefore both
    // checked and null, while C is null but unchecked and keeps an invalid variant.
    const struct {
        const char* name;
        bool checked;
        bool null;
        QVariant value;
    } cases[] = {{"A", true, false, 7}, {"B", true, true, QVariant::fromValue(nullptr)}, {"C", false, true, {}}};
    for (const auto& c : cases) {
        TQBListItem* row = RowOf(box, QString::fromLatin1(c.name));
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->Defined(), c.checked) << c.name;
        EXPECT_EQ(row->Null, c.null) << c.name;
        EXPECT_EQ(row->Value, c.value) << c.name;
    }
    // Parameter rows are no output: the caption square counts the column only.
    EXPECT_EQ(box->CaptionCheckState(), Qt::Unchecked);
}

TEST_F(BoxTest, RebuiltRowsKeepTheLinksOfRowsThatStay)
{
    TQBTable* a = AddTable(QStringLiteral("A"), Fields({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("OLD")}));
    TQBTable* b = AddTable(QStringLiteral("B"), Fields({QStringLiteral("A_ID"), QStringLiteral("A_OLD")}));
    ASSERT_TRUE(a && b);
    // The rows are passed in the opposite order to the boxes. The checks further down accept the
    // ID row at either end of the line, so they don't depend on which end it gets.
    area->AddLink(a, b, RowOf(b, QStringLiteral("A_ID")), RowOf(a, QStringLiteral("ID")));
    area->AddLink(a, b, RowOf(b, QStringLiteral("A_OLD")), RowOf(a, QStringLiteral("OLD")));
    ASSERT_EQ(area->Links().size(), 2);
    // A link is selected while the rows are rebuilt, so the reload also runs with a live
    // selection.
    area->Select(area->Links().first());

    // OLD is gone: its link goes; ID comes back as a new row that keeps its link.
    a->LoadFields(Fields({QStringLiteral("NEW"), QStringLiteral("ID")}));
    ASSERT_EQ(area->Links().size(), 1);
    TQBFloatLine* line = area->Links().first();
    // The lookup has to come after LoadFields: the link must point at the new row object, not at
    // the one it was created with.
    TQBListItem* id = RowOf(a, QStringLiteral("ID"));
    EXPECT_TRUE(line->Row(0) == id || line->Row(1) == id);
    EXPECT_TRUE(id->Joined);
    // Removing a link must also clear the mark on the row at its other end, in the box that was
    // not reloaded.
    EXPECT_FALSE(RowOf(b, QStringLiteral("A_OLD"))->Joined);
    // The line attaches at the new row's place.
    const QRect place = a->ItemBoundsRect(id);
    auto* link = dynamic_cast<TQBLink*>(line);
    ASSERT_NE(link, nullptr);
    // The first point of the line belongs to Row(0) and the last one to Row(1), so the point to
    // check depends on which end holds ID.
    const QPoint end = link->Row(0) == id ? link->GetPoint(0) : link->GetPoint(link->PointCount() - 1);
    // Link points are relative to the scrolled view; adding the scroll offset brings them to the
    // coordinates of ItemBoundsRect. The line is expected at half the row's height.
    EXPECT_EQ(end.y() + area->ScrollOffset().y(), place.top() + place.height() / 2);

    // ReloadFields also empties the model's columns of the table.
    owner.Parser.ParseText(QStringLiteral("SELECT A.ID, A.NEW FROM A"));
    ASSERT_EQ(owner.Parser.Tables->FindTable(QStringLiteral("A"))->Fields->Count(), 2);
    a->ReloadFields(Fields({QStringLiteral("ID")}));
    EXPECT_EQ(owner.Parser.Tables->FindTable(QStringLiteral("A"))->Fields->Count(), 0);
    EXPECT_EQ(a->Rows().size(), 1);
    EXPECT_EQ(area->Links().size(), 1);
}

// A 100 by 50 rectangle ends at pixel 99, 49. With an edge of 3, y 2 still counts as top and y 47
// as bottom, while x 3 and x 96 already lie outside the zones. Where zones overlap the corners
// win, and top left is the first of them, as the 60-wide edge shows.
TEST(EdgeHitCode, CornersComeBeforeEdgesAndTheMiddleHasNone)
{
    const QRect r(0, 0, 100, 50);
    struct Case {
        QPoint at;
        int edge;
        int code;
    };
    const Case cases[] = {
        {{0, 0}, 3, qhcTopLeft},
        {{0, 49}, 3, qhcBottomLeft},
        {{99, 0}, 3, qhcTopRight},
        {{99, 49}, 3, qhcBottomRight},
        {{1, 25}, 3, qhcLeft},
        {{50, 2}, 3, qhcTop},
        {{98, 25}, 3, qhcRight},
        {{50, 47}, 3, qhcBottom},
        {{50, 25}, 3, qhcNone},
        {{3, 25}, 3, qhcNone},
        {{96, 46}, 3, qhcNone},
        // An edge zone wider than the box: every point is near all four sides.
        {{50, 25}, 60, qhcTopLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdgeHitCode(r, c.at, c.edge), c.code)
            << c.at.x() << "," << c.at.y() << " " << c.edge;
}

TEST_F(BoxTest, MinimumSizeAndHitCodes)
{
    TQBTable* box = AddTable(QStringLiteral("ORDERS"), Numbered(QStringLiteral("F"), 4));
    const int cap = box->CaptionHeight();
    // The box now covers x 100 to 259 and y 100 to 219, which is why 99 and 260 below hit nothing.
    box->SetBounds(100, 100, 160, 120);
    struct Case {
        QPoint at;
        int code;
    };
    // Edges take precedence over what lies under them: (180,102) is inside the caption yet reports
    // the top edge, while (180,110) reports the caption. The field point is derived from the
    // caption height, so it stays just below the caption whatever the font.
    const Case cases[] = {
        {{99, 150}, qhcNone},       {{100, 100}, qhcTopLeft},  {{101, 218}, qhcBottomLeft},
        {{258, 101}, qhcTopRight},  {{259, 219}, qhcBottomRight}, {{101, 150}, qhcLeft},
        {{180, 102}, qhcTop},       {{257, 150}, qhcRight},    {{180, 217}, qhcBottom},
        {{108, 108}, qhcCheck},     {{180, 110}, qhcCaption},  {{250, 110}, qhcButton},
        {{180, 100 + cap + 5}, qhcField}, {{260, 150}, qhcNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box->HitTest(c.at), c.code) << c.at.x() << "," << c.at.y();

    // Collapsed: no edges, only the caption.
    box->SetExpanded(false);
    // The same point was the top-left corner while the box was expanded; a collapsed box can't be
    // resized, so it now belongs to the caption.
    EXPECT_EQ(box->HitTest({100, 100}), qhcCaption);
    EXPECT_EQ(box->HitTest({180, 150}), qhcNone);
    box->SetExpanded(true);

    // The minimum leaves room for the caption and two rows. SetBounds raises smaller sizes to it
    // instead of refusing them, so 5 by 5 becomes exactly this size.
    const QSize minimum = box->MinimumSize();
    EXPECT_EQ(minimum, QSize(cap + 60, 2 * box->RowHeight() + cap + 4));
    box->SetBounds(100, 100, 5, 5);
    EXPECT_EQ(QSize(box->Width(), box->Height()), minimum);
    // Moving the left or top edge past the minimum keeps the opposite edge.
    box->SetBounds(100, 100, 160, 120);
    box->MoveLeftEdge(400);
    box->MoveTopEdge(400);
    // The right edge stays at 100 + 160 = 260 and the bottom at 100 + 120 = 220. Asking for a left
    // edge of 400 stops where the minimum width remains, so the box neither turns inside out nor
    // gets pushed along.
    EXPECT_EQ(box->Left() + box->Width(), 260);
    EXPECT_EQ(box->Top() + box->Height(), 220);
    EXPECT_EQ(box->Width(), minimum.width());
}

TEST_F(BoxTest, CaptionText)
{
    struct Case {
        const char* alias;
        const char* caption;
    };
    // The alias is shown with the name in brackets only when it adds something; an empty, blank or
    // identical alias leaves the plain name.
    const Case cases[] = {{"", "ORDERS"}, {"O", "O (ORDERS)"}, {"ORDERS", "ORDERS"}, {"  ", "ORDERS"}};
    TQBTable* box = AddTable(QStringLiteral("ORDERS"), {});
    for (const Case& c : cases) {
        box->SetAlias(QLatin1String(c.alias));
        EXPECT_EQ(box->GetCaptionText(), QLatin1String(c.caption)) << c.alias;
    }
}

TEST_F(BoxTest, CaptionSquareChecksAllOutputRowsAndLeavesParameters)
{
    auto* box = dynamic_cast<TQBTable*>(area->AddStoredProc(
        QStringLiteral("GET"), {}, {{QStringLiteral("P"), 3, 1}}, Fields({QStringLiteral("A"), QStringLiteral("B")})));
    int notified = 0;
    // The handler runs for each announced change and also proves that no parameter row is ever
    // reported.
    area->OnFieldCheckChanged = [&](TQBFloatBox*, TQBListItem* row) {
        ++notified;
        EXPECT_EQ(row->RowKind, qrkField);
    };
    TQBListItem* a = RowOf(box, QStringLiteral("A"));
    TQBListItem* p = RowOf(box, QStringLiteral("P"));
    const QPoint square = box->CheckSquareRect().center();
    struct Step {
        const char* what;
        std::function<void()> act;
        Qt::CheckState state;
        bool aChecked;
    };
    // The steps build on each other. A click on a partly checked box checks the rest, and only a
    // click on a fully checked one clears it. Parameter P stays unchecked throughout.
    const Step steps[] = {
        {"one row", [&] { box->SetChecked(a, true); }, Qt::PartiallyChecked, true},
        {"click: all", [&] { Click(square); }, Qt::Checked, true},
        {"click: none", [&] { Click(square); }, Qt::Unchecked, false},
        {"click: all again", [&] { Click(square); }, Qt::Checked, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(box->CaptionCheckState(), s.state) << s.what;
        EXPECT_EQ(a->Defined(), s.aChecked) << s.what;
        EXPECT_FALSE(p->Defined()) << s.what;
    }
    // Only rows that really change are announced: A alone, then B alone since A was already
    // checked, then both off, then both on, which makes 6.
    EXPECT_EQ(notified, 1 + 1 + 2 + 2);
    // A quiet change tells nobody.
    box->SetCheckedQuiet(a, false);
    // The count stays at 6 although the caption state has changed: B is still checked, so the box
    // is partly checked.
    EXPECT_EQ(notified, 6);
    EXPECT_EQ(box->CaptionCheckState(), Qt::PartiallyChecked);
}

TEST_F(BoxTest, RowCheckSquareClickAndDoubleClick)
{
    TQBTable* box = AddTable(QStringLiteral("T"), Fields({QStringLiteral("A"), QStringLiteral("B")}));
    TQBListItem* a = RowOf(box, QStringLiteral("A"));
    const QRect row = box->RowRect(a);
    Click(box->RowCheckRect(a).center());
    EXPECT_TRUE(a->Defined());
    // A click on the name only focuses the row.
    Click(QPoint(row.right() - 5, row.center().y()));
    EXPECT_TRUE(a->Defined());
    EXPECT_EQ(box->CurrentRow(), a);
    // A double click on the name toggles the row, so A, checked through its square earlier, ends
    // up unchecked.
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, At(QPoint(row.right() - 5, row.center().y())));
    EXPECT_FALSE(a->Defined());
    // The hint of a row names its type.
    QMouseEvent move(QEvent::MouseMove, QPointF(At(row.center())), View()->mapToGlobal(QPointF(At(row.center()))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // No button is held in this event, so it is a hover, which picks the row the hint describes.
    QApplication::sendEvent(View(), &move);
    EXPECT_EQ(box->GetHint(), QStringLiteral("A (Integer)"));
}

// Ten rows with six visible leave 4 as the highest top row. ScrollTo(10) therefore stops at 4 and
// ScrollTo(-3) at 0, and the bar has to show the same value each time.
TEST_F(BoxTest, ScrollingClampsAndFollowsTheScrollBar)
{
    TQBTable* box = AddTable(QStringLiteral("T"), Numbered(QStringLiteral("F"), 10));
    area->Select(box);
    QScrollBar* bar = area->FieldScrollBar();
    struct Case {
        int to;
        int top;
    };
    for (const Case& c : {Case{10, 4}, Case{-3, 0}, Case{2, 2}}) {
        box->ScrollTo(c.to);
        EXPECT_EQ(box->TopRow(), c.top) << c.to;
        EXPECT_EQ(bar->value(), c.top) << c.to;
    }
    EXPECT_EQ(bar->maximum(), 4);
    // A page is one row less than the visible six, so one row stays in sight when paging.
    EXPECT_EQ(bar->pageStep(), 5);
    // The bar stays at the list's right edge when the box moves or the area scrolls.
    box->MoveBy(30, 20);
    EXPECT_EQ(bar->geometry().topRight(), area->ToViewport(box->ListRect()).topRight());
    area->verticalScrollBar()->setValue(15);
    EXPECT_EQ(bar->geometry().topRight(), area->ToViewport(box->ListRect()).topRight());
    // The coupling works both ways: moving the bar scrolls the box. With top row 3, row 2 is
    // scrolled out and has an empty rectangle.
    bar->setValue(3);
    EXPECT_EQ(box->TopRow(), 3);
    EXPECT_TRUE(box->RowRect(box->Rows()[2]).isEmpty());
    EXPECT_FALSE(box->RowRect(box->Rows()[3]).isEmpty());
    // Room for 8 rows: the list stays filled by scrolling up.
    box->ScrollTo(4);
    // A row takes its height plus one pixel, so two more such steps make room for 8 rows. The
    // highest top row becomes 10 - 8 = 2, which pulls the box back from 4.
    box->SetHeight(box->Height() + 2 * (box->RowHeight() + 1));
    EXPECT_EQ(box->VisibleRows(), 8);
    EXPECT_EQ(box->TopRow(), 2);
    // Room for all: no scroll bar.
    box->SetHeight(box->Height() + 10 * (box->RowHeight() + 1));
    EXPECT_EQ(box->TopRow(), 0);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(BoxTest, LinksAttachToTheCaptionOrBottomForHiddenRows)
{
    TQBTable* box = AddTable(QStringLiteral("T"), Numbered(QStringLiteral("F"), 10));
    box->SetBounds(100, 100, 150, box->Height());
    box->ScrollTo(2);
    const QRect caption(100, 100, 150, box->CaptionHeight());
    const int bottom = box->Top() + box->Height();
    struct Case {
        int row;
        bool expanded;
        int top;
        int height;
    };
    // With top row 2, rows 2 to 7 are visible and links attach at the rows themselves. Row 0 lies
    // above the list and uses the caption; row 8 lies below and uses the lowest 4 pixels of the
    // box. Collapsed, every row falls back to the caption. The row rectangles are taken here,
    // while the box is still expanded.
    const Case cases[] = {
        {0, true, caption.top(), caption.height()},
        {2, true, box->RowRect(box->Rows()[2]).top(), box->RowHeight()},
        {7, true, box->RowRect(box->Rows()[7]).top(), box->RowHeight()},
        {8, true, bottom - 4, 4},
        {5, false, caption.top(), caption.height()},
    };
    for (const Case& c : cases) {
        box->SetExpanded(c.expanded);
        const QRect r = box->ItemBoundsRect(box->Rows()[c.row]);
        // QPoint serves only as a pair, so left and width are compared in one check; the next line
        // does the same for top and height.
        EXPECT_EQ(QPoint(r.left(), r.width()), QPoint(100, 150)) << c.row;
        EXPECT_EQ(QPoint(r.top(), r.height()), QPoint(c.top, c.height)) << c.row;
    }
}

TEST_F(BoxTest, KeysMoveTheFocusedRow)
{
    TQBTable* box = AddTable(QStringLiteral("T"), Numbered(QStringLiteral("F"), 10));
    area->Select(box);
    area->setFocus();
    struct Case {
        Qt::Key key;
        int row;
        int top;
    };
    // Each key starts from the row the last one reached. End goes to row 9 with top 4, PageUp goes
    // back five rows to 4, and Up to 3 pulls the top along. After Home, PageDown reaches 5 without
    // scrolling, and Right moves to 6, just past the visible rows 0 to 5, so the top becomes 1.
    // Left and Right act like Up and Down.
    const Case cases[] = {
        {Qt::Key_Down, 1, 0}, {Qt::Key_End, 9, 4},    {Qt::Key_PageUp, 4, 4}, {Qt::Key_Up, 3, 3},
        {Qt::Key_Home, 0, 0}, {Qt::Key_PageDown, 5, 0}, {Qt::Key_Right, 6, 1}, {Qt::Key_Left, 5, 1},
    };
    for (const Case& c : cases) {
        QTest::keyClick(area, c.key);
        EXPECT_EQ(int(box->Rows().indexOf(box->CurrentRow())), c.row) << c.key;
        EXPECT_EQ(box->TopRow(), c.top) << c.key;
    }
    // Space toggles the focused row, which is still row 5 from the last case.
    QTest::keyClick(area, Qt::Key_Space);
    EXPECT_TRUE(box->Rows()[5]->Defined());
}

// The two N names are rows 7 and 8, below the six visible ones, so finding them also requires
// scrolling. One is in lower case and the other in upper case, yet both are found by the same
// typing, so the search ignores case.
TEST_F(BoxTest, TypedLettersFindARow)
{
    TQBFieldList fields = Numbered(QStringLiteral("A"), 7);
    fields.append({QStringLiteral("note"), 1, 2});
    fields.append({QStringLiteral("NUMBER"), 3, 2});
    TQBTable* box = AddTable(QStringLiteral("T"), fields);
    area->Select(box);
    area->setFocus();
    QTest::keyClick(area, Qt::Key_N);
    ASSERT_TRUE(area->SearchBox()->isVisible());
    EXPECT_EQ(box->CurrentRow()->Name, QStringLiteral("note"));
    // The first letter goes to the area and opens the search box; later letters go to that box and
    // extend the text. With N and U typed, note no longer fits and NUMBER is found.
    QTest::keyClick(area->SearchBox(), Qt::Key_U);
    EXPECT_EQ(box->CurrentRow()->Name, QStringLiteral("NUMBER"));
    EXPECT_FALSE(box->RowRect(box->CurrentRow()).isEmpty());
    QTest::keyClick(area->SearchBox(), Qt::Key_Escape);
    EXPECT_FALSE(area->SearchBox()->isVisible());
    // Escape closes only the search box; the row it found stays current.
    EXPECT_EQ(box->CurrentRow()->Name, QStringLiteral("NUMBER"));
}

TEST_F(BoxTest, MouseMovesResizesCollapsesAndCloses)
{
    TQBTable* box = AddTable(QStringLiteral("T"), Numbered(QStringLiteral("F"), 4));
    box->SetBounds(100, 100, 160, box->Height());
    const int height = box->Height();
    // The caption moves the box.
    Drag(QPoint(150, 110), QPoint(190, 140));
    EXPECT_EQ(QPoint(box->Left(), box->Top()), QPoint(140, 130));
    // The bottom-right corner resizes it, down to the minimum.
    const QPoint corner(box->Left() + box->Width() - 1, box->Top() + box->Height() - 1);
    Drag(corner, corner + QPoint(40, 30));
    EXPECT_EQ(QSize(box->Width(), box->Height()), QSize(200, height + 30));
    // The corner has to be worked out again because the first drag moved it.
    const QPoint corner2(box->Left() + box->Width() - 1, box->Top() + box->Height() - 1);
    // The pull of 300 pixels is larger than the 200-pixel width, so only the clamp to the minimum
    // keeps the box in shape.
    Drag(corner2, corner2 - QPoint(300, 300));
    EXPECT_EQ(QSize(box->Width(), box->Height()), box->MinimumSize());
    // Button 1 collapses and expands.
    Click(box->ButtonRect(1).center());
    EXPECT_FALSE(box->Expanded());
    EXPECT_EQ(box->BoundsRect().height(), box->CaptionHeight());
    Click(box->ButtonRect(1).center());
    EXPECT_TRUE(box->Expanded());
    // A press on button 2 released elsewhere closes nothing; a click closes the box.
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, At(box->ButtonRect(2).center()));
    // The pressed button is remembered until the release, and -1 means none. The release counts as
    // a click only over the same button.
    EXPECT_EQ(box->PressedButton(), 2);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, At(box->CaptionRect().center()));
    EXPECT_EQ(box->PressedButton(), -1);
    // Closing is deferred, so pending events are run first; otherwise a wrongly scheduled close
    // would go unnoticed by the count.
    QApplication::processEvents();
    EXPECT_EQ(area->BoxCount(), 1);
    // Closing unchecks the checked output rows first, telling the work area of each.
    box->SetChecked(box->Rows()[0], true);
    box->SetChecked(box->Rows()[2], true);
    QStringList unchecked;
    area->OnFieldCheckChanged = [&](TQBFloatBox*, TQBListItem* row) {
        if (!row->Defined())
            unchecked << row->Name;
    };
    // The notifications have all arrived when Click returns, in row order, whereas the box itself
    // disappears later, which is why the box count is awaited.
    Click(box->ButtonRect(2).center());
    EXPECT_EQ(unchecked, QStringList({QStringLiteral("F1"), QStringLiteral("F3")}));
    EXPECT_EVENTUALLY(area->BoxCount() == 0, 60000);
}

// A quoted name finds the same row as the bare one, and an unknown name gives null rather than a
// failure.
TEST_F(BoxTest, FindItemUsesTheParsersNameRules)
{
    owner.Parser.ParseText(QStringLiteral("SELECT * FROM T"));
    TQBTable* box = AddTable(QStringLiteral("T"), Fields({QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_EQ(box->FindItem(QStringLiteral("NAME")), box->Rows()[1]);
    EXPECT_EQ(box->FindItem(QStringLiteral("\"NAME\"")), box->Rows()[1]);
    EXPECT_EQ(box->FindItem(QStringLiteral("OTHER")), nullptr);
}

TEST_F(BoxTest, PaintsInTheOwnersPaletteInBothLooks)
{
    TQBTable* box = AddTable(QStringLiteral("T"), Numbered(QStringLiteral("F"), 2));
    auto* proc = dynamic_cast<TQBTable*>(area->AddStoredProc(QStringLiteral("P"), {}, {}, Numbered(QStringLiteral("F"), 2)));
    box->SetBounds(50, 50, 150, box->Height());
    proc->SetBounds(300, 50, 150, proc->Height());
    // Nothing is selected, so the rows are painted in their plain colours.
    area->Select(nullptr);
    // Paints the area into an image and samples the first row near its right end at mid-height,
    // away from the check square and the short name. The painter is ended before the image is
    // read, so the drawing is complete.
    const auto colourAt = [&](const TQBTable* b) {
        QImage image(600, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        area->DrawDiagramPart(painter, true, 0, 0, 600, 300);
        painter.end();
        const QRect row = b->RowRect(b->Rows()[0]);
        return QColor(image.pixel(row.right() - 2, row.center().y()));
    };
    struct Case {
        TQBStyle::TQBTableStyle look;
        TColor table;
        TColor proc;
    };
    // All four colours differ, so a box painted in the other kind's colour or in one left from the
    // previous look fails the check.
    const Case cases[] = {{TQBStyle::qtsStandard, 0x00FFFF, 0xFF0000}, {TQBStyle::qtsXPStyle, 0x00FF00, 0x0000FF}};
    for (const Case& c : cases) {
        owner.Style.SetTableStyle(c.look);
        owner.Palette.SetTableClient(c.table);
        owner.Palette.SetProcClient(c.proc);
        EXPECT_EQ(colourAt(box), ColorToQColor(c.table)) << int(c.look);
        EXPECT_EQ(colourAt(proc), ColorToQColor(c.proc)) << int(c.look);
    }
}

TEST_F(BoxTest, FrameLinesFollowTheBorderKind)
{
    TQBTable* box = AddTable(QStringLiteral("T"), Numbered(QStringLiteral("F"), 2));
    box->SetBounds(50, 50, 150, box->Height());
    area->Select(nullptr);
    owner.Style.SetTableStyle(TQBStyle::qtsStandard);
    // Flat is turned off so that the border kind decides how the two frame lines are drawn.
    owner.Style.GetObjectStyle()->SetFlat(false);
    const QColor light(Qt::white), face(0xE0, 0xE0, 0xE0), shadow(Qt::gray), dark(0x40, 0x40, 0x40);
    struct Case {
        TQBObjectStyle::TQBBorderKind kind;
        // Left and right of the outer line, then of the inner one.
        QColor outerLeft, outerRight, innerLeft, innerRight;
    };
    const Case cases[] = {
        {TQBObjectStyle::qbkBump, light, dark, shadow, light},
        {TQBObjectStyle::qbkEtched, shadow, light, light, shadow},
        {TQBObjectStyle::qbkRaised, face, dark, light, shadow},
        {TQBObjectStyle::qbkSunken, shadow, light, dark, face},
    };
    for (const Case& c : cases) {
        owner.Style.GetObjectStyle()->SetBorderKind(c.kind);
        QImage image(600, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        area->DrawDiagramPart(painter, true, 0, 0, 600, 300);
        painter.end();
        // The left lines are at left and left + 1. The right ones are counted from right() - 1,
        // one pixel inside the rectangle's last column. Sampling at mid-height keeps clear of the
        // corners, where lines of different colours meet.
        const QRect b = box->BoundsRect();
        const int y = b.center().y();
        EXPECT_EQ(QColor(image.pixel(b.left(), y)), c.outerLeft) << int(c.kind);
        EXPECT_EQ(QColor(image.pixel(b.right() - 1, y)), c.outerRight) << int(c.kind);
        EXPECT_EQ(QColor(image.pixel(b.left() + 1, y)), c.innerLeft) << int(c.kind);
        EXPECT_EQ(QColor(image.pixel(b.right() - 2, y)), c.innerRight) << int(c.kind);
    }
}

// Whatever affects the rows must show in the next picture, even when nobody is notified:
// SetCheckedQuiet is silent, and the name is written straight into the field. Undoing a change has
// to bring back the identical image, so nothing of it may linger.
TEST_F(BoxTest, RowsPictureFollowsWhatTheRowsShow)
{
    TQBTable* box = AddTable(QStringLiteral("T"), Numbered(QStringLiteral("F"), 3));
    box->SetBounds(50, 50, 160, box->Height());
    area->Select(nullptr);
    const auto rows = [&] {
        const QRect list = area->ToViewport(box->ListRect());
        return View()->grab(list).toImage();
    };
    // Reference image of the unselected, unchecked box. Each case returns to this state, which
    // keeps the cases independent of each other.
    const QImage before = rows();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    // Kept so that the palette case can restore the colour it replaces.
    const TColor client = owner.Palette.GetTableClient();
    const Case cases[] = {
        {"check", [&] { box->SetCheckedQuiet(box->Rows()[0], true); }, [&] { box->SetCheckedQuiet(box->Rows()[0], false); }},
        {"drop target", [&] { box->Rows()[1]->SetHighlighted(true); }, [&] { box->Rows()[1]->SetHighlighted(false); }},
        {"focused row", [&] { box->SetCurrentRow(box->Rows()[2]); area->Select(box); },
         [&] { box->SetCurrentRow(nullptr); area->Select(nullptr); }},
        {"palette", [&] { owner.Palette.SetTableClient(0x00FFFF); }, [&] { owner.Palette.SetTableClient(client); }},
        {"row name", [&] { box->Rows()[0]->Name = QStringLiteral("RENAMED"); }, [&] { box->Rows()[0]->Name = QStringLiteral("F1"); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_NE(rows(), before) << c.what;
        c.undo();
        EXPECT_EQ(rows(), before) << c.what;
    }
}

// Several type codes share one name, such as 2 and 25 for Integer. Type 0 is named String, whereas
// 36 and 38 have an empty name.
TEST(QBFieldTypeNames, Table)
{
    struct Case {
        uint8_t type;
        const char* name;
    };
    const Case cases[] = {{2, "Integer"}, {25, "Integer"}, {7, "Float"}, {37, "Decimal"}, {1, "String"},
                          {39, "String"}, {0, "String"},   {36, ""},     {38, ""},        {29, "Data set"}};
    for (const Case& c : cases)
        EXPECT_EQ(FieldTypeName(c.type), QLatin1String(c.name)) << int(c.type);
}

} // namespace
