// The Create Report wizard: the first page, the bands page with configured and
// unconfigured bands, the style page and the three page-option tabs.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/BaseCreateReportF.h"
#include "widgets/treelist/TreeList.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace harlock {
namespace {

// Made once and shared by all pages of the wizard; it only carries an alias, host and file name.
TIFDatabase* ReportDatabase()
{
    static TIFDatabase* db = [] {
        auto* d = CreateMetaObject<TIFDatabase>(nullptr);
        d->SetAlias("Employee");
        d->SetHost("localhost");
        d->SetName("/var/lib/firebird/data/employee.fdb");
        return d;
    }();
    return db;
}

// Queries answer the columns of the employee database's COUNTRY and JOB tables.
class TGalleryCreateReport : public TfmBaseCreateReport {
public:
    bool RepositoryExists() override { return true; }
    QList<TMetaDatabase*> ConnectedDatabases() const override { return {ReportDatabase()}; }
    QString ReportFolder() const override { return {}; }
    TfrxComponent* CreateReportDatabase(TMetaDatabase*, TfrxComponent* owner) override
    {
        return owner->AddObject(QStringLiteral("TfrxFIBDatabase"),
                                QStringLiteral("RuvkDatabase_1"));
    }
    // The kind goes into both the name and the Tag property, so queries of different kinds get
    // different names: kind 2 gives RuvkQuery_2.
    TfrxComponent* CreateReportQuery(TfrxComponent* dataPage, int kind) override
    {
        TfrxComponent* q = dataPage->AddObject(QStringLiteral("TfrxFIBQuery"),
                                               QStringLiteral("RuvkQuery_%1").arg(kind));
        q->SetPropInt(QStringLiteral("Tag"), kind);
        return q;
    }
    void SetQuerySQL(TfrxComponent* query, const QStringList& sql) override
    {
        query->SetProp(QStringLiteral("SQL.Text"), sql.join(QLatin1String("\r\n")));
    }
    // Hands the text back as a list with one entry that holds all lines, not one entry per line as
    // SetQuerySQL() took them. A null query gives no list at all, which differs from an empty one.
    std::optional<QStringList> GetQuerySQL(TfrxComponent* query) const override
    {
        return query ? std::optional<QStringList>(
                           QStringList(query->Prop(QStringLiteral("SQL.Text"))))
                     : std::nullopt;
    }
    // Stands in for the query editor: it replaces whatever text came in and returns true, as if
    // the user had confirmed. The columns selected are the ones GetQueryFieldDefs() reports, and
    // the two should be changed together.
    bool EditQuerySQL(TMetaDatabase*, QString& sql) override
    {
        sql = QStringLiteral("select COUNTRY, CURRENCY from COUNTRY");
        return true;
    }
    void RefreshQueryFields(TfrxComponent*) override {}
    std::optional<QStringList> GetQueryFieldDefs(TfrxComponent* query) const override
    {
        return query ? std::optional<QStringList>(QStringList({"COUNTRY", "CURRENCY"}))
                     : std::nullopt;
    }
};

// Prepares the wizard with five bands and turns to the page with the given object name. tab
// chooses among the page options, which matter only for tsFinish.
TGalleryCreateReport* Wizard(const char* page, const char* tab = "tsPaper")
{
    auto* wizard = new TGalleryCreateReport;
    wizard->Prepare(ReportDatabase(), QStringLiteral("New_Report[num_for_dup]"), ogReports);
    TCreateReportBands& bands = wizard->Bands();
    bands.AddBands({bkReportTitle, bkPageHeader, bkMasterData});
    bands.AddBands({bkMasterHeader, bkDetailData});
    // The one band that is edited, so the lists have a configured band beside unconfigured ones.
    // RefreshBandLists() follows, to show the result.
    bands.EditBand(bkMasterData);
    wizard->RefreshBandLists();
    // Found by object name, so a misspelt name gives null and no valid index for SetActivePage().
    QWidget* target = wizard->pcWizard->findChild<QWidget*>(QString::fromLatin1(page));
    wizard->SetActivePage(wizard->pcWizard->indexOf(target));
    wizard->pcPageOpt->setCurrentWidget(
        wizard->pcPageOpt->findChild<QWidget*>(QString::fromLatin1(tab)));
    wizard->resize(720, 520);
    return wizard;
}

HARLOCK_GALLERY_PAGE("CreateReportWizard", "first page", [] { return Wizard("tsBegin"); });
HARLOCK_GALLERY_PAGE("CreateReportWizard", "bands", [] { return Wizard("tsBands"); });
HARLOCK_GALLERY_PAGE("CreateReportWizard", "style", [] { return Wizard("tsReportDesign"); });
HARLOCK_GALLERY_PAGE("CreateReportWizard", "paper", [] { return Wizard("tsFinish", "tsPaper"); });
HARLOCK_GALLERY_PAGE("CreateReportWizard", "margins",
                     [] { return Wizard("tsFinish", "tsMargins"); });
HARLOCK_GALLERY_PAGE("CreateReportWizard", "other", [] { return Wizard("tsFinish", "tsOther"); });

} // namespace
} // namespace harlock
