#pragma once

#include <cstdint>

namespace Chip8 {

class VirtualMachine;

// How one kind of machine runs programs. The machine holds the state and its profile names
// the interpreter, so a new kind of machine is one more implementation rather than a check
// of the profile in every caller. The per-instruction loops stay inside each implementation:
// the machine reaches an interpreter once a frame or once a step.
class Interpreter {
public:
    // Runs the first `limit` instructions of the frame the machine is due to run (all of them
    // for the largest limit); answers how many ran.
    virtual std::uint32_t runFrame(VirtualMachine& machine, std::uint32_t limit) const = 0;
    // Executes exactly one instruction whatever the status, after `elapsedMicroseconds` of
    // machine time has moved the timers on where time moves them, or counting the instruction
    // towards its frame where frames do.
    virtual void singleStep(VirtualMachine& machine, std::uint64_t elapsedMicroseconds) const = 0;
    // Executes the instruction at pc, shown first to the debugger; the timers stay.
    virtual void step(VirtualMachine& machine) const = 0;
    // Carries out `word` as though fetched at pc, not shown to the debugger.
    virtual void execute(VirtualMachine& machine, std::uint16_t word) const = 0;
    // Where the machine keeps the byte at `address`: false when it has no such byte (reads
    // give 0, writes are dropped), else true with `address` made the memory index it uses.
    virtual bool mapAddress(const VirtualMachine& machine, std::uint32_t& address) const = 0;

    // The instruction word the machine fetches at `address`, high byte first, each byte
    // found as mapAddress says.
    std::uint16_t fetchWord(const VirtualMachine& machine, std::uint32_t address) const;

protected:
    ~Interpreter() = default;
};

// The machine as it always was: a rate in instructions a second, timers on machine time,
// memory that ends at 0xFFE.
class NativeInterpreter final : public Interpreter {
public:
    std::uint32_t runFrame(VirtualMachine& machine, std::uint32_t limit) const override;
    void singleStep(VirtualMachine& machine, std::uint64_t elapsedMicroseconds) const override;
    void step(VirtualMachine& machine) const override;
    void execute(VirtualMachine& machine, std::uint16_t word) const override;
    bool mapAddress(const VirtualMachine& machine, std::uint32_t& address) const override;
};

// The platforms a program was written for (CHIP-8, SUPER-CHIP, XO-CHIP): instructions a
// frame, one timer tick a frame, the profile's switches, memory into which addresses wrap.
class PlatformInterpreter final : public Interpreter {
public:
    std::uint32_t runFrame(VirtualMachine& machine, std::uint32_t limit) const override;
    void singleStep(VirtualMachine& machine, std::uint64_t elapsedMicroseconds) const override;
    void step(VirtualMachine& machine) const override;
    void execute(VirtualMachine& machine, std::uint16_t word) const override;
    bool mapAddress(const VirtualMachine& machine, std::uint32_t& address) const override;
};

extern const NativeInterpreter nativeInterpreter;
extern const PlatformInterpreter platformInterpreter;

} // namespace Chip8
