#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include <functional>

namespace Platform {

// A render window that reports every size change synchronously, while the
// event that carries it is being processed, so the layout can follow at once.
class Window : public sf::RenderWindow {
public:
    // Receives the new client size in pixels.
    using ResizeCallback = std::function<void(unsigned width, unsigned height)>;

    using sf::RenderWindow::RenderWindow;

    // Sets (or, with an empty function, clears) the callback run on each size change.
    void setResizeCallback(ResizeCallback callback);

    // Presents two plain pictures and answers whether the drawing buffer still holds the
    // second: true where display() copies the picture out (software renderers), false where
    // it swaps buffers. Only then may a pass draw just what changed over the last picture.
    bool keepsPictureAfterDisplay();

    // Runs `draw`, which draws into this window, touching only the pixels inside `clip` (top-left origin).
    void drawClipped(const sf::IntRect& clip, const std::function<void()>& draw);

protected:
    // Keeps sf::RenderWindow's behaviour, then calls the callback with getSize().
    void onResize() override;

private:
    ResizeCallback resizeCallback;
};

} // namespace Platform
