// Bytes into memory: instructions, data and values written later into their places.
#include "assembler/Assembly.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Assembler::internal {

// Every output byte passes through here, so overlap is caught at the second write. A zero in
// `lineOf` marks a free byte; addresses below `programStart` may be written repeatedly.
void Assembly::emit(std::uint8_t byte, ByteUse use)
{
    if (here >= memorySize)
        fail(Token{std::string_view(), statementLine, 1}, "the program passes the end of memory (0xFFFF)");
    if (here >= programStart && lineOf[here] != 0) {
        const Token at{std::string_view(), statementLine, 1};
        if (lineOf[here] == mainJumpLine)
            fail(at, "this writes over 0x200, where the jump to 'main' goes");
        fail(at, "this writes over " + hexText(here) + ", already written by line " + std::to_string(lineOf[here]));
    }
    memory[here] = byte;
    lineOf[here] = statementLine;
    useOf[here] = use;
    emittedAny = true;
    ++here;
    // Taken after the increment, so `highest` is one past the last byte written, and output below
    // `programStart` doesn't move it.
    if (here > programStart)
        highest = std::max(highest, here);
}

// Writes the bare pattern first and then fills operands into its zero bits. The start address is
// saved because each `emit` advances `here`.
std::uint32_t Assembly::emitForm(const Form& form, const Bound* bound, std::size_t count)
{
    const std::uint32_t address = here;
    emit(static_cast<std::uint8_t>(form.pattern >> 8), ByteUse::Instruction);
    emit(static_cast<std::uint8_t>(form.pattern), ByteUse::Instruction);
    for (int k = 2; k < form.size; ++k)
        emit(0, ByteUse::Instruction);
    for (std::size_t k = 0; k < count; ++k) {
        place(address, slotOf(bound[k].field), 0, bound[k].operand);
        // A field narrower than its nibble (plane takes 0 to 3) must leave the naming bits alone.
        const unsigned word = static_cast<unsigned>(memory[address] << 8 | memory[address + 1]);
        // A four-bit slot accepts 4, yet for plane that sets a bit covered by the mask, so the
        // word no longer equals the pattern.
        if ((word & form.mask) != form.pattern)
            fail(bound[k].operand.token, numberText(bound[k].operand.value) + " is too large for " + quoted(form.octo));
    }
    return address;
}

// A value not known yet leaves its bits as they are and queues a fixup with all that `put` will
// need later.
void Assembly::place(std::uint32_t address, Slot slot, std::uint8_t nibble, const Operand& operand)
{
    if (operand.known)
        put(address, slot, nibble, operand.value, operand.token);
    else
        fixups.push_back(Fixup{operand.token.text, address, slot, nibble, operand.token});
}

long long fitting(double value, long long low, long long high, const char* what, const Token& at)
{
    if (!std::isfinite(value))
        fail(at, "the value " + numberText(value) + " is not a number");
    // Clamped before the cast, because converting a double outside the range of long long is
    // undefined.
    const long long v = static_cast<long long>(std::trunc(std::max(-1e15, std::min(1e15, value))));
    if (v < low || v > high)
        fail(at, (high > 0xFF ? hexText(v) : std::to_string(v)) + " does not fit in " + what);
    return v;
}

// With the widest limits the range test cannot fail, so only infinities and NaN are refused; huge
// values come back as 1e15 or -1e15.
long long integral(double value, const Token& at)
{
    return fitting(value, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), "", at);
}

// Writes `value` into its place, checking that it fits.
void Assembly::put(std::uint32_t address, Slot slot, std::uint8_t nibble, double value, const Token& at)
{
    auto check = [&](long long low, long long high, const char* what) { return fitting(value, low, high, what, at); };
    std::uint8_t* bytes = &memory[address];
    switch (slot) {
    // The nibble slots are ORed in, so their bits must still be zero when the value arrives.
    case Slot::X: bytes[0] |= static_cast<std::uint8_t>(check(0, 15, "4 bits")); break;
    case Slot::Y: bytes[1] |= static_cast<std::uint8_t>(check(0, 15, "4 bits") << 4); break;
    case Slot::N: bytes[1] |= static_cast<std::uint8_t>(check(0, 15, "4 bits")); break;
    // Negative bytes are stored in two's complement: -1 becomes 0xFF.
    case Slot::NN: bytes[1] = static_cast<std::uint8_t>(check(-128, 255, "a byte")); break;
    case Slot::Byte: bytes[0] = static_cast<std::uint8_t>(check(-128, 255, "a byte")); break;
    case Slot::NNN: {
        const long long v = check(0, 0xFFF, "12 bits");
        // The upper nibble belongs to the instruction and is kept: 0x345 puts 3 in the low half of
        // the first byte and 0x45 in the second.
        bytes[0] = static_cast<std::uint8_t>((bytes[0] & 0xF0) | v >> 8);
        bytes[1] = static_cast<std::uint8_t>(v);
        break;
    }
    case Slot::NNNN:
    case Slot::Pointer: {
        const long long v = check(0, 0xFFFF, "16 bits");
        // NNNN fills the second word of a four-byte instruction, a pointer the two bytes at the
        // address itself.
        const std::size_t first = slot == Slot::Pointer ? 0 : 2;
        bytes[first] = static_cast<std::uint8_t>(v >> 8);
        bytes[first + 1] = static_cast<std::uint8_t>(v);
        break;
    }
    // `nibble` shares the byte with the address's top four bits: nibble 0xA and address 0x345 give
    // 0xA3, and UnpackLow gives 0x45.
    case Slot::UnpackHigh: bytes[1] = static_cast<std::uint8_t>(nibble << 4 | check(0, 0xFFF, "12 bits") >> 8); break;
    case Slot::UnpackLongHigh: bytes[1] = static_cast<std::uint8_t>(check(0, 0xFFFF, "16 bits") >> 8); break;
    case Slot::UnpackLow: bytes[1] = static_cast<std::uint8_t>(check(0, 0xFFFF, "16 bits")); break;
    }
}

void Assembly::jumpTo(std::uint32_t target, const Token& at)
{
    const Bound bound{Field::NNN, Operand{true, static_cast<double>(target), at}};
    emitForm(forms.form("jump {NNN}"), &bound, 1);
}

// Emits a jump to 0 as a placeholder; keep the returned address for `patchJump`.
std::uint32_t Assembly::jumpLater(const Token& at)
{
    const std::uint32_t address = here;
    jumpTo(0, at);
    return address;
}

// Aims the jump at the current `here`, so call it once output has reached the target, which must
// not lie above 0xFFF.
void Assembly::patchJump(std::uint32_t address, const Token& at)
{
    memory[address] &= 0xF0;
    memory[address + 1] = 0;
    put(address, Slot::NNN, 0, here, at);
}

} // namespace Assembler::internal
