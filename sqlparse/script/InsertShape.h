#pragma once

#include "platform/fib/FibBlockInsert.h"
#include "sqlparse/script/InsertLiterals.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace harlock {

class TFIBQuery;
class TpFIBDatabase;
class TFIBTransaction;

// The prepared one-row INSERT with a parameter per column for one table and column
// list: literal INSERTs of that shape run through it with their values bound.
struct TInsertShape {
    QString Table;
    QStringList Columns;
    int ColumnCount = 0;
    // Each parameter's type (without the null flag) and scale.
    std::vector<int> Types;
    std::vector<int> Scales;
    // Bytes of a row's message, for callers that send several rows at once.
    int RowBytes = 0;
    bool Usable = false;
    std::unique_ptr<TFIBQuery> Row;
    // A caller's EXECUTE BLOCK inserts of several rows of this shape (set up on first use).
    TFIBBlockInsert Block;
    bool BlockReady = false;

    TInsertShape();
    ~TInsertShape();

    // Whether every value of insert is taken by the server through its parameter exactly
    // as it would read the literal: strings go as text in the attachment's character set
    // and are converted by the server as a literal is; numbers only where no rounding or
    // reading differs; TRUE and FALSE into booleans only.
    bool Takes(const TLiteralInsert& insert) const;
    // Binds insert's values to the parameters of query from first on (Takes was true).
    void Bind(TFIBQuery& query, int first, const TLiteralInsert& insert) const;
};

// The shapes of one connection and transaction, a few at a time.
class TInsertShapes {
public:
    // Only into tables, not views, when baseTablesOnly: a view's triggers decide what a
    // row does.
    explicit TInsertShapes(bool baseTablesOnly = false) : FBaseTablesOnly(baseTablesOnly) {}
    // The shape of insert, prepared on first use (Usable false when its statement
    // cannot run this way). Reads the catalogue on that first use. Making room drops
    // the other shapes but keep.
    TInsertShape* For(const TLiteralInsert& insert, TpFIBDatabase* database, TFIBTransaction* transaction,
                      const TInsertShape* keep = nullptr);
    void Clear() { FShapes.clear(); }

private:
    bool FBaseTablesOnly = false;
    std::map<QString, std::unique_ptr<TInsertShape>> FShapes;
};

// Literal INSERTs of a batch run through one prepared INSERT per shape.
class TLiteralInsertRunner {
public:
    TLiteralInsertRunner(TpFIBDatabase* database, TFIBTransaction* transaction)
        : FShapes(true), FDatabase(database), FTransaction(transaction)
    {
    }
    // The prepared INSERT of text's shape with its values bound, ready to execute; null
    // when text is to run as written (no literal INSERT, a view, a value the server could
    // read otherwise, a dialect other than 3).
    TFIBQuery* Bound(const QString& text);
    void Clear() { FShapes.Clear(); }

private:
    TInsertShapes FShapes;
    TpFIBDatabase* FDatabase;
    TFIBTransaction* FTransaction;
    TLiteralInsert FInsert;
};

} // namespace harlock
