// The data frame's commands: the action list and its enabling rules, the data
// and record-form menus, the toolbars docked in the bound bar manager, the
// views' own keys, the delete question, export and import, reopen, expand and
// collapse.
#include "dataview/grid/BaseDataFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/EnvOptions.h"
#include "settings/GridOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ClipboardCache.h"
#include "widgets/core/Controls.h"
#include "widgets/grid/GridNavigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Holds one handler slot per transfer kind for the whole program, so frames share them. The table
// is a local static and is built on first use, which lets a handler be registered before this
// unit's own globals are set up. It returns a reference because callers both read the slot and
// assign to it.
TDataTransferHandler& TransferHandler(TDataTransferKind kind)
{
    // The table size follows from dtImportData being the highest kind. A kind added after it would
    // be clamped onto the import slot and overwrite or run the import handler, so this constant
    // has to move with the enumeration.
    constexpr int kKinds = dtImportData + 1;
    static TDataTransferHandler handlers[kKinds];
    return handlers[std::clamp(int(kind), 0, kKinds - 1)];
}

// Joins modifier bits and a key code into one shortcut value, so Key(scCtrl, 'E') is scCtrl with
// 0x45 in the low bits. Keep key codes below 0x80: where char is signed, a higher one turns
// negative as an int and its sign bits would cover the modifiers.
constexpr TShortCut Key(int modifiers, char key)
{
    return TShortCut(modifiers | key);
}
// This is the same value as the character '-', so a shortcut made with vkInsert cannot be told
// apart from one made with '-'.
constexpr char vkInsert = 0x2D;

// Bit 2 of the data set's Tag marks it read-only and the other bits are ignored: a Tag of 3 gives
// 3 & 2 = 2, read-only, while a Tag of 1 gives 0, writable. A null data set counts as read-only,
// so callers may pass one without a test of their own.
bool ReadOnlyMarked(const TDataSet* ds)
{
    return !ds || (ds->Tag() & 2) != 0;
}

// A menu item whose caption follows the language: its key and built-in text.
void SetLocalizedCaption(TBarItem* item, const char* key, const char* text)
{
    // The key and the built-in text stay on the item as properties. Relocalize looks the caption
    // up again from them, and DataSubMenu uses LocText to find a submenu whatever language it is
    // shown in.
    item->setProperty("LocKey", QString::fromLatin1(key));
    item->setProperty("LocText", QString::fromUtf8(text));
    item->SetCaption(Loc(key, text));
}

// Renews a caption set through SetLocalizedCaption. A null item, or one without the LocKey
// property, is left as it is, so callers can pass items that were not built yet.
void Relocalize(TBarItem* item)
{
    if (item && item->property("LocKey").isValid())
        item->SetCaption(LocalizeString(item->property("LocKey").toString(), item->property("LocText").toString()));
}

// Receives the language changes of the program's language source.
class TFrameLanguageWatch : public TQCustomLocalizer {
public:
    using TQCustomLocalizer::TQCustomLocalizer;
    // Both overrides are empty because the frame does its work in the OnLanguageChanged handler
    // that WatchLanguage sets.
    void Localize() override {}
    void UpdateAllLanguages(QObject*) override {}
};

} // namespace

// An empty handler unregisters the kind: HasDataTransferHandler then answers false, and
// RequestExport and ImportData return without calling anything.
void SetDataTransferHandler(TDataTransferKind kind, TDataTransferHandler handler)
{
    TransferHandler(kind) = std::move(handler);
}

// Registers one handler for the three kinds. Each slot gets its own copy, so such a handler has to
// look at the request's Kind to know what was asked for.
void SetDataTransferHandler(TDataTransferHandler handler)
{
    for (TDataTransferKind kind : {dtExportData, dtExportScript, dtImportData})
        TransferHandler(kind) = handler;
}

bool HasDataTransferHandler(TDataTransferKind kind)
{
    return bool(TransferHandler(kind));
}

// ---------------------------------------------------------------- settings

void TBaseDataFrame::SettingsChanged()
{
    // Copies the program's options into this frame. It can run again whenever options change, and
    // it leaves the present values alone where the application settings or one of their sections
    // is absent.
    if (auto* app = GetAppSettings()) {
        if (TBaseGridOptions* grid = app->GetGrid()) {
            Settings.SaveGridView = grid->GetSaveGridView();
            Settings.CellSelect = grid->CellSelect;
            Settings.FVBigMemo = grid->FVBigMemo;
            Settings.FVMemoLines = grid->FVMemoLines;
            Settings.FormColMemoWordWrap = grid->FormColMemoWordWrap;
            Settings.FormColStringWordWrap = grid->FormColStringWordWrap;
            // The same option goes to two places, here for the frame and below as
            // SpinCtrlIncrement for the views, so a change to one assignment needs the other too.
            Settings.UseCtrlInc = grid->UseCtrlInc;
            FOptions->DontRestoreSorting = grid->DontRestoreSorting;
            ViewOptions.NullText = QString::fromUtf8(grid->NullText);
            ViewOptions.NullColor = ColorToQColor(grid->NullColor);
            ViewOptions.SpinIncrement = grid->GridColSpinInc;
            ViewOptions.SpinLargeIncrement = grid->GridColSpinLargeInc;
            ViewOptions.SpinCtrlIncrement = grid->UseCtrlInc;
        }
        // ConfirmDeleteRecords writes this setting back when the user ticks the check box, so the
        // value travels in both directions.
        if (TBaseConfirmations* c = app->GetConfirmations())
            Settings.ConfirmDeleting = c->DeletingRecords;
    }
    // The actions may not exist yet when settings arrive. CreateActions therefore calls this
    // method again as its last step, and the caption is set then.
    if (aCopySelected)
        aCopySelected->SetCaption(Settings.CellSelect ? tr("Copy &Selected Cells")
                                                      : tr("Copy &Selected Records"));
}

// ---------------------------------------------------------------- actions

void TBaseDataFrame::CreateActions()
{
    // Builds the actions through one local helper that fills the member slot, binds the shortcut
    // to this frame and wraps the work in error handling. The menus and bars later refer to these
    // same action objects, so this has to run before BuildDataMenu and FillDataBar.
    FActions = new TActionList(this, QStringLiteral("FrameActions"));
    FEditBlobText = Loc("sEditBLOB", "Edit BLOB...");
    FViewBlobText = Loc("sViewBLOB", "&View BLOB...");
    auto add = [this](TAction*& slot, const char* name, const QString& category,
                      const QString& caption, TShortCut shortCut, int image,
                      std::function<void()> work) {
        slot = FActions->Add(QString::fromLatin1(name), caption, shortCut, image);
        slot->SetCategory(category);
        // The shortcut fires only while the focus is in this frame or one of its children. Two
        // open frames can therefore both own Ctrl+E without a clash. Qt applies this context to
        // the widget the action was added to, which is why addAction follows.
        slot->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(slot);
        // The work runs inside this handler, so a failing command ends in a message instead of an
        // exception passing through the event loop. EAbort is caught first and dropped, which
        // makes it the silent way to cancel a command. Exceptions of other kinds than these two
        // still pass through.
        slot->OnExecute = [this, work = std::move(work)](TAction*) {
            try {
                work();
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                ShowError(e.Message());
            }
        };
    };
    const QString exportCat = QStringLiteral("Export/Import"),
                  valueCat = QStringLiteral("Set Field Value"), blobCat = QStringLiteral("Blob"),
                  filterCat = QStringLiteral("Filter"), clipCat = QStringLiteral("Copy/Paste"),
                  gridCat = QStringLiteral("Grid"), limitCat = QStringLiteral("Limit");
    add(aExportData, "aExportData", exportCat, tr("&Export Data..."), Key(scCtrl, 'E'), 51,
        [this] { ExportData(); });
    add(aExportAsInsert, "aExportAsInsert", exportCat, tr("Export as &SQL Script..."), scNone, 52,
        [this] { ExportAsInsert(); });
    add(aImportData, "aImportData", exportCat, tr("&Import Data..."), Key(scCtrl, 'I'), 78,
        [this] { ImportData(); });
    add(aSetToNull, "aSetToNull", valueCat, tr("Set to &NULL"), Key(scCtrl | scShift, '0'), -1,
        [this] { SetFocusedValue(vsNull); });
    add(aSetToEmptyString, "aSetToEmptyString", valueCat, tr("Set to Empty &String"), scNone, -1,
        [this] { SetFocusedValue(vsEmpty); });
    add(aSetToNow, "aSetToNow", valueCat, tr("Set to No&w"), scNone, -1,
        [this] { SetFocusedValue(vsNow); });
    add(aSetToGUID, "aSetToGUID", valueCat, tr("Set to New &GUID"), scNone, -1,
        [this] { SetFocusedValue(vsGuid); });
    // The action starts hidden. UpdateActions decides only whether it is enabled, so being shown
    // is a separate step.
    aSetToGUID->setVisible(false);
    // On the form page the grid's focused field is not the one the user is in. There the field is
    // looked up by the editor that contains the focus widget, and f is cleared first so that no
    // match means no field rather than the grid's.
    add(aEditBlob, "aEditBlob", blobCat, tr("Edit BLOB..."), Key(scCtrl, 'B'), 80, [this] {
        TField* f = FocusedField();
        if (ActivePage() == fpForm) {
            f = nullptr;
            for (auto it = FFormEditors.cbegin(); it != FFormEditors.cend(); ++it)
                if (it.value() && it.value()->isAncestorOf(QApplication::focusWidget()))
                    if (TDataSet* ds = FocusedDataSet())
                        f = ds->FindField(it.key());
        }
        if (f && CanEditField(f))
            RequestBlobView(f->FieldName());
    });
    // The host supplies the file dialog, called with true for saving and false for loading. A
    // missing hook and a cancelled dialog both give an empty name, and the command then does
    // nothing.
    add(aSaveBlob, "aSaveBlob", blobCat, tr("Save BLOB to File..."), scNone, -1, [this] {
        const QString name = OnBlobFileDialog ? OnBlobFileDialog(true) : QString();
        if (!name.isEmpty())
            SaveBlobToFile(name);
    });
    add(aLoadBlob, "aLoadBlob", blobCat, tr("Load BLOB from File..."), scNone, -1, [this] {
        const QString name = OnBlobFileDialog ? OnBlobFileDialog(false) : QString();
        if (!name.isEmpty())
            LoadBlobFromFile(name);
    });
    // One row per comparison. Only the first has a shortcut, and Op is the code that QuickFilter
    // receives.
    struct {
        TAction** Slot;
        const char* Name;
        const char* Caption;
        TShortCut Key;
        int Op;
    } filters[] = {
        {&aQFilterEquals, "aQFilterEquals", "= Value", Key(scCtrl, 'Q'), qfEqual},
        {&aQFilterNotEquals, "aQFilterNotEquals", "<> Value", scNone, qfNotEqual},
        {&aQFilterSmaller, "aQFilterSmaller", "< Value", scNone, qfLess},
        {&aQFilterGreater, "aQFilterGreater", "> Value", scNone, qfGreater},
        {&aQFilterSmallerEquals, "aQFilterSmallerEquals", "<= Value", scNone, qfLessEqual},
        {&aQFilterGreaterEquals, "aQFilterGreaterEquals", ">= Value", scNone, qfGreaterEqual},
    };
    for (const auto& f : filters) {
        // The operator is copied out of the row because the table is a local that is gone by the
        // time the action runs. Capturing f by reference would leave the action with a dangling
        // reference.
        const int op = f.Op;
        add(*f.Slot, f.Name, filterCat, tr(f.Caption), f.Key, -1, [this, op] {
            if (TGridView* v = FocusedView())
                QuickFilter(op, v->FocusedColumn());
        });
    }
    add(aDisableFilter, "aDisableFilter", filterCat, tr("Disable Filter"), scNone, -1, [this] {
        if (TGridView* v = FocusedView())
            v->Filter()->Clear();
    });
    // This is the one copy command behind the shortcut. On the form page it hands over to
    // aCopyFormView, which is created further down; that works because the member is read when the
    // command runs, not here.
    add(aCopy, "aCopy", clipCat, tr("Copy Cell"), Key(scCtrl, vkInsert), 30, [this] {
        if (ActivePage() == fpForm)
            aCopyFormView->Execute();
        else
            CopyCell(FocusedField());
    });
    add(aPaste, "aPaste", clipCat, tr("Paste Cell"), Key(scShift, vkInsert), 31, [this] {
        if (ActivePage() == fpForm)
            aPasteFormView->Execute();
        else
            PasteCell(FocusedField());
    });
    add(aCopyAll, "aCopyAll", clipCat, tr("Copy All &Records"), Key(scCtrl | scShift, 'C'), -1,
        [this] { CopyAllRecords(); });
    add(aCopySelected, "aCopySelected", clipCat, tr("Copy &Selected Records"), scNone, -1,
        [this] { CopyRecords(true); });
    add(aPasteRecs, "aPasteRecs", clipCat, tr("Paste Records"), Key(scCtrl | scShift, 'V'), -1,
        [this] { PasteRecords(); });
    // Finds the field whose form editor has the focus or contains the widget that has it. The
    // map's key is the field name, looked up in the focused view's data set. The result is null
    // without a data set or without a matching editor.
    auto formField = [this]() -> TField* {
        TDataSet* ds = FocusedDataSet();
        for (auto it = FFormEditors.cbegin(); ds && it != FFormEditors.cend(); ++it)
            if (it.value() && (it.value() == QApplication::focusWidget() ||
                               it.value()->isAncestorOf(QApplication::focusWidget())))
                return ds->FindField(it.key());
        return nullptr;
    };
    add(aCopyFormView, "aCopyFormView", clipCat, tr("Copy Cell"), scNone, -1,
        [this, formField] { CopyCell(formField()); });
    add(aPasteFormView, "aPasteFormView", clipCat, tr("Paste Cell"), scNone, -1,
        [this, formField] { PasteCell(formField()); });
    // Makes commands that queue an event to the frame instead of acting at once, so the menu click
    // or key press is finished before levels or tabs change. The argument is computed when the
    // command is triggered, not when the event arrives. Qt owns the posted event and deletes it.
    auto post = [this](int code, std::function<QVariant()> arg) {
        return [this, code, arg = std::move(arg)] {
            QCoreApplication::postEvent(this, new TDataFrameEvent(code, arg ? arg() : QVariant()));
        };
    };
    add(aAddLevel, "aAddLevel", gridCat, tr("&Add Grid Level..."), scNone, -1, post(6, {}));
    aAddLevel->SetHint(tr("Add Level"));
    add(aDeleteLevel, "aDeleteLevel", gridCat, tr("&Delete Grid Level"), scNone, -1,
        post(3, [this] {
            // The level is fixed at the moment of the click, so a focus change before the event is
            // handled does not alter which level it names. Without a focused view the event
            // carries a null level.
            TGridView* v = FocusedView();
            return QVariant::fromValue(v ? v->Level() : nullptr);
        }));
    aDeleteLevel->SetHint(tr("Delete Current Level"));
    add(aSummary, "aSummary", gridCat, tr("Column S&ummary..."), scNone, -1, post(5, {}));
    add(aBestFit, "aBestFit", gridCat, tr("Fit Columns &Widths"), Key(scCtrl | scAlt, 'W'), -1,
        [this] {
            if (TGridView* v = FocusedView(); v && v->Kind() == gvkTable)
                v->BestFit();
        });
    add(aProperties, "aProperties", gridCat, tr("&Properties..."), scNone, 59, [this] {
        // Without a host of its own the environment options open at their grid page.
        if (OnProperties)
            OnProperties();
        else if (IServerKind* kind = GetServerKind(); kind && kind->HasOptionsDialog())
            kind->ShowOptionsDialog(GridOptionsPageKind);
    });
    add(aExpandAll, "aExpandAll", gridCat, tr("E&xpand All"), scNone, -1,
        [this] { ExpandAll(true); });
    add(aCollapseAll, "aCollapseAll", gridCat, tr("C&ollapse All"), scNone, -1,
        [this] { ExpandAll(false); });
    // The event's value gives the direction: 1 for the next tab and 0 for the previous one.
    add(aNextTab, "aNextTab", gridCat, tr("Next Tab"), Key(scCtrl | scAlt, 'N'), 133,
        post(7, [] { return QVariant(1); }));
    aNextTab->SetHint(tr("Next Tab"));
    add(aPrevTab, "aPrevTab", gridCat, tr("Previous Tab"), Key(scCtrl | scAlt, 'P'), 132,
        post(7, [] { return QVariant(0); }));
    aPrevTab->SetHint(tr("Previous Tab"));
    add(aShowFKDetails, "aShowFKDetails", gridCat, tr("Show Linked Details"), scNone, -1,
        [this] { SetShowFKDetails(aShowFKDetails->isChecked()); });
    aShowFKDetails->setCheckable(true);
    aShowFKDetails->SetAutoCheck(true);
    aShowFKDetails->SetHint(tr("Show Linked Table Details"));
    // The four paging actions have no caption, only an image and a hint.
    add(aLimitFirst, "aLimitFirst", limitCat, QString(), scNone, 40, [this] { LimitFirst(); });
    add(aLimitPrev, "aLimitPrev", limitCat, QString(), scNone, 39, [this] { LimitPrev(); });
    add(aLimitNext, "aLimitNext", limitCat, QString(), scNone, 37, [this] { LimitNext(); });
    add(aLimitLast, "aLimitLast", limitCat, QString(), scNone, 38, [this] { LimitLast(); });
    aLimitFirst->SetHint(tr("First Page"));
    aLimitPrev->SetHint(tr("Previous Page"));
    aLimitNext->SetHint(tr("Next Page"));
    aLimitLast->SetHint(tr("Last Page"));
    add(aReopenData, "aReopenData", QString(), tr("Reopen Data"), scNone, -1,
        [this] { ReopenMainData(); });
    aReopenData->setVisible(false);
    add(aClearSorting, "aClearSorting", QString(), tr("Clear Sorting"), scNone, -1, [this] {
        if (TGridView* v = FocusedView())
            v->ClearSorting();
    });
    // A request to update a single action refreshes the whole set, because the enabling rules
    // share most of their inputs. Setting handled tells the list that nothing more is to be done
    // for that action.
    FActions->OnUpdate = [this](QAction*, bool& handled) {
        UpdateActions();
        handled = true;
    };
    SettingsChanged();
}

TDataSet* TBaseDataFrame::FocusedDataSet() const
{
    TGridView* v = FocusedView();
    return v ? v->DataSet() : nullptr;
}

bool TBaseDataFrame::CanTransfer(TDataTransferKind kind) const
{
    return HasDataTransferHandler(kind);
}

// Says whether the value goes to the BLOB page: true BLOBs and the two binary types ftBytes and
// ftVarBytes. It does not look at write permission, so a read-only value passes too and can be
// viewed.
bool TBaseDataFrame::CanEditField(const TField* field) const
{
    // An array column shows as bytes; its popup edits it, not the BLOB page.
    return field && !field->IsArray() &&
           (field->IsBlob() || field->DataType() == ftVarBytes || field->DataType() == ftBytes);
}

// Works out the enabled state of the frame's actions from one snapshot of the data set, the view,
// the field and the selection. It runs from the action list's update, before the data menu opens
// and after a language change, so it should stay cheap and free of side effects on the data.
void TBaseDataFrame::UpdateActions()
{
    // While a data set is being opened the rows and fields are in flux, so the states from the
    // last run are kept until a later call.
    if (!FActions || (FGrid->Loading() && FOpening) || FOpening)
        return;
    TDataSet* main = GetDataSet();
    const bool active = main && main->Active() && main->FieldCount() > 0;
    TGridView* view = FGrid->FocusedView();
    // With no focused view the root view stands in, so commands on the main data stay usable. The
    // quick filter rule further down deliberately asks the grid again without this fallback.
    if (!view)
        view = RootView();
    TField* field = FocusedField();
    TDataSet* ds = view ? view->DataSet() : nullptr;
    const bool dsWritable = ds && !ReadOnlyMarked(ds);
    const bool fieldWritable = field && field->DataSet() && !ReadOnlyMarked(field->DataSet());
    const bool hasRows = view && view->RecordCount() > 0;
    const bool focusedRecord = view && view->FocusedRecordIndex() >= 0;
    // The grid's root level holds no view of its own here: a top-level view sits on a level whose
    // parent is the root level. Views deeper than that are details.
    const bool topLevel = view && view->Level()->ParentLevel() == FGrid->RootLevel();
    // The null test needs the value of the focused record, so it is made under a read scope for
    // that record index. The conditions before the lambda guarantee rows and a valid index, and
    // without them the value counts as not null.
    const bool fieldNull = field && hasRows && focusedRecord && [&] {
        TDataSet::TReadScope scope(*ds, view->FocusedRecordIndex());
        return field->IsNull();
    }();

    aExportData->setEnabled(active && CanExport());
    aExportAsInsert->setEnabled(active && CanExportScript());
    aImportData->setEnabled(active && dsWritable && CanImport());

    aCopyAll->setEnabled(active && hasRows);
    aCopySelected->setEnabled(active && view && view->SelectedRecordCount() > 0);
    aCopy->setEnabled(active && field && focusedRecord && !fieldNull);

    // The common ground of the value setters: an open data set, a writable field and a focused
    // row. Each action then adds its own test of the field's type. Set to NULL also drops out when
    // the value is null already.
    const bool setters = active && field && fieldWritable && hasRows && focusedRecord;
    aSetToNull->setEnabled(setters && !fieldNull && CanSetNull(field));
    aSetToEmptyString->setEnabled(setters && IsStringField(field));
    aSetToNow->setEnabled(setters && IsDateTimeField(field));
    aSetToGUID->setEnabled(setters && IsGuidType(field));

    const bool blob = active && field && hasRows && focusedRecord && CanEditField(field);
    aEditBlob->setEnabled(blob);
    // The same command serves editing and viewing, and only its caption tells the user which one
    // it will be.
    aEditBlob->SetCaption(dsWritable ? FEditBlobText : FViewBlobText);
    // Loading is narrower than saving. A ftVarBytes column can be saved to a file, but loading
    // asks for a real BLOB field and a writable data set.
    aLoadBlob->setEnabled(blob && dsWritable && field->IsBlob());
    aSaveBlob->setEnabled(blob);

    // The check mark counts only while the action is visible. Linked details and hand-made levels
    // exclude each other, so an active link turns off both level commands.
    const bool fkOn = aShowFKDetails->isVisible() && aShowFKDetails->isChecked();
    TGridView* root = RootView();
    aAddLevel->setEnabled(!(root && root->Kind() == gvkCard) && !fkOn);
    aDeleteLevel->setEnabled(view && !topLevel && !fkOn);

    const bool table = view && view->Kind() == gvkTable;
    aBestFit->setEnabled(table);
    aSummary->setEnabled(table);
    TGridColumn* column = view ? view->FocusedColumn() : nullptr;
    FFindEdit->setEnabled(column && column->AllowFiltering());
    // The toolbar's find box is a second control beside FFindEdit, so its enabled state and
    // tooltip are copied over on each update.
    if (FFindItem) {
        FFindItem->Edit()->setEnabled(FFindEdit->isEnabled());
        FFindItem->Edit()->setToolTip(FFindEdit->toolTip());
    }
    aDisableFilter->setEnabled(view && view->Filter() && !view->Filter()->IsEmpty());
    aClearSorting->setEnabled(view != nullptr);

    auto* tv = qobject_cast<TGridTableView*>(view);
    // Expanding needs a table view with something to open: grouped columns, or child levels while
    // LoadAllHolds is true.
    const bool expandable =
        tv && (!tv->GroupedColumns().empty() || (view->Level()->Count() > 0 && LoadAllHolds()));
    aExpandAll->setEnabled(expandable);
    aCollapseAll->setEnabled(expandable);

    // This is only a rough rule. UpdateMenuStates replaces it with an exact one just before the
    // data menu is shown.
    aPaste->setEnabled(ActivePage() != fpForm);
    // Without the host's hook and the options dialog there is nothing to open.
    IServerKind* kind = GetServerKind();
    aProperties->setEnabled(OnProperties || (kind && kind->HasOptionsDialog()));

    TGridLevel* level = view ? view->Level() : nullptr;
    TGridLevel* parent = level ? level->ParentLevel() : nullptr;
    // Index counts from 0 among the parent's levels. With three tabs the last has index 2, and 2 +
    // 1 < 3 fails, so Next Tab is off there; the first has index 0, so Previous Tab is off.
    aNextTab->setEnabled(level && parent && level->Index() + 1 < parent->Count());
    aPrevTab->setEnabled(level && level->Index() > 0);

    TGridView* activeView = FGrid->FocusedView();
    // A quick filter takes its value from one cell, so two or more selected records turn it off.
    // None or one selected record is accepted.
    const bool oneSelected = activeView && activeView->SelectedRecordCount() <= 1;
    const bool qf = CanQuickFilter() && oneSelected;
    for (TAction* a : {aQFilterEquals, aQFilterNotEquals, aQFilterSmaller, aQFilterGreater,
                       aQFilterSmallerEquals, aQFilterGreaterEquals})
        a->setEnabled(qf);
    // The grid mode belongs to the main data, so the submenu is disabled in detail views.
    if (TBarSubItem* mode = DataSubMenu(tr("Grid &Mode")))
        mode->SetEnabled(topLevel || !view);

    aLimitFirst->setEnabled(CanLimitFirst());
    aLimitPrev->setEnabled(CanLimitFirst());
    aLimitNext->setEnabled(CanLimitNext());
    aLimitLast->setEnabled(CanLimitNext());
    // A count the user is still typing is not overwritten while the box has the focus. The signals
    // are blocked because setting the value would otherwise look like user input and run
    // TakeTypedLimit.
    if (FLimitEdit && !FLimitEdit->Spin()->hasFocus() && FLimitEdit->Value() != FLimit) {
        const QSignalBlocker block(FLimitEdit->Spin());
        FLimitEdit->SetValue(FLimit);
    }
}

// Adds the states that are needed only when the data menu opens: the grid mode mark and what the
// clipboard can offer. It sets aPaste after UpdateActions has set it, so it has to be called
// second, as DataMenuPopup does.
void TBaseDataFrame::UpdateMenuStates()
{
    const TGridMode mode = StoredGridMode();
    // FModeItems is indexed by the numeric value of TGridMode, so the menu's order and the
    // enumeration's order must stay the same.
    for (int i = 0; i < 3; ++i)
        FModeItems[i]->SetDown(int(mode) == i);
    TClipboardCache* clip = TClipboardCache::Instance();
    // An empty text does not count as content, but BLOB data does even when there is no text.
    const bool usable = (clip->HasText() && !clip->Text().isEmpty()) || clip->HasBlobData();
    aPasteRecs->setEnabled(usable && GetDataSet() && !ReadOnlyMarked(GetDataSet()));
    TGridView* view = FocusedView();
    TDataSet* ds = view ? view->DataSet() : nullptr;
    // Pasting a cell asks about the focused view's data set, while pasting records above asks
    // about the frame's main one. In a detail view the two can give different answers.
    aPaste->setEnabled(usable && ds && ds->Active() && !ReadOnlyMarked(ds) && FocusedField() &&
                       view->FocusedRecordIndex() >= 0);
}

// ---------------------------------------------------------------- menus

TBarSubItem* TBaseDataFrame::DataSubMenu(const QString& caption) const
{
    // By the caption shown or the built-in one, whatever the language.
    for (TBarSubItem* s : FSubMenus)
        if (s->Caption() == caption || s->property("LocText").toString() == caption)
            return s;
    // No match gives null, so callers have to test the result, as UpdateActions does for the grid
    // mode menu.
    return nullptr;
}

// Passes both menus to the server kind for styling. Menus that do not exist yet are skipped, so a
// call made before BuildDataMenu has created them would style nothing.
void TBaseDataFrame::StyleMenus()
{
    if (IServerKind* kind = GetServerKind())
        for (TBarPopupMenu* menu : {FDataMenu, FFormMenu})
            if (menu)
                kind->ApplyControlStyle(menu, FDatabase, false);
}

void TBaseDataFrame::WatchLanguage()
{
    auto* watch = new TFrameLanguageWatch(this);
    watch->setObjectName(QStringLiteral("LanguageWatch"));
    // The texts were taken in the active language already; binding to the source then must
    // not run the handler, which asks the descendant (not made yet) for its data.
    watch->SetSource(GlobalLanguageSource());
    watch->OnLanguageChanged = [this](QObject*) { LocalizerLanguageChanged(); };
}

TGridNavigator* TBaseDataFrame::BarNavigator() const
{
    return FBarNavigator;
}

// Each hint's key is a fixed prefix plus the button name, for example sDB_NavigatorHint_First for
// nbFirst. The navigator's built-in hint is the fallback text. The method serves the frame's
// navigator, the one on the bar and those of the views.
void TBaseDataFrame::LocalizeNavigatorHints(TGridNavigator& navigator)
{
    static const std::pair<int, const char*> keys[] = {
        {nbFirst, "First"},   {nbPriorPage, "PriorPage"}, {nbPrior, "Prior"},
        {nbNext, "Next"},     {nbNextPage, "NextPage"},   {nbLast, "Last"},
        {nbInsert, "Insert"}, {nbDelete, "Delete"},       {nbEdit, "Edit"},
        {nbPost, "Post"},     {nbCancel, "Cancel"},       {nbRefresh, "Refresh"},
        {nbSaveBookmark, "SaveBookmark"}, {nbGotoBookmark, "GotoBookmark"}, {nbFilter, "Filter"}};
    for (const auto& [button, name] : keys)
        navigator.SetHint(button, LocalizeString(QStringLiteral("sDB_NavigatorHint_") + QLatin1String(name),
                                                 TGridNavigator::DefaultHint(button)));
}

// Takes the stored texts again in the new language. Controls that exist only while a bar manager
// is bound are tested for null first.
void TBaseDataFrame::LocalizerLanguageChanged()
{
    // These two texts reach the screen through UpdateActions, which puts one of them on aEditBlob.
    // They therefore have to be renewed before the call at the end.
    FEditBlobText = Loc("sEditBLOB", "Edit BLOB...");
    FViewBlobText = Loc("sViewBLOB", "&View BLOB...");
    const QString find = Loc("sFind", "Find:");
    FFindLabel->setText(find);
    if (FFindItem)
        FFindItem->SetCaption(find);
    for (TBarSubItem* s : FSubMenus)
        Relocalize(s);
    Relocalize(FTableViewItem);
    Relocalize(FCardViewItem);
    Relocalize(FModeItems[gmLoadAllRows]);
    Relocalize(FModeItems[gmLoadVisibleRows]);
    FModeItems[gmDefault]->SetCaption(Loc("sDefault", "Default"));
    if (FLimitEdit)
        FLimitEdit->SetHint(Loc("sLimitCount", "Record Limit"));
    // The frame's toolbars keep being found by their captions.
    if (FDataBar)
        FDataBar->SetCaption(Loc("sDataBar", "Data"));
    if (FLimitBar)
        FLimitBar->SetCaption(Loc("sLimitBar", "Limit"));
    LocalizePrintPreview();
    LocalizeNavigatorHints(*FNavigator);
    if (FBarNavigator)
        LocalizeNavigatorHints(*FBarNavigator);
    // Views can carry navigators of their own, which need the same hints.
    for (TGridView* view : FGrid->Views())
        if (view->Navigator())
            LocalizeNavigatorHints(*view->Navigator());
    UpdateActions();
    UpdateStatus();
}

void TBaseDataFrame::BuildDataMenu()
{
    // The menus get a bar manager of the frame's own, separate from the bound FBarManager. They
    // keep working when no manager is bound and when one is taken away.
    FMenuManager = new TBarManager(this, QStringLiteral("FrameMenus"));
    FDataMenu = new TBarPopupMenu(FMenuManager, QStringLiteral("pmData"));
    FDataMenu->setObjectName(QStringLiteral("pmData"));
    TBarItemLinks& links = FDataMenu->ItemLinks();
    auto button = [this](TAction* action) {
        auto* b = FMenuManager->AddItem<TBarButton>(QString());
        b->SetAction(action);
        return b;
    };
    // Builds a submenu from a list of actions and records it in FSubMenus. Only submenus in that
    // list are found by DataSubMenu and get a new caption on a language change, so those built by
    // hand further down are pushed there too.
    auto sub = [this](const char* key, const char* caption, std::initializer_list<TAction*> actions) {
        auto* s = FMenuManager->AddItem<TBarSubItem>(QString());
        SetLocalizedCaption(s, key, caption);
        for (TAction* a : actions) {
            auto* b = FMenuManager->AddItem<TBarButton>(QString());
            b->SetAction(a);
            s->ItemLinks().Add(b);
        }
        FSubMenus.push_back(s);
        return s;
    };
    links.BeginUpdate();
    links.Add(button(aCopy));
    links.Add(button(aPaste));
    links.Add(button(aCopyAll));
    links.Add(button(aCopySelected));
    links.Add(button(aPasteRecs));
    // The second argument of Add starts a new group, which is where the menu shows a separator.
    links.Add(sub("sDataManipulation", "&Data Manipulation", {aExportData, aExportAsInsert, aImportData}), true);
    links.Add(
        sub("sQuickFilter", "Quick &Filter", {aQFilterEquals, aQFilterNotEquals, aQFilterSmaller,
                                  aQFilterGreater, aQFilterSmallerEquals, aQFilterGreaterEquals}),
        true);
    links.Add(button(aDisableFilter));
    links.Add(button(aClearSorting));
    links.Add(sub("sSetValue", "Set &Value", {aSetToNull, aSetToEmptyString, aSetToNow, aSetToGUID}), true);
    links.Add(button(aEditBlob), true);
    links.Add(button(aSaveBlob));
    links.Add(button(aReopenData), true);
    links.Add(button(aExpandAll), true);
    links.Add(button(aCollapseAll));
    links.Add(button(aNextTab));
    links.Add(button(aPrevTab));
    auto* fk = button(aShowFKDetails);
    fk->SetButtonStyle(TBarButton::bsChecked);
    // The link is added in either case and merely hidden when the frame has no linked details, so
    // the menu keeps the same items in the same order.
    links.Add(fk, true).Visible = ShowsLinkedDetailsItem();
    TBarSubItem* levels = sub("sGridLevels", "Grid &Levels", {aAddLevel, aDeleteLevel});
    // Makes one of the two view kind items. They share group index 1, so one is down at a time.
    // Both post the same event 2 with an empty value, which means the event itself does not say
    // which item was clicked.
    auto kindItem = [this, levels](const char* key, const char* caption, int tag, bool beginGroup) {
        auto* b = FMenuManager->AddItem<TBarButton>(QString());
        SetLocalizedCaption(b, key, caption);
        b->SetButtonStyle(TBarButton::bsChecked);
        b->SetGroupIndex(1);
        b->SetTag(tag);
        b->OnClick = [this](TBarItem*) {
            QCoreApplication::postEvent(this, new TDataFrameEvent(2, QVariant()));
        };
        levels->ItemLinks().Add(b, beginGroup);
        return b;
    };
    FTableViewItem = kindItem("sTableView", "&Table View", 0, true);
    FCardViewItem = kindItem("sCardView", "&Card View", 1, false);
    FTableViewItem->SetDown(true);
    // When the linked details item is hidden, the separator in front of it goes as well, so this
    // submenu starts the group in its place.
    links.Add(levels, !ShowsLinkedDetailsItem());
    links.Add(button(aSummary), true);
    // The columns submenu is left empty here. DataMenuPopup fills it before each showing, because
    // columns and their visibility change with the focused view.
    FColumnsMenu = FMenuManager->AddItem<TBarSubItem>(QString());
    SetLocalizedCaption(FColumnsMenu, "sVisibleColumns", "Visible &Columns");
    FSubMenus.push_back(FColumnsMenu);
    links.Add(FColumnsMenu);
    links.Add(button(aBestFit));
    auto* modes = FMenuManager->AddItem<TBarSubItem>(QString());
    SetLocalizedCaption(modes, "sGridMode", "Grid &Mode");
    FSubMenus.push_back(modes);
    const std::pair<const char*, const char*> modeCaptions[3] = {
        {"sLoadAllRows", "Load &All Rows"}, {"sLoadVisibleRows", "Load &Visible Rows"}, {"sDefaultA", "&Default"}};
    // The loop index serves as the item's tag, as its place in FModeItems and as the value of the
    // posted event 4. The captions above have to follow the order of TGridMode for the three to
    // agree.
    for (int i = 0; i < 3; ++i) {
        auto* b = FMenuManager->AddItem<TBarButton>(QString());
        SetLocalizedCaption(b, modeCaptions[i].first, modeCaptions[i].second);
        b->SetButtonStyle(TBarButton::bsChecked);
        b->SetGroupIndex(2);
        b->SetTag(i);
        b->OnClick = [this, i](TBarItem*) {
            QCoreApplication::postEvent(this, new TDataFrameEvent(4, QVariant(i)));
        };
        modes->ItemLinks().Add(b);
        FModeItems[i] = b;
    }
    FModeItems[0]->SetDown(true);
    links.Add(modes);
    links.Add(button(aProperties));
    links.EndUpdate();
    // The states are brought up to date at the last moment. When DataMenuPopup returns false, the
    // menu is not opened.
    FDataMenu->OnPopup = [this](TBarPopupMenu*, bool& abort) { abort = !DataMenuPopup(); };

    FFormMenu = new TBarPopupMenu(FMenuManager, QStringLiteral("pmFormView"));
    FFormMenu->setObjectName(QStringLiteral("pmFormView"));
    FFormMenu->ItemLinks().Add(button(aCopyFormView));
    FFormMenu->ItemLinks().Add(button(aPasteFormView));

    // Both menus have to exist by now, because StyleMenus passes over a null one.
    StyleMenus();
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FDataMenu->Popup(FGrid->mapToGlobal(pos)); });
}

// Prepares the data menu for the focused view and says whether it may open. Without views there is
// nothing to act on, so the answer is false.
bool TBaseDataFrame::DataMenuPopup()
{
    if (FGrid->Views().empty())
        return false;
    UpdateActions();
    TGridView* view = FGrid->FocusedView();
    // A card view can be switched to a table at any time. A table can become a card view only
    // while its level has no child levels, so with details below it both items are disabled.
    const bool kindEnabled = view && (view->Kind() == gvkCard || view->Level()->Count() == 0);
    FTableViewItem->SetEnabled(kindEnabled);
    FCardViewItem->SetEnabled(kindEnabled);
    if (!view || view->Kind() == gvkTable)
        FTableViewItem->SetDown(true);
    else
        FCardViewItem->SetDown(true);
    UpdateMenuStates();

    TBarItemLinks& links = FColumnsMenu->ItemLinks();
    links.BeginUpdate();
    // The old column items go from the end, because deleting a link shifts the ones after it. The
    // item is read before its link is deleted and is then deleted from the manager as well;
    // otherwise each opening of the menu would leave another set of items behind.
    for (int i = links.Count() - 1; i >= 0; --i) {
        TBarItem* item = links[i].Item;
        links.Delete(i);
        if (item)
            FMenuManager->DeleteItem(item);
    }
    if (view) {
        // The visible columns are counted first so that the last one cannot be hidden. With one of
        // four columns visible, that item is disabled and the three hidden ones can still be
        // clicked.
        int visible = 0;
        for (TGridColumn* c : view->Columns())
            visible += c->Visible() ? 1 : 0;
        for (TGridColumn* c : view->Columns()) {
            auto* b = FMenuManager->AddItem<TBarButton>(QString());
            b->SetCaption(c->Caption());
            b->SetButtonStyle(TBarButton::bsChecked);
            b->SetDown(c->Visible());
            b->SetEnabled(!(visible == 1 && c->Visible()));
            // The menu item stays until the next opening and can outlive its column. The guarded
            // pointer becomes null when the column is deleted, and the click then does nothing.
            QPointer<TGridColumn> column(c);
            b->OnClick = [column](TBarItem* sender) {
                if (column)
                    column->SetVisible(static_cast<TBarButton*>(sender)->Down());
            };
            links.Add(b);
        }
    }
    links.EndUpdate();
    FColumnsMenu->Rebuild();
    return true;
}

// The base answer is no: the item stays hidden in the data menu and FillDataBar leaves its button
// off the bar.
bool TBaseDataFrame::ShowsLinkedDetailsItem() const
{
    return false;
}

// ---------------------------------------------------------------- toolbars

bool TBaseDataFrame::IsOwnBarItem(const TBar* bar) const
{
    // Own bars are recognised by identity and only within the bound manager. AttachBars relies on
    // this to keep them in the frame's dock while leaving the manager's other bars free.
    return bar && FBarManager && bar->Manager() == FBarManager &&
           (bar == FDataBar || bar == FLimitBar || bar == FPrintBar || bar == FBlobBar || bar == FTextEditBar ||
            bar == FRichEditBar);
}

// Finds the bar with this caption in the frame's dock or makes one, and returns the matching item
// category through the reference. The bar comes back hidden, so the caller has to show it. Without
// a bound manager the result is null and category is left untouched.
TBar* TBaseDataFrame::GetOrCreateBar(const QString& caption, int& category, int row, int left)
{
    if (!FBarManager)
        return nullptr;
    FBarManager->BeginUpdate();
    category = FBarManager->IndexOfCategory(caption);
    if (category < 0)
        category = FBarManager->AddCategory(caption);
    TBar* bar = nullptr;
    // The caption alone is not enough, since other frames can have a bar of the same name in the
    // same manager. The dock tells them apart.
    for (TBar* b : FBarManager->Bars())
        if (b->Caption() == caption && b->DockControl() == FDataDock)
            bar = b;
    if (!bar)
        bar = FBarManager->AddBar(objectName() + caption.simplified().remove(QLatin1Char(' ')),
                                  caption, FDataDock, row < 0 ? 0 : row, left);
    bar->SetCaption(caption);
    bar->SetBarVisible(false);
    bar->setProperty("AllowCustomizing", true);
    bar->setProperty("AllowClose", false);
    // A negative row asks for a row below the existing ones: if the highest row in the dock is 1,
    // the bar goes to row 2.
    if (row < 0) {
        int last = -1;
        for (TBar* b : FDataDock->Bars())
            last = std::max(last, b->Row());
        row = last + 1;
    }
    FBarManager->DockBar(bar, FDataDock, row, left);
    FBarManager->EndUpdate();
    return bar;
}

// Fills the data bar. It needs a bound manager, because GetOrCreateBar returns null without one
// and the bar is used right away; BuildDataBars is reached only after that test. Items are made
// once and kept, so repeated calls are fine.
void TBaseDataFrame::FillDataBar()
{
    int category = 0;
    FDataBar = GetOrCreateBar(Loc("sDataBar", "Data"), category, 0, 0);
    // The bar items show controls of their own, kept in step with the frame's
    // (a bar may be freed with its manager at any time).
    if (!FNavigatorItem) {
        FNavigatorItem = FBarManager->AddItem<TBarControlContainerItem>(
            objectName() + QStringLiteral("NavigatorItem"), category);
        FNavigatorItem->SetCaption(tr("Navigator"));
        auto* navigator = new TGridNavigator(nullptr, QStringLiteral("BarNavigator"));
        LocalizeNavigatorHints(*navigator);
        navigator->SetDataSet(FNavigator->DataSet());
        navigator->OnButtonClick = FNavigator->OnButtonClick;
        FNavigatorItem->SetHostedControl(navigator);
        FNavigatorItem->SetWidth(navigator->sizeHint().width());
        FBarNavigator = navigator;
    }
    if (!FFindItem) {
        FFindItem =
            FBarManager->AddItem<TBarEdit>(objectName() + QStringLiteral("FindItem"), category);
        FFindItem->SetCaption(Loc("sFind", "Find:"));
        FFindItem->SetShowCaption(true);
        FFindItem->SetWidth(FFindWidth);
        QLineEdit* edit = FFindItem->Edit();
        // The present search text is copied before the signals are connected, so taking it over
        // does not count as typing.
        edit->setText(FFindEdit->text());
        // Typing and Enter in the bar's box are passed on to FFindEdit, so the search logic
        // attached to that one edit serves both. The connection goes one way only.
        connect(edit, &QLineEdit::textChanged, FFindEdit, &QLineEdit::setText);
        connect(edit, &QLineEdit::returnPressed, FFindEdit, &QLineEdit::returnPressed);
    }
    TBarItemLinks& links = FDataBar->ItemLinks();
    links.BeginUpdate();
    // The links are cleared and added again, so a second call does not show the items twice.
    links.Clear();
    links.Add(FNavigatorItem);
    links.Add(FFindItem, true);
    if (ShowsLinkedDetailsItem()) {
        // An existing button is looked up by caption within the bar's category before a new one is
        // made, because no member remembers it.
        auto* fk = qobject_cast<TBarButton*>(
            FBarManager->FindItemByCaption(category, aShowFKDetails->Caption()));
        if (!fk) {
            fk = FBarManager->AddItem<TBarButton>(objectName() + QStringLiteral("FKDetailsItem"),
                                                  category);
            fk->SetButtonStyle(TBarButton::bsChecked);
            fk->SetAction(aShowFKDetails);
        }
        links.Add(fk);
    }
    links.EndUpdate();
    // The bar now carries the find box, so the frame's own find bar gives way. SaveLayout shows it
    // again when the bars go.
    FFindBar->hide();
}

// Fills the paging bar, which shares row 0 with the data bar and is placed 10 to the right of that
// bar's left position. The data bar therefore has to be built first, as BuildDataBars does;
// without it the position is 10.
void TBaseDataFrame::FillLimitBar()
{
    int category = 0;
    FLimitBar =
        GetOrCreateBar(Loc("sLimitBar", "Limit"), category, 0, (FDataBar ? FDataBar->DockedLeft() : 0) + 10);
    TAction* actions[4] = {aLimitFirst, aLimitPrev, aLimitNext, aLimitLast};
    // Resizing keeps buttons that are already there and adds empty places for missing ones. The
    // test in the loop then creates only those.
    FLimitButtons.resize(4);
    for (int i = 0; i < 4; ++i)
        if (!FLimitButtons[size_t(i)]) {
            auto* b = FBarManager->AddItem<TBarButton>(
                objectName() + QStringLiteral("Limit%1Item").arg(i), category);
            b->SetAction(actions[i]);
            FLimitButtons[size_t(i)] = b;
        }
    if (!FLimitEdit) {
        FLimitEdit = qobject_cast<TBarSpinEdit*>(
            FBarManager->FindItemByCaption(category, Loc("sLimitCount", "Record Limit")));
        if (!FLimitEdit) {
            FLimitEdit = FBarManager->AddItem<TBarSpinEdit>(
                objectName() + QStringLiteral("LimitEdit"), category);
            FLimitEdit->SetCaption(Loc("sLimitCount", "Record Limit"));
        }
        FLimitEdit->SetHint(Loc("sLimitCount", "Record Limit"));
        FLimitEdit->SetRange(0, 2147483647);
        // Without keyboard tracking the value changes when the entry is finished, not with each
        // digit. Typing 500 does not first apply 5 and then 50 as limits.
        FLimitEdit->Spin()->setKeyboardTracking(false);
        FLimitEdit->SetValue(FLimit);
        FLimitEdit->OnChange = [this](TBarSpinEdit* sender) {
            try {
                TakeTypedLimit(sender->Value());
            } catch (const Exception& e) {
                ShowError(e.Message());
            }
            // The typed number may have been refused or may have raised an error, so the box is
            // set back to the limit that really holds. The signals are blocked to keep this
            // correction from calling the handler again.
            if (sender->Value() != FLimit) {
                const QSignalBlocker block(sender->Spin());
                sender->SetValue(FLimit);
            }
        };
    }
    TBarItemLinks& links = FLimitBar->ItemLinks();
    links.BeginUpdate();
    links.Clear();
    links.Add(FLimitButtons[0], true);
    links.Add(FLimitButtons[1]);
    links.Add(FLimitEdit);
    links.Add(FLimitButtons[2]);
    links.Add(FLimitButtons[3]);
    links.EndUpdate();
}

// Binds the frame to another bar manager, or to none when manager is null. Binding the same one
// again does nothing.
void TBaseDataFrame::AttachBars(TBarManager* manager)
{
    if (manager == FBarManager)
        return;
    if (FBarManager) {
        // The old bars and items are removed while FBarManager still points to their manager, and
        // the dock is deleted after the bars that sat in it. Changing the member first would send
        // the deletions to the wrong manager.
        SaveLayout();
        disconnect(FBarManager, &TBarManager::BarDocking, this, nullptr);
        delete FDataDock;
    }
    FBarManager = manager;
    UpdatePrintOwnBar();
    if (!manager) {
        FFindBar->show();
        return;
    }
    // If the manager is destroyed from outside, its bars go with it and the find bar inside the
    // frame has to come back.
    connect(manager, &QObject::destroyed, this, [this] {
        FFindBar->show();
        UpdatePrintOwnBar();
    });
    FDataDock = new TBarDockControl(manager, this, objectName() + QStringLiteral("dcData"), dsTop);
    // Index 0 puts the dock above the rest of the frame. The cast is unchecked, so the frame's
    // layout has to remain a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, FDataDock);
    connect(manager, &TBarManager::BarDocking, this,
            [this](TBar* bar, TBarDockControl* dock, bool& allow) {
                // Own bars may dock only in the frame's dock. The test can turn a permission into
                // a refusal but never the reverse, and it leaves bars of other owners alone.
                if (IsOwnBarItem(bar))
                    allow = allow && dock == FDataDock;
            });
    CreateDataBars();
}

// Builds the data bar and, where the frame supports a record limit, the limit bar. The limit bar
// never shows without the data bar, and both are hidden on the print page.
void TBaseDataFrame::BuildDataBars(bool limitVisible)
{
    FillDataBar();
    FDataBar->SetBarVisible(ActivePage() != fpPrint);
    if (SupportsRecordLimit()) {
        FillLimitBar();
        FLimitBar->SetBarVisible(limitVisible && FDataBar->BarVisible());
    }
}

// Used for a newly bound manager. The limit bar is built hidden, and UpdateBarsForPage then shows
// what suits the current page and limit.
void TBaseDataFrame::CreateDataBars()
{
    if (!FBarManager)
        return;
    BuildDataBars(false);
    // A manager bound after the first print carries the print page's commands too.
    if (FPreview && !FPrintBar)
        FillPrintBar();
    UpdateBarsForPage();
}

// The counterpart of SaveLayout: it builds the bars anew and gives the limit bar the visibility
// noted there, rather than working it out from the page as CreateDataBars does.
void TBaseDataFrame::RecreateDataBars()
{
    if (!FBarManager)
        return;
    BuildDataBars(FLimitBarWasVisible);
    if (FPreview && !FPrintBar) {
        FillPrintBar();
        FPrintBar->SetBarVisible(ActivePage() == fpPrint);
    }
}

void TBaseDataFrame::FreeBar(TBar*& bar)
{
    // The bar is deleted only if the manager still lists it. The lookup compares addresses, so a
    // bar that went earlier is not touched.
    if (bar && FBarManager && FBarManager->Bars().contains(bar))
        FBarManager->DeleteBar(bar);
    bar = nullptr;
}

// Takes the frame's items and bars out of the bound manager and keeps what RecreateDataBars and
// FillDataBar need to restore them: the width of the find box and whether the limit bar was
// visible. Both are read before their owners are deleted.
void TBaseDataFrame::SaveLayout()
{
    if (!FBarManager)
        return;
    FFindWidth = FFindItem ? FFindItem->Width() : FFindWidth;
    FBarManager->BeginUpdate();
    FreeBlobView();
    if (FNavigatorItem)
        FBarManager->DeleteItem(FNavigatorItem);
    if (FFindItem)
        FBarManager->DeleteItem(FFindItem);
    // FreeBar clears only the local copy it is given, so the member is set to null in a statement
    // of its own. The limit and print bars follow the same pattern.
    TBar* bar = FDataBar;
    FreeBar(bar);
    FDataBar = nullptr;
    if (FLimitBar) {
        FLimitBarWasVisible = FLimitBar->BarVisible();
        for (auto& b : FLimitButtons)
            if (b)
                FBarManager->DeleteItem(b);
        FLimitButtons.clear();
        if (FLimitEdit)
            FBarManager->DeleteItem(FLimitEdit);
        FLimitEdit = nullptr;
        bar = FLimitBar;
        FreeBar(bar);
        FLimitBar = nullptr;
    }
    bar = FPrintBar;
    FreeBar(bar);
    FPrintBar = nullptr;
    FBarManager->EndUpdate();
    FFindBar->show();
}

QLineEdit* TBaseDataFrame::BarFindEdit() const
{
    return FFindItem ? FFindItem->Edit() : nullptr;
}

// Shows the bars that belong to the current page: the print bar on the print page, the data bar
// elsewhere, and the limit bar there only while the limit is on.
void TBaseDataFrame::UpdateBarsForPage()
{
    if (!FBarManager)
        return;
    const bool print = ActivePage() == fpPrint;
    FBarManager->BeginUpdate();
    if (FPrintBar)
        FPrintBar->SetBarVisible(print);
    if (FDataBar)
        FDataBar->SetBarVisible(!print);
    if (FLimitBar)
        FLimitBar->SetBarVisible(!print && LimitOn());
    // This flag includes the test for FBlobFrame, so the two lines below can ask the BLOB frame
    // for its page without another null check.
    const bool blob = ActivePage() == fpBlob && FBlobFrame;
    if (FBlobBar)
        FBlobBar->SetBarVisible(blob);
    if (FTextEditBar)
        FTextEditBar->SetBarVisible(blob && FBlobFrame->ActivePage() == TBlobFrame::tsText);
    if (FRichEditBar)
        FRichEditBar->SetBarVisible(blob && FBlobFrame->ActivePage() == TBlobFrame::tsRich);
    FBarManager->EndUpdate();
}

// ---------------------------------------------------------------- keys and commands

bool TBaseDataFrame::ConfirmDeleteRecords()
{
    // With the question turned off, deletion is allowed at once. Otherwise the host's hook is
    // asked if there is one, and the standard dialog if not.
    if (!Settings.ConfirmDeleting)
        return true;
    TGridView* view = FocusedView();
    const int selected = view ? view->SelectedRecordCount() : 0;
    // The plural text with the count appears from two selected records on. With three selected it
    // names 3, while none or one gives the short question.
    const QString text =
        selected > 1 ? tr("Do you really want to delete all selected records (%1)?").arg(selected)
                     : tr("Delete record?");
    bool dontAsk = false;
    bool yes = false;
    if (OnConfirmDelete) {
        yes = OnConfirmDelete(text, dontAsk);
    } else {
        yes = ShowMessageDialogWithCheck(text, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo),
                                         0, tr("Delete without confirmation"), dontAsk) == mrYes;
    }
    // After a No the check box is ignored, so the question cannot be switched off by declining it.
    if (!yes)
        return false;
    // The choice is also written to the application's settings. Without that, the next
    // SettingsChanged would copy the old value back and the question would return.
    Settings.ConfirmDeleting = !dontAsk;
    if (auto* app = GetAppSettings())
        if (TBaseConfirmations* c = app->GetConfirmations())
            c->DeletingRecords = Settings.ConfirmDeleting;
    return true;
}

// Appends to the given data set once its rows are loaded. The focused view is preferred when it
// shows that data set; otherwise the first view that does is taken, and without one the record is
// appended directly.
void TBaseDataFrame::AppendRecord(TDataSet* dataSet)
{
    TGridView* view = FocusedView();
    if (!view || view->DataSet() != dataSet) {
        view = nullptr;
        for (TGridView* v : FGrid->Views())
            if (v->DataSet() == dataSet) {
                view = v;
                break;
            }
    }
    // This may run later, after the remaining rows have arrived. The guarded pointer and the
    // Active test cover a data set that was deleted or closed in between.
    const auto append = [this, dataSet = QPointer<TDataSet>(dataSet)] {
        if (!dataSet || !dataSet->Active())
            return;
        try {
            dataSet->Append();
        } catch (const Exception& e) {
            ShowError(e.Message());
        }
    };
    if (view)
        WhenAllRowsLoaded(view, append);
    else
        append();
}

// Runs then after a complete load and otherwise, if given, after an incomplete one. The first
// function is called without a test, so it must not be empty, and view must not be null.
void TBaseDataFrame::WhenAllRowsLoaded(TGridView* view, std::function<void()> then,
                                       std::function<void()> otherwise)
{
    view->LoadAllThen([then = std::move(then), otherwise = std::move(otherwise)](bool complete) {
        if (complete)
            then();
        else if (otherwise)
            otherwise();
    });
}

void TBaseDataFrame::HandleViewKey(TGridView& view, QKeyEvent* event, bool& handled)
{
    // Only Shift, Ctrl and Alt are kept. The numeric keypad sets a modifier flag of its own in Qt,
    // and with it the exact comparisons below would fail for the keypad's Enter and Delete.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Delete && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        // The key counts as handled even when the record may not be deleted or the user declines,
        // so the view does not go on to delete by itself.
        handled = true;
        TGridView* focused = FocusedView();
        TDataSet* ds = focused ? focused->DataSet() : nullptr;
        if (focused && ds && ds->Active() && ds->CanModify() && !focused->ReadOnlyMark() &&
            ConfirmDeleteRecords()) {
            // The user has just answered the frame's question. The view's own confirmation hook is
            // taken off for the deletion, so it is not asked a second time, and is put back
            // afterwards.
            auto saved = std::move(focused->OnConfirmDelete);
            focused->OnConfirmDelete = {};
            focused->DeleteSelectedRecords();
            focused->OnConfirmDelete = std::move(saved);
        }
        return;
    }
    // F2 and plain Enter open the popup editor for array cells. For other columns the keys fall
    // through and stay unhandled here.
    if ((event->key() == Qt::Key_F2 || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mods == Qt::NoModifier && view.FocusedColumn() && view.FocusedColumn()->Field() &&
        view.FocusedColumn()->Field()->IsArray()) {
        handled = true;
        EditArrayCell();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mods == Qt::ControlModifier) {
        TDataSet* ds = view.DataSet();
        // Ctrl+Enter posts a record that is being edited or inserted. In another state there is
        // nothing to post, and the key is left to the view.
        if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
            ds->Post();
            handled = true;
        }
        return;
    }
    if (event->key() == Qt::Key_C && mods == Qt::ControlModifier) {
        handled = true;
        TGridView* focused = FocusedView();
        // Ctrl+C copies whole records from two selected rows on in a table view. With one row or
        // none, or in a card view, it copies the focused cell.
        if (focused && focused->Kind() == gvkTable && focused->SelectedRecordCount() >= 2)
            CopyRecords(true);
        else
            aCopy->Execute();
    }
}

void TBaseDataFrame::UpdateExportCaptions()
{
    QString subject;
    if (TGridView* view = FGrid->FocusedView()) {
        // The table name is used for the main view only. Other views go by their level's caption,
        // and a level without one is numbered from 1, so index 0 reads as Level 1.
        if (!FTableName.isEmpty() && view == RootView())
            subject = FTableName;
        else
            subject = view->Level()->Caption();
        if (subject.isEmpty())
            subject = tr("Level") + QLatin1Char(' ') + QString::number(view->Level()->Index() + 1);
    }
    aExportData->SetCaption(tr("&Export Data of '%1'...").arg(subject));
    aExportAsInsert->SetCaption(tr("Export '%1' as &SQL Script...").arg(subject));
    aImportData->SetCaption(tr("&Import Data to '%1'...").arg(subject));
}

// Answers with the button's index: 0 to load everything, 1 to go on with the loaded rows, 2 to
// cancel. Without a limit, or when all rows were requested already, it gives 1 and asks nothing. A
// dialog closed without a choice gives a negative number, which is taken as cancel.
int TBaseDataFrame::AskLoadAllRows()
{
    if (!FLimitOn || FAllRowsRequested)
        return 1;
    QApplication::beep();
    const int answer = OnAsk(tr("Do you want to load all records of data set?"),
                             {tr("&Yes"), tr("&No"), tr("Cancel")});
    return answer < 0 ? 2 : answer;
}

// The base version ignores both flags and returns the text of the main data set, or an empty
// string without one. The callers still pass them: first whether all rows are wanted, then whether
// the text is for an import.
QString TBaseDataFrame::GetExportSQL(bool, bool)
{
    TDataSet* ds = GetDataSet();
    return ds ? GetSQLText(ds) : QString();
}

namespace {
// Gives the tab position of a top-level view. A null view, a level without a parent and a level
// deeper than the first all give 0. The second tab gives 1, while a detail level below it gives 0.
int TopLevelIndex(TGridView* view)
{
    if (!view || !view->Level()->ParentLevel() || view->Level()->ParentLevel()->ParentLevel())
        return 0;
    return view->Level()->Index();
}
} // namespace

// Collects everything the registered handler needs for an export and passes it on. The two export
// commands differ only in the kind. Nothing happens after a cancel or when no handler is
// registered.
void TBaseDataFrame::RequestExport(TDataTransferKind kind)
{
    const int answer = AskLoadAllRows();
    if (answer == 2 || !TransferHandler(kind))
        return;
    PrepareQueryParams();
    TDataTransferRequest r;
    r.Kind = kind;
    // The condition takes in both sides of the ||: a data export gets the table name in any case,
    // and a script export gets it only when IsTableExport is true. Otherwise the name is empty.
    r.TableName = kind == dtExportData || IsTableExport() ? FTableName : QString();
    r.Sql = GetExportSQL(answer == 0, false);
    const int count = RootView() ? RootView()->RecordCount() : 0;
    // The rows shown in the grid can serve as the source only if the user did not ask for all of
    // them and there are 1 to 20000. With 20000 rows this is true, with 20001 or an empty grid it
    // is false.
    r.GridSource = answer != 0 && count >= 1 && count <= 20000;
    TGridView* v = FocusedView();
    r.SourceView = v && (v->Kind() == gvkTable || v->Kind() == gvkCard) ? v : nullptr;
    r.LevelIndex = TopLevelIndex(v);
    r.Params = GetQueryParams();
    r.TotalCount = FTotal;
    r.FileStem = FTableName.isEmpty() ? QStringLiteral("Query_Result") : FTableName;
    TransferHandler(kind)(*this, r);
}

void TBaseDataFrame::ExportData()
{
    RequestExport(dtExportData);
}

void TBaseDataFrame::ExportAsInsert()
{
    RequestExport(dtExportScript);
}

// Without a table name the frame shows a statement, and the target is then the table kept in
// FStatementTable. FromStatement tells the handler which case it has. The row limit plays no part
// in an import, so no question is asked.
void TBaseDataFrame::ImportData()
{
    if (!TransferHandler(dtImportData))
        return;
    TDataTransferRequest r;
    r.Kind = dtImportData;
    r.FromStatement = FTableName.isEmpty();
    r.TableName = r.FromStatement ? FStatementTable : FTableName;
    r.Sql = GetExportSQL(false, true);
    TransferHandler(dtImportData)(*this, r);
}

// Closes and opens the main data set again and tries to return to the same record.
void TBaseDataFrame::ReopenMainData()
{
    TDataSet* ds = GetDataSet();
    if (!ds)
        return;
    // The bookmark has to be taken before the close. A data set that is not active has no
    // position, so the bookmark stays empty and nothing is restored later.
    const TDataSet::TBookmark mark = ds->Active() ? ds->GetBookmark() : TDataSet::TBookmark();
    // The frame's event handlers are off during the close and the opening, so they do not react to
    // the states in between. Both the normal path and the failure path hook them again; the error
    // itself is passed on to the caller.
    UnhookDataSetEvents(ds);
    bool opened = false;
    try {
        ds->Close();
        DoOpenDataSet(ds);
        opened = true;
    } catch (...) {
        HookDataSetEvents(ds, true);
        throw;
    }
    HookDataSetEvents(ds, true);
    // The position is restored after the handlers are back, so the frame notices the move. The
    // record may be gone by then, and a failed jump is ignored because the data itself is open.
    if (opened && !mark.isEmpty()) {
        try {
            if (ds->BookmarkValid(mark))
                ds->GotoBookmark(mark);
        } catch (const Exception&) {
        }
    }
}

// Groups are opened or closed all together, but master rows are not: expanding opens the details
// of the focused record only, and collapsing closes the one master record that is expanded. Views
// other than table views are left alone.
void TBaseDataFrame::ExpandAll(bool expand)
{
    auto* view = qobject_cast<TGridTableView*>(FocusedView());
    if (!view)
        return;
    view->ExpandAllGroups(expand);
    if (view->HasDetails()) {
        if (!expand)
            view->SetMasterRowExpanded(view->ExpandedMasterRecord(), false);
        else if (view->FocusedRecordIndex() >= 0)
            view->SetMasterRowExpanded(view->FocusedRecordIndex(), true);
    }
}

} // namespace harlock
