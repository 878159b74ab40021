#pragma once

#include <SFML/Window/WindowHandle.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Platform {

// The path of the first local file (a file: URI with no host, "localhost" or `localHost`)
// in a text/uri-list, percent-escapes decoded; "" when the list names none. Comment lines,
// other schemes, other hosts and malformed escapes are passed over.
std::string firstFileInUriList(const std::string& uriList, const std::string& localHost = "");

// Lets files be dropped on a window from file managers (the X drag-and-drop protocol,
// version 5). The window only carries properties that send the protocol's messages to a
// hidden window of this object's own display connection, so the window's own event loop
// is untouched; poll() handles them.
class DropTarget {
public:
    // Opens the file named by a drop; true when it was taken (the drag source is told).
    using OpenFile = std::function<bool(const std::string& path)>;

    // Makes `window` accept drops; without a display the object does nothing.
    explicit DropTarget(sf::WindowHandle window);
    // Stops accepting drops on the window.
    ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // True when drops are accepted (the display could be opened).
    bool isOpen() const;
    // Handles the protocol's messages that have arrived, without waiting; a completed drop
    // of a file calls `open` with its path.
    void poll(const OpenFile& open);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

} // namespace Platform
