/*
 * Tests the query builder control as a whole: statement text becomes boxes, check marks and join
 * lines, and edits made in the diagram or in the parser's model come back as text. The fixture
 * supplies the columns of a few known tables through callbacks, so no database is needed. Most
 * tests set a statement, act on the work area or the model, and compare boxes, lines and text;
 * many then read the written text into a second builder to show that nothing was lost. Layout
 * tests do the same through ini files and the registry.
 */
#include "platform/db/MemData.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBStorageClasses.h"
#include "querybuilder/QBWindow.h"
#include "sqlparse/qb/QBIBParser.h"
#include "sqlparse/qb/QBModelCommands.h"
#include "settings/QBStyles.h"
#include "tests/querybuilder/QBFieldSource.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace harlock {
namespace {

using test::TFieldSource;

struct QueryBuilderTest : ::testing::Test {
    void SetUp() override
    {
        // The types matter as well as the names. CUST_ID is an integer, CUSTOMERS.ID a large
        // integer and BORN a date, which gives the link tests one pair that fits and one that does
        // not.
        source.Add(QStringLiteral("ORDERS"), {{QStringLiteral("ID"), ftInteger},
                                              {QStringLiteral("CUST_ID"), ftInteger},
                                              {QStringLiteral("AMOUNT"), ftFloat},
                                              {QStringLiteral("NAME"), ftString},
                                              {QStringLiteral("ODATE"), ftDate}});
        source.Add(QStringLiteral("CUSTOMERS"), {{QStringLiteral("ID"), ftLargeint},
                                                 {QStringLiteral("NAME"), ftString},
                                                 {QStringLiteral("BORN"), ftDate}});
        source.Add(QStringLiteral("ITEMS"), {{QStringLiteral("ORDER_ID"), ftInteger},
                                             {QStringLiteral("QTY"), ftInteger}});
        builder = std::make_unique<TCustomQueryBuilder>();
        builder->resize(800, 600);
        source.Install(*builder);
    }

    TQBTable* Box(const QString& qualifier) const
    {
        // The qualifier is the alias if the table has one, otherwise the table name. A missing box
        // comes back as null, which the cast keeps, so callers test for it. The cast relies on the
        // box being a TQBTable.
        return static_cast<TQBTable*>(builder->WorkArea()->FindBox(qualifier));
    }
    QStringList Checked(const QString& qualifier) const
    {
        // Names come in row order. A missing box gives an empty list, the same as a box with
        // nothing checked, so a test that cares about the difference checks the box first.
        QStringList names;
        if (TQBTable* box = Box(qualifier))
            for (TQBListItem* row : box->Rows())
                if (row->Defined())
                    names.append(row->Name);
        return names;
    }
    // Runs of blanks and line breaks become one blank, so tests compare the words of a statement
    // and not its layout.
    static QString Flat(const QString& s) { return s.simplified(); }

    // Members are destroyed in reverse order, so the builder goes first while the tables its
    // callbacks use still exist.
    TFieldSource source;
    std::unique_ptr<TCustomQueryBuilder> builder;
};

TEST_F(QueryBuilderTest, TextBuildsBoxesChecksAndLinksAndComesBackFromTheModel)
{
    struct Case {
        const char* text;
        QStringList boxes;
        QMap<QString, QStringList> checked;
        int links;
    };
    // Only plain columns of the select list, or columns being written, are checked. SUM(O.AMOUNT)
    // leaves AMOUNT unchecked, and in the UPDATE the ID of the WHERE clause stays unchecked while
    // AMOUNT is checked.
    const Case cases[] = {
        {"SELECT O.ID, O.AMOUNT FROM ORDERS O", {"O"}, {{"O", {"ID", "AMOUNT"}}}, 0},
        {"SELECT * FROM ORDERS", {"ORDERS"}, {{"ORDERS", {}}}, 0},
        {"SELECT O.ID, C.NAME FROM ORDERS O INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)",
         {"O", "C"}, {{"O", {"ID"}}, {"C", {"NAME"}}}, 1},
        {"SELECT O.ID, C.NAME FROM ORDERS O LEFT OUTER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)",
         {"O", "C"}, {{"O", {"ID"}}, {"C", {"NAME"}}}, 1},
        {"SELECT O.ID, I.QTY, C.NAME FROM ORDERS O INNER JOIN ITEMS I ON (O.ID = I.ORDER_ID) "
         "INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)",
         {"O", "I", "C"}, {{"O", {"ID"}}, {"I", {"QTY"}}, {"C", {"NAME"}}}, 2},
        {"SELECT O.NAME, SUM(O.AMOUNT) FROM ORDERS O GROUP BY O.NAME", {"O"}, {{"O", {"NAME"}}}, 0},
        {"INSERT INTO ORDERS (ID, AMOUNT) VALUES (1, 2)", {"ORDERS"}, {{"ORDERS", {"ID", "AMOUNT"}}}, 0},
        {"UPDATE ORDERS SET AMOUNT = 5 WHERE ID = 1", {"ORDERS"}, {{"ORDERS", {"AMOUNT"}}}, 0},
        {"DELETE FROM ORDERS WHERE ID = 1", {"ORDERS"}, {{"ORDERS", {}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        builder->Clear();
        builder->SetSQL(QString::fromLatin1(c.text));
        // This stops the test when the count is wrong, since the loop below looks up each box by
        // name.
        ASSERT_EQ(builder->WorkArea()->BoxCount(), c.boxes.size());
        for (const QString& q : c.boxes) {
            ASSERT_NE(Box(q), nullptr) << q.toStdString();
            EXPECT_EQ(Checked(q), c.checked.value(q)) << q.toStdString();
        }
        EXPECT_EQ(builder->WorkArea()->Links().size(), c.links);
        const QString written = builder->GetSQL();
        EXPECT_EQ(Flat(written), Flat(builder->Parser()->GetSQL()));
        // What the control writes reads back into the same diagram and the same text.
        TCustomQueryBuilder again;
        source.Install(again);
        again.SetSQL(written);
        EXPECT_EQ(again.WorkArea()->BoxCount(), c.boxes.size());
        EXPECT_EQ(again.WorkArea()->Links().size(), c.links);
        // Compared without Flat: reading the control's own output and writing it again must give
        // the same characters, line breaks included.
        EXPECT_EQ(again.GetSQL(), written);
    }
}

TEST_F(QueryBuilderTest, StatementKindsChooseThePages)
{
    struct Case {
        const char* text;
        QList<int> pages;
    };
    const Case cases[] = {
        {"SELECT O.ID FROM ORDERS O", {0, 1, 2, 3}},
        {"INSERT INTO ORDERS (ID, AMOUNT) VALUES (1, 2)", {4}},
        {"UPDATE ORDERS SET AMOUNT = 5 WHERE ID = 1", {0, 4}},
        {"DELETE FROM ORDERS WHERE ID = 1", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        builder->Clear();
        builder->SetSQL(QString::fromLatin1(c.text));
        QList<int> visible;
        for (int i = 0; i < 5; ++i)
            if (builder->Page(i)->TabVisible())
                visible.append(i);
        EXPECT_EQ(visible, c.pages);
        // The page shown must be the first visible one. For the INSERT that is page 4, although
        // the builder showed another kind of statement just before.
        EXPECT_EQ(builder->PageCtrl()->ActivePageIndex(), c.pages.first());
        EXPECT_EQ(builder->WorkArea()->BoxCount(), 1);
        EXPECT_FALSE(builder->GetSQL().isEmpty());
    }
}

TEST_F(QueryBuilderTest, VisibleTabsWithoutSelectionActivatesTheFirstVisiblePage)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O"));
    // The test first moves to page 1, one of the tabs about to go. The control then has to leave
    // it, and page 2 is the one it must choose.
    builder->PageCtrl()->SetActivePageIndex(1);
    builder->SetVisibleTabs(qbtAll & ~qbtSelection & ~qbtCriterions);
    EXPECT_FALSE(builder->Page(1)->TabVisible());
    EXPECT_EQ(builder->PageCtrl()->ActivePageIndex(), 2);
}

TEST_F(QueryBuilderTest, LinkTypesFollowTheCompatibilityGroups)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID"));
    EXPECT_EQ(builder->WorkArea()->Links().size(), 1); // INTEGER with BIGINT

    builder->Clear();
    builder->SetCheckLinkFieldsType(false);
    try {
        builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.BORN"));
        // FAIL returns from the test and does not throw, so the handler below only sees an
        // exception that came from SetSQL.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Different data types of the fields \"CUST_ID\" and \"BORN\"");
    }
}

TEST_F(QueryBuilderTest, TableWithoutFieldsStopsTheBoxes)
{
    // CUSTOMERS is known to the field source, yet it gets no box because it comes after MISSING.
    // Boxes are made in the order of the FROM list and stop at the first table without fields.
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O, MISSING M, CUSTOMERS C"));
    EXPECT_EQ(builder->WorkArea()->BoxCount(), 1);
    EXPECT_NE(Box(QStringLiteral("O")), nullptr);
}

TEST_F(QueryBuilderTest, BoxesOfAStatementLeaveRoomForTheirJoinLines)
{
    // The extra room a parsed statement gets over tables added by hand. The overlap check below
    // widens a box by this much on all sides.
    constexpr int kRoom = TQBWorkArea::kParsedBoxGap - TQBWorkArea::kBoxGap;
    for (bool shown : {false, true}) { // hidden, the narrow area wraps every box to a row of its own
        SCOPED_TRACE(shown);
        TCustomQueryBuilder fresh; // no arrangements kept from an earlier statement
        fresh.resize(800, 600);
        source.Install(fresh);
        fresh.setVisible(shown);
        fresh.SetSQL(QStringLiteral("SELECT O.ID, C.NAME, I.QTY FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID "
                                    "JOIN ITEMS I ON I.ORDER_ID = O.ID"));
        QList<QRect> rects;
        for (const char* q : {"O", "C", "I"})
            rects.append(fresh.WorkArea()->FindBox(QString::fromLatin1(q))->BoundsRect());
        // Each pair is compared once. Widening one box by kRoom and finding no overlap shows that
        // the gap between the two is at least that large, whether they stand side by side or one
        // below the other.
        for (int a = 0; a < rects.size(); ++a)
            for (int b = a + 1; b < rects.size(); ++b)
                EXPECT_FALSE(rects[a].adjusted(-kRoom, -kRoom, kRoom, kRoom).intersects(rects[b]))
                    << a << " and " << b << " are too close";
        if (shown) {
            // QRect::right is the last pixel inside the box, so 1 is added to reach the first free
            // one. A box at left 10 with width 100 has right 109, and the gap starts at 110.
            EXPECT_EQ(rects[1].left(), rects[0].right() + 1 + TQBWorkArea::kParsedBoxGap);
        }
    }

    // Tables added by hand keep the work area's narrow gap.
    builder->Clear();
    builder->show();
    // The same table is added twice with no alias given, and both calls must return a box.
    TQBFloatBox* first = builder->WorkArea()->AddTable(QStringLiteral("ITEMS"), QString(), {});
    TQBFloatBox* second = builder->WorkArea()->AddTable(QStringLiteral("ITEMS"), QString(), {});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->Left(), first->BoundsRect().right() + 1 + TQBWorkArea::kBoxGap);
}

TEST_F(QueryBuilderTest, EveryPagePaintsAfterAStatementIsRead)
{
    builder->show();
    builder->SetSQL(QStringLiteral("SELECT O.ID, C.NAME FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID "
                                   "WHERE O.ID > 5"));
    for (int page = 0; page < builder->PageCtrl()->PageCount(); ++page) {
        builder->PageCtrl()->SetActivePageIndex(page);
        // A widget whose updates were switched off for a bulk change and not switched on again
        // would stay blank. The search covers all descendants, and each page is made active before
        // its widgets are looked at.
        for (QWidget* w : builder->PageCtrl()->ActivePage()->findChildren<QWidget*>())
            EXPECT_TRUE(w->updatesEnabled()) << page << " " << qPrintable(w->objectName());
    }
}

TEST_F(QueryBuilderTest, ParseErrorKeepsTheEarlierDiagram)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O"));
    // The second statement fails while it is being parsed, and the box of the first must still be
    // there, so the diagram may not be cleared before parsing has succeeded.
    EXPECT_ANY_THROW(builder->SetSQL(QStringLiteral("SELECT FROM WHERE ,,")));
    EXPECT_EQ(builder->WorkArea()->BoxCount(), 1);
}

TEST_F(QueryBuilderTest, DiagramEditsChangeTheText)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID"));
    TQBTable* o = Box(QStringLiteral("O"));
    TQBTable* c = Box(QStringLiteral("C"));
    // The steps below build on each other: each one edits the diagram left by the step before and
    // then reads the text again.
    ASSERT_TRUE(o && c);

    c->SetChecked(c->FindItem(QStringLiteral("NAME")), true);
    EXPECT_TRUE(Flat(builder->GetSQL()).contains(QStringLiteral("C.NAME"))) << builder->GetSQL().toStdString();
    o->SetChecked(o->FindItem(QStringLiteral("ID")), false);
    // The search includes the comma because O.ID stood in front of C.NAME in the select list, so
    // "O.ID," is how it would appear if it were still selected.
    EXPECT_FALSE(Flat(builder->GetSQL()).contains(QStringLiteral("O.ID,"))) << builder->GetSQL().toStdString();

    // A second link, then the first one goes.
    builder->WorkArea()->AddLink(o, c, c->FindItem(QStringLiteral("NAME")), o->FindItem(QStringLiteral("NAME")));
    // The rows were passed with C's first, but the text names O on the left, following the order
    // of the two boxes.
    EXPECT_TRUE(Flat(builder->GetSQL()).contains(QStringLiteral("O.NAME = C.NAME"))) << builder->GetSQL().toStdString();
    // The first line is CUST_ID to ID. Removing it takes CUST_ID out of the text, while the NAME
    // line keeps the two tables joined.
    builder->WorkArea()->RemoveLink(builder->WorkArea()->Links().first(), 0, false);
    EXPECT_FALSE(Flat(builder->GetSQL()).contains(QStringLiteral("CUST_ID"))) << builder->GetSQL().toStdString();

    // Renaming an alias renames it everywhere.
    builder->WorkArea()->ShowAliasEditor(c);
    builder->WorkArea()->AliasEditor()->setText(QStringLiteral("K"));
    builder->WorkArea()->AcceptAlias();
    const QString text = Flat(builder->GetSQL());
    EXPECT_TRUE(text.contains(QStringLiteral("K.NAME"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("C.NAME"))) << text.toStdString();
}

TEST_F(QueryBuilderTest, ClosingABoxDropsItsTableAndJoins)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID, C.NAME FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID"));
    Box(QStringLiteral("C"))->Close();
    // Closing may finish only after control returns to the event loop, so the test waits for the
    // box to go before it reads the text and the lines.
    ASSERT_EVENTUALLY(builder->WorkArea()->BoxCount() == 1, 60000);
    const QString text = Flat(builder->GetSQL());
    EXPECT_FALSE(text.contains(QStringLiteral("CUSTOMERS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("O.ID"))) << text.toStdString();
    EXPECT_TRUE(builder->WorkArea()->Links().isEmpty());
}

TEST_F(QueryBuilderTest, TheDiagramFollowsTablesAndJoinsOfTheModel)
{
    const QString joined = QStringLiteral("SELECT O.ID, C.NAME FROM ORDERS O INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)");
    // The join is filled in and its tables are resolved before it is announced, so that listeners
    // see a complete join. The left side is O and the right side C, so the callers name only the
    // two fields and the kind.
    auto addJoin = [](TQBSelectParser* parser, const char* left, const char* right, uint8_t kind) {
        TQBJoinDef* join = parser->Joins->Add();
        join->LeftAlias = QStringLiteral("O");
        join->LeftField = QString::fromLatin1(left);
        join->RightAlias = QStringLiteral("C");
        join->RightField = QString::fromLatin1(right);
        join->JoinKind = kind;
        join->ResolveTables();
        parser->Joins->AnnounceAdded(join);
    };
    auto dropCustomers = [](TQBSelectParser* p) {
        // Joins go before the table, while the alias they name still belongs to a table in the
        // model.
        p->Joins->DeleteJoinsOfTable(QStringLiteral("C"));
        p->Tables->Delete(p->Tables->FindTable(QStringLiteral("C"))->Index());
    };
    struct Case {
        const char* name;
        // What is pressed first (hover and selection): a box alias, or blank for the line.
        const char* pressed;
        std::function<void(TQBSelectParser*)> change;
        QStringList boxes;
        // The rows the lines join, "left=right".
        QStringList links;
        // True when the pressed object is removed by the change. The work area must then drop its
        // pointers to it, or it would later use an object that is gone.
        bool pressedGone;
        uint8_t lastKind = jkInner;
        // The statement shown first when not the joined one.
        const char* text = nullptr;
    };
    const Case cases[] = {
        {"a table and its joins leave the model", "C", dropCustomers, {"O"}, {}, true},
        {"the aliased twin of a table leaves the model", "ORDERS",
         [](TQBSelectParser* p) {
             // Both entries have the table name ORDERS, so only the alias tells them apart. The
             // pressed box is the one without an alias, and it must survive, which fails if boxes
             // are matched by table name.
             p->Joins->DeleteJoinsOfTable(QStringLiteral("O"));
             p->Tables->Delete(p->Tables->FindTableByAlias(QStringLiteral("O"))->Index());
         },
         {"ORDERS"}, {}, false, jkInner,
         "SELECT ORDERS.ID, O.AMOUNT FROM ORDERS INNER JOIN ORDERS O ON (ORDERS.ID = O.CUST_ID)"},
        {"a join leaves the model", "",
         [](TQBSelectParser* p) { p->Joins->Delete(0); }, {"O", "C"}, {}, true},
        {"a table whose box is not pressed leaves the model", "O", dropCustomers, {"O"}, {}, false},
        {"an announced join gets its line and join kind", "O",
         [&](TQBSelectParser* p) {
             // The old join goes first, so the new one starts a new pair and brings its own kind,
             // instead of joining a pair that already has one.
             p->Joins->Delete(0);
             addJoin(p, "NAME", "NAME", jkLeftOuter);
         },
         {"O", "C"}, {"NAME=NAME"}, false, jkLeftOuter},
        {"a second announced join of the pair", "O",
         [&](TQBSelectParser* p) { addJoin(p, "NAME", "NAME", jkInner); },
         {"O", "C"}, {"CUST_ID=ID", "NAME=NAME"}, false},
        {"an announced join naming no row gets no line", "O",
         [&](TQBSelectParser* p) { addJoin(p, "NOPE", "ID", jkInner); },
         {"O", "C"}, {"CUST_ID=ID"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder->Clear();
        builder->SetSQL(c.text ? QString::fromLatin1(c.text) : joined);
        TQBWorkArea* area = builder->WorkArea();
        ASSERT_EQ(area->Links().size(), 1);
        const QString pressed = QString::fromLatin1(c.pressed);
        TQBFloatObject* target = pressed.isEmpty() ? static_cast<TQBFloatObject*>(area->Links().first()) : Box(pressed);
        ASSERT_NE(target, nullptr);
        if (pressed.isEmpty()) {
            // Selecting in code sets no hot object, unlike the mouse click in the other branch.
            // That is why the later check expects the hot object to be null whenever a line was
            // the target.
            area->Select(target);
        } else {
            // The caption is used because a press on a row would act on that row. The rectangle is
            // converted to viewport coordinates, where the mouse events are sent.
            const QPoint at = area->ToViewport(Box(pressed)->CaptionRect()).center();
            QTest::mousePress(area->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(area->viewport(), Qt::LeftButton, {}, at);
            ASSERT_EQ(area->HotObject(), target);
        }
        ASSERT_EQ(area->Selected(), target);

        // The change is made on the model alone, with no call to the work area. Whatever the
        // diagram shows afterwards came through the model's notifications.
        c.change(builder->Parser());

        QStringList boxes;
        for (TQBFloatBox* box : area->Boxes())
            boxes.prepend(box->Alias());
        // Compared as sets, because the work area may keep its boxes in another order, for
        // instance after one was brought to the front.
        EXPECT_EQ(QSet<QString>(boxes.begin(), boxes.end()), QSet<QString>(c.boxes.begin(), c.boxes.end()));
        QStringList links;
        for (TQBFloatLine* line : area->Links()) {
            // A pair may hold its two boxes either way round. If Box(0) is C, the rows are
            // swapped, so that the text always reads O's field first, as in CUST_ID=ID.
            const bool leftFirst = line->Pair()->Box(0)->Alias() == QLatin1String("O");
            links.append(line->Row(leftFirst ? 0 : 1)->Name + u'=' + line->Row(leftFirst ? 1 : 0)->Name);
            EXPECT_TRUE(line->Row(0)->Joined && line->Row(1)->Joined);
        }
        EXPECT_EQ(links, c.links);
        if (!area->Links().isEmpty()) {
            EXPECT_EQ(area->Links().last()->Pair()->JoinKind, c.lastKind);
        }
        EXPECT_EQ(area->Selected() == nullptr, c.pressedGone);
        EXPECT_EQ(area->HotObject() == nullptr, c.pressedGone || pressed.isEmpty());
        // Nothing the model no longer has is written back.
        const QString text = Flat(builder->GetSQL());
        // CUSTOMERS may appear in the text exactly when box C is expected, so a removed table must
        // not return from leftovers in the diagram.
        EXPECT_EQ(text.contains(QLatin1String("CUSTOMERS")), c.boxes.contains(QLatin1String("C"))) << text.toStdString();
    }
}

TEST_F(QueryBuilderTest, StoredLayoutIsWrittenOnDestructionAndReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("auto.ini"));
    // The storage settings are made before the statement is set and act when the builder is
    // destroyed. There is no explicit save in this test.
    builder->Storage.StorageType = qstIniFile;
    builder->Storage.IniFileName = file;
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O"));
    Box(QStringLiteral("O"))->SetBounds(222, 111, 150, 100);
    // The text is kept before the builder is destroyed, as it cannot be asked for afterwards.
    const QString text = builder->GetSQL();
    builder.reset();

    TCustomQueryBuilder other;
    source.Install(other);
    other.Storage.StorageType = qstIniFile;
    other.Storage.IniFileName = file;
    // No statement was set on this builder, so both the text and the place of the box come from
    // the stored layout.
    other.LoadStoredLayout();
    EXPECT_EQ(other.GetSQL(), text);
    TQBFloatBox* o = other.WorkArea()->FindBox(QStringLiteral("O"));
    ASSERT_TRUE(o);
    EXPECT_EQ(QPoint(o->Left(), o->Top()), QPoint(222, 111));
}

TEST_F(QueryBuilderTest, SecondSameNamedColumnGetsAnAliasThatGoesWithTheFirst)
{
    builder->SetSQL(QStringLiteral("SELECT O.NAME FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID"));
    TQBTable* c = Box(QStringLiteral("C"));
    c->SetChecked(c->FindItem(QStringLiteral("NAME")), true);
    // The select list already has a NAME from ORDERS, so the new column is told apart as NAME1.
    // Once O.NAME is unchecked nothing clashes, and the alias goes as well.
    EXPECT_TRUE(Flat(builder->GetSQL()).contains(QStringLiteral("C.NAME AS NAME1"))) << builder->GetSQL().toStdString();
    TQBTable* o = Box(QStringLiteral("O"));
    o->SetChecked(o->FindItem(QStringLiteral("NAME")), false);
    EXPECT_FALSE(Flat(builder->GetSQL()).contains(QStringLiteral("NAME1"))) << builder->GetSQL().toStdString();
}

// A procedure's arguments become its parameter rows: the k-th written value goes to the
// host's k-th input, a missing one leaves its row unchecked, surplus values go.
struct ProcedureTest : QueryBuilderTest {
    void SetUp() override
    {
        // The base runs first because it creates the builder whose callback is set below.
        QueryBuilderTest::SetUp();
        // An output column named like an input: the rows stay apart.
        source.Add(QStringLiteral("GET_TOTAL"), {{QStringLiteral("TOTAL"), ftFloat}, {QStringLiteral("A"), ftInteger}});
        // The callback reads Parameters each time it is called, so a test can change the list
        // before it sets a statement. For other names it leaves the result as it was.
        builder->OnGetTableParamsW = [this](const QString& name, TQBFieldList& parameters) {
            ++Asked;
            if (name.compare(QLatin1String("GET_TOTAL"), Qt::CaseInsensitive) == 0)
                parameters = Parameters;
        };
    }
    // name=value of each parameter row, the value left out for an unchecked row.
    QStringList ParameterRows(const QString& qualifier) const
    {
        QStringList rows;
        // The kind is checked because A is both a parameter and an output column here, and the
        // name alone would list it twice.
        if (TQBTable* box = Box(qualifier))
            for (TQBListItem* row : box->Rows())
                if (row->RowKind == qrkParameter)
                    rows << (row->Defined() ? row->Name + u'=' + row->Value.toString() : row->Name);
        return rows;
    }
    // Values are matched to inputs only: TOTAL is an output and takes none, so the third value
    // goes to C. C is both input and output and counts as an input.
    TQBFieldList Parameters = {{QStringLiteral("A"), ftInteger, qptInput},
                               {QStringLiteral("B"), ftString, qptInput},
                               {QStringLiteral("TOTAL"), ftFloat, qptOutput},
                               {QStringLiteral("C"), ftInteger, qptInputOutput}};
    int Asked = 0;
};

TEST_F(ProcedureTest, ArgumentsBecomeParameterRowsAndAreWrittenBack)
{
    struct Case {
        const char* text;
        bool hostKnowsParameters;
        QStringList rows;
        const char* written;
    };
    const Case cases[] = {
        {"SELECT P.TOTAL FROM GET_TOTAL(5, 'x') P", true, {"A=5", "B=x", "C"}, "GET_TOTAL(5, 'x', :C) P"},
        {"SELECT P.TOTAL FROM GET_TOTAL(1, 2, 3, 4) P", true, {"A=1", "B=2", "C=3"}, "GET_TOTAL(1, 2, 3) P"},
        // A written expression stays unquoted although its parameter is a string; a host
        // variable keeps its name.
        {"SELECT P.TOTAL FROM GET_TOTAL(:X, 2 + 3) P", true, {"A", "B=2 + 3", "C"}, "GET_TOTAL(:X, 2 + 3, :C) P"},
        // Without the host's parameters the arguments stay as written, and no row is asked for.
        {"SELECT P.TOTAL FROM GET_TOTAL(5, 'x') P", false, {}, "GET_TOTAL(5, 'x') P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // This overwrites the member for the rest of the test, so the case without parameters has
        // to stay last: a later case would find the list empty.
        Parameters = c.hostKnowsParameters ? Parameters : TQBFieldList();
        builder->Clear();
        builder->SetSQL(QString::fromLatin1(c.text));
        TQBTable* box = Box(QStringLiteral("P"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsStoredProc());
        EXPECT_EQ(ParameterRows(QStringLiteral("P")), c.rows);
        // Checked parameter rows count as checked too, so only the first name is compared. The
        // output column comes before them.
        EXPECT_EQ(Checked(QStringLiteral("P")).first(), QStringLiteral("TOTAL"));
        // In the first case 'x' is shown as B=x and gets its quotes back because B is a string. C
        // has no value and is written as the host variable :C, so the call still has all three
        // arguments.
        const QString written = Flat(builder->GetSQL());
        EXPECT_TRUE(written.contains(QString::fromLatin1(c.written))) << written.toStdString();
        // The text written reads back into the same rows.
        TCustomQueryBuilder again;
        source.Install(again);
        // Without this callback the second builder would not know the parameters and could not
        // build the same rows.
        again.OnGetTableParamsW = builder->OnGetTableParamsW;
        again.SetSQL(builder->GetSQL());
        EXPECT_EQ(Flat(again.GetSQL()), written);
    }
}

TEST_F(ProcedureTest, ADroppedProcedureIsWrittenWithItsParametersAndTheirValues)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O"));
    TQBFieldList inputs;
    // The call takes inputs and output columns as two lists, so TOTAL is left out here and passed
    // as the column list.
    for (const TQBFieldInfo& p : Parameters)
        if (p.ParamType != qptOutput)
            inputs << p;
    TQBFloatBox* proc = builder->WorkArea()->AddStoredProc(
        QStringLiteral("GET_TOTAL"), QString(), inputs, {{QStringLiteral("TOTAL"), ftFloat, qptOutput}});
    ASSERT_NE(proc, nullptr);
    // None of the inputs has a value yet, so each is written as a host variable with the
    // parameter's own name.
    EXPECT_TRUE(Flat(builder->GetSQL()).contains(QStringLiteral("GET_TOTAL(:A, :B, :C)"))) << builder->GetSQL().toStdString();

    // The host's dialog gives B a value; the text takes it, quoted as a string.
    builder->OnEnterProcParameter = [](TCustomQueryBuilder*, TQBFloatBox*, TQBListItem* row) {
        // The value alone is not enough. The row must also be marked as not null and as defined,
        // or the text would go on using :B.
        row->Value = QStringLiteral("it's");
        row->Null = false;
        row->SetDefined(true);
    };
    TQBListItem* b = nullptr;
    for (TQBListItem* row : proc->Rows())
        if (row->RowKind == qrkParameter && row->Name == QLatin1String("B"))
            b = row;
    ASSERT_NE(b, nullptr);
    // This asks the handler above for the value. The plain text it's is written as 'it''s', with
    // the inner quote doubled.
    builder->WorkArea()->SetParamValue(proc, b);
    EXPECT_TRUE(Flat(builder->GetSQL()).contains(QStringLiteral("GET_TOTAL(:A, 'it''s', :C)")))
        << builder->GetSQL().toStdString();
}

TEST_F(ProcedureTest, TheHostTellsAProcedureWrittenWithoutArguments)
{
    auto ib = std::make_unique<TCustomQueryBuilder>(nullptr, std::make_unique<TQBIBSelectParser>());
    source.Install(*ib);
    ib->OnGetTableParamsW = builder->OnGetTableParamsW;
    QStringList asked;
    // A bare name in the FROM list looks like a table, so only the host can tell. It is asked once
    // for each name in the order written, and the answer for ORDERS is no.
    ib->OnCheckProcedureName = [&](const QString& name, bool& isProcedure) {
        asked << name;
        isProcedure = name == QLatin1String("GET_TOTAL");
    };
    ib->SetSQL(QStringLiteral("SELECT P.TOTAL, O.ID FROM GET_TOTAL P, ORDERS O"));
    EXPECT_EQ(asked, QStringList({"GET_TOTAL", "ORDERS"}));
    auto* proc = static_cast<TQBTable*>(ib->WorkArea()->FindBox(QStringLiteral("P")));
    ASSERT_NE(proc, nullptr);
    EXPECT_TRUE(proc->IsStoredProc());
    EXPECT_FALSE(ib->WorkArea()->FindBox(QStringLiteral("O"))->IsStoredProc());
    // The statement had no arguments, but the procedure has inputs, so they are added as host
    // variables when the text is written.
    EXPECT_TRUE(Flat(ib->GetSQL()).contains(QStringLiteral("GET_TOTAL(:A, :B, :C) P"))) << ib->GetSQL().toStdString();
}

TEST_F(QueryBuilderTest, FieldTypesAndTheFocusedRowFollowTheOptions)
{
    builder->show();
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O"));
    TQBTable* box = Box(QStringLiteral("O"));
    ASSERT_NE(box, nullptr);
    // The box is widened so that the type shown after a field name has room and is not cut off.
    box->SetBounds(box->Left(), box->Top(), 220, box->Height());
    TQBListItem* id = box->FindItem(QStringLiteral("CUST_ID"));
    TQBListItem* name = box->FindItem(QStringLiteral("NAME"));
    // NAME becomes the focused row, and then the selection is cleared, so the box is painted as
    // one that is not active. The variable id is the CUST_ID row, which has no focus and serves
    // for measuring the text.
    box->SetCurrentRow(name);
    builder->WorkArea()->Select(nullptr);
    const auto paint = [&] {
        // The diagram is painted into an image, so the checks read pixels that do not depend on
        // what is on the screen.
        QImage image(builder->GetDiagramExtent(), QImage::Format_RGB32);
        QPainter painter(&image);
        builder->PaintDiagram(painter, true, image.height(), image.width(), 0, 0);
        return image;
    };
    // The right end of what a row shows, and the colour at the row's right edge.
    const auto textEnd = [&](const QImage& image, const TQBListItem* row) {
        const QRect r = box->RowRect(row);
        const QRgb background = image.pixel(r.right() - 1, r.center().y());
        int end = r.left();
        // The scan skips a square at the left as wide as the row is high, then keeps the last
        // column with a pixel that differs from the background. A row with nothing in it gives its
        // left edge.
        for (int x = r.left() + box->RowHeight(); x < r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (image.pixel(x, y) != background)
                    end = x;
        return end;
    };
    const auto edge = [&](const QImage& image, const TQBListItem* row) {
        const QRect r = box->RowRect(row);
        return QColor(image.pixel(r.right() - 1, r.center().y()));
    };
    const QColor silver(192, 192, 192);

    builder->SetOptions(TBaseQueryBuilderOptions::qboRowSelect);
    const QImage plain = paint();
    EXPECT_EQ(edge(plain, name), silver); // the focus shows in a box that is not active
    // Both options change between the two images, but each is checked on its own row: the types on
    // CUST_ID and the hidden focus on NAME.
    builder->SetOptions(TQBOptions(TBaseQueryBuilderOptions::qboRowSelect) | TBaseQueryBuilderOptions::qboShowFieldTypes
                        | TBaseQueryBuilderOptions::qboHideSelection);
    const QImage typed = paint();
    // The margin of 20 pixels means that the longer text must really be there, and that a small
    // difference in drawing is not enough.
    EXPECT_GT(textEnd(typed, id), textEnd(plain, id) + 20); // " (Integer)"
    EXPECT_NE(edge(typed, name), silver);
}

// ---- Layout storage ----

TEST(QBIniText, EncodesControlCharactersAndQuotes)
{
    const QString text = QStringLiteral("SELECT *\r\nFROM T WHERE N = \"x\"");
    const QString encoded = EncodeIniText(text);
    EXPECT_EQ(encoded, QStringLiteral("\"\"SELECT *\"#13#10\"FROM T WHERE N = \"\"x\"\"\"\""));
    // One outer pair of quotes is taken off by hand before decoding. What is left starts with
    // "SELECT *", then the codes #13#10, then the second quoted part, in which each quote is
    // doubled.
    EXPECT_EQ(DecodeIniText(encoded.mid(1, encoded.size() - 2)), text);
    EXPECT_EQ(EncodeIniText(QStringLiteral("A\r\n")), QStringLiteral("\"\"A\"#13#10\"\"\""));
    // These are the awkward inputs: nothing at all, only a line break, only quotes, and text that
    // itself contains #13. The last must stay as written, because a code counts only outside
    // quotes.
    for (const QString& s : {QString(), QStringLiteral("\r\n"), QStringLiteral("\"\""), QStringLiteral("a#13b\tc\r\n")}) {
        const QString e = EncodeIniText(s);
        EXPECT_EQ(DecodeIniText(e.mid(1, e.size() - 2)), s) << e.toStdString();
    }
}

TEST_F(QueryBuilderTest, IniLayoutRoundTripKeepsPlacesAndBendPoints)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A section that does not belong to the layout. It must still stand unchanged at the start
        // of the file after the save.
        f.write("[Foreign]\r\nKey=1\r\n");
    }
    builder->SetSQL(QStringLiteral("SELECT O.ID, C.NAME FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID "
                                   "WHERE C.NAME <> 'a\"b'"));
    Box(QStringLiteral("O"))->SetBounds(40, 30, 150, 120);
    Box(QStringLiteral("C"))->SetBounds(400, 200, 160, 110);
    auto* link = static_cast<TQBLink*>(builder->WorkArea()->Links().first());
    QList<QPoint> points = link->Points();
    // The two bends go in before the last points of the line, so they are saved under indexes 2
    // and 3. The check for PointX2=300 and PointY2=60 below relies on this.
    points.insert(2, QPoint(300, 60));
    points.insert(3, QPoint(300, 250));
    link->SetPoints(points);
    // The points are read back because the link may adjust what it is given. The comparison is
    // with what was really saved.
    points = link->Points();
    ASSERT_TRUE(builder->SaveToIniFile(file, true));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("[Foreign]\r\nKey=1\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("[O]\r\nLeft=40\r\nTop=30\r\nHeight=")) << bytes.constData();
    // A box is stored under its alias, but a line under the table and field names of both ends.
    // Changing an alias therefore loses the place of the box but not the bends of its lines.
    EXPECT_TRUE(bytes.contains("[ORDERS_CUST_ID-CUSTOMERS_ID]\r\nPointX0=")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("PointX2=300\r\nPointY2=60\r\n")) << bytes.constData();

    TCustomQueryBuilder other;
    source.Install(other);
    other.resize(800, 600);
    // The flag includes the statement in the save and the load, which is why this builder needs no
    // SetSQL of its own.
    ASSERT_TRUE(other.LoadFromIniFile(file, true));
    EXPECT_EQ(other.GetSQL(), builder->GetSQL());
    for (const char* q : {"O", "C"}) {
        TQBFloatBox* a = builder->WorkArea()->FindBox(QLatin1String(q));
        TQBFloatBox* b = other.WorkArea()->FindBox(QLatin1String(q));
        ASSERT_TRUE(b);
        EXPECT_EQ(QRect(b->Left(), b->Top(), b->Width(), b->Height()),
                  QRect(a->Left(), a->Top(), a->Width(), a->Height()));
    }
    ASSERT_EQ(other.WorkArea()->Links().size(), 1);
    EXPECT_EQ(static_cast<TQBLink*>(other.WorkArea()->Links().first())->Points(), points);
}

TEST_F(QueryBuilderTest, IniLayoutMatchesTheGoldenFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    builder->SetSQL(QStringLiteral("SELECT O.ID, C.NAME FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID "
                                   "WHERE C.NAME = '\"q\"'"));
    // Places and sizes are set by hand so that the file does not depend on automatic placement.
    Box(QStringLiteral("O"))->SetBounds(40, 30, 150, 100);
    Box(QStringLiteral("C"))->SetBounds(400, 200, 160, 90);
    auto* link = static_cast<TQBLink*>(builder->WorkArea()->Links().first());
    QList<QPoint> points = link->Points();
    points.insert(2, QPoint(300, 60));
    link->SetPoints(points);
    ASSERT_TRUE(builder->SaveToIniFile(file, true));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile golden(QStringLiteral(HARLOCK_TEST_DATA_DIR "/querybuilder/layout.ini"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The files are compared byte for byte, so the order of sections and keys, the line ends and
    // the quoting of the text are all fixed by the stored file.
    EXPECT_EQ(bytes, golden.readAll()) << bytes.constData();
}

TEST_F(QueryBuilderTest, IniPointWithNegativeCoordinateIsDroppedAndChangedAliasKeepsDefaultPlace)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID"));
    Box(QStringLiteral("O"))->SetBounds(300, 300, 150, 120);
    auto* link = static_cast<TQBLink*>(builder->WorkArea()->Links().first());
    QList<QPoint> points = link->Points();
    // The negative x marks this point as the one to be lost, so the count after loading is one
    // less than the count before saving.
    points.insert(2, QPoint(-5, 60));
    link->SetPoints(points);
    // The statement is left out here and in the load below. Otherwise loading would bring back
    // alias O and there would be no changed alias to test.
    ASSERT_TRUE(builder->SaveToIniFile(file, false));

    TCustomQueryBuilder other;
    source.Install(other);
    other.SetSQL(QStringLiteral("SELECT P.ID FROM ORDERS P JOIN CUSTOMERS C ON P.CUST_ID = C.ID"));
    // The place is taken after the statement is set and before loading. The file has a section for
    // O but none for P, so loading must not move this box.
    const QPoint before(other.WorkArea()->FindBox(QStringLiteral("P"))->Left(),
                        other.WorkArea()->FindBox(QStringLiteral("P"))->Top());
    ASSERT_TRUE(other.LoadFromIniFile(file, false));
    TQBFloatBox* p = other.WorkArea()->FindBox(QStringLiteral("P"));
    EXPECT_EQ(QPoint(p->Left(), p->Top()), before);
    EXPECT_EQ(static_cast<TQBLink*>(other.WorkArea()->Links().first())->PointCount(), points.size() - 1);
}

TEST_F(QueryBuilderTest, RegistryLayoutRoundTripWithTwelvePoints)
{
    QTemporaryDir dir;
    // Points the registry at a file in the temporary directory. It has to be set before the first
    // registry object is made, and it is cleared at the end so that later tests are not affected.
    qputenv("HARLOCK_REGISTRY_FILE", dir.filePath(QStringLiteral("reg.db")).toUtf8());
    const QString path = QStringLiteral("Software\\Test\\Layout");
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O JOIN CUSTOMERS C ON O.CUST_ID = C.ID"));
    Box(QStringLiteral("C"))->SetBounds(500, 300, 160, 110);
    auto* link = static_cast<TQBLink*>(builder->WorkArea()->Links().first());
    QList<QPoint> points = link->Points();
    // Eight more points on a line of four give twelve, so the indexes reach 10 and 11 and need two
    // digits. The fourth of them is (230, -4), the negative point that must survive.
    for (int i = 0; i < 8; ++i)
        points.insert(2 + i, QPoint(200 + 10 * i, i == 3 ? -4 : 40 + 20 * i));
    link->SetPoints(points);
    points = link->Points();
    ASSERT_EQ(points.size(), 12);

    // A box of an earlier layout is removed by the new save.
    {
        TvrkRegistry reg;
        // The leading backslash makes the path start at the root, whichever key is open.
        ASSERT_TRUE(reg.OpenKeyW(QLatin1Char('\\') + path + QStringLiteral("\\Tables\\OLD"), true));
        reg.WriteInteger(QStringLiteral("Left"), 1);
    }
    ASSERT_TRUE(builder->SaveToRegistry(HKEY_CURRENT_USER, path, true));
    {
        TvrkRegistry reg;
        EXPECT_FALSE(reg.KeyExists(QLatin1Char('\\') + path + QStringLiteral("\\Tables\\OLD")));
        ASSERT_TRUE(reg.OpenKeyW(QLatin1Char('\\') + path, false));
        const QByteArray sql = reg.ReadBinaryData(QStringLiteral("SQLW"));
        // Two bytes for each UTF-16 unit and nothing more: the stored text has no closing zero.
        EXPECT_EQ(sql.size(), builder->GetSQL().size() * 2);
    }

    TCustomQueryBuilder other;
    source.Install(other);
    ASSERT_TRUE(other.LoadFromRegistry(HKEY_CURRENT_USER, path, true));
    EXPECT_EQ(other.GetSQL(), builder->GetSQL());
    TQBFloatBox* c = other.WorkArea()->FindBox(QStringLiteral("C"));
    ASSERT_TRUE(c);
    EXPECT_EQ(QPoint(c->Left(), c->Top()), QPoint(500, 300));
    ASSERT_EQ(other.WorkArea()->Links().size(), 1);
    // The negative point stays when read from the registry.
    EXPECT_EQ(static_cast<TQBLink*>(other.WorkArea()->Links().first())->Points(), points);
    qunsetenv("HARLOCK_REGISTRY_FILE");
}

// Records what the model tells its listeners about joins.
struct TJoinSpy : TQBModelListener {
    QStringList Events;
    // ModelJoins uses the same form, so the expected events and the expected joins of a case can
    // be compared by eye.
    static QString Text(const TQBJoinDef* j)
    {
        return j->LeftAlias + u'.' + j->LeftField + u'=' + j->RightAlias + u'.' + j->RightField;
    }
    void JoinAdded(TQBJoinDef* j) override { Events << QStringLiteral("added ") + Text(j); }
    void JoinRemoving(TQBJoinDef* j) override { Events << QStringLiteral("removing ") + Text(j); }
    // Kind and operator are added here because a change may concern only them, and the columns
    // alone would not show what happened.
    void JoinChanged(TQBJoinDef* j) override
    {
        Events << QStringLiteral("changed %1 %2 %3").arg(Text(j)).arg(j->JoinKind).arg(j->Operator);
    }
};

// The model's joins and the diagram's lines, "left.row=right.row kind operator" each; a line
// names the first box of its pair on the left.
QStringList ModelJoins(const TQBSelectParser* parser)
{
    QStringList joins;
    for (int i = 0; i < parser->Joins->Count(); ++i) {
        const TQBJoinDef* j = parser->Joins->Items(i);
        joins << QStringLiteral("%1 %2 %3").arg(TJoinSpy::Text(j)).arg(j->JoinKind).arg(j->Operator);
    }
    return joins;
}

QStringList DiagramLines(const TQBWorkArea* area)
{
    QStringList lines;
    // Both names come from the line's own pair and rows, not from the model, so comparing this
    // list with ModelJoins tests that the two agree.
    for (const TQBFloatLine* line : area->Links())
        lines << QStringLiteral("%1.%2=%3.%4 %5 %6")
                     .arg(line->Pair()->Box(0)->Alias(), line->Row(0)->Name, line->Pair()->Box(1)->Alias(),
                          line->Row(1)->Name)
                     .arg(line->Pair()->JoinKind)
                     .arg(line->Operator);
    return lines;
}

TEST_F(QueryBuilderTest, UserActionsOnJoinsGoThroughTheModel)
{
    const char* joined = "SELECT O.ID, C.NAME FROM ORDERS O INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)";
    builder->show();
    // The mouse and key events below need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(builder.get()));
    TQBWorkArea* area = builder->WorkArea();
    auto row = [this](const char* box, const char* name) {
        return Box(QString::fromLatin1(box))->FindItem(QString::fromLatin1(name));
    };
    auto drag = [&](TQBListItem* from, TQBListItem* onto) {
        // The source box is selected first. Start and end are row centres in viewport coordinates,
        // and both are worked out before the button goes down.
        area->Select(from->Box());
        const QPoint start = area->ToViewport(from->Box()->RowRect(from)).center();
        const QPoint end = area->ToViewport(onto->Box()->RowRect(onto)).center();
        QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // The first small step of 10 pixels shows that this is a drag and not a click, and the
        // second goes to the target row.
        for (const QPoint& p : {start + QPoint(10, 0), end}) {
            // The event is built by hand so that it carries the left button as held, which is what
            // tells a drag from a plain move.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), area->viewport()->mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area->viewport(), &move);
        }
        QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    };
    auto lineOf = [area](const char* rowName) -> TQBFloatLine* {
        // Matches a row at either end and returns the first line found, so a name used on both
        // sides, such as NAME, works too. With no match the result is null.
        for (TQBFloatLine* line : area->Links())
            if (line->Row(0)->Name == QLatin1String(rowName) || line->Row(1)->Name == QLatin1String(rowName))
                return line;
        return nullptr;
    };
    auto properties = [&](const char* rowName, bool left, bool right, const char* op) {
        TfmLinkProp dialog;
        dialog.Link = lineOf(rowName);
        // The dialog is used without being shown. Prepare comes after Link is set and before the
        // controls are changed, and Apply then writes the controls to the link.
        dialog.Prepare();
        dialog.chLeftOuter->setChecked(left);
        dialog.chRightOuter->setChecked(right);
        dialog.cbConditions->setEditText(QString::fromLatin1(op));
        dialog.Apply();
    };
    auto deleteKey = [&](TQBFloatObject* object) {
        area->Select(object);
        area->setFocus();
        QTest::keyClick(area, Qt::Key_Delete);
        // Lets work that the key press put off finish before the case is checked.
        QCoreApplication::processEvents();
    };
    // Deleting a line asks for confirmation, which would block the test. The handler is shared by
    // all links, so it answers yes here and is removed at the end.
    TQBLink::ConfirmHandler = [](const QString&) { return true; };
    struct Case {
        const char* name;
        const char* text;
        std::function<void()> act;
        QStringList events;
        // The model's joins; the lines are the same joins unless given.
        QStringList joins;
        std::optional<QStringList> lines = std::nullopt;
    };
    const Case cases[] = {
        {"a column dragged onto a column of another box", "SELECT O.ID FROM ORDERS O, CUSTOMERS C",
         [&] { drag(row("O", "CUST_ID"), row("C", "ID")); },
         {"added O.CUST_ID=C.ID"}, {"O.CUST_ID=C.ID 0 ="}},
        {"the joined columns dragged again the other way", joined,
         [&] { drag(row("C", "ID"), row("O", "CUST_ID")); },
         {}, {"O.CUST_ID=C.ID 0 ="}},
        {"a second pair of columns of a joined pair keeps its kind",
         "SELECT O.ID FROM ORDERS O LEFT OUTER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID)",
         [&] { drag(row("C", "NAME"), row("O", "NAME")); },
         {"added O.NAME=C.NAME"}, {"O.CUST_ID=C.ID 1 =", "O.NAME=C.NAME 1 ="}},
        {"a line deleted", joined, [&] { deleteKey(area->Links().first()); },
         {"removing O.CUST_ID=C.ID"}, {}},
        {"the kind and operator set in the link properties", joined,
         [&] { properties("CUST_ID", true, false, ">="); },
         {"changed O.CUST_ID=C.ID 1 >="}, {"O.CUST_ID=C.ID 1 >="}},
        {"the kind of a pair whose joins name it both ways round", joined,
         [&] {
             // The new join names C on the left, the old one O. Setting left outer on the line
             // means all rows of O, so O.CUST_ID=C.ID gets kind 1 and C.NAME=O.NAME gets kind 2,
             // the mirrored kind. Both lines show kind 1, because a line always names its pair the
             // same way round.
             TQBModelCommands(builder->Parser()).AddJoin({"C", "NAME"}, {"O", "NAME"}, jkInner);
             properties("NAME", true, false, "=");
         },
         {"added C.NAME=O.NAME", "changed C.NAME=O.NAME 2 =", "changed O.CUST_ID=C.ID 1 ="},
         {"O.CUST_ID=C.ID 1 =", "C.NAME=O.NAME 2 ="},
         QStringList{"O.CUST_ID=C.ID 1 =", "O.NAME=C.NAME 1 ="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder->Clear();
        builder->SetSQL(QString::fromLatin1(c.text));
        TJoinSpy spy;
        // The spy is added after the statement is read, so only the events of the action are
        // recorded, and it is removed while it still exists.
        builder->Parser()->AddModelListener(&spy);
        c.act();
        builder->Parser()->RemoveModelListener(&spy);
        EXPECT_EQ(spy.Events, c.events);
        EXPECT_EQ(ModelJoins(builder->Parser()), c.joins);
        EXPECT_EQ(DiagramLines(area), c.lines.value_or(c.joins));
        for (const TQBFloatLine* line : area->Links())
            EXPECT_TRUE(line->Row(0)->Joined && line->Row(1)->Joined);
        // The text is written from the model and reads back into the same lines.
        TCustomQueryBuilder again;
        source.Install(again);
        again.SetSQL(builder->GetSQL());
        // Lines are compared rather than model joins, because the text read back may name the two
        // sides of a join in the other order.
        EXPECT_EQ(DiagramLines(again.WorkArea()), DiagramLines(area)) << builder->GetSQL().toStdString();
    }
    TQBLink::ConfirmHandler = nullptr;
}

TEST_F(QueryBuilderTest, ATableAddedToTheModelGetsTheBoxOfADrop)
{
    TQBWorkArea* area = builder->WorkArea();
    TQBSelectParser* parser = builder->Parser();
    // The columns a drop from the object tree reads and hands over.
    TQBFieldList customers;
    QStringList expectedRows;
    // The expected rows come from the same definitions the callback answers with, so each box is
    // compared with the full list of columns, types included.
    const TFieldDefs& defs = source.Tables[QStringLiteral("CUSTOMERS")]->FieldDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        customers.append({defs[i].Name, uint8_t(defs[i].DataType), qptOutput});
        expectedRows << QStringLiteral("%1:%2").arg(defs[i].Name).arg(int(defs[i].DataType));
    }
    struct Case {
        const char* how;
        const char* name;
        const char* alias;
        // The alias of the box made; none when no box is expected.
        const char* box;
    };
    const Case cases[] = {
        {"dropped", "CUSTOMERS", "", "CUSTOMERS"},
        {"added to the model", "CUSTOMERS", "", "CUSTOMERS"},
        {"added to the model with an alias", "CUSTOMERS", "C2", "C2"},
        {"added to the model in other letters", "customers", "C3", "C3"},
        {"added to the model, unknown to the host", "MISSING", "M", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        builder->Clear();
        builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O"));
        TQBTableDef* table = nullptr;
        // A drop hands its columns to the work area, which makes the table in the model. The other
        // cases start from the model and give no columns, so the box has to get them from the
        // host.
        if (QLatin1String(c.how) == QLatin1String("dropped")) {
            ASSERT_NE(area->AddTable(QString::fromLatin1(c.name), QString::fromLatin1(c.alias), customers), nullptr);
            table = parser->Tables->FindTableByName(QString::fromLatin1(c.name));
            ASSERT_NE(table, nullptr);
        } else {
            table = parser->Tables->Add();
            table->SetTableName(QString::fromLatin1(c.name));
            if (*c.alias)
                table->SetTableAlias(QString::fromLatin1(c.alias));
            // Name and alias are set before the announcement, because that is when the box is made
            // and the columns are asked for by name.
            parser->Tables->AnnounceAdded(table);
        }
        // The table counts in the model even when the host does not know it. It just has no box,
        // so BoxOfTable gives null for it.
        EXPECT_EQ(parser->Tables->Count(), 2);
        if (!c.box) {
            EXPECT_EQ(area->BoxCount(), 1);
            EXPECT_EQ(area->BoxOfTable(table), nullptr);
            continue;
        }
        ASSERT_EQ(area->BoxCount(), 2);
        auto* box = static_cast<TQBTable*>(area->BoxOfTable(table));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Alias(), QString::fromLatin1(c.box));
        QStringList rows;
        for (const TQBListItem* row : box->Rows())
            rows << QStringLiteral("%1:%2").arg(row->Name).arg(row->DataType);
        EXPECT_EQ(rows, expectedRows);
        // The box is the table's: its check marks reach the model's table and the text.
        box->SetChecked(box->FindItem(QStringLiteral("NAME")), true);
        // The table starts without selected fields, so exactly one shows that the check mark
        // reached this entry of the model and not another.
        EXPECT_EQ(table->Fields->Count(), 1);
        EXPECT_TRUE(Flat(builder->GetSQL()).contains(QStringLiteral("%1.NAME").arg(QString::fromLatin1(c.box))))
            << builder->GetSQL().toStdString();
    }
}

TEST_F(QueryBuilderTest, RemovingATableRemovesItsJoinsAndTheirLines)
{
    builder->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(builder.get()));
    TQBWorkArea* area = builder->WorkArea();
    struct Case {
        const char* name;
        std::function<void()> remove;
    };
    const Case cases[] = {
        {"by the builder", [&] { builder->RemoveTable(QStringLiteral("C")); }},
        {"by its box closed with the Delete key",
         [&] {
             area->Select(Box(QStringLiteral("C")));
             area->setFocus();
             QTest::keyClick(area, Qt::Key_Delete);
         }},
        {"by the model",
         [&] {
             // Here the command removes the joins along with the table. Code that deletes from the
             // table list directly has to remove them itself beforehand.
             TQBSelectParser* parser = builder->Parser();
             TQBModelCommands(parser).RemoveTable(parser->Tables->FindTableByAlias(QStringLiteral("C")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder->Clear();
        builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O INNER JOIN ITEMS I ON (O.ID = I.ORDER_ID) "
                                       "INNER JOIN CUSTOMERS C ON (O.CUST_ID = C.ID AND O.NAME = C.NAME)"));
        // One line to ITEMS and two to CUSTOMERS, since each condition of the second join has its
        // own. Removing C must take away both of its lines and leave the first.
        ASSERT_EQ(area->Links().size(), 3);
        c.remove();
        // A box closed with the Delete key may go only once the event loop runs. The other two
        // ways are treated alike so that all cases are checked at the same point.
        QCoreApplication::processEvents();
        EXPECT_EQ(Box(QStringLiteral("C")), nullptr);
        EXPECT_EQ(area->BoxCount(), 2);
        EXPECT_EQ(ModelJoins(builder->Parser()), QStringList{"O.ID=I.ORDER_ID 0 ="});
        EXPECT_EQ(DiagramLines(area), QStringList{"O.ID=I.ORDER_ID 0 ="});
        // The pair of O and C must go together with its last line, which leaves the pair of O and
        // I.
        EXPECT_EQ(area->Pairs().size(), 1);
        // The row's mark must be cleared too, as no line ends at CUST_ID any more.
        EXPECT_FALSE(Box(QStringLiteral("O"))->FindItem(QStringLiteral("CUST_ID"))->Joined);
        EXPECT_FALSE(Flat(builder->GetSQL()).contains(QStringLiteral("CUSTOMERS")));
    }
}

} // namespace
} // namespace harlock
