// sqleditor_script_bench DB LINES...: the Firebird SQL editor window, offscreen, running a
// script of LINES short INSERTs into T (ID integer, NAME varchar(20)) from Execute to its end,
// beside `isql-fb -q -i` on the same file in the same run. For each size it prints both
// rates, their ratio, the time per line and the GUI thread's longest stall during the
// editor's run; after the largest size, how long Cancel takes to end a run under way.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchTiming.h"
#include "dataview/run/IBDataFm.h"
#include "dataview/sqleditor/IBSQLEditorF.h"
#include "foundation/util/Classes.h"
#include "ibmodel/IBMeta.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseEditFm.h"
#include "bench/common/BenchModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace harlock;

namespace {

QByteArray InsertScript(long lines)
{
    QByteArray text;
    text.reserve(lines * 48);
    for (long n = 0; n < lines; ++n)
        text += "INSERT INTO T (ID, NAME) VALUES (" + QByteArray::number(qlonglong(n)) + ", 'N" +
                QByteArray::number(qlonglong(n)) + "');\n";
    text += "COMMIT;\n";
    return text;
}

void EmptyTable(TpFIBDatabase& db)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    bench::executeStatements(db, tr, {QStringLiteral("delete from T")});
}

long RowCount(TpFIBDatabase& db)
{
    return bench::countRows(db, QStringLiteral("T"));
}

// isql over the file; the login comes from ISC_USER and ISC_PASSWORD as isql reads them.
double IsqlSeconds(const QString& database, const QString& file)
{
    QProcess isql;
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), file, database});
    if (!isql.waitForFinished(-1) || isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardError().constData());
        return -1;
    }
    return bench::ms(t) / 1000.0;
}

// The GUI thread's longest gap between the ticks of a 10 ms timer.
struct TStallMeter {
    QTimer Timer;
    QElapsedTimer Since;
    QElapsedTimer Run;
    double Longest = 0;
    // When the longest gap ended, in ms from Start.
    double LongestAt = 0;
    TStallMeter()
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (bench::ms(Since) > Longest) {
                Longest = bench::ms(Since);
                LongestAt = bench::ms(Run);
            }
            Since.restart();
        });
    }
    void Start()
    {
        Longest = 0;
        LongestAt = 0;
        Since.start();
        Run.start();
        Timer.start();
    }
    double Stop()
    {
        Timer.stop();
        if (bench::ms(Since) > Longest) {
            Longest = bench::ms(Since);
            LongestAt = bench::ms(Run);
        }
        return Longest;
    }
};

// Waits as the program's event loop does: asleep until an event comes (the stall
// meter's timer wakes it at least every 10 ms), where a spinning loop would take a
// core from the server and the worker.
void WaitUntil(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(10);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Done with the run, its log lines on the Logs page included.
bool Idle(TfmIBSQLEditor* editor)
{
    TThreadedDataFrame* frame = editor->DataFrame();
    return !editor->Executing() && !(frame && frame->IsBusy()) && !editor->LogLinesQueued();
}

TfmIBSQLEditor* NewEditor(TIFDatabase& model, const QByteArray& script)
{
    auto* editor = CreateForm<TfmIBSQLEditor>();
    editor->SetSkipConnectCheck(true);
    editor->resize(1200, 800);
    editor->SetDatabase(&model);
    editor->show();
    editor->frmEdit->SetText(QString::fromUtf8(script));
    QCoreApplication::processEvents();
    return editor;
}

void CloseEditor(TfmIBSQLEditor* editor)
{
    TIBAppSettings* settings = GetAppSettings();
    settings->GetTools()->DisableTransactConfirm = true;
    settings->GetTools()->TransactDefaultAction = TBaseToolOptions::tcRollback;
    editor->AskEndTransaction();
    delete editor;
}

struct TEditorRun {
    double Seconds = 0;
    double StallMs = 0;
    double StallAtMs = 0;
};

TEditorRun EditorRun(TIFDatabase& model, const QByteArray& script)
{
    TfmIBSQLEditor* editor = NewEditor(model, script);
    TStallMeter stalls;
    QElapsedTimer t;
    stalls.Start();
    t.start();
    QTimer::singleShot(0, editor, [editor] { editor->RunQuery(false); });
    WaitUntil([&] { return t.elapsed() > 20 && Idle(editor); });
    TEditorRun run;
    run.Seconds = bench::ms(t) / 1000.0;
    run.StallMs = stalls.Stop();
    run.StallAtMs = stalls.LongestAt;
    CloseEditor(editor);
    return run;
}

// Cancel one second into the run: the ms until the editor is idle again.
double CancelMs(TIFDatabase& model, const QByteArray& script)
{
    TfmIBSQLEditor* editor = NewEditor(model, script);
    QTimer::singleShot(0, editor, [editor] { editor->RunQuery(false); });
    QElapsedTimer t;
    t.start();
    WaitUntil([&] { return t.elapsed() >= 1000; });
    if (Idle(editor)) {
        CloseEditor(editor);
        return 0;
    }
    QElapsedTimer c;
    c.start();
    editor->CancelExecution();
    WaitUntil([&] { return Idle(editor); });
    const double ms = bench::ms(c);
    CloseEditor(editor);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sqleditor_script_bench host:/path/db.fdb LINES [LINES ...]\n");
        return 2;
    }
    try {
        const QString database = QString::fromLocal8Bit(argv[1]);
        TpFIBDatabase db;
        bench::openOrCreate(db, database);
        {
            TFIBTransaction tr;
            tr.SetDefaultDatabase(&db);
            tr.StartTransaction();
            const bool exists = bench::tableExists(db, tr, QStringLiteral("T"));
            tr.Commit();
            if (!exists)
                bench::executeStatements(db, tr, {QStringLiteral("create table T (ID integer, NAME varchar(20))")});
        }
        CreateAppSettings();
        SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            return new TIBDataFrame(owner);
        });
        InstallIBSQLEditorCreators();
        std::unique_ptr<TIFDatabase> model(CreateMetaObject<TIFDatabase>(nullptr));
        bench::registerModel(*model, database);
        if (!model->Connect()) {
            std::fprintf(stderr, "cannot connect %s\n", argv[1]);
            return 1;
        }
        QTemporaryDir dir;
        double firstPerLine = 0;
        QByteArray largest;
        const int rounds = 3;
        for (int a = 2; a < argc; ++a) {
            const long lines = std::atol(argv[a]);
            const QByteArray script = InsertScript(lines);
            if (script.size() > largest.size())
                largest = script;
            const QString file = dir.filePath(QStringLiteral("inserts-%1.sql").arg(lines));
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(script) != script.size())
                return 1;
            out.close();
            std::vector<double> isql, editor, stall, stallAt, runMs;
            for (int round = 0; round < rounds; ++round) {
                EmptyTable(db);
                isql.push_back(IsqlSeconds(database, file));
                EmptyTable(db);
                const TEditorRun run = EditorRun(*model, script);
                if (RowCount(db) != lines) {
                    std::fprintf(stderr, "the editor's run left %ld rows of %ld\n", RowCount(db), lines);
                    return 1;
                }
                editor.push_back(run.Seconds);
                stall.push_back(run.StallMs);
                stallAt.push_back(run.StallAtMs);
                runMs.push_back(run.Seconds * 1000);
            }
            const double isqlRate = lines / bench::median(isql);
            const double editorRate = lines / bench::median(editor);
            const double perLine = bench::median(editor) / lines * 1e6;
            if (firstPerLine == 0)
                firstPerLine = perLine;
            const size_t worst = size_t(std::max_element(stall.begin(), stall.end()) - stall.begin());
            const double longest = stall[worst];
            std::printf("lines %ld: editor %.0f rows/s, isql-fb -q -i %.0f rows/s, ratio %.2f (goal >= 1: %s)\n",
                        lines, editorRate, isqlRate, editorRate / isqlRate,
                        editorRate >= isqlRate ? "met" : "not met");
            std::printf("lines %ld: editor us per line %.1f, %.2fx the first size's (goal <= 1.2x: %s)\n",
                        lines, perLine, perLine / firstPerLine, perLine <= 1.2 * firstPerLine ? "met" : "not met");
            std::printf("lines %ld: longest GUI stall ms %.1f, ending %.0f ms into the run of %.0f (goal <= 100: %s)\n",
                        lines, longest, stallAt[worst], runMs[worst], longest <= 100 ? "met" : "not met");
            std::fflush(stdout);
        }
        EmptyTable(db);
        const double cancel = CancelMs(*model, largest);
        std::printf("cancel 1 s into the largest run: idle after ms %.1f (goal <= 500: %s)\n", cancel,
                    cancel <= 500 ? "met" : "not met");
        EmptyTable(db);
        model->Disconnect();
        FreeAppSettings();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
