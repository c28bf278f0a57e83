#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class EFIBError;
class TFIBQuery;
class TFIBTransaction;
class TpFIBDatabase;

// EXECUTE BLOCK inserts of several rows into one table and column list: one parameter per
// row and column, each of TYPE OF COLUMN, so the server converts a value as for the
// column itself. Blocks are sized by the server's message and statement-text limits and
// lowered when the server refuses a block for a limit. A block runs as one statement:
// when it fails, none of its rows is written.
class TFIBBlockInsert {
public:
    // Message bytes and statement text a block may take, with room to spare below 64 KB.
    static constexpr int MessageBytes = 60000;
    static constexpr int TextBytes = 48000;

    using TQuote = std::function<QString(const QString& identifier)>;

    TFIBBlockInsert();
    ~TFIBBlockInsert();
    TFIBBlockInsert(const TFIBBlockInsert&) = delete;
    TFIBBlockInsert& operator=(const TFIBBlockInsert&) = delete;

    // The table and columns as the server stores them; quote writes an identifier.
    // rowBytes: the message bytes of one row (0 unknown); maxRows: the largest block.
    void Setup(TpFIBDatabase* database, TFIBTransaction* transaction, const QString& table,
               const QStringList& columns, const TQuote& quote, int rowBytes, int maxRows,
               const QString& queryName);
    void Clear();

    int ColumnCount() const { return int(FColumns.size()); }
    // Rows of a full block; 1 when blocks cannot be used.
    int Rows() const { return FRows; }
    // The prepared block of exactly rows rows (2 <= rows <= Rows()), its parameter of row
    // r and column c at r * ColumnCount() + c. Null when the server refused it for a
    // limit (Rows() is lowered then) or for anything else (Rows() becomes 1).
    TFIBQuery* Block(int rows);

    // The text of a block of rows rows.
    QString BlockText(int rows) const;
    // Whether the server refused a prepare for one of its limits (contexts, message or
    // statement length).
    static bool IsLimitError(const EFIBError& error);

private:
    struct TPrepared {
        int Rows = 0;
        std::unique_ptr<TFIBQuery> Query;
    };

    TpFIBDatabase* FDatabase = nullptr;
    TFIBTransaction* FTransaction = nullptr;
    QString FTable;
    QStringList FColumns;
    QString FQueryName;
    int FRows = 1;
    // The blocks prepared last, most recent first: a full one and the sizes of the
    // partial flushes (a commit interval gives the same remainder every time).
    std::vector<TPrepared> FPrepared;
};

} // namespace harlock
