#pragma once

#include "ui/Entity.h"

#include <cstdint>

namespace UI
{
/// A column of items supplied and drawn by an outside item source; no scrolling, selection or input.
class ListView final : public Entity
{
public:
    /// Supplies the items of a list view.
    class IItemCallback
    {
    public:
        /// Number of items.
        virtual std::int32_t getItemCount() = 0;

        /// Size of one item; the list uses only the height.
        virtual sf::Vector2f getItemSize(std::uint32_t index) = 0;

        /// Draw one item at its top-left position, with the space the list offers it.
        virtual void drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                              sf::RenderTarget& target) = 0;

    protected:
        ~IItemCallback() = default;
    };

    IItemCallback* items = nullptr;  ///< item source, not owned; must outlive the view
    sf::Vector2f position;           ///< top-left corner

    void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) override;

    /// Background, then the items from the top for as long as each fits completely.
    void draw(sf::RenderTarget& target) override;

    /// The list takes no input: always false.
    bool handleEvent(const sf::Event& event) override;
};
}  // namespace UI
