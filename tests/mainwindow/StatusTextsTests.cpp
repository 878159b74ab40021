#include "tests/mainwindow/WiredWindow.h"

namespace {

using StatusTexts = WiredWindow;

TEST_F(StatusTexts, ShowModeStatusRateTimerAndRegisters)
{
    machine->superChipMode = true;
    machine->status = Chip8::Stopped;
    machine->delayTimer = 0;
    machine->V[0x0] = 0;
    machine->V[0xA] = 47;
    machine->V[0xF] = 255;
    EXPECT_EQ(window->statusText(), "Mode: SuperChip8\nStatus: Stopped\nSpeed: 1000 Hz");
    EXPECT_EQ(window->delayTimerText(), "Delay timer:\n0(1/60th s)");
    EXPECT_EQ(window->registerText(0x0), "V0: 0");
    EXPECT_EQ(window->registerText(0xA), "VA: 2F");
    EXPECT_EQ(window->registerText(0xF), "VF: FF");

    machine->superChipMode = false;
    machine->status = Chip8::Running;
    machine->instructionsPerSecond = 60;
    machine->delayTimer = 30;
    EXPECT_EQ(window->statusText(), "Mode: Chip8\nStatus: Running\nSpeed: 60 Hz");
    EXPECT_EQ(window->delayTimerText(), "Delay timer:\n30(1/60th s)");
}

TEST_F(StatusTexts, RegisterOutsideTheSixteenKeepsOnlyItsName)
{
    EXPECT_EQ(window->registerText(16), "V10: ");
    EXPECT_EQ(window->registerText(-1), "VFFFFFFFF: ");
}

TEST_F(StatusTexts, NameAStatusValueFromAStateFileThatIsOutOfRange)
{
    machine->status = static_cast<Chip8::Status>(7);
    EXPECT_EQ(window->statusText(), "Mode: Chip8\nStatus: Unknown\nSpeed: 1000 Hz");
}

TEST_F(StatusTexts, XoChipMachineShowsPlanesPitchAndAudioPattern)
{
    EXPECT_EQ(window->xoChipText(), ""); // native has none of them

    const Chip8::Profile& xoChip = *Chip8::findProfile("xochip");
    machine->profile = &xoChip;
    machine->planeMask = 3;
    machine->pitch = 0xF7;
    const std::uint8_t pattern[16] = {0x00, 0x01, 0xFF, 0x80, 0, 0, 0, 0x0A, 0x10, 0, 0, 0, 0, 0, 0, 0xFE};
    std::copy(std::begin(pattern), std::end(pattern), machine->audioPattern);
    EXPECT_EQ(window->xoChipText(), "Planes: 3\nPitch: F7\nAudio pattern:\n"
                                    "00 01 FF 80 00 00 00 0A\n10 00 00 00 00 00 00 FE");
    machine->profile = &Chip8::nativeProfile;
}

} // namespace
