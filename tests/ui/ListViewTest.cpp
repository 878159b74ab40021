/*
 * Feeds a list view scripted events and off-screen draws, then compares its scroll position,
 * selection, calls and pixels with numbers worked out by hand. RecordingItems plays the item
 * source: the list asks it for count, sizes and drawing, and it logs those questions in one string
 * that the tests compare or parse. The base fixture owns list, source and render target, and
 * place() has to connect the first two before a draw can show any items. The scrolling fixture
 * starts from a filled, placed list, and its tests steer or read firstItem, the index of the top
 * row.
 */
#include "Support.h"

#include "ui/ListView.h"

#include <string>
#include <vector>

namespace
{
// An item source that writes down every question the list asks.
struct RecordingItems final : UI::ListView::IItemCallback
{
    std::int32_t count = 0;
    float height = 15.f;
    std::int32_t countAfterFirstDraw = -1;  // >= 0: the source shrinks while being drawn
    std::string calls;
    std::vector<sf::Vector2f> positions;
    std::vector<sf::Vector2f> spaces;

    std::int32_t getItemCount() override
    {
        calls += "count ";
        return count;
    }
    sf::Vector2f getItemSize(std::uint32_t index) override
    {
        calls += "size" + std::to_string(index) + " ";
        // The width of 999 is far beyond any list here. The expected space of 46 therefore has to
        // come from the list's own width, 50 less 2 on each side, and not from the item.
        return {999.f, height};
    }
    void drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                  sf::RenderTarget&) override
    {
        // The space after the index ends the number, so both the expected strings and
        // drawnIndexes() can tell item 1 from item 10.
        calls += "draw" + std::to_string(index) + " ";
        positions.push_back(position);
        spaces.push_back(space);
        // Runs after the call is logged, so the item being drawn still counts. Only the list's
        // next getItemCount() sees the smaller number.
        if (countAfterFirstDraw >= 0)
            count = countAfterFirstDraw;
    }
};

class ListViewTest : public ::testing::Test
{
protected:
    UI::ListView list;
    RecordingItems items;
    sf::RenderTexture target;

    // A fatal failure in SetUp makes gtest skip the test body, so no test draws into a target that
    // was not created.
    void SetUp() override { ASSERT_TRUE(target.create(64, 128)); }

    // Connects the source and sets the box at (10, 20) with width 50. Until this is called the
    // list has no source, a state the background test relies on.
    void place(float height)
    {
        list.items = &items;
        list.setBounds({10, 20}, {50, height});
    }
};

TEST_F(ListViewTest, DrawsOnlyItemsThatFitCompletely)
{
    items.count = 50;
    // Six rows take 90 pixels and a seventh would end at exactly 105. Both heights give six rows,
    // so a row whose bottom only touches the edge does not fit; at 106 the seventh appears.
    for (float height : {100.f, 105.f})
    {
        SCOPED_TRACE(height);
        items.positions.clear();
        place(height);
        list.draw(target);
        // Must be an ASSERT: the lines below index positions up to 5 and call back(), which would
        // be undefined on a shorter vector.
        ASSERT_EQ(items.positions.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(items.positions[i], sf::Vector2f(12, 20 + 15.f * static_cast<float>(i)));
        // Every item is offered the list's full height, whatever its offset.
        EXPECT_EQ(items.spaces.back(), sf::Vector2f(46, height));
    }
    place(106);
    items.positions.clear();
    list.draw(target);
    EXPECT_EQ(items.positions.size(), 7u);
}

TEST_F(ListViewTest, AsksInTheOrderItDraws)
{
    struct Case
    {
        std::int32_t count;
        std::int32_t countAfterFirstDraw;
        const char* calls;
    };
    // A count of zero or less ends the draw after one question. Otherwise each item costs a size,
    // a draw, a size again and a new count. In the last case drawing item 0 lowers the count from
    // 5 to 1, so the next answer ends the loop and item 1 is never asked about.
    const Case cases[] = {
        {0, -1, "count "},
        {-3, -1, "count "},
        {2, -1, "count size0 draw0 size0 count size1 draw1 size1 count "},
        {5, 1, "count size0 draw0 size0 count "},  // the count is asked again after each item
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.calls);
        // The count has to be set again for each case, because a shrinking source overwrites it
        // while being drawn.
        items.count = c.count;
        items.countAfterFirstDraw = c.countAfterFirstDraw;
        // Cleared before place(), so the expected strings also require that setting the bounds
        // asks the source nothing.
        items.calls.clear();
        place(100);
        list.draw(target);
        EXPECT_EQ(items.calls, c.calls);
    }
}

TEST_F(ListViewTest, BackgroundIsDrawnWithOrWithoutASource)
{
    list.setBounds({10, 20}, {50, 100});
    const sf::Image alone = UiTest::render(list, 64, 128);
    // (80, 80, 80) at alpha 200 over black.
    const sf::Color inside = alone.getPixel(30, 60);
    // 80 * 200 / 255 is 62.7; the tolerance of 1 takes up the rounding of the blend.
    EXPECT_NEAR(inside.r, 63, 1);
    EXPECT_EQ(inside.r, inside.g);
    EXPECT_EQ(alone.getPixel(5, 60), sf::Color::Black);
    // The press lies inside the box, but with no source there is no item to hit, so the list must
    // leave the event to others.
    EXPECT_FALSE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 30, 60)));
}
}  // namespace

namespace
{
// Builds a vertical wheel event at a window position. SFML counts a positive delta as up, so -1
// moves towards later items.
sf::Event wheel(float delta, int x, int y)
{
    sf::Event event;
    event.type = sf::Event::MouseWheelScrolled;
    event.mouseWheelScroll.wheel = sf::Mouse::VerticalWheel;
    event.mouseWheelScroll.delta = delta;
    event.mouseWheelScroll.x = x;
    event.mouseWheelScroll.y = y;
    return event;
}

// 50 items of 15 pixels in a list at (10, 20) of 50 x 100: 6 items fit, so 44 is the last top item.
class ScrollingListTest : public ListViewTest
{
protected:
    void SetUp() override
    {
        // The override hides the base SetUp, so it has to be called by hand; without it the target
        // that drawnIndexes() draws into would not exist.
        ListViewTest::SetUp();
        items.count = 50;
        place(100);
    }
    // Draws once and reads the item indexes back from the log. The offset of 4 skips the word
    // "draw", and stoul stops at the space, so "draw44 " gives 44. The log is cleared first so
    // that earlier draws are not counted.
    std::vector<std::uint32_t> drawnIndexes()
    {
        items.calls.clear();
        list.draw(target);
        std::vector<std::uint32_t> drawn;
        for (std::size_t at = items.calls.find("draw"); at != std::string::npos; at = items.calls.find("draw", at + 1))
            drawn.push_back(static_cast<std::uint32_t>(std::stoul(items.calls.substr(at + 4))));
        return drawn;
    }
};

TEST_F(ScrollingListTest, WheelAndPageKeysScrollWithinTheItems)
{
    struct Case
    {
        const char* what;
        sf::Event event;
        std::int32_t from;
        std::int32_t to;
        bool taken;
    };
    // A wheel step is three rows: 0 + 3 is 3, and 10 - 2 * 3 is 4. A page is the six visible rows
    // less one, so 12 goes to 7, and 42 + 5 is 47, held at 44. Events at either end are still
    // taken although nothing moves.
    const Case cases[] = {
        {"wheel down over the list", wheel(-1, 30, 60), 0, 3, true},
        {"wheel up over the list", wheel(2, 30, 60), 10, 4, true},
        {"wheel up at the top", wheel(1, 30, 60), 0, 0, true},
        {"wheel down at the bottom", wheel(-5, 30, 60), 44, 44, true},
        {"wheel outside the list", wheel(-1, 5, 60), 0, 0, false},
        {"page down keeps one row", UiTest::keyPressed(sf::Keyboard::PageDown), 0, 5, true},
        {"page up", UiTest::keyPressed(sf::Keyboard::PageUp), 12, 7, true},
        {"page down past the end", UiTest::keyPressed(sf::Keyboard::PageDown), 42, 44, true},
        {"other keys", UiTest::keyPressed(sf::Keyboard::Down), 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        list.firstItem = c.from;
        // Page keys need focus or hover. Setting the flag for each case keeps the result
        // independent of the events sent before it.
        list.focused = true;
        EXPECT_EQ(list.handleEvent(c.event), c.taken);
        EXPECT_EQ(list.firstItem, c.to);
    }
    // The last case ends at 0, so the first draw below starts at the top.
    ASSERT_EQ(list.firstItem, 0);
    const std::vector<std::uint32_t> first = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(drawnIndexes(), first);
    list.scrollTo(44);
    const std::vector<std::uint32_t> last = {44, 45, 46, 47, 48, 49};
    EXPECT_EQ(drawnIndexes(), last);
}

TEST_F(ScrollingListTest, PageKeysNeedTheKeyboardOrTheMouse)
{
    EXPECT_FALSE(list.handleEvent(UiTest::keyPressed(sf::Keyboard::PageDown))) << "neither focused nor hovered";
    EXPECT_EQ(list.firstItem, 0);
    list.handleEvent(UiTest::mouseMove(30, 60));
    EXPECT_TRUE(list.handleEvent(UiTest::keyPressed(sf::Keyboard::PageDown))) << "hovered";
    // Moving to x = 200 ends the hover, so the next page down can only succeed through the focus
    // given by the press.
    list.handleEvent(UiTest::mouseMove(200, 60));
    list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 30, 60));
    EXPECT_TRUE(list.handleEvent(UiTest::keyPressed(sf::Keyboard::PageDown))) << "clicked";
    list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 200, 60));
    EXPECT_FALSE(list.handleEvent(UiTest::keyPressed(sf::Keyboard::PageDown))) << "clicked elsewhere";
    // Two of the four page downs were taken, at five rows each.
    EXPECT_EQ(list.firstItem, 10);
}

TEST_F(ScrollingListTest, ClicksSelectTheItemUnderThePointer)
{
    std::vector<std::pair<std::int32_t, float>> clicks;
    list.onClick = [&](std::int32_t index, float x) { clicks.emplace_back(index, x); };
    list.scrollTo(10);
    // Rows start at y = 20, 15 pixels each; items start 2 pixels in from x = 10.
    EXPECT_TRUE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 15, 20)));
    // y = 50 is 30 pixels below the top, hence row 2, and with item 10 on top that is item 12.
    EXPECT_TRUE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 30, 50)));
    EXPECT_EQ(list.selected, 12);
    // Right button, the sliver under the last whole row, and outside: nothing.
    EXPECT_FALSE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Right, 30, 50)));
    // Six rows end at y = 110 and the box at 120: 115 is inside the list but on no whole row, and
    // 125 is outside altogether.
    EXPECT_FALSE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 30, 115)));
    EXPECT_FALSE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 30, 125)));
    // The reported x is counted from the item's left edge at 12, so presses at 15 and 30 arrive as
    // 3 and 18.
    const std::vector<std::pair<std::int32_t, float>> expected = {{10, 3.f}, {12, 18.f}};
    EXPECT_EQ(clicks, expected);
    EXPECT_EQ(list.selected, 12);

    // A short list: a click below its last item selects nothing.
    items.count = 2;
    list.scrollTo(0);
    // y = 60 falls in row 2, and the two items fill only rows 0 and 1.
    EXPECT_FALSE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 30, 60)));
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ScrollingListTest, ScrollBarPagesOnItsTrackAndFollowsADrag)
{
    const int barX = 10 + 50 - 5;
    // The thumb is 6/50 of 100 pixels, at least 12: at the top it covers y 20 to 32.
    EXPECT_TRUE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, barX, 100)));
    EXPECT_EQ(list.firstItem, 5) << "a press below the thumb pages down";
    list.firstItem = 0;
    int clicks = 0;
    list.onClick = [&](std::int32_t, float) { ++clicks; };
    // The press lands on the thumb and starts the drag that the moves below depend on, so a
    // failure here has to stop the test.
    ASSERT_TRUE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, barX, 25)));
    // The travel is 100 - 12 = 88 pixels for 44 scroll steps, so two pixels move one item and 44
    // pixels move 22.
    list.handleEvent(UiTest::mouseMove(barX, 25 + 44));  // half of the 88-pixel travel
    EXPECT_EQ(list.firstItem, 22);
    list.handleEvent(UiTest::mouseMove(barX + 100, 500));  // far below, beside: still dragging, held at the end
    EXPECT_EQ(list.firstItem, 44);
    list.handleEvent(UiTest::mouseMove(barX, -300));
    EXPECT_EQ(list.firstItem, 0);
    EXPECT_TRUE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonReleased, sf::Mouse::Left, barX, 0)));
    list.handleEvent(UiTest::mouseMove(barX, 100));
    EXPECT_EQ(list.firstItem, 0) << "moves after the release do not drag";
    EXPECT_EQ(clicks, 0) << "scroll-bar presses are not item clicks";

    // When every item fits there is no bar: its strip is part of the items.
    items.count = 3;
    list.scrollTo(0);
    // The press at y = 25 falls in row 0, so it now reaches onClick and the counter goes from 0 to
    // 1.
    EXPECT_TRUE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, barX, 25)));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollingListTest, ScrollBarIsDrawnOnlyWhenItemsDoNotFit)
{
    const sf::Image scrolled = UiTest::render(list, 64, 128);
    EXPECT_GT(scrolled.getPixel(56, 24).r, 150) << "the thumb at the top";
    // The limit of 60 sets the track apart from the list's plain background, which is about 63
    // here.
    EXPECT_LT(scrolled.getPixel(56, 100).r, 60) << "the track below it";
    items.count = 3;
    const sf::Image fitting = UiTest::render(list, 64, 128);
    EXPECT_NEAR(fitting.getPixel(56, 100).r, 63, 1) << "the list's own background";
}

TEST_F(ScrollingListTest, EnsureVisibleScrollsTheLeast)
{
    struct Case
    {
        std::int32_t from, index, to;
    };
    // From a top item t the rows t to t + 5 are visible. Item 6 seen from 0 needs a top of 6 - 5 =
    // 1, and 49 needs 44. An item above the view becomes the top row, and 25 seen from 20 is
    // already the last visible row, so nothing moves.
    const Case cases[] = {{0, 3, 0}, {0, 6, 1}, {20, 10, 10}, {20, 49, 44}, {20, 25, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        list.firstItem = c.from;
        list.ensureVisible(c.index);
        EXPECT_EQ(list.firstItem, c.to);
    }
}
}  // namespace
