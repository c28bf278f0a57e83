/*
 * Shows the triggers of one table or view as a two-level tree: six fixed group rows, one for each
 * pairing of before or after with an event, and trigger rows below them. LoadItems builds the
 * tree, and a focus change then puts the focused trigger's DDL into the lower pane. Rows are tied
 * to triggers by the name in column 0, which is looked up again in the parent's collection
 * whenever a trigger is needed. A row without a parent is a group, so the item actions test
 * Parent() first. Edits go either to a separate editor or to a modal dialog, and the list is
 * refilled after a dialog that reports success.
 */
#include "subeditors/TriggersFm.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseDDLFm.h"
#include "subeditors/ModalViewTrigF.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Id is the key handed to Loc for the group's caption, Caption the English text that goes with it.
struct TGroup {
    const char* Id;
    const char* Caption;
};
// The order carries meaning: LoadItems finds a group by its encoded trigger type minus one, and
// NewTriggerPreset reads even indices as before and index / 2 as the event. Moving an entry breaks
// both.
const TGroup Groups[TTriggersFrame::GroupCount] = {
    {"sBeforeInsert", "Before Insert"}, {"sAfterInsert", "After Insert"},
    {"sBeforeUpdate", "Before Update"}, {"sAfterUpdate", "After Update"},
    {"sBeforeDelete", "Before Delete"}, {"sAfterDelete", "After Delete"},
};

// Node kinds serve directly as picture indices.
constexpr int ImgTrigger = nkTrigger;
constexpr int ImgTriggerInactive = nkTriggerInactive;

} // namespace

TTriggersFrame::TTriggersFrame(QWidget* parent) : TIFSubObjFrame(parent)
{
    setObjectName(QStringLiteral("TriggersFrame"));
    tlObjectsName->SetCaption(Loc("sTriggerName", "Trigger Name"));
    tlObjectsName->SetWidth(150);
    tlObjectsComment->SetCaption(Loc("sDescription", "Description"));
    tlObjectsPosition = tlObjects->CreateColumn(Loc("sPosition", "Position"),
                                                QStringLiteral("tlObjectsPosition"));
    tlObjectsPosition->SetWidth(70);
    tlObjectsActive = AddReadOnlyColumn(tlObjects, Loc("sActive", "Active"),
                                        QStringLiteral("tlObjectsActive"), 70, true);
    PlaceCommentLast(tlObjects, tlObjectsComment);
    tlObjects->setRootIsDecorated(true);
    tlObjects->SetMultiSelect(true);

    // The focused trigger's DDL lies over the description memo.
    frmTriggerDDL = Named("frmTriggerDDL", CreateForm<TBaseDDLFrame>(paDesc));
    paDesc->layout()->addWidget(frmTriggerDDL);
    // The memo is hidden, not removed, since the base class still holds it; the DDL frame takes
    // its room in the same layout.
    frmDesc->hide();

    TActionList* actions = FrameActions();
    aActivate = actions->Add(QStringLiteral("aActivate"), Loc("sSetTriggerInactive", "Set Trigger Inactive"),
                             scNone, 533);
    aOpenInSeparateEditor = actions->Add(QStringLiteral("aOpenInSeparateEditor"),
                                         Loc("sOpenInSeparateEditor", "Open in Separate Editor"), scNone, 179);
    aOpenInSeparateEditor->SetHint(Loc("sOpenObjectInSeparateEditor", "Open Object in Separate Editor"));
    aActivate->OnExecute = [this](TAction*) { aActivateExecute(); };
    aOpenInSeparateEditor->OnExecute = [this](TAction*) { aOpenInSeparateEditorExecute(); };
    addAction(aActivate);
    addAction(aOpenInSeparateEditor);
    aExportMetadata->setVisible(false);

    tlObjects->OnCustomDrawCell = [this](TcxTreeList*, QPainter* painter, TcxTreeListCustomDrawInfo& info) {
        CustomDraw(info);
        // Group rows have no values beyond their caption: only the background is painted.
        if (painter && info.Node && !info.Node->Parent() && info.Column != tlObjectsName) {
            painter->fillRect(info.Bounds, info.Background.isValid()
                                               ? info.Background
                                               : tlObjects->palette().color(
                                                     info.Selected ? QPalette::Highlight : QPalette::Base));
            info.Done = true;
        }
    };
}

TTriggersFrame::~TTriggersFrame() = default;

void TTriggersFrame::AfterConstruction()
{
    // Keeps the inherited set-up from running a second time.
    if (IsConstructed())
        return;
    TIFSubObjFrame::AfterConstruction();
}

bool TTriggersFrame::IsSwitchableShortcut(TAction* action) const
{
    return action == aActivate || TIFSubObjFrame::IsSwitchableShortcut(action);
}

void TTriggersFrame::BuildPopupMenu()
{
    TIFSubObjFrame::BuildPopupMenu();
    if (!aActivate)
        return;
    QMenu* menu = PopupMenu();
    QList<QAction*> items = menu->actions();
    QAction* last = items.isEmpty() ? nullptr : items.last();
    // The additions go above the last inherited entry, which stays at the bottom. In an empty menu
    // last is null, and Qt then appends instead.
    menu->insertSeparator(last);
    menu->insertAction(last, aActivate);
    menu->insertAction(last, aOpenInSeparateEditor);
}

void TTriggersFrame::SetDatabase(TMetaDatabase* database)
{
    TIFSubObjFrame::SetDatabase(database);
    if (frmTriggerDDL)
        frmTriggerDDL->SetDatabase(database);
}

// Never returns null: a missing table or view raises. GetItemsCollection and ParentIsSystem turn
// that into a plain answer, while FindItem and LoadItems let it through.
QObject* TTriggersFrame::FindParent() const
{
    QObject* parent = FindTableOrView(GetDatabase(), OwnerName());
    if (!parent)
        throw Exception(QStringLiteral("Unable to find parent object"));
    return parent;
}

// Swallows the lookup error so that state updates and drawing can ask for triggers while the owner
// cannot be found; callers must test for nullptr.
TMetaItemsCollection* TTriggersFrame::GetItemsCollection() const
{
    try {
        return TableOrViewTriggers(FindParent());
    } catch (const Exception&) {
        return nullptr;
    }
}

// An empty name stands for the focused trigger row. With a group row or nothing focused the result
// is nullptr, but a missing parent raises.
TMetaObject* TTriggersFrame::FindItem(const QString& name)
{
    QObject* parent = FindParent();
    TIFTriggers* triggers = TableOrViewTriggers(parent);
    if (!triggers)
        throw Exception(QStringLiteral("Unknown parent object (%1)")
                            .arg(QString::fromLatin1(parent->metaObject()->className())));
    TcxTreeListNode* node = tlObjects->FocusedNode();
    const QString wanted = !name.isEmpty() ? name : node && node->Parent() ? node->Texts(0) : QString();
    return wanted.isEmpty() ? nullptr : triggers->FindByName(wanted.toUtf8());
}

TIFTrigger* TTriggersFrame::FocusedTrigger() const
{
    TcxTreeListNode* node = tlObjects->FocusedNode();
    TIFTriggers* triggers = qobject_cast<TIFTriggers*>(GetItemsCollection());
    if (!node || !node->Parent() || !triggers)
        return nullptr;
    return triggers->FindByName(node->Texts(0).toUtf8());
}

bool TTriggersFrame::HasFocusedItem() const
{
    TcxTreeListNode* node = tlObjects->FocusedNode();
    return node && node->Parent() && !node->Texts(0).isEmpty();
}

// Relies on the group rows being the first-level rows in the order of Groups; an index outside the
// list gives nullptr.
TcxTreeListNode* TTriggersFrame::GroupNode(int index) const
{
    return index >= 0 && index < tlObjects->Count() ? tlObjects->Items(index) : nullptr;
}

int TTriggersFrame::GroupCountOf(int index) const
{
    TcxTreeListNode* group = GroupNode(index);
    return group ? group->Count() : 0;
}

// Expects an empty list, because GroupNode picks the groups by position. The six groups are added
// even when the owner has no triggers, which leaves a row to focus for each kind of new trigger.
void TTriggersFrame::LoadItems(bool refresh)
{
    for (const TGroup& group : Groups) {
        TcxTreeListNode* node = tlObjects->Add();
        node->SetTexts(0, Loc(group.Id, group.Caption));
        node->SetImageIndex(ImgTrigger);
        node->SetSelectedIndex(ImgTrigger);
    }
    QObject* parent = FindParent();
    TIFTriggers* triggers = TableOrViewTriggers(parent);
    if (!triggers)
        throw Exception(QStringLiteral("Unknown parent type %1")
                            .arg(QString::fromLatin1(parent->metaObject()->className())));
    if (refresh)
        triggers->Refresh();
    // Counts the whole collection, including system triggers that the loop below leaves out. The
    // next focus change sets the flag anew.
    FHasTriggers = triggers->Count() > 0;
    TIFDatabase* db = GetDatabase();
    const bool showSystem = db && (int(db->SystemObjectOptions()) & sooTriggers);
    // A name asked for through SelectName goes before the current one.
    const QString focusName = !SelectName.isEmpty() ? SelectName : FCurrentName;
    FNodeToFocus = nullptr;
    for (int i = 0; i < triggers->Count(); ++i) {
        TIFTrigger* trigger = triggers->GetItem(i);
        if (trigger->GetSystem() && !showSystem)
            continue;
        // A trigger gets one row for each of its events: one that fires before insert or update
        // appears under both "Before Insert" (group 0) and "Before Update" (group 2).
        for (int event : {teInsert, teUpdate, teDelete}) {
            if (!(trigger->GetEvents() & TriggerEventBit(event)))
                continue;
            const int group = int(EncodeTriggerType(trigger->GetBefore(), TriggerEventBit(event))) - 1;
            TcxTreeListNode* groupNode = GroupNode(group);
            if (!groupNode)
                break;
            TcxTreeListNode* node = groupNode->AddChild();
            node->SetTexts(0, QString::fromUtf8(trigger->GetName()));
            node->SetValues(tlObjectsActive->ItemIndex(), !trigger->GetInactive());
            node->SetValues(tlObjectsPosition->ItemIndex(), trigger->GetPosition());
            // Each run of line breaks becomes one space to keep the row on a single line:
            // "a\r\n\r\nb" reads "a b".
            node->SetTexts(tlObjectsComment->ItemIndex(), trigger->GetCommentText().trimmed().replace(
                                                             QRegularExpression(QStringLiteral("[\r\n]+")),
                                                             QStringLiteral(" ")));
            const int image = trigger->GetInactive() ? ImgTriggerInactive : ImgTrigger;
            node->SetImageIndex(image);
            node->SetSelectedIndex(image);
            // With several rows of the same name, the first one added takes the focus.
            if (!FNodeToFocus && node->Texts(0) == focusName)
                FNodeToFocus = node;
            groupNode->SetExpanded(true);
        }
    }
    UpdateDescriptionPane();
}

void TTriggersFrame::tlObjectsFocusedNodeChanged(TcxTreeListNode* previous, TcxTreeListNode* focused)
{
    TIFSubObjFrame::tlObjectsFocusedNodeChanged(previous, focused);
    TIFTrigger* trigger = FocusedTrigger();
    // From here on the flag means that a trigger row is focused, so moving to a group row hides
    // the pane. It must be set before UpdateDescriptionPane reads it.
    FHasTriggers = trigger != nullptr;
    if (trigger) {
        QString text;
        try {
            trigger->GetDefinitionText(text);
        } catch (const std::exception& e) {
            // A failure to build the DDL is shown in the pane in place of the text, so moving
            // through the list goes on.
            text = QString::fromUtf8(e.what());
        }
        frmTriggerDDL->SetText(text);
    } else {
        frmTriggerDDL->ClearText();
    }
    UpdateDescriptionPane();
    ShowFocusedItem();
}

void TTriggersFrame::UpdateDescriptionPane()
{
    if (KindHasDescriptions() && FHasTriggers) {
        paDesc->show();
        // A pane with no height would stay invisible after show(), so it gets the default height;
        // a height the user has set is kept.
        if (spDesc->sizes().value(1) == 0)
            SetDescriptionHeight(DescriptionHeight);
    } else {
        paDesc->hide();
    }
    // The column stays visible even while the pane is hidden.
    tlObjectsComment->SetVisible(true);
}

// If any of the option objects is missing, the answer is false and the modal dialogs are used.
bool TTriggersFrame::SeparateEditor() const
{
    TIBToolOptions* tools = AppIBToolOptions();
    TIBObjEditorsOptions* editors = tools ? tools->GetObjEditors() : nullptr;
    return editors && editors->GetTableEditor() && editors->GetTableEditor()->SeparateTriggerEditor;
}

// A parent that cannot be found counts as not being a system object.
bool TTriggersFrame::ParentIsSystem() const
{
    try {
        auto* item = qobject_cast<TMetaObject*>(FindParent());
        return item && IsSystemObjectName(QString::fromUtf8(item->GetName()));
    } catch (const Exception&) {
        return false;
    }
}

void TTriggersFrame::UpdateActions()
{
    TIFSubObjFrame::UpdateActions();
    if (!aActivate)
        return;
    TcxTreeListNode* node = tlObjects->FocusedNode();
    const bool triggerRow = node && node->Parent() && !node->Texts(0).isEmpty();
    aActivate->setEnabled(triggerRow);
    if (triggerRow) {
        // The caption names the change to come, from the same cell that aActivateExecute reads.
        const bool active = node->Values(tlObjectsActive->ItemIndex()).toBool();
        const QString caption = active ? Loc("sSetTriggerInactive", "Set Trigger Inactive")
                                       : Loc("sSetTriggerActive", "Set Trigger Active");
        aActivate->SetCaption(caption);
        aActivate->SetHint(caption);
        TIFTrigger* trigger = FocusedTrigger();
        // A trigger that is still new cannot be opened separately, nor can any when no creator is
        // registered for that editor.
        aOpenInSeparateEditor->setEnabled(trigger && !trigger->IsNew() &&
                                          HasFormCreator(creators::kEditTrigger));
    } else {
        aOpenInSeparateEditor->setEnabled(false);
    }
    TIFDatabase* db = GetDatabase();
    aNew->setEnabled(!ParentIsSystem() || (db && db->EditTrSystemTables));
    // Must follow the setting of aNew, since the other actions take their state from it.
    UpdateActionStates();
}

// The states form a chain: Edit needs a focused trigger and an enabled New, and Rename, Drop and
// Duplicate need Edit. On a system table closed to trigger editing all of them are therefore off.
void TTriggersFrame::UpdateActionStates()
{
    aEdit->setEnabled(HasFocusedItem() && aNew->isEnabled());
    aRename->setEnabled(aEdit->isEnabled());
    aDrop->setEnabled(aEdit->isEnabled());
    aDuplicate->setEnabled(aEdit->isEnabled() && HasFormCreator(creators::kDuplicateObjectOf));
}

void TTriggersFrame::aActivateExecute()
{
    TcxTreeListNode* node = tlObjects->FocusedNode();
    TIFTriggers* triggers = qobject_cast<TIFTriggers*>(GetItemsCollection());
    if (!node || !node->Parent() || !triggers)
        return;
    // The focused trigger's state decides for all: active ones become inactive.
    const bool inactive = node->Values(tlObjectsActive->ItemIndex()).toBool();
    // Group rows in the selection are skipped. One fixed value is set instead of toggling each
    // trigger, so a trigger selected under two groups is not switched back.
    for (TcxTreeListNode* selected : tlObjects->Selections())
        if (TIFTrigger* trigger = selected->Parent() ? triggers->FindByName(selected->Texts(0).toUtf8()) : nullptr)
            trigger->SetInactive(inactive);
    RefillChanged(node->Texts(0));
}

void TTriggersFrame::OpenSeparate(const QString& name)
{
    if (name.isEmpty())
        return;
    TObjectRequest request;
    request.Name = name;
    request.TableName = OwnerName();
    request.Database = Database();
    CallCreator(creators::kEditTrigger, request);
}

void TTriggersFrame::aOpenInSeparateEditorExecute()
{
    TcxTreeListNode* node = tlObjects->FocusedNode();
    if (node && node->Parent())
        OpenSeparate(node->Texts(0));
}

// The separate editor path returns at once without a refill; the modal path refills only when the
// dialog returns true.
void TTriggersFrame::EditItem()
{
    TcxTreeListNode* node = tlObjects->FocusedNode();
    if (!node || !node->Parent() || node->Texts(0).isEmpty())
        return;
    const QString name = node->Texts(0);
    if (SeparateEditor()) {
        OpenSeparate(name);
        return;
    }
    if (EditTriggerModal(name, GetDatabase(), OwnerName(), false))
        RefillChanged(name);
}

void TTriggersFrame::NewTriggerPreset(bool& before, TTriggerEvents& events) const
{
    before = false;
    events = 0;
    TcxTreeListNode* node = tlObjects->FocusedNode();
    if (!node)
        return;
    // A trigger row stands for its group. Under "After Update", index 3, 3 % 2 = 1 gives after and
    // 3 / 2 = 1 gives the update event, so the event constants must be numbered in the order of
    // the groups. Without a focused row the preset is after, with no events.
    const int group = node->Parent() ? node->Parent()->Index() : node->Index();
    before = group % 2 == 0;
    events = TriggerEventBit(group / 2);
}

void TTriggersFrame::NewItem()
{
    bool before = false;
    TTriggerEvents events = 0;
    NewTriggerPreset(before, events);
    if (SeparateEditor()) {
        TNewTriggerRequest request;
        request.TableName = OwnerName();
        request.HasEvents = true;
        request.Before = before;
        request.Events = events;
        request.Database = Database();
        CallCreator(creators::kNewTrigger, request);
        return;
    }
    // The dialog hands back the new trigger's name here for the refill.
    QString name;
    if (NewTriggerModal(before, events, GetDatabase(), false, name, OwnerName()))
        RefillChanged(name);
}

void TTriggersFrame::CustomDraw(TcxTreeListCustomDrawInfo& info)
{
    if (!info.Node)
        return;
    if (!info.Node->Parent()) {
        // Counts rows, so a trigger for two events adds one to each of its two groups. Empty
        // groups stay plain.
        const int count = info.Node->Count();
        if (count > 0 && info.Column == tlObjectsName) {
            info.Font.setBold(true);
            info.ExtraText = QStringLiteral("(%1)").arg(count);
            info.ExtraColor = QColor(Qt::blue);
        }
        return;
    }
    // Triggers that are still new stand out in bold.
    if (info.Column == tlObjectsName)
        if (TMetaObject* item = FindItemByNode(info.Node, info.Column))
            info.Font.setBold(item->IsNew());
}

} // namespace harlock
