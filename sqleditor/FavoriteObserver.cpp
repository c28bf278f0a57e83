/*
 * Passes a change of a favourite query on to its copies: the matching tab in each open editor of
 * the database and the entry in that database's query store. Copies are found by kind, name and
 * folder path, so the old values are needed until the last copy is updated. Each change holds a
 * busy guard, treats the open editors first and the store last. A rename that starts in a tab
 * changes the favourite itself before all of that.
 */
#include "sqleditor/FavoriteObserver.h"

#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/EditorQueries.h"

#include <QApplication>

namespace harlock {

namespace {

// A count rather than a flag, so that guards can nest: when an inner one ends, the outer one still
// keeps the observer busy. It is a plain int, so guards belong on the one thread that also owns
// the widgets.
int GBusy = 0;

bool SharedStore()
{
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    return options && options->SameQueriesForAllDb;
}

} // namespace

TFavoriteObserverBusy::TFavoriteObserverBusy() { ++GBusy; }
TFavoriteObserverBusy::~TFavoriteObserverBusy() { --GBusy; }

int FindFavoriteQuery(const TEditorQueries& queries, int32_t kind, const QString& name,
                      const QString& path)
{
    for (int i = 0; i < queries.Count(); ++i) {
        const TEditorQuery* q = queries.Items(i);
        // All three must match, and the name is compared with regard to case. With duplicates the
        // first one wins.
        if (q->ImageIndex == kind && q->Name == name && q->FavPath == path)
            return i;
    }
    return -1;
}

TFavoriteObserver::TFavoriteObserver() = default;
TFavoriteObserver::~TFavoriteObserver() = default;

bool TFavoriteObserver::Busy() { return GBusy > 0; }

TFavoriteObserver* FavoriteObserver()
{
    static TFavoriteObserver observer;
    return &observer;
}

QList<TfmBaseSQLEditor*> TFavoriteObserver::CollectEditors(TMetaDatabase* database) const
{
    QList<TfmBaseSQLEditor*> editors;
    if (!database)
        return editors;
    // Goes through all widgets of the application, so editors embedded in other windows are found
    // too. Those without queries are left out, which lets the callers use Queries() unchecked.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* editor = qobject_cast<TfmBaseSQLEditor*>(w))
            if (editor->GetDatabase() == database && editor->Queries())
                editors << editor;
    return editors;
}

int TFavoriteObserver::LoadStore(TMetaDatabase* database)
{
    // The former store is destroyed here, so pointers got from Store() or from its items do not
    // survive another load.
    FStore = std::make_unique<TEditorQueries>();
    FStore->Load(database);
    return FStore->Count();
}

template <typename Change>
void TFavoriteObserver::ChangeStore(TMetaDatabase* database, int32_t kind, const QString& name,
                                    const QString& path, Change change)
{
    // The store shared by all databases is the windows' own business.
    if (!database || SharedStore())
        return;
    try {
        // Nothing is saved when the store is empty or holds no match. Loading afresh also means
        // that the entry is still found under its old values, although the tabs have changed
        // already.
        if (LoadStore(database) == 0)
            return;
        const int index = FindFavoriteQuery(*FStore, kind, name, path);
        if (index < 0)
            return;
        change(*FStore, index);
        QString error;
        FStore->Save(database, true, error, true);
    } catch (const EEditorQueries&) {
        // A locked store keeps its old entry; the windows changed already.
    }
}

bool TFavoriteObserver::QueryRenamed(TEditorQuery* query, TMetaDatabase* database)
{
    // Held over the whole call, so a FavoriteRenamed that arrives while the favourite is being
    // renamed returns at once.
    TFavoriteObserverBusy busy;
    IEditorFavorites* favorites = GetEditorFavorites();
    if (!query || !favorites || !favorites->HasFavorites(database))
        return false;
    // A copy, because RegName is overwritten below while the old name is still needed to find the
    // other tabs and the stored entry.
    const QString oldName = query->RegName;
    const int32_t kind = query->ImageIndex;
    const QString path = query->FavPath;
    // Passed by address and used for all copies afterwards, so that they take the name the
    // favourite really got.
    QString newName = query->Name;
    if (!favorites->RenameFavorite(database, oldName, path, kind, &newName))
        return false;
    query->Name = query->RegName = query->StoredName = newName;
    auto* own = static_cast<TfmBaseSQLEditor*>(query->Collection() ? query->Collection()->Editor()
                                                                   : nullptr);
    for (TfmBaseSQLEditor* editor : CollectEditors(database)) {
        TEditorQueries* queries = editor->Queries();
        // In the window where the rename began the query already has its new name, and a search by
        // the old one could only miss it or hit another tab. It is therefore looked up by pointer.
        if (editor == own) {
            for (int i = 0; i < queries->Count(); ++i)
                if (queries->Items(i) == query)
                    editor->ShowTabOf(i);
            continue;
        }
        const int i = FindFavoriteQuery(*queries, kind, oldName, path);
        if (i < 0)
            continue;
        TEditorQuery* q = queries->Items(i);
        q->Name = q->RegName = q->StoredName = newName;
        editor->ShowTabOf(i);
    }
    ChangeStore(database, kind, oldName, path, [&](TEditorQueries& store, int i) {
        store.Items(i)->Name = store.Items(i)->RegName = newName;
    });
    return true;
}

// Only the path changes, so the tabs are searched under the old one and need no ShowTabOf.
void TFavoriteObserver::FavoriteMoved(TMetaDatabase* database, const QString& name, int32_t kind,
                                      const QString& oldPath, const QString& newPath)
{
    TFavoriteObserverBusy busy;
    for (TfmBaseSQLEditor* editor : CollectEditors(database)) {
        const int i = FindFavoriteQuery(*editor->Queries(), kind, name, oldPath);
        if (i >= 0)
            editor->Queries()->Items(i)->FavPath = newPath;
    }
    ChangeStore(database, kind, name, oldPath,
                [&](TEditorQueries& store, int i) { store.Items(i)->FavPath = newPath; });
}

void TFavoriteObserver::FavoriteRenamed(TMetaDatabase* database, const QString& oldName,
                                        int32_t oldKind, const QString& path,
                                        const QString& newName, int32_t newKind)
{
    // Tested before the guard below is made; after it the answer would always be yes.
    if (Busy())
        return;
    TFavoriteObserverBusy busy;
    for (TfmBaseSQLEditor* editor : CollectEditors(database)) {
        const int i = FindFavoriteQuery(*editor->Queries(), oldKind, oldName, path);
        if (i < 0)
            continue;
        TEditorQuery* q = editor->Queries()->Items(i);
        q->Name = q->RegName = q->StoredName = newName;
        // The favourite may have moved between local and database storage.
        q->ImageIndex = newKind;
        editor->ShowTabOf(i);
    }
    // The stored entry still has the old kind and name, so it is searched by these and then gets
    // both new values.
    ChangeStore(database, oldKind, oldName, path, [&](TEditorQueries& store, int i) {
        TEditorQuery* q = store.Items(i);
        q->Name = q->RegName = newName;
        q->ImageIndex = newKind;
    });
}

void TFavoriteObserver::FavoriteDeleted(TMetaDatabase* database, const QString& name,
                                        int32_t kind, const QString& path)
{
    TFavoriteObserverBusy busy;
    // At most one tab per editor goes, the first that matches.
    for (TfmBaseSQLEditor* editor : CollectEditors(database)) {
        const int i = FindFavoriteQuery(*editor->Queries(), kind, name, path);
        if (i >= 0)
            editor->DeleteTab(i);
    }
    ChangeStore(database, kind, name, path,
                [](TEditorQueries& store, int i) { store.Remove(i); });
}

} // namespace harlock
