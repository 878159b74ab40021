/*
 * Plays the source side of an X drag and drop against a target window. drop() claims the
 * selection, announces the offered types and a position, then loops over incoming events: data
 * requests go to answerRequest(), and the target's status and finish messages decide the outcome.
 * The drag messages pass through send(), which asks messageWindow() whether the target or its
 * proxy receives them. The constructor makes the connection and the source window that the other
 * methods share without checking them, so isOpen() must be true before they are called.
 */
#include "tests/platform/XdndDragSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// The first 32-bit item of `property` on `window` of `type`; 0 when it has none.
unsigned long propertyValue(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the read
    // through unsigned long. A property of another type comes back with a count of 0 and so yields
    // 0.
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        value = *reinterpret_cast<const unsigned long*>(data);
    // Freed outside the test above, because Xlib can allocate a buffer even when the type or the
    // count did not fit.
    if (data != nullptr)
        XFree(data);
    return value;
}

} // namespace

XdndDragSource::XdndDragSource()
    : display(XOpenDisplay(nullptr))
{
    if (display == nullptr)
        return;
    // An InputOnly window is enough to own the selection, hold properties and receive events; it
    // needs depth 0 and is not mapped here.
    source = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, 0, nullptr);
    // serverTime() blocks until a property event arrives on this window, so without this mask it
    // would never return.
    XSelectInput(display, source, PropertyChangeMask);
}

XdndDragSource::~XdndDragSource()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

unsigned long XdndDragSource::atom(const std::string& name)
{
    return XInternAtom(display, name.c_str(), False);
}

unsigned long XdndDragSource::messageWindow(unsigned long target)
{
    if (propertyValue(display, target, atom("XdndAware"), XA_ATOM) == 0)
        return 0;
    const unsigned long proxy = propertyValue(display, target, atom("XdndProxy"), XA_WINDOW);
    if (proxy == 0)
        return target;
    // A proxy counts only when its own XdndProxy names itself, so a leftover property that points
    // to some unrelated window gives 0.
    return propertyValue(display, proxy, atom("XdndProxy"), XA_WINDOW) == proxy ? proxy : 0;
}

void XdndDragSource::send(unsigned long target, const std::string& type, const std::array<long, 5>& data, int format)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.display = display;
    // The field keeps naming the target even when the event is delivered to its proxy, so the
    // proxy can tell which window is meant.
    message.xclient.window = target;
    message.xclient.message_type = atom(type);
    message.xclient.format = format;
    for (std::size_t item = 0; item < data.size(); ++item)
        message.xclient.data.l[item] = data[item];
    const unsigned long to = messageWindow(target);
    // Falls back to the target itself when it is not aware, so stray messages can still be sent to
    // such a window.
    XSendEvent(display, to != 0 ? to : target, False, NoEventMask, &message);
    // Sent when this returns, so that messages of several sources arrive in the order sent.
    XSync(display, False);
}

unsigned long XdndDragSource::serverTime()
{
    // Appending zero bytes leaves the property's contents alone, yet the server still reports a
    // change, and that event carries its time.
    XChangeProperty(display, source, atom("CHIP8VM_TEST_TIME"), XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, source, PropertyChangeMask, &event);
    return event.xproperty.time;
}

void XdndDragSource::answerRequest(const void* request, const std::string& data,
                                   const std::vector<std::string>& types)
{
    const XSelectionRequestEvent& asked = *static_cast<const XSelectionRequestEvent*>(request);
    XEvent answer{};
    answer.xselection.type = SelectionNotify;
    answer.xselection.requestor = asked.requestor;
    answer.xselection.selection = asked.selection;
    answer.xselection.target = asked.target;
    answer.xselection.time = asked.time;
    // None tells the requestor that the request was refused; it stays unless the target type is
    // one of those offered and a property was named.
    answer.xselection.property = None;
    for (const std::string& type : types)
        if (asked.target == atom(type) && asked.property != None) {
            // The data has to be in place before the notification goes out, since the requestor
            // reads the property when it is notified.
            XChangeProperty(display, asked.requestor, asked.property, asked.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            answer.xselection.property = asked.property;
        }
    XSendEvent(display, asked.requestor, False, NoEventMask, &answer);
    XFlush(display);
}

XdndDragSource::Outcome XdndDragSource::drop(unsigned long target, const std::string& data,
                                             const std::vector<std::string>& types, double seconds,
                                             const std::function<void()>& pump)
{
    if (messageWindow(target) == 0)
        return Outcome::NotAware;
    const auto time = static_cast<long>(serverTime());
    // Ownership comes before the first message, so a target that asks for the data early finds an
    // owner. The same time stamp goes into the position and drop messages.
    XSetSelectionOwner(display, atom("XdndSelection"), source, static_cast<Time>(time));

    const long many = types.size() > 3 ? 1 : 0;
    // The second item holds the protocol version in its top byte and, in bit 0, whether there are
    // more than three types: four types give 0x5000001.
    std::array<long, 5> enter{static_cast<long>(source), (5L << 24) | many, 0, 0, 0};
    std::vector<Atom> typeAtoms;
    for (const std::string& type : types)
        typeAtoms.push_back(atom(type));
    for (std::size_t item = 0; item < typeAtoms.size() && item < 3; ++item)
        enter[2 + item] = static_cast<long>(typeAtoms[item]);
    XChangeProperty(display, source, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(typeAtoms.data()), static_cast<int>(typeAtoms.size()));
    send(target, "XdndEnter", enter);

    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), 10, 10, &x, &y, &child);
    // The root coordinates share one item, x in the upper half: x = 100 and y = 50 give 0x640032.
    send(target, "XdndPosition",
         {static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, time,
          static_cast<long>(atom("XdndActionCopy"))});

    bool dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Runs before the queue is read, so a target in this process gets a chance to answer in
        // each round.
        if (pump)
            pump();
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                answerRequest(&event.xselectionrequest, data, types);
                continue;
            }
            if (event.type != ClientMessage || static_cast<unsigned long>(event.xclient.data.l[0]) != target)
                continue;
            char* name = XGetAtomName(display, event.xclient.message_type);
            replies.emplace_back(name != nullptr ? name : "");
            if (name != nullptr)
                XFree(name);
            const bool accepted = (event.xclient.data.l[1] & 1) != 0;
            if (event.xclient.message_type == atom("XdndFinished"))
                return accepted ? Outcome::Taken : Outcome::Refused;
            // Only the first status decides. Later ones are recorded in replies but must not cause
            // a second drop.
            if (event.xclient.message_type != atom("XdndStatus") || dropped)
                continue;
            if (!accepted) {
                send(target, "XdndLeave", {static_cast<long>(source), 0, 0, 0, 0});
                return Outcome::NotAccepted;
            }
            send(target, "XdndDrop", {static_cast<long>(source), 0, time, 0, 0});
            // The loop goes on after the drop, because the target still has to request the data
            // and report that it finished.
            dropped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Outcome::NoAnswer;
}
