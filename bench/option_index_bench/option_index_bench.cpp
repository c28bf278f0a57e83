// Option search figures: the ms to build the index of every options dialog (the stand-alone
// search), beside the ms to create and load those dialogs invisibly in the same run.
// Usage: option_index_bench [repetitions=10]
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchTiming.h"

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IBHostOptionsF.h"
#include "settings/IBOptions.h"
#include "settings/SettingsRoutines.h"
#include "settingsdialogs/FindOptionF.h"
#include "settingsdialogs/FindOptionFm.h"
#include "settingsdialogs/IBOptionsF.h"
#include "settingsdialogs/VisualOptsF.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace harlock;

namespace {

// The dialogs the index is made from, created and loaded as the index does it, then freed.
double CreateDialogs()
{
    QElapsedTimer t;
    t.start();
    {
        // A null or differently typed result makes the cast null, and LoadControls is then left
        // out of the round.
        std::unique_ptr<QObject> options(GetClassFactory()->CreateOptionsDialog(nullptr));
        if (auto* dialog = qobject_cast<TfmBaseOptions*>(options.get()))
            dialog->LoadControls();
        std::unique_ptr<TfmVisualOpts> visual(CreateForm<TfmVisualOpts>());
        const TFormCreator* host = FindFormCreator(creators::kHostRegistrationDialog);
        // The visual dialog and this form are only created, with no load call here. With no
        // registered creator the form stays null and the round times two dialogs, so main
        // registers it before the first round.
        std::unique_ptr<QObject> hostForm(host && *host ? (*host)(nullptr) : nullptr);
    }
    // Read after the inner scope has closed, so destroying the dialogs counts in the result.
    return bench::ms(t);
}

// Times the construction of a stand-alone find frame, which fills its finders, and reports their
// number through the argument. The number is set afresh on each call, so after many rounds it is
// that of the last index, not a sum.
double BuildIndex(int& finders)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<TFindOptionFrame> frame(CreateFindOptionFrame(nullptr, nullptr, true));
    // Taken before the finders are counted, so the walk below adds nothing to the figure.
    const double elapsed = bench::ms(t);
    finders = 0;
    // Relies on the kinds from okEnvironment to okObjectTemplates being consecutive integers.
    for (int kind = okEnvironment; kind <= okObjectTemplates; ++kind)
        finders += int(frame->Finders(kind).size());
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    // Text that is no number gives 0 from atoi and is raised to 1, so the medians below have at
    // least one sample.
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    SetSettingsRegistryBranch(QStringLiteral("\\Software\\Tolv\\OptionIndexBench"));
    bench::TBenchProgram program;
    if (!program.Dir().isValid())
        return 1;
    InitControlLayer();
    GetAppSettings()->Save();
    InstallFindOption();
    InstallVisualOptions();
    RegisterFormCreator(creators::kHostRegistrationDialog,
                        [](QObject*) -> QObject* { return CreateForm<TfmIBRegHostOptions>(); });

    int finders = 0;
    // The first round warms the caches; it is not counted.
    CreateDialogs();
    BuildIndex(finders);
    std::vector<double> create, index;
    for (int i = 0; i < reps; ++i) {
        // The two measurements alternate, so a slow spell of the machine falls on both sides of
        // the ratio.
        create.push_back(CreateDialogs());
        index.push_back(BuildIndex(finders));
    }
    const double created = bench::median(create), indexed = bench::median(index);
    std::printf("option dialogs created and loaded invisibly: %.1f ms median of %d\n", created, reps);
    std::printf("option index of every options dialog (%d controls): %.1f ms median of %d (goal < 1000)\n",
                finders, indexed, reps);
    std::printf("option index against creating the dialogs: %.2fx (goal < 3)\n", created > 0 ? indexed / created : 0.0);
    // What was installed is taken back in reverse order, and the settings are freed last.
    UnregisterFormCreator(creators::kHostRegistrationDialog);
    RemoveVisualOptions();
    RemoveFindOption();
    FreeAppSettings();
    return 0;
}
