#pragma once

#include "mainwindow/PanelFactory.h"
#include "ui/Label.h"
#include "ui/Panel.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the tool bar's buttons ask of the window.
struct ToolbarActions {
    std::function<void()> open, stop, pause, play, step; // Load and run control
    std::function<void(int slot)> save, load;             // a slot's Save and Load
};

// The caption over slot `slot`'s preview: its number (1 to 5) and when it was saved (`saved`,
// none for an empty slot): the time on the day of `now`, else the day, with the year when it is
// another year's. Local time.
std::string slotCaption(int slot, std::optional<std::time_t> saved, std::time_t now);

// The tool bar along the window's top: Load, run control, the five save-state slots
// (each a caption, a 96 x 48 preview, Load and Save) and the message line, beside the slots
// when the window is wide enough, else on a row of its own under them.
class ToolbarPanel {
public:
    static constexpr int slotCount = 5;

    explicit ToolbarPanel(ToolbarActions actions);

    // Puts the message line beside the slots for a window `width` wide when there is room, else under them.
    void arrange(float width);
    // The width the controls take in a row, the message line left out.
    float controlsWidth() const;

    // Shows `message`; paths and other words too long for a line lose their middle.
    void showMessage(const std::string& message);
    // Removes the message.
    void clearMessage();
    // Shows slot `slot` of `folder`: its preview from its picture file (black when it has none),
    // the title of the program it was saved from along the preview's top, and its caption from
    // its state file's time.
    void showSlot(const std::string& folder, int slot);

    // True when anything shown changed since the last call.
    bool refresh();

    std::shared_ptr<UI::Panel> toolbar;    // the row along the top
    std::shared_ptr<UI::Panel> messageRow; // under the tool bar, holding the message when it is narrow
    std::shared_ptr<UI::Label> messageLabel; // machine errors, refused files, slot results
    std::array<std::shared_ptr<UI::Label>, slotCount> slotCaptions; // number and time of each slot's save
    std::array<sf::RenderTexture, slotCount> slotPreviews;           // 96 x 48 each
    std::array<std::string, slotCount> slotTitles; // the title each slot's program record gives; "" for none

private:
    // Moves the message line into `row`, last, keeping it inside the window.
    void placeMessage(UI::Panel& row);

    PanelFactory panels;
    bool changed = true; // something shown changed since the last refresh
};
