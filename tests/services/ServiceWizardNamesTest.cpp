// The names each service wizard shows itself under and the file filter of its templates.
#include "services/DatabaseBackupF.h"
#include "services/DatabasePurgeF.h"
#include "services/DatabaseRestoreF.h"
#include "services/DatabaseStartStopF.h"
#include "services/DatabaseStatisticsF.h"
#include "services/DatabaseValidationF.h"
#include "services/IBRebuildIndexWizardF.h"
#include "services/ServiceCreators.h"

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"

#include "shell/wizards/dnWInfoPanel.h"

#include <QApplication>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// The return type is the base class for every W, so all instances share one signature and fit the
// same table column.
template <class W> std::unique_ptr<TfmServiceWizard> Make()
{
    return std::make_unique<W>();
}

TEST(ServiceWizardNames, EachWizardHasItsNamesAndTemplateFilter)
{
    const struct {
        std::function<std::unique_ptr<TfmServiceWizard>()> make;
        // The title belongs to the window and the caption to the panel inside it. They may differ:
        // the purge wizard has "Database Purge Wizard" and "Database Purge".
        const char *object, *title, *caption, *extension;
    } cases[] = {
        {Make<TfmDatabaseBackup>, "fmDatabaseBackup", "Backup Database", "Backup Database", "bmt"},
        {Make<TfmDatabaseRestore>, "fmDatabaseRestore", "Restore Database", "Restore Database",
         "rmt"},
        {Make<TfmDatabasePurge>, "fmDatabasePurge", "Database Purge Wizard", "Database Purge",
         "pmt"},
        {Make<TfmDatabaseStartStop>, "fmDatabaseStartStop", "Start/Stop Database Wizard",
         "Bring Online or Shutdown Database", "hmt"},
        {Make<TfmDatabaseStatisticsService>, "fmDatabaseStatisticsService",
         "Database Statistics Wizard", "Database Statistics", "smt"},
        {Make<TfmDatabaseValidationService>, "fmDatabaseValidationService",
         "Database Validation Wizard", "Database Validation", "vmt"},
        {Make<TfmIBRebuildIndexWizard>, "fmIBRebuildIndexWizard", "Rebuild Indices Wizard",
         "Rebuild Indices", "imt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        // Checked without being shown, so the names must already be set by construction. The
        // wizard is destroyed at the end of each pass.
        const std::unique_ptr<TfmServiceWizard> wizard = c.make();
        EXPECT_EQ(wizard->objectName().toStdString(), c.object);
        EXPECT_EQ(wizard->windowTitle().toStdString(), c.title);
        EXPECT_EQ(wizard->wipWizard->Caption().toStdString(), c.caption);
        EXPECT_EQ(wizard->TemplateExtension.toStdString(), c.extension);
        // The filter is built from the extension, so "bmt" must give "Templates (*.bmt);;All Files
        // (*)". Qt file dialogs take ";;" as the separator between filters.
        EXPECT_EQ(wizard->TemplateFilter.toStdString(),
                  "Templates (*." + std::string(c.extension) + ");;All Files (*)");
    }
}

TEST(ServiceWizardNames, TheMaintenanceCreatorsShowTheirWizardAndAnswerNoWindow)
{
    // The slots are filled here and have to be filled before CallCreator can succeed; the matching
    // removal at the end keeps the registration from reaching other tests.
    InstallServiceWizardCreators();
    const struct {
        const TCreatorSlot<TObjectRequest>* slot;
        const char* object;
    } cases[] = {
        {&creators::kValidationWizard, "fmDatabaseValidationService"},
        {&creators::kStatisticsWizard, "fmDatabaseStatisticsService"},
        {&creators::kStartStopWizard, "fmDatabaseStartStop"},
        {&creators::kIndexRebuild, "fmIBRebuildIndexWizard"},
        {&creators::kPurge, "fmDatabasePurge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        TObjectRequest request;
        QObject unset;
        // Starts at a real object, so a null afterwards proves that the creator wrote it. Starting
        // from null, an untouched result would look the same.
        QObject* made = &unset;
        ASSERT_TRUE(CallCreator(*c.slot, request, &made));
        EXPECT_EQ(made, nullptr);
        QWidget* shown = nullptr;
        // With no pointer handed back, the window has to be looked up among the application's
        // top-level widgets. Visibility is part of the match, since the creator must show the
        // wizard and not just build it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(c.object) && w->isVisible())
                shown = w;
        ASSERT_NE(shown, nullptr);
        // Nothing else in the test holds the window, so it is deleted here, after the loop over
        // the widget list has ended.
        delete shown;
    }
    RemoveServiceWizardCreators();
}

} // namespace
} // namespace harlock
