/*
 * Keeps the list of breakpoints and watchpoints and decides, instruction by instruction, whether
 * the machine may go on. New entries pass through append, which refuses duplicates, and index
 * rebuilds the lookup tables after the list changes. beforeInstruction first finishes the check of
 * the previous instruction, then tests the run's target and the breakpoints at pc, and last
 * records what the coming instruction may touch. A stop is left in lastStop for takeStop, and the
 * machine stays held until resume or forget; afterRun finishes the check when no further
 * instruction follows.
 */
#include "debugger/Breakpoints.h"

#include "debugger/HexText.h"
#include "vm/InstructionTable.h"
#include "vm/Interpreter.h"
#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

#include <algorithm>

namespace {

// One table slot for each 16-bit address, so 0xFFFF is the last valid index.
constexpr std::size_t addressCount = 0x10000;

std::string hex(std::uint32_t value) { return "0x" + hexText(value); }

} // namespace

namespace {

// Breakpoint::describe, with `what` in place of the numbers or the register when it is given.
std::string describeEntry(const Breakpoint& entry, const std::string& what)
{
    // Only the address, range or register gives way to `what`; the access word, condition and name
    // stay, so "score-score+3" still comes out as "write score-score+3".
    switch (entry.kind) {
    case Breakpoint::Kind::Code:
        return (what.empty() ? hex(entry.address) : what) + (entry.condition ? " if " + entry.condition->text() : "") +
               (entry.name.empty() ? "" : " :breakpoint " + entry.name);
    case Breakpoint::Kind::Memory:
        // With neither flag set this would say "write", but addWatch refuses such an entry before
        // it reaches the list.
        return std::string(entry.onRead && entry.onWrite ? "access " : entry.onRead ? "read " : "write ") +
               (what.empty() ? hex(entry.address) + (entry.last != entry.address ? "-" + hex(entry.last) : "") : what);
    default:
        return what.empty() ? registerName(entry.which) : what;
    }
}

} // namespace

std::string Breakpoint::describe() const
{
    // append compares entries by this text, so anything that makes two entries differ has to show
    // in it. Labels are left out on purpose of the comparison: "draw" lying at 0x202 and a plain
    // 0x202 count as the same.
    return describeEntry(*this, "");
}

std::string Breakpoint::typedText() const
{
    return describeEntry(*this, typed);
}

Breakpoints::Breakpoints() : codeAt(addressCount), watchedAt(addressCount) {}

Breakpoints& Breakpoints::operator=(std::initializer_list<std::uint32_t> addresses)
{
    entries.clear();
    for (std::uint32_t address : addresses)
        addBreakpoint(address);
    // Needed although append indexes too: with no address given, nothing else would clear the old
    // tables and the pointers in registerWatches.
    index();
    return *this;
}

Breakpoints::Added Breakpoints::append(Breakpoint entry)
{
    // A second entry the same as one there would only count its hits twice.
    const std::string what = entry.describe();
    // Being disabled does not show in the text, so a disabled entry still blocks its twin. A
    // `:breakpoint` name does show, so a named and a plain breakpoint can share an address.
    for (const Breakpoint& there : entries)
        if (there.kind == entry.kind && there.describe() == what)
            return {0, std::string(there.kind == Breakpoint::Kind::Code ? "the same as breakpoint " : "the same as watchpoint ") +
                           std::to_string(there.id)};
    // The counter never goes back, so the id of a removed entry is not given out again and a
    // pending access cannot be credited to a newer entry.
    entry.id = nextId++;
    entries.push_back(std::move(entry));
    index();
    return {entries.back().id, ""};
}

Breakpoints::Added Breakpoints::addBreakpoint(std::uint32_t address, std::string_view condition, std::string_view label)
{
    Breakpoint entry;
    entry.address = address;
    entry.label = label;
    entry.typed = label;
    // A blank condition counts as none; one that does not parse refuses the whole breakpoint,
    // leaving the list untouched.
    if (condition.find_first_not_of(" \t") != std::string_view::npos) {
        ParsedCondition parsed = Condition::parse(condition);
        if (!parsed.condition)
            return {0, "condition: " + parsed.error};
        entry.condition = std::move(parsed.condition);
    }
    return addBreakpoint(entry);
}

Breakpoints::Added Breakpoints::addBreakpoint(const Breakpoint& entry)
{
    // index writes codeAt at this address without a check of its own, so 0x10000 and above must be
    // turned away here.
    if (entry.address >= addressCount)
        return {0, "address " + hex(entry.address) + " lies beyond memory"};
    Breakpoint added = entry;
    added.kind = Breakpoint::Kind::Code;
    added.hits = 0;
    return append(std::move(added));
}

void Breakpoints::setSourceBreakpoints(const std::map<std::uint16_t, std::string>& named)
{
    // A name is what marks an entry as the source's; the user's own entries have none and survive
    // a load.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Breakpoint& b) { return !b.name.empty(); }),
                  entries.end());
    // The erase may have shifted entries that registerWatches points at, and an empty `named`
    // would bring no append to rebuild them.
    index();
    for (const auto& [address, name] : named) {
        Breakpoint entry;
        entry.address = address;
        entry.name = name;
        // Only `typed` is filled, for display. `label` stays empty, so followLabels does not move
        // these entries.
        entry.typed = labelOf(address, names());
        addBreakpoint(entry);
    }
}

int Breakpoints::toggleAt(std::uint32_t address)
{
    // Conditions, names and the enabled flag are ignored: toggling an address with a plain and a
    // conditional breakpoint removes both, and a disabled one is removed rather than enabled.
    const auto there = [address](const Breakpoint& b) { return b.kind == Breakpoint::Kind::Code && b.address == address; };
    if (std::any_of(entries.begin(), entries.end(), there)) {
        entries.erase(std::remove_if(entries.begin(), entries.end(), there), entries.end());
        index();
        return 0;
    }
    // A refused address also answers 0, since a refusal carries id 0.
    return addBreakpoint(address).id;
}

std::string Breakpoints::rangeRefusal(std::uint32_t first, std::uint32_t last)
{
    // The order is tested first, so that checking `last` alone afterwards bounds both ends.
    if (first > last)
        return "the range " + hex(first) + "-" + hex(last) + " ends before it starts";
    if (last >= addressCount)
        return "address " + hex(last) + " lies beyond memory";
    return "";
}

std::string Breakpoints::registerRefusal(std::string_view name)
{
    const std::optional<Register> which = findRegister(name);
    if (!which || *which > Register::I)
        return "cannot watch \"" + std::string(name) + "\": registers V0 to VF and I can be watched";
    return "";
}

Breakpoints::Added Breakpoints::addMemoryWatch(std::uint32_t first, std::uint32_t last, bool onRead, bool onWrite,
                                               std::string_view label)
{
    Breakpoint entry;
    entry.kind = Breakpoint::Kind::Memory;
    entry.address = first;
    entry.last = last;
    entry.onRead = onRead;
    entry.onWrite = onWrite;
    entry.label = label;
    return addWatch(entry);
}

Breakpoints::Added Breakpoints::addRegisterWatch(std::string_view name)
{
    // An empty refusal guarantees that findRegister finds the name, which the dereference below
    // depends on.
    std::string refusal = registerRefusal(name);
    if (!refusal.empty())
        return {0, std::move(refusal)};
    Breakpoint entry;
    entry.kind = Breakpoint::Kind::Register;
    entry.which = *findRegister(name);
    return addWatch(entry);
}

Breakpoints::Added Breakpoints::addWatch(const Breakpoint& entry)
{
    Breakpoint added = entry;
    added.hits = 0;
    if (entry.kind == Breakpoint::Kind::Register) {
        std::string refusal = registerRefusal(registerName(entry.which));
        return refusal.empty() ? append(std::move(added)) : Added{0, std::move(refusal)};
    }
    // Whatever is not a Register watch is treated as a Memory one, so its range and access flags
    // must pass the checks below.
    added.kind = Breakpoint::Kind::Memory;
    std::string refusal = rangeRefusal(entry.address, entry.last);
    if (!refusal.empty())
        return {0, std::move(refusal)};
    // watchMemory matches an access by these flags, so an entry with neither could never stop the
    // machine.
    if (!entry.onRead && !entry.onWrite)
        return {0, "a watchpoint stops on reads, writes or both"};
    return append(std::move(added));
}

bool Breakpoints::remove(int id)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [id](const Breakpoint& b) { return b.id == id; });
    if (found == entries.end())
        return false;
    entries.erase(found);
    index();
    return true;
}

bool Breakpoints::setEnabled(int id, bool enabled)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [id](const Breakpoint& b) { return b.id == id; });
    if (found == entries.end())
        return false;
    found->enabled = enabled;
    // The tables hold enabled entries only, so the flag has no effect on the address lookups until
    // they are rebuilt.
    index();
    return true;
}

std::vector<int> Breakpoints::followLabels(const std::map<std::string, std::uint16_t>& labels)
{
    std::vector<int> disabled;
    for (Breakpoint& entry : entries) {
        if (entry.label.empty() || entry.kind == Breakpoint::Kind::Register)
            continue;
        // Read as it was typed, by the one reader of typed addresses.
        SourceNames known;
        known.labels = &labels;
        const TypedAddress typed = readAddress(entry.label, addressCount - 1, known);
        // The label must be read to its very end; a text understood only in part counts as a label
        // that is gone.
        const bool whole = typed.result == TypedAddress::Result::read && typed.length == entry.label.size();
        const std::int64_t moved = whole ? static_cast<std::int64_t>(typed.value) : -1;
        const bool range = entry.kind == Breakpoint::Kind::Memory;
        // A range keeps its length: 0x300-0x303 whose label moves to 0x310 becomes 0x310-0x313.
        // Moved to 0xFFFE it would end at 0x10001, so it is disabled instead.
        const std::int64_t last = moved + (range ? std::int64_t{entry.last} - entry.address : 0);
        if (moved < 0 || last >= static_cast<std::int64_t>(addressCount)) {
            // Entries that were already disabled are not reported, so the caller hears only of
            // what this call changed.
            if (entry.enabled)
                disabled.push_back(entry.id);
            entry.enabled = false;
            continue;
        }
        if (range)
            entry.last = static_cast<std::uint32_t>(last);
        entry.address = static_cast<std::uint32_t>(moved);
    }
    index();
    return disabled;
}

const Breakpoint* Breakpoints::find(int id) const
{
    const auto found = std::find_if(entries.begin(), entries.end(), [id](const Breakpoint& b) { return b.id == id; });
    // The pointer leads into the vector, so it must not be kept across a change to the list.
    return found == entries.end() ? nullptr : &*found;
}

void Breakpoints::index()
{
    std::fill(codeAt.begin(), codeAt.end(), std::uint8_t{0});
    std::fill(watchedAt.begin(), watchedAt.end(), std::uint8_t{0});
    registerWatches.clear();
    enabledCount = 0;
    watchesMemory = false;
    for (Breakpoint& entry : entries) {
        if (!entry.enabled)
            continue;
        ++enabledCount;
        if (entry.kind == Breakpoint::Kind::Code) {
            codeAt[entry.address] = 1;
        } else if (entry.kind == Breakpoint::Kind::Memory) {
            // The end of std::fill is exclusive, hence the + 1: 0x300-0x303 marks four bytes.
            std::fill(watchedAt.begin() + entry.address, watchedAt.begin() + entry.last + 1, std::uint8_t{1});
            watchesMemory = true;
        } else {
            // These point into `entries`, so adding or erasing an entry has to be followed by
            // index before the next check uses them.
            registerWatches.push_back(&entry);
        }
    }
    // A pending access may belong to an entry just removed or disabled: it is looked up by id.
}

SourceNames Breakpoints::names() const
{
    // Calling an unset std::function throws, so it is tested first.
    return sourceNames ? sourceNames() : SourceNames();
}

void Breakpoints::stop(DebugStop::Reason reason, int id, std::string message)
{
    // Clearing the prepared check keeps afterRun from reporting a second stop, and clearing
    // `fresh` lets the next Play get past a breakpoint at pc. `counted` is kept, so
    // instructionsRun still answers for the run just ended.
    holding = true;
    fresh = false;
    prepared = false;
    pending.reset();
    target = RunTarget();
    lastStop = DebugStop{reason, id, std::move(message)};
}

bool Breakpoints::codeStop(const Chip8::VirtualMachine& machine)
{
    for (Breakpoint& entry : entries) {
        if (entry.kind != Breakpoint::Kind::Code || !entry.enabled || entry.address != machine.pc)
            continue;
        // A condition that fails moves on to the next entry, as several breakpoints may share the
        // address. The first in list order that holds takes the stop, and only its hits go up.
        if (entry.condition && !entry.condition->holds(machine))
            continue;
        ++entry.hits;
        std::string message = "Breakpoint " + (entry.name.empty() ? std::to_string(entry.id) : entry.name) + " at " +
                              namedAddress(entry.address, names());
        if (entry.condition)
            message += " if " + entry.condition->text() + " (" + entry.condition->explain(machine) + ")";
        stop(DebugStop::Reason::Breakpoint, entry.id, std::move(message));
        return true;
    }
    return false;
}

bool Breakpoints::targetReached(const Chip8::VirtualMachine& machine) const
{
    switch (target.kind) {
    // The depth matters in recursion: a deeper call can come back to the same address while the
    // stepped-over call is still open.
    case RunTarget::Kind::Return: return machine.pc == target.address && machine.sp == target.depth;
    case RunTarget::Kind::Out: return machine.sp < target.depth;
    case RunTarget::Kind::Address: return machine.pc == target.address;
    default: return false;
    }
}

void Breakpoints::giveUp()
{
    // Without a target there is no run to end, and a stop already waiting in lastStop is left as
    // it is.
    if (target.kind == RunTarget::Kind::None)
        return;
    // The message is built first because stop clears the target it is taken from.
    const std::string message = target.what + " stopped after " + std::to_string(counted) + " instructions: " + target.unmet;
    stop(DebugStop::Reason::Limit, 0, message);
}

void Breakpoints::watchMemory(const Chip8::VirtualMachine& machine, std::uint16_t word)
{
    const Chip8::InstructionInfo* info = Chip8::findInstruction(word, *machine.profile);
    if (!info)
        return;
    // This runs before the instruction, while the registers it takes its addresses from still hold
    // their old values.
    const Chip8::MemoryTouch touch = Chip8::memoryTouched(*info, word, machine);
    for (unsigned k = 0; k < touch.count; ++k) {
        std::uint32_t address = touch.start + k;
        // Native drops what lies beyond its memory, the other profiles wrap into theirs.
        if (!machine.profile->interpreter->mapAddress(machine, address) || !watchedAt[address])
            continue;
        // The table says only that some enabled watchpoint covers the byte; the list tells which
        // one and whether it wants reads or writes.
        for (const Breakpoint& entry : entries) {
            if (entry.kind == Breakpoint::Kind::Memory && entry.enabled && address >= entry.address &&
                address <= entry.last && (touch.write ? entry.onWrite : entry.onRead)) {
                // The old byte is saved now because a write will replace it. The first match ends
                // the search, so an instruction touching several watched bytes reports one.
                pending = Pending{entry.id, address, machine.memory[address], touch.write, machine.pc};
                return;
            }
        }
    }
}

void Breakpoints::keepRegisters(const Chip8::VirtualMachine& machine)
{
    std::copy(std::begin(machine.V), std::end(machine.V), vBefore);
    indexBefore = machine.I;
}

bool Breakpoints::completeCheck(const Chip8::VirtualMachine& machine)
{
    prepared = false;
    if (pending) {
        // Copied out because the reset below, and stop as well, clear `pending`.
        const Pending access = *pending;
        pending.reset();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Breakpoint& b) { return b.id == access.id; });
        // The entry may have been removed or disabled since the access was noted; the register
        // check then still gets its turn.
        if (entry != entries.end() && entry->enabled) {
            ++entry->hits;
            const SourceNames known = names();
            std::string message = "Watchpoint " + std::to_string(entry->id) + " (" + entry->typedText() + "): " +
                                  namedAddress(access.address, known) + (access.write ? " written at " : " read at ") +
                                  namedAddress(access.pc, known) + ", " + hex(access.before);
            // A write stops the machine even if it stores the value already there, whereas a
            // register watch needs a change.
            if (access.write)
                message += " to " + hex(machine.memory[access.address]);
            stop(DebugStop::Reason::Watchpoint, entry->id, std::move(message));
            return true;
        }
    }
    // Reached only if no memory access stopped the machine, so one instruction gives one stop. The
    // first changed register in list order takes it, and the others count no hit.
    for (Breakpoint* entry : registerWatches) {
        const bool index = entry->which == Register::I;
        const std::int64_t before = index ? indexBefore : vBefore[static_cast<unsigned>(entry->which)];
        const std::int64_t after = registerValue(machine, entry->which);
        if (before == after)
            continue;
        ++entry->hits;
        // With the source's names the register is named with its alias, which says what it watches.
        const SourceNames known = names();
        const std::string watched = known.any() ? ": " : " (" + entry->describe() + "): ";
        stop(DebugStop::Reason::Watchpoint, entry->id,
             "Watchpoint " + std::to_string(entry->id) + watched + namedRegister(entry->which, known) + " changed at " +
                 namedAddress(pcBefore, known) + ", " + hex(static_cast<std::uint32_t>(before)) + " to " +
                 hex(static_cast<std::uint32_t>(after)));
        return true;
    }
    return false;
}

bool Breakpoints::beforeInstruction(const Chip8::VirtualMachine& machine, std::uint16_t word)
{
    if (holding)
        return false;
    // Has to come before anything else looks at this instruction: the machine now shows the
    // previous one's results, and the preparation below overwrites the values saved for comparing
    // them.
    if (prepared && completeCheck(machine))
        return false;
    // The pass is good for one question. With a breakpoint at 0x202 inside a loop, Play from there
    // lets it by once and stops when the loop returns to it.
    const bool passing = passAddress == machine.pc;
    passAddress = -1;
    if (!passing) {
        // The target is tested before the breakpoints, so arriving at a target that also has a
        // breakpoint is reported as the target and adds no hit.
        if (counted > 0 && targetReached(machine)) {
            stop(DebugStop::Reason::Target, 0, "");
            return false;
        }
        if (codeAt[machine.pc] && codeStop(machine))
            return false;
    }
    // From here on the instruction will run, so those refused above are not counted.
    ++counted;
    fresh = false;
    if (watchesMemory)
        watchMemory(machine, word);
    if (!registerWatches.empty())
        keepRegisters(machine);
    // By the time a register change is noticed pc has moved on, and the message must name the
    // instruction that made it.
    pcBefore = machine.pc;
    prepared = pending.has_value() || !registerWatches.empty();
    return true;
}

bool Breakpoints::afterRun(const Chip8::VirtualMachine& machine)
{
    // completeCheck clears `prepared`, so the next beforeInstruction will not examine the same
    // instruction again.
    return !holding && prepared && completeCheck(machine);
}

void Breakpoints::resume(const Chip8::VirtualMachine& machine, Resume how, const RunTarget& newTarget)
{
    // Read before forget, which sets `fresh` back to true. Right after a load, Play with a
    // breakpoint at pc stops before running anything, while a step runs that instruction.
    const bool pass = how == Resume::Step || !fresh;
    forget();
    fresh = !pass;
    passAddress = pass ? machine.pc : -1;
    // Set after forget, which would otherwise wipe it.
    target = newTarget;
}

void Breakpoints::forget()
{
    holding = false;
    fresh = true;
    passAddress = -1;
    prepared = false;
    pending.reset();
    target = RunTarget();
    counted = 0;
    lastStop.reset();
}

std::optional<DebugStop> Breakpoints::takeStop()
{
    std::optional<DebugStop> taken = std::move(lastStop);
    // Moving from an optional leaves it engaged, so without this reset the next call would hand
    // out an emptied stop.
    lastStop.reset();
    return taken;
}
