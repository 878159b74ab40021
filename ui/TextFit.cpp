#include "ui/TextFit.h"

#include <vector>

namespace UI
{
namespace
{
constexpr const char* ellipsis = "...";
constexpr std::size_t ellipsisLength = 3;

bool startsCharacter(const std::string& text, std::size_t at)
{
    return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

bool isSeparator(char c)
{
    return c == '/' || c == ' ';
}

// Byte offsets where each character starts, and the end.
std::vector<std::size_t> characterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (startsCharacter(text, at))
            starts.push_back(at);
    starts.push_back(text.size());
    return starts;
}
}  // namespace

std::string shortenEnd(const std::string& text, std::size_t maxCharacters)
{
    const std::vector<std::size_t> starts = characterStarts(text);
    if (starts.size() - 1 <= maxCharacters)
        return text;
    if (maxCharacters <= ellipsisLength)
        return std::string(ellipsis, maxCharacters);
    return text.substr(0, starts[maxCharacters - ellipsisLength]) + ellipsis;
}

std::string shortenMiddle(const std::string& text, std::size_t maxCharacters)
{
    const std::vector<std::size_t> starts = characterStarts(text);
    const std::size_t count = starts.size() - 1;
    if (count <= maxCharacters)
        return text;
    if (maxCharacters <= ellipsisLength)
        return std::string(ellipsis, maxCharacters);

    const std::size_t kept = maxCharacters - ellipsisLength;
    // The tail first: the first separator within its share begins it, else the share's first character.
    std::size_t tail = count - kept / 2;
    bool tailWhole = false;
    for (std::size_t index = tail; index < count && !tailWhole; ++index)
        if (isSeparator(text[starts[index]])) {
            tail = index;
            tailWhole = true;
        }
    // The head takes what the tail left, ending before the last separator in its second half
    // when there is one.
    const std::size_t headShare = kept - (count - tail);
    std::size_t head = headShare;
    for (std::size_t index = headShare; index > headShare / 2; --index)
        if (isSeparator(text[starts[index]])) {
            head = index;
            break;
        }
    // A tail cut inside a name anyway takes what the head left over.
    if (!tailWhole)
        tail -= headShare - head;
    return text.substr(0, starts[head]) + ellipsis + text.substr(starts[tail]);
}

std::string shortenLongWords(const std::string& text, std::size_t lineLength)
{
    std::string fitted;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        fitted += shortenMiddle(text.substr(start, end - start), lineLength);
        if (end < text.size())
            fitted += text[end];
        start = end + 1;
    }
    return fitted;
}
}  // namespace UI
