#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "vm/VirtualMachine.h"

// A keypad with chosen keys held, recording which grid positions were asked about and the log.
class FakeFrontend : public Chip8::VirtualMachine::IApplicationFrontend {
public:
    bool held[16] = {};
    std::vector<int> asked;
    std::vector<std::string> lines;
    int clears = 0;

    bool isKeyPressed(std::uint8_t gridPosition) override
    {
        asked.push_back(gridPosition);
        return held[gridPosition];
    }
    void log(const char* format, ...) override
    {
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        lines.push_back(text);
    }
    void clearLog() override
    {
        ++clears;
        lines.clear();
    }
};

// Records every word it is shown and answers with `allow`.
class RecordingDebugger : public Chip8::IDebugger {
public:
    bool allow = true;
    std::vector<std::uint16_t> seen;
    Chip8::VirtualMachine* machine = nullptr;

    void attach(Chip8::VirtualMachine* attached) override { machine = attached; }
    bool onInstruction(std::uint16_t opcode) override
    {
        seen.push_back(opcode);
        return allow;
    }
};

// Puts instruction words at an address, high byte first.
inline void poke(Chip8::VirtualMachine& machine, std::uint16_t address, std::initializer_list<std::uint16_t> words)
{
    for (std::uint16_t word : words) {
        machine.memory[address++] = static_cast<std::uint8_t>(word >> 8);
        machine.memory[address++] = static_cast<std::uint8_t>(word);
    }
}

// Every profile but native.
inline std::vector<const Chip8::Profile*> platformProfiles()
{
    std::vector<const Chip8::Profile*> profiles;
    for (const Chip8::Profile& p : Chip8::profileTable)
        if (!Chip8::isNative(p))
            profiles.push_back(&p);
    return profiles;
}
