#include "platform/Window.h"

#include <utility>

namespace Platform {

void Window::setResizeCallback(ResizeCallback callback)
{
    m_resizeCallback = std::move(callback);
}

void Window::onResize()
{
    sf::RenderWindow::onResize();
    if (m_resizeCallback) {
        const sf::Vector2u size = getSize();
        m_resizeCallback(size.x, size.y);
    }
}

} // namespace Platform
