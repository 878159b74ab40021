#include "debugger/SourceNames.h"

#include "debugger/Condition.h"
#include "debugger/HexText.h"

namespace {

// Which of two names of one thing the texts use. The source's order of definition is not
// known (the names come as maps), so the first by name wins: the listing names a jump's target
// the same way.
bool preferred(const std::string& candidate, const std::string& chosen)
{
    return candidate < chosen;
}

} // namespace

std::string labelOf(std::uint32_t address, const SourceNames& names)
{
    if (!names.labels)
        return "";
    const std::string* best = nullptr;
    std::uint32_t bestAddress = 0;
    for (const auto& [name, at] : *names.labels) {
        if (at > address || (best && (at < bestAddress || (at == bestAddress && !preferred(name, *best)))))
            continue;
        best = &name;
        bestAddress = at;
    }
    if (!best)
        return "";
    return address == bestAddress ? *best : *best + "+" + std::to_string(address - bestAddress);
}

std::string namedAddress(std::uint32_t address, const SourceNames& names)
{
    const std::string label = labelOf(address, names);
    const std::string number = "0x" + hexText(address);
    return label.empty() ? number : label + " (" + number + ")";
}

std::string aliasOf(unsigned v, const SourceNames& names)
{
    if (!names.aliases)
        return "";
    const std::string* best = nullptr;
    for (const auto& [name, reg] : *names.aliases)
        if ((reg & 15u) == v && (!best || preferred(name, *best)))
            best = &name;
    return best ? *best : "";
}

std::string namedRegister(Register which, const SourceNames& names)
{
    const std::string alias = which <= Register::VF ? aliasOf(static_cast<unsigned>(which), names) : "";
    return alias.empty() ? registerName(which) : alias + " (" + registerName(which) + ")";
}
