/*
 * Drives a virtual machine through one instruction at a time and exposes its state as a byte block
 * that checks can edit and compare. Control runs from load through an optional preset to step, and
 * the accessors compute offsets into the block between those calls. Edits reach the machine only
 * when made inside a preset's callback, because preset and step both overwrite the block from the
 * machine.
 */
#include "selfcheck/SelfCheckMachine.h"

#include <algorithm>

#include "vm/ByteOrder.h"

namespace Offset = Chip8::StateOffset;

const std::uint8_t checkPicture[32] = {
    0xFF, 0xFF, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x8F, 0xF1, 0x88, 0x11, 0x88, 0x11, 0x88, 0x11,
    0x88, 0x11, 0x88, 0x11, 0x88, 0x11, 0x8F, 0xF1, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0xFF, 0xFF,
};

namespace {

// Cell value of the check picture at `row`, `column` (0 to 15), from its sprite bytes.
std::uint8_t pictureCell(unsigned row, unsigned column)
{
    // Bit 7 is the leftmost cell. Row 4, column 4 takes byte 8, 0x8F, shifted right by 3, which
    // gives 1.
    return (checkPicture[2 * row + column / 8] >> (7 - column % 8)) & 1;
}

} // namespace

SelfCheckMachine::SelfCheckMachine()
    : block()
{
    machine.reset();
}

void SelfCheckMachine::load(std::uint16_t word)
{
    // High byte first: 0x1234 is stored as 0x12, 0x34.
    program.assign({static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)});
    machine.loadProgram(program);
}

void SelfCheckMachine::preset(const std::function<void()>& change)
{
    block = machine.getState();
    change();
    std::fill(std::begin(machine.keyPolled), std::end(machine.keyPolled), false);
    machine.setState(block);
}

void SelfCheckMachine::step()
{
    machine.singleStep(1);
    block = machine.getState();
}

void SelfCheckMachine::run(std::uint16_t word, const std::function<void()>& change)
{
    load(word);
    // The preset must follow the load, whose reset would otherwise undo it.
    if (change)
        preset(change);
    step();
}

void SelfCheckMachine::again(const std::function<void()>& change)
{
    // Nothing is reloaded, so registers, memory and display carry over from the last step. The pc
    // is set before `change` runs, so `change` may still override it.
    preset([&] {
        setPc(0x200);
        if (change)
            change();
    });
    step();
}

std::uint8_t& SelfCheckMachine::V(unsigned x) { return block[Offset::V + x]; }
std::uint8_t& SelfCheckMachine::memory(unsigned address) { return block[Offset::memory + address]; }
// Row 1, column 2 is display byte 130.
std::uint8_t& SelfCheckMachine::cell(unsigned row, unsigned column) { return block[Offset::display + row * 128 + column]; }
std::uint8_t& SelfCheckMachine::hp48Flag(unsigned k) { return block[Offset::hp48Flags + k]; }
std::uint8_t& SelfCheckMachine::superChipMode() { return block[Offset::superChipMode]; }
std::uint8_t& SelfCheckMachine::shiftFromVy() { return block[Offset::shiftFromVy]; }
std::uint8_t& SelfCheckMachine::sp() { return block[Offset::sp]; }

std::uint16_t SelfCheckMachine::pc() const
{
    return static_cast<std::uint16_t>(Chip8::loadLittleEndian(block, Offset::pc, 2));
}

void SelfCheckMachine::setPc(std::uint16_t value) { Chip8::storeLittleEndian(block, Offset::pc, value, 2); }

std::uint16_t SelfCheckMachine::I() const
{
    return static_cast<std::uint16_t>(Chip8::loadLittleEndian(block, Offset::I, 2));
}

void SelfCheckMachine::setI(std::uint16_t value) { Chip8::storeLittleEndian(block, Offset::I, value, 2); }

std::uint16_t SelfCheckMachine::stackEntry(unsigned k) const
{
    return static_cast<std::uint16_t>(Chip8::loadLittleEndian(block, Offset::stack + 2 * k, 2));
}

Chip8::Status SelfCheckMachine::status() const
{
    // The cast through a signed 32-bit value keeps negative status codes negative.
    return static_cast<Chip8::Status>(static_cast<std::int32_t>(Chip8::loadLittleEndian(block, Offset::status, 4)));
}

void SelfCheckMachine::putPicture(unsigned row, unsigned column)
{
    // Zeros are written too, so all 256 cells are replaced.
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned c = 0; c < 16; ++c)
            cell(row + r, column + c) = pictureCell(r, c);
}

bool SelfCheckMachine::hasPicture(unsigned row, unsigned column)
{
    // Compares exact values, so a lit cell must hold 1, not just any nonzero value.
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned c = 0; c < 16; ++c)
            if (cell(row + r, column + c) != pictureCell(r, c))
                return false;
    return true;
}

bool SelfCheckMachine::isClear(unsigned row, unsigned column, unsigned rows, unsigned columns)
{
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c)
            if (cell(row + r, column + c) != 0)
                return false;
    return true;
}
