/*
 * Drives the work area, where tables and procedures are boxes and joins are lines between their
 * field rows, both through its methods and through mouse, wheel and key events. TTestOwner
 * supplies the parser, and a line on the surface is mirrored as a join in that parser's model.
 * Tests that expect joins therefore parse a FROM list with matching aliases before they add boxes.
 * Rectangles of boxes and rows are in area coordinates and must go through ToViewport, because the
 * surface scrolls. Removal by the Delete key finishes later, so those tests wait for the result.
 */
#include "querybuilder/QBFloatPanel.h"
#include "querybuilder/QBSimpleObjects.h"

#include "platform/db/DBTypes.h"
#include "sqlparse/qb/QBParser.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// The smallest owner a work area accepts: a widget that also implements TQBWorkAreaOwner. The two
// flags let a test veto new boxes or lines.
class TTestOwner : public QWidget, public TQBWorkAreaOwner {
public:
    TQBSelectParser Parser;
    bool RefuseBoxes = false;
    bool RefuseLines = false;
    // The interface is const but hands out a parser that can be changed, hence the cast; the area
    // adds and removes joins through it.
    TQBSelectParser* QueryParser() const override { return const_cast<TQBSelectParser*>(&Parser); }
    bool AllowBox(TQBFloatBox*, bool) override { return !RefuseBoxes; }
    bool AllowLine(TQBFloatLine*, bool) override { return !RefuseLines; }
};

// The number after a name is its field type. As the drag test spells out, 1 is character, 3
// integer, 6 float and 8 BCD, so AMOUNT fits RATE but not PRICE.
const TQBFieldList kOrderFields = {{QStringLiteral("ID"), 3}, {QStringLiteral("CUST_ID"), 3},
                                   {QStringLiteral("NOTE"), 1}, {QStringLiteral("AMOUNT"), 8}};
const TQBFieldList kCustFields = {{QStringLiteral("ID"), 3}, {QStringLiteral("NAME"), 1},
                                  {QStringLiteral("RATE"), 8}, {QStringLiteral("PRICE"), 6}};

struct WorkAreaTest : ::testing::Test {
    void SetUp() override
    {
        InstallSimpleFloatObjects();
        owner.resize(520, 420);
        area = new TQBWorkArea(&owner);
        area->setGeometry(0, 0, 520, 420);
        // Error texts are collected so that a test can compare them.
        area->OnError = [this](const QString& text) { errors << text; };
        owner.show();
        owner.activateWindow();
        // Focus and key events need an active window; if it does not become active, the test body
        // is skipped.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }
    // Deleted here and not left to the parent: the owner's Parser member is destroyed before its
    // QWidget base deletes the children, and the area must not outlive the parser it works on.
    void TearDown() override { delete area; }
    // The box's field row of that name.
    static TQBListItem* RowOf(TQBFloatBox* box, const QString& name)
    {
        for (TQBListItem* row : box->Rows())
            if (row->Name == name)
                return row;
        return nullptr;
    }
    // The result depends on the current scroll position, so it must be computed after any
    // scrolling.
    QPoint ViewportPoint(const QRect& areaRect) const { return area->ToViewport(areaRect).center(); }
    void Move(const QPoint& p, Qt::MouseButtons buttons)
    {
        // The event itself names the held buttons, which is what makes the area see a drag and not
        // a plain move. sendEvent delivers it before returning.
        QMouseEvent e(QEvent::MouseMove, QPointF(p), area->viewport()->mapToGlobal(QPointF(p)), Qt::NoButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &e);
    }
    // Drags a box's field onto another box's field with the mouse.
    void DragField(TQBFloatBox* from, TQBListItem* row, TQBFloatBox* onto, TQBListItem* target)
    {
        (void)onto;
        area->Select(from);
        const QPoint start = ViewportPoint(from->RowRect(row));
        const QPoint end = ViewportPoint(target->Box()->RowRect(target));
        QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // The drag takes two moves, a short one off the press point and one to the target, so the
        // area sees it begin before it sees the place of the drop.
        Move(start + QPoint(10, 0), Qt::LeftButton);
        Move(end, Qt::LeftButton);
        QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    }

    TTestOwner owner;
    TQBWorkArea* area = nullptr;
    QStringList errors;
};

} // namespace

TEST(QBWorkAreaCreate, RefusesAnOwnerThatIsNoQueryBuilder)
{
    QWidget plain;
    try {
        TQBWorkArea area(&plain);
        // FAIL returns from the test, so it is reached only if the constructor accepted a plain
        // widget.
        FAIL() << "created";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Given parent is not valid for work area!"));
    }
}

TEST_F(WorkAreaTest, PlacementInRowsAndProceduresOnOneRow)
{
    // Adds what the frame and scroll bar take, so that the viewport, which decides where a row of
    // boxes wraps, is exactly 500 wide.
    area->resize(500 + area->width() - area->viewport()->width(), 400);
    ASSERT_EQ(area->viewport()->width(), 500);
    QList<TQBFloatBox*> placed;
    for (const char* name : {"A", "B", "C"}) {
        // A remembered arrangement of the same place gives each box a width of 200.
        TQBObjectArrangement& a = area->Arrangements().Add();
        a.Alias = QString::fromLatin1(name);
        a.Width = 200;
        a.Height = 80;
        a.Left = 50;
        a.Top = 20;
    }
    for (const char* name : {"A", "B", "C"})
        placed << area->AddTable(QString::fromLatin1(name), {}, kOrderFields);
    // Boxes are created at (0, 0) and moved by their arrangement; then placement applies.
    EXPECT_EQ(placed[0]->Left(), 50);
    EXPECT_EQ(placed[0]->Top(), 20);
    // B starts at 50 + 200 + 10 = 260. C would start at 470 and end at 670, beyond the 500 of the
    // viewport, so it goes back to left 50 on a new row at 20 + 80 + 10 = 110.
    EXPECT_EQ(placed[1]->Left(), 260);
    EXPECT_EQ(placed[1]->Top(), 20);
    EXPECT_EQ(placed[2]->Left(), 50);
    EXPECT_EQ(placed[2]->Top(), 20 + 80 + 10);

    area->Clear();
    // Must follow Clear, which itself records an arrangement for each box it removes.
    area->Arrangements().Clear();
    QList<TQBFloatBox*> procs;
    for (int i = 0; i < 6; ++i) {
        TQBFloatBox* proc = area->AddStoredProc(QStringLiteral("P"), {}, {{QStringLiteral("X"), 3, 1}}, kOrderFields);
        ASSERT_NE(proc, nullptr);
        procs << proc;
    }
    // Procedures do not wrap: each stands 10 to the right of the one before, at the same top, even
    // where the last one ends beyond the viewport.
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(procs[i]->Top(), 20);
        EXPECT_EQ(procs[i]->Left(), procs[i - 1]->Left() + procs[i - 1]->Width() + 10);
    }
    EXPECT_GT(procs[5]->Left() + procs[5]->Width(), 500);
    EXPECT_EQ(procs[1]->Alias(), QStringLiteral("P1"));
    EXPECT_TRUE(procs[0]->IsStoredProc());
}

TEST_F(WorkAreaTest, ClearRemembersPlaceSizeAndExpandedState)
{
    TQBFloatBox* box = area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    box->SetBounds(300, 240, 180, 90);
    box->SetExpanded(false);
    area->AddTable(QStringLiteral("OTHER"), {}, kCustFields);
    area->Clear();
    EXPECT_EQ(area->BoxCount(), 0);
    // One entry for each of the two boxes that were cleared.
    ASSERT_EQ(area->Arrangements().Count(), 2);
    TQBFloatBox* again = area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    EXPECT_EQ(QRect(again->Left(), again->Top(), again->Width(), again->Height()), QRect(300, 240, 180, 90));
    EXPECT_FALSE(again->Expanded());
    // NEW has no remembered entry, so it starts expanded while ORDERS came back collapsed.
    TQBFloatBox* fresh = area->AddTable(QStringLiteral("NEW"), {}, kOrderFields);
    EXPECT_TRUE(fresh->Expanded());
}

TEST_F(WorkAreaTest, UniqueBoxAlias)
{
    area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    area->AddTable(QStringLiteral("SCHEMA.CUST"), {}, kCustFields);
    // ORDERS and SCHEMA.CUST are in use. SCHEMA.ORDERS is free, since the whole text is compared,
    // whereas SCHEMA.CUST is taken and loses its schema before it is counted, giving CUST1. The
    // quoted ORDERS differs from the plain one and stays as it is. An empty or blank alias becomes
    // the prefix and a number.
    struct Case {
        QString alias;
        QString prefix;
        QString expected;
    } cases[] = {
        {"ORDERS", "TABLE_", "ORDERS1"},
        {"LINES", "TABLE_", "LINES"},
        {"SCHEMA.ORDERS", "TABLE_", "SCHEMA.ORDERS"},
        {"SCHEMA.CUST", "TABLE_", "CUST1"},
        {"\"ORDERS\"", "TABLE_", "\"ORDERS\""},
        {"", "TABLE_", "TABLE_1"},
        {" ", "PROC_", "PROC_1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(area->UniqueBoxAlias(c.alias, c.prefix), c.expected) << c.alias.toStdString();
    // A quoted alias in use loses its quotes before counting; the counter does not restart.
    TQBFloatBox* quoted = area->AddTable(QStringLiteral("\"ORDERS\""), {}, kOrderFields);
    EXPECT_EQ(quoted->Alias(), QStringLiteral("\"ORDERS\""));
    EXPECT_EQ(area->UniqueBoxAlias(QStringLiteral("\"ORDERS\""), QStringLiteral("TABLE_")), QStringLiteral("ORDERS1"));
    // ORDERS is taken, so this box becomes ORDERS1 and the next free alias is ORDERS2.
    area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    EXPECT_EQ(area->UniqueBoxAlias(QStringLiteral("ORDERS"), QStringLiteral("TABLE_")), QStringLiteral("ORDERS2"));
    // A blank alias counts as none, so the box is found under its table name; an empty alias finds
    // no box.
    area->AddTable(QStringLiteral("X"), QStringLiteral(" "), kOrderFields);
    EXPECT_NE(area->FindBox(QStringLiteral("X")), nullptr);
    EXPECT_EQ(area->FindBox(QString()), nullptr);
}

TEST_F(WorkAreaTest, RefusedBoxIsNotAdded)
{
    owner.RefuseBoxes = true;
    EXPECT_EQ(area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields), nullptr);
    EXPECT_EQ(area->BoxCount(), 0);
}

// One rule for dragged links and for links read from the text: equal types, or both in the
// numeric group, or both in the text group. ftFMTBcd is a number; ftBCD and ftBlob join only
// their own type.
TEST(QBWorkAreaTypes, FieldTypeCompatibility)
{
    struct Case {
        TFieldType a;
        TFieldType b;
        bool ok;
    } cases[] = {
        {ftInteger, ftLargeint, true},  {ftSmallint, ftFMTBcd, true},  {ftFMTBcd, ftInteger, true},
        {ftFloat, ftCurrency, true},    {ftAutoInc, ftWord, true},     {ftString, ftWideString, true},
        {ftMemo, ftWideMemo, true},     {ftFixedChar, ftFmtMemo, true}, {ftString, ftMemo, true},
        {ftString, ftInteger, false},   {ftInteger, ftString, false},  {ftInteger, ftDate, false},
        {ftBCD, ftBCD, true},           {ftBCD, ftInteger, false},     {ftFloat, ftBCD, false},
        {ftBCD, ftFMTBcd, false},       {ftBlob, ftBlob, true},        {ftBlob, ftInteger, false},
        {ftLargeint, ftBlob, false},    {ftBlob, ftMemo, false},       {ftDate, ftDate, true},
        {ftDate, ftDateTime, false},    {ftDate, ftTimeStamp, false},
    };
    for (const Case& c : cases) {
        // The rule must not depend on the direction of the link, so every pair is tried both ways
        // round.
        EXPECT_EQ(TQBWorkArea::FieldTypesCompatible(c.a, c.b), c.ok) << int(c.a) << " with " << int(c.b);
        EXPECT_EQ(TQBWorkArea::FieldTypesCompatible(c.b, c.a), c.ok) << int(c.b) << " with " << int(c.a);
    }
}

TEST_F(WorkAreaTest, AddAndRemoveLinkKeepTheModelsJoins)
{
    // The joins checked below point at table entries of the model, so all three aliases have to be
    // in the parsed statement.
    owner.Parser.ParseText(QStringLiteral("SELECT * FROM ORDERS O, CUSTOMERS C, LINES L"));
    ASSERT_EQ(owner.Parser.Tables->Count(), 3);
    TQBFloatBox* o = area->AddTable(QStringLiteral("ORDERS"), QStringLiteral("O"), kOrderFields);
    TQBFloatBox* c = area->AddTable(QStringLiteral("CUSTOMERS"), QStringLiteral("C"), kCustFields);
    TQBFloatBox* l = area->AddTable(QStringLiteral("LINES"), QStringLiteral("L"), kOrderFields);
    TQBJoinDefs* joins = owner.Parser.Joins;

    // C belongs to a pair, L to none: the pair of L and C is stored as C, L.
    ASSERT_NE(area->AddLink(o, c, RowOf(c, "ID"), RowOf(o, "CUST_ID")), nullptr);
    // The rows are passed in the reverse order of the boxes: after l and c come the row of C and
    // then the row of L.
    TQBFloatLine* lc = area->AddLink(l, c, RowOf(c, "NAME"), RowOf(l, "NOTE"));
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->Pair()->Box(0), c);
    EXPECT_EQ(lc->Row(0), RowOf(c, "NAME"));
    ASSERT_EQ(joins->Count(), 2);
    EXPECT_EQ(joins->Items(0)->LeftAlias, QStringLiteral("O"));
    EXPECT_EQ(joins->Items(0)->LeftField, QStringLiteral("CUST_ID"));
    EXPECT_EQ(joins->Items(0)->RightAlias, QStringLiteral("C"));
    EXPECT_EQ(joins->Items(1)->LeftAlias, QStringLiteral("C"));
    EXPECT_EQ(joins->Items(1)->LeftField, QStringLiteral("NAME"));
    EXPECT_EQ(joins->Items(1)->RightField, QStringLiteral("NOTE"));
    EXPECT_EQ(joins->Items(1)->RightAlias, QStringLiteral("L"));
    // The join refers to the model's own table entry, so the pointers are equal, not just the
    // names.
    EXPECT_EQ(joins->Items(1)->LeftTable, owner.Parser.Tables->FindTableByAlias(QStringLiteral("C")));

    // The same field pair, either way round, gives no second line.
    EXPECT_EQ(area->AddLink(o, c, RowOf(c, "ID"), RowOf(o, "CUST_ID")), nullptr);
    EXPECT_EQ(area->AddLink(c, o, RowOf(o, "CUST_ID"), RowOf(c, "ID")), nullptr);
    // The second line between O and C shares their pair, which makes three lines and three joins
    // but still two pairs.
    TQBFloatLine* second = area->AddLink(o, c, RowOf(c, "NAME"), RowOf(o, "NOTE"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(area->Links().size(), 3);
    EXPECT_EQ(area->Pairs().size(), 2);
    EXPECT_EQ(joins->Count(), 3);

    // Removing one of two lines keeps the pair; removing the last frees it.
    TQBTablePair* pair = second->Pair();
    area->RemoveLink(second, -1, true);
    EXPECT_TRUE(area->Pairs().contains(pair));
    EXPECT_EQ(joins->Count(), 2);
    EXPECT_TRUE(RowOf(c, "ID")->Joined);
    EXPECT_TRUE(RowOf(c, "NAME")->Joined) << "still joined to L";
    // A row stays marked as joined while some line still uses it. NAME keeps its line to L, but
    // NOTE of O has lost its only one.
    EXPECT_FALSE(RowOf(o, "NOTE")->Joined);
    // The first line is the one between O and C that was added first; without it only C and L
    // remain joined.
    area->RemoveLink(area->Links().first(), 0, true);
    // The pair may no longer exist here, so only its address is compared.
    EXPECT_FALSE(area->Pairs().contains(pair));
    EXPECT_EQ(area->Pairs().size(), 1);
    ASSERT_EQ(joins->Count(), 1);
    EXPECT_EQ(joins->Items(0)->RightAlias, QStringLiteral("L"));
    EXPECT_FALSE(RowOf(o, "CUST_ID")->Joined);
}

TEST_F(WorkAreaTest, RefusedLineFreesItsNewPair)
{
    TQBFloatBox* o = area->AddTable(QStringLiteral("ORDERS"), QStringLiteral("O"), kOrderFields);
    TQBFloatBox* c = area->AddTable(QStringLiteral("CUSTOMERS"), QStringLiteral("C"), kCustFields);
    // The pair is new when the line is refused, so it has to go again, and no join may reach the
    // model.
    owner.RefuseLines = true;
    EXPECT_EQ(area->AddLink(o, c, RowOf(c, "ID"), RowOf(o, "ID")), nullptr);
    EXPECT_TRUE(area->Pairs().isEmpty());
    EXPECT_EQ(owner.Parser.Joins->Count(), 0);
}

TEST_F(WorkAreaTest, UnboundAliasRaisesButTheLineStays)
{
    // The model knows only O, so no join can be made for the box XT and AddLink throws. By then
    // the line is already in the list and OnLinkAdded has been raised once.
    owner.Parser.ParseText(QStringLiteral("SELECT * FROM ORDERS O"));
    TQBFloatBox* o = area->AddTable(QStringLiteral("ORDERS"), QStringLiteral("O"), kOrderFields);
    TQBFloatBox* x = area->AddTable(QStringLiteral("XT"), {}, kCustFields);
    int added = 0;
    area->OnLinkAdded = [&](TQBWorkArea*, TQBFloatLine*) { ++added; };
    EXPECT_THROW(area->AddLink(o, x, RowOf(x, "ID"), RowOf(o, "ID")), Exception);
    EXPECT_EQ(area->Links().size(), 1);
    EXPECT_EQ(added, 1);
}

TEST_F(WorkAreaTest, AliasEditorEnterEscAndDuplicates)
{
    TQBFloatBox* o = area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    area->AddTable(QStringLiteral("CUSTOMERS"), QStringLiteral("C"), kCustFields);
    QString changedFrom;
    area->OnAliasChanged = [&](TQBFloatBox*, const QString& old) { changedFrom = old; };
    owner.show();
    // The cases run in turn on one box. "X.Y" loses its dot and becomes XY; Escape keeps XY; C
    // belongs to the other box, so it is refused with an error and XY stays. Typing the table name
    // ORDERS removes the alias.
    struct Case {
        QString typed;
        int key;
        QString alias;
        QString error;
    } cases[] = {
        {"X.Y", Qt::Key_Return, "XY", ""},
        {"Z", Qt::Key_Escape, "XY", ""},
        {"C", Qt::Key_Enter, "XY", "Table with alias C already exists"},
        {"ORDERS", Qt::Key_Return, "ORDERS", ""},
    };
    for (const Case& c : cases) {
        errors.clear();
        area->ShowAliasEditor(o);
        ASSERT_TRUE(area->AliasEditor()->isVisible());
        area->AliasEditor()->setText(c.typed);
        QTest::keyClick(area->AliasEditor(), Qt::Key(c.key));
        // The editor closes in every case, even when the alias is refused.
        EXPECT_FALSE(area->AliasEditor()->isVisible()) << c.typed.toStdString();
        EXPECT_EQ(o->Alias(), c.alias) << c.typed.toStdString();
        EXPECT_EQ(errors.join(QString()), c.error) << c.typed.toStdString();
    }
    // An alias equal to the table name is stored as empty, and the last change reported was the
    // one away from XY.
    EXPECT_TRUE(o->RawAlias().isEmpty());
    EXPECT_EQ(changedFrom, QStringLiteral("XY"));
}

TEST_F(WorkAreaTest, BoxDraggedBeyondTheEdgeStopsAt5000AndTheViewScrolls)
{
    owner.show();
    TQBFloatBox* box = area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    const QPoint start = ViewportPoint(box->CaptionRect());
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    const int width = area->viewport()->width();
    // Every move lies outside the viewport at a new position, so the box and the view are pushed
    // on step by step until the box meets the end of the surface.
    for (int i = 1; i <= 60; ++i)
        Move(QPoint(width + 100 + i, start.y()), Qt::LeftButton);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(width + 160, start.y()));
    EXPECT_EQ(box->Left() + box->Width(), kQBAreaSize);
    EXPECT_GT(area->horizontalScrollBar()->value(), 0);
    // The mouse kept its height during the drag, so the top has not changed.
    EXPECT_EQ(box->Top(), 20);

    // Dragging back past the left and top edges stops at 0.
    area->horizontalScrollBar()->setValue(box->Left() - 10);
    const QPoint again = ViewportPoint(box->CaptionRect());
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, again);
    for (int i = 1; i <= 80; ++i)
        Move(QPoint(-200 - i, -50 - i), Qt::LeftButton);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(-280, -130));
    EXPECT_EQ(box->Left(), 0);
    EXPECT_EQ(box->Top(), 0);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
}

TEST_F(WorkAreaTest, ResizingKeepsTheBoxOnTheSurface)
{
    owner.show();
    TQBFloatBox* box = area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    // The right edge is at 4980, so 20 pixels are left up to 5000. Pulling it by 300 must stop the
    // width at 80 + 20 = 100 and leave the left edge alone.
    box->SetBounds(4900, 100, 80, 80);
    // Brings the right edge into view; the press point below is taken afterwards because it
    // depends on the scroll position.
    area->horizontalScrollBar()->setValue(4600);
    const QRect r = box->BoundsRect();
    const QPoint edge = area->ToViewport(QRect(r.right() - 1, r.center().y(), 1, 1)).topLeft();
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    Move(edge + QPoint(300, 0), Qt::LeftButton);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(300, 0));
    EXPECT_EQ(box->Left(), 4900);
    EXPECT_EQ(box->Width(), 100);
}

TEST_F(WorkAreaTest, FieldDragCreatesALineAndAJoinOrIsRefused)
{
    owner.Parser.ParseText(QStringLiteral("SELECT * FROM ORDERS O, CUSTOMERS C"));
    owner.show();
    TQBFloatBox* o = area->AddTable(QStringLiteral("ORDERS"), QStringLiteral("O"), kOrderFields);
    TQBFloatBox* c = area->AddTable(QStringLiteral("CUSTOMERS"), QStringLiteral("C"), kCustFields);
    // If the boxes overlapped, a press or drop could hit the wrong one.
    ASSERT_FALSE(o->BoundsRect().intersects(c->BoundsRect()));
    // lines is the running total after the case, not what the case adds: the repeated CUST_ID to
    // ID pair leaves it at 1, and with the check off NOTE to ID brings it to 3.
    struct Case {
        const char* from;
        const char* to;
        bool check;
        int lines;
    } cases[] = {
        {"NOTE", "ID", true, 0},      // character onto integer
        {"AMOUNT", "PRICE", true, 0}, // BCD onto float
        {"CUST_ID", "ID", true, 1},
        {"CUST_ID", "ID", true, 1},   // the same pair again
        {"AMOUNT", "RATE", true, 2},  // BCD onto BCD
        {"NOTE", "ID", false, 3},     // the check switched off
    };
    for (const Case& k : cases) {
        area->CheckLinkFieldsType = k.check;
        DragField(o, RowOf(o, k.from), c, RowOf(c, k.to));
        EXPECT_EQ(area->Links().size(), k.lines) << k.from << "->" << k.to;
        EXPECT_EQ(owner.Parser.Joins->Count(), k.lines) << k.from << "->" << k.to;
        EXPECT_EQ(area->HighlightedRow(), nullptr);
    }
    // The two refused drags left no join behind, so the first join comes from the third case.
    EXPECT_EQ(owner.Parser.Joins->Items(0)->LeftField, QStringLiteral("CUST_ID"));
    EXPECT_EQ(owner.Parser.Joins->Items(0)->RightField, QStringLiteral("ID"));
}

TEST_F(WorkAreaTest, DeleteRemovesTheSelectedLineOrBox)
{
    owner.Parser.ParseText(QStringLiteral("SELECT * FROM ORDERS O, CUSTOMERS C"));
    owner.show();
    TQBFloatBox* o = area->AddTable(QStringLiteral("ORDERS"), QStringLiteral("O"), kOrderFields);
    TQBFloatBox* c = area->AddTable(QStringLiteral("CUSTOMERS"), QStringLiteral("C"), kCustFields);
    TQBFloatLine* line = area->AddLink(o, c, RowOf(c, "ID"), RowOf(o, "CUST_ID"));
    area->AddLink(o, c, RowOf(c, "NAME"), RowOf(o, "NOTE"));
    ASSERT_EQ(owner.Parser.Joins->Count(), 2);
    area->Select(line);
    area->setFocus();
    QTest::keyClick(area, Qt::Key_Delete);
    // The selection is dropped at once, while the line itself goes later, which is why the next
    // check waits.
    EXPECT_EQ(area->Selected(), nullptr);
    EXPECT_EVENTUALLY(area->Links().size() == 1, 60000);
    EXPECT_EQ(owner.Parser.Joins->Count(), 1);

    // A box takes its lines with it.
    int closing = 0;
    area->OnBoxClosing = [&](TQBWorkArea*, TQBFloatBox*) { ++closing; };
    area->Select(c);
    QTest::keyClick(area, Qt::Key_Delete);
    EXPECT_EVENTUALLY(area->BoxCount() == 1, 60000);
    // The closing callback comes once for the box; its remaining line, the pair and the join go
    // with it.
    EXPECT_EQ(closing, 1);
    EXPECT_TRUE(area->Links().isEmpty());
    EXPECT_TRUE(area->Pairs().isEmpty());
    EXPECT_EQ(owner.Parser.Joins->Count(), 0);
    EXPECT_EQ(area->Boxes().first(), o);
}

TEST_F(WorkAreaTest, TabCyclesTheBoxes)
{
    owner.show();
    QList<TQBFloatBox*> boxes;
    for (const char* name : {"A", "B", "C"})
        boxes << area->AddTable(QString::fromLatin1(name), {}, kOrderFields);
    area->setFocus();
    // The box added last is the selected one, so the first Tab wraps round to A.
    ASSERT_EQ(area->Selected(), boxes[2]);
    QList<TQBFloatObject*> seen;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(area, Qt::Key_Tab);
        seen << area->Selected();
    }
    const QList<TQBFloatObject*> expected = {boxes[0], boxes[1], boxes[2], boxes[0], boxes[1], boxes[2]};
    EXPECT_EQ(seen, expected);
    // Selecting a box moves it to the head of Boxes, yet Tab went through them in the order in
    // which they were added.
    EXPECT_EQ(area->Boxes().first(), boxes[2]);
    EXPECT_TRUE(area->hasFocus()) << "Tab stays in the work area";
    QTest::keyClick(area, Qt::Key_Backtab);
    EXPECT_EQ(area->Selected(), boxes[1]);
}

TEST_F(WorkAreaTest, WheelScrollsBy20PixelsPerLine)
{
    owner.show();
    auto wheel = [&](Qt::KeyboardModifiers mods) {
        const QPoint pos(50, 50);
        // An angle of -120 is one notch of the wheel towards the user, which scrolls down.
        QWheelEvent e(QPointF(pos), QPointF(area->viewport()->mapToGlobal(pos)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &e);
    };
    // With 3 lines a notch, for example, this is 60 pixels.
    const int step = 20 * QApplication::wheelScrollLines();
    wheel(Qt::NoModifier);
    EXPECT_EQ(area->verticalScrollBar()->value(), step);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
    // Shift sends the same notch to the horizontal bar; with Control neither bar moves.
    wheel(Qt::ShiftModifier);
    EXPECT_EQ(area->horizontalScrollBar()->value(), step);
    wheel(Qt::ControlModifier);
    EXPECT_EQ(area->verticalScrollBar()->value(), step);
    EXPECT_EQ(area->horizontalScrollBar()->value(), step);
}

TEST_F(WorkAreaTest, ParameterValueGoesToTheModelColumn)
{
    owner.Parser.ParseText(QStringLiteral("SELECT * FROM GET_ORDERS(1)"));
    TQBTableDef* table = owner.Parser.Tables->FindTableByName(QStringLiteral("GET_ORDERS"));
    ASSERT_NE(table, nullptr);
    // The parameter is put into the model by hand under the same name as the row in the box,
    // because the value is matched by that name.
    TQBFieldDef* param = table->Fields->Add();
    param->Text = QStringLiteral("X");
    param->ParamType = qptInput;
    TQBFloatBox* proc = area->AddStoredProc(QStringLiteral("GET_ORDERS"), {}, {{QStringLiteral("X"), 3, 1}}, kOrderFields);
    TQBListItem* row = RowOf(proc, "X");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->RowKind, qrkParameter);
    row->Value = 42;
    // Setting the row's value alone does not involve the area; this call carries it over to the
    // model.
    area->SetParamValue(proc, row);
    EXPECT_EQ(table->Fields->FindByName(QStringLiteral("X"))->Value.toInt(), 42);
}

TEST_F(WorkAreaTest, DiagramExtentAndPart)
{
    TQBFloatBox* box = area->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    EXPECT_EQ(area->DiagramExtent(), area->viewport()->size());
    box->SetBounds(900, 50, 100, 60);
    // The box ends at 900 + 100, and 10 more make 1010. Downwards it would need only 50 + 60 + 10
    // = 120, less than the viewport, whose height is used instead.
    EXPECT_EQ(area->DiagramExtent(), QSize(1010, area->viewport()->height()));
    QImage image(200, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    // The part from 850 to 950 cuts through the box, which starts at 900; the one at the origin
    // meets nothing, so false is returned.
    EXPECT_TRUE(area->DrawDiagramPart(painter, false, 850, 0, 100, 100));
    EXPECT_FALSE(area->DrawDiagramPart(painter, false, 0, 0, 100, 100));
}

TEST_F(WorkAreaTest, DropsThatMakeNoLine)
{
    TQBFloatBox* o = area->AddTable(QStringLiteral("ORDERS"), QStringLiteral("O"), kOrderFields);
    TQBFloatBox* c = area->AddTable(QStringLiteral("CUSTOMERS"), QStringLiteral("C"), kCustFields);
    // None of these end points is a field row of another box, which a new line needs.
    struct Case {
        const char* name;
        QPoint end;
    } cases[] = {
        {"own box", ViewportPoint(o->RowRect(RowOf(o, "ID")))},
        {"caption", ViewportPoint(c->CaptionRect())},
        {"background", QPoint(area->viewport()->width() - 5, area->viewport()->height() - 5)},
    };
    for (const Case& k : cases) {
        area->Select(o);
        const QPoint start = ViewportPoint(o->RowRect(RowOf(o, "CUST_ID")));
        QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        Move(start + QPoint(0, 8), Qt::LeftButton);
        Move(k.end, Qt::LeftButton);
        // Checked with the button still down, since the release ends the drag.
        EXPECT_EQ(area->DropTarget(), nullptr) << k.name;
        QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, k.end);
        EXPECT_TRUE(area->Links().isEmpty()) << k.name;
    }
    // The box still stands at the place it was given when it was added.
    EXPECT_EQ(QRect(o->Left(), o->Top(), o->Width(), o->Height()).topLeft(), QPoint(50, 20)) << "a field drag moves no box";
}

TEST_F(WorkAreaTest, DoubleClickEditsTheAliasOrShowsTheLinkProperties)
{
    // Counts the requests for the link dialog and reports each as handled, since the count is
    // above 0 from the first call on.
    struct TLinkOwner : TTestOwner {
        int shown = 0;
        bool ShowLinkProperties(TQBFloatLine*) override { return ++shown > 0; }
    };
    TLinkOwner linkOwner;
    linkOwner.resize(520, 420);
    linkOwner.show();
    auto* local = new TQBWorkArea(&linkOwner);
    local->setGeometry(0, 0, 520, 420);
    local->show();
    TQBFloatBox* o = local->AddTable(QStringLiteral("ORDERS"), {}, kOrderFields);
    TQBFloatBox* c = local->AddTable(QStringLiteral("CUSTOMERS"), {}, kCustFields);
    TQBFloatLine* line = local->AddLink(o, c, RowOf(c, "ID"), RowOf(o, "ID"));
    ASSERT_NE(line, nullptr);
    const QPoint caption = local->ToViewport(o->CaptionRect()).center();
    // The click before the double click selects the box, as the first press of a real double click
    // would.
    QTest::mouseClick(local->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    QTest::mouseDClick(local->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    EXPECT_TRUE(local->AliasEditor()->isVisible());
    EXPECT_EQ(local->AliasEditor()->text(), QStringLiteral("ORDERS"));
    QTest::keyClick(local->AliasEditor(), Qt::Key_Escape);
    // A real double click starts with a press, which selects what it hits.
    local->Select(line);
    // The line is selected, but this click on the caption selects the box again, so the double
    // click opens the alias editor and not the link properties.
    QTest::mouseClick(local->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    QTest::mouseDClick(local->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    EXPECT_EQ(linkOwner.shown, 0) << "the click selected the box again";
    QTest::keyClick(local->AliasEditor(), Qt::Key_Escape);
    local->Select(line);
    const QPoint onLine = local->ToViewport(line->Region().boundingRect()).center();
    // The centre of the bounding rectangle need not lie on the line, so this is made sure of
    // before clicking there.
    ASSERT_NE(line->HitTest(local->ToArea(onLine)), qhcNone);
    QTest::mouseClick(local->viewport(), Qt::LeftButton, Qt::NoModifier, onLine);
    QTest::mouseDClick(local->viewport(), Qt::LeftButton, Qt::NoModifier, onLine);
    EXPECT_EQ(linkOwner.shown, 1);
    // Deleted while the local owner and its parser still exist, as in TearDown.
    delete local;
}
