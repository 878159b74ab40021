#include "ui/HoldButton.h"

namespace UI
{
bool HoldButton::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::MouseLeft)
    {
        state = 0;
        hovered = false;
        return false;
    }
    const bool answer = Button::handleEvent(event);
    // A press dragged off the button is no longer on it.
    if (event.type == sf::Event::MouseMoved && !hovered)
        state = 0;
    return answer;
}
}  // namespace UI
