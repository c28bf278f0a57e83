/*
 * Runs the windows that show or edit one database object, in two layers. TfmBaseDBDependObject
 * keeps the object name, selector boxes, caption and save questions in step: SetDatabase fills the
 * list, SetObjectName switches the object, and QuerySaveChanges and FormCloseQuery ask about
 * unsaved work. TfmBaseDBObject adds the tabs and reloads the shown one through DatabaseActivated.
 * Flags such as FFillingList, FSelectingInList and FLoadingObject keep the selectors from
 * answering changes that the code makes itself, so they must be reset on every way out. Dialogs
 * and explorer calls go through two shared tables of functions.
 */
#include "objeditors/BaseDBObjectF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/UpdateGuard.h"
#include "metamodel/core/MetaDatabases.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseMainF.h"
#include "shell/dialogs/dnDialogs.h"
#include "dataview/editors/MemoEditFm.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/CommonFunx.h"
#include "shell/ImagesDm.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "subeditors/DependencyFm.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace harlock {

namespace {

// Narrows a dialog result to the three answers the callers test. Anything other than mrYes or mrNo
// becomes Cancel, the answer that leaves the window and its changes as they are.
int ToQuestionAnswer(int result)
{
    switch (result) {
    case mrYes:
        return QMessageBox::Yes;
    case mrNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Cancel;
    }
}

// Gives the address of the setting instead of its value, because FormCloseQuery both reads it and
// writes it back. The result is null when there are no confirmation options.
bool* SaveObjectSetting()
{
    TBaseConfirmations* confirmations = AppConfirmations();
    return confirmations ? &confirmations->SaveObject : nullptr;
}

} // namespace

// Ends each line with CR LF whatever mix comes in: "a\r\nb\nc" first becomes "a\nb\nc" and then
// "a\r\nb\r\nc". Without the first step an existing CR LF would turn into CR CR LF. A lone CR
// stays as it is.
QString NormalizeDescriptionLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return result;
}

// Dots become underscores, so that a qualified name does not look like a file extension:
// SALES.ORDERS with the word Description gives SALES_ORDERS_description.
QString ProposedDescriptionFileName(const QString& objectName, const QString& word)
{
    return QString(objectName).replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1Char('_') +
           word.toLower();
}

QString ProposedDDLFileName(const QString& objectName, const QString& word)
{
    const QString name = QString(objectName).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString suffix = QLatin1Char('_') + word;
    // Keeps the proposed name within 199 characters by cutting the object name, not the suffix.
    // With the suffix _DDL, a name of 195 characters fits exactly; one of 196 is cut to 194, and
    // the space and the suffix bring it back to 199.
    if (name.size() + suffix.size() > 199)
        return name.left(198 - suffix.size()) + QLatin1Char(' ') + suffix;
    return name + suffix;
}

// Finds where a new owner goes in the sorted list: before the first entry that sorts after it, or
// at the end. For ALICE and CAROL, BOB gets index 1. Case-sensitive names are compared by
// character code and others by the locale's order without regard to case. The list must already be
// sorted by the same rule.
int OwnerInsertIndex(const QStringList& owners, const QString& owner, bool caseSensitive)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (int i = 0; i < owners.size(); ++i) {
        const int order = caseSensitive ? QString::compare(owners[i], owner, Qt::CaseSensitive)
                                        : collator.compare(owners[i], owner);
        if (order > 0)
            return i;
    }
    return int(owners.size());
}

// Null when there are no tool options. StoredProcEditorOptions passes that null on, so callers of
// either must test the result.
TIBObjEditorsOptions* ObjectEditorOptions()
{
    TIBToolOptions* tools = AppIBToolOptions();
    return tools ? tools->GetObjEditors() : nullptr;
}

TIBStoredProcOptions* StoredProcEditorOptions()
{
    TIBObjEditorsOptions* editors = ObjectEditorOptions();
    return editors ? editors->GetStoredProc() : nullptr;
}

// The table is built on the first call and then shared by all editors. It is returned by
// reference, so a caller can replace a single question or message, and the change holds for every
// window.
TObjectEditorDialogs& ObjectEditorDialogs()
{
    static TObjectEditorDialogs dialogs = [] {
        TObjectEditorDialogs d;
        d.YesNoCancel = [](const QString& text) { return ToQuestionAnswer(ConfirmYesNoCancel(text)); };
        d.YesNo = [](const QString& text) { return ConfirmMessage(text); };
        d.YesNoCancelWithCheck = [](const QString& text, const QString& checkText, bool& checked) {
            return ToQuestionAnswer(ShowMessageDialogWithCheck(text, mtConfirmation, TMsgDlgButtons(11), 0,
                                                               checkText, checked));
        };
        d.Error = [](const QString& text) { ErrorMessage(text); };
        // An empty string means that the user cancelled or chose nothing. The callers write a file
        // only for a non-empty name.
        d.SaveFileName = [](const QString& proposed, const QString& filter, const QString& extension) {
            QFileDialog dialog(QApplication::activeWindow(), QString(), proposed, filter);
            dialog.setObjectName(QStringLiteral("dlgSave"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(extension);
            dialog.selectFile(proposed);
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().constFirst()
                       : QString();
        };
        return d;
    }();
    return dialogs;
}

// The hooks start out empty, so every caller has to test a hook before calling it.
TObjectEditorExplorerHooks& ObjectEditorExplorerHooks()
{
    static TObjectEditorExplorerHooks hooks;
    return hooks;
}

// ---- the dependent-object window

namespace {

// The full object name a selector node stands for.
constexpr int kObjectNameRole = Qt::UserRole + 1;
// The picture of an owner node.
constexpr int kOwnerImage = 63;

// Looks through the top nodes and their children, which covers both the flat and the grouped list.
// It compares the stored object name, not the shown text, so an owner node is not taken for an
// object of the same name.
TcxTreeListNode* FindNamedNode(TcxTreeList* tree, const QString& name)
{
    for (int i = 0; i < tree->Count(); ++i) {
        TcxTreeListNode* top = tree->Items(i);
        if (top->data(0, kObjectNameRole).toString() == name)
            return top;
        for (int j = 0; j < top->Count(); ++j)
            if (top->Items(j)->data(0, kObjectNameRole).toString() == name)
                return top->Items(j);
    }
    return nullptr;
}

TcxTreeListComboBox* MakeSelector(QWidget* parent, const QString& name)
{
    auto* box = new TcxTreeListComboBox(parent, name);
    box->Properties()->SetDropDownListStyle(lsFixedList);
    box->Properties()->SetSelectChildrenOnly(true);
    if (TdmImages* images = dmImages())
        box->Properties()->SetImages(images->ImageList);
    return box;
}

} // namespace

TfmBaseDBDependObject::TfmBaseDBDependObject(QWidget* parent) : TfmBaseDBDepend(parent)
{
    // The selector sits under the database combo box in the bar's database group; the
    // toolbar copy follows it for windows that have a toolbar.
    QWidget* holder = DatabaseCombo()->parentWidget();
    tlcObject = MakeSelector(holder, QStringLiteral("tlcObject"));
    holder->layout()->addWidget(tlcObject);
    tlcBarObject = MakeSelector(this, QStringLiteral("tlcBarObject"));
    tlcBarObject->hide();
    // Both boxes share one handler, which is why it needs the sender: the new name must be read
    // from the box the user changed.
    for (TcxTreeListComboBox* box : {tlcObject, tlcBarObject})
        box->OnEditValueChanged = [this](TcxCustomTreeListComboBox* sender) { ObjectSelectorChanged(sender); };
    // Runs last, because it sets the state of both selector boxes and sizes the group around them.
    UpdateSelectorStates();
}

// System objects are left out, and so are items the server kind hides. Without a server kind, or
// for an object that is not a TMetaItem, the item is listed.
bool TfmBaseDBDependObject::IsListedItem(TMetaObject* item) const
{
    if (!item || item->GetSystem())
        return false;
    IServerKind* kind = GetServerKind();
    auto* listed = qobject_cast<TMetaItem*>(item);
    return !kind || !listed || kind->IsItemVisible(listed);
}

// A new object has no place in the list yet, so the selector needs both an existing object and a
// name.
bool TfmBaseDBDependObject::HasObjectSelector() const
{
    return IsExistingObject() && !GetObjectName().isEmpty();
}

void TfmBaseDBDependObject::ClearSelectors()
{
    for (TcxTreeListComboBox* box : {tlcObject, tlcBarObject}) {
        // The chosen node is dropped before the tree is cleared, so the box does not keep pointing
        // at a node that is gone.
        box->SetItemNode(nullptr);
        box->Tree()->Clear();
    }
}

// Counts objects and not owner nodes: two owners with three and two objects give 5. In a flat list
// the top nodes are the objects themselves.
int TfmBaseDBDependObject::ListedObjectCount() const
{
    TcxTreeList* tree = tlcObject->Tree();
    if (!GroupsByOwner())
        return tree->Count();
    int count = 0;
    for (int i = 0; i < tree->Count(); ++i)
        count += tree->Items(i)->Count();
    return count;
}

// Rebuilds the selector lists from the database's collection, flat or grouped by owner. It does
// nothing during a switch of object, for a new object or while a system object is shown. With
// reselect set, it throws ESelectObject when the current name is not in the new list.
void TfmBaseDBDependObject::FillObjectList(bool reselect)
{
    if (FSwitchingObject || !IsExistingObject())
        return;
    if (TMetaObject* shown = GetMetaObject(false); shown && shown->GetSystem())
        return;
    // Set before the trees are touched, so ObjectSelectorChanged ignores the selection changes
    // that clearing and filling cause.
    FFillingList = true;
    // The toolbar copy is filled only where a toolbar holds it.
    const bool bar = UsesBarSelector();
    TcxTreeList* trees[] = {tlcObject->Tree(), tlcBarObject->Tree()};
    const int treeCount = bar ? 2 : 1;
    for (int k = 0; k < treeCount; ++k)
        trees[k]->BeginUpdate();
    // The guard closes the update brackets and lowers the flag on every exit, including the early
    // return without a collection and the exception at the end.
    const auto done = qScopeGuard([&] {
        for (int k = 0; k < treeCount; ++k)
            trees[k]->EndUpdate();
        FFillingList = false;
        UpdateSelectorStates();
    });
    ClearSelectors();
    TMetaItemsCollection* collection = GetDatabase() ? GetObjectCollection() : nullptr;
    if (!collection)
        return;
    const bool grouped = GroupsByOwner();
    const bool caseSensitive = CaseSensitiveNames();
    const int image = GetObjectKindImage(GetObjectKind(), true);
    QStringList owners;
    QList<std::pair<TcxTreeListNode*, TcxTreeListNode*>> ownerNodes;
    for (int32_t i = 0; i < collection->Count(); ++i) {
        // The cast gives null for an item that is not a TMetaObject, and IsListedItem rejects
        // null, so such an item is skipped.
        auto* item = qobject_cast<TMetaObject*>(collection->GetItem(i));
        if (!IsListedItem(item))
            continue;
        const QString name = QString::fromUtf8(item->GetName());
        TcxTreeListNode* node = nullptr;
        TcxTreeListNode* barNode = nullptr;
        if (grouped) {
            const QString owner = GetItemOwnerName(item);
            // The search is exact even when names are sorted without regard to case, so owners
            // that differ only in case get separate nodes.
            qsizetype at = owners.indexOf(owner);
            if (at < 0) {
                at = OwnerInsertIndex(owners, owner, caseSensitive);
                std::pair<TcxTreeListNode*, TcxTreeListNode*> pair{nullptr, nullptr};
                for (int k = 0; k < treeCount; ++k) {
                    auto* ownerNode = new TcxTreeListNode;
                    trees[k]->insertTopLevelItem(int(at), ownerNode);
                    ownerNode->SetTexts(0, owner);
                    ownerNode->SetImageIndex(kOwnerImage);
                    ownerNode->SetSelectedIndex(kOwnerImage);
                    (k == 0 ? pair.first : pair.second) = ownerNode;
                }
                // Both lists take the entry at the same index. They must stay parallel, because
                // the index found in owners is used to pick the nodes from ownerNodes.
                owners.insert(at, owner);
                ownerNodes.insert(at, pair);
            }
            node = ownerNodes[at].first->AddChild();
            barNode = bar ? ownerNodes[at].second->AddChild() : nullptr;
        } else {
            node = trees[0]->Add();
            barNode = bar ? trees[1]->Add() : nullptr;
        }
        // The toolbar node is null when no toolbar holds the copy. The full name goes into the
        // role as well as the text, since the lookups read the role.
        for (TcxTreeListNode* n : {node, barNode}) {
            if (!n)
                continue;
            n->SetTexts(0, name);
            n->setData(0, kObjectNameRole, name);
            n->SetImageIndex(image);
            n->SetSelectedIndex(image);
        }
        // Called for the node in the main tree only; the toolbar copy gets no such call.
        ObjectNodeAdded(node, item);
    }
    if (grouped)
        for (int k = 0; k < treeCount; ++k)
            trees[k]->FullExpand();
    if (reselect && !GetObjectName().isEmpty() && !SelectObjectInList(GetObjectName(), false))
        throw ESelectObject(LocalizeFormat(QStringLiteral("sUnableSelectObject"),
                                           QStringLiteral("Unable to find the object %s in the combo box."),
                                           {GetObjectName()}));
}

// Selects the name in the selectors, or clears both when it is not found. With refill set, a
// failed search rebuilds the list once and looks again, which picks up an object created since the
// last fill. The flag keeps ObjectSelectorChanged from treating this as a choice by the user.
bool TfmBaseDBDependObject::SelectObjectInList(const QString& name, bool refill)
{
    FSelectingInList = true;
    const auto done = qScopeGuard([this] { FSelectingInList = false; });
    const bool bar = UsesBarSelector();
    TcxTreeListNode* node = FindNamedNode(tlcObject->Tree(), name);
    TcxTreeListNode* barNode = bar ? FindNamedNode(tlcBarObject->Tree(), name) : nullptr;
    if (refill && (!node || (bar && !barNode))) {
        // FillObjectList silences the selectors with its own flag, so this one is lowered for the
        // fill and raised again for the selection below.
        FSelectingInList = false;
        FillObjectList(false);
        FSelectingInList = true;
        node = FindNamedNode(tlcObject->Tree(), name);
        barNode = bar ? FindNamedNode(tlcBarObject->Tree(), name) : nullptr;
    }
    // Where a toolbar is in use, both trees must have the node. A hit in just one counts as not
    // found, so the two boxes do not show different objects.
    if (node && (barNode || !bar)) {
        tlcObject->SetItemNode(node);
        tlcBarObject->SetItemNode(barNode);
        return true;
    }
    tlcObject->SetItemNode(nullptr);
    tlcBarObject->SetItemNode(nullptr);
    return false;
}

// Falls back to the first listed object. In a grouped list that is the first child of the first
// owner that has any, since an owner node is not an object. This only moves the selection; the
// window's object name stays the same.
void TfmBaseDBDependObject::HandleMissingObject()
{
    TcxTreeList* tree = tlcObject->Tree();
    TcxTreeListNode* first = nullptr;
    if (GroupsByOwner()) {
        for (int i = 0; !first && i < tree->Count(); ++i)
            if (tree->Items(i)->Count() > 0)
                first = tree->Items(i)->Items(0);
    } else if (tree->Count() > 0) {
        first = tree->Items(0);
    }
    if (first)
        SelectObjectInList(first->data(0, kObjectNameRole).toString(), false);
}

// During a load the window's name is not settled yet, so the list is filled without looking for
// the name, and the fallback to the first object is skipped too.
void TfmBaseDBDependObject::UpdateObjectList()
{
    if (!IsExistingObject())
        return;
    FillObjectList(!FLoadingObject);
    if (!FLoadingObject && !SelectObjectInList(GetObjectName(), false) && ListedObjectCount() > 0)
        HandleMissingObject();
}

// Empty when there is no box or nothing is chosen in it. An owner node also gives an empty name,
// because the name role is not set on it.
QString TfmBaseDBDependObject::GetSelectedObjectName(TcxCustomTreeListComboBox* selector) const
{
    TcxTreeListNode* node = selector ? selector->ItemNode() : nullptr;
    return node ? node->data(0, kObjectNameRole).toString() : QString();
}

// Brings both selectors and their group in line with the current object. The group stays visible
// for the database box alone, and its caption then says Database instead of Object.
void TfmBaseDBDependObject::UpdateSelectorStates()
{
    const bool has = HasObjectSelector();
    tlcObject->setEnabled(has);
    tlcObject->setVisible(has);
    tlcBarObject->setEnabled(has);
    TNavBarGroup* group = DatabaseListGroup();
    const bool databases = DatabaseCombo()->isEnabled();
    const bool visible = ShowsDatabaseGroup() && (has || databases);
    group->SetVisible(visible);
    if (visible)
        group->SetCaption(has ? Loc("sObject", "Object") : Loc("sDatabase", "Database"));
    // The group ends under its lowest shown box.
    const int margin = 4;
    // With boxes 22 pixels high this gives 4 + 22 + 4 = 30, and the selector adds 22 + 4 for a
    // total of 56.
    int height = margin + DatabaseCombo()->sizeHint().height() + margin;
    if (has)
        height += tlcObject->sizeHint().height() + margin;
    // A difference of up to two pixels is left alone, which spares the bar a new layout for
    // nothing.
    if (std::abs(group->ControlHeight() - height) > 2)
        group->SetControlHeight(height);
}

// Handles the user's choice of another object. Changes made by the code itself, and an empty
// selection, are turned away at the top. The flags are raised for the whole switch and lowered by
// the guard even if a step throws.
void TfmBaseDBDependObject::ObjectSelectorChanged(TcxCustomTreeListComboBox* selector)
{
    if (FFillingList || FSelectingInList || !selector->ItemNode())
        return;
    FLoadingObject = true;
    FKeepPage = true;
    SetPageRestoreSuppressed(true);
    const auto done = qScopeGuard([this] {
        FLoadingObject = false;
        FKeepPage = false;
        SetPageRestoreSuppressed(false);
    });
    const QString name = GetSelectedObjectName(selector);
    // The save question comes before the switch, while the window still holds the old object and
    // can still save it.
    if (QuerySaveChanges(false)) {
        if (!name.isEmpty() && name != GetObjectName()) {
            RenameObject(name);
            // The explorer follows the switch.
            if (GetObjectName() == name && ObjectEditorExplorerHooks().SyncSelection)
                ObjectEditorExplorerHooks().SyncSelection(name, GetObjectKind(), GetDatabase());
        } else
            SelectObjectInList(GetObjectName(), false);
        return;
    }
    // The user cancelled, so the selectors go back to the object that is still open. If it is no
    // longer listed, there is nothing to go back to, and that is raised as an error.
    if (!SelectObjectInList(GetObjectName(), false))
        throw Exception(QStringLiteral("Unable to find object %1 in tlcObject combo box (from "
                                       "icbObjectPropertiesChange)")
                            .arg(GetObjectName()));
}

// At this level any non-empty name counts as existing. TfmBaseDBObject adds the lookup in the
// database.
bool TfmBaseDBDependObject::ObjectExists(const QString& name)
{
    return !name.isEmpty();
}

// The early return for an unchanged value keeps the modified state from being recalculated on
// every keystroke in the description.
void TfmBaseDBDependObject::SetDescriptionSaved(bool value)
{
    if (FDescriptionSaved == value)
        return;
    FDescriptionSaved = value;
    UpdateModifiedState();
}

// Moves the window to another database. The save question is asked only when there is an old and a
// new database and they differ. A cancel is thrown as EQuietException, so the callers' remaining
// steps do not run either.
void TfmBaseDBDependObject::SetDatabase(TMetaDatabase* database)
{
    if (!FNoSaveQuestion && GetDatabase() && database && !SameDatabase(GetDatabase(), database) &&
        !QuerySaveChanges(false))
        throw EQuietException(QStringLiteral("Database change cancelled"));
    // Has to be worked out before the base class takes the new database; afterwards the two would
    // be the same.
    const bool same = GetDatabase() && database && SameDatabase(GetDatabase(), database);
    TfmBaseDBDepend::SetDatabase(database);
    if (same || !database)
        return;
    try {
        // The list is refilled only for a database that really changed.
        UpdateObjectList();
    } catch (const ESelectObject& e) {
        ObjectEditorDialogs().Error(QString::fromUtf8(e.what()));
        // The base class version is called directly, because this class's SetObjectName closes the
        // window of an existing object when the name is empty.
        TfmBaseDBDepend::SetObjectName(QString());
    }
}

// An unsaved description counts as a change of its own, apart from the object's modified state.
bool TfmBaseDBDependObject::IsModified() const
{
    return TfmBaseDBDepend::IsModified() || !FDescriptionSaved;
}

QString TfmBaseDBDependObject::ObjectChangedQuestion() const
{
    return LocalizeFormat(QStringLiteral("sObjectChangedFmt"),
                          QStringLiteral("%s '%s' has been changed. Do you wish to save it right now?"),
                          {GetKindCaption(), GetObjectName()});
}

// Returns whether the caller may go on; only Cancel gives false. Yes compiles the object. No drops
// the question and, with reload set, reads the object again if it still exists. A new object is
// let through without a question.
bool TfmBaseDBDependObject::QuerySaveChanges(bool reload)
{
    if (!IsExistingObject())
        return true;
    if (GetModifiedState()) {
        switch (ObjectEditorDialogs().YesNoCancel(ObjectChangedQuestion())) {
        case QMessageBox::Yes:
            Compile();
            return true;
        case QMessageBox::No:
            if (reload && ObjectExists(GetObjectName()))
                RefreshObject();
            return true;
        default:
            return false;
        }
    }
    if (reload && ObjectExists(GetObjectName()))
        RefreshObject();
    return true;
}

// Opens an existing object. The save state and the pending name are set before SetDatabase, which
// already fills the object list. An empty object name afterwards means the load failed, and false
// is returned before the explorer is told.
bool TfmBaseDBDependObject::LoadObject(const QString& name, TMetaDatabase* database)
{
    SetSaveState(true);
    FPendingName = name;
    SetDatabase(database);
    SetObjectName(name);
    if (GetObjectName().isEmpty())
        return false;
    // Loading may have touched the controls, so both states are reset only after the object is in
    // place.
    SetModifiedState(false);
    SetDescriptionSaved(true);
    if (ObjectEditorExplorerHooks().SyncSelection)
        ObjectEditorExplorerHooks().SyncSelection(GetObjectName(), GetObjectKind(), GetDatabase());
    return true;
}

bool TfmBaseDBDependObject::OpenObject(const QString& name, TMetaDatabase* database)
{
    // While FLoadingObject is set, UpdateObjectList fills the list but does not look for the
    // current name, which may still be the one from before.
    const TBusyFlag loading(FLoadingObject);
    return LoadObject(name, database);
}

// Sets the window up for an object that does not exist yet. The name parameter is ignored here;
// TfmBaseDBObject puts it into the name box.
void TfmBaseDBDependObject::NewObject(const QString&, TMetaDatabase* database)
{
    SetDatabase(database);
    SetSaveState(false);
    SetDescriptionSaved(true);
    // The empty name goes straight to the base class, past the existence check and the closing of
    // the window in SetObjectName.
    TfmBaseDBDepend::SetObjectName(QString());
    InitFormStyle();
    // Comes last, so that changes made while the form is set up do not count as the user's.
    SetModifiedState(false);
}

// Switches the window to another object and reloads it. The current name returns at once, so a
// plain reload has to go through RefreshObject. When ObjectExists refuses a name, the old object
// stays, and for an existing object an empty name closes the window.
void TfmBaseDBDependObject::SetObjectName(const QString& name)
{
    if (name == GetObjectName())
        return;
    FPendingName = name;
    // Blocks FillObjectList until done runs, so the list is not rebuilt halfway through a switch.
    FSwitchingObject = true;
    const auto done = [this] {
        FPendingName.clear();
        FSwitchingObject = false;
    };
    if (ObjectExists(name)) {
        // The layout is saved while the old name still stands and restored once the new name is
        // set. The first object has no earlier layout to save.
        const bool hadName = !GetObjectName().isEmpty();
        if (hadName)
            SaveLayout();
        TfmBaseDBDepend::SetObjectName(name);
        if (hadName)
            RestoreLayout();
        SetModifiedState(false);
        // Must run before SelectObjectInList below, whose refill would otherwise be turned away by
        // FSwitchingObject.
        done();
        RefreshObject();
        UpdateCaption();
        if (!GetObjectName().isEmpty())
            SelectObjectInList(GetObjectName(), true);
        UpdateSelectorStates();
        return;
    }
    done();
    // An existing object that vanished: the window goes.
    if (IsExistingObject() && name.isEmpty()) {
        // Lets FormCloseQuery pass without a question, since there is no object left to save into.
        FClosePosted = true;
        QApplication::beep();
        // The close is queued, so the calls that are still running on this window finish before it
        // closes.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

// For a table CUSTOMER on the alias Employee this gives "Table - [CUSTOMER] - [Employee]", and for
// a new one "New Table - [Employee]". Without a database, or for an existing object without a
// name, the base class alone sets the caption.
void TfmBaseDBDependObject::UpdateCaption()
{
    if (!GetDatabase() || (IsExistingObject() && GetObjectName().isEmpty())) {
        TfmBaseDBDepend::UpdateCaption();
        return;
    }
    QString caption;
    const QString kind = GetKindCaption();
    if (!kind.isEmpty())
        caption = IsExistingObject() ? kind + QStringLiteral(" - [%1]").arg(GetCaptionName())
                                     : Loc("sNew", "New") + QLatin1Char(' ') + kind;
    // An MDI child names its database only when the setting asks for it.
    const TIBToolOptions* tools = AppIBToolOptions();
    if (!IsMDIStyle() || (tools && tools->DBAliasInCaptionWhenMDI))
        caption += QStringLiteral(" - [%1]").arg(QString::fromUtf8(GetDatabase()->GetAlias()));
    setWindowTitle(caption);
    TfmBaseDBDepend::UpdateCaption();
}

QString TfmBaseDBDependObject::GetWindowText() const
{
    if (IsExistingObject())
        return GetObjectName();
    return Loc("sNew", "New") + QLatin1Char(' ') + GetKindCaption();
}

// Reacts to news from other windows about this same object by reloading the shown page. The
// window's own messages are skipped: AfterObjectSaved sends itself as the sender, and the page
// already shows what was saved.
void TfmBaseDBDependObject::ObjectChanged(const QString& objectName, const QString& subObjectName,
                                          int32_t objectKind, int32_t subObjectKind, QObject* sender,
                                          const QString& newName)
{
    TfmBaseDBDepend::ObjectChanged(objectName, subObjectName, objectKind, subObjectKind, sender,
                                   newName);
    if (sender == this || !ObjectExists(GetObjectName()))
        return;
    if (objectKind == GetObjectKind() && objectName == GetObjectName())
        DatabaseActivated();
}

// Decides whether the window may close, and saves first if the user wants it. There is no question
// when the close was posted by SetObjectName, when the SaveObject setting is off, or when nothing
// has changed.
bool TfmBaseDBDependObject::FormCloseQuery()
{
    if (FClosePosted)
        return true;
    bool* saveObject = SaveObjectSetting();
    if ((saveObject && !*saveObject) || !IsModified() || GetKindCaption().isEmpty() || !GetDatabase())
        return true;
    // The window closes because its object is to be dropped, so saving makes no sense and the
    // question is about the drop instead.
    if (FDropClosing) {
        const QString text = LocalizeFormat(
            QStringLiteral("sCloseDropObject"),
            QStringLiteral("The object '%s' is being modified! Drop the object nevertheless?"),
            {GetObjectName()});
        if (ObjectEditorDialogs().YesNo(text))
            return true;
        // The drop was refused, so the flag is cleared and a later close asks the normal save
        // question again.
        FDropClosing = false;
        return false;
    }
    const QString text =
        IsExistingObject()
            ? GetKindCaption() + QStringLiteral(" [%1] - [%2] %3. %4")
                                     .arg(GetObjectName(), QString::fromUtf8(GetDatabase()->GetAlias()),
                                          Loc("sHasBeenChanged", "has been changed"),
                                          Loc("sSaveChanges", "Save changes?"))
            : QuestionOfWindow(this, Loc("sSaveChanges", "Save changes?"));
    bool dontAsk = false;
    const int answer = ObjectEditorDialogs().YesNoCancelWithCheck(
        text, Loc("sDontAskAgain", "Don't ask again"), dontAsk);
    // A ticked box gives dontAsk = true and stores false, so the next close returns at the test
    // above without asking.
    if (saveObject)
        *saveObject = !dontAsk;
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    bool canClose = true;
    // The object is compiled before the description is saved, and a failed compile keeps the
    // window open and skips the description. IsDescriptionSaved is read only after that, because
    // AfterObjectSaved may have set it in the meantime.
    if (GetModifiedState())
        canClose = Compile();
    if (canClose && !IsDescriptionSaved())
        canClose = SaveDescription(false);
    return canClose;
}

// ---- the object editor window

TfmBaseDBObject::TfmBaseDBObject(QWidget* parent) : TfmBaseDBDependObject(parent)
{
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    Pages = Named("Pages", new QTabWidget(ClientPanel()));
    layout->addWidget(Pages);

    // The four pages are made without a parent; addTab hands them over to Pages, which then owns
    // them.
    tsObject = new QWidget;
    tsObject->setObjectName(QStringLiteral("tsObject"));
    auto* objectLayout = new QVBoxLayout(tsObject);
    auto* name = Named("paName", new QWidget(tsObject));
    auto* nameLayout = Unpadded(new QHBoxLayout(name));
    auto* label = Named("laName", new QLabel(Loc("sNameLabel", "&Name"), name));
    edName = Named("edName", new QLineEdit(name));
    label->setBuddy(edName);
    // The schema goes before the name for kinds with namespaces; hidden otherwise.
    cbSchema = Named("cbSchema", new QComboBox(name));
    cbSchema->setMaxVisibleItems(14);
    cbSchema->hide();
    laNSDlm = Named("laNSDlm", new QLabel(QStringLiteral("."), name));
    laNSDlm->hide();
    nameLayout->addWidget(label);
    nameLayout->addWidget(cbSchema);
    nameLayout->addWidget(laNSDlm);
    nameLayout->addWidget(edName, 1);
    objectLayout->addWidget(name);
    objectLayout->addStretch(1);

    tsDependencies = new QWidget;
    tsDependencies->setObjectName(QStringLiteral("tsDependencies"));
    tsDescription = new QWidget;
    tsDescription->setObjectName(QStringLiteral("tsDescription"));
    mmDesc = Named("mmDesc", new TMemoEditFrame(tsDescription));
    auto* descLayout = Unpadded(new QVBoxLayout(tsDescription));
    descLayout->addWidget(mmDesc);
    tsDDL = new QWidget;
    tsDDL->setObjectName(QStringLiteral("tsDDL"));
    Unpadded(new QVBoxLayout(tsDDL));

    // The order fixes the indexes: the dependencies page must stay at 1 for the setTabVisible call
    // below.
    Pages->addTab(tsObject, Loc("sObjectTab", "&Object"));
    Pages->addTab(tsDependencies, Loc("sDependenciesTab", "De&pendencies"));
    Pages->addTab(tsDescription, Loc("sDescriptionTab", "&Description"));
    Pages->addTab(tsDDL, Loc("sDDLTab", "DD&L"));
    // The dependencies frame comes with its creator; until then the tab stays hidden.
    Pages->setTabVisible(1, SupportsDependencies());
    Pages->setCurrentIndex(0);
    // Connected only after the tabs are built and the first is chosen, so PagesChange does not run
    // on a half-built window.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
    // RefreshDescription sets FLoadingDescription around its own text change, so only other
    // changes mark the description as unsaved.
    mmDesc->OnChange = [this](TMemoEditFrame*) {
        if (!FLoadingDescription)
            SetDescriptionSaved(false);
    };

    // The tab's own links: the description and DDL exports.
    ngObject = NavBar()->AddGroup(QStringLiteral("ngObject"), QString());
    // Makes an action and its bar item as a pair and ties them together. The action and item names
    // also serve as the keys for their translated captions.
    const auto add = [this](const char* action, const char* caption, const char* item,
                            const char* link) {
        TAction* a = ObjectActions()->Add(QString::fromLatin1(action), Loc(action, caption));
        a->SetCategory(QStringLiteral("Object"));
        TNavBarItem* i = NavBar()->AddItem(QString::fromLatin1(item), Loc(item, link));
        SetNavBarItemAction(i, a);
        return std::pair{a, i};
    };
    std::tie(aDepTree, nbiDepTree) = add("aDepTree", "Dependency Tree", "nbiDepTree", "Dependency tree");
    std::tie(aSaveDescriptionToFile, nbiSaveDescriptionToFile) =
        add("aSaveDescriptionToFile", "Save Description to File...", "nbiSaveDescriptionToFile",
            "Save description to file");
    std::tie(aCopyDescToClipboard, nbiCopyDescToClipboard) =
        add("aCopyDescToClipboard", "Copy Description to Clipboard", "nbiCopyDescToClipboard",
            "Copy description to clipboard");
    std::tie(aSaveDDLtoFile, nbiSaveDDLtoFile) =
        add("aSaveDDLtoFile", "Save DDL to File...", "nbiSaveDDLtoFile", "Save DDL to file");
    std::tie(aOpenDDLinSQLEditor, nbiOpenDDLinSQLEditor) =
        add("aOpenDDLinSQLEditor", "Open DDL in SQL Editor", "nbiOpenDDLinSQLEditor",
            "Open DDL in SQL Editor");
    DatabaseGroup()->AddLink(nbiDepTree);
    aDepTree->OnExecute = [this](TAction*) { ShowDependencyTree(); };
    aSaveDescriptionToFile->OnExecute = [this](TAction*) { SaveDescriptionToFileExecute(); };
    aCopyDescToClipboard->OnExecute = [this](TAction*) { CopyDescriptionToClipboard(); };
    aSaveDDLtoFile->OnExecute = [this](TAction*) { SaveDDLToFileExecute(); };
    aOpenDDLinSQLEditor->OnExecute = [this](TAction*) { OpenDDLInSQLEditor(); };
    ngObject->SetVisible(false);
}

// Index 0 is the default entry and -1 means that nothing is chosen; both give an empty name.
QString TfmBaseDBObject::GetSchemaName() const
{
    return cbSchema->currentIndex() > 0 ? cbSchema->currentText() : QString();
}

// An empty name selects the default entry at index 0. An unknown name gives -1 and so leaves
// nothing chosen. With an empty list, as for kinds without schemas, the call does nothing.
void TfmBaseDBObject::SetSchemaName(const QString& name)
{
    if (cbSchema->count() == 0)
        return;
    const QString trimmed = name.trimmed();
    const int index = trimmed.isEmpty() ? 0 : cbSchema->findText(trimmed);
    // setCurrentIndex sends no signal when the index stays the same, so the signal is sent by hand
    // and listeners run in either case.
    if (index == cbSchema->currentIndex())
        emit cbSchema->currentIndexChanged(index);
    else
        cbSchema->setCurrentIndex(index);
}

// Leaves just the default entry in the list. Signals are blocked, so clearing and refilling is not
// taken for a choice by the user.
void TfmBaseDBObject::FillSchemaList()
{
    const QString kept = cbSchema->currentText();
    const QSignalBlocker block(cbSchema);
    cbSchema->clear();
    cbSchema->addItem(Loc("sDefaultBr", "< Default >"));
    // findText gives -1 for a text that is no longer listed, and max turns that into 0, the
    // default entry.
    cbSchema->setCurrentIndex(std::max(0, cbSchema->findText(kept)));
}

void TfmBaseDBObject::SetDatabase(TMetaDatabase* database)
{
    // Compared before the base class takes the new database. A null database counts as the same,
    // so the schema box is left alone.
    const bool same = !database || (GetDatabase() && SameDatabase(GetDatabase(), database));
    TfmBaseDBDependObject::SetDatabase(database);
    if (same)
        return;
    // The InterBase/Firebird kinds live in no namespaces: the schema box stays hidden.
    IServerKind* kind = GetServerKind();
    const bool schemas = kind && kind->SupportsSchemas() && !kind->IsSubObjectKind(GetObjectKind());
    cbSchema->setVisible(schemas);
    laNSDlm->setVisible(schemas);
    cbSchema->clear();
    // Reset after the schema box is cleared, so that this change does not leave the object marked
    // as modified.
    SetModifiedState(false);
}

// Stores the page by its object name and not by its index, so the value still fits when tabs are
// hidden or moved.
void TfmBaseDBObject::SaveLayout()
{
    TfmBaseDBDependObject::SaveLayout();
    if (IsLoaded() && FormStorage() && Pages->currentWidget())
        FormStorage()->WriteString(QStringLiteral("ActivePage"), Pages->currentWidget()->objectName());
}

// Chooses the page to show, in this order: the current one if it is to be kept, then the start
// page if its index is valid and its tab visible, then the stored page. A stored name without a
// visible tab changes nothing.
void TfmBaseDBObject::RestoreLayout()
{
    TfmBaseDBDependObject::RestoreLayout();
    if (KeepsActivePage())
        return;
    const int start = GetStartPageIndex();
    if (start >= 0 && start < Pages->count() && Pages->isTabVisible(start)) {
        Pages->setCurrentIndex(start);
        return;
    }
    if (!IsLoaded() || !FormStorage())
        return;
    const QString stored = FormStorage()->ReadString(QStringLiteral("ActivePage"), QString());
    for (int i = 0; !stored.isEmpty() && i < Pages->count(); ++i)
        if (Pages->isTabVisible(i) && Pages->widget(i)->objectName().compare(stored, Qt::CaseInsensitive) == 0) {
            Pages->setCurrentIndex(i);
            return;
        }
}

// The tree needs a stored object to start from and a registered creator for its window.
bool TfmBaseDBObject::CanShowDependencies() const
{
    return IsExistingObject() && !GetObjectName().isEmpty() && HasCreator(creators::kDependencyTree);
}

void TfmBaseDBObject::ObjectActionsUpdate()
{
    TfmBaseDBDependObject::ObjectActionsUpdate();
    aDepTree->setEnabled(CanShowDependencies());
    // The link is hidden, not just greyed, when the action cannot run. It is read from the action,
    // so the action must be set first.
    nbiDepTree->SetVisible(aDepTree->isVisible() && aDepTree->isEnabled());
    const bool ddl = GetDatabase() != nullptr;
    aSaveDDLtoFile->setEnabled(ddl);
    // The number 3 is the same that OpenDDLInSQLEditor passes to ShowDBDependWindow; the two must
    // change together.
    aOpenDDLinSQLEditor->setEnabled(ddl && HasCreator(DatabaseWindowCreatorName(3)));
}

// One group serves both the Description and the DDL page, so its old links are removed first;
// otherwise each page change would add to them. On other pages the group is hidden.
void TfmBaseDBObject::UpdateNavBarGroup()
{
    const auto links = ngObject->Links();
    for (TNavBarItem* item : links)
        ngObject->RemoveLink(item);
    QWidget* page = Pages->currentWidget();
    if (page == tsDescription) {
        ngObject->SetCaption(Loc("sDescription", "Description"));
        ngObject->AddLink(nbiSaveDescriptionToFile);
        ngObject->AddLink(nbiCopyDescToClipboard);
    } else if (page == tsDDL) {
        ngObject->SetCaption(Loc("sDDL", "DDL"));
        ngObject->AddLink(nbiSaveDDLtoFile);
        ngObject->AddLink(nbiOpenDDLinSQLEditor);
    }
    if (page == tsDescription || page == tsDDL)
        UpdateNavBarGroupItems(ngObject, false);
    else
        ngObject->SetVisible(false);
}

// Does nothing once the window is closing. The guard ends the bar's update even if a step throws.
void TfmBaseDBObject::UpdateActionsAndNavBar()
{
    if (HasVisualState(vsClosing))
        return;
    NavBar()->BeginUpdate();
    const auto end = qScopeGuard([this] { NavBar()->EndUpdate(); });
    ObjectActionsUpdate();
    UpdateNavBarGroup();
}

// An empty file name means the user cancelled, or the dialog function is not set; neither is an
// error. Only a failed write is reported.
void TfmBaseDBObject::SaveDescriptionToFileExecute()
{
    const auto& ask = ObjectEditorDialogs().SaveFileName;
    const QString file = ask ? ask(DescriptionFileName(),
                                   QStringLiteral("Text Files (*.txt);;All Files (*)"), QStringLiteral("txt"))
                             : QString();
    if (!file.isEmpty() && !SaveDescriptionToFile(file))
        ObjectEditorDialogs().Error(LocalizeFormat(QStringLiteral("sCannotWriteFile"),
                                                   QStringLiteral("Cannot write the file %s."), {file}));
}

void TfmBaseDBObject::CopyDescriptionToClipboard()
{
    QApplication::clipboard()->setText(DescriptionText());
}

void TfmBaseDBObject::SaveDDLToFileExecute()
{
    const auto& ask = ObjectEditorDialogs().SaveFileName;
    const QString file = ask ? ask(DDLFileName(), QStringLiteral("SQL Files (*.sql);;All Files (*)"),
                                   QStringLiteral("sql"))
                             : QString();
    if (!file.isEmpty() && !SaveDDLToFile(file))
        ObjectEditorDialogs().Error(LocalizeFormat(QStringLiteral("sCannotWriteFile"),
                                                   QStringLiteral("Cannot write the file %s."), {file}));
}

void TfmBaseDBObject::OpenDDLInSQLEditor()
{
    // On the DDL page the editor gets the text as shown there. From another page the frame may be
    // missing or hold older text, so the DDL is produced afresh.
    const QString text = FDDLFrame && Pages->currentWidget() == tsDDL ? FDDLFrame->GetText() : GetDDLText();
    if (text.isEmpty() || !GetDatabase())
        return;
    QWidget* window = ShowDBDependWindow(3, 0, GetDatabase());
    // The cast gives null when no window came back or when it takes no query tabs, and then no tab
    // is added.
    if (auto* editor = dynamic_cast<ISQLEditorTarget*>(window))
        editor->AddQueryTab(text, GetObjectName(), GetObjectKindImage(GetObjectKind(), true));
}

void TfmBaseDBObject::ShowDependencyTree()
{
    // Tested again here, because the method can be called without the action and its enabled
    // state.
    if (!CanShowDependencies())
        return;
    TObjectRequest request = DatabaseRequest(this, GetDatabase());
    request.Name = GetObjectName();
    request.Kind = FindObjectKindImage(GetObjectKind());
    RunCreator(creators::kDependencyTree, request);
}

QString TfmBaseDBObject::DescriptionText() const
{
    return mmDesc->GetText();
}

void TfmBaseDBObject::SetDescriptionText(const QString& text)
{
    mmDesc->SetText(text);
}

bool TfmBaseDBObject::IsObjectTabActive() const
{
    return Pages->currentWidget() == tsObject;
}

bool TfmBaseDBObject::SupportsDependencies() const
{
    return HasCreator(creators::kCreateDependencyFrame);
}

// Pages load when they are first needed: choosing a tab refreshes its content, and then the
// actions and links that depend on the page.
void TfmBaseDBObject::PagesChange()
{
    DatabaseActivated();
    UpdateActionsAndNavBar();
}

// While FSuppressModified is set, calls are ignored in both directions, so filling the controls
// neither marks the object as changed nor clears the mark.
void TfmBaseDBObject::SetModifiedState(bool modified)
{
    if (FSuppressModified)
        return;
    TfmBaseDBDependObject::SetModifiedState(modified);
}

// Skipped for a modified object, since a reload would overwrite what the user has typed.
void TfmBaseDBObject::RefreshObjectTab()
{
    if (GetModifiedState())
        return;
    const TBusyFlag suppress(FSuppressModified);
    LoadObjectState();
}

// Reads the stored description unless the user has an unsaved one, which would be lost.
void TfmBaseDBObject::RefreshDescription()
{
    if (!IsExistingObject() || !IsDescriptionSaved())
        return;
    FLoadingDescription = true;
    mmDesc->BeginUpdate();
    // If the read throws, the memo keeps its earlier text. Catching the exception here lets the
    // update bracket close and the loading flag go down; if the flag stayed up, later edits would
    // not be marked as unsaved.
    try {
        mmDesc->SetText(NormalizeDescriptionLineBreaks(GetStoredDescription()));
    } catch (const std::exception&) {
    }
    mmDesc->SetModified(false);
    mmDesc->EndUpdate();
    FLoadingDescription = false;
}

// The frame is made on the first visit to the page and reused after that. The database is set
// before the text each time.
void TfmBaseDBObject::RefreshDDL()
{
    if (!FDDLFrame) {
        FDDLFrame = Named("frDDL", new TBaseDDLFrame(tsDDL));
        tsDDL->layout()->addWidget(FDDLFrame);
    }
    FDDLFrame->SetDatabase(GetDatabase());
    FDDLFrame->SetText(GetDDLText());
}

// Refreshes the page on show and leaves the others until they are chosen. ObjectChanged and
// PagesChange both come through here, so it can run many times for one object.
void TfmBaseDBObject::DatabaseActivated()
{
    if (!GetDatabase())
        return;
    QWidget* page = Pages->currentWidget();
    if (page == tsObject)
        RefreshObjectTab();
    else if (page == tsDescription) {
        if (IsDescriptionSaved()) {
            RefreshDescription();
            SetDescriptionSaved(true);
        }
    } else if (page == tsDDL)
        RefreshDDL();
    else if (page == tsDependencies)
        RefreshDependencies();
}

// Makes the frame on first use and then asks for dependencies only when they are out of date.
void TfmBaseDBObject::RefreshDependencies()
{
    if (!FDependencyFrame) {
        const TFormCreator* creator = FindFormCreator(creators::kCreateDependencyFrame);
        QObject* made = creator ? (*creator)(tsDependencies) : nullptr;
        FDependencyFrame = qobject_cast<TDependencyFrame*>(made);
        // The creator may return nothing or an object of another type. The wrong object is
        // deleted, and since the member stays null the next visit tries again.
        if (!FDependencyFrame) {
            delete made;
            return;
        }
        // Generators, exceptions, UDFs and BLOB filters have only dependents; triggers
        // only what they depend on.
        const int32_t kind = GetObjectKind();
        const int mode = kind == ogUDFs || kind == ogGenerators || kind == ogExceptions || kind == ogBlobFilters ? 1
                         : kind == ogTriggers || kind == ogDBTriggers                                           ? 2
                                                                                                                : 0;
        FDependencyFrame->SetMode(mode);
        if (!tsDependencies->layout()) {
            Unpadded(new QVBoxLayout(tsDependencies));
        }
        tsDependencies->layout()->addWidget(FDependencyFrame);
    }
    auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
    // The name and the database identify what the frame already shows. AfterObjectSaved sets the
    // reload mark, because a save can change the dependencies while both stay the same.
    const bool same = FDependencyName == GetObjectName() && FDependencyDatabase == database;
    if (same && !FDependencyFrame->ReloadPending())
        return;
    FDependencyName = GetObjectName();
    FDependencyDatabase = database;
    // A new object, not stored yet, has no dependencies to show.
    FDependencyFrame->ShowDependencies(IsExistingObject() ? GetObjectName() : QString(), GetObjectKind(), 0,
                                       database);
}

// Looks an existing object up in the database and shows an error when it is not there, so this is
// more than a silent test. A new object passes with any non-empty name.
bool TfmBaseDBObject::ObjectExists(const QString& name)
{
    if (!TfmBaseDBDependObject::ObjectExists(name))
        return false;
    if (!IsExistingObject() || FindObjectInDatabase(name))
        return true;
    ObjectEditorDialogs().Error(LocalizeFormat(
        QStringLiteral("sEditingObjectNotFoundFmt"),
        QStringLiteral("%s '%s' not found in current database.\r\nProbably it has been deleted or "
                       "renamed from outside."),
        {GetKindCaption(), name}));
    return false;
}

// Stores the description text. A new object has to be saved first, as there is nothing yet to
// attach the text to. Silent leaves out only the notice to the explorer, not the error messages.
bool TfmBaseDBObject::SaveDescription(bool silent)
{
    if (!IsExistingObject()) {
        ObjectEditorDialogs().Error(
            Loc("sNeedSaveObject", "You have to save the editing object at first."));
        return false;
    }
    if (!ApplyDescription(DescriptionText()))
        return false;
    SetDescriptionSaved(true);
    if (!silent && ObjectEditorExplorerHooks().NotifyObjectChanged)
        ObjectEditorExplorerHooks().NotifyObjectChanged(GetObjectName(), GetObjectKind(), QString(),
                                                        nullptr, this);
    return true;
}

// Replaces the base class version with questions that depend on the shown page. After No, the user
// has to confirm that the changes are to be dropped, and refusing this returns false just like
// Cancel. A new object still passes without a question.
bool TfmBaseDBObject::QuerySaveChanges(bool reload)
{
    if (!IsExistingObject())
        return true;
    if (GetModifiedState()) {
        const int answer = ObjectEditorDialogs().YesNoCancel(ObjectChangedQuestion());
        if (answer == QMessageBox::Yes) {
            Compile();
            return true;
        }
        if (answer != QMessageBox::No)
            return false;
        // Once the object is gone there is nothing to reload, so the caller may go on without a
        // second question.
        if (!ObjectExists(GetObjectName()))
            return true;
        if (IsObjectTabActive()) {
            if (!ObjectEditorDialogs().YesNo(Loc("sDiscardChangesS", "Discard changes?")))
                return false;
            // The mark must be cleared before RefreshObject, because RefreshObjectTab does not
            // reload a modified object.
            SetModifiedState(false);
        } else if (Pages->currentWidget() == tsDescription && !IsDescriptionSaved()) {
            if (!ObjectEditorDialogs().YesNo(Loc("sDiscardDescChanges",
                                                 "The description has been changed. Discard changes?")))
                return false;
            // Cleared for the same reason as the modified state: RefreshDescription leaves an
            // unsaved description alone.
            SetDescriptionSaved(true);
        }
        if (reload)
            RefreshObject();
        return true;
    }
    // Reached when only the description may have changed. It is asked about while its page is the
    // one on show.
    if (Pages->currentWidget() == tsDescription && !IsDescriptionSaved()) {
        if (!ObjectEditorDialogs().YesNo(
                Loc("sDiscardDescChanges", "The description has been changed. Discard changes?")))
            return false;
        SetDescriptionSaved(true);
    }
    if (reload && ObjectExists(GetObjectName()))
        RefreshObject();
    return true;
}

// The name is set before the base class call, which ends by clearing the modified state, so the
// proposed name does not count as an edit.
void TfmBaseDBObject::NewObject(const QString& name, TMetaDatabase* database)
{
    edName->setText(name);
    TfmBaseDBDependObject::NewObject(name, database);
}

// Brings the window up to date after a save: the states first, then the selectors and caption, and
// last the notice to other windows. The old name is empty unless the object was renamed.
void TfmBaseDBObject::AfterObjectSaved(const QString& oldName)
{
    SetSaveState(true);
    SetDescriptionSaved(true);
    if (FDependencyFrame)
        FDependencyFrame->SetReloadPending(true);
    if (GetModifiedState())
        SetModifiedState(false);
    // The selectors list the saved (or renamed) object.
    FillObjectList(false);
    // FillObjectList above is called without reselect, so a name missing from the list leaves the
    // selectors empty here and does not throw.
    SelectObjectInList(GetObjectName(), false);
    UpdateCaption();
    if (ObjectEditorExplorerHooks().NotifyObjectChanged)
        ObjectEditorExplorerHooks().NotifyObjectChanged(GetObjectName(), GetObjectKind(), oldName,
                                                        GetDatabase(), this);
}

// Finishes a successful compile. Whether the object is new, renamed or changed must be found out
// before AfterObjectSaved, which marks it as saved and would make a new one look like an existing
// one.
void TfmBaseDBObject::AfterCompile(const QString& oldName, bool tellExplorer)
{
    const TObjectEditorExplorerHooks& explorer = ObjectEditorExplorerHooks();
    const bool renamed = IsExistingObject() && !oldName.isEmpty() && oldName != GetObjectName();
    if (tellExplorer) {
        // A rename from OLD_T to NEW_T removes the first node and adds the second. An existing
        // object that kept its name has its node refreshed, and a new one gets a node.
        if (renamed) {
            if (explorer.RemoveObjectNode)
                explorer.RemoveObjectNode(oldName, GetObjectKind(), GetDatabase());
            if (explorer.AddObjectNode)
                explorer.AddObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
        } else if (IsExistingObject()) {
            if (explorer.RefreshObjectNode)
                explorer.RefreshObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
        } else if (explorer.AddObjectNode) {
            explorer.AddObjectNode(GetObjectName(), GetObjectKind(), GetDatabase());
        }
    }
    AfterObjectSaved(renamed ? oldName : QString());
    // The selection follows last, when the explorer already has the node it is to move to.
    if (explorer.SyncSelection)
        explorer.SyncSelection(GetObjectName(), GetObjectKind(), GetDatabase());
}

QString TfmBaseDBObject::DescriptionFileName() const
{
    return ProposedDescriptionFileName(GetObjectName(), Loc("sDescription", "Description"));
}

QString TfmBaseDBObject::DDLFileName() const
{
    return ProposedDDLFileName(GetObjectName(), Loc("sDDL", "DDL"));
}

// Writes UTF-8 with CR LF line ends. The file is opened without text mode, as that would turn each
// LF into CR LF once more on Windows. An existing file is overwritten, and a short write returns
// false.
bool TfmBaseDBObject::SaveDescriptionToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = NormalizeDescriptionLineBreaks(DescriptionText()).toUtf8();
    return file.write(bytes) == bytes.size();
}

// Writes the DDL produced at this moment, not the text in the DDL frame, and keeps its line breaks
// as they come.
bool TfmBaseDBObject::SaveDDLToFile(const QString& fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = GetDDLText().toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace harlock
