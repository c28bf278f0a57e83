/*
 * Runs SQL statements through the Firebird client library and converts values between Qt types and
 * the library's buffers. The text passes the rewriter hook and the parameter parser, is prepared,
 * and is described into output and input descriptors that the field and parameter objects point
 * into. Execution creates pending BLOBs and arrays first, then opens a cursor or takes a single
 * output row. Rows come from direct fetches or from a read-ahead thread with its own buffers.
 * Statement calls run under the database's lock, and the thread has to be stopped before the
 * statement is closed or freed.
 */
#include "platform/fib/FibQuery.h"

#include "platform/fib/FibBlobStream.h"
#include "platform/fib/FibHooks.h"

#include <QElapsedTimer>
#include <QRecursiveMutex>
#include <QLocale>
#include <QMutexLocker>

#include <chrono>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace harlock {

namespace {

// Rounds up to a multiple of a by integer division: for 10 and 8 it is 17 / 8 * 8 = 16, while 16
// stays 16.
int alignUp(int n, int a)
{
    return (n + a - 1) / a * a;
}


// Gives 1 for n of zero or less. The result fits int64_t up to n = 18.
int64_t pow10i(int n)
{
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Rounds a scaled integer to an integer, half away from zero.
int64_t roundScaled(int64_t value, int scale)
{
    // A positive scale means omitted zeros: 12 at scale 2 is 1200.
    if (scale >= 0)
        return value * pow10i(scale);
    // Division truncates toward zero, so the remainder has the sign of the value. At scale -2,
    // 12345 leaves 45, and 90 is below 100, giving 123; 12350 leaves 50, and 100 reaches 100,
    // giving 124; -12350 gives -124.
    const int64_t div = pow10i(-scale);
    const int64_t q = value / div;
    const int64_t r = value % div;
    if (2 * (r < 0 ? -r : r) >= div)
        return q + (value < 0 ? -1 : 1);
    return q;
}

// A decimal of the text with its own number of fraction digits.
std::optional<TFIBDecimal> decimalOfText(const QString& text)
{
    const QString t = text.trimmed();
    // A decimal comma is accepted only when the text has no point.
    qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0)
        dot = t.indexOf(QLatin1Char(','));
    int digits = 0;
    if (dot >= 0) {
        // "12.50" has its point at index 2 of 5 characters, so 2 digits and scale -2. With an
        // exponent the characters after the point are not all digits, so the full 18 are taken
        // instead.
        digits = int(t.size() - dot - 1);
        if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            digits = 18;
    }
    return TFIBDecimal::fromString(t, -qMin(digits, 18));
}

} // namespace

// ---------------------------------------------------------------- XSQLDA

TFIBXSQLDA::TFIBXSQLDA()
{
    // One slot from the start gives the first describe call a valid descriptor to fill in.
    Resize(1);
}

TFIBXSQLDA::~TFIBXSQLDA()
{
    std::free(FSqlda);
}

// Frees the old descriptor and both buffers, so addresses taken from them before are no longer
// valid. The new descriptor is zeroed: it has to be described again and then given buffers by
// AllocateBuffers.
void TFIBXSQLDA::Resize(int count)
{
    count = qMax(count, 1);
    std::free(FSqlda);
    // XSQLDA declares a single XSQLVAR at its end; the macro adds the room for the further ones.
    FSqlda = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count)));
    FSqlda->version = SQLDA_VERSION1;
    FSqlda->sqln = short(count);
    FBuffer.clear();
    FIndicators.clear();
}

// Needs a described descriptor. The first pass adds up the sizes and the second hands out
// addresses in one block, because a block that grew in between would move addresses already given.
// Both passes must compute lengths alike: a VARCHAR of 10 bytes takes 12, rounded to 16, and a
// 4-byte integer takes 8, so the block has 24 bytes and the offsets are 0 and 16.
void TFIBXSQLDA::AllocateBuffers()
{
    const int n = FSqlda->sqld;
    int size = 0;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = FSqlda->sqlvar[i];
        int len = v.sqllen;
        // The low bit of sqltype only marks a nullable value and is masked off. VARCHAR data
        // starts with a two-byte length that sqllen does not count.
        if ((v.sqltype & ~1) == SQL_VARYING)
            len += 2;
        size += alignUp(qMax(len, 1), 8);
    }
    FBuffer.assign(size_t(size), 0);
    FIndicators.assign(size_t(qMax(n, 1)), 0);
    int offset = 0;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = FSqlda->sqlvar[i];
        int len = v.sqllen;
        if ((v.sqltype & ~1) == SQL_VARYING)
            len += 2;
        v.sqldata = FBuffer.data() + offset;
        v.sqlind = &FIndicators[size_t(i)];
        offset += alignUp(qMax(len, 1), 8);
    }
}

// Copies the description but not the values: the buffers have the same sizes and start as zeros.
// The clone can be fetched into while the original keeps its row, and images can pass between the
// two because their layout is equal.
void TFIBXSQLDA::CloneFrom(const TFIBXSQLDA& other)
{
    const int count = other.FSqlda ? other.FSqlda->sqln : 1;
    Resize(count);
    if (!other.FSqlda)
        return;
    std::memcpy(FSqlda, other.FSqlda, XSQLDA_LENGTH(count));
    FBuffer.assign(other.FBuffer.size(), 0);
    FIndicators.assign(other.FIndicators.size(), 0);
    for (int i = 0; i < FSqlda->sqld; ++i) {
        XSQLVAR& v = FSqlda->sqlvar[i];
        const XSQLVAR& o = other.FSqlda->sqlvar[i];
        // After the memcpy the pointer still leads into the other object's block, so its offset
        // there is applied to the own block.
        if (o.sqldata)
            v.sqldata = FBuffer.data() + (o.sqldata - other.FBuffer.data());
        if (o.sqlind)
            v.sqlind = FIndicators.data() + (o.sqlind - other.FIndicators.data());
    }
}

// An image is the data block followed by the indicators; 24 data bytes and two indicators need 28
// bytes at the target.
void TFIBXSQLDA::SaveImage(char* target) const
{
    if (!FBuffer.empty())
        std::memcpy(target, FBuffer.data(), FBuffer.size());
    if (!FIndicators.empty())
        std::memcpy(target + FBuffer.size(), FIndicators.data(), FIndicators.size() * sizeof(short));
}

// Copies into the existing buffers instead of replacing them, so the sqldata and sqlind pointers
// stay valid. The source must come from a descriptor with the same layout.
void TFIBXSQLDA::LoadImage(const char* source)
{
    if (!FBuffer.empty())
        std::memcpy(FBuffer.data(), source, FBuffer.size());
    if (!FIndicators.empty())
        std::memcpy(FIndicators.data(), source + FBuffer.size(), FIndicators.size() * sizeof(short));
}

// ---------------------------------------------------------------- XSQLVAR

QString TFIBXSQLVAR::Alias() const
{
    // The names in an XSQLVAR come with a length and need not end in a zero, so the length is
    // passed along, here and in the next three methods.
    return QString::fromUtf8(Var()->aliasname, Var()->aliasname_length);
}

QString TFIBXSQLVAR::SQLName() const
{
    return QString::fromUtf8(Var()->sqlname, Var()->sqlname_length);
}

QString TFIBXSQLVAR::RelationName() const
{
    return QString::fromUtf8(Var()->relname, Var()->relname_length);
}

QString TFIBXSQLVAR::OwnerName() const
{
    return QString::fromUtf8(Var()->ownname, Var()->ownname_length);
}

// Works on the described type, since setting a parameter rewrites its sqltype. Text has the set in
// the low byte of the subtype and the collation above it, so 1028 (0x0404) gives set 4; a text
// BLOB has the set in its scale.
int TFIBXSQLVAR::CharsetID() const
{
    const int type = FDescribedType;
    if (type == SQL_TEXT || type == SQL_VARYING)
        return FDescribedSubType & 0xFF;
    if (type == SQL_BLOB && FDescribedSubType == 1)
        return FDescribedScale & 0xFF;
    return 0;
}

int TFIBXSQLVAR::EffectiveCharset() const
{
    // Set 0 says nothing about the encoding, so the set of the attachment decides when there is
    // one.
    const int cs = CharsetID();
    if (cs == 0 && FQuery && FQuery->Database())
        return FQuery->Database()->AttachmentCharsetId();
    return cs;
}

bool TFIBXSQLVAR::IsScaled() const
{
    const int type = SQLType();
    return (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && SQLScale() < 0;
}

int TFIBXSQLVAR::Precision() const
{
    // The number of digits that fit whatever their values: a SMALLINT ends at 32767, so 99999 is
    // out of reach and 4 digits remain.
    switch (SQLType()) {
    case SQL_SHORT:
        return 4;
    case SQL_LONG:
        return 9;
    case SQL_INT64:
        return 18;
    default:
        return 0;
    }
}

void TFIBXSQLVAR::ConversionError(const QString& what) const
{
    // Throws in each case, so the code after a call does not run; the conversion methods rely on
    // this in branches without a return.
    const QString prefix = FQuery ? TpFIBDatabase::ErrorPrefix(FQuery) : QString();
    throw EFIBClientError(0, (prefix.isEmpty() ? QString() : prefix + QStringLiteral("\r\n")) +
                                 QStringLiteral("%1: %2").arg(FName, what));
}

void TFIBXSQLVAR::SetIsNull(bool value)
{
    // Setting false only clears the indicators, after which the bytes already in the buffer count
    // as the value.
    if (!value) {
        for (XSQLVAR* v : FVars)
            *v->sqlind = 0;
        return;
    }
    if (!FIsParam && !Nullable())
        ConversionError(QStringLiteral("column is not nullable"));
    // A pending value left here would be written at execution and make the parameter non-null
    // again.
    FPendingBlob = false;
    FPendingArray = false;
    for (XSQLVAR* v : FVars) {
        // The library looks at the indicator only when the low bit of the type marks the value as
        // nullable.
        v->sqltype |= 1;
        *v->sqlind = -1;
    }
}

void TFIBXSQLVAR::Clear()
{
    SetIsNull(true);
}

// Parameters: every position of the name points at the same buffer; the
// value is written in its own type and the server converts it.
void TFIBXSQLVAR::WriteRaw(const void* data, int length)
{
    // Any new value replaces a pending one. SetAsBlob therefore raises its flag only after calling
    // this method.
    FPendingBlob = false;
    FPendingArray = false;
    if (!FIsParam) {
        // Result columns keep their buffers: only same-sized writes.
        if (length > Var()->sqllen + ((CurType() == SQL_VARYING) ? 2 : 0))
            ConversionError(QStringLiteral("value too long"));
        std::memcpy(Var()->sqldata, data, size_t(length));
        *Var()->sqlind = 0;
        return;
    }
    // The caller has already put the new type on the first position with setParamType; the loop
    // below copies it to the others.
    XSQLVAR* first = Var();
    // Each parameter has storage of its own that grows with the value, so a value may be longer
    // than the described length. Resizing can move it, which is why each position gets the address
    // again.
    FQuery->FParamData[size_t(FIndex)].resize(size_t(alignUp(qMax(length, 1), 8)));
    std::memcpy(FQuery->FParamData[size_t(FIndex)].data(), data, size_t(length));
    for (XSQLVAR* v : FVars) {
        v->sqldata = FQuery->FParamData[size_t(FIndex)].data();
        v->sqltype = first->sqltype | 1;
        v->sqlscale = first->sqlscale;
        v->sqlsubtype = first->sqlsubtype;
        v->sqllen = first->sqllen;
        *v->sqlind = 0;
    }
}

namespace {
// Describes the value that is about to be written and has to run before WriteRaw, which spreads
// these fields. The added bit keeps the parameter nullable whatever the server described.
void setParamType(XSQLVAR* v, int type, int len, int scale = 0, int subtype = 0)
{
    v->sqltype = short(type | 1);
    v->sqllen = short(len);
    v->sqlscale = short(scale);
    v->sqlsubtype = short(subtype);
}
} // namespace

void TFIBXSQLVAR::SetAsInt64(int64_t value)
{
    if (!FIsParam) {
        // A result column keeps its described type and width, while a parameter is free to change
        // its type below.
        switch (FDescribedType) {
        case SQL_SHORT: {
            const short s = short(value);
            WriteRaw(&s, 2);
            return;
        }
        case SQL_LONG: {
            const ISC_LONG l = ISC_LONG(value);
            WriteRaw(&l, 4);
            return;
        }
        case SQL_INT64: {
            const ISC_INT64 l = value;
            WriteRaw(&l, 8);
            return;
        }
        default:
            ConversionError(QStringLiteral("cannot store an integer"));
        }
    }
    // Text and BLOB parameters get the digits as text, so 42 arrives as "42" in the parameter's
    // character set.
    if (FDescribedType == SQL_BLOB || FDescribedType == SQL_TEXT || FDescribedType == SQL_VARYING) {
        SetAsString(QString::number(value));
        return;
    }
    setParamType(Var(), SQL_INT64, 8);
    const ISC_INT64 v = value;
    WriteRaw(&v, 8);
}

void TFIBXSQLVAR::SetAsDecimal(const TFIBDecimal& value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a decimal"));
    if (FDescribedType == SQL_BLOB || FDescribedType == SQL_TEXT || FDescribedType == SQL_VARYING) {
        SetAsString(value.toString());
        return;
    }
    setParamType(Var(), SQL_INT64, 8, value.Scale);
    const ISC_INT64 v = value.Unscaled;
    WriteRaw(&v, 8);
}

void TFIBXSQLVAR::SetAsDouble(double value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a double"));
    if (FDescribedType == SQL_BLOB || FDescribedType == SQL_TEXT || FDescribedType == SQL_VARYING) {
        // The shortest text that reads back as the same double, so 0.1 is sent as "0.1".
        SetAsString(QString::number(value, 'g', QLocale::FloatingPointShortest));
        return;
    }
    if (FDescribedType == SQL_FLOAT) {
        // A FLOAT takes the nearest single: a double that rounds to the largest single is
        // that single (the server would refuse it as beyond the range), one past it overflows.
        const float single = float(value);
        // A finite value whose single is infinite, such as 1e39, leaves this branch and goes as a
        // double; infinities and NaN themselves stay in it.
        if (std::isfinite(single) || !std::isfinite(value)) {
            setParamType(Var(), SQL_FLOAT, 4);
            WriteRaw(&single, 4);
            return;
        }
    }
    setParamType(Var(), SQL_DOUBLE, 8);
    WriteRaw(&value, 8);
}

void TFIBXSQLVAR::SetAsTimeStamp(const TFIBTimeStamp& value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a date-time"));
    // A value without a date is sent as TIME, any other as TIMESTAMP; the described type is not
    // consulted here.
    if (!value.Date.isValid()) {
        setParamType(Var(), SQL_TYPE_TIME, 4);
        const ISC_TIME t = value.Time;
        WriteRaw(&t, 4);
        return;
    }
    setParamType(Var(), SQL_TIMESTAMP, 8);
    const ISC_TIMESTAMP ts = value.toISC();
    WriteRaw(&ts, 8);
}

void TFIBXSQLVAR::SetAsDate(double value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a date"));
    // Only the date part of the converted value is written, so a time of day in the number is
    // dropped.
    const TFIBTimeStamp ts = TFIBTimeStamp::fromDateTime(value);
    setParamType(Var(), SQL_TYPE_DATE, 4);
    const ISC_DATE d = ts.toISCDate();
    WriteRaw(&d, 4);
}

void TFIBXSQLVAR::SetAsTime(double value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a time"));
    // The counterpart of SetAsDate: the date part is dropped.
    const TFIBTimeStamp ts = TFIBTimeStamp::fromDateTime(value);
    setParamType(Var(), SQL_TYPE_TIME, 4);
    const ISC_TIME t = ts.Time;
    WriteRaw(&t, 4);
}

void TFIBXSQLVAR::SetAsBoolean(bool value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a boolean"));
    // Only a BOOLEAN parameter, or an untyped one as in "? is null", takes a real boolean. Others
    // get 1 or 0, which SetAsInt64 turns into text where the parameter is text.
    if (FDescribedType != SQL_BOOLEAN && FDescribedType != SQL_NULL) {
        SetAsInt64(value ? 1 : 0);
        return;
    }
    setParamType(Var(), SQL_BOOLEAN, 1);
    const FB_BOOLEAN b = value ? FB_TRUE : FB_FALSE;
    WriteRaw(&b, 1);
}

void TFIBXSQLVAR::SetAsString(const QString& value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store text"));
    if (FDescribedType == SQL_BLOB) {
        SetAsBlob(FIBEncodeText(EffectiveCharset(), value));
        return;
    }
    // Words other than these six fall through and are sent as text, which leaves the verdict to
    // the server.
    if (FDescribedType == SQL_BOOLEAN) {
        const QString t = value.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("t")) {
            SetAsBoolean(true);
            return;
        }
        if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("f")) {
            SetAsBoolean(false);
            return;
        }
    }
    if (FDescribedType == SQL_TIMESTAMP || FDescribedType == SQL_TYPE_DATE ||
        FDescribedType == SQL_TYPE_TIME) {
        // A text in the program's date-time format; the server reads ISO text itself.
        if (auto ts = FIBParseTimeStamp(value, 4)) {
            // Without its date the value is sent as TIME by SetAsTimeStamp; with it, a TIMESTAMP
            // would go to a TIME parameter.
            if (FDescribedType == SQL_TYPE_TIME && ts->Date.isValid())
                ts->Date = QDate();
            SetAsTimeStamp(*ts);
            return;
        }
    }
    const bool text = FDescribedType == SQL_TEXT || FDescribedType == SQL_VARYING;
    // A text parameter is encoded in its own set. Text for another type, such as a number or a
    // date that did not parse, goes in the attachment's set and the server converts it.
    const int cs = text ? EffectiveCharset() : AttachmentCharset();
    WriteVarying(FIBEncodeText(cs, value), text ? FDescribedSubType : cs);
}

int TFIBXSQLVAR::AttachmentCharset() const
{
    return FQuery && FQuery->Database() ? FQuery->Database()->AttachmentCharsetId() : 0;
}

void TFIBXSQLVAR::WriteVarying(const QByteArray& bytes, int subtype)
{
    // The limit is checked before the length is narrowed to 16 bits below.
    if (bytes.size() > MaxTextLiteralBytes)
        ConversionError(QStringLiteral("text too long"));
    // The layout of VARCHAR data is a two-byte length followed by the bytes: "abc" makes a 5-byte
    // buffer, while sqllen is 3.
    QByteArray data(2 + bytes.size(), '\0');
    const uint16_t len = uint16_t(bytes.size());
    std::memcpy(data.data(), &len, 2);
    std::memcpy(data.data() + 2, bytes.constData(), size_t(bytes.size()));
    setParamType(Var(), SQL_VARYING, int(bytes.size()), 0, subtype);
    WriteRaw(data.constData(), int(data.size()));
}

// Sends text whatever type was described. Text over the limit returns false and leaves the
// parameter untouched, where SetAsString would throw for a non-BLOB parameter.
bool TFIBXSQLVAR::SetAsTextLiteral(const QString& value)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store text"));
    const int cs = AttachmentCharset();
    const QByteArray bytes = FIBEncodeText(cs, value);
    if (bytes.size() > MaxTextLiteralBytes)
        return false;
    WriteVarying(bytes, cs);
    return true;
}

void TFIBXSQLVAR::SetAsExactLiteral(int64_t unscaled, int scale)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a number"));
    // Unlike SetAsDecimal, this sends a number even when the parameter was described as text or
    // BLOB.
    setParamType(Var(), SQL_INT64, 8, scale);
    const ISC_INT64 v = unscaled;
    WriteRaw(&v, 8);
}

void TFIBXSQLVAR::SetAsBlob(const QByteArray& bytes)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a BLOB"));
    if (FDescribedType != SQL_BLOB) {
        // Bytes for a text parameter.
        QByteArray data(2 + bytes.size(), '\0');
        const uint16_t len = uint16_t(bytes.size());
        std::memcpy(data.data(), &len, 2);
        std::memcpy(data.data() + 2, bytes.constData(), size_t(bytes.size()));
        // A text parameter keeps its described set; for other types subtype 1 marks the bytes as
        // OCTETS, so they are not converted between sets.
        setParamType(
            Var(), SQL_VARYING, int(bytes.size()), 0,
            (FDescribedType == SQL_TEXT || FDescribedType == SQL_VARYING) ? FDescribedSubType : 1);
        WriteRaw(data.constData(), int(data.size()));
        return;
    }
    // Created at execution, in the statement's transaction.
    setParamType(Var(), SQL_BLOB, 8, FDescribedScale, FDescribedSubType);
    // The zero id only holds the place; ApplyPending writes the real one into this buffer.
    const ISC_QUAD none{};
    WriteRaw(&none, 8);
    // Set after WriteRaw, which clears the flag.
    FPendingBlob = true;
    FPendingBlobData = bytes;
}

// Refers to a BLOB or array that already exists. WriteRaw clears the pending flags, so nothing is
// created at execution.
void TFIBXSQLVAR::SetAsQuad(const ISC_QUAD& id)
{
    if (!FIsParam)
        ConversionError(QStringLiteral("cannot store a BLOB id"));
    setParamType(Var(), FDescribedType == SQL_ARRAY ? SQL_ARRAY : SQL_BLOB, 8, FDescribedScale,
                 FDescribedSubType);
    WriteRaw(&id, 8);
}

void TFIBXSQLVAR::SetValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    const int id = value.typeId();
    // The ids of registered types are compared here because they are not among the built-in
    // constants the switch uses.
    if (id == qMetaTypeId<TFIBDecimal>())
        return SetAsDecimal(value.value<TFIBDecimal>());
    if (id == qMetaTypeId<TFIBTimeStamp>())
        return SetAsTimeStamp(value.value<TFIBTimeStamp>());
    switch (id) {
    case QMetaType::Bool:
        return SetAsBoolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Long:
        return SetAsInt64(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // Values above 9223372036854775807 do not fit a signed 64-bit integer; they go as digits
        // and the server converts them.
        if (u > qulonglong(std::numeric_limits<int64_t>::max()))
            return SetAsString(QString::number(u));
        return SetAsInt64(int64_t(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return SetAsDouble(value.toDouble());
    case QMetaType::QDate: {
        // SetAsDate takes a day number, so the date makes the detour through a time stamp whose
        // time is not set.
        TFIBTimeStamp ts;
        ts.Date = value.toDate();
        return SetAsDate(ts.toDateTime());
    }
    case QMetaType::QTime:
        return SetAsTimeStamp(TFIBTimeStamp::fromQTime(value.toTime()));
    case QMetaType::QDateTime:
        return SetAsTimeStamp(TFIBTimeStamp::fromQDateTime(value.toDateTime()));
    case QMetaType::QByteArray:
        return SetAsBlob(value.toByteArray());
    case QMetaType::QVariantList:
        return SetAsArray(value);
    default:
        return SetAsString(value.toString());
    }
}

// ---- reading

namespace {

QByteArray rawText(const XSQLVAR* v)
{
    const int type = v->sqltype & ~1;
    if (type == SQL_VARYING) {
        uint16_t len;
        // The length in front of the data tells how much of the buffer belongs to this row; bytes
        // behind it may be left from an earlier one.
        std::memcpy(&len, v->sqldata, 2);
        return QByteArray(v->sqldata + 2, qMin<int>(len, v->sqllen < 0 ? 0 : 65533));
    }
    // CHAR has no length of its own: the whole field is returned with its padding, which AsString
    // deals with.
    return QByteArray(v->sqldata, v->sqllen);
}

// Returns the stored integer without applying the scale, so 12.50 comes back as 1250. Other types
// give 0, so callers check the type first. The memcpy makes no demand on the alignment of the
// buffer.
int64_t rawInteger(const XSQLVAR* v)
{
    switch (v->sqltype & ~1) {
    case SQL_SHORT: {
        short s;
        std::memcpy(&s, v->sqldata, 2);
        return s;
    }
    case SQL_LONG: {
        ISC_LONG l;
        std::memcpy(&l, v->sqldata, 4);
        return l;
    }
    case SQL_INT64: {
        ISC_INT64 l;
        std::memcpy(&l, v->sqldata, 8);
        return l;
    }
    default:
        return 0;
    }
}

} // namespace

TFIBDecimal TFIBXSQLVAR::AsDecimal() const
{
    if (IsNull())
        return {};
    switch (CurType()) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Exact: the stored integer and its scale are taken over as they are.
        return TFIBDecimal{rawInteger(Var()), CurScale()};
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        // The detour through the shortest text gives the digits a reader would expect: 0.1 becomes
        // one fraction digit, not the long binary expansion.
        if (auto d =
                decimalOfText(QString::number(AsDouble(), 'g', QLocale::FloatingPointShortest)))
            return *d;
        ConversionError(QStringLiteral("value out of range"));
    }
    case SQL_BOOLEAN:
        return TFIBDecimal{AsBoolean() ? 1 : 0, 0};
    default: {
        const QString text = AsString();
        if (auto d = decimalOfText(text))
            return *d;
        ConversionError(QStringLiteral("'%1' is not a number").arg(text));
    }
    }
}

int64_t TFIBXSQLVAR::AsInt64() const
{
    if (IsNull())
        return 0;
    switch (CurType()) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Fractions are rounded, not cut: 12.50 is stored as 1250 with scale -2 and gives 13.
        return roundScaled(rawInteger(Var()), CurScale());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // llround also rounds halves away from zero, so floating and scaled columns agree.
        return std::llround(AsDouble());
    case SQL_BOOLEAN:
        return AsBoolean() ? 1 : 0;
    default: {
        // Text takes the way through a decimal, so "2.5" becomes 25 with scale -1 and then 3. Text
        // that is no number throws in AsDecimal.
        const TFIBDecimal d = AsDecimal();
        return roundScaled(d.Unscaled, d.Scale);
    }
    }
}

int32_t TFIBXSQLVAR::AsInteger() const
{
    const int64_t v = AsInt64();
    // Checked while the value still has 64 bits; a value outside the 32-bit range throws instead
    // of wrapping.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        ConversionError(QStringLiteral("integer overflow"));
    return int32_t(v);
}

double TFIBXSQLVAR::AsDouble() const
{
    if (IsNull())
        return 0;
    const XSQLVAR* v = Var();
    switch (CurType()) {
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, v->sqldata, 4);
        return f;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, v->sqldata, 8);
        return d;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return TFIBDecimal{rawInteger(v), CurScale()}.toDouble();
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return AsDateTime();
    case SQL_BOOLEAN:
        return AsBoolean() ? 1 : 0;
    default: {
        bool ok = false;
        // Blanks are trimmed first, so the padding of a CHAR column does not make a number
        // unreadable.
        const QString text = AsString().trimmed();
        const double d = text.toDouble(&ok);
        if (!ok)
            ConversionError(QStringLiteral("'%1' is not a number").arg(text));
        return d;
    }
    }
}

TFIBTimeStamp TFIBXSQLVAR::AsTimeStamp() const
{
    if (IsNull())
        return {};
    const XSQLVAR* v = Var();
    switch (CurType()) {
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, v->sqldata, 8);
        return TFIBTimeStamp::fromISC(ts);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, v->sqldata, 4);
        return TFIBTimeStamp::fromISCDate(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, v->sqldata, 4);
        return TFIBTimeStamp::fromISCTime(t);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TFIBTimeStamp::fromDateTime(AsDouble());
    default: {
        const QString text = AsString();
        // Types without a date-time form of their own are read by their text; text that does not
        // parse throws.
        if (auto ts = FIBParseTimeStamp(text, 4))
            return *ts;
        ConversionError(QStringLiteral("'%1' is not a date-time").arg(text));
    }
    }
}

TFIBTimeStamp TFIBXSQLVAR::AsTimeStampDate() const
{
    TFIBTimeStamp ts = AsTimeStamp();
    ts.Time = 0;
    return ts;
}

double TFIBXSQLVAR::AsTime() const
{
    TFIBTimeStamp ts = AsTimeStamp();
    ts.Date = QDate();
    // The time as a fraction of a day: half of TicksPerDay, which is noon, gives 0.5.
    return double(ts.Time) / double(TFIBTimeStamp::TicksPerDay);
}

bool TFIBXSQLVAR::AsBoolean() const
{
    if (IsNull())
        return false;
    switch (CurType()) {
    case SQL_BOOLEAN:
        return *reinterpret_cast<const FB_BOOLEAN*>(Var()->sqldata) != FB_FALSE;
    case SQL_TEXT:
    case SQL_VARYING: {
        // Trimming lets a padded CHAR such as "true " count as true. Text outside this list is
        // false and raises no error.
        const QString t = AsString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1") ||
               t == QLatin1String("y") || t == QLatin1String("yes");
    }
    default:
        return AsInt64() != 0;
    }
}

QString TFIBXSQLVAR::AsString() const
{
    if (IsNull())
        return {};
    const XSQLVAR* v = Var();
    switch (CurType()) {
    case SQL_TEXT: {
        const int cs = EffectiveCharset();
        QString s = FIBDecodeText(cs, rawText(v));
        // Only a column of a multi-byte set is padded to its byte length; a NONE
        // column read through a multi-byte attachment set is not.
        const int own = CharsetID();
        // With four bytes per character an sqllen of 12 gives 3 characters, and the decoded text
        // is cut to that. The -1 turns the cut off for single-byte sets and for columns without a
        // set.
        const int chars =
            own != 0 && FIBCharsetBytesPerChar(own) > 1 ? v->sqllen / FIBCharsetBytesPerChar(own) : -1;
        // Multi-byte sets pad to the byte length; the length counts characters, a
        // character beyond the BMP being two UTF-16 units.
        if (chars >= 0 && s.size() > chars) {
            // Steps over one character per round, two units for a surrogate pair, so the cut
            // cannot fall inside a pair.
            qsizetype at = 0;
            for (int kept = 0; kept < chars && at < s.size(); ++kept)
                at += s[at].isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate() ? 2 : 1;
            s.truncate(at);
        }
        // Comes after the cut, so what is trimmed here are the blanks within the declared length.
        if (FQuery && (FQuery->Options() & qoTrimCharFields)) {
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
        }
        return s;
    }
    case SQL_VARYING:
        return FIBDecodeText(EffectiveCharset(), rawText(v));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (CurScale() == 0)
            return QString::number(rawInteger(v));
        return TFIBDecimal{rawInteger(v), CurScale()}.toString();
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, v->sqldata, 4);
        return QString::number(f, 'g', QLocale::FloatingPointShortest);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QString::number(AsDouble(), 'g', QLocale::FloatingPointShortest);
    case SQL_TYPE_DATE: {
        const QDate d = AsTimeStamp().Date;
        return QStringLiteral("%1-%2-%3")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    }
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        return FIBFormatTimeStamp(AsTimeStamp(), 4);
    case SQL_BOOLEAN:
        return AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case SQL_BLOB:
        if (CurSubType() == 1)
            return AsBlobText();
        // Latin-1 maps each byte to the character with the same number, so binary content keeps
        // its byte values.
        return QString::fromLatin1(AsBlob());
    case SQL_ARRAY:
        return QStringLiteral("(ARRAY)");
    default:
        return {};
    }
}

// The type of the QVariant follows the column: scaled integers stay exact as TFIBDecimal, a BIGINT
// is a qlonglong, and NULL is an invalid variant. SetValue accepts these types, which RecordCount
// uses to hand values from one query to another.
QVariant TFIBXSQLVAR::Value() const
{
    if (IsNull())
        return {};
    switch (CurType()) {
    case SQL_TEXT:
    case SQL_VARYING:
        return AsString();
    case SQL_SHORT:
    case SQL_LONG:
        if (CurScale() < 0)
            return QVariant::fromValue(AsDecimal());
        return int(rawInteger(Var()));
    case SQL_INT64:
        if (CurScale() < 0)
            return QVariant::fromValue(AsDecimal());
        return qlonglong(rawInteger(Var()));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return AsDouble();
    case SQL_TYPE_DATE:
        return AsTimeStamp().Date;
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        return QVariant::fromValue(AsTimeStamp());
    case SQL_BOOLEAN:
        return AsBoolean();
    case SQL_BLOB:
        if (CurSubType() == 1)
            return AsBlobText();
        return AsBlob();
    case SQL_ARRAY:
        return AsArray();
    default:
        return {};
    }
}

ISC_QUAD TFIBXSQLVAR::AsQuad() const
{
    // NULL and columns that are neither BLOB nor array yield the zero id.
    ISC_QUAD q{};
    if (!IsNull() && (CurType() == SQL_BLOB || CurType() == SQL_ARRAY))
        std::memcpy(&q, Var()->sqldata, 8);
    return q;
}

QByteArray TFIBXSQLVAR::AsBlob() const
{
    if (IsNull())
        return {};
    if (CurType() != SQL_BLOB) {
        if (IsText())
            return rawText(Var());
        return QByteArray(Var()->sqldata, Var()->sqllen);
    }
    // Before execution there is no BLOB on the server yet, so the bytes set by the caller are
    // returned.
    if (FIsParam && FPendingBlob)
        return FPendingBlobData;
    return TFIBBlobStream::ReadBlob(FQuery->DB(), FQuery->TR(), AsQuad(), FQuery);
}

QString TFIBXSQLVAR::AsBlobText() const
{
    if (IsNull())
        return {};
    if (CurType() != SQL_BLOB)
        return AsString();
    return FIBDecodeText(EffectiveCharset(), AsBlob());
}

int64_t TFIBXSQLVAR::BlobSize() const
{
    if (IsNull() || CurType() != SQL_BLOB)
        return 0;
    if (FIsParam && FPendingBlob)
        return FPendingBlobData.size();
    // Opens the BLOB in the query's transaction just to ask for its size; one that does not open
    // counts as 0.
    TFIBBlobStream blob(FQuery->DB(), FQuery->TR(), FQuery);
    if (!blob.Open(AsQuad()))
        return 0;
    return blob.Size();
}

// Called by ExecQuery for each parameter before the statement runs, when the transaction is
// active. The flag and the bytes of a BLOB stay in place, so executing again creates a fresh BLOB
// from them.
void TFIBXSQLVAR::ApplyPending()
{
    if (FPendingArray) {
        ApplyPendingArray();
        return;
    }
    if (!FPendingBlob)
        return;
    TFIBBlobStream blob(FQuery->DB(), FQuery->TR(), FQuery);
    if (!blob.Create())
        return;
    if (!blob.Write(FPendingBlobData)) {
        // Discards what was written so far; the parameter's buffer keeps its old content.
        blob.Cancel();
        return;
    }
    const ISC_QUAD id = blob.Close();
    // All positions of the parameter point at this one buffer, so the id is written once.
    std::memcpy(Var()->sqldata, &id, 8);
    for (XSQLVAR* v : FVars)
        *v->sqlind = 0;
}

// ---------------------------------------------------------------- query

TFIBQuery::TFIBQuery(QObject* owner) : QObject(owner)
{
    RegisterFIBMetaTypes();
}

TFIBQuery::~TFIBQuery()
{
    // The thread uses the database and the statement, so it has to end before either goes away.
    StopReadAhead();
    if (FDatabase) {
        try {
            // Freeing may throw, and an exception must not leave a destructor. Leaving the
            // database's list happens in both cases.
            FreeHandle();
        } catch (const std::exception&) {
        }
        FDatabase->RemoveQuery(this);
    }
}

void TFIBQuery::SetDatabase(TpFIBDatabase* database)
{
    if (database == FDatabase)
        return;
    if (FDatabase) {
        // The handle belongs to the old connection, so it is dropped while FDatabase still points
        // there.
        FreeHandle();
        FDatabase->RemoveQuery(this);
    }
    FDatabase = database;
    if (FDatabase)
        FDatabase->AddQuery(this);
}

void TFIBQuery::SetTransaction(TFIBTransaction* transaction)
{
    if (transaction == FTransaction)
        return;
    // An open cursor lives in the old transaction and is closed; the prepared statement is kept.
    if (FOpen)
        Close();
    FTransaction = transaction;
}

void TFIBQuery::SetSQL(const QStringList& lines)
{
    // New text needs a new statement. The parameter objects go as well, and the values set on them
    // with them.
    if (FPrepared || FHandle)
        FreeHandle();
    FSQL = lines;
    FReadySQL.clear();
    FParams.clear();
    FFields.clear();
}

void TFIBQuery::SetSQLText(const QString& text)
{
    SetSQL(text.split(QLatin1Char('\n')));
}

// Unlike SetSQL this keeps the statement handle: the next Prepare puts the new text on the same
// one.
void TFIBQuery::ReplaceSQLText(const QString& text)
{
    if (FOpen)
        Close();
    FPrepared = false;
    FSQL = text.split(QLatin1Char('\n'));
    FReadySQL.clear();
    FParams.clear();
    FFields.clear();
}

void TFIBQuery::SetParamCheck(bool value)
{
    // The switch changes the text that is sent, so a statement prepared under the old setting no
    // longer fits.
    if (value != FParamCheck && FPrepared)
        FreeHandle();
    FParamCheck = value;
}

TpFIBDatabase& TFIBQuery::DB() const
{
    if (!FDatabase)
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nDatabase not assigned"));
    return *FDatabase;
}

TFIBTransaction& TFIBQuery::TR() const
{
    if (!FTransaction)
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nTransaction not assigned"));
    return *FTransaction;
}

bool TFIBQuery::IsMonitored() const
{
    if (!FMonitored || FSQLMonitorSupport == msDisabled)
        return false;
    // The transaction's setting decides here, and the database's only when no transaction is
    // assigned.
    if (FSQLMonitorSupport == msTransactionDriven)
        return FTransaction ? FTransaction->IsMonitored() : (FDatabase && FDatabase->IsMonitored());
    if (FSQLMonitorSupport == msDatabaseDriven)
        return FDatabase && FDatabase->IsMonitored();
    return true;
}

TFIBSQLMonitorHook* TFIBQuery::Monitor() const
{
    return IsMonitored() ? MonitorHook() : nullptr;
}

void TFIBQuery::CheckDatabase() const
{
    if (!DB().Connected())
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nDatabase is not connected"));
}

void TFIBQuery::EnsureTransaction()
{
    TFIBTransaction& tr = TR();
    // A transaction without a default database adopts this one; a default set before is not
    // replaced.
    if (tr.DefaultDatabase() != FDatabase && !tr.DefaultDatabase())
        tr.SetDefaultDatabase(FDatabase);
    if (!tr.Active()) {
        // Without this option the query does not start a transaction itself but reports that none
        // is active.
        if (!(FOptions & qoStartTransaction))
            DB().RaiseTransactionNotActive(this);
        tr.StartTransaction();
    }
}

// Callers leave at once on true, so a failed call ends the operation even when no exception is
// thrown.
bool TFIBQuery::CheckStatus(const ISC_STATUS* status)
{
    return DB().CheckStatus(status, this);
}

void TFIBQuery::ReportError(int flag, const std::exception& error)
{
    if (auto* hook = Monitor())
        hook->SQLError(this, QString(), flag, error);
}

// Replaces the parameter marks by "?" and lists one name per "?" in order, empty for a positional
// one; Describe pairs names and positions by that order. "a = :id and b = ?" becomes "a = ? and b
// = ?" with the names ID and an empty one.
QString TFIBQuery::ParseParams(const QString& sql, QStringList& names)
{
    names.clear();
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    // No parameters in the bodies of PSQL modules; EXECUTE BLOCK has them in
    // its header only (before the first AS). The statement's first word comes
    // after the blanks and comments that the server passes over.
    qsizetype first = 0;
    while (first < n) {
        if (sql[first] == QLatin1Char(' ') || sql[first] == QLatin1Char('\t') ||
            sql[first] == QLatin1Char('\r') || sql[first] == QLatin1Char('\n')) {
            ++first;
        } else if (sql[first] == QLatin1Char('-') && first + 1 < n &&
                   sql[first + 1] == QLatin1Char('-')) {
            while (first < n && sql[first] != QLatin1Char('\n'))
                ++first;
        } else if (sql[first] == QLatin1Char('/') && first + 1 < n &&
                   sql[first + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), first + 2);
            // A comment that is not closed runs to the end of the text, which ends the loop.
            first = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    // Folding line breaks and repeated blanks lets "execute", a line break and "block" match as
    // one phrase.
    const QString head = sql.mid(first, 40).toUpper().simplified();
    const bool module =
        head.startsWith(QLatin1String("CREATE ")) || head.startsWith(QLatin1String("ALTER ")) ||
        head.startsWith(QLatin1String("RECREATE ")) || head.startsWith(QLatin1String("SET TERM"));
    if (module)
        return sql;
    const bool block = head.startsWith(QLatin1String("EXECUTE BLOCK"));
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Literals and delimited names are copied as they stand, so the colon in '12:30' is no
        // parameter. A doubled quote stays inside, as in 'it''s'.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i;
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Without a closing quote i has reached n, and the bound makes the copy end with the
            // last character.
            out += QStringView(sql).mid(start, qMin(i, n - 1) - start + 1);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype start = i;
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            // The comment is copied whole, so a colon or a question mark inside it is not taken as
            // a parameter.
            out += QStringView(sql).mid(start, i - start);
            if (i < n)
                out += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            // Points at the last character of the comment, since the loop adds one.
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // The AS that ends the header stands outside parentheses; one inside, as in a cast, does
        // not count. The neighbouring characters are checked so that BASE or AS_OF does not match.
        // From here on the text is copied unchanged, because colons in the body mark PSQL
        // variables.
        if (block && depth == 0 && (c == QLatin1Char('A') || c == QLatin1Char('a')) && i + 1 < n &&
            (sql[i + 1] == QLatin1Char('S') || sql[i + 1] == QLatin1Char('s')) &&
            (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_'))) &&
            (i + 2 >= n || !(sql[i + 2].isLetterOrNumber() || sql[i + 2] == QLatin1Char('_')))) {
            out += QStringView(sql).mid(i);
            return out;
        }
        // ":NAME" and "?NAME" are named parameters; a bare "?" is a positional one.
        const bool namedMark = c == QLatin1Char('?') && i + 1 < n &&
                               (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_') ||
                                sql[i + 1] == QLatin1Char('"'));
        if ((c == QLatin1Char(':') || namedMark) && i + 1 < n) {
            const QChar d = sql[i + 1];
            if (d == QLatin1Char('"')) {
                // A quoted name keeps its case; "" stands for one quote inside it.
                QString name;
                qsizetype j = i + 2;
                for (; j < n; ++j) {
                    if (sql[j] != QLatin1Char('"')) {
                        name += sql[j];
                        continue;
                    }
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        ++j;
                        continue;
                    }
                    break;
                }
                // An unclosed or empty name is no parameter; the mark is then copied like other
                // text.
                if (j < n && !name.isEmpty()) {
                    names << name;
                    out += QLatin1Char('?');
                    i = j;
                    continue;
                }
            } else if (d.isLetterOrNumber() || d == QLatin1Char('_') || d == QLatin1Char('$')) {
                qsizetype j = i + 1;
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                                 sql[j] == QLatin1Char('$')))
                    ++j;
                // Plain names are stored in upper case, so :id and :ID become one parameter in
                // Describe, which compares names exactly.
                names << sql.mid(i + 1, j - i - 1).toUpper();
                out += QLatin1Char('?');
                i = j - 1;
                continue;
            }
        }
        // The empty entry keeps the list in step with the question marks.
        if (c == QLatin1Char('?'))
            names << QString();
        out += c;
    }
    return out;
}

QString TFIBQuery::BuildReadySQL()
{
    QString text = SQLText();
    // The rewriter runs before the parser, so parameter marks that it adds or removes are taken
    // into account.
    if (FRewriteSQL && FIBHooks().PrepareStatementText)
        text = FIBHooks().PrepareStatementText(text);
    FSourceParamNames.clear();
    if (FParamCheck)
        text = ParseParams(text, FSourceParamNames);
    return text;
}

// Relies on Prepare having filled the output descriptor. Turns each column into a field object and
// each distinct parameter name into one parameter object, whose pointers lead into the two
// descriptors.
void TFIBQuery::Describe()
{
    TpFIBDatabase& db = DB();
    const TFIBClientEntries& e = db.api();
    ISC_STATUS_ARRAY status{};
    const unsigned short dialect = static_cast<unsigned short>(db.SQLDialect());

    // Output columns.
    XSQLDA* out = FOut.Sqlda();
    // sqld is the number of columns the statement has and sqln the number of slots. With 20
    // columns and 16 slots the descriptor grows and is described a second time.
    if (out->sqld > out->sqln) {
        FOut.Resize(out->sqld);
        out = FOut.Sqlda();
        e.isc_dsql_describe(status, &FHandle, dialect, out);
        if (CheckStatus(status))
            return;
    }
    FOut.AllocateBuffers();
    FFields.clear();
    for (int i = 0; i < out->sqld; ++i) {
        auto v = std::make_unique<TFIBXSQLVAR>();
        v->FQuery = this;
        v->FIndex = i;
        XSQLVAR* x = &out->sqlvar[i];
        v->FVars.push_back(x);
        v->FName = QString::fromUtf8(x->sqlname, x->sqlname_length);
        // An expression column may have no column name of its own; its alias takes that place.
        if (v->FName.isEmpty())
            v->FName = QString::fromUtf8(x->aliasname, x->aliasname_length);
        // Kept apart from sqltype because setting a parameter overwrites that field, while the
        // conversions still need the type the server asked for.
        v->FDescribedType = x->sqltype & ~1;
        v->FDescribedSubType = x->sqlsubtype;
        v->FDescribedScale = x->sqlscale;
        FFields.push_back(std::move(v));
    }

    // Input parameters.
    e.isc_dsql_describe_bind(status, &FHandle, dialect, FIn.Sqlda());
    if (CheckStatus(status))
        return;
    XSQLDA* in = FIn.Sqlda();
    if (in->sqld > in->sqln) {
        FIn.Resize(in->sqld);
        in = FIn.Sqlda();
        e.isc_dsql_describe_bind(status, &FHandle, dialect, in);
        if (CheckStatus(status))
            return;
    }
    // Has to come before the loop, which passes the buffer addresses on to repeated names.
    FIn.AllocateBuffers();
    FParams.clear();
    FParamData.clear();
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR* x = &in->sqlvar[i];
        const QString name = i < FSourceParamNames.size() ? FSourceParamNames.at(i) : QString();
        TFIBXSQLVAR* shared = nullptr;
        if (!name.isEmpty()) {
            for (auto& p : FParams)
                if (p->FName == name)
                    shared = p.get();
        }
        // In "a = :X or b = :X" the second position joins the object of the first, so there are
        // two descriptor entries but one parameter.
        if (shared) {
            // The same buffer and indicator as the first position.
            x->sqldata = shared->Var()->sqldata;
            x->sqlind = shared->Var()->sqlind;
            shared->FVars.push_back(x);
            continue;
        }
        auto v = std::make_unique<TFIBXSQLVAR>();
        v->FQuery = this;
        // Counts distinct parameters, not positions, because it also indexes FParamData.
        v->FIndex = int(FParams.size());
        v->FIsParam = true;
        // An unnamed parameter is named after its position in the statement, so the third one is
        // P2.
        v->FName = name.isEmpty() ? QStringLiteral("P%1").arg(i) : name;
        v->FVars.push_back(x);
        v->FDescribedType = x->sqltype & ~1;
        v->FDescribedSubType = x->sqlsubtype;
        v->FDescribedScale = x->sqlscale;
        v->FDescribedLen = x->sqllen;
        v->FDescribedNullable = (x->sqltype & 1) != 0;
        x->sqltype |= 1;
        *x->sqlind = -1; // parameters start as NULL
        FParams.push_back(std::move(v));
    }
    // Stays empty until a value is set; until then the parameters point at the buffers in FIn.
    FParamData.resize(FParams.size());
}

// Does nothing for a prepared statement. It can be called at any time before execution, and
// ParamCount, Params and FindParam call it on demand.
void TFIBQuery::Prepare()
{
    if (FPrepared)
        return;
    TpFIBDatabase& db = DB();
    CheckDatabase();
    EnsureTransaction();
    QMutexLocker lock(&db.Lock());
    QElapsedTimer timer;
    timer.start();
    FReadySQL = BuildReadySQL();
    const QByteArray text = FReadySQL.toUtf8();
    const TFIBClientEntries& e = db.api();
    ISC_STATUS_ARRAY status{};
    try {
        if (!FHandle) {
            e.isc_dsql_allocate_statement(status, db.Handle(), &FHandle);
            if (CheckStatus(status))
                return;
        }
        // Sixteen slots spare most statements the second describe call; a descriptor that has
        // grown before keeps its size.
        FOut.Resize(qMax(FOut.Sqlda()->sqln, short(16)));
        if (OnPrepareCall)
            OnPrepareCall(FHandle);
        {
            // The call is marked under its handle only while it runs, which is how a cancel finds
            // it. When it is withheld the library is not called, and the status carries the
            // outcome to the check below.
            TpFIBDatabase::TCallInProgress call(db, FHandle, status);
            if (!call.Withheld(status))
                e.isc_dsql_prepare(status, TR().Handle(), &FHandle, 0, text.constData(),
                                   static_cast<unsigned short>(db.SQLDialect()), FOut.Sqlda());
        }
        if (CheckStatus(status))
            return;
        const char items[] = {isc_info_sql_stmt_type};
        char buffer[16] = {};
        e.isc_dsql_sql_info(status, &FHandle, sizeof items, items, sizeof buffer, buffer);
        if (CheckStatus(status))
            return;
        FStatementType = 0;
        // The answer is the item byte, a two-byte length and the value, hence the offsets 1 and 3.
        if (buffer[0] == isc_info_sql_stmt_type) {
            const int len = e.isc_vax_integer(buffer + 1, 2);
            FStatementType = int(e.isc_vax_integer(buffer + 3, short(len)));
        }
        Describe();
    } catch (const EFIBError& error) {
        // The monitor hears of the error first; then it goes on to the caller unchanged.
        ReportError(tfPrepare, error);
        throw;
    }
    FPrepared = true;
    FPrepareTicks = timer.elapsed();
    if (auto* hook = Monitor())
        hook->SQLPrepare(*this);
}

bool TFIBQuery::IsSelect() const
{
    return FStatementType == isc_info_sql_stmt_select ||
           FStatementType == isc_info_sql_stmt_select_for_upd;
}

void TFIBQuery::ExecQuery()
{
    TpFIBDatabase& db = DB();
    CheckDatabase();
    // A statement with an open cursor cannot be executed again.
    if (FOpen)
        Close();
    EnsureTransaction();
    Prepare();
    if (!FPrepared)
        return;
    QMutexLocker lock(&db.Lock());
    const TFIBClientEntries& e = db.api();
    ISC_STATUS_ARRAY status{};
    QElapsedTimer timer;
    timer.start();
    // These figures belong to one execution, so RowsAffected asks the server anew and the average
    // fetch time starts over.
    FRowsKnown = false;
    FRecordNumber = 0;
    FFetchNanos = 0;
    FFetchCount = 0;
    const unsigned short dialect = static_cast<unsigned short>(db.SQLDialect());
    try {
        // Runs with the transaction active and before the execute call, which reads the new BLOB
        // ids from the buffers.
        for (auto& p : FParams)
            p->ApplyPending();
        XSQLDA* in = FParams.empty() ? nullptr : FIn.Sqlda();
        if (IsSelect()) {
            {
                TpFIBDatabase::TCallInProgress call(db, FHandle, status);
                if (!call.Withheld(status))
                    e.isc_dsql_execute(status, TR().Handle(), &FHandle, dialect, in);
            }
            if (CheckStatus(status))
                return;
            FOpen = true;
            FEof = false;
            FBof = true;
            // Taken before the first fetch, so it covers creating pending values and opening the
            // cursor only.
            FExecuteTicks = timer.elapsed();
            if (auto* hook = Monitor())
                hook->SQLExecute(*this);
            if (FGoToFirstRecordOnExecute)
                Next();
        } else {
            // Here the output row comes back with the execute call itself, so there is no cursor
            // and FOpen stays false.
            XSQLDA* out = FFields.empty() ? nullptr : FOut.Sqlda();
            if (FStatementType == isc_info_sql_stmt_ddl)
                TR().NoteDefinitionChange(db);
            {
                TpFIBDatabase::TCallInProgress call(db, FHandle, status);
                if (!call.Withheld(status))
                    e.isc_dsql_execute2(status, TR().Handle(), &FHandle, dialect, in, out);
            }
            if (CheckStatus(status))
                return;
            // A procedure's output row (or RETURNING) is the one current row.
            FEof = FFields.empty();
            FBof = true;
            FRecordNumber = FFields.empty() ? 0 : 1;
            FExecuteTicks = timer.elapsed();
            if (auto* hook = Monitor())
                hook->SQLExecute(*this);
            // Only statements without a cursor commit here. The retaining commit keeps the
            // transaction context open for further work.
            if (FOptions & qoAutoCommit)
                TR().CommitRetaining();
        }
    } catch (const EFIBError& error) {
        ReportError(tfExecute, error);
        throw;
    }
}

bool TFIBQuery::FetchRow()
{
    TpFIBDatabase& db = DB();
    QMutexLocker lock(&db.Lock());
    ISC_STATUS_ARRAY status{};
    // The clock starts after the lock was taken, so waiting for other users of the database does
    // not count as fetch time.
    const auto start = std::chrono::steady_clock::now();
    ISC_STATUS rc = 0;
    {
        TpFIBDatabase::TCallInProgress call(db, FHandle, status);
        rc = call.Withheld(status) ? status[1] : db.api().isc_dsql_fetch(status, &FHandle, static_cast<unsigned short>(db.SQLDialect()),
                                     FOut.Sqlda());
    }
    FFetchNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    ++FFetchCount;
    // The library answers 100 at the end of the cursor, which is no error.
    if (rc == 100) {
        FEof = true;
        return false;
    }
    if (rc != 0) {
        // Set before the error is raised, so a later Next returns false instead of fetching from
        // the failed cursor.
        FEof = true;
        try {
            CheckStatus(status);
        } catch (const EFIBError& error) {
            ReportError(tfFetch, error);
            throw;
        }
        return false;
    }
    return true;
}

bool TFIBQuery::Next()
{
    if (!FOpen || FEof)
        return false;
    // Starts with the second row at the earliest, so a query that reads a single row creates no
    // thread.
    if (FReadAhead && !FAhead && FRecordNumber > 0 && IsSelect())
        StartReadAhead();
    const bool got = FAhead ? NextReadAhead() : FetchRow();
    if (got) {
        // True on the first row and false from the second on, because the number still counts the
        // rows before this one.
        FBof = FRecordNumber == 0;
        ++FRecordNumber;
    }
    // The monitor is told of the attempt that finds the end as well.
    if (auto* hook = Monitor())
        hook->SQLFetch(*this);
    return got;
}

// ---------------------------------------------------------------- read-ahead

namespace {

// A status vector with its texts held, so it can be looked at on another thread
// after the client library has reused its own buffers.
struct TStatusCopy {
    ISC_STATUS_ARRAY Vector{};
    std::vector<std::unique_ptr<char[]>> Texts;

    // Each text has its own heap block, so the address stays valid when the list grows or the
    // whole copy is moved.
    const char* Hold(const char* text, size_t length)
    {
        auto copy = std::make_unique<char[]>(length + 1);
        if (length)
            std::memcpy(copy.get(), text, length);
        copy[length] = 0;
        Texts.push_back(std::move(copy));
        return Texts.back().get();
    }

    // Walks the vector item by item: a counted string takes three entries, kind, length and
    // address, and the others take two. Numbers are copied and texts are held. An item that would
    // not fit whole ends the copy, which leaves room for the end mark.
    void Take(const ISC_STATUS* status)
    {
        int i = 0, o = 0;
        constexpr int last = ISC_STATUS_LENGTH - 1;
        while (i < last && o < last && status[i] != isc_arg_end) {
            const ISC_STATUS kind = status[i];
            if (kind == isc_arg_cstring) {
                if (i + 2 >= last || o + 2 >= last)
                    break;
                const auto length = size_t(status[i + 1]);
                const auto* text = reinterpret_cast<const char*>(status[i + 2]);
                Vector[o] = kind;
                Vector[o + 1] = ISC_STATUS(length);
                Vector[o + 2] = reinterpret_cast<ISC_STATUS>(Hold(text ? text : "", text ? length : 0));
                i += 3;
                o += 3;
                continue;
            }
            if (i + 1 >= last || o + 1 >= last)
                break;
            Vector[o] = kind;
            if (kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state) {
                const auto* text = reinterpret_cast<const char*>(status[i + 1]);
                Vector[o + 1] = reinterpret_cast<ISC_STATUS>(Hold(text ? text : "", text ? std::strlen(text) : 0));
            } else {
                Vector[o + 1] = status[i + 1];
            }
            i += 2;
            o += 2;
        }
        Vector[o] = isc_arg_end;
    }
};

// A block holds about this many bytes but at most the number of rows below: rows of 4096 bytes
// give 64 per block, and rows of 100 bytes would give 2621 and are limited to 256.
constexpr size_t kReadAheadBlockBytes = 256 * 1024;
constexpr int kReadAheadMaxRows = 256;
// So many full blocks may wait for the reader before the thread pauses.
constexpr size_t kReadAheadBlocks = 4;

} // namespace

// Shared by the fetching thread and the caller of Next. Mutex guards Ready, Spare, Ended, Failed
// and Status; Out belongs to the thread alone, Current and Position to the reader. Stop is atomic
// because the thread also tests it without the mutex.
struct TFIBQuery::TReadAheadState {
    struct TBlock {
        std::vector<char> Rows;
        int Count = 0;
        int64_t FetchNanos = 0;
        int64_t Fetches = 0;
    };

    std::thread Thread;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TBlock> Ready;
    // Blocks the reader has used up come back here, so their memory serves again.
    std::vector<TBlock> Spare;
    std::atomic<bool> Stop{false};
    bool Ended = false;           // the thread fetched its last row (end or error)
    bool Failed = false;          // ... and it ended with the error in Status
    TStatusCopy Status;
    TFIBXSQLDA Out;               // the thread's own buffers
    size_t RowBytes = 0;
    int RowsPerBlock = 1;
    TBlock Current;
    int Position = 0;
};

void TFIBQuery::StartReadAhead()
{
    auto state = std::make_unique<TReadAheadState>();
    // The thread needs buffers of its own, since FOut holds the row the caller is reading.
    state->Out.CloneFrom(FOut);
    // At least 1, because the next step divides by it.
    state->RowBytes = std::max<size_t>(FOut.ImageSize(), 1);
    state->RowsPerBlock =
        int(std::clamp<size_t>(kReadAheadBlockBytes / state->RowBytes, 1, kReadAheadMaxRows));
    TReadAheadState* ahead = state.get();
    TpFIBDatabase* db = &DB();
    const isc_stmt_handle handle = FHandle;
    const auto dialect = static_cast<unsigned short>(db->SQLDialect());
    // The object owns the state before the thread starts. StopReadAhead joins before it releases
    // the state, so the bare pointer in the thread stays valid.
    FAhead = std::move(state);
    ahead->Thread = std::thread([ahead, db, handle, dialect] {
        isc_stmt_handle statement = handle;
        bool ended = false;
        while (!ended && !ahead->Stop.load()) {
            TReadAheadState::TBlock block;
            {
                std::unique_lock lock(ahead->Mutex);
                // Pauses while four blocks are waiting; the reader wakes the thread when it takes
                // one.
                ahead->Changed.wait(lock, [ahead] {
                    return ahead->Stop.load() || ahead->Ready.size() < kReadAheadBlocks;
                });
                if (ahead->Stop.load())
                    return;
                if (!ahead->Spare.empty()) {
                    block = std::move(ahead->Spare.back());
                    ahead->Spare.pop_back();
                }
            }
            block.Rows.resize(ahead->RowBytes * size_t(ahead->RowsPerBlock));
            block.Count = 0;
            block.FetchNanos = 0;
            block.Fetches = 0;
            ISC_STATUS_ARRAY status{};
            bool failed = false;
            while (block.Count < ahead->RowsPerBlock && !ahead->Stop.load()) {
                // Whoever holds the database may be waiting for this thread to stop.
                QRecursiveMutex& dbLock = db->Lock();
                // Tries in steps of 20 ms, because StopReadAhead may be joining this thread while
                // its caller holds the lock, and a plain wait would then never end. On a stop the
                // unfinished block is dropped.
                while (!dbLock.tryLock(20))
                    if (ahead->Stop.load())
                        return;
                const auto start = std::chrono::steady_clock::now();
                ISC_STATUS rc = 0;
                {
                    TpFIBDatabase::TCallInProgress call(*db, statement, status);
                    rc = call.Withheld(status)
                             ? status[1]
                             : db->api().isc_dsql_fetch(status, &statement, dialect, ahead->Out.Sqlda());
                }
                // Released after each row, so other statements of the connection can run between
                // two fetches.
                dbLock.unlock();
                block.FetchNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count();
                ++block.Fetches;
                if (rc == 100) {
                    ended = true;
                    break;
                }
                if (rc != 0) {
                    ended = failed = true;
                    break;
                }
                // The next fetch overwrites Out, so the row is copied to its place in the block at
                // once.
                ahead->Out.SaveImage(block.Rows.data() + ahead->RowBytes * size_t(block.Count));
                ++block.Count;
            }
            std::lock_guard lock(ahead->Mutex);
            // The last block is passed on even when it has no rows, so its time and fetch count
            // reach the reader.
            ahead->Ready.push_back(std::move(block));
            if (ended) {
                // Set under the same lock as the last push, so a reader that sees the end also
                // finds that block.
                ahead->Ended = true;
                if (failed) {
                    ahead->Failed = true;
                    ahead->Status.Take(status);
                }
            }
            ahead->Changed.notify_all();
        }
    });
}

// Has to run before the statement is closed, freed or given up. Rows fetched ahead and not yet
// read are lost.
void TFIBQuery::StopReadAhead()
{
    if (!FAhead)
        return;
    {
        std::lock_guard lock(FAhead->Mutex);
        // Changed under the mutex, so the thread cannot miss the wake-up between testing its
        // condition and going to sleep.
        FAhead->Stop = true;
        FAhead->Changed.notify_all();
    }
    if (FAhead->Thread.joinable())
        FAhead->Thread.join();
    FAhead.reset();
}

bool TFIBQuery::NextReadAhead()
{
    TReadAheadState& ahead = *FAhead;
    // A loop, not a single test, because the block that arrives may be empty.
    while (ahead.Position >= ahead.Current.Count) {
        std::unique_lock lock(ahead.Mutex);
        // A Current without memory is the initial one; there is nothing to give back.
        if (ahead.Current.Rows.capacity())
            ahead.Spare.push_back(std::move(ahead.Current));
        ahead.Current = {};
        ahead.Position = 0;
        ahead.Changed.wait(lock, [&ahead] { return !ahead.Ready.empty() || ahead.Ended; });
        // Waiting blocks go first, so rows fetched before an error are still delivered and the
        // error comes after them.
        if (ahead.Ready.empty()) {
            // Everything fetched is taken: the end, or the error the fetch stopped at.
            FEof = true;
            if (!ahead.Failed)
                return false;
            TStatusCopy status = std::move(ahead.Status);
            // The error is raised once; a further call would end with false.
            ahead.Failed = false;
            lock.unlock();
            try {
                CheckStatus(status.Vector);
            } catch (const EFIBError& error) {
                ReportError(tfFetch, error);
                throw;
            }
            return false;
        }
        ahead.Current = std::move(ahead.Ready.front());
        ahead.Ready.pop_front();
        // Added here on the reader's side, so these counters are not touched by the thread.
        FFetchNanos += ahead.Current.FetchNanos;
        FFetchCount += ahead.Current.Fetches;
        ahead.Changed.notify_all();
    }
    // With 28 bytes per row, position 2 starts at byte 56. The fields read FOut, so they show the
    // new row without being rebound.
    FOut.LoadImage(ahead.Current.Rows.data() + ahead.RowBytes * size_t(ahead.Position));
    ++ahead.Position;
    return true;
}

void TFIBQuery::Close()
{
    // Comes before the database's lock is taken here, so the thread can finish its current fetch
    // and end.
    StopReadAhead();
    if (!FOpen)
        return;
    // The flags change before the library call, so the query counts as closed even if that call
    // fails.
    FOpen = false;
    FEof = true;
    if (!FHandle || !FDatabase || !FDatabase->Connected())
        return;
    TpFIBDatabase& db = DB();
    QMutexLocker lock(&db.Lock());
    ISC_STATUS_ARRAY status{};
    // Closes the cursor only: the statement stays prepared and the parameters keep their values
    // for the next execution.
    db.api().isc_dsql_free_statement(status, &FHandle, DSQL_close);
    // A cursor that the end of its transaction already closed is not an error.
    if (StatusFailed(status) && status[1] != isc_dsql_cursor_close_err)
        CheckStatus(status);
}

// Drops the statement on the server. The outcome of the call is not checked and the handle is
// forgotten in any case; field and parameter objects stay until the next Describe or a new text.
void TFIBQuery::FreeHandle()
{
    StopReadAhead();
    FOpen = false;
    FEof = true;
    FPrepared = false;
    if (FHandle && FDatabase && FDatabase->Connected()) {
        TpFIBDatabase& db = DB();
        QMutexLocker lock(&db.Lock());
        ISC_STATUS_ARRAY status{};
        db.api().isc_dsql_free_statement(status, &FHandle, DSQL_drop);
    }
    FHandle = 0;
}

// Forgets the handle without calling the library, for a statement that no longer exists on the
// server.
void TFIBQuery::MarkHandleDead()
{
    StopReadAhead();
    FHandle = 0;
    FPrepared = false;
    FOpen = false;
    FEof = true;
}

// Gets a handle without preparing anything; Prepare and ExecuteImmediate use it if it is there.
void TFIBQuery::AllocateHandle()
{
    if (FHandle)
        return;
    TpFIBDatabase& db = DB();
    CheckDatabase();
    QMutexLocker lock(&db.Lock());
    ISC_STATUS_ARRAY status{};
    db.api().isc_dsql_allocate_statement(status, db.Handle(), &FHandle);
    CheckStatus(status);
}

// Sends the text as given: neither the rewriter nor the parameter parser sees it, and no
// parameters are passed.
void TFIBQuery::ExecuteImmediate(const QString& sql)
{
    TpFIBDatabase& db = DB();
    CheckDatabase();
    EnsureTransaction();
    QMutexLocker lock(&db.Lock());
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    // The call is marked in progress under the query's statement handle, so that
    // CancelStatement reaches it like an execute of the prepared statement.
    if (!FHandle) {
        db.api().isc_dsql_allocate_statement(status, db.Handle(), &FHandle);
        if (CheckStatus(status))
            return;
    }
    // Noted for any text, because the statement type is not known without a prepare.
    TR().NoteDefinitionChange(db);
    {
        TpFIBDatabase::TCallInProgress call(db, FHandle, status);
        if (!call.Withheld(status))
            db.api().isc_dsql_execute_immediate(status, db.Handle(), TR().Handle(), 0,
                                                text.constData(),
                                                static_cast<unsigned short>(db.SQLDialect()),
                                                nullptr);
    }
    CheckStatus(status);
}

namespace {

// The record counts of a query's last execution.
struct TRecordCounts {
    int64_t Inserted = 0;
    int64_t Updated = 0;
    int64_t Deleted = 0;
    int64_t Selected = 0;
};

// False when the server answers no counts.
bool ReadRecordCounts(TFIBQuery& query, TRecordCounts& counts)
{
    TpFIBDatabase& db = query.DB();
    QMutexLocker lock(&db.Lock());
    const TFIBClientEntries& e = db.api();
    const char items[] = {isc_info_sql_records};
    char buffer[128] = {};
    ISC_STATUS_ARRAY status{};
    e.isc_dsql_sql_info(status, query.Handle(), sizeof items, items, sizeof buffer, buffer);
    if (db.CheckStatus(status, &query) || buffer[0] != isc_info_sql_records)
        return false;
    // Skips the item byte and the two-byte total length. Each count inside has the same form, so
    // one with a 4-byte value moves p by 7.
    const char* p = buffer + 3;
    const char* end = buffer + sizeof buffer;
    while (p + 3 <= end && *p != isc_info_end) {
        const char item = *p;
        const int len = e.isc_vax_integer(p + 1, 2);
        const int64_t value = e.isc_vax_integer(p + 3, short(len));
        if (item == isc_info_req_insert_count)
            counts.Inserted = value;
        else if (item == isc_info_req_update_count)
            counts.Updated = value;
        else if (item == isc_info_req_delete_count)
            counts.Deleted = value;
        else if (item == isc_info_req_select_count)
            counts.Selected = value;
        p += 3 + len;
    }
    return true;
}

} // namespace

// Adds up inserts, updates and deletes whatever the statement type, and asks the server at each
// call. -1 means there is no prepared statement or no answer.
int64_t TFIBQuery::RowsChanged()
{
    if (!FPrepared || !FHandle)
        return -1;
    TRecordCounts counts;
    if (!ReadRecordCounts(*this, counts))
        return -1;
    return counts.Inserted + counts.Updated + counts.Deleted;
}

int64_t TFIBQuery::RowsAffected()
{
    if (!FPrepared || !FHandle)
        return -1;
    if (FRowsKnown)
        return FRowsAffected;
    TRecordCounts counts;
    if (!ReadRecordCounts(*this, counts))
        return -1;
    // Takes the count that fits the statement, so an update reports updates only; other kinds,
    // such as a procedure call, report the sum.
    switch (FStatementType) {
    case isc_info_sql_stmt_insert:
        FRowsAffected = counts.Inserted;
        break;
    case isc_info_sql_stmt_update:
        FRowsAffected = counts.Updated;
        break;
    case isc_info_sql_stmt_delete:
        FRowsAffected = counts.Deleted;
        break;
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
        FRowsAffected = counts.Selected;
        break;
    default:
        FRowsAffected = counts.Inserted + counts.Updated + counts.Deleted;
        break;
    }
    // The count of a select grows while rows are fetched, so it is not kept. For other statements
    // it holds until the next execution clears the flag.
    FRowsKnown = !IsSelect();
    return FRowsAffected;
}

QString TFIBQuery::Plan()
{
    if (!FPrepared || !FHandle)
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nQuery is not prepared"));
    TpFIBDatabase& db = DB();
    QMutexLocker lock(&db.Lock());
    const TFIBClientEntries& e = db.api();
    const char items[] = {isc_info_sql_get_plan};
    QByteArray buffer(4096, '\0');
    for (;;) {
        ISC_STATUS_ARRAY status{};
        e.isc_dsql_sql_info(status, &FHandle, sizeof items, items, short(buffer.size()),
                            buffer.data());
        if (StatusFailed(status))
            throw db.Client()->ErrorFromStatus(status, TpFIBDatabase::ErrorPrefix(this));
        if (buffer[0] == isc_info_truncated && buffer.size() < 32000) {
            // A truncated answer is asked for again with more room: 4096, then 16384, then 32000
            // bytes, as the size is passed as a short. If that is still too little, the test below
            // returns an empty plan.
            buffer.fill('\0', buffer.size() * 4 > 32000 ? 32000 : buffer.size() * 4);
            continue;
        }
        if (buffer[0] != isc_info_sql_get_plan)
            return {};
        const int len = e.isc_vax_integer(buffer.constData() + 1, 2);
        return QString::fromUtf8(buffer.constData() + 3, len).trimmed();
    }
}

double TFIBQuery::AvgFetchTime() const
{
    // Nanoseconds to milliseconds: 3000000 ns over 2 fetches give 1.5. Without a fetch the result
    // is 0.
    return FFetchCount ? double(FFetchNanos) / double(FFetchCount) / 1e6 : 0.0;
}

// Counts the rows of the select on the server with a second query in the same transaction, so this
// query's own cursor is not moved. A positive latency limits the execution in milliseconds. The
// result is -1 when the limit stopped the count or no row came back.
int64_t TFIBQuery::RecordCount(int latencyMs)
{
    TpFIBDatabase& db = DB();
    CheckDatabase();
    EnsureTransaction();
    const QString source = SQLText();
    // A select that reads procedures is counted as a derived table; others may
    // get a count select list from the installed rewriter.
    const TFIBHooks& hooks = FIBHooks();
    // Without the hook the select is treated as one that reads procedures: "select * from T" is
    // counted as "select count(*) from (select * from T)".
    const bool usesProcedures =
        hooks.SelectUsesProcedures ? hooks.SelectUsesProcedures(db, TR(), source) : true;
    const QString countSql =
        !usesProcedures && hooks.RecordCountSQL
            ? hooks.RecordCountSQL(source)
            : QStringLiteral("select count(*) from (%1)").arg(source.trimmed());
    TFIBQuery counter;
    counter.SetName(Name() + QStringLiteral("_count"));
    counter.SetDatabase(&db);
    counter.SetTransaction(FTransaction);
    counter.SetRewriteSQL(FRewriteSQL);
    counter.SetParamCheck(FParamCheck);
    counter.SetMonitored(false);
    counter.SetSQLText(countSql);
    counter.Prepare();
    // The values come from this query's parameters, which exist only once it is prepared.
    if (!Prepared())
        Prepare();
    // Matched by name, since the count statement may have fewer parameters or another order; one
    // without a counterpart stays NULL.
    for (int i = 0; i < counter.ParamCount(); ++i) {
        TFIBXSQLVAR& p = counter.Params(i);
        if (TFIBXSQLVAR* mine = FindParam(p.Name()))
            p.SetValue(mine->FPendingBlob ? QVariant(mine->FPendingBlobData) : mine->Value());
    }
    QElapsedTimer timer;
    timer.start();

    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    bool cancelled = false;
    std::thread watchdog;
    // Only the count's own call is stopped, never another statement of the attachment.
    const isc_stmt_handle countHandle = *counter.Handle();
    // With zero or less no thread is started and the count may take as long as it needs.
    if (latencyMs > 0) {
        watchdog = std::thread([&] {
            std::unique_lock<std::mutex> lock(m);
            // False means that the time is up and the count has not finished. The mutex is held at
            // that point, so finished cannot change during the decision.
            if (!cv.wait_for(lock, std::chrono::milliseconds(latencyMs),
                             [&] { return finished; })) {
                cancelled = true;
                db.CancelStatement(countHandle);
            }
        });
    }
    int64_t count = -1;
    try {
        counter.ExecQuery();
        {
            std::lock_guard<std::mutex> lock(m);
            finished = true;
        }
        // Wakes the watchdog as soon as the execution is over, so it does not sleep out its time.
        cv.notify_all();
        if (!counter.Eof())
            count = counter.Fields(0).AsInt64();
        counter.Close();
    } catch (const EFIBError&) {
        {
            std::lock_guard<std::mutex> lock(m);
            finished = true;
        }
        cv.notify_all();
        // Has to come before the flag is read, which the watchdog writes, and before the rethrow,
        // because destroying a running std::thread ends the program.
        if (watchdog.joinable())
            watchdog.join();
        if (!cancelled)
            throw;
        count = -1;
    }
    if (watchdog.joinable())
        watchdog.join();
    // The limit can pass just as the result arrives; the count is then reported as cancelled all
    // the same.
    if (cancelled)
        count = -1;
    if (auto* hook = Monitor())
        hook->RecordCountRequest(count, timer.elapsed());
    return count;
}

int TFIBQuery::ParamCount()
{
    // Prepares on demand, but only with a connection and some text. Otherwise it returns the
    // parameters known so far, which are none after a new text.
    if (!FPrepared && FDatabase && FDatabase->Connected() &&
        !FSQL.join(QString()).trimmed().isEmpty())
        Prepare();
    return int(FParams.size());
}

TFIBXSQLVAR& TFIBQuery::Params(int index)
{
    // Comes before the range check, because the number of parameters is known only after
    // preparing.
    if (!FPrepared)
        Prepare();
    if (index < 0 || index >= ParamCount())
        throw EFIBClientError(0,
                              TpFIBDatabase::ErrorPrefix(this) +
                                  QStringLiteral("\r\nParameter index %1 out of range").arg(index));
    return *FParams[size_t(index)];
}

TFIBXSQLVAR* TFIBQuery::FindParam(const QString& name)
{
    if (!FPrepared)
        Prepare();
    // Ignores case, though Describe keeps "Id" and ID apart; of two such names the one that comes
    // first in the statement is found.
    for (auto& p : FParams)
        if (p->FName.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TFIBXSQLVAR& TFIBQuery::ParamByName(const QString& name)
{
    // Throws for an unknown name, where FindParam returns null.
    if (TFIBXSQLVAR* p = FindParam(name))
        return *p;
    throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                 QStringLiteral("\r\nParameter \"%1\" not found").arg(name));
}

// Does not prepare, so the list is empty until something else has done so.
QStringList TFIBQuery::ParamNames() const
{
    QStringList names;
    for (const auto& p : FParams)
        names << p->FName;
    return names;
}

TFIBXSQLVAR& TFIBQuery::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nField index %1 out of range").arg(index));
    return *FFields[size_t(index)];
}

int TFIBQuery::FieldIndex(const QString& name) const
{
    // All aliases are tried before any column name. In "select A as B, B as C" the name B
    // therefore finds field 0, and A is found only in the second loop.
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i]->Alias().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i]->FName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TFIBXSQLVAR* TFIBQuery::FindField(const QString& name)
{
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : FFields[size_t(i)].get();
}

TFIBXSQLVAR& TFIBQuery::FieldByName(const QString& name)
{
    if (TFIBXSQLVAR* f = FindField(name))
        return *f;
    throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                 QStringLiteral("\r\nField \"%1\" not found").arg(name));
}

} // namespace harlock
