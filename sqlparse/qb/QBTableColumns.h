#pragma once

// The columns a box shows for a table of the query model. Only the host of the query builder
// knows a database's columns: it installs a column provider that the diagram asks for each
// table the model announces.

#include "sqlparse/qb/QBParamDirection.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <utility>

namespace harlock {

class TQBTableDef;

// One column or parameter of a box's field source.
struct TQBFieldInfo {
    TQBFieldInfo() = default;
    TQBFieldInfo(QString name, uint8_t dataType = 0, uint8_t paramType = qptOutput, QVariant value = {})
        : Name(std::move(name)), DataType(dataType), ParamType(paramType), Value(std::move(value))
    {
    }
    QString Name;
    // Field-type code of the data-access layer.
    uint8_t DataType = 0;
    // qptInput, qptOutput or qptInputOutput, as the model's parameters.
    uint8_t ParamType = qptOutput;
    // A parameter's value: invalid for none, a valid null QVariant for SQL NULL.
    QVariant Value;
};
using TQBFieldList = QList<TQBFieldInfo>;

// What a box shows for one table: its columns and, for a procedure, its input parameters.
struct TQBTableColumns {
    TQBFieldList Fields;
    TQBFieldList Parameters;
};

// Fills the columns of the table and answers true; false when they are unknown (the table
// gets no box). The provider may complete the table (a procedure's arguments).
using TQBColumnProvider = std::function<bool(TQBTableDef* table, TQBTableColumns& columns)>;

} // namespace harlock
