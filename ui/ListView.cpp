#include "ui/ListView.h"

#include <SFML/Graphics/RectangleShape.hpp>

namespace UI
{
void ListView::setBounds(const sf::Vector2f& position_, const sf::Vector2f& size_)
{
    position = position_;
    size = size_;
}

void ListView::draw(sf::RenderTarget& target)
{
    sf::RectangleShape backdrop(size);
    backdrop.setPosition(position);
    backdrop.setFillColor(sf::Color(80, 80, 80, 200));
    target.draw(backdrop, sf::RenderStates::Default);

    if (!items || items->getItemCount() <= 0)
        return;
    const float x = position.x + 2.f;
    const sf::Vector2f space(size.x - 4.f, size.y);
    float y = 0.f;
    // The source may change its count while drawing, so it is asked again after every item.
    std::uint32_t i = 0;
    do
    {
        // Only items that fit completely are drawn; nothing is clipped.
        if (!(size.y > items->getItemSize(i).y + y))
            return;
        items->drawItem(i, sf::Vector2f(x, position.y + y), space, target);
        y += items->getItemSize(i).y;
        ++i;
    } while (static_cast<std::int64_t>(i) < items->getItemCount());
}

bool ListView::handleEvent(const sf::Event&)
{
    return false;
}
}  // namespace UI
