/*
 * Runs literal INSERTs of one table and column list through a single prepared INSERT with
 * parameters, so that many such rows share one prepare. Bound parses the text, For finds or
 * prepares the shape under its key, Takes compares the values with the parameter types and Bind
 * writes them, in that order. A null from Bound sends the caller back to the text as written, so a
 * refusal costs time and leaves the result unchanged. Shapes that cannot be prepared stay in the
 * map as unusable.
 */
#include "sqlparse/script/InsertShape.h"

#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <algorithm>

namespace harlock {

TInsertShape::TInsertShape() = default;
TInsertShape::~TInsertShape() = default;

// Compares the values by position with Types and Scales, which For filled. The first test also
// protects the indexing: an unusable shape may have a ColumnCount but empty Types. NULL suits a
// column of whatever type.
bool TInsertShape::Takes(const TLiteralInsert& insert) const
{
    if (!Usable || int(insert.Values.size()) != ColumnCount)
        return false;
    for (int i = 0; i < ColumnCount; ++i) {
        const TInsertLiteral& value = insert.Values[size_t(i)];
        const int type = Types[size_t(i)];
        switch (value.Kind) {
        case TInsertLiteral::lkNull:
            break;
        case TInsertLiteral::lkString:
            // At most three bytes a UTF-16 unit in any character set.
            if (value.Text.size() > TFIBXSQLVAR::MaxTextLiteralBytes / 3)
                return false;
            break;
        case TInsertLiteral::lkBoolean:
            if (type != SQL_BOOLEAN)
                return false;
            break;
        case TInsertLiteral::lkNumber:
        case TInsertLiteral::lkDecimal: {
            const qsizetype point = value.Text.indexOf(u'.');
            const qsizetype fraction = point < 0 ? 0 : value.Text.size() - point - 1;
            const qsizetype digits =
                std::count_if(value.Text.begin(), value.Text.end(), [](QChar c) { return c.isDigit(); });
            if (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) {
                // No rounding to the column's scale.
                if (fraction > -Scales[size_t(i)])
                    return false;
                break;
            }
            // Whole numbers that the floating type holds exactly.
            const bool exactFloat = value.Kind == TInsertLiteral::lkNumber &&
                                    ((type == SQL_FLOAT && digits <= 7) ||
                                     ((type == SQL_DOUBLE || type == SQL_D_FLOAT) && digits <= 15));
            if (!exactFloat)
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The parameters used are first to first + ColumnCount - 1, so a statement of several rows can be
// filled by calling this with first raised by ColumnCount for each row.
void TInsertShape::Bind(TFIBQuery& query, int first, const TLiteralInsert& insert) const
{
    for (int c = 0; c < ColumnCount; ++c) {
        const TInsertLiteral& value = insert.Values[size_t(c)];
        TFIBXSQLVAR& p = query.Params(first + c);
        if (value.Kind == TInsertLiteral::lkNull)
            p.SetIsNull(true);
        else if (value.Kind == TInsertLiteral::lkBoolean)
            p.SetAsBoolean(value.Text == QLatin1String("TRUE"));
        else
            p.SetAsTextLiteral(value.Text);
    }
}

// The shape enters the map before anything is prepared. A view, a wrong count or a server error
// therefore leaves an entry with Usable false, and the next INSERT with that key returns at once
// without reading the catalogue again.
TInsertShape* TInsertShapes::For(const TLiteralInsert& insert, TpFIBDatabase* database,
                                 TFIBTransaction* transaction, const TInsertShape* keep)
{
    const QString key = insert.ShapeKey();
    auto it = FShapes.find(key);
    if (it != FShapes.end())
        return it->second.get();
    // Dropping a shape destroys its prepared query, so pointers returned earlier die here; a
    // caller still using one must pass it as keep.
    if (FShapes.size() >= 8)
        std::erase_if(FShapes, [keep](const auto& entry) { return entry.second.get() != keep; });
    auto shape = std::make_unique<TInsertShape>();
    TInsertShape* result = shape.get();
    FShapes.emplace(key, std::move(shape));
    result->Table = insert.Table;
    result->Columns = insert.Columns;
    try {
        if (FBaseTablesOnly) {
            TFIBQuery table;
            table.SetDatabase(database);
            table.SetTransaction(transaction);
            table.SetSQLText(QStringLiteral("select count(*) from rdb$relations "
                                            "where rdb$relation_name = ? and rdb$view_blr is null"));
            table.Params(0).SetAsString(insert.Table);
            table.ExecQuery();
            const bool found = !table.Eof() && table.Fields(0).AsInt64() == 1;
            table.Close();
            if (!found)
                return result;
        }
        // Without a column list the names come from the catalogue in field order, computed columns
        // left out. If their number differs from the values, the shape stays unusable.
        if (result->Columns.isEmpty()) {
            TFIBQuery names;
            names.SetDatabase(database);
            names.SetTransaction(transaction);
            names.SetSQLText(QStringLiteral(
                "select trim(rf.rdb$field_name) from rdb$relation_fields rf "
                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                "where rf.rdb$relation_name = ? and f.rdb$computed_blr is null "
                "order by rf.rdb$field_position"));
            names.Params(0).SetAsString(insert.Table);
            names.ExecQuery();
            while (!names.Eof()) {
                result->Columns << names.Fields(0).AsString();
                names.Next();
            }
            names.Close();
            if (result->Columns.size() != qsizetype(insert.Values.size()))
                return result;
        }
        result->ColumnCount = int(result->Columns.size());
        QStringList quoted, marks;
        for (const QString& column : result->Columns) {
            quoted << QuotedIdentifier(column);
            marks << QStringLiteral("?");
        }
        auto row = std::make_unique<TFIBQuery>();
        row->SetName(QStringLiteral("ScriptBatch"));
        row->SetDatabase(database);
        row->SetTransaction(transaction);
        row->SetParamCheck(false);
        row->SetSQLText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QuotedIdentifier(result->Table), quoted.join(u','), marks.join(u',')));
        row->Prepare();
        if (row->ParamCount() != result->ColumnCount)
            return result;
        for (int i = 0; i < result->ColumnCount; ++i) {
            TFIBXSQLVAR& p = row->Params(i);
            if (p.IsBlob() || p.IsArray())
                return result;
            result->Types.push_back(p.SQLType());
            result->Scales.push_back(p.SQLScale());
            result->RowBytes += p.SQLLen() + 8;
        }
        // Row and Usable are set last, so a usable shape has its query and complete type lists.
        result->Row = std::move(row);
        result->Usable = true;
    } catch (const EFIBError&) {
        result->Usable = false;
    }
    return result;
}

// The returned query belongs to the shape. Execute it before the next call, which may bind new
// values into the same query or drop the shape.
TFIBQuery* TLiteralInsertRunner::Bound(const QString& text)
{
    if (!FDatabase || FDatabase->SQLDialect() != 3 || !ParseLiteralInsert(text, FInsert))
        return nullptr;
    TInsertShape* shape = FShapes.For(FInsert, FDatabase, FTransaction);
    if (!shape->Takes(FInsert))
        return nullptr;
    shape->Bind(*shape->Row, 0, FInsert);
    return shape->Row.get();
}

} // namespace harlock
