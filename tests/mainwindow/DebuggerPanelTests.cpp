/*
 * Drives the debugger panel with made-up mouse, key and wheel events on a real session, then
 * checks the machine, the rows and the messages. The fixture loads a small looping program and
 * lays the panel out; clicks are aimed at pixels computed from the lists' own geometry. Nothing
 * runs by itself: a test steps or plays frames and calls the panel's refresh, which stands for one
 * pass of the window. Where a test needs a state that no user action gives directly, it changes
 * the machine or the debug information through SessionInternals.
 */
#include "mainwindow/DebuggerPanel.h"
#include "debugger/BreakpointText.h"
#include "session/SessionInternals.h"

#include "tests/debugger/TestFont.h"
#include "tests/ui/Support.h"
#include "vm/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// 0x200 V3 = 0; 0x202 I = 0x300; 0x204 call 0x20C; 0x206 V3 += 1; 0x208 store V0 at I;
// 0x20A jump 0x204; 0x20C V5 = V3; 0x20E return.
const std::vector<std::uint16_t> loopWithCall = {0x6300, 0xA300, 0x220C, 0x7301, 0xF055, 0x1204, 0x8530, 0x00EE};

// The Debug tab's panel alone on a session, laid out as the window's side panel would be.
class DebuggerPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadTestFont());
        // Clear messages are left out, so a test can compare the whole list with exactly the texts
        // a user would have been shown.
        session.onMessage = [this](Session::MessageKind kind, const std::string& text) {
            if (kind != Session::MessageKind::Clear)
                messages.push_back(text);
        };
        // CHIP-8 words are stored high byte first: 0x6300 becomes the bytes 63 00.
        std::vector<std::uint8_t> image;
        for (std::uint16_t word : loopWithCall) {
            image.push_back(static_cast<std::uint8_t>(word >> 8));
            image.push_back(static_cast<std::uint8_t>(word));
        }
        // One round of the program's loop is six instructions, so at ten a frame a few frames are
        // enough to come round to any address in it.
        session.overrides.instructionsPerFrame = 10;
        session.loadProgram(image);
        // Read anew at each call, so a test presses or releases the key just by changing
        // rewindHeld.
        panel.rewindKeyHeld = [this] { return rewindHeld; };
        showPage(DebuggerPanel::disassemblyPage);
    }

    // Lays the panel out again after the tab changes and refreshes it, so that the positions later
    // clicks are computed from belong to the page now shown.
    void showPage(int page)
    {
        panel.pages->selectTab(page);
        panel.root->handleEvent(UiTest::resized(300, 600));
        panel.refresh();
    }
    void send(const sf::Event& event) { panel.root->handleEvent(event); }
    void clickAt(float x, float y)
    {
        send(UiTest::mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, static_cast<int>(x), static_cast<int>(y)));
        send(UiTest::mouseButton(sf::Event::MouseButtonReleased, sf::Mouse::Left, static_cast<int>(x), static_cast<int>(y)));
    }
    // Clicks row `row` of `list`, `x` pixels from the item's left edge.
    void clickRow(const UI::ListView& list, std::int32_t row, float x)
    {
        // Rows are one line of size 10 text high and start 2 pixels inside the list; the added
        // half aims at the middle of the row. With firstItem at 256, row 259 is clicked 3.5 rows
        // down.
        const float height = applicationFont->getLineSpacing(10);
        // A row scrolled out of sight has no place to click. These assertions leave only this
        // helper, so the calling test is marked as failed but goes on.
        ASSERT_GE(row, list.firstItem);
        ASSERT_LT(row, list.firstItem + list.pageSize());
        clickAt(list.position.x + 2 + x, list.position.y + (static_cast<float>(row - list.firstItem) + 0.5f) * height);
    }
    // The tests pass 5 for x to hit the marker box at the row's left end and 60 to hit its text.
    void clickAddress(std::uint32_t address, float x) { clickRow(*panel.listing, panel.listingRows.rowOf(address), x); }
    void type(const std::string& text)
    {
        for (char c : text)
            send(UiTest::textEntered(c));
    }
    // Goes to the panel's key handler directly, not through the widgets as send does; the result
    // tells whether the panel took the key.
    bool key(sf::Keyboard::Key code, bool shift = false, bool control = false)
    {
        return panel.handleKey(UiTest::keyPressed(code, shift, control).key);
    }
    // Plays for up to `frames` frames, a pass of the panel after each; true when the machine stopped.
    bool play(int frames)
    {
        // When the result is false the machine is still running, so a test that goes on to inspect
        // or change a paused machine must pause it first.
        session.play();
        for (int k = 0; k < frames && session.machine().status != Chip8::Stopped; ++k) {
            session.runFrame();
            panel.refresh();
        }
        return session.machine().status == Chip8::Stopped;
    }
    bool rowShown(std::uint32_t address) const
    {
        const std::int32_t row = panel.listingRows.rowOf(address);
        return row >= panel.listing->firstItem && row < panel.listing->firstItem + panel.listing->pageSize();
    }

    Session session;
    bool shown = true;
    bool rewindHeld = false;
    // Declared after the session and the flag it refers to, since members are built in this order
    // and destroyed in reverse.
    DebuggerPanel panel{session, [this] { return shown; }};
    std::vector<std::string> messages;
};

TEST_F(DebuggerPanelTest, AClickInTheMarkerBoxSetsABreakpointWherePlayStopsAndGoesOn)
{
    // Play reaches 0x206 after five instructions: 0x200, 0x202, the call at 0x204, then 0x20C and
    // 0x20E. The addition at 0x206 has not run yet, so V3 is still 0 at the first stop and 1 at
    // the second.
    clickAddress(0x206, 5);
    ASSERT_EQ(session.debugger.breakpoints.list().size(), 1u);
    EXPECT_EQ(session.debugger.breakpoints.list()[0].address, 0x206u);
    EXPECT_EQ(panel.listingRows.markerAt(0x206), 2);
    EXPECT_EQ(panel.listingRows.markerAt(0x204), 0);

    EXPECT_TRUE(play(10));
    EXPECT_EQ(session.machine().pc, 0x206) << "stopped before the instruction";
    EXPECT_EQ(session.machine().V[3], 0);
    EXPECT_TRUE(rowShown(0x206));
    EXPECT_EQ(messages, (std::vector<std::string>{"Breakpoint 1 at 0x206"}));

    EXPECT_TRUE(play(10)) << "Play goes on past it, round the loop to it again";
    EXPECT_EQ(session.machine().pc, 0x206);
    EXPECT_EQ(session.machine().V[3], 1);

    clickAddress(0x206, 5);
    EXPECT_EQ(panel.listingRows.markerAt(0x206), 0) << "a second click clears it";
    // With the breakpoint gone nothing stops the loop, so all ten frames run and the machine has
    // to be paused below.
    EXPECT_FALSE(play(10));

    // A click on the row's text selects it and sets nothing; a hidden tab takes no clicks.
    session.pause();
    clickAddress(0x20A, 60);
    EXPECT_EQ(panel.listingRows.selected, panel.listingRows.rowOf(0x20A));
    EXPECT_TRUE(session.debugger.breakpoints.list().empty());
    // The click would land in the marker box at 0x208, but with the tab hidden it must neither set
    // a breakpoint nor move the selection.
    shown = false;
    clickAddress(0x208, 5);
    EXPECT_TRUE(session.debugger.breakpoints.list().empty());
    EXPECT_EQ(panel.listingRows.selected, panel.listingRows.rowOf(0x20A));
}

TEST_F(DebuggerPanelTest, TheListingCoversMemoryAndFollowsPcUnlessScrolledAwayWhilePaused)
{
    // The listing starts at address 0 with two bytes a row: 4095 / 2 gives 2047 whole words, the
    // last at 2046 * 2 = 0xFFC. The odd byte left at 0xFFE gets no row.
    EXPECT_EQ(panel.listingRows.getItemCount(), 2047) << "every word of native's 4095 bytes";
    EXPECT_EQ(panel.listingRows.addressOf(2046), 0xFFCu);
    EXPECT_TRUE(rowShown(0x200));

    // Row 1000 is address 0x7D0, far from the program, so the row of pc can only come back into
    // sight if the listing follows it.
    panel.listing->scrollTo(1000); // the user looks elsewhere while paused
    panel.refresh();
    session.stepInto();
    panel.refresh();
    EXPECT_TRUE(rowShown(0x202)) << "a step follows pc again";

    panel.listing->scrollTo(1000);
    panel.refresh();
    SessionInternals::machine(session).pc = 0x208; // moved without a step: the listing stays
    panel.refresh();
    EXPECT_EQ(panel.listing->firstItem, 1000);
    EXPECT_FALSE(play(3)); // Play follows again
    EXPECT_TRUE(rowShown(session.machine().pc));

    // An odd pc lists the odd addresses.
    session.pause();
    // No refresh comes before the checks: the rows must take their parity from pc when asked.
    // Starting at address 1, the 4094 bytes left still make 2047 words.
    SessionInternals::machine(session).pc = 0x301;
    EXPECT_EQ(panel.listingRows.addressOf(panel.listingRows.rowOf(0x301)), 0x301u);
    EXPECT_EQ(panel.listingRows.getItemCount(), 2047);

    // The wheel over the Memory page scrolls that page only, though the hidden listing lies there too.
    SessionInternals::machine(session).pc = 0x200;
    panel.refresh();
    const std::int32_t listingTop = panel.listing->firstItem;
    showPage(DebuggerPanel::memoryPage);
    const std::int32_t memoryTop = panel.memory->list->firstItem;
    sf::Event wheel;
    wheel.type = sf::Event::MouseWheelScrolled;
    // Two notches down at a point inside the panel; the check below expects three rows a notch,
    // six in all.
    wheel.mouseWheelScroll = {sf::Mouse::VerticalWheel, -2, 150, 300};
    send(wheel);
    panel.refresh();
    EXPECT_EQ(panel.listing->firstItem, listingTop);
    EXPECT_EQ(panel.memory->list->firstItem, memoryTop + 6);
}

TEST_F(DebuggerPanelTest, SteppingKeysFollowDebuggerHabits)
{
    // Each row starts where the one before left the machine, so a case cannot be moved or dropped
    // without changing the expected values after it.
    struct Case {
        const char* what;
        sf::Keyboard::Key code;
        bool shift, control;
        std::uint16_t pcAfter;
        std::uint8_t spAfter;
    };
    // From 0x200, one after the other.
    const Case cases[] = {
        {"F11 steps into", sf::Keyboard::F11, false, false, 0x202, 0},
        {"F10 steps over a plain instruction", sf::Keyboard::F10, false, false, 0x204, 0},
        {"F10 steps over the call", sf::Keyboard::F10, false, false, 0x206, 0},
        {"F11 into the next one", sf::Keyboard::F11, false, false, 0x208, 0},
        {"F11", sf::Keyboard::F11, false, false, 0x20A, 0},
        {"F11", sf::Keyboard::F11, false, false, 0x204, 0},
        {"F11 into the call", sf::Keyboard::F11, false, false, 0x20C, 1},
        {"Shift+F11 steps out", sf::Keyboard::F11, true, false, 0x206, 0},
        {"Shift+F10 steps back", sf::Keyboard::F10, true, false, 0x20E, 1},
        {"Shift+F10 again", sf::Keyboard::F10, true, false, 0x20C, 1},
    };
    // Stepping back undoes one instruction, not the whole last command: after stepping out to
    // 0x206 it returns to the 0x20E return with sp at 1, still inside the subroutine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(key(c.code, c.shift, c.control));
        EXPECT_EQ(session.machine().pc, c.pcAfter);
        EXPECT_EQ(session.machine().sp, c.spAfter);
        EXPECT_EQ(session.machine().status, Chip8::Stopped);
    }
    // A key that is not a stepping key must be reported as not taken.
    EXPECT_FALSE(key(sf::Keyboard::F9));

    // Control+F10 runs to the selected row; without one it says what to do.
    EXPECT_TRUE(key(sf::Keyboard::F10, false, true));
    // Comparing the whole list also shows that none of the ten steps above left a message.
    EXPECT_EQ(messages, (std::vector<std::string>{"Run to: select a row of the listing first"}));
    // Brings the listing to the current pc, so that the row of 0x208 is in sight for the click
    // that selects it.
    panel.refresh();
    clickAddress(0x208, 60);
    EXPECT_TRUE(key(sf::Keyboard::F10, false, true));
    EXPECT_EQ(session.machine().pc, 0x208);

    // F5 plays; a step while running pauses first.
    EXPECT_TRUE(key(sf::Keyboard::F5));
    EXPECT_EQ(session.machine().status, Chip8::Running);
    // No frame was run after F5, so pausing and stepping carries out just the store at 0x208 and
    // ends at 0x20A.
    EXPECT_TRUE(key(sf::Keyboard::F11));
    EXPECT_EQ(session.machine().status, Chip8::Stopped);
    EXPECT_EQ(session.machine().pc, 0x20A);
}

TEST_F(DebuggerPanelTest, HoldingTheRewindKeyGoesBackAFrameAPassAndPlaysOnWhenReleased)
{
    // Six frames of history, enough for the two passes below to go back visibly without reaching
    // its start.
    EXPECT_FALSE(play(6));
    const std::uint8_t v3 = session.machine().V[3];
    ASSERT_GE(v3, 6);
    // The key press starts the rewind; from then on each refresh asks rewindKeyHeld whether to go
    // back further.
    EXPECT_TRUE(key(sf::Keyboard::BackSpace));
    rewindHeld = true;
    for (int pass = 0; pass < 2; ++pass) {
        panel.refresh();
        EXPECT_TRUE(panel.rewinding());
        EXPECT_EQ(session.machine().status, Chip8::Stopped) << "no frames run while rewinding";
    }
    EXPECT_LT(session.machine().V[3], v3);
    // With the two passes above this makes twelve, more than the six frames recorded, so the
    // rewind must stop at the program's first instruction and say so.
    for (int pass = 0; pass < 10; ++pass)
        panel.refresh();
    EXPECT_EQ(session.machine().pc, 0x200) << "held past the start of the history";
    EXPECT_EQ(messages.back(), "Start of the recorded history");
    rewindHeld = false;
    panel.refresh();
    EXPECT_FALSE(panel.rewinding());
    EXPECT_EQ(session.machine().status, Chip8::Running) << "it ran before the rewind";

    // A rewind from a paused machine stays paused.
    session.pause();
    // rewindHeld is false here, so the next refresh ends the rewind at once. It must bring back
    // the state from before the key, which this time is paused.
    key(sf::Keyboard::BackSpace);
    panel.refresh();
    EXPECT_EQ(session.machine().status, Chip8::Stopped);
}

TEST_F(DebuggerPanelTest, TheBreakpointsPageAddsTogglesAndRemoves)
{
    showPage(DebuggerPanel::breakpointsPage);
    UI::TextField& field = *panel.breakpointField;
    // The middle of the field, taken once; it stays valid because the page is not laid out again
    // in this test.
    const sf::Vector2f inField = field.position + field.size * 0.5f;
    // Enters a text as a user does: click to focus, type, press Enter. The refresh lets the panel
    // take in the result before the rows are checked.
    const auto enter = [&](const std::string& text) {
        clickAt(inField.x, inField.y);
        EXPECT_TRUE(panel.typing());
        type(text);
        send(UiTest::keyPressed(sf::Keyboard::Enter));
        panel.refresh();
    };
    enter("0x206 if V3 == 2");
    enter("watch 0x300-0x30F write");
    EXPECT_EQ(field.text, "") << "an added text leaves the field";
    enter("watch V3 V4");
    // The column counts from 1: in "watch V3 V4" the second register begins at the tenth
    // character. Being the only message, it also shows that the two accepted texts said nothing.
    EXPECT_EQ(messages, (std::vector<std::string>{"Not added: column 10: unexpected \"V4\" after the register"}));
    EXPECT_TRUE(field.refused);
    EXPECT_EQ(field.text, "watch V3 V4") << "a refused text stays to be mended";
    send(UiTest::keyPressed(sf::Keyboard::Escape));
    EXPECT_FALSE(panel.typing());

    ASSERT_EQ(panel.breakpointRows.getItemCount(), 2);
    EXPECT_EQ(panel.breakpointRows.text(0), "1 0x206 if V3 == 2: add V3, 1; hits 0");
    EXPECT_EQ(panel.breakpointRows.text(1), "2 write 0x300-0x30F; hits 0");

    // The write watch stops play first: at the first arrival at 0x206 V3 is 0, so the condition
    // fails, and the store two bytes on then hits the watch.
    EXPECT_TRUE(play(30));
    EXPECT_EQ(panel.breakpointRows.text(1), "2 write 0x300-0x30F; hits 1") << "the store at 0x208 wrote 0x300";
    clickRow(*panel.breakpointList, 1, 5); // its box: off
    EXPECT_FALSE(session.debugger.breakpoints.list()[1].enabled);
    // With the watch off, play goes round until the condition holds. V3 is 0, 1 and 2 on the first
    // three arrivals at 0x206, so it stops at the third.
    EXPECT_TRUE(play(30));
    EXPECT_EQ(session.machine().pc, 0x206);
    EXPECT_EQ(session.machine().V[3], 2);

    clickRow(*panel.breakpointList, 0, 60); // selects the first
    clickAt(panel.removeButton->position.x + 5, panel.removeButton->position.y + 5);
    ASSERT_EQ(panel.breakpointRows.getItemCount(), 1);
    // The remaining breakpoint keeps its number 2, and its count is still 1 because a disabled
    // watch counts no hits.
    EXPECT_EQ(panel.breakpointRows.text(0), "2 write 0x300-0x30F; hits 1");
    // Removing a breakpoint must also drop the selection, or this second click would take the row
    // that moved up into its place.
    clickAt(panel.removeButton->position.x + 5, panel.removeButton->position.y + 5);
    EXPECT_EQ(panel.breakpointRows.getItemCount(), 1) << "nothing selected: nothing removed";
}

// With a source, a row shows what was typed, and the instruction in the listing's syntax.
TEST_F(DebuggerPanelTest, BreakpointRowsShowWhatWasTypedInTheListingsSyntax)
{
    // The source brings a breakpoint of its own, which takes number 1 and row 0; the three typed
    // below therefore start at number 2 and row 1.
    ASSERT_TRUE(session.openProgramFile(CHIP8VM_SOURCE_DIR "/tests/console/sources/score-keeper.8o"));
    for (const char* typed : {"add-bonus if score == 2", "watch bonus", "watch counter+1 - counter+2 read"})
        ASSERT_NE(addBreakpointText(session.debugger.breakpoints, typed, 0x1000, session.sourceNames()).id, 0) << typed;
    EXPECT_EQ(panel.breakpointRows.text(0), "1 main-loop+8 :breakpoint halfway: load V0, 0; hits 0");
    EXPECT_EQ(panel.breakpointRows.text(1), "2 add-bonus if score == 2: add V4, 2; hits 0");
    EXPECT_EQ(panel.breakpointRows.text(2), "3 bonus; hits 0");
    EXPECT_EQ(panel.breakpointRows.text(3), "4 read counter+1 - counter+2; hits 0");
    // Only the instruction changes with the syntax, while the typed part stays. There is no
    // refresh in between, so the rows must look at the switch when asked.
    session.debugger.octoSyntax = true;
    EXPECT_EQ(panel.breakpointRows.text(1), "2 add-bonus if score == 2: v4 += 0x02; hits 0");
}

// A breakpoint's row shows its instruction as the machine reads it, also beyond native's memory.
TEST_F(DebuggerPanelTest, BreakpointRowsShowTheInstructionTheMachineRuns)
{
    // In XO-CHIP the word F000 takes the next word as a 16-bit address, so F0 00 12 34 is one
    // instruction of four bytes. The byte at 0x1201 is already zero and is not set here.
    SessionInternals::machine(session).profile = Chip8::findProfile("xochip");
    SessionInternals::machine(session).memory[0x1200] = 0xF0;
    SessionInternals::machine(session).memory[0x1202] = 0x12;
    SessionInternals::machine(session).memory[0x1203] = 0x34;
    session.debugger.breakpoints.addBreakpoint(0x1200);
    EXPECT_EQ(panel.breakpointRows.text(0), "1 0x1200: loadilong 1234; hits 0");
}

TEST_F(DebuggerPanelTest, TheMemoryPageHighlightsWrittenBytesAndEditsWhilePaused)
{
    showPage(DebuggerPanel::memoryPage);
    MemoryPanel& memory = *panel.memory;
    // 4095 / 8 is 511 full rows and one of seven bytes. Row 0x40 starts at 0x40 * 8 = 0x200, and
    // the last row, at 0xFF8, leaves its eighth place blank.
    EXPECT_EQ(memory.getItemCount(), 512) << "4095 bytes, eight a row";
    EXPECT_EQ(memory.rowText(0x40), "0200 63 00 A3 00 22 0C 73 01 c...\".s.");
    EXPECT_EQ(memory.rowText(511), "0FF8 00 00 00 00 00 00 00    .......");

    // The program never loads V0, so a value is put there that can be told from the zeros already
    // at 0x300 when the store writes it.
    SessionInternals::machine(session).V[0] = 0x41;
    // The seven steps are 0x200, 0x202, 0x204, 0x20C, 0x20E, 0x206 and 0x208. The next step after
    // them is the jump, which writes nothing, so the mark must go.
    for (int k = 0; k < 7; ++k) { // through the call to the store at 0x208
        session.stepInto();
        panel.refresh();
    }
    EXPECT_EQ(session.machine().memory[0x300], 0x41);
    EXPECT_TRUE(memory.written(0x300)) << "written by the last step";
    EXPECT_FALSE(memory.written(0x301));
    session.stepInto();
    panel.refresh();
    EXPECT_FALSE(memory.written(0x300)) << "a stop later it is old news";

    // Click the byte at 0x302, type, Enter.
    memory.follow(MemoryPanel::Follow::Address, 0x300);
    const float width = applicationFont->getGlyph('0', 10, false).advance;
    const UI::ListView& list = *memory.list;
    const float rowY = list.position.y + (static_cast<float>(0x300 / 8 - list.firstItem) + 0.5f) *
                                           applicationFont->getLineSpacing(10);
    // A row begins with four address digits and a space, and each byte takes three columns. Byte 2
    // starts at column 5 + 3 * 2 = 11, and the extra half aims at the middle of its first digit.
    const auto clickByte = [&](int index) { clickAt(list.position.x + 3 + width * (5.5f + 3.0f * index), rowY); };
    clickByte(2);
    ASSERT_EQ(memory.editing, 0x302u);
    EXPECT_TRUE(panel.typing());
    // The g is no hex digit and is ignored, so the byte shows one digit typed and one still open.
    type("7g");
    EXPECT_EQ(memory.rowText(0x60), "0300 41 00 7_ 00 00 00 00 00 A.......");
    type("f");
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    EXPECT_EQ(session.machine().memory[0x302], 0x7F);
    EXPECT_FALSE(memory.editing);
    EXPECT_TRUE(memory.written(0x302)) << "the edit shows as written";

    clickByte(3);
    // Three digits can be typed; the value is refused only at Enter, and editing stays open so it
    // can be corrected.
    type("1FF");
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    EXPECT_EQ(messages.back(), "0x1FF does not fit in a byte");
    EXPECT_EQ(memory.editing, 0x303u) << "still editing";
    send(UiTest::keyPressed(sf::Keyboard::Escape));
    EXPECT_FALSE(memory.editing);
    EXPECT_EQ(session.machine().memory[0x303], 0);

    // No frame is run after this, so the byte at 0x304 could change only through the edit, which a
    // running machine must refuse.
    session.play();
    clickByte(4);
    type("55");
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    EXPECT_EQ(session.machine().memory[0x304], 0);
    EXPECT_EQ(messages.back(), "Pause the machine to change its memory");
}

// Every stepping action is news: a message left by the one before (here step out's refusal at
// the top level) no longer holds once another begins.
TEST_F(DebuggerPanelTest, SteppingClearsTheMessageLeftBefore)
{
    std::string message;
    // Replaces the fixture's handler: here a Clear must count, so only the message currently
    // standing is kept.
    session.onMessage = [&message](Session::MessageKind kind, const std::string& text) {
        message = kind == Session::MessageKind::Clear ? "" : text;
    };
    // The order matters: each action must leave the machine outside any subroutine, or step out
    // would succeed in the next round and leave no message. Stepping back ends inside one, at the
    // return in 0x20E, so it can only come last.
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"into", [this] { panel.stepInto(); }},
        {"over", [this] { panel.stepOver(); }},
        {"rewind", [this] { panel.startRewind(); }},
        {"back", [this] { panel.stepBack(); }}, // last: it goes back into the subroutine stepped over
    };
    panel.stepInto(); // something to step back over
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        panel.stepOut();
        // Makes sure there is a message to clear; otherwise the check after the action could pass
        // for nothing.
        ASSERT_EQ(message, "Step out: not in a subroutine");
        action();
        EXPECT_EQ(message, "");
    }
}

TEST_F(DebuggerPanelTest, TheMemoryPageFollowsPcIOrATypedAddress)
{
    showPage(DebuggerPanel::memoryPage);
    MemoryPanel& memory = *panel.memory;
    const auto rowShownOf = [&](std::uint32_t address) {
        const auto row = static_cast<std::int32_t>(address / 8);
        return row >= memory.list->firstItem && row < memory.list->firstItem + memory.list->pageSize();
    };
    EXPECT_TRUE(rowShownOf(0x200));
    memory.follow(MemoryPanel::Follow::I);
    SessionInternals::machine(session).I = 0xE00;
    panel.refresh();
    EXPECT_TRUE(rowShownOf(0xE00));

    UI::TextField& field = *memory.addressField;
    clickAt(field.position.x + 5, field.position.y + 5);
    type("0x0F00");
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    EXPECT_EQ(memory.following, MemoryPanel::Follow::Address);
    EXPECT_TRUE(rowShownOf(0xF00));
    SessionInternals::machine(session).I = 0x300;
    panel.refresh();
    EXPECT_TRUE(rowShownOf(0xF00)) << "a typed address stays";
    EXPECT_FALSE(rowShownOf(0x300));

    field.setText("");
    clickAt(field.position.x + 5, field.position.y + 5);
    // Read as hex even without the 0x, so this is the first address past a full 4 KB. The last
    // valid one is 0xFFE, as native has 4095 bytes.
    type("1000");
    messages.clear();
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    EXPECT_TRUE(field.refused) << "beyond native's memory";
    EXPECT_EQ(messages, std::vector<std::string>{"Memory: 0x1000 lies outside memory (0x0-0xFFE)"});
    send(UiTest::keyPressed(sf::Keyboard::Escape));
    field.setText("");
    clickAt(field.position.x + 5, field.position.y + 5);
    panel.refresh(); // a pass: a field of a hidden page at the same place lets go
    // A prefix without digits must be refused as malformed, with a different message from that of
    // an address out of range.
    type("0x");
    messages.clear();
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    EXPECT_TRUE(field.refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Memory: 0x is not an address (hex digits, such as 0x300)"});
}

// A program from a source: label rows in the listing, "Go to" a label, the breakpoint field
// taking one, and the switch to Octo's syntax.
TEST_F(DebuggerPanelTest, ASourcesListingHasLabelRowsAndGoesToALabel)
{
    ASSERT_TRUE(session.openProgramFile(CHIP8VM_SOURCE_DIR "/tests/console/sources/score-keeper.8o"));
    panel.refresh();
    ListingRows& rows = panel.listingRows;
    const std::int32_t loop = rows.rowOf(0x204);
    // A label row carries the address of the code below it, while rowOf gives the code row. This
    // is why the row before 0x204 is also at 0x204, and why the label at 0x200 puts two rows
    // between it and 0x1FE.
    EXPECT_EQ(rows.addressOf(loop - 1), 0x204u) << "the label row above it";
    EXPECT_EQ(rows.rowOf(0x200), rows.rowOf(0x1FE) + 2) << ": main between 0x1FE and 0x200";

    UI::TextField& field = *panel.goToField;
    clickAt(field.position.x + 5, field.position.y + 5);
    type("add-bonus");
    messages.clear();
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    panel.refresh();
    EXPECT_FALSE(field.refused);
    EXPECT_EQ(rows.selected, rows.rowOf(0x214));
    EXPECT_GE(rows.selected, panel.listing->firstItem);
    EXPECT_LT(rows.selected, panel.listing->firstItem + panel.listing->pageSize());

    field.setText("");
    clickAt(field.position.x + 5, field.position.y + 5);
    panel.refresh(); // a pass: a field of a hidden page at the same place lets go
    // Misspelled on purpose: the name must match a label exactly, and the refusal quotes it as
    // typed.
    type("add-bonsu");
    messages.clear();
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    EXPECT_TRUE(field.refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Go to: no label is called \"add-bonsu\""});
    send(UiTest::keyPressed(sf::Keyboard::Escape));

}

// The switch to Octo's syntax: never turned, a source is listed in Octo's language and bytes
// in the listing's own; once turned, every program as the user chose.
TEST_F(DebuggerPanelTest, TheListingIsInOctosLanguageForASourceUntilTheUserChooses)
{
    const std::string source = CHIP8VM_SOURCE_DIR "/tests/console/sources/score-keeper.8o";
    ASSERT_TRUE(session.openProgramFile(source));
    panel.refresh();
    EXPECT_EQ(session.debugger.rowText(0x214), "214 7402  v4 += 0x02");
    EXPECT_EQ(session.debugger.rowText(0x212), "212 1204  jump 0x204");
    // Plain bytes after a source: the syntax must go back to the listing's own, as the user has
    // not chosen yet.
    session.loadProgram({0x74, 0x02});
    panel.refresh();
    EXPECT_EQ(session.debugger.rowText(0x200), "200 7402 add V4, 2");

    std::vector<bool> remembered;
    panel.onOctoSyntax = [&remembered](bool on) { remembered.push_back(on); };
    const sf::Vector2f at = panel.octoButton->position;
    // The first click turns Octo's syntax on and the second off. Each is reported once to
    // onOctoSyntax, and the second makes off a choice of the user's, no longer just the default.
    clickAt(at.x + 3, at.y + 3);
    EXPECT_EQ(session.debugger.rowText(0x200), "200 7402  v4 += 0x02");
    clickAt(at.x + 3, at.y + 3);
    EXPECT_EQ(remembered, (std::vector<bool>{true, false}));
    ASSERT_TRUE(session.openProgramFile(source));
    panel.refresh();
    EXPECT_EQ(session.debugger.rowText(0x214), "214 7402 add V4, 2") << "the user's off holds for a source";
}

// A source's data under its labels, a label at an odd address above its own row and "Go to"
// it, and its code rows with their lines. The bytes' uses and the file are given here as the
// assembler gives them. Another source listed before leaves nothing of its rows.
TEST_F(DebuggerPanelTest, ASourcesDataIsListedAsDataAndGoToFindsAnOddLabel)
{
    ASSERT_TRUE(session.openProgramFile(CHIP8VM_SOURCE_DIR "/tests/console/sources/score-keeper.8o"));
    panel.refresh();
    // Confirms that the first source's label rows were really built, so there is something that
    // could be left over when the second is opened.
    EXPECT_EQ(panel.listingRows.text(static_cast<std::uint32_t>(panel.listingRows.rowOf(0x200) - 1)), ": main");
    const std::string path = CHIP8VM_SOURCE_DIR "/tests/mainwindow/sources/sprite-data.8o";
    ASSERT_TRUE(session.openProgramFile(path));
    Assembler::DebugInfo& debug = SessionInternals::debugInfo(session);
    ASSERT_EQ(session.program().size(), 13u);
    // Three instructions fill the first six bytes; the other seven are data, five under glyph and
    // two under tail. Both vectors hold one entry per program byte, and the zeros in lineFiles
    // point to the single entry in files.
    debug.uses.assign(13, Assembler::ByteUse::Data);
    std::fill(debug.uses.begin(), debug.uses.begin() + 6, Assembler::ByteUse::Instruction);
    debug.lineFiles.assign(13, 0);
    debug.files.clear();
    debug.files.push_back({path, {}});
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        debug.files[0].lines.push_back(line);
    panel.refresh();

    ListingRows& rows = panel.listingRows;
    // The label row of main, one above the code row at 0x200; the nine rows from here cover the
    // whole program.
    const std::int32_t first = rows.rowOf(0x200) - 1;
    std::vector<std::string> texts;
    for (std::int32_t row = first; row < first + 9; ++row)
        texts.push_back(rows.text(static_cast<std::uint32_t>(row)));
    // Data goes four bytes to a row, and a label starts a new one: the five bytes of glyph split
    // into four and one, so that tail at 0x20B gets its own row instead of sharing one with 0x20A.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         ": main",
                         "200 A206  i := 0x206   i := glyph   sprite-data.8o:4",
                         "202 D005  sprite v0 v0 5   sprite v0 v0 5   sprite-data.8o:5",
                         "204 1200  jump main   jump main   sprite-data.8o:6",
                         ": glyph",
                         "206 C0 C0 3C 3C   data   sprite-data.8o:8",
                         "20A 18   data   sprite-data.8o:8",
                         ": tail",
                         "20B 81 42   data   sprite-data.8o:10",
                     }));

    UI::TextField& field = *panel.goToField;
    clickAt(field.position.x + 5, field.position.y + 5);
    type("tail");
    send(UiTest::keyPressed(sf::Keyboard::Enter));
    panel.refresh();
    EXPECT_FALSE(field.refused);
    // Row 7 from the start is the label itself and row 8 its bytes; the data row is the one to be
    // selected.
    EXPECT_EQ(rows.selected, first + 8);
    EXPECT_EQ(rows.addressOf(rows.selected), 0x20Bu) << "the odd label's own row, not the word before it";
}

// A source's monitors listed by name above the memory rows, following the machine; a click on
// one brings its bytes into sight. A program of bytes has no such list.
TEST_F(DebuggerPanelTest, TheMemoryPageListsTheSourcesMonitors)
{
    showPage(DebuggerPanel::memoryPage);
    MemoryPanel& memory = *panel.memory;
    // Kept to check at the end that the rows move back up once the monitor list is gone.
    const float rowsTop = memory.list->position.y;
    EXPECT_FALSE(memory.monitorList->visible);

    ASSERT_TRUE(session.openProgramFile(CHIP8VM_SOURCE_DIR "/tests/mainwindow/sources/named-registers.8o"));
    panel.refresh();
    ASSERT_TRUE(memory.monitorList->visible);
    EXPECT_EQ(memory.monitorList->items->getItemCount(), 2);
    EXPECT_EQ(memory.monitorRowText(0), "tally  00 00");
    EXPECT_EQ(memory.monitorRowText(1), "score  score:0");
    EXPECT_GE(memory.list->position.y, memory.monitorList->position.y + memory.monitorList->size.y)
        << "the rows make room below the list";

    // x := 7, then score += 1, v1 := score, i := tally, save v1 and the jump four times over.
    for (int k = 0; k < 1 + 4 * 5; ++k)
        session.step();
    panel.refresh();
    EXPECT_EQ(memory.monitorRowText(0), "tally  07 04");
    EXPECT_EQ(memory.monitorRowText(1), "score  score:4");
    std::string after;
    // The page's description is taken before and after a step that changes only a monitored
    // register and pc; if the two were equal, the new value would not be drawn.
    memory.look(after);
    session.step(); // score += 1: what the page looks like changes, so it is drawn again
    std::string changed;
    memory.look(changed);
    EXPECT_NE(changed, after);

    const std::uint32_t tally = session.debugInfo()->labels.at("tally");
    // Set to something other than Address first, so the check after the click shows that the click
    // changed it.
    memory.follow(MemoryPanel::Follow::Pc);
    clickRow(*memory.monitorList, 0, 5);
    EXPECT_EQ(memory.following, MemoryPanel::Follow::Address);
    const auto row = static_cast<std::int32_t>(tally / MemoryPanel::bytesPerRow);
    EXPECT_GE(row, memory.list->firstItem);
    EXPECT_LT(row, memory.list->firstItem + memory.list->pageSize());

    // A jump to itself, loaded as bytes: without a source there are no monitors, so the list must
    // hide and give its room back.
    session.loadProgram({0x12, 0x00});
    panel.refresh();
    EXPECT_FALSE(memory.monitorList->visible);
    EXPECT_EQ(memory.list->position.y, rowsTop) << "the page as before";
}

} // namespace
