#pragma once

#include "ui/Entity.h"
#include "ui/Layout.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <memory>
#include <vector>

namespace UI
{
// Container widget: a filled rectangle whose children a box layout places.
class Panel final : public Entity
{
public:
    sf::RectangleShape background;                  // at the panel's position, drawn size; grey by default
    Layout* layout;                                 // places the children; never null, not owned
    std::vector<std::shared_ptr<Entity>> children;  // the same widgets as layout->items, in insertion order

    // The layout must outlive the panel.
    explicit Panel(Layout* layout);

    // Append a child; a non-zero minimum size grows to what the layout has measured.
    void add(std::shared_ptr<Entity> child);

    // Take a child out; the remaining ones are placed without it on the next Resized event.
    void remove(const Entity& child);

    // Move the background and take the size, at least the layout's measured minimum.
    // The children are placed on the next Resized event.
    void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) override;

    // Background, then every visible child in order.
    void draw(sf::RenderTarget& target) override;

    // On Resized, lay out the children first; every event then goes to every child.
    // True when any child answered true.
    bool handleEvent(const sf::Event& event) override;
};
}  // namespace UI
