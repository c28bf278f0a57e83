// The SQL tool, report, export and grid format pages of the options dialog.
#include "tests/settingsdialogs/OptionsDialogFixture.h"

#include "settings/BaseOptions.h"
#include "settings/EnvOptions.h"
#include "settings/GridOptions.h"
#include "settings/IBOptions.h"
#include "settings/SQLToolOptions.h"
#include "settings/ToolGroupOptions.h"
#include "settingsdialogs/DataFormatsFm.h"
#include "settingsdialogs/OptionsControls.h"
#include "settingsdialogs/VDBDOptionsFm.h"
#include "settings/DesignerAttrs.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QListWidget>
#include <QLineEdit>

#include <functional>
#include <vector>

using namespace harlock;

namespace {

// Checks the tool, report, export and grid pages mostly with tables of cases: a value is set,
// LoadControls shows it, a control is changed, and SaveControls or ApplyClick carries it back for
// comparison. SaveControls reaches the form's working copy, while ApplyClick reaches the stored
// settings, so each test reads the object that its path should have changed. Other tests compare
// the whole store before and after OK or Cancel. The fixture at the end needs no dialog: it runs
// the designer frame directly on an options object of its own, which the frame's style controls
// write to at once.
class OptionsToolPages : public test::OptionsDialog {
protected:
    // These helpers take either the stored settings or the working copy. The casts are unchecked,
    // so they hold as long as the settings object creates the derived option classes.
    TIBToolOptions* Tools(TBaseAppSettings* s) const { return static_cast<TIBToolOptions*>(s->GetTools()); }
    TIBSQLEditorOptions* Editor(TBaseAppSettings* s) const
    {
        return static_cast<TIBSQLEditorOptions*>(s->GetTools()->GetSQLEditor());
    }
    TIBSQLScriptOptions* Script(TBaseAppSettings* s) const
    {
        return static_cast<TIBSQLScriptOptions*>(s->GetTools()->GetSQLScript());
    }
};

using Q = TBaseQueryBuilderOptions;
using S = TIBSQLScriptOptions;
using G = TBaseGridOptions;

// Each control of the new pages, changed, reaches its option in the settings on Apply.
TEST_F(OptionsToolPages, ControlsReachTheirOptions)
{
    // The stored settings, not the working copy, so a case passes only when Apply has carried the
    // value all the way.
    TIBAppSettings* s = GetAppSettings();
    // One control change and the condition that it must bring about in the stored settings. Both
    // are lambdas because they run later, after the defaults have been restored for their case.
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> holds;
    };
    const std::vector<Case> cases = {
        // SQL Editor
        {"explain query", [&] { Dialog->chExplainQuery->setChecked(true); },
         [&] { return s->GetTools()->GetSQLEditor()->ExplainQuery; }},
        {"rollback on closing", [&] { Dialog->cbDefAction->setCurrentIndex(1); },
         [&] { return s->GetTools()->TransactDefaultAction == TBaseToolOptions::tcRollback; }},
        {"no transaction confirmation", [&] { Dialog->chDisableTransactConfirm->setChecked(true); },
         [&] { return s->GetTools()->DisableTransactConfirm; }},
        {"plan constraints off", [&] { Dialog->chReplaceKeysInPlan->setChecked(false); },
         [&] { return !Editor(s)->SubstConstraints; }},
        {"AutoDDL off in the editor", [&] { Dialog->chAutoDDLSQLEditor->setChecked(true); },
         [&] { return Editor(s)->AutoDDLOff; }},
        {"same queries for all databases", [&] { Dialog->chSameQueriesForAllDb->setChecked(true); },
         [&] { return s->GetTools()->GetSQLEditor()->SameQueriesForAllDb; }},
        // SQL Script: each box its own member
        {"abort on error cleared skips erroneous statements", [&] { Dialog->chAbortOnError->setChecked(false); },
         [&] {
             // The box is the inverse of its flag: clearing it adds bsoSkipErroneous to the three
             // default flags. Comparing the whole set also catches a box that disturbs another
             // box's flag.
             return Script(s)->BatchOptions ==
                    (S::bsoSkipErroneous | S::bsoRollbackOnError | S::bsoAutostart | S::bsoAutoConnect);
         }},
        {"skip unknown", [&] { Dialog->chSkipUnknown->setChecked(true); },
         [&] { return Script(s)->BatchOptions.testFlag(S::bsoSkipUnknown); }},
        {"no automatic start", [&] { Dialog->chAutoStart->setChecked(false); },
         [&] { return Script(s)->BatchOptions == (S::bsoRollbackOnError | S::bsoAutoConnect); }},
        {"AutoDDL off removes only its member", [&] { Dialog->chAutoDDL->setChecked(true); },
         [&] { return Script(s)->AdvBatchOptions == S::TIBScriptOptions(S::ibsoAutoCommitOpened); }},
        {"asking at the end removes only automatic commit", [&] { Dialog->rgActiveTransactions->SetItemIndex(1); },
         [&] { return Script(s)->AdvBatchOptions == S::TIBScriptOptions(S::ibsoAutoDDL); }},
        {"statements explorer off", [&] { Dialog->chParseSQL->setChecked(false); },
         [&] { return !Script(s)->ParseSQL; }},
        // Query Builder
        {"drag field name", [&] { Dialog->chDragFieldName->setChecked(true); },
         [&] { return s->GetTools()->GetQueryBuilder()->General == (Q::qboRowSelect | Q::qboDragFieldName); }},
        {"no sorting tab", [&] { Dialog->chSorting->setChecked(false); },
         [&] {
             // The whole set again: clearing one box may take away the sorting tab and nothing
             // else.
             return s->GetTools()->GetQueryBuilder()->Tabs ==
                    (Q::qbtCriterions | Q::qbtSelection | Q::qbtGroupCriterions);
         }},
        {"lowercase keywords", [&] { Dialog->cbKeywordsFormat->setCurrentIndex(2); },
         [&] {
             // The combo position selects the format; position 2 must be stored as lower case.
             return s->GetTools()->GetQueryBuilder()->GetScriptFormat()->GetKeywordsFormat() ==
                    TQBScriptFormat::qfmLowerCase;
         }},
        {"select only", [&] { Dialog->cbSelectOnly->setChecked(true); },
         [&] { return s->GetTools()->GetQueryBuilder()->OnlySelect; }},
        // Print Metadata, Dependencies, Database Monitor, Extract
        {"letter paper", [&] { Dialog->raPaperSize->SetItemIndex(1); },
         [&] { return s->GetReports()->PaperSize == 1; }},
        {"hide empty categories inverted", [&] { Dialog->chHideEmptyDpndObjCats->setChecked(true); },
         [&] { return !s->GetTools()->ShowEmptyDependencyCategories; }},
        {"objects the root depends on", [&] { Dialog->rgMode->SetItemIndex(2); },
         [&] { return s->GetTools()->DepTreeViewStyle == TBaseToolOptions::dtDependOn; }},
        {"no history", [&] { Dialog->edHistItemNumInDepTree->setValue(0); },
         [&] { return s->GetTools()->HistItemNumInDepTree == 0; }},
        {"no domains", [&] { Dialog->chShowDomains->setChecked(false); },
         [&] { return !Tools(s)->ShowDomainsInDepTree; }},
        {"simple dependencies", [&] { Dialog->chUseSimpleDependencies->setChecked(true); },
         [&] { return Tools(s)->UseSimpleDependencies; }},
        {"monitor refresh", [&] { Dialog->edRefreshDBInfoTimer->setValue(1000000000); },
         [&] { return Tools(s)->DBInfoRefreshInterval == 1000000000; }},
        {"template on run", [&] {
             // Two controls form one case: the box, which also enables the edit, and then the
             // path. The accented letter checks that the path is stored as UTF-8.
             Dialog->chAutoTemplate->setChecked(true);
             Dialog->edAutoTemplate->setText(QStringLiteral("/tmp/t\u00e9mplate.xml"));
         },
         [&] {
             return Tools(s)->GetExtract()->UseAutoTemplate &&
                    Tools(s)->GetExtract()->AutoTemplateName == QStringLiteral("/tmp/t\u00e9mplate.xml").toUtf8();
         }},
        // Data Export: blanks are kept, an empty box stores an empty text
        {"formats as typed", [&] {
             // The blanks at both ends belong to the format, so trimming the text anywhere on its
             // way would fail the case.
             Dialog->frDataFormats->SetFloatFormat(QStringLiteral(" #,##0.00 "));
             Dialog->frDataFormats->SetNullString(QString());
             Dialog->chDEAutoSaveFormat->setChecked(false);
         },
         [&] {
             TBaseDataExportOptions* e = s->GetTools()->GetDataExport();
             // BooleanTrue was not edited and must still have its default beside the three changed
             // values.
             return e->FloatFormat == " #,##0.00 " && e->NullString.isEmpty() &&
                    !e->AutoSaveFormat && e->BooleanTrue == "true";
         }},
        // Color & Formats
        {"a typed integer mask joins its list", [&] { Dialog->cbIntMask->setEditText(QStringLiteral("0000")); },
         [&] { return s->GetGrid()->GetIntFormat() == "0000" && s->GetGrid()->GetIntFormats().contains("0000"); }},
        {"float mask", [&] { Dialog->cbFltMask->setEditText(QStringLiteral("0.0")); },
         [&] { return s->GetGrid()->GetFloatFormatText() == "0.0"; }},
        {"NULL text", [&] { Dialog->edNullText->setText(QStringLiteral("<null>")); },
         [&] { return s->GetGrid()->NullText == "<null>"; }},
        {"a named row colour", [&] { Dialog->cbRowColor->SetColorValue(clRed); },
         [&] { return s->GetGrid()->RowColor == clRed; }},
        {"the default entry keeps the colour", [&] { Dialog->cbGridColor->SetColorValue(clDefault); },
         [&] { return s->GetGrid()->GridColor == TBaseGridOptions().GridColor; }},
        // Advanced
        {"buttons for the focused record", [&] { Dialog->rgShowEditButtons->SetItemIndex(1); },
         [&] { return s->GetGrid()->ShowEditButtons == G::gsebForFocusedRecord; }},
        {"vertical cards", [&] { Dialog->rgCardLayoutDirection->SetItemIndex(1); },
         [&] { return s->GetGrid()->CardLayoutDirection == G::ldVertical; }},
        {"detail tabs on the left", [&] { Dialog->rgSubLevelTabPos->SetItemIndex(1); },
         [&] { return !s->GetGrid()->DetailTabsOnTop; }},
        {"memo lines", [&] { Dialog->edMemoLines->setValue(2); }, [&] { return s->GetGrid()->FVMemoLines == 2; }},
        {"cell hints", [&] { Dialog->chGridCellHints->setChecked(true); },
         [&] { return s->GetGrid()->GridCellHints; }},
        // Column Options
        {"popup memo editors inverted", [&] { Dialog->chPopupTextEdit->setChecked(true); },
         [&] { return !s->GetGrid()->ShowTextFields; }},
        {"large increment", [&] { Dialog->edGridColSpinLargeInc->setValue(250); },
         [&] { return s->GetGrid()->GridColSpinLargeInc == 250.0; }},
        {"buttons left and right", [&] { Dialog->rgGridColSpinButtonPos->SetItemIndex(1); },
         [&] { return s->GetGrid()->GridColSpinButtonPos == G::sbpHorzLeftRight; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the defaults of the pages it touches.
        GetAppSettings()->GetTools()->SetDefaults();
        GetAppSettings()->GetGrid()->SetDefaults();
        // The working copy still holds the previous case's edit, so it takes over the restored
        // defaults before the controls are loaded. Without this step, Apply would store the old
        // edit again.
        Dialog->WorkingCopy()->Assign(GetAppSettings());
        Dialog->LoadControls();
        c.edit();
        // Stops the test when Apply is refused, because the condition below would then be read
        // from settings that were not updated.
        ASSERT_TRUE(Dialog->ApplyClick());
        EXPECT_TRUE(c.holds());
    }
}

// OK without edits leaves the store as it was, values no control shows included.
TEST_F(OptionsToolPages, OkWithoutEditsKeepsTheStore)
{
    TIBAppSettings* s = GetAppSettings();
    // The values below include ones that the controls cannot show exactly. Saving must leave such
    // a value alone unless its control was changed.
    s->GetTools()->GetQueryBuilder()->General = Q::qboRowSelect | Q::qboClearTabsOnTypeChange;
    s->GetTools()->GetQueryBuilder()->Tabs = Q::qbtSelection | Q::qbtData;
    s->GetReports()->PaperSize = 9;
    s->GetTools()->TransactDefaultAction = TBaseToolOptions::TTransactDefaultAction(5);
    // The spin box works in whole numbers and shows 2 for 1.5; writing the shown value back would
    // alter the setting.
    s->GetGrid()->GridColSpinInc = 1.5;
    s->GetGrid()->GridLines = G::glVertical;
    s->GetTools()->GetDataExport()->DateFormat = " dd.mm ";
    Script(s)->BatchOptions = S::TBatchOptions(S::bsoSkipErroneous | S::bsoSkipUnknown);
    Script(s)->AdvBatchOptions = {};
    s->Save();
    // A new form, so that the controls and the working copy start from the values just saved.
    Dialog.reset(CreateForm<TfmIBOptions>());
    Dialog->LoadControls();
    // Taken after loading, so the comparison further down covers what OK does and nothing earlier.
    const QString before = Store();
    // Paper size 9 has no entry of its own, so the group shows entry 0, while the stored 9 must
    // survive OK.
    EXPECT_EQ(Dialog->raPaperSize->ItemIndex(), 0);
    EXPECT_EQ(Dialog->cbDefAction->currentIndex(), 0);
    EXPECT_EQ(Dialog->edGridColSpinInc->value(), 2);
    // The single value glVertical is spread over two boxes, the horizontal one cleared and the
    // vertical one ticked.
    EXPECT_FALSE(Dialog->chHorzLines->isChecked());
    EXPECT_TRUE(Dialog->chVertLines->isChecked());
    // These three controls are inverse to their flags: skipping erroneous statements clears the
    // abort box, and the empty advanced set shows as asking at the end and as AutoDDL off.
    EXPECT_FALSE(Dialog->chAbortOnError->isChecked());
    EXPECT_EQ(Dialog->rgActiveTransactions->ItemIndex(), 1);
    EXPECT_TRUE(Dialog->chAutoDDL->isChecked());
    Dialog->accept();
    // Confirms that the dialog really closed with OK; a refused OK would also leave the store as
    // it was and prove nothing.
    ASSERT_EQ(Dialog->result(), QDialog::Accepted);
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(Store().toStdString(), before.toStdString());
    // The in-memory options are checked besides the saved text, since the two could differ.
    EXPECT_EQ(s->GetTools()->GetQueryBuilder()->General, Q::qboRowSelect | Q::qboClearTabsOnTypeChange);
    EXPECT_EQ(s->GetTools()->GetQueryBuilder()->Tabs, Q::qbtSelection | Q::qbtData);
    EXPECT_EQ(s->GetReports()->PaperSize, 9);
    EXPECT_EQ(s->GetGrid()->GridColSpinInc, 1.5);
}

// Cancel after editing every text, combo and box of the dialog leaves the store as it was.
TEST_F(OptionsToolPages, CancelAfterEditingEveryControlKeepsTheStore)
{
    // Two snapshots are needed, as Cancel must leave both the saved store and the settings object
    // in memory unchanged.
    const QString before = Store();
    const QStringList values = test::PublishedValues(GetAppSettings());
    EditEveryControl();
    // The search goes through all levels of child widgets, so it also finds the line edits inside
    // spin boxes and editable combos. Read-only ones are left out, as a user could not type there.
    for (QLineEdit* edit : Dialog->findChildren<QLineEdit*>())
        if (!edit->isReadOnly())
            edit->setText(edit->text() + QStringLiteral(" x"));
    // Moves each combo one entry on and wraps at the end: with three entries, 2 becomes (2 + 1) %
    // 3 = 0. Combos with fewer than two entries are skipped, which also avoids a division by zero.
    for (QComboBox* combo : Dialog->findChildren<QComboBox*>())
        if (combo->count() > 1)
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    Dialog->reject();
    EXPECT_EQ(Store().toStdString(), before.toStdString());
    // An empty difference means equal values; otherwise the failure names the lines that changed.
    EXPECT_EQ(test::DiffLines(test::PublishedValues(GetAppSettings()), values), "");
}

// "Don't save queries" turns the question about saving them off, and back on it leaves it.
TEST_F(OptionsToolPages, NotSavingQueriesTurnsTheQuestionOff)
{
    // The first two fields are the stored state and the box as the user leaves it; the last two
    // are the expected question flag after saving and the expected state of the favourites box.
    struct Case {
        bool kept;
        bool dontSave;
        bool notSaveQueries;
        bool favouritesEnabled;
    };
    // The flag is set only when the box goes from cleared to ticked, as in the first row. In the
    // last row the contents were already not kept, so the box loads ticked, nothing changes, and
    // the flag stays false.
    const std::vector<Case> cases = {
        {true, true, true, false},
        {true, false, false, true},
        {false, false, false, true},
        {false, true, false, false},
    };
    TBaseAppSettings* copy = Dialog->WorkingCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kept) + std::to_string(c.dontSave));
        // The box is the inverse of this option: contents that are kept load as a cleared box.
        copy->GetTools()->GetSQLEditor()->SQLEditorKeepContents = c.kept;
        copy->GetConfirmations()->NotSaveQueries = false;
        Dialog->LoadControls();
        EXPECT_EQ(Dialog->chDontSaveSQLEditor->isChecked(), !c.kept);
        Dialog->chDontSaveSQLEditor->setChecked(c.dontSave);
        // The favourites box is available just while queries are being saved, whichever way the
        // other box reached its state.
        EXPECT_EQ(Dialog->chAlwaysSaveFavQueries->isEnabled(), c.favouritesEnabled);
        Dialog->SaveControls();
        EXPECT_EQ(copy->GetTools()->GetSQLEditor()->SQLEditorKeepContents, !c.dontSave);
        EXPECT_EQ(copy->GetConfirmations()->NotSaveQueries, c.notSaveQueries);
    }
    // Cleared again after it was set, the question stays off.
    copy->GetConfirmations()->NotSaveQueries = true;
    Dialog->LoadControls();
    // The last case left the contents not kept, so the box has loaded ticked and this is a real
    // change. It turns saving back on but must not clear the flag.
    Dialog->chDontSaveSQLEditor->setChecked(false);
    Dialog->SaveControls();
    EXPECT_TRUE(copy->GetConfirmations()->NotSaveQueries);
}

// Grid lines: the two boxes and the four values.
TEST_F(OptionsToolPages, GridLinesFollowTheirBoxes)
{
    // Each row gives the stored value, then the horizontal box and the vertical box.
    const std::vector<std::tuple<G::TGridLines, bool, bool>> cases = {
        {G::glBoth, true, true},
        {G::glHorizontal, true, false},
        {G::glVertical, false, true},
        {G::glNone, false, false},
    };
    TBaseGridOptions* grid = Dialog->WorkingCopy()->GetGrid();
    for (const auto& [lines, horizontal, vertical] : cases) {
        SCOPED_TRACE(int(lines));
        grid->GridLines = lines;
        Dialog->LoadControls();
        EXPECT_EQ(Dialog->chHorzLines->isChecked(), horizontal);
        EXPECT_EQ(Dialog->chVertLines->isChecked(), vertical);
        // Overwrites the option before saving, so the value compared below has to come from the
        // boxes and cannot simply be the one set above.
        grid->GridLines = G::glBoth;
        Dialog->SaveControls();
        EXPECT_EQ(grid->GridLines, lines);
    }
}

// Enabling: the memo line count follows "Large memo editor", the template edit its box.
TEST_F(OptionsToolPages, BoxesEnableTheirControls)
{
    TBaseAppSettings* copy = Dialog->WorkingCopy();
    // Both starting states are needed: loading must set the enabled state either way, and the
    // toggles further down must then reverse it.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        copy->GetGrid()->FVBigMemo = on;
        Tools(copy)->GetExtract()->UseAutoTemplate = on;
        Dialog->LoadControls();
        EXPECT_EQ(Dialog->edMemoLines->isEnabled(), on);
        EXPECT_EQ(Dialog->edAutoTemplate->isEnabled(), on);
        Dialog->chBigMemo->setChecked(!on);
        // Unlike setChecked, click() acts as a user's click and also sends the clicked signal.
        Dialog->chAutoTemplate->click();
        EXPECT_EQ(Dialog->edMemoLines->isEnabled(), !on);
        EXPECT_EQ(Dialog->edAutoTemplate->isEnabled(), !on);
    }
    // Takes the place of the file dialog; returning true means that a file was chosen, and the
    // name goes back through the reference.
    Dialog->TemplateFileChooser = [](QString& name) {
        name = QStringLiteral("/tmp/chosen.xml");
        return true;
    };
    // The last pass of the loop left this edit disabled. Calling its button handler directly works
    // regardless of that.
    Dialog->edAutoTemplate->OnButtonClick(Dialog->edAutoTemplate, 0);
    EXPECT_EQ(Dialog->edAutoTemplate->text(), "/tmp/chosen.xml");
}

// The flag boxes of the query builder change their own members; the others keep theirs.
TEST_F(OptionsToolPages, QueryBuilderBoxesChangeTheirOwnMembers)
{
    TBaseQueryBuilderOptions* qb = Dialog->WorkingCopy()->GetTools()->GetQueryBuilder();
    // The first two fields are loaded and the last two are expected after one box has been
    // toggled. The box pointers stay valid because this test does not rebuild the form.
    struct Case {
        Q::TQBGeneralOptions general;
        Q::TQBTabs tabs;
        QCheckBox* toggled;
        Q::TQBGeneralOptions savedGeneral;
        Q::TQBTabs savedTabs;
    };
    // The first row adds a flag beside one that must be kept. The second takes sorting away from
    // sorting and data, which leaves data. The third starts from empty sets, so exactly one flag
    // may appear.
    const std::vector<Case> cases = {
        {Q::qboClearTabsOnTypeChange, Q::qbtData, Dialog->chRowSelect,
         Q::qboClearTabsOnTypeChange | Q::qboRowSelect, Q::qbtData},
        {Q::qboRowSelect | Q::qboShowFieldTypes, Q::qbtSorting | Q::qbtData, Dialog->chSorting,
         Q::qboRowSelect | Q::qboShowFieldTypes, Q::qbtData},
        {{}, {}, Dialog->chHideSelection, Q::qboHideSelection, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggled->objectName().toStdString());
        qb->General = c.general;
        qb->Tabs = c.tabs;
        Dialog->LoadControls();
        // Toggles from whatever was loaded, so the same line serves the cases that add a flag and
        // the one that removes it.
        c.toggled->setChecked(!c.toggled->isChecked());
        Dialog->SaveControls();
        EXPECT_EQ(qb->General, c.savedGeneral);
        EXPECT_EQ(qb->Tabs, c.savedTabs);
    }
}

// Reset Current Category on the new pages: what each sets back and what it keeps.
TEST_F(OptionsToolPages, ResetCurrentCategoryOnTheToolPages)
{
    TBaseAppSettings* copy = Dialog->WorkingCopy();
    // Moves values away from their defaults, both those a page should reset and those it should
    // leave. It runs again for each case because the previous reset has already restored some of
    // them.
    auto seed = [&] {
        copy->GetTools()->GetSQLEditor()->ExplainQuery = true;
        copy->GetTools()->DisableTransactConfirm = true;
        Script(copy)->BatchOptions = S::bsoSkipUnknown;
        copy->GetTools()->GetQueryBuilder()->OnlySelect = true;
        Tools(copy)->GetExtract()->UseAutoTemplate = true;
        Tools(copy)->GetExtract()->AutoTemplateName = "kept.xml";
        copy->GetReports()->PaperSize = 1;
        copy->GetReports()->DontSavePrintDataOpts = TBaseReportOptions::pdoCards;
        copy->GetTools()->HistItemNumInDepTree = 3;
        Tools(copy)->ShowDomainsInDepTree = false;
        copy->GetTools()->AllowParams = false;
        copy->GetTools()->GetDataExport()->NullString = "nix";
    };
    // For each page, one condition shows that the reset happened and the other that it did not
    // reach too far.
    struct Case {
        TTabSheet* page;
        std::function<bool()> reset;
        std::function<bool()> kept;
    };
    // Several kept values sit in the same object as the reset ones. The extract page clears the
    // use of a template but leaves its name "kept.xml", and the print page puts the paper size
    // back to 0 but leaves the print data options. On the dependencies page the history count goes
    // from 3 to 20, while AllowParams stays false.
    const std::vector<Case> cases = {
        {Dialog->tsSQLEditor, [&] { return !copy->GetTools()->GetSQLEditor()->ExplainQuery; },
         [&] { return copy->GetTools()->DisableTransactConfirm; }},
        {Dialog->tsSQLScript, [&] { return Script(copy)->BatchOptions == TIBSQLScriptOptions().BatchOptions; },
         [&] { return copy->GetTools()->GetSQLEditor()->ExplainQuery; }},
        {Dialog->tsQueryBuilder, [&] { return !copy->GetTools()->GetQueryBuilder()->OnlySelect; },
         [&] { return copy->GetReports()->PaperSize == 1; }},
        {Dialog->tsExtractDatabase, [&] { return !Tools(copy)->GetExtract()->UseAutoTemplate; },
         [&] { return Tools(copy)->GetExtract()->AutoTemplateName == "kept.xml"; }},
        {Dialog->tsPrintMetadata, [&] { return copy->GetReports()->PaperSize == 0; },
         [&] { return copy->GetReports()->DontSavePrintDataOpts == TBaseReportOptions::pdoCards; }},
        {Dialog->tsDependencies,
         [&] { return copy->GetTools()->HistItemNumInDepTree == 20 && Tools(copy)->ShowDomainsInDepTree; },
         [&] { return !copy->GetTools()->AllowParams; }},
        {Dialog->tsDataExport, [&] { return copy->GetTools()->GetDataExport()->NullString == "null"; },
         [&] { return copy->GetReports()->PaperSize == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page->objectName().toStdString());
        seed();
        Dialog->LoadControls();
        // The reset acts on the page being shown, so the page must be brought up first.
        Show(c.page);
        ASSERT_TRUE(Dialog->CanResetCurrent());
        Dialog->ResetCurrentCategoryClick();
        // Read from the working copy with no SaveControls or Apply in between, so the reset itself
        // has to update it.
        EXPECT_TRUE(c.reset());
        EXPECT_TRUE(c.kept());
    }
    // These pages offer no reset, so the check must refuse each of them while it is the current
    // page.
    for (TTabSheet* page : {Dialog->tsColorFormats, Dialog->tsGridAdvanced, Dialog->tsColumnOptions,
                            Dialog->tsDatabaseMonitor, Dialog->tsQBStyle}) {
        SCOPED_TRACE(page->objectName().toStdString());
        Show(page);
        EXPECT_FALSE(Dialog->CanResetCurrent());
    }
}

// The palette boxes take the colour dialog's choice; the style controls their members.
TEST_F(OptionsToolPages, QueryBuilderStyleAndPalette)
{
    TBaseQueryBuilderOptions* qb = Dialog->WorkingCopy()->GetTools()->GetQueryBuilder();
    qb->GetPalette()->SetSubQuery(0x123456);
    // The combo has no entry for 7. It shows entry 0 below, yet 7 must still be there after
    // saving.
    qb->GetStyle()->SetButtonStyle(TQBStyle::TQBButtonStyle(7));
    Dialog->LoadControls();
    ASSERT_EQ(Dialog->QBPaletteBoxes.size(), 16);
    TColorBox* subQuery = Dialog->findChild<TColorBox*>(QStringLiteral("pxSubQuery"));
    TColorBox* field = Dialog->findChild<TColorBox*>(QStringLiteral("pxFieldText"));
    // findChild gives null when no widget has the name, so this stops the test before the pointers
    // are used.
    ASSERT_TRUE(subQuery && field);
    EXPECT_EQ(subQuery->ColorValue(), 0x123456);
    // A colour without a name appears as a dollar sign and eight hex digits, so 0x123456 becomes
    // $00123456; a named one such as clRed shows its name.
    EXPECT_EQ(subQuery->toolTip(), "$00123456");
    EXPECT_EQ(Dialog->cbConditionButton->currentIndex(), 0);
    // A cancelled colour dialog keeps the colour; OK gives the box the choice.
    subQuery->ColorChooser = [](TColor&) { return false; };
    subQuery->click();
    EXPECT_EQ(subQuery->ColorValue(), 0x123456);
    // The chooser changes the colour through its reference, and true tells the box to take it
    // over.
    field->ColorChooser = [](TColor& color) {
        color = clRed;
        return true;
    };
    field->click();
    EXPECT_EQ(field->ColorValue(), clRed);
    EXPECT_EQ(field->toolTip(), "Red");
    // The choice stays in the box until SaveControls runs; the working copy must not have it yet.
    EXPECT_NE(qb->GetPalette()->GetItemText(), clRed);
    Dialog->cbObjectBorderKind->setCurrentIndex(3);
    Dialog->cbXPTablesStyle->setChecked(false);
    Dialog->chFlatObjects->setChecked(false);
    Dialog->SaveControls();
    EXPECT_EQ(qb->GetPalette()->GetItemText(), clRed);
    // Neither this colour nor the button style was changed by the user, so saving must return both
    // exactly as loaded, including the style that the combo could not show.
    EXPECT_EQ(qb->GetPalette()->GetSubQuery(), 0x123456);
    EXPECT_EQ(qb->GetStyle()->GetButtonStyle(), TQBStyle::TQBButtonStyle(7));
    EXPECT_EQ(qb->GetStyle()->GetObjectStyle()->GetBorderKind(), TQBObjectStyle::qbkSunken);
    EXPECT_EQ(qb->GetStyle()->GetTableStyle(), TQBStyle::qtsStandard);
    EXPECT_FALSE(qb->GetStyle()->GetObjectStyle()->GetFlat());
}

} // namespace

namespace {

// The designer frame on its own options object.
class DesignerOptions : public ::testing::Test {
protected:
    // The element list is filled before the options are loaded, in the order the frame is meant to
    // be used. The frame goes on working with the Options object it is given here.
    void SetUp() override
    {
        Options.SetDefaults();
        Frame.InitElements(InterBaseKinds);
        Frame.LoadOptions(&Options);
    }
    // Returns the captions in list order, so that a comparison covers both the selection and the
    // order of the kinds.
    QStringList Shown() const
    {
        QStringList captions;
        for (int i = 0; i < Frame.lstElements->count(); ++i)
            captions << Frame.lstElements->item(i)->text();
        return captions;
    }
    // A bit mask in which bit n stands for kind n. Six bits are set, for kinds 0, 1, 2, 6, 7 and
    // 13, so the list has six entries.
    static constexpr uint32_t InterBaseKinds = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 6) | (1u << 7) | (1u << 13);
    // Declared before Frame and therefore destroyed after it, since the frame edits this object in
    // place.
    TBaseVDDOptions Options;
    TVDBDOptionsFrame Frame;
};

// The element list keeps the table order and only the kinds the server kind has.
TEST_F(DesignerOptions, TheListShowsTheKindsOfTheServer)
{
    EXPECT_EQ(Shown().join(QLatin1Char(',')).toStdString(), "Workspace,Selected item,Table,Relation,Field,Comment");
    // A mask of 0 stands for no filter, not for an empty list: all 14 kinds appear.
    Frame.InitElements(0);
    EXPECT_EQ(Shown().size(), 14);
    EXPECT_EQ(Shown().at(9), "Unique field");
}

// Which style controls each kind enables.
TEST_F(DesignerOptions, ElementsEnableTheirStyleControls)
{
    struct Case {
        int kind;
        bool pen, font, fontColor;
    };
    // The rows cover the six kinds in the mask. Name and bold are enabled together, but the font
    // colour is separate: kind 6 has the colour without the font, and kind 7 has both but no pen.
    const std::vector<Case> cases = {
        {0, false, false, false}, {6, false, false, true}, {2, true, true, true},
        {1, true, true, true},    {7, false, true, true},  {13, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Selects by kind number and not by row; kind 13, for instance, sits in a list of just six
        // rows.
        Frame.SelectKind(c.kind);
        // Stops when the kind was not selected, because the checks below would then describe the
        // element chosen before it.
        ASSERT_EQ(Frame.SelectedKind(), c.kind);
        EXPECT_EQ(Frame.edPenColor->isEnabled(), c.pen);
        EXPECT_EQ(Frame.cbFontName->isEnabled(), c.font);
        EXPECT_EQ(Frame.chBold->isEnabled(), c.font);
        EXPECT_EQ(Frame.edFontColor->isEnabled(), c.fontColor);
    }
}

// Style edits reach the selected element at once; a blank size stores 10.
TEST_F(DesignerOptions, StyleEditsReachTheSelectedElement)
{
    Frame.SelectKind(vdbdTable);
    // Points into the options object that the frame edits, so the changes can be read here without
    // a save.
    TvDBDObjectAttr* table = Options.ObjectAttr(vdbdTable);
    const TvDBDObjectAttr* field = Options.ObjectAttr(vdbdField);
    // Noted beforehand to show later that editing the table's style leaves another element's font
    // alone.
    const QByteArray fieldFont = field->GetFont()->Name;
    // Typed texts and the sizes they must store. The empty text gives 10, which also differs from
    // the sizes of the other two rows.
    const std::vector<std::pair<const char*, int>> sizes = {{"", 10}, {"14", 14}, {"999", 999}};
    for (const auto& [text, stored] : sizes) {
        SCOPED_TRACE(text);
        Frame.cbVDDFontSize->setEditText(QString::fromLatin1(text));
        EXPECT_EQ(table->GetFont()->Size, stored);
    }
    Frame.chItalic->setChecked(true);
    Frame.edBrushColor->SetColorValue(clRed);
    Frame.edPenColor->SetColorValue(clNavy);
    EXPECT_TRUE(table->GetFont()->Style.testFlag(TFont::fsItalic));
    // The table's font is bold already, so adding italic must join the style set and not replace
    // it.
    EXPECT_TRUE(table->GetFont()->Style.testFlag(TFont::fsBold));
    EXPECT_EQ(table->GetBackgroundColor(), clRed);
    EXPECT_EQ(table->GetPenColor(), clNavy);
    EXPECT_EQ(field->GetFont()->Name, fieldFont);
    // Choosing another element shows its own style and changes nothing.
    Frame.SelectKind(vdbdComment);
    // Selecting an element fills the same controls that write to the options. If that filling were
    // taken for an edit, styles would be overwritten, which is why the table's red is checked once
    // more.
    EXPECT_EQ(Frame.edBrushColor->ColorValue(), Options.ObjectAttr(vdbdComment)->GetBackgroundColor());
    EXPECT_EQ(table->GetBackgroundColor(), clRed);
}

// Apply to All copies the selected style to every kind, those the list hides included.
TEST_F(DesignerOptions, ApplyToAllReachesHiddenKinds)
{
    Frame.SelectKind(vdbdTable);
    Frame.edBrushColor->SetColorValue(TColor(0x00FF00));
    Frame.cbVDDFontSize->setEditText(QStringLiteral("22"));
    Frame.ApplyToAllClick();
    // Runs over every kind number, although the list shows six, so the copy cannot be limited to
    // the visible entries.
    for (int kind = 0; kind < vdbdObjectTypeCount; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Options.ObjectAttr(TvDBDObjectType(kind))->GetBackgroundColor(), TColor(0x00FF00));
        EXPECT_EQ(Options.ObjectAttr(TvDBDObjectType(kind))->GetFont()->Size, 22);
    }
}

// The boxes and sizes load and save their options; the dialog hides the attribute box.
TEST_F(DesignerOptions, OptionsLoadAndSave)
{
    Options.Notation = TBaseVDDOptions::mnIE;
    Options.GridXSize = 200;
    Options.DrawFKNames = true;
    Options.OpenLastFile = true;
    // Loaded a second time because SetUp loaded the options before these fields were changed, and
    // the boxes do not follow a direct change.
    Frame.LoadOptions(&Options);
    EXPECT_EQ(Frame.cbNotation->currentIndex(), 1);
    EXPECT_EQ(Frame.seGridXSize->value(), 200);
    EXPECT_TRUE(Frame.chDrawFKNames->isChecked());
    Frame.cbNotation->setCurrentIndex(0);
    Frame.seGridYSize->setValue(2);
    Frame.chShowPageBorders->setChecked(false);
    Frame.chOpenLastFile->setChecked(false);
    // A fresh object as the target: the grid width of 200 and the other loaded values can get here
    // only through the frame's controls.
    TBaseVDDOptions saved;
    Frame.SaveOptions(&saved);
    EXPECT_EQ(saved.Notation, TBaseVDDOptions::mnIDEF1x);
    EXPECT_EQ(saved.GridXSize, 200);
    EXPECT_EQ(saved.GridYSize, 2);
    EXPECT_FALSE(saved.DrawPageBounds);
    EXPECT_FALSE(saved.OpenLastFile);
    EXPECT_TRUE(saved.DrawFKNames);
    // The call must return a number below zero as well as hide the box. isHidden is the right test
    // here because it reports the box's own state; in a frame that is not shown, isVisible would
    // be false for every box.
    EXPECT_LT(Frame.HideAttrInfoOption(), 0);
    EXPECT_TRUE(Frame.chShowAttrInfo->isHidden());
}

} // namespace
