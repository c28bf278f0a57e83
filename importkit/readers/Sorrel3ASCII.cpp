/*
 * Imports delimited or fixed-width text files one record at a time. TSorrelTextReader decodes the
 * file in blocks and cuts it into lines; the record functions join lines while a quoted field is
 * open and split the result into fields. StartImport opens the reader and parses the field map,
 * SkipRow reads the next record into FRecord, and FillImportRow spreads that record over the
 * mapped fields. SkipRow therefore has to run before each FillImportRow, and FinishImport drops
 * the reader and its buffers.
 */
#include "importkit/readers/Sorrel3ASCII.h"

#include "importkit/base/Sorrel3Utils.h"

#include "foundation/charsets/EncoderStream.h"
#include "foundation/storing/IniFiles.h"

#include <QLocale>
#include <QtEndian>

namespace harlock {

namespace {

constexpr qint64 kBlockBytes = 65536;
constexpr char16_t kLineSeparator = 0x2028;
const QByteArray kAsciiOptions = QByteArrayLiteral("ASCII_OPTIONS");

// The quote scan of a delimited record, fed line by line.
class TQuoteScan {
public:
    TQuoteScan(QChar comma, QChar quote) : FComma(comma), FQuote(quote) {}
    void Feed(QStringView text)
    {
        // FState outlives the call, so a field may begin in one line and end in a later one. The
        // states must follow the same quoting rules as SorrelSplitRecord, or records would be
        // joined differently from how they are split.
        for (const QChar ch : text) {
            switch (FState) {
            case sFieldStart:
                // A quote opens a quoted field only as its first character; in ab"c it is plain
                // text. A null FQuote turns quoting off, even for a U+0000 in the text.
                if (!FQuote.isNull() && ch == FQuote)
                    FState = sQuoted;
                else if (ch != FComma)
                    FState = sPlain;
                break;
            case sPlain:
            case sDropping:
                if (ch == FComma)
                    FState = sFieldStart;
                break;
            case sQuoted:
                if (ch == FQuote)
                    FState = sQuoteSeen;
                break;
            case sQuoteSeen:
                // Two quotes in a row are one literal quote and the field goes on. After a single
                // one, text up to the next separator is dropped.
                if (ch == FQuote)
                    FState = sQuoted;
                else
                    FState = ch == FComma ? sFieldStart : sDropping;
                break;
            }
        }
    }
    // A line that ends right after a closing quote leaves the state at sQuoteSeen, which does not
    // count as open.
    bool Open() const { return FState == sQuoted; }

private:
    enum TState { sFieldStart, sPlain, sQuoted, sQuoteSeen, sDropping };
    QChar FComma;
    QChar FQuote;
    TState FState = sFieldStart;
};

QChar defaultComma()
{
    // Where the decimal point is a comma, a value such as 1,5 would be cut in two, so the
    // semicolon becomes the separator.
    return QLocale::system().decimalPoint() == QLatin1String(",") ? QLatin1Char(';')
                                                                   : QLatin1Char(',');
}

// "!" to 127 as themselves, any other as "#" and the decimal code.
QByteArray charText(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '!' && u <= 127)
        return QByteArray(1, char(u));
    // A tab is written as "#9", a space as "#32" and the null character, which means no quoting,
    // as "#0".
    return '#' + QByteArray::number(u);
}

// Reads back what charText writes. Text in neither form, such as an empty one or "abc", leaves the
// current character in place, while a code above 65535 gives the null character.
QChar textChar(const QByteArray& text, QChar current)
{
    if (text.isEmpty())
        return current;
    // Tested before the "#" form, so a lone "#" stands for itself.
    if (text.size() == 1)
        return QChar(uchar(text.at(0)));
    if (text.at(0) != '#')
        return current;
    const QByteArray digits = text.mid(1);
    for (const char d : digits)
        if (d < '0' || d > '9')
            return current;
    bool ok = false;
    const uint code = digits.toUInt(&ok);
    return ok && code <= 0xFFFF ? QChar(char16_t(code)) : QChar(0);
}

// Blanks around the number are allowed; empty text and numbers outside the range of int are
// refused.
bool isInteger(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// --- signatures and the line reader

TSorrelSignature SorrelSignatureOf(const QByteArray& head)
{
    TSorrelSignature s;
    auto starts = [&head](const char* bytes, int n) {
        return head.size() >= n && std::equal(bytes, bytes + n, head.constData());
    };
    // The little-endian UTF-32 mark begins with the two bytes of the UTF-16 one, so the four-byte
    // marks must be tested first.
    if (starts("\xFF\xFE\x00\x00", 4))
        s = {TSlCharsetEnums::ctUtf32, false, 4};
    else if (starts("\x00\x00\xFE\xFF", 4))
        s = {TSlCharsetEnums::ctUtf32, true, 4};
    else if (starts("\xEF\xBB\xBF", 3))
        s = {TSlCharsetEnums::ctUtf8, false, 3};
    else if (starts("\xFF\xFE", 2))
        s = {TSlCharsetEnums::ctUtf16, false, 2};
    else if (starts("\xFE\xFF", 2))
        s = {TSlCharsetEnums::ctUtf16, true, 2};
    return s;
}

void TSorrelTextReader::Open(const QString& fileName)
{
    Close();
    FFile.setFileName(fileName);
    if (!FFile.open(QIODevice::ReadOnly))
        throw Exception(FFile.errorString() + QStringLiteral(": ") + fileName);
    // peek leaves the file position alone, and four bytes cover the longest signature.
    FSignature = SorrelSignatureOf(FFile.peek(4));
    SetEncoding(FSignature.Type);
}

void TSorrelTextReader::Close()
{
    if (FFile.isOpen())
        FFile.close();
    FText.clear();
    FPending.clear();
    FPos = 0;
    FEof = false;
}

// Starts the file over: buffered text is thrown away and the position goes back to the beginning.
// It belongs before the first ReadLine, as lines already read would come again.
void TSorrelTextReader::SetEncoding(TSlCharsetType type)
{
    FType = type;
    FCharset = SlCharsetToCharsetType(type);
    FUnitBytes = type == TSlCharsetEnums::ctUtf16 ? 2 : type == TSlCharsetEnums::ctUtf32 ? 4 : 1;
    // Another type that maps to the UTF-8 charset is turned into ctUtf8, so that the comparisons
    // with the signature's type below succeed.
    if (FCharset == ctUtf8)
        FType = TSlCharsetEnums::ctUtf8;
    // The byte order is known only from a signature of the same type; without one, UTF-16 and
    // UTF-32 are read as little-endian.
    FBigEndian = FSignature.Type == FType && FSignature.BigEndian;
    FSeparatorEnds = FUnitBytes > 1;
    FText.clear();
    FPending.clear();
    FPos = 0;
    FEof = false;
    // A signature is skipped only when it fits the chosen type. Otherwise its bytes are decoded as
    // text.
    FFile.seek(FSignature.Type == FType ? FSignature.Length : 0);
}

void TSorrelTextReader::DecodeBlock(const QByteArray& bytes, bool last)
{
    // Bytes of a character cut by the end of a block wait in FPending and go in front of the next
    // block. Five bytes of UTF-16, for example, give two units and leave one byte over.
    QByteArray data = FPending + bytes;
    FPending.clear();
    if (FUnitBytes == 2) {
        const qsizetype units = data.size() / 2;
        const qsizetype at = FText.size();
        FText.resize(at + units);
        // Taken after the resize, which may move the buffer. Units are stored as they are, so a
        // surrogate pair split between two blocks comes together again in FText.
        auto* out = reinterpret_cast<char16_t*>(FText.data()) + at;
        const auto* p = reinterpret_cast<const uchar*>(data.constData());
        for (qsizetype i = 0; i < units; ++i)
            out[i] = FBigEndian ? qFromBigEndian<quint16>(p + 2 * i) : qFromLittleEndian<quint16>(p + 2 * i);
        FPending = data.mid(units * 2);
    } else if (FUnitBytes == 4) {
        const qsizetype units = data.size() / 4;
        const auto* p = reinterpret_cast<const uchar*>(data.constData());
        for (qsizetype i = 0; i < units; ++i) {
            const uint c = FBigEndian ? qFromBigEndian<quint32>(p + 4 * i) : qFromLittleEndian<quint32>(p + 4 * i);
            // Surrogates and values above 0x10FFFF are not characters in UTF-32, so each becomes a
            // question mark.
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                FText += QLatin1Char('?');
            else
                FText += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
        FPending = data.mid(units * 4);
    } else if (FCharset == ctUtf8) {
        int tail = 0;
        FText += DecodeUtf8(data, false, &tail);
        FPending = data.right(tail);
    } else {
        int tail = 0;
        FText += DecodeTextEx(data, FCharset, false, tail);
        FPending = data.right(tail);
    }
    if (last && !FPending.isEmpty()) {
        // An incomplete character at the end of the file.
        FText += QLatin1Char('?');
        FPending.clear();
    }
}

bool TSorrelTextReader::Fill()
{
    if (FEof)
        return false;
    // Text already handed out is removed here and FPos returns to 0. A caller that holds a
    // position in FText must keep it as a distance from FPos across this call.
    if (FPos > 0) {
        FText.remove(0, FPos);
        FPos = 0;
    }
    const QByteArray bytes = FFile.read(kBlockBytes);
    // A file that ends exactly at a block border is not seen as finished here; the next read is
    // empty and sets FEof.
    const bool last = bytes.size() < kBlockBytes && FFile.atEnd();
    const qsizetype before = FText.size();
    DecodeBlock(bytes, last || bytes.isEmpty());
    if (bytes.isEmpty() || last)
        FEof = true;
    // True does not promise new text: a block may hold just part of a character. False means that
    // the file is used up and nothing was added.
    return FText.size() > before || !FEof;
}

bool TSorrelTextReader::AtEnd()
{
    // Loops because Fill can succeed without adding text. The question may therefore read from the
    // file.
    while (FPos >= FText.size()) {
        if (!Fill() && FPos >= FText.size())
            return true;
    }
    return false;
}

// Returns the line without its line end, which goes to ending when that is given. A last line with
// no line end is still returned, with ending empty; false means there was no text left.
bool TSorrelTextReader::ReadLine(QString& line, QString* ending)
{
    if (ending)
        ending->clear();
    if (AtEnd())
        return false;
    qsizetype scanned = FPos;
    for (;;) {
        // Fetched anew on each round, since Fill may move the buffer.
        const char16_t* text = reinterpret_cast<const char16_t*>(FText.constData());
        const qsizetype size = FText.size();
        qsizetype end = scanned;
        while (end < size && text[end] != u'\r' && text[end] != u'\n' &&
               !(FSeparatorEnds && text[end] == kLineSeparator))
            ++end;
        if (end == size) {
            // Keeps the searched part as a distance, so a long line is not scanned again from its
            // start. With FPos 100 and end 150 the offset is 50; after Fill FPos is 0 and the
            // search goes on at 50.
            const qsizetype offset = end - FPos;
            if (!Fill()) {
                line = FText.mid(FPos);
                FPos = FText.size();
                return true;
            }
            scanned = FPos + offset;
            continue;
        }
        // A two-character line end may be cut by the block.
        if (text[end] != kLineSeparator && end + 1 == size && !FEof) {
            const qsizetype offset = end - FPos;
            // If "\r" is the last character in the buffer, a "\n" may open the next block. Taking
            // the line now would turn that "\n" into an extra empty line.
            Fill();
            scanned = FPos + offset;
            continue;
        }
        line = FText.mid(FPos, end - FPos);
        qsizetype next = end + 1;
        // Two different characters make one line end, so "\r\n" and "\n\r" count once, while
        // "\n\n" ends two lines.
        if (text[end] != kLineSeparator && next < size &&
            (text[next] == u'\r' || text[next] == u'\n') && text[next] != text[end])
            ++next;
        if (ending)
            *ending = FText.mid(end, next - end);
        FPos = next;
        return true;
    }
}

// --- records

QStringList SorrelSplitRecord(const QString& record, QChar comma, QChar quote, QList<bool>* quoted)
{
    // Gives one field per separator-ended piece: a,"b,c",, yields a, then b,c, then an empty
    // field. An empty record yields no fields. The quoted list runs parallel to the result and
    // tells which fields opened with a quote.
    QStringList fields;
    if (quoted)
        quoted->clear();
    const bool quoting = !quote.isNull();
    const qsizetype n = record.size();
    qsizetype i = 0;
    QString field;
    while (i < n) {
        field.clear();
        const bool opens = quoting && record.at(i) == quote;
        if (opens) {
            ++i;
            // If the closing quote never comes, the field takes the rest of the record, separators
            // included.
            while (i < n) {
                const QChar ch = record.at(i);
                if (ch != quote) {
                    field += ch;
                    ++i;
                } else if (i + 1 < n && record.at(i + 1) == quote) {
                    field += quote;
                    i += 2;
                } else {
                    // The quoted text ends; what follows up to the separator is dropped.
                    ++i;
                    // For example, "ab"x,c gives the fields ab and c.
                    while (i < n && record.at(i) != comma)
                        ++i;
                    break;
                }
            }
        } else {
            const qsizetype end = record.indexOf(comma, i);
            const qsizetype stop = end < 0 ? n : end;
            field = record.mid(i, stop - i);
            i = stop;
        }
        fields << field;
        if (quoted)
            *quoted << opens;
        // Past the separator; one that ends the record opens no empty field.
        ++i;
    }
    return fields;
}

// Joins lines until no quoted field is open, keeping the line ends between them as they were in
// the file. If the lines run out first, what was gathered is still returned as a record; false
// means there was not even a first line.
bool SorrelReadRecord(const TSorrelNextLine& nextLine, QChar comma, QChar quote, QString& record)
{
    record.clear();
    QString line, ending;
    if (!nextLine(line, ending))
        return false;
    record = line;
    if (quote.isNull())
        return true;
    TQuoteScan scan(comma, quote);
    scan.Feed(line);
    while (scan.Open()) {
        // The next call overwrites ending, so the line end that belongs between the two lines is
        // saved first.
        const QString end = ending;
        if (!nextLine(line, ending))
            break;
        record += end;
        record += line;
        scan.Feed(end);
        scan.Feed(line);
    }
    return true;
}

// Answers for text already in hand. With a null quote no record is ever open.
bool SorrelRecordOpen(const QString& record, QChar comma, QChar quote)
{
    TQuoteScan scan(comma, quote);
    scan.Feed(record);
    return scan.Open();
}

QString SorrelExpandTabs(const QString& line)
{
    if (!line.contains(QLatin1Char('\t')))
        return line;
    QString out;
    out.reserve(line.size() + 16);
    for (const QChar ch : line) {
        if (ch != QLatin1Char('\t')) {
            out += ch;
            continue;
        }
        // The position of the tab counted from 1 in the expanded text, so earlier tabs count with
        // their full width. After "ab" p is 3, and 9 - 3 = 6 spaces bring the text to eight
        // characters.
        const int p = int(out.size()) + 1;
        int k = p % 8;
        if (k == 0)
            k = p % 9;
        out += QString(9 - k, QLatin1Char(' '));
    }
    return out;
}

// --- component

TSorrel3ASCII::TSorrel3ASCII(QObject* owner) : TSorrel3(owner), FComma(defaultComma()) {}

TSorrel3ASCII::~TSorrel3ASCII() = default;

TSlCharsetType TSorrel3ASCII::ReadSignature(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(file.errorString() + QStringLiteral(": ") + fileName);
    const TSorrelSignature s = SorrelSignatureOf(file.read(4));
    // ctWinDefined here means that no signature was found, so the configured encoding stands.
    return s.Type == TSlCharsetEnums::ctWinDefined ? FEncoding : s.Type;
}

bool TSorrel3ASCII::CheckProperties()
{
    const bool result = TSorrel3::CheckProperties();
    if (!IsSlCharsetType(FEncoding))
        throw ESorrelError(SorrelFormatStr(SQI_EncodingNotSupported, {QString::number(int(FEncoding))}));
    for (const QString& line : Map()) {
        // A map line is Name=Number for delimited files and Name=Start;Length for fixed width,
        // split at the first "=". Without "=" the value is empty and is refused below. Only the
        // form is checked here; FillImportRow deals with numbers out of range.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        bool valid = false;
        if (FixedWidth()) {
            const qsizetype semi = value.indexOf(QLatin1Char(';'));
            valid = semi >= 0 && isInteger(value.left(semi)) && isInteger(value.mid(semi + 1));
        } else {
            valid = isInteger(value);
        }
        if (!valid)
            throw ESorrelError(SorrelLoadStr(SQI_MissingMapDefinition));
    }
    return result;
}

void TSorrel3ASCII::StartImport()
{
    FReader = std::make_unique<TSorrelTextReader>();
    FReader->Open(FileName());
    // The signature decides only while the encoding is ctWinDefined; an encoding chosen explicitly
    // wins over it.
    if (FEncoding == TSlCharsetEnums::ctWinDefined &&
        FReader->Signature().Type != TSlCharsetEnums::ctWinDefined)
        FEncoding = FReader->Signature().Type;
    FReader->SetEncoding(FEncoding);
    FEntries.clear();
    for (const QString& line : Map()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        TMapEntry e;
        e.Name = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (FixedWidth()) {
            const qsizetype semi = value.indexOf(QLatin1Char(';'));
            // Relies on CheckProperties for well-formed numbers, since toInt turns anything else
            // into 0 without complaint.
            e.Field = value.left(semi).trimmed().toInt();
            e.Length = semi < 0 ? 0 : value.mid(semi + 1).trimmed().toInt();
        } else {
            e.Field = value.trimmed().toInt();
        }
        FEntries.push_back(e);
    }
    FSkipped = 0;
    FLinesRead = 0;
}

bool TSorrel3ASCII::HasMoreRows()
{
    // Without a reader, as before StartImport and after FinishImport, there are no rows.
    return FReader && !FReader->AtEnd();
}

void TSorrel3ASCII::ReadRecord()
{
    FRecord.clear();
    QString line;
    if (!FReader->ReadLine(line, &FEnding))
        return;
    // A record is named by the file's line it starts on, whatever lines the records
    // before it took.
    SetLineNumber(++FLinesRead);
    // Each line is a record of its own here and quotes mean nothing. Tabs are expanded first
    // because the map's start positions count characters in the expanded line.
    if (FixedWidth()) {
        FRecord = SorrelExpandTabs(line);
        return;
    }
    bool first = true;
    SorrelReadRecord(
        [&](QString& next, QString& ending) {
            if (first) {
                first = false;
                next = line;
                ending = FEnding;
                return true;
            }
            if (!FReader->ReadLine(next, &ending))
                return false;
            ++FLinesRead;
            return true;
        },
        FComma, FQuote, FRecord);
}

// Reads a record on each call, so it also moves the import forward. The rows to skip are counted
// in records: a quoted header that spans two lines counts once, and blank records count too. After
// them, records of nothing but white space are skipped as well.
bool TSorrel3ASCII::SkipRow()
{
    ReadRecord();
    if (FSkipped < SkipFirstRows()) {
        ++FSkipped;
        return true;
    }
    return FRecord.trimmed().isEmpty();
}

void TSorrel3ASCII::FillImportRow()
{
    Row().ClearValues();
    QStringList fields;
    QList<bool> quoted;
    if (!FixedWidth())
        fields = SorrelSplitRecord(FRecord, FComma, FQuote, &quoted);
    bool empty = true;
    for (const TMapEntry& e : FEntries) {
        QString value;
        bool text = false;
        if (FixedWidth()) {
            // Start is counted from 0. A start beyond the end of a short line gives an empty
            // value.
            if (e.Field >= 0 && e.Length > 0)
                value = FRecord.mid(e.Field, e.Length);
        } else if (e.Field >= 1 && e.Field <= fields.size()) {
            // The map counts delimited fields from 1, so 3 means fields.at(2). A number outside
            // the record leaves the value empty and unquoted, which makes it NULL.
            value = fields.at(e.Field - 1);
            text = quoted.at(e.Field - 1);
        }
        // Trimming comes before the tests for emptiness, so a field of blanks can become NULL, or
        // empty text when it was quoted.
        if (AutoTrimValue())
            value = value.trimmed();
        if (!value.isEmpty())
            empty = false;
        // A quoted empty field ("") is empty text; an empty field without quotes is NULL.
        Row().SetValue(e.Name, value, text && value.isEmpty());
    }
    RowFilled(empty);
}

int TSorrel3ASCII::ImportRow()
{
    return StandardImportRow();
}

void TSorrel3ASCII::FinishImport()
{
    // The shared finishing step runs while the reader and the record still exist; they are
    // released only afterwards.
    StandardFinishImport();
    FReader.reset();
    FEntries.clear();
    FRecord.clear();
}

void TSorrel3ASCII::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3::SaveConfiguration(ini);
    ini.WriteString(kAsciiOptions, "SkipLines", QByteArray::number(SkipFirstRows()));
    ini.WriteString(kAsciiOptions, "Encoding", QByteArray::number(int(FEncoding)));
    ini.WriteString(kAsciiOptions, "Comma", charText(FComma));
    ini.WriteString(kAsciiOptions, "Quote", charText(FQuote));
}

void TSorrel3ASCII::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3::LoadConfiguration(ini);
    SetSkipFirstRows(ini.ReadInteger(kAsciiOptions, "SkipLines", SkipFirstRows()));
    // The number is stored unchecked; CheckProperties refuses one that is no known encoding.
    FEncoding = TSlCharsetType(ini.ReadInteger(kAsciiOptions, "Encoding", int(FEncoding)));
    // A missing key reads as empty text, for which textChar keeps the current separator. The quote
    // works the same way.
    FComma = textChar(ini.ReadString(kAsciiOptions, "Comma", QByteArray()), FComma);
    FQuote = textChar(ini.ReadString(kAsciiOptions, "Quote", QByteArray()), FQuote);
}

} // namespace harlock
