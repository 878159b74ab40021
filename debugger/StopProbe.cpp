#include "debugger/StopProbe.h"

StopProbe::StopProbe(const Breakpoints& list)
{
    checker.sourceNames = list.sourceNames; // its stops speak the source's names, as the list's do
    for (const Breakpoint& entry : list.list()) {
        if (!entry.enabled)
            continue;
        Breakpoints::Added added;
        switch (entry.kind) {
        case Breakpoint::Kind::Code: added = checker.addBreakpoint(entry); break;
        case Breakpoint::Kind::Memory:
            added = checker.addMemoryWatch(entry.address, entry.last, entry.onRead, entry.onWrite, entry.label);
            break;
        case Breakpoint::Kind::Register: added = checker.addRegisterWatch(registerName(entry.which)); break;
        }
        // The checker numbers its entries from 1 in the order added, as a new list does.
        if (added.id != 0) {
            ids.resize(static_cast<std::size_t>(added.id), 0);
            ids.back() = entry.id;
        }
    }
}

void StopProbe::begin(const Chip8::VirtualMachine& machine)
{
    // As a run from a fresh load: a breakpoint at the first point stops there too.
    checker.forget();
    checker.resume(machine, Breakpoints::Resume::Continue);
}

PastProbe::Found StopProbe::before(const Chip8::VirtualMachine& machine, std::uint16_t word)
{
    if (checker.beforeInstruction(machine, word))
        return Found::no;
    take();
    // Goes on as Play would from the stop; asking again readies the instruction's own watches.
    checker.resume(machine, Breakpoints::Resume::Step);
    static_cast<void>(checker.beforeInstruction(machine, word));
    return Found::here;
}

PastProbe::Found StopProbe::atEnd(const Chip8::VirtualMachine& machine, bool current)
{
    if (current || !checker.afterRun(machine))
        return Found::no;
    take();
    return Found::here;
}

void StopProbe::take()
{
    const std::optional<DebugStop> stop = checker.takeStop();
    if (!stop)
        return;
    lastMessage = stop->message;
    const std::size_t index = static_cast<std::size_t>(stop->id) - 1;
    if (stop->id <= 0 || index >= ids.size())
        return;
    // "Breakpoint 1 at", "Watchpoint 1 (": the number the user knows instead of the checker's.
    for (const std::string kind : {"Breakpoint ", "Watchpoint "}) {
        const std::string own = kind + std::to_string(stop->id) + ' ';
        if (lastMessage.compare(0, own.size(), own) == 0)
            lastMessage = kind + std::to_string(ids[index]) + ' ' + lastMessage.substr(own.size());
    }
}
