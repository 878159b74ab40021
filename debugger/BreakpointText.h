#pragma once

#include "debugger/Breakpoints.h"

#include <string_view>

// Adds the breakpoint or watchpoint that a line of text describes, as the user types it:
//
//   [break] ADDR [if CONDITION]          a breakpoint, stopping only while CONDITION holds
//   watch FIRST[-LAST] [read|write|access]  a watchpoint on memory (write when not said)
//   watch REGISTER                       a watchpoint on V0 to VF or I
//
// Numbers are decimal or 0x hex. A refused text adds nothing; its error names the 1-based
// column of the text where the fault lies ("column 12: expected a number or register").
Breakpoints::Added addBreakpointText(Breakpoints& breakpoints, std::string_view text);
