#include "foundation/util/UpdateGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace harlock {
namespace {

struct TCountingTarget {
    int Depth = 0;
    int Ends = 0;
    bool EndFails = false;
    void BeginUpdate() { ++Depth; }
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

} // namespace
} // namespace harlock
