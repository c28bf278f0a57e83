/*
 * Saves wizard choices to template files in a temporary directory and loads them back, checking
 * the bytes, the error texts, the defaults and the file permissions. Most tests start from
 * Sample(), change one choice and save it with kKinds. LoadExtractTemplate fills an object that
 * the caller passes in, so several tests preset its fields to show whether the load wrote them.
 * The boolean after the kinds on saving, and after the database names on loading, says whether the
 * database has journals.
 */
#include "reports/ExtractTemplate.h"

#include "tests/reports/ReportTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::ExpectGolden;
using harlock::test::ReadAll;
using harlock::test::ReportGoldenPath;

namespace {

// The object kinds handed to each save. Sample() selects objects for tables and views only, so the
// other four kinds are saved with nothing chosen.
const QList<TIFDBObject> kKinds{ifobDomain, ifobTable, ifobView, ifobProcedure, ifobTrigger, ifobGenerator};

// Several values differ from what a missing key would give, such as 250 records in a block against
// 500 and a split at 4000 against 100. A key lost in saving or loading then shows up as a
// difference. Changing a value here also changes the bytes compared with the checked-in file.
TExtractTemplate Sample()
{
    TExtractTemplate t;
    t.Database = QStringLiteral("Employee");
    t.ScriptCharset = QStringLiteral("UTF8");
    t.LoadToEditor = true;
    TExtractRunChoices& c = t.Choices;
    c.Components = TExtractComponents::Both;
    c.BlobNone = false;
    c.BlobToFile = true;
    c.BlobFileName = QStringLiteral("/data/employee.BLO");
    c.CompressBlob = true;
    c.BlobCompressionLevel = 3;
    c.Compress = true;
    c.CompressionLevel = 2;
    c.SplitMb = 4000;
    c.FileName = QStringLiteral("/data/employee.ZSQL");
    c.UseDrop = true;
    c.AddSetAutoDDL = true;
    c.IncludeDescriptions = true;
    c.RecordsInBlock = 250;
    c.InsertCommit = true;
    c.Selected[ifobTable] = {QStringLiteral("COUNTRY"), QStringLiteral("JOB")};
    c.Selected[ifobView] = {QStringLiteral("V_EMP")};
    c.DataTables = {QStringLiteral("COUNTRY")};
    return t;
}

TEST(ExtractTemplate, RoundTripsByteForByteAgainstTheCheckedInFile)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.emt"));
    SaveExtractTemplate(first, Sample(), kKinds, false);
    // Pins the saved format itself; the comparison of two fresh saves below could not notice a
    // change made to both.
    ExpectGolden(QStringLiteral("extract-template.emt"), ReadAll(first));

    TExtractTemplate loaded;
    // Reads the checked-in file, not the one just saved, so files in the stored format must stay
    // loadable.
    LoadExtractTemplate(ReportGoldenPath(QStringLiteral("extract-template.emt")), {QStringLiteral("EMPLOYEE")},
                        false, {}, loaded);
    // The file says Employee and the list of known databases says EMPLOYEE: the lookup ignores
    // case and the known spelling wins.
    EXPECT_EQ(loaded.Database, QStringLiteral("EMPLOYEE"));
    const QString second = dir.filePath(QStringLiteral("b.emt"));
    // Put back to the file's spelling, or the second save would differ from the first in the
    // database name alone.
    loaded.Database = QStringLiteral("Employee");
    SaveExtractTemplate(second, loaded, kKinds, false);
    EXPECT_EQ(ReadAll(second).toStdString(), ReadAll(first).toStdString());
}

TEST(ExtractTemplate, LoadFailuresGiveTheUsersMessages)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("t.emt"));
    SaveExtractTemplate(saved, Sample(), kKinds, false);
    const std::pair<QString, std::string> cases[] = {
        {dir.filePath(QStringLiteral("none.emt")),
         "Could not find the template file " + dir.filePath(QStringLiteral("none.emt")).toStdString() + "!"},
        {saved, "Unknown database name 'Employee' in the template file."},
    };
    for (const auto& [file, message] : cases) {
        TExtractTemplate data;
        try {
            // The saved template names Employee, which is not in this list. The missing file has
            // to be reported as missing, before any database name is looked at.
            LoadExtractTemplate(file, {QStringLiteral("Other")}, false, {}, data);
            // Records the failure without throwing, so the catch below does not swallow it.
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(ExtractTemplate, JournalKeyOnlyWithJournals)
{
    QTemporaryDir dir;
    TExtractTemplate t = Sample();
    t.Choices.AddJournal = true;
    const QString without = dir.filePath(QStringLiteral("fb.emt"));
    const QString with = dir.filePath(QStringLiteral("ib.emt"));
    SaveExtractTemplate(without, t, kKinds, false);
    SaveExtractTemplate(with, t, kKinds, true);
    EXPECT_FALSE(ReadAll(without).contains("GenerateCreateJournal"));
    EXPECT_TRUE(ReadAll(with).contains("GenerateCreateJournal=1"));

    TExtractTemplate loaded;
    // Cleared first so that the next check does not rest on the default. Loading without journals
    // must ignore the key that the file holds, and loading the same file with journals must then
    // apply it.
    loaded.Choices.AddJournal = false;
    LoadExtractTemplate(with, {QStringLiteral("Employee")}, false, {}, loaded);
    EXPECT_FALSE(loaded.Choices.AddJournal);
    LoadExtractTemplate(with, {QStringLiteral("Employee")}, true, {}, loaded);
    EXPECT_TRUE(loaded.Choices.AddJournal);
}

TEST(ExtractTemplate, ReadsKindSectionsUnderTheLocalizedCaptionToo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("de.emt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Written by hand because a save would not produce the localized names. The item keys start
    // with Tabelle_ while the callback gives only the section caption Tabellen, so the reader
    // cannot take the item prefix from the callback.
    out.write("[General]\r\nDatabase=Employee\r\nExtractBlob=0\r\nBlobIntoFile=0\r\n\r\n"
              "[Tabellen]\r\nCount=2\r\nTabelle_0=COUNTRY\r\nTabelle_1=JOB\r\n\r\n"
              "[Views]\r\nCount=1\r\nView_0=V_EMP\r\n\r\n");
    // Closing flushes the buffered bytes, which the load needs as it opens the file by name.
    out.close();
    TExtractTemplate loaded;
    loaded.Choices.BlobNone = false;
    loaded.Choices.BlobToFile = true;
    // The callback names a caption for tables only. For views it returns an empty string, and
    // their section must still be found as Views.
    LoadExtractTemplate(file, {QStringLiteral("Employee")}, false,
                        [](TIFDBObject kind) { return kind == ifobTable ? QStringLiteral("Tabellen") : QString(); },
                        loaded);
    EXPECT_EQ(loaded.Choices.Selected[ifobTable], (QStringList{QStringLiteral("COUNTRY"), QStringLiteral("JOB")}));
    EXPECT_EQ(loaded.Choices.Selected[ifobView], QStringList{QStringLiteral("V_EMP")});
    // Neither BLOB key set: no BLOB values, whatever was chosen before.
    EXPECT_TRUE(loaded.Choices.BlobNone);
    EXPECT_FALSE(loaded.Choices.BlobToFile);
    // Missing keys take the defaults.
    EXPECT_TRUE(loaded.Choices.AddCreate);
    EXPECT_TRUE(loaded.Choices.InsertCommit);
    EXPECT_EQ(loaded.Choices.RecordsInBlock, 500);
    EXPECT_EQ(loaded.Choices.SplitMb, 100);
}

TEST(ExtractTemplate, TemplateKeepingThePasswordChoiceIsOwnerOnly)
{
    QTemporaryDir dir;
    // The choice to write the password decides who may read the template: with it, the owner
    // alone; without it, the usual permissions.
    const std::pair<bool, bool> cases[] = {{true, true}, {false, false}};
    for (const auto& [password, ownerOnly] : cases) {
        TExtractTemplate t = Sample();
        t.Choices.AddPassword = password;
        const QString file = dir.filePath(password ? QStringLiteral("p.emt") : QStringLiteral("n.emt"));
        SaveExtractTemplate(file, t, kKinds, false);
        // True as soon as group or others can read the file. The second case expects such a bit,
        // so it relies on a umask that does not remove both.
        const bool others = QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
        EXPECT_EQ(!others, ownerOnly) << password;
    }
}

} // namespace
