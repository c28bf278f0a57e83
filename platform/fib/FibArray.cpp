// Array columns and parameters of TFIBXSQLVAR.
#include "platform/fib/FibQuery.h"

#include "platform/fib/FibHooks.h"
#include "platform/fib/FibTransaction.h"

#include <QMutexLocker>

#include <cstring>
#include <functional>
#include <limits>

namespace harlock {

namespace {

bool isTextElement(const ISC_ARRAY_DESC& d)
{
    switch (d.array_desc_dtype) {
    case blr_text:
    case blr_text2:
    case blr_varying:
    case blr_varying2:
    case blr_cstring:
    case blr_cstring2:
        return true;
    default:
        return false;
    }
}

bool isVaryingElement(const ISC_ARRAY_DESC& d)
{
    return d.array_desc_dtype == blr_varying || d.array_desc_dtype == blr_varying2;
}

// The client library passes VARCHAR elements as NUL-terminated strings in
// array_desc_length + 2 bytes, not as length-prefixed strings.
int elementSize(const ISC_ARRAY_DESC& d)
{
    return isVaryingElement(d) ? d.array_desc_length + 2 : d.array_desc_length;
}

// Bounds are inclusive, so a column declared [1:3, 0:4] counts 3 * 5 = 15 elements. The product is
// kept in 64 bits because the callers compare the byte size built from it with what an ISC_LONG
// holds.
int64_t elementCount(const ISC_ARRAY_DESC& d)
{
    int64_t n = 1;
    for (int i = 0; i < d.array_desc_dimensions; ++i)
        n *=
            d.array_desc_bounds[i].array_bound_upper - d.array_desc_bounds[i].array_bound_lower + 1;
    return n;
}

// Turns the element at p into a QVariant without moving p; the caller steps by ElementSize. An
// element type without a case gives an invalid QVariant.
QVariant readElement(const ISC_ARRAY_DESC& d, const char* p, int charsetId)
{
    const int scale = d.array_desc_scale;
    // Scaled integers keep their exact digits: a raw 12345 with scale -2 becomes
    // TFIBDecimal{12345, -2}, that is 123.45, with no detour through a double.
    auto scaled = [&](int64_t v) -> QVariant {
        if (scale < 0)
            return QVariant::fromValue(TFIBDecimal{v, scale});
        return QVariant(qlonglong(v));
    };
    switch (d.array_desc_dtype) {
    case blr_short: {
        short v;
        // The buffer is plain char storage, so numbers are copied out by memcpy and not read
        // through a cast pointer.
        std::memcpy(&v, p, 2);
        return scale < 0 ? scaled(v) : QVariant(int(v));
    }
    case blr_long: {
        ISC_LONG v;
        std::memcpy(&v, p, 4);
        return scale < 0 ? scaled(v) : QVariant(int(v));
    }
    case blr_int64: {
        ISC_INT64 v;
        std::memcpy(&v, p, 8);
        return scaled(v);
    }
    case blr_float: {
        float v;
        std::memcpy(&v, p, 4);
        return double(v);
    }
    case blr_double:
    case blr_d_float: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case blr_bool:
        return *reinterpret_cast<const FB_BOOLEAN*>(p) != FB_FALSE;
    case blr_sql_date: {
        ISC_DATE v;
        std::memcpy(&v, p, 4);
        return TFIBTimeStamp::fromISCDate(v).Date;
    }
    case blr_sql_time: {
        ISC_TIME v;
        std::memcpy(&v, p, 4);
        return QVariant::fromValue(TFIBTimeStamp::fromISCTime(v));
    }
    case blr_timestamp: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, 8);
        return QVariant::fromValue(TFIBTimeStamp::fromISC(v));
    }
    case blr_text:
    case blr_text2: {
        // CHAR elements arrive padded with blanks to the full length, so "AB" in a CHAR(5) is read
        // as "AB". Trailing blanks that belonged to the value can't be told from the padding and
        // go too.
        QByteArray b(p, d.array_desc_length);
        while (b.endsWith(' '))
            b.chop(1);
        return FIBDecodeText(charsetId, b);
    }
    case blr_varying:
    case blr_varying2:
        // The length stops at the first NUL, or at the element's size when there is none, so the
        // scan stays inside this element.
        return FIBDecodeText(charsetId, QByteArray(p, int(qstrnlen(p, uint(elementSize(d))))));
    case blr_cstring:
    case blr_cstring2:
        return FIBDecodeText(charsetId, QByteArray(p, int(qstrnlen(p, uint(d.array_desc_length)))));
    default:
        return {};
    }
}

// Stores one value at p in the element's binary form and returns false when it does not fit or the
// type has no case here; ApplyPendingArray turns that into a conversion error. Like readElement,
// it leaves moving p to the caller.
bool writeElement(const ISC_ARRAY_DESC& d, char* p, const QVariant& value, int charsetId)
{
    const int scale = d.array_desc_scale;
    // Brings the value to the column's scale and hands back the bare integer: 1.5 for scale -2
    // becomes 150. A null value becomes 0.
    auto scaledValue = [&](int64_t& out) -> bool {
        if (!value.isValid() || value.isNull()) {
            out = 0;
            return true;
        }
        std::optional<TFIBDecimal> dec;
        if (value.typeId() == qMetaTypeId<TFIBDecimal>())
            dec = value.value<TFIBDecimal>().rescaled(scale);
        else if (value.typeId() == QMetaType::Double)
            dec = TFIBDecimal::fromString(
                QString::number(value.toDouble(), 'f', scale < 0 ? -scale : 0), scale);
        else
            dec = TFIBDecimal::fromString(value.toString(), scale);
        if (!dec)
            return false;
        out = dec->Unscaled;
        return true;
    };
    switch (d.array_desc_dtype) {
    case blr_short: {
        int64_t v;
        if (!scaledValue(v))
            return false;
        const short s = short(v);
        std::memcpy(p, &s, 2);
        return true;
    }
    case blr_long: {
        int64_t v;
        if (!scaledValue(v))
            return false;
        const ISC_LONG l = ISC_LONG(v);
        std::memcpy(p, &l, 4);
        return true;
    }
    case blr_int64: {
        int64_t v;
        if (!scaledValue(v))
            return false;
        std::memcpy(p, &v, 8);
        return true;
    }
    case blr_float: {
        const float f = float(value.toDouble());
        std::memcpy(p, &f, 4);
        return true;
    }
    case blr_double:
    case blr_d_float: {
        const double v = value.toDouble();
        std::memcpy(p, &v, 8);
        return true;
    }
    case blr_bool:
        *reinterpret_cast<FB_BOOLEAN*>(p) = value.toBool() ? FB_TRUE : FB_FALSE;
        return true;
    case blr_sql_date: {
        TFIBTimeStamp ts;
        ts.Date = value.toDate();
        const ISC_DATE v = ts.toISCDate();
        std::memcpy(p, &v, 4);
        return true;
    }
    case blr_sql_time:
    case blr_timestamp: {
        TFIBTimeStamp ts =
            value.typeId() == qMetaTypeId<TFIBTimeStamp>() ? value.value<TFIBTimeStamp>()
            : value.typeId() == QMetaType::QDateTime
                ? TFIBTimeStamp::fromQDateTime(value.toDateTime())
                : TFIBTimeStamp::fromString(value.toString()).value_or(TFIBTimeStamp{});
        // Both types share the conversion above and differ in what is kept: the 4-byte time alone,
        // or the 8-byte date and time.
        if (d.array_desc_dtype == blr_sql_time) {
            const ISC_TIME t = ts.Time;
            std::memcpy(p, &t, 4);
        } else {
            const ISC_TIMESTAMP t = ts.toISC();
            std::memcpy(p, &t, 8);
        }
        return true;
    }
    case blr_text:
    case blr_text2: {
        const QByteArray b = FIBEncodeText(charsetId, value.toString());
        // The limit is in encoded bytes, not characters: in UTF-8 an accented letter takes two.
        // Text that is too long is refused, not cut.
        if (b.size() > d.array_desc_length)
            return false;
        // The blanks go in first and the text over them, which leaves the rest of the CHAR padded.
        std::memset(p, ' ', size_t(d.array_desc_length));
        std::memcpy(p, b.constData(), size_t(b.size()));
        return true;
    }
    case blr_varying:
    case blr_varying2: {
        // A NUL would end the string early.
        const QByteArray b = FIBEncodeText(charsetId, value.toString());
        if (b.size() > d.array_desc_length || b.contains('\0'))
            return false;
        // Zeroing the whole element also supplies the terminator: the text has at most
        // array_desc_length bytes and the element is two bytes longer.
        std::memset(p, 0, size_t(elementSize(d)));
        std::memcpy(p, b.constData(), size_t(b.size()));
        return true;
    }
    default:
        return false;
    }
}

// An element the caller left out: zero, an empty string, blanks for CHAR.
void writeEmptyElement(const ISC_ARRAY_DESC& d, char* p)
{
    if (d.array_desc_dtype == blr_text || d.array_desc_dtype == blr_text2)
        std::memset(p, ' ', size_t(d.array_desc_length));
    else
        std::memset(p, 0, size_t(elementSize(d)));
}

} // namespace

// The description comes from the column's (or target column's) relation and field.
static bool lookupBounds(TFIBQuery* query, const TFIBXSQLVAR& var, ISC_ARRAY_DESC& desc)
{
    TpFIBDatabase& db = query->DB();
    QMutexLocker lock(&db.Lock());
    // The UTF-8 copies are named locals because the client call receives pointers into them.
    const QByteArray rel = var.RelationName().toUtf8();
    const QByteArray field = var.SQLName().toUtf8();
    ISC_STATUS_ARRAY status{};
    std::memset(&desc, 0, sizeof desc);
    db.api().isc_array_lookup_bounds(status, db.Handle(), query->TR().Handle(), rel.constData(),
                                     field.constData(), &desc);
    // False means that the error was reported through CheckStatus and that desc must not be used.
    return !db.CheckStatus(status, query);
}

// The slice of one array as get/put_slice pass it.
struct TFIBSliceLayout {
    // As the server describes the column.
    ISC_ARRAY_DESC ColumnDesc;
    // As slices of the connection travel.
    ISC_ARRAY_DESC Desc;
    // Distance from one element to the next in the slice buffer.
    int ElementSize = 0;
    // Size of the whole slice, in 64 bits so that the callers can test it before narrowing it to
    // ISC_LONG.
    int64_t Bytes = 0;
    int Charset = 0; // of text elements
};

namespace {

// The character set and length in characters of a text array column.
void columnCharset(TFIBQuery* query, const TFIBXSQLVAR& var, int& charsetId, int& chars)
{
    // Asks the system tables through a separate query in the same database and transaction. When
    // no row is found, both outputs keep the values the caller gave them.
    TFIBQuery q;
    q.SetDatabase(&query->DB());
    q.SetTransaction(&query->TR());
    q.SetMonitored(false);
    q.SetRewriteSQL(false);
    q.SetSQLText(QStringLiteral(
        "select f.rdb$character_set_id, f.rdb$character_length from rdb$relation_fields rf "
        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = :r and rf.rdb$field_name = :f"));
    q.ParamByName(QStringLiteral("r")).SetAsString(var.RelationName());
    q.ParamByName(QStringLiteral("f")).SetAsString(var.SQLName());
    q.ExecQuery();
    if (!q.Eof()) {
        charsetId = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
        chars = q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInteger();
    }
    q.Close();
}

} // namespace

// Text elements travel in the connection's character set (the server
// transliterates), so their slice length is the column's length in
// characters times the bytes of a character of the connection.
static bool sliceLayout(TFIBQuery* query, const TFIBXSQLVAR& var, TFIBSliceLayout& layout)
{
    if (!lookupBounds(query, var, layout.ColumnDesc))
        return false;
    // Only the copy is changed below. ColumnDesc stays as the server reported it, which is what
    // ArrayDesc shows to its callers.
    layout.Desc = layout.ColumnDesc;
    ISC_ARRAY_DESC& d = layout.Desc;
    const int attachment = query->DB().AttachmentCharsetId();
    layout.Charset = attachment;
    if (isTextElement(d)) {
        int column = 0;
        int chars = 0;
        columnCharset(query, var, column, chars);
        // A connection without a character set gets the bytes untransliterated, so they have to be
        // decoded and encoded in the column's own set.
        if (attachment == 0)
            layout.Charset = column;
        // NONE and OCTETS columns take the bytes as they are.
        else if (column > 1 && column != attachment) {
            // Without a stored character length it is derived from the byte length: 40 bytes at 4
            // bytes per character give 10 characters.
            if (chars <= 0)
                chars = d.array_desc_length / qMax(1, FIBCharsetBytesPerChar(column));
            // A column of 10 characters in a single-byte set needs 10 * 4 = 40 bytes on a UTF-8
            // connection, and with the column's own length of 10 a text of accented letters would
            // not fit. The cap keeps the result within the unsigned short of the descriptor, and
            // the maximum taken next means that the length only grows.
            const int wanted = qMin(chars * FIBCharsetBytesPerChar(attachment), 32765);
            d.array_desc_length =
                static_cast<unsigned short>(qMax<int>(d.array_desc_length, wanted));
        }
    }
    // These two depend on array_desc_length and so have to come after the widening above.
    layout.ElementSize = elementSize(d);
    layout.Bytes = elementCount(d) * layout.ElementSize;
    return true;
}

// The bounds and character sets are read from the system tables at the first use in a
// transaction; the statement's columns and parameters are described anew when it is
// prepared again.
const TFIBSliceLayout* TFIBXSQLVAR::SliceLayout() const
{
    // Looks in three places, cheapest first: this variable's own pointer, the transaction's store,
    // then the server. A failed lookup returns null and is not remembered, so the next call asks
    // again.
    if (!FSliceLayout) {
        TFIBTransaction& transaction = FQuery->TR();
        // The NUL between the names keeps pairs apart that would otherwise join to the same text,
        // such as "AB" with "C" and "A" with "BC".
        const QByteArray key = RelationName().toUtf8() + '\0' + SQLName().toUtf8();
        // Read before the lookup, so that a layout is filed under the serial that was current when
        // its reading began.
        const uint64_t serial = FQuery->DB().DefinitionSerial();
        std::shared_ptr<TFIBSliceLayout> layout = transaction.FindSliceLayout(key, serial);
        if (!layout) {
            layout = std::make_shared<TFIBSliceLayout>();
            if (!sliceLayout(FQuery, *this, *layout))
                return nullptr;
            transaction.KeepSliceLayout(key, layout, serial);
        }
        FSliceLayout = std::move(layout);
    }
    return FSliceLayout.get();
}

// Describes the column as declared, with its own element length and not the widened one used for
// slices. A variable that is not an array, or a failed lookup, gives a default TFIBArrayDesc with
// no bounds.
TFIBArrayDesc TFIBXSQLVAR::ArrayDesc() const
{
    TFIBArrayDesc result;
    if (SQLType() != SQL_ARRAY)
        return result;
    const TFIBSliceLayout* layout = SliceLayout();
    if (!layout)
        return result;
    const ISC_ARRAY_DESC& desc = layout->ColumnDesc;
    result.ElementType = desc.array_desc_dtype;
    result.ElementLength = desc.array_desc_length;
    result.ElementScale = desc.array_desc_scale;
    for (int i = 0; i < desc.array_desc_dimensions; ++i)
        result.Bounds << TFIBArrayBound{desc.array_desc_bounds[i].array_bound_lower,
                                        desc.array_desc_bounds[i].array_bound_upper};
    return result;
}

// Fetches the whole array in one slice and returns it as nested lists, one level for each
// dimension. NULL, a variable of another type and a failed server call all give an invalid
// QVariant.
QVariant TFIBXSQLVAR::AsArray() const
{
    if (IsNull() || CurType() != SQL_ARRAY)
        return {};
    // A parameter set by SetAsArray holds only a zero id until ApplyPendingArray has run, so the
    // caller's own list is returned instead of asking the server.
    if (FIsParam && FPendingArray)
        return FPendingArrayData;
    TpFIBDatabase& db = FQuery->DB();
    // Held until the lists are built. SliceLayout may take the same lock again through
    // lookupBounds, so it has to be one that a thread can lock repeatedly.
    QMutexLocker lock(&db.Lock());
    const TFIBSliceLayout* cached = SliceLayout();
    if (!cached)
        return {};
    // A private copy, because the client call takes a pointer to a modifiable descriptor while the
    // cached layout is shared through the transaction.
    TFIBSliceLayout layout = *cached;
    const ISC_ARRAY_DESC& desc = layout.Desc;
    // Must come before the cast below, since the client call takes the length as an ISC_LONG.
    if (layout.Bytes > std::numeric_limits<ISC_LONG>::max())
        ConversionError(QStringLiteral("the array is too large"));
    ISC_LONG bytes = ISC_LONG(layout.Bytes);
    std::vector<char> buffer(static_cast<size_t>(bytes), 0);
    ISC_QUAD id = AsQuad();
    ISC_STATUS_ARRAY status{};
    db.api().isc_array_get_slice(status, db.Handle(), FQuery->TR().Handle(), &id, &layout.Desc,
                                 buffer.data(), &bytes);
    if (db.CheckStatus(status, FQuery))
        return {};
    const char* p = buffer.data();
    // Nested lists, the first dimension outermost (row-major as the server stores them).
    std::function<QVariantList(int)> build = [&](int dim) {
        QVariantList list;
        const int n = desc.array_desc_bounds[dim].array_bound_upper -
                      desc.array_desc_bounds[dim].array_bound_lower + 1;
        for (int i = 0; i < n; ++i) {
            if (dim + 1 < desc.array_desc_dimensions) {
                list << QVariant(build(dim + 1));
            } else {
                list << readElement(desc, p, layout.Charset);
                p += layout.ElementSize;
            }
        }
        return list;
    };
    return QVariant(build(0));
}

// Only remembers the value; nothing is sent to the server here. The array is created by
// ApplyPendingArray, which replaces the zero id written below with the real one.
void TFIBXSQLVAR::SetAsArray(const QVariant& value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store an array"));
    if (FDescribedType != SQL_ARRAY)
        ConversionError(QStringLiteral("not an array parameter"));
    // The low bit of sqltype marks the parameter as nullable, and an array travels in the
    // statement as an 8-byte id, not as its elements.
    Var()->sqltype = short(SQL_ARRAY | 1);
    Var()->sqllen = 8;
    const ISC_QUAD none{};
    WriteRaw(&none, 8);
    FPendingArray = true;
    FPendingArrayData = value;
}

// Writes the remembered list as a new array and puts its id into the parameter. This has to happen
// before the statement executes and in the same transaction, or the statement would send the zero
// id.
void TFIBXSQLVAR::ApplyPendingArray()
{
    // The layout is looked up by relation and column name, so a parameter whose target column is
    // not known cannot be encoded.
    if (RelationName().isEmpty() || SQLName().isEmpty())
        ConversionError(QStringLiteral("the target column of the array is unknown"));
    TpFIBDatabase& db = FQuery->DB();
    QMutexLocker lock(&db.Lock());
    const TFIBSliceLayout* cached = SliceLayout();
    if (!cached)
        return;
    TFIBSliceLayout layout = *cached;
    const ISC_ARRAY_DESC& desc = layout.Desc;
    if (layout.Bytes > std::numeric_limits<ISC_LONG>::max())
        ConversionError(QStringLiteral("the array is too large"));
    ISC_LONG bytes = ISC_LONG(layout.Bytes);
    std::vector<char> buffer(size_t(bytes), 0);
    char* p = buffer.data();
    // Elements left out (short lists, invalid values) are stored empty; more
    // elements than the bounds hold are refused, never dropped.
    std::function<void(const QVariant&, int)> fill = [&](const QVariant& v, int dim) {
        const bool given = v.isValid();
        // Text is ruled out by type, so that a string given where a list belongs raises an error
        // whatever QVariant can convert it to.
        if (given && (!v.canConvert<QVariantList>() || v.typeId() == QMetaType::QString ||
                      v.typeId() == QMetaType::QByteArray))
            ConversionError(QStringLiteral("array value %1 is not a list").arg(v.toString()));
        // A missing sublist counts as an empty one; the loop then hands invalid items down until
        // the innermost level writes empty elements.
        const QVariantList list = given ? v.toList() : QVariantList();
        const int n = desc.array_desc_bounds[dim].array_bound_upper -
                      desc.array_desc_bounds[dim].array_bound_lower + 1;
        if (list.size() > n)
            ConversionError(
                QStringLiteral("%1 array elements where %2 fit").arg(list.size()).arg(n));
        for (int i = 0; i < n; ++i) {
            const QVariant item = i < list.size() ? list.at(i) : QVariant();
            if (dim + 1 < desc.array_desc_dimensions) {
                fill(item, dim + 1);
            } else {
                if (!item.isValid())
                    writeEmptyElement(desc, p);
                else if (!writeElement(desc, p, item, layout.Charset))
                    ConversionError(
                        QStringLiteral("array element %1 cannot be stored").arg(item.toString()));
                // Moves on for empty elements as well, otherwise all later elements would land in
                // the wrong slots.
                p += layout.ElementSize;
            }
        }
    };
    fill(FPendingArrayData, 0);
    // A zero id asks the server to create a new array; the call fills in the id of that array.
    ISC_QUAD id{};
    ISC_STATUS_ARRAY status{};
    db.api().isc_array_put_slice(status, db.Handle(), FQuery->TR().Handle(), &id, &layout.Desc,
                                 buffer.data(), &bytes);
    if (db.CheckStatus(status, FQuery))
        return;
    std::memcpy(Var()->sqldata, &id, 8);
    // A zero indicator means not NULL; without it the statement would ignore the id just copied.
    for (XSQLVAR* v : FVars)
        *v->sqlind = 0;
}

} // namespace harlock
