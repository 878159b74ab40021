#include "ui/ToggleButton.h"

namespace UI
{
ToggleButton::ToggleButton(const std::string& caption_) : Button(caption_)
{
}

bool ToggleButton::handleEvent(const sf::Event& event)
{
    switch (event.type)
    {
    case sf::Event::MouseButtonPressed:
        if (!contains(event.mouseButton.x, event.mouseButton.y))
        {
            if (event.mouseButton.button == sf::Mouse::Left)
                pressedInside = false;
            return false;
        }
        if (event.mouseButton.button != sf::Mouse::Left)
            return true;
        pressedInside = true;
        if (state != 1)
            armed = true;
        state = (allowToggleOff == 0 || state != 1) ? 1 : 0;
        return true;
    case sf::Event::MouseButtonReleased:
    {
        const bool inside = contains(event.mouseButton.x, event.mouseButton.y);
        if (event.mouseButton.button == sf::Mouse::Left)
        {
            // Only a click that switched on, or found on, calls back; the toggle stays on through it.
            if (state == 1 && pressedInside && inside && callback)
                callback();
            pressedInside = false;
        }
        // Releasing outside cancels the press that switched the button on.
        if (armed && !inside)
            state = 0;
        armed = false;
        return true;
    }
    case sf::Event::MouseMoved:
        return Button::handleEvent(event);
    default:
        return false;
    }
}
}  // namespace UI
