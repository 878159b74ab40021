#include "platform/Window.h"

#include <SFML/OpenGL.hpp>

#include <utility>

namespace Platform {

void Window::setResizeCallback(ResizeCallback callback)
{
    resizeCallback = std::move(callback);
}

void Window::onResize()
{
    sf::RenderWindow::onResize();
    if (resizeCallback) {
        const sf::Vector2u size = getSize();
        resizeCallback(size.x, size.y);
    }
}

bool Window::keepsPictureAfterDisplay()
{
    // Colours no buffer holds by chance, close enough to black not to be seen at start-up.
    const sf::Color first(0, 0, 0), second(1, 2, 3);
    clear(first);
    display();
    clear(second);
    display();
    if (!setActive(true))
        return false;
    GLubyte pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel); // the drawing buffer, as the next pass would draw over it
    return pixel[0] == second.r && pixel[1] == second.g && pixel[2] == second.b;
}

void Window::drawClipped(const sf::IntRect& clip, const std::function<void()>& draw)
{
    if (!setActive(true))
        return;
    // The graphics library leaves the scissor test alone, so it can be set around some draws.
    glEnable(GL_SCISSOR_TEST);
    glScissor(clip.left, static_cast<GLint>(getSize().y) - clip.top - clip.height, clip.width, clip.height);
    draw();
    glDisable(GL_SCISSOR_TEST);
}

} // namespace Platform
