// Gallery pages of the value editors: the plain-text pane with a description, modified and
// read-only, and with its context menu open.
#include "tests/gallery/Gallery.h"

#include "dataview/editors/BlobFm.h"
#include "dataview/editors/MemoEditFm.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "widgets/bars/BarManager.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace harlock;

namespace {

const char* const descriptionText = "Orders of the shop, one row per order.\n"
                                    "\n"
                                    "CREATED is set by the BI_ORDERS trigger; CUSTOMER_ID refers to CUSTOMER.\n"
                                    "Rows older than two years move to ORDERS_ARCHIVE every night.\n"
                                    "Umlaute und \u00c4nderungen: \u00e4\u00f6\u00fc \u00df, \u65e5\u672c\u8a9e.";

TMemoEditFrame* memoPage(bool readOnly)
{
    auto* frame = new TMemoEditFrame;
    frame->resize(560, 260);
    frame->BeginUpdate();
    frame->SetText(QString::fromUtf8(descriptionText));
    frame->SetModified(false);
    frame->EndUpdate();
    frame->Memo()->SetCaretPos(QPoint(8, 2));
    if (readOnly)
        frame->SetReadOnly(true);
    else
        frame->SetModified(true);
    return frame;
}

HARLOCK_GALLERY_PAGE("MemoEditFrame", "modified", [] { return memoPage(false); });
HARLOCK_GALLERY_PAGE("MemoEditFrame", "read-only", [] { return memoPage(true); });
HARLOCK_GALLERY_PAGE(
    "MemoEditFrame", "context-menu",
    [] {
        TMemoEditFrame* frame = memoPage(false);
        auto* manager = new TBarManager(frame);
        frame->SetMenuManager(manager);
        return frame;
    },
    [](QWidget* window) {
        auto* frame = static_cast<TMemoEditFrame*>(window);
        frame->Memo()->SelectRange(0, 6);
        if (QMenu* menu = frame->PopupMenu()->Build())
            menu->popup(frame->mapToGlobal(QPoint(120, 40)));
    });

// The BLOB frame on one record of a memory table, with its three bars docked above it.
QByteArray samplePicture()
{
    QImage image(220, 140, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 220, 140);
    gradient.setColorAt(0, QColor(0x2a, 0x5d, 0x9f));
    gradient.setColorAt(1, QColor(0xe8, 0xf0, 0xfa));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("PNG in a BLOB"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QWidget* blobPage(int page, const char* column)
{
    auto* host = new QWidget;
    host->resize(900, 420);
    auto* data = new TdxMemData(host);
    data->AddField(QStringLiteral("NOTES"), ftBlob);
    data->AddField(QStringLiteral("PICTURE"), ftBlob);
    data->AddField(QStringLiteral("LETTER"), ftBlob);
    data->AddField(QStringLiteral("PAGE"), ftBlob);
    data->AddField(QStringLiteral("CONFIG"), ftBlob);
    data->Open();
    data->AppendRecord({QVariant(),
                        QStringLiteral("Dear customer,\n\nyour order 4711 left our store today.\n"
                                       "Gr\u00fc\u00dfe aus K\u00f6ln \u2014 \u20ac 12,50")
                            .toUtf8(),
                        samplePicture(),
                        QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 "
                                   "{\\b Invoice} 4711\\par\\ql {\\i due} in 14 days\\par}"),
                        QByteArray("<html><body><h2>Order 4711</h2><p>Shipped <b>today</b>.</p>"
                                   "<ul><li>2 chairs</li><li>1 table</li></ul></body></html>"),
                        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><config version=\"2\">"
                                   "<server host=\"db.local\" port=\"3050\" /><user>SYSDBA</user>"
                                   "<note>a &amp; b</note></config>")});
    data->First();
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* manager = new TBarManager(host, QStringLiteral("BarManager"));
    auto* dock = new TBarDockControl(manager, host, QStringLiteral("dcBlob"), dsTop);
    layout->addWidget(dock);
    auto* frame = new TBlobFrame(host);
    layout->addWidget(frame, 1);
    frame->SetMenuManager(manager);
    const int category = manager->AddCategory(QStringLiteral("Blob View"));
    TBar* view = manager->AddBar(QStringLiteral("BlobView"), QStringLiteral("Blob View"), dock, 0, 0);
    TBar* text = manager->AddBar(QStringLiteral("TextEdit"), QStringLiteral("Text Edit"), dock, 0, 1);
    TBar* rich = manager->AddBar(QStringLiteral("RichEdit"), QStringLiteral("Rich Edit"), dock, 0, 2);
    frame->AddViewBarItems(view, category);
    frame->AddTextBarItems(text, category);
    frame->AddRichBarItems(rich, category);
    frame->SetActivePage(page);
    frame->SetDataSource(data, QString::fromLatin1(column), false, false);
    if (page == TBlobFrame::tsText)
        frame->SetCharset(TBlobFrame::csUtf8);
    return host;
}

void showBars(QWidget* host)
{
    if (auto* frame = host->findChild<TBlobFrame*>()) {
        frame->ActionListUpdate();
        frame->pcBlob()->currentChanged(frame->ActivePage());
        if (frame->TextBar())
            frame->TextBar()->SetBarVisible(frame->ActivePage() == TBlobFrame::tsText);
        if (frame->RichBar())
            frame->RichBar()->SetBarVisible(frame->ActivePage() == TBlobFrame::tsRich);
    }
}

HARLOCK_GALLERY_PAGE("BlobFrame", "hexadecimal", [] { return blobPage(TBlobFrame::tsHex, "NOTES"); }, showBars);
HARLOCK_GALLERY_PAGE("BlobFrame", "text-utf8", [] { return blobPage(TBlobFrame::tsText, "NOTES"); }, showBars);
HARLOCK_GALLERY_PAGE("BlobFrame", "rich-text", [] { return blobPage(TBlobFrame::tsRich, "LETTER"); }, showBars);
HARLOCK_GALLERY_PAGE("BlobFrame", "image-png", [] { return blobPage(TBlobFrame::tsImage, "PICTURE"); }, showBars);
HARLOCK_GALLERY_PAGE("BlobFrame", "html", [] { return blobPage(TBlobFrame::tsHTML, "PAGE"); }, showBars);
HARLOCK_GALLERY_PAGE("BlobFrame", "xml-tree", [] { return blobPage(TBlobFrame::tsXml, "CONFIG"); }, showBars);

} // namespace
