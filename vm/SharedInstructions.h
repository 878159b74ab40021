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

// Every bit of a cell: the planes of native and of the one-plane profiles.
constexpr unsigned allPlanes = 0xFF;

// Moves the selected plane bits of the visible cells by (right, down) cells, blanking those
// bits where nothing moves in; the other bits stay where they are.
inline void scrollPlanes(VirtualMachine& m, int right, int down, unsigned planes)
{
    std::uint8_t before[visibleRows * displayRowCells];
    std::copy(m.display, m.display + sizeof before, before);
    const auto keep = static_cast<std::uint8_t>(~planes);
    for (int r = 0; r < visibleRows; ++r) {
        const int from = r - down;
        std::uint8_t* const cells = row(m, r);
        for (int c = 0; c < displayRowCells; ++c) {
            const int column = c - right;
            const bool inside = from >= 0 && from < visibleRows && column >= 0 && column < displayRowCells;
            const std::uint8_t moved = inside ? before[from * displayRowCells + column] : 0;
            cells[c] = static_cast<std::uint8_t>((cells[c] & keep) | (moved & planes));
        }
    }
}

// Moves the visible rows down by n cells (n below 64), blanking the rows uncovered.
inline void scrollDown(VirtualMachine& m, int n) { scrollPlanes(m, 0, n, allPlanes); }
// Moves the visible rows right by n cells (n below 128), blanking the columns uncovered.
inline void scrollRight(VirtualMachine& m, int n) { scrollPlanes(m, n, 0, allPlanes); }
// Moves the visible rows left by n cells (n below 128), blanking the columns uncovered.
inline void scrollLeft(VirtualMachine& m, int n) { scrollPlanes(m, -n, 0, allPlanes); }

// Clears the selected plane bits of every cell.
inline void clearPlanes(VirtualMachine& m, unsigned planes)
{
    const auto keep = static_cast<std::uint8_t>(~planes);
    for (std::uint8_t& cell : m.display)
        cell &= keep;
}

inline void clearDisplay(VirtualMachine& m) { clearPlanes(m, allPlanes); }

// The result goes to VX first and the flag to VF last, so with X = F the flag wins.
inline void setWithFlag(VirtualMachine& m, std::uint8_t& vx, unsigned result, bool flag)
{
    vx = static_cast<std::uint8_t>(result);
    m.V[0xF] = flag;
}

// FX75 / FX85 over `count` flag registers (8 on SuperChip, 16 on XO-CHIP); higher X copies them all.
inline void saveFlags(VirtualMachine& m, unsigned x, unsigned count = 8)
{
    std::copy(m.V, m.V + std::min(x + 1, count), m.hp48Flags);
}
inline void loadFlags(VirtualMachine& m, unsigned x, unsigned count = 8)
{
    std::copy(m.hp48Flags, m.hp48Flags + std::min(x + 1, count), m.V);
}

} // namespace Chip8::Shared
