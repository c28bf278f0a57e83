/*
 * Builds field lists for many database objects from rows of the system tables instead of
 * describing the objects one at a time. The names are cut into chunks, and the padded size of each
 * chunk decides the statement text and how many parameters must be bound. Each returned row is
 * turned into a field definition and appended to its object's list, so the sort order of the
 * statement becomes the field order. One column that cannot be mapped disqualifies its whole
 * object, which is taken out after the last chunk.
 */
#include "querybuilder/IBObjectFields.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBQueryBrackets.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTypes.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace harlock {

namespace {

// Names per list: the two lists' parameters stay within the server's message size.
constexpr int kChunk = 100;

// One result row without its object name and position; the position only serves the sort in the
// statement.
struct TCatalogColumn {
    QString Name;
    int Type = 0;
    int SubType = 0;
    int Scale = 0;
    int Length = 0;
    int Charset = 0;
    int Dimensions = 0;
};

// Catalogue type codes described as one type whatever the column's scale, length and set.
constexpr std::pair<int, TFieldType> kPlainTypes[] = {
    {10, ftFloat}, {11, ftFloat},    {27, ftFloat},   {12, ftDate},
    {13, ftTime},  {35, ftDateTime}, {23, ftBoolean},
};

// The column as the describe of a dialect 3 statement maps it (with large integers as
// such): text is described in the connection's character set unless it or the column's is
// NONE or OCTETS. None for types whose description depends on the connection's bindings.
std::optional<TFieldDef> DescribedDef(const TCatalogColumn& c, const QString& object,
                                      int attachment)
{
    TFieldDef d;
    d.Name = c.Name;
    d.Origin = object + QLatin1Char('.') + c.Name;
    auto reported = [&](int charset) {
        if (charset <= 1 || attachment <= 1 || charset == attachment)
            return charset;
        return attachment;
    };
    auto withDefault = [&](int charset) { return charset == 0 ? attachment : charset; };
    // Tested before the type code, because for an array the catalogue's code is that of the
    // element: an integer array would otherwise come out as a plain integer field.
    if (c.Dimensions > 0) {
        d.DataType = ftBytes;
        d.Size = 8;
        d.IsArray = true;
        return d;
    }
    for (const auto& [code, type] : kPlainTypes)
        if (code == c.Type) {
            d.DataType = type;
            return d;
        }
    switch (c.Type) {
    case 7:
    case 8:
    case 16:
        // The catalogue holds decimals as scaled integers with a negative scale. Code 8 with scale
        // -2 gives Size 2 and Precision 9. The precision follows the storage width, so a column
        // declared with 5 digits in code 8 also gets 9.
        if (c.Scale < 0) {
            d.DataType = ftBCD;
            d.Size = -c.Scale;
            d.Precision = c.Type == 7 ? 4 : c.Type == 8 ? 9 : 18;
        } else {
            d.DataType = c.Type == 7 ? ftSmallint : c.Type == 8 ? ftInteger : ftLargeint;
        }
        return d;
    case 14:
    case 37: {
        const int charset = reported(c.Charset);
        int length = c.Length;
        // The catalogue length is in bytes of the column's own set, so it is restated in bytes of
        // the reported set. With 40 bytes at 4 per character and a reported set of 1 byte, 40 / 4
        // * 1 = 10. The Size computed below divides by the reported set's width again and so ends
        // up in characters.
        if (charset != c.Charset)
            length = c.Length / std::max(1, FIBCharsetBytesPerChar(c.Charset)) *
                     FIBCharsetBytesPerChar(charset);
        if (charset == 1) {
            d.DataType = ftBytes;
            d.Size = length;
            d.CharsetID = 1;
            return d;
        }
        const int effective = withDefault(charset);
        d.DataType = IsUnicodeCharset(FIBCharsetName(effective)) ? ftWideString : ftString;
        // A NONE column counts bytes whatever set the connection decodes it by.
        d.Size = std::max(1, length / std::max(1, FIBCharsetBytesPerChar(charset)));
        d.CharsetID = effective;
        return d;
    }
    // Only subtype 1 takes part in the character set mapping; other blobs pass 0 and so carry the
    // connection's set.
    case 261:
        d.SubType = c.SubType;
        d.DataType = c.SubType == 1 ? ftMemo : ftBlob;
        d.CharsetID = withDefault(c.SubType == 1 ? reported(c.Charset) : 0);
        return d;
    // No value here costs the object its whole list, not just this column.
    default:
        return std::nullopt;
    }
}

// Numbers the markers from 0, as the binding loops do: prefix R and count 3 give ":R0, :R1, :R2".
QString InList(const QString& prefix, qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return marks.join(QStringLiteral(", "));
}

// The columns of `relations` relations and the outputs of `procedures` procedures, by name and
// position.
QString StatementText(qsizetype relations, qsizetype procedures, bool packages)
{
    // Both halves must select the same columns in the same order, since UNION ALL matches them by
    // position and the reader fetches them by index. At least one count has to be above 0, or only
    // the ORDER BY would remain.
    const QString columns = QStringLiteral(
        "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, "
        "F.RDB$CHARACTER_SET_ID, F.RDB$DIMENSIONS");
    QStringList parts;
    if (relations > 0)
        parts << QStringLiteral(
                     "SELECT TRIM(TRAILING FROM R.RDB$RELATION_NAME), TRIM(TRAILING FROM "
                     "R.RDB$FIELD_NAME), "
                     "R.RDB$FIELD_POSITION, %1 FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                     "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME IN (%2)")
                     .arg(columns, InList(QStringLiteral("R"), relations));
    if (procedures > 0)
        parts << QStringLiteral(
                     "SELECT TRIM(TRAILING FROM P.RDB$PROCEDURE_NAME), TRIM(TRAILING FROM "
                     "P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_NUMBER, %1 FROM "
                     "RDB$PROCEDURE_PARAMETERS P "
                     "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE "
                     "P.RDB$PARAMETER_TYPE = 1%2 AND P.RDB$PROCEDURE_NAME IN (%3)")
                     .arg(columns,
                          packages ? QStringLiteral(" AND P.RDB$PACKAGE_NAME IS NULL") : QString(),
                          InList(QStringLiteral("P"), procedures));
    // Sorting by object and then position makes the rows of each object arrive in column order.
    return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 3");
}

// The names repeated up to the next of a few list sizes; a repeated name adds no rows.
QStringList Padded(QStringList names)
{
    // An empty list stays empty, which leaves its half out of the statement.
    if (names.isEmpty())
        return names;
    // 5 names grow to 8, 20 to 32, and 33 or more to kChunk. Callers pass at most kChunk names.
    qsizetype size = kChunk;
    for (const qsizetype step : {8, 32})
        if (names.size() <= step) {
            size = step;
            break;
        }
    const QString last = names.back();
    while (names.size() < size)
        names << last;
    return names;
}

} // namespace

// An unquoted name folds to upper case, as the server does it: MyTable becomes MYTABLE, while a
// quoted one keeps its case.
QString StoredNameOf(const QString& name)
{
    return IsQuotedName(name) ? DequoteName(name) : name.toUpper();
}

QHash<QString, TFieldDefs> ReadCatalogFieldLists(TIFDatabase* database,
                                                 const QStringList& relations,
                                                 const QStringList& procedures)
{
    QHash<QString, TFieldDefs> lists;
    if (!database || !database->GetFIBDatabase())
        return lists;
    const int attachment = database->GetFIBDatabase()->AttachmentCharsetId();
    const bool packages = database->IsFirebird3Capable();
    QSet<QString> unknown;
    // Rounded up over the longer list: 250 relations and 30 procedures give (250 + 99) / 100 = 3
    // chunks. Past the end of the shorter list mid() returns an empty list, so chunks two and
    // three ask for relations only.
    const qsizetype chunks = (std::max(relations.size(), procedures.size()) + kChunk - 1) / kChunk;
    InDatabaseBrackets(database, [&] {
        for (qsizetype chunk = 0; chunk < chunks; ++chunk) {
            const QStringList r = relations.mid(chunk * kChunk, kChunk);
            const QStringList p = procedures.mid(chunk * kChunk, kChunk);
            // Lists padded to a few sizes keep the texts few: each is prepared once per connection.
            const QStringList rs = Padded(r);
            const QStringList ps = Padded(p);
            TFIBQuery* cached = database->GetFIBDatabase()->GetQueryForUse(
                database->GetInternalTransaction(), StatementText(rs.size(), ps.size(), packages));
            // Hands the query back on every way out of this pass, also when executing or fetching
            // throws.
            const auto free =
                qScopeGuard([&] { database->GetFIBDatabase()->FreeQueryForUse(cached); });
            TFIBQuery& query = *cached;
            {
                // Binds the padded list, not the original one: the text has a marker for each
                // padded entry.
                for (qsizetype i = 0; i < rs.size(); ++i)
                    query.ParamByName(QStringLiteral("R%1").arg(i)).SetAsString(rs[i]);
                for (qsizetype i = 0; i < ps.size(); ++i)
                    query.ParamByName(QStringLiteral("P%1").arg(i)).SetAsString(ps[i]);
                query.ExecQuery();
                while (!query.Eof()) {
                    const QString object = query.Fields(0).AsString();
                    TCatalogColumn c;
                    c.Name = query.Fields(1).AsString();
                    c.Type = query.Fields(3).AsInteger();
                    c.SubType = query.Fields(4).AsInteger();
                    c.Scale = query.Fields(5).AsInteger();
                    c.Length = query.Fields(6).AsInteger();
                    c.Charset = query.Fields(7).AsInteger();
                    c.Dimensions = query.Fields(8).AsInteger();
                    if (const std::optional<TFieldDef> def = DescribedDef(c, object, attachment))
                        lists[object].Add(*def);
                    else
                        unknown.insert(object);
                    query.Next();
                }
                query.Close();
            }
        }
    });
    // Removal waits until all rows are read. Done at the unmapped column, it would let the
    // object's next row start a new list through lists[object], and a partial list would be
    // returned.
    for (const QString& object : unknown)
        lists.remove(object);
    return lists;
}

} // namespace harlock
