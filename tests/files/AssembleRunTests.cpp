/*
 * Runs the --assemble and --disassemble commands inside the test process and judges them by exit
 * status, error text and the files they leave. The fixture passes an argument list through the
 * real command line parser, then to runAssemble or runDisassemble, with inputs and outputs in a
 * temporary folder. The tests go from output names and failures, through round trips of whole
 * programs, to cartridges, whose source, options and picture are read back from the GIF written.
 * The test of a profile's option words needs neither files nor a command line.
 */
#include "app/AssembleRun.h"

#include "app/CommandLine.h"
#include "files/Cartridge.h"
#include "files/CartridgeOptions.h"
#include "files/CartridgeWriter.h"
#include "files/DisplayPicture.h"
#include "files/ProgramFile.h"
#include "session/MachineSetup.h"
#include "tests/platform/TemporaryFolder.h"
#include "vm/Profile.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <sstream>
#include <tuple>

namespace {

// Sets v0 to 5, then jumps to itself.
const std::string goodSource = ": main\n  v0 := 5\n  loop again\n";
// 60 05 stands at 0x200 and puts 5 into v0; 12 02 stands at 0x202 and jumps to 0x202, so the
// program stays there.
const std::string goodProgram("\x60\x05\x12\x02", 4);
// Jumps to a label that is never defined, on its second line.
const std::string faultySource = ": main\n  jump nowhere\n";

// GoogleTest builds a new fixture for each test, so the folder and the error stream are shared by
// the runs within one test but not between tests.
class AssembleRun : public ::testing::Test {
protected:
    // Gives the exit status, while the messages stay in err until the next run. Arguments that ask
    // for neither command fail the expectation with the parser's error, but EXPECT does not
    // return, so runAssemble is called even then.
    int run(const std::vector<std::string>& arguments)
    {
        // Without this, the checks on how the error text starts would see the messages of an
        // earlier run.
        err.str("");
        const CommandLine commandLine = parseCommandLine(arguments);
        if (commandLine.action == CommandLine::Action::Disassemble)
            return runDisassemble(commandLine, err);
        EXPECT_EQ(commandLine.action, CommandLine::Action::Assemble) << commandLine.error;
        return runAssemble(commandLine, err);
    }

    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.path + "/" + name;
        TemporaryFolder::write(path, bytes);
        return path;
    }

    TemporaryFolder folder;
    std::ostringstream err;
};

TEST_F(AssembleRun, WritesTheProgramBesideTheSourceOrWhereOutputSays)
{
    const std::string source = file("my game.8o", goodSource);
    // With no --output the source's ending is replaced: "my game.8o" gives "my game.ch8" in the
    // same folder.
    EXPECT_EQ(run({"--assemble", source}), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/my game.ch8"), goodProgram);

    // An existing file named by --output is replaced, and its ending .xo8 makes no difference to
    // the bytes.
    const std::string output = file("old.xo8", "an older program");
    EXPECT_EQ(run({"--assemble", source, "--output", output}), 0);
    EXPECT_EQ(TemporaryFolder::read(output), goodProgram);
    // Comparing the whole listing also catches stray files, such as a temporary one left behind by
    // the writer.
    EXPECT_EQ(folder.entries(), (std::set<std::string>{"my game.8o", "my game.ch8", "old.xo8"}));
}

// Whatever goes wrong, no output file is written and an old one stays as it was, for
// --assemble and --disassemble alike.
TEST_F(AssembleRun, AFaultWritesNothingAndKeepsTheOldOutput)
{
    const std::string faulty = file("faulty.8o", faultySource);
    const std::string good = file("good.8o", goodSource);
    // This is also the default output of faulty.8o, so the first case below puts it at risk
    // without naming it.
    const std::string old = file("faulty.ch8", "an older program");
    const std::string empty = file("empty.8o", ": main\n# nothing here yet\n");
    // More than the 3583 bytes its cartridge's options allow.
    std::string bytes = ": main loop again\n";
    // The jump takes two bytes and each number one, which gives the 4002 bytes named in the
    // expected messages.
    for (int count = 0; count < 4000; ++count)
        bytes += "1 ";
    std::string cartridgeGif;
    ASSERT_TRUE(encodeCartridge(cartridgePayload(bytes, OctoOptions()), sf::Image(), cartridgeGif));
    const std::string cartridge = file("cart.gif", cartridgeGif);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string errStart;
        std::string errPart;
    } cases[] = {
        {"fault in the source", {"--assemble", faulty}, 1, faulty + ":2:", "nowhere"},
        {"missing source", {"--assemble", folder.path + "/gone.8o", "--output", old}, 1, "Cannot load", "gone.8o"},
        {"output in a missing folder", {"--assemble", good, "--output", folder.path + "/no/such.ch8"}, 1,
         "Cannot write", "no/such.ch8"},
        {"output is the source", {"--assemble", good, "--output", folder.path + "/./good.8o"}, 2, "chip8vm: ",
         "is the source itself"},
        {"missing program", {"--disassemble", folder.path + "/gone.ch8", "--output", old}, 1, "Cannot load",
         "gone.ch8"},
        {"fault in the disassembled source", {"--disassemble", faulty, "--output", old}, 1, faulty + ":2:",
         "nowhere"},
        {"disassembly in a missing folder", {"--disassemble", good, "--output", folder.path + "/no/such.8o"}, 1,
         "Cannot write", "no/such.8o"},
        {"disassembly is the program", {"--disassemble", good}, 2, "chip8vm: ", "is the program itself"},
        {"no bytes", {"--assemble", empty, "--output", old}, 1, "Cannot assemble \"" + empty + "\"",
         "it assembles to no bytes, and a program needs at least one instruction; nothing is written."},
        {"no bytes, as a cartridge", {"--assemble", empty, "--output", folder.path + "/empty.gif"}, 1,
         "Cannot assemble", "no bytes"},
        {"more than its cartridge's machine holds", {"--assemble", cartridge, "--output", old}, 1,
         "Cannot assemble \"" + cartridge + "\"",
         "it assembles to 4002 bytes, more than the 3583 that fit on its machine, modernChip8 (cartridge options)"},
        {"the same, as a cartridge", {"--assemble", cartridge, "--output", folder.path + "/again.gif"}, 1,
         "Cannot assemble", "4002 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.arguments), c.status);
        // rfind with position 0 can match only at the very start, so this asks whether the text
        // begins with errStart.
        EXPECT_EQ(err.str().rfind(c.errStart, 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.errPart), std::string::npos) << err.str();
        // The cases share these files and run in order, so a case that damaged one would also
        // spoil the cases after it. That is why contents and listing are checked again after each.
        EXPECT_EQ(TemporaryFolder::read(old), "an older program");
        EXPECT_EQ(TemporaryFolder::read(good), goodSource);
        EXPECT_EQ(folder.entries(),
                  (std::set<std::string>{"faulty.8o", "faulty.ch8", "good.8o", "empty.8o", "cart.gif"}));
    }
}

// --disassemble then --assemble gives back each program of the shared folders byte for byte.
TEST_F(AssembleRun, DisassemblyAssemblesBackToEveryProgramOfTheSharedFolders)
{
    namespace fs = std::filesystem;
    // Counted so that a run which found no programs is reported as skipped and not as passed.
    int programs = 0;
    for (const fs::path& shared : {fs::path(CHIP8VM_ROMS_DIR), fs::path(CHIP8VM_OCTO_DIR) / "examples"}) {
        if (!fs::is_directory(shared))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(shared)) {
            // The iterator does not go down into subfolders, so only .ch8 files lying directly in
            // the two folders take part.
            if (entry.path().extension() != ".ch8")
                continue;
            SCOPED_TRACE(entry.path().filename().string());
            // Both names are used again for each program. The ASSERTs on the two commands stop the
            // test at a failure, before output left by the previous program could be compared.
            const std::string source = folder.path + "/out.8o", again = folder.path + "/again.ch8";
            ASSERT_EQ(run({"--disassemble", entry.path().string(), "--output", source}), 0) << err.str();
            ASSERT_EQ(run({"--assemble", source, "--output", again}), 0) << err.str();
            EXPECT_EQ(TemporaryFolder::read(again), TemporaryFolder::read(entry.path().string()));
            ++programs;
        }
    }
    if (programs == 0)
        GTEST_SKIP() << "no programs in " << CHIP8VM_ROMS_DIR << " or " << CHIP8VM_OCTO_DIR;
}

// The program is read as the machine of --profile reads it; auto guesses it for an unknown program.
TEST_F(AssembleRun, DisassemblyReadsTheProgramAsTheProfilesMachineDoes)
{
    // The length is needed: the text begins with a zero byte, and without the 4 the string would
    // be empty. 00 FF switches to high resolution and 12 02, at 0x202, jumps to itself.
    const std::string program = file("hires.ch8", std::string("\x00\xFF\x12\x02", 4));
    EXPECT_EQ(run({"--disassemble", program}), 0) << err.str();
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/hires.8o"),
              "# Octo source written by chip8vm --disassemble for the profile modernSuperchip\n"
              ": main\n\thires\n: label-202\n\tjump label-202\n");
    // The second run replaces hires.8o. CHIP-8 has no instruction 00FF, so the bytes come out as
    // data, the jump behind it included.
    EXPECT_EQ(run({"--disassemble", program, "--profile", "modernChip8"}), 0) << err.str();
    EXPECT_EQ(TemporaryFolder::read(folder.path + "/hires.8o"),
              "# Octo source written by chip8vm --disassemble for the profile modernChip8\n"
              ": main\n\t0x00 0xFF 0x12 0x02\n");
    EXPECT_EQ(err.str(), "");
}

// --assemble SOURCE --output OUT.gif writes a cartridge of the source with the options of the
// machine it runs on; it reads back to the same source, byte for byte, and the same options,
// and assembles to the same program.
TEST_F(AssembleRun, ACartridgeCarriesTheSourceAndItsMachinesOptions)
{
    // Builds the expected options from Octo's defaults and changes just the settings passed in;
    // buzzColor, quietColor, vBlankQuirks and vfOrderQuirks keep their defaults unless a case sets
    // them afterwards.
    const auto options = [](std::uint32_t tickrate, bool shift, bool loadStore, bool clip, bool jump, bool logic,
                            std::uint32_t maxSize, std::array<std::uint32_t, 4> colours) {
        OctoOptions o;
        o.tickrate = tickrate, o.shiftQuirks = shift, o.loadStoreQuirks = loadStore, o.clipQuirks = clip;
        o.jumpQuirks = jump, o.logicQuirks = logic, o.maxSize = maxSize;
        o.backgroundColor = colours[0], o.fillColor = colours[1], o.fillColor2 = colours[2], o.blendColor = colours[3];
        return o;
    };
    // In the order the lambda takes them: background, fill, fill2, blend.
    const std::array<std::uint32_t, 4> xoChip = {0x00C800, 0x010101, 0xC82828, 0xF0DC3C};
    OctoOptions cartridgeOptions;
    cartridgeOptions.tickrate = 15, cartridgeOptions.clipQuirks = true, cartridgeOptions.logicQuirks = true;
    cartridgeOptions.backgroundColor = 0x000000, cartridgeOptions.fillColor = 0xFF1493;
    cartridgeOptions.buzzColor = 0x808080, cartridgeOptions.vfOrderQuirks = true; // no machine's to change
    std::string cartridgeGif;
    ASSERT_TRUE(encodeCartridge(cartridgePayload(": main\n  v0 := 1\n  loop again\n", cartridgeOptions), sf::Image(),
                                cartridgeGif));
    const struct {
        const char* name;
        std::string file;
        std::string source; // "" for a cartridge's
        OctoOptions expected;
    } cases[] = {
        // A source nothing else describes runs on Octo's defaults, whatever its instructions.
        {"a source", "plain.8o", ": main # \xCE\xBB and \xBB, bytes as they are\n  v0 := 5\n  loop again\n",
         options(20, false, false, false, false, false, 65024, xoChip)},
        {"a source with super-chip's words", "hires.8o", ": main\n  hires\n  loop again\n",
         options(20, false, false, false, false, false, 65024, xoChip)},
        {"a cartridge's own options", "octo.gif", "",
         [&] {
             // The cartridge leaves maxSize at Octo's default of 3584, but its machine holds 3583
             // bytes, and the machine's size is what gets written. The last two colours are Octo's
             // defaults, which the cartridge did not change.
             OctoOptions o = options(15, false, false, true, false, true, 3583, {0x000000, 0xFF1493, 0xFF6600, 0x662200});
             o.buzzColor = 0x808080, o.vfOrderQuirks = true;
             return o;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty source in the table stands for the cartridge, so the GIF's bytes are written as
        // the input in its place.
        const std::string source = file(c.file, c.source.empty() ? cartridgeGif : c.source);
        const std::string output = folder.path + "/out.gif";
        ASSERT_EQ(run({"--assemble", source, "--output", output}), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        Cartridge read;
        ASSERT_EQ(readCartridge(output, read).message(), "");
        EXPECT_EQ(read.source, c.source.empty() ? ": main\n  v0 := 1\n  loop again\n" : c.source);
        EXPECT_TRUE(read.octo == c.expected) << read.octo.tickrate << " " << read.octo.maxSize;
        FileProgram fromSource, fromCartridge;
        // Input and output are both assembled from their files, so the comparison covers the
        // options as well as the text: a different choice of machine could change the bytes or
        // refuse the program.
        ASSERT_TRUE(assembleFile(source, fromSource));
        ASSERT_TRUE(assembleFile(output, fromCartridge));
        EXPECT_EQ(fromCartridge.bytes, fromSource.bytes);

        // Written again from the cartridge, nothing changes.
        const std::string again = folder.path + "/again.gif";
        // The first cartridge is now the input. Options that shifted a little at each writing, by
        // rounding or by falling back to defaults, would show up here.
        ASSERT_EQ(run({"--assemble", output, "--output", again}), 0) << err.str();
        Cartridge readAgain;
        ASSERT_TRUE(readCartridge(again, readAgain));
        EXPECT_EQ(readAgain.source, read.source);
        EXPECT_TRUE(readAgain.octo == read.octo);
    }
}

// Each machine's switches, speed and size in Octo's words: what a cartridge of a program on it says.
TEST(CartridgeOptionsFor, AMachinesSwitchesSpeedAndSizeInOctosWords)
{
    const struct {
        const char* profile;
        std::uint32_t tickrate;
        bool shift, loadStore, clip, jump, logic;
        std::uint32_t maxSize;
    } cases[] = {
        {"native", 17, false, false, true, false, false, 3583}, // 1000 a second, 17 a frame
        {"superchip", 30, true, true, true, true, false, 3583},
        {"originalChip8", 15, false, false, true, false, true, 3583},
        {"xochip", 100, false, false, false, false, false, 65024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // The result is dereferenced at once, so a name added to the table must be one that
        // findProfile knows.
        const Chip8::Profile& profile = *Chip8::findProfile(c.profile);
        // Starting from default options, the profile supplies switches, speed, colours and size.
        // instructionsPerFrame becomes tickrate, and the program size limit becomes maxSize.
        const OctoOptions o = octoOptionsFor(OctoOptions(), profile.quirks, profile.instructionsPerFrame,
                                             programPalette(profile, nullptr),
                                             static_cast<std::uint32_t>(programSizeLimit(profile)));
        EXPECT_EQ(o.tickrate, c.tickrate);
        EXPECT_EQ(std::tuple(o.shiftQuirks, o.loadStoreQuirks, o.clipQuirks, o.jumpQuirks, o.logicQuirks),
                  std::tuple(c.shift, c.loadStore, c.clip, c.jump, c.logic));
        EXPECT_EQ(o.maxSize, c.maxSize);
    }
}

// The cartridge's picture shows the program's screen after its first second, in its colours.
TEST_F(AssembleRun, ACartridgesLabelShowsTheProgramsFirstScreen)
{
    OctoOptions options;
    // Blue and yellow lie far apart, so a lit cell, an unlit cell and the label around them can be
    // told from one another.
    options.backgroundColor = 0x0000FF, options.fillColor = 0xFFFF00;
    std::string gif;
    // An 8 x 8 block at the top left corner of the low-resolution screen.
    ASSERT_TRUE(encodeCartridge(cartridgePayload(": main\n  i := block\n  sprite v0 v0 8\n  loop again\n"
                                                 ": block 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF 0xFF\n",
                                                 options),
                                sf::Image(), gif));
    const std::string output = folder.path + "/labelled.gif";
    // block.gif was made with an empty image, so the screen looked for below has to come from this
    // run, which executes the program to draw it.
    ASSERT_EQ(run({"--assemble", file("block.gif", gif), "--output", output}), 0) << err.str();
    sf::Image label;
    ASSERT_TRUE(label.loadFromFile(output));
    // This must hold before any pixel is read, because sf::Image::getPixel does not check its
    // coordinates.
    ASSERT_EQ(label.getSize(), sf::Vector2u(cartridgeWidth, cartridgeHeight));
    // The colour shown, but for the bits that carry the payload.
    const auto shown = [&label](unsigned x, unsigned y) {
        // The mask clears one low bit of red, two of green and one of blue. The yellow 0xFFFF00
        // therefore reads as 0xFEFC00 and the blue 0x0000FF as 0x0000FE, whatever payload the
        // pixel carries.
        const sf::Color colour = label.getPixel(x, y);
        return (std::uint32_t(colour.r) << 16 | std::uint32_t(colour.g) << 8 | colour.b) & 0xFEFCFE;
    };
    // The screen fills 128 x 64 pixels from (16, 20): a low-resolution cell is 2 x 2.
    EXPECT_EQ(shown(16, 20), 0xFEFC00u);
    // Eight cells of two pixels make 16, so offset 15 is the block's last pixel and offset 16 the
    // first one beside it.
    EXPECT_EQ(shown(16 + 15, 20 + 15), 0xFEFC00u);
    EXPECT_EQ(shown(16 + 16, 20), 0x0000FEu);
    // The last pixel of the screen, at (143, 83), is still background; a screen drawn too small or
    // shifted would miss it.
    EXPECT_EQ(shown(16 + 127, 20 + 63), 0x0000FEu);
    EXPECT_NE(shown(5, 5), 0x0000FEu); // the label around the screen
}

} // namespace
