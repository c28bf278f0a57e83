#pragma once
// Stored procedures and functions: boxes whose rows are parameters with their directions.

#include "designer/diagram/vDBDTables.h"

namespace harlock {

class TvDBDStoredProcAttribute : public TvDBDBaseTableAttribute {
    Q_OBJECT
public:
    using TvDBDBaseTableAttribute::TvDBDBaseTableAttribute;
    TvDBDParamType ParamType = ptIn;

    void UpdateCaption() override;
    void UpdateLook() override;
    void GetHint(QString& text) override;
    void RefreshFromModel() override;
    TvDBDObjectAttr* GetObjectAttr() const override;

private:
    // The direction icon of a parameter row; a row of another kind keeps its flag icon.
    void ApplyParamPicture();
};

class TvDBDStoredFuncAttribute : public TvDBDStoredProcAttribute {
    Q_OBJECT
public:
    using TvDBDStoredProcAttribute::TvDBDStoredProcAttribute;
};

class TvDBDStoredProc : public TvDBDBaseTable {
    Q_OBJECT
public:
    TvDBDStoredProc(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    // A click of the create tool asks the host for a new procedure there (vDBDModel.cpp).
    static TvDBDAdderClass GetAdderClass();
    // A line under the parameter rows.
    TvDBDPolyLineFloatObject* ParamSeparator = nullptr;

    TvDBDCustomItem* NewRow() override { return new TvDBDStoredProcAttribute(Page(), this); }
    TvDBDModelEvents::TObjNamesEvent GetAttributeListEvent() const override;
    TvDBDOptionPicture HeaderPicture() const override { return opProcedureIcon; }
    TvDBDObjectAttr* GetObjectAttr() const override;
    TvDBDObjectType GetObjectType() const override { return vdbdProcedure; }
    void GetHint(QString& text) override { text.clear(); }
    void BeforeRows(std::vector<TvDBDCustomItem*>& rows, int32_t& x, int32_t& y) override;
    void AfterRow(std::vector<TvDBDCustomItem*>& rows, int i, int32_t& y, int32_t& x) override;
    void AfterRows(std::vector<TvDBDCustomItem*>& rows, int32_t& x, int32_t& y) override;
    void PlaceSeparators() override;
    // Only from entity metadata: without it the relations stay as they are.
    void RefreshRelations(TvDBDFloatObject* target = nullptr) override;
    // Rows only; the model reads the relations when it places the item.
    void RefreshAll() override { RefreshAttributes(); }

protected:
    void Created() override;
    bool ShowsRelationsOnlyWithBothEnds() const override { return false; }
    void SetPens(Qt::PenStyle style);
};

class TvDBDStoredFunc : public TvDBDStoredProc {
    Q_OBJECT
public:
    using TvDBDStoredProc::TvDBDStoredProc;
    static TvDBDAdderClass GetAdderClass();
    TvDBDCustomItem* NewRow() override { return new TvDBDStoredFuncAttribute(Page(), this); }
    TvDBDOptionPicture HeaderPicture() const override { return opFunctionIcon; }
    TvDBDObjectAttr* GetObjectAttr() const override;
    TvDBDObjectType GetObjectType() const override { return vdbdFunction; }

protected:
    void Created() override;
};

} // namespace harlock
