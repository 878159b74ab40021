/*
 * Carries out the debugger's stepping commands. Stepping over a call, stepping out and running to
 * an address each describe their goal in a RunTarget and hand it to runUntil, which runs whole
 * frames until the goal is met, something else stops the machine or the frame limit passes. A
 * single instruction goes through step() instead.
 */
#include "session/Session.h"

#include "debugger/HexText.h"
#include "vm/MemoryAccess.h"

Session::StepEnd Session::stepInto()
{
    vm.status = Chip8::Stopped; // a running machine is paused first, and stays where the step leaves it
    past.changed(vm);
    if (!step())
        return StepEnd::Error;
    // The status alone cannot tell a breakpoint from a finished step, since the machine was
    // already paused beforehand.
    return vm.status == Chip8::Stopped && debugger.breakpoints.isHolding() ? StepEnd::Stopped : StepEnd::Done;
}

Session::StepEnd Session::stepOver()
{
    const std::uint16_t word = Chip8::fetchWord(vm, vm.pc);
    if ((word & 0xF000) != 0x2000)
        return stepInto();
    RunTarget target;
    target.kind = RunTarget::Kind::Return;
    // A call at 0x200 returns to 0x202. The depth is taken before the call pushes its return
    // address, so a recursive call returning to the same address deeper down can be told apart.
    target.address = static_cast<std::uint16_t>(vm.pc + 2);
    target.depth = vm.sp;
    target.what = "Step over";
    target.unmet = "the call has not returned";
    return runUntil(target);
}

Session::StepEnd Session::stepOut()
{
    if (vm.sp == 0) {
        report(MessageKind::Notice, "Step out: not in a subroutine");
        return StepEnd::Refused;
    }
    RunTarget target;
    target.kind = RunTarget::Kind::Out;
    target.depth = vm.sp;
    target.what = "Step out";
    target.unmet = "the subroutine has not returned";
    return runUntil(target);
}

Session::StepEnd Session::runTo(std::uint32_t address)
{
    // With 4096 bytes of memory, 0xFFF is the last address accepted and 0x1000 is refused.
    if (address >= vm.memorySize()) {
        report(MessageKind::Notice, "Run to: 0x" + hexText(address) + " lies beyond memory");
        return StepEnd::Refused;
    }
    RunTarget target;
    target.kind = RunTarget::Kind::Address;
    target.address = address;
    target.what = "Run to 0x" + hexText(address);
    target.unmet = "not reached";
    return runUntil(target);
}

Session::StepEnd Session::runUntil(const RunTarget& target)
{
    debugger.breakpoints.resume(vm, Breakpoints::Resume::Step, target);
    wireDebugger(); // the target makes the checker active
    vm.status = Chip8::Running; // frames run only while not stopped
    past.changed(vm);
    // Frames, as Play runs them, so that the timers and the speed behave as they do there.
    for (std::uint32_t frame = 0; frame < stepLimitFrames && vm.status != Chip8::Stopped; ++frame) {
        try {
            ++framesRun;
            past.runFrame(vm);
        } catch (const Chip8::MachineError& error) {
            stopOnError(error);
            wireDebugger();
            return StepEnd::Error;
        }
        if (debugger.breakpoints.afterRun(vm))
            break;
    }
    if (vm.status != Chip8::Stopped)
        debugger.breakpoints.giveUp();
    if (vm.status != Chip8::Stopped) {
        vm.status = Chip8::Stopped;
        past.changed(vm);
    }
    // Taken after the pause above, so the machine is stopped on every path before the outcome is
    // reported.
    const std::optional<DebugStop> stop = takeDebugStop();
    wireDebugger();
    if (!stop || stop->reason == DebugStop::Reason::Target) {
        report(MessageKind::Clear, ""); // reached, or the program ended (00FD)
        return StepEnd::Done;
    }
    return stop->reason == DebugStop::Reason::Limit ? StepEnd::Limit : StepEnd::Stopped;
}
