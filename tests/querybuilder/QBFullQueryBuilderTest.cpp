// The multi-query builder: the query tree, pages, tree menu and statement-kind selector as
// queries are added and deleted; statements split into queries and assembled back; the
// layout of all queries in one INI file or registry key; and the assembled statements
// prepared on a Firebird server.

#include "platform/db/MemData.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBFloatTable.h"
#include "querybuilder/QBSelectPanel.h"
#include "querybuilder/QBStorageClasses.h"
#include "querybuilder/QBWindow.h"
#include "settings/QBStyles.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace, where QString is declared, and not inside harlock. Without it a failed comparison
// would list a string as a container of single characters.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace harlock {
namespace {

// Columns by table name; a SELECT text (a derived table) gets the columns the test set for it.
struct TFullFields {
    // Keys are upper case, because the handler upper-cases the name it looks up. The map owns the
    // data sets and the handler gives out bare pointers, so this object has to outlive every
    // builder it is installed in.
    std::map<QString, std::unique_ptr<TdxMemData>> Tables;
    // One list answers for whatever SELECT text is asked, so it must hold each column that the
    // test statements take from a derived table. The default covers D.ORDER_ID, D.QTY, E.ID and
    // F.ID; a test that needs other columns assigns its own list before it sets the statement.
    QStringList DerivedColumns{QStringLiteral("ORDER_ID"), QStringLiteral("QTY"), QStringLiteral("ID")};
    // A log of the SELECT texts asked for, in order and as they came. Tests read it to see whether
    // a refresh asked at all and with which text; nothing here clears it.
    QStringList AskedTexts;
    // Holds just the latest derived answer. The next SELECT question replaces it and frees the
    // data set before it, so a pointer handed out is good until then and no longer.
    std::unique_ptr<TdxMemData> Derived;

    // These names and columns match the tables that the live test creates, so that the shared
    // statements can run against both.
    TFullFields()
    {
        Add(QStringLiteral("ORDERS"), {"ID", "CUST_ID", "AMOUNT", "NAME"});
        Add(QStringLiteral("CUSTOMERS"), {"ID", "NAME"});
        Add(QStringLiteral("ITEMS"), {"ORDER_ID", "QTY"});
    }
    // Gives every column the integer type, NAME included, as the tests compare names and not
    // types. Adding a name a second time replaces the earlier table and frees its data set.
    void Add(const QString& name, const QStringList& columns)
    {
        auto data = std::make_unique<TdxMemData>();
        for (const QString& c : columns)
            data->FieldDefs().Add(c, ftInteger, 0);
        Tables[name] = std::move(data);
    }
    // The handler captures this object by address, so the object must stay where it is while the
    // builder can still ask. One object can serve several builders, as the layout tests do when
    // they load into a second one.
    void Install(TFullQueryBuilder& builder)
    {
        builder.OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
            // Leading blanks and line breaks are trimmed for this check alone; the log and the
            // table lookup get the name as it came. Any name that begins with SELECT counts as a
            // derived table, so no test table may be called that.
            if (name.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
                AskedTexts << name;
                Derived = std::make_unique<TdxMemData>();
                for (const QString& c : DerivedColumns)
                    Derived->FieldDefs().Add(c, ftInteger, 0);
                data = Derived.get();
                return;
            }
            auto it = Tables.find(name.toUpper());
            // An unknown table is answered with null and not with an empty data set.
            data = it == Tables.end() ? nullptr : it->second.get();
        };
    }
};

// The tree as indented node texts.
QStringList TreeOf(const TFullQueryBuilder& b)
{
    QStringList lines;
    // The iterator walks the tree depth first, parents before their children, so list order and
    // indent together fix the shape. Each level adds two blanks: Query 1.2.1 at level 2 comes out
    // with four. The cast needs every item of the tree to be a TcxTreeListNode.
    for (QTreeWidgetItemIterator it(b.QueryTree()); *it; ++it) {
        auto* node = static_cast<TcxTreeListNode*>(*it);
        lines << QString(node->Level() * 2, u' ') + node->Texts(0);
    }
    return lines;
}

// Captions come in page order, which can differ from tree order: a child added after its parent's
// siblings has its page behind theirs.
QStringList TabsOf(const TFullQueryBuilder& b)
{
    return b.QueryPages()->TabCaptions();
}

// The tree menu's items: "-" for a separator, a trailing "*" for a checked item.
QStringList MenuOf(TFullQueryBuilder& b, const QString& caption)
{
    // The caption must be the node's full present text, joining word included, such as Query 2
    // [union all]. A menu without items gives an empty list, which is how the menu test states
    // that a node offers nothing.
    QStringList items;
    for (QAction* a : b.BuildTreeMenu(b.FindNode(caption))->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
    return items;
}

// Runs an item the way a user would, by building the node's menu and triggering the first action
// with that text. A missing item is recorded as a failure but does not stop the caller, so the
// checks that follow will usually fail as well.
void TriggerMenu(TFullQueryBuilder& b, const QString& caption, const QString& item)
{
    for (QAction* a : b.BuildTreeMenu(b.FindNode(caption))->actions())
        if (a->text() == item) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no menu item " << item.toStdString();
}

// Every query's diagram: its caption and its boxes' qualifiers.
QStringList BoxesOf(const TFullQueryBuilder& b)
{
    QStringList lines;
    for (int i = 0; i < b.QueryCount(); ++i) {
        QStringList boxes;
        // A derived table's box answers with its alias and an unaliased one with its table name,
        // so the line for a query reads like Query 1: A,B.
        for (TQBFloatBox* box : b.Query(i)->WorkArea()->Boxes())
            boxes << box->Alias();
        // Sorted because the order of the boxes in the work area is no part of what the round trip
        // promises; a statement read a second time may create them in another order.
        boxes.sort();
        lines << b.Query(i)->Caption + QStringLiteral(": ") + boxes.join(u',');
    }
    return lines;
}

// The order matters as well as the words: the selector test picks index 2 and expects an UPDATE.
const QStringList kAllKinds{"Select", "Insert", "Update", "Delete"};
// What the selector is left with once the statement has a union member, a numbered subquery or a
// second box in the first query, or after SetOnlySelect. A lone aliased FROM subquery does not
// shorten the list; it disables the selector instead.
const QStringList kSelectOnly{"Select"};

// Members are destroyed in reverse order, so the builder goes before the fields its handler points
// to. Keep fields declared first.
struct FullQueryBuilderTest : ::testing::Test {
    void SetUp() override { Reset(); }
    // Gives each table-driven case a builder without history. The fields object is not renewed, so
    // DerivedColumns and AskedTexts carry over, and pointers to queries or boxes of the previous
    // builder are dead after the call.
    void Reset()
    {
        builder = std::make_unique<TFullQueryBuilder>();
        builder->resize(900, 600);
        fields.Install(*builder);
    }
    TFullFields fields;
    std::unique_ptr<TFullQueryBuilder> builder;
};

// Each scenario acts on a new builder, then the tree, the page tabs, the listed statement kinds
// and the selector's enabled state are compared together, because one change to the queries has to
// show in all of them.
TEST_F(FullQueryBuilderTest, TreeTabsAndSelectorFollowAddingAndDeleting)
{
    struct Scenario {
        const char* name;
        std::function<void(TFullQueryBuilder&)> act;
        QStringList tree;
        QStringList tabs; // empty: the tree's captions in tree order
        QStringList kinds;
        // Rows that leave this out get true, so just the scenarios with a FROM subquery need to
        // spell it.
        bool selectorEnabled = true;
    };
    // A subquery goes below the query whose page is shown, so Query 1 is brought back before each
    // of its three children is added. Showing Query 1.2 before the last call makes the new query
    // its child, 1.2.1, whose page comes last.
    auto subqueries = [](TFullQueryBuilder& b) {
        b.ShowQuery(QStringLiteral("Query 1"));
        b.AddQuery(false);
        b.ShowQuery(QStringLiteral("Query 1"));
        b.AddQuery(false);
        b.ShowQuery(QStringLiteral("Query 1"));
        b.AddQuery(false);
        b.ShowQuery(QStringLiteral("Query 1.2"));
        b.AddQuery(false);
    };
    const Scenario scenarios[] = {
        {"a new control", [](TFullQueryBuilder&) {}, {"Query 1"}, {}, kAllKinds},
        {"a union member by default joined with UNION ALL",
         [](TFullQueryBuilder& b) { b.AddQuery(true); },
         {"Query 1", "Query 2 [union all]"}, {}, kSelectOnly},
        {"Union All switched off from the menu",
         [](TFullQueryBuilder& b) {
             b.AddQuery(true);
             // The node is looked up by the caption it has before the switch. Afterwards the same
             // node reads Query 2 [union], so a second call would need the new text.
             TriggerMenu(b, QStringLiteral("Query 2 [union all]"), QStringLiteral("Union All"));
             EXPECT_FALSE(b.Query(1)->UnionAll);
         },
         {"Query 1", "Query 2 [union]"}, {}, kSelectOnly},
        {"a second member without the default",
         [](TFullQueryBuilder& b) {
             b.AddQuery(true);
             // The default is read when a member is added. Query 2 was there already and keeps
             // UNION ALL, while Query 3 takes UNION.
             b.UnionAllByDefault = false;
             b.AddQuery(true);
         },
         {"Query 1", "Query 2 [union all]", "Query 3 [union]"}, {}, kSelectOnly},
        {"subqueries numbered below their parents", subqueries,
         {"Query 1", "  Query 1.1", "  Query 1.2", "    Query 1.2.1", "  Query 1.3"},
         {"Query 1", "Query 1.1", "Query 1.2", "Query 1.3", "Query 1.2.1"}, kSelectOnly},
        {"deleting Query 1.1 renumbers its siblings and their children",
         [&](TFullQueryBuilder& b) {
             subqueries(b);
             // With 1.1 gone, 1.2 becomes 1.1, its child 1.2.1 becomes 1.1.1 and 1.3 becomes 1.2.
             // The pages keep the order in which they were added, so 1.1.1 is still the last tab
             // although it is third in the tree.
             b.DeleteQuery(QStringLiteral("Query 1.1"));
         },
         {"Query 1", "  Query 1.1", "    Query 1.1.1", "  Query 1.2"},
         {"Query 1", "Query 1.1", "Query 1.2", "Query 1.1.1"}, kSelectOnly},
        {"deleting Query 2 renames Query 3",
         [](TFullQueryBuilder& b) {
             b.AddQuery(true);
             b.UnionAllByDefault = false;
             b.AddQuery(true);
             // The joining word belongs to the query and not to its position: the former Query 3
             // moves up to number 2 and stays a UNION member.
             b.DeleteQuery(QStringLiteral("Query 2 [union all]"));
         },
         {"Query 1", "Query 2 [union]"}, {}, kSelectOnly},
        {"Query 1 is never deleted",
         [](TFullQueryBuilder& b) {
             // None of the three calls changes the tree. The first query stays under either
             // spelling of its caption, and a caption that no query has is ignored without an
             // exception.
             b.DeleteQuery(QStringLiteral("Query 1"));
             b.DeleteQuery(QStringLiteral("QUERY 1"));
             b.DeleteQuery(QStringLiteral("Query 9"));
         },
         {"Query 1"}, {}, kAllKinds},
        {"a second box in the first query", [](TFullQueryBuilder& b) {
             // Two tables are enough to rule out INSERT, UPDATE and DELETE, although there is
             // still a single query.
             b.SetSQL(QStringLiteral("SELECT O.ID, C.NAME FROM ORDERS O, CUSTOMERS C"));
         }, {"Query 1"}, {}, kSelectOnly},
        {"only SELECT", [](TFullQueryBuilder& b) { b.SetOnlySelect(true); }, {"Query 1"}, {}, kSelectOnly},
        {"a FROM subquery disables the selector",
         [](TFullQueryBuilder& b) {
             // Stands in for the alias dialog: the handler writes the alias through the reference
             // and returns true to accept it. The alias then serves as the caption in tree and
             // tab.
             b.OnAskAlias = [](QString& alias) {
                 alias = QStringLiteral("D");
                 return true;
             };
             // The menu offers Add subquery just when this is set, and it is off in a new builder;
             // without the line TriggerMenu would report a missing item.
             b.AllowFromSubqueries = true;
             TriggerMenu(b, QStringLiteral("Query 1"), QStringLiteral("Add subquery"));
         },
         {"Query 1", "  D"}, {}, kAllKinds, false},
        {"deleting the FROM subquery enables it again",
         [](TFullQueryBuilder& b) {
             // Called directly, the method works with AllowFromSubqueries still off; that switch
             // governs the menu item.
             b.AddFromSubquery(false, false, QStringLiteral("D"), QString());
             // Deleting from the menu asks for confirmation first, and this answers yes in place
             // of a message box.
             b.OnConfirmDelete = [](const QString&) { return true; };
             TriggerMenu(b, QStringLiteral("D"), QStringLiteral("Delete subquery"));
         },
         {"Query 1"}, {}, kAllKinds, true},
        {"a cancelled alias adds nothing",
         [](TFullQueryBuilder& b) {
             b.OnAskAlias = [](QString&) { return false; };
             EXPECT_EQ(b.AddFromSubquery(false, true, QString(), QString()), nullptr);
             // An alias that is a caption already is refused too.
             EXPECT_EQ(b.AddFromSubquery(false, false, QStringLiteral("query 1"), QString()), nullptr);
         },
         {"Query 1"}, {}, kAllKinds},
        {"FROM subqueries without alias and after an aliased one",
         [](TFullQueryBuilder& b) {
             b.AddFromSubquery(false, false, QStringLiteral("D"), QString());
             b.ShowQuery(QStringLiteral("Query 1"));
             // Without an alias the caption is the number among the siblings. D already holds the
             // first place, so this query becomes 1.2 and the next one 1.3; there is no 1.1 in the
             // tree.
             b.AddFromSubquery(false, false, QString(), QString());
             b.AddFromSubquery(true, false, QString(), QStringLiteral("D"));
         },
         {"Query 1", "  D", "  Query 1.2", "  Query 1.3"}, {}, kSelectOnly, false},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Reset();
        s.act(*builder);
        EXPECT_EQ(TreeOf(*builder), s.tree);
        QStringList tabs = s.tabs;
        // Most scenarios have pages in tree order, so the expected tabs are the tree lines without
        // their indent. A scenario where the two orders differ must list its tabs itself.
        if (tabs.isEmpty())
            for (const QString& line : s.tree)
                tabs << line.trimmed();
        EXPECT_EQ(TabsOf(*builder), tabs);
        EXPECT_EQ(builder->KindSelector()->GetItems(), s.kinds);
        EXPECT_EQ(builder->KindSelector()->currentText(), QStringLiteral("Select"));
        EXPECT_EQ(builder->KindSelector()->isEnabled(), s.selectorEnabled);
        // Query i and page i have to be the same query, with the caption kept equal in both after
        // every renumbering.
        for (int i = 0; i < builder->QueryCount(); ++i)
            EXPECT_EQ(builder->Query(i)->Caption, builder->QueryPages()->Page(i)->Caption());
    }
}

// A query's events reach the builder's handlers as they are when the event comes, with the
// values the handlers give back; without a handler nothing is answered.
TEST_F(FullQueryBuilderTest, AQuerysEventsReachTheBuildersHandlersOfTheMoment)
{
    // The query exists before the builder has any of these handlers, so the events below can reach
    // them only if the query's own handlers look up the builder's at the time of the call and do
    // not copy them when the query is added.
    TCustomQueryBuilder* query = builder->AddQuery(true);
    QStringList events;
    TdxMemData data;
    bool accept = false;
    bool isProcedure = false;
    TDataSet* dataSet = nullptr;
    // Events fired with no builder handler set must be absorbed quietly. An empty std::function
    // throws when called, so the forwarding needs a check of its own, and the two flags must keep
    // the false they came in with.
    query->OnDragOver(query, nullptr, QPoint(1, 2), accept);
    query->OnCheckProcedureName(QStringLiteral("P"), isProcedure);
    query->OnParserErrorW(nullptr, QStringLiteral("m"), QStringLiteral("t"), 1, 2);
    EXPECT_FALSE(accept);
    EXPECT_FALSE(isProcedure);

    builder->OnStartDrag = [&](QObject* sender) {
        // The builder has to pass on the query as the sender, not itself; a question mark in the
        // list shows that it passed something else.
        events << (sender == query ? "start" : "start?");
    };
    builder->OnEndDrag = [&](QObject*, Qt::DropAction action) {
        events << QStringLiteral("end %1").arg(int(action));
    };
    builder->OnDragOver = [&](QObject*, QObject*, const QPoint& pos, bool& ok) {
        events << QStringLiteral("over %1,%2").arg(pos.x()).arg(pos.y());
        ok = true;
    };
    builder->OnDragDrop = [&](QObject*, QObject*, const QPoint&) { events << "drop"; };
    // The data set goes back through the reference, so the check of dataSet at the end proves that
    // the answer travelled the whole way to the query and not just the question.
    builder->OnGetTableFieldsW = [&](const QString& name, TDataSet*& set) {
        events << "fields " + name;
        set = &data;
    };
    builder->OnTableFieldsBatch = [&](const QStringList& names) {
        events << "batch " + names.join(',');
    };
    builder->OnGetTableParamsW = [&](const QString& name, TQBFieldList&) {
        events << "params " + name;
    };
    builder->OnCheckProcedureName = [&](const QString& name, bool& yes) {
        events << "procedure " + name;
        yes = true;
    };
    builder->OnEnterProcParameter = [&](TCustomQueryBuilder* sender, TQBFloatBox*, TQBListItem*) {
        events << (sender == query ? "enter" : "enter?");
    };
    builder->OnParserErrorW = [&](TQBSelectParser*, const QString& message, const QString& token,
                                  int line, int column) {
        // The two strings are filled in by one call, so a percent sign in the message would not be
        // taken for a later place marker. The two numbers then fill the remaining markers, giving
        // error m t 5:6.
        events << QStringLiteral("error %1 %2 %3:%4").arg(message, token).arg(line).arg(column);
    };

    TQBFieldList parameters;
    query->OnStartDrag(query);
    query->OnEndDrag(query, Qt::CopyAction);
    query->OnDragOver(query, nullptr, QPoint(3, 4), accept);
    query->OnDragDrop(query, nullptr, QPoint());
    query->OnGetTableFieldsW(QStringLiteral("T"), dataSet);
    query->OnTableFieldsBatch({QStringLiteral("A"), QStringLiteral("B")});
    query->OnGetTableParamsW(QStringLiteral("P"), parameters);
    query->OnCheckProcedureName(QStringLiteral("Q"), isProcedure);
    query->OnEnterProcParameter(query, nullptr, nullptr);
    query->OnParserErrorW(nullptr, QStringLiteral("m"), QStringLiteral("t"), 5, 6);
    // One exact list checks order, arguments and that each handler ran once. The end 1 in it is
    // Qt::CopyAction as a number.
    EXPECT_EQ(events, QStringList({"start", "end 1", "over 3,4", "drop", "fields T", "batch A,B",
                                   "params P", "procedure Q", "enter", "error m t 5:6"}));
    EXPECT_TRUE(accept);
    EXPECT_TRUE(isProcedure);
    EXPECT_EQ(dataSet, &data);
}

TEST_F(FullQueryBuilderTest, TreeMenuPerNodeAndStatementKind)
{
    struct Case {
        const char* name;
        std::function<void(TFullQueryBuilder&)> setUp;
        const char* node;
        // Written in the form of MenuOf, with a dash for a separator and a star behind a checked
        // item. An empty list means that the node offers nothing.
        QStringList items;
    };
    // The case without a union concerns what the menu offers. A statement that is read in may well
    // have union members with derived tables of their own, as one of the round-trip statements
    // does.
    const Case cases[] = {
        {"Query 1 of a SELECT", [](TFullQueryBuilder&) {}, "Query 1", {"Add union"}},
        {"with FROM subqueries allowed",
         [](TFullQueryBuilder& b) { b.AllowFromSubqueries = true; }, "Query 1", {"Add union", "Add subquery"}},
        {"a subquery", [](TFullQueryBuilder& b) { b.AddQuery(false); }, "Query 1.1", {"Delete subquery"}},
        {"a union member", [](TFullQueryBuilder& b) { b.AddQuery(true); }, "Query 2 [union all]",
         {"Add union", "Delete union", "-", "Union All*"}},
        {"a union member joined with UNION",
         [](TFullQueryBuilder& b) {
             b.UnionAllByDefault = false;
             b.AddQuery(true);
         },
         "Query 2 [union]", {"Add union", "Delete union", "-", "Union All"}},
        {"no union while a FROM subquery exists",
         [](TFullQueryBuilder& b) { b.AddFromSubquery(false, false, QStringLiteral("D"), QString()); }, "Query 1", {}},
        {"Query 1 of an UPDATE",
         [](TFullQueryBuilder& b) { b.SetSQL(QStringLiteral("UPDATE ORDERS SET AMOUNT = 1")); }, "Query 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.setUp(*builder);
        EXPECT_EQ(MenuOf(*builder, QString::fromLatin1(c.node)), c.items);
    }
}

TEST_F(FullQueryBuilderTest, SelectorSwitchClearsConditionsOnlyWhenAsked)
{
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        Reset();
        TQBOptions options = builder->Options();
        // Changes this one flag and leaves the rest as the builder had them, so the two passes
        // differ in nothing else.
        options.setFlag(TBaseQueryBuilderOptions::qboClearTabsOnTypeChange, clear);
        builder->SetOptions(options);
        builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O WHERE O.ID = 1"));
        // Makes sure that the condition was read at all; otherwise the count of 0 in the clearing
        // pass would prove nothing.
        ASSERT_EQ(builder->Query(0)->Parser()->Where->Count(), 1);
        builder->KindSelector()->setCurrentIndex(2);
        // A combo box emits activated for a choice made by the user, not for setCurrentIndex, so
        // the signal is sent by hand after the index is set. Index 2 is Update.
        emit builder->KindSelector()->activated(2);
        EXPECT_EQ(builder->StatementKind(), qskUpdate);
        EXPECT_EQ(builder->Query(0)->Parser()->Where->Count(), clear ? 0 : 1);
    }
}

TEST_F(FullQueryBuilderTest, OnlySelectRefusesOtherStatements)
{
    builder->SetOnlySelect(true);
    try {
        builder->SetSQL(QStringLiteral("UPDATE ORDERS SET AMOUNT = 1"));
        // Reached when SetSQL does not throw. An exception of another type is not caught here and
        // fails the test by itself.
        ADD_FAILURE() << "accepted";
    } catch (const EQBParserError& e) {
        EXPECT_EQ(e.Code(), qbeOnlySelect);
    }
    EXPECT_FALSE(builder->ParsedOK());
    EXPECT_EQ(builder->KindSelector()->GetItems(), kSelectOnly);
}

TEST_F(FullQueryBuilderTest, OldStyleLookHidesTheTreeOfASingleQuery)
{
    builder->show();
    builder->Style()->SetOldStyleLook(true);
    // isHidden tells whether the widget itself was hidden, whatever its parents do. The panel and
    // the tabs go together, since with one query neither has anything to choose from.
    EXPECT_TRUE(builder->TreePanel()->isHidden());
    EXPECT_TRUE(builder->QueryPages()->HideTabs());
    // The look is applied again whenever the number of queries changes: the second query brings
    // tree and tabs back, and deleting it hides the tree once more without another call to the
    // style.
    builder->AddQuery(true);
    EXPECT_FALSE(builder->TreePanel()->isHidden());
    EXPECT_FALSE(builder->QueryPages()->HideTabs());
    builder->DeleteQuery(QStringLiteral("Query 2 [union all]"));
    EXPECT_TRUE(builder->TreePanel()->isHidden());
    builder->Style()->SetOldStyleLook(false);
    EXPECT_FALSE(builder->TreePanel()->isHidden());
}

TEST_F(FullQueryBuilderTest, SharedWordListsAreUpperCasedAndHandedToEveryQuery)
{
    // With two queries the loop below shows that a list set on the builder reaches the added query
    // as well as the first.
    builder->AddQuery(true);
    builder->SetFunctions({"zeta", "Alpha"});
    builder->SetKeywords({"select", "from", "union"});
    builder->SetAggregates({"sum", "list"});
    for (int i = 0; i < builder->QueryCount(); ++i) {
        // Functions and keywords come back sorted as well as upper-cased, while aggregates keep
        // the order given: sum, list stays SUM, LIST.
        EXPECT_EQ(builder->Query(i)->Parser()->Scanner->Functions, QStringList({"ALPHA", "ZETA"}));
        EXPECT_EQ(builder->Query(i)->Parser()->Scanner->Keywords, QStringList({"FROM", "SELECT", "UNION"}));
        EXPECT_EQ(builder->Query(i)->Parser()->Aggregates, QStringList({"SUM", "LIST"}));
    }
    // The same through the published properties; the version text cannot be written.
    builder->setProperty("Keywords", QStringList({"where", "select"}));
    // The property replaces the whole list and does not add to it: FROM and UNION from the earlier
    // call are gone.
    EXPECT_EQ(builder->Query(1)->Parser()->Scanner->Keywords, QStringList({"SELECT", "WHERE"}));
    builder->setProperty("_Version", QStringLiteral("1"));
    EXPECT_EQ(builder->property("_Version").toString(), QStringLiteral("3.10.1.1"));
    // A query added later gets them too, and the script format follows its changes.
    builder->ScriptFormat()->SetKeywordsFormat(qfmLowerCase);
    TCustomQueryBuilder* later = builder->AddQuery(true);
    EXPECT_EQ(later->Parser()->Scanner->Functions, QStringList({"ALPHA", "ZETA"}));
    EXPECT_EQ(builder->Query(0)->Parser()->ScriptFormat->GetKeywordsFormat(), qfmLowerCase);
    EXPECT_EQ(later->Parser()->ScriptFormat->GetKeywordsFormat(), qfmLowerCase);
}

TEST_F(FullQueryBuilderTest, PaletteStyleOptionsMenusAndDragEventsReachEveryQuery)
{
    QMenu areaMenu;
    QMenu tabsMenu;
    builder->SetWorkAreaPopupMenu(&areaMenu);
    builder->AddQuery(true);
    builder->Palette()->SetField(0x123456);
    builder->Style()->SetButtonStyle(TQBStyle::qbs3DLook);
    // Built from a single flag, so all other options are switched off, and LabelledDragCursor has
    // to follow in each query.
    builder->SetOptions(TQBOptions(TBaseQueryBuilderOptions::qboDragFieldName));
    builder->SetTabsPopupMenu(&tabsMenu);
    QStringList events;
    builder->OnStartDrag = [&](QObject* sender) {
        // The sender is the query in which the drag happens, so its caption shows which of the
        // three raised the event.
        events << QStringLiteral("start %1").arg(static_cast<TCustomQueryBuilder*>(sender)->Caption);
    };
    builder->OnDragOver = [&](QObject* sender, QObject*, const QPoint&, bool& accept) {
        events << QStringLiteral("over %1").arg(static_cast<TCustomQueryBuilder*>(sender)->Caption);
        accept = true;
    };
    // A query added after the changes gets them as well.
    TCustomQueryBuilder* later = builder->AddQuery(true);
    for (int i = 0; i < builder->QueryCount(); ++i) {
        TCustomQueryBuilder* query = builder->Query(i);
        SCOPED_TRACE(query->Caption.toStdString());
        EXPECT_EQ(query->Palette()->GetField(), TColor(0x123456));
        EXPECT_EQ(query->QBPalette()->GetField(), TColor(0x123456));
        EXPECT_EQ(query->Style()->GetButtonStyle(), TQBStyle::qbs3DLook);
        EXPECT_TRUE(query->LabelledDragCursor());
        EXPECT_EQ(query->WorkAreaPopupMenu(), &areaMenu);
        EXPECT_EQ(query->TabsPopupMenu(), &tabsMenu);
        // The query's own copies: changing them leaves the builder's alone.
        EXPECT_NE(query->Palette(), builder->Palette());
    }
    // The first query, the one added before the settings were changed and the one added after
    // them; the indexes and captions below rely on this.
    ASSERT_EQ(builder->QueryCount(), 3);
    // The box is added straight to the work area with its one column given, so that there is a row
    // to drag without setting a statement.
    TQBListItem* row = static_cast<TQBTable*>(later->WorkArea()->AddTable(QStringLiteral("ORDERS"), QString(),
                                                                         {{QStringLiteral("ID"), ftInteger, qptOutput}}))
                           ->FindItem(QStringLiteral("ID"));
    // The hook replaces the modal drag loop, which would wait for a mouse that a test does not
    // have. Ignoring the drop is enough here, as the events of interest come from starting and
    // moving.
    TQBWorkArea::DragExecHook() = [](QDrag*) { return Qt::IgnoreAction; };
    later->WorkArea()->DragFieldOut(row);
    // The hook is static and shared by all work areas, so it is taken out again at once; left in
    // place it would swallow the drags of later tests.
    TQBWorkArea::DragExecHook() = nullptr;
    bool accept = false;
    QMimeData mime;
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    builder->Query(0)->DragOver(&move, QPoint(5, 5), accept);
    EXPECT_TRUE(accept);
    // The drag starts in the last query and the move is sent to the first, so each caption must
    // come from its own query.
    EXPECT_EQ(events, (QStringList{"start Query 3 [union all]", "over Query 1"}));
}

TEST_F(FullQueryBuilderTest, SelectionInsertsAndDeletesASelectListSubquery)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O"));
    TCustomQueryBuilder* main = builder->Query(0);
    TQBSelectGrid* grid = main->SelectPanel()->Grid();
    main->SelectPanel()->Reload();
    // The grid ends with an empty row behind the select list, so a list of one column has two
    // rows. Focusing that last row puts the new subquery after O.ID.
    grid->SetFocusedNode(grid->Items(grid->Count() - 1));
    grid->InsertQuery();
    EXPECT_EQ(TreeOf(*builder), (QStringList{"Query 1", "  Query 1.1"}));
    ASSERT_EQ(builder->QueryCount(), 2);
    // The text is set on the subquery's own object and not on the builder, which would replace the
    // whole statement.
    builder->Query(1)->SetSQL(QStringLiteral("SELECT MAX(C.ID) AS TOP_ID FROM CUSTOMERS C"));
    main->SelectPanel()->Reload();
    // Two columns, O.ID and the subquery, plus the empty last row.
    ASSERT_EQ(grid->Count(), 3);
    // The subquery was given a name by the grid. The test does not fix what it is, just that there
    // is one and that the statement uses it.
    const QString alias = grid->OutputName(1);
    EXPECT_FALSE(alias.isEmpty());
    const QString text = builder->GetSQL();
    // simplified turns each run of blanks and line breaks into one blank, so the match does not
    // depend on how the subquery is broken into lines.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("SELECT MAX(C.ID) AS TOP_ID FROM CUSTOMERS C) AS ") + alias))
        << text.toStdString();
    // The sub-query's cell opens its page instead of an editor.
    builder->ShowQuery(QStringLiteral("Query 1"));
    EXPECT_FALSE(grid->BeginEdit(grid->Items(1), TQBSelectGrid::colSource));
    EXPECT_EQ(builder->ActiveQuery(), builder->Query(1));
    // The written statement reads back into the same queries.
    builder->SetSQL(text);
    EXPECT_EQ(TreeOf(*builder), (QStringList{"Query 1", "  Query 1.1"}));
    EXPECT_EQ(builder->GetSQL(), text);
    // Deleting the row deletes the sub-query with it.
    main = builder->Query(0);
    grid = main->SelectPanel()->Grid();
    main->SelectPanel()->Reload();
    // Selection is cleared first so that the delete takes row 1, the subquery, and nothing that
    // was focused or selected before.
    grid->ClearSelection();
    grid->Items(1)->SetSelected(true);
    grid->DeleteSelectedRows();
    EXPECT_EQ(TreeOf(*builder), QStringList{"Query 1"});
    // O.ID and the empty last row remain.
    EXPECT_EQ(grid->Count(), 2);
    EXPECT_FALSE(builder->GetSQL().contains(QStringLiteral("CUSTOMERS"))) << builder->GetSQL().toStdString();
}

// ---------------------------------------------------------------------------
// Statements

struct TStatement {
    // Used by the round-trip test and by the live one, so each statement must be readable by the
    // builder and also valid on the server, with tables and columns that both define.
    const char* name;
    const char* text;
    // Derived tables are captioned by their alias, without quotes. Subqueries of the select list
    // or a condition get numbers below their parent, and union members stand at the top level
    // beside Query 1.
    QStringList tree;
    // Compared exactly, line breaks and blanks included, so a change in the script layout shows up
    // here first.
    QStringList fragments; // the assembled text holds each
    // Has the keywords written in lower case, the joining words between union members included,
    // which the builder writes itself.
    bool lowerCase = false;
};

// Writing normalises: LEFT JOIN becomes LEFT OUTER JOIN, a joined derived table gets AS before its
// alias while one in the comma list does not, and a bare MAX(E.ID) inside a subquery is named
// FIELD_1. Derived tables are broken over several lines, but subqueries in the select list or a
// condition stay on one. Comments are dropped; clause words inside a literal must not split the
// text.
const TStatement kStatements[] = {
    {"UNION then UNION ALL",
     "SELECT O.ID FROM ORDERS O UNION SELECT C.ID FROM CUSTOMERS C UNION ALL SELECT I.ORDER_ID FROM ITEMS I",
     {"Query 1", "Query 2 [union]", "Query 3 [union all]"},
     {"ORDERS O\r\n\r\nUNION\r\n\r\nSELECT", "CUSTOMERS C\r\n\r\nUNION ALL\r\n\r\nSELECT"}},
    {"joining words in lower case",
     "SELECT O.ID FROM ORDERS O UNION SELECT C.ID FROM CUSTOMERS C union all SELECT I.ORDER_ID FROM ITEMS I",
     {"Query 1", "Query 2 [union]", "Query 3 [union all]"},
     {"\r\nunion\r\n\r\nselect", "\r\nunion all\r\n\r\nselect"}, true},
    {"a derived table by JOIN",
     "SELECT O.ID, D.QTY FROM ORDERS O INNER JOIN (SELECT I.ORDER_ID, I.QTY FROM ITEMS I) D ON (O.ID = D.ORDER_ID)",
     {"Query 1", "  D"},
     {"INNER JOIN (SELECT \r\n  I.ORDER_ID,\r\n  I.QTY\r\nFROM\r\n  ITEMS I) AS D ON (O.ID = D.ORDER_ID)"}},
    {"a derived table by JOIN with a quoted alias",
     "SELECT O.ID FROM ORDERS O LEFT JOIN (SELECT I.ORDER_ID FROM ITEMS I) \"d q\" ON O.ID = \"d q\".ORDER_ID",
     {"Query 1", "  d q"},
     {"LEFT OUTER JOIN (SELECT \r\n  I.ORDER_ID\r\nFROM\r\n  ITEMS I) AS \"d q\" ON"}},
    {"a derived table in the comma list",
     "SELECT O.ID FROM ORDERS O, (SELECT I.ORDER_ID FROM ITEMS I WHERE I.QTY > 1) D WHERE O.ID = D.ORDER_ID",
     {"Query 1", "  D"},
     {"  ORDERS O,\r\n  (SELECT \r\n", "I.QTY > 1) D\r\nWHERE\r\n  O.ID = D.ORDER_ID"}},
    {"a derived table alone",
     "SELECT * FROM (SELECT I.ORDER_ID FROM ITEMS I) D",
     {"Query 1", "  D"},
     {"FROM\r\n  (SELECT \r\n  I.ORDER_ID\r\nFROM\r\n  ITEMS I) D\r\n"}},
    {"a literal and a comment holding clause words",
     "SELECT * FROM (SELECT C.ID FROM CUSTOMERS C /* GROUP BY */ WHERE C.NAME = 'x WHERE y ORDER BY z') D",
     {"Query 1", "  D"},
     {"(SELECT \r\n  C.ID\r\nFROM\r\n  CUSTOMERS C\r\nWHERE\r\n  C.NAME = 'x WHERE y ORDER BY z') D"}},
    {"a derived table inside a derived table",
     "SELECT * FROM (SELECT E.ORDER_ID FROM (SELECT I.ORDER_ID FROM ITEMS I) E) D",
     {"Query 1", "  D", "    E"},
     {"FROM\r\n  (SELECT \r\n  I.ORDER_ID\r\nFROM\r\n  ITEMS I) E) D"}},
    {"a later sibling with children",
     "SELECT D.ORDER_ID, F.ID FROM (SELECT I.ORDER_ID FROM ITEMS I) D, "
     "(SELECT E.ID FROM (SELECT C.ID FROM CUSTOMERS C) E) F",
     {"Query 1", "  D", "  F", "    E"},
     {"ITEMS I) D,\r\n  (SELECT", "CUSTOMERS C) E) F"}},
    {"a derived table below a select-list subquery",
     "SELECT O.ID, (SELECT MAX(E.ID) FROM (SELECT C.ID FROM CUSTOMERS C) E) AS M FROM ORDERS O",
     {"Query 1", "  Query 1.1", "    E"},
     {"(SELECT MAX(E.ID) AS FIELD_1 FROM (SELECT C.ID FROM CUSTOMERS C) E) AS M"}},
    {"a condition subquery",
     "SELECT O.ID FROM ORDERS O WHERE O.ID IN (SELECT I.ORDER_ID FROM ITEMS I)",
     {"Query 1", "  Query 1.1"},
     {"O.ID IN (SELECT I.ORDER_ID FROM ITEMS I)"}},
    {"union members with derived tables",
     "SELECT D.ORDER_ID FROM (SELECT I.ORDER_ID FROM ITEMS I) D UNION ALL SELECT E.ID FROM "
     "(SELECT C.ID FROM CUSTOMERS C) E",
     {"Query 1", "  D", "Query 2 [union all]", "  E"},
     {"ITEMS I) D\r\n\r\nUNION ALL\r\n\r\n", "CUSTOMERS C) E\r\n"}},
    {"an UPDATE", "UPDATE ORDERS SET AMOUNT = 1 WHERE ID = 2", {"Query 1"}, {"UPDATE\r\n  ORDERS\r\nSET"}},
};

TEST_F(FullQueryBuilderTest, StatementsRoundTripThroughTheirQueries)
{
    for (const TStatement& s : kStatements) {
        SCOPED_TRACE(s.name);
        Reset();
        if (s.lowerCase)
            builder->ScriptFormat()->SetKeywordsFormat(qfmLowerCase);
        builder->SetSQL(QString::fromLatin1(s.text));
        EXPECT_TRUE(builder->ParsedOK());
        EXPECT_EQ(TreeOf(*builder), s.tree);
        // The first writing is allowed to differ from the source in layout and wording, so it is
        // checked by fragments, and it becomes the reference for the second reading.
        const QString written = builder->GetSQL();
        for (const QString& fragment : s.fragments)
            EXPECT_TRUE(written.contains(fragment)) << fragment.toStdString() << "\nin\n" << written.toStdString();
        const QStringList boxes = BoxesOf(*builder);
        // From here on nothing may change: the written text has to give the same tree, the same
        // boxes and, written again, exactly the same text.
        builder->SetSQL(written);
        EXPECT_EQ(TreeOf(*builder), s.tree);
        EXPECT_EQ(BoxesOf(*builder), boxes);
        EXPECT_EQ(builder->GetSQL(), written);
    }
}

TEST_F(FullQueryBuilderTest, AStatementOfOneQueryIsWrittenAsThatQueryWritesIt)
{
    builder->SetSQL(QStringLiteral("UPDATE ORDERS SET AMOUNT = 1 WHERE ID = 2"));
    // The added subquery has no text and nothing refers to it, so the UPDATE must come out as if
    // the first query stood alone.
    builder->AddQuery(false);
    EXPECT_EQ(builder->GetSQL(), builder->Query(0)->GetSQL());
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O"));
    EXPECT_EQ(builder->GetSQL(), builder->Query(0)->GetSQL());
    // A member without text is left out.
    builder->AddQuery(true);
    EXPECT_EQ(builder->GetSQL(), builder->Query(0)->GetSQL());
}

TEST_F(FullQueryBuilderTest, ParseErrorOfALaterMemberIsPlacedInTheWholeStatement)
{
    const struct {
        const char* text;
        int line;
        int column;
        int offset;
        // Queries recognised up to the error keep their nodes, the faulty one included.
        QStringList tree; // what stays
    } cases[] = {
        {"SELECT O.ID FROM ORDERS O UNION\r\n  SELECT C.ID FROM CUSTOMERS C WHERE C.ID = = 2", 2, 45, 77,
         {"Query 1", "Query 2 [union]"}},
        {"SELECT O.ID FROM ORDERS O UNION ALL SELECT C.ID FROM CUSTOMERS C UNION "
         "SELECT I.QTY FROM ITEMS I WHERE I.QTY = = 3",
         1, 112, 111, {"Query 1", "Query 2 [union all]", "Query 3 [union]"}},
        {"SELECT O.ID FROM ORDERS O UNION SELECT * FROM\r\n(SELECT C.ID FROM CUSTOMERS C WHERE = 1) D", 2, 37, 83,
         {"Query 1", "Query 2 [union]", "  D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Reset();
        // Collects what the handler is told. One entry is expected: the position inside the
        // failing member must not be reported as well as the one in the whole statement.
        QList<QPair<int, int>> told;
        builder->OnParserErrorW = [&](TQBSelectParser*, const QString&, const QString&, int line, int column) {
            told << qMakePair(line, column);
        };
        try {
            builder->SetSQL(QString::fromLatin1(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const EQBParserError& e) {
            // The exception and the handler must agree, so a caller can use either to place the
            // cursor.
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Position(), c.column);
            EXPECT_EQ(e.Offset, c.offset);
        }
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.first(), qMakePair(c.line, c.column));
        EXPECT_FALSE(builder->ParsedOK());
        EXPECT_EQ(TreeOf(*builder), c.tree);
        EXPECT_EQ(builder->KindSelector()->GetItems(), kSelectOnly);
    }
}

TEST_F(FullQueryBuilderTest, DerivedTableBoxListsTheSubqueryColumns)
{
    // Set before the statement, because the builder asks for the derived table's columns while
    // SetSQL runs.
    fields.DerivedColumns = {"ORDER_ID", "QTY"};
    builder->SetSQL(QStringLiteral("SELECT O.ID, D.QTY FROM ORDERS O, (SELECT I.ORDER_ID, I.QTY FROM ITEMS I) D"));
    auto* box = static_cast<TQBTable*>(builder->Query(0)->WorkArea()->FindBox(QStringLiteral("D")));
    ASSERT_NE(box, nullptr);
    QStringList rows;
    for (TQBListItem* row : box->Rows())
        if (row->RowKind == qrkField)
            rows << row->Name;
    EXPECT_EQ(rows, QStringList({"ORDER_ID", "QTY"}));
    ASSERT_FALSE(fields.AskedTexts.isEmpty());
    // The builder asks with the text it assembled for the subquery, not with the alias D, which is
    // why the handler can tell a derived table by the word SELECT.
    EXPECT_EQ(fields.AskedTexts.last().simplified(), QStringLiteral("SELECT I.ORDER_ID, I.QTY FROM ITEMS I"));

    // Nothing changed: no question. A changed subquery is asked for again.
    fields.AskedTexts.clear();
    EXPECT_FALSE(builder->RefreshFromSubqueryFields());
    EXPECT_TRUE(fields.AskedTexts.isEmpty());
    fields.DerivedColumns = {"ORDER_ID", "QTY", "EXTRA"};
    // The flag is set by hand in place of an edit to the subquery. Without it the call above found
    // nothing to do and returned false, even though the handler could by then have given other
    // columns.
    builder->Query(1)->NeedRefreshQueryFields = true;
    EXPECT_TRUE(builder->RefreshFromSubqueryFields());
    EXPECT_EQ(fields.AskedTexts.size(), 1);
    // The same box object is kept and filled again, so the pointer found earlier still serves.
    EXPECT_EQ(box->Rows().size(), 3);

    // Closing the derived table's box deletes its query; its text leaves the statement.
    box->Close();
    EXPECT_EQ(TreeOf(*builder), QStringList({"Query 1"}));
    EXPECT_FALSE(builder->GetSQL().contains(QLatin1String("ITEMS")));
    EXPECT_TRUE(builder->KindSelector()->isEnabled());

    // With one query nothing is asked.
    Reset();
    // Reset renews the builder but not the fields, so the log of the earlier questions has to be
    // emptied here.
    fields.AskedTexts.clear();
    EXPECT_FALSE(builder->RefreshFromSubqueryFields());
    EXPECT_TRUE(fields.AskedTexts.isEmpty());
}

TEST_F(FullQueryBuilderTest, DerivedTableBoxOpensItsQueryAndKeepsItsLinkThroughARefresh)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID, D.QTY FROM ORDERS O INNER JOIN (SELECT I.ORDER_ID, I.QTY FROM ITEMS I) D "
                                   "ON (O.ID = D.ORDER_ID)"));
    TQBWorkArea* area = builder->Query(0)->WorkArea();
    auto* derived = static_cast<TQBTable*>(area->FindBox(QStringLiteral("D")));
    auto* table = static_cast<TQBTable*>(area->FindBox(QStringLiteral("O")));
    ASSERT_TRUE(derived && table);
    ASSERT_EQ(area->Links().size(), 1);
    // Asks a box for its caption menu in the way a right click would and returns the item texts
    // without separators.
    const auto captionMenu = [](TQBTable* box) {
        auto menu = std::make_unique<QMenu>();
        box->FillPopupMenu(menu.get(), 0, qhcCaption, 0);
        QStringList items;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items << a->text();
        return items;
    };
    EXPECT_EQ(captionMenu(table), QStringList({"Delete", "Rename"}));
    // A derived table offers Edit subquery where a plain table offers Rename.
    EXPECT_EQ(captionMenu(derived), QStringList({"Delete", "Edit subquery"}));
    // Editing the caption of a plain table changes its alias; here the call opens the page of the
    // subquery instead, so the active query becomes D.
    derived->EditCaption();
    ASSERT_NE(builder->ActiveQuery(), builder->Query(0));
    EXPECT_EQ(builder->ActiveQuery()->Alias, QStringLiteral("D"));
    EXPECT_FALSE(area->AliasEditor()->isVisible());

    // New columns of the subquery rebuild the box's rows; the link stays at ORDER_ID.
    fields.DerivedColumns = {"QTY", "EXTRA", "ORDER_ID"};
    builder->ActiveQuery()->NeedRefreshQueryFields = true;
    EXPECT_TRUE(builder->RefreshFromSubqueryFields());
    ASSERT_EQ(derived->Rows().size(), 3);
    ASSERT_EQ(area->Links().size(), 1);
    TQBFloatLine* line = area->Links().first();
    // Either end of the link may lie on the derived table, so the end is chosen by its box.
    TQBListItem* end = line->Row(0)->Box() == derived ? line->Row(0) : line->Row(1);
    // The rows were built anew, so the link has to point to one of the present rows and not to one
    // that was removed.
    EXPECT_TRUE(derived->Rows().contains(end));
    EXPECT_EQ(end->Name, QStringLiteral("ORDER_ID"));
    EXPECT_TRUE(builder->GetSQL().simplified().contains(QLatin1String("(O.ID = D.ORDER_ID)")))
        << builder->GetSQL().toStdString();
}

TEST_F(FullQueryBuilderTest, DeletingADerivedTableTakesItOutOfItsParent)
{
    builder->SetSQL(QStringLiteral("SELECT O.ID FROM ORDERS O INNER JOIN (SELECT I.ORDER_ID FROM ITEMS I) D "
                                   "ON (O.ID = D.ORDER_ID)"));
    builder->DeleteQuery(QStringLiteral("D"));
    // Delivers the events that the delete may have posted, so the checks see the settled state.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(TreeOf(*builder), QStringList({"Query 1"}));
    const QString written = builder->GetSQL();
    // Catches the alias wherever it could remain: behind the derived table and in the join
    // condition, where it would follow a blank as in = D.ORDER_ID.
    EXPECT_FALSE(written.contains(QLatin1String(" D"))) << written.toStdString();
    EXPECT_EQ(builder->Query(0)->WorkArea()->BoxCount(), 1);
}

TEST_F(FullQueryBuilderTest, DeletingASubqueryTakesWhatUsesItOutOfItsParent)
{
    // The select-list subquery is Query 1.1 and the one in the condition Query 1.2, in the order
    // of the text.
    const QString text = QStringLiteral(
        "SELECT O.ID, (SELECT MAX(C.ID) FROM CUSTOMERS C) AS M FROM ORDERS O "
        "WHERE O.ID IN (SELECT I.ORDER_ID FROM ITEMS I) AND O.ID > 1");
    const struct {
        const char* deleted;
        // Deleting a subquery takes the whole column or condition that holds it. For the IN
        // condition the AND goes too, so the WHERE clause starts directly with O.ID > 1.
        QStringList gone;
        QStringList kept;
    } cases[] = {
        {"Query 1.1", {"AS M", "CUSTOMERS"}, {"O.ID IN (SELECT I.ORDER_ID FROM ITEMS I)", "O.ID > 1"}},
        {"Query 1.2", {"IN (", "ITEMS"}, {"AS M", "WHERE\r\n  O.ID > 1\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        Reset();
        builder->SetSQL(text);
        builder->DeleteQuery(QString::fromLatin1(c.deleted));
        const QString written = builder->GetSQL();
        for (const QString& gone : c.gone)
            EXPECT_FALSE(written.contains(gone)) << gone.toStdString() << " in\n" << written.toStdString();
        for (const QString& kept : c.kept)
            EXPECT_TRUE(written.contains(kept)) << kept.toStdString() << " not in\n" << written.toStdString();
        // Holds for both cases, since the remaining subquery is renumbered: when 1.1 is deleted,
        // the former 1.2 takes its number.
        EXPECT_EQ(TreeOf(*builder), QStringList({"Query 1", "  Query 1.1"}));
    }
}

// ---------------------------------------------------------------------------
// Layout

TEST_F(FullQueryBuilderTest, IniLayoutKeysBoxesByQueryAndQualifier)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    builder->SetSQL(QStringLiteral("SELECT A.ID, B.NAME FROM ORDERS A, ORDERS B UNION SELECT E.ID FROM CUSTOMERS E"));
    // The arguments are left, top, width and height, while the file lists Height before Width. All
    // values differ within a box, so a swapped pair would show.
    builder->Query(0)->WorkArea()->FindBox(QStringLiteral("A"))->SetBounds(10, 20, 150, 100);
    builder->Query(0)->WorkArea()->FindBox(QStringLiteral("B"))->SetBounds(300, 40, 160, 110);
    builder->Query(1)->WorkArea()->FindBox(QStringLiteral("E"))->SetBounds(50, 60, 170, 120);
    ASSERT_TRUE(builder->SaveToIniFile(file, false));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The section name is the query's caption, a colon and the box's qualifier, so two boxes of
    // ORDERS stay apart as A and B. The caption Query 2 [union] brings a bracket of its own into
    // the name, so a reader cannot end the name at the first closing one. With false as the second
    // argument the statement is not stored.
    EXPECT_EQ(bytes, QByteArray("[Query 1: B]\r\nLeft=300\r\nTop=40\r\nHeight=110\r\nWidth=160\r\n\r\n"
                                            "[Query 1: A]\r\nLeft=10\r\nTop=20\r\nHeight=100\r\nWidth=150\r\n\r\n"
                                            "[Query 2 [union]: E]\r\nLeft=50\r\nTop=60\r\nHeight=120\r\nWidth=170\r\n\r\n"))
        << bytes.toStdString();

    // Read back into the same statement, each aliased box of one table keeps its place.
    ASSERT_TRUE(builder->SaveToIniFile(file, true));
    // Starts without a statement, so both the SQL and the places must come from the file; the
    // boxes have to exist before their places can be applied.
    TFullQueryBuilder other;
    fields.Install(other);
    ASSERT_TRUE(other.LoadFromIniFile(file, true));
    EXPECT_EQ(other.GetSQL(), builder->GetSQL());
    auto place = [&](int query, const char* q) {
        TQBFloatBox* box = other.Query(query)->WorkArea()->FindBox(QString::fromLatin1(q));
        // A missing box gives a null rectangle, so the comparison fails instead of the test
        // crashing.
        return box ? QRect(box->Left(), box->Top(), box->Width(), box->Height()) : QRect();
    };
    EXPECT_EQ(place(0, "A"), QRect(10, 20, 150, 100));
    EXPECT_EQ(place(0, "B"), QRect(300, 40, 160, 110));
    EXPECT_EQ(place(1, "E"), QRect(50, 60, 170, 120));
}

TEST_F(FullQueryBuilderTest, IniLayoutReadsUnprefixedAndTableNameSections)
{
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"a single query's file", "[E]\r\nLeft=70\r\nTop=80\r\n"},
        {"sections keyed by table name", "[Query 1: CUSTOMERS]\r\nLeft=70\r\nTop=80\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("layout.ini"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.file);
        // Closing flushes the text to disk before the builder opens the same file.
        out.close();
        Reset();
        builder->SetSQL(QStringLiteral("SELECT E.ID FROM CUSTOMERS E"));
        // Loads places alone, so the statement was set beforehand. The sections have no size, and
        // just the position is compared.
        ASSERT_TRUE(builder->LoadFromIniFile(file, false));
        TQBFloatBox* box = builder->Query(0)->WorkArea()->FindBox(QStringLiteral("E"));
        EXPECT_EQ(QPoint(box->Left(), box->Top()), QPoint(70, 80));
    }
}

TEST_F(FullQueryBuilderTest, IniLayoutKeepsALongStatementWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.ini"));
    // Longer than any profile buffer, and with text outside ASCII.
    const QString text = QStringLiteral("SELECT O.ID FROM ORDERS O WHERE O.NAME = '%1 Zürich € 東京' UNION SELECT C.ID "
                                        "FROM CUSTOMERS C")
                             .arg(QString(100000, u'w'));
    builder->SetSQL(text);
    ASSERT_TRUE(builder->SaveToIniFile(file, true));
    TFullQueryBuilder other;
    fields.Install(other);
    ASSERT_TRUE(other.LoadFromIniFile(file, true));
    // Checks the text itself before the two builders are compared, so a statement cut short in
    // both of them would not pass.
    EXPECT_GT(other.GetSQL().size(), 100000);
    EXPECT_TRUE(other.GetSQL().contains(QStringLiteral("Zürich € 東京")));
    EXPECT_EQ(other.GetSQL(), builder->GetSQL());
    // The UNION stands behind the long literal, so the second query appears only if the end of the
    // text came through.
    EXPECT_EQ(TreeOf(other), QStringList({"Query 1", "Query 2 [union]"}));
}

TEST_F(FullQueryBuilderTest, RegistryLayoutKeysBoxesByCaptionText)
{
    QTemporaryDir dir;
    // Sends registry access to a file in the temporary directory, so the test neither reads nor
    // changes the settings of the machine. It is set before the first registry call of the test.
    qputenv("HARLOCK_REGISTRY_FILE", dir.filePath(QStringLiteral("reg.db")).toUtf8());
    const QString path = QStringLiteral("Software\\Test\\MultiLayout");
    builder->SetSQL(QStringLiteral("SELECT A.ID FROM ORDERS A UNION SELECT CUSTOMERS.ID FROM CUSTOMERS"));
    builder->Query(0)->WorkArea()->FindBox(QStringLiteral("A"))->SetBounds(120, 130, 150, 100);
    builder->Query(1)->WorkArea()->FindBox(QStringLiteral("CUSTOMERS"))->SetBounds(220, 230, 150, 100);
    ASSERT_TRUE(builder->SaveToRegistry(HKEY_CURRENT_USER, path, true));
    {
        TvrkRegistry reg;
        // An aliased box is stored under its alias with the table name in parentheses, an
        // unaliased one under the table name alone. Unlike an INI section, the key does not hold
        // the query's caption.
        EXPECT_TRUE(reg.KeyExists(u'\\' + path + QStringLiteral("\\Tables\\A (ORDERS)")));
        EXPECT_TRUE(reg.KeyExists(u'\\' + path + QStringLiteral("\\Tables\\CUSTOMERS")));
    }
    TFullQueryBuilder other;
    fields.Install(other);
    ASSERT_TRUE(other.LoadFromRegistry(HKEY_CURRENT_USER, path, true));
    EXPECT_EQ(other.GetSQL(), builder->GetSQL());
    TQBFloatBox* a = other.Query(0)->WorkArea()->FindBox(QStringLiteral("A"));
    TQBFloatBox* c = other.Query(1)->WorkArea()->FindBox(QStringLiteral("CUSTOMERS"));
    ASSERT_TRUE(a && c);
    EXPECT_EQ(QPoint(a->Left(), a->Top()), QPoint(120, 130));
    EXPECT_EQ(QPoint(c->Left(), c->Top()), QPoint(220, 230));
    qunsetenv("HARLOCK_REGISTRY_FILE");
}

// ---------------------------------------------------------------------------
// Live

TEST(FullQueryBuilderLive, AssembledStatementsPrepareOnTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const test::FbTestEnv& env = test::FbTestEnv::get();
    test::IscTestDb db;
    ASSERT_TRUE(db.create(env.remote(env.newDatabasePath("qbmulti")))) << db.error().toStdString();
    // The same tables and columns as in TFullFields, here with their real types, so that the
    // shared statements fit.
    for (const char* ddl : {"create table ORDERS (ID integer, CUST_ID integer, AMOUNT double precision, "
                            "NAME varchar(20))",
                            "create table CUSTOMERS (ID integer, NAME varchar(30))",
                            "create table ITEMS (ORDER_ID integer, QTY integer)"})
        ASSERT_TRUE(db.exec(QString::fromLatin1(ddl))) << ddl << db.error().toStdString();

    // Columns of a table from the catalogue; of a derived table from its prepared text.
    std::map<QString, std::unique_ptr<TdxMemData>> cache;
    QStringList derivedTexts;
    auto columns = [&](const QString& name, TDataSet*& data) {
        // Creates an empty slot for a new name. If the lookup fails below, the slot stays empty
        // and data is left as it came in, so the next question for the same name tries again.
        auto& slot = cache[name];
        if (!slot) {
            QStringList described;
            const bool derived = name.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
            // A derived table's columns are those of a view of its text.
            QString relation = name.toUpper();
            if (derived) {
                // The number is the count before the text is appended, so the views are QB_VIEW_0,
                // QB_VIEW_1 and so on. A text whose view cannot be created still uses up its
                // number, and names do not repeat.
                relation = QStringLiteral("QB_VIEW_%1").arg(derivedTexts.size());
                derivedTexts << name;
                if (!db.exec(QStringLiteral("create view %1 as %2").arg(relation, name)))
                    return;
            }
            QList<QStringList> rows;
            // The catalogue pads names with blanks, hence the trim, and stores unquoted names in
            // upper case, which is why the relation name was upper-cased. Ordering by position
            // gives the columns in the order of the table or view.
            db.query(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields "
                                    "where rdb$relation_name = '%1' order by rdb$field_position")
                         .arg(relation),
                     &rows);
            for (const QStringList& row : rows)
                described << row[0];
            if (described.isEmpty())
                return;
            slot = std::make_unique<TdxMemData>();
            // As in TFullFields, the real types are not carried over.
            for (const QString& column : described)
                slot->FieldDefs().Add(column, ftInteger, 0);
        }
        data = slot.get();
    };

    for (const TStatement& s : kStatements) {
        SCOPED_TRACE(s.name);
        TFullQueryBuilder builder;
        builder.OnGetTableFieldsW = columns;
        if (s.lowerCase)
            builder.ScriptFormat()->SetKeywordsFormat(qfmLowerCase);
        try {
            builder.SetSQL(QString::fromLatin1(s.text));
        } catch (const std::exception& e) {
            // A statement that cannot be read is recorded and skipped, so the remaining ones are
            // still tried.
            ADD_FAILURE() << e.what();
            continue;
        }
        const QString written = builder.GetSQL();
        QStringList described;
        // What counts is that the server accepts the assembled text; the described columns are not
        // compared.
        EXPECT_TRUE(db.describe(written, &described)) << written.toStdString() << db.error().toStdString();
    }

    // The derived table's box lists the columns the server gives its text.
    TFullQueryBuilder builder;
    builder.OnGetTableFieldsW = columns;
    // An alias and a computed column: their names come from the text of the derived table and not
    // from ITEMS, so the box can list OID and DOUBLED only if the builder asked with the whole
    // subquery.
    builder.SetSQL(QStringLiteral("SELECT O.ID, D.* FROM ORDERS O, (SELECT I.ORDER_ID AS OID, I.QTY * 2 AS DOUBLED "
                                  "FROM ITEMS I) D"));
    TQBFloatBox* box = builder.Query(0)->WorkArea()->FindBox(QStringLiteral("D"));
    ASSERT_NE(box, nullptr);
    QStringList rows;
    for (TQBListItem* row : box->Rows())
        if (row->RowKind == qrkField)
            rows << row->Name;
    EXPECT_EQ(rows, QStringList({"OID", "DOUBLED"}));
    db.drop();
}

} // namespace
} // namespace harlock
