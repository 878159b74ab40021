/*
 * Checks plain, hold and toggle buttons: the sizes they ask for, their answers to events, when
 * their callback runs and the pixels they draw. The event tests place a button at fixed bounds,
 * feed it mouse and focus events through handleEvent, then compare its public state, the returned
 * bool or a counter that the callback raises. Table rows start from a fresh button, so nothing
 * carries over between them; tests without a table send successive events to one button and depend
 * on their order. The drawing tests render into an image and read its pixels.
 */
#include "Support.h"

#include "ui/Button.h"
#include "ui/HoldButton.h"
#include "ui/ToggleButton.h"

#include <algorithm>
#include <vector>

using UiTest::mouseButton;

namespace
{
constexpr auto Press = sf::Event::MouseButtonPressed;
constexpr auto Release = sf::Event::MouseButtonReleased;
constexpr auto Left = sf::Mouse::Left;
constexpr auto Right = sf::Mouse::Right;

// Every button here lies at (10, 10) with size 100 x 40: strictly inside is 10 < x < 110, 10 < y < 50.
template <typename B>
std::shared_ptr<B> placed(int& clicks)
{
    auto button = std::make_shared<B>("Caption");
    button->setBounds({10, 10}, {100, 40});
    // The counter is held by reference, so the caller's int must outlive the button; the tests
    // declare it before the button, which is then destroyed first.
    button->setCallback([&clicks] { ++clicks; });
    return button;
}

class ButtonTest : public ::testing::Test
{
protected:
    // Runs ahead of the test body and so of any button constructor: the minimum size is expected
    // to be right straight after construction, and measuring a caption needs the font by then.
    void SetUp() override { UiTest::useApplicationFont(); }
};

TEST_F(ButtonTest, MinimumSizeFitsTheCaption)
{
    UI::Button button("Load program");
    const sf::FloatRect bounds = button.caption.getLocalBounds();
    ASSERT_GT(bounds.width, 0.f);
    // The comparison is exact, so rounding matters: 1.72 is a double, the height is summed in
    // double and narrowed to float once. A caption 10 high would give 17.2 + 10 = 27.2.
    EXPECT_EQ(button.minimumSize, sf::Vector2f(bounds.width + 10, static_cast<float>(bounds.height * 1.72 + 10)));
    EXPECT_EQ(button.caption.getCharacterSize(), 12u);
    EXPECT_EQ(button.caption.getString(), "Load program");
}

TEST_F(ButtonTest, IconGrowsTheMinimumAndARaisedMaximum)
{
    auto icon = std::make_shared<sf::Texture>();
    ASSERT_TRUE(icon->create(64, 48));
    UI::Button button("Go");
    // Smaller than the icon on both axes, so setIcon has to raise the width and the height.
    button.maximumSize = {30, 30};
    const float captionHeight = button.caption.getLocalBounds().height;

    button.setIcon(icon);
    EXPECT_TRUE(button.hasIcon);
    EXPECT_EQ(button.icon, icon);
    // The width is the icon's 64 plus 10, with no share for the caption. The height adds the
    // icon's 48 to the scaled caption height, in place of the 10 used without an icon.
    EXPECT_EQ(button.minimumSize, sf::Vector2f(74, static_cast<float>(captionHeight * 1.72 + 48)));
    EXPECT_EQ(button.maximumSize, button.minimumSize);

    // An unset maximum stays unset.
    UI::Button free("Go");
    free.setIcon(icon);
    EXPECT_EQ(free.maximumSize, sf::Vector2f(0, 0));
}

// One event sent to a button whose state was set by hand. The answer is what handleEvent returns,
// which is separate from a change of state: losing focus resets state to 0 yet returns false, and
// a right release returns true with state left at 1.
struct EventCase
{
    const char* name;
    sf::Event event;
    int stateBefore;
    bool answer;
    int stateAfter;
    int clicks;
};

TEST_F(ButtonTest, AnswersEventsByPositionAndMouseButton)
{
    // The bounds are exclusive at both ends: x = 10 and x = 110 miss, while (109, 49) still hits.
    const EventCase cases[] = {
        {"left press inside", mouseButton(Press, Left, 50, 30), 0, true, 1, 0},
        {"left press on the edge is outside", mouseButton(Press, Left, 10, 30), 0, false, 0, 0},
        {"left press outside", mouseButton(Press, Left, 200, 30), 0, false, 0, 0},
        {"right press inside is handled but does not press", mouseButton(Press, Right, 50, 30), 0, true, 0, 0},
        {"left release inside without a press on it only lets go", mouseButton(Release, Left, 109, 49), 1, true, 0, 0},
        {"left release outside only lets go", mouseButton(Release, Left, 110, 30), 1, true, 0, 0},
        {"right release anywhere is handled", mouseButton(Release, Right, 500, 500), 1, true, 1, 0},
        {"focus loss lets go", UiTest::simple(sf::Event::LostFocus), 1, false, 0, 0},
        {"other events are not handled", UiTest::simple(sf::Event::KeyPressed), 1, false, 1, 0},
    };
    for (const EventCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        auto button = placed<UI::Button>(clicks);
        // Writing state directly skips the press, so a release that finds state at 1 must still
        // not click: state alone does not prove that the press was on the button.
        button->state = c.stateBefore;
        EXPECT_EQ(button->handleEvent(c.event), c.answer);
        EXPECT_EQ(button->state, c.stateAfter);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// A whole event sequence and the total number of callbacks it must produce.
struct ClickCase
{
    const char* name;
    std::vector<sf::Event> events;
    int clicks;
};

// A control acts only when the left press and its release are both on it: a drag from a
// keypad key onto a slot's Save must not save.
TEST_F(ButtonTest, ClicksOnlyWhenPressAndReleaseAreBothInside)
{
    const sf::Event pressIn = mouseButton(Press, Left, 50, 30);
    const sf::Event releaseIn = mouseButton(Release, Left, 50, 30);
    const sf::Event pressOut = mouseButton(Press, Left, 300, 30);
    const sf::Event releaseOut = mouseButton(Release, Left, 300, 30);
    const ClickCase cases[] = {
        {"press and release inside", {pressIn, releaseIn}, 1},
        {"press elsewhere, release inside", {pressOut, releaseIn}, 0},
        {"press inside, release elsewhere", {pressIn, releaseOut}, 0},
        {"dragged out and back in", {pressIn, UiTest::mouseMove(300, 30), UiTest::mouseMove(50, 30), releaseIn}, 1},
        {"right press, left release inside", {mouseButton(Press, Right, 50, 30), releaseIn}, 0},
        {"focus lost between press and release", {pressIn, UiTest::simple(sf::Event::LostFocus), releaseIn}, 0},
        {"a click after a release elsewhere", {pressIn, releaseOut, pressIn, releaseIn}, 1},
        {"a second release after a click", {pressIn, releaseIn, releaseIn}, 1},
    };
    for (const ClickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        auto button = placed<UI::Button>(clicks);
        for (const sf::Event& event : c.events)
            button->handleEvent(event);
        EXPECT_EQ(clicks, c.clicks);
        // However a sequence ends, the button must be let go, or it would go on being drawn in its
        // pressed colour.
        EXPECT_EQ(button->state, 0);
    }
}

// A held key dragged off is let go for good: coming back does not hold it, nor does the
// release click it (in "Change keys" a click chooses the key).
TEST_F(ButtonTest, HoldButtonDraggedOffLetsGoAndDoesNotClick)
{
    // Key and counter serve both halves of the test, so the final check is a total: neither half
    // may have clicked.
    int clicks = 0;
    auto key = placed<UI::HoldButton>(clicks);
    key->handleEvent(mouseButton(Press, Left, 50, 30));
    EXPECT_TRUE(key->held());
    key->handleEvent(UiTest::mouseMove(300, 30));
    EXPECT_FALSE(key->held());
    // The mouse button is still down here, but a move alone must not start holding again.
    key->handleEvent(UiTest::mouseMove(50, 30));
    EXPECT_FALSE(key->held());
    key->handleEvent(mouseButton(Release, Left, 50, 30));
    EXPECT_EQ(clicks, 0);

    // Pressed elsewhere and released on it: neither held nor clicked.
    key->handleEvent(mouseButton(Press, Left, 300, 30));
    // This move over the key with the mouse button down resembles a drag back in, so holding has
    // to start from a press inside and not from the pointer's position.
    key->handleEvent(UiTest::mouseMove(50, 30));
    EXPECT_FALSE(key->held());
    key->handleEvent(mouseButton(Release, Left, 50, 30));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, HoverFollowsTheLastMove)
{
    int clicks = 0;
    auto button = placed<UI::Button>(clicks);
    // (11, 11) is the first whole pixel inside and x = 110 the first past the right edge. For
    // moves the returned value matches hovered.
    EXPECT_TRUE(button->handleEvent(UiTest::mouseMove(11, 11)));
    EXPECT_TRUE(button->hovered);
    EXPECT_FALSE(button->handleEvent(UiTest::mouseMove(110, 11)));
    EXPECT_FALSE(button->hovered);
}

// A sequence sent to a toggle button, where state 1 means on and outlasts the click.
// allowToggleOff decides what clicking an on button does: with 1 it goes off without a callback,
// with 0 it stays on and calls back again.
struct ToggleCase
{
    const char* name;
    int allowToggleOff;
    int stateBefore;
    std::vector<sf::Event> events;
    int stateAfter;
    int clicks;
};

TEST_F(ButtonTest, ToggleButtonSwitchesOnClicksAndCancelsOutside)
{
    const sf::Event pressIn = mouseButton(Press, Left, 50, 30);
    const sf::Event releaseIn = mouseButton(Release, Left, 50, 30);
    const sf::Event releaseOut = mouseButton(Release, Left, 300, 30);
    // With toggling off allowed, a release outside ends at 0 from either start: from 0 the
    // switching on is taken back, from 1 the switching off stands. With allowToggleOff 0, a button
    // that was on ends at 1. None of these three calls back.
    const ToggleCase cases[] = {
        {"click switches on and calls back", 1, 0, {pressIn, releaseIn}, 1, 1},
        {"second click switches off without calling back", 1, 0, {pressIn, releaseIn, pressIn, releaseIn}, 0, 1},
        {"release outside cancels switching on", 1, 0, {pressIn, releaseOut}, 0, 0},
        {"release outside does not undo switching off", 1, 1, {pressIn, releaseOut}, 0, 0},
        {"without toggling off a click keeps it on and calls back", 0, 1, {pressIn, releaseIn}, 1, 1},
        {"without toggling off a release outside keeps it on", 0, 1, {pressIn, releaseOut}, 1, 0},
        {"right clicks change nothing", 1, 0,
         {mouseButton(Press, Right, 50, 30), mouseButton(Release, Right, 50, 30)}, 0, 0},
        {"focus loss keeps it on", 1, 1, {UiTest::simple(sf::Event::LostFocus)}, 1, 0},
        {"press outside is ignored", 1, 0, {mouseButton(Press, Left, 5, 30)}, 0, 0},
        {"an on button released on after a press elsewhere does not call back", 0, 1,
         {mouseButton(Press, Left, 300, 30), releaseIn}, 1, 0},
        {"an off button released on after a press elsewhere stays off", 1, 0,
         {mouseButton(Press, Left, 300, 30), releaseIn}, 0, 0},
    };
    for (const ToggleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        auto toggle = placed<UI::ToggleButton>(clicks);
        toggle->allowToggleOff = c.allowToggleOff;
        toggle->state = c.stateBefore;
        for (const sf::Event& event : c.events)
            toggle->handleEvent(event);
        EXPECT_EQ(toggle->state, c.stateAfter);
        EXPECT_EQ(clicks, c.clicks);
        // Holds for all rows, whether the sequence ended in a click, was cancelled or was ignored.
        EXPECT_FALSE(toggle->armed);
    }
}

TEST_F(ButtonTest, ToggleButtonAnswers)
{
    int clicks = 0;
    auto toggle = placed<UI::ToggleButton>(clicks);
    // One toggle receives all these events in turn. The right release counts as handled although
    // (500, 500) is far outside; the left press at (5, 5) does not.
    EXPECT_FALSE(toggle->handleEvent(mouseButton(Press, Left, 5, 5)));
    EXPECT_TRUE(toggle->handleEvent(mouseButton(Press, Right, 50, 30)));
    EXPECT_TRUE(toggle->handleEvent(mouseButton(Release, Right, 500, 500)));
    EXPECT_TRUE(toggle->handleEvent(UiTest::mouseMove(50, 30)));
    EXPECT_TRUE(toggle->hovered);
    EXPECT_FALSE(toggle->handleEvent(UiTest::simple(sf::Event::LostFocus)));
}

// The extent of the caption's white pixels within an image.
sf::IntRect lit(const sf::Image& image)
{
    // Start values beyond any pixel of the test images, so the first bright pixel replaces all
    // four. With none found the width comes out as -1 - 1048576 + 1 = -1048576, which a check for
    // a width above 0 catches.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    for (unsigned y = 0; y < image.getSize().y; ++y)
        for (unsigned x = 0; x < image.getSize().x; ++x)
        {
            const sf::Color c = image.getPixel(x, y);
            // All three channels must exceed 200, so a backdrop of (0, 0, 200) is not counted as
            // caption.
            if (c.r > 200 && c.g > 200 && c.b > 200)
            {
                left = std::min(left, int(x));
                top = std::min(top, int(y));
                right = std::max(right, int(x));
                bottom = std::max(bottom, int(y));
            }
        }
    // right and bottom are the last lit pixels themselves, hence the + 1: columns 5 to 8 give a
    // width of 4.
    return {left, top, right - left + 1, bottom - top + 1};
}

TEST_F(ButtonTest, PressedContentMovesOnePixelOverThePressedColour)
{
    UI::Button button("Stop");
    button.pressedColor = sf::Color(0, 0, 200);
    button.setBounds({10, 10}, {100, 40});

    const sf::Image up = UiTest::render(button, 128, 64);
    // Alpha 0 normal colour, neither hovered nor pressed: only the caption is drawn.
    EXPECT_EQ(up.getPixel(12, 12), sf::Color::Black);

    // Set by hand after the first render, so the press is all that separates the two images.
    button.state = 1;
    const sf::Image down = UiTest::render(button, 128, 64);
    EXPECT_EQ(down.getPixel(12, 12), sf::Color(0, 0, 200));
    // The bounds reach to x = 110 and y = 50; the last covered pixel here and the bare one below
    // fix the backdrop's far corner.
    EXPECT_EQ(down.getPixel(107, 47), sf::Color(0, 0, 200));
    EXPECT_EQ(down.getPixel(108, 48), sf::Color::Black);  // the backdrop is 2 pixels smaller

    const sf::IntRect before = lit(up);
    const sf::IntRect after = lit(down);
    // Stops here if no caption pixel was bright enough, since left and top would then be start
    // values and not positions.
    ASSERT_GT(before.width, 0);
    EXPECT_EQ(after.left, before.left + 1);
    EXPECT_EQ(after.top, before.top + 1);
}

TEST_F(ButtonTest, HoverColourBeatsNormalColourButNotPressed)
{
    UI::Button button("");
    button.normalColor = sf::Color(1, 2, 3);
    button.hoverColor = sf::Color(4, 5, 6);
    button.pressedColor = sf::Color(7, 8, 9);
    button.setBounds({0, 0}, {10, 10});
    EXPECT_EQ(UiTest::render(button, 10, 10).getPixel(4, 4), sf::Color(1, 2, 3));
    // hovered stays true for the rest of the test, so the last render has both flags set and shows
    // that pressed wins.
    button.hovered = true;
    EXPECT_EQ(UiTest::render(button, 10, 10).getPixel(4, 4), sf::Color(4, 5, 6));
    button.state = 1;
    EXPECT_EQ(UiTest::render(button, 10, 10).getPixel(4, 4), sf::Color(7, 8, 9));
}
}  // namespace
