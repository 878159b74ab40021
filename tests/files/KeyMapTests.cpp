/*
 * Checks how keyboard keys are named, which of them are reserved, and how a map from 16 keypad
 * positions to keys is changed and completed. Names must lead back to their keys, because text is
 * turned into keys through them. The map tests start from KeyMap::defaults() and keep to one rule:
 * no key plays two positions, whether a key is assigned singly or a partial choice is filled up.
 */
#include "files/KeyMap.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Key = sf::Keyboard::Key;

TEST(KeyNames, EveryKeyHasOneNameThatFindsItInAnyCase)
{
    std::set<std::string> names;
    for (int code = 0; code < Key::KeyCount; ++code) {
        const auto key = static_cast<Key>(code);
        const std::string name = keyName(key);
        ASSERT_FALSE(name.empty()) << code;
        // insert reports false in second when the name is already there, which catches two keys
        // sharing a name.
        EXPECT_TRUE(names.insert(name).second) << "\"" << name << "\" twice";
        EXPECT_EQ(keyFromName(name), key) << name;
    }
    // Unknown is -1 in SFML, so the loop from 0 does not reach it. Its empty name must not find a
    // key either, as the "" case below checks.
    EXPECT_EQ(keyName(Key::Unknown), "");
    // Case is ignored but the rest must match exactly: the enumerator's spelling "Num1", a
    // trailing space and numbers past the last key find nothing.
    const struct {
        const char* name;
        std::optional<Key> key;
    } cases[] = {
        {"q", Key::Q},           {"1", Key::Num1},       {"numpad 1", Key::Numpad1}, {"SPACE", Key::Space},
        {"left", Key::Left},     {"F12", Key::F12},      {"\\", Key::Backslash},     {"", std::nullopt},
        {"Num1", std::nullopt},  {"Q ", std::nullopt},   {"F16", std::nullopt},      {"Numpad 10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyFromName(c.name), c.key) << "\"" << c.name << "\"";
}

TEST(KeyNames, KeysTheWindowUsesAreReserved)
{
    for (Key key : {Key::Escape, Key::F10, Key::Pause, Key::Unknown})
        EXPECT_NE(reservedKeyReason(key), "") << key;
    // An empty reason means the key is free to play a position.
    for (Key key : {Key::Q, Key::Space, Key::Numpad5, Key::F9, Key::LControl})
        EXPECT_EQ(reservedKeyReason(key), "") << key;
}

TEST(KeyNames, TheDebuggerKeysAreReservedWithWhatTheyDo)
{
    EXPECT_EQ(reservedKeyReason(Key::F5), "F5 plays the machine");
    EXPECT_EQ(reservedKeyReason(Key::F11), "F11 steps into, with Shift out");
    EXPECT_EQ(reservedKeyReason(Key::BackSpace), "Backspace rewinds while held");
}

// Positions count along the rows of the keypad grid, so a position is not the value of its key:
// position 3 is key C and position 13 is key 0.
TEST(KeyMapTest, DefaultsAreTheLeftBlockAndKeypadKeysAreNamedByGrid)
{
    const KeyMap defaults = KeyMap::defaults();
    std::string shown;
    for (std::uint8_t position = 0; position < 16; ++position)
        shown += keypadKeyName(position) + "=" + keyName(defaults.keys[position]) + " ";
    EXPECT_EQ(shown, "1=1 2=2 3=3 C=4 4=Q 5=W 6=E D=R 7=A 8=S 9=D E=F A=Z 0=X B=C F=V ");
}

TEST(KeyMapTest, AssigningAKeyInUseSwapsItWithTheOtherPosition)
{
    KeyMap map = KeyMap::defaults();
    // assign returns the position that received the old key in exchange, or nothing when no other
    // position changed. Here Q is simply dropped and plays nowhere afterwards.
    EXPECT_EQ(map.assign(4, Key::Y), std::nullopt); // a free key
    EXPECT_EQ(map.keys[4], Key::Y);
    EXPECT_EQ(map.positionOf(Key::Q), std::nullopt);

    EXPECT_EQ(map.assign(4, Key::W), 5); // W played position 5: it takes Y
    EXPECT_EQ(map.keys[4], Key::W);
    EXPECT_EQ(map.keys[5], Key::Y);

    const KeyMap before = map;
    EXPECT_EQ(map.assign(4, Key::W), std::nullopt); // its own key: nothing changes
    EXPECT_TRUE(map == before);
}

// An unchosen position keeps its default unless that key was chosen elsewhere; it then takes the
// first default left over. In the last case W and Q are taken from positions 5 and 4, while 1, 2
// and 3 are freed: position 4 gets 1, position 5 gets 2, and 3 stays unused.
TEST(KeyMapTest, PartialMapsAreCompletedWithoutPlayingAKeyTwice)
{
    const KeyMap defaults = KeyMap::defaults();
    const struct {
        const char* name;
        std::vector<std::pair<int, Key>> chosen;
        std::vector<std::pair<int, Key>> expectedChanges; // from the defaults
    } cases[] = {
        {"nothing chosen", {}, {}},
        {"a free key", {{0, Key::Numpad1}}, {{0, Key::Numpad1}}},
        {"another position's default: it takes the freed default",
         {{0, Key::Q}},
         {{0, Key::Q}, {4, Key::Num1}}},
        {"two positions' defaults swapped", {{0, Key::Q}, {4, Key::Num1}}, {{0, Key::Q}, {4, Key::Num1}}},
        {"a chain", {{0, Key::Q}, {4, Key::W}}, {{0, Key::Q}, {4, Key::W}, {5, Key::Num1}}},
        {"defaults taken, freed ones handed out in order",
         {{0, Key::W}, {1, Key::Q}, {2, Key::Up}},
         {{0, Key::W}, {1, Key::Q}, {2, Key::Up}, {4, Key::Num1}, {5, Key::Num2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A position without a value was not chosen, and completeKeyMap has to fill it.
        std::array<std::optional<Key>, 16> chosen;
        for (const auto& [position, key] : c.chosen)
            chosen[position] = key;
        KeyMap expected = defaults;
        for (const auto& [position, key] : c.expectedChanges)
            expected.keys[position] = key;
        const KeyMap complete = completeKeyMap(chosen);
        EXPECT_TRUE(complete == expected);
        // A set drops duplicates, so 16 entries prove that the 16 positions have different keys.
        EXPECT_EQ(std::set<Key>(complete.keys.begin(), complete.keys.end()).size(), 16u);
    }
}

} // namespace
