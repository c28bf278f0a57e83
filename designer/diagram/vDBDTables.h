#pragma once
// Tables and views: boxes whose rows are columns with their key and constraint flags.

#include "designer/diagram/vDBDItems.h"

namespace harlock {

// The base of boxes with column rows: tables, views, procedures and functions.
class TvDBDBaseTable : public TvDBDCustomItemsList {
    Q_OBJECT
public:
    TvDBDBaseTable(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDBaseTable() override;

    bool Dependent() const { return FDependent; }
    void SetDependent(bool value);
    TvDBDPolyLineFloatObject* KeySeparator = nullptr;

    // Primary-key rows first, under a line.
    virtual bool HasKeySeparator() const;
    // The kind's header picture.
    virtual TvDBDOptionPicture HeaderPicture() const { return opTableIcon; }

    void SortRows(std::vector<TvDBDCustomItem*>& rows) override;
    void BeforeRows(std::vector<TvDBDCustomItem*>& rows, int32_t& x, int32_t& y) override;
    void AfterRow(std::vector<TvDBDCustomItem*>& rows, int i, int32_t& y, int32_t& x) override;
    void AfterRows(std::vector<TvDBDCustomItem*>& rows, int32_t& x, int32_t& y) override;
    void PlaceSeparators() override;
    void ApplyOptions(bool full) override;
    void SetSelected(bool value) override;
    void SetForeignKeyColumns(const QStringList& names);

    // The relations at this item, not owned: every database relation, those it holds (it is
    // their child), those that refer to it, and the virtual relations at either end.
    std::vector<TvDBDFloatObject*> AllRelations;
    std::vector<TvDBDFloatObject*> ForeignKeyRelations;
    std::vector<TvDBDFloatObject*> ReferencingRelations;
    std::vector<TvDBDFloatObject*> VirtualRelations;
    // Brings the held relations in line with the host; Target limits re-attaching to the
    // relations that touch it.
    virtual void RefreshRelations(TvDBDFloatObject* target = nullptr);
    void RefreshAll() override
    {
        RefreshAttributes();
        RefreshRelations();
    }
    // The held relation of the name.
    TvDBDFloatObject* FindRelation(const QString& name) const;

    void SetVisible(bool value) override;
    void AddOutConnector(TvDBDFloatObject* c) override;
    void RemoveOutConnector(TvDBDFloatObject* c) override;
    void AddInConnector(TvDBDFloatObject* c) override;
    void RemoveInConnector(TvDBDFloatObject* c) override;
    void CollectSubObjects(std::vector<TvDBDFloatObject*>& list) override;

protected:
    void Created() override;
    void BeforeDestruction() override;
    // The relations made visible after a refresh: tables show those whose both ends show.
    virtual bool ShowsRelationsOnlyWithBothEnds() const { return true; }
    // Whether the host lists this kind's relations without entity metadata.
    virtual TvDBDModelEvents::TObjNamesEvent GetRelationNamesEvent() const { return {}; }
    // Two points across the body at Y, in the item's coordinates.
    void PlaceLine(TvDBDPolyLineFloatObject* line, int32_t y);
    // A new line across the body (placed by PlaceLine): shown, neither hit nor moved.
    TvDBDPolyLineFloatObject* NewSeparator();

private:
    bool FDependent = false;
};

class TvDBDBaseTableAttribute : public TvDBDCustomItem {
    Q_OBJECT
public:
    TvDBDBaseTableAttribute(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDBaseTableAttribute() override;

    bool PrimaryKey = false;
    bool ForeignKey = false;
    bool NotNull = false;
    bool IsAutoInc = false;
    bool Unique = false;
    void SetFlags(const TvDBDColumnParams& p);

    void UpdateCaption() override;
    void UpdateLook() override;
    void RefreshLook() override;
    void GetHint(QString& text) override;
    TvDBDObjectAttr* GetObjectAttr() const override;
    // Reads the row from the item's entity metadata; false when it holds no such attribute.
    bool RefreshFromMetadata();

protected:
    // The flag icon of the row, or nullptr.
    virtual const QImage* FlagPicture() const;
    TvDBDBaseTable* Table() const { return qobject_cast<TvDBDBaseTable*>(Parent()); }

private:
    std::unique_ptr<TvDBDObjectAttr> FCombined;
};

class TvDBDTableAttribute : public TvDBDBaseTableAttribute {
    Q_OBJECT
public:
    using TvDBDBaseTableAttribute::TvDBDBaseTableAttribute;
    void RefreshFromModel() override;
};

class TvDBDViewAttribute : public TvDBDBaseTableAttribute {
    Q_OBJECT
public:
    using TvDBDBaseTableAttribute::TvDBDBaseTableAttribute;
    void RefreshFromModel() override;
};

class TvDBDTable : public TvDBDBaseTable {
    Q_OBJECT
public:
    TvDBDTable(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    // A click of the create tool asks the host for a new table there (vDBDModel.cpp).
    static TvDBDAdderClass GetAdderClass();
    TvDBDCustomItem* NewRow() override { return new TvDBDTableAttribute(Page(), this); }
    TvDBDModelEvents::TObjNamesEvent GetAttributeListEvent() const override;
    TvDBDModelEvents::TObjNamesEvent GetRelationNamesEvent() const override;
    TvDBDObjectAttr* GetObjectAttr() const override;
    TvDBDObjectType GetObjectType() const override { return vdbdTable; }
    void DoChanged(TvDBDChangeFlags flags, bool& parentChanged) override;
};

class TvDBDView : public TvDBDBaseTable {
    Q_OBJECT
public:
    TvDBDView(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    static TvDBDAdderClass GetAdderClass();
    TvDBDCustomItem* NewRow() override { return new TvDBDViewAttribute(Page(), this); }
    TvDBDModelEvents::TObjNamesEvent GetAttributeListEvent() const override;
    TvDBDModelEvents::TObjNamesEvent GetRelationNamesEvent() const override;

protected:
    bool ShowsRelationsOnlyWithBothEnds() const override { return false; }
    TvDBDOptionPicture HeaderPicture() const override { return opViewIcon; }
    TvDBDObjectAttr* GetObjectAttr() const override;
    TvDBDObjectType GetObjectType() const override { return vdbdView; }
    void Created() override;
};

} // namespace harlock
