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

// With a source's labels the page names the stack's entries and pc by them, as `stack` does;
// a program of bytes shows the numbers alone.
TEST_F(RegistersPanelTest, TheCallStackIsNamedByTheSourcesLabels)
{
    const UI::Label& callStack = *parts->registersPanel->callStack;
    EXPECT_EQ(callStack.text, "");
    ASSERT_TRUE(session->openProgramFile(CHIP8VM_SOURCE_DIR "/tests/console/sources/nested-calls.8o"));
    window->pause();
    parts->tabs->selectTab(0); // it changes while the page is hidden, and is shown as it is
    for (int k = 0; k < 6; ++k) { // into move-ball, then into draw-ball
        window->step();
        window->update();
    }
    parts->tabs->selectTab(MainWindow::vmTab);
    window->update();
    EXPECT_EQ(callStack.text, "0 main-loop (0x204)\n1 move-ball+2 (0x20A)\npc draw-ball+2 (0x212)");
    EXPECT_EQ(callStack.lines.size(), 3u) << "none cut off; size " << callStack.size.y;
    EXPECT_EQ(field(Registers::firstStack + 1).text, "20A") << "the stack's values stay as they are";

    load({0x6305});
    window->update();
    EXPECT_EQ(callStack.text, "");
}

// A source's aliases beside V0 to VF: two registers a row, every text inside its box and the
// boxes side by side within the page, at the window's smallest size and the tests' usual one.
TEST_F(RegistersPanelTest, TheSourcesAliasesShowBesideTheirRegisters)
{
    RegistersPanel& panel = *parts->registersPanel;
    const auto alias = [&panel](int v) -> UI::Label& { return *panel.aliases[static_cast<std::size_t>(v)]; };
    const auto rowOf = [&panel](const UI::Entity& widget) -> const UI::Panel* {
        for (const auto& child : panel.root->children)
            if (const auto row = std::dynamic_pointer_cast<UI::Panel>(child))
                for (const auto& item : row->children)
                    if (item.get() == &widget)
                        return row.get();
        return nullptr;
    };
    EXPECT_EQ(rowOf(alias(3)), nullptr) << "bytes: no aliases";

    ASSERT_TRUE(session->openProgramFile(CHIP8VM_SOURCE_DIR "/tests/mainwindow/sources/named-registers.8o"));
    window->update();
    EXPECT_EQ(alias(3).text, "score");
    EXPECT_EQ(alias(0).text, "column/x") << "every name of V0";
    EXPECT_EQ(alias(5).text, "");
    for (const sf::Vector2u size : {window->minimumSize(), sf::Vector2u(1280, 720)}) {
        window->onResize(size.x, size.y);
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        ASSERT_NE(rowOf(alias(3)), nullptr);
        EXPECT_EQ(rowOf(alias(3)), rowOf(field(v3)));
        EXPECT_EQ(rowOf(alias(2)), rowOf(alias(3))) << "V2 and V3 share a row";
        EXPECT_NE(rowOf(alias(1)), rowOf(alias(2)));
        ASSERT_EQ(alias(10).lines.size(), 1u);
        const std::string shortened = alias(10).lines[0].getString().toAnsiString();
        EXPECT_NE(shortened.find("..."), std::string::npos) << shortened;

        const UI::Panel& page = *panel.root;
        const float right = page.background.getPosition().x + page.size.x;
        const float bottom = page.background.getPosition().y + page.size.y;
        for (const auto& child : page.children) {
            const auto row = std::dynamic_pointer_cast<UI::Panel>(child);
            if (!row)
                continue;
            float end = 0; // where the item before ends
            for (const auto& item : row->children) {
                sf::FloatRect box; // a label's text, a field's box
                if (const auto label = std::dynamic_pointer_cast<UI::Label>(item)) {
                    if (label->lines.empty())
                        continue;
                    box = label->lines[0].getGlobalBounds();
                    EXPECT_LE(box.left + box.width, label->position.x + label->size.x + 0.5f) << label->text << " is clipped";
                } else {
                    const auto& field = dynamic_cast<const UI::TextField&>(*item);
                    box = {field.position, field.size};
                }
                EXPECT_GE(box.left, end - 0.5f) << "overlaps the item before it";
                EXPECT_LE(box.left + box.width, right + 0.5f) << "past the page's right edge";
                EXPECT_LE(box.top + box.height, bottom + 0.5f) << "below the page";
                end = box.left + box.width;
            }
        }
    }

    load({0x6305}); // bytes again: the page as ever
    window->update();
    EXPECT_EQ(rowOf(alias(3)), nullptr);
    EXPECT_EQ(rowOf(field(Registers::firstV)), rowOf(field(v3))) << "four to a row";
}

} // namespace
