#pragma once

// Reads a list of object names of a database in a worker, on a copy of the registered
// database, behind a waiting panel with Cancel. A cancelled or abandoned read leaves
// its window at once; the worker ends by itself and frees itself.

#include "shell/wizards/ThreadedWizardF.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace harlock {

class TMemIniFile;
class TWaitingFrame;
class TcxTreeList;

// The first column of every row of a list, in list order.
QStringList ListItemTexts(TcxTreeList* list);
// A template's name list: countKey with the count, then "Index0", "Index1", ... in order.
void WriteTemplateNames(TMemIniFile& ini, const QByteArray& section, const QByteArray& countKey,
                        const QStringList& names);
// The names of such a list, trimmed, empty ones left out.
QStringList ReadTemplateNames(TMemIniFile& ini, const QByteArray& section, const QByteArray& countKey);

struct TNamedObject {
    QString Name;
    // The query's further columns: for indices uniqueness and the system flag.
    int Flag1 = 0;
    int Flag2 = 0;
};

class TNameListLoader : public QObject {
    Q_OBJECT
public:
    // The waiting panel covers cover while a read runs.
    TNameListLoader(QWidget* cover, QObject* parent = nullptr);
    ~TNameListLoader() override;

    // Starts reading sql (name, then up to two integer columns) from a copy of the
    // database; done gets the rows, or the error text, on the main thread. A running
    // read is abandoned first.
    void Start(TMetaDatabase* database, const QString& sql,
               std::function<void(const QList<TNamedObject>& rows, const QString& error)> done);
    // Leaves the running read: its result will not arrive.
    void Cancel();
    bool IsLoading() const { return FLoading; }
    TWaitingFrame* Waiting() const { return FWaiting; }

private:
    TWaitingFrame* FWaiting;
    quint64 FSerial = 0;
    bool FLoading = false;
};

} // namespace harlock
