#pragma once

#include "ui/Entity.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace UI
{
// Box layout strategy of a panel: measures its items and places the visible ones in a row or column.
// Both boxes run the same arithmetic along their own axis, chosen by orientation().
class Layout
{
public:
    sf::Vector2f minimumSize;                    // measured minimum size of the content
    std::vector<std::shared_ptr<Entity>> items;  // laid-out widgets, in insertion order

    // Measure the item (visible or not), mark it managed and append it.
    virtual void addItem(std::shared_ptr<Entity> item);

    // Remeasure the visible items and give each its bounds inside the rectangle.
    virtual void arrange(const sf::Vector2f& position, const sf::Vector2f& size);

    // 2 for a horizontal box, 1 for a vertical box.
    virtual std::int32_t orientation() const = 0;

    // Fold one item's minimum size and margins into minimumSize.
    virtual void measureItem(const std::shared_ptr<Entity>& item);

protected:
    ~Layout() = default;
};
}  // namespace UI
