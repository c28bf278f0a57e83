#pragma once

// The base of the wizards' run pages: a worker posts its progress messages of one kind
// from any thread, and the frame hands each to ProgressMessage on the main thread.

#include "shell/dialogs/LocFm.h"
#include "shell/wizards/ProgressBacklog.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QTextEdit;
class QTimer;

namespace harlock {

class TProgressMessageFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    // Handles one message on the main thread.
    virtual void ProgressMessage(int32_t code, intptr_t value, const QString& text) = 0;

protected:
    TProgressMessageFrame(uint32_t message, QWidget* parent);

    // Queues a message from any thread; while the frame is far behind the caller waits in
    // short steps until cancelled() answers true.
    void PostProgress(int32_t code, intptr_t value, const QString& text,
                      const std::function<bool()>& cancelled);
    bool event(QEvent* event) override;

    // The log pane "reLog": read-only, lines not wrapped.
    QTextEdit* NewLog();
    // The timer "tmTimer" that ticks each second; not started.
    QTimer* NewSecondTimer();
    // The log's lines; none for an empty log.
    static QStringList LogLinesOf(const QTextEdit* log);

private:
    uint32_t FMessage;
    TProgressBacklog FBacklog;
};

} // namespace harlock
