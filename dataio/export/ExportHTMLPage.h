#pragma once

#include "dataio/export/ExportPageControls.h"
#include "foundation/util/CommonClasses.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace harlock {

class THalvane4HTML;

// The HTML format's page of the export wizard: the template with its colour preview, the
// title and style sheet, the page files with their navigation, the body and the table.
class TExportHTMLPage : public QWidget {
    Q_OBJECT
public:
    explicit TExportHTMLPage(QWidget* parent = nullptr);

    // Works on the component component() gives: writes each change into its options at
    // once, except while quiet() answers true.
    void Bind(std::function<THalvane4HTML*()> component, std::function<bool()> quiet,
              TExportPageAsk ask);
    // Shows the bound component's settings.
    void LoadFromComponent();
    // Paints the preview in the component's colours.
    void UpdatePreview();
    // Shows the template "Custom" and makes it the component's.
    void SetTemplateCustom();
    // The page-file controls are open while multi-file export is chosen.
    void UpdateMultiFileControls();

    QTabWidget* pcHTMLOptions = nullptr;
    QComboBox* cbTemplate = nullptr;
    QPushButton* buLoadHTMLTemplate = nullptr;
    QPushButton* buSaveHTMLTemplate = nullptr;
    QFrame* paHTMLBackgroundColor = nullptr;
    QLineEdit* edHTMLTitle = nullptr;
    QRadioButton* raInternal = nullptr;
    QRadioButton* raExternal = nullptr;
    QLabel* laHTMLCSSFileName = nullptr;
    QLineEdit* edHTMLCSSFileName = nullptr;
    QCheckBox* chHTMLOverwriteCSSFile = nullptr;
    QCheckBox* chHTMLBoolAsCheckBox = nullptr;
    QCheckBox* chHTMLUseMultifile = nullptr;
    QLabel* laHTMLFileRecCount = nullptr;
    QSpinBox* edHTMLMaxRecords = nullptr;
    QCheckBox* chHTMLGenerateIndex = nullptr;
    QLabel* laPrefix = nullptr;
    QLineEdit* edHTMLIndexLinkTemplate = nullptr;
    QCheckBox* chHTMLNavigationOnTop = nullptr;
    QCheckBox* chHTMLNavigationOnBottom = nullptr;
    QLabel* laHTMLIndexLinkTitle = nullptr;
    QLineEdit* edHTMLIndexLinkTitle = nullptr;
    QLabel* laHTMLFirstLinkTitle = nullptr;
    QLineEdit* edHTMLFirstLinkTitle = nullptr;
    QLabel* laHTMLPriorLinkTitle = nullptr;
    QLineEdit* edHTMLPriorLinkTitle = nullptr;
    QLabel* laHTMLNextLinkTitle = nullptr;
    QLineEdit* edHTMLNextLinkTitle = nullptr;
    QLabel* laHTMLLastLinkTitle = nullptr;
    QLineEdit* edHTMLLastLinkTitle = nullptr;
    QPlainTextEdit* edHTMLOptionsAdvancedAttributes = nullptr;
    QComboBox* cbHTMLTextFontName = nullptr;
    QLineEdit* edHTMLBackgroundFileName = nullptr;
    QSpinBox* edHTMLCellPadding = nullptr;
    QSpinBox* edHTMLCellSpacing = nullptr;
    QSpinBox* edHTMLBorder = nullptr;
    QPlainTextEdit* edHTMLTableAdvancedAttributes = nullptr;
    QLineEdit* edHTMLTableBackgroundFileName = nullptr;

private:
    // True while a change of a control is to be written into the component.
    bool Live() const;
    bool AskColor(TColor& color) const { return FAsk.SelectColor && FAsk.SelectColor(color); }
    QString SaveName(const QString& title, const QString& proposed, const QString& filter) const
    {
        return FAsk.SaveFileName ? FAsk.SaveFileName(title, proposed, filter) : QString();
    }
    QString OpenName(const QString& title, const QString& filter) const
    {
        return FAsk.OpenFileName ? FAsk.OpenFileName(title, filter) : QString();
    }

    std::function<THalvane4HTML*()> FHtml;
    std::function<bool()> FQuiet;
    TExportPageAsk FAsk;
    bool FFilling = false;
};

} // namespace harlock
