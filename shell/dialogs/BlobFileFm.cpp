/*
 * Lets the user choose how BLOB fields are extracted and keeps the dependent controls in step. The
 * radio buttons hold the mode, and the getters read the widgets directly, so there is no second
 * copy of the choices. A radio toggle runs UpdateBlobControls, which enables or disables the file
 * name and compression box, and the state of that box then decides whether a compression level can
 * be picked. PlaceNote puts the footnote back under the group box after a resize or a change of
 * file mode.
 */
#include "shell/dialogs/BlobFileFm.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace harlock {

TBlobFileFrame::TBlobFileFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("BlobFileFrame"));
    gbBlob = Named("gbBlob", new QGroupBox(QStringLiteral(" BLOB options "), this));
    // The slot calls the virtual UpdateBlobControls, so once construction is over a toggle reaches
    // a subclass's override.
    auto radio = [this](const char* name, const QString& caption, int top) {
        auto* button = Named(name, new QRadioButton(caption, gbBlob));
        button->setGeometry(12, top, 380, 20);
        connect(button, &QRadioButton::toggled, this, [this](bool) { UpdateBlobControls(); });
        return button;
    };
    rbBlobNone = radio("rbBlobNone", QStringLiteral("&Don't extract BLOB fields"), 20);
    rbBlobStrings = radio("rbBlobStrings", QStringLiteral("&Extract BLOB fields as strings *"), 42);
    rbBlobFile = radio("rbBlobFile", QStringLiteral("Extract &BLOB fields into file"), 64);
    laBlobFileName = Named("laBlobFileName", new QLabel(QStringLiteral("File &name"), gbBlob));
    laBlobFileName->setGeometry(30, 90, 80, 20);
    edBlobFileName = new TcxFilenameEdit(gbBlob, QStringLiteral("edBlobFileName"));
    edBlobFileName->SetKind(dkSave);
    edBlobFileName->SetDefaultExt(QStringLiteral("blo"));
    edBlobFileName->SetFilter(QStringLiteral("BLOB data files (*.blo)|*.blo|All files (*.*)|*.*"));
    edBlobFileName->SetOptions(edBlobFileName->Options() | ofOverwritePrompt);
    edBlobFileName->SetTitle(QStringLiteral("Browse"));
    edBlobFileName->setGeometry(112, 88, 270, 22);
    laBlobFileName->setBuddy(edBlobFileName);
    chCompressBlob =
        Named("chCompressBlob", new QCheckBox(QStringLiteral("Compress &file"), gbBlob));
    chCompressBlob->setGeometry(30, 116, 160, 20);
    connect(chCompressBlob, &QCheckBox::toggled, this,
            [this](bool) { UpdateCompressionControls(); });
    laCompression = Named("laCompression", new QLabel(QStringLiteral("&Compression"), gbBlob));
    laCompression->setGeometry(30, 142, 80, 20);
    cbCompression = Named("cbCompression", new QComboBox(gbBlob));
    cbCompression->addItems({QStringLiteral("None"), QStringLiteral("Fastest"),
                             QStringLiteral("Default"), QStringLiteral("Best")});
    cbCompression->setGeometry(112, 140, 120, 22);
    laCompression->setBuddy(cbCompression);
    // bottom() is the last pixel row inside the control, hence the + 1: 161 + 1 + 10 gives a box
    // 172 high.
    gbBlob->setGeometry(0, 0, 400, cbCompression->geometry().bottom() + 1 + 10);
    laBlobAsString = Named(
        "laBlobAsString",
        new QLabel(QStringLiteral(
                       "* You can use this mode if your BLOB fields contain text data only, and "
                       "the length of SQL does not exceed 64KB."),
                   this));
    laBlobAsString->setWordWrap(true);

    // Checking a button fires toggled, which touches the file and compression controls, so this
    // has to come after all of them exist.
    rbBlobNone->setChecked(true);
    cbCompression->setCurrentIndex(0);
    UpdateBlobControls();
    PlaceNote();
}

void TBlobFileFrame::resizeEvent(QResizeEvent* event)
{
    TLocalizedFrame::resizeEvent(event);
    gbBlob->resize(width(), gbBlob->height());
    PlaceNote();
}

void TBlobFileFrame::PlaceNote()
{
    const int width = std::max(gbBlob->width(), 200);
    laBlobAsString->setGeometry(0, gbBlob->geometry().bottom() + 1 + 4, width,
                                laBlobAsString->heightForWidth(width));
    setMinimumHeight(laBlobAsString->geometry().bottom() + 1);
}

bool TBlobFileFrame::ExtractBlobs() const
{
    return !rbBlobNone->isChecked();
}

void TBlobFileFrame::SetExtractBlobs(bool value)
{
    // In file mode even false has no effect. To switch extraction off from there, call
    // SetBlobsToFile(false) first, which falls back to strings, and then SetExtractBlobs(false).
    if (rbBlobFile->isChecked())
        return;
    (value ? rbBlobStrings : rbBlobNone)->setChecked(true);
}

bool TBlobFileFrame::BlobsToFile() const
{
    return rbBlobFile->isChecked();
}

void TBlobFileFrame::SetBlobsToFile(bool value)
{
    // A button of an exclusive group can't simply be unchecked, so leaving file mode means
    // checking another one. Coming from file mode ExtractBlobs() is true and strings are chosen;
    // none stays none.
    if (value)
        rbBlobFile->setChecked(true);
    else
        (ExtractBlobs() ? rbBlobStrings : rbBlobNone)->setChecked(true);
}

bool TBlobFileFrame::CompressBlobFile() const
{
    return chCompressBlob->isChecked();
}

void TBlobFileFrame::SetCompressBlobFile(bool value)
{
    // A tick lasts only while the file options are enabled, because the toggled slot clears it on
    // a disabled box. Choose file mode before passing true.
    chCompressBlob->setChecked(value);
}

QString TBlobFileFrame::BlobFileName() const
{
    return edBlobFileName->FileName();
}

void TBlobFileFrame::SetBlobFileName(const QString& value)
{
    edBlobFileName->SetFileName(value);
}

int TBlobFileFrame::CompressionLevel() const
{
    // The level is kept while compression is off, so read it together with CompressBlobFile().
    return cbCompression->currentIndex();
}

void TBlobFileFrame::SetCompressionLevel(int value)
{
    cbCompression->setCurrentIndex(value);
}

QString TBlobFileFrame::StringsCaption() const
{
    return rbBlobStrings->text();
}

void TBlobFileFrame::SetStringsCaption(const QString& value)
{
    rbBlobStrings->setText(value);
}

void TBlobFileFrame::SetFileModeAllowed(bool value)
{
    if (value == FFileModeAllowed)
        return;
    FFileModeAllowed = value;
    rbBlobFile->setEnabled(value);
    // The controls from rbBlobFile down are not hidden one by one; the shorter box, 64 high
    // instead of 172, clips them. The chosen mode is not changed here.
    gbBlob->resize(gbBlob->width(),
                   value ? cbCompression->geometry().bottom() + 1 + 10 : rbBlobFile->y());
    PlaceNote();
}

void TBlobFileFrame::UpdateBlobControls()
{
    EnableFileOptions(rbBlobFile->isChecked());
}

void TBlobFileFrame::EnableFileOptions(bool enabled)
{
    edBlobFileName->setEnabled(enabled);
    laBlobFileName->setEnabled(enabled);
    chCompressBlob->setEnabled(enabled);
    UpdateCompressionControls();
}

void TBlobFileFrame::UpdateCompressionControls()
{
    // Clearing the tick fires toggled and runs this method again; the nested call finds the box
    // already clear, so it ends there.
    if (!chCompressBlob->isEnabled())
        chCompressBlob->setChecked(false);
    const bool compress = chCompressBlob->isChecked();
    laCompression->setEnabled(compress);
    cbCompression->setEnabled(compress);
}

QString TBlobFileFrame::BlobsNotExtractedText(const QStringList& names)
{
    // A translation has to keep the %s, where the names go: A and B end the text with "extracted:
    // A, B."
    return LocalizeMessage(
               QStringLiteral("sBlobsNotExported"),
               QStringLiteral(
                   "Extracting BLOB fields is disabled. Note that the values of the following "
                   "selected BLOB fields will not be extracted: %s."))
        .replace(QStringLiteral("%s"), names.join(QStringLiteral(", ")));
}

void TBlobFileFrame::WarnBlobsNotExtracted(const QStringList& names)
{
    if (names.isEmpty())
        return;
    ShowMessageDialog(BlobsNotExtractedText(names), mtWarning, MsgButton(mbOK));
}

} // namespace harlock
