// Gallery pages of the test-data generator: its form, compiled in over a recording host
// block, with each constraint group, and its progress window running, done and interrupted.
#include "Gallery.h"

#include "platform/Clock.h"
#include "plugins/tessary/PluginF.h"
#include "plugins/tessary/ProgressF.h"
#include "tests/plugins/tessary/RecordingHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

using namespace harlock;
using namespace harlock::test;

namespace {

// Makes the generator's form over a recording host that offers one connected database, and the
// progress dialog at a chosen count. Most form pages work in two steps: the first function builds
// the form, and the second selects a column, which brings up the group for its type, and then
// adjusts the controls. The host is a single shared instance, so each build resets it and fills it
// again before the form is created.
TPluginForm* SampleForm()
{
    TRecordingHost& host = TRecordingHost::Instance();
    // Drops whatever an earlier page left in the shared host.
    host.Reset();
    // The date columns' ranges are set around the run's pinned day.
    TPluginForm::Today = [] { return CurrentDate(); };
    // One column for each constraint group, plus a computed one, FULL_NAME, whose last value is
    // its expression. The numbers after the type text are consistent with bytes, characters and
    // scale: VARCHAR(25) has 100, 25 and 0, at four bytes a character, and NUMERIC(9,2) is an
    // integer of 4 bytes with scale -2.
    TFakeTable customer{
        "CUSTOMER",
        {{"CUST_NO", rftInteger, "INTEGER", 4, 0, 0, {}},
         {"CUSTOMER", rftVarchar, "VARCHAR(25)", 100, 25, 0, {}},
         {"CREDIT", rftInteger, "NUMERIC(9,2)", 4, 0, -2, {}},
         {"RATING", rftDouble, "DOUBLE PRECISION", 8, 0, 0, {}},
         {"SINCE", rftTimestamp, "TIMESTAMP", 8, 0, 0, {}},
         {"CALL_AT", rftTime, "TIME", 4, 0, 0, {}},
         {"ON_HOLD", rftBoolean, "BOOLEAN", 1, 0, 0, {}},
         {"FULL_NAME", rftVarchar, "VARCHAR(60)", 240, 60, 0, "(CUSTOMER || ' ' || CUST_NO)"}}};
    // COUNTRY is listed with no columns; CUSTOMER carries all the sample columns.
    host.Databases = {
        {"employee", "localhost:/data/employee.fdb", true, {customer, {"COUNTRY", {}}}}};
    auto* form = new TPluginForm(host.Api(), nullptr);
    form->setModal(false);
    return form;
}

// Shows the column's group, the column and the one before it ticked.
void SelectColumn(QWidget* w, const QString& name)
{
    auto* form = static_cast<TPluginForm*>(w);
    // Matches the name against the first text column of the top-level rows. An unknown name leaves
    // the form as it was.
    for (int i = 0; i < form->lvFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = form->lvFields->topLevelItem(i);
        if (item->text(0) == name) {
            form->lvFields->setCurrentItem(item);
            item->setCheckState(0, Qt::Checked);
            // The first row has no row before it. For CREDIT, at index 2, the row ticked along
            // with it is CUSTOMER, at index 1.
            if (i > 0)
                form->lvFields->topLevelItem(i - 1)->setCheckState(0, Qt::Checked);
        }
    }
}

// A count of 0 leaves the dialog as Start set it; a larger one moves it on, so 41250 of 100000
// stands at 41.25 percent.
TfmProgressDlg* Progress(int rows, int done)
{
    auto* dialog = new TfmProgressDlg(nullptr);
    dialog->Start(rows);
    if (done > 0)
        dialog->SetPosition(done);
    return dialog;
}

} // namespace

HARLOCK_GALLERY_PAGE(
    "TestDataGenerator", "integer", [] { return SampleForm(); },
    [](QWidget* w) { SelectColumn(w, QStringLiteral("CREDIT")); });
HARLOCK_GALLERY_PAGE(
    "TestDataGenerator", "string", [] { return SampleForm(); },
    [](QWidget* w) {
        SelectColumn(w, QStringLiteral("CUSTOMER"));
        auto* form = static_cast<TPluginForm*>(w);
        // The entries are found by the data stored with them, not by their place in the list.
        // findData gives -1 for a missing value, and that would leave the box with no selection.
        form->cbStartChar->setCurrentIndex(form->cbStartChar->findData(65));
        form->cbEndChar->setCurrentIndex(form->cbEndChar->findData(91));
        form->seMinLength->setValue(3);
    });
HARLOCK_GALLERY_PAGE(
    "TestDataGenerator", "date", [] { return SampleForm(); },
    [](QWidget* w) {
        SelectColumn(w, QStringLiteral("SINCE"));
        static_cast<TPluginForm*>(w)->chIncludeTime->setChecked(true);
    });
HARLOCK_GALLERY_PAGE(
    "TestDataGenerator", "float", [] { return SampleForm(); },
    [](QWidget* w) {
        SelectColumn(w, QStringLiteral("RATING"));
        static_cast<TPluginForm*>(w)->seRecords->setValue(1000);
    });
HARLOCK_GALLERY_PAGE(
    "TestDataGenerator", "time", [] { return SampleForm(); },
    [](QWidget* w) { SelectColumn(w, QStringLiteral("CALL_AT")); });
HARLOCK_GALLERY_PAGE("TestDataGenerator", "no-database", [] {
    TPluginForm* form = SampleForm();
    // This has to follow SampleForm(), which resets the host and assigns a fresh, connected
    // database list.
    TRecordingHost::Instance().Databases[0].Connected = false;
    return form;
});

HARLOCK_GALLERY_PAGE("GeneratorProgress", "running", [] { return Progress(100000, 41250); });
HARLOCK_GALLERY_PAGE("GeneratorProgress", "done", [] { return Progress(1000, 1000); });
HARLOCK_GALLERY_PAGE("GeneratorProgress", "interrupted", [] {
    TfmProgressDlg* dialog = Progress(100, 40);
    // click() acts like a press by the user, so the dialog goes through its own cancel handling at
    // 40 of 100 rows.
    dialog->btnCancel->click();
    return dialog;
});
