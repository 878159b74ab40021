/*
 * Exercises the debugger's list of breakpoints, memory watchpoints and register watchpoints
 * without a machine: entries are added, switched, removed and moved, then compared as lines of
 * text. One run of ids serves the three kinds, so the ids expected here depend on how many entries
 * were accepted before, and reordering the adds changes them. A refused add comes back as id 0
 * with a message and leaves the list as it was. The last test passes in label tables, as a new
 * assembly would, and checks which entries move and which are turned off.
 */
#include "debugger/Breakpoints.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Puts id, state and description of an entry into one line, so a single comparison also covers the
// order. Entry 2 reads "2 write 0x300-0x30F" while enabled and "2 off write 0x300-0x30F" once
// disabled.
std::vector<std::string> described(const Breakpoints& breakpoints)
{
    std::vector<std::string> out;
    for (const Breakpoint& entry : breakpoints.list())
        out.push_back(std::to_string(entry.id) + (entry.enabled ? " " : " off ") + entry.describe());
    return out;
}

TEST(BreakpointList, AddsTogglesDisablesAndRemovesWithIdsThatAreNeverReused)
{
    Breakpoints breakpoints;
    EXPECT_FALSE(breakpoints.active());

    EXPECT_EQ(breakpoints.addBreakpoint(0x202, "V3 == 5").id, 1);
    // The flags are reads, then writes: false, true is listed as "write", true, false as "read",
    // both as "access". Both ends belong to the range, so 0x400 to 0x400 is one byte and is listed
    // as a single address.
    EXPECT_EQ(breakpoints.addMemoryWatch(0x300, 0x30F, false, true).id, 2);
    EXPECT_EQ(breakpoints.addMemoryWatch(0x400, 0x400, true, false).id, 3);
    EXPECT_EQ(breakpoints.addMemoryWatch(0x500, 0x501, true, true).id, 4);
    EXPECT_EQ(breakpoints.addRegisterWatch("v3").id, 5);
    EXPECT_EQ(breakpoints.addRegisterWatch("I").id, 6);
    // Returns the new entry's id when it adds one and 0 when it removes one, as the second call
    // below does.
    EXPECT_EQ(breakpoints.toggleAt(0x210), 7);
    EXPECT_EQ(described(breakpoints),
              (std::vector<std::string>{"1 0x202 if V3 == 5", "2 write 0x300-0x30F", "3 read 0x400", "4 access 0x500-0x501",
                                        "5 V3", "6 I", "7 0x210"}));
    EXPECT_TRUE(breakpoints.active());

    EXPECT_EQ(breakpoints.toggleAt(0x210), 0); // there already: removed
    EXPECT_TRUE(breakpoints.setEnabled(2, false));
    EXPECT_TRUE(breakpoints.remove(5));
    EXPECT_FALSE(breakpoints.remove(5));
    EXPECT_FALSE(breakpoints.setEnabled(99, true));
    // Ids 5 and 7 are free by now, yet the next one is 8: an id a user has seen must not come to
    // mean another entry.
    EXPECT_EQ(breakpoints.addBreakpoint(0x204).id, 8);
    EXPECT_EQ(described(breakpoints),
              (std::vector<std::string>{"1 0x202 if V3 == 5", "2 off write 0x300-0x30F", "3 read 0x400",
                                        "4 access 0x500-0x501", "6 I", "8 0x204"}));
    ASSERT_NE(breakpoints.find(8), nullptr);
    EXPECT_EQ(breakpoints.find(8)->address, 0x204u);
    EXPECT_EQ(breakpoints.find(5), nullptr);

    // Only disabled entries left: the machine need not ask.
    for (int id : {1, 3, 4, 6, 8})
        breakpoints.setEnabled(id, false);
    EXPECT_FALSE(breakpoints.active());
    // Assigning addresses replaces the entries but not the id counter, so the new ones start at 9
    // and not at 1.
    breakpoints = {0x200, 0x300};
    EXPECT_EQ(described(breakpoints), (std::vector<std::string>{"9 0x200", "10 0x300"}));
}

TEST(BreakpointList, RefusesWhatCannotBeWatchedWithAReason)
{
    Breakpoints breakpoints;
    struct Case {
        const char* what;
        Breakpoints::Added added;
        const char* error;
    };
    // The initializers run in order on the one list, so all seven refusals have happened before
    // the loop starts.
    const Case cases[] = {
        {"bad condition", breakpoints.addBreakpoint(0x200, "V3 == "), "condition: column 7: expected a number or register"},
        {"beyond memory", breakpoints.addBreakpoint(0x10000), "address 0x10000 lies beyond memory"},
        {"backwards range", breakpoints.addMemoryWatch(0x310, 0x300, false, true), "the range 0x310-0x300 ends before it starts"},
        {"range beyond memory", breakpoints.addMemoryWatch(0xFFF0, 0x10000, false, true), "address 0x10000 lies beyond memory"},
        {"neither read nor write", breakpoints.addMemoryWatch(0x300, 0x300, false, false),
         "a watchpoint stops on reads, writes or both"},
        {"pc", breakpoints.addRegisterWatch("pc"), "cannot watch \"pc\": registers V0 to VF and I can be watched"},
        {"unknown", breakpoints.addRegisterWatch("V16"), "cannot watch \"V16\": registers V0 to VF and I can be watched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.added.id, 0);
        EXPECT_EQ(c.added.error, c.error);
    }
    EXPECT_TRUE(breakpoints.list().empty());
    EXPECT_FALSE(breakpoints.active());
    // Getting id 1 also shows that a refused add uses up no id.
    EXPECT_EQ(breakpoints.addBreakpoint(0x200, "   ").id, 1); // a blank condition is none
    EXPECT_FALSE(breakpoints.find(1)->condition);

    // The same twice is refused; the same place with another condition or access is not.
    EXPECT_EQ(breakpoints.addBreakpoint(0x200).error, "the same as breakpoint 1");
    EXPECT_EQ(breakpoints.addBreakpoint(0x200, "V3 == 1").id, 2);
    EXPECT_EQ(breakpoints.addBreakpoint(0x200, "V3 == 1").error, "the same as breakpoint 2");
    EXPECT_EQ(breakpoints.addMemoryWatch(0x300, 0x30F, false, true).id, 3);
    EXPECT_EQ(breakpoints.addMemoryWatch(0x300, 0x30F, false, true).error, "the same as watchpoint 3");
    EXPECT_EQ(breakpoints.addMemoryWatch(0x300, 0x30F, true, false).id, 4);
    EXPECT_EQ(breakpoints.addRegisterWatch("V3").id, 5);
    EXPECT_EQ(breakpoints.addRegisterWatch("V3").error, "the same as watchpoint 5");
    EXPECT_EQ(breakpoints.list().size(), 5u);
}

} // namespace

namespace {

// Where each entry is after the program is assembled again with its labels moved.
TEST(BreakpointList, EntriesSetByALabelFollowItWhenTheProgramIsAssembledAgain)
{
    Breakpoints breakpoints;
    breakpoints.addBreakpoint(0x202, {}, "spin");                   // 1: at the label
    breakpoints.addBreakpoint(0x204, "V0 == 1", "spin+2");          // 2: past it, with a condition
    breakpoints.addBreakpoint(0x200);                               // 3: by number: stays
    breakpoints.addMemoryWatch(0x300, 0x303, false, true, "score"); // 4: a range keeps its length
    breakpoints.addBreakpoint(0x206, {}, "draw");                   // 5: its label is gone
    breakpoints.addBreakpoint(0xFFFF, {}, "end+1");                 // 6: would move beyond memory
    breakpoints.addRegisterWatch("V3");                             // 7: a register has no address
    breakpoints.addBreakpoint(0x208, {}, "old");                    // 8: already off, its label gone too
    breakpoints.setEnabled(8, false);
    breakpoints.addBreakpoint(0x20A, {}, "level-2");                // 9: a label of its own, not level - 2
    breakpoints.addBreakpoint(0x1FE, {}, "spin-0x4");               // 10: before the label, in hex

    // spin moves from 0x202 to 0x210, which takes entry 2 (spin+2) to 0x212 and entry 10
    // (spin-0x4) to 0x20C. Entry 9 shows that a whole name is preferred to arithmetic: level - 2
    // would be 0x3FE, the label level-2 is 0x402.
    const std::map<std::string, std::uint16_t> labels = {
        {"spin", 0x210}, {"score", 0x2F0}, {"end", 0xFFFF}, {"level", 0x400}, {"level-2", 0x402}};
    // The result holds the ids this call turned off. Entry 8 lost its label as well but was off
    // before, so it is not among them; entry 6 would land on 0x10000.
    EXPECT_EQ(breakpoints.followLabels(labels), (std::vector<int>{5, 6}));
    EXPECT_EQ(described(breakpoints),
              (std::vector<std::string>{"1 0x210", "2 0x212 if V0 == 1", "3 0x200", "4 write 0x2F0-0x2F3", "5 off 0x206",
                                        "6 off 0xFFFF", "7 V3", "8 off 0x208", "9 0x402", "10 0x20C"}));
    EXPECT_TRUE(breakpoints.active());

    // A range that would leave memory is turned off where it is; a label that comes back takes its entry along.
    EXPECT_EQ(breakpoints.followLabels({{"spin", 0x210}, {"score", 0xFFFE}, {"draw", 0x300}}), (std::vector<int>{4, 9}));
    // Nothing was removed, so index 3 is entry 4. With score at 0xFFFE its four bytes would end at
    // 0x10001, so it keeps its old range. Entry 5 moves to draw's new address but is not turned on
    // again.
    const std::vector<std::string> now = described(breakpoints);
    EXPECT_EQ(now[3], "4 off write 0x2F0-0x2F3");
    EXPECT_EQ(now[4], "5 off 0x300");
}

} // namespace
