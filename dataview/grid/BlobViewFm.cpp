/*
 * Shows one field's bytes on three pages at once: as editable text, as hex and as a decoded
 * picture. ShowField flushes the previous field through SaveChanges, then refills the views with
 * FLoading set so that the refill is not taken for typing. SaveChanges finds the field again by
 * name and writes into the record that is current at that moment, so it has to run before the
 * dataset moves.
 */
#include "dataview/grid/BlobViewFm.h"

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "widgets/hexedit/HexEditor.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

TBlobViewFrame::TBlobViewFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BlobViewFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPages = new QTabWidget(this);
    FText = new QPlainTextEdit;
    FText->setObjectName(QStringLiteral("BlobText"));
    FHex = new THexEditor;
    FHex->setObjectName(QStringLiteral("BlobHex"));
    FHex->SetReadOnlyView(true);
    FImage = new QLabel;
    FImage->setObjectName(QStringLiteral("BlobImage"));
    FImage->setAlignment(Qt::AlignCenter);
    auto* imageScroll = new QScrollArea;
    imageScroll->setWidget(FImage);
    imageScroll->setWidgetResizable(true);
    FPages->addTab(FText, tr("Text"));
    FPages->addTab(FHex, tr("Hex"));
    FPages->addTab(imageScroll, tr("Image"));
    layout->addWidget(FPages);
    connect(FText, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading)
            FModified = true;
    });
}

void TBlobViewFrame::ShowField(TDataSet* dataSet, const QString& fieldName, bool newField,
                               bool readOnly)
{
    // Must precede the two assignments below, or pending text would go into the new field.
    SaveChanges();
    FDataSet = dataSet;
    FFieldName = fieldName;
    TField* f = dataSet ? dataSet->FindField(fieldName) : nullptr;
    const QByteArray bytes = f && !f->IsNull() ? f->AsBytes() : QByteArray();
    FLoading = true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A zero byte is valid UTF-8 and needs its own test: 41 00 decodes without error yet counts as
    // binary. A null or empty field counts as text.
    const bool isText = !utf8.hasError() && !bytes.contains('\0');
    FText->setPlainText(isText ? text : QString());
    FText->setReadOnly(readOnly || !isText || !f || f->ReadOnly());
    FHex->SetData(bytes);
    QImage image;
    const bool isImage = !bytes.isEmpty() && image.loadFromData(bytes);
    FImage->setPixmap(isImage ? QPixmap::fromImage(image) : QPixmap());
    FLoading = false;
    FModified = false;
    // The picture test comes first because a textual image format such as XPM would also pass as
    // text.
    if (newField)
        FPages->setCurrentIndex(isImage ? bpImage : isText ? bpText : bpHex);
}

void TBlobViewFrame::SaveChanges()
{
    if (!FModified)
        return;
    // Cleared before the checks below, so text whose field is gone is dropped, not retried.
    FModified = false;
    TField* f = FDataSet ? FDataSet->FindField(FFieldName) : nullptr;
    if (!f || !FDataSet->Active())
        return;
    if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert)
        FDataSet->Edit();
    f->SetAsBytes(FText->toPlainText().toUtf8());
}

} // namespace harlock
