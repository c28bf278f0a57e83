/*
 * Builds and runs the window that shows one database table and lets its columns, constraints,
 * indices and triggers be changed. LoadFromObject sets the type and external file controls from
 * the model and then fills the sub-object frames through the Ensure methods. The frames report
 * edits to FrameChanged, which marks Fields and Constraints through the base's modified state but
 * keeps a separate flag for Indices and for Triggers, so that those two tabs can be discarded on
 * their own. Compile joins the flags into one change. Code that fills frames must first silence
 * them with BindFrameEvents, or a refill would count as an edit. The end of the code registers the
 * opener, EditTable.
 */
#include "objeditors/TableViewF.h"

#include "dataview/grid/BaseDataFm.h"
#include "dataview/run/IBDataFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/ShortCuts.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "metamodel/project/MetaProject.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/SmallObjectEditors.h"
#include "servers/BaseServer.h"
#include "settings/IBOptions.h"
#include "servers/DBToolWindows.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/PageHelp.h"
#include "shell/TolvBaseF.h"
#include "subeditors/ConstraintsFm.h"
#include "subeditors/FieldsFm.h"
#include "subeditors/IndicesFm.h"
#include "subeditors/TriggersFm.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/StatusBar.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

QString WithoutAmpersand(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// A new tab page holding one panel, which `panel` gets.
QWidget* PanelPage(const char* name, const char* panelName, QWidget*& panel)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* layout = Unpadded(new QVBoxLayout(page));
    panel = Named(panelName, new QWidget(page));
    layout->addWidget(panel);
    return page;
}

// The prefix alone decides, whatever its case, so "rdb$relations" counts as a system table just as
// "RDB$RELATIONS" does. EditTable needs this for a name that its search of the model does not
// find, since there is then no object whose system flag could be asked.
bool IsSystemTableName(const QString& name)
{
    return name.startsWith(QLatin1String("RDB$"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("MON$"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("SEC$"), Qt::CaseInsensitive);
}

// Calls a creator with the window's database and the table; "Changed" comes back.
bool CallTableCreator(const TCreatorSlot<TObjectRequest>& slot, TIFDatabase* database, const QString& table,
                      int kind = nkTable)
{
    if (!database)
        return false;
    TObjectRequest request;
    request.Database = database;
    request.Name = table;
    request.Kind = kind;
    // Both conditions count: a creator has to answer, and it has to report a change. aPurgeExecute
    // relies on this to tell a purge that was carried out from one that was not.
    return CallCreator(slot, request) && request.Changed;
}

QString Joined(const QStringList& names)
{
    return names.join(QStringLiteral(", "));
}

} // namespace

TfmTableView::TfmTableView(QWidget* parent) : TfmDBObject(parent)
{
    setObjectName(QStringLiteral("fmTableView"));
    setWindowTitle(Loc("sTableCaption", "Table"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sTableTab", "&Table"));
    // A table is renamed elsewhere, never here.
    edName->setMaxLength(63);

    // The table type and the external file under the name.
    paObject = Named("paObject", new QWidget(tsObject));
    auto* objectLayout = Unpadded(new QVBoxLayout(paObject));
    rgTableType = Named("rgTableType", new QGroupBox(Loc("sTableType", " Table type "), paObject));
    auto* typeLayout = new QHBoxLayout(rgTableType);
    rbTransactionGTT =
        Named("rbTransactionGTT",
              new QRadioButton(Loc("sTransactionGTT", "Transaction GTT"), rgTableType));
    rbConnectionGTT = Named("rbConnectionGTT",
                            new QRadioButton(Loc("sConnectionGTT", "Connection GTT"), rgTableType));
    typeLayout->addWidget(rbTransactionGTT);
    typeLayout->addWidget(rbConnectionGTT);
    objectLayout->addWidget(rgTableType);
    chCascade =
        Named("chCascade",
              new QCheckBox(Loc("sCascadeGTT", "Change linked GTT type by cascade"), paObject));
    // Cascading has a meaning only together with a change of type, so the box stays disabled until
    // rgTableTypePropertiesChange sees the first change; LoadFromObject disables it again.
    chCascade->setEnabled(false);
    objectLayout->addWidget(chCascade);
    auto* external = new QWidget(paObject);
    auto* externalLayout = Unpadded(new QHBoxLayout(external));
    laExternal = Named("laExternal", new QLabel(Loc("sExternalFile", "External file"), external));
    edExternal = Named("edExternal", new QLineEdit(external));
    edExternal->setMaxLength(128);
    feExternal = Named("feExternal", new QWidget(external));
    auto* fileLayout = Unpadded(new QHBoxLayout(feExternal));
    fileLayout->setSpacing(0);
    feExternalEdit = Named("feExternalEdit", new QLineEdit(feExternal));
    auto* browse = new QToolButton(feExternal);
    browse->setText(QStringLiteral("..."));
    fileLayout->addWidget(feExternalEdit, 1);
    fileLayout->addWidget(browse);
    externalLayout->addWidget(laExternal);
    externalLayout->addWidget(edExternal, 1);
    externalLayout->addWidget(feExternal, 1);
    objectLayout->addWidget(external);
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, laExternal->text(), feExternalEdit->text());
        if (!file.isEmpty())
            feExternalEdit->setText(file);
    });
    // Switching between two exclusive buttons sends toggled twice, once for the button going off
    // and once for the one going on. Reacting to the button that goes on gives one type change per
    // switch.
    for (QRadioButton* button : {rbTransactionGTT, rbConnectionGTT})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rgTableTypePropertiesChange();
        });
    connect(chCascade, &QCheckBox::toggled, this, [this] { ControlChanged(); });

    // The Fields and Constraints sub-tabs.
    paSubitems = Named("paSubitems", new QWidget(tsObject));
    auto* subLayout = Unpadded(new QVBoxLayout(paSubitems));
    pcSubitems = Named("pcSubitems", new QTabWidget(paSubitems));
    tsFields = PanelPage("tsFields", "paFields", paFields);
    tsConstraints = PanelPage("tsConstraints", "paConstraints", paConstraints);
    pcSubitems->addTab(tsFields, Loc("sFieldsTab", "&Fields"));
    pcSubitems->addTab(tsConstraints, Loc("sConstraintsTab", "&Constraints"));
    subLayout->addWidget(pcSubitems);
    connect(pcSubitems, &QTabWidget::currentChanged, this, [this] { pcSubitemsChange(); });

    // This needs the base to have given tsObject a QVBoxLayout with at least one item; the inserts
    // below go by position and leave item 0, the base's own, at the top.
    auto* layout = qobject_cast<QVBoxLayout*>(tsObject->layout());
    // The sub-tabs take the room the base's closing stretch had.
    if (QLayoutItem* last = layout->itemAt(layout->count() - 1); last && last->spacerItem())
        delete layout->takeAt(layout->count() - 1);
    layout->insertWidget(1, paObject);
    layout->insertWidget(2, paSubitems, 1);

    // Indices and Triggers after the Table tab, the data after them.
    tsIndices = PanelPage("tsIndices", "paIndices", paIndices);
    tsTriggers = PanelPage("tsTriggers", "paTriggers", paTriggers);
    // The position is taken once and the inserts count from it: with the Table tab at 0, Indices
    // goes to 1, Triggers to 2 and the data to 3. Taking tsResults out does not delete the page,
    // as QTabWidget::removeTab leaves the widget alive, so it can be inserted again at its new
    // place.
    const int table = Pages->indexOf(tsObject);
    Pages->insertTab(table + 1, tsIndices, Loc("sIndicesTab", "&Indices"));
    Pages->insertTab(table + 2, tsTriggers, Loc("sTriggersTab", "Triggers"));
    Pages->removeTab(Pages->indexOf(tsResults));
    Pages->insertTab(table + 3, tsResults, Loc("sDataTab", "D&ata"));
    Pages->setTabVisible(Pages->indexOf(tsResults), true);
    Unpadded(new QVBoxLayout(tsResults));

    // The code below writes to two of the panels: panel 2 carries the "Modified" mark and panel 3
    // the text of an error from reading the data.
    stEditor = new TStatusBar(ClientPanel(), QStringLiteral("stEditor"));
    stEditor->SetPanelWidths({68, 155, 80, 200});
    ClientPanel()->layout()->addWidget(stEditor);

    // The tools on the table.
    const auto tool = [this](const char* name, const char* caption, const char* hint, const char* shortcut,
                             const char* item, const char* link) {
        // One name serves as the action's name and as the key of its caption, and with "Hint"
        // added as the key of its tooltip: "aPurge" looks up "aPurgeHint". A null hint leaves the
        // tooltip alone and a null shortcut becomes scNone. The link added to the database group
        // shares the action, which is how ObjectActionsUpdate finds it again.
        TAction* action = ObjectActions()->Add(QString::fromLatin1(name), Loc(name, caption),
                                               shortcut ? TextToShortCut(QString::fromLatin1(shortcut)) : scNone);
        action->SetCategory(QStringLiteral("Object"));
        if (hint)
            action->setToolTip(Loc((QByteArray(name) + "Hint").constData(), hint));
        TNavBarItem* navItem = NavBar()->AddItem(QString::fromLatin1(item), Loc(item, link));
        SetNavBarItemAction(navItem, action);
        DatabaseGroup()->AddLink(navItem);
        return action;
    };
    aGrants = tool("aGrants", "Grants On Table", nullptr, "Shift+Ctrl+G", "nbiGrants", "Grants on table");
    aCreateView = tool("aCreateView", "Create View...", "Create new view from this table", "Shift+Ctrl+V",
                       "nbiCreateView", "Create view");
    aCreateProc = tool("aCreateProc", "Create Procedure...", "Create new procedure from this table",
                       "Shift+Ctrl+P", "nbiCreateProc", "Create procedure");
    aPurge = tool("aPurge", "Purge Table", "Purge", nullptr, "nbiPurge", "Purge table");
    aGrants->OnExecute = [this](TAction*) { aGrantsExecute(); };
    aCreateView->OnExecute = [this](TAction*) { aCreateViewExecute(); };
    aCreateProc->OnExecute = [this](TAction*) { aCreateProcExecute(); };
    aPurge->OnExecute = [this](TAction*) { aPurgeExecute(); };
    PrintAction()->setToolTip(Loc("sPrintTableMetadata", "Print Table Metadata"));

    // The active frame's commands; bound when a table tab shows.
    nbiNewSubItem = NavBar()->AddItem(QStringLiteral("nbiNewSubItem"), Loc("nbiNewSubItem", "New"));
    nbiEditSubItem = NavBar()->AddItem(QStringLiteral("nbiEditSubItem"), Loc("nbiEditSubItem", "Edit"));
    nbiDropSubItem = NavBar()->AddItem(QStringLiteral("nbiDropSubItem"), Loc("nbiDropSubItem", "Drop"));
    nbiActivateTrigger =
        NavBar()->AddItem(QStringLiteral("nbiActivateTrigger"), Loc("nbiActivateTrigger", "Activate"));
    nbiOpenInSeparateEditor =
        NavBar()->AddItem(QStringLiteral("nbiOpenInSeparateEditor"), Loc("nbiOpenInSeparateEditor", "Open"));

    // Connected last, so that the inserting and removing of tabs above does not run PagesChanged.
    // FLastPage has to start at the page now shown, because PagesChanged learns from it which page
    // was left.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChanged(); });
    FLastPage = Pages->currentWidget();
}

TfmTableView::~TfmTableView() = default;

void TfmTableView::SaveLayout()
{
    // The height is written under the key that EnsureFieldsAndConstraintsFrames reads when it
    // makes the fields frame. If that frame was never made, the stored value is left as it is.
    if (FFieldsFrame && FormStorage())
        FormStorage()->WriteString(QStringLiteral("DescPanelHeight"),
                                   QString::number(FFieldsFrame->GetDescriptionHeight()));
    TfmDBObject::SaveLayout();
}

const TEditedKind* TfmTableView::EditedKind() const
{
    static const TEditedKind kind{ogTables, ifobTable, "sTableCaption", "Table", nkTable, "tables"};
    return &kind;
}

void TfmTableView::InitHelpContext()
{
    TfmDBObject::InitHelpContext();
    HelpContext = 5430;
    SetPageHelpContexts(
        {{tsFields, 5432}, {tsTriggers, 5437}, {tsIndices, 5435}, {tsConstraints, 5434}});
}

void TfmTableView::RestoreLayout()
{
    TfmDBObject::RestoreLayout();
    // The Fields sub-tab is brought up when the option asks for it and also when there are no
    // options to ask. With the option off, the sub-tab is left where it was.
    TIBObjEditorsOptions* editors = ObjectEditorOptions();
    TIBTableEditorOptions* options = editors ? editors->GetTableEditor() : nullptr;
    if (!options || options->OpenFieldsTab)
        pcSubitems->setCurrentWidget(tsFields);
}

TIFTable* TfmTableView::GetTable() const
{
    // The table is looked up by name at each call and not held. The answer is null without a
    // project, while the window has no object name, and when the project does not find the name.
    TIFProject* project = Project();
    return project && !GetObjectName().isEmpty() ? project->FindTable(GetObjectName().toUtf8(), false) : nullptr;
}

TIFTempTableType TfmTableView::ChosenTemporaryType() const
{
    // isHidden tells whether the group itself was hidden; isVisible would also be false while
    // another tab covers it, and the choice would be lost. A hidden group gives tttNonTemp, which
    // ApplyToMetaItem takes as "no type to set".
    if (rgTableType->isHidden())
        return tttNonTemp;
    return rbTransactionGTT->isChecked() ? tttDelete : rbConnectionGTT->isChecked() ? tttPreserve : tttNonTemp;
}

// ---- loading

void TfmTableView::LoadFromObject(TMetaObject* object)
{
    auto* table = qobject_cast<TIFTable*>(object);
    if (!table)
        return;
    TIFDatabase* db = GetTargetDatabase();
    chCascade->setChecked(false);
    chCascade->setEnabled(false);
    // Cleared so that the next change of type enables the cascade box again. The setChecked calls
    // below reach rgTableTypePropertiesChange unless BeginLoad has blocked the buttons' signals,
    // so a load belongs between BeginLoad and EndLoad.
    FTypeChanged = false;
    const TIFTempTableType type = table->TemporaryType();
    const bool temporary = db && db->HasRelationTypes() && (type == tttDelete || type == tttPreserve);
    rgTableType->setVisible(temporary);
    chCascade->setVisible(temporary && db->IsInterBase75OrLater());
    rbTransactionGTT->setChecked(temporary && type == tttDelete);
    rbConnectionGTT->setChecked(temporary && type == tttPreserve);
    const bool external = type == tttExternal;
    // Both boxes get the file name, but one at most is shown: the one with the browse button on a
    // local connection, where the file dialog sees the server's own disk, and the plain one
    // otherwise. An ordinary table, neither temporary nor external, hides the whole panel.
    const bool local = db && db->IsLocalConnection();
    laExternal->parentWidget()->setVisible(external);
    feExternal->setVisible(external && local);
    edExternal->setVisible(external && !local);
    edExternal->setText(external ? table->ExternalFile() : QString());
    feExternalEdit->setText(external ? table->ExternalFile() : QString());
    laExternal->setBuddy(local ? static_cast<QWidget*>(feExternalEdit) : edExternal);
    edExternal->setReadOnly(true);
    feExternalEdit->setReadOnly(true);
    paObject->setVisible(temporary || external);

    // A stored table is not renamed here.
    edName->setReadOnly(IsExistingObject());
    // Both flags must be cleared first, or EnsureStoredFrame would return without refilling.
    // Passing false fills the frames from the model without reading the server. A tab with pending
    // changes keeps them, because its modified flag also stops the refill.
    FTriggersLoaded = false;
    FIndicesLoaded = false;
    EnsureIndicesFrame(false);
    EnsureTriggersFrame(false);
    EnsureFieldsAndConstraintsFrames();
    RefreshExplorerPane();
}

void TfmTableView::BindFrameEvents(bool bind)
{
    // Frames not made yet are skipped, so this may be called at any stage of loading. The switch
    // does not count its calls: a single bind with true turns the events on again, however many
    // with false came before it.
    const auto changed = [this](QObject* sender) { FrameChanged(sender); };
    for (TIFSubObjFrame* frame : std::initializer_list<TIFSubObjFrame*>{
             FFieldsFrame, FConstraintsFrame, FIndicesFrame, FTriggersFrame})
        if (frame)
            frame->OnChanged = bind ? std::function<void(QObject*)>(changed) : nullptr;
}

void TfmTableView::EnsureFieldsAndConstraintsFrames()
{
    TIFProject* project = Project();
    if (!project)
        return;
    BindFrameEvents(false);
    // The guard binds the events again on each way out, an exception included. Since it runs after
    // the frames are made, it is also what first connects a new frame to FrameChanged.
    const auto rebind = qScopeGuard([this] { BindFrameEvents(true); });
    // Remembered before the call, because CreateSubObjFrame sets the pointer. The stored height
    // and the handler belong to a frame's first making; on later calls the same frame is used
    // again, and a height set by the user meanwhile must not be overwritten.
    const bool made = FFieldsFrame == nullptr;
    CreateSubObjFrame(FFieldsFrame, this, stEditor, false, GetObjectName(), {}, project, paFields);
    if (made) {
        // With nothing stored, the default is the frame's present height, so setting it changes
        // nothing. Without a form storage, or with text that is no number, the result is 0 and the
        // frame keeps the height it has.
        const int height = FormStorage() ? FormStorage()
                                               ->ReadString(QStringLiteral("DescPanelHeight"),
                                                            QString::number(FFieldsFrame->GetDescriptionHeight()))
                                               .toInt()
                                         : 0;
        if (height > 0)
            FFieldsFrame->SetDescriptionHeight(height);
        FFieldsFrame->OnActionsChanged = [this](QObject*) { UpdateActionsAndNavBar(); };
    }
    const bool constraintsMade = FConstraintsFrame == nullptr;
    // FConstraintsPage is the page last noted by ConstraintPageChanged and is handed over here.
    // The page handler is set after the first making, so a page change during the making is not
    // reported.
    CreateConstraintsTab(FConstraintsFrame, this, stEditor, false, GetObjectName(), {}, project, paConstraints,
                         FConstraintsPage);
    if (constraintsMade) {
        FConstraintsFrame->OnPageChanged = [this](QObject*) { ConstraintPageChanged(); };
        FConstraintsFrame->OnActionsChanged = [this](QObject*) { UpdateActionsAndNavBar(); };
    }
}

template <class TFrame>
void TfmTableView::EnsureStoredFrame(TFrame*& frame, QWidget* panel, bool& loaded, bool modified,
                                     bool refresh, TMetaItemsCollection* collection)
{
    // Gives up unless the table is stored, is found in the model, and its tab is neither loaded
    // nor modified; pending edits are thus never overwritten here. A caller that wants a fresh
    // read must clear the loaded flag first, because refresh alone does not get past this test.
    TIFProject* project = Project();
    if (!project || !GetTable() || !IsExistingObject() || loaded || modified)
        return;
    BindFrameEvents(false);
    const auto rebind = qScopeGuard([this] { BindFrameEvents(true); });
    // The server is read in a worker; the frame fills from the model.
    if (refresh && collection)
        RunWindowWork([collection] { collection->Refresh(); });
    const bool made = frame == nullptr;
    CreateSubObjFrame(frame, this, stEditor, false, GetObjectName(), {}, project, panel);
    if (made)
        frame->OnActionsChanged = [this](QObject*) { UpdateActionsAndNavBar(); };
    // Set as the last step: if reading the server or making the frame raises, the flag stays false
    // and the next call tries again.
    loaded = true;
}

void TfmTableView::EnsureIndicesFrame(bool refresh)
{
    // The table may be missing here. The null collection does no harm then, because
    // EnsureStoredFrame looks for the table itself and returns before using it.
    TIFTable* table = GetTable();
    EnsureStoredFrame(FIndicesFrame, paIndices, FIndicesLoaded, FIndicesModified, refresh,
                      table ? table->GetIndices() : nullptr);
}

void TfmTableView::EnsureTriggersFrame(bool refresh)
{
    TIFTable* table = GetTable();
    EnsureStoredFrame(FTriggersFrame, paTriggers, FTriggersLoaded, FTriggersModified, refresh,
                      table ? table->GetTriggerCollection() : nullptr);
}

void TfmTableView::ConstraintPageChanged()
{
    // The page number is kept for the next call of CreateConstraintsTab. The navigation bar is
    // then updated, as its New, Edit and Drop links follow the active frame.
    if (FConstraintsFrame)
        FConstraintsPage = FConstraintsFrame->PageIndex();
    pcSubitemsChange();
}

void TfmTableView::RefillFrame(TIFSubObjFrame* frame)
{
    if (!frame)
        return;
    BindFrameEvents(false);
    const auto rebind = qScopeGuard([this] { BindFrameEvents(true); });
    // Runs with the events unbound. A change reported from inside the refill would enter
    // FrameChanged again, which refills the other frame in turn, and the two could go round
    // without end.
    frame->RefreshWith(false);
}

void TfmTableView::FrameChanged(QObject* sender)
{
    // Fields and constraints belong to the table's own change, so they use the modified state of
    // the whole window. Keys that used a dropped column leave the model before the constraints
    // frame is refilled; in the other order the frame would still list them.
    if (sender == FFieldsFrame || sender == FConstraintsFrame) {
        if (sender == FFieldsFrame)
            if (TIFProject* project = Project())
                project->DropKeysOfDroppedColumns(GetTable());
        SetModifiedState(true);
        // The other frame follows the model (a dropped column leaves its constraints).
        RefillFrame(sender == FFieldsFrame ? static_cast<TIFSubObjFrame*>(FConstraintsFrame) : FFieldsFrame);
        RefreshExplorerPane();
        return;
    }
    // These two tabs have flags of their own, so that ConfirmDiscardTab can drop one tab's edits
    // without touching the Table tab. A new kind of frame bound in BindFrameEvents needs a branch
    // here, or its first change ends in the exception.
    if (sender == FTriggersFrame)
        FTriggersModified = true;
    else if (sender == FIndicesFrame)
        FIndicesModified = true;
    else
        throw Exception(QStringLiteral("Unknown type of changed frame"));
    // Written here directly, because this branch sets a tab flag and does not go through
    // SetModifiedState.
    stEditor->SetPanelText(2, Loc("sModified", "Modified"));
    RefreshExplorerPane();
    UpdateActionsAndNavBar();
}

void TfmTableView::BeginLoad()
{
    // Loads may nest, and the outermost one alone blocks the signals. With two BeginLoad calls the
    // count is 2; the first EndLoad brings it to 1 and returns, the second brings it to 0 and
    // unblocks.
    if (FLoadLock++ == 0) {
        for (QRadioButton* button : {rbTransactionGTT, rbConnectionGTT})
            button->blockSignals(true);
        chCascade->blockSignals(true);
        BindFrameEvents(false);
    }
}

void TfmTableView::EndLoad()
{
    // An EndLoad without its BeginLoad is ignored, so the count cannot fall below zero.
    if (FLoadLock == 0 || --FLoadLock > 0)
        return;
    for (QRadioButton* button : {rbTransactionGTT, rbConnectionGTT})
        button->blockSignals(false);
    chCascade->blockSignals(false);
    BindFrameEvents(true);
}

void TfmTableView::rgTableTypePropertiesChange()
{
    // The flag makes the first change after a load enable the cascade box; later changes just
    // report themselves.
    if (!FTypeChanged) {
        FTypeChanged = true;
        chCascade->setEnabled(true);
    }
    ControlChanged();
}

void TfmTableView::pcSubitemsChange()
{
    UpdateActionsAndNavBar();
}

// ---- modified state

bool TfmTableView::IsModified() const
{
    // This answers for the whole window. GetModifiedState speaks for the Table tab alone, and the
    // methods below choose between the two on purpose: asking the wrong one would lose tab edits
    // or ask about changes that are not there.
    return TfmDBObject::IsModified() || FTriggersModified || FIndicesModified;
}

void TfmTableView::SetModifiedState(bool modified)
{
    TfmDBObject::SetModifiedState(modified);
    // The state is asked again after the base's call, so the tab flags and the mark are cleared
    // only if the base really ended up unmodified.
    if (!modified && !GetModifiedState()) {
        FIndicesModified = false;
        FTriggersModified = false;
        if (stEditor)
            stEditor->SetPanelText(2, QString());
    }
}

void TfmTableView::RefreshObject()
{
    // Cleared before the base's refresh, so that a load it starts is not stopped by flags from the
    // earlier state. Without a remembered table name, the next visit to the data tab reads the
    // rows again.
    FIndicesLoaded = false;
    FTriggersLoaded = false;
    FResultsTable.clear();
    TfmDBObject::RefreshObject();
}

bool TfmTableView::ConfirmDiscardTab(QWidget* page)
{
    // Any page other than tsTriggers is taken for the Indices tab, so callers must pass one of
    // these two. The reference lets the code below clear the right flag.
    bool& modified = page == tsTriggers ? FTriggersModified : FIndicesModified;
    if (!modified)
        return true;
    if (!ObjectEditorDialogs().YesNo(Loc("sDiscardChangesS", "Discard changes?")))
        return false;
    // Both flags have to go, because EnsureStoredFrame refuses while either is set. The frame
    // still shows the discarded edits after this; the caller has to refill it. The "Modified" mark
    // is taken away only if the Table tab has no changes of its own.
    modified = false;
    if (page == tsTriggers)
        FTriggersLoaded = false;
    else
        FIndicesLoaded = false;
    if (!GetModifiedState())
        stEditor->SetPanelText(2, QString());
    return true;
}

bool TfmTableView::QuerySaveChanges(bool reload)
{
    // A table that is not stored yet is let go without a question.
    if (!IsExistingObject())
        return true;
    QWidget* page = Pages->currentWidget();
    if (page == tsTriggers || page == tsIndices) {
        if (!ConfirmDiscardTab(page))
            return false;
        // The Table tab's changes are asked about as always.
        if (GetModifiedState())
            return TfmDBObject::QuerySaveChanges(reload);
        // Clearing the flag makes the read happen even if the tab had no changes. The table is
        // looked for first, so one that no longer exists is not read.
        if (reload && ObjectExists(GetObjectName())) {
            if (page == tsTriggers) {
                FTriggersLoaded = false;
                EnsureTriggersFrame(true);
            } else {
                FIndicesLoaded = false;
                EnsureIndicesFrame(true);
            }
        }
        return true;
    }
    return TfmDBObject::QuerySaveChanges(reload);
}

void TfmTableView::PagesChanged()
{
    // currentChanged arrives when the switch is already done, so the page that was left is known
    // only from FLastPage. After a No, FLastPage still names that page, and FSwitchingBack keeps
    // the signal of the switch back from asking a second time.
    QWidget* previous = FLastPage;
    QWidget* current = Pages->currentWidget();
    if (FSwitchingBack || previous == current)
        return;
    if ((previous == tsTriggers || previous == tsIndices) && !ConfirmDiscardTab(previous)) {
        // No keeps the tab with its changes.
        FSwitchingBack = true;
        const auto done = qScopeGuard([this] { FSwitchingBack = false; });
        Pages->setCurrentWidget(previous);
        return;
    }
    FLastPage = current;
    // A discarded tab is read again when shown.
    if (previous == tsTriggers && !FTriggersLoaded && !FTriggersModified && FTriggersFrame)
        EnsureTriggersFrame(true);
    // After a Yes both flags are false, so the frame is filled from the server right here, as the
    // tab is left, and is ready when it is next shown. A frame that was never made has nothing to
    // replace and is skipped.
    if (previous == tsIndices && !FIndicesLoaded && !FIndicesModified && FIndicesFrame)
        EnsureIndicesFrame(true);
}

// ---- tabs

void TfmTableView::DatabaseActivated()
{
    if (!GetDatabase())
        return;
    QWidget* page = Pages->currentWidget();
    if (page == tsIndices || page == tsTriggers) {
        // The object's state is loaded only while the Table tab has no pending changes. Below, a
        // tab not loaded yet passes true and is read from the server; one already loaded passes
        // false, and EnsureStoredFrame returns at once.
        if (!GetModifiedState())
            LoadObjectState();
        if (page == tsIndices)
            EnsureIndicesFrame(!FIndicesLoaded);
        else
            EnsureTriggersFrame(!FTriggersLoaded);
        return;
    }
    if (page == tsResults) {
        RefreshResults(false);
        return;
    }
    TfmDBObject::DatabaseActivated();
}

TResultsFrame* TfmTableView::ResultsPane()
{
    return ResultsPaneOn(FResults, tsResults);
}

void TfmTableView::RefreshResults(bool force)
{
    // The rows belong to a stored table, so a new one shows none. FResultsTable holds the name of
    // the table last shown: coming back to the tab with the same name does nothing unless the call
    // is forced, as after a purge.
    TIFDatabase* db = GetTargetDatabase();
    if (!db || !IsExistingObject() || GetObjectName().isEmpty())
        return;
    if (!force && FResultsTable == GetObjectName())
        return;
    TResultsFrame* results = ResultsPane();
    if (!results)
        return;
    // The grid's record being typed is settled before the rows are read again; kept, the
    // grid stays as it is.
    if (TIBDataFrame* open = results->Grid(); open && !open->SettleEditsBeforeReload()) {
        // The table still counts as shown, so the next unforced visit leaves the kept grid alone
        // and does not try to settle the same record again.
        FResultsTable = GetObjectName();
        return;
    }
    try {
        results->CloseResults(true);
        results->PrepareGrid(db, GetObjectName(), hkTableEditor, false);
        TIBDataFrame* grid = results->Grid();
        if (!grid)
            return;
        // Noted before the reading starts, so that changing tabs during a long read does not start
        // another one. If preparing the grid raises, this line is not reached and the name is not
        // noted.
        FResultsTable = GetObjectName();
        // The grid reads its rows in its worker, with its own Cancel.
        grid->ReopenTableData(false);
    } catch (const std::exception& e) {
        ShowResultError(QString::fromUtf8(e.what()));
    }
}

void TfmTableView::ShowResultError(const QString& text)
{
    stEditor->SetPanelText(3, text);
    ObjectEditorDialogs().Error(text);
}

// ---- compile

bool TfmTableView::ValidateInput(QString& fieldCaption, bool focus)
{
    // The base's checks come first; then the table must have at least one field. On failure the
    // caption of the Fields tab names what is missing, and with focus the user is taken there,
    // outer tab before inner one. Without a fields frame there is nothing to count, and the check
    // passes.
    if (!TfmDBObject::ValidateInput(fieldCaption, focus))
        return false;
    if (!FFieldsFrame || FFieldsFrame->GetTreeList()->Count() > 0)
        return true;
    fieldCaption = pcSubitems->tabText(pcSubitems->indexOf(tsFields));
    if (focus) {
        Pages->setCurrentWidget(tsObject);
        pcSubitems->setCurrentWidget(tsFields);
        FFieldsFrame->setFocus();
    }
    return false;
}

void TfmTableView::ApplyToMetaItem(TMetaObject* object)
{
    auto* table = qobject_cast<TIFTable*>(object);
    TIFDatabase* db = GetTargetDatabase();
    if (!table || !db)
        return;
    // The model is touched only for a real change between the two temporary types. For a table
    // whose type group is hidden the choice is tttNonTemp, so an ordinary or external table keeps
    // its type.
    const TIFTempTableType type = ChosenTemporaryType();
    if (db->HasRelationTypes() && type != tttNonTemp && type != table->TemporaryType())
        table->SetTemporaryType(type);
    if (chCascade->isVisible())
        table->SetCascade(chCascade->isChecked());
}

// Storing the descriptions has to come first, while the frames still report to FrameChanged: a
// change reported then can set the tab flags that are read right after it. After a failed compile
// the frames are refilled with their events unbound, so the refill does not pass for a new edit.
bool TfmTableView::Compile()
{
    // The descriptions being edited in the frames join the change.
    for (TIFSubObjFrame* frame : std::initializer_list<TIFSubObjFrame*>{
             FFieldsFrame, FConstraintsFrame, FIndicesFrame, FTriggersFrame})
        if (frame)
            frame->StoreDescription();
    const bool tabsModified = FIndicesModified || FTriggersModified;
    // Pending changes of the Indices and Triggers tabs compile with the table.
    if (tabsModified && !GetModifiedState())
        TfmDBObject::SetModifiedState(true);
    const bool compiled = TfmDBObject::Compile();
    if (!compiled) {
        // The model went back to the server's state: the frames show it, the window keeps
        // its modified mark.
        BindFrameEvents(false);
        const auto rebind = qScopeGuard([this] { BindFrameEvents(true); });
        for (TIFSubObjFrame* frame : std::initializer_list<TIFSubObjFrame*>{
                 FFieldsFrame, FConstraintsFrame, FIndicesFrame, FTriggersFrame})
            if (frame && GetTable())
                frame->RefreshWith(false);
    }
    return compiled;
}

void TfmTableView::AfterObjectSaved(const QString& oldName)
{
    // What was pending is now stored, so the tab flags are dropped, and both tabs count as not
    // loaded so that their next use may read them again. The rows are read now only if the data
    // tab is in front; otherwise the cleared name leaves that to the next visit.
    TfmDBObject::AfterObjectSaved(oldName);
    FIndicesModified = false;
    FTriggersModified = false;
    FIndicesLoaded = false;
    FTriggersLoaded = false;
    if (ObjectEditorExplorerHooks().RefreshObjectNode)
        ObjectEditorExplorerHooks().RefreshObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
    FResultsTable.clear();
    if (Pages->currentWidget() == tsResults)
        RefreshResults(true);
}

uint32_t TfmTableView::GetRelatedObjectTypes() const
{
    return TfmDBObject::GetRelatedObjectTypes() | 0x20000u;
}

// ---- commands

TIFSubObjFrame* TfmTableView::GetActiveSubFrame() const
{
    // Null on a page without a frame, such as the data tab, and also when the Indices or Triggers
    // frame was not made yet, so callers must test the answer.
    QWidget* page = Pages->currentWidget();
    if (page == tsIndices)
        return FIndicesFrame;
    if (page == tsTriggers)
        return FTriggersFrame;
    if (page == tsObject)
        return pcSubitems->currentWidget() == tsConstraints ? static_cast<TIFSubObjFrame*>(FConstraintsFrame)
                                                             : FFieldsFrame;
    return nullptr;
}

void TfmTableView::ObjectActionsUpdate()
{
    // Grants and purge need just a stored table, while creating a view or procedures also needs a
    // window without pending changes in any tab. An action whose creator is not registered stays
    // disabled, and the loop at the end hides its link too.
    TIFDatabase* db = GetTargetDatabase();
    const bool stored = IsExistingObject() && !GetObjectName().isEmpty();
    const bool clean = stored && !IsModified();
    aGrants->setEnabled(stored && HasCreator(creators::kGrantManager));
    aCreateView->setEnabled(clean && db && HasCreator(creators::kCreateViewFromObject));
    aCreateProc->setEnabled(clean && db && HasCreator(creators::kCreateSIUDProcedures));
    aPurge->setEnabled(stored && db && HasCreator(creators::kTruncateTable));
    TfmDBObject::ObjectActionsUpdate();
    for (TAction* action : {aGrants, aCreateView, aCreateProc, aPurge})
        for (TNavBarItem* item : DatabaseGroup()->Links())
            if (item->Action() == action)
                item->SetVisible(action->isEnabled());
}

void TfmTableView::UpdateNavBarGroup()
{
    QWidget* page = Pages->currentWidget();
    TIFSubObjFrame* frame = GetActiveSubFrame();
    if (!frame) {
        for (TNavBarItem* item :
             {nbiNewSubItem, nbiEditSubItem, nbiDropSubItem, nbiActivateTrigger, nbiOpenInSeparateEditor})
            ngObject->RemoveLink(item);
        TfmDBObject::UpdateNavBarGroup();
        return;
    }
    // A copy of the list, because RemoveLink changes the group's own list while the loop runs.
    const auto links = ngObject->Links();
    for (TNavBarItem* item : links)
        ngObject->RemoveLink(item);
    // On the Table tab the group is named after the sub-tab, elsewhere after the tab itself,
    // without the shortcut mark: "&Fields" becomes "Fields".
    const QString caption = page == tsObject ? pcSubitems->tabText(pcSubitems->currentIndex())
                                             : Pages->tabText(Pages->currentIndex());
    ngObject->SetCaption(WithoutAmpersand(caption));
    // The links are shared by all the frames and bound anew to the active one's actions. A missing
    // or invisible action hides its link, so a command the frame does not offer leaves no dead
    // entry.
    const auto bind = [this](TNavBarItem* item, TAction* action) {
        SetNavBarItemAction(item, action);
        ngObject->AddLink(item);
        item->SetVisible(action && action->isVisible());
    };
    bind(nbiNewSubItem, frame->aNew);
    bind(nbiEditSubItem, frame->aEdit);
    bind(nbiDropSubItem, frame->aDrop);
    if (page == tsTriggers && FTriggersFrame) {
        bind(nbiActivateTrigger, FTriggersFrame->aActivate);
        bind(nbiOpenInSeparateEditor, FTriggersFrame->aOpenInSeparateEditor);
    }
    UpdateNavBarGroupItems(ngObject, false);
}

void TfmTableView::aGrantsExecute()
{
    CallTableCreator(creators::kGrantManager, GetTargetDatabase(), GetObjectName(), GetObjectKind());
}

void TfmTableView::aCreateViewExecute()
{
    CallTableCreator(creators::kCreateViewFromObject, GetTargetDatabase(), GetObjectName());
}

void TfmTableView::aCreateProcExecute()
{
    CallTableCreator(creators::kCreateSIUDProcedures, GetTargetDatabase(), GetObjectName());
}

void TfmTableView::aPurgeExecute()
{
    // The call has to be forced: the table's name has not changed, so an unforced RefreshResults
    // would return and leave the purged rows on show.
    if (CallTableCreator(creators::kTruncateTable, GetTargetDatabase(), GetObjectName()) &&
        Pages->currentWidget() == tsResults)
        RefreshResults(true);
}

// ---- sub-objects and the explorer pane

void TfmTableView::ShowSubObject(const QString& name, int imageIndex)
{
    SelectSubObject(name, imageIndex);
}

void TfmTableView::SelectSubObject(const QString& name, int imageIndex)
{
    // The image index of an explorer node serves as its node kind, so it is passed on as one.
    // Whether the object was found is not reported back.
    FocusSubObject(name, imageIndex);
}

bool TfmTableView::FocusSubObject(const QString& name, int32_t nodeKind)
{
    // A folder kind stands for the kind of its items.
    int32_t constraint = -1;
    // Fields, indices and triggers are dealt with inside the switch and return from it. The
    // constraint kinds only settle which type is meant, for instance nkChecksFolder gives nkCheck,
    // and go on to the common code after the switch.
    switch (nodeKind) {
    case nkField:
    case nkFieldsFolder:
        if (!FFieldsFrame)
            return false;
        Pages->setCurrentWidget(tsObject);
        pcSubitems->setCurrentWidget(tsFields);
        FFieldsFrame->SelectItemByName(name);
        return true;
    case nkIndex:
    case nkIndexInactive:
    case nkIndicesFolder:
        Pages->setCurrentWidget(tsIndices);
        if (FIndicesFrame)
            FIndicesFrame->SelectItemByName(name);
        return FIndicesFrame != nullptr;
    case nkPrimaryKey:
    case nkPrimaryKeysFolder:
        constraint = nkPrimaryKey;
        break;
    case nkForeignKey:
    case nkForeignKeysFolder:
        constraint = nkForeignKey;
        break;
    case nkUnique:
    case nkUniquesFolder:
        constraint = nkUnique;
        break;
    case nkCheck:
    case nkChecksFolder:
        constraint = nkCheck;
        break;
    case nkTrigger:
    case nkTriggerInactive:
    case nkTriggersFolder:
        Pages->setCurrentWidget(tsTriggers);
        // The triggers sit under their firing groups.
        for (int group = 0; FTriggersFrame && group < TTriggersFrame::GroupCount; ++group)
            if (TcxTreeListNode* node = FTriggersFrame->GroupNode(group))
                for (int i = 0; i < node->Count(); ++i)
                    if (node->Items(i)->Texts(0) == name) {
                        FTriggersFrame->tlObjects->SetFocusedNode(node->Items(i));
                        return true;
                    }
        // Reached when no trigger has exactly this name, as when the folder itself was chosen. The
        // tab is in front all the same, so the answer is just whether it has a frame.
        return FTriggersFrame != nullptr;
    default:
        return false;
    }
    if (!FConstraintsFrame)
        return false;
    Pages->setCurrentWidget(tsObject);
    pcSubitems->setCurrentWidget(tsConstraints);
    FConstraintsFrame->SelectConstraint(name, constraint);
    return true;
}

void TfmTableView::FillExplorerNodes(int32_t kind, TcxTreeList* tree)
{
    TIFTable* table = GetTable();
    TIFDatabase* db = GetTargetDatabase();
    for (TcxTreeListNode* folder : ExplorerFoldersToFill(tree, kind)) {
        // The folder's image index decides what is listed in it, so a folder's image cannot be
        // changed without changing its contents. Without a table in the model the folders get no
        // items.
        const int folderKind = folder->ImageIndex();
        if (!table)
            continue;
        const auto add = [&](const QString& name, const QString& text) {
            AddExplorerItem(folder, folderKind, name, text);
        };
        // Only the model: the pane never reads the server.
        switch (folderKind) {
        case nkField: {
            TIFFields* fields = table->GetFields();
            for (int32_t j = 0; fields && j < fields->Count(); ++j) {
                TIFField* field = fields->GetItem(j);
                add(QString::fromUtf8(field->GetName()),
                    field->IsComputed() ? field->ComputedBy() : field->GetTypeText());
            }
            break;
        }
        case nkIndex: {
            TIFIndices* indices = table->GetIndices();
            for (int32_t j = 0; indices && j < indices->Count(); ++j) {
                TIFIndex* index = indices->GetItem(j);
                if (index->GetSystem())
                    continue;
                add(QString::fromUtf8(index->GetName()),
                    index->IsExpressionIndex() ? index->ExpressionValue() : Joined(index->FieldList()));
            }
            break;
        }
        case nkPrimaryKey:
        case nkForeignKey:
        case nkUnique:
        case nkCheck: {
            // Only the four constraint kinds reach this point, so the last arm can stand for
            // checks without a test of its own.
            const TIFConstraintType wanted = folderKind == nkPrimaryKey ? ibctPrimary
                                             : folderKind == nkForeignKey ? ibctForeign
                                             : folderKind == nkUnique     ? ibctUnique
                                                                          : ibctCheck;
            TIFConstraints* constraints = table->GetConstraints();
            for (int32_t j = 0; constraints && j < constraints->Count(); ++j) {
                TIFConstraint* constraint = constraints->GetItem(j);
                if (constraint->GetConstraintType() != wanted)
                    continue;
                // A foreign key shows the table it refers to, another key its columns, such as
                // "ID, LANG", and a check its source. The foreign key is tested first so that it
                // gets the table name and not a list of columns.
                QString text;
                if (auto* foreign = qobject_cast<TIFForeign*>(constraint))
                    text = QString::fromUtf8(foreign->RefTableName());
                else if (auto* key = qobject_cast<TIFKey*>(constraint))
                    text = Joined(key->KeyFields());
                else if (auto* check = qobject_cast<TIFCheck*>(constraint))
                    text = check->GetCheckSource();
                add(QString::fromUtf8(constraint->GetName()), text);
            }
            break;
        }
        case nkTrigger: {
            TIFTriggers* triggers = table->GetTriggerCollection();
            // System triggers are listed when the database's option allows them, unlike system
            // indices, which are left out above in any case. Without a database they are left out
            // too.
            const bool system = db && db->HasSystemObjectOption(4);
            for (int32_t j = 0; triggers && j < triggers->Count(); ++j) {
                TIFTrigger* trigger = triggers->GetItem(j);
                if (trigger->GetSystem() && !system)
                    continue;
                add(QString::fromUtf8(trigger->GetName()),
                    (trigger->GetBefore() ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ")) +
                        TriggerEventsToText(trigger->GetEvents()));
            }
            break;
        }
        default:
            break;
        }
    }
}

// ---- the opener

TfmDBObject* EditTable(const QString& name, TMetaDatabase* database)
{
    // Answers null for another kind of database or an empty name. Unless the option admits system
    // tables, one is refused if either the model marks it as system or its prefix does; the prefix
    // also covers tables the collection does not hold.
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db || name.isEmpty())
        return nullptr;
    if (!db->HasSystemObjectOption(1)) {
        auto* tables = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobTable));
        auto* item = tables ? qobject_cast<TMetaObject*>(tables->FindByName(name.toUtf8(), -1)) : nullptr;
        if ((item && item->GetSystem()) || IsSystemTableName(name))
            return nullptr;
    }
    return EditWindowOf<TfmTableView>(ogTables, ifobTable, name, database);
}

void InstallTableEditor()
{
    // The slot serves requests to edit a table by name, and the hook lets the reopen pass bring
    // table windows back. No opener for new tables is registered here.
    RegisterEditOpener(creators::kEditTable, EditTable);
    ChainEditObjectHook(ogTables, EditTable);
}

void RemoveTableEditor()
{
    UnregisterFormCreator(creators::kEditTable);
}

} // namespace harlock
