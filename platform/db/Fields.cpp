/*
 * Moves field values between the records of a dataset and the types callers use. Reads start from
 * the dataset's active record view, and ValueOf turns the stored form, chosen by StorageKind, into
 * a QVariant that the As... getters and FormatText work from. Writes meet in WriteVariant, which
 * converts and checks the value before it asks the dataset for a record to write to. A field takes
 * part only while it has a dataset and a field number of zero or more; without them it reads as
 * null. The factory at the end makes the field object for a type or a definition.
 */
#include "platform/db/Fields.h"

#include "platform/db/DataSet.h"

#include <QBuffer>
#include <QFile>
#include <QThread>

#include <cmath>

namespace harlock {

namespace {

// Text here means string fields and text BLOBs together. Both are stored as UTF-8 and read as
// QString, so most conversions branch on this test and not on the single types.
bool isTextKind(TFieldType t)
{
    return IsStringFieldType(t) || IsTextBlobFieldType(t);
}

// Shared by the conversions below; it does not return, so callers need no branch after it.
[[noreturn]] void invalidValue(const QString& value, const TField& field)
{
    // Both texts go into one arg() call, which fills the two places in a single pass. With chained
    // calls, a value that itself contains "%2" would have the label put inside it.
    throw EDatabaseError(QStringLiteral("'%1' is not a valid value for field '%2'")
                             .arg(value, field.DisplayLabel()));
}

// A value longer than the field holds is refused in the server's words; the value shown
// is shortened when long.
[[noreturn]] void truncationError(const QString& value, const TField& field, qsizetype expected,
                                  qsizetype actual)
{
    // Counted in UTF-16 units and only for the message. The lengths reported with it are those of
    // the full value: characters for text, bytes for ftBytes and ftVarBytes, whose value is shown
    // as hex.
    constexpr qsizetype shownLength = 40;
    const QString shown =
        value.size() > shownLength ? value.left(shownLength) + QStringLiteral("...") : value;
    throw EStringTruncation(
        QStringLiteral("'%1' is not a valid value for field '%2': string right truncation "
                       "(expected length %3, actual %4)")
            .arg(shown, field.DisplayLabel())
            .arg(expected)
            .arg(actual));
}

// The characters of a text as the server counts them: code points, a surrogate pair one.
qsizetype characterCount(const QString& text)
{
    // Starts at 1 because each low surrogate is tested against the unit before it. "a", one
    // surrogate pair and "b" make 4 units with 1 pair, so 3 characters; a lone surrogate counts as
    // one character.
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            ++pairs;
    return text.size() - pairs;
}

// The text a field of `size` characters keeps: blanks past the size are dropped, as the
// server drops them; anything else past it is refused.
QString fittedText(const QString& text, int size, const TField& field)
{
    // A text never has more characters than UTF-16 units, so this test settles the common case
    // without counting.
    if (text.size() <= size)
        return text;
    const qsizetype length = characterCount(text);
    if (length <= size)
        return text;
    // Walks `size` characters to find the unit where the kept part ends, without splitting a
    // surrogate pair. For size 3 and "a", a pair, "b" and two blanks, `at` goes 1, 3, 4; the rest
    // is blank, so the first 4 units are kept. The length is known to exceed the size here, so the
    // walk stays inside the text.
    qsizetype at = 0;
    for (int kept = 0; kept < size; ++kept)
        at += (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
                  ? 2
                  : 1;
    for (qsizetype i = at; i < text.size(); ++i)
        if (text[i] != QLatin1Char(' '))
            truncationError(text, field, size, length);
    return text.left(at);
}

// Bounds are inclusive. A type without a case of its own, such as ftLargeint, gets the full 64-bit
// range, so the check against it never refuses anything.
void integerRange(TFieldType t, int64_t& lo, int64_t& hi)
{
    switch (t) {
    case ftSmallint:
        lo = -32768;
        hi = 32767;
        break;
    case ftWord:
        lo = 0;
        hi = 65535;
        break;
    case ftInteger:
    case ftAutoInc:
        lo = INT32_MIN;
        hi = INT32_MAX;
        break;
    default:
        lo = INT64_MIN;
        hi = INT64_MAX;
        break;
    }
}

// Ignores case and surrounding blanks, so " Yes " is true. Any other text, "2" and the empty
// string included, returns false and leaves `out` untouched; callers turn that into an error of
// their own.
bool parseBool(const QString& text, bool& out)
{
    const QString l = text.trimmed().toLower();
    if (l == QLatin1String("true") || l == QLatin1String("t") || l == QLatin1String("yes") ||
        l == QLatin1String("y") || l == QLatin1String("on") || l == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (l == QLatin1String("false") || l == QLatin1String("f") || l == QLatin1String("no") ||
        l == QLatin1String("n") || l == QLatin1String("off") || l == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

// Keeps the written bytes and stores them in the field when closed.
class TBlobStream : public QBuffer {
public:
    // The buffer works directly on FData, so the present value is loaded before setBuffer and
    // open. bmWrite skips the load because its open truncates. Text is held as UTF-8, the same
    // form close() decodes.
    TBlobStream(TBlobField* field, TBlobStreamMode mode) : FField(field), FMode(mode)
    {
        if (mode != bmWrite)
            FData = field->IsTextBlob() ? field->AsWideString().toUtf8() : field->AsBytes();
        setBuffer(&FData);
        open(mode == bmRead ? QIODevice::ReadOnly
                            : (mode == bmWrite ? QIODevice::WriteOnly | QIODevice::Truncate
                                               : QIODevice::ReadWrite));
        seek(0);
        if (mode == bmWrite)
            FDirty = true; // bmWrite empties the value even when nothing is written
    }
    // The members are destroyed before the QBuffer base, so the value has to be stored here, while
    // FData and FField still exist.
    ~TBlobStream() override { close(); }

    // Stores the bytes once, and only for a stream that can write and was written to. The QPointer
    // turns null if the field is deleted first; the bytes are then dropped.
    void close() override
    {
        if (isOpen() && FMode != bmRead && FDirty && FField) {
            // Closed before the store: if the field refuses the value and throws, a second close()
            // finds the stream no longer open and does not try again.
            QBuffer::close();
            if (FField->IsTextBlob())
                FField->SetAsWideString(QString::fromUtf8(FData));
            else
                FField->SetAsBytes(FData);
            FDirty = false;
            return;
        }
        QBuffer::close();
    }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        // A read-write stream that is opened but never written stays unmarked, so closing it does
        // not touch the field or make the record modified.
        FDirty = true;
        return QBuffer::writeData(data, len);
    }

private:
    QPointer<TBlobField> FField;
    TBlobStreamMode FMode;
    QByteArray FData;
    bool FDirty = false;
};

} // namespace

// ---------------------------------------------------------------- TFieldDefs

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    // Names are not checked for duplicates here; IndexOf finds the first of two equal ones. The
    // returned reference is for setting the further properties, such as precision or charset.
    TFieldDef d;
    d.Name = name;
    d.DataType = type;
    d.Size = size;
    d.Required = required;
    FItems.push_back(d);
    return FItems.back();
}

// Compares without regard to case and returns -1 when there is no such name.
int TFieldDefs::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Points into the list itself, not to a copy; null when the name is absent.
const TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &FItems[size_t(i)];
}

// ---------------------------------------------------------------- TField

namespace {

// Qt refuses a parent in another thread; there the field is made without one first.
QObject* ParentOnThisThread(QObject* owner)
{
    return owner && owner->thread() != QThread::currentThread() ? nullptr : owner;
}

} // namespace

TField::TField(TFieldType type, QObject* owner)
    : QObject(ParentOnThisThread(owner)), FDataType(type)
{
    // A field a worker makes for its dataset (opening it in the run) lives in the dataset's
    // thread; the dataset frees it as one of its own.
    if (owner && !parent()) {
        // Qt moves an object only when it has no parent and only from the thread it lives in. Both
        // hold here: the parent was refused above and the field was just made on this thread.
        // FOwnerElsewhere keeps the owner that could not become the parent.
        moveToThread(owner->thread());
        FOwnerElsewhere = owner;
    }
    // FSize has a meaning per type: digits after the point for the decimal types, characters for
    // strings, bytes for byte fields. These are only starting values; CreateField replaces them
    // from the definition.
    if (type == ftBCD || type == ftFMTBcd) {
        FPrecision = 18;
        FSize = 4;
    } else if (type == ftString || type == ftWideString || type == ftFixedChar ||
               type == ftFixedWideChar) {
        FSize = 20;
    } else if (type == ftBytes || type == ftVarBytes) {
        FSize = 16;
    }
    // An ftArray field is an array from the start; for other types the flag is set later, as
    // CreateField does from the definition.
    FIsArray = type == ftArray;
}

// A field takes itself out of its dataset's list, so code that deletes fields while walking
// FFields must not rely on iterators or positions staying valid.
TField::~TField()
{
    if (FDataSet) {
        auto& list = FDataSet->FFields;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FDataSet->DataEvent(deLayoutChange);
    }
}

// The position in the dataset's field list, which SetIndex can change. It is separate from
// FFieldNo, which addresses the value in the record. -1 without a dataset.
int TField::Index() const
{
    if (!FDataSet)
        return -1;
    const auto& list = FDataSet->FFields;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

// `index` is the final position, since the field is removed before it is inserted. With A B C D,
// moving A to 2 leaves B C D and then gives B C A D. Positions outside the list are clamped: 9
// becomes 3 there.
void TField::SetIndex(int index)
{
    if (!FDataSet)
        return;
    auto& list = FDataSet->FFields;
    const int current = Index();
    index = std::clamp(index, 0, int(list.size()) - 1);
    if (current < 0 || current == index)
        return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, this);
    FDataSet->DataEvent(deLayoutChange);
}

// An unchanged value returns early, so no layout event is sent for nothing.
void TField::SetVisible(bool v)
{
    if (FVisible == v)
        return;
    FVisible = v;
    if (FDataSet)
        FDataSet->DataEvent(deLayoutChange);
}

// WriteVariant fits strings, bytes and decimals to this size, so it may not change while records
// are open.
void TField::SetSize(int size)
{
    if (FDataSet && FDataSet->Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    FSize = size;
}

// Depends on the declared type and size, not on the current value. With FSize 20 a string gives 21
// and a wide string 42. Types not listed, the BLOB types among them, give 0.
int TField::DataSize() const
{
    switch (FDataType) {
    case ftString:
    case ftFixedChar:
        return FSize + 1;
    case ftWideString:
    case ftFixedWideChar:
        return (FSize + 1) * 2;
    case ftGuid:
        return 39;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
        return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
        return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
        return 8;
    case ftTimeStamp:
        return 16;
    case ftBCD:
    case ftFMTBcd:
        return 34;
    case ftBytes:
        return FSize;
    case ftVarBytes:
        return FSize + 2;
    case ftVariant:
        return 16;
    default:
        return 0;
    }
}

// A width set explicitly wins when it is above zero; otherwise it follows from the type. A decimal
// field with the starting precision 18 gives 20.
int TField::DisplayWidth() const
{
    if (FDisplayWidth > 0)
        return FDisplayWidth;
    switch (FDataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
        return FSize;
    case ftBoolean:
        return 5;
    case ftDate:
        return 10;
    case ftTime:
        return 13;
    case ftDateTime:
    case ftTimeStamp:
        return 24;
    case ftBCD:
    case ftFMTBcd:
        return FPrecision + 2;
    default:
        return 10;
    }
}

// Both the old and the new dataset must be closed. The field leaves the old list first, so it
// never stands in two lists.
void TField::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet == dataSet)
        return;
    if ((FDataSet && FDataSet->Active()) || (dataSet && dataSet->Active()))
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (FDataSet) {
        auto& list = FDataSet->FFields;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FDataSet->DataEvent(deLayoutChange);
    }
    FDataSet = dataSet;
    // The number belonged to the old dataset's records. Until a new one is assigned the field
    // reads as null, because the readers test for a negative number.
    FFieldNo = -1;
    if (dataSet) {
        if (dataSet->FindField(FFieldName))
            throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(FFieldName));
        dataSet->FFields.push_back(this);
        dataSet->DataEvent(deLayoutChange);
    }
}

// Selects the record accessor for reading and writing alike, so ValueOf and WriteVariant must
// agree with it on each type. The array flag comes first: an array of integers is held as a
// variant, not as an Int. Strings, decimals and BLOBs fall to Bytes.
TStorageKind TField::StorageKind() const
{
    if (FIsArray)
        return TStorageKind::Variant;
    switch (FDataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftAutoInc:
    case ftLargeint:
        return TStorageKind::Int;
    case ftFloat:
    case ftCurrency:
        return TStorageKind::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return TStorageKind::Stamp;
    case ftVariant:
    case ftArray:
    case ftADT:
    case ftReference:
    case ftDataSet:
    case ftCursor:
    case ftInterface:
    case ftIDispatch:
        return TStorageKind::Variant;
    default:
        return TStorageKind::Bytes;
    }
}

// Copies the descriptive properties only. The data type, the dataset, the field number and the
// array flag stay as they are, and no layout event is sent.
void TField::AssignProperties(const TField& o)
{
    FFieldName = o.FFieldName;
    setObjectName(o.objectName());
    FDisplayLabel = o.FDisplayLabel;
    FVisible = o.FVisible;
    FDisplayWidth = o.FDisplayWidth;
    FDisplayFormat = o.FDisplayFormat;
    FEditFormat = o.FEditFormat;
    FEditMask = o.FEditMask;
    FReadOnly = o.FReadOnly;
    FRequired = o.FRequired;
    FDefaultExpression = o.FDefaultExpression;
    FOrigin = o.FOrigin;
    FSubType = o.FSubType;
    FCharsetID = o.FCharsetID;
    FArrayDesc = o.FArrayDesc;
    // The size is taken over only where it means the same thing. The scale of a decimal field, 4
    // for instance, would otherwise become a length of 4 characters in a string field.
    if (o.FDataType == FDataType || (isTextKind(o.FDataType) && isTextKind(FDataType)))
        FSize = o.FSize;
    FPrecision = o.FPrecision;
}

// Without a dataset this is an empty view, so readers test IsValid before they touch a value.
TRecordView TField::ReadView() const
{
    return FDataSet ? FDataSet->ActiveView() : TRecordView();
}

// An unbound field and a missing current record count as null too, not only a stored NULL.
bool TField::IsNull() const
{
    const TRecordView v = ReadView();
    return FFieldNo < 0 || !v.IsValid() || v.IsNull(FFieldNo);
}

void TField::Clear()
{
    WriteVariant(QVariant());
}

// Works on whichever view is passed, so Value and OldValue share it. The result's type follows the
// field: bool, int, qlonglong, double, TSQLTimeStamp, TDecimal, QString, QByteArray or the stored
// variant. An invalid QVariant stands for null.
QVariant TField::ValueOf(const TRecordView& view) const
{
    if (FFieldNo < 0 || !view.IsValid() || view.IsNull(FFieldNo))
        return QVariant();
    switch (StorageKind()) {
    case TStorageKind::Int: {
        const int64_t v = view.Int(FFieldNo);
        if (FDataType == ftBoolean)
            return v != 0;
        if (FDataType == ftLargeint)
            return qlonglong(v);
        return int(v);
    }
    case TStorageKind::Float:
        return view.Float(FFieldNo);
    case TStorageKind::Stamp:
        return QVariant::fromValue(view.Stamp(FFieldNo));
    case TStorageKind::Variant:
        return view.Variant(FFieldNo);
    case TStorageKind::Bytes: {
        const QByteArrayView raw = view.Bytes(FFieldNo);
        // Decimals are kept in the record as Latin-1 digits, the form WriteVariant produces, and
        // are parsed again on each read.
        if (FDataType == ftBCD || FDataType == ftFMTBcd)
            return QVariant::fromValue(TDecimal::FromString(QString::fromLatin1(raw)));
        if (isTextKind(FDataType))
            return QString::fromUtf8(raw);
        // A large value is shared with the record, not copied.
        if (const QByteArray* shared = view.SharedBytes(FFieldNo))
            return *shared;
        return raw.toByteArray();
    }
    }
    return QVariant();
}

QVariant TField::Value() const
{
    return ValueOf(ReadView());
}

QVariant TField::OldValue() const
{
    return FDataSet ? ValueOf(FDataSet->OldView()) : QVariant();
}

bool TField::Modified() const
{
    return FDataSet && FDataSet->FieldModified(this);
}

// The setters in this class end here, so the range, length and format rules live in one place. The
// first half converts into the local for the field's storage kind; the second half puts that local
// into the record. A refused value throws in the first half.
void TField::WriteVariant(const QVariant& value)
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FFieldName));
    // A null QDate or QDateTime (a cleared date editor) is no date: the field becomes null.
    const int valueType = value.metaType().id();
    const bool noDate = (valueType == QMetaType::QDate && !value.toDate().isValid()) ||
                        (valueType == QMetaType::QDateTime && !value.toDateTime().isValid());
    const bool isNull = !value.isValid() || value.isNull() || noDate;
    // Convert first, so that a bad value leaves the record unchanged.
    int64_t i = 0;
    double d = 0;
    TSQLTimeStamp ts;
    QByteArray bytes;
    QVariant variant;
    const TStorageKind kind = StorageKind();
    if (!isNull) {
        const int type = value.metaType().id();
        switch (kind) {
        case TStorageKind::Int: {
            // Handled before the number branches and leaves the switch, so integerRange is not
            // consulted. Text must be one of the words parseBool knows; other types go by toBool,
            // which makes any nonzero number true.
            if (FDataType == ftBoolean) {
                if (type == QMetaType::QString || type == QMetaType::QByteArray) {
                    bool b = false;
                    if (!parseBool(value.toString(), b))
                        invalidValue(value.toString(), *this);
                    i = b;
                } else {
                    i = value.toBool() ? 1 : 0;
                }
                break;
            }
            bool ok = false;
            if (type == QMetaType::Double || type == QMetaType::Float) {
                const double x = value.toDouble();
                // llround is defined only for results that fit 64 bits. The limit lies a little
                // under 2^63, about 9.223e18; NaN and infinity are refused as well. An accepted
                // 2.5 becomes 3, as halves go away from zero.
                if (!std::isfinite(x) || std::fabs(x) > 9.2e18)
                    invalidValue(value.toString(), *this);
                i = std::llround(x);
                ok = true;
            } else if (type == qMetaTypeId<TDecimal>()) {
                ok = value.value<TDecimal>().Rescaled(0).ToInt64(i);
            } else if (type == QMetaType::Bool) {
                i = value.toBool();
                ok = true;
            } else if (type == QMetaType::QString || type == QMetaType::QByteArray) {
                const QString t = value.toString().trimmed();
                i = t.toLongLong(&ok);
                // Text that is not a plain integer gets a second try as a decimal, so "12.00" is
                // accepted as 12.
                if (!ok) {
                    const TDecimal dec = TDecimal::FromString(t);
                    ok = dec.IsValid() && dec.Rescaled(0).ToInt64(i);
                }
            } else {
                i = value.toLongLong(&ok);
            }
            if (!ok)
                invalidValue(value.toString(), *this);
            // 40000 is refused for ftSmallint but fits ftWord, and -1 the other way round. The
            // error names both bounds.
            int64_t lo = 0, hi = 0;
            integerRange(FDataType, lo, hi);
            if (i < lo || i > hi)
                throw EDatabaseError(
                    QStringLiteral(
                        "%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                        .arg(i)
                        .arg(DisplayLabel())
                        .arg(lo)
                        .arg(hi));
            break;
        }
        case TStorageKind::Float: {
            bool ok = false;
            // TDecimal is this program's own type and needs its own conversion; the rest goes
            // through QVariant, which also parses numeric text and reports failure in `ok`.
            if (type == qMetaTypeId<TDecimal>()) {
                d = value.value<TDecimal>().ToDouble();
                ok = true;
            } else {
                d = value.toDouble(&ok);
            }
            if (!ok)
                invalidValue(value.toString(), *this);
            break;
        }
        case TStorageKind::Stamp: {
            if (type == qMetaTypeId<TSQLTimeStamp>())
                ts = value.value<TSQLTimeStamp>();
            else if (type == QMetaType::QDateTime)
                ts = TSQLTimeStamp::FromDateTime(value.toDateTime());
            else if (type == QMetaType::QDate)
                ts = TSQLTimeStamp::FromDate(value.toDate());
            else if (type == QMetaType::QTime)
                ts = TSQLTimeStamp::FromTime(value.toTime());
            else if (type == QMetaType::Double || type == QMetaType::Int ||
                     type == QMetaType::LongLong)
                ts = TSQLTimeStamp::FromDouble(value.toDouble());
            else if (!TSQLTimeStamp::TryParse(value.toString(), ts))
                invalidValue(value.toString(), *this);
            // The half the type does not have is cleared, so two ftDate values of the same day are
            // equal even if one was written with a time.
            if (FDataType == ftDate)
                ts.Time = 0;
            else if (FDataType == ftTime)
                ts.Date = 0;
            break;
        }
        case TStorageKind::Bytes:
            if (FDataType == ftBCD || FDataType == ftFMTBcd) {
                TDecimal dec;
                // A double is converted at the field's scale, or with 15 places when the field has
                // none. Integers and text go through their written form, which keeps 64-bit
                // integers exact.
                if (type == qMetaTypeId<TDecimal>())
                    dec = value.value<TDecimal>();
                else if (type == QMetaType::Double || type == QMetaType::Float)
                    dec = TDecimal::FromDouble(value.toDouble(), FSize > 0 ? FSize : 15);
                else
                    dec = TDecimal::FromString(value.toString());
                if (!dec.IsValid())
                    invalidValue(value.toString(), *this);
                // Brings each value to the field's scale before it is stored; a size of 0 leaves
                // the digits as they came.
                if (FSize > 0)
                    dec = dec.Rescaled(FSize);
                bytes = dec.ToString().toLatin1();
            } else if (isTextKind(FDataType)) {
                QString text = type == QMetaType::QByteArray
                                   ? QString::fromUtf8(value.toByteArray())
                                   : value.toString();
                // Only string fields have a length limit. Text BLOBs pass whatever their size, and
                // a size of 0 means no limit.
                if (IsStringFieldType(FDataType) && FSize > 0)
                    text = fittedText(text, FSize, *this);
                bytes = text.toUtf8();
            } else {
                bytes =
                    type == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
                // Byte values are never shortened: 17 bytes for a field of 16 are refused, even
                // when the last one is a blank.
                if ((FDataType == ftBytes || FDataType == ftVarBytes) && FSize > 0 &&
                    bytes.size() > FSize)
                    truncationError(QString::fromLatin1(bytes.toHex()), *this, FSize,
                                    bytes.size());
            }
            break;
        case TStorageKind::Variant:
            variant = value;
            break;
        }
    }
    // The dataset hands out the record to change, and EndFieldWrite below finishes the change.
    // Nothing between the two converts or checks, so a bad value has already thrown by now. Null
    // takes the same route.
    TRecordBuilder& b = FDataSet->BeginFieldWrite(this);
    if (isNull) {
        b.SetNull(FFieldNo);
    } else {
        switch (kind) {
        case TStorageKind::Int:
            b.SetInt(FFieldNo, i);
            break;
        case TStorageKind::Float:
            b.SetFloat(FFieldNo, d);
            break;
        case TStorageKind::Stamp:
            b.SetStamp(FFieldNo, ts);
            break;
        case TStorageKind::Bytes:
            b.SetBytes(FFieldNo, bytes);
            break;
        case TStorageKind::Variant:
            b.SetVariant(FFieldNo, variant);
            break;
        }
    }
    FDataSet->EndFieldWrite(this);
}

void TField::SetValue(const QVariant& value)
{
    WriteVariant(value);
}

// Binary fields give their raw bytes; other fields give their text in UTF-8. An array of bytes has
// no single byte value, so it goes through Text.
QByteArray TField::AsString() const
{
    if (IsBlobFieldType(FDataType) && !IsTextBlobFieldType(FDataType))
        return AsBytes();
    if (FDataType == ftBytes || FDataType == ftVarBytes)
        return FIsArray ? Text().toUtf8() : AsBytes();
    return AsWideString().toUtf8();
}

// Text is decoded from UTF-8 and raw bytes pass unchanged. Decimals are stored as Bytes too, but
// must be parsed, so they are excluded and go to SetText with the numbers and dates.
void TField::SetAsString(const QByteArray& v)
{
    if (isTextKind(FDataType))
        WriteVariant(QString::fromUtf8(v));
    else if (StorageKind() == TStorageKind::Bytes && !(FDataType == ftBCD || FDataType == ftFMTBcd))
        WriteVariant(v);
    else
        SetText(QString::fromUtf8(v));
}

// Text comes back exactly as stored, without any format. Other types give their edit text, not
// their display text; null gives a null string.
QString TField::AsWideString() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return QString();
    if (isTextKind(FDataType))
        return v.toString();
    return FormatText(v, false);
}

void TField::SetAsWideString(const QString& v)
{
    if (isTextKind(FDataType))
        WriteVariant(v);
    else
        SetText(v);
}

int32_t TField::AsInteger() const
{
    const int64_t v = AsLargeInt();
    // Throws instead of cutting the value: 2147483648 from a 64-bit field is an error here and
    // must be read with AsLargeInt.
    if (v < INT32_MIN || v > INT32_MAX)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v));
    return int32_t(v);
}

void TField::SetAsInteger(int32_t v)
{
    WriteVariant(int(v));
}

// Null reads as 0, so callers that must tell the two apart ask IsNull first.
int64_t TField::AsLargeInt() const
{
    const TRecordView view = ReadView();
    if (FFieldNo < 0 || !view.IsValid() || view.IsNull(FFieldNo))
        return 0;
    if (StorageKind() == TStorageKind::Int)
        return view.Int(FFieldNo);
    const QVariant v = ValueOf(view);
    if (v.metaType().id() == qMetaTypeId<TDecimal>()) {
        int64_t r = 0;
        if (v.value<TDecimal>().Rescaled(0).ToInt64(r))
            return r;
    }
    bool ok = false;
    const qlonglong r = v.toLongLong(&ok);
    // Text with a fraction gets a second try as a double and is rounded: "12.6" gives 13. Text
    // that is no number throws.
    if (!ok) {
        const double d = v.toDouble(&ok);
        if (ok)
            return std::llround(d);
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    }
    return r;
}

void TField::SetAsLargeInt(int64_t v)
{
    if (FDataType == ftBCD || FDataType == ftFMTBcd)
        WriteVariant(QVariant::fromValue(TDecimal::FromInt64(v, 0)));
    else
        WriteVariant(qlonglong(v));
}

// Null reads as 0.0. Integers, doubles and stamps come straight from the view without a QVariant;
// decimals are converted, and text must parse as a number or it throws.
double TField::AsFloat() const
{
    const TRecordView view = ReadView();
    if (FFieldNo < 0 || !view.IsValid() || view.IsNull(FFieldNo))
        return 0.0;
    switch (StorageKind()) {
    case TStorageKind::Int:
        return double(view.Int(FFieldNo));
    case TStorageKind::Float:
        return view.Float(FFieldNo);
    case TStorageKind::Stamp:
        return view.Stamp(FFieldNo).ToDouble();
    default:
        break;
    }
    const QVariant v = ValueOf(view);
    if (v.metaType().id() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>().ToDouble();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw EDatabaseError(
            QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

void TField::SetAsFloat(double v)
{
    WriteVariant(v);
}

// The number as text, without display formats or separators. A double is written with 17
// significant digits, enough to read the same double back; FormatText uses 15, so a sum stored as
// 0.30000000000000004 appears there as 0.3.
QString TField::AsBCD() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return QString();
    if (v.metaType().id() == qMetaTypeId<TDecimal>())
        return v.value<TDecimal>().ToString();
    if (StorageKind() == TStorageKind::Int)
        return QString::number(AsLargeInt());
    if (StorageKind() == TStorageKind::Float)
        return QString::number(v.toDouble(), 'g', 17);
    return TDecimal::FromString(v.toString()).ToString();
}

void TField::SetAsBCD(const QString& v)
{
    const TDecimal d = TDecimal::FromString(v);
    if (!d.IsValid())
        invalidValue(v, *this);
    WriteVariant(QVariant::fromValue(d));
}

// Null is false, but text is strict: an empty or unknown word throws instead of counting as false.
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        bool b = false;
        if (!parseBool(v.toString(), b))
            throw EDatabaseError(
                QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
        return b;
    }
    return v.toBool();
}

void TField::SetAsBoolean(bool v)
{
    // parseBool ignores case, so these words read back through AsBoolean.
    if (isTextKind(FDataType))
        WriteVariant(v ? QStringLiteral("True") : QStringLiteral("False"));
    else
        WriteVariant(v);
}

double TField::AsDateTime() const
{
    return AsTimeStamp().ToDouble();
}

void TField::SetAsDateTime(double v)
{
    if (StorageKind() == TStorageKind::Stamp)
        WriteVariant(QVariant::fromValue(TSQLTimeStamp::FromDouble(v)));
    else
        WriteVariant(v);
}

// Null gives a default-constructed stamp. Number fields are read as the double form of a date and
// time, and text is parsed and throws when it is none.
TSQLTimeStamp TField::AsTimeStamp() const
{
    const TRecordView view = ReadView();
    if (FFieldNo < 0 || !view.IsValid() || view.IsNull(FFieldNo))
        return TSQLTimeStamp();
    if (StorageKind() == TStorageKind::Stamp)
        return view.Stamp(FFieldNo);
    if (StorageKind() == TStorageKind::Float || StorageKind() == TStorageKind::Int)
        return TSQLTimeStamp::FromDouble(AsFloat());
    TSQLTimeStamp t;
    if (!TSQLTimeStamp::TryParse(ValueOf(view).toString(), t))
        throw EDatabaseError(
            QStringLiteral("'%1' is not a valid date and time").arg(ValueOf(view).toString()));
    return t;
}

void TField::SetAsTimeStamp(const TSQLTimeStamp& v)
{
    if (isTextKind(FDataType))
        WriteVariant(v.ToString());
    else
        WriteVariant(QVariant::fromValue(v));
}

// Text gives its UTF-8 bytes. Types that are neither text nor bytes give the bytes of their edit
// text, not their storage form.
QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return QByteArray();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().toUtf8();
    return FormatText(v, false).toUtf8();
}

void TField::SetAsBytes(const QByteArray& v)
{
    if (isTextKind(FDataType))
        WriteVariant(QString::fromUtf8(v));
    else
        WriteVariant(v);
}

// `display` chooses between the text for showing and the text for editing: it selects
// FDisplayFormat or FEditFormat for numbers, and it replaces BLOB contents by a type name.
QString TField::FormatText(const QVariant& v, bool display, const TFieldFormatSettings& fs) const
{
    if (!v.isValid() || v.isNull()) {
        if (display && IsBlobFieldType(FDataType))
            return QLatin1Char('(') + FieldTypeName(FDataType) + QLatin1Char(')');
        return QString();
    }
    const QString& fmt = display ? FDisplayFormat : FEditFormat;
    switch (FDataType) {
    case ftBoolean: {
        // Two texts separated by a semicolon, true first: "Yes;No" shows Yes for true and No for
        // false. The edit text uses the words of `fs`.
        if (display && FDisplayFormat.contains(QLatin1Char(';'))) {
            const QStringList parts = FDisplayFormat.split(QLatin1Char(';'));
            return v.toBool() ? parts.value(0) : parts.value(1);
        }
        return v.toBool() ? fs.TrueText : fs.FalseText;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        // The integer goes to the formatter as a decimal with scale 0. As a double it would lose
        // digits above 2^53.
        if (!fmt.isEmpty())
            return FormatDecimal(fmt, TDecimal::FromInt64(v.toLongLong(), 0), fs);
        return QString::number(v.toLongLong());
    case ftFloat:
    case ftCurrency:
        if (!fmt.isEmpty())
            return FormatFloat(fmt, v.toDouble(), fs);
        return QString::number(v.toDouble(), 'g', 15);
    case ftBCD:
    case ftFMTBcd: {
        const TDecimal d = v.value<TDecimal>();
        if (!fmt.isEmpty())
            return FormatDecimal(fmt, d, fs);
        return d.ToString();
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        const TSQLTimeStamp t = v.value<TSQLTimeStamp>();
        if (display && !FDisplayFormat.isEmpty())
            return FormatTimeStampText(FDisplayFormat, t, fs.TimeFractionDigits);
        if (FDataType == ftDate)
            return FormatDateTime(fs.ShortDateFormat, t, fs);
        return FormatTimeStampText(DateTimeDisplayPattern(fs), t, fs.TimeFractionDigits);
    }
    default:
        break;
    }
    if (IsBlobFieldType(FDataType)) {
        // A BLOB's contents are not shown, only its type name in brackets: as FieldTypeName gives
        // it when null or empty, in upper case when there is data.
        if (display) {
            const bool empty = v.metaType().id() == QMetaType::QString ? v.toString().isEmpty()
                                                                       : v.toByteArray().isEmpty();
            const QString name = QLatin1Char('(') + FieldTypeName(FDataType) + QLatin1Char(')');
            return empty ? name : name.toUpper();
        }
        if (IsTextBlobFieldType(FDataType))
            return v.toString();
        return QString::fromLatin1(v.toByteArray());
    }
    // Bytes are written as upper-case hex, two digits each, the form SetText reads for byte
    // fields: 10 and 31 give 0A1F.
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    if (v.metaType().id() == qMetaTypeId<TVariantArray>() ||
        v.metaType().id() == QMetaType::QVariantList)
        return QStringLiteral("(ARRAY)");
    return v.toString();
}

// The field's own format comes first, then the settings' formats for a date, a time or both joined
// by a blank. Fields of other types return an empty string.
QString TField::DateTimeDisplayPattern(const TFieldFormatSettings& fs) const
{
    switch (FDataType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        break;
    default:
        return QString();
    }
    if (!FDisplayFormat.isEmpty())
        return FDisplayFormat;
    if (FDataType == ftDate)
        return fs.ShortDateFormat;
    if (FDataType == ftTime)
        return fs.LongTimeFormat;
    return fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat;
}

QString TField::DisplayText() const
{
    return FormatText(Value(), true);
}

QString TField::Text() const
{
    return FormatText(Value(), false);
}

// Takes text as a user enters it. Text fields keep it unchanged, blanks included; for other
// fields, blank text makes the field null instead of failing to parse.
void TField::SetText(const QString& text)
{
    if (isTextKind(FDataType)) {
        WriteVariant(text);
        return;
    }
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        WriteVariant(QVariant());
        return;
    }
    switch (StorageKind()) {
    // WriteVariant parses these from text itself, so the words for booleans, the integer ranges
    // and the date formats are not repeated here.
    case TStorageKind::Int:
    case TStorageKind::Stamp:
        WriteVariant(t);
        return;
    case TStorageKind::Float: {
        QString n = t;
        n.remove(TFieldFormatSettings::Default().ThousandSeparator);
        bool ok = false;
        const double d = n.toDouble(&ok);
        if (!ok)
            invalidValue(text, *this);
        WriteVariant(d);
        return;
    }
    default:
        break;
    }
    if (FDataType == ftBCD || FDataType == ftFMTBcd) {
        QString n = t;
        n.remove(TFieldFormatSettings::Default().ThousandSeparator);
        // No check is needed at this point: WriteVariant refuses a decimal that did not parse.
        WriteVariant(QVariant::fromValue(TDecimal::FromString(n)));
        return;
    }
    if (FDataType == ftBytes || FDataType == ftVarBytes) {
        // The text is hex, not characters: "0A1F" becomes two bytes. fromHex skips characters that
        // are not hex digits, so blanks between the pairs do no harm.
        const QByteArray hex = QByteArray::fromHex(t.toLatin1());
        WriteVariant(hex);
        return;
    }
    // Uses the original text, not the trimmed copy, so blanks at either end are kept.
    WriteVariant(text.toUtf8());
}

// Asks without writing and without throwing. Only integer fields are tested: 70000 is false for
// ftWord and true for ftInteger. Null, booleans and the other storage kinds return true, and may
// still be refused by WriteVariant for their length or format.
bool TField::IsValidValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return true;
    if (StorageKind() != TStorageKind::Int || FDataType == ftBoolean)
        return true;
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok)
        return false;
    int64_t lo = 0, hi = 0;
    integerRange(FDataType, lo, hi);
    return v >= lo && v <= hi;
}

// ---------------------------------------------------------------- TBlobField

int64_t TBlobField::BlobSize() const
{
    // The size in stored bytes. For a text BLOB that is the UTF-8 length, so one accented letter
    // can count as 2. Null and a missing record give 0.
    const TRecordView v = ReadView();
    if (FieldNo() < 0 || !v.IsValid() || v.IsNull(FieldNo()))
        return 0;
    return v.Bytes(FieldNo()).size();
}

void TBlobField::LoadFromStream(QIODevice& stream)
{
    // Reads from the stream's current position to its end and holds the whole value in memory. For
    // a text BLOB the bytes are taken as UTF-8.
    SetAsBytes(stream.readAll());
}

void TBlobField::SaveToStream(QIODevice& stream) const
{
    stream.write(IsTextBlob() ? AsWideString().toUtf8() : AsBytes());
}

void TBlobField::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    OpenDataFile(f, false);
    LoadFromStream(f);
}

void TBlobField::SaveToFile(const QString& fileName) const
{
    QFile f(fileName);
    OpenDataFile(f, true);
    SaveToStream(f);
}

// The state is checked when the stream is made, but the value reaches the field only when the
// stream is closed or destroyed. Do that before posting the record, or the new value is not in it.
std::unique_ptr<QIODevice> TBlobField::CreateBlobStream(TBlobStreamMode mode)
{
    if (mode != bmRead && DataSet() && DataSet()->State() != dsEdit &&
        DataSet()->State() != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    return std::make_unique<TBlobStream>(this, mode);
}

// ftWideMemo is Unicode whatever its charset; for other text BLOBs the column's charset number
// decides, and binary BLOBs never are.
bool TBlobField::IsUnicodeText() const
{
    if (DataType() == ftWideMemo)
        return true;
    if (!IsTextBlob())
        return false;
    const int cs = CharsetID();
    return cs == 3 || cs == 4 || cs == 8 || cs == 64;
}

// ---------------------------------------------------------------- factory

TField* CreateField(TFieldType type, QObject* owner)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
        return new TStringField(owner, type);
    case ftWideString:
    case ftFixedWideChar:
        return new TWideStringField(owner, type);
    case ftGuid:
        return new TGuidField(owner);
    case ftSmallint:
        return new TSmallintField(owner);
    case ftInteger:
        return new TIntegerField(owner);
    case ftWord:
        return new TWordField(owner);
    case ftAutoInc:
        return new TAutoIncField(owner);
    case ftLargeint:
        return new TLargeintField(owner);
    case ftBoolean:
        return new TBooleanField(owner);
    case ftFloat:
        return new TFloatField(owner);
    case ftCurrency:
        return new TCurrencyField(owner);
    case ftBCD:
        return new TBCDField(owner);
    case ftFMTBcd:
        return new TFMTBCDField(owner);
    case ftDate:
        return new TDateField(owner);
    case ftTime:
        return new TTimeField(owner);
    case ftDateTime:
        return new TDateTimeField(owner);
    case ftTimeStamp:
        return new TSQLTimeStampField(owner);
    case ftBytes:
        return new TBytesField(owner);
    case ftVarBytes:
        return new TVarBytesField(owner);
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
        return new TMemoField(owner, type);
    case ftWideMemo:
        return new TWideMemoField(owner);
    case ftGraphic:
        return new TGraphicField(owner);
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return new TBlobField(owner, type);
    // Refused before an object is made, while types with no class of their own, ftArray among
    // them, get a variant field.
    case ftUnknown:
        throw EDatabaseError(QStringLiteral("Field type Unknown is not supported"));
    default:
        return new TVariantField(owner, type);
    }
}

// The type fixes the class and the starting values, then the definition overrides them. The field
// is not yet in a dataset here, so SetSize and SetVisible neither fail on an open one nor send
// layout events.
TField* CreateField(const TFieldDef& def, QObject* owner)
{
    TField* f = CreateField(def.DataType, owner);
    f->SetFieldName(def.Name);
    // For these types a size of 0 is a real setting and must replace the starting 20, 16 or 4;
    // WriteVariant then applies no fixed length or scale. For other types 0 just means that no
    // size was given.
    if (def.DataType == ftBCD || def.DataType == ftFMTBcd || IsStringFieldType(def.DataType) ||
        def.DataType == ftBytes || def.DataType == ftVarBytes || def.Size > 0)
        f->SetSize(def.Size);
    if (def.Precision > 0)
        f->SetPrecision(def.Precision);
    f->SetRequired(def.Required);
    f->SetReadOnly(def.ReadOnly);
    f->SetVisible(!def.Hidden);
    f->SetSubType(def.SubType);
    f->SetCharsetID(def.CharsetID);
    f->SetOrigin(def.Origin);
    f->SetIsArray(def.IsArray || def.DataType == ftArray);
    return f;
}

} // namespace harlock
