#pragma once

#include <QObject>
#include <QPointer>

#include <cstring>
#include <functional>
#include <vector>

class QTimer;

namespace harlock {

// The shared one-second timer through which running grids refresh their
// elapsed time and progress. A subscriber is an object and one of its
// parameterless methods; a subscriber whose object is gone is dropped at the
// next tick without being called, one that raises an Exception is dropped
// after the call.
class TdmTimer : public QObject {
    Q_OBJECT
public:
    explicit TdmTimer(QObject* owner = nullptr);
    ~TdmTimer() override;

    QTimer* Timer() const { return FTimer; }

    // Appends the handler unless the same object and method are present, and
    // enables the timer.
    template <typename T> void Subscribe(T* object, void (T::*method)())
    {
        DoSubscribe(object, MethodKey(method), [object, method] { (object->*method)(); });
    }
    // Removes the handler; the timer runs exactly while handlers remain.
    template <typename T> void Unsubscribe(T* object, void (T::*method)())
    {
        DoUnsubscribe(object, MethodKey(method));
    }
    // Removes every handler of the object.
    void UnsubscribeAll(const QObject* object);
    int Count() const { return int(FHandlers.size()); }
    bool IsSubscribed(const QObject* object) const;

    // One tick: calls the live handlers in order.
    void TimerTimer();
    // Empties the handlers.
    void DataModuleDestroy();

private:
    struct THandler {
        QPointer<QObject> Object;
        const QObject* Identity = nullptr; // compared only, never dereferenced
        QByteArray Method;
        std::function<void()> Call;
    };
    template <typename M> static QByteArray MethodKey(M method)
    {
        QByteArray key(int(sizeof(method)), '\0');
        std::memcpy(key.data(), &method, sizeof(method));
        return key;
    }
    void DoSubscribe(QObject* object, const QByteArray& method, std::function<void()> call);
    void DoUnsubscribe(const QObject* object, const QByteArray& method);
    void UpdateTimer();

    QTimer* FTimer;
    std::vector<THandler> FHandlers;
};

// The program's instance, created with the application on first use.
TdmTimer* dmTimer();

} // namespace harlock
