#include "platform/DropTarget.h"

#include "tests/e2e/WaitUntil.h"
#include "tests/platform/XdndDragSource.h"

#include <gtest/gtest.h>
// After the test framework, whose names Xlib's macros (None, Bool) would replace.
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Platform::firstFileInUriList;

TEST(UriList, FirstLocalFileIsDecoded)
{
    struct Case {
        std::string list;
        const char* path; // "" when no file is named
    };
    const Case cases[] = {
        {"file:///home/me/pong.ch8\r\n", "/home/me/pong.ch8"},
        {"file:///home/me/pong.ch8", "/home/me/pong.ch8"},                           // no line end
        {"file:///a%20b/caf%C3%A9%25.ch8\r\n", "/a b/caf\xC3\xA9%.ch8"},              // escapes, either case
        {"file:///x%2f%2Fy\r\n", "/x//y"},
        {"FILE://LocalHost/tmp/p.ch8\n", "/tmp/p.ch8"},                             // scheme and host in any case
        {"file://myhost/tmp/p.ch8\r\n", "/tmp/p.ch8"},                              // this machine by name
        {"file:/tmp/p.ch8\r\n", "/tmp/p.ch8"},                                      // no authority
        {"# dragged from a file manager\r\nfile:///first\r\nfile:///second\r\n", "/first"},
        {"http://example.org/x.ch8\r\nfile:///after.ch8\r\n", "/after.ch8"},        // other schemes passed over
        {"file://elsewhere/tmp/p.ch8\r\nfile:///here\r\n", "/here"},                // another machine's file
        {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00x\r\nfile:///good\r\n", "/good"},
        {"  file:///padded \r\n", "/padded"},
        {std::string("file:///x\0file:///y", 19), "/x"},
        {"", ""},
        {"\r\n\r\n# nothing\r\n", ""},
        {"file:", ""},
        {"file://", ""},
        {"file://host-only", ""},
        {"file:relative/p.ch8", ""},
        {"/tmp/p.ch8", ""}, // a bare path is no URI
        {"%", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstFileInUriList(c.list, "myhost"), c.path) << c.list;
}

// A plain X window that takes drops through a DropTarget, and a drag source, in one
// process: the source's waits poll the target.
class Dropping : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || (display = XOpenDisplay(nullptr)) == nullptr)
            GTEST_SKIP() << "needs an X display";
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
        XSync(display, False);
        target = std::make_unique<Platform::DropTarget>(window);
        ASSERT_TRUE(target->isOpen());
        ASSERT_TRUE(source.isOpen());
        // The target names its proxy over a connection of its own, which the server may read
        // after the source's first question: the drop starts once the source can see it.
        ASSERT_TRUE(waitUntil(5, [this] { return source.messageWindow(window) != 0; })) << "no proxy named";
    }

    void TearDown() override
    {
        target.reset();
        if (display != nullptr)
            XCloseDisplay(display);
    }

    XdndDragSource::Outcome drop(const std::string& data, const std::vector<std::string>& types = {"text/uri-list"})
    {
        return source.drop(window, data, types, 5, pump);
    }

    Display* display = nullptr;
    Window window = None;
    std::unique_ptr<Platform::DropTarget> target;
    XdndDragSource source;
    bool openAnswer = true;         // what opening a dropped file says
    std::vector<std::string> opened; // the paths opened, in order
    std::function<void()> pump = [this] {
        target->poll([this](const std::string& path) {
            opened.push_back(path);
            return openAnswer;
        });
    };
};

TEST_F(Dropping, WindowNamesAProxyThatNamesItselfAndLosesItWithTheTarget)
{
    const unsigned long proxy = source.messageWindow(window);
    EXPECT_NE(proxy, 0u);
    EXPECT_NE(proxy, window); // the messages go to the target's own connection, not the window's
    target.reset();
    EXPECT_EQ(source.messageWindow(window), 0u);
}

TEST_F(Dropping, DroppedFileIsOpenedAndTheSourceToldWhetherItWasTaken)
{
    struct Case {
        const char* name;
        std::vector<std::string> types;
        std::string data;
        bool openAnswer;
        XdndDragSource::Outcome outcome;
        std::vector<std::string> opened;
    };
    using Outcome = XdndDragSource::Outcome;
    const std::vector<std::string> manyTypes = {"text/plain", "UTF8_STRING", "STRING", "TEXT", "text/uri-list"};
    const Case cases[] = {
        {"a file", {"text/uri-list"}, "file:///tmp/a%20b.ch8\r\n", true, Outcome::Taken, {"/tmp/a b.ch8"}},
        {"uri-list fourth of five types", manyTypes, "file:///tmp/p.c8state\r\n", true, Outcome::Taken,
         {"/tmp/p.c8state"}},
        {"the file is refused", {"text/uri-list"}, "file:///tmp/bad.ch8\r\n", false, Outcome::Refused,
         {"/tmp/bad.ch8"}},
        {"no local file in the list", {"text/uri-list"}, "http://example.org/p.ch8\r\n", true, Outcome::Refused, {}},
        {"no uri-list offered", {"text/plain", "UTF8_STRING"}, "/tmp/p.ch8", true, Outcome::NotAccepted, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        openAnswer = c.openAnswer;
        EXPECT_EQ(drop(c.data, c.types), c.outcome);
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(Dropping, StrayAndMalformedMessagesAreIgnored)
{
    const long self = static_cast<long>(source.window());
    const long ghost = 0x7ffffff; // no such window: whatever is sent to it fails on the server
    const long uriList = static_cast<long>(XInternAtom(display, "text/uri-list", False));
    // Without an enter first.
    source.send(window, "XdndPosition", {self, 0, 0, CurrentTime, 0});
    source.send(window, "XdndDrop", {self, 0, CurrentTime, 0, 0});
    // A source that vanished mid-drag: the answers go nowhere.
    source.send(window, "XdndEnter", {ghost, 5L << 24, uriList, 0, 0});
    source.send(window, "XdndPosition", {ghost, 0, 0, CurrentTime, 0});
    source.send(window, "XdndDrop", {ghost, 0, CurrentTime, 0, 0});
    // The wrong format, an unknown message, a list of types on a window that is not there.
    source.send(window, "XdndEnter", {self, 5L << 24, uriList, 0, 0}, 8);
    source.send(window, "XdndSomethingNew", {self, -1, -1, -1, -1});
    source.send(window, "XdndEnter", {ghost, (5L << 24) | 1, 0, 0, 0});
    source.send(window, "XdndPosition", {self, 0, 0, CurrentTime, 0});
    source.send(window, "XdndLeave", {0, 0, 0, 0, 0});
    // Messages of one source in the middle of another's drag.
    XdndDragSource other;
    other.send(window, "XdndEnter", {static_cast<long>(other.window()), 5L << 24, uriList, 0, 0});
    source.send(window, "XdndPosition", {self, 0, 0, CurrentTime, 0});
    source.send(window, "XdndDrop", {self, 0, CurrentTime, 0, 0});

    // A real drop after them is answered exactly once, and only it opens a file.
    EXPECT_EQ(other.drop(window, "file:///tmp/after.ch8\r\n", {"text/uri-list"}, 5, pump),
              XdndDragSource::Outcome::Taken);
    EXPECT_EQ(opened, std::vector<std::string>{"/tmp/after.ch8"});
    EXPECT_EQ(other.replies, (std::vector<std::string>{"XdndStatus", "XdndFinished"}));
    EXPECT_EQ(source.drop(window, "file:///tmp/last.ch8\r\n", {"text/uri-list"}, 5, pump),
              XdndDragSource::Outcome::Taken);
    EXPECT_EQ(source.replies, (std::vector<std::string>{"XdndStatus", "XdndFinished"}));
}

} // namespace
