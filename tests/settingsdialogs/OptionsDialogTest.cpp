/*
 * Drives the options dialog through a fixture and checks what reaches three places: the controls,
 * the dialog's working copy and the settings object behind GetAppSettings(). LoadControls fills
 * the controls from the working copy and SaveControls writes them back to it, while ApplyClick and
 * accept carry the result on to the settings object and reject drops it. Table-driven tests reuse
 * one dialog for all their cases, so they reload the controls before an edit and values applied by
 * an earlier case stay in the working copy. Tests that register a creator, a hook or a signal
 * handler undo that before they end, because those outlive the dialog.
 */
#include "settingsdialogs/IBOptionsF.h"

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/BaseOptions.h"
#include "settings/EnvOptions.h"
#include "settings/GlobalShortcuts.h"
#include "settings/GridOptions.h"
#include "settings/IBOptions.h"
#include "settings/SettingsNotifier.h"
#include "settings/ToolGroupOptions.h"
#include "settingsdialogs/OptionsControls.h"
#include "shell/BaseF.h"
#include "shell/BaseMainF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/settingsdialogs/OptionsDialogFixture.h"
#include "foundation/util/ShortCuts.h"
#include "widgets/core/Actions.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

using test::OptionsDialog;

// The category tree: the landed pages in tag order, the option search page last.
TEST_F(OptionsDialog, TheCategoryTreeListsThePagesInTagOrder)
{
    // Texts(0) of the top-level nodes only; pages below "DB Explorer", "Object Editors" and "Grid"
    // are read from their parent nodes further down.
    QStringList top;
    for (int i = 0; i < Dialog->tlCategories->Count(); ++i)
        top << Dialog->tlCategories->Items(i)->Texts(0);
    // Joining the captions checks names, order and number in one comparison. The fixed indices
    // used below rest on this order: 3 is "DB Explorer", 5 is "Object Editors" and 7 is "Grid".
    EXPECT_EQ(top.join(QLatin1Char(',')).toStdString(), "Preferences,Confirmations,Windows,DB Explorer,Tools,Object Editors,Fonts,Grid,Localization,Global Shortcuts,Find Option");
    EXPECT_EQ(Dialog->windowTitle(), "Environment Options");
    TcxTreeListNode* explorer = Dialog->tlCategories->Items(3);
    // An assertion rather than an expectation, since the next lines index both children and must
    // not run on a shorter list.
    ASSERT_EQ(explorer->Count(), 2);
    EXPECT_EQ(explorer->Items(0)->Texts(0), "Search");
    EXPECT_EQ(explorer->Items(1)->Texts(0), "SQL Assistant");
    // The group must be a direct child of the page: parentWidget() gives the immediate parent, so
    // an extra panel in between would fail here.
    EXPECT_EQ(Dialog->rgTablesDetails->parentWidget(), Dialog->tsSQLAssistant);
    TcxTreeListNode* grid = Dialog->tlCategories->Items(7);
    QStringList gridPages;
    for (int i = 0; i < grid->Count(); ++i)
        gridPages << grid->Items(i)->Texts(0);
    EXPECT_EQ(gridPages.join(QLatin1Char(',')).toStdString(),
              "Data Options,Print Data,Color & Formats,Advanced,Column Options");
    TcxTreeListNode* editors = Dialog->tlCategories->Items(5);
    ASSERT_EQ(editors->Count(), 2);
    EXPECT_EQ(editors->Items(0)->Texts(0), "Table Editor");
    EXPECT_EQ(editors->Items(1)->Texts(0), "Visual Mode Editors");
    EXPECT_TRUE(Control<QCheckBox>("chEncPasswords")->isHidden());
    for (const char* hidden : {"chOpenFieldsTab", "chShowObjExplorer", "chDoNotRecCount", "cbWordWrapDesc",
                               "chFillNotNull", "chOLIgnoreCase", "chPreCompile", "chShowSPParams"})
        EXPECT_TRUE(Control<QCheckBox>(hidden)->isHidden()) << hidden;
    // For a child widget isHidden() reports that the widget itself was hidden, so a control on a
    // page that is not in front does not count as hidden. A check with isVisible() could not tell
    // the two apart.
    EXPECT_FALSE(Dialog->chSuccess->isHidden());
    EXPECT_TRUE(Dialog->chObjectExit->isHidden());
}

// Cancel after editing every page leaves the store and the settings object as they were.
TEST_F(OptionsDialog, CancelAfterEditingEveryPageChangesNothing)
{
    // Two snapshots are needed: the text of the store shows whether something was written, the
    // published values show whether the object in memory was touched without a write.
    const QString before = Store();
    const QStringList values = test::PublishedValues(GetAppSettings());
    EditEveryControl();
    Dialog->reject();
    EXPECT_EQ(Store().toStdString(), before.toStdString());
    // The difference is compared as text, so a failure prints the properties that moved instead of
    // two long lists.
    EXPECT_EQ(test::DiffLines(test::PublishedValues(GetAppSettings()), values), "");
}

// OK writes exactly the options whose controls changed.
TEST_F(OptionsDialog, OkStoresExactlyTheChangedOptions)
{
    // The store is compared line by line, so the test needs no knowledge of which section an
    // option is written to.
    const QStringList before = Store().split(QLatin1Char('\n'));
    // Toggled instead of set to a fixed state, which makes the edit a real change whatever the box
    // showed before.
    Dialog->chDisableMultiInsts->setChecked(!Dialog->chDisableMultiInsts->isChecked());
    Dialog->chExit->setChecked(false);
    Dialog->edOpenNumber->setValue(17);
    Dialog->accept();
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    // Collects the lines that were not there before and keeps the part left of the first equals
    // sign, so a line such as "EditorsCount=17" would add "EditorsCount". An option that was
    // rewritten with the same value leaves its line equal and does not show up.
    QStringList changed;
    for (const QString& line : Store().split(QLatin1Char('\n')))
        if (!before.contains(line))
            changed << line.section(QLatin1Char('='), 0, 0).trimmed();
    // Sorted so that the expected text does not depend on the order of sections and keys in the
    // store.
    changed.sort();
    EXPECT_EQ(changed.join(QLatin1Char(',')).toStdString(), "AppExit,EditorsCount,MultiInstances");
    // The box is the inverse of the option: it went from clear to ticked, so MultiInstances went
    // from true to false.
    EXPECT_FALSE(GetAppSettings()->GetEnvPreferences()->MultiInstances);
    EXPECT_FALSE(GetAppSettings()->GetConfirmations()->AppExit);
    EXPECT_EQ(GetAppSettings()->GetWindows()->EditorsCount, 17);
}

// Font sizes: typed text is kept within the list's range, saved text that is no size gives 8.
TEST_F(OptionsDialog, FontSizesKeepToTheirRange)
{
    // The column largest also picks the combo: 18 stands for the system font box and 24 for the
    // grid font box. The column shown is the edit text right after typing, stored is the value
    // after Apply.
    struct Case {
        const char* typed;
        int largest;
        const char* shown;
        int stored;
    };
    // The correction has two stages. "30", "0" and "-4" are replaced in the edit at once by the
    // nearest end of the range, while "5", "abc" and the empty text stay visible and become 8 only
    // when stored. "19" passes in the grid box although it is above the other box's 18, which
    // shows that the two upper limits are separate.
    const std::vector<Case> cases = {
        {"30", 18, "18", 18}, {"0", 18, "8", 8},   {"-4", 18, "8", 8},   {"abc", 18, "abc", 8},
        {"12", 18, "12", 12}, {"5", 18, "5", 8},   {"30", 24, "24", 24}, {"19", 24, "19", 19},
        {"", 18, "", 8},
    };
    TAppFonts* fonts = GetAppSettings()->GetFonts();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + std::to_string(c.largest));
        // Reloading replaces the text the previous case left in the edit, so each case starts from
        // a stored size.
        Dialog->LoadControls();
        QComboBox* box = c.largest == 18 ? Dialog->cbFontSize : Dialog->cbGridFontSize;
        box->setEditText(QString::fromLatin1(c.typed));
        EXPECT_EQ(box->currentText().toStdString(), c.shown);
        // Apply does the second stage, turning the text into a number; the assertion stops the
        // test if it is refused, as the sizes read next would then be old ones.
        ASSERT_TRUE(Dialog->ApplyClick());
        EXPECT_EQ(c.largest == 18 ? fonts->SysFontSize : fonts->GridFontSize, c.stored);
    }
}

// A stored font that is not installed keeps its name unless another font is chosen.
TEST_F(OptionsDialog, AnUninstalledFontKeepsItsName)
{
    // Written to the working copy directly because the font combo offers installed families and
    // could not be set to this name.
    Dialog->WorkingCopy()->GetFonts()->SysFontName = "No Such Font Family";
    Dialog->LoadControls();
    // Saves with the combo untouched. Writing back whatever font the combo happens to show would
    // replace the stored name here.
    Dialog->SaveControls();
    EXPECT_EQ(Dialog->WorkingCopy()->GetFonts()->SysFontName, "No Such Font Family");
    Dialog->cbFonts->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
    Dialog->SaveControls();
    // Compared with the family the combo reports and not with the literal above, so the
    // expectation follows what the combo really settled on. The option holds UTF-8 bytes, hence
    // the conversion.
    EXPECT_EQ(Dialog->WorkingCopy()->GetFonts()->SysFontName, Dialog->cbFonts->currentFont().family().toUtf8());
}

// The print-data boxes: ticked parts are saved and restored, the options keep the others.
TEST_F(OptionsDialog, PrintDataBoxesStoreTheSkippedParts)
{
    TBaseReportOptions* reports = Dialog->WorkingCopy()->GetReports();
    ASSERT_EQ(Dialog->PrintDataBoxes.size(), 15);
    // The option lists the parts that are not saved, so it is the inverse of the boxes: pdoCards
    // clears box 1, pdoReportTitle clears box 15, and box 2 stays ticked because its part is not
    // in the set.
    reports->DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts(TBaseReportOptions::pdoCards |
                                                                        TBaseReportOptions::pdoReportTitle);
    Dialog->LoadControls();
    EXPECT_FALSE(Control<QCheckBox>("chPrintData1")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("chPrintData2")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("chPrintData15")->isChecked());
    EXPECT_EQ(Control<QCheckBox>("chPrintData14")->text(), "Page settings");
    // Clearing box 14 adds pdoPrinterPage to the skipped parts and ticking box 1 removes pdoCards.
    // Box 15 is left alone, so pdoReportTitle must survive, and the set ends as those two flags.
    Control<QCheckBox>("chPrintData14")->setChecked(false);
    Control<QCheckBox>("chPrintData1")->setChecked(true);
    Dialog->SaveControls();
    EXPECT_EQ(reports->DontSavePrintDataOpts,
              TBaseReportOptions::TPrintDataParts(TBaseReportOptions::pdoPrinterPage |
                                                  TBaseReportOptions::pdoReportTitle));
}

// One connection for all data views runs no query asynchronously.
TEST_F(OptionsDialog, SeparateConnectionsGoWithAsynchronousExecution)
{
    // The cases write the working copy and read the outcome here, in the settings object, so they
    // cover loading, the rule between the boxes, saving and Apply together.
    TBaseGridOptions* stored = GetAppSettings()->GetGrid();
    // The fields shared and async are the values loaded before the edit; savedShared and
    // savedAsync are what Apply must store.
    struct Case {
        const char* what;
        bool shared;
        bool async;
        std::function<void()> edit;
        bool savedShared;
        bool savedAsync;
    };
    // The box chSharedConnection asks for separate connections, so it shows the inverse of
    // SharedConnection. In the first case shared is false, the box starts ticked, the click clears
    // it and the pair is saved as true and false. In the third case nothing is clicked: the
    // asynchronous box is shown clear and disabled, yet the loaded true is saved unchanged.
    const std::vector<Case> cases = {
        {"clearing separate connections clears the asynchronous box", false, true,
         [&] { Dialog->chSharedConnection->click(); }, true, false},
        {"ticking it ticks the asynchronous box", true, false, [&] { Dialog->chSharedConnection->click(); }, false,
         true},
        {"left shared, the stored value passes through", true, true, [] {}, true, true},
        {"separate, the box as set", false, true, [&] { Dialog->chAsyncExecution->setChecked(false); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog->WorkingCopy()->GetGrid()->SharedConnection = c.shared;
        Dialog->WorkingCopy()->GetGrid()->AsyncQueryExecution = c.async;
        Dialog->LoadControls();
        EXPECT_EQ(Dialog->chSharedConnection->isChecked(), !c.shared);
        EXPECT_EQ(Dialog->chAsyncExecution->isEnabled(), !c.shared);
        // A shared connection displays the box as clear even when the loaded option is true; the
        // option itself is not altered by loading.
        EXPECT_EQ(Dialog->chAsyncExecution->isChecked(), c.async && !c.shared);
        c.edit();
        // Enabling depends on the connection box alone: in the last case the asynchronous box was
        // cleared by hand and still stays enabled.
        EXPECT_EQ(Dialog->chAsyncExecution->isEnabled(), !c.savedShared);
        ASSERT_TRUE(Dialog->ApplyClick());
        EXPECT_EQ(stored->SharedConnection, c.savedShared);
        EXPECT_EQ(stored->AsyncQueryExecution, c.savedAsync);
    }
}

// How control states convert to option values.
TEST_F(OptionsDialog, ControlsConvertToTheirOptions)
{
    TIBAppSettings* s = GetAppSettings();
    // The cast is unchecked, so it relies on the tools object of these settings being a
    // TIBToolOptions. Taking the settings as an argument lets the lambda serve the working copy in
    // the cases below.
    auto editorsOf = [](TBaseAppSettings* settings) {
        return static_cast<TIBToolOptions*>(settings->GetTools())->GetObjEditors();
    };
    // The edit function runs on freshly loaded controls, and holds is asked after Apply, so it
    // reads the settings object and not the working copy.
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> holds;
    };
    // The cases run in this order on one dialog, and reloading takes the values from the working
    // copy, not the defaults. A new case should therefore set up each value it depends on, as the
    // cases with several steps do.
    const std::vector<Case> cases = {
        {"ticked Disable multiple instances", [&] { Dialog->chDisableMultiInsts->setChecked(true); },
         [&] { return !s->GetEnvPreferences()->MultiInstances; }},
        {"cleared Disable multiple instances", [&] { Dialog->chDisableMultiInsts->setChecked(false); },
         [&] { return s->GetEnvPreferences()->MultiInstances; }},
        {"ticked Don't search in collapsed nodes", [&] { Dialog->chNotSearchInCollapsed->setChecked(true); },
         [&] { return !s->GetDBExplorer()->SearchInCollapsedNodes; }},
        {"commit alone", [&] {
             // Both boxes are set because the option is a set of flags built from the pair;
             // leaving the rollback box as loaded could add its flag and break the exact
             // comparison.
             Dialog->chTranCommit->setChecked(true);
             Dialog->chTranRollback->setChecked(false);
         },
         [&] { return s->GetConfirmations()->TranConfirmations == TBaseConfirmations::etcTranCommit; }},
        {"neither transaction box", [&] {
             // With both boxes clear the set must be empty, which the default-constructed
             // TTranConfirmations stands for.
             Dialog->chTranCommit->setChecked(false);
             Dialog->chTranRollback->setChecked(false);
         },
         [&] { return s->GetConfirmations()->TranConfirmations == TBaseConfirmations::TTranConfirmations(); }},
        {"floating windows change the new style only", [&] { Dialog->rgEnvStyle->SetItemIndex(1); },
         [&] { return !s->GetWindows()->NewMDIStyle && s->GetWindows()->MDIStyle; }},
        {"no zoom item saves full screen", [&] { Dialog->rgZoom->SetItemIndex(-1); },
         [&] { return s->GetWindows()->ZoomOptions == TBaseWindows::zooFullScreen; }},
        {"navigation bar", [&] { Dialog->rbNavBar->setChecked(true); },
         [&] { return s->GetWindows()->BarType == TBaseWindows::dnbtNav; }},
        {"focused form's database", [&] { Dialog->rbActiveDbFromFocusedEditor->setChecked(true); },
         [&] { return !s->GetTools()->ActiveDatabaseFromDBExplorer; }},
        {"flavour warning box", [&] { Dialog->chShowNONEConnectionWarnings->setChecked(false); },
         [&] { return !static_cast<TIBConfirmations*>(s->GetConfirmations())->NONECharsetWarning; }},
        {"view subobjects", [&] { Dialog->chShowViewSubobjs->setChecked(true); },
         [&] { return static_cast<TIBDBExplorerOptions*>(s->GetDBExplorer())->ShowViewSubobjs; }},
        {"recent objects count", [&] { Dialog->edRecentCount->setValue(33); },
         [&] { return s->GetDBExplorer()->RecentCount == 33; }},
        {"autofit column widths", [&] { Dialog->rbAutoWidth->setChecked(true); },
         [&] { return s->GetGrid()->GetFitWidths() && !s->GetGrid()->GetSaveGridView(); }},
        {"restore sorting inverted", [&] {
             // The restore box is inverted on saving: clearing it gives DontRestoreSorting true.
             // Saving the layout is chosen first because the check also asks for
             // GetSaveGridView().
             Dialog->rbSaveLayout->setChecked(true);
             Dialog->chRestoreSort->setChecked(false);
         },
         [&] { return s->GetGrid()->GetSaveGridView() && s->GetGrid()->DontRestoreSorting; }},
        {"cell selection", [&] { Dialog->rbSelCells->setChecked(true); }, [&] { return s->GetGrid()->CellSelect; }},
        {"client sorting inverted", [&] { Dialog->chSQLSort->setChecked(true); },
         [&] { return !s->GetGrid()->SQLSort; }},
        {"load visible rows", [&] { Dialog->rgDefGridMode->SetItemIndex(1); },
         [&] { return !s->GetGrid()->LoadAllRowsMode; }},
        {"no grid mode item loads all", [&] { Dialog->rgDefGridMode->SetItemIndex(-1); },
         [&] { return s->GetGrid()->LoadAllRowsMode; }},
        {"quick queries", [&] { Dialog->rbSometimes->setChecked(true); },
         [&] { return s->GetGrid()->GetRecordsCountMode == TBaseGridOptions::grcSometimes; }},
        {"sort by primary key", [&] { Dialog->chSortByPrimaryKey->setChecked(true); },
         [&] { return static_cast<TIBGridOptions*>(s->GetGrid())->SortByPrimaryKey; }},
        {"services box", [&] { Dialog->chShowConnectedServices->setChecked(true); },
         [&] { return static_cast<TIBToolOptions*>(s->GetTools())->ShowConnectedSrvs; }},
        {"the object editors' word wrap box wins over the hidden one", [&] {
             // The two boxes are given opposite states, so the stored true can only have come from
             // cbWordWrapDesc2.
             Dialog->cbWordWrapDesc->setChecked(false);
             Dialog->cbWordWrapDesc2->setChecked(true);
         },
         [&] { return s->GetTools()->WordWrapDesc; }},
        {"Object Explorer box of the editors page", [&] { Dialog->chShowObjExplorer2->setChecked(false); },
         [&] { return !s->GetTools()->GetTableEditor()->ShowObjExplorer; }},
        {"layouts per editor clear and disable the visual mode", [&] {
             // Starts from one common layout with the visual mode on, so that ticking the separate
             // layouts has something to clear.
             editorsOf(Dialog->WorkingCopy())->KeepLayoutSeparately = false;
             editorsOf(Dialog->WorkingCopy())->GetStoredProc()->VisualMode = true;
             Dialog->LoadControls();
             // Proves the starting state; without it the final check could pass on a box that was
             // clear from the beginning.
             EXPECT_TRUE(Dialog->chVisualMode->isChecked());
             Dialog->chKeepLayoutSeparately->setChecked(true);
         },
         [&] {
             // Looks at the controls as well as the settings: after Apply the box is still
             // disabled and clear, and the false it shows has been stored.
             return !Dialog->chVisualMode->isEnabled() && !Dialog->chVisualMode->isChecked() &&
                    !static_cast<TIBToolOptions*>(s->GetTools())->GetObjEditors()->GetStoredProc()->VisualMode;
         }},
        {"a visual mode disabled all along passes through", [&] {
             // The counterpart of the case above: the values are the same but the separate layouts
             // are already on when the controls load. The box is then clear and disabled without
             // an action by the user, so the loaded true must be saved back and not the false on
             // display.
             editorsOf(Dialog->WorkingCopy())->KeepLayoutSeparately = true;
             editorsOf(Dialog->WorkingCopy())->GetStoredProc()->VisualMode = true;
             Dialog->LoadControls();
             EXPECT_FALSE(Dialog->chVisualMode->isEnabled());
             EXPECT_FALSE(Dialog->chVisualMode->isChecked());
         },
         [&] { return static_cast<TIBToolOptions*>(s->GetTools())->GetObjEditors()->GetStoredProc()->VisualMode; }},
        {"visual mode for all editors", [&] {
             // The previous case leaves KeepLayoutSeparately on in the working copy, and with it
             // the visual mode box is disabled. It is cleared first so that the box counts as the
             // user's own choice again.
             Dialog->chKeepLayoutSeparately->setChecked(false);
             Dialog->chVisualMode->setChecked(true);
         },
         [&] { return static_cast<TIBToolOptions*>(s->GetTools())->GetObjEditors()->GetStoredProc()->VisualMode; }},
        {"ignore case inverted", [&] { Dialog->chOLIgnoreCase->setChecked(true); },
         [&] { return !static_cast<TIBToolOptions*>(s->GetTools())->GetObjEditors()->ObjectListCaseSens; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog->LoadControls();
        c.edit();
        // If Apply were refused the condition would be tested against the settings of earlier
        // cases, so the test stops here instead.
        ASSERT_TRUE(Dialog->ApplyClick());
        EXPECT_TRUE(c.holds());
    }
}

// Loading: stored values select their controls, and the enabling rules follow the boxes.
TEST_F(OptionsDialog, LoadingSelectsTheStoredValuesAndEnables)
{
    // This test stays within the working copy and the controls; nothing is applied.
    TBaseAppSettings* copy = Dialog->WorkingCopy();
    copy->GetWindows()->NewMDIStyle = false;
    copy->GetWindows()->ZoomOptions = TBaseWindows::zooJustified;
    copy->GetWindows()->EditorsRestricted = false;
    copy->GetEnvPreferences()->SaveDesktop = false;
    Dialog->LoadControls();
    // The group's second item stands for floating windows, so NewMDIStyle false gives index 1.
    EXPECT_EQ(Dialog->rgEnvStyle->ItemIndex(), 1);
    EXPECT_EQ(Dialog->rgZoom->ItemIndex(), 3);
    // The zoom group is usable with floating windows only; switching the style back to item 0
    // further down disables it.
    EXPECT_TRUE(Dialog->rgZoom->isEnabled());
    // The number of open editors can be edited only while the restriction is on, just as
    // chNotRestoreIfNoRefresh depends on saving the desktop.
    EXPECT_FALSE(Dialog->edOpenNumber->isEnabled());
    EXPECT_FALSE(Dialog->chNotRestoreIfNoRefresh->isEnabled());
    // From here the boxes are changed by hand with no reload, so the enabling rules have to react
    // to the controls' own signals and not just to LoadControls.
    Dialog->rgEnvStyle->SetItemIndex(0);
    Dialog->chWinRestrict->setChecked(true);
    Dialog->chSaveDesktop->setChecked(true);
    EXPECT_FALSE(Dialog->rgZoom->isEnabled());
    EXPECT_TRUE(Dialog->edOpenNumber->isEnabled());
    EXPECT_TRUE(Dialog->chNotRestoreIfNoRefresh->isEnabled());
    // A stored zoom outside the items leaves the group as it was.
    copy->GetWindows()->ZoomOptions = TBaseWindows::TZoomOptions(7);
    Dialog->LoadControls();
    // Index 3 is still the item selected by the first load: a value without an item neither clears
    // the selection nor moves it.
    EXPECT_EQ(Dialog->rgZoom->ItemIndex(), 3);
}

// The restart note follows a switch to floating windows once, across Apply and OK.
TEST_F(OptionsDialog, TheRestartNoteShowsOnceAcrossApplyAndOk)
{
    // Only one change of style is made, but it is followed by three commits: two Apply calls and
    // the OK.
    Dialog->rgEnvStyle->SetItemIndex(1);
    ASSERT_TRUE(Dialog->ApplyClick());
    ASSERT_TRUE(Dialog->ApplyClick());
    Dialog->accept();
    // Comparing the whole list is what catches a repeated note, since a second box would make the
    // list longer.
    EXPECT_EQ(Boxes, QStringList{"Environment style has been changed. Changes will take effect after the "
                                 "application is restarted."});
    EXPECT_FALSE(GetAppSettings()->GetWindows()->NewMDIStyle);
    // MDIStyle keeps its old value while NewMDIStyle holds the choice, which matches the note that
    // the change waits for a restart.
    EXPECT_TRUE(GetAppSettings()->GetWindows()->MDIStyle);
}

// Changes an option unrelated to the window style, so that OK has something to store, and expects
// the list of message boxes to stay empty.
TEST_F(OptionsDialog, NoRestartNoteWhileTheStyleStays)
{
    Dialog->chExit->setChecked(false);
    Dialog->accept();
    EXPECT_EQ(Boxes, QStringList());
}

// Reset Current Category: what each category sets back, and what it keeps.
TEST_F(OptionsDialog, ResetCurrentCategoryResetsItsOwnGroups)
{
    TBaseAppSettings* copy = Dialog->WorkingCopy();
    // The reset and kept fields are keys for the isDefault lambda below: the first must be back at
    // its default after the reset, the second must still hold the changed value.
    struct Case {
        TTabSheet* page;
        const char* reset;
        const char* kept;
    };
    // The object editors page has two rows because its reset reaches both OpenEditTab and the
    // Autogrants flag of the stored procedure editor, while the visual mode page below it resets
    // Autogrants and leaves OpenEditTab alone. The grid page likewise has two rows, since it also
    // covers the print data kept with the report options.
    const std::vector<Case> cases = {
        {Dialog->tsPreferences, "ShowSplash", "AppExit"},
        {Dialog->tsConfirmations, "AppExit", "ShowSplash"},
        {Dialog->tsWindows, "EditorsCount", "AppExit"},
        {Dialog->tsTools, "AllowParams", "PrintData"},
        {Dialog->tsSearch, "SearchStartWith", "ShowHint"},
        {Dialog->tsObjEditors, "OpenEditTab", "AppExit"},
        {Dialog->tsObjEditors, "Autogrants", "AppExit"},
        {Dialog->tsVisualModeEditors, "Autogrants", "OpenEditTab"},
        {Dialog->tsTableEditor, "DoNotRecCount", "OpenEditTab"},
        {Dialog->tsDBExplorer, "ShowHint", "AppExit"},
        {Dialog->tsGlobalShortcuts, "F12", "AppExit"},
        {Dialog->tsFonts, "GridFontSize", "AppExit"},
        {Dialog->tsGrid, "PrintData", "AppExit"},
        {Dialog->tsGrid, "NullText", "GridFontSize"},
        {Dialog->tsSQLMonitor, "SQLLogLimit", "AllowParams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reset);
        // All options used by the table are moved off their defaults again for each case, because
        // the reset of the case before has put some of them back.
        copy->GetEnvPreferences()->ShowSplash = false;
        copy->GetConfirmations()->AppExit = false;
        copy->GetWindows()->EditorsCount = 44;
        // Inverts the default of a fresh object, so the value differs from the default whichever
        // way that default is set.
        copy->GetTools()->AllowParams = !TBaseToolOptions().AllowParams;
        copy->GetReports()->PaperSize = 3;
        copy->GetReports()->DontSavePrintDataOpts = TBaseReportOptions::TPrintDataParts(0x5);
        copy->GetDBExplorer()->SearchStartWith = true;
        copy->GetDBExplorer()->ShowHint = false;
        auto* editors = static_cast<TIBToolOptions*>(copy->GetTools())->GetObjEditors();
        editors->OpenEditTab = false;
        editors->GetStoredProc()->Autogrants = true;
        copy->GetTools()->GetTableEditor()->DoNotRecCount = true;
        copy->GetFonts()->GridFontSize = 23;
        copy->GetGrid()->NullText = "<nothing>";
        copy->GetTools()->GetSQLMonitor()->SQLLogLimit = 777;
        // Zero means no key. Looking the entry up by action name requires that the settings list
        // aSQLEditor.
        copy->GetPreferences()->GetGlobalShortCuts()->FindByActionName("aSQLEditor")->SetShortCut(0);
        // A reset keeps the edits on other pages, so what the controls show matters as well.
        // Without this load they would still show the previous case and could overwrite the values
        // just set.
        Dialog->LoadControls();
        Show(c.page);
        // Pages without a reset of their own answer false here, so a row for such a page would
        // stop the test before it asks for the reset.
        ASSERT_TRUE(Dialog->CanResetCurrent());
        Dialog->ResetCurrentCategoryClick();
        const QString reset = QString::fromLatin1(c.reset);
        const QString kept = QString::fromLatin1(c.kept);
        // Tells whether the named option is back at its default. Some branches compare with a
        // known default, such as 10 editors or F12, others just check that the value planted above
        // is gone. The last return serves "ShowHint" but also takes a name with no branch, so a
        // new key in the table needs its own branch.
        auto isDefault = [&](const QString& name) {
            if (name == "ShowSplash")
                return copy->GetEnvPreferences()->ShowSplash;
            if (name == "AppExit")
                return copy->GetConfirmations()->AppExit;
            if (name == "EditorsCount")
                return copy->GetWindows()->EditorsCount == 10;
            if (name == "AllowParams")
                return copy->GetTools()->AllowParams == TBaseToolOptions().AllowParams;
            if (name == "PrintData")
                return copy->GetReports()->DontSavePrintDataOpts == TBaseReportOptions::TPrintDataParts();
            if (name == "NullText")
                return copy->GetGrid()->NullText != "<nothing>";
            if (name == "GridFontSize")
                return copy->GetFonts()->GridFontSize != 23;
            if (name == "F12")
                return copy->GetPreferences()->GetGlobalShortCuts()->FindByActionName("aSQLEditor")->GetShortCut() ==
                       TextToShortCut("F12");
            if (name == "OpenEditTab")
                return editors->OpenEditTab;
            if (name == "Autogrants")
                return !editors->GetStoredProc()->Autogrants;
            if (name == "DoNotRecCount")
                return !copy->GetTools()->GetTableEditor()->DoNotRecCount;
            if (name == "SearchStartWith")
                return !copy->GetDBExplorer()->SearchStartWith;
            if (name == "SQLLogLimit")
                return copy->GetTools()->GetSQLMonitor()->SQLLogLimit != 777;
            return copy->GetDBExplorer()->ShowHint;
        };

        EXPECT_TRUE(isDefault(reset));
        // Guards against a reset that reaches too far, for example one on the "Windows" page that
        // also sets AppExit back.
        EXPECT_FALSE(isDefault(kept));
    }
    // "Tools" puts the paper size back while the print data stay.
    TBaseReportOptions defaults;
    defaults.SetDefaults();
    // The last case of the loop set the size to 3 and reset the SQL monitor page, which does not
    // touch the report options, so the value is still there to be reset.
    EXPECT_EQ(copy->GetReports()->PaperSize, 3);
    Show(Dialog->tsTools);
    Dialog->ResetCurrentCategoryClick();
    EXPECT_EQ(copy->GetReports()->PaperSize, defaults.PaperSize);
    // The first box belongs to the first row of the table, the preferences page, which is why the
    // question names that category.
    EXPECT_EQ(Boxes.first(), "Environment options in 'Preferences' category will be set to default values. "
                             "Proceed anyway?");
}

// A reset keeps what was edited on the other pages, and "No" resets nothing.
TEST_F(OptionsDialog, ResetKeepsEditsOnOtherPagesAndNoKeepsAll)
{
    // The two boxes belong to different categories: chExit to the confirmations and chSplash to
    // the preferences. Only the second may change when the preferences are reset.
    Dialog->chExit->setChecked(false);
    Dialog->chSplash->setChecked(false);
    Show(Dialog->tsPreferences);
    // Chooses the reply the fixture gives to the question, so the same reset is first declined and
    // then accepted on the same edits.
    Answer = QStringLiteral("No");
    Dialog->ResetCurrentCategoryClick();
    EXPECT_FALSE(Dialog->chSplash->isChecked());
    Answer = QStringLiteral("Yes");
    Dialog->ResetCurrentCategoryClick();
    // The pair of checks shows both sides of the reset: the splash box returns to true, while the
    // unsaved edit on the other page stays false.
    EXPECT_TRUE(Dialog->chSplash->isChecked());
    EXPECT_FALSE(Dialog->chExit->isChecked());
    // Nothing reached the settings object.
    EXPECT_TRUE(GetAppSettings()->GetConfirmations()->AppExit);
}

// Edits two pages and resets them with one call, which must refresh the controls at once: the exit
// box is ticked again and 99 becomes 10. ShortcutsChanged turns true although no key was edited,
// because the reset covers the shortcuts too.
TEST_F(OptionsDialog, ResetAllSetsTheDefaultsAndMarksTheShortcuts)
{
    Dialog->chExit->setChecked(false);
    Dialog->edOpenNumber->setValue(99);
    Dialog->ResetAllCategoriesClick();
    EXPECT_TRUE(Dialog->chExit->isChecked());
    EXPECT_EQ(Dialog->edOpenNumber->value(), 10);
    EXPECT_TRUE(Dialog->ShortcutsChanged);
}

TEST_F(OptionsDialog, SomeCategoriesOfferNoCurrentReset)
{
    for (TTabSheet* page : {Dialog->tsFindOption, Dialog->tsSQLAssistant, Dialog->tsDataOptions, Dialog->tsPrintData}) {
        SCOPED_TRACE(page->objectName().toStdString());
        Show(page);
        EXPECT_FALSE(Dialog->CanResetCurrent());
        // The menu sets the state of its entries when it is about to open. Emitting the signal
        // runs that step without a popup, which would wait for input.
        emit Dialog->pmDefaults->aboutToShow();
        EXPECT_FALSE(Dialog->bbCurrent->isEnabled());
    }
    // The loop leaves the entry disabled, so this page also shows that it is enabled again and not
    // merely left in its first state.
    Show(Dialog->tsWindows);
    emit Dialog->pmDefaults->aboutToShow();
    EXPECT_TRUE(Dialog->bbCurrent->isEnabled());
}

// The SQL Assistant groups select by the values their items carry.
TEST_F(OptionsDialog, DetailGroupsSelectByTheirItemValues)
{
    auto* explorer = static_cast<TIBDBExplorerOptions*>(Dialog->WorkingCopy()->GetDBExplorer());
    // The five values are chosen so that four have an item in their group and one, the indices for
    // the UDF group, has none.
    explorer->ExceptionDetails = TIBDBExplorerOptions::edDescription;
    explorer->GeneratorDetails = TIBDBExplorerOptions::gdValue;
    explorer->SetProcedureDetails(TBaseDBExplorerOptions::tdDDL);
    explorer->SetUDFDetails(TBaseDBExplorerOptions::tdIndices);
    explorer->SetTableDetails(TBaseDBExplorerOptions::tdUnique);
    Dialog->LoadControls();
    // Returns an empty text for index -1, so a group without a selection fails the comparison
    // instead of reading outside the item list.
    auto caption = [](TTaggedRadioGroup* group) {
        const int index = group->ItemIndex();
        return index < 0 ? QString() : group->Items().at(index);
    };
    EXPECT_EQ(caption(Dialog->rgExceptionDetails), "Description");
    EXPECT_EQ(caption(Dialog->rgGeneratorDetails), "Value");
    EXPECT_EQ(caption(Dialog->rgProcDetails), "Definition");
    EXPECT_EQ(caption(Dialog->rgTablesDetails), "Uniques");
    // No UDF item carries "Indices": none is selected and the stored value stays.
    EXPECT_EQ(Dialog->rgUDFDetails->ItemIndex(), -1);
    // Positions are turned into the values the items carry: item 2 of the exception group stores
    // edDDL and item 1 of the tables group stores tdPrimaryKeys.
    Dialog->rgExceptionDetails->SetItemIndex(2);
    Dialog->rgTablesDetails->SetItemIndex(1);
    Dialog->SaveControls();
    EXPECT_EQ(explorer->ExceptionDetails, TIBDBExplorerOptions::edDDL);
    // With no item selected, saving must leave the option alone; storing a value derived from
    // index -1 would lose it.
    EXPECT_EQ(explorer->GetUDFDetails(), TBaseDBExplorerOptions::tdIndices);
    EXPECT_EQ(explorer->GetTableDetails(), TBaseDBExplorerOptions::tdPrimaryKeys);
}

// The colour combos keep named and unnamed colours; the erroneous colour follows its box.
TEST_F(OptionsDialog, ColourCombosKeepTheirColours)
{
    auto* explorer = static_cast<TIBDBExplorerOptions*>(Dialog->WorkingCopy()->GetDBExplorer());
    // A colour without a name in the list, shown as a dollar sign and eight hexadecimal digits.
    // The named clRed below is shown as "Red".
    explorer->SystemObjectsColor = 0x123456;
    explorer->ErroneousObjectsColor = clRed;
    // Turning detection off disables the combo but does not hide its colour, which is still loaded
    // and shown.
    explorer->DetectErroneousObjects = false;
    Dialog->LoadControls();
    EXPECT_EQ(Dialog->ccbSystemObjectColor->currentText(), "$00123456");
    EXPECT_EQ(Dialog->ccbErroneousObjectColor->currentText(), "Red");
    EXPECT_FALSE(Dialog->ccbErroneousObjectColor->isEnabled());
    Dialog->chDetectErrObjects->setChecked(true);
    EXPECT_TRUE(Dialog->ccbErroneousObjectColor->isEnabled());
    // The item is looked up by its caption, so the test does not depend on the order of the colour
    // names.
    Dialog->ccbErroneousObjectColor->setCurrentIndex(Dialog->ccbErroneousObjectColor->findText("WindowText"));
    Dialog->SaveControls();
    // This combo was not touched, so the unnamed colour must come back from its text with the same
    // number.
    EXPECT_EQ(explorer->SystemObjectsColor, 0x123456);
    EXPECT_EQ(explorer->ErroneousObjectsColor, clWindowText);
    EXPECT_TRUE(explorer->DetectErroneousObjects);
}

// Kind codes and their pages; pages that are not there and unknown kinds open "Preferences".
TEST_F(OptionsDialog, KindCodesMapToTheirPages)
{
    // Several codes may share a page, as 2 and 91 or 8 and 77 do. An empty name marks a code that
    // has no page of its own.
    const std::vector<std::pair<int, const char*>> cases = {
        {1, "tsTableEditor"}, {10, "tsSQLEditor"}, {11, "tsSQLScript"},  {12, "tsQueryBuilder"},
        {13, "tsSQLMonitor"}, {20, "tsVDD"},       {1001, "tsGrid"},     {2, "tsObjEditors"},
        {91, "tsObjEditors"}, {8, "tsVisualModeEditors"}, {77, "tsVisualModeEditors"},
        {25, "tsDatabaseMonitor"}, {46, "tsDependencies"}, {-1, ""}, {0, ""}, {5, ""}, {999, ""},
    };
    for (const auto& [kind, page] : cases) {
        SCOPED_TRACE(kind);
        // The mapping is called without a dialog object and yields a name alone, so it can name a
        // page that this dialog does not contain; the index lookup below deals with that.
        EXPECT_EQ(TfmIBOptions::PageNameForKind(kind), QString::fromLatin1(page));
        const int index = Dialog->GetPageIndexForKind(kind);
        TTabSheet* sheet = Dialog->pcPages->Page(index);
        ASSERT_NE(sheet, nullptr);
        // Two situations lead to the preferences: the code has no page name, or the name has no
        // sheet in this dialog. The sheet is looked up at run time, so a page added later moves
        // its code to the other branch with no change here.
        if (QString::fromLatin1(page).isEmpty() || !Dialog->findChild<TTabSheet*>(QString::fromLatin1(page)))
            EXPECT_EQ(sheet, Dialog->tsPreferences);
        else
            EXPECT_EQ(sheet->objectName(), page);
    }
}

// The creator opens the dialog at the owner's page and answers the owner for OK only.
TEST_F(OptionsDialog, TheCreatorOpensTheDialogAndCommitsOnOk)
{
    // Destroys the fixture's own dialog, as the creator has to build and open one itself.
    Dialog.reset();
    InstallOptionsDialog();
    const TFormCreator* creator = FindFormCreator(creators::kShowOptionsDialog);
    ASSERT_NE(creator, nullptr);
    // Cancel runs before OK on purpose: OK stores AppExit as false for good, while the Cancel
    // round expects to find it still true.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        QString shown;
        // The creator blocks in a modal dialog, so the clicks are queued beforehand and run inside
        // that dialog's event loop. Capturing shown by reference is sound since the variable lives
        // until the end of the round.
        QTimer::singleShot(0, [&shown, ok] {
            auto* dialog = qobject_cast<TfmIBOptions*>(QApplication::activeModalWidget());
            // Without a dialog the callback does nothing, shown stays empty and the check of the
            // page name below fails.
            if (!dialog)
                return;
            // Read before the click, while the dialog is still open.
            shown = dialog->pcPages->ActivePage()->objectName();
            dialog->chExit->setChecked(false);
            if (ok)
                dialog->frmOkCancel->buOK->click();
            else
                dialog->frmOkCancel->buCancel->click();
        });
        QObject owner;
        // The owner passes the kind code in a dynamic property. Code 5 has no page, so the dialog
        // must open at the preferences.
        owner.setProperty("Page", 5);
        QObject* answer = (*creator)(&owner);
        EXPECT_EQ(shown, "tsPreferences");
        // The answer is the owner itself after OK and null after Cancel, so the caller can tell
        // the two apart without looking at the settings.
        EXPECT_EQ(answer, ok ? &owner : nullptr);
        EXPECT_EQ(GetAppSettings()->GetConfirmations()->AppExit, !ok);
    }
    // Takes the registration back, so that later tests do not find the creator; the next line
    // proves that it is gone.
    RemoveOptionsDialog();
    EXPECT_EQ(FindFormCreator(creators::kShowOptionsDialog), nullptr);
}

// The shortcut tree: its groups and keys, edits through the shortcut dialog, and a changed
// key reaches an open window's action on OK.
TEST_F(OptionsDialog, AChangedGlobalShortcutReachesAnOpenWindow)
{
    // Installs the code that hands shortcuts to the forms' actions; the last part of the test
    // relies on it when OK is given.
    InstallOptionsDialog();
    TcxTreeListNode* row = nullptr;
    QStringList groups;
    for (int i = 0; i < Dialog->tlGlobalShortcuts->Count(); ++i)
        groups << Dialog->tlGlobalShortcuts->Items(i)->Texts(0);
    // Walks all nodes in tree order. A group and a shortcut are both called "SQL Editor", so the
    // parent is checked to pick the shortcut row.
    for (TcxTreeListNode* node = Dialog->tlGlobalShortcuts->Items(0); node; node = node->GetNext())
        if (node->Texts(0) == "SQL Editor" && node->Parent())
            row = node;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(groups.contains("Windows"));
    EXPECT_TRUE(groups.contains("SQL Editor"));
    EXPECT_EQ(row->Texts(1), "F12");
    // Group rows open nothing.
    int asked = 0;
    // Stands in for the shortcut dialog. It receives the current key by reference, replaces it,
    // and returns true as if the user had confirmed.
    Dialog->ShortCutEditor = [&asked](TShortCut& key) {
        ++asked;
        EXPECT_EQ(key, TextToShortCut("F12"));
        key = TextToShortCut("Ctrl+Shift+F5");
        return true;
    };
    // The parent of the shortcut row is a group row. It must return false without calling the
    // editor, which the count of one call further down confirms.
    EXPECT_FALSE(Dialog->EditShortcutRow(row->Parent()));
    EXPECT_FALSE(Dialog->ShortcutsChanged);
    // The pointer owns the window, and the window as parent owns the action list, so action stays
    // valid to the end of the test.
    std::unique_ptr<TBaseForm> window(CreateForm<TBaseForm>());
    auto* list = new TActionList(window.get());
    TAction* action = list->Add(QStringLiteral("aSQLEditor"), QStringLiteral("SQL Editor"));
    window->show();
    ASSERT_TRUE(Dialog->EditShortcutRow(row));
    EXPECT_EQ(asked, 1);
    // The key was entered as "Ctrl+Shift+F5" but is displayed with Shift first, since the text is
    // made anew from the key code.
    EXPECT_EQ(row->Texts(1), "Shift+Ctrl+F5");
    EXPECT_TRUE(Dialog->ShortcutsChanged);
    // The edit has changed the row and the flag only. The open window's action has no key until OK
    // is given.
    EXPECT_EQ(action->ShortCut(), 0);
    Dialog->accept();
    EXPECT_EQ(ShortCutToText(action->ShortCut()), "Shift+Ctrl+F5");
    EXPECT_EQ(GetAppSettings()->GetPreferences()->GetGlobalShortCuts()->FindByActionName("aSQLEditor")->GetShortCut(),
              TextToShortCut("Ctrl+Shift+F5"));
    RemoveOptionsDialog();
}

// Cancel after a shortcut edit keeps the stored key.
TEST_F(OptionsDialog, CancelKeepsTheStoredShortcut)
{
    Dialog->ShortCutEditor = [](TShortCut& key) {
        key = TextToShortCut("Ctrl+K");
        return true;
    };
    // Takes the first shortcut of the first group, whichever that is; its key text is remembered
    // before the edit.
    TcxTreeListNode* row = Dialog->tlGlobalShortcuts->Items(0)->Items(0);
    const QString before = row->Texts(1);
    ASSERT_TRUE(Dialog->EditShortcutRow(row));
    Dialog->reject();
    // A new dialog is needed, because the old tree shows the edited key. After the load the row's
    // text comes from the settings.
    Dialog.reset(CreateForm<TfmIBOptions>());
    Dialog->LoadControls();
    EXPECT_EQ(Dialog->tlGlobalShortcuts->Items(0)->Items(0)->Texts(1), before);
}

// The forms' shortcut hook gives every action the shortcut the settings name for it.
TEST_F(OptionsDialog, GlobalShortcutsReachTheActionsTheyName)
{
    Dialog.reset();
    InstallOptionsDialog();
    TActionList list(nullptr);
    TAction* editor = list.Add(QStringLiteral("aSQLEditor"), QStringLiteral("SQL Editor"));
    // Its name is not one the settings list, and it has a key of its own, so the hook must leave
    // that key as it is.
    TAction* other = list.Add(QStringLiteral("aSomethingElse"), QStringLiteral("Other"), TextToShortCut("Ctrl+K"));
    ApplyGlobalShortcutsToList(&list);
    EXPECT_EQ(ShortCutToText(editor->ShortCut()), "F12");
    TGlobalShortCut* shortcut = GetAppSettings()->GetPreferences()->GetGlobalShortCuts()->FindByActionName("aSQLEditor");
    ASSERT_NE(shortcut, nullptr);
    // Changes the settings object directly and applies again, which shows that the hook reads the
    // current settings at each call and replaces a key that it set earlier.
    shortcut->SetShortCut(TextToShortCut("Ctrl+Shift+F5"));
    ApplyGlobalShortcutsToList(&list);
    EXPECT_EQ(ShortCutToText(editor->ShortCut()), "Shift+Ctrl+F5");
    EXPECT_EQ(ShortCutToText(other->ShortCut()), "Ctrl+K");
    RemoveOptionsDialog();
}

} // namespace

// The tool pages sit below "Tools" in tag order; "Data Export" closes the level.
TEST_F(OptionsDialog, TheToolPagesSitBelowTools)
{
    // Index 4 follows from the top-level order, in which "Tools" comes right after "DB Explorer".
    TcxTreeListNode* tools = Dialog->tlCategories->Items(4);
    EXPECT_EQ(tools->Texts(0), "Tools");
    QStringList pages;
    for (int i = 0; i < tools->Count(); ++i) {
        pages << tools->Items(i)->Texts(0);
        // Only the query builder opens a level of its own.
        const bool builder = pages.last() == "Query Builder";
        // The query builder page must have exactly one child and the others none. The assertion
        // guards the access to Items(0) that follows.
        ASSERT_EQ(tools->Items(i)->Count(), builder ? 1 : 0) << pages.last().toStdString();
        if (builder) {
            EXPECT_EQ(tools->Items(i)->Items(0)->Texts(0), "Style & Color Palette");
        }
    }
    EXPECT_EQ(pages.join(QLatin1Char(',')).toStdString(),
              "SQL Editor,SQL Monitor,SQL Script,Query Builder,Visual Database Designer,Extract Database,Print Metadata,Database Monitor,"
              "Dependencies,Data Export");
    EXPECT_EQ(Dialog->tlCategories->Items(5)->Texts(0), "Object Editors");
}

// Each of the twelve boxes sets or clears its own operation; operations without a box keep
// their stored state, so an OK elsewhere never changes what the monitor records.
TEST_F(OptionsDialog, MonitorOperationsFollowTheirBoxes)
{
    using Op = TSQLMonitorOptions;
    // Pairs each box with its flag, so that loading and the set of all operations are both checked
    // from one list.
    const QList<QPair<QCheckBox*, Op::TSQLMonitorOperation>> boxes = {
        {Dialog->chSMConnect, Op::sqlmConnect},           {Dialog->chSMDiscnnect, Op::sqlmDisconnect},
        {Dialog->chSMTransStart, Op::sqlmBegin},          {Dialog->chSMCommit, Op::sqlmCommit},
        {Dialog->chSMRollback, Op::sqlmRollback},         {Dialog->chSMExecute, Op::sqlmExecute},
        {Dialog->chSMCommitRet, Op::sqlmCommitRetaining}, {Dialog->chSMRollbackRet, Op::sqlmRollbackRetaining},
        {Dialog->chSMPrepare, Op::sqlmPrepare},           {Dialog->chSMFetchRecord, Op::sqlmFetchRecord},
        {Dialog->chServices, Op::sqlmServiceOperations},  {Dialog->chSMRecCount, Op::sqlmGetRecCount},
    };
    // Operations that no box shows. They can be lost if saving builds the set from the boxes
    // alone.
    const Op::TSQLMonitorOperations unboxed =
        Op::sqlmCreate | Op::sqlmDrop | Op::sqlmDialect | Op::sqlmShow | Op::sqlmSavePoint;
    Op::TSQLMonitorOperations all = unboxed;
    for (const auto& box : boxes)
        all |= box.second;
    // Covers the empty set, the full set, a set that no box shows at all, and two mixtures of
    // shown and unshown operations.
    const std::vector<Op::TSQLMonitorOperations> stored = {
        {}, all, unboxed, Op::sqlmConnect | Op::sqlmFetchRecord | Op::sqlmShow,
        Op::sqlmExecute | Op::sqlmGetRecCount | Op::sqlmSavePoint};
    TSQLMonitorOptions* monitor = Dialog->WorkingCopy()->GetTools()->GetSQLMonitor();
    for (const Op::TSQLMonitorOperations& operations : stored) {
        SCOPED_TRACE(int(operations));
        monitor->SQLMonitorOperations = operations;
        Dialog->LoadControls();
        for (const auto& box : boxes)
            EXPECT_EQ(box.first->isChecked(), operations.testFlag(box.second)) << box.first->objectName().toStdString();
        Dialog->SaveControls();
        // Loading and saving with no edit in between must give back the same bits, the unshown
        // operations included.
        EXPECT_EQ(int(monitor->SQLMonitorOperations), int(operations));
        // One box toggled changes its operation only.
        Dialog->chSMPrepare->setChecked(!Dialog->chSMPrepare->isChecked());
        Dialog->SaveControls();
        // Exclusive or flips the one flag in either direction: the empty set gains sqlmPrepare,
        // the full set loses it, and all other bits stay.
        EXPECT_EQ(int(monitor->SQLMonitorOperations), int(operations ^ Op::sqlmPrepare));
    }
}

// The file edit and the clear box follow logging; the size only logging with clearing.
TEST_F(OptionsDialog, MonitorLogControlsFollowTheirBoxes)
{
    struct Case {
        bool log, clear;
        bool fileEnabled, clearEnabled, limitEnabled;
    };
    // The second row is the telling one: clearing is on but logging is off, so the clear box is
    // ticked yet disabled and the size stays disabled too.
    const std::vector<Case> cases = {
        {false, false, false, false, false},
        {false, true, false, false, false},
        {true, false, true, true, false},
        {true, true, true, true, true},
    };
    TSQLMonitorOptions* monitor = Dialog->WorkingCopy()->GetTools()->GetSQLMonitor();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.log) + std::to_string(c.clear));
        monitor->LogSQLEvents = c.log;
        monitor->ClearSQLLog = c.clear;
        Dialog->LoadControls();
        EXPECT_EQ(Dialog->edSQLLog->isEnabled(), c.fileEnabled);
        EXPECT_EQ(Dialog->chClearSQLLog->isEnabled(), c.clearEnabled);
        EXPECT_EQ(Dialog->edSQLLogLimit->isEnabled(), c.limitEnabled);
        // Toggling by hand runs the same rule.
        Dialog->chLogSQLEvents->setChecked(!c.log);
        // The expected states now use the inverted logging value. With logging off and clearing
        // on, ticking the box enables the file edit and the size together, since the clear box
        // kept its tick while it was disabled.
        EXPECT_EQ(Dialog->edSQLLog->isEnabled(), !c.log);
        EXPECT_EQ(Dialog->edSQLLogLimit->isEnabled(), !c.log && c.clear);
    }
}

// The log file, its limit and the two view options go to the working copy; the button's
// save dialog fills the edit.
TEST_F(OptionsDialog, MonitorLogOptionsAreSaved)
{
    Dialog->chLogSQLEvents->setChecked(true);
    Dialog->chClearSQLLog->setChecked(true);
    // The largest 32-bit signed number, to show that neither the spin box's range nor the option
    // cuts it down.
    Dialog->edSQLLogLimit->setValue(2147483647);
    Dialog->chSMOnTop->setChecked(true);
    Dialog->chSMShowTime->setChecked(false);
    // The name holds a letter outside ASCII, so the conversion to UTF-8 bytes on saving is tested
    // along with the path.
    const QString chosen = Scratch() + QStringLiteral("/m\u00fcnitor.log");
    // Replaces the save dialog. It is given the edit's current text, empty at this point, and
    // returning true makes the edit take over the new name.
    Dialog->LogFileChooser = [&](QString& name) {
        EXPECT_EQ(name, "");
        name = chosen;
        return true;
    };
    Dialog->edSQLLog->OnButtonClick(Dialog->edSQLLog, 0);
    EXPECT_EQ(Dialog->edSQLLog->text(), chosen);
    // The second chooser returns false like a cancelled dialog, and the edit must keep the name it
    // already has.
    Dialog->LogFileChooser = [](QString&) { return false; };
    Dialog->edSQLLog->OnButtonClick(Dialog->edSQLLog, 0);
    EXPECT_EQ(Dialog->edSQLLog->text(), chosen);
    // Logging is on and the name is new, so Apply also checks the folder. It passes because the
    // file is to lie directly in the scratch folder; the file itself need not exist.
    ASSERT_TRUE(Dialog->ApplyClick());
    TSQLMonitorOptions* monitor = GetAppSettings()->GetTools()->GetSQLMonitor();
    EXPECT_TRUE(monitor->LogSQLEvents);
    EXPECT_TRUE(monitor->ClearSQLLog);
    EXPECT_EQ(monitor->SQLLogLimit, 2147483647);
    EXPECT_TRUE(monitor->OnTop);
    EXPECT_FALSE(monitor->ShowTime);
    EXPECT_EQ(QString::fromUtf8(monitor->SQLLogFile), chosen);
}

// A log file in a missing folder stops OK and Apply only while logging to file is on and the
// name differs from the stored one.
TEST_F(OptionsDialog, MonitorLogFolderIsChecked)
{
    const QString missing = Scratch() + QStringLiteral("/missing/sql.log");
    const QString present = Scratch() + QStringLiteral("/sql.log");
    struct Case {
        bool log;
        QString stored, typed;
        bool passes;
    };
    // With logging on, a missing folder is refused if the name is new, whether the stored name was
    // empty or a good one. It passes when the same name was stored before or when logging is off,
    // and an emptied name passes too.
    const std::vector<Case> cases = {
        {true, {}, missing, false}, {false, {}, missing, true}, {true, missing, missing, true},
        {true, {}, present, true},  {true, present, {}, true},  {true, present, missing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.log) + " " + c.stored.toStdString() + " > " + c.typed.toStdString());
        // Earlier cases leave their messages in the list, and the checks below count the boxes of
        // this case alone.
        Boxes.clear();
        TSQLMonitorOptions* monitor = Dialog->WorkingCopy()->GetTools()->GetSQLMonitor();
        monitor->LogSQLEvents = c.log;
        monitor->SQLLogFile = c.stored.toUtf8();
        Dialog->LoadControls();
        // Visits the monitor page and then goes back to the preferences, so that the page check
        // after a refusal has a known page to compare with.
        Show(Dialog->tsSQLMonitor);
        Dialog->SelectPage(Dialog->tsPreferences);
        Dialog->edSQLLog->setText(c.typed);
        EXPECT_EQ(Dialog->ValidateOptions(), c.passes);
        if (c.passes) {
            EXPECT_TRUE(Boxes.isEmpty());
            // Passing cases end here without Apply, which keeps the settings object and the open
            // dialog unchanged for the next case.
            continue;
        }
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0].toStdString(),
                  ("The SQL monitor log file directory '" + Scratch() + "/missing' doesn't exist.").toStdString());
        // The page stays, the working copy keeps the stored name.
        EXPECT_EQ(Dialog->pcPages->ActivePage(), Dialog->tsPreferences);
        // Validation comes before saving: the typed name is in the edit but must not have reached
        // the working copy.
        EXPECT_EQ(monitor->SQLLogFile, c.stored.toUtf8());
        // OK and Apply go through the same check. Since the refused OK does not finish the dialog
        // as accepted, the loop can go on using it.
        Dialog->accept();
        EXPECT_NE(Dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(Dialog->ApplyClick());
    }
}

// OK and Apply hand changed monitor options to the running monitor; unchanged ones and Cancel
// leave it alone.
TEST_F(OptionsDialog, ChangedMonitorOptionsReachTheMonitor)
{
    int applied = 0;
    QList<bool> seenOnTop;
    // The hook reads the settings object at the moment it is called, so it also proves that the
    // new values are in place before the monitor is told.
    MainWindowHooks().ApplySQLMonitorSettings = [&] {
        ++applied;
        seenOnTop << GetAppSettings()->GetTools()->GetSQLMonitor()->OnTop;
    };
    // Clears the hook when the test is left, even through a failed assertion. The hook refers to
    // local variables by reference and must not be called after they are gone.
    struct Restore {
        ~Restore() { MainWindowHooks().ApplySQLMonitorSettings = nullptr; }
    } restore;
    // An edit outside the monitor options. The Apply below stores it, but the count has to stay at
    // zero.
    Dialog->chExit->setChecked(!Dialog->chExit->isChecked());
    ASSERT_TRUE(Dialog->ApplyClick());
    EXPECT_EQ(applied, 0);
    Dialog->chSMOnTop->setChecked(true);
    ASSERT_TRUE(Dialog->ApplyClick());
    EXPECT_EQ(applied, 1);
    // Changes an operation instead of a view option, so both kinds of monitor option are seen to
    // trigger the hook, here through OK.
    Dialog->chSMExecute->setChecked(!Dialog->chSMExecute->isChecked());
    Dialog->accept();
    EXPECT_EQ(applied, 2);
    // OnTop was set by the first Apply and not touched since, so both calls see true.
    EXPECT_EQ(seenOnTop, QList<bool>({true, true}));

    // The first dialog is finished after OK, so Cancel is tried on a second one, which needs its
    // own load to start from the stored values.
    std::unique_ptr<TfmIBOptions> cancelled(CreateForm<TfmIBOptions>());
    cancelled->LoadControls();
    cancelled->chSMOnTop->setChecked(false);
    cancelled->reject();
    EXPECT_EQ(applied, 2);
    EXPECT_TRUE(GetAppSettings()->GetTools()->GetSQLMonitor()->OnTop);
}

// Apply and OK tell the open windows that the settings changed, once the global settings
// hold the new values (a grid's NULL text and float format); Cancel tells nothing.
TEST_F(OptionsDialog, ApplyAndOkNotifyTheOpenWindows)
{
    QList<QByteArray> seen;
    // The handler notes the values found in the settings object when the signal arrives. A signal
    // sent too early would record the old text.
    const QMetaObject::Connection watch = QObject::connect(SettingsNotifier(), &TSettingsNotifier::Applied, [&] {
        TBaseGridOptions* grid = GetAppSettings()->GetGrid();
        seen << grid->NullText + '|' + grid->GetFloatFormatText();
    });
    // The notifier is not owned by this test, so the connection is cut on leaving, early returns
    // included; otherwise the handler would write to a list that no longer exists.
    struct Disconnect {
        QMetaObject::Connection Connection;
        ~Disconnect() { QObject::disconnect(Connection); }
    } disconnect{watch};
    Dialog->edNullText->setText(QStringLiteral("(none)"));
    Dialog->cbFltMask->setCurrentText(QStringLiteral("0.00"));
    ASSERT_TRUE(Dialog->ApplyClick());
    // The exact list shows that one Apply gives one signal, with the NULL text and the float
    // format joined by a bar.
    EXPECT_EQ(seen, QList<QByteArray>{"(none)|0.00"});
    Dialog->edNullText->setText(QStringLiteral("-"));
    Dialog->accept();
    // OK adds a single entry. The float format was not edited again, so it appears unchanged next
    // to the new NULL text.
    EXPECT_EQ(seen, (QList<QByteArray>{"(none)|0.00", "-|0.00"}));

    std::unique_ptr<TfmIBOptions> cancelled(CreateForm<TfmIBOptions>());
    cancelled->LoadControls();
    cancelled->edNullText->setText(QStringLiteral("x"));
    cancelled->reject();
    // The count is still the two entries from Apply and OK, so the cancelled edit sent no signal.
    EXPECT_EQ(seen.size(), 2);
}
