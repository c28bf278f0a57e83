/*
 * Drives the search engine over a text and over a tree, both held in memory, with the dialogs
 * replaced by callbacks. A test fills a fake, hands it to the engine and lets Dialogs attach
 * handlers that write the search settings into the engine's Info. Find or Replace then asks the
 * handler for those settings, works through the fake's interface and reports by way of
 * OnInformation. FindNext goes on from the state the previous call left behind. The checks read
 * the recorded selections, marks, shown nodes and messages.
 */
#include "foundation/util/CommonClasses.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// A text editor reduced to plain fields. Select does not move the caret, so a changed caret comes
// from the engine's own SetCaretPos call. Selections pile up in a list, while marks are dropped by
// ClearSearchMarks.
class FakeMemo : public ISearchMemo {
public:
    QString text;
    int32_t caret = 0, selStart = 0, selLength = 0;
    bool selectResult = true;
    QList<std::pair<int32_t, int32_t>> marks;
    QList<std::pair<int32_t, int32_t>> selections;
    int updates = 0;

    QString Text() const override { return text; }
    int32_t CaretPos() const override { return caret; }
    void SetCaretPos(int32_t pos) override { caret = pos; }
    int32_t SelStart() const override { return selStart; }
    int32_t SelLength() const override { return selLength; }
    void Select(int32_t start, int32_t length) override
    {
        selStart = start;
        selLength = length;
        selections.append({start, length});
    }
    QString WordAtCaret() const override { return {}; }
    void MarkSearchResult(int32_t start, int32_t length) override { marks.append({start, length}); }
    void ClearSearchMarks() override { marks.clear(); }
    void MarkLine(int32_t) override {}
    void ReplaceRange(int32_t start, int32_t length, const QString& t) override
    {
        text.replace(start, length, t);
    }
    // Counts the nesting depth: it is back at 0 only if each BeginUpdate had its EndUpdate.
    void BeginUpdate() override { ++updates; }
    void EndUpdate() override { --updates; }
    void Repaint() override {}
    void SetFocus() override {}
    bool SelectSearchResult() const override { return selectResult; }
};

struct Dialogs {
    QStringList info;
    // Installs handlers that answer at once with the given settings and return true, as if the
    // user had confirmed. The settings are captured by value and outlive this call, but
    // OnInformation keeps a pointer to this object, which must live as long as the engine can
    // report.
    void attach(TSearchingEngine& e, const QString& find, const QString& replace, uint8_t options,
                int32_t action, bool backward = false, bool entire = true)
    {
        auto fill = [=](TSearchInfo& i) {
            i.FindText = find;
            i.ReplaceText = replace;
            i.Options = options;
            i.Action = action;
            i.Backward = backward;
            i.EntireScope = entire;
            i.SelectedOnly = 0;
        };
        e.OnFindDialog = [=](TSearchingEngine* s) {
            fill(*s->Info);
            return true;
        };
        e.OnReplaceDialog = [=](TSearchingEngine* s, const QString&, bool) {
            fill(*s->Info);
            return true;
        };
        e.OnInformation = [this](const QString& t) { info << t; };
    }
};

TEST(SearchingEngine, FindAllSelectsTheFirstAndMarksTheOthers)
{
    FakeMemo memo;
    memo.text = QStringLiteral("select a from t where a = (select a from u)");
    TSearchingEngine engine(&memo);
    Dialogs d;
    d.attach(engine, QStringLiteral("a"), {}, TSearchInfo::soWholeWords, TSearchInfo::ActionAll);
    engine.Find();
    ASSERT_EQ(memo.selections.size(), 1);
    // Positions count from 0: the three matches start at 7, 22 and 34, and the first is selected
    // while the other two are marked.
    EXPECT_EQ(memo.selections[0], std::make_pair(7, 1));
    EXPECT_EQ(memo.marks, (QList<std::pair<int32_t, int32_t>>{{22, 1}, {34, 1}}));
    EXPECT_TRUE(d.info.isEmpty());
}

TEST(SearchingEngine, FindNextBackwardFindsTheNearestBeforeTheCaretAndReportsNotFound)
{
    FakeMemo memo;
    memo.text = QStringLiteral("ab ab ab");
    TSearchingEngine engine(&memo);
    Dialogs d;
    d.attach(engine, QStringLiteral("ab"), {}, 0, 0, true, false);
    // Matches start at 0, 3 and 6. Backward from 5 the nearest is the one covering 3 and 4, and
    // the caret goes to its start, so the next search finds 0 and the one after that finds
    // nothing.
    memo.caret = 5;
    engine.Find();
    EXPECT_EQ(memo.selections.last(), std::make_pair(3, 2));
    EXPECT_EQ(memo.caret, 3);
    engine.FindNext();
    EXPECT_EQ(memo.selections.last(), std::make_pair(0, 2));
    engine.FindNext();
    EXPECT_EQ(d.info, QStringList{QStringLiteral("String 'ab' not found!")});
}

TEST(SearchingEngine, ReplaceAllWithNothingRemovesEveryMatch)
{
    FakeMemo memo;
    memo.text = QStringLiteral("aaa-a");
    TSearchingEngine engine(&memo);
    Dialogs d;
    d.attach(engine, QStringLiteral("a"), QString(), 0, TSearchInfo::ActionAll);
    engine.Replace();
    EXPECT_EQ(memo.text, QStringLiteral("-"));
    EXPECT_EQ(d.info, QStringList{QStringLiteral("Replacements have been done: 4")});
    // The update bracket must be closed again once the replacing is over.
    EXPECT_EQ(memo.updates, 0);
}

TEST(SearchingEngine, ReplaceWithPromptsAndRegularExpressionSubstitution)
{
    FakeMemo memo;
    memo.text = QStringLiteral("t1 t2 t3 t4");
    TSearchingEngine engine(&memo);
    Dialogs d;
    d.attach(engine, QStringLiteral("t(\\d)"), QStringLiteral("x\\1"),
             TSearchInfo::soRegularExpression | TSearchInfo::soRegExSubstitution | TSearchInfo::soPrompt,
             TSearchInfo::ActionAll);
    // One answer for each expected question. t1 is replaced, t2 is kept, t3 is replaced and t4
    // follows without a question, hence three questions and three replacements. A fourth question
    // would call takeFirst on an empty list.
    QList<TSearchingEngine::TReplaceAnswer> answers{TSearchingEngine::raYes, TSearchingEngine::raNo,
                                                     TSearchingEngine::raYesToAll};
    QStringList questions;
    engine.OnAskReplace = [&](const QString& q) {
        questions << q;
        return answers.takeFirst();
    };
    engine.Replace();
    EXPECT_EQ(memo.text, QStringLiteral("x1 t2 x3 x4"));
    EXPECT_EQ(questions.size(), 3);
    // The question shows the pattern as typed but the replacement with its group already filled
    // in, x1 and not x\1.
    EXPECT_EQ(questions[0], QStringLiteral("Replace this occurence of 't(\\d)' with 'x1'?"));
    EXPECT_EQ(d.info, QStringList{QStringLiteral("Replacements have been done: 3")});

    memo.text = QStringLiteral("t1 t2");
    // Cancelling at the first question leaves the text alone, and with no replacement made the
    // report is the not-found message instead of a count of 0.
    answers = {TSearchingEngine::raCancel};
    d.info.clear();
    engine.Replace();
    EXPECT_EQ(memo.text, QStringLiteral("t1 t2"));
    EXPECT_EQ(d.info, QStringList{QStringLiteral("String 't(\\d)' not found!")});
}

// A flat tree over a string list. Node n stands for texts[n - 1], and 0 means no node, which ends
// a walk in either direction and is also the first and last node of an empty tree.
class FakeTree : public ISearchTree {
public:
    QStringList texts;
    Node focused = 0;
    QList<Node> shown;
    Node FocusedNode() const override { return focused; }
    Node FirstNode() const override { return texts.isEmpty() ? 0 : 1; }
    Node LastNode() const override { return Node(texts.size()); }
    Node NextNode(Node n) const override { return n < Node(texts.size()) ? n + 1 : 0; }
    Node PrevNode(Node n) const override { return n > 1 ? n - 1 : 0; }
    QString NodeText(Node n, int32_t) const override { return texts[int(n) - 1]; }
    int32_t SelectedCount() const override { return 1; }
    bool InSelection(Node) const override { return true; }
    void ShowNode(Node n) override
    {
        shown << n;
        // Focus follows the shown node, so FocusedNode reports the latest hit.
        focused = n;
    }
    void SetFocus() override {}
};

TEST(SearchingEngine, TreeSearchHonoursTheNodeFilterAndContinuesInsideANode)
{
    FakeTree tree;
    tree.texts = {QStringLiteral("CUSTOMERS"), QStringLiteral("ORDERS"), QStringLiteral("ORDER_LINES ORDERS")};
    TSearchingEngine engine(&tree);
    Dialogs d;
    d.attach(engine, QStringLiteral("orders"), {}, 0, 0);
    engine.OnCanSelectNode = [](TSearchingEngine*, ISearchTree::Node n, uint8_t& answer) {
        answer = n == 2 ? 1 : 0; // node 2 may not be selected
    };
    engine.Find();
    EXPECT_EQ(tree.shown, QList<ISearchTree::Node>{3});
    // Node 1 does not contain the text and node 2 is refused by the filter, so node 3 is shown.
    // MatchStart counts from 1 here: ORDER_LINES takes 11 characters and the space one more, so
    // the match begins at 13. The search has to ignore case to find it.
    EXPECT_EQ(engine.MatchStart, 13);
    // Nothing follows position 13 in node 3 and there is no later node, so the search ends with
    // the message for objects, not the one for strings.
    engine.FindNext();
    EXPECT_EQ(d.info, QStringList{QStringLiteral("Object not found!")});
}

} // namespace
} // namespace harlock
