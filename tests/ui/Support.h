#pragma once

// Shared test doubles and helpers for the widget toolkit tests.

#include "ui/ApplicationFont.h"
#include "ui/Entity.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <ostream>

namespace sf
{
// Readable failure messages for vectors and colours.
inline std::ostream& operator<<(std::ostream& out, const Vector2f& v)
{
    return out << '(' << v.x << ", " << v.y << ')';
}

inline std::ostream& operator<<(std::ostream& out, const Color& c)
{
    return out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}
}  // namespace sf

namespace UiTest
{
// Loads the program's font beside the test executable and makes it the application font.
inline void useApplicationFont()
{
    static sf::Font font;
    static const bool loaded = font.loadFromFile("resources/luximb.ttf");
    ASSERT_TRUE(loaded) << "resources/luximb.ttf beside the test executable";
    applicationFont = &font;
}

// A widget that records what its parent does to it.
struct Probe final : UI::Entity
{
    sf::Vector2f position;
    int boundsCalls = 0;
    int draws = 0;
    int events = 0;
    bool answer = false;

    void setBounds(const sf::Vector2f& p, const sf::Vector2f& s) override
    {
        position = p;
        size = s;
        ++boundsCalls;
    }
    void draw(sf::RenderTarget&) override { ++draws; }
    bool handleEvent(const sf::Event&) override
    {
        ++events;
        return answer;
    }
};

// Draws a widget into a fresh render texture cleared to a colour and reads the pixels back.
template <typename Widget>
sf::Image render(Widget& widget, unsigned width, unsigned height, sf::Color clear = sf::Color::Black)
{
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(width, height));
    target.clear(clear);
    widget.draw(target);
    target.display();
    return target.getTexture().copyToImage();
}

inline sf::Event mouseButton(sf::Event::EventType type, sf::Mouse::Button button, int x, int y)
{
    sf::Event event;
    event.type = type;
    event.mouseButton.button = button;
    event.mouseButton.x = x;
    event.mouseButton.y = y;
    return event;
}

inline sf::Event mouseMove(int x, int y)
{
    sf::Event event;
    event.type = sf::Event::MouseMoved;
    event.mouseMove.x = x;
    event.mouseMove.y = y;
    return event;
}

inline sf::Event keyPressed(sf::Keyboard::Key code, bool shift = false, bool control = false)
{
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = {code, false, control, shift, false};
    return event;
}

inline sf::Event textEntered(char c)
{
    sf::Event event;
    event.type = sf::Event::TextEntered;
    event.text.unicode = static_cast<sf::Uint32>(c);
    return event;
}

inline sf::Event resized(unsigned width, unsigned height)
{
    sf::Event event;
    event.type = sf::Event::Resized;
    event.size.width = width;
    event.size.height = height;
    return event;
}

inline sf::Event simple(sf::Event::EventType type)
{
    sf::Event event;
    event.type = type;
    return event;
}
}  // namespace UiTest
