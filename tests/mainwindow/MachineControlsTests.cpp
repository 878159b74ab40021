#include "tests/mainwindow/WiredWindow.h"

#include "files/Sha1.h"
#include "tests/e2e/WaitUntil.h"
#include "tests/platform/TemporaryFolder.h"

#include <filesystem>

namespace {

using namespace TestEvents;

// The window's machine controls, driven by the events a user's clicks and keys make.
class MachineControls : public WiredWindow {
protected:
    void SetUp() override
    {
        WiredWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TemporaryFolder::write(folder.path + "/programs.json",
                               "{\"version\":1,\"programs\":{\"" + sha1Hex(known.data(), known.size()) +
                                   "\":{\"title\":\"Space Game\",\"platforms\":[\"chip48\"],"
                                   "\"keys\":{\"left\":4,\"right\":6,\"a\":10}}}}");
        database = std::make_unique<ProgramDatabase>(folder.path + "/programs.json");
        session->database = database.get();
        window->onResize(1280, 720);
    }

    // A left click in the middle of `widget`, as the window's event loop passes it on.
    void clickOn(const UI::Button& widget)
    {
        const sf::Vector2f middle = widget.position + widget.size / 2.0f;
        parts->root->handleEvent(click(sf::Event::MouseButtonPressed, middle));
        parts->root->handleEvent(click(sf::Event::MouseButtonReleased, middle));
    }

    void send(const sf::Event& event) { parts->root->handleEvent(event); }

    void showTab(int index)
    {
        parts->tabs->selectTab(index);
        window->onResize(1280, 720);
    }

    const std::vector<std::uint8_t> known = {0x60, 0x01, 0x12, 0x02};
    TemporaryFolder folder;
    std::unique_ptr<ProgramDatabase> database;
};

TEST_F(MachineControls, ProfileAndSwitchButtonsChangeTheRunningMachine)
{
    session->loadProgram(known);
    showTab(3);
    window->update();
    const std::size_t superchip = static_cast<std::size_t>(Chip8::findProfile("superchip") - Chip8::profileTable);
    clickOn(*parts->profilePanel->profileButtons[superchip]);
    EXPECT_EQ(machine->profile->id, "superchip");
    const auto wrap = static_cast<std::size_t>(Chip8::Quirk::wrap);
    window->update();
    EXPECT_EQ(parts->profilePanel->quirkButtons[wrap]->normalColor, choiceOffColor);
    clickOn(*parts->profilePanel->quirkButtons[wrap]);
    EXPECT_TRUE(machine->quirks.has(Chip8::Quirk::wrap));
    window->update();
    EXPECT_EQ(parts->profilePanel->quirkButtons[wrap]->normalColor, choiceOnColor);
    EXPECT_EQ(parts->profilePanel->origin->text, "superchip (your choice for this program), 30 instructions a frame");
    clickOn(*parts->profilePanel->quirkButtons[wrap]);
    EXPECT_FALSE(machine->quirks.has(Chip8::Quirk::wrap));
}

TEST_F(MachineControls, MachineTabSaysWhenTheProfileIsGuessedFromTheProgram)
{
    session->loadProgram({0xF0, 0x00, 0x03, 0x00, 0x12, 0x04}); // unknown, with XO-CHIP's F000 NNNN
    showTab(3);
    window->update();
    EXPECT_EQ(parts->profilePanel->origin->text, "xochip (guessed from the program), 100 instructions a frame");
    // A choice of the user's wins over the guess, and forgetting it brings the guess back.
    const std::size_t superchip = static_cast<std::size_t>(Chip8::findProfile("superchip") - Chip8::profileTable);
    clickOn(*parts->profilePanel->profileButtons[superchip]);
    session->restoreDefaults();
    window->update();
    EXPECT_EQ(machine->profile->id, "xochip");
    EXPECT_EQ(parts->profilePanel->origin->text, "xochip (guessed from the program), 100 instructions a frame");
}

TEST_F(MachineControls, HiddenPagesIgnoreClicksAtTheirOldPlaces)
{
    session->loadProgram(known);
    showTab(3);
    const UI::Button& native = *parts->profilePanel->profileButtons[0];
    showTab(1); // the "Machine" page keeps its buttons' places while hidden
    clickOn(native);
    EXPECT_EQ(machine->profile->id, "chip48");
}

TEST_F(MachineControls, SpeedIsTypedOrPickedAndRefusedOutOfRange)
{
    session->loadProgram(known);
    window->update();
    UI::TextField& speed = *parts->speedPanel->speed;
    EXPECT_EQ(speed.text, "30");
    EXPECT_EQ(parts->speedPanel->unit->text, "instructions a frame");

    const sf::Vector2f middle = speed.position + speed.size / 2.0f;
    send(click(sf::Event::MouseButtonPressed, middle));
    EXPECT_TRUE(window->typing());
    held = {sf::Keyboard::Num1}; // typed digits are text, not keypad keys
    EXPECT_FALSE(frontend->isKeyPressed(0));
    for (const sf::Event& event : {keyPressed(sf::Keyboard::BackSpace), keyPressed(sf::Keyboard::BackSpace), textEntered('2'), textEntered('0'),
                                   textEntered('0'), textEntered('0'), textEntered('0'), textEntered('0'), keyPressed(sf::Keyboard::Enter)})
        send(event);
    EXPECT_TRUE(speed.refused) << "200000 is above the ceiling";
    EXPECT_EQ(machine->instructionsPerFrame, 30u);
    send(keyPressed(sf::Keyboard::BackSpace));
    send(keyPressed(sf::Keyboard::Enter));
    EXPECT_EQ(machine->instructionsPerFrame, 20000u);
    EXPECT_FALSE(window->typing());
    EXPECT_TRUE(frontend->isKeyPressed(0));

    const auto preset = std::find(SpeedPanel::presets.begin(), SpeedPanel::presets.end(), 7u);
    window->onResize(1280, 720);
    UI::Panel& presetRow = static_cast<UI::Panel&>(*parts->speedPanel->root->children.at(1));
    clickOn(static_cast<UI::Button&>(*presetRow.children.at(static_cast<std::size_t>(preset - SpeedPanel::presets.begin()))));
    EXPECT_EQ(machine->instructionsPerFrame, 7u);

    // Native counts a second: 1000 is no whole number a frame, 1200 is 20.
    session->loadProgram({0x12, 0x00});
    window->update();
    EXPECT_EQ(speed.text, "");
    EXPECT_EQ(parts->speedPanel->unit->text, "a frame; now 1000 a second");
    clickOn(static_cast<UI::Button&>(*presetRow.children.at(0)));
    EXPECT_EQ(machine->instructionsPerSecond, 420u);
    window->update();
    EXPECT_EQ(speed.text, "7");
    EXPECT_EQ(parts->speedPanel->unit->text, "a frame (420 a second)");
}

// The volume moves in steps of 10 and stops at 0 and 100; the switches for pausing in the
// background and reloading a saved source turn on and off. All ask the application, which remembers them.
TEST_F(MachineControls, VolumeStepsWithinItsRangeAndTheBackgroundSwitchToggles)
{
    // What the window hands the application to remember, as the last change told it.
    WindowChoices remembered;
    WindowWiring wiring;
    wiring.setVolume = [&remembered](unsigned volume) { remembered.volume = volume; };
    wiring.setPauseInBackground = [&remembered](bool pause) { remembered.pauseInBackground = pause; };
    wiring.setReloadOnSave = [&remembered](bool reload) { remembered.reloadOnSave = reload; };
    window->wire(wiring);
    SpeedPanel& panel = *parts->speedPanel;
    const struct {
        unsigned before;
        const UI::Button& button;
        unsigned after;
    } cases[] = {
        {100, *panel.quieter, 90}, {5, *panel.quieter, 0}, {0, *panel.quieter, 0},
        {95, *panel.louder, 100},  {100, *panel.louder, 100}, {0, *panel.louder, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (&c.button == panel.louder.get() ? " louder" : " quieter"));
        parts->choices.volume = c.before;
        window->update();
        clickOn(c.button);
        EXPECT_EQ(parts->choices.volume, c.after);
        EXPECT_EQ(remembered.volume, c.after);
        window->update();
        EXPECT_EQ(panel.volume->text, std::to_string(c.after) + "%");
    }

    const struct {
        const char* name;
        const UI::Button& button;
        const bool& on;   // the window's
        const bool& told; // the application's
    } switches[] = {
        {"pause in the background", *panel.pauseInBackground, parts->choices.pauseInBackground,
         remembered.pauseInBackground},
        {"reload on save", *panel.reloadOnSave, parts->choices.reloadOnSave, remembered.reloadOnSave},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        for (int click = 0; click < 2; ++click) {
            const bool before = s.on;
            window->update();
            EXPECT_EQ(s.button.normalColor, before ? choiceOnColor : choiceOffColor);
            clickOn(s.button);
            EXPECT_EQ(s.on, !before);
            EXPECT_EQ(s.told, !before);
        }
    }
    EXPECT_FALSE(parts->choices.pauseInBackground); // off by default
    EXPECT_TRUE(parts->choices.reloadOnSave);       // on by default
}

TEST_F(MachineControls, KnownProgramShowsItsTitleAndKeysWithTheKeyboardKeys)
{
    session->loadProgram(known);
    window->update();
    EXPECT_EQ(programText(session->facts(), parts->keyMap), "Space Game\nKeys: left 4 [Q], right 6 [E], action A [Z]");
    EXPECT_EQ(titleText(session->setup(), window->programFileName()), "Space Game - Chip8 Virtual Machine and debugger");
    session->loadProgram({0x12, 0x00});
    EXPECT_EQ(programText(session->facts(), parts->keyMap), "Program not in the program database.");
    EXPECT_EQ(titleText(session->setup(), window->programFileName()), "Chip8 Virtual Machine and debugger");
}

// A slot saved from a known program and loaded while another runs names the slot's program
// (title, Controls and Machine tabs, the slot's preview) and Stop restarts it.
TEST_F(MachineControls, ASlotFromAnotherProgramIsNamedAndRestartedAsThatProgram)
{
    Settings settings;
    session->settings = &settings;
    parts->slotFolder = folder.path + "/savestates";
    const std::string pathA = folder.path + "/space.ch8", pathB = folder.path + "/other.ch8";
    TemporaryFolder::write(pathA, std::string(known.begin(), known.end()));
    TemporaryFolder::write(pathB, std::string("\x60\x02\x12\x02", 4));
    ASSERT_TRUE(window->openProgramFile(pathA));
    window->step();
    window->saveState(2);
    EXPECT_EQ(parts->toolbarPanel->slotTitles[2], "Space Game");
    ASSERT_TRUE(window->openProgramFile(pathB));
    window->update();
    ASSERT_EQ(titleText(session->setup(), window->programFileName()), "other.ch8 - Chip8 Virtual Machine and debugger");

    window->loadState(2);
    window->update();
    EXPECT_EQ(titleText(session->setup(), window->programFileName()), "Space Game - Chip8 Virtual Machine and debugger");
    EXPECT_EQ(parts->programLabel->text.substr(0, 11), "Space Game\n");
    EXPECT_EQ(parts->profilePanel->origin->text.find("chip48 (saved state of \"Space Game\")"), 0u)
        << parts->profilePanel->origin->text;
    EXPECT_EQ(machine->V[0], 1);
    window->stop();
    EXPECT_EQ(machine->V[0], 0);
    EXPECT_EQ(machine->memory[0x201], 0x01); // A's bytes, not B's
    EXPECT_EQ(machine->profile->id, "chip48");

    // The Recent tab names both by their file names over their folder: it reads no program.
    const auto caption = [this](std::size_t index) {
        return parts->recentPanel->buttons[index]->caption.getString().toAnsiString();
    };
    EXPECT_EQ(caption(0).substr(0, 10), "other.ch8\n");
    EXPECT_EQ(caption(1).substr(0, 10), "space.ch8\n");
}

} // namespace

namespace {

// The window reloads a program from a source when it is saved, while the switch is on.
TEST_F(MachineControls, ASavedSourceRunsAgainWhileReloadOnSaveIsOn)
{
    const std::string source = folder.path + "/game.8o";
    TemporaryFolder::write(source, ": main\n  v0 := 1\n  loop again\n");
    ASSERT_TRUE(window->openProgramFile(source));
    window->update(); // watches it from this pass on
    // True when the program with `v0 := v0Byte` runs within `seconds`.
    const auto reloaded = [&](std::uint8_t v0Byte, double seconds = 5) {
        return waitUntil(seconds, [&] {
            window->update();
            return session->program()[1] == v0Byte;
        });
    };

    TemporaryFolder::write(source, ": main\n  v0 := 2\n  loop again\n");
    EXPECT_TRUE(reloaded(2));
    EXPECT_EQ(parts->messageLabel->text, "Reloaded " + source);

    // A fault: told, and the program that runs stays.
    TemporaryFolder::write(source, ": main\n  v0 := 3\n  jump nowhere\n");
    EXPECT_TRUE(waitUntil(5, [&] {
        window->update();
        return parts->messageLabel->text.rfind(source + ":3:", 0) == 0;
    })) << parts->messageLabel->text;
    EXPECT_EQ(session->program()[1], 2);

    // Off: saves are left alone until it is on again, and then only the next one counts.
    parts->choices.reloadOnSave = false;
    window->update();
    TemporaryFolder::write(source, ": main\n  v0 := 4\n  loop again\n");
    EXPECT_FALSE(reloaded(4, 0.5)); // well past the watcher's quiet time
    parts->choices.reloadOnSave = true;
    window->update();
    EXPECT_EQ(session->program()[1], 2);
    TemporaryFolder::write(source, ": main\n  v0 := 5\n  loop again\n");
    EXPECT_TRUE(reloaded(5));
}

// A program in several files: a save of an included file reloads it with the same defines,
// and a folder deleted and made again is watched again, the window waiting for it meanwhile.
TEST_F(MachineControls, ASavedIncludedFileRunsAgainWithTheSameDefines)
{
    const std::string source = folder.path + "/game.8o", lib = folder.path + "/lib";
    const std::string included = lib + "/value.8o";
    std::filesystem::create_directory(lib);
    TemporaryFolder::write(source, ": main\n:include \"lib/value.8o\"\n  loop again\n");
    const auto value = [](int fast, int slow) {
        return ":if FAST\n  v0 := " + std::to_string(fast) + "\n:else\n  v0 := " + std::to_string(slow) + "\n:end\n";
    };
    TemporaryFolder::write(included, value(1, 9));
    session->defines = {"FAST"};
    ASSERT_TRUE(window->openProgramFile(source));
    EXPECT_EQ(session->program()[1], 1);
    window->update(); // watches both files from this pass on
    const auto reloaded = [&](std::uint8_t v0Byte) {
        return waitUntil(5, [&] {
            window->update();
            return session->program()[1] == v0Byte;
        });
    };

    TemporaryFolder::write(included, value(2, 8));
    EXPECT_TRUE(reloaded(2)) << "a save of the included file, FAST still set";
    EXPECT_EQ(parts->messageLabel->text, "Reloaded " + source);

    std::filesystem::remove_all(lib);
    EXPECT_TRUE(waitUntil(5, [&] {
        window->update();
        return parts->messageLabel->text == "Waiting for " + included + " to come back";
    })) << parts->messageLabel->text;
    std::filesystem::create_directory(lib);
    TemporaryFolder::write(included, value(3, 7));
    EXPECT_TRUE(reloaded(3)) << "the file back in a folder made again";
    TemporaryFolder::write(included, value(4, 6));
    EXPECT_TRUE(reloaded(4)) << "the next save there";
    TemporaryFolder::write(source, ": main\n  v0 := 5\n  loop again\n");
    EXPECT_TRUE(reloaded(5)) << "a save of the source itself";
}

} // namespace
