// dBASE and FoxPro tables with their memo files (fixtures of tests/data/importkit/dbf,
// written by its make_fixtures.py).
#include "importkit/readers/Sorrel3DBF.h"

#include "foundation/storing/IniFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using Cs = TDBFCharSetEnums;

// The fixtures copied into a private folder (imports may rename nothing, but stay apart).
QString CopyFixtures(const QTemporaryDir& dir)
{
    const QDir source(QStringLiteral(HARLOCK_TEST_DATA_DIR "/importkit/dbf"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), dir.filePath(name));
    return dir.path();
}

QStringList Import(TSorrel3DBF& r, const QString& path)
{
    QStringList rows;
    r.SetFileName(path);
    r.SetImportDestination(qidUserDefined);
    r.Formats().SetShortDateFormat("yyyy-mm-dd");
    r.Formats().SetDateSeparator('-');
    r.OnUserDefinedImport = [&rows](TSorrel3&, TSorrelRow& row) {
        QStringList values;
        for (int i = 0; i < row.Count(); ++i)
            values << row.Items(i).Value;
        rows << values.join(QLatin1Char('|'));
    };
    r.Execute();
    return rows;
}

TEST(ImportDbf, TheReaderListsFieldsAndFindsFilesIgnoringCase)
{
    QTemporaryDir dir;
    const QString folder = CopyFixtures(dir);
    TDBFRead d3(folder + "/d3.dbf");
    EXPECT_TRUE(d3.FileName().endsWith("/D3.DBF")) << d3.FileName().toStdString();
    EXPECT_EQ(d3.MemoKind(), 1);
    EXPECT_EQ(d3.RecordCount(), 3);
    ASSERT_EQ(d3.FieldCount(), 5);
    QStringList names;
    for (int i = 0; i < d3.FieldCount(); ++i)
        names << d3.FieldName(i) + ":" + QChar(d3.FieldType(i)) + QString::number(d3.FieldLength(i));
    EXPECT_EQ(names, QStringList({"NAME:C10", "QTY:N5", "BORN:D8", "NOTE:M10", "OK:L1"}));

    // The Visual FoxPro header holds 263 bytes after its descriptors.
    TDBFRead vfp(folder + "/VFP");
    EXPECT_EQ(vfp.FieldCount(), 3);
    EXPECT_EQ(vfp.MemoKind(), 2);

    TDBFRead empty(folder + "/empty.dbf");
    EXPECT_FALSE(empty.Active());
    EXPECT_EQ(empty.FieldCount(), -1);
    EXPECT_TRUE(empty.Eof());

    try {
        TDBFRead missing(folder + "/none.dbf");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "File open error");
    }
    {
        QFile cut(folder + "/cut.dbf");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write("\x83\x01\x02");
    }
    try {
        TDBFRead cut(folder + "/cut.dbf");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Table file is invalid!");
    }
}

TEST(ImportDbf, TablesAndMemos)
{
    struct Case {
        const char* name;
        const char* file;
        QStringList map;
        TDBFCharSet charSet;
        bool skipDeleted;
        int skipFirst;
        QStringList rows;
    };
    const QStringList d3Map = {"Name=NAME", "Qty=qty", "Born=BORN", "Note=NOTE", "Ok=OK", "Again=NAME"};
    const QString ivan = QString::fromUtf8("\u0418\u0432\u0430\u043d      ");
    const QString x600(600, QLatin1Char('x'));
    const std::vector<Case> cases = {
        {"dBASE III: memos over blocks, soft returns, the deleted record passed over", "d3.dbf",
         d3Map, Cs::dcsCp1251, true, 0,
         {"Anna      |   12|2026-01-15|first memo\r\n|T|Anna      ",
          ivan + "|    7|1999-12-31|" + x600 + "|F|" + ivan}},
        {"deleted records imported, a blank date empty", "d3.dbf", d3Map, Cs::dcsCp1251, false,
         0,
         {"Anna      |   12|2026-01-15|first memo\r\n|T|Anna      ",
          "Bob       |    3|||F|Bob       ", ivan + "|    7|1999-12-31|" + x600 + "|F|" + ivan}},
        {"SkipFirstRows skips that many records", "d3.dbf", {"Qty=QTY"}, Cs::dcsCp1251, false, 2,
         {"    7"}},
        {"dBASE IV memo blocks carry their length", "d4.dbf", {"Id=ID", "Note=NOTE"},
         Cs::dcsCp1251, true, 0,
         {"  1|dBASE IV memo", QString::fromUtf8("  2|\u0439\u0439\u0439")}},
        {"Visual FoxPro: binary numbers, pictures, a memo claiming 2 GB", "vfp.dbf",
         {"Id=ID", "Name=NAME", "Note=NOTE"}, Cs::dcsNone, true, 0,
         {"-5|fox   |fox memo!", "70000|big   |only this", "3|pic   |(Picture)", "4|none  |"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString folder = CopyFixtures(dir);
        TSorrel3DBF r;
        r.SetMap(c.map);
        r.SetCharSet(c.charSet);
        r.SetSkipDeleted(c.skipDeleted);
        r.SetSkipFirstRows(c.skipFirst);
        EXPECT_EQ(Import(r, folder + "/" + c.file), c.rows) << c.name;
        EXPECT_EQ(r.ErrorRecs(), 0) << c.name << " " << r.LastErrorMessage().toStdString();
    }
}

// A memo file that is missing gives empty memos; an empty table imports nothing.
TEST(ImportDbf, MissingMemoFileAndEmptyTable)
{
    QTemporaryDir dir;
    const QString folder = CopyFixtures(dir);
    ASSERT_TRUE(QFile::remove(folder + "/d4.dbt"));
    TSorrel3DBF r;
    r.SetMap({"Id=ID", "Note=NOTE"});
    EXPECT_EQ(Import(r, folder + "/d4.dbf"), QStringList({"  1|", "  2|"}));

    TSorrel3DBF e;
    e.SetMap({"Id=ID"});
    EXPECT_EQ(Import(e, folder + "/empty.dbf"), QStringList());
}

TEST(ImportDbf, OptionsInTheConfiguration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.ini");
    TSorrel3DBF saved;
    saved.SetSkipFirstRows(3);
    saved.SetCharSet(Cs::dcsKoi8r);
    {
        TMemIniFile ini(path);
        saved.SaveConfiguration(ini);
        EXPECT_EQ(ini.ReadString("DBF_OPTIONS", "CharSet", ""), QByteArray::number(int(Cs::dcsKoi8r)));
        ini.UpdateFile();
    }
    TSorrel3DBF loaded;
    TMemIniFile ini(path);
    loaded.LoadConfiguration(ini);
    EXPECT_EQ(loaded.SkipFirstRows(), 3);
    EXPECT_EQ(loaded.CharSet(), Cs::dcsKoi8r);
}

} // namespace
} // namespace harlock
