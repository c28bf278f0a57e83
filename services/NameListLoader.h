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

class TExtraDualList;
class TfmWizard;
class TMemIniFile;
class TWaitingFrame;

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

// A dual list of a database's object names read by a loader. The chosen names stay chosen
// across reads; names chosen while a read runs (a template's) are chosen once it is done.
class TNameListPicker : public QObject {
    Q_OBJECT
public:
    TNameListPicker(TExtraDualList* list, QObject* parent = nullptr);

    // Reads the list again from sql; the chosen (or waiting) names stay chosen when present.
    void Fill(TMetaDatabase* database, const QString& sql);
    // Drops the running read and reads again, choosing names once it is done.
    void FillChoosing(TMetaDatabase* database, const QString& sql, const QStringList& names);
    // The chosen names, in list order.
    QStringList Selected() const;
    // The chosen names, or those the running read will choose.
    QStringList Chosen() const { return Loader->IsLoading() ? FPending : Selected(); }
    bool IsLoading() const { return Loader->IsLoading(); }

    // Puts a row of a read into the source list (the dual list's AddSourceItem).
    std::function<void(TExtraDualList* list, const TNamedObject& row)> AddRow;
    // After a read started or ended and after the choice changed.
    std::function<void()> Changed;
    TExtraDualList* List;
    TNameListLoader* Loader;
    // The last read's failure text.
    QString LoadError;

private:
    void Read(const QList<TNamedObject>& rows, const QStringList& keep);
    void NotifyChanged();
    // The names to choose once the running read is done.
    QStringList FPending;
};

// A wizard page holding a dual list of names with its two captions, inserted as the
// wizard's next-to-last page, and the picker that fills it; the wizard's buttons follow
// the picker.
struct TNameListPage {
    QWidget* Page = nullptr;
    TExtraDualList* List = nullptr;
    TNameListPicker* Picker = nullptr;
};
TNameListPage AddNameListPage(TfmWizard* wizard, const QString& pageName, const QString& listName,
                              const QString& available, const QString& selected);

} // namespace harlock
