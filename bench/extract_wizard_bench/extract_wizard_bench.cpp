// extract_wizard_bench [--strict] DB [--create N]: the whole database (structure and data,
// "Extract all") through the offscreen Extract Database wizard, to a plain script and to a
// compressed one, through its run without the window, and through the bare extractor with
// the same settings, as extract_bench runs it. DB is "host:/path", e.g. the database of `read_tables_bench --create`; --create N
// gives a database without tables N read-tables tables first. Each round (R, 7 by default) runs
// the bare extractor, the run without the window, the wizard plain and compressed, and the bare
// extractor again; the ratios are the medians of the rounds' own ratios (the wizard against
// the mean of the round's two bare runs), the seconds the best; the wizard runs with a 10 ms
// probe of the GUI thread. Beside the wall time, the process's CPU time (user and system) of
// the plain wizard run against the bare runs' gives the wizard's own share, which the load of
// the machine moves less; and the GUI thread's CPU time of the wizard run.
// Prints the seconds of each, the wizard against the bare extractor, the compressed run
// against the plain one and the longest stall of the GUI thread. Goals: the wizard within
// 1.03x of the bare extractor, no stall of 100 ms or more, the compressed run within 1.3x of
// the plain one; with --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchTiming.h"
#include "ddl/IBExtractMetadata.h"
#include "ibmodel/IBMeta.h"
#include "reports/ExtractMetadataF.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/wizards/ProgressFm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <stdexcept>
#include <vector>

using namespace harlock;

namespace {

class TBenchWizard : public TfmExtractMetadata {
public:
    explicit TBenchWizard(TMetaDatabase* database) : FDatabase(database) {}
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {FDatabase}; }
    bool CanOpenScripts() const override { return false; }

private:
    TMetaDatabase* FDatabase;
};

// Connect to disconnect, with the settings the wizard gives an "Extract all" run.
double Bare(const QString& connection, const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<TIFDatabase> db = bench::connectedRegistration(connection);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the script");
    {
        TIFMetaData extractor;
        extractor.SetDatabase(db.get());
        extractor.ExtractAll = true;
        extractor.SelectAllObjects(false);
        if (const QStringList* tables = extractor.CreateList(ifobTable))
            for (const QString& table : *tables)
                extractor.DataTables.Add()->TableName = table.toUtf8();
        extractor.AddCreateDatabase = true;
        extractor.SetIncludePrivileges(true);
        extractor.SetGenerators = true;
        extractor.WithDependencies = true;
        extractor.RecordsInBlock = 500;
        extractor.AddComments = true;
        extractor.ExtractBlobs = false;
        extractor.Charset = ctUtf8;
        extractor.WriteByteOrderMark = false;
        extractor.AddToScript = true;
        extractor.AddToSequence = false;
        extractor.ExtractMetadata(&out);
    }
    out.close();
    db->Disconnect();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The wizard's run without its window, with the choices of an "Extract all" run.
double Worker(const QString& connection, const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<TIFDatabase> db = bench::registration(connection);
    TExtractRunChoices choices;
    choices.ExtractAll = true;
    choices.SetGenerators = true;
    choices.WithDependencies = true;
    choices.Charset = ctUtf8;
    choices.FileName = file;
    TExtractMetadataRun run;
    run.Post = [](int32_t, intptr_t, const QString&) {};
    if (!run.Run(*db, choices) || run.ErrorCount() > 0)
        throw std::runtime_error("the worker's run failed");
    return double(timer.nsecsElapsed()) / 1e9;
}

struct TWizardRun {
    double Seconds = 0;
    double Stall = 0;
    // The GUI thread's CPU time during the run: the window's own work.
    double GuiCpuMs = 0;
    // The process's CPU time during the run.
    double CpuMs = 0;
};

// The process's CPU time (user and system, every thread, ended ones included).
double ProcessCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

TWizardRun Wizard(TIFDatabase* source, const QString& file, bool compress)
{
    auto wizard = std::make_unique<TBenchWizard>(source);
    wizard->AfterConstruction();
    wizard->show();
    wizard->ChooseSourceDatabase(source);
    wizard->cbExtractAll->setChecked(true);
    wizard->Next();
    if (wizard->ActivePage() != wizard->tsFile)
        throw std::runtime_error("the wizard did not bind the database");
    wizard->frmScriptDest->SetFileName(file);
    wizard->frmScriptDest->SetCharsetType(ctUtf8);
    wizard->chCompressScript->setChecked(compress);
    wizard->cbCompression->setCurrentIndex(compress ? 2 : 0);
    while (wizard->ActivePage() != wizard->tsFinish)
        wizard->Next();
    wizard->cbLoadToEditor->setChecked(false);
    QCoreApplication::processEvents();
    bench::TStallMeter probe;
    // Every 10 ms: a 1 ms probe's wake-ups took more of the GUI thread's CPU than the wizard.
    probe.SetInterval(10);
    TWizardRun result;
    QElapsedTimer timer;
    probe.Start();
    timer.start();
    const double cpu = ThreadCpuMs(), process = ProcessCpuMs();
    wizard->Run();
    // As the program's event loop: events as they come (the probe's ticks wake it).
    while (!wizard->ThreadFinished || wizard->IsProcessing()) {
        if (timer.elapsed() > 600000)
            throw std::runtime_error("the run did not end");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    result.Seconds = double(timer.nsecsElapsed()) / 1e9;
    result.GuiCpuMs = ThreadCpuMs() - cpu;
    result.CpuMs = ProcessCpuMs() - process;
    result.Stall = probe.Stop();
    if (wizard->RunFailed || wizard->ProgressFrame->ErrorCount > 0)
        throw std::runtime_error("the wizard's run failed: " +
                                 wizard->ProgressFrame->LogLines().join(u'\n').toStdString());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool strict = false;
    if (argc > 1 && QByteArray(argv[1]) == "--strict") {
        strict = true;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: extract_wizard_bench [--strict] DB [--create N] [--rounds R]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    int rounds = 7;
    for (int i = 2; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    bool met = true;
    try {
        if (argc > 3 && QByteArray(argv[2]) == "--create")
            bench::createBenchTables(connection, std::max(1, std::atoi(argv[3])));
        bench::TBenchProgram program;
        const QTemporaryDir& dir = program.Dir();
        std::unique_ptr<TIFDatabase> source = bench::connectedRegistration(connection);

        const QString plain = dir.filePath(QStringLiteral("wizard.sql"));
        const QString bare = dir.filePath(QStringLiteral("bare.sql"));
        double bareBest = 1e9, workerBest = 1e9;
        TWizardRun plainBest{1e9, 0}, compressedBest{1e9, 0};
        double stall = 0;
        // Each round's own ratios: a change of the machine's load falls on both of a pair.
        std::vector<double> wizardRatios, workerRatios, compressedRatios, guiCpu;
        // Process CPU ms of the bare runs (their mean per round) and of the plain wizard run.
        std::vector<double> bareCpu, wizardCpu, workerCpu, cpuRatios;
        for (int round = 0; round < rounds; ++round) {
            double cpu = ProcessCpuMs();
            const double b = Bare(connection, bare);
            const double bCpu = ProcessCpuMs() - cpu;
            cpu = ProcessCpuMs();
            const double w = Worker(connection, dir.filePath(QStringLiteral("worker.sql")));
            const double wCpu = ProcessCpuMs() - cpu;
            const TWizardRun p = Wizard(source.get(), plain, false);
            const double pCpu = p.CpuMs;
            const TWizardRun c = Wizard(source.get(), dir.filePath(QStringLiteral("wizard-z.sql")), true);
            cpu = ProcessCpuMs();
            const double b2 = Bare(connection, bare);
            const double aroundCpu = (bCpu + ProcessCpuMs() - cpu) / 2;
            bareCpu.push_back(aroundCpu);
            wizardCpu.push_back(pCpu);
            workerCpu.push_back(wCpu);
            cpuRatios.push_back(pCpu / std::max(0.001, aroundCpu));
            bareBest = std::min({bareBest, b, b2});
            workerBest = std::min(workerBest, w);
            plainBest.Seconds = std::min(plainBest.Seconds, p.Seconds);
            compressedBest.Seconds = std::min(compressedBest.Seconds, c.Seconds);
            stall = std::max({stall, p.Stall, c.Stall});
            // The bare runs before and after the wizard's.
            const double around = (b + b2) / 2;
            wizardRatios.push_back(p.Seconds / around);
            workerRatios.push_back(w / around);
            compressedRatios.push_back(c.Seconds / p.Seconds);
            guiCpu.push_back(p.GuiCpuMs);
            std::printf("round %d: bare %.3f/%.3f s, without the window %.3f s, wizard %.3f s (%.2fx), "
                        "compressed %.3f s, GUI thread CPU %.0f ms, process CPU bare %.0f ms / without the window %.0f ms / "
                        "wizard %.0f ms\n",
                        round + 1, b, b2, w, p.Seconds, wizardRatios.back(), c.Seconds, p.GuiCpuMs, aroundCpu, wCpu,
                        pCpu);
            std::fflush(stdout);
        }
        const qint64 bytes = QFile(plain).size();
        const qint64 zbytes = QFile(dir.filePath(QStringLiteral("wizard-z.ZSQL"))).size();
        const double ratio = bench::median(wizardRatios);
        const double zratio = bench::median(compressedRatios);
        std::printf("script bytes %lld, compressed %lld\n", static_cast<long long>(bytes),
                    static_cast<long long>(zbytes));
        std::printf("bare extractor seconds %.3f (best)\n", bareBest);
        std::printf("the wizard's run without its window seconds %.3f (best, %.2fx bare: median of the rounds)\n",
                    workerBest, bench::median(workerRatios));
        std::printf("wizard seconds %.3f (best; %.2fx bare: median of the rounds, goal 1.03x)\n", plainBest.Seconds,
                    ratio);
        std::printf("wizard compressed seconds %.3f (best; %.2fx plain: median of the rounds, goal 1.3x)\n",
                    compressedBest.Seconds, zratio);
        std::printf("GUI thread CPU during the plain wizard run %.0f ms (median)\n", bench::median(guiCpu));
        std::printf("process CPU per run: bare %.0f ms, without the window %.0f ms, wizard %.0f ms (medians); the "
                    "wizard's own share %+.0f ms, %.2fx bare (median of the rounds)\n",
                    bench::median(bareCpu), bench::median(workerCpu), bench::median(wizardCpu),
                    bench::median(wizardCpu) - bench::median(bareCpu), bench::median(cpuRatios));
        std::printf("longest GUI-thread stall %.0f ms (goal under 100 ms)\n", stall);
        met = ratio <= 1.03 && zratio <= 1.3 && stall < 100 && zbytes > 0 && bytes > 0;
        std::printf("goals %s\n", met ? "met" : "missed");
        source->Disconnect();
        source.reset();
        FreeAppSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "extract_wizard_bench: %s\n", error.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}
