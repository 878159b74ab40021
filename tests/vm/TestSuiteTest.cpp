/*
 * Runs public CHIP-8 test programs and compares the final display with stored PNG pictures. Each
 * table row picks a program, a profile, a platform choice and a frame count; the test builds a new
 * machine for the row, runs it, turns its display into an image and compares that pixel by pixel.
 * Without the programs folder the test is skipped. A wrong picture is reported and the loop goes
 * on, while an unreadable program or an exception ends the test.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vm/VirtualMachine.h"

using namespace Chip8;

namespace {

// A public test program run on a profile, and the picture it must leave on the display.
struct SuiteCase {
    const char* program;  // file in the test programs folder
    const char* profile;
    std::uint8_t platform; // written to 0x1FF, where the programs read their platform choice; 0 for none
    int frames;
    const char* picture;   // expected picture in tests/vm/pictures
};

// Rows may share a picture where profiles must look alike. The platform number has a meaning only
// within its program: 1 goes with originalChip8 in one and with modernSuperchip in another.
const SuiteCase suiteCases[] = {
    {"3-corax+.ch8", "originalChip8", 0, 120, "corax"},
    {"3-corax+.ch8", "modernChip8", 0, 120, "corax"},
    {"3-corax+.ch8", "chip48", 0, 120, "corax"},
    {"3-corax+.ch8", "superchip1", 0, 120, "corax"},
    {"3-corax+.ch8", "superchip", 0, 120, "corax"},
    {"3-corax+.ch8", "modernSuperchip", 0, 120, "corax"},
    {"4-flags.ch8", "originalChip8", 0, 240, "flags"},
    {"4-flags.ch8", "modernChip8", 0, 240, "flags"},
    {"4-flags.ch8", "chip48", 0, 240, "flags"},
    {"4-flags.ch8", "superchip1", 0, 240, "flags"},
    {"4-flags.ch8", "superchip", 0, 240, "flags"},
    {"4-flags.ch8", "modernSuperchip", 0, 240, "flags"},
    {"5-quirks.ch8", "originalChip8", 1, 900, "quirks-chip8"},
    {"5-quirks.ch8", "modernSuperchip", 2, 900, "quirks-modern-superchip"},
    {"5-quirks.ch8", "superchip", 4, 900, "quirks-legacy-superchip"},
    {"8-scrolling.ch8", "modernSuperchip", 1, 300, "scrolling-lores-modern"},
    {"8-scrolling.ch8", "superchip", 2, 300, "scrolling-lores-legacy"},
    {"8-scrolling.ch8", "superchip", 3, 300, "scrolling-hires"},
    {"8-scrolling.ch8", "modernSuperchip", 3, 300, "scrolling-hires"},
};

// The 128 x 64 view, lit cells white.
sf::Image displayPicture(const VirtualMachine& m)
{
    sf::Image picture;
    picture.create(128, 64, sf::Color::Black);
    // Cells lie row by row, so row 2, column 3 is cell 259. Only bit 0 counts: a cell holding 2
    // stays black.
    for (unsigned r = 0; r < 64; ++r)
        for (unsigned c = 0; c < 128; ++c)
            if (m.display[r * 128 + c] & 1)
                picture.setPixel(c, r, sf::Color::White);
    return picture;
}

bool samePixels(const sf::Image& a, const sf::Image& b)
{
    // Must come first: the comparison below reads as many bytes from b as a has.
    if (a.getSize() != b.getSize())
        return false;
    const std::size_t bytes = a.getSize().x * a.getSize().y * 4;
    return std::equal(a.getPixelsPtr(), a.getPixelsPtr() + bytes, b.getPixelsPtr());
}

} // namespace

TEST(PublicTestSuite, ProgramsShowTheirExpectedPictures)
{
    const std::filesystem::path roms = CHIP8VM_ROMS_DIR;
    if (!std::filesystem::is_directory(roms))
        GTEST_SKIP() << "no test programs in " << roms;
    for (const SuiteCase& c : suiteCases) {
        SCOPED_TRACE(testing::Message() << c.program << " on " << c.profile << " with " << int(c.platform));
        std::ifstream file(roms / c.program, std::ios::binary);
        ASSERT_TRUE(file) << "cannot read " << c.program;
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        VirtualMachine machine;
        machine.setProfile(*findProfile(c.profile));
        machine.loadProgram(image);
        // This byte lies just below the program's start at 0x200 and must be set before the first
        // frame runs.
        machine.memory[0x1FF] = c.platform;
        for (int frame = 0; frame < c.frames; ++frame)
            ASSERT_NO_THROW(machine.runFrame()) << "frame " << frame;
        const sf::Image actual = displayPicture(machine);
        sf::Image expected;
        const std::string expectedFile = std::string(CHIP8VM_VM_PICTURES_DIR) + "/" + c.picture + ".png";
        // A picture that fails to load counts as a mismatch, so the actual display is still saved.
        const bool matches = expected.loadFromFile(expectedFile) && samePixels(expected, actual);
        if (!matches) {
            // Left beside the test binary for a look.
            const std::string actualFile = std::string(c.picture) + "-" + c.profile + ".actual.png";
            actual.saveToFile(actualFile);
            ADD_FAILURE() << "the display differs from " << expectedFile << "; it is in " << actualFile;
        }
    }
}
