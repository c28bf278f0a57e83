#pragma once

#include "platform/fib/FibClientLibrary.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace harlock {

// Base of the service-manager components.
class TFIBCustomService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TFIBCustomService(QObject* owner = nullptr) : QObject(owner) {}
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    // Text that monitor records add after the service's own line.
    virtual QString SupplementaryText() const { return {}; }
};

} // namespace harlock
