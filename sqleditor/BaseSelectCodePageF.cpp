/*
 * Lets the user choose the character set a script is decoded with and shows the start of the
 * script in it. The choice lives in the radio buttons and the list, and SelectedCharset reads it
 * back from there; a change of either ends in UpdatePreview, which enables OK only after a
 * successful decode. SetDatabaseCharset goes back to the Windows default, so it belongs before
 * SetStream, whose detection preselects a choice. The stream is held as a plain pointer and must
 * stay alive while the form can still refresh its preview.
 */
#include "sqleditor/BaseSelectCodePageF.h"

#include "foundation/charsets/EncoderStream.h"
#include "foundation/locale/LanguageSource.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/dnTitlePanel.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"

#include <QHBoxLayout>
#include <QIODevice>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

TfmBaseSelectCodePage::TfmBaseSelectCodePage(QWidget* parent) : TTolvBaseForm(parent)
{
    setObjectName(QStringLiteral("fmBaseSelectCodePage"));
    setWindowTitle(QStringLiteral("Script Conversion"));
    resize(560, 460);
    auto* layout = new QVBoxLayout(this);
    tpTitle = new TTitlePanel(this, QStringLiteral("tpTitle"));
    tpTitle->SetTitle(QStringLiteral("Select encoding for script conversion"));
    layout->addWidget(tpTitle);
    auto* choice = new QHBoxLayout;
    auto* radios = new QVBoxLayout;
    rbWindows = Named("rbWindows", new QRadioButton(QStringLiteral("Windows default"), this));
    rbDatabase = Named("rbDatabase", new QRadioButton(QStringLiteral("Database default"), this));
    rbOther = Named("rbOther", new QRadioButton(QStringLiteral("Other encoding"), this));
    for (QRadioButton* radio : {rbWindows, rbDatabase, rbOther}) {
        radios->addWidget(radio);
        // One click toggles two buttons. Reacting to the one that goes on runs RadioChanged once,
        // when the other is already off.
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioChanged();
        });
    }
    radios->addStretch();
    choice->addLayout(radios);
    lbEncodings = Named("lbEncodings", new QListWidget(this));
    lbEncodings->setMaximumHeight(120);
    choice->addWidget(lbEncodings, 1);
    layout->addLayout(choice);
    tpPreview = new TTitlePanel(this, QStringLiteral("tpPreview"));
    tpPreview->SetTitle(QStringLiteral("Preview"));
    layout->addWidget(tpPreview);
    frPreview = Named("frPreview", new TBaseEditFrame(this));
    layout->addWidget(frPreview, 1);
    const TDialogButtons buttons = AddDialogButtonRow(this, layout, true);
    buOK = buttons.OK;
    buCancel = buttons.Cancel;
    buHelp = buttons.Help;
    connect(buOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbEncodings, &QListWidget::currentRowChanged, this, [this] { UpdatePreview(); });
    // Without a help context there is no Help button.
    buHelp->hide();
    AfterConstruction();
}

TfmBaseSelectCodePage::~TfmBaseSelectCodePage() = default;

void TfmBaseSelectCodePage::AfterConstruction()
{
    if (IsConstructed())
        return;
    TTolvBaseForm::AfterConstruction();
    frPreview->AfterConstruction();
    frPreview->SetReadOnly(true);
    FillEncodingList();
    if (lbEncodings->currentRow() < 0 && lbEncodings->count() > 0)
        lbEncodings->setCurrentRow(0);
    SetDatabaseCharset(nullptr);
    SetupLocalizer();
}

void TfmBaseSelectCodePage::FillEncodingList()
{
    lbEncodings->addItem(QStringLiteral("Unicode (UCS-2)"));
    // Captions already listed are skipped, so a caption stands for one row and Preselect can take
    // the first match.
    for (const TCharsetCaptionItem& item : FillCharsetCaptionList(true))
        if (lbEncodings->findItems(item.Caption, Qt::MatchExactly).isEmpty())
            lbEncodings->addItem(item.Caption);
}

void TfmBaseSelectCodePage::SetDatabaseCharset(QObject* database)
{
    FDatabase = database;
    rbDatabase->setEnabled(database != nullptr);
    rbWindows->setChecked(true);
    // setChecked signals only a change of state; with the button already on, this call is what
    // refreshes list and preview.
    RadioChanged();
}

void TfmBaseSelectCodePage::SetStream(QIODevice* stream)
{
    FStream = stream;
    TCharsetType detected = ctUndefined;
    if (stream) {
        // Detection reads from the start, then the caller's position is put back.
        const qint64 at = stream->pos();
        stream->seek(0);
        DetectStreamCharset(stream, detected);
        stream->seek(at);
    }
    FDetected = detected;
    Preselect(detected);
}

TCharsetType TfmBaseSelectCodePage::SelectedCharset() const
{
    if (rbWindows->isChecked())
        return GetSystemCharsetType();
    if (rbDatabase->isChecked())
        return GetDatabaseCharset(FDatabase);
    if (rbOther->isChecked() && lbEncodings->currentItem())
        return CharsetTypeFromCaption(lbEncodings->currentItem()->text());
    return ctUndefined;
}

void TfmBaseSelectCodePage::Preselect(TCharsetType charset)
{
    if (charset == GetSystemCharsetType()) {
        // Without a database the base GetDatabaseCharset gives ctUndefined, which would equal an
        // undetected charset; the second test sends that case to the list instead of the disabled
        // database button.
        rbWindows->setChecked(true);
    } else if (charset != GetDatabaseCharset(FDatabase) || !FDatabase) {
        const QList<QListWidgetItem*> items = lbEncodings->findItems(GetCharsetTypeCaption(charset), Qt::MatchFixedString);
        FRememberedRow = items.isEmpty() ? -1 : lbEncodings->row(items.front());
        // With "Other encoding" already on, the setChecked below toggles nothing, so the row is
        // set here. Otherwise RadioChanged applies FRememberedRow. A caption not in the list gives
        // -1, which means no selection.
        if (rbOther->isChecked())
            lbEncodings->setCurrentRow(FRememberedRow);
        rbOther->setChecked(true);
    } else {
        rbDatabase->setChecked(true);
    }
    RadioChanged();
}

void TfmBaseSelectCodePage::RadioChanged()
{
    // FWasOther holds the state of the previous call, so the row is saved or restored only on a
    // real switch to or from the list.
    const bool other = rbOther->isChecked();
    lbEncodings->setEnabled(other);
    if (FWasOther && !other) {
        // The list selection waits for the return to "Other encoding".
        FRememberedRow = lbEncodings->currentRow();
        // Must follow the saving of the row, since it clears the selection.
        lbEncodings->setCurrentRow(-1);
    } else if (!FWasOther && other) {
        lbEncodings->setCurrentRow(FRememberedRow);
    }
    FWasOther = other;
    UpdatePreview();
}

void TfmBaseSelectCodePage::UpdatePreview()
{
    const TCharsetType charset = SelectedCharset();
    FPreviewOk = false;
    QString text;
    if (!FStream || charset == ctUndefined) {
        text = QStringLiteral("-- ") +
               LocalizeString(QStringLiteral("sEncNotAvailable"), QStringLiteral("Encoding is not available")) +
               QStringLiteral(" --");
    } else {
        const qint64 at = FStream->pos();
        FStream->seek(0);
        QByteArray head = FStream->read(PreviewSize);
        FStream->seek(at);
        try {
            int tail = 0;
            text = DecodeTextEx(head, charset, true, tail);
            // Reached only if decoding did not throw; after an exception OK stays disabled and the
            // message takes the place of the text.
            FPreviewOk = true;
        } catch (const std::exception& e) {
            text = QStringLiteral("-- ") + QString::fromUtf8(e.what());
        }
    }
    frPreview->SetReadOnly(false);
    frPreview->SetText(text);
    frPreview->SetReadOnly(true);
    buOK->setEnabled(FPreviewOk);
}

} // namespace harlock
