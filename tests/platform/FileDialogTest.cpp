/*
 * Runs the file dialog code against small shell scripts that pose as zenity and kdialog. A test
 * first adds the programs it wants to the scratch folder, then calls choose, which searches that
 * folder, and finally compares the result, the path and the arguments the script wrote down. The
 * programs must therefore be in place before the call. The last test drives a real zenity window
 * with xdotool instead.
 */
#include "platform/FileDialog.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Platform::DialogResult;

namespace {

// A folder of stand-in dialog programs. Each records its arguments, one per
// line, in `arguments`, prints the content of `answer` and exits with `status`.
class FakeDialogs : public ::testing::Test {
protected:
    void addProgram(const std::string& name, int status = 0, const std::string& answer = "")
    {
        // The answer is printed from a file rather than written into the script, so quotes,
        // backticks and `$(...)` in it are never read by a shell.
        const std::string answerFile = folder.path + "/" + name + ".answer";
        TemporaryFolder::write(answerFile, answer);
        const std::string script = folder.path + "/" + name;
        // printf repeats its format for each argument, which puts each on its own line; an
        // argument that holds a newline takes two. The redirection truncates, so only the latest
        // run is kept.
        TemporaryFolder::write(script, "#!/bin/sh\n"
                                       "printf '%s\\n' \"$@\" > '" + argumentsFile + "'\n"
                                       "cat '" + answerFile + "'\n"
                                       "exit " + std::to_string(status) + "\n");
        // Without the execute bit the script would count as no program at all, which the kdialog
        // test makes use of.
        chmod(script.c_str(), 0755);
    }

    DialogResult choose(std::string& path, sf::WindowHandle owner = 0)
    {
        // The search path is given explicitly, so dialogs installed on the machine are not picked
        // up. Its first folder does not exist and has to be passed over.
        return Platform::chooseProgramFile(owner, startFolder, path, "/nonexistent:" + folder.path);
    }

    std::vector<std::string> arguments() const
    {
        std::vector<std::string> lines;
        std::istringstream stream(TemporaryFolder::read(argumentsFile));
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }

    // Has to stay ahead of `argumentsFile`, which is built from its path.
    TemporaryFolder folder;
    const std::string argumentsFile = folder.path + "/arguments";
    // Every character a shell would treat specially.
    const std::string startFolder = "/home/a user/it's \"odd\"; $(touch pwned) `x` *";
};

} // namespace

TEST_F(FakeDialogs, ZenityGetsTitleFiltersAndStartFolderLiterally)
{
    addProgram("zenity", 0, startFolder + "/game.ch8\n");
    // Also present but with another answer, so the result shows which program is preferred when
    // both can run.
    addProgram("kdialog", 0, "/not/this.ch8\n");
    // Not empty, to show that the chosen name is appended to what the string already holds. The
    // newline that ends the program's answer must not come with it.
    std::string path = "kept:";

    EXPECT_EQ(choose(path, 1234), DialogResult::Chosen);
    EXPECT_EQ(path, "kept:" + startFolder + "/game.ch8");
    // Patterns are listed in lower and upper case, and the slash after the start folder marks it
    // as a folder to open rather than a file to select. The owner 1234 appears in none of these
    // arguments.
    const std::vector<std::string> expected{"--file-selection", "--title=Choose program",
                                            "--file-filter=All Chip8 programs | *.ch8 *.c8 *.sc *.sc8 *.xo8 *.8o *.gif "
                                            "*.CH8 *.C8 *.SC *.SC8 *.XO8 *.8O *.GIF",
                                            "--file-filter=All files | *",
                                            "--file-filter=Saved states | *.c8state *.C8STATE", "--filename=" + startFolder + "/"};
    EXPECT_EQ(arguments(), expected);
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/pwned"));
}

TEST_F(FakeDialogs, KdialogServesWhereZenityIsMissing)
{
    addProgram("kdialog", 0, "/roms/pong.c8\n");
    TemporaryFolder::write(folder.path + "/zenity", "not a program"); // present but not executable
    std::string path;

    EXPECT_EQ(choose(path, 1234), DialogResult::Chosen);
    EXPECT_EQ(path, "/roms/pong.c8");
    // These eight lines come from seven arguments. The owner handle is passed on in decimal after
    // --attach.
    const std::vector<std::string> expected{"--getopenfilename", startFolder,
                                            "*.ch8 *.c8 *.sc *.sc8 *.xo8 *.8o *.gif|All Chip8 programs", "*|All files",
                                            "--title", "Choose program", "--attach", "1234"};
    EXPECT_EQ(arguments(), expected); // the two filters are separated by a newline
}

TEST_F(FakeDialogs, AnythingButAChosenNameLeavesThePathAlone)
{
    struct Case {
        const char* name;
        int status;
        const char* answer;
        DialogResult expected;
    };
    // The exit status decides before the output does: status 1 with a valid name is still a
    // cancel. With status 0 the name must hold more than a newline.
    const Case cases[] = {
        {"cancel", 1, "", DialogResult::Cancelled},
        {"cancel with output", 1, "/roms/pong.c8\n", DialogResult::Cancelled},
        {"empty answer", 0, "", DialogResult::Cancelled},
        {"bare newline", 0, "\n", DialogResult::Cancelled},
        {"dialog error", 255, "", DialogResult::Cancelled},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        addProgram("zenity", testCase.status, testCase.answer);
        // As names are appended, even a stray newline from the answer would change this string.
        std::string path = "unchanged";
        EXPECT_EQ(choose(path), testCase.expected);
        EXPECT_EQ(path, "unchanged");
    }
}

TEST_F(FakeDialogs, UnavailableWithoutEitherProgram)
{
    // No program has been added, so the search finds neither name. This is told apart from a
    // cancel, where a dialog did run.
    std::string path = "unchanged";
    EXPECT_EQ(choose(path), DialogResult::Unavailable);
    EXPECT_EQ(path, "unchanged");
}

TEST_F(FakeDialogs, DialogInheritsNoOpenFiles)
{
    // Stands for the window system connection, which has no close-on-exec flag. The dialog
    // looks for it by the file it names: its descriptor's number may be taken again by the
    // shell's own pipe while the listing runs.
    const std::string marker = folder.path + "/inherited-marker";
    TemporaryFolder::write(marker, "");
    // Opened without O_CLOEXEC, so a child process would keep this descriptor across exec unless
    // it is closed on purpose.
    const int inheritable = open(marker.c_str(), O_RDONLY);
    ASSERT_GE(inheritable, 0);
    const std::string script = folder.path + "/zenity";
    // `$$` is the process id of the script's shell, so the listing shows what the dialog program
    // itself inherited. tr joins the lines into one, as the listing travels back in place of a
    // file name.
    TemporaryFolder::write(script, "#!/bin/sh\nls -l /proc/$$/fd | tr '\\n' ' '\n");
    chmod(script.c_str(), 0755);
    std::string descriptors;

    EXPECT_EQ(choose(descriptors), DialogResult::Chosen);
    close(inheritable);
    // Guards the check after it: if the listing had failed, the marker would be missing for the
    // wrong reason. The pipe that carries the answer has to appear in a real one.
    EXPECT_NE(descriptors.find("pipe:"), std::string::npos) << "no listing of the dialog's descriptors: " << descriptors;
    EXPECT_EQ(descriptors.find("inherited-marker"), std::string::npos) << "dialog sees descriptors: " << descriptors;
}

TEST(RealDialog, ZenityReturnsTheTypedFile)
{
    if (std::getenv("DISPLAY") == nullptr || std::system("command -v zenity xdotool > /dev/null") != 0)
        GTEST_SKIP() << "needs an X display, zenity and xdotool";
    TemporaryFolder folder;
    const std::string startFolder = folder.path + "/my roms";
    std::filesystem::create_directory(startFolder);
    TemporaryFolder::write(startFolder + "/game.ch8", "\x00\xE0");

    // Types the full path into the dialog once it is up; closes it by force
    // if it is still there 10 s later, so a failure cannot hang the run.
    std::thread user([&] {
        // The search waits up to 20 s for the window. After typing, 100 rounds of 0.1 s make up
        // the 10 s of grace, and the script ends as soon as the window is gone.
        const std::string script =
            "w=$(timeout 20 xdotool search --sync --name 'Choose program' | head -1) && sleep 2"
            " && xdotool windowfocus --sync \"$w\" && xdotool type --delay 20 '" + startFolder + "/game.ch8'"
            " && xdotool key Return; for i in $(seq 100); do"
            " xdotool search --name 'Choose program' > /dev/null 2>&1 || exit 0; sleep 0.1; done;"
            " xdotool search --name 'Choose program' windowkill 2>/dev/null";
        std::system(script.c_str());
    });
    std::string path;
    // Blocks until the dialog closes, which is why the typing runs in a thread started beforehand.
    // No search path is given here, unlike in the fixture.
    const DialogResult result = Platform::chooseProgramFile(0, startFolder, path);
    // The thread uses `startFolder` by reference, and destroying a thread that was not joined
    // would end the whole program.
    user.join();

    EXPECT_EQ(result, DialogResult::Chosen);
    EXPECT_EQ(path, startFolder + "/game.ch8");
}
