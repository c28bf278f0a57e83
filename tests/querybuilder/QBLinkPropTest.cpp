/*
 * Exercises a join link drawn between two table boxes in a query builder work area: its routing,
 * bend points, hit testing, end markers, deletion and the dialog that edits it. The fixture builds
 * the boxes at fixed coordinates and joins them, so the expected pixel values in the tests follow
 * from that layout. A plain link has four points: an end on each box, and next to each end a stub
 * corner 10 pixels outside the box. The join kind lives in the pair shared by links between the
 * same boxes, while the operator belongs to one link, and both are checked again in the parser's
 * join list. Mouse and key events go through the real widgets, so some results are polled for or
 * need the event queue to run first.
 */
#include "querybuilder/QBThemes.h"
#include "tests/querybuilder/QBBoxFixture.h"

#include "platform/Exception.h"
#include "sqlparse/qb/QBParser.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// CUST_ID here and ID in the customers list are the rows of the fixture's link. NOTE and NAME let
// the dialog test add a second link between the same boxes.
const TQBFieldList kOrders = {{QStringLiteral("ID"), 3, 2}, {QStringLiteral("CUST_ID"), 3, 2},
                              {QStringLiteral("NOTE"), 1, 2}};
const TQBFieldList kCustomers = {{QStringLiteral("ID"), 3, 2}, {QStringLiteral("NAME"), 1, 2},
                                 {QStringLiteral("REGION"), 3, 2}};

// GoogleTest builds a new fixture object for each test, so moved boxes, bend points and join kinds
// don't carry over from one test to the next.
struct LinkTest : harlock::test::BoxFixture {
    void SetUp() override
    {
        // The base set-up has to run first, because the lines below already use its owner and
        // area.
        BoxFixture::SetUp();
        owner.Parser.ParseText(QStringLiteral("SELECT * FROM ORDERS O, CUSTOMERS C"));
        orders = dynamic_cast<TQBTable*>(area->AddTable(QStringLiteral("ORDERS"), QStringLiteral("O"), kOrders));
        customers = dynamic_cast<TQBTable*>(area->AddTable(QStringLiteral("CUSTOMERS"), QStringLiteral("C"), kCustomers));
        // Orders spans x 50 to 200 and customers 350 to 500, which leaves a gap of 150 for the
        // link. Changing these numbers breaks the literal coordinates in the tests below.
        orders->SetBounds(50, 50, 150, orders->Height());
        customers->SetBounds(350, 120, 150, customers->Height());
        link = Link(orders, "CUST_ID", customers, "ID");
    }
    void TearDown() override
    {
        // The handler is shared by all links and a test may leave in it a lambda that refers to
        // its own locals, so it is cleared before the next test.
        TQBLink::ConfirmHandler = nullptr;
        BoxFixture::TearDown();
    }
    // Rows are looked up by name, and AddLink takes the target row before the source row, the
    // reverse of the box order. The result is null if the area returns something that isn't a
    // TQBLink.
    TQBLink* Link(TQBTable* from, const char* fromRow, TQBTable* to, const char* toRow)
    {
        return dynamic_cast<TQBLink*>(
            area->AddLink(from, to, to->FindItem(QLatin1String(toRow)), from->FindItem(QLatin1String(fromRow))));
    }
    // Draws from content origin 0,0 without scaling, so a link point can be used directly as a
    // pixel position in the image.
    QImage Render()
    {
        QImage image(700, 500, QImage::Format_RGB32);
        QPainter painter(&image);
        area->DrawDiagramPart(painter, true, 0, 0, 700, 500);
        return image;
    }

    TQBTable* orders = nullptr;
    TQBTable* customers = nullptr;
    TQBLink* link = nullptr;
};

// With orders on the left, the link leaves its right edge at 200, turns at 210, turns again at 340
// and enters customers at 350.
TEST_F(LinkTest, EndsFaceThePartnerAndFlipWhenABoxCrossesIt)
{
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->Join(), nullptr);
    const int rowY = orders->RowRect(orders->FindItem(QStringLiteral("CUST_ID"))).center().y();
    EXPECT_EQ(link->Points()[0], QPoint(200, orders->ItemBoundsRect(link->Row(0)).top() + orders->RowHeight() / 2));
    // QRect::center rounds down: for a row 16 high at top 100 it gives 107, while top plus half
    // the height gives 108. Hence the tolerance of 1.
    EXPECT_NEAR(link->Points()[0].y(), rowY, 1);
    EXPECT_EQ(link->Points()[1].x(), 210);
    EXPECT_EQ(link->Points()[3].x(), 350);
    EXPECT_EQ(link->Points()[2].x(), 340);
    // The box moves right of its partner: the work area reroutes and both ends flip.
    orders->SetBounds(600, 50, 150, orders->Height());
    // Rerouting may happen after SetBounds returns, so the first flipped coordinate is waited for;
    // the checks after it rely on that wait.
    EXPECT_EVENTUALLY(link->Points()[0].x() == 600, 60000);
    EXPECT_EQ(link->Points()[1].x(), 590);
    EXPECT_EQ(link->Points()[3].x(), 500);
    EXPECT_EQ(link->Points()[2].x(), 510);
    EXPECT_TRUE(link->Bounds().contains(link->Points()[0]));
    // The leftmost point is the end at 500, and the bounds reach 3 pixels beyond it.
    EXPECT_EQ(link->Bounds().left(), 497);
}

// Each end picks its box edge by its neighbouring bend point, not by the other box, once such a
// point exists.
TEST_F(LinkTest, ABendPointBecomesTheReference)
{
    // A bend point left of both boxes pulls both ends to their left edges.
    link->DragPoint = (link->Points()[1] + link->Points()[2]) / 2;
    link->InsertPoint();
    ASSERT_EQ(link->PointCount(), 5);
    // At x 10 the bend lies left of both boxes, so orders is left at 50 with its stub at 40, and
    // customers at 350 with its stub at 340. SetPoint is followed by RecalcEnds to have the ends
    // chosen again.
    link->SetPoint(2, QPoint(10, 300));
    link->RecalcEnds();
    EXPECT_EQ(link->Points()[0].x(), 50);
    EXPECT_EQ(link->Points()[1].x(), 40);
    EXPECT_EQ(link->Points()[4].x(), 350);
    EXPECT_EQ(link->Points()[3].x(), 340);
    // Deleting it brings the facing edges back.
    link->DragPoint = QPoint(12, 298);
    // DragPoint is 2 pixels off the bend on both axes, so a near hit is enough to find the point
    // to delete.
    link->DeletePoint();
    EXPECT_EQ(link->PointCount(), 4);
    EXPECT_EQ(link->Points()[0].x(), 200);
}

// InsertPoint takes no position; the clicked one reaches it through the HitTest and FillPopupMenu
// calls before it.
TEST_F(LinkTest, InsertPointOnAStubInsertsNothing)
{
    const QList<QPoint> p = link->Points();
    struct Case {
        QPoint at;
        int count;
    };
    // All cases act on the same link, so the one that really inserts must come last; earlier it
    // would raise the count expected by those after it. The first two lie on the stubs and the
    // third is away from the link.
    const Case cases[] = {
        {(p[0] + p[1]) / 2, 4},
        {(p[2] + p[3]) / 2, 4},
        {QPoint(600, 20), 4},
        {(p[1] + p[2]) / 2, 5},
    };
    for (const Case& c : cases) {
        QMenu menu;
        link->FillPopupMenu(&menu, c.at.x(), link->HitTest(c.at), c.at.y());
        ASSERT_FALSE(menu.actions().isEmpty());
        if (c.at != QPoint(600, 20)) {
            EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Insert point"));
        }
        link->InsertPoint();
        EXPECT_EQ(link->PointCount(), c.count) << c.at.x() << "," << c.at.y();
    }
}

// Ends and bend points are hit within 3 pixels on both axes, while a line is hit up to 5 pixels
// away and missed at 6. The stub corner p[1] counts as line, not as a point that can be dragged.
TEST_F(LinkTest, HitCodes)
{
    link->DragPoint = (link->Points()[1] + link->Points()[2]) / 2;
    link->InsertPoint();
    link->SetPoint(2, QPoint(270, 200));
    link->RecalcEnds();
    const QList<QPoint> p = link->Points();
    struct Case {
        QPoint at;
        int code;
    };
    const Case cases[] = {
        {p[0], qhcUpArrow},          {p[4] + QPoint(-3, 3), qhcUpArrow}, {p[2], qhcSizeAll},
        {p[2] + QPoint(3, -3), qhcSizeAll}, {p[1], qhcField},        {QPoint(205, p[0].y() + 5), qhcField},
        {QPoint(205, p[0].y() + 6), qhcNone}, {QPoint(600, 400), qhcNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(link->HitTest(c.at), c.code) << c.at.x() << "," << c.at.y();
}

// The join kind works as two bits: 1 fills the marker at the start, 2 the one at the end, and 3
// both.
TEST_F(LinkTest, EndMarkersByJoinKind)
{
    struct Case {
        uint8_t kind;
        bool startFilled;
        bool endFilled;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    // The samples lie 4 pixels inside the link from either end, at x 204 and 346, where the
    // marker's interior is.
    const QPoint start = link->Points()[0] + QPoint(4, 0);
    const QPoint end = link->Points()[3] - QPoint(4, 0);
    for (const Case& c : cases) {
        link->Pair()->JoinKind = c.kind;
        const QImage image = Render();
        // A triangle is filled with the link's colour, a small ellipse is white inside.
        EXPECT_EQ(QColor(image.pixel(start)) == QColor(Qt::black), c.startFilled) << int(c.kind);
        EXPECT_EQ(QColor(image.pixel(end)) == QColor(Qt::black), c.endFilled) << int(c.kind);
        EXPECT_EQ(QColor(image.pixel(start)) == QColor(Qt::white), !c.startFilled) << int(c.kind);
    }
}

TEST_F(LinkTest, SelectBendDragAndDelete)
{
    // A click on the link selects it; its rows are drawn bold.
    const QPoint mid = (link->Points()[1] + link->Points()[2]) / 2;
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, At(link->Points()[1] + QPoint(-3, 0)));
    EXPECT_EQ(area->Selected(), link);
    // A bend point dragged with the mouse.
    link->DragPoint = mid;
    link->InsertPoint();
    const QPoint bend = link->Points()[2];
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, At(bend));
    EXPECT_EQ(link->DraggedPoint(), 2);
    // The event is built by hand so that it reports the left button as held during the move, with
    // no button as its own cause.
    QMouseEvent move(QEvent::MouseMove, QPointF(At(QPoint(280, 300))),
                     area->viewport()->mapToGlobal(QPointF(At(QPoint(280, 300)))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &move);
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, At(QPoint(280, 300)));
    EXPECT_EQ(link->Points()[2], QPoint(280, 300));
    EXPECT_EQ(link->DraggedPoint(), -1);
    // The bounds must follow the dragged point with their 3 pixel margin: 280,300 plus 3 on both
    // axes is still inside.
    EXPECT_TRUE(link->Bounds().contains(QPoint(283, 303)));

    // Delete link: refused, then accepted.
    QStringList asked;
    bool answer = false;
    // Captures by reference, so setting answer later changes the reply without installing a new
    // handler, and asked collects each question.
    TQBLink::ConfirmHandler = [&](const QString& q) {
        asked << q;
        return answer;
    };
    link->DeleteLink();
    QApplication::processEvents();
    EXPECT_EQ(area->Links().size(), 1);
    // Stops the test here if no question came, since the next line indexes the list.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Do you really want to delete the link between \r\nORDERS and CUSTOMERS"));
    // The Delete key asks the same question.
    area->Select(link);
    area->setFocus();
    QTest::keyClick(area, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(area->Links().size(), 1);
    answer = true;
    area->Select(link);
    QTest::keyClick(area, Qt::Key_Delete);
    // Once accepted, the link leaves the area and its join leaves the parser. The fixture's link
    // pointer must not be used after this.
    EXPECT_EVENTUALLY(area->Links().isEmpty(), 60000);
    EXPECT_EQ(owner.Parser.Joins->Count(), 0);
}

TEST_F(LinkTest, PointIndexOutOfRangeRaises)
{
    // The link has points 0 to 3, so -1 and 4 are the nearest invalid indexes on either side.
    for (int i : {-1, 4}) {
        try {
            link->GetPoint(i);
            FAIL() << i;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid index = %1 ").arg(i));
        }
        EXPECT_THROW(link->SetPoint(i, QPoint()), Exception);
    }
    area->horizontalScrollBar()->setValue(30);
    // GetPoint subtracts the scroll offset while Points stays in content coordinates: scrolled by
    // 30, the start at 200 is reported at 170.
    EXPECT_EQ(link->GetPoint(0), link->Points()[0] - QPoint(30, 0));
}

// The hint uses the table aliases and the operator. The storage key uses table names and leaves
// the operator out, so changing the operator keeps the key.
TEST_F(LinkTest, HintAndStorageKey)
{
    link->Operator = QStringLiteral(">=");
    EXPECT_EQ(link->GetHint(), QStringLiteral("O.CUST_ID>=C.ID"));
    EXPECT_EQ(link->StorageKey(), QStringLiteral("ORDERS_CUST_ID-CUSTOMERS_ID"));
}

TEST_F(LinkTest, DialogShowsAndStoresTheJoinKindAndOperator)
{
    TQBLink* second = Link(orders, "NOTE", customers, "NAME");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Pair(), link->Pair());
    ASSERT_EQ(owner.Parser.Joins->Count(), 2);

    TfmLinkProp dialog;
    dialog.SetOperators({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(" LIKE ")});
    // Prepare needs a link to read from and raises while none is assigned.
    EXPECT_THROW(dialog.Prepare(), Exception);
    link->Pair()->JoinKind = 1;
    link->Operator = QStringLiteral("<>");
    dialog.Link = link;
    dialog.Prepare();
    EXPECT_EQ(dialog.laCaption->text(), QStringLiteral("join tables: ORDERS (O) and CUSTOMERS (C)"));
    EXPECT_EQ(dialog.laLeftField->text(), QStringLiteral("CUST_ID"));
    EXPECT_EQ(dialog.laRightField->text(), QStringLiteral("ID"));
    EXPECT_EQ(dialog.chLeftOuter->text(), QStringLiteral("Include all from ORDERS"));
    EXPECT_TRUE(dialog.chLeftOuter->isChecked());
    EXPECT_FALSE(dialog.chRightOuter->isChecked());
    EXPECT_EQ(dialog.cbConditions->currentText(), QStringLiteral("<>"));
    EXPECT_GE(dialog.width(), 360);
    EXPECT_EQ(dialog.minimumWidth(), dialog.MinimumWidth());

    struct Case {
        bool left;
        bool right;
        uint8_t kind;
        const char* op;
    };
    // The kind is 1 for the left box plus 2 for the right one, so right alone gives 2. The
    // operator keeps its surrounding spaces when stored.
    const Case cases[] = {{true, true, 3, "="}, {false, true, 2, " LIKE "}, {false, false, 0, "<>"}, {true, false, 1, "="}};
    for (const Case& c : cases) {
        dialog.chLeftOuter->setChecked(c.left);
        dialog.chRightOuter->setChecked(c.right);
        dialog.cbConditions->setEditText(QLatin1String(c.op));
        dialog.Apply();
        EXPECT_EQ(link->Pair()->JoinKind, c.kind);
        EXPECT_EQ(second->Pair()->JoinKind, c.kind);
        EXPECT_EQ(link->Operator, QLatin1String(c.op));
        TQBJoinDef* def = owner.Parser.Joins->Find(QStringLiteral("O"), QStringLiteral("CUST_ID"), QStringLiteral("ID"),
                                                   QStringLiteral("C"));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->JoinKind, c.kind);
        EXPECT_EQ(def->Operator, QLatin1String(c.op));
        // The other link's definition shares the kind, not the operator.
        EXPECT_EQ(owner.Parser.Joins->Items(1)->JoinKind, c.kind);
        EXPECT_EQ(owner.Parser.Joins->Items(1)->Operator, QStringLiteral("="));
    }
    EXPECT_EQ(second->Operator, QStringLiteral("="));

    // Without full outer joins the check boxes exclude each other.
    dialog.AllowFullOuterJoin = false;
    // The last case left this box checked, so the exclusion shows when the right box is checked
    // next and clears it.
    dialog.chLeftOuter->setChecked(true);
    dialog.chRightOuter->setChecked(true);
    EXPECT_FALSE(dialog.chLeftOuter->isChecked());
    dialog.chLeftOuter->setChecked(true);
    EXPECT_FALSE(dialog.chRightOuter->isChecked());

    // The dialog keeps its height and its minimum width, and centres its controls.
    dialog.show();
    dialog.resize(100, 300);
    QApplication::processEvents();
    EXPECT_EQ(dialog.height(), 130);
    EXPECT_GE(dialog.width(), dialog.MinimumWidth());
    dialog.resize(600, 130);
    QApplication::processEvents();
    // Dividing by 10 accepts a centre from 300 to 309 in the 600 wide dialog, which absorbs
    // rounding.
    EXPECT_EQ(dialog.cbConditions->geometry().center().x() / 10, 300 / 10);
    // QRect::right is the last pixel inside the rectangle, so a difference of 2 means one free
    // pixel between label and combo box.
    EXPECT_EQ(dialog.laLeftField->geometry().right() + 2, dialog.cbConditions->geometry().left());
}

// The double click lands on the stub, 3 pixels before its corner. Kind 2 must show up as the right
// check box alone, which proves the dialog was prepared from this link.
TEST_F(LinkTest, DoubleClickShowsTheOwnersDialog)
{
    TfmLinkProp dialog;
    owner.Dialog = &dialog;
    link->Pair()->JoinKind = 2;
    area->Select(link);
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, At(link->Points()[1] + QPoint(-3, 0)));
    EXPECT_EQ(owner.Shown, 1);
    EXPECT_TRUE(dialog.chRightOuter->isChecked());
    EXPECT_FALSE(dialog.chLeftOuter->isChecked());
}

TEST_F(LinkTest, AStyleOrPaletteChangeRepaints)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Adds 1 for a paint event and 0 otherwise; returning false lets the event go on to
            // the viewport.
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    area->viewport()->installEventFilter(&counter);
    // Lets paints still pending from the set-up run first, so they aren't counted as a reaction to
    // the events below.
    QApplication::processEvents();
    for (QEvent::Type type : {QEvent::StyleChange, QEvent::PaletteChange}) {
        // The notificator is a shared instance whose count may already be above zero, so the test
        // compares the difference.
        const int before = TThemeChangedNotificator::Instance().Changes();
        counter.paints = 0;
        QEvent event(type);
        QApplication::sendEvent(area, &event);
        EXPECT_EQ(TThemeChangedNotificator::Instance().Changes(), before + 1);
        EXPECT_EVENTUALLY(counter.paints > 0, 60000);
    }
    area->viewport()->removeEventFilter(&counter);
}

} // namespace
