#pragma once

// Free routines of the InterBase/Firebird server kind that the object editors and the
// explorer share: the explorer path of an object, constraint types of constraint kinds,
// the check of a new sub-object name, the collation drop-down, and a detached copy of a
// registered database.

#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;

namespace harlock {

class TIFDatabase;
class TIFRepository;
class TMetaDatabase;
class TMetaItemsCollection;
class TMetaObject;
class TIFServer;

// The installed server object when it is the InterBase/Firebird kind, else nullptr.
TIFServer* GetIFServer();

// The explorer path of an object of a database by its object type; the plain name when
// the object is not found. A sub-object's relation, when the caller knows it, spares the
// lookup in the database's lists.
void GetObjectExplorerPath(TMetaDatabase* database, const QString& name, int32_t objectType,
                           QString& path);
QString GetObjectExplorerPath(TMetaDatabase* database, const QString& name, int32_t objectType,
                              const QString& relation = {});

// The constraint type (TIFConstraintType) of a constraint collection's object group
// (ogPrimaryKeys, ogForeignKeys, ogChecks, ogUniqueKeys), and of a constraint node's kind
// (nkPrimaryKey, nkForeignKey, nkCheck, nkUnique); ibctUnknown for anything else.
int32_t ConstraintKindToType(int32_t group);
int32_t ConstraintTypeOfNode(int32_t kind);

// True when the name may be used (made unique, upper-cased when asked and the database
// keeps names in upper case); false when it is empty or the user refused the generated
// one (the name is left as it was).
bool CheckNewObjectName(QString& name, int32_t objectType, TMetaItemsCollection* collection,
                        TMetaObject* object, bool upperCase);
// The question of CheckNewObjectName; answers yes while not set.
std::function<bool(const QString& text)>& NewObjectNameQuestion();

// "not defined" (-1) and the database's collations of the character set with their ids.
void FillCollationCombo(TMetaDatabase* database, QComboBox* combo, int32_t charsetId);

// A scratch repository whose host copies the database's host settings.
TIFRepository* CreateRepositoryForHost(TMetaDatabase* database);
// A copy of the database's settings in a scratch repository, detached from the
// registrations; FreeClonedDatabase frees both and clears the variable.
TIFDatabase* CloneDatabase(TMetaDatabase* database);
void FreeClonedDatabase(TIFDatabase*& database);

} // namespace harlock
