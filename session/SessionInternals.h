#pragma once

#include "session/Session.h"

// For tests and benchmarks only: the session's machine and history, writable, to set up a case directly
// or to time the bare interpreter under the session's wiring. The product changes the machine
// only through Session's own calls, which keep the history right and refuse what they must.
struct SessionInternals {
    static Chip8::VirtualMachine& machine(Session& session) { return session.vm; }
    // The session's history, writable, to drive it step by step beside the machine.
    static History& history(Session& session) { return session.past; }
    // The debug information of the program from a source, writable, to give it what an
    // assembler may not fill yet; only while debugInfo() is not null.
    static Assembler::DebugInfo& debugInfo(Session& session) { return *session.file.debug; }
};
