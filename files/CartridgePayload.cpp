#include "files/Cartridge.h"

#include <nlohmann/json.hpp>

using Chip8::Result;

namespace {

// Octo reads and writes the payload a byte to a character: each byte becomes its Latin-1
// character, so that any bytes make valid UTF-8 for the JSON reader.
std::string latin1ToUtf8(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            text += byte;
        } else {
            text += static_cast<char>(0xC0 | code >> 6);
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

// The other way: each character below 256 back to its byte. A character beyond (only a \u
// escape can give one) keeps its UTF-8 bytes, as no single byte can hold it.
std::string utf8ToLatin1(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if ((lead == 0xC2 || lead == 0xC3) && at + 1 < text.size()) {
            bytes += static_cast<char>((lead & 0x03) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3F));
            ++at;
        } else {
            bytes += text[at];
        }
    }
    return bytes;
}

// True when arrays and objects nest deeper than `limit` in the JSON text (strings skipped).
// The JSON reader and the copies of what it reads recurse once a level: a payload of
// thousands of brackets would overflow the stack.
bool nestsDeeperThan(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

Result notCartridge(const std::string& why)
{
    return Result::failure("not a cartridge (" + why + ")");
}

} // namespace

Result readCartridgePayload(const std::string& payload, Cartridge& cartridge)
{
    if (payload.size() > maxPayloadSize)
        return notCartridge("its payload of " + std::to_string(payload.size()) + " bytes is more than the " +
                            std::to_string(maxPayloadSize) + " a cartridge may carry");
    if (nestsDeeperThan(payload, maxPayloadDepth))
        return notCartridge("its payload nests deeper than " + std::to_string(maxPayloadDepth) + " levels");
    const nlohmann::json content = nlohmann::json::parse(latin1ToUtf8(payload), nullptr, false);
    if (content.is_discarded() || !content.is_object())
        return notCartridge("its payload is not a JSON object");
    const auto program = content.find("program");
    if (program == content.end() || !program->is_string())
        return notCartridge("its payload has no program text");
    OctoOptions octo;
    const auto options = content.find("options");
    if (options != content.end() && !options->is_null())
        if (Result read = readOctoOptions(*options, octo); !read)
            return read;
    cartridge.source = utf8ToLatin1(program->get_ref<const std::string&>());
    cartridge.octo = octo;
    cartridge.options = runningFacts(octo, cartridge.source);
    return {};
}

std::string cartridgePayload(const std::string& source, const OctoOptions& options)
{
    const nlohmann::json payload = {{"program", latin1ToUtf8(source)}, {"options", octoOptionsJson(options)}};
    return utf8ToLatin1(payload.dump());
}
