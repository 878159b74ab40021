#include "debugger/SourceNames.h"

#include "debugger/Condition.h"
#include "debugger/HexText.h"

namespace {

// Which of two names of one thing the texts use: of two labels the one the source defines
// last, nearest the code (the listing names a jump's target the same way); else the first by name.
bool preferred(const std::string& candidate, const std::string& chosen, const std::map<std::string, std::uint32_t>* order = nullptr)
{
    if (order) {
        const auto a = order->find(candidate), b = order->find(chosen);
        if (a != order->end() && b != order->end())
            return a->second > b->second;
    }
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
        if (at > address || (best && (at < bestAddress || (at == bestAddress && !preferred(name, *best, names.labelOrder)))))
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
