/*
 * Shows the text and CSV options of an export in two group boxes, of which ShowFormat leaves one
 * visible. LoadFrom fills the controls from a TASCIIOptions; the values go back either together
 * through StoreInto or one at a time through the handlers that Bind connects. Both ways back
 * convert the typed delimiter with CommaFromText and the typed quote with CharFromDisplay, so the
 * same text gives the same character on either path. The quiet test given to Bind is what lets a
 * caller fill the controls without the handlers writing into the options.
 */
#include "dataio/export/ExportASCIIPage.h"

#include "dataio/export/ExportEngine.h"
#include "exportkit/Halvane4Common.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace harlock {

// The two words are compared before the general conversion and without trimming: "tab" gives
// character 9, while " TAB" goes on to CharFromDisplay like other text.
QChar CommaFromText(const QString& text)
{
    if (text.compare(QStringLiteral("TAB"), Qt::CaseInsensitive) == 0)
        return QChar(9);
    if (text.compare(QStringLiteral("SPACE"), Qt::CaseInsensitive) == 0)
        return QLatin1Char(' ');
    return CharFromDisplay(text);
}

TExportASCIIPage::TExportASCIIPage(QWidget* parent) : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    gbTXTOptions = Named(this, "gbTXTOptions", new QGroupBox(QStringLiteral(" TXT options ")));
    auto* txt = new QFormLayout(gbTXTOptions);
    chTXTAutoCalcColWidth =
        Named(gbTXTOptions, "chTXTAutoCalcColWidth", new QCheckBox(QStringLiteral("Calculate column width")));
    chTXTAutoCalcColWidth->setChecked(true);
    edTXTSpacing = Named(gbTXTOptions, "edTXTSpacing", new QSpinBox);
    // The spin box clamps what it is given: an option of 200 is shown as 127, and StoreInto would
    // then write 127.
    edTXTSpacing->setRange(0, 127);
    edTXTSpacing->setAlignment(Qt::AlignRight);
    txt->addRow(chTXTAutoCalcColWidth);
    txt->addRow(QStringLiteral("Spacing"), edTXTSpacing);

    gbCSVOptions = Named(this, "gbCSVOptions", new QGroupBox(QStringLiteral(" CSV options ")));
    auto* csv = new QFormLayout(gbCSVOptions);
    cbCSVComma = Named(gbCSVOptions, "cbCSVComma", new QComboBox);
    cbCSVComma->setEditable(true);
    cbCSVComma->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("TAB"), QStringLiteral("SPACE")});
    cbCSVComma->setEditText(QStringLiteral(","));
    laCSVQuote = Named(gbCSVOptions, "laCSVQuote", new QLabel(QStringLiteral("Quote")));
    cbCSVQuote = Named(gbCSVOptions, "cbCSVQuote", new QComboBox);
    cbCSVQuote->setEditable(true);
    cbCSVQuote->addItems({QStringLiteral("'"), QStringLiteral("\"")});
    cbCSVQuote->setEditText(QStringLiteral("\""));
    chCSVQuoteStrings = Named(gbCSVOptions, "chCSVQuoteStrings", new QCheckBox(QStringLiteral("Quote strings")));
    chCSVQuoteCaptions = Named(gbCSVOptions, "chCSVQuoteCaptions", new QCheckBox(QStringLiteral("Quote captions")));
    chCSVQuoteStrings->setChecked(true);
    chCSVQuoteCaptions->setChecked(true);
    csv->addRow(QStringLiteral("Comma"), cbCSVComma);
    csv->addRow(laCSVQuote, cbCSVQuote);
    csv->addRow(chCSVQuoteStrings);
    csv->addRow(chCSVQuoteCaptions);
    page->addWidget(gbTXTOptions);
    page->addWidget(gbCSVOptions);
    page->addStretch();
}

void TExportASCIIPage::ShowFormat(bool csv)
{
    gbTXTOptions->setVisible(!csv);
    gbCSVOptions->setVisible(csv);
}

// Blocks no signals, so once Bind has been called the caller keeps quiet() true around this call.
// The quote handlers then return before UpdateQuoteEnabled, which has to be called afterwards to
// bring the quote box in line.
void TExportASCIIPage::LoadFrom(const TASCIIOptions& options)
{
    chTXTAutoCalcColWidth->setChecked(options.TXTAutoCalcColWidth());
    edTXTSpacing->setValue(options.TXTSpacing());
    chCSVQuoteStrings->setChecked(options.CSVQuoteStrings());
    chCSVQuoteCaptions->setChecked(options.CSVQuoteCaptions());
    // A null character is shown as empty text, not as an invisible character in the box. A tab
    // appears as the character itself, not as the word "TAB".
    cbCSVComma->setEditText(options.CSVComma().isNull() ? QString() : QString(options.CSVComma()));
    cbCSVQuote->setEditText(options.CSVQuote().isNull() ? QString() : QString(options.CSVQuote()));
}

void TExportASCIIPage::StoreInto(TASCIIOptions& options) const
{
    options.SetTXTAutoCalcColWidth(chTXTAutoCalcColWidth->isChecked());
    options.SetTXTSpacing(edTXTSpacing->value());
    options.SetCSVQuoteStrings(chCSVQuoteStrings->isChecked());
    options.SetCSVQuoteCaptions(chCSVQuoteCaptions->isChecked());
    options.SetCSVComma(CommaFromText(cbCSVComma->currentText()));
    options.SetCSVQuote(CharFromDisplay(cbCSVQuote->currentText()));
}

// The handlers keep the bare options pointer, so the options must outlive the page or its
// connections. A second call adds a second set of handlers beside the first. An empty quiet
// function counts as not quiet.
void TExportASCIIPage::Bind(TASCIIOptions* options, std::function<bool()> quiet)
{
    // Each control writes its own value only: the others may not show the options yet.
    const auto live = [quiet] { return !quiet || !quiet(); };
    connect(chTXTAutoCalcColWidth, &QCheckBox::toggled, this, [live, options](bool v) {
        if (live())
            options->SetTXTAutoCalcColWidth(v);
    });
    connect(edTXTSpacing, &QSpinBox::valueChanged, this, [live, options](int v) {
        if (live())
            options->SetTXTSpacing(v);
    });
    connect(cbCSVComma, &QComboBox::editTextChanged, this, [live, options](const QString& v) {
        if (live())
            options->SetCSVComma(CommaFromText(v));
    });
    connect(cbCSVQuote, &QComboBox::editTextChanged, this, [live, options](const QString& v) {
        if (live())
            options->SetCSVQuote(CharFromDisplay(v));
    });
    connect(chCSVQuoteStrings, &QCheckBox::toggled, this, [this, live, options](bool v) {
        if (!live())
            return;
        options->SetCSVQuoteStrings(v);
        UpdateQuoteEnabled();
    });
    connect(chCSVQuoteCaptions, &QCheckBox::toggled, this, [this, live, options](bool v) {
        if (!live())
            return;
        options->SetCSVQuoteCaptions(v);
        UpdateQuoteEnabled();
    });
}

// One checked box is enough: the same quote character serves strings and captions.
void TExportASCIIPage::UpdateQuoteEnabled()
{
    const bool on = chCSVQuoteStrings->isChecked() || chCSVQuoteCaptions->isChecked();
    laCSVQuote->setEnabled(on);
    cbCSVQuote->setEnabled(on);
}

} // namespace harlock
