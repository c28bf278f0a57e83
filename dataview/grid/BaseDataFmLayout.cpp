// The data frame's stored grid layout: the views and detail levels kept under
// the host's placement storage, saved on close and restored after an open.
#include "dataview/grid/BaseDataFm.h"

#include "dataview/layout/StoredGridLayout.h"
#include "dataview/print/DataPrintOptions.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "foundation/util/Exception.h"
#include "platform/Registry.h"
#include "widgets/core/FormStorage.h"
#include "widgets/grid/GridStorage.h"

#include <QGuiApplication>

#include <algorithm>

namespace harlock {

namespace {

// A null storage, or one that names no registry file, gets a default TRegistry; otherwise the
// registry is opened on the storage's own file. The caller owns the result.
std::unique_ptr<TRegistry> OpenStore(const TFormStorage* storage)
{
    if (!storage || storage->RegistryFile().isEmpty())
        return std::make_unique<TRegistry>();
    return std::make_unique<TRegistry>(storage->RegistryFile());
}

// Adds the leading backslash where it is missing, so callers may pass either form: "A\B" becomes
// "\A\B" and "\A\B" comes back unchanged.
QString Abs(const QString& path)
{
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

} // namespace

bool TBaseDataFrame::HasLayoutStorage() const
{
    return FFormStorage && (FHostKind == hkTableEditor || FHostKind == hkViewEditor);
}

bool TBaseDataFrame::RestoresLayoutOnOpen() const
{
    return FHostKind != hkSQLEditor && FHostKind != hkQueryBuilder;
}

void TBaseDataFrame::GetLayoutKey(QString& key) const
{
    key = FFormStorage ? StoredLayoutKey(FFormStorage->IniSection(), FHostKind,
                                         GetCustomQueryText().toLocal8Bit())
                       : QString();
}

QString TBaseDataFrame::StoredViewName(TGridView* view) const
{
    return view->objectName().isEmpty() ? GetViewName(view->Level(), view->Kind()) : view->objectName();
}

std::unique_ptr<TRegistry> TBaseDataFrame::OpenLayoutStore() const
{
    return OpenStore(FFormStorage);
}

// An empty result means there is nowhere to keep a layout, and SaveViews and RestoreViews stop on
// it. The key follows the current query text, but a save prefers the key noted at the last open.
// If text A was opened and has since been edited to B, the grid is still saved under A.
QString TBaseDataFrame::GridKey(bool forSaving) const
{
    if (!FFormStorage || FFormStorage->IniFileName().isEmpty())
        return {};
    QString key;
    GetLayoutKey(key);
    if (forSaving && !FOpenLayoutKey.isEmpty())
        key = FOpenLayoutKey;
    if (key.isEmpty())
        return {};
    return GridLayoutKey(FFormStorage->IniFileName(), key);
}

void TBaseDataFrame::SaveViews()
{
    const QString gridKey = GridKey(true);
    if (!HasLayoutStorage() || gridKey.isEmpty())
        return;
    auto reg = OpenStore(FFormStorage);
    // With the foreign key details shown, the root view alone is named and saved; the views below
    // it are left out of the stored layout.
    const bool linked = ShowFKDetails();
    QStringList names;
    for (TGridView* v : FGrid->Views())
        if (!linked || v == RootView())
            names << v->objectName();
    DeleteStaleViewKeys(*reg, gridKey, objectName(), names);
    // This store is released before SaveView opens its own on the same registry.
    reg.reset();
    if (linked) {
        if (RootView())
            SaveView(RootView(), gridKey);
    } else {
        for (TGridView* v : FGrid->Views())
            SaveView(v, gridKey);
    }
    if (FHostKind == hkSQLEditor || FHostKind == hkQueryBuilder) {
        auto trim = OpenStore(FFormStorage);
        TrimCustomQueries(*trim, FFormStorage->IniFileName(), FFormStorage->IniSection());
    }
}

void TBaseDataFrame::SaveView(TGridView* view, const QString& gridKey)
{
    const QString name = StoredViewName(view);
    const QString viewKey = GridViewKey(gridKey, objectName(), GetViewStorageName(name));
    auto reg = OpenStore(FFormStorage);
    // The old key goes first, so a value that is not written this time cannot survive from an
    // earlier save.
    if (reg->KeyExists(Abs(viewKey)))
        reg->DeleteKey(Abs(viewKey));
    if (reg->OpenKey(Abs(gridKey), true)) {
        reg->WriteBool(QStringLiteral("ShowFKDetails"), ShowFKDetails());
        reg->CloseKey();
    }
    StoreGridView(*reg, viewKey, view);
    TStoredLevel level;
    const TStoredLevel* levelPtr = nullptr;
    TGridLevel* gl = view->Level();
    // A level is described just when it has a parent and a grandparent. For a top level levelPtr
    // stays null and no level data is passed on. RestoreLevels rebuilds a detail level from these
    // fields.
    if (gl->ParentLevel() && gl->ParentLevel()->ParentLevel())
        if (TLevelInfo* info = InfoOf(gl)) {
            level.MasterFields = view->MasterKeyFieldNames;
            level.DetailFields = view->DetailKeyFieldNames;
            level.LevelSql = info->Sql;
            level.LevelPrmzSql = info->SqlPar;
            level.TableName = info->TableName;
            level.LevelCapt = gl->Caption();
            levelPtr = &level;
        }
    QString error;
    if (!WriteViewValues(*reg, viewKey, levelPtr, view->Kind() == gvkTable ? view : nullptr,
                         &error))
        ShowError(error);
    // The print options held in memory belong to one view, the one PrintOptions or SetPrintOptions
    // noted by name, so they are written with that view's key and no other.
    if (FPrintOptions && name == FPrintViewName) {
        auto* app = GetAppSettings();
        SaveViewGridPrintOptions(*FPrintOptions, app ? app->GetReports() : nullptr, *reg, viewKey);
    }
}

// The pending flag is cleared whether or not a restore took place, so one request leads to at most
// one restore. The open key is noted on each call, and later saves go to it. A failing restore is
// reported and does not reach the caller.
void TBaseDataFrame::RestoreLayoutAfterOpen()
{
    if (Settings.SaveGridView && RestoresLayoutOnOpen() && FLayoutPending) {
        try {
            RestoreViews();
        } catch (const Exception& e) {
            HandleAsyncException(e.Message());
        }
    }
    FLayoutPending = false;
    GetLayoutKey(FOpenLayoutKey);
}

void TBaseDataFrame::RestoreViews()
{
    const QString gridKey = GridKey(false);
    if (!HasLayoutStorage() || gridKey.isEmpty())
        return;
    {
        auto reg = OpenStore(FFormStorage);
        if (reg->OpenKeyReadOnly(Abs(gridKey))) {
            // The check state is set before anything else is restored, because the test further
            // down reads it to decide on RestoreLevels. An unreadable value is ignored and the
            // action stays as it was.
            if (reg->ValueExists(QStringLiteral("ShowFKDetails")) && aShowFKDetails) {
                try {
                    aShowFKDetails->setChecked(reg->ReadBool(QStringLiteral("ShowFKDetails")));
                } catch (const Exception&) {
                }
            }
            reg->CloseKey();
        }
    }
    // A main view stored as a card view comes back as one.
    if (TGridView* root = RootView()) {
        auto reg = OpenStore(FFormStorage);
        // The last letter of a view's name tells its kind: for a root named "MainT" the two keys
        // compared are those of "MainT" and "MainC".
        const QString base = root->objectName().chopped(1);
        const QString table = GridViewKey(gridKey, objectName(), base + QLatin1Char('T'));
        const QString card = GridViewKey(gridKey, objectName(), base + QLatin1Char('C'));
        // The card view wins just when it alone is marked active. With both or neither marked the
        // table view is wanted, and a root that is now a card view is switched back.
        const bool wantCard = ReadViewActive(*reg, card) && !ReadViewActive(*reg, table);
        if (wantCard != (root->Kind() == gvkCard))
            SwitchLevelView(root->Level());
    }
    // Stored levels are rebuilt unless the foreign key details are both available and checked.
    if (!(aShowFKDetails && aShowFKDetails->isVisible() && aShowFKDetails->isChecked()))
        RestoreLevels(gridKey);
    // A level whose rows are not in yet (opened later, in a worker) gets its
    // layout once they are: columns made before would be made again then.
    FLayoutDeferred.clear();
    // This loop comes after the switch and RestoreLevels, so it also covers the views those steps
    // made. RootView() is asked again, not taken from the pointer above.
    for (TGridView* v : FGrid->Views()) {
        if (v != RootView() && (!v->DataSet() || !v->DataSet()->Active())) {
            FLayoutDeferred.push_back(v);
            continue;
        }
        RestoreView(v, gridKey);
    }
}

void TBaseDataFrame::RestoreDeferredLayout(TGridView* view)
{
    auto it = std::find(FLayoutDeferred.begin(), FLayoutDeferred.end(), view);
    if (it == FLayoutDeferred.end())
        return;
    // The view leaves the list before its layout is restored, so a restore that throws is not
    // tried again for the same deferral.
    FLayoutDeferred.erase(it);
    try {
        RestoreView(view, GridKey(false));
    } catch (const Exception& e) {
        HandleAsyncException(e.Message());
    }
}

// Rebuilds the detail levels that were stored but are missing from the grid. Each one needs its
// parent view in place, so the keys are taken in the order StoredLevelOrder gives, and the views
// are searched anew for each key because earlier rounds may have added the parent.
void TBaseDataFrame::RestoreLevels(const QString& gridKey)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto reg = OpenStore(FFormStorage);
    const QStringList order = StoredLevelOrder(*reg, gridKey);
    const QString prefix = objectName() + QLatin1Char('.');
    for (const QString& keyName : order) {
        const QString name = keyName.startsWith(prefix) ? keyName.mid(prefix.size()) : keyName;
        const QString parentPrefix = StoredLevelParentPrefix(keyName, objectName());
        TGridView* parent = nullptr;
        for (TGridView* v : FGrid->Views())
            if (v->objectName().chopped(1) == parentPrefix)
                parent = v;
        if (FGrid->ViewByName(name))
            continue;
        TStoredLevel level;
        if (!reg->OpenKeyReadOnly(Abs(gridKey + QLatin1Char('\\') + keyName)))
            continue;
        const bool complete = ReadStoredLevel(*reg, level);
        reg->CloseKey();
        if (!complete)
            continue;
        TDataSet* ds = nullptr;
        try {
            // When all rows are loaded at once the level uses its plain SQL, otherwise the
            // parameterized one. AddLevelView gets both.
            ds = CreateLevelDataSet(LoadAllHolds() ? level.LevelSql : level.LevelPrmzSql);
            if (!ds)
                continue;
            HookDataSetEvents(ds, false);
            if (parent && !level.MasterFields.isEmpty() && !level.DetailFields.isEmpty()) {
                const QString keys = level.TableName.isEmpty() ? GetQueryKeyFields(level.LevelSql)
                                                               : GetTableKeyFields(level.TableName);
                if (AddLevelView(parent, ds, keys, level.DetailFields, level.MasterFields,
                                 level.LevelPrmzSql, level.LevelSql, level.TableName,
                                 level.LevelCapt, name, !name.endsWith(QLatin1Char('C')))) {
                    // Once the view is added the dataset is no longer ours to free. With no
                    // parent, no key fields, a refusal or an exception, ds stays set and is
                    // unhooked and freed below.
                    ds = nullptr;
                }
            }
        } catch (const Exception& e) {
            HandleAsyncException(e.Message());
        }
        if (ds) {
            UnhookDataSetEvents(ds);
            FreeLevelDataSet(ds);
        }
    }
    QGuiApplication::restoreOverrideCursor();
}

void TBaseDataFrame::RestoreView(TGridView* view, const QString& gridKey)
{
    TDataSet* ds = view->DataSet();
    if (!ds)
        return;
    const QString viewKey =
        GridViewKey(gridKey, objectName(), GetViewStorageName(view->objectName()));
    auto reg = OpenStore(FFormStorage);
    // Without a stored key the view is left wholly as it is, SetupViewOptions included.
    if (!reg->KeyExists(Abs(viewKey)))
        return;
    const bool main = view == RootView();
    const bool serverSort = main && IsServerSortEnabled();
    // Sorting events and repainting are held while the stored columns are applied, and released in
    // reverse order below. The catch around RestoreGridView keeps an unreadable layout from
    // skipping that release.
    ++FSortLock;
    view->LockSortingEvents();
    FGrid->BeginUpdate();
    try {
        RestoreGridView(*reg, viewKey, view, !FOptions->DontRestoreSorting);
    } catch (const Exception&) {
    }
    // Grouping and grid mode do not go together here: one grouped column turns grid mode off for
    // the view of each level the grid lists.
    if (!view->GroupedColumns().empty()) {
        for (int i = 0; i < FGrid->LevelCount(); ++i)
            if (TGridView* top = FGrid->Level(i)->View(); top && top->GridMode())
                top->SetGridMode(false);
    } else if (view->Kind() == gvkTable && FOptions->DontRestoreSorting) {
        // With sorting not to be restored, any sort the columns still carry is taken off.
        for (TGridColumn* c : view->Columns())
            if (c->Sorted())
                c->SetSortOrder(-1, Qt::AscendingOrder);
    }
    if (serverSort && FOptions->DontRestoreSorting)
        RestoreSorting();
    FGrid->EndUpdate();
    view->UnlockSortingEvents();
    --FSortLock;
    if (view->Kind() == gvkTable) {
        // If a column names a field the dataset no longer has, the columns are set up anew and the
        // stored summaries are not applied.
        bool missing = ViewNeedsRebuild(view, ds);
        for (TGridColumn* c : view->Columns())
            missing = missing || !ds->FindField(c->FieldName());
        if (missing) {
            SetupViewColumns(view);
        } else if (reg->OpenKeyReadOnly(Abs(viewKey))) {
            static const char* const lists[] = {"FooterSummary", "GroupSummary",
                                                "GroupFooterSummary"};
            for (int which = 0; which < 3; ++which)
                if (reg->ValueExists(QString::fromLatin1(lists[which]))) {
                    // Each list has its own try, so one that cannot be read does not cost the
                    // other two.
                    try {
                        ApplySummaryList(
                            view, which,
                            QString::fromUtf8(reg->ReadString(QString::fromLatin1(lists[which]))));
                    } catch (const Exception&) {
                    }
                }
            reg->CloseKey();
        }
    }
    SetupViewOptions(view);
}

} // namespace harlock
