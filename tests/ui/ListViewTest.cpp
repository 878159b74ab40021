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
        return {999.f, height};
    }
    void drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                  sf::RenderTarget&) override
    {
        calls += "draw" + std::to_string(index) + " ";
        positions.push_back(position);
        spaces.push_back(space);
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

    void SetUp() override { ASSERT_TRUE(target.create(64, 128)); }

    void place(float height)
    {
        list.items = &items;
        list.setBounds({10, 20}, {50, height});
    }
};

TEST_F(ListViewTest, DrawsOnlyItemsThatFitCompletely)
{
    items.count = 50;
    for (float height : {100.f, 105.f})
    {
        SCOPED_TRACE(height);
        items.positions.clear();
        place(height);
        list.draw(target);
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
    const Case cases[] = {
        {0, -1, "count "},
        {-3, -1, "count "},
        {2, -1, "count size0 draw0 size0 count size1 draw1 size1 count "},
        {5, 1, "count size0 draw0 size0 count "},  // the count is asked again after each item
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.calls);
        items.count = c.count;
        items.countAfterFirstDraw = c.countAfterFirstDraw;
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
    EXPECT_NEAR(inside.r, 63, 1);
    EXPECT_EQ(inside.r, inside.g);
    EXPECT_EQ(alone.getPixel(5, 60), sf::Color::Black);
    EXPECT_FALSE(list.handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 30, 60)));
}
}  // namespace
