/*
 * Answers whether the clipboard holds text or blob data without inspecting it on each call. A
 * change signal or a setter here clears FValid, and the next HasText or HasBlobData call refreshes
 * both flags together. Text and BlobData bypass the flags and read the clipboard itself.
 */
#include "widgets/core/ClipboardCache.h"

#include "widgets/core/Controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace harlock {

TClipboardCache* TClipboardCache::Instance()
{
    static QPointer<TClipboardCache> instance;
    // The instance belongs to the application object and is deleted with it; the QPointer then
    // turns null instead of dangling.
    if (!instance) {
        CheckMainThread("TClipboardCache");
        instance = new TClipboardCache(QCoreApplication::instance());
    }
    return instance;
}

TClipboardCache::TClipboardCache(QObject* parent) : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { FValid = false; });
}

void TClipboardCache::refresh()
{
    ++FRefreshes;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    FHasText = mime && mime->hasText() && !mime->text().isEmpty();
    FHasBlob = mime && mime->hasFormat(QString::fromLatin1(kBlobDataMimeType));
    FValid = true;
}

bool TClipboardCache::HasText()
{
    if (!FValid)
        refresh();
    return FHasText;
}

bool TClipboardCache::HasBlobData()
{
    if (!FValid)
        refresh();
    return FHasBlob;
}

QString TClipboardCache::Text() const
{
    return QGuiApplication::clipboard()->text();
}

void TClipboardCache::SetText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    // Cleared here as well, so the next query is right even if dataChanged arrives later.
    FValid = false;
}

QByteArray TClipboardCache::BlobData() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime ? mime->data(QString::fromLatin1(kBlobDataMimeType)) : QByteArray();
}

void TClipboardCache::SetBlobData(const QByteArray& data, const QString& text)
{
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kBlobDataMimeType), data);
    if (!text.isEmpty())
        mime->setText(text);
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    FValid = false;
}

} // namespace harlock
