/*
 * Compares the text that sha1Hex returns with fixed lowercase digests, first for widely published
 * inputs and then for generated bytes of chosen lengths. Both tests go through one helper that
 * hands over a pointer and a length.
 */
#include "files/Sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string sha1Of(const std::string& bytes)
{
    // The length is passed explicitly because the bytes may hold zeros: the output of counting()
    // starts with one, so a length found by searching for a terminator would be 0.
    return sha1Hex(bytes.data(), bytes.size());
}

// Bytes 0, 1, 2, ... wrapping at 251, so that no block repeats another.
std::string counting(std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(i % 251);
    return bytes;
}

} // namespace

TEST(Sha1, StandardTestVectors)
{
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
         "rstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(sha1Of(testCase.input), testCase.digest) << testCase.input.size() << " bytes";
}

// The padding takes one block or two depending on the rest: lengths around
// each block edge, and zero bytes that must count like any other.
TEST(Sha1, LengthsAroundTheBlockEdges)
{
    // Padding adds one marker byte and an eight-byte length. 55 + 9 = 64 still fits one block,
    // while 56 + 9 = 65 spills into a second; 119 and 120 repeat that edge one block later.
    const struct {
        std::size_t size;
        const char* digest;
    } cases[] = {
        {55, "8ae2d46729cfe68ff927af5eec9c7d1b66d65ac2"},  {56, "636e2ec698dac903498e648bd2f3af641d3c88cb"},
        {63, "6d942da0c4392b123528f2905c713a3ce28364bd"},  {64, "c6138d514ffa2135bfce0ed0b8fac65669917ec7"},
        {65, "69bd728ad6e13cd76ff19751fde427b00e395746"},  {119, "41c89d06001bab4ab78736b44efe7ce18ce6ae08"},
        {120, "d3dbd653bd8597b7475321b60a36891278e6a04a"}, {128, "e6434bc401f98603d7eda504790c98c67385d535"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(sha1Of(counting(testCase.size)), testCase.digest) << testCase.size << " bytes";
}
