/*
 * Gives tests direct references to the members of one live MainWindow. The constructor binds them
 * all once and nothing is copied, so a read shows the window's present state and a write changes
 * the window itself. The object owns nothing and must not be used after its window is gone.
 */
#pragma once

#include "mainwindow/MainWindow.h"

// The tests' one way to a window's parts: the widgets they click and read, and the seams
// they replace (the file dialog, the gamepads, the slots' folder). The application and
// the panels keep to the window's public members.
class MainWindowTestAccess {
public:
    // The initialisers follow the order of the declarations below, which is the order C++ binds
    // them in. A new part needs an entry in both places, since a reference member cannot be left
    // unbound.
    explicit MainWindowTestAccess(MainWindow& of)
        : session(of.session), window(of.window), guiView(of.guiView), vmLog(of.vmLog),
          slotFolder(of.slotFolder), choices(of.choices), chooseProgram(of.chooseProgram),
          root(of.root), toolbarPanel(of.toolbarPanel), toolbar(of.toolbar),
          messageRow(of.messageRow), tabs(of.tabs), screenWidget(of.screenWidget),
          disassemblyList(of.disassemblyList), messageLabel(of.messageLabel),
          programLabel(of.programLabel), speedPanel(of.speedPanel), profilePanel(of.profilePanel),
          recentPanel(of.recentPanel), registersPanel(of.registersPanel),
          debuggerPanel(of.debuggerPanel), screenTexture(of.screenTexture), keyMap(of.keyMap),
          keypadPanel(of.keypadPanel), keypadCells(of.keypadCells), keypadButtons(of.keypadButtons),
          gamepads(of.gamepads), redrawGate(of.redrawGate), backBufferKept(of.backBufferKept)
    {
    }

    Session& session;
    Platform::Window& window;
    sf::View& guiView;
    std::vector<std::string>& vmLog;
    std::string& slotFolder;
    WindowChoices& choices;
    // Assigning here replaces the window's own function, so a later openProgram() calls the test's
    // answer instead.
    std::function<Platform::DialogResult(std::string& path)>& chooseProgram;
    std::shared_ptr<UI::Panel>& root;
    // A reference to the pointer, not to the panel: if the window puts another panel in it, tests
    // see the new one.
    std::unique_ptr<ToolbarPanel>& toolbarPanel;
    std::shared_ptr<UI::Panel>& toolbar;
    std::shared_ptr<UI::Panel>& messageRow;
    std::shared_ptr<UI::TabbedInterface>& tabs;
    std::shared_ptr<UI::TextureRenderWidget>& screenWidget;
    std::shared_ptr<UI::ListView>& disassemblyList;
    std::shared_ptr<UI::Label>& messageLabel;
    std::shared_ptr<UI::Label>& programLabel;
    std::unique_ptr<SpeedPanel>& speedPanel;
    std::unique_ptr<ProfilePanel>& profilePanel;
    std::unique_ptr<RecentProgramsPanel>& recentPanel;
    std::unique_ptr<RegistersPanel>& registersPanel;
    std::unique_ptr<DebuggerPanel>& debuggerPanel;
    sf::RenderTexture& screenTexture;
    KeyMap& keyMap;
    std::unique_ptr<KeypadPanel>& keypadPanel;
    std::array<std::shared_ptr<UI::Panel>, 16>& keypadCells;
    std::array<std::shared_ptr<UI::HoldButton>, 16>& keypadButtons;
    std::function<GamepadState()>& gamepads;
    RedrawGate& redrawGate;
    bool& backBufferKept;
};
