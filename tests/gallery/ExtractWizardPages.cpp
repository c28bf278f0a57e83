// The Extract Database wizard: each page on the gallery's database and a finished run with
// errors.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "reports/ExtractMetadataF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/frames/BaseSelectObjectsFm.h"
#include "shell/wizards/ProgressFm.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QRadioButton>
#include <QStackedWidget>

namespace harlock {
namespace {

// Pictures the extract wizard page by page without connecting to a server. The database here is
// created on first use, shared by all the pages and kept until the program ends. Extract builds a
// wizard around its settings, fills the object lists with fixed names and opens the page asked
// for; the two finish variants start from that wizard and add the traces of a run that never took
// place.
TIFDatabase* ExtractDatabase()
{
    static TIFDatabase* db = [] {
        auto* d = CreateMetaObject<TIFDatabase>(nullptr);
        d->SetAlias("Employee");
        d->SetHost("localhost");
        d->SetName("/var/lib/firebird/data/employee.fdb");
        d->SetLogin("SYSDBA");
        return d;
    }();
    return db;
}

// Without a server: the lists show a few names of the database.
class TGalleryExtract : public TfmExtractMetadata {
public:
    // The one registered database is the shared one, so the pictures do not depend on what is
    // registered on the machine.
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {ExtractDatabase()}; }
    bool CanOpenScripts() const override { return true; }
};

// Returns a new wizard for the gallery to show and delete. The page is given by its object name
// and must be a child of pcWizard, since the name is looked up at run time and a misspelt one is
// not caught by the compiler.
QWidget* Extract(const char* page, bool extractAll = false)
{
    auto* wizard = new TGalleryExtract;
    // Called by hand after the constructor, when the overrides of TGalleryExtract are in force;
    // during the base constructor they would not be.
    wizard->AfterConstruction();
    wizard->cbExtractAll->setChecked(extractAll);
    // The wizard works on a database object of its own, so it gets a copy of the settings and the
    // shared one stays as it is.
    wizard->WorkingDatabase()->AssignSettings(ExtractDatabase());
    wizard->WorkingDatabase()->SetAlias(ExtractDatabase()->GetAlias());
    wizard->LanguageChanged();
    wizard->frmScriptDest->SetFileName(QStringLiteral("/home/user/scripts/employee.SQL"));
    // The kinds are added only if the wizard has not filled the box itself, which avoids listing
    // them twice.
    if (wizard->cbObjects->count() == 0)
        for (const char* kind : {"Tables", "Views", "Procedures", "Triggers", "Generators"})
            wizard->cbObjects->addItem(QString::fromLatin1(kind));
    for (TBaseSelectObjectsFrame* frame : {wizard->frmMetaObjects, wizard->frmDataObjects}) {
        TExtraDualList* list = frame->dlObjects;
        int i = 0;
        for (const char* name : {"COUNTRY", "CUSTOMER", "DEPARTMENT", "EMPLOYEE", "JOB", "PROJECT", "SALES"})
            list->AddSourceItem(QString::fromLatin1(name), nkTable, i++);
        // The loop has used 0 to 6 for its seven names, so i is 7 here and the selected item
        // continues the numbering.
        list->AddSelectedItem(QStringLiteral("EMPLOYEE_PROJECT"), nkTable, i);
    }
    QWidget* target = wizard->pcWizard->findChild<QWidget*>(QString::fromLatin1(page));
    wizard->SetActivePage(wizard->pcWizard->indexOf(target));
    return wizard;
}

QWidget* FinishedWithErrors()
{
    auto* wizard = static_cast<TfmExtractMetadata*>(Extract("tsFinish"));
    TProgressFrame* frame = wizard->ProgressFrame;
    // Replays the messages of a run in the order the frame would get them. The frame writes its
    // lines on timers, and the gallery waits for those before taking the picture.
    frame->ProgressMessage(pmStart, 0, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Preparing..."));
    frame->ProgressMessage(pmMaximum, 4, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Extracting definition for COUNTRY..."));
    frame->ProgressMessage(pmStep, -1, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Completed"));
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Extracting data for SALARY_HISTORY..."));
    // The error stands where the other objects have "Completed"; the step after it still counts,
    // and the run goes on to the next table.
    frame->ProgressMessage(pmError, 0, QStringLiteral("no permission for SELECT access to TABLE SALARY_HISTORY"));
    frame->ProgressMessage(pmStep, -1, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Extracting data for COUNTRY..."));
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Completed"));
    frame->ProgressMessage(pmStep, -1, {});
    frame->ProgressMessage(pmCompleted, 0, {});
    return wizard;
}

// A run with data and the default BLOB choice: the page names what it leaves out.
QWidget* FinishLeavingFieldsOut()
{
    auto* wizard = static_cast<TfmExtractMetadata*>(Extract("tsFinish", true));
    // No run has produced this text, so it is set by hand, but through LeftOutColumnsText, which
    // keeps the wording in one place. The label is shown explicitly in case the wizard keeps it
    // hidden.
    wizard->laLeftOut->setText(LeftOutColumnsText({QStringLiteral("JOB.JOB_REQUIREMENT"), QStringLiteral("JOB.LANGUAGE_REQ"),
                                                   QStringLiteral("PROJECT.PROJ_DESC"),
                                                   QStringLiteral("PROJ_DEPT_BUDGET.QUART_HEAD_CNT")}));
    wizard->laLeftOut->show();
    return wizard;
}

HARLOCK_GALLERY_PAGE("ExtractWizard", "source", [] { return Extract("tsBegin"); });
HARLOCK_GALLERY_PAGE("ExtractWizard", "destination", [] { return Extract("tsFile"); });
HARLOCK_GALLERY_PAGE("ExtractWizard", "components", [] { return Extract("tsTarget"); });
HARLOCK_GALLERY_PAGE("ExtractWizard", "structure-objects", [] { return Extract("tsMetaObjects"); });
// The true ticks the extract-all box, as for the options page and the finish page with fields left
// out; the other pages leave it clear.
HARLOCK_GALLERY_PAGE("ExtractWizard", "blobs", [] { return Extract("tsBlob", true); });
HARLOCK_GALLERY_PAGE("ExtractWizard", "data-tables", [] { return Extract("tsDataObjects"); });
HARLOCK_GALLERY_PAGE("ExtractWizard", "options", [] { return Extract("tsOptions", true); });
HARLOCK_GALLERY_PAGE("ExtractWizard", "finish", [] { return Extract("tsFinish"); });
HARLOCK_GALLERY_PAGE("ExtractWizard", "finish-fields-left-out", [] { return FinishLeavingFieldsOut(); });
HARLOCK_GALLERY_PAGE("ExtractWizard", "finished-with-errors", [] { return FinishedWithErrors(); });

} // namespace
} // namespace harlock
