#pragma once

#include "platform/ExecutableDirectory.h"
#include "platform/FileWatcher.h"
#include "session/Session.h"
#include "platform/FileDialog.h"
#include "files/KeyMap.h"
#include "mainwindow/DebuggerPanel.h"
#include "mainwindow/Gamepad.h"
#include "mainwindow/KeypadPanel.h"
#include "mainwindow/MachinePanels.h"
#include "mainwindow/PanelFactory.h"
#include "mainwindow/RecentProgramsPanel.h"
#include "mainwindow/RedrawGate.h"
#include "mainwindow/RegistersPanel.h"
#include "mainwindow/StatusTexts.h"
#include "mainwindow/ToolbarPanel.h"
#include "platform/Window.h"
#include "ui/Button.h"
#include "ui/HorizontalBoxLayout.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Panel.h"
#include "ui/TabbedInterface.h"
#include "ui/TextureRenderWidget.h"
#include "ui/VerticalBoxLayout.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/Window/Event.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The user's choices the window shows and the application keeps in the settings.
struct WindowChoices {
    bool muted = false;             // sound is off
    unsigned volume = 100;          // 0 to 100
    bool pauseInBackground = false; // the machine waits while the window lacks the keyboard
    bool reloadOnSave = true;       // a program from a source runs again when it is saved
    std::optional<bool> octoSyntax; // the listing's "Octo syntax" switch as last turned (see DebuggerPanel)
};

// What the application gives the window: the choices to show, where the user's changes to
// them go to be remembered, and what only the main loop knows at each pass. Every part may
// be left empty: the window then keeps the change to itself, or reads false.
struct WindowWiring {
    WindowChoices choices;                          // shown from the start
    std::function<void(bool)> setMuted;             // the sound switch was turned (off: true)
    std::function<void(unsigned)> setVolume;        // the volume was set, 0 to 100
    std::function<void(bool)> setPauseInBackground; // the background switch was turned
    std::function<void(bool)> setReloadOnSave;      // the reload-on-save switch was turned
    std::function<void(bool)> setOctoSyntax;        // the listing's "Octo syntax" switch was turned
    std::function<void(const KeyMap&)> setKeys;     // the user changed the key map
    std::function<bool()> suspended;                // the Pause key or the background holds the main loop
    std::function<bool()> tonePlaying;              // the tone sounds now (muted or not); lights the indicator
};

// The application's one window: a tool bar (program loading, run control, five
// save-state slots, a message line), the machine's screen, and a side panel with
// the "Controls", "VM", "Debug" and "Machine" tabs.
class MainWindow {
public:
    static constexpr int SlotCount = ToolbarPanel::slotCount; // save-state slots
    // Indexes of the side panel's tabs.
    static constexpr int controlsTab = 0, vmTab = 1, debugTab = 2, machineTab = 3, recentTab = 4;

    static const sf::Color keypadIdleColor;   // keypad square whose key was not polled
    static const sf::Color keypadPolledColor; // keypad square whose key the program polled
    static constexpr float runningPageRate = 20.f; // pictures a second of a page while the machine runs
    static const sf::Color keypadHoverColor;  // keypad button under the mouse

    // Opens the 1280 x 720 window, builds the widget tree and shows `session`'s machine,
    // listing and messages; `session` must outlive the window.
    explicit MainWindow(Session& session);

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // One pass of event handling, then drawing when the picture may have changed
    // (see RedrawGate); true when the program is to end.
    bool update();
    // Control+O opens a program, Alt+Enter enters or leaves full screen, the debugger's keys
    // step (see DebuggerPanel); true for Escape, which ends the program, except in full screen,
    // which it leaves.
    bool handleShortcut(const sf::Event::KeyEvent& key);
    // Full screen: the machine picture alone, over the whole screen; off, the window comes back
    // with its panels, where and as large as it was.
    void setFullScreen(bool on);
    bool isFullScreen() const { return fullScreen; }
    // Lays out and redraws at once for a new client size (also during a drag). A size below
    // minimumSize() is raised to it, window included, for desktops that do not enforce the hint.
    void onResize(unsigned width, unsigned height);
    // The smallest client size at which every control lies wholly inside the window.
    sf::Vector2u minimumSize() const;
    // Draws `width` x `height` display cells into screenTexture, a texel each at its top left,
    // and places the screen widget's sprite: every cell the same whole number of window pixels
    // wide and high, as large as the widget allows, centred in it with a black border.
    void drawScreen(const std::uint8_t* pixels, unsigned width, unsigned height);
    // Where the machine picture lies in the window, as drawScreen last placed it.
    sf::FloatRect pictureBounds() const { return screenWidget->sprite.getGlobalBounds(); }

    // Run control, the tool-bar buttons: the session's.
    void stop();  // reset, reload the program, status Stopped
    void pause(); // status Stopped
    void play();  // status Running
    void step();  // exactly one instruction, pausing a running machine first (also F11)
    // One machine frame, as the main loop runs it.
    void runFrame();

    // Asks for a program file with chooseProgram and loads it (also Control+O).
    void openProgram();
    // Loads the program file, or the state file (.c8state), at `path` (also from the command
    // line and a drop); a refused file leaves the machine and the program as they were and
    // the message says why. True when it loaded.
    bool openProgramFile(const std::string& path);
    // The folder the open-file dialog starts in: the last program's, else the current folder.
    std::string dialogFolder() const;
    // The session's recent programs, newest first; none without settings.
    const std::vector<std::string>& recentPrograms() const;
    // Stores the machine's state and a preview picture in slot `slot`.
    void saveState(int slot);
    // Puts the state stored in slot `slot` back into the machine.
    void loadState(int slot);
    // Shows slot `slot`'s preview from its picture file (black when it has none) and its caption.
    void showSlotPicture(int slot);

    // True while the user types into a field or gives a keypad key its keyboard key: the
    // keys are text then, not keypad keys or shortcuts.
    bool typing() const;
    // Plays the keypad from `keys` from now on and shows them.
    void setKeyMap(const KeyMap& keys);
    // True when `widget` is the shown tab's page or one of its direct children.
    bool isOnShow(const UI::Entity& widget) const;
    // What the machine panels show now.
    MachineView machineView() const;

    // Once a pass: watches the source (.8o or cartridge) the program came from, and every file
    // it includes, while the reload-on-save choice is on; reloads the program when one has
    // been saved, and says so while one is gone.
    void reloadSavedSource();

    // Shows a message to the user on the tool bar, whatever tab is open.
    void showMessage(const std::string& message);
    // Removes the message.
    void clearMessage();

    // Connects the window to the application: shows `wiring.choices` and hands the callbacks
    // to the panels that report the user's changes. Called before the first update; a later
    // call replaces the whole wiring.
    void wire(WindowWiring wiring);
    // True while the window has the keyboard: held keys count only then.
    bool hasKeyboardFocus() const { return keyboardFocus; }
    // The folder of the save-state slots' files.
    const std::string& stateFolder() const { return slotFolder; }
    // The window system's handle of the window, for what watches it from outside (drops).
    sf::WindowHandle systemHandle() const { return window.getSystemHandle(); }
    // File name of the session's program file; empty for the built-in program.
    std::string programFileName() const;
    // A machine error is also written to standard error; off while a console prints every message.
    bool printMachineErrors = true;

private:
    friend class MainWindowAppInterface; // the machine's keypad and log, kept here
    friend class MainWindowTestAccess;   // the tests' one way to the parts below

    // Layouts must outlive the panels that use them, so their factory is declared first.
    PanelFactory panels;

    Session& session;                         // the machine shown and driven, not owned
    Platform::Window window;                  // the application window
    sf::View guiView;                         // one unit per window pixel
    sf::View screenView;                      // one unit per display cell
    std::vector<std::string> vmLog;           // the machine's log of its last frame or step
    std::string slotFolder = Platform::saveStateFolder(); // slot files; made on the first save
    WindowWiring wiring;                      // the application's side; see wire()
    WindowChoices choices;                    // the remembered choices shown
    // The open-file dialog: on Chosen it has appended the full path. Tests put their own here.
    std::function<Platform::DialogResult(std::string& path)> chooseProgram = [this](std::string& path) {
        return Platform::chooseProgramFile(window.getSystemHandle(), dialogFolder(), path);
    };

    std::shared_ptr<UI::Panel> root;                        // vertical, covers the window
    std::shared_ptr<UI::Panel> mainRow;                     // screen and side panel
    std::unique_ptr<ToolbarPanel> toolbarPanel;             // tool bar, slots and message line
    std::shared_ptr<UI::Panel> toolbar;                     // toolbarPanel's row along the top
    std::shared_ptr<UI::Panel> messageRow;                  // toolbarPanel's row for the message when it is narrow
    std::shared_ptr<UI::TabbedInterface> tabs;              // "Controls", "VM", "Debug", "Machine"
    std::shared_ptr<UI::TextureRenderWidget> screenWidget;  // shows screenTexture
    std::shared_ptr<UI::ListView> disassemblyList;          // the debugger's listing, debuggerPanel's
    std::shared_ptr<UI::Label> messageLabel;                // toolbarPanel's message line
    std::shared_ptr<UI::Label> programLabel;                // "Controls": the program's title and key hints

    MachineActions machineActions;                          // what the machine panels ask of the session
    std::unique_ptr<SpeedPanel> speedPanel;                 // "Controls": speed and sound switch
    std::unique_ptr<ProfilePanel> profilePanel;             // "Machine": profile and switches
    std::unique_ptr<RecentProgramsPanel> recentPanel;       // "Recent": the programs loaded lately
    std::unique_ptr<RegistersPanel> registersPanel;         // "VM": status and registers
    std::unique_ptr<DebuggerPanel> debuggerPanel;           // "Debug": stepping, listing, breakpoints, memory
    // Brings the "Debug" tab's page up to date while it is on show; true when anything it shows changed.
    std::function<bool()> refreshDebugTab;

    sf::RenderTexture screenTexture;                        // 256 x 192, the machine picture
    KeyMap keyMap = KeyMap::defaults();                     // the keyboard keys that play the keypad
    std::unique_ptr<KeypadPanel> keypadPanel;               // "Controls": the keypad and its key map
    std::array<std::shared_ptr<UI::Panel>, 16> keypadCells;        // grid order, keypadPanel's
    std::array<std::shared_ptr<UI::HoldButton>, 16> keypadButtons; // grid order, keypadPanel's
    std::function<GamepadState()> gamepads = readGamepads;  // what the gamepads hold; tests put their own here
    std::uint16_t heldPositions = 0; // grid positions the mouse or a gamepad held at the last pass, a bit each
    RedrawGate redrawGate;                                      // skips passes that would show the same picture
    // The window has the keyboard: held keys (keypad, Pause, rewind) count only then, since the
    // keyboard is read as a whole and keys typed into another window would play the program.
    bool keyboardFocus = true;
    // The window keeps its picture after a present (measured when it opens): a pass where only
    // the machine picture changed then draws just the part with changed cells over the last picture.
    bool backBufferKept = false;

private:
    void buildSidePanel();
    // Whether the application's main loop holds the machine now (wiring.suspended).
    bool suspended() const;
    // A new panel that lays its children out in a row, or in a column.
    std::shared_ptr<UI::Panel> rowPanel();
    std::shared_ptr<UI::Panel> columnPanel();
    // Brings the machine panels, the program texts, the title and the sound indicator up to
    // date; true when anything they show changed.
    bool refreshMachineControls();
    // Brings the tool bar up to date and notes a change of tab; true when either changed what is shown.
    bool refreshPanels();
    // Brings the shown tab's page up to date; true when anything it shows changed.
    bool refreshShownPage();
    // Whether the shown page is brought up to date on this pass: always while the machine
    // stands still, at most `runningPageRate` times a second while it runs.
    bool pageDue(sf::Time now) const;
    // Shows what the session reports; machine errors also go to standard error.
    void onSessionMessage(Session::MessageKind kind, const std::string& text);
    // Draws the machine picture and the widgets and presents the window; redrawGate's last
    // look is the picture presented. `widgetsChanged`: anything may look different;
    // `pageChanged`: only the shown tab's page may. Where the window keeps its picture, only
    // the part of the machine picture with changed cells and a changed page are drawn; elsewhere the
    // widgets' last picture is reused once they hold still, or they are all drawn again.
    void present(bool widgetsChanged, bool pageChanged);
    // The sound indicator by the picture's bottom-right corner.
    void drawSoundIndicator();
    // Draws the cells `area` of `display` into the window where drawScreen placed the picture,
    // over whatever lies there.
    void drawScreenArea(RedrawGate::Area area, const Chip8::DisplayView& display);
    // Copies `picture` into the window, all but the rectangle at `hole` of `holeSize`.
    void drawAround(const sf::Texture& picture, sf::Vector2f hole, sf::Vector2f holeSize);

    sf::VertexArray screenCells; // backdrop and lit runs of cells, rebuilt per picture
    sf::VertexArray windowCells; // runs of equal cells at window scale, rebuilt per draw
    bool fullScreen = false;     // the picture alone covers the screen
    bool messageRowShown = false;   // the message row's visibility before full screen
    sf::Vector2i windowedPosition;  // the window's place before full screen
    sf::Vector2u windowedSize;      // its client size before full screen
    std::string shownTitle;      // the window title last set
    sf::RenderTexture widgetPicture; // the widgets as last drawn, the screen area left black
    bool widgetPictureCurrent = false; // widgetPicture shows the widgets as they are
    bool windowPictureKept = false; // the window holds the whole last picture presented
    bool shownTone = false;      // the indicator as last drawn
    Platform::FileWatcher sourceWatcher; // the source of the program, while reloadOnSave is on
    std::vector<std::string> watchAsked; // the files last given to sourceWatcher, watched or refused
    std::string toldMissing;     // the watched file last said to be gone; "" when none was
    sf::FloatRect shownPicture;  // where the machine picture was last presented
    int shownTab = -1;           // the tab whose page was last brought up to date
    sf::Time pageShownAt;        // when the shown page was last brought up to date (redrawGate's clock)
};
