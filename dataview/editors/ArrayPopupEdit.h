#pragma once
// The popup editor of array cells: an index per dimension, the element at those
// indices, Fill All, OK and Cancel. The array travels through the properties'
// dimensions; the caller writes them into its dataset when the popup was accepted.

#include "dataview/editors/ArrDimensions.h"
#include "widgets/vgrid/VerticalGrid.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QPushButton;
class QTimer;

namespace harlock {

class TField;
class TcxArrayPopupEdit;

// An array column's editor settings and the array being edited.
class TcxArrayPopupEditProperties {
public:
    TcxArrayPopupEditProperties() : FDimensions(0, ftInteger) {}
    TcxArrDimensions& Dimensions() { return FDimensions; }
    const TcxArrDimensions& Dimensions() const { return FDimensions; }
    // The field the column shows.
    QString FieldName;
    bool UseCtrlIncrement = false;
    // An element may stay empty before OK is enabled.
    bool AllowNulls = true;
    // Closing the popup other than by Cancel keeps the changes.
    bool AlwaysSave = true;
    bool ReadOnly = false;
    // After a modified array was accepted.
    std::function<void(TcxArrayPopupEdit* editor)> OnSave;

    // Element type, length, bounds and values from an array field of the
    // current record ("Server returned wrong BLOB ID..." without dimensions).
    void LoadFromField(const TField& field);

private:
    TcxArrDimensions FDimensions;
};

// An element as its editor takes it (exact decimals, the editors' time stamps)
// and the editor's value as the element stored.
QVariant ArrayElementToEditValue(const QVariant& element, TFieldType elementType);
QVariant ArrayElementFromEditValue(const QVariant& value, TFieldType elementType);
// The editor of an element type.
TEditProperties ArrayElementEditProperties(TFieldType elementType, int elementLength,
                                           bool useCtrlIncrement);

// The popup's content: rows "Dim1" ... (the index per dimension) and "Val" (the
// element at those indices, reloaded a second after the last index change).
class TcxArrayPopupGrid : public TcxVerticalGrid {
    Q_OBJECT
public:
    TcxArrayPopupGrid(TcxArrayPopupEdit* editor, QWidget* parent);
    TcxArrayPopupEdit* Editor() const { return FEditor; }
    void Build();
    // Every index to its lower bound, then the element shown.
    void UpdateGrid();
    void RefreshValue();
    void DoLoadArrayValue();
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    // Whether the edit may be accepted: the grid is modified and, with nulls not
    // allowed, the current element (or the value given) is not empty.
    bool HasElementData(const QVariant* value = nullptr) const;
    void FillAll();
    QList<int> CurrentIndices() const;
    QTimer* Timer() const { return FTimer; }
    // The value row was edited (the editor's OK-button update).
    std::function<void(TcxVerticalGridRow* row, const QVariant& value)> OnValueEdited;

private:
    void RowEdited(TcxVerticalGridRow* row);
    void PropsChanged(const QVariant& value);
    TcxArrayPopupEdit* FEditor;
    QTimer* FTimer;
    bool FModified = false;
    bool FBuilding = false;
};

// The popup window of an array cell.
class TcxArrayPopupEdit : public QFrame {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxArrayPopupEdit")
public:
    enum TModalResult { mrNone, mrOk, mrCancel };
    TcxArrayPopupEdit(TcxArrayPopupEditProperties* properties, QWidget* parent = nullptr);
    ~TcxArrayPopupEdit() override;

    TcxArrayPopupEditProperties* Properties() const { return FProperties; }
    // Builds the controls (once), sets every index to its lower bound and shows
    // the popup at a global position (a parentless popup: a window of its own).
    void Popup(const QPoint& globalPos);
    void CloseUp(TModalResult result);
    TModalResult ModalResult() const { return FResult; }
    TcxArrayPopupGrid* Grid() const { return FGrid; }
    QPushButton* CancelButton() const { return FCancel; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* FillAllButton() const { return FFillAll; }
    // After the popup closed (accepted or not).
    std::function<void(TcxArrayPopupEdit* editor, TModalResult result)> OnCloseUp;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void CreatePopupControls();
    void UpdateOkButton(TcxVerticalGridRow* row, const QVariant& value);
    QSize PopupSize() const;
    TcxArrayPopupEditProperties* FProperties;
    TcxArrayPopupGrid* FGrid = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FFillAll = nullptr;
    QWidget* FPanel = nullptr;
    TModalResult FResult = mrNone;
    bool FClosing = false;
};

} // namespace harlock
