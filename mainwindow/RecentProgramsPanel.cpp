#include "mainwindow/RecentProgramsPanel.h"

#include "ui/TextFit.h"

#include <SFML/System/String.hpp>

#include <algorithm>
#include <filesystem>
#include <utility>

RecentProgramsPanel::RecentProgramsPanel(const MachineActions& actions,
                                         std::function<void(const std::string& path)> open,
                                         std::function<std::string(const std::string& path)> titleOf_)
    : titleOf(std::move(titleOf_))
{
    root = panels.column();
    heading = std::make_shared<UI::Label>("");
    heading->characterSize = 11;
    heading->minimumSize = {0, 30};
    setMargins(*heading, 5, 5, 5, 0);
    root->add(heading);

    for (std::size_t index = 0; index < capacity; ++index) {
        auto button = std::make_shared<UI::Button>("file name\nfolder");
        button->caption.setCharacterSize(11);
        button->normalColor = choiceOffColor;
        button->horizontalStretch = 1;
        button->minimumSize.y = 34; // two lines
        setMargins(*button, 5, 5, 2, 2);
        // A hidden button still gets clicks at its last place: only a shown one opens.
        button->setCallback(actions.onPage(*root, [this, index, open] {
            if (shown && index < shown->size() && buttons[index]->visible)
                open((*shown)[index]);
        }));
        buttons[index] = button;
        root->add(button);
    }
}

bool RecentProgramsPanel::show(const std::vector<std::string>& paths)
{
    const std::vector<std::string> listed(paths.begin(), paths.begin() + std::min(paths.size(), capacity));
    if (shown && *shown == listed)
        return false;
    shown = listed;
    heading->text = listed.empty() ? "Programs you load are listed here." : "Click a program to load it again:";
    heading->rebuildLines();
    for (std::size_t index = 0; index < capacity; ++index) {
        UI::Button& button = *buttons[index];
        button.visible = index < listed.size();
        if (!button.visible)
            continue;
        const std::filesystem::path path(listed[index]);
        // Read once a change of the list, never a pass: a title costs reading the program.
        const std::string title = titleOf ? titleOf(listed[index]) : "";
        const std::string caption =
            title.empty() ? UI::shortenMiddle(path.filename().string(), lineLength) + "\n" +
                                UI::shortenMiddle(path.parent_path().string(), lineLength)
                          : UI::shortenEnd(title, lineLength) + "\n" + UI::shortenMiddle(path.string(), lineLength);
        button.caption.setString(sf::String::fromUtf8(caption.begin(), caption.end()));
    }
    return true;
}
