// FormatSQLText: the formatter of the database's server type with the stored settings.
#include "servers/FormatSQLText.h"

#include "foundation/util/CommonClasses.h"
#include "ibmodel/IBMeta.h"
#include "servers/IFServer.h"
#include "servers/ServerStartup.h"
#include "tests/servers/LiveServersSupport.h"
#include "settings/IBOptions.h"
#include "settings/SQLToolOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

// Every length in the expected texts comes from stored settings: the leading tab becomes spaces,
// and the list indent of 4 is added to that. With a tab of 4 columns SELECT starts after 4 spaces
// and its fields after 4 + 4 = 8.
TEST(FormatSQLText, TakesTheStoredOptionsMarginAndTabs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The variable belongs to the whole process, so its value is kept here and put back at the
    // end. Otherwise later tests would look for their registry in a directory that is gone by
    // then.
    const QByteArray saved = qgetenv("HARLOCK_REGISTRY_FILE");
    qputenv("HARLOCK_REGISTRY_FILE", dir.filePath("registry.sqlite").toLocal8Bit());
    {
        // The inner block ends the startup object, and with it the work on the registry, before
        // the variable is restored and the temporary directory is removed.
        TServerKindStartup startup;
        ASSERT_TRUE(startup.LoadRepository());
        TIBAppSettings* settings = GetAppSettings();
        ASSERT_NE(settings, nullptr);
        TBaseSQLFormatterOptions* formatter = settings->GetFormatter();
        formatter->CaseReservedWord = TBaseSQLFormatterOptions::cwUpper;
        formatter->OptionCRLFFirstElement = TBaseSQLFormatterOptions::crSelect;
        formatter->ListIndent = 4;
        settings->GetEditor()->Display.RightMargin = 30;
        // Text that is not a number must not stop the formatting; the first result shows a tab of
        // 4 columns in its place.
        settings->GetEditor()->General.TabStops = "not a number";
        TIFDatabase* db = startup.Repository()->AddIFDatabase();
        const TIFServer& server = *static_cast<TIFServer*>(startup.Server());
        // The tab before the statement counts 4 columns.
        EXPECT_EQ(FormatSQLText(server, QStringLiteral("\tselect aaaaaaaa, bbbbbbbb from t"), db),
                  QStringLiteral("    SELECT\r\n        aaaaaaaa,\r\n        bbbbbbbb\r\n    FROM t"));
        // Nothing is reloaded between the two calls, so the formatter has to read the setting on
        // each call. Now the tab gives 2 columns and the field stands at 2 + 4 = 6.
        settings->GetEditor()->General.TabStops = "2";
        EXPECT_EQ(FormatSQLText(server, QStringLiteral("\tselect a from t"), db),
                  QStringLiteral("  SELECT\r\n      a\r\n  FROM t"));
    }
    // qgetenv gives an empty array for an unset variable and for an empty one, so both end up
    // unset.
    if (saved.isEmpty())
        qunsetenv("HARLOCK_REGISTRY_FILE");
    else
        qputenv("HARLOCK_REGISTRY_FILE", saved);
}

namespace {

// The list of schema statements is empty: the formatter works on text alone and needs only the
// connection and its server kind.
class LiveFormatSQLText : public test::LiveServersTest {
protected:
    LiveFormatSQLText() : LiveServersTest("fmtsql", {}) {}
};

} // namespace

// A registration connected to the test server: its server kind picks the InterBase/Firebird
// formatter, which takes the stored options, the margin and the tab size.
TEST_F(LiveFormatSQLText, ConnectedRegistrationTakesTheStoredOptions)
{
    EXPECT_EQ(Server.GetServerVersionKind(&Db()), int32_t(TServerTypes::sqlFirebird21));
    TBaseSQLFormatterOptions* formatter = Settings()->GetFormatter();
    formatter->CaseReservedWord = TBaseSQLFormatterOptions::cwUpper;
    formatter->OptionCRLFFirstElement = TBaseSQLFormatterOptions::crSelect;
    formatter->ListIndent = 4;
    Settings()->GetEditor()->Display.RightMargin = 30;
    Settings()->GetEditor()->General.TabStops = "x";
    EXPECT_EQ(FormatSQLText(Server, QStringLiteral("\tselect aaaaaaaa, bbbbbbbb from t"), &Db()),
              QStringLiteral("    SELECT\r\n        aaaaaaaa,\r\n        bbbbbbbb\r\n    FROM t"));
    Settings()->GetEditor()->General.TabStops = "3";
    // A tab of 3 columns plus the list indent of 4 puts the field after 7 spaces.
    EXPECT_EQ(FormatSQLText(Server, QStringLiteral("\tselect a from t"), &Db()),
              QStringLiteral("   SELECT\r\n       a\r\n   FROM t"));
}
