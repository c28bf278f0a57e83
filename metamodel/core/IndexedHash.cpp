/*
 * Implements a chained hash from strings to raw pointers and a variant that also numbers the
 * entries. Both views share the same THashEntry nodes: AddEntry allocates a node and links it into
 * a bucket, and TIndexedHash::Add notes the same pointer in FEntries. The buckets own the nodes,
 * so Clear frees them through the base; what Data points to is not freed.
 */
#include "metamodel/core/IndexedHash.h"

#include <QHash>
#include <QObject>
#include <QVariant>

#include <algorithm>

namespace harlock {

// At least one bucket is made, since BucketOf divides by the bucket count.
TWStringHash::TWStringHash(int32_t bucketCount)
    : FBuckets(static_cast<size_t>(std::max<int32_t>(bucketCount, 1)), nullptr)
{
}

TWStringHash::~TWStringHash()
{
    TWStringHash::Clear();
}

size_t TWStringHash::BucketOf(const QString& key) const
{
    return qHash(key) % FBuckets.size();
}

THashEntry* TWStringHash::AddEntry(const QString& key, void* data)
{
    auto* entry = new THashEntry;
    entry->Key = key;
    entry->Data = data;
    THashEntry*& head = FBuckets[BucketOf(key)];
    entry->Next = head;
    head = entry;
    return entry;
}

THashEntry* TWStringHash::Find(const QString& key) const
{
    for (THashEntry* e = FBuckets[BucketOf(key)]; e; e = e->Next)
        if (e->Key == key)
            return e;
    return nullptr;
}

void* TWStringHash::GetValue(const QString& key) const
{
    THashEntry* e = Find(key);
    return e ? e->Data : nullptr;
}

void TWStringHash::Clear()
{
    for (THashEntry*& head : FBuckets) {
        while (head) {
            THashEntry* next = head->Next;
            delete head;
            head = next;
        }
    }
}

TIndexedHash::TIndexedHash(int32_t bucketCount)
    : TWStringHash(bucketCount), FGrowBy(std::max<int32_t>(bucketCount, 1))
{
}

int32_t TIndexedHash::Add(const QString& key, void* data)
{
    // Room grows by a fixed step: with FGrowBy 16 the capacity goes 0, 16, 32.
    if (FCount == FCapacity) {
        FCapacity += FGrowBy;
        FEntries.resize(static_cast<size_t>(FCapacity), nullptr);
    }
    FEntries[static_cast<size_t>(FCount)] = AddEntry(key, data);
    return FCount++;
}

int32_t TIndexedHash::AddObject(QObject* object)
{
    QString name;
    if (object) {
        const QVariant v = object->property("Name");
        name = v.isValid() ? v.toString() : object->objectName();
    }
    return Add(name, object);
}

THashEntry* TIndexedHash::GetEntry(int32_t index) const
{
    if (index < 0 || index >= FCount)
        return nullptr;
    return FEntries[static_cast<size_t>(index)];
}

void* TIndexedHash::GetData(int32_t index) const
{
    THashEntry* e = GetEntry(index);
    return e ? e->Data : nullptr;
}

// The base deletes the nodes, then the pointers to them are wiped; the capacity stays for reuse.
void TIndexedHash::Clear()
{
    TWStringHash::Clear();
    std::fill(FEntries.begin(), FEntries.end(), nullptr);
    FCount = 0;
}

} // namespace harlock
