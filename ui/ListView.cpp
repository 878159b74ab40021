/*
 * Scrolls, draws and hit-tests a column of items that an outside source measures and paints. The
 * index of the top item is the shared state: wheel, page keys, track presses and thumb drags
 * change it through scrollTo, which clamps it, and draw walks the source from there down. Paging
 * and clicks assume rows of equal height, whereas draw asks for the height of each item it
 * reaches. The bounds must be set first, as all of this works from the current size.
 */
#include "ui/ListView.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>
#include <cmath>

namespace UI
{
namespace
{
constexpr float minimumThumb = 12.f;
}

void ListView::setBounds(const sf::Vector2f& position_, const sf::Vector2f& size_)
{
    position = position_;
    size = size_;
}

std::int32_t ListView::count() const
{
    return items ? std::max<std::int32_t>(items->getItemCount(), 0) : 0;
}

std::int32_t ListView::pageSize() const
{
    if (count() == 0)
        return 1;
    const float height = items->getItemSize(0).y;
    if (!(height > 0.f))
        return 1;
    // Matches draw: an item must fit with room to spare.
    const float fitting = std::ceil(size.y / height) - 1.f;
    // At 200 pixels and 20-pixel rows this gives ceil(10) - 1 = 9, since draw needs strictly more
    // space than the items take; 201 pixels give 10. The cap keeps the conversion to an integer in
    // range when rows are extremely thin.
    return fitting >= 1.f ? static_cast<std::int32_t>(std::min(fitting, 1.0e6f)) : 1;
}

bool ListView::scrollable() const
{
    return count() > pageSize();
}

void ListView::scrollTo(std::int32_t index)
{
    // The max with 0 must come last: with fewer items than a page the upper limit is negative.
    // With 36 items and a page of 9, an index of 30 becomes 27.
    firstItem = std::max(0, std::min(index, count() - pageSize()));
}

void ListView::ensureVisible(std::int32_t index)
{
    if (index < firstItem)
        scrollTo(index);
    else if (index >= firstItem + pageSize())
        scrollTo(index - pageSize() + 1);
}

sf::Vector2f ListView::thumb() const
{
    const float total = static_cast<float>(count());
    const float height = std::max(minimumThumb, size.y * static_cast<float>(pageSize()) / total);
    const float range = static_cast<float>(count() - pageSize());
    // The position within the scroll range is mapped to the free track: 36 rows, 9 to a page, in
    // 200 pixels give a height of 50, and item 9 of 27 puts the top at 150 * 9 / 27 = 50.
    const float top = range > 0.f ? (size.y - height) * static_cast<float>(firstItem) / range : 0.f;
    return {position.y + top, height};
}

void ListView::dragThumbTo(float top)
{
    if (!scrollable()) // the items shrank during the drag
        return;
    const float travel = size.y - thumb().y;
    const float range = static_cast<float>(count() - pageSize());
    // Inverse of the mapping in thumb(): 50 pixels down a travel of 150 gives item 9 of 27. Drags
    // past either end are clamped by scrollTo.
    if (travel > 0.f)
        scrollTo(static_cast<std::int32_t>(std::lround((top - position.y) / travel * range)));
}

void ListView::draw(sf::RenderTarget& target)
{
    sf::RectangleShape backdrop(size);
    backdrop.setPosition(position);
    backdrop.setFillColor(sf::Color(80, 80, 80, 200));
    target.draw(backdrop, sf::RenderStates::Default);

    if (!items || items->getItemCount() <= 0)
        return;
    // The source may have shrunk since the last scroll.
    if (firstItem > 0)
        firstItem = std::max(0, std::min(firstItem, items->getItemCount() - 1));
    const float x = position.x + 2.f;
    const sf::Vector2f space(size.x - 4.f, size.y);
    float y = 0.f;
    // The source may change its count while drawing, so it is asked again after every item.
    auto i = static_cast<std::uint32_t>(firstItem);
    bool allShown = true;
    do
    {
        // Only items that fit completely are drawn; nothing is clipped.
        if (!(size.y > items->getItemSize(i).y + y))
        {
            allShown = false;
            break;
        }
        items->drawItem(i, sf::Vector2f(x, position.y + y), space, target);
        y += items->getItemSize(i).y;
        ++i;
    } while (static_cast<std::int64_t>(i) < items->getItemCount());

    // A scrolled list needs the bar even when the last item fits, because items above are out of
    // sight.
    if (allShown && firstItem == 0)
        return;
    sf::RectangleShape track({scrollBarWidth, size.y});
    track.setPosition(position.x + size.x - scrollBarWidth, position.y);
    track.setFillColor(sf::Color(50, 50, 50, 220));
    target.draw(track);
    const sf::Vector2f bar = thumb();
    sf::RectangleShape handle({scrollBarWidth - 2.f, bar.y});
    handle.setPosition(position.x + size.x - scrollBarWidth + 1.f, bar.x);
    handle.setFillColor(dragging ? sf::Color(220, 220, 220) : sf::Color(170, 170, 170));
    target.draw(handle);
}

bool ListView::contains(int x, int y) const
{
    return x >= position.x && x < position.x + size.x && y >= position.y && y < position.y + size.y;
}

bool ListView::handleEvent(const sf::Event& event)
{
    switch (event.type)
    {
    case sf::Event::MouseWheelScrolled:
        if (event.mouseWheelScroll.wheel != sf::Mouse::VerticalWheel ||
            !contains(event.mouseWheelScroll.x, event.mouseWheelScroll.y))
            return false;
        // A positive delta scrolls up, so it lowers the index; fractional notches are rounded, so
        // 0.5 moves two items and 0.1 none.
        scrollTo(firstItem - static_cast<std::int32_t>(std::lround(event.mouseWheelScroll.delta * wheelStep)));
        return true;
    case sf::Event::KeyPressed:
        if (!(focused || hovered) || (event.key.code != sf::Keyboard::PageUp && event.key.code != sf::Keyboard::PageDown))
            return false;
        // A page less one row, so the row at the edge stays in sight.
        scrollTo(firstItem + (event.key.code == sf::Keyboard::PageDown ? 1 : -1) * std::max(1, pageSize() - 1));
        return true;
    case sf::Event::MouseMoved:
        hovered = contains(event.mouseMove.x, event.mouseMove.y);
        if (dragging)
            dragThumbTo(static_cast<float>(event.mouseMove.y) - grabOffset);
        return dragging;
    case sf::Event::MouseButtonReleased:
        if (!dragging || event.mouseButton.button != sf::Mouse::Left)
            return false;
        dragging = false;
        return true;
    case sf::Event::LostFocus:
        dragging = false;
        focused = false;
        return false;
    case sf::Event::MouseButtonPressed:
    {
        if (event.mouseButton.button != sf::Mouse::Left)
            return false;
        const int x = event.mouseButton.x, y = event.mouseButton.y;
        // Each left press decides focus anew: one outside takes it away, one on blank space below
        // the rows gives it, though both return false.
        focused = contains(x, y);
        if (!focused || count() == 0)
            return false;
        if (scrollable() && x >= position.x + size.x - scrollBarWidth)
        {
            const sf::Vector2f bar = thumb();
            if (y >= bar.x && y < bar.x + bar.y)
            {
                dragging = true;
                // Keeps the thumb from jumping: grabbed 10 pixels below its top, it stays 10
                // pixels above the pointer.
                grabOffset = static_cast<float>(y) - bar.x;
            }
            else  // a press on the track pages toward it
                scrollTo(firstItem + (y < bar.x ? -1 : 1) * std::max(1, pageSize() - 1));
            return true;
        }
        const float height = items->getItemSize(static_cast<std::uint32_t>(firstItem)).y;
        if (!(height > 0.f))
            return false;
        const auto row = static_cast<std::int32_t>((static_cast<float>(y) - position.y) / height);
        const std::int32_t index = firstItem + row;
        // The strip below the last whole row shows no item, so a press there must not select the
        // hidden next one.
        if (row >= pageSize() || index >= count())
            return false;
        selected = index;
        if (onClick)
            onClick(index, static_cast<float>(x) - (position.x + 2.f));
        return true;
    }
    default:
        return false;
    }
}
}  // namespace UI
