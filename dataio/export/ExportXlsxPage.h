#pragma once

#include "dataio/export/ExportStylePage.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace harlock {

class THalvane4Xlsx;
class TXlsxCellStyle;

// The XLSX format's page of the export wizard: the cell styles of the workbook component
// on the shared style page, the sheet name, and the editor ("Font" and "Border") and
// sample of the focused style.
class TExportXlsxPage : public TExportStyleFormatPage {
    Q_OBJECT
public:
    // component gives the workbook component the page shows and edits.
    explicit TExportXlsxPage(std::function<THalvane4Xlsx*()> component, QWidget* parent = nullptr);
    ~TExportXlsxPage() override;

    // Shows the component's sheet name and styles.
    void LoadFromComponent();
    // Shows the focused style in the editor.
    void ShowStyle();
    // The editor is open while a list has styles; the colour and border controls follow
    // their check boxes.
    void UpdateStyleControls();
    // The style the editor shows; null with none focused.
    TXlsxCellStyle* CurrentStyle() const;

    QLabel* laXlsxSheetName = nullptr;
    QLineEdit* edXlsxSheetName = nullptr;
    QTabWidget* pcXlsxDataFormat = nullptr;
    QWidget* tsXlsxFont = nullptr;
    QWidget* tsBorder = nullptr;
    QComboBox* cbXlsxFont = nullptr;
    QComboBox* cbXlsxFontSize = nullptr;
    QPushButton* bXlsxFontColor = nullptr;
    QWidget* pbXlsxFontColor = nullptr;
    QToolButton* bXlsxFontBold = nullptr;
    QToolButton* bXlsxFontItalic = nullptr;
    QToolButton* bXlsxFontUnderline = nullptr;
    QToolButton* bXlsxFontHorizontalLeft = nullptr;
    QToolButton* bXlsxFontHorizontalCenter = nullptr;
    QToolButton* bXlsxFontHorizontalRight = nullptr;
    QToolButton* bXlsxFontVerticalTop = nullptr;
    QToolButton* bXlsxFontVerticalCenter = nullptr;
    QToolButton* bXlsxFontVerticalBottom = nullptr;
    QToolButton* bXlsxWrapText = nullptr;
    QPushButton* bXlsxBackgroundColor = nullptr;
    QWidget* pbXlsxBackgroundColor = nullptr;
    QCheckBox* chXlsxAllowBackground = nullptr;
    QWidget* pbXlsxSample = nullptr;
    QCheckBox* chXlsxUseBorder = nullptr;
    QLabel* laXlsxBorderColor = nullptr;
    QPushButton* bXlsxBorderColor = nullptr;
    QWidget* pbXlsxTextBorder = nullptr;
    QLabel* laXlsxBorderStyle = nullptr;
    QComboBox* cbXlsxBorderStyle = nullptr;

protected:
    void ConnectControls() override;

private:
    // Writes the control sender into the focused style.
    void ApplyStyleControl(QObject* sender);

    std::function<THalvane4Xlsx*()> FComponent;
    std::unique_ptr<TStylePageModel> FModel;
};

} // namespace harlock
