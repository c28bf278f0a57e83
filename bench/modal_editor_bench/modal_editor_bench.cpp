// modal_editor_bench DB TABLES [make]: the standalone index editor on an index of the
// first of TABLES tables (10 columns and 2 indices each; "make" creates the missing ones),
// from the call to the shown dialog and to its filled DDL page, beside the project's bare
// load of the database's fields and indices in the same run; every figure on a fresh
// connection. Prints the seconds and the ratio.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "sqleditor/BaseDDLFm.h"
#include "subeditors/IndexF.h"
#include "widgets/pages/PageControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace harlock;

namespace {

// Compares a bare load of field and index metadata with the opening of the index editor, each on
// its own connection. main sets this name once from the command line, before MakeTables or Connect
// reads it. BareLoad gives the yardstick; Editor starts a modal dialog and measures it from a
// timer callback that runs inside the dialog's event loop. Failures travel as exceptions to main,
// which prints them and returns 1.
QString gDbName;

std::unique_ptr<TIFDatabase> Connect()
{
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    // The name reaches the database object through this registration, so it has to come before
    // Connect.
    bench::registerModel(*db, gDbName);
    if (!db->Connect())
        throw std::runtime_error("cannot connect");
    return db;
}

void MakeTables(int count)
{
    TpFIBDatabase fib;
    bench::openOrCreate(fib, gDbName);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&fib);
    TFIBTransaction check;
    check.SetDefaultDatabase(&fib);
    for (int t = 0; t < count; ++t) {
        const QString name = QStringLiteral("BT_%1").arg(t);
        check.StartTransaction();
        const bool exists = bench::tableExists(fib, check, name);
        // The lookup has its own transaction, ended before any DDL runs, so it does not stay open
        // while the table is created.
        check.Commit();
        // An existing table is skipped together with its indices, so a repeated run adds only what
        // lies beyond the tables already there.
        if (exists)
            continue;
        QStringList columns;
        for (int c = 0; c < 10; ++c)
            columns << QStringLiteral("C%1 INTEGER").arg(c);
        bench::executeStatements(fib, tr, {QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(", "))});
        // The indices go in a second call because they name the table made by the first. For t = 3
        // they are IX_BT_3_A and IX_BT_3_B on BT_3.
        bench::executeStatements(fib, tr,
                                 {QStringLiteral("CREATE INDEX IX_%1_A ON %1 (C0, C1)").arg(name),
                                  QStringLiteral("CREATE DESC INDEX IX_%1_B ON %1 (C2)").arg(name)});
    }
    fib.Close();
}

double BareLoad()
{
    auto db = Connect();
    std::unique_ptr<TIFProject> project{CreateMetaObject<TIFProject>(nullptr)};
    // Both are zeroed before Assign, and the clock starts after it, so the figure covers just the
    // LoadObjects call, with one bit set for fields and one for indices.
    project->FullKinds = 0;
    project->NameKinds = 0;
    project->Assign(db.get());
    QElapsedTimer timer;
    timer.start();
    project->LoadObjects((1u << ifobField) | (1u << ifobIndex), 0, 0);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    project.reset();
    db->Disconnect();
    return seconds;
}

// Seconds to the shown dialog and to the filled DDL page.
std::pair<double, double> Editor()
{
    auto db = Connect();
    double shown = 0, ddl = 0;
    QElapsedTimer timer;
    // EditIndex does not return until its dialog closes, so the measuring must be arranged
    // beforehand. With interval 0 the timer fires on each pass of the event loop, and the callback
    // returns early until a visible TfmIndex is the active modal widget. It captures locals by
    // reference, which stay alive because EditIndex is called from this same function.
    auto* poll = new QTimer;
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TfmIndex*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        // Stopped first, so that events processed during the page refresh cannot enter the
        // callback again. deleteLater is needed because the timer is still emitting its signal.
        poll->stop();
        poll->deleteLater();
        shown = double(timer.nsecsElapsed()) / 1e9;
        QElapsedTimer page;
        page.start();
        form->SelectPage(form->tsDDL);
        // The refresh is called directly in place of waiting for the form's timer, so the figure
        // holds the work and not the delay.
        form->RefreshTimer()->stop();
        form->RefreshActivePage();
        ddl = double(page.nsecsElapsed()) / 1e9;
        if (!form->DDLFrame() || form->DDLFrame()->GetText().isEmpty())
            std::fprintf(stderr, "the DDL page stayed empty\n");
        // Ends the modal loop, which lets EditIndex return and the function go on to disconnect.
        form->done(QDialog::Rejected);
    });
    poll->start();
    timer.start();
    QString name = QStringLiteral("IX_BT_0_A");
    EditIndex(QStringLiteral("BT_0"), name, db.get(), true);
    db->Disconnect();
    return {shown, ddl};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: modal_editor_bench DB TABLES [make]   (DB as host:path)\n");
        return 2;
    }
    gDbName = QString::fromLocal8Bit(argv[1]);
    const int tables = std::atoi(argv[2]);
    try {
        if (argc > 3 && qstrcmp(argv[3], "make") == 0)
            MakeTables(tables);
        const double load = BareLoad();
        const auto [shown, ddl] = Editor();
        std::printf("tables: %d\n", tables);
        std::printf("bare load of fields and indices s: %.3f\n", load);
        std::printf("editor shown s: %.3f\n", shown);
        // The added 0.1 s damps the ratio when the load is very short: 0.06 s shown against a load
        // of 0.02 s gives 0.50, not 3.
        std::printf("shown / (load + 0.1 s): %.2f\n", shown / (load + 0.1));
        std::printf("DDL page s: %.3f\n", ddl);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modal_editor_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
