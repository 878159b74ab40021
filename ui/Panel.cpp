#include "ui/Panel.h"

#include <algorithm>

namespace UI
{
Panel::Panel(Layout* layout_) : layout(layout_)
{
    background.setFillColor(sf::Color(100, 100, 100, 255));
}

void Panel::add(std::shared_ptr<Entity> child)
{
    children.push_back(child);
    layout->addItem(std::move(child));
    // A minimum of 0 means "not set" and must stay so, or the panel would stop filling its parent.
    if (layout->minimumSize.x > minimumSize.x && minimumSize.x != 0.f)
        minimumSize.x = layout->minimumSize.x;
    if (layout->minimumSize.y > minimumSize.y && minimumSize.y != 0.f)
        minimumSize.y = layout->minimumSize.y;
}

void Panel::remove(const Entity& child)
{
    const auto same = [&child](const std::shared_ptr<Entity>& item) { return item.get() == &child; };
    children.erase(std::remove_if(children.begin(), children.end(), same), children.end());
    layout->items.erase(std::remove_if(layout->items.begin(), layout->items.end(), same), layout->items.end());
}

void Panel::setBounds(const sf::Vector2f& position, const sf::Vector2f& size_)
{
    managed = true;
    background.setPosition(position);
    size = size_;
    if (layout->minimumSize.x > size.x)
        size.x = layout->minimumSize.x;
    if (layout->minimumSize.y > size.y)
        size.y = layout->minimumSize.y;
    background.setSize(size);
}

void Panel::draw(sf::RenderTarget& target)
{
    // A clear fill without an outline blends to the pixels already there: skip the draw.
    if (background.getFillColor().a != 0 || background.getOutlineThickness() != 0.f)
        target.draw(background, sf::RenderStates::Default);
    for (const auto& child : children)
        if (child->visible)
            child->draw(target);
}

bool Panel::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Resized)
    {
        // Only the root (or a container's inner root before it is placed) takes the window's size.
        if (!managed)
            background.setSize(sf::Vector2f(static_cast<float>(event.size.width), static_cast<float>(event.size.height)));
        const sf::Vector2f position = background.getPosition();
        const sf::Vector2f area = background.getSize();
        layout->arrange(position, area);
        background.setSize(sf::Vector2f(std::max(layout->minimumSize.x, area.x), std::max(layout->minimumSize.y, area.y)));
    }
    // Every child sees every event, so one Resized lays out the whole tree below.
    bool handled = false;
    for (const auto& child : children)
        handled = child->handleEvent(event) || handled;
    return handled;
}
}  // namespace UI
