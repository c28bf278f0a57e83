#pragma once

#include "foundation/util/UnknownBase.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class QObject;

namespace harlock {

class TSingletonRegister;

// One shared instance in the register. Only the register makes and destroys entries.
class TSingletonInfo {
public:
    int32_t RefCount() const { return FRefCount; }
    void* Instance() const { return FInstance; }
    std::type_index Key() const { return FKey; }

private:
    friend class TSingletonRegister;
    friend struct std::default_delete<TSingletonInfo>;
    TSingletonInfo(std::type_index key, void* instance) : FKey(key), FInstance(instance) {}
    ~TSingletonInfo() = default;

    std::type_index FKey;
    void* FInstance;
    int32_t FRefCount = 0;
};

// A holder of the process-wide register of shared instances: from construction to
// destruction it has exclusive use of it (holders on the same thread nest). The register
// exists while a holder has it or an entry is registered.
class TSingletonRegister {
public:
    TSingletonRegister();
    ~TSingletonRegister();
    TSingletonRegister(const TSingletonRegister&) = delete;
    TSingletonRegister& operator=(const TSingletonRegister&) = delete;

    TSingletonInfo* FindByObject(std::type_index key) const;
    // A new entry with RefCount 0.
    TSingletonInfo* Register(std::type_index key, void* instance);
    void Unregister(TSingletonInfo*& entry);
    int32_t IncRefCount(TSingletonInfo* entry);
    int32_t DecRefCount(TSingletonInfo* entry);
    int32_t HolderCount() const;

    // Whether the process has a register now.
    static bool Exists();
};

// The shared-instance pattern: every Acquire of T gives the one shared object, made on
// the first; it is destroyed by the Release that drops its last reference.
template <typename T> class TSharedInstance {
public:
    static T* Acquire()
    {
        TSingletonRegister reg;
        TSingletonInfo* entry = reg.FindByObject(typeid(T));
        if (!entry)
            entry = reg.Register(typeid(T), new T());
        reg.IncRefCount(entry);
        return static_cast<T*>(entry->Instance());
    }
    static void Release(T* instance)
    {
        if (!instance)
            return;
        TSingletonRegister reg;
        TSingletonInfo* entry = reg.FindByObject(typeid(T));
        if (!entry || entry->Instance() != instance)
            return;
        if (reg.DecRefCount(entry) <= 0) {
            reg.Unregister(entry);
            delete instance;
        }
    }
};

// A reference to the shared instance of T for the life of the handle.
template <typename T> class TSingletonRef {
public:
    TSingletonRef() : FInstance(TSharedInstance<T>::Acquire()) {}
    ~TSingletonRef() { TSharedInstance<T>::Release(FInstance); }
    TSingletonRef(const TSingletonRef&) = delete;
    TSingletonRef& operator=(const TSingletonRef&) = delete;
    T* operator->() const { return FInstance; }
    T& operator*() const { return *FInstance; }
    T* get() const { return FInstance; }

private:
    T* FInstance;
};

// An event passed to the handlers of a connection point.
class TEventObject {
public:
    TEventObject(QObject* sender, int32_t kind) : Kind(kind), Sender(sender) {}
    virtual ~TEventObject() = default;

    int32_t Kind = 0;
    QObject* Sender = nullptr;
    // Set by a handler to stop the dispatch.
    bool Handled = false;
};

using TEventHandler = std::function<void(TEventObject& event)>;

// One connection: the handle that Connect returns.
class TEventConnectionInfo {
public:
    explicit TEventConnectionInfo(TEventHandler handler) : Handler(std::move(handler)) {}
    TEventHandler Handler;
};

// Handlers to which an event is dispatched, newest first, until one marks it handled.
// Used on the thread of its sender.
class TEventConnectionPoint : public TUnknownBase {
public:
    TEventConnectionPoint() = default;
    ~TEventConnectionPoint() override;

    TEventConnectionInfo* Connect(TEventHandler handler);
    // Nothing when info is not connected here.
    void Disconnect(TEventConnectionInfo* info);
    bool HasConnections() const { return !FConnections.empty(); }
    int GetConnectionCount() const { return int(FConnections.size()); }

    TEventObject* GetEventObject();
    // The cached event with sender and kind set (Handled is left as it was).
    TEventObject* PrepareEvent(QObject* sender, int32_t kind);
    // A handler's exception passes to the caller; the remaining handlers are not called.
    void DispatchEvent(TEventObject& event);

protected:
    virtual void BeforeDispatch(TEventObject& event);
    virtual void AfterDispatch(TEventObject& event);
    // The kind of the cached event object.
    virtual std::unique_ptr<TEventObject> CreateEventObject();

private:
    std::vector<std::unique_ptr<TEventConnectionInfo>> FConnections;
    std::unique_ptr<TEventObject> FCachedEvent;
};

// The text hook of the model: the localized-text lookup, installed at start-up.
using TLocalizedTextHook = std::function<QString(const QString& id, const QString& defaultText)>;
void SetLocalizedTextHook(TLocalizedTextHook hook);
QString GetLocalizedText(const QString& id, const QString& defaultText);

// Folder, a separator when the folder does not end with one, name and extension.
QString BuildFileName(const QString& folder, const QString& name, const QString& extension);
// ".fr3" for a blank, ".frf" for "!", else empty.
QString ReportFileExtension(QChar kind);
QString JoinQualifiedName(const QString& name, const QString& prefix, const QString& separator);
// The part after (before) the first separator when it occurs and something follows it;
// otherwise the text itself (the empty text).
QByteArray ExtractNameAfter(const QByteArray& text, const QByteArray& separator);
QString ExtractNameAfterW(const QString& text, const QString& separator);
QByteArray ExtractNameBefore(const QByteArray& text, const QByteArray& separator);
QString ExtractNameBeforeW(const QString& text, const QString& separator);
// Hexadecimal digits from the right; other characters count as -1; wraps on overflow.
int32_t HexToInt(const QString& text);

} // namespace harlock
