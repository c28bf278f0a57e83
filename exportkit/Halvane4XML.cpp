/*
 * Exports rows as XML in one of two layouts: a data packet, where each row is a ROW element with
 * its values in attributes, or an Access document, where each value is an element under a
 * dataroot. BeginExport settles the field names first, because the schema file, the field metadata
 * and each row all take them from FNames. It then writes the declaration, the optional XSD file
 * beside the output, and the opening root tag. Rows go through GetDataRow, which leaves the text
 * of each value to GetCellText, in the Access layout by way of AccessValue. FRowData and FClosed
 * record which tags are open, so that CloseDocument ends a complete or a stopped run correctly and
 * only once.
 */
#include "exportkit/Halvane4XML.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "foundation/charsets/Charsets.h"
#include "foundation/util/XmlEscape.h"
#include "platform/db/Fields.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace harlock {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kOfficeNamespace = QStringLiteral("urn:schemas-microsoft-com:officedata");
const QString kSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kSchemaInstanceNamespace =
    QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
constexpr int kOleHeaderTailSize = 26;

// Narrower than XML itself, which also permits many non-ASCII letters: "Größe" becomes "Gr_e". The
// colon is left out because XML reads it as the end of a namespace prefix.
bool isAllowedNameChar(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           (c >= u'a' && c <= u'z');
}

// Memo types count as text here, so GetCellText escapes them as characters and does not encode
// them as Base64.
bool isTextField(TFieldType type)
{
    return type == ftString || type == ftMemo || type == ftFmtMemo || type == ftWideString || type == ftWideMemo;
}

// Lists the field types that GetCellText may write as Base64. ftOraClob is among them, so a CLOB
// held as a string is encoded from its UTF-8 bytes.
bool isBlobField(TFieldType type)
{
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftArray:
    case ftOraBlob:
    case ftOraClob:
        return true;
    default:
        return false;
    }
}

// Values are attribute values (and element text of the Access document): CR, LF and
// TAB as references, so that parsers keep them.
QString escapeXml(const QString& text)
{
    return XmlEscaped(text, TXmlEscape::Attribute);
}

// These attributes must agree with what AccessValue writes. A column with minOccurs 0 may be
// missing from a row when it is NULL, while a boolean has minOccurs 1 and therefore gets "false".
// All three date and time types are declared as xsd:dateTime, so their values need both a date and
// a time.
const char* xsdTypeAttributes(THalvaneColType type)
{
    switch (type) {
    case ectInteger:
        return R"(minOccurs="0" od:jetType="longinteger" od:sqlSType="int" type="xsd:int")";
    case ectBigint:
        return R"(minOccurs="0" od:jetType="longinteger" od:sqlSType="bigint" type="xsd:long")";
    case ectFloat:
    case ectCurrency:
    case ectNumeric:
        return R"(minOccurs="0" od:jetType="currency" od:sqlSType="money" type="xsd:double")";
    case ectDate:
    case ectTime:
    case ectDateTime:
        return R"(minOccurs="0" od:jetType="datetime" od:sqlSType="datetime" type="xsd:dateTime")";
    case ectString:
        return R"(minOccurs="0" od:jetType="text" od:sqlSType="nvarchar")";
    case ectBoolean:
        return R"(minOccurs="1" od:jetType="yesno" od:sqlSType="bit" od:nonNullable="yes" type="xsd:boolean")";
    default:
        // No type attribute here: WriteXsdFile nests a simpleType for ectUnknown columns, and XSD
        // does not allow an element to have both.
        return R"(minOccurs="0" od:jetType="oleobject" od:sqlSType="varbinary")";
    }
}

// The data packet's field type: the column type's name, BIGINT and binary BLOBs named
// as such.
QString packetFieldType(const THalvaneColumn& c)
{
    if (c.ColType == ectBigint)
        return QStringLiteral("Bigint");
    if (c.ColType == ectUnknown && c.IsBlob && !c.IsMemo)
        return QStringLiteral("Blob");
    return ColTypeName(c.ColType);
}

// The blank after the name is written even without attributes, as in "</xsd:sequence >". XML
// permits white space there in start and end tags alike.
QString xsdTag(const QString& name, bool open, const QString& attributes = QString())
{
    return (open ? QStringLiteral("<") : QStringLiteral("</")) + name + QLatin1Char(' ') + attributes +
           QLatin1Char('>');
}

// Takes hex text because the fixed blocks contain zero bytes, at which a QByteArray built from a
// plain C string would end.
QByteArray hexBytes(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

} // namespace

// NeedBlobBase64 is not copied, so the target keeps its own setting.
void TXMLOptions::Assign(const TXMLOptions& source)
{
    Version = source.Version;
    Encoding = source.Encoding;
    StandAlone = source.StandAlone;
    DocumentType = source.DocumentType;
    ExportXSDSchema = source.ExportXSDSchema;
    XMLMSAccessConvertImages = source.XMLMSAccessConvertImages;
}

// NeedBlobBase64 makes GetCellText encode binary fields, since raw bytes cannot stand in XML text.
THalvane4XML::THalvane4XML(QObject* owner) : THalvane4Text(owner)
{
    FOptions.NeedBlobBase64 = true;
    Formats()->SetExactValues(true);
}

std::unique_ptr<THalvaneWriter> THalvane4XML::CreateWriter(QIODevice* stream)
{
    return std::make_unique<halvanexml::TQXMLWriter>(this, stream);
}

QList<QChar> THalvane4XML::GetSpecialChars()
{
    return {u'"', u'&', u'<', u'>'};
}

QString THalvane4XML::EscapeText(const QString& text)
{
    return escapeXml(text);
}

// Each run of disallowed characters becomes at most one underscore, and "changed" reports whether
// the result differs from the input. "Unit Price ($)" gives "Unit_Price_", and an empty name gives
// "_". The result is not unique by itself: "A B" and "A-B" differ, but "A B" and "A/B" both give
// "A_B", which BuildXmlFieldNames resolves.
QString THalvane4XML::SanitizeXmlName(const QString& name, bool& changed)
{
    changed = false;
    QString out;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isAllowedNameChar(name[i])) {
            out += name[i];
            continue;
        }
        changed = true;
        qsizetype j = i;
        while (j < n && !isAllowedNameChar(name[j]))
            ++j;
        // The underscore is dropped where a neighbour already is one, so "a _b" becomes "a_b" and
        // not "a__b". At the start of the name only the character after the run matters; at the
        // end, only the one before it.
        bool put = false;
        if (out.isEmpty())
            put = j >= n || name[j] != QLatin1Char('_');
        else if (j >= n)
            put = out.back() != QLatin1Char('_');
        else
            put = out.back() != QLatin1Char('_') && name[j] != QLatin1Char('_');
        if (put)
            out += QLatin1Char('_');
        // The loop's own increment then lands on j, the first allowed character after the run.
        i = j - 1;
    }
    // XML names may contain digits, hyphens and dots but not begin with them: "2nd" becomes
    // "_2nd".
    if (!out.isEmpty() && (out[0].isDigit() || out[0] == QLatin1Char('-') || out[0] == QLatin1Char('.'))) {
        out.prepend(QLatin1Char('_'));
        changed = true;
    }
    if (out.isEmpty()) {
        out = QStringLiteral("_");
        changed = true;
    }
    return out;
}

// Fills FNames and FChanged in column order, so that both are indexed by column. Names that needed
// no change are kept as they are, and only altered ones give way in a clash. Columns "A B" and
// "A_B" both start as "A_B"; the first was altered and ends as "A_B1", the second stays.
void THalvane4XML::BuildXmlFieldNames()
{
    FNames.clear();
    FChanged.clear();
    for (int i = 0; i < Columns().Count(); ++i) {
        bool changed = false;
        FNames << SanitizeXmlName(Columns().Items(i).Name, changed);
        FChanged.push_back(changed);
    }
    for (int i = 0; i < FNames.size(); ++i) {
        if (!FChanged[size_t(i)])
            continue;
        const QString base = FNames[i];
        // An altered name reduced to a lone underscore tells the reader nothing, so it is numbered
        // as FIELD_1, FIELD_2 and so on.
        const bool blank = base == QLatin1String("_");
        QString candidate = blank ? QStringLiteral("FIELD_1") : base;
        // Compares with the names of all other columns, both those already settled and those still
        // to come, so a new name cannot collide with a later column. The comparison is
        // case-sensitive, as XML names are.
        const auto taken = [this, i](const QString& name) {
            for (int k = 0; k < FNames.size(); ++k)
                if (k != i && FNames[k] == name)
                    return true;
            return false;
        };
        // For a blank name the first pass tries FIELD_1 again, so the first new candidate is
        // FIELD_2. Other names get the number appended directly: "A_B1", then "A_B2".
        for (int counter = 1; taken(candidate); ++counter)
            candidate = blank ? QStringLiteral("FIELD_%1").arg(counter) : base + QString::number(counter);
        FNames[i] = candidate;
    }
}

// The row element's name comes from the output file: "Sales 2024.xml" gives "Sales_2024".
// WriteXsdFile and GetDataRow both call this, which keeps the schema's element and the rows' tags
// equal.
QString THalvane4XML::GetXmlTableName() const
{
    bool changed = false;
    return SanitizeXmlName(QFileInfo(FileName()).completeBaseName(), changed);
}

QString THalvane4XML::SchemaLocation() const
{
    // A URI reference: blanks and other characters outside it are percent-encoded.
    const QString name = QFileInfo(FileName()).completeBaseName() + QStringLiteral(".xsd");
    // Encoding comes first, then escaping: "Sales 2024" gives "Sales%202024.xsd", while an
    // ampersand or apostrophe passes the percent step and still needs escaping inside the
    // attribute.
    return escapeXml(QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray("-._~!$&'()*+,;=:@"))));
}

QString THalvane4XML::EncodingName() const
{
    static const THalvaneCharsetNames names{QStringLiteral("UTF-8"),
                                            QStringLiteral("UTF-16"),
                                            QStringLiteral("UTF-32"),
                                            QStringLiteral("MACCENTRALEUROPE"),
                                            QStringLiteral("macintosh"),
                                            WindowsCodePageName,
                                            IbmCodePageName};
    return HalvaneCharsetName(Encoding(), names);
}

// An empty fixedVersion selects the version and standalone flag from the options; a given one
// produces a declaration without standalone. The encoding part carries its own trailing blank, so
// leaving it out gives version="1.0" standalone="yes" with a single blank between.
QString THalvane4XML::Declaration(const QString& fixedVersion) const
{
    // The declaration names the bytes written; a UTF-8 document without an encoding in
    // its options names none, which reads as UTF-8.
    const bool utf8 = EncodingName() == QLatin1String("UTF-8");
    const QString name = utf8 && FOptions.Encoding.isEmpty() ? QString() : EncodingName();
    const QString encoding = name.isEmpty() ? QString() : QStringLiteral("encoding=\"%1\" ").arg(name);
    if (!fixedVersion.isEmpty())
        return QStringLiteral("<?xml version=\"%1\" %2?>").arg(fixedVersion, encoding.trimmed());
    return QStringLiteral("<?xml version=\"%1\" %2standalone=\"%3\"?>")
        .arg(FOptions.Version, encoding, FOptions.StandAlone ? QStringLiteral("yes") : QStringLiteral("no"));
}

// The order matters: names must exist before WriteXsdFile reads FNames, and the signature must
// precede the declaration because a byte order mark counts only at the very start of a document.
void THalvane4XML::BeginExport()
{
    THalvane4Text::BeginExport();
    BuildXmlFieldNames();
    THalvaneWriter* w = GetWriter();
    if (Encoding() == enUTF16 || Encoding() == enUTF32)
        w->WriteSignature();
    w->WriteLn(Declaration(QString()));
    if (FOptions.ExportXSDSchema)
        WriteXsdFile();
    if (FOptions.DocumentType == THalvaneXMLEnums::xtDatapacket2) {
        w->WriteLn(QStringLiteral("<DATAPACKET Version=\"2.0\">"));
    } else {
        QString root = QStringLiteral("<dataroot xmlns:od=\"%1\"").arg(kOfficeNamespace);
        if (FOptions.ExportXSDSchema)
            root += QStringLiteral(" xmlns:xsi=\"%1\" xsi:noNamespaceSchemaLocation=\"%2\"")
                        .arg(kSchemaInstanceNamespace, SchemaLocation());
        w->WriteLn(root + QLatin1Char('>'));
    }
    // Both flags are reset for each run, otherwise a second export with the same object would skip
    // its closing tags.
    FClosed = false;
    FRowData = false;
}

// Writes the schema under the output's own base name, so "Sales 2024.xml" gets "Sales 2024.xsd" in
// the same folder, replacing an existing file. The text is collected in full and written at once
// through a separate writer, leaving the main document's writer untouched. Needs FNames to be
// filled.
void THalvane4XML::WriteXsdFile()
{
    const QString table = GetXmlTableName();
    const QString folder = QFileInfo(FileName()).path();
    const QString path = QDir(folder).filePath(QFileInfo(FileName()).completeBaseName() + QStringLiteral(".xsd"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    halvanexml::TQXMLWriter w(this, &file);
    QString text;
    if (Encoding() == enUTF16 || Encoding() == enUTF32)
        w.WriteSignature();
    const bool utf8 = EncodingName() == QLatin1String("UTF-8");
    // Unlike the main document's declaration, the schema names its encoding even when that is
    // UTF-8.
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(utf8 ? QStringLiteral("UTF-8") : EncodingName());
    text += QStringLiteral("<xsd:schema xmlns:xsd=\"%1\" xmlns:od=\"%2\">").arg(kSchemaNamespace, kOfficeNamespace);
    text += QStringLiteral("<xsd:element name=\"dataroot\"><xsd:complexType><xsd:sequence>");
    // This reference is resolved by the global element of the same name declared just below; the
    // two must use the same table name.
    text += QStringLiteral("<xsd:element ref=\"%1\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>").arg(table);
    text += QStringLiteral("</xsd:sequence><xsd:attribute name=\"generated\" type=\"xsd:dateTime\"/>"
                           "</xsd:complexType></xsd:element>") +
            kCRLF;
    text += xsdTag(QStringLiteral("xsd:element"), true, QStringLiteral("name=\"%1\"").arg(table)) + kCRLF;
    text += xsdTag(QStringLiteral("xsd:annotation"), true) + xsdTag(QStringLiteral("xsd:appinfo"), true) + kCRLF;
    text += xsdTag(QStringLiteral("xsd:appinfo"), false) + xsdTag(QStringLiteral("xsd:annotation"), false) +
            xsdTag(QStringLiteral("xsd:complexType"), true) + xsdTag(QStringLiteral("xsd:sequence"), true) + kCRLF;
    for (int i = 0; i < Columns().Count(); ++i) {
        const THalvaneColumn& c = Columns().Items(i);
        text += xsdTag(QStringLiteral("xsd:element"), true,
                       QStringLiteral("name=\"%1\" ").arg(FNames[i]) + QString::fromLatin1(xsdTypeAttributes(c.ColType))) +
                kCRLF;
        text += xsdTag(QStringLiteral("xsd:annotation"), true) + xsdTag(QStringLiteral("xsd:appinfo"), true) + kCRLF;
        text += xsdTag(QStringLiteral("xsd:appinfo"), false) + xsdTag(QStringLiteral("xsd:annotation"), false);
        // Binary content is described as Base64 text, matching what GetCellText writes for blob
        // fields.
        if (c.ColType == ectUnknown)
            text += QStringLiteral("<xsd:simpleType><xsd:restriction base=\"xsd:base64Binary\"></xsd:restriction>"
                                   "</xsd:simpleType>");
        text += xsdTag(QStringLiteral("xsd:element"), false) + kCRLF;
    }
    text += xsdTag(QStringLiteral("xsd:sequence"), false) + xsdTag(QStringLiteral("xsd:complexType"), false) +
            xsdTag(QStringLiteral("xsd:element"), false) + xsdTag(QStringLiteral("xsd:schema"), false);
    w.DoWrite(text);
    // Flushing here turns a late write failure, such as a full disk, into an exception. Left to
    // the QFile destructor, it would pass unnoticed.
    if (!file.flush())
        throw EHalvaneError(DeviceErrorText(&file));
}

QString THalvane4XML::GetColCaption(int index)
{
    const THalvaneColumn& c = Columns().Items(index);
    QString label = c.Caption;
    // Only the label's blanks are replaced, so "Unit Price" shows as "Unit_Price"; other special
    // characters are kept and escaped.
    label.replace(QLatin1Char(' '), QLatin1Char('_'));
    // One arg call with several strings replaces all markers in a single pass, so a caption
    // containing "%3" is kept as text and not filled in.
    return QStringLiteral("FieldName=\"%1\" DisplayLabel=\"%2\" FieldType=\"%3\" FieldClass=\"TField\"")
        .arg(FNames.value(index), EscapeText(label), packetFieldType(c));
}

// Only the data packet describes its fields inside the document. The Access layout leaves that to
// the schema file.
void THalvane4XML::WriteCaptionRow()
{
    if (FOptions.DocumentType != THalvaneXMLEnums::xtDatapacket2)
        return;
    THalvaneWriter* w = GetWriter();
    w->WriteLn(QStringLiteral("<METADATA>"));
    w->WriteLn(QStringLiteral("<FIELDS>"));
    for (int i = 0; i < Columns().Count(); ++i)
        w->WriteLn(QStringLiteral("<FIELD ") + GetColCaption(i) + QStringLiteral("/>"));
    w->WriteLn(QStringLiteral("</FIELDS>"));
    w->WriteLn(QStringLiteral("</METADATA>"));
}

void THalvane4XML::BeforeExportData()
{
    THalvane4Text::BeforeExportData();
    if (FOptions.DocumentType == THalvaneXMLEnums::xtDatapacket2) {
        GetWriter()->WriteLn(QStringLiteral("<ROWDATA>"));
        // Lets CloseDocument know that ROWDATA is open; a run stopped before this point must not
        // write its end tag.
        FRowData = true;
    }
}

// Wraps a picture as an OLE bitmap object for Access. Data starting with "BM" is taken as a bitmap
// already; other pictures are converted only if the option asks for it. Whatever cannot be loaded
// or saved as BMP comes back unchanged, so the caller still gets the original bytes to encode.
QByteArray THalvane4XML::MakeAccessOleObject(const QByteArray& data) const
{
    if (FOptions.DocumentType != THalvaneXMLEnums::xtAccess)
        return data;
    QByteArray bitmap;
    if (data.startsWith("BM")) {
        bitmap = data;
    } else if (FOptions.XMLMSAccessConvertImages) {
        // QBuffer needs a modifiable array, and the parameter is const.
        QByteArray copy = data;
        QBuffer source(&copy);
        source.open(QIODevice::ReadOnly);
        int type = gtNone;
        std::unique_ptr<THalvaneGraphic> picture = LoadGraphicDetectType(&source, type);
        if (!picture || picture->Image.isNull())
            return data;
        QBuffer out(&bitmap);
        out.open(QIODevice::WriteOnly);
        if (!picture->Image.save(&out, "BMP"))
            return data;
    } else {
        return data;
    }
    QByteArray ole = hexBytes("151C3300020000001100" "0E0014002500");
    ole += QByteArray(4, ' ') + QByteArray("Bitmap Image") + QByteArray(4, ' ') + QByteArray(1, '\0') +
           QByteArray("Paint.Picture");
    ole += hexBytes("00010500000200000007000000");
    ole += QByteArray("PBrush") + QByteArray(9, '\0');
    // The length field counts the bitmap plus kOleHeaderTailSize and is written lowest byte first,
    // independent of the machine's byte order. A bitmap of 1000 bytes gives 1026, stored as 02 04
    // 00 00.
    const uint32_t size = uint32_t(bitmap.size() + kOleHeaderTailSize);
    for (int i = 0; i < 4; ++i)
        ole.append(char((size >> (8 * i)) & 0xFF));
    ole += bitmap;
    ole += QByteArray(24, '\0');
    ole += hexBytes("0000010500000000000000AD05FE");
    return ole;
}

// Picks the text by field type: text fields are escaped from Value, blobs become Base64, exact
// numbers are written plainly, and the rest goes to the base class. Cells whose index matches no
// column go there at once, since they have no field type to test.
QString THalvane4XML::GetCellText(const THalvaneCol& col)
{
    if (col.ColumnIndex < 0 || col.ColumnIndex >= Columns().Count())
        return THalvane4Text::GetCellText(col);
    const THalvaneColumn& column = Columns().Items(col.ColumnIndex);
    if (isTextField(column.FieldType))
        return escapeXml(col.Value);
    // An empty byte array counts as no value, so an empty blob is not wrapped or encoded but left
    // to the base class.
    const bool hasValue = col.Data.isValid() && !col.Data.isNull() &&
                          !(col.Data.typeId() == QMetaType::QByteArray && col.Data.toByteArray().isEmpty());
    if (isBlobField(column.FieldType) && hasValue && FOptions.NeedBlobBase64) {
        // Data that is not a byte array is encoded from the UTF-8 form of its text.
        const QByteArray bytes =
            col.Data.typeId() == QMetaType::QByteArray ? col.Data.toByteArray() : col.Value.toUtf8();
        return QString::fromLatin1(Base64EncodeString(MakeAccessOleObject(bytes)));
    }
    // Exact numbers are written with "." whatever the decimal separator of the formats.
    if (column.IsNumeric && (column.ExactValue || Formats()->KeepOriginalFormat()) && hasValue)
        return escapeXml(HvPlainNumber(col.Data, col.Value));
    return THalvane4Text::GetCellText(col);
}

// Returns an element's content for the Access layout and clears "present" when the element must be
// left out. Omission applies only to data set and grid sources; for others a null continues to the
// general formatting. Cases that find no special form leave the switch and end in GetCellText.
QString THalvane4XML::AccessValue(const THalvaneCol& col, const THalvaneColumn& column, bool& present)
{
    const bool null = !col.Data.isValid() || col.Data.isNull() || (column.Field && column.Field->IsNull());
    const bool typed = ExportSource() == esDataSet || ExportSource() == esDBGrid;
    present = true;
    // The schema's types read plain numbers, ISO dates and true/false; a missing
    // optional element is NULL.
    switch (column.ColType) {
    case ectBoolean:
        // The schema requires this element, so NULL cannot be expressed by leaving it out.
        if (typed && null)
            return QStringLiteral("false");
        if (col.Data.typeId() == QMetaType::Bool)
            return col.Data.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case ectInteger:
    case ectBigint:
    case ectFloat:
    case ectCurrency:
    case ectNumeric:
        if (typed && null) {
            present = false;
            return QString();
        }
        if (col.Data.isValid())
            return escapeXml(HvPlainNumber(col.Data, col.Value));
        break;
    case ectDate:
    case ectTime:
    case ectDateTime:
        if (typed && null) {
            present = false;
            return QString();
        }
        if (col.Data.typeId() == qMetaTypeId<TSQLTimeStamp>()) {
            const TSQLTimeStamp ts = col.Data.value<TSQLTimeStamp>();
            // Asks for ectDateTime even for pure date or time columns, because the schema declares
            // them all as xsd:dateTime.
            QString text = HvIsoDateTime(ts, ectDateTime);
            // Position 10 is the separator after a ten-character date such as 2024-03-05; XSD
            // requires a T there. Date, T and an eight-character time make the 19 characters kept
            // below when the fraction is zero.
            text[10] = QLatin1Char('T');
            // xsd:dateTime: the fraction only where there is one.
            return text.endsWith(QLatin1String(".0000")) ? text.left(19) : text;
        }
        break;
    default:
        if (typed && null) {
            present = false;
            return QString();
        }
        break;
    }
    return GetCellText(col);
}

// Builds the whole row as one string. Field names are already valid XML names, so only the values
// need escaping, which GetCellText and AccessValue have done by the time they return.
QString THalvane4XML::GetDataRow()
{
    QString row;
    if (FOptions.DocumentType == THalvaneXMLEnums::xtDatapacket2) {
        row = QStringLiteral("<ROW");
        for (int i = 0; i < ExportRow().Count(); ++i) {
            const THalvaneCol& cell = *ExportRow().Items(i);
            // A NULL value has no attribute; an empty text has an empty one.
            if (cell.ColumnIndex >= 0 && Columns().IsNull(cell.ColumnIndex))
                continue;
            row += QLatin1Char(' ') + FNames.value(cell.ColumnIndex) + QStringLiteral("=\"") + GetCellText(cell) +
                   QLatin1Char('"');
        }
        return row + QStringLiteral("/>");
    }
    const QString table = GetXmlTableName();
    row = QLatin1Char('<') + table + QLatin1Char('>');
    // Cells and columns are paired by position here, while the data packet goes by the cell's
    // ColumnIndex. The double bound stops at the shorter of the two lists.
    for (int i = 0; i < ExportRow().Count() && i < Columns().Count(); ++i) {
        const THalvaneCol& cell = *ExportRow().Items(i);
        bool present = true;
        const QString value = AccessValue(cell, Columns().Items(i), present);
        if (!present)
            continue;
        const QString& name = FNames[i];
        row += QLatin1Char('<') + name + QLatin1Char('>') + value + QStringLiteral("</") + name + QLatin1Char('>');
    }
    return row + QStringLiteral("</") + table + QLatin1Char('>');
}

void THalvane4XML::WriteDataRow()
{
    GetWriter()->WriteLn(GetDataRow());
}

// Called from both AfterExportData and EndExport. In a normal run the first call writes the end
// tags and the second returns at once; in a stopped run EndExport may be the first to arrive.
void THalvane4XML::CloseDocument()
{
    if (FClosed)
        return;
    // Set before the writer is checked, so a run without a writer also counts as closed.
    FClosed = true;
    THalvaneWriter* w = GetWriter();
    if (!w)
        return;
    if (FOptions.DocumentType == THalvaneXMLEnums::xtDatapacket2) {
        if (FRowData)
            w->WriteLn(QStringLiteral("</ROWDATA>"));
        w->WriteLn(QStringLiteral("</DATAPACKET>"));
    } else {
        w->WriteLn(QStringLiteral("</dataroot>"));
    }
}

void THalvane4XML::AfterExportData()
{
    // The end tags go out before the base class does its own closing work.
    CloseDocument();
    THalvane4Text::AfterExportData();
}

void THalvane4XML::EndExport()
{
    // A stopped run closes the document too: the rows written stay readable.
    CloseDocument();
    THalvane4Text::EndExport();
}

THalvaneColumnSettings THalvane4XML::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4Text::ColumnSettings();
    AddCaptionSettings(s);
    return s;
}

} // namespace harlock
