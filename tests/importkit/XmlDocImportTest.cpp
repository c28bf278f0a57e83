// XML documents by XPath: selections over prefixes, a default namespace, attributes and
// child nodes, each checked against xmllint --xpath on the same document (with the default
// namespace left out, since xmllint selects no unprefixed names there); entity tricks; the
// import's rows.
#include "importkit/readers/Sorrel3XMLDoc.h"

#include "foundation/storing/IniFiles.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;

// True only when every byte was accepted. An existing file is emptied first, which matters where a
// test writes the same path repeatedly. The file closes on return, so the reader and xmllint find
// it complete.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The table as rows parted by "; ", cells by "|".
std::string Dump(const TXMLDocFile& file)
{
    // The heading row is row 0 of the table and is printed like the others. Nothing is escaped, so
    // the tests use values without "|" or "; ".
    QStringList rows;
    for (int r = 0; r < file.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < file.ColCount(); ++c)
            cells << file.Cell(c, r);
        rows << cells.join('|');
    }
    return rows.join("; ").toStdString();
}

// Output and error text come back joined, so a caller gets either the result or xmllint's
// complaint. ok, when given, tells the two apart by the exit code.
QString Xmllint(const QString& path, const QString& expression, bool* ok = nullptr)
{
    QProcess p;
    p.start("xmllint", {"--xpath", expression, path});
    p.waitForFinished(30000);
    if (ok)
        *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The details matter to the cases: Lang and lang differ only in letter case, the second title has
// spaces around it, one book has a comment and two x:note children, x:book has a prefix, and the
// base64 data stands once under catalog and once under raw.
const char* const kCatalog =
    "<?xml version=\"1.0\"?>\n"
    "<catalog xmlns=\"urn:books\" xmlns:x=\"urn:extra\">\n"
    "  <book id=\"1\" Lang=\"en\"><title>First</title><x:note>n1</x:note></book>\n"
    "  <book id=\"2\" lang=\"de\" x:rank=\"5\"><title> Second </title><!-- c --><x:note>n2</x:note>"
    "<x:note>n3</x:note></book>\n"
    "  <x:book id=\"3\">Third &amp; last</x:book>\n"
    "  <data datatype=\"binary.base64\">Ynl0ZXM=</data>\n"
    "  <raw><data datatype=\"binary.base64\">Ynl0ZXM=</data></raw>\n"
    "</catalog>\n";

TEST(XmlDocImport, SelectionsMatchXmllint)
{
    if (QStandardPaths::findExecutable("xmllint").isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("catalog.xml");
    const QString plain = dir.filePath("plain.xml");
    ASSERT_TRUE(Write(path, kCatalog));
    // The copy differs only in the missing default namespace, so that xmllint can select "book" by
    // its bare name.
    ASSERT_TRUE(Write(plain, QByteArray(kCatalog).replace(" xmlns=\"urn:books\"", "")));
    struct Case {
        const char* xpath;
        const char* xmllintXPath; // on plain.xml when it reads no prefixes
        TXMLDataLocation location;
        const char* want;
    };
    // Columns after the first two are gathered from all selected nodes, so x:rank appears though
    // only the second book has it, and lang falls into the Lang column. Text is trimmed, but a
    // child's cell keeps its spaces: " Second ". Of two x:note children the last one, n3, fills
    // the cell. The base64 text stays as written under Text and is decoded to "bytes" in the
    // child's cell. A union comes in document order, titles first.
    const Case cases[] = {
        {"//book", "//book", TReaderEnums::tlAttributes,
         "Node name|Text|id|Lang|x:rank; book|Firstn1|1|en|; book|Second n2n3|2|de|5"},
        {"//x:note", "//*[name()='x:note']", TReaderEnums::tlAttributes,
         "Node name|Text; x:note|n1; x:note|n2; x:note|n3"},
        {"//book[@id='2']", "//book[@id='2']", TReaderEnums::tlSubNodes,
         "Node name|Text|title|#comment|x:note; book|Second n2n3| Second | c |n3"},
        {"//x:book | //title", "//*[name()='x:book'] | //*[name()='title']", TReaderEnums::tlSubNodes,
         "Node name|Text|#text; title|First|First; title|Second| Second ; x:book|Third & last|Third & last"},
        {"//@id", "//@id", TReaderEnums::tlAttributes, "Node name|Text; id|1; id|2; id|3"},
        {"/catalog/raw", "/catalog/raw", TReaderEnums::tlSubNodes, "Node name|Text|data; raw|Ynl0ZXM=|bytes"},
        {"//nothing", "//nothing", TReaderEnums::tlAttributes, "Node name|Text"},
    };
    TXMLDocFile file;
    file.SetFileName(path);
    file.Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xpath);
        // Set before SetXPath so that the selection is laid out with this case's location. The
        // document is loaded once and selected from repeatedly.
        file.DataLocation = c.location;
        file.SetXPath(c.xpath);
        EXPECT_EQ(Dump(file), c.want);
        // Equal expressions mean the case has no prefixes and xmllint gets the plain copy. The
        // others compare name(), which works on the original whatever the namespaces are.
        const QString source = QString(c.xpath) == c.xmllintXPath ? plain : path;
        const QString expression = c.xmllintXPath;
        // One is taken off for the heading row.
        EXPECT_EQ(Xmllint(source, "count(" + expression + ")").trimmed().toInt(), file.RowCount() - 1);
        for (int r = 1; r < file.RowCount(); ++r) {
            // The parentheses make the index count through the whole result; without them
            // "//x:note[1]" would mean the first one under each parent.
            const QString nth = "(" + expression + ")[" + QString::number(r) + "]";
            EXPECT_EQ(Xmllint(source, "name(" + nth + ")").trimmed(), file.Cell(0, r));
            // xmllint ends its output with a line break and keeps outer spaces, while the Text
            // column is already trimmed, so its side is trimmed too.
            EXPECT_EQ(Xmllint(source, "string(" + nth + ")").trimmed(), file.Cell(1, r));
        }
    }
    // The document node, and an empty expression selecting nothing.
    file.SetXPath("/");
    EXPECT_EQ(file.RowCount(), 2);
    EXPECT_EQ(file.Cell(0, 1), "#document");
    file.SetXPath("");
    // One row of two empty cells: unlike "//nothing", an empty expression gives not even the
    // headings.
    EXPECT_EQ(Dump(file), "|");
}

TEST(XmlDocImport, BadExpressionsGiveTheParsersMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.xml");
    ASSERT_TRUE(Write(path, kCatalog));
    TXMLDocFile file;
    file.SetFileName(path);
    file.Load();
    // A syntax error, a prefix the document does not declare, and an expression that gives a
    // number instead of nodes.
    for (const char* bad : {"//book[", "//y:book", "count(//book)"}) {
        SCOPED_TRACE(bad);
        QString message;
        try {
            file.SetXPath(bad);
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        EXPECT_FALSE(message.isEmpty());
        bool ok = true;
        const QString lint = Xmllint(path, bad, &ok);
        // xmllint can evaluate count(//book), so there is no message to compare and only a
        // non-empty one is required. For a failing expression the reader's message must occur
        // within xmllint's output.
        if (!ok) {
            EXPECT_TRUE(lint.contains(message)) << lint.toStdString() << " / " << message.toStdString();
        }
    }
    // Loading fails both with no file name set and with a name that does not exist.
    TXMLDocFile missing;
    EXPECT_THROW(missing.Load(), Exception);
    missing.SetFileName(dir.filePath("none.xml"));
    EXPECT_THROW(missing.Load(), Exception);
}

// Entity references give no text; external entities are refused before anything is read.
TEST(XmlDocImport, EntityTricksReadNothing)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    ASSERT_TRUE(Write(secret, "the secret"));
    // Each of the nine entities holds ten references to the one before, so lol9 would expand to a
    // billion times "lol", about 3 GB of text. The first refers to plain "lol", which has no
    // number.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&lol" + (i == 1 ? QByteArray() : QByteArray::number(i - 1)) + ";";
        laughs += "\">\n";
    }
    struct Case {
        const char* name;
        QByteArray doc;
        // Refused means that ParseMessage has text; Load itself does not throw. A single internal
        // entity and an external DTD leave no message, yet their references give no text either.
        bool refused;
    };
    const Case cases[] = {
        {"billion laughs in text", laughs + "]>\n<a><b>&lol9;</b></a>", true},
        {"billion laughs in an attribute", laughs + "]>\n<a><b v=\"&lol9;\"/></a>", true},
        {"an internal entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"lol\">]>\n<a><b v=\"&e;\">&e;<c>&e;</c></b></a>",
         false},
        {"an external entity naming a local file",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e SYSTEM \"" +
             QUrl::fromLocalFile(secret).toEncoded() + "\">]>\n<a><b v=\"x\">&e;</b></a>",
         true},
        {"an external DTD", "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"" +
                                QUrl::fromLocalFile(secret).toEncoded() + "\">\n<a><b>&e;</b></a>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("e.xml");
        ASSERT_TRUE(Write(path, c.doc));
        for (const TXMLDataLocation location : {TReaderEnums::tlAttributes, TReaderEnums::tlSubNodes}) {
            TXMLDocFile file;
            file.SetFileName(path);
            file.Load();
            file.DataLocation = location;
            // The document node is selected along with b, so text that ended up anywhere in the
            // document would show in the dump. Both locations are tried because entities stand in
            // attributes as well as in child nodes.
            file.SetXPath("//b | /");
            const std::string dump = Dump(file);
            EXPECT_EQ(dump.find("lol"), std::string::npos) << dump;
            EXPECT_EQ(dump.find("secret"), std::string::npos) << dump;
            EXPECT_EQ(file.ParseMessage().isEmpty(), !c.refused) << file.ParseMessage().toStdString();
        }
    }
}

TEST(XmlDocImport, ImportRowsSkipAndConfiguration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.xml");
    ASSERT_TRUE(Write(path, kCatalog));
    struct Case {
        int skip;
        QStringList map;
        QStringList want;
    };
    // Map numbers are table columns counted from 1: 1 is the node name, 2 the text, 3 the id.
    // Column 0 and a column past the end give empty values, not errors. The heading row counts as
    // a row, so skipping 0 imports it, 1 leaves just the books, and 5 leaves nothing.
    const Case cases[] = {
        {0, {"N=1", "ID=3", "NONE=0", "FAR=9"}, {"Node name|id||", "book|1||", "book|2||"}},
        {1, {"ID=3", "T=2"}, {"1|Firstn1", "2|Second n2n3"}},
        {2, {"ID=3"}, {"2"}},
        {5, {"ID=3"}, {}},
    };
    for (const Case& c : cases) {
        TSorrel3XMLDoc r;
        r.SetFileName(path);
        r.SetXPath("//book");
        r.SetSkipFirstRows(c.skip);
        r.SetImportDestination(qidUserDefined);
        r.SetMap(c.map);
        QStringList rows;
        // The user-defined destination hands each row to this callback during Execute, so it has
        // to be set first. The values arrive in the order of the map lines.
        r.OnUserDefinedImport = [&rows](TSorrel3&, TSorrelRow& row) {
            QStringList values;
            for (int i = 0; i < row.Count(); ++i)
                values << row.Items(i).Value;
            rows << values.join('|');
        };
        r.Execute();
        EXPECT_EQ(rows, c.want) << c.skip;
    }
    TSorrel3XMLDoc bad;
    bad.SetFileName(path);
    bad.SetXPath("//book");
    bad.SetImportDestination(qidUserDefined);
    bad.SetMap({"ID=x"});
    // A column that is no number is accepted by SetMap and raises only when the import runs.
    EXPECT_THROW(bad.Execute(), EConvertError);

    // Saving and loading share this object, so the value makes the round trip without a file
    // having to be written in between.
    TMemIniFile ini(dir.filePath("c.ini"));
    TSorrel3XMLDoc saved;
    saved.SetSkipFirstRows(3);
    saved.SaveConfiguration(ini);
    TSorrel3XMLDoc loaded;
    loaded.LoadConfiguration(ini);
    EXPECT_EQ(loaded.SkipFirstRows(), 3);
}

} // namespace
} // namespace harlock
