/*
 * Carries a live source object through Qt drag and drop by writing the process id and a serial
 * number into the mime data and keeping the payload in a process-wide table. MakeMimeData adds an
 * entry, TDragTarget looks it up with Find on drag events and hands its source to the handlers,
 * and Release removes it. Release reads the serial from the mime data, so that object must still
 * exist when it is called.
 */
#include "widgets/core/DragRegistry.h"

#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QUrl>
#include <QWidget>

namespace harlock {

namespace {

QHash<quint64, TDragPayload>& payloads()
{
    static QHash<quint64, TDragPayload> map;
    return map;
}

// Splits text of the form "pid:serial": in process 4242, "4242:7" gives 7 with ok true. A null
// mime, another process id or a serial that is not a number leaves ok false.
quint64 serialOf(const QMimeData* mime, bool* ok)
{
    *ok = false;
    if (!mime || !mime->hasFormat(QString::fromLatin1(kDragMimeType)))
        return 0;
    const QList<QByteArray> parts = mime->data(QString::fromLatin1(kDragMimeType)).split(':');
    if (parts.size() != 2 || parts[0].toLongLong() != QCoreApplication::applicationPid())
        return 0;
    return parts[1].toULongLong(ok);
}

} // namespace

QMimeData* TDragRegistry::MakeMimeData(QObject* source, const QVariant& data)
{
    // The counter has no lock, so drags must be started from one thread. The first serial is 1.
    static quint64 next = 0;
    const quint64 serial = ++next;
    payloads().insert(serial, TDragPayload{source, data});
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDragMimeType),
                  QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(serial));
    return mime;
}

const TDragPayload* TDragRegistry::Find(const QMimeData* mime)
{
    bool ok = false;
    const quint64 serial = serialOf(mime, &ok);
    if (!ok)
        return nullptr;
    auto it = payloads().find(serial);
    // The pointer leads into the hash itself, so it must not be kept across a later MakeMimeData
    // or Release, which may move or delete the entry.
    return it == payloads().end() ? nullptr : &*it;
}

void TDragRegistry::Release(const QMimeData* mime)
{
    bool ok = false;
    const quint64 serial = serialOf(mime, &ok);
    if (ok)
        payloads().remove(serial);
}

int TDragRegistry::Count()
{
    return int(payloads().size());
}

TDragTarget::TDragTarget(QWidget* widget) : QObject(widget), FWidget(widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool TDragTarget::DragOver(QObject* source, const QPoint& pos, TDragState state)
{
    // Without a handler the drag is refused, because accept starts out false.
    bool accept = false;
    if (OnDragOver)
        OnDragOver(FWidget, source, pos, state, accept);
    return accept;
}

bool TDragTarget::Drop(QObject* source, const QPoint& pos)
{
    if (!DragOver(source, pos, dsDragMove))
        return false;
    if (OnDragDrop)
        OnDragDrop(FWidget, source, pos);
    return true;
}

bool TDragTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FWidget)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const QPoint pos = e->position().toPoint();
        if (const TDragPayload* p = TDragRegistry::Find(e->mimeData())) {
            // Remembered because a DragLeave event has no mime data to look the source up from.
            // The QPointer turns null if the source is destroyed during the drag, and the leave
            // call is then skipped.
            FCurrentSource = p->Source;
            const bool ok = DragOver(p->Source, pos, event->type() == QEvent::DragEnter ? dsDragEnter : dsDragMove);
            ok ? e->acceptProposedAction() : e->ignore();
        } else if (e->mimeData()->hasUrls() && OnDropFiles) {
            e->acceptProposedAction();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        if (FCurrentSource)
            DragOver(FCurrentSource, QPoint(-1, -1), dsDragLeave);
        FCurrentSource = nullptr;
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QPoint pos = e->position().toPoint();
        if (const TDragPayload* p = TDragRegistry::Find(e->mimeData())) {
            if (OnDragDrop)
                OnDragDrop(FWidget, p->Source, pos);
            e->acceptProposedAction();
        } else if (e->mimeData()->hasUrls() && OnDropFiles) {
            QStringList files;
            for (const QUrl& url : e->mimeData()->urls())
                if (url.isLocalFile())
                    files << url.toLocalFile();
            if (!files.isEmpty())
                OnDropFiles(FWidget, files);
            e->acceptProposedAction();
        }
        // No DragLeave follows a drop, so the source is forgotten here as well.
        FCurrentSource = nullptr;
        return true;
    }
    default:
        return false;
    }
}

} // namespace harlock
