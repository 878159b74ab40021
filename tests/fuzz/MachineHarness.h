#pragma once

#include "debugger/Debugger.h"
#include "debugger/HexText.h"
#include "tests/fuzz/FuzzFinding.h"
#include "vm/VirtualMachine.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

// What the fuzz targets run a machine with: a front end and a debugger that check how
// the machine calls them, and the check that a refused word changes nothing.

using Chip8::VirtualMachine;

// Memory beyond its last byte reads as 0, for the words the debugger must be shown.
inline std::uint16_t wordAt(const VirtualMachine& machine, std::uint32_t address)
{
    const auto at = [&machine](std::uint32_t a) -> unsigned { return a < sizeof machine.memory ? machine.memory[a] : 0; };
    return static_cast<std::uint16_t>(at(address) << 8 | at(address + 1));
}

// Keys held follow the input; the log only counts its lines.
class InputFrontend : public VirtualMachine::IApplicationFrontend {
public:
    std::uint16_t held = 0; // bit g: the key at grid position g is down
    int lines = 0;          // lines since the last clearLog

    bool isKeyPressed(std::uint8_t gridPosition) override
    {
        expect(gridPosition < 16, "the machine asked about a key outside the keypad");
        return held >> gridPosition & 1;
    }
    void log(const char* format, ...) override
    {
        char line[128];
        va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        expect(length >= 0, "a log line could not be formatted");
        ++lines;
    }
    void clearLog() override { lines = 0; }
};

// Counts the words it is shown, checks each is the word at pc, and vetoes one call
// when asked to; optionally builds the real listing's rows around pc as well.
class RecordingDebugger : public Chip8::IDebugger {
public:
    VirtualMachine* machine = nullptr;
    Debugger* listing = nullptr; // not owned
    int listingRows = 0;         // rows of the listing built around pc
    unsigned calls = 0;
    unsigned vetoCall = 0; // 1-based call to answer false; 0 never

    void attach(VirtualMachine* attached) override
    {
        machine = attached;
        if (listing)
            listing->attach(attached);
    }
    bool onInstruction(std::uint16_t opcode) override
    {
        expect(opcode == wordAt(*machine, machine->pc), "the debugger was shown a word other than the one at pc");
        if (listing) {
            listing->onInstruction(opcode);
            // The rows a window of `listingRows` lines shows with pc in the middle.
            const long long pc = machine->pc;
            for (long long address = pc - listingRows; address < pc + listingRows; address += 2) {
                if (address < 0 || address >= static_cast<long long>(machine->memorySize()))
                    continue;
                const std::string& row = listing->rowText(static_cast<std::uint32_t>(address));
                expect(row.rfind(hexText(static_cast<std::uint32_t>(address)) + ' ', 0) == 0,
                       "a listing row does not start with its address");
            }
        }
        return ++calls != vetoCall;
    }
};

// Runs `action` (a frame or a single step) and answers whether it completed. A word the
// machine refuses must leave it exactly as it was, so refusing it again changes nothing;
// the run then goes on past that word. Any other exception is a finding and escapes.
template <typename Action>
bool runPastRefusals(VirtualMachine& machine, Action action)
{
    try {
        action();
        return true;
    } catch (const Chip8::MachineError&) {
        const Chip8::MachineState before = machine.getState();
        bool refused = false;
        try {
            machine.execute(wordAt(machine, machine.pc));
        } catch (const Chip8::MachineError&) {
            refused = true;
        }
        expect(refused, "a refused word was carried out when executed again");
        expect(machine.getState() == before, "a refused word changed the machine");
        machine.pc = static_cast<std::uint16_t>(machine.pc + 2);
        return false;
    }
}
