#pragma once

#include "ui/Entity.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

namespace UI
{
// Shows a texture owned by someone else, stretched to fill the widget's bounds exactly.
class TextureRenderWidget final : public Entity
{
public:
    const sf::Texture* texture = nullptr;  // not owned; must outlive the widget
    sf::Sprite sprite;                     // draws the texture at the widget's position
    sf::Vector2f position;                 // top-left corner given by setBounds

    // Call setTexture before the first setBounds.
    TextureRenderWidget() = default;

    explicit TextureRenderWidget(const sf::Texture& texture);

    // Show the texture; the minimum size becomes its size in pixels. The sprite keeps the texture
    // rectangle of the first texture it was given.
    void setTexture(const sf::Texture& texture);

    // Move the sprite and scale it so the texture, at its current size, fills the bounds.
    void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) override;

    void draw(sf::RenderTarget& target) override;

    // The view takes no input: always false.
    bool handleEvent(const sf::Event& event) override;
};
}  // namespace UI
