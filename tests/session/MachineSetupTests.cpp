/*
 * Checks how resolveMachineSetup settles a machine's profile, quirks, speed and origin from up to
 * four sources: the program database's facts, the user's remembered choices, the command line's
 * overrides, and the program's own bytes and form. The first test runs a table of cases through
 * that one call and compares the whole result, title included. The second passes such results on
 * to describeSetup and pins the text it makes. Facts, choices and bytes go in by pointer, and a
 * null pointer means that source has nothing to say.
 */
#include "session/MachineSetup.h"

#include "files/ProgramDatabase.h"
#include "files/Settings.h"

#include <gtest/gtest.h>

namespace {

using Chip8::Quirk;
using Chip8::QuirkSet;

// An unknown id fails the test that asked, yet native is handed back so that the caller still has
// a real profile to refer to and the test can run on to its other checks.
const Chip8::Profile& profile(const char* id)
{
    const Chip8::Profile* found = Chip8::findProfile(id);
    EXPECT_NE(found, nullptr) << id;
    return found ? *found : Chip8::nativeProfile;
}

// Works on a copy, so the profile's own set stays as it is and calls can be nested:
// with(with(superchip, wrap, true), shift, false) is superchip's set after the database's two
// overrides.
QuirkSet with(QuirkSet quirks, Quirk quirk, bool on)
{
    quirks.set(quirk, on);
    return quirks;
}

// One row of the table: what goes in, then what must come out. Null facts are a database miss and
// null choices a program with nothing remembered. The pointers lead to locals of the test and to
// the two programs below, which must outlive the row.
struct SetupCase {
    const char* name;
    const ProgramFacts* facts;
    const ProgramChoices* choices;
    SetupOverrides overrides;
    const char* profile;
    QuirkSet quirks;
    // 0 is expected where native gets no speed from any source: native then runs at its own rate,
    // which is counted by the second.
    std::uint32_t instructionsPerFrame;
    SetupOrigin origin;
    const std::vector<std::uint8_t>* program = nullptr; // the bytes from 0x200, when the guess may see them
    ProgramForm form = ProgramForm::Binary;
};

// F000 NNNN then a jump to itself: XO-CHIP code.
const std::vector<std::uint8_t> xoChipCode = {0xF0, 0x00, 0x03, 0x00, 0x12, 0x04};
// Clear the screen and stop: CHIP-8 code native runs.
const std::vector<std::uint8_t> chip8Code = {0x00, 0xE0, 0x12, 0x02};

// Each source is built once here and combined differently by the rows, so a value can be followed
// through the layers. For the speed: the game alone gives the database's 50, a remembered 200
// replaces it, and the command line's 1000 replaces a remembered 9.
TEST(MachineSetup, LayersDatabaseUserChoiceAndCommandLine)
{
    ProgramFacts game;
    game.title = "Game";
    game.platforms = {"hybridVIP", "superchip", "originalChip8"}; // no profile for the first
    game.tickrate = 50;
    // Overrides are listed per platform, and the rows on another profile expect none of these. The
    // unknown name must be passed over without spoiling the two beside it: the expected sets
    // differ from superchip's in wrap and shift alone.
    game.quirks["superchip"] = {{"wrap", true}, {"shift", false}, {"noSuchQuirk", true}};
    ProgramFacts unknownPlatforms;
    unknownPlatforms.title = "Odd";
    unknownPlatforms.platforms = {"megachip8"};
    ProgramChoices chosen;
    chosen.profile = "originalChip8";
    chosen.quirks = {{"logic", false}};
    chosen.instructionsPerFrame = 9;
    ProgramChoices speedOnly;
    speedOnly.instructionsPerFrame = 200;
    ProgramChoices unknownProfile;
    unknownProfile.profile = "fromTheFuture";
    SetupOverrides commandLine;
    commandLine.profile = &profile("chip48");
    commandLine.quirks = {{"jump", false}};
    commandLine.instructionsPerFrame = 1000;

    // Read from the profiles instead of spelled out, so that a change to a profile's own quirks
    // carries over to the rows, which state just the differences.
    const QuirkSet superchip = profile("superchip").quirks;
    const QuirkSet vip = profile("originalChip8").quirks;
    // Octo's: sprites wrap, every quirk of its own off.
    const QuirkSet octo = {Quirk::wrap, Quirk::keyRelease, Quirk::modeClears, Quirk::wideLowResSprite};
    // Profile, quirks and speed are layered separately. In the row where the command line wins,
    // the profile is its chip48, but the user's logic switch is still applied, and then the
    // command line's jump switch on top. A guess, or Octo's defaults for a source, comes in where
    // neither a choice nor a usable platform names the profile.
    const SetupCase cases[] = {
        {"a miss runs native at its own rate", nullptr, nullptr, {}, "native", {}, 0, SetupOrigin::Default},
        {"a hit takes the first platform we run, its overrides and tickrate", &game, nullptr, {}, "superchip",
         with(with(superchip, Quirk::wrap, true), Quirk::shift, false), 50, SetupOrigin::Database},
        {"a hit on platforms we cannot run is native", &unknownPlatforms, nullptr, {}, "native", {}, 0,
         SetupOrigin::Default},
        {"the user's profile wins; the database's speed still applies", &game, &chosen, {}, "originalChip8",
         with(vip, Quirk::logic, false), 9, SetupOrigin::UserChoice},
        {"a remembered speed alone keeps the database's profile", &game, &speedOnly, {}, "superchip",
         with(with(superchip, Quirk::wrap, true), Quirk::shift, false), 200, SetupOrigin::Database},
        {"an unknown remembered profile is passed over", &game, &unknownProfile, {}, "superchip",
         with(with(superchip, Quirk::wrap, true), Quirk::shift, false), 50, SetupOrigin::Database},
        {"the command line wins over everything", &game, &chosen, commandLine, "chip48",
         with(with(profile("chip48").quirks, Quirk::logic, false), Quirk::jump, false), 1000,
         SetupOrigin::CommandLine},
        {"native has no switches but takes a speed", nullptr, &chosen, {&Chip8::nativeProfile, {{"shift", true}}, 20, {}},
         "native", {}, 20, SetupOrigin::CommandLine},
        {"a miss guesses from the program's code", nullptr, nullptr, {}, "xochip", profile("xochip").quirks, 100,
         SetupOrigin::Guessed, &xoChipCode},
        {"a guess of native is a miss as before", nullptr, nullptr, {}, "native", {}, 0, SetupOrigin::Default,
         &chip8Code},
        {"a hit is not guessed", &game, nullptr, {}, "superchip",
         with(with(superchip, Quirk::wrap, true), Quirk::shift, false), 50, SetupOrigin::Database, &xoChipCode},
        {"a hit on platforms we cannot run is guessed", &unknownPlatforms, nullptr, {}, "xochip",
         profile("xochip").quirks, 100, SetupOrigin::Guessed, &xoChipCode},
        {"the user's profile wins over the guess", nullptr, &chosen, {}, "originalChip8",
         with(vip, Quirk::logic, false), 9, SetupOrigin::UserChoice, &xoChipCode},
        {"the command line wins over the guess", nullptr, nullptr, commandLine, "chip48",
         with(profile("chip48").quirks, Quirk::jump, false), 1000, SetupOrigin::CommandLine, &xoChipCode},
        // Whatever its bytes look like, a source runs as Octo runs it.
        {"a source missed runs on Octo's defaults", nullptr, nullptr, {}, "xochip", octo, 20,
         SetupOrigin::OctoDefaults, &chip8Code, ProgramForm::Source},
        {"a source on platforms we cannot run too", &unknownPlatforms, nullptr, {}, "xochip", octo, 20,
         SetupOrigin::OctoDefaults, &chip8Code, ProgramForm::Source},
        {"a source the database knows runs as it says", &game, nullptr, {}, "superchip",
         with(with(superchip, Quirk::wrap, true), Quirk::shift, false), 50, SetupOrigin::Database, &chip8Code,
         ProgramForm::Source},
        {"the user's choices apply over Octo's defaults", nullptr, &speedOnly, {}, "xochip", octo, 200,
         SetupOrigin::OctoDefaults, &chip8Code, ProgramForm::Source},
        {"the user's profile wins over Octo's defaults", nullptr, &chosen, {}, "originalChip8",
         with(vip, Quirk::logic, false), 9, SetupOrigin::UserChoice, &xoChipCode, ProgramForm::Source},
        {"the command line wins over Octo's defaults", nullptr, nullptr, commandLine, "chip48",
         with(profile("chip48").quirks, Quirk::jump, false), 1000, SetupOrigin::CommandLine, &chip8Code,
         ProgramForm::Source},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MachineSetup setup = resolveMachineSetup(c.facts, c.choices, c.overrides, c.program, c.form);
        EXPECT_EQ(setup.profile->id, c.profile);
        EXPECT_EQ(setup.quirks.bits(), c.quirks.bits());
        EXPECT_EQ(setup.instructionsPerFrame, c.instructionsPerFrame);
        EXPECT_EQ(setup.origin, c.origin);
        // The title comes with the facts even when their platforms are of no use: the unknown
        // platform's rows expect "Odd" although the profile is native, guessed or Octo's.
        EXPECT_EQ(setup.title, c.facts ? c.facts->title : "");
    }
}

// The text is the profile's id, the origin in brackets and the speed. The unit follows the setup:
// native without a set speed is told by the second, and the same native with a speed of 7 by the
// frame.
TEST(MachineSetup, DescribesWhereTheProfileCameFrom)
{
    ProgramFacts game;
    game.title = "Space Race";
    game.platforms = {"superchip"};
    EXPECT_EQ(describeSetup(resolveMachineSetup(&game, nullptr, {})),
              "superchip (program database: \"Space Race\"), 30 instructions a frame");
    EXPECT_EQ(describeSetup(resolveMachineSetup(nullptr, nullptr, {})),
              "native (not in the program database), 1000 instructions a second");
    SetupOverrides overrides;
    overrides.instructionsPerFrame = 7;
    EXPECT_EQ(describeSetup(resolveMachineSetup(nullptr, nullptr, overrides)),
              "native (not in the program database), 7 instructions a frame");
    // The program's bytes are an optional argument. Without them, as in the calls above, there is
    // nothing to guess from and a miss stays native.
    EXPECT_EQ(describeSetup(resolveMachineSetup(nullptr, nullptr, {}, &xoChipCode)),
              "xochip (guessed from the program), 100 instructions a frame");
    EXPECT_EQ(describeSetup(resolveMachineSetup(nullptr, nullptr, {}, &chip8Code, ProgramForm::Source)),
              "xochip (Octo's defaults), 20 instructions a frame");
}

} // namespace
