#include "ui/HoldButton.h"

namespace UI
{
bool HoldButton::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::MouseLeft)
    {
        state = 0;
        pressedInside = false;
        hovered = false;
        return false;
    }
    const bool answer = Button::handleEvent(event);
    // A press dragged off the button lets it go and is done: a release back on it does not click.
    if (event.type == sf::Event::MouseMoved && !hovered)
    {
        state = 0;
        pressedInside = false;
    }
    return answer;
}
}  // namespace UI
