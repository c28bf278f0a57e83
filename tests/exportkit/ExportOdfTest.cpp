// The ODS and ODT exports: the package's entries and manifest, the parts of two small
// documents byte for byte under a fixed clock, the cell values and styles of the
// spreadsheet, the edge styles of the text table, the mended faults, and xmllint over
// every part.
#include "ExportFixtures.h"
#include "PackageTestReader.h"

#include "exportkit/Halvane4BaseODFClass.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4ODS.h"
#include "tests/support/PrivateTemp.h"
#include "exportkit/Halvane4ODT.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::packagetest;

namespace {

const QString kContent = QStringLiteral("content.xml");
const QString kStyles = QStringLiteral("styles.xml");
// An empty file the package keeps for its readers; not an XML document.
const QString kPlaceholder = QStringLiteral("Configurations2/accelerator/current.xml");

QDateTime FixedClock()
{
    // A constant time makes the packages repeatable, which the byte comparison with the golden
    // files needs. All six numbers differ, so swapped parts of a date would show in meta.xml.
    return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
}

std::unique_ptr<TdxMemData> MakeTyped(int rows = 2)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 40);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    ds->Open();
    // Row 2 carries the characters XML must escape. The amounts are 1.5 and 3 for the usual two
    // rows, so there is one value with a fraction and one without.
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({QVariant(), i, i == 2 ? QStringLiteral("a & <b>") : QStringLiteral("row%1").arg(i),
                          i * 1.5});
    ds->First();
    return ds;
}

std::unique_ptr<TdxMemData> MakeColumns(int columns, int rows)
{
    auto ds = std::make_unique<TdxMemData>();
    // A cell's text tells its place: "r2c1" is row 2, column 1. With rows at 0 the loop below adds
    // nothing, and the result is an open but empty set.
    for (int c = 0; c < columns; ++c)
        ds->AddField(QStringLiteral("C%1").arg(c + 1), ftString, 10);
    ds->Open();
    for (int r = 1; r <= rows; ++r) {
        QVariantList values{QVariant()};
        for (int c = 0; c < columns; ++c)
            values << QStringLiteral("r%1c%2").arg(r).arg(c + 1);
        ds->AppendRecord(values);
    }
    ds->First();
    return ds;
}

// The value of attribute in every start tag of element, in document order.
QStringList AttributeValues(const QString& xml, const QString& element, const QString& attribute)
{
    QStringList values;
    // A blank must follow the element name, so "style:style" does not match "style:styles"; a tag
    // without attributes is not found either. The match ends at the first ">", which works as long
    // as ">" is escaped inside attribute values.
    const QRegularExpression tag(QStringLiteral("<%1 ([^>]*)>").arg(QRegularExpression::escape(element)));
    // The attribute must begin the list or follow a blank, so a name is not found as the tail of a
    // longer one.
    const QRegularExpression attr(QStringLiteral("(?:^| )%1=\"([^\"]*)\"").arg(QRegularExpression::escape(attribute)));
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const QString attributes = it.next().captured(1);
        const auto m = attr.match(attributes);
        // Tags without the attribute are left out, so a position in the result is not the position
        // of the tag.
        if (m.hasMatch())
            values << m.captured(1);
    }
    return values;
}

// The styles a part defines, in order.
QStringList DefinedStyles(const QString& xml)
{
    // The list covers style:style elements. Number and date styles such as "N1" are other elements
    // and do not appear in it.
    return AttributeValues(xml, QStringLiteral("style:style"), QStringLiteral("style:name"));
}

// The base styles of the data cells of a spreadsheet (their value type comes first),
// without the data style a typed cell adds.
QStringList DataCellStyles(const QString& content)
{
    QStringList styles;
    // The order of the attributes selects the cells: header, footer and caption cells write their
    // style name before the value type and so do not match. A change of that order in the writer
    // would empty this list without any error here.
    const QRegularExpression cell(QStringLiteral("<table:table-cell office:value-type=\"[^\"]*\" [^>]*"
                                                 "table:style-name=\"([^\"]*)\" >"));
    for (auto it = cell.globalMatch(content); it.hasNext();)
        styles << it.next().captured(1).section(QLatin1Char('-'), 0, 0);
    return styles;
}

// Gives each test a folder of its own that also serves as TMPDIR, so leftovers of a run can be
// counted. Packages made through RunRead are remembered and go through xmllint together when the
// test ends, which checks them even in tests that look at other things.
class OdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixedFormatDefaults();
        ASSERT_TRUE(FDir.isValid());
        // Package folders of this test only: other tests may run at the same time.
        FSavedTmp = qgetenv("TMPDIR");
        // The folder has to exist before TMPDIR names it, or the exporters would find no place for
        // their package folder.
        QDir().mkpath(TmpDir());
        qputenv("TMPDIR", QFile::encodeName(TmpDir()));
    }
    void TearDown() override
    {
        // An unset TMPDIR and an empty one both read as empty here, and both end up unset. The
        // variable belongs to the whole process, so it is put back before the early return below
        // can leave this method.
        if (FSavedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", FSavedTmp);
        if (FPackages.isEmpty() || !XmlLintPresent())
            return;
        // The placeholder is passed as an exception because it has no content and would not parse.
        // The packages still exist at this point, since FDir is removed later, when the fixture
        // object is destroyed.
        EXPECT_EQ(LintPackages(FPackages, FDir.filePath(QStringLiteral("lint")), {kPlaceholder}).toStdString(), "");
    }
    QString TmpDir() const { return FDir.filePath(QStringLiteral("tmp")); }
    QStringList TmpEntries() const { return test::TemporaryEntries(TmpDir()); }
    template <typename C>
    TEntries RunRead(C& c, const QString& name)
    {
        // Callers hand over the exporter under its concrete type. The file name and the clock must
        // be set before Execute. Within one test the names must differ, or a later run would
        // replace a package still waiting for xmllint.
        const QString file = FDir.filePath(name);
        c.SetFileName(file);
        c.Package().Clock = FixedClock;
        c.Execute();
        // Reached when Execute returned normally, so a run that threw leaves no entry for xmllint
        // to stumble over.
        FPackages << file;
        return ReadZip(file);
    }
    void CheckGolden(const TEntries& entries, const QString& folderName)
    {
        // Four parts are compared after unpacking, not the zip as a whole, so compression and
        // entry headers do not matter here. The entries left out of the list are checked in the
        // test of the package's entries.
        const QString folder = QStringLiteral(HARLOCK_TEST_DATA_DIR "/exportkit/golden/") + folderName;
        const bool update = qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1;
        for (const QString& name : {QStringLiteral("meta.xml"), QStringLiteral("META-INF/manifest.xml"), kStyles,
                                    kContent}) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray data = Entry(entries, name);
            const QString path = folder + QLatin1Char('/') + name;
            if (update) {
                // One of the names has a folder in it, META-INF, so the path is made before the
                // file is opened.
                QDir().mkpath(QFileInfo(path).path());
                QFile out(path);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(data);
                continue;
            }
            QFile expected(path);
            ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
            EXPECT_EQ(data.toStdString(), expected.readAll().toStdString());
        }
    }
    // Holds the exported files as well as the temporary folder below it, and is removed with the
    // fixture.
    QTemporaryDir FDir;
    QStringList FPackages;
    // The TMPDIR found by SetUp, kept as raw bytes so that it goes back unchanged.
    QByteArray FSavedTmp;
};

} // namespace

TEST_F(OdfTest, PackageEntriesAndManifest)
{
    auto ds = MakeTyped();
    THalvane4ODS ods;
    ods.SetDataSet(ds.get());
    const TEntries sheet = RunRead(ods, QStringLiteral("p.ods"));
    // Both exporters read the same set, so it is put back on its first record before the second
    // run.
    ds->First();
    THalvane4ODT odt;
    odt.SetDataSet(ds.get());
    const TEntries text = RunRead(odt, QStringLiteral("p.odt"));
    // The lists are compared in order, as ODF wants the mimetype to be the first entry of the
    // package.
    const QStringList expected{"mimetype",   "Configurations2/accelerator/current.xml",
                               "META-INF/manifest.xml", "Thumbnails/thumbnail.png", "content.xml", "meta.xml",
                               "styles.xml"};
    EXPECT_EQ(EntryNames(sheet), expected);
    EXPECT_EQ(EntryNames(text), expected);
    EXPECT_EQ(Entry(sheet, "mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    EXPECT_EQ(Entry(text, "mimetype"), "application/vnd.oasis.opendocument.text");
    EXPECT_EQ(Entry(sheet, "Configurations2/accelerator/current.xml"), QByteArray());
    EXPECT_EQ(Entry(sheet, "Thumbnails/thumbnail.png"), QByteArray());
    // The manifest names the parts written, the root first; not itself, the mimetype or the thumbnail.
    for (const auto* entries : {&sheet, &text}) {
        const QString manifest = QString::fromUtf8(Entry(*entries, "META-INF/manifest.xml"));
        QStringList listed = AttributeValues(manifest, "manifest:file-entry", "manifest:full-path");
        ASSERT_FALSE(listed.isEmpty());
        // The root entry is taken off before the comparison, as no zip entry corresponds to it. Of
        // the seven entries three are not listed, which leaves four: the placeholder, content.xml,
        // meta.xml and styles.xml. Both lists are sorted, so the order inside the manifest is left
        // open.
        EXPECT_EQ(listed.takeFirst(), "/");
        QStringList zipped = EntryNames(*entries);
        for (const char* unlisted : {"mimetype", "META-INF/manifest.xml", "Thumbnails/thumbnail.png"})
            zipped.removeAll(QLatin1String(unlisted));
        listed.sort();
        zipped.sort();
        EXPECT_EQ(listed, zipped);
        EXPECT_EQ(AttributeValues(manifest, "manifest:file-entry", "manifest:media-type").value(0),
                  entries == &sheet ? "application/vnd.oasis.opendocument.spreadsheet"
                                    : "application/vnd.oasis.opendocument.text");
    }
    // The mimetype is stored as it is, with no extra field, as ODF readers require.
    QProcess python;
    // The length of the extra field is read twice: from the central directory through zipfile, and
    // from bytes 28 and 29 of the file, where the first local header keeps it. The two may differ,
    // and a reader that looks at fixed offsets sees the second. Compression type 0 means stored.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "for p in sys.argv[1:]:\n"
                                 "    i = zipfile.ZipFile(p).infolist()[0]\n"
                                 "    f = open(p, 'rb').read(30)\n"
                                 "    print(i.filename, i.compress_type, len(i.extra), int.from_bytes(f[28:30], 'little'))\n"),
                  FDir.filePath("p.ods"), FDir.filePath("p.odt")});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), "mimetype 0 0 0\nmimetype 0 0 0\n")
        << python.readAllStandardError().toStdString();
    EXPECT_EQ(TmpEntries(), QStringList()) << "no package folder is left";
}

TEST_F(OdfTest, GoldenSpreadsheet)
{
    auto ds = MakeTyped();
    THalvane4ODS c;
    c.SetDataSet(ds.get());
    c.SetHeader({QStringLiteral("Header line")});
    // The two blanks here and the "&" and quotes in the sheet name put folded blanks and attribute
    // escaping into the golden file, next to the plain texts.
    c.SetFooter({QStringLiteral("Footer  line")});
    c.SetSheetName(QStringLiteral("Kinds & \"more\""));
    c.ODSOptions().CaptionRowStyle.Font.Bold = true;
    c.ODSOptions().CaptionRowStyle.Alignment = TODFEnums::taODFCenter;
    c.ODSOptions().DataStyle.Border.BorderStyle = TODFEnums::bsODFSolid;
    CheckGolden(RunRead(c, QStringLiteral("golden.ods")), QStringLiteral("ods-small"));
}

TEST_F(OdfTest, GoldenText)
{
    auto ds = MakeTyped();
    THalvane4ODT c;
    c.SetDataSet(ds.get());
    c.SetHeader({QStringLiteral("Header line")});
    // A leading blank tests another case than the spreadsheet's double one, and the table name
    // brings "<" and ">" into an attribute.
    c.SetFooter({QStringLiteral(" Footer line")});
    c.SetTableName(QStringLiteral("T<1>"));
    c.ODTOptions().CaptionRowStyle.Font.Italic = true;
    c.ODTOptions().HeaderStyle.AllowHighlight = true;
    c.ODTOptions().HeaderStyle.HighlightColor = 0x00FFFF;
    CheckGolden(RunRead(c, QStringLiteral("golden.odt")), QStringLiteral("odt-small"));
}

TEST_F(OdfTest, MetaAndDefaults)
{
    auto ds = MakeTyped(1);
    THalvane4ODS ods;
    ods.SetDataSet(ds.get());
    const QString meta = QString::fromUtf8(Entry(RunRead(ods, QStringLiteral("m.ods")), "meta.xml"));
    EXPECT_TRUE(meta.contains("<meta:creation-date>2024-05-06T07:08:09</meta:creation-date>")) << meta.toStdString();
    EXPECT_TRUE(meta.contains("<dc:date>2024-05-06T07:08:09</dc:date>"));
    // Two checks on purpose: the first ties the default to the message table, the second fixes the
    // text itself, so a changed message is noticed too.
    EXPECT_EQ(ods.SheetName(), LoadMessage(sHVM_DefaultSheetName));
    EXPECT_EQ(ods.SheetName(), "Sheet1");
    THalvane4ODT odt;
    EXPECT_EQ(odt.TableName(), "Table1");
}

TEST_F(OdfTest, RefusedRuns)
{
    // Setup gets the exporter through its base class and casts it down without a check, so Text
    // must agree with the type that the lambda casts to.
    struct TCase {
        const char* Name;
        std::function<void(THalvane4&)> Setup;
        bool Text;
        const char* Message;
    };
    const TCase cases[] = {
        {"spreadsheet without a file name", [](THalvane4& c) { static_cast<THalvane4ODS&>(c).SetFileName({}); },
         false, "File name is not defined"},
        {"text without a file name", [](THalvane4& c) { static_cast<THalvane4ODT&>(c).SetFileName({}); }, true,
         "File name is not defined"},
        {"spreadsheet without a sheet name", [](THalvane4& c) { static_cast<THalvane4ODS&>(c).SetSheetName({}); },
         false, "Sheet name is not defined"},
        {"text without a table name", [](THalvane4& c) { static_cast<THalvane4ODT&>(c).SetTableName({}); }, true,
         "Table name is not defined"},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = MakeTyped();
        std::unique_ptr<THalvane4AdvancedText> c;
        if (t.Text)
            c = std::make_unique<THalvane4ODT>();
        else
            c = std::make_unique<THalvane4ODS>();
        c->SetDataSet(ds.get());
        // The exporter starts complete, and Setup then takes one setting away. The message
        // therefore belongs to that setting and not to something else left unset.
        c->SetFileName(FDir.filePath("refused"));
        t.Setup(*c);
        try {
            c->Execute();
            // Reached when Execute refuses nothing. The failure is recorded without a throw, so
            // the checks on leftovers below still run.
            ADD_FAILURE() << "no error";
        } catch (const EHalvaneError& e) {
            EXPECT_EQ(e.Message(), QLatin1String(t.Message));
        }
        EXPECT_EQ(TmpEntries(), QStringList()) << "nothing was made";
        EXPECT_FALSE(QFileInfo::exists(FDir.filePath("refused")));
    }
}

namespace {

// Fail inside the second data row, at its second cell.
template <typename Base>
class TFailingCell : public Base {
protected:
    QString GetCellText(const THalvaneCol& col) override
    {
        // Both counters start at 0, so this is cell 2 of row 2: by then row 1 and the first cell
        // of row 2 have gone through the base class, and the document is half written. "this->" is
        // needed because the base depends on the template parameter.
        if (this->RecordCounter() == 1 && col.ColumnIndex == 1)
            throw EHalvaneError(QStringLiteral("cell failed"));
        return Base::GetCellText(col);
    }
};

} // namespace

TEST_F(OdfTest, FailureInsideARowSavesNoDocument)
{
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "odt" : "ods");
        // Three rows and a footer leave work to do after the failing cell, so finishing the
        // document in spite of the error would have something to write.
        auto ds = MakeTyped(3);
        std::unique_ptr<THalvane4AdvancedText> c;
        if (text)
            c = std::make_unique<TFailingCell<THalvane4ODT>>();
        else
            c = std::make_unique<TFailingCell<THalvane4ODS>>();
        c->SetDataSet(ds.get());
        c->SetFooter({"after"});
        const QString file = FDir.filePath(text ? "cell.odt" : "cell.ods");
        c->SetFileName(file);
        EXPECT_THROW(c->Execute(), EHalvaneError);
        // Neither the target file nor the package folder may remain: the exception must pass
        // through Execute and still let the cleaning up happen.
        EXPECT_TRUE(NothingSaved(file));
        EXPECT_EQ(TmpEntries(), QStringList());
    }
}

TEST_F(OdfTest, AbortAfterBeginAndFailureInARow)
{
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "odt" : "ods");
        auto ds = MakeTyped(3);
        std::unique_ptr<THalvane4AdvancedText> c;
        if (text)
            c = std::make_unique<THalvane4ODT>();
        else
            c = std::make_unique<THalvane4ODS>();
        c->SetDataSet(ds.get());
        c->SetFileName(FDir.filePath(text ? "abort.odt" : "abort.ods"));
        // An abort is no error: Execute returns normally, in contrast to the thrown error below,
        // and still saves nothing.
        c->OnBeginExport = [](THalvane4* sender) { sender->Abort(); };
        c->Execute();
        EXPECT_EQ(TmpEntries(), QStringList()) << "an abort in OnBeginExport leaves no folder";
        EXPECT_TRUE(NothingSaved(c->FileName()));

        // A failure while row 2 is read: an earlier document stays as it was.
        ds->First();
        // The exporter that was aborted is used again, so the abort must not carry over into the
        // next Execute. The handler has to go, or it would stop this run before the failing row.
        c->OnBeginExport = nullptr;
        c->OnGetExportText = [](THalvane4* sender, int, QString&) {
            if (sender->RecordCounter() == 1)
                throw EHalvaneError(QStringLiteral("row failed"));
        };
        const QString file = FDir.filePath(text ? "failed.odt" : "failed.ods");
        // The earlier file is written and closed before the run, so its bytes are complete on
        // disk. If the exporter opened the target before it was done, "earlier" would be lost when
        // row 2 fails.
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        c->SetFileName(file);
        EXPECT_THROW(c->Execute(), EHalvaneError);
        EXPECT_TRUE(NothingSaved(file, "earlier"));
        EXPECT_EQ(TmpEntries(), QStringList());
    }
}

TEST(OdfText, EscapingAndUnits)
{
    // Escaped is the form for an attribute value, Paragraph the form for the content of a text:p
    // element. They differ where the text has blanks, tabs or line breaks.
    struct TCase {
        QString Text, Escaped, Paragraph;
    };
    // In an attribute a raw tab or line break would be read back as a blank, so they are written
    // as references. In a paragraph they become elements, and "\r\n" counts as one break. A single
    // blank between letters stays; a run of two, or one at either end, becomes text:s with its
    // count. The character 1 is dropped, as XML 1.0 cannot hold it.
    const TCase cases[] = {
        {"a & b", "a &amp; b", "a &amp; b"},
        {"<x>", "&lt;x&gt;", "&lt;x&gt;"},
        {"", "", ""},
        {"a  b", "a  b", "a<text:s text:c=\"2\"/>b"},
        {" lead", " lead", "<text:s text:c=\"1\"/>lead"},
        {"tail ", "tail ", "tail<text:s text:c=\"1\"/>"},
        {"x\ty \"q\"", "x&#9;y &quot;q&quot;", "x<text:tab/>y &quot;q&quot;"},
        {"l1\r\nl2\nl3", "l1&#13;&#10;l2&#10;l3", "l1<text:line-break/>l2<text:line-break/>l3"},
        {QStringLiteral("c\x01tl"), "ctl", "ctl"},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Text.toStdString());
        // EscapeODFText changes its argument and also returns the result, so it gets a copy and
        // both are checked. ODFParagraphText is given the original text because it escapes by
        // itself: fed the escaped form, it would turn "&amp;" into "&amp;amp;".
        QString text = t.Text;
        EXPECT_EQ(TBaseODFFile::EscapeODFText(text), t.Escaped);
        EXPECT_EQ(text, t.Escaped);
        EXPECT_EQ(TBaseODFFile::ODFParagraphText(t.Text), t.Paragraph);
    }
    // The values fit one point, 2.54 / 72 = 0.03528 cm, per unit, cut after three decimals and not
    // rounded: 3 units are 0.1058 and give 0.105. In the text document below a unit is half a
    // point, so 1 gives 0.017 and 10 gives 0.176.
    const std::pair<int, const char*> sheet[] = {{0, "0cm"}, {1, "0.035cm"}, {3, "0.105cm"}, {5, "0.176cm"},
                                                 {10, "0.352cm"}};
    for (const auto& [w, text] : sheet)
        EXPECT_EQ(THalvane4ODS::BorderWidthToODF(w), text) << w;
    const std::pair<int, const char*> document[] = {{0, "0cm"}, {1, "0.017cm"}, {2, "0.035cm"}, {10, "0.176cm"}};
    for (const auto& [w, text] : document)
        EXPECT_EQ(THalvane4ODT::BorderWidthToODF(w), text) << w;
    EXPECT_EQ(ColorToODF(0), "#000000");
    EXPECT_EQ(ColorToODF(0xFFFFFF), "#FFFFFF");
    // The low byte is red and comes first in the result: 0x0000FF becomes FF0000, and A0B0C0
    // becomes C0B0A0. Black and white alone would not show the order.
    EXPECT_EQ(ColorToODF(0x0000FF), "#FF0000");
    EXPECT_EQ(ColorToODF(0x00A0B0C0), "#C0B0A0");
    // Whole numbers and currency share the value type "float", a date with a time is still a
    // "date", and a boolean is written as a string.
    const std::pair<THalvaneColType, const char*> types[] = {
        {ectInteger, "float"}, {ectBigint, "float"}, {ectNumeric, "float"}, {ectCurrency, "float"},
        {ectDate, "date"},     {ectDateTime, "date"}, {ectTime, "time"},     {ectBoolean, "string"},
        {ectUnknown, "string"}};
    for (const auto& [type, text] : types)
        EXPECT_EQ(TBaseODFFile::ODFValueType(type), text) << int(type);
}

TEST(OdfText, DataStyles)
{
    struct TCase {
        THalvaneColType Type;
        QString Format;
        QString Body; // empty: no data style
    };
    // The markers are the number of decimals, the least number of integer digits and an optional
    // grouping attribute. The arg calls fill them from the lowest up, so each use below must give
    // all three in this order.
    const QString n = "<number:number number:decimal-places=\"%1\" number:min-integer-digits=\"%2\"%3/>";
    // Formats the function does not translate give no style at all rather than a near one:
    // optional digits, two sections, "c" and milliseconds. In a date "mm" is the month, but after
    // "hh" it is the minutes. "/" and ":" come out as the separators passed in, while "." stays as
    // it is.
    const TCase cases[] = {
        {ectFloat, "0.00", n.arg(2).arg(1).arg("")},
        {ectInteger, "#,##0", n.arg(0).arg(1).arg(" number:grouping=\"true\"")},
        {ectCurrency, "$#,###,##0.00 \"net\"",
         "<number:text>$</number:text>" + n.arg(2).arg(1).arg(" number:grouping=\"true\"") +
             "<number:text> net</number:text>"},
        {ectFloat, "", ""},
        {ectFloat, "0.##", ""},
        {ectFloat, "0.00;-0.00", ""},
        {ectDate, "dd.mm.yyyy",
         "<number:day number:style=\"long\"/><number:text>.</number:text><number:month number:style=\"long\"/>"
         "<number:text>.</number:text><number:year number:style=\"long\"/>"},
        {ectDate, "d/m/yy mmm",
         "<number:day/><number:text>-</number:text><number:month/><number:text>-</number:text><number:year/>"
         "<number:text> </number:text><number:month number:textual=\"true\"/>"},
        {ectTime, "hh:mm:ss AM/PM",
         "<number:hours number:style=\"long\"/><number:text>|</number:text><number:minutes number:style=\"long\"/>"
         "<number:text>|</number:text><number:seconds number:style=\"long\"/><number:text> </number:text>"
         "<number:am-pm/>"},
        {ectDateTime, "c", ""},
        {ectTime, "hh:nn:ss.zzz", ""},
        {ectString, "0.00", ""},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Format.toStdString());
        // The separators "-" and "|" differ from the "/" and ":" in the formats, so the result
        // shows that they were really replaced.
        const QString xml = ODFDataStyle("N1", t.Type, t.Format, QLatin1Char('-'), QLatin1Char('|'));
        // This has to come before the element is chosen: the date-time case has an empty body, and
        // the choice below would call it a number style.
        if (t.Body.isEmpty()) {
            EXPECT_EQ(xml, QString());
            continue;
        }
        const char* element = t.Type == ectTime ? "number:time-style"
                              : t.Type == ectDate ? "number:date-style"
                                                  : "number:number-style";
        EXPECT_EQ(xml.toStdString(),
                  QStringLiteral("<%1 style:name=\"N1\">%2</%1>").arg(element, t.Body).toStdString());
    }
}

TEST_F(OdfTest, SpreadsheetCells)
{
    // Setup may change the exporter, the data set or both. Present and Absent are searched for in
    // content.xml, and Check may be null when they say enough.
    struct TCase {
        const char* Name;
        std::function<void(THalvane4ODS&, std::unique_ptr<TdxMemData>&)> Setup;
        QStringList Present;
        QStringList Absent;
        std::function<void(const QString& content, const QString& styles)> Check;
    };
    auto strips = [](THalvane4ODS& c, int n, TODFStripStyleType kind) {
        // With n at 0 the kind is set and the list stays empty, which the case on missing strip
        // styles needs. The backgrounds 0x101010, 0x202020 and so on make the styles distinct.
        c.ODSOptions().StripStyle = kind;
        for (int i = 0; i < n; ++i)
            c.ODSOptions().StripStylesList.Add().BackgroundColor = TColor(0x101010 * (i + 1));
    };
    const TCase cases[] = {
        {"row strips: 1, 2, 1, 2, 1",
         [&](THalvane4ODS& c, std::unique_ptr<TdxMemData>& ds) {
             // With a single column the list of cell styles is also the list of row styles. Five
             // rows over two styles show the return to the first one twice.
             ds = MakeColumns(1, 5);
             strips(c, 2, TODFEnums::sstRow);
         },
         {},
         {},
         [](const QString& content, const QString&) {
             EXPECT_EQ(DataCellStyles(content),
                       (QStringList{"StripStyle1", "StripStyle2", "StripStyle1", "StripStyle2", "StripStyle1"}));
         }},
        {"column strips: 1, 2, 3, 1 in every row",
         [&](THalvane4ODS& c, std::unique_ptr<TdxMemData>& ds) {
             // The fourth column goes back to style 1, and row 2 begins with style 1 again. A
             // count running on over the rows would start row 2 with style 2, since its first cell
             // is the fifth and (5 - 1) mod 3 is 1.
             ds = MakeColumns(4, 2);
             strips(c, 3, TODFEnums::sstColumn);
         },
         {},
         {},
         [](const QString& content, const QString& styles) {
             const QStringList row{"StripStyle1", "StripStyle2", "StripStyle3", "StripStyle1"};
             EXPECT_EQ(DataCellStyles(content), row + row);
             EXPECT_TRUE(DefinedStyles(content).contains("StripStyle3"));
             EXPECT_TRUE(DefinedStyles(styles).contains("StripStyle3"));
         }},
        {"a strip kind without strip styles uses the data style",
         [&](THalvane4ODS& c, std::unique_ptr<TdxMemData>&) { strips(c, 0, TODFEnums::sstRow); },
         {},
         {"StripStyle"},
         [](const QString& content, const QString&) {
             // Two rows of three columns make six cells. The amounts may carry a data style, but
             // DataCellStyles cuts the name at the "-".
             EXPECT_EQ(DataCellStyles(content), QStringList(6, "DataStyle"));
         }},
        {"NULL in a float column is the shown text as a string",
         [](THalvane4ODS& c, std::unique_ptr<TdxMemData>& ds) {
             ds = std::make_unique<TdxMemData>();
             ds->AddField("AMOUNT", ftFloat);
             ds->Open();
             // The first empty QVariant is the leading value before the fields, the second is the
             // NULL in AMOUNT.
             ds->AppendRecord({QVariant(), QVariant()});
             ds->First();
             // "n/a" is no number, so the cell must drop the column's float type; otherwise
             // office:value would not be valid for it.
             c.Formats()->SetNULLString("n/a");
         },
         {"<table:table-cell office:value-type=\"string\" office:value=\"n/a\" table:style-name=\"DataStyle\" >"
          "<text:p>n/a</text:p></table:table-cell>"},
         {"office:value-type=\"float\""},
         nullptr},
        {"a float under \",\" as the decimal separator has a plain value",
         [](THalvane4ODS& c, std::unique_ptr<TdxMemData>& ds) {
             ds = std::make_unique<TdxMemData>();
             ds->AddField("AMOUNT", ftFloat);
             ds->Open();
             ds->AppendRecord({QVariant(), 1234.5});
             ds->First();
             // The separators affect the text shown, "1234,50", while office:value keeps the point
             // and the unrounded form, "1234.5". The thousand separator set next does not appear,
             // because the format asks for no grouping.
             c.Formats()->SetDecimalSeparator(QLatin1Char(','));
             c.Formats()->SetThousandSeparator(QLatin1Char('.'));
             c.Formats()->SetFloatFormat("0.00");
         },
         {"office:value-type=\"float\" office:value=\"1234.5\" table:style-name=\"DataStyle-N1\" ><text:p>1234,50</text:p>",
          "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
          "number:min-integer-digits=\"1\"/></number:number-style>"},
         {},
         nullptr},
        {"date, time and date-time cells carry ISO values",
         [](THalvane4ODS& c, std::unique_ptr<TdxMemData>& ds) {
             ds = std::make_unique<TdxMemData>();
             ds->AddField("BORN", ftDate);
             ds->AddField("AT", ftTime);
             ds->AddField("STAMP", ftTimeStamp);
             ds->Open();
             // One record covers three types: a date without a time, a time without a date,
             // written as the duration PT15H30M05S, and both joined by a "T". Each uses its own
             // attribute, so the shown text must not turn up in office:value.
             ds->AppendRecord({QVariant(), Stamp(2023, 12, 24), TimeOnly(15, 30, 5), Stamp(2023, 12, 24, 15, 30, 5)});
             ds->First();
         },
         {"<table:table-cell office:value-type=\"date\" office:date-value=\"2023-12-24\" table:style-name=\"DataStyle-N1\" >"
          "<text:p>24.12.2023</text:p>",
          "<table:table-cell office:value-type=\"time\" office:time-value=\"PT15H30M05S\" ",
          "<table:table-cell office:value-type=\"date\" office:date-value=\"2023-12-24T15:30:05\" "},
         {"office:value=\"24.12.2023\"", "&#160;"},
         nullptr},
        {"blanks stay blanks in values and become text:s where ODF would fold them; lines become paragraphs",
         [](THalvane4ODS& c, std::unique_ptr<TdxMemData>& ds) {
             ds = std::make_unique<TdxMemData>();
             ds->AddField("NAME", ftString, 10);
             ds->Open();
             // Four kinds of white space: a double blank, a leading one, a single one inside that
             // must stay untouched, and a line break with a tab. The values in the attributes keep
             // the blanks as they are; just the paragraphs use text:s.
             ds->AppendRecord({QVariant(), "a  b"});
             ds->AppendRecord({QVariant(), " lead"});
             ds->AppendRecord({QVariant(), "a b"});
             ds->AppendRecord({QVariant(), "l1\r\nl2\tx"});
             ds->First();
         },
         {"office:value=\"a  b\" table:style-name=\"DataStyle\" ><text:p>a<text:s text:c=\"2\"/>b</text:p>",
          "office:value=\" lead\" table:style-name=\"DataStyle\" ><text:p><text:s text:c=\"1\"/>lead</text:p>",
          "office:value=\"a b\" table:style-name=\"DataStyle\" ><text:p>a b</text:p>",
          // Line breaks and tabs: references in the value, a paragraph per line in the cell.
          "office:value=\"l1&#13;&#10;l2&#9;x\" table:style-name=\"DataStyle\" ><text:p>l1</text:p><text:p>l2<text:tab/>x</text:p>"},
         {"&#160;"},
         nullptr},
        {"header and footer rows; captions off",
         [](THalvane4ODS& c, std::unique_ptr<TdxMemData>&) {
             // The two header lines are two paragraphs of one cell, so they take one table row.
             // With the captions off that makes 1 + 2 + 1 = 4 rows in all.
             c.SetHeader({"h1", "h2"});
             c.SetFooter({"f1"});
             c.SetAllowCaptions(false);
         },
         {"<table:table-row table:style-name=\"DefaultRowStyle\" ><table:table-cell table:style-name=\"Header\" "
          "office:value-type=\"string\" ><text:p>h1</text:p><text:p>h2</text:p></table:table-cell>",
          "<table:table-cell table:style-name=\"Footer\" office:value-type=\"string\" ><text:p>f1</text:p>"},
         {"table:style-name=\"CaptionRow\""},
         [](const QString& content, const QString&) { EXPECT_EQ(content.count("<table:table-row "), 1 + 2 + 1); }},
        {"no header, no footer: only captions and rows",
         [](THalvane4ODS&, std::unique_ptr<TdxMemData>&) {},
         {"<table:table-cell table:style-name=\"CaptionRow\" office:value-type=\"string\" ><text:p>NAME</text:p>"},
         {"table:style-name=\"Header\"", "table:style-name=\"Footer\""},
         [](const QString& content, const QString&) { EXPECT_EQ(content.count("<table:table-row "), 1 + 2); }},
        {"two styles with one font have one face per part",
         [](THalvane4ODS& c, std::unique_ptr<TdxMemData>&) {
             // Two styles name the same font, one names a font that needs escaping, and the others
             // keep the default Arial. That makes three faces, each declared once in each part.
             c.ODSOptions().HeaderStyle.Font.Name = "DejaVu Sans";
             c.ODSOptions().FooterStyle.Font.Name = "DejaVu Sans";
             c.ODSOptions().DataStyle.Font.Name = "A&B";
         },
         {"<style:font-face style:name=\"A&amp;B\" svg:font-family=\"A&amp;B\" style:font-pitch=\"variable\" />"},
         {},
         [](const QString& content, const QString& styles) {
             for (const QString& part : {content, styles}) {
                 EXPECT_EQ(part.count("<style:font-face style:name=\"DejaVu Sans\""), 1);
                 EXPECT_EQ(part.count("<style:font-face style:name=\"Arial\""), 1);
                 EXPECT_EQ(part.count("<style:font-face "), 3);
             }
         }},
        {"a solid border of width 0",
         [](THalvane4ODS& c, std::unique_ptr<TdxMemData>&) {
             c.ODSOptions().DataStyle.Border.BorderStyle = TODFEnums::bsODFSolid;
             // Width 0 does not turn the border off: the style stays solid and is written with
             // "0cm". Just the border style decides whether a border is named.
             c.ODSOptions().DataStyle.Border.SetBorderWidth(0);
         },
         {"fo:border=\"0cm solid #000000\""},
         {},
         nullptr},
    };
    int n = 0;
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = MakeTyped();
        THalvane4ODS c;
        // Setup must run before SetDataSet, because it may replace ds: the set made above is then
        // destroyed, and the exporter would be left holding a pointer to it.
        t.Setup(c, ds);
        c.SetDataSet(ds.get());
        // The counter gives each case a file of its own, as all of them stay in the list for
        // xmllint.
        const TEntries entries = RunRead(c, QStringLiteral("s%1.ods").arg(n++));
        const QString content = QString::fromUtf8(Entry(entries, kContent));
        const QString styles = QString::fromUtf8(Entry(entries, kStyles));
        for (const QString& s : t.Present)
            EXPECT_TRUE(content.contains(s)) << s.toStdString() << "\n" << content.toStdString();
        for (const QString& s : t.Absent)
            EXPECT_FALSE(content.contains(s)) << s.toStdString();
        // Every style a cell names is defined in both parts.
        for (const QString& used : AttributeValues(content, "table:table-cell", "table:style-name")) {
            // A cell that names a style its part does not define is still well-formed XML, so
            // xmllint would not notice it. This check does, and it runs for all cases.
            EXPECT_TRUE(DefinedStyles(content).contains(used)) << used.toStdString();
            EXPECT_TRUE(DefinedStyles(styles).contains(used)) << used.toStdString();
        }
        if (t.Check)
            t.Check(content, styles);
    }
}

TEST_F(OdfTest, TextTableEdges)
{
    // Names tell a cell's place: "Ender" marks the last column, "Layer" the last row and
    // "LayerEnder" the corner. A plain cell draws its top and left edges; the variants add the
    // right edge, the bottom edge or both, so neighbours do not draw a line twice. Cells lists the
    // names used in document order, EdgeStyles the variants defined.
    struct TCase {
        const char* Name;
        std::function<void(THalvane4ODT&, std::unique_ptr<TdxMemData>&)> Setup;
        QStringList Cells;
        QStringList EdgeStyles;
        QStringList Present;
    };
    auto strips = [](THalvane4ODT& c, int n, TODFStripStyleType kind) {
        c.ODTOptions().StripStyle = kind;
        for (int i = 0; i < n; ++i)
            c.ODTOptions().StripStylesList.Add().BackgroundColor = TColor(0x202020 * (i + 1));
    };
    const TCase cases[] = {
        {"three columns, captions and two rows",
         [](THalvane4ODT&, std::unique_ptr<TdxMemData>& ds) { ds = MakeColumns(3, 2); },
         {"CaptionCellRow", "CaptionCellRow", "EnderCaptionCellRow", "DataCellStyle", "DataCellStyle",
          "EnderDataCellStyle", "LayerDataCellStyle", "LayerDataCellStyle", "LayerEnderDataCellStyle"},
         {"EnderCaptionCellRow", "LayerDataCellStyle", "LayerEnderDataCellStyle", "EnderDataCellStyle"},
         {"<table:table-header-rows><table:table-row><table:table-cell table:style-name=\"CaptionCellRow\" "
          "office:value-type=\"string\" ><text:p text:style-name=\"CaptionRow\" >C1</text:p>",
          "<style:style style:name=\"LayerEnderDataCellStyle\" style:family=\"table-cell\" ><style:table-cell-properties "
          "fo:padding=\"0.035cm\" fo:border-top=\"0.017cm solid #000000\" fo:border-left=\"0.017cm solid #000000\" "
          "style:vertical-align=\"bottom\" fo:border-bottom=\"0.017cm solid #000000\" fo:border-right=\"0.017cm solid "
          "#000000\" fo:background-color=\"#FFFFFF\" />",
          "<style:style style:name=\"DataCellStyle\" style:family=\"table-cell\" ><style:table-cell-properties "
          "fo:padding=\"0.035cm\" fo:border-top=\"0.017cm solid #000000\" fo:border-left=\"0.017cm solid #000000\" "
          "style:vertical-align=\"bottom\" fo:border-bottom=\"none\" fo:border-right=\"none\" "}},
        {"captions with no rows: the caption row is the last",
         [](THalvane4ODT& c, std::unique_ptr<TdxMemData>& ds) {
             // Without data rows the caption row is also the last one and has to close the table
             // at the bottom, so its cells take the "Layer" names.
             ds = MakeColumns(3, 0);
             c.SetExportEmpty(true);
         },
         {"LayerCaptionCellRow", "LayerCaptionCellRow", "LayerEnderCaptionCellRow"},
         {"LayerCaptionCellRow", "LayerEnderCaptionCellRow"},
         {}},
        {"no border: four none edges, no edge names",
         [](THalvane4ODT& c, std::unique_ptr<TdxMemData>& ds) {
             // With no border there is nothing to close at the edges, so the plain names serve in
             // all places and no variant is defined.
             ds = MakeColumns(2, 2);
             c.ODTOptions().Border.BorderStyle = TODFEnums::bsODFNone;
         },
         {"CaptionCellRow", "CaptionCellRow", "DataCellStyle", "DataCellStyle", "DataCellStyle", "DataCellStyle"},
         {},
         {"fo:border-top=\"none\" fo:border-left=\"none\" style:vertical-align=\"bottom\" fo:border-bottom=\"none\" "
          "fo:border-right=\"none\" "}},
        {"row strips over three rows",
         [&](THalvane4ODT& c, std::unique_ptr<TdxMemData>& ds) {
             // Row 3 goes back to style 1 and is the last row, so style 1 needs the "Layer"
             // variants and style 2 does not. The paragraphs use the text styles "StripStyle1" and
             // "StripStyle2", the cells the "StripCellStyle" names; both must follow the same row.
             ds = MakeColumns(2, 3);
             c.SetAllowCaptions(false);
             strips(c, 2, TODFEnums::sstRow);
         },
         {"StripCellStyle1", "EnderStripCellStyle1", "StripCellStyle2", "EnderStripCellStyle2", "LayerStripCellStyle1",
          "LayerEnderStripCellStyle1"},
         {"EnderStripCellStyle1", "EnderStripCellStyle2", "LayerStripCellStyle1", "LayerEnderStripCellStyle1"},
         {"<text:p text:style-name=\"StripStyle2\" >r2c1</text:p>", "<text:p text:style-name=\"StripStyle1\" >r3c2</text:p>"}},
        {"column strips over three columns with two styles",
         [&](THalvane4ODT& c, std::unique_ptr<TdxMemData>& ds) {
             // Column 3 goes back to style 1 and is the last column, so style 1 gets the "Ender"
             // variants and style 2 just the "Layer" one. "EnderStripCellStyle1" is defined
             // although the single row, being the last, has no use for it.
             ds = MakeColumns(3, 1);
             strips(c, 2, TODFEnums::sstColumn);
         },
         {"CaptionCellRow", "CaptionCellRow", "EnderCaptionCellRow", "LayerStripCellStyle1", "LayerStripCellStyle2",
          "LayerEnderStripCellStyle1"},
         {"LayerStripCellStyle1", "LayerStripCellStyle2", "EnderStripCellStyle1", "LayerEnderStripCellStyle1",
          "EnderCaptionCellRow"},
         {}},
        {"a strip kind without strip styles uses the data style",
         [&](THalvane4ODT& c, std::unique_ptr<TdxMemData>& ds) {
             // In a table of one column each cell is also in the last column, so both rows take
             // "Ender" names. "LayerDataCellStyle" is defined without being used.
             ds = MakeColumns(1, 2);
             c.SetAllowCaptions(false);
             strips(c, 0, TODFEnums::sstRow);
         },
         {"EnderDataCellStyle", "LayerEnderDataCellStyle"},
         {"LayerDataCellStyle", "LayerEnderDataCellStyle", "EnderDataCellStyle"},
         {}},
        {"no captions and no data: columns only",
         [](THalvane4ODT& c, std::unique_ptr<TdxMemData>& ds) {
             // Nothing is left to write but the columns: the table has no rows and no header
             // group, yet it must still declare both of its columns.
             ds = MakeColumns(2, 0);
             c.SetExportEmpty(true);
             c.SetAllowCaptions(false);
         },
         {},
         {},
         {"<table:table table:name=\"Table1\" ><table:table-column table:style-name=\"DefaultColumnStyle\" />"
          "<table:table-column table:style-name=\"DefaultColumnStyle\" /></table:table>"}},
    };
    int n = 0;
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = MakeTyped();
        THalvane4ODT c;
        t.Setup(c, ds);
        c.SetDataSet(ds.get());
        const TEntries entries = RunRead(c, QStringLiteral("t%1.odt").arg(n++));
        const QString content = QString::fromUtf8(Entry(entries, kContent));
        const QString styles = QString::fromUtf8(Entry(entries, kStyles));
        // The whole list is compared, so a wrong number of cells fails as well as a wrong variant.
        EXPECT_EQ(AttributeValues(content, "table:table-cell", "table:style-name"), t.Cells);
        // Only the edge variants the run can use are defined, after the plain cell styles.
        QStringList edges;
        // The search tells upper from lower case, so "Header" does not count as "Ender", and the
        // plain cell styles contain neither word.
        for (const QString& name : DefinedStyles(content))
            if (name.contains("Layer") || name.contains("Ender"))
                edges << name;
        EXPECT_EQ(edges, t.EdgeStyles);
        for (const QString& used : t.Cells)
            EXPECT_TRUE(DefinedStyles(styles).contains(used)) << used.toStdString();
        for (const QString& s : t.Present)
            EXPECT_TRUE(content.contains(s)) << s.toStdString() << "\n" << content.toStdString();
    }
}

TEST_F(OdfTest, SecondRunWritesTheSamePackage)
{
    // Nothing of a run (fonts declared, data styles, counters, the held row) leaks into the next.
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "odt" : "ods");
        auto ds = MakeTyped(3);
        std::unique_ptr<THalvane4AdvancedText> c;
        // The options belong to the concrete class, so the exporter is set up under its own type
        // and then moved into the base pointer the rest of the loop shares.
        if (text) {
            auto odt = std::make_unique<THalvane4ODT>();
            // Two strip styles over three rows make the strip count wrap, so a count left over
            // from the first run would shift the styles of the second. The named font does the
            // same for the list of declared fonts.
            odt->ODTOptions().StripStyle = TODFEnums::sstRow;
            odt->ODTOptions().StripStylesList.Add().Font.Name = "DejaVu Sans";
            odt->ODTOptions().StripStylesList.Add();
            c = std::move(odt);
        } else {
            auto ods = std::make_unique<THalvane4ODS>();
            ods->ODSOptions().StripStyle = TODFEnums::sstRow;
            ods->ODSOptions().StripStylesList.Add().Font.Name = "DejaVu Sans";
            ods->ODSOptions().StripStylesList.Add();
            c = std::move(ods);
        }
        c->SetDataSet(ds.get());
        c->SetHeader({"h"});
        TEntries runs[2];
        for (int run = 0; run < 2; ++run) {
            // The set is put back before each run, or the second one would not start from the same
            // record and the packages would differ for that reason.
            ds->First();
            const QString name = QStringLiteral("again%1.%2").arg(run).arg(text ? "odt" : "ods");
            // RunRead needs the concrete type. The cast is unchecked and correct because the same
            // flag chose the class above.
            runs[run] = text ? RunRead(static_cast<THalvane4ODT&>(*c), name) : RunRead(static_cast<THalvane4ODS&>(*c), name);
        }
        for (const QString& part : {kContent, kStyles}) {
            const QString first = QString::fromUtf8(Entry(runs[0], part));
            EXPECT_EQ(first.toStdString(), QString::fromUtf8(Entry(runs[1], part)).toStdString());
            // A single font face is asked for as well, since equal parts would not show a face
            // that both runs declare twice.
            EXPECT_EQ(first.count("<style:font-face style:name=\"DejaVu Sans\""), 1);
        }
        EXPECT_EQ(TmpEntries(), QStringList());
    }
}
