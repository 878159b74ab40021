/*
 * Runs the built-in program and compares the display with the picture decoded straight from the
 * tile bytes in its image. tilePixel does the decoding without the machine, so a drawing error
 * cannot hide in both.
 */
#include "app/BootImage.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The 64 x 32 picture the tiles spell, eight tiles across and four down.
bool tilePixel(unsigned x, unsigned y)
{
    // For x = 17, y = 1 the tile is 0 * 8 + 2 = 2, its row is byte 0x20 + 16 + 1 = 0x31, and the
    // pixel is bit 7 - 1 = 6, as the leftmost pixel is the highest bit.
    const unsigned tile = (y / 8) * 8 + x / 8;
    const std::uint8_t row = bootImage[0x20 + tile * 8 + y % 8];
    return (row >> (7 - x % 8)) & 1;
}

TEST(BootImage, DrawsTheMonogramAndKeepsRunning)
{
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->reset();
    const std::vector<std::uint8_t> image(bootImage.begin(), bootImage.end());
    machine->loadProgram(image);
    for (int frame = 0; frame < 120; ++frame)
        machine->runFrame();
    EXPECT_EQ(machine->status, Chip8::Running);
    EXPECT_EQ(machine->pc, 0x210); // the endless jump at the end

    // The limits start reversed, so the first lit pixel sets all four.
    unsigned left = 64, right = 0, top = 32, bottom = 0;
    const Chip8::DisplayView& display = machine->getDisplay();
    ASSERT_EQ(display.width, 128);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const bool lit = tilePixel(x, y);
            for (unsigned cell = 0; cell < 4; ++cell) // each pixel is a 2 x 2 block of cells
                ASSERT_EQ(display.pixels[(2 * y + cell / 2) * 128 + 2 * x + cell % 2], lit ? 1 : 0);
            if (lit) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    // Together the limits say that the picture is centred: 17 dark columns on either side and one
    // dark row above and below.
    EXPECT_EQ(left, 17u);
    EXPECT_EQ(right, 46u);
    EXPECT_EQ(top, 1u);
    EXPECT_EQ(bottom, 30u);
}

} // namespace
