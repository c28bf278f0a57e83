#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace harlock {

class TASCIIOptions;

// The CSV delimiter of the comma box: "TAB" and "SPACE" (any case), "#" and a decimal
// code, one character itself; else character 0.
QChar CommaFromText(const QString& text);

// The text and CSV formats' page of the export wizard: the text options or the CSV
// options, by the format shown.
class TExportASCIIPage : public QWidget {
    Q_OBJECT
public:
    explicit TExportASCIIPage(QWidget* parent = nullptr);

    // Shows the text options (csv false) or the CSV options.
    void ShowFormat(bool csv);
    // Shows the options.
    void LoadFrom(const TASCIIOptions& options);
    // Writes the controls into the options.
    void StoreInto(TASCIIOptions& options) const;
    // Writes each change into options at once, except while quiet() answers true.
    void Bind(TASCIIOptions* options, std::function<bool()> quiet);
    // The quote character is asked for while strings or captions are quoted.
    void UpdateQuoteEnabled();

    QGroupBox* gbTXTOptions = nullptr;
    QCheckBox* chTXTAutoCalcColWidth = nullptr;
    QSpinBox* edTXTSpacing = nullptr;
    QGroupBox* gbCSVOptions = nullptr;
    QComboBox* cbCSVComma = nullptr;
    QLabel* laCSVQuote = nullptr;
    QComboBox* cbCSVQuote = nullptr;
    QCheckBox* chCSVQuoteStrings = nullptr;
    QCheckBox* chCSVQuoteCaptions = nullptr;
};

} // namespace harlock
