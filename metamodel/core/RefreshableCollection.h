#pragma once

#include "metamodel/core/MetaNamedItems.h"

#include <cstdint>
#include <functional>

namespace harlock {

class TMetaRepository;

// State bits of metadata objects and collections.
enum : uint32_t {
    mstRefreshing = 1u << 0,
    mstRefreshingNames = 1u << 1,
    mstSubRefreshing = 1u << 2,
    mstCommiting = 1u << 3,
    mstRollbacking = 1u << 4,
    mstAssigning = 1u << 5,
    mstConnecting = 1u << 6,
    mstDisconnecting = 1u << 7,
};
using TMetaState = uint32_t;

// Millisecond tick count of the model's refresh stamps (wraps like a 32-bit
// counter). Never 0, which marks "not loaded".
uint32_t MetaTickCount();
// Replaces the clock (tests); an empty function restores the steady clock.
void SetMetaTickSource(std::function<uint32_t()> source);

// Interval meaning "once loaded, never stale by time".
constexpr uint32_t NeverStaleInterval = 2147483647u;
constexpr uint32_t DefaultRefreshInterval = 900u;

// A loaded stamp is stale when more than interval ms passed, or the counter
// went back by more than 2000 ms (wrap-around).
bool IsStaleStamp(uint32_t stamp, uint32_t now, uint32_t interval);
// Something is to be read again when it was never read, or its stamp is stale by now.
bool ReadIsDue(bool read, uint32_t stamp, uint32_t interval);

// A named collection that loads itself when first needed and again when stale.
class TRefreshableMetaCollection : public TMetaNamedItemCollection {
    Q_OBJECT
public:
    using TEventHandler = std::function<void(TRefreshableMetaCollection* sender, void* context)>;

    explicit TRefreshableMetaCollection(TMetaNamedItemClass itemClass, QObject* owner = nullptr);

    void Assign(TPersistent* source) override;
    void ClearModifications(bool keep) override;
    bool IsDirty() const override;
    void FillNames(QByteArrayList& strings, bool clear, QByteArrayList* nonSystemStrings,
                   const QByteArray& nameSpaceFilter) override;
    void Clear() override;
    void ForEach(const TForEachCallback& callback, void* data) override;
    void ResetDirty() override;

    virtual void DoRefresh() {}
    virtual void DoRefreshNames() = 0;
    virtual uint32_t GetRefreshInterval() const;
    virtual uint32_t GetNamesRefreshInterval() const;
    virtual bool GetRefreshMode() const { return FAutoNames; }
    virtual void SetRefreshed(bool flag);
    virtual void Refresh();
    virtual void RefreshNames();
    virtual void CheckRefreshNames();
    // CheckRefreshNames would read the names from the server now.
    bool NamesReadDue() const;

    bool IsRefreshed() const { return FRefreshStamp != 0 && !FForceReload; }
    bool IsNamesRefreshed() const
    {
        return (FRefreshStamp != 0 || FNamesStamp != 0) && !FForceReload;
    }
    // CheckRefresh would read from the server now.
    bool RefreshDue() const;
    void CheckRefresh();
    void CheckRefreshLong();
    void CheckRefreshNamesNow();
    bool IsRefreshing() const { return FState & mstRefreshing; }
    bool IsRefreshingNames() const { return FState & mstRefreshingNames; }
    TMetaRepository* GetRepository() const;

    TMetaState State() const { return FState; }
    void SetStateFlag(uint32_t flag, bool on) { FState = on ? (FState | flag) : (FState & ~flag); }
    bool ForceReload() const { return FForceReload; }
    void SetForceReload(bool value) { FForceReload = value; }
    bool RefreshSuspended() const { return FRefreshSuspended; }
    void SetRefreshSuspended(bool value) { FRefreshSuspended = value; }
    bool Dropped() const { return FDropped; }
    void SetDropped(bool value) { FDropped = value; }
    bool AutoNames() const { return FAutoNames; }
    void SetAutoNames(bool value) { FAutoNames = value; }
    uint32_t RefreshStamp() const { return FRefreshStamp; }
    uint32_t NamesRefreshStamp() const { return FNamesStamp; }

    // The three handlers and the context of the object kinds' collections.
    void SetEventHandlers(TEventHandler first, TEventHandler second, TEventHandler third,
                          void* context);
    const TEventHandler& EventHandler(int index) const;
    void* CallbackContext() const { return FContext; }

protected:
    // True when the last DoRefresh ended before it had read everything (a
    // handler stopped it): the collection is then not stamped as refreshed.
    virtual bool RefreshWasStopped() const { return false; }
    void SetStamps(uint32_t full, uint32_t names)
    {
        FRefreshStamp = full;
        FNamesStamp = names;
    }
    // The owner is a metadata object that has nothing on the server yet.
    bool OwnerIsNew() const;
    void FireRefreshEvent(bool firstLoad, bool namesOnly);

private:
    TEventHandler FHandlers[3];
    void* FContext = nullptr;
    TMetaState FState = 0;
    bool FForceReload = false;
    bool FRefreshSuspended = false;
    bool FDropped = false;
    bool FAutoNames = true;
    uint32_t FRefreshStamp = 0;
    uint32_t FNamesStamp = 0;
};

} // namespace harlock
