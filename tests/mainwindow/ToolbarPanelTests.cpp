#include "tests/mainwindow/WiredWindow.h"

#include "mainwindow/ToolbarPanel.h"
#include "tests/platform/TemporaryFolder.h"

#include <ctime>
#include <string>

namespace {

// A local time on the given day.
std::time_t localTime(int year, int month, int day, int hour, int minute)
{
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

TEST(SlotCaption, NumberFromOneAndTheTimeOfTheSave)
{
    const std::time_t now = localTime(2026, 12, 17, 15, 30);
    struct Case {
        int slot;
        std::optional<std::time_t> saved;
        const char* expected;
    };
    const Case cases[] = {
        {0, std::nullopt, "1  empty"},
        {4, localTime(2026, 12, 17, 9, 5), "5  09:05"},   // today: the time
        {2, localTime(2026, 12, 16, 23, 59), "3  Dec 16"}, // another day this year
        {1, localTime(2025, 12, 17, 15, 30), "2  2025-12-17"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotCaption(c.slot, c.saved, now), c.expected);
}

using Toolbar = WiredWindow;

TEST_F(Toolbar, ASaveShowsItsTimeOverThePreview)
{
    TemporaryFolder folder;
    window->stateFolder = folder.path + "/savestates";
    for (int slot = 0; slot < MainWindow::SlotCount; ++slot)
        window->showSlotPicture(slot);
    EXPECT_EQ(window->toolbarPanel->slotCaptions[3]->text, "4  empty");

    load({0x1200});
    window->update();
    window->saveState(3);
    EXPECT_EQ(window->toolbarPanel->slotCaptions[3]->text, slotCaption(3, std::time(nullptr), std::time(nullptr)));
    EXPECT_EQ(window->toolbarPanel->slotCaptions[4]->text, "5  empty");
}

TEST_F(Toolbar, ALongPathInAMessageLosesItsMiddleNotItsEnds)
{
    window->onResize(1280, 720);
    const std::string folder = "/home/somebody/with/a/rather/deep/folder/tree/of/programs/and/more/folders";
    const std::string message = "Could not read " + folder + "/pong.ch8: it is empty.";
    window->showMessage(message);
    EXPECT_EQ(window->messageLabel->text, message); // the whole text is kept

    std::string shown;
    for (const sf::Text& line : window->messageLabel->lines)
        shown += line.getString().toAnsiString() + " ";
    EXPECT_NE(shown.find("Could not read /home/"), std::string::npos) << shown;
    EXPECT_NE(shown.find(".../"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/pong.ch8: it is empty. "), std::string::npos) << shown;
    EXPECT_LT(shown.size(), message.size()) << shown;
}

} // namespace
