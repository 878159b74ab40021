/*
 * Builds a fixed set of buttons once, then only rewrites their captions and visibility when the
 * list changes. A click finds its path by the button's index in `shown`, the list the captions
 * were made from, so a new list needs no new callbacks. Until the first show(), `shown` is unset
 * and a click opens nothing.
 */
#include "mainwindow/RecentProgramsPanel.h"

#include "ui/TextFit.h"

#include <SFML/System/String.hpp>

#include <algorithm>
#include <filesystem>

RecentProgramsPanel::RecentProgramsPanel(const MachineActions& actions, std::function<void(const std::string& path)> open)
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
    // An unset `shown` differs even from an empty list, so the first call goes on to set the
    // heading and hide the unused buttons.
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
        // The path /games/chip/pong.ch8 gives pong.ch8 over /games/chip.
        const std::string caption = UI::shortenMiddle(path.filename().string(), lineLength) + "\n" +
                                    UI::shortenMiddle(path.parent_path().string(), lineLength);
        // Decoded as UTF-8 explicitly: an sf::String built straight from a std::string goes by the
        // locale and could garble names outside ASCII.
        button.caption.setString(sf::String::fromUtf8(caption.begin(), caption.end()));
    }
    return true;
}
