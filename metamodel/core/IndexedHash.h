#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QObject;

namespace harlock {

// One entry of a TWStringHash.
struct THashEntry {
    THashEntry* Next = nullptr;
    QString Key;
    void* Data = nullptr;
};

// Wide-string hash table with chained buckets; the bucket count is fixed at
// creation. Keys compare exactly. Several entries may share a key; Find gives
// the one added last.
class TWStringHash {
public:
    explicit TWStringHash(int32_t bucketCount);
    virtual ~TWStringHash();
    TWStringHash(const TWStringHash&) = delete;
    TWStringHash& operator=(const TWStringHash&) = delete;

    THashEntry* AddEntry(const QString& key, void* data);
    THashEntry* Find(const QString& key) const;
    // The data of the key, or nullptr when the key is absent.
    void* GetValue(const QString& key) const;
    bool Contains(const QString& key) const { return Find(key) != nullptr; }
    // Frees all entries.
    virtual void Clear();
    int32_t BucketCount() const { return static_cast<int32_t>(FBuckets.size()); }

private:
    size_t BucketOf(const QString& key) const;
    std::vector<THashEntry*> FBuckets;
};

// A TWStringHash that also keeps its entries in insertion order.
class TIndexedHash : public TWStringHash {
public:
    explicit TIndexedHash(int32_t bucketCount);

    // Adds the pair; answers its insertion index.
    int32_t Add(const QString& key, void* data);
    // Add under the object's "Name" property (its object name when it has none).
    int32_t AddObject(QObject* object);
    THashEntry* GetEntry(int32_t index) const;
    void* GetData(int32_t index) const;
    void Clear() override;

    int32_t Count() const { return FCount; }
    int32_t Capacity() const { return FCapacity; }

private:
    int32_t FCount = 0;
    std::vector<THashEntry*> FEntries;
    int32_t FCapacity = 0;
    int32_t FGrowBy;
};

} // namespace harlock
