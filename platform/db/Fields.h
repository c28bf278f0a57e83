#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/RecordBuffer.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace harlock {

class TDataSet;

// The structure of one column, as a dataset defines it before its fields exist.
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // characters for text, scale for BCD, bytes for ftBytes
    int Precision = 0; // digits of BCD values
    bool Required = false;
    bool ReadOnly = false;
    bool Hidden = false;
    int SubType = 0;   // BLOB sub-type
    int CharsetID = 0; // server character set id
    bool IsArray = false;
    QString Origin; // "TABLE.COLUMN" when known
};

class TFieldDefs {
public:
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    void Add(const TFieldDef& def) { FItems.push_back(def); }
    int Count() const { return int(FItems.size()); }
    const TFieldDef& operator[](int i) const { return FItems[size_t(i)]; }
    TFieldDef& operator[](int i) { return FItems[size_t(i)]; }
    // Case-insensitive; -1 when none.
    int IndexOf(const QString& name) const;
    const TFieldDef* Find(const QString& name) const;
    void Clear() { FItems.clear(); }
    bool IsEmpty() const { return FItems.empty(); }

private:
    std::vector<TFieldDef> FItems;
};

// One column of a dataset. Reads and writes the current record of its dataset.
class TField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Index READ Index WRITE SetIndex)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int DataType READ DataTypeCode)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(int DataSize READ DataSize)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(QString DefaultExpression READ DefaultExpression WRITE SetDefaultExpression)

public:
    explicit TField(TFieldType type, QObject* owner = nullptr);
    ~TField() override;

    // --- structure
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name) { FFieldName = name; }
    // Position in the dataset's field list.
    int Index() const;
    void SetIndex(int index);
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& label) { FDisplayLabel = label; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    TFieldType DataType() const { return FDataType; }
    int DataTypeCode() const { return int(FDataType); }
    int Size() const { return FSize; }
    void SetSize(int size);
    int Precision() const { return FPrecision; }
    void SetPrecision(int p) { FPrecision = p; }
    // Bytes of the platform's record buffer for the kind.
    int DataSize() const;
    int DisplayWidth() const;
    void SetDisplayWidth(int w) { FDisplayWidth = w; }
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& f) { FDisplayFormat = f; }
    QString EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& f) { FEditFormat = f; }
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString& m) { FEditMask = m; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool r) { FReadOnly = r; }
    bool Required() const { return FRequired; }
    void SetRequired(bool r) { FRequired = r; }
    QString DefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const QString& e) { FDefaultExpression = e; }
    QString Origin() const { return FOrigin; }
    void SetOrigin(const QString& o) { FOrigin = o; }
    int SubType() const { return FSubType; }
    void SetSubType(int s) { FSubType = s; }
    int CharsetID() const { return FCharsetID; }
    void SetCharsetID(int id) { FCharsetID = id; }
    bool IsBlob() const { return IsBlobFieldType(FDataType); }
    // Array columns: their description (element type and bounds) as the source gives it.
    QVariant ArrayDesc() const { return FArrayDesc; }
    void SetArrayDesc(const QVariant& d) { FArrayDesc = d; }
    bool IsArray() const { return FIsArray; }
    // Keeps variant-array values (array columns shown as ftBytes); inactive datasets only.
    void SetIsArray(bool value) { FIsArray = value; }
    // The element type of an array column (ftBCD for scaled numbers), its longest
    // text (string elements) and its decimal scale.
    TFieldType ArrayElementType() const { return FArrayElementType; }
    int ArrayElementLength() const { return FArrayElementLength; }
    int ArrayElementScale() const { return FArrayElementScale; }
    void SetArrayElement(TFieldType type, int length, int scale)
    {
        FArrayElementType = type;
        FArrayElementLength = length;
        FArrayElementScale = scale;
    }

    TDataSet* DataSet() const { return FDataSet; }
    // Whether owner frees the field (its parent, or its owner made on another thread).
    bool OwnedBy(const QObject* owner) const { return parent() == owner || FOwnerElsewhere == owner; }
    // Attaches the field to a dataset (appended to its field list); nullptr detaches.
    void SetDataSet(TDataSet* dataSet);
    // The storage slot in the record image; -1 while unbound.
    int FieldNo() const { return FFieldNo; }
    TStorageKind StorageKind() const;
    // Copies the display properties (label, width, mask, formats, visibility,
    // flags, name) of another field.
    void AssignProperties(const TField& other);

    // --- values of the current record
    bool IsNull() const;
    void Clear();
    // Null for NULL; QString, int, qlonglong, bool, double, TDecimal,
    // TSQLTimeStamp, QByteArray or QVariantList/TVariantArray by kind.
    virtual QVariant Value() const;
    virtual void SetValue(const QVariant& value);
    QByteArray AsString() const; // 8-bit text (UTF-8)
    void SetAsString(const QByteArray& v);
    QString AsWideString() const;
    void SetAsWideString(const QString& v);
    int32_t AsInteger() const;
    void SetAsInteger(int32_t v);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t v);
    double AsFloat() const;
    void SetAsFloat(double v);
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double v) { SetAsFloat(v); }
    QString AsBCD() const; // decimal text
    void SetAsBCD(const QString& v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    double AsDateTime() const; // Delphi-style day number
    void SetAsDateTime(double v);
    TSQLTimeStamp AsTimeStamp() const;
    void SetAsTimeStamp(const TSQLTimeStamp& v);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& v);
    // The text shown (display format applied) and the text edited.
    QString DisplayText() const;
    QString Text() const;
    // The same texts by explicit number and date settings (exports and imports
    // pass their own instead of changing process-wide ones).
    QString DisplayText(const TFieldFormatSettings& settings) const
    {
        return FormatText(Value(), true, settings);
    }
    QString Text(const TFieldFormatSettings& settings) const
    {
        return FormatText(Value(), false, settings);
    }
    void SetText(const QString& text);
    // The pattern the display text of a date, time or timestamp follows: the display
    // format, else the settings' default of the kind (empty for other kinds). Its
    // FormatTimeStampText with the settings' fraction digits is the display text.
    QString DateTimeDisplayPattern(const TFieldFormatSettings& fs = TFieldFormatSettings::Default()) const;
    // The value before the cached change of the current record.
    QVariant OldValue() const;
    // Whether the field was set since Edit/Insert.
    bool Modified() const;
    // Checks whether `value` can be stored (range of integer kinds).
    bool IsValidValue(const QVariant& value) const;

    // Called after each change of the field's value on the current record.
    TEventList<TField&> OnChange;

protected:
    // The value of the record the dataset reads now (current, edited or one the
    // grid asks about).
    TRecordView ReadView() const;
    QVariant ValueOf(const TRecordView& view) const;
    QString FormatText(const QVariant& v, bool display,
                       const TFieldFormatSettings& fs = TFieldFormatSettings::Default()) const;
    void WriteVariant(const QVariant& value);

private:
    friend class TDataSet;
    TFieldType FDataType;
    QString FFieldName;
    QString FDisplayLabel;
    bool FVisible = true;
    int FSize = 0;
    int FPrecision = 0;
    int FDisplayWidth = 0;
    QString FDisplayFormat;
    QString FEditFormat;
    QString FEditMask;
    bool FReadOnly = false;
    bool FRequired = false;
    QString FDefaultExpression;
    QString FOrigin;
    int FSubType = 0;
    int FCharsetID = 0;
    bool FIsArray = false;
    QVariant FArrayDesc;
    TFieldType FArrayElementType = ftInteger;
    int FArrayElementLength = 0;
    int FArrayElementScale = 0;
    TDataSet* FDataSet = nullptr; // cleared by the dataset when it goes
    // The owner of a field made on another thread than its owner's: Qt takes no parent
    // across threads, and the owner's children are not touched from there.
    const QObject* FOwnerElsewhere = nullptr;
    int FFieldNo = -1;
};

class TStringField : public TField {
    Q_OBJECT
public:
    explicit TStringField(QObject* owner = nullptr, TFieldType type = ftString)
        : TField(type, owner)
    {
    }
};
class TWideStringField : public TStringField {
    Q_OBJECT
public:
    explicit TWideStringField(QObject* owner = nullptr, TFieldType type = ftWideString)
        : TStringField(owner, type)
    {
    }
};
class TGuidField : public TStringField {
    Q_OBJECT
public:
    explicit TGuidField(QObject* owner = nullptr) : TStringField(owner, ftGuid) { SetSize(38); }
};
class TNumericField : public TField {
    Q_OBJECT
public:
    using TField::TField;
};
class TIntegerField : public TNumericField {
    Q_OBJECT
public:
    explicit TIntegerField(QObject* owner = nullptr, TFieldType type = ftInteger)
        : TNumericField(type, owner)
    {
    }
};
class TSmallintField : public TIntegerField {
    Q_OBJECT
public:
    explicit TSmallintField(QObject* owner = nullptr) : TIntegerField(owner, ftSmallint) {}
};
class TWordField : public TIntegerField {
    Q_OBJECT
public:
    explicit TWordField(QObject* owner = nullptr) : TIntegerField(owner, ftWord) {}
};
class TAutoIncField : public TIntegerField {
    Q_OBJECT
public:
    explicit TAutoIncField(QObject* owner = nullptr) : TIntegerField(owner, ftAutoInc) {}
};
class TLargeintField : public TNumericField {
    Q_OBJECT
public:
    explicit TLargeintField(QObject* owner = nullptr) : TNumericField(ftLargeint, owner) {}
};
class TFloatField : public TNumericField {
    Q_OBJECT
public:
    explicit TFloatField(QObject* owner = nullptr, TFieldType type = ftFloat)
        : TNumericField(type, owner)
    {
    }
};
class TCurrencyField : public TFloatField {
    Q_OBJECT
public:
    explicit TCurrencyField(QObject* owner = nullptr) : TFloatField(owner, ftCurrency) {}
};
// Exact decimals; Size is the scale, Precision the number of digits.
class TBCDField : public TNumericField {
    Q_OBJECT
public:
    explicit TBCDField(QObject* owner = nullptr, TFieldType type = ftBCD)
        : TNumericField(type, owner)
    {
    }
};
class TFMTBCDField : public TBCDField {
    Q_OBJECT
public:
    explicit TFMTBCDField(QObject* owner = nullptr) : TBCDField(owner, ftFMTBcd) {}
};
class TBooleanField : public TField {
    Q_OBJECT
public:
    explicit TBooleanField(QObject* owner = nullptr) : TField(ftBoolean, owner) {}
};
class TDateTimeField : public TField {
    Q_OBJECT
public:
    explicit TDateTimeField(QObject* owner = nullptr, TFieldType type = ftDateTime)
        : TField(type, owner)
    {
    }
};
class TDateField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TDateField(QObject* owner = nullptr) : TDateTimeField(owner, ftDate) {}
};
class TTimeField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TTimeField(QObject* owner = nullptr) : TDateTimeField(owner, ftTime) {}
};
class TSQLTimeStampField : public TDateTimeField {
    Q_OBJECT
public:
    explicit TSQLTimeStampField(QObject* owner = nullptr) : TDateTimeField(owner, ftTimeStamp) {}
};
class TBinaryField : public TField {
    Q_OBJECT
public:
    using TField::TField;
};
class TBytesField : public TBinaryField {
    Q_OBJECT
public:
    explicit TBytesField(QObject* owner = nullptr, TFieldType type = ftBytes)
        : TBinaryField(type, owner)
    {
    }
};
class TVarBytesField : public TBytesField {
    Q_OBJECT
public:
    explicit TVarBytesField(QObject* owner = nullptr) : TBytesField(owner, ftVarBytes) {}
};
class TVariantField : public TField {
    Q_OBJECT
public:
    explicit TVariantField(QObject* owner = nullptr, TFieldType type = ftVariant)
        : TField(type, owner)
    {
    }
};

// BLOB kinds. Text BLOBs hold characters (decoded by the source), others bytes.
class TBlobField : public TField {
    Q_OBJECT
public:
    explicit TBlobField(QObject* owner = nullptr, TFieldType type = ftBlob) : TField(type, owner) {}

    int64_t BlobSize() const;
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // A stream over the value. Write modes start empty (bmWrite) or with the
    // value (bmReadWrite); what was written is stored when the stream closes.
    std::unique_ptr<QIODevice> CreateBlobStream(TBlobStreamMode mode);
    // Text in a Unicode character set (wide memo, UNICODE_FSS, UTF8, UNICODE_BE/LE).
    bool IsUnicodeText() const;
    bool IsTextBlob() const { return IsTextBlobFieldType(DataType()); }
};
class TMemoField : public TBlobField {
    Q_OBJECT
public:
    explicit TMemoField(QObject* owner = nullptr, TFieldType type = ftMemo)
        : TBlobField(owner, type)
    {
    }
};
class TWideMemoField : public TMemoField {
    Q_OBJECT
public:
    explicit TWideMemoField(QObject* owner = nullptr) : TMemoField(owner, ftWideMemo) {}
};
class TGraphicField : public TBlobField {
    Q_OBJECT
public:
    explicit TGraphicField(QObject* owner = nullptr) : TBlobField(owner, ftGraphic) {}
};

// Makes the field class of a kind (TStringField for ftString, ...).
TField* CreateField(TFieldType type, QObject* owner = nullptr);
// Makes a field from a definition (name, kind, size, flags).
TField* CreateField(const TFieldDef& def, QObject* owner = nullptr);

} // namespace harlock
