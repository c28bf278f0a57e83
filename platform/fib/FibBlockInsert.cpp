/*
 * Builds and caches EXECUTE BLOCK statements that insert several rows of one table in one call.
 * Setup quotes the names and estimates how many rows a block may hold; Block then returns a
 * prepared query for an exact row count, or null when there is none. A failed prepare lowers
 * FRows, so larger requests are turned down at once from then on. The cache owns the queries: a
 * returned pointer lasts until Clear, Setup or a later Block call drops it.
 */
#include "platform/fib/FibBlockInsert.h"

#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"

#include <algorithm>

namespace harlock {

namespace {

// Blocks kept prepared at a time.
constexpr size_t kPreparedBlocks = 4;
// A rough size of one parameter's declaration and value in the text.
constexpr int kTextPerColumn = 40;

QString paramName(int index)
{
    return QStringLiteral("P%1").arg(index);
}

} // namespace

TFIBBlockInsert::TFIBBlockInsert() = default;
TFIBBlockInsert::~TFIBBlockInsert() = default;

// Judges by words in the message. Block halves the row count for a match and gives up on blocks
// for anything else.
bool TFIBBlockInsert::IsLimitError(const EFIBError& error)
{
    const QString text = error.Message().toLower();
    return text.contains(QLatin1String("too many contexts")) ||
           text.contains(QLatin1String("maximum allowed")) ||
           text.contains(QLatin1String("too big")) || text.contains(QLatin1String("too large")) ||
           text.contains(QLatin1String("limit")) || text.contains(QLatin1String("exceeds"));
}

void TFIBBlockInsert::Setup(TpFIBDatabase* database, TFIBTransaction* transaction,
                            const QString& table, const QStringList& columns, const TQuote& quote,
                            int rowBytes, int maxRows, const QString& queryName)
{
    Clear();
    FDatabase = database;
    FTransaction = transaction;
    FQueryName = queryName;
    FTable = quote(table);
    for (const QString& column : columns)
        FColumns << quote(column);
    if (FColumns.isEmpty()) {
        FRows = 1;
        return;
    }
    const int columnCount = int(FColumns.size());
    const int byMessage = rowBytes > 0 ? MessageBytes / rowBytes : maxRows;
    const int byEstimate = TextBytes / (kTextPerColumn * columnCount + kTextPerColumn);
    // The text of one row as written, with room for longer parameter numbers.
    const qsizetype rowText = BlockText(1).toUtf8().size() + 8 * columnCount;
    const int byText = int(TextBytes / std::max<qsizetype>(1, rowText));
    // The tightest limit wins, but never below one row: limits of 500, 90, 120 and 200 give 90.
    FRows = std::max(1, std::min({maxRows, byMessage, byEstimate, byText}));
}

void TFIBBlockInsert::Clear()
{
    FPrepared.clear();
    FColumns.clear();
    FTable.clear();
    FRows = 1;
}

QString TFIBBlockInsert::BlockText(int rows) const
{
    const int columns = int(FColumns.size());
    QString head = QStringLiteral("EXECUTE BLOCK (");
    QString body;
    const QString insert = QStringLiteral("INSERT INTO ") + FTable + u'(' + FColumns.join(u',') +
                           QStringLiteral(")VALUES(");
    for (int r = 0; r < rows; ++r) {
        body += insert;
        for (int c = 0; c < columns; ++c) {
            // Parameters are numbered row by row: with 3 columns, column 1 of row 2 (both from 0)
            // is P7. Values have to be bound in that order.
            const QString name = paramName(r * columns + c);
            if (r || c)
                head += u',';
            head += name + QStringLiteral(" TYPE OF COLUMN ") + FTable + u'.' + FColumns.at(c) +
                    QStringLiteral("=?");
            if (c)
                body += u',';
            body += u':' + name;
        }
        body += QStringLiteral(");");
    }
    return head + QStringLiteral(")AS BEGIN ") + body + QStringLiteral(" END");
}

TFIBQuery* TFIBBlockInsert::Block(int rows)
{
    if (rows < 2 || rows > FRows)
        return nullptr;
    for (auto it = FPrepared.begin(); it != FPrepared.end(); ++it)
        if (it->Rows == rows) {
            // Moves the hit to the front and keeps the order of the others, so the least recently
            // used block is last: 50, 7, 20 becomes 20, 50, 7 after a hit on 20.
            std::rotate(FPrepared.begin(), it, it + 1);
            return FPrepared.front().Query.get();
        }
    auto block = std::make_unique<TFIBQuery>();
    block->SetName(FQueryName);
    block->SetDatabase(FDatabase);
    block->SetTransaction(FTransaction);
    // The text has its own ? markers, and the :P names in the body refer to the block's
    // parameters, so they have to stay as written.
    block->SetParamCheck(false);
    block->SetSQLText(BlockText(rows));
    try {
        block->Prepare();
    } catch (const EFIBError& error) {
        // A block of 100 rows that breaks a limit lowers FRows to 50. Any other error sets it to
        // 1, which makes Block return null until the next Setup.
        FRows = IsLimitError(error) ? std::max(1, rows / 2) : 1;
        std::erase_if(FPrepared, [this](const TPrepared& p) { return p.Rows > FRows; });
        return nullptr;
    }
    if (FPrepared.size() >= kPreparedBlocks) {
        // The full block stays: it serves most rows.
        auto victim = FPrepared.end() - 1;
        if (victim->Rows == FRows && FPrepared.size() > 1)
            --victim;
        FPrepared.erase(victim);
    }
    FPrepared.insert(FPrepared.begin(), TPrepared{rows, std::move(block)});
    return FPrepared.front().Query.get();
}

} // namespace harlock
