/*
 * Keeps a process-wide table of shared instances, dispatches events to handlers and offers text
 * helpers. A TSingletonRegister object is the lock on the table: its constructor makes the state
 * on demand, counts itself and waits for exclusive use; its destructor undoes this and drops a
 * state with no holders and no entries. The entry methods rely on that lock and take none
 * themselves. A connection point has a handler list without a lock and dispatches from a snapshot,
 * so handlers may change the list. The text functions share only the localization hook.
 */
#include "metamodel/core/SingletonRegister.h"

#include "platform/Locked.h"

#include <algorithm>
#include <mutex>

namespace harlock {

namespace {

struct RegisterState {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<TSingletonInfo>> entries;
    int32_t holders = 0;
};

// Guards the process reference and the holder count; the state's own lock gives a
// holder its exclusive use.
std::mutex& gate()
{
    static std::mutex m;
    return m;
}

RegisterState*& state()
{
    static RegisterState* s = nullptr;
    return s;
}

} // namespace

TSingletonRegister::TSingletonRegister()
{
    RegisterState* s;
    {
        std::lock_guard<std::mutex> guard(gate());
        if (!state())
            state() = new RegisterState;
        s = state();
        // Counted under the gate before waiting for the lock, so the holder that has the lock now
        // cannot delete the state when it ends.
        ++s->holders;
    }
    // Waited for outside the gate: the present holder needs the gate to nest another holder or to
    // call HolderCount, and would deadlock against this thread.
    s->lock.lock();
}

TSingletonRegister::~TSingletonRegister()
{
    RegisterState* s = state();
    // Unlocked before the count drops: until then this holder's own count keeps the state alive,
    // afterwards it may be deleted.
    s->lock.unlock();
    std::lock_guard<std::mutex> guard(gate());
    if (--s->holders == 0 && s->entries.empty()) {
        delete s;
        state() = nullptr;
    }
}

TSingletonInfo* TSingletonRegister::FindByObject(std::type_index key) const
{
    for (const auto& entry : state()->entries)
        if (entry->FKey == key)
            return entry.get();
    return nullptr;
}

TSingletonInfo* TSingletonRegister::Register(std::type_index key, void* instance)
{
    // A key that is already there is not noticed, so callers try FindByObject first. The returned
    // pointer survives growth of the vector, which moves only the owning pointers.
    state()->entries.push_back(std::unique_ptr<TSingletonInfo>(new TSingletonInfo(key, instance)));
    return state()->entries.back().get();
}

// Destroys the entry but not the instance it points to, which stays the caller's to delete. The
// caller's pointer is cleared because it would dangle.
void TSingletonRegister::Unregister(TSingletonInfo*& entry)
{
    auto& entries = state()->entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [entry](const auto& e) { return e.get() == entry; }),
                  entries.end());
    entry = nullptr;
}

int32_t TSingletonRegister::IncRefCount(TSingletonInfo* entry)
{
    return ++entry->FRefCount;
}

int32_t TSingletonRegister::DecRefCount(TSingletonInfo* entry)
{
    return --entry->FRefCount;
}

int32_t TSingletonRegister::HolderCount() const
{
    std::lock_guard<std::mutex> guard(gate());
    return state()->holders;
}

bool TSingletonRegister::Exists()
{
    std::lock_guard<std::mutex> guard(gate());
    return state() != nullptr;
}

// TEventConnectionPoint ---------------------------------------------------------------------

TEventConnectionPoint::~TEventConnectionPoint() = default;

TEventConnectionInfo* TEventConnectionPoint::Connect(TEventHandler handler)
{
    FConnections.push_back(std::make_unique<TEventConnectionInfo>(std::move(handler)));
    return FConnections.back().get();
}

void TEventConnectionPoint::Disconnect(TEventConnectionInfo* info)
{
    FConnections.erase(std::remove_if(FConnections.begin(), FConnections.end(),
                                      [info](const auto& c) { return c.get() == info; }),
                       FConnections.end());
}

std::unique_ptr<TEventObject> TEventConnectionPoint::CreateEventObject()
{
    return std::make_unique<TEventObject>(nullptr, 0);
}

TEventObject* TEventConnectionPoint::GetEventObject()
{
    if (!FCachedEvent)
        FCachedEvent = CreateEventObject();
    return FCachedEvent.get();
}

TEventObject* TEventConnectionPoint::PrepareEvent(QObject* sender, int32_t kind)
{
    // The one cached object is reused: preparing the next event overwrites the sender and kind of
    // the last.
    TEventObject* event = GetEventObject();
    event->Sender = sender;
    event->Kind = kind;
    return event;
}

void TEventConnectionPoint::BeforeDispatch(TEventObject&) {}

void TEventConnectionPoint::AfterDispatch(TEventObject&) {}

// A handler connected during the dispatch is not in the snapshot and waits for the next event.
// Handled is tested after the call, so an event that comes in already handled still reaches one
// connected handler.
void TEventConnectionPoint::DispatchEvent(TEventObject& event)
{
    if (FConnections.empty())
        return;
    // Handlers may connect or disconnect while the event goes round: call those of the
    // snapshot that are still connected.
    std::vector<TEventConnectionInfo*> snapshot;
    for (const auto& c : FConnections)
        snapshot.push_back(c.get());
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const bool connected = std::any_of(FConnections.begin(), FConnections.end(),
                                           [info = *it](const auto& c) { return c.get() == info; });
        if (!connected)
            continue;
        BeforeDispatch(event);
        // A copy, because a handler that disconnects itself destroys the connection that holds it
        // while it still runs.
        const TEventHandler handler = (*it)->Handler;
        if (handler)
            handler(event);
        AfterDispatch(event);
        if (event.Handled)
            break;
    }
}

// Utilities ---------------------------------------------------------------------------------

namespace {

TLocked<TLocalizedTextHook>& textHook()
{
    static TLocked<TLocalizedTextHook> hook;
    return hook;
}

} // namespace

void SetLocalizedTextHook(TLocalizedTextHook hook)
{
    textHook().Set(std::move(hook));
}

QString GetLocalizedText(const QString& id, const QString& defaultText)
{
    const TLocalizedTextHook hook = textHook().Get();
    return hook ? hook(id, defaultText) : defaultText;
}

QString BuildFileName(const QString& folder, const QString& name, const QString& extension)
{
    QString result = folder;
    if (!result.isEmpty() && !result.endsWith(QLatin1Char('/')) &&
        !result.endsWith(QLatin1Char('\\')))
        result += QLatin1Char('/');
    return result + name + extension;
}

QString ReportFileExtension(QChar kind)
{
    if (kind == QLatin1Char(' '))
        return QStringLiteral(".fr3");
    if (kind == QLatin1Char('!'))
        return QStringLiteral(".frf");
    return {};
}

QString JoinQualifiedName(const QString& name, const QString& prefix, const QString& separator)
{
    if (name.isEmpty())
        return {};
    return prefix.isEmpty() ? name : prefix + separator + name;
}

namespace {

// With separator "." the text "a.b.c" gives "b.c". A separator at the very end does not count: for
// "a." the test is 1 + 1 < 2, so the whole text comes back.
template <typename S> S extractAfter(const S& text, const S& separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at >= 0 && at + separator.size() < text.size())
        return text.mid(at + separator.size());
    return text;
}

// Uses the same test: "a.b.c" gives "a", but "a." gives the empty text.
template <typename S> S extractBefore(const S& text, const S& separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at >= 0 && at + separator.size() < text.size())
        return text.left(at);
    return S();
}

} // namespace

QByteArray ExtractNameAfter(const QByteArray& text, const QByteArray& separator)
{
    return extractAfter(text, separator);
}

QString ExtractNameAfterW(const QString& text, const QString& separator)
{
    return extractAfter(text, separator);
}

QByteArray ExtractNameBefore(const QByteArray& text, const QByteArray& separator)
{
    return extractBefore(text, separator);
}

QString ExtractNameBeforeW(const QString& text, const QString& separator)
{
    return extractBefore(text, separator);
}

// "1F" gives 15 * 1 + 1 * 16 = 31, and "1G" gives -1 + 16 = 15. After eight digits the weight has
// wrapped to 0, so only the last eight count; "FFFFFFFF" gives -1 and an empty text 0.
int32_t HexToInt(const QString& text)
{
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    uint32_t result = 0;
    uint32_t weight = 1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const int32_t digit = int32_t(digits.indexOf(text.at(i).toUpper()));
        result += uint32_t(digit) * weight;
        weight *= 16;
    }
    return int32_t(result);
}

} // namespace harlock
