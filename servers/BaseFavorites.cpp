/*
 * Keeps a database's favourite queries in a tree below a favourites root, backed by the registry
 * and by a table inside an InterBase/Firebird database. Loading rebuilds the tree from the
 * registry and then adds the table's rows; saving rewrites the registry key from the tree. On a
 * query, ParentKind names the store: -1 is the registry, zero and up is a row ID. The methods
 * share one binding, FDatabase and FFavoritesNode, which Bind replaces, so work goes to whatever
 * was bound last. Folder paths travel as captions joined with FSeparator.
 */
#include "servers/BaseFavorites.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/Registry.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "servers/BaseServer.h"
#include "servers/IFErrors.h"
#include "shell/CommonFunx.h"
#include "widgets/treelist/TreeList.h"

#include <QStringDecoder>

#include <memory>

namespace harlock {

namespace {

// Adds a leading backslash only where it is missing, so "A\B" becomes "\A\B" and "\A\B" stays as
// it is.
QString Absolute(const QString& key)
{
    return key.startsWith(QLatin1Char('\\')) ? key : QLatin1Char('\\') + key;
}

// The favourites root counts as a folder too, so a query placed directly below it is handled like
// one in a user folder.
bool IsFolderKind(int32_t kind)
{
    return kind == nkUserFolder || kind == nkFavoriteQueries;
}

bool IsFavoriteKind(int32_t kind)
{
    return kind == nkFavoriteQuery || kind == nkStoredFavoriteQuery;
}

// Writes the low byte of each UTF-16 unit first, whatever the byte order of the machine: "A"
// (0x0041) gives the bytes 41 00. FromUtf16Bytes reads the same order, so the two must change
// together.
QByteArray Utf16Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString FromUtf16Bytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    // The bound i + 1 < size drops an odd byte at the end: five bytes give two characters.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8))));
    return text;
}

// The old layout keeps UTF-8 text; bytes that are no UTF-8 are taken as ANSI text.
QString FromOldValue(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a QString, so this assignment has to come
    // before hasError() is asked.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError() || (text.isEmpty() && !bytes.isEmpty()))
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace

// Holds the one editor callback for the program. It is empty until someone assigns to the returned
// reference, which is why ShowFavoriteEditor tests it before the call.
TFavoriteEditorRunner& FavoriteEditorRunner()
{
    static TFavoriteEditorRunner runner;
    return runner;
}

// The store is created on the first call and owned by the static pointer, so callers must not
// delete it. They all share its current binding as well.
TBaseFavorites* FavoritesStore()
{
    static const std::unique_ptr<TBaseFavorites> store = std::make_unique<TIFFavorites>();
    return store.get();
}

// The separator becomes part of the paths written to the table's FAV_PATH column. With another
// value, rows saved earlier would no longer split into their folders.
TBaseFavorites::TBaseFavorites() : FSeparator(QStringLiteral(")#(")) {}
TBaseFavorites::~TBaseFavorites() = default;

// Gives null without a tree or a node, so callers test the result instead of testing both
// beforehand.
TExplorerObject* TBaseFavorites::Payload(const TcxTreeListNode* node) const
{
    return FTree && node ? FTree->Payload(node) : nullptr;
}

// An assigned OnMessage takes the text and the general error hook stays silent; with neither of
// them set, the text is dropped.
void TBaseFavorites::Message(const QString& text) const
{
    if (OnMessage)
        OnMessage(text);
    else if (ServerUIHooks().ErrorMessage)
        ServerUIHooks().ErrorMessage(text, {});
}

// Sets the database and favourites root that the other methods work on. The root is searched from
// the node's counterpart in the main tree upwards, the node itself included. FFavoritesNode may
// end up null, so users of it have to test it.
void TBaseFavorites::Bind(TcxTreeListNode* node, TMetaDatabase* database)
{
    FDatabase = database;
    FFavoritesNode = nullptr;
    TcxTreeListNode* main = FTree && node ? FTree->GetMainTreeNode(node) : node;
    for (TcxTreeListNode* n = main; n; n = n->Parent())
        if (n->ImageIndex() == nkFavoriteQueries) {
            FFavoritesNode = n;
            break;
        }
    // Reached when the node lies outside a favourites branch or is null. The root is then looked
    // up by database, with false passed so that the lookup does not ask for loading.
    if (!FFavoritesNode && database)
        FFavoritesNode = FindFavoritesNode(database, false);
}

TcxTreeListNode* TBaseFavorites::FindFavoritesNode(TMetaDatabase* database, bool load)
{
    return FTree ? FTree->FindFavoritesNode(database, load) : nullptr;
}

// The base class has no second store; with this answer LoadFavorites stops after the registry.
// TIFFavorites overrides it with a query on the system tables.
bool TBaseFavorites::StorageExists()
{
    return false;
}

// Only binds, and keeps the current database when the node has no payload.
// TIFFavorites::AddFavorite calls it first, because it takes its connection from FDatabase.
bool TBaseFavorites::AddFavorite(TcxTreeListNode* node)
{
    TExplorerObject* payload = Payload(node);
    Bind(node, payload ? static_cast<TMetaDatabase*>(payload->Database) : FDatabase);
    return true;
}

namespace {

// The key of the database's favourites below a favourites root.
QString FavoritesKeyOf(const QString& root, TMetaDatabase* database)
{
    // Without a database the key is empty, not the bare root, which would cover the favourites of
    // all databases.
    if (!database)
        return {};
    return Absolute(root) + QLatin1Char('\\') +
           EncodeRegistryKeyName(QString::fromUtf8(database->GetAlias()));
}

} // namespace

QString TBaseFavorites::DatabaseKey(TMetaDatabase* database) const
{
    TBaseServer* server = GetBaseServer();
    return server ? FavoritesKeyOf(server->GetFavoritesKey(), database) : QString();
}

QString TBaseFavorites::OldDatabaseKey(TMetaDatabase* database) const
{
    TBaseServer* server = GetBaseServer();
    return server ? FavoritesKeyOf(server->GetOldFavoritesKey(), database) : QString();
}

// ---------------------------------------------------------------------------------------
// The registry store

void TBaseFavorites::LoadFavorites(TcxTreeListNode* favoritesNode, TMetaDatabase* database)
{
    // The order matters: ReadRegistry empties the favourites node before it fills it, so table
    // rows added earlier would be lost.
    Bind(favoritesNode, database);
    ReadRegistry();
    if (FFavoritesNode && FDatabase && FDatabase->GetConnected() && StorageExists())
        LoadStoredFavorites(FFavoritesNode);
}

void TBaseFavorites::SaveFavorites(TcxTreeListNode* node, TMetaDatabase* database)
{
    Bind(node, database);
    WriteRegistry();
}

// Without a connected database and a root node, the tree is left untouched. Otherwise the children
// are deleted first, so a database with no key in either layout ends up with an empty favourites
// node.
void TBaseFavorites::ReadRegistry()
{
    if (!FDatabase || !FDatabase->GetConnected() || !FFavoritesNode)
        return;
    FFavoritesNode->DeleteChildren();
    TRegistry registry;
    TRegistryRead read(registry);
    bool oldFormat = false;
    if (!registry.OpenKeyReadOnly(DatabaseKey(FDatabase))) {
        // The old key is tried only if the new one cannot be opened; the two are not merged.
        // WriteRegistry writes under the new key, so after a save the new layout is the one that
        // gets read.
        if (!registry.OpenKeyReadOnly(OldDatabaseKey(FDatabase)))
            return;
        oldFormat = true;
    }
    ReadRegistryFolder(registry, FFavoritesNode, oldFormat);
}

// Rebuilds one folder from the currently open key: first the subkeys as folders, by recursion,
// then the values as queries. The registry object is shared by all levels, so each level must
// leave it at the position it found.
void TBaseFavorites::ReadRegistryFolder(TRegistry& registry, TcxTreeListNode* parent,
                                        bool oldFormat)
{
    // Opening a subkey moves the registry away from this folder. Returning here after each one
    // lets the next name open relative to this key, and lets the values below be read from this
    // folder and not from its last subfolder.
    const TRegistry::TKeyPosition here = registry.Position();
    for (const QString& name : registry.GetKeyNames()) {
        if (!registry.OpenKeyReadOnly(name))
            continue;
        TcxTreeListNode* folder = FTree->AddFolder(parent, name, 0, FDatabase);
        try {
            ReadRegistryFolder(registry, folder, oldFormat);
        } catch (...) {
            registry.RestorePosition(here);
            throw;
        }
        registry.RestorePosition(here);
    }
    const QStringList values = registry.GetValueNames();
    if (values.isEmpty())
        return;
    // The first value holds the folder's own number, which WriteRegistryNode writes as "ID" before
    // anything else. The root has no use for it, and a value that cannot be read as an integer
    // counts as 0.
    if (parent != FFavoritesNode)
        if (TExplorerObject* payload = Payload(parent)) {
            try {
                payload->ParentKind = registry.ReadInteger(values.first());
            } catch (const std::exception&) {
                payload->ParentKind = 0;
            }
        }
    const QString path = GetNodeFavoritePath(parent);
    // Index 0 is the folder's number, so queries start at 1: from the values ID, q1, q2 the nodes
    // q1 and q2 are made.
    for (qsizetype i = 1; i < values.size(); ++i) {
        const QString& name = values[i];
        QString text;
        // The value's type selects the decoding: binary data holds the UTF-16 bytes made by
        // Utf16Bytes, other values of the new layout are read as plain strings. A value that fails
        // to read is skipped and the rest of the folder is still loaded.
        try {
            if (oldFormat)
                text = FromOldValue(registry.ReadString(name));
            else if (registry.GetDataType(name) == rdBinary)
                text = FromUtf16Bytes(registry.ReadBinaryData(name));
            else
                text = registry.ReadWideString(name);
        } catch (const std::exception&) {
            continue;
        }
        // The -1 marks the query as kept in the registry; WriteRegistryNode saves only queries
        // that carry it.
        FTree->AddFavoriteQuery(parent, name, -1, FDatabase, text, path);
    }
}

// Replaces the whole key of the database with the present tree. The tree must therefore be fully
// loaded before a save: what it lacks is gone from the registry afterwards.
void TBaseFavorites::WriteRegistry()
{
    if (!FDatabase || !FDatabase->GetConnected() || !FFavoritesNode || !FTree)
        return;
    TRegistry registry;
    TRegistryUpdate update(registry);
    const QString key = DatabaseKey(FDatabase);
    // Deleting the key first removes folders and queries that were renamed or deleted in the tree;
    // writing over it would leave their old entries behind.
    if (registry.KeyExists(key))
        registry.DeleteKey(key);
    if (!registry.OpenKey(key, true))
        return;
    // Takes the first place among the values, which ReadRegistryFolder skips. Without it the first
    // query directly below the root would be passed over on loading.
    registry.WriteInteger(QStringLiteral("ID"), 0);
    for (int i = 0; i < FFavoritesNode->Count(); ++i)
        WriteRegistryNode(registry, FFavoritesNode->Items(i));
    // Reached only after the whole tree has been walked; an exception or the early return above
    // leaves without the commit.
    update.Commit();
}

// Writes a folder as a subkey with its content, and a query as a binary value named after its
// caption. Nodes with a blank caption or without a payload are left out, together with what lies
// below them.
void TBaseFavorites::WriteRegistryNode(TRegistry& registry, TcxTreeListNode* node)
{
    const QString caption = node->Texts(0);
    TExplorerObject* payload = Payload(node);
    if (caption.trimmed().isEmpty() || !payload)
        return;
    const int32_t kind = node->ImageIndex();
    if (IsFolderKind(kind)) {
        const TRegistry::TKeyPosition here = registry.Position();
        if (registry.KeyExists(caption))
            registry.DeleteKey(caption);
        if (!registry.OpenKey(caption, true))
            return;
        registry.WriteInteger(QStringLiteral("ID"), payload->ParentKind);
        for (int i = 0; i < node->Count(); ++i)
            WriteRegistryNode(registry, node->Items(i));
        // Goes back to the parent's key, so that the siblings handled next by the caller are not
        // written into this folder.
        registry.RestorePosition(here);
        return;
    }
    // Queries with an ID from the table are left out. Written here as well, they would appear
    // twice after the next load, once from each store.
    if (IsFavoriteKind(kind) && payload->ParentKind == -1) {
        try {
            registry.WriteBinaryData(caption, Utf16Bytes(payload->SourceText));
        } catch (const std::exception&) {
            // This favourite is skipped; the others are written.
        }
    }
}

// Saves, empties and reloads the favourites, then puts the focus back. Reloading replaces the
// nodes, so the focused one is remembered by its captions and not by its pointer.
void TBaseFavorites::ReloadFavorites(TcxTreeListNode* node, TMetaDatabase* database)
{
    Bind(node, database);
    TcxTreeListNode* main = FFavoritesNode;
    if (!main)
        return;
    TcxTreeList* tree = main->TreeList();
    const bool expanded = main->Expanded();
    QStringList chain;
    if (TcxTreeListNode* focused = tree ? tree->FocusedNode() : nullptr) {
        QStringList names;
        TcxTreeListNode* n = focused;
        for (; n && n != main; n = n->Parent())
            names.prepend(n->Texts(0));
        // The chain is kept only if the focus was inside this branch: query q in folder a gives a,
        // q. For a focus elsewhere or on the root it stays empty, and the root gets the focus.
        if (n == main)
            chain = names;
    }
    // An empty node may simply not have been loaded yet. Saving it would delete the database's
    // registry key, so it goes straight to loading.
    if (main->Count() > 0)
        SaveFavorites(main, database);
    main->DeleteChildren();
    LoadFavorites(main, database);
    if (FTree)
        FTree->RebuildNodeInViews(main);
    // Follows the captions down as far as they still exist. If a, q was focused and q is gone,
    // folder a is focused. Among equal captions the first one wins.
    TcxTreeListNode* reached = main;
    for (const QString& name : chain) {
        TcxTreeListNode* next = nullptr;
        for (int i = 0; i < reached->Count() && !next; ++i)
            if (reached->Items(i)->Texts(0) == name)
                next = reached->Items(i);
        if (!next)
            break;
        reached = next;
    }
    if (tree) {
        tree->SetFocusedNode(reached);
        reached->SetSelected(true);
    }
    if (chain.isEmpty() && expanded)
        main->SetExpanded(true);
}

// ---------------------------------------------------------------------------------------
// The folder tree

QString TBaseFavorites::GetFavoritePath(TcxTreeListNode* node)
{
    TcxTreeListNode* main = FTree && node ? FTree->GetMainTreeNode(node) : node;
    if (!main)
        return {};
    TExplorerObject* payload = Payload(main);
    // An entry of the favourite objects keeps its path itself.
    for (TcxTreeListNode* n = main->Parent(); n; n = n->Parent())
        if (n->ImageIndex() == nkFavoriteObjects)
            return payload ? payload->ParentName : QString();
    Bind(main, payload ? static_cast<TMetaDatabase*>(payload->Database) : FDatabase);
    TcxTreeListNode* folder = IsFolderKind(main->ImageIndex()) ? main : main->Parent();
    QString path;
    for (TcxTreeListNode* n = folder; n && n != FFavoritesNode; n = n->Parent())
        path.prepend(n->Texts(0) + FSeparator);
    return FSeparator + path;
}

QString TBaseFavorites::GetNodeFavoritePath(TcxTreeListNode* node)
{
    return GetFavoritePath(node);
}

void TBaseFavorites::BindToOwnDatabase(TcxTreeListNode* node)
{
    Bind(node, Payload(node) ? static_cast<TMetaDatabase*>(Payload(node)->Database) : FDatabase);
}

// Compares the payload's kind and name, not the caption shown, and is case-sensitive. The first
// match is taken.
TcxTreeListNode* TBaseFavorites::ChildFolder(TcxTreeListNode* parent, const QString& name) const
{
    for (int i = 0; i < parent->Count(); ++i) {
        TExplorerObject* payload = Payload(parent->Items(i));
        if (payload && payload->Kind == nkUserFolder && payload->Name == name)
            return parent->Items(i);
    }
    return nullptr;
}

// Walks the path from the favourites root and gives null as soon as a segment has no folder. The
// node serves only to choose the binding; with null the current one is used.
TcxTreeListNode* TBaseFavorites::FindFolder(TcxTreeListNode* node, const QString& path)
{
    if (node)
        BindToOwnDatabase(node);
    TcxTreeListNode* current = FFavoritesNode;
    // An empty path means the root. A path of just the separator ends there too, since splitting
    // it without empty parts leaves no segments.
    if (!current || path.size() <= 1)
        return current;
    for (const QString& segment : path.split(FSeparator, Qt::SkipEmptyParts)) {
        current = ChildFolder(current, segment);
        if (!current)
            return nullptr;
    }
    return current;
}

// Like FindFolder, but adds each missing segment: for ")#(a)#(b)#(" with only a present, b is
// created inside a. Rows loaded from the table get their folders this way.
TcxTreeListNode* TBaseFavorites::FindOrCreateFolder(TcxTreeListNode* node, const QString& path)
{
    if (node)
        BindToOwnDatabase(node);
    TcxTreeListNode* current = FFavoritesNode;
    if (!current || path.size() <= 1 || !FTree)
        return current;
    for (const QString& segment : path.split(FSeparator, Qt::SkipEmptyParts)) {
        TcxTreeListNode* next = ChildFolder(current, segment);
        current = next ? next : FTree->AddFolder(current, segment, 0, FDatabase);
    }
    return current;
}

TcxTreeListNode* TBaseFavorites::FindFavorite(TMetaDatabase* database, const QString& caption,
                                              const QString& pathText, int32_t kind)
{
    TcxTreeListNode* favorites = FindFavoritesNode(database, true);
    if (!favorites)
        return nullptr;
    Bind(favorites, database);
    return FindFavoriteInFolder(favorites, caption, pathText, kind);
}

// Accepts the folder path in either form, with backslashes or with FSeparator. A negative kind
// matches registry and stored queries alike.
TcxTreeListNode* TBaseFavorites::FindFavoriteInFolder(TcxTreeListNode* folder,
                                                      const QString& caption,
                                                      const QString& pathText, int32_t kind)
{
    TcxTreeListNode* target = FindFolder(folder, TextToPath(pathText));
    for (int i = 0; target && i < target->Count(); ++i) {
        TcxTreeListNode* child = target->Items(i);
        if (IsFavoriteKind(child->ImageIndex()) && child->Texts(0) == caption &&
            (kind < 0 || child->ImageIndex() == kind))
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Keeping the stores in step

void TBaseFavorites::WalkFolder(TcxTreeListNode* folder, bool remove)
{
    for (int i = 0; i < folder->Count(); ++i) {
        TcxTreeListNode* child = folder->Items(i);
        TExplorerObject* payload = Payload(child);
        if (!payload)
            continue;
        if (IsFolderKind(child->ImageIndex())) {
            WalkFolder(child, remove);
            continue;
        }
        if (remove) {
            // The tree is told before the store is changed, and gets the path under which the
            // query was known so far.
            FTree->FavoriteDeleted(FDatabase, child->Texts(0), child->ImageIndex(),
                                   payload->ParentName);
            DeleteFavorite(child);
            continue;
        }
        // The new path comes from where the node stands now, so the folder must already have its
        // new place or caption. ParentName still holds the old path and may be overwritten only
        // after FavoriteMoved has received both.
        const QString path = GetFavoritePath(child);
        FTree->FavoriteMoved(FDatabase, child->Texts(0), child->ImageIndex(), payload->ParentName,
                             path);
        UpdateFavorite(child, path);
        payload->ParentName = path;
        FTree->RepaintNode(child);
    }
}

void TBaseFavorites::DeleteFavoriteNode(TcxTreeListNode* node)
{
    TExplorerObject* payload = Payload(node);
    if (!payload || !FTree)
        return;
    Bind(node, payload->Database);
    if (IsFolderKind(node->ImageIndex())) {
        WalkFolder(node, true);
        return;
    }
    FTree->FavoriteDeleted(FDatabase, node->Texts(0), node->ImageIndex(), payload->ParentName);
    DeleteFavorite(node);
}

void TBaseFavorites::MoveNode(TcxTreeListNode* node, TcxTreeListNode* targetFolder)
{
    TExplorerObject* payload = Payload(node);
    if (!payload || !FTree)
        return;
    Bind(node, payload->Database);
    // For a folder targetFolder is not used: the paths of its queries are worked out from the
    // folder's present position in the tree. A single query takes its path from targetFolder
    // instead.
    if (IsFolderKind(node->ImageIndex())) {
        WalkFolder(node, false);
        return;
    }
    const QString path = GetFavoritePath(targetFolder);
    FTree->FavoriteMoved(FDatabase, node->Texts(0), node->ImageIndex(), payload->ParentName, path);
    UpdateFavorite(node, path);
    payload->ParentName = path;
    FTree->RepaintNode(node);
}

// The caption of the node is what goes into the store and the payload; newName is only compared
// with it and passed on to the tree. The caption must therefore be final before the call.
void TBaseFavorites::RenameFavorite(TcxTreeListNode* node, const QString& newName,
                                    bool textChanged, int32_t kind)
{
    TExplorerObject* payload = Payload(node);
    if (!payload || !FTree)
        return;
    Bind(node, payload->Database);
    const QString caption = node->Texts(0);
    if (IsFolderKind(node->ImageIndex())) {
        // The folder name is part of the path of each query below it, so those paths are renewed.
        if (caption != newName)
            WalkFolder(node, false);
    } else {
        // The empty path makes UpdateFavorite work out the folder from the tree.
        if (textChanged || caption != newName)
            UpdateFavorite(node, {});
        FTree->FavoriteRenamed(FDatabase, newName, kind, payload->ParentName, caption,
                               node->ImageIndex());
    }
    if (payload->Name != caption)
        payload->Name = caption;
    FTree->RepaintNode(node);
}

// Writes the text of the first query with this name back to its store, and looks for a stored one
// in the whole tree before considering registry queries. Entries are taken from the front and
// added at the back, so shallow folders are searched first.
void TBaseFavorites::RefreshFavoriteText(TMetaDatabase* database, const QString& name)
{
    for (int32_t kind : {nkStoredFavoriteQuery, nkFavoriteQuery}) {
        TcxTreeListNode* favorites = FindFavoritesNode(database, true);
        QList<TcxTreeListNode*> stack;
        if (favorites)
            stack << favorites;
        while (!stack.isEmpty()) {
            TcxTreeListNode* n = stack.takeFirst();
            for (int i = 0; i < n->Count(); ++i)
                stack << n->Items(i);
            if (n->ImageIndex() == kind && n->Texts(0) == name) {
                Bind(n, database);
                UpdateFavorite(n, {});
                if (FTree)
                    FTree->RepaintNode(n);
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Texts

void TBaseFavorites::ShowFavoriteEditor(TMetaDatabase* database, QString& name, QString& text,
                                        int32_t& id)
{
    if (FavoriteEditorRunner())
        FavoriteEditorRunner()(database, name, text, id);
    else
        name.clear();
}

// Four hex digits stand for one UTF-16 unit, low byte first: "A" becomes "hex:4100". The column
// then holds plain ASCII, independent of the character set of the database.
QString TBaseFavorites::EncodeHexText(const QString& text)
{
    return QStringLiteral("hex:") + QString::fromLatin1(Utf16Bytes(text).toHex().toUpper());
}

QString TBaseFavorites::DecodeHexText(const QString& text)
{
    // Text without the prefix is returned unchanged, so rows holding plain text stay readable.
    if (!text.startsWith(QLatin1String("hex:")))
        return text;
    const QString digits = text.mid(4);
    // Only full groups of four digits are decoded: "hex:41004" has five digits, 5 / 4 = 1, and
    // gives "A".
    const qsizetype chars = digits.size() / 4;
    return FromUtf16Bytes(QByteArray::fromHex(digits.left(chars * 4).toLatin1()));
}

// Turns the stored form into the one for display: ")#(a)#(b)#(" becomes "\a\b\" and then "a\b\".
// The root path ")#(" becomes an empty text, which TextToPath turns back into ")#(".
QString TBaseFavorites::PathToText(const QString& path) const
{
    if (path.isEmpty())
        return {};
    QString text = path;
    text.replace(FSeparator, QStringLiteral("\\"));
    if (text.startsWith(QLatin1Char('\\')))
        text.remove(0, 1);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\\')))
        text += QLatin1Char('\\');
    return text;
}

// Reverse of PathToText. Both "a\b" and "\a\b\" give ")#(a)#(b)#(", because the outer backslashes
// are added before the replacement. Text that already contains the separator passes through, so a
// path can be converted twice without harm.
QString TBaseFavorites::TextToPath(const QString& text) const
{
    if (text.contains(FSeparator) || text.isEmpty())
        return text.isEmpty() ? FSeparator : text;
    QString path = text;
    if (!path.startsWith(QLatin1Char('\\')))
        path.prepend(QLatin1Char('\\'));
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    path.replace(QStringLiteral("\\"), FSeparator);
    return path;
}

// ---------------------------------------------------------------------------------------
// The InterBase/Firebird table store

namespace {

using TParams = QList<QPair<QString, QVariant>>;

// Runs the statement with its parameters; the query is left open for reading.
void Exec(TFIBQuery& query, TIFDatabase* database, TFIBTransaction* transaction,
          const QString& sql, const TParams& params = {})
{
    query.SetDatabase(database->GetFIBDatabase());
    query.SetTransaction(transaction);
    query.SetSQLText(sql);
    for (const auto& [name, value] : params) {
        if (value.typeId() == QMetaType::Int)
            query.ParamByName(name).SetAsInteger(value.toInt());
        else
            query.ParamByName(name).SetAsString(value.toString());
    }
    query.ExecQuery();
}

// For statements with no result to read; the query is closed before the caller's transaction ends.
void Run(TIFDatabase* database, TFIBTransaction* transaction, const QString& sql,
         const TParams& params = {})
{
    TFIBQuery query;
    Exec(query, database, transaction, sql, params);
    query.Close();
}

// Runs work in a transaction of its own on the database (its data or metadata parameters),
// committed after it unless commit is off; a failure is rolled back and shown. False then.
bool InOwnTransaction(TIFDatabase* database, bool dataParams,
                      const std::function<void(TFIBTransaction*)>& work, bool commit = true)
{
    TFIBTransaction transaction;
    try {
        transaction.SetDefaultDatabase(database->GetFIBDatabase());
        transaction.SetTRParams(dataParams ? database->DataTransactProps()
                                           : database->MetaTransactProps());
        transaction.StartTransaction();
        work(&transaction);
        // Commit lies inside the try block, so a failing commit is rolled back and reported like a
        // failing statement, and true is returned only once the changes are committed.
        if (commit)
            transaction.Commit();
        else
            transaction.Rollback();
        return true;
    } catch (const std::exception& error) {
        // A second error during the rollback is swallowed, so that the user is shown the first
        // one.
        try {
            if (transaction.Active())
                transaction.Rollback();
        } catch (...) {
        }
        ShowDatabaseError(error);
        return false;
    }
}

// Gives null for another kind of database as well as for a closed connection, so one test covers
// both.
TIFDatabase* Connected(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    return db && db->GetConnected() ? db : nullptr;
}

} // namespace

QString TIFFavorites::CheckStorableFavorite(const QString& name, const QString& path,
                                            const QString& text)
{
    // The hex form needs four characters for each UTF-16 unit plus four for the prefix. FAV_SOURCE
    // with its 4000 characters thus holds at most (4000 - 4) / 4 = 999 units, and the limit has to
    // stay within that.
    if (text.size() > kMaxStoredFavoriteText)
        return LocalizeFormat(QStringLiteral("sFavoriteTextTooLong"),
                              QStringLiteral("The text of the favourite query '%s' is longer than %d "
                                             "characters and cannot be kept in the database; it "
                                             "stays in the registry."),
                              {name, kMaxStoredFavoriteText});
    // FAV_NAME and FAV_PATH share one limit because both are VARCHAR(100). The separators count
    // towards the path: ")#(a)#(" takes 7 characters.
    if (name.size() > kMaxStoredFavoriteName || path.size() > kMaxStoredFavoriteName)
        return LocalizeFormat(QStringLiteral("sFavoriteNameTooLong"),
                              QStringLiteral("The name or folder of the favourite query '%s' is "
                                             "longer than %d characters and cannot be kept in the "
                                             "database; it stays in the registry."),
                              {name, kMaxStoredFavoriteName});
    return {};
}

// Asks the system tables in a transaction that is rolled back, as nothing is changed. False also
// comes back without a connection or after a failed query. The name is compared exactly, while
// CreateStorage uses it unquoted and the server stores it in upper case, so GetStorageTableName
// must give upper case.
bool TIFFavorites::StorageExists()
{
    TIFDatabase* db = Connected(FDatabase);
    bool exists = false;
    if (db)
        InOwnTransaction(db, false, [&](TFIBTransaction* transaction) {
            TFIBQuery query;
            Exec(query, db, transaction,
                 QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                     .arg(GetStorageTableName()));
            exists = !query.Eof() && query.Fields(0).AsInteger() > 0;
            query.Close();
        }, false);
    return exists;
}

bool TIFFavorites::CreateStorage()
{
    TIFDatabase* db = Connected(FDatabase);
    const QString n = GetStorageTableName();
    // Table, generator and trigger are created in one transaction, so an error in a later
    // statement does not leave a table behind that StorageExists would accept.
    return db && InOwnTransaction(db, false, [&](TFIBTransaction* transaction) {
        Run(db, transaction,
            QStringLiteral(" CREATE TABLE %1 (  ID INTEGER NOT NULL PRIMARY KEY, FAV_NAME "
                           "VARCHAR(100) NOT NULL, FAV_SOURCE VARCHAR(4000), FAV_PATH "
                           "VARCHAR(100) DEFAULT NULL  );")
                .arg(n));
        Run(db, transaction, QStringLiteral(" CREATE GENERATOR %1_ID_GEN;").arg(n));
        Run(db, transaction, QStringLiteral(" SET GENERATOR %1_ID_GEN TO 0;").arg(n));
        // The trigger fills in an ID only where none is given; AddFavorite supplies its own, drawn
        // from the same generator, so the two cannot collide.
        Run(db, transaction,
            QStringLiteral(" CREATE TRIGGER %1_ID_TR FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS "
                           "BEGIN  IF (NEW.ID IS NULL) THEN      NEW.ID = GEN_ID(%1_ID_GEN, 1); "
                           "END;")
                .arg(n));
    });
}

void TIFFavorites::LoadStoredFavorites(TcxTreeListNode* favoritesNode)
{
    TIFDatabase* db = Connected(FDatabase);
    if (!db || !favoritesNode || !Tree())
        return;
    struct TDBContainer {
        int32_t Id;
        QString Name, Text, Path;
    };
    QList<TDBContainer> rows;
    // The rows are collected first and the tree is filled after the transaction has ended. If
    // reading fails halfway, no part of the list reaches the tree.
    const bool read = InOwnTransaction(db, true, [&](TFIBTransaction* transaction) {
        TFIBQuery query;
        Exec(query, db, transaction, QStringLiteral("SELECT * FROM %1").arg(GetStorageTableName()));
        while (!query.Eof()) {
            rows << TDBContainer{query.FieldByName(QStringLiteral("ID")).AsInteger(),
                         query.FieldByName(QStringLiteral("FAV_NAME")).AsString(),
                         DecodeHexText(query.FieldByName(QStringLiteral("FAV_SOURCE")).AsString()),
                         query.FieldByName(QStringLiteral("FAV_PATH")).AsString()};
            query.Next();
        }
        query.Close();
    });
    if (!read)
        return;
    for (const TDBContainer& row : rows)
        if (TcxTreeListNode* folder = FindOrCreateFolder(favoritesNode, row.Path))
            Tree()->AddFavoriteQuery(folder, row.Name, row.Id, FDatabase, row.Text,
                                     row.Path.isEmpty() ? FSeparator : row.Path);
}

// Adds a row for the node and notes its ID in the payload, which from then on marks the query as
// stored. The table is created on first use. The payload takes the ID and path only after the
// commit, so a failed insert leaves no ID of a row that does not exist.
bool TIFFavorites::AddFavorite(TcxTreeListNode* node)
{
    TBaseFavorites::AddFavorite(node);
    TExplorerObject* payload = Payload(node);
    TIFDatabase* db = Connected(FDatabase);
    if (!payload || !db)
        return false;
    const QString name = node->Texts(0);
    const QString path = GetFavoritePath(node);
    if (const QString refusal = CheckStorableFavorite(name, path, payload->SourceText);
        !refusal.isEmpty()) {
        // The favourite stays in the registry.
        Message(refusal);
        // With -1 and the registry kind, the next WriteRegistry includes this query; with any
        // other number it would be passed over there.
        payload->ParentKind = -1;
        payload->Kind = nkFavoriteQuery;
        node->SetImageIndex(nkFavoriteQuery);
        node->SetSelectedIndex(nkFavoriteQuery);
        return false;
    }
    if (!StorageExists() && !CreateStorage())
        return false;
    const QString n = GetStorageTableName();
    int32_t id = 0;
    const bool added = InOwnTransaction(db, true, [&](TFIBTransaction* transaction) {
        // The identifier is drawn first, so that rows inserted at once by other
        // connections cannot be mistaken for this one.
        TFIBQuery next;
        // RDB$DATABASE has exactly one row, so the generator advances by one. Generators ignore
        // rollbacks: a failed insert leaves a gap in the IDs, which does no harm.
        Exec(next, db, transaction,
             QStringLiteral("SELECT GEN_ID(%1_ID_GEN, 1) FROM RDB$DATABASE").arg(n));
        id = int32_t(next.Fields(0).AsInt64());
        next.Close();
        Run(db, transaction,
            QStringLiteral("INSERT INTO %1 (ID, FAV_NAME, FAV_SOURCE, FAV_PATH) "
                           "VALUES(:ID, :NAME, :SOURCE, :PATH)")
                .arg(n),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("NAME"), name},
             {QStringLiteral("SOURCE"), EncodeHexText(payload->SourceText)},
             {QStringLiteral("PATH"), path}});
    });
    if (added) {
        payload->ParentKind = id;
        payload->ParentName = path;
    }
    return added;
}

// Writes name, text and path of a stored query; registry queries, with a negative ParentKind, are
// refused. The connection is taken from FDatabase before the path is worked out, so the caller
// must have bound the right database. A given pathText goes into the column as it is and has to be
// in separator form.
bool TIFFavorites::UpdateFavorite(TcxTreeListNode* node, const QString& pathText)
{
    TExplorerObject* payload = Payload(node);
    TIFDatabase* db = Connected(FDatabase);
    if (!payload || !db || payload->ParentKind < 0)
        return false;
    const QString path = pathText.isEmpty() ? GetFavoritePath(node) : pathText;
    if (const QString refusal = CheckStorableFavorite(node->Texts(0), path, payload->SourceText);
        !refusal.isEmpty()) {
        Message(refusal);
        return false;
    }
    if (!StorageExists() && !CreateStorage())
        return false;
    return InOwnTransaction(db, true, [&](TFIBTransaction* transaction) {
        Run(db, transaction,
            QStringLiteral(" UPDATE %1  SET FAV_NAME = :NAME,         FAV_SOURCE = :SOURCE,     "
                           "FAV_PATH = :PATH      WHERE ID = :ID;          ")
                .arg(GetStorageTableName()),
            {{QStringLiteral("NAME"), node->Texts(0)},
             {QStringLiteral("SOURCE"), EncodeHexText(payload->SourceText)},
             {QStringLiteral("PATH"), path},
             {QStringLiteral("ID"), payload->ParentKind}});
    });
}

bool TIFFavorites::DeleteFavorite(TcxTreeListNode* node)
{
    TExplorerObject* payload = Payload(node);
    TIFDatabase* db = Connected(FDatabase);
    // StorageExists comes last because it runs a query of its own; the cheap tests spare it for
    // registry queries. A missing table is not created here, as there would be nothing to delete.
    if (!payload || !db || payload->ParentKind < 0 || !StorageExists())
        return false;
    return InOwnTransaction(db, true, [&](TFIBTransaction* transaction) {
        Run(db, transaction,
            QStringLiteral("DELETE FROM %1 WHERE ID = %2;")
                .arg(GetStorageTableName())
                .arg(payload->ParentKind));
    });
}

} // namespace harlock
