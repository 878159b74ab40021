/*
 * Checks where the row and column layouts put their items and what minimum size they report. One
 * table of cases serves both boxes: runCase builds a probe per item, adds it to the layout, calls
 * arrange and compares the bounds the probe recorded. A row takes its cases as written; a column
 * gets the shared ones with x and y exchanged in the input and in the expected bounds, which holds
 * both boxes to the same numbers. Cases where the boxes differ are marked for one of them. The
 * measuring tests at the end check minimumSize after addItem and after arrange.
 */
#include "Support.h"

#include "ui/HorizontalBoxLayout.h"
#include "ui/VerticalBoxLayout.h"

#include <optional>
#include <vector>

using UiTest::Probe;

namespace
{
// One laid-out item, written for a horizontal box; transposed for the vertical one.
struct Item
{
    // Margins come out of a preferred size: 60 with 5 on both sides gives a width of 50 placed 5
    // further in, and the next item follows at 10 + 60 = 70. A maximum of 0 sets no limit: max(10,
    // 0) still lets an item fill a height of 50.
    sf::Vector2f preferred, minimum, maximum, across, along;  // along = left/right, across = top/bottom
    // Free space is shared by weight: stretches 1 and 3 in a width of 400 get 100 and 300, and a
    // hidden 5 beside them is not counted.
    int stretchX = 0, stretchY = 0;
    bool visible = true;

    // The setters return the item itself so that a case can chain them on a temporary, which is
    // copied into the case's vector before it is destroyed.
    Item& pref(float x, float y) { preferred = {x, y}; return *this; }
    Item& min(float x, float y) { minimum = {x, y}; return *this; }
    Item& max(float x, float y) { maximum = {x, y}; return *this; }
    Item& marginsLR(float l, float r) { along = {l, r}; return *this; }
    Item& marginsTB(float t, float b) { across = {t, b}; return *this; }
    Item& stretch(int x, int y) { stretchX = x; stretchY = y; return *this; }
    Item& hidden() { visible = false; return *this; }
};

struct Bounds
{
    sf::Vector2f position, size;
};

// Says which box a case is valid for. Both also means that the column runs it transposed, while
// VerticalOnly cases are already written in column terms.
enum class Boxes { Both, HorizontalOnly, VerticalOnly };

// The expected list runs parallel to items, with one entry per item in the same order, hidden ones
// included.
struct LayoutCase
{
    const char* name;
    Boxes boxes;
    sf::Vector2f area;
    std::vector<Item> items;
    std::vector<std::optional<Bounds>> expected;  // nullopt: never placed
};

// The two coordinates differ, so a layout that mixed up the axes of its origin would give wrong
// positions.
const sf::Vector2f origin(10.f, 20.f);

sf::Vector2f swap(sf::Vector2f v)
{
    return {v.y, v.x};
}

// The vertical box is the horizontal one with the axes exchanged, except where a case says otherwise.
std::shared_ptr<Probe> makeProbe(const Item& item, bool transpose)
{
    auto probe = std::make_shared<Probe>();
    auto t = [transpose](sf::Vector2f v) { return transpose ? swap(v) : v; };
    probe->preferredSize = t(item.preferred);
    probe->minimumSize = t(item.minimum);
    probe->maximumSize = t(item.maximum);
    // Exchanging the axes turns top/bottom margins into left/right ones, so whole pairs change
    // place while the order inside a pair stays: top becomes left, bottom becomes right.
    probe->horizontalMargins = transpose ? item.across : item.along;
    probe->verticalMargins = transpose ? item.along : item.across;
    probe->horizontalStretch = transpose ? item.stretchY : item.stretchX;
    probe->verticalStretch = transpose ? item.stretchX : item.stretchY;
    probe->visible = item.visible;
    return probe;
}

void runCase(const LayoutCase& c, UI::Layout& layout, bool transpose)
{
    SCOPED_TRACE(c.name);
    // Keeps a pointer to each probe, so that what it recorded can be read after the layout has
    // run.
    std::vector<std::shared_ptr<Probe>> probes;
    for (const Item& item : c.items)
    {
        probes.push_back(makeProbe(item, transpose));
        layout.addItem(probes.back());
    }
    layout.arrange(origin, transpose ? swap(c.area) : c.area);
    // The loop below indexes both lists with the same i, so a case with a missing entry has to
    // stop here.
    ASSERT_EQ(probes.size(), c.expected.size());
    for (std::size_t i = 0; i < probes.size(); ++i)
    {
        SCOPED_TRACE("item " + std::to_string(i));
        if (!c.expected[i])
        {
            // A hidden item must not be given bounds at all, not even empty ones.
            EXPECT_EQ(probes[i]->boundsCalls, 0);
            continue;
        }
        sf::Vector2f position = c.expected[i]->position;
        sf::Vector2f size = c.expected[i]->size;
        // For example (110, 20) lies (100, 0) from the origin, which swaps to (0, 100) and ends at
        // (10, 120) in the column.
        if (transpose)
        {
            // Positions are written relative to the origin, which does not swap.
            position = swap(position - origin) + origin;
            size = swap(size);
        }
        // Exactly one call: an item placed twice would fail even if its last bounds were right.
        EXPECT_EQ(probes[i]->boundsCalls, 1);
        EXPECT_EQ(probes[i]->position, position);
        EXPECT_EQ(probes[i]->size, size);
    }
}

// Item positions use origin (10, 20); a trailing all-zero item shows where the next one would start.
const std::vector<LayoutCase> layoutCases = {
    {"all-zero item fills the cross axis with zero width",
     Boxes::Both, {100, 50}, {Item(), Item()},
     {Bounds{{10, 20}, {0, 50}}, Bounds{{10, 20}, {0, 50}}}},
    {"cross minimum is kept even above the offered height",
     Boxes::Both, {100, 10}, {Item().min(0, 25), Item()},
     {Bounds{{10, 20}, {0, 25}}, Bounds{{10, 20}, {0, 10}}}},
    {"stretches share the free width, a hidden stretch counts for nothing",
     Boxes::Both, {400, 50}, {Item().stretch(1, 0), Item().stretch(3, 0), Item().stretch(5, 0).hidden(), Item()},
     {Bounds{{10, 20}, {100, 50}}, Bounds{{110, 20}, {300, 50}}, std::nullopt, Bounds{{410, 20}, {0, 50}}}},
    {"too narrow: a stretching item goes below its minimum unless it fills across",
     Boxes::Both, {50, 40}, {Item().min(100, 30).stretch(1, 0), Item().min(100, 0).stretch(1, 0), Item()},
     {Bounds{{10, 20}, {-25, 30}}, Bounds{{-15, 20}, {100, 40}}, Bounds{{-40, 20}, {0, 40}}}},
    {"item held at its minimum inside margins advances by width and margins",
     Boxes::Both, {200, 30}, {Item().pref(40, 0).min(40, 0).marginsLR(5, 5), Item()},
     {Bounds{{15, 20}, {40, 30}}, Bounds{{60, 20}, {0, 30}}}},
    {"item above its minimum inside margins advances by its width",
     Boxes::Both, {200, 30}, {Item().pref(60, 0).min(40, 0).marginsLR(5, 5), Item()},
     {Bounds{{15, 20}, {50, 30}}, Bounds{{70, 20}, {0, 30}}}},
    {"row: minimum equal to the inner width advances by the width only",
     Boxes::HorizontalOnly, {200, 30}, {Item().pref(30, 0).min(20, 0).marginsLR(5, 5), Item()},
     {Bounds{{15, 20}, {20, 30}}, Bounds{{40, 20}, {0, 30}}}},
    {"column: minimum equal to the inner height also advances by the margins",
     Boxes::VerticalOnly, {30, 200}, {Item().pref(0, 30).min(0, 20).marginsTB(5, 5), Item()},
     {Bounds{{10, 25}, {30, 20}}, Bounds{{10, 60}, {30, 0}}}},
    {"cross maximum limits an item that fills across",
     Boxes::Both, {100, 50}, {Item().max(0, 15).stretch(0, 1)},
     {Bounds{{10, 20}, {0, 15}}}},
    {"row never reads the maximum width",
     Boxes::HorizontalOnly, {100, 50}, {Item().pref(50, 0).max(10, 0), Item()},
     {Bounds{{10, 20}, {50, 50}}, Bounds{{60, 20}, {0, 50}}}},
    {"column limits its stacking size to the maximum height",
     Boxes::VerticalOnly, {50, 100}, {Item().pref(0, 50).max(0, 10), Item()},
     {Bounds{{10, 20}, {50, 10}}, Bounds{{10, 30}, {50, 0}}}},
    {"column: a stretching item is not held to its maximum height",
     Boxes::VerticalOnly, {100, 200}, {Item().max(0, 10).stretch(0, 1)},
     {Bounds{{10, 20}, {100, 200}}}},
    {"preferred size is used only when it fits on both axes",
     Boxes::Both, {400, 100}, {Item().pref(500, 20), Item().pref(300, 20)},
     {Bounds{{10, 20}, {400, 100}}, Bounds{{410, 20}, {300, 20}}}},
    {"negative bottom margin: placed below the top margin, size not reduced",
     Boxes::Both, {200, 100}, {Item().min(60, 30).marginsTB(2, -2), Item()},
     {Bounds{{10, 22}, {60, 30}}, Bounds{{70, 20}, {0, 100}}}},
    {"stacking minimum is limited by the offered width, but a filling item keeps it",
     Boxes::Both, {50, 30}, {Item().min(80, 0), Item()},
     {Bounds{{10, 20}, {80, 30}}, Bounds{{60, 20}, {0, 30}}}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. It makes reports show the case's description.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes the box to leave out, so cases marked Both pass either filter. Table order is kept.
std::vector<LayoutCase> casesFor(Boxes excluded)
{
    std::vector<LayoutCase> out;
    for (const LayoutCase& c : layoutCases)
        if (c.boxes != excluded)
            out.push_back(c);
    return out;
}

// GoogleTest allows no spaces in test names, so the descriptions can't be used here. The index
// counts within the filtered list: case6 is the row's own minimum case in one suite and the
// column's in the other, so go by the printed description.
std::string caseName(const ::testing::TestParamInfo<LayoutCase>& param)
{
    return "case" + std::to_string(param.index);
}

class RowArrange : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(RowArrange, PlacesItems)
{
    // A new layout for each case, since items added by one would take part in the next.
    UI::HorizontalBoxLayout layout;
    runCase(GetParam(), layout, false);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowArrange, ::testing::ValuesIn(casesFor(Boxes::VerticalOnly)), caseName);

class ColumnArrange : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(ColumnArrange, PlacesItems)
{
    UI::VerticalBoxLayout layout;
    // Column-only cases are written as they are; the others are the row case transposed.
    runCase(GetParam(), layout, GetParam().boxes == Boxes::Both);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnArrange, ::testing::ValuesIn(casesFor(Boxes::HorizontalOnly)), caseName);

TEST(LayoutMeasure, SubtractsMarginsAlongTheStackAndAddsThemAcross)
{
    auto first = std::make_shared<Probe>();
    first->minimumSize = {40, 10};
    first->horizontalMargins = {5, 3};
    first->verticalMargins = {2, 4};
    auto second = std::make_shared<Probe>();
    second->minimumSize = {10, 30};
    second->horizontalMargins = {-2, 0};
    second->verticalMargins = {0, -1};

    UI::HorizontalBoxLayout row;
    row.addItem(first);
    row.addItem(second);
    // Along the row, margins reduce the minimum: 40 - 5 - 3 = 32, and 10 + 2 = 12 because a
    // negative margin adds. Across, they increase it and the larger item counts: 10 + 2 + 4 = 16
    // against 30 - 1 = 29.
    EXPECT_EQ(row.minimumSize, sf::Vector2f(32 + 12, 29));

    UI::VerticalBoxLayout column;
    column.addItem(first);
    column.addItem(second);
    // The same items stacked: the width is the larger of 40 + 5 + 3 = 48 and 10 - 2 = 8, the
    // height is (10 - 2 - 4) + (30 + 1) = 35.
    EXPECT_EQ(column.minimumSize, sf::Vector2f(48, 4 + 31));

    EXPECT_EQ(row.orientation(), 2);
    EXPECT_EQ(column.orientation(), 1);
}

TEST(LayoutMeasure, AddingMeasuresHiddenItemsButArrangingForgetsThem)
{
    auto hidden = std::make_shared<Probe>();
    hidden->minimumSize = {40, 30};
    hidden->visible = false;

    UI::HorizontalBoxLayout layout;
    layout.addItem(hidden);
    EXPECT_TRUE(hidden->managed);
    // addItem measures without regard to visible, so the hidden item counts in full here.
    EXPECT_EQ(layout.minimumSize, sf::Vector2f(40, 30));
    ASSERT_EQ(layout.items.size(), 1u);

    layout.arrange({0, 0}, {100, 100});
    // arrange measures again and skips hidden items, so the minimum changes although none was
    // added or removed.
    EXPECT_EQ(layout.minimumSize, sf::Vector2f(0, 0));
    EXPECT_EQ(hidden->boundsCalls, 0);
}
}  // namespace
