#pragma once

// A view over a table, with the BEFORE INSERT, UPDATE and DELETE triggers that pass the
// view's changes on to the table, or a view over a selectable procedure's output.

#include "objeditors/CreateObjFromTableF.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace harlock {

class TIBInputParamsFrame;

class TfmBaseViewFromTable : public TfmObjFromTable {
    Q_OBJECT
public:
    // The part a text belongs to: the view, or one of its triggers.
    enum TPart { vpView = 0, vpInsert = 1, vpUpdate = 2, vpDelete = 3 };

    explicit TfmBaseViewFromTable(QWidget* parent = nullptr);

    bool FromProcedure() const { return FFromProcedure; }
    void SetFromProcedure(bool value);
    int ActivePart() const { return FActivePart; }

    QString GetStorageSection(int kind) const override;
    TEditFrame* GetActiveEditFrame() const override;
    TTabSheet* GetActivePage() const override;
    void CheckColumns(int mode) override;
    void FillColumnLists() override;
    void AddColumn(TMetaObject* column, int lastIndex) override;
    void GenerateTexts() override;

    // The ticked columns' lines of the view's column and select lists.
    virtual QString BuildFieldList() const;
    virtual QString BuildWhereClause() = 0;
    virtual void GenerateInsertTrigger() = 0;
    virtual void GenerateUpdateTrigger() = 0;
    virtual void GenerateDeleteTrigger() = 0;
    virtual void GenerateViewText() = 0;

    QWidget* paTriggers = nullptr;
    QGroupBox* gbTriggers = nullptr;
    QCheckBox* chBeforeInsert = nullptr;
    QCheckBox* chBeforeUpdate = nullptr;
    QCheckBox* chBeforeDelete = nullptr;
    QWidget* paParams = nullptr;
    QGroupBox* gbParams = nullptr;
    TIBInputParamsFrame* frmParams = nullptr;
    TTabSheet* tsInfo = nullptr;
    QLabel* laViewName = nullptr;
    QLineEdit* edViewName = nullptr;
    TcxTreeList* tlFields = nullptr;
    QSplitter* spViewText = nullptr;
    TEditFrame* frmViewText = nullptr;
    TTabSheet* tsInsert = nullptr;
    TEditFrame* frmBeforeInsert = nullptr;
    TTabSheet* tsUpdate = nullptr;
    TEditFrame* frmBeforeUpdate = nullptr;
    TTabSheet* tsDelete = nullptr;
    TEditFrame* frmBeforeDelete = nullptr;

protected:
    void LayoutRestored() override;
    void SaveLayout() override;
    void chBeforeInsertPropertiesChange(QCheckBox* box);
    void edViewNamePropertiesChange();
    void tlFieldsCheckedPropertiesChange();
    void pcPagesChange();
    void UpdateOkButton();

    int FActivePart = vpView;
    bool FFromProcedure = false;
};

} // namespace harlock
