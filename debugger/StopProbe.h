#pragma once

#include "debugger/Breakpoints.h"
#include "debugger/PastProbe.h"

#include <string>
#include <vector>

// Finds where the breakpoints, watchpoints and conditions of a list would have stopped the
// machine, as a forward run stops: before the instruction at a breakpoint, before the one after
// a watched access. It checks with a checker of its own holding the list's enabled entries, so
// that the list's hit counts and its pending checks stay as they are.
class StopProbe : public PastProbe {
public:
    // Looks for the stops of the enabled entries of `list`.
    explicit StopProbe(const Breakpoints& list);

    void begin(const Chip8::VirtualMachine& machine) override;
    Found before(const Chip8::VirtualMachine& machine, std::uint16_t word) override;
    Found atEnd(const Chip8::VirtualMachine& machine, bool current) override;

    // True when an entry is enabled: without one nothing can be found.
    bool any() const { return !ids.empty(); }
    // The message of the last stop found, the entries numbered as in the list: "Breakpoint 2 at 0x202".
    const std::string& message() const { return lastMessage; }

private:
    // Keeps the checker's stop, numbered as the list numbers it.
    void take();

    Breakpoints checker;
    std::vector<int> ids; // the list's id of the checker's entry i + 1
    std::string lastMessage;
};
