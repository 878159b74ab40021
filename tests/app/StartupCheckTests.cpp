#include "app/StartupCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A self-check that gives its text in these pieces, as runSelfCheck does: label, verdict, line break.
SelfCheckRun checkGiving(std::vector<std::string> pieces)
{
    return [pieces](const std::function<void(const char*)>& output) {
        for (const std::string& piece : pieces)
            output(piece.c_str());
    };
}

TEST(StartupCheck, TheVerdictsAreShownWhenOneFailedOrWhenAsked)
{
    const SelfCheckRun allPass = checkGiving({"\n", "testJump(): ", "passed", "\n", "testCall(): ", "passed", "\n"});
    const SelfCheckRun oneFails = checkGiving({"\n", "testJump(): ", "passed", "\n", "testCall(): ", "failed", "\n"});
    // A label that says "failed" is no verdict.
    const SelfCheckRun failedInALabel = checkGiving({"test failed(): ", "passed", "\n"});
    EXPECT_EQ(selfCheckReport(allPass, false), "");
    EXPECT_EQ(selfCheckReport(allPass, true), "\ntestJump(): passed\ntestCall(): passed\n");
    EXPECT_EQ(selfCheckReport(oneFails, false), "\ntestJump(): passed\ntestCall(): failed\n");
    EXPECT_EQ(selfCheckReport(oneFails, true), "\ntestJump(): passed\ntestCall(): failed\n");
    EXPECT_EQ(selfCheckReport(failedInALabel, false), "");
}

} // namespace
