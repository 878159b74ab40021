#include "mainwindow/MainWindow.h"

#include "platform/ExecutableDirectory.h"
#include "platform/WindowPlacement.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

const sf::Color MainWindow::keypadIdleColor(135, 175, 135, 255);
const sf::Color MainWindow::keypadPolledColor(105, 175, 105, 255);
const sf::Color MainWindow::keypadHoverColor(100, 100, 30, 255);

namespace {

const sf::Vector2u preferredWindowSize(1280, 720);

// Sets a choice: the window shows it at once, and the application, when wired, remembers it.
template <typename Value>
std::function<void(Value)> choiceSetter(WindowChoices& choices, Value WindowChoices::*shown, const WindowWiring& wiring,
                                        std::function<void(Value)> WindowWiring::*remember)
{
    return [&choices, shown, &wiring, remember](Value value) {
        choices.*shown = value;
        if (wiring.*remember)
            (wiring.*remember)(value);
    };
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
    backBufferKept = window.keepsPictureAfterDisplay();

    // The window system shows it in the title bar and the task switcher; a missing one is reported and skipped.
    sf::Image icon;
    if (icon.loadFromFile(Platform::resourceDirectory() + "/chip8vm.png"))
        window.setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());

    screenTexture.create(256, 192);
    screenTexture.setRepeated(false);

    root = columnPanel();
    root->horizontalStretch = 1;
    root->background.setFillColor(sf::Color::Transparent);

    ToolbarActions toolbarActions;
    toolbarActions.open = [this] { openProgram(); };
    toolbarActions.stop = [this] { stop(); };
    toolbarActions.pause = [this] { pause(); };
    toolbarActions.play = [this] { play(); };
    toolbarActions.step = [this] { step(); };
    toolbarActions.save = [this](int slot) { saveState(slot); };
    toolbarActions.load = [this](int slot) { loadState(slot); };
    toolbarPanel = std::make_unique<ToolbarPanel>(toolbarActions);
    toolbar = toolbarPanel->toolbar;
    messageRow = toolbarPanel->messageRow;
    messageLabel = toolbarPanel->messageLabel;
    root->add(toolbar);
    root->add(messageRow);
    for (int slot = 0; slot < SlotCount; ++slot)
        showSlotPicture(slot);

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
    toolbarPanel->arrange(static_cast<float>(size.x));
    sf::Event resized;
    resized.type = sf::Event::Resized;
    resized.size = {size.x, size.y};
    root->handleEvent(resized);

    machineActions.isShown = [this](const UI::Entity& page) { return isOnShow(page); };
    // Only the window's own controls remember choices.
    machineActions.chooseProfile = [this](const Chip8::Profile& profile) {
        session.chooseProfile(profile, Session::Keep::Remembered);
    };
    machineActions.setQuirk = [this](Chip8::Quirk quirk, bool on) {
        session.setQuirk(quirk, on, Session::Keep::Remembered);
    };
    machineActions.setSpeed = [this](std::uint32_t speed) { return session.setSpeed(speed, Session::Keep::Remembered); };
    machineActions.restoreDefaults = [this] { session.restoreDefaults(); };
    machineActions.setMuted = choiceSetter(choices, &WindowChoices::muted, wiring, &WindowWiring::setMuted);
    machineActions.setVolume = choiceSetter(choices, &WindowChoices::volume, wiring, &WindowWiring::setVolume);
    machineActions.setPauseInBackground =
        choiceSetter(choices, &WindowChoices::pauseInBackground, wiring, &WindowWiring::setPauseInBackground);
    machineActions.setReloadOnSave =
        choiceSetter(choices, &WindowChoices::reloadOnSave, wiring, &WindowWiring::setReloadOnSave);
    refreshMachineControls();
    session.onMessage = [this](Session::MessageKind kind, const std::string& text) { onSessionMessage(kind, text); };
    window.setResizeCallback([this](unsigned width, unsigned height) { onResize(width, height); });
}

sf::Vector2u MainWindow::minimumSize() const
{
    // Wide enough for the tool bar's controls in one row (the message goes under them), and
    // for the smallest picture beside the side panel.
    const float toolbarWidth = 5 + toolbarPanel->controlsWidth(); // and a margin after the last slot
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
    programLabel->honourLineBreaks = true;
    programLabel->minimumSize = {0, 44};
    setMargins(*programLabel, 5, 5, 8, 0);
    controlsPage->add(programLabel);
    machineActions.enterFullScreen = [this] { setFullScreen(true); };
    speedPanel = std::make_unique<SpeedPanel>(machineActions);
    controlsPage->add(speedPanel->root);

    // "VM": status and every register, editable while the machine does not advance.
    registersPanel = std::make_unique<RegistersPanel>(
        session, [this] { return suspended() || session.machine().status != Chip8::Running; });
    tabs->addTab(registersPanel->root, "VM");

    // "Debug": the stepping, the listing, the breakpoints and the memory. Its rows are built
    // while it is on show, once a pass, not before every instruction.
    debuggerPanel = std::make_unique<DebuggerPanel>(session, [this] { return isOnShow(*debuggerPanel->root); });
    debuggerPanel->rewindKeyHeld = [this] { return keyboardFocus && sf::Keyboard::isKeyPressed(sf::Keyboard::BackSpace); };
    tabs->addTab(debuggerPanel->root, "Debug");
    disassemblyList = debuggerPanel->listing;
    refreshDebugTab = [this, shown = std::string()]() mutable {
        std::string record;
        debuggerPanel->look(record);
        if (record == shown)
            return false;
        shown = std::move(record);
        return true;
    };

    // "Machine": the profile and its switches.
    profilePanel = std::make_unique<ProfilePanel>(machineActions);
    tabs->addTab(profilePanel->root, "Machine");

    // "Recent": the programs loaded lately, one click each.
    recentPanel = std::make_unique<RecentProgramsPanel>(machineActions,
                                                        [this](const std::string& path) { openProgramFile(path); });
    tabs->addTab(recentPanel->root, "Recent");

    tabs->selectTab(0);
}

void MainWindow::wire(WindowWiring wired)
{
    wiring = std::move(wired);
    choices = wiring.choices;
    debuggerPanel->onOctoSyntax = wiring.setOctoSyntax;
    debuggerPanel->octoSyntaxChoice = choices.octoSyntax;
    keypadPanel->keysChanged = wiring.setKeys;
    refreshMachineControls(); // the switches act on what they show: they must show the choices
}

bool MainWindow::suspended() const
{
    return wiring.suspended && wiring.suspended();
}
