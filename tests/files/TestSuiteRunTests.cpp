/*
 * Runs CHIP-8 test programs through the same path as a command line: the arguments are parsed,
 * runHeadless plays the given number of frames, and the screenshot it writes is read back. The
 * screenshot is reduced to black and white and compared pixel by pixel with a stored picture. All
 * cases share one temporary folder, and the test is skipped when the folder of programs does not
 * exist.
 */
#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "files/DisplayPicture.h"
#include "tests/platform/TemporaryFolder.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A public test program run headless on a profile, and the picture it must leave.
struct SuiteCase {
    const char* program;  // file in the test programs folder
    const char* profile;
    std::uint8_t platform; // --poke 0x1FF=N, where the programs read their platform choice; 0 for none
    int frames;
    // Name without folder or extension. Several cases may share one picture, as "scrolling-hires"
    // does for two profiles, so the file saved on a mismatch has the profile in its name too.
    const char* picture;   // expected picture in tests/files/pictures
};
// The "corax" and "flags" pictures are the same for all the profiles listed with them, whereas
// "5-quirks.ch8" has a picture of its own for each profile.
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
    {"5-quirks.ch8", "xochip", 3, 900, "quirks-xochip"},
    {"8-scrolling.ch8", "xochip", 4, 300, "scrolling-lores-xochip"},
    {"8-scrolling.ch8", "xochip", 5, 300, "scrolling-hires-xochip"},
};

// The screenshot with its lit cells white and the rest black, as the expected pictures are kept.
sf::Image litCells(const sf::Image& screenshot)
{
    sf::Image picture;
    picture.create(screenshot.getSize().x, screenshot.getSize().y, sf::Color::Black);
    // Any pixel that differs from the colour of cell value 0 becomes white, so different lit
    // colours count alike and the comparison is about shape, not palette.
    for (unsigned r = 0; r < screenshot.getSize().y; ++r)
        for (unsigned c = 0; c < screenshot.getSize().x; ++c)
            if (screenshot.getPixel(c, r) != cellColour(0))
                picture.setPixel(c, r, sf::Color::White);
    return picture;
}

bool samePixels(const sf::Image& a, const sf::Image& b)
{
    // The sizes must match before the bytes are compared, because std::equal reads as many bytes
    // from b as a has and would run past the end of a smaller b.
    if (a.getSize() != b.getSize())
        return false;
    // Pixels are stored as four bytes of RGBA, so a picture of 128 by 64 pixels gives 32768 bytes.
    const std::size_t bytes = a.getSize().x * a.getSize().y * 4;
    return std::equal(a.getPixelsPtr(), a.getPixelsPtr() + bytes, b.getPixelsPtr());
}

} // namespace

TEST(PublicTestSuite, HeadlessRunsShowTheExpectedPicturesOnEachProfile)
{
    const std::filesystem::path roms = CHIP8VM_ROMS_DIR;
    if (!std::filesystem::is_directory(roms))
        GTEST_SKIP() << "no test programs in " << roms;
    TemporaryFolder folder;
    for (const SuiteCase& c : suiteCases) {
        // The platform is cast to int because a std::uint8_t would be streamed as a character, not
        // as a number.
        SCOPED_TRACE(testing::Message() << c.program << " on " << c.profile << " with " << int(c.platform));
        const std::string screenshot = folder.path + "/screen.png";
        const CommandLine commandLine = parseCommandLine(
            {"--headless", "--frames", std::to_string(c.frames), "--profile", c.profile, "--poke",
             "0x1FF=" + std::to_string(c.platform), "--screenshot", screenshot, (roms / c.program).string()});
        std::ostringstream out, err;
        // Every case writes to the same screenshot path, so a failed run has to stop the test
        // here; otherwise the picture of the case before it could be loaded and compared.
        ASSERT_EQ(runHeadless(commandLine, out, err), 0) << err.str();
        // rfind with position 0 looks at the start of the text alone, so this demands that the
        // output begins with the profile line.
        EXPECT_EQ(out.str().rfind(std::string("Profile: ") + c.profile + " (command line)", 0), 0u) << out.str();
        sf::Image shot;
        ASSERT_TRUE(shot.loadFromFile(screenshot));
        const sf::Image actual = litCells(shot);
        sf::Image expected;
        const std::string expectedFile = std::string(CHIP8VM_SUITE_PICTURES_DIR) + "/" + c.picture + ".png";
        // An expected picture that cannot be loaded counts as a mismatch, so the actual one is
        // saved in that case as well. ADD_FAILURE lets the remaining cases run.
        const bool matches = expected.loadFromFile(expectedFile) && samePixels(expected, actual);
        if (!matches) {
            // Left beside the test binary for a look.
            const std::string actualFile = std::string(c.picture) + "-" + c.profile + ".actual.png";
            actual.saveToFile(actualFile);
            ADD_FAILURE() << "the display differs from " << expectedFile << "; it is in " << actualFile;
        }
    }
}
