/*
 * Stores a registry of keys and values in one SQLite file, where a key is a row that points to its
 * parent and names compare by an upper-cased copy. TRegistry turns paths and names into ids and
 * folded names and runs cached statements on the Connection that its thread keeps for the file. An
 * outermost write steps a change count. BeginRead opens a snapshot in which values are cached,
 * first by key and, after many keys, as a pass over the whole store. The change count tells
 * whether a pass, kept or read ahead on a worker thread, still shows the store.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace harlock {

namespace {

struct RootName {
    HKEY root;
    const char* name;
};

// The names are in capitals, so each is its own folded form and setUp stores it as both. Row ids
// follow from the HKEY values, with HKEY_CLASSES_ROOT as 1, and DeleteKey protects the ids up to
// that of HKEY_DYN_DATA; a further root has to keep to both rules.
constexpr RootName kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
    {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA"},
};

// Counted in UTF-16 units, as QString::size() does. resolve answers 0 for a path with a longer
// part, so such a key is neither found nor created.
constexpr int kMaxKeyName = 255;
constexpr int kMaxValueName = 16383;

// The folded name (UTF-8) that names compare by: upper-cased code point by code
// point (simple mappings only), so that it keeps its length and every process
// folds alike.
QByteArray foldName(const QString& name)
{
    // The ASCII way fills a buffer of the final size, one byte per character. The first other
    // character drops that work, and the whole name is folded again by code points: "aé" becomes
    // "AÉ", the bytes 41 C3 89.
    QByteArray result;
    result.resize(name.size());
    char* out = result.data();
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c >= 0x80) {
            // Not ASCII: the general way.
            QString folded;
            folded.reserve(name.size());
            for (char32_t u : name.toUcs4()) {
                const char32_t upper = QChar::toUpper(u);
                if (QChar::requiresSurrogates(upper)) {
                    folded += QChar(QChar::highSurrogate(upper));
                    folded += QChar(QChar::lowSurrogate(upper));
                } else {
                    folded += QChar(static_cast<char16_t>(upper));
                }
            }
            return folded.toUtf8();
        }
        *out++ = c >= 'a' && c <= 'z' ? char(c - 32) : char(c);
    }
    return result;
}

// foldName into the caller's buffer for a short ASCII name, without allocation; an empty
// view for other names.
std::string_view foldAscii(const QString& name, char (&buffer)[64])
{
    // An empty view is also the right fold of an empty name, so the caller has to look at the name
    // too before it falls back to foldName.
    if (name.size() > qsizetype(sizeof buffer))
        return {};
    char* out = buffer;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c >= 0x80)
            return {};
        *out++ = c >= 'a' && c <= 'z' ? char(c - 32) : char(c);
    }
    return std::string_view(buffer, size_t(out - buffer));
}

// The unique indexes allow one key per parent, and one value per key, among spellings that differ
// only in case; the ON CONFLICT clauses of the inserts refer to them. SQLite treats NULL parents
// as distinct, so the roots are kept single by their fixed ids instead. The cascades work only on
// a connection with foreign_keys on. seq records the order in which values were added.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS keys_parent ON keys(parent, fold);
CREATE TABLE IF NOT EXISTS vals(
  seq INTEGER PRIMARY KEY,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS vals_key ON vals(key, fold);
CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID;
INSERT OR IGNORE INTO meta VALUES('schema', 1);
INSERT OR IGNORE INTO meta VALUES('changes', 0);
)sql";

QString invalidType(const QString& name)
{
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}

} // namespace

QString RootKeyName(HKEY root)
{
    for (const auto& r : kRoots)
        if (r.root == root)
            return QString::fromLatin1(r.name);
    return {};
}

HKEY RootKeyFromName(const QString& name)
{
    for (const auto& r : kRoots)
        if (name == QLatin1String(r.name))
            return r.root;
    return 0;
}

// The leading backslash makes resolve start at the root key instead of the open key:
// "Software/Demo" becomes "\Software\Demo".
QString AbsoluteRegistryKey(const QString& path)
{
    QString key = path;
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!key.startsWith(QLatin1Char('\\')))
        key.prepend(QLatin1Char('\\'));
    return key;
}

QString RegistryFileName()
{
    // The variable is used as it stands, with no folder or file name added. A relative
    // XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask, and the .config folder of
    // the home directory takes its place.
    const QString overridden = qEnvironmentVariable("HARLOCK_REGISTRY_FILE");
    if (!overridden.isEmpty())
        return overridden;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Tolv/registry.sqlite");
}

namespace registry_detail {

// One SQLite connection of a thread to one store file, with its prepared statements.
class Connection {
public:
    explicit Connection(const QString& fileName);
    ~Connection();

    const QString fileName;
    sqlite3* db = nullptr;
    int lastCode = SQLITE_OK; // extended code of the last failure
    // Counted per connection, while FUpdateDepth and FReadDepth count what one TRegistry opened:
    // several registry objects of a thread on the same file share this transaction.
    int depth = 0;            // open update levels on this connection
    int readDepth = 0;        // open read sections
    // The caches are used only while this is true: a read section inside an update runs in the
    // update's transaction, where the store can still change.
    bool readOwnsTx = false;  // the outermost read section began the transaction

    // The values of the keys read during a read section that owns its transaction: nothing
    // can change them then (no writes on this connection, other connections' commits are
    // not seen), so each key costs one query instead of one per value.
    struct TCachedValue {
        uint32_t type = 0;
        QByteArray data;
    };
    std::unordered_map<int64_t, QHash<QByteArray, TCachedValue>> readCache;
    // A section that reads many keys reads every value of the store in one pass instead
    // (a query per key seeks each value's row through the index): readMisses counts the
    // keys queried one by one, readAll says the cache holds every key that has values.
    int64_t readMisses = 0;
    int64_t readKeyCount = -1; // the store's keys, counted once a section
    bool readAll = false;
    // With readAll, also every key: (parent, folded name) to id, so paths resolve without queries.
    QHash<std::pair<int64_t, QByteArray>, int64_t> readKeys;
    // With readAll, every value: the folded names and data in one buffer, the values of each
    // key sorted by folded name (no allocation per value).
    struct TPassValue {
        // Offsets into passBytes instead of pointers, as the buffer may move while it grows and
        // the pass may later be moved to another connection.
        uint32_t Fold = 0;
        uint32_t FoldSize = 0;
        uint32_t Data = 0;
        uint32_t DataSize = 0;
        uint32_t Type = 0;
    };
    std::vector<char> passBytes;
    std::unordered_map<int64_t, std::vector<TPassValue>> passValues;
    // With readAll, the id of every key (a position is restored without a query).
    std::unordered_set<int64_t> passKeyIds;
    // The values of the key found last: a load asks for many values of one key in turn.
    mutable int64_t passLastKey = 0;
    // Points into passValues, so it has to be reset wherever that map is cleared or replaced.
    mutable const std::vector<TPassValue>* passLastValues = nullptr;
    // The store's change count the pass was read at: a later section whose snapshot has the
    // same count sees the same store (every write transaction steps it), so it keeps the pass.
    int64_t passChanges = -1;
    void readPass();
    // The pass a read-ahead of this file made, when it is there (with wait, once it ends) and
    // the open section sees the store it read; false otherwise.
    bool takeReadAhead(bool wait);
    const TPassValue* findPassValue(int64_t key, std::string_view fold) const;
    int64_t changeCount();
    // What a section learnt about the keys it read; the pass stays for a later section.
    void endReadSection()
    {
        readCache.clear();
        readMisses = 0;
        readKeyCount = -1;
    }
    void clearReadCache()
    {
        endReadSection();
        readKeys.clear();
        std::vector<char>().swap(passBytes);
        passValues.clear();
        passKeyIds.clear();
        passLastKey = 0;
        passLastValues = nullptr;
        passChanges = -1;
        readAll = false;
    }
    // At the start of a section that owns its transaction: the pass of an earlier section is
    // kept when the store has not changed since.
    void beginReadSection()
    {
        endReadSection();
        if (!readAll) {
            // Does not wait: findValue asks again, with waiting, once the section has read enough
            // keys to need a pass.
            takeReadAhead(false);
            return;
        }
        // changeCount() is the first read of the new transaction and so fixes its snapshot: the
        // count compared here belongs to the store that the whole section will see. When it cannot
        // be read, the pass is dropped.
        bool same = false;
        try {
            same = changeCount() == passChanges;
        } catch (const ERegistryException&) {
        }
        if (!same)
            clearReadCache();
    }

    // A cached prepared statement, reset and cleared when the holder goes.
    class Stmt {
    public:
        // Two live holders for the same SQL literal would share one sqlite3_stmt and disturb each
        // other, so a holder has to go before the next one for that literal is made.
        Stmt(Connection& c, const char* sql);
        ~Stmt()
        {
            sqlite3_reset(FStmt);
            sqlite3_clear_bindings(FStmt);
        }
        Stmt& bind(int i, int64_t v)
        {
            check(sqlite3_bind_int64(FStmt, i, v));
            return *this;
        }
        Stmt& bind(int i, const QByteArray& utf8)
        {
            check(
                sqlite3_bind_text(FStmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
            return *this;
        }
        Stmt& bind(int i, const QString& v)
        {
            const QByteArray utf8 = v.toUtf8();
            check(
                sqlite3_bind_text(FStmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
            return *this;
        }
        Stmt& bindBlob(int i, const QByteArray& v)
        {
            // A zero-length blob, never NULL.
            check(sqlite3_bind_blob(FStmt, i, v.constData() ? v.constData() : "", int(v.size()),
                                    SQLITE_TRANSIENT));
            return *this;
        }
        // True while a row is there.
        bool step()
        {
            const int rc = sqlite3_step(FStmt);
            if (rc == SQLITE_ROW)
                return true;
            if (rc == SQLITE_DONE)
                return false;
            FConn.fail(rc);
        }
        int64_t int64(int col) { return sqlite3_column_int64(FStmt, col); }
        sqlite3_stmt* handle() const { return FStmt; }
        QString text(int col)
        {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, col));
            return QString::fromUtf8(p, sqlite3_column_bytes(FStmt, col));
        }
        QByteArray blob(int col)
        {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(FStmt, col));
            return QByteArray(p, sqlite3_column_bytes(FStmt, col));
        }
        // The first column's text of every row.
        QStringList texts()
        {
            QStringList result;
            while (step())
                result << text(0);
            return result;
        }

    private:
        void check(int rc)
        {
            if (rc != SQLITE_OK)
                FConn.fail(rc);
        }
        Connection& FConn;
        sqlite3_stmt* FStmt;
    };

    [[noreturn]] void fail(int rc)
    {
        lastCode = sqlite3_extended_errcode(db);
        throw ERegistryException(QStringLiteral("Registry store error (%1): %2")
                                     .arg(sqlite3_extended_errcode(db))
                                     .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    void exec(const char* sql)
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            lastCode = sqlite3_extended_errcode(db);
            const QString text = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
            sqlite3_free(error);
            throw ERegistryException(
                QStringLiteral("Registry store error (%1): %2").arg(rc).arg(text));
        }
    }
    sqlite3_stmt* prepare(const char* sql);
    void setUp();

    // Starts a write transaction unless an update is open; commits it with a
    // change-counter step. Without Commit the transaction is rolled back.
    class Write {
    public:
        // Inside an open update the holder owns nothing: the count step and the commit are left to
        // the update, and leaving without commit rolls nothing back. On its own it takes the write
        // lock at once with BEGIN IMMEDIATE, so it does not have to turn a read transaction into a
        // write later, which can fail.
        explicit Write(Connection& c) : FConn(c), FOwn(c.depth == 0)
        {
            if (FOwn && c.readDepth > 0)
                throw ERegistryException(
                    QStringLiteral("The registry cannot be written inside a read"));
            if (FOwn) {
                FConn.exec("BEGIN IMMEDIATE");
                FConn.bumpChanges();
            }
        }
        ~Write()
        {
            if (FOwn && !FDone)
                sqlite3_exec(FConn.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void commit()
        {
            if (FOwn)
                FConn.exec("COMMIT");
            FDone = true;
        }

    private:
        Connection& FConn;
        bool FOwn;
        bool FDone = false;
    };

    // Runs inside the write transaction, so the step and the change become visible together, and a
    // rollback takes back both.
    void bumpChanges()
    {
        // A pass kept from an earlier section no longer shows the store.
        clearReadCache();
        Stmt(*this, "UPDATE meta SET value = value + 1 WHERE name = 'changes'").step();
    }

private:
    // Keyed by the address of the SQL text, not by its content, so prepare must be given string
    // literals: a buffer that is freed and used again for other SQL would find the old statement.
    std::unordered_map<const char*, sqlite3_stmt*> FStatements;
};

Connection::Connection(const QString& fileName) : fileName(fileName)
{
    const QFileInfo info(fileName);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath()))
            throw ERegistryException(
                QStringLiteral("Cannot create the folder of the registry file %1").arg(fileName));
        ::chmod(QFile::encodeName(dir.absolutePath()).constData(), 0700);
    }
    const QByteArray path = QFile::encodeName(fileName);
    // Created by us with mode 0600; SQLite gives its -wal and -shm files the same mode.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ERegistryException(QStringLiteral("Cannot open the registry file %1: %2")
                                     .arg(fileName, QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);

    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking, so a connection must not be used by two
    // threads at once. The file exists by now, so no create flag is given.
    const int rc = sqlite3_open_v2(path.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        db = nullptr;
        throw ERegistryException(
            QStringLiteral("Cannot open the registry file %1: %2").arg(fileName, text));
    }
    try {
        sqlite3_busy_timeout(db, 5000);
        // Another process creating the same store at this moment can make the set-up
        // answer "busy" without waiting; it is tried again for 5 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            try {
                setUp();
                break;
            } catch (const ERegistryException&) {
                // The low byte of an extended code is the primary one: SQLITE_BUSY_RECOVERY is
                // 261, and 261 & 0xFF = 5 is SQLITE_BUSY. Codes other than busy and locked are
                // passed on at once.
                const int code = lastCode & 0xFF;
                if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) ||
                    std::chrono::steady_clock::now() >= deadline)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the clean-up is
        // done here too. Statements go first: sqlite3_close refuses a connection that still has
        // some.
        for (auto& [sql, stmt] : FStatements)
            sqlite3_finalize(stmt);
        FStatements.clear();
        sqlite3_close(db);
        db = nullptr;
        throw;
    }
}

void Connection::setUp()
{
    {
        Stmt mode(*this, "PRAGMA journal_mode=WAL");
        if (!mode.step() || mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            lastCode = SQLITE_BUSY;
            throw ERegistryException(QStringLiteral("Registry store error: cannot use WAL"));
        }
    }
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA cache_size=-16384");
    exec("PRAGMA foreign_keys=ON");
    exec("BEGIN IMMEDIATE");
    try {
        exec(kSchema);
        // OR IGNORE leaves existing roots alone, so each new connection can run this again. The id
        // has to be the one rootId computes, for example 1 for HKEY_CLASSES_ROOT.
        for (const auto& r : kRoots) {
            Stmt s(*this,
                   "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(?1, NULL, ?2, ?2)");
            s.bind(1, int64_t(r.root - HKEY_CLASSES_ROOT + 1)).bind(2, QString::fromLatin1(r.name));
            s.step();
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

Connection::~Connection()
{
    for (auto& [sql, stmt] : FStatements)
        sqlite3_finalize(stmt);
    if (db) {
        if (depth > 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

sqlite3_stmt* Connection::prepare(const char* sql)
{
    auto it = FStatements.find(sql);
    if (it != FStatements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    FStatements.emplace(sql, stmt);
    return stmt;
}

Connection::Stmt::Stmt(Connection& c, const char* sql) : FConn(c), FStmt(c.prepare(sql)) {}

namespace {

// The connections of this thread, by file name. They stay open for the life of
// the thread so that short-lived registry objects cost no reopening.
std::map<QString, std::shared_ptr<Connection>>& threadConnections()
{
    thread_local std::map<QString, std::shared_ptr<Connection>> connections;
    return connections;
}

} // namespace

} // namespace registry_detail

using registry_detail::Connection;
using Stmt = registry_detail::Connection::Stmt;

TRegistry::TRegistry() : TRegistry(RegistryFileName()) {}

// The absolute name is the key of the thread's connection map and is compared with the file name
// of a read-ahead, so both have to use this form.
TRegistry::TRegistry(const QString& fileName) : FFileName(QFileInfo(fileName).absoluteFilePath()) {}

// Ends what was left open; updates without Commit are rolled back. Rollback lowers the depth
// before it touches the store, and an exception from it is caught because it must not leave a
// destructor.
TRegistry::~TRegistry()
{
    while (FReadDepth > 0)
        EndRead();
    while (FUpdateDepth > 0) {
        try {
            Rollback();
        } catch (...) {
            break;
        }
    }
}

Connection& TRegistry::connection()
{
    // The first use looks the connection up in the map of the calling thread and keeps it, so the
    // object has to stay on that thread. When the open fails, the empty slot is removed and the
    // next call tries again.
    if (!FConnection) {
        auto& map = registry_detail::threadConnections();
        auto& slot = map[FFileName];
        if (!slot) {
            try {
                slot = std::make_shared<Connection>(FFileName);
            } catch (...) {
                map.erase(FFileName);
                throw;
            }
        }
        FConnection = slot;
    }
    return *FConnection;
}

int64_t TRegistry::rootId()
{
    if (RootKeyName(FRootKey).isEmpty())
        throw ERegistryException(QStringLiteral("Invalid root key %1").arg(FRootKey, 0, 16));
    return int64_t(FRootKey - HKEY_CLASSES_ROOT + 1);
}

void TRegistry::SetRootKey(HKEY root)
{
    CloseKey();
    FRootKey = root;
}

int64_t TRegistry::currentKey()
{
    return FCurrentKey != 0 ? FCurrentKey : rootId();
}

// Returns the id of the key at a path, or 0 when it is missing or a part is too long. Empty parts
// are skipped, so an empty path names the starting key itself and a doubled backslash counts as
// one. fullPath receives the path from the root in the caller's spelling: with "App" open,
// "View\Font" gives "App\View\Font".
int64_t TRegistry::resolve(const QString& key, bool create, QString* fullPath)
{
    const bool absolute = key.startsWith(QLatin1Char('\\'));
    const int64_t start = absolute ? rootId() : currentKey();
    const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part.size() > kMaxKeyName)
            return 0;
    auto& c = connection();
    // Walks the path; creating, missing keys are made on the way.
    auto walk = [&](bool creating) -> int64_t {
        int64_t id = start;
        // A pass can outlive its section, so readAll alone is not enough: only a section that owns
        // its transaction has compared the pass with the store. A creating walk has to go to the
        // tables, where it inserts.
        const bool cached = !creating && c.readOwnsTx && c.readAll;
        for (const QString& part : parts) {
            const QByteArray fold = foldName(part);
            if (cached) {
                const auto found = c.readKeys.constFind({id, fold});
                if (found == c.readKeys.cend())
                    return 0;
                id = *found;
                continue;
            }
            if (creating) {
                Stmt s(c, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(parent, fold) DO NOTHING");
                s.bind(1, id).bind(2, part).bind(3, fold);
                s.step();
            }
            Stmt s(c, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
            s.bind(1, id).bind(2, fold);
            if (!s.step())
                return 0;
            id = s.int64(0);
        }
        return id;
    };
    int64_t id = walk(false);
    if (id == 0 && create) {
        // Walked again inside the write: another connection may have changed the path.
        Connection::Write write(c);
        id = walk(true);
        if (id == 0)
            return 0;
        write.commit();
    }
    if (id == 0)
        return 0;
    if (fullPath) {
        QString path = absolute || FCurrentKey == 0 ? QString() : FCurrentPath;
        for (const QString& part : parts) {
            if (!path.isEmpty())
                path += QLatin1Char('\\');
            path += part;
        }
        *fullPath = path;
    }
    return id;
}

// The fields change only after the key was found, so a failed open leaves the former key open.
bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    QString path;
    const int64_t id = resolve(key, canCreate, &path);
    if (id == 0)
        return false;
    FCurrentKey = id;
    FCurrentPath = path;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    if (!OpenKey(key, false))
        return false;
    FReadOnly = true;
    return true;
}

bool TRegistry::RestorePosition(const TKeyPosition& position)
{
    // The former key is closed first, so a failed restore leaves none open. A root id needs no
    // lookup: setUp inserts the roots and DeleteKey refuses to remove them. FRootKey is not
    // changed.
    CloseKey();
    if (position.Key == 0)
        return false;
    auto& c = connection();
    if (position.Key != rootId() && c.readOwnsTx && c.readAll) {
        // The pass holds every key of this section's snapshot.
        if (!c.passKeyIds.count(position.Key))
            return false;
    } else if (position.Key != rootId()) {
        Stmt s(c, "SELECT 1 FROM keys WHERE id = ?1");
        s.bind(1, position.Key);
        if (!s.step())
            return false;
    }
    FCurrentKey = position.Key;
    FCurrentPath = position.Path;
    FReadOnly = position.ReadOnly;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentKey = 0;
    FCurrentPath.clear();
    FReadOnly = false;
}

bool TRegistry::KeyExists(const QString& key)
{
    return resolve(key, false, nullptr) != 0;
}

// Answers true or throws: a read-only position, a part that is too long and a store error all end
// in the same exception.
bool TRegistry::CreateKey(const QString& key)
{
    int64_t id = 0;
    if (!FReadOnly) {
        try {
            id = resolve(key, true, nullptr);
        } catch (const ERegistryException&) {
            id = 0;
        }
    }
    if (id == 0)
        throw ERegistryException(QStringLiteral("Cannot create key: %1").arg(key));
    return true;
}

bool TRegistry::DeleteKey(const QString& key)
{
    // An empty path would name the open key itself: never deleted by accident.
    if (FReadOnly || key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).isEmpty())
        return false;
    const int64_t id = resolve(key, false, nullptr);
    if (id == 0 || id <= int64_t(HKEY_DYN_DATA - HKEY_CLASSES_ROOT + 1))
        return false; // absent, or a root
    auto& c = connection();
    Connection::Write write(c);
    // The subtree deepest first: a cascade recurses once per level, and SQLite ends that
    // recursion at a depth far below what an imported file can build.
    std::vector<int64_t> tree;
    {
        // Collects the ids before the first delete, each with its depth below the key. For A with
        // child B and grandchild C the order is C, B, A, so the cascade of each delete finds only
        // that key's own values.
        Stmt sub(c, "WITH RECURSIVE sub(id, depth) AS (SELECT ?1, 0 UNION ALL "
                    "SELECT k.id, sub.depth + 1 FROM keys k JOIN sub ON k.parent = sub.id) "
                    "SELECT id FROM sub ORDER BY depth DESC");
        sub.bind(1, id);
        while (sub.step())
            tree.push_back(sub.int64(0));
    }
    Stmt s(c, "DELETE FROM keys WHERE id = ?1");
    for (const int64_t key : tree) {
        s.bind(1, key);
        s.step();
        sqlite3_reset(s.handle());
    }
    write.commit();
    if (id == FCurrentKey)
        CloseKey();
    return true;
}

QStringList TRegistry::GetKeyNames()
{
    Stmt s(connection(), "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold");
    return s.bind(1, currentKey()).texts();
}

QStringList TRegistry::GetKeyNamesWithValue(const QString& valueName)
{
    Stmt s(connection(),
           "SELECT k.name FROM keys k WHERE k.parent = ?1 AND EXISTS "
           "(SELECT 1 FROM vals v WHERE v.key = k.id AND v.fold = ?2) ORDER BY k.fold");
    return s.bind(1, currentKey()).bind(2, foldName(valueName)).texts();
}

QStringList TRegistry::GetValueNames()
{
    // seq grows with each added value, and overwriting or renaming a value keeps its row, so the
    // order is that of first writing.
    Stmt s(connection(), "SELECT name FROM vals WHERE key = ?1 ORDER BY seq");
    return s.bind(1, currentKey()).texts();
}

bool TRegistry::HasSubKeys()
{
    Stmt s(connection(), "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    s.bind(1, currentKey());
    return s.step();
}

TRegKeyInfo TRegistry::GetKeyInfo()
{
    TRegKeyInfo info;
    const int64_t key = currentKey();
    {
        Stmt s(connection(), "SELECT count(*), coalesce(max(length(name)), 0) FROM keys "
                             "WHERE parent = ?1");
        s.bind(1, key);
        if (s.step()) {
            info.NumSubKeys = int(s.int64(0));
            info.MaxSubKeyLen = int(s.int64(1));
        }
    }
    // A comparison yields 0 or 1 in SQLite, so types 1 and 2 count one byte more than is stored.
    // The length of a name is in characters, that of a blob in bytes; a key without values gives 0
    // through coalesce.
    Stmt s(connection(),
           "SELECT count(*), coalesce(max(length(name)), 0), "
           "coalesce(max(length(data) + (type IN (1, 2))), 0) FROM vals WHERE key = ?1");
    s.bind(1, key);
    if (s.step()) {
        info.NumValues = int(s.int64(0));
        info.MaxValueLen = int(s.int64(1));
        info.MaxDataLen = int(s.int64(2));
    }
    return info;
}

namespace {

int64_t keyCount(registry_detail::Connection& c)
{
    if (c.readKeyCount < 0) {
        Stmt s(c, "SELECT count(*) FROM keys");
        c.readKeyCount = s.step() ? s.int64(0) : 0;
    }
    return c.readKeyCount;
}

} // namespace

namespace registry_detail {

// Reads the whole store into the pass within the caller's transaction: the values, then the keys,
// then the change count, which so belongs to the same snapshot. It only adds to the pass
// containers and therefore expects them empty, and it sets readAll last, once everything is there.
void Connection::readPass()
{
    readCache.clear();
    {
        // Room for every name and value at once: the store's pages bound them (a buffer
        // grown by doubling copied it about twice over).
        Stmt size(*this, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
        constexpr int64_t kMaxReserve = int64_t(64) << 20;
        if (size.step())
            passBytes.reserve(size_t(std::clamp<int64_t>(size.int64(0), 0, kMaxReserve)));
        if (readKeyCount > 0) {
            passValues.reserve(size_t(readKeyCount));
            passKeyIds.reserve(size_t(readKeyCount));
            readKeys.reserve(qsizetype(readKeyCount));
        }
    }
    Stmt s(*this, "SELECT key, fold, type, data FROM vals");
    while (s.step()) {
        TPassValue value;
        const auto* fold = static_cast<const char*>(sqlite3_column_blob(s.handle(), 1));
        value.FoldSize = uint32_t(sqlite3_column_bytes(s.handle(), 1));
        value.Fold = uint32_t(passBytes.size());
        passBytes.insert(passBytes.end(), fold, fold + value.FoldSize);
        const auto* data = static_cast<const char*>(sqlite3_column_blob(s.handle(), 3));
        value.DataSize = uint32_t(sqlite3_column_bytes(s.handle(), 3));
        value.Data = uint32_t(passBytes.size());
        passBytes.insert(passBytes.end(), data, data + value.DataSize);
        value.Type = uint32_t(s.int64(2));
        passValues[s.int64(0)].push_back(value);
    }
    const char* bytes = passBytes.data();
    // findPassValue uses a binary search, so the order here and the comparison there have to stay
    // the same.
    for (auto& [key, values] : passValues)
        std::sort(values.begin(), values.end(), [bytes](const TPassValue& a, const TPassValue& b) {
            return std::string_view(bytes + a.Fold, a.FoldSize) <
                   std::string_view(bytes + b.Fold, b.FoldSize);
        });
    Stmt keys(*this, "SELECT parent, fold, id FROM keys");
    while (keys.step()) {
        // A root's parent is NULL, which int64 reads as 0; no walk asks for it, as walks start at
        // the id of a root or an open key.
        readKeys.insert({keys.int64(0), keys.blob(1)}, keys.int64(2));
        passKeyIds.insert(keys.int64(2));
    }
    passChanges = changeCount();
    readAll = true;
}

int64_t Connection::changeCount()
{
    Stmt s(*this, "SELECT value FROM meta WHERE name = 'changes'");
    return s.step() ? s.int64(0) : 0;
}

// A pass read ahead on a worker: what readPass leaves in a connection, moved out of it.
struct TPrefetch {
    explicit TPrefetch(const QString& file) : FileName(file) {}
    const QString FileName;
    // Guards Finished, Taken and Pass. Code that needs gPrefetchLock as well takes that one first.
    std::mutex Lock;
    std::condition_variable Ended;
    bool Finished = false;
    bool Taken = false;
    struct TPass {
        std::vector<char> Bytes;
        std::unordered_map<int64_t, std::vector<Connection::TPassValue>> Values;
        std::unordered_set<int64_t> KeyIds;
        QHash<std::pair<int64_t, QByteArray>, int64_t> Keys;
        int64_t Changes = -1;
    };
    std::optional<TPass> Pass;
    std::thread Worker;
};

namespace {

std::mutex gPrefetchLock;
// There is at most one read-ahead at a time; the TRegistryReadAhead that owns the object sets and
// clears this pointer under gPrefetchLock.
TPrefetch* gPrefetch = nullptr;

void ReadAhead(TPrefetch* prefetch)
{
    std::optional<TPrefetch::TPass> pass;
    try {
        // A connection of its own, outside the thread's map. It closes at the end of this block,
        // before the result is handed over; what was moved out of it does not depend on it.
        Connection c(prefetch->FileName);
        c.exec("BEGIN DEFERRED");
        {
            Stmt count(c, "SELECT count(*) FROM keys");
            c.readKeyCount = count.step() ? count.int64(0) : 0;
        }
        c.readPass();
        pass.emplace();
        pass->Bytes = std::move(c.passBytes);
        pass->Values = std::move(c.passValues);
        pass->KeyIds = std::move(c.passKeyIds);
        pass->Keys = std::move(c.readKeys);
        pass->Changes = c.passChanges;
        sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
    } catch (const std::exception&) {
        // The section reads its own pass.
        pass.reset();
    }
    // Finished is set after a failure too, with an empty Pass, so that a waiting reader wakes and
    // reads the store itself.
    const std::lock_guard<std::mutex> locked(prefetch->Lock);
    prefetch->Pass = std::move(pass);
    prefetch->Finished = true;
    prefetch->Ended.notify_all();
}

} // namespace

bool Connection::takeReadAhead(bool wait)
{
    std::optional<TPrefetch::TPass> pass;
    {
        // The global lock is held even while waiting, which keeps the TPrefetch from being deleted
        // meanwhile. This does not deadlock: the worker needs only Lock, and the destructor joins
        // the worker before it asks for the global lock.
        const std::lock_guard<std::mutex> global(gPrefetchLock);
        if (!gPrefetch || gPrefetch->FileName != fileName)
            return false;
        std::unique_lock<std::mutex> locked(gPrefetch->Lock);
        if (!gPrefetch->Finished && !wait)
            return false;
        gPrefetch->Ended.wait(locked, [] { return gPrefetch->Finished; });
        if (!gPrefetch->Pass)
            return false;
        pass = std::move(gPrefetch->Pass);
        gPrefetch->Pass.reset();
        gPrefetch->Taken = true;
    }
    // Read in a transaction of its own: it shows this section's store when the change count,
    // which every write steps, is the one it was read at.
    bool same = false;
    try {
        same = changeCount() == pass->Changes;
    } catch (const ERegistryException&) {
    }
    if (!same)
        return false;
    readCache.clear();
    passBytes = std::move(pass->Bytes);
    passValues = std::move(pass->Values);
    passKeyIds = std::move(pass->KeyIds);
    readKeys = std::move(pass->Keys);
    passChanges = pass->Changes;
    passLastKey = 0;
    passLastValues = nullptr;
    readAll = true;
    return true;
}

const Connection::TPassValue* Connection::findPassValue(int64_t key, std::string_view name) const
{
    if (key != passLastKey || !passLastValues) {
        const auto found = passValues.find(key);
        if (found == passValues.end())
            return nullptr;
        passLastKey = key;
        passLastValues = &found->second;
    }
    const std::vector<TPassValue>& values = *passLastValues;
    const char* bytes = passBytes.data();
    // lower_bound gives the first name that is not smaller, which may be a different one, so
    // equality is tested afterwards.
    const auto at = std::lower_bound(values.begin(), values.end(), name,
                                     [bytes](const TPassValue& value, std::string_view n) {
                                         return std::string_view(bytes + value.Fold, value.FoldSize) < n;
                                     });
    if (at == values.end() || std::string_view(bytes + at->Fold, at->FoldSize) != name)
        return nullptr;
    return &*at;
}

} // namespace registry_detail

// Finds a value by its folded name in one of three ways: by a query outside a section that owns
// its transaction, from the cached values of the key inside one, and from the pass once there is
// one. False leaves type and data untouched; either pointer may be null when it is not wanted.
bool TRegistry::findValue(const QString& name, uint32_t* type, QByteArray* data)
{
    auto& c = connection();
    if (c.readOwnsTx) {
        const int64_t key = currentKey();
        // The order of the tests matters: a miss is counted only for a key that is not cached, and
        // the store's keys are counted only from the 32nd miss on. With 1000 keys the 63rd miss
        // starts the pass, as 63 * 16 = 1008; with 512 keys or fewer the 32nd does, as 32 * 16 =
        // 512.
        if (!c.readAll && !c.readCache.count(key) && ++c.readMisses >= 32 &&
            c.readMisses * 16 >= keyCount(c))
            // One pass costs about as much as a sixteenth of the keys read one by one.
            if (!c.takeReadAhead(true))
                c.readPass();
        if (c.readAll) {
            char buffer[64];
            std::string_view fold = foldAscii(name, buffer);
            QByteArray other;
            // An empty fold for a name that is not empty means too long or not ASCII. The array
            // has to outlive the view, which only points into it.
            if (fold.empty() && !name.isEmpty()) {
                other = foldName(name);
                fold = std::string_view(other.constData(), size_t(other.size()));
            }
            const Connection::TPassValue* value = c.findPassValue(key, fold);
            if (!value)
                return false;
            if (type)
                *type = value->Type;
            if (data)
                *data = QByteArray(c.passBytes.data() + value->Data, qsizetype(value->DataSize));
            return true;
        }
        auto cached = c.readCache.find(key);
        if (cached == c.readCache.end()) {
            // A load reads a few keys in turn (a parent around its children); more are dropped.
            if (c.readCache.size() >= 32)
                c.readCache.clear();
            QHash<QByteArray, Connection::TCachedValue> values;
            Stmt s(c, "SELECT fold, type, data FROM vals WHERE key = ?1");
            s.bind(1, key);
            while (s.step())
                values.insert(s.blob(0), {uint32_t(s.int64(1)), s.blob(2)});
            cached = c.readCache.emplace(key, std::move(values)).first;
        }
        const auto value = cached->second.constFind(foldName(name));
        if (value == cached->second.cend())
            return false;
        if (type)
            *type = value->type;
        if (data)
            *data = value->data;
        return true;
    }
    Stmt s(c, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
    s.bind(1, currentKey()).bind(2, foldName(name));
    if (!s.step())
        return false;
    if (type)
        *type = uint32_t(s.int64(0));
    if (data)
        *data = s.blob(1);
    return true;
}

QByteArray TRegistry::readTyped(const QString& name, uint32_t* type)
{
    QByteArray data;
    if (!findValue(name, type, &data))
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    return data;
}

bool TRegistry::ValueExists(const QString& name)
{
    return findValue(name, nullptr, nullptr);
}

uint32_t TRegistry::GetRegType(const QString& name)
{
    uint32_t type = REG_NONE;
    if (!findValue(name, &type, nullptr))
        return REG_NONE;
    return type;
}

TRegDataType TRegistry::GetDataType(const QString& name)
{
    switch (GetRegType(name)) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    case REG_MULTI_SZ:
        return rdMultiSz;
    default:
        return rdUnknown;
    }
}

int TRegistry::GetDataSize(const QString& name)
{
    // Strings are stored without a terminator but reported with one: "abc" has 3 bytes and gives
    // 4. A missing value gives -1, which keeps it apart from empty binary data with 0.
    Stmt s(connection(), "SELECT type, length(data) FROM vals WHERE key = ?1 AND fold = ?2");
    s.bind(1, currentKey()).bind(2, foldName(name));
    if (!s.step())
        return -1;
    const auto type = uint32_t(s.int64(0));
    const int size = int(s.int64(1));
    return type == REG_SZ || type == REG_EXPAND_SZ ? size + 1 : size;
}

void TRegistry::checkWritable(const QString& name)
{
    if (FReadOnly || name.size() > kMaxValueName)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

void TRegistry::writeValue(const QString& name, uint32_t type, const QByteArray& data)
{
    checkWritable(name);
    auto& c = connection();
    const int64_t key = currentKey();
    Connection::Write write(c);
    // An existing value keeps its row, its place in the order and its stored spelling; only type
    // and data are replaced. Writing "width" over "Width" leaves the name "Width".
    Stmt s(c, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    s.bind(1, key).bind(2, name).bind(3, foldName(name)).bind(4, int64_t(type)).bindBlob(5, data);
    s.step();
    write.commit();
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (FReadOnly)
        return false;
    auto& c = connection();
    Connection::Write write(c);
    Stmt s(c, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    s.bind(1, currentKey()).bind(2, foldName(name));
    s.step();
    // Read right after the delete, because the number belongs to the latest statement that changed
    // rows. The change count steps even when nothing was deleted.
    const bool deleted = sqlite3_changes(c.db) > 0;
    write.commit();
    return deleted;
}

bool TRegistry::RenameValue(const QString& oldName, const QString& newName)
{
    if (FReadOnly || newName.size() > kMaxValueName)
        return false;
    const QByteArray oldFold = foldName(oldName);
    const QByteArray newFold = foldName(newName);
    auto& c = connection();
    const int64_t key = currentKey();
    Connection::Write write(c);
    // With equal folds only the spelling changes, and the search would find the value itself. A
    // return without commit leaves the stored value as it was; a Write that owns its transaction
    // then rolls back the counter step too.
    if (oldFold != newFold) {
        Stmt s(c, "SELECT 1 FROM vals WHERE key = ?1 AND fold = ?2");
        s.bind(1, key).bind(2, newFold);
        if (s.step())
            return false;
    }
    Stmt s(c, "UPDATE vals SET name = ?3, fold = ?4 WHERE key = ?1 AND fold = ?2");
    s.bind(1, key).bind(2, oldFold).bind(3, newName).bind(4, newFold);
    s.step();
    if (sqlite3_changes(c.db) == 0)
        return false;
    write.commit();
    return true;
}

QByteArray TRegistry::ReadString(const QString& name)
{
    uint32_t type = REG_NONE;
    QByteArray data;
    if (!findValue(name, &type, &data))
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryException(invalidType(name));
    return data;
}

QString TRegistry::ReadWideString(const QString& name)
{
    return QString::fromUtf8(ReadString(name));
}

void TRegistry::WriteString(const QString& name, const QByteArray& value)
{
    writeValue(name, REG_SZ, value);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    writeValue(name, REG_SZ, value.toUtf8());
}

void TRegistry::WriteString(const QString& name, const char* value)
{
    writeValue(name, REG_SZ, QByteArray(value ? value : ""));
}

void TRegistry::WriteExpandString(const QString& name, const QByteArray& value)
{
    writeValue(name, REG_EXPAND_SZ, value);
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    writeValue(name, REG_EXPAND_SZ, value.toUtf8());
}

int32_t TRegistry::ReadInteger(const QString& name)
{
    uint32_t type = REG_NONE;
    const QByteArray data = readTyped(name, &type);
    if (type != REG_DWORD || data.size() != 4)
        throw ERegistryException(invalidType(name));
    // Unsigned bytes keep a value of 0x80 or more from being sign-extended. The lowest byte comes
    // first: 10 27 00 00 gives 0x2710, which is 10000.
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

void TRegistry::WriteInteger(const QString& name, int32_t value)
{
    const auto v = uint32_t(value);
    // The reverse of ReadInteger, whatever the byte order of the machine: -2 is 0xFFFFFFFE and is
    // stored as FE FF FF FF.
    const char bytes[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF),
                           char(v >> 24 & 0xFF)};
    writeValue(name, REG_DWORD, QByteArray(bytes, 4));
}

bool TRegistry::ReadBool(const QString& name)
{
    uint32_t type = REG_NONE;
    const QByteArray data = readTyped(name, &type);
    // Of a string only "true" counts, in upper or lower case; "1" as text is false. Another type
    // goes to ReadInteger, which throws unless the value is a REG_DWORD of 4 bytes.
    if (type == REG_SZ || type == REG_EXPAND_SZ)
        return data.compare("true", Qt::CaseInsensitive) == 0;
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

double TRegistry::ReadFloat(const QString& name)
{
    uint32_t type = REG_NONE;
    const QByteArray data = readTyped(name, &type);
    if (type != REG_BINARY || data.size() != 8)
        throw ERegistryException(invalidType(name));
    return qFromLittleEndian<double>(data.constData());
}

void TRegistry::WriteFloat(const QString& name, double value)
{
    uint64_t bits;
    // memcpy takes the bits of the double, and the shifts write them lowest byte first whatever
    // the machine's order, as ReadFloat expects: 1.0 is 0x3FF0000000000000 and is stored as 00 00
    // 00 00 00 00 F0 3F.
    std::memcpy(&bits, &value, 8);
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(bits >> (8 * i) & 0xFF);
    writeValue(name, REG_BINARY, QByteArray(bytes, 8));
}

QByteArray TRegistry::ReadBinaryData(const QString& name)
{
    uint32_t type = REG_NONE;
    const QByteArray data = readTyped(name, &type);
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_DWORD)
        throw ERegistryException(invalidType(name));
    return data;
}

int TRegistry::ReadBinaryData(const QString& name, void* buffer, int bufSize)
{
    const QByteArray data = ReadBinaryData(name);
    // A buffer that is too small gets the first bufSize bytes without an error; the result is the
    // number copied, not the size of the value.
    const int n = std::min<int>(bufSize, int(data.size()));
    if (n > 0)
        std::memcpy(buffer, data.constData(), size_t(n));
    return n;
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
    writeValue(name, REG_BINARY, value);
}

void TRegistry::WriteBinaryData(const QString& name, const void* buffer, int bufSize)
{
    writeValue(name, REG_BINARY, QByteArray(static_cast<const char*>(buffer), bufSize));
}

QStringList TRegistry::ReadMultiSz(const QString& name)
{
    uint32_t type = REG_NONE;
    QByteArray data = readTyped(name, &type);
    if (type != REG_MULTI_SZ)
        throw ERegistryException(invalidType(name));
    // Drop the list terminator; every remaining NUL ends one string.
    if (data.endsWith('\0'))
        data.chop(1);
    QStringList result;
    qsizetype start = 0;
    while (start < data.size()) {
        // A last string without a NUL is accepted and ends with the data. Empty strings inside the
        // list are kept: the bytes a 0 0 b 0 0 give "a", "" and "b".
        qsizetype end = data.indexOf('\0', start);
        if (end < 0)
            end = data.size();
        result << QString::fromUtf8(data.constData() + start, end - start);
        start = end + 1;
    }
    return result;
}

void TRegistry::WriteMultiSz(const QString& name, const QStringList& value)
{
    QByteArray data;
    for (const QString& s : value) {
        data += s.toUtf8();
        data += '\0';
    }
    // An empty list is stored as this single NUL, which ReadMultiSz drops and so gives an empty
    // list back.
    data += '\0';
    writeValue(name, REG_MULTI_SZ, data);
}

QByteArray TRegistry::ReadRawData(const QString& name, uint32_t* type)
{
    return readTyped(name, type);
}

bool TRegistry::TryReadRawData(const QString& name, uint32_t* type, QByteArray* data)
{
    return findValue(name, type, data);
}

void TRegistry::WriteRawData(const QString& name, uint32_t type, const QByteArray& data)
{
    writeValue(name, type, data);
}

// The outermost section on the connection starts the transaction; inner ones, also those of other
// TRegistry objects on this thread and file, only count. Inside an update no transaction is
// started and the caches stay unused, so the section sees the update's own writes.
void TRegistry::BeginRead()
{
    auto& c = connection();
    if (c.depth == 0 && c.readDepth == 0) {
        c.exec("BEGIN DEFERRED");
        c.readOwnsTx = true;
        c.beginReadSection();
    }
    ++c.readDepth;
    ++FReadDepth;
}

void TRegistry::EndRead()
{
    if (FReadDepth == 0)
        return;
    auto& c = connection();
    --FReadDepth;
    // The transaction ends with the last open section, whichever object began it. The pass stays
    // in the connection for the next one.
    if (--c.readDepth == 0 && c.readOwnsTx) {
        c.readOwnsTx = false;
        c.endReadSection();
        sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// Nested updates are savepoints named by the depth before it is raised, while Commit and Rollback
// lower it first, so the names match: two calls run BEGIN IMMEDIATE and SAVEPOINT u1, and two
// commits then run RELEASE u1 and COMMIT.
void TRegistry::BeginUpdate()
{
    auto& c = connection();
    if (c.depth == 0 && c.readDepth > 0)
        throw ERegistryException(QStringLiteral("The registry cannot be updated inside a read"));
    if (c.depth == 0) {
        c.exec("BEGIN IMMEDIATE");
        try {
            c.bumpChanges();
        } catch (...) {
            sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } else {
        c.exec(QByteArray("SAVEPOINT u" + QByteArray::number(c.depth)).constData());
    }
    ++c.depth;
    ++FUpdateDepth;
}

void TRegistry::Commit()
{
    if (FUpdateDepth == 0)
        throw ERegistryException(QStringLiteral("Commit without BeginUpdate"));
    auto& c = connection();
    --FUpdateDepth;
    --c.depth;
    if (c.depth == 0) {
        try {
            c.exec("COMMIT");
        } catch (...) {
            // A failed COMMIT can leave the transaction open although the depth already says that
            // there is none; the rollback makes both agree.
            sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } else {
        c.exec(QByteArray("RELEASE u" + QByteArray::number(c.depth)).constData());
    }
}

void TRegistry::Rollback()
{
    if (FUpdateDepth == 0)
        return;
    auto& c = connection();
    --FUpdateDepth;
    --c.depth;
    if (c.depth == 0) {
        // SQLite may have ended the transaction itself after an error.
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray sp = "u" + QByteArray::number(c.depth);
        // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE has to remove it.
        c.exec(QByteArray("ROLLBACK TO " + sp + "; RELEASE " + sp).constData());
    }
}

int64_t TRegistry::ChangeCount()
{
    return connection().changeCount();
}

int64_t TRegistry::DataVersion()
{
    // SQLite changes this number when another connection has committed, not for commits of this
    // one, and it can be compared only with numbers from the same connection. ChangeCount also
    // counts this connection's writes and is stored in the file.
    Stmt s(connection(), "PRAGMA data_version");
    return s.step() ? s.int64(0) : 0;
}

TRegistryReadAhead::TRegistryReadAhead(const QString& fileName)
{
    // A missing file is left alone, because opening a Connection would create the store.
    const QFileInfo info(fileName);
    if (!info.isFile())
        return;
    const std::lock_guard<std::mutex> global(registry_detail::gPrefetchLock);
    if (registry_detail::gPrefetch)
        return;
    FPrefetch = new registry_detail::TPrefetch(info.absoluteFilePath());
    registry_detail::gPrefetch = FPrefetch;
    FPrefetch->Worker = std::thread(registry_detail::ReadAhead, FPrefetch);
}

TRegistryReadAhead::~TRegistryReadAhead()
{
    if (!FPrefetch)
        return;
    // Joined before the global lock is taken, since a reader in takeReadAhead may hold that lock
    // while it waits for the worker. Once the lock is held, no reader is using the object, so it
    // can be deleted after the pointer is cleared.
    FPrefetch->Worker.join();
    {
        const std::lock_guard<std::mutex> global(registry_detail::gPrefetchLock);
        registry_detail::gPrefetch = nullptr;
    }
    delete FPrefetch;
}

void TRegistryReadAhead::Wait() const
{
    if (!FPrefetch)
        return;
    std::unique_lock<std::mutex> locked(FPrefetch->Lock);
    FPrefetch->Ended.wait(locked, [this] { return FPrefetch->Finished; });
}

bool TRegistryReadAhead::Taken() const
{
    if (!FPrefetch)
        return false;
    const std::lock_guard<std::mutex> locked(FPrefetch->Lock);
    return FPrefetch->Taken;
}

} // namespace harlock
