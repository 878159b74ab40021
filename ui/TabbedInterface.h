#pragma once

#include "ui/Entity.h"
#include "ui/Panel.h"
#include "ui/Tab.h"

#include <SFML/Graphics/Color.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace UI
{
// Tab container: a row of tab buttons above the one visible page.
class TabbedInterface final : public Entity
{
public:
    sf::Vector2f position;                          // top-left corner
    sf::Color activeTabColor{130, 130, 130, 255};   // pressed colour of the tab buttons, background of every page
    sf::Color hoverTabColor{110, 110, 110, 255};    // hover colour of the tab buttons
    sf::Color backgroundColor{100, 100, 100, 255};  // container background, normal colour of the tab buttons
    std::vector<Tab> tabs;                          // in the order of addTab
    std::shared_ptr<Panel> root;                    // vertical box: tabBar above pageArea
    std::shared_ptr<Panel> tabBar;                  // horizontal box of the tab buttons
    std::shared_ptr<Panel> pageArea;                // horizontal box of the pages
    std::int32_t selectedIndex = -1;                // index of the shown tab; -1 before the first tab

    // Set the colours after construction and before the first addTab; they are copied into each tab.
    TabbedInterface();

    // Append a tab for the page with a button captioned caption, and select it.
    void addTab(const std::shared_ptr<Panel>& page, const std::string& caption);

    // Show the page of tab index, hide the previous one and lay the content out again.
    // An index that names no tab is ignored.
    void selectTab(std::int32_t index);

    void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) override;

    // Background, then the visible page and every tab button.
    void draw(sf::RenderTarget& target) override;

    // Background and the visible page only: what a redraw of the page area needs, which
    // the background covers whole.
    void drawShownPage(sf::RenderTarget& target);

    // Every event goes to the buttons and to every page, hidden ones too; always true.
    bool handleEvent(const sf::Event& event) override;
};
}  // namespace UI
