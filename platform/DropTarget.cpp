#include "platform/DropTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>
#include <vector>

namespace Platform {

namespace {

// The protocol version spoken; older sources are understood too.
constexpr long xdndVersion = 5;
// Largest uri-list read: far more than a few file names need.
constexpr long maxUriListBytes = 64 * 1024;

bool equalsIgnoringCase(const std::string& text, const std::string& lowerCase)
{
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(), [](char found, char wanted) {
               return std::tolower(static_cast<unsigned char>(found)) == wanted;
           });
}

int hexDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    const int lower = std::tolower(static_cast<unsigned char>(digit));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// `text` with its %XX escapes decoded; false for a broken escape or an encoded NUL.
bool percentDecode(const std::string& text, std::string& decoded)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            decoded += text[at];
            continue;
        }
        const int high = at + 2 < text.size() ? hexDigit(text[at + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[at + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return false;
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return true;
}

// The local path a file: URI names (file:///path, file://localhost/path, file:/path), or "".
std::string localFilePath(const std::string& uri, const std::string& localHost)
{
    const std::size_t colon = uri.find(':');
    if (colon == std::string::npos || !equalsIgnoringCase(uri.substr(0, colon), "file"))
        return "";
    std::string rest = uri.substr(colon + 1);
    if (rest.compare(0, 2, "//") == 0) {
        const std::size_t pathStart = rest.find('/', 2);
        if (pathStart == std::string::npos)
            return "";
        const std::string host = rest.substr(2, pathStart - 2);
        if (!host.empty() && !equalsIgnoringCase(host, "localhost") && host != localHost)
            return "";
        rest.erase(0, pathStart);
    }
    std::string path;
    if (rest.empty() || rest[0] != '/' || !percentDecode(rest, path))
        return "";
    return path;
}

// Xlib reports a protocol error through one handler for the whole process. Errors on the
// drop targets' own connections (a drag source that went away mid-drag) are ignored;
// every other one goes to the handler that was there before, as if nothing changed.
std::vector<Display*> quietDisplays;
XErrorHandler previousErrorHandler = nullptr;

int ignoreDropTargetErrors(Display* display, XErrorEvent* error)
{
    if (std::find(quietDisplays.begin(), quietDisplays.end(), display) != quietDisplays.end())
        return 0;
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

void quietErrorsOn(Display* display)
{
    if (quietDisplays.empty())
        previousErrorHandler = XSetErrorHandler(ignoreDropTargetErrors);
    quietDisplays.push_back(display);
}

void reportErrorsOn(Display* display)
{
    quietDisplays.erase(std::remove(quietDisplays.begin(), quietDisplays.end(), display), quietDisplays.end());
    if (quietDisplays.empty())
        XSetErrorHandler(previousErrorHandler);
}

} // namespace

std::string firstFileInUriList(const std::string& uriList, const std::string& localHost)
{
    // Some sources end the list with a NUL; nothing after one is a name.
    std::istringstream lines(uriList.substr(0, uriList.find('\0')));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::size_t last = line.find_last_not_of(" \t\r");
        const std::string path = localFilePath(line.substr(first, last + 1 - first), localHost);
        if (!path.empty())
            return path;
    }
    return "";
}

struct DropTarget::Connection {
    Display* display = nullptr;
    ::Window target = None; // the window files are dropped on
    ::Window proxy = None;  // ours: receives the protocol's messages for `target`
    Atom aware, proxyProperty, enter, position, status, leave, drop, finished, selection, typeList, actionCopy,
        uriList, transfer;
    std::string localHost;

    ::Window source = None;    // the drag under way, None between drags
    bool offersUriList = false; // its data comes as a uri-list
    bool awaitingData = false;  // its drop asked for the data

    void handle(const XEvent& event, const OpenFile& open);
    bool sourceOffersUriList(const long* data);
    void reply(Atom type, long flags, long action);
    std::string receivedData(Atom property);
};

DropTarget::DropTarget(sf::WindowHandle window)
{
    Display* display = window != 0 ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr)
        return;
    connection = std::make_unique<Connection>();
    Connection& c = *connection;
    c.display = display;
    quietErrorsOn(display);
    c.target = window;
    // In the order of the members they fill.
    const char* names[] = {"XdndAware", "XdndProxy", "XdndEnter", "XdndPosition", "XdndStatus",
                           "XdndLeave", "XdndDrop", "XdndFinished", "XdndSelection", "XdndTypeList",
                           "XdndActionCopy", "text/uri-list", "CHIP8VM_DROPPED_FILES"};
    Atom atoms[std::size(names)];
    XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
    Atom* const members[] = {&c.aware, &c.proxyProperty, &c.enter, &c.position, &c.status,
                             &c.leave, &c.drop, &c.finished, &c.selection, &c.typeList,
                             &c.actionCopy, &c.uriList, &c.transfer};
    static_assert(std::size(members) == std::size(names), "one name a member");
    for (std::size_t at = 0; at < std::size(names); ++at)
        *members[at] = atoms[at];
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        c.localHost = host;

    // Never mapped: it only receives the messages sources send to it, and the data.
    c.proxy = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, 0, nullptr);
    const long version = xdndVersion;
    const unsigned long proxyId = c.proxy;
    for (::Window carrier : {c.target, c.proxy}) {
        XChangeProperty(display, carrier, c.aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        // The proxy points to itself, which tells sources it is not left over from another client.
        XChangeProperty(display, carrier, c.proxyProperty, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&proxyId), 1);
    }
    XFlush(display);
}

DropTarget::~DropTarget()
{
    if (!connection)
        return;
    Display* display = connection->display;
    XDeleteProperty(display, connection->target, connection->aware);
    XDeleteProperty(display, connection->target, connection->proxyProperty);
    XDestroyWindow(display, connection->proxy);
    XSync(display, False);
    reportErrorsOn(display);
    XCloseDisplay(display);
}

bool DropTarget::isOpen() const
{
    return connection != nullptr;
}

void DropTarget::poll(const OpenFile& open)
{
    if (!connection)
        return;
    while (XPending(connection->display) > 0) {
        XEvent event;
        XNextEvent(connection->display, &event);
        connection->handle(event, open);
    }
}

void DropTarget::Connection::handle(const XEvent& event, const OpenFile& open)
{
    if (event.type == SelectionNotify) {
        const XSelectionEvent& answer = event.xselection;
        if (!awaitingData || answer.requestor != proxy || answer.selection != selection)
            return;
        awaitingData = false;
        const std::string path =
            answer.property == None ? "" : firstFileInUriList(receivedData(answer.property), localHost);
        const bool taken = !path.empty() && open(path);
        reply(finished, taken ? 1 : 0, taken ? static_cast<long>(actionCopy) : None);
        source = None;
        return;
    }
    if (event.type != ClientMessage || event.xclient.format != 32)
        return;
    const long* data = event.xclient.data.l;
    const Atom type = event.xclient.message_type;
    const auto from = static_cast<::Window>(data[0]);
    if (type == enter) {
        source = from;
        offersUriList = sourceOffersUriList(data);
        awaitingData = false;
        return;
    }
    // Anything else belongs to the drag under way, or to none.
    if (from == None || from != source)
        return;
    if (type == position) {
        // Bit 1: a position message for every move, as the whole window takes the drop.
        reply(status, (offersUriList ? 1 : 0) | 2, offersUriList ? static_cast<long>(actionCopy) : None);
    } else if (type == leave) {
        source = None;
        awaitingData = false;
    } else if (type == drop) {
        if (!offersUriList) {
            reply(finished, 0, None);
            source = None;
            return;
        }
        const auto time = static_cast<Time>(data[2]);
        XConvertSelection(display, selection, uriList, transfer, proxy, time != 0 ? time : CurrentTime);
        XFlush(display);
        awaitingData = true;
    }
}

bool DropTarget::Connection::sourceOffersUriList(const long* data)
{
    // Up to three types come in the message; more are listed on the source window.
    if ((data[1] & 1) == 0)
        return std::find(data + 2, data + 5, static_cast<long>(uriList)) != data + 5;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* types = nullptr;
    bool offered = false;
    if (XGetWindowProperty(display, source, typeList, 0, 256, False, XA_ATOM, &actualType, &format, &count,
                           &remaining, &types) == Success &&
        types != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(types);
        offered = std::find(atoms, atoms + count, uriList) != atoms + count;
    }
    if (types != nullptr)
        XFree(types);
    return offered;
}

void DropTarget::Connection::reply(Atom type, long flags, long action)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.display = display;
    message.xclient.window = source;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(target);
    message.xclient.data.l[1] = flags;
    // A status's rectangle (l[2], l[3]) stays empty: no area where the answer holds unasked.
    message.xclient.data.l[type == status ? 4 : 2] = action;
    XSendEvent(display, source, False, NoEventMask, &message);
    XFlush(display);
}

std::string DropTarget::Connection::receivedData(Atom property)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* bytes = nullptr;
    std::string text;
    if (XGetWindowProperty(display, proxy, property, 0, maxUriListBytes / 4, True, AnyPropertyType, &actualType,
                           &format, &count, &remaining, &bytes) == Success &&
        bytes != nullptr && format == 8)
        text.assign(reinterpret_cast<const char*>(bytes), count);
    if (bytes != nullptr)
        XFree(bytes);
    return text;
}

} // namespace Platform
