#pragma once

namespace harlock {

// While a hold is open on the main thread, the deferred deletions due there wait: each
// object still alive gets its deletion again when the last hold closes. A wait that serves
// events (a worker's end awaited in a destructor or a close, a modal wait) opens one, so that
// the object being destroyed, an ancestor of it or anything it still refers to is not deleted
// inside that destruction. Every deferred deletion on the main thread runs inside a hold of
// its own: no other deferred deletion runs inside it.
class TDeferredDeleteHold {
public:
    TDeferredDeleteHold();
    ~TDeferredDeleteHold();
    TDeferredDeleteHold(const TDeferredDeleteHold&) = delete;
    TDeferredDeleteHold& operator=(const TDeferredDeleteHold&) = delete;

    // Whether a hold is open (main thread).
    static bool Holding();
    // Puts the application object's deferred deletions under the holds (main thread, once
    // the application object exists); done with every application object that is made.
    static void Install();

private:
    // Opened on the main thread: a hold elsewhere does nothing.
    bool FActive;
};

} // namespace harlock
