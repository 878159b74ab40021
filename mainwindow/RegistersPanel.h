#pragma once

#include "mainwindow/PanelFactory.h"
#include "session/Registers.h"
#include "ui/Label.h"
#include "ui/TextField.h"

#include <SFML/Graphics/Color.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Session;

// Which registers changed since the machine last stopped: the values seen at the last stop are
// kept, and at each new stop those of the stop before. Running, a register counts as changed
// when it differs from the last stop; stopped, when it differs from the stop before.
class RegisterChanges {
public:
    using Values = std::array<std::uint32_t, Registers::count>;

    // Every register of `machine`, numbered as in Registers.h.
    static Values capture(const Chip8::VirtualMachine& machine);

    // Takes the values of a pass; `stopped`: the machine does not advance. Stopped with other
    // values than at the last stop (a step, an edit, a load) is a new stop.
    void see(const Values& values, bool stopped);
    // True when register `reg` changed, as the class comment says.
    bool changed(int reg) const;

private:
    std::optional<Values> lastStop; // none before the first pass
    Values beforeLastStop{};
    Values now{};
    bool stopped = false;
};

// The "VM" tab: mode, profile, status and speed, then every register in an edit field (pc, I,
// the timers, V0 to VF, sp and the stack), those changed since the last stop in another colour.
// While the machine does not advance, a click on a value edits it in hex: Enter writes it
// through the session (a value out of range is refused with a message), Escape or a click
// elsewhere cancels. A program with a source that gives `:alias` names shows V0 to VF two to a
// row, each with its names beside it ("V3 score 5"); several names of one register are joined
// by '/', and a text too long for its box loses its middle to "...". With a source's labels the
// call stack follows the stack's values, each entry and then pc named by its label
// ("0 main-loop+12 (0x21A)", "pc draw-ball+2 (0x244)").
class RegistersPanel {
public:
    static const sf::Color valueColor;   // a value as at the last stop
    static const sf::Color changedColor; // a value changed since the last stop
    static const sf::Color unusedColor;  // a stack entry above sp

    // Shows `session`'s machine, which must outlive the panel. `halted` says whether the
    // machine does not advance now (paused, or its loop suspended): only then may registers change.
    RegistersPanel(Session& session, std::function<bool()> halted);

    // Brings the texts and colours up to date, ending an edit the machine's running makes
    // stale; true when anything shown changed. `suspended`: the Pause key holds the loop.
    bool refresh(bool suspended);
    // True while a value is being typed: keys are text then.
    bool editing() const;
    // Ends an edit, keeping the register as it is.
    void cancelEdit();

    std::shared_ptr<UI::Panel> root;                                   // the tab's page
    std::shared_ptr<UI::Label> status;                                 // mode, profile, status, speed
    std::shared_ptr<UI::Label> xoChip;                                 // XO-CHIP's planes, pitch and pattern
    std::array<std::shared_ptr<UI::TextField>, Registers::count> fields; // numbered as in Registers.h
    std::array<std::shared_ptr<UI::Label>, 16> aliases;                  // V0 to VF's names in the source; in the tree only while it gives any
    std::shared_ptr<UI::Label> callStack; // with a source: the stack's entries and pc by its labels, as `stack` prints them

private:
    // Writes the typed hex text into register `reg`; false refuses it.
    bool commit(int reg, const std::string& text);
    // Says that registers change only while the machine does not advance.
    void refuseWhileRunning();
    // Shows the source's names of V0 to VF, and the page that has room for them when there are
    // any; true when anything changed.
    bool showAliases();
    // The call stack by the source's labels; "" for a program without labels.
    std::string callStackText() const;

    Session& session;
    std::function<bool()> halted;
    PanelFactory panels;
    RegisterChanges changes;
    std::optional<RegisterChanges::Values> shownValues; // none before the first refresh
    std::array<sf::Color, Registers::count> shownColors{};
    std::vector<std::shared_ptr<UI::Entity>> plainPage; // the page's children without aliases
    std::vector<std::shared_ptr<UI::Entity>> namedPage; // and with them
    bool named = false;                                 // namedPage is in the tree
};
