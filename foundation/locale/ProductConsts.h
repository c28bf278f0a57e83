#pragma once

#include "foundation/util/UnknownBase.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class QObject;

namespace harlock {

class TBaseTolvAppConsts;

// Names, files and registry keys of a product or a server service.
class TToolConsts : public TUnknownBase {
public:
    TToolConsts() = default;
    ~TToolConsts() override = default;

    virtual QString GetFullName() const;
    virtual QString GetName() const = 0;
    // Base name of the help and manual files.
    virtual QString GetBaseFileName() const = 0;
    virtual QString GetHomePage() const = 0;
    virtual QString GetSupportMail() const = 0;
    virtual QString GetDocumentationPage() const = 0;
    virtual QString GetFaqPage() const = 0;
    virtual QString GetUpdateInfoPage() const = 0;
    virtual QString GetRegistryName() const = 0;
    virtual QString GetAppearanceKey() const = 0;
    virtual QString GetHelpFileName() const;
    virtual QString GetManualFileName() const;
    virtual QString GetOlderRegistryBranch() const;
    virtual QString GetRegistryBranch() const;

    // The application-constants object (set by the owner after creation).
    TBaseTolvAppConsts* Owner = nullptr;
};

// A product: owns the constants of its server services.
class TBaseManagerConsts : public TToolConsts {
public:
    TBaseManagerConsts() = default;
    QString GetName() const override;
    QString GetAppearanceKey() const override;
    virtual QString GetDownloadPage() const = 0;

    const std::vector<std::unique_ptr<TToolConsts>>& ServiceConsts() const { return FServices; }

protected:
    // Fills the service list; called by the application constants after construction.
    virtual void FillServiceConsts(std::vector<std::unique_ptr<TToolConsts>>& list);

private:
    friend class TBaseTolvAppConsts;
    std::vector<std::unique_ptr<TToolConsts>> FServices;
};

// Web addresses and the support mail of the product, as product settings. Empty by
// default: the program shows no web link while its address is empty.
struct THarlockWebSettings {
    QString MakerHomePage;
    QString HomePage;
    QString DocumentationPage;
    QString FaqPage;
    QString DownloadPage;
    QString UpdateInfoPage;
    QString SupportMail;
    QString SupportPage;
};
THarlockWebSettings HarlockWebSettings();
void SetHarlockWebSettings(const THarlockWebSettings& settings);

class THarlockConsts : public TBaseManagerConsts {
public:
    QString GetName() const override;
    QString GetFullName() const override;
    QString GetBaseFileName() const override;
    QString GetHomePage() const override;
    QString GetSupportMail() const override;
    QString GetDocumentationPage() const override;
    QString GetFaqPage() const override;
    QString GetUpdateInfoPage() const override;
    QString GetDownloadPage() const override;
    QString GetRegistryName() const override;
    QString GetOlderRegistryBranch() const override;

protected:
    void FillServiceConsts(std::vector<std::unique_ptr<TToolConsts>>& list) override;
};

// The application constants: server-family values and the product's constants.
class TBaseTolvAppConsts {
public:
    TBaseTolvAppConsts() = default;
    virtual ~TBaseTolvAppConsts() = default;

    TBaseManagerConsts* Product();
    QString GetAppRepositoryKey();
    QString GetAppSSHKey();
    QString GetAppSupportPage() const;

    virtual QString GetServerFamily() const { return {}; }
    virtual QString GetDefaultServerPort() const { return {}; }
    virtual QString GetDefaultServerService() const { return {}; }
    virtual bool SupportsSSHTunnel() const { return false; }
    virtual bool SupportsHTTPTunnel() const { return false; }
    // A repository of registered hosts and databases for comparison; the caller owns it.
    virtual std::unique_ptr<QObject> CreateFilteredRepository() const { return nullptr; }

protected:
    virtual std::unique_ptr<TBaseManagerConsts> CreateProductConsts() const = 0;

private:
    std::unique_ptr<TBaseManagerConsts> FProduct;
};

class TIBTolvAppConsts : public TBaseTolvAppConsts {
public:
    QString GetServerFamily() const override;
    QString GetDefaultServerPort() const override;
    QString GetDefaultServerService() const override;
    bool SupportsSSHTunnel() const override { return true; }
    bool SupportsHTTPTunnel() const override { return false; }
    std::unique_ptr<QObject> CreateFilteredRepository() const override;

    // The InterBase/Firebird repository is made by the model layer, which installs the
    // factory; without one CreateFilteredRepository gives nothing.
    using TRepositoryFactory = std::function<std::unique_ptr<QObject>()>;
    static void SetRepositoryFactory(TRepositoryFactory factory);
    // The storing filter of such a copy: every property except "Name", "Tag", "Keywords"
    // and "Functions" of components.
    static bool FilteredRepositoryStoresProperty(bool isComponent, const QString& propertyName);

protected:
    std::unique_ptr<TBaseManagerConsts> CreateProductConsts() const override;
};

// The process's application constants.
TBaseTolvAppConsts* GetIBAppConsts();

// The first service constants of the product's list that is a T or derives from it.
template <typename T> T* FindServiceConsts(TBaseManagerConsts* product)
{
    if (!product)
        return nullptr;
    for (const auto& consts : product->ServiceConsts())
        if (auto* found = dynamic_cast<T*>(consts.get()))
            return found;
    return nullptr;
}

} // namespace harlock
