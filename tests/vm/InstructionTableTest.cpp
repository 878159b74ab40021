/*
 * Checks the instruction table from two sides: the entries themselves, and what the lookups built
 * on them answer for each machine profile. The first tests walk allInstructions() and test rules
 * that hold between an entry's fields, such as pattern against mask or operand set against text.
 * The later ones pass fixed words to findInstruction, memoryTouched and listingText and compare
 * the answers with tables of expected values. A profile decides which words exist, how many bytes
 * a sprite reads and which listing text applies, so most cases pair a word with a profile id.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "vm/InstructionTable.h"
#include "vm/VirtualMachine.h"

using namespace Chip8;

namespace {

// The result of findProfile is dereferenced unchecked, so pass only ids that it knows.
const Profile& profile(std::string_view id) { return *findProfile(id); }

// The operand placeholders of a template, as an operand set; an unknown placeholder fails.
Operands placeholders(std::string_view text)
{
    // Different spellings can stand for one field: {Nd} counts as n and {X+1} as x. "storemem
    // V{X}, I += {X+1}" therefore yields just x.
    static const std::map<std::string, Operands> known = {
        {"X", Operands::x},   {"Y", Operands::y},     {"N", Operands::n},       {"Nd", Operands::n},
        {"NN", Operands::nn}, {"NNN", Operands::nnn}, {"NNNN", Operands::nnnn}, {"X+1", Operands::x}};
    Operands found = Operands::none;
    const std::string s(text);
    // The group captures the name without its braces and stops at the first closing one, so "v{X}
    // - v{Y}" gives two matches, X and Y.
    static const std::regex field("\\{([^}]*)\\}");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), field); it != std::sregex_iterator(); ++it) {
        const auto entry = known.find((*it)[1]);
        EXPECT_NE(entry, known.end()) << "unknown placeholder in \"" << s << "\"";
        // EXPECT_NE records a failure but carries on, so the iterator must be tested again before
        // it is dereferenced.
        if (entry != known.end())
            found = found | entry->second;
    }
    return found;
}

TEST(InstructionTable, EntriesAreWellFormed)
{
    unsigned previousDigit = 0;
    for (const InstructionInfo& info : allInstructions()) {
        // An entry may have no Octo form; its listing text then identifies it in a failure
        // message.
        SCOPED_TRACE(info.octo.empty() ? info.listing : info.octo);
        EXPECT_EQ(info.pattern & ~info.mask, 0) << "pattern bits outside the mask";
        EXPECT_EQ(info.mask & 0xF000, 0xF000) << "the top digit names every instruction";
        // findInstruction searches by top digit, which needs the entries grouped by it.
        EXPECT_GE(info.pattern >> 12, previousDigit) << "entries out of digit order";
        previousDigit = info.pattern >> 12;
        // Only an instruction with a 16-bit operand, such as F000 NNNN, takes a second word and so
        // four bytes.
        EXPECT_EQ(info.size, info.operands == Operands::nnnn ? 4 : 2);
        EXPECT_NE(info.sets, InstructionSets::none);
        EXPECT_TRUE(!info.writesMemory || info.memory != MemoryUse::none) << "writes no memory it names";
        // Octo's form names exactly the fields the word carries.
        if (!info.octo.empty()) {
            EXPECT_EQ(placeholders(info.octo), info.operands);
            EXPECT_EQ(info.octo.find("  "), std::string_view::npos) << "tokens are separated by one space";
        }
        // Called only for its check on unknown names. The set is dropped, because the listing,
        // unlike the Octo form, is not required to name exactly the entry's operands.
        placeholders(info.listing);
        for (const QuirkText& variant : info.quirkTexts) {
            placeholders(variant.text);
            EXPECT_TRUE(variant.text.empty() || info.quirks.has(variant.quirk))
                << "a text for a switch that does not change it";
        }
    }
}

// The assembler turns an Octo form back into a word: on each machine the forms must be unique.
TEST(InstructionTable, OctoFormsAreUniqueOnEveryMachine)
{
    for (const Profile& p : profileTable) {
        std::map<std::string_view, std::uint16_t> seen;
        for (const InstructionInfo& info : allInstructions()) {
            // The pattern doubles as a sample word. Comparing addresses keeps an entry only if
            // this machine's lookup of that word returns this very entry, so forms that belong to
            // other machines cannot clash here.
            if (info.octo.empty() || findInstruction(info.pattern, p) != &info)
                continue;
            // emplace leaves an earlier entry in place and returns it, which lets the message show
            // both words that share the form.
            const auto [there, inserted] = seen.emplace(info.octo, info.pattern);
            EXPECT_TRUE(inserted) << p.id << ": \"" << info.octo << "\" is both " << std::hex << there->second
                                  << " and " << info.pattern;
        }
    }
}

// An empty octo differs from "-": the machine runs the word, but the instruction has no Octo form,
// as with 0x5121 on native.
struct LookupCase {
    std::uint16_t word;
    std::string_view profile;
    std::string_view octo; // "-" when the machine refuses the word
};

TEST(InstructionTable, FindsTheInstructionEachMachineRuns)
{
    const LookupCase cases[] = {
        // The scrolls came with SUPER-CHIP 1.1, scroll-up with XO-CHIP.
        {0x00C1, "chip48", "-"},
        {0x00C1, "superchip1", "-"},
        {0x00C1, "superchip", "scroll-down {N}"},
        {0x00C1, "native", "scroll-down {N}"},
        {0x00D1, "superchip", "-"},
        {0x00D1, "xochip", "scroll-up {N}"},
        {0x00D1, "native", "-"},
        {0x00FD, "modernChip8", "-"},
        {0x00FD, "superchip1", "exit"},
        {0x0123, "xochip", "-"},
        // 5XYN: native compares whatever N is, XO-CHIP adds 2 and 3, the rest refuse.
        {0x5120, "chip48", "if v{X} != v{Y} then"},
        {0x5121, "chip48", "-"},
        {0x5121, "native", ""},
        {0x5122, "superchip", "-"},
        {0x5122, "xochip", "save v{X} - v{Y}"},
        {0x5123, "xochip", "load v{X} - v{Y}"},
        {0x5124, "xochip", "-"},
        {0x9121, "modernChip8", "-"},
        {0x9121, "native", ""},
        {0x8128, "native", "-"},
        {0x8128, "xochip", "-"},
        {0x812E, "originalChip8", "v{X} <<= v{Y}"},
        {0xB123, "native", "-"},
        {0xB123, "chip48", "jump0 {NNN}"},
        // Native runs every EXNN: the keypad skips, and the rest stand still.
        {0xE19E, "native", "if v{X} -key then"},
        {0xE1A1, "originalChip8", "if v{X} key then"},
        {0xE100, "native", ""},
        {0xE100, "xochip", "-"},
        {0xF000, "superchip", "-"},
        {0xF000, "xochip", "i := long {NNNN}"},
        {0xF100, "xochip", "-"},
        {0xF301, "xochip", "plane {X}"},
        {0xF401, "xochip", "-"},
        {0xF102, "xochip", "-"},
        {0xF130, "superchip1", "-"},
        {0xF130, "superchip", "i := bighex v{X}"},
        {0xF175, "chip48", "-"},
        {0xF175, "superchip1", "saveflags v{X}"},
        {0xF13A, "modernSuperchip", "-"},
        {0xF13A, "xochip", "pitch := v{X}"},
        {0xF1FF, "native", "-"},
    };
    for (const LookupCase& c : cases) {
        const InstructionInfo* info = findInstruction(c.word, profile(c.profile));
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " on " << c.profile);
        // The streamed info->octo is evaluated only when the expectation fails, and then info is
        // not null. The other branch turns a null into "-", so a word refused by mistake fails
        // without a null access.
        if (c.octo == "-")
            EXPECT_EQ(info, nullptr) << info->octo;
        else
            EXPECT_EQ(info ? info->octo : "-", c.octo);
    }
}

TEST(InstructionTable, SetsAreFlagsNotLevels)
{
    EXPECT_EQ(instructionSets(nativeProfile), InstructionSets::native);
    EXPECT_EQ(instructionSets(profile("chip48")), InstructionSets::chip8);
    const InstructionSets xo = instructionSets(profile("xochip"));
    // The xochip profile combines four sets, so each is tested by intersection; comparing with a
    // single value would fail.
    for (InstructionSets s : {InstructionSets::chip8, InstructionSets::superChip10, InstructionSets::superChip11,
                              InstructionSets::xoChip})
        EXPECT_TRUE(intersects(xo, s));
    EXPECT_FALSE(intersects(xo, InstructionSets::native));
    // A machine of the XO-CHIP set alone runs none of the SUPER-CHIP words.
    EXPECT_EQ(findInstruction(0x00FF, InstructionSets::xoChip), nullptr);
    // Shows that the null result above comes from the missing SUPER-CHIP sets and not from a
    // lookup that finds nothing for this set.
    EXPECT_NE(findInstruction(0xF002, InstructionSets::xoChip), nullptr);
}

// The byte count is rows times bytes per row times selected planes. On xochip, 0xD123 with planes
// 3 reads 3 * 1 * 2 = 6 bytes, 0xD120 reads 16 * 2 * 2 = 64, and planes 0 reads none.
struct SpriteCase {
    std::string_view profile;
    std::uint16_t word;
    bool hires;
    std::uint8_t planes;
    unsigned bytes;
};

TEST(InstructionTable, SpriteBytesFollowTheMachine)
{
    const SpriteCase cases[] = {
        {"native", 0xD125, false, 1, 5},
        {"native", 0xD120, false, 1, 16},
        {"native", 0xD120, true, 1, 32},
        {"originalChip8", 0xD120, true, 1, 0}, // the VIP draws no row
        {"superchip", 0xD120, false, 1, 16},
        {"superchip", 0xD120, true, 1, 32},
        {"modernSuperchip", 0xD120, false, 1, 32}, // wideLowResSprite
        {"xochip", 0xD123, false, 3, 6},
        {"xochip", 0xD120, false, 3, 64},
        {"xochip", 0xD123, false, 0, 0},
    };
    auto machine = std::make_unique<VirtualMachine>();
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " on " << c.profile << " planes " << +c.planes);
        machine->setProfile(profile(c.profile));
        machine->superChipMode = c.hires;
        machine->planeMask = c.planes;
        machine->I = 0x345;
        const MemoryTouch touch = memoryTouched(*findInstruction(c.word, *machine->profile), c.word, *machine);
        EXPECT_EQ(touch.count, c.bytes);
        EXPECT_EQ(touch.start, 0x345u);
        EXPECT_FALSE(touch.write);
    }
}

TEST(InstructionTable, ListingTextFollowsTheSwitches)
{
    // F355 stands for the whole FX55 family; the texts keep {X} as a placeholder instead of
    // filling in 3.
    const InstructionInfo& store = *findInstruction(0xF355, InstructionSets::chip8);
    EXPECT_EQ(listingText(store, {}), "storemem V{X}, I += {X+1}");
    EXPECT_EQ(listingText(store, {Quirk::memoryIncrementByX}), "storemem V{X}, I += {X}");
    // The machine leaves I first, whatever the other switch says.
    EXPECT_EQ(listingText(store, {Quirk::memoryIncrementByX, Quirk::memoryLeaveIUnchanged}), "storemem V{X}");

    auto machine = std::make_unique<VirtualMachine>();
    machine->shiftFromVy = false;
    // No profile has been set on this machine yet. The shift switch then mirrors shiftFromVy
    // inverted: false means VX is shifted in place, which counts as the quirk.
    EXPECT_TRUE(listingQuirks(*machine).has(Quirk::shift));
    EXPECT_TRUE(listingQuirks(*machine).has(Quirk::memoryLeaveIUnchanged));
    machine->shiftFromVy = true;
    EXPECT_FALSE(listingQuirks(*machine).has(Quirk::shift));
    machine->setProfile(profile("chip48"));
    // Once chip48 is set, the listing uses the machine's own quirks unchanged.
    EXPECT_EQ(listingQuirks(*machine), machine->quirks);
}

} // namespace
