#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Fakes.h"
#include "vm/ByteOrder.h"
#include "vm/VersionedState.h"
#include "vm/VirtualMachine.h"

using namespace Chip8;
namespace L = VersionedStateLayout;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Draws a moving digit, keeps a running sum in the last byte of CHIP-8 memory and sets the
// delay timer; after 64 rounds it waits on FX0A for a key, then loops forever.
const Bytes program{
    0x60, 0x05, // 200: V0 = 5
    0xF0, 0x29, // 202: I = glyph 5
    0xD1, 0x25, // 204: draw at (V1, V2)
    0x71, 0x01, // 206: V1 += 1
    0x72, 0x03, // 208: V2 += 3
    0x80, 0x14, // 20A: V0 += V1
    0xAF, 0xFF, // 20C: I = 0xFFF
    0xF0, 0x55, // 20E: memory[0xFFF] = V0
    0xF1, 0x15, // 210: delay = V1
    0x31, 0x40, // 212: skip the jump once V1 is 0x40
    0x12, 0x00, // 214: round again
    0xF3, 0x0A, // 216: V3 = a key
    0x12, 0x18, // 218: stay here
};

// Another program: a jump to itself.
const Bytes loop{0x12, 0x00};

constexpr std::uint8_t heldGrid = 5;

// Everything a machine outside native holds between frames, but keyPolled.
Bytes snapshot(const VirtualMachine& m)
{
    const MachineState block = m.getState();
    Bytes all(m.profile->id.begin(), m.profile->id.end());
    all.push_back(0);
    all.insert(all.end(), block.begin(), block.end());
    all.insert(all.end(), std::begin(m.memory), std::end(m.memory));
    for (const std::uint32_t value : {m.quirks.bits(), m.instructionsPerFrame, m.frameProgress})
        for (int shift = 0; shift < 32; shift += 8)
            all.push_back(static_cast<std::uint8_t>(value >> shift));
    all.push_back(static_cast<std::uint8_t>(m.releaseWait));
    all.insert(all.end(), std::begin(m.hp48Flags), std::end(m.hp48Flags));
    all.insert(all.end(), std::begin(m.audioPattern), std::end(m.audioPattern));
    all.push_back(m.planeMask);
    all.push_back(m.pitch);
    return all;
}

::testing::AssertionResult sameBytes(const Bytes& expected, const Bytes& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const auto differ = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                         << ", first difference at byte " << (differ.first - expected.begin());
}

bool nonePolled(const VirtualMachine& m)
{
    return std::none_of(std::begin(m.keyPolled), std::end(m.keyPolled), [](bool polled) { return polled; });
}

// A machine with its own keypad; the keypad outlives the machine's use of it.
struct Station {
    std::unique_ptr<VirtualMachine> machine = std::make_unique<VirtualMachine>();
    std::unique_ptr<FakeFrontend> keypad = std::make_unique<FakeFrontend>();

    Station() { machine->frontend = keypad.get(); }
};

// One way of leaving the machine between frames before it is saved.
struct Scenario {
    const char* name;
    bool keyRelease; // forced on, so that FX0A waits for the key to go up
    std::function<void(VirtualMachine&)> drive;
};

const Scenario scenarios[] = {
    {"in the middle of a frame", false,
     [](VirtualMachine& m) {
         // Short of the FX0A at the end, whatever the speed.
         for (std::uint32_t frame = 0; frame < 20 && frame * m.instructionsPerFrame < 600; ++frame)
             m.runFrame();
         for (int step = 0; step < 10 && m.frameProgress == 0; ++step)
             m.singleStep(0);
         ASSERT_NE(0u, m.frameProgress);
     }},
    {"with FX0A waiting for a release", true,
     [](VirtualMachine& m) {
         for (int frame = 0; frame < 200 && m.releaseWait < 0; ++frame)
             m.runFrame();
         ASSERT_EQ(int{heldGrid}, int{m.releaseWait});
         ASSERT_EQ(0x216, m.pc);
     }},
};

// Starts a station's machine on a profile with the program, the key held.
void start(Station& station, const Profile& profile, bool keyRelease)
{
    VirtualMachine& m = *station.machine;
    m.program = nullptr;
    m.setProfile(profile);
    QuirkSet quirks = profile.quirks;
    quirks.set(Quirk::keyRelease, quirks.has(Quirk::keyRelease) || keyRelease);
    m.setQuirks(quirks);
    m.loadProgram(program);
    station.keypad->held[heldGrid] = true;
}

// "" on success, else the reason.
std::string load(VirtualMachine& m, const Bytes& state)
{
    return loadVersionedState(m, state.data(), state.size()).message();
}

} // namespace

TEST(VersionedState, RoundTripsEveryProfileIntoAnyMachine)
{
    for (const Profile* profile : platformProfiles()) {
        for (const Scenario& scenario : scenarios) {
            SCOPED_TRACE(testing::Message() << profile->id << ", " << scenario.name);
            Station source;
            start(source, *profile, scenario.keyRelease);
            scenario.drive(*source.machine);
            if (HasFatalFailure())
                return;
            const Bytes state = saveVersionedState(*source.machine);
            ASSERT_TRUE(isVersionedState(state.data(), state.size()));

            // A fresh native machine, and one running another program in another profile.
            Station fresh, busy;
            const Profile& other = profile == &profileTable[1] ? profileTable[2] : profileTable[1];
            busy.machine->setProfile(other);
            busy.machine->setInstructionsPerFrame(7);
            busy.machine->loadProgram(loop);
            busy.machine->runFrame();
            busy.machine->keyPolled[3] = true;
            busy.machine->memory[0x5000] = 0x99;

            for (Station* target : {&fresh, &busy}) {
                ASSERT_EQ("", load(*target->machine, state));
                EXPECT_TRUE(sameBytes(snapshot(*source.machine), snapshot(*target->machine)));
                EXPECT_TRUE(nonePolled(*target->machine));
                EXPECT_EQ(target->keypad.get(), target->machine->frontend);
                EXPECT_TRUE(sameBytes(state, saveVersionedState(*target->machine)));
            }

            // All three run on alike, the key let go after the first frame.
            fresh.keypad->held[heldGrid] = busy.keypad->held[heldGrid] = true;
            for (int frame = 0; frame < 6; ++frame) {
                for (Station* station : {&source, &fresh, &busy}) {
                    station->machine->runFrame();
                    station->keypad->held[heldGrid] = false;
                }
                EXPECT_TRUE(sameBytes(snapshot(*source.machine), snapshot(*fresh.machine))) << "frame " << frame;
                EXPECT_TRUE(sameBytes(snapshot(*source.machine), snapshot(*busy.machine))) << "frame " << frame;
            }
            if (scenario.keyRelease) {
                EXPECT_EQ(keypadGridToKey[heldGrid], source.machine->V[3]) << "the wait ended with the release";
            }
        }
    }
}

TEST(VersionedState, NativeKeepsItsOwnBlock)
{
    VirtualMachine native;
    native.loadProgram(program);
    EXPECT_TRUE(saveVersionedState(native).empty());

    MachineState block = native.getState();
    std::memcpy(block.data(), L::magic, sizeof L::magic); // an old block may start with anything
    EXPECT_FALSE(isVersionedState(block.data(), block.size()));

    VirtualMachine chip8;
    chip8.setProfile(profileTable[1]);
    const Bytes state = saveVersionedState(chip8);
    const struct {
        const char* name;
        std::size_t size;
        bool versioned;
    } cases[] = {
        {"whole", state.size(), true},
        {"cut short after the magic", sizeof L::magic, true},
        {"cut inside the magic", sizeof L::magic - 1, false},
        {"nothing", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.versioned, isVersionedState(state.data(), c.size)) << c.name;
}

namespace {

// Where a section's header starts, or 0 when the state has none with this tag.
std::size_t sectionAt(const Bytes& state, const char* tag)
{
    for (std::size_t at = L::headerSize; at + L::sectionHeaderSize <= state.size();
         at += L::sectionHeaderSize + loadLittleEndian(state, at + 8, 4))
        if (std::memcmp(state.data() + at, tag, 4) == 0)
            return at;
    return 0;
}

std::size_t payloadAt(const Bytes& state, const char* tag) { return sectionAt(state, tag) + L::sectionHeaderSize; }

void putSize(Bytes& state) { storeLittleEndian(state, L::sizeOffset, static_cast<std::uint32_t>(state.size()), 4); }

void appendSection(Bytes& state, const char* tag, std::uint32_t flags, const Bytes& payload)
{
    const std::size_t at = state.size();
    state.resize(at + L::sectionHeaderSize);
    std::memcpy(state.data() + at, tag, 4);
    storeLittleEndian(state, at + 4, flags, 4);
    storeLittleEndian(state, at + 8, static_cast<std::uint32_t>(payload.size()), 4);
    state.insert(state.end(), payload.begin(), payload.end());
    putSize(state);
}

void retag(Bytes& state, const char* from, const char* to, std::uint32_t flags)
{
    const std::size_t at = sectionAt(state, from);
    std::memcpy(state.data() + at, to, 4);
    storeLittleEndian(state, at + 4, flags, 4);
}

// Hides a section under a tag no reader knows and appends one of this size in its place.
void replaceSection(Bytes& state, const char* tag, std::size_t size)
{
    char hidden[5] = {};
    for (int k = 0; k < 4; ++k)
        hidden[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[k])));
    retag(state, tag, hidden, 0);
    appendSection(state, tag, L::requiredFlag, Bytes(size));
}

void putProfile(Bytes& state, const char* id)
{
    std::fill_n(state.begin() + L::profileOffset, L::profileIdSize, 0);
    std::memcpy(state.data() + L::profileOffset, id, std::strlen(id));
}

// A SUPER-CHIP machine waiting for a release, saved; and a busy machine of another
// profile that a refused state must leave exactly as it is.
class VersionedStateRefusal : public ::testing::Test {
protected:
    Bytes valid;
    Station target;

    void SetUp() override
    {
        Station source;
        start(source, *findProfile("superchip"), true);
        scenarios[1].drive(*source.machine);
        valid = saveVersionedState(*source.machine);

        start(target, *findProfile("modernChip8"), false);
        for (int frame = 0; frame < 3; ++frame)
            target.machine->runFrame();
        target.machine->keyPolled[2] = true;
    }
};

} // namespace

TEST_F(VersionedStateRefusal, NamesTheFaultAndChangesNothing)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        std::string message; // a part of the message
    };
    const std::string size = std::to_string(valid.size());
    const std::string sizePlus1 = std::to_string(valid.size() + 1);
    const std::string sizeLess1 = std::to_string(valid.size() - 1);
    const Case cases[] = {
        {"cut short", [](Bytes& s) { s.pop_back(); }, "cut short: only " + sizeLess1 + " of its " + size + " bytes"},
        {"a byte added", [](Bytes& s) { s.push_back(0); }, "it is " + sizePlus1 + " bytes, but its header says " + size},
        {"cut inside the header", [](Bytes& s) { s.resize(20); }, "ends inside its header"},
        {"another magic", [](Bytes& s) { s[7] = 'X'; }, "not a chip8vm saved state"},
        {"a newer version", [](Bytes& s) { storeLittleEndian(s, L::versionOffset, 2, 4); },
         "made by a newer chip8vm (state format 2; this one reads up to 1)"},
        {"version 0", [](Bytes& s) { storeLittleEndian(s, L::versionOffset, 0, 4); }, "state format 0 does not exist"},
        {"an unknown profile", [](Bytes& s) { putProfile(s, "xochip2"); },
         "for the profile \"xochip2\", which this chip8vm does not know"},
        {"an unprintable profile", [](Bytes& s) { putProfile(s, "a\x01z"); }, "profile \"a?z\""},
        {"native", [](Bytes& s) { putProfile(s, "native"); }, "names the profile native"},
        {"a profile id without an end", [](Bytes& s) { std::fill_n(s.begin() + L::profileOffset, L::profileIdSize, 'a'); },
         "profile name is damaged"},
        {"bytes after the profile id", [](Bytes& s) { s[L::profileOffset + L::profileIdSize - 1] = 'x'; },
         "profile name is damaged"},
        {"an empty profile id", [](Bytes& s) { putProfile(s, ""); }, "profile name is damaged"},
        {"an unknown quirk", [](Bytes& s) { s[payloadAt(s, "QRKS") + 2] = 0x10; },
         "quirks this chip8vm does not know (bits 0x100000)"},
        {"speed 0", [](Bytes& s) { storeLittleEndian(s, payloadAt(s, "SPED"), 0, 4); },
         "speed of 0 instructions a frame is not one from 1 to 166666"},
        {"speed above the ceiling", [](Bytes& s) { storeLittleEndian(s, payloadAt(s, "SPED"), 166667, 4); },
         "speed of 166667 instructions"},
        {"a block the machine cannot run", [](Bytes& s) { s[payloadAt(s, "BLCK") + StateOffset::sp] = 16; },
         "the machine cannot run it: stack pointer 16 is above 15"},
        {"frame progress above the ceiling", [](Bytes& s) { storeLittleEndian(s, payloadAt(s, "RUNS"), 166667, 4); },
         "frame progress of 166667 instructions is above 166666"},
        {"a release wait past the keypad", [](Bytes& s) { s[payloadAt(s, "RUNS") + 4] = 16; }, "key release wait 16"},
        {"a release wait below none", [](Bytes& s) { s[payloadAt(s, "RUNS") + 4] = 0xFE; }, "key release wait -2"},
        {"an unknown required section", [](Bytes& s) { appendSection(s, "PLN2", L::requiredFlag, Bytes(9)); },
         "section \"PLN2\" that this chip8vm cannot read"},
        {"a missing section", [](Bytes& s) { retag(s, "RUNS", "runs", 0); }, "lacks its run state"},
        {"a section twice", [](Bytes& s) { appendSection(s, "SPED", L::requiredFlag, Bytes(4, 1)); },
         "holds its speed twice"},
        {"XO-CHIP fields in another profile", [](Bytes& s) { appendSection(s, "XOCH", L::requiredFlag, Bytes(26)); },
         "holds XO-CHIP planes, audio and flags, which the profile superchip does not have"},
        {"memory of another profile's size", [](Bytes& s) { replaceSection(s, "MEMX", 2); },
         "memory beyond the machine block is 2 bytes, but the profile superchip needs 1"},
        {"a section past the end", [](Bytes& s) { storeLittleEndian(s, sectionAt(s, "RUNS") + 8, 6, 4); },
         "section \"RUNS\" runs past the end"},
        {"a section header cut short",
         [](Bytes& s) {
             s.resize(s.size() + 5);
             putSize(s);
         },
         "ends inside a section header"},
    };
    const Bytes before = snapshot(*target.machine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes state = valid;
        c.spoil(state);
        const std::string message = load(*target.machine, state);
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
        EXPECT_EQ('.', message.empty() ? 0 : message.back()) << message;
        EXPECT_TRUE(sameBytes(before, snapshot(*target.machine)));
        EXPECT_TRUE(target.machine->keyPolled[2]);
    }
}

TEST_F(VersionedStateRefusal, SkipsSectionsItMayIgnore)
{
    Bytes withExtra = valid;
    appendSection(withExtra, "NOTE", 0, {'h', 'i'});
    ASSERT_EQ("", load(*target.machine, withExtra));
    EXPECT_TRUE(sameBytes(valid, saveVersionedState(*target.machine)));
}

namespace {

// An XO-CHIP machine with every field of its own away from the reset values.
void varyXoChip(VirtualMachine& m)
{
    m.setProfile(*findProfile("xochip"));
    m.loadProgram(program);
    m.runFrame();
    m.planeMask = 2;
    m.pitch = 201;
    for (std::uint8_t k = 0; k < 16; ++k) {
        m.audioPattern[k] = static_cast<std::uint8_t>(0xF0 ^ k);
        m.hp48Flags[k] = static_cast<std::uint8_t>(0x30 + k);
    }
    for (int k = 0; k < 4; ++k)
        m.display[k * 300] = static_cast<std::uint8_t>(k);
    m.memory[0x1000] = 0x12;
    m.memory[0xFFFF] = 0x34;
}

} // namespace

TEST(VersionedState, XoChipStateKeepsItsPlanesPatternPitchAndAllMemory)
{
    Station source, target;
    varyXoChip(*source.machine);
    const Bytes state = saveVersionedState(*source.machine);
    ASSERT_EQ("", load(*target.machine, state));
    EXPECT_TRUE(sameBytes(snapshot(*source.machine), snapshot(*target.machine)));
    EXPECT_TRUE(sameBytes(state, saveVersionedState(*target.machine)));

    // A state of another profile brings the XO-CHIP fields back to their reset values.
    Station chip8;
    chip8.machine->setProfile(*findProfile("modernChip8"));
    ASSERT_EQ("", load(*target.machine, saveVersionedState(*chip8.machine)));
    EXPECT_TRUE(sameBytes(snapshot(*chip8.machine), snapshot(*target.machine)));
}

TEST(VersionedState, XoChipStateRefusesPlanesThatDoNotExist)
{
    Station source, target;
    varyXoChip(*source.machine);
    const Bytes valid = saveVersionedState(*source.machine);
    target.machine->setProfile(*findProfile("superchip"));
    target.machine->loadProgram(loop);
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* message;
    } cases[] = {
        {"plane mask 4", [](Bytes& s) { s[payloadAt(s, "XOCH")] = 4; }, "its plane mask 4 is not one of 0 to 3."},
        {"a display cell on a third plane",
         [](Bytes& s) { s[payloadAt(s, "BLCK") + StateOffset::display + 700] = 4; },
         "its display cell 700 holds 4, but only planes 1 and 2 exist (0 to 3)."},
        {"no XO-CHIP section", [](Bytes& s) { retag(s, "XOCH", "xoch", 0); },
         "it lacks its XO-CHIP planes, audio and flags."},
        {"a short XO-CHIP section", [](Bytes& s) { replaceSection(s, "XOCH", 25); },
         "its XO-CHIP planes, audio and flags is 25 bytes, but the profile xochip needs 26."},
    };
    const Bytes before = snapshot(*target.machine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes state = valid;
        c.spoil(state);
        EXPECT_EQ(c.message, load(*target.machine, state));
        EXPECT_TRUE(sameBytes(before, snapshot(*target.machine)));
    }
}

// The machine runs on past its last word (pc 0x1000 and up on a 4 KiB profile, every value
// reachable) and runs the word at pc as it wraps: a state holding such a pc or return
// address is taken wrapped, so that what the debugger shows at pc is the word that runs.
// XO-CHIP's 64 KiB hold every address as it is.
TEST(VersionedState, AddressesPastTheProfilesMemoryAreTakenAsTheMachineRunsThem)
{
    for (const char* id : {"originalChip8", "superchip", "xochip"}) {
        SCOPED_TRACE(id);
        const Profile& profile = *findProfile(id);
        const unsigned mask = profile.memorySize - 1;
        VirtualMachine source;
        source.setProfile(profile);
        source.loadProgram(program);
        source.memory[0xFFE] = 0x60; // V0 = 0x2A at the last word, then on past the end
        source.memory[0xFFF] = 0x2A;
        source.pc = 0xFFE;
        source.singleStep(0);
        ASSERT_EQ(source.pc, 0x1000);
        source.stack[0] = 0xF202;
        source.sp = 1;
        for (unsigned at : {0x0u, 0x1000u & mask}) { // V1 = 7 at 0x1000, wrapped or not
            source.memory[at] = 0x61;
            source.memory[at + 1] = 0x07;
        }

        VirtualMachine loaded;
        ASSERT_EQ(load(loaded, saveVersionedState(source)), "");
        EXPECT_EQ(loaded.pc, 0x1000 & mask);
        EXPECT_EQ(loaded.stack[0], 0xF202 & mask);
        EXPECT_EQ(loaded.I, source.I) << "I is a 16-bit register on every profile";
        source.singleStep(0);
        loaded.singleStep(0);
        EXPECT_TRUE(std::equal(std::begin(source.V), std::end(source.V), std::begin(loaded.V)))
            << "both ran the same word";
        EXPECT_EQ(loaded.V[1], 7);
    }
}
