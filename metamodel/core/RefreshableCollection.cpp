#include "metamodel/core/RefreshableCollection.h"

#include "metamodel/core/MetaObjects.h"
#include "metamodel/core/MetaRepository.h"
#include "platform/Clock.h"

#include <mutex>

namespace harlock {

namespace {

std::mutex gTickMutex;
std::function<uint32_t()> gTickSource;

uint32_t SteadyTicks()
{
    // Starts above 0 so that the first stamps are not "never".
    return static_cast<uint32_t>(MonotonicMs() + 1000);
}

// Clears a state flag when the scope ends, also on failure.
class TStateScope {
public:
    TStateScope(TRefreshableMetaCollection* c, uint32_t flags) : FCollection(c), FFlags(flags)
    {
        FCollection->SetStateFlag(FFlags, true);
    }
    ~TStateScope() { FCollection->SetStateFlag(FFlags, false); }
    TStateScope(const TStateScope&) = delete;
    TStateScope& operator=(const TStateScope&) = delete;

private:
    TRefreshableMetaCollection* FCollection;
    uint32_t FFlags;
};

} // namespace

uint32_t MetaTickCount()
{
    std::function<uint32_t()> source;
    {
        std::lock_guard<std::mutex> lock(gTickMutex);
        source = gTickSource;
    }
    const uint32_t now = source ? source() : SteadyTicks();
    return now == 0 ? 1 : now;
}

void SetMetaTickSource(std::function<uint32_t()> source)
{
    std::lock_guard<std::mutex> lock(gTickMutex);
    gTickSource = std::move(source);
}

bool IsStaleStamp(uint32_t stamp, uint32_t now, uint32_t interval)
{
    const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(stamp);
    if (interval == NeverStaleInterval)
        return elapsed < -2000;
    return elapsed > static_cast<int64_t>(interval) || elapsed < -2000;
}

bool ReadIsDue(bool read, uint32_t stamp, uint32_t interval)
{
    return !read || IsStaleStamp(stamp, MetaTickCount(), interval);
}

TRefreshableMetaCollection::TRefreshableMetaCollection(TMetaNamedItemClass itemClass,
                                                       QObject* owner)
    : TMetaNamedItemCollection(std::move(itemClass), owner)
{
}

void TRefreshableMetaCollection::SetEventHandlers(TEventHandler first, TEventHandler second,
                                                  TEventHandler third, void* context)
{
    FHandlers[0] = std::move(first);
    FHandlers[1] = std::move(second);
    FHandlers[2] = std::move(third);
    FContext = context;
}

const TRefreshableMetaCollection::TEventHandler&
TRefreshableMetaCollection::EventHandler(int index) const
{
    return FHandlers[index < 0 || index > 2 ? 0 : index];
}

uint32_t TRefreshableMetaCollection::GetRefreshInterval() const
{
    if (auto* owner = qobject_cast<TMetaObject*>(Owner()))
        return owner->GetRefreshInterval();
    return DefaultRefreshInterval;
}

uint32_t TRefreshableMetaCollection::GetNamesRefreshInterval() const
{
    if (auto* owner = qobject_cast<TMetaObject*>(Owner()))
        return owner->GetNamesRefreshInterval();
    return NeverStaleInterval;
}

void TRefreshableMetaCollection::SetRefreshed(bool flag)
{
    const uint32_t now = flag ? MetaTickCount() : 0;
    FRefreshStamp = now;
    FNamesStamp = now;
}

bool TRefreshableMetaCollection::OwnerIsNew() const
{
    auto* owner = qobject_cast<TMetaObject*>(Owner());
    return owner && owner->IsNew();
}

TMetaRepository* TRefreshableMetaCollection::GetRepository() const
{
    if (auto* owner = qobject_cast<TMetaObject*>(Owner()))
        return owner->GetRepository();
    return nullptr;
}

void TRefreshableMetaCollection::FireRefreshEvent(bool firstLoad, bool namesOnly)
{
    TMetaRepository* repository = GetRepository();
    if (repository && repository->OnCollectionRefresh)
        repository->OnCollectionRefresh(this, firstLoad, namesOnly);
}

void TRefreshableMetaCollection::Refresh()
{
    if (OwnerIsNew() || IsRefreshing() || FRefreshSuspended)
        return;
    const bool namesBefore = IsNamesRefreshed();
    TStateScope scope(this, mstRefreshing);
    DoRefresh();
    ResetDirty();
    const uint32_t now = RefreshWasStopped() ? 0 : MetaTickCount();
    FRefreshStamp = now;
    FNamesStamp = now;
    if (Count() > 0 && qobject_cast<TMetaObject*>(TMetaNamedItemCollection::GetItem(0))) {
        for (int32_t i = 0; i < Count(); ++i)
            static_cast<TMetaObject*>(TMetaNamedItemCollection::GetItem(i))->SetRefreshed(true);
    }
    FireRefreshEvent(!namesBefore, false);
}

void TRefreshableMetaCollection::RefreshNames()
{
    if (IsRefreshing() || IsRefreshingNames() || FRefreshSuspended)
        return;
    const bool namesBefore = IsNamesRefreshed();
    TStateScope scope(this, mstRefreshing | mstRefreshingNames);
    DoRefreshNames();
    ResetDirty();
    FNamesStamp = RefreshWasStopped() ? 0 : MetaTickCount();
    FireRefreshEvent(!namesBefore, true);
}

bool TRefreshableMetaCollection::NamesReadDue() const
{
    if (IsRefreshed() || IsRefreshing() || OwnerIsNew())
        return false;
    return ReadIsDue(IsNamesRefreshed(), FNamesStamp, GetNamesRefreshInterval());
}

void TRefreshableMetaCollection::CheckRefreshNames()
{
    if (NamesReadDue())
        RefreshNames();
}

bool TRefreshableMetaCollection::RefreshDue() const
{
    return ReadIsDue(IsRefreshed(), FRefreshStamp, GetRefreshInterval());
}

void TRefreshableMetaCollection::CheckRefresh()
{
    if (RefreshDue())
        Refresh();
}

void TRefreshableMetaCollection::CheckRefreshLong()
{
    if (ReadIsDue(IsRefreshed(), FRefreshStamp, GetNamesRefreshInterval()))
        Refresh();
}

void TRefreshableMetaCollection::CheckRefreshNamesNow()
{
    if (ReadIsDue(IsNamesRefreshed(), FNamesStamp, GetRefreshInterval()))
        RefreshNames();
}

void TRefreshableMetaCollection::Assign(TPersistent* source)
{
    TMetaNamedItemCollection::Assign(source);
    auto* other = qobject_cast<TRefreshableMetaCollection*>(source);
    if (!other)
        return;
    TStateScope scope(this, mstAssigning);
    SetRefreshed(other->IsRefreshed());
    if (other->IsNamesRefreshed())
        FNamesStamp = MetaTickCount();
    else
        FRefreshStamp = FNamesStamp = 0;
}

void TRefreshableMetaCollection::ClearModifications(bool keep)
{
    TMetaNamedItemCollection::ClearModifications(keep);
    if (!keep)
        ResetDirty();
}

bool TRefreshableMetaCollection::IsDirty() const
{
    return FDropped || TMetaNamedItemCollection::IsDirty();
}

void TRefreshableMetaCollection::ResetDirty()
{
    TMetaNamedItemCollection::ResetDirty();
    FDropped = false;
}

void TRefreshableMetaCollection::FillNames(QByteArrayList& strings, bool clear,
                                           QByteArrayList* nonSystemStrings,
                                           const QByteArray& nameSpaceFilter)
{
    CheckRefreshNames();
    TMetaNamedItemCollection::FillNames(strings, clear, nonSystemStrings, nameSpaceFilter);
}

void TRefreshableMetaCollection::Clear()
{
    TMetaNamedItemCollection::Clear();
    FRefreshStamp = 0;
    FNamesStamp = 0;
}

void TRefreshableMetaCollection::ForEach(const TForEachCallback& callback, void* data)
{
    // The callback context travels in the reserved argument.
    auto enumerator = GetEnumerator();
    bool stop = false;
    while (!stop && enumerator->MoveNext())
        callback(data, static_cast<TMetaNamedItem*>(enumerator->Current()),
                 enumerator->CurrentIndex(), FContext, stop);
}

} // namespace harlock
