#include "debugger/SourceListing.h"

#include "assembler/OctoText.h"
#include "debugger/HexText.h"

#include <algorithm>
#include <filesystem>

SourceListing::SourceListing(const Assembler::DebugInfo& info, std::size_t memorySize, unsigned wordParity)
    : debug(info), parity(wordParity & 1)
{
    // The labels by address; several at one address follow each other by name.
    std::vector<std::pair<std::uint32_t, const std::string*>> labels;
    for (const auto& [name, address] : debug.labels)
        labels.push_back({address, &name});
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [address, name] : labels)
        labelAt.emplace(address, name); // the first by name where several share an address
    auto next = labels.begin();
    for (std::uint32_t address = parity; address < memorySize; address += 2) {
        for (; next != labels.end() && next->first <= address; ++next)
            all.push_back({address, next->second});
        instructionRow.push_back(static_cast<std::int32_t>(all.size()));
        all.push_back({address, nullptr});
    }
}

std::int32_t SourceListing::rowOf(std::uint32_t address) const
{
    if (instructionRow.empty())
        return 0;
    const std::size_t word = address < parity ? 0 : (address - parity) / 2;
    return instructionRow[std::min(word, instructionRow.size() - 1)];
}

std::string SourceListing::text(const Row& row, const std::string& listed, std::uint16_t word) const
{
    if (row.label)
        return ": " + *row.label;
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
    const std::size_t offset = row.address - 0x200;
    if (row.address >= 0x200 && offset < debug.lines.size() && debug.lines[offset] != 0) {
        // A line of an included file is told with the file's name.
        const std::uint16_t file = offset < debug.lineFiles.size() ? debug.lineFiles[offset] : 0;
        out += file == 0 || file >= debug.files.size()
                   ? "  # line " + std::to_string(debug.lines[offset])
                   : "  # " + std::filesystem::path(debug.files[file].path).filename().string() + ":" +
                         std::to_string(debug.lines[offset]);
    }
    return out;
}
