#pragma once

#include "ui/Button.h"

#include <cstdint>
#include <string>

namespace UI
{
// Button that stays on after a click; the tab buttons of a tab container.
class ToggleButton final : public Button
{
public:
    bool armed = false;                // the current left press switched the button on
    std::int32_t allowToggleOff = 1;   // 1: clicking an on button switches it off; 0: clicks only switch on

    explicit ToggleButton(const std::string& caption);

    // Left presses inside switch the state; a release inside after such a press calls back, a release
    // outside cancels a press that switched it on.
    // Focus loss leaves the state alone.
    bool handleEvent(const sf::Event& event) override;
};
}  // namespace UI
