#pragma once

#include "ui/Entity.h"

#include <cstdint>
#include <functional>

namespace UI
{
// A column of items supplied and drawn by an outside item source, scrolled by the mouse wheel,
// Page Up/Down (while the list has the keyboard or the mouse is over it) and a scroll bar on its
// right edge; a left click selects an item and reports it.
class ListView final : public Entity
{
public:
    // Supplies the items of a list view.
    class IItemCallback
    {
    public:
        // Number of items.
        virtual std::int32_t getItemCount() = 0;

        // Size of one item; the list uses only the height.
        virtual sf::Vector2f getItemSize(std::uint32_t index) = 0;

        // Draw one item at its top-left position, with the space the list offers it.
        virtual void drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                              sf::RenderTarget& target) = 0;

    protected:
        ~IItemCallback() = default;
    };

    static constexpr float scrollBarWidth = 10.f;  // drawn over the items' right edge while not all fit
    static constexpr std::int32_t wheelStep = 3;   // items scrolled per wheel notch

    IItemCallback* items = nullptr;  // item source, not owned; must outlive the view
    sf::Vector2f position;           // top-left corner
    std::int32_t firstItem = 0;      // index of the item shown at the top
    std::int32_t selected = -1;      // the selected item; -1 for none
    bool focused = false;            // a click inside gave the list Page Up/Down
    bool hovered = false;            // the mouse was last seen over the list
    // Left press on an item: its index and the press's x from the item's left edge. Selects it first.
    std::function<void(std::int32_t index, float x)> onClick;

    void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) override;

    // Background, then the items from firstItem down for as long as each fits completely, then the scroll bar.
    void draw(sf::RenderTarget& target) override;

    // Wheel, Page Up/Down, scroll-bar presses and drags, and clicks on items; true when one concerned the list.
    bool handleEvent(const sf::Event& event) override;

    // Items that fit completely, measured by the first item's height; at least 1.
    std::int32_t pageSize() const;

    // Scrolls so that the top item is `index`, kept within the items.
    void scrollTo(std::int32_t index);

    // Scrolls the least that shows item `index` whole.
    void ensureVisible(std::int32_t index);

private:
    std::int32_t count() const;
    bool contains(int x, int y) const;
    // True while the items do not all fit: the scroll bar is shown.
    bool scrollable() const;
    // Top and height of the scroll bar's thumb.
    sf::Vector2f thumb() const;
    // Scrolls so the thumb's top lies at window y `top`.
    void dragThumbTo(float top);

    bool dragging = false;
    float grabOffset = 0.f;  // from the thumb's top to where it was grabbed
};
}  // namespace UI
