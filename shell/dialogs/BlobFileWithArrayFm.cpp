/*
 * Adds an array check box to the BLOB options and widens the rule for the file controls: they are
 * enabled when either BLOBs or arrays go to the file. The box itself can be changed only in file
 * mode.
 */
#include "shell/dialogs/BlobFileWithArrayFm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace harlock {

TBlobFileWithArrayFrame::TBlobFileWithArrayFrame(QWidget* parent) : TBlobFileFrame(parent)
{
    setObjectName(QStringLiteral("BlobFileWithArrayFrame"));
    gbBlob->setTitle(QStringLiteral(" BLOB and arrays options "));
    cbExtractArrayTypes =
        new QCheckBox(QStringLiteral("Extract array type fields into file"), gbBlob);
    cbExtractArrayTypes->setObjectName(QStringLiteral("cbExtractArrayTypes"));
    cbExtractArrayTypes->setGeometry(chCompressBlob->geometry().right() + 12, chCompressBlob->y(),
                                     220, 20);
    connect(cbExtractArrayTypes, &QCheckBox::toggled, this, [this](bool) {
        // The same rules, leaving the array box's own enabling alone.
        EnableFileOptions(rbBlobFile->isChecked() || cbExtractArrayTypes->isChecked());
    });
    // The base constructor could only run its own UpdateBlobControls, so the rules are applied
    // again now that the array box exists.
    UpdateBlobControls();
}

bool TBlobFileWithArrayFrame::ExtractArrays() const
{
    return cbExtractArrayTypes->isChecked();
}

void TBlobFileWithArrayFrame::SetExtractArrays(bool value)
{
    cbExtractArrayTypes->setChecked(value);
}

void TBlobFileWithArrayFrame::UpdateBlobControls()
{
    if (!cbExtractArrayTypes)
        return TBlobFileFrame::UpdateBlobControls();
    const bool fileMode = rbBlobFile->isChecked();
    cbExtractArrayTypes->setEnabled(fileMode);
    // Disabling the array box doesn't clear it, so a ticked one keeps the file name enabled after
    // file mode is left.
    EnableFileOptions(fileMode || cbExtractArrayTypes->isChecked());
}

} // namespace harlock
