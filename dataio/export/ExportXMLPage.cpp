/*
 * Builds the form for the XML export options and carries values between its controls and a
 * TXMLOptions. StoreInto copies all four values in one go, while Bind connects the controls so
 * that each change is written as it happens. Both turn the row of the type combo into a document
 * type through TypeOfIndex.
 */
#include "dataio/export/ExportXMLPage.h"

#include "exportkit/Halvane4XML.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The combo row is compared with the numeric value of xtAccess, so the Access row has to stay at
// that position. Any other index, including -1 for no selection, gives xtDatapacket2.
THalvaneXMLType TypeOfIndex(int index)
{
    return index == THalvaneXMLEnums::xtAccess ? THalvaneXMLEnums::xtAccess : THalvaneXMLEnums::xtDatapacket2;
}

} // namespace

TExportXMLPage::TExportXMLPage(QWidget* parent) : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    auto* gbXML = Named(this, "gbXMLOptions", new QGroupBox(QStringLiteral(" XML options ")));
    auto* xml = new QFormLayout(gbXML);
    edXMLEncoding = Named(gbXML, "edXMLEncoding", new QComboBox);
    edXMLEncoding->setEditable(true);
    edXMLEncoding->addItem(QStringLiteral("iso-8859-1"));
    for (int cp = 1250; cp <= 1258; ++cp)
        edXMLEncoding->addItem(QStringLiteral("windows-%1").arg(cp));
    cbXMLType = Named(gbXML, "cbXMLType", new QComboBox);
    cbXMLType->addItems({QStringLiteral("Datapacket 2.0"), QStringLiteral("Access")});
    chXMLStandalone = Named(gbXML, "chXMLStandalone", new QCheckBox(QStringLiteral("Standalone")));
    chXMLExportXSDSchema = Named(gbXML, "chXMLExportXSDSchema", new QCheckBox(QStringLiteral("Export XSD Schema")));
    // Starts disabled to match row 0, Datapacket; only the handler connected in Bind enables it.
    chXMLExportXSDSchema->setEnabled(false);
    xml->addRow(QStringLiteral("Encoding"), edXMLEncoding);
    xml->addRow(QStringLiteral("XML type"), cbXMLType);
    xml->addRow(chXMLStandalone);
    xml->addRow(chXMLExportXSDSchema);
    page->addWidget(gbXML);
    page->addStretch();
}

void TExportXMLPage::LoadFrom(const TXMLOptions& options)
{
    edXMLEncoding->setEditText(options.Encoding);
    chXMLStandalone->setChecked(options.StandAlone);
}

void TExportXMLPage::StoreInto(TXMLOptions& options) const
{
    options.Encoding = edXMLEncoding->currentText();
    options.DocumentType = TypeOfIndex(cbXMLType->currentIndex());
    options.StandAlone = chXMLStandalone->isChecked();
    options.ExportXSDSchema = chXMLExportXSDSchema->isChecked();
}

// The handlers keep the bare options pointer, so the options must outlive these connections. An
// empty quiet function counts as not quiet.
void TExportXMLPage::Bind(TXMLOptions* options, std::function<bool()> quiet)
{
    // Each control writes its own value only: the others may not show the options yet.
    const auto live = [quiet] { return !quiet || !quiet(); };
    connect(edXMLEncoding, &QComboBox::editTextChanged, this, [live, options](const QString& v) {
        if (live())
            options->Encoding = v;
    });
    connect(cbXMLType, &QComboBox::currentIndexChanged, this, [this, live, options](int index) {
        if (live())
            options->DocumentType = TypeOfIndex(index);
        // Runs outside the live() test, so the box follows the type even during a quiet refill:
        // row 1 enables it, 0 and -1 disable it.
        chXMLExportXSDSchema->setEnabled(index > 0);
    });
    connect(chXMLStandalone, &QCheckBox::toggled, this, [live, options](bool v) {
        if (live())
            options->StandAlone = v;
    });
    connect(chXMLExportXSDSchema, &QCheckBox::toggled, this, [live, options](bool v) {
        if (live())
            options->ExportXSDSchema = v;
    });
}

} // namespace harlock
