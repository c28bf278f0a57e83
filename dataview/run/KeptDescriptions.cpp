/*
 * Holds one process-wide store of field descriptions and builds the part of its keys that names
 * the attachments' definition serials. Finding, keeping and forgetting pass straight to the store,
 * whose own lock lets threads share it.
 */
#include "dataview/run/KeptDescriptions.h"

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibDatabase.h"


namespace harlock {

namespace {

TKeptByKey<TKeptDescription>& Descriptions()
{
    static TKeptByKey<TKeptDescription> descriptions;
    return descriptions;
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
    // An owner that is not connected counts as 0 and still gives a key: serials 7 and 0 make
    // "7/0/".
    if (!serial)
        return {};
    // Serials are unique in the process: what was read under both holds for every frame.
    return QStringLiteral("%1/%2/").arg(serial).arg(DefinitionSerialOf(owner));
}

std::optional<TKeptDescription> FindKeptDescription(const QString& key)
{
    return Descriptions().Find(key);
}

void KeepDescription(const QString& key, TKeptDescription description)
{
    Descriptions().Keep(key, std::move(description));
}

void ForgetKeptDescription(const QString& key)
{
    Descriptions().Forget(key);
}

} // namespace harlock
