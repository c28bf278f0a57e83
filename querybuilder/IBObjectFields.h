#pragma once

// The column lists of many tables, views and selectable procedures read from the catalogue
// in a few statements, as the describe of "SELECT * FROM name WHERE 1=2" gives them.

#include "platform/db/Fields.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace harlock {

class TIFDatabase;

// The columns of the relations and the outputs of the procedures named (stored names), keyed
// by the stored name. Left out: names the catalogue does not hold, and objects with a column
// whose described type depends on the connection's settings (the caller describes those
// alone). Runs on the database's connection and internal transaction: call it in a worker.
// Only for dialect 3 connections.
QHash<QString, TFieldDefs> ReadCatalogFieldLists(TIFDatabase* database, const QStringList& relations,
                                                 const QStringList& procedures);

// The stored name of a name as it goes into a statement of dialect 3.
QString StoredNameOf(const QString& name);

} // namespace harlock
