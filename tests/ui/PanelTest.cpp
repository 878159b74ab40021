/*
 * Checks how a panel measures, places, draws and passes events to its children, mostly with probes
 * that just record what is done to them. Minimum sizes travel up when a child is added, while
 * positions travel down when a Resized event arrives. Setting a panel's bounds moves only its own
 * box, so the tests that check where a child ends up send a Resized first. Layouts are handed over
 * by address and declared before their panel, so they outlive it.
 */
#include "Support.h"

#include "ui/HorizontalBoxLayout.h"
#include "ui/Panel.h"
#include "ui/VerticalBoxLayout.h"

using UiTest::Probe;

namespace
{
// The minimum and margins are filled in before the probe is returned, because a panel measures its
// children as they are added.
std::shared_ptr<Probe> probeWithMinimum(sf::Vector2f minimum, sf::Vector2f verticalMargins = {})
{
    auto probe = std::make_shared<Probe>();
    probe->minimumSize = minimum;
    probe->verticalMargins = verticalMargins;
    return probe;
}

TEST(Panel, StartsEmptyAndGrey)
{
    UI::HorizontalBoxLayout layout;
    UI::Panel panel(&layout);
    EXPECT_EQ(panel.layout, &layout);
    EXPECT_TRUE(panel.children.empty());
    EXPECT_EQ(panel.background.getFillColor(), sf::Color(100, 100, 100, 255));
    EXPECT_EQ(panel.background.getSize(), sf::Vector2f(0, 0));
    // A panel that is not managed acts as the root and takes the window size from Resized. Being
    // added to a parent or given bounds sets the flag.
    EXPECT_FALSE(panel.managed);
}

TEST(Panel, MinimumGrowsOnlyOnAxesAlreadySet)
{
    struct Case
    {
        sf::Vector2f start;
        sf::Vector2f expected;
    };
    // Children measure (40 + 30, 2 + 25 + 3) in a row.
    const Case cases[] = {
        {{0, 0}, {0, 0}},    // not set stays not set
        {{0, 1}, {0, 30}},   // the tab bar's trick: the height follows the tallest child
        {{5, 50}, {70, 50}}, // a larger minimum is kept
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start.x) + ", " + std::to_string(c.start.y));
        UI::HorizontalBoxLayout layout;
        UI::Panel panel(&layout);
        // Has to come before add(), which is where the growth happens. From {0, 1} the width stays
        // 0 and the height rises to 2 + 25 + 3 = 30; from {5, 50} the width becomes 40 + 30 = 70
        // and the height of 50 stays.
        panel.minimumSize = c.start;
        panel.add(probeWithMinimum({40, 20}));
        panel.add(probeWithMinimum({30, 25}, {2, 3}));
        EXPECT_EQ(panel.minimumSize, c.expected);
        EXPECT_EQ(panel.children.size(), 2u);
        // The layout places what is in its own items, so they must match the panel's children in
        // number and order.
        EXPECT_EQ(layout.items, panel.children);
        EXPECT_TRUE(panel.children[1]->managed);
    }
}

TEST(Panel, BoundsAreRaisedToTheMeasuredMinimumWithoutLayingOut)
{
    UI::HorizontalBoxLayout layout;
    UI::Panel panel(&layout);
    auto child = probeWithMinimum({300, 20});
    panel.add(child);

    // The width of 100 is raised to the child's 300, while 50 already exceeds 20 and stays. The
    // panel's minimumSize was never set and remains zero, so the 300 comes from measuring the
    // children.
    panel.setBounds({5, 6}, {100, 50});
    EXPECT_TRUE(panel.managed);
    EXPECT_EQ(panel.size, sf::Vector2f(300, 50));
    EXPECT_EQ(panel.background.getPosition(), sf::Vector2f(5, 6));
    EXPECT_EQ(panel.background.getSize(), sf::Vector2f(300, 50));
    EXPECT_EQ(child->boundsCalls, 0);
}

TEST(Panel, ResizedRootTakesTheWindowSizeAndGrowsToItsContent)
{
    UI::HorizontalBoxLayout layout;
    UI::Panel root(&layout);
    auto tall = probeWithMinimum({100, 800});
    root.add(tall);

    // The window is 720 high but the child needs 800, so the height grows by 80. The width of 1280
    // is more than enough and stays.
    root.handleEvent(UiTest::resized(1280, 720));
    EXPECT_EQ(tall->position, sf::Vector2f(0, 0));
    EXPECT_EQ(tall->size, sf::Vector2f(100, 800));
    // Only the background grows; size is what a parent gave, and a root has none.
    EXPECT_EQ(root.background.getSize(), sf::Vector2f(1280, 800));
    EXPECT_EQ(root.size, sf::Vector2f(0, 0));

    // The next window size starts from the event again, not from the grown background.
    root.handleEvent(UiTest::resized(640, 900));
    // Had the grown background been the starting point, the width would still be 1280.
    EXPECT_EQ(root.background.getSize(), sf::Vector2f(640, 900));
}

TEST(Panel, PlacedPanelKeepsItsBoundsOnResized)
{
    UI::HorizontalBoxLayout layout;
    UI::Panel panel(&layout);
    auto child = std::make_shared<Probe>();
    panel.add(child);
    // Setting the bounds marks the panel as managed, which is why the window size in the next
    // event does not replace them.
    panel.setBounds({10, 10}, {200, 100});

    panel.handleEvent(UiTest::resized(1280, 720));
    EXPECT_EQ(panel.background.getSize(), sf::Vector2f(200, 100));
    EXPECT_EQ(child->position, sf::Vector2f(10, 10));
    // With no stretch and no minimum the child gets a width of 0, but a row still gives it the
    // full height of 100.
    EXPECT_EQ(child->size, sf::Vector2f(0, 100));
}

TEST(Panel, OneResizedLaysOutTheWholeTree)
{
    UI::VerticalBoxLayout rootLayout;
    UI::HorizontalBoxLayout innerLayout;
    UI::Panel root(&rootLayout);
    auto header = probeWithMinimum({0, 40});
    auto inner = std::make_shared<UI::Panel>(&innerLayout);
    inner->verticalStretch = 1;
    inner->horizontalMargins = {4, 4};
    auto leaf = std::make_shared<Probe>();
    leaf->horizontalStretch = 1;
    inner->add(leaf);
    root.add(header);
    root.add(inner);

    // The header takes 40 of the 200 pixels, and the stretching inner panel gets the other 160.
    // Its side margins of 4 and 4 leave 292 of the 300 pixels.
    root.handleEvent(UiTest::resized(300, 200));
    EXPECT_EQ(inner->background.getPosition(), sf::Vector2f(4, 40));
    EXPECT_EQ(inner->size, sf::Vector2f(292, 160));
    // The leaf was placed inside the bounds its parent had just received.
    EXPECT_EQ(leaf->position, sf::Vector2f(4, 40));
    EXPECT_EQ(leaf->size, sf::Vector2f(292, 160));
    // The event that lays out the tree also travels down it, and the leaf must see it exactly
    // once.
    EXPECT_EQ(leaf->events, 1);
}

TEST(Panel, EveryChildSeesEveryEventHiddenOrNot)
{
    UI::HorizontalBoxLayout layout;
    UI::Panel panel(&layout);
    auto answering = std::make_shared<Probe>();
    answering->answer = true;
    auto hidden = std::make_shared<Probe>();
    hidden->visible = false;
    panel.add(answering);
    panel.add(hidden);

    // The first child answers true, yet the second must still get the event. The panel's answer is
    // true when a child's is, and false when none is.
    EXPECT_TRUE(panel.handleEvent(UiTest::mouseMove(1, 1)));
    EXPECT_EQ(answering->events, 1);
    EXPECT_EQ(hidden->events, 1);

    answering->answer = false;
    EXPECT_FALSE(panel.handleEvent(UiTest::simple(sf::Event::LostFocus)));
    EXPECT_EQ(hidden->events, 2);
}

TEST(Panel, DrawsItsBackgroundAndOnlyVisibleChildren)
{
    UI::HorizontalBoxLayout layout;
    UI::Panel panel(&layout);
    panel.background.setFillColor(sf::Color(0, 0, 200));
    auto shown = std::make_shared<Probe>();
    auto hidden = std::make_shared<Probe>();
    hidden->visible = false;
    panel.add(shown);
    panel.add(hidden);
    // The background covers pixels 2 to 5 on both axes, so (3, 3) lies inside and (7, 7) outside.
    // Probes draw no pixels of their own and cannot hide it.
    panel.setBounds({2, 2}, {4, 4});

    const sf::Image image = UiTest::render(panel, 8, 8);
    EXPECT_EQ(image.getPixel(3, 3), sf::Color(0, 0, 200));
    EXPECT_EQ(image.getPixel(7, 7), sf::Color::Black);
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(hidden->draws, 0);
}
}  // namespace
