#pragma once

#include "debugger/Breakpoints.h"
#include "ui/ListView.h"
#include "vm/IDebugger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Chip8 {
class VirtualMachine;
}

// One line of the disassembly listing.
struct DisassemblyLine {
    bool current = false; // the line of the instruction about to execute
    std::string text;     // address, word and mnemonic, as shown
};

// Keeps a listing of the code around the program counter, rebuilt when whoever shows
// it asks (once per pass of the window, not before every instruction), and stops the
// machine at its breakpoints and watchpoints (see Breakpoints.h).
class Debugger : public Chip8::IDebugger {
public:
    // Feeds the listing to a list view; draws each line itself.
    class DisassemblyItems : public UI::ListView::IItemCallback {
    public:
        explicit DisassemblyItems(const std::vector<DisassemblyLine>* lines);

        // Number of lines in the listing.
        int getItemCount() override;
        // 12 pixels per character wide, one line of the font at size 10 high.
        sf::Vector2f getItemSize(unsigned index) override;
        // Marker box, background (red when current) and text; only size.x is used.
        void drawItem(unsigned index, const sf::Vector2f& position, const sf::Vector2f& size,
                      sf::RenderTarget& target) override;

        const std::vector<DisassemblyLine>* lines; // the debugger's listing, not owned
    };

    // The start-up code uses 50 lines until the window measures its list.
    explicit Debugger(int lineCount = 50);

    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    // Remembers the machine to watch.
    void attach(Chip8::VirtualMachine* machine) override;
    // Answers false where `breakpoints` stops the machine, with the listing rebuilt to show it.
    bool onInstruction(std::uint16_t opcode) override;
    // Rebuilds the listing around pc from memory.
    void refresh();
    // Rebuilds the listing around pc, the current row showing `currentWord`.
    void list(std::uint16_t currentWord);

    // The row of the instruction at `address` (below the attached memory's size) as the
    // listing shows it, kept per address until its words or the machine's flavour change.
    const std::string& rowText(std::uint32_t address);

    // Mnemonic of `word`, shifts written the way the attached machine performs them
    // (an XO-CHIP F000 shows without its address, which is in the next word).
    std::string disassemble(std::uint16_t word) const;

    DisassemblyItems disassemblyItems;     // item source for the disassembly list view
    Chip8::VirtualMachine* machine;        // not owned; null until attach
    int lineCount;                         // lines to build; set from the list's height
    Breakpoints breakpoints;               // where the machine stops, and why it last did
    std::vector<DisassemblyLine> lines;    // the listing, current line in the middle

private:
    // The text of a row last built for one address, reused while its words and the
    // machine's flavour are unchanged: the listing is rebuilt on every pass of the window.
    struct CachedRow {
        bool built = false;
        bool shiftFromVy = false;
        bool xoChip = false;
        std::uint16_t word = 0;
        std::uint16_t nextWord = 0;
        std::string text;
    };

    // The cached row for `slot`, rebuilt when its words or the flavour changed.
    CachedRow& cachedRow(std::size_t slot, std::uint16_t word, std::uint16_t nextWord);
    // Appends (or refills) the next line of the listing; `used` counts lines so far.
    void putRow(std::size_t& used, int address, std::uint16_t word, std::uint16_t nextWord, bool current);
    // The memory word at `address`, or 0 where it does not lie whole in memory.
    std::uint16_t wordAt(long long address) const;

    std::vector<CachedRow> rowCache; // one entry per address of the attached memory
};
