#include "debugger/WriteProbe.h"

#include "debugger/HexText.h"
#include "vm/InstructionTable.h"
#include "vm/Interpreter.h"
#include "vm/VirtualMachine.h"

#include <algorithm>

namespace {

std::string hex(std::uint32_t value)
{
    return "0x" + hexText(value);
}

// True when `word`, were it an instruction of the machine, names V`reg` among the registers it
// puts a value in.
bool destinationOf(std::uint16_t word, unsigned reg)
{
    const unsigned x = word >> 8 & 0xF, y = word >> 4 & 0xF, n = word & 0xF;
    switch (word >> 12) {
    case 0x5: // XO-CHIP's load vX - vY, in either order
        return n == 3 && reg >= std::min(x, y) && reg <= std::max(x, y);
    case 0x6:
    case 0x7:
    case 0xC:
        return reg == x;
    case 0x8:
        return reg == x || (reg == 0xF && ((n >= 4 && n <= 7) || n == 0xE));
    case 0xD:
        return reg == 0xF;
    case 0xF:
        switch (word & 0xFF) {
        case 0x07: return reg == x;
        case 0x65:
        case 0x85: return reg <= x;
        default: return false;
        }
    default:
        return false;
    }
}

// True when `word` puts a value in I.
bool setsIndex(std::uint16_t word)
{
    if ((word & 0xF000) == 0xA000 || word == 0xF000)
        return true;
    if ((word & 0xF000) != 0xF000)
        return false;
    const unsigned low = word & 0xFF;
    return low == 0x1E || low == 0x29 || low == 0x30;
}

} // namespace

ReadWriteTarget readWriteTarget(std::string_view text, const SourceNames& names)
{
    WriteTarget target;
    target.name = std::string(text);
    if (text == "[I]" || text == "[i]") {
        target.kind = WriteTarget::Kind::AtIndex;
        target.name = "[I]";
        return {target, {}};
    }
    if (const std::optional<Register> reg = findRegister(text)) {
        if (*reg > Register::I)
            return {std::nullopt, "only V0 to VF and I are written by instructions, not " + std::string(text)};
        target.which = *reg;
        target.name = registerName(*reg);
        return {target, {}};
    }
    if (names.aliases) {
        const auto alias = names.aliases->find(std::string(text));
        if (alias != names.aliases->end()) {
            target.which = static_cast<Register>(alias->second & 0xF);
            target.name += " (" + registerName(target.which) + ")";
            return {target, {}};
        }
    }
    const TypedAddress typed = readAddress(text, 0xFFFF, names);
    if (typed.result == TypedAddress::Result::read && typed.length == text.size()) {
        target.kind = WriteTarget::Kind::Memory;
        target.address = static_cast<std::uint32_t>(typed.value);
        target.name = typed.name.empty() ? hex(target.address) : target.name + " (" + hex(target.address) + ")";
        return {target, {}};
    }
    if (typed.result == TypedAddress::Result::unknownName && names.any())
        return {std::nullopt, names.aliases && !names.aliases->empty() ? "no register, alias or label is called \"" +
                                                                             typed.name + "\""
                                                                       : unknownLabelMessage(typed.name, names)};
    if (typed.result == TypedAddress::Result::tooLarge)
        return {std::nullopt, "address too large (at most 0xFFFF)"};
    return {std::nullopt, text.empty() ? "expected a register, an alias, an address, a label or [I]"
                                       : "expected a register, an alias, an address, a label or [I], not \"" +
                                             std::string(text) + "\""};
}

WriteProbe::WriteProbe(const WriteTarget& target, const Chip8::VirtualMachine& now)
    : isRegister(target.kind == WriteTarget::Kind::Register), which(target.which), address(target.address),
      targetName(target.name)
{
    if (target.kind == WriteTarget::Kind::AtIndex) {
        address = now.I;
        targetName += " (" + hex(address) + ")";
    }
}

void WriteProbe::begin(const Chip8::VirtualMachine&)
{
    valueBefore.reset();
}

bool WriteProbe::changed(const Chip8::VirtualMachine& machine) const
{
    return valueBefore && *valueBefore != registerValue(machine, which);
}

PastProbe::Found WriteProbe::before(const Chip8::VirtualMachine& machine, std::uint16_t word)
{
    const bool lastChanged = changed(machine);
    if (isRegister)
        valueBefore = registerValue(machine, which);
    if (stores(machine, word))
        return Found::here;
    return lastChanged ? Found::previous : Found::no;
}

PastProbe::Found WriteProbe::atEnd(const Chip8::VirtualMachine& machine, bool)
{
    return changed(machine) ? Found::previous : Found::no;
}

bool WriteProbe::stores(const Chip8::VirtualMachine& machine, std::uint16_t word) const
{
    if (isRegister) {
        // The word's fields first, which rules out most words at once; then whether the machine
        // runs it as that instruction (native's 5XYN all skip).
        if (!(which == Register::I ? setsIndex(word) : destinationOf(word, static_cast<unsigned>(which))))
            return false;
        const Chip8::InstructionInfo* info = Chip8::findInstruction(word, *machine.profile);
        return info && (word >> 12 != 0x5 || (info->pattern == 0x5003 && info->mask == 0xF00F));
    }
    const Chip8::InstructionInfo* info = Chip8::findInstruction(word, *machine.profile);
    if (!info || !info->writesMemory)
        return false;
    const Chip8::MemoryTouch touch = Chip8::memoryTouched(*info, word, machine);
    for (unsigned k = 0; k < touch.count; ++k) {
        std::uint32_t stored = touch.start + k;
        // Native drops what lies beyond its memory, the other profiles wrap into theirs.
        if (machine.profile->interpreter->mapAddress(machine, stored) && stored == address)
            return true;
    }
    return false;
}
