#pragma once
// The boxes of a diagram page that stand for database objects: a named frame (header, body,
// shadow, resize frame) holding one row per attribute, sized from its rows.

#include "designer/core/vDBDShapes.h"
#include "designer/diagram/vDBDModelEvents.h"
#include "designer/diagram/vDBDModelOptions.h"

#include <memory>
#include <vector>

namespace harlock {

class TvDBDCustomItemsList;

// The handle size of an item's resize frame.
constexpr int32_t vDBDItemBorder = 8;
// The smallest body of an item.
constexpr int32_t vDBDItemMinWidth = 60;
constexpr int32_t vDBDItemMinBodyHeight = 45;
// The system colour of grey text: the drop shadow of a box.
constexpr TColor clGrayText = int32_t(0x80000011);

// One attribute row of an item.
class TvDBDCustomItem : public TvDBDSelectableObject {
    Q_OBJECT
public:
    TvDBDCustomItem(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);

    TvDBDCustomItemsList* Owner() const;
    int32_t Index = 0;
    QString AttrName() const { return FAttrName; }
    void SetAttrName(const QString& value);
    QString DataType() const { return FDataType; }
    void SetDataType(const QString& value);
    QString Domain() const { return FDomain; }
    void SetDomain(const QString& value);
    QString InfoText() const { return FInfoText; }
    void SetInfoText(const QString& value);
    int32_t Kind = 0;

    virtual void UpdateCaption();
    virtual void UpdateLook();
    virtual QString GetInfoText() const { return FInfoText; }
    virtual void RefreshFromModel() {}
    virtual void RefreshLook();
    // Moves every look value that still equals the old look's to the new look's.
    void RemapLook(const TvDBDObjectAttr* oldLook, const TvDBDObjectAttr* newLook);

    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override;
    void SetSelected(bool value) override;
    void SetBrushColor(TColor value) override;
    void SetFontColor(TColor value) override;
    void SaveState(TvDBDUndoRecord& state) override;
    void BeforePopup() override;
    TvDBDObjectAttr* GetObjectAttr() const override;
    TvDBDObjectType GetObjectType() const override { return vdbdField; }

protected:
    void AfterConstruction() override;

private:
    QString FAttrName;
    QString FDataType;
    QString FDomain;
    QString FInfoText;
};

// The rows of an item, in list order; owns them.
class TvKtCustomItemsStrings {
public:
    explicit TvKtCustomItemsStrings(TvDBDCustomItemsList* owner) : FOwner(owner) {}
    int Count() const { return int(FRows.size()); }
    TvDBDCustomItem* Item(int i) const { return FRows[size_t(i)]; }
    QString Text(int i) const { return FRows[size_t(i)]->Text(); }
    const std::vector<TvDBDCustomItem*>& Rows() const { return FRows; }
    int Add(const QString& text);
    void Insert(int index, const QString& text);
    void Delete(int index);
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Clear();
    void SetText(int index, const QString& text);
    int IndexOf(const QString& text) const;
    void BeginUpdate();
    void EndUpdate();
    // A row leaves its item: out of the list, not freed.
    void Detach(const TvDBDFloatObject* row);

private:
    void Renumber(int from, int to);
    TvDBDCustomItemsList* FOwner;
    std::vector<TvDBDCustomItem*> FRows;
};

// The frame of a box: header band, body, shadow and resize frame.
class TvDBDNamedFrame : public TvDBDComplexFloatObject {
    Q_OBJECT
public:
    TvDBDNamedFrame(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);

    TvDBDSelectableObject* Header = nullptr;
    TvDBDSelectableObject* Body = nullptr;
    TvDBDResizeRectObject* ResizeFrame = nullptr;
    TvDBDRectObject* Shadow = nullptr;
    bool ShowOnlyNames() const { return FShowOnlyNames; }
    QString Name() const { return FName; }
    bool IsFramePart(const TvDBDFloatObject* obj) const
    {
        return obj == Body || obj == Header || obj == ResizeFrame || obj == Shadow;
    }

    virtual void Realign();
    virtual void ApplyOptions(bool full);
    void SetSelected(bool value) override;
    void GetKey(QString& s) const override { s = FName; }

protected:
    // Moves a child to the end of the children (the last to be hit).
    void ChildToEnd(TvDBDFloatObject* obj);
    bool FShowOnlyNames = false;
    QString FName;
};

class TvDBDCustomItemsList : public TvDBDNamedFrame {
    Q_OBJECT
public:
    TvDBDCustomItemsList(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDCustomItemsList() override;

    TvKtCustomItemsStrings& Items() { return *FItems; }
    const TvKtCustomItemsStrings& Items() const { return *FItems; }
    TvDBDCustomItem* GetItem(int i) const { return FItems->Item(i); }
    TvDBDRect SizeBox;
    int32_t ResizeHandle = -1;
    TvDBDEntityMetadata* Metadata() const { return FMetadata.get(); }

    void SetName(const QString& name);
    void SetCaption(const QString& text);
    TvDBDCustomItem* FindAttribute(const QString& name, int32_t kind) const;
    TvDBDCustomItem* FindAttributeExact(const QString& name, int32_t kind) const;
    void SetShowOnlyNames(bool value);
    void ShowAt(const QPoint& pointL);
    // Rows of table kinds whose names are in the list take the foreign-key flag.
    void SetForeignKeyColumns(const QStringList& names);
    TvDBDHostModel* HostModel() const { return vDBDHostModel(this); }

    // Layout hooks.
    virtual void SortRows(std::vector<TvDBDCustomItem*>& rows) {}
    virtual void BeforeRows(std::vector<TvDBDCustomItem*>& rows, int32_t& x, int32_t& y) {}
    virtual void AfterRow(std::vector<TvDBDCustomItem*>& rows, int i, int32_t& y, int32_t& x) {}
    virtual void AfterRows(std::vector<TvDBDCustomItem*>& rows, int32_t& x, int32_t& y) {}
    virtual void PlaceSeparators() {}
    // Makes one row of the kind's class.
    virtual TvDBDCustomItem* NewRow();
    TvDBDCustomItem* CreateItem();
    virtual TvDBDModelEvents::TObjNamesEvent GetAttributeListEvent() const { return {}; }
    virtual void CollectSubObjects(std::vector<TvDBDFloatObject*>& list);
    virtual void EditObject() {}
    virtual void NewObject() {}
    virtual void DropObjects() {}
    virtual void HideObjects() {}
    virtual void RefreshAttributes();
    virtual void RefreshAll() { RefreshAttributes(); }

    void Realign() override;
    void ApplyOptions(bool full) override;
    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override;
    void SetBrushColor(TColor value) override;
    void SetFontColor(TColor value) override;
    void SaveState(TvDBDUndoRecord& state) override;
    void RestoreState(const TvDBDUndoRecord& state) override;
    void Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
               const TvDBDScalingSystem& scaling) override;
    void Invalidate() override;
    bool IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling) override;
    int32_t HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj) override;
    void MouseDown(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                   int32_t hitKind) override;
    void MouseMove(IvDBDWindow* window, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                   const QPoint& pointL, const QPoint& point, int32_t hitKind) override;
    void MouseUp(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                 int32_t hitKind) override;
    void RemoveChild(TvDBDFloatObject* obj) override;
    // The host's popup commands act on the model's popup object.
    void BeforePopup() override;

protected:
    void AfterConstruction() override;
    void FreeMetadata() { FMetadata.reset(); }
    TvDBDEntityMetadata& NewMetadata();
    // The item's page options, or nullptr.
    TvDBDModelOptions* ItemOptions() const { return vDBDPageOptions(this); }

private:
    std::unique_ptr<TvKtCustomItemsStrings> FItems;
    std::unique_ptr<TvDBDEntityMetadata> FMetadata;
};

// The page's item lists among its top-level objects.
std::vector<TvDBDCustomItemsList*> vDBDPageItems(TvDBDCustomModelPage* page);
// The first box of the page (in its object order) named name whose class is itemClass or
// derives from it (any box when null); nullptr when none is.
TvDBDCustomItemsList* vDBDPageItemNamed(TvDBDCustomModelPage* page, const QString& name,
                                        const QMetaObject* itemClass);

} // namespace harlock
