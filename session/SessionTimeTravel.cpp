#include "session/Session.h"

#include "debugger/StopProbe.h"

#include <limits>

namespace {

// Finds the call that entered the subroutine at depth `depth`: the latest 2NNN run with the
// stack one entry lower, as any later call from there would have replaced that subroutine.
class CallProbe : public PastProbe {
public:
    explicit CallProbe(std::uint8_t depth) : callerDepth(static_cast<std::uint8_t>(depth - 1)) {}
    void begin(const Chip8::VirtualMachine&) override {}
    Found before(const Chip8::VirtualMachine& machine, std::uint16_t word) override
    {
        return (word & 0xF000) == 0x2000 && machine.sp == callerDepth ? Found::here : Found::no;
    }
    Found atEnd(const Chip8::VirtualMachine&, bool) override { return Found::no; }

private:
    std::uint8_t callerDepth;
};

} // namespace

std::optional<History::Found> Session::findBack(PastProbe& probe, bool move)
{
    const std::optional<History::Found> found = past.findBack(vm, probe, move);
    if (found && move)
        debugger.breakpoints.noteRun(); // Play goes on from here as after a stop
    return found;
}

bool Session::reverseContinue()
{
    StopProbe stops(debugger.breakpoints);
    if (stops.any() && findBack(stops, true)) {
        report(MessageKind::DebugStop, stops.message());
        return true;
    }
    past.rewindFrames(vm, std::numeric_limits<std::uint64_t>::max());
    report(MessageKind::Notice, stops.any() ? "Start of the recorded history: nothing would have stopped the machine"
                                            : "Start of the recorded history: no breakpoint or watchpoint is set");
    return false;
}

bool Session::reverseFinish()
{
    if (vm.sp == 0) {
        report(MessageKind::Notice, "Reverse finish: not in a subroutine");
        return false;
    }
    CallProbe call(vm.sp);
    if (findBack(call, true))
        return true;
    report(MessageKind::Notice, "Reverse finish: the call lies before the recorded history");
    return false;
}
