/*
 * Lists the indices of one table as rows of a tree list and turns the user's commands on the
 * focused row into changes of the index model or work on the server. LoadItems writes the rows
 * from the model; in the other direction a row is tied to its index by name alone, which
 * FocusedIndex looks up again on each call. Creating and switching an index end in RefillChanged,
 * while the two recompute handlers leave the rows as they stand. UpdateActionStates decides what
 * is enabled, and UpdatePopupItems derives from that what the opening menu shows.
 */
#include "subeditors/IndicesFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/IFEditorHelpers.h"
#include "shell/ImagesDm.h"
#include "subeditors/IndexF.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QHeaderView>
#include <QMenu>

namespace harlock {

TIndicesFrame::TIndicesFrame(QWidget* parent) : TIFSubObjFrame(parent)
{
    setObjectName(QStringLiteral("IndicesFrame"));
    tlObjectsName->SetCaption(Loc("sIndexName", "Index Name"));
    tlObjectsName->SetWidth(150);
    // The check argument is true for the three columns that LoadItems fills with booleans through
    // SetValues; the others get their text through SetTexts.
    auto add = [this](const char* name, const QString& caption, int width, bool check) {
        return AddReadOnlyColumn(tlObjects, caption, QString::fromLatin1(name), width, check);
    };
    tlcObjectsIsExpressionIndex =
        add("tlcObjectsIsExpressionIndex", Loc("sIsExprIndex", "Is Expr Index"), 71, true);
    tlObjectsOnFields = add("tlObjectsOnFields", Loc("sOnFields", "On Field(s)"), 150, false);
    tlObjectsSorting = add("tlObjectsSorting", Loc("sSorting", "Sorting"), 150, false);
    tlObjectsUnique = add("tlObjectsUnique", Loc("sUnique", "Unique"), 70, true);
    tlObjectsActive = add("tlObjectsActive", Loc("sActive", "Active"), 70, true);
    tlObjectsStatistics = add("tlObjectsStatistics", Loc("sStatistics", "Statistics"), 0, false);
    tlObjectsComment->SetCaption(Loc("sDescription", "Description"));
    // The comment column comes from the base frame and is older than the columns added above, so
    // it can be moved to the end only once they are in place.
    PlaceCommentLast(tlObjects, tlObjectsComment);
    if (TdmImages* images = dmImages())
        tlObjects->SetImages(images->ImageList);

    TActionList* actions = FrameActions();
    aRecompute = actions->Add(QStringLiteral("aRecompute"), Loc("sRecomputeIndex", "Recompute Index"), scNone, 282);
    aRecomputeAll = actions->Add(QStringLiteral("aRecomputeAll"),
                                 Loc("sRecomputeAllIndices", "Recompute All Indices"), scNone, 283);
    aActivate = actions->Add(QStringLiteral("aActivate"), Loc("sSetIndexInactive", "Set Index Inactive"));
    aRecompute->OnExecute = [this](TAction*) { aRecomputeExecute(); };
    aRecomputeAll->OnExecute = [this](TAction*) { aRecomputeAllExecute(); };
    aActivate->OnExecute = [this](TAction*) { aActivateExecute(); };
    // Adding the actions to the frame widget itself lets Qt handle a shortcut assigned to them
    // while the popup menu is closed.
    for (TAction* action : {aRecompute, aRecomputeAll, aActivate})
        addAction(action);
}

TIndicesFrame::~TIndicesFrame() = default;

bool TIndicesFrame::IsSwitchableShortcut(TAction* action) const
{
    return action == aRecompute || action == aRecomputeAll || action == aActivate ||
           IsListShortcut(action);
}

void TIndicesFrame::SetupActions()
{
    // Items of this tab keep no order of their own.
    SetupOrderActions(false, false);
}

void TIndicesFrame::BuildPopupMenu()
{
    TIFSubObjFrame::BuildPopupMenu();
    // aActivate is the last of the three actions the constructor creates, so once it is set the
    // other two exist as well.
    if (!aActivate)
        return;
    QMenu* menu = PopupMenuWithoutExportSeparator();
    // Each insertion lands directly before aExportMetadata, so the entries end up in the order of
    // these calls: separator, recompute, separator, recompute all, activate, export.
    FRecomputeGroup = menu->insertSeparator(aExportMetadata);
    menu->insertAction(aExportMetadata, aRecompute);
    FRecomputeAllGroup = menu->insertSeparator(aExportMetadata);
    menu->insertAction(aExportMetadata, aRecomputeAll);
    menu->insertAction(aExportMetadata, aActivate);
    // The mark is kept on the menu object, so building the same menu again does not connect
    // UpdatePopupItems a second time.
    if (!menu->property("IndicesItems").toBool()) {
        menu->setProperty("IndicesItems", true);
        // After the base's own refresh of the actions.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdatePopupItems(); });
    }
}

void TIndicesFrame::UpdatePopupItems()
{
    const bool recompute = aRecompute->isEnabled();
    const bool all = aRecomputeAll->isEnabled();
    aRecompute->setVisible(recompute);
    if (FRecomputeGroup)
        FRecomputeGroup->setVisible(recompute);
    aRecomputeAll->setVisible(all);
    // The second separator stands in for the first when the single recompute is hidden. With both
    // actions enabled the first separator heads one group of both; with only "all" enabled the
    // first is hidden and the second takes its place; with neither, both are hidden.
    if (FRecomputeAllGroup)
        FRecomputeAllGroup->setVisible(all && !recompute);
    aActivate->setVisible(aActivate->isEnabled());
}

void TIndicesFrame::SetDatabase(TMetaDatabase* database)
{
    TIFSubObjFrame::SetDatabase(database);
    auto* db = qobject_cast<TIFDatabase*>(database);
    // The cast gives null for a missing database or one of another type, and the tab then falls
    // back to the plain layout without the expression column.
    const bool expressions = db && db->IsFirebird2OrLater();
    tlcObjectsIsExpressionIndex->SetVisible(expressions);
    tlObjectsOnFields->SetCaption(expressions ? Loc("sOnFieldsAndExprValue", "On Field(s)/Expression Value")
                                              : Loc("sOnFields", "On Field(s)"));
}

TMetaItemsCollection* TIndicesFrame::GetItemsCollection() const
{
    TIFDatabase* db = GetDatabase();
    // Without a table name there is nothing to look up; callers have to expect null here as well
    // as for a table that is not found.
    if (!db || OwnerName().isEmpty())
        return nullptr;
    TIFTable* table = db->FindTable(OwnerName().toUtf8(), false);
    return table ? table->GetIndices() : nullptr;
}

TMetaObject* TIndicesFrame::FindItem(const QString& name)
{
    return FindItemOf(
        name, [](TIFProject* project, const QByteArray& owner, const QByteArray& item) {
            return static_cast<TMetaObject*>(project->FindTableIndex(owner, item, false));
        });
}

TIFIndex* TIndicesFrame::FocusedIndex()
{
    // Null when no row is focused under a known name, because qobject_cast passes a null pointer
    // through. The row may also outlive its index, so callers test the result.
    return qobject_cast<TIFIndex*>(FindItem(GetFocusedName()));
}

// Adds one row per index and removes none. A missing table is an error here and throws, whereas
// GetItemsCollection answers the same case with null.
void TIndicesFrame::LoadItems(bool refresh)
{
    TIFDatabase* db = GetDatabase();
    TIFIndices* indices = db ? db->GetTableIndices(OwnerName().toUtf8(), false) : nullptr;
    if (!indices)
        throw Exception(QStringLiteral("Unable to find indicies for table"));
    if (refresh)
        indices->Refresh();
    // The options are a bit mask: system indices are listed when the sooIndices bit is set,
    // otherwise the loop passes over them.
    const bool showSystem = int(db->SystemObjectOptions()) & sooIndices;
    for (int32_t i = 0; i < indices->Count(); ++i) {
        TIFIndex* index = indices->GetItem(i);
        if (index->GetSystem() && !showSystem)
            continue;
        TcxTreeListNode* node = AddItemNode(index);
        node->SetValues(tlcObjectsIsExpressionIndex->ItemIndex(), index->IsExpressionIndex());
        // One column serves both sorts of index. An index on fields A and B shows "A,B"; an
        // expression index shows its expression through OneLine, so that a longer source still
        // fits the row.
        node->SetTexts(tlObjectsOnFields->ItemIndex(), index->IsExpressionIndex()
                                                           ? OneLine(index->ExpressionValue())
                                                           : index->FieldList().join(QLatin1Char(',')));
        node->SetTexts(tlObjectsSorting->ItemIndex(), index->GetSortOrderName());
        node->SetValues(tlObjectsUnique->ItemIndex(), index->IsUnique());
        node->SetValues(tlObjectsActive->ItemIndex(), !index->Inactive());
        // At most 15 significant digits and no trailing zeros, so a double holding
        // 0.30000000000000004 reads as 0.3.
        node->SetTexts(tlObjectsStatistics->ItemIndex(), QString::number(index->Statistics(), 'g', 15));
        node->SetTexts(tlObjectsComment->ItemIndex(), OneLine(index->GetCommentText()));
        const int image = index->Inactive() ? ImgInactive : ImgActive;
        // The same image is set for the normal and the selected state, otherwise the activity mark
        // could change when the row is selected.
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
    }
}

void TIndicesFrame::tlObjectsFocusedNodeChanged(TcxTreeListNode* previous, TcxTreeListNode* focused)
{
    TIFSubObjFrame::tlObjectsFocusedNodeChanged(previous, focused);
    ShowFocusedItem();
}

void TIndicesFrame::UpdateActions()
{
    TIFSubObjFrame::UpdateActions();
    if (!aActivate)
        return;
    TcxTreeListNode* node = tlObjects->FocusedNode();
    // The caption names the opposite of the row's present state. Without a focused row it stays at
    // "inactive", which does no harm to the meaning since UpdateActionStates disables the action
    // when no index is found.
    const bool active = !node || node->Values(tlObjectsActive->ItemIndex()).toBool();
    const QString caption = active ? Loc("sSetIndexInactive", "Set Index Inactive")
                                   : Loc("sSetIndexActive", "Set Index Active");
    aActivate->SetCaption(caption);
    aActivate->SetHint(caption);
}

void TIndicesFrame::UpdateActionStates()
{
    TIFSubObjFrame::UpdateActionStates();
    if (!aActivate)
        return;
    TIFIndex* index = FocusedIndex();
    aActivate->setEnabled(index != nullptr);
    // A new or renamed index carries a name in the model that the database may not have yet, so
    // recomputing by that name has to wait. The two handlers below repeat the test, because they
    // can be called without going through the action.
    aRecompute->setEnabled(index && !index->IsNew() && !index->IsRenamed());
    aRecomputeAll->setEnabled(tlObjects->Count() > 0);
}

void TIndicesFrame::NewItem()
{
    if (NewIndex(OwnerName(), GetDatabase(), false))
        RefillChanged();
}

void TIndicesFrame::EditItem()
{
    EditFocusedWith(
        [this](QString& name) { return EditIndex(OwnerName(), name, GetDatabase(), false); });
}

void TIndicesFrame::aRecomputeExecute()
{
    const QString name = GetFocusedName();
    TIFIndex* index = FocusedIndex();
    // The name is what counts: an index found in the model can rule the call out, but a name
    // without a model object still goes ahead.
    if (name.isEmpty() || (index && (index->IsNew() || index->IsRenamed())))
        return;
    try {
        RecomputeIndex(Database(), name);
    } catch (const std::exception& e) {
        ShowSubEditorDatabaseError(e, objectName());
    }
}

void TIndicesFrame::aRecomputeAllExecute()
{
    auto* indices = qobject_cast<TIFIndices*>(GetItemsCollection());
    if (!indices)
        throw Exception(QStringLiteral("Unable to find table indices"));
    // The names are taken from the model and not from the rows, so system indices left out of the
    // list are included. With indices A, B (new) and C (renamed), only A is passed on.
    QStringList names;
    for (int32_t i = 0; i < indices->Count(); ++i)
        if (TIFIndex* index = indices->GetItem(i); !index->IsNew() && !index->IsRenamed())
            names << QString::fromUtf8(index->GetName());
    if (names.isEmpty())
        return;
    try {
        RecomputeIndices(Database(), names);
    } catch (const std::exception& e) {
        ShowSubEditorDatabaseError(e, objectName());
    }
}

void TIndicesFrame::aActivateExecute()
{
    TIFIndex* index = FocusedIndex();
    if (!index)
        return;
    // This changes the model object only. The focused name is read as the argument of
    // RefillChanged, thus before the rows are rebuilt and the focus can move.
    index->SetInactive(!index->Inactive());
    RefillChanged(GetFocusedName());
}

} // namespace harlock
