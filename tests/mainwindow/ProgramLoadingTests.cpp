#include "tests/mainwindow/WiredWindow.h"

#include "files/ProgramFile.h"
#include "tests/platform/TemporaryFolder.h"

#include <string>

namespace {

// A main window whose file dialog answers from the test instead of the desktop.
class ProgramLoading : public WiredWindow {
protected:
    void SetUp() override
    {
        WiredWindow::SetUp();
        if (!window)
            return;
        window->chooseProgram = [this](std::string& path) {
            ++dialogsOpened;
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
        return std::string(reinterpret_cast<const char*>(machine->memory) + 0x200, size);
    }

    TemporaryFolder folder;
    Platform::DialogResult answer = Platform::DialogResult::Cancelled;
    std::string chosenPath;
    int dialogsOpened = 0;
};

TEST_F(ProgramLoading, ChosenFileIsLoadedAndClearsTheMessage)
{
    load({0x6001});
    window->showMessage("an old message");
    answer = Platform::DialogResult::Chosen;
    chosenPath = file("clear.ch8", std::string("\x00\xE0", 2));

    window->openProgram();

    EXPECT_EQ(dialogsOpened, 1);
    EXPECT_EQ(memoryAt0x200(3), std::string("\x00\xE0\x00", 3));
    EXPECT_EQ(machine->pc, 0x200);
    EXPECT_EQ(machine->status, Chip8::Initialized);
    EXPECT_EQ(machine->program, &session->program());
    EXPECT_TRUE(window->messageLabel->text.empty());
}

TEST_F(ProgramLoading, ControlOOpensTheDialog)
{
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
    ASSERT_TRUE(window->messageLabel->text.empty()) << window->messageLabel->text;
    window->step();
    const Chip8::MachineState before = machine->getState();

    struct Case {
        const char* name;
        Platform::DialogResult answer;
        std::string path;
        std::vector<std::string> messageParts; // none: no message at all
    };
    const std::string large = file("large.ch8", std::string(maxProgramSize + 1, '\xAA'));
    const std::string empty = file("empty.ch8", "");
    const Case cases[] = {
        {"cancelled", Platform::DialogResult::Cancelled, "", {}},
        {"no dialog program", Platform::DialogResult::Unavailable, "", {"zenity", "kdialog", "chip8vm PROGRAM"}},
        {"too large", Platform::DialogResult::Chosen, large, {"large.ch8", "3584 bytes", "3583"}},
        {"empty", Platform::DialogResult::Chosen, empty, {"empty.ch8", "is empty"}},
        {"removed", Platform::DialogResult::Chosen, folder.path + "/gone.ch8", {"gone.ch8"}},
        {"a folder", Platform::DialogResult::Chosen, folder.path, {"folder"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        window->clearMessage();
        answer = testCase.answer;
        chosenPath = testCase.path;
        window->openProgram();
        EXPECT_EQ(window->messageLabel->text.empty(), testCase.messageParts.empty()) << window->messageLabel->text;
        for (const std::string& part : testCase.messageParts)
            EXPECT_NE(window->messageLabel->text.find(part), std::string::npos) << window->messageLabel->text;
        EXPECT_EQ(machine->getState(), before);
        EXPECT_EQ(session->program(), std::vector<std::uint8_t>({0x60, 0x07, 0x12, 0x02}));
    }

    machine->memory[0x201] = 0;
    window->stop(); // reloads the program that was loaded last, not the refused one
    EXPECT_EQ(memoryAt0x200(5), std::string("\x60\x07\x12\x02\x00", 5));
}

} // namespace
