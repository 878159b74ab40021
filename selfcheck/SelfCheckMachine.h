#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vm/VirtualMachine.h"

// The scratch machine the start-up checks run on. Every part of a check loads
// its instruction, presets members through the machine's state block, takes one
// single step and compares the block copied out afterwards. The accessors read
// and write that block copy, never the machine itself.
class SelfCheckMachine {
public:
    Chip8::VirtualMachine machine;     // no front end; no debugger unless a test sets one
    std::vector<std::uint8_t> program; // instruction bytes of the current check
    Chip8::MachineState block;         // the preset being built, or the state the last step left

    // Creates and resets the machine.
    SelfCheckMachine();

    // Loads `word` as the whole program (reset, pc = 0x200, status Initialized).
    void load(std::uint16_t word);
    // Copies the state block out, lets `change` edit it through the accessors, then copies it back.
    void preset(const std::function<void()>& change);
    // One single step of 1 microsecond, then the block is copied out for comparison.
    void step();
    // Loads `word`, presets with `change` when given one, and steps.
    void run(std::uint16_t word, const std::function<void()>& change = {});
    // Runs the loaded instruction once more: pc back to 0x200 plus `change`, then a step.
    void again(const std::function<void()>& change = {});

    // Register VX.
    std::uint8_t& V(unsigned x);
    // Memory byte at `address`.
    std::uint8_t& memory(unsigned address);
    // Display cell at `row`, `column` (128 cells a row; columns run on into the next row).
    std::uint8_t& cell(unsigned row, unsigned column);
    // HP-48 flag register `k`.
    std::uint8_t& hp48Flag(unsigned k);
    // The mode flags, 0 or 1.
    std::uint8_t& superChipMode();
    std::uint8_t& shiftFromVy();
    // Number of stack entries in use.
    std::uint8_t& sp();

    std::uint16_t pc() const;
    void setPc(std::uint16_t value);
    std::uint16_t I() const;
    void setI(std::uint16_t value);
    std::uint16_t stackEntry(unsigned k) const;
    Chip8::Status status() const;

    // Writes the 16 x 16 check picture with its top-left corner at `row`, `column`.
    void putPicture(unsigned row, unsigned column);
    // True when the 16 x 16 cells at `row`, `column` equal the check picture.
    bool hasPicture(unsigned row, unsigned column);
    // True when the cells of `rows` rows and `columns` columns from `row`, `column` are all 0.
    bool isClear(unsigned row, unsigned column, unsigned rows, unsigned columns);
};

// The check picture as sprite data: a 16 x 16 square outline around an 8 x 8 one, two bytes a row.
extern const std::uint8_t checkPicture[32];
