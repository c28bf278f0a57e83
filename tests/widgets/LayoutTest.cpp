#include "widgets/core/AlignLayout.h"
#include "widgets/core/ScrollBox.h"
#include "widgets/core/Splitter.h"
#include "widgets/core/StatusBar.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

struct AlignCase {
    const char* name;
    QSize formSize;
    QRect top, bottom, left, right, client;
};

} // namespace

TEST(AlignLayout, MixedChildrenAfterResize)
{
    // top 30 high, bottom 20, left 50 wide, right 40, client the rest.
    const AlignCase cases[] = {
        {"400x300", {400, 300}, {0, 0, 400, 30}, {0, 280, 400, 20}, {0, 30, 50, 250}, {360, 30, 40, 250},
         {50, 30, 310, 250}},
        {"200x100", {200, 100}, {0, 0, 200, 30}, {0, 80, 200, 20}, {0, 30, 50, 50}, {160, 30, 40, 50},
         {50, 30, 110, 50}},
        // Too small: later children get what is left, never negative sizes.
        {"60x40", {60, 40}, {0, 0, 60, 30}, {0, 30, 60, 10}, {0, 30, 50, 0}, {50, 30, 10, 0}, {50, 30, 0, 0}},
    };
    QWidget form;
    auto* layout = new TAlignLayout(&form);
    auto make = [&](TAlign align, QSize size) {
        auto* w = new QWidget(&form);
        w->resize(size);
        layout->AddControl(w, align);
        return w;
    };
    QWidget* client = make(alClient, {10, 10});
    QWidget* top = make(alTop, {10, 30});
    QWidget* left = make(alLeft, {50, 10});
    QWidget* bottom = make(alBottom, {10, 20});
    QWidget* right = make(alRight, {40, 10});
    form.show();
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        form.resize(c.formSize);
        layout->activate();
        layout->setGeometry(QRect(QPoint(0, 0), c.formSize));
        EXPECT_EQ(top->geometry(), c.top);
        EXPECT_EQ(bottom->geometry(), c.bottom);
        EXPECT_EQ(left->geometry(), c.left);
        EXPECT_EQ(right->geometry(), c.right);
        EXPECT_EQ(client->geometry(), c.client);
    }
    // Sizes come back after a small window.
    form.resize(400, 300);
    layout->setGeometry(QRect(0, 0, 400, 300));
    EXPECT_EQ(bottom->geometry(), QRect(0, 280, 400, 20));

    // A hidden child takes no room.
    top->hide();
    layout->setGeometry(QRect(0, 0, 400, 300));
    EXPECT_EQ(left->geometry(), QRect(0, 0, 50, 280));
}

TEST(Splitter, SizesItsControlAndHonoursVetoes)
{
    QWidget form;
    form.resize(300, 400);
    auto* layout = new TAlignLayout(&form);
    auto* results = new QWidget(&form, {});
    results->setObjectName("paResults");
    results->resize(300, 120);
    layout->AddControl(results, alBottom);
    auto* splitter = new TSplitter(&form, QStringLiteral("spResults"));
    layout->AddControl(splitter, alBottom);
    splitter->SetControl(results);
    auto* editor = new QWidget(&form);
    layout->AddControl(editor, alClient);
    form.show();
    layout->activate();
    EXPECT_EQ(results->height(), 120);
    EXPECT_EQ(splitter->geometry(), QRect(0, 272, 300, 8));

    // Moving the bottom splitter up grows the control below it.
    EXPECT_EQ(splitter->MoveBy(-30), 150);
    EXPECT_EQ(results->height(), 150);
    EXPECT_EQ(editor->height(), 400 - 150 - 8);
    // MinSize bounds it, CanResize may change or refuse the size.
    splitter->SetMinSize(40);
    EXPECT_EQ(splitter->MoveBy(500), 40);
    splitter->CanResize = [](TSplitter*, int& size, bool& accept) { accept = size < 300; };
    EXPECT_EQ(splitter->MoveBy(-300), 40);
    splitter->CanResize = nullptr;

    // Dragging with the mouse.
    const QPoint grip = splitter->rect().center();
    QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
    QTest::mouseMove(splitter, grip + QPoint(0, -20));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, grip + QPoint(0, -20));
    EXPECT_EQ(results->height(), 60);

    // Close keeps the open size; a refused open stays closed.
    int closed = 0;
    splitter->AfterClose = [&](TSplitter*) { ++closed; };
    splitter->CloseSplitter();
    EXPECT_FALSE(results->isVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(splitter->OpenSize(), 60);
    splitter->BeforeOpen = [](TSplitter*, bool& allow) { allow = false; };
    EXPECT_FALSE(splitter->OpenSplitter());
    EXPECT_FALSE(results->isVisible());
    splitter->BeforeOpen = nullptr;
    EXPECT_TRUE(splitter->OpenSplitter());
    layout->activate();
    EXPECT_EQ(results->height(), 60);
}

TEST(StatusBar, IndexedPanelsAndLentBars)
{
    TStatusBar bar(nullptr, QStringLiteral("stEditor"));
    bar.SetPanelWidths({170, 90, 90, 120, 120, 150});
    bar.resize(900, 22);
    EXPECT_EQ(bar.PanelCount(), 6);
    EXPECT_EQ(bar.PanelRect(1), QRect(170, 0, 90, 22));
    EXPECT_EQ(bar.PanelRect(5), QRect(590, 0, 310, 22)); // the last takes the rest
    bar.SetPanelText(2, QStringLiteral("Rows: 10"));
    EXPECT_EQ(bar.PanelText(2), QStringLiteral("Rows: 10"));
    // A text wider than its panel widens it (and a shorter one later keeps the width).
    const QString wide = QStringLiteral("Fetched: 200000/200000 and more");
    bar.SetPanelText(1, wide);
    // The text drawn inside the bevel and margins (8 pixels) is not cut.
    const auto whole = [](const TStatusBar& b, int i, const QString& text) {
        return b.fontMetrics().elidedText(text, Qt::ElideRight, b.PanelRect(i).width() - 8) == text;
    };
    EXPECT_TRUE(whole(bar, 1, wide));
    const int grown = bar.PanelWidth(1);
    bar.SetPanelText(1, QStringLiteral("Fetched: 3"));
    EXPECT_EQ(bar.PanelWidth(1), grown);
    // A text given to the last panel (which takes the rest) before another panel follows
    // it: that panel grows once it is no longer last.
    {
        TStatusBar editor(nullptr, QStringLiteral("stEditor"));
        editor.SetPanelWidths({100, 60});
        const QString charset = QStringLiteral("Unicode (UCS-2)");
        editor.SetPanelText(1, charset);
        EXPECT_EQ(editor.PanelWidth(1), 60);
        editor.AddPanel(90);
        editor.resize(400, 22);
        EXPECT_GT(editor.PanelWidth(1), 60);
        EXPECT_TRUE(whole(editor, 1, charset));
    }
    bar.SetPanelWidths({170, 90, 90, 120, 120, 150});
    // A frame writing into a smaller lent bar: indexes beyond it are ignored.
    bar.SetPanelText(9, QStringLiteral("lost"));
    EXPECT_EQ(bar.PanelText(9), QString());
    auto* box = new QLabel(QStringLiteral("macro"));
    bar.SetPanelControl(0, box);
    EXPECT_EQ(box->parentWidget(), &bar);
    EXPECT_TRUE(bar.PanelRect(0).contains(box->geometry()));
    bar.SetPanelText(3, QStringLiteral("A long status text"));
    bar.FitPanelToText(3, 20);
    EXPECT_TRUE(whole(bar, 3, QStringLiteral("A long status text")));
}

TEST(ScrollBox, ScrollsWhenClientIsLarger)
{
    TScrollBox box(nullptr, QStringLiteral("sbFields"));
    box.resize(200, 100);
    box.SetClientMinimumSize(QSize(150, 500));
    auto* row = new QWidget;
    row->resize(10, 30);
    box.ClientLayout()->AddControl(row, alTop);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.verticalScrollBar()->isVisible());
    EXPECT_EQ(row->width(), box.viewport()->width());
}
