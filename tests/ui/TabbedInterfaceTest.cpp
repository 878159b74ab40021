/*
 * Follows a tabbed interface from adding pages through selection and layout to mouse clicks and
 * pixels. addPage() creates a page, hands it over and returns it, so a test can inspect it or add
 * children to it. Selecting a tab has to keep the index, the visibility of the pages and the state
 * of the buttons in step, and expectSelected() compares them together. A mouse selection takes a
 * click() and then a release(), and both read the button's place, so the bounds have to be set
 * first.
 */
#include "Support.h"

#include "ui/HorizontalBoxLayout.h"
#include "ui/TabbedInterface.h"

#include <vector>

namespace
{
class TabbedInterfaceTest : public ::testing::Test
{
protected:
    // Shared by all the pages of a test. Members are destroyed in reverse order, so the layout
    // outlives the pages in tabs that point to it.
    UI::HorizontalBoxLayout pageLayout;
    std::shared_ptr<UI::TabbedInterface> tabs = std::make_shared<UI::TabbedInterface>();

    // Members are built before SetUp runs, so tabs already exists when the font is set, but the
    // buttons that show captions are only made later by addTab().
    void SetUp() override { UiTest::useApplicationFont(); }

    std::shared_ptr<UI::Panel> addPage(const char* caption)
    {
        auto page = std::make_shared<UI::Panel>(&pageLayout);
        tabs->addTab(page, caption);
        return page;
    }

    // For every tab, the page must be visible and the button's state 1 only at the given index.
    // This catches a switch that leaves the old page showing or the old button down.
    void expectSelected(int index)
    {
        EXPECT_EQ(tabs->selectedIndex, index);
        for (std::size_t i = 0; i < tabs->tabs.size(); ++i)
        {
            SCOPED_TRACE("tab " + std::to_string(i));
            const bool selected = static_cast<int>(i) == index;
            EXPECT_EQ(tabs->tabs[i].page->visible, selected);
            EXPECT_EQ(tabs->tabs[i].button->state, selected ? 1 : 0);
        }
    }

    // Sends only the press, aimed at the button's centre plus the offset and cut to whole pixels.
    // Nothing is selected until release() follows.
    void click(const UI::Button& button, sf::Vector2f offset = {})
    {
        const int x = static_cast<int>(button.position.x + button.size.x / 2 + offset.x);
        const int y = static_cast<int>(button.position.y + button.size.y / 2 + offset.y);
        tabs->handleEvent(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, x, y));
    }

    // The second half of a click. Over the button it completes the selection; an offset that leads
    // off the button abandons it.
    void release(const UI::Button& button, sf::Vector2f offset = {})
    {
        const int x = static_cast<int>(button.position.x + button.size.x / 2 + offset.x);
        const int y = static_cast<int>(button.position.y + button.size.y / 2 + offset.y);
        tabs->handleEvent(UiTest::mouseButton(sf::Event::MouseButtonReleased, sf::Mouse::Left, x, y));
    }
};

TEST_F(TabbedInterfaceTest, StartsWithTransparentInnerPanels)
{
    EXPECT_EQ(tabs->selectedIndex, -1);
    EXPECT_EQ(tabs->root->children, (std::vector<std::shared_ptr<UI::Entity>>{tabs->tabBar, tabs->pageArea}));
    // The height of 1 marks that axis as set, so the bar grows with its tallest button. A zero
    // would stay zero.
    EXPECT_EQ(tabs->tabBar->minimumSize, sf::Vector2f(0, 1));
    EXPECT_EQ(tabs->pageArea->verticalMargins, sf::Vector2f(0, 2));
    EXPECT_EQ(tabs->root->background.getFillColor(), sf::Color::Transparent);
    // Orientation 1 is the column that puts the bar above the pages, and 2 is the row of buttons
    // inside the bar.
    EXPECT_EQ(tabs->root->layout->orientation(), 1);
    EXPECT_EQ(tabs->tabBar->layout->orientation(), 2);
    // Selecting before any tab exists is ignored.
    tabs->selectTab(0);
    EXPECT_EQ(tabs->selectedIndex, -1);
}

TEST_F(TabbedInterfaceTest, NewestTabIsSelectedAndSelectingSwitchesPages)
{
    addPage("Controls");
    addPage("VM");
    addPage("Debug");
    // Adding selects the new tab each time, so the third one, index 2, ends up selected.
    expectSelected(2);
    tabs->selectTab(0);
    expectSelected(0);
    // Indices that name no tab change nothing.
    tabs->selectTab(3);
    tabs->selectTab(-1);
    expectSelected(0);
}

TEST_F(TabbedInterfaceTest, ColoursSetBeforeAddingReachButtonsAndPages)
{
    // The colours must be set before addPage(), which passes them on. The active colour goes to
    // both the pressed button and the page, so the selected tab and its page match.
    tabs->backgroundColor = sf::Color(130, 130, 130);
    tabs->activeTabColor = sf::Color(100, 100, 100);
    tabs->hoverTabColor = sf::Color(1, 2, 3);
    auto page = addPage("Disassembly");
    const UI::ToggleButton& button = *tabs->tabs[0].button;
    EXPECT_EQ(button.normalColor, sf::Color(130, 130, 130));
    EXPECT_EQ(button.pressedColor, sf::Color(100, 100, 100));
    EXPECT_EQ(button.hoverColor, sf::Color(1, 2, 3));
    // With toggling off disabled, a click on the selected tab cannot release its button and leave
    // no tab down.
    EXPECT_EQ(button.allowToggleOff, 0);
    // The margins of 2 above and -2 below cancel out: the button moves down by 2 while the bar
    // stays as high as the button alone.
    EXPECT_EQ(button.verticalMargins, sf::Vector2f(2, -2));
    EXPECT_EQ(page->background.getFillColor(), sf::Color(100, 100, 100));
    EXPECT_EQ(page->horizontalStretch, 1);
    EXPECT_EQ(page->verticalStretch, 1);
}

TEST_F(TabbedInterfaceTest, PagesFillTheSpaceBelowTheTabBar)
{
    auto first = addPage("Controls");
    auto second = addPage("VM");
    tabs->setBounds({10, 20}, {300, 400});
    tabs->selectTab(0);

    // Read from the bar because it depends on the font's measurements; the other heights are
    // worked out from it.
    const float barHeight = tabs->tabBar->size.y;
    EXPECT_EQ(barHeight, tabs->tabs[0].button->minimumSize.y);
    EXPECT_EQ(tabs->tabBar->background.getPosition(), sf::Vector2f(15, 20));
    EXPECT_EQ(first->background.getPosition().x, 12);
    EXPECT_FLOAT_EQ(first->background.getPosition().y, 20 + barHeight);
    // The page lies 2 pixels in on both sides, so 300 becomes 296. In height, the bar and the
    // bottom margin of 2 are taken from 400.
    EXPECT_EQ(first->size.x, 296);
    EXPECT_FLOAT_EQ(first->size.y, 398 - barHeight);
    // The tab buttons sit side by side from the bar's left edge, below their top margin.
    EXPECT_EQ(tabs->tabs[0].button->position, sf::Vector2f(15, 22));
    EXPECT_EQ(tabs->tabs[1].button->position.x, 15 + tabs->tabs[0].button->size.x);
    (void)second;
}

TEST_F(TabbedInterfaceTest, ClickingATabButtonSelectsIt)
{
    addPage("Controls");
    addPage("VM");
    tabs->setBounds({0, 0}, {300, 400});
    tabs->handleEvent(UiTest::resized(300, 400));

    const UI::ToggleButton& first = *tabs->tabs[0].button;
    click(first);
    release(first);
    expectSelected(0);

    // Pressing the other tab and letting go elsewhere selects nothing.
    const UI::ToggleButton& second = *tabs->tabs[1].button;
    click(second);
    // The button looks pressed as soon as the mouse goes down. The release 300 pixels lower must
    // set its state back to 0, which expectSelected() checks.
    EXPECT_EQ(second.state, 1);
    release(second, {0, 300});
    expectSelected(0);

    // Clicking the selected tab keeps it selected.
    click(first);
    release(first);
    expectSelected(0);
}

TEST_F(TabbedInterfaceTest, AnswersEveryEventAndPassesItToHiddenPages)
{
    auto hidden = addPage("Controls");
    addPage("VM");
    auto probe = std::make_shared<UiTest::Probe>();
    // Added once the page is already hidden behind the newer tab, so both recorded events must
    // have reached it while it was hidden.
    hidden->add(probe);
    ASSERT_FALSE(hidden->visible);
    // The probe answers false and the second event lies outside the box, yet the interface answers
    // true to both.
    EXPECT_TRUE(tabs->handleEvent(UiTest::simple(sf::Event::KeyPressed)));
    EXPECT_TRUE(tabs->handleEvent(UiTest::mouseMove(-100, -100)));
    EXPECT_EQ(probe->events, 2);
}

TEST_F(TabbedInterfaceTest, DrawsTheBackgroundTheVisiblePageAndTheButtons)
{
    auto first = addPage("Controls");
    auto second = addPage("VM");
    tabs->backgroundColor = sf::Color(100, 100, 100);
    second->background.setFillColor(sf::Color(0, 0, 200));
    tabs->setBounds({0, 0}, {200, 120});
    tabs->selectTab(1);

    const sf::Image image = UiTest::render(*tabs, 200, 120);
    EXPECT_EQ(image.getPixel(150, 80), sf::Color(0, 0, 200));    // the selected page
    // The page ends 2 pixels before the right edge, at 198, so column 199 shows the container.
    EXPECT_EQ(image.getPixel(199, 80), sf::Color(100, 100, 100));  // the container beside it
    // The bar itself is transparent, so where no button covers it the container's colour shows
    // through.
    EXPECT_EQ(image.getPixel(195, 5), sf::Color(100, 100, 100));   // the bar beyond the buttons
    (void)first;
}
}  // namespace
