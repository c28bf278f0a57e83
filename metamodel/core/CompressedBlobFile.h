#pragma once

#include "foundation/util/CompressedFileStream.h"
#include "foundation/util/Exception.h"
#include "metamodel/core/MappedMemoryStream.h"
#include "sqlparse/script/BaseScript.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace harlock {

class EBlobFileError : public Exception {
public:
    using Exception::Exception;
};

// What ProcessBlob works on: a data-set field to write or a query parameter to fill.
class TBlobFileItem {
public:
    virtual ~TBlobFileItem() = default;
};

// A data-set field as the BLOB writer reads it.
class TBlobFileField : public TBlobFileItem {
public:
    enum TValueKind { vkBlob, vkBinary, vkOther };
    virtual TValueKind ValueKind() const = 0;
    // The bytes of a BLOB or binary field.
    virtual QByteArray Bytes() const = 0;
    // The value of any other field as text.
    virtual QString AsWideString() const = 0;
    // Ordinal of the data-set field type.
    virtual int32_t DataTypeCode() const = 0;
};

// A query parameter as the BLOB reader fills it.
class TBlobFileParam : public TBlobFileItem {
public:
    virtual QString Name() const = 0;
    virtual void SetDataType(int32_t code) = 0;
    virtual void SetAsWideString(const QString& value) = 0;
    virtual void SetAsBytes(const QByteArray& value) = 0;
};

// Field type codes that BLOB references carry.
enum : int32_t { btBlob = 15, btWideString = 24, btFixedWideChar = 38, btWideMemo = 39 };

// The file of BLOB values beside a data script: written by the extractor,
// read through a memory mapping by the script runner. A compressed file
// starts with a marker and holds each value as its own zlib stream.
class TBaseCompressedBlobFile : public TScriptBlobFile {
public:
    static constexpr uint16_t WriteMode = 0xFFFF;
    static const QByteArray Marker;

    TBaseCompressedBlobFile(const QString& fileName, bool mapWholeFile, uint8_t compressionLevel,
                            bool compressed, uint16_t mode);
    ~TBaseCompressedBlobFile() override;

    virtual bool FillBlobParam(TBlobFileItem* param, QString& reference);
    virtual bool WriteBlob(TBlobFileItem* field, QString& reference);
    // Writes (write mode) or reads one value; failures become "BLOB file error.".
    bool ProcessBlob(TBlobFileItem* item, QString& reference);

    // The most bytes a compressed value may inflate to; a value that gives more is
    // refused rather than held in memory.
    uint64_t MaxValueSize = DefaultMaxValueSize;
    static constexpr uint64_t DefaultMaxValueSize = uint64_t(256) << 20;

    uint16_t Mode() const { return FMode; }
    bool Compressed() const { return FCompressed; }
    const QString& FileName() const { return FFileName; }

protected:
    uint16_t FMode = 0;
    bool FCompressed = false;
    uint8_t FCompressionLevel = cmlDefault;
    std::unique_ptr<QFile> FWriteStream;
    std::unique_ptr<TMappedMemoryStream> FReadStream;
    QString FFileName;
};

// Offset, size and type of a ":h" reference name (without the colon).
struct TBlobReference {
    uint64_t Offset = 0;
    uint64_t Length = 0;
    int32_t Type = btBlob;
};
TBlobReference ParseBlobReference(const QString& name);
// "The value … of the BLOB file … inflates to more than … bytes."
QString ValueTooLargeText(const QString& name, const QString& fileName, uint64_t limit);
// A value deflated at a compression level (0-9) as BLOB files store it; raises EBlobFileError
// when zlib fails.
QByteArray CompressBlobValue(const QByteArray& data, uint8_t level);

// Makes the script runner open BLOB files with TBaseCompressedBlobFile.
void InstallBlobFileReader();

} // namespace harlock
