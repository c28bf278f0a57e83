// The engine's run against a memory dataset: the settings reach the component, the events
// come in order, the row limit holds; and the field formats follow the destination.
#include "dataio/import/ImportEngine.h"

#include "importkit/readers/Sorrel3ASCII.h"
#include "importkit/readers/Sorrel3XML.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "tests/dataio/ImportXMLFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// SyncFieldFormats brings the list of formats in line with the destination: formats of visible
// fields stay, the others go, and fields without one get a new item. Here SECRET goes because its
// field is hidden, GONE because no such field exists, and the unnamed item because it matches
// nothing.
TEST(ImportEngineRun, FieldFormatsFollowTheVisibleFields)
{
    TdxMemData ds;
    ds.AddField(QStringLiteral("ID"), ftInteger);
    ds.AddField(QStringLiteral("NAME"), ftString, 20);
    ds.AddField(QStringLiteral("SECRET"), ftString, 20)->SetVisible(false);
    ds.AddField(QStringLiteral("CITY"), ftString, 20);
    ds.Open();
    TImportEngine engine;
    engine.Destination = &ds;
    // Differs from the field NAME in case only. It must be recognised as the same field, or its
    // default value would be lost and a second item added.
    TImportFieldFormatItem* name = engine.FieldFormats()->AddItem(QStringLiteral("name"));
    name->Format.DefaultValue = QStringLiteral("nobody");
    engine.FieldFormats()->AddItem(QStringLiteral("SECRET"));
    engine.FieldFormats()->AddItem(QStringLiteral("GONE"));
    engine.FieldFormats()->AddItem(QString());
    engine.SyncFieldFormats();
    EXPECT_EQ(engine.DestinationFields, (QStringList{"ID", "NAME", "CITY"}));
    QStringList kept;
    for (int i = 0; i < engine.FieldFormats()->Count(); ++i)
        kept << engine.FieldFormats()->Item(i)->FieldName();
    // The kept item comes first in its own spelling, and the new ones follow in field order.
    EXPECT_EQ(kept, (QStringList{"name", "ID", "CITY"}));
    EXPECT_EQ(engine.FieldFormats()->Item(0)->Format.DefaultValue, QStringLiteral("nobody"));

    // Without a destination there is nothing to compare with, so the list must stay as it is and
    // not be emptied.
    TImportEngine none;
    none.FieldFormats()->AddItem(QStringLiteral("X"));
    none.SyncFieldFormats();
    EXPECT_EQ(none.FieldFormats()->Count(), 1);
}

TEST(ImportEngineRun, UniversalModeStopsAtTheRowLimitAndReportsEachRow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.csv"));
    {
        // The inner block closes the file, so all its rows are on disk before the engine reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 30; ++i)
            f.write(QStringLiteral("%1|n%1|1.234,5\r\n").arg(i).toUtf8());
    }
    struct Case {
        bool all;
        int limit;
        int rows;
    };
    // The limit of 10 counts only while ImportAllRecords is false; with true the same limit is
    // ignored and all 30 rows arrive.
    for (const Case& c : {Case{false, 10, 10}, Case{true, 10, 30}}) {
        TdxMemData ds;
        ds.AddField(QStringLiteral("ID"), ftInteger);
        ds.AddField(QStringLiteral("NAME"), ftString, 20);
        ds.AddField(QStringLiteral("AMOUNT"), ftFloat);
        ds.Open();
        TImportEngine engine;
        engine.SetImportType(itCSV);
        engine.FileName = file;
        engine.Delimiter = QLatin1Char('|');
        engine.Map = {QStringLiteral("ID=1"), QStringLiteral("NAME=2"), QStringLiteral("AMOUNT=3")};
        // With these two separators "1.234,5" reads as 1234.5, the amount checked at the end.
        engine.Formats()->DecimalSeparator = QLatin1Char(',');
        engine.Formats()->ThousandSeparator = QLatin1Char('.');
        engine.Options()->ImportAllRecords = c.all;
        engine.Options()->ImportRecCount = c.limit;
        // For 10 rows there is one commit after row 7 and one for the remaining 3, so 2. For 30
        // rows there are 4 full groups, up to row 28, and one for the last 2, so 5.
        engine.Options()->CommitRecCount = 7;
        engine.Destination = &ds;
        QStringList events;
        int inserted = 0, processed = 0, commits = 0;
        engine.OnBeforeImport = [&](TImportEngine&, TSorrel3* s) {
            events << QStringLiteral("before");
            EXPECT_EQ(s, static_cast<TSorrel3*>(engine.ASCIIComponent()));
        };
        engine.OnAfterImport = [&](TImportEngine&, TSorrel3*) {
            events << QStringLiteral("after");
        };
        engine.OnImportRecord = [&](TImportEngine&, const TImportRecord& r) {
            EXPECT_EQ(r.Kind, irkInserted);
            inserted += r.Count;
        };
        engine.OnProcessedRows = [&](TImportEngine&) { ++processed; };
        engine.OnNeedCommit = [&](TSorrel3&) { ++commits; };
        engine.Execute();
        EXPECT_EQ(events, (QStringList{"before", "after"}));
        EXPECT_EQ(inserted, c.rows);
        EXPECT_EQ(processed, c.rows);
        EXPECT_EQ(ds.RecordCount(), c.rows);
        // Every 7 rows and once for the rest.
        EXPECT_EQ(commits, (c.rows + 6) / 7);
        // AsFloat reads the current record, so the cursor has to be put on a known row after the
        // import.
        ds.First();
        EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("AMOUNT"))->AsFloat(), 1234.5);
    }
}

TEST(ImportEngineRun, NothingRunsWithoutAnOpenDestinationOrAReader)
{
    TImportEngine engine;
    engine.SetImportType(itCSV);
    // Shared by all the attempts and never reset, so the last check covers each of them.
    bool began = false;
    engine.OnBeforeImport = [&](TImportEngine&, TSorrel3*) { began = true; };
    // With no destination, and again below with a closed one, Execute returns quietly: no
    // exception and no OnBeforeImport.
    engine.Execute();
    TdxMemData closed;
    closed.AddField(QStringLiteral("ID"), ftInteger);
    engine.Destination = &closed;
    engine.Execute();
    EXPECT_FALSE(began);
    // An open destination runs the reader, which stops at once without a file.
    closed.Open();
    // No file name was ever set. This attempt gets as far as the reader, so it throws, but still
    // before OnBeforeImport is raised.
    engine.SetImportType(itXML);
    EXPECT_ANY_THROW(engine.Execute());
    EXPECT_FALSE(began);
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

TEST(ImportEngineRun, XmlDataPacketFieldNames)
{
    QTemporaryDir dir;
    struct Case {
        const char* xml;
        QStringList names;
        bool fails;
    };
    // The first case shows that either attribute can name a field and that attrname wins if both
    // are there, giving A and not B. A field with neither is an error, as is text that breaks off
    // within the definitions.
    const std::vector<Case> cases = {
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD FieldName=\"NAME\"/>"
         "<FIELD attrname=\"A\" FieldName=\"B\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>",
         {"ID", "NAME", "A"},
         false},
        {"<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>", {}, true},
        {"<DATAPACKET><FIELD attrname=\"X\"", {}, true},
        // Only the definitions are read: what follows them does not count.
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"ID\"/></FIELDS></METADATA>"
         "<ROWDATA><ROW ID=\"1\"/><ROW ID=",
         {"ID"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const QString path = dir.filePath(QStringLiteral("packet.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.xml);
        f.close();
        TImportEngine engine;
        engine.FileName = path;
        QStringList names;
        bool failed = false;
        try {
            engine.GetXMLFieldNames(&names);
        } catch (const Exception& e) {
            // True only for this exact message, so a different exception counts as no failure and
            // shows up in the next check.
            failed = e.Message() == QStringLiteral("Error reading XML file");
        }
        EXPECT_EQ(failed, c.fails);
        // In the failing cases the list has to stay empty, with no names from a partly read file.
        EXPECT_EQ(names, c.names);
    }
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// The kind of XML file the field names came from sets the reader's conversions.
TEST(ImportEngineRun, TheXMLFieldNamesOfAPacketOrAnAccessExportSetTheReadersKind)
{
    QTemporaryDir dir;
    // The QFile is closed by its destructor on return, so the path handed back leads to a
    // completely written file.
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    };
    // Written next to the exported file before any field names are read.
    write("people.xsd", test::PeopleAccessSchema());
    const struct {
        QString File;
        sorrel::TSlXMLDocType Kind;
        bool OnFly;
    } cases[] = {
        {write("exported.xml", test::PeopleAccessExport(2)), sorrel::TReaderEnums::xtAccess, false},
        {write("packet.xml", test::PeoplePacket(2)), sorrel::TReaderEnums::xtDataPacket2, true},
    };
    // One engine serves both cases, so the second file must replace the document kind the first
    // one left in it.
    TImportEngine engine;
    engine.SetImportType(itXML);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        engine.FileName = c.File;
        QStringList names;
        engine.GetXMLFieldNames(&names);
        EXPECT_EQ(names, (QStringList{"ID", "NAME"}));
        EXPECT_EQ(engine.XMLDocumentType, c.Kind);
        // The run's copy reads the file as the wizard found it.
        TImportEngine copy;
        // Checks that the kind found while reading names survives Assign and reaches the copy's
        // own XML reader. WriteOnFly must follow from it: off for the Access export, on for the
        // data packet.
        copy.Assign(&engine);
        ASSERT_EQ(copy.GetImportComponent(), static_cast<TSorrel3*>(copy.XMLComponent()));
        EXPECT_EQ(copy.XMLComponent()->DocumentType(), c.Kind);
        EXPECT_EQ(copy.XMLComponent()->WriteOnFly(), c.OnFly);
    }
}

} // namespace
} // namespace harlock
