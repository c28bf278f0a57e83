#pragma once

// The columns of a database's tables and views as the completion list offers them, read
// in a worker over an attachment of its own: a keystroke never waits on the server.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <functional>

namespace harlock {

class TMetaDatabase;

class TCompletionColumns : public QObject {
    Q_OBJECT

public:
    // The one of a database (made on first use, freed with the database).
    static TCompletionColumns* Of(TMetaDatabase* database);
    ~TCompletionColumns() override;

    // The columns of a table or view by its name as stored, then without case; false
    // while they are not known.
    bool Columns(const QString& relation, QStringList& columns) const;
    bool Loaded() const { return FLoaded; }
    bool Loading() const { return FLoading; }
    // Reads every table's and view's columns in a worker unless a read runs; `done` runs
    // on this object's thread once they are in (not when the read failed or the database
    // is gone). False when the database has no connection to copy.
    bool Load(std::function<void()> done = {});

    // The reader (tests replace it): the connection's name, parameters, client library,
    // root and dialect to the relations' columns, in the worker.
    struct TConnectionCopy {
        QString DBName;
        QStringList DBParams;
        QString LibraryName, Root;
        int Dialect = 3;
    };
    using TReader = std::function<QHash<QString, QStringList>(const TConnectionCopy&)>;
    static TReader& Reader();
    // Reads over a new attachment with the copy's settings.
    static QHash<QString, QStringList> ReadColumns(const TConnectionCopy& connection);

signals:
    void loaded();

private:
    explicit TCompletionColumns(TMetaDatabase* database);
    QPointer<TMetaDatabase> FDatabase;
    QHash<QString, QStringList> FColumns; // by name as stored
    QHash<QString, QString> FUpperNames;   // upper case to the name as stored
    bool FLoaded = false;
    bool FLoading = false;
    QPointer<QThread> FWorker;
    std::vector<std::function<void()>> FWaiting;
};

} // namespace harlock
