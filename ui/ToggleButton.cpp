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
            return false;
        if (event.mouseButton.button != sf::Mouse::Left)
            return true;
        if (state != 1)
            armed = true;
        state = (allowToggleOff == 0 || state != 1) ? 1 : 0;
        return true;
    case sf::Event::MouseButtonReleased:
        if (state == 1)
        {
            // The push button's release runs the callback; the toggle stays on through it.
            Button::handleEvent(event);
            state = 1;
        }
        // Releasing outside cancels the press that switched the button on.
        if (armed && !contains(event.mouseButton.x, event.mouseButton.y))
            state = 0;
        armed = false;
        return true;
    case sf::Event::MouseMoved:
        return Button::handleEvent(event);
    default:
        return false;
    }
}
}  // namespace UI
