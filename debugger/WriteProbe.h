#pragma once

#include "debugger/Condition.h"
#include "debugger/PastProbe.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What last-write looks for, as the user typed it: a register, or one byte of memory.
struct WriteTarget {
    enum class Kind {
        Register, // V0 to VF or I (`which`)
        Memory,   // the byte at `address`
        AtIndex   // the byte I points at when the question is asked: [I]
    };
    Kind kind = Kind::Register;
    Register which = Register::V0;
    std::uint32_t address = 0;
    std::string name; // how answers name it: "score (VA)", "VA", "lives (0x3A0)", "0x3A0", "[I]"
};

// A target read from text, or why it cannot be one.
struct ReadWriteTarget {
    std::optional<WriteTarget> target;
    std::string error;
};

// Reads a register (V0 to VF, I), an alias, an address, a label (label+N too) or [I] from `text`.
ReadWriteTarget readWriteTarget(std::string_view text, const SourceNames& names);

// Finds the instructions that wrote the target. An instruction that stores into it counts even
// when the value it stores is the one already there: the question is "which instruction put this
// here", and a program that writes 0 over 0 every frame is the answer to it. Memory is told by
// the bytes each instruction stores (the same table the watchpoints use); a register by the
// instruction's destination (VX of 6XNN, 7XNN, 8XYN, CXNN, FX07; V0 to VX of FX65 and FX85;
// the range of XO-CHIP's 5XY3; VF of the arithmetic, the shifts and DXYN; I of ANNN, FX1E,
// FX29, FX30 and F000), and besides by any change of its value (I moved on by a store or load,
// VF cleared by a logic instruction, FX0A once a key came: while it waits it writes nothing),
// so that no switch's effect is missed.
class WriteProbe : public PastProbe {
public:
    // Looks for writes of `target`; [I] is the byte I points at on `now`.
    WriteProbe(const WriteTarget& target, const Chip8::VirtualMachine& now);

    void begin(const Chip8::VirtualMachine& machine) override;
    Found before(const Chip8::VirtualMachine& machine, std::uint16_t word) override;
    Found atEnd(const Chip8::VirtualMachine& machine, bool current) override;

    // The target as answers name it: [I] with the byte it points at ("[I] (0x3A0)").
    const std::string& name() const { return targetName; }

private:
    // True when the instruction `word` about to run on `machine` stores into the target.
    bool stores(const Chip8::VirtualMachine& machine, std::uint16_t word) const;
    // True when the register target's value differs from the one kept before the last instruction.
    bool changed(const Chip8::VirtualMachine& machine) const;

    bool isRegister;
    Register which;
    std::uint32_t address;
    std::string targetName;
    std::optional<std::int64_t> valueBefore; // the register before the last instruction looked at
};
