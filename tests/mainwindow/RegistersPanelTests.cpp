#include "tests/mainwindow/WiredWindow.h"

#include "mainwindow/RegistersPanel.h"
#include "session/Registers.h"

#include <string>

namespace {

TEST(RegisterChanges, CountChangesSinceTheLastStop)
{
    RegisterChanges changes;
    RegisterChanges::Values values{};
    const int v3 = Registers::firstV + 3, v4 = Registers::firstV + 4;
    changes.see(values, true);
    EXPECT_FALSE(changes.changed(v3)); // nothing before the first stop

    values[v3] = 5; // a step
    changes.see(values, true);
    EXPECT_TRUE(changes.changed(v3));
    changes.see(values, true); // the same stop seen again
    EXPECT_TRUE(changes.changed(v3));

    values[v4] = 1; // running: against the last stop, where V3 was already 5
    changes.see(values, false);
    EXPECT_FALSE(changes.changed(v3));
    EXPECT_TRUE(changes.changed(v4));

    changes.see(values, true); // stops with V4 changed since the stop before
    EXPECT_FALSE(changes.changed(v3));
    EXPECT_TRUE(changes.changed(v4));
    values[v4] = 0; // a register changed back is not new
    changes.see(values, true);
    EXPECT_TRUE(changes.changed(v4));
    changes.see(values, false);
    EXPECT_FALSE(changes.changed(v4));
}

using namespace TestEvents;

// The "VM" tab on show, a small program loaded and paused.
class RegistersPanelTest : public WiredWindow {
protected:
    void SetUp() override
    {
        if (!setUpLaidOut())
            return;
        parts->tabs->selectTab(MainWindow::vmTab);
        load({0x6305, 0x7401, 0x1202}); // V3 = 5, then V4 += 1 forever
        window->pause();
        window->update();
    }

    UI::TextField& field(int reg) { return *parts->registersPanel->fields[static_cast<std::size_t>(reg)]; }
    void send(const sf::Event& event) { parts->root->handleEvent(event); }
    // Clicks register `reg`'s value.
    void click(int reg)
    {
        send(TestEvents::click(sf::Event::MouseButtonPressed, field(reg).position + field(reg).size / 2.0f));
    }
    // Clicks register `reg`'s value, types `text` and ends with `last`.
    void edit(int reg, const std::string& text, sf::Keyboard::Key last = sf::Keyboard::Enter)
    {
        click(reg);
        for (char c : text)
            send(textEntered(c));
        send(keyPressed(last));
    }

    static constexpr int v3 = Registers::firstV + 3;
};

TEST_F(RegistersPanelTest, AStepHighlightsWhatItChanged)
{
    window->step();
    window->update();
    EXPECT_EQ(field(v3).text, "5");
    EXPECT_EQ(field(v3).textColor, RegistersPanel::changedColor);
    EXPECT_EQ(field(Registers::pc).text, "202");
    EXPECT_EQ(field(Registers::pc).textColor, RegistersPanel::changedColor);
    EXPECT_EQ(field(Registers::firstV + 4).textColor, RegistersPanel::valueColor);
    EXPECT_EQ(field(Registers::I).textColor, RegistersPanel::valueColor);
    EXPECT_EQ(field(Registers::firstStack).textColor, RegistersPanel::unusedColor); // sp is 0

    window->step(); // now V4 and pc changed, V3 no more
    window->update();
    EXPECT_EQ(field(v3).textColor, RegistersPanel::valueColor);
    EXPECT_EQ(field(Registers::firstV + 4).textColor, RegistersPanel::changedColor);
}

TEST_F(RegistersPanelTest, EnterWritesTheTypedHexValue)
{
    edit(v3, "2a");
    window->update();
    EXPECT_EQ(machine->V[3], 0x2A);
    EXPECT_FALSE(field(v3).focused);
    EXPECT_EQ(field(v3).text, "2A"); // as the machine holds it
    EXPECT_EQ(field(v3).textColor, RegistersPanel::changedColor);
    EXPECT_TRUE(parts->messageLabel->text.empty()) << parts->messageLabel->text;

    edit(Registers::pc, "202"); // past V3 = 5
    window->step();                // the machine goes on from the new pc
    EXPECT_EQ(machine->pc, 0x204);
    EXPECT_EQ(machine->V[3], 0x2A);
    EXPECT_EQ(machine->V[4], 1);
}

TEST_F(RegistersPanelTest, EscapeCancelsAndTypingIsNotThePlayersKeys)
{
    click(v3);
    EXPECT_TRUE(window->typing()); // hex digits are keypad keys too
    edit(v3, "77", sf::Keyboard::Escape);
    window->update();
    EXPECT_EQ(machine->V[3], 0);
    EXPECT_EQ(field(v3).text, "0");
    EXPECT_FALSE(window->typing());
}

TEST_F(RegistersPanelTest, ValuesOutOfRangeAreRefusedWithAMessage)
{
    struct Case {
        int reg;
        const char* typed;
        bool taken;
    };
    const Case cases[] = {
        {v3, "FF", true},           {v3, "100", false},
        {Registers::sp, "F", true}, {Registers::sp, "10", false}, // the stack is 15 deep
        {Registers::pc, "FFE", true}, {Registers::pc, "FFF", false}, // native's memory ends at FFE
        {Registers::I, "FFFF", true}, {Registers::I, "10000", false},
        {Registers::delayTimer, "FF", true}, {Registers::soundTimer, "100", false},
        {Registers::firstStack + 14, "FFE", true}, {Registers::firstStack, "1000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Registers::name(c.reg) + " = " + c.typed);
        window->clearMessage();
        const std::uint32_t before = Registers::value(*machine, c.reg);
        edit(c.reg, c.typed);
        const std::uint32_t expected = c.taken ? static_cast<std::uint32_t>(std::stoul(c.typed, nullptr, 16)) : before;
        EXPECT_EQ(Registers::value(*machine, c.reg), expected);
        EXPECT_EQ(field(c.reg).refused, !c.taken) << field(c.reg).text << " " << parts->messageLabel->text;
        EXPECT_EQ(parts->messageLabel->text.find("out of range") != std::string::npos, !c.taken)
            << parts->messageLabel->text;
        send(keyPressed(sf::Keyboard::Escape)); // leaves a refused edit
    }
}

TEST_F(RegistersPanelTest, NothingIsEditedWhileTheMachineRuns)
{
    window->play();
    edit(v3, "2A");
    EXPECT_EQ(machine->V[3], 0);
    EXPECT_NE(parts->messageLabel->text.find("Pause"), std::string::npos) << parts->messageLabel->text;

    // A field clicked while running gives its keyboard back at the next pass, and says why.
    window->clearMessage();
    click(v3);
    window->update();
    EXPECT_FALSE(window->typing());
    EXPECT_EQ(parts->messageLabel->text, "Pause the machine to change a register.");

    // The Pause key's suspended loop does not advance either: editing is allowed there.
    suspended = true;
    edit(v3, "2A");
    window->update();
    EXPECT_EQ(machine->V[3], 0x2A);
    EXPECT_NE(parts->registersPanel->status->text.find("Status: Suspended"), std::string::npos);
}

} // namespace
