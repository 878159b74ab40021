#pragma once

// Breakpoints and watchpoints, and the checks that stop the machine on them.
//
// Why it looks like this: the machine asks its debugger before every instruction, and only
// while one is wired in (see Session), so a machine with nothing set runs the interpreter's
// own loop and loses nothing. Watchpoints use that same question rather than hooks in every
// instruction: before an instruction the checker works out from its word which memory bytes
// it will read or write and keeps the watched registers' values; the next question (or the
// end of the run, afterRun) completes the check, so the machine stops right after the writing
// instruction with the old and the new value at hand. Lookups are tables by address, so ten
// breakpoints cost no more than one, and a condition is evaluated only at its own address.

#include "debugger/Condition.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Chip8 {
class VirtualMachine;
}

// One entry of the list: a breakpoint at an instruction, or a watchpoint on memory or a register.
struct Breakpoint {
    enum class Kind { Code, Memory, Register };

    int id = 0;                         // unique for the list's lifetime, from 1
    Kind kind = Kind::Code;             // what it watches
    std::uint32_t address = 0;          // Code: the instruction; Memory: the first byte
    std::uint32_t last = 0;             // Memory: the last byte (equal to address for one byte)
    bool onRead = false;                // Memory: stops when an instruction reads a byte of the range
    bool onWrite = false;               // Memory: stops when an instruction writes a byte of the range
    Register which = Register::V0;      // Register: V0 to VF or I
    std::optional<Condition> condition; // Code: stops only while it holds; none stops always
    bool enabled = true;                // a disabled entry never stops the machine
    std::uint64_t hits = 0;             // times it stopped the machine
    std::string label;                  // Code and Memory: the address as typed when it names a label of the
                                        // source ("main-loop", "main-loop+2"), else ""; it moves with the label
    std::string name;                   // Code: the source's `:breakpoint` name; "" for one the user set
    std::string typed;                  // the address, range or register as typed when it names the source
                                        // ("main-loop+2", "score-score+3", an alias "score"), else ""; for a
                                        // `:breakpoint`, the label of its address

    // What it is, in numbers and register names: "0x202 if V3 == 5", "write 0x300-0x30F", "V3",
    // "0x202 :breakpoint NAME"; two entries that say the same are one.
    std::string describe() const;
    // What it is as the user typed it, for lists: describe() with `typed` in place of the
    // numbers or the register ("main-loop+2 if score == 5", "write score-score+3", "score").
    std::string typedText() const;
};

// Why the checker stopped the machine.
struct DebugStop {
    enum class Reason { Breakpoint, Watchpoint, Target, Limit }; // Limit: see giveUp
    Reason reason = Reason::Breakpoint; // what stopped it
    int id = 0;          // the breakpoint or watchpoint; 0 for Target and Limit
    std::string message; // for the user: "Breakpoint 2 at 0x202", "Watchpoint 3: 0x305 written ..."
};

// Where a step over, step out or run to stops: checked before every instruction but the
// first. Whoever runs the machine bounds the run in machine time and calls giveUp.
struct RunTarget {
    enum class Kind {
        None,     // no target
        Return,   // pc == address with sp back at `depth` (step over a call)
        Out,      // sp below `depth` (step out of a subroutine)
        Address   // pc == address (run to)
    };
    Kind kind = Kind::None;    // where the run ends
    std::uint32_t address = 0; // Return and Address: the instruction to stop before
    std::uint32_t depth = 0;   // Return and Out: the stack depth when the step began
    std::string what;          // "Step over": the message of giveUp starts with it
    std::string unmet;         // "the call has not returned": and ends with it
};

// The list and the checker.
class Breakpoints {
public:
    // What an add gives: the new entry's id, or 0 and why it was refused.
    struct Added {
        int id = 0;
        std::string error;
    };

    // An empty list.
    Breakpoints();

    // The loaded program's names, asked for whenever a stop is said (the program may change
    // under the list); unset or empty, stops are said in numbers.
    std::function<SourceNames()> sourceNames;

    // Replaces every entry with plain breakpoints at these addresses.
    Breakpoints& operator=(std::initializer_list<std::uint32_t> addresses);

    // Adds a breakpoint at `address`, stopping only while `condition` holds when one is given;
    // `label`, when given, is the address as typed, naming a label (see Breakpoint::label).
    Added addBreakpoint(std::uint32_t address, std::string_view condition = {}, std::string_view label = {});
    // Adds the Code breakpoint `entry` describes (its id, hits and name aside).
    Added addBreakpoint(const Breakpoint& entry);
    // Replaces the source's `:breakpoint`s with these, by address and name: a program loaded.
    void setSourceBreakpoints(const std::map<std::uint16_t, std::string>& named);
    // Removes the breakpoints at `address` if there are any (answers 0), else adds one (answers its id).
    int toggleAt(std::uint32_t address);
    // Adds a watchpoint on the bytes first to last, stopping on reads, writes or both; `label`
    // as for addBreakpoint.
    Added addMemoryWatch(std::uint32_t first, std::uint32_t last, bool onRead, bool onWrite,
                         std::string_view label = {});
    // Adds a watchpoint on a register named as conditions name it (V0 to VF or I).
    Added addRegisterWatch(std::string_view name);
    // Adds the Memory or Register watchpoint `entry` describes (its id and hits aside), refused
    // as the two above refuse.
    Added addWatch(const Breakpoint& entry);
    // Why no watchpoint can cover the bytes first to last (a reversed range, beyond memory); "" when one can.
    static std::string rangeRefusal(std::uint32_t first, std::uint32_t last);
    // Why no watchpoint can watch the register called `name`; "" when one can.
    static std::string registerRefusal(std::string_view name);
    // Removes the entry; false for an unknown id.
    bool remove(int id);
    // Enables or disables the entry; false for an unknown id.
    bool setEnabled(int id, bool enabled);
    // The program was assembled again with these `labels`: each entry set by a label moves to
    // where its typed address ("draw", "draw+2") lies now; one whose label is gone, or that
    // would leave memory, stays where it is, disabled. Answers the ids disabled.
    std::vector<int> followLabels(const std::map<std::string, std::uint16_t>& labels);
    // Every entry, in the order they were added.
    const std::vector<Breakpoint>& list() const { return entries; }
    // The entry with this id, or null.
    const Breakpoint* find(int id) const;

    // True while the machine has to ask before every instruction: an enabled entry or a target.
    bool active() const { return enabledCount > 0 || target.kind != RunTarget::Kind::None; }

    // Before each instruction: false when the machine must stop here (see takeStop).
    bool beforeInstruction(const Chip8::VirtualMachine& machine, std::uint16_t word);
    // After a run of instructions: completes the check of the last one; true when it stops.
    bool afterRun(const Chip8::VirtualMachine& machine);
    // How the machine goes on from where it is.
    enum class Resume {
        Continue, // Play: a breakpoint at pc lets the next instruction by, unless nothing ran since a load
        Step      // a step of any kind: the instruction at pc runs whatever breakpoint is there
    };
    // The machine goes on; `newTarget` (if any) is where the run ends.
    void resume(const Chip8::VirtualMachine& machine, Resume how, const RunTarget& newTarget = {});
    // Instructions ran without the checker being asked (nothing was set): Play now goes on past a breakpoint at pc.
    void noteRun() { fresh = false; }
    // Ends the target's run where the machine is: the caller's machine time ran out.
    void giveUp();
    // The machine was loaded, reset or stopped on an error: nothing pending, no target.
    void forget();
    // Why the machine stopped last, once; empty when it has not stopped since.
    std::optional<DebugStop> takeStop();
    // True from a stop until the next resume or forget: the machine is held where it stopped.
    bool isHolding() const { return holding; }
    // Instructions let through since the last resume.
    std::uint64_t instructionsRun() const { return counted; }

private:
    // A watched access of the instruction under way, completed after it.
    struct Pending {
        int id = 0;
        std::uint32_t address = 0;
        std::uint8_t before = 0;
        bool write = false;
        std::uint16_t pc = 0;
    };

    // Adds `entry` with the next id; refused when one of the same kind says the same.
    Added append(Breakpoint entry);
    // Rebuilds the lookup tables from the entries.
    void index();
    void stop(DebugStop::Reason reason, int id, std::string message);
    // sourceNames' answer, none when it is unset.
    SourceNames names() const;
    bool codeStop(const Chip8::VirtualMachine& machine);
    // The after-check of the last instruction let by; true when it stops the machine.
    bool completeCheck(const Chip8::VirtualMachine& machine);
    bool targetReached(const Chip8::VirtualMachine& machine) const;
    void watchMemory(const Chip8::VirtualMachine& machine, std::uint16_t word);
    void keepRegisters(const Chip8::VirtualMachine& machine);

    std::vector<Breakpoint> entries;
    int nextId = 1;
    int enabledCount = 0;
    std::vector<std::uint8_t> codeAt;           // by address: an enabled breakpoint is there
    std::vector<std::uint8_t> watchedAt;        // by address: an enabled memory watchpoint covers it
    bool watchesMemory = false;
    std::vector<Breakpoint*> registerWatches;

    RunTarget target;
    bool holding = false;        // stopped: every question is answered "no" until resume
    bool fresh = true;           // nothing has run since the last forget: Play stops at a breakpoint at pc
    long passAddress = -1;       // the breakpoint here lets the next instruction by
    bool prepared = false;       // the last instruction let by awaits its after-check
    std::uint8_t vBefore[16] = {};  // the watched registers before the last instruction let by
    std::uint16_t indexBefore = 0;
    std::uint16_t pcBefore = 0;
    std::optional<Pending> pending;
    std::uint64_t counted = 0;
    std::optional<DebugStop> lastStop;
};
