// The SQL tool, report, export and grid format pages of the environment options dialog.
#include "settingsdialogs/BaseOptionsF.h"

#include "foundation/locale/LanguageSource.h"
#include "settings/BaseOptions.h"
#include "settings/EnvOptions.h"
#include "settings/GridOptions.h"
#include "settings/SQLToolOptions.h"
#include "settings/ToolGroupOptions.h"
#include "settingsdialogs/DataFormatsFm.h"
#include "settingsdialogs/OptionsControls.h"
#include "settingsdialogs/VDBDOptionsFm.h"
#include "metamodel/servers/ServerKind.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>
#include <memory>

namespace harlock {

namespace {

// Widgets side by side in a row of their own.
QWidget* Row(QWidget* host, const QList<QWidget*>& widgets)
{
    // The new row takes the widgets over: each is reparented from wherever it was, then shares the
    // width equally through the stretch of 1. The caller still has to put the returned row into a
    // layout.
    auto* row = new QWidget(host);
    auto* layout = Unpadded(new QHBoxLayout(row));
    for (QWidget* widget : widgets) {
        widget->setParent(row);
        layout->addWidget(widget, 1);
    }
    return row;
}

} // namespace

// Moves two widgets already on the page into one row that takes the place of the first. The second
// has to stand after the first in the layout: with them at 3 and 5, the row goes to 3, whereas a
// second one in front of the first would shift the positions when it is taken out.
void TfmBaseOptions::SideBySide(QWidget* page, QWidget* first, QWidget* second)
{
    auto* box = qobject_cast<QVBoxLayout*>(page->layout());
    // A page laid out in another way is left as it is.
    if (!box)
        return;
    // Read before the removals, as indexOf finds nothing once the widget is out of the layout.
    const int at = box->indexOf(first);
    box->removeWidget(first);
    box->removeWidget(second);
    box->insertWidget(at, Row(page, {first, second}));
}

// Builds a file name edit whose browse button calls the function that chooser points to. The
// pointer is followed at each click, not copied at build time, so a function assigned later takes
// effect, and the std::function it points to must live as long as the edit.
TcxButtonEdit* TfmBaseOptions::AddFileEdit(QWidget* host, const QString& name, std::function<bool(QString&)>* chooser,
                                           bool forSaving, const QString& title, const QString& filter,
                                           std::function<QByteArray&()> option)
{
    auto* edit = new TcxButtonEdit(host, name);
    AddWidget(host, edit);
    edit->AddButton(style()->standardIcon(QStyle::SP_DialogOpenButton), Loc("sBrowse", "Browse"));
    edit->OnButtonClick = [chooser](TcxButtonEdit* self, int) {
        QString fileName = self->text();
        // The text changes only when a chooser is set and it reports success; fileName enters with
        // the present text and leaves with the chosen one.
        if (*chooser && (*chooser)(fileName))
            self->setText(fileName);
    };
    *chooser = [this, forSaving, title, filter](QString& fileName) {
        // The file dialog starts from the name now in the edit. The save form lets a new name be
        // typed, the open form asks for an existing file.
        const QString chosen = forSaving ? QFileDialog::getSaveFileName(this, title, fileName, filter)
                                         : QFileDialog::getOpenFileName(this, title, fileName, filter);
        // A cancelled dialog gives an empty string; returning false then keeps the former name in
        // the edit.
        if (chosen.isEmpty())
            return false;
        fileName = chosen;
        return true;
    };
    // option is called again at each load and store, so no reference into the settings is held in
    // between. Names are UTF-8 in the settings and QString in the edit.
    Bind([edit, option] { edit->setText(QString::fromUtf8(option())); },
         [edit, option] { option() = edit->text().toUtf8(); });
    return edit;
}

// Ties a check box to the bits in flag of an integer that several boxes can share, read and
// written through get and set. With a value of 5 and flag 4 the box is checked, and clearing it
// stores 5 & ~4 = 1. With inverted the same value shows an unchecked box, and checking it clears
// the bit.
QCheckBox* TfmBaseOptions::AddFlagCheck(QWidget* host, const QString& name, const QString& caption,
                                        std::function<int()> get, std::function<void(int)> set, int flag,
                                        bool inverted)
{
    auto* box = new QCheckBox(caption, host);
    box->setObjectName(name);
    AddWidget(host, box);
    Bind([box, get, flag, inverted] { box->setChecked(((get() & flag) != 0) != inverted); },
         [box, get, set, flag, inverted] {
             // Read afresh at store time, so that boxes over the same integer build on each
             // other's changes. A value kept from loading would undo the bits that earlier boxes
             // had set.
             const int value = get();
             set(box->isChecked() != inverted ? value | flag : value & ~flag);
         });
    return box;
}

// Puts the label and the control into a row of their own and moves the control into it, so the
// control's parent is no longer the host. The row is returned, not the control.
QWidget* TfmBaseOptions::AddLabelled(QWidget* host, const QString& labelName, const QString& caption,
                                     QWidget* control)
{
    auto* row = new QWidget(host);
    auto* layout = Unpadded(new QHBoxLayout(row));
    auto* label = new QLabel(caption, row);
    label->setObjectName(labelName);
    label->setBuddy(control);
    control->setParent(row);
    layout->addWidget(label);
    layout->addWidget(control);
    // Takes up the spare width, so the label and the control stay together at the left.
    layout->addStretch(1);
    AddWidget(host, row);
    return row;
}

// Builds a combo box whose item position is the stored number, so the items must be listed in the
// order of the values behind them. The get and set functions convert between that number and the
// option.
QComboBox* TfmBaseOptions::AddIndexCombo(QWidget* host, const QString& name, const QString& caption,
                                         const QStringList& items, std::function<int()> get,
                                         std::function<void(int)> set)
{
    auto* combo = new QComboBox(host);
    combo->setObjectName(name);
    combo->addItems(items);
    // The label takes the control's name with its two-letter prefix replaced: cbDefAction gives
    // laDefAction.
    AddLabelled(host, QStringLiteral("la") + name.mid(2), caption, combo);
    // A stored value outside the list shows as the first item and stays unless another is chosen.
    auto outside = std::make_shared<bool>(false);
    Bind(
        [combo, get, outside] {
            // Decides the flag that the store half reads. It sits behind a shared pointer because
            // both lambdas need the same one and live on after this function returns.
            const int value = get();
            *outside = value < 0 || value >= combo->count();
            combo->setCurrentIndex(*outside ? 0 : value);
        },
        [combo, set, outside] {
            // With two items and a stored 7 the box shows item 0. Storing with item 0 still
            // selected writes nothing and 7 stays, while item 1 is written as 1. No selection,
            // index -1, writes nothing either.
            if (combo->currentIndex() >= 0 && !(*outside && combo->currentIndex() == 0))
                set(combo->currentIndex());
        });
    return combo;
}

// Builds the SQL editor page from bindings to two option objects: those of the editor itself, and
// the general tool options behind the transaction group. Only the box for not saving queries has a
// pair written out here, since it shows the reverse of its option and its store half also changes
// a confirmation option.
void TfmBaseOptions::BuildSQLEditorPage()
{
    // The lambdas below hold this plain pointer, so FSettings must go on owning the same object
    // for as long as they can be called.
    TBaseAppSettings* s = FSettings.get();
    // Walks from the settings to the options at each call, so nothing inside the settings is held
    // on to between calls.
    auto editor = [s]() -> TBaseSQLEditorOptions& { return *s->GetTools()->GetSQLEditor(); };
    auto tools = [s]() -> TBaseToolOptions& { return *s->GetTools(); };
    tsSQLEditor = AddOptionsPage(QStringLiteral("tsSQLEditor"), Loc("sSQLEditor", "SQL Editor"), 4300, ciSQLEditor,
                                 1111403);
    // AddCheck is given a function that returns a reference, so one function is enough for both
    // reading and writing the option.
    chExplainQuery = AddCheck(tsSQLEditor, QStringLiteral("chExplainQuery"),
                              Loc("sExplainQuery", "&Explain query on execution"),
                              [editor]() -> bool& { return editor().ExplainQuery; });
    chShowResult = AddCheck(tsSQLEditor, QStringLiteral("chShowResult"),
                            Loc("sShowEachResult", "&Show result for each query"),
                            [editor]() -> bool& { return editor().ShowEachResult; });
    chResultsOnSameTab = AddCheck(tsSQLEditor, QStringLiteral("chResultsOnSameTab"),
                                  Loc("sResultsOnSameTab", "Show results on Edit tab"),
                                  [editor]() -> bool& { return editor().QueryResultsOnSameTab; });
    chExecuteSelText = AddCheck(tsSQLEditor, QStringLiteral("chExecuteSelText"),
                                Loc("sExecuteSelText", "Execute se&lected text separately"),
                                [editor]() -> bool& { return editor().ExecuteSelText; });
    chDontLogQueriesWithError =
        AddCheck(tsSQLEditor, QStringLiteral("chDontLogQueriesWithError"),
                 Loc("sDontLogQueriesWithError", "Write only successfully executed queries to database SQL log file"),
                 [editor]() -> bool& { return editor().DontLogQueriesWithError; });
    chDontSaveSQLEditor =
        Named("chDontSaveSQLEditor",
              new QCheckBox(Loc("sDontSaveSQLEditor",
                                "Don't save queries automatically for the next session"),
                            tsSQLEditor));
    AddWidget(tsSQLEditor, chDontSaveSQLEditor);
    // Turning the automatic saving off also turns off the question about saving queries.
    Bind([this, editor] { chDontSaveSQLEditor->setChecked(!editor().SQLEditorKeepContents); },
         [this, editor, s] {
             const bool dontSave = chDontSaveSQLEditor->isChecked();
             // Has to come before the next assignment, which overwrites the old value it compares
             // with. The confirmation is touched only on the change from saving to not saving: if
             // saving was already off, NotSaveQueries keeps what it holds.
             if (editor().SQLEditorKeepContents && dontSave)
                 s->GetConfirmations()->NotSaveQueries = true;
             editor().SQLEditorKeepContents = !dontSave;
         });
    chAlwaysSaveFavQueries = AddCheck(tsSQLEditor, QStringLiteral("chAlwaysSaveFavQueries"),
                                      Loc("sAlwaysSaveFavQueries", "Always save changes in Favorite Queries before closing"),
                                      [editor]() -> bool& { return editor().AlwaysSaveFavorite; });
    chRefreshDBExplorer =
        AddCheck(tsSQLEditor, QStringLiteral("chRefreshDBExplorer"),
                 Loc("sRefreshDBExplorer", "&Refresh DB Explorer upon successful DDL statement execution"),
                 [editor]() -> bool& { return editor().RefreshDBExplorer; });
    chSameQueriesForAllDb = AddCheck(tsSQLEditor, QStringLiteral("chSameQueriesForAllDb"),
                                     Loc("sSameQueriesForAllDb", "Same queries for all databases"),
                                     [editor]() -> bool& { return editor().SameQueriesForAllDb; });
    chFetchAll = AddCheck(tsSQLEditor, QStringLiteral("chFetchAll"), Loc("sFetchAll", "&Fetch all data"),
                          [editor]() -> bool& { return editor().FetchAll; });
    // UpdateEnabling runs at each change of either box, including changes made by loading, because
    // toggled is raised by setChecked as well.
    for (QCheckBox* box : {chDontSaveSQLEditor, chSameQueriesForAllDb})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    gbTransactConfirm = AddGroup(tsSQLEditor, QStringLiteral("gbTransactConfirm"),
                                 Loc("sTransactionConfirmation", " Transaction confirmation "));
    // The two options of this group belong to the tool options and not to the SQL editor options,
    // hence the other accessor.
    chDisableTransactConfirm = AddCheck(gbTransactConfirm, QStringLiteral("chDisableTransactConfirm"),
                                        Loc("sDisableTransactConfirm", "Disable transaction confirmation"),
                                        [tools]() -> bool& { return tools().DisableTransactConfirm; });
    // Commit is stored as 0 and Rollback as 1, cast to TTransactDefaultAction, so the captions
    // have to follow the order of that enumeration.
    cbDefAction = AddIndexCombo(
        gbTransactConfirm, QStringLiteral("cbDefAction"),
        Loc("sDefAction", "Default action on closing the editor"), {Loc("sCommit", "Commit"), Loc("sRollback", "Rollback")},
        [tools] { return int(tools().TransactDefaultAction); },
        [tools](int index) { tools().TransactDefaultAction = TBaseToolOptions::TTransactDefaultAction(index); });
}

// Builds the SQL script page. Five boxes each own one bit of BatchOptions and share getBatch and
// setBatch; the rest are bound to separate bool options. The groups only arrange the boxes: bits
// of the same value are spread over the page and both groups.
void TfmBaseOptions::BuildSQLScriptPage()
{
    TBaseAppSettings* s = FSettings.get();
    auto script = [s]() -> TBaseSQLScriptOptions& { return *s->GetTools()->GetSQLScript(); };
    tsSQLScript = AddOptionsPage(QStringLiteral("tsSQLScript"), Loc("sSQLScript", "SQL Script"), 4400, ciSQLScript,
                                 1111405);
    using S = TBaseSQLScriptOptions;
    auto getBatch = [script] { return int(script().BatchOptions); };
    auto setBatch = [script](int value) { script().BatchOptions = S::TBatchOptions(value); };
    // Inverted: the box says abort while the bit says skip, so a checked box means that
    // bsoSkipErroneous is clear.
    chAbortOnError = AddFlagCheck(tsSQLScript, QStringLiteral("chAbortOnError"),
                                  Loc("sAbortOnError", "A&bort script on error"), getBatch, setBatch,
                                  S::bsoSkipErroneous, true);
    chSkipUnknown = AddFlagCheck(tsSQLScript, QStringLiteral("chSkipUnknown"),
                                 Loc("sSkipUnknown", "Skip unknown statements"), getBatch, setBatch, S::bsoSkipUnknown);
    QGroupBox* transaction = AddGroup(tsSQLScript, QStringLiteral("gbTransactionOptions"),
                                      Loc("sTransactionOptions", " Transaction options "));
    chRollbackOnAbort = AddFlagCheck(transaction, QStringLiteral("chRollbackOnAbort"),
                                     Loc("sRollbackOnAbort", "&Rollback on abort"), getBatch, setBatch,
                                     S::bsoRollbackOnError);
    chAutoStart = AddFlagCheck(transaction, QStringLiteral("chAutoStart"),
                               Loc("sAutoStart", "Start transaction automatically if needed"), getBatch, setBatch,
                               S::bsoAutostart);
    QGroupBox* database = AddGroup(tsSQLScript, QStringLiteral("gbDatabaseOptions"),
                                   Loc("sDatabaseOptions", " Database options "));
    chAutoConnect = AddFlagCheck(database, QStringLiteral("chAutoConnect"),
                                 Loc("sAutoConnect", "Connect automatically to just created database"), getBatch,
                                 setBatch, S::bsoAutoConnect);
    chRegisterDatabases = AddCheck(database, QStringLiteral("chRegisterDatabases"),
                                   Loc("sRegisterDatabases", "Register newly created databases"),
                                   [script]() -> bool& { return script().RegisterDatabases; });
    chParseSQL = AddCheck(tsSQLScript, QStringLiteral("chParseSQL"), Loc("sParseSQL", "Show statements explorer"),
                          [script]() -> bool& { return script().ParseSQL; });
    chMsgWhenDone = AddCheck(tsSQLScript, QStringLiteral("chMsgWhenDone"), Loc("sMsgWhenDone", "Show message when done"),
                             [script]() -> bool& { return script().MsgWhenDone; });
    // Has the same caption as the box on the SQL editor page but its own option, so the two are
    // set independently.
    chExecuteSelScript = AddCheck(tsSQLScript, QStringLiteral("chExecuteSelScript"),
                                  Loc("sExecuteSelText", "Execute se&lected text separately"),
                                  [script]() -> bool& { return script().ExecuteSelText; });
    chNotClearErrorsOnExecSelText =
        AddCheck(tsSQLScript, QStringLiteral("chNotClearErrorsOnExecSelText"),
                 Loc("sNotClearErrorsOnExecSelText", "Don't clear error list on selected text execution"),
                 [script]() -> bool& { return script().NotClearErrorsOnExecSelText; });
    chDisableCodeFeatures = AddCheck(tsSQLScript, QStringLiteral("chDisableCodeFeatures"),
                                     Loc("sDisableCodeFeatures", "Disable all code features in SQL Script"),
                                     [script]() -> bool& { return script().DisableLexer; });
}

// Builds the query builder page. Two bit sets, General and Tabs, have a getter and setter each and
// are shown in two groups; the remaining boxes use bools, and the two format combos go through the
// script format object.
void TfmBaseOptions::BuildQueryBuilderPage()
{
    TBaseAppSettings* s = FSettings.get();
    auto qb = [s]() -> TBaseQueryBuilderOptions& { return *s->GetTools()->GetQueryBuilder(); };
    using Q = TBaseQueryBuilderOptions;
    tsQueryBuilder = AddOptionsPage(QStringLiteral("tsQueryBuilder"), Loc("sQueryBuilder", "Query Builder"), 4501,
                                    ciQueryBuilder, 1111406);
    // The members without a box keep their values, so that OK elsewhere changes nothing here.
    QGroupBox* general =
        AddGroup(tsQueryBuilder, QStringLiteral("gbQBGeneral"), Loc("sGeneralOptions", " General options "));
    // Paired with the setter below for the four boxes of the group. AddFlagCheck changes a single
    // bit of what the getter returns, which is how bits without a box come through a store
    // unchanged.
    auto getGeneral = [qb] { return int(qb().General); };
    auto setGeneral = [qb](int value) { qb().General = Q::TQBGeneralOptions(value); };
    chRowSelect = AddFlagCheck(general, QStringLiteral("chRowSelect"), Loc("sRowSelect", "Select condition row"),
                               getGeneral, setGeneral, Q::qboRowSelect);
    chDragFieldName = AddFlagCheck(general, QStringLiteral("chDragFieldName"), Loc("sDragFieldName", "Drag field name"),
                                   getGeneral, setGeneral, Q::qboDragFieldName);
    chHideSelection = AddFlagCheck(general, QStringLiteral("chHideSelection"),
                                   Loc("sHideSelection", "Hide selection when inactive"), getGeneral, setGeneral,
                                   Q::qboHideSelection);
    chShowFieldTypes = AddFlagCheck(general, QStringLiteral("chShowFieldTypes"),
                                    Loc("sShowFieldTypes", "Show field types"), getGeneral, setGeneral,
                                    Q::qboShowFieldTypes);
    cbSelectOnly = AddCheck(tsQueryBuilder, QStringLiteral("cbSelectOnly"),
                            Loc("sSelectOnly", "Allow SELECT queries only"),
                            [qb]() -> bool& { return qb().OnlySelect; });
    cbUnionAllByDef = AddCheck(tsQueryBuilder, QStringLiteral("cbUnionAllByDef"),
                               Loc("sUnionAllByDef", "Union all by default"),
                               [qb]() -> bool& { return qb().UnionAllByDefault; });
    QGroupBox* tabs = AddGroup(tsQueryBuilder, QStringLiteral("gbVisibleTabs"), Loc("sVisibleTabs", " Visible tabs "));
    auto getTabs = [qb] { return int(qb().Tabs); };
    auto setTabs = [qb](int value) { qb().Tabs = Q::TQBTabs(value); };
    chCriterions = AddFlagCheck(tabs, QStringLiteral("chCriterions"), Loc("sCriteria", "Criteria"), getTabs, setTabs,
                                Q::qbtCriterions);
    chSelection = AddFlagCheck(tabs, QStringLiteral("chSelection"), Loc("sSelectionTab", "Selection"), getTabs,
                               setTabs, Q::qbtSelection);
    chGroupCriterions = AddFlagCheck(tabs, QStringLiteral("chGroupCriterions"), Loc("sGroupCriteria", "Group criteria"),
                                     getTabs, setTabs, Q::qbtGroupCriterions);
    chSorting = AddFlagCheck(tabs, QStringLiteral("chSorting"), Loc("sSorting", "Sorting"), getTabs, setTabs,
                             Q::qbtSorting);
    // The two groups side by side.
    SideBySide(tsQueryBuilder, general, tabs);
    QGroupBox* format =
        AddGroup(tsQueryBuilder, QStringLiteral("gbScriptFormat"), Loc("sScriptFormat", " Script format "));
    // One list serves both combos, and its order has to be that of TQBFormatMode: Uppercase, at
    // position 1, is stored as TQBFormatMode(1).
    const QStringList modes = {Loc("sAsIs", "As is"), Loc("sUppercase", "Uppercase"), Loc("sLowercase", "Lowercase"),
                               Loc("sFirstUpper", "First upper")};
    cbKeywordsFormat = AddIndexCombo(
        format, QStringLiteral("cbKeywordsFormat"), Loc("sKeywordsFormat", "Keywords"), modes,
        [qb] { return int(qb().GetScriptFormat()->GetKeywordsFormat()); },
        [qb](int index) { qb().GetScriptFormat()->SetKeywordsFormat(TQBScriptFormat::TQBFormatMode(index)); });
    cbFunctionsFormat = AddIndexCombo(
        format, QStringLiteral("cbFunctionsFormat"), Loc("sFunctionsFormat", "Functions"), modes,
        [qb] { return int(qb().GetScriptFormat()->GetFunctionsFormat()); },
        [qb](int index) { qb().GetScriptFormat()->SetFunctionsFormat(TQBScriptFormat::TQBFormatMode(index)); });
    chQBExplainQuery = AddCheck(tsQueryBuilder, QStringLiteral("chQBExplainQuery"),
                                Loc("sExplainQuery", "&Explain query on execution"),
                                [qb]() -> bool& { return qb().ExplainQuery; });
    // The hidden box keeps its binding, so a store writes back the value that was loaded.
    chQBExplainQuery->hide();
}

// Builds the palette and style page of the query builder. The palette part is driven by a table:
// each entry gives a colour box, a label and a binding to a palette property found by name. The
// style part binds combos and boxes to the style objects.
void TfmBaseOptions::BuildQBStylePage()
{
    TBaseAppSettings* s = FSettings.get();
    auto qb = [s]() -> TBaseQueryBuilderOptions& { return *s->GetTools()->GetQueryBuilder(); };
    tsQBStyle = AddOptionsPage(QStringLiteral("tsQBStyle"), Loc("sQBStyle", "Style && Color Palette"), 4502, ciQBStyle,
                               1111407);
    QGroupBox* palette =
        AddGroup(tsQBStyle, QStringLiteral("gbColorPalette"), Loc("sColorPalette", " Color palette "));
    auto* boxes = new QWidget(palette);
    auto* grid = Unpadded(new QGridLayout(boxes));
    AddWidget(palette, boxes);
    // Object name of the box, palette property, caption key and English caption. The first two
    // need not agree: pxFieldText edits ItemText, and pxSelectedFieldText edits SelectedItemText.
    const std::tuple<const char*, const char*, const char*, const char*> colors[] = {
        {"pxActiveCondition", "ActiveCondition", "sActiveCondition", "Active condition row"},
        {"pxConditionText", "ConditionText", "sConditionText", "Condition text"},
        {"pxConditionItemText", "ConditionItemText", "sConditionItemText", "Condition item text"},
        {"pxTableClient", "TableClient", "sTableClient", "Table client area"},
        {"pxActiveCaption", "ActiveCaption", "sActiveTableCaption", "Active table caption*"},
        {"pxActiveCaptionText", "ActiveCaptionText", "sActiveTableCaptionText", "Active table caption text*"},
        {"pxInactiveCaption", "InactiveCaption", "sInactiveTableCaption", "Inactive table caption*"},
        {"pxInactiveCaptionText", "InactiveCaptionText", "sInactiveTableCaptionText", "Inactive table caption text*"},
        {"pxFieldText", "ItemText", "sFieldText", "Field text"},
        {"pxSelectedFieldText", "SelectedItemText", "sSelectedFieldText", "Selected field text"},
        {"pxWorkSpace", "WorkSpace", "sWorkSpace", "Work space"},
        {"pxField", "Field", "sQBField", "Field"},
        {"pxOperation", "Operation", "sOperation", "Operation"},
        {"pxGroup", "Group", "sQBGroup", "Group"},
        {"pxPredicate", "Predicate", "sPredicate", "Predicate"},
        {"pxSubQuery", "SubQuery", "sSubQuery", "Subquery"},
    };
    int placed = 0;
    for (const auto& [name, option, id, caption] : colors) {
        auto* box = new TColorBox(boxes, QString::fromLatin1(name));
        auto* label = new QLabel(Loc(id, caption), boxes);
        label->setObjectName(QStringLiteral("la") + QString::fromLatin1(name).mid(2));
        label->setBuddy(box);
        // Fills the grid down and then across, eight pairs to a column. The entry numbered 10 gets
        // row 10 % 8 = 2 and column 10 / 8 * 2 = 2, with its label in column 3; the whole-number
        // division has to come before the multiplication.
        const int row = placed % 8;
        const int column = placed / 8 * 2;
        grid->addWidget(box, row, column);
        grid->addWidget(label, row, column + 1);
        ++placed;
        // The lambdas need a variable of their own here, as structured bindings cannot be captured
        // before C++20, and the copy lives on inside them.
        const QByteArray property(option);
        QBPaletteBoxes.append({QString::fromLatin1(option), box});
        // Colours pass through Qt properties as int. The name in the table has to match a property
        // of the palette exactly: an unknown one reads as an invalid variant, which toInt turns
        // into 0.
        Bind([box, qb, property] { box->SetColorValue(TColor(qb().GetPalette()->property(property).toInt())); },
             [box, qb, property] { qb().GetPalette()->setProperty(property, int(box->ColorValue())); });
    }
    // Columns 1 and 3 hold the labels; they take the spare width, so the colour boxes do not
    // stretch.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The option named in the text is the caption of cbXPTablesStyle further down, so the two
    // texts have to change together.
    auto* note = Named(
        "laPaletteNote",
        new QLabel(
            Loc("sQBPaletteNote",
                "Note: If the option 'Windows style of tables' is turned on, values of the options "
                "marked with the asterisk (*) symbol are ignored."),
            palette));
    note->setWordWrap(true);
    AddWidget(palette, note);

    QGroupBox* style = AddGroup(tsQBStyle, QStringLiteral("gbQBStyle"), Loc("sStyle", " Style "));
    // The item order stands for the order of TQBButtonStyle: 3D-look is stored as 0, Flat as 1 and
    // Raised as 2.
    cbConditionButton = AddIndexCombo(
        style, QStringLiteral("cbConditionButton"), Loc("sConditionButton", "Condition button style"),
        {Loc("s3DLook", "3D-look"), Loc("sFlat", "Flat"), Loc("sRaised", "Raised")},
        [qb] { return int(qb().GetStyle()->GetButtonStyle()); },
        [qb](int index) { qb().GetStyle()->SetButtonStyle(TQBStyle::TQBButtonStyle(index)); });
    // The position is cast to TQBBorderKind, so Bump is 0 and Sunken is 3. Raised only shares its
    // caption key with the list above, not its type.
    cbObjectBorderKind = AddIndexCombo(
        style, QStringLiteral("cbObjectBorderKind"), Loc("sObjectBorderKind", "Object border kind"),
        {Loc("sBump", "Bump"), Loc("sEtched", "Etched"), Loc("sRaised", "Raised"), Loc("sSunken", "Sunken")},
        [qb] { return int(qb().GetStyle()->GetObjectStyle()->GetBorderKind()); },
        [qb](int index) { qb().GetStyle()->GetObjectStyle()->SetBorderKind(TQBObjectStyle::TQBBorderKind(index)); });
    chFlatObjects =
        Named("chFlatObjects", new QCheckBox(Loc("sFlatObjects", "Flat objects"), style));
    chFlatObjectButtons =
        Named("chFlatObjectButtons",
              new QCheckBox(Loc("sFlatObjectButtons", "Flat object's buttons"), style));
    cbXPTablesStyle = Named("cbXPTablesStyle",
                            new QCheckBox(Loc("sXPTablesStyle", "Windows style of tables"), style));
    for (QCheckBox* box : {chFlatObjects, chFlatObjectButtons, cbXPTablesStyle})
        AddWidget(style, box);
    // One pair handles the three boxes, since their options all sit in the style object. They are
    // reached by getters and setters, so AddCheck, which is given a reference to a bool, does not
    // fit.
    Bind(
        [this, qb] {
            TQBStyle* st = qb().GetStyle();
            chFlatObjects->setChecked(st->GetObjectStyle()->GetFlat());
            chFlatObjectButtons->setChecked(st->GetObjectStyle()->GetFlatButtons());
            // The box tells only two cases apart: qtsXPStyle is checked, any other style is
            // unchecked, and unchecked is stored as qtsStandard.
            cbXPTablesStyle->setChecked(st->GetTableStyle() == TQBStyle::qtsXPStyle);
        },
        [this, qb] {
            TQBStyle* st = qb().GetStyle();
            st->GetObjectStyle()->SetFlat(chFlatObjects->isChecked());
            st->GetObjectStyle()->SetFlatButtons(chFlatObjectButtons->isChecked());
            st->SetTableStyle(cbXPTablesStyle->isChecked() ? TQBStyle::qtsXPStyle : TQBStyle::qtsStandard);
        });
    cbShowIcons = AddCheck(style, QStringLiteral("cbShowIcons"), Loc("sShowIcons", "Show icons on tabs"),
                           [qb]() -> bool& { return qb().UseIcons; });
}

// Builds three pages: database designer, metadata printing and dependencies. The designer page
// leaves loading and saving to its frame, while the others bind their controls one by one.
void TfmBaseOptions::BuildReportAndDependencyPages()
{
    TBaseAppSettings* s = FSettings.get();
    auto tools = [s]() -> TBaseToolOptions& { return *s->GetTools(); };

    // Visual Database Designer: the frame edits the element styles of the working copy.
    tsVDD = AddOptionsPage(QStringLiteral("tsVDD"), Loc("sVDD", "Visual Database Designer"), 4600, ciVDD, 1111408);
    frVDBDOptions = new TVDBDOptionsFrame(tsVDD);
    // Without a server kind there is nothing to ask for element kinds, and the frame is given 0.
    frVDBDOptions->InitElements(GetServerKind() ? GetServerKind()->GetDesignerElementKinds() : 0);
    frVDBDOptions->HideAttrInfoOption();
    AddWidget(tsVDD, frVDBDOptions);
    // The frame copies the designer options in and out itself; the pair only passes it the object
    // from the working copy.
    Bind([this, s] { frVDBDOptions->LoadOptions(s->GetTools()->GetVDD()); },
         [this, s] { frVDBDOptions->SaveOptions(s->GetTools()->GetVDD()); });

    // Print Metadata
    tsPrintMetadata = AddOptionsPage(QStringLiteral("tsPrintMetadata"), Loc("sPrintMetadata", "Print Metadata"), 4700,
                                     ciPrintMetadata, 1111410);
    raPaperSize = new TcxRadioGroup(tsPrintMetadata, QStringLiteral("raPaperSize"),
                                    Loc("sDefaultPaperSize", " Default paper size "));
    // The position is the stored number: A4 is 0 and Letter is 1.
    raPaperSize->SetItems({Loc("sPaperA4", "A4 (210 x 297 mm)"), Loc("sPaperLetter", "Letter (8 1/2 x 11 '')")});
    AddWidget(tsPrintMetadata, raPaperSize);
    // Another paper size shows as A4 and stays unless an item is chosen.
    auto otherSize = std::make_shared<bool>(false);
    Bind(
        [this, s, otherSize] {
            // With two items, a stored 5 counts as another size: the group shows A4 and the flag
            // remembers that this is only a display value.
            const int size = s->GetReports()->PaperSize;
            *otherSize = size >= raPaperSize->Items().size();
            raPaperSize->SetItemIndex(*otherSize ? 0 : size);
        },
        [this, s, otherSize] {
            const int index = raPaperSize->ItemIndex();
            // -1 means that no item is chosen and writes nothing. After a stored 5, item 0 writes
            // nothing either, whereas Letter writes 1.
            if (index >= 0 && !(*otherSize && index == 0))
                s->GetReports()->PaperSize = uint8_t(index);
        });

    // Dependencies
    tsDependencies = AddOptionsPage(QStringLiteral("tsDependencies"), Loc("sDependencies", "Dependencies"), 4800,
                                    ciDependencies, 1111412);
    chExpandDependencies = AddCheck(tsDependencies, QStringLiteral("chExpandDependencies"),
                                    Loc("sExpandDependencies", "Automatically expand dependencies"),
                                    [tools]() -> bool& { return tools().ExpandDepends; });
    // The caption says the reverse of ShowEmptyDependencyCategories, which is what the last
    // argument is for.
    chHideEmptyDpndObjCats =
        AddCheck(tsDependencies, QStringLiteral("chHideEmptyDpndObjCats"),
                 Loc("sHideEmptyDpndObjCats", "Don't show empty object categories in dependencies"),
                 [tools]() -> bool& { return tools().ShowEmptyDependencyCategories; }, true);
    // The upper bound of 1000000000 fits into the int32_t behind it, whose largest value is
    // 2147483647.
    edHistItemNumInDepTree = AddSpin(tsDependencies, QStringLiteral("edHistItemNumInDepTree"),
                                     Loc("sHistItemNumInDepTree", "Max number of history items in Dependency Tree"), 0,
                                     1000000000, [tools]() -> int32_t& { return tools().HistItemNumInDepTree; });
    using T = TBaseToolOptions;
    // Each caption carries its own enumeration value as a tag, so unlike in AddIndexCombo the
    // order of the items is free to differ from that of the enumeration.
    rgMode = AddTaggedGroup(
        tsDependencies, QStringLiteral("rgMode"), Loc("sDepTreeLayout", " Dependency Tree diagram layout "),
        {{Loc("sDepTreeBoth", "Show all objects"), T::dtBoth},
         {Loc("sDepTreeDependent", "Show only objects that depend on Root object"), T::dtDependent},
         {Loc("sDepTreeDependOn", "Show only objects that Root object depends on"), T::dtDependOn}},
        [tools] { return int(tools().DepTreeViewStyle); },
        [tools](int tag) { tools().DepTreeViewStyle = T::TDepTreeViewStyle(tag); });
    chShowSubObjects = AddCheck(tsDependencies, QStringLiteral("chShowSubObjects"),
                                Loc("sShowSubObjects", "Show subobjects in dependencies"),
                                [tools]() -> bool& { return tools().ShowSubObjectsInDepTree; });
    chRootInView = AddCheck(tsDependencies, QStringLiteral("chRootInView"),
                            Loc("sRootInView", "Scroll current object into visible area of Dependency Tree"),
                            [tools]() -> bool& { return tools().DepTreeRootInView; });
}

// Builds the data export page. Two pairs work on the same export options: the frame loads and
// saves its part through LoadOptions and SaveOptions, and the box below handles AutoSaveFormat by
// reference.
void TfmBaseOptions::BuildDataExportPage()
{
    TBaseAppSettings* s = FSettings.get();
    tsDataExport = AddOptionsPage(QStringLiteral("tsDataExport"), Loc("sDataExport", "Data Export"), 4802,
                                  ciDataExport, 1111411);
    frDataFormats = new TDataFormatsFrame(tsDataExport);
    AddWidget(tsDataExport, frDataFormats);
    Bind([this, s] { frDataFormats->LoadOptions(s->GetTools()->GetDataExport()); },
         [this, s] { frDataFormats->SaveOptions(s->GetTools()->GetDataExport()); });
    chDEAutoSaveFormat = AddCheck(tsDataExport, QStringLiteral("chDEAutoSaveFormat"),
                                  Loc("sAutoSaveFormat", "Auto save format strings"),
                                  [s]() -> bool& { return s->GetTools()->GetDataExport()->AutoSaveFormat; });
}

// Builds the page for display formats, grid colours and NULL values. Two local helpers, mask and
// color, each make a labelled control with its own load and store pair; they run only while the
// page is built, so the lambdas they pass to Bind capture what they need by value.
void TfmBaseOptions::BuildGridFormatPages()
{
    TBaseAppSettings* s = FSettings.get();
    auto grid = [s]() -> TBaseGridOptions& { return *s->GetGrid(); };
    tsColorFormats = AddOptionsPage(QStringLiteral("tsColorFormats"), Loc("sColorFormats", "Color && Formats"), 6300,
                                    ciColorFormats, 1111603);

    // Display formats: free text over the lists of the known masks.
    QGroupBox* formats =
        AddGroup(tsColorFormats, QStringLiteral("gbDisplayFormats"), Loc("sDisplayFormats", " Display formats "));
    auto* formatGrid = new QWidget(formats);
    auto* formatLayout = Unpadded(new QGridLayout(formatGrid));
    formatLayout->setColumnStretch(1, 1);
    AddWidget(formats, formatGrid);
    // Adds one editable combo with its label. list supplies the suggestions, get the text in
    // force, and set takes whatever text is in the box, listed or not.
    auto mask = [this, formatGrid, formatLayout](
                    const char* name, const QString& caption, std::function<QStringList()> list,
                    std::function<QByteArray()> get, std::function<void(const QByteArray&)> set) {
        auto* combo = Named(name, new QComboBox(formatGrid));
        combo->setEditable(true);
        // Text typed by the user stays out of the list; currentText still returns it for storing.
        combo->setInsertPolicy(QComboBox::NoInsert);
        auto* label = new QLabel(caption, formatGrid);
        label->setObjectName(QStringLiteral("la") + QString::fromLatin1(name).mid(2));
        label->setBuddy(combo);
        // The next row at the bottom, so the fields appear in the order of the calls below.
        const int row = formatLayout->rowCount();
        formatLayout->addWidget(label, row, 0);
        formatLayout->addWidget(combo, row, 1);
        Bind(
            [combo, list, get] {
                // The list is emptied so that a repeated load does not double it. The text is set
                // last, because filling an empty combo box selects the first item and would
                // replace it.
                combo->clear();
                combo->addItems(list());
                combo->setEditText(QString::fromUtf8(get()));
            },
            [combo, set] { set(combo->currentText().toUtf8()); });
        return combo;
    };
    cbIntMask = mask("cbIntMask", Loc("sIntegerFields", "Integer fields"), [grid] { return grid().GetIntFormats(); },
                     [grid] { return grid().GetIntFormat(); }, [grid](const QByteArray& v) { grid().SetIntFormat(v); });
    // The float text is read through GetFloatFormatText, a name that breaks the pattern of the
    // other four, and written through SetFloatFormat.
    cbFltMask = mask("cbFltMask", Loc("sFloatFields", "Float fields"), [grid] { return grid().GetFloatFormats(); },
                     [grid] { return grid().GetFloatFormatText(); },
                     [grid](const QByteArray& v) { grid().SetFloatFormat(v); });
    cbDateTimeMask = mask("cbDateTimeMask", Loc("sDateTimeFields", "Datetime fields"),
                          [grid] { return grid().GetDateTimeFormats(); }, [grid] { return grid().GetDateTimeFormat(); },
                          [grid](const QByteArray& v) { grid().SetDateTimeFormat(v); });
    cbDateMask = mask("cbDateMask", Loc("sDateFields", "Date fields"), [grid] { return grid().GetDateFormats(); },
                      [grid] { return grid().GetDateFormat(); }, [grid](const QByteArray& v) { grid().SetDateFormat(v); });
    cbTimeMask = mask("cbTimeMask", Loc("sTimeFields", "Time fields"), [grid] { return grid().GetTimeFormats(); },
                      [grid] { return grid().GetTimeFormat(); }, [grid](const QByteArray& v) { grid().SetTimeFormat(v); });

    // Colours: the default entry leaves the stored colour as it is.
    QGroupBox* colors = AddGroup(tsColorFormats, QStringLiteral("gbGridColors"), Loc("sColors", " Colors "));
    // Takes the option as a pointer to member, so the same helper serves each colour field of
    // TBaseGridOptions. gridOf is the accessor above, called anew at each load and store.
    auto color = [this](QWidget* host, const char* name, const QString& caption, TColor TBaseGridOptions::*option,
                        auto gridOf) {
        auto* combo = new TColorComboBox(host, QString::fromLatin1(name), true);
        AddLabelled(host, QStringLiteral("la") + QString::fromLatin1(name).mid(2), caption, combo);
        Bind([combo, option, gridOf] { combo->SetColorValue(gridOf().*option); },
             [combo, option, gridOf] {
                 if (combo->ColorValue() != clDefault)
                     gridOf().*option = combo->ColorValue();
             });
        return combo;
    };
    cbGridColor = color(colors, "cbGridColor", Loc("sGridColor", "Grid"), &TBaseGridOptions::GridColor, grid);
    cbRowColor = color(colors, "cbRowColor", Loc("sRowColor", "Row"), &TBaseGridOptions::RowColor, grid);
    cbStripyColor = color(colors, "cbStripyColor", Loc("sStripColor", "Strip"), &TBaseGridOptions::StripyColor, grid);

    QGroupBox* nulls = AddGroup(tsColorFormats, QStringLiteral("gbNullValues"), Loc("sNullValues", " NULL values "));
    edNullText = Named("edNullText", new QLineEdit(nulls));
    AddLabelled(nulls, QStringLiteral("laNullText"), Loc("sNullText", "Text"), edNullText);
    // NullText is held as UTF-8, so both directions convert; an empty edit stores an empty text.
    Bind([this, grid] { edNullText->setText(QString::fromUtf8(grid().NullText)); },
         [this, grid] { grid().NullText = edNullText->text().toUtf8(); });
    cbNullColor = color(nulls, "cbNullColor", Loc("sNullFontColor", "Font color"), &TBaseGridOptions::NullColor, grid);
    SideBySide(tsColorFormats, colors, nulls);
}

// Builds the advanced grid page and the column options page, both over the same TBaseGridOptions.
// Local helpers add the boxes of the advanced group and the spin step edits, and SideBySide pairs
// up groups once they are on the page.
void TfmBaseOptions::BuildGridAdvancedPages()
{
    TBaseAppSettings* s = FSettings.get();
    auto grid = [s]() -> TBaseGridOptions& { return *s->GetGrid(); };
    using G = TBaseGridOptions;

    // Advanced
    tsGridAdvanced = AddOptionsPage(QStringLiteral("tsGridAdvanced"), Loc("sGridAdvanced", "Advanced"), 6400,
                                    ciGridAdvanced, 1111604);
    // The first caption is stored as gsebNever; the tags make the link, so reordering the items
    // would not change what is stored.
    rgShowEditButtons = AddTaggedGroup(
        tsGridAdvanced, QStringLiteral("rgShowEditButtons"), Loc("sShowEditButtons", " Show cell buttons "),
        {{Loc("sOnEditorActivation", "On cell editor activation"), G::gsebNever},
         {Loc("sForFocusedRecord", "For focused record"), G::gsebForFocusedRecord},
         {Loc("sAlways", "Always"), G::gsebAlways}},
        [grid] { return int(grid().ShowEditButtons); },
        [grid](int tag) { grid().ShowEditButtons = G::TGridShowEditButtons(tag); });
    rgShowEditButtons->SetColumns(3);
    QGroupBox* lines = AddGroup(tsGridAdvanced, QStringLiteral("gbGridLines"), Loc("sGridLines", " Grid lines "));
    chHorzLines = Named("chHorzLines", new QCheckBox(Loc("sHorizontal", "Horizontal"), lines));
    chVertLines = Named("chVertLines", new QCheckBox(Loc("sVertical", "Vertical"), lines));
    AddWidget(lines, Row(lines, {chHorzLines, chVertLines}));
    // Two boxes stand for four values of one enumeration, so they share a pair; neither box alone
    // could tell which value to store.
    Bind(
        [this, grid] {
            const G::TGridLines value = grid().GridLines;
            chHorzLines->setChecked(value == G::glBoth || value == G::glHorizontal);
            chVertLines->setChecked(value == G::glBoth || value == G::glVertical);
        },
        [this, grid] {
            const bool horizontal = chHorzLines->isChecked();
            const bool vertical = chVertLines->isChecked();
            // Both is tested first, because the test for horizontal alone would also be true then.
            // With only the vertical box checked the chain runs through to glVertical, and with
            // neither to glNone.
            grid().GridLines = horizontal && vertical ? G::glBoth
                               : horizontal           ? G::glHorizontal
                               : vertical             ? G::glVertical
                                                      : G::glNone;
        });
    rgCardLayoutDirection = new TcxRadioGroup(tsGridAdvanced, QStringLiteral("rgCardLayoutDirection"),
                                              Loc("sCardLayoutDirection", " Card layout direction "));
    rgCardLayoutDirection->SetItems({Loc("sHorizontal", "Horizontal"), Loc("sVertical", "Vertical")});
    rgCardLayoutDirection->SetColumns(2);
    AddWidget(tsGridAdvanced, rgCardLayoutDirection);
    Bind([this, grid] { rgCardLayoutDirection->SetItemIndex(grid().CardLayoutDirection == G::ldVertical ? 1 : 0); },
         [this, grid] {
             // Only item 1 stores ldVertical; item 0 and no selection, index -1, store
             // ldHorizontal.
             grid().CardLayoutDirection = rgCardLayoutDirection->ItemIndex() == 1 ? G::ldVertical : G::ldHorizontal;
         });
    SideBySide(tsGridAdvanced, lines, rgCardLayoutDirection);
    edCardWidth = AddSpin(tsGridAdvanced, QStringLiteral("edCardWidth"), Loc("sCardWidth", "Card width"), 50, 3000,
                          [grid]() -> int32_t& { return grid().CardWidth; });
    QGroupBox* advanced = AddGroup(tsGridAdvanced, QStringLiteral("gbGridAdvancedOptions"),
                                   Loc("sAdvancedOptions", " Advanced options "));
    auto* advancedGrid = new QWidget(advanced);
    auto* advancedLayout = Unpadded(new QGridLayout(advancedGrid));
    AddWidget(advanced, advancedGrid);
    int placed = 0;
    // Captures by reference, since placed must count on from call to call and the helper is used
    // only inside this function. The lambdas for Bind outlive it and therefore copy box, grid and
    // option.
    auto advancedCheck = [&](const char* name, const QString& caption, bool G::*option) {
        auto* box = Named(name, new QCheckBox(caption, advancedGrid));
        Bind([box, grid, option] { box->setChecked(grid().*option); },
             [box, grid, option] { grid().*option = box->isChecked(); });
        // Two boxes to a row: the fifth, with placed at 4, goes to row 2, column 0.
        advancedLayout->addWidget(box, placed / 2, placed % 2);
        ++placed;
        return box;
    };
    chGridCellHints = advancedCheck("chGridCellHints", Loc("sGridCellHints", "Cell hints for clipped text"),
                                    &G::GridCellHints);
    chFocusCellOnCycle = advancedCheck("chFocusCellOnCycle", Loc("sFocusCellOnCycle", "Focus cell on cycle"),
                                       &G::FocusCellOnCycle);
    chFocusFirstCellOnNewRecord =
        advancedCheck("chFocusFirstCellOnNewRecord",
                      Loc("sFocusFirstCellOnNewRecord", "Focus first cell on new record"), &G::FocusFirstCellOnNewRecord);
    chGoToNextCellOnEnter = advancedCheck("chGoToNextCellOnEnter",
                                          Loc("sGoToNextCellOnEnter", "Next cell on pressing Enter"),
                                          &G::GoToNextCellOnEnter);
    chShowNavigatorHints = advancedCheck("chShowNavigatorHints", Loc("sShowNavigatorHints", "Show navigator hints"),
                                         &G::ShowNavigatorHints);
    chColumnMRUItemsList = advancedCheck("chColumnMRUItemsList",
                                         Loc("sColumnMRUItemsList", "MRU list in column filter"),
                                         &G::ColumnMRUItemsList);
    rgSubLevelTabPos = new TcxRadioGroup(tsGridAdvanced, QStringLiteral("rgSubLevelTabPos"),
                                         Loc("sSubLevelTabPos", " Detail tabs position "));
    rgSubLevelTabPos->SetItems({Loc("sTop", "Top"), Loc("sLeft", "Left")});
    rgSubLevelTabPos->SetColumns(2);
    AddWidget(tsGridAdvanced, rgSubLevelTabPos);
    // A true option is item 0 here, not 1. The store compares with 1, so only Left gives false,
    // and no selection counts as Top.
    Bind([this, grid] { rgSubLevelTabPos->SetItemIndex(grid().DetailTabsOnTop ? 0 : 1); },
         [this, grid] { grid().DetailTabsOnTop = rgSubLevelTabPos->ItemIndex() != 1; });
    QGroupBox* formView = AddGroup(tsGridAdvanced, QStringLiteral("gbFormView"), Loc("sFormView", " Form view "));
    chBigMemo = AddCheck(formView, QStringLiteral("chBigMemo"), Loc("sBigMemo", "Large memo editor"),
                         [grid]() -> bool& { return grid().FVBigMemo; });
    edMemoLines = AddSpin(formView, QStringLiteral("edMemoLines"), Loc("sMemoLines", "Number of lines"), 2, 1000,
                          [grid]() -> int32_t& { return grid().FVMemoLines; });
    chFormColMemoWordWrap = AddCheck(formView, QStringLiteral("chFormColMemoWordWrap"),
                                     Loc("sFormColMemoWordWrap", "Word wrap in memo editor"),
                                     [grid]() -> bool& { return grid().FormColMemoWordWrap; });
    chFormColStringWordWrap = AddCheck(formView, QStringLiteral("chFormColStringWordWrap"),
                                       Loc("sFormColStringWordWrap", "Word wrap in string editor"),
                                       [grid]() -> bool& { return grid().FormColStringWordWrap; });
    // toggled comes from loading as well as from a click, so UpdateEnabling also runs when a load
    // changes the box.
    connect(chBigMemo, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    SideBySide(tsGridAdvanced, rgSubLevelTabPos, formView);

    // Column Options
    tsColumnOptions = AddOptionsPage(QStringLiteral("tsColumnOptions"), Loc("sColumnOptions", "Column Options"), 6502,
                                     ciColumnOptions, 1111605);
    QGroupBox* common =
        AddGroup(tsColumnOptions, QStringLiteral("gbCommonOptions"), Loc("sCommonOptions", " Common options "));
    chGridColAutoSelect = AddCheck(common, QStringLiteral("chGridColAutoSelect"), Loc("sAutoSelect", "Auto-select text"),
                                   [grid]() -> bool& { return grid().GridColAutoSelect; });
    chGridColHideSelection = AddCheck(common, QStringLiteral("chGridColHideSelection"),
                                      Loc("sHideSelectionOnExit", "Hide selection on losing focus"),
                                      [grid]() -> bool& { return grid().GridColHideSelection; });
    QGroupBox* memo =
        AddGroup(tsColumnOptions, QStringLiteral("gbMemoOptions"), Loc("sMemoOptions", " Memo editor options "));
    chGridColMemoWantReturns = AddCheck(memo, QStringLiteral("chGridColMemoWantReturns"),
                                        Loc("sWantReturns", "Inserting Return characters"),
                                        [grid]() -> bool& { return grid().GridColMemoWantReturns; });
    chGridColMemoWantTabs = AddCheck(memo, QStringLiteral("chGridColMemoWantTabs"),
                                     Loc("sWantTabs", "Inserting Tab characters"),
                                     [grid]() -> bool& { return grid().GridColMemoWantTabs; });
    chGridColMemoWordWrap = AddCheck(memo, QStringLiteral("chGridColMemoWordWrap"),
                                     Loc("sGridMemoWordWrap", "Word wrap in grid"),
                                     [grid]() -> bool& { return grid().GridColMemoWordWrap; });
    // ShowTextFields is the reverse of the caption, hence the last argument, as for the empty
    // categories on the dependencies page.
    chPopupTextEdit = AddCheck(memo, QStringLiteral("chPopupTextEdit"), Loc("sPopupTextEdit", "Popup memo editors"),
                               [grid]() -> bool& { return grid().ShowTextFields; }, true);
    SideBySide(tsColumnOptions, common, memo);
    QGroupBox* spin =
        AddGroup(tsColumnOptions, QStringLiteral("gbSpinOptions"), Loc("sSpinOptions", " Spin editor options "));
    chUseCtrlInc = AddCheck(spin, QStringLiteral("chUseCtrlInc"),
                            Loc("sUseCtrlInc", "Use Ctrl+Up instead of Up to increase value"),
                            [grid]() -> bool& { return grid().UseCtrlInc; });
    chGridColSpinFastButtons = AddCheck(spin, QStringLiteral("chGridColSpinFastButtons"),
                                        Loc("sSpinFastButtons", "Show large increment buttons"),
                                        [grid]() -> bool& { return grid().GridColSpinFastButtons; });
    // Whole steps; a stored fraction stays unless the step is changed.
    auto step = [this, spin, grid](const char* name, const QString& caption, int maximum,
                                   double G::*option) {
        auto* box = Named(name, new QSpinBox(spin));
        // QSpinBox keeps its value within these bounds, so a step of 0 or less cannot be entered.
        box->setRange(1, maximum);
        AddLabelled(spin, QStringLiteral("la") + QString::fromLatin1(name).mid(2), caption, box);
        // Rounds to the nearest whole number, halves away from zero: a stored 2.5 shows as 3.
        Bind([box, grid, option] { box->setValue(int(std::lround(grid().*option))); },
             [box, grid, option] {
                 // The stored step is rounded again and compared with the box. For 2.5 and an
                 // untouched 3 they are equal and 2.5 stays; a box changed to 4 stores 4.
                 if (box->value() != int(std::lround(grid().*option)))
                     grid().*option = box->value();
             });
        return box;
    };
    // The two steps follow the same rounding rule and differ in their upper bound, 1000 here and
    // 10000 for the large one.
    edGridColSpinInc = step("edGridColSpinInc", Loc("sIncrement", "Increment"), 1000, &G::GridColSpinInc);
    edGridColSpinLargeInc =
        step("edGridColSpinLargeInc", Loc("sLargeIncrement", "Large increment"), 10000, &G::GridColSpinLargeInc);
    // Tags again tie each caption to its value, so the order on screen does not matter for what is
    // stored.
    rgGridColSpinButtonPos = AddTaggedGroup(
        tsColumnOptions, QStringLiteral("rgGridColSpinButtonPos"),
        Loc("sSpinButtonPos", " Spin editor buttons' position "),
        {{Loc("sVertical", "Vertical"), G::sbpVert},
         {Loc("sHorzLeftRight", "Horizontal / left and right"), G::sbpHorzLeftRight},
         {Loc("sHorzRight", "Horizontal / right"), G::sbpHorzRight}},
        [grid] { return int(grid().GridColSpinButtonPos); },
        [grid](int tag) { grid().GridColSpinButtonPos = G::TSpinButtonPosition(tag); });
}

} // namespace harlock
