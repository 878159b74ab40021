#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "vm/InstructionTable.h"
#include "vm/VirtualMachine.h"

using namespace Chip8;

namespace {

// Every word on every profile: the interpreters keep their own dispatch for speed, and this is
// what keeps them and the instruction table telling the same story.

constexpr std::uint16_t startPc = 0x300;
constexpr std::uint16_t startI = 0x400;
constexpr std::uint16_t returnAddress = 0x250;

// The bytes memory starts with; the other machine holds their complement wherever the word
// under test must not read.
std::uint8_t patternAt(std::size_t address) { return static_cast<std::uint8_t>(address * 7 + 3); }

// The same registers on both machines before each word: nothing a word reads is zero, one
// return address is on the stack, XO-CHIP draws on both planes, and the word after pc is
// F000, XO-CHIP's one four-byte instruction, so that a skip must step over its size.
void prepare(VirtualMachine& m, const RandomSource& random)
{
    for (unsigned k = 0; k < 16; ++k)
        m.V[k] = static_cast<std::uint8_t>(0x13 * k + 5);
    m.I = startI;
    m.pc = startPc;
    m.sp = 1;
    std::fill(std::begin(m.stack), std::end(m.stack), std::uint16_t{0});
    m.stack[0] = returnAddress;
    m.delayTimer = 9;
    m.soundTimer = 7;
    m.superChipMode = false;
    m.status = Running;
    m.releaseWait = -1;
    m.planeMask = 3;
    m.pitch = 64;
    for (unsigned k = 0; k < 16; ++k) {
        m.hp48Flags[k] = static_cast<std::uint8_t>(0xA0 + k);
        m.audioPattern[k] = static_cast<std::uint8_t>(0x50 + k);
    }
    m.random = random;
    m.memory[startPc + 2] = 0xF0;
    m.memory[startPc + 3] = 0x00;
}

// Every field of the machine but memory and the display, which are compared on their own.
std::vector<std::uint8_t> registersOf(const VirtualMachine& m)
{
    std::vector<std::uint8_t> all;
    forEachField(m, [&all, &m](const auto& field, const FieldPlace&) {
        const void* at = &field;
        if (at == m.memory || at == m.display)
            return;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&field);
        all.insert(all.end(), bytes, bytes + sizeof field);
    });
    return all;
}

// Runs the word; false when the machine refused it.
bool runs(VirtualMachine& m, std::uint16_t word)
{
    try {
        m.execute(word);
        return true;
    } catch (const MachineError&) {
        return false;
    }
}

// The addresses of a touch as the machine maps them; native drops what lies past its memory.
std::vector<std::size_t> addressesOf(const MemoryTouch& touch, const VirtualMachine& m)
{
    std::vector<std::size_t> addresses;
    for (unsigned k = 0; k < touch.count; ++k) {
        const std::size_t address = touch.start + k;
        if (!isNative(*m.profile))
            addresses.push_back(address & (m.memorySize() - 1));
        else if (address < m.memorySize())
            addresses.push_back(address);
    }
    return addresses;
}

// True when pc (and the stack or status) are where `info`'s flow puts them after it ran at startPc.
bool pcAgrees(const InstructionInfo& info, std::uint16_t word, const VirtualMachine& before, const VirtualMachine& m)
{
    const unsigned nnn = word & 0xFFF;
    switch (info.flow) {
    case Flow::next: return m.pc == startPc + info.size;
    case Flow::skip: {
        const InstructionInfo* following = findInstruction(0xF000, *m.profile);
        const unsigned over = following ? following->size : 2;
        return m.pc == startPc + 2 || m.pc == startPc + 2 + over;
    }
    case Flow::jump: return m.pc == nnn;
    case Flow::jumpIndexed: return m.pc == nnn + before.V[0] || m.pc == nnn + before.V[word >> 8 & 0xF];
    case Flow::call: return m.pc == nnn && m.sp == 2 && m.stack[1] == startPc;
    case Flow::returns: return m.pc == returnAddress + 2 && m.sp == 0;
    case Flow::exits: return m.pc == startPc && m.status == Stopped;
    case Flow::waitsForKey: // no key is held
    case Flow::stays: return m.pc == startPc;
    }
    return false;
}

TEST(InstructionAgreement, EveryWordOnEveryProfileRunsAsTheTableSays)
{
    // The word at pc comes from the argument; the one after it may be read (F000 NNNN, skips).
    constexpr std::size_t fetchEnd = startPc + 6;
    for (const Profile& profile : profileTable) {
        SCOPED_TRACE(profile.id);
        auto reference = std::make_unique<VirtualMachine>();
        reference->setProfile(profile);
        reference->random.fixedSeed = 1;
        reference->reset();
        for (std::size_t a = 0; a < sizeof reference->memory; ++a)
            reference->memory[a] = patternAt(a);
        prepare(*reference, reference->random);
        // `run` executes each word; `other` does too, with every byte the word may not read
        // complemented: its outcome must be the same.
        auto run = std::make_unique<VirtualMachine>(*reference);
        auto other = std::make_unique<VirtualMachine>(*reference);
        for (std::size_t a = 0; a < sizeof other->memory; ++a)
            if (a < startPc || a >= fetchEnd)
                other->memory[a] = static_cast<std::uint8_t>(~reference->memory[a]);
        unsigned failures = 0;
        for (unsigned w = 0; w <= 0xFFFF && failures < 10; ++w) {
            const auto word = static_cast<std::uint16_t>(w);
            const InstructionInfo* info = findInstruction(word, profile);
            prepare(*run, reference->random);
            prepare(*other, reference->random);
            const MemoryTouch touch = info ? memoryTouched(*info, word, *run) : MemoryTouch{};
            const std::vector<std::size_t> touched = addressesOf(touch, *run);
            for (std::size_t a : touched)
                other->memory[a] = reference->memory[a];

            const bool ran = runs(*run, word);
            const bool otherRan = runs(*other, word);
            bool agrees = ran == (info != nullptr) && otherRan == ran;
            if (ran) {
                agrees = agrees && pcAgrees(*info, word, *reference, *run);
                agrees = agrees && registersOf(*run) == registersOf(*other);
                const bool drawn = word >> 12 == 0x0 || word >> 12 == 0xD;
                agrees = agrees && (!drawn || std::memcmp(run->display, other->display, sizeof run->display) == 0);
                // What is written does not depend on the memory the word may not read, and
                // nothing outside what the table names is written (within the memory the
                // profile reaches).
                for (std::size_t a : touched) {
                    if (touch.write) {
                        agrees = agrees && run->memory[a] == other->memory[a];
                        run->memory[a] = reference->memory[a];
                    }
                }
                agrees = agrees && std::memcmp(run->memory, reference->memory, run->memorySize()) == 0;
                // The bytes named as read are read: changing them changes the outcome.
                if (!touch.write && !touched.empty()) {
                    prepare(*other, reference->random);
                    std::memset(other->display, 0, sizeof other->display);
                    for (std::size_t a : touched)
                        other->memory[a] = static_cast<std::uint8_t>(~reference->memory[a]);
                    runs(*other, word);
                    const bool differs = registersOf(*run) != registersOf(*other) ||
                                         std::memcmp(run->display, other->display, sizeof run->display) != 0;
                    agrees = agrees && differs;
                }
            }
            if (!agrees) {
                ++failures;
                ADD_FAILURE() << std::hex << "word " << w << ": table says "
                              << (info ? std::string(info->octo.empty() ? info->listing : info->octo) : "refused")
                              << ", the machine " << (ran ? "ran it" : "refused it") << ", pc " << run->pc;
            }
            // Back to the starting memory and display for the next word.
            if (agrees) {
                for (std::size_t a : touched)
                    other->memory[a] = static_cast<std::uint8_t>(~reference->memory[a]);
            } else {
                std::copy(std::begin(reference->memory), std::end(reference->memory), run->memory);
                for (std::size_t a = 0; a < sizeof other->memory; ++a)
                    other->memory[a] = a < startPc || a >= fetchEnd ? static_cast<std::uint8_t>(~reference->memory[a])
                                                                    : reference->memory[a];
            }
            if (word >> 12 == 0x0 || word >> 12 == 0xD) {
                std::memset(run->display, 0, sizeof run->display);
                std::memset(other->display, 0, sizeof other->display);
            }
        }
    }
}

} // namespace
