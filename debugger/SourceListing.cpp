#include "debugger/SourceListing.h"

#include "assembler/OctoText.h"
#include "debugger/HexText.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

using Assembler::ByteUse;

constexpr std::uint32_t programStart = 0x200;

// The line as the row shows it: without the indentation and trailing blanks (a CR of a CR LF
// file among them), a tab inside as one space.
std::string rowLine(std::string_view line)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!line.empty() && blank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blank(line.back()))
        line.remove_suffix(1);
    std::string text(line);
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// The file's name without its folders: the row has little room.
std::string_view fileName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

SourceListing::SourceListing(const Assembler::DebugInfo& info, std::size_t memorySize, unsigned parity)
    : debug(info), labels(info.labels), uses(info.uses)
{
    // The labels by address; several at one address follow each other as the source defines
    // them, and the last, nearest the code, names a jump's target (as every debugger text names
    // an address); when the source does not say, by name, and the first names it.
    const auto order = [&info](const std::string& name) {
        const auto found = info.labelOrder.find(name);
        return found == info.labelOrder.end() ? 0u : found->second;
    };
    std::vector<std::pair<std::uint32_t, const std::string*>> byAddress;
    for (const auto& [name, address] : labels)
        byAddress.push_back({address, &name});
    std::stable_sort(byAddress.begin(), byAddress.end(), [&order](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : order(*a.second) < order(*b.second);
    });
    for (const auto& [address, name] : byAddress)
        if (!info.labelOrder.empty() || labelAt.count(address) == 0)
            labelAt[address] = name;

    auto next = byAddress.begin();
    std::uint32_t address = parity & 1;
    while (address < memorySize) {
        for (; next != byAddress.end() && next->first <= address; ++next)
            all.push_back({address, next->second});
        const std::uint32_t nextLabel =
            next == byAddress.end() ? std::numeric_limits<std::uint32_t>::max() : next->first;
        // A row ends before a label and where what the source made of the bytes changes.
        const ByteUse use = useAt(address);
        const auto goesOn = [&](std::uint32_t end) { return end < memorySize && end < nextLabel && useAt(end) == use; };
        Row row{address, nullptr, 0};
        std::uint32_t end = address + 1;
        if (use == ByteUse::Data) {
            while (end < address + maxDataBytes && goesOn(end))
                ++end;
            row.dataBytes = static_cast<std::uint8_t>(end - address);
        } else if (goesOn(end) && (use == ByteUse::Instruction || (address & 1) == (parity & 1))) {
            // Code is listed a word at a time from where the source starts it; the rest on pc's side.
            ++end;
        }
        rowStarts.push_back(address);
        rowIndexes.push_back(static_cast<std::int32_t>(all.size()));
        all.push_back(row);
        address = end;
    }
}

ByteUse SourceListing::useAt(std::uint32_t address) const
{
    if (address < programStart || address - programStart >= uses.size())
        return ByteUse::Unwritten;
    return uses[address - programStart];
}

std::int32_t SourceListing::rowOf(std::uint32_t address) const
{
    const auto after = std::upper_bound(rowStarts.begin(), rowStarts.end(), address);
    if (after == rowStarts.begin())
        return rowIndexes.empty() ? 0 : rowIndexes.front();
    return rowIndexes[static_cast<std::size_t>(after - rowStarts.begin()) - 1];
}

void SourceListing::appendSource(std::string& out, std::uint32_t address, bool withText) const
{
    const std::size_t offset = address - programStart;
    if (address < programStart || offset >= debug.lines.size() || debug.lines[offset] <= 0)
        return;
    const auto line = static_cast<std::size_t>(debug.lines[offset]);
    const std::size_t file = offset < debug.lineFiles.size() ? debug.lineFiles[offset] : debug.files.size();
    if (file >= debug.files.size()) {
        out += "   line " + std::to_string(line);
        return;
    }
    const auto& source = debug.files[file];
    if (withText && line <= source.lines.size())
        if (const std::string text = rowLine(source.lines[line - 1]); !text.empty())
            out += "   " + text;
    out += "   ";
    out += fileName(source.path);
    out += ':' + std::to_string(line);
}

std::string SourceListing::text(const Row& row, const std::string& listed, std::uint16_t word,
                                const std::uint8_t* data) const
{
    if (row.label)
        return ": " + *row.label;
    if (row.dataBytes > 0) {
        std::string out;
        appendHex(out, row.address);
        for (std::uint8_t k = 0; k < row.dataBytes && data; ++k) {
            out += ' ';
            appendByte(out, data[k]);
        }
        // The source's text of data is the bytes again: where it is says enough.
        out += "   data";
        appendSource(out, row.address, false);
        return out;
    }
    std::string out = listed;
    const unsigned top = word >> 12;
    if (top == 1 || top == 2) {
        const std::uint16_t target = word & 0xFFF;
        const auto named = labelAt.find(target);
        if (named != labelAt.end()) {
            // The listing writes the target as "204", Octo's syntax as "0x204".
            std::string octoDigits;
            Assembler::appendOctoHex(octoDigits, target, 3);
            const auto endsWith = [&out](const std::string& digits) {
                return out.size() >= digits.size() && out.compare(out.size() - digits.size(), digits.size(), digits) == 0;
            };
            const std::string digits = endsWith(octoDigits) ? octoDigits : hexText(target);
            if (endsWith(digits))
                out.replace(out.size() - digits.size(), digits.size(), *named->second);
        }
    }
    appendSource(out, row.address, true);
    return out;
}
