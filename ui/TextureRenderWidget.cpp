#include "ui/TextureRenderWidget.h"

namespace UI
{
TextureRenderWidget::TextureRenderWidget(const sf::Texture& texture_)
{
    setTexture(texture_);
}

void TextureRenderWidget::setTexture(const sf::Texture& texture_)
{
    texture = &texture_;
    minimumSize = sf::Vector2f(texture_.getSize());
    // Without resetting, the sprite keeps the rectangle of the first texture it was given.
    sprite.setTexture(texture_);
}

void TextureRenderWidget::setBounds(const sf::Vector2f& position_, const sf::Vector2f& size_)
{
    position = position_;
    sprite.setPosition(position);
    // Without a texture of some size there is nothing to scale.
    if (texture && texture->getSize().x > 0 && texture->getSize().y > 0)
    {
        const sf::Vector2f textureSize(texture->getSize());
        sprite.setScale(size_.x / textureSize.x, size_.y / textureSize.y);
    }
    size = size_;
}

void TextureRenderWidget::draw(sf::RenderTarget& target)
{
    target.draw(sprite, sf::RenderStates::Default);
}

bool TextureRenderWidget::handleEvent(const sf::Event&)
{
    return false;
}
}  // namespace UI
