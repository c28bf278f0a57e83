/*
 * Appends BLOB values to a file and reads them back through text references that carry offset,
 * length and type. The mode given to the constructor opens either a write stream or a read
 * mapping, and ProcessBlob follows the same mode to WriteBlob or FillBlobParam. A compressed file
 * begins with the marker, so the reading side learns from the file itself whether values must be
 * inflated. The script runner gets its readers through the factory that InstallBlobFileReader
 * sets.
 */
#include "metamodel/core/CompressedBlobFile.h"

#include "foundation/util/CompressedFileStream.h"

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

namespace harlock {

// Readers compare these bytes exactly, so changing them would make existing compressed files read
// as plain ones. They count in the offsets: the first value of a compressed file starts at byte
// 38.
const QByteArray TBaseCompressedBlobFile::Marker("{34d7f581-8dc8-4f03-8e44-b733c447a01b}");

namespace {

// Offsets and sizes are 8 hexadecimal digits in a reference.
constexpr uint64_t ReferenceLimit = 0xFFFFFFFFull;

// Text that is empty or not hexadecimal gives 0 instead of an error.
uint64_t HexToInt(QStringView text)
{
    bool ok = false;
    const uint64_t value = text.toULongLong(&ok, 16);
    return ok ? value : 0;
}

} // namespace

QString ValueTooLargeText(const QString& name, const QString& fileName, uint64_t limit)
{
    return QStringLiteral("The value %1 of the BLOB file \"%2\" inflates to more than %3 bytes.")
        .arg(name, fileName)
        .arg(limit);
}

QByteArray CompressBlobValue(const QByteArray& data, uint8_t level)
{
    // The bound is the worst case, so data that does not shrink still fits. compress2 then
    // overwrites it with the bytes used, to which the buffer is cut.
    uLongf bound = compressBound(uLong(data.size()));
    QByteArray packed(qsizetype(bound), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  ZlibLevel(level)) != Z_OK)
        throw EBlobFileError(QStringLiteral("Cannot compress a value."));
    packed.truncate(qsizetype(bound));
    return packed;
}

// The positions are fixed: "h00000026_00000010_15" gives offset 38 from characters 1 to 8, length
// 16 from 10 to 17 and type 15 from 19 on. A name shorter than 20 characters has no type and keeps
// btBlob.
TBlobReference ParseBlobReference(const QString& name)
{
    TBlobReference r;
    r.Offset = HexToInt(QStringView(name).mid(1, 8));
    r.Length = HexToInt(QStringView(name).mid(10, 8));
    if (name.size() >= 20)
        r.Type = QStringView(name).mid(19).toInt();
    return r;
}

TBaseCompressedBlobFile::TBaseCompressedBlobFile(const QString& fileName, bool mapWholeFile,
                                                 uint8_t compressionLevel, bool compressed,
                                                 uint16_t mode)
    : FMode(mode), FFileName(fileName)
{
    if (mode == WriteMode) {
        const QString folder = QFileInfo(fileName).absolutePath();
        if (!QDir().mkpath(folder))
            throw EBlobFileError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
        FWriteStream = std::make_unique<QFile>(fileName);
        if (!FWriteStream->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EBlobFileError(QStringLiteral("Cannot create file \"%1\": %2")
                                     .arg(fileName, FWriteStream->errorString()));
        FCompressed = compressed;
        if (compressed) {
            FCompressionLevel = compressionLevel;
            FWriteStream->write(Marker);
        }
        return;
    }
    // Reached for any mode but WriteMode; the arguments for compression are not used here, since
    // the head of the file decides.
    FReadStream = std::make_unique<TMappedMemoryStream>(fileName, mapWholeFile);
    if (!FReadStream->IsMapped())
        throw EBlobFileError(
            ScriptText("idsBlobFileLoadMemoryError", "Not enough memory to load BLOB file"));
    QByteArray head(int(Marker.size()), '\0');
    const int64_t n = FReadStream->Read64(head.data(), head.size());
    // A file shorter than the marker leaves a shorter head, which cannot match, so it is read as
    // uncompressed.
    head.truncate(int(n));
    FReadStream->SetPosition64(0);
    FCompressed = head == Marker;
}

TBaseCompressedBlobFile::~TBaseCompressedBlobFile() = default;

// False means the item was not handled: it is null, of the wrong kind for the mode, or a parameter
// whose name is no reference.
bool TBaseCompressedBlobFile::ProcessBlob(TBlobFileItem* item, QString& reference)
{
    if (!item)
        return false;
    try {
        return FMode == WriteMode ? WriteBlob(item, reference) : FillBlobParam(item, reference);
    } catch (const std::exception& e) {
        const QString cause = dynamic_cast<const Exception*>(&e)
                                  ? static_cast<const Exception&>(e).Message()
                                  : QString::fromUtf8(e.what());
        throw EBlobFileError(ScriptText("idsBlobFileError", "BLOB file error.") + u' ' + cause);
    }
}

bool TBaseCompressedBlobFile::WriteBlob(TBlobFileItem* item, QString& reference)
{
    auto* field = dynamic_cast<TBlobFileField*>(item);
    if (!field || !FWriteStream)
        return false;
    const qint64 p0 = FWriteStream->pos();
    const qint64 s0 = FWriteStream->size();
    QByteArray value;
    switch (field->ValueKind()) {
    case TBlobFileField::vkBlob:
    case TBlobFileField::vkBinary:
        value = field->Bytes();
        break;
    default: {
        const QString text = field->AsWideString();
        // Two bytes per UTF-16 unit without a terminator, so "AB" takes 4 bytes; FillBlobParam
        // rebuilds wide text from the same layout.
        value = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    }
    // Compressing comes before the limit check and the write, so both work with the stored size,
    // not the original one.
    if (FCompressed)
        value = CompressBlobValue(value, FCompressionLevel);
    // References hold offsets and sizes of 8 hexadecimal digits.
    if (uint64_t(p0) > ReferenceLimit || uint64_t(value.size()) > ReferenceLimit ||
        uint64_t(s0) + uint64_t(value.size()) > ReferenceLimit + 1)
        throw EBlobFileError(
            QStringLiteral("The BLOB file \"%1\" would pass 4 GB, the most its references can "
                           "address.")
                .arg(FFileName));
    if (FWriteStream->write(value) != value.size())
        throw EBlobFileError(QStringLiteral("Cannot write file \"%1\": %2")
                                 .arg(FFileName, FWriteStream->errorString()));
    FWriteStream->flush();
    const qint64 written = FWriteStream->size() - s0;
    // A value of 16 stored bytes at offset 38 with type 15 gives ":h00000026_00000010_15". The
    // upper-casing also reaches the prefix, which is therefore put back to ":h".
    reference = QStringLiteral(":h%1_%2_%3")
                    .arg(qulonglong(p0), 8, 16, QLatin1Char('0'))
                    .arg(qulonglong(written), 8, 16, QLatin1Char('0'))
                    .arg(field->DataTypeCode())
                    .toUpper()
                    .replace(QLatin1String(":H"), QLatin1String(":h"));
    return true;
}

bool TBaseCompressedBlobFile::FillBlobParam(TBlobFileItem* item, QString& reference)
{
    auto* param = dynamic_cast<TBlobFileParam*>(item);
    if (!param || !FReadStream)
        return false;
    const QString name = param->Name();
    if (name.isEmpty() || (name.at(0) != u'h' && name.at(0) != u'H'))
        return false;
    // Set before the checks below, so the caller has the name even when the value is refused.
    reference = name;
    const TBlobReference r = ParseBlobReference(name);
    const uint64_t size = FReadStream->ViewSize();
    // Testing the offset first keeps the subtraction from wrapping below zero. In a file of 100
    // bytes, offset 90 with length 20 is refused because only 10 bytes remain.
    if (r.Offset > size || r.Length > size - r.Offset)
        throw EBlobFileError(
            QStringLiteral("The reference %1 lies beyond the end of the BLOB file \"%2\".")
                .arg(name, FFileName));
    const char* at = reinterpret_cast<const char*>(FReadStream->View()) + r.Offset;
    QByteArray bytes;
    if (FCompressed) {
        switch (InflateBounded(at, r.Length, MaxValueSize, bytes)) {
        case TInflateResult::Done:
            break;
        case TInflateResult::TooLarge:
            throw EBlobFileError(ValueTooLargeText(name, FFileName, MaxValueSize));
        case TInflateResult::Damaged:
            throw EBlobFileError(QStringLiteral("The value %1 of the BLOB file \"%2\" is damaged.")
                                     .arg(name, FFileName));
        }
    } else {
        // This constructor copies the bytes, so the value does not depend on the mapping staying
        // open.
        bytes = QByteArray(at, qsizetype(r.Length));
    }
    param->SetDataType(r.Type);
    if (r.Type == btWideString || r.Type == btFixedWideChar || r.Type == btWideMemo) {
        // Rounds up: 5 bytes give 3 characters, and the appended zero supplies the sixth byte.
        // With an even count the extra zero lies outside the characters read.
        const qsizetype chars = (bytes.size() + 1) / 2;
        bytes.append('\0'); // an odd last byte becomes a character of its own
        param->SetAsWideString(QString(reinterpret_cast<const QChar*>(bytes.constData()), chars));
    } else {
        param->SetAsBytes(bytes);
    }
    return true;
}

void InstallBlobFileReader()
{
    ScriptBlobFileFactory() = [](const QString& name) -> std::unique_ptr<TScriptBlobFile> {
        // Mode 0 selects reading; the level and the compressed flag are only placeholders in that
        // mode.
        return std::make_unique<TBaseCompressedBlobFile>(name, true, 0, false, 0);
    };
}

} // namespace harlock
