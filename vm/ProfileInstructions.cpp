#include <cstdio>
#include <cstdlib>
#include <string>

#include "vm/ProfileInterpreter.h"
#include "vm/SharedInstructions.h"

namespace Chip8::ProfileInterpreter {

namespace {

using namespace Shared;

// The quirks as plain flags, copied once per run so the loop reads locals only.
struct Switches {
    bool shift, logic, jump, memoryByX, memoryKeepI;

    explicit Switches(QuirkSet q)
        : shift(q.has(Quirk::shift)), logic(q.has(Quirk::logic)), jump(q.has(Quirk::jump)),
          memoryByX(q.has(Quirk::memoryIncrementByX)), memoryKeepI(q.has(Quirk::memoryLeaveIUnchanged))
    {
    }
};

// Leaves pc at the refused word, so the machine is as it was before it.
[[noreturn]] __attribute__((cold, noinline)) void refuse(VirtualMachine& m, unsigned pc, const std::string& why)
{
    m.pc = static_cast<std::uint16_t>(pc);
    throw MachineError(why);
}

[[noreturn]] __attribute__((cold, noinline)) void refuseWord(VirtualMachine& m, unsigned pc, unsigned word)
{
    char text[96];
    std::snprintf(text, sizeof text, "%04X is not an instruction of the profile %.*s", word,
                  static_cast<int>(m.profile->id.size()), m.profile->id.data());
    refuse(m, pc, text);
}

unsigned memoryMask(const VirtualMachine& m) { return m.profile->memorySize - 1; }
std::uint8_t& at(VirtualMachine& m, unsigned address) { return m.memory[address & memoryMask(m)]; }

bool runs(const VirtualMachine& m, InstructionSet needed) { return m.profile->instructionSet >= needed; }
void require(VirtualMachine& m, InstructionSet needed, unsigned word)
{
    if (!runs(m, needed))
        refuseWord(m, m.pc, word);
}

// Low-resolution scrolls move by whole pixels (two cells) unless the half-pixel quirk is on.
int scrollCells(const VirtualMachine& m, int pixels)
{
    return m.superChipMode || m.quirks.has(Quirk::halfPixelScroll) ? pixels : 2 * pixels;
}

bool executeSystem(VirtualMachine& m, unsigned word)
{
    const unsigned nn = word & 0xFF;
    if ((word & 0xFFF0) == 0x00C0) {
        require(m, InstructionSet::superChip11, word);
        scrollDown(m, scrollCells(m, static_cast<int>(nn & 0xF)));
    } else if (word == 0x00E0) {
        clearDisplay(m);
    } else if (word == 0x00EE) {
        if (m.sp == 0)
            refuse(m, m.pc, "stack underflow");
        // A loaded state may claim more entries than the stack has.
        if (m.sp > stackEntries)
            refuse(m, m.pc, "stack overflow");
        --m.sp;
        m.pc = static_cast<std::uint16_t>(m.stack[m.sp] + 2);
        return false;
    } else if (word == 0x00FB || word == 0x00FC) {
        require(m, InstructionSet::superChip11, word);
        const int cells = scrollCells(m, 4);
        word == 0x00FB ? scrollRight(m, cells) : scrollLeft(m, cells);
    } else if (word >= 0x00FD && word <= 0x00FF) {
        require(m, InstructionSet::superChip10, word);
        if (word == 0x00FD) {
            m.status = Stopped;
            return true;
        }
        m.superChipMode = word == 0x00FF;
        if (m.quirks.has(Quirk::modeClears))
            clearDisplay(m);
    } else {
        refuseWord(m, m.pc, word);
    }
    m.pc = static_cast<std::uint16_t>(m.pc + 2);
    return false;
}

// Toggles the cells of one pixel (a 2 x 2 block in low resolution); true when one was lit.
bool togglePixel(VirtualMachine& m, unsigned px, unsigned py, bool hires)
{
    if (hires) {
        std::uint8_t& cell = m.display[py * displayRowCells + px];
        const bool lit = cell == 1;
        cell ^= 1;
        return lit;
    }
    std::uint8_t* const block = m.display + 2 * py * displayRowCells + 2 * px;
    const bool lit = (block[0] | block[1] | block[displayRowCells] | block[displayRowCells + 1]) & 1;
    block[0] ^= 1;
    block[1] ^= 1;
    block[displayRowCells] ^= 1;
    block[displayRowCells + 1] ^= 1;
    return lit;
}

// DXYN; true when the program then waits for the next frame.
bool draw(VirtualMachine& m, unsigned word)
{
    const bool hires = m.superChipMode;
    const unsigned width = hires ? 128 : 64, height = hires ? 64 : 32;
    const bool wrap = m.quirks.has(Quirk::wrap);
    unsigned rows = word & 0xF, columns = 8;
    if (rows == 0 && runs(m, InstructionSet::superChip10)) {
        rows = 16;
        columns = hires || m.quirks.has(Quirk::wideLowResSprite) ? 16 : 8;
    } // CHIP-8 platforms draw no row for DXY0, as the VIP did
    const unsigned x0 = m.V[(word >> 8) & 0xF] & (width - 1);
    const unsigned y0 = m.V[(word >> 4) & 0xF] & (height - 1);
    unsigned collidedRows = 0, clippedRows = 0;
    for (unsigned r = 0; r < rows; ++r) {
        unsigned py = y0 + r;
        if (py >= height) {
            if (!wrap) {
                clippedRows = rows - r;
                break;
            }
            py -= height;
        }
        const unsigned address = m.I + r * (columns / 8);
        unsigned bits = columns == 16 ? at(m, address) << 8 | at(m, address + 1) : at(m, address) << 8;
        bool collided = false;
        while (bits != 0) {
            const unsigned b = static_cast<unsigned>(__builtin_clz(bits)) - 16;
            bits &= ~(0x8000u >> b);
            unsigned px = x0 + b;
            if (px >= width) {
                if (!wrap)
                    break;
                px -= width;
            }
            collided |= togglePixel(m, px, py, hires);
        }
        collidedRows += collided;
    }
    const bool countRows = hires && m.quirks.has(Quirk::rowCollisions);
    m.V[0xF] = static_cast<std::uint8_t>(countRows ? collidedRows + clippedRows : collidedRows != 0);
    m.pc = static_cast<std::uint16_t>(m.pc + 2);
    return m.quirks.has(Quirk::vblank) || (!hires && m.quirks.has(Quirk::vblankLowRes));
}

bool testKey(VirtualMachine& m, unsigned word)
{
    const unsigned nn = word & 0xFF;
    if (nn != 0x9E && nn != 0xA1)
        refuseWord(m, m.pc, word);
    const std::uint8_t key = m.V[(word >> 8) & 0xF];
    bool held = false;
    // Keys above F do not exist, so none can be held.
    if (key < 16) {
        const std::uint8_t grid = keypadKeyToGrid[key];
        m.keyPolled[grid] = true;
        held = m.frontend && m.frontend->isKeyPressed(grid);
    }
    m.pc = static_cast<std::uint16_t>(m.pc + ((nn == 0x9E) == held ? 4 : 2));
    return false;
}

bool held(VirtualMachine& m, unsigned grid) { return m.frontend && m.frontend->isKeyPressed(static_cast<std::uint8_t>(grid)); }

// FX0A; true while it waits, which ends the frame: nothing changes until the keys do.
bool waitForKey(VirtualMachine& m, unsigned x)
{
    if (m.releaseWait >= 0) {
        if (held(m, static_cast<unsigned>(m.releaseWait)))
            return true;
        m.V[x] = keypadGridToKey[m.releaseWait];
        m.releaseWait = -1;
        m.pc = static_cast<std::uint16_t>(m.pc + 2);
        return false;
    }
    for (unsigned grid = 0; grid < 16; ++grid) {
        if (!held(m, grid))
            continue;
        if (m.quirks.has(Quirk::keyRelease)) {
            m.releaseWait = static_cast<std::int8_t>(grid);
            return true;
        }
        m.V[x] = keypadGridToKey[grid];
        m.pc = static_cast<std::uint16_t>(m.pc + 2);
        return false;
    }
    return true;
}

bool executeMisc(VirtualMachine& m, unsigned word)
{
    const unsigned x = (word >> 8) & 0xF;
    std::uint8_t& vx = m.V[x];
    switch (word & 0xFF) {
    case 0x07: vx = static_cast<std::uint8_t>(m.delayTimer); break;
    case 0x0A: return waitForKey(m, x);
    case 0x15: m.delayTimer = vx; break;
    case 0x18: m.soundTimer = vx; break;
    case 0x1E: m.I = static_cast<std::uint16_t>(m.I + vx); break;
    case 0x29: m.I = static_cast<std::uint16_t>((vx & 0xF) * 5); break;
    case 0x30:
        require(m, InstructionSet::superChip11, word);
        m.I = static_cast<std::uint16_t>(largeFontStart + (vx & 0xF) * 10);
        break;
    case 0x33: {
        const std::uint8_t value = vx;
        at(m, m.I) = static_cast<std::uint8_t>(value / 100);
        at(m, m.I + 1u) = static_cast<std::uint8_t>(value / 10 % 10);
        at(m, m.I + 2u) = static_cast<std::uint8_t>(value % 10);
        break;
    }
    case 0x55:
    case 0x65: {
        const bool store = (word & 0xFF) == 0x55;
        for (unsigned k = 0; k <= x; ++k) {
            if (store)
                at(m, m.I + k) = m.V[k];
            else
                m.V[k] = at(m, m.I + k);
        }
        const Switches s(m.quirks);
        if (!s.memoryKeepI)
            m.I = static_cast<std::uint16_t>(m.I + x + (s.memoryByX ? 0 : 1));
        break;
    }
    case 0x75: require(m, InstructionSet::superChip10, word); saveFlags(m, x); break;
    case 0x85: require(m, InstructionSet::superChip10, word); loadFlags(m, x); break;
    default: refuseWord(m, m.pc, word);
    }
    m.pc = static_cast<std::uint16_t>(m.pc + 2);
    return false;
}

// The instructions that touch more than registers and pc, out of the hot loop.
__attribute__((noinline)) bool executeRare(VirtualMachine& m, unsigned word)
{
    switch (word >> 12) {
    case 0x0: return executeSystem(m, word);
    case 0xD: return draw(m, word);
    case 0xE: return testKey(m, word);
    default: return executeMisc(m, word);
    }
}

// One instruction with pc held by the caller; true when the program waits for the next frame.
// Everything but the rare instructions stays inline, so the run loop keeps pc in a register.
inline __attribute__((always_inline)) bool step(VirtualMachine& m, unsigned word, unsigned& pc, const Switches& s)
{
    std::uint8_t* const V = m.V;
    const unsigned x = (word >> 8) & 0xF, y = (word >> 4) & 0xF, nn = word & 0xFF, nnn = word & 0xFFF;
    switch (word >> 12) {
    case 0x1: pc = nnn; return false;
    case 0x2:
        if (m.sp >= stackEntries)
            refuse(m, pc, "stack overflow");
        m.stack[m.sp++] = static_cast<std::uint16_t>(pc);
        pc = nnn;
        return false;
    case 0x3: pc += V[x] == nn ? 4 : 2; return false;
    case 0x4: pc += V[x] != nn ? 4 : 2; return false;
    case 0x5:
        if ((word & 0xF) != 0)
            refuseWord(m, pc, word);
        pc += V[x] == V[y] ? 4 : 2;
        return false;
    case 0x6: V[x] = static_cast<std::uint8_t>(nn); break;
    case 0x7: V[x] = static_cast<std::uint8_t>(V[x] + nn); break;
    case 0x8: {
        const unsigned vx = V[x], vy = V[y];
        switch (word & 0xF) {
        case 0x0: V[x] = static_cast<std::uint8_t>(vy); break;
        case 0x1: V[x] = static_cast<std::uint8_t>(vx | vy); if (s.logic) V[0xF] = 0; break;
        case 0x2: V[x] = static_cast<std::uint8_t>(vx & vy); if (s.logic) V[0xF] = 0; break;
        case 0x3: V[x] = static_cast<std::uint8_t>(vx ^ vy); if (s.logic) V[0xF] = 0; break;
        case 0x4: V[x] = static_cast<std::uint8_t>(vx + vy); V[0xF] = (vx + vy) >> 8; break;
        case 0x5: V[x] = static_cast<std::uint8_t>(vx - vy); V[0xF] = vx >= vy; break;
        case 0x7: V[x] = static_cast<std::uint8_t>(vy - vx); V[0xF] = vy >= vx; break;
        case 0x6: {
            const unsigned source = s.shift ? vx : vy;
            V[x] = static_cast<std::uint8_t>(source >> 1);
            V[0xF] = source & 1;
            break;
        }
        case 0xE: {
            const unsigned source = s.shift ? vx : vy;
            V[x] = static_cast<std::uint8_t>(source << 1);
            V[0xF] = static_cast<std::uint8_t>(source >> 7);
            break;
        }
        default: refuseWord(m, pc, word);
        }
        break;
    }
    case 0x9:
        if ((word & 0xF) != 0)
            refuseWord(m, pc, word);
        pc += V[x] != V[y] ? 4 : 2;
        return false;
    case 0xA: m.I = static_cast<std::uint16_t>(nnn); break;
    case 0xB: pc = s.jump ? nnn + V[x] : nnn + V[0]; return false;
    case 0xC: V[x] = static_cast<std::uint8_t>(std::rand() & nn); break;
    default: {
        m.pc = static_cast<std::uint16_t>(pc);
        const bool wait = executeRare(m, word);
        pc = m.pc;
        return wait;
    }
    }
    pc += 2;
    return false;
}

template <bool Watched>
Run runLoop(VirtualMachine& m, std::uint32_t budget)
{
    const Switches s(m.quirks);
    const std::uint8_t* const memory = m.memory;
    const unsigned mask = memoryMask(m);
    unsigned pc = m.pc;
    std::uint32_t done = 0;
    bool waits = false;
    while (done < budget && !waits) {
        const unsigned word = memory[pc & mask] << 8 | memory[(pc + 1) & mask];
        if (Watched) {
            m.pc = static_cast<std::uint16_t>(pc);
            if (!m.debugger->onInstruction(static_cast<std::uint16_t>(word))) {
                m.status = Stopped;
                return {done, true};
            }
            pc = m.pc; // the debugger may have moved it
        }
        waits = step(m, word, pc, s);
        ++done;
    }
    m.pc = static_cast<std::uint16_t>(pc);
    return {done, waits};
}

} // namespace

Run run(VirtualMachine& machine, std::uint32_t budget)
{
    return machine.debugger ? runLoop<true>(machine, budget) : runLoop<false>(machine, budget);
}

bool execute(VirtualMachine& machine, std::uint16_t word)
{
    unsigned pc = machine.pc;
    const bool waits = step(machine, word, pc, Switches(machine.quirks));
    machine.pc = static_cast<std::uint16_t>(pc);
    return waits;
}

} // namespace Chip8::ProfileInterpreter
