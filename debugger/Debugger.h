#pragma once

#include "debugger/Breakpoints.h"
#include "vm/IDebugger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Chip8 {
class VirtualMachine;
}

// Gives the text of the listing's rows, kept per address, and stops the machine at its
// breakpoints and watchpoints (see Breakpoints.h).
class Debugger : public Chip8::IDebugger {
public:
    // Watches no machine until attach.
    Debugger();

    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    // Remembers the machine to watch.
    void attach(Chip8::VirtualMachine* machine) override;
    // Answers false where `breakpoints` stops the machine.
    bool onInstruction(std::uint16_t opcode) override;

    // The row of the instruction at `address` (below the attached memory's size) as the
    // listing shows it, kept per address until its words or the machine's flavour change.
    const std::string& rowText(std::uint32_t address);

    // Mnemonic of `word`, shifts written the way the attached machine performs them
    // (an XO-CHIP F000 shows without its address, which is in the next word).
    std::string disassemble(std::uint16_t word) const;

    const Chip8::VirtualMachine* machine;  // not owned, only read; null until attach
    bool octoSyntax = false;               // rows and the console's disasm in Octo's language, words in four digits
    Breakpoints breakpoints;               // where the machine stops, and why it last did

private:
    // The text of a row last built for one address, reused while its words and the
    // machine's flavour are unchanged: the window asks for a screenful on every pass.
    struct CachedRow {
        bool built = false;
        unsigned flavour = 0; // disassemblyFlavour when built
        std::uint16_t word = 0;
        std::uint16_t nextWord = 0;
        std::string text;
    };

    // The cached row for `slot`, rebuilt when its words or the flavour changed.
    CachedRow& cachedRow(std::size_t slot, std::uint16_t word, std::uint16_t nextWord);

    std::vector<CachedRow> rowCache; // one entry per address of the attached memory
};
