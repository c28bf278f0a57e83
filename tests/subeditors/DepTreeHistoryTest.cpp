// The root history of the dependency diagram.
#include "subeditors/DepTreeHistory.h"

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

using Entry = TDepTreeHistoryEntry;

// Joins the names in list order, so the expected strings also fix the order: "B,A" means that B is
// the nearest entry.
QString Names(const QList<Entry>& list)
{
    QStringList names;
    for (const Entry& e : list)
        names << e.Name;
    return names.join(',');
}

// A diagram's root and its history, driven as the window drives them.
struct Diagram {
    TDepTreeHistory history;
    // Empty until the first choice, so the first Click() passes no former root and the history has
    // nothing to record.
    std::optional<Entry> root;
    void Click(const QString& name)
    {
        // The history gets the root that is being left, so this must come before root is replaced.
        // After A and B are clicked, the root is B and the back list holds A.
        history.RootChosen(root);
        root = Entry{name, 2};
    }
    // n counts from 0, the nearest entry. The current root is passed in so that it can move to the
    // other list, and the result is the new root; for an n out of range that is the old one.
    void Back(int n) { root = history.GoBack(n, root); }
    void Forward(int n) { root = history.GoForward(n, root); }
};

} // namespace

TEST(DepTreeHistory, ScenarioTable)
{
    struct Case {
        const char* name;
        std::function<void(Diagram&)> steps;
        QString root, back, forward;
    };
    // With A, B and C chosen, Back(1) goes straight to A and puts both C and the skipped B on the
    // forward list as "B,C", just as two single steps do. Choosing B repeatedly adds it to the
    // back list once, although it is also the current root.
    const std::vector<Case> cases = {
        {"A, B, C chosen", [](Diagram& d) { d.Click("A"); d.Click("B"); d.Click("C"); }, "C", "B,A", ""},
        {"Previous", [](Diagram& d) { d.Click("A"); d.Click("B"); d.Click("C"); d.Back(0); }, "B", "A", "C"},
        {"Previous twice",
         [](Diagram& d) { d.Click("A"); d.Click("B"); d.Click("C"); d.Back(0); d.Back(0); }, "A", "", "B,C"},
        {"Next after Previous twice",
         [](Diagram& d) { d.Click("A"); d.Click("B"); d.Click("C"); d.Back(0); d.Back(0); d.Forward(0); }, "B", "A",
         "C"},
        {"a jump to the second entry moves the skipped one over",
         [](Diagram& d) { d.Click("A"); d.Click("B"); d.Click("C"); d.Back(1); }, "A", "", "B,C"},
        {"a new choice clears forward",
         [](Diagram& d) { d.Click("A"); d.Click("B"); d.Back(0); d.Click("D"); }, "D", "A", ""},
        {"a root chosen again and again stands once at the front",
         [](Diagram& d) { d.Click("A"); d.Click("B"); d.Click("B"); d.Click("B"); }, "B", "B,A", ""},
        {"an entry out of range changes nothing", [](Diagram& d) { d.Click("A"); d.Click("B"); d.Back(5); }, "B", "A",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagram d;
        c.steps(d);
        // The root is optional, so it is checked before it is read below.
        ASSERT_TRUE(d.root);
        EXPECT_EQ(d.root->Name, c.root);
        EXPECT_EQ(Names(d.history.Back()), c.back);
        EXPECT_EQ(Names(d.history.Forward()), c.forward);
    }
}

TEST(DepTreeHistory, MenuIsCappedAndClearEmptiesBoth)
{
    Diagram d;
    for (int i = 0; i < 30; ++i)
        d.Click(QStringLiteral("T%1").arg(i));
    // Thirty choices leave 29 entries, because the first had no root before it. T29 is the current
    // root, so the list begins with T28.
    EXPECT_EQ(d.history.Back().size(), 29);
    const QList<Entry> menu = d.history.MenuEntries(true, 20);
    // The limit shortens only the menu and keeps the nearest entries, here T28 down to T9.
    ASSERT_EQ(menu.size(), 20);
    EXPECT_EQ(menu.first().Name, QString("T28"));
    EXPECT_EQ(menu.first().Kind, 2);
    // No step back was made, so the forward menu is empty whatever the limit.
    EXPECT_TRUE(d.history.MenuEntries(false, 20).isEmpty());
    d.history.Clear();
    EXPECT_TRUE(d.history.Back().isEmpty());
}
