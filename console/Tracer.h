#pragma once

#include "session/Session.h"
#include "vm/Result.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes one line per instruction the session's machine runs live to a file:
//
//   FRAME <tab> PC <tab> WORD <tab> MNEMONIC <tab> CHANGES
//
// for example "12\t0x204\t6A02\tLD VA, 0x02\tVA=0x2". FRAME numbers the machine frames the
// session ran from 1 (a single step carries the number of the frame before it). CHANGES lists the registers whose
// value differs after the instruction (V0 to VF, I, sp, dt, st, in that order), empty when
// none did. A line is completed when the next instruction starts or the trace closes, and
// lines go through a large buffer, so that tracing costs little per instruction.
class Tracer : public Session::InstructionObserver {
public:
    // A closed trace on `session`; nothing is observed until open.
    explicit Tracer(Session& session);
    // Closes the trace, writing what is buffered.
    ~Tracer();

    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // Closes any open trace, then starts writing to `path` (replacing the file). On failure the
    // message tells why the file cannot be written, and why the trace closed could not be
    // finished when that failed too. Refused, before anything is opened: a path
    // (links followed) that is a folder, a pipe or a socket, which could block or never
    // hold a trace, and the files of `inUse` (the script and program being run). A device
    // is taken (/dev/null, /dev/full, a terminal).
    Chip8::Result open(const std::string& path, const std::vector<std::string>& inUse = {});
    // Completes the last line, writes the buffer and closes the file. On failure the message
    // tells why writing failed. Closing a closed trace does nothing.
    Chip8::Result close();
    // True while a file is open.
    bool isOpen() const { return file != nullptr; }
    // The instruction seen last did not run (the machine refused it): it gets no line.
    void dropPending() { pending = false; }

    // Observer side: remembers the machine.
    void attach(Chip8::VirtualMachine* machine) override;
    // Completes the previous line and starts this instruction's, unless `next` stops it.
    bool onInstruction(std::uint16_t word) override;

private:
    // The registers an instruction may change, as compared between lines.
    struct Registers {
        std::uint8_t V[16];
        std::uint16_t I;
        std::uint8_t sp;
        std::uint32_t dt;
        std::uint32_t st;
    };
    static Registers registersOf(const Chip8::VirtualMachine& machine);
    // Appends the pending instruction's line with the registers it changed.
    void completeLine();
    // Writes the buffer to the file; remembers the first failure.
    void writeBuffer();

    Session& session;
    std::FILE* file = nullptr;
    std::string path;
    std::string buffer;
    std::string problem; // the first write failure, "" while none
    bool pending = false;
    std::uint64_t frame = 0;
    std::uint16_t pc = 0;
    std::uint16_t word = 0;
    std::uint16_t nextWord = 0;
    Registers before{};
};
