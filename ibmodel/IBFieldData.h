#pragma once

#include "foundation/util/Classes.h"
#include "ibmodel/IBGlobal.h"
#include "metamodel/core/MetaObjects.h"

#include <QString>

#include <memory>

namespace harlock {

class TIFDatabase;

// Implemented by owners of a type description that are parameters: they re-file
// themselves in their collection's name index when the type may have changed.
class IIFFieldDataOwner {
public:
    virtual ~IIFFieldDataOwner() = default;
    virtual bool IsParameterOwner() const = 0;
    virtual void RefileInNameIndex() = 0;
    // The database when the owner knows it otherwise than through its collection.
    virtual TIFDatabase* FieldDataDatabase() const { return nullptr; }
};

// One SQL data type as the system tables store it, with its own change list
// ("DT" type, "ST" sub-type, "CSId" character set).
class TIFFieldData : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int DataType READ DataTypeValue WRITE SetDataTypeValue)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Scale READ Scale WRITE SetScale)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(int SubType READ SubType WRITE SetSubType)
    Q_PROPERTY(uint SegmentSize READ SegmentSize WRITE SetSegmentSize)
    Q_PROPERTY(int CharacterLen READ CharacterLen WRITE SetCharacterLen)
    Q_PROPERTY(QString CharacterSet READ CharacterSet WRITE SetCharacterSet)
    Q_PROPERTY(int CharacterSetID READ CharacterSetID WRITE SetCharacterSetID)
    Q_PROPERTY(bool CharsetRequired READ GetCharsetRequired WRITE SetCharsetRequiredFlag)
    Q_PROPERTY(QString Dimensions READ Dimensions WRITE SetDimensions)
public:
    static inline const QString KeyType = QStringLiteral("DT");
    static inline const QString KeySubType = QStringLiteral("ST");
    static inline const QString KeyCharset = QStringLiteral("CSId");

    explicit TIFFieldData(QObject* owner = nullptr);
    ~TIFFieldData() override;

    void Assign(TPersistent* source) override;
    void AssignWithChanges(TIFFieldData* source);
    void AssignThroughSetters(TIFFieldData* source);
    void Clear();
    void ClearChanges(bool keep);
    bool IsModified() const { return !FChanges->IsEmpty(); }
    bool SameType(TIFFieldData* other);

    QString GetTypeName();
    QString GetTypeDefinition();
    QString GetBaseTypeName();
    TIFDatabase* GetDatabase() const;
    bool GetCharsetRequired() const;
    bool UpdateCharsetRequired(bool force);
    // The plain field behind CharsetRequired.
    void SetCharsetRequiredFlag(bool value) { FCharsetRequired = value; }

    TIFFieldType DataType() const { return FDataType; }
    void SetDataType(TIFFieldType value);
    int DataTypeValue() const { return FDataType; }
    void SetDataTypeValue(int value) { SetDataType(TIFFieldType(value)); }
    int Size() const { return FSize; }
    void SetSize(int value);
    int Scale() const { return FScale; }
    void SetScale(int value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int value);
    int SubType() const { return FSubType; }
    void SetSubType(int value);
    uint SegmentSize() const { return FSegmentSize; }
    void SetSegmentSize(uint value);
    int CharacterLen() const { return FCharacterLen; }
    void SetCharacterLen(int value);
    QString CharacterSet() const { return FCharacterSet; }
    void SetCharacterSet(const QString& value);
    int CharacterSetID() const { return FCharacterSetID; }
    void SetCharacterSetID(int value);
    QString Dimensions() const { return FDimensions; }
    void SetDimensions(const QString& value);

    QObject* Owner() const { return FOwner; }
    TModifyList& Changes() const { return *FChanges; }
    // How Assign copies: plainly, recording the changes, or through the setters.
    enum TFieldAssignMode : int { famPlain = 0, famWithChanges = 1, famSetters = 2 };
    TFieldAssignMode AssignMode() const { return FAssignMode; }
    // The mode an owner may pass on to Assign.
    void AssignInMode(TIFFieldData* source, TFieldAssignMode mode);

    // The comparable form of an array bounds text: "[l:u,...]", empty for none.
    static QString NormalizeDimensions(const QString& text);

private:
    void Record(const QString& key);
    bool IsOwnerUpdating() const;
    bool IsParameterOwner() const;
    void RefileOwner();
    QString FormatType(bool withParameter);

    QObject* FOwner = nullptr;
    std::unique_ptr<TModifyList> FChanges;
    TFieldAssignMode FAssignMode = famPlain;
    TIFFieldType FDataType = ibftUnknown;
    int FSize = 0;
    int FScale = 0;
    int FPrecision = 0;
    int FSubType = 0;
    uint16_t FSegmentSize = 0;
    int FCharacterLen = 0;
    QString FCharacterSet;
    int FCharacterSetID = -1;
    bool FCharsetRequired = false;
    QString FDimensions;
};

} // namespace harlock
