/*
 * Carries out single instruction words for the native machine, changing its registers, memory,
 * display, stack and pc in place. NativeInterpreter::execute cuts the word into operand fields,
 * picks a case by the top four bits and passes the larger groups to the helpers above it. Moving
 * pc is part of each instruction: a path advances it through next or skipIf, sets it itself, or
 * leaves it so that it still points at the same word. The errors raised here are thrown before the
 * word has changed anything.
 */
#include "vm/VirtualMachine.h"

#include <algorithm>
#include <iterator>

#include "vm/MemoryAccess.h"
#include "vm/Interpreter.h"
#include "vm/SharedInstructions.h"

namespace Chip8 {

namespace {

using namespace Shared;

constexpr const char* unsupportedSystemCall = "do not support calling arbitrary 1802 program code";
constexpr const char* unsupportedAlu = "found unhandled ALU instruction";
constexpr const char* unsupportedBnnn = "opcode not supported yet";
constexpr const char* unsupportedFxnn = "F0NN not supported yet";

void next(VirtualMachine& m) { m.pc = static_cast<std::uint16_t>(m.pc + 2); }
void skipIf(VirtualMachine& m, bool condition) { m.pc = static_cast<std::uint16_t>(m.pc + (condition ? 4 : 2)); }

// Looks at the low byte alone, so 0x01E0 clears the display just as 0x00E0 does.
void executeSystem(VirtualMachine& m, unsigned nn)
{
    if ((nn & 0xF0) == 0xC0) {
        scrollDown(m, static_cast<int>(nn & 0xF));
        next(m);
        return;
    }
    switch (nn) {
    case 0xE0:
        clearDisplay(m);
        next(m);
        return;
    case 0xEE:
        if (m.sp == 0)
            throw MachineError("stack underflow");
        // A loaded state may claim more entries than the stack has.
        if (m.sp > stackEntries)
            throw MachineError("stack overflow");
        --m.sp;
        // The stack holds the address of the call itself, so the 2 steps past it: a call at 0x200
        // returns to 0x202.
        m.pc = static_cast<std::uint16_t>(m.stack[m.sp] + 2);
        return;
    case 0xFB: scrollRight(m, 4); next(m); return;
    case 0xFC: scrollLeft(m, 4); next(m); return;
    // pc stays on this word; only the status changes.
    case 0xFD: m.status = Stopped; return;
    case 0xFE: m.superChipMode = false; next(m); return;
    case 0xFF: m.superChipMode = true; next(m); return;
    default: throw MachineError(unsupportedSystemCall);
    }
}

void shift(VirtualMachine& m, std::uint8_t& vx, std::uint8_t vy, bool left)
{
    // Both work on the unshifted value, which fits 8 bits, so the bit shifted out is 0 or 1.
    // Shifting 0x81 left gives 0x102, kept as 0x02, with flag 1.
    const auto shifted = [left](unsigned value) { return left ? value << 1 : value >> 1; };
    const auto shiftedOut = [left](unsigned value) { return left ? value >> 7 : value & 1; };
    if (m.shiftFromVy) {
        setWithFlag(m, vx, shifted(vy), shiftedOut(vy));
    } else {
        // VF first, then VX read afresh: with X = F the shifted flag wins.
        m.V[0xF] = static_cast<std::uint8_t>(shiftedOut(vx));
        vx = static_cast<std::uint8_t>(shifted(vx));
    }
}

void executeAlu(VirtualMachine& m, unsigned x, unsigned y, unsigned n)
{
    std::uint8_t& vx = m.V[x];
    const std::uint8_t vy = m.V[y];
    switch (n) {
    case 0x0: vx = vy; break;
    case 0x1: vx |= vy; break;
    case 0x2: vx &= vy; break;
    case 0x3: vx ^= vy; break;
    case 0x4: setWithFlag(m, vx, vx + vy, vx + vy > 0xFF); break;
    // The flag means no borrow: 5 - 7 leaves 254 with flag 0, while equal operands leave 0 with
    // flag 1.
    case 0x5: setWithFlag(m, vx, vx - vy, vx >= vy); break;
    case 0x6: shift(m, vx, vy, false); break;
    case 0x7: setWithFlag(m, vx, vy - vx, vy >= vx); break;
    case 0xE: shift(m, vx, vy, true); break;
    default: throw MachineError(unsupportedAlu);
    }
    next(m);
}

// Toggles one SuperChip cell (or, in CHIP-8 mode, the 2 x 2 block a pixel covers);
// rows and columns wrap at 256, so every index stays inside the display cells.
void plot(VirtualMachine& m, unsigned cellRow, unsigned cellColumn, bool block)
{
    // A row holds 128 cells, so a column past 127 runs on into the rows below: row 0, column 130
    // is cell 130, the same as row 1, column 2.
    const unsigned index = (cellRow & 0xFF) * displayRowCells + (cellColumn & 0xFF);
    // Tested before the toggle, and gathered with |= so that one collision marks the whole sprite.
    // For a block the top left cell alone decides.
    m.V[0xF] |= m.display[index] == 1;
    m.display[index] ^= 1;
    if (block) {
        m.display[index + 1] ^= 1;
        m.display[index + displayRowCells] ^= 1;
        m.display[index + displayRowCells + 1] ^= 1;
    }
}

// Takes the bits from the top down and stops once none are left. 0xA0 plots at offsets 0 and 2, or
// 0 and 4 when step is 2.
void drawRow(VirtualMachine& m, std::uint8_t bits, unsigned cellRow, unsigned cellColumn, unsigned step, bool block)
{
    for (unsigned b = 0; bits != 0; ++b, bits = static_cast<std::uint8_t>(bits << 1))
        if (bits & 0x80)
            plot(m, cellRow, cellColumn + b * step, block);
}

void draw(VirtualMachine& m, unsigned x, unsigned y, unsigned n)
{
    // Read before VF is cleared, since X or Y may be F and the position must come from the old
    // value.
    const unsigned vx = m.V[x], vy = m.V[y];
    m.V[0xF] = 0;
    const unsigned rows = n == 0 ? 16 : n;
    if (!m.superChipMode) {
        for (unsigned r = 0; r < rows; ++r)
            drawRow(m, readMemory(m, m.I + r), 2 * (vy + r), 2 * vx, 2, true);
    } else if (rows == 16) {
        // Two bytes a row, left half first, so the sprite takes 32 bytes from I.
        for (unsigned r = 0; r < 16; ++r) {
            drawRow(m, readMemory(m, m.I + 2 * r), vy + r, vx, 1, false);
            drawRow(m, readMemory(m, m.I + 2 * r + 1), vy + r, vx + 8, 1, false);
        }
    } else {
        for (unsigned r = 0; r < rows; ++r)
            drawRow(m, readMemory(m, m.I + r), vy + r, vx, 1, false);
    }
    next(m);
}

void testKey(VirtualMachine& m, unsigned x, unsigned nn)
{
    if (nn != 0x9E && nn != 0xA1)
        return; // any other EXNN does nothing, pc included
    const std::uint8_t key = m.V[x];
    bool held = false;
    // No key above F exists, so none can be held.
    if (key < 16) {
        const std::uint8_t grid = keypadKeyToGrid[key];
        // Recorded even when no frontend is attached; the key then counts as not held, so EXA1
        // skips and EX9E does not.
        m.keyPolled[grid] = true;
        held = m.frontend && m.frontend->isKeyPressed(grid);
    }
    skipIf(m, nn == 0x9E ? held : !held);
}

// Does not block: while no key is down pc stays put, and the word tries again the next time it is
// executed. With several keys down, the lowest grid position wins.
void waitForKey(VirtualMachine& m, unsigned x)
{
    if (!m.frontend)
        return;
    for (std::uint8_t grid = 0; grid < 16; ++grid) {
        if (m.frontend->isKeyPressed(grid)) {
            m.V[x] = keypadGridToKey[grid];
            next(m);
            return;
        }
    }
}

void executeMisc(VirtualMachine& m, unsigned x, unsigned nn)
{
    std::uint8_t& vx = m.V[x];
    switch (nn) {
    case 0x07: vx = static_cast<std::uint8_t>(m.delayTimer); break;
    case 0x0A: waitForKey(m, x); return;
    case 0x15: m.delayTimer = vx; break;
    case 0x18: m.soundTimer = vx; break;
    case 0x1E: {
        const unsigned sum = m.I + vx;
        m.I = static_cast<std::uint16_t>(sum);
        m.V[0xF] = sum > 0xFFF; // after I, so with X = F the flag wins
        break;
    }
    case 0x29: m.I = static_cast<std::uint16_t>(vx * 5); break;
    case 0x30: m.I = static_cast<std::uint16_t>(largeFontStart + vx * 10); break;
    case 0x33: {
        const std::uint8_t value = vx;
        writeMemory(m, m.I, static_cast<std::uint8_t>(value / 100));
        // For 254, 254 / 10 is 25 and its remainder by 10 is 5, so the three bytes are 2, 5, 4.
        writeMemory(m, m.I + 1u, static_cast<std::uint8_t>(value / 10 % 10));
        writeMemory(m, m.I + 2u, static_cast<std::uint8_t>(value % 10));
        break;
    }
    case 0x55:
        for (unsigned k = 0; k <= x; ++k)
            writeMemory(m, m.I + k, m.V[k]);
        break;
    case 0x65:
        for (unsigned k = 0; k <= x; ++k)
            m.V[k] = readMemory(m, m.I + k);
        break;
    case 0x75: saveFlags(m, x); break;
    case 0x85: loadFlags(m, x); break;
    default: throw MachineError(unsupportedFxnn);
    }
    next(m);
}

} // namespace

void NativeInterpreter::execute(VirtualMachine& m, std::uint16_t word) const
{
    const unsigned x = (word >> 8) & 0xF;
    const unsigned y = (word >> 4) & 0xF;
    const unsigned n = word & 0xF;
    const unsigned nn = word & 0xFF;
    const std::uint16_t nnn = word & 0xFFF;
    switch (word >> 12) {
    case 0x0: executeSystem(m, nn); return;
    case 0x1: m.pc = nnn; return;
    case 0x2:
        // Checked before the push, so a refused call leaves stack, sp and pc alone.
        if (m.sp >= stackEntries)
            throw MachineError("stack overflow");
        m.stack[m.sp++] = m.pc;
        m.pc = nnn;
        return;
    case 0x3: skipIf(m, m.V[x] == nn); return;
    case 0x4: skipIf(m, m.V[x] != nn); return;
    case 0x5: skipIf(m, m.V[x] == m.V[y]); return;
    case 0x6: m.V[x] = static_cast<std::uint8_t>(nn); next(m); return;
    // Wraps at 8 bits and leaves VF alone unless X is F: 0xFF plus 2 gives 1.
    case 0x7: m.V[x] = static_cast<std::uint8_t>(m.V[x] + nn); next(m); return;
    case 0x8: executeAlu(m, x, y, n); return;
    case 0x9: skipIf(m, m.V[x] != m.V[y]); return;
    case 0xA: m.I = nnn; next(m); return;
    case 0xB: throw MachineError(unsupportedBnnn);
    case 0xC: m.V[x] = static_cast<std::uint8_t>((m.random.next() % 255) & nn); next(m); return;
    case 0xD: draw(m, x, y, n); return;
    case 0xE: testKey(m, x, nn); return;
    default: executeMisc(m, x, nn); return;
    }
}

} // namespace Chip8
