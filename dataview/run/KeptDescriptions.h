#pragma once

// Field descriptions of statements kept across runs, so that a run of a statement
// described before makes its fields without a server round trip on the window's
// thread. An entry holds while the definition serials of the attachments it was read
// on are unchanged; the run checks the prepared columns against its signature.

#include "platform/db/Fields.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

namespace harlock {

class TIFDatabase;

// Values kept by key for every frame and thread. The keys start with DefinitionKey, so
// entries of earlier serials are never found again: past a bound all go.
template <typename T> class TKeptByKey {
public:
    std::optional<T> Find(const QString& key) const
    {
        std::lock_guard lock(FLock);
        const auto found = FValues.constFind(key);
        if (found == FValues.constEnd())
            return std::nullopt;
        return *found;
    }
    void Keep(const QString& key, T value)
    {
        std::lock_guard lock(FLock);
        if (FValues.size() >= MaxKept)
            FValues.clear();
        FValues.insert(key, std::move(value));
    }
    void Forget(const QString& key)
    {
        std::lock_guard lock(FLock);
        FValues.remove(key);
    }

private:
    static constexpr int MaxKept = 256;
    mutable std::mutex FLock;
    QHash<QString, T> FValues;
};

struct TKeptDescription {
    TFieldDefs Defs;
    // TpFIBDataSet::ColumnSignature of the statement described.
    QString Signature;
};

// The definition serial of the registration's attachment (0: not connected).
uint64_t DefinitionSerialOf(TIFDatabase* database);
// The serials part of a key: a run's work attachment and the registration's own one,
// through which the program's windows change definitions. Empty when work is not
// connected (nothing is kept then).
QString DefinitionKey(TIFDatabase* work, TIFDatabase* owner);

std::optional<TKeptDescription> FindKeptDescription(const QString& key);
void KeepDescription(const QString& key, TKeptDescription description);
void ForgetKeptDescription(const QString& key);

} // namespace harlock
