/*
 * Lays out the compression controls for a wizard page and switches the dependent ones on and off
 * together. BuildCompressionBox must run first, as the pointers are null until then. The check is
 * not connected to EnableCompressionControls here; the wizard that uses the box calls it.
 */
#include "reports/ScriptCompressionBox.h"

#include "services/ServiceWizardF.h"
#include "shell/wizards/WizardF.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include <initializer_list>

namespace harlock {

void TScriptCompressionBox::BuildCompressionBox(QWidget* parent)
{
    gbCompressionOptions = Named("gbCompressionOptions",
                                 new QGroupBox(QStringLiteral(" Compression options "), parent));
    auto* compression = new QGridLayout(gbCompressionOptions);
    chCompressScript = NewNamedCheck(gbCompressionOptions, "chCompressScript", "Compress &file");
    laCompression = NewWizardLabel(gbCompressionOptions, "laCompression", "&Compression");
    cbCompression = Named("cbCompression", new QComboBox(gbCompressionOptions));
    cbCompression->addItems({QStringLiteral("None"), QStringLiteral("Fastest"), QStringLiteral("Default"),
                             QStringLiteral("Best")});
    // The buddy makes the label's Alt+C shortcut move the focus to the list.
    laCompression->setBuddy(cbCompression);
    laSplitFile = NewWizardLabel(gbCompressionOptions, "laSplitFile", "Split file every");
    edSplitFile = Named("edSplitFile", new QSpinBox(gbCompressionOptions));
    // The range is set before the value: a new spin box ends at 99 and would cut 100 down to that.
    edSplitFile->setRange(1, 4000);
    edSplitFile->setValue(100);
    laMb = NewWizardLabel(gbCompressionOptions, "laMb", "Mb");
    compression->addWidget(chCompressScript, 0, 0, 1, 4);
    compression->addWidget(laCompression, 1, 0);
    compression->addWidget(cbCompression, 1, 1);
    compression->addWidget(laSplitFile, 2, 0);
    compression->addWidget(edSplitFile, 2, 1);
    compression->addWidget(laMb, 2, 2);
    // The empty fourth column takes the spare width, keeping the controls at the left.
    compression->setColumnStretch(3, 1);
}

void TScriptCompressionBox::EnableCompressionControls(bool on)
{
    // The check itself is left out, otherwise it could not be ticked again once switched off.
    for (QWidget* w : std::initializer_list<QWidget*>{laCompression, cbCompression, laSplitFile, edSplitFile, laMb})
        w->setEnabled(on);
}

} // namespace harlock
