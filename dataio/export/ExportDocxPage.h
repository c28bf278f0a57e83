#pragma once

#include "dataio/export/ExportStylePage.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;

namespace harlock {

class TDocxCellStyle;
struct THalvane4DocxOptions;

// The DOCX format's page of the export wizard: the paragraph styles of the document
// options on the shared style page with a named highlight, the page orientation, the
// tables' border on a tab of its own, and the editor and sample of the focused style.
class TExportDocxPage : public TExportStyleFormatPage {
    Q_OBJECT
public:
    // options gives the document options the page shows and edits.
    explicit TExportDocxPage(std::function<THalvane4DocxOptions&()> options,
                             QWidget* parent = nullptr);
    ~TExportDocxPage() override;

    // Shows the options: the orientation, the border and the styles.
    void LoadFromOptions();
    // Shows the focused style in the editor.
    void ShowStyle();
    // The editor is open while a list has styles; the background and highlight controls
    // follow their check boxes.
    void UpdateStyleControls();
    // The border's controls as the options hold it.
    void ShowBorder();
    // The style the editor shows; null with none focused.
    TDocxCellStyle* CurrentStyle() const;

    QWidget* tsDocxBorder = nullptr;
    TcxRadioGroup* rgDocxPageOrientation = nullptr;
    QCheckBox* cbDocxUseBorder = nullptr;
    QLabel* laDocxBorderColor = nullptr;
    QPushButton* bDocxBorderColor = nullptr;
    QWidget* pbDocxTextBorder = nullptr;
    QLabel* laDocxBorderStyle = nullptr;
    QComboBox* cbDocxBorderStyle = nullptr;
    QWidget* paDocxStyle = nullptr;
    QComboBox* cbDocxFont = nullptr;
    QComboBox* cbDocxFontSize = nullptr;
    QPushButton* bDocxFontColor = nullptr;
    QWidget* pbDocxFontColor = nullptr;
    QToolButton* bDocxFontBold = nullptr;
    QToolButton* bDocxFontItalic = nullptr;
    QToolButton* bDocxFontStrikeOut = nullptr;
    QToolButton* bDocxFontUnderline = nullptr;
    QToolButton* bDocxFontLeft = nullptr;
    QToolButton* bDocxFontCenter = nullptr;
    QToolButton* bDocxFontRight = nullptr;
    QToolButton* bDocxFontFill = nullptr;
    QPushButton* bDocxBackgroundColor = nullptr;
    QWidget* pbDocxBackgroundColor = nullptr;
    QCheckBox* chDocxAllowBackground = nullptr;
    QCheckBox* chDocxAllowHighlight = nullptr;
    QComboBox* cbDocxHighlight = nullptr;
    QWidget* pbDocxSample = nullptr;

protected:
    void ConnectControls() override;

private:
    // Writes the control sender into the focused style.
    void ApplyStyleControl(QObject* sender);

    std::function<THalvane4DocxOptions&()> FOptions;
    std::unique_ptr<TStylePageModel> FModel;
};

} // namespace harlock
