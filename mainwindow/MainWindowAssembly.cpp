#include "mainwindow/MainWindow.h"

#include "platform/ExecutableDirectory.h"
#include "platform/WindowPlacement.h"

#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

const sf::Color MainWindow::keypadIdleColor(135, 175, 135, 255);
const sf::Color MainWindow::keypadPolledColor(105, 175, 105, 255);
const sf::Color MainWindow::keypadHoverColor(100, 100, 30, 255);

namespace {

const sf::Color separatorColor(130, 130, 130, 255);
const sf::Vector2u preferredWindowSize(1280, 720);
// The message line beside the slots needs room for a few words a line; narrower, it goes under them.
constexpr float messageBesideSlotsWidth = 240;
// The message line on a row of its own: two lines of text.
constexpr float messageRowHeight = 46;

// The width `item` takes in a row: its size (preferred, raised to its minimum) and its margins.
float placedWidth(const UI::Entity& item)
{
    return std::max(item.preferredSize.x, item.minimumSize.x) + item.horizontalMargins.x + item.horizontalMargins.y;
}
const sf::Color slotButtonColor(100, 100, 100, 255);

// A thin grey rule between groups of controls.
std::shared_ptr<UI::Label> separator()
{
    auto rule = std::make_shared<UI::Label>("");
    rule->drawBackground = 1;
    rule->preferredSize = {1.0f, 0.0f};
    rule->borderWidth = 1;
    rule->borderColor = separatorColor;
    rule->verticalStretch = 1;
    return rule;
}

// A label whose text is pulled from `source` each time it is drawn, in a box without a frame.
std::shared_ptr<UI::Label> liveLabel(std::function<std::string()> source)
{
    auto label = std::make_shared<UI::Label>(std::move(source));
    label->drawBackground = 1;
    label->borderColor = sf::Color::Transparent;
    return label;
}

} // namespace

std::shared_ptr<UI::Panel> MainWindow::rowPanel()
{
    return panels.row();
}

std::shared_ptr<UI::Panel> MainWindow::columnPanel()
{
    return panels.column();
}

MainWindow::MainWindow(Session& shown)
    : session(shown)
{
    window.create(sf::VideoMode(preferredWindowSize.x, preferredWindowSize.y, 32), applicationTitle,
                  sf::Style::Titlebar | sf::Style::Resize | sf::Style::Close, sf::ContextSettings(0, 0, 0, 2, 0));

    screenTexture.create(256, 192);
    screenTexture.setRepeated(false);

    root = columnPanel();
    root->horizontalStretch = 1;
    root->background.setFillColor(sf::Color::Transparent);

    buildToolbar();

    mainRow = rowPanel();
    mainRow->background.setFillColor(sf::Color(200, 0, 0, 0));
    mainRow->verticalStretch = 1;
    root->add(mainRow);

    screenWidget = std::make_shared<UI::TextureRenderWidget>();
    screenWidget->setTexture(screenTexture.getTexture());
    screenWidget->horizontalStretch = 1;
    screenWidget->verticalStretch = 1;
    setMargins(*screenWidget, 5, 5, 5, 5);
    mainRow->add(screenWidget);

    buildSidePanel();

    // SFML centres a new window by the screen's width alone: it is placed again here, and
    // made smaller on a small screen, never below what the layout needs.
    const sf::Vector2u minimum = minimumSize();
    Platform::setMinimumSizeHint(window.getSystemHandle(), minimum);
    const Platform::ScreenRectangle area = Platform::workArea();
    if (area.width > 0 && area.height > 0) {
        const Platform::WindowPlacement placement = Platform::placeWindow(
            area, preferredWindowSize, minimum, Platform::frameExtents(window.getSystemHandle()));
        if (placement.size != window.getSize())
            window.setSize(placement.size);
        window.setPosition(placement.position);
    }
    const sf::Vector2u size = window.getSize();
    guiView.reset(sf::FloatRect(0, 0, static_cast<float>(size.x), static_cast<float>(size.y)));
    arrangeToolbar(static_cast<float>(size.x));
    sf::Event resized;
    resized.type = sf::Event::Resized;
    resized.size = {size.x, size.y};
    root->handleEvent(resized);

    machineActions.isShown = [this](const UI::Entity& page) { return isOnShow(page); };
    machineActions.chooseProfile = [this](const Chip8::Profile& profile) { session.chooseProfile(profile); };
    machineActions.setQuirk = [this](Chip8::Quirk quirk, bool on) { session.setQuirk(quirk, on); };
    machineActions.setSpeed = [this](std::uint32_t speed) { return session.setSpeed(speed); };
    machineActions.restoreDefaults = [this] { session.restoreDefaults(); };
    refreshMachineControls();
    session.onMessage = [this](Session::MessageKind kind, const std::string& text) { onSessionMessage(kind, text); };
    window.setResizeCallback([this](unsigned width, unsigned height) { onResize(width, height); });
}

void MainWindow::buildToolbar()
{
    toolbar = rowPanel();
    toolbar->minimumSize = {0, 100};
    root->add(toolbar);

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
    auto addSeparator = [&] {
        auto rule = separator();
        setMargins(*rule, 5, 5, 15, 15);
        toolbar->add(rule);
    };

    addButton("Load program", "/MilkyLoad.png", [this] { openProgram(); });
    addSeparator();
    addButton("Stop", "/MilkyStop.png", [this] { stop(); });
    addButton("Pause", "/MilkyPause.png", [this] { pause(); });
    addButton("Play", "/MilkyPlay.png", [this] { play(); });
    addButton("Step", "/MilkyStepForward.png", [this] { step(); });
    addSeparator();

    auto strip = rowPanel();
    strip->minimumSize = {570, 0};
    strip->background.setFillColor(sf::Color::Transparent);
    toolbar->add(strip);

    for (int slot = 0; slot < SlotCount; ++slot) {
        auto slotPanel = columnPanel();
        setMargins(*slotPanel, 5, 0, 5, 5);
        slotPanel->background.setFillColor(sf::Color(80, 80, 80, 200));
        slotPanel->minimumSize = {96, 0};
        strip->add(slotPanel);

        sf::RenderTexture& preview = slotPreviews[slot];
        preview.create(96, 48);
        showSlotPicture(slot);

        auto previewView = std::make_shared<UI::TextureRenderWidget>(preview.getTexture());
        setMargins(*previewView, 5, 5, 5, 5);
        slotPanel->add(previewView);

        auto buttonRow = rowPanel();
        buttonRow->background.setFillColor(sf::Color::Transparent);
        slotPanel->add(buttonRow);

        auto load = std::make_shared<UI::Button>("Load");
        load->normalColor = slotButtonColor;
        setMargins(*load, 10, 5, 10, 5);
        load->setCallback([this, slot] { loadState(slot); });
        buttonRow->add(load);

        auto save = std::make_shared<UI::Button>("Save");
        save->normalColor = slotButtonColor;
        setMargins(*save, 14, 5, 10, 5);
        save->setCallback([this, slot] { saveState(slot); });
        buttonRow->add(save);
    }

    messageLabel = std::make_shared<UI::Label>("");
    messageLabel->horizontalStretch = 1;
    messageLabel->verticalStretch = 1;
    messageRow = rowPanel();
    messageRow->minimumSize = {0, messageRowHeight};
    messageRow->visible = false;
    root->add(messageRow);
    placeMessage(*toolbar);
}

void MainWindow::placeMessage(UI::Panel& row)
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

void MainWindow::arrangeToolbar(float width)
{
    float controlsWidth = 0;
    for (const auto& item : toolbar->children)
        if (item != messageLabel)
            controlsWidth += placedWidth(*item);
    const bool beside = width >= controlsWidth + messageBesideSlotsWidth;
    if (beside == !messageRow->visible)
        return;
    messageRow->visible = !beside;
    placeMessage(beside ? *toolbar : *messageRow);
    messageLabel->rebuildLines();
}

sf::Vector2u MainWindow::minimumSize() const
{
    // Wide enough for the tool bar's controls in one row (the message goes under them), and
    // for the smallest picture beside the side panel.
    float toolbarWidth = 5; // a margin after the last slot, like the one before the first button
    for (const auto& item : toolbar->children)
        if (item != messageLabel)
            toolbarWidth += placedWidth(*item);
    const float sideWidth = mainRow->children.back()->minimumSize.x;
    const float screenWidth = placedWidth(*screenWidget) + sideWidth;

    // Tall enough for both tool-bar rows and the tallest tab page under the tab buttons.
    float pageHeight = 0;
    for (const UI::Tab& tab : tabs->tabs) {
        float needed = 0;
        for (const auto& child : tab.page->children)
            if (child->visible)
                needed += child->minimumSize.y + child->verticalMargins.x + child->verticalMargins.y;
        pageHeight = std::max(pageHeight, needed);
    }
    const auto verticalMargins = [](const UI::Entity& item) { return item.verticalMargins.x + item.verticalMargins.y; };
    const float tabsHeight = tabs->tabBar->minimumSize.y + verticalMargins(*tabs->tabBar) +
                             verticalMargins(*tabs->pageArea) + pageHeight;
    const float screenHeight = screenWidget->minimumSize.y + verticalMargins(*screenWidget);
    const float height = toolbar->minimumSize.y + messageRow->minimumSize.y + std::max(tabsHeight, screenHeight);
    return {static_cast<unsigned>(std::ceil(std::max(toolbarWidth, screenWidth))),
            static_cast<unsigned>(std::ceil(height))};
}

void MainWindow::buildSidePanel()
{
    auto sidePanel = columnPanel();
    sidePanel->minimumSize = {300, 0};
    sidePanel->maximumSize = {300, 0};
    mainRow->add(sidePanel);

    tabs = std::make_shared<UI::TabbedInterface>();
    tabs->verticalStretch = 1;
    tabs->horizontalStretch = 1;
    sidePanel->add(tabs);

    // "Controls": the on-screen keypad and its key map.
    auto controlsPage = columnPanel();
    tabs->addTab(controlsPage, "Controls");
    keypadPanel = std::make_unique<KeypadPanel>(keyMap);
    keypadPanel->isShown = [this] { return isOnShow(*keypadPanel->root); };
    keypadCells = keypadPanel->cells;
    keypadButtons = keypadPanel->buttons;
    controlsPage->add(keypadPanel->root);

    // The program's title and key hints, then the speed: what a player looks for while playing.
    programLabel = std::make_shared<UI::Label>("");
    programLabel->characterSize = 11;
    programLabel->minimumSize = {0, 44};
    setMargins(*programLabel, 5, 5, 8, 0);
    controlsPage->add(programLabel);
    speedPanel = std::make_unique<SpeedPanel>(machineActions);
    controlsPage->add(speedPanel->root);

    // "VM": status, registers and delay timer.
    auto vmPage = columnPanel();
    auto heading = [](const char* text) {
        auto label = std::make_shared<UI::Label>(text);
        setMargins(*label, 5, 5, 5, 0);
        return label;
    };
    vmPage->add(heading("VM log:"));
    auto status = liveLabel([this] { return statusText(); });
    status->minimumSize = {0, 100};
    setMargins(*status, 5, 5, 5, 5);
    vmPage->add(status);
    vmPage->add(heading("Registers etc:"));

    auto registerArea = rowPanel();
    registerArea->background.setFillColor(sf::Color::Transparent);
    registerArea->horizontalStretch = 1;
    registerArea->verticalStretch = 1;

    auto registerColumn = columnPanel();
    registerColumn->background.setFillColor(sf::Color::Transparent);
    registerColumn->horizontalStretch = 1;
    auto registerLabel = [this](int index) {
        auto label = liveLabel([this, index] { return registerText(index); });
        label->minimumSize = {60, 20};
        return label;
    };
    for (int index = 0; index < 16; index += 2) {
        auto pair = rowPanel();
        pair->background.setFillColor(sf::Color::Transparent);
        pair->minimumSize = {1, 1};
        setMargins(*pair, 20, 20, 5, 5);
        pair->horizontalStretch = 1;
        pair->add(registerLabel(index));
        auto rule = separator();
        setMargins(*rule, 0, 10, 0, 0);
        pair->add(rule);
        pair->add(registerLabel(index + 1));
        registerColumn->add(pair);
    }
    registerArea->add(registerColumn);

    auto timerColumn = columnPanel();
    timerColumn->background.setFillColor(sf::Color::Transparent);
    timerColumn->horizontalStretch = 1;
    auto delayTimer = std::make_shared<UI::Label>([this] { return delayTimerText(); });
    setMargins(*delayTimer, 5, 0, 5, 0);
    delayTimer->horizontalStretch = 1;
    timerColumn->add(delayTimer);
    auto xoChip = std::make_shared<UI::Label>([this] { return xoChipText(); });
    setMargins(*xoChip, 5, 0, 5, 0);
    timerColumn->add(xoChip);
    registerArea->add(timerColumn);

    vmPage->add(registerArea);
    tabs->addTab(vmPage, "VM");

    // "Debug": the stepping, the listing, the breakpoints and the memory.
    debuggerPanel = std::make_unique<DebuggerPanel>(session, [this] { return isOnShow(*debuggerPanel->root); });
    tabs->addTab(debuggerPanel->root, "Debug");
    disassemblyList = debuggerPanel->listing;

    // "Machine": the profile and its switches.
    profilePanel = std::make_unique<ProfilePanel>(machineActions);
    tabs->addTab(profilePanel->root, "Machine");

    // "Recent": the programs loaded lately, one click each.
    recentPanel = std::make_unique<RecentProgramsPanel>(machineActions,
                                                        [this](const std::string& path) { openProgramFile(path); });
    tabs->addTab(recentPanel->root, "Recent");

    tabs->selectTab(0);
}
