#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace harlock {

// The program's BLOB clipboard format.
constexpr const char* kBlobDataMimeType = "application/x-tolv-blobdata";

// Whether the clipboard holds text or BlobData, answered from a cache refreshed when the
// clipboard changes: action updates ask on every idle period, and a foreign owner on X11
// answers slowly.
class TClipboardCache : public QObject {
    Q_OBJECT
public:
    static TClipboardCache* Instance();
    bool HasText();
    bool HasBlobData();
    // Clipboard reads and how many times the cache asked the clipboard (tests, diagnostics).
    int Refreshes() const { return FRefreshes; }

    QString Text() const;
    void SetText(const QString& text);
    QByteArray BlobData() const;
    // BlobData with a text form next to it.
    void SetBlobData(const QByteArray& data, const QString& text = {});
    void Invalidate() { FValid = false; }

private:
    explicit TClipboardCache(QObject* parent);
    void refresh();
    bool FValid = false;
    bool FHasText = false;
    bool FHasBlob = false;
    int FRefreshes = 0;
};

} // namespace harlock
