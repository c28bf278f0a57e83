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

class THalvane4ODS;
class THalvane4ODT;
class TODSCellParagraphStyle;
class TODSParagraphStyle;
class TODTParagraphStyle;

// The paragraph style editor of an OpenDocument page.
struct TODFEditor {
    QWidget* Panel = nullptr;
    QComboBox* Font = nullptr;
    QComboBox* FontSize = nullptr;
    QPushButton* FontColor = nullptr;
    QWidget* FontColorBox = nullptr;
    QToolButton* Bold = nullptr;
    QToolButton* Italic = nullptr;
    QToolButton* StrikeOut = nullptr;
    QToolButton* Underline = nullptr;
    QToolButton* Left = nullptr;
    QToolButton* Center = nullptr;
    QToolButton* Right = nullptr;
    QToolButton* Fill = nullptr;
    QToolButton* Top = nullptr;
    QToolButton* Middle = nullptr;
    QToolButton* Bottom = nullptr;
    QPushButton* BackgroundColor = nullptr;
    QWidget* BackgroundColorBox = nullptr;
    QCheckBox* AllowBackground = nullptr;
    // The text's editor only.
    QPushButton* HighlightColor = nullptr;
    QWidget* HighlightColorBox = nullptr;
    QCheckBox* AllowHighlight = nullptr;
    QWidget* Sample = nullptr;
};

// The part both OpenDocument pages share: the editor of the focused paragraph style.
class TExportODFPage : public TExportStyleFormatPage {
    Q_OBJECT
public:
    TODFEditor Editor;

protected:
    using TExportStyleFormatPage::TExportStyleFormatPage;
    ~TExportODFPage() override;

    // The style the editor shows; null with none focused.
    virtual TODSParagraphStyle* EditedStyle() const = 0;
    // Builds the editor on parent, its controls named after prefix; highlight adds the
    // text's highlight colour.
    void CreateEditor(QWidget* parent, const QString& prefix, bool highlight);
    // The editor's controls change the focused style; changed follows every change.
    void ConnectEditor(std::function<void()> changed);
    // Shows the style in the editor; none disables it.
    void ShowEditorStyle(const TODSParagraphStyle* s);
    std::unique_ptr<TStylePageModel> FModel;
};

// The ODS format's page of the export wizard: the cell styles of the spreadsheet component
// on the shared style page, the sheet name, and the "Font" and "Border" of the focused
// style (strip styles take the data style's border).
class TExportODSPage : public TExportODFPage {
    Q_OBJECT
public:
    // component gives the spreadsheet component the page shows and edits.
    explicit TExportODSPage(std::function<THalvane4ODS*()> component, QWidget* parent = nullptr);
    ~TExportODSPage() override;

    // Shows the component's sheet name and styles.
    void LoadFromComponent();
    // Shows the focused style in the editor and its border.
    void ShowStyle();
    TODSCellParagraphStyle* CurrentStyle() const;

    QLineEdit* edODSSheetName = nullptr;
    QTabWidget* pcODSDataFormat = nullptr;
    QWidget* tsODSFont = nullptr;
    QWidget* tsODSBorder = nullptr;
    QCheckBox* chODSUseBorder = nullptr;
    QLabel* laODSBorderColor = nullptr;
    QPushButton* bODSBorderColor = nullptr;
    QWidget* pbODSBorderColor = nullptr;
    QLabel* laODSBorderWidth = nullptr;
    QLineEdit* edODSBorderWidth = nullptr;

protected:
    TODSParagraphStyle* EditedStyle() const override;
    void ConnectControls() override;

private:
    std::function<THalvane4ODS*()> FComponent;
};

// The ODT format's page of the export wizard: the paragraph styles of the text component
// on the shared style page, the table name, the tables' border on a tab of its own, and
// the editor of the focused style with its highlight.
class TExportODTPage : public TExportODFPage {
    Q_OBJECT
public:
    // component gives the text component the page shows and edits.
    explicit TExportODTPage(std::function<THalvane4ODT*()> component, QWidget* parent = nullptr);
    ~TExportODTPage() override;

    // Shows the component's table name, border and styles.
    void LoadFromComponent();
    // Shows the focused style in the editor.
    void ShowStyle();
    // The border's controls as the component holds it.
    void ShowBorder();
    TODTParagraphStyle* CurrentStyle() const;

    QLineEdit* edODTTableName = nullptr;
    QWidget* tsODTBorder = nullptr;
    QCheckBox* chODTUseBorder = nullptr;
    QLabel* laODTBorderColor = nullptr;
    QPushButton* bODTBorderColor = nullptr;
    QWidget* pbODTBorder = nullptr;
    QLabel* laODTBorderWidth = nullptr;
    QLineEdit* edODTBorderWidth = nullptr;

protected:
    TODSParagraphStyle* EditedStyle() const override;
    void ConnectControls() override;

private:
    std::function<THalvane4ODT*()> FComponent;
};

} // namespace harlock
