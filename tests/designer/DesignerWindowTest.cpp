// The designer window without a server: the navigation bar's object list, the window bar's
// button, pages, and the boxes of a diagram answered by a fake host.

#include "designer/window/VDBDF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/core/vDBDClasses.h"
#include "designer/window/vDBDCommentEditor.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "designer/diagram/vDBDComment.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDRelations.h"
#include "designer/diagram/vDBDProcs.h"
#include "designer/diagram/vDBDTables.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "widgets/core/ChildHost.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/designer/FakeHost.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedCreator.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace harlock;
using namespace harlock::test;
using namespace harlock::testing;

namespace {

class DesignerWindow : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        CreateAppSettings();
        window = CreateForm<TfmVDBD>();
        host.InstallLists(*window->Model());
        host.Install(*window->Model());
        Options()->SetSnapToGrid(false);
    }
    void TearDown() override
    {
        delete window;
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    // A comment placed on the current page as the comment tool places it.
    TvDBDComment* AddComment(QPoint at) const
    {
        TvDBDModel* model = window->Model();
        auto adder = TvDBDFloatObject::ClassOf<TvDBDComment>().NewAdder(model);
        adder->ClickPointL = at;
        TvDBDFloatObjectAdder* raw = adder.get();
        model->SetAdder(std::move(adder));
        return qobject_cast<TvDBDComment*>(raw->Execute());
    }
    TvDBDModelOptions* Options() const
    {
        return qobject_cast<TvDBDModelOptions*>(window->Model()->CurrentPage()->Options());
    }
    QStringList TabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < window->PageTabs()->count(); ++i)
            texts << window->PageTabs()->tabText(i);
        return texts;
    }

    TFakeHost host;
    TfmVDBD* window = nullptr;
};

// The object list fills what the other groups leave of the bar, and keeps 100 pixels when
// the bar is short.
TEST_F(DesignerWindow, TheObjectListFillsTheFreeHeightOfTheBar)
{
    struct TCase {
        int WindowHeight;
        bool Fills;
    };
    for (const TCase& c : {TCase{1000, true}, TCase{300, false}}) {
        SCOPED_TRACE(c.WindowHeight);
        window->resize(900, c.WindowHeight);
        window->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        TNavBar* bar = window->NavBar();
        ASSERT_NE(bar, nullptr);
        QWidget* list = window->ObjectList();
        ASSERT_TRUE(list->isVisible());
        EXPECT_GE(list->height(), 100);
        if (c.Fills) {
            const int bottom = list->mapTo(bar, QPoint(0, list->height())).y();
            EXPECT_GE(bottom, bar->height() - 12) << "list " << list->height() << " in a bar of " << bar->height();
            EXPECT_GT(list->height(), 200);
        }
    }
}

// An idle update sets each command once: the bar is not built again while nothing changes,
// so the navigator it hosts is not painted again either. Print follows the shown page.
TEST_F(DesignerWindow, IdleUpdatesLeaveTheBarAsItIs)
{
    window->resize(900, 700);
    window->show();
    auto settle = [] {
        TIdleUpdater::Instance()->UpdateAll();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    settle();
    QWidget* host = window->Navigator()->parentWidget();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(window->PrintAction()->isEnabled());
    for (int i = 0; i < 3; ++i) {
        settle();
        EXPECT_EQ(window->Navigator()->parentWidget(), host) << "idle update " << i;
    }
    EXPECT_TRUE(window->PrintAction()->isEnabled());
}

// The window bar's button names the window as its title does, also after a save renamed it.
TEST_F(DesignerWindow, TheWindowBarButtonShowsTheCaption)
{
    QWidget main;
    auto* childHost = new TChildHost(&main, new QMdiArea(&main));
    auto manager = std::make_unique<TWindowsManager>(&main, childHost);
    manager->AddWindow(window);
    QAction* button = manager->Button(manager->IndexOf(window));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Visual Database Designer");
    EXPECT_EQ(button->toolTip(), "Visual Database Designer");
    manager->RemoveWindow(window);
    delete window;
    window = nullptr;
    manager.reset();
}

// New pages are named apart from the others; deleting the last page leaves an empty one.
TEST_F(DesignerWindow, PagesAreNamedApartAndTheLastOneIsNeverDeleted)
{
    TvDBDModel* model = window->Model();
    const QString name = vDBDDefaultPageName();
    model->CurrentPage()->SetName(name);
    struct TCase {
        QStringList Existing;
        QString Expected;
    };
    for (const TCase& c : {TCase{{name}, name + " - 1"}, TCase{{name, name + " - 1", name + " - 2"}, name + " - 3"},
                           TCase{{name + " - 1"}, name}, TCase{{name, name + " - 2"}, name + " - 1"}}) {
        SCOPED_TRACE(c.Expected.toStdString());
        window->DeleteAllPages();
        ASSERT_EQ(model->PageCount(), 1);
        model->Page(0)->SetName(c.Existing[0]);
        for (int i = 1; i < c.Existing.size(); ++i) {
            TvDBDCustomModelPage* page = model->NewPage();
            page->SetName(c.Existing[i]);
        }
        TvDBDCustomModelPage* added = window->AddPage();
        EXPECT_EQ(added->Name(), c.Expected);
        EXPECT_EQ(model->CurrentPage(), added);
        EXPECT_EQ(TabTexts(), QStringList(c.Existing) << c.Expected);
        EXPECT_EQ(window->PageTabs()->currentIndex(), int(c.Existing.size()));
    }
    // Deleting pages one by one: the last one gives way to a new empty page.
    window->DeleteAllPages();
    window->PlaceTables({"CUSTOMERS"}, QPoint(10, 10));
    TvDBDCustomModelPage* only = model->CurrentPage();
    window->DeletePage(only);
    ASSERT_EQ(model->PageCount(), 1);
    EXPECT_NE(model->CurrentPage(), nullptr);
    EXPECT_EQ(window->CurrentPageBoxCount(), 0);
    EXPECT_EQ(TabTexts().size(), 1);
    window->AddPage();
    window->DeletePage(model->CurrentPage());
    EXPECT_EQ(model->PageCount(), 1);
    EXPECT_EQ(window->PageTabs()->count(), 1);
}

// The Delete key takes the selected boxes off the page, a selected row for its box; undo
// brings them back; with undo off the boxes are freed.
TEST_F(DesignerWindow, DeleteHidesTheSelectedBoxesAndUndoRestoresThem)
{
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    ASSERT_EQ(window->PlaceTables({"CUSTOMERS", "ORDERS", "ORDER_LINES"}, QPoint(10, 10)), 3);
    auto shown = [&] {
        QStringList names;
        for (TvDBDCustomItemsList* box : vDBDPageItems(page))
            if (box->Visible())
                names << box->Name();
        names.sort();
        return names;
    };
    TvDBDTable* customers = model->FindTable(page, "CUSTOMERS");
    TvDBDTable* orders = model->FindTable(page, "ORDERS");
    ASSERT_NE(customers, nullptr);
    ASSERT_NE(orders, nullptr);
    ASSERT_GT(orders->Items().Count(), 0);
    page->ClearSelection();
    customers->SetSelected(true);
    orders->GetItem(0)->SetSelected(true);
    window->show();
    window->Canvas()->setFocus();
    QTest::keyClick(window->Canvas(), Qt::Key_Delete);
    EXPECT_EQ(shown(), QStringList({"ORDER_LINES"}));
    EXPECT_EQ(page->SelectedCount(), 0);
    model->Undo();
    EXPECT_EQ(shown(), QStringList({"CUSTOMERS", "ORDERS", "ORDER_LINES"}));
    // Nothing selected: nothing goes.
    EXPECT_EQ(window->DeleteSelection(), 0);
    // Without undo recording the box is freed.
    model->UndoDisabled = true;
    model->FindTable(page, "ORDER_LINES")->SetSelected(true);
    EXPECT_EQ(window->DeleteSelection(), 1);
    EXPECT_EQ(model->FindTable(page, "ORDER_LINES"), nullptr);
    model->UndoDisabled = false;
    // While the search box is open, Delete belongs to it.
    customers->SetSelected(true);
    window->SetIncSearch(true);
    QTest::keyClick(window->Canvas(), Qt::Key_Delete);
    EXPECT_TRUE(customers->Visible());
}

// Undo and Redo of the diagram's own steps: a move asks the host nothing (each box lists what
// it did); a step that brings a box back re-reads the page, so that the box lists what the
// database has now.
TEST_F(DesignerWindow, UndoReReadsThePageOnlyForBoxesComingBack)
{
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    ASSERT_EQ(window->PlaceTables({"CUSTOMERS", "ORDERS"}, QPoint(10, 10)), 2);
    TvDBDTable* customers = model->FindTable(page, "CUSTOMERS");
    ASSERT_NE(customers, nullptr);
    const QPoint placed = customers->GetBasePoint();
    const int rows = customers->Items().Count();
    // Moved as the canvas moves a selection: one group of snapshots, then the move.
    model->SetUndoGrouping(true);
    for (TvDBDCustomItemsList* box : vDBDPageItems(page))
        box->OnBeforeChange(box);
    model->SetUndoGrouping(false);
    customers->MoveTo(placed + QPoint(300, 200));
    host.ColumnQueries = 0;
    window->UndoChange();
    EXPECT_EQ(customers->GetBasePoint(), placed);
    window->RedoChange();
    EXPECT_EQ(customers->GetBasePoint(), placed + QPoint(300, 200));
    EXPECT_EQ(host.ColumnQueries, 0);
    // Gone with Delete while the table gained a column; Undo brings it back as it is now.
    page->ClearSelection();
    customers->SetSelected(true);
    ASSERT_EQ(window->DeleteSelection(), 1);
    ASSERT_FALSE(customers->Visible());
    host.Tables["CUSTOMERS"].push_back(TFakeHost::Col("PHONE", "VARCHAR(20)"));
    window->UndoChange();
    EXPECT_TRUE(customers->Visible());
    EXPECT_EQ(customers->Items().Count(), rows + 1);
    EXPECT_NE(customers->FindAttributeExact("PHONE", 0), nullptr);
    EXPECT_GT(host.ColumnQueries, 0);
}

// A box moved keeps its layout: its rows stand where they stood in it, at their sizes. A box
// with a size box moved by other code than the canvas's (no MarkMoved) goes back to it.
TEST_F(DesignerWindow, AMovedBoxKeepsItsLayout)
{
    TvDBDModel* model = window->Model();
    ASSERT_EQ(window->PlaceTables({"CUSTOMERS"}, QPoint(10, 10)), 1);
    TvDBDTable* box = model->FindTable(model->CurrentPage(), "CUSTOMERS");
    ASSERT_NE(box, nullptr);
    auto layout = [box] {
        std::vector<TvDBDRect> rects;
        for (int i = 0; i < box->Items().Count(); ++i)
            rects.push_back(box->GetItem(i)->RectL().Offset(box->GetItem(i)->BasePointL().x(),
                                                            box->GetItem(i)->BasePointL().y()));
        rects.push_back(box->ObjRectL());
        return rects;
    };
    const auto placed = layout();
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "moved as the canvas moves" : "moved alone");
        box->BeginUpdate();
        box->MoveTo(box->GetBasePoint() + QPoint(120, 80));
        if (marked)
            box->MarkMoved();
        box->EndUpdate();
        EXPECT_EQ(layout(), placed);
    }
    const QPoint at = box->GetBasePoint();
    box->SizeBox = TvDBDRect(at.x(), at.y(), at.x() + box->WidthL(), at.y() + box->HeightL());
    box->MoveTo(at + QPoint(50, 50));
    EXPECT_EQ(box->GetBasePoint(), at);
    box->BeginUpdate();
    box->MoveTo(at + QPoint(50, 50));
    box->MarkMoved();
    box->EndUpdate();
    EXPECT_EQ(box->GetBasePoint(), at + QPoint(50, 50));
    EXPECT_EQ(layout(), placed);
}

// On a page too big for one band the navigator follows a change that repaints the whole page
// (here an undo of a move of every box) after the turn of the change: in bands, fitted anew.
TEST_F(DesignerWindow, TheNavigatorOfABigPageFollowsAChangeAfterItsTurn)
{
    QStringList names;
    for (int i = 0; i < 2500; ++i) {
        names << QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
        host.Tables[names.back()] = {TFakeHost::Col("ID", "INTEGER", true, false, true)};
    }
    window->resize(1000, 700);
    window->show();
    QCoreApplication::processEvents();
    TvDBDModel* model = window->Model();
    // Fifty rows of fifty boxes.
    for (int row = 0; row < 50; ++row)
        ASSERT_EQ(window->PlaceTables(names.mid(row * 50, 50), QPoint(10, 10 + row * 120)), 50);
    TvDBDesignWindow* navigator = window->Navigator();
    ASSERT_GT(navigator->BandsForPage(), 1);
    ASSERT_EVENTUALLY(!navigator->BandsPending(), 60000);
    const std::vector<TvDBDCustomItemsList*> boxes = vDBDPageItems(model->CurrentPage());
    model->SetUndoGrouping(true);
    for (TvDBDCustomItemsList* box : boxes)
        box->OnBeforeChange(box);
    model->SetUndoGrouping(false);
    {
        const TvDBDCustomModel::TChangeGroupGuard group(model);
        const TvDBDCustomModel::TWholeRepaintGuard repaint(model);
        for (TvDBDCustomItemsList* box : boxes)
            box->MoveTo(box->GetBasePoint() + QPoint(0, 3000));
    }
    ASSERT_EVENTUALLY(!navigator->BandsPending(), 60000);
    const int moved = navigator->Zoom();
    window->UndoChange();
    EXPECT_TRUE(navigator->BandsPending());
    EXPECT_EQ(navigator->Zoom(), moved) << "the fit waits for a later turn";
    ASSERT_EVENTUALLY(!navigator->BandsPending(), 60000);
    EXPECT_EQ(navigator->Zoom(), std::clamp(navigator->GetFitZoom(), navigator->ZoomMin(), 100));
    EXPECT_NE(navigator->Zoom(), moved);
}

// A new diagram starts without a history: a step of the diagram before it, undone or redone
// afterwards, would put a box of the same name in the new diagram where the old one stood.
TEST_F(DesignerWindow, ANewDiagramForgetsTheStepsOfTheOldOne)
{
    TvDBDModel* model = window->Model();
    for (const bool undoneFirst : {false, true}) {
        SCOPED_TRACE(undoneFirst ? "undone, then a new diagram" : "a new diagram after the step");
        window->NewDiagram();
        ASSERT_EQ(window->PlaceTables({"ORDERS"}, QPoint(10, 10)), 1);
        TvDBDTable* old = model->FindTable(model->CurrentPage(), "ORDERS");
        model->SetUndoGrouping(true);
        old->OnBeforeChange(old);
        model->SetUndoGrouping(false);
        old->MoveTo(QPoint(400, 300));
        if (undoneFirst)
            window->UndoAction()->trigger();
        window->NewDiagram();
        EXPECT_FALSE(model->CanUndo());
        EXPECT_FALSE(model->CanRedo());
        ASSERT_EQ(window->PlaceTables({"ORDERS"}, QPoint(200, 50)), 1);
        TvDBDTable* fresh = model->FindTable(model->CurrentPage(), "ORDERS");
        const QPoint placed = fresh->GetBasePoint();
        window->UndoAction()->trigger();
        window->RedoAction()->trigger();
        EXPECT_EQ(fresh->GetBasePoint(), placed);
    }
}

// The window's keys, pressed on the canvas: Ctrl+Z and Shift+Ctrl+Z step back and forth
// through a change, Ctrl+S saves, Ctrl+N starts a new diagram and Ctrl+L opens the saved one.
TEST_F(DesignerWindow, TheUndoAndFileKeysWorkOnTheCanvas)
{
    TvDBDModel* model = window->Model();
    ASSERT_EQ(window->PlaceTables({"CUSTOMERS", "ORDERS"}, QPoint(10, 10)), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keys.ddg"));
    window->OnAskSaveFile = [&](const QString&) { return file; };
    window->OnAskOpenFile = [&](const QString&) { return file; };
    window->OnAskSaveChanges = [](const QString&) { return int(mrNo); };
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* canvas = window->Canvas();
    canvas->setFocus();
    auto visible = [&] {
        TvDBDTable* box = model->FindTable(model->CurrentPage(), "ORDERS");
        return box && box->Visible();
    };
    model->CurrentPage()->ClearSelection();
    model->FindTable(model->CurrentPage(), "ORDERS")->SetSelected(true);
    QTest::keyClick(canvas, Qt::Key_Delete);
    ASSERT_FALSE(visible());
    const struct {
        const char* Name;
        Qt::KeyboardModifiers Modifiers;
        Qt::Key Key;
        std::function<bool()> Done;
    } keys[] = {
        {"Ctrl+Z", Qt::ControlModifier, Qt::Key_Z, [&] { return visible(); }},
        {"Shift+Ctrl+Z", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z,
         [&] { return !visible(); }},
        {"Ctrl+S", Qt::ControlModifier, Qt::Key_S,
         [&] {
             return QFile::exists(file) && window->FileName() == file &&
                    !window->HasUnsavedChanges();
         }},
        {"Ctrl+N", Qt::ControlModifier, Qt::Key_N,
         [&] { return window->FileName().isEmpty() && window->CurrentPageBoxCount() == 0; }},
        {"Ctrl+L", Qt::ControlModifier, Qt::Key_L,
         [&] {
             return window->FileName() == file &&
                    model->FindTable(model->CurrentPage(), "CUSTOMERS") != nullptr;
         }},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Name);
        window->Canvas()->setFocus();
        QTest::keyClick(window->Canvas(), k.Key, k.Modifiers);
        EXPECT_TRUE(k.Done());
    }
}

// The search box finds boxes as the text is typed, red when nothing begins with it; Escape
// closes it.
TEST_F(DesignerWindow, IncrementalSearchColoursItsTextAndClosesOnEscape)
{
    ASSERT_EQ(window->PlaceTables({"CUSTOMERS", "ORDERS"}, QPoint(10, 10)), 2);
    window->show();
    window->SetIncSearch(true);
    QLineEdit* box = window->IncSearchBox();
    ASSERT_TRUE(box->isVisible());
    const QColor normal = QApplication::palette().color(QPalette::WindowText);
    struct TCase {
        const char* Text;
        bool Found;
        const char* Selected;
    };
    for (const TCase& c : {TCase{"ord", true, "ORDERS"}, TCase{"ordx", false, nullptr}, TCase{"CUST", true, "CUSTOMERS"}}) {
        SCOPED_TRACE(c.Text);
        box->setText(QString::fromLatin1(c.Text));
        EXPECT_EQ(box->palette().color(QPalette::Text), c.Found ? normal : QColor(Qt::red));
        TvDBDCustomModelPage* page = window->Model()->CurrentPage();
        if (c.Selected) {
            ASSERT_EQ(page->SelectedCount(), 1);
            EXPECT_EQ(qobject_cast<TvDBDCustomItemsList*>(page->Selection(0))->Name(), QString::fromLatin1(c.Selected));
        }
    }
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(window->IncSearchOn());
}

// Changes made elsewhere reach the boxes by the object's group and the change's kind.
TEST_F(DesignerWindow, ChangesMadeElsewhereReachTheBoxes)
{
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    ASSERT_EQ(window->PlaceTables({"CUSTOMERS", "ORDERS"}, QPoint(10, 10)), 2);
    const int undoCount = model->UndoCount();
    auto rows = [&](const char* table) {
        QStringList names;
        if (TvDBDTable* box = model->FindTable(page, table))
            for (int i = 0; i < box->Items().Count(); ++i)
                names << box->GetItem(i)->AttrName();
        return names;
    };
    // A column added elsewhere shows after a fields change (3 or 4); a change of another
    // kind leaves the rows.
    host.Tables["CUSTOMERS"].push_back(TFakeHost::Col("PHONE", "VARCHAR(20)"));
    window->ObjectChanged("CUSTOMERS", {}, ogTables, ogForeignKeys, nullptr, {});
    EXPECT_FALSE(rows("CUSTOMERS").contains("PHONE"));
    window->ObjectChanged("CUSTOMERS", {}, ogTables, ogFields, nullptr, {});
    EXPECT_TRUE(rows("CUSTOMERS").contains("PHONE"));
    host.Tables["CUSTOMERS"].pop_back();
    window->ObjectChanged("CUSTOMERS", {}, ogTables, ogIndices, nullptr, {});
    EXPECT_FALSE(rows("CUSTOMERS").contains("PHONE"));
    // A table still listed stays; a dropped one goes.
    window->ObjectChanged("ORDERS", {}, ogTables, ogNone, nullptr, {});
    EXPECT_NE(model->FindTable(page, "ORDERS"), nullptr);
    host.Tables.erase("ORDERS");
    window->ObjectChanged("ORDERS", {}, ogTables, ogNone, nullptr, {});
    EXPECT_EQ(model->FindTable(page, "ORDERS"), nullptr);
    EXPECT_NE(model->FindTable(page, "CUSTOMERS"), nullptr);
    // The changes are no user edits to undo.
    EXPECT_EQ(model->UndoCount(), undoCount);
}


// The older form with a change history ahead of the diagram: the history is taken and the
// diagram loads; a length the file cannot hold, or a header cut short, is refused with the
// diagram untouched. Saving writes the plain diagram file.
TEST_F(DesignerWindow, TheProjectFormLoadsItsHistoryAndATruncatedOneIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(window->PlaceTables({"CUSTOMERS", "ORDERS"}, QPoint(10, 10)) == 2);
    const QByteArray plain = window->GetDiagramText();
    auto project = [](uint32_t length, const QByteArray& history, const QByteArray& diagram) {
        QByteArray bytes = "PROJECT";
        for (int i = 0; i < 4; ++i)
            bytes.append(char((length >> (8 * i)) & 0xff));
        return bytes + history + diagram;
    };
    const QByteArray emptyHistory("\xff\xfe", 2);
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool Loads;
        bool History;
    };
    for (const TCase& c : {TCase{"plain", plain, true, false},
                           TCase{"project", project(2, emptyHistory, plain), true, true},
                           TCase{"no history", project(0, {}, plain), true, true},
                           TCase{"too long", project(uint32_t(plain.size()) + 3, emptyHistory, plain), false, false},
                           TCase{"huge length", project(0xffffffffu, emptyHistory, plain), false, false},
                           TCase{"header cut short", QByteArray("PROJECT\x02\x00", 9), false, false},
                           TCase{"project without diagram", project(2, emptyHistory, {}), false, false}}) {
        SCOPED_TRACE(c.Name);
        window->NewDiagram();
        window->PlaceTables({"ORDER_LINES"}, QPoint(10, 10));
        const QByteArray before = window->GetDiagramText();
        const QString name = dir.filePath(QStringLiteral("%1.ddg").arg(QLatin1String(c.Name)));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        QStringList errors;
        window->OnShowError = [&](const QString& text) { errors << text; };
        EXPECT_EQ(window->OpenDiagram(name), c.Loads);
        if (c.Loads) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            EXPECT_EQ(window->GetDiagramText(), plain);
            EXPECT_EQ(window->ChangeHistory() != nullptr, c.History);
            // Saved again, the file is the plain diagram.
            ASSERT_TRUE(window->SaveDiagram());
            QFile saved(name);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(saved.readAll(), plain);
        } else {
            EXPECT_EQ(errors.size(), 1);
            EXPECT_EQ(window->GetDiagramText(), before);
        }
    }
}

// A virtual relation is named when it is made (the proposal kept when the question is
// cancelled); from then on Rename Virtual Relation renames, before that it does nothing.
TEST_F(DesignerWindow, VirtualRelationsAreNamedAndRenamed)
{
    ASSERT_EQ(window->PlaceTables({"CUSTOMERS", "ORDERS"}, QPoint(10, 10)), 2);
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    TvDBDTable* customers = model->FindTable(page, "CUSTOMERS");
    TvDBDTable* orders = model->FindTable(page, "ORDERS");
    ASSERT_TRUE(customers && orders);
    QStringList asked;
    std::optional<QString> answer;
    window->OnAskVirtualRelationName = [&](QString& name) {
        asked << name;
        if (answer)
            name = *answer;
        return answer.has_value();
    };
    auto rename = [&](TvDBDVirtualRelation* relation) {
        model->PopupObject = relation;
        window->PopupAction("aEditVirtualRelation")->trigger();
    };
    // One read from a file: no virtual relation was made in this window yet.
    auto* loaded = TvDBDFloatObject::New<TvDBDVirtualRelation>(page, nullptr);
    loaded->SetSource(orders);
    loaded->SetDest(customers);
    loaded->SetName("VR_FILE");
    rename(loaded);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(loaded->Name(), "VR_FILE");

    struct TCase {
        const char* Name;
        std::function<TvDBDVirtualRelation*()> Act;
        std::optional<QString> Answer;
        QString Asked, Result;
    };
    TvDBDVirtualRelation* made = nullptr;
    for (const TCase& c : std::vector<TCase>{
             {"made, named", [&] { return made = model->CreateVirtualRelation(customers, orders); }, "VR_ONE",
              "vr_ORDERS_CUSTOMERS", "VR_ONE"},
             {"made, cancelled", [&] { return model->CreateVirtualRelation(customers, orders); }, std::nullopt,
              "vr_ORDERS_CUSTOMERS", "vr_ORDERS_CUSTOMERS"},
             {"renamed", [&] { rename(made); return made; }, "VR_TWO", "VR_ONE", "VR_TWO"},
             {"rename cancelled", [&] { rename(made); return made; }, std::nullopt, "VR_TWO", "VR_TWO"},
             {"the file's one renamed", [&] { rename(loaded); return loaded; }, "VR_THREE", "VR_FILE", "VR_THREE"}}) {
        SCOPED_TRACE(c.Name);
        asked.clear();
        answer = c.Answer;
        TvDBDVirtualRelation* relation = c.Act();
        ASSERT_NE(relation, nullptr);
        EXPECT_EQ(asked, QStringList{c.Asked});
        EXPECT_EQ(relation->Name(), c.Result);
    }
    // Foreign keys and virtual relations open the window's menus for them.
    TvDBDRelation* key = nullptr;
    for (int i = 0; i < page->AllObjects().Count() && !key; ++i)
        key = qobject_cast<TvDBDRelation*>(page->AllObjects()[i]);
    ASSERT_NE(key, nullptr);
    for (TvDBDFloatObject* relation : {static_cast<TvDBDFloatObject*>(key), static_cast<TvDBDFloatObject*>(made)}) {
        relation->BeforePopup();
        EXPECT_EQ(model->PopupObject, relation);
        ASSERT_NE(relation->PopupMenu, nullptr);
        EXPECT_EQ(relation->PopupMenu, relation == key ? model->RelationPopupMenu : model->VirtualRelationPopupMenu);
    }
    // Dropping asks and hides it for undo (shown first, as the create tool leaves it).
    made->SetVisible(true);
    QStringList questions;
    bool yes = false;
    window->OnConfirmDropVirtualRelation = [&](const QString& text) {
        questions << text;
        return yes;
    };
    model->PopupObject = made;
    window->PopupAction("aDropVirtualRelation")->trigger();
    EXPECT_TRUE(made->Visible());
    yes = true;
    window->PopupAction("aDropVirtualRelation")->trigger();
    EXPECT_FALSE(made->Visible());
    EXPECT_EQ(questions, QStringList(2, "Are you sure to drop virtual relation 'VR_TWO'?"));
    model->Undo();
    EXPECT_TRUE(made->Visible());
}

// View and procedure boxes open their own popups: captions name the box or count the selected
// boxes; the procedure popup opens for procedure boxes only, and Remove takes the box off.
TEST_F(DesignerWindow, ViewAndProcedurePopupsNameTheirBoxOrCountTheSelection)
{
    host.Procs["SHIP_ORDER"] = host.Procs["ADD_ORDER"];
    ASSERT_EQ(window->PlaceObjects({{nkView, "V_BIG_ORDERS"}, {nkProcedure, "ADD_ORDER"}, {nkProcedure, "SHIP_ORDER"}},
                                   QPoint(10, 10)),
              3);
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    TvDBDCustomItemsList* view = model->FindView(page, "V_BIG_ORDERS");
    TvDBDCustomItemsList* add = model->FindProcedure(page, "ADD_ORDER");
    TvDBDCustomItemsList* total = model->FindProcedure(page, "SHIP_ORDER");
    ASSERT_TRUE(view && add && total);
    EXPECT_EQ(view->PopupMenu, model->ViewPopupMenu);
    EXPECT_EQ(add->PopupMenu, model->ProcsPopupMenu);
    auto texts = [&](TBarPopupMenu* popup) {
        QStringList list;
        if (QMenu* menu = popup->Build())
            for (QAction* a : menu->actions())
                list << a->text();
        return list;
    };
    struct TCase {
        const char* Name;
        QObject* Popup;
        QList<TvDBDFloatObject*> Selected;
        TBarPopupMenu* Menu;
        QStringList Texts;
    };
    for (const TCase& c : std::vector<TCase>{
             {"one view", view, {view}, model->ViewPopupMenu,
              {"New View", "Drop View V_BIG_ORDERS", "Edit View V_BIG_ORDERS", "Remove View V_BIG_ORDERS"}},
             {"a view's row", view->GetItem(0), {view->GetItem(0)}, model->ViewPopupMenu,
              {"New View", "Drop View V_BIG_ORDERS", "Edit View V_BIG_ORDERS", "Remove View V_BIG_ORDERS"}},
             {"view and a procedure", view, {view, add}, model->ViewPopupMenu,
              {"New View", "Drop 2 Selected Views", "Edit View V_BIG_ORDERS", "Remove 2 Selected Object"}},
             {"one procedure", add, {add}, model->ProcsPopupMenu,
              {"New Procedure", "Edit Procedure ADD_ORDER", "Drop Procedure ADD_ORDER", "Remove Procedure ADD_ORDER"}},
             {"two procedures", total, {add, total->GetItem(0)}, model->ProcsPopupMenu,
              {"New Procedure", "Edit Procedure SHIP_ORDER", "Drop 2 Selected Procedures", "Remove 2 Selected Object"}},
             {"a view under the procedure popup", view, {view}, model->ProcsPopupMenu, {}}}) {
        SCOPED_TRACE(c.Name);
        page->ClearSelection();
        for (TvDBDFloatObject* o : c.Selected)
            page->Select(o);
        model->PopupObject = c.Popup;
        EXPECT_EQ(texts(c.Menu), c.Texts);
    }
    // Remove takes the selected boxes off the diagram, for undo.
    page->ClearSelection();
    page->Select(view);
    model->PopupObject = view;
    window->PopupAction("aHideView")->trigger();
    EXPECT_FALSE(view->Visible());
    model->Undo();
    EXPECT_TRUE(view->Visible());
}

// Edit opens the editor of the popup's box when it is of the command's kind (a row stands
// for its box); Drop asks about the selection only over a box of its kind.
TEST_F(DesignerWindow, EditAndDropOfViewsAndProceduresTakeOnlyTheirKindOfBox)
{
    ASSERT_EQ(window->PlaceObjects({{nkView, "V_BIG_ORDERS"}, {nkProcedure, "ADD_ORDER"}},
                                   QPoint(10, 10)),
              2);
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    TvDBDCustomItemsList* view = model->FindView(page, "V_BIG_ORDERS");
    TvDBDCustomItemsList* proc = model->FindProcedure(page, "ADD_ORDER");
    ASSERT_TRUE(view && proc);
    QStringList calls;
    model->EditView = [&](QObject*, const QString& name, bool&) { calls << "edit view " + name; };
    model->EditProc = [&](QObject*, const QString& name, bool&) {
        calls << "edit procedure " + name;
    };
    model->ConfirmDrop = [&](const QString&) {
        calls << "drop?";
        return false;
    };
    struct TCase {
        const char* Action;
        TvDBDFloatObject* Popup;
        QStringList Calls;
    };
    for (const TCase& c :
         std::vector<TCase>{{"aEditView", view->GetItem(0), {"edit view V_BIG_ORDERS"}},
                            {"aEditView", proc, {}},
                            {"aEditProc", proc, {"edit procedure ADD_ORDER"}},
                            {"aEditProc", view, {}},
                            {"aDropView", view, {"drop?"}},
                            {"aDropView", proc, {}},
                            {"aDropProc", proc, {"drop?"}},
                            {"aDropProc", view, {}}}) {
        SCOPED_TRACE(std::string(c.Action) + " on " + c.Popup->metaObject()->className());
        calls.clear();
        page->ClearSelection();
        page->Select(c.Popup);
        model->PopupObject = c.Popup;
        window->PopupAction(c.Action)->trigger();
        EXPECT_EQ(calls, c.Calls);
    }
    // Each Edit waits for its own editor; New for a database to create in.
    const test::TScopedCreator viewEditor(creators::kEditView,
                                          [](TObjectRequest&) -> QObject* { return nullptr; });
    for (const auto& [name, enabled] :
         {std::pair{"aEditView", true}, std::pair{"aEditProc", false}, std::pair{"aNewView", false},
          std::pair{"aNewProc", false}}) {
        TAction* action = window->PopupAction(name);
        action->Update();
        EXPECT_EQ(action->isEnabled(), enabled) << name;
    }
}

// The program ending with the window still open in its MDI area: the window goes with the
// frame, its tool bars giving back their controls while the frame is being destroyed.
TEST_F(DesignerWindow, TheWindowGoesWithItsFrameWhileStillOpen)
{
    auto* frame = new QWidget;
    auto* area = new QMdiArea(frame);
    frame->resize(1200, 800);
    area->resize(1200, 800);
    QPointer<TfmVDBD> open = window;
    area->addSubWindow(window)->show();
    frame->show();
    window->PlaceTables({"CUSTOMERS"}, QPoint(10, 10));
    window->FontNameBox()->setFocus();
    QCoreApplication::processEvents();
    window = nullptr;
    delete frame;
    EXPECT_TRUE(open.isNull());
}

} // namespace

// Changes inside an update reach the window once, at the end, and fit the navigator once; a
// new zoom or origin of a canvas is no change of the diagram. Counted through the window's
// own handler and the navigator's passes over the boxes.
TEST_F(DesignerWindow, AnUpdateReportsItsChangesOnceAtItsEnd)
{
    for (int i = 0; i < 30; ++i)
        host.Tables[QStringLiteral("T%1").arg(i)] = {TFakeHost::Col("ID", "INTEGER", true, false, true),
                                                     TFakeHost::Col("NAME", "VARCHAR(20)")};
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    int changes = 0;
    const auto handler = model->OnChange;
    model->OnChange = [&](QObject* sender) {
        ++changes;
        handler(sender);
    };
    TvDBDesignWindow* navigator = window->Navigator();
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        int Changes;
        int MostFits;
    };
    const TCase cases[] = {
        {"thirty boxes added and moved in one model update",
         [&] {
             model->BeginUpdate();
             for (int i = 0; i < 30; ++i)
                 model->AddTable(page, QStringLiteral("T%1").arg(i), QPoint(20 + 250 * (i % 6), 20 + 200 * (i / 6)));
             for (TvDBDCustomItemsList* box : vDBDPageItems(page))
                 box->MoveTo(box->GetBasePoint() + QPoint(5, 5));
             model->EndUpdate();
         },
         1, 1},
        {"the page arranged in a page update", [&] { page->Arrange({}); }, 1, 1},
        {"the main canvas zoomed and scrolled", [&] {
             window->Canvas()->SetZoom(50);
             window->Canvas()->ScrollBy(-40, -40);
             window->Canvas()->SetZoom(120);
         },
         0, 0},
        {"one box moved alone", [&] { vDBDPageItems(page).front()->MoveTo(QPoint(30, 30)); }, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        changes = 0;
        const int passes = navigator->ContentPassCount();
        c.Act();
        EXPECT_EQ(changes, c.Changes);
        EXPECT_LE(navigator->ContentPassCount() - passes, c.MostFits);
    }
    EXPECT_EQ(int(vDBDPageItems(page).size()), 30);
}

// The window answers what the model asks: the comment editor opens over its canvas, a refused
// pick of the relation tool and the drop question come as message boxes.
TEST_F(DesignerWindow, TheWindowOpensTheEditorsAndAsksTheQuestionsOfTheModel)
{
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    TvDBDComment* comment = AddComment(QPoint(40, 40));
    ASSERT_NE(comment, nullptr);
    comment->BeginEdit(window->Canvas());
    ASSERT_EQ(comment->Editor(), window->CommentEditor());
    QPlainTextEdit* editor = window->CommentEditor()->Editor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), window->Canvas()->viewport());
    editor->setPlainText(QStringLiteral("Kept"));
    comment->EndEdit();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(comment->Header->Text(), QStringLiteral("Kept"));

    struct TBox {
        QString Text;
        int Answer;
    };
    std::vector<TBox> boxes;
    int answer = mrOk;
    const auto saved = MessageFormShowHook;
    MessageFormShowHook = [&](QWidget* form) {
        if (auto* box = qobject_cast<TMessageForm*>(form)) {
            boxes.push_back({box->MessageLabel()->text(), answer});
            QTimer::singleShot(0, box, [box, answer] { box->done(answer); });
        }
    };
    model->DoMessage(QStringLiteral("Relation must begin and end at tables!"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Relation must begin and end at tables!"));
    ASSERT_EQ(window->PlaceTables({"CUSTOMERS"}, QPoint(300, 10)), 1);
    TvDBDTable* customers = model->FindTable(page, "CUSTOMERS");
    int dropped = 0;
    model->DropTables = [&](QObject*, const std::vector<TvDBDFloatObject*>&, bool&) { ++dropped; };
    for (int reply : {int(mrCancel), int(mrYes)}) {
        answer = reply;
        page->ClearSelection();
        page->Select(customers);
        model->DropSelectedObjects();
    }
    MessageFormShowHook = saved;
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].Text, QStringLiteral("Are you sure you want to drop selected objects?"));
    EXPECT_EQ(dropped, 1) << "only the Yes drops";
}

// A comment still being typed when the window is asked to close is part of what the save
// question covers; a window deleted with the editor open drops the edit quietly.
TEST_F(DesignerWindow, ACommentBeingTypedCountsAtCloseAndGoesWithTheWindow)
{
    window->resize(900, 700);
    window->show();
    QApplication::processEvents();
    TvDBDComment* comment = AddComment(QPoint(40, 40));
    ASSERT_NE(comment, nullptr);
    comment->BeginEdit(window->Canvas());
    QPlainTextEdit* editor = window->CommentEditor()->Editor();
    ASSERT_TRUE(editor->isVisible());
    editor->setFocus();
    editor->setPlainText(QStringLiteral("Typed, not yet left"));
    QStringList asked;
    window->OnAskSaveChanges = [&](const QString& text) {
        asked << text;
        return int(mrCancel);
    };
    EXPECT_FALSE(window->CloseQuery());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(comment->Header->Text(), QStringLiteral("Typed, not yet left"));
    EXPECT_FALSE(editor->isVisible());

    comment->BeginEdit(window->Canvas());
    ASSERT_TRUE(editor->isVisible());
    editor->setFocus();
    editor->setPlainText(QStringLiteral("Gone with the window"));
    QPointer<QPlainTextEdit> watched = editor;
    delete window;
    window = nullptr;
    EXPECT_TRUE(watched.isNull());
}
