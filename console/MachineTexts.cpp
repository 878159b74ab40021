#include "console/MachineTexts.h"

#include "debugger/HexText.h"
#include "vm/VirtualMachine.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::string hex(std::uint32_t value)
{
    return "0x" + hexText(value);
}

// "(main+10)" after an address that the source names, else "".
std::string labelAfter(std::uint32_t address, const SourceNames& names)
{
    const std::string label = labelOf(address, names);
    return label.empty() ? "" : "(" + label + ")";
}

} // namespace

std::string registersText(const Chip8::VirtualMachine& machine, const SourceNames& names)
{
    std::string text = "pc=" + hex(machine.pc) + labelAfter(machine.pc, names) + " I=" + hex(machine.I) +
                       labelAfter(machine.I, names) + " sp=" + std::to_string(machine.sp) +
                       " dt=" + hex(machine.delayTimer) + " st=" + hex(machine.soundTimer) + '\n';
    for (unsigned x = 0; x < 16; ++x) {
        const std::string alias = aliasOf(x, names);
        text += (x ? " V" : "V") + hexText(x) + (alias.empty() ? "" : "(" + alias + ")") + '=' + hex(machine.V[x]);
    }
    return text + '\n';
}

std::string memoryText(const Chip8::VirtualMachine& machine, std::uint32_t first, std::uint32_t length,
                       const std::string& heading)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = heading.empty() ? "" : heading + ":\n";
    for (std::uint32_t row = 0; row < length; row += 16) {
        text += hex(first + row) + ":";
        // The last row may be short: with a length of 20 the first row holds bytes 0 to 15 and the
        // second bytes 16 to 19.
        for (std::uint32_t i = row; i < length && i < row + 16; ++i) {
            const std::uint8_t byte = machine.memory[first + i];
            text += ' ';
            // High half first: 0x6A gives digits[6] and digits[10], "6A". A leading zero is
            // written too, so the columns line up.
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        text += '\n';
    }
    return text;
}

std::string labelRows(std::uint32_t first, std::uint32_t end, const SourceNames& names)
{
    if (!names.labels)
        return "";
    std::vector<std::pair<std::uint32_t, const std::string*>> found;
    // found points at the names rather than copying them, so the labels must stay unchanged until
    // the rows are built.
    for (const auto& [name, address] : *names.labels)
        if (address >= first && address < end)
            found.push_back({address, &name});
    // Already by name: ordered by address, those at one address keep that order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string rows;
    for (const auto& label : found)
        rows += ": " + *label.second + '\n';
    return rows;
}
