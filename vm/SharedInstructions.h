#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "vm/VirtualMachine.h"

// Pieces of instructions that native and the platform profiles carry out alike.
namespace Chip8::Shared {

constexpr int displayRowCells = 128;
constexpr int visibleRows = 64;
constexpr int stackEntries = 15;
constexpr std::uint16_t largeFontStart = 0x51;

inline std::uint8_t* row(VirtualMachine& m, int r) { return m.display + r * displayRowCells; }

// Moves the visible rows down by n cells (n below 64), blanking the rows uncovered.
inline void scrollDown(VirtualMachine& m, int n)
{
    std::copy_backward(row(m, 0), row(m, visibleRows - n), row(m, visibleRows));
    std::fill(row(m, 0), row(m, n), std::uint8_t{0});
}

// Moves the visible rows right by n cells (n below 128), blanking the columns uncovered.
inline void scrollRight(VirtualMachine& m, int n)
{
    for (int r = 0; r < visibleRows; ++r) {
        std::copy_backward(row(m, r), row(m, r) + displayRowCells - n, row(m, r) + displayRowCells);
        std::fill(row(m, r), row(m, r) + n, std::uint8_t{0});
    }
}

// Moves the visible rows left by n cells (n below 128), blanking the columns uncovered.
inline void scrollLeft(VirtualMachine& m, int n)
{
    for (int r = 0; r < visibleRows; ++r) {
        std::copy(row(m, r) + n, row(m, r) + displayRowCells, row(m, r));
        std::fill(row(m, r) + displayRowCells - n, row(m, r) + displayRowCells, std::uint8_t{0});
    }
}

inline void clearDisplay(VirtualMachine& m) { std::fill(std::begin(m.display), std::end(m.display), std::uint8_t{0}); }

// The result goes to VX first and the flag to VF last, so with X = F the flag wins.
inline void setWithFlag(VirtualMachine& m, std::uint8_t& vx, unsigned result, bool flag)
{
    vx = static_cast<std::uint8_t>(result);
    m.V[0xF] = flag;
}

// FX75 / FX85: there are only eight flag registers; higher X copies those eight.
inline void saveFlags(VirtualMachine& m, unsigned x) { std::copy(m.V, m.V + std::min(x, 7u) + 1, m.hp48Flags); }
inline void loadFlags(VirtualMachine& m, unsigned x) { std::copy(m.hp48Flags, m.hp48Flags + std::min(x, 7u) + 1, m.V); }

} // namespace Chip8::Shared
