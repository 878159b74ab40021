/*
 * Builds the speed and profile panels and keeps their widgets in step with a MachineView. Clicks
 * and typed speeds go out through MachineActions and do not alter the recorded view; the buttons'
 * look follows when show is called with a new one. Each panel keeps the last view it showed, both
 * to skip needless updates and to work out what a switch should turn to. So show must run once
 * before any switch or volume button is clicked, as their callbacks read that stored view.
 */
#include "mainwindow/MachinePanels.h"

#include "debugger/HexText.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

// Constants at file level are private to their file unless declared extern; the header's extern
// declarations let other files use these two.
const sf::Color choiceOnColor(60, 125, 60, 255);
const sf::Color choiceOffColor(95, 95, 95, 255);

bool MachineView::operator==(const MachineView& other) const
{
    // A field left out here could change without the panels noticing, so a new member of
    // MachineView belongs in this list too. Profiles are compared by address, not by content.
    return profile == other.profile && quirks == other.quirks && instructionsPerSecond == other.instructionsPerSecond &&
           instructionsPerFrame == other.instructionsPerFrame && origin == other.origin && muted == other.muted &&
           volume == other.volume && pauseInBackground == other.pauseInBackground && reloadOnSave == other.reloadOnSave;
}

std::function<void()> MachineActions::onPage(const UI::Entity& page, std::function<void()> action) const
{
    // Keeps `this` and `page` by reference, so the actions object and the page must both outlive
    // the callback. isShown is looked up at each call and may be set later; while it is empty, the
    // action runs.
    return [this, &page, action = std::move(action)] {
        if (!isShown || isShown(page))
            action();
    };
}

namespace {

std::shared_ptr<UI::Label> heading(const char* text)
{
    auto label = std::make_shared<UI::Label>(text);
    setMargins(*label, 5, 5, 5, 0);
    return label;
}

// A button that shows a choice: filled when on.
std::shared_ptr<UI::Button> choiceButton(const std::string& caption, std::function<void()> action)
{
    auto button = std::make_shared<UI::Button>(caption);
    button->caption.setCharacterSize(11);
    button->normalColor = choiceOffColor;
    button->minimumSize.y = 20;
    button->horizontalStretch = 1;
    setMargins(*button, 3, 3, 1, 1);
    button->setCallback(std::move(action));
    return button;
}

// The small text that ends a row and takes what is left of its width.
std::shared_ptr<UI::Label> rowEnd(const char* text, float leftMargin)
{
    auto label = std::make_shared<UI::Label>(text);
    label->characterSize = 11;
    label->horizontalStretch = 1;
    setMargins(*label, leftMargin, 5, 5, 0);
    return label;
}

void showChoice(UI::Button& button, bool on)
{
    button.normalColor = on ? choiceOnColor : choiceOffColor;
}

// Keeps `view` as the one shown; false when it is the one already shown.
bool record(const MachineView& view, std::optional<MachineView>& shown)
{
    // Before the first show nothing is stored, so the first view counts as new even if it holds
    // only default values.
    if (shown && *shown == view)
        return false;
    shown = view;
    return true;
}

// std::isdigit is undefined for negative values other than EOF, which a plain char can hold, hence
// the cast.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

SpeedPanel::SpeedPanel(MachineActions& actions_) : actions(actions_)
{
    root = panels.group(false);

    auto fieldRow = panels.group(true);
    auto caption = std::make_shared<UI::Label>("Speed");
    setMargins(*caption, 5, 5, 5, 0);
    fieldRow->add(caption);
    speed = std::make_shared<UI::TextField>("", 6);
    // Six characters match the limit of 999999 used when the text is read.
    speed->maxLength = 6;
    speed->accepts = isDigit;
    speed->commit = [this](const std::string& text) {
        // The text must be a decimal number from its first character to its last. The && chain
        // reaches setSpeed only after those checks, and setSpeed can still refuse the value by
        // returning false.
        const TypedNumber number = readNumber(text, 999999);
        return number.result == TypedNumber::Result::read && !number.hex && number.length == text.size() &&
               actions.setSpeed(static_cast<std::uint32_t>(number.value));
    };
    setMargins(*speed, 0, 5, 2, 2);
    fieldRow->add(speed);
    unit = rowEnd("instructions a frame", 0);
    fieldRow->add(unit);
    root->add(fieldRow);

    auto presetRow = panels.group(true);
    for (std::uint32_t preset : presets) {
        // The page passed to onPage is `root` itself, so `root` has to be made before any button.
        // `preset` is captured by value because the loop variable is gone by the time of a click.
        auto button = choiceButton(std::to_string(preset),
                                   actions.onPage(*root, [this, preset] { actions.setSpeed(preset); }));
        button->horizontalStretch = 0; // a row shares out only what is left over: each keeps its caption's width
        setMargins(*button, 1, 1, 1, 1);
        presetRow->add(button);
    }
    setMargins(*presetRow, 3, 3, 0, 0);
    root->add(presetRow);

    // The Controls tab has no height to spare: full screen shares the sound switch's row.
    auto soundRow = panels.group(true);
    // Asks for the opposite of the view last shown. The caption stays as it is until show gets a
    // view with the new setting.
    mute = choiceButton("Sound on", actions.onPage(*root, [this] { actions.setMuted(!shown->muted); }));
    setMargins(*mute, 5, 2, 4, 2);
    soundRow->add(mute);
    fullScreen = choiceButton("Full screen", actions.onPage(*root, [this] { actions.enterFullScreen(); }));
    setMargins(*fullScreen, 2, 5, 4, 2);
    soundRow->add(fullScreen);
    root->add(soundRow);

    auto volumeRow = panels.group(true);
    auto volumeCaption = std::make_shared<UI::Label>("Volume");
    setMargins(*volumeCaption, 5, 5, 5, 0);
    volumeRow->add(volumeCaption);
    const auto stepButton = [&](const char* text, int direction) {
        auto button = choiceButton(text, actions.onPage(*root, [this, direction] {
            // The volume is unsigned, so the step down is cut to what is left instead of wrapping
            // below zero: 5 becomes 5 - 5 = 0. Upwards, 95 becomes min(100, 105) = 100.
            const unsigned now = shown->volume;
            actions.setVolume(direction < 0 ? now - std::min(now, volumeStep) : std::min(100u, now + volumeStep));
        }));
        // Without stretch the two step buttons keep their own width, and the percentage after them
        // takes the rest of the row.
        button->horizontalStretch = 0;
        setMargins(*button, 1, 1, 2, 2);
        volumeRow->add(button);
        return button;
    };
    quieter = stepButton("-10", -1);
    louder = stepButton("+10", 1);
    volume = rowEnd("100%", 5);
    volumeRow->add(volume);
    root->add(volumeRow);

    pauseInBackground = choiceButton("Pause in the background", actions.onPage(*root, [this] {
        actions.setPauseInBackground(!shown->pauseInBackground);
    }));
    setMargins(*pauseInBackground, 5, 100, 2, 2);
    root->add(pauseInBackground);

    reloadOnSave = choiceButton("Reload on save", actions.onPage(*root, [this] {
        actions.setReloadOnSave(!shown->reloadOnSave);
    }));
    setMargins(*reloadOnSave, 5, 100, 2, 2);
    root->add(reloadOnSave);
}

bool SpeedPanel::show(const MachineView& view)
{
    // Returning early also leaves the speed field alone while nothing has changed, so repeated
    // calls do not overwrite what is being typed.
    if (!record(view, shown))
        return false;
    // Native counts its speed a second; the field still takes it a frame, as the other profiles
    // do, and shows a frame's worth only when the rate is a whole number of them.
    const std::uint32_t rate = view.instructionsPerSecond;
    if (!Chip8::isNative(*view.profile)) {
        speed->setText(std::to_string(view.instructionsPerFrame));
        unit->text = "instructions a frame";
    } else if (rate % 60 == 0) {
        // 1800 a second puts 30 in the field, followed by "a frame (1800 a second)".
        speed->setText(std::to_string(rate / 60));
        unit->text = "a frame (" + std::to_string(rate) + " a second)";
    } else {
        // 1000 a second leaves 40 over when divided by 60, so the field is emptied and the unit
        // reads "a frame; now 1000 a second".
        speed->setText("");
        unit->text = "a frame; now " + std::to_string(rate) + " a second";
    }
    unit->rebuildLines();
    mute->caption.setString(view.muted ? "Sound off" : "Sound on");
    // Lit while sound is on, the reverse of `muted`.
    showChoice(*mute, !view.muted);
    volume->text = std::to_string(view.volume) + "%";
    volume->rebuildLines();
    showChoice(*pauseInBackground, view.pauseInBackground);
    showChoice(*reloadOnSave, view.reloadOnSave);
    return true;
}

ProfilePanel::ProfilePanel(MachineActions& actions_) : actions(actions_)
{
    root = panels.column();

    root->add(heading("Profile"));
    // Two profiles go on each row; the inner loop's second test leaves the last row with a single
    // button when the count is odd.
    for (std::size_t index = 0; index < Chip8::profileCount; index += 2) {
        auto pair = panels.group(true);
        setMargins(*pair, 2, 2, 0, 0);
        for (std::size_t p = index; p < index + 2 && p < Chip8::profileCount; ++p) {
            // The reference names the table's own entry, and the callback keeps using it after the
            // loop ends.
            const Chip8::Profile& profile = Chip8::profileTable[p];
            profileButtons[p] = choiceButton(
                std::string(profile.id), actions.onPage(*root, [this, &profile] { actions.chooseProfile(profile); }));
            pair->add(profileButtons[p]);
        }
        root->add(pair);
    }
    origin = std::make_shared<UI::Label>("");
    origin->characterSize = 11;
    origin->minimumSize = {0, 46};
    setMargins(*origin, 5, 5, 2, 0);
    root->add(origin);

    root->add(heading("Switches"));
    for (std::size_t q = 0; q < Chip8::quirkCount; ++q) {
        const Chip8::QuirkInfo& quirk = Chip8::quirkTable[q];
        quirkButtons[q] = choiceButton(std::string(quirk.id), actions.onPage(*root, [this, &quirk] {
            // Flips the switch as last shown, so a quirk that is on in the view is asked to go
            // off.
            actions.setQuirk(quirk.quirk, !shown->quirks.has(quirk.quirk));
        }));
        root->add(quirkButtons[q]);
    }

    auto restore = std::make_shared<UI::Button>("Database values");
    restore->normalColor = choiceOffColor;
    setMargins(*restore, 5, 150, 6, 5);
    restore->setCallback(actions.onPage(*root, [this] { actions.restoreDefaults(); }));
    root->add(restore);
}

bool ProfilePanel::show(const MachineView& view)
{
    if (!record(view, shown))
        return false;
    // Matched by address: a view pointing at a copy of a profile, not at the table's entry, would
    // light no button.
    for (std::size_t p = 0; p < Chip8::profileCount; ++p)
        showChoice(*profileButtons[p], &Chip8::profileTable[p] == view.profile);
    // Every button is set on each new view, so the one that was lit before goes dark without being
    // tracked.
    for (std::size_t q = 0; q < Chip8::quirkCount; ++q)
        showChoice(*quirkButtons[q], view.quirks.has(Chip8::quirkTable[q].quirk));
    origin->text = view.origin;
    origin->rebuildLines();
    return true;
}
