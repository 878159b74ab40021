#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vm/InstructionTable.h"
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

bool runs(const VirtualMachine& m, InstructionSets needed) { return intersects(instructionSets(*m.profile), needed); }
void require(VirtualMachine& m, InstructionSets needed, unsigned word)
{
    if (!runs(m, needed))
        refuseWord(m, m.pc, word);
}

bool xoChip(const VirtualMachine& m) { return runsXoChip(*m.profile); }

// The plane bits that clears, draws and scrolls touch: FN01's choice in XO-CHIP, every bit elsewhere.
unsigned selectedPlanes(const VirtualMachine& m) { return xoChip(m) ? m.planeMask : allPlanes; }

// The word at pc, high byte first, wrapped into memory; the last byte's word ends with the
// first byte. Two byte loads cost no more than one swapped load and need no test for the wrap.
inline unsigned fetch(const std::uint8_t* memory, unsigned pc, unsigned mask)
{
    return memory[pc & mask] << 8 | memory[(pc + 1) & mask];
}

// Bytes a taken skip at pc moves on: 4, or 6 over XO-CHIP's four-byte F000 NNNN.
inline unsigned skipLength(const std::uint8_t* memory, unsigned pc, unsigned mask, bool xo)
{
    return xo && fetch(memory, pc + 2, mask) == 0xF000 ? 6 : 4;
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
        require(m, InstructionSets::superChip11, word);
        scrollPlanes(m, 0, scrollCells(m, static_cast<int>(nn & 0xF)), selectedPlanes(m));
    } else if ((word & 0xFFF0) == 0x00D0) {
        require(m, InstructionSets::xoChip, word);
        scrollPlanes(m, 0, -scrollCells(m, static_cast<int>(nn & 0xF)), selectedPlanes(m));
    } else if (word == 0x00E0) {
        clearPlanes(m, selectedPlanes(m));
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
        require(m, InstructionSets::superChip11, word);
        const int cells = scrollCells(m, 4);
        scrollPlanes(m, word == 0x00FB ? cells : -cells, 0, selectedPlanes(m));
    } else if (word >= 0x00FD && word <= 0x00FF) {
        require(m, InstructionSets::superChip10, word);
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

// One DXYN's sprite on one plane. Everything the loops read is held in locals: the display
// writes could otherwise alias any member of the machine.
struct Sprite {
    const std::uint8_t* memory;
    std::uint8_t* display;
    unsigned mask, rows, bytesPerRow, x0, y0, width, height, keep;
    bool hires, wrap;

    // XORs the rows read from base onto the plane of this bit; returns the rows where a lit
    // cell of the plane went off, and sets clippedRows to the rows below the screen.
    __attribute__((always_inline)) unsigned draw(unsigned base, std::uint8_t plane, unsigned& clippedRows) const
    {
        unsigned collidedRows = 0;
        for (unsigned r = 0; r < rows; ++r) {
            unsigned py = y0 + r;
            if (py >= height) {
                if (!wrap) {
                    clippedRows = rows - r;
                    break;
                }
                py -= height;
            }
            const unsigned address = base + r * bytesPerRow;
            unsigned bits = memory[address & mask] << 8;
            if (bytesPerRow == 2)
                bits |= memory[(address + 1) & mask];
            bits &= keep;
            unsigned lit = 0;
            if (hires) {
                std::uint8_t* const cells = display + py * displayRowCells;
                for (; bits != 0; bits &= bits - 1) {
                    const unsigned b = 15 - static_cast<unsigned>(__builtin_ctz(bits));
                    std::uint8_t& cell = cells[(x0 + b) & (width - 1)];
                    lit |= cell;
                    cell ^= plane;
                }
            } else {
                std::uint8_t* const cells = display + 2 * py * displayRowCells;
                for (; bits != 0; bits &= bits - 1) {
                    const unsigned b = 15 - static_cast<unsigned>(__builtin_ctz(bits));
                    std::uint8_t* const block = cells + 2 * ((x0 + b) & (width - 1));
                    lit |= block[0] | block[1] | block[displayRowCells] | block[displayRowCells + 1];
                    block[0] ^= plane;
                    block[1] ^= plane;
                    block[displayRowCells] ^= plane;
                    block[displayRowCells + 1] ^= plane;
                }
            }
            collidedRows += (lit & plane) != 0;
        }
        return collidedRows;
    }
};

// DXYN; true when the program then waits for the next frame. In XO-CHIP each selected plane
// takes the next rows of sprite bytes, plane 1 first.
bool draw(VirtualMachine& m, unsigned word)
{
    const bool hires = m.superChipMode;
    const QuirkSet quirks = m.quirks;
    const unsigned width = hires ? 128 : 64, height = hires ? 64 : 32;
    const bool wrap = quirks.has(Quirk::wrap);
    unsigned rows = word & 0xF, columns = 8;
    if (rows == 0 && runs(m, InstructionSets::superChip10)) {
        rows = 16;
        columns = hires || quirks.has(Quirk::wideLowResSprite) ? 16 : 8;
    } // CHIP-8 platforms draw no row for DXY0, as the VIP did
    const unsigned x0 = m.V[(word >> 8) & 0xF] & (width - 1);
    const unsigned y0 = m.V[(word >> 4) & 0xF] & (height - 1);
    // Sprite bits as the top of 16; when clipping, the columns past the right edge are dropped.
    const unsigned visible = width - x0;
    const unsigned keep = wrap || visible >= 16 ? 0xFFFF : 0xFFFF & (0xFFFF << (16 - visible));
    const Sprite sprite{m.memory, m.display, memoryMask(m), rows, columns / 8, x0, y0, width, height, keep, hires, wrap};
    const unsigned planes = xoChip(m) ? m.planeMask : 1;
    unsigned collidedRows = 0, clippedRows = 0;
    if (planes == 1) { // one plane, as every profile but XO-CHIP draws: the toggle is a constant
        collidedRows = sprite.draw(m.I, 1, clippedRows);
    } else {
        unsigned base = m.I;
        for (unsigned plane = 1; plane <= 2; plane <<= 1) {
            if ((planes & plane) == 0)
                continue;
            collidedRows += sprite.draw(base, static_cast<std::uint8_t>(plane), clippedRows);
            base += rows * sprite.bytesPerRow;
        }
    }
    const bool countRows = hires && quirks.has(Quirk::rowCollisions);
    m.V[0xF] = static_cast<std::uint8_t>(countRows ? collidedRows + clippedRows : collidedRows != 0);
    m.pc = static_cast<std::uint16_t>(m.pc + 2);
    return quirks.has(Quirk::vblank) || (!hires && quirks.has(Quirk::vblankLowRes));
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
    m.pc = static_cast<std::uint16_t>(m.pc + ((nn == 0x9E) == held ? skipLength(m.memory, m.pc, memoryMask(m), xoChip(m)) : 2));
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

unsigned flagCount(const VirtualMachine& m) { return xoChip(m) ? 16 : 8; }

// 5XY2 / 5XY3: VX to VY, in that order whichever is larger, to or from memory at I; I stays.
bool moveRegisterRange(VirtualMachine& m, unsigned word)
{
    const unsigned n = word & 0xF;
    if (n != 2 && n != 3)
        refuseWord(m, m.pc, word);
    require(m, InstructionSets::xoChip, word);
    const unsigned x = (word >> 8) & 0xF, y = (word >> 4) & 0xF;
    const unsigned count = (x <= y ? y - x : x - y) + 1;
    for (unsigned k = 0; k < count; ++k) {
        std::uint8_t& v = m.V[x <= y ? x + k : x - k];
        std::uint8_t& cell = at(m, m.I + k);
        if (n == 2)
            cell = v;
        else
            v = cell;
    }
    m.pc = static_cast<std::uint16_t>(m.pc + 2);
    return false;
}

bool executeMisc(VirtualMachine& m, unsigned word)
{
    const unsigned x = (word >> 8) & 0xF;
    std::uint8_t& vx = m.V[x];
    switch (word & 0xFF) {
    case 0x00: // F000 NNNN: I = the word that follows
        if (x != 0)
            refuseWord(m, m.pc, word);
        require(m, InstructionSets::xoChip, word);
        m.I = static_cast<std::uint16_t>(fetch(m.memory, m.pc + 2u, memoryMask(m)));
        m.pc = static_cast<std::uint16_t>(m.pc + 4);
        return false;
    case 0x01:
        require(m, InstructionSets::xoChip, word);
        // Only planes 1 and 2 exist.
        if (x > 3)
            refuse(m, m.pc, "FN01 selects planes 0 to 3, not " + std::to_string(x));
        m.planeMask = static_cast<std::uint8_t>(x);
        break;
    case 0x02:
        if (x != 0)
            refuseWord(m, m.pc, word);
        require(m, InstructionSets::xoChip, word);
        for (unsigned k = 0; k < sizeof m.audioPattern; ++k)
            m.audioPattern[k] = at(m, m.I + k);
        break;
    case 0x3A: require(m, InstructionSets::xoChip, word); m.pitch = vx; break;
    case 0x07: vx = static_cast<std::uint8_t>(m.delayTimer); break;
    case 0x0A: return waitForKey(m, x);
    case 0x15: m.delayTimer = vx; break;
    case 0x18: m.soundTimer = vx; break;
    case 0x1E: m.I = static_cast<std::uint16_t>(m.I + vx); break;
    case 0x29: m.I = static_cast<std::uint16_t>((vx & 0xF) * 5); break;
    case 0x30:
        require(m, InstructionSets::superChip11, word);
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
    case 0x75: require(m, InstructionSets::superChip10, word); saveFlags(m, x, flagCount(m)); break;
    case 0x85: require(m, InstructionSets::superChip10, word); loadFlags(m, x, flagCount(m)); break;
    default: refuseWord(m, m.pc, word);
    }
    m.pc = static_cast<std::uint16_t>(m.pc + 2);
    return false;
}

// The instructions that touch more than registers and pc, out of the hot loop; draws, which
// drawing programs run every few instructions, are called from it directly.
__attribute__((noinline)) bool executeRare(VirtualMachine& m, unsigned word)
{
    switch (word >> 12) {
    case 0x0: return executeSystem(m, word);
    case 0x5: return moveRegisterRange(m, word);
    case 0xE: return testKey(m, word);
    default: return executeMisc(m, word);
    }
}

// Direct threading (a GNU extension): each handler ends in its own dispatch on the top and
// bottom nibble, so the branch predictor learns each instruction's successor and the ALU
// words need no second dispatch. pc stays in a register; only the rare instructions, which
// touch more than registers, see it through the machine. Each handler takes the operands it
// needs from the word itself. `given` is the first word to run instead of the one at pc
// (execute), or above 0xFFFF for none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
// GCC would merge the handlers' identical dispatch tails into one shared jump, which undoes
// the threading (measured: about 5% slower on the ALU loop); clang has no such switch.
#if defined(__GNUC__) && !defined(__clang__)
#define SEPARATE_DISPATCHES __attribute__((optimize("no-crossjumping")))
#else
#define SEPARATE_DISPATCHES
#endif
template <bool Watched>
SEPARATE_DISPATCHES Run runLoop(VirtualMachine& m, std::uint32_t budget, unsigned given)
{
#define SAME16(label) &&label, &&label, &&label, &&label, &&label, &&label, &&label, &&label, \
                      &&label, &&label, &&label, &&label, &&label, &&label, &&label, &&label
    static const void* const handlers[256] = {
        SAME16(rare), SAME16(jump), SAME16(call), SAME16(skipEqual), SAME16(skipNotEqual), SAME16(skipRegistersEqual),
        SAME16(load), SAME16(add),
        &&move, &&orWith, &&andWith, &&xorWith, &&addWithCarry, &&subtract, &&shiftRight, &&subtractReversed,
        &&refused, &&refused, &&refused, &&refused, &&refused, &&refused, &&shiftLeft, &&refused,
        SAME16(skipRegistersNotEqual), SAME16(loadIndex), SAME16(jumpWithOffset), SAME16(random),
        SAME16(drawSprite), SAME16(rare), SAME16(rare)};
#undef SAME16
    const Switches s(m.quirks);
    const std::uint8_t* const memory = m.memory;
    std::uint8_t* const V = m.V;
    const unsigned mask = memoryMask(m);
    const bool xo = xoChip(m);
    unsigned pc = m.pc;
    std::uint32_t left = budget;
    unsigned word = given;
    bool waits = false;

#define X (word >> 8 & 0xF)
#define Y (word >> 4 & 0xF)
#define NN (word & 0xFF)
#define NNN (word & 0xFFF)
#define DISPATCH() goto *handlers[(word >> 8 & 0xF0) | (word & 0xF)]
    // The budget check is one subtraction whose borrow ends the run.
#define NEXT()                                                                                                   \
    do {                                                                                                         \
        if (__builtin_expect(__builtin_sub_overflow(left, 1u, &left), 0))                                        \
            goto spent;                                                                                          \
        word = fetch(memory, pc, mask);                                                                          \
        if (Watched) {                                                                                           \
            m.pc = static_cast<std::uint16_t>(pc);                                                               \
            if (!m.debugger->onInstruction(static_cast<std::uint16_t>(word))) {                                  \
                m.status = Stopped;                                                                              \
                return {budget - left - 1, true};                                                                \
            }                                                                                                    \
            pc = m.pc; /* the debugger may have moved it */                                                      \
        }                                                                                                        \
        DISPATCH();                                                                                              \
    } while (0)
#define STEP() do { pc += 2; NEXT(); } while (0)

    if (given <= 0xFFFF && left != 0) {
        --left;
        DISPATCH();
    }
    NEXT();
jump: pc = NNN; NEXT();
call:
    if (m.sp >= stackEntries)
        refuse(m, pc, "stack overflow");
    m.stack[m.sp++] = static_cast<std::uint16_t>(pc);
    pc = NNN;
    NEXT();
    // A taken skip reads the next word only in XO-CHIP, where it may be four bytes long.
#define SKIP_IF(taken) do { pc += (taken) ? skipLength(memory, pc, mask, xo) : 2; NEXT(); } while (0)
skipEqual: SKIP_IF(V[X] == NN);
skipNotEqual: SKIP_IF(V[X] != NN);
skipRegistersEqual:
    if ((word & 0xF) != 0)
        goto rare; // 5XY2 / 5XY3, or refused there
    SKIP_IF(V[X] == V[Y]);
skipRegistersNotEqual:
    if ((word & 0xF) != 0)
        refuseWord(m, pc, word);
    SKIP_IF(V[X] != V[Y]);
#undef SKIP_IF
load: V[X] = static_cast<std::uint8_t>(NN); STEP();
add: V[X] = static_cast<std::uint8_t>(V[X] + NN); STEP();
move: V[X] = V[Y]; STEP();
orWith: V[X] = static_cast<std::uint8_t>(V[X] | V[Y]); if (s.logic) V[0xF] = 0; STEP();
andWith: V[X] = static_cast<std::uint8_t>(V[X] & V[Y]); if (s.logic) V[0xF] = 0; STEP();
xorWith: V[X] = static_cast<std::uint8_t>(V[X] ^ V[Y]); if (s.logic) V[0xF] = 0; STEP();
addWithCarry: {
    const unsigned sum = V[X] + V[Y];
    V[X] = static_cast<std::uint8_t>(sum);
    V[0xF] = static_cast<std::uint8_t>(sum >> 8);
    STEP();
}
subtract: {
    const unsigned vx = V[X], vy = V[Y];
    V[X] = static_cast<std::uint8_t>(vx - vy);
    V[0xF] = vx >= vy;
    STEP();
}
subtractReversed: {
    const unsigned vx = V[X], vy = V[Y];
    V[X] = static_cast<std::uint8_t>(vy - vx);
    V[0xF] = vy >= vx;
    STEP();
}
shiftRight: {
    const unsigned source = s.shift ? V[X] : V[Y];
    V[X] = static_cast<std::uint8_t>(source >> 1);
    V[0xF] = source & 1;
    STEP();
}
shiftLeft: {
    const unsigned source = s.shift ? V[X] : V[Y];
    V[X] = static_cast<std::uint8_t>(source << 1);
    V[0xF] = static_cast<std::uint8_t>(source >> 7);
    STEP();
}
loadIndex: m.I = static_cast<std::uint16_t>(NNN); STEP();
jumpWithOffset: pc = NNN + (s.jump ? V[X] : V[0]); NEXT();
random: V[X] = static_cast<std::uint8_t>(m.random.next() & NN); STEP();
drawSprite:
    m.pc = static_cast<std::uint16_t>(pc);
    waits = draw(m, word);
    goto afterRare;
rare:
    m.pc = static_cast<std::uint16_t>(pc);
    waits = executeRare(m, word);
afterRare:
    pc = m.pc;
    if (waits)
        goto out;
    NEXT();
refused: refuseWord(m, pc, word);
spent:
    left = 0; // the subtraction wrapped
out:
#undef STEP
#undef NEXT
#undef DISPATCH
#undef NNN
#undef NN
#undef Y
#undef X
    m.pc = static_cast<std::uint16_t>(pc);
    return {budget - left, waits};
}
#undef SEPARATE_DISPATCHES
#pragma GCC diagnostic pop

} // namespace

Run run(VirtualMachine& machine, std::uint32_t budget)
{
    constexpr unsigned none = 0x10000;
    return machine.debugger ? runLoop<true>(machine, budget, none) : runLoop<false>(machine, budget, none);
}

bool execute(VirtualMachine& machine, std::uint16_t word)
{
    // Not shown to the debugger: the caller chose the word.
    return runLoop<false>(machine, 1, word).frameOver;
}

} // namespace Chip8::ProfileInterpreter
