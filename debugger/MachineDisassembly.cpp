#include "debugger/MachineDisassembly.h"

#include "debugger/Disassembler.h"
#include "debugger/HexText.h"
#include "vm/MemoryAccess.h"
#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

std::uint16_t memoryWord(const Chip8::VirtualMachine& machine, long long address)
{
    if (address < 0)
        return 0;
    // As the machine fetches: native reads 0 past its last byte; the profiles' memory is a power
    // of two into which every address wraps, so the last byte's word ends with the first byte.
    if (Chip8::isNative(*machine.profile))
        return address < Chip8::nativeMemorySize ? Chip8::fetchWord(machine, static_cast<std::uint16_t>(address)) : 0;
    const auto mask = static_cast<long long>(machine.memorySize() - 1);
    return static_cast<std::uint16_t>(machine.memory[address & mask] << 8 | machine.memory[(address + 1) & mask]);
}

namespace {

// What a flavour number is made of.
enum FlavourBit : unsigned {
    shiftsFromVy = 1, // 8XY6 and 8XYE name VY
    readsXoChip = 2,  // XO-CHIP's words are read
    profileWords = 4, // a profile's machine: the keypad skips and BNNN run and are named
    jumpsFromVx = 8,  // BNNN is BXNN
};

// Words a profile's machine runs that native's listing calls unsupported; false for the others.
bool appendProfileWord(std::string& out, std::uint16_t word, bool jumpFromVx)
{
    const unsigned x = (word >> 8) & 0xF;
    const unsigned group = word >> 12;
    if (group == 0xE && ((word & 0xFF) == 0x9E || (word & 0xFF) == 0xA1)) {
        out += (word & 0xFF) == 0x9E ? "skipifkey V" : "skipifnotkey V";
        appendHex(out, x);
        return true;
    }
    if (group != 0xB)
        return false;
    out += jumpFromVx ? "jumpvx " : "jumpv0 ";
    appendHex(out, word & 0xFFFu);
    out += ", V";
    appendHex(out, jumpFromVx ? x : 0);
    return true;
}

} // namespace

unsigned disassemblyFlavour(const Chip8::VirtualMachine& machine)
{
    unsigned flavour = machine.shiftFromVy ? unsigned{shiftsFromVy} : 0u;
    if (!Chip8::isNative(*machine.profile)) {
        flavour |= profileWords;
        if (Chip8::runsXoChip(*machine.profile))
            flavour |= readsXoChip;
        if (machine.quirks.has(Chip8::Quirk::jump))
            flavour |= jumpsFromVx;
    }
    return flavour;
}

void appendDisassembly(std::string& out, const Chip8::VirtualMachine& machine, std::uint16_t word,
                       std::uint16_t nextWord)
{
    const unsigned flavour = disassemblyFlavour(machine);
    if ((flavour & profileWords) != 0 && appendProfileWord(out, word, (flavour & jumpsFromVx) != 0))
        return;
    appendDisassembly(out, word, (flavour & shiftsFromVy) != 0, (flavour & readsXoChip) != 0, nextWord);
}
