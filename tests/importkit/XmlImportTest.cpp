// XML data packets and Access XML exports: hand-written files in their encodings, the
// whole-document and streaming reads compared, the repaired entity and record handling,
// the schema beside the file, the reader's messages, blobs and dates.
#include "importkit/readers/Sorrel3XML.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/storing/IniFiles.h"
#include "platform/db/DBTypes.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;

// Missing parent folders are made first, so a test can name a path such as in/sub/x.xsd inside a
// fresh temporary directory. An existing file is truncated, which lets a loop reuse one name for
// its cases. The result is true only when the file opened and took all the bytes.
bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The FF FE mark goes first. The code units follow in the host's byte order, which agrees with
// that mark on a little-endian host; size() counts code units, hence two bytes for each.
QByteArray Utf16Le(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray Cp1251(const QString& text)
{
    return EncodeText(text, ctCp1251);
}

// The rows an import hands over, each as its values parted by "|".
QStringList Import(TSorrel3XML& r, const QString& path, const QStringList& map)
{
    QStringList rows;
    // The callback holds a reference to the local rows, so it is valid only until this function
    // returns. A later run of the same reader needs a new callback, which another call of Import
    // sets.
    r.SetFileName(path);
    r.SetImportDestination(qidUserDefined);
    r.SetMap(map);
    r.OnUserDefinedImport = [&rows](TSorrel3&, TSorrelRow& row) {
        QStringList values;
        // Values are taken by their position in the row. A field that the record leaves out still
        // keeps its place: a record with nothing but ID 3, read through a map of three fields,
        // gives "3||".
        for (int i = 0; i < row.Count(); ++i)
            values << row.Items(i).Value;
        rows << values.join(QLatin1Char('|'));
    };
    r.Execute();
    return rows;
}

const QString kIvan = QString::fromUtf8("\u0418\u0432\u0430\u043d");

// The rows go in unchanged between the ROWDATA tags, so a caller escapes its own text, and can
// also put broken markup there. The metadata declares three fields, and attributes outside them
// have no FIELD to match.
QString Packet(const QString& declaration, const QString& rows)
{
    return declaration +
           "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
           "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"40\"/>"
           "<FIELD attrname=\"NOTE\" fieldtype=\"string\" WIDTH=\"40\"/>"
           "</FIELDS><PARAMS/></METADATA>\r\n<ROWDATA>" +
           rows + "</ROWDATA></DATAPACKET>\r\n";
}

// Each record checks a different rule. The first holds markup characters as entities, among them a
// doubly escaped one. The second writes its attribute names in lower case and in reverse order,
// with character references in the value. The third leaves out NAME and NOTE.
const QString kRows = QString::fromUtf8(
    "<ROW ID=\"1\" NAME=\"\u0418\u0432\u0430\u043d\" NOTE=\"a &amp;lt; b &amp; &quot;c&quot;\"/>\r\n"
    "<ROW note=\"x&#160;y&#10;z\" name=\"second\" id=\"2\"/>\r\n"
    "<ROW ID=\"3\"/>\r\n");
// The values stand in the order of the map, not of the attributes: the second ROW begins with
// note, yet its expected row begins with 2. "&amp;lt;" is decoded once and stays "&lt;".
const QStringList kRowsWant = {QString::fromUtf8("1|\u0418\u0432\u0430\u043d|a &lt; b & \"c\""),
                               "2|second|x y\nz", "3||"};

// Access writes the records as elements of the dataroot; a null field is left out.
QString AccessExport(const QString& schemaAttribute, const QString& records)
{
    // schemaAttribute is either empty or the complete attribute with its name and quotes. The
    // blanks on both sides come from the text here, so an empty argument still leaves a
    // well-formed start tag.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<dataroot xmlns:od=\"urn:schemas-microsoft-com:officedata\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" " +
           schemaAttribute + " generated=\"2026-12-01T10:00:00\">\r\n" + records + "</dataroot>\r\n";
}

// The first record has to hold all four elements, because an export without a schema takes its
// fields from that record. The second lacks Note and the third lacks Name and Born, so gaps occur
// both at the end of a record and in its middle.
const QString kAccessRecords = QString::fromUtf8(
    "<People>\r\n<ID>1</ID>\r\n<Name>\u0418\u0432\u0430\u043d</Name>\r\n"
    "<Born>1980-02-29T00:00:00</Born>\r\n<Note>a &amp;lt; b</Note>\r\n</People>\r\n"
    "<People>\r\n<ID>2</ID>\r\n<Name>no note</Name>\r\n<Born>1999-12-31T23:59:58</Born>\r\n</People>\r\n"
    "<People>\r\n<ID>3</ID>\r\n<Note>last</Note>\r\n</People>\r\n");
// Dates are expected as the text of the file, since the rows carry unconverted values;
// ConvertValue is tested apart. An element that is left out gives an empty value in its own place,
// as in "3|||last".
const QStringList kAccessWant = {QString::fromUtf8("1|\u0418\u0432\u0430\u043d|1980-02-29T00:00:00|a &lt; b"),
                                 "2|no note|1999-12-31T23:59:58|", "3|||last"};

// The Name element spells its type attribute OD:SQLSTYPE, the others od:sqlSType. The field list
// below still expects nvarchar for Name, so attribute names must match without regard to case.
// That test also replaces both spellings, so a change of either one here has to be repeated there.
const QString kSchema =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:od=\"urn:schemas-microsoft-com:officedata\">\r\n"
    "<xsd:element name=\"dataroot\"><xsd:complexType><xsd:sequence>"
    "<xsd:element ref=\"People\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
    "</xsd:sequence></xsd:complexType></xsd:element>\r\n"
    "<xsd:element name=\"People\"><xsd:complexType><xsd:sequence>\r\n"
    "<xsd:element name=\"ID\" minOccurs=\"1\" od:jetType=\"autonumber\" od:sqlSType=\"int\" type=\"xsd:int\"/>\r\n"
    "<xsd:element name=\"Name\" minOccurs=\"0\" od:jetType=\"text\" OD:SQLSTYPE=\"nvarchar\">"
    "<xsd:simpleType><xsd:restriction base=\"xsd:string\"><xsd:maxLength value=\"40\"/>"
    "</xsd:restriction></xsd:simpleType></xsd:element>\r\n"
    "<xsd:element name=\"Born\" minOccurs=\"0\" od:jetType=\"datetime\" od:sqlSType=\"datetime\" type=\"xsd:dateTime\"/>\r\n"
    "<xsd:element name=\"Note\" minOccurs=\"0\" od:jetType=\"memo\" od:sqlSType=\"ntext\" type=\"xsd:string\"/>\r\n"
    "</xsd:sequence></xsd:complexType></xsd:element>\r\n</xsd:schema>\r\n";

TEST(XmlImport, PacketsAndExportsInTheirEncodings)
{
    // The right side of an entry names the field in the file. The packet declares ID and NAME in
    // capitals, so "id" and "Name" also check that the lookup ignores case.
    const QStringList packetMap = {"ID=id", "NAME=Name", "NOTE=NOTE"};
    const QStringList accessMap = {"ID=ID", "NAME=Name", "BORN=Born", "NOTE=Note"};
    const QString utf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    const QString cp1251Decl = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    struct Case {
        const char* name;
        QByteArray bytes;
        TSlCharsetType encoding;
        QString schemaName; // written beside the file
        QStringList map;
        QStringList want;
        // True for data packets, which are read a second time in streaming mode; the exports are
        // read only as a whole document.
        bool packet;
    };
    // With ctWinDefined the file has to tell its own encoding, by a byte-order mark or by its
    // declaration, and counts as UTF-8 when it names none. CP1251 bytes under a bare declaration
    // give no such sign, so that case passes ctCp1251 itself.
    const Case cases[] = {
        {"UTF-8 packet with a byte-order mark", "\xEF\xBB\xBF" + Packet(utf8Decl, kRows).toUtf8(),
         TSlCharsetEnums::ctWinDefined, {}, packetMap, kRowsWant, true},
        {"UTF-8 packet without a declared encoding",
         Packet("<?xml version=\"1.0\"?>", kRows).toUtf8(), TSlCharsetEnums::ctWinDefined, {},
         packetMap, kRowsWant, true},
        {"CP1251 packet by its declaration", Cp1251(Packet(cp1251Decl, kRows)),
         TSlCharsetEnums::ctWinDefined, {}, packetMap, kRowsWant, true},
        {"CP1251 packet by the chosen encoding", Cp1251(Packet("<?xml version=\"1.0\"?>", kRows)),
         TSlCharsetEnums::ctCp1251, {}, packetMap, kRowsWant, true},
        {"UTF-16 packet", Utf16Le(Packet("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", kRows)),
         TSlCharsetEnums::ctWinDefined, {}, packetMap, kRowsWant, true},
        {"Access export with its schema",
         AccessExport("xsi:noNamespaceSchemaLocation=\"People.XSD\"", kAccessRecords).toUtf8(),
         TSlCharsetEnums::ctWinDefined, "People.XSD", accessMap, kAccessWant, false},
        {"Access export without a schema: fields from the first record",
         AccessExport("", kAccessRecords).toUtf8(), TSlCharsetEnums::ctWinDefined, {}, accessMap,
         kAccessWant, false},
        {"UTF-16 Access export with its schema",
         Utf16Le(AccessExport("xsi:noNamespaceSchemaLocation=\"People.xsd\"", kAccessRecords)),
         TSlCharsetEnums::ctWinDefined, "People.xsd", accessMap, kAccessWant, false},
    };
    // The system code page is shared by the whole process, so the old value is kept and put back
    // after the loop. Page 1252 has no Cyrillic letters: a reader that fell back to it would
    // garble the name in the first record, and the comparison would fail whatever page the machine
    // uses.
    const int page = GetSystemCodePage();
    SetSystemCodePage(1252);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.xml");
        ASSERT_TRUE(Write(path, c.bytes));
        // The export names its schema by a bare file name, so the schema must lie in the same
        // folder before the import starts.
        if (!c.schemaName.isEmpty()) {
            ASSERT_TRUE(Write(dir.filePath(c.schemaName), kSchema.toUtf8()));
        }
        TSorrel3XML whole;
        whole.SetEncoding(c.encoding);
        EXPECT_EQ(Import(whole, path, c.map), c.want);
        EXPECT_EQ(whole.TotalRecCount(), c.want.size());
        if (!c.packet)
            continue;
        // The same bytes must give the same rows when they are streamed. A new reader is used so
        // that nothing left from the whole-document read can help.
        TSorrel3XML streamed;
        streamed.SetEncoding(c.encoding);
        streamed.SetWriteOnFly(true);
        EXPECT_EQ(Import(streamed, path, c.map), c.want);
    }
    SetSystemCodePage(page);
}

// Each text is loaded without naming its kind; the detected type, the fields as "name:type" and
// the row count are then compared. Packets are loaded once more for their fields alone.
TEST(XmlImport, FieldListsOfPacketsAndExports)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString text;
        bool writeSchema;
        TSlXMLDocType type;
        QStringList fields;
        int rows;
    };
    // The two exports hold the same records and differ in where the types come from: the schema
    // gives int or nvarchar, while fields taken from the first record are all varchar. A schema
    // that is named but holds no types does not fall back to the records; it leaves no fields, and
    // so no rows either.
    const Case cases[] = {
        {"packet", Packet("<?xml version=\"1.0\"?>", kRows), false, TReaderEnums::xtDataPacket2,
         {"ID:i4", "NAME:string", "NOTE:string"}, 3},
        {"export with schema", AccessExport("xsi:noNamespaceSchemaLocation=\"s.xsd\"", kAccessRecords),
         true, TReaderEnums::xtAccess, {"ID:int", "Name:nvarchar", "Born:datetime", "Note:ntext"}, 3},
        {"export without schema", AccessExport("", kAccessRecords), false, TReaderEnums::xtAccess,
         {"ID:varchar", "Name:varchar", "Born:varchar", "Note:varchar"}, 3},
        {"a schema without types gives no fields and no rows",
         AccessExport("xsi:noNamespaceSchemaLocation=\"s.xsd\"", kAccessRecords), true,
         TReaderEnums::xtAccess, {}, 0},
        {"neither kind", "<?xml version=\"1.0\"?><a><!-- c --></a>", false, TReaderEnums::xtUndefined, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, and s.xsd stays there once written. The export without a
        // schema therefore runs with a schema file beside it, and passes only because a schema is
        // used when the document names it.
        const QString path = dir.filePath("f.xml");
        ASSERT_TRUE(Write(path, c.text.toUtf8()));
        QString schema = kSchema;
        // The case is picked by the start of its label, so renaming it would switch this off. Both
        // spellings are replaced because QString::replace is case-sensitive by default; otherwise
        // Name would keep its type.
        if (QByteArray(c.name).startsWith("a schema without"))
            schema.replace("od:sqlSType", "od:other").replace("OD:SQLSTYPE", "od:other");
        if (c.writeSchema) {
            ASSERT_TRUE(Write(dir.filePath("s.xsd"), schema.toUtf8()));
        }
        TXMLFile file;
        file.FileName = path;
        file.LoadDetect(false);
        EXPECT_EQ(file.DocumentType, c.type);
        QStringList fields;
        // A null list counts as an empty one, which is what the cases without fields compare with.
        if (TXMLTagList* list = file.Fields())
            for (int i = 0; i < list->Count(); ++i) {
                // Packet fields carry the attributes of the file, attrname and fieldtype. Fields
                // of an export answer to FieldName and FieldType, which occur neither in the
                // export nor in its schema, so HasValue decides which pair to ask for.
                const TXMLTag& f = list->Items(i);
                const QString name = f.HasValue("attrname") ? f.Value("attrname") : f.Value("FieldName");
                fields << name + ":" + (f.HasValue("fieldtype") ? f.Value("fieldtype") : f.Value("FieldType"));
            }
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(file.RowCount(), c.rows);
        // The wizard's field list: only the fields are read.
        if (c.type == TReaderEnums::xtDataPacket2) {
            TXMLFile listing;
            listing.FileName = path;
            // The file name is already set here, so the load below works only as long as Clear()
            // leaves it alone.
            listing.Clear();
            listing.Load(true);
            EXPECT_EQ(listing.FieldCount(), c.fields.size());
            EXPECT_EQ(listing.RowCount(), 0);
        }
    }
}

// Every case is written to bad.xml and imported by a new reader. The whole exception text is
// compared, and so is the number of rows handed over before it: a whole-document read fails before
// the first row, while streaming has already delivered those that precede the fault.
TEST(XmlImport, MessagesOfBadFilesAndRefusedSchemas)
{
    QTemporaryDir dir;
    // The files sit in "in"; schemas exist in its parent and in its sub-folder.
    const QString folder = dir.filePath("in");
    // Both files exist, so the refusal of "../x.xsd" and "sub/x.xsd" comes from their place and
    // not from their absence. A schema that is really missing gets a different message.
    ASSERT_TRUE(Write(dir.filePath("x.xsd"), kSchema.toUtf8()));
    ASSERT_TRUE(Write(folder + "/sub/x.xsd", kSchema.toUtf8()));
    const QString withText = Packet("<?xml version=\"1.0\"?>", "<ROW ID=\"1\"/>text<ROW ID=\"2\"/>");
    QString deep = "<?xml version=\"1.0\"?>";
    // The loop includes the bound, so it opens kMaxXmlNesting + 1 elements, one more than allowed.
    for (int i = 0; i <= kMaxXmlNesting; ++i)
        deep += "<a>";
    struct Case {
        const char* name;
        QString text;
        bool writeOnFly;
        QString message; // %1: the folder
        int rowsBefore;
    };
    // Messages are compared letter for letter, so a change of wording in the reader has to be
    // repeated here. The position in the streaming case counts from 1, hence the index of "text"
    // in the document plus one.
    const Case cases[] = {
        {"a lower-case closing tag of a ROW",
         Packet("<?xml version=\"1.0\"?>", "<ROW ID=\"1\"></row>"), false,
         "/row - corresponding tag not found", 0},
        {"no declaration", "<DATAPACKET/>", false, "XML header failed", 0},
        {"a declaration without version", "<?xml encoding=\"UTF-8\"?><DATAPACKET/>", false,
         "Version attribute expected but encoding found", 0},
        {"a repeated declaration attribute", "<?xml version=\"1.0\" encoding=\"a\" encoding=\"b\"?>",
         false, "Attribute encoding duplicates", 0},
        {"an unknown declaration attribute", "<?xml version=\"1.0\" other=\"a\"?>", false,
         "Unexpected attriute name other", 0},
        {"streaming stops at text content, rows before it are imported",
         withText, true,
         QString("Unexpected symbol t at position %1").arg(withText.indexOf("text") + 1), 1},
        {"a schema in the parent folder",
         AccessExport("xsi:noNamespaceSchemaLocation=\"../x.xsd\"", kAccessRecords), false,
         "The schema ../x.xsd is not beside the XML file", 0},
        {"an absolute schema path",
         AccessExport("xsi:noNamespaceSchemaLocation=\"/etc/x.xsd\"", kAccessRecords), false,
         "The schema /etc/x.xsd is not beside the XML file", 0},
        {"a schema in a sub-folder",
         AccessExport("xsi:noNamespaceSchemaLocation=\"sub/x.xsd\"", kAccessRecords), false,
         "The schema sub/x.xsd is not beside the XML file", 0},
        {"a missing schema", AccessExport("xsi:noNamespaceSchemaLocation=\"none.xsd\"", kAccessRecords),
         false, "Schema file %1/none.xsd not found!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/bad.xml";
        ASSERT_TRUE(Write(path, c.text.toUtf8()));
        TSorrel3XML r;
        r.SetWriteOnFly(c.writeOnFly);
        int rows = 0;
        QString message;
        // The setters stand inside the try as well, so an error raised while the reader is being
        // prepared is compared in the same way as one from Execute().
        try {
            r.SetFileName(path);
            r.SetImportDestination(qidUserDefined);
            r.SetMap({"ID=ID"});
            r.OnUserDefinedImport = [&rows](TSorrel3&, TSorrelRow&) { ++rows; };
            r.Execute();
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        // An import that raises nothing leaves message empty and fails here. Only texts with a
        // place marker go through arg(), because Qt prints a warning when there is nothing to
        // replace.
        EXPECT_EQ(message.toStdString(),
                  (c.message.contains("%1") ? c.message.arg(folder) : c.message).toStdString());
        EXPECT_EQ(rows, c.rowsBefore);
    }
    // Nesting deeper than the bound is no packet, and no export either.
    const QString path = folder + "/deep.xml";
    ASSERT_TRUE(Write(path, deep.toUtf8()));
    // Detection reports the file by returning false and does not raise.
    TXMLFile file;
    file.FileName = path;
    EXPECT_FALSE(file.LoadDetect(false));
    // With the kind set by hand there is nothing left to detect, so the same file now makes Load()
    // raise.
    file.DocumentType = TReaderEnums::xtDataPacket2;
    EXPECT_THROW(file.Load(false), Exception);
}

TEST(XmlImport, BlobsAndDatesOfExports)
{
    const QByteArray bitmap = "BM\x01\x02\x03";
    // 82 filler bytes and the 5 bytes of the bitmap make 87. For Access the conversion must drop
    // the 82 and return the 5; for a packet the same text must come back with all 87.
    const QByteArray ole = QByteArray(82, 'o') + bitmap;
    struct Case {
        TSlXMLDocType type;
        TFieldType field;
        QString text;
        QVariant want;
    };
    // The length 7 is given because the data hold a zero byte, at which a plain literal would end:
    // five letters, the zero and FF. Blob text is base64 for both kinds of document, while memo
    // text passes unchanged.
    const Case cases[] = {
        {TReaderEnums::xtDataPacket2, ftBlob, QString::fromLatin1(QByteArray("bytes\0\xff", 7).toBase64()),
         QByteArray("bytes\0\xff", 7)},
        {TReaderEnums::xtDataPacket2, ftBlob, QString::fromLatin1(ole.toBase64()), ole},
        {TReaderEnums::xtAccess, ftBlob, QString::fromLatin1(ole.toBase64()), bitmap},
        {TReaderEnums::xtAccess, ftMemo, "plain text", QString("plain text")},
    };
    for (const Case& c : cases) {
        TSorrel3XML r;
        r.SetDocumentType(c.type);
        EXPECT_EQ(r.ConvertValue(c.text, c.field), c.want) << c.text.toStdString();
    }
    struct DateCase {
        TSlXMLDocType type;
        QString text;
        QString want; // "error" when it raises
    };
    // Access dates are read leniently but checked against the calendar. In "2026-2-3Tx:5" the
    // one-digit month and day are accepted, the hour x counts as 0, the minute is 5 and the
    // missing seconds are 0; February 30 still raises. In a packet the lenient form is an error.
    const DateCase dates[] = {
        {TReaderEnums::xtAccess, "2026-02-03T04:05:06", "2026-02-03 04:05:06"},
        {TReaderEnums::xtAccess, "2026-2-3Tx:5", "2026-02-03 00:05:00"},
        {TReaderEnums::xtAccess, "2026-02-30T00:00:00", "error"},
        {TReaderEnums::xtDataPacket2, "2026-2-3Tx:5", "error"},
    };
    for (const DateCase& d : dates) {
        TSorrel3XML r;
        r.SetDocumentType(d.type);
        // The format set here puts the day first, yet the Access dates must still be read year
        // first, so their reading does not depend on this setting.
        r.Formats().SetShortDateFormat("dd.mm.yyyy");
        r.Formats().ApplyFormats();
        // The outcome is kept as text, so that a raised error and a converted value can be
        // compared with the same column.
        QString got;
        try {
            const QVariant v = r.ConvertValue(d.text, ftDateTime);
            got = v.value<TSQLTimeStamp>().ToDateTime().toString("yyyy-MM-dd hh:mm:ss");
        } catch (const std::exception&) {
            got = "error";
        }
        EXPECT_EQ(got, d.want) << d.text.toStdString();
    }
}

TEST(XmlImport, SkipAndConfiguration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.xml");
    ASSERT_TRUE(Write(path, Packet("<?xml version=\"1.0\"?>", kRows).toUtf8()));
    // The packet has three rows, so skipping two leaves the one with ID 3. Streaming has to count
    // the skipped rows in the same way as the whole-document read.
    for (const bool onFly : {false, true}) {
        TSorrel3XML r;
        r.SetWriteOnFly(onFly);
        r.SetSkipFirstRows(2);
        EXPECT_EQ(Import(r, path, {"ID=ID"}), QStringList({"3"})) << onFly;
    }
    // The same ini object is saved to and then loaded from, so the check covers the keys and
    // values of both methods but not the writing of a file.
    TMemIniFile ini(dir.filePath("c.ini"));
    TSorrel3XML saved;
    saved.SetSkipFirstRows(4);
    saved.SetWriteOnFly(true);
    saved.SaveConfiguration(ini);
    TSorrel3XML loaded;
    loaded.LoadConfiguration(ini);
    EXPECT_EQ(loaded.SkipFirstRows(), 4);
    EXPECT_TRUE(loaded.WriteOnFly());
}

// The exporter's own data packet and Access document (its golden files) read back.
TEST(XmlImport, ExportedDocumentsRoundTrip)
{
    const QString golden = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden/");
    QTemporaryDir dir;
    // The schema is copied along with the documents because a schema is accepted only beside the
    // XML file that names it.
    for (const char* name : {"packet.xml", "access.xml", "access.xsd"})
        ASSERT_TRUE(QFile::copy(golden + name, dir.filePath(name))) << name;
    // PIC comes last so that it can be cut off: parts 0 to 3 of a joined row are the plain values
    // and part 4 is the picture. This relies on no value holding "|".
    const QStringList map = {"ID=ID", "NAME=name", "D=Order-Date", "F=FLAG", "P=PIC"};
    struct Case {
        const char* file;
        bool onFly;
        QStringList want;
        TSlXMLDocType type;
    };
    const QString first = "1|a <b> & \"c\"\r\nd|";
    // The documents hold the same data but differ in two ways. Access dates carry a time of
    // midnight, and the flag of the third row reads as false there, while in the packet it stays
    // empty.
    const Case cases[] = {
        {"packet.xml", false, {first + "2008-12-05|true", QString::fromUtf8("2|Grüße|1999-01-24|false"), "3|||"},
         TReaderEnums::xtDataPacket2},
        {"packet.xml", true, {first + "2008-12-05|true", QString::fromUtf8("2|Grüße|1999-01-24|false"), "3|||"},
         TReaderEnums::xtDataPacket2},
        {"access.xml", false,
         {first + "2008-12-05T00:00:00|true", QString::fromUtf8("2|Grüße|1999-01-24T00:00:00|false"), "3|||false"},
         TReaderEnums::xtAccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TSorrel3XML r;
        r.SetWriteOnFly(c.onFly);
        r.SetDocumentType(c.type);
        QStringList rows = Import(r, dir.filePath(c.file), map);
        // The check ends the test on a wrong count, because the second row is used by its index
        // next.
        ASSERT_EQ(rows.size(), 3);
        // The pictures: the second row's bitmap, in the Access document inside its OLE
        // wrapper, whose header goes (its trailer stays behind the bitmap).
        const QString picture = rows[1].section('|', 4);
        const QByteArray bytes = r.ConvertValue(picture, ftBlob).toByteArray();
        EXPECT_TRUE(bytes.startsWith(QByteArray("BM\x01\x02", 4))) << bytes.toHex().toStdString();
        // The packet's picture is exactly the 4 bytes of the bitmap; the Access one must have
        // another length, because of the trailer.
        EXPECT_EQ(bytes.size() == 4, c.type == TReaderEnums::xtDataPacket2);
        // Rows are cut in place, through the reference, so that the join below compares the plain
        // values only.
        for (QString& row : rows)
            row = row.section('|', 0, 3);
        EXPECT_EQ(rows.join('\n').toStdString(), c.want.join('\n').toStdString());
    }
}

TEST(XmlImport, EntitiesDecodeInOnePass)
{
    struct Case {
        QString in, want;
    };
    // "&amp;lt;" must stop at "&lt;"; a second pass would turn it into "<" and change the data.
    // Names match in any case, and references may be decimal or hexadecimal: &#66; is B and &#x41;
    // is A. Whatever cannot be decoded stays as written: a lone ampersand, an unknown name, and
    // D800, a surrogate that is no character by itself.
    const Case cases[] = {
        {"&amp;lt;", "&lt;"},
        {"&AMP;&Quot;&lt;&gt;&apos;", "&\"<>'"},
        {"a&#160;b&#x41;&#66;", "a bAB"},
        {"& alone &unknown; &#xD800; &", "& alone &unknown; &#xD800; &"},
        {"&amp;amp;", "&amp;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeXmlEntities(c.in), c.want) << c.in.toStdString();
}

} // namespace
} // namespace harlock
