// The main window with all its bars: creation to first paint in both styles, and the
// store and load of its bar layout.
// Usage: mainwin_bench [ROUNDS=5]
// Prints the best of ROUNDS for each figure (goals: first paint under 300 ms, bar layout
// save and load under 50 ms each).
#include "bench/common/BenchServerKind.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"
#include "shell/Main.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace harlock;

namespace {

using bench::TBenchServerKind;

// Times a main window from construction to a rendered picture, then the saving and loading of its
// bar layout. FirstPaint sets MDIStyle before it creates the form, and grab renders the window
// without waiting for a paint event; the clock is read before the form is deleted. main first sets
// up the environment, program name, server kind and settings, in that order, since the forms are
// built on them. It then alternates the two styles and keeps the smallest times. One more form
// serves the layout rounds and is deleted before the settings are freed.
double FirstPaint(bool mdi)
{
    GetAppSettings()->GetWindows()->MDIStyle = mdi;
    QElapsedTimer timer;
    timer.start();
    auto* main = CreateForm<TfmMain>();
    main->CommandLine.clear();
    main->show();
    main->grab();
    const double ms = timer.nsecsElapsed() / 1e6;
    delete main;
    QCoreApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number; max raises it to 1, so each minimum below gets
    // at least one sample.
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    QTemporaryDir dir;
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(dir.filePath("bench.sqlite")));
    // The process id keeps the names of two benches running at once apart.
    SetProgramBaseName(QStringLiteral("mainwin_bench%1").arg(QCoreApplication::applicationPid()));
    TBenchServerKind kind;
    IClassFactory factory;
    // Declared after kind and factory, whose addresses it takes, so it is destroyed before them.
    TServerKindInstaller installed(&kind, &factory);
    CreateAppSettings();
    GetAppSettings()->Load();
    TdmGlobal global;

    double mdi = std::numeric_limits<double>::max();
    double free = mdi, save = mdi, load = mdi;
    for (int i = 0; i < rounds; ++i) {
        mdi = std::min(mdi, FirstPaint(true));
        free = std::min(free, FirstPaint(false));
    }
    GetAppSettings()->GetWindows()->MDIStyle = true;
    auto* main = CreateForm<TfmMain>();
    main->show();
    // Save and load share this key, so each load follows a save to the same place.
    const QString path = kind.GetFormsKey() + QStringLiteral("\\MainForm\\BenchBars");
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        main->BarManager()->SaveToRegistry(path);
        save = std::min(save, timer.nsecsElapsed() / 1e6);
        timer.restart();
        main->BarManager()->LoadFromRegistry(path);
        load = std::min(load, timer.nsecsElapsed() / 1e6);
    }
    delete main;
    std::printf("main window created to first paint, MDI style: %.1f ms (goal < 300)\n", mdi);
    std::printf("main window created to first paint, free style: %.1f ms (goal < 300)\n", free);
    std::printf("main window bar layout save: %.1f ms (goal < 50)\n", save);
    std::printf("main window bar layout load: %.1f ms (goal < 50)\n", load);
    FreeAppSettings();
    return 0;
}
