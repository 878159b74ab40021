#pragma once

#include "ui/Entity.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace UI
{
// Push button with a caption and an optional icon above it; runs its callback when a left press
// and its release are both inside, as desktop toolkits do.
class Button : public Entity
{
public:
    sf::Vector2f position;                      // top-left corner
    std::int32_t state = 0;                     // 0 = up, 1 = pressed (toggle button: on)
    bool hasIcon = false;                       // set by setIcon
    std::shared_ptr<sf::Texture> icon;          // the icon image, shared with the building code
    sf::Sprite iconSprite;                      // draws the icon
    bool hovered = false;                       // the mouse was last seen strictly inside
    bool pressedInside = false;                 // the current left press began inside: only then does a release act
    sf::Text caption;                           // the caption, application font, size 12
    sf::Color normalColor{0, 0, 0, 0};          // background when up and not hovered; alpha 0 = none
    sf::Color pressedColor{130, 150, 130, 255};  // background while state is 1
    sf::Color hoverColor{120, 140, 120, 255};   // background when hovered and up
    std::function<void()> callback;             // run on a left release inside after a left press inside

    // The minimum size fits the caption with a 10-pixel allowance.
    explicit Button(const std::string& caption);

    // Show an icon above the caption and grow the minimum (and a set maximum) to fit both.
    void setIcon(std::shared_ptr<sf::Texture> icon);

    // Replace the callback.
    void setCallback(std::function<void()> callback);

    void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) override;

    // Background by state, then icon and caption centred; pressed content moves one pixel.
    void draw(sf::RenderTarget& target) override;

    // Press, release, hover and focus loss; see the implementation for the exact answers.
    bool handleEvent(const sf::Event& event) override;

protected:
    // Strictly inside the button's rectangle.
    bool contains(int x, int y) const;
};
}  // namespace UI
