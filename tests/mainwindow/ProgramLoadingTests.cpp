/*
 * Loads programs through a main window from the file dialog, by path and from the list of recent
 * ones, and checks what a refusal leaves untouched. ProgramLoading puts a scripted answer in place
 * of the dialog and writes its files to a temporary folder; RecentPrograms adds settings that hold
 * the list and counts how often they are saved. A load that succeeds replaces the session's
 * program, which Stop later restores, and heads the list, while a failed one leaves a message and
 * the running machine as it was. The last test needs no window and checks how long caption lines
 * are shortened.
 */
#include "tests/mainwindow/WiredWindow.h"
#include "ui/TextFit.h"

#include "files/CartridgeWriter.h"
#include "files/ProgramFile.h"
#include "tests/platform/TemporaryFolder.h"

#include <SFML/Graphics/Image.hpp>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A main window whose file dialog answers from the test instead of the desktop.
class ProgramLoading : public WiredWindow {
protected:
    void SetUp() override
    {
        WiredWindow::SetUp();
        // The base set-up can end without a window, and the access to its parts is of no use then.
        if (!window)
            return;
        // Captures the fixture, so a test can change `answer` and `chosenPath` between calls and
        // the next dialog follows them.
        parts->chooseProgram = [this](std::string& path) {
            ++dialogsOpened;
            // The path is appended to what the caller passes in, so it comes out right only if the
            // window starts with an empty string.
            if (answer == Platform::DialogResult::Chosen)
                path += chosenPath;
            return answer;
        };
    }

    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.path + "/" + name;
        TemporaryFolder::write(path, bytes);
        return path;
    }

    std::string memoryAt0x200(std::size_t size) const
    {
        // The size is passed explicitly because programs contain zero bytes, at which a plain C
        // string would end.
        return std::string(reinterpret_cast<const char*>(machine->memory) + 0x200, size);
    }

    TemporaryFolder folder;
    // Cancelled by default: a test that opens the dialog without setting an answer loads nothing.
    Platform::DialogResult answer = Platform::DialogResult::Cancelled;
    std::string chosenPath;
    int dialogsOpened = 0;
};

TEST_F(ProgramLoading, ChosenFileIsLoadedAndClearsTheMessage)
{
    load({0x6001});
    window->showMessage("an old message");
    answer = Platform::DialogResult::Chosen;
    // The file begins with a zero byte, so the length 2 must be given or the string would be
    // empty.
    chosenPath = file("clear.ch8", std::string("\x00\xE0", 2));

    window->openProgram();

    EXPECT_EQ(dialogsOpened, 1);
    EXPECT_EQ(memoryAt0x200(3), std::string("\x00\xE0\x00", 3));
    EXPECT_EQ(machine->pc, 0x200);
    EXPECT_EQ(machine->status, Chip8::Initialized);
    // Compares addresses: the machine points at the session's own program and keeps no separate
    // copy behind this pointer.
    EXPECT_EQ(machine->program, &session->program());
    EXPECT_TRUE(parts->messageLabel->text.empty());
    // Unknown to the database: the title names the file, not its folder.
    EXPECT_EQ(titleText(session->setup(), window->programFileName()), "clear.ch8 - Chip8 Virtual Machine and debugger");
}

TEST_F(ProgramLoading, ControlOOpensTheDialog)
{
    // The braces set every modifier to false, so the first press is a plain O. The second differs
    // from it in control alone.
    sf::Event::KeyEvent key{};
    key.code = sf::Keyboard::O;
    window->handleShortcut(key);
    EXPECT_EQ(dialogsOpened, 0);
    key.control = true;
    window->handleShortcut(key);
    EXPECT_EQ(dialogsOpened, 1);
}

TEST_F(ProgramLoading, NoChoiceOrARefusedFileKeepsTheProgramStopReloads)
{
    window->openProgramFile(file("first.ch8", std::string("\x60\x07\x12\x02", 4)));
    ASSERT_TRUE(parts->messageLabel->text.empty()) << parts->messageLabel->text;
    // One step sets V0 to 7 and moves the counter to 202. From a fresh start, a stray reload of
    // the same program would go unnoticed.
    window->step();
    const Chip8::MachineState before = machine->getState();

    struct Case {
        const char* name;
        Platform::DialogResult answer;
        std::string path;
        std::vector<std::string> messageParts; // none: no message at all
    };
    // One byte above the limit, the smallest file that is too large: 65025 bytes against 65024.
    const std::string large = file("large.ch8", std::string(largestProgramSize + 1, '\xAA'));
    const std::string empty = file("empty.ch8", "");
    // The fault is on the second line, hence the `:2:` after the path in the message expected
    // below.
    const std::string faulty = file("faulty.8o", ": main\n  jump nowhere\n");
    const Case cases[] = {
        {"cancelled", Platform::DialogResult::Cancelled, "", {}},
        {"no dialog program", Platform::DialogResult::Unavailable, "", {"zenity", "kdialog", "chip8vm PROGRAM"}},
        {"too large", Platform::DialogResult::Chosen, large, {"large.ch8", "65025 bytes", "65024"}},
        {"empty", Platform::DialogResult::Chosen, empty, {"empty.ch8", "is empty"}},
        {"faulty source", Platform::DialogResult::Chosen, faulty, {faulty + ":2:", "nowhere"}},
        {"removed", Platform::DialogResult::Chosen, folder.path + "/gone.ch8", {"gone.ch8"}},
        {"a folder", Platform::DialogResult::Chosen, folder.path, {"folder"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Without this, the message of the case before could satisfy the check of this one.
        window->clearMessage();
        answer = testCase.answer;
        chosenPath = testCase.path;
        window->openProgram();
        // Both sides must agree: a cancelled dialog leaves no message, and every other case must
        // leave one.
        EXPECT_EQ(parts->messageLabel->text.empty(), testCase.messageParts.empty()) << parts->messageLabel->text;
        for (const std::string& part : testCase.messageParts)
            EXPECT_NE(parts->messageLabel->text.find(part), std::string::npos) << parts->messageLabel->text;
        EXPECT_EQ(machine->getState(), before);
        EXPECT_EQ(session->program(), std::vector<std::uint8_t>({0x60, 0x07, 0x12, 0x02}));
    }

    // Damages the running copy in memory, so the 07 found there after Stop must have come from the
    // session's program.
    machine->memory[0x201] = 0;
    window->stop(); // reloads the program that was loaded last, not the refused one
    EXPECT_EQ(memoryAt0x200(5), std::string("\x60\x07\x12\x02\x00", 5));
}

// Every action of the user's replaces or removes the message of an earlier one.
TEST_F(ProgramLoading, ANewActionTakesTheOldMessageAway)
{
    load({0x6001, 0x1202});
    // Keeps the slots written below inside the test's temporary folder.
    parts->slotFolder = folder.path + "/slots";
    // The order matters: slot index 4 is saved before it is loaded, or the load would report an
    // empty slot. Indexes start at 0 and messages count from 1, so index 2 is named "Slot 3".
    const struct {
        const char* name;
        std::function<void()> act;
        std::string expected; // the message after it
    } cases[] = {
        {"dialog cancelled", [&] { answer = Platform::DialogResult::Cancelled; window->openProgram(); }, ""},
        {"pause", [&] { window->pause(); }, ""},
        {"play", [&] { window->play(); }, ""},
        {"step", [&] { window->step(); }, ""},
        {"stop", [&] { window->stop(); }, ""},
        {"slot saved", [&] { window->saveState(4); }, ""},
        {"slot loaded", [&] { window->loadState(4); }, ""},
        {"empty slot", [&] { window->loadState(2); }, "Slot 3 is empty."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Put back before each case, so every action has an old message to remove.
        window->showMessage("an old message");
        testCase.act();
        EXPECT_EQ(parts->messageLabel->text, testCase.expected);
    }
}

} // namespace

namespace {

// The same window with settings to keep the recent programs in, counting their saves.
class RecentPrograms : public ProgramLoading {
protected:
    void SetUp() override
    {
        ProgramLoading::SetUp();
        session->settings = &settings;
        // Counts calls rather than writing a file, so a test can tell one save from two.
        session->onSettingsChanged = [this] { ++saves; };
    }

    // Clicks the recent program button `index` after the window has shown the list.
    void click(std::size_t index)
    {
        // The update brings the buttons in line with the list first. The callback is then called
        // directly, past any test of the mouse position or of visibility, so the handler itself
        // has to cope with a hidden button or page.
        window->update();
        parts->recentPanel->buttons[index]->callback();
    }

    Settings settings;
    int saves = 0;
};

TEST_F(RecentPrograms, LoadedFilesHeadTheListAndTheDialogStartsWhereTheLastOneWas)
{
    EXPECT_EQ(window->dialogFolder(), std::filesystem::current_path().string()) << "nothing loaded yet";
    // Makes both levels at once, since one program goes into `games` and the other into
    // `games/new`.
    std::filesystem::create_directories(folder.path + "/games/new");
    const std::string first = file("games/first.ch8", std::string("\x60\x01", 2));
    const std::string second = file("games/new/second.ch8", std::string("\x60\x02", 2));
    file("large.ch8", std::string(largestProgramSize + 1, '\xAA'));

    window->openProgramFile(folder.path + "/games/new/../first.ch8"); // kept as its plain full path
    window->openProgramFile(second);
    window->openProgramFile(folder.path + "/large.ch8"); // refused: not listed
    EXPECT_EQ(settings.recentPrograms, (std::vector<std::string>{second, first}));
    // The refused file lay in the temporary folder itself, so the dialog's folder must follow the
    // last load that succeeded, not the last attempt.
    EXPECT_EQ(window->dialogFolder(), folder.path + "/games/new");

    window->openProgramFile(first);
    // Loading a listed file again moves it to the front and adds no second entry.
    EXPECT_EQ(settings.recentPrograms, (std::vector<std::string>{first, second}));
    EXPECT_EQ(window->dialogFolder(), folder.path + "/games");
    // One save for each of the three successful loads; the refused file caused none.
    EXPECT_EQ(saves, 3);

    session->loadBuiltInProgram({0x12, 0x00}); // not a file: the list stays
    EXPECT_EQ(settings.recentPrograms.size(), 2u);
}

TEST_F(RecentPrograms, OneClickLoadsAListedProgramAndAMissingOneIsReportedAndTakenOff)
{
    const std::string first = file("first.ch8", std::string("\x60\x01\x12\x02", 4));
    const std::string gone = file("gone.ch8", std::string("\x60\x02", 2));
    window->openProgramFile(first);
    window->openProgramFile(gone);
    std::filesystem::remove(gone);
    // Clicks on the list count only while its page is on show, as the end of this test checks.
    parts->tabs->selectTab(MainWindow::recentTab);

    click(1); // first.ch8, under gone.ch8
    EXPECT_EQ(memoryAt0x200(4), std::string("\x60\x01\x12\x02", 4));
    EXPECT_EQ(settings.recentPrograms, (std::vector<std::string>{first, gone}));
    // Moves the machine off its starting state, so that a reload of first.ch8 would show up in the
    // comparisons with `before`.
    window->step();

    const Chip8::MachineState before = machine->getState();
    const int savesBefore = saves;
    click(1); // gone.ch8 now
    EXPECT_NE(parts->messageLabel->text.find("gone.ch8"), std::string::npos) << parts->messageLabel->text;
    EXPECT_NE(parts->messageLabel->text.find("recent programs"), std::string::npos) << parts->messageLabel->text;
    EXPECT_EQ(settings.recentPrograms, std::vector<std::string>{first});
    // Taking the missing file off the list is one change and is saved once.
    EXPECT_EQ(saves, savesBefore + 1);
    EXPECT_EQ(machine->getState(), before);

    click(1); // its button is hidden now, but hidden widgets still get clicks
    parts->tabs->selectTab(MainWindow::controlsTab);
    // The button at index 0 does name a program that exists. A load would put the counter back to
    // 200, so the equal state shows that the click was ignored.
    click(0); // the page is not on show
    EXPECT_EQ(machine->getState(), before);
    EXPECT_FALSE(parts->recentPanel->buttons[1]->visible);
}

// A start with programs in the list reads none of them: a cartridge whose options nest
// 60,000 levels deep crashed every start from the list, and a damaged or huge one slowed it.
// Only a click reads one, and a hostile one is refused with its reason.
TEST_F(RecentPrograms, TheListReadsNoProgramUntilOneIsClicked)
{
    // The JSON is well formed and its brackets balance, so the depth of nesting is the reason left
    // to refuse it.
    const std::string payload = "{\"program\": \": main loop again\\n\", \"options\": " + std::string(60000, '[') +
                                std::string(60000, ']') + "}";
    std::string gif;
    ASSERT_TRUE(encodeCartridge(payload, sf::Image(), gif));
    const std::string hostile = file("deep.gif", gif);
    const std::string source = file("game.8o", ": main\n  v0 := 7\n  loop again\n");
    // The list is filled directly, because opening the files to get them listed would itself read
    // them.
    settings.recentPrograms = {hostile, source};

    // The kernel notes every open of a watched file as it happens.
    const int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // The watches start after both files are written, so the test's own writes are not taken for
    // reads by the window.
    for (const std::string& path : settings.recentPrograms)
        ASSERT_GE(inotify_add_watch(watcher, path.c_str(), IN_OPEN | IN_ACCESS), 0);
    const auto opened = [watcher] {
        char events[4096];
        // The descriptor does not block, so with no event waiting the read fails and the answer is
        // false. A read also takes the events it returns out of the queue, so a later call reports
        // newer ones.
        return read(watcher, events, sizeof events) > 0;
    };
    parts->tabs->selectTab(MainWindow::recentTab);
    window->update();
    EXPECT_FALSE(opened()) << "showing the list read a program";
    EXPECT_EQ(parts->recentPanel->buttons[0]->caption.getString().toAnsiString().substr(0, 9), "deep.gif\n");
    EXPECT_EQ(parts->recentPanel->buttons[1]->caption.getString().toAnsiString().substr(0, 8), "game.8o\n");

    const Chip8::MachineState before = machine->getState();
    click(0);
    EXPECT_TRUE(opened());
    EXPECT_NE(parts->messageLabel->text.find("nests deeper than 64 levels"), std::string::npos)
        << parts->messageLabel->text;
    EXPECT_EQ(machine->getState(), before);
    // The refused cartridge stays on the list, unlike a missing file, so the source is still at
    // index 1. It assembles `v0 := 7` to the bytes 60 07.
    click(1);
    EXPECT_EQ(memoryAt0x200(2), std::string("\x60\x07", 2));
    close(watcher);
}

TEST(RecentProgramsPanel, LongCaptionLinesLoseTheirMiddleAndNoCharacterIsCut)
{
    const std::string fits(RecentProgramsPanel::lineLength, 'a');
    // A line of exactly the permitted length must come back unchanged; shortening starts one
    // character later.
    EXPECT_EQ(UI::shortenMiddle(fits, RecentProgramsPanel::lineLength), fits);

    const std::string longName = "a-very-long-program-name-that-goes-on-and-on.ch8";
    const std::string shortened = UI::shortenMiddle(longName, RecentProgramsPanel::lineLength);
    EXPECT_EQ(shortened.size(), RecentProgramsPanel::lineLength);
    EXPECT_EQ(shortened.substr(0, 10), longName.substr(0, 10));
    EXPECT_EQ(shortened.substr(shortened.size() - 10), longName.substr(longName.size() - 10));
    EXPECT_NE(shortened.find("..."), std::string::npos);

    // Two-byte characters where the tail's cut falls: only whole ones are kept.
    std::string accents(40, 'x');
    // The line is 40 one-byte characters followed by 20 of two bytes: 60 characters in 80 bytes.
    for (int count = 0; count < 20; ++count)
        accents += "\u00e9";
    const std::string line = UI::shortenMiddle(accents, RecentProgramsPanel::lineLength);
    const std::size_t tail = line.find("...") + 3;
    // A missing "..." makes find() return npos, and adding 3 wraps round to 2. The comparison with
    // the same sum catches that case before the tail is used.
    ASSERT_NE(tail, std::string::npos + 3);
    const std::string kept = line.substr(tail);
    // An odd count would mean that half a character was kept at the cut.
    ASSERT_EQ(kept.size() % 2, 0u) << kept;
    for (std::size_t at = 0; at < kept.size(); at += 2)
        EXPECT_EQ(kept.substr(at, 2), "\u00e9") << "cut inside a character: " << kept;
    // Each é takes two bytes, so subtracting half the tail's bytes gives characters: a tail of 6
    // bytes counts as 3.
    EXPECT_LE(line.size() - kept.size() / 2, RecentProgramsPanel::lineLength); // characters, not bytes
}

} // namespace
