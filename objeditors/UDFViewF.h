#pragma once

// The external function editor: the entry point and library of a declared function, its
// input arguments (each a type or a domain's type with its passing mechanism, chosen in a
// popup under the type cell) and its result (a value or one of the arguments, FREE_IT).
// On a Firebird 3 server the signature of an existing function is read-only.

#include "objeditors/DBObjectF.h"
#include "objeditors/SmallObjectEditors.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace harlock {

class TAction;
class TNavBarItem;
class TIFArgument;
class TIFArguments;
class TIFDomain;
class TMetaItemsCollection;
class TcxRadioGroup;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;

class TfmViewUDF : public TfmDBObject, public TLibraryRow {
    Q_OBJECT
public:
    // The result type item that returns one of the arguments.
    static constexpr int ParameterType = -2;
    static constexpr int MaxArguments = 10;

    explicit TfmViewUDF(QWidget* parent = nullptr);
    ~TfmViewUDF() override;
    const TEditedKind* EditedKind() const override;
    uint32_t GetRelatedObjectTypes() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void SetDatabase(TMetaDatabase* database) override;
    void NewObject(const QString& name, TMetaDatabase* database) override;
    void LoadFromObject(TMetaObject* object) override;
    void ApplyToMetaItem(TMetaObject* object) override;
    bool ValidateInput(QString& fieldCaption, bool focus) override;
    // Built from the controls, not from the model object.
    QString GetDDLText() const override;
    void BeginLoad() override;
    void EndLoad() override;
    // On the object tab the object group holds the argument items ("Input Arguments").
    void UpdateNavBarGroup() override;

    // The argument actions, by their tags.
    enum TArgumentAction : int { aaUp = 0, aaDown = 1, aaAppend = 2, aaInsert = 3, aaDelete = 4 };
    void aInsertExecute(int tag);
    void UpdateArgumentActions();
    // The signature (arguments and result) is read-only for an existing function on a
    // Firebird 3 server.
    bool IsSignatureEditable() const { return FSignatureEditable; }
    void UpdateSignatureEditable();

    // The type popup of the focused row: opened, closed with OK (false: it stays open) or
    // cancelled.
    void ShowTypePopup();
    void tlInputTypePropertiesInitPopup();
    bool tlInputTypePropertiesCloseQuery(bool ok);
    bool IsTypePopupShown() const;

    // The library browse: the chosen file's name without folder and last extension.
    void BrowseLibrary() { BrowseLibraryFrom(this, GetTargetDatabase()); }

    // Selects a result type (ParameterType for PARAMETER) as the user would; false when
    // the choice is withdrawn (PARAMETER without arguments).
    bool ChooseOutputType(int type);
    // The row's argument (owned by the row).
    TIFArgument* RowArgument(int row) const;
    TIFArgument* ReturnArgument() const { return FReturn.get(); }

    QLineEdit* edEntry = nullptr;

    QGroupBox* gbInput = nullptr;
    TcxTreeList* tlInput = nullptr;
    TcxTreeListColumn* tlInputPos = nullptr;
    TcxTreeListColumn* tlInputType = nullptr;
    TcxTreeListColumn* tlInputMechanism = nullptr;
    TAction* aUp = nullptr;
    TAction* aDown = nullptr;
    TAction* aAppend = nullptr;
    TAction* aInsert = nullptr;
    TAction* aDelete = nullptr;

    // The argument popup.
    QFrame* paType = nullptr;
    TcxRadioGroup* gbBasedOn = nullptr;
    QWidget* pDomain = nullptr;
    QComboBox* tlcDomain = nullptr;
    QPushButton* buEditDomain = nullptr;
    QLabel* laDomainInfo = nullptr;
    QGroupBox* paArgument = nullptr;
    QComboBox* cbInput = nullptr;
    QLabel* laInpLen = nullptr;
    QSpinBox* edInpLen = nullptr;
    QLabel* laInpScale = nullptr;
    QSpinBox* edInpScale = nullptr;
    QComboBox* cbInpCharSet = nullptr;
    QWidget* paMechanism = nullptr;
    QComboBox* edInpBy = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;

    // The result.
    QGroupBox* gbReturns = nullptr;
    TcxRadioGroup* gbReturnsBasedOn = nullptr;
    QWidget* paOutputDomain = nullptr;
    QComboBox* tlcOutputDomain = nullptr;
    QPushButton* buEditOutputDomain = nullptr;
    QLabel* laOutputDomainInfo = nullptr;
    QGroupBox* paOutput = nullptr;
    QLabel* laOutput = nullptr;
    QComboBox* cbOutput = nullptr;
    QLabel* laLen = nullptr;
    QSpinBox* edLen = nullptr;
    QLabel* laScale = nullptr;
    QSpinBox* edScale = nullptr;
    QComboBox* cbCharSet = nullptr;
    QWidget* paFree = nullptr;
    QLabel* laMechanism = nullptr;
    QComboBox* cbMechanism = nullptr;
    QCheckBox* chFreeIt = nullptr;

protected:
    void AfterObjectSaved(const QString& oldName) override;

private:
    void BuildObjectTab();
    TMetaItemsCollection* DomainCollection() const;
    // The non-system domains.
    void FillDomains(QComboBox* box) const;
    // The non-system domain chosen in the box, brought up to date; nullptr for none.
    TIFDomain* ChosenDomain(QComboBox* box) const;
    void BuildTypePopup();
    void AttachResultHandlers(bool attach);
    // The argument collection of the controls: the rows' arguments in row order and the
    // returned value at its position; the returned parameter's number into retArg.
    std::unique_ptr<TIFArguments> BuildArguments(int& retArg) const;
    TcxTreeListNode* AddRow(TIFArgument* argument, int index);
    void Renumber();
    QString TypeText(TIFArgument* argument) const;
    int OutputType() const;
    void FillTypes(QComboBox* box, bool result);
    void FillCharsets(QComboBox* box);
    void SelectCharset(QComboBox* box, TIFArgument* argument);
    void ApplyCharset(QComboBox* box, TIFArgument* argument);
    void FillResultMechanisms();
    void FillArgumentMechanisms(int type);
    void SizeBoxes(int type, QLabel* lenLabel, QSpinBox* len, QLabel* scaleLabel, QSpinBox* scale,
                   bool result);
    void LoadSizes(TIFArgument* argument, QSpinBox* len, QSpinBox* scale);
    void StoreSizes(TIFArgument* argument, int type, int len, int scale);
    void OutputTypeChanged();
    void OutputSizeChanged();
    void MechanismChanged();
    void InputTypeChanged();
    void BasedOnChanged();
    void ReturnsBasedOnChanged();
    void DomainChanged(bool result);
    void EditDomain(bool result);
    void ResultChanged();

    std::unique_ptr<TIFArgument> FReturn;
    bool FDescriptors = false;
    bool FNullReference = false;
    bool FSignatureEditable = true;
    bool FResultHandlers = true;
    bool FPopupClosing = false;
    // The user changed an argument or the result since the load.
    bool FSignatureChanged = false;
    TcxTreeListNode* FPopupNode = nullptr;
    QList<TNavBarItem*> FArgumentItems;
    QList<QToolButton*> FArgumentButtons;
};

// The openers: a function missing from the database opens nothing; an open window of the
// function comes to the front. A new function takes the functions' template name.
TfmDBObject* EditUDF(const QString& name, TMetaDatabase* database);
TfmDBObject* NewUDF(TMetaDatabase* database);

// Registers the two openers under the explorer's names and the reopen hook.
void InstallUDFEditors();
void RemoveUDFEditors();

} // namespace harlock
