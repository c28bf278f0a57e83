/*
 * Builds the server flavour's own part of the environment options dialog on top of a base dialog
 * and hooks that dialog into the application. The base creates the common pages; the page builders
 * here retag, hide or extend them and add new pages, tying each new control to a field of the
 * settings object by a load and a save step. UpdateEnabling then keeps dependent controls in step
 * while the user works. A kind code can be translated to a page name, so that the dialog opens at
 * the page for the object being edited. The free functions at the end show the dialog, register it
 * under a creator name and copy stored shortcuts onto action lists.
 */
#include "settingsdialogs/IBOptionsF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/BaseOptions.h"
#include "settings/GlobalShortcuts.h"
#include "settings/IBOptions.h"
#include "settingsdialogs/OptionsControls.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "shell/BaseF.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QBoxLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace harlock {

TfmIBOptions::TfmIBOptions(QWidget* parent) : TfmBaseOptions(parent)
{
    setObjectName(QStringLiteral("fmIBOptions"));
}

// Takes ownership of the raw pointer from NewAppSettings. The page builders downcast the parts of
// FSettings to the TIB classes with static_cast, which checks nothing at run time, so the settings
// object has to be of this flavour.
std::unique_ptr<TBaseAppSettings> TfmIBOptions::CreateSettings()
{
    return std::unique_ptr<TBaseAppSettings>(NewAppSettings());
}

// The base call has to come first: the code after it works on tsTools, chSuccess, tsConfirmations
// and other controls that are not created here. The three builders follow, and the final move of a
// box needs both it and its anchor in place.
void TfmIBOptions::BuildPages()
{
    TfmBaseOptions::BuildPages();
    TBaseAppSettings* s = FSettings.get();
    // These accessors fetch the options part again on each call instead of keeping a reference to
    // it. They do hold the raw settings pointer, so the object in FSettings must stay the same one
    // for as long as the bindings made from them are in use.
    auto conf = [s]() -> TIBConfirmations& { return *static_cast<TIBConfirmations*>(s->GetConfirmations()); };
    auto tools = [s]() -> TIBToolOptions& { return *static_cast<TIBToolOptions*>(s->GetTools()); };

    // "Tools" opens a level over the tool pages; "Data Export" closes it.
    tsTools->SetTag(4001);
    using Op = TSQLMonitorOptions;
    chSMCommitRet = AddMonitorOperation(QStringLiteral("chSMCommitRet"), Loc("sCommitRetaining", "Commit Retaining"),
                                        Op::sqlmCommitRetaining);
    chSMRollbackRet = AddMonitorOperation(QStringLiteral("chSMRollbackRet"),
                                          Loc("sRollbackRetaining", "Rollback Retaining"), Op::sqlmRollbackRetaining);
    chSMPrepare = AddMonitorOperation(QStringLiteral("chSMPrepare"), Loc("sPrepareQuery", "Prepare Query"),
                                      Op::sqlmPrepare);
    chSMFetchRecord = AddMonitorOperation(QStringLiteral("chSMFetchRecord"), Loc("sFetchRecord", "Fetch Record"),
                                          Op::sqlmFetchRecord);
    chServices = AddMonitorOperation(QStringLiteral("chServices"), Loc("sServiceOperations", "Service operations"),
                                     Op::sqlmServiceOperations);
    chSMRecCount = AddMonitorOperation(QStringLiteral("chSMRecCount"),
                                       Loc("sRecordsCountRequest", "Records count request"), Op::sqlmGetRecCount);
    // An inherited box that is made visible for this flavour; it is not created in this method.
    chSuccess->show();
    chShowLibraryWarnings = AddCheck(tsConfirmations, QStringLiteral("chShowLibraryWarnings"),
                                     Loc("sShowLibraryWarnings", "Show client library warnings"),
                                     [conf]() -> bool& { return conf().LibraryWarning; });
    chShowRefreshWarnings = AddCheck(tsConfirmations, QStringLiteral("chShowRefreshWarnings"),
                                     Loc("sShowRefreshWarnings", "Show refresh database warnings"),
                                     [conf]() -> bool& { return conf().RefreshWarning; });
    chShowNONEConnectionWarnings = AddCheck(tsConfirmations, QStringLiteral("chShowNONEConnectionWarnings"),
                                            Loc("sShowNONEConnectionWarnings", "Show NONE charset connection warnings"),
                                            [conf]() -> bool& { return conf().NONECharsetWarning; });
    chShowConnectedServices = AddCheck(tsTools, QStringLiteral("chShowConnectedServices"),
                                       Loc("sShowConnectedServices", "Show only connected databases for services"),
                                       [tools]() -> bool& { return tools().ShowConnectedSrvs; });
    BuildExplorerPages();
    BuildEditorPages();
    BuildToolPages();
    // Right below the database list box of the base page.
    if (auto* box = qobject_cast<QBoxLayout*>(tsTools->layout())) {
        // The box is taken out before it is put back, so that the layout does not hold it twice
        // and the anchor's index is read from the final arrangement. With the anchor at 2 and the
        // box at the end, it lands at 3. An anchor missing from the layout would give -1 + 1 = 0,
        // the top.
        box->removeWidget(chShowConnectedServices);
        box->insertWidget(box->indexOf(chShowConnectedDBs) + 1, chShowConnectedServices);
    }
}

// Sets up the explorer, grid and SQL Assistant pages. Inherited controls are adjusted in place and
// the flavour's own are bound through the explorer and grid accessors, so BuildPages of the base
// must have run.
void TfmIBOptions::BuildExplorerPages()
{
    TBaseAppSettings* s = FSettings.get();
    auto explorer = [s]() -> TIBDBExplorerOptions& {
        return *static_cast<TIBDBExplorerOptions*>(s->GetDBExplorer());
    };
    tsDBExplorer->SetTag(3501);
    tsFonts->SetTag(6000);
    tsLocalization->SetTag(8000);
    // "Grid" opens a level over its pages; the last one below it closes the level.
    tsGrid->SetTag(7001);
    tsDataOptions->SetTag(7100);
    tsPrintData->SetTag(7200);
    tsColorFormats->SetTag(7300);
    tsGridAdvanced->SetTag(7400);
    tsColumnOptions->SetTag(7502);
    // Hidden rather than deleted, so the inherited pointer stays valid.
    gbLimitOptions->hide();
    auto grid = [s]() -> TIBGridOptions& { return *static_cast<TIBGridOptions*>(s->GetGrid()); };
    // The group is looked up by its object name, so the string must match the name given where the
    // group is made; otherwise findChild returns null and the box is created without its intended
    // parent.
    chSortByPrimaryKey = AddCheck(tsDataOptions->findChild<QGroupBox*>(QStringLiteral("gbDataAdvanced")),
                                  QStringLiteral("chSortByPrimaryKey"), Loc("sSortByPrimaryKey", "Sort by primary key"),
                                  [grid]() -> bool& { return grid().SortByPrimaryKey; });
    chSortByPrimaryKey->setToolTip(
        Loc("sSortByPrimaryKeyHint", "Use primary key sorting as default sorting for table datagrid"));
    tsSearch->SetTag(3510);

    // The flavour's boxes of "DB Explorer", after the table subobjects.
    auto insertAfter = [this](QWidget* anchor, QWidget* widget) {
        auto* box = qobject_cast<QBoxLayout*>(gbGeneralOptions->layout());
        box->removeWidget(widget);
        box->insertWidget(box->indexOf(anchor) + 1, widget);
    };
    chShowViewSubobjs = AddCheck(gbGeneralOptions, QStringLiteral("chShowViewSubobjs"),
                                 Loc("sShowViewSubobjs", "Show view subobjects"),
                                 [explorer]() -> bool& { return explorer().ShowViewSubobjs; });
    chShowProcSubobjs = AddCheck(gbGeneralOptions, QStringLiteral("chShowProcSubobjs"),
                                 Loc("sShowProcSubobjs", "Show procedure subobjects"),
                                 [explorer]() -> bool& { return explorer().ShowProcedureSubobjs; });
    chShowUDFSubobjs = AddCheck(gbGeneralOptions, QStringLiteral("chShowUDFSubobjs"),
                                Loc("sShowUDFSubobjs", "Show UDF subobjects"),
                                [explorer]() -> bool& { return explorer().ShowUDFSubobjs; });
    // Each call uses the widget placed by the one before as its anchor, so the order of the three
    // calls matters. With the table box at index 3, the view, procedure and UDF boxes end up at 4,
    // 5 and 6.
    insertAfter(chShowTblSubobjs, chShowViewSubobjs);
    insertAfter(chShowViewSubobjs, chShowProcSubobjs);
    insertAfter(chShowProcSubobjs, chShowUDFSubobjs);
    // Makes a caption and a colour box in one row and returns the box, still unbound: the caller
    // adds the Bind. The label pointer is optional and is passed only where the caption must be
    // greyed together with the box.
    auto colorRow = [this](const QString& name, const QString& caption, QLabel** label) {
        auto* row = new QWidget(gbGeneralOptions);
        auto* layout = Unpadded(new QHBoxLayout(row));
        auto* text = new QLabel(caption, row);
        // Swaps a three-letter prefix for "la", so "ccbSystemObjectColor" gives a label named
        // "laSystemObjectColor". Names passed in must therefore start with exactly three prefix
        // letters.
        text->setObjectName(QStringLiteral("la") + name.mid(3));
        auto* combo = new TColorComboBox(row, name);
        text->setBuddy(combo);
        layout->addWidget(text);
        layout->addWidget(combo);
        layout->addStretch(1);
        AddWidget(gbGeneralOptions, row);
        if (label)
            *label = text;
        return combo;
    };
    ccbSystemObjectColor =
        colorRow(QStringLiteral("ccbSystemObjectColor"), Loc("sSystemObjectColor", "System object color"), nullptr);
    // The first function copies the setting into the control and the second copies it back. Both
    // read the member when they run, so the control has to be assigned before either is called.
    Bind([this, explorer] { ccbSystemObjectColor->SetColorValue(explorer().SystemObjectsColor); },
         [this, explorer] { explorer().SystemObjectsColor = ccbSystemObjectColor->ColorValue(); });
    chDetectErrObjects = AddCheck(gbGeneralOptions, QStringLiteral("chDetectErrObjects"),
                                  Loc("sDetectErrObjects", "Detect erroneous objects"),
                                  [explorer]() -> bool& { return explorer().DetectErroneousObjects; });
    ccbErroneousObjectColor = colorRow(QStringLiteral("ccbErroneousObjectColor"),
                                       Loc("sErroneousObjectColor", "Erroneous object color"),
                                       &laErroneousObjectColor);
    Bind([this, explorer] { ccbErroneousObjectColor->SetColorValue(explorer().ErroneousObjectsColor); },
         [this, explorer] { explorer().ErroneousObjectsColor = ccbErroneousObjectColor->ColorValue(); });
    // Connected to toggled, which also fires when code changes the state, so the colour row
    // follows the box on loading as well as on a click.
    connect(chDetectErrObjects, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    // SQL Assistant: the table details move here, with the flavour's items.
    tsSQLAssistant = AddOptionsPage(QStringLiteral("tsSQLAssistant"), Loc("sSQLAssistant", "SQL Assistant"), 3512,
                                    ciSQLAssistant, 11114011);
    const QString fields = Loc("sFields", "Fields");
    const QString description = Loc("sDescription", "Description");
    const QString definition = Loc("sDefinition", "Definition");
    // An item is identified by its tag, not by its position: "Foreign keys" is the fourth entry
    // but carries 2. Entries may be reordered as long as each caption keeps its number.
    rgTablesDetails->SetTaggedItems({{fields, 0},
                                     {Loc("sPrimaryKeys", "Primary keys"), 9},
                                     {Loc("sUniques", "Uniques"), 10},
                                     {Loc("sForeignKeys", "Foreign keys"), 2},
                                     {Loc("sChecks", "Checks"), 6},
                                     {Loc("sIndices", "Indices"), 1},
                                     {Loc("sTriggers", "Triggers"), 7},
                                     {description, 4},
                                     {definition, 5}});
    // Nine items in three columns make three rows.
    rgTablesDetails->SetColumns(3);
    rgTablesDetails->setParent(tsSQLAssistant);
    // Index 0 puts the moved group at the top of the page. The static_cast depends on
    // AddOptionsPage giving the page a vertical box layout.
    static_cast<QVBoxLayout*>(tsSQLAssistant->layout())->insertWidget(0, rgTablesDetails);
    // Wraps a getter and a setter, given as member pointers, into the pair of int functions that
    // AddTaggedGroup takes. The tag is cast straight to TTableDetails, so the item tags of the
    // groups using this helper must be values of that enumeration.
    auto details = [explorer](auto getter, auto setter) {
        return std::make_pair(std::function<int()>([explorer, getter] { return int((explorer().*getter)()); }),
                              std::function<void(int)>([explorer, setter](int tag) {
                                  (explorer().*setter)(TBaseDBExplorerOptions::TTableDetails(tag));
                              }));
    };
    const auto views = details(&TIBDBExplorerOptions::GetViewDetails, &TIBDBExplorerOptions::SetViewDetails);
    // Choosing "Triggers", the second item, hands 7 to SetViewDetails and not the index 1.
    rgViewDetails = AddTaggedGroup(tsSQLAssistant, QStringLiteral("rgViewDetails"),
                                   Loc("sViewDetails", " Views' details in SQL Assistant "),
                                   {{fields, 0}, {Loc("sTriggers", "Triggers"), 7}, {description, 4}, {definition, 5}},
                                   views.first, views.second);
    const auto procs = details(&TIBDBExplorerOptions::GetProcedureDetails, &TIBDBExplorerOptions::SetProcedureDetails);
    // Procedures use the same enumeration as views, so "Parameters" reuses 0, the tag of "Fields"
    // in the view group, while description and definition remain 4 and 5.
    rgProcDetails = AddTaggedGroup(tsSQLAssistant, QStringLiteral("rgProcDetails"),
                                   Loc("sProcDetails", " Procedures' details in SQL Assistant "),
                                   {{Loc("sParameters", "Parameters"), 0}, {description, 4}, {definition, 5}},
                                   procs.first, procs.second);
    const auto udfs = details(&TIBDBExplorerOptions::GetUDFDetails, &TIBDBExplorerOptions::SetUDFDetails);
    rgUDFDetails = AddTaggedGroup(tsSQLAssistant, QStringLiteral("rgUDFDetails"),
                                  Loc("sUDFDetails", " UDFs' details in SQL Assistant "),
                                  {{Loc("sArguments", "Arguments"), 0}, {description, 4}, {definition, 5}},
                                  udfs.first, udfs.second);
    // Exceptions have an enumeration of their own: description is 1 and definition is 2 here,
    // against 4 and 5 in the groups above. Tags must not be copied from one group to the other.
    rgExceptionDetails = AddTaggedGroup(
        tsSQLAssistant, QStringLiteral("rgExceptionDetails"),
        Loc("sExceptionDetails", " Exceptions' details in SQL Assistant "),
        {{Loc("sMessageText", "Message text"), 0}, {description, 1}, {definition, 2}},
        [explorer] { return int(explorer().ExceptionDetails); },
        [explorer](int tag) { explorer().ExceptionDetails = TIBDBExplorerOptions::TExceptionDetails(tag); });
    // Another separate enumeration, in which definition is 1. The values are cast without a range
    // check, so the tags listed here are what keeps the stored value valid.
    rgGeneratorDetails = AddTaggedGroup(
        tsSQLAssistant, QStringLiteral("rgGeneratorDetails"),
        Loc("sGeneratorDetails", " Generators' details in SQL Assistant "),
        {{Loc("sValue", "Value"), 0}, {definition, 1}}, [explorer] { return int(explorer().GeneratorDetails); },
        [explorer](int tag) { explorer().GeneratorDetails = TIBDBExplorerOptions::TGeneratorDetails(tag); });
    // Side by side, so that the page keeps the dialog's height.
    for (TTaggedRadioGroup* group : {rgViewDetails, rgProcDetails, rgUDFDetails, rgExceptionDetails, rgGeneratorDetails})
        group->SetColumns(int(group->Items().size()));
    chShowError = AddCheck(
        tsSQLAssistant, QStringLiteral("chShowError"),
        Loc("sShowError",
            "Show error messages for erroneous objects (triggers, stored procedures) in SQL Assistant"),
        [explorer]() -> bool& { return explorer().ShowErrorsInAssistant; });
}

// The two excluded pages have no case in ResetExtraCategory, so a reset there would reach its
// empty default branch and change nothing. A new page needs either a case there or an exclusion
// here.
bool TfmIBOptions::CanResetCurrent() const
{
    const int id = GetCategoryId();
    return TfmBaseOptions::CanResetCurrent() && id != ciSQLAssistant && id != ciDatabaseMonitor;
}

// Fills the Object Editors and Visual Mode Editors pages and adapts the inherited Table Editor
// page. The two new pages depend on each other: keeping layouts separately on the first switches
// off the forced visual mode on the second.
void TfmIBOptions::BuildEditorPages()
{
    TBaseAppSettings* s = FSettings.get();
    auto tools = [s]() -> TIBToolOptions& { return *static_cast<TIBToolOptions*>(s->GetTools()); };
    // The accessors build on one another, from tools to object editors to stored procedure
    // options, and the whole chain is walked anew at each use.
    auto editors = [tools]() -> TIBObjEditorsOptions& { return *tools().GetObjEditors(); };
    auto procs = [editors]() -> TIBStoredProcOptions& { return *editors().GetStoredProc(); };
    auto table = [tools]() -> TIBTableEditorOptions& {
        return *static_cast<TIBTableEditorOptions*>(tools().GetTableEditor());
    };
    // Only creates the label, as a child of the page; the caller still has to place it with
    // AddWidget.
    auto note = [](TTabSheet* page, const QString& name, const QStringList& lines) {
        auto* label = new QLabel(lines.join(QLatin1Char('\n')), page);
        label->setObjectName(name);
        return label;
    };

    // Object Editors
    tsObjEditors = AddOptionsPage(QStringLiteral("tsObjEditors"), Loc("sObjectEditors", "Object Editors"), 4901,
                                  ciObjectEditors, 1111402);
    chShowDescriptions = AddCheck(tsObjEditors, QStringLiteral("chShowDescriptions"),
                                  Loc("sShowDescriptions", "Show description in objects DDL"),
                                  [editors]() -> bool& { return editors().ShowObjectDescriptions; });
    chShowPrivileges = AddCheck(tsObjEditors, QStringLiteral("chShowPrivileges"),
                                Loc("sShowPrivileges", "Show privileges in objects DDL"),
                                [editors]() -> bool& { return editors().ShowObjectPrivilegies; });
    // Shown among the object editor options but stored in the table editor's part of the settings,
    // hence the table accessor instead of editors.
    chShowObjExplorer2 = AddCheck(tsObjEditors, QStringLiteral("chShowObjExplorer2"),
                                  Loc("sShowObjExplorer2", "Automatically show Object Explorer *"),
                                  [table]() -> bool& { return table().ShowObjExplorer; });
    // Saved after the hidden box of the table editor page, so this one wins.
    cbWordWrapDesc2 = AddCheck(tsObjEditors, QStringLiteral("cbWordWrapDesc2"),
                               Loc("sWordWrapDesc", "Word wrap of objects description"),
                               [tools]() -> bool& { return tools().WordWrapDesc; });
    chConfirmRestoringChanges = AddCheck(
        tsObjEditors, QStringLiteral("chConfirmRestoringChanges"),
        Loc("sConfirmRestoringChanges", "Restore the object changes after abnormal closure of editor"),
        [editors]() -> bool& { return editors().RestoreChangesAfterLostConnect; });
    chOpenOnEditTab = AddCheck(tsObjEditors, QStringLiteral("chOpenOnEditTab"),
                               Loc("sOpenOnEditTab", "Always open editor on first tab"),
                               [editors]() -> bool& { return editors().OpenEditTab; });
    chKeepLayoutSeparately = AddCheck(tsObjEditors, QStringLiteral("chKeepLayoutSeparately"),
                                      Loc("sKeepLayoutSeparately", "Keep layout for each editor separately"),
                                      [editors]() -> bool& { return editors().KeepLayoutSeparately; });
    chTabByObExpl = AddCheck(tsObjEditors, QStringLiteral("chTabByObExpl"),
                             Loc("sTabByObExpl", "Search subobjects by double click in Object Explorer *"),
                             [editors]() -> bool& { return editors().TabByExplorer; });
    // Caption and field name run in opposite senses, ignoring case against being case sensitive,
    // and this is the one AddCheck call here that passes an extra true.
    chOLIgnoreCase = AddCheck(tsObjEditors, QStringLiteral("chOLIgnoreCase"), Loc("sOLIgnoreCase", "Ignore case"),
                              [editors]() -> bool& { return editors().ObjectListCaseSens; }, true);
    chOLIgnoreCase->hide();
    AddWidget(tsObjEditors, note(tsObjEditors, QStringLiteral("laObjEditorsNote"),
                                 {Loc("sNote", "Note:"),
                                  Loc("sObjEditorsNote",
                                      "* Regarding table, view, stored procedure, trigger and DB trigger editors.")}));
    // Ticking this box must at once clear and disable chVisualMode on the other page, which
    // UpdateEnabling does.
    connect(chKeepLayoutSeparately, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    // Table Editor: the flavour's boxes replace the base's.
    tsTableEditor->SetTag(4910);
    // Two of these boxes have a visible counterpart on the Object Editors page, under the same
    // name with a 2 added: chShowObjExplorer2 and cbWordWrapDesc2.
    for (QCheckBox* box : {chOpenFieldsTab, chShowObjExplorer, chDoNotRecCount, cbWordWrapDesc})
        box->hide();
    chFillNotNull = AddCheck(tsTableEditor, QStringLiteral("chFillNotNull"),
                             Loc("sFillNotNull", "Fill fields marked as NOT NULL with selected values"),
                             [table]() -> bool& { return table().FillNotNullColumns; });
    chFillNotNull->hide();
    chShowAutoincObjects = AddCheck(tsTableEditor, QStringLiteral("chShowAutoincObjects"),
                                    Loc("sShowAutoincObjects", "Show Autoincrement objects in DDL"),
                                    [table]() -> bool& { return table().ShowAutoincObjects; });
    chTriggerDblClick = AddCheck(
        tsTableEditor, QStringLiteral("chTriggerDblClick"),
        Loc("sTriggerDblClick", "Open separate editor for trigger at Triggers tab by double clicking"),
        [table]() -> bool& { return table().SeparateTriggerEditor; });

    // Visual Mode Editors
    tsVisualModeEditors = AddOptionsPage(QStringLiteral("tsVisualModeEditors"),
                                         Loc("sVisualModeEditors", "Visual Mode Editors"), 4922, ciVisualModeEditors,
                                         11114022);
    // Created by hand and not through AddCheck, because its load and save steps also depend on
    // chKeepLayoutSeparately and are not a plain copy of one field.
    chVisualMode =
        Named("chVisualMode",
              new QCheckBox(Loc("sVisualMode", "Force applying of visual mode for all editors"),
                            tsVisualModeEditors));
    AddWidget(tsVisualModeEditors, chVisualMode);
    // Only while the layouts are not kept per editor: ticking that box clears it and saves
    // False; left disabled all along, the stored value passes through.
    Bind(
        [this, procs, editors] {
            // Remembered at load time, since the setting itself may already hold the new choice
            // when the save step below runs. It must be assigned before the next line, which uses
            // it.
            FLoadedSeparate = editors().KeepLayoutSeparately;
            // With separate layouts the box is shown cleared even if the stored VisualMode is
            // true. That makes the box alone an unreliable source for saving, which is why the
            // save step looks at FLoadedSeparate too.
            chVisualMode->setChecked(procs().VisualMode && !FLoadedSeparate);
        },
        [this, procs] {
            // Reads the box and not the setting, so the result does not depend on which binding is
            // saved first. Example: loaded with separate layouts and VisualMode true, then the
            // separate box is unticked; the condition holds and VisualMode takes the state of its
            // own box, false unless the user ticked it.
            const bool separate = chKeepLayoutSeparately->isChecked();
            if (!(separate && FLoadedSeparate))
                procs().VisualMode = chVisualMode->isChecked() && !separate;
        });
    chTriggerMessages = AddCheck(tsVisualModeEditors, QStringLiteral("chTriggerMessages"),
                                 Loc("sTriggerMessages", "Show Trigger Messages in DDL **"),
                                 [procs]() -> bool& { return procs().ShowTriggerMessages; });
    chAutoGrant = AddCheck(tsVisualModeEditors, QStringLiteral("chAutoGrant"),
                           Loc("sAutoGrant", "Set grants when compiling"),
                           [procs]() -> bool& { return procs().Autogrants; });
    chCompile = AddCheck(tsVisualModeEditors, QStringLiteral("chCompile"),
                         Loc("sRecompileDepends", "Recompile dependencies *"),
                         [procs]() -> bool& { return procs().RecompileDepends; });
    // Stored with the object editors options, while the neighbouring boxes on this page belong to
    // the stored procedure options.
    chShowCommentsInScripts = AddCheck(tsVisualModeEditors, QStringLiteral("chShowCommentsInScripts"),
                                       Loc("sShowCommentsInScripts", "Show descriptions as comments in script"),
                                       [editors]() -> bool& { return editors().ShowCommentsInScript; });
    chQuoteLocalVariables = AddCheck(
        tsVisualModeEditors, QStringLiteral("chQuoteLocalVariables"),
        Loc("sQuoteLocalVariables", "Quote local variable names in visual mode automatically if needed *"),
        [procs]() -> bool& { return procs().QuoteLocalVariables; });
    chPreCompile = AddCheck(tsVisualModeEditors, QStringLiteral("chPreCompile"),
                            Loc("sPreCompile", "Parse text of stored procedures and triggers before compiling"),
                            [procs]() -> bool& { return procs().Precompile; });
    // Hidden but created and bound like the visible boxes, so the member can be used as usual; the
    // user just has no way to change it here.
    chPreCompile->hide();
    chShowSPParams = AddCheck(tsVisualModeEditors, QStringLiteral("chShowSPParams"),
                              Loc("sShowSPParams", "Show procedure header in the procedure text"),
                              [procs]() -> bool& { return procs().ShowProcHeader; });
    chShowSPParams->hide();
    AddWidget(tsVisualModeEditors,
              note(tsVisualModeEditors, QStringLiteral("laVisualModeNote"),
                   {Loc("sNote", "Note:"),
                    Loc("sVisualModeNote1", "* Regarding stored procedure, trigger and DB trigger editors."),
                    Loc("sVisualModeNote2", "** Regarding trigger and DB trigger editors.")}));
}

// Extends the inherited SQL Editor, SQL Script and Dependencies pages and adds the Extract
// Database and Database Monitor pages. The transaction group, the script boxes and tsDependencies
// must already exist.
void TfmIBOptions::BuildToolPages()
{
    TBaseAppSettings* s = FSettings.get();
    auto tools = [s]() -> TIBToolOptions& { return *static_cast<TIBToolOptions*>(s->GetTools()); };
    auto editor = [s]() -> TIBSQLEditorOptions& {
        return *static_cast<TIBSQLEditorOptions*>(s->GetTools()->GetSQLEditor());
    };
    auto script = [s]() -> TIBSQLScriptOptions& {
        return *static_cast<TIBSQLScriptOptions*>(s->GetTools()->GetSQLScript());
    };

    // SQL Editor: the flavour's boxes go above the transaction group.
    chFetchAll->hide();
    chReplaceKeysInPlan = AddCheck(tsSQLEditor, QStringLiteral("chReplaceKeysInPlan"),
                                   Loc("sReplaceKeysInPlan", "Substitute &constraints in query plan"),
                                   [editor]() -> bool& { return editor().SubstConstraints; });
    chAutoDDLSQLEditor = AddCheck(tsSQLEditor, QStringLiteral("chAutoDDLSQLEditor"),
                                  Loc("sAutoDDLOff", "Toggle AutoDDL off by default"),
                                  [editor]() -> bool& { return editor().AutoDDLOff; });
    chSQLMacroses = AddCheck(tsSQLEditor, QStringLiteral("chSQLMacroses"), Loc("sSQLMacroses", "Use &macros substitutions"),
                             [editor]() -> bool& { return editor().UseMacros; });
    chSQLMacroses->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(tsSQLEditor->layout()))
        for (QWidget* widget : {static_cast<QWidget*>(chReplaceKeysInPlan), static_cast<QWidget*>(chAutoDDLSQLEditor)}) {
            // Inserting at the group's own index pushes the group down by one. With the group at
            // 4, the first box takes 4 and the group moves to 5; the second then takes 5 and the
            // group moves to 6, so the boxes keep the order of the list.
            box->removeWidget(widget);
            box->insertWidget(box->indexOf(gbTransactConfirm), widget);
        }

    // SQL Script
    chAbortOnError->setText(Loc("sAbortOnErrorIB", "A&bort script on error *"));
    chRollbackOnAbort->setText(Loc("sRollbackOnAbortIB", "&Rollback current transaction on abort"));
    chRegisterDatabases->setText(Loc("sRegisterDatabasesIB", "Register databases if needed **"));
    using I = TIBSQLScriptOptions;
    // The option set is handled as a plain int so that single bits can be masked. Both functions
    // go to the live setting, which lets the radio group and the AutoDDL box share one value
    // without overwriting each other's bit.
    auto getAdv = [script] { return int(script().AdvBatchOptions); };
    auto setAdv = [script](int value) { script().AdvBatchOptions = I::TIBScriptOptions(value); };
    // Two choices stand for one bit of the script options: tag 1 for the bit set, tag 0 for it
    // cleared.
    rgActiveTransactions = new TTaggedRadioGroup(tsSQLScript, QStringLiteral("rgActiveTransactions"),
                                                 Loc("sScriptFinalization", " Script finalization "));
    rgActiveTransactions->SetTaggedItems(
        {{Loc("sAutoCommitOpened", "Commit all active transactions automatically"), 1},
         {Loc("sAskFinalAction", "Ask user to select required action"), 0}});
    AddWidget(tsSQLScript, rgActiveTransactions);
    // Loading turns the masked bit into exactly 1 or 0, because the mask itself yields the flag's
    // value, which need not match an item tag.
    Bind([this, getAdv] { rgActiveTransactions->SelectTag((getAdv() & I::ibsoAutoCommitOpened) ? 1 : 0); },
         [this, getAdv, setAdv] {
             const int tag = rgActiveTransactions->SelectedTag();
             // A negative tag means that nothing is selected, and the setting is then left as it
             // is. Otherwise only ibsoAutoCommitOpened changes: with that bit and ibsoAutoDDL both
             // set, choosing "Ask user" stores ibsoAutoDDL alone.
             if (tag >= 0)
                 setAdv(tag ? getAdv() | I::ibsoAutoCommitOpened : getAdv() & ~I::ibsoAutoCommitOpened);
         });
    // Works on the same option value as the radio group above, through the same two functions, and
    // touches its own flag only.
    chAutoDDL = AddFlagCheck(tsSQLScript, QStringLiteral("chAutoDDL"), Loc("sAutoDDLOff", "Toggle AutoDDL off by default"),
                             getAdv, setAdv, I::ibsoAutoDDL, true);
    auto* notes = Named(
        "laSQLScriptNote",
        new QLabel(
            QStringList{Loc("sNotes", "Notes:"),
                        Loc("sScriptNote1",
                            "* Errors of CONNECT and CREATE DATABASE statements abort script "
                            "execution anyway."),
                        Loc("sScriptNote2",
                            "** Unregistered databases mentioned in CONNECT and CREATE DATABASE "
                            "statements will be prompted for registration.")}
                .join(QLatin1Char('\n')),
            tsSQLScript));
    // Without wrapping, the long note lines would set the minimum width of the page.
    notes->setWordWrap(true);
    AddWidget(tsSQLScript, notes);

    // Extract Database
    auto extract = [tools]() -> TIBExtractMetadataOptions& { return *tools().GetExtract(); };
    tsExtractDatabase = AddOptionsPage(QStringLiteral("tsExtractDatabase"),
                                       Loc("sExtractDatabase", "Extract Database"), 4650, ciExtractDatabase, 11114081);
    chAutoTemplate = AddCheck(tsExtractDatabase, QStringLiteral("chAutoTemplate"),
                              Loc("sAutoTemplate", "Automatically load template on run"),
                              [extract]() -> bool& { return extract().UseAutoTemplate; });
    edAutoTemplate = AddFileEdit(tsExtractDatabase, QStringLiteral("edAutoTemplate"), &TemplateFileChooser, false,
                                 Loc("sExtractTemplate", "Template"),
                                 Loc("sTemplateFilesFilter", "Template files (*.xml *.ini);;All files (*)"),
                                 [extract]() -> QByteArray& { return extract().AutoTemplateName; });
    // Uses clicked and not toggled, because clicked is not emitted by setChecked: loading the
    // settings cannot pull the focus into the file field. UpdateEnabling has to run first, since a
    // disabled field does not accept the focus.
    connect(chAutoTemplate, &QCheckBox::clicked, this, [this](bool ticked) {
        UpdateEnabling();
        if (ticked && edAutoTemplate->isVisible())
            edAutoTemplate->setFocus();
    });

    // Database Monitor
    tsDatabaseMonitor = AddOptionsPage(QStringLiteral("tsDatabaseMonitor"),
                                       Loc("sDatabaseMonitor", "Database Monitor"), 4750, ciDatabaseMonitor, 1111413);
    // The upper limit of 1000000000 still fits the int32_t field, whose maximum is 2147483647.
    // Zero is accepted as well.
    edRefreshDBInfoTimer = AddSpin(tsDatabaseMonitor, QStringLiteral("edRefreshDBInfoTimer"),
                                   Loc("sRefreshDBInfoTimer", "Refresh interval in seconds"), 0, 1000000000,
                                   [tools]() -> int32_t& { return tools().DBInfoRefreshInterval; });

    // Dependencies
    chUseSimpleDependencies = AddCheck(tsDependencies, QStringLiteral("chUseSimpleDependencies"),
                                       Loc("sUseSimpleDependencies", "Use simplified resolving of object dependencies"),
                                       [tools]() -> bool& { return tools().UseSimpleDependencies; });
    chShowDomains = AddCheck(tsDependencies, QStringLiteral("chShowDomains"),
                             Loc("sShowDomains", "Show domains in dependencies"),
                             [tools]() -> bool& { return tools().ShowDomainsInDepTree; });
}

// Uses controls from all three page builders, so it must not run before BuildPages has finished.
// It can be called any number of times, as it derives everything from the current state of the
// boxes.
void TfmIBOptions::UpdateEnabling()
{
    TfmBaseOptions::UpdateEnabling();
    edAutoTemplate->setEnabled(chAutoTemplate->isChecked());
    ccbErroneousObjectColor->setEnabled(chDetectErrObjects->isChecked());
    laErroneousObjectColor->setEnabled(chDetectErrObjects->isChecked());
    const bool separate = chKeepLayoutSeparately->isChecked();
    // Clearing the box is one way: unticking separate layouts later enables chVisualMode again but
    // does not bring back its earlier tick.
    chVisualMode->setEnabled(!separate);
    if (separate)
        chVisualMode->setChecked(false);
}

// Writes defaults into the settings object for categories added by this class; the controls are
// not touched here. Categories without a case are ignored, which matches the exclusions in
// CanResetCurrent.
void TfmIBOptions::ResetExtraCategory(int categoryId)
{
    auto* tools = static_cast<TIBToolOptions*>(FSettings->GetTools());
    switch (categoryId) {
    case ciObjectEditors:
        tools->GetObjEditors()->SetDefaults();
        break;
    case ciVisualModeEditors:
        // Resets only the stored procedure part nested in the object editors options, so the
        // choices on the Object Editors page are kept.
        tools->GetObjEditors()->GetStoredProc()->SetDefaults();
        break;
    case ciExtractDatabase:
        tools->GetExtract()->SetDefaults();
        break;
    default:
        break;
    }
}

// Maps a kind code to the object name of a page, or to an empty string for a code that is not
// listed. The table is built once, on the first call.
QString TfmIBOptions::PageNameForKind(int kind)
{
    static const QHash<int, QString> pages = [] {
        QHash<int, QString> map{
            {1, QStringLiteral("tsTableEditor")},  {10, QStringLiteral("tsSQLEditor")},
            {11, QStringLiteral("tsSQLScript")},   {12, QStringLiteral("tsQueryBuilder")},
            {13, QStringLiteral("tsSQLMonitor")},  {20, QStringLiteral("tsVDD")},
            {1001, QStringLiteral("tsGrid")},      {25, QStringLiteral("tsDatabaseMonitor")},
            {46, QStringLiteral("tsDependencies")},
        };
        // Several kinds share one page. No code occurs twice in the table; since insert replaces
        // an existing entry, a repeated code would silently take the page inserted last.
        for (int code : {2, 33, 38, 42, 48, 51, 87, 91})
            map.insert(code, QStringLiteral("tsObjEditors"));
        for (int code : {8, 30, 39, 77})
            map.insert(code, QStringLiteral("tsVisualModeEditors"));
        return map;
    }();
    return pages.value(kind);
}

// Looks for the page by name instead of keeping a fixed index, so moved or added pages do not
// break the mapping. Kind 33, for example, gives "tsObjEditors" and then the index of the page
// with that object name. An unlisted kind, an absent page or one whose tab is not visible falls
// through to the base's answer.
int TfmIBOptions::GetPageIndexForKind(int kind) const
{
    const QString name = PageNameForKind(kind);
    if (!name.isEmpty())
        for (int i = 0; i < pcPages->PageCount(); ++i)
            if (pcPages->Page(i)->objectName() == name && pcPages->Page(i)->TabVisible())
                return i;
    return TfmBaseOptions::GetPageIndexForKind(kind);
}

// A new dialog is made for each call and destroyed on return, so no page state carries over except
// through the settings. The result is whatever ShowForKind reports.
bool ShowEnvironmentOptions(int kind)
{
    std::unique_ptr<TfmIBOptions> dialog(CreateForm<TfmIBOptions>());
    return dialog->ShowForKind(kind);
}

// Copies the stored shortcuts onto the actions of one list, matching them by object name. Renaming
// an action therefore cuts it off from its stored shortcut. Nothing happens when the list, the
// settings, the preferences or the shortcut collection is missing.
void ApplyGlobalShortcutsFromSettings(TActionList* list)
{
    TIBAppSettings* settings = GetAppSettings();
    if (!list || !settings || !settings->GetPreferences())
        return;
    TGlobalShortcuts* shortcuts = settings->GetPreferences()->GetGlobalShortCuts();
    if (!shortcuts)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        TAction* action = list->Action(i);
        if (!action)
            continue;
        // An action without a stored entry keeps the shortcut it already has.
        if (TGlobalShortCut* shortcut = shortcuts->FindByActionName(action->objectName()))
            action->SetShortCut(shortcut->GetShortCut());
    }
}

// Makes the dialog available to code that knows only the creator name, and plugs the shortcut
// function into the base forms' hooks. RemoveOptionsDialog undoes both steps.
void InstallOptionsDialog()
{
    RegisterFormCreator(creators::kShowOptionsDialog, [](QObject* owner) -> QObject* {
        bool known = false;
        // The wanted kind comes in through the owner's dynamic property "Page". toInt returns 0
        // for a missing or non-numeric property, so the known flag is needed to tell that from a
        // real 0 and pass -1 instead.
        const int kind = owner ? owner->property("Page").toInt(&known) : -1;
        // The dialog is already destroyed at this point, so there is no new object to return; the
        // owner is handed back as the sign of success and null stands for failure.
        return ShowEnvironmentOptions(known ? kind : -1) ? owner : nullptr;
    });
    BaseFormHooks().ApplyGlobalShortcutsToList = ApplyGlobalShortcutsFromSettings;
}

// The counterpart of InstallOptionsDialog: both the creator and the hook have to go, or the hook
// would still lead to this module's function after removal.
void RemoveOptionsDialog()
{
    UnregisterFormCreator(creators::kShowOptionsDialog);
    BaseFormHooks().ApplyGlobalShortcutsToList = nullptr;
}

} // namespace harlock
