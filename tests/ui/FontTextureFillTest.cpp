#include "Support.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
// A shape filled through the font's texture must give exactly the pixels of a plain fill,
// also after the font's texture has grown with new glyphs, at fractional positions, and
// translucent over another colour.
TEST(FontTextureFill, GivesThePixelsOfAPlainFill)
{
    UiTest::useApplicationFont();
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<sf::Shape>()> make;
    };
    const Case cases[] = {
        {"opaque rectangle", [] {
             auto shape = std::make_unique<sf::RectangleShape>(sf::Vector2f(50.f, 12.f));
             shape->setPosition(3.f, 4.f);
             shape->setFillColor(sf::Color(110, 110, 110, 255));
             return shape;
         }},
        {"translucent rectangle at a fraction of a pixel", [] {
             auto shape = std::make_unique<sf::RectangleShape>(sf::Vector2f(41.5f, 9.25f));
             shape->setPosition(7.5f, 20.3f);
             shape->setFillColor(sf::Color(80, 80, 80, 200));
             return shape;
         }},
        {"circle", [] {
             auto shape = std::make_unique<sf::CircleShape>(6.f);
             shape->setPosition(60.f, 30.f);
             shape->setFillColor(sf::Color(230, 40, 40));
             return shape;
         }},
    };
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(80, 48));
    const auto picture = [&target](const sf::Shape& shape) {
        target.clear(sf::Color(30, 60, 90, 255));
        target.draw(shape);
        target.display();
        return target.getTexture().copyToImage();
    };
    // Every printable character at size 10: the page of that size grows past its first size.
    std::string glyphs;
    for (char c = ' '; c <= '~'; ++c)
        glyphs += c;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<sf::Shape> shape = c.make();
        const sf::Image wanted = picture(*shape);
        UI::fillThroughFontTexture(*shape, 10);
        sf::Text text(glyphs, *applicationFont, 10);
        text.getLocalBounds();  // makes the glyphs and grows the texture
        const sf::Image drawn = picture(*shape);
        EXPECT_EQ(std::memcmp(drawn.getPixelsPtr(), wanted.getPixelsPtr(), 80 * 48 * 4), 0);
    }
}
}  // namespace
