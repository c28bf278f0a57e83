/*
 * Builds the names, help file names, registry branches and web addresses of the product and its
 * database services. GetIBAppConsts gives the one application object, whose Product method creates
 * the product constants on first use, sets their Owner and then has the service list filled. The
 * services point back to the product and derive their help file name and registry branch from it.
 * Web settings and the repository factory sit in process-wide locked holders, so what the getters
 * return depends on what was installed before the call.
 */
#include "foundation/locale/ProductConsts.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/locale/ServiceConsts.h"
#include "platform/Locked.h"

#include <QObject>

namespace harlock {

namespace {

// The holder is a function-local static, so it is built on the first call and can be used during
// the static initialization of other source files.
TLocked<THarlockWebSettings>& webSettings()
{
    static TLocked<THarlockWebSettings> settings;
    return settings;
}

TLocked<TIBTolvAppConsts::TRepositoryFactory>& repositoryFactory()
{
    static TLocked<TIBTolvAppConsts::TRepositoryFactory> factory;
    return factory;
}

} // namespace

THarlockWebSettings HarlockWebSettings()
{
    // Returns the whole set by value. Each page getter below asks anew, so a later
    // SetHarlockWebSettings shows in the next call without rebuilding the product.
    return webSettings().Get();
}

void SetHarlockWebSettings(const THarlockWebSettings& settings)
{
    webSettings().Set(settings);
}

QString TToolConsts::GetFullName() const
{
    // Owner is null until TBaseTolvAppConsts::Product sets it; before that the full name is just
    // the name. With the InterBase application object as owner the result is "Dunmere for
    // InterBase and Firebird".
    const QString family = Owner ? Owner->GetServerFamily() : QString();
    return family.isEmpty() ? GetName() : GetName() + QStringLiteral(" for ") + family;
}

QString TToolConsts::GetHelpFileName() const
{
    return GetBaseFileName() + QStringLiteral(".chm");
}

QString TToolConsts::GetManualFileName() const
{
    return GetBaseFileName() + QStringLiteral(".pdf");
}

QString TToolConsts::GetOlderRegistryBranch() const
{
    return {};
}

QString TToolConsts::GetRegistryBranch() const
{
    // For the product this gives "\Software\Tolv\Fenwold4". The repository, SSH, appearance and
    // service keys are all appended to this branch, so changing it moves them together.
    return QStringLiteral("\\Software\\Tolv\\") + GetRegistryName();
}

QString TBaseManagerConsts::GetName() const
{
    return QStringLiteral("Dunmere");
}

QString TBaseManagerConsts::GetAppearanceKey() const
{
    return GetRegistryBranch() + QStringLiteral("\\Preferences\\Appearance");
}

void TBaseManagerConsts::FillServiceConsts(std::vector<std::unique_ptr<TToolConsts>>&) {}

QString THarlockConsts::GetName() const
{
    return QStringLiteral("Dunmere");
}

QString THarlockConsts::GetFullName() const
{
    return TToolConsts::GetFullName();
}

QString THarlockConsts::GetBaseFileName() const
{
    return QStringLiteral("Harlock");
}

QString THarlockConsts::GetHomePage() const
{
    return HarlockWebSettings().HomePage;
}

QString THarlockConsts::GetSupportMail() const
{
    return HarlockWebSettings().SupportMail;
}

QString THarlockConsts::GetDocumentationPage() const
{
    return HarlockWebSettings().DocumentationPage;
}

QString THarlockConsts::GetFaqPage() const
{
    return HarlockWebSettings().FaqPage;
}

QString THarlockConsts::GetUpdateInfoPage() const
{
    return HarlockWebSettings().UpdateInfoPage;
}

QString THarlockConsts::GetDownloadPage() const
{
    return HarlockWebSettings().DownloadPage;
}

QString THarlockConsts::GetRegistryName() const
{
    return QStringLiteral("Fenwold4");
}

QString THarlockConsts::GetOlderRegistryBranch() const
{
    return QStringLiteral("\\Software\\Tolv\\Fenwold");
}

void THarlockConsts::FillServiceConsts(std::vector<std::unique_ptr<TToolConsts>>& list)
{
    // Each service gets this product as a plain pointer. The product owns the list, so the pointer
    // stays valid for as long as the service is in it.
    list.push_back(std::make_unique<TIBBackupDatabaseServiceConsts>(this));
    list.push_back(std::make_unique<TIBRestoreDatabaseServiceConsts>(this));
    list.push_back(std::make_unique<TIBDatabaseValidationServiceConsts>(this));
    list.push_back(std::make_unique<TIBDatabaseStatisticsServiceConsts>(this));
    list.push_back(std::make_unique<TIBStartStopDatabaseServiceConsts>(this));
    list.push_back(std::make_unique<TIBRebuildIndexServiceConsts>(this));
    list.push_back(std::make_unique<TIBPurgeServiceConsts>(this));
}

// Creates the product on the first call and keeps it for the life of this object. When
// CreateProductConsts gives null, nothing is stored, the caller gets null and the next call tries
// again. The creation takes no lock.
TBaseManagerConsts* TBaseTolvAppConsts::Product()
{
    if (!FProduct) {
        FProduct = CreateProductConsts();
        if (FProduct) {
            // Owner is set before the list is filled, so a FillServiceConsts override can already
            // use it.
            FProduct->Owner = this;
            FProduct->FillServiceConsts(FProduct->FServices);
        }
    }
    return FProduct.get();
}

QString TBaseTolvAppConsts::GetAppRepositoryKey()
{
    TBaseManagerConsts* product = Product();
    // Without a product the key is empty rather than a bare "\Repository".
    return product ? product->GetRegistryBranch() + QStringLiteral("\\Repository") : QString();
}

QString TBaseTolvAppConsts::GetAppSSHKey()
{
    TBaseManagerConsts* product = Product();
    return product ? product->GetRegistryBranch() + QStringLiteral("\\SSH") : QString();
}

QString TBaseTolvAppConsts::GetAppSupportPage() const
{
    return HarlockWebSettings().SupportPage;
}

QString TIBTolvAppConsts::GetServerFamily() const
{
    return QStringLiteral("InterBase and Firebird");
}

QString TIBTolvAppConsts::GetDefaultServerPort() const
{
    return QStringLiteral("3050");
}

QString TIBTolvAppConsts::GetDefaultServerService() const
{
    return QStringLiteral("gds_db");
}

std::unique_ptr<TBaseManagerConsts> TIBTolvAppConsts::CreateProductConsts() const
{
    return std::make_unique<THarlockConsts>();
}

void TIBTolvAppConsts::SetRepositoryFactory(TRepositoryFactory factory)
{
    repositoryFactory().Set(std::move(factory));
}

bool TIBTolvAppConsts::FilteredRepositoryStoresProperty(bool isComponent,
                                                        const QString& propertyName)
{
    // The excluded names apply to components only: "tag" of a component gives false, while "Tag"
    // of any other object gives true.
    if (!isComponent)
        return true;
    for (const char* name : {"Name", "Tag", "Keywords", "Functions"})
        if (propertyName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

std::unique_ptr<QObject> TIBTolvAppConsts::CreateFilteredRepository() const
{
    // The factory is copied into a local and called through that copy. An empty function means
    // that none was installed, and the result is then null.
    const TRepositoryFactory factory = repositoryFactory().Get();
    return factory ? factory() : nullptr;
}

TBaseTolvAppConsts* GetIBAppConsts()
{
    static TIBTolvAppConsts consts;
    return &consts;
}

// Service constants -------------------------------------------------------------------------

QString TBaseServiceConsts::GetBaseFileName() const
{
    // A service has no help file of its own: it takes the product's base name, so its help file is
    // "Harlock.chm" too.
    return FProduct ? FProduct->GetBaseFileName() : QString();
}

QString TBaseServiceConsts::GetRegistryBranch() const
{
    // For the backup service this gives "\Software\Tolv\Fenwold4\Services\Backup Database". The
    // title is part of the key, so changing the title also changes where its settings are looked
    // up.
    return (FProduct ? FProduct->GetRegistryBranch() : QString()) + QStringLiteral("\\Services\\") +
           GetName();
}

QString TBaseServiceConsts::GetTemplateFilter() const
{
    const QString ext = GetTemplateExt();
    // With the extension ".bmt" this gives "Backup Database templates (*.bmt)|*.bmt|All files
    // (*.*)|*.*", pairs of label and pattern separated by bars.
    return GetName() + QStringLiteral(" templates (*") + ext + QStringLiteral(")|*") + ext +
           QStringLiteral("|All files (*.*)|*.*");
}

int GetTemplateVersion(const ITemplateConsts& consts, const QString& fileName)
{
    const TQLocalIniFile file(fileName);
    const QString marker = consts.GetTemplateMarkerSection();
    if (!file.SectionExists(marker))
        return -1;
    const QString kind = file.ReadString(marker, consts.GetTemplateKindKey(), QString());
    // The kind tells one service's templates from another's. A file with
    // Product=IBBackupDatabaseService and Version=3 in "#General#" gives 3 for the backup service
    // and -1 for the restore service.
    if (kind.compare(consts.GetTemplateSection(), Qt::CaseInsensitive) != 0)
        return -1;
    // A missing version is read as "0", and text that is no number also becomes 0 through toInt,
    // so -1 stays reserved for files of another kind.
    return file.ReadString(marker, consts.GetTemplateVersionKey(), QStringLiteral("0")).toInt();
}

} // namespace harlock
