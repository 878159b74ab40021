#pragma once

#include "ui/Panel.h"
#include "ui/ToggleButton.h"

#include <memory>

namespace UI
{
// One entry of a tab container: its button in the tab bar and the page it shows.
struct Tab
{
    std::shared_ptr<ToggleButton> button;  // the tab's button
    std::shared_ptr<Panel> page;           // the page shown while the tab is selected
};
}  // namespace UI
