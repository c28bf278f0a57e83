#include "foundation/util/UpdateGuard.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace harlock {
namespace {

struct TCountingTarget {
    int Depth = 0;
    int Ends = 0;
    bool EndFails = false;
    bool BeginFails = false;
    void BeginUpdate()
    {
        if (BeginFails)
            throw std::runtime_error("begin");
        ++Depth;
    }
    void EndUpdate()
    {
        --Depth;
        ++Ends;
        if (EndFails)
            throw std::runtime_error("end");
    }
};

// The bracket closes however the scope is left, and the first failure is the one that
// reaches the caller.
TEST(UpdateGuard, EndsOnEveryWayOut)
{
    struct Case {
        const char* what;
        bool bodyFails;
        bool endFails;
        const char* error; // what reaches the caller, or nullptr
    } cases[] = {
        {"plain", false, false, nullptr},
        {"body fails", true, false, "body"},
        {"end fails", false, true, "end"},
        {"both fail", true, true, "body"},
    };
    for (const Case& c : cases) {
        TCountingTarget target;
        target.EndFails = c.endFails;
        std::string error;
        try {
            const TUpdateGuard update(&target);
            EXPECT_EQ(target.Depth, 1) << c.what;
            {
                const TUpdateGuard nested(&target);
                EXPECT_EQ(target.Depth, 2) << c.what;
                target.EndFails = false;
            }
            target.EndFails = c.endFails;
            if (c.bodyFails)
                throw std::runtime_error("body");
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(target.Depth, 0) << c.what;
        EXPECT_EQ(target.Ends, 2) << c.what;
        EXPECT_EQ(error, c.error ? c.error : "") << c.what;
    }
}

// Over a list every target that began ends, in order, also when one of them fails to begin
// or to end; the first failure reaches the caller.
TEST(UpdateGuard, ListEndsEveryTargetThatBegan)
{
    struct Case {
        const char* what;
        bool bodyFails;
        int endFails;   // index of the target whose end fails, or -1
        int beginFails; // index of the target that cannot begin, or -1
        int ended;      // targets ended
        const char* error;
    } cases[] = {
        {"plain", false, -1, -1, 3, nullptr},
        {"body fails", true, -1, -1, 3, "body"},
        {"the first end fails", false, 0, -1, 3, "end"},
        {"body and an end fail", true, 1, -1, 3, "body"},
        {"the third cannot begin", false, -1, 2, 2, "begin"},
    };
    for (const Case& c : cases) {
        TCountingTarget targets[3];
        std::vector<TCountingTarget*> list{&targets[0], &targets[1], &targets[2]};
        if (c.endFails >= 0)
            targets[c.endFails].EndFails = true;
        if (c.beginFails >= 0)
            targets[c.beginFails].BeginFails = true;
        std::string error;
        try {
            const TUpdateListGuard update(list);
            for (const TCountingTarget& t : targets)
                EXPECT_EQ(t.Depth, 1) << c.what;
            if (c.bodyFails)
                throw std::runtime_error("body");
        } catch (const std::exception& e) {
            error = e.what();
        }
        int ended = 0;
        for (const TCountingTarget& t : targets) {
            EXPECT_EQ(t.Depth, 0) << c.what;
            ended += t.Ends;
        }
        EXPECT_EQ(ended, c.ended) << c.what;
        EXPECT_EQ(error, c.error ? c.error : "") << c.what;
    }
}

// The busy flag holds the given value inside the scope and is clear after it, however the
// scope is left, and also after an inner scope of one that set it before.
TEST(UpdateGuard, BusyFlagClearsOnEveryWayOut)
{
    for (const bool fails : {false, true}) {
        bool busy = false;
        bool inside = false;
        try {
            const TBusyFlag guard(busy);
            inside = busy;
            if (fails)
                throw std::runtime_error("body");
        } catch (const std::exception&) {
        }
        EXPECT_TRUE(inside) << fails;
        EXPECT_FALSE(busy) << fails;
    }
    bool busy = false;
    {
        const TBusyFlag outer(busy);
        {
            const TBusyFlag inner(busy);
            EXPECT_TRUE(busy);
        }
        EXPECT_FALSE(busy);
    }
    for (const bool value : {false, true}) {
        bool flag = !value;
        {
            const TBusyFlag guard(flag, value);
            EXPECT_EQ(flag, value);
        }
        EXPECT_FALSE(flag) << value;
    }
}

// A scoped value gives back what the variable held, nested scopes each their own, also
// when an exception leaves the scope.
TEST(UpdateGuard, ScopedValueGivesBackTheValueBefore)
{
    QByteArray path = "a";
    {
        const TScopedValue<QByteArray> outer(path, "a\\b");
        {
            const TScopedValue<QByteArray> inner(path, "a\\b\\c");
            EXPECT_EQ(path, "a\\b\\c");
        }
        EXPECT_EQ(path, "a\\b");
    }
    EXPECT_EQ(path, "a");
    bool flag = true;
    EXPECT_THROW(
        {
            const TScopedValue scope(flag, false);
            throw std::runtime_error("x");
        },
        std::runtime_error);
    EXPECT_TRUE(flag);
}

} // namespace
} // namespace harlock
