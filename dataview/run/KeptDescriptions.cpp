#include "dataview/run/KeptDescriptions.h"

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibDatabase.h"

#include <QHash>

#include <mutex>

namespace harlock {

namespace {

// Past this many entries the oldest serials are most likely stale: all go.
constexpr int MaxKept = 256;

QHash<QString, TKeptDescription>& Kept()
{
    static QHash<QString, TKeptDescription> kept;
    return kept;
}

std::mutex& KeptLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

uint64_t DefinitionSerialOf(TIFDatabase* database)
{
    TpFIBDatabase* attachment = database ? database->GetFIBDatabase() : nullptr;
    return attachment && attachment->Connected() ? attachment->DefinitionSerial() : 0;
}

QString DefinitionKey(TIFDatabase* work, TIFDatabase* owner)
{
    const uint64_t serial = DefinitionSerialOf(work);
    if (!serial)
        return {};
    // Serials are unique in the process: what was read under both holds for every frame.
    return QStringLiteral("%1/%2/").arg(serial).arg(DefinitionSerialOf(owner));
}

std::optional<TKeptDescription> FindKeptDescription(const QString& key)
{
    std::lock_guard lock(KeptLock());
    const auto found = Kept().constFind(key);
    if (found == Kept().constEnd())
        return std::nullopt;
    return *found;
}

void KeepDescription(const QString& key, TKeptDescription description)
{
    std::lock_guard lock(KeptLock());
    if (Kept().size() >= MaxKept)
        Kept().clear();
    Kept().insert(key, std::move(description));
}

void ForgetKeptDescription(const QString& key)
{
    std::lock_guard lock(KeptLock());
    Kept().remove(key);
}

} // namespace harlock
