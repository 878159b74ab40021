#include "files/Cartridge.h"

#include "app/AssembleRun.h"
#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "session/Session.h"
#include "tests/platform/TemporaryFolder.h"
#include "vm/Profile.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

// Makes cartridges with the project's own tool, as the tests need them.
class CartridgeTest : public ::testing::Test {
protected:
    // A cartridge of `payload` made by make_cartridge with `toolOptions`; its path.
    std::string cartridge(const std::string& name, const std::string& payload, const std::string& toolOptions = "")
    {
        const std::string payloadPath = folder.path + "/" + name + ".json";
        const std::string path = folder.path + "/" + name;
        TemporaryFolder::write(payloadPath, payload);
        const std::string command =
            "'" CHIP8VM_MAKE_CARTRIDGE "' '" + payloadPath + "' '" + path + "' " + toolOptions;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    // The payload of a program's source and its options.
    static std::string payload(const std::string& source, const nlohmann::json& options)
    {
        return nlohmann::json{{"program", source}, {"options", options}}.dump();
    }

    TemporaryFolder folder;
};

TEST(CartridgeColours, EachCarriesFourBits)
{
    // The bits sit at 0x010000, 0x000200, 0x000100 and 0x000001; the rest is picture.
    EXPECT_EQ(cartridgeNibble(0x000000), 0);
    EXPECT_EQ(cartridgeNibble(0x010000), 8);
    EXPECT_EQ(cartridgeNibble(0x000200), 4);
    EXPECT_EQ(cartridgeNibble(0x000100), 2);
    EXPECT_EQ(cartridgeNibble(0x000001), 1);
    EXPECT_EQ(cartridgeNibble(0xFEFCFE), 0);
    EXPECT_EQ(cartridgeNibble(0xFFFFFF), 15);
}

TEST_F(CartridgeTest, OptionsChooseTheMachine)
{
    const nlohmann::json xoOptions = {
        {"tickrate", 100},       {"maxSize", 65024},         {"shiftQuirks", true},  {"loadStoreQuirks", true},
        {"clipQuirks", true},    {"jumpQuirks", false},      {"logicQuirks", true},  {"vBlankQuirks", false},
        {"vfOrderQuirks", false}, {"backgroundColor", "#000080"}, {"fillColor", "#FF0000"},
        {"fillColor2", "#00ff00"}, {"blendColor", "#FFFFFF"}, {"buzzColor", "#333333"}, {"screenRotation", 0}};
    std::string longSource = ": main\n";
    for (int line = 0; line < 100; ++line)
        longSource += "  v0 := " + std::to_string(line) + "  # a line to make the payload span many frames\n";
    const struct {
        const char* name;
        std::string source;
        nlohmann::json options;
        std::string toolOptions;
        std::string profile;
        unsigned tickrate;
        std::map<std::string, bool> quirks;
        std::vector<std::uint32_t> colours;
    } cases[] = {
        {"xo-chip by its size", ": main v0 := 1 loop again\n", xoOptions, "", "xochip", 100,
         {{"shift", true}, {"memoryLeaveIUnchanged", true}, {"memoryIncrementByX", false}, {"wrap", false},
          {"jump", false}, {"logic", true}, {"vblank", false}},
         {0x000080, 0xFF0000, 0x00FF00, 0xFFFFFF}},
        {"super-chip by its instructions", ": main\n  hires\n  loop again\n", {{"maxSize", 3583}, {"tickrate", 30}}, "",
         "modernSuperchip", 30,
         {{"shift", false}, {"memoryLeaveIUnchanged", false}, {"memoryIncrementByX", false}, {"wrap", true},
          {"jump", false}, {"logic", false}, {"vblank", false}},
         {}},
        {"a 16 x 16 sprite is super-chip's", ": main sprite v0 v1 0 loop again\n", nlohmann::json::object(), "",
         "modernSuperchip", 0, {}, {}},
        {"chip-8, hires only in a comment", ": main # no hires here\n  sprite v0 v1 5\n  loop again\n",
         {{"maxSize", 3232}, {"vBlankQuirks", true}}, "", "modernChip8", 0, {{"vblank", true}, {"wrap", true}}, {}},
        {"many frames, each with its own palette", longSource, {{"tickrate", 7}}, "--frame-bytes 16", "modernChip8", 7,
         {}, {}},
        {"one pixel a frame, and no options", ": main loop again\n", nullptr, "--frame-bytes 1", "modernChip8", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.options.is_null() ? nlohmann::json{{"program", c.source}}.dump()
                                                     : payload(c.source, c.options);
        const std::string path = cartridge("cart.gif", text, c.toolOptions);
        Cartridge read;
        ASSERT_EQ(readCartridge(path, read).message(), "");
        EXPECT_EQ(read.source, c.source);
        EXPECT_TRUE(read.options.fromCartridge);
        EXPECT_EQ(read.options.platforms, std::vector<std::string>{c.profile});
        EXPECT_EQ(read.options.tickrate, c.tickrate);
        for (const auto& [quirk, on] : c.quirks)
            EXPECT_EQ(read.options.quirks.at(c.profile).at(quirk), on) << quirk;
        EXPECT_EQ(read.options.pixelColours, c.colours);
    }
}

TEST_F(CartridgeTest, ADamagedCartridgeIsRefusedWithItsReason)
{
    const std::string good = payload(": main loop again\n", {{"tickrate", 20}});
    const std::string whole = cartridge("whole.gif", good);
    const std::string cut = folder.path + "/cut.gif";
    TemporaryFolder::write(cut, TemporaryFolder::read(whole).substr(0, 40));
    const std::string notGif = folder.path + "/text.gif";
    TemporaryFolder::write(notGif, good);
    // A GIF of a few bytes whose one frame claims 65,535 x 65,535 pixels.
    const std::string huge = folder.path + "/huge frame.gif";
    TemporaryFolder::write(huge, std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                                             "\x00\x00\x00\xFF\xFF\xFF"
                                             "\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00"
                                             "\x02\x02\x44\x01\x00\x3B",
                                             35));
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"not a GIF", notGif, "not in GIF format"},
        {"cut short", cut, "the file ends too soon"},
        {"payload longer than the pixels", cartridge("long.gif", good, "--length 5000"), "its payload is cut short"},
        {"payload length beyond reason", cartridge("huge.gif", good, "--length 4000000000"),
         "its payload would be 4000000000 bytes long"},
        {"a frame too large to hold", huge, "a frame of 65535 x 65535 pixels is larger than any cartridge's"},
        {"not JSON", cartridge("json.gif", "{\"program\": "), "its payload is not a JSON object"},
        {"no program", cartridge("program.gif", "{\"options\": {}}"), "its payload has no program text"},
        {"a number that is text", cartridge("rate.gif", payload(": main\n", {{"tickrate", "fast"}})),
         "its option tickrate is not a number"},
        {"a switch that is a number", cartridge("clip.gif", payload(": main\n", {{"clipQuirks", 1}})),
         "its option clipQuirks is not a true or false"},
        {"a colour that is none", cartridge("colour.gif", payload(": main\n", {{"backgroundColor", "navy"}})),
         "its colour \"navy\" is not #rrggbb"},
        {"missing", folder.path + "/gone.gif", "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cartridge read;
        read.source = "before";
        const std::string message = readCartridge(c.path, read).message();
        EXPECT_EQ(message.rfind("Cannot load \"" + c.path + "\": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(read.source, "before");
    }
}

// A cartridge loads where a program does: its options set the machine up, until another
// program takes its place.
TEST_F(CartridgeTest, ItsOptionsSetTheSessionUpUntilTheNextProgram)
{
    const std::string path = cartridge(
        "game.gif", payload(": main\n  i := dot  v0 := 1  sprite v0 v0 1\n  loop again\n: dot 0x80\n",
                            {{"tickrate", 15}, {"shiftQuirks", true}, {"clipQuirks", true}, {"logicQuirks", true},
                             {"backgroundColor", "#000080"}, {"fillColor", "#FF0000"}}));
    auto session = std::make_unique<Session>();
    std::vector<std::string> messages;
    session->onMessage = [&](Session::MessageKind, const std::string& text) { messages.push_back(text); };
    ASSERT_TRUE(session->openProgramFile(path)) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(session->setup().origin, SetupOrigin::Cartridge);
    EXPECT_EQ(describeSetup(session->setup()), "modernChip8 (cartridge options), 15 instructions a frame");
    const Chip8::VirtualMachine& machine = session->machine;
    EXPECT_EQ(machine.instructionsPerFrame, 15u);
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::shift));
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::logic));
    EXPECT_FALSE(machine.quirks.has(Chip8::Quirk::wrap));
    EXPECT_EQ(session->palette()[0], sf::Color(0, 0, 128));
    EXPECT_EQ(session->palette()[1], sf::Color(255, 0, 0));

    // A damaged one changes nothing; a plain program forgets the cartridge's options.
    const std::string damaged = folder.path + "/damaged.gif";
    TemporaryFolder::write(damaged, "GIF89a");
    EXPECT_FALSE(session->openProgramFile(damaged));
    EXPECT_EQ(session->setup().origin, SetupOrigin::Cartridge);
    const std::string plain = folder.path + "/plain.ch8";
    TemporaryFolder::write(plain, std::string("\x12\x00", 2));
    ASSERT_TRUE(session->openProgramFile(plain));
    EXPECT_TRUE(Chip8::isNative(*session->setup().profile));
    EXPECT_EQ(session->facts(), nullptr);
    EXPECT_EQ(session->palette()[0], sf::Color(0, 200, 0));
}

TEST_F(CartridgeTest, HeadlessAndAssembleTakeCartridges)
{
    const std::string source = ": main\n  i := dot  v0 := 2  sprite v0 v0 1\n  loop again\n: dot 0x80\n";
    const std::string path = cartridge(
        "xo.gif", payload(source, {{"tickrate", 100}, {"maxSize", 65024}, {"backgroundColor", "#000080"},
                                   {"fillColor", "#FF0000"}, {"fillColor2", "#00FF00"}, {"blendColor", "#FFFFFF"}}));
    const std::string picture = folder.path + "/shot.png";
    std::ostringstream out, err;
    CommandLine commandLine =
        parseCommandLine({"--headless", "--frames", "2", "--screenshot", picture, path});
    EXPECT_EQ(runHeadless(commandLine, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "Profile: xochip (cartridge options), 100 instructions a frame\nStatus: Running\n");
    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile(picture));
    EXPECT_EQ(shot.getPixel(0, 0), sf::Color(0, 0, 128));
    EXPECT_EQ(shot.getPixel(4, 4), sf::Color(255, 0, 0)); // a low-resolution cell is 2 x 2

    const std::string output = folder.path + "/xo.ch8";
    commandLine = parseCommandLine({"--assemble", path});
    ASSERT_EQ(commandLine.outputPath, output);
    EXPECT_EQ(runAssemble(commandLine, err), 0) << err.str();
    const std::string plainSource = folder.path + "/xo.8o";
    TemporaryFolder::write(plainSource, source);
    commandLine = parseCommandLine({"--assemble", plainSource, "--output", folder.path + "/plain.ch8"});
    EXPECT_EQ(runAssemble(commandLine, err), 0) << err.str();
    EXPECT_EQ(TemporaryFolder::read(output), TemporaryFolder::read(folder.path + "/plain.ch8"));
    EXPECT_FALSE(TemporaryFolder::read(output).empty());
}

} // namespace
