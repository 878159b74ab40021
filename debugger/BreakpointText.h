#pragma once

#include "debugger/Breakpoints.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Breakpoints and watchpoints as the user types them, on the Debug tab or after the
// console's break and watch:
//
//   [break] ADDR [if CONDITION]             a breakpoint, stopping only while CONDITION holds
//   watch FIRST[-LAST] [read|write|access]  a watchpoint on memory (write when not said)
//   watch REGISTER                          a watchpoint on V0 to VF or I
//
// Numbers are decimal or 0x hex, at most 0xFFFF; words are read in any case. With the
// source's names, an address may be a label (label+N, label-N) and a register an alias.

// Which of the forms above a text is read as.
enum class BreakpointSyntax {
    Typed, // any of them, break optional: the Debug tab's field
    Break, // ADDR [if CONDITION], the word break already taken off
    Watch  // FIRST[-LAST] [read|write|access] or REGISTER, the word watch already taken off
};

// What a text describes, or where and why it does not parse.
struct ParsedBreakpoint {
    std::optional<Breakpoint> entry; // what to add (id 0); empty when the text does not parse
    std::size_t column = 0;          // 1-based: the fault's, or where the address or register begins
    std::string error;               // why it does not parse, naming no column; empty when it parsed
};

// Reads `text` with the source's `names`; never throws, whatever the text.
ParsedBreakpoint parseBreakpointText(std::string_view text, BreakpointSyntax syntax = BreakpointSyntax::Typed,
                                     const SourceNames& names = {});

// "0x300-0x30F lies outside memory (0x0-0xFFE)" when byte `last` lies beyond a memory of
// `memorySize` bytes (first <= last); "" when it lies in it.
std::string outsideMemory(std::uint64_t first, std::uint64_t last, std::size_t memorySize);

// Adds a parsed entry unless it lies outside a memory of `memorySize` bytes; errors name no column.
Breakpoints::Added addParsedBreakpoint(Breakpoints& breakpoints, const Breakpoint& entry, std::size_t memorySize);

// Parses `text` and adds what it describes for a machine with `memorySize` bytes of memory. A
// refused text adds nothing; its error names the 1-based column where the fault lies
// ("column 12: expected a number or register").
Breakpoints::Added addBreakpointText(Breakpoints& breakpoints, std::string_view text, std::size_t memorySize,
                                     const SourceNames& names = {});

// The Breakpoints page's row of `entry`: its id, what it watches as typed, a breakpoint's
// `instruction` (the listing's text of the word there) and the hits:
// "1 draw-ball if score == 3: sprite v0 v1 5; hits 2", "2 write 0x300-0x30F; hits 0".
std::string breakpointRowText(const Breakpoint& entry, const std::string& instruction);
