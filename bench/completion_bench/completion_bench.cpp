// The text frame's completion list after "T." in a database of many tables (the 500-table
// database of read_tables_bench), with the table names already read.
//
//   completion_bench <host:/database path | local file> [table] [rounds]
//
// The login comes from ISC_USER and ISC_PASSWORD. Runs offscreen.

#include "bench/common/BenchRegistration.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: completion_bench <host:/database path> [table] [rounds]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    const QString table = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("BT_250");
    // At least one round, so the mean below never divides by zero; text that is no number also
    // gives 1.
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 20;
    try {
        // Declared before the database and the frame, so these three are destroyed after them.
        TIFServer server;
        TIBClassFactory factory;
        TServerKindInstaller installer(&server, &factory);
        CreateAppSettings();
        InstallEditorKeyMapping(nullptr);
        std::unique_ptr<TIFDatabase> db = registration(connection);
        // Without a colon there is no host part, so the registration's host, protocol and name are
        // replaced before Connect.
        if (!connection.contains(QLatin1Char(':'))) {
            // A local file: the embedded engine.
            db->SetHost(QByteArray());
            db->SetProtocol(Embedded);
            db->SetName(connection.toUtf8());
        }
        if (!db->Connect()) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        std::unique_ptr<TEditFrame> frame(CreateForm<TEditFrame>(nullptr));
        frame->SetDatabase(db.get());
        frame->SetText(QStringLiteral("select T.\nfrom %1 T").arg(table));
        frame->smmEdit()->SetCaretPos(QPoint(9, 0));
        QElapsedTimer timer;
        timer.start();
        qsizetype entries = frame->CompletionEntries().size(); // reads the names
        // Kept apart from the rounds, since the first call also reads the names and would raise
        // their mean.
        const double first = timer.nsecsElapsed() / 1e6;
        timer.restart();
        for (int i = 0; i < rounds; ++i)
            entries = frame->CompletionEntries().size();
        // Nanoseconds to milliseconds, then per round: 40000000 ns over 20 rounds give 2 ms.
        const double each = timer.nsecsElapsed() / 1e6 / rounds;
        std::printf("entries %lld\n", static_cast<long long>(entries));
        std::printf("first list ms %.2f\n", first);
        std::printf("list ms %.3f\n", each);
        // The frame was given the bare pointer of the database, so it goes before the disconnect,
        // and the settings go last.
        frame.reset();
        db->Disconnect();
        FreeAppSettings();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
