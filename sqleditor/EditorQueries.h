#pragma once

// The queries of an SQL editor window and their registry store, shared by the
// running copies of the program: one REG_MULTI_SZ per query in the store key and
// five sub-keys (names, images, character sets, favourite folders, files); two
// named mutexes serialise the copies, and a save merges what other copies stored
// meanwhile into this copy's queries.

#include "foundation/util/Exception.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TMetaDatabase;
class TEditorQueries;

class EEditorQueries : public Exception {
public:
    using Exception::Exception;
};
// The store's locks could not be taken in time.
class EEditorQueriesLocked : public EEditorQueries {
public:
    using EEditorQueries::EEditorQueries;
};

enum TMergeQueryAction { maUseCurrent, maIgnoreCurrent, maSaveBoth, maCancel };

// Image indices of favourite-linked queries.
constexpr int32_t kLocalFavoriteImage = 187;
constexpr int32_t kDatabaseFavoriteImage = 224;
// The longest text that goes into the store.
constexpr int kMaxStoredQueryLength = 524288;

// One editor undo record as the query keeps it between tab switches.
struct TEditorUndoRecord {
    int Kind = 0;
    int64_t Position = 0;
    QString Text;
    uint32_t Flags = 0;
};

class TEditorQuery {
public:
    explicit TEditorQuery(TEditorQueries* collection = nullptr);

    TEditorQueries* Collection() const { return FCollection; }
    void AssignTo(TEditorQuery& target) const;
    void AssignKeepFileName(const TEditorQuery& source);

    const QString& CharsetString() const { return FCharsetString; }
    void SetCharsetString(const QString& text);
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& text);
    void SetSQL(const QString& text) { SQL = text; }

    void MarkStored();
    void SetModified(bool flag);
    bool IsModified() const;
    bool IsFavorite() const;

    QString FavPath;
    int32_t ImageIndex = -1;
    QString Name;
    int LineCount = 0;
    QString RegName;
    QString SQL;
    int TopLine = -1, SelStart = -1, SelEnd = -1;
    QList<TEditorUndoRecord> UndoRecords;
    QString StoredName;
    QString StoredSQL;
    bool IsNew = false;
    bool SaveFavoriteSilently = false;
    int ExecPointLine = -1;
    QList<int> Bookmarks; // line of bookmark n, -1 when not set
    QList<int> Breakpoints;
    QList<int> Markers;
    bool CharsetChanged = false;
    bool FileLinked = false;
    bool FileNameChanged = false;

private:
    friend class TEditorQueries;
    TEditorQueries* FCollection = nullptr;
    QString FCharsetString;
    QString FFileName;
};

// Where the favourite queries live (the explorer's favourites). The store asks it for
// the text of a linked favourite and writes texts back through it; without one,
// favourite-linked queries keep the text they have.
class IEditorFavorites {
public:
    virtual ~IEditorFavorites() = default;
    // The favourite of that name, kind and folder of the database; false when there is none.
    virtual bool FindFavorite(TMetaDatabase* database, const QString& name, const QString& path,
                              int32_t kind, QString* text)
    {
        return false;
    }
    // Writes the text into that favourite.
    virtual bool EditFavorite(TMetaDatabase* database, const QString& name, const QString& path,
                              int32_t kind, const QString& text)
    {
        return false;
    }
    // Adds a favourite under the folder (the favourites root when the folder is missing).
    virtual bool AddFavorite(TMetaDatabase* database, const QString& name, const QString& path,
                             int32_t kind, const QString& text)
    {
        return false;
    }
    // The database has a favourites store at all.
    virtual bool HasFavorites(TMetaDatabase* database) { return database != nullptr; }
    // Name, kind, folder path and text of a favourite-query node the explorer handed out.
    virtual bool DescribeFavorite(QObject* node, QString* name, int32_t* kind, QString* path,
                                  QString* text)
    {
        return false;
    }
    // Gives the favourite a new name, made unique among its siblings of its kind; the name
    // given is in newName. False when the favourite is not found.
    virtual bool RenameFavorite(TMetaDatabase* database, const QString& oldName,
                                const QString& path, int32_t kind, QString* newName)
    {
        return false;
    }
};
IEditorFavorites* GetEditorFavorites();
void SetEditorFavorites(IEditorFavorites* favorites);

// The answer when both copies renamed a query: keep the own name, take the other's, or
// cancel the merge.
enum TQueryNameChoice : int { qncCancel = -1, qncOwn = 0, qncOther = 1 };

// The questions of a merge; the defaults show the dialogs, tests answer them.
struct TEditorQueriesUI {
    // The merge dialog: name, other name, name conflict, new name, other, own, text conflict.
    std::function<TMergeQueryAction(const QString&, const QString&, bool, QString&,
                                    TEditorQueries*, TEditorQueries*, bool)>
        AskMerge;
    // Which name to use when both copies renamed.
    std::function<TQueryNameChoice(const QString& own, const QString& other)> AskName;
    // A favourite-linked query's favourite changed or vanished: true to go on.
    std::function<bool(const QString& message)> Confirm;
};
TEditorQueriesUI& EditorQueriesUI();

// The three keys a store can be read from, newest layout first.
struct TQueryStoreKeys {
    QString Current;
    QString Layout2;
    QString Layout1;
};
TQueryStoreKeys QueryStoreKeys(TMetaDatabase* database, bool shared);

class TEditorQueries {
public:
    // editor: the window whose tabs the collection holds (not owned); nullptr for copies.
    explicit TEditorQueries(void* editor = nullptr);
    ~TEditorQueries();
    TEditorQueries(const TEditorQueries&) = delete;
    TEditorQueries& operator=(const TEditorQueries&) = delete;

    void* Editor() const { return FEditor; }
    int Count() const { return int(FItems.size()); }
    TEditorQuery* Items(int index) const { return FItems[size_t(index)].get(); }
    TEditorQuery* operator[](int index) const { return Items(index); }
    void Clear();
    // Inserts an empty query at index (appends when index is Count()).
    TEditorQuery* Insert(int index);
    TEditorQuery* Append() { return Insert(Count()); }
    void Delete(int index);
    // Moves the query at from to to (the others shift).
    void Move(int from, int to);
    // Takes the query out of the collection without freeing it.
    std::unique_ptr<TEditorQuery> Extract(int index);

    TEditorQuery* Add(const QString& sql, const QString& name = {}, const QString& regName = {});
    void Remove(int index);
    int IndexOfName(const QString& name, bool ignoreAccelerators) const;
    int IndexOfRegName(const QString& name) const;
    QString NextRegName(const TEditorQueries* other);
    QString MakeAcceleratedName(const QString& name) const;
    bool SharedForAllDatabases() const;
    bool HasChanges() const;
    bool IsFavoriteAt(int index) const;
    void Assign(const TEditorQueries& source);
    bool TextChangedSinceStore(int index) const;

    // Store.
    void Load(TMetaDatabase* database);
    void Save(TMetaDatabase* database, bool force, QString& errorText, bool noMerge);
    void SaveQuery(TEditorQuery* query, const QString& storeKey);
    // False when a merge question was cancelled.
    bool MergeWithStore();

    // Favourites.
    bool SyncFavorite(int index, bool force);
    void SaveToFavorite(int index);
    void RecreateFavorite(int index);

    bool Reordered = false;
    std::vector<std::unique_ptr<TEditorQuery>> Removed;
    bool Loaded = false;
    // The window's own flag; unset follows the setting SameQueriesForAllDb.
    int SharedFlag = -1;
    // The store's keys; computed from the database when not set (tests set them).
    TQueryStoreKeys Keys;
    // Asked when a query's text is too long to be stored.
    std::function<void(int index, bool& proceed)> OnQueryTooLarge;
    // The text of the active tab when it is favourite-linked (the editor's text).
    std::function<QString(int index)> CurrentText;

    TMetaDatabase* Database() const { return FDatabase; }

    // Name helpers.
    static QString StripAccelerators(const QString& text);
    static bool HasAccelerator(const QString& text);
    static QString RightTrim(const QString& text);

    // The locks' names.
    static QString ReadLockName();
    static QString WriteLockName();
    // How long Load and Save wait for the read lock, Save and SaveQuery for the write lock.
    static constexpr int ReadLockTimeout = 5000;
    static constexpr int SaveLockTimeout = 5000;
    static constexpr int SaveQueryLockTimeout = 200;

private:
    TQueryStoreKeys StoreKeys(TMetaDatabase* database) const;
    // Reads the store under the read lock; answers the layout read (3 when none).
    int LoadLocked(TMetaDatabase* database);
    static int NextNumber();
    static void SetNextNumber(int value);
    bool MergeIntoStore(TEditorQueries& store);
    bool MergeFromStore(TEditorQueries& store);
    bool FavoriteChangedElsewhere(TEditorQuery* query, QString* favoriteText);
    bool AskNewFavorite(TEditorQuery* query, TEditorQueries* own);
    void Renumber();
    int FindByRegName(const QString& regName, const TEditorQuery* except) const;

    void* FEditor = nullptr;
    TMetaDatabase* FDatabase = nullptr;
    std::vector<std::unique_ptr<TEditorQuery>> FItems;
};

} // namespace harlock
