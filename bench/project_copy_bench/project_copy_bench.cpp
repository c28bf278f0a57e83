// Loading every table of a database into an offline project copy (what a tool window over
// the copy does when it opens), against the model's full refresh of the same tables in the
// same run. Goal: the load takes at most 1.2 times the refresh.
//
//   project_copy_bench <host:/database path>
//
// The database is one that `read_tables_bench <path> --create` filled with 500 tables. The
// login comes from ISC_USER and ISC_PASSWORD.

#include "bench/common/BenchRegistration.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using namespace harlock;
using namespace harlock::bench;

namespace {

int32_t UserTables(TRefreshableMetaCollection* collection)
{
    auto* tables = qobject_cast<TIFTables*>(collection);
    int32_t count = 0;
    for (int32_t i = 0; tables && i < tables->Count(); ++i)
        count += tables->GetItem(i)->GetSystem() ? 0 : 1;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: project_copy_bench <host:/database path>\n");
        return 2;
    }
    try {
        std::unique_ptr<TIFDatabase> source = registration(QString::fromLocal8Bit(argv[1]));
        if (!source->Connect()) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        // The copy first, while the registered database holds no tables it could copy from:
        // the load reads them through the source's connection, as a tool window's first load.
        std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
        project->FullKinds = 0;
        project->NameKinds = 0;
        project->Assign(source.get());
        QElapsedTimer timer;
        timer.start();
        project->LoadObjects(1u << ifobTable, 0, 0);
        const double load = timer.nsecsElapsed() / 1e9;
        const int32_t loaded = UserTables(project->GetObjectCollection(ifobTable));

        timer.restart();
        source->RefreshObjects(1u << ifobTable, 0, false);
        const double refresh = timer.nsecsElapsed() / 1e9;
        const int32_t refreshed = UserTables(source->GetObjectCollection(ifobTable));
        project.reset();
        source->Disconnect();
        std::printf("tables refreshed %d, loaded into the copy %d\n", refreshed, loaded);
        std::printf("refresh seconds %.3f\n", refresh);
        std::printf("project load seconds %.3f\n", load);
        std::printf("load / refresh %.2f (goal at most 1.20)\n", refresh > 0 ? load / refresh : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
