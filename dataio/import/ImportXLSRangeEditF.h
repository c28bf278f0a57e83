#pragma once

// The dialog in which one cell range of an Excel 97-2003 source is added or edited: its
// kind (column, row or cell), its fixed or data-driven ends, its direction and its sheet.

#include "importkit/xls/XlsMaps.h"
#include "shell/BaseF.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace harlock {

class TfmImportXLSRangeEdit : public TBaseForm {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 8231;
    // The highest column and row the editors offer.
    static constexpr int kMaxEditCol = 256;
    static constexpr int kMaxEditRow = 256;

    explicit TfmImportXLSRangeEdit(QWidget* parent = nullptr);

    void InitHelpContext() override { HelpContext = kHelpContext; }
    // The sheets offered by number (1 to their count) and by name.
    void SetSheets(const QStringList& names);
    // Shows the range in the controls.
    void ShowRange(const sorrel::TMapRange& range);
    // Stores the controls into the range; raises the parser's error (the kind's own
    // editor focused first when it is the one in error).
    void StoreRange(sorrel::TMapRange& range);
    // Enabling and visibility by the chosen kind, ends and sheet.
    void UpdateControls();
    // OK: the range is stored, or the parser's message shown and the dialog kept open.
    void accept() override;
    // The range the dialog edits (stored on OK).
    sorrel::TMapRange& Range() { return FRange; }

    QGroupBox* gbRangeType = nullptr;
    QComboBox* cbRangeType = nullptr;
    QLabel* laRangeValue = nullptr;
    QComboBox* cbCol = nullptr;
    QSpinBox* edRow = nullptr;
    QLineEdit* edCell = nullptr;
    QGroupBox* gbStart = nullptr;
    QRadioButton* rbStartData = nullptr;
    QRadioButton* rbStart = nullptr;
    QSpinBox* edStartRow = nullptr;
    QComboBox* cbStartCol = nullptr;
    QGroupBox* gbFinish = nullptr;
    QRadioButton* rbFinishData = nullptr;
    QRadioButton* rbFinish = nullptr;
    QSpinBox* edFinishRow = nullptr;
    QComboBox* cbFinishCol = nullptr;
    QGroupBox* gbDirection = nullptr;
    QRadioButton* rbForward = nullptr;
    QRadioButton* rbBackward = nullptr;
    QGroupBox* gbSheet = nullptr;
    QRadioButton* rbDefaultSheet = nullptr;
    QRadioButton* rbCustomSheet = nullptr;
    QRadioButton* rbSheetNumber = nullptr;
    QComboBox* cbSheetNumber = nullptr;
    QRadioButton* rbSheetName = nullptr;
    QComboBox* cbSheetName = nullptr;
    QPushButton* buOk = nullptr;
    QPushButton* buCancel = nullptr;

private:
    void KindChanged();

    sorrel::TMapRange FRange;
};

// Shows the dialog on a copy of the range; on OK the edited values are copied back and
// true answered. onShown runs once the dialog is shown (tests).
bool EditXLSRange(sorrel::TMapRange& range, const QStringList& sheetNames,
                  QWidget* parent = nullptr,
                  const std::function<void(TfmImportXLSRangeEdit&)>& onShown = {});

} // namespace harlock
