/*
 * Checks how a typed line becomes a breakpoint or watchpoint in a Breakpoints list, or is refused
 * with a column and a reason. Accepted texts are compared through describe, which gives one normal
 * spelling whatever was typed. The memory size passed along with the text decides which addresses
 * are allowed.
 */
#include "debugger/BreakpointText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A size in bytes, so the highest address accepted is one less: 0xFFE.
constexpr std::size_t nativeMemory = 0xFFF;  // native's 4 KiB less its last byte
constexpr std::size_t xoChipMemory = 0x10000;

// Keywords are taken in either case and blanks around the text or the range's dash are ignored. A
// watched address with no kind given becomes a write watch. Decimal comes back as hex: 676 is
// 2*256 + 10*16 + 4, so 0x2A4.
TEST(BreakpointText, AddsWhatTheTextDescribes)
{
    struct Case {
        const char* text;
        const char* described;
        // Rows that leave this out are checked against native's size; the last row needs the
        // larger one for its addresses up to 0xFFFF.
        std::size_t memory = nativeMemory;
    };
    const Case cases[] = {
        {"0x2A4", "0x2A4"},
        {"  676  ", "0x2A4"},
        {"break 0x2A4 if V3 == 5", "0x2A4 if V3 == 5"},
        {"0x2a4 IF [I] != 0 && I >= 0x300", "0x2A4 if [I] != 0 && I >= 0x300"},
        {"watch 0x300-0x30F write", "write 0x300-0x30F"},
        {"watch 0x300 - 0x30F", "write 0x300-0x30F"},
        {"watch 0x300 read", "read 0x300"},
        {"Watch 0x300-0x301 access", "access 0x300-0x301"},
        {"watch V3", "V3"},
        {"watch i", "I"},
        {"WATCH 0x300-0x30F READ", "read 0x300-0x30F"},
        {"break 0xFFE", "0xFFE"},
        {"watch 0xFFF0-0xFFFF", "write 0xFFF0-0xFFFF", xoChipMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new list per row, so that exactly one entry is expected after the add.
        Breakpoints breakpoints;
        const Breakpoints::Added added = addBreakpointText(breakpoints, c.text, c.memory);
        ASSERT_EQ(added.error, "");
        // An ASSERT, since front() below needs an element; a failure here ends the whole test,
        // later rows included.
        ASSERT_EQ(breakpoints.list().size(), 1u);
        EXPECT_EQ(breakpoints.list().front().id, added.id);
        EXPECT_EQ(breakpoints.list().front().describe(), c.described);
    }
}

// Columns count from 1 over the whole text, the condition included: in "0x2A4 if V3 = 5" the
// single = is character 13. Where something is missing, the column is one past the end, so "break"
// gives 6.
TEST(BreakpointText, RefusesWithTheColumnOfTheFaultAndAddsNothing)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Two limits apply to addresses. 0x10000 is over 65535 and is refused as too large, while
    // 0x1000 is below that but outside native's memory. A range that leaves memory is reported at
    // its start, column 7, but an end that is too large at the end itself, column 13.
    const Case cases[] = {
        {"", "column 1: expected an address, or watch"},
        {"   ", "column 4: expected an address, or watch"},
        {"here", "column 1: expected an address (decimal or 0x hex), not \"here\""},
        {"0x2G4", "column 1: expected an address (decimal or 0x hex), not \"0x2G4\""},
        {"break", "column 6: expected an address (decimal or 0x hex)"},
        {"0x2A4 when V3 == 5", "column 7: expected if and a condition, not \"when\""},
        {"0x2A4 if ", "column 10: expected a condition after if"},
        {"0x2A4 if V3 = 5", "column 13: expected == (a single = compares nothing)"},
        {"0x2A4 if V3 == ", "column 16: expected a number or register"},
        {"0x10000", "column 1: an address too large (at most 65535)"},
        {"0x1000", "column 1: 0x1000 lies outside memory (0x0-0xFFE)"},
        {"watch 0xFF0-0x1000", "column 7: 0xFF0-0x1000 lies outside memory (0x0-0xFFE)"},
        {"watch 0x300-0x10000", "column 13: an address too large (at most 65535)"},
        {"watch 0x300-zz", "column 13: expected the range's last address, not \"zz\""},
        {"watch", "column 6: expected an address or a register to watch"},
        {"watch 0x300-", "column 13: expected the range's last address"},
        {"watch 0x30F-0x300", "column 7: the range 0x30F-0x300 ends before it starts"},
        {"watch 0x300 often", "column 13: expected read, write or access, not \"often\""},
        {"watch 0x300 read now", "column 18: unexpected \"now\" after the watchpoint"},
        {"watch pc", "column 7: cannot watch \"pc\": registers V0 to VF and I can be watched"},
        {"watch W3", "column 7: cannot watch \"W3\": registers V0 to VF and I can be watched"},
        {"watch V3 V4", "column 10: unexpected \"V4\" after the register"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Breakpoints breakpoints;
        const Breakpoints::Added added = addBreakpointText(breakpoints, c.text, nativeMemory);
        // An id of 0 marks a refusal, and the list must stay empty, with no half-made entry left
        // behind.
        EXPECT_EQ(added.id, 0);
        EXPECT_EQ(added.error, c.error);
        EXPECT_TRUE(breakpoints.list().empty());
    }
}

} // namespace
