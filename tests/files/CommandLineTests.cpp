#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLine::Action;

struct ParseCase {
    std::vector<std::string> arguments;
    Action action;
    std::string program;
    std::uint64_t frames;
    std::string screenshot;
    std::string state;
    std::string errorPart; // for Invalid
};

std::string joined(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += "[" + argument + "] ";
    return text;
}

TEST(CommandLine, ReadsEveryFormAndRefusesMistakes)
{
    const ParseCase cases[] = {
        {{}, Action::Window, "", 0, "", "", ""},
        {{"my games/pong.ch8"}, Action::Window, "my games/pong.ch8", 0, "", "", ""},
        {{"--", "--odd name.ch8"}, Action::Window, "--odd name.ch8", 0, "", "", ""},
        {{"-"}, Action::Window, "-", 0, "", "", ""},
        {{"--help"}, Action::Help, "", 0, "", "", ""},
        {{"x.ch8", "-h"}, Action::Help, "", 0, "", "", ""},
        {{"--version", "--bogus"}, Action::Version, "", 0, "", "", ""},
        {{"--headless", "--frames", "60", "--screenshot", "a b.png", "--state", "s.c8state", "p.ch8"},
         Action::Headless, "p.ch8", 60, "a b.png", "s.c8state", ""},
        {{"p.ch8", "--frames=0", "--headless", "--state=s"}, Action::Headless, "p.ch8", 0, "", "s", ""},
        {{"--headless", "--frames", "18446744073709551615"}, Action::Headless, "", UINT64_MAX, "", "", ""},
        {{"--bogus"}, Action::Invalid, "", 0, "", "", "--bogus"},
        {{"-x", "p.ch8"}, Action::Invalid, "", 0, "", "", "-x"},
        {{"a.ch8", "b.ch8"}, Action::Invalid, "", 0, "", "", "b.ch8"},
        {{""}, Action::Invalid, "", 0, "", "", "program file name is empty"},
        {{"--headless", "--frames", "1", "--", ""}, Action::Invalid, "", 0, "", "", "program file name is empty"},
        {{"--headless", "p.ch8"}, Action::Invalid, "", 0, "", "", "--frames"},
        {{"--frames", "5", "p.ch8"}, Action::Invalid, "", 0, "", "", "--headless"},
        {{"--headless", "--frames"}, Action::Invalid, "", 0, "", "", "--frames"},
        {{"--headless", "--frames", "-1"}, Action::Invalid, "", 0, "", "", "-1"},
        {{"--headless", "--frames", "ten"}, Action::Invalid, "", 0, "", "", "ten"},
        {{"--headless", "--frames", "12x"}, Action::Invalid, "", 0, "", "", "12x"},
        {{"--headless", "--frames="}, Action::Invalid, "", 0, "", "", "--frames"},
        {{"--headless", "--frames", "18446744073709551616"}, Action::Invalid, "", 0, "", "", "18446744073709551616"},
        {{"--headless", "--frames", "1", "--screenshot="}, Action::Invalid, "", 0, "", "", "--screenshot"},
    };
    for (const ParseCase& testCase : cases) {
        SCOPED_TRACE(joined(testCase.arguments));
        const CommandLine parsed = parseCommandLine(testCase.arguments);
        EXPECT_EQ(parsed.action, testCase.action) << parsed.error;
        if (testCase.action == Action::Invalid) {
            EXPECT_NE(parsed.error.find(testCase.errorPart), std::string::npos) << parsed.error;
            continue;
        }
        if (testCase.action == Action::Help || testCase.action == Action::Version)
            continue;
        EXPECT_EQ(parsed.program, testCase.program);
        EXPECT_EQ(parsed.frames, testCase.frames);
        EXPECT_EQ(parsed.screenshotPath, testCase.screenshot);
        EXPECT_EQ(parsed.statePath, testCase.state);
    }
}

} // namespace
