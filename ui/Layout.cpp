#include "ui/Layout.h"

#include <algorithm>

namespace UI
{
namespace
{
// The box arithmetic is written once in terms of the stacking axis a and the cross axis c;
// a horizontal box stacks along x, a vertical one along y.
float& along(sf::Vector2f& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

float along(const sf::Vector2f& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

std::int32_t stretch(const Entity& item, int axis)
{
    return axis == 0 ? item.horizontalStretch : item.verticalStretch;
}

// Margins before (left or top) and after (right or bottom) the item on an axis.
const sf::Vector2f& margins(const Entity& item, int axis)
{
    return axis == 0 ? item.horizontalMargins : item.verticalMargins;
}

int stackingAxis(const Layout& layout)
{
    return layout.orientation() == 2 ? 0 : 1;
}
}  // namespace

void Layout::addItem(std::shared_ptr<Entity> item)
{
    measureItem(item);
    item->managed = true;
    items.push_back(std::move(item));
}

void Layout::measureItem(const std::shared_ptr<Entity>& item)
{
    const int a = stackingAxis(*this);
    const int c = 1 - a;
    // Along the stack the margins are subtracted, across it they are added.
    along(minimumSize, a) = along(minimumSize, a) +
                            ((along(item->minimumSize, a) - margins(*item, a).x) - margins(*item, a).y);
    along(minimumSize, c) = std::max(along(minimumSize, c),
                                     (margins(*item, c).x + along(item->minimumSize, c)) + margins(*item, c).y);
}

void Layout::arrange(const sf::Vector2f& position, const sf::Vector2f& size)
{
    const int a = stackingAxis(*this);
    const int c = 1 - a;
    const bool vertical = a == 1;

    minimumSize = sf::Vector2f();
    float total = 0.f;
    for (const auto& item : items)
    {
        if (!item->visible)
            continue;
        total += static_cast<float>(stretch(*item, a));
        measureItem(item);
    }
    const float measuredMinimum = along(minimumSize, a);

    float offset = 0.f;
    for (const auto& item : items)
    {
        if (!item->visible)
            continue;
        const Entity& e = *item;
        const sf::Vector2f& minimum = e.minimumSize;
        const float nearA = margins(e, a).x;
        const float farA = margins(e, a).y;

        const bool fits = size.x >= e.preferredSize.x && size.y >= e.preferredSize.y;
        const sf::Vector2f base = fits ? e.preferredSize : size;

        // Across the stack: fill the space, or take the minimum even when it does not fit.
        const bool fills = (along(base, c) == 0.f && along(minimum, c) == 0.f) || stretch(e, c) > 0;
        float across = fills ? along(size, c) : (along(minimum, c) > 0.f ? along(minimum, c) : along(base, c));

        // Along the stack: the base size, raised to the minimum as far as the space allows.
        float extent = along(base, a);
        if (along(minimum, a) > 0.f)
            extent = std::max(extent, std::min(along(minimum, a), along(size, a)));
        if (vertical && e.maximumSize.y > 0.f)
            extent = std::min(extent, e.maximumSize.y);
        if (stretch(e, a) > 0)
            extent = ((((along(size, a) - measuredMinimum) + along(minimum, a)) - farA) - nearA) *
                     (static_cast<float>(stretch(e, a)) / total);

        sf::Vector2f place;
        along(place, a) = (along(position, a) + offset) + nearA;
        along(place, c) = along(position, c) + margins(e, c).x;

        if (fills)
        {
            if (along(e.maximumSize, c) > 0.f)
                across = std::min(across, along(e.maximumSize, c));
            sf::Vector2f bounds;
            along(bounds, a) = std::max((extent - nearA) - farA, along(minimum, a));
            along(bounds, c) = std::max((across - margins(e, c).x) - margins(e, c).y, along(minimum, c));
            item->setBounds(place, bounds);
            // An item held at its minimum still occupies its margins; the column also counts equality.
            const float inner = (extent - nearA) - farA;
            offset += extent;
            if (vertical ? along(minimum, a) >= inner : along(minimum, a) > inner)
                offset += nearA + farA;
        }
        else
        {
            sf::Vector2f bounds;
            along(bounds, a) = extent;
            along(bounds, c) = across;
            item->setBounds(place, bounds);
            offset += extent;
        }
    }
}
}  // namespace UI
