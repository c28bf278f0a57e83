#pragma once

#include "platform/Thread.h"

#include <functional>

namespace harlock {

// Base of the long-running worker threads: an error raised by the termination
// notification is shown to the user once instead of being lost, and the
// thread still ends normally.
class TSafeThread : public TThread {
    Q_OBJECT
public:
    using TThread::TThread;

    // How errors are shown: the GUI installs a message box (caption, text);
    // without one the text goes to standard error.
    using ErrorPresenter = std::function<void(const QString& caption, const QString& message)>;
    static void SetErrorPresenter(ErrorPresenter presenter);

protected:
    void DoTerminate() override;
    // Main thread: shows the kept exception; nothing when none is kept.
    void ShowThreadError();

private:
    const Exception* FException = nullptr;
};

} // namespace harlock
