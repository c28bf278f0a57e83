/*
 * Describes the database services of a product: their titles, template file extensions and the
 * sections and keys by which a template file is recognized. TBaseServiceConsts supplies the shared
 * answers through two interfaces, TToolConsts for names and registry paths and ITemplateConsts for
 * templates. A macro then makes one small class per service that differs only in title, extension
 * and kind. GetTemplateVersion works through ITemplateConsts alone, so it needs to know nothing of
 * the concrete service.
 */
#pragma once

#include "foundation/locale/ProductConsts.h"

#include <QString>

namespace harlock {

// What the template dialogs and the template-version check read of a service.
class ITemplateConsts {
public:
    virtual ~ITemplateConsts() = default;
    virtual QString GetTemplateFilter() const = 0;
    virtual QString GetTemplateExt() const = 0;
    virtual QString GetTemplatesKey() const = 0;
    virtual QString GetListItemFormat() const = 0;
    virtual bool GetListFlag() const = 0;
    virtual QString GetCommentSection() const = 0;
    virtual QString GetCommentLineKey() const = 0;
    virtual QString GetTemplateMarkerSection() const = 0;
    virtual QString GetTemplateKindKey() const = 0;
    virtual QString GetTemplateVersionKey() const = 0;
    virtual QString GetTemplateSection() const = 0;
};

// Both bases declare their getters as pure virtual, so a concrete service has to supply only
// GetName and GetTemplateSection; the rest has a default here.
class TBaseServiceConsts : public TToolConsts, public ITemplateConsts {
public:
    // The product is borrowed, not owned, and must outlive the service. Null is accepted: the base
    // file name is then empty and the registry branch starts at "\Services\".
    explicit TBaseServiceConsts(const TToolConsts* product) : FProduct(product) {}

    // Replaces the inherited version that appends the server family, so a service is shown by its
    // bare title.
    QString GetFullName() const override { return GetName(); }
    QString GetRegistryName() const override { return GetName(); }
    QString GetBaseFileName() const override;
    // The web, mail and appearance values belong to the product, so a service answers with empty
    // strings.
    QString GetHomePage() const override { return {}; }
    QString GetSupportMail() const override { return {}; }
    QString GetDocumentationPage() const override { return {}; }
    QString GetFaqPage() const override { return {}; }
    QString GetUpdateInfoPage() const override { return {}; }
    QString GetAppearanceKey() const override { return {}; }
    QString GetRegistryBranch() const override;

    QString GetTemplateExt() const override { return QStringLiteral(".mt"); }
    // Declared pure again: there is no sensible common kind, and a shared one would make templates
    // of different services pass for each other.
    QString GetTemplateSection() const override = 0;

    QString GetTemplateFilter() const override;
    QString GetTemplatesKey() const override { return QStringLiteral("Templates"); }
    QString GetListItemFormat() const override { return {}; }
    bool GetListFlag() const override { return false; }
    QString GetCommentSection() const override { return QStringLiteral("#Comment#"); }
    QString GetCommentLineKey() const override { return QStringLiteral("Line%d"); }
    // GetTemplateVersion looks for this section first, then reads the two keys below from it.
    // Changing one of the three makes existing template files unrecognized or reads their version
    // as 0.
    QString GetTemplateMarkerSection() const override { return QStringLiteral("#General#"); }
    QString GetTemplateKindKey() const override { return QStringLiteral("Product"); }
    QString GetTemplateVersionKey() const override { return QStringLiteral("Version"); }

    const TToolConsts* Product() const { return FProduct; }

private:
    const TToolConsts* FProduct;
};

// Makes a service class with the inherited constructor. Title, Ext and Kind must be string
// literals, because QStringLiteral takes nothing else. Each service is a type of its own, which
// lets FindServiceConsts pick it by dynamic_cast.
#define HARLOCK_SERVICE_CONSTS(Class, Title, Ext, Kind)                                            \
    class Class : public TBaseServiceConsts {                                                      \
    public:                                                                                        \
        using TBaseServiceConsts::TBaseServiceConsts;                                              \
        QString GetName() const override { return QStringLiteral(Title); }                         \
        QString GetTemplateExt() const override { return QStringLiteral(Ext); }                    \
        QString GetTemplateSection() const override { return QStringLiteral(Kind); }               \
    };

// Title also ends the service's registry branch, and Kind is compared with the "Product" value in
// template files, so both are stored data as well as text. A new service must also be added in
// THarlockConsts::FillServiceConsts to appear in the product's list.
HARLOCK_SERVICE_CONSTS(TIBBackupDatabaseServiceConsts, "Backup Database", ".bmt",
                       "IBBackupDatabaseService")
HARLOCK_SERVICE_CONSTS(TIBRestoreDatabaseServiceConsts, "Restore Database", ".rmt",
                       "IBRestoreDatabaseService")
HARLOCK_SERVICE_CONSTS(TIBDatabaseValidationServiceConsts, "Database Validation", ".vmt",
                       "IBDatabaseValidationService")
HARLOCK_SERVICE_CONSTS(TIBDatabaseStatisticsServiceConsts, "Database Statistics", ".smt",
                       "IBDatabaseStatisticsService")
HARLOCK_SERVICE_CONSTS(TIBStartStopDatabaseServiceConsts, "Bring Online or Shutdown Database",
                       ".hmt", "IBStartStopDatabaseService")
HARLOCK_SERVICE_CONSTS(TIBRebuildIndexServiceConsts, "Rebuild or Recompute Database Indices",
                       ".imt", "IBRebuildIndexService")
HARLOCK_SERVICE_CONSTS(TIBPurgeServiceConsts, "Purge Database Tables", ".pmt", "IBPurgeService")

#undef HARLOCK_SERVICE_CONSTS

// The "Version" of a template file of the service (0 when missing), or -1 when the file
// is not one of its templates.
int GetTemplateVersion(const ITemplateConsts& consts, const QString& fileName);

} // namespace harlock
