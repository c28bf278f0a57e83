// Tree-list figures: 5,000 nodes filled inside one update bracket, fully expanded and
// painted; one type-ahead step; the refill of a 1,000-node folder keeping expansion,
// selection and scroll.
#include "bench/common/BenchTiming.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace harlock;

namespace {

// 50 folders of 99 objects each (5,000 nodes with the folders and one root).
void FillTree(TcxTreeList& tree)
{
    TcxTreeListNode* root = tree.Add();
    root->SetTexts(0, QStringLiteral("EMPLOYEE"));
    // A folder and its 99 objects make 100 nodes, so fifty folders make 5,000 below the root.
    for (int f = 0; f < 50; ++f) {
        TcxTreeListNode* folder = root->AddChild();
        folder->SetTexts(0, QStringLiteral("Folder %1").arg(f, 2, 10, QChar(u'0')));
        for (int i = 0; i < 99; ++i) {
            TcxTreeListNode* n = folder->AddChild();
            // The folder number is not padded here, so OBJECT_4_000 and OBJECT_49_000 share the
            // prefix OBJECT_4. The type-ahead step relies on that.
            n->SetTexts(0, QStringLiteral("OBJECT_%1_%2").arg(f).arg(i, 3, 10, QChar(u'0')));
            n->SetTexts(1, QStringLiteral("Table"));
            n->SetImageIndex(i % 4);
        }
    }
}

// Draws the widget into a pixmap before returning, so the painting falls inside the caller's
// timing without waiting for the event loop.
void Paint(QWidget& w)
{
    QPixmap canvas(w.size());
    QPainter painter(&canvas);
    w.render(&painter);
}

// Sends one key press per character, carrying just its text and no key code. sendEvent returns
// after the widget has handled the event and does not take ownership, so a local event object is
// enough.
void Type(QWidget& w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&w, &press);
    }
}

// Serves both as the first fill and as the callback of the refill, so the names must come out the
// same each time. Nodes 0, 100 and so on to 900 get a child, which gives ten nodes that can be
// expanded.
void FillFolder(TcxTreeListNode* parent)
{
    for (int i = 0; i < 1000; ++i) {
        TcxTreeListNode* n = parent->AddChild();
        n->SetTexts(0, QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0')));
        if (i % 100 == 0)
            n->AddChild()->SetTexts(0, QStringLiteral("ID"));
    }
}

} // namespace

void TreeListFigures(int reps)
{
    std::vector<double> fill, search, refill;
    for (int r = 0; r < reps; ++r) {
        // Both trees are new in each repetition, so no expansion or search text carries over.
        TcxTreeList tree;
        tree.CreateColumn(QStringLiteral("Name"))->SetWidth(240);
        tree.CreateColumn(QStringLiteral("Kind"));
        tree.SetIncSearch(true);
        tree.resize(400, 600);
        tree.show();
        // Events raised by showing the widget run now instead of inside the timed fill.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        tree.BeginUpdate();
        FillTree(tree);
        tree.FullExpand();
        tree.EndUpdate();
        Paint(tree);
        fill.push_back(bench::ms(t));

        // One type-ahead step: the next key narrows to a node far down the tree.
        tree.SetFocusedNode(tree.Items(0));
        // This prefix is typed before the clock restarts. Adding "9" then leaves just the names of
        // folder 49, near the end of the tree.
        Type(tree, QStringLiteral("OBJECT_4"));
        t.restart();
        Type(tree, QStringLiteral("9"));
        Paint(tree);
        search.push_back(bench::ms(t));

        TcxTreeList flat;
        flat.CreateColumn(QStringLiteral("Name"));
        flat.resize(400, 600);
        TcxTreeListNode* folder = flat.Add();
        folder->SetTexts(0, QStringLiteral("Tables"));
        FillFolder(folder);
        folder->SetExpanded(true);
        for (int i = 0; i < 1000; i += 100)
            folder->Items(i)->SetExpanded(true);
        flat.show();
        QCoreApplication::processEvents();
        // Sets the state that the refill has to keep: focus on node 500, a scrolled view and the
        // ten expanded nodes.
        flat.SetFocusedNode(folder->Items(500));
        flat.verticalScrollBar()->setValue(450);
        t.restart();
        flat.RefillChildren(folder, FillFolder);
        Paint(flat);
        refill.push_back(bench::ms(t));
        // The nodes are fetched again by index, since the refill may have replaced them. A
        // mismatch is reported on stderr and the run goes on, with its time still in the median.
        if (flat.FocusedNode() != folder->Items(500) || !folder->Items(300)->Expanded())
            std::fprintf(stderr, "refill lost the view state\n");
    }
    std::printf("tree list: 5,000 nodes filled in one update bracket, expanded and painted: %.1f ms median of %d "
                "(goal <= 100)\n",
                bench::median(fill), reps);
    std::printf("tree list: type-ahead step: %.2f ms median of %d (goal <= 20)\n", bench::median(search), reps);
    std::printf("tree list: refill of a 1,000-node folder keeping expansion, selection and scroll: %.1f ms median "
                "of %d (goal <= 50)\n",
                bench::median(refill), reps);
}
