/*
 * Checks the constants that name the product, its registry branches and its services, and then the
 * version and theme queries. The product comes from the one application object that GetIBAppConsts
 * returns, and the services come from the product's list. Web settings, the repository factory and
 * the theme query are process-wide, so a test that changes one sets a default or null again before
 * it ends. Template versions are read from small files written to a temporary directory.
 */
#include "foundation/locale/ProductConsts.h"
#include "foundation/locale/ServiceConsts.h"
#include "foundation/locale/VersionInfo.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(ProductConsts, ProductNamesAndKeys)
{
    TBaseTolvAppConsts* app = GetIBAppConsts();
    ASSERT_EQ(app, GetIBAppConsts());
    TBaseManagerConsts* product = app->Product();
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->GetName(), QStringLiteral("Dunmere"));
    EXPECT_EQ(product->GetFullName(), QStringLiteral("Dunmere for InterBase and Firebird"));
    EXPECT_EQ(product->GetBaseFileName(), QStringLiteral("Harlock"));
    EXPECT_EQ(product->GetHelpFileName(), QStringLiteral("Harlock.chm"));
    EXPECT_EQ(product->GetManualFileName(), QStringLiteral("Harlock.pdf"));
    EXPECT_EQ(product->GetRegistryName(), QStringLiteral("Fenwold4"));
    EXPECT_EQ(product->GetRegistryBranch(), QStringLiteral("\\Software\\Tolv\\Fenwold4"));
    EXPECT_EQ(product->GetAppearanceKey(),
              QStringLiteral("\\Software\\Tolv\\Fenwold4\\Preferences\\Appearance"));
    EXPECT_EQ(product->GetOlderRegistryBranch(), QStringLiteral("\\Software\\Tolv\\Fenwold"));
    // Web addresses are empty until set: no placeholder domain anywhere.
    EXPECT_TRUE(product->GetUpdateInfoPage().isEmpty());
    EXPECT_TRUE(product->GetHomePage().isEmpty());
    EXPECT_TRUE(app->GetAppSupportPage().isEmpty());
    EXPECT_EQ(app->GetAppRepositoryKey(), QStringLiteral("\\Software\\Tolv\\Fenwold4\\Repository"));
    EXPECT_EQ(app->GetAppSSHKey(), QStringLiteral("\\Software\\Tolv\\Fenwold4\\SSH"));
    EXPECT_EQ(app->GetDefaultServerPort(), QStringLiteral("3050"));
    EXPECT_EQ(app->GetDefaultServerService(), QStringLiteral("gds_db"));
    EXPECT_TRUE(app->SupportsSSHTunnel());
    EXPECT_FALSE(app->SupportsHTTPTunnel());

    // Without a server family the full name is the name alone.
    THarlockConsts alone;
    // This object is built directly and has no server family, whereas the same call on product
    // above adds "for InterBase and Firebird".
    EXPECT_EQ(alone.GetFullName(), QStringLiteral("Dunmere"));

    // Web addresses are settings.
    THarlockWebSettings web = HarlockWebSettings();
    // One field of a copy is changed and the whole copy is set, so the other addresses keep their
    // values.
    web.HomePage = QStringLiteral("https://mirror.example/");
    SetHarlockWebSettings(web);
    // product was obtained before the change, so the getter has to look up the settings at call
    // time, not at construction.
    EXPECT_EQ(product->GetHomePage(), QStringLiteral("https://mirror.example/"));
    SetHarlockWebSettings(THarlockWebSettings());

    EXPECT_EQ(app->CreateFilteredRepository(), nullptr);
    TIBTolvAppConsts::SetRepositoryFactory([] {
        auto repository = std::make_unique<QObject>();
        repository->setObjectName(QStringLiteral("copy"));
        return repository;
    });
    EXPECT_EQ(app->CreateFilteredRepository()->objectName(), QStringLiteral("copy"));
    TIBTolvAppConsts::SetRepositoryFactory(nullptr);
    for (const char* skipped : {"Name", "Tag", "Keywords", "Functions"})
        EXPECT_FALSE(
            TIBTolvAppConsts::FilteredRepositoryStoresProperty(true, QString::fromLatin1(skipped)));
    // The flag decides for Name: refused with true, stored with false. A property outside the four
    // names is stored even with true.
    EXPECT_TRUE(TIBTolvAppConsts::FilteredRepositoryStoresProperty(false, QStringLiteral("Name")));
    EXPECT_TRUE(
        TIBTolvAppConsts::FilteredRepositoryStoresProperty(true, QStringLiteral("Aliases")));
}

TEST(ProductConsts, ServiceConstantsAndTemplates)
{
    TBaseManagerConsts* product = GetIBAppConsts()->Product();
    struct Case {
        const char* title;
        const char* ext;
        const char* kind;
    } cases[] = {
        {"Backup Database", ".bmt", "IBBackupDatabaseService"},
        {"Restore Database", ".rmt", "IBRestoreDatabaseService"},
        {"Database Validation", ".vmt", "IBDatabaseValidationService"},
        {"Database Statistics", ".smt", "IBDatabaseStatisticsService"},
        {"Bring Online or Shutdown Database", ".hmt", "IBStartStopDatabaseService"},
        {"Rebuild or Recompute Database Indices", ".imt", "IBRebuildIndexService"},
        {"Purge Database Tables", ".pmt", "IBPurgeService"},
    };
    // The loop below indexes the service list by table position, so the sizes must agree first;
    // reordering the services means reordering the table.
    ASSERT_EQ(product->ServiceConsts().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto* service = dynamic_cast<TBaseServiceConsts*>(product->ServiceConsts()[i].get());
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->GetName(), QString::fromLatin1(cases[i].title));
        EXPECT_EQ(service->GetFullName(), QString::fromLatin1(cases[i].title));
        EXPECT_EQ(service->GetTemplateExt(), QString::fromLatin1(cases[i].ext));
        // The section is the service kind, while the registry branch ends in the title: the first
        // row gives IBBackupDatabaseService here and Services\Backup Database there.
        EXPECT_EQ(service->GetTemplateSection(), QString::fromLatin1(cases[i].kind));
        EXPECT_EQ(service->GetBaseFileName(), QStringLiteral("Harlock"));
        EXPECT_EQ(service->GetRegistryBranch(),
                  QStringLiteral("\\Software\\Tolv\\Fenwold4\\Services\\") +
                      QString::fromLatin1(cases[i].title));
    }
    // The search takes the first entry that has the requested type. A concrete type finds its own
    // entry, here index 1; the base type fits all entries and gives index 0; a type no entry has
    // gives null.
    auto* restore = FindServiceConsts<TIBRestoreDatabaseServiceConsts>(product);
    EXPECT_EQ(restore, product->ServiceConsts()[1].get());
    EXPECT_EQ(FindServiceConsts<TBaseServiceConsts>(product), product->ServiceConsts()[0].get());
    EXPECT_EQ(FindServiceConsts<THarlockConsts>(product), nullptr);

    auto* backup = FindServiceConsts<TIBBackupDatabaseServiceConsts>(product);
    EXPECT_EQ(backup->GetTemplateFilter(),
              QStringLiteral("Backup Database templates (*.bmt)|*.bmt|All files (*.*)|*.*"));
    EXPECT_EQ(backup->GetTemplatesKey(), QStringLiteral("Templates"));
    // Put 0 in place of %d and the key is Line0, as in the first template file below.
    EXPECT_EQ(backup->GetCommentLineKey(), QStringLiteral("Line%d"));
    ITemplateConsts* templates = backup->QueryInterface<ITemplateConsts>();
    ASSERT_NE(templates, nullptr);
    // The count goes to 1 and back to 0, yet the object must live on, since templates and the
    // product's list still refer to it.
    EXPECT_EQ(backup->AddRef(), 1);
    EXPECT_EQ(backup->Release(), 0);

    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    };
    const QString mine =
        write("a.bmt", "[#General#]\r\nProduct=ibbackupdatabaseservice\r\nVersion=1\r\n"
                       "[#Comment#]\r\nLine0=nightly\r\n[General]\r\nx=1\r\n");
    const QString other =
        write("b.bmt", "[#General#]\r\nProduct=IBRestoreDatabaseService\r\nVersion=1\r\n");
    const QString noVersion = write("c.bmt", "[#General#]\r\nProduct=IBBackupDatabaseService\r\n");
    // A product match without regard to case gives the Version value, or 0 if that key is absent.
    // Another product's template and a missing file both give -1, so 0 still means that the
    // product matched.
    EXPECT_EQ(GetTemplateVersion(*templates, mine), 1);
    EXPECT_EQ(GetTemplateVersion(*templates, other), -1);
    EXPECT_EQ(GetTemplateVersion(*templates, noVersion), 0);
    EXPECT_EQ(GetTemplateVersion(*templates, dir.filePath(QStringLiteral("none.bmt"))), -1);
}

TEST(ProductConsts, VersionAndTheme)
{
    uint16_t major, minor, release, build;
    // The four numbers come back through references. With 4, 2, 1 and build 7, the version text
    // would be 4.2.1 and the file version 4.2.1.7.
    GetAppVersionNumbers(major, minor, release, build);
    EXPECT_EQ(GetAppVersionText(), QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release));
    EXPECT_NE(GetAppVersionText(), QStringLiteral("0.0.0")); // numbers of the build
    EXPECT_EQ(GetAppBuildNumber(), build);
    EXPECT_EQ(GetAppFileVersion(), GetAppVersionText() + QStringLiteral(".%1").arg(build));
    EXPECT_EQ(GetVersionTranslationText(), QStringLiteral("040904E4"));
    EXPECT_EQ(GetVersionString(QStringLiteral("NoSuchString")), QString());

    EXPECT_TRUE(IsVisualThemeActive()); // the tests run a QApplication
    SetVisualThemeQuery([] { return false; });
    EXPECT_FALSE(IsVisualThemeActive());
    // A query that throws counts as no theme; the exception must not reach the caller.
    SetVisualThemeQuery([]() -> bool { throw std::runtime_error("no style"); });
    EXPECT_FALSE(IsVisualThemeActive());
    SetVisualThemeQuery(nullptr);
}

} // namespace
} // namespace harlock
