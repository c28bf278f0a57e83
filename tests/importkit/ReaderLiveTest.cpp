// The XML, XML-document and Access readers writing into a Firebird table through the
// server's dataset, read back on a second attachment.
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/JetWriter.h"

#include "importkit/readers/Sorrel3Access.h"
#include "importkit/readers/Sorrel3XML.h"
#include "importkit/readers/Sorrel3XMLDoc.h"
#include "platform/db/FIBDataSet.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using test::FibTestDb;
using test::IscTestDb;

// Only ID is mandatory, so a source row that lacks the other values can still be stored, with NULL
// in them. The two blobs differ in kind: sub_type 0 holds bytes and sub_type 1 holds text.
const char* const kCreate = "create table PEOPLE (ID integer not null primary key, NAME varchar(40), "
                            "BORN timestamp, PIC blob sub_type 0, NOTE blob sub_type 1)";

// One import into a new PEOPLE table; the rows read back by SELECT.
QStringList ImportAndReadBack(const std::function<void(TSorrel3&)>& prepare, TSorrel3& r)
{
    // The table is created anew for each call, so several imports can insert the same primary
    // keys.
    FibTestDb t(QStringLiteral("import_readers"));
    t.exec(kCreate);
    t.tr->StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(t.db.get());
    ds.SetTransaction(t.tr.get());
    ds.SetSelectSQLText("select * from PEOPLE");
    // No insert statement is given to the dataset, only the select and the name of the table that
    // its changes go to.
    ds.AutoUpdateOptions().UpdateTableName = "PEOPLE";
    ds.Open();
    // The dataset and the database are locals here while the reader belongs to the caller, so the
    // import has to finish before this function returns.
    r.SetDataSet(&ds);
    // The format matches dates such as 1980-02-29 in the XML sources. It is set before prepare
    // runs, so a test can still override it.
    r.Formats().SetShortDateFormat("yyyy-mm-dd");
    r.Formats().SetDateSeparator('-');
    prepare(r);
    // A retaining commit saves the rows but keeps the transaction context, so the open dataset can
    // go on taking rows.
    r.OnNeedCommit = [&](TSorrel3&) { t.tr->CommitRetaining(); };
    r.Execute();
    // Records that fail are counted by the reader and need not raise an exception, so without this
    // check a lost row would show up only as a difference in the result.
    EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
    // The second attachment sees committed data only, so this must come before its query.
    t.tr->Commit();
    IscTestDb reader;
    EXPECT_TRUE(reader.attach(test::FbTestEnv::get().remote(t.path))) << reader.error().toStdString();
    QList<QStringList> rows;
    // The octet_length column checks the size of the picture apart from how its bytes are shown as
    // text, and the ordering makes the joined result stable.
    EXPECT_TRUE(reader.query("select ID, NAME, BORN, PIC, octet_length(PIC), NOTE from PEOPLE "
                             "order by ID",
                             &rows))
        << reader.error().toStdString();
    QStringList got;
    // NULL becomes an empty piece. Six columns need five separators, so a row with only ID and
    // NAME reads "2|B||||".
    for (const QStringList& row : rows)
        got << row.join(QLatin1Char('|'));
    return got;
}

TEST(ReadersLive, XmlDataPacketIntoATable)
{
    HARLOCK_REQUIRE_FB_SERVER();
    QTemporaryDir dir;
    const QString path = dir.filePath("people.xml");
    {
        // The enclosing block destroys the QFile, which closes it and flushes the data before the
        // import opens the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // BORN, PIC and NOTE are missing from the METADATA and must be imported from the ROW
        // attributes all the same. "&amp;lt;x&gt;" has to be decoded exactly once, to "&lt;x>"; a
        // second pass would give "<x>". The line break is written as character references because
        // an XML parser turns a literal one in an attribute into a space.
        f.write(QString::fromUtf8(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\"><METADATA>"
                    "<FIELDS><FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"NAME\" "
                    "fieldtype=\"string\" WIDTH=\"40\"/></FIELDS></METADATA><ROWDATA>\n"
                    "<ROW ID=\"1\" NAME=\"\u0418\u0432\u0430\u043d &amp;lt;x&gt;\" BORN=\"1980-02-29\" "
                    "PIC=\"Ynl0ZXMh\" NOTE=\"line&#13;&#10;two\"/>\n"
                    "<ROW ID=\"2\" NAME=\"B\"/>\n</ROWDATA></DATAPACKET>\n")
                    .toUtf8());
    }
    const QStringList want = {
        QString::fromUtf8(
            "1|\u0418\u0432\u0430\u043d &lt;x>|1980-02-29 00:00:00.0000|bytes!|6|line\r\ntwo"),
        "2|B||||"}; // a value the row lacks is NULL, the picture too
    // Both write modes have to store the same rows.
    for (const bool onFly : {false, true}) {
        SCOPED_TRACE(onFly);
        TSorrel3XML r;
        const QStringList got = ImportAndReadBack(
            [&](TSorrel3& c) {
                c.SetFileName(path);
                c.SetMap({"ID=ID", "NAME=NAME", "BORN=BORN", "PIC=PIC", "NOTE=NOTE"});
                // This option belongs to the derived reader. The cast is valid because the object
                // handed to the callback is the r passed below.
                static_cast<TSorrel3XML&>(c).SetWriteOnFly(onFly);
            },
            r);
        EXPECT_EQ(got.join(" / ").toStdString(), want.join(" / ").toStdString());
    }
}

TEST(ReadersLive, XmlDocumentByXPathIntoATable)
{
    HARLOCK_REQUIRE_FB_SERVER();
    QTemporaryDir dir;
    const QString path = dir.filePath("people.xml");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The elements are in a default namespace while the XPath of the import uses no prefix, so
        // the test also requires unprefixed names to match them.
        f.write(QString::fromUtf8(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<people xmlns=\"urn:p\">"
                    "<person><id>1</id><name>\u0418\u0432\u0430\u043d</name><born>1980-02-29</born>"
                    "<pic datatype=\"binary.base64\">Ynl0ZXMh</pic><note>a &amp; b</note></person>"
                    "<person><id>2</id><name>B</name></person></people>\n")
                    .toUtf8());
    }
    TSorrel3XMLDoc r;
    const QStringList got = ImportAndReadBack(
        [&](TSorrel3& c) {
            auto& x = static_cast<TSorrel3XMLDoc&>(c);
            x.SetFileName(path);
            x.SetXPath("/people/person");
            x.SetDataLocation(sorrel::TReaderEnums::tlSubNodes);
            // One row is skipped and yet both persons are expected, so the skipped row is not a
            // person.
            x.SetSkipFirstRows(1);
            // The columns are given by number here: id, the first child of a person, is column 3,
            // and the five children run up to column 7.
            x.SetMap({"ID=3", "NAME=4", "BORN=5", "PIC=6", "NOTE=7"});
        },
        r);
    const QStringList want = {
        QString::fromUtf8("1|\u0418\u0432\u0430\u043d|1980-02-29 00:00:00.0000|bytes!|6|a & b"),
        "2|B||||"}; // a value the row lacks is NULL, the picture too
    EXPECT_EQ(got.join(" / ").toStdString(), want.join(" / ").toStdString());
}

TEST(ReadersLive, AccessTableIntoATable)
{
    HARLOCK_REQUIRE_FB_SERVER();
    using testsupport::TJetColumn;
    QTemporaryDir dir;
    const QString path = dir.filePath("people.mdb");
    testsupport::TJetTable people;
    people.Name = "People";
    people.Columns = {{"ID", TJetColumn::Long, 0, true}, {"Name", TJetColumn::Text, 40},
                      {"Born", TJetColumn::DateTime}, {"Pic", TJetColumn::Ole}, {"Note", TJetColumn::Memo}};
    // The values of a row follow the order of the columns above, and an empty QVariant stands for
    // NULL. The birth date carries a time of day, 10:20:30, so this test also shows that the time
    // survives the import.
    people.Rows = {{1, QString::fromUtf8("\u0418\u0432\u0430\u043d"), QDateTime(QDate(1980, 2, 29), QTime(10, 20, 30)),
                    QByteArray("bytes!"), QString("line\r\ntwo")},
                   {2, QString("B"), QVariant(), QVariant(), QVariant()}};
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::WriteJet4({people}));
    }
    // The reader needs the path of its helper program before the import starts.
    sorrel::TMdbReaderRun::SetProgram(HARLOCK_MDBREAD_PATH);
    TADO_Sorrel3Access r;
    const QStringList got = ImportAndReadBack(
        [&](TSorrel3& c) {
            auto& a = static_cast<TADO_Sorrel3Access&>(c);
            a.SetFileName(path);
            a.SetTableName("People");
            // The database field stands on the left and the Access column on the right, so the
            // upper-case NAME is filled from Name.
            a.SetMap({"ID=ID", "NAME=Name", "BORN=Born", "PIC=Pic", "NOTE=Note"});
        },
        r);
    const QStringList want = {
        QString::fromUtf8("1|\u0418\u0432\u0430\u043d|1980-02-29 10:20:30.0000|bytes!|6|line\r\ntwo"),
        "2|B||||"};
    EXPECT_EQ(got.join(" / ").toStdString(), want.join(" / ").toStdString());
}

} // namespace
} // namespace harlock
