/*
 * Measures, draws and runs a push button. Construction and setting an icon work out the minimum
 * size from the caption's measured bounds; a parent then gives the rectangle that both drawing and
 * hit testing use. Mouse events change the press and hover fields, and the next draw picks the
 * background and offset from them.
 */
#include "ui/Button.h"

#include "ui/ApplicationFont.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>
#include <utility>

namespace UI
{
Button::Button(const std::string& caption_)
{
    if (applicationFont)
        caption.setFont(*applicationFont);
    caption.setCharacterSize(12);
    caption.setString(sf::String(caption_));
    const sf::FloatRect bounds = caption.getLocalBounds();
    // A caption measured 40 wide and 9 high gives a minimum of 50 by 25.48.
    minimumSize = sf::Vector2f(bounds.width + 10.f, static_cast<float>(bounds.height * 1.72 + 10.0));
}

void Button::setIcon(std::shared_ptr<sf::Texture> icon_)
{
    // A null icon changes nothing, so an icon set earlier stays.
    if (!icon_)
        return;
    // The sprite only points at its texture, so the shared pointer kept here must outlive its use
    // in drawing.
    icon = std::move(icon_);
    iconSprite.setTexture(*icon);

    const sf::Vector2u iconSize = icon->getSize();
    const sf::FloatRect bounds = caption.getLocalBounds();
    const float width = std::max(static_cast<float>(iconSize.x + 10), bounds.width);
    if (width > minimumSize.x)
    {
        minimumSize.x = width;
        // A maximum of 0 means unset and stays 0; a set one is raised so that it never falls below
        // the new minimum.
        if (maximumSize.x > 0.f && width > maximumSize.x)
            maximumSize.x = width;
    }
    const double height = bounds.height * 1.72 + iconSize.y;
    if (height > minimumSize.y)
    {
        minimumSize.y = static_cast<float>(height);
        if (maximumSize.y > 0.f && minimumSize.y > maximumSize.y)
            maximumSize.y = minimumSize.y;
    }
    hasIcon = true;
}

void Button::setCallback(std::function<void()> callback_)
{
    callback = std::move(callback_);
}

void Button::setBounds(const sf::Vector2f& position_, const sf::Vector2f& size_)
{
    position = position_;
    size = size_;
}

void Button::draw(sf::RenderTarget& target)
{
    const float w = size.x;
    const float h = size.y;
    float o = 0.f;

    const sf::Color* fill = nullptr;
    // Pressed wins over hovered, and a transparent normal colour leaves the pointer null, so no
    // background is drawn.
    if (state == 1)
    {
        fill = &pressedColor;
        o = 1.f;
    }
    else if (hovered)
        fill = &hoverColor;
    else if (normalColor.a != 0)
        fill = &normalColor;
    if (fill)
    {
        sf::RectangleShape backdrop(sf::Vector2f(w - 2.f, h - 2.f));
        backdrop.setPosition(position);
        backdrop.setFillColor(*fill);
        target.draw(backdrop, sf::RenderStates::Default);
    }

    const sf::FloatRect bounds = caption.getLocalBounds();
    const float captionX = ((w * 0.5f + position.x) - bounds.width * 0.5f) + o;
    if (!hasIcon)
    {
        caption.setPosition(captionX, ((h * 0.5f + position.y) - bounds.height * 1.72f * 0.5f) + o);
        target.draw(caption, sf::RenderStates::Default);
        return;
    }
    const sf::Vector2f iconSize(icon->getSize());
    // Icon and caption are centred as one block. With y 0, height 80, a 48-high icon and a caption
    // measured 10 high, the icon starts at 40 - 24 - 8.6 = 7.4 and the caption at 55.4; pressed,
    // they start at 8.4 and 57.4.
    const float iconY = (((h * 0.5f + position.y) - iconSize.y * 0.5f) - bounds.height * 1.72f * 0.5f) + o;
    iconSprite.setPosition(((w * 0.5f + position.x) - iconSize.x * 0.5f) + o, iconY);
    target.draw(iconSprite, sf::RenderStates::Default);
    // Under an icon the caption takes the press offset twice, through the icon and on its own.
    caption.setPosition(captionX, (iconY + iconSize.y) + o);
    target.draw(caption, sf::RenderStates::Default);
}

bool Button::contains(int x, int y) const
{
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    // The edges are outside: from x 20 with width 100, 21 to 119 hit. A button of zero size is
    // never hit.
    return position.x < px && px < position.x + size.x && position.y < py && py < position.y + size.y;
}

bool Button::handleEvent(const sf::Event& event)
{
    switch (event.type)
    {
    // The release may go to another window, so the press is dropped here.
    case sf::Event::LostFocus:
        state = 0;
        pressedInside = false;
        return false;
    case sf::Event::MouseButtonPressed:
        if (!contains(event.mouseButton.x, event.mouseButton.y))
        {
            if (event.mouseButton.button == sf::Mouse::Left)
                pressedInside = false;
            return false;
        }
        if (event.mouseButton.button == sf::Mouse::Left)
        {
            state = 1;
            pressedInside = true;
        }
        return true;
    case sf::Event::MouseButtonReleased:
    {
        // Releases of any button, anywhere, count as handled; the press may have begun elsewhere,
        // and then the release only ends it.
        if (event.mouseButton.button != sf::Mouse::Left)
            return true;
        const bool clicked = pressedInside && contains(event.mouseButton.x, event.mouseButton.y);
        // Cleared before the callback runs, so a state that the callback sets is kept.
        state = 0;
        pressedInside = false;
        if (clicked && callback)
            callback();
        return true;
    }
    // Moving out leaves the press alone, so coming back before the release still clicks.
    case sf::Event::MouseMoved:
        hovered = contains(event.mouseMove.x, event.mouseMove.y);
        return hovered;
    default:
        return false;
    }
}
}  // namespace UI
