/*
 * Checks a widget that shows a texture stretched over its bounds. The tests follow the texture
 * from the constructor or a later call into the widget's minimum size, then the bounds into the
 * sprite's position and scale. They also cover a widget without a texture, its place in a layout,
 * and drawing done after the widget was made.
 */
#include "Support.h"

#include "ui/HorizontalBoxLayout.h"
#include "ui/TextureRenderWidget.h"

namespace
{
sf::Texture textureOf(unsigned width, unsigned height)
{
    sf::Texture texture;
    // ASSERT_TRUE can't be used here, as it needs a function returning void.
    EXPECT_TRUE(texture.create(width, height));
    return texture;
}

TEST(TextureRenderWidget, StretchesTheTextureToItsBounds)
{
    // The widget keeps the address of this texture, so the texture is declared first and outlives
    // it.
    const sf::Texture screen = textureOf(256, 192);
    UI::TextureRenderWidget widget(screen);
    EXPECT_EQ(widget.texture, &screen);
    EXPECT_EQ(widget.minimumSize, sf::Vector2f(256, 192));

    widget.setBounds({7, 9}, {512, 300});
    // 512 / 256 = 2 and 300 / 192 = 1.5625, both exact in a float, so plain equality works.
    EXPECT_EQ(widget.sprite.getScale(), sf::Vector2f(2, 1.5625f));
    EXPECT_EQ(widget.sprite.getPosition(), sf::Vector2f(7, 9));
    EXPECT_EQ(widget.size, sf::Vector2f(512, 300));
    EXPECT_FALSE(widget.handleEvent(UiTest::mouseMove(10, 10)));
}

TEST(TextureRenderWidget, LaterTextureKeepsTheFirstRectangle)
{
    const sf::Texture first = textureOf(64, 32);
    const sf::Texture second = textureOf(96, 48);
    UI::TextureRenderWidget widget;
    widget.setTexture(first);
    widget.setTexture(second);
    EXPECT_EQ(widget.texture, &second);
    EXPECT_EQ(widget.minimumSize, sf::Vector2f(96, 48));
    EXPECT_EQ(widget.sprite.getTextureRect(), sf::IntRect(0, 0, 64, 32));
    // The scale follows the texture's size at the time of the bounds.
    widget.setBounds({0, 0}, {192, 96});
    // 192 / 96 and 96 / 48 are both 2; the first texture's 64 x 32 would have given 3.
    EXPECT_EQ(widget.sprite.getScale(), sf::Vector2f(2, 2));
}

TEST(TextureRenderWidget, BoundsWithoutATextureAreOnlyStored)
{
    UI::TextureRenderWidget widget;
    widget.setBounds({1, 2}, {30, 40});
    EXPECT_EQ(widget.size, sf::Vector2f(30, 40));
    EXPECT_EQ(widget.sprite.getScale(), sf::Vector2f(1, 1));
}

TEST(TextureRenderWidget, FillingLayoutNeverGivesLessThanTheTexture)
{
    const sf::Texture screen = textureOf(256, 192);
    auto widget = std::make_shared<UI::TextureRenderWidget>(screen);
    widget->horizontalStretch = 1;
    widget->verticalStretch = 1;
    UI::HorizontalBoxLayout layout;
    layout.addItem(widget);
    // The offered 100 x 100 is below the minimum size taken from the texture, and the minimum
    // wins.
    layout.arrange({0, 0}, {100, 100});
    EXPECT_EQ(widget->size, sf::Vector2f(256, 192));
}

TEST(TextureRenderWidget, ShowsWhatIsDrawnIntoTheTextureLater)
{
    sf::RenderTexture screen;
    ASSERT_TRUE(screen.create(4, 4));
    UI::TextureRenderWidget widget(screen.getTexture());
    widget.setBounds({0, 0}, {16, 16});

    screen.clear(sf::Color(0, 200, 0));
    // SFML needs display() before the texture shows what was drawn. The widget is not told of the
    // change.
    screen.display();
    EXPECT_EQ(UiTest::render(widget, 16, 16).getPixel(9, 9), sf::Color(0, 200, 0));
}
}  // namespace
