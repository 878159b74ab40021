/*
 * Checks how the main loop's clock turns elapsed microseconds into frames, how the pause key flips
 * it, and how long a pass should sleep. Time short of a frame waits in the accumulator for the
 * next pass, while time beyond one step in a single pass is dropped.
 */
#include "app/MainLoopClock.h"

#include <gtest/gtest.h>

namespace {

TEST(MainLoopClock, ElapsedTimeBecomesAtMostOneFramePerPass)
{
    struct Case {
        std::uint64_t before, elapsed;
        unsigned frames;
        std::uint64_t after;
    };
    // A step is 16667 microseconds: 10000 + 10000 gives one frame and leaves 3333, and 16666 +
    // 16667 leaves 16666, the most that can remain.
    const Case cases[] = {
        {0, 40000, 1, 0},              // capped at one step
        {10000, 10000, 1, 3333},
        {0, 16666, 0, 16666},
        {16666, 1, 1, 0},
        {16666, 16667, 1, 16666},
        {0, std::uint64_t(1) << 40, 1, 0}, // beyond 32 bits counts as one step too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        MainLoopClock clock;
        clock.accumulator = c.before;
        EXPECT_EQ(clock.addElapsed(c.elapsed), c.frames);
        EXPECT_EQ(clock.accumulator, c.after);
    }
}

TEST(MainLoopClock, PauseKeyTogglesOncePerPress)
{
    MainLoopClock clock;
    // Only the change from up to down flips the clock; holding or releasing the key does nothing.
    const struct {
        bool down;
        bool running;
    } passes[] = {{false, true}, {true, false}, {true, false}, {true, false}, {false, false},
                  {true, true},  {false, true}, {true, false}, {false, false}};
    int pass = 0;
    for (const auto& p : passes) {
        SCOPED_TRACE(pass++);
        clock.pauseKey(p.down);
        EXPECT_EQ(clock.running, p.running);
    }
}

TEST(MainLoopClock, PacedPassesKeepSixtyFramesPerSecondOfWallTime)
{
    // Passes that sleep as told and wake up to 400 microseconds late, for one minute.
    struct Case {
        std::uint64_t work;
        std::uint64_t lateness;
    };
    const Case cases[] = {{0, 0}, {300, 0}, {2000, 123}, {5000, 400}, {16000, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        MainLoopClock clock;
        std::uint64_t wall = 0;
        unsigned frames = 0;
        while (wall < 60'000'000) {
            const std::uint64_t pass = c.work + MainLoopClock::pauseAfterPass(c.work) + c.lateness;
            wall += pass;
            frames += clock.addElapsed(pass);
        }
        // Exact equality holds only while no pass exceeds one step, since the excess would be
        // lost. The pause must therefore leave room for a late wake-up.
        EXPECT_EQ(frames, wall / MainLoopClock::frameStep);
        // The lower bound, 15000 microseconds, keeps the loop from spinning through short passes.
        EXPECT_GE(MainLoopClock::pauseAfterPass(c.work) + c.work, MainLoopClock::frameStep * 9 / 10);
    }
    EXPECT_EQ(MainLoopClock::pauseAfterPass(20000), 0u); // a slow pass goes straight on
}

} // namespace
