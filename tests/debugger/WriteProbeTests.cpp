#include "debugger/WriteProbe.h"
#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

WriteTarget registerTarget(Register which)
{
    WriteTarget target;
    target.which = which;
    return target;
}

WriteTarget byteTarget(std::uint32_t address)
{
    WriteTarget target;
    target.kind = WriteTarget::Kind::Memory;
    target.address = address;
    return target;
}

std::unique_ptr<Chip8::VirtualMachine> machineOn(const char* profile, std::uint16_t index)
{
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->setProfile(*Chip8::findProfile(profile));
    machine->reset();
    machine->I = index;
    return machine;
}

} // namespace

TEST(WriteTarget, ReadsRegistersAliasesAddressesLabelsAndTheByteAtI)
{
    const std::map<std::string, std::uint16_t> labels = {{"lives", 0x3A0}};
    const std::map<std::string, std::uint8_t> aliases = {{"score", 0xA}};
    const SourceNames names{&labels, &aliases};
    struct Case {
        const char* text;
        WriteTarget::Kind kind;
        std::uint32_t value; // the register's number or the address
        const char* nameOrError;
        bool reads;
    };
    const Case cases[] = {
        {"VA", WriteTarget::Kind::Register, 0xA, "VA", true},
        {"v3", WriteTarget::Kind::Register, 3, "V3", true},
        {"i", WriteTarget::Kind::Register, 16, "I", true},
        {"score", WriteTarget::Kind::Register, 0xA, "score (VA)", true},
        {"0x3A0", WriteTarget::Kind::Memory, 0x3A0, "0x3A0", true},
        {"lives+1", WriteTarget::Kind::Memory, 0x3A1, "lives+1 (0x3A1)", true},
        {"[I]", WriteTarget::Kind::AtIndex, 0, "[I]", true},
        {"pc", {}, 0, "only V0 to VF and I are written by instructions, not pc", false},
        {"lifes", {}, 0, "no register, alias or label is called \"lifes\"", false},
        {"0x10000", {}, 0, "address too large (at most 0xFFFF)", false},
        {"[I", {}, 0, "expected a register, an alias, an address, a label or [I], not \"[I\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ReadWriteTarget read = readWriteTarget(c.text, names);
        ASSERT_EQ(read.target.has_value(), c.reads) << read.error;
        if (!c.reads) {
            EXPECT_EQ(read.error, c.nameOrError);
            continue;
        }
        EXPECT_EQ(read.target->kind, c.kind);
        EXPECT_EQ(read.target->name, c.nameOrError);
        if (c.kind == WriteTarget::Kind::Register) {
            EXPECT_EQ(static_cast<std::uint32_t>(read.target->which), c.value);
        } else if (c.kind == WriteTarget::Kind::Memory) {
            EXPECT_EQ(read.target->address, c.value);
        }
    }
}

// Which instructions store into a target before they run: by their destination for a register,
// by the bytes they store for memory, on the profile the machine runs.
TEST(WriteProbe, KnowsTheInstructionsThatStoreIntoTheTarget)
{
    struct Case {
        const char* profile;
        std::uint16_t word;
        WriteTarget target;
        bool stores;
    };
    const Case cases[] = {
        {"native", 0x6A05, registerTarget(Register{0xA}), true},
        {"native", 0x6B05, registerTarget(Register{0xA}), false},
        {"native", 0x7A00, registerTarget(Register{0xA}), true}, // adds 0: a store all the same
        {"native", 0x8124, registerTarget(Register::VF), true},  // the carry
        {"native", 0x8121, registerTarget(Register::VF), false},
        {"native", 0x8126, registerTarget(Register{1}), true},
        {"native", 0xD125, registerTarget(Register::VF), true},
        {"native", 0xF365, registerTarget(Register{2}), true}, // loads V0 to V3
        {"native", 0xF365, registerTarget(Register{4}), false},
        {"native", 0xF355, registerTarget(Register{2}), false}, // stores them
        {"native", 0xF30A, registerTarget(Register{3}), false}, // only once a key came: seen as a change
        {"native", 0xA123, registerTarget(Register::I), true},
        {"native", 0xF31E, registerTarget(Register::I), true},
        {"native", 0xF355, byteTarget(0x303), true},
        {"native", 0xF355, byteTarget(0x304), false},
        {"native", 0xF333, byteTarget(0x302), true},
        {"native", 0xF365, byteTarget(0x300), false}, // reads it
        {"native", 0x5123, registerTarget(Register{2}), false}, // no such instruction
        {"xochip", 0x5123, registerTarget(Register{2}), true},  // loads V1 to V2
        {"xochip", 0x5310, registerTarget(Register{2}), false}, // a skip
        {"xochip", 0x5312, byteTarget(0x301), true},            // saves V3 down to V1
        {"xochip", 0xF000, registerTarget(Register::I), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.word));
        const auto machine = machineOn(c.profile, 0x300);
        WriteProbe probe(c.target, *machine);
        probe.begin(*machine);
        EXPECT_EQ(probe.before(*machine, c.word) == PastProbe::Found::here, c.stores);
    }
}

// A register's change that no destination tells (I moved on by a store) is the write of the
// instruction before; [I] is the byte I points at when the probe is made.
TEST(WriteProbe, ChangesAndTheByteAtI)
{
    const auto machine = machineOn("native", 0x300);
    WriteProbe index(registerTarget(Register::I), *machine);
    index.begin(*machine);
    EXPECT_EQ(index.before(*machine, 0xF255), PastProbe::Found::no);
    machine->I = 0x303;
    EXPECT_EQ(index.atEnd(*machine, true), PastProbe::Found::previous);
    EXPECT_EQ(index.before(*machine, 0x6000), PastProbe::Found::previous);
    EXPECT_EQ(index.atEnd(*machine, true), PastProbe::Found::no);

    WriteTarget atIndex;
    atIndex.kind = WriteTarget::Kind::AtIndex;
    atIndex.name = "[I]";
    WriteProbe byte(atIndex, *machine);
    EXPECT_EQ(byte.name(), "[I] (0x303)");
    EXPECT_EQ(byte.before(*machine, 0xF055), PastProbe::Found::here);
}
