#pragma once

// A request that a creator hands back to its caller: it takes the named properties the
// caller set on the object it was given and those the caller sets on it afterwards, acts
// once on the next turn of the event loop (an error is shown), and frees itself.

#include <QObject>

#include <initializer_list>

namespace harlock {

class TDeferredRequest : public QObject {
public:
    TDeferredRequest(QObject* request, std::initializer_list<const char*> names);

protected:
    virtual void Act() = 0;
    bool event(QEvent* event) override;

private:
    void Schedule();
    bool FScheduled = false;
};

} // namespace harlock
