#pragma once

// A listener that repeats every failed assertion, shortly, after the last test: a run whose
// output is long (and shown only in part) still ends with what failed and where.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace harlock::test {

class TFailureDigest : public ::testing::EmptyTestEventListener {
public:
    // Installs one digest in the listeners of the run (they own it).
    static void Install() { ::testing::UnitTest::GetInstance()->listeners().Append(new TFailureDigest); }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        FTest = std::string(info.test_suite_name()) + "." + info.name();
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        ++FCount;
        if (FLines.size() >= kMaxShown)
            return;
        std::string message = result.message();
        if (message.size() > kMaxMessage)
            message = message.substr(0, kMaxMessage) + " [...]";
        FLines.push_back(FTest + " at " + (result.file_name() ? result.file_name() : "?") + ":" +
                         std::to_string(result.line_number()) + ":\n" + message);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        if (FLines.empty())
            return;
        printf("\n[ DIGEST   ] %d failed assertion(s)%s:\n", FCount,
               FCount > int(FLines.size()) ? ", the first ones" : "");
        for (const std::string& line : FLines)
            printf("%s\n", line.c_str());
        fflush(stdout);
    }

private:
    static constexpr size_t kMaxShown = 12;
    static constexpr size_t kMaxMessage = 700;
    std::string FTest;
    std::vector<std::string> FLines;
    int FCount = 0;
};

} // namespace harlock::test
