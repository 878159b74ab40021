/*
 * Builds the real application and checks what it connects and keeps: the built-in program at
 * start-up, passes of the main loop, the choice of waveform, the removal of a leftover save file,
 * and settings that go from file to window and back. Tests that need a window skip themselves
 * without an X display. The settings tests point XDG_CONFIG_HOME at a temporary folder before the
 * application starts, because its constructor already shows what the file holds, and read the file
 * again once the application has ended. The last test runs the program itself as another user and
 * judges it by exit status, error output and the untouched file.
 */
#include "app/Application.h"
#include "app/BootImage.h"
#include "platform/ExecutableDirectory.h"
#include "tests/mainwindow/MainWindowTestAccess.h"
#include "tests/platform/OtherUser.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

class ApplicationStartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp, and googletest then leaves out the test body, so no body
        // meets a null app. That is why app is a pointer filled after this check: a plain member
        // would be built before it.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display";
        app = std::make_unique<Application>();
    }

    std::unique_ptr<Application> app;
};

TEST_F(ApplicationStartUp, BootsTheBuiltInProgramWithEverythingWired)
{
    const Chip8::VirtualMachine& machine = app->session.machine();
    EXPECT_EQ(machine.pc, 0x200);
    EXPECT_EQ(machine.status, Chip8::Initialized);
    EXPECT_TRUE(std::equal(bootImage.begin(), bootImage.end(), machine.memory + 0x200));
    EXPECT_EQ(machine.memory[0x200 + bootImage.size()], 0);
    // Comparing addresses, here and below, proves that the parts share one object. A copy with
    // equal content would pass a check by value and then miss later changes.
    EXPECT_EQ(machine.program, &app->session.program());
    EXPECT_TRUE(std::equal(bootImage.begin(), bootImage.end(), app->session.program().begin(),
                           app->session.program().end()));
    EXPECT_EQ(machine.frontend, &app->frontend);
    EXPECT_EQ(machine.debugger, nullptr); // no breakpoint: the machine runs without the hook
    // The link goes one way at start: the debugger knows its machine, while the machine's own
    // pointer to the debugger stays null.
    EXPECT_EQ(app->session.debugger.machine, &machine);
    const MainWindowTestAccess window(app->mainWindow);
    EXPECT_EQ(&window.session, &app->session);
    EXPECT_EQ(window.disassemblyList->items, &window.debuggerPanel->listingRows);
    EXPECT_TRUE(app->loopClock.running);
    EXPECT_TRUE(window.window.isOpen());
}

TEST_F(ApplicationStartUp, PassRunsTheDueFrameAndSurvivesARejectedInstruction)
{
    // One microsecond short of a step, so the smallest elapsed time completes the frame and the
    // test need not sleep.
    app->loopClock.accumulator = MainLoopClock::frameStep - 1; // a frame is due on the next pass
    EXPECT_FALSE(app->runPass());
    EXPECT_EQ(app->session.machine().status, Chip8::Running);
    EXPECT_LT(app->loopClock.accumulator, MainLoopClock::frameStep);

    // 60 01 at 0x200 sets V0 to 1 and runs; F0 FF at 0x202 is the word the machine rejects. The
    // expected pc is therefore 0x202: it stays on the rejected instruction instead of moving past
    // it, and the message names the same address.
    const std::vector<std::uint8_t> program = {0x60, 0x01, 0xF0, 0xFF};
    app->session.loadProgram(program);
    app->loopClock.accumulator = MainLoopClock::frameStep - 1;
    // What the pass writes to standard error is held back and then dropped. A capture must be
    // ended by GetCapturedStderr before another one can begin.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app->runPass());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->session.machine().status, Chip8::Stopped);
    EXPECT_EQ(app->session.machine().pc, 0x202);
    const MainWindowTestAccess window(app->mainWindow);
    EXPECT_EQ(window.messageLabel->text, "Instruction F0FF at 202: F0NN not supported yet");
    EXPECT_FALSE(app->runPass()); // a stopped machine's frames do nothing; the window goes on

    // The machine has already stopped by itself here; stop() must still clear the message it left.
    app->mainWindow.stop();
    EXPECT_TRUE(window.messageLabel->text.empty());
}

TEST(MachineWaveform, XoChipPlaysItsPatternAtItsPitchAndTheOthersTheSquareWave)
{
    const Chip8::Profile& xoChip = *Chip8::findProfile("xochip");
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->reset();
    // Multiplying by 17 repeats the hex digit: 0x00, 0x11 and so on up to 15 * 17 = 255 = 0xFF.
    // The sixteen bytes all differ and fit, so a shifted or shortened copy of the pattern would
    // show.
    for (std::uint8_t index = 0; index < 16; ++index)
        machine->audioPattern[index] = static_cast<std::uint8_t>(index * 17);
    machine->pitch = 112; // 4000 * 2^(48 / 48)

    // The machine holds a pattern and a pitch during these checks too, so the default waveform can
    // only come from the profile.
    for (const Chip8::Profile* profile : {&Chip8::nativeProfile, Chip8::findProfile("superchip")}) {
        machine->profile = profile;
        const Platform::Waveform waveform = machineWaveform(*machine);
        EXPECT_EQ(waveform.pattern, Platform::ToneGenerator::defaultWaveform.pattern) << profile->id;
        EXPECT_EQ(waveform.rate, Platform::ToneGenerator::defaultWaveform.rate) << profile->id;
    }

    machine->profile = &xoChip;
    Platform::Waveform waveform = machineWaveform(*machine);
    EXPECT_TRUE(std::equal(waveform.pattern.begin(), waveform.pattern.end(), std::begin(machine->audioPattern)));
    EXPECT_DOUBLE_EQ(waveform.rate, 8000.0);
    // The zero pattern expected below also shows that reset keeps the profile, as another profile
    // would give the square wave. The rate of 4000 means an exponent of zero: pitch 64, where 112
    // gave (112 - 64) / 48 = 1.
    machine->reset(); // silence after reset: the pattern is zero, at 4000 samples a second
    waveform = machineWaveform(*machine);
    EXPECT_EQ(waveform.pattern, (std::array<std::uint8_t, 16>{}));
    EXPECT_DOUBLE_EQ(waveform.rate, 4000.0);
}

TEST(ApplicationStart, RemovesWhatAKilledSaveLeftInTheSlotFolder)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    // The child exists only to supply a process id that has certainly ended, as the id of a killed
    // program would have. It leaves by _exit so that the exit handlers and buffered output copied
    // from the test program are not run twice.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    // Until its parent waits for it, an ended child remains a zombie whose id still counts as in
    // use.
    waitpid(ended, nullptr, 0);
    const std::string folder = Platform::executableDirectory() + "/savestates";
    const std::string left = folder + "/.savedstate3.c8state.tmp" + std::to_string(ended) + "-0";
    TemporaryFolder::write(left, "half a state");
    // Without this check a failed write would let the test pass, since a file that was never there
    // also reads as empty.
    ASSERT_EQ(TemporaryFolder::read(left), "half a state");
    auto app = std::make_unique<Application>();
    EXPECT_EQ(TemporaryFolder::read(left), "");
    unlink(left.c_str());
}

} // namespace

namespace {

// A settings file of the test's own, where the application reads and saves its settings
// while this lives.
class OwnSettingsFile {
public:
    // The members are initialised before this body runs, so hadOne and kept hold the variable as
    // it was before setenv replaces it.
    explicit OwnSettingsFile(const std::string& content)
    {
        setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
        std::filesystem::create_directories(folder.path + "/chip8vm");
        TemporaryFolder::write(path, content);
    }
    // A variable that was unset is unset again rather than set to an empty string. The folder
    // member is destroyed after this body, so the variable no longer points there by then.
    ~OwnSettingsFile() { hadOne ? setenv("XDG_CONFIG_HOME", kept.c_str(), 1) : unsetenv("XDG_CONFIG_HOME"); }

    // Must stay declared above path, which is built from it.
    TemporaryFolder folder;
    const std::string path = folder.path + "/chip8vm/settings.json";

private:
    const bool hadOne = std::getenv("XDG_CONFIG_HOME") != nullptr;
    // Kept as a string of its own, because setenv may invalidate the pointer that getenv returned.
    // It reads hadOne, so it must be declared after it.
    const std::string kept = hadOne ? std::getenv("XDG_CONFIG_HOME") : ""; // put back at the end
};

// The user's key map goes from the settings file to the window at start-up, and a key
// changed on the Controls tab goes back into the file.
TEST(ApplicationKeyMap, ComesFromTheSettingsAndIsSavedWhenChanged)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    const OwnSettingsFile file(R"({"keys":{"5":"Up"}})"); // partial: reported, the rest default

    {
        // The inner block ends the application before the file is read back, while the settings
        // file outlives both.
        Application app;
        const MainWindowTestAccess window(app.mainWindow);
        EXPECT_EQ(window.keyMap.keys[5], sf::Keyboard::Up);
        EXPECT_EQ(std::string(window.keypadButtons[5]->caption.getString()), "5 [Up]");
        EXPECT_NE(window.messageLabel->text.find("keypad 1 has no key"), std::string::npos)
            << window.messageLabel->text;

        KeypadPanel& keypad = *window.keypadPanel;
        // The order is the user's: start changing keys, choose keypad key 4, then press the new
        // key for it.
        keypad.changeKeys->callback();
        keypad.buttons[4]->callback();
        keypad.takeKey(sf::Keyboard::Left);
    }
    const SettingsLoad load = loadSettings(file.path);
    // An empty message means that the saved file now names a key for the whole keypad. The partial
    // map written above would be reported again.
    EXPECT_EQ(load.message, "");
    EXPECT_EQ(load.settings.keys.keys[4], sf::Keyboard::Left);
    EXPECT_EQ(load.settings.keys.keys[5], sf::Keyboard::Up);
}

// Every choice the window shows comes from the settings file at start-up, and the user's
// change of it, made in the window, goes back into the file.
TEST(ApplicationChoices, ComeFromTheSettingsAndAreSavedWhenChanged)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    const OwnSettingsFile file(
        R"({"muted":true,"volume":40,"pauseInBackground":true,"reloadOnSave":false,"octoSyntax":true})");
    {
        Application app;
        const MainWindowTestAccess window(app.mainWindow);
        // A reference, so the checks after the button presses see the changed choices and not a
        // copy from start-up.
        const WindowChoices& shown = window.choices;
        EXPECT_TRUE(shown.muted);
        EXPECT_EQ(shown.volume, 40u);
        EXPECT_TRUE(shown.pauseInBackground);
        EXPECT_FALSE(shown.reloadOnSave);
        EXPECT_EQ(window.debuggerPanel->octoSyntaxChoice, true);

        const SpeedPanel& controls = *window.speedPanel;
        // One press each: the three switches flip, and louder raises the volume by one step, from
        // 40 to 50.
        for (const auto& button : {controls.mute, controls.louder, controls.pauseInBackground, controls.reloadOnSave})
            button->callback();
        window.tabs->selectTab(MainWindow::debugTab);
        window.debuggerPanel->octoButton->callback();
        EXPECT_FALSE(shown.muted);
        EXPECT_EQ(shown.volume, 50u);
        EXPECT_FALSE(shown.pauseInBackground);
        EXPECT_TRUE(shown.reloadOnSave);
    }
    const SettingsLoad load = loadSettings(file.path);
    EXPECT_EQ(load.message, "");
    EXPECT_FALSE(load.settings.muted);
    EXPECT_EQ(load.settings.volume, 50u);
    EXPECT_FALSE(load.settings.pauseInBackground);
    EXPECT_TRUE(load.settings.reloadOnSave);
    EXPECT_EQ(load.settings.octoSyntax, false);
}

} // namespace

namespace {

// A settings file the user cannot read is never replaced: the program says so at start, and
// opening a program (a save of the recent list) leaves the file as it was.
TEST(ApplicationSettings, FileThatCannotBeReadIsNeverReplaced)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    TemporaryFolder folder;
    // Lets the other user enter the temporary folder.
    chmod(folder.path.c_str(), 0755);
    const std::string settingsFolder = folder.path + "/chip8vm";
    const std::string file = settingsFolder + "/settings.json";
    std::filesystem::create_directories(settingsFolder);
    const std::string content = R"({"muted":false,"volume":40,"later":"kept"})";
    TemporaryFolder::write(file, content);
    // Mode 0 denies reading, but root would read the file all the same, hence the run as another
    // user. Replacing a file needs write permission on its folder, not on the file, so only the
    // program's own restraint keeps this one.
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    // The other user may replace the file (the folder is theirs) and reach the display.
    ASSERT_EQ(chown(settingsFolder.c_str(), anotherUserId(), static_cast<gid_t>(-1)), 0);
    std::string authority = std::getenv("XAUTHORITY") ? std::getenv("XAUTHORITY") : "";
    if (!authority.empty()) {
        std::filesystem::copy_file(authority, folder.path + "/Xauthority");
        authority = folder.path + "/Xauthority";
        ASSERT_EQ(chown(authority.c_str(), anotherUserId(), static_cast<gid_t>(-1)), 0);
    }
    const std::string program = folder.path + "/loop.ch8";
    // The word 1200 jumps to its own address, 0x200, so the program loops until the console
    // command ends it. The length is given because the second byte is zero and would otherwise end
    // the string.
    TemporaryFolder::write(program, std::string("\x12\x00", 2));
    TemporaryFolder::write(folder.path + "/commands", "quit 7\n");
    const std::string errors = folder.path + "/errors"; // made before, for the other user to write
    TemporaryFolder::write(errors, "");
    ASSERT_EQ(chown(errors.c_str(), anotherUserId(), static_cast<gid_t>(-1)), 0);
    const std::string executable = Platform::executableDirectory() + "/chip8vm";

    // Returning 1 marks a failure before the program took over; execl returns only when it fails.
    // A negative status means that no other user could be used, and the test is skipped.
    const int status = runAsAnotherUser([&] {
        const int in = open((folder.path + "/commands").c_str(), O_RDONLY);
        const int err = open(errors.c_str(), O_WRONLY | O_TRUNC);
        // Descriptors 0 and 2 stay open across execl, so the program reads its commands from one
        // file and writes its errors to the other.
        if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 2) < 0)
            return 1;
        setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
        setenv("XAUTHORITY", authority.c_str(), 1);
        execl(executable.c_str(), executable.c_str(), "--console", program.c_str(), static_cast<char*>(nullptr));
        return 1;
    });
    if (status < 0)
        GTEST_SKIP() << "cannot run as another user here";
    // Status 7 comes from the command "quit 7", which proves that the program started and reached
    // its console despite the unreadable settings.
    EXPECT_EQ(status, 7) << TemporaryFolder::read(errors);
    const std::string told = TemporaryFolder::read(errors);
    EXPECT_NE(told.find("cannot be read (Permission denied)"), std::string::npos) << told;
    EXPECT_NE(told.find("will not be kept"), std::string::npos) << told;
    // Gives the owner access again, so that the content can be compared byte for byte, the unknown
    // "later" entry included.
    chmod(file.c_str(), 0600);
    EXPECT_EQ(TemporaryFolder::read(file), content);
    // A temporary or backup file left beside the settings would fail here.
    EXPECT_EQ(folder.entries(settingsFolder), std::set<std::string>{"settings.json"});
}

} // namespace
