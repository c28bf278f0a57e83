#pragma once

// What the SQL text frames ask of an explorer object (a node of the database explorer):
// its kind, name and error position, its DDL, the statements it allows and their texts.
// The explorer's library installs the hooks; while one is missing the answer is empty.

#include <QString>

#include <cstdint>
#include <functional>

class QObject;

namespace harlock {

class TMetaDatabase;

struct TExplorerObjectInfo {
    // Object kind (node kind); -1 for none.
    int32_t Kind = -1;
    QString Name;
    // The caption of the kind ("Table").
    QString KindCaption;
    TMetaDatabase* Database = nullptr;
    // State 1 with a line and a column above 0 marks an error position.
    int32_t State = 0;
    int32_t ErrorLine = 0;
    int32_t ErrorColumn = 0;
};

// The statement types of the insert dialog (bits of the allowed-actions mask).
enum TInsertStatementType : int32_t {
    istName = 0,
    istSelect = 1,
    istSelectInto = 2,
    istForSelect = 3,
    istInsert = 4,
    istUpdate = 5,
    istDelete = 6,
    istExecute = 7,
    istCreate = 8,
    istAlter = 9,
    istDrop = 10,
    istFieldsList = 11,
    istParamsList = 12,
    istNameAndType = 13,
    istExecuteBlock = 15,
    istCount = 17,
};

struct TExplorerObjectHooks {
    std::function<bool(QObject* object, TExplorerObjectInfo& info)> Describe;
    // The object's DDL as the server kind writes it; option: the caller's flag.
    std::function<QString(QObject* object, bool option)> WriteDDL;
    // Bit n set: statement type n is offered for the object.
    std::function<uint32_t(QObject* object)> AllowedActions;
    // The create (8), alter (9) or drop (10) text of the object.
    std::function<QString(QObject* object, int32_t type)> ObjectText;
};
TExplorerObjectHooks& ExplorerObjectHooks();

// The object's description; an empty one (kind -1) without the hook.
TExplorerObjectInfo DescribeExplorerObject(QObject* object);

} // namespace harlock
