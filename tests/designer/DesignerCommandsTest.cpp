// The designer window's editing commands on boxes of a fake host: alignment and spacing with
// undo, fonts, zoom, the toggles of a page, popup captions, the navigator, and pictures of a
// page read back by outside programs.

#include "designer/window/VDBDF.h"
#include "designer/print/vDBDPrintPreview.h"
#include "designer/window/vDBDOptionsF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/core/vDBDClasses.h"
#include "designer/core/vDBDJpeg.h"
#include "designer/diagram/vDBDComment.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDModelOptions.h"
#include "designer/diagram/vDBDTables.h"
#include "settings/DesignerAttrs.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "settingsdialogs/VDBDOptionsFm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "tests/reports/PdfText.h"
#include "tests/designer/FakeHost.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace harlock;
using namespace harlock::test;
using namespace harlock::testing;

namespace {

// Gives each test a fresh designer window on a fake host, with its settings in a temporary
// registry. Boxes are placed through the model, picked with SelectOnly, changed through the
// window's commands and then read back from the boxes themselves. Page() and Options() ask for the
// current page on each call, so their answer changes when a test adds or switches pages.
class DesignerCommands : public TempRegistryTest {
protected:
    // The order matters: the temporary registry comes first, then the application settings, then
    // the window. Snapping is turned off so that expected positions such as 225 or 140 don't
    // depend on the grid.
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        CreateAppSettings();
        window = CreateForm<TfmVDBD>();
        host.InstallLists(*window->Model());
        host.Install(*window->Model());
        Options()->SetSnapToGrid(false);
        window->resize(900, 700);
    }
    // Takes things down in the reverse order of SetUp: the window goes while the settings still
    // exist, and the registry goes last.
    void TearDown() override
    {
        delete window;
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    TvDBDModel* Model() const { return window->Model(); }
    TvDBDCustomModelPage* Page() const { return Model()->CurrentPage(); }
    // The cast gives null for options of another class. The tests use the result unchecked, so the
    // current page must carry TvDBDModelOptions.
    TvDBDModelOptions* Options() const { return qobject_cast<TvDBDModelOptions*>(Page()->Options()); }
    // Creates a comment through the model's adder, then corrects it until WidthL and HeightL give
    // the asked size and its base point is the asked one. Tests can therefore calculate edges and
    // centres from the numbers they pass in.
    TvDBDComment* Comment(QPoint at, int width, int height)
    {
        auto adder = TvDBDFloatObject::ClassOf<TvDBDComment>().NewAdder(Model());
        adder->ClickPointL = at;
        // The adder moves into the model on the next line, so a plain pointer is kept to run it.
        // It is valid until SetAdder(nullptr) gives the adder up, which is why Execute comes
        // before that call.
        TvDBDFloatObjectAdder* raw = adder.get();
        Model()->SetAdder(std::move(adder));
        auto* comment = qobject_cast<TvDBDComment*>(raw->Execute());
        Model()->SetAdder(nullptr);
        comment->BeginUpdate();
        // A first guess at the size; Realign lays the box out from it, and only then can the real
        // width and height be measured.
        comment->SizeBox = TvDBDRect(at.x(), at.y(), at.x() + width, at.y() + height);
        comment->Realign();
        comment->EndUpdate();
        // The size box holds the border too.
        comment->BeginUpdate();
        // Adds what the first layout fell short by. If a size box 200 wide gave a width of 196,
        // the right edge would move out by 4; a box that came out too wide gets a negative
        // correction.
        comment->SizeBox.Right += width - comment->WidthL();
        comment->SizeBox.Bottom += height - comment->HeightL();
        comment->Realign();
        comment->EndUpdate();
        comment->BeginUpdate();
        // The position is set last, so it holds whatever the two layouts did to the base point.
        comment->MoveTo(at);
        comment->MarkMoved();
        comment->EndUpdate();
        return comment;
    }
    // Clears first, so nothing selected earlier takes part, then selects in the order given. Tests
    // use that order on purpose to tell apart what follows the selection order from what follows
    // focus or position.
    void SelectOnly(const std::vector<TvDBDFloatObject*>& objects)
    {
        Page()->ClearSelection();
        for (TvDBDFloatObject* o : objects)
            Page()->Select(o);
    }

    // The model is wired to this host. As a member it outlives the window, which TearDown deletes
    // before the fixture's members are destroyed.
    TFakeHost host;
    TfmVDBD* window = nullptr;
};

// Each alignment moves the other box to the focused one; one undo step puts it back.
TEST_F(DesignerCommands, AlignmentFollowsTheFocusedBoxAndUndoesInOneStep)
{
    TvDBDComment* reference = Comment({100, 100}, 200, 80);
    TvDBDComment* other = Comment({300, 250}, 160, 60);
    ASSERT_EQ(reference->WidthL(), 200);
    ASSERT_EQ(other->WidthL(), 160);
    ASSERT_EQ(other->HeightL(), 60);
    // Horizontal centring goes by the width of the body where a box has one, while the edge
    // commands go by the whole box. The expected centre is therefore worked out from these two
    // values.
    const int refBody = reference->Body ? reference->Body->WidthL() : reference->WidthL();
    const int otherBody = other->Body ? other->Body->WidthL() : other->WidthL();
    struct TCase {
        TfmVDBD::TVDBDAlignCommand Command;
        QPoint Expected;
    };
    // The reference covers 100 to 300 across and 100 to 180 down; the other box is 160 by 60.
    // Right edges give 300 - 160 = 140, bottoms 180 - 60 = 120, and vertical centres 100 + 40 - 30
    // = 110. In each case the other coordinate must stay as it was.
    for (const TCase& c : {TCase{TfmVDBD::acAlignLeftEdges, {100, 250}}, TCase{TfmVDBD::acAlignRightEdges, {140, 250}},
                           TCase{TfmVDBD::acAlignTops, {300, 100}}, TCase{TfmVDBD::acAlignBottoms, {300, 120}},
                           TCase{TfmVDBD::acAlignHorzCenters, {100 + refBody / 2 - otherBody / 2, 250}},
                           TCase{TfmVDBD::acAlignVertCenters, {300, 110}}}) {
        SCOPED_TRACE(int(c.Command));
        // The other box is selected first: the focus decides the reference.
        SelectOnly({other, reference});
        Page()->SetFocusedObject(reference);
        EXPECT_TRUE(window->AlignSelection(c.Command));
        EXPECT_EQ(other->GetBasePoint(), c.Expected);
        EXPECT_EQ(reference->GetBasePoint(), QPoint(100, 100));
        // Besides testing undo, this brings the box back to (300, 250), where the next case
        // expects to start.
        window->UndoChange();
        EXPECT_EQ(other->GetBasePoint(), QPoint(300, 250));
    }
    // With a single box there is nothing to align to, so the command reports that it did nothing.
    SelectOnly({other});
    EXPECT_FALSE(window->AlignSelection(TfmVDBD::acAlignLeftEdges));
}

// Equal spacing keeps the outer boxes and moves the middle one.
TEST_F(DesignerCommands, SpacingEquallyMovesTheInnerBoxes)
{
    struct TCase {
        TfmVDBD::TVDBDAlignCommand Command;
        bool Horizontal;
    };
    for (const TCase& c : {TCase{TfmVDBD::acHorzSpaceEqually, true}, TCase{TfmVDBD::acVertSpaceEqually, false}}) {
        SCOPED_TRACE(c.Horizontal);
        // Boxes of the first round would otherwise stay on the page in the second.
        Page()->Clear();
        // Puts the value on the axis under test and a fixed 500 on the other, so one set of checks
        // serves both directions and also shows that the other coordinate doesn't move.
        auto at = [&](int v) { return c.Horizontal ? QPoint(v, 500) : QPoint(500, v); };
        // Comments are at least 150 wide: 0, 300 and 800 horizontally; vertically the heights
        // 100, 50 and 100 at 0, 150 and 400 (span 500, sum 250, gap 125: the middle one to 225).
        TvDBDComment* last = c.Horizontal ? Comment(at(800), 200, 100) : Comment(at(400), 200, 100);
        // The boxes are created and later selected in an order that differs from their places on
        // the page. The result can come out right only if the command goes by position.
        TvDBDComment* first = Comment(at(0), 200, 100);
        TvDBDComment* middle = c.Horizontal ? Comment(at(300), 160, 100) : Comment(at(150), 200, 50);
        ASSERT_EQ(middle->HeightL(), c.Horizontal ? 100 : 50);
        SelectOnly({last, middle, first});
        // The sum takes the bodies' widths horizontally and the heights vertically; span and
        // cursor take the boxes' extents.
        auto body = [](TvDBDComment* b) { return b->Body ? b->Body->WidthL() : b->WidthL(); };
        auto extent = [&](TvDBDComment* b) { return c.Horizontal ? b->WidthL() : b->HeightL(); };
        auto summed = [&](TvDBDComment* b) { return c.Horizontal ? body(b) : b->HeightL(); };
        // The span runs from 0, where the first box starts, to the far edge of the last one:
        // vertically 400 + 100 = 500.
        const int span = (c.Horizontal ? 800 : 400) + extent(last);
        const int sum = summed(first) + summed(middle) + summed(last);
        // Two gaps share what the boxes leave free, and the middle box starts one gap after the
        // first box ends. With the usual rounding mode nearbyint takes halves to the even number,
        // so a gap of 2.5 becomes 2 and one of 3.5 becomes 4.
        const int expected = extent(first) + int(std::nearbyint((span - sum) / 2.0));
        if (!c.Horizontal) {
            EXPECT_EQ(expected, 225);
        }
        SelectOnly({last, middle, first});
        EXPECT_TRUE(window->AlignSelection(c.Command));
        EXPECT_EQ(middle->GetBasePoint(), at(expected));
        EXPECT_EQ(first->GetBasePoint(), at(0));
        EXPECT_EQ(last->GetBasePoint(), at(c.Horizontal ? 800 : 400));
        // Two boxes have no inner one to move, so the command must refuse.
        SelectOnly({first, middle});
        EXPECT_FALSE(window->AlignSelection(c.Command));
    }
}

// Font size, bold and colours reach every selected object; a size that is no number is ignored.
TEST_F(DesignerCommands, FontsAndColoursReachEverySelectedObject)
{
    TvDBDComment* a = Comment({40, 40}, 100, 60);
    TvDBDComment* b = Comment({300, 40}, 100, 60);
    SelectOnly({a, b});
    struct TCase {
        QString Text;
        int Size;
    };
    // The cases build on each other: 120 is set first, and the two unreadable texts must leave it
    // standing. The final 14 is what the size box is expected to show further down.
    for (const TCase& c : {TCase{"120", 120}, TCase{"abc", 120}, TCase{"", 120}, TCase{"14", 14}}) {
        SCOPED_TRACE(c.Text.toStdString());
        window->SetSelectionFontSize(c.Text);
        EXPECT_EQ(a->GetFontSize(), c.Size);
        EXPECT_EQ(b->GetFontSize(), c.Size);
    }
    struct TBold {
        bool FirstBold, SecondBold, Expected;
    };
    // Box a, selected first, decides for both. When it is bold and b isn't, the toggle turns bold
    // off on the two; when it isn't bold but b is, the toggle turns bold on.
    for (const TBold& c : {TBold{true, false, false}, TBold{false, true, true}}) {
        // The styles are set on the boxes directly, to reach a mixed state that the toggle itself
        // would not leave behind.
        a->SetFontStyle(a->GetFontStyle().setFlag(TFont::fsBold, c.FirstBold));
        b->SetFontStyle(b->GetFontStyle().setFlag(TFont::fsBold, c.SecondBold));
        window->ToggleSelectionStyle(TFont::fsBold);
        EXPECT_EQ(a->GetFontStyle().testFlag(TFont::fsBold), c.Expected);
        EXPECT_EQ(b->GetFontStyle().testFlag(TFont::fsBold), c.Expected);
        EXPECT_EQ(window->StyleAction(TFont::fsBold)->isChecked(), c.Expected);
    }
    window->SetSelectionColor(TfmVDBD::ctBrushColor, 0x123456);
    EXPECT_EQ(a->GetBrushColor(), 0x123456);
    EXPECT_EQ(b->GetBrushColor(), 0x123456);
    // One step must take the colour back from both boxes, so the change to the whole selection has
    // to be recorded as a single one.
    window->UndoChange();
    EXPECT_NE(a->GetBrushColor(), 0x123456);
    EXPECT_NE(b->GetBrushColor(), 0x123456);
    // The shared size shows; differing names leave the box empty.
    a->SetFontName("DejaVu Sans");
    b->SetFontName("DejaVu Serif");
    // The names were set on the boxes and not through the window, so the controls have to be
    // refreshed before they are read.
    window->UpdateStyleControls();
    EXPECT_EQ(window->FontSizeBox()->currentText(), "14");
    EXPECT_EQ(window->FontNameBox()->currentText(), "");
}

// The zoom box reads a number before "%", fits the model, and puts back what it can't read.
TEST_F(DesignerCommands, TheZoomBoxReadsNumbersAndFitsTheModel)
{
    // Fitting depends on the size of the canvas, so the window is shown and its pending events are
    // handled before zooming.
    window->show();
    Comment({40, 40}, 100, 60);
    // This far box makes the content over 2300 wide in a window of 900, so fitting has to go below
    // 40 %, clearly under the 75 that the last case leaves.
    Comment({2400, 1600}, 100, 60);
    QCoreApplication::processEvents();
    struct TCase {
        QString Text;
        int Zoom;
    };
    // The order counts: "abc" must keep the 50 set just before it. Blanks around the number and
    // the sign are accepted, and a bare 75 is shown again as "75%".
    for (const TCase& c : {TCase{"50%", 50}, TCase{"abc", 50}, TCase{" 200 % ", 200}, TCase{"75", 75}}) {
        SCOPED_TRACE(c.Text.toStdString());
        window->ZoomBoxChanged(c.Text);
        EXPECT_EQ(window->Canvas()->Zoom(), c.Zoom);
        EXPECT_EQ(window->ZoomBox()->currentText(), QString::number(c.Zoom) + "%");
    }
    window->ZoomBoxChanged("Fit model");
    const int fitted = window->Canvas()->Zoom();
    EXPECT_LT(fitted, 75);
    EXPECT_EQ(window->ZoomBox()->currentText(), QString::number(fitted) + "%");
}

// Hide Subitems changes the box in one undo step.
TEST_F(DesignerCommands, HideSubitemsIsOneUndoStep)
{
    TvDBDTable* box = Model()->AddTable(Page(), "CUSTOMERS", {40, 40});
    ASSERT_NE(box, nullptr);
    // The full height is kept to show that undo restores the layout as well as the flag.
    const int full = box->HeightL();
    window->SetHideSubitems(box, true);
    EXPECT_TRUE(box->ShowOnlyNames());
    EXPECT_LT(box->HeightL(), full);
    window->UndoChange();
    EXPECT_FALSE(box->ShowOnlyNames());
    EXPECT_EQ(box->HeightL(), full);
}

// The toggles act on the current page's options and show that page's state.
TEST_F(DesignerCommands, GridAndStyleTogglesBelongToTheirPage)
{
    TvDBDCustomModelPage* first = Page();
    TvDBDCustomModelPage* second = window->AddPage();
    ASSERT_NE(first, second);
    const QStringList names = {"bbDrawGrid", "bbSnapToGrid", "bbPKFirst", "bbDrawEntriesIcons", "bbDrawAttriIcons",
                               "bbShowOnlyNames", "bbDrawFKNames", "bbDrawPageBounds"};
    // Reads the options through their own getters, so a toggle is checked against the stored value
    // and not against its own display. A name that is missing from the map makes at() throw, which
    // fails the test.
    auto state = [](TvDBDCustomModelPage* page, const QString& name) {
        auto* o = qobject_cast<TvDBDModelOptions*>(page->Options());
        const std::map<QString, bool> values = {
            {"bbDrawGrid", o->GetDrawGrid()},         {"bbSnapToGrid", o->GetSnapToGrid()},
            {"bbPKFirst", o->GetDrawPKFirst()},       {"bbDrawEntriesIcons", o->GetShowEntIcons()},
            {"bbDrawAttriIcons", o->GetShowAttrIcons()}, {"bbShowOnlyNames", o->GetShowOnlyNames()},
            {"bbDrawFKNames", o->GetDrawFKNames()},   {"bbDrawPageBounds", o->GetDrawPageBounds()}};
        return values.at(name);
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Switching the page comes before UpdateToggles, because the refresh reads the page that
        // is current at that moment.
        Model()->SetCurrentPage(second);
        window->UpdateToggles();
        // Both pages are read before the click: the second must flip, the first must keep its
        // value.
        const bool before = state(second, name), other = state(first, name);
        TAction* toggle = window->ToggleAction(name);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isChecked(), before);
        toggle->trigger();
        EXPECT_EQ(state(second, name), !before);
        EXPECT_EQ(state(first, name), other);
        // The same action must now show the first page's state, although it was last clicked for
        // the second page.
        Model()->SetCurrentPage(first);
        window->UpdateToggles();
        EXPECT_EQ(toggle->isChecked(), other);
    }
    EXPECT_FALSE(window->ToggleAction("bbShowAttrInfo")->isVisible());
}

// The page popup groups zoom, create, grid and style commands in sub-menus; the toggles show
// the current page's options when it opens, and without a page the grid and style are off.
TEST_F(DesignerCommands, ThePagePopupGroupsItsTogglesInSubMenus)
{
    // Turns a menu into a list of captions with "-" for a separator, so one comparison covers the
    // texts, their order and their grouping.
    auto texts = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    };
    TvDBDCustomModelPage* first = Page();
    TvDBDCustomModelPage* second = window->AddPage();
    // Opposite values on the two pages make it visible which page's options the toggle shows.
    qobject_cast<TvDBDModelOptions*>(first->Options())->SetDrawGrid(true);
    qobject_cast<TvDBDModelOptions*>(second->Options())->SetDrawGrid(false);
    QMenu* menu = Model()->PagePopupMenu->Build();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu), QStringList({"Select All", "Select All Headers", "Select All Fields", "-", "Zoom", "Create",
                                        "Grid", "Style", "-", "Reverse engineer",
                                        "Extract Metadata", "-", "Page Options"}));
    struct TCase {
        const char* Sub;
        QStringList Entries;
    };
    for (const TCase& c : {TCase{"bsiZoom", {"Zoom In", "Zoom Out", "Select Rectangle to Fit", "Fit Model"}},
                           TCase{"bsiGrid", {"Draw Grid", "Snap to Grid"}},
                           TCase{"bsiStyle",
                                 {"Draw PRIMARY KEY Fields Separately", "Draw Entities Icons", "Draw Attributes Icons",
                                  "Draw Only Names of Entities", "Draw FOREIGN KEY Names", "Draw page borders"}}}) {
        SCOPED_TRACE(c.Sub);
        TBarSubItem* sub = window->PageSubMenu(c.Sub);
        ASSERT_NE(sub, nullptr);
        // The sub-menu is filled here before its entries are read; the ones that are present but
        // hidden are left out of the comparison.
        sub->Rebuild();
        QStringList shown;
        for (QAction* a : sub->Menu()->actions())
            if (a->isVisible())
                shown << a->text();
        EXPECT_EQ(shown, c.Entries);
    }
    struct TPageCase {
        const char* Name;
        TvDBDCustomModelPage* Page;
        bool Grid, Enabled;
    };
    // Without a page there are no options to show, so the grid toggle is unchecked and both option
    // sub-menus are disabled. Zoom stays enabled in all three cases.
    for (const TPageCase& c : {TPageCase{"first", first, true, true}, TPageCase{"second", second, false, true},
                               TPageCase{"none", nullptr, false, false}}) {
        SCOPED_TRACE(c.Name);
        Model()->SetCurrentPage(c.Page);
        // UpdateToggles isn't called here on purpose: building the popup has to refresh the
        // toggles by itself.
        Model()->PagePopupMenu->Build();
        EXPECT_EQ(window->ToggleAction("bbDrawGrid")->isChecked(), c.Grid);
        EXPECT_EQ(window->PageSubMenu("bsiGrid")->Enabled(), c.Enabled);
        EXPECT_EQ(window->PageSubMenu("bsiStyle")->Enabled(), c.Enabled);
        EXPECT_TRUE(window->PageSubMenu("bsiZoom")->Enabled());
    }
}

// The popup captions name one box, count several, and name a field and a foreign key.
TEST_F(DesignerCommands, PopupCaptionsNameOneObjectAndCountSeveral)
{
    // Adding both tables also brings their foreign key onto the page as a relation, which the last
    // part of the test looks up.
    TvDBDTable* customers = Model()->AddTable(Page(), "CUSTOMERS", {40, 40});
    TvDBDTable* orders = Model()->AddTable(Page(), "ORDERS", {400, 40});
    ASSERT_NE(customers, nullptr);
    ASSERT_NE(orders, nullptr);
    // The host lists ID as the first field of CUSTOMERS and NAME as the second; the captions below
    // rely on that order.
    TvDBDCustomItem* id = customers->GetItem(0);
    TvDBDCustomItem* name = customers->GetItem(1);
    struct TCase {
        // The selection and the object under the popup are separate inputs. With both tables
        // selected and the popup on ORDERS, Edit names ORDERS, while Drop and Remove count 2.
        std::vector<TvDBDFloatObject*> Selection;
        TvDBDFloatObject* Popup;
        QMap<QString, QString> Captions;
    };
    for (const TCase& c :
         {TCase{{customers}, customers, {{"aEditTable", "Edit Table CUSTOMERS"}, {"aDropTable", "Drop Table CUSTOMERS"},
                                         {"aRemoveTable", "Remove Table CUSTOMERS"}}},
          TCase{{customers, orders}, orders, {{"aEditTable", "Edit Table ORDERS"}, {"aDropTable", "Drop 2 Selected Tables"},
                                              {"aRemoveTable", "Remove 2 Selected Object"}}},
          // Fields count for their box, once.
          TCase{{id, name}, id, {{"aEditField", "Edit Field ID..."}, {"aDropField", "Drop 2 Selected Fields"},
                                 {"aDropTable", "Drop Table CUSTOMERS"}}},
          TCase{{name}, name, {{"aDropField", "Drop Field NAME"}, {"aNewField", "New Field..."}}}}) {
        SelectOnly(c.Selection);
        // Each case lists only the captions it cares about, so the loop below compares those and
        // leaves the other actions unchecked.
        window->UpdatePopupCaptions(c.Popup);
        for (auto it = c.Captions.cbegin(); it != c.Captions.cend(); ++it)
            EXPECT_EQ(window->PopupAction(it.key())->text(), it.value()) << it.key().toStdString();
    }
    TvDBDBaseRelation* relation = nullptr;
    for (int i = 0; i < Page()->AllObjects().Count() && !relation; ++i)
        relation = qobject_cast<TvDBDBaseRelation*>(Page()->AllObjects()[i]);
    ASSERT_NE(relation, nullptr);
    // The relation isn't selected, and the field NAME still is from the last case. The captions
    // must come from the object passed in.
    window->UpdatePopupCaptions(relation);
    EXPECT_EQ(window->PopupAction("aEditForeignKey")->text(), "Edit Foreign Key FK_ORDERS_CUSTOMERS");
    EXPECT_EQ(window->PopupAction("aDropForeignKey")->text(), "Drop Foreign Key FK_ORDERS_CUSTOMERS");
}

// A click on the navigator centres the main canvas on that point of the page.
TEST_F(DesignerCommands, TheNavigatorsClickCentresTheMainCanvas)
{
    window->show();
    Comment({40, 40}, 100, 60);
    Comment({3000, 2400}, 100, 60);
    QCoreApplication::processEvents();
    TvDBDesignWindow* navigator = window->Navigator();
    TvDBDesignWindow* main = window->Canvas();
    ASSERT_NE(navigator->ViewPort(), nullptr);
    ASSERT_NE(main->ViewPort(), nullptr);
    // The navigator shows the whole page small and the canvas stays at 100 %, so a point has
    // different client coordinates in the two.
    navigator->ZoomToFit();
    main->SetZoom(100);
    QCoreApplication::processEvents();
    // Lies well inside the content, more than half a window from its edges, so the canvas can
    // scroll far enough to centre it.
    const QPoint target(1500, 1200);
    QPoint client;
    // Converts the page point to the navigator's pixels, as a real click would deliver it; the
    // window then has to convert it back.
    navigator->ViewPort()->LogicalToClient(target, client);
    window->NavigatorClicked(client);
    const TvDBDRect visible = main->GetVisibleRectL();
    const QPoint centre((visible.Left + visible.Right) / 2, (visible.Top + visible.Bottom) / 2);
    // Within what one navigator pixel covers.
    const int slack = 100 / qMax(1, navigator->Zoom()) + 2;
    // At a navigator zoom of 5 % one pixel covers 100 / 5 = 20 page units, and 2 more allow for
    // rounding, so the centre may be off by 22. The qMax keeps a zoom of 0 from dividing by zero.
    EXPECT_LE(std::abs(centre.x() - target.x()), slack) << centre.x();
    EXPECT_LE(std::abs(centre.y() - target.y()), slack) << centre.y();
}

// Pictures of a page at 100 %: bitmaps 42 wider and higher than the content, SVG one more,
// read back by outside programs in one run; an existing file is replaced only on Yes.
class DesignerPictures : public DesignerCommands {};

// Saves a small page in four formats and a big one as JPEG while collecting a shell script, then
// runs the script once. Its output lines come in the order in which the files were added, and the
// checks depend on that order.
TEST_F(DesignerPictures, PicturesAreReadBackByOutsidePrograms)
{
    // A missing tool fails the test instead of skipping it, and the message names the packages to
    // install.
    for (const char* tool : {"bmptopnm", "jpegtopnm", "giftopnm", "pnmfile", "xmllint"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " (netpbm, libxml2-utils)";
    QTemporaryDir dir;
    Model()->AddTable(Page(), "CUSTOMERS", {40, 40});
    Model()->AddTable(Page(), "ORDERS", {400, 160});
    // Measured before saving, since the page is cleared later for the big picture.
    const TvDBDRect content = Page()->ContentRectL();
    struct TCase {
        int Filter;
        const char* Name;
        const char* Reader;
        int Extra;
    };
    // The filter number picks the format to write. The SVG has no reader here: it is checked as
    // XML and by its viewBox, which is 1 larger than the content where the bitmaps are 42 larger.
    const TCase cases[] = {{1, "page.bmp", "bmptopnm", 42}, {2, "page.jpg", "jpegtopnm", 42},
                           {3, "page.gif", "giftopnm", 42}, {4, "page.svg", nullptr, 1}};
    QString script;
    for (const TCase& c : cases) {
        const QString file = dir.filePath(c.Name);
        ASSERT_TRUE(window->SavePicture(file, c.Filter)) << c.Name;
        // Each command prints one line on success: pnmfile describes the picture, and svg-ok
        // appears only if xmllint accepts the file. The readers' own messages are dropped so they
        // can't add lines.
        if (c.Reader)
            script += QStringLiteral("%1 '%2' 2>/dev/null | pnmfile\n").arg(c.Reader, file);
        else
            script += QStringLiteral("xmllint --noout '%1' && echo svg-ok\n").arg(file);
    }
    // The big page goes through a 24-bit bitmap.
    Page()->Clear();
    Comment({0, 0}, 100, 60);
    // The far box starts at 2100 both ways, and 2100 * 2100 = 4410000 already exceeds the 4000000
    // asserted below, whatever the size of the boxes.
    Comment({2100, 2100}, 100, 60);
    const TvDBDRect big = Page()->ContentRectL();
    ASSERT_GT(int64_t(big.Width()) * big.Height(), 4000000);
    ASSERT_TRUE(window->SavePicture(dir.filePath("big.jpg"), 2));
    script += QStringLiteral("jpegtopnm '%1' 2>/dev/null | pnmfile\n").arg(dir.filePath("big.jpg"));
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(shell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Checked before indexing: three bitmaps, the SVG and the big JPEG. A lost line would shift
    // the ones after it.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    const QRegularExpression size(QStringLiteral("(\\d+) by (\\d+)"));
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch m = size.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), content.Width() + cases[i].Extra) << cases[i].Name;
        EXPECT_EQ(m.captured(2).toInt(), content.Height() + cases[i].Extra) << cases[i].Name;
    }
    EXPECT_EQ(lines[3], "svg-ok");
    QFile svg(dir.filePath("page.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(svg.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(content.Width() + 1).arg(content.Height() + 1)))
        << text.left(400).toStdString();
    const QRegularExpressionMatch m = size.match(lines[4]);
    ASSERT_TRUE(m.hasMatch()) << lines[4].toStdString();
    EXPECT_EQ(m.captured(1).toInt(), big.Width() + 42);
    // jpegtopnm writes PPM for a colour picture and PGM for a grey one, so this shows that the big
    // page kept its colours.
    EXPECT_TRUE(lines[4].contains("PPM")) << lines[4].toStdString();
    // No temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

// The page painted in bands is the page painted at once, for any band height; the JPEG encoded
// beside the painting shows that picture.
TEST_F(DesignerPictures, BandedPaintingAndItsJpegShowTheWholePage)
{
    Model()->AddTable(Page(), "CUSTOMERS", {40, 40});
    Model()->AddTable(Page(), "ORDERS", {400, 160});
    Comment({120, 420}, 300, 90);
    QImage whole;
    // The picture painted in one go is the reference for both the bands and the JPEG.
    Page()->DrawToBitmap(whole, 100, nullptr, TvDBDRect());
    ASSERT_FALSE(whole.isNull());
    // One row at a time, an odd height, a larger one, and 1 << 20 = 1048576 rows, which is far
    // more than the page has and so leaves a single band.
    for (int band : {1, 7, 256, 1 << 20}) {
        QImage banded;
        std::vector<int> done;
        Page()->DrawToBitmapBands(banded, 100, TvDBDRect(), band, [&](int rows) { done.push_back(rows); });
        EXPECT_TRUE(banded == whole) << "band " << band;
        ASSERT_FALSE(done.empty());
        // The callback gets the number of rows finished so far, so its last value must be the full
        // height. Sorted and without equal neighbours means strictly rising: no band is reported
        // twice or out of order.
        EXPECT_EQ(done.back(), whole.height());
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()) &&
                    std::adjacent_find(done.begin(), done.end()) == done.end());
    }
    QBuffer jpeg;
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    ASSERT_TRUE(vDBDWritePageJpeg(Page(), 100, 95, jpeg));
    const QImage read = QImage::fromData(jpeg.data(), "JPEG").convertToFormat(QImage::Format_RGB32);
    // Data that can't be decoded gives a null image of size 0 by 0, so this stops the test before
    // pixels are compared.
    ASSERT_EQ(read.size(), whole.size());
    double difference = 0;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x) {
            const QRgb a = read.pixel(x, y), b = whole.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // JPEG loses detail, so the pictures can't be compared for equality. The limit is on the mean
    // difference per colour channel: if half the pixels were off by 3 in each channel, the mean
    // would be 1.5 and still pass.
    EXPECT_LT(difference / (3.0 * read.width() * read.height()), 2.0) << "the JPEG is the painted page";
    // A device that takes no bytes fails with its reason.
    QBuffer readOnly;
    // A buffer opened for reading refuses writes, which stands for any device that fails.
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    QString error;
    EXPECT_FALSE(vDBDWritePageJpeg(Page(), 100, 95, readOnly, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Runs the save command with its two questions answered by hooks: first the file name, then
// whether to replace. What is on disk afterwards shows whether the answer was respected.
TEST_F(DesignerPictures, AnExistingFileIsReplacedOnlyOnYes)
{
    QTemporaryDir dir;
    Model()->AddTable(Page(), "CUSTOMERS", {40, 40});
    const QString file = dir.filePath("old.bmp");
    {
        // The inner block closes the file, so its contents are on disk before the command looks at
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    struct TCase {
        bool Yes;
        bool Replaced;
    };
    // No comes first, while the old contents are still there to be kept; Yes then replaces them.
    for (const TCase& c : {TCase{false, false}, TCase{true, true}}) {
        QString asked;
        // The chosen name takes the filter's extension.
        window->OnAskPictureFile = [&](int& filter) {
            filter = 1;
            return dir.filePath("old.png");
        };
        // The hooks refer to locals of this round, so they are set anew in each one.
        window->OnAskReplace = [&](const QString& text) {
            asked = text;
            return c.Yes;
        };
        EXPECT_EQ(window->ExecuteSavePicture(), c.Replaced);
        // The hook returned old.png, yet the question names old.bmp: the extension has to be
        // changed before the command looks for an existing file.
        EXPECT_EQ(asked, QStringLiteral("The file '%1' already exists.\nDo you want replace it?").arg(file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll() == "old contents", !c.Replaced);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("old.png")));
}

// A write that fails on a full file system leaves the old file whole and no temporary file.
TEST_F(DesignerPictures, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString mount = dir.filePath("small");
    QDir().mkpath(mount);
    // Mounting usually needs special rights, so the test is skipped where it fails.
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=16k", "tmpfs", mount}) != 0)
        GTEST_SKIP() << "a small tmpfs can't be mounted here";
    // Unmounts on each way out of the test, failed assertions included. It is declared after the
    // temporary directory and before the last QFile, so on leaving the file is closed first, then
    // the mount goes, and the directory is removed last.
    struct TUnmount {
        QString Path;
        ~TUnmount() { QProcess::execute(QStringLiteral("umount"), {Path}); }
    } unmount{mount};
    const QString file = mount + "/page.bmp";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    QStringList shown;
    window->OnShowError = [&](const QString& text) { shown << text; };
    // Spreads six tables over at least 1500 by 1000 pixels. Even at one bit per pixel that is
    // 187500 bytes, far more than the 16 KB the file system holds.
    for (int i = 0; i < 6; ++i)
        Model()->AddTable(Page(), i % 2 ? "ORDERS" : "CUSTOMERS", {40 + 300 * i, 40 + 200 * i});
    EXPECT_FALSE(window->SavePicture(file, 1));
    EXPECT_EQ(shown.size(), 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old contents");
    // Hidden files are listed too, so a leftover temporary file would show whatever its name.
    EXPECT_EQ(QDir(mount).entryList(QDir::Files | QDir::Hidden), QStringList{"page.bmp"});
}

} // namespace

// The page options dialog: its caption, Reset then Cancel, and OK with and without restyling
// the objects already placed.
namespace {

class DesignerPageOptions : public DesignerCommands {
protected:
    // The runner and the confirm hook live outside the fixture and hold references to a test's
    // locals, so they are cleared before anything else can call them.
    void TearDown() override
    {
        PageOptionsRunner = nullptr;
        TfmVDBDVisualOptions::ConfirmHook() = nullptr;
        DesignerCommands::TearDown();
    }
};

TEST_F(DesignerPageOptions, TheCaptionDropsAmpersandsAndResetThenCancelChangesNothing)
{
    Page()->SetName("A&B");
    // Counts the runner's calls, because the checks inside it would prove nothing if the dialog
    // never came up.
    int runs = 0;
    // Takes the place of the user: it gets the finished dialog, works its controls and returns the
    // dialog's result.
    PageOptionsRunner = [&](TfmVDBDVisualOptions* dialog) {
        ++runs;
        EXPECT_EQ(dialog->windowTitle(), "Diagram Options for Page 'AB'");
        EXPECT_EQ(dialog->chApplyToObjects->text(), "Apply to all existent objects on the page");
        QString asked;
        TfmVDBDVisualOptions::ConfirmHook() = [&](const QString& text) {
            asked = text;
            return true;
        };
        dialog->ResetToDefaults();
        EXPECT_EQ(asked, "Page options will be set to default values as in Environment Options | Visual Database "
                         "Designer. Continue?");
        // The frame shows the defaults: the page's own grid switch is gone from it.
        EXPECT_TRUE(dialog->frmOptions->chShowGrid->isChecked());
        dialog->done(QDialog::Rejected);
        return dialog->result();
    };
    // Values that differ from the defaults, set before the dialog opens. The reset changes what
    // the frame shows, and after Cancel the page must still have the grid off and a width of 23.
    Options()->SetDrawGrid(false);
    Options()->SetGridXSize(23);
    EXPECT_FALSE(window->ShowPageOptions());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Options()->GetDrawGrid());
    EXPECT_EQ(Options()->GetGridXSize(), 23);
}

TEST_F(DesignerPageOptions, OkRestylesPlacedObjectsOnlyWhenAsked)
{
    struct TCase {
        bool ApplyToObjects;
        bool Restyled;
        TColor Colour;
    };
    // The rounds use different colours because the first one leaves its colour in the page's
    // options. In the second round the new table starts out as 0x00FF00, so turning 0xFF0000 can
    // only come from this dialog.
    for (const TCase& c : {TCase{false, false, 0x00FF00}, TCase{true, true, 0xFF0000}}) {
        const TColor colour = c.Colour;
        SCOPED_TRACE(c.ApplyToObjects);
        Page()->Clear();
        TvDBDTable* placed = Model()->AddTable(Page(), "CUSTOMERS", {40, 40});
        ASSERT_NE(placed, nullptr);
        const TColor before = placed->GetBackColor();
        // If the table already had the colour, the check for restyling would say nothing.
        ASSERT_NE(before, colour);
        // The switch is inverted in each round, so OK is seen to store a change whatever value the
        // page started with.
        const bool grid = Options()->GetDrawGrid();
        PageOptionsRunner = [&](TfmVDBDVisualOptions* dialog) {
            dialog->frmOptions->chShowGrid->setChecked(!grid);
            // Changes the options the dialog works on; they are expected on the page only after
            // OK.
            dialog->WorkingOptions()->GetTableAttr()->SetBackgroundColor(colour);
            dialog->chApplyToObjects->setChecked(c.ApplyToObjects);
            dialog->done(QDialog::Accepted);
            return dialog->result();
        };
        EXPECT_TRUE(window->ShowPageOptions());
        EXPECT_EQ(Options()->GetDrawGrid(), !grid);
        EXPECT_EQ(Options()->ObjectAttr(vdbdTable)->GetBackgroundColor(), colour);
        // The page's own options change in both rounds, while the table already placed follows
        // only when the box was checked.
        EXPECT_EQ(placed->GetBackColor() == colour, c.Restyled);
        // A table added later takes the page's look.
        TvDBDTable* later = Model()->AddTable(Page(), "ORDERS", {400, 40});
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(later->GetBackColor(), colour);
    }
}

} // namespace

// Print Current Page, Print All and Preview of the window on a PDF printer.
namespace {

// Asks pdfinfo for the number of pages: from a line such as "Pages:   2" it cuts the six
// characters of the label and reads 2. A tool that fails, takes too long or prints no such line
// gives -1, which matches no expected count.
int PdfPageCountOf(const QString& file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(20000) || info.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

class DesignerPrinting : public DesignerCommands {
protected:
    // The printer is shared beyond this test, so its output file is reset along with the runners;
    // the name would otherwise still point into a temporary directory that is gone.
    void TearDown() override
    {
        PrintOptionsRunner = nullptr;
        PrintPreviewRunner = nullptr;
        SharedPrinter().setOutputFileName(QString());
        DesignerCommands::TearDown();
    }
};

TEST_F(DesignerPrinting, CurrentPageAllPagesAndPreview)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed";
    QTemporaryDir dir;
    QPrinter& printer = SharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Resolution, paper and full-page mode are fixed so that the page counts don't depend on the
    // machine's default printer.
    printer.setResolution(96);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    TvDBDCustomModelPage* first = Page();
    Model()->AddTable(first, "CUSTOMERS", {40, 40});
    first->PrintOptions()->HeaderText = QStringLiteral("First #PAGE");
    // The added page becomes the current one, which is why printing the current page is expected
    // to give "Second 1".
    TvDBDCustomModelPage* second = window->AddPage();
    Model()->AddTable(second, "ORDERS", {40, 40});
    second->PrintOptions()->HeaderText = QStringLiteral("Second #PAGE");
    QStringList buttons;
    QList<bool> layouts;
    // Accepts the options dialog without showing it and records how it was set up. isVisibleTo
    // tells whether the group would appear if the dialog were shown, where isVisible would be
    // false.
    PrintOptionsRunner = [&](TfmBasePrintOptions* d) {
        buttons << d->frmOkCancel->buOK->text();
        layouts << d->gbLayout->isVisibleTo(d);
        return int(QDialog::Accepted);
    };
    struct TCase {
        const char* File;
        bool All;
        int Pages;
        QStringList Headers;
    };
    // #PAGE starts again for each diagram page: printing both gives "First 1" and "Second 1", not
    // "Second 2".
    for (const TCase& c : {TCase{"current.pdf", false, 1, {"Second 1"}}, TCase{"all.pdf", true, 2, {"First 1", "Second 1"}}}) {
        SCOPED_TRACE(c.File);
        const QString file = dir.filePath(c.File);
        printer.setOutputFileName(file);
        EXPECT_TRUE(c.All ? window->PrintAll() : window->PrintCurrentPage());
        EXPECT_EQ(PdfPageCountOf(file), c.Pages);
        const QStringList pages = test::PdfPages(file);
        ASSERT_EQ(pages.size(), c.Headers.size());
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(pages[i].contains(c.Headers[i])) << pages[i].toStdString();
    }
    // One entry for each print command, so the dialog came up exactly once for each. The layout
    // group is offered for a single page and hidden when printing them all.
    EXPECT_EQ(buttons, QStringList({"Print...", "Print..."}));
    EXPECT_EQ(layouts, QList<bool>({true, false}));
    int previews = 0;
    PrintPreviewRunner = [&](TfPrintPreview* preview) {
        ++previews;
        // Printing all pages must leave the current page as it was, since the preview still gets
        // the second one.
        EXPECT_EQ(preview->Page, second);
        return 2;
    };
    window->PrintPreview();
    EXPECT_EQ(previews, 1);
}

} // namespace

namespace {

// A create tool gives the model its adder and the canvas its create mode; Select takes both back.
TEST_F(DesignerCommands, CreateToolsSetTheAdderAndTheCanvasMode)
{
    window->show();
    struct TCase {
        const char* Tool;
        TvDBDWindowMode Mode;
    };
    // Table, view and procedure share one canvas mode, so the mode alone doesn't tell them apart;
    // the checked tool is tested as well.
    for (const TCase& c : {TCase{"bbCreateTable", wmAddObject}, TCase{"bbCreateView", wmAddObject},
                           TCase{"bbCreateProcedure", wmAddObject}, TCase{"bbCreateComment", wmAddComment},
                           TCase{"bbCreateRelation", wmAddRelation}, TCase{"bbCreateVirtualRelation", wmAddVirtualRelation}}) {
        SCOPED_TRACE(c.Tool);
        window->ToggleAction(c.Tool)->trigger();
        EXPECT_NE(Model()->Adder(), nullptr);
        EXPECT_EQ(window->Canvas()->Mode(), c.Mode);
        EXPECT_TRUE(window->ToggleAction(c.Tool)->isChecked());
        EXPECT_FALSE(window->ToggleAction("bbSelect")->isChecked());
        // Going back to Select drops the adder and the mode, so the next tool starts from an idle
        // canvas.
        window->ToggleAction("bbSelect")->trigger();
        EXPECT_EQ(Model()->Adder(), nullptr);
        EXPECT_EQ(window->Canvas()->Mode(), wmIdle);
        EXPECT_TRUE(window->ToggleAction("bbSelect")->isChecked());
    }
    // One tool after another replaces the adder.
    window->ToggleAction("bbCreateTable")->trigger();
    // Select isn't used in between, so the second tool finds the first one's adder still set. The
    // mode must be that of the second tool.
    window->ToggleAction("bbCreateComment")->trigger();
    EXPECT_TRUE(window->AdderReplaced);
    EXPECT_EQ(window->Canvas()->Mode(), wmAddComment);
}

} // namespace
