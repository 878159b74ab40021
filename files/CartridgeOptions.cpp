#include "files/CartridgeOptions.h"

#include "files/CssColours.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

using Chip8::Result;

namespace {

// Each option once, by kind, for reading, writing and comparing alike.
struct SwitchOption {
    const char* name;
    bool OctoOptions::*member;
};
constexpr SwitchOption switchOptions[] = {
    {"shiftQuirks", &OctoOptions::shiftQuirks}, {"loadStoreQuirks", &OctoOptions::loadStoreQuirks},
    {"vfOrderQuirks", &OctoOptions::vfOrderQuirks}, {"clipQuirks", &OctoOptions::clipQuirks},
    {"jumpQuirks", &OctoOptions::jumpQuirks}, {"logicQuirks", &OctoOptions::logicQuirks},
    {"vBlankQuirks", &OctoOptions::vBlankQuirks}};

struct NumberOption {
    const char* name;
    std::uint32_t OctoOptions::*member;
};
constexpr NumberOption numberOptions[] = {{"tickrate", &OctoOptions::tickrate}, {"maxSize", &OctoOptions::maxSize}};
// The colours in palette order (cells 0 to 3), then the tone's two.
constexpr NumberOption colourOptions[] = {
    {"backgroundColor", &OctoOptions::backgroundColor}, {"fillColor", &OctoOptions::fillColor},
    {"fillColor2", &OctoOptions::fillColor2},           {"blendColor", &OctoOptions::blendColor},
    {"buzzColor", &OctoOptions::buzzColor},             {"quietColor", &OctoOptions::quietColor}};

Result badOption(const char* name, const nlohmann::json& value, const char* wanted)
{
    return Result::failure("its option " + std::string(name) + " is " + value.dump().substr(0, 40) + ", not " + wanted);
}

// A whole number from 1 up, written as a number or as decimal text ("65024").
std::optional<std::uint32_t> positiveWhole(const nlohmann::json& value)
{
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        number = std::stod(text);
    } else {
        return std::nullopt;
    }
    if (!(number >= 1) || number > std::numeric_limits<std::uint32_t>::max() || std::floor(number) != number)
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

// True when the source uses an instruction that SUPER-CHIP has and CHIP-8 has not.
bool needsSuperChip(const std::string& source)
{
    static const char* const words[] = {"hires", "lores", "scroll-down", "scroll-left", "scroll-right",
                                        "bighex", "saveflags", "loadflags", "exit"};
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream tokens(line.substr(0, line.find('#')));
        std::vector<std::string> seen;
        for (std::string token; tokens >> token;) {
            if (std::find(std::begin(words), std::end(words), token) != std::end(words))
                return true;
            seen.push_back(token);
            // `sprite vx vy 0` draws 16 x 16.
            if (seen.size() >= 4 && seen[seen.size() - 4] == "sprite" && token == "0")
                return true;
        }
    }
    return false;
}

std::uint32_t rgbOf(const sf::Color& colour)
{
    return std::uint32_t(colour.r) << 16 | std::uint32_t(colour.g) << 8 | colour.b;
}

} // namespace

bool OctoOptions::operator==(const OctoOptions& other) const
{
    const auto same = [&](const auto& options) {
        return std::all_of(std::begin(options), std::end(options),
                           [&](const auto& option) { return this->*option.member == other.*option.member; });
    };
    return same(switchOptions) && same(numberOptions) && same(colourOptions);
}

std::optional<std::uint32_t> octoColour(const std::string& text)
{
    // "#abc" is "#aabbcc".
    if (text.size() == 4 && text[0] == '#')
        return colourFromText(std::string{'#', text[1], text[1], text[2], text[2], text[3], text[3]});
    if (!text.empty() && text[0] == '#')
        return colourFromText(text);
    return cssColour(text);
}

Result readOctoOptions(const nlohmann::json& options, OctoOptions& read)
{
    if (!options.is_object())
        return Result::failure("its options are not a JSON object");
    OctoOptions result = read;
    for (const SwitchOption& option : switchOptions) {
        const auto found = options.find(option.name);
        if (found == options.end() || found->is_null())
            continue;
        if (!found->is_boolean() && !found->is_number())
            return badOption(option.name, *found, "true, false, 0 or 1");
        result.*option.member = found->is_boolean() ? found->get<bool>() : found->get<double>() != 0;
    }
    for (const NumberOption& option : numberOptions) {
        const auto found = options.find(option.name);
        if (found == options.end() || found->is_null())
            continue;
        const std::optional<std::uint32_t> number = positiveWhole(*found);
        if (!number)
            return badOption(option.name, *found, "a whole number from 1 up");
        result.*option.member = *number;
    }
    for (const NumberOption& option : colourOptions) {
        const auto found = options.find(option.name);
        if (found == options.end() || found->is_null())
            continue;
        const std::optional<std::uint32_t> colour =
            found->is_string() ? octoColour(found->get<std::string>()) : std::nullopt;
        if (!colour)
            return badOption(option.name, *found, "a colour (#rrggbb, #rgb or a CSS colour name)");
        result.*option.member = *colour;
    }
    read = result;
    return {};
}

Result readOctoOptionsText(const std::string& text, OctoOptions& read)
{
    const nlohmann::json options = nlohmann::json::parse(text, nullptr, false);
    if (options.is_discarded())
        return Result::failure("its options are not JSON");
    return readOctoOptions(options, read);
}

nlohmann::json octoOptionsJson(const OctoOptions& options)
{
    nlohmann::json written = nlohmann::json::object();
    for (const NumberOption& option : numberOptions)
        written[option.name] = options.*option.member;
    for (const SwitchOption& option : switchOptions)
        written[option.name] = options.*option.member;
    for (const NumberOption& option : colourOptions)
        written[option.name] = colourText(options.*option.member);
    return written;
}

ProgramFacts runningFacts(const OctoOptions& options, const std::string& source)
{
    ProgramFacts facts;
    facts.fromCartridge = true;
    const std::string profile = options.maxSize == octoXoChipMaxSize ? "xochip"
                                : needsSuperChip(source)             ? "modernSuperchip"
                                                                     : "modernChip8";
    facts.platforms = {profile};
    facts.tickrate = options.tickrate;
    // The memory switches together say what FX55 / FX65 do to I: unchanged, or X + 1 on.
    facts.quirks[profile] = {{"shift", options.shiftQuirks},
                             {"memoryLeaveIUnchanged", options.loadStoreQuirks},
                             {"memoryIncrementByX", false},
                             {"wrap", !options.clipQuirks},
                             {"jump", options.jumpQuirks},
                             {"logic", options.logicQuirks},
                             {"vblank", options.vBlankQuirks}};
    for (std::size_t cell = 0; cell < 4; ++cell)
        facts.pixelColours.push_back(options.*colourOptions[cell].member);
    facts.buzzerColour = options.buzzColor;
    facts.silenceColour = options.quietColor;
    return facts;
}

OctoOptions octoOptionsFor(OctoOptions base, Chip8::QuirkSet quirks, std::uint32_t instructionsPerFrame,
                           const Palette& palette, std::uint32_t maxSize)
{
    using Chip8::Quirk;
    OctoOptions options = base;
    // Native (0) runs 1000 instructions a second: 17 a frame is the nearest Octo can say.
    options.tickrate = instructionsPerFrame > 0 ? instructionsPerFrame : 17;
    options.shiftQuirks = quirks.has(Quirk::shift);
    options.loadStoreQuirks = quirks.has(Quirk::memoryLeaveIUnchanged);
    options.clipQuirks = !quirks.has(Quirk::wrap);
    options.jumpQuirks = quirks.has(Quirk::jump);
    options.logicQuirks = quirks.has(Quirk::logic);
    options.vBlankQuirks = quirks.has(Quirk::vblank);
    options.maxSize = maxSize;
    for (std::size_t cell = 0; cell < 4; ++cell)
        options.*colourOptions[cell].member = rgbOf(palette[cell]);
    return options;
}
