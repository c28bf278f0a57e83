#pragma once

// Runs an action on the modal window as soon as it shows (drives exec() from the test).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace harlock::test {

inline void WhenModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

} // namespace harlock::test
