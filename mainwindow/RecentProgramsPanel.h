#pragma once

#include "mainwindow/MachinePanels.h"
#include "mainwindow/PanelFactory.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The "Recent" tab: one button a program loaded lately, newest first, each loading it
// with one click. A button names the program by its file name over its folder: showing the
// list reads no program, so a damaged or hostile file in it costs nothing until clicked.
class RecentProgramsPanel {
public:
    static constexpr std::size_t capacity = 10; // buttons, as many as the settings keep
    static constexpr std::size_t lineLength = 36; // characters of a caption line that fit the side panel

    // `open` loads a program by its full path; `actions` says when the page is on show.
    RecentProgramsPanel(const MachineActions& actions, std::function<void(const std::string& path)> open);

    // Shows `paths` (the first `capacity` of them); true when anything shown changed.
    bool show(const std::vector<std::string>& paths);

    std::shared_ptr<UI::Panel> root;                       // the tab's page
    std::shared_ptr<UI::Label> heading;                    // what the page is for, or that it is empty
    std::array<std::shared_ptr<UI::Button>, capacity> buttons; // file name over folder; unused ones hidden

private:
    PanelFactory panels;
    std::optional<std::vector<std::string>> shown; // none before the first show
};
