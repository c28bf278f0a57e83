/*
 * Carries out the explorer's script commands on two sides: the files and folders on disk, and the
 * tree nodes that stand for them. The menu actions run through RunScriptCommand, which turns a
 * thrown error into a message, so the helpers can simply throw. A create command finds its target
 * folder, asks for a name, checks it, makes the entry on disk and then adds a node where one is
 * due. A delete command closes script windows first, then clears the disk, then the tree and the
 * favourites. The path in a payload's Name ties node, file and favourite copy together.
 */
#include "explorer/ExplorerScripts.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/ExplorerRename.h"
#include "explorer/ExplorerTree.h"
#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/RuntimeDir.h"
#include "servers/BaseServer.h"
#include "widgets/treelist/TreeList.h"

#include <QDir>
#include <QFile>
#include <QAction>
#include <QFileInfo>
#include <QInputDialog>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harlock {

namespace {

// Takes the error number by value, so the caller's errno is read before the string work here can
// change it. The message reads like "Permission denied: /data/scripts/a.sql".
[[noreturn]] void RaiseSystemError(int error, const QString& path)
{
    throw EExplorerError(QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": ") + path);
}

// Gives a folder path to which a name can be appended directly: "a\b" becomes "a/b/". An empty
// path stays empty rather than becoming "/", so callers can still test for "no folder".
QString WithSlash(QString dir)
{
    // Done by hand because QDir::fromNativeSeparators leaves backslashes alone on POSIX systems.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Drops trailing slashes, so "/a/b//" gives "/a/b", while "/" itself is kept. This matters for
// links: lstat on "link/" resolves the link, whereas "link" names the link itself.
QString WithoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Removes one entry below a folder that is ours to change; links go as links.
void RemoveEntry(const QString& path)
{
    // lstat describes a link rather than its target, so a link to a folder fails the S_ISDIR test
    // below and is unlinked without touching what it points to.
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &info) != 0) {
        // An entry that has already gone counts as removed.
        if (errno == ENOENT)
            return;
        RaiseSystemError(errno, path);
    }
    if (S_ISDIR(info.st_mode)) {
        // The folder must be writable and searchable to empty it.
        if ((info.st_mode & S_IRWXU) != S_IRWXU && ::chmod(native.constData(), info.st_mode | S_IRWXU) != 0)
            RaiseSystemError(errno, path);
        // Hidden and System bring in dot files, dangling links and special files. If one were left
        // out, the rmdir below would fail because the folder is not empty.
        const QFileInfoList entries = QDir(path).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
        // Depth first: rmdir takes only an empty folder. The first failure throws and ends the
        // walk, and entries removed before it stay removed.
        for (const QFileInfo& entry : entries)
            RemoveEntry(entry.filePath());
        if (::rmdir(native.constData()) != 0)
            RaiseSystemError(errno, path);
        return;
    }
    // The result of chmod is not checked; whether the entry goes is decided by the unlink below,
    // which reports its own error.
    if (S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR))
        ::chmod(native.constData(), info.st_mode | S_IWUSR);
    if (::unlink(native.constData()) != 0)
        RaiseSystemError(errno, path);
}

} // namespace

// One shared set for the whole program, made on first use. Its functions start out empty, which is
// why callers test a hook before calling it; the reference lets others assign them.
TExplorerScriptHooks& ExplorerScriptHooks()
{
    static TExplorerScriptHooks hooks;
    return hooks;
}

namespace {

// A name stays inside its folder: the renamer's check.
bool IsPlainScriptName(const QString& name)
{
    return TExplorerRenamer::IsAcceptableScriptName(name);
}

} // namespace

// Turns the typed answer into a file name and checks it both before and after a trailing dot is
// dropped. "notes" gives "notes.sql", "notes.txt" stays as it is, and "notes." gives "notes".
QString CheckScriptName(const QString& answer)
{
    const QString trimmed = answer.trimmed();
    const auto wrong = [](const QString& argument) {
        return EExplorerError(
            LocalizeFormat(QStringLiteral("sWrongScriptName"), QStringLiteral("Wrong script name: %s"), {argument}));
    };
    if (!IsPlainScriptName(trimmed))
        throw wrong(trimmed);
    QString name = trimmed;
    if (name.endsWith(QLatin1Char('.'))) {
        // A trailing dot asks for a name without extension.
        name.chop(1);
        // Removing the dot can expose blanks, as in "notes .", so the name is trimmed again and
        // then checked again, since it is no longer the text that passed above.
        name = name.trimmed();
        if (!IsPlainScriptName(name))
            throw wrong(QStringLiteral("."));
        return name;
    }
    // The suffix is what follows the last dot, so "v1.2" counts as having one and gets no ".sql".
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".sql");
    return name;
}

QString CheckScriptFolderName(const QString& answer)
{
    const QString name = answer.trimmed();
    if (!IsPlainScriptName(name))
        throw EExplorerError(
            LocalizeFormat(QStringLiteral("sWrongFolderName"), QStringLiteral("Wrong folder name: %s"), {name}));
    return name;
}

// The result has no extension; CheckScriptName adds ".sql" once the user has accepted it. With
// Script.sql and Script1.sql present, the loop tries both and answers "Script2". It is only a
// proposal: CreateScriptFile makes the final check for an existing file.
QString ProposeScriptName(const QString& dir)
{
    const QString base = WithSlash(dir);
    QString name = QStringLiteral("Script");
    for (int number = 1; QFileInfo::exists(base + name + QStringLiteral(".sql")); ++number)
        name = QStringLiteral("Script") + QString::number(number);
    return name;
}

// Looks at folders only, so a plain file called "ScriptFolder" does not change the proposal;
// CreateScriptFolder then refuses that name.
QString ProposeScriptFolderName(const QString& dir)
{
    const QString base = WithSlash(dir);
    QString name = QStringLiteral("ScriptFolder");
    for (int number = 1; QFileInfo(base + name).isDir(); ++number)
        name = QStringLiteral("ScriptFolder") + QString::number(number);
    return name;
}

// The name is used as given, so it must have passed CheckScriptName first. The file is created
// empty and closed again at once; callers get its path, not a handle.
QString CreateScriptFile(const QString& dir, const QString& name)
{
    const QString base = WithSlash(dir);
    if (!QDir().mkpath(base))
        RaiseSystemError(errno ? errno : EACCES, base);
    const QString path = base + name;
    const QByteArray native = QFile::encodeName(path);
    // Exclusive create: an existing file (or a link placed there) is never opened.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        // With O_EXCL a link at this path also gives EEXIST, even a dangling one, so it is
        // reported as an existing script.
        if (errno == EEXIST)
            throw EExplorerError(Loc("sScriptExists", "Script with the same name already exists!"));
        RaiseSystemError(errno, path);
    }
    ::close(fd);
    return path;
}

QString CreateScriptFolder(const QString& dir, const QString& name)
{
    const QString path = WithSlash(dir) + name;
    QFileInfo info(path);
    // exists() follows links and answers false for a dangling one, hence the separate isSymLink
    // test.
    if (info.exists() || info.isSymLink())
        throw EExplorerError(Loc("sDirectoryExists", "Directory with the same name already exists!"));
    if (!QDir().mkpath(path))
        RaiseSystemError(errno ? errno : EACCES, path);
    // The slash becomes part of the path stored in the new node's payload.
    return path + QLatin1Char('/');
}

// A real folder is left alone, so a wrong path cannot empty a directory through this call. A link
// to a folder is removed as a link.
void DeleteScriptFileOnDisk(const QString& path)
{
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return;
    RemoveEntry(path);
}

void DeleteScriptDirectory(const QString& path)
{
    // Without this a folder path ending in "/" that is a link would be resolved by lstat in
    // RemoveEntry, and the target's contents would be emptied.
    const QString folder = WithoutSlash(QDir::fromNativeSeparators(path));
    if (folder.isEmpty())
        return;
    RemoveEntry(folder);
}

// Creates the folder if needed before answering, so the caller can write there directly.
// Directories in fileName are dropped: "sub/a.sql" gives ".../cvs_temp/a.sql".
QString GetTempScriptPath(const QString& fileName)
{
    const QString folder = TolvRuntimeDir() + QStringLiteral("/cvs_temp");
    EnsurePrivateDir(folder);
    return folder + QLatin1Char('/') + QFileInfo(QDir::fromNativeSeparators(fileName)).fileName();
}

// ---------------------------------------------------------------------------------------
// The explorer's script commands

namespace {

bool IsScriptFolderKind(int32_t kind)
{
    return kind == nkLocalScriptsFolder || kind == nkSharedScriptsFolder;
}

bool IsScriptFileKind(int32_t kind)
{
    return kind == nkLocalScript || kind == nkSharedScript || kind == nkReadOnlySharedScript;
}

// answer carries the proposal in and the typed text out. On Cancel the standard box returns an
// empty string, so answer must not be used when this returns false.
bool Ask(const QString& title, const QString& prompt, QString& answer)
{
    if (ExplorerScriptHooks().AskName)
        return ExplorerScriptHooks().AskName(title, prompt, answer);
    bool ok = false;
    answer = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, answer, &ok);
    return ok;
}

// A script's node at its place: after the folders, by name ignoring case.
TcxTreeListNode* ScriptInsertPosition(TcxTreeListNode* folder, const QString& name, bool isFolder)
{
    for (int i = 0; i < folder->Count(); ++i) {
        TcxTreeListNode* child = folder->Items(i);
        const bool childFolder = IsScriptFolderKind(NodeKind(child));
        if (isFolder && !childFolder)
            return child;
        if (isFolder == childFolder && child->Texts(0).compare(name, Qt::CaseInsensitive) > 0)
            return child;
    }
    return nullptr;
}

// The script files below a folder node, folders searched through.
void CollectScriptNodes(TcxTreeListNode* folder, QList<TcxTreeListNode*>& scripts)
{
    // The null test in the condition lets callers pass the result of a failed node search, such as
    // a database without a favourites folder.
    for (int i = 0; folder && i < folder->Count(); ++i) {
        TcxTreeListNode* child = folder->Items(i);
        if (IsScriptFileKind(NodeKind(child)))
            scripts << child;
        else
            CollectScriptNodes(child, scripts);
    }
}

} // namespace

// The path comes from the root folder's payload in the tree. The registration's ScriptDir is used
// only when there is no root node and kind is nkLocalScript; otherwise a missing root gives an
// empty path.
QString TfmDBExplorer::GetScriptFolderPath(TMetaDatabase* database, int32_t kind) const
{
    const bool shared = kind == nkSharedScript || kind == nkReadOnlySharedScript || kind == nkSharedScriptsFolder;
    TcxTreeListNode* root =
        FTree.FindChildNode(FTree.FindDatabaseNode(database), shared ? nkSharedScriptsFolder : nkLocalScriptsFolder, {});
    QString path = root && NodePayload(root) ? NodePayload(root)->Name : QString();
    if (!root && kind == nkLocalScript)
        if (auto* managed = qobject_cast<TManagerDatabase*>(database))
            path = QString::fromUtf8(managed->ScriptDir);
    return WithSlash(path);
}

// Picks the node a New Script command works from: entry 0 takes either sort of script folder, 1
// local, 2 shared. A focused node that fits is returned itself, so the script lands beside or
// inside it. Otherwise the root folder of the node's database is used: with a table focused, entry
// 0 leads to the local root.
TcxTreeListNode* TfmDBExplorer::ScriptCommandNode(int entry) const
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    if (!NodePayload(node))
        return nullptr;
    const int32_t kind = NodeKind(node);
    const bool isShared = kind == nkSharedScriptsFolder || kind == nkSharedScript || kind == nkReadOnlySharedScript;
    const bool isLocal = kind == nkLocalScriptsFolder || kind == nkLocalScript;
    bool shared = entry == 2;
    if (FTree.GetNodeCategory(node) == nkFavoriteObjects) {
        // Only a copy of a script counts; its database's root folder takes the new one.
        if (!isShared && !isLocal)
            return nullptr;
        // In the favourites the copy's own sort overrides entry: a shared copy leads to the shared
        // root even for entry 1.
        shared = isShared;
    } else if (entry == 0 ? isShared || isLocal : (shared ? isShared : isLocal)) {
        return node;
    }
    return FTree.FindChildNode(FTree.FindDatabaseNode(FTree.NodeDatabase(node)),
                               shared ? nkSharedScriptsFolder : nkLocalScriptsFolder, {});
}

// Answers the new file's path, or an empty string when there is no usable folder or the user
// cancels. A refused name or a disk error is thrown before the tree is changed.
QString TfmDBExplorer::CreateScriptAt(TcxTreeListNode* node)
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload)
        return {};
    const int32_t kind = NodeKind(node);
    // A folder's own path, else the directory of the script.
    const QString dir = IsScriptFolderKind(kind) ? WithSlash(payload->Name)
                                                 : WithSlash(QFileInfo(payload->Name).path());
    if (dir.isEmpty())
        return {};
    // Comes before the prompt, so the folder may exist afterwards even if the user cancels.
    QDir().mkpath(dir);
    QString answer = ProposeScriptName(dir);
    if (!Ask(Loc("sNewScript", "New Script"), Loc("sScriptName", "Enter the script's new name"), answer))
        return {};
    const QString name = CheckScriptName(answer);
    const QString path = CreateScriptFile(dir, name);
    TcxTreeListNode* folder = IsScriptFolderKind(kind) ? node : node->Parent();
    // A node is inserted here for local scripts only; for a shared folder the file is created and
    // opened without one.
    if (folder && NodeKind(folder) == nkLocalScriptsFolder) {
        TcxTreeListNode* added = InsertExplorerNode(
            FMainTree, folder, ScriptInsertPosition(folder, name, false), name, nkLocalScript,
            TExplorerObject::CreateScript(payload->Database, nkLocalScript, name, path));
        FMirror.MirrorNewNode(added);
        added->MakeVisible();
        SelectNode(added);
    }
    if (ExplorerScriptHooks().OpenScript)
        ExplorerScriptHooks().OpenScript(path, payload->Database);
    else
        OpenScriptFile(path, payload->Database, false);
    return path;
}

QString TfmDBExplorer::CreateScriptFolderAt(TcxTreeListNode* node)
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload)
        return {};
    TcxTreeListNode* folder = node;
    // Climbs from a focused script to the folder that holds it; a focused folder is taken as it
    // is. Running out of parents ends the command below.
    while (folder && !IsScriptFolderKind(NodeKind(folder)))
        folder = folder->Parent();
    TExplorerObject* folderPayload = NodePayload(folder);
    if (!folderPayload || folderPayload->Name.isEmpty())
        return {};
    const QString dir = WithSlash(folderPayload->Name);
    QString answer = ProposeScriptFolderName(dir);
    if (!Ask(Loc("sNewScriptFolder", "New Script Folder"),
             Loc("sEnterNewScriptFolder", "Enter the script's folder new name"), answer))
        return {};
    const QString name = CheckScriptFolderName(answer);
    const QString path = CreateScriptFolder(dir, name);
    // The new folder takes the sort of its parent, so that scripts created in it later are treated
    // alike.
    const int32_t kind = NodeKind(folder) == nkLocalScriptsFolder ? nkLocalScriptsFolder : nkSharedScriptsFolder;
    TcxTreeListNode* added =
        InsertExplorerNode(FMainTree, folder, ScriptInsertPosition(folder, name, true), name, kind,
                           TExplorerObject::CreateScript(folderPayload->Database, kind, name, path));
    FMirror.MirrorNewNode(added);
    added->MakeVisible();
    SelectNode(added);
    return path;
}

// Points a script folder node at another directory and fills it again. False means nothing was
// reloaded: an empty path changes nothing at all, while a missing directory is still stored in the
// payload and leaves the old children.
bool TfmDBExplorer::SetScriptFolder(TcxTreeListNode* node, const QString& path, int32_t kind)
{
    TExplorerObject* payload = NodePayload(node);
    if (path.isEmpty() || !payload)
        return false;
    payload->Name = path;
    payload->ParentKind = 0;
    if (!QFileInfo(path).isDir())
        return false;
    node->DeleteChildren();
    FillScriptsFolder(FMainTree, path, node, kind == nkLocalScript ? ogLocalScripts : ogSharedScripts,
                      FTree.NodeDatabase(node));
    // Comes last, because the other views are rebuilt from the node's new children.
    FMirror.RebuildNodeInViews(node);
    return true;
}

void TfmDBExplorer::RemoveScriptFavoriteCopies(TMetaDatabase* database, const QString& path)
{
    // Copies in the database's favourite objects stand for the file by its path.
    TcxTreeListNode* favorites = FTree.FindChildNode(FTree.FindDatabaseNode(database), nkFavoriteObjects, {});
    QList<TcxTreeListNode*> copies;
    // The copies are gathered before the first is deleted, so the walk does not run over a tree
    // that is losing nodes.
    CollectScriptNodes(favorites, copies);
    for (TcxTreeListNode* copy : copies)
        if (NodePayload(copy) && NodePayload(copy)->Name == path)
            FMirror.DeleteNodeEverywhere(copy, true);
}

// Reads the paths from the nodes below node, so it has to run before those nodes are deleted.
void TfmDBExplorer::RemoveScriptCopies(TcxTreeListNode* node)
{
    QList<TcxTreeListNode*> scripts;
    CollectScriptNodes(node, scripts);
    TManagerDatabase* database = FTree.NodeDatabase(node);
    for (TcxTreeListNode* script : scripts)
        if (NodePayload(script))
            RemoveScriptFavoriteCopies(database, NodePayload(script)->Name);
}

bool TfmDBExplorer::DeleteScriptFile(TcxTreeListNode* node, bool removeNode)
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload)
        return false;
    // Path and database are copied out now, because the payload is not to be relied on once the
    // node is deleted, and both are needed for the favourites afterwards.
    const QString path = payload->Name;
    TMetaDatabase* database = payload->Database;
    // A window that stays open cancels the deletion while file and nodes are still untouched.
    if (ExplorerScriptHooks().CloseScriptWindows && !ExplorerScriptHooks().CloseScriptWindows(path))
        return false;
    // Disk before tree: if this throws, the node stays and still shows the file.
    DeleteScriptFileOnDisk(path);
    if (removeNode)
        FMirror.DeleteNodeEverywhere(node, true);
    RemoveScriptFavoriteCopies(database, path);
    return true;
}

// Returns false when the user declines, a window stays open or the node has no path. With
// removeNode false the node itself is left to the caller.
bool TfmDBExplorer::DeleteScriptFolder(TcxTreeListNode* node, bool removeNode, bool ask)
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload || payload->Name.isEmpty())
        return false;
    const QString path = payload->Name;
    if (ask && !ExplorerDialogs().AskYesNo(LocalizeFormat(QStringLiteral("sDeleteScriptFolder"),
                                                          QStringLiteral("Are you sure you wish to delete script folder '%s'?"),
                                                          {path})))
        return false;
    // Scripts of the folder whose windows keep unsaved changes keep the folder.
    QList<TcxTreeListNode*> scripts;
    CollectScriptNodes(node, scripts);
    QList<QString> files;
    for (TcxTreeListNode* script : scripts)
        if (NodePayload(script))
            files << NodePayload(script)->Name;
    // Windows are settled for the whole folder before anything is deleted, so a refusal at the
    // third file leaves the first two on disk as well.
    if (ExplorerScriptHooks().CloseScriptWindows)
        for (const QString& file : files)
            if (!ExplorerScriptHooks().CloseScriptWindows(file))
                return false;
    // A directory that has already gone is no error; the nodes are still cleaned up. The link test
    // catches a dangling link, for which exists() answers false.
    if (QFileInfo(WithoutSlash(path)).exists() || QFileInfo(WithoutSlash(path)).isSymLink())
        DeleteScriptDirectory(path);
    RemoveScriptCopies(node);
    if (removeNode)
        FMirror.DeleteNodeEverywhere(node, true);
    return true;
}

// Deletes the selected scripts, or the focused one when no script is selected, after a single
// question. Selected nodes of other kinds are passed over.
void TfmDBExplorer::DropScriptsAtFocus()
{
    QList<TcxTreeListNode*> scripts;
    for (TcxTreeListNode* node : FMainTree->Selections()) {
        if (!IsScriptFileKind(NodeKind(node)))
            continue;
        if (!NodePayload(node))
            return;
        scripts << node;
    }
    if (scripts.isEmpty() && IsScriptFileKind(NodeKind(FMainTree->FocusedNode())) &&
        NodePayload(FMainTree->FocusedNode()))
        scripts << FMainTree->FocusedNode();
    if (scripts.isEmpty())
        return;
    const QString question =
        scripts.size() == 1
            ? LocalizeFormat(QStringLiteral("sDeleteScript"), QStringLiteral("Are you sure you wish to delete script '%s'?"),
                             {NodePayload(scripts.front())->Name})
            : Loc("sDeleteScripts", "Are you sure you wish to delete selected scripts?");
    if (!ExplorerDialogs().AskYesNo(question))
        return;
    // Deleting a node can move the others: they are kept by path.
    QList<QString> paths;
    for (TcxTreeListNode* node : scripts)
        paths << NodePayload(node)->Name;
    for (const QString& path : paths) {
        TcxTreeListNode* node = nullptr;
        // Searches for the script's own node outside the favourites, so a selected favourite copy
        // leads to the real script; DeleteScriptFile then removes the copies too. A path that no
        // longer has a node is skipped.
        for (TcxTreeListNode* n = FMainTree->Items(0); n && !node; n = n->GetNext())
            if (IsScriptFileKind(NodeKind(n)) && NodePayload(n) && NodePayload(n)->Name == path &&
                FTree.GetNodeCategory(n) != nkFavoriteObjects)
                node = n;
        // When a window refuses to close, the remaining scripts are kept as well.
        if (node && !DeleteScriptFile(node, true))
            break;
    }
}

void TfmDBExplorer::BuildScriptActions()
{
    // Wraps the command in RunScriptCommand, so a throwing command does not send its exception
    // through Qt's signal code.
    auto action = [this](const char* name, const QString& caption, auto slot) {
        QAction* a =
            NewExplorerAction(this, this, name, caption, [this, slot] { RunScriptCommand(slot); });
        // The shortcuts work while the keyboard focus is in the explorer or one of its children,
        // not across the whole window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    aCreateScript = action("aCreateScript", Loc("sNewScriptCmd", "New Script"),
                           [this] { CreateScriptAt(ScriptCommandNode(0)); });
    aCreateLocalScript = action("aCreateLocalScript", Loc("sLocalScript", "Local Script"),
                                [this] { CreateScriptAt(ScriptCommandNode(1)); });
    aCreateSharedScript = action("aCreateSharedScript", Loc("sSharedScript", "Shared Script"),
                                 [this] { CreateScriptAt(ScriptCommandNode(2)); });
    aNewScriptFolder = action("aNewScriptFolder", Loc("sNewScriptFolderCmd", "New Script Folder"),
                              [this] { CreateScriptFolderAt(FMainTree->FocusedNode()); });
    aNewScriptFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    aDropScript = action("aDropScript", Loc("sDropScript", "Drop Script"), [this] { DropScriptsAtFocus(); });
    aDropScriptFolder = action("aDropScriptFolder", Loc("sDropScriptFolder", "Drop Script Folder"),
                               [this] { DeleteScriptFolder(FMainTree->FocusedNode(), true, true); });
    // Qt needs an action to be added to a widget before its shortcut can fire there. The local and
    // shared variants are given no shortcut here.
    addActions({aCreateScript, aNewScriptFolder, aDropScript, aDropScriptFolder});
}

void TfmDBExplorer::UpdateScriptActions()
{
    // Can be called before BuildScriptActions has run.
    if (!aCreateScript)
        return;
    TcxTreeListNode* node = FMainTree->FocusedNode();
    const int32_t kind = NodeKind(node);
    const bool scripts = kind == nkLocalScriptsFolder || kind == nkSharedScriptsFolder || IsScriptFileKind(kind);
    const bool folder = kind == nkLocalScriptsFolder || kind == nkSharedScriptsFolder;
    // Runs while nodes go: only the focused node is looked at; the command finds its folder.
    TExplorerObject* payload = NodePayload(node);
    const bool inDatabase = payload && payload->Database;
    for (QAction* a : {aCreateScript, aCreateLocalScript, aCreateSharedScript})
        a->setEnabled(inDatabase);
    aNewScriptFolder->setEnabled(scripts && FTree.GetNodeCategory(node) != nkFavoriteObjects);
    aDropScript->setEnabled(IsScriptFileKind(kind) && NodePayload(node));
    // A root folder stays; its directory is the registration's.
    aDropScriptFolder->setEnabled(folder && node->Parent() && IsScriptFolderKind(NodeKind(node->Parent())));
    // Shift+Del drops the focused script or folder instead of removing an object.
    const QKeySequence drop(Qt::SHIFT | Qt::Key_Delete);
    // Two enabled actions sharing a key would be ambiguous to Qt and neither would fire, so the
    // key moves with the focused kind. A root folder takes it too, though its action is disabled
    // there.
    aDropScript->setShortcut(IsScriptFileKind(kind) ? drop : QKeySequence());
    aDropScriptFolder->setShortcut(folder ? drop : QKeySequence());
    if (scripts)
        aDeleteObject->setShortcut({});
}

void TfmDBExplorer::RunScriptCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        if (ExplorerDialogs().Error)
            ExplorerDialogs().Error(QString::fromUtf8(error.what()));
    }
}

} // namespace harlock
