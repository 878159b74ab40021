#include "tests/e2e/DesktopTest.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A source that draws a 4 x 3 outline at `column`, row 5, and stays there.
std::string boxAt(int column)
{
    return ": main\n  v0 := " + std::to_string(column) +
           "\n  v1 := 5\n  i := box\n  sprite v0 v1 3\n: forever\n  jump forever\n: box\n  0xF0 0x90 0xF0\n";
}

// The outline of boxAt(column) and nothing else is on the screen.
auto showsBoxAt(int column)
{
    return [column](const MachinePicture& shown) {
        return shown.litCount() == 10 && shown.lit(column, 5) && shown.lit(column + 3, 7) && !shown.lit(column + 1, 6);
    };
}

// The message line of the tool bar, right of the slots, as pixels; "" without a window picture.
std::string messageLine(const sf::Image& shot)
{
    if (shot.getSize().x < 1280 || shot.getSize().y < 60)
        return "";
    std::string pixels;
    for (unsigned y = 4; y < 56; ++y)
        for (unsigned x = 972; x < 1276; ++x) {
            const sf::Color c = shot.getPixel(x, y);
            pixels += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
        }
    return pixels;
}

// True when the message line is blank: every pixel the toolbar's.
bool blank(const std::string& line)
{
    for (std::size_t at = 3; at < line.size(); at += 3)
        if (line.compare(at, 3, line, 0, 3) != 0)
            return false;
    return !line.empty();
}

using ReloadOnSave = DesktopTest;

// The author's loop: the program runs from its source, and each save runs anew, whether the
// editor writes the file in place or renames a new file over it; a save that does not
// assemble is told on the message line and leaves the program that runs alone.
TEST_F(ReloadOnSave, EachSaveOfTheSourceRunsAndAFaultySaveLeavesTheProgramRunning)
{
    const std::filesystem::path source = folder.path / "game.8o";
    std::ofstream(source) << boxAt(10);
    start({source.string()});
    MachinePicture picture = waitForPicture(showsBoxAt(10));
    ASSERT_TRUE(showsBoxAt(10)(picture)) << picture.text();
    EXPECT_TRUE(blank(messageLine(app->screenshot())));

    std::ofstream(source) << boxAt(30); // in place
    picture = waitForPicture(showsBoxAt(30));
    EXPECT_TRUE(showsBoxAt(30)(picture)) << picture.text();
    std::string told;
    EXPECT_TRUE(waitUntil(5, [&] { return !blank(told = messageLine(app->screenshot())); })) << "\"Reloaded\" is not shown";

    const std::filesystem::path scratch = folder.path / ".game.8o.new";
    std::ofstream(scratch) << boxAt(50);
    std::filesystem::rename(scratch, source); // by rename
    picture = waitForPicture(showsBoxAt(50));
    EXPECT_TRUE(showsBoxAt(50)(picture)) << picture.text();

    std::ofstream(source) << ": main\n  v0 := 20\n  jump nowhere\n";
    EXPECT_TRUE(waitUntil(5, [&] {
        const std::string now = messageLine(app->screenshot());
        return !now.empty() && !blank(now) && now != told;
    })) << "the fault is not shown";
    picture = MachinePicture(app->screenshot());
    EXPECT_TRUE(showsBoxAt(50)(picture)) << picture.text();
    EXPECT_TRUE(app->process.running());

    // Mended, it runs again.
    std::ofstream(source) << boxAt(20);
    picture = waitForPicture(showsBoxAt(20));
    EXPECT_TRUE(showsBoxAt(20)(picture)) << picture.text();
}

// The Controls tab's switch turns watching off, and the settings file remembers it.
TEST_F(ReloadOnSave, TheControlsSwitchTurnsItOffAndIsRemembered)
{
    const std::filesystem::path source = folder.path / "game.8o";
    std::ofstream(source) << boxAt(10);
    start({source.string()});
    ASSERT_TRUE(showsBoxAt(10)(waitForPicture(showsBoxAt(10))));

    app->click(reloadOnSaveButton[0], reloadOnSaveButton[1]);
    const std::filesystem::path settings = folder.path / "config" / "chip8vm" / "settings.json";
    EXPECT_TRUE(waitUntil(5, [&] { return readFile(settings).find(R"("reloadOnSave": false)") != std::string::npos; }))
        << readFile(settings);
    std::ofstream(source) << boxAt(30);
    // Well past the watcher's quiet time and a few passes: the first program still runs.
    EXPECT_FALSE(waitUntil(1, [&] { return showsBoxAt(30)(MachinePicture(app->screenshot())); }));

    app->click(reloadOnSaveButton[0], reloadOnSaveButton[1]);
    EXPECT_TRUE(waitUntil(5, [&] { return readFile(settings).find(R"("reloadOnSave": true)") != std::string::npos; }))
        << readFile(settings);
    std::ofstream(source) << boxAt(40);
    const MachinePicture picture = waitForPicture(showsBoxAt(40));
    EXPECT_TRUE(showsBoxAt(40)(picture)) << picture.text();
}

} // namespace
