#pragma once
// A host block over databases made in memory, recording what the generator asks of it:
// the generator's form units run on it without the program.

#include "platform/PluginApi.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace harlock::test {

struct TFakeColumn {
    QByteArray Name;
    int TypeCode = 0;
    QByteArray TypeName;
    int Size = 0;
    int CharacterLen = 0;
    int Scale = 0;
    QByteArray ComputedBy;
};

struct TFakeTable {
    QByteArray Name;
    QList<TFakeColumn> Columns;
};

struct TFakeDatabase {
    QByteArray Alias;
    QByteArray Name;
    bool Connected = true;
    QList<TFakeTable> Tables;
};

// One parameter as the generator set it.
struct TRecordedValue {
    int TypeCode = 0;
    int Type = pvNull;
    QVariant Value; // integers qlonglong, numbers double, texts QString
};
using TRecordedRow = QList<TRecordedValue>;

class TRecordingHost {
public:
    // The one recording host; Reset clears it.
    static TRecordingHost& Instance();
    void Reset();
    TPluginHostApi Api() const;

    QList<TFakeDatabase> Databases;
    // Executions answer false from this row on (1-based; 0: never).
    int FailAtRow = 0;
    // Called as the columns of a table are asked for, before the answer.
    std::function<void(const QByteArray& table)> OnGetFields;
    // Called after each successful execution with the row count so far.
    std::function<void(int rows)> OnExecuted;

    QStringList Errors;       // texts of the error box
    QStringList Calls;        // transactions and queries: "create", "start", "commit", "free", ...
    QByteArray Sql;           // the query's last text
    QList<TRecordedRow> Rows; // executed rows of the open transaction
    QList<TRecordedRow> Committed;
    int OpenTransactions = 0;
    int OpenQueries = 0;
    TRecordedRow Pending;
};

} // namespace harlock::test
