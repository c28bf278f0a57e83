#pragma once

#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace harlock {

// The private drag format: names a payload registered in this process by serial.
constexpr const char* kDragMimeType = "application/x-harlock-drag";

// What an in-process drag carries: the source control and its payload.
struct TDragPayload {
    QPointer<QObject> Source;
    QVariant Data;
};

// Payloads of running drags, keyed by serial; other processes see nothing.
class TDragRegistry {
public:
    // Mime data for a drag from source (the payload stays registered until released).
    static QMimeData* MakeMimeData(QObject* source, const QVariant& data = {});
    // The payload a mime data names, nullptr when it is not one of ours (or of another process).
    static const TDragPayload* Find(const QMimeData* mime);
    static void Release(const QMimeData* mime);
    static int Count();
};

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// Turns Qt drag events on a widget into the drag-over and drop handlers the forms define
// (source object, position, state, accept). Dropped local files go to OnDropFiles.
class TDragTarget : public QObject {
    Q_OBJECT
public:
    explicit TDragTarget(QWidget* widget);

    std::function<void(QObject* sender, QObject* source, const QPoint& pos, TDragState state, bool& accept)> OnDragOver;
    std::function<void(QObject* sender, QObject* source, const QPoint& pos)> OnDragDrop;
    std::function<void(QObject* sender, const QStringList& files)> OnDropFiles;

    // The seam the handlers run through (events call these; tests may call them too).
    bool DragOver(QObject* source, const QPoint& pos, TDragState state);
    bool Drop(QObject* source, const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FWidget;
    QPointer<QObject> FCurrentSource;
};

} // namespace harlock
