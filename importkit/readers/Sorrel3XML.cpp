/*
 * Reads an XML file of rows into a tree of tags, or one tag at a time, and feeds the rows to the
 * table importer. SetText settles the encoding and leaves bytes that an 8-bit scan can walk; names
 * and values are decoded as they are cut out. A data packet is parsed as it stands, while an
 * Access export is rebuilt into the same DATAPACKET tree, so the lookups of fields and rows serve
 * both. CloseText drops the bytes once parsing is over, and the tree stays. TSorrel3XML loads the
 * tree or streams, depending on FWriteOnFly, and takes each cell from an attribute of a ROW tag.
 */
#include "importkit/readers/Sorrel3XML.h"

#include "foundation/charsets/EncoderStream.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/SysErrors.h"
#include "importkit/base/Sorrel3Utils.h"
#include "platform/db/DBTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>

namespace harlock {

namespace sorrel {

namespace {

const QString kFileNotFound = QStringLiteral("File %1 not found");
const QString kHeaderFailed = QStringLiteral("XML header failed");
const QString kVersionExpected = QStringLiteral("Version attribute expected but %1 found");
const QString kUnexpectedAttr = QStringLiteral("Unexpected attriute name %1");
const QString kAttrDuplicates = QStringLiteral("Attribute %1 duplicates");
const QString kUnexpectedSymbol = QStringLiteral("Unexpected symbol %1 at position %2");
const QString kTagNotFound = QStringLiteral("%1 - corresponding tag not found");
const QString kSchemaNotFound = QStringLiteral("Schema file %1 not found!");
const QString kSchemaNotBeside = QStringLiteral("The schema %1 is not beside the XML file");
const QString kTooDeep = QStringLiteral("The XML elements nest deeper than %1 levels");

// Looked for as a plain run of bytes inside the root tag, so the name, the single blank and the
// namespace attribute must stand exactly like this.
const QByteArray kDataRoot = QByteArrayLiteral("dataroot xmlns:od=\"urn:schemas-microsoft-com:officedata\"");
const QByteArray kSchemaLocation = QByteArrayLiteral("xsi:noNamespaceSchemaLocation");
const QByteArray kSchemaElement = QByteArrayLiteral("xsd:element name=\"");
// In lower case because ParseAccess searches a lowered copy of the schema tag for it.
const QByteArray kSqlType = QByteArrayLiteral("od:sqlstype=\"");
// The schema file's name is looked for within this many bytes after its quote.
constexpr qsizetype kMaxSchemaName = 100;

// A syntax error that Silent parsing turns into ParseError.
class EXmlSyntax : public Exception {
public:
    using Exception::Exception;
};

// A schema that may not be read; it reaches the caller of the detection too.
class ESchemaRefused : public Exception {
public:
    using Exception::Exception;
};

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes from 128 up count as letters: names in UTF-8 and in the 8-bit pages alike.
bool NameStart(char c)
{
    // Plain char may be signed, so the comparison with 0x80 needs the unsigned value.
    const uchar u = uchar(c);
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || u >= 0x80;
}

bool NameChar(char c)
{
    return NameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// The encoding that an XML declaration names; ctUndefined when none is known.
TCharsetType DeclaredCharset(const QByteArray& data)
{
    const qsizetype start = data.indexOf("<?xml");
    if (start < 0)
        return ctUndefined;
    const qsizetype end = data.indexOf("?>", start);
    if (end < 0)
        return ctUndefined;
    static const QRegularExpression pattern(
        QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // The match is confined to the declaration, so the word encoding further down in the data does
    // not count. Latin-1 turns each byte into one character, whatever the real encoding is.
    const QRegularExpressionMatch m =
        pattern.match(QString::fromLatin1(data.mid(start, end - start)));
    if (!m.hasMatch())
        return ctUndefined;
    const QString name = m.captured(1).toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return ctUtf8;
    // The name becomes a code page number first: windows-1251 gives 1251, and iso-8859-5 gives
    // 28590 + 5 = 28595. A number too large for an int reads as 0 and ends as undefined.
    int page = 0;
    static const QRegularExpression numbered(
        QStringLiteral("^(?:windows-|cp-?|ibm-?|x-cp)(\\d+)$"));
    static const QRegularExpression iso(QStringLiteral("^iso[-_]?8859-(\\d+)$"));
    if (const QRegularExpressionMatch n = numbered.match(name); n.hasMatch())
        page = n.captured(1).toInt();
    else if (const QRegularExpressionMatch i = iso.match(name); i.hasMatch())
        page = 28590 + i.captured(1).toInt();
    else if (name == QLatin1String("koi8-r"))
        page = 20866;
    else if (name == QLatin1String("koi8-u"))
        page = 21866;
    else if (name == QLatin1String("latin1"))
        page = 28591;
    else if (name == QLatin1String("us-ascii") || name == QLatin1String("ascii"))
        page = 20127;
    if (page <= 0)
        return ctUndefined;
    const TCharsetType single = CodePageCharsetType(page);
    if (single != ctUndefined)
        return single;
    const TSlCharsetType named = CharsetOfCodePage(page);
    // ctWinDefined is turned into ctUndefined, so that SetText goes on to its own trial of the
    // data.
    return named == TSlCharsetEnums::ctWinDefined ? ctUndefined : SlCharsetToCharsetType(named);
}

// skip is the length of the byte order mark, 0 where there is none. In the UTF-8 result a "<" or
// ">" byte cannot be part of another character, which the byte scan depends on.
QByteArray WideToUtf8(const QByteArray& bytes, qsizetype skip, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return QString(decoder.decode(QByteArrayView(bytes.constData() + skip, bytes.size() - skip))).toUtf8();
}

// Shows a single byte as a Latin-1 character; for a letter of several bytes in UTF-8 that is just
// one of its bytes.
QString SymbolText(char c)
{
    return QString(QChar(uchar(c)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TXMLTag, TXMLTagList

TXMLTag::TXMLTag() : FChildren(std::make_unique<TXMLTagList>(this)) {}

TXMLTag::~TXMLTag() = default;

// Names match without regard to case. A missing attribute and an empty one both read as empty
// here; HasValue tells them apart.
QString TXMLTag::Value(const QString& name) const
{
    for (const auto& [key, value] : FValues)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

bool TXMLTag::HasValue(const QString& name) const
{
    for (const auto& pair : FValues)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A second value for a name replaces the first in its place and keeps the old spelling, so a name
// occurs once whatever its case.
void TXMLTag::SetValue(const QString& name, const QString& value)
{
    for (auto& pair : FValues)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    FValues.emplace_back(name, value);
}

QStringList TXMLTag::AttrNames() const
{
    QStringList names;
    names.reserve(qsizetype(FValues.size()));
    for (const auto& pair : FValues)
        names << pair.first;
    return names;
}

// A tag has its own allocation, so the returned reference stays valid while the list grows. Packet
// and ParseAccess hold on to such references while they add more tags.
TXMLTag& TXMLTagList::Add()
{
    auto tag = std::make_unique<TXMLTag>();
    tag->Owner = this;
    tag->Parent = FOwner;
    FItems.push_back(std::move(tag));
    return *FItems.back();
}

// ---------------------------------------------------------------------------------------------
// The scan over the bytes

class TXMLFile::TParser {
public:
    // Keeps no position of its own: reading moves FPos in the file, so NextTag can make a new
    // parser for each call and go on where the last one stopped.
    explicit TParser(TXMLFile& file) : F(file), D(file.FData) {}

    // Positions in messages count from 1 and refer to FData, which is the converted text when the
    // file was a wide one. The index must lie inside the data.
    [[noreturn]] void Unexpected(qsizetype at)
    {
        throw EXmlSyntax(kUnexpectedSymbol.arg(SymbolText(D.at(at))).arg(at + 1));
    }

    void SkipBlanks()
    {
        while (F.FPos < D.size() && Blank(D.at(F.FPos)))
            ++F.FPos;
    }

    // The text between "<" at the position and the next ">"; the position moves past it.
    QByteArray TagText()
    {
        if (D.at(F.FPos) != '<')
            Unexpected(F.FPos);
        const qsizetype close = D.indexOf('>', F.FPos + 1);
        if (close < 0)
            Unexpected(F.FPos);
        QByteArray text = D.mid(F.FPos + 1, close - F.FPos - 1);
        // Kept for error messages: the text is handed on as a copy, and its place in the data
        // would otherwise be lost.
        F.FTagStart = F.FPos + 1;
        F.FPos = close + 1;
        return text;
    }

    void Declaration()
    {
        // At the very start, whatever precedes the first "<?" is passed over, including the UTF-8
        // byte order mark that SetText leaves in place.
        if (F.FPos == 0) {
            const qsizetype at = D.indexOf("<?");
            if (at > 0)
                F.FPos = at;
        }
        SkipBlanks();
        if (F.FPos >= D.size())
            throw Exception(kHeaderFailed);
        // Index of the first byte after "<", taken before TagText moves the position.
        const qsizetype base = F.FPos + 1;
        const QByteArray text = TagText();
        if (!text.startsWith("?xml") || !text.endsWith('?') || text.size() < 5)
            throw Exception(kHeaderFailed);
        DeclarationAttributes(text, base);
    }

    // name blanks "=" blanks quoted value, repeated; version first, then standalone or
    // encoding, none twice.
    void DeclarationAttributes(const QByteArray& text, qsizetype base)
    {
        enum { sBlank, sName, sAfterName, sEqual, sValue } state = sBlank;
        QByteArray name;
        QByteArray value;
        char quote = 0;
        int count = 0;
        const qsizetype end = text.size() - 1; // the final "?"
        // Turns an index in the tag's text into a position counted from 1. In <?xml version=1.0?>
        // at the start of the data, base is 1 and the unquoted 1 has index 13, so position 15 is
        // reported.
        auto fail = [&](qsizetype i) {
            throw EXmlSyntax(kUnexpectedSymbol.arg(SymbolText(text.at(i))).arg(base + i + 1));
        };
        // Runs when a name is complete and before its value is read; count holds the finished
        // attributes, so 0 means that version is due. These errors are plain Exception, which
        // silent parsing lets through, while fail raises EXmlSyntax.
        auto checkName = [&] {
            const QString n = F.Decode(name.constData(), name.size());
            if (count == 0 && n != QLatin1String("version"))
                throw Exception(kVersionExpected.arg(n));
            if (count > 0 && n != QLatin1String("standalone") && n != QLatin1String("encoding"))
                throw Exception(kUnexpectedAttr.arg(n));
            if (F.FHeader->HasValue(n))
                throw Exception(kAttrDuplicates.arg(n));
        };
        // Starts behind "?xml" and stops before the final "?". For the shortest declaration,
        // <?xml?>, the loop does not run.
        for (qsizetype i = 4; i < end; ++i) {
            const char c = text.at(i);
            switch (state) {
            case sBlank:
                if (Blank(c))
                    break;
                if (!NameStart(c))
                    fail(i);
                name = QByteArray(1, c);
                state = sName;
                break;
            case sName:
                if (NameChar(c)) {
                    name += c;
                    break;
                }
                checkName();
                if (Blank(c))
                    state = sAfterName;
                else if (c == '=')
                    state = sEqual;
                else
                    fail(i);
                break;
            case sAfterName:
                if (Blank(c))
                    break;
                if (c != '=')
                    fail(i);
                state = sEqual;
                break;
            case sEqual:
                if (Blank(c))
                    break;
                if (c != '"' && c != '\'')
                    fail(i);
                quote = c;
                value.clear();
                state = sValue;
                break;
            case sValue:
                if (c != quote) {
                    value += c;
                    break;
                }
                F.FHeader->SetValue(F.Decode(name.constData(), name.size()),
                                    F.Decode(value.constData(), value.size()));
                ++count;
                state = sBlank;
                break;
            }
        }
        // Reached when the declaration ends inside a name, after an equals sign or in an unclosed
        // value.
        if (state != sBlank)
            throw Exception(kHeaderFailed);
    }

    // The element of a start tag's text (a final "/" removed beforehand); base is the
    // index of the text in the data.
    void Element(const QByteArray& text, qsizetype base, TXMLTag& tag)
    {
        qsizetype i = 0;
        if (text.isEmpty())
            throw EXmlSyntax(kUnexpectedSymbol.arg(QStringLiteral(">")).arg(base + 1));
        if (!NameStart(text.at(0)))
            throw EXmlSyntax(kUnexpectedSymbol.arg(SymbolText(text.at(0))).arg(base + 1));
        while (i < text.size() && !Blank(text.at(i))) {
            if (!NameChar(text.at(i)))
                throw EXmlSyntax(kUnexpectedSymbol.arg(SymbolText(text.at(i))).arg(base + i + 1));
            ++i;
        }
        tag.Name = F.Decode(text.constData(), i);
        // name="value" pairs; only double quotes delimit values.
        qsizetype p = i;
        for (;;) {
            // The name is what stands between the previous closing quote and the next =". In FIELD
            // attrname="ID" width="8" the first round gives attrname and ID, the second width and
            // 8.
            const qsizetype eq = text.indexOf("=\"", p);
            if (eq < 0)
                break;
            const QString name = F.Decode(text.constData() + p, eq - p).trimmed();
            const qsizetype start = eq + 2;
            // A value without a closing quote runs to the end of the tag's text.
            qsizetype stop = text.indexOf('"', start);
            if (stop < 0)
                stop = text.size();
            if (!name.isEmpty())
                tag.SetValue(name, F.Decode(text.constData() + start, stop - start));
            p = stop + 1;
            if (p >= text.size())
                break;
        }
    }

    // Builds the tree under FTags or, with single, hands out the next start tag through alone.
    // Text between elements is not accepted: after blanks a "<" must follow, or TagText raises
    // EXmlSyntax. LoadDetect depends on this to tell an Access export, whose values are element
    // text, from a data packet.
    void Packet(bool fieldsOnly, bool single, std::unique_ptr<TXMLTag>* alone)
    {
        TXMLTag* current = nullptr;
        int depth = 0;
        for (;;) {
            SkipBlanks();
            if (F.FPos >= D.size()) {
                F.FAtEnd = true;
                return;
            }
            QByteArray text = TagText();
            const qsizetype base = F.FTagStart;
            if (text.startsWith('/')) {
                // Single tags carry no nesting, so there is nothing an end tag could be matched
                // with.
                if (single)
                    continue;
                QByteArray closing = text.mid(1);
                while (!closing.isEmpty() && Blank(closing.back()))
                    closing.chop(1);
                const QString name = F.Decode(closing.constData(), closing.size());
                // Element names are compared with their case, unlike attribute names. The error is
                // a plain Exception, so it leaves silent parsing as well.
                if (!current || name != current->Name)
                    throw Exception(kTagNotFound.arg(F.Decode(text.constData(), text.size())));
                current = current->Parent;
                --depth;
                // The field list is complete at this point, and the rows behind it stay unread.
                if (fieldsOnly && name.toUpper() == QLatin1String("FIELDS"))
                    return;
                continue;
            }
            // The slash has to go before Element sees the text: in ROWDATA/ it would be refused as
            // a character of the name.
            const bool empty = text.endsWith('/');
            if (empty)
                text.chop(1);
            if (single) {
                auto tag = std::make_unique<TXMLTag>();
                Element(text, base, *tag);
                // Blanks or end tags after the last element leave FAtEnd unset here. The next call
                // then reaches the end by itself and leaves alone empty.
                if (F.FPos >= D.size())
                    F.FAtEnd = true;
                *alone = std::move(tag);
                return;
            }
            // depth counts the open ancestors. The limit matters beyond parsing too, since freeing
            // the tree recurses once per level.
            if (depth >= kMaxXmlNesting)
                throw EXmlSyntax(kTooDeep.arg(kMaxXmlNesting));
            TXMLTag& tag = current ? current->Children().Add() : F.FTags->Add();
            Element(text, base, tag);
            if (!empty) {
                // An open element becomes the parent of the tags that follow, until its end tag
                // climbs back through Parent. An element closed in itself takes no children.
                current = &tag;
                ++depth;
            }
        }
    }

    TXMLFile& F;
    const QByteArray& D;
};

// ---------------------------------------------------------------------------------------------
// TXMLFile

TXMLFile::TXMLFile() : FHeader(std::make_unique<TXMLTag>()), FTags(std::make_unique<TXMLTagList>())
{
}

TXMLFile::~TXMLFile() = default;

QString TXMLFile::Decode(const char* data, qsizetype length) const
{
    if (length <= 0)
        return QString();
    if (FCharset == ctUtf8)
        return QString::fromUtf8(data, length);
    // The bytes are wrapped without a copy, so the array must not outlive this call.
    return DecodeText(QByteArray::fromRawData(data, length), FCharset);
}

void TXMLFile::ReadText()
{
    CheckSourceFileName(FileName);
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(kFileNotFound.arg(FileName));
    const QByteArray bytes = file.readAll();
    // A schema file is kept as it is and read as UTF-8, with no look at marks, Encoding or
    // declaration.
    if (QFileInfo(FileName).suffix().compare(QLatin1String("xsd"), Qt::CaseInsensitive) == 0) {
        FData = bytes;
        FCharset = ctUtf8;
        FPos = 0;
        FAtEnd = false;
        FHeaderRead = false;
        return;
    }
    SetText(bytes);
}

void TXMLFile::SetText(const QByteArray& bytes)
{
    using E = QStringDecoder::Encoding;
    FPos = 0;
    FAtEnd = false;
    FHeaderRead = false;
    // Holds for the wide branches below, whose data is converted to UTF-8. Just the last branch,
    // for 8-bit data, may change it.
    FCharset = ctUtf8;
    auto starts = [&bytes](const char* mark, int n) {
        // Marks can contain zero bytes, so the length is given and memcmp is used instead of a
        // string comparison.
        return bytes.size() >= n && std::memcmp(bytes.constData(), mark, size_t(n)) == 0;
    };
    // Wide files are narrowed to UTF-8 before the 8-bit scan.
    if (starts("\xFF\xFE\x00\x00", 4)) {
        // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the four-byte marks
        // have to be tested first.
        FData = WideToUtf8(bytes, 4, E::Utf32LE);
    } else if (starts("\x00\x00\xFE\xFF", 4)) {
        FData = WideToUtf8(bytes, 4, E::Utf32BE);
    } else if (starts("\xFF\xFE", 2)) {
        FData = WideToUtf8(bytes, 2, E::Utf16LE);
    } else if (starts("\xFE\xFF", 2)) {
        FData = WideToUtf8(bytes, 2, E::Utf16BE);
    } else if (starts("\xEF\xBB\xBF", 3)) {
        FData = bytes;
    } else if (starts("<\0?\0", 4) || Encoding == TSlCharsetEnums::ctUtf16) {
        // Without a mark the opening "<?" shows the byte order: 3C 00 3F 00 is little-endian, 00
        // 3C 00 3F big-endian. When Encoding says UTF-16 and neither pattern is there,
        // little-endian is taken.
        FData = WideToUtf8(bytes, 0, starts("\0<\0?", 4) ? E::Utf16BE : E::Utf16LE);
    } else if (starts("\0<\0?", 4)) {
        FData = WideToUtf8(bytes, 0, E::Utf16BE);
    } else if (Encoding == TSlCharsetEnums::ctUtf32) {
        FData = WideToUtf8(bytes, 0, E::Utf32LE);
    } else {
        FData = bytes;
        // For 8-bit data a set Encoding decides first, then the declaration, then a trial. The
        // bytes stay as they are; the choice affects how Decode reads them.
        if (Encoding != TSlCharsetEnums::ctWinDefined) {
            const TCharsetType type = SlCharsetToCharsetType(Encoding);
            FCharset = type == ctUndefined ? ctUtf8 : type;
        } else if (const TCharsetType declared = DeclaredCharset(bytes); declared != ctUndefined) {
            FCharset = declared;
        } else {
            // The whole data is decoded as UTF-8 just to see whether that gives errors. If it
            // does, the charset that ctWinDefined stands for is used; pure ASCII passes the trial.
            QStringDecoder utf8(QStringDecoder::Utf8);
            (void)utf8.decode(bytes);
            if (utf8.hasError()) {
                const TCharsetType system = SlCharsetToCharsetType(TSlCharsetEnums::ctWinDefined);
                FCharset = system == ctUndefined ? ctUtf8 : system;
            }
        }
    }
}

void TXMLFile::CloseText()
{
    // Frees the source bytes; the tree keeps its own strings and stays usable. Setting FAtEnd
    // makes a later NextTag return nullptr.
    FData.clear();
    FData.squeeze();
    FPos = 0;
    FAtEnd = true;
}

void TXMLFile::Clear()
{
    // Empties the header and the tree but not the source bytes, which are CloseText's part.
    FHeader->Name.clear();
    FHeader->ClearValues();
    FHeader->Children().Clear();
    FTags->Clear();
    FLoaded = false;
}

// With silent, a syntax error sets FParseError and leaves the tags built so far in the tree. Other
// errors, such as a failed header or an end tag without its start tag, are raised in both modes.
void TXMLFile::ParsePacket(bool fieldsOnly, bool silent)
{
    FParseError = false;
    FHeader->ClearValues();
    TParser parser(*this);
    try {
        parser.Declaration();
        FHeaderRead = true;
        parser.Packet(fieldsOnly, false, nullptr);
    } catch (const EXmlSyntax&) {
        if (!silent)
            throw;
        FParseError = true;
    }
}

// Parses as the DocumentType that the caller has set, without trying the other kind. The bytes are
// dropped on success and on failure.
void TXMLFile::Load(bool fieldsOnly)
{
    try {
        ReadText();
        if (DocumentType == TReaderEnums::xtAccess)
            ParseAccess(fieldsOnly);
        else
            ParsePacket(fieldsOnly, false);
    } catch (...) {
        CloseText();
        throw;
    }
    CloseText();
    FLoaded = true;
}

// Tries the bytes as a data packet and, after a syntax error, as an Access export. Returns false
// when neither fits; errors that are not about syntax in the first attempt are raised to the
// caller.
bool TXMLFile::LoadDetect(bool fieldsOnly)
{
    FLoaded = false;
    // Stands outside the try block, so a file that cannot be opened leaves DocumentType as it was.
    ReadText();
    try {
        DocumentType = TReaderEnums::xtDataPacket2;
        ParsePacket(fieldsOnly, true);
        FLoaded = !FParseError;
        if (FParseError) {
            // The failed attempt may have left part of a tree behind.
            FTags->Clear();
            DocumentType = TReaderEnums::xtAccess;
            try {
                ParseAccess(fieldsOnly);
                FLoaded = !FParseError;
            } catch (const ESchemaRefused&) {
                // A refused schema goes on to the caller with its message. Other standard
                // exceptions from the Access attempt just mean that the file was not recognised.
                throw;
            } catch (const std::exception&) {
                FLoaded = false;
            }
        }
    } catch (...) {
        DocumentType = TReaderEnums::xtUndefined;
        FTags->Clear();
        CloseText();
        throw;
    }
    if (!FLoaded) {
        DocumentType = TReaderEnums::xtUndefined;
        FTags->Clear();
    }
    CloseText();
    return FLoaded;
}

// Needs ReadText or SetText beforehand; the declaration is read on the first call. The caller owns
// the returned tag, which is not added to FTags. nullptr can come back even if AtEnd was false
// before the call, when just blanks or end tags were left.
std::unique_ptr<TXMLTag> TXMLFile::NextTag()
{
    if (FAtEnd)
        return nullptr;
    TParser parser(*this);
    if (!FHeaderRead) {
        FHeader->ClearValues();
        parser.Declaration();
        FHeaderRead = true;
    }
    std::unique_ptr<TXMLTag> tag;
    parser.Packet(false, true, &tag);
    return tag;
}

// Where several tags have a matching name, the last one counts, both for the packet and for its
// child. Case is ignored.
TXMLTag* TXMLFile::FindPacketChild(const char* name)
{
    TXMLTag* packet = nullptr;
    for (int i = 0; i < FTags->Count(); ++i)
        if (FTags->Items(i).Name.compare(QLatin1String("DATAPACKET"), Qt::CaseInsensitive) == 0)
            packet = &FTags->Items(i);
    if (!packet)
        return nullptr;
    TXMLTag* found = nullptr;
    for (int i = 0; i < packet->Children().Count(); ++i)
        if (packet->Children().Items(i).Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            found = &packet->Children().Items(i);
    return found;
}

// Goes from DATAPACKET through METADATA to FIELDS and returns the list inside; nullptr when one of
// the steps is missing.
TXMLTagList* TXMLFile::Fields()
{
    TXMLTag* meta = FindPacketChild("METADATA");
    if (!meta)
        return nullptr;
    TXMLTag* fields = nullptr;
    for (int i = 0; i < meta->Children().Count(); ++i)
        if (meta->Children().Items(i).Name.compare(QLatin1String("FIELDS"), Qt::CaseInsensitive) == 0)
            fields = &meta->Children().Items(i);
    return fields ? &fields->Children() : nullptr;
}

int TXMLFile::FieldCount()
{
    // A tree that did not load completely counts as having no fields.
    TXMLTagList* fields = FLoaded ? Fields() : nullptr;
    return fields ? fields->Count() : 0;
}

TXMLTagList* TXMLFile::RowData()
{
    TXMLTag* rows = FindPacketChild("ROWDATA");
    return rows ? &rows->Children() : nullptr;
}

int TXMLFile::RowCount()
{
    TXMLTagList* rows = FLoaded ? RowData() : nullptr;
    return rows ? rows->Count() : 0;
}

// The Access export: the same tree as a data packet, fields from the schema beside the
// file or, without one, from the first record's elements that hold only text.
void TXMLFile::ParseAccess(bool fieldsOnly)
{
    FParseError = false;
    FTags->Clear();
    // The frame is built before the data is looked at, so Fields and RowData find their lists even
    // when nothing is added. The references stay valid while tags are added.
    TXMLTag& packet = FTags->Add();
    packet.Name = QStringLiteral("DATAPACKET");
    TXMLTag& meta = packet.Children().Add();
    meta.Name = QStringLiteral("METADATA");
    TXMLTag& fieldsTag = meta.Children().Add();
    fieldsTag.Name = QStringLiteral("FIELDS");
    TXMLTag& rowData = packet.Children().Add();
    rowData.Name = QStringLiteral("ROWDATA");
    TXMLTagList& fields = fieldsTag.Children();
    QStringList names;
    // Drops empty names and names already known in another case, so names and the FIELD tags stay
    // in step.
    auto addField = [&](const QString& name, const QString& type) {
        if (name.isEmpty() || names.contains(name, Qt::CaseInsensitive))
            return;
        names << name;
        TXMLTag& f = fields.Add();
        f.Name = QStringLiteral("FIELD");
        f.SetValue(QStringLiteral("FieldName"), name);
        f.SetValue(QStringLiteral("DisplayLabel"), name);
        f.SetValue(QStringLiteral("FieldType"), type);
        f.SetValue(QStringLiteral("FieldClass"), QStringLiteral("\"TField\""));
    };

    // The schema: a bare file name beside the XML file.
    bool schema = false;
    if (const qsizetype at = FData.indexOf(kSchemaLocation); at >= 0) {
        const qsizetype open = FData.indexOf('"', at + kSchemaLocation.size());
        const qsizetype close = open < 0 ? -1 : FData.indexOf('"', open + 1);
        // A longer name, or one without its closing quote, counts as no schema at all, and the
        // fields then come from the first record.
        if (open >= 0 && close > open && close - open - 1 <= kMaxSchemaName) {
            const QString name = Decode(FData.constData() + open + 1, close - open - 1);
            if (!name.isEmpty()) {
                // Separators, drive colons and dot names are refused, so the path built below
                // stays in the folder of the XML file.
                if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                    name.contains(QLatin1Char(':')) || name == QLatin1String(".") ||
                    name == QLatin1String("..") || QDir::isAbsolutePath(name))
                    throw ESchemaRefused(kSchemaNotBeside.arg(name));
                const QString path = QFileInfo(FileName).absoluteDir().filePath(name);
                // Text given through SetText may have no file name, and then there is no folder to
                // look in.
                if (FileName.isEmpty() || !QFileInfo(path).isFile())
                    throw ESchemaRefused(kSchemaNotFound.arg(path));
                // From here on the search through the first record is off, even if the schema
                // gives no field.
                schema = true;
                TXMLFile xsd;
                xsd.FileName = path;
                // Has an effect just when the schema's name ends in something other than xsd,
                // because ReadText passes over Encoding for that suffix.
                xsd.Encoding = Encoding;
                xsd.ReadText();
                const QByteArray& s = xsd.FData;
                // The schema is searched tag by tag and not parsed. A tag such as xsd:element
                // name="ID" od:sqlSType="int" gives the field ID of type int; an element without
                // the type attribute, like one that describes a table, is passed over.
                for (qsizetype p = s.indexOf('<'); p >= 0; p = s.indexOf('<', p)) {
                    const qsizetype end = s.indexOf('>', p + 1);
                    if (end < 0)
                        break;
                    const QByteArray tag = s.mid(p + 1, end - p - 1);
                    p = end + 1;
                    const qsizetype e = tag.indexOf(kSchemaElement);
                    if (e < 0)
                        continue;
                    const qsizetype nameStart = e + kSchemaElement.size();
                    const qsizetype nameEnd = tag.indexOf('"', nameStart);
                    if (nameEnd < 0)
                        continue;
                    // Lowering ASCII letters keeps the length, so the index found in the copy is
                    // valid in the tag itself.
                    const qsizetype t = tag.toLower().indexOf(kSqlType);
                    if (t < 0)
                        continue;
                    const qsizetype typeStart = t + kSqlType.size();
                    const qsizetype typeEnd = tag.indexOf('"', typeStart);
                    if (typeEnd < 0)
                        continue;
                    addField(xsd.Decode(tag.constData() + nameStart, nameEnd - nameStart),
                             xsd.Decode(tag.constData() + typeStart, typeEnd - typeStart));
                }
            }
        }
    }

    // After the declaration the root must be the office-data dataroot.
    qsizetype pos = 0;
    if (const qsizetype decl = FData.indexOf("<?"); decl >= 0) {
        const qsizetype end = FData.indexOf('>', decl);
        pos = end < 0 ? FData.size() : end + 1;
    }
    {
        const qsizetype lt = FData.indexOf('<', pos);
        const qsizetype gt = lt < 0 ? -1 : FData.indexOf('>', lt);
        if (gt < 0 || !FData.mid(lt + 1, gt - lt - 1).contains(kDataRoot)) {
            // No exception here: the flag tells LoadDetect that this is no Access export.
            FParseError = true;
            return;
        }
        pos = gt + 1;
    }
    auto nameOf = [](const QByteArray& text) {
        qsizetype i = 0;
        while (i < text.size() && !Blank(text.at(i)) && text.at(i) != '/')
            ++i;
        return text.left(i);
    };
    // Takes out spaces, so that an end tag written as </ID > still matches </ID>.
    auto squeezed = [](QByteArray text) {
        text.replace(' ', QByteArray());
        return text;
    };

    if (!schema) {
        // A field is an element that holds only text: <name>text</name>.
        for (qsizetype p = FData.indexOf('<', pos); p >= 0; p = FData.indexOf('<', p)) {
            const qsizetype end = FData.indexOf('>', p + 1);
            if (end < 0)
                break;
            const QByteArray text = FData.mid(p + 1, end - p - 1);
            p = end + 1;
            if (text.isEmpty() || text.at(0) == '/' || text.at(0) == '?' || text.at(0) == '!')
                continue;
            const QByteArray raw = squeezed(text);
            const qsizetype next = FData.indexOf('>', end + 1);
            if (next < 0)
                break;
            // The piece runs up to and including the next ">". For <ID>7</ID> it is 7</ID>, which
            // holds the end tag, so ID is a field. For <Orders><ID> it is <ID>, so Orders is a
            // container and is passed over.
            if (!squeezed(FData.mid(end + 1, next - end)).contains("</" + raw + ">"))
                continue;
            const QString name = Decode(raw.constData(), raw.size());
            // A name seen before means that the second record has begun. Without the schema there
            // are no types, so the fields found here become varchar.
            if (names.contains(name, Qt::CaseInsensitive))
                break;
            addField(name, QStringLiteral("varchar"));
        }
    }
    // Without field names a record's values could not be told from its containers, and
    // names.back() below needs at least one entry.
    if (fieldsOnly || names.isEmpty())
        return;

    // The records: each element under the root that is no field; its field elements give
    // the values, and the record ends at its own end tag.
    const QString lastField = names.back();
    bool inRecord = false;
    QString recordName;
    TXMLTag pending;
    // Writes the collected values as attributes of a ROW tag, the form a data packet has, and
    // empties the collection for the next record.
    auto emitRow = [&] {
        TXMLTag& row = rowData.Children().Add();
        row.Name = QStringLiteral("ROW");
        for (int i = 0; i < pending.ValueCount(); ++i)
            row.SetValue(pending.ValueAt(i).first, pending.ValueAt(i).second);
        pending.ClearValues();
    };
    for (qsizetype p = FData.indexOf('<', pos); p >= 0; p = FData.indexOf('<', p)) {
        const qsizetype end = FData.indexOf('>', p + 1);
        if (end < 0)
            break;
        QByteArray text = FData.mid(p + 1, end - p - 1);
        p = end + 1;
        if (text.isEmpty() || text.at(0) == '?' || text.at(0) == '!')
            continue;
        if (text.at(0) == '/') {
            const QByteArray raw = nameOf(text.mid(1));
            const QString name = Decode(raw.constData(), raw.size());
            // Only the end tag of the element that opened the record closes it; end tags of other
            // containers inside are ignored.
            if (inRecord && name == recordName) {
                emitRow();
                inRecord = false;
            } else if (!inRecord && raw == "dataroot") {
                break;
            }
            continue;
        }
        const bool empty = text.endsWith('/');
        const QByteArray raw = nameOf(text);
        const QString name = Decode(raw.constData(), raw.size());
        // A field's value is the raw text up to its end tag, with entities left for CellText to
        // decode. An element like <Note/> stores an empty value, which still counts as present,
        // while an element that is missing leaves no attribute.
        if (names.contains(name, Qt::CaseInsensitive)) {
            QString value;
            if (!empty) {
                const QByteArray closing = "</" + raw + ">";
                qsizetype stop = FData.indexOf(closing, p);
                if (stop < 0)
                    stop = FData.size();
                value = Decode(FData.constData() + p, stop - p);
                // Jumps behind the end tag, so the field's content is not scanned for tags.
                p = std::min(FData.size(), stop + closing.size());
            }
            pending.SetValue(name, value);
            // Serves fields that stand outside a record element, where no end tag marks the row.
            // With the fields ID and Name, the row is written once Name has been read.
            if (!inRecord && name == lastField)
                emitRow();
            continue;
        }
        // An element closed in itself cannot open a record, because no end tag would follow to
        // finish it. Values collected outside the record are dropped.
        if (!inRecord && !empty) {
            inRecord = true;
            recordName = name;
            pending.ClearValues();
        }
    }
}

// Goes through the text once and does not look at its own output again: in &amp;lt; the first five
// characters become "&", the rest is copied, and the result is &lt;.
QString DecodeXmlEntities(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('&'));
    if (first < 0)
        return text;
    QString out;
    out.reserve(text.size());
    out += QStringView(text).left(first);
    qsizetype i = first;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        // Names and references are short; a lone "&" stays.
        if (semi < 0 || semi - i > 10) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = QStringView(text).mid(i + 1, semi - i - 1);
        auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        QString replacement;
        bool known = true;
        if (is("quot"))
            replacement = QStringLiteral("\"");
        else if (is("amp"))
            replacement = QStringLiteral("&");
        else if (is("lt"))
            replacement = QStringLiteral("<");
        else if (is("gt"))
            replacement = QStringLiteral(">");
        else if (is("apos"))
            replacement = QStringLiteral("'");
        else if (name == QLatin1String("#160"))
            replacement = QStringLiteral(" ");
        else if (name.startsWith(QLatin1Char('#')) && name.size() > 1) {
            bool ok = false;
            const bool hex = name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X');
            const uint code = (hex ? name.mid(2) : name.mid(1)).toUInt(&ok, hex ? 16 : 10);
            // Zero, surrogates and numbers above 0x10FFFF are no characters; such a reference
            // stays in the text as written.
            known = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            if (known) {
                const char32_t ch = char32_t(code);
                replacement = QString::fromUcs4(&ch, 1);
            }
        } else {
            known = false;
        }
        if (!known) {
            // Just the "&" is copied and the scan goes on behind it, so &foo; comes out unchanged
            // and a later "&" is still examined.
            out += c;
            ++i;
            continue;
        }
        out += replacement;
        i = semi + 1;
    }
    return out;
}

} // namespace sorrel

// ---------------------------------------------------------------------------------------------
// TSorrel3XML

using namespace sorrel;

namespace {

const QByteArray kXmlSection = QByteArrayLiteral("XML_OPTIONS");
// Access puts an OLE header of this many bytes before an embedded bitmap.
constexpr qsizetype kOleBitmapHeader = 82;

} // namespace

TSorrel3XML::TSorrel3XML(QObject* owner) : TSorrel3TableReader(owner) {}

TSorrel3XML::~TSorrel3XML() = default;

int TSorrel3XML::OpenSource()
{
    FXML = std::make_unique<TXMLFile>();
    FXML->FileName = FileName();
    FXML->Encoding = FEncoding;
    FXML->DocumentType = FDocumentType;
    if (FWriteOnFly) {
        // Streaming loads the bytes but builds no tree. The row count is unknown and given as 0;
        // HasMoreRows decides when the rows end.
        FXML->ReadText();
        return 0;
    }
    FXML->LoadDetect(false);
    return FXML->RowCount();
}

void TSorrel3XML::CloseSource()
{
    if (FXML && FWriteOnFly)
        FXML->CloseText();
    // FRowTag points into the streamed tag or the tree, so it is cleared before either is freed.
    FRowTag = nullptr;
    FStreamed.reset();
    FXML.reset();
}

// When streaming, a call moves on to the next ROW and frees the one before, so it has to be called
// once per row and followed by ReadRow. Other tags, such as those of the field list, are skipped.
bool TSorrel3XML::HasMoreRows()
{
    if (!FXML)
        return false;
    if (!FWriteOnFly)
        return TSorrel3TableReader::HasMoreRows();
    FStreamed.reset();
    while (!FXML->AtEnd()) {
        std::unique_ptr<TXMLTag> tag = FXML->NextTag();
        if (!tag)
            break;
        if (tag->Name.toUpper() == QLatin1String("ROW")) {
            FStreamed = std::move(tag);
            return true;
        }
    }
    return false;
}

// When streaming, the row number is ignored and the tag fetched by HasMoreRows is used. Returns
// false when there is no such row.
bool TSorrel3XML::ReadRow(int row)
{
    FRowTag = nullptr;
    if (FWriteOnFly)
        FRowTag = FStreamed.get();
    else if (TXMLTagList* rows = FXML->RowData(); rows && row < rows->Count())
        FRowTag = &rows->Items(row);
    return FRowTag != nullptr;
}

QString TSorrel3XML::CellText(const TSorrelMapLine& line, int row)
{
    Q_UNUSED(row);
    // Needs a successful ReadRow before it. The tags hold values as written in the file, so
    // entities are decoded here.
    return DecodeXmlEntities(FRowTag->Value(line.Source));
}

// An attribute that is there but empty is empty text; a missing one is NULL.
bool TSorrel3XML::CellIsEmptyText(const TSorrelMapLine& line, int row)
{
    Q_UNUSED(row);
    return FRowTag && FRowTag->HasValue(line.Source);
}

QByteArray TSorrel3XML::DecodeBlob(const QString& text) const
{
    QByteArray bytes = Base64Decode(text.toLatin1());
    // The header is cut off only if the letters BM, the signature of a bitmap file, stand right
    // behind it at 82 and 83. The size test makes sure both bytes exist; other embedded objects
    // are kept whole.
    if (FDocumentType == TReaderEnums::xtAccess && bytes.size() > kOleBitmapHeader + 1 &&
        bytes.at(kOleBitmapHeader) == 'B' && bytes.at(kOleBitmapHeader + 1) == 'M')
        bytes.remove(0, kOleBitmapHeader);
    return bytes;
}

QVariant TSorrel3XML::StrToStringValue(const QString& text, TFieldType type)
{
    if (type == ftBlob || type == ftOraBlob || type == ftOraClob)
        return DecodeBlob(text);
    return TSorrel3TableReader::StrToStringValue(text, type);
}

QVariant TSorrel3XML::StrToBlobValue(const QString& text, bool binary)
{
    Q_UNUSED(binary);
    return DecodeBlob(text);
}

// Access writes dates as yyyy-mm-ddThh:nn:ss.
QVariant TSorrel3XML::StrToDateTimeValue(const QString& text)
{
    TDateTime value = 0;
    // The format in force is tried first; the Access form is a fallback for texts that do not fit
    // it. Empty text and other document kinds go straight to the base class.
    if (FDocumentType != TReaderEnums::xtAccess || text.isEmpty() ||
        TryTextToDateTime(text, Formats().InForce().Format, value))
        return TSorrel3TableReader::StrToDateTimeValue(text);
    int parts[6] = {0, 0, 0, 0, 0, 0};
    const char separators[5] = {'-', '-', 'T', ':', ':'};
    QStringView rest(text);
    // Cuts at each separator in turn: 2004-03-15T10:30:00 gives 2004, 3, 15, 10, 30, 0. If a
    // separator is missing, the rest is taken as that part and the later ones stay 0, so
    // 2004-03-15 alone means midnight.
    for (int i = 0; i < 6; ++i) {
        qsizetype at = i < 5 ? rest.indexOf(QLatin1Char(separators[i])) : -1;
        const QStringView part = at < 0 ? rest : rest.left(at);
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        parts[i] = ok ? n : 0;
        rest = at < 0 ? QStringView() : rest.mid(at + 1);
    }
    TDateTime date = 0;
    if (!TryEncodeDateValue(parts[0], parts[1], parts[2], date) || parts[3] < 0 || parts[3] > 23 ||
        parts[4] < 0 || parts[4] > 59 || parts[5] < 0 || parts[5] > 59)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // The value counts in days, so the time is added as a fraction: 10:30:00 is 37800 seconds, or
    // 0.4375 of a day.
    value = date + (parts[3] * 3600 + parts[4] * 60 + parts[5]) / 86400.0;
    return QVariant::fromValue(TSQLTimeStamp::FromDouble(value));
}

void TSorrel3XML::SaveConfiguration(TCustomIniFile& ini)
{
    TSorrel3TableReader::SaveConfiguration(ini);
    ini.WriteInteger(kXmlSection, "SkipLines", SkipFirstRows());
    ini.WriteString(kXmlSection, "WriteOnFly", FWriteOnFly ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void TSorrel3XML::LoadConfiguration(TCustomIniFile& ini)
{
    TSorrel3TableReader::LoadConfiguration(ini);
    // The current values serve as defaults, so a missing key changes nothing. This is applied
    // after the base class has loaded its part.
    SetSkipFirstRows(ini.ReadInteger(kXmlSection, "SkipLines", SkipFirstRows()));
    FWriteOnFly = ini.ReadInteger(kXmlSection, "WriteOnFly", FWriteOnFly ? 1 : 0) != 0;
}

} // namespace harlock
