#pragma once

#include <cstdint>
#include <map>
#include <string>

enum class Register : std::uint8_t; // debugger/Condition.h

// What the loaded program's source calls addresses and registers: its labels and its
// `:alias` names (see Assembler::DebugInfo). Empty for a program that came as bytes.
struct SourceNames {
    const std::map<std::string, std::uint16_t>* labels = nullptr; // label to address
    const std::map<std::string, std::uint8_t>* aliases = nullptr; // alias to V register (0-15)
    // Reads any name as 0: a script's lines are checked before the program they load is known,
    // and read again with its names when they run.
    bool anyName = false;
    const std::map<std::string, std::uint32_t>* labelOrder = nullptr; // see DebugInfo::labelOrder; none: by name

    // True when the source gives names (or anyName): a name then is looked up, not refused at once.
    bool any() const { return anyName || (labels && !labels->empty()) || (aliases && !aliases->empty()); }
};

// The one way the debugger's texts (stops, the console, the panels) name an address or a
// register by the source, so that they never disagree.

// The label of `address`: the label at it ("draw-ball"), else the nearest label before it and
// the distance ("move-ball+6"); "" when no label lies at or before it.
std::string labelOf(std::uint32_t address, const SourceNames& names);

// The address with its label first when it has one: "move-ball+6 (0x25C)", else "0x25C".
std::string namedAddress(std::uint32_t address, const SourceNames& names);

// The alias of V register `v` (0 to 15), "" when the source gives it none.
std::string aliasOf(unsigned v, const SourceNames& names);

// The register with its alias first when it has one: "score (VA)", else "VA".
std::string namedRegister(Register which, const SourceNames& names);
