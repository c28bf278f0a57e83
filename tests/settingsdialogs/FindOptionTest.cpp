/*
 * Checks the option search from its index up to the windows that use it. A small dialog with known
 * controls, and the real environment and visual options, are turned into finders by IndexForm;
 * SearchOptions matches a query against them and FoundOptionOf turns a match into the place to go
 * to. The first tests call these functions directly, the later ones drive the frame and the
 * stand-alone window. There Search() is called at once instead of waiting for the timer, and hooks
 * or a runner record where a found option would be opened.
 */
#include "settingsdialogs/FindOptionFm.h"

#include "metamodel/servers/ServerKind.h"
#include "settingsdialogs/FindOptionF.h"
#include "settingsdialogs/IBOptionsF.h"
#include "settingsdialogs/AppearFm.h"
#include "settingsdialogs/VisualOptsF.h"
#include "shell/BaseFm.h"
#include "shell/dialogs/DialogTreeF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "tests/settingsdialogs/OptionsDialogFixture.h"
#include "widgets/core/Actions.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// The parent must already have a layout, as the box is added to it without a check. This holds for
// Group and Label too.
QCheckBox* Check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    parent->layout()->addWidget(box);
    return box;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    // A layout constructed with a widget installs itself there, so the new box can at once be the
    // parent of further Check and Label calls.
    new QVBoxLayout(box);
    parent->layout()->addWidget(box);
    return box;
}

// The buddy is the label's focus control. Left null, the label stands for itself and is indexed
// only inside a group box and only when labels are asked for.
QLabel* Label(QWidget* parent, const char* name, const char* caption, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    parent->layout()->addWidget(label);
    return label;
}

// A small category dialog: every rule of the index has a control here.
class TfmGridDialog : public TfmDialogTree {
public:
    // Nearly every caption contains "grid", so one query shows for each control whether its rule
    // lets it into the index.
    TfmGridDialog()
    {
        setWindowTitle(QStringLiteral("Grid Dialog"));
        TTabSheet* general = AddPage(QStringLiteral("tsGeneral"), QStringLiteral("&General"), 10);
        new QVBoxLayout(general);
        Check(general, "chShowGrid", "Show &grid");
        // The blanks around the caption and the mark in "&Both" are there to be removed: the tests
        // expect "Grid lines" and "Both grid lines". "None" has no "grid" in it and must not be
        // found through the group's caption.
        auto* radio = new TcxRadioGroup(general, QStringLiteral("rgGridLines"), QStringLiteral(" Grid lines "));
        radio->SetItems({QStringLiteral("&Both grid lines"), QStringLiteral("Horizontal grid lines"), QStringLiteral("None")});
        general->layout()->addWidget(radio);
        QGroupBox* limits = Group(general, "gbLimits", " Grid limits ");
        Label(limits, "laGridRows", "Grid rows");
        // A line edit has no caption of its own; it is found by the label made after it, which
        // needs the edit as its buddy.
        auto* edit = new QLineEdit(limits);
        edit->setObjectName(QStringLiteral("edGridWidth"));
        limits->layout()->addWidget(edit);
        Label(limits, "laGridWidth", "Grid width", edit);
        // "Grid colour" is built just like "Grid rows", a label without buddy in a group box, yet
        // no query may find it. The object name of the box is the difference.
        QGroupBox* colours = Group(general, "gbQBColors", " Colours ");
        Label(colours, "laGridColour", "Grid colour");
        // Without a group box or a buddy this label stays out of the index.
        Label(general, "laLooseGrid", "Loose grid label");
        // A button directly on a page is not indexed, while the one inside the frame further down
        // is.
        auto* button = new QPushButton(QStringLiteral("Grid button"), general);
        button->setObjectName(QStringLiteral("buGrid"));
        general->layout()->addWidget(button);
        // The page control inside a page: "Nested grid" lies on its second page, so a match must
        // carry the nested index 1 beside the outer page.
        auto* inner = new TPageControl(general, QStringLiteral("pcInner"));
        general->layout()->addWidget(inner);
        inner->AddPage(QStringLiteral("tsFirst"), QStringLiteral("First"));
        TTabSheet* second = inner->AddPage(QStringLiteral("tsSecond"), QStringLiteral("Se&cond"));
        new QVBoxLayout(second);
        Check(second, "chNestedGrid", "Nested grid");
        QCheckBox* hiddenBox = Check(general, "chHiddenGrid", "Hidden grid");
        // An explicit hide() is what isHidden() reports. The other controls of a dialog not yet
        // shown are invisible too, but not hidden in this sense.
        hiddenBox->hide();

        TTabSheet* projects = AddPage(QStringLiteral("tsProjects"), QStringLiteral("Projects"), 20);
        // Only the tab is hidden here; the check box on the page is not, so the page's state must
        // keep it out.
        projects->SetTabVisible(false);
        new QVBoxLayout(projects);
        Check(projects, "chProjectGrid", "Project grid");

        TTabSheet* framed = AddPage(QStringLiteral("tsFramed"), QStringLiteral("Framed"), 30);
        new QVBoxLayout(framed);
        auto* frame = new TBaseFrame(framed);
        frame->setObjectName(QStringLiteral("frmGrid"));
        new QVBoxLayout(frame);
        framed->layout()->addWidget(frame);
        Check(frame, "chFrameGrid", "Frame grid");
        auto* frameButton = new QPushButton(QStringLiteral("Frame grid button"), frame);
        frameButton->setObjectName(QStringLiteral("buFrameGrid"));
        frame->layout()->addWidget(frameButton);
        Label(frame, "laFrameGrid", "Frame grid label");
    }
    // Gives the dialog the page tsFindOption, on which the embedded frame is tested.
    bool HasFindOptionPage() const override { return true; }
};

// A match flattened into plain values, so that rows can be kept after the finders they came from
// are gone.
struct TIndexed {
    QString Text;
    QString Control;
    int Page;
    QString Category;
    QString Group;
    int Item;
};

// The finders live only in this call and the matches point to them, hence the copying into rows.
// With labels false, labels without a focus control are left out.
QList<TIndexed> Indexed(QWidget* form, bool labels, const QString& query)
{
    TOptionFinders finders;
    IndexForm(form, okOwnForm, labels, finders);
    QList<TIndexed> rows;
    for (const TOptionMatch& match : SearchOptions({&finders}, query))
        rows.append({match.Text, FoundOptionOf(match).ControlName, match.Finder->PageIndex, match.Finder->Category,
                     match.Finder->Group, match.ItemIndex});
    return rows;
}

QStringList Texts(const QList<TIndexed>& rows)
{
    QStringList texts;
    for (const TIndexed& row : rows)
        texts << row.Text;
    return texts;
}

// Has two dialogs to search: the environment options in Dialog, from the base fixture, and the
// small Grid.
class FindOption : public test::OptionsDialog {
protected:
    void SetUp() override
    {
        test::OptionsDialog::SetUp();
        InstallFindOption();
        InstallVisualOptions();
        Grid.reset(CreateForm<TfmGridDialog>());
    }
    void TearDown() override
    {
        // Grid goes before the installations it was created under are removed.
        Grid.reset();
        RemoveVisualOptions();
        RemoveFindOption();
        test::OptionsDialog::TearDown();
    }
    std::unique_ptr<TfmGridDialog> Grid;
};

// What the index holds, by query: radio items one row each with the group's caption, the
// labels of group boxes and the labels with a focus control, frames with their buttons;
// never hidden pages or controls, palette labels, the group's own caption.
TEST_F(FindOption, TheIndexFollowsTheSearchRules)
{
    struct TCase {
        const char* Query;
        bool Labels;
        QStringList Expected;
    };
    // "grid" gives eight rows with labels and seven without: "Grid rows" drops out, while "Grid
    // width" stays because it stands for its edit. The query is trimmed and its case ignored, and
    // a blank one finds nothing instead of everything.
    const TCase cases[] = {
        {"grid", true,
         {"Show grid", "Both grid lines", "Horizontal grid lines", "Grid rows", "Grid width", "Nested grid",
          "Frame grid", "Frame grid button"}},
        {"grid", false,
         {"Show grid", "Both grid lines", "Horizontal grid lines", "Grid width", "Nested grid", "Frame grid",
          "Frame grid button"}},
        {"  GRID LINES ", true, {"Both grid lines", "Horizontal grid lines"}},
        {"", true, {}},
        {"   ", true, {}},
        {"colour", true, {}},
        {"project", true, {}},
        {"hidden", true, {}},
        {"limits", true, {}},
    };
    // In page order, each page's controls in their order.
    for (const TCase& c : cases) {
        const QStringList expected = c.Expected;
        const QStringList found = Texts(Indexed(Grid.get(), c.Labels, QString::fromLatin1(c.Query)));
        // Joined into one string, so the texts, their number and their order are compared at once.
        EXPECT_EQ(found.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString())
            << c.Query << (c.Labels ? " with labels" : "");
    }
}

// A single mark is dropped and a doubled one becomes a plain "&". In "&&&Both" the first two give
// "&" and the third is dropped, which leaves "&Both". A mark at the very end is dropped as well.
TEST(FindOptionTexts, AcceleratorMarksAreDropped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"&General", "General"}, {"S&how grid", "Show grid"}, {"Color && Formats", "Color & Formats"},
        {"Grid&", "Grid"},       {"", ""},                   {"&&&Both", "&Both"},
    };
    for (const auto& [text, stripped] : cases)
        EXPECT_EQ(StripAccelerators(QString::fromUtf8(text)), QString::fromUtf8(stripped)) << text;
}

TEST_F(FindOption, AMatchKnowsItsPlace)
{
    const QList<TIndexed> rows = Indexed(Grid.get(), true, QStringLiteral("grid"));
    // A missing text is reported but does not stop the test; the comparisons then run on an empty
    // row.
    auto row = [&rows](const char* text) {
        for (const TIndexed& r : rows)
            if (r.Text == QLatin1String(text))
                return r;
        ADD_FAILURE() << text;
        return TIndexed{};
    };
    // Looked up by name, so the test does not rely on where the page stands among the dialog's
    // pages.
    const int general = Grid->pcPages->IndexOfPage(Grid->pcPages->PageByName(QStringLiteral("tsGeneral")));
    EXPECT_EQ(row("Horizontal grid lines").Control, "rgGridLines");
    // Items count from 0: "Both grid lines" is 0, "Horizontal grid lines" is 1. Controls that are
    // not radio groups have -1, as "Show grid" below.
    EXPECT_EQ(row("Horizontal grid lines").Item, 1);
    EXPECT_EQ(row("Horizontal grid lines").Group, "Grid lines");
    EXPECT_EQ(row("Horizontal grid lines").Category, "General");
    EXPECT_EQ(row("Horizontal grid lines").Page, general);
    EXPECT_EQ(row("Grid width").Control, "edGridWidth") << "a label shows its focus control";
    EXPECT_EQ(row("Grid width").Group, "Grid limits");
    // The innermost page comes first, and the mark in "Se&cond" is gone.
    EXPECT_EQ(row("Nested grid").Category, "Second, General");
    EXPECT_EQ(row("Show grid").Item, -1);

    // Indexed directly this time, because FoundOptionOf needs live matches and the nested page and
    // frame names are not part of TIndexed.
    TOptionFinders finders;
    IndexForm(Grid.get(), okOwnForm, true, finders);
    const QList<TOptionMatch> nested = SearchOptions({&finders}, QStringLiteral("nested"));
    ASSERT_EQ(nested.size(), 1);
    const TFoundOption option = FoundOptionOf(nested.first());
    EXPECT_EQ(option.NestedPageControlName, "pcInner");
    EXPECT_EQ(option.NestedPageIndex, 1);
    const QList<TOptionMatch> framed = SearchOptions({&finders}, QStringLiteral("frame grid"));
    // The check box and the button. The label "Frame grid label" is the third caption with these
    // words and must not be counted.
    ASSERT_EQ(framed.size(), 2);
    EXPECT_EQ(FoundOptionOf(framed.first()).FrameName, "frmGrid");
}

// The environment options dialog: labels of group boxes found, every finder on a shown page.
TEST_F(FindOption, TheEnvironmentOptionsAreIndexedOnShownPagesOnly)
{
    TOptionFinders finders;
    IndexForm(Dialog.get(), okEnvironment, true, finders);
    // A lower bound, so that the loop below cannot pass over an empty or nearly empty index.
    ASSERT_GT(finders.size(), 50);
    for (const TOptionFinder& finder : finders) {
        TTabSheet* page = Dialog->pcPages->Page(finder.PageIndex);
        ASSERT_NE(page, nullptr) << finder.ControlName.toStdString();
        EXPECT_TRUE(page->TabVisible()) << finder.ControlName.toStdString();
        // The search page must not find its own controls.
        EXPECT_NE(page, Dialog->tsFindOption);
        QWidget* control = Dialog->findChild<QWidget*>(finder.ControlName);
        ASSERT_NE(control, nullptr) << finder.ControlName.toStdString();
        // isHidden() and not isVisible(), which would be false for each control while the dialog
        // itself is not shown.
        EXPECT_FALSE(control->isHidden()) << finder.ControlName.toStdString();
    }
    bool number = false;
    // The query matches parts of texts, so the group and the whole text pick out the one label
    // meant. It has to lead to its edit and not to itself.
    for (const TOptionMatch& match : SearchOptions({&finders}, QStringLiteral("number")))
        if (match.Finder->Group == QLatin1String("Windows restrictions") && match.Text == QLatin1String("Number")) {
            number = true;
            EXPECT_EQ(FoundOptionOf(match).ControlName, "edOpenNumber");
        }
    EXPECT_TRUE(number);
}

// The frame on a category dialog's page: the timer starts once, its end fills the list with
// kind, category and group, and clearing the query empties it again.
TEST_F(FindOption, TheEmbeddedFrameSearchesItsDialog)
{
    Grid->SelectPage(Grid->tsFindOption);
    auto* frame = qobject_cast<TFindOptionFrame*>(CurrentFindOptionFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), Grid->tsFindOption);
    EXPECT_FALSE(frame->aFind->isEnabled());
    EXPECT_FALSE(Grid->frmOkCancel->buOK->isDefault()) << "Enter reaches the search";
    // Typing only starts the timer of 1000 ms; the list stays empty until a search has run.
    frame->edOption->setText(QStringLiteral("gri"));
    ASSERT_TRUE(frame->SearchTimer()->isActive());
    EXPECT_EQ(frame->SearchTimer()->interval(), 1000);
    EXPECT_EQ(frame->tlAvailableOptions->Count(), 0) << "nothing before the timer ends";
    frame->edOption->setText(QStringLiteral("grid lines"));
    // Stands for the end of the timer. The rows must belong to the text typed last, "grid lines",
    // and no longer to "gri".
    frame->Search();
    ASSERT_EQ(frame->tlAvailableOptions->Count(), 2);
    TcxTreeListNode* first = frame->tlAvailableOptions->Items(0);
    EXPECT_EQ(first->Texts(0), "Both grid lines");
    // For a dialog that searches itself this column holds its window title; the stand-alone window
    // shows a fixed kind such as "Environment option".
    EXPECT_EQ(first->Texts(1), "Grid Dialog");
    EXPECT_EQ(first->Texts(2), "General");
    EXPECT_EQ(first->Texts(3), "Grid lines");
    EXPECT_TRUE(frame->aFind->isEnabled());
    // Row 1 of the list is "Horizontal grid lines", which is also item 1 of its radio group.
    frame->tlAvailableOptions->Items(1)->SetFocused(true);
    EXPECT_EQ(frame->CurrentOption().ItemIndex, 1);
    ASSERT_TRUE(frame->ShowOption());
    EXPECT_EQ(Grid->pcPages->ActivePage()->objectName(), "tsGeneral");
    // ShowOption activates the page and leaves the control and its item pending in the dialog,
    // where they can be read here.
    EXPECT_EQ(Grid->PendingControl.data(), Grid->findChild<QWidget*>(QStringLiteral("rgGridLines")));
    EXPECT_EQ(Grid->PendingItemIndex, 1);

    // Clearing the text does not by itself run the search, so it is called again. Without rows
    // there is no current option and the action is disabled.
    frame->edOption->clear();
    frame->Search();
    EXPECT_EQ(frame->tlAvailableOptions->Count(), 0);
    EXPECT_FALSE(frame->aFind->isEnabled());
    EXPECT_FALSE(frame->HasCurrentOption());
}

// The stand-alone window: the environment and visual options are indexed through their
// creators, and a found environment option goes through the class factory's runner.
TEST_F(FindOption, TheWindowOpensAFoundOptionThroughTheRunner)
{
    QString ran;
    TFoundOption found;
    // Keeps the class of the dialog and the option it is given, and reports success without
    // showing the dialog.
    SetFoundOptionRunner([&](QObject* dialog, const TFoundOption& option, const QString&) {
        ran = dialog ? QString::fromLatin1(dialog->metaObject()->className()) : QString();
        found = option;
        return true;
    });
    std::unique_ptr<TfmFindOption> window(CreateForm<TfmFindOption>());
    TFindOptionFrame* frame = window->frmFindOption;
    EXPECT_TRUE(frame->IsStandalone());
    EXPECT_GT(frame->Finders(okEnvironment).size(), 50);
    EXPECT_GT(frame->Finders(okVisual).size(), 20);
    // The frame's bottom panel is hidden here, and the window has an aFind of its own that is
    // tested in its place.
    EXPECT_TRUE(frame->paBottom->isHidden());
    frame->edOption->setText(QStringLiteral("splash screen"));
    frame->Search();
    ASSERT_GT(frame->Matches().size(), 0);
    EXPECT_EQ(frame->tlAvailableOptions->Items(0)->Texts(1), "Environment option");
    EXPECT_TRUE(window->aFind->isEnabled());
    window->aFind->Execute();
    // The meta object's class name includes the namespace.
    EXPECT_EQ(ran, "harlock::TfmIBOptions");
    EXPECT_EQ(found.ControlName, frame->CurrentOption().ControlName);
    EXPECT_GE(found.PageIndex, 0);
    // The runner refers to local variables of this test, so it is removed before they go.
    SetFoundOptionRunner(nullptr);
}

// A visual option found in the window opens the visual options at its page and control.
TEST_F(FindOption, AVisualOptionOpensTheVisualOptionsAtItsControl)
{
    TFoundOption shown;
    // Takes the place of opening the visual options; the option kept in shown is applied to a new
    // dialog below.
    FindOptionHooks().ShowVisualOption = [&shown](const TFoundOption& option) {
        shown = option;
        return true;
    };
    std::unique_ptr<TfmFindOption> window(CreateForm<TfmFindOption>());
    TFindOptionFrame* frame = window->frmFindOption;
    frame->edOption->setText(QStringLiteral("drags a splitter"));
    frame->Search();
    // Checked before the rows are read: exactly one caption may contain these words.
    ASSERT_EQ(frame->Matches().size(), 1);
    EXPECT_EQ(frame->tlAvailableOptions->Items(0)->Texts(1), "Visual option");
    EXPECT_EQ(frame->tlAvailableOptions->Items(0)->Texts(2), "Splitters");
    ASSERT_TRUE(frame->ShowOption());
    EXPECT_EQ(shown.ControlName, "chDragHotZone");
    std::unique_ptr<TfmVisualOpts> visual(CreateForm<TfmVisualOpts>());
    // The recorded page and control name alone must be enough to reach the control. It lies in the
    // embedded frmAppear, so the active page is read from that frame's own page control.
    visual->GoToControl(shown.PageIndex, shown.ControlName);
    EXPECT_EQ(visual->frmAppear->pcOptions->ActivePage()->objectName(), "tsSplitters");
    EXPECT_EQ(visual->PendingControl.data(), visual->frmAppear->chDragHotZone);
}

} // namespace
