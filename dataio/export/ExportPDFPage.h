#pragma once

#include "foundation/util/CommonClasses.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace harlock {

class TcxTreeList;
class TPDFOptions;
class TPDFFont;

// The PDF format's page of the export wizard: the four fonts with their sample, the
// page in its units and orientation, and the grid.
class TExportPDFPage : public QWidget {
    Q_OBJECT
public:
    using TOptions = std::function<TPDFOptions&()>;
    using TSelectColor = std::function<bool(TColor& color)>;

    explicit TExportPDFPage(QWidget* parent = nullptr);

    // Works on the options given: shows them and writes each change into them at once,
    // except while quiet() answers true; selectColor asks for a font colour.
    void Bind(TOptions options, std::function<bool()> quiet, TSelectColor selectColor);
    // Shows the bound options: the grid, the page and the four fonts (the header font first).
    void LoadFromOptions();
    // Shows the page options in the page's units.
    void ShowPageOptions();
    // The font being edited.
    TPDFFont* CurrentFont() const;

    TcxTreeList* tlPDFFonts = nullptr;
    QComboBox* cbPDFFontName = nullptr;
    QComboBox* cbPDFFontEncoding = nullptr;
    QSpinBox* edPDFFontSize = nullptr;
    QLabel* paPDFFontColor = nullptr;
    QPushButton* buPDFFontColor = nullptr;
    QComboBox* cbPDFPageFormat = nullptr;
    QLineEdit* edPDFPageWidth = nullptr;
    QLineEdit* edPDFPageHeight = nullptr;
    QComboBox* cbPDFPageUnits = nullptr;
    QComboBox* cbPDFPageOrientation = nullptr;
    QLineEdit* edPDFPageMarginLeft = nullptr;
    QLineEdit* edPDFPageMarginRight = nullptr;
    QLineEdit* edPDFPageMarginTop = nullptr;
    QLineEdit* edPDFPageMarginBottom = nullptr;
    QLineEdit* edPDFColSpacing = nullptr;
    QLineEdit* edPDFRowSpacing = nullptr;
    QSpinBox* edPDFGridLineWidth = nullptr;

private:
    // True while a change of a control is to be written into the options.
    bool Live() const;
    QString NumberText(double value) const;
    void FillFonts();
    void ShowFont();
    void UpdateFontSample();

    TOptions FOptions;
    std::function<bool()> FQuiet;
    TSelectColor FSelectColor;
    bool FFilling = false;
    int FFont = -1; // the edited font: header, caption, data, footer
};

} // namespace harlock
