// grant_manager_bench [--strict] DB [SCALE_DB [N]]: fills the grant manager's object grid for a
// role holding privileges on every table of a read-tables schema, at a quarter (125 tables, in
// DB's "-quarter" sibling) and at full size (500 tables, in DB), and again after a filter
// keystroke. Prints ms per fill and per object, the per-object ratio of full to quarter
// (goal <= 1.2, linear) and the longest GUI-thread stall (goal < 100 ms).
// With SCALE_DB: opens the window on a database of N tables and N procedures (20,000 by
// default; in SCALE_DB) and of half as many (in its "-half" sibling), and refreshes it; prints
// the seconds and the memory the window keeps per size, and the ratio of full to half (goal
// <= 2.4 for twice the objects, linear). With --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchTiming.h"
#include "servers/IFServer.h"
#include "services/GrantManagerF.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "subeditors/GrantsFm.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QFile>

#include <cstdio>
#include <malloc.h>

using namespace harlock;

namespace {

void typeKey(QWidget* target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

constexpr int kFullTables = 500;
constexpr int kRoleKind = 54;
constexpr int kRounds = 5;
const QString kGrantee = QStringLiteral("BENCH_GRANTEE");

// The schema and the role's privileges: SELECT on every table, UPDATE of one column on
// every other one.
void prepare(const QString& connection, int tables)
{
    bench::createBenchTables(connection, tables);
    TpFIBDatabase db;
    bench::openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select count(*) from rdb$roles where rdb$role_name = '%1'").arg(kGrantee));
    q.ExecQuery();
    const bool done = q.Fields(0).AsInteger() > 0;
    q.Close();
    tr.Commit();
    if (done)
        return;
    QStringList statements{QStringLiteral("create role ") + kGrantee};
    bench::executeStatements(db, tr, statements);
    statements.clear();
    for (int t = 0; t < tables; ++t) {
        statements << QStringLiteral("grant select on BT_%1 to role %2").arg(t).arg(kGrantee);
        if (t % 2 == 0)
            statements << QStringLiteral("grant update (C3) on BT_%1 to role %2").arg(t).arg(kGrantee);
    }
    bench::executeStatements(db, tr, statements);
    std::fprintf(stderr, "granted on %d tables\n", tables);
}

struct TFigures {
    int Objects = 0;
    double Fill = 0;     // ms, median of full refills for the grantee
    double Filtered = 0; // ms, median of refills after a filter keystroke
    double Stall = 0;    // ms, longest GUI-thread gap
};

TFigures measure(const QString& connection)
{
    std::unique_ptr<TIFDatabase> database = bench::connectedRegistration(connection);
    auto* window = CreateForm<TfmGrantManager>();
    window->UserReader = [](TIFDatabase*) { return QStringList{QStringLiteral("SYSDBA")}; };
    window->OnShowError = [](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); };
    window->SetSkipConnectCheck(true);
    window->show();
    bench::TStallMeter stall;
    TFigures f;
    stall.Start();
    window->SetDatabase(database.get());
    window->SetGranteeKind(kRoleKind);
    window->ChooseGrantee(kGrantee);
    window->RefreshTimerTimer();
    QCoreApplication::processEvents();
    std::vector<double> fills, filtered;
    for (int r = 0; r < kRounds; ++r) {
        // Another grantee and back: the grid fills anew for the role.
        window->ChooseGrantee(QStringLiteral("PUBLIC"));
        window->RefreshTimerTimer();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        window->ChooseGrantee(kGrantee);
        window->RefreshTimerTimer();
        QCoreApplication::processEvents();
        fills.push_back(bench::ms(t));
        f.Objects = window->frGrants->tlGrants->Count();
        // A keystroke in the filter box, then its refill when the timer fires.
        t.restart();
        typeKey(window->edFilter, Qt::Key_1, QStringLiteral("1"));
        window->RefreshTimerTimer();
        QCoreApplication::processEvents();
        filtered.push_back(bench::ms(t));
        typeKey(window->edFilter, Qt::Key_Backspace, {});
        window->RefreshTimerTimer();
        QCoreApplication::processEvents();
    }
    f.Stall = stall.Stop();
    f.Fill = bench::median(fills);
    f.Filtered = bench::median(filtered);
    delete window;
    return f;
}

// The resident memory of the process, MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct TLoadFigures {
    double Open = 0;    // s, the window set to the database until its grids are filled
    double Refresh = 0; // s, its Refresh, read from the server
    double Kept = 0;    // MB, resident growth while the window is open
    double Stall = 0;   // ms, longest GUI-thread gap
};

TLoadFigures measureLoad(const QString& connection)
{
    TLoadFigures f;
    std::unique_ptr<TIFDatabase> database = bench::connectedRegistration(connection);
    // What an earlier size freed goes back first.
    malloc_trim(0);
    const double before = residentMb();
    auto* window = CreateForm<TfmGrantManager>();
    window->UserReader = [](TIFDatabase*) { return QStringList{QStringLiteral("SYSDBA")}; };
    window->OnShowError = [](const QString& text) { std::fprintf(stderr, "error: %s\n", qPrintable(text)); };
    window->SetSkipConnectCheck(true);
    window->show();
    bench::TStallMeter stall;
    stall.Start();
    QElapsedTimer t;
    t.start();
    window->SetDatabase(database.get());
    window->RefreshTimerTimer();
    QCoreApplication::processEvents();
    f.Open = bench::ms(t) / 1000;
    t.restart();
    window->RefreshAction()->trigger();
    window->RefreshTimerTimer();
    QCoreApplication::processEvents();
    f.Refresh = bench::ms(t) / 1000;
    f.Stall = stall.Stop();
    f.Kept = residentMb() - before;
    delete window;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int arg = 1;
    const bool strict = argc > arg && QByteArray(argv[arg]) == "--strict";
    if (strict)
        ++arg;
    if (argc <= arg) {
        std::fprintf(stderr, "usage: grant_manager_bench [--strict] DB [SCALE_DB [N]]\n");
        return 2;
    }
    const QString full = QString::fromLocal8Bit(argv[arg]);
    QString quarter = full;
    const qsizetype dot = quarter.lastIndexOf(QLatin1Char('.'));
    quarter.insert(dot > quarter.lastIndexOf(QLatin1Char('/')) ? dot : quarter.size(), QStringLiteral("-quarter"));
    try {
        bench::TBenchProgram program;
        prepare(quarter, kFullTables / 4);
        prepare(full, kFullTables);
        const TFigures q = measure(quarter);
        const TFigures f = measure(full);
        const double perQ = q.Fill / std::max(q.Objects, 1), perF = f.Fill / std::max(f.Objects, 1);
        const double ratio = perF / std::max(perQ, 1e-6);
        const double stall = std::max(q.Stall, f.Stall);
        std::printf("quarter: %d objects, fill %.1f ms (%.3f ms per object), after a filter keystroke %.1f ms\n",
                    q.Objects, q.Fill, perQ, q.Filtered);
        std::printf("full: %d objects, fill %.1f ms (%.3f ms per object), after a filter keystroke %.1f ms\n",
                    f.Objects, f.Fill, perF, f.Filtered);
        std::printf("per object full/quarter: %.2f (goal <= 1.2); longest GUI stall: %.1f ms (goal < 100)\n", ratio,
                    stall);
        bool missed = ratio > 1.2 || stall >= 100;
        if (argc > arg + 1) {
            const QString scale = QString::fromLocal8Bit(argv[arg + 1]);
            const int objects = argc > arg + 2 ? std::max(2, atoi(argv[arg + 2])) : 20000;
            QString half = scale;
            const qsizetype hdot = half.lastIndexOf(QLatin1Char('.'));
            half.insert(hdot > half.lastIndexOf(QLatin1Char('/')) ? hdot : half.size(), QStringLiteral("-half"));
            bench::createScaleObjects(half, objects / 2);
            bench::createScaleObjects(scale, objects);
            const TLoadFigures h = measureLoad(half);
            const TLoadFigures l = measureLoad(scale);
            std::printf("open on %d tables + %d procedures: %.2f s, refresh %.2f s, kept %.0f MB, longest GUI stall "
                        "%.1f ms\n",
                        objects / 2, objects / 2, h.Open, h.Refresh, h.Kept, h.Stall);
            std::printf("open on %d tables + %d procedures: %.2f s, refresh %.2f s, kept %.0f MB, longest GUI stall "
                        "%.1f ms\n",
                        objects, objects, l.Open, l.Refresh, l.Kept, l.Stall);
            const double openRatio = l.Open / std::max(h.Open, 1e-6);
            const double refreshRatio = l.Refresh / std::max(h.Refresh, 1e-6);
            const double memoryRatio = l.Kept / std::max(h.Kept, 1e-6);
            std::printf("full/half for twice the objects: open %.2f, refresh %.2f, memory %.2f (goal <= 2.4)\n",
                        openRatio, refreshRatio, memoryRatio);
            missed = missed || openRatio > 2.4 || refreshRatio > 2.4 || memoryRatio > 2.4;
        }
        if (strict && missed)
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
