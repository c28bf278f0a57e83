#include "importkit/readers/Sorrel3DBF.h"

#include "foundation/charsets/EncoderStream.h"
#include "foundation/storing/IniFiles.h"
#include "importkit/base/Sorrel3Utils.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Fields.h"
#include "platform/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace harlock {

namespace {

const QByteArray kDbfOptions = QByteArrayLiteral("DBF_OPTIONS");
constexpr int kRowFailed = 1;
const QDate kDayZero(1899, 12, 30);
constexpr int kUtf8CodePage = 65001;
constexpr int kMsDigits = 3;

// The decoder of a code page a table declares; ctUndefined for none known.
TCharsetType DeclaredCharsetType(int codePage)
{
    // The double-byte pages have decoders of their own; the rest go by their number.
    struct TDeclared {
        int CodePage;
        TCharsetType Type;
    };
    static constexpr TDeclared own[] = {
        {0, ctUndefined},     {kUtf8CodePage, ctUtf8}, {932, ctSJIS_0208},
        {936, ctGB2312},      {949, ctKSC5601},        {950, ctBig5},
    };
    for (const TDeclared& d : own)
        if (d.CodePage == codePage)
            return d.Type;
    return CodePageCharsetType(codePage);
}

} // namespace

TSorrel3DBF::TSorrel3DBF(QObject* owner) : TSorrel3(owner) {}

TSorrel3DBF::~TSorrel3DBF() = default;

bool TSorrel3DBF::CheckProperties()
{
    // The table as it is named on disk, whatever the case of the name given.
    QString found = TDBFRead::FindFile(FileName());
    if (found.isEmpty() && QFileInfo(FileName()).suffix().isEmpty())
        found = TDBFRead::FindFile(FileName() + QStringLiteral(".dbf"));
    if (!found.isEmpty() && found != FileName())
        SetFileName(found);
    return TSorrel3::CheckProperties();
}

void TSorrel3DBF::BeforeImport()
{
    FReader = std::make_unique<TDBFRead>(FileName());
    FDecodeType = DBFCharSetToCharsetType(FCharSet);
    if (FCharSet == TDBFCharSetEnums::dcsNone) {
        const TCharsetType declared = DeclaredCharsetType(FReader->CodePage());
        if (declared != ctUndefined)
            FDecodeType = declared;
    }
    try {
        CheckMappedFields();
    } catch (...) {
        FReader.reset();
        throw;
    }
    SetTotalRecCount(int(std::min<int64_t>(FReader->RecordCount(), INT_MAX)));
    QStringList yes = Formats().BooleanTrue(), no = Formats().BooleanFalse();
    if (!yes.contains(QStringLiteral("T"), Qt::CaseInsensitive)) {
        yes << QStringLiteral("T");
        Formats().SetBooleanTrue(yes);
    }
    if (!no.contains(QStringLiteral("F"), Qt::CaseInsensitive)) {
        no << QStringLiteral("F");
        Formats().SetBooleanFalse(no);
    }
    try {
        TSorrel3::BeforeImport();
    } catch (...) {
        FReader.reset();
        throw;
    }
}

// A mapped field the reader cannot read, or whose memo file is missing, stops the run
// before it starts: its values would otherwise come in as bytes or as empty memos.
void TSorrel3DBF::CheckMappedFields() const
{
    QStringList sources;
    for (const QString& line : Map()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0)
            sources << line.mid(eq + 1).trimmed().toUpper();
    }
    const bool noMemo = FReader->MemoMissing();
    for (int i = 0; i < FReader->FieldCount(); ++i) {
        const QString name = FReader->FieldName(i);
        if (!sources.contains(name))
            continue;
        const char type = FReader->FieldType(i);
        if (!FReader->FieldReadable(i))
            throw Exception(QStringLiteral("Field %1 of type \"%2\" (%3 bytes) cannot be read")
                                .arg(name, QString(QLatin1Char(type)))
                                .arg(FReader->FieldLength(i)));
        if (noMemo && FReader->FieldInMemo(i))
            throw Exception(QStringLiteral("The memo file \"%1\" of field %2 is missing")
                                .arg(QFileInfo(FReader->MemoFileName()).fileName(), name));
    }
}

void TSorrel3DBF::AfterImport()
{
    FReader.reset();
    TSorrel3::AfterImport();
}

void TSorrel3DBF::StartImport()
{
    FSources.clear();
    FSources.reserve(Map().size());
    for (const QString& line : Map()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString source = eq < 0 ? QString() : line.mid(eq + 1).trimmed().toUpper();
        FSources[source] << name;
    }
}

bool TSorrel3DBF::HasMoreRows()
{
    return FReader && !FReader->Eof();
}

QString TSorrel3DBF::DecodeValue(const QByteArray& raw) const
{
    if (raw.isEmpty())
        return QString();
    const TCharsetType type = FDecodeType;
    if (type == ctUtf8)
        return DecodeUtf8(raw, false);
    return DecodeText(raw, type);
}

// YYYYMMDD in the formats in force; a blank date is empty, one that is not a date stays as it is.
QString TSorrel3DBF::DateText(const QString& value) const
{
    if (value.trimmed().isEmpty() || value.count(QLatin1Char('0')) == value.size())
        return QString();
    const QDate date(value.mid(0, 4).toInt(), value.mid(4, 2).toInt(), value.mid(6, 2).toInt());
    if (!date.isValid())
        return value;
    const TFormatSettings& fs = Formats().InForce().Format;
    return FormatDateTimeWithFraction(fs.ShortDateFormat, 0, false, double(kDayZero.daysTo(date)), fs);
}

// "yyyy-mm-ddThh:nn:ss.zzz" in the page's date and time formats where they give the value
// back, else the serial number.
QString TSorrel3DBF::DateTimeText(const QString& value) const
{
    if (value.isEmpty())
        return value;
    const QDateTime stamp = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!stamp.isValid())
        return value;
    const double serial = double(kDayZero.daysTo(stamp.date())) +
                          double(stamp.time().msecsSinceStartOfDay()) / 86400000.0;
    const TFormatSettings& fs = Formats().InForce().Format;
    const QString text =
        FormatDateTimeWithFraction(fs.ShortDateFormat, 0, false, serial, fs) + QLatin1Char(' ') +
        FormatDateTimeWithFraction(fs.LongTimeFormat, kMsDigits, false, serial, fs);
    return DateTextOrSerial(text, serial, fs);
}

void TSorrel3DBF::FillImportRow()
{
    Row().ClearValues();
    bool empty = true;
    QByteArray raw;
    // Memo fields that share a block share its text.
    std::vector<std::pair<QByteArray, QString>> memos;
    for (int i = 0; i < FReader->FieldCount(); ++i) {
        FReader->ReadField(i, raw);
        const auto it = FSources.constFind(FReader->FieldName(i));
        if (it == FSources.constEnd())
            continue;
        // A memo mapped to a binary BLOB goes as its bytes, not through the code page.
        if (FReader->FieldInMemo(i)) {
            bool binary = false;
            for (const QString& name : *it)
                if (const TSorrelCol* col = Row().FindCol(name))
                    if (const TField* field = DestinationField(col->ColumnIndex))
                        binary = binary || (IsBlobOrBytesFieldType(field->DataType()) &&
                                            !IsTextBlobFieldType(field->DataType()));
            if (binary) {
                if (!raw.isEmpty())
                    empty = false;
                for (const QString& name : *it)
                    Row().SetBinaryValue(name, raw);
                continue;
            }
        }
        const bool memo = FReader->FieldInMemo(i) && !raw.isEmpty();
        const auto shared = std::find_if(memos.begin(), memos.end(),
                                         [&raw](const auto& m) { return m.first.isSharedWith(raw); });
        QString value;
        if (memo && shared != memos.end()) {
            value = shared->second;
        } else {
            // dBASE's soft return (8D) is a CR in a ".dbt" text of a one-byte code page; in
            // UTF-8 it is a byte of a character.
            if (memo && FReader->MemoKind() == TDBFRead::kMemoDbt && FDecodeType != ctUtf8)
                value = DecodeValue(QByteArray(raw).replace('\x8D', '\x0D'));
            else
                value = DecodeValue(raw);
            if (FReader->FieldType(i) == 'D')
                value = DateText(value);
            else if (FReader->FieldType(i) == 'T')
                value = DateTimeText(value);
            if (AutoTrimValue())
                value = value.trimmed();
            if (memo)
                memos.emplace_back(raw, value);
        }
        if (!value.isEmpty())
            empty = false;
        for (const QString& name : *it)
            Row().SetValue(name, value);
    }
    RowFilled(empty);
}

bool TSorrel3DBF::CanImportRow()
{
    return !(FSkipDeleted && FReader->Deleted());
}

int TSorrel3DBF::ImportRow()
{
    // The first SkipFirstRows records are passed over.
    if (SkipFirstRows() > 0 && FReader->RecNo() - 1 <= SkipFirstRows()) {
        CancelDestinationRecord();
        return kRowFailed;
    }
    // A handler destination is not asked CanImportRow.
    if (!CanImportRow())
        return kRowFailed;
    return StandardImportRow();
}

void TSorrel3DBF::FinishImport()
{
    try {
        StandardFinishImport();
    } catch (...) {
        FSources.clear();
        throw;
    }
    FSources.clear();
}

void TSorrel3DBF::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3::SaveConfiguration(ini);
    ini.WriteString(kDbfOptions, "SkipLines", QByteArray::number(SkipFirstRows()));
    ini.WriteString(kDbfOptions, "CharSet", QByteArray::number(int(FCharSet)));
}

void TSorrel3DBF::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3::LoadConfiguration(ini);
    SetSkipFirstRows(ini.ReadInteger(kDbfOptions, "SkipLines", SkipFirstRows()));
    const int set = ini.ReadInteger(kDbfOptions, "CharSet", int(FCharSet));
    if (set >= 0 && set < DBFCharSetCount)
        FCharSet = TDBFCharSet(set);
}

} // namespace harlock
