// Connecting a registered database: connect, read the capabilities and the
// character sets, disconnect; against a bare attach/detach of the client library.
//
//   connect_bench <host> <database path> [cycles]
//
// The login comes from ISC_USER and ISC_PASSWORD. The database is created at the
// path for the run and dropped afterwards.

#include "ibmodel/IBMeta.h"
#include "platform/fib/FibDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include <ibase.h>

using namespace harlock;

namespace {

// Builds the parameter block of isc_attach_database: a version byte, then for each item its tag,
// one length byte and the bytes themselves. SYSDBA goes in as the user tag, 6 and six letters. As
// the length is a single byte, a value can have at most 255 bytes.
QByteArray BareDpb(const QByteArray& user, const QByteArray& password)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
    dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
    dpb.append(char(isc_dpb_lc_ctype)).append(char(4)).append("UTF8");
    return dpb;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: connect_bench <host> <database path> [cycles]\n");
        return 2;
    }
    const QString host = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    // Never below 1, because both means are divided by it.
    const int cycles = argc > 3 ? std::max(1, atoi(argv[3])) : 20;
    const QString user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    const QString password = qEnvironmentVariable("ISC_PASSWORD");

    std::unique_ptr<TIFDatabase> owned(CreateMetaObject<TIFDatabase>(nullptr));
    TIFDatabase& db = *owned;
    db.SetHost(host.toUtf8());
    db.SetName(path.toUtf8());
    db.SetLogin(user.toUtf8());
    db.SetPassword(password.toUtf8());
    db.SetCharSet("UTF8");
    try {
        db.CreateDatabaseFile({QStringLiteral("USER '%1' PASSWORD '%2'").arg(user, password),
                               QStringLiteral("PAGE_SIZE 8192"),
                               QStringLiteral("DEFAULT CHARACTER SET UTF8")},
                              3);
    } catch (const std::exception& e) {
        // Returns before the drop at the end, so a database that this run did not create is left
        // alone.
        std::fprintf(stderr, "cannot create the database: %s\n", e.what());
        return 1;
    }

    int failures = 0;
    // One warm-up cycle of each kind loads the client library and the server's caches.
    QElapsedTimer t;
    double modelMs = 0, bareMs = 0;
    // Counts from 0 up to and including cycles: 20 cycles make 21 connects, and round 0 stays out
    // of the sum, so dividing by cycles is right.
    for (int round = 0; round <= cycles; ++round) {
        t.start();
        if (!db.Connect()) {
            ++failures;
            continue;
        }
        // The volatile targets keep the results in use. HasRelationTypes is asked only when the
        // first call answers true.
        volatile bool caps = db.IsFirebird3Capable() && db.HasRelationTypes();
        (void)caps;
        volatile qsizetype charsets = db.Charsets().size();
        (void)charsets;
        db.Disconnect();
        if (round > 0)
            modelMs += double(t.nsecsElapsed()) / 1e6;
    }

    const QByteArray name = (host + QLatin1Char(':') + path).toUtf8();
    // Built once outside the timed loop, so the bare figure holds only attach and detach.
    const QByteArray dpb = BareDpb(user.toUtf8(), password.toUtf8());
    for (int round = 0; round <= cycles; ++round) {
        ISC_STATUS_ARRAY status{};
        isc_db_handle handle = 0;
        t.start();
        isc_attach_database(status, short(name.size()), name.constData(), &handle,
                            short(dpb.size()), dpb.constData());
        // The client library reports an error as 1 followed by a nonzero code; after a success the
        // second element is 0.
        if (status[0] == 1 && status[1]) {
            ++failures;
            continue;
        }
        isc_detach_database(status, &handle);
        if (round > 0)
            bareMs += double(t.nsecsElapsed()) / 1e6;
    }

    try {
        // Every cycle ended detached, and dropping needs an open connection, so the model connects
        // once more.
        db.Connect();
        db.GetFIBDatabase()->DropDatabase();
    } catch (const std::exception& e) {
        // Only a message: the figures are still printed, and this does not count among the
        // failures.
        std::fprintf(stderr, "cannot drop the database: %s\n", e.what());
    }
    const double model = modelMs / cycles;
    const double bare = bareMs / cycles;
    std::printf("connect_read_disconnect_ms_per_cycle %.3f\n", model);
    std::printf("bare_attach_detach_ms_per_cycle %.3f\n", bare);
    // For example, 6 ms against 4 ms prints 1.50; without a bare time it prints 0.00.
    std::printf("ratio %.2f\n", bare > 0 ? model / bare : 0.0);
    std::printf("failures %d\n", failures);
    // A single failed connect or attach is enough for exit code 1, though the figures are printed.
    return failures ? 1 : 0;
}
