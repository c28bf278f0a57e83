#pragma once

// The base of the constraint and key frames of the modal editors: the database and the
// table a constraint belongs to, and a change event.

#include "shell/dialogs/LocFm.h"

#include <QPointer>

#include <functional>

namespace harlock {

class TMetaDatabase;

class TConstrEditFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TConstrEditFrame(QWidget* parent = nullptr);

    virtual TMetaDatabase* GetDatabase() const;
    virtual void GetTableName(QString& name) const;
    QString TableName() const
    {
        QString name;
        GetTableName(name);
        return name;
    }
    virtual void SetDatabase(TMetaDatabase* database);
    virtual void SetTableName(const QString& name);

    // Owners set their change handler and clear it while they load.
    std::function<void(QObject* sender)> OnChange;

protected:
    void FireChange(QObject* sender)
    {
        if (OnChange)
            OnChange(sender);
    }

private:
    QPointer<QObject> FDatabase;
    QString FTableName;
};

} // namespace harlock
