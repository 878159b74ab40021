#pragma once

#include "debugger/SourceListing.h"
#include "mainwindow/MemoryPanel.h"
#include "mainwindow/PanelFactory.h"
#include "session/Session.h"
#include "ui/Button.h"
#include "ui/ListView.h"
#include "ui/TabbedInterface.h"
#include "ui/TextField.h"

#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The listing over the whole memory: one row per instruction word, on pc's side of even and
// odd, or for a program with a source its rows as the source wrote them; a marker box at the
// left of each row for its breakpoint.
class ListingRows : public UI::ListView::IItemCallback {
public:
    static constexpr float markerWidth = 20; // a click left of this toggles the row's breakpoint

    explicit ListingRows(Session& session);

    // Rows of the listing: one per word of memory, starting at 0 or 1 as pc does; for a program
    // with a source, its rows as the source wrote them (see SourceListing).
    std::int32_t getItemCount() override;
    // As wide as the list, one line of the listing's font high.
    sf::Vector2f getItemSize(std::uint32_t index) override;
    // Marker box (a red dot for a breakpoint, dark when disabled), background (red on the row
    // holding pc, blue when selected) and the row's text.
    void drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                  sf::RenderTarget& target) override;

    // What row `index` says: "204 7301 add V3, 1", for a source with its line beside it.
    std::string text(std::uint32_t index) const;
    // The address of row `row`, and the row holding `address`.
    std::uint32_t addressOf(std::int32_t row) const;
    std::int32_t rowOf(std::uint32_t address) const;
    // Whether a breakpoint is at `address`: 0 none, 1 all disabled, 2 an enabled one.
    int markerAt(std::uint32_t address) const;
    // Once a pass: a source loaded or reloaded fills the same debug information again, so the
    // rows are compared with it here, not at each of the many reads of a pass.
    void forgetStaleRows();

    std::int32_t selected = -1; // the list's selected row, drawn highlighted

private:
    // The rows of the loaded source's listing, made again when the memory or pc's parity
    // changes, or after forgetStaleRows; null for a program without a source.
    const SourceListing* sourceListing() const;

    Session& session;
    mutable std::optional<SourceListing> source;
    mutable const Assembler::DebugInfo* sourceDebug = nullptr; // what `source` was made for
    mutable std::size_t sourceMemory = 0;
    mutable unsigned sourceParity = 0;
};

// The Breakpoints page's rows: each breakpoint or watchpoint with its instruction and hits,
// and at its left a box that enables or disables it.
class BreakpointRows : public UI::ListView::IItemCallback {
public:
    static constexpr float boxWidth = 20; // a click left of this turns the entry on or off

    explicit BreakpointRows(Session& session);

    std::int32_t getItemCount() override;
    sf::Vector2f getItemSize(std::uint32_t index) override;
    void drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                  sf::RenderTarget& target) override;

    // What row `index` says: "2 0x2A4 if V3 == 5: draw V0, V1, 5; hits 3", "3 write 0x300-0x30F; hits 0".
    std::string text(std::uint32_t index) const;

    std::int32_t selected = -1; // the list's selected row, drawn highlighted

private:
    Session& session;
};

// The "Debug" tab: three pages above the stepping buttons: the listing ("Disassembly"), the
// breakpoints and watchpoints ("Breakpoints") and the memory ("Memory").
//
// The listing follows pc: whenever pc moves out of sight it scrolls to show it, unless the user
// scrolled it while the machine was paused; then it stays where they put it until the next
// Play, step or stop, which make it follow again.
class DebuggerPanel {
public:
    // `isShown` tells whether the tab is the one on show: hidden pages still get clicks.
    DebuggerPanel(Session& session, std::function<bool()> isShown);

    // Debugger keys: F5 Play, F11 step into, F10 step over, Shift+F11 step out, Control+F10
    // run to the selected row, Shift+F10 step back, Backspace (held) rewind. True when `key` is one.
    bool handleKey(const sf::Event::KeyEvent& key);
    // Once a pass: rewinds a frame while the rewind key is held, follows pc, takes the keyboard
    // back from a field on a hidden page.
    void refresh();
    // Appends to `record` what the tab shows now, for the redraw gate; nothing while hidden.
    void look(std::string& record);
    // True while a field of the tab has the keyboard: keys are text then.
    bool typing() const;

    // The stepping; each pauses a running machine first.
    void stepInto();      // exactly one instruction (after going back, the recorded one), left paused
    void stepOver();
    void stepOut();
    void runToSelected(); // refused with a message when no row is selected
    void stepBack();
    // Starts a rewind that goes on, a frame a pass, for as long as rewindKeyHeld answers true.
    void startRewind();
    // True while rewinding.
    bool rewinding() const { return rewindActive; }

    std::function<bool()> rewindKeyHeld; // the rewind key is down (the window's answer, or a test's)
    std::function<void(bool)> onOctoSyntax; // the "Octo syntax" switch was turned (on: true), to be remembered
    // The user's last turn of the switch; none while they never turned it: a program from a
    // source is then listed in Octo's language, as its author wrote it, any other in the listing's own.
    std::optional<bool> octoSyntaxChoice;

    // Shows the listing's row of `address` in the middle of the page, selected for "Run to".
    void goTo(std::uint32_t address);

    std::shared_ptr<UI::Panel> root;                 // the tab's page
    std::shared_ptr<UI::TabbedInterface> pages;      // "Disassembly", "Breakpoints", "Memory"
    std::shared_ptr<UI::ListView> listing;           // the listing over the whole memory
    std::shared_ptr<UI::TextField> goToField;        // "Go to": an address or a label typed shows its row
    std::shared_ptr<UI::Button> octoButton;          // "Octo syntax": the listing and disasm in Octo's language
    std::shared_ptr<UI::ListView> breakpointList;    // the breakpoints and watchpoints
    std::shared_ptr<UI::TextField> breakpointField;  // a breakpoint or watchpoint typed
    std::shared_ptr<UI::Button> removeButton;        // removes the selected breakpoint
    std::unique_ptr<MemoryPanel> memory;             // the memory page
    ListingRows listingRows;                         // the listing's rows
    BreakpointRows breakpointRows;                   // the breakpoint list's rows

    static constexpr int disassemblyPage = 0, breakpointsPage = 1, memoryPage = 2; // indexes of `pages`

private:
    // The listing follows pc again from the next pass.
    void follow();
    // A stepping action begins: the message line is cleared for what it says, and the listing follows pc.
    void startAction();
    // Whether the listing is in Octo's language: the user's choice, else for a source only.
    bool octoSyntax() const;
    // True when the sub-page `page` is on show.
    bool pageShown(int page) const;

    Session& session;
    std::function<bool()> isShown;
    PanelFactory panels;
    bool following = true;          // the listing keeps pc in sight
    std::int32_t placedFirst = 0;   // the listing's top row as the panel last placed it
    std::uint32_t shownPc = ~0u;    // pc when the listing last followed it
    std::uint64_t shownMark = 0;    // the history's position at the last pass
    bool rewindActive = false;      // rewinding while the key is held
    bool resumeAfterRewind = false; // the machine ran when the rewind began
    bool clearField = false;        // the field's text was added: empty it
};
