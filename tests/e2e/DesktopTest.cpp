/*
 * Drives the real application on a virtual display for one test at a time. SetUp prepares the
 * scratch folder and the settings path, so it comes before any start. start launches the
 * application, keeps it in app and sends its standard error to a file that errorOutput reads back.
 * runFromScratchFolder only changes which program a later start runs, so a test calls it first.
 */
#include "tests/e2e/DesktopTest.h"

#include <cstdlib>

#include "tests/e2e/WaitUntil.h"

#include <fstream>
#include <iterator>
#include <sstream>

void DesktopTest::SetUp()
{
    if (display.name.empty())
        GTEST_SKIP() << "no virtual display: Xvfb could not be started";
    // Fatal, so the test body does not run: with an empty path, "config" would be relative to the
    // working directory.
    ASSERT_FALSE(folder.path.empty());
    // The application remembers choices in its settings: each test keeps its own, never the user's.
    setenv("XDG_CONFIG_HOME", (folder.path / "config").c_str(), 1);
}

AppUnderTest& DesktopTest::start(const std::vector<std::string>& arguments, int outputFd, int inputFd)
{
    // On a second start the new application is constructed before the assignment destroys the old
    // one.
    app = std::make_unique<AppUnderTest>(arguments, (folder.path / "stderr.txt").string(), outputFd, inputFd,
                                         executable);
    // EXPECT rather than ASSERT, since an ASSERT can't be used in a function that returns a value.
    // The test goes on even without a window.
    EXPECT_TRUE(app->waitForWindow()) << "no window appeared; standard error:\n" << errorOutput();
    return *app;
}

void DesktopTest::runFromScratchFolder()
{
    // A hard link, not a symbolic one: the program finds its folder through /proc/self/exe.
    const std::filesystem::path built(chip8vmPath());
    const std::filesystem::path copy = folder.path / "chip8vm";
    std::error_code error;
    // The error_code form doesn't throw: a hard link can't cross file systems, and then the
    // program is copied instead.
    std::filesystem::create_hard_link(built, copy, error);
    if (error)
        std::filesystem::copy_file(built, copy, std::filesystem::copy_options::overwrite_existing);
    // The copy looks beside itself for its resources, so the built program's folder is linked
    // there.
    std::filesystem::create_directory_symlink(built.parent_path() / "resources", folder.path / "resources");
    executable = copy.string();
}

std::string DesktopTest::writeProgram(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const std::string path = (folder.path / name).string();
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string DesktopTest::errorOutput() const
{
    return readFile(folder.path / "stderr.txt");
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::filesystem::path DesktopTest::testProgram(const std::string& name)
{
    const std::filesystem::path path = std::filesystem::path(CHIP8VM_ROMS_DIR) / name;
    return std::filesystem::exists(path) ? path : std::filesystem::path();
}

void DesktopTest::loadThroughDialog(const std::string& path)
{
    app->pressKeys("ctrl+o");
    std::string dialog;
    // A failed ASSERT leaves only this function. The calling test continues and fails on its own
    // checks.
    ASSERT_TRUE(waitUntil(15, [&] {
        std::string found;
        runTool({"xdotool", "search", "--onlyvisible", "--name", "^Choose program$"}, &found);
        // Takes the first window number printed. With no match, dialog stays empty and the search
        // is repeated.
        std::istringstream(found) >> dialog;
        return !dialog.empty();
    })) << "the file dialog did not open";
    // With no window manager the dialog does not take the focus by itself.
    runTool({"xdotool", "windowfocus", "--sync", dialog});
    // Control+L opens the chooser's location field, which takes a typed path.
    runTool({"xdotool", "key", "ctrl+l"});
    runTool({"xdotool", "type", "--delay", "10", path});
    runTool({"xdotool", "key", "Return"});
    // xdotool search exits with a non-zero status once no visible window has that title.
    EXPECT_TRUE(waitUntil(10, [&] {
        return runTool({"xdotool", "search", "--onlyvisible", "--name", "^Choose program$"}) != 0;
    })) << "the file dialog did not close";
}
