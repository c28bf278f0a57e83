#pragma once

// The pane in which the data type of one procedure or function parameter or PSQL local
// variable (a TIFDataContainer) is chosen: an explicit type, a domain (with or without
// full inheritance of its attributes) or the type of a table or view column, picked with
// the "based on" radio group, and under it the default value in the terms of that type
// (a TParamDefValueFrame). Domains are edited and created from here in the modal domain
// editor.
//
// Use: SetDatabase, ShowItem, optionally SetTypeCaption, and ApplyToItem when the user
// confirms; a false answer (incomplete input, a refused default) leaves the item as it
// was, and the caller keeps its dialog open. The frame owns no model object.

#include "ibmodel/IBGlobal.h"
#include "shell/dialogs/LocFm.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace harlock {

class TIFDatabase;
class TIFDataContainer;
class TIFFieldData;
class TMetaObject;
class TParamDefValueFrame;
class TcxComboBox;
class TcxRadioGroup;

class TDatatypeEditFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TDatatypeEditFrame(QWidget* parent = nullptr);
    ~TDatatypeEditFrame() override;

    // The database whose types, domains, tables and character sets are offered; the
    // domain and relation lists are read in a worker when not loaded.
    void SetDatabase(TIFDatabase* database);
    TIFDatabase* Database() const { return FDatabase; }
    // Shows an existing or new parameter or variable.
    void ShowItem(TIFDataContainer* item);
    // Writes the pane into the item; false (the item restored) for incomplete input or a
    // refused default.
    bool ApplyToItem();
    void SetTypeCaption(const QString& text);
    // The collation combo and the NOT NULL box of the panel in use.
    TcxComboBox* GetCollationCombo() const;
    QCheckBox* GetNotNullCheckBox() const;
    // The explicit type of the data type panel.
    void WriteDataType(TIFFieldData* fieldData);
    // Fills a list: 2 tables (then the views), 28 views, 4 the chosen relation's columns,
    // 64 domains.
    void FillObjectCombo(int kind, bool clear);
    // The default frame's type request: the radio group's item; fieldData (when given)
    // gets the chosen domain's, column's or the explicit type.
    int GetDefaultDataType(TIFFieldData* fieldData);

    TMetaObject* ChosenDomain() const;
    TMetaObject* ChosenRelation() const;
    TMetaObject* ChosenColumn() const;

    // The handlers of the form.
    void gbBasedOnPropertiesChange(bool fromUser);
    void cbTypePropertiesChange();
    void edLenPropertiesChange();
    void edScalePropertiesChange();
    void cbCharSetPropertiesChange();
    void cbDomainPropertiesChange();
    void cbTablePropertiesChange();
    void cbFieldPropertiesChange();
    void buEditDomainClick();
    void buNewDomainClick();
    void chNotNullPropertiesChange();

    TcxRadioGroup* gbBasedOn = nullptr;
    QWidget* paDataType = nullptr;
    QGroupBox* gbType = nullptr;
    QLabel* laType = nullptr;
    TcxComboBox* cbType = nullptr;
    QLabel* laLen = nullptr;
    QSpinBox* edLen = nullptr;
    QLabel* laScale = nullptr;
    QSpinBox* edScale = nullptr;
    QLabel* laCharSet = nullptr;
    TcxComboBox* cbCharSet = nullptr;
    QLabel* laCollate = nullptr;
    TcxComboBox* cbCollate = nullptr;
    QCheckBox* chNotNull = nullptr;
    QWidget* paDomain = nullptr;
    QGroupBox* gbDomain = nullptr;
    QLabel* laDomain = nullptr;
    TcxComboBox* tlcDomain = nullptr;
    QPushButton* buEditDomain = nullptr;
    QPushButton* buNewDomain = nullptr;
    QLabel* laDomCollate = nullptr;
    TcxComboBox* cbDomCollate = nullptr;
    QCheckBox* chTypeOf = nullptr;
    QCheckBox* chDomNotNull = nullptr;
    QGroupBox* gbDomainInfo = nullptr;
    QLabel* laDomainInfo = nullptr;
    QWidget* paColumn = nullptr;
    QGroupBox* gbColumn = nullptr;
    QLabel* laTable = nullptr;
    TcxComboBox* tlcTable = nullptr;
    QLabel* laField = nullptr;
    TcxComboBox* tlcField = nullptr;
    QCheckBox* chColNotNull = nullptr;
    QLabel* laColCollate = nullptr;
    TcxComboBox* cbColCollate = nullptr;
    QGroupBox* gbColumnInfo = nullptr;
    QLabel* laColumnInfo = nullptr;
    TParamDefValueFrame* frmDefaultValue = nullptr;

private:
    void BuildControls();
    void AttachHandlers(bool attach);
    bool ParamCollations() const;
    void FillCollations(TcxComboBox* combo, int serverId);
    // The collation and NOT NULL controls of a chosen domain's or column's character set.
    void UpdateInheritedControls(TIFFieldData* type, TcxComboBox* collate, QLabel* label,
                                 QCheckBox* notNull, QCheckBox* typeOf);
    void SelectCollation(TcxComboBox* combo, int collateId, bool own);
    // The entry of the combo named text, made when missing.
    int FindEntry(TcxComboBox* combo, const QString& text, int kind);
    void AddEntry(TcxComboBox* combo, TMetaObject* object, int kind);
    TMetaObject* EntryObject(TcxComboBox* combo) const;

    TIFDatabase* FDatabase = nullptr;
    // The edited item and the chosen domain, relation and column (not owned).
    QPointer<QObject> FItemObject;
    QPointer<QObject> FDomain;
    QPointer<QObject> FRelation;
    QPointer<QObject> FColumn;
    TIFDataContainer* Item() const;
    TIFFieldType FDataType = ibftSmallint;
    int FAttached = 0;
};

} // namespace harlock
