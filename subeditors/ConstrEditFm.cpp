/*
 * Keeps the database and table name for the constraint frames; the database is held by a QPointer,
 * so GetDatabase gives null once it is destroyed.
 */
#include "subeditors/ConstrEditFm.h"

#include "metamodel/core/MetaDatabases.h"

namespace harlock {

TConstrEditFrame::TConstrEditFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("ConstrEditFrame"));
}

TMetaDatabase* TConstrEditFrame::GetDatabase() const
{
    // The cast down from QObject needs the full class, hence the include above.
    return static_cast<TMetaDatabase*>(FDatabase.data());
}

void TConstrEditFrame::GetTableName(QString& name) const
{
    name = FTableName;
}

void TConstrEditFrame::SetDatabase(TMetaDatabase* database)
{
    if (database != GetDatabase())
        FDatabase = database;
}

void TConstrEditFrame::SetTableName(const QString& name)
{
    if (name != FTableName)
        FTableName = name;
}

} // namespace harlock
