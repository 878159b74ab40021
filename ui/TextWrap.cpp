#include "ui/TextWrap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <limits>

namespace UI
{
namespace
{
constexpr std::size_t none = std::string::npos;
constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
constexpr float largestCount = 4294967296.f;

bool blank(const std::string& line)
{
    return line.find_first_not_of(' ') == none;
}

std::string withoutLeadingSpaces(const std::string& work, std::size_t begin, std::size_t end)
{
    std::size_t first = begin;
    while (first < end && work[first] == ' ')
        ++first;
    return work.substr(first, end - first);
}
}  // namespace

WrapLimits wrapLimits(const sf::Vector2f& size, unsigned int characterSize)
{
    const float c = static_cast<float>(characterSize);
    WrapLimits limits;
    // A negative or undefined line length counts as any length (the whole text is one line).
    const float columns = std::floor(size.x / (c / 1.5f));
    limits.charactersPerLine =
        columns >= 0.f && columns < largestCount ? static_cast<std::size_t>(columns) : unlimited;
    // Lines are made until their count exceeds the whole lines that fit, so there is always one.
    const float rows = std::floor(size.y / c);
    if (!(rows >= 0.f))
        limits.maximumLines = 1;
    else
        limits.maximumLines = rows < largestCount ? static_cast<std::size_t>(rows) + 1 : unlimited;
    return limits;
}

std::vector<std::string> wrapText(const std::string& text, const WrapLimits& limits)
{
    const std::size_t m = limits.charactersPerLine;
    if (text.empty())
        return {};
    if (text.size() < m)
        return {text};
    // Not even one character fits on a line.
    if (m == 0)
        return {};

    std::vector<std::string> lines;
    std::string work = text;
    std::size_t start = 0;
    while (lines.size() < limits.maximumLines && start < work.size())
    {
        std::size_t b;
        bool removed = false;
        if (start == 0)
        {
            // First line: the last space or line feed within the limit, or an earlier line feed.
            const std::size_t s = work.rfind(' ', m);
            const std::size_t f = work.rfind('\n', m);
            if (s == none && f == none)
                return lines;
            b = s == none ? f : (f == none ? s : std::max(s, f));
            const std::size_t firstFeed = work.find('\n');
            if (firstFeed <= b)
                b = firstFeed;
            work.erase(b, 1);
            removed = true;
        }
        else
        {
            // Later lines keep their break character, which begins the next line.
            const std::size_t limit = start + m;
            const std::size_t s = work.rfind(' ', limit);
            const std::size_t feedAfter = s == none ? work.find('\n', limit) : none;
            if (feedAfter != none)
                b = feedAfter;
            else if (limit < work.size() && s != none && s > start)
                b = s;
            else
                b = none;
        }
        if (b == none)
            b = std::min(start + m, work.size());

        std::string line = withoutLeadingSpaces(work, start, b);
        if (blank(line))
        {
            // A break that would leave the line empty becomes a hard break at the limit instead,
            // keeping the character it would have dropped.
            if (removed)
                work.insert(b, 1, text[b]);
            b = std::min(start + m, work.size());
            line = withoutLeadingSpaces(work, start, b);
        }
        if (!blank(line))
            lines.push_back(std::move(line));
        start = b;
    }
    return lines;
}
}  // namespace UI
