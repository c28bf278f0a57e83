#include "foundation/storing/StoringClasses.h"

namespace harlock {

bool TMovableCollectionEnumerator::MoveNext()
{
    if (!FCollection || FIndex >= FCollection->Count() - 1)
        return false;
    ++FIndex;
    return true;
}

TCollectionItem* TMovableCollectionEnumerator::Current() const
{
    return FCollection->GetItem(FIndex);
}

std::unique_ptr<TMovableCollectionEnumerator> TMovableCollection::GetEnumerator()
{
    return std::unique_ptr<TMovableCollectionEnumerator>(GetEnumeratorClass()(this));
}

TMovableCollectionEnumeratorClass TMovableCollection::GetEnumeratorClass() const
{
    return [](TMovableCollection* c) { return new TMovableCollectionEnumerator(c); };
}

void TMovableCollection::MoveItem(int32_t curIndex, int32_t newIndex)
{
    if (curIndex < 0 || curIndex == newIndex)
        return;
    auto& items = ItemList();
    const auto count = static_cast<int32_t>(items.size());
    if (curIndex >= count || newIndex < 0 || newIndex >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)")
                             .arg(curIndex >= count ? curIndex : newIndex));
    TCollectionItem* item = items[static_cast<size_t>(curIndex)];
    items.erase(items.begin() + curIndex);
    items.insert(items.begin() + newIndex, item);
    Changed();
}

TCollectionItem* InsertCollectionItem(TMovableCollection* collection, int32_t index)
{
    TCollectionItem* item = collection->Add();
    const int32_t last = collection->Count() - 1;
    if (index >= 0 && index < last)
        collection->MoveItem(last, index);
    return item;
}

// ---------------------------------------------------------------------------

TRegStoringPersistent::TRegStoringPersistent(QObject* parent)
    : TStoringPersistent(parent), FStorage(std::make_unique<TRegistryStorage>(this))
{
}

TRegStoringPersistent::~TRegStoringPersistent() = default;

bool TRegStoringPersistent::Load()
{
    FLoadSucceeded = true;
    try {
        FStorage->Load();
    } catch (...) {
        FLoadSucceeded = false;
    }
    return FLoadSucceeded;
}

bool TRegStoringPersistent::Save()
{
    try {
        FStorage->Save();
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------

TUniStoringPersistent::TUniStoringPersistent(QObject* parent)
    : TPersistent(parent), FRegStorage(std::make_unique<TRegistryStorage>(this)),
      FIniStorage(std::make_unique<TIniStorage>(this))
{
}

TUniStoringPersistent::~TUniStoringPersistent()
{
    FIniStorage.reset();
    FRegStorage.reset();
}

void TUniStoringPersistent::DoLoadFromIni()
{
    FIniStorage->Load();
}

bool TUniStoringPersistent::LoadFromIni()
{
    FLoadSucceeded = true;
    try {
        DoLoadFromIni();
    } catch (...) {
        FLoadSucceeded = false;
    }
    return FLoadSucceeded;
}

bool TUniStoringPersistent::SaveToIni()
{
    try {
        FIniStorage->Save();
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------

namespace {

class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

} // namespace

bool TCustomStoringComponent::Load()
{
    TFlagScope loading(FLoading);
    return DoLoad();
}

bool TCustomStoringComponent::Save()
{
    TFlagScope saving(FSaving);
    return DoSave();
}

bool TCustomStoringComponent::DoLoad()
{
    FLastError.clear();
    return true;
}

bool TCustomStoringComponent::DoSave()
{
    FLastError.clear();
    return true;
}

// ---------------------------------------------------------------------------

TRegStoringComponent::TRegStoringComponent(QObject* owner)
    : TCustomStoringComponent(owner), FStorage(std::make_unique<TRegistryStorage>(this))
{
}

TRegStoringComponent::~TRegStoringComponent() = default;

void TRegStoringComponent::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TRegStoringComponent*>(source)) {
        FStorage->RegistryKey = other->FStorage->RegistryKey;
        FStorage->RootKey = other->FStorage->RootKey;
        return;
    }
    TCustomStoringComponent::Assign(source);
}

bool TRegStoringComponent::DoLoad()
{
    bool result = TCustomStoringComponent::DoLoad();
    try {
        FStorage->Load();
    } catch (const Exception& e) {
        SetLastError(e.Message());
        result = false;
    }
    return result;
}

bool TRegStoringComponent::DoSave()
{
    bool result = TCustomStoringComponent::DoSave();
    try {
        FStorage->Save();
    } catch (const Exception& e) {
        SetLastError(e.Message());
        result = false;
    }
    return result;
}

void TRegStoringComponent::SaveCollection(TCollection* collection, const QString& key)
{
    SetSaving(true);
    try {
        FStorage->SaveCollection(collection, key);
    } catch (...) {
        SetSaving(false);
        throw;
    }
    SetSaving(false);
}

} // namespace harlock
