#pragma once

#include <cstdint>

namespace Chip8 {
class VirtualMachine;
}

// Looks at the recorded past as the history replays it, instruction by instruction, for the
// latest moment of something (a write, a stop). The history replays a stretch between two key
// frames at a time, newest first, and keeps the latest moment found in it.
class PastProbe {
public:
    // Where a moment lies.
    enum class Found {
        no,      // nothing here
        here,    // the point before the instruction being looked at (or the stretch's end)
        previous // the point before the instruction looked at last in this stretch
    };

    // A stretch begins with the machine at its first point: nothing seen before counts now.
    virtual void begin(const Chip8::VirtualMachine& machine) = 0;
    // Before each instruction that ran, the machine as it was then.
    virtual Found before(const Chip8::VirtualMachine& machine, std::uint16_t word) = 0;
    // After the stretch's last instruction; `current`: the stretch ends at the point the machine
    // is at, which is now rather than the past (`here` would not count).
    virtual Found atEnd(const Chip8::VirtualMachine& machine, bool current) = 0;

protected:
    ~PastProbe() = default;
};
