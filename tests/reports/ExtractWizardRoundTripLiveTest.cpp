// The Extract Database wizard over a copy of the employee example, a database of character
// set NONE registered with NONE: runs with data driven through the window's pages as a user
// goes, the script's bytes, and the script run by isql-fb into a fresh database whose rows and
// BLOB values are counted against the source.

#include "reports/ExtractMetadataF.h"

#include "ibmodel/IBMeta.h"
#include "servers/ServerStartup.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/BlobFileWithArrayFm.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/wizards/ProgressFm.h"
#include "tests/ddl/extract/ExtractLiveSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/servers/ServersTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/QBCorpus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// One call of OpenScript as the wizard made it, kept so the test can compare the file and the
// character set after the run.
struct TOpenedScript {
    QString File;
    TCharsetType Charset;
};

// Stands in for the program around the wizard: it offers a single registered database and records
// scripts instead of opening them in a window. The pages and the run itself stay those of the base
// class.
class TRoundTripWizard : public TfmExtractMetadata {
public:
    explicit TRoundTripWizard(TMetaDatabase* database) : FDatabase(database) {}
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {FDatabase}; }
    bool CanOpenScripts() const override { return true; }
    void OpenScript(const QString& file, TCharsetType charset, bool) override { Opened.push_back({file, charset}); }
    std::vector<TOpenedScript> Opened;

private:
    // Borrowed from the fixture, so the wizard must be gone before the fixture frees its database.
    TMetaDatabase* FDatabase;
};

// The figures a rebuild must keep: the rows of every table and the non-null BLOB values.
QStringList Figures(IscTestDb& db)
{
    QStringList figures;
    QList<QStringList> tables;
    // Views are excluded by their view BLR and system tables by their flag. The fixed order lets
    // two databases be compared as plain lists, and the trim removes the padding of the name
    // columns.
    db.query(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                            "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1"),
             &tables);
    for (const QStringList& table : tables) {
        QList<QStringList> rows;
        db.query(QStringLiteral("select count(*) from \"%1\"").arg(table[0]), &rows);
        // value() yields an empty string when the query returned no row, so a failed count appears
        // as a differing line and not as an access out of range.
        figures << table[0] + QStringLiteral(" rows ") + rows.value(0).value(0);
    }
    QList<QStringList> blobs;
    // Computed columns are left out since a script cannot insert into them. Array columns carry
    // the type of their elements, not 261, so they are not counted here and the figures still
    // match when a script writes arrays as NULL.
    db.query(QStringLiteral("select trim(rf.rdb$relation_name), trim(rf.rdb$field_name) from "
                            "rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                            "rf.rdb$field_source where f.rdb$field_type = 261 and "
                            "coalesce(rf.rdb$system_flag, 0) = 0 and f.rdb$computed_source is null "
                            "order by 1, 2"),
             &blobs);
    for (const QStringList& blob : blobs) {
        QList<QStringList> rows;
        // Counting a column skips its NULLs, so a BLOB written as NULL lowers the figure while the
        // row count stays the same.
        db.query(QStringLiteral("select count(\"%2\") from \"%1\"").arg(blob[0], blob[1]), &rows);
        figures << blob[0] + QLatin1Char('.') + blob[1] + QStringLiteral(" values ") + rows.value(0).value(0);
    }
    return figures;
}

// The source database is built once for the suite and only read by the test; the registration and
// its connection are made anew for each test.
class EmployeeExtractWizard : public ServersTest {
protected:
    static void SetUpTestSuite()
    {
        const FbTestEnv& env = FbTestEnv::get();
        // Leaves both statics empty, which TearDownTestSuite reads as nothing to drop.
        if (!env.available())
            return;
        FSourcePath = env.newDatabasePath(QStringLiteral("reports_extract_employee"));
        // The error text is kept rather than raised here, and SetUp turns it into a failure of the
        // test.
        FSourceError = BuildEmployeeDatabase(env.remote(FSourcePath));
    }
    static void TearDownTestSuite()
    {
        IscTestDb drop;
        if (!FSourcePath.isEmpty() && drop.attach(FbTestEnv::get().remote(FSourcePath)))
            drop.drop();
    }
    void SetUp() override
    {
        ServersTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(FSourceError.isEmpty()) << FSourceError.toStdString();
        // The program's "Database default" of script files.
        TScriptDestinationFrame::DatabaseCharsetHook() = DatabaseDefaultCharsetType;
        Database = ExtractTestRegistration(FSourcePath);
        // Set before Connect, because the character set is a parameter of the connection.
        Database->SetCharSet("NONE");
        Database->ClearModifications(false);
        ASSERT_TRUE(Database->Connect());
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, so Database may be null or
        // not connected.
        if (Database && Database->GetConnected())
            Database->Disconnect();
        Database.reset();
        // The hook is shared by all script destination frames and would otherwise outlive this
        // test.
        TScriptDestinationFrame::DatabaseCharsetHook() = nullptr;
        ServersTest::TearDown();
    }
    // Sends mouse events as a user would, so a disabled button does not react, whereas setChecked
    // would change it regardless.
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    std::unique_ptr<TIFDatabase> Database;
    QTemporaryDir Dir;
    static QString FSourcePath;
    static QString FSourceError;
};

QString EmployeeExtractWizard::FSourcePath;
QString EmployeeExtractWizard::FSourceError;

// Each case walks the pages from the source to the finish page, runs the extraction, checks the
// log and the script's bytes, then feeds the script to isql and compares the figures of the copy
// with those of the source.
TEST_F(EmployeeExtractWizard, AllMetadataAndDataRebuildTheDatabaseAndSayWhatTheyLeaveOut)
{
    struct Case {
        const char* Name;
        // The BLOB page's choice.
        bool BlobsAsStrings;
        // Named on the finish page and in the log, and not.
        std::vector<const char*> LeftOut, Kept;
    };
    // The two array columns are left out in both cases, as nothing here turns arrays on. The two
    // BLOB columns move from Kept to LeftOut when the BLOB page keeps its default.
    const Case cases[] = {
        // The arrays' own box stays off.
        {"BlobsAsStrings", true, {"JOB.LANGUAGE_REQ", "PROJ_DEPT_BUDGET.QUART_HEAD_CNT"},
         {"JOB.JOB_REQUIREMENT", "PROJECT.PROJ_DESC"}},
        {"DefaultLeavesTheBlobsOutAndSaysSo", false,
         {"JOB.JOB_REQUIREMENT", "JOB.LANGUAGE_REQ", "PROJECT.PROJ_DESC", "PROJ_DEPT_BUDGET.QUART_HEAD_CNT"},
         {}},
    };
    IscTestDb source;
    ASSERT_TRUE(source.attach(FbTestEnv::get().remote(FSourcePath))) << source.error().toStdString();
    const QStringList sourceFigures = Figures(source);
    source.detach();
    // Guards the comparison at the end: with no BLOB values in the source, losing them all would
    // go unnoticed.
    ASSERT_TRUE(sourceFigures.contains(QStringLiteral("JOB.JOB_REQUIREMENT values 29"))) << sourceFigures.join('\n').toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Held by pointer so that it can be destroyed halfway through the loop body, before the
        // script is run.
        auto wizard = std::make_unique<TRoundTripWizard>(Database.get());
        TRoundTripWizard& w = *wizard;
        w.AfterConstruction();
        w.show();
        w.ChooseSourceDatabase(Database.get());
        // Extracting everything drops the target and object pages, so Next leads straight to the
        // file page and from there to the BLOB page.
        Click(w.cbExtractAll);
        Click(w.buNext);
        ASSERT_EQ(w.ActivePage(), w.tsFile);
        // Save to file, in the database's own character set.
        EXPECT_TRUE(w.frmScriptDest->rbFile->isChecked());
        const QString script = Dir.filePath(QStringLiteral("%1.sql").arg(QString::fromLatin1(c.Name)));
        // keyClicks types into the existing text, so a suggested name has to be removed first.
        w.frmScriptDest->edFileName->clear();
        QTest::keyClicks(w.frmScriptDest->edFileName, script);
        const int databaseDefault = w.frmScriptDest->cbFileCharset->findText(QStringLiteral("Database default"));
        // findText gives -1 for a missing entry, and selecting index -1 would silently clear the
        // box.
        ASSERT_GE(databaseDefault, 0);
        w.frmScriptDest->cbFileCharset->setCurrentIndex(databaseDefault);
        Click(w.buNext);
        ASSERT_EQ(w.ActivePage(), w.tsBlob);
        // "Don't extract BLOB fields" is the page's default.
        EXPECT_TRUE(w.frmBlob->rbBlobNone->isChecked());
        if (c.BlobsAsStrings)
            Click(w.frmBlob->rbBlobStrings);
        Click(w.buNext);
        ASSERT_EQ(w.ActivePage(), w.tsOptions);
        // The rebuild goes into a database of its own.
        Click(w.chAddCreate);
        // The box starts ticked, so the single click must have cleared it. The script then has to
        // run inside the database that isql is connected to.
        ASSERT_FALSE(w.chAddCreate->isChecked());
        Click(w.buNext);
        ASSERT_EQ(w.ActivePage(), w.tsFinish);
        // Before Run the page names what the run leaves out.
        EXPECT_TRUE(w.laLeftOut->isVisible());
        // Kept for the comparison with the log line after the run.
        const QString leftOut = w.laLeftOut->text();
        for (const char* column : c.LeftOut)
            EXPECT_TRUE(leftOut.contains(QString::fromLatin1(column))) << column << " not in " << leftOut.toStdString();
        for (const char* column : c.Kept)
            EXPECT_FALSE(leftOut.contains(QString::fromLatin1(column))) << column << " in " << leftOut.toStdString();
        Click(w.RunButton());
        // The extraction runs on a thread, so both the wizard's own state and the end of the
        // thread are awaited before the log and the file are read.
        ASSERT_EVENTUALLY(!w.IsProcessing() && w.ThreadFinished, 120000);
        const QStringList log = w.ProgressFrame->LogLines();
        EXPECT_TRUE(w.ProgressFrame->Completed) << log.join('\n').toStdString();
        EXPECT_EQ(w.ProgressFrame->ErrorCount, 0) << log.join('\n').toStdString();
        // After the run the log says so too.
        const QStringList said = log.filter(QStringLiteral("written as NULL"));
        // Exactly one such line, and word for word the text of the finish page, so the user reads
        // the same list before and after the run.
        ASSERT_EQ(said.size(), 1) << log.join('\n').toStdString();
        EXPECT_EQ(said[0], leftOut);

        // A text file in UTF-8 (the connection's NONE), which the Script window is told.
        const QByteArray bytes = ReadAll(script);
        ASSERT_FALSE(bytes.isEmpty());
        // Plain ASCII letters in UTF-16 would each bring a zero byte, so one zero is enough to
        // tell the encodings apart.
        EXPECT_FALSE(bytes.contains('\0')) << "16-bit text";
        EXPECT_TRUE(bytes.startsWith("/* ")) << bytes.left(16).toHex().toStdString();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        // The decoder remembers invalid sequences, so the error is asked for after the whole text
        // was decoded.
        EXPECT_FALSE(utf8.hasError());
        // The closing commit shows that the script was written to its end.
        EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("COMMIT WORK;"))) << text.right(300).toStdString();
        ASSERT_EQ(w.Opened.size(), 1u);
        EXPECT_EQ(w.Opened[0].File, script);
        EXPECT_EQ(w.Opened[0].Charset, ctUtf8);
        // Ends the wizard before isql reads the script, so nothing of it still holds the file.
        wizard.reset();

        // The script rebuilds the database in a fresh one.
        const FbTestEnv& env = FbTestEnv::get();
        const QString copyPath = env.newDatabasePath(QStringLiteral("reports_extract_employee_copy"));
        IscTestDb copy;
        ASSERT_TRUE(copy.create(env.remote(copyPath), QStringLiteral("NONE"))) << copy.error().toStdString();
        // The test lets go of the empty copy so that isql works in it alone; attaching again
        // afterwards shows what was committed.
        copy.detach();
        QString isql;
        // The -b switch makes isql stop at the first error, so a broken statement fails here
        // instead of being skipped.
        EXPECT_TRUE(RunIsqlWith({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), script,
                                 env.remote(copyPath)},
                                &isql))
            << isql.toStdString();
        ASSERT_TRUE(copy.attach(env.remote(copyPath)));
        // Every row, and the BLOB values unless they were left out.
        QStringList expected = sourceFigures;
        // Rewrites the BLOB figures only: "JOB.JOB_REQUIREMENT values 29" becomes
        // "JOB.JOB_REQUIREMENT values 0", while lines with " rows " do not match. It works on a
        // copy, as the next case needs the source's figures unchanged.
        if (!c.BlobsAsStrings)
            expected.replaceInStrings(QRegularExpression(QStringLiteral(" values \\d+$")), QStringLiteral(" values 0"));
        EXPECT_EQ(Figures(copy).join('\n').toStdString(), expected.join('\n').toStdString());
        copy.drop();
    }
}

} // namespace
