#include "platform/Window.h"

#include <gtest/gtest.h>

#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Resize {
    unsigned width;
    unsigned height;
    int eventsSeen; // Resized events pollEvent had handed out when the callback ran
    bool operator==(const Resize& other) const
    {
        return width == other.width && height == other.height && eventsSeen == other.eventsSeen;
    }
};

void PrintTo(const Resize& resize, std::ostream* out)
{
    *out << resize.width << "x" << resize.height << " after " << resize.eventsSeen << " events";
}

class ResizeCallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        window.create(sf::VideoMode(320, 240), "resize test");
        window.setResizeCallback([this](unsigned width, unsigned height) {
            calls.push_back({width, height, static_cast<int>(events.size())});
        });
    }

    // Polls for a while, as the main loop would, collecting Resized events.
    void pollEvents()
    {
        for (int pass = 0; pass < 25; ++pass) {
            sf::Event event;
            while (window.pollEvent(event)) {
                if (event.type == sf::Event::Resized)
                    events.push_back({event.size.width, event.size.height, 0});
            }
            sf::sleep(sf::milliseconds(10));
        }
    }

    Platform::Window window;
    std::vector<Resize> calls;
    std::vector<Resize> events;
};

} // namespace

TEST_F(ResizeCallback, RunsWhileTheSizeChangeIsProcessedAndTheEventStillArrives)
{
    pollEvents(); // the size the window opened with
    const std::size_t callsAtStart = calls.size();
    const int eventsAtStart = static_cast<int>(events.size());

    // A resize from outside, as a window manager does while the user drags.
    const std::string command =
        "xdotool windowsize " + std::to_string(window.getSystemHandle()) + " 500 350 > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "needs xdotool";
    pollEvents();

    ASSERT_EQ(calls.size(), callsAtStart + 1);
    // Reported with the new size before pollEvent handed out the matching event.
    EXPECT_EQ(calls.back(), (Resize{500, 350, eventsAtStart}));
    ASSERT_EQ(events.size(), static_cast<std::size_t>(eventsAtStart + 1));
    EXPECT_EQ(events.back().width, 500u);
    EXPECT_EQ(events.back().height, 350u);
}

TEST_F(ResizeCallback, SetSizeReportsAtOnceAndAnEmptyCallbackIsSilent)
{
    pollEvents();
    calls.clear();

    window.setSize({400, 300});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().width, 400u);
    EXPECT_EQ(calls.front().height, 300u);

    pollEvents();
    window.setResizeCallback({});
    const std::size_t callsBefore = calls.size();
    window.setSize({420, 310});
    pollEvents();
    EXPECT_EQ(calls.size(), callsBefore);
    EXPECT_EQ(window.getSize(), sf::Vector2u(420, 310));
}
