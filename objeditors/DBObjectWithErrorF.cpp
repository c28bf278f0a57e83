/*
 * Edits one PSQL object in two modes: the visual one shows name and declarations above an editor
 * holding the body alone, the text one puts the whole statement into that editor. SplitSourceText
 * takes a text apart and BuildSourceText puts it together, and the Show, Reparse and Load methods
 * move between the two. In the visual mode a pause in typing starts a worker parse, applied only
 * while FRevision still matches the text it was given. Parse and server errors end in one message
 * pane, with positions counted from 1 in the editor's text. Code that fills the controls raises
 * FEditorLock or the handler lock first, so that a load is not taken for an edit.
 */
#include "objeditors/DBObjectWithErrorF.h"

#include "objeditors/CompileF.h"
#include "objeditors/OperationsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/ShortCuts.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Quit.h"
#include "platform/Registry.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/execution/PerformanceFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <thread>
#include <tuple>

namespace harlock {

namespace {

// Worker parses of all windows whose completion has not yet run in the main thread. RefreshTimer
// raises it before the thread starts; the queued completion lowers it even when the window is gone
// by then.
std::atomic<int> RunningJobs{0};

// A stored layout integer: a number or a numeric string; otherwise the fallback.
int StoredInteger(TRegistry& reg, const QString& name, int fallback)
{
    // An unreadable value costs only the stored layout, not the opening of the window: an
    // exception from any of the reads ends in the fallback.
    try {
        if (!reg.ValueExists(name))
            return fallback;
        // The text form is tried first, so " 12 " gives 12; a text that is no number leaves the
        // answer to ReadInteger.
        const QByteArray text = reg.ReadString(name);
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok)
            return value;
        return reg.ReadInteger(name);
    } catch (const std::exception&) {
        return fallback;
    }
}

// The lines of a text as the editor holds them.
QStringList EditorLines(TEditFrame* frame)
{
    QStringList lines;
    SetLinesText(lines, frame->GetText());
    return lines;
}

} // namespace

// Makes a separate database object for parsing, with the source's settings, parameter support
// flags and definition options. Without a source the fresh object is returned with its defaults.
// The pointer is not kept here.
TIFDatabase* CreateParseDatabaseCopy(TIFDatabase* source)
{
    TIFDatabase* copy = CreateMetaObject<TIFDatabase>(nullptr);
    if (!source)
        return copy;
    copy->AssignSettings(source);
    // Blanked after AssignSettings, because a password copied with the settings would otherwise
    // stay in the parse copy.
    copy->SetPassword(QByteArray());
    copy->SetIsParamCollationSupported(source->GetIsParamCollationSupported());
    copy->SetIsParamOfColumnSupported(source->GetIsParamOfColumnSupported());
    copy->SetDefinitionOptions(source->DefinitionOptions());
    return copy;
}

// Returned by reference so that a caller can assign it. The hook runs in the worker thread ahead
// of the parse; RefreshTimer copies it before starting the thread, so a new hook applies to later
// parses only.
std::function<void()>& TfmDBObjectWithError::ParseJobStartHook()
{
    static std::function<void()> hook;
    return hook;
}

int TfmDBObjectWithError::RunningParseJobs()
{
    return RunningJobs.load();
}

TfmDBObjectWithError::TfmDBObjectWithError(QWidget* parent) : TfmDBObject(parent)
{
    // The Object tab: the header (name row and declarations) above the code editor.
    auto* objectLayout = qobject_cast<QVBoxLayout*>(tsObject->layout());
    // Looked up by object name before the layout is emptied. When it is absent the header simply
    // holds the declarations alone.
    QWidget* paName = tsObject->findChild<QWidget*>(QStringLiteral("paName"));
    // Deleting a taken widget item frees the layout's entry, not the widget, so the base's
    // controls survive as children of tsObject and can be placed anew.
    while (objectLayout->count() > 0)
        delete objectLayout->takeAt(0);
    objectLayout->setContentsMargins(0, 0, 0, 0);
    spHeader = Named("spHeader", new QSplitter(Qt::Vertical, tsObject));
    spHeader->setChildrenCollapsible(false);
    paObject = Named("paObject", new QWidget(spHeader));
    auto* headerLayout = new QVBoxLayout(paObject);
    headerLayout->setContentsMargins(4, 4, 4, 0);
    if (paName) {
        paName->setParent(paObject);
        headerLayout->addWidget(paName);
    }
    paDeclare = Named("paDeclare", new QWidget(paObject));
    Unpadded(new QVBoxLayout(paDeclare));
    headerLayout->addWidget(paDeclare, 1);
    frmEdit = Named("frmEdit", CreateForm<TEditFrame>(spHeader));
    spHeader->addWidget(paObject);
    spHeader->addWidget(frmEdit);
    // Only the editor takes up extra height; the header keeps its own when the window grows.
    spHeader->setStretchFactor(1, 1);
    paObject->setMinimumHeight(120);
    spHeader->setSizes({FHeaderHeight, 400});
    objectLayout->addWidget(spHeader, 1);

    // Placed directly behind the Object tab and hidden at once. InsertPanelTab stores the page and
    // its inner panel through the two reference arguments.
    InsertPanelTab(Pages->indexOf(tsObject) + 1, tsParameters, "tsParameters", paParams, "paParams",
                   Loc("sVariablesTab", "&Variables"));
    Pages->setTabVisible(Pages->indexOf(tsParameters), false);

    // The error pane under the tabs, and the editor's status bar.
    auto* clientLayout = qobject_cast<QVBoxLayout*>(ClientPanel()->layout());
    clientLayout->removeWidget(Pages);
    spMessage = Named("spMessage", new QSplitter(Qt::Vertical, ClientPanel()));
    spMessage->addWidget(Pages);
    paMessage = Named("paMessage", new QWidget(spMessage));
    auto* messageLayout = Unpadded(new QHBoxLayout(paMessage));
    messageLayout->setSpacing(0);
    mmMessage = Named("mmMessage", new QPlainTextEdit(paMessage));
    mmMessage->setReadOnly(true);
    mmMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A QPlainTextEdit gets its mouse events on the viewport, so a filter on the edit itself would
    // not see the clicks.
    mmMessage->viewport()->installEventFilter(this);
    messageLayout->addWidget(mmMessage, 1);
    spMessage->addWidget(paMessage);
    spMessage->setStretchFactor(0, 1);
    spMessage->setSizes({400, 120});
    paMessage->hide();
    clientLayout->addWidget(spMessage, 1);
    stEditor = new TStatusBar(ClientPanel(), QStringLiteral("stEditor"));
    stEditor->SetPanelWidths({68, 155, 80, 80, 80, 150, 200, 80});
    clientLayout->addWidget(stEditor);
    frmEdit->SetStatusBar(stEditor);
    // Each change of the message text passes through mmMessageChange, which decides about the icon
    // and the pane. FHasError must therefore be right before the text is set.
    connect(mmMessage, &QPlainTextEdit::textChanged, this, [this] { mmMessageChange(); });

    // The actions.
    const auto add = [this](const char* action, const char* caption, const char* item,
                            const char* link, const char* shortcut) {
        TAction* a = ObjectActions()->Add(QString::fromLatin1(action), Loc(action, caption),
                                          shortcut ? TextToShortCut(QString::fromLatin1(shortcut)) : 0);
        a->SetCategory(QStringLiteral("Object"));
        TNavBarItem* i = NavBar()->AddItem(QString::fromLatin1(item), Loc(item, link));
        SetNavBarItemAction(i, a);
        DatabaseGroup()->AddLink(i);
        return a;
    };
    aVisualEditor = add("aVisualEditor", "Visual Editor", "nbiVisualEditor", "Visual editor", nullptr);
    aAutoGrants = add("aAutoGrants", "Autogrant Privilegies", "nbiAutoGrants", "Autogrant privilegies",
                      "Ctrl+Alt+G");
    aDebug = add("aDebug", "Debug Procedure", "nbiDebug", "Debug procedure", "Shift+Ctrl+F9");
    // These items are created without actions: the parameter frame that owns them does not exist
    // yet. UpdateNavBarGroup binds them later.
    for (auto [item, name, caption] : {std::tuple{&nbiAppend, "nbiAppend", "Append"},
                                       std::tuple{&nbiInsert, "nbiInsert", "Insert"},
                                       std::tuple{&nbiDelete, "nbiDelete", "Delete"},
                                       std::tuple{&nbiUp, "nbiUp", "Move Up"},
                                       std::tuple{&nbiDown, "nbiDown", "Move Down"}})
        *item = NavBar()->AddItem(QString::fromLatin1(name), Loc(name, caption));
    aVisualEditor->setCheckable(true);
    aVisualEditor->OnExecute = [this](TAction*) { aVisualEditorExecute(); };
    aAutoGrants->OnExecute = [this](TAction*) { aAutoGrantsExecute(); };
    aDebug->OnExecute = [this](TAction*) { aDebugExecute(); };

    // Single shot and restarted by every edit, so a burst of typing leads to one parse,
    // RefreshDelayMs after the last key.
    Refresh.setSingleShot(true);
    Refresh.setInterval(RefreshDelayMs);
    connect(&Refresh, &QTimer::timeout, this, [this] { RefreshTimer(); });
    frmEdit->OnChange = [this](TBaseEditFrame*) { EditorChanged(); };
    // A pending parse is held back while the popup is open, since its result could replace the
    // text under the list. FTimerWasRunning notes whether there was one, so closing a popup does
    // not start a parse nobody needed.
    frmEdit->OnCompletionPopupShown = [this] {
        FTimerWasRunning = Refresh.isActive();
        Refresh.stop();
    };
    frmEdit->OnCharPopupClosed = [this] {
        if (FTimerWasRunning)
            Refresh.start();
        FTimerWasRunning = false;
    };
    connect(mmDesc, &QObject::objectNameChanged, this, [] {});
    UpdateVisualEditorAction();
}

// A worker may outlive the window; marking its job stopped makes the completion drop the result.
// The frame's callback captures this object, and the frame, as a child widget, can be destroyed
// after this body has run, so it is detached here.
TfmDBObjectWithError::~TfmDBObjectWithError()
{
    StopBackgroundParse();
    if (FParameters)
        FParameters->OnParamsChanged = nullptr;
}

// ---- editing

void TfmDBObjectWithError::EditorChanged()
{
    // Counted even while the editor is locked: text replaced by code makes a running parse just as
    // outdated as typed text does.
    ++FRevision;
    if (FEditorLock > 0)
        return;
    // Starting a running timer begins its interval again, which is what turns the delay into a
    // pause after the last edit.
    Refresh.start();
    ControlChanged();
}

// Replaces the text without marking the window modified or starting the parse timer, as
// EditorChanged returns early under the lock. The guard lowers the count on every way out. The
// revision rises here too; a second rise from the change event does no harm, because revisions are
// only compared for equality.
void TfmDBObjectWithError::SetEditorLines(const QString& text)
{
    ++FEditorLock;
    const auto unlock = qScopeGuard([this] { --FEditorLock; });
    frmEdit->SetText(text);
    ++FRevision;
}

// Opens a load that EndLoad must close. The parameter frame's callback is taken off as well,
// because filling its grid would otherwise count as an edit.
void TfmDBObjectWithError::BeginLoad()
{
    ++FEditorLock;
    if (FParameters)
        FParameters->OnParamsChanged = nullptr;
}

void TfmDBObjectWithError::EndLoad()
{
    // A call without a matching BeginLoad must not take the count below zero, as a negative count
    // would swallow the effect of the next lock.
    if (FEditorLock > 0)
        --FEditorLock;
    // Also serves a frame first made during the load, which PlaceParameterFrame leaves without a
    // callback while the lock is up.
    if (FParameters)
        FParameters->OnParamsChanged = [this](QObject*) { DoParamsChanged(); };
}

void TfmDBObjectWithError::ClearDeclarations()
{
    FHeaderText.clear();
}

// The state is asked again after the base call, so a change the base did not take over leaves
// FStartedEmpty as it was. The actions are refreshed only on the step from unmodified to modified,
// not on every key.
void TfmDBObjectWithError::SetModifiedState(bool modified)
{
    const bool before = GetModifiedState();
    TfmDBObject::SetModifiedState(modified);
    if (modified && GetModifiedState()) {
        FStartedEmpty = false;
        if (!before)
            UpdateActionsAndNavBar();
    }
}

// The Variables tab holds part of the same object, so it counts as the Object tab for callers that
// ask.
bool TfmDBObjectWithError::IsObjectTabActive() const
{
    return TfmDBObject::IsObjectTabActive() || Pages->currentWidget() == tsParameters;
}

// The base call comes first, since the editor is given the registered database from
// GetTargetDatabase and not the argument. While there is none, the editor keeps what it has.
void TfmDBObjectWithError::SetDatabase(TMetaDatabase* database)
{
    TfmDBObject::SetDatabase(database);
    if (GetTargetDatabase())
        frmEdit->SetDatabase(GetTargetDatabase());
}

// ---- parsing and building

bool TfmDBObjectWithError::ParseSourceText()
{
    // Drops the previous error first: FHasError is lowered here, so it is up afterwards only if
    // this parse fails.
    HideMessagePane();
    // The name box gives the starting value; whatever name SplitSourceText leaves in the variable
    // goes back into the box.
    QString name = edName->text().trimmed();
    QString description = DescriptionText();
    TPrecompilerError error{QString(), -1, -1};
    if (SplitSourceText(name, description, error)) {
        // A quoted identifier is shown without its quotes and with doubled inner quotes made
        // single: "My ""X""" becomes My "X". The minimum of 3 characters leaves a bare pair of
        // quotes as it is.
        if (name.size() >= 3 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        // Without the lock, writing the parsed name would count as an edit of the name box.
        LockChangeHandlers();
        edName->setText(name);
        UnlockChangeHandlers();
        FErrorText.clear();
        FErrorLine = -1;
        FErrorColumn = -1;
        RefreshExplorerPane();
        return true;
    }
    FHasError = true;
    const int offset = FVisual ? GetHeaderLineCount() : 0;
    // The parser counts lines from 1 and columns from 0.
    ShowCompileError(error.ErrorText, error.Line > 0 ? error.Line - offset : -1,
                     error.Line > 0 && error.Column >= 0 ? error.Column + 1 : -1);
    return false;
}

// Builds the statement from the project's object under a fixed set of definition options, the body
// alone when withHeader is false. Without a project the text is empty.
QString TfmDBObjectWithError::BuildSourceText(bool withHeader)
{
    TIFDatabase* db = Project();
    if (!db)
        return {};
    // The project's options are shared with GetDDLText, so the guard puts them back even when the
    // build throws.
    db->PushDefinitionOptions();
    const auto pop = qScopeGuard([db] { db->PopDefinitionOptions(); });
    // Resets the options as a whole, so it has to come before the two single settings, which it
    // could otherwise overwrite.
    db->SetPlainDefinitionOptions();
    db->SetDefinitionOption(odoProcBodyOnly, !withHeader);
    db->SetDefinitionOption(odoShowComments, false);
    // A counter instead of a flag, so that a nested build does not end the outer one's mark.
    ++FBuildingSource;
    const auto done = qScopeGuard([this] { --FBuildingSource; });
    return BuildDefinitionText();
}

// Builds under whatever options the project has at the moment, unlike BuildSourceText, which
// pushes its own.
QString TfmDBObjectWithError::GetDDLText() const
{
    return BuildDefinitionText();
}

// Reads the editor, parses it and writes the result back in the form of the current mode. With
// full, the declarations in the controls are taken along in the visual mode, provided the object
// exists or was modified; otherwise they are cleared. Returns whether the parse succeeded.
bool TfmDBObjectWithError::ReparseSource(bool full)
{
    ++FEditorLock;
    const auto unlock = qScopeGuard([this] { --FEditorLock; });
    if (full && FVisual && (IsExistingObject() || GetModifiedState()))
        BuildDeclarations();
    else
        ClearDeclarations();
    FBodyText = EditorLines(frmEdit);
    const bool result = ParseSourceText();
    // A full re-parse that fails leaves the typed text alone, so the user can correct it. Without
    // full the text is written back even after a failure.
    if (result || !full) {
        if (!FVisual)
            SetEditorLines(BuildSourceText(true));
        else
            SetEditorLines(LinesText(FBodyText));
    }
    Pages->setTabVisible(Pages->indexOf(tsParameters), false);
    PlaceParameterFrame(false);
    return result;
}

// ---- the modes

void TfmDBObjectWithError::BeforeVisualEditorShown(bool& allow)
{
    if (!allow)
        return;
    // The parameter list does not report the parse filling it as an edit.
    TParameterFrame* frame = ParameterFrame();
    // Kept so that the callback can be put back after the parse, including the case that it was
    // empty.
    auto keep = frame ? frame->OnParamsChanged : nullptr;
    if (frame)
        frame->OnParamsChanged = nullptr;
    FBodyText = EditorLines(frmEdit);
    const bool wasVisual = FVisual;
    // The editor still holds the whole statement, so the parse runs as in the text mode: error
    // lines are then not reduced by the header's line count.
    FVisual = false;
    allow = ParseSourceText();
    FVisual = wasVisual;
    // Only a successful parse reduces the editor to the body; after a failure the full statement
    // stays for correction.
    if (allow)
        SetEditorLines(LinesText(FBodyText));
    // Put back only if the same frame still stands, as the parse may have exchanged or removed it.
    if (frame && ParameterFrame() == frame)
        frame->OnParamsChanged = keep;
}

void TfmDBObjectWithError::AfterVisualEditorShown()
{
    frmEdit->SetStatusBar(stEditor);
    Pages->setTabVisible(Pages->indexOf(tsParameters), false);
    PlaceParameterFrame(false);
    TIBObjEditorsOptions* options = ObjectEditorOptions();
    TIBTableEditorOptions* table = options ? options->GetTableEditor() : nullptr;
    // Without table editor options the explorer group is shown; only an existing ShowObjExplorer
    // set to false hides it.
    if (ExplorerPane())
        ExplorerPane()->SetGroupVisible(!table || table->ShowObjExplorer);
    UpdateEditorIdentifiers();
}

void TfmDBObjectWithError::BeforeTextEditorShown(bool& allow)
{
    if (!allow)
        return;
    // A parse of the body alone has no use once the editor holds the whole statement, so both the
    // pending and the running one are dropped.
    Refresh.stop();
    StopBackgroundParse();
    FBodyText = EditorLines(frmEdit);
    // Lowered only for the build and then put back, because ShowTextEditor changes the mode itself
    // once this step has allowed it.
    const bool wasVisual = FVisual;
    FVisual = false;
    const QString text = BuildSourceText(true);
    FVisual = wasVisual;
    SetEditorLines(text);
}

void TfmDBObjectWithError::AfterTextEditorShown()
{
    frmEdit->SetStatusBar(stEditor);
    // A shown error counts lines of the body alone, which no longer fit the full statement now in
    // the editor.
    HideMessagePane();
    if (ExplorerPane())
        ExplorerPane()->SetGroupVisible(false);
    Pages->setTabVisible(Pages->indexOf(tsParameters), false);
    UpdateEditorIdentifiers();
}

// Parses the whole statement and, if that works, leaves the body in the editor and the rest in the
// header controls. On a parse error it returns false, the text mode stays and the pane shows the
// error.
bool TfmDBObjectWithError::ShowVisualEditor()
{
    if (FVisual)
        return true;
    bool allow = true;
    {
        // Remembered because filling the header may mark the window as changed; a switch of mode
        // alone must leave an unmodified window unmodified.
        const bool modified = GetModifiedState();
        LockChangeHandlers();
        const auto unlock = qScopeGuard([this] { UnlockChangeHandlers(); });
        ClearDeclarations();
        BeforeVisualEditorShown(allow);
        if (!allow) {
            // A click on a checkable action can flip its check mark, so a refused switch has to
            // set it back to the real mode.
            UpdateVisualEditorAction();
            return false;
        }
        FVisual = true;
        paObject->show();
        // The editor gets what the header leaves, but at least 100: with a header of 180, a
        // splitter height of 600 gives 420 and a height of 200 gives 100.
        spHeader->setSizes({FHeaderHeight, qMax(100, spHeader->height() - FHeaderHeight)});
        AfterVisualEditorShown();
        if (!modified)
            TfmDBObject::SetModifiedState(false);
    }
    UpdateVisualEditorAction();
    return true;
}

bool TfmDBObjectWithError::ShowTextEditor()
{
    if (!FVisual)
        return true;
    bool allow = true;
    {
        LockChangeHandlers();
        const auto unlock = qScopeGuard([this] { UnlockChangeHandlers(); });
        // Has to precede the rebuilding of the text, or edits made in the header controls would be
        // missing from the statement.
        BuildDeclarations();
        BeforeTextEditorShown(allow);
        if (!allow) {
            UpdateVisualEditorAction();
            return false;
        }
        // The height is taken only from a visible header, before it is hidden, because
        // ShowVisualEditor and SaveLayout use it later. A height of zero keeps the old one.
        if (paObject->isVisible())
            FHeaderHeight = paObject->height() > 0 ? paObject->height() : FHeaderHeight;
        FVisual = false;
        paObject->hide();
        AfterTextEditorShown();
    }
    UpdateVisualEditorAction();
    return true;
}

void TfmDBObjectWithError::aVisualEditorExecute()
{
    if (FVisual)
        ShowTextEditor();
    else
        ShowVisualEditor();
}

void TfmDBObjectWithError::UpdateVisualEditorAction()
{
    // Checked stands for the text mode, while the caption names the mode the next click leads to.
    aVisualEditor->setChecked(!FVisual);
    const QString caption = FVisual ? Loc("sTextEditor", "Text Editor") : Loc("sVisualEditor", "Visual Editor");
    aVisualEditor->SetCaption(caption);
    aVisualEditor->SetHint(caption);
    UpdateActionsAndNavBar();
}

// Decides in three steps. An erroneous object opens as text when the database detects such
// objects. Otherwise, with layouts kept per object, the stored spHeaderState decides: 1 means
// text, a missing or unreadable value visual. Otherwise the general VisualMode option decides, and
// without any options the visual mode is used.
bool TfmDBObjectWithError::StartsInTextMode() const
{
    TIFDatabase* db = GetTargetDatabase();
    if (FHasError && db && db->DetectErroneousObjects)
        return true;
    TIBObjEditorsOptions* options = ObjectEditorOptions();
    if (options && options->KeepLayoutSeparately) {
        TRegistry reg;
        const QString root = GetStorageRoot();
        const QString section = GetStorageSection(0);
        if (!root.isEmpty() && !section.isEmpty() && reg.OpenKeyReadOnly(root + QLatin1Char('\\') + section))
            return StoredInteger(reg, QStringLiteral("spHeaderState"), 0) == 1;
        return false;
    }
    return options && !options->StoredProc.VisualMode;
}

void TfmDBObjectWithError::RestoreLayout()
{
    TfmDBObject::RestoreLayout();
    HideMessagePane();
    // Read after HideMessagePane, which lowers FHasError, and before StartsInTextMode, which
    // relies on it.
    if (auto* item = qobject_cast<TIFExecutiveMetaItem*>(FindProjectObject(GetObjectName())))
        FHasError = item->GetErroneous() == ekBad || int(item->GetErroneous()) == 2;
    TRegistry reg;
    const QString root = GetStorageRoot();
    const QString section = GetStorageSection(0);
    if (!root.isEmpty() && !section.isEmpty() && reg.OpenKeyReadOnly(root + QLatin1Char('\\') + section)) {
        // Needed before the mode is chosen, because ShowVisualEditor sizes the header from
        // FHeaderHeight. Zero, negative or missing values keep the present height.
        const int height = StoredInteger(reg, QStringLiteral("spHeaderBeforeClose"), 0);
        if (height > 0)
            FHeaderHeight = height;
    }
    if (StartsInTextMode())
        ShowTextEditor();
    else
        ShowVisualEditor();
    // Either call returns at once when its mode is already on, so the action is brought up to date
    // here in any case.
    UpdateVisualEditorAction();
}

void TfmDBObjectWithError::SaveLayout()
{
    const QString root = GetStorageRoot();
    const QString section = GetStorageSection(0);
    if (!root.isEmpty() && !section.isEmpty()) {
        TRegistry reg;
        if (reg.OpenKey(root + QLatin1Char('\\') + section, true)) {
            // The same coding StartsInTextMode reads: 0 for visual, 1 for text.
            reg.WriteInteger(QStringLiteral("spHeaderState"), FVisual ? 0 : 1);
            // In the text mode the header is hidden and its own height means nothing, so the last
            // height seen in the visual mode is stored.
            reg.WriteInteger(QStringLiteral("spHeaderBeforeClose"),
                             FVisual && paObject->height() > 0 ? paObject->height() : FHeaderHeight);
        }
    }
    TfmDBObject::SaveLayout();
}

// ---- the background re-parse

void TfmDBObjectWithError::RefreshTimer()
{
    // DoParamsChanged also calls this directly; a timeout still pending would then parse the same
    // text a second time.
    Refresh.stop();
    if (!FVisual)
        return;
    if (FJob) {
        // The running parse no longer matches the text: it is dropped, a new one starts.
        StopBackgroundParse();
    }
    // An editor kind whose CreateParseJob returns nothing is parsed here in the main thread
    // instead, further down.
    if (std::shared_ptr<TPsqlParseJob> job = CreateParseJob()) {
        FJob = job;
        // Notes which text the job was made from; BackgroundParseDone compares it with the
        // revision reached by then.
        job->Revision = FRevision;
        ++FParsesStarted;
        ++RunningJobs;
        // The thread may outlast the window, so it gets no plain pointer to it. The pointer is
        // tested only in the completion, which runs in the main thread, where the window is
        // destroyed as well.
        QPointer<TfmDBObjectWithError> self(this);
        std::function<void()> startHook = ParseJobStartHook();
        std::thread([job, self, startHook] {
            const TWorkerScope counted;
            if (startHook)
                startHook();
            // A job dropped before its thread got going skips the parse, but still reports back so
            // that RunningJobs is lowered.
            if (!job->Stopped)
                job->Run();
            // Posted to the application object and not to the window: a call queued for a
            // destroyed window would be lost, and the counter would stay raised.
            QMetaObject::invokeMethod(
                qApp,
                [job, self] {
                    --RunningJobs;
                    if (self && !job->Stopped)
                        self->BackgroundParseDone(job);
                },
                Qt::QueuedConnection);
        }).detach();
        return;
    }
    // The synchronous re-parse replaces the whole text, so the caret and the first visible line
    // are kept and put back around it.
    const QPoint caret = frmEdit->GetCaretPos();
    const int top = frmEdit->smmEdit()->firstVisibleLine();
    ReparseSource(true);
    frmEdit->smmEdit()->SetCaretPos(caret);
    frmEdit->smmEdit()->setFirstVisibleLine(top);
}

// Does not wait for the thread. The worker holds its own share of the job, so releasing FJob here
// does not free an object still in use.
void TfmDBObjectWithError::StopBackgroundParse()
{
    if (FJob)
        FJob->Stopped = true;
    FJob.reset();
}

void TfmDBObjectWithError::BackgroundParseDone(std::shared_ptr<TPsqlParseJob> job)
{
    // Only the latest job may touch the window; a completion of an earlier one is dropped.
    if (job != FJob)
        return;
    FJob.reset();
    // If the parse started at revision 7 and one more key made it 8, the result describes an old
    // text and is thrown away. In the text mode nothing follows; in the visual mode the timer
    // starts again.
    if (job->Revision != FRevision || !FVisual) {
        // Typed during the parse: parse again after the pause.
        if (FVisual)
            Refresh.start();
        return;
    }
    ++FParsesApplied;
    if (job->Success) {
        HideMessagePane();
        ++FEditorLock;
        const auto unlock = qScopeGuard([this] { --FEditorLock; });
        ApplyParseJob(job.get());
        UpdateEditorIdentifiers();
        if (FParameters) {
            // The callback is off while the grid is filled. A reported fill would reach
            // DoParamsChanged, mark the window modified and start another parse, whose result
            // would fill the grid again.
            if (FParameters->OnParamsChanged) {
                auto keep = FParameters->OnParamsChanged;
                FParameters->OnParamsChanged = nullptr;
                FParameters->FillGrid();
                FParameters->OnParamsChanged = keep;
            } else {
                FParameters->FillGrid();
            }
        }
        RefreshExplorerPane();
    } else {
        // Set before the text is shown, as mmMessageChange reads it to decide about the icon. The
        // declarations of the last good parse stay in place. The header offset needs no test of
        // the mode here, since only the visual mode gets this far.
        FHasError = true;
        const int offset = GetHeaderLineCount();
        ShowCompileError(job->Error.ErrorText, job->Error.Line > 0 ? job->Error.Line - offset : -1,
                         job->Error.Line > 0 && job->Error.Column >= 0 ? job->Error.Column + 1 : -1);
    }
}

// ---- the error pane

void TfmDBObjectWithError::ShowCompileError(const QString& text, int line, int column)
{
    QString normalized = text;
    // Two steps, so that existing CR LF pairs are not doubled: they are first reduced to LF, and
    // then each LF becomes CR LF. A text mixing both endings comes out uniform.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    FErrorText = normalized;
    // Both count from 1 in the editor's text; values of 0 or less mean that there is no place to
    // jump to.
    FErrorLine = line;
    FErrorColumn = column;
    // Clearing can hide the pane through mmMessageChange, so it must come before show. The
    // explicit show is needed because a message without FHasError does not open the pane by
    // itself.
    mmMessage->clear();
    paMessage->show();
    mmMessage->setPlainText(normalized);
}

// Shows a plain notice: without FHasError there is no warning icon, and without a position a click
// leads nowhere.
void TfmDBObjectWithError::ShowMessageText(const QString& text)
{
    FHasError = false;
    ShowCompileError(text, -1, -1);
    FHasError = false;
    mmMessageChange();
}

// Resets the pane and FHasError only. FErrorText and the position stay until a successful parse or
// the next message replaces them.
void TfmDBObjectWithError::HideMessagePane()
{
    mmMessage->clear();
    paMessage->hide();
    FHasError = false;
    // Called directly because clearing a box that is already empty may report no change.
    mmMessageChange();
}

bool TfmDBObjectWithError::IsMessagePaneShown() const
{
    // Asks for the pane's own hidden flag; isVisible would also be false while the window itself
    // is not on screen.
    return !paMessage->isHidden();
}

void TfmDBObjectWithError::mmMessageChange()
{
    // Three cases: an error text brings the icon and opens the pane, an empty text removes both,
    // and a text without an error only removes the icon and leaves the pane as it is.
    const bool text = !mmMessage->toPlainText().isEmpty();
    if (text && FHasError) {
        // Made once and kept for following errors, so that a new error text does not add a second
        // button.
        if (!FErrorImage) {
            FErrorImage = Named("imError", new QToolButton(paMessage));
            FErrorImage->setAutoRaise(true);
            FErrorImage->setFixedWidth(40);
            FErrorImage->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
            FErrorImage->setIconSize(QSize(32, 32));
            FErrorImage->setCursor(Qt::PointingHandCursor);
            FErrorImage->setContextMenuPolicy(Qt::NoContextMenu);
            FErrorImage->setToolTip(Loc("sShowErrorPos", "Click to show error position"));
            FErrorImage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            connect(FErrorImage, &QToolButton::clicked, this, [this] { mmMessageDblClick(); });
            qobject_cast<QHBoxLayout*>(paMessage->layout())->insertWidget(0, FErrorImage);
        }
        paMessage->show();
    } else if (!text) {
        delete FErrorImage;
        FErrorImage = nullptr;
        paMessage->hide();
    } else if (FErrorImage) {
        delete FErrorImage;
        FErrorImage = nullptr;
    }
}

void TfmDBObjectWithError::mmMessageDblClick()
{
    if (FErrorLine > 0 && FErrorColumn > 0) {
        Pages->setCurrentWidget(tsObject);
        frmEdit->smmEdit()->ShowErrorLine(FErrorLine - 1, FErrorColumn - 1);
        frmEdit->smmEdit()->setFocus();
    }
}

void TfmDBObjectWithError::InsertPanelTab(int index, QWidget*& page, const char* pageName,
                                          QWidget*& panel, const char* panelName,
                                          const QString& caption)
{
    // Created without a parent; insertTab gives it to the tab widget, which owns it from then on.
    page = Named(pageName, new QWidget);
    auto* layout = Unpadded(new QVBoxLayout(page));
    panel = Named(panelName, new QWidget(page));
    Unpadded(new QVBoxLayout(panel));
    layout->addWidget(panel);
    Pages->insertTab(index, page, caption);
}

// Shows a server error at the place in the user's text. The line and column come in counted from
// 0, with negative values for unknown.
void TfmDBObjectWithError::ShowFailedStatement(const QString& text, int statementLines, int line,
                                               int column)
{
    FHasError = true;
    const int editorLines = int(EditorLines(frmEdit).size());
    const int at = line >= 0 ? line + editorLines - statementLines : -1;
    // The server numbers the lines of the statement the editor built; the message names the
    // line of the user's text.
    QString shown = text;
    if (at >= 0 && at != line) {
        static const QRegularExpression serverLine(QStringLiteral("(?i)\\b(line) +(\\d+)"));
        const QRegularExpressionMatch m = serverLine.match(shown);
        if (m.hasMatch() && m.captured(2).toInt() == line + 1)
            shown.replace(m.capturedStart(2), m.capturedLength(2), QString::number(at + 1));
    }
    ShowCompileError(shown, at >= 0 ? at + 1 : -1, column >= 0 ? column + 1 : -1);
    mmMessageChange();
}

// Selects a range given in columns and lines of the whole statement, both counted from 0; in the
// visual mode the header lines are subtracted first.
void TfmDBObjectWithError::SelectTextRange(int startColumn, int startLine, int endColumn, int endLine)
{
    const int offset = FVisual ? GetHeaderLineCount() : 0;
    Pages->setCurrentWidget(tsObject);
    TSQLUniMemo* memo = frmEdit->smmEdit();
    const QStringList lines = EditorLines(frmEdit);
    const auto position = [&](int column, int line) {
        // Lines outside the text are moved to the nearest existing one, so a place in the hidden
        // header lands on the first line of the body.
        line = qBound(0, line - offset, qMax(0, int(lines.size()) - 1));
        int64_t at = 0;
        for (int i = 0; i < line && i < lines.size(); ++i)
            at += lines[i].size() + 1;
        return at + qMax(0, column);
    };
    const int64_t start = position(startColumn, startLine);
    const int64_t end = position(endColumn, endLine);
    memo->SetSelStart(start);
    memo->SetSelLength(end - start);
    memo->setFocus();
}

void TfmDBObjectWithError::RefreshOperationsFrame(TOperationsFrame*& frame, QWidget* panel)
{
    HideMessagePane();
    if (FVisual) {
        // Takes over what is in the controls right now, since the analysed statement would
        // otherwise lag behind the last edits.
        FBodyText = EditorLines(frmEdit);
        BuildDeclarations();
    }
    // The whole statement is analysed in both modes, so the positions reported back are those
    // SelectTextRange expects.
    const QString text = FVisual ? BuildSourceText(true) : frmEdit->GetText();
    CreateOperationsFrame(frame, this, panel, edName->text().isEmpty() ? GetObjectName() : edName->text(), text,
                          GetTargetDatabase());
    frame->OnSelectStatement = [this](QPoint start, QPoint end) {
        SelectTextRange(start.x(), start.y(), end.x(), end.y());
    };
}

void TfmDBObjectWithError::FillParameterNodes(TcxTreeListNode* folder, TIFParameters* list, int folderKind)
{
    // The folder is rebuilt from nothing, so repeated calls add no duplicates, and a missing list
    // leaves it empty.
    folder->DeleteChildren();
    if (!list)
        return;
    for (int32_t j = 0; j < list->Count(); ++j) {
        TIFParameter* item = list->GetItem(j);
        AddExplorerItem(folder, folderKind, QString::fromUtf8(item->GetName()),
                        item->GetTypeText(0));
    }
}

// ---- the parameter frame

void TfmDBObjectWithError::PlaceParameterFrame(bool inVariablesTab)
{
    // The single parameter frame serves two places and is moved between them, not made twice.
    QWidget* parent = inVariablesTab ? paParams : paDeclare;
    if (FParameters && FParameters->parentWidget() != parent) {
        FParameters->setParent(parent);
        parent->layout()->addWidget(FParameters);
        // Changing a widget's parent hides it, so it has to be shown again.
        FParameters->show();
    }
    const bool wasNone = FParameters == nullptr;
    // ShowParameterFrame may fill the grid, so the callback is off during the call and an existing
    // frame gets its own back afterwards.
    auto keep = FParameters ? FParameters->OnParamsChanged : nullptr;
    if (FParameters)
        FParameters->OnParamsChanged = nullptr;
    ShowParameterFrame(FParameters, this, parent, stEditor, edName->text(), GetParameterFrameKind(),
                       GetDatabase());
    if (wasNone) {
        // A frame made while the editor is locked gets no callback here, because a load is still
        // filling it; EndLoad installs one.
        FParameters->OnParamsChanged = FEditorLock > 0 ? nullptr
                                                       : std::function<void(QObject*)>(
                                                             [this](QObject*) { DoParamsChanged(); });
        FParameters->OnActionsUpdated = [this](TParameterFrame*) { RefreshActionStates(); };
    } else {
        FParameters->OnParamsChanged = keep;
    }
    // The navigation bar's parameter commands follow the frame's place.
    UpdateActionsAndNavBar();
}

void TfmDBObjectWithError::DoParamsChanged()
{
    SetModifiedState(true);
    // With the Variables tab showing, the editor holds the whole statement, which is rebuilt from
    // the changed parameters. Otherwise only the body is there, and the new declarations are
    // checked at once without waiting for the timer.
    if (Pages->isTabVisible(Pages->indexOf(tsParameters)))
        SetEditorLines(BuildSourceText(true));
    else
        RefreshTimer();
    RefreshExplorerPane();
    UpdateActionsAndNavBar();
}

void TfmDBObjectWithError::ShowSubObject(const QString& name, int imageIndex)
{
    // Nothing can be selected before the frame was first placed. The tab shown is the one on which
    // the frame stands.
    if (!FParameters)
        return;
    if (Pages->isTabVisible(Pages->indexOf(tsParameters)))
        Pages->setCurrentWidget(tsParameters);
    else
        Pages->setCurrentWidget(tsObject);
    SelectParameterRow(FParameters, name, imageIndex);
}

void TfmDBObjectWithError::UpdateNavBarGroup()
{
    // The base fills the group first; the parameter commands are added to its links.
    TfmDBObject::UpdateNavBarGroup();
    // The parameter frame's commands where it stands: above the body in the visual
    // editor, on the Variables tab in the text editor.
    QWidget* page = Pages->currentWidget();
    if (!FParameters || !((page == tsObject && FVisual) || (page == tsParameters && !FVisual)))
        return;
    ngObject->SetCaption(GetParameterGroupCaption());
    const std::pair<TNavBarItem*, TAction*> links[] = {{nbiAppend, FParameters->aAppend},
                                                        {nbiInsert, FParameters->aInsert},
                                                        {nbiDelete, FParameters->aDelete},
                                                        {nbiUp, FParameters->aUp},
                                                        {nbiDown, FParameters->aDown}};
    for (const auto& [item, action] : links) {
        if (!action)
            continue;
        // The items are permanent while the actions belong to the frame, so they are bound each
        // time the links are built.
        SetNavBarItemAction(item, action);
        ngObject->AddLink(item);
    }
    UpdateNavBarGroupItems(ngObject, false);
}

// ---- the common editor's steps

bool TfmDBObjectWithError::ValidateInput(QString& fieldCaption, bool focus)
{
    // In the text mode name and declarations are part of the text, so there are no separate fields
    // to check; Compile parses the text and the server judges it.
    if (!FVisual) {
        ClearDeclarations();
        FBodyText = EditorLines(frmEdit);
        return true;
    }
    if (!TfmDBObject::ValidateInput(fieldCaption, focus))
        return false;
    // A body of blanks alone counts as empty and fails with the body's caption.
    bool ok = !frmEdit->GetText().trimmed().isEmpty();
    if (!ok)
        fieldCaption = GetBodyCaption();
    else {
        // Taken before ValidateHeader, so that its checks meet the body as it is now.
        FBodyText = EditorLines(frmEdit);
        ok = ValidateHeader(fieldCaption, focus);
    }
    if (!ok && focus) {
        Pages->setCurrentWidget(tsObject);
        frmEdit->smmEdit()->setFocus();
    }
    return ok;
}

bool TfmDBObjectWithError::Compile()
{
    HideMessagePane();
    // A compile started by a shortcut need not move the focus, so the description box's exit
    // handler is called directly.
    if (FParameters)
        FParameters->mmDescExit(nullptr);
    if (!FVisual) {
        // The name comes from the text: the parse decides it, the server reports errors.
        FBodyText = EditorLines(frmEdit);
        ClearDeclarations();
        if (!ParseSourceText()) {
            // The pane keeps the parse's error; the server has its say below.
        }
    } else {
        BuildDeclarations();
    }
    // Saved because the base's compile may reload the window and clear the pane, which would lose
    // the parse error.
    const bool hadParseError = FHasError;
    const QString parseText = FErrorText;
    const int parseLine = FErrorLine, parseColumn = FErrorColumn;
    // The failed statement's error goes to the pane at the body editor's line.
    struct TFailure {
        QString Text;
        int Lines = 0, Line = -1, Column = -1;
        bool Set = false;
    } failure;
    auto& hook = TfmCompile::StatementErrorHook();
    const auto previous = hook;
    // The hook is shared by all compile dialogs, so the previous one is kept and still called. If
    // several statements fail, the last one's error remains.
    hook = [&failure, previous](TfmCompile* dialog, TIFCompileStatement* statement) {
        failure.Text = statement->ErrorText;
        failure.Lines = int(statement->GetSQLText().split(QLatin1Char('\n')).size());
        failure.Line = statement->ErrorLine();
        failure.Column = statement->ErrorPosition();
        failure.Set = true;
        if (previous)
            previous(dialog, statement);
    };
    // The hook refers to a local variable, so it must be gone before this method is left, also by
    // an exception.
    const auto restore = qScopeGuard([&hook, previous] { hook = previous; });
    const bool result = TfmDBObject::Compile();
    // A server error goes before the parse error, which returns to the pane only if the compile
    // failed without any statement reporting one.
    if (failure.Set) {
        ShowFailedStatement(failure.Text, failure.Lines, failure.Line, failure.Column);
        // The caret and the marker go to the place in the user's text.
        if (!result && FErrorLine > 0 && FErrorColumn > 0) {
            Pages->setCurrentWidget(tsObject);
            frmEdit->smmEdit()->ShowErrorLine(FErrorLine - 1, FErrorColumn - 1);
        }
    } else if (!result && hadParseError) {
        FHasError = true;
        ShowCompileError(parseText, parseLine, parseColumn);
    }
    return result;
}

void TfmDBObjectWithError::ApplyToMetaItem(TMetaObject* object)
{
    // Works on a copy, so the lines kept for the editor are not changed by the trimming.
    QStringList body = FBodyText;
    while (!body.isEmpty() && body.first().trimmed().isEmpty())
        body.removeFirst();
    QString text = LinesText(body).trimmed();
    // Removes surplus semicolons at the end but keeps the one after END: BEGIN END;; becomes BEGIN
    // END; and stops there.
    while (text.endsWith(QLatin1Char(';')) && !text.endsWith(QStringLiteral("END;"), Qt::CaseInsensitive))
        text.chop(1);
    SetLinesText(body, text);
    RemoveDbKeyColumnFromLines(body, false);
    if (auto* item = qobject_cast<TIFExecutiveMetaItem*>(object))
        item->SetBody(body);
}

void TfmDBObjectWithError::LoadFromObject(TMetaObject* object)
{
    if (auto* item = qobject_cast<TIFExecutiveMetaItem*>(object)) {
        FHeaderText = item->GetHeader();
        FBodyText = item->GetBody();
    }
    // Comes before the editor is filled, because in the text mode the declarations are part of the
    // text being built.
    BuildDeclarations();
    ++FEditorLock;
    const auto unlock = qScopeGuard([this] { --FEditorLock; });
    if (FVisual)
        SetEditorLines(LinesText(FBodyText));
    else
        SetEditorLines(BuildSourceText(true));
    PlaceParameterFrame(false);
    if (FParameters)
        FParameters->FillGrid();
    UpdateEditorIdentifiers();
    // Last, since setting the text may itself mark the editor as modified.
    frmEdit->SetModified(false);
}

void TfmDBObjectWithError::LoadObjectState()
{
    // A window with unsaved edits is not loaded again, which would overwrite them.
    if (GetModifiedState())
        return;
    LockChangeHandlers();
    const auto unlock = qScopeGuard([this] { UnlockChangeHandlers(); });
    // Made ahead of the base's load, so that they exist by the time the object's parameters are
    // read.
    CreateParameterCollections();
    TfmDBObject::LoadObjectState();
}

bool TfmDBObjectWithError::OpenObject(const QString& name, TMetaDatabase* database)
{
    // Opening can clear the pane through RestoreLayout, so an error shown before a reload is
    // copied first and shown again afterwards.
    const bool hadError = FHasError;
    const QString text = FErrorText;
    const int line = FErrorLine, column = FErrorColumn;
    const bool result = TfmDBObject::OpenObject(name, database);
    if (hadError && !text.isEmpty()) {
        FHasError = true;
        ShowCompileError(text, line, column);
    }
    return result;
}

// The whole statement is saved in both modes, so QuickLoadText can restore it without knowing
// which mode was on.
bool TfmDBObjectWithError::GetQuickSaveText(QStringList& lines)
{
    if (!FVisual)
        SetLinesText(lines, frmEdit->GetText());
    else
        SetLinesText(lines, BuildSourceText(true));
    return true;
}

void TfmDBObjectWithError::QuickLoadText(const QStringList& lines)
{
    // The saved lines are a full statement, so the editor must be in the text mode before they are
    // put in.
    ShowTextEditor();
    SetEditorLines(LinesText(lines));
    ReparseSource(true);
    // Marked by hand, because SetEditorLines suppresses the change that would otherwise do it.
    SetModifiedState(true);
}

void TfmDBObjectWithError::NewObjectFromText(TMetaDatabase* database, const QString& name,
                                             const QString& text)
{
    FStartedEmpty = text.isEmpty();
    LockChangeHandlers();
    const auto unlock = qScopeGuard([this] { UnlockChangeHandlers(); });
    QString newName = name;
    QString newText = text;
    // Can replace the name and the text, so only the two local copies are used from here on.
    GetNewObjectDefaults(qobject_cast<TIFDatabase*>(database), name, newName, newText);
    NewObject(newName, database);
    CreateParameterCollections();
    // SetModifiedState clears FStartedEmpty, so the value is kept here and put back at the very
    // end.
    const bool empty = FStartedEmpty;
    ShowTextEditor();
    SetEditorLines(newText);
    FBodyText = EditorLines(frmEdit);
    // Only a text that parses is shown in the visual mode; otherwise the window stays in the text
    // mode with the error in the pane.
    if (ReparseSource(true))
        ShowVisualEditor();
    SetModifiedState(true);
    FStartedEmpty = empty;
}

// ---- the commands

void TfmDBObjectWithError::aAutoGrantsExecute()
{
    TIFDatabase* db = GetTargetDatabase();
    // The grants are worked out from the name and kind of the object in the registered database,
    // so unsaved edits would not be covered.
    if (!db || HasUnsavedChanges())
        return;
    TIFCompileSequence sequence(nullptr);
    BuildAutoGrants(db, &sequence, GetObjectName(), GetObjectKind());
    if (sequence.Count() == 0)
        return;
    // The sequence is a local object, so the hook must have finished with it when it returns.
    // Without a hook nothing is run.
    if (const TCompileExecutorHook& hook = CompileExecutorHook())
        hook(this, &sequence, db, SuccessCompileSetting(), 0, 0, true);
}

void TfmDBObjectWithError::aDebugExecute()
{
    TIFDatabase* db = Project();
    if (!db)
        return;
    // Brings the project's object up to the edited text, from which the debugger's source is built
    // next.
    ReparseSource(true);
    db->PushDefinitionOptions();
    const auto pop = qScopeGuard([db] { db->PopDefinitionOptions(); });
    db->SetPlainDefinitionOptions();
    StartDebugger(BuildDefinitionText());
}

void TfmDBObjectWithError::ObjectActionsUpdate()
{
    TfmDBObject::ObjectActionsUpdate();
    aDebug->setEnabled(HasCreator(creators::kDebugWindow) && IsExistingObject());
    aAutoGrants->setEnabled(!HasUnsavedChanges() && IsExistingObject());
}

// ---- TfmDBObjectWithExplorer

TfmDBObjectWithExplorer::TfmDBObjectWithExplorer(QWidget* parent) : TfmDBObjectWithError(parent)
{
    tsPerformance = new QWidget;
    tsPerformance->setObjectName(QStringLiteral("tsPerformance"));
    Unpadded(new QVBoxLayout(tsPerformance));
    Pages->addTab(tsPerformance, Loc("sPerformanceTab", "Performance &Analysis"));
    Pages->setTabVisible(Pages->indexOf(tsPerformance), false);
    // The base makes the results page; it gets its layout here so that ResultsPaneOn has one to
    // put the pane into.
    Unpadded(new QVBoxLayout(tsResults));

    aGrants = ObjectActions()->Add(QStringLiteral("aGrants"), Loc("aGrants", "Grants"),
                                   TextToShortCut(QStringLiteral("Shift+Ctrl+G")));
    aGrants->SetCategory(QStringLiteral("Object"));
    TNavBarItem* grants = NavBar()->AddItem(QStringLiteral("nbiGrants"), Loc("nbiGrants", "Grants"));
    SetNavBarItemAction(grants, aGrants);
    DatabaseGroup()->AddLink(grants);
    aGrants->OnExecute = [this](TAction*) { aGrantsExecute(); };
    aCopyPerf = ObjectActions()->Add(QStringLiteral("aCopyPerf"), Loc("aCopyPerf", "Copy Performance"));
    aCopyPerf->OnExecute = [this](TAction*) {
        // The pane is made on first use, so there may be nothing to copy yet.
        if (FPerformance)
            FPerformance->aCopyToClipboardExecute();
    };
}

TfmDBObjectWithExplorer::~TfmDBObjectWithExplorer() = default;

TResultsFrame* TfmDBObjectWithExplorer::ResultsPane()
{
    // FResults goes in by reference, so the first call stores the pane it makes and later calls
    // reuse it.
    return ResultsPaneOn(FResults, tsResults);
}

TfrmPerformance* TfmDBObjectWithExplorer::PerformancePane()
{
    // Created on first use; the page is its Qt parent and destroys it together with the window.
    if (!FPerformance) {
        FPerformance = Named("frmPerformance", new TfrmPerformance(tsPerformance));
        tsPerformance->layout()->addWidget(FPerformance);
    }
    return FPerformance;
}

void TfmDBObjectWithExplorer::aGrantsExecute()
{
    TIFDatabase* db = GetTargetDatabase();
    if (!db)
        return;
    TObjectRequest request;
    request.Database = db;
    request.Name = GetObjectName();
    request.Kind = GetObjectKind();
    CallCreator(creators::kGrantManager, request);
}

void TfmDBObjectWithExplorer::ShowResultError(const QString& text)
{
    // Set before the text so that the warning icon appears. With no position passed, clicking the
    // icon does not move the caret.
    FHasError = true;
    ShowCompileError(text, -1, -1);
    mmMessageChange();
}

void TfmDBObjectWithExplorer::ObjectActionsUpdate()
{
    aGrants->setEnabled(IsExistingObject() && HasCreator(creators::kGrantManager));
    TfmDBObjectWithError::ObjectActionsUpdate();
}

void TfmDBObjectWithExplorer::UpdateNavBarGroup()
{
    TfmDBObjectWithError::UpdateNavBarGroup();
}

} // namespace harlock
