/*
 * Feeds argument lists to parseCommandLine and compares the CommandLine it returns with tables of
 * expected values. A row holds the arguments without the executable's name, and joined prints them
 * when a check in that row fails. A row to be refused carries a fragment of the error text, which
 * is searched for in parsed.error, so the wording around it can change without breaking the test.
 * Once a refusal is confirmed, the other fields are not looked at. One test checks the text from
 * profileListText against the machine's own profile and quirk tables instead.
 */
#include "app/CommandLine.h"

#include "vm/Profile.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using Action = CommandLine::Action;

// The fields from program to state are compared only when the action is Window or Headless. In
// rows for Help, Version and ListProfiles their zeros and empty strings are just fillers, and
// setting them to something else would test nothing.
struct ParseCase {
    std::vector<std::string> arguments;
    Action action;
    std::string program;
    std::uint64_t frames;
    std::string screenshot;
    std::string state;
    std::string errorPart; // for Invalid
};

// The brackets show where an argument begins and ends, so an empty one or one with a space stays
// visible: {"--", ""} becomes "[--] [] ".
std::string joined(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += "[" + argument + "] ";
    return text;
}

TEST(CommandLine, ReadsEveryFormAndRefusesMistakes)
{
    // The largest frame count is 18446744073709551615, which is UINT64_MAX; one more has to be
    // refused, not wrapped round to 0. --headless and --frames need each other, and the error
    // names whichever is absent. Help, version and the profile list are answered even when an
    // unknown option follows. A lone "-" is a file name, as is whatever comes after "--", but an
    // empty file name is refused in both forms.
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
        {{""}, Action::Invalid, "", 0, "", "", "empty"},
        {{"--headless", "--frames", "1", "--", ""}, Action::Invalid, "", 0, "", "", "empty"},
        {{"--list-profiles", "--bogus"}, Action::ListProfiles, "", 0, "", "", ""},
    };
    for (const ParseCase& testCase : cases) {
        SCOPED_TRACE(joined(testCase.arguments));
        const CommandLine parsed = parseCommandLine(testCase.arguments);
        // The parser's error is printed on a mismatch, which tells why a row that should be
        // accepted was refused.
        EXPECT_EQ(parsed.action, testCase.action) << parsed.error;
        if (testCase.action == Action::Invalid) {
            // An empty errorPart would be found in any text, so an Invalid row needs a real
            // fragment to prove which mistake was reported.
            EXPECT_NE(parsed.error.find(testCase.errorPart), std::string::npos) << parsed.error;
            continue;
        }
        if (testCase.action != Action::Window && testCase.action != Action::Headless)
            continue;
        EXPECT_EQ(parsed.program, testCase.program);
        EXPECT_EQ(parsed.frames, testCase.frames);
        EXPECT_EQ(parsed.screenshotPath, testCase.screenshot);
        EXPECT_EQ(parsed.statePath, testCase.state);
    }
}

// Whether a row is valid is decided by errorPart here, not by an expected action, because the
// options work in the window and headless alike. The lists of quirks and pokes are flattened to
// text so that one comparison covers their number, order and values.
struct MachineOptionCase {
    std::vector<std::string> arguments;
    std::string profile;
    std::string quirks; // "id=1 id=0 " in order
    // 0 means that --ipf was not given. It cannot be mistaken for a request, since "--ipf 0" is
    // itself refused.
    std::uint32_t instructionsPerFrame;
    std::string pokes;  // "address:value " in order
    std::string errorPart; // "" when the line is valid
};

TEST(CommandLine, ReadsMachineOptionsInTheWindowAndHeadless)
{
    // Repeated --quirks and --poke options add up in order, and a second poke of the same address
    // is kept: 0x1FF and 511 give two entries for 511. A repeated --profile replaces the earlier
    // one, so native followed by auto ends as auto. Profile ids are case-sensitive, hence the
    // refusal of "Native". The highest accepted values are 166666 for --ipf, 0xFFFF for a poke's
    // address and 255 for its byte. Errors quote the offending piece, so the empty entry after the
    // comma in "shift=on," shows up as a pair of quotes.
    const MachineOptionCase cases[] = {
        {{}, "auto", "", 0, "", ""},
        {{"--profile", "superchip", "p.ch8"}, "superchip", "", 0, "", ""},
        {{"--headless", "--frames", "3", "--profile=originalChip8"}, "originalChip8", "", 0, "", ""},
        {{"--quirks", "shift=on,wrap=off", "--quirks=jump=on"}, "auto", "shift=1 wrap=0 jump=1 ", 0, "", ""},
        {{"--ipf", "1"}, "auto", "", 1, "", ""},
        {{"--ipf=166666"}, "auto", "", 166666, "", ""},
        {{"--poke", "0x1FF=2", "--poke", "511=0xff", "--poke=0XfFfF=0"}, "auto", "", 0, "511:2 511:255 65535:0 ", ""},
        {{"--profile="}, "", "", 0, "", "\"\""},
        {{"--profile"}, "", "", 0, "", "--profile needs a value"},
        {{"--quirks", "shift"}, "", "", 0, "", "\"shift\""},
        {{"--quirks", "shift=yes"}, "", "", 0, "", "\"shift=yes\""},
        {{"--quirks", "=on"}, "", "", 0, "", "\"=on\""},
        {{"--quirks", "shift=on,"}, "", "", 0, "", "\"\""},
        {{"--quirks", "shiftt=on"}, "", "", 0, "", "\"shiftt\""},
        {{"--profile", "xochip2"}, "", "", 0, "", "\"xochip2\""},
        {{"--profile", "Native"}, "", "", 0, "", "\"Native\""},
        {{"--profile", "native", "--profile", "auto"}, "auto", "", 0, "", ""},
        {{"--ipf", "0"}, "", "", 0, "", "\"0\""},
        {{"--ipf", "166667"}, "", "", 0, "", "\"166667\""},
        {{"--ipf", "-5"}, "", "", 0, "", "\"-5\""},
        {{"--ipf", "0x10"}, "", "", 0, "", "\"0x10\""},
        {{"--poke", "0x1FF"}, "", "", 0, "", "\"0x1FF\""},
        {{"--poke", "0x10000=1"}, "", "", 0, "", "\"0x10000=1\""},
        {{"--poke", "0x1FF=256"}, "", "", 0, "", "\"0x1FF=256\""},
        {{"--poke", "0x=1"}, "", "", 0, "", "\"0x=1\""},
        {{"--poke", "0x1FG=1"}, "", "", 0, "", "\"0x1FG=1\""},
        {{"--poke", "=1"}, "", "", 0, "", "\"=1\""},
    };
    for (const MachineOptionCase& testCase : cases) {
        SCOPED_TRACE(joined(testCase.arguments));
        const CommandLine parsed = parseCommandLine(testCase.arguments);
        if (!testCase.errorPart.empty()) {
            // A failed ASSERT ends the whole test, so the rows after it do not run; a failed
            // EXPECT lets the loop go on.
            ASSERT_EQ(parsed.action, Action::Invalid);
            EXPECT_NE(parsed.error.find(testCase.errorPart), std::string::npos) << parsed.error;
            continue;
        }
        ASSERT_NE(parsed.action, Action::Invalid) << parsed.error;
        EXPECT_EQ(parsed.profile, testCase.profile);
        // Rebuilds both lists in the notation of the table: "shift=on,wrap=off" followed by
        // "jump=on" becomes "shift=1 wrap=0 jump=1 ". The space after the last entry belongs to
        // the expected text.
        std::string quirks, pokes;
        for (const auto& quirk : parsed.quirks)
            quirks += quirk.id + "=" + (quirk.on ? "1 " : "0 ");
        // Addresses come out in decimal however they were typed, so 0XfFfF is expected as 65535.
        for (const auto& poke : parsed.pokes)
            pokes += std::to_string(poke.address) + ":" + std::to_string(poke.value) + " ";
        EXPECT_EQ(quirks, testCase.quirks);
        EXPECT_EQ(parsed.instructionsPerFrame, testCase.instructionsPerFrame);
        EXPECT_EQ(pokes, testCase.pokes);
    }
}

TEST(CommandLine, ListsEveryProfileAndSwitch)
{
    const std::string text = profileListText();
    // The two spaces before the id and the colon after it tie the match to an entry of the list,
    // so an id that merely ends a longer one does not count. A profile added to the table is
    // checked here without a change to this test.
    for (const Chip8::Profile& profile : Chip8::profileTable)
        EXPECT_NE(text.find("  " + std::string(profile.id) + ": "), std::string::npos) << profile.id;
    for (const Chip8::QuirkInfo& quirk : Chip8::quirkTable)
        EXPECT_NE(text.find("  " + std::string(quirk.id) + ": " + std::string(quirk.meaning)), std::string::npos)
            << quirk.id;
    // The loop over the profiles proves only that their ids are listed. This pins one entry
    // further: its title, its speed and the switches named after the semicolon.
    EXPECT_NE(text.find("superchip: SUPER-CHIP 1.1, 30 a frame; shift memoryLeaveIUnchanged jump"), std::string::npos)
        << text;
}

} // namespace

// --seed takes any 32-bit number, decimal or hexadecimal, in the window and headless alike.
TEST(CommandLine, ReadsTheSeed)
{
    // Without the option the seed tests as false. The first row below asks for 0 outright and
    // expects 0 back.
    EXPECT_FALSE(parseCommandLine({}).seed);
    // 4294967295 is the largest 32-bit number, and "0x10" has to be read as 16.
    const std::pair<std::vector<std::string>, std::uint32_t> valid[] = {
        {{"--seed", "0"}, 0},
        {{"--seed=4294967295"}, 4294967295u},
        {{"--headless", "--frames", "1", "--seed", "0x10"}, 16},
    };
    for (const auto& [arguments, seed] : valid) {
        const CommandLine parsed = parseCommandLine(arguments);
        ASSERT_NE(parsed.action, Action::Invalid) << parsed.error;
        EXPECT_EQ(parsed.seed, seed);
    }
    // 4294967296 is one past the 32-bit range. The empty string is passed as an argument of its
    // own, so here the value is present but unusable.
    for (const char* wrong : {"4294967296", "-1", "x", ""}) {
        const CommandLine parsed = parseCommandLine({"--seed", wrong});
        ASSERT_EQ(parsed.action, Action::Invalid) << wrong;
        EXPECT_NE(parsed.error.find("--seed"), std::string::npos) << parsed.error;
    }
}

// --assemble and --disassemble take their file as their value and write beside it unless
// --output says where; anything about running a program is refused with them, but for the
// --profile a disassembly reads the program with.
TEST(CommandLine, ReadsAssembleDisassembleAndTheirOutput)
{
    const struct {
        std::vector<std::string> arguments;
        // Without --output the name is derived from the source: "games/pong.8o" becomes
        // "games/pong.ch8", and "pong", which has no extension, gains one. In "my.games/Pong.8O"
        // only the last part's extension changes, so the dot in the folder name does no harm and
        // the capital extension is recognised too.
        std::string output;    // the program file it writes
        std::string errorPart; // "" when the line is valid
        // The default lets the assembling rows leave this out. Refused rows leave it out as well,
        // since their action is checked against Invalid.
        Action action = Action::Assemble;
    } cases[] = {
        {{"--assemble", "games/pong.8o"}, "games/pong.ch8", ""},
        {{"--assemble=my.games/Pong.8O"}, "my.games/Pong.ch8", ""},
        {{"--assemble", "pong"}, "pong.ch8", ""},
        {{"--output", "out/p.xo8", "--assemble", "pong.8o"}, "out/p.xo8", ""},
        {{"--assemble", "pong.8o", "--output="}, "", "--output needs a file name"},
        {{"--assemble="}, "", "--assemble needs a file name"},
        {{"--assemble"}, "", "--assemble needs a value"},
        {{"--output", "p.ch8", "pong.ch8"}, "", "--output works only with --assemble"},
        {{"--assemble", "pong.8o", "other.8o"}, "", "not also \"other.8o\""},
        {{"--assemble", "pong.8o", "--headless", "--frames", "1"}, "", "cannot be combined"},
        {{"--assemble", "pong.8o", "--script", "s.c8script"}, "", "cannot be combined"},
        {{"--assemble", "pong.8o", "--profile", "xochip"}, "", "--profile does not go with --assemble"},
        {{"--assemble", "pong.8o", "--trace", "t.txt"}, "", "--trace does not go with --assemble"},
        {{"--disassemble", "games/pong.ch8"}, "games/pong.8o", "", Action::Disassemble},
        {{"--disassemble=pong", "--output", "p.txt", "--profile", "xochip"}, "p.txt", "", Action::Disassemble},
        {{"--disassemble", "pong.ch8", "--ipf", "7"}, "", "--ipf does not go with --disassemble"},
        {{"--disassemble", "pong.ch8", "--assemble", "pong.8o"}, "", "cannot be combined"},
        {{"--disassemble", "pong.ch8", "--console"}, "", "cannot be combined"},
        {{"--disassemble", "pong.ch8", "other.ch8"}, "", "--disassemble takes one file, not also \"other.ch8\""},
        {{"--disassemble="}, "", "--disassemble needs a file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        const CommandLine parsed = parseCommandLine(c.arguments);
        if (!c.errorPart.empty()) {
            ASSERT_EQ(parsed.action, Action::Invalid);
            EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
            continue;
        }
        // The action comes first because an output path means little if the line was read as
        // another mode.
        ASSERT_EQ(parsed.action, c.action) << parsed.error;
        EXPECT_EQ(parsed.outputPath, c.output);
    }
}

namespace {

// --define is repeatable, in every mode that assembles a source, and takes one word.
TEST(CommandLine, ReadsDefines)
{
    // Names are kept in the order given, whether they stand before or after the source file, and a
    // line without --define yields an empty list.
    const std::pair<std::vector<std::string>, std::vector<std::string>> valid[] = {
        {{"game.8o"}, {}},
        {{"--define", "DEBUG", "game.8o", "--define=HARD"}, {"DEBUG", "HARD"}},
        {{"--headless", "--frames", "1", "--define", "DEBUG", "game.8o"}, {"DEBUG"}},
        {{"--script", "s.c8script", "--define", "DEBUG"}, {"DEBUG"}},
        {{"--console", "--define", "DEBUG"}, {"DEBUG"}},
        {{"--assemble", "game.8o", "--define", "DEBUG"}, {"DEBUG"}},
    };
    for (const auto& [arguments, defines] : valid) {
        SCOPED_TRACE(joined(arguments));
        const CommandLine parsed = parseCommandLine(arguments);
        ASSERT_NE(parsed.action, Action::Invalid) << parsed.error;
        EXPECT_EQ(parsed.defines, defines);
    }
    // An empty name, one with a space, one that starts with "#" and one in quotes are not single
    // words and must be refused.
    for (const char* wrong : {"", "two words", "#comment", "\"quoted\""}) {
        const CommandLine parsed = parseCommandLine({"--define", wrong, "game.8o"});
        ASSERT_EQ(parsed.action, Action::Invalid) << wrong;
        EXPECT_NE(parsed.error.find("--define needs an option name"), std::string::npos) << parsed.error;
    }
    // With nothing after the option the complaint is a different one from that for an unfit name,
    // and here the whole message is compared.
    EXPECT_EQ(parseCommandLine({"game.8o", "--define"}).error, "--define needs a value");
}

} // namespace
