/*
 * Describes every instruction in one table and answers questions about it: which entry a word
 * decodes to, which memory it touches and how it reads in a listing. A machine's profile is first
 * turned into instruction sets; findInstruction then looks among the entries sharing the word's
 * top digit for one whose masked pattern and sets both match. memoryTouched and listingText take
 * the entry found, together with the machine's state or its quirks. The order of the table matters
 * twice: entries must stay sorted by top digit, and among overlapping entries the first match
 * wins.
 */
#include "vm/InstructionTable.h"

#include <array>
#include <iterator>

#include "vm/VirtualMachine.h"

namespace Chip8 {

namespace {

using S = InstructionSets;
using O = Operands;
using F = Flow;
using M = MemoryUse;
using Q = Quirk;

// An entry names the set that introduced it, not every machine that runs it: instructionSets gives
// later machines the earlier sets as well, so S::chip8 also covers the SUPER-CHIP and XO-CHIP
// profiles. Native has a set of its own and inherits nothing, so it has to be named wherever it
// runs an instruction.
constexpr S vip = S::chip8 | S::native;
constexpr S schip10 = S::superChip10 | S::native;
constexpr S schip11 = S::superChip11 | S::native;
constexpr O xy = O::x | O::y;
constexpr O xnn = O::x | O::nn;
constexpr QuirkSet scrolls{Q::halfPixelScroll};
constexpr QuirkSet storeAndLoad{Q::memoryIncrementByX, Q::memoryLeaveIUnchanged};
constexpr QuirkSet logic{Q::logic};
// The shift quirk changes the wording as well as the result, so 8XY6 and 8XYE name it again among
// their quirk texts.
constexpr QuirkSet shift{Q::shift};
constexpr QuirkSet sprite{Q::wrap, Q::vblank, Q::wideLowResSprite, Q::rowCollisions, Q::vblankLowRes};

// Native's listing calls every EXNN unsupported, even the two keypad skips it runs.
constexpr std::string_view nativeKeypad = "NOT SUPPORTED: invalid keypress instruction";

} // namespace

// pattern, mask, size, sets, operands, quirks, flow, memory, writes, listing, quirk texts, Octo
const InstructionInfo instructionTable[] = {
    // Native scrolls down by cells and its listing has no text for it.
    {0x00C0, 0xFFF0, 2, S::native, O::n, {}, F::next, M::none, false, "", {}, "scroll-down {N}"},
    {0x00C0, 0xFFF0, 2, S::superChip11, O::n, scrolls, F::next, M::none, false, "scrolldown {N}", {}, "scroll-down {N}"},
    {0x00D0, 0xFFF0, 2, S::xoChip, O::n, scrolls, F::next, M::none, false, "scrollup {N}", {}, "scroll-up {N}"},
    {0x00E0, 0xFFFF, 2, vip, O::none, {}, F::next, M::none, false, "clearscreen", {}, "clear"},
    {0x00EE, 0xFFFF, 2, vip, O::none, {}, F::returns, M::none, false, "return", {}, "return"},
    {0x00FB, 0xFFFF, 2, schip11, O::none, scrolls, F::next, M::none, false, "scrollright", {}, "scroll-right"},
    {0x00FC, 0xFFFF, 2, schip11, O::none, scrolls, F::next, M::none, false, "scrollleft", {}, "scroll-left"},
    {0x00FD, 0xFFFF, 2, schip10, O::none, {}, F::exits, M::none, false, "exit", {}, "exit"},
    {0x00FE, 0xFFFF, 2, schip10, O::none, {Q::modeClears}, F::next, M::none, false, "disableschip", {}, "lores"},
    {0x00FF, 0xFFFF, 2, schip10, O::none, {Q::modeClears}, F::next, M::none, false, "enableschip", {}, "hires"},
    // Native reads only the last two digits of these: 0XNN is the same instruction whatever X.
    {0x00C0, 0xF0F0, 2, S::native, O::n, {}, F::next, M::none, false, "", {}, ""},
    {0x00E0, 0xF0FF, 2, S::native, O::none, {}, F::next, M::none, false, "clearscreen", {}, ""},
    {0x00EE, 0xF0FF, 2, S::native, O::none, {}, F::returns, M::none, false, "return", {}, ""},
    {0x00FB, 0xF0FF, 2, S::native, O::none, {}, F::next, M::none, false, "scrollright", {}, ""},
    {0x00FC, 0xF0FF, 2, S::native, O::none, {}, F::next, M::none, false, "scrollleft", {}, ""},
    {0x00FD, 0xF0FF, 2, S::native, O::none, {}, F::exits, M::none, false, "exit", {}, ""},
    {0x00FE, 0xF0FF, 2, S::native, O::none, {}, F::next, M::none, false, "disableschip", {}, ""},
    {0x00FF, 0xF0FF, 2, S::native, O::none, {}, F::next, M::none, false, "enableschip", {}, ""},
    {0x1000, 0xF000, 2, vip, O::nnn, {}, F::jump, M::none, false, "jump {NNN}", {}, "jump {NNN}"},
    {0x2000, 0xF000, 2, vip, O::nnn, {}, F::call, M::none, false, "call {NNN}", {}, ":call {NNN}"},
    {0x3000, 0xF000, 2, vip, xnn, {}, F::skip, M::none, false, "skipifregeq V{X}, {NN}", {}, "if v{X} != {NN} then"},
    {0x4000, 0xF000, 2, vip, xnn, {}, F::skip, M::none, false, "skipifregnoteq V{X}, {NN}", {},
     "if v{X} == {NN} then"},
    {0x5000, 0xF00F, 2, vip, xy, {}, F::skip, M::none, false, "skipifregeq V{X}, V{Y}", {}, "if v{X} != v{Y} then"},
    {0x5002, 0xF00F, 2, S::xoChip, xy, {}, F::next, M::registerRange, true, "storerange V{X}, V{Y}", {},
     "save v{X} - v{Y}"},
    {0x5003, 0xF00F, 2, S::xoChip, xy, {}, F::next, M::registerRange, false, "loadrange V{X}, V{Y}", {},
     "load v{X} - v{Y}"},
    // Native compares whatever the last digit; Octo writes only 5XY0.
    {0x5000, 0xF000, 2, S::native, xy, {}, F::skip, M::none, false, "skipifregeq V{X}, V{Y}", {}, ""},
    {0x6000, 0xF000, 2, vip, xnn, {}, F::next, M::none, false, "load V{X}, {NN}", {}, "v{X} := {NN}"},
    {0x7000, 0xF000, 2, vip, xnn, {}, F::next, M::none, false, "add V{X}, {NN}", {}, "v{X} += {NN}"},
    {0x8000, 0xF00F, 2, vip, xy, {}, F::next, M::none, false, "load V{X}, V{Y}", {}, "v{X} := v{Y}"},
    {0x8001, 0xF00F, 2, vip, xy, logic, F::next, M::none, false, "or V{X}, V{Y}", {}, "v{X} |= v{Y}"},
    {0x8002, 0xF00F, 2, vip, xy, logic, F::next, M::none, false, "and V{X}, V{Y}", {}, "v{X} &= v{Y}"},
    {0x8003, 0xF00F, 2, vip, xy, logic, F::next, M::none, false, "xor V{X}, V{Y}", {}, "v{X} ^= v{Y}"},
    {0x8004, 0xF00F, 2, vip, xy, {}, F::next, M::none, false, "add V{X}, V{Y}", {}, "v{X} += v{Y}"},
    {0x8005, 0xF00F, 2, vip, xy, {}, F::next, M::none, false, "sub V{X}, V{Y}", {}, "v{X} -= v{Y}"},
    {0x8006, 0xF00F, 2, vip, xy, shift, F::next, M::none, false, "shiftright V{X}, V{Y}",
     {{Q::shift, "shiftright V{X}"}}, "v{X} >>= v{Y}"},
    // VX = VY - VX reads as Y, X.
    {0x8007, 0xF00F, 2, vip, xy, {}, F::next, M::none, false, "sub V{Y}, V{X}", {}, "v{X} =- v{Y}"},
    {0x800E, 0xF00F, 2, vip, xy, shift, F::next, M::none, false, "shiftleft V{X}, V{Y}",
     {{Q::shift, "shiftleft V{X}"}}, "v{X} <<= v{Y}"},
    {0x9000, 0xF00F, 2, vip, xy, {}, F::skip, M::none, false, "skipifregnoteq V{X}, V{Y}", {},
     "if v{X} == v{Y} then"},
    {0x9000, 0xF000, 2, S::native, xy, {}, F::skip, M::none, false, "skipifregnoteq V{X}, V{Y}", {}, ""},
    {0xA000, 0xF000, 2, vip, O::nnn, {}, F::next, M::none, false, "loadi {NNN}", {}, "i := {NNN}"},
    {0xB000, 0xF000, 2, S::chip8, O::nnn, {Q::jump}, F::jumpIndexed, M::none, false, "jumpv0 {NNN}, V0",
     {{Q::jump, "jumpvx {NNN}, V{X}"}}, "jump0 {NNN}"},
    {0xC000, 0xF000, 2, vip, xnn, {}, F::next, M::none, false, "rand {NN}", {}, "v{X} := random {NN}"},
    {0xD000, 0xF000, 2, vip, xy | O::n, sprite, F::next, M::sprite, false, "draw V{X}, V{Y}, {Nd}", {},
     "sprite v{X} v{Y} {N}"},
    {0xE09E, 0xF0FF, 2, S::chip8, O::x, {}, F::skip, M::none, false, "skipifkey V{X}", {}, "if v{X} -key then"},
    {0xE0A1, 0xF0FF, 2, S::chip8, O::x, {}, F::skip, M::none, false, "skipifnotkey V{X}", {}, "if v{X} key then"},
    {0xE09E, 0xF0FF, 2, S::native, O::x, {}, F::skip, M::none, false, nativeKeypad, {}, "if v{X} -key then"},
    {0xE0A1, 0xF0FF, 2, S::native, O::x, {}, F::skip, M::none, false, nativeKeypad, {}, "if v{X} key then"},
    {0xE000, 0xF000, 2, S::native, O::none, {}, F::stays, M::none, false, nativeKeypad, {}, ""},
    {0xF000, 0xFFFF, 4, S::xoChip, O::nnnn, {}, F::next, M::none, false, "loadilong {NNNN}", {}, "i := long {NNNN}"},
    // Only planes 0 to 3 exist: the top two bits of N stay clear.
    {0xF001, 0xFCFF, 2, S::xoChip, O::x, {}, F::next, M::none, false, "planes {X}", {}, "plane {X}"},
    {0xF002, 0xFFFF, 2, S::xoChip, O::none, {}, F::next, M::audioPattern, false, "loadaudiopattern", {}, "audio"},
    {0xF007, 0xF0FF, 2, vip, O::x, {}, F::next, M::none, false, "load V{X}, delaytimer", {}, "v{X} := delay"},
    {0xF00A, 0xF0FF, 2, vip, O::x, {Q::keyRelease}, F::waitsForKey, M::none, false, "waitforkeypress V{X}", {},
     "v{X} := key"},
    {0xF015, 0xF0FF, 2, vip, O::x, {}, F::next, M::none, false, "loaddelaytimer V{X}", {}, "delay := v{X}"},
    {0xF018, 0xF0FF, 2, vip, O::x, {}, F::next, M::none, false, "loadsoundtimer V{X}", {}, "buzzer := v{X}"},
    {0xF01E, 0xF0FF, 2, vip, O::x, {}, F::next, M::none, false, "addi V{X}", {}, "i += v{X}"},
    {0xF029, 0xF0FF, 2, vip, O::x, {}, F::next, M::none, false, "loadifont5 V{X}", {}, "i := hex v{X}"},
    {0xF030, 0xF0FF, 2, schip11, O::x, {}, F::next, M::none, false, "loadifont10 V{X}", {}, "i := bighex v{X}"},
    {0xF033, 0xF0FF, 2, vip, O::x, {}, F::next, M::bcd, true, "storebcd V{X}", {}, "bcd v{X}"},
    {0xF03A, 0xF0FF, 2, S::xoChip, O::x, {}, F::next, M::none, false, "loadpitch V{X}", {}, "pitch := v{X}"},
    // Native leaves I where it was, as the switch memoryLeaveIUnchanged does.
    {0xF055, 0xF0FF, 2, vip, O::x, storeAndLoad, F::next, M::registersToX, true, "storemem V{X}, I += {X+1}",
     {{Q::memoryLeaveIUnchanged, "storemem V{X}"}, {Q::memoryIncrementByX, "storemem V{X}, I += {X}"}}, "save v{X}"},
    {0xF065, 0xF0FF, 2, vip, O::x, storeAndLoad, F::next, M::registersToX, false, "loadmem V{X}, I += {X+1}",
     {{Q::memoryLeaveIUnchanged, "loadmem V{X}"}, {Q::memoryIncrementByX, "loadmem V{X}, I += {X}"}}, "load v{X}"},
    {0xF075, 0xF0FF, 2, schip10, O::x, {}, F::next, M::none, false, "storehp48 V{X}", {}, "saveflags v{X}"},
    {0xF085, 0xF0FF, 2, schip10, O::x, {}, F::next, M::none, false, "loadhp48 V{X}", {}, "loadflags v{X}"},
};

const std::size_t instructionCount = std::size(instructionTable);

namespace {

// Where each top digit's entries start in the table, which keeps them together in digit order.
struct Groups {
    // One slot more than there are digits, so that start[digit + 1] also ends the group of digit
    // F.
    std::array<std::size_t, 17> start{};

    Groups()
    {
        std::size_t entry = 0;
        for (unsigned digit = 0; digit <= 16; ++digit) {
            // Stops at the first entry whose top digit is not below this one. The eighteen entries
            // of digit 0 give start[0] = 0 and start[1] = 18. No pattern reaches digit 16, so the
            // last slot becomes instructionCount. An entry placed out of digit order would fall
            // into the wrong group and not be found.
            while (entry < instructionCount && instructionTable[entry].pattern >> 12 < digit)
                ++entry;
            start[digit] = entry;
        }
    }
};

} // namespace

InstructionSets instructionSets(const Profile& profile)
{
    // Tested first, because native's set replaces the others and does not build on them; the
    // profile's instructionSet is not consulted for it.
    if (isNative(profile))
        return S::native;
    switch (profile.instructionSet) {
    case InstructionSet::chip8: return S::chip8;
    case InstructionSet::superChip10: return S::chip8 | S::superChip10;
    case InstructionSet::superChip11: return S::chip8 | S::superChip10 | S::superChip11;
    case InstructionSet::xoChip: return S::chip8 | S::superChip10 | S::superChip11 | S::xoChip;
    }
    // Reached only by a value outside the enumeration; with no set, findInstruction matches
    // nothing.
    return S::none;
}

const InstructionInfo* findInstruction(std::uint16_t word, InstructionSets sets)
{
    // Built on the first call and shared by all later ones.
    static const Groups groups;
    const unsigned digit = word >> 12;
    for (std::size_t k = groups.start[digit]; k < groups.start[digit + 1]; ++k) {
        const InstructionInfo& info = instructionTable[k];
        // The first match wins, so narrow patterns must come before the wide ones that overlap
        // them. On native, E19E has to meet the skip with mask F0FF before the E000 entry with
        // mask F000, which would report that the machine stays there. The sets decide between
        // equal patterns: 00C5 finds the first 00C0 entry for native, but the second for
        // SUPER-CHIP 1.1.
        if ((word & info.mask) == info.pattern && intersects(info.sets, sets))
            return &info;
    }
    return nullptr;
}

MemoryTouch memoryTouched(const InstructionInfo& info, std::uint16_t word, const VirtualMachine& machine)
{
    // The digits of the word: D125 gives x = 1, y = 2 and n = 5.
    const unsigned x = word >> 8 & 0xF, y = word >> 4 & 0xF, n = word & 0xF;
    const std::uint32_t i = machine.I;
    switch (info.memory) {
    case MemoryUse::none: return {};
    // V0 to VX inclusive, so F355 touches 4 bytes.
    case MemoryUse::registersToX: return {i, x + 1, info.writesMemory};
    // The registers may be named in either order, and both ends count: 5142 and 5412 each touch 4
    // bytes.
    case MemoryUse::registerRange: return {i, (x <= y ? y - x : x - y) + 1, info.writesMemory};
    case MemoryUse::bcd: return {i, 3, info.writesMemory};
    case MemoryUse::audioPattern: return {i, 16, info.writesMemory};
    case MemoryUse::sprite: break;
    }
    const InstructionSets sets = instructionSets(*machine.profile);
    // These values stand for plain CHIP-8 sprites and for every sprite with a nonzero N, except
    // that native sets its own below. DXY0 on a CHIP-8 machine thus touches 0 bytes.
    unsigned rows = n, bytesPerRow = 1;
    if (sets == S::native) {
        // Native draws 16 rows for DXY0 in both modes, but reads two bytes per row only in
        // SUPER-CHIP mode: 32 bytes there, 16 otherwise. N is at most 15, so rows is 16 only for
        // DXY0.
        rows = n == 0 ? 16 : n;
        bytesPerRow = machine.superChipMode && rows == 16 ? 2 : 1;
    } else if (n == 0 && intersects(sets, S::superChip10)) {
        // CHIP-8 machines draw no row for DXY0, as the VIP did.
        rows = 16;
        // In low resolution the quirk decides between a sprite 16 pixels wide, 32 bytes, and one 8
        // pixels wide, 16 bytes.
        bytesPerRow = machine.superChipMode || machine.quirks.has(Quirk::wideLowResSprite) ? 2 : 1;
    }
    // XO-CHIP reads separate sprite data for each selected plane. With both planes selected, D125
    // touches 5 * 1 * 2 = 10 bytes and a 16 by 16 sprite 64; with none selected the length is 0.
    const unsigned planes = intersects(sets, S::xoChip) ? __builtin_popcount(machine.planeMask & 3u) : 1;
    return {i, rows * bytesPerRow * planes, false};
}

QuirkSet nativeListingQuirks(bool shiftFromVy)
{
    // Expresses native's fixed behaviour as quirks, so that listingText can pick its wording. FX55
    // then reads as storemem V{X} without an increment of I, and 8XY6 names V{Y} only when
    // shiftFromVy is true, since the shift quirk stands for shifting VX itself.
    QuirkSet quirks{Quirk::memoryLeaveIUnchanged};
    quirks.set(Quirk::shift, !shiftFromVy);
    return quirks;
}

QuirkSet listingQuirks(const VirtualMachine& machine)
{
    // For native the wording follows shiftFromVy, and machine.quirks is not read.
    return isNative(*machine.profile) ? nativeListingQuirks(machine.shiftFromVy) : machine.quirks;
}

std::string_view listingText(const InstructionInfo& info, QuirkSet quirks)
{
    // The first variant whose quirk is on wins, so the order in the table decides when several
    // are. With both memory quirks on, FX55 reads as storemem V{X}, because memoryLeaveIUnchanged
    // is listed first. Variants with an empty text are passed over, which leaves the standard
    // listing when nothing applies.
    for (const QuirkText& variant : info.quirkTexts)
        if (!variant.text.empty() && quirks.has(variant.quirk))
            return variant.text;
    return info.listing;
}

} // namespace Chip8
