// The format pages of the export wizard on their own: each shows its options, writes a
// changed control into them at once (not while its owner fills the controls) and stores
// every control on request.
#include "dataio/export/ExportEngine.h"
#include "dataio/export/ExportSQLPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

void Type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

TEST(ExportFormatPages, SqlPageShowsWritesAndStoresItsOptions)
{
    TSQLOptions shown;
    shown.TableName = QStringLiteral("STOCK");
    shown.CreateTable = true;
    shown.CommitRecCount = 250;
    shown.CommitAfterScript = true;
    shown.CommitStatement = QStringLiteral("COMMIT;");
    shown.StatementTerm = QLatin1Char('^');
    TExportSQLPage page;
    page.LoadFrom(shown);
    EXPECT_EQ(page.edSQLTableName->text(), QStringLiteral("STOCK"));
    EXPECT_TRUE(page.chSQLCreateTable->isChecked());
    EXPECT_EQ(page.edSQLCommitRecCount->value(), 250);
    EXPECT_TRUE(page.chSQLCommitAfterScript->isChecked());
    EXPECT_EQ(page.edSQLCommitStatement->text(), QStringLiteral("COMMIT;"));
    EXPECT_EQ(page.edSQLStatementTerm->text(), QStringLiteral("^"));

    // Each control writes its own option only.
    struct TCase {
        const char* Name;
        std::function<void(TExportSQLPage&)> Act;
        std::function<bool(const TSQLOptions&)> Changed;
    };
    const TCase cases[] = {
        {"table name", [](TExportSQLPage& p) { Type(p.edSQLTableName, QStringLiteral("T2")); },
         [](const TSQLOptions& o) { return o.TableName == QStringLiteral("T2"); }},
        {"create table", [](TExportSQLPage& p) { p.chSQLCreateTable->setChecked(false); },
         [](const TSQLOptions& o) { return !o.CreateTable; }},
        {"commit count", [](TExportSQLPage& p) { p.edSQLCommitRecCount->setValue(10); },
         [](const TSQLOptions& o) { return o.CommitRecCount == 10; }},
        {"commit after script", [](TExportSQLPage& p) { p.chSQLCommitAfterScript->setChecked(false); },
         [](const TSQLOptions& o) { return !o.CommitAfterScript; }},
        {"commit statement", [](TExportSQLPage& p) { Type(p.edSQLCommitStatement, QStringLiteral("GO")); },
         [](const TSQLOptions& o) { return o.CommitStatement == QStringLiteral("GO"); }},
        {"terminator: the first character", [](TExportSQLPage& p) { Type(p.edSQLStatementTerm, QStringLiteral("GO")); },
         [](const TSQLOptions& o) { return o.StatementTerm == QLatin1Char('G'); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExportSQLPage bound;
        bound.LoadFrom(shown);
        TSQLOptions options;
        options.Assign(&shown);
        bool quiet = false;
        bound.Bind(&options, [&quiet] { return quiet; });
        c.Act(bound);
        EXPECT_TRUE(c.Changed(options));
        int same = 0;
        same += options.TableName == shown.TableName;
        same += options.CreateTable == shown.CreateTable;
        same += options.CommitRecCount == shown.CommitRecCount;
        same += options.CommitAfterScript == shown.CommitAfterScript;
        same += options.CommitStatement == shown.CommitStatement;
        same += options.StatementTerm == shown.StatementTerm;
        EXPECT_EQ(same, 5); // the other five options are untouched

        // While the owner fills the controls nothing is written.
        quiet = true;
        bound.LoadFrom(shown);
        EXPECT_TRUE(c.Changed(options));
    }

    // An empty terminator keeps the options' one; every other control is stored.
    TSQLOptions stored;
    page.edSQLStatementTerm->clear();
    page.StoreInto(stored);
    EXPECT_EQ(stored.StatementTerm, QLatin1Char(';'));
    EXPECT_EQ(stored.TableName, QStringLiteral("STOCK"));
    EXPECT_TRUE(stored.CreateTable);
    EXPECT_EQ(stored.CommitRecCount, 250);
    EXPECT_TRUE(stored.CommitAfterScript);
    EXPECT_EQ(stored.CommitStatement, QStringLiteral("COMMIT;"));
}

} // namespace
} // namespace harlock
