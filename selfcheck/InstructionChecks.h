#pragma once

#include <cstddef>

class SelfCheckMachine;

// One start-up check: its label as written before the verdict, and the check itself.
struct InstructionCheck {
    const char* label;                      // e.g. "testJump_NNN(): "
    bool (*passes)(SelfCheckMachine& check); // true when every comparison held
};

// Number of checks; the first `superChipCheckBegin` cover CHIP-8, the rest SuperChip.
constexpr std::size_t instructionCheckCount = 29;
constexpr std::size_t superChipCheckBegin = 21;

// The checks in the order they run and report.
extern const InstructionCheck instructionChecks[instructionCheckCount];
