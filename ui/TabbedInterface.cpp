#include "ui/TabbedInterface.h"

#include "ui/HorizontalBoxLayout.h"
#include "ui/VerticalBoxLayout.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <algorithm>

namespace UI
{
namespace
{
// A Resized event carries whole unsigned pixels; sizes outside that range are clamped.
unsigned int wholePixels(float extent)
{
    const float clamped = std::min(std::max(extent, 0.f), 4294967040.f);
    return static_cast<unsigned int>(clamped);
}

// Layouts, like the widget tree, live for the whole run of the program.
std::shared_ptr<Panel> transparentPanel(Layout* layout)
{
    auto panel = std::make_shared<Panel>(layout);
    panel->background.setFillColor(sf::Color::Transparent);
    return panel;
}
}  // namespace

TabbedInterface::TabbedInterface()
    : root(transparentPanel(new VerticalBoxLayout)),
      tabBar(transparentPanel(new HorizontalBoxLayout)),
      pageArea(transparentPanel(new HorizontalBoxLayout))
{
    root->horizontalStretch = 1;
    root->verticalStretch = 1;

    // A minimum height of 1 lets the bar take the height of its tallest button; width 0 keeps it filling.
    tabBar->horizontalStretch = 1;
    tabBar->minimumSize = sf::Vector2f(0.f, 1.f);
    tabBar->horizontalMargins = sf::Vector2f(5.f, 5.f);
    tabBar->verticalMargins = sf::Vector2f(0.f, 0.f);
    root->add(tabBar);

    pageArea->verticalStretch = 1;
    pageArea->horizontalMargins = sf::Vector2f(2.f, 2.f);
    pageArea->verticalMargins = sf::Vector2f(0.f, 2.f);
    root->add(pageArea);
}

void TabbedInterface::addTab(const std::shared_ptr<Panel>& page, const std::string& caption)
{
    const auto index = static_cast<std::int32_t>(tabs.size());

    auto button = std::make_shared<ToggleButton>(caption);
    button->allowToggleOff = 0;
    button->horizontalMargins = sf::Vector2f(0.f, 0.f);
    // The bottom margin of -2 lets the button overlap the page's top edge.
    button->verticalMargins = sf::Vector2f(2.f, -2.f);
    button->normalColor = backgroundColor;
    button->pressedColor = activeTabColor;
    button->hoverColor = hoverTabColor;
    button->callback = [this, index] { selectTab(index); };

    page->background.setFillColor(activeTabColor);
    page->verticalStretch = 1;
    page->horizontalStretch = 1;

    tabs.push_back(Tab{button, page});
    tabBar->add(button);
    pageArea->add(page);
    if (selectedIndex == -1)
        selectedIndex = index;
    selectTab(index);
}

void TabbedInterface::selectTab(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= tabs.size())
        return;
    const Tab& previous = tabs[static_cast<std::size_t>(selectedIndex)];
    previous.page->visible = false;
    previous.button->state = 0;
    const Tab& chosen = tabs[static_cast<std::size_t>(index)];
    chosen.page->visible = true;
    chosen.button->state = 1;

    // Lay the content out again so the newly shown page gets its bounds.
    sf::Event resized;
    resized.type = sf::Event::Resized;
    resized.size.width = wholePixels(size.x);
    resized.size.height = wholePixels(size.y);
    root->handleEvent(resized);
    selectedIndex = index;
}

void TabbedInterface::setBounds(const sf::Vector2f& newPosition, const sf::Vector2f& newSize)
{
    root->setBounds(newPosition, newSize);
    position = newPosition;
    size = newSize;
}

void TabbedInterface::draw(sf::RenderTarget& target)
{
    drawShownPage(target);
    // The inner panels are transparent and never drawn; hidden tab buttons are still drawn.
    for (const Tab& tab : tabs)
        tab.button->draw(target);
}

void TabbedInterface::drawShownPage(sf::RenderTarget& target)
{
    sf::RectangleShape backdrop(size);
    backdrop.setPosition(position);
    backdrop.setFillColor(backgroundColor);
    target.draw(backdrop, sf::RenderStates::Default);
    for (const Tab& tab : tabs)
        if (tab.page->visible)
            tab.page->draw(target);
}

bool TabbedInterface::handleEvent(const sf::Event& event)
{
    root->handleEvent(event);
    return true;
}
}  // namespace UI
