// XML data packets and MS Access documents with their schema: golden files, names made
// valid and unique, pictures in the Access wrapper, and xmllint reading every file
// (well-formed; the Access documents valid against their schema, UTF-8 and UTF-16).
#include "ExportFixtures.h"
#include "TestViewSource.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4XML.h"
#include "foundation/charsets/Charsets.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;

namespace {

// Encodes a real picture in memory, so the Access conversion has something it can decode and the
// tests need no picture file.
QByteArray PngPicture()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The first record brings markup characters and a line break, the second letters outside ASCII and
// negative numbers, the third nothing but an ID. Some field names need repair ("1 a<b", "Order
// Date"). The golden files hold this data, so a change here means writing them anew. Each record
// starts with an empty value ahead of the nine field values.
std::unique_ptr<TdxMemData> MakeXmlData()
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 30);
    ds->AddField(QStringLiteral("1 a<b"), ftString, 10);
    ds->AddField(QStringLiteral("Order Date"), ftDateTime);
    ds->AddField(QStringLiteral("Order-Date"), ftDate);
    ds->AddField(QStringLiteral("BIG"), ftLargeint);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    ds->AddField(QStringLiteral("FLAG"), ftBoolean);
    ds->AddField(QStringLiteral("PIC"), ftBlob);
    ds->Open();
    // 9007199254740993 is 2^53 + 1, which a double can't hold; a writer that went through floating
    // point would end in 992.
    ds->AppendRecord({QVariant(), 1, QStringLiteral("a <b> & \"c\"\r\nd"), QStringLiteral("x y"),
                      Stamp(2008, 1, 31, 10, 0), Stamp(2008, 12, 5), qlonglong(9007199254740993LL), 1234.5, true,
                      PngPicture()});
    // XML 1.0 doesn't allow the character 0x01, and the four picture bytes begin like a bitmap but
    // are no complete image. The documents must still pass xmllint.
    ds->AppendRecord({QVariant(), 2, QStringLiteral("Grüße"), QStringLiteral("\x01"), Stamp(1999, 5, 12, 23, 59),
                      Stamp(1999, 1, 24), qlonglong(-5), -0.25, false, QByteArray("BM\x01\x02", 4)});
    ds->AppendRecord({QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant()});
    ds->First();
    return ds;
}

struct TXmlRun {
    const char* File; // also the golden file when Golden
    THalvaneXMLType Type;
    THalvaneEncoding Encoding;
    bool Schema;
    bool Golden;
};

// A file that can't be opened reads as empty, so a missing golden file shows up as a difference
// from the exported bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares byte for byte, line ends included. With HARLOCK_UPDATE_GOLDEN set to 1 it writes the
// golden file and returns without comparing. A failed ASSERT_TRUE leaves only this function; the
// calling test goes on.
void CompareGolden(const QString& path, const QString& name)
{
    const QString folder = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden");
    const QByteArray bytes = ReadAll(path);
    const QString golden = folder + QLatin1Char('/') + name;
    if (qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return;
    }
    EXPECT_EQ(bytes, ReadAll(golden)) << qPrintable(name);
}

// Returns xmllint's error output. A program that fails to start or runs longer than 60 seconds
// gives the exit code -1, which fails the callers' check for 0.
QString Xmllint(const QStringList& arguments, int& exitCode)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), arguments);
    if (!lint.waitForFinished(60000)) {
        exitCode = -1;
        return QStringLiteral("xmllint did not finish");
    }
    exitCode = lint.exitCode();
    return QString::fromUtf8(lint.readAllStandardError());
}

} // namespace

// Exports the same data in each form, then hands the collected files to xmllint in two runs, one
// for well-formedness and one against a schema. The golden comparison comes first, so it also
// counts where xmllint is missing.
TEST(ExportXml, DocumentsAreGoldenWellFormedAndValid)
{
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The UTF-16 runs keep the base names in a folder of their own, so their schema is still
    // called access.xsd. "access 1" brings a blank into the schema's name.
    const TXmlRun runs[] = {
        {"packet.xml", THalvaneXMLEnums::xtDatapacket2, enUTF8, false, true},
        {"access.xml", THalvaneXMLEnums::xtAccess, enUTF8, true, true},
        {"utf16/packet.xml", THalvaneXMLEnums::xtDatapacket2, enUTF16, false, false},
        {"utf16/access.xml", THalvaneXMLEnums::xtAccess, enUTF16, true, false},
        {"other/access 1.xml", THalvaneXMLEnums::xtAccess, enUTF8, true, false},
    };
    QStringList wellFormed;
    QStringList valid;
    QString utf16Schema;
    for (const TXmlRun& run : runs) {
        SCOPED_TRACE(run.File);
        auto ds = MakeXmlData();
        THalvane4XML c;
        c.SetDataSet(ds.get());
        c.SetEncoding(run.Encoding);
        c.Options().DocumentType = run.Type;
        c.Options().ExportXSDSchema = run.Schema;
        c.Options().XMLMSAccessConvertImages = true;
        c.SetFileName(dir.filePath(QLatin1String(run.File)));
        c.Execute();
        const QFileInfo written(c.LastFileName());
        const QString xsd = written.path() + QLatin1Char('/') + written.completeBaseName() + QStringLiteral(".xsd");
        if (run.Golden) {
            CompareGolden(c.LastFileName(), QLatin1String(run.File));
            if (run.Schema)
                CompareGolden(xsd, QFileInfo(xsd).fileName());
        }
        if (run.Encoding == enUTF16) {
            const QByteArray bytes = ReadAll(c.LastFileName());
            EXPECT_TRUE(bytes.startsWith("\xFF\xFE<\0?\0x\0m\0l\0"));
            EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                           (bytes.size() - 2) / 2)
                            .contains(QStringLiteral("encoding=\"UTF-16\"")));
        }
        wellFormed << c.LastFileName();
        if (run.Schema) {
            ASSERT_TRUE(QFile::exists(xsd)) << qPrintable(xsd);
            wellFormed << xsd;
            // The schema location is a URI, so the blank must be escaped: "access 1" is expected
            // as "access%201.xsd".
            const QString location = written.completeBaseName().replace(QLatin1Char(' '), QStringLiteral("%20"));
            const QByteArray bytes = ReadAll(c.LastFileName());
            const QString document =
                run.Encoding == enUTF16
                    ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                    : QString::fromUtf8(bytes);
            EXPECT_TRUE(document.contains(QStringLiteral("xsi:noNamespaceSchemaLocation=\"") + location +
                                          QStringLiteral(".xsd\"")));
            // One schema validates the documents of the table "access".
            if (c.GetXmlTableName() == QLatin1String("access"))
                valid << c.LastFileName();
            if (run.Encoding == enUTF16)
                utf16Schema = xsd;
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint is not installed (libxml2-utils): golden files only";
    int code = 0;
    QString errors = Xmllint(QStringList{QStringLiteral("--noout")} + wellFormed, code);
    EXPECT_EQ(code, 0) << qPrintable(errors);
    // The UTF-16 schema validates both Access documents.
    errors = Xmllint(QStringList{QStringLiteral("--noout"), QStringLiteral("--schema"), utf16Schema} + valid, code);
    EXPECT_EQ(code, 0) << qPrintable(errors);
}

TEST(ExportXml, NamesBecomeValidAndUnique)
{
    struct TName {
        const char* Name;
        const char* Valid;
        bool Changed;
    };
    // A run of characters that can't stay becomes one underscore and merges with an underscore
    // beside it: "a<>b" gives "a_b" and "_<x" gives "_x". A leading digit gets an underscore in
    // front. The two letters outside ASCII in "Grüße" shrink to one underscore.
    const TName names[] = {
        {"Order Date", "Order_Date", true}, {"Order-Date", "Order-Date", false}, {"a<>b", "a_b", true},
        {"_<x", "_x", true},                {"x<_", "x_", true},                  {"<<", "_", true},
        {"1 a<b", "_1_a_b", true},          {"a:b", "a_b", true},                 {"Grüße", "Gr_e", true},
    };
    for (const TName& n : names) {
        bool changed = false;
        EXPECT_EQ(THalvane4XML::SanitizeXmlName(QString::fromUtf8(n.Name), changed), QString::fromUtf8(n.Valid))
            << n.Name;
        EXPECT_EQ(changed, n.Changed) << n.Name;
    }

    struct TColumns {
        QStringList Names;
        QStringList Expected;
    };
    // Repaired names that clash are told apart by a number on the earlier one: the first "Order
    // Date" becomes Order_Date1, the last keeps Order_Date. Blank names fall back to FIELD_ and
    // the column's position, counted from 1. Names that needed no repair stay as given even when
    // equal, as with A and A.
    const TColumns lists[] = {
        {{"Order Date", "Order-Date"}, {"Order_Date", "Order-Date"}},
        {{"Order Date", "Order-Date", "Order Date"}, {"Order_Date1", "Order-Date", "Order_Date"}},
        {{" ", " "}, {"FIELD_1", "FIELD_2"}},
        {{"A", "A"}, {"A", "A"}},
    };
    for (const TColumns& l : lists) {
        TTestViewSource view;
        view.Captions = l.Names;
        view.Rows = {QStringList(l.Names.size(), QStringLiteral("1"))};
        THalvane4XML c;
        c.SetExportSource(esListView);
        c.SetListView(&view);
        ExportBytes(c);
        ASSERT_EQ(c.Columns().Count(), l.Names.size());
        // The repair goes into FieldNames; the column itself keeps its original name.
        EXPECT_EQ(c.Columns().Items(0).Name, l.Names[0]);
        EXPECT_EQ(c.FieldNames(), l.Expected) << qPrintable(l.Names.join('|'));
    }
}

// MakeAccessOleObject must hand the picture back unchanged unless the document is of the Access
// type and conversion is on.
TEST(ExportXml, PicturesInAccessDocuments)
{
    UseFixedFormatDefaults();
    const QByteArray png = PngPicture();
    struct TCase {
        const char* Name;
        THalvaneXMLType Type;
        bool Convert;
        bool Wrapped;
    };
    const TCase cases[] = {
        {"packet: raw bytes", THalvaneXMLEnums::xtDatapacket2, true, false},
        {"access, no conversion: raw bytes", THalvaneXMLEnums::xtAccess, false, false},
        {"access, conversion: a wrapped bitmap", THalvaneXMLEnums::xtAccess, true, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        THalvane4XML c;
        c.Options().DocumentType = t.Type;
        c.Options().XMLMSAccessConvertImages = t.Convert;
        const QByteArray out = c.MakeAccessOleObject(png);
        if (!t.Wrapped) {
            EXPECT_EQ(out, png);
            continue;
        }
        // The wrapper puts 82 bytes before the bitmap and 38 after it. The four bytes at 78 hold
        // the bitmap's size plus 26: a bitmap of 70 bytes would give 96 there and 190 bytes in
        // total.
        ASSERT_GT(out.size(), 82 + 14);
        EXPECT_EQ(out.left(16).toHex(), QByteArray("151c3300020000001100" "0e0014002500"));
        EXPECT_EQ(out.mid(20, 12), QByteArray("Bitmap Image"));
        EXPECT_EQ(out.mid(37, 13), QByteArray("Paint.Picture"));
        EXPECT_EQ(out.mid(63, 6), QByteArray("PBrush"));
        const QByteArray bitmap = out.mid(82, out.size() - 82 - 38);
        EXPECT_TRUE(bitmap.startsWith("BM"));
        // The lowest byte comes first. Without the casts, where char is signed, a byte of 0x80 or
        // more would widen to a negative number and spoil the upper bits.
        const uint32_t size = uint8_t(out[78]) | uint8_t(out[79]) << 8 | uint8_t(out[80]) << 16 | uint8_t(out[81]) << 24;
        EXPECT_EQ(size, uint32_t(bitmap.size() + 26));
        EXPECT_EQ(out.right(14).toHex(), QByteArray("0000010500000000000000ad05fe"));
        EXPECT_FALSE(QImage::fromData(bitmap, "BMP").isNull());
    }
}

// The declaration must follow the encoding of the bytes, not the text of the Encoding option. For
// UTF-8 an empty option leaves the encoding out, while "windows-1251" still yields UTF-8. The
// ANSI, OEM and Mac names depend on the system code page: 1252 gives windows-1252, IBM850 and
// macintosh.
TEST(ExportXml, DeclarationNamesTheBytesWritten)
{
    UseFixedFormatDefaults();
    // The code page outlives this test, so it is put back after the loop. Keep to EXPECT checks in
    // between: a failing ASSERT would return before that.
    const int savedCodePage = GetSystemCodePage();
    SetSystemCodePage(1252);
    struct TCase {
        const char* Option;
        THalvaneEncoding Encoding;
        const char* Declaration;
        int CodePage = 1252;
    };
    const TCase cases[] = {
        {"", enUTF8, "<?xml version=\"1.0\" standalone=\"yes\"?>"},
        {"windows-1251", enUTF8, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"},
        {"UTF-8", enANSI, "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>"},
        {"", enOEM, "<?xml version=\"1.0\" encoding=\"IBM850\" standalone=\"yes\"?>"},
        {"", enMac, "<?xml version=\"1.0\" encoding=\"macintosh\" standalone=\"yes\"?>"},
        {"", enMac, "<?xml version=\"1.0\" encoding=\"MACCENTRALEUROPE\" standalone=\"yes\"?>",
         1250},
    };
    for (const TCase& t : cases) {
        SetSystemCodePage(t.CodePage);
        auto ds = MakeNumbered(1);
        THalvane4XML c;
        c.SetDataSet(ds.get());
        c.SetEncoding(t.Encoding);
        c.Options().Encoding = QString::fromLatin1(t.Option);
        EXPECT_EQ(Lines(ExportBytes(c)).value(0), QString::fromLatin1(t.Declaration)) << t.Option;
    }
    SetSystemCodePage(savedCodePage);

    // UTF-32 starts with its byte-order mark and says so.
    auto ds = MakeNumbered(1);
    THalvane4XML c;
    c.SetDataSet(ds.get());
    c.SetEncoding(enUTF32);
    const QByteArray bytes = ExportBytes(c);
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. Four bytes are the mark and four the first character.
    ASSERT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE\0\0<\0\0\0", 8)));
    const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(bytes.constData() + 4),
                                           (bytes.size() - 4) / 4);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-32\" standalone=\"yes\"?>")))
        << qPrintable(text.left(80));
}

// Aborts from the record callback with records still to come and expects the closing tags all the
// same. The count of 1 catches an exporter that closes the document both on the abort and at its
// normal end.
TEST(ExportXml, StoppedRunClosesTheDocument)
{
    UseFixedFormatDefaults();
    const THalvaneXMLType types[] = {THalvaneXMLEnums::xtDatapacket2, THalvaneXMLEnums::xtAccess};
    for (THalvaneXMLType type : types) {
        auto ds = MakeNumbered(5);
        THalvane4XML c;
        c.SetDataSet(ds.get());
        c.Options().DocumentType = type;
        c.OnExportedRecord = [](THalvane4* sender, int n) {
            if (n == 1)
                sender->Abort();
        };
        const QString text = QString::fromUtf8(ExportBytes(c));
        const QString end = type == THalvaneXMLEnums::xtAccess ? QStringLiteral("</dataroot>\r\n")
                                                               : QStringLiteral("</ROWDATA>\r\n</DATAPACKET>\r\n");
        EXPECT_TRUE(text.endsWith(end)) << qPrintable(text);
        EXPECT_EQ(text.count(end), 1);
    }
}
