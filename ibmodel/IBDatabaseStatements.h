#pragma once

#include "ibmodel/IBGlobal.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace harlock {

class TIFDatabase;

// Database-level statement texts of a registered database. Every value is
// written as a single-quoted literal with its quotes doubled.
QString GetCreateStatement(TIFDatabase* database);
QString GetConnectStatement(TIFDatabase* database);
QString GetDropStatement();
QString GetDatabaseCommentStatement(TIFDatabase* database, const QString& comment,
                                    bool asParameter);

// The change text of one of a database's collections, the collection's
// statements moved into the database's compile sequence. Unset, the database's
// own collections write their change texts through the entity controller.
using TCollectionChangesHook = std::function<QString(TIFDatabase* database, TIFDBObject kind)>;
TCollectionChangesHook& DatabaseCollectionChangesHook();

// The statements that switch embedded user authentication from the current
// state to the target (TIFDatabase::TIFEuaStates values), in order.
QStringList EUAStatements(int target, int current);

} // namespace harlock
