#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace harlock {

// Registry root handles. Every root is a separate tree of the per-user store;
// the names are kept for registry export text.
using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// "HKEY_CURRENT_USER" for HKEY_CURRENT_USER and so on; empty for an unknown handle.
QString RootKeyName(HKEY root);
// The handle of a root name (exact upper-case name as in export text); 0 when unknown.
HKEY RootKeyFromName(const QString& name);

// A key path from the root: "/" written as "\", with a leading "\".
QString AbsoluteRegistryKey(const QString& path);

// Stored data types, numbered as in registry export text.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_MULTI_SZ = 7;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdMultiSz };

// Counts and longest lengths (characters, data bytes) of the open key's subkeys and values.
struct TRegKeyInfo {
    int NumSubKeys = 0;
    int MaxSubKeyLen = 0;
    int NumValues = 0;
    int MaxValueLen = 0;
    int MaxDataLen = 0;
};

// Failures of the registry store: missing or mistyped values on read, writes
// through a read-only key, keys that cannot be created, database errors.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// The registry store file: HARLOCK_REGISTRY_FILE when set, otherwise
// $XDG_CONFIG_HOME/Tolv/registry.sqlite ($HOME/.config when XDG_CONFIG_HOME is unset).
QString RegistryFileName();

namespace registry_detail {
class Connection;
struct TPrefetch;
}

// Reads the whole store of an existing file on a worker thread, as the first read section that
// reads many keys of it would, while the process does other work; the first such section of any
// thread then takes that pass instead of reading its own, when the store has not changed since
// (the same rule that keeps a pass from one section to the next). One at a time per process;
// the destructor waits for the worker and drops a pass no section took.
class TRegistryReadAhead {
public:
    explicit TRegistryReadAhead(const QString& fileName);
    ~TRegistryReadAhead();
    TRegistryReadAhead(const TRegistryReadAhead&) = delete;
    TRegistryReadAhead& operator=(const TRegistryReadAhead&) = delete;

    // False when no worker was started (no such file, or another read-ahead runs).
    bool Started() const { return FPrefetch != nullptr; }
    // Waits for the worker to end.
    void Wait() const;
    // Whether a section took the pass (to use it, or to drop it for a store changed since).
    bool Taken() const;

private:
    registry_detail::TPrefetch* FPrefetch = nullptr;
};

// Access to the per-user registry store (one SQLite file).
//
// Paths are "\"-separated; a leading "\" makes a path absolute (below RootKey),
// otherwise it is relative to the open key. Key and value names compare without
// case and keep their case. Key names are 1..255 characters, any but "\".
// Subkeys enumerate in case-insensitive name order, values in creation order
// (rewriting a value keeps its place).
//
// Every write outside BeginUpdate is one committed transaction; another process
// sees it at once. BeginUpdate/Commit group writes into one transaction; an update
// not committed is rolled back by Rollback or the destructor, so a process killed
// in the middle leaves the previous state. Updates nest (savepoints).
//
// Registry objects of one thread on the same file share one database connection,
// so a registry object must stay on the thread that created it, and updates of
// different objects of a thread must nest.
//
// Errors: OpenKey/OpenKeyReadOnly/KeyExists answer false for an absent key or an
// invalid name; CreateKey raises ERegistryException "Cannot create key: %s";
// reading a missing value raises ERegistryException, except ReadString, which
// answers empty text; reading a value of another type raises too. Database
// failures (a store locked longer than 5 s, a full disk) raise ERegistryException.
//
// Speed: a single write costs a commit; a save of many values belongs inside
// BeginUpdate, a load of many values inside BeginRead.
class TRegistry {
public:
    // The store of RegistryFileName(), root HKEY_CURRENT_USER.
    TRegistry();
    // A given store file (tests, benchmarks, imports into a fresh store).
    explicit TRegistry(const QString& fileName);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    QString FileName() const { return FFileName; }

    HKEY RootKey() const { return FRootKey; }
    // Closes the open key.
    void SetRootKey(HKEY root);

    // Opens a key; with canCreate, missing keys on the way are created.
    // False when the key is absent (and not created) or a name is invalid.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    // Path of the open key below the root, without a leading "\"; empty when none is open.
    QString CurrentPath() const { return FCurrentPath; }
    bool HasOpenKey() const { return FCurrentKey != 0; }
    // The open key, to come back to it without walking its path again.
    struct TKeyPosition {
        int64_t Key = 0;
        QString Path;
        bool ReadOnly = false;
    };
    TKeyPosition Position() const { return {FCurrentKey, FCurrentPath, FReadOnly}; }
    // Reopens a key of Position(); false (and the key closed) when it no longer exists.
    bool RestorePosition(const TKeyPosition& position);
    bool ReadOnly() const { return FReadOnly; }

    bool KeyExists(const QString& key);
    // Creates the key and its missing parents; raises "Cannot create key: %s" when it cannot.
    bool CreateKey(const QString& key);
    // Deletes the key with all its subkeys and values; false when it does not exist.
    bool DeleteKey(const QString& key);

    QStringList GetKeyNames();
    // The subkeys of the open key that hold a value of that name (any case), in GetKeyNames order.
    QStringList GetKeyNamesWithValue(const QString& valueName);
    QStringList GetValueNames();
    bool HasSubKeys();
    TRegKeyInfo GetKeyInfo();

    bool ValueExists(const QString& name);
    TRegDataType GetDataType(const QString& name);
    // The stored type code (REG_SZ...); REG_NONE when the value is absent.
    uint32_t GetRegType(const QString& name);
    // Byte count of the data, -1 when the value is absent. Strings count their
    // terminating NUL as the Windows registry does.
    int GetDataSize(const QString& name);
    bool DeleteValue(const QString& name);
    // Renames a value keeping type, data and place; false when absent or the new name is taken.
    bool RenameValue(const QString& oldName, const QString& newName);

    // REG_SZ / REG_EXPAND_SZ: the stored bytes (UTF-8 for wide text).
    QByteArray ReadString(const QString& name);
    QString ReadWideString(const QString& name);
    void WriteString(const QString& name, const QByteArray& value);
    void WriteString(const QString& name, const QString& value);
    void WriteString(const QString& name, const char* value);
    void WriteExpandString(const QString& name, const QByteArray& value);
    void WriteExpandString(const QString& name, const QString& value);

    // REG_DWORD.
    int32_t ReadInteger(const QString& name);
    void WriteInteger(const QString& name, int32_t value);
    // A REG_DWORD other than 0, or a REG_SZ "True" (any case).
    bool ReadBool(const QString& name);
    void WriteBool(const QString& name, bool value);
    // REG_BINARY of 8 bytes: an IEEE-754 double, little-endian.
    double ReadFloat(const QString& name);
    void WriteFloat(const QString& name, double value);

    // REG_BINARY (and other non-text types).
    QByteArray ReadBinaryData(const QString& name);
    // Copies at most bufSize bytes; answers the number of bytes copied.
    int ReadBinaryData(const QString& name, void* buffer, int bufSize);
    void WriteBinaryData(const QString& name, const QByteArray& value);
    void WriteBinaryData(const QString& name, const void* buffer, int bufSize);

    // REG_MULTI_SZ: UTF-8 strings each followed by a NUL, then a final NUL.
    // Empty strings are kept (the byte length marks the end).
    QStringList ReadMultiSz(const QString& name);
    void WriteMultiSz(const QString& name, const QStringList& value);

    // Raw access: any type code with its bytes.
    QByteArray ReadRawData(const QString& name, uint32_t* type = nullptr);
    // One lookup for existence, type and data; false when the value is absent.
    bool TryReadRawData(const QString& name, uint32_t* type, QByteArray* data);
    void WriteRawData(const QString& name, uint32_t type, const QByteArray& data);

    // Groups the following writes into one transaction (nestable).
    void BeginUpdate();
    void Commit();
    void Rollback();
    bool InUpdate() const { return FUpdateDepth > 0; }

    // Reads between BeginRead and EndRead see one snapshot of the store (and run
    // several times faster than single reads). No writes and no BeginUpdate inside
    // a read section (ERegistryException); inside an update it changes nothing.
    void BeginRead();
    void EndRead();

    // Grows by one with every committed change of the store by any process.
    int64_t ChangeCount();
    // SQLite's data_version of this connection: changes when another connection commits.
    int64_t DataVersion();

private:
    registry_detail::Connection& connection();
    int64_t rootId();
    // Resolves a path to a key id (0 when absent); creates missing keys when asked.
    int64_t resolve(const QString& key, bool create, QString* fullPath);
    int64_t currentKey();
    void checkWritable(const QString& name);
    void writeValue(const QString& name, uint32_t type, const QByteArray& data);
    bool findValue(const QString& name, uint32_t* type, QByteArray* data);
    QByteArray readTyped(const QString& name, uint32_t* type);

    QString FFileName;
    HKEY FRootKey = HKEY_CURRENT_USER;
    int64_t FCurrentKey = 0;
    QString FCurrentPath;
    bool FReadOnly = false;
    int FUpdateDepth = 0;
    int FReadDepth = 0;
    std::shared_ptr<registry_detail::Connection> FConnection;
};

// A read section for the life of the object.
class TRegistryRead {
public:
    explicit TRegistryRead(TRegistry& registry) : FRegistry(registry) { FRegistry.BeginRead(); }
    ~TRegistryRead() { FRegistry.EndRead(); }
    TRegistryRead(const TRegistryRead&) = delete;
    TRegistryRead& operator=(const TRegistryRead&) = delete;

private:
    TRegistry& FRegistry;
};

// Commits on Commit(); rolls back when it goes out of scope uncommitted.
class TRegistryUpdate {
public:
    explicit TRegistryUpdate(TRegistry& registry) : FRegistry(registry) { FRegistry.BeginUpdate(); }
    ~TRegistryUpdate()
    {
        if (!FDone) {
            try {
                FRegistry.Rollback();
            } catch (...) {
            }
        }
    }
    void Commit()
    {
        FRegistry.Commit();
        FDone = true;
    }
    TRegistryUpdate(const TRegistryUpdate&) = delete;
    TRegistryUpdate& operator=(const TRegistryUpdate&) = delete;

private:
    TRegistry& FRegistry;
    bool FDone = false;
};

} // namespace harlock
