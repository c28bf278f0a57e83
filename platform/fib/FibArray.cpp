// Array columns and parameters of TFIBXSQLVAR.
#include "platform/fib/FibQuery.h"

#include "platform/fib/FibHooks.h"

#include <QMutexLocker>

#include <cstring>
#include <functional>

namespace harlock {

namespace {

int elementSize(const ISC_ARRAY_DESC& d)
{
    return d.array_desc_dtype == blr_varying || d.array_desc_dtype == blr_varying2
               ? d.array_desc_length + 2
               : d.array_desc_length;
}

int64_t elementCount(const ISC_ARRAY_DESC& d)
{
    int64_t n = 1;
    for (int i = 0; i < d.array_desc_dimensions; ++i)
        n *=
            d.array_desc_bounds[i].array_bound_upper - d.array_desc_bounds[i].array_bound_lower + 1;
    return n;
}

QVariant readElement(const ISC_ARRAY_DESC& d, const char* p, int charsetId)
{
    const int scale = d.array_desc_scale;
    auto scaled = [&](int64_t v) -> QVariant {
        if (scale < 0)
            return QVariant::fromValue(TFIBDecimal{v, scale});
        return QVariant(qlonglong(v));
    };
    switch (d.array_desc_dtype) {
    case blr_short: {
        short v;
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
        QByteArray b(p, d.array_desc_length);
        while (b.endsWith(' '))
            b.chop(1);
        return FIBDecodeText(charsetId, b);
    }
    case blr_varying:
    case blr_varying2: {
        uint16_t len;
        std::memcpy(&len, p, 2);
        return FIBDecodeText(charsetId, QByteArray(p + 2, qMin<int>(len, d.array_desc_length)));
    }
    case blr_cstring:
    case blr_cstring2:
        return FIBDecodeText(charsetId, QByteArray(p, int(qstrnlen(p, uint(d.array_desc_length)))));
    default:
        return {};
    }
}

bool writeElement(const ISC_ARRAY_DESC& d, char* p, const QVariant& value, int charsetId)
{
    const int scale = d.array_desc_scale;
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
        if (b.size() > d.array_desc_length)
            return false;
        std::memset(p, ' ', size_t(d.array_desc_length));
        std::memcpy(p, b.constData(), size_t(b.size()));
        return true;
    }
    case blr_varying:
    case blr_varying2: {
        const QByteArray b = FIBEncodeText(charsetId, value.toString());
        if (b.size() > d.array_desc_length)
            return false;
        const uint16_t len = uint16_t(b.size());
        std::memcpy(p, &len, 2);
        std::memcpy(p + 2, b.constData(), size_t(b.size()));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// The description comes from the column's (or target column's) relation and field.
static bool lookupBounds(TFIBQuery* query, const TFIBXSQLVAR& var, ISC_ARRAY_DESC& desc)
{
    TpFIBDatabase& db = query->DB();
    QMutexLocker lock(&db.Lock());
    const QByteArray rel = var.RelationName().toUtf8();
    const QByteArray field = var.SQLName().toUtf8();
    ISC_STATUS_ARRAY status{};
    std::memset(&desc, 0, sizeof desc);
    db.api().isc_array_lookup_bounds(status, db.Handle(), query->TR().Handle(), rel.constData(),
                                     field.constData(), &desc);
    return !db.CheckStatus(status, query);
}

TFIBArrayDesc TFIBXSQLVAR::ArrayDesc() const
{
    TFIBArrayDesc result;
    if (SQLType() != SQL_ARRAY)
        return result;
    ISC_ARRAY_DESC desc;
    if (!lookupBounds(FQuery, *this, desc))
        return result;
    result.ElementType = desc.array_desc_dtype;
    result.ElementLength = desc.array_desc_length;
    result.ElementScale = desc.array_desc_scale;
    for (int i = 0; i < desc.array_desc_dimensions; ++i)
        result.Bounds << TFIBArrayBound{desc.array_desc_bounds[i].array_bound_lower,
                                        desc.array_desc_bounds[i].array_bound_upper};
    return result;
}

QVariant TFIBXSQLVAR::AsArray() const
{
    if (IsNull() || CurType() != SQL_ARRAY)
        return {};
    if (FIsParam && FPendingArray)
        return FPendingArrayData;
    ISC_ARRAY_DESC desc;
    if (!lookupBounds(FQuery, *this, desc))
        return {};
    TpFIBDatabase& db = FQuery->DB();
    QMutexLocker lock(&db.Lock());
    const int size = elementSize(desc);
    ISC_LONG bytes = ISC_LONG(elementCount(desc) * size);
    std::vector<char> buffer(static_cast<size_t>(bytes), 0);
    ISC_QUAD id = AsQuad();
    ISC_STATUS_ARRAY status{};
    db.api().isc_array_get_slice(status, db.Handle(), FQuery->TR().Handle(), &id, &desc,
                                 buffer.data(), &bytes);
    if (db.CheckStatus(status, FQuery))
        return {};
    const int charset = EffectiveCharset();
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
                list << readElement(desc, p, charset);
                p += size;
            }
        }
        return list;
    };
    return QVariant(build(0));
}

void TFIBXSQLVAR::SetAsArray(const QVariant& value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store an array"));
    if (FDescribedType != SQL_ARRAY)
        ConversionError(QStringLiteral("not an array parameter"));
    Var()->sqltype = short(SQL_ARRAY | 1);
    Var()->sqllen = 8;
    const ISC_QUAD none{};
    WriteRaw(&none, 8);
    FPendingArray = true;
    FPendingArrayData = value;
}

void TFIBXSQLVAR::ApplyPendingArray()
{
    ISC_ARRAY_DESC desc;
    if (RelationName().isEmpty() || SQLName().isEmpty())
        ConversionError(QStringLiteral("the target column of the array is unknown"));
    if (!lookupBounds(FQuery, *this, desc))
        return;
    const int size = elementSize(desc);
    ISC_LONG bytes = ISC_LONG(elementCount(desc) * size);
    std::vector<char> buffer(size_t(bytes), 0);
    const int charset = EffectiveCharset();
    char* p = buffer.data();
    char* end = p + bytes;
    std::function<void(const QVariant&, int)> fill = [&](const QVariant& v, int dim) {
        const QVariantList list = v.toList();
        const int n = desc.array_desc_bounds[dim].array_bound_upper -
                      desc.array_desc_bounds[dim].array_bound_lower + 1;
        for (int i = 0; i < n; ++i) {
            const QVariant item = i < list.size() ? list.at(i) : QVariant();
            if (dim + 1 < desc.array_desc_dimensions) {
                fill(item, dim + 1);
            } else {
                if (p + size > end)
                    return;
                if (item.isValid() && !writeElement(desc, p, item, charset))
                    ConversionError(
                        QStringLiteral("array element %1 cannot be stored").arg(item.toString()));
                p += size;
            }
        }
    };
    fill(FPendingArrayData, 0);
    TpFIBDatabase& db = FQuery->DB();
    QMutexLocker lock(&db.Lock());
    ISC_QUAD id{};
    ISC_STATUS_ARRAY status{};
    db.api().isc_array_put_slice(status, db.Handle(), FQuery->TR().Handle(), &id, &desc,
                                 buffer.data(), &bytes);
    if (db.CheckStatus(status, FQuery))
        return;
    std::memcpy(Var()->sqldata, &id, 8);
    for (XSQLVAR* v : FVars)
        *v->sqlind = 0;
}

} // namespace harlock
