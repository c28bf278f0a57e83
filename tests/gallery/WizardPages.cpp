// Gallery pages of the wizards: the first page, a run in progress and a run that ended
// with errors.
#include "tests/gallery/Gallery.h"

#include "shell/wizards/ProgressFm.h"
#include "shell/wizards/WizardWithTemplateF.h"
#include "shell/wizards/dnWInfoPanel.h"

#include <QLabel>
#include <QLayout>

using namespace harlock;

namespace {

// A wizard with fixed texts and a progress frame on its finish page, so that RunningWizard can
// play a run without doing any work.
class TfmGalleryWizard : public TfmWizardWithTemplate {
public:
    TfmGalleryWizard()
    {
        setWindowTitle(QStringLiteral("Database Backup"));
        wipWizard->SetCaption(QStringLiteral("Database Backup Wizard"));
        laWelcome->setText(QStringLiteral("Welcome to the Database Backup Wizard!\nThis wizard allows you to back up a database."));
        laWill->setText(QStringLiteral("The wizard will write the backup file and report every step."));
        laReady->setText(QStringLiteral("Click \"Run\" to start the backup."));
        SetPageComment(0, QStringLiteral("This wizard backs up a registered database to a file."));
        auto* options = new QLabel(QStringLiteral("Backup options"));
        InsertPage(options, QStringLiteral("Choose the backup options."));
        // Number 2 means the page with the log only once InsertPage has put the options page in,
        // so this call has to stay below it.
        SetPageComment(2, QStringLiteral("Press Run to start; the log below shows each step."));
        Progress = new TProgressFrame(tsFinish);
        // The finish page must already have a layout at this point; the frame is a child of that
        // page and is deleted with it.
        tsFinish->layout()->addWidget(Progress);
    }
    TProgressFrame* Progress = nullptr;
};

// Plays a run through the messages a real one would send. pmStart announces 10 and only six steps
// follow, so the unfinished state stops part of the way, with one error in the log.
QWidget* RunningWizard(bool completed)
{
    auto* wizard = CreateForm<TfmGalleryWizard>();
    wizard->SetActivePage(wizard->PageCount() - 1);
    TProgressFrame* frame = wizard->Progress;
    // Set before the first message, so that the percentage counts from the start of the run.
    frame->ShowPercentInCaption = true;
    frame->ProgressMessage(pmStart, 10, {});
    for (int i = 0; i < 6; ++i) {
        // The log lines name DATA_0 to DATA_5, so the error below about DATA_3 concerns a table
        // already listed.
        frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Writing table DATA_%1").arg(i));
        frame->ProgressMessage(pmStep, -1, {});
    }
    frame->ProgressMessage(pmError, 0, QStringLiteral("Table DATA_3 could not be read"));
    if (completed) {
        frame->ProgressMessage(pmError, 0, QStringLiteral("Index IX_DATA_5 is broken"));
        // The frame is told of the end first and the wizard after it. Four of the ten announced
        // steps were never sent, so the end rests on this message and not on the count.
        frame->ProgressMessage(pmCompleted, 0, {});
        wizard->SetFinished();
    }
    return wizard;
}

HARLOCK_GALLERY_PAGE("Wizard", "first-page", [] { return CreateForm<TfmGalleryWizard>(); });
HARLOCK_GALLERY_PAGE("Wizard", "running", [] { return RunningWizard(false); });
HARLOCK_GALLERY_PAGE("Wizard", "completed-with-errors", [] { return RunningWizard(true); });

} // namespace

#include "shell/wizards/VuriRideru.h"

namespace {

HARLOCK_GALLERY_PAGE("News", "built-in", [] {
    auto* window = new TfmVuriRideru;
    // Emptied before Start, so that news kept on the machine cannot get into the page.
    window->CacheFolders = {};
    window->Start(true);
    return window;
});

} // namespace

#include "shell/controls/cxDvsEdit.h"
#include "shell/controls/dnDualList.h"
#include "shell/wizards/OptionsExportF.h"

namespace {

// Answers the two names the export wizard asks of the program with fixed ones, so the pages do not
// depend on the program they run in.
class TfmGalleryOptionsExport : public TfmOptionsExport {
public:
    QString GetFilePrefix() const override { return QStringLiteral("Fenwold"); }
    QString GetObjTemplatesKey() const override { return QStringLiteral("\\Software\\Tolv\\Fenwold4\\ObjTemplates"); }
};

// Fills in the file name and the databases for each page number, but plays the log only when the
// number is that of the last page. The "completed" page passes 3, so it shows a finished run only
// as long as the wizard has four pages.
QWidget* SettingsExport(int page)
{
    auto* wizard = CreateForm<TfmGalleryOptionsExport>();
    wizard->edFileName->setText(QStringLiteral("/home/user/Documents/FenwoldSettings.reg"));
    const char* databases[] = {"Employee [/srv/db/employee.fdb]", "Stock [/srv/db/stock.fdb]",
                               "Archive [/srv/db/archive.fdb]"};
    for (int i = 0; i < 3; ++i)
        wizard->dlDatabases->AddSourceItem(QString::fromLatin1(databases[i]), 0, i);
    // The entry is named by its text, which must be exactly the text added above. The other two
    // are left where they were added.
    wizard->dlDatabases->IncludeItem(QString::fromLatin1(databases[0]));
    // Enabled by hand before it is checked, so the box is drawn active whatever state the wizard
    // gave it.
    wizard->chDBRegInfo->setEnabled(true);
    wizard->chDBRegInfo->setChecked(true);
    wizard->SetActivePage(page);
    if (page == wizard->PageCount() - 1) {
        TProgressFrame* frame = wizard->ProgressFrame;
        frame->ProgressMessage(pmStart, 10, {});
        // Each line sends its text, a "Done!" and one step, so three of the ten announced steps
        // are made before pmCompleted ends the run.
        for (const char* line : {"Saving form placements...", "Saving keyboard templates...", "Saving MRU lists..."}) {
            frame->ProgressMessage(pmStatusAndLog, 0, QString::fromLatin1(line));
            frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Done!"));
            frame->ProgressMessage(pmStep, -1, {});
        }
        frame->ProgressMessage(pmCompleted, 0, {});
        wizard->SetFinished();
    }
    return wizard;
}

HARLOCK_GALLERY_PAGE("SettingsExport", "file-name", [] { return SettingsExport(0); });
HARLOCK_GALLERY_PAGE("SettingsExport", "settings", [] { return SettingsExport(1); });
HARLOCK_GALLERY_PAGE("SettingsExport", "databases", [] { return SettingsExport(2); });
HARLOCK_GALLERY_PAGE("SettingsExport", "completed", [] { return SettingsExport(3); });

} // namespace
