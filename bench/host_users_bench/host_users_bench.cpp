// A registered host's Users folder in the explorer: milliseconds from the refresh until
// the folder is filled, beside a bare services-API listing of the same users.
//
//   host_users_bench N [rounds]
//
// Creates N users on the server of HARLOCK_TEST_FB_HOST (localhost when unset) through
// the service manager, with the login of ISC_USER and ISC_PASSWORD, and drops them at the
// end. The host registration lives in a temporary store. Goal: within 1.5x of the bare
// listing at 1,000 users.

#include "bench/common/BenchTiming.h"
#include "explorer/DBExplorerF.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibServices.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

QString ServerHost()
{
    // Both the services login and the host registration take their server from here, so the folder
    // and the bare listing read the same one.
    const QString host = qEnvironmentVariable("HARLOCK_TEST_FB_HOST");
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

// Sets protocol, server and credentials before Attach, which needs them. Callers detach the
// service themselves.
void Login(TFIBCustomService& service)
{
    service.SetProtocol(TCP);
    service.SetServerName(ServerHost());
    service.SetParams({QStringLiteral("user_name=") + qEnvironmentVariable("ISC_USER"),
                       QStringLiteral("password=") + qEnvironmentVariable("ISC_PASSWORD")});
    service.Attach();
}

QString UserName(int i)
{
    // Pads to five digits, so 7 gives HUB_00007. Adding and dropping both go through this
    // function, which is how the drop finds the users that were created.
    return QStringLiteral("HUB_%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Adds (or drops) users 0..count-1; answers how many calls failed.
int ChangeUsers(int count, bool add)
{
    // A throw-away password per run: the users exist only while the bench runs.
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(8);
    int failed = 0;
    TpFIBSecurityService service;
    // The login stands outside the per-user try, so an exception from it leaves the function and
    // reaches main's handler instead of being counted.
    Login(service);
    for (int i = 0; i < count; ++i) {
        service.UserName = UserName(i);
        service.Password = password;
        try {
            if (add)
                service.AddUser();
            else
                service.DeleteUser();
        } catch (const std::exception&) {
            // One failed user does not end the loop; the remaining users are still added or
            // dropped, and the caller gets the total.
            ++failed;
        }
    }
    service.Detach();
    return failed;
}

// The time covers login, listing and detach, not the listing alone. The number of users goes back
// through count.
double BareListing(int& count)
{
    QElapsedTimer t;
    t.start();
    TpFIBSecurityService service;
    Login(service);
    count = int(service.DisplayUsers().size());
    service.Detach();
    return ms(t);
}

// Stands in for the explorer's wait display and discards its text, so no progress display is drawn
// during the timed refresh.
struct TSilentWait : IExplorerWait {
    void SetText(const QString&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    // Set before CreateAppSettings, so that the registration goes to the temporary folder. The
    // folder is declared first in main and therefore removed last.
    qputenv("HARLOCK_REGISTRY_FILE", store.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2 || atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: host_users_bench N [rounds]\n");
        return 2;
    }
    const int count = atoi(argv[1]);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    int failures = 0;
    try {
        // Users that could not be added only raise the failure count, and the run goes on to exit
        // 1 at the end; an exception stops it here.
        failures += ChangeUsers(count, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot create the users: %s\n", e.what());
        return 1;
    }

    TIFServer server;
    TIBClassFactory factory;
    TServerKindInstaller installer(&server, &factory);
    CreateAppSettings();
    {
        // The inner block destroys the explorer and then the repository before FreeAppSettings
        // runs.
        TIFRepository repository;
        repository.SetRegistryKey(server.GetRepositoryKey());
        server.SetupRepository(&repository);
        TIFHost* host = repository.AddHost();
        host->SetName(ServerHost().toUtf8());
        host->SetLogin(qEnvironmentVariable("ISC_USER"));
        host->SetPassword(qEnvironmentVariable("ISC_PASSWORD"));
        ExplorerWaitFactory() = [](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
            return std::make_unique<TSilentWait>();
        };
        TfmDBExplorer explorer;
        explorer.SetShowHosts(true);
        explorer.resize(300, 800);
        explorer.show();
        if (!explorer.ConnectHostObject(host)) {
            std::fprintf(stderr, "cannot connect the host\n");
            ++failures;
        } else {
            std::vector<double> folderMs, bareMs;
            int shown = 0, listed = 0;
            // Runs one pass more than asked: with 5 rounds there are six, and round 0 is a warm-up
            // whose times are not kept.
            for (int round = 0; round <= rounds; ++round) {
                QElapsedTimer t;
                t.start();
                const bool ok = explorer.RefreshHostFolders(host, true);
                // Read before the node lookup and the bare listing, so neither adds to the
                // folder's time.
                const double elapsed = ms(t);
                TcxTreeListNode* folder = explorer.FindHostFolderNode(host);
                if (!ok || !folder) {
                    ++failures;
                    // A failed round records neither figure, which keeps both medians over the
                    // same rounds.
                    continue;
                }
                shown = folder->Count();
                const double bare = BareListing(listed);
                if (round > 0) {
                    folderMs.push_back(elapsed);
                    bareMs.push_back(bare);
                }
            }
            const double folder = median(folderMs), bare = median(bareMs);
            std::printf("users folder filled (%d users shown): %.1f ms\n", shown, folder);
            std::printf("bare services listing (%d users): %.1f ms\n", listed, bare);
            std::printf("folder / bare: %.2fx (goal 1.5x at 1000 users)\n", bare > 0 ? folder / bare : 0.0);
            // The server may hold other users besides the created ones, so more than N is fine and
            // only fewer counts as a failure.
            if (shown < count)
                ++failures;
            explorer.DisconnectHostObject(host);
        }
        ExplorerWaitFactory() = nullptr;
    }
    FreeAppSettings();
    // Also reached when the host could not be connected, so the created users are dropped in that
    // case too.
    try {
        failures += ChangeUsers(count, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot drop the users: %s\n", e.what());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
