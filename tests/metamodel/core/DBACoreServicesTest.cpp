/*
 * Runs a core service whose hooks can be made to fail, and compares the messages, the Success flag
 * and the number of executions. Run asks CanRun, then goes through the hook before the work, the
 * work itself and the hook after it, sending texts to OnMessage. Kind 1 marks the start and end
 * texts, kind 3 the failures. A failure ends up in Success and a message, unless RaiseOnError is
 * set or the exception is not derived from Exception.
 */
#include "metamodel/core/DBACoreServices.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace harlock {
namespace {

class FakeService : public TCoreService {
public:
    bool canRun = true, failBefore = false, failAfter = false, emptyTexts = false;
    bool abortBeforeWork = false;
    std::function<void()> work = [] {};
    int executed = 0, errors = 0;

    int32_t GetProgressRange() override { return 10; }
    bool CanRun() override { return canRun; }
    void Execute() override
    {
        // Counted before the work runs, so a run whose work throws still counts as 1.
        ++executed;
        work();
    }
    void DoBeforeExecute() override
    {
        TCoreService::DoBeforeExecute();
        if (failBefore)
            throw Exception(QStringLiteral("cannot attach"));
    }
    void DoAfterExecute() override
    {
        if (failAfter)
            throw Exception(QStringLiteral("cannot bring online"));
    }
    void GetStartMessage(QString& text) override
    {
        // Without the base call the text stays empty, and Run then sends no message, though the
        // run still succeeds.
        if (!emptyTexts)
            TCoreService::GetStartMessage(text);
    }
    void GetEndMessage(QString& text) override
    {
        if (!emptyTexts)
            TCoreService::GetEndMessage(text);
    }
    void DoError(const Exception& e) override
    {
        // Counted first, so the count holds even if the base call throws.
        ++errors;
        TCoreService::DoError(e);
    }
};

struct Log {
    QStringList lines;
    void attach(TCoreService& s)
    {
        // The handler keeps a pointer to this Log, which must therefore stay in place while the
        // service runs.
        s.OnMessage = [this](TCoreService*, const QString& text, int32_t kind) {
            lines << QStringLiteral("%1:%2").arg(kind).arg(text);
        };
    }
};

TEST(CoreService, RunOutcomes)
{
    // Failures of the work carry the prefix "Failed: " and are still followed by the end message.
    // Failures of the two hooks are reported with their bare text; the one after the work comes
    // behind the end message.
    struct Case {
        const char* name;
        std::function<void(FakeService&)> setup;
        bool success;
        QStringList messages;
        int executed;
    } cases[] = {
        {"clean run", [](FakeService&) {}, true,
         {"1:Operation started!", "1:End of operation!"}, 1},
        {"cannot run", [](FakeService& s) { s.canRun = false; }, false,
         {"3:Failed: Could not prepare the service!"}, 0},
        {"aborted before work", [](FakeService& s) { s.OnCheckAbort = [](TCoreService*, bool& a) { a = true; }; },
         false, {}, 0},
        {"failure before work", [](FakeService& s) { s.failBefore = true; }, false, {"3:cannot attach"}, 0},
        {"failure of work",
         [](FakeService& s) { s.work = [] { throw Exception(QStringLiteral("disk full")); }; }, false,
         {"1:Operation started!", "3:Failed: disk full", "1:End of operation!"}, 1},
        {"failure after work", [](FakeService& s) { s.failAfter = true; }, false,
         {"1:Operation started!", "1:End of operation!", "3:cannot bring online"}, 1},
        {"empty texts", [](FakeService& s) { s.emptyTexts = true; }, true, {}, 1},
    };
    for (const Case& c : cases) {
        FakeService s;
        Log log;
        log.attach(s);
        c.setup(s);
        s.Run();
        EXPECT_EQ(s.Success, c.success) << c.name;
        EXPECT_EQ(log.lines, c.messages) << c.name;
        EXPECT_EQ(s.executed, c.executed) << c.name;
    }
}

TEST(CoreService, RaiseOnErrorPassesTheFailureOnAfterReportingIt)
{
    FakeService s;
    Log log;
    log.attach(s);
    s.RaiseOnError = true;
    s.work = [] { throw Exception(QStringLiteral("boom")); };
    EXPECT_THROW(s.Run(), Exception);
    // Unlike the "failure of work" row above, no end message follows, because the exception leaves
    // Run. It is reported once before that.
    EXPECT_EQ(log.lines, (QStringList{"1:Operation started!", "3:Failed: boom"}));
    EXPECT_FALSE(s.Success);
    EXPECT_EQ(s.errors, 1);
}

TEST(CoreService, ForeignExceptionsAreNotCaughtAndTextsAreLookedUp)
{
    FakeService s;
    s.work = [] { throw std::runtime_error("not ours"); };
    EXPECT_THROW(s.Run(), std::runtime_error);

    FakeService t;
    Log log;
    log.attach(t);
    QStringList logged;
    t.OnLogMessage = [&](TCoreService*, const QString& text, int32_t) { logged << text; };
    // Receives the text's identifier and may replace the text, so "sOperationStarted" becomes
    // "<sOperationStarted>". Both message events then get the replaced text.
    t.TextLookup = [](const QString& id, const QString&, QString& text) { text = QLatin1Char('<') + id + QLatin1Char('>'); };
    t.Run();
    EXPECT_EQ(log.lines, (QStringList{"1:<sOperationStarted>", "1:<sEndOfOperation>"}));
    EXPECT_EQ(logged, (QStringList{"<sOperationStarted>", "<sEndOfOperation>"}));
}

} // namespace
} // namespace harlock
