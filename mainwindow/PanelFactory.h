#pragma once

#include "ui/HorizontalBoxLayout.h"
#include "ui/Panel.h"
#include "ui/VerticalBoxLayout.h"

#include <algorithm>
#include <deque>
#include <memory>

// Makes panels that lay their children out in a row or a column. A panel does not own
// its layout, so the factory keeps every layout it made alive for as long as it lives:
// whoever owns the panels owns their factory too.
class PanelFactory {
public:
    // A new panel placing its children left to right.
    std::shared_ptr<UI::Panel> row() { return std::make_shared<UI::Panel>(&rows.emplace_back()); }
    // A new panel placing its children top to bottom.
    std::shared_ptr<UI::Panel> column() { return std::make_shared<UI::Panel>(&columns.emplace_back()); }
    // A transparent panel that takes the height its children need and the width its parent
    // gives: a panel grows to its layout's measure only along a minimum set to non-zero.
    std::shared_ptr<UI::Panel> group(bool inRow)
    {
        auto panel = inRow ? row() : column();
        panel->background.setFillColor(sf::Color::Transparent);
        panel->minimumSize = {0, 1};
        return panel;
    }

private:
    std::deque<UI::HorizontalBoxLayout> rows;
    std::deque<UI::VerticalBoxLayout> columns;
};

// Sets the four margins of a widget in one call.
inline void setMargins(UI::Entity& entity, float left, float right, float top, float bottom)
{
    entity.horizontalMargins = {left, right};
    entity.verticalMargins = {top, bottom};
}

// The width `item` takes in a row: its size (preferred, raised to its minimum) and its margins.
inline float placedWidth(const UI::Entity& item)
{
    return std::max(item.preferredSize.x, item.minimumSize.x) + item.horizontalMargins.x + item.horizontalMargins.y;
}

// Lays `page`'s children out again in the place it has, after children came, went or were
// shown or hidden.
inline void placeAgain(UI::Panel& page)
{
    sf::Event resized;
    resized.type = sf::Event::Resized;
    resized.size = {static_cast<unsigned>(page.size.x), static_cast<unsigned>(page.size.y)};
    page.handleEvent(resized);
}
