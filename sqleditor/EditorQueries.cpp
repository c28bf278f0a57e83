/*
 * Keeps the query tabs of an SQL editor and stores them in the registry, where several running
 * copies of the program may share them. Load reads the newest of three layouts and rewrites an
 * older one in the current form. Save takes the write lock, merges with what the store now holds,
 * settles questions about favourites, and then rewrites the whole key under the read lock as one
 * update. The merge is three-way: each query remembers the name and text last stored, and both
 * sides are compared with that. SaveQuery is the quick path for one query and leaves conflicts to
 * Save.
 */
#include "sqleditor/EditorQueries.h"

#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/AskMergeQueryF.h"
#include "sqleditor/FavoriteObserver.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "servers/BaseServer.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "settings/SettingsRoutines.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace harlock {

namespace {

const QString kNames = QStringLiteral("Names");
const QString kImages = QStringLiteral("Images");
const QString kCharsets = QStringLiteral("CharsetStrings");
const QString kFavPath = QStringLiteral("FavPath");
const QString kFileNames = QStringLiteral("FileNames");
// LoadLocked reads these by position, subs[0] for names up to subs[4] for file names, so a change
// of order here must be made there too.
const QStringList kSubKeys = {kNames, kImages, kCharsets, kFavPath, kFileNames};

const QString kDefaultCharset = QStringLiteral("- Select character set manually -");

QString LockedText()
{
    return LocalizeMessage(QStringLiteral("sQueryStoreageLocked"),
                           QStringLiteral("SQL Editor queries storage is locked by another copy of "
                                          "Dunmere"));
}

// Removes all trailing backslashes, so that adding one and a sub-key name gives a single
// separator.
QString StripSlash(QString key)
{
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key;
}

// Accepts plain ASCII digits alone: "12" gives 12, while "-5", "1a" and an empty text are refused.
// A number too long for 64 bits passes the digit test but fails in toLongLong, so the result is
// false as well.
bool IsDecimal(const QString& text, qint64* value)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

// Values of one sub-key, read once; absent ones stay absent.
struct TSubKey {
    bool Exists = false;
    QHash<QString, uint32_t> Types;
    QHash<QString, QByteArray> Data;
};

// A missing sub-key gives empty maps, which the lookups below report as absent values. Names are
// lowered because registry value names ignore case. The call leaves reg open on the sub-key, so
// the caller must open its own key afterwards.
TSubKey ReadSubKey(TRegistry& reg, const QString& key)
{
    TSubKey sub;
    if (!reg.OpenKeyReadOnly(key))
        return sub;
    sub.Exists = true;
    for (const QString& name : reg.GetValueNames()) {
        uint32_t type = 0;
        QByteArray data;
        if (reg.TryReadRawData(name, &type, &data)) {
            sub.Types.insert(name.toLower(), type);
            sub.Data.insert(name.toLower(), data);
        }
    }
    return sub;
}

// The found flag tells an absent value, or one of another type, from a stored empty string; both
// return an empty text.
QString SubString(const TSubKey& sub, const QString& name, bool* found)
{
    const QString key = name.toLower();
    *found = sub.Data.contains(key) &&
             (sub.Types.value(key) == REG_SZ || sub.Types.value(key) == REG_EXPAND_SZ);
    if (!*found)
        return {};
    QByteArray data = sub.Data.value(key);
    // Raw string data can carry its terminating zero, which would otherwise end up as a character
    // in the text.
    if (data.endsWith('\0'))
        data.chop(1);
    return QString::fromUtf8(data);
}

bool SubInteger(const TSubKey& sub, const QString& name, int32_t* value)
{
    const QString key = name.toLower();
    if (!sub.Data.contains(key) || sub.Types.value(key) != REG_DWORD)
        return false;
    const QByteArray data = sub.Data.value(key);
    if (data.size() < 4)
        return false;
    uint32_t v = 0;
    // Puts the little-endian bytes together from the highest down: 02 01 00 00 becomes 0x00000102,
    // which is 258.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(data[i]);
    *value = int32_t(v);
    return true;
}

QStringList SplitLines(const QString& text)
{
    // The pair \r\n has to come first in the pattern. With \r tried before it, "a\r\nb" would
    // split into three lines with an empty one in the middle.
    static const QRegularExpression eol(QStringLiteral("\r\n|\n|\r"));
    return text.split(eol);
}

// Takes the named mutex within the time or raises the locked error.
class TStoreLock {
public:
    TStoreLock(const QString& name, int timeoutMs) : FMutex(name)
    {
        // A timeout is recorded, not thrown, so each user must test Owned() before touching the
        // store. Save and LoadLocked raise an error then, while SaveQuery just returns.
        FOwned = FMutex.Lock(timeoutMs);
    }
    ~TStoreLock()
    {
        if (FOwned)
            FMutex.Unlock();
    }
    bool Owned() const { return FOwned; }

private:
    NamedMutex FMutex;
    bool FOwned = false;
};

// A plain pointer without ownership: whoever sets it must reset it before the object goes away.
// Null means that there are no favourites, and the code below checks for that.
IEditorFavorites* GFavorites = nullptr;

} // namespace

IEditorFavorites* GetEditorFavorites() { return GFavorites; }
void SetEditorFavorites(IEditorFavorites* favorites) { GFavorites = favorites; }

TEditorQueriesUI& EditorQueriesUI()
{
    // Built on the first call with the real dialogs. The reference returned is to the one shared
    // object, so a caller can replace a hook for the whole program.
    static TEditorQueriesUI ui = [] {
        TEditorQueriesUI defaults;
        defaults.AskMerge = AskMergeQuery;
        defaults.AskName = AskQueryName;
        defaults.Confirm = [](const QString& message) { return ConfirmMessage(message); };
        return defaults;
    }();
    return ui;
}

TQueryStoreKeys QueryStoreKeys(TMetaDatabase* database, bool shared)
{
    TQueryStoreKeys keys;
    TBaseServer* server = GetBaseServer();
    // Without a server all three keys stay empty, which makes Load find nothing and Save return
    // before it writes.
    if (!server)
        return keys;
    keys.Current = server->GetQueries3Key(database, shared);
    // The per-database layout 2 key holds the older queries whatever the flag.
    keys.Layout2 = StripSlash(server->GetQueriesKey(database, false));
    keys.Layout1 = StripSlash(server->GetSQLEditorQueriesKey(database, shared));
    return keys;
}

// ---- TEditorQuery ----

TEditorQuery::TEditorQuery(TEditorQueries* collection)
    : FCollection(collection), FCharsetString(kDefaultCharset)
{
}

// Copies the content but not FCollection, so the target stays in the list that owns it. RegName is
// copied too: a caller that wants a second query in the same list has to give the copy a new one.
void TEditorQuery::AssignTo(TEditorQuery& target) const
{
    target.FavPath = FavPath;
    target.ImageIndex = ImageIndex;
    target.Name = Name;
    target.LineCount = LineCount;
    target.RegName = RegName;
    target.SQL = SQL;
    target.TopLine = TopLine;
    target.SelStart = SelStart;
    target.SelEnd = SelEnd;
    target.UndoRecords = UndoRecords;
    target.StoredName = StoredName;
    target.StoredSQL = StoredSQL;
    target.IsNew = IsNew;
    target.SaveFavoriteSilently = SaveFavoriteSilently;
    target.ExecPointLine = ExecPointLine;
    target.Bookmarks = Bookmarks;
    target.SetCharsetString(FCharsetString);
    // The setter raises the flag when the texts differ; the source's flag is added so that a
    // change not yet stored there is not forgotten by the copy.
    target.CharsetChanged = target.CharsetChanged || CharsetChanged;
    target.SetFileName(FFileName);
    target.FileLinked = FileLinked;
    target.FileNameChanged = target.FileNameChanged || FileNameChanged;
}

void TEditorQuery::AssignKeepFileName(const TEditorQuery& source)
{
    // Has to be read before AssignTo overwrites it. A source without a file name then does not
    // wipe the one this query had.
    const QString old = FFileName;
    source.AssignTo(*this);
    if (FFileName.trimmed().isEmpty())
        FFileName = old;
}

void TEditorQuery::SetCharsetString(const QString& text)
{
    if (text != FCharsetString) {
        FCharsetString = text;
        CharsetChanged = true;
    }
}

void TEditorQuery::SetFileName(const QString& text)
{
    if (text != FFileName) {
        FFileName = text;
        FileNameChanged = true;
    }
}

// Makes the present name and text the baseline for IsModified and the merge. The text is kept
// right-trimmed, as the store holds it.
void TEditorQuery::MarkStored()
{
    StoredName = Name;
    StoredSQL = TEditorQueries::RightTrim(SQL);
}

void TEditorQuery::SetModified(bool flag)
{
    if (flag) {
        // CharsetChanged doubles as the general modified flag here, since IsModified returns true
        // on it alone.
        CharsetChanged = true;
        return;
    }
    CharsetChanged = false;
    FileNameChanged = false;
    MarkStored();
}

bool TEditorQuery::IsModified() const
{
    // Trailing blanks and line breaks do not count as a change: "select 1" followed by an empty
    // line equals a stored "select 1".
    return CharsetChanged || FileNameChanged || Name != StoredName ||
           TEditorQueries::RightTrim(SQL) != StoredSQL;
}

bool TEditorQuery::IsFavorite() const
{
    return ImageIndex == kLocalFavoriteImage || ImageIndex == kDatabaseFavoriteImage;
}

// ---- TEditorQueries ----

TEditorQueries::TEditorQueries(void* editor) : FEditor(editor) {}
TEditorQueries::~TEditorQueries() = default;

void TEditorQueries::Clear() { FItems.clear(); }

TEditorQuery* TEditorQueries::Insert(int index)
{
    // An index beyond the ends is pulled in: 99 in a list of three inserts at 3. The list owns the
    // query, and the pointer returned survives later inserts and moves, because just the
    // unique_ptr moves; the merges rely on that for their anchor.
    index = std::clamp(index, 0, Count());
    auto item = std::make_unique<TEditorQuery>(this);
    TEditorQuery* result = item.get();
    FItems.insert(FItems.begin() + index, std::move(item));
    return result;
}

// The index is not checked, and the query is not noted in Removed. Remove is the call for a tab
// that the user closes.
void TEditorQueries::Delete(int index) { FItems.erase(FItems.begin() + index); }

void TEditorQueries::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    // The index to is the final position, counted after the erase: moving 0 to 2 in A, B, C leaves
    // B, C, which then becomes B, C, A.
    auto item = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
}

std::unique_ptr<TEditorQuery> TEditorQueries::Extract(int index)
{
    auto item = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    // The query no longer belongs to a list, so its back pointer is cleared before the caller
    // takes ownership.
    item->FCollection = nullptr;
    return item;
}

QString TEditorQueries::RightTrim(const QString& text)
{
    int n = int(text.size());
    // Cuts all characters up to the space, so tabs, line breaks and other control characters go
    // too.
    while (n > 0 && text[n - 1].unicode() <= ' ')
        --n;
    return text.left(n);
}

QString TEditorQueries::StripAccelerators(const QString& text)
{
    QString result = text;
    // Runs from the right so that a removal does not shift the characters still to be looked at. A
    // doubled ampersand stands for a literal one and loses one half: "a&&b" gives "a&b", while
    // "&1" gives "1".
    for (int i = int(result.size()) - 1; i >= 0; --i) {
        if (result[i] != QLatin1Char('&'))
            continue;
        if (i > 0 && result[i - 1] == QLatin1Char('&')) {
            result.remove(i, 1);
            --i;
        } else {
            result.remove(i, 1);
        }
    }
    return result;
}

bool TEditorQueries::HasAccelerator(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // A doubled ampersand is text, so both halves are stepped over: "a&&b" has no accelerator,
        // "&1" has one.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

int TEditorQueries::NextNumber()
{
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    // Without options the search for a free number starts at 1, and SetNextNumber has nowhere to
    // keep its value.
    return options ? std::max(1, options->NextTabRegName) : 1;
}

void TEditorQueries::SetNextNumber(int value)
{
    if (TBaseSQLEditorOptions* options = AppSQLEditorOptions())
        options->NextTabRegName = value;
}

TEditorQuery* TEditorQueries::Add(const QString& sql, const QString& name, const QString& regName)
{
    // Both the registry name and the caption are worked out before the new query joins the list,
    // so it cannot clash with itself.
    QString reg = regName.isEmpty() ? NextRegName(nullptr) : regName;
    QString caption = name;
    bool generated = false;
    if (caption.isEmpty()) {
        // Takes the smallest number not yet used as a caption, with accelerators ignored. With
        // tabs "&1" and "3" the new one becomes "&2".
        for (int n = 1;; ++n) {
            if (IndexOfName(QString::number(n), true) < 0) {
                caption = MakeAcceleratedName(QString::number(n));
                break;
            }
        }
        generated = true;
    }
    TEditorQuery* query = Append();
    query->RegName = reg;
    query->IsNew = true;
    query->Name = caption;
    // A generated caption counts as stored, so an untouched empty tab is not reported as modified.
    // A caption given by the caller differs from the empty StoredName and does count.
    if (generated)
        query->StoredName = caption;
    query->SQL = sql;
    query->ImageIndex = -1;
    return query;
}

void TEditorQueries::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    // A new query is not in the store and can simply go. Others are kept in Removed, where the
    // merge finds the name and text it needs to decide whether the stored copy may be deleted.
    if (Items(index)->IsNew) {
        Delete(index);
        return;
    }
    Removed.push_back(Extract(index));
}

int TEditorQueries::IndexOfName(const QString& name, bool ignoreAccelerators) const
{
    // The comparison is case-sensitive and ignores blanks at both ends.
    const QString wanted = ignoreAccelerators ? StripAccelerators(name.trimmed()) : name.trimmed();
    for (int i = 0; i < Count(); ++i) {
        const QString own = Items(i)->Name.trimmed();
        if ((ignoreAccelerators ? StripAccelerators(own) : own) == wanted)
            return i;
    }
    return -1;
}

int TEditorQueries::IndexOfRegName(const QString& name) const { return FindByRegName(name, nullptr); }

int TEditorQueries::FindByRegName(const QString& regName, const TEditorQuery* except) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i) != except && Items(i)->RegName == regName)
            return i;
    return -1;
}

// Returns the first free number from NextNumber on, free in this list and in other when one is
// given. With 7 as the next number and "7" taken in other, the result is "8" and 9 is remembered.
// The stored value is capped at the largest 32-bit number.
QString TEditorQueries::NextRegName(const TEditorQueries* other)
{
    qint64 n = NextNumber();
    for (;; ++n) {
        const QString name = QString::number(n);
        if (IndexOfRegName(name) < 0 && (!other || other->IndexOfRegName(name) < 0)) {
            SetNextNumber(int(std::min<qint64>(n + 1, INT32_MAX)));
            return name;
        }
    }
}

QString TEditorQueries::MakeAcceleratedName(const QString& name) const
{
    // Just a single digit can become an accelerator, so "10" comes back unchanged.
    if (name.size() != 1 || !name[0].isDigit() || name[0].unicode() > 127)
        return name;
    const QString accelerated = QLatin1Char('&') + name;
    for (int i = 0; i < Count(); ++i) {
        const QString& other = Items(i)->Name;
        const int amp = int(other.indexOf(QLatin1Char('&')));
        // Two tabs with the same accelerator would compete for the key, so the digit stays plain
        // when another caption has it after its first ampersand.
        if (amp >= 0 && amp + 1 < other.size() && other[amp + 1] == name[0])
            return name;
    }
    return accelerated;
}

bool TEditorQueries::SharedForAllDatabases() const
{
    // A flag of 0 or 1 overrides the option, and a negative one leaves the choice to it.
    // MergeWithStore sets the flag so that its second list reads the same store.
    if (SharedFlag >= 0)
        return SharedFlag != 0;
    TBaseSQLEditorOptions* options = AppSQLEditorOptions();
    return options && options->SameQueriesForAllDb;
}

bool TEditorQueries::HasChanges() const
{
    // A new order or a removed tab has to be saved even when no remaining query was edited.
    if (Reordered || !Removed.empty())
        return true;
    for (const auto& q : FItems)
        if (q->IsModified())
            return true;
    return false;
}

bool TEditorQueries::IsFavoriteAt(int index) const
{
    return index >= 0 && index < Count() && Items(index)->IsFavorite();
}

void TEditorQueries::Assign(const TEditorQueries& source)
{
    // Clear would empty the source if a list were assigned to itself. Just the queries are copied;
    // Removed, Reordered and Keys stay as they are.
    if (&source == this)
        return;
    Clear();
    for (const auto& q : source.FItems)
        q->AssignTo(*Append());
}

bool TEditorQueries::TextChangedSinceStore(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    // Looks at the text alone, so a renamed favourite does not lead SyncFavorite to save its text.
    const TEditorQuery* q = Items(index);
    return q->StoredSQL != RightTrim(q->SQL);
}

TQueryStoreKeys TEditorQueries::StoreKeys(TMetaDatabase* database) const
{
    // Keys set by hand win over those derived from the database.
    if (!Keys.Current.isEmpty())
        return Keys;
    return QueryStoreKeys(database, SharedForAllDatabases());
}

QString TEditorQueries::ReadLockName()
{
    IServerKind* kind = GetServerKind();
    // The lock carries the base name of the help file, so copies with the same help file name
    // share it: "App.chm" gives "AppSQLEditorQueriesReading".
    const QString base = kind ? QFileInfo(kind->GetHelpFileName()).completeBaseName()
                              : QStringLiteral("Harlock");
    return base + QStringLiteral("SQLEditorQueriesReading");
}

QString TEditorQueries::WriteLockName()
{
    // Writing has a lock of its own because a save holds it from the merge to the end. Readers are
    // then shut out just during the rewrite, and the merge can load the store in between.
    IServerKind* kind = GetServerKind();
    const QString base = kind ? QFileInfo(kind->GetHelpFileName()).completeBaseName()
                              : QStringLiteral("Harlock");
    return base + QStringLiteral("SQLEditorQueriesWriting");
}

// ---- Load ----

void TEditorQueries::Load(TMetaDatabase* database)
{
    FDatabase = database;
    // Both the current layout and an absent store return 3, so just an older layout is rewritten.
    // LoadLocked has released the read lock by now, which Save needs to take itself.
    if (LoadLocked(database) < 3) {
        // An older layout is written in the current one at once; its key stays.
        Reordered = true;
        // The last argument turns the merge off. With it on, the merge would load the same old
        // layout, which would start another save, and so on without end.
        QString error;
        Save(database, false, error, true);
    }
}

int TEditorQueries::LoadLocked(TMetaDatabase* database)
{
    // The lock comes before Clear, so when it cannot be had the exception leaves the queries in
    // memory as they were.
    TStoreLock readLock(ReadLockName(), ReadLockTimeout);
    if (!readLock.Owned())
        throw EEditorQueriesLocked(LockedText());
    Loaded = false;
    Clear();

    const TQueryStoreKeys keys = StoreKeys(database);
    TRegistry reg;
    int layout = 0;
    QString key;
    // The newest layout wins, and the older keys are looked at just when the newer ones do not
    // exist. This keeps an old key, which stays after the conversion, from being read again.
    if (!keys.Current.isEmpty() && reg.KeyExists(keys.Current)) {
        layout = 3;
        key = keys.Current;
    } else if (!keys.Layout2.isEmpty() && reg.KeyExists(keys.Layout2)) {
        layout = 2;
        key = keys.Layout2;
    } else if (!keys.Layout1.isEmpty() && reg.KeyExists(keys.Layout1)) {
        layout = 1;
        key = keys.Layout1;
    }
    if (layout == 0)
        return 3;

    reg.BeginRead();
    TSubKey subs[5];
    for (int i = 0; i < 5; ++i)
        subs[i] = ReadSubKey(reg, key + QLatin1Char('\\') + kSubKeys[i]);
    // Opened after the sub-keys, since ReadSubKey moves reg to another key. Each way out from here
    // on must call EndRead.
    if (!reg.OpenKeyReadOnly(key)) {
        reg.EndRead();
        return 3;
    }
    Loaded = true;
    const QStringList names = reg.GetValueNames();
    IEditorFavorites* favorites = FEditor ? GetEditorFavorites() : nullptr;
    // One query is made for each value of the main key, and the sub-keys merely add to it. A query
    // without a value here is not loaded, whatever the sub-keys hold.
    for (const QString& v : names) {
        TEditorQuery* q = Append();
        QString text;
        uint32_t type = 0;
        QByteArray data;
        if (reg.TryReadRawData(v, &type, &data)) {
            if (layout == 3 && type == REG_MULTI_SZ) {
                // The counterpart of SplitLines in Save: one string per line, joined again with
                // \r\n.
                text = reg.ReadMultiSz(v).join(QStringLiteral("\r\n"));
            } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
                if (data.endsWith('\0'))
                    data.chop(1);
                // Layout 1 wrote the text as UTF-8 too: both decode the same here.
                text = ReplaceTextMacros(QString::fromUtf8(data));
            }
        }
        // The value name serves as the caption until the Names sub-key supplies a real one below.
        q->Name = q->StoredName = v;
        q->SQL = RightTrim(text);
        q->StoredSQL = q->SQL;
        q->RegName = v;
        q->ImageIndex = -1;
        q->FavPath.clear();
        qint64 number = 0;
        // Keeps the next number ahead of the names in use: loading "12" while the next number is 5
        // moves it to 13.
        if (IsDecimal(v, &number) && number >= NextNumber())
            SetNextNumber(int(std::min<qint64>(number + 1, INT32_MAX)));
        bool found = false;
        QString s = SubString(subs[0], v, &found);
        if (found)
            q->Name = q->StoredName = s;
        int32_t image = 0;
        // A stored 0 is read as no image, the same as -1.
        if (SubInteger(subs[1], v, &image))
            q->ImageIndex = image == 0 ? -1 : image;
        s = SubString(subs[2], v, &found);
        // Written past the setter, because reading a value must not raise CharsetChanged.
        if (found)
            q->FCharsetString = s;
        s = SubString(subs[3], v, &found);
        if (found) {
            q->FavPath = s;
            QString favText;
            // IsFavorite tests ImageIndex, so the image must have been read before this. The
            // favourite's own text then replaces the one from the store, and becomes the baseline
            // for later changes.
            if (favorites && q->IsFavorite() &&
                favorites->FindFavorite(database, q->RegName, q->FavPath, q->ImageIndex,
                                        &favText)) {
                q->SQL = favText;
                q->StoredSQL = RightTrim(favText);
            }
        }
        s = SubString(subs[4], v, &found);
        if (found) {
            // The setter raises FileNameChanged, which is taken back when the file exists. If it
            // does not, the flag stays and the query counts as modified.
            q->SetFileName(s);
            if (!s.isEmpty() && QFileInfo::exists(s)) {
                q->FileLinked = true;
                q->FileNameChanged = false;
            }
        }
    }
    reg.EndRead();
    return layout;
}

// ---- Save ----

void TEditorQueries::Save(TMetaDatabase* database, bool force, QString& errorText, bool noMerge)
{
    errorText.clear();
    FDatabase = database;
    if (!force && !HasChanges())
        return;
    // Held until Save returns, so no other copy can write between the merge's reading of the store
    // and the rewrite.
    TStoreLock writeLock(WriteLockName(), SaveLockTimeout);
    if (!writeLock.Owned())
        throw EEditorQueriesLocked(LockedText());
    // False means that the user cancelled one of the merge questions; nothing has been written to
    // this store and Removed is still filled.
    if (!noMerge && !MergeWithStore())
        return;
    // An empty key means there is nowhere to write. Stopping here matters, because the rewrite
    // below starts with a delete.
    const QString key = StoreKeys(database).Current;
    if (key.isEmpty())
        return;
    // The questions (favourites, texts too large) come before the rewrite, so no dialog
    // waits while the store is locked for reading or the registry store for writing.
    std::vector<char> skipped(size_t(Count()), 0);
    for (int i = 0; i < Count(); ++i) {
        TEditorQuery* q = Items(i);
        if (q->IsFavorite()) {
            if (FEditor)
                SyncFavorite(i, q->SaveFavoriteSilently);
        } else if (q->SQL.size() > kMaxStoredQueryLength) {
            // Without a handler the answer stays false and the query is left out of the rewrite.
            bool proceed = false;
            if (OnQueryTooLarge)
                OnQueryTooLarge(i, proceed);
            skipped[size_t(i)] = !proceed;
        }
    }
    TStoreLock readLock(ReadLockName(), ReadLockTimeout);
    if (!readLock.Owned())
        throw EEditorQueriesLocked(LockedText());

    TRegistry reg;
    const bool shared = SharedForAllDatabases();
    bool written = false;
    // The rewrite is one update: another copy and a crash see the old store or the new one.
    reg.BeginUpdate();
    try {
        // Deleting the key drops the values of queries that are gone from the list, so no separate
        // clean-up is needed.
        reg.DeleteKey(key);
        reg.CreateKey(key);
        for (const QString& sub : kSubKeys)
            reg.CreateKey(key + QLatin1Char('\\') + sub);
        written = true;
        for (int i = 0; i < Count(); ++i) {
            TEditorQuery* q = Items(i);
            QString queryError;
            if (skipped[size_t(i)])
                continue;
            if (q->IsFavorite()) {
                reg.OpenKey(key, false);
                // The text of a favourite lives with the favourites. The empty value is still
                // needed, because LoadLocked makes one query for each value name.
                reg.WriteMultiSz(q->RegName, {});
            } else if (q->SQL.size() <= kMaxStoredQueryLength) {
                // A registry error is caught for each query, so one text that cannot be written
                // does not undo the others. The messages are gathered in errorText, one per line.
                try {
                    reg.OpenKey(key, false);
                    reg.WriteMultiSz(q->RegName, SplitLines(RightTrim(q->SQL)));
                } catch (const ERegistryException&) {
                    queryError = LocalizeMessage(
                                     QStringLiteral("sCantSaveQuery"),
                                     QStringLiteral("Can't save the query from tab '%s'! Perhaps "
                                                    "the query is too large."))
                                     .replace(QStringLiteral("%s"), q->Name);
                }
            }
            if (!queryError.isEmpty()) {
                if (!errorText.isEmpty())
                    errorText += QStringLiteral("\r\n");
                errorText += queryError;
            } else if (q->SQL.size() <= kMaxStoredQueryLength || q->IsFavorite()) {
                // Reached just when the text went through. A query that failed keeps its old
                // baseline, so its edits still differ from StoredName and StoredSQL.
                q->MarkStored();
                q->IsNew = false;
            }
            // The sub-key is opened for each value because reg works on one open key at a time.
            // Errors are passed over: LoadLocked has a fallback for each of these values, so their
            // loss does not cost the query itself.
            auto writeSub = [&](const QString& sub, auto&& write) {
                try {
                    if (reg.OpenKey(key + QLatin1Char('\\') + sub, false))
                        write();
                } catch (const ERegistryException&) {
                }
            };
            if (!(q->IsFavorite() && shared)) {
                writeSub(kNames, [&] { reg.WriteString(q->RegName, q->Name); });
                writeSub(kImages, [&] { reg.WriteInteger(q->RegName, q->ImageIndex); });
                writeSub(kCharsets, [&] { reg.WriteString(q->RegName, q->CharsetString()); });
                writeSub(kFavPath, [&] { reg.WriteString(q->RegName, q->FavPath); });
            }
            writeSub(kFileNames, [&] { reg.WriteString(q->RegName, q->FileName()); });
            q->CharsetChanged = false;
            q->FileNameChanged = false;
        }
        reg.Commit();
    } catch (...) {
        // Other failures undo the whole rewrite and go on to the caller. Removed is not cleared
        // then, so a later save can still carry out the deletions.
        reg.Rollback();
        throw;
    }
    if (written)
        Removed.clear();
}

// ---- SaveQuery ----

void TEditorQueries::SaveQuery(TEditorQuery* query, const QString& storeKey)
{
    // Favourites are left to Save, which asks before it writes into them.
    if (!query || !query->IsModified() || query->IsFavorite())
        return;
    // The locks are taken in the same order as in Save, write before read, so that two copies
    // cannot wait for each other. A busy lock just ends the call, and the query stays modified for
    // a later save.
    TStoreLock writeLock(WriteLockName(), SaveQueryLockTimeout);
    if (!writeLock.Owned())
        return;
    TStoreLock readLock(ReadLockName(), ReadLockTimeout);
    if (!readLock.Owned())
        return;
    const QString key = storeKey.isEmpty() ? StoreKeys(FDatabase).Current : storeKey;
    if (key.isEmpty())
        return;
    try {
        TRegistry reg;
        if (!reg.OpenKey(key, true))
            return;
        if (query->IsNew) {
            // Another copy may have stored a query under the same number since this one was made.
            // A free number is then looked for in both this list and the store, or the write would
            // replace the other query.
            if (FindByRegName(query->RegName, query) >= 0 || reg.ValueExists(query->RegName)) {
                qint64 n = NextNumber();
                for (;; ++n) {
                    const QString name = QString::number(n);
                    if (FindByRegName(name, query) < 0 && !reg.ValueExists(name)) {
                        query->RegName = name;
                        SetNextNumber(int(std::min<qint64>(n + 1, INT32_MAX)));
                        break;
                    }
                }
            }
        } else if (reg.ValueExists(query->RegName)) {
            const QString stored =
                RightTrim(reg.ReadMultiSz(query->RegName).join(QStringLiteral("\r\n")));
            if (stored != query->StoredSQL)
                return; // another copy changed it; the full save merges it
        }
        if (query->SQL.size() > kMaxStoredQueryLength)
            return;
        reg.WriteMultiSz(query->RegName, SplitLines(RightTrim(query->SQL)));
        // Set right after the write, so a return further down leaves the text correctly marked as
        // stored even if the name was not.
        query->StoredSQL = RightTrim(query->SQL);
        // Remembered before the flag is cleared, since a new query has no earlier name to compare
        // with.
        const bool wasNew = query->IsNew;
        query->IsNew = false;
        if (!reg.OpenKey(key + QLatin1Char('\\') + kNames, true))
            return;
        // The name was changed by another copy. It is left alone, and StoredName keeps the old
        // value so that the next full save can see both changes.
        if (!wasNew && reg.ValueExists(query->RegName) &&
            reg.ReadWideString(query->RegName).trimmed() != query->StoredName.trimmed())
            return;
        reg.WriteString(query->RegName, query->Name);
        query->StoredName = query->Name;
        if (reg.OpenKey(key + QLatin1Char('\\') + kImages, true))
            reg.WriteInteger(query->RegName, query->ImageIndex);
        if (reg.OpenKey(key + QLatin1Char('\\') + kFavPath, true))
            reg.WriteString(query->RegName, query->FavPath);
    } catch (const ERegistryException&) {
    }
}

// ---- Merge ----

bool TEditorQueries::MergeWithStore()
{
    // The store is read into a second list with the same keys and sharing flag, so that both lists
    // describe the same place.
    TEditorQueries store(FEditor);
    store.SharedFlag = SharedForAllDatabases() ? 1 : 0;
    store.Keys = Keys;
    store.Load(FDatabase);

    for (auto& own : FItems) {
        if (!own->IsNew)
            continue;
        if (own->IsFavorite()) {
            // The favourite is already in the store, so it is merged as a known query instead of
            // being added twice.
            if (store.IndexOfRegName(own->RegName) >= 0)
                own->IsNew = false;
        } else if (FindByRegName(own->RegName, own.get()) >= 0 ||
                   store.IndexOfRegName(own->RegName) >= 0) {
            // Two copies can each have made a new "5". The own query gives up its number and gets
            // one that is free in both lists, so the two stay separate.
            own->RegName.clear();
            own->RegName = NextRegName(&store);
        }
    }
    // Cleared before the merge, which sets it again for favourites whose conflict the user has
    // just settled.
    for (auto& own : FItems)
        own->SaveFavoriteSilently = false;

    bool ok;
    // A new order made here wins, so the store's changes are brought into this list. Otherwise the
    // store's order wins: the own changes go into the store list, which is then copied back. That
    // copy makes new objects, so query pointers taken before the save are no longer valid.
    if (Reordered) {
        ok = MergeFromStore(store);
    } else {
        ok = MergeIntoStore(store);
        if (ok)
            Assign(store);
    }
    if (!ok)
        return false;
    Renumber();
    return true;
}

void TEditorQueries::Renumber()
{
    // Nothing happens until one number passes the upper limit; then each number above the lower
    // one gets the smallest free number. In a list "1610612737", "1073741824", "3" the first two
    // become "1" and "2", and the next number is 4. The gap between the limits keeps this from
    // being repeated at each save.
    bool tooLarge = false;
    for (auto& q : FItems) {
        qint64 n = 0;
        if (IsDecimal(q->RegName, &n) && n > 1610612736)
            tooLarge = true;
    }
    if (!tooLarge)
        return;
    for (auto& q : FItems) {
        qint64 n = 0;
        if (!IsDecimal(q->RegName, &n) || n <= 1073741823)
            continue;
        for (qint64 k = 1;; ++k)
            if (IndexOfRegName(QString::number(k)) < 0) {
                q->RegName = QString::number(k);
                break;
            }
    }
    qint64 largest = 0;
    for (auto& q : FItems) {
        qint64 n = 0;
        if (IsDecimal(q->RegName, &n))
            largest = std::max(largest, n);
    }
    // The remaining numbers lie at or below the lower limit, so the sum fits an int.
    SetNextNumber(int(largest + 1));
}

bool TEditorQueries::FavoriteChangedElsewhere(TEditorQuery* query, QString* favoriteText)
{
    IEditorFavorites* favorites = GetEditorFavorites();
    if (!FEditor || !favorites || !query->IsFavorite() || !query->IsModified())
        return false;
    if (!favorites->FindFavorite(FDatabase, query->RegName, query->FavPath, query->ImageIndex,
                                 favoriteText))
        return false;
    // Compared with the text last stored here, so a difference means that the favourite was edited
    // by somebody else in the meantime.
    return RightTrim(*favoriteText) != query->StoredSQL;
}

// A new favourite-linked query whose favourite changed elsewhere; false on Cancel.
bool TEditorQueries::AskNewFavorite(TEditorQuery* query, TEditorQueries* own)
{
    QString favoriteText;
    if (FavoriteChangedElsewhere(query, &favoriteText)) {
        QString newName = query->Name;
        const TMergeQueryAction action = EditorQueriesUI().AskMerge(
            query->Name, query->Name, false, newName, own, own, true);
        if (action == maCancel)
            return false;
        // Ignoring the own version takes over the favourite's text. Saving both gives the query a
        // new caption and registry name, which leaves the existing favourite alone. With any other
        // answer the own text stays and will replace the favourite.
        if (action == maIgnoreCurrent) {
            query->SQL = favoriteText;
            query->StoredSQL = query->SQL;
        } else if (action == maSaveBoth) {
            query->Name = MakeAcceleratedName(newName);
            query->RegName = query->Name;
        }
        // The user has answered already; Save passes this flag to SyncFavorite as force, which
        // skips a second question.
        query->SaveFavoriteSilently = true;
    }
    return true;
}

namespace {

bool Renamed(const QString& a, const QString& b) { return a != b; }

TQueryNameChoice AskWhichName(const QString& own, const QString& other)
{
    return EditorQueriesUI().AskName(own, other);
}

} // namespace

bool TEditorQueries::MergeIntoStore(TEditorQueries& store)
{
    for (const auto& removed : Removed) {
        const int i = store.IndexOfRegName(removed->RegName);
        // A query closed here is deleted from the store just when nobody has touched it there. If
        // its name or text changed since, it stays and comes back as a tab.
        if (i >= 0 && store[i]->Name == removed->StoredName &&
            store[i]->StoredSQL == removed->StoredSQL)
            store.Delete(i);
    }
    // The last own query that was found in or put back into the store list. It tells where a
    // restored neighbour belongs.
    TEditorQuery* anchor = nullptr;
    for (int index = 0; index < Count(); ++index) {
        TEditorQuery* own = Items(index);
        if (own->IsNew) {
            if (!AskNewFavorite(own, this))
                return false;
            TEditorQuery* added = store.Add(QString(), own->Name, own->RegName);
            added->AssignKeepFileName(*own);
            continue;
        }
        const int a = store.IndexOfRegName(own->RegName);
        if (a < 0) {
            if (own->Name == own->StoredName && RightTrim(own->SQL) == own->StoredSQL)
                continue; // deleted elsewhere and untouched here
            int at;
            // After the anchor: with the anchor at 2 the query goes to 3. Without one its own
            // index is used, cut to the length of the store list.
            if (anchor)
                at = store.FindByRegName(anchor->RegName, nullptr) + 1;
            else
                at = store.Count() < index ? store.Count() : index;
            TEditorQuery* back = store.Insert(at);
            back->AssignKeepFileName(*own);
            anchor = back;
            continue;
        }
        TEditorQuery* there = store[a];
        anchor = there;
        // The own stored name and text are the last state both sides shared. With "select 1"
        // stored, "select 2" here and "select 1" there, just the own side changed, so its text
        // wins without a question.
        const bool renamedHere = Renamed(own->Name, own->StoredName);
        const bool textHere = RightTrim(own->SQL) != own->StoredSQL;
        const bool renamedThere = Renamed(there->Name, own->StoredName);
        const bool textThere = there->StoredSQL != own->StoredSQL;
        if (!renamedHere && !own->IsModified())
            continue;
        if (!renamedThere && !textThere) {
            there->AssignKeepFileName(*own);
        } else if (textHere && textThere) {
            // Both texts changed, so neither can be chosen without the user. If the answer is to
            // ignore the own version, the store's query stays as it is.
            QString newName = own->Name;
            const TMergeQueryAction action =
                EditorQueriesUI().AskMerge(own->Name, there->Name, renamedHere && renamedThere,
                                           newName, &store, this, true);
            if (action == maCancel)
                return false;
            if (action == maUseCurrent) {
                there->AssignKeepFileName(*own);
            } else if (action == maSaveBoth) {
                TEditorQuery* both = store.Insert(a + 1);
                both->AssignKeepFileName(*own);
                both->Name = store.MakeAcceleratedName(newName);
                // The copy still carries the RegName of the query beside it. A favourite is named
                // after its caption, other queries take the next free number.
                if (both->IsFavorite()) {
                    both->RegName = both->Name;
                } else {
                    both->RegName.clear();
                    both->RegName = NextRegName(&store);
                }
                anchor = both;
            }
            // The anchor is the query just decided on, either the store's own or the second one
            // inserted for saving both.
            if (anchor->IsFavorite())
                anchor->SaveFavoriteSilently = true;
        } else {
            // Here at most one side changed the text, so changes can be combined: a new text from
            // here with a new name from there. Copying the whole query would lose the name given
            // there.
            if (textHere)
                there->SQL = own->SQL;
            if (renamedHere && renamedThere) {
                const TQueryNameChoice choice = AskWhichName(own->Name, there->Name);
                if (choice == qncCancel)
                    return false;
                if (choice == qncOwn)
                    there->Name = own->Name;
            } else if (renamedHere) {
                there->Name = own->Name;
            }
            there->SetCharsetString(own->CharsetString());
            // A blank file name here does not remove the one in the store.
            there->SetFileName(own->FileName().trimmed().isEmpty() ? there->FileName()
                                                                   : own->FileName());
            there->FileLinked = own->FileLinked || there->FileLinked;
        }
    }
    return true;
}

bool TEditorQueries::MergeFromStore(TEditorQueries& store)
{
    TEditorQuery* anchor = nullptr;
    for (int s = 0; s < store.Count(); ++s) {
        TEditorQuery* there = store[s];
        // Looked up afresh in each round, because inserts further down shift the positions in this
        // list.
        const int ownIndex = IndexOfRegName(there->RegName);
        if (ownIndex < 0) {
            auto removed = std::find_if(Removed.begin(), Removed.end(), [&](const auto& r) {
                return r->RegName == there->RegName;
            });
            if (removed != Removed.end()) {
                // Closed here and unchanged there, so it stays closed. If the store's version has
                // changed it is put back behind the anchor, and its entry in Removed is dropped.
                if (there->Name == (*removed)->StoredName &&
                    there->StoredSQL == (*removed)->StoredSQL)
                    continue;
                const int at = anchor ? FindByRegName(anchor->RegName, nullptr) + 1 : Count();
                TEditorQuery* back = Insert(at);
                back->AssignKeepFileName(*there);
                anchor = back;
                Removed.erase(removed);
            } else {
                // Neither open nor closed here, so another copy has added it; it goes to the end.
                TEditorQuery* added = Add(QString(), there->Name, there->RegName);
                added->AssignKeepFileName(*there);
            }
            continue;
        }
        TEditorQuery* q = Items(ownIndex);
        anchor = q;
        const bool renamedThere = there->Name != q->StoredName;
        const bool textThere = there->StoredSQL != q->StoredSQL;
        if (!renamedThere && !textThere)
            continue;
        const bool renamedHere = q->Name != q->StoredName;
        const bool textHere = RightTrim(q->SQL) != q->StoredSQL;
        if (!renamedHere && !textHere) {
            q->AssignKeepFileName(*there);
        } else if (textHere && textThere) {
            QString newName = q->Name;
            const TMergeQueryAction action =
                EditorQueriesUI().AskMerge(q->Name, there->Name, renamedHere && renamedThere,
                                           newName, &store, this, true);
            if (action == maCancel)
                return false;
            if (action == maIgnoreCurrent) {
                q->AssignKeepFileName(*there);
            } else if (action == maSaveBoth) {
                q->Name = MakeAcceleratedName(newName);
                if (q->IsFavorite()) {
                    q->SaveFavoriteSilently = true;
                    q->RegName = q->Name;
                    q->IsNew = true;
                }
                // The store's version takes the old position and the own query moves one place on,
                // while q stays valid. A copy that is not a favourite gets a new number, since q
                // keeps the old one.
                TEditorQuery* copy = Insert(ownIndex);
                copy->AssignKeepFileName(*there);
                if (!copy->IsFavorite()) {
                    copy->RegName.clear();
                    copy->RegName = NextRegName(&store);
                }
            }
            if (q->IsFavorite())
                q->SaveFavoriteSilently = true;
        } else {
            if (textThere) {
                q->SQL = there->SQL;
                // The baseline moves with the text, so a text taken from the store does not count
                // as an edit made here.
                q->StoredSQL = there->StoredSQL;
            }
            if (renamedHere && renamedThere) {
                const TQueryNameChoice choice = AskWhichName(q->Name, there->Name);
                if (choice == qncCancel)
                    return false;
                if (choice == qncOther)
                    q->Name = there->Name;
            } else if (renamedThere) {
                q->Name = there->Name;
            }
        }
    }
    // The loop above follows the store's queries and so does not meet new favourites that the
    // store lacks. They get their question here.
    for (auto& own : FItems)
        if (own->IsNew && own->IsFavorite() && own->IsModified() &&
            store.IndexOfRegName(own->RegName) < 0 && !AskNewFavorite(own.get(), this))
            return false;
    return true;
}

// ---- Favourites ----

void TEditorQueries::SaveToFavorite(int index)
{
    IEditorFavorites* favorites = GetEditorFavorites();
    if (!favorites || index < 0 || index >= Count())
        return;
    TEditorQuery* q = Items(index);
    // With the hook set, the text comes from there instead of from the SQL field.
    const QString text = CurrentText ? CurrentText(index) : q->SQL;
    favorites->EditFavorite(FDatabase, q->RegName, q->FavPath, q->ImageIndex, text);
    // The favourite is up to date now, so the next sync finds no change and does not ask again.
    q->MarkStored();
}

void TEditorQueries::RecreateFavorite(int index)
{
    IEditorFavorites* favorites = GetEditorFavorites();
    if (!favorites || index < 0 || index >= Count())
        return;
    TEditorQuery* q = Items(index);
    favorites->AddFavorite(FDatabase, q->Name, q->FavPath, q->ImageIndex, q->SQL);
}

// Returns true when the favourite was saved or recreated. With force set there is no question, and
// without a Confirm hook the answer counts as no.
bool TEditorQueries::SyncFavorite(int index, bool force)
{
    IEditorFavorites* favorites = GetEditorFavorites();
    // While the favourites change the tabs, the tabs do not write back into them.
    if (!favorites || !IsFavoriteAt(index) || TFavoriteObserver::Busy())
        return false;
    TEditorQuery* q = Items(index);
    QString text;
    if (favorites->FindFavorite(FDatabase, q->RegName, q->FavPath, q->ImageIndex, &text)) {
        if (!TextChangedSinceStore(index))
            return false;
        TBaseSQLEditorOptions* options = AppSQLEditorOptions();
        // The tests run from cheap to costly, and the dialog opens just when neither force nor the
        // option has settled the matter.
        if (force || (options && options->AlwaysSaveFavorite) ||
            (EditorQueriesUI().Confirm &&
             EditorQueriesUI().Confirm(
                 LocalizeMessage(QStringLiteral("sFavoriteSave"),
                                 QStringLiteral("Favorite Query '%s' has been changed.\r\nSave "
                                                "changes?"))
                     .replace(QStringLiteral("%s"), q->Name)))) {
            SaveToFavorite(index);
            return true;
        }
        return false;
    }
    // AlwaysSaveFavorite does not count here: a favourite that was deleted or moved comes back
    // after a yes or with force, not through the option.
    if (force ||
        (EditorQueriesUI().Confirm &&
         EditorQueriesUI().Confirm(
             LocalizeMessage(QStringLiteral("sFavoriteRecreate"),
                             QStringLiteral("Favorite Query '%s' has been deleted or "
                                            "moved.\r\nRecreate?"))
                 .replace(QStringLiteral("%s"), q->Name)))) {
        RecreateFavorite(index);
        return true;
    }
    return false;
}

} // namespace harlock
