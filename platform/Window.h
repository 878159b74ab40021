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

protected:
    // Keeps sf::RenderWindow's behaviour, then calls the callback with getSize().
    void onResize() override;

private:
    ResizeCallback m_resizeCallback;
};

} // namespace Platform
