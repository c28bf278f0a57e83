// Editor options figures: the GUI-thread ms of Apply with ten open editors of many lines,
// beside the same editors' re-styling after a plain text change in the same run.
// Usage: editor_options_bench [lines=10000] [repetitions=5]
#include "bench/common/BenchTiming.h"
#include "tests/support/FakeServerKind.h"

#include "settings/IBOptions.h"
#include "settings/SettingsRoutines.h"
#include "settingsdialogs/BaseEditorOptionsF.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/EditorLook.h"
#include "sqleditor/ProgramKeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace harlock;

namespace {

// Events are handled until every memo has applied an analysis of its current text.
bool WaitAnalysed(const std::vector<std::unique_ptr<TEditFrame>>& frames, const std::vector<uint64_t>& before)
{
    QElapsedTimer limit;
    limit.start();
    for (;;) {
        bool all = true;
        // Each memo is compared with its own earlier revision, and a different number is enough.
        // The caller must therefore note the revisions before it changes the text.
        for (size_t i = 0; i < frames.size(); ++i)
            all = all && frames[i]->smmEdit()->AnalysedRevision() != before[i];
        if (all)
            return true;
        // Gives up after 60 seconds, so that an editor whose analysis does not arrive cannot hang
        // the bench.
        if (limit.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A fixed DPI keeps font sizes, and with them the layout work, the same on each machine; like
    // the platform it must be set before QApplication.
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("HARLOCK_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    SetSettingsRegistryBranch(QStringLiteral("\\Software\\Tolv\\EditorOptionsBench"));
    test::TFakeServerKindScope scope;
    InitControlLayer();
    InstallEditorStyleDefaults();
    CreateAppSettings()->Save();
    InstallProgramKeyMapping();

    QString text;
    // The running number makes each line's text different.
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("select emp_no, first_name from employee where emp_no = %1; /* line */\n").arg(i);
    std::vector<std::unique_ptr<TEditFrame>> frames;
    for (int i = 0; i < 10; ++i) {
        frames.emplace_back(CreateForm<TEditFrame>());
        frames.back()->resize(600, 400);
        frames.back()->show();
        frames.back()->SetText(text);
    }
    std::vector<uint64_t> seen(frames.size(), ~uint64_t(0));
    WaitAnalysed(frames, seen);

    std::vector<double> restyle, apply;
    std::unique_ptr<TfmBaseEditorOptions> dialog(CreateForm<TfmBaseEditorOptions>());
    for (int r = 0; r < reps; ++r) {
        // Noted before the edits and outside the timer; read later, a revision could already be
        // the new one and the wait would run into its limit.
        for (size_t i = 0; i < frames.size(); ++i)
            seen[i] = frames[i]->smmEdit()->AnalysedRevision();
        QElapsedTimer t;
        t.start();
        for (auto& frame : frames) {
            TSQLUniMemo* memo = frame->smmEdit();
            // Puts one space into each editor, so the texts grow by a character per repetition.
            // All ten are changed before events are handled, and the time runs until the last has
            // its new analysis.
            memo->SetSelStart(memo->LineOffset(1));
            memo->ReplaceSelText(QStringLiteral(" "));
        }
        if (!WaitAnalysed(frames, seen))
            return 1;
        restyle.push_back(bench::ms(t));

        // A new value each time gives Apply a change to carry out; setting it is not timed.
        dialog->edUndoLimit->setValue(dialog->edUndoLimit->value() + 1);
        QElapsedTimer a;
        a.start();
        // Only the time until ApplyClick returns is counted. Events it leaves queued are handled
        // after the reading, so that they do not weigh on the next re-styling.
        dialog->ApplyClick();
        apply.push_back(bench::ms(a));
        QCoreApplication::processEvents();
    }
    const double applied = bench::median(apply);
    const double restyled = bench::median(restyle);
    std::printf("editor re-styling after a text change, 10 editors of %d lines: %.1f ms median of %d\n", lines,
                restyled, reps);
    // The goal is only printed and does not change the exit code. With a re-styling of 30 ms the
    // limit is 60 ms; with 80 ms twice that is 160, and the 100 ms decide.
    std::printf("editor options Apply on the GUI thread, 10 editors of %d lines: %.1f ms median of %d "
                "(goal <= 100 and <= 2x the re-styling: %.1f)\n",
                lines, applied, reps, 2 * restyled);
    // As locals of main the dialog and the editors would outlive the calls below, so they are
    // destroyed here, while the key mapping and settings still exist.
    dialog.reset();
    frames.clear();
    RemoveProgramKeyMapping();
    FreeAppSettings();
    return 0;
}
