// The HTML Report wizard: each page on a database of the gallery's, the style sheet's
// preview and text, a run under way and a finished one; the printing options with Design.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/IBHTMLReportWizardF.h"
#include "reports/IBPrintParamsF.h"
#include "shell/wizards/ProgressFm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace harlock {
namespace {

// Answers the capability questions with constants, so what the wizard offers does not depend on a
// server being there to ask.
class TGalleryDatabase : public TIFDatabase {
public:
    bool IsFirebird21Capable() override { return true; }
    bool IsFirebird25Capable() override { return true; }
    bool IsFirebird3Capable() override { return true; }
    bool SupportsEUA() override { return false; }
};

TIFDatabase* ReportDatabase()
{
    // One database serves the wizard pages. It is built on first use and never deleted, so a
    // wizard may keep the pointer for as long as it lives.
    static TIFDatabase* db = [] {
        auto* d = new TGalleryDatabase;
        d->InitMetaObject(nullptr);
        d->SetAlias("Employee");
        d->SetHost("localhost");
        d->SetName("/var/lib/firebird/data/employee.fdb");
        d->HTMLDir = "/home/user/reports";
        return d;
    }();
    return db;
}

class TGalleryHTMLWizard : public TfmIBHTMLReportWizard {
public:
    // The wizard gets its databases from this virtual method; the override offers the gallery's
    // one, which was never connected.
    QList<TMetaDatabase*> ConnectedDatabases() const override { return {ReportDatabase()}; }
};

// Builds a wizard already turned to the page with the given object name. cssTab picks the tab of
// the style sheet editor, and sheet the template: 1 leaves the wizard as it starts, while
// Wizard("tsCSS", 0, 3) applies the template at index 3 and shows the first tab.
TGalleryHTMLWizard* Wizard(const char* page, int cssTab = 0, int sheet = 1)
{
    auto* wizard = new TGalleryHTMLWizard;
    wizard->AfterConstruction();
    if (sheet != 1) {
        // The index is set first, since the call after it applies whichever template is chosen at
        // that moment.
        wizard->cbCSSTemplate->setCurrentIndex(sheet);
        wizard->ApplyChosenTemplate();
    }
    // The search goes by object name, so the string must match the page's name exactly. An unknown
    // name gives a null widget, and indexOf then answers -1.
    QWidget* target = wizard->pcWizard->findChild<QWidget*>(QString::fromLatin1(page));
    wizard->SetActivePage(wizard->pcWizard->indexOf(target));
    wizard->pcCSSEditor->setCurrentIndex(cssTab);
    wizard->resize(760, 560);
    return wizard;
}

// Plays the messages of a report run into the frame without generating a report. The maximum is 6
// and a step follows the log line of each table, so the unfinished run stops at 4 of 6 and the
// complete one reaches 6 of 6 before its closing messages.
void Progress(TProgressFrame* frame, bool complete)
{
    frame->ProgressMessage(pmStart, 0, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Preparing..."));
    frame->ProgressMessage(pmMaximum, 6, {});
    for (const char* name : {"COUNTRY", "CUSTOMER", "DEPARTMENT", "EMPLOYEE"}) {
        frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Generating report for '%1'...").arg(QLatin1String(name)));
        frame->ProgressMessage(pmStep, -1, {});
    }
    if (!complete)
        return;
    for (const char* name : {"JOB", "PROJECT"}) {
        frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Generating report for '%1'...").arg(QLatin1String(name)));
        frame->ProgressMessage(pmStep, -1, {});
    }
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Opening report..."));
    frame->ProgressMessage(pmCompleted, 0, QStringLiteral("Process completed successfully!"));
}

QWidget* Running(bool complete)
{
    // The messages go to the wizard's own progress frame, so the page shows it inside the finish
    // page.
    TGalleryHTMLWizard* wizard = Wizard("tsFinish");
    Progress(wizard->ProgressFrame, complete);
    return wizard;
}

HARLOCK_GALLERY_PAGE("HTMLReportWizard", "source", [] { return Wizard("tsBegin"); });
HARLOCK_GALLERY_PAGE("HTMLReportWizard", "object-types", [] { return Wizard("tsOptions"); });
HARLOCK_GALLERY_PAGE("HTMLReportWizard", "style-sheet-preview", [] { return Wizard("tsCSS", 0, 3); });
HARLOCK_GALLERY_PAGE("HTMLReportWizard", "style-sheet-text", [] { return Wizard("tsCSS", 1, 2); });
HARLOCK_GALLERY_PAGE("HTMLReportWizard", "headers", [] { return Wizard("tsHeaders"); });
HARLOCK_GALLERY_PAGE("HTMLReportWizard", "finish", [] { return Wizard("tsFinish"); });
HARLOCK_GALLERY_PAGE("HTMLReportWizard", "running", [] { return Running(false); });
HARLOCK_GALLERY_PAGE("HTMLReportWizard", "completed", [] { return Running(true); });

HARLOCK_GALLERY_PAGE("PrintMetadata", "printing options with Design", [] {
    // Design shows while a report editor is installed.
    const bool installed = HasFormCreator(creators::kReportDesigner);
    // The creator registered here returns null and serves only to be found while the dialog is set
    // up.
    if (!installed)
        RegisterFormCreator(creators::kReportDesigner, [](TReportDesignRequest&) -> QObject* { return nullptr; });
    auto* dialog = new TfmIbPrintParams;
    dialog->SetObjectName(QStringLiteral("CUSTOMERS"));
    dialog->SetObjectType(nkTable);
    // Only a creator registered above is taken away again; one that was installed before stays for
    // whoever uses it next.
    if (!installed)
        UnregisterFormCreator(creators::kReportDesigner);
    return dialog;
});

} // namespace
} // namespace harlock
