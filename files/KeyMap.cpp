/*
 * Keeps sixteen keypad positions on different keyboard keys and turns keys into names and back.
 * assign keeps the keys different by swapping, completeKeyMap by handing out default keys that
 * were left free. keyName is the one source of names: keyFromName searches through it, and
 * reservedKeyReason turns down keys it has no name for.
 */
#include "files/KeyMap.h"

#include "vm/VirtualMachine.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

using Key = sf::Keyboard::Key;

struct NamedKey {
    Key key;
    const char* name;
};

// Keys whose name is not made from their place in a run (letters, digits, F keys).
const NamedKey namedKeys[] = {
    {Key::Escape, "Escape"},       {Key::LControl, "Left Control"}, {Key::LShift, "Left Shift"},
    {Key::LAlt, "Left Alt"},       {Key::LSystem, "Left System"},   {Key::RControl, "Right Control"},
    {Key::RShift, "Right Shift"},  {Key::RAlt, "Right Alt"},        {Key::RSystem, "Right System"},
    {Key::Menu, "Menu"},           {Key::LBracket, "["},            {Key::RBracket, "]"},
    {Key::Semicolon, ";"},         {Key::Comma, ","},               {Key::Period, "."},
    {Key::Quote, "'"},             {Key::Slash, "/"},               {Key::Backslash, "\\"},
    {Key::Tilde, "`"},             {Key::Equal, "="},               {Key::Hyphen, "-"},
    {Key::Space, "Space"},         {Key::Enter, "Enter"},           {Key::Backspace, "Backspace"},
    {Key::Tab, "Tab"},             {Key::PageUp, "Page Up"},        {Key::PageDown, "Page Down"},
    {Key::End, "End"},             {Key::Home, "Home"},             {Key::Insert, "Insert"},
    {Key::Delete, "Delete"},       {Key::Add, "Numpad +"},          {Key::Subtract, "Numpad -"},
    {Key::Multiply, "Numpad *"},   {Key::Divide, "Numpad /"},       {Key::Left, "Left"},
    {Key::Right, "Right"},         {Key::Up, "Up"},                 {Key::Down, "Down"},
    {Key::Pause, "Pause"},
};

// Where `key` lies in the run from `first` to `last`; -1 outside it.
int placeInRun(Key key, Key first, Key last)
{
    // Relies on SFML numbering each run without gaps: D in the run from A to Z is at place 3.
    return key >= first && key <= last ? key - first : -1;
}

bool sameText(const std::string& a, const std::string& b)
{
    // Sizes are compared first, as std::equal reads as many characters of `b` as `a` has.
    // std::tolower needs unsigned values: a negative char is undefined there.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

KeyMap KeyMap::defaults()
{
    return {{Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Q, Key::W, Key::E, Key::R, Key::A, Key::S, Key::D,
             Key::F, Key::Z, Key::X, Key::C, Key::V}};
}

std::optional<std::uint8_t> KeyMap::positionOf(sf::Keyboard::Key key) const
{
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end())
        return std::nullopt;
    return static_cast<std::uint8_t>(found - keys.begin());
}

// `position` must be below 16, as it indexes the array directly.
std::optional<std::uint8_t> KeyMap::assign(std::uint8_t position, sf::Keyboard::Key key)
{
    const std::optional<std::uint8_t> previous = positionOf(key);
    // The key is already there, so no other position changes and none is reported.
    if (previous == position)
        return std::nullopt;
    // The old key has to move before it is overwritten. From the defaults, Q on position 0 puts
    // Num1 on position 4, where Q was, and returns 4.
    if (previous)
        keys[*previous] = keys[position];
    keys[position] = key;
    return previous;
}

std::string keyName(sf::Keyboard::Key key)
{
    if (const int letter = placeInRun(key, Key::A, Key::Z); letter >= 0)
        return std::string(1, static_cast<char>('A' + letter));
    if (const int digit = placeInRun(key, Key::Num0, Key::Num9); digit >= 0)
        return std::string(1, static_cast<char>('0' + digit));
    if (const int digit = placeInRun(key, Key::Numpad0, Key::Numpad9); digit >= 0)
        return "Numpad " + std::to_string(digit);
    if (const int function = placeInRun(key, Key::F1, Key::F15); function >= 0)
        return "F" + std::to_string(function + 1);
    for (const NamedKey& named : namedKeys)
        if (named.key == key)
            return named.name;
    return "";
}

std::optional<sf::Keyboard::Key> keyFromName(const std::string& name)
{
    // A key without a name gives "" from keyName, which an empty name would match.
    if (name.empty())
        return std::nullopt;
    // Counting from 0 leaves out Key::Unknown, which is -1.
    for (int code = 0; code < Key::KeyCount; ++code)
        if (sameText(keyName(static_cast<Key>(code)), name))
            return static_cast<Key>(code);
    return std::nullopt;
}

std::string reservedKeyReason(sf::Keyboard::Key key)
{
    // The keys listed first mostly have names, so they need their own cases; the default only
    // turns down those without one.
    switch (key) {
    case Key::Escape:
        return "Escape quits chip8vm";
    case Key::F5:
        return "F5 plays the machine";
    case Key::F10:
        return "F10 steps over, with Shift back, with Control to the selected row";
    case Key::F11:
        return "F11 steps into, with Shift out";
    case Key::BackSpace:
        return "Backspace rewinds while held";
    case Key::Pause:
        return "Pause stops and starts the machine";
    case Key::Unknown:
        return "that key has no name chip8vm knows";
    default:
        return keyName(key).empty() ? "that key has no name chip8vm knows" : "";
    }
}

// The result has sixteen different keys provided the chosen ones differ from each other; this is
// not checked here.
KeyMap completeKeyMap(const std::array<std::optional<sf::Keyboard::Key>, 16>& chosen)
{
    const KeyMap defaults = KeyMap::defaults();
    const auto taken = [&chosen](Key key) { return std::find(chosen.begin(), chosen.end(), key) != chosen.end(); };
    KeyMap map = defaults;
    std::vector<Key> spare; // default keys of the positions chosen, unless chosen for another
    for (std::size_t position = 0; position < chosen.size(); ++position)
        if (chosen[position]) {
            // A chosen position gives up its default key, which becomes spare unless it was chosen
            // somewhere. With only Q chosen, for position 0, Num1 is spare.
            map.keys[position] = *chosen[position];
            if (!taken(defaults.keys[position]))
                spare.push_back(defaults.keys[position]);
        }
    // Spares cannot run out: each default key taken from an unchosen position uses up a choice
    // that left some chosen position's default free. With Q on position 0, position 4 loses its
    // default Q and gets Num1.
    auto nextSpare = spare.begin();
    for (std::size_t position = 0; position < chosen.size(); ++position)
        if (!chosen[position] && taken(defaults.keys[position]))
            map.keys[position] = *nextSpare++;
    return map;
}

std::string keypadKeyName(std::uint8_t position)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    // The mask keeps the index within the sixteen positions, so 16 reads as 0.
    return std::string(1, hexDigits[Chip8::keypadGridToKey[position & 0xF]]);
}
