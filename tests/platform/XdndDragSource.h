#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

// A drag source of the X drag-and-drop protocol (version 5), as a file manager is: it
// offers data as one or more types, drags it over a window and drops it there, talking
// to the window's XdndProxy when it has one. It uses a display connection of its own.
class XdndDragSource {
public:
    // How a drop ended.
    enum class Outcome {
        NotAware,    // the window has no XdndAware, or a proxy that does not point to itself
        NotAccepted, // the window's status refused the data; the drag was left
        Refused,     // dropped; the window finished without taking it
        Taken,       // dropped; the window finished and took it
        NoAnswer     // a status or the finish never came
    };

    // Opens the connection named by $DISPLAY; isOpen() tells whether it could.
    XdndDragSource();
    ~XdndDragSource();
    XdndDragSource(const XdndDragSource&) = delete;
    XdndDragSource& operator=(const XdndDragSource&) = delete;

    bool isOpen() const { return display != nullptr; }
    // Drags `data`, offered as `types` (atom names; more than three go in XdndTypeList),
    // over window `target`, drops it and waits up to `seconds` for the end. `pump` runs
    // while it waits, for a target in the same process.
    Outcome drop(unsigned long target, const std::string& data,
                 const std::vector<std::string>& types = {"text/uri-list"}, double seconds = 10,
                 const std::function<void()>& pump = {});
    // Sends the client message `type` with `data` where the protocol's messages for
    // `target` go, as a broken or stray source might.
    void send(unsigned long target, const std::string& type, const std::array<long, 5>& data, int format = 32);
    // The window the messages for `target` go to: its proxy, or itself; 0 when it is not aware.
    unsigned long messageWindow(unsigned long target);
    // This source's own window, as the messages name it.
    unsigned long window() const { return source; }

    std::vector<std::string> replies; // the window's messages received by drops, oldest first

private:
    unsigned long atom(const std::string& name);
    // A time stamp of the server's, as a real drag takes from the pointer's events.
    unsigned long serverTime();
    // Answers a request for the selection's data with `data` when it asks for one of `types`.
    void answerRequest(const void* request, const std::string& data, const std::vector<std::string>& types);

    _XDisplay* display = nullptr;
    unsigned long source = 0;
};
