#pragma once

#include "ui/Button.h"

namespace UI
{
// A button that counts as held while the left mouse button holds it down inside it:
// releasing, moving out, the mouse leaving the window or the window losing focus lets go.
class HoldButton final : public Button
{
public:
    using Button::Button;

    // The left mouse button holds the button down now.
    bool held() const { return state == 1; }

    // As a button, and a move out of it or out of the window lets go.
    bool handleEvent(const sf::Event& event) override;
};
}  // namespace UI
