#include "session/MachineSetup.h"

#include "vm/CodeWalk.h"
#include "vm/Profile.h"
#include "files/ProgramDatabase.h"
#include "files/ProgramFile.h"
#include "files/Settings.h"

#include <cstdio>

namespace {

void applyQuirks(Chip8::QuirkSet& quirks, const std::map<std::string, bool>& changes)
{
    for (const auto& [id, on] : changes)
        if (const Chip8::QuirkInfo* quirk = Chip8::findQuirk(id))
            quirks.set(quirk->quirk, on);
}

// Sets the profile with its own switches and speed; the layers above adjust them.
void selectProfile(MachineSetup& setup, const Chip8::Profile& profile, SetupOrigin origin)
{
    setup.profile = &profile;
    setup.quirks = profile.quirks;
    setup.instructionsPerFrame = profile.instructionsPerFrame;
    setup.origin = origin;
}

// The database's switches and speed for the profile, when it has any for that platform.
void applyDatabase(MachineSetup& setup, const ProgramFacts& facts)
{
    if (Chip8::isNative(*setup.profile))
        return;
    const auto quirks = facts.quirks.find(std::string(setup.profile->id));
    if (quirks != facts.quirks.end())
        applyQuirks(setup.quirks, quirks->second);
    if (facts.tickrate > 0)
        setup.instructionsPerFrame = std::min<std::uint32_t>(facts.tickrate, Chip8::maxInstructionsPerFrame);
}

// Octo runs a source it has no options for on XO-CHIP with every quirk of its own off, at
// 20 instructions a frame. In this machine's switches: sprites wrap (Octo's clipQuirks off);
// its `vx := key` completes when the key goes up (keyRelease); `hires` and `lores` start on
// a clear screen (modeClears); `sprite vx vy 0` is 16 x 16 in low resolution too, as its
// manual's 64 x 32 picture drawn in 16 x 16 slices needs (wideLowResSprite). No VF reset,
// shifts of VY, I left behind, BXNN or wait for the frame.
void selectOctoDefaults(MachineSetup& setup)
{
    using Q = Chip8::Quirk;
    selectProfile(setup, *Chip8::findProfile("xochip"), SetupOrigin::OctoDefaults);
    setup.quirks = {Q::wrap, Q::keyRelease, Q::modeClears, Q::wideLowResSprite};
    setup.instructionsPerFrame = 20;
}

} // namespace

MachineSetup resolveMachineSetup(const ProgramFacts* facts, const ProgramChoices* choices,
                                 const SetupOverrides& overrides, const std::vector<std::uint8_t>* program,
                                 ProgramForm form)
{
    MachineSetup setup;
    if (facts) {
        setup.title = facts->title;
        // The first platform we can run; platforms we have no profile for are passed over.
        for (const std::string& platform : facts->platforms)
            if (const Chip8::Profile* profile = Chip8::findProfile(platform)) {
                selectProfile(setup, *profile, facts->fromCartridge ? SetupOrigin::Cartridge : SetupOrigin::Database);
                break;
            }
    }
    if (setup.origin == SetupOrigin::Default && form == ProgramForm::Source) {
        selectOctoDefaults(setup);
    } else if (setup.origin == SetupOrigin::Default && program) {
        const Chip8::Profile& guessed = Chip8::guessProfile(*program);
        if (!Chip8::isNative(guessed))
            selectProfile(setup, guessed, SetupOrigin::Guessed);
    }
    if (choices && choices->profile)
        if (const Chip8::Profile* profile = Chip8::findProfile(*choices->profile))
            selectProfile(setup, *profile, SetupOrigin::UserChoice);
    if (overrides.profile)
        selectProfile(setup, *overrides.profile, SetupOrigin::CommandLine);
    if (facts)
        applyDatabase(setup, *facts);

    if (choices) {
        applyQuirks(setup.quirks, choices->quirks);
        if (choices->instructionsPerFrame)
            setup.instructionsPerFrame = std::min<std::uint32_t>(*choices->instructionsPerFrame,
                                                                 Chip8::maxInstructionsPerFrame);
    }
    applyQuirks(setup.quirks, overrides.quirks);
    if (overrides.instructionsPerFrame > 0)
        setup.instructionsPerFrame = overrides.instructionsPerFrame;
    // Native has no switches: whatever was asked of them does not apply there.
    if (Chip8::isNative(*setup.profile))
        setup.quirks = {};
    return setup;
}

std::string describeSetup(const MachineSetup& setup)
{
    std::string text(setup.profile->id);
    switch (setup.origin) {
    case SetupOrigin::Default: text += " (not in the program database)"; break;
    case SetupOrigin::Guessed: text += " (guessed from the program)"; break;
    case SetupOrigin::OctoDefaults: text += " (Octo's defaults)"; break;
    case SetupOrigin::Database: text += " (program database: \"" + setup.title + "\")"; break;
    case SetupOrigin::UserChoice: text += " (your choice for this program)"; break;
    case SetupOrigin::ThisRun: text += " (chosen for this run)"; break;
    case SetupOrigin::CommandLine: text += " (command line)"; break;
    case SetupOrigin::SavedState:
        text += setup.title.empty() ? " (saved state)" : " (saved state of \"" + setup.title + "\")";
        break;
    case SetupOrigin::Cartridge: text += " (cartridge options)"; break;
    }
    if (setup.instructionsPerFrame == 0)
        return text + ", 1000 instructions a second";
    return text + ", " + std::to_string(setup.instructionsPerFrame) + " instructions a frame";
}

std::uint64_t programSizeLimit(const Chip8::Profile& profile)
{
    return Chip8::runsXoChip(profile) ? largestProgramSize : maxProgramSize;
}

Chip8::Result checkPokes(const std::vector<MemoryPoke>& pokes, std::size_t memorySize)
{
    for (const MemoryPoke& poke : pokes)
        if (poke.address >= memorySize) {
            char text[120];
            std::snprintf(text, sizeof text, "--poke 0x%X is outside this machine's memory (0x000 to 0x%03zX)",
                          static_cast<unsigned>(poke.address), memorySize - 1);
            return Chip8::Result::failure(text);
        }
    return {};
}
