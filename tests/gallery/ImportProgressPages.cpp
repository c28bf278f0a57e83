// The import run page while running and finished with errors, and the replacement dialog.
#include "dataio/import/ImportProgressFm.h"
#include "dataio/import/ImportReplacementF.h"
#include "tests/gallery/Gallery.h"

#include <QLineEdit>
#include <QTimer>

using namespace harlock;

namespace {

// Plays the messages and then the errors into a new frame, and stops its time at a fixed value so
// that the picture does not change from run to run.
TImportProgressFrame* Frame(const std::vector<std::pair<int32_t, intptr_t>>& messages,
                            const QStringList& errors = {})
{
    auto* frame = new TImportProgressFrame;
    frame->resize(560, 340);
    frame->LogDateTimeFormat = QStringLiteral("dd.mm.yyyy hh:nn");
    // A fixed clock: the pictures show 1:23 whenever they are taken.
    int64_t now = 0;
    // This clock refers to a local variable, so it must be replaced before the function returns,
    // which the second SetClock does.
    frame->SetClock([&now] { return now; });
    for (const auto& [code, value] : messages)
        frame->ProgressMessage(code, value, {});
    for (const QString& error : errors)
        frame->ProgressMessage(ipError, 0, error);
    // The messages ran at 0 and the clock now stands at 83000 milliseconds, which is 83 seconds or
    // 1:23. The tick is made by hand to show it, and the timer is stopped so that no later tick
    // follows.
    frame->SetClock([] { return int64_t(83000); });
    frame->TimerTick();
    frame->tmTimer->stop();
    frame->LogLines();
    return frame;
}

} // namespace

HARLOCK_GALLERY_PAGE("ImportProgress", "running", [] {
    // The two record counts add up to the rows processed: 7000 and 340 make 7340 of 20000.
    return Frame({{ipTotal, 20000},
                  {ipState, 0},
                  {ipProcessed, 7340},
                  {ipRecords, ImportRecordParam(1, 7000)},
                  {ipRecords, ImportRecordParam(2, 340)},
                  {ipBlockCommit, 0}});
});
HARLOCK_GALLERY_PAGE(
    "ImportProgress", "finished-with-errors",
    [] {
        // 118 records out of 120 rows leave two, one for each error text.
        return Frame(
            {{ipTotal, 120},
             {ipState, 0},
             {ipProcessed, 120},
             {ipRecords, ImportRecordParam(1, 118)}},
            {QStringLiteral(
                 "12:04:31:250 - Line 17: Unable to convert from string value abc to integer"),
             QStringLiteral("12:04:31:260 - Line 44: violation of PRIMARY or UNIQUE KEY constraint "
                            "\"PK_ORDERS\"")});
    },
    [](QWidget* w) {
        auto* frame = static_cast<TImportProgressFrame*>(w);
        // The run is finished here, on a frame whose clock still stands at 1:23.
        frame->ProgressMessage(ipFinished, 1, {});
        frame->ProgressMessage(ipState, 2, {});
        frame->LogLines();
    });
HARLOCK_GALLERY_PAGE("ImportReplacement", "add", [] { return new TfmImportReplacement; });
HARLOCK_GALLERY_PAGE("ImportReplacement", "edit", [] {
    auto* dialog = new TfmImportReplacement;
    dialog->Fill(QStringLiteral("St."), QStringLiteral("Saint"), true);
    return dialog;
});
