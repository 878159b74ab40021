/*
 * Sends typed characters, keys and clicks to a text field and checks what it shows, what it has
 * accepted and whether it is focused or marked as refused. A click opens an edit, typing changes
 * only the shown text, and Enter offers that text to commit, which takes or refuses it. Leaving
 * the edit in another way restores the accepted text. The table tests go through check(), which
 * brings the shared field back to a known state before each case, while commit keeps a list of
 * what it was offered.
 */
#include "Support.h"

#include "ui/TextField.h"

#include <cctype>
#include <string>
#include <vector>

using UiTest::mouseButton;

namespace
{
// The step through unsigned char matters where char is signed: a character above 127 would
// otherwise be widened as a negative number and become a huge code point.
sf::Event typed(char c)
{
    sf::Event event;
    event.type = sf::Event::TextEntered;
    event.text.unicode = static_cast<sf::Uint32>(static_cast<unsigned char>(c));
    return event;
}

sf::Event key(sf::Keyboard::Key code, sf::Event::EventType type = sf::Event::KeyPressed)
{
    sf::Event event;
    event.type = type;
    event.key.code = code;
    // The event starts uninitialised, so the modifiers are cleared explicitly; a stray true could
    // turn a plain key into a shortcut.
    event.key.alt = event.key.control = event.key.shift = event.key.system = false;
    return event;
}

// Every field lies at (10, 10) with size 100 x 24.
const sf::Event clickInside = mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 50, 20);
const sf::Event clickOutside = mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 300, 20);

// One scripted edit and the state expected after its last event. The shown and accepted texts
// differ while an edit is open or its value was refused.
struct EditCase {
    const char* name;
    std::vector<sf::Event> events;
    std::string text;     // shown afterwards
    std::string accepted; // accepted afterwards
    bool focused;
    bool refused;
};

class TextFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTest::useApplicationFont();
        field.setBounds({10, 10}, {100, 24});
        // isdigit is undefined for negative values other than EOF, hence the cast.
        field.accepts = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        field.maxLength = 5;
        // Records every offer, including refused ones. The empty check has to come first because
        // stoi throws on an empty string, and five digits at most keep the number well within int.
        field.commit = [this](const std::string& value) {
            offered.push_back(value);
            return !value.empty() && std::stoi(value) <= 10000;
        };
    }

    void send(const std::vector<sf::Event>& events)
    {
        for (const sf::Event& event : events)
            field.handleEvent(event);
    }

    // Sends `c`'s events to the field showing "30", then compares.
    void check(const EditCase& c)
    {
        SCOPED_TRACE(c.name);
        // Closes an edit the previous case may have left open. While a field is being edited
        // setText() is held back, so without this the "30" would not arrive.
        field.handleEvent(key(sf::Keyboard::Escape));
        field.setText("30");
        send(c.events);
        EXPECT_EQ(c.text, field.text);
        EXPECT_EQ(c.accepted, field.accepted);
        EXPECT_EQ(c.focused, field.focused);
        EXPECT_EQ(c.refused, field.refused);
        // The caption is what gets drawn, so it has to follow the text after every kind of edit.
        EXPECT_EQ(c.text, std::string(field.caption.getString()));
    }

    UI::TextField field{"30", 6};
    std::vector<std::string> offered;
};

TEST_F(TextFieldTest, EditsCommitsAndCancels)
{
    // Each case starts from "30". Backspace and 5 give 35, which is accepted. Three zeros give
    // 30000, above the limit of 10000, so it stays on show and marked while the accepted text
    // remains "30". Typing 1, 2, 3, 4 stops at "30123", the fifth character.
    const EditCase cases[] = {
        {"typing needs a click first", {typed('5'), key(sf::Keyboard::Enter)}, "30", "30", false, false},
        {"typed digits append", {clickInside, typed('0'), typed('0')}, "3000", "30", true, false},
        {"Enter accepts", {clickInside, key(sf::Keyboard::BackSpace), typed('5'), key(sf::Keyboard::Enter)},
         "35", "35", false, false},
        {"characters the filter refuses are dropped", {clickInside, typed('x'), typed(' '), typed('7')}, "307", "30",
         true, false},
        {"no more than maxLength", {clickInside, typed('1'), typed('2'), typed('3'), typed('4')}, "30123", "30", true,
         false},
        {"a refused value keeps the field open and marked",
         {clickInside, typed('0'), typed('0'), typed('0'), key(sf::Keyboard::Enter)}, "30000", "30", true, true},
        {"an edit after a refusal clears the mark",
         {clickInside, typed('0'), typed('0'), typed('0'), key(sf::Keyboard::Enter), key(sf::Keyboard::BackSpace)},
         "3000", "30", true, false},
        {"Escape puts the accepted text back", {clickInside, typed('9'), key(sf::Keyboard::Escape)}, "30", "30", false,
         false},
        {"a click elsewhere puts it back", {clickInside, typed('9'), clickOutside}, "30", "30", false, false},
        {"the window losing focus puts it back", {clickInside, typed('9'), UiTest::simple(sf::Event::LostFocus)},
         "30", "30", false, false},
        {"Backspace on an empty text does nothing",
         {clickInside, key(sf::Keyboard::BackSpace), key(sf::Keyboard::BackSpace), key(sf::Keyboard::BackSpace)}, "",
         "30", true, false},
        {"control characters from the text events are not text", {clickInside, typed('\b'), typed('\r'), typed(27)},
         "30", "30", true, false},
    };
    for (const EditCase& c : cases)
        check(c);
}

TEST_F(TextFieldTest, ReplaceOnClickStartsANewTextWithTheFirstKey)
{
    field.replaceOnClick = true;
    // The click that opens the edit arms the replacement, and the first accepted character or a
    // Backspace uses it up. A refused character leaves it armed, so x and then 7 give "7". A
    // second click during the edit does not arm it again, so 7, click, 5 give "75".
    const EditCase cases[] = {
        {"the first digit replaces", {clickInside, typed('7'), typed('5')}, "75", "30", true, false},
        {"a refused character does not", {clickInside, typed('x'), typed('7')}, "7", "30", true, false},
        {"Backspace empties it", {clickInside, key(sf::Keyboard::BackSpace)}, "", "30", true, false},
        {"Enter alone keeps the text", {clickInside, key(sf::Keyboard::Enter)}, "30", "30", false, false},
        {"a second click while editing appends", {clickInside, typed('7'), clickInside, typed('5')}, "75", "30", true,
         false},
        {"after Escape, a click replaces again",
         {clickInside, typed('7'), key(sf::Keyboard::Escape), clickInside, typed('1')}, "1", "30", true, false},
    };
    for (const EditCase& c : cases)
        check(c);
}

TEST_F(TextFieldTest, TakesKeyEventsOnlyWhileFocused)
{
    // Unfocused, key and text events belong to the rest of the window (shortcuts, keypad).
    EXPECT_FALSE(field.handleEvent(key(sf::Keyboard::Num1)));
    EXPECT_FALSE(field.handleEvent(key(sf::Keyboard::Num1, sf::Event::KeyReleased)));
    EXPECT_FALSE(field.handleEvent(typed('1')));
    EXPECT_TRUE(field.handleEvent(clickInside));
    // While focused the field takes even keys it has no use for, such as F10, so typing cannot set
    // off shortcuts elsewhere.
    for (const sf::Event& event :
         {key(sf::Keyboard::Num1), typed('1'), key(sf::Keyboard::Num1, sf::Event::KeyReleased), key(sf::Keyboard::F10)})
        EXPECT_TRUE(field.handleEvent(event));
    // The click ends the edit but is not taken, so whatever lies under the pointer can still use
    // it.
    EXPECT_FALSE(field.handleEvent(clickOutside));
}

TEST_F(TextFieldTest, OutsideUpdatesWaitForTheEdit)
{
    field.setText("15");
    EXPECT_EQ("15", field.text);
    EXPECT_EQ("15", field.accepted);
    send({clickInside, typed('0')});
    // Arrives in the middle of an edit and must not disturb it: the text stays "150", and that is
    // what Enter offers.
    field.setText("200");
    EXPECT_EQ("150", field.text);
    send({key(sf::Keyboard::Enter)});
    // Exactly one offer also shows that setText() bypasses commit. The ASSERT guards the access to
    // offered[0] below.
    ASSERT_EQ(1u, offered.size());
    EXPECT_EQ("150", offered[0]);
    EXPECT_EQ("150", field.accepted);
}

// A text longer than the box stays inside it: while edited its end shows, with the caret;
// otherwise its start.
TEST_F(TextFieldTest, LongTextStaysInsideTheBoxShowingItsEndWhileEdited)
{
    UI::TextField wide{"", 6}; // made once the font is there, so that its text is drawn
    wide.setBounds({10, 10}, {100, 24});
    // Above the 40 characters typed below, so none of them is dropped.
    wide.maxLength = 60;
    const auto drawnOutside = [](const sf::Image& picture) {
        for (unsigned y = 0; y < picture.getSize().y; ++y)
            for (unsigned x = 111; x < picture.getSize().x; ++x) // the box spans 10 to 110
                if (picture.getPixel(x, y) != sf::Color::Black)
                    return true;
        return false;
    };
    // Looks for one pixel of exactly the given colour in a range of columns, with right left out.
    // Blended glyph edges do not match, so a fully coloured pixel is needed. Rows 12 to 31 stay
    // clear of the box's top and bottom edges.
    const auto shows = [](const sf::Image& picture, unsigned left, unsigned right, sf::Color colour) {
        for (unsigned y = 12; y < 32; ++y)
            for (unsigned x = left; x < right; ++x)
                if (picture.getPixel(x, y) == colour)
                    return true;
        return false;
    };
    wide.handleEvent(clickInside);
    for (int i = 0; i < 40; ++i)
        wide.handleEvent(typed('8'));
    ASSERT_EQ(wide.text, std::string(40, '8'));
    const sf::Image edited = UiTest::render(wide, 300, 40);
    EXPECT_FALSE(drawnOutside(edited));
    // The search stops before column 109 because the outline has the same colour during an edit
    // and would match without any caret.
    EXPECT_TRUE(shows(edited, 95, 109, wide.focusColor)) << "no caret at the box's right end";

    // The edit has to end first, or setText() would be held back and the 7s would never show.
    wide.handleEvent(key(sf::Keyboard::Escape));
    wide.setText(std::string(40, '7'));
    const sf::Image still = UiTest::render(wide, 300, 40);
    EXPECT_FALSE(drawnOutside(still));
    EXPECT_TRUE(shows(still, 14, 30, wide.textColor)) << "the start of the text is not shown";
    // The caption still holds all 40 characters, so long text is clipped when drawn and not
    // shortened.
    EXPECT_EQ(std::string(wide.caption.getString()), std::string(40, '7'));
}

TEST_F(TextFieldTest, OutlineShowsFocusAndRefusal)
{
    // Renders the field anew on each call and reads a pixel on the left edge of its box, so the
    // result shows the state at that moment.
    const auto outline = [this] { return UiTest::render(field, 120, 40).getPixel(10, 20); };
    EXPECT_EQ(field.borderColor, outline());
    send({clickInside});
    EXPECT_EQ(field.focusColor, outline());
    // Makes 30000, which commit refuses. The field remains focused, so the refusal colour has to
    // win over the focus colour.
    send({typed('0'), typed('0'), typed('0'), key(sf::Keyboard::Enter)});
    EXPECT_EQ(field.refusedColor, outline());
}
}  // namespace
