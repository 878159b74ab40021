#include "vm/RandomSource.h"

#include <gtest/gtest.h>

#include <cstdlib>

// A seed gives exactly the sequence that the C library's rand() gives after srand() with it.
TEST(RandomSource, FollowsRandAfterSrandForManySeeds)
{
    for (std::uint32_t seed : {0u, 1u, 2u, 7u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        Chip8::RandomSource source;
        source.seed(seed);
        std::srand(seed);
        for (int draw = 0; draw < 1000; ++draw)
            ASSERT_EQ(source.next(), std::rand()) << "seed " << seed << ", draw " << draw;
    }
    for (std::uint32_t seed = 100; seed < 400; ++seed) {
        Chip8::RandomSource source;
        source.seed(seed);
        std::srand(seed);
        for (int draw = 0; draw < 50; ++draw)
            ASSERT_EQ(source.next(), std::rand()) << "seed " << seed << ", draw " << draw;
    }
}

// A copy and a state put back from image() go on with the same numbers as the original,
// and drawing from one does not move the other.
TEST(RandomSource, CopiesAndImagesGoOnAlike)
{
    Chip8::RandomSource original;
    original.seed(42);
    for (int draw = 0; draw < 37; ++draw)
        original.next();
    Chip8::RandomSource copied(original);
    Chip8::RandomSource assigned;
    assigned = original;
    Chip8::RandomSource restored;
    restored.setImage(original.image());
    for (int draw = 0; draw < 100; ++draw) {
        const int expected = original.next();
        ASSERT_EQ(copied.next(), expected);
        ASSERT_EQ(assigned.next(), expected);
        ASSERT_EQ(restored.next(), expected);
    }
}

// A fixed seed makes every restart give the same sequence.
TEST(RandomSource, FixedSeedRestartsTheSameSequence)
{
    Chip8::RandomSource source;
    source.fixedSeed = 9;
    source.restart();
    const int first = source.next(), second = source.next();
    source.restart();
    EXPECT_EQ(source.next(), first);
    EXPECT_EQ(source.next(), second);
}
