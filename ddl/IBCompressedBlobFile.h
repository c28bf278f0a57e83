#pragma once

#include "foundation/util/Classes.h"
#include "metamodel/core/CompressedBlobFile.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace harlock {

// Variant type codes of array elements.
enum : uint16_t {
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varError = 10,
    varBoolean = 11,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varString = 256,
};

// An array value: bounds per dimension (first dimension first) and the elements
// in index order, the last dimension varying fastest. Currency elements are
// numbers (written as 64-bit integers of ten-thousandths), dates day numbers.
struct TBlobFileArray {
    std::vector<std::pair<int32_t, int32_t>> Bounds;
    uint16_t ElementType = 0;
    QVariantList Elements;

    bool operator==(const TBlobFileArray& other) const = default;
};

// The array record of an ":a" reference, and back; a record shorter than its
// header and elements say raises EBlobFileError "Invalid stream data!", and a
// value that would take more than maxMemory bytes once decoded raises too.
QByteArray EncodeArrayRecord(const TBlobFileArray& value);
TBlobFileArray DecodeArrayRecord(const QByteArray& record,
                                 uint64_t maxMemory = TBaseCompressedBlobFile::DefaultMaxValueSize);

// A field as the InterBase/Firebird extractor hands it to the BLOB file.
class TIFBlobField : public TBlobFileField {
public:
    virtual QString FieldName() const = 0;
    // A wide memo is written as text in the connection's character set.
    virtual bool IsWideMemo() const { return false; }
    // Whether the field belongs to a dataset of the data-access layer.
    virtual bool IsOwnDataset() const { return false; }
    virtual int32_t BlobSubType() const { return 0; }
    // The array value of a byte field of the data-access layer's datasets;
    // none for NULL.
    virtual std::optional<TBlobFileArray> ArrayValue() const { return std::nullopt; }
};

// A statement parameter as the script runner hands it to the BLOB file.
class TIFBlobParam : public TBlobFileParam {
public:
    // The number kept beside the parameter's type: the BLOB subtype of ":h".
    virtual void SetNumber(int32_t value) = 0;
    virtual void SetAsArray(const TBlobFileArray& value) = 0;
};

// Bytes written for the first value of a column.
class TIFBlobFieldDesc : public TCollectionItem {
    Q_OBJECT
public:
    explicit TIFBlobFieldDesc(TCollection* collection = nullptr) : TCollectionItem(collection) {}
    QString FieldName;
    int64_t DataSize = 0;
};

class TIFBlobFieldDescs : public TCollection {
    Q_OBJECT
public:
    explicit TIFBlobFieldDescs(QObject* owner = nullptr)
        : TCollection(ItemClassOf<TIFBlobFieldDesc>(), owner)
    {
    }
    TIFBlobFieldDesc* Add(const QString& fieldName, int64_t dataSize);
    TIFBlobFieldDesc* Items(int32_t index) const
    {
        return static_cast<TIFBlobFieldDesc*>(GetItem(index));
    }
    // Exact, case-sensitive.
    bool Contains(const QString& fieldName) const;
};

// A parsed reference name (without its colon): the letter (upper case), the
// place and size in the file and the number after them.
struct TIFBlobReference {
    QChar Letter;
    uint64_t Offset = 0;
    uint64_t Size = 0;
    int64_t Extra = 0;
};
TIFBlobReference ParseIFBlobReference(const QString& name);
// ":h"/":a" + offset + "_" + size + "_" + extra, offset and size in at least
// 8 upper-case hexadecimal digits.
QString FormatIFBlobReference(char letter, uint64_t offset, uint64_t size, int64_t extra);

// The BLOB file of InterBase/Firebird data scripts: BLOB, array and byte values
// with 64-bit places, read back through a mapped view of just the value.
class TIFCompressedBlobFile : public TBaseCompressedBlobFile {
public:
    // Mode WriteMode creates the file, any other opens it for reading.
    TIFCompressedBlobFile(const QString& fileName, uint16_t mode, bool compressed,
                          uint8_t compressionLevel, bool mapFlag);
    ~TIFCompressedBlobFile() override;

    int32_t AllocationGranularity() const { return FAllocationGranularity; }
    QString CharsetName;
    TIFBlobFieldDescs& Descs() { return FDescs; }

    // Writes a field (write mode) or fills a parameter (read mode); failures
    // raise "BLOB file error." with their cause.
    bool ProcessValue(TBlobFileItem* item, QString& reference);
    virtual bool ReadParamValue(TBlobFileParam* param, QString& reference);

protected:
    bool WriteBlob(TBlobFileItem* field, QString& reference) override;
    bool FillBlobParam(TBlobFileItem* param, QString& reference) override;

    void WriteBlobValue(TBlobFileField* field, QString& reference);
    void WriteArrayValue(TIFBlobField* field, QString& reference);
    void WriteBytesValue(TBlobFileField* field, QString& reference);

private:
    // Appends bytes (compressed when the file is) and returns the bytes written.
    int64_t Append(const QByteArray& data);
    void NoteSize(const QString& fieldName, int64_t size);
    QByteArray ReadValue(const TIFBlobReference& reference, const QString& name);

    int32_t FAllocationGranularity = 0;
    TIFBlobFieldDescs FDescs;
    int FReadHandle = -1;
    uint64_t FReadSize = 0;
};

// Makes the script runner read BLOB files as TIFCompressedBlobFile.
void InstallIFBlobFileReader();

} // namespace harlock
