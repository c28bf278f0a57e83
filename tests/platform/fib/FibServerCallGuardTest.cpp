// The check of server calls on the main thread while the server is held for silent: which
// calls it notes (the thread, the silent window, the kind of entry point) and that a
// disarmed library calls its own entry points again.
#include "platform/fib/FibClientLibrary.h"
#include "platform/fib/FibServerCallGuard.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <thread>

namespace harlock {
namespace {

using test::FibTestDb;

TEST(FibServerCallGuard, NotesServerCallsOnTheMainThreadWhileTheServerIsSilent)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("call_guard"));
    const bool wasArmed = TFIBServerCallGuard::Armed();
    TFIBServerCallGuard::Arm(false);
    const auto own = t.db->api().isc_dsql_fetch;
    TFIBServerCallGuard::Arm(true);
    EXPECT_NE(t.db->api().isc_dsql_fetch, own);
    const auto disarm = qScopeGuard([wasArmed] {
        TFIBServerCallGuard::SetServerSilent(false);
        TFIBServerCallGuard::Arm(wasArmed);
        TFIBServerCallGuard::TakeCalls();
    });
    TFIBServerCallGuard::TakeCalls();
    auto read = [&t] {
        t.tr->StartTransaction();
        auto q = t.query(QStringLiteral("select 1 from rdb$database"));
        q->ExecQuery();
        EXPECT_EQ(q->Fields(0).AsInteger(), 1);
        q->Close();
        t.tr->Commit();
    };
    struct TCase {
        const char* Name;
        bool Silent;
        bool OnWorker;
        bool Noted;
    };
    for (const TCase& c : {TCase{"the server answers", false, false, false},
                           TCase{"silent, main thread", true, false, true},
                           TCase{"silent, a worker", true, true, false}}) {
        SCOPED_TRACE(c.Name);
        std::vector<QString> seen;
        TFIBServerCallGuard::OnCall() = [&seen](const TFIBServerCallGuard::TCall& call) {
            seen.push_back(call.Entry);
        };
        {
            TFIBServerCallGuard::SetServerSilent(c.Silent);
            if (c.OnWorker)
                std::thread(read).join();
            else
                read();
            TFIBServerCallGuard::SetServerSilent(false);
        }
        TFIBServerCallGuard::OnCall() = nullptr;
        const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
        EXPECT_EQ(calls.size(), qsizetype(seen.size()));
        if (!c.Noted) {
            EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
            continue;
        }
        QStringList entries;
        for (const auto& call : calls)
            entries << call.Entry;
        for (const char* entry :
             {"isc_start_multiple", "isc_dsql_execute", "isc_commit_transaction"})
            EXPECT_TRUE(entries.contains(QLatin1String(entry))) << entries.join(' ').toStdString();
        // Calls that stay in the client are not server calls.
        EXPECT_FALSE(entries.contains(QStringLiteral("isc_vax_integer")));
        EXPECT_FALSE(entries.contains(QStringLiteral("isc_sqlcode")));
        EXPECT_FALSE(calls[0].Stack.isEmpty());
    }
    // Disarmed, the library's own entry points are called again.
    TFIBServerCallGuard::Arm(false);
    TFIBServerCallGuard::SetServerSilent(true);
    read();
    TFIBServerCallGuard::SetServerSilent(false);
    EXPECT_TRUE(TFIBServerCallGuard::TakeCalls().isEmpty());
    EXPECT_EQ(t.db->api().isc_dsql_fetch, own);
}

} // namespace
} // namespace harlock
