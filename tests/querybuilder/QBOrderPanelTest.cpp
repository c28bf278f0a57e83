/*
 * Drives the sorting page's panel with a real parser and checks that the available list, the
 * sorted list and the parser's OrderBy agree after a command. OrderFixture parses a five-column
 * SELECT with a chosen ORDER BY tail, hands the parser and the field names to the panel and
 * reloads it. Rows and Model flatten the tree and the parser to the same strings, so one expected
 * list serves both. The command test runs its steps on one fixture, each from the state the last
 * one left, while the button test builds a new fixture per case.
 */
#include "querybuilder/QBOrderPanel.h"

#include "foundation/util/Exception.h"
#include "sqlparse/qb/QBIBParser.h"
#include "sqlparse/qb/QBParser.h"
#include "widgets/treelist/TreeList.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

QStringList Rows(TcxTreeList* list)
{
    QStringList rows;
    for (int i = 0; i < list->Count(); ++i) {
        QString row = list->Items(i)->Texts(0);
        // Only a list with a second column is asked for a direction, so the same helper reads both
        // lists.
        if (list->ColumnCount() > 1)
            row += list->Items(i)->Texts(1) == QLatin1String("Descending") ? QStringLiteral(" desc") : QString();
        rows << row;
    }
    return rows;
}

// The suffix must match the one in Rows, because both results are compared with the same expected
// list.
QStringList Model(const TQBOrderByItems* order)
{
    QStringList rows;
    for (int i = 0; i < order->size(); ++i)
        rows << order->at(i) + (order->Direction(i) ? QStringLiteral(" desc") : QString());
    return rows;
}

struct OrderFixture {
    explicit OrderFixture(const QString& orderBy) : panel(&host)
    {
        parser.ParseText(QStringLiteral("SELECT T.A, T.B, T.C, T.D, T.E FROM T") + orderBy);
        panel.SetParser(&parser);
        // The callback returns all five names whatever is sorted, so leaving out the sorted ones
        // is the panel's work. It has to be set before the Reload below.
        panel.OnGetSortFields = [](TQBOrderPanel*, QStringList& names) {
            names = {QStringLiteral("T.A"), QStringLiteral("T.B"), QStringLiteral("T.C"), QStringLiteral("T.D"),
                     QStringLiteral("T.E")};
        };
        host.resize(500, 300);
        panel.resize(500, 300);
        host.show();
        panel.Reload();
    }
    void Select(TcxTreeList* list, const QList<int>& rows)
    {
        list->ClearSelection();
        for (int row : rows)
            list->Items(row)->SetSelected(true);
        // NoUpdate moves the current item without touching the selection just built from several
        // rows.
        if (!rows.isEmpty())
            list->setCurrentItem(list->Items(rows.last()), 0, QItemSelectionModel::NoUpdate);
    }
    void Focus(TcxTreeList* list, int row) { list->SetFocusedNode(list->Items(row)); }

    // The order of these members matters: the panel is destroyed first, so it leaves its parent
    // before host would delete it as a child, and the parser outlives the panel that uses it.
    QWidget host;
    TQBIBSelectParser parser;
    TQBOrderPanel panel;
};

TEST(QBOrderPanel, NeedsAParent)
{
    EXPECT_THROW(TQBOrderPanel(nullptr), Exception);
}

TEST(QBOrderPanel, CommandsRewriteOrderBy)
{
    struct Step {
        const char* what;
        std::function<void(OrderFixture&)> run;
        QStringList available;
        QStringList sorted;
    };
    const QList<Step> steps = {
        {"reload leaves sorted names out of the available ones", [](OrderFixture&) {},
         {"T.A", "T.B", "T.D"}, {"T.E", "T.C desc"}},
        {"three selected rows go above the sorted ones, in order",
         [](OrderFixture& f) {
             f.Select(f.panel.Available(), {0, 1, 2});
             f.panel.Add();
         },
         {}, {"T.A", "T.B", "T.D", "T.E", "T.C desc"}},
        {"flip a direction, then Up keeps it",
         [](OrderFixture& f) {
             // Index 2 is T.B's follower, T.D. It turns descending, then changes places with T.B,
             // and the direction must travel with it.
             f.Focus(f.panel.Sorted(), 2);
             f.panel.FlipDirection();
             f.panel.MoveUp();
         },
         {}, {"T.A", "T.D desc", "T.B", "T.E", "T.C desc"}},
        {"Down at the last row stays",
         [](OrderFixture& f) {
             f.Focus(f.panel.Sorted(), 4);
             f.panel.MoveDown();
         },
         {}, {"T.A", "T.D desc", "T.B", "T.E", "T.C desc"}},
        {"one focused row goes to the end of the available list",
         [](OrderFixture& f) {
             f.Focus(f.panel.Sorted(), 1);
             f.panel.Remove();
         },
         {"T.D"}, {"T.A", "T.B", "T.E", "T.C desc"}},
        {"Insert adds nothing; Delete removes the first selected row",
         [](OrderFixture& f) {
             // Row 2 is T.E. Delete takes it from the sorted list, while the available list still
             // holds T.D alone.
             f.panel.SortedKey(Qt::Key_Insert);
             f.Select(f.panel.Sorted(), {2});
             f.panel.SortedKey(Qt::Key_Delete);
         },
         {"T.D"}, {"T.A", "T.B", "T.C desc"}},
        {"remove all, then reload offers every name",
         [](OrderFixture& f) {
             f.panel.RemoveAll();
             f.panel.Reload();
         },
         {"T.A", "T.B", "T.C", "T.D", "T.E"}, {}},
        {"add all",
         [](OrderFixture& f) { f.panel.AddAll(); },
         {}, {"T.A", "T.B", "T.C", "T.D", "T.E"}},
    };
    // T.E stands before T.C here, so the sorted list has to follow the clause and not the order of
    // the offered names.
    OrderFixture f(QStringLiteral(" ORDER BY T.E, T.C DESC"));
    for (const Step& s : steps) {
        s.run(f);
        EXPECT_EQ(Rows(f.panel.Available()), s.available) << s.what;
        EXPECT_EQ(Rows(f.panel.Sorted()), s.sorted) << s.what;
        EXPECT_EQ(Model(f.parser.OrderBy), s.sorted) << s.what;
    }
    // T.C was descending at the start, but removing and adding it again brings it back ascending,
    // so no DESC is written.
    EXPECT_EQ(FlattenSQL(f.parser.OrderBy->GetClauseText()).trimmed(),
              QStringLiteral("ORDER BY T.A, T.B, T.C, T.D, T.E"));
}

TEST(QBOrderPanel, ButtonStates)
{
    struct Case {
        QString orderBy;
        int focused;
        // add, remove all, remove, up, down, direction caption
        bool add, removeAll, remove, up, down;
        QString direction;
    };
    // The caption shows the opposite of the focused row's order: ascending T.A gives Z..A,
    // descending T.B gives A..Z.
    const QList<Case> cases = {
        {QStringLiteral(" ORDER BY T.A"), 0, true, true, true, false, false, QStringLiteral("Z..A")},
        {QStringLiteral(" ORDER BY T.A, T.B DESC"), 1, true, true, true, true, false, QStringLiteral("A..Z")},
        {QStringLiteral(" ORDER BY T.A, T.B DESC"), 0, true, true, true, false, true, QStringLiteral("Z..A")},
        {QString(), -1, true, false, false, false, false, QStringLiteral("A..Z")},
    };
    for (const Case& c : cases) {
        OrderFixture f(c.orderBy);
        // -1 marks the case without ORDER BY, where the sorted list has no row to focus.
        if (c.focused >= 0)
            f.Focus(f.panel.Sorted(), c.focused);
        const std::string what = c.orderBy.toStdString() + " @" + std::to_string(c.focused);
        EXPECT_EQ(f.panel.AddButton()->isEnabled(), c.add) << what;
        EXPECT_EQ(f.panel.RemoveAllButton()->isEnabled(), c.removeAll) << what;
        EXPECT_EQ(f.panel.RemoveButton()->isEnabled(), c.remove) << what;
        EXPECT_EQ(f.panel.UpButton()->isEnabled(), c.up) << what;
        EXPECT_EQ(f.panel.DownButton()->isEnabled(), c.down) << what;
        EXPECT_EQ(f.panel.DirectionButton()->text(), c.direction) << what;
    }
}

} // namespace
} // namespace harlock
