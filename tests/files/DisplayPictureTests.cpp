#include "files/DisplayPicture.h"

#include "files/PictureFile.h"
#include "tests/platform/TemporaryFolder.h"
#include "vm/VirtualMachine.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DisplayPalette, SinglePlaneLookAndXoChipDefault)
{
    // The single-plane machines as they always looked: (v, v, v) on a green backdrop.
    EXPECT_EQ(classicPalette, (Palette{sf::Color(0, 200, 0), sf::Color(1, 1, 1), sf::Color(2, 2, 2), sf::Color(3, 3, 3)}));
    EXPECT_EQ(xoChipPalette[0], classicPalette[0]);
    EXPECT_EQ(xoChipPalette[1], classicPalette[1]);
    // Four colours a player can tell apart.
    for (std::size_t a = 0; a < xoChipPalette.size(); ++a)
        for (std::size_t b = a + 1; b < xoChipPalette.size(); ++b)
            EXPECT_NE(xoChipPalette[a], xoChipPalette[b]) << a << " and " << b;
}

TEST(DisplayPalette, FromRgbValuesOverAFallback)
{
    const struct {
        std::vector<std::uint32_t> colours;
        Palette palette;
    } cases[] = {
        {{}, xoChipPalette},
        {{0x30283E, 0x84A174},
         {sf::Color(0x30, 0x28, 0x3E), sf::Color(0x84, 0xA1, 0x74), xoChipPalette[2], xoChipPalette[3]}},
        {{0x000000, 0xFFFFFF, 0x102030, 0xA0B0C0, 0x123456}, // a fifth value has no cell
         {sf::Color(0, 0, 0), sf::Color(255, 255, 255), sf::Color(0x10, 0x20, 0x30), sf::Color(0xA0, 0xB0, 0xC0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours.size());
        const Palette palette = paletteFromRgb(c.colours, xoChipPalette);
        EXPECT_EQ(palette, c.palette);
        for (const sf::Color& colour : palette)
            EXPECT_EQ(colour.a, 255); // opaque, whatever the high byte held
    }
}

// A two-plane display: a row of the four cell values, and one lit cell in the last row.
class TwoPlaneDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine->reset();
        for (std::uint8_t value = 0; value < 4; ++value)
            machine->display[10 + value] = value;
        machine->display[63 * 128 + 127] = 3;
    }

    // Every pixel of `picture` in `palette`: the row of values, the corner, backdrop elsewhere.
    static void expectPicture(const sf::Image& picture, const Palette& palette)
    {
        ASSERT_EQ(picture.getSize(), sf::Vector2u(128, 64));
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 128; ++x) {
                std::size_t value = 0;
                if (y == 0 && x >= 10 && x < 14)
                    value = x - 10;
                else if (y == 63 && x == 127)
                    value = 3;
                ASSERT_EQ(picture.getPixel(x, y), palette[value]) << x << ", " << y;
            }
    }

    std::unique_ptr<Chip8::VirtualMachine> machine = std::make_unique<Chip8::VirtualMachine>();
};

TEST_F(TwoPlaneDisplay, EachCellTakesItsPlanesColour)
{
    const Palette own = {sf::Color(9, 9, 9), sf::Color(200, 0, 0), sf::Color(0, 0, 200), sf::Color(250, 250, 250)};
    for (const Palette* palette : {&classicPalette, &xoChipPalette, &own})
        expectPicture(displayPicture(*machine, *palette), *palette);
}

TEST_F(TwoPlaneDisplay, ScreenshotFileKeepsTheColours)
{
    TemporaryFolder folder;
    const std::string path = folder.path + "/shot.png";
    ASSERT_EQ(writePictureFile(displayPicture(*machine, xoChipPalette), path).message(), "");
    sf::Image read;
    ASSERT_TRUE(read.loadFromFile(path));
    expectPicture(read, xoChipPalette);
}

} // namespace
