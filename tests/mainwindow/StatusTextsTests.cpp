/*
 * Checks the text built for the status display, the XO-CHIP display and the window title. No
 * window is needed: the tests write the machine's fields directly and pass it to the functions.
 * Whole strings are compared, so the order of the lines, the line breaks and the number formats
 * count too.
 */
#include "mainwindow/StatusTexts.h"

#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

TEST(StatusTexts, StatusNamesModeProfileStatusAndSpeed)
{
    const Chip8::Profile& superchip = *Chip8::findProfile("superchip1");
    struct Case {
        const char* what;
        bool superChipMode;
        Chip8::Status status;
        const Chip8::Profile* profile;
        std::uint32_t speed; // a second on native, a frame elsewhere
        bool suspended;
        const char* expected;
    };
    // Suspended replaces Running alone; a stopped machine still reads Stopped. A status outside
    // the enumeration must give Unknown.
    const Case cases[] = {
        {"stopped, SuperChip mode", true, Chip8::Stopped, &Chip8::nativeProfile, 1000, false,
         "Mode: SuperChip8\nProfile: chip8vm native\nStatus: Stopped\nSpeed: 1000 Hz"},
        {"running", false, Chip8::Running, &Chip8::nativeProfile, 60, false,
         "Mode: Chip8\nProfile: chip8vm native\nStatus: Running\nSpeed: 60 Hz"},
        {"running, the loop suspended", false, Chip8::Running, &Chip8::nativeProfile, 60, true,
         "Mode: Chip8\nProfile: chip8vm native\nStatus: Suspended\nSpeed: 60 Hz"},
        {"stopped and suspended stays stopped", false, Chip8::Stopped, &Chip8::nativeProfile, 60, true,
         "Mode: Chip8\nProfile: chip8vm native\nStatus: Stopped\nSpeed: 60 Hz"},
        {"a status from a state file out of range", false, static_cast<Chip8::Status>(7), &Chip8::nativeProfile,
         1000, false, "Mode: Chip8\nProfile: chip8vm native\nStatus: Unknown\nSpeed: 1000 Hz"},
        {"another profile counts a frame", false, Chip8::Initialized, &superchip, 30, false,
         "Mode: Chip8\nProfile: SUPER-CHIP 1.0\nStatus: Initialized\nSpeed: 30 instructions a frame"},
    };
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->reset();
    // One machine serves all the cases, so each pass writes every field that the cases vary.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine->superChipMode = c.superChipMode;
        machine->status = c.status;
        machine->profile = c.profile;
        // Both speed fields get the same number, so the unit tells how it was read: 1000 becomes
        // "1000 Hz" on native, and 30 becomes "30 instructions a frame" on superchip1.
        machine->instructionsPerSecond = c.speed;
        machine->instructionsPerFrame = c.speed;
        EXPECT_EQ(statusText(*machine, c.suspended), c.expected);
    }
}

TEST(StatusTexts, XoChipMachineShowsPlanesPitchAndAudioPattern)
{
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->reset();
    EXPECT_EQ(xoChipText(*machine), ""); // native has none of them

    machine->profile = Chip8::findProfile("xochip");
    machine->planeMask = 3;
    machine->pitch = 0xF7;
    // Bytes below 10 hex, such as 01 and 0A, check the leading zero. The values at both ends of
    // each half check that the line breaks after eight bytes and that the last byte is shown.
    const std::uint8_t pattern[16] = {0x00, 0x01, 0xFF, 0x80, 0, 0, 0, 0x0A, 0x10, 0, 0, 0, 0, 0, 0, 0xFE};
    std::copy(std::begin(pattern), std::end(pattern), machine->audioPattern);
    EXPECT_EQ(xoChipText(*machine), "Planes: 3\nPitch: F7\nAudio pattern:\n"
                                    "00 01 FF 80 00 00 00 0A\n10 00 00 00 00 00 00 FE");
}

TEST(StatusTexts, TitleNamesTheProgramBeforeTheApplication)
{
    // A title from the setup wins over the file name. Without one the file name is used, and with
    // neither the application's name stands alone, with no dash.
    MachineSetup known;
    known.title = "Space Game";
    EXPECT_EQ(titleText(known, "space.ch8"), "Space Game - Chip8 Virtual Machine and debugger");
    EXPECT_EQ(titleText(MachineSetup{}, "clear.ch8"), "clear.ch8 - Chip8 Virtual Machine and debugger");
    EXPECT_EQ(titleText(MachineSetup{}, ""), "Chip8 Virtual Machine and debugger"); // the built-in program
}

} // namespace
