#pragma once

// The dependency tree view over a store of its own: each item is one object, known by its
// name (the caption) and its kind (the image index), kept in a hash table that owns it.

#include "foundation/util/BaseTools.h"
#include "subeditors/DepTreeView.h"

#include <memory>

namespace harlock {

class TImgObjDepTreeView;
class TDepItemHashTable;

// An item that enters its view's table when made and leaves it when freed.
class THashedDepItem : public TDepItem, public IDLListItemAdapter {
public:
    THashedDepItem(TDepItemHashTable* table, const QString& caption, int kind);
    ~THashedDepItem() override;

    TDLListItem* GetTDLListItem(int32_t) override { return &FNode; }

private:
    TDepItemHashTable* FTable;
    TDLListItem FNode;
};

// The key of a look-up: the caption and the kind.
struct TDepItemKey {
    QString Caption;
    int Kind = 0;
};

// (kind + (xor of the caption's bytes | 128 for an odd length)) mod 256; equal when
// caption (with letter case) and kind are.
class TDepItemHashTraits : public THashTraitsBase {
public:
    static constexpr int BucketCount = 256;
    static int32_t Hash(const QString& caption, int kind);
    bool Equal(const void* key, IDLListItemAdapter* object) override;
    int32_t HashOfKey(const void* key) override;
    int32_t HashOfObject(IDLListItemAdapter* object) override;
};

class TDepItemHashTable : public THashTableBase {
public:
    TDepItemHashTable();
    THashedDepItem* FindItem(const QString& caption, int kind);
    // Frees every item (each leaves the table as it goes).
    void FreeAll();
    int Count() const { return FCount; }

private:
    friend class THashedDepItem;
    int FCount = 0;
};

class TImgObjDepTreeView : public TDepTreeView {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TImgObjDepTreeView")
public:
    explicit TImgObjDepTreeView(QWidget* parent = nullptr, const QString& name = {});
    ~TImgObjDepTreeView() override;

    TDepItem* FindItem(const QString& caption, int kind);
    TDepItem* NewItem(const QString& caption, int kind);
    // (caption2, kind2) comes to depend on (caption1, kind1); both are made when missing.
    void AddLink(const QString& caption1, int kind1, int kind2, const QString& caption2);
    // False, and nothing changes, when no item has that caption and kind.
    bool SetRootByName(const QString& caption, int kind);
    void Clear();
    int ItemCount() const { return FTable->Count(); }

private:
    TDepItem* FindOrNew(const QString& caption, int kind);
    std::unique_ptr<TDepItemHashTable> FTable;
};

} // namespace harlock
