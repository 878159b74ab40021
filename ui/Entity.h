#pragma once

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>

namespace UI
{
// Base of every widget: layout hints written by the building code, geometry given by the parent.
// Widgets are owned through shared pointers created for their concrete type, so deleting
// through this base never happens and it needs no virtual destructor.
class Entity
{
public:
    std::int32_t horizontalStretch = 0;  // share of free width; 0 = no share
    std::int32_t verticalStretch = 0;    // share of free height; 0 = no share
    sf::Vector2f preferredSize;          // size used when it fits into the space offered
    sf::Vector2f minimumSize;            // smallest size; a component of 0 means not set
    sf::Vector2f maximumSize;            // largest size; a component of 0 means not set
    sf::Vector2f size;                   // size last given by setBounds
    sf::Vector2f horizontalMargins;      // x = left margin, y = right margin (may be negative)
    sf::Vector2f verticalMargins;        // x = top margin, y = bottom margin (may be negative)
    bool visible = true;                 // false: not drawn and not laid out, but still gets events
    bool managed = false;                // set once a layout takes the widget or a parent places it

    // Place the widget: new top-left corner and size, given by the parent.
    virtual void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) = 0;

    // Draw the whole widget with default render states.
    virtual void draw(sf::RenderTarget& target) = 0;

    // Offer an event to the widget; true when it concerned the widget.
    virtual bool handleEvent(const sf::Event& event) = 0;

protected:
    ~Entity() = default;
};
}  // namespace UI
