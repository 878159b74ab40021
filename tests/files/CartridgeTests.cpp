/*
 * Checks how Octo cartridges, GIFs whose pixel colours carry a program's source and options, are
 * read, written and run, and how damaged ones are refused. A payload is JSON text behind a
 * four-byte length, cut into nibbles, one to a pixel. The tests climb from a single colour and the
 * option text, through payload and GIF file, to assembling, a session and a headless run. Inputs
 * come from the product's writer or, for layouts and lengths chosen by the test, from the
 * fixture's own frame builder. The corpus test compares with reference files on disk and is
 * skipped when their folder is absent.
 */
#include "files/Cartridge.h"

#include "app/AssembleRun.h"
#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "files/CartridgeWriter.h"
#include "files/CssColours.h"
#include "files/GifEncoder.h"
#include "files/ProgramFile.h"
#include "session/Session.h"
#include "tests/platform/TemporaryFolder.h"
#include "vm/Profile.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

namespace {

// Writes cartridges with the product's own writer, as the tests need them.
class CartridgeTest : public ::testing::Test {
protected:
    // A cartridge file carrying `payload`; its path.
    std::string cartridge(const std::string& name, const std::string& payload)
    {
        std::string gif;
        // A successful result has an empty message, so comparing with "" prints the reason when
        // the writer fails.
        EXPECT_EQ(encodeCartridge(payload, sf::Image(), gif).message(), "");
        return file(name, gif);
    }

    // A GIF whose pixels carry `carried` (the length comes first) in frames of `width` x
    // `height`; frame k shows nibble n with palette index (n + k) % 16 of its own palette,
    // so that a reader must look each pixel up in its own frame's palette.
    std::string nibbleGif(const std::string& name, const std::string& carried, int width, int height)
    {
        std::vector<std::uint8_t> nibbles;
        for (const char byte : carried) {
            // High nibble first: 0xA7 gives 10, then 7. The cast to unsigned char matters where
            // char is signed, since shifting a negative 0xBB would drag sign bits along and give
            // 0xFB instead of 11.
            nibbles.push_back(static_cast<std::uint8_t>(static_cast<unsigned char>(byte) >> 4));
            nibbles.push_back(static_cast<std::uint8_t>(byte & 15));
        }
        const std::size_t framePixels = static_cast<std::size_t>(width * height);
        // Rounds up so that a part-filled last frame is kept: 1000 nibbles in frames of 512 pixels
        // give (1000 + 511) / 512 = 2 frames.
        std::vector<GifFrame> frames((nibbles.size() + framePixels - 1) / framePixels);
        for (std::size_t k = 0; k < frames.size(); ++k) {
            // Undoes the shift of the pixels below. In frame 3 the nibble 5 is drawn with index 8,
            // and entry 8 of that palette carries (8 + 16 - 3) % 16 = 5. A reader using the first
            // frame's palette would get 8.
            for (std::uint8_t index = 0; index < 16; ++index)
                frames[k].palette.push_back(cartridgeColour(0x606060, static_cast<std::uint8_t>((index + 16 - k % 16) % 16)));
            // Fills the whole frame, as the image size demands; places after the last nibble carry
            // 0, which the length at the start lets a reader ignore.
            for (std::size_t pixel = 0; pixel < framePixels; ++pixel) {
                const std::size_t at = k * framePixels + pixel;
                frames[k].pixels.push_back(static_cast<std::uint8_t>(((at < nibbles.size() ? nibbles[at] : 0) + k) % 16));
            }
        }
        std::string gif;
        EXPECT_EQ(encodeGif(width, height, {0}, frames, gif).message(), "");
        return file(name, gif);
    }

    std::string file(const std::string& name, const std::string& bytes)
    {
        // Names may repeat within a test: the loops below write frames.gif, deep.gif and cart.gif
        // anew for each case.
        const std::string path = folder.path + "/" + name;
        TemporaryFolder::write(path, bytes);
        return path;
    }

    // The payload of a program's source and its options.
    static std::string payload(const std::string& source, const nlohmann::json& options)
    {
        // dump() throws on text that is not valid UTF-8, so this helper suits plain text only. The
        // tests with raw bytes spell out their JSON or call cartridgePayload.
        return nlohmann::json{{"program", source}, {"options", options}}.dump();
    }

    // Four bytes of `length`, most significant first, as a cartridge begins.
    static std::string lengthBytes(std::uint32_t length)
    {
        // Each cast keeps the low eight bits of its shifted value: 5000 is 0x1388 and gives 00 00
        // 13 88. The braces build the string from four characters, so zero bytes do not end it
        // early.
        return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
                static_cast<char>(length)};
    }

    TemporaryFolder folder;
};

// Checks reading against fixed colours first, then writing against reading, so an error made alike
// in both directions would still be caught by the fixed ones.
TEST(CartridgeColours, EachCarriesFourBitsAndTheWriterSetsThemAlone)
{
    // The bits sit at 0x010000, 0x000200, 0x000100 and 0x000001; the rest is picture.
    EXPECT_EQ(cartridgeNibble(0x000000), 0);
    // Red's lowest bit counts 8, green's two lowest count 4 and 2, and blue's lowest counts 1, so
    // 0x010301 would carry 15.
    EXPECT_EQ(cartridgeNibble(0x010000), 8);
    EXPECT_EQ(cartridgeNibble(0x000200), 4);
    EXPECT_EQ(cartridgeNibble(0x000100), 2);
    EXPECT_EQ(cartridgeNibble(0x000001), 1);
    EXPECT_EQ(cartridgeNibble(0xFEFCFE), 0);
    EXPECT_EQ(cartridgeNibble(0xFFFFFF), 15);
    for (const std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x123456u, 0xFEFCFEu})
        for (std::uint8_t nibble = 0; nibble < 16; ++nibble) {
            // Putting 9, that is 8 + 1, into 0x123456 sets the low bits of red and blue and leaves
            // green's two clear, which gives 0x133457. The second check makes sure that the other
            // twenty bits stay as they were.
            const std::uint32_t colour = cartridgeColour(rgb, nibble);
            EXPECT_EQ(cartridgeNibble(colour), nibble);
            EXPECT_EQ(colour & 0xFEFCFE, rgb & 0xFEFCFE) << std::hex << rgb;
        }
}

TEST(CartridgeColours, CssNamesAndShortFormsAreRead)
{
    // A short form doubles each digit, so #abc is 0xAABBCC, and upper or lower case makes no
    // difference. No value means refused, which includes "transparent", a CSS word that has no
    // plain rgb value.
    const struct {
        const char* text;
        std::optional<std::uint32_t> rgb;
    } cases[] = {
        {"#9FCBBF", 0x9FCBBF}, {"#9fcbbf", 0x9FCBBF}, {"#abc", 0xAABBCC}, {"black", 0x000000},
        {"white", 0xFFFFFF},   {"lightcyan", 0xE0FFFF}, {"deeppink", 0xFF1493}, {"rebeccapurple", 0x663399},
        {"DeepPink", 0xFF1493}, {"gray", 0x808080},    {"grey", 0x808080},     {"aliceblue", 0xF0F8FF},
        {"yellowgreen", 0x9ACD32}, {"navy", 0x000080}, {"#12345", std::nullopt}, {"#ggg", std::nullopt},
        {"reddish", std::nullopt}, {"", std::nullopt}, {"#", std::nullopt},    {"transparent", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(octoColour(c.text), c.rgb) << c.text;
}

// Options as Octo writes them: switches as true / false or 0 / 1, numbers as numbers or
// decimal text, colours by CSS name or #rgb; whatever is missing takes Octo's default.
TEST(CartridgeOptionsText, AreReadAsOctoWritesThem)
{
    // The defaults are pinned as numbers because the expected options below start from them; a
    // changed default would otherwise move both sides of the comparison together and pass.
    const OctoOptions defaults;
    EXPECT_EQ(defaults.tickrate, 20u);
    EXPECT_EQ(defaults.maxSize, 3584u);
    EXPECT_EQ(defaults.backgroundColor, 0x996600u);
    // Copies the defaults and lets the case change its own fields, so that fields a case does not
    // name are also checked to have stayed at their defaults.
    const auto with = [&defaults](auto change) {
        OctoOptions options = defaults;
        change(options);
        return options;
    };
    const struct {
        const char* name;
        std::string json;
        OctoOptions expected;
    } cases[] = {
        {"nothing given", "{}", defaults},
        {"nulls are missing", R"({"tickrate": null, "clipQuirks": null, "fillColor": null})", defaults},
        {"switches as 0 and 1", R"({"shiftQuirks": 1, "clipQuirks": 0, "jumpQuirks": 1, "vBlankQuirks": true})",
         with([](OctoOptions& o) { o.shiftQuirks = o.jumpQuirks = o.vBlankQuirks = true; })},
        {"numbers as text", R"({"maxSize": "65024", "tickrate": "500"})",
         with([](OctoOptions& o) { o.maxSize = 65024, o.tickrate = 500; })},
        {"numbers as numbers", R"({"maxSize": 3583, "tickrate": 7.0})",
         with([](OctoOptions& o) { o.maxSize = 3583, o.tickrate = 7; })},
        {"colours by name", R"({"fillColor": "black", "fillColor2": "red", "backgroundColor": "white", "buzzColor": "gray"})",
         with([](OctoOptions& o) { o.fillColor = 0, o.fillColor2 = 0xFF0000, o.backgroundColor = 0xFFFFFF, o.buzzColor = 0x808080; })},
        {"short colours", R"({"blendColor": "#f0a", "quietColor": "#112211"})",
         with([](OctoOptions& o) { o.blendColor = 0xFF00AA, o.quietColor = 0x112211; })},
        {"unknown options pass", R"({"screenRotation": 90, "fontStyle": "octo", "touchInputMode": "none"})", defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OctoOptions read;
        ASSERT_EQ(readOctoOptionsText(c.json, read).message(), "");
        EXPECT_TRUE(read == c.expected);
    }

    // The message quotes the value as JSON spells it, so text appears in quotes and a number bare.
    // Zero, negative and fractional numbers are refused, whereas 7.0 above passes because it is
    // whole.
    const struct {
        const char* json;
        const char* message;
    } faults[] = {
        {R"({"tickrate": "fast"})", "its option tickrate is \"fast\", not a whole number from 1 up"},
        {R"({"tickrate": 0})", "its option tickrate is 0, not a whole number from 1 up"},
        {R"({"maxSize": 12.5})", "its option maxSize is 12.5, not a whole number from 1 up"},
        {R"({"maxSize": "-1"})", "its option maxSize is \"-1\", not a whole number from 1 up"},
        {R"({"clipQuirks": "yes"})", "its option clipQuirks is \"yes\", not true, false, 0 or 1"},
        {R"({"fillColor": "navyish"})", "its option fillColor is \"navyish\", not a colour (#rrggbb, #rgb or a CSS colour name)"},
        {R"({"fillColor": 255})", "its option fillColor is 255, not a colour (#rrggbb, #rgb or a CSS colour name)"},
        {"[1, 2]", "its options are not a JSON object"},
        {"{", "its options are not JSON"},
    };
    for (const auto& fault : faults) {
        OctoOptions read;
        // 99 differs from the default 20, so a failed read that reset the options or stored part
        // of them would be noticed.
        read.tickrate = 99;
        EXPECT_EQ(readOctoOptionsText(fault.json, read).message(), fault.message) << fault.json;
        EXPECT_EQ(read.tickrate, 99u) << fault.json;
    }
}

// The payload is read a byte to a character: a source that had "λ" (U+03BB) carries the
// byte 0xBB, which is no UTF-8; the JSON may hold such bytes anywhere.
TEST(CartridgePayload, IsReadAByteToACharacterAndWrittenBackTheSame)
{
    // The bytes 0xBB and 0xE9 are raw, not escaped, and one of them sits in "note", a member the
    // cartridge has no use for; it must not make the whole payload unreadable.
    const std::string payload = "{\"program\": \": main # \xBB and \xE9\\n  loop again\\n\", "
                                "\"options\": {\"tickrate\": 30}, \"note\": \"caf\xE9\"}";
    Cartridge read;
    ASSERT_EQ(readCartridgePayload(payload, read).message(), "");
    EXPECT_EQ(read.source, ": main # \xBB and \xE9\n  loop again\n");
    EXPECT_EQ(read.octo.tickrate, 30u);

    // Every byte value survives the writer and the reader, UTF-8 sequences included.
    std::string source = ": main loop again # \xCE\xBB \"quoted\" \\ \t";
    // Runs from 1 to 255, leaving out zero. It takes in the control characters, quote and
    // backslash that JSON has to escape, and the bytes from 0x80 up that are not UTF-8 in this
    // order.
    for (int byte = 1; byte < 256; ++byte)
        source += static_cast<char>(byte);
    OctoOptions options;
    options.clipQuirks = true;
    options.fillColor = 0x123456;
    Cartridge again;
    // Goes straight from writer to reader without a GIF, so a difference here lies in the JSON
    // text and not in the pixels.
    ASSERT_EQ(readCartridgePayload(cartridgePayload(source, options), again).message(), "");
    EXPECT_EQ(again.source, source);
    EXPECT_TRUE(again.octo == options);
}

// The machine follows from options and source together: a maxSize of 65024 selects xochip, an
// instruction such as hires or a sprite of height 0 selects modernSuperchip, and the rest fall to
// modernChip8. Comments in the source must not count, which the fourth case checks.
TEST_F(CartridgeTest, OptionsChooseTheMachine)
{
    const nlohmann::json xoOptions = {
        {"tickrate", 100},       {"maxSize", 65024},         {"shiftQuirks", true},  {"loadStoreQuirks", true},
        {"clipQuirks", true},    {"jumpQuirks", false},      {"logicQuirks", true},  {"vBlankQuirks", false},
        {"vfOrderQuirks", false}, {"backgroundColor", "#000080"}, {"fillColor", "#FF0000"},
        {"fillColor2", "#00ff00"}, {"blendColor", "#FFFFFF"}, {"buzzColor", "#333333"}, {"screenRotation", 0}};
    // Octo's default colours in the order of pixelColours: background, fill, fill2, blend.
    const std::vector<std::uint32_t> octoColours = {0x996600, 0xFFCC00, 0xFF6600, 0x662200};
    // Switches change their names on the way in, and one changes its sense: clipQuirks true
    // becomes wrap false, as in the first case, and a missing clipQuirks becomes wrap true.
    // loadStoreQuirks arrives as memoryLeaveIUnchanged.
    const struct {
        const char* name;
        std::string source;
        nlohmann::json options;
        std::string profile;
        unsigned tickrate;
        std::map<std::string, bool> quirks;
        std::vector<std::uint32_t> colours;
    } cases[] = {
        {"xo-chip by its size", ": main v0 := 1 loop again\n", xoOptions, "xochip", 100,
         {{"shift", true}, {"memoryLeaveIUnchanged", true}, {"memoryIncrementByX", false}, {"wrap", false},
          {"jump", false}, {"logic", true}, {"vblank", false}},
         {0x000080, 0xFF0000, 0x00FF00, 0xFFFFFF}},
        {"super-chip by its instructions", ": main\n  hires\n  loop again\n", {{"maxSize", 3583}, {"tickrate", 30}},
         "modernSuperchip", 30,
         {{"shift", false}, {"memoryLeaveIUnchanged", false}, {"memoryIncrementByX", false}, {"wrap", true},
          {"jump", false}, {"logic", false}, {"vblank", false}},
         octoColours},
        {"a 16 x 16 sprite is super-chip's", ": main sprite v0 v1 0 loop again\n", nlohmann::json::object(),
         "modernSuperchip", 20, {}, octoColours},
        {"chip-8, hires only in a comment", ": main # no hires here\n  sprite v0 v1 5\n  loop again\n",
         {{"maxSize", 3232}, {"vBlankQuirks", true}}, "modernChip8", 20, {{"vblank", true}, {"wrap", true}},
         octoColours},
        {"no options at all: Octo's", ": main loop again\n", nullptr, "modernChip8", 20, {{"wrap", true}}, octoColours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Null options leave the member out of the payload altogether, which is a different input
        // from the empty object in the third case.
        const std::string text = c.options.is_null() ? nlohmann::json{{"program", c.source}}.dump()
                                                     : payload(c.source, c.options);
        const std::string path = cartridge("cart.gif", text);
        Cartridge read;
        ASSERT_EQ(readCartridge(path, read).message(), "");
        EXPECT_EQ(read.source, c.source);
        EXPECT_TRUE(read.options.fromCartridge);
        EXPECT_EQ(read.options.platforms, std::vector<std::string>{c.profile});
        EXPECT_EQ(read.options.tickrate, c.tickrate);
        // Only the quirks a case lists are compared, and the sprite case lists none. at() throws
        // for a profile or quirk that is absent, which fails the test too.
        for (const auto& [quirk, on] : c.quirks)
            EXPECT_EQ(read.options.quirks.at(c.profile).at(quirk), on) << quirk;
        EXPECT_EQ(read.options.pixelColours, c.colours);
    }
}

// The reader takes frames of any size, each with its own palette.
TEST_F(CartridgeTest, FramesOfAnySizeEachWithItsOwnPalette)
{
    // The payload comes to nearly 12,000 nibbles. That makes 24 frames of 32 x 16, as many frames
    // as nibbles at one pixel each, and two frames of 9000 x 1.
    std::string source = ": main\n";
    for (int line = 0; line < 100; ++line)
        source += "  v0 := " + std::to_string(line) + "  # a line to make the payload span many frames\n";
    const std::string text = payload(source, {{"tickrate", 7}});
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"many frames of 32 x 16", 32, 16}, {"one pixel a frame", 1, 1}, {"one long row", 9000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cartridge read;
        // The length counts the payload alone, without its own four bytes, and the nibbles after
        // the payload's end are padding.
        ASSERT_EQ(readCartridge(nibbleGif("frames.gif", lengthBytes(std::uint32_t(text.size())) + text, c.width, c.height), read)
                      .message(),
                  "");
        EXPECT_EQ(read.source, source);
        EXPECT_EQ(read.octo.tickrate, 7u);
    }
}

TEST_F(CartridgeTest, APictureWithoutAPayloadIsNotACartridge)
{
    const std::string good = payload(": main loop again\n", {{"tickrate", 20}});
    const std::string whole = cartridge("whole.gif", good);
    const std::string wholeBytes = TemporaryFolder::read(whole);
    // Half of a valid file still has a proper GIF header, so the fault lies in the missing data
    // and not in the format.
    const std::string cut = file("cut.gif", wholeBytes.substr(0, wholeBytes.size() / 2));
    // The bare payload under a .gif name shows that the contents decide and not the ending.
    const std::string notGif = file("text.gif", good);
    // A GIF of a few bytes whose one frame claims 65,535 x 65,535 pixels.
    const std::string huge = file("huge frame.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00"
                                                                "\x00\x00\x00\xFF\xFF\xFF"
                                                                "\x2C\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00"
                                                                "\x02\x02\x44\x01\x00\x3B",
                                                                35));
    const std::string program = ": main loop again\n";
    // A frame of 32 x 16 pixels carries 256 bytes, far fewer than the 5000 claimed, so that
    // payload is cut short. A length above the bound of 4194304 gets its own message although its
    // pixels fall short as well: the bound is looked at first. The case one byte over pins the
    // exact limit.
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"not a GIF", notGif, "not a cartridge (Data is not in GIF format)"},
        {"cut short", cut, "not a cartridge (the file ends too soon)"},
        {"payload longer than the pixels", nibbleGif("long.gif", lengthBytes(5000) + good, 32, 16),
         "not a cartridge (its payload is cut short)"},
        {"payload length beyond reason", nibbleGif("huge.gif", lengthBytes(4000000000u) + good, 32, 16),
         "not a cartridge (its payload would be 4000000000 bytes long, more than the 4194304 a cartridge may carry)"},
        {"payload length just beyond the bound", nibbleGif("bound.gif", lengthBytes(maxPayloadSize + 1) + good, 32, 16),
         "not a cartridge (its payload would be 4194305 bytes long"},
        {"a frame too large to hold", huge,
         "not a cartridge (a frame of 65535 x 65535 pixels is larger than any cartridge's)"},
        {"not JSON", cartridge("json.gif", "{\"program\": "), "not a cartridge (its payload is not a JSON object)"},
        {"no program", cartridge("program.gif", "{\"options\": {}}"), "not a cartridge (its payload has no program text)"},
        {"a bad option", cartridge("rate.gif", payload(program, {{"tickrate", "fast"}})),
         "its option tickrate is \"fast\", not a whole number from 1 up"},
        {"missing", folder.path + "/gone.gif", "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cartridge read;
        // A marker to show that a refused file leaves the caller's cartridge untouched.
        read.source = "before";
        const std::string message = readCartridge(c.path, read).message();
        // The message has to begin with the path, while the reason may stand anywhere after it,
        // since some reasons in the table are only the start of a longer text.
        EXPECT_EQ(message.rfind("Cannot load \"" + c.path + "\": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(read.source, "before");
    }
}

// Options nested 60,000 levels deep overflowed the stack of every load path; brackets inside
// the program's text are only text.
TEST_F(CartridgeTest, DeepNestingIsRefusedBeforeItIsParsed)
{
    const std::string deep = "{\"program\": \": main loop again\\n\", \"options\": " + std::string(60000, '[') +
                             std::string(60000, ']') + "}";
    // The payload's object and the options' are two levels.
    const auto nested = [](std::size_t levels) {
        // For 64 levels this writes 62 arrays inside the two objects. levels is unsigned and must
        // be at least 2, or the subtraction would wrap to a huge count.
        return "{\"program\": \": main loop again\\n\", \"options\": {\"x\": " + std::string(levels - 2, '[') +
               std::string(levels - 2, ']') + "}}";
    };
    // Five thousand brackets inside a JSON string, far beyond the limit of 64 if the depth were
    // counted without regard to quotes.
    const std::string quoted = payload(": main loop again # " + std::string(5000, '[') + "\n", nlohmann::json::object());
    const struct {
        const char* name;
        std::string payload;
        std::string reason; // "" when it loads
    } cases[] = {
        {"60,000 levels", deep, "not a cartridge (its payload nests deeper than 64 levels)"},
        {"65 levels", nested(65), "not a cartridge (its payload nests deeper than 64 levels)"},
        {"64 levels", nested(64), ""},
        {"brackets in the text", quoted, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = cartridge("deep.gif", c.payload);
        FileProgram program;
        // Goes through assembleFile, so the two accepted payloads must also assemble, not merely
        // be read. The limit itself is allowed: 64 levels load and 65 do not.
        const std::string message = assembleFile(path, program).message();
        EXPECT_EQ(message, c.reason.empty() ? "" : "Cannot load \"" + path + "\": " + c.reason + ".");
    }
}

// Every cartridge of the corpus: a payload gives exactly its source, its options as the
// options file spells them and the reference's bytes; every other one is refused as its
// .expect file says.
TEST(CartridgeCorpus, EveryCartridgeReadsAsTheReferenceReadsIt)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(CHIP8VM_OCTO_DIR) / "corpus" / "cartridges";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no " << folder;
    int payloads = 0, refusals = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".gif")
            continue;
        const std::string gif = entry.path().string();
        SCOPED_TRACE(gif);
        const fs::path stem = entry.path().parent_path() / entry.path().stem();
        // stem() drops the last ending only, so game.gif leads to game.expect, game.payload.8o,
        // game.options.json and game.ch8 beside it.
        const auto sibling = [&stem](const char* ending) { return stem.string() + ending; };
        FileProgram program;
        const Chip8::Result assembled = assembleFile(gif, program);
        // An .expect file marks a cartridge that must fail. Its text tells the two kinds apart: a
        // GIF that is no cartridge, or a good cartridge whose program does not compile.
        if (fs::exists(sibling(".expect"))) {
            const std::string expect = TemporaryFolder::read(sibling(".expect"));
            ASSERT_FALSE(assembled);
            if (expect.rfind("not a cartridge", 0) == 0) {
                EXPECT_EQ(assembled.message().rfind("Cannot load \"" + gif + "\": not a cartridge (", 0), 0u)
                    << assembled.message();
            } else {
                ASSERT_EQ(expect.rfind("parsed; program compile fails", 0), 0u) << expect;
                // "FILE:LINE:COLUMN: message"
                const std::string& message = assembled.message();
                EXPECT_EQ(message.rfind(gif + ":", 0), 0u) << message;
                // The path is cut off first, since it may hold colons or digits of its own; what
                // is left must start like ":3:7: ".
                EXPECT_TRUE(std::regex_search(message.substr(gif.size()), std::regex(R"(^:\d+:\d+: )"))) << message;
            }
            ++refusals;
            continue;
        }
        Cartridge read;
        ASSERT_EQ(readCartridge(gif, read).message(), "");
        EXPECT_EQ(read.source, TemporaryFolder::read(sibling(".payload.8o")));
        OctoOptions spelled;
        ASSERT_EQ(readOctoOptionsText(TemporaryFolder::read(sibling(".options.json")), spelled).message(), "");
        // The comparison covers the options as a whole but prints no values, so the three fields
        // after it are compared again to make a failure readable.
        EXPECT_TRUE(read.octo == spelled);
        EXPECT_EQ(read.octo.tickrate, spelled.tickrate);
        EXPECT_EQ(read.octo.maxSize, spelled.maxSize);
        EXPECT_EQ(read.octo.fillColor, spelled.fillColor);
        ++payloads;
        // The reference trims trailing zero bytes; chip8vm may keep them.
        EXPECT_TRUE(assembled) << assembled.message();
        std::string bytes(program.bytes.begin(), program.bytes.end());
        // Trimmed on this side alone, so a reference that did end in zero bytes would count as a
        // difference.
        while (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        const std::string reference = TemporaryFolder::read(sibling(".ch8"));
        // With both ends given, the search stops at the shorter of the two. The offset is printed
        // as a memory address, since programs load at 0x200: a difference at index 6 shows as
        // 0x206.
        const auto differ = std::mismatch(bytes.begin(), bytes.end(), reference.begin(), reference.end());
        EXPECT_TRUE(bytes == reference) << bytes.size() << " bytes against the reference's " << reference.size()
                                        << "; the first difference at 0x" << std::hex
                                        << 0x200 + (differ.first - bytes.begin());
    }
    // A corpus folder that is there but nearly empty would otherwise pass without checking much.
    EXPECT_GE(payloads, 4);
    EXPECT_GE(refusals, 4);
}

// A cartridge loads where a program does: its options set the machine up, until another
// program takes its place.
TEST_F(CartridgeTest, ItsOptionsSetTheSessionUpUntilTheNextProgram)
{
    const std::string path = cartridge(
        "game.gif", payload(": main\n  i := dot  v0 := 1  sprite v0 v0 1\n  loop again\n: dot 0x80\n",
                            {{"tickrate", 15}, {"shiftQuirks", true}, {"clipQuirks", true}, {"logicQuirks", true},
                             {"backgroundColor", "navy"}, {"fillColor", "#F00"}}));
    auto session = std::make_unique<Session>();
    std::vector<std::string> messages;
    // Set before the file is opened, so that the reason for a refusal is at hand for the failure
    // output.
    session->onMessage = [&](Session::MessageKind, const std::string& text) { messages.push_back(text); };
    ASSERT_TRUE(session->openProgramFile(path)) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(session->setup().origin, SetupOrigin::Cartridge);
    EXPECT_EQ(describeSetup(session->setup()), "modernChip8 (cartridge options), 15 instructions a frame");
    const Chip8::VirtualMachine& machine = session->machine();
    // The cartridge's tickrate of 15 becomes the number of instructions in a frame, and clipQuirks
    // turns into wrap being off below.
    EXPECT_EQ(machine.instructionsPerFrame, 15u);
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::shift));
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::logic));
    EXPECT_FALSE(machine.quirks.has(Chip8::Quirk::wrap));
    // navy is 0x000080, so blue is 128; the short #F00 on the next line widens to 0xFF0000.
    EXPECT_EQ(session->palette()[0], sf::Color(0, 0, 128));
    EXPECT_EQ(session->palette()[1], sf::Color(255, 0, 0));
    EXPECT_EQ(session->palette()[2], sf::Color(0xFF, 0x66, 0x00)); // Octo's default

    // A damaged one changes nothing; a plain program forgets the cartridge's options.
    const std::string damaged = file("damaged.gif", "GIF89a");
    // The file holds nothing but a GIF signature. The cartridge's setup must survive the refusal,
    // so the session may not clear it before the new file has been read.
    EXPECT_FALSE(session->openProgramFile(damaged));
    EXPECT_EQ(session->setup().origin, SetupOrigin::Cartridge);
    const std::string plain = file("plain.ch8", std::string("\x12\x00", 2));
    ASSERT_TRUE(session->openProgramFile(plain));
    // The plain program returns the session to the native profile and its green background, so
    // neither options nor colours of the cartridge linger.
    EXPECT_TRUE(Chip8::isNative(*session->setup().profile));
    EXPECT_EQ(session->facts(), nullptr);
    EXPECT_EQ(session->palette()[0], sf::Color(0, 200, 0));
}

TEST_F(CartridgeTest, HeadlessAndAssembleTakeCartridges)
{
    // v0 is 2 and 0x80 lights just the leftmost pixel of the sprite, so the dot lands in cell (2,
    // 2), which is pixel (4, 4) of the picture.
    const std::string source = ": main\n  i := dot  v0 := 2  sprite v0 v0 1\n  loop again\n: dot 0x80\n";
    const std::string path = cartridge(
        "xo.gif", payload(source, {{"tickrate", 100}, {"maxSize", 65024}, {"backgroundColor", "#000080"},
                                   {"fillColor", "#FF0000"}, {"fillColor2", "#00FF00"}, {"blendColor", "#FFFFFF"}}));
    const std::string picture = folder.path + "/shot.png";
    std::ostringstream out, err;
    // Two frames are plenty: the program draws within its first four instructions, and a frame
    // runs 100.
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
    // Without --output the program goes beside the cartridge, with .gif replaced by .ch8.
    ASSERT_EQ(commandLine.outputPath, output);
    EXPECT_EQ(runAssemble(commandLine, err), 0) << err.str();
    // The same text as a plain source has no options with it, yet it must give the same bytes, as
    // it uses no instruction that depends on them.
    const std::string plainSource = file("xo.8o", source);
    commandLine = parseCommandLine({"--assemble", plainSource, "--output", folder.path + "/plain.ch8"});
    EXPECT_EQ(runAssemble(commandLine, err), 0) << err.str();
    EXPECT_EQ(TemporaryFolder::read(output), TemporaryFolder::read(folder.path + "/plain.ch8"));
    // Two empty results would also be equal, so the comparison above proves nothing without this.
    EXPECT_FALSE(TemporaryFolder::read(output).empty());
}

} // namespace
