#include "mainwindow/ToolbarPanel.h"

#include "files/SlotFiles.h"
#include "files/StateFile.h"
#include "platform/ExecutableDirectory.h"
#include "ui/ApplicationFont.h"
#include "ui/Button.h"
#include "ui/TextFit.h"
#include "ui/TextureRenderWidget.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

const sf::Color separatorColor(130, 130, 130, 255);
const sf::Color slotButtonColor(100, 100, 100, 255);
// The message line beside the slots needs room for a few words a line; narrower, it goes under them.
constexpr float messageBesideSlotsWidth = 240;
// The message line on a row of its own: two lines of text.
constexpr float messageRowHeight = 46;

// A thin grey rule between groups of controls.
std::shared_ptr<UI::Label> separator()
{
    auto rule = std::make_shared<UI::Label>("");
    rule->drawBackground = 1;
    rule->preferredSize = {1.0f, 0.0f};
    rule->borderWidth = 1;
    rule->borderColor = separatorColor;
    rule->verticalStretch = 1;
    setMargins(*rule, 5, 5, 15, 15);
    return rule;
}

// When the state file of slot `slot` in `folder` was written; none when it is missing.
std::optional<std::time_t> savedAt(const std::string& folder, int slot)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(slotStatePath(folder, slot), error);
    if (error)
        return std::nullopt;
    const auto wall = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        written - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
    return std::chrono::system_clock::to_time_t(wall);
}

} // namespace

std::string slotCaption(int slot, std::optional<std::time_t> saved, std::time_t now)
{
    const std::string number = std::to_string(slotNumber(slot));
    if (!saved)
        return number + "  empty";
    std::tm when{}, today{};
    localtime_r(&*saved, &when);
    localtime_r(&now, &today);
    const char* format = when.tm_year != today.tm_year ? "%Y-%m-%d"
                         : when.tm_yday != today.tm_yday ? "%b %d"
                                                         : "%H:%M";
    char text[32];
    std::strftime(text, sizeof text, format, &when);
    return number + "  " + text;
}

namespace {

// Writes `title` along the top of a slot's preview, on a dark band, cut at the end to fit:
// the caption above has room for the slot's number and time only.
void drawTitleBand(sf::RenderTexture& preview, const std::string& title)
{
    const float width = static_cast<float>(preview.getSize().x);
    sf::RectangleShape band({width, 12});
    band.setFillColor(sf::Color(0, 0, 0, 190));
    preview.draw(band);
    sf::Text text("", *applicationFont, 9);
    text.setFillColor(sf::Color(235, 235, 235));
    text.setPosition(2, 0);
    const std::size_t length = sf::String::fromUtf8(title.begin(), title.end()).getSize();
    for (std::size_t characters = length; characters > 0; --characters) {
        const std::string shown = UI::shortenEnd(title, characters);
        text.setString(sf::String::fromUtf8(shown.begin(), shown.end()));
        if (text.getLocalBounds().width <= width - 4)
            break;
    }
    preview.draw(text);
}

} // namespace

ToolbarPanel::ToolbarPanel(ToolbarActions actions)
{
    toolbar = panels.row();
    toolbar->minimumSize = {0, 100};

    const std::string folder = Platform::resourceDirectory();
    auto addButton = [&](const char* caption, const char* iconPath, std::function<void()> action) {
        auto button = std::make_shared<UI::Button>(caption);
        auto icon = std::make_shared<sf::Texture>();
        icon->loadFromFile(folder + iconPath); // a missing icon leaves the button captioned only
        button->setIcon(icon);
        setMargins(*button, 5, 5, 5, 5);
        button->verticalStretch = 1;
        button->setCallback(std::move(action));
        toolbar->add(button);
    };

    // Captioned with their keys where they have one, as the Debug tab's buttons are; the Pause
    // key holds the window's loop, which is not what the button does.
    addButton("Load Ctrl+O", "/MilkyLoad.png", actions.open);
    toolbar->add(separator());
    addButton("Stop", "/MilkyStop.png", actions.stop);
    addButton("Pause", "/MilkyPause.png", actions.pause);
    addButton("Play F5", "/MilkyPlay.png", actions.play);
    addButton("Step F11", "/MilkyStepForward.png", actions.step);
    toolbar->add(separator());

    auto strip = panels.row();
    strip->minimumSize = {570, 0};
    strip->background.setFillColor(sf::Color::Transparent);
    toolbar->add(strip);

    for (int slot = 0; slot < slotCount; ++slot) {
        auto slotPanel = panels.column();
        setMargins(*slotPanel, 5, 0, 5, 5);
        slotPanel->background.setFillColor(sf::Color(80, 80, 80, 200));
        slotPanel->minimumSize = {96, 0};
        strip->add(slotPanel);

        auto caption = std::make_shared<UI::Label>("");
        caption->characterSize = 10;
        caption->minimumSize = {0, 13};
        setMargins(*caption, 5, 5, 1, 0);
        slotCaptions[slot] = caption;
        slotPanel->add(caption);

        sf::RenderTexture& preview = slotPreviews[slot];
        preview.create(96, 48);
        auto previewView = std::make_shared<UI::TextureRenderWidget>(preview.getTexture());
        setMargins(*previewView, 5, 5, 0, 3);
        slotPanel->add(previewView);

        auto buttonRow = panels.row();
        buttonRow->background.setFillColor(sf::Color::Transparent);
        slotPanel->add(buttonRow);

        auto load = std::make_shared<UI::Button>("Load");
        load->normalColor = slotButtonColor;
        setMargins(*load, 10, 5, 5, 5);
        load->setCallback([actions, slot] { actions.load(slot); });
        buttonRow->add(load);

        auto save = std::make_shared<UI::Button>("Save");
        save->normalColor = slotButtonColor;
        setMargins(*save, 14, 5, 5, 5);
        save->setCallback([actions, slot] { actions.save(slot); });
        buttonRow->add(save);
    }

    messageLabel = std::make_shared<UI::Label>("");
    messageLabel->horizontalStretch = 1;
    messageLabel->verticalStretch = 1;
    messageLabel->shortenLongWords = true;
    messageRow = panels.row();
    messageRow->minimumSize = {0, messageRowHeight};
    messageRow->visible = false;
    placeMessage(*toolbar);
}

void ToolbarPanel::placeMessage(UI::Panel& row)
{
    toolbar->remove(*messageLabel);
    messageRow->remove(*messageLabel);
    // Takes only the width left over, so the controls keep their places. The row
    // measures each item at its minimum less its margins but places it at its width
    // plus its margins, so a stretching item placed last gets the difference on top
    // of the free width; a right margin of that difference keeps it inside the window.
    float overshoot = 0;
    for (const auto& item : row.children) {
        const float margins = item->horizontalMargins.x + item->horizontalMargins.y;
        overshoot += placedWidth(*item) - (item->minimumSize.x - margins);
    }
    setMargins(*messageLabel, 5, 5 + overshoot, 5, 5);
    row.add(messageLabel);
}

float ToolbarPanel::controlsWidth() const
{
    float width = 0;
    for (const auto& item : toolbar->children)
        if (item != messageLabel)
            width += placedWidth(*item);
    return width;
}

void ToolbarPanel::arrange(float width)
{
    const bool beside = width >= controlsWidth() + messageBesideSlotsWidth;
    if (beside == !messageRow->visible)
        return;
    messageRow->visible = !beside;
    placeMessage(beside ? *toolbar : *messageRow);
    messageLabel->rebuildLines();
    changed = true;
}

void ToolbarPanel::showMessage(const std::string& message)
{
    messageLabel->text = message;
    if (message.empty())
        messageLabel->lines.clear(); // an empty text keeps the old lines when wrapped
    messageLabel->rebuildLines();
    changed = true;
}

void ToolbarPanel::clearMessage()
{
    showMessage("");
}

void ToolbarPanel::showSlot(const std::string& folder, int slot)
{
    sf::RenderTexture& preview = slotPreviews[slot];
    preview.setView(preview.getDefaultView());
    preview.clear(sf::Color::Black); // an empty slot, and what a smaller picture leaves
    const std::string path = slotPicturePath(folder, slot);
    sf::Texture picture;
    // An empty slot is normal; only a picture that exists but does not load is worth a
    // diagnostic. A picture that is not the one saved with the state stays hidden.
    std::error_code missing;
    if (std::filesystem::exists(path, missing) && slotPictureBelongs(folder, slot) && picture.loadFromFile(path))
        preview.draw(sf::Sprite(picture));
    std::string recordProblem; // told when the slot is loaded
    const std::optional<SlotProgram> program = loadSlotProgram(folder, slot, recordProblem);
    slotTitles[slot] = program ? program->title : "";
    if (!slotTitles[slot].empty() && applicationFont)
        drawTitleBand(preview, slotTitles[slot]);
    preview.display();

    UI::Label& caption = *slotCaptions[slot];
    caption.text = slotCaption(slot, savedAt(folder, slot), std::time(nullptr));
    caption.rebuildLines();
    changed = true;
}

bool ToolbarPanel::refresh()
{
    const bool wasChanged = changed;
    changed = false;
    return wasChanged;
}
