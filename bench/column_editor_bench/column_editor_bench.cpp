// column_editor_bench DB [make]: the apply-now column editor for a new column of BT_0, from
// the call to the shown window (its project loads domains, tables, generators and
// collations), beside the bare name reads of those four kinds in the same run, and the
// longest wait between two ticks of a 5 ms timer on the GUI thread until the window shows.
// "make" adds BT_0 and 1,000 domains where missing. Prints the seconds and the ratio.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "subeditors/AddColumnF.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace harlock;

namespace {

QString gDbName;
constexpr uint32_t EditorKinds =
    (1u << ifobDomain) | (1u << ifobTable) | (1u << ifobGenerator) | (1u << ifobCollation);

std::unique_ptr<TIFDatabase> Connect()
{
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    bench::registerModel(*db, gDbName);
    if (!db->Connect())
        throw std::runtime_error("cannot connect");
    return db;
}

void Make()
{
    TpFIBDatabase fib;
    bench::openOrCreate(fib, gDbName);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&fib);
    TFIBTransaction check;
    check.SetDefaultDatabase(&fib);
    check.StartTransaction();
    const bool table = bench::tableExists(fib, check, QStringLiteral("BT_0"));
    check.Commit();
    if (!table)
        bench::executeStatements(fib, tr, {QStringLiteral("CREATE TABLE BT_0 (C0 INTEGER)")});
    QStringList domains;
    for (int i = 0; i < 1000; ++i)
        domains << QStringLiteral("EXECUTE BLOCK AS BEGIN IF (NOT EXISTS (SELECT 1 FROM RDB$FIELDS WHERE "
                                  "RDB$FIELD_NAME = 'D_BENCH_%1')) THEN EXECUTE STATEMENT 'CREATE DOMAIN "
                                  "D_BENCH_%1 AS VARCHAR(%2)'; END")
                       .arg(i)
                       .arg(10 + i % 50);
    bench::executeStatements(fib, tr, domains);
    fib.Close();
}

double BareNames()
{
    auto db = Connect();
    std::unique_ptr<TIFProject> project{CreateMetaObject<TIFProject>(nullptr)};
    project->FullKinds = 0;
    project->NameKinds = 0;
    project->Assign(db.get());
    QElapsedTimer timer;
    timer.start();
    project->LoadObjects(0, EditorKinds, 0);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    project.reset();
    db->Disconnect();
    return seconds;
}

// Seconds to the shown window and the longest GUI stall on the way.
std::pair<double, double> Editor()
{
    auto db = Connect();
    double shown = 0;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QElapsedTimer timer;
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = timer.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        auto* form = qobject_cast<TfmAddColumn*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible() || shown > 0)
            return;
        shown = double(now) / 1e9;
        ticks.stop();
        form->done(QDialog::Rejected);
    });
    timer.start();
    ticks.start();
    NewColumn(QStringLiteral("BT_0"), db.get(), true);
    db->Disconnect();
    return {shown, double(longest) / 1e9};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: column_editor_bench DB [make]   (DB as host:path)\n");
        return 2;
    }
    gDbName = QString::fromLocal8Bit(argv[1]);
    try {
        if (argc > 2 && qstrcmp(argv[2], "make") == 0)
            Make();
        const double names = BareNames();
        const auto [shown, stall] = Editor();
        std::printf("bare name reads of domains, tables, generators, collations s: %.3f\n", names);
        std::printf("editor shown s: %.3f\n", shown);
        std::printf("shown / (2 x names + 0.1 s): %.2f\n", shown / (2 * names + 0.1));
        std::printf("longest GUI stall s: %.3f\n", stall);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "column_editor_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
